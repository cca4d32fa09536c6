// Punch: punches the picture in around a centre (a positive amount gathers
// it towards the centre, more strongly with distance and falloff) or pulls
// it out (a negative amount pushes it outwards), inside the ellipse
// inscribed in the processing rectangle.
#include <cmath>
#include <cstdlib>

#include "distort/warpframe.h"
#include "frame/frame.h"

namespace fx {
namespace {

constexpr int32_t kMaxAmount = 500;
constexpr uint32_t kMaxFalloff = 1000;
constexpr uint32_t kDirectionBits = 0xF0;

// Remapped distance for r <= R. Pulling out moves r towards r^2 / R
// (negative near the centre once s > 1); punching in moves it towards
// sqrt(R r), the more the farther out and the faster the falloff.
struct PunchRemap {
    bool out;
    double s, t;
    double operator()(double r, double R) const {
        if (out) return r + s * (r * r / R - r);
        return r + s * (1 - std::exp(r * t)) * (std::sqrt(R * r) - r);
    }
};

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_PunchBitmap(BitmapRecord *bitmap, int32_t amount, uint32_t falloff, POINT centre,
                                     uint32_t fillColor, uint32_t flags) {
    if (int rc = CheckBitmap(bitmap, checks::kUnallocatedSizeGreyStorage); rc != RC_SUCCESS) return rc;
    if (std::llabs(int64_t{amount}) > kMaxAmount || falloff > kMaxFalloff) return RC_VALUE_OUT_OF_RANGE;
    const uint32_t direction = flags & kDirectionBits;
    if ((direction != 0 && direction != PUNCH_CLIP_INNER) || !EdgeModeValid(flags & kEdgeModeMask))
        return RC_BAD_PARAMETER;
    if (amount == 0 || (falloff == 0 && amount > 0)) return PlatSignalUnchanged();

    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1); rc != RC_SUCCESS) return rc;
    RadialWarp w;
    w.rect = ProcessingRect(bitmap);
    if (IsRectEmpty(w.rect)) return RC_EMPTY_REGION;
    if (!CentreAccepted(w.rect, centre)) return RC_VALUE_OUT_OF_RANGE;
    w.fill = ConvertColor(bitmap, fillColor);

    const PunchRemap remap{amount < 0, std::llabs(int64_t{amount}) / 100.0, falloff * (-1.0) / 1000.0};
    w.edge = flags & kEdgeModeMask;
    w.clipInner = amount < 0 && direction == PUNCH_CLIP_INNER;
    w.cx = centre.x;
    w.cy = centre.y;
    w.a = (w.rect.right - w.rect.left - 1) / 2;
    w.b = (w.rect.bottom - w.rect.top - 1) / 2;
    const int32_t rh = w.rect.bottom - w.rect.top;
    const double halfDiagonal = std::sqrt(static_cast<double>(int64_t{w.a} * w.a + int64_t{w.b} * w.b));
    return RunRadialWarp(bitmap, w, WarpWindowRows(halfDiagonal, remap.s, rh), remap);
}
