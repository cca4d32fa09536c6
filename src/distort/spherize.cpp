// Spherize: wraps the picture around a sphere (a bulge) or presses it into
// one (a pinch) inside the ellipse inscribed in the processing rectangle,
// around a chosen centre. Each pixel inside takes its colour from its own
// direction at a remapped distance; the rest of the picture stays.
#include <cmath>
#include <cstdlib>

#include "distort/warpframe.h"
#include "frame/frame.h"

namespace fx {
namespace {

constexpr int32_t kMaxAmount = 500;
constexpr uint32_t kDirectionBits = 0xF0;

// Remapped distance for r <= R: a pinch pulls the sine of the angle
// out to the rim, a bulge spreads the arc sine.
struct SphereRemap {
    bool pinch;
    double s;
    double operator()(double r, double R) const {
        if (pinch) return r + s * (R * std::sin(r * kHalfPi / R) - r);
        return r + s * ((R / kHalfPi) * std::asin(r / R) - r);
    }
};

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_SpherizeBitmap(BitmapRecord *bitmap, int32_t amount, POINT centre, uint32_t fillColor,
                                        uint32_t flags) {
    if (int rc = CheckBitmap(bitmap, checks::kUnallocatedSizeGreyStorage); rc != RC_SUCCESS) return rc;
    if (std::llabs(int64_t{amount}) > kMaxAmount) return RC_VALUE_OUT_OF_RANGE;
    if (amount == 0) return PlatSignalUnchanged();

    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1); rc != RC_SUCCESS) return rc;
    RadialWarp w;
    w.rect = ProcessingRect(bitmap);
    if (IsRectEmpty(w.rect)) return RC_EMPTY_REGION;
    if (!CentreAccepted(w.rect, centre)) return RC_VALUE_OUT_OF_RANGE;
    w.fill = ConvertColor(bitmap, fillColor);
    const uint32_t direction = flags & kDirectionBits;
    if ((direction != 0 && direction != SPHERIZE_CLIP_INNER) || !EdgeModeValid(flags & kEdgeModeMask))
        return RC_BAD_PARAMETER;

    const SphereRemap remap{amount < 0, std::llabs(int64_t{amount}) / 100.0};
    w.edge = flags & kEdgeModeMask;
    w.clipInner = amount > 0 && direction == SPHERIZE_CLIP_INNER;
    w.cx = centre.x;
    w.cy = centre.y;
    w.a = (w.rect.right - w.rect.left - 1) / 2;
    w.b = (w.rect.bottom - w.rect.top - 1) / 2;
    const int32_t rh = w.rect.bottom - w.rect.top;
    const double halfDiagonal = std::sqrt(static_cast<double>(int64_t{w.a} * w.a + int64_t{w.b} * w.b));
    return RunRadialWarp(bitmap, w, WarpWindowRows(halfDiagonal, remap.s, rh), remap);
}
