// Bending: bends the picture over a sphere or a cylinder whose radius is
// half the processing rectangle's diagonal. The radial bend moves pixels
// towards or away from a centre; the horizontal and vertical bends apply the
// same remapping of the distance from the rectangle's middle but move
// pixels only along their row or column.
#include <cmath>
#include <cstdlib>

#include "distort/rowpairs.h"
#include "distort/warpframe.h"
#include "frame/frame.h"

namespace fx {
namespace {

constexpr int32_t kMaxAmount = 500;
constexpr uint32_t kDirectionBits = 0xF0;
constexpr uint32_t kTypeBits = 0xF00;

// Remapped distance for r <= D: as the sphere's, on a circle of radius D.
struct BendRemap {
    bool pinch;
    double s, D, k;
    double operator()(double r, double /*R = D*/) const {
        if (pinch) return r + s * (D * std::sin(r * k) - r);
        return r + s * (std::asin(r / D) / k - r);
    }
};

struct RowBend {
    RECT rect;
    int32_t cx, cy;
    uint32_t edge;
    bool clipInner;
    ConvertedColor fill;
    int32_t width;
};

template <class T>
void BendRow(T *out, const uint8_t *source, int32_t y, int32_t step, const RowBend &g, const BendRemap &remap) {
    const int32_t dy = y - g.cy;
    for (int32_t x = g.rect.left; x < g.rect.right; ++x) {
        const int32_t dx = x - g.cx;
        const double r = std::sqrt(double(dx) * dx + double(dy) * dy);
        if (r > remap.D) continue;
        const double theta = std::atan2(double(dy), double(dx));
        double rp = remap(r, remap.D);
        T *pixel = out + static_cast<ptrdiff_t>(x) * step;
        if (g.clipInner && rp <= 0) {
            if (g.edge == EDGE_FILL_COLOR) {
                FillInner(out, step, x, dx, dy, g.rect, g.fill);
                continue;
            }
            if (g.edge == EDGE_NO_CHANGE) continue;
            rp = 0;
        }
        double sx = rp * std::cos(theta) + g.cx;
        if (sx >= g.rect.right || sx < g.rect.left) {
            if (g.edge == EDGE_FILL_COLOR) {
                FillPixel(pixel, step, g.fill);
                continue;
            }
            if (g.edge == EDGE_NO_CHANGE) continue;
            sx = sx >= g.rect.right ? g.rect.right - 1 : g.rect.left;
        }
        SampleLinear(source, g.width, step, pixel, sx);
    }
}

int BendRows(BitmapRecord *bitmap, RowBend g, const BendRemap &remap) {
    g.rect = ProcessingRect(bitmap);
    g.cx = (g.rect.left + g.rect.right) / 2;
    g.cy = (g.rect.top + g.rect.bottom) / 2;
    g.width = bitmap->width;
    return RunRowPairs(bitmap, g.rect, [&](auto *out, const uint8_t *source, int32_t y, int32_t step) {
        BendRow(out, source, y, step, g, remap);
    });
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_BendingBitmap(BitmapRecord *bitmap, int32_t amount, POINT centre, uint32_t fillColor,
                                       uint32_t flags) {
    if (int rc = CheckBitmap(bitmap, checks::kUnallocatedSizeGreyStorage); rc != RC_SUCCESS) return rc;
    if (std::llabs(int64_t{amount}) > kMaxAmount) return RC_VALUE_OUT_OF_RANGE;
    if (amount == 0) return PlatSignalUnchanged();

    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1); rc != RC_SUCCESS) return rc;
    const RECT rect = ProcessingRect(bitmap);
    if (IsRectEmpty(rect)) return RC_EMPTY_REGION;
    if (!CentreAccepted(rect, centre)) return RC_VALUE_OUT_OF_RANGE;
    const ConvertedColor fill = ConvertColor(bitmap, fillColor);
    const uint32_t direction = flags & kDirectionBits, type = flags & kTypeBits;
    if ((direction != 0 && direction != BEND_CLIP_INNER) || !EdgeModeValid(flags & kEdgeModeMask))
        return RC_BAD_PARAMETER;
    if (type != BEND_RADIAL && type != BEND_HORZ && type != BEND_VERT) return RC_BAD_PARAMETER;

    const int32_t a = (rect.right - rect.left - 1) / 2, b = (rect.bottom - rect.top - 1) / 2;
    const double D = std::sqrt(static_cast<double>(int64_t{a} * a + int64_t{b} * b));
    // A rectangle of at most two pixels each way: only the middle lies
    // within D = 0, and it has no remapping.
    if (D == 0) return RC_SUCCESS;
    const double s = std::llabs(int64_t{amount}) / 100.0;
    const BendRemap remap{amount < 0, s, D, kPi / (D + D)};
    const uint32_t edge = flags & kEdgeModeMask;
    const bool clipInner = amount > 0 && direction == BEND_CLIP_INNER;

    if (type == BEND_RADIAL) {
        RadialWarp w;
        w.rect = rect;
        w.cx = centre.x;
        w.cy = centre.y;
        w.ellipse = false;
        w.radius = D;
        w.edge = edge;
        w.clipInner = clipInner;
        w.fill = fill;
        return RunRadialWarp(bitmap, w, WarpWindowRows(D, s, rect.bottom - rect.top), remap);
    }
    const RowBend g{{}, 0, 0, edge, clipInner, fill, 0};
    if (type == BEND_HORZ) return BendRows(bitmap, g, remap);
    OrientationGuard transposed;
    if (int rc = transposed.Set(bitmap, 5); rc != RC_SUCCESS) return rc;
    return BendRows(bitmap, g, remap);
}
