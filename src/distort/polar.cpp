// Polar: converts the processing rectangle between rectangular and polar
// coordinates around its middle. Wrapping reads the rectangle as a polar
// picture (columns are angles, rows distances) and wraps it around the
// middle; unwrapping unrolls the picture around the middle into such a
// rectangle.
#include <cmath>

#include "distort/sampling.h"
#include "frame/frame.h"

namespace fx {
namespace {

constexpr uint32_t kDirectionBits = 0xF0;

struct Polar {
    RECT rect;
    int32_t cx, cyRel; // middle: a bitmap column, a row-table index
    int32_t rw1, rh1, m;
    uint32_t edge;
    ConvertedColor fill;
    int32_t width, step;
};

// Samples (sx, sy) into the pixel, or gives it the edge treatment when the
// position lies outside the rectangle.
template <class T>
void Sample(T *pixel, double sx, double sy, const Polar &p, uint8_t *const *rows) {
    if (sx >= p.rect.right || sx < p.rect.left || sy >= p.rh1 + 1 || sy < 0) {
        if (p.edge == EDGE_FILL_COLOR) {
            FillPixel(pixel, p.step, p.fill);
            return;
        }
        if (p.edge == EDGE_NO_CHANGE) return;
        if (sx >= p.rect.right) sx = p.rect.right - 1;
        else if (sx < p.rect.left) sx = p.rect.left;
        if (sy >= p.rh1 + 1) sy = p.rh1;
        else if (sy < 0) sy = 0;
    }
    SampleBilinear(rows, p.rh1 + 1, p.width, p.step, pixel, sx, sy);
}

// Output pixel (x, y) shows angle x and distance y of the source.
template <class T>
void WrapRow(T *out, int32_t y, const Polar &p, uint8_t *const *rows) {
    // One pixel across or down has no angle or distance scale.
    if (p.m == 0) return;
    const double dy = (y - p.rect.top) - p.cyRel;
    for (int32_t x = p.rect.left; x < p.rect.right; ++x) {
        const double dx = x - p.cx;
        const double r = std::sqrt(dx * dx + dy * dy);
        double theta = std::atan2(dy, dx);
        if (theta < 0) theta += kTwoPi;
        const double sx = theta * (p.rw1 / kTwoPi) + p.rect.left;
        const double sy = r * 2 * p.rh1 / p.m;
        Sample(out + static_cast<ptrdiff_t>(x) * p.step, sx, sy, p, rows);
    }
}

// Output column i is an angle, output row y a distance from the middle.
template <class T>
void UnwrapRow(T *out, int32_t y, const Polar &p, uint8_t *const *rows) {
    if (p.rw1 == 0 || p.rh1 == 0) return;
    const double rho = (p.m / 2.0) * (y - p.rect.top) / p.rh1;
    const double dphi = kTwoPi / p.rw1;
    for (int32_t i = 0; i <= p.rw1; ++i) {
        const double phi = i * dphi;
        const double sx = rho * std::cos(phi) + p.cx;
        const double sy = rho * std::sin(phi) + p.cyRel;
        Sample(out + static_cast<ptrdiff_t>(p.rect.left + i) * p.step, sx, sy, p, rows);
    }
}

int PolarRows(BitmapRecord *bitmap, Polar p, bool unwrap) {
    RowAccess access;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    p.width = bitmap->width;
    p.step = access.pixelStep();
    RowArray rows;
    if (int rc = rows.Allocate(access, p.rect); rc != RC_SUCCESS) return rc;
    if (int rc = rows.Read(access); rc != RC_SUCCESS) return rc;
    Block<uint8_t> out;
    if (!out.Adopt(PlatRowAllocBuffer(access.context()), FX_HERE)) return RC_OUT_OF_MEMORY;
    if (int rc = StartRows(access, bitmap); rc != RC_SUCCESS) return rc;
    return DriveRowsOnWorkers(access, out.get(), static_cast<size_t>(access.byteCount()), p.rect, [&](auto *row, int32_t y) {
        if (unwrap) UnwrapRow(row, y, p, rows.rows());
        else WrapRow(row, y, p, rows.rows());
    });
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_PolarBitmap(BitmapRecord *bitmap, uint32_t fillColor, uint32_t flags) {
    if (int rc = CheckBitmap(bitmap, checks::kUnallocatedSizeGreyStorage); rc != RC_SUCCESS) return rc;
    const uint32_t direction = flags & kDirectionBits;
    if (direction != 0 && direction != POLAR_UNWRAP) return RC_VALUE_OUT_OF_RANGE;
    if (!EdgeModeValid(flags & kEdgeModeMask)) return RC_BAD_PARAMETER;

    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1); rc != RC_SUCCESS) return rc;
    Polar p;
    p.rect = ProcessingRect(bitmap);
    if (IsRectEmpty(p.rect)) return RC_EMPTY_REGION;
    p.fill = ConvertColor(bitmap, fillColor);
    p.edge = flags & kEdgeModeMask;
    p.cx = (p.rect.left + p.rect.right) / 2;
    p.cyRel = (p.rect.top + p.rect.bottom) / 2 - p.rect.top;
    p.rw1 = p.rect.right - p.rect.left - 1;
    p.rh1 = p.rect.bottom - p.rect.top - 1;
    p.m = p.rw1 < p.rh1 ? p.rw1 : p.rh1;
    return PolarRows(bitmap, p, direction == POLAR_UNWRAP);
}
