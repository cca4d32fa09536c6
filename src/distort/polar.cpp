// Polar: converts the processing rectangle between rectangular and polar
// coordinates around its middle. Wrapping reads the rectangle as a polar
// picture (columns are angles, rows distances) and wraps it around the
// middle; unwrapping unrolls the picture around the middle into such a
// rectangle.
#include <cmath>

#include "distort/samplerun.h"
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

// Pixels are worked out a run at a time (as the warps of warpframe.h):
// the library calls of a run one after the other, then its samples.
constexpr int32_t kRun = 64;

// Adds (sx, sy) to the run for output column x, or gives the pixel the edge
// treatment when the position lies outside the rectangle.
template <class T>
void Place(T *out, int32_t x, double sx, double sy, const Polar &p, SampleRun *run) {
    if (sx >= p.rect.right || sx < p.rect.left || sy >= p.rh1 + 1 || sy < 0) {
        if (p.edge == EDGE_FILL_COLOR) {
            FillPixel(out + static_cast<ptrdiff_t>(x) * p.step, p.step, p.fill);
            return;
        }
        if (p.edge == EDGE_NO_CHANGE) return;
        if (sx >= p.rect.right) sx = p.rect.right - 1;
        else if (sx < p.rect.left) sx = p.rect.left;
        if (sy >= p.rh1 + 1) sy = p.rh1;
        else if (sy < 0) sy = 0;
    }
    run->Add(x, sx, sy);
}

// Output pixel (x, y) shows angle x and distance y of the source.
template <class T>
void WrapRow(T *out, int32_t y, const Polar &p, uint8_t *const *rows) {
    // One pixel across or down has no angle or distance scale.
    if (p.m == 0) return;
    const double dy = (y - p.rect.top) - p.cyRel;
    double thetas[kRun];
    SampleRun run;
    for (int32_t left = p.rect.left; left < p.rect.right; left += kRun) {
        const int32_t n = p.rect.right - left > kRun ? kRun : p.rect.right - left;
        for (int32_t i = 0; i < n; ++i) thetas[i] = std::atan2(dy, double(left + i - p.cx));
        for (int32_t i = 0; i < n; ++i) {
            const int32_t x = left + i;
            const double dx = x - p.cx;
            const double r = std::sqrt(dx * dx + dy * dy);
            double theta = thetas[i];
            if (theta < 0) theta += kTwoPi;
            const double sx = theta * (p.rw1 / kTwoPi) + p.rect.left;
            const double sy = r * 2 * p.rh1 / p.m;
            Place(out, x, sx, sy, p, &run);
        }
        SampleRunBilinear(rows, p.rh1 + 1, p.width, p.step, out, &run);
    }
}

// Output column i is an angle (its cosine and sine tabled per column),
// output row y a distance from the middle.
template <class T>
void UnwrapRow(T *out, int32_t y, const Polar &p, uint8_t *const *rows, const double *cosines,
               const double *sines) {
    if (p.rw1 == 0 || p.rh1 == 0) return;
    const double rho = (p.m / 2.0) * (y - p.rect.top) / p.rh1;
    SampleRun run;
    for (int32_t left = 0; left <= p.rw1; left += kRun) {
        const int32_t end = p.rw1 + 1 - left > kRun ? left + kRun : p.rw1 + 1;
        for (int32_t i = left; i < end; ++i) {
            const double sx = rho * cosines[i] + p.cx;
            const double sy = rho * sines[i] + p.cyRel;
            Place(out, p.rect.left + i, sx, sy, p, &run);
        }
        SampleRunBilinear(rows, p.rh1 + 1, p.width, p.step, out, &run);
    }
}

int PolarRows(BitmapRecord *bitmap, Polar p, bool unwrap) {
    RowAccess access;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    p.width = bitmap->width;
    p.step = access.pixelStep();
    RowArray rows;
    // Rows longer than the bitmap's: the run sampler reads a sample past the last pixel.
    if (int rc = rows.Allocate(access, p.rect, 4 * p.step); rc != RC_SUCCESS) return rc;
    if (int rc = rows.Read(access); rc != RC_SUCCESS) return rc;
    Block<uint8_t> out;
    if (!out.Adopt(PlatRowAllocBuffer(access.context()), FX_HERE)) return RC_OUT_OF_MEMORY;
    // Unwrapping: the angle of output column i is i * 2 pi / rw1 on every row.
    Block<double> angles;
    if (unwrap && p.rw1 != 0) {
        if (!angles.Allocate(2 * (static_cast<size_t>(p.rw1) + 1), FX_HERE)) return RC_OUT_OF_MEMORY;
        const double dphi = kTwoPi / p.rw1;
        for (int32_t i = 0; i <= p.rw1; ++i) {
            const double phi = i * dphi;
            angles[static_cast<size_t>(i)] = std::cos(phi);
            angles[static_cast<size_t>(p.rw1) + 1 + static_cast<size_t>(i)] = std::sin(phi);
        }
    }
    if (int rc = StartRows(access, bitmap); rc != RC_SUCCESS) return rc;
    const double *cosines = angles.get(), *sines = cosines ? cosines + p.rw1 + 1 : nullptr;
    return DriveRowsOnWorkers(access, out.get(), static_cast<size_t>(access.byteCount()), p.rect, [&](auto *row, int32_t y) {
        if (unwrap) UnwrapRow(row, y, p, rows.rows(), cosines, sines);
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
