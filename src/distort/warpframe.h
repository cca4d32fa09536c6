// The frame of the warps whose sources stay within a known vertical
// distance of the output row (spherize, punch, the radial bend, ripple):
// the rows come from a RowArray of the whole rectangle when the window
// would be as tall as the rectangle, else from a RowWindow; and the radial
// row step those effects share, which moves each pixel inside an ellipse
// (or circle) along its own direction from the centre.
#pragma once

#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "distort/samplerun.h"
#include "distort/sampling.h"
#include "frame/frame.h"

namespace fx {

// The source rows an output row is computed from.
struct SourceRows {
    uint8_t *const *rows;
    int32_t count;   // rows in the table
    int32_t current; // table index of the output row
    bool window;     // a RowWindow (else a RowArray of the rectangle)
    int32_t width;   // bitmap width in pixels
    int32_t step;    // samples per pixel
};

// Runs routine(out as uint8_t* or uint16_t*, y, const SourceRows &) for
// every row of rect, with a table of n rows (n = the rectangle's height:
// a RowArray). Each output row is read from the bitmap first. Rows are
// rowBytes + 4 * step long, every buffer zero-filled.
template <class Routine>
int RunWarpRows(BitmapRecord *bitmap, const RECT &rect, int32_t n, Routine &&routine) {
    RowAccess access;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    const int32_t extra = 4 * access.pixelStep();
    const int32_t width = bitmap->width, step = access.pixelStep();
    const size_t outBytes = static_cast<size_t>(access.byteCount()) + static_cast<size_t>(extra);
    Block<uint8_t> out;
    const int32_t rh = rect.bottom - rect.top;
    if (n >= rh) {
        RowArray array;
        if (int rc = array.Allocate(access, rect, extra); rc != RC_SUCCESS) return rc;
        if (!out.Allocate(outBytes, FX_HERE)) return RC_OUT_OF_MEMORY;
        std::memset(out.get(), 0, outBytes);
        if (int rc = StartRows(access, bitmap); rc != RC_SUCCESS) return rc;
        if (int rc = array.Read(access); rc != RC_SUCCESS) return rc;
        return DriveRowsOnWorkers(access, out.get(), outBytes, rect, [&](auto *row, int32_t y) {
            routine(row, y, SourceRows{array.rows(), rh, y - rect.top, false, width, step});
        });
    }
    RowWindow window;
    if (int rc = window.Allocate(access, n, extra); rc != RC_SUCCESS) return rc;
    if (!out.Allocate(outBytes, FX_HERE)) return RC_OUT_OF_MEMORY;
    std::memset(out.get(), 0, outBytes);
    if (int rc = StartRows(access, bitmap); rc != RC_SUCCESS) return rc;
    return window.WalkOnWorkers(access, out.get(), outBytes, rect, bitmap->height, [&](auto *row, int32_t y, uint8_t *const *view) {
        routine(row, y, SourceRows{view, n, window.half(), true, width, step});
    });
}

// Window height for a largest radial shift of 0.44 * radius * strength
// rows, plus three, at most the rectangle's height.
inline int32_t WarpWindowRows(double radius, double strength, int32_t rh) {
    const double shift = 0.44 * radius * strength;
    if (!(shift < rh)) return rh;
    const int64_t n = 3 + static_cast<int64_t>(shift);
    return n < rh ? static_cast<int32_t>(n) : rh;
}

// True when offset (dx, dy) lies beyond the ellipse of semi-axes a and b by
// more than rounding could account for: r^4 > a^2 dx^2 + b^2 dy^2 with a
// margin. Such pixels keep their value whatever the exact test gives, so
// they can skip the trigonometry.
inline bool ClearlyOutsideEllipse(int32_t dx, int32_t dy, int32_t a, int32_t b) {
    const double x2 = double(dx) * dx, y2 = double(dy) * dy, r2 = x2 + y2;
    const double q = double(a) * a * x2 + double(b) * b * y2;
    return r2 * r2 > q * (1 + 1e-6) + 1e-6;
}

// The radial warp: pixels within the radius keep their direction from the
// centre and take their colour from the remapped distance.
struct RadialWarp {
    RECT rect{};
    int32_t cx = 0, cy = 0;
    int32_t a = 0, b = 0;  // semi-axes of the ellipse, when `ellipse`
    bool ellipse = true;   // else a circle of radius `radius`
    double radius = 0;
    uint32_t edge = EDGE_FILL_COLOR;
    bool clipInner = false; // a remapped distance at or below 0 counts as outside
    ConvertedColor fill;
};

// The clipped-inner pixel with EDGE_FILL_COLOR: on the centre's row the
// centre pixel stays, and its two neighbours fill it as well as
// themselves (a neighbour at the rectangle's end does not reach over it).
template <class T>
inline void FillInner(T *out, int32_t step, int32_t x, int32_t dx, int32_t dy, const RECT &rect,
                      const ConvertedColor &fill) {
    if (dy == 0) {
        if (dx == 0) return;
        if (dx == 1 && x != rect.left) FillPixel(out + static_cast<ptrdiff_t>(x - 1) * step, step, fill);
        if (dx == -1 && x != rect.right - 1) FillPixel(out + static_cast<ptrdiff_t>(x + 1) * step, step, fill);
    }
    FillPixel(out + static_cast<ptrdiff_t>(x) * step, step, fill);
}

// Pixels of a row taken a run at a time: each stage below runs over the
// whole run before the next starts, so that the library calls of
// neighbouring pixels, which do not depend on one another, overlap in the
// processor; every pixel's arithmetic is as it would be alone.
inline constexpr int32_t kWarpRun = 64;
static_assert(SampleRun::kCapacity >= 2 * kWarpRun, "a run of mirrored pixels fits the sampler's run");

// v[i] = sqrt(v[i]) over a run of non-negative values, two at a time where
// the processor has packed doubles: the same correctly rounded roots, with
// the divider kept busy on both lanes.
inline void SqrtEach(double *v, int32_t n) {
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 2 <= n; i += 2) _mm_storeu_pd(v + i, _mm_sqrt_pd(_mm_loadu_pd(v + i)));
#endif
    for (; i < n; ++i) v[i] = std::sqrt(v[i]);
}

// q[i] = a[i] / b[i], likewise.
inline void DivideEach(double *q, const double *a, const double *b, int32_t n) {
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 2 <= n; i += 2) _mm_storeu_pd(q + i, _mm_div_pd(_mm_loadu_pd(a + i), _mm_loadu_pd(b + i)));
#endif
    for (; i < n; ++i) q[i] = a[i] / b[i];
}

// Output pixel x of row y (dx, dy from the centre) from its direction
// (c, s) and remapped distance rp: filled or kept here, or its source
// added to the run to sample. Pixels of a row may be placed in any order:
// each writes only itself, but for the fill of the centre by its
// neighbours (FillInner), where the centre's own distance remaps to 0 and
// the centre is neither sampled nor filled itself.
template <class T>
inline void RadialPlace(T *out, int32_t y, const SourceRows &src, const RadialWarp &w, int32_t x, int32_t dy,
                        double c, double s, double rp, SampleRun *run) {
    const int32_t dx = x - w.cx;
    T *pixel = out + static_cast<ptrdiff_t>(x) * src.step;
    if (w.clipInner && rp <= 0) {
        if (w.edge == EDGE_FILL_COLOR) {
            FillInner(out, src.step, x, dx, dy, w.rect, w.fill);
            return;
        }
        if (w.edge == EDGE_NO_CHANGE) return;
        rp = 0;
    }
    double sx = rp * c + w.cx, sy;
    bool inside;
    double e = 0;
    if (!src.window) {
        sy = (src.current - dy) + rp * s;
        inside = w.rect.left <= sx && sx < w.rect.right && 0 <= sy && sy < src.count;
    } else {
        e = rp * s - dy;
        inside = w.rect.left <= sx && sx < w.rect.right && w.rect.top <= y + e && y + e < w.rect.bottom;
        sy = src.current + e;
    }
    if (!inside) {
        if (w.edge == EDGE_FILL_COLOR) {
            FillPixel(pixel, src.step, w.fill);
            return;
        }
        if (w.edge == EDGE_NO_CHANGE) return;
        if (sx >= w.rect.right) sx = w.rect.right - 1;
        else if (sx < w.rect.left) sx = w.rect.left;
        if (!src.window) {
            if (sy >= src.count) sy = src.count - 1;
            else if (sy < 0) sy = 0;
        } else if (y + e >= w.rect.bottom) {
            sy = src.current + (w.rect.bottom - 1 - y);
        } else if (y + e < w.rect.top) {
            sy = src.current + (w.rect.top - y);
        }
    }
    run->Add(x, sx, sy);
}

// The distances |dx| = k from the centre's column that a row of rect
// holds, kFirst <= k <= kLast; column cx + k and, for k > 0, cx - k lie
// at that distance when they are in the rectangle. The pixels mirrored
// about the centre's column have the same distance to the very bit.
struct MirroredColumns {
    int64_t first, last;
    MirroredColumns(const RECT &rect, int32_t cx) {
        const int64_t lo = int64_t{rect.left} - cx, hi = int64_t{rect.right} - 1 - cx;
        last = -lo > hi ? -lo : hi;
        first = lo > 0 ? lo : (hi < 0 ? -hi : 0);
    }
    // Writes the columns at distance k inside rect to xs; returns how many.
    static int32_t Columns(const RECT &rect, int32_t cx, int64_t k, int32_t *xs) {
        int32_t n = 0;
        if (const int64_t x = cx + k; x >= rect.left && x < rect.right) xs[n++] = static_cast<int32_t>(x);
        if (const int64_t x = cx - k; k > 0 && x >= rect.left && x < rect.right) xs[n++] = static_cast<int32_t>(x);
        return n;
    }
};

// The circle: the remapped distance depends on the distance alone, worked
// out once for the two pixels mirrored about the centre's column.
template <class T, class Remap>
void RadialCircleRow(T *out, int32_t y, const SourceRows &src, const RadialWarp &w, const Remap &remap) {
    const int32_t dy = y - w.cy;
    const double fdy = double(dy), dy2 = fdy * dy;
    const MirroredColumns columns(w.rect, w.cx);
    int64_t ks[kWarpRun];
    double rs[kWarpRun];
    int32_t xs[2 * kWarpRun];
    double ps[2 * kWarpRun], cs[2 * kWarpRun], ss[2 * kWarpRun];
    SampleRun run;
    for (int64_t k0 = columns.first; k0 <= columns.last; k0 += kWarpRun) {
        const int64_t k1 = columns.last - k0 >= kWarpRun ? k0 + kWarpRun : columns.last + 1;
        int32_t n = 0;
        for (int64_t k = k0; k < k1; ++k) {
            const double dx = double(k);
            const double r = std::sqrt(dx * dx + dy2);
            // Outside the circle; a radius of 0 has no remapping.
            if (r > w.radius || w.radius == 0) continue;
            ks[n] = k;
            rs[n] = r;
            ++n;
        }
        for (int32_t i = 0; i < n; ++i) rs[i] = remap(rs[i], w.radius);
        int32_t m = 0;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t added = MirroredColumns::Columns(w.rect, w.cx, ks[i], xs + m);
            for (int32_t j = 0; j < added; ++j) ps[m + j] = rs[i];
            m += added;
        }
        for (int32_t i = 0; i < m; ++i) cs[i] = std::atan2(fdy, double(xs[i] - w.cx));
        for (int32_t i = 0; i < m; ++i) {
            const double theta = cs[i];
            cs[i] = std::cos(theta);
            ss[i] = std::sin(theta);
        }
        for (int32_t i = 0; i < m; ++i) RadialPlace(out, y, src, w, xs[i], dy, cs[i], ss[i], ps[i], &run);
        SampleRunBilinear(src.rows, src.count, src.width, src.step, out, &run);
    }
}

// One output row y. remap(r, R) gives the remapped distance for r <= R.
template <class T, class Remap>
void RadialRow(T *out, int32_t y, const SourceRows &src, const RadialWarp &w, const Remap &remap) {
    if (!w.ellipse) return RadialCircleRow(out, y, src, w, remap);
    const int32_t dy = y - w.cy;
    const double fdy = double(dy), dy2 = fdy * dy;
    const double a2 = double(w.a) * w.a, b2 = double(w.b) * w.b;
    int32_t xs[kWarpRun];
    double rs[kWarpRun], cs[kWarpRun], ss[kWarpRun], Rs[kWarpRun];
    SampleRun run;
    for (int32_t left = w.rect.left; left < w.rect.right; left += kWarpRun) {
        const int32_t right = w.rect.right - left > kWarpRun ? left + kWarpRun : w.rect.right;
        // The pixels not clearly outside the ellipse.
        int32_t n = 0;
        for (int32_t x = left; x < right; ++x) {
            const int32_t dx = x - w.cx;
            if (ClearlyOutsideEllipse(dx, dy, w.a, w.b)) continue;
            xs[n] = x;
            rs[n] = std::sqrt(double(dx) * dx + dy2);
            ++n;
        }
        for (int32_t i = 0; i < n; ++i) cs[i] = std::atan2(fdy, double(xs[i] - w.cx));
        for (int32_t i = 0; i < n; ++i) {
            const double theta = cs[i];
            cs[i] = std::cos(theta);
            ss[i] = std::sin(theta);
        }
        // Outside the ellipse; R = 0 (a semi-axis of 0) has no remapping.
        int32_t m = 0;
        for (int32_t i = 0; i < n; ++i) {
            const double c = cs[i], s = ss[i];
            const double R = std::sqrt(a2 * c * c + b2 * s * s);
            if (rs[i] > R || R == 0) continue;
            xs[m] = xs[i];
            rs[m] = rs[i];
            cs[m] = c;
            ss[m] = s;
            Rs[m] = R;
            ++m;
        }
        for (int32_t i = 0; i < m; ++i) Rs[i] = remap(rs[i], Rs[i]);
        for (int32_t i = 0; i < m; ++i) RadialPlace(out, y, src, w, xs[i], dy, cs[i], ss[i], Rs[i], &run);
        SampleRunBilinear(src.rows, src.count, src.width, src.step, out, &run);
    }
}

// The whole radial warp over the rectangle with a table of n rows.
template <class Remap>
int RunRadialWarp(BitmapRecord *bitmap, const RadialWarp &w, int32_t n, const Remap &remap) {
    return RunWarpRows(bitmap, w.rect, n,
                       [&](auto *row, int32_t y, const SourceRows &src) { RadialRow(row, y, src, w, remap); });
}

} // namespace fx
