// Ocean: turns the lower half of the processing rectangle into a rippled
// reflection of its upper half, as on a water surface. Each lower row shows
// a mirrored upper row displaced by a vertical and a horizontal wave whose
// amplitude grows with the distance from the mirror line, mixed with the
// row as it was by a weight that also grows with that distance.
#include <cmath>

#include "frame/frame.h"

namespace fx {
namespace {

struct Ocean {
    RECT rect;
    int32_t count;  // rows of the upper half, the mirror row included
    int32_t parity; // 1 when count is even
    double amplitude, frequency;
    bool fade;
    const double *across; // sin of each column's phase of the horizontal wave
};

int64_t Held(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// trunc(v) for a finite v of any size, held to +-2^62 (far beyond any row or column).
int64_t Truncated(double v) {
    constexpr double kLimit = 4611686018427387904.0;
    if (!(v > -kLimit)) return v != v ? 0 : -static_cast<int64_t>(kLimit);
    if (v >= kLimit) return static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(v);
}

template <class T>
void OceanRow(T *out, int32_t v, uint8_t *const *blocks, int32_t step, const Ocean &p) {
    constexpr double kMax = SampleTraits<T>::kMax;
    const int32_t h = p.rect.bottom - p.rect.top;
    const int64_t f = int64_t{v} - p.rect.top - p.count + p.parity;
    const double m = double(f) / p.count;
    const int64_t o = Truncated(m * p.amplitude);
    const int64_t r = Held(f + Truncated(o * std::cos(kTwoPi * p.frequency / (h - 1) * double(f))), 0, p.count - 1);
    const T *src = reinterpret_cast<const T *>(blocks[r]);
    const double keep = p.fade ? m : 1 - m, take = p.fade ? 1 - m : m;
    const int32_t samples = step == 1 ? 1 : 3;
    for (int32_t i = p.rect.left; i < p.rect.right; ++i) {
        const int64_t c = Held(i + Truncated(o * p.across[i - p.rect.left]), p.rect.left, p.rect.right - 1);
        T *pixel = out + static_cast<ptrdiff_t>(i) * step;
        const T *from = src + static_cast<ptrdiff_t>(c) * step;
        for (int32_t s = 0; s < samples; ++s) {
            double value = pixel[s] * keep + from[s] * take;
            value = value < 0 ? 0 : (value > kMax ? kMax : value);
            pixel[s] = static_cast<T>(value);
        }
    }
}

int Reflect(BitmapRecord *bitmap, Ocean &p) {
    RowAccess access;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    const int32_t step = access.pixelStep();
    const size_t rowBytes = static_cast<size_t>(access.byteCount()) + static_cast<size_t>(4 * step);
    const int32_t w = p.rect.right - p.rect.left;
    BlockTable blocks;
    Block<uint8_t> out;
    Block<double> across;
    if (int rc = blocks.Allocate(static_cast<size_t>(p.count), rowBytes, FX_HERE); rc != RC_SUCCESS) return rc;
    const RowContext ctx = access.context();
    // Block j holds row top + count - 1 - j: block 0 is the row just above the lower half.
    for (int32_t i = 0; i < p.count;) {
        const int rc = PlatRowGet(ctx, blocks[static_cast<size_t>(p.count - 1 - i)], p.rect.top + i, 0, 0);
        if (rc != RC_SUCCESS) return rc;
        i += rc;
    }
    if (!out.Allocate(rowBytes, FX_HERE) || !across.Allocate(static_cast<size_t>(w), FX_HERE)) return RC_OUT_OF_MEMORY;
    std::memset(out.get(), 0, rowBytes);
    // A rectangle one pixel wide has no horizontal wave (it would divide by W - 1 = 0).
    for (int32_t b = 0; b < w; ++b)
        across[static_cast<size_t>(b)] = w == 1 ? 0.0 : std::sin(b * 2 * kPi * p.frequency / (w - 1));
    p.across = across.get();
    const RECT lower{p.rect.left, p.rect.top + p.count, p.rect.right, p.rect.bottom};
    if (int rc = PlatRowStartRect(ctx, &lower); rc != RC_SUCCESS) return rc;
    return DriveRowsOnWorkers(access, out.get(), rowBytes, lower,
                     [&](auto *row, int32_t v) { OceanRow(row, v, blocks.rows(), step, p); });
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_OceanBitmap(BitmapRecord *bitmap, uint32_t amplitude, uint32_t frequency, uint32_t fade) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G_T_A); rc != RC_SUCCESS) return rc;

    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1); rc != RC_SUCCESS) return rc;
    Ocean p;
    p.rect = ProcessingRect(bitmap);
    if (IsRectEmpty(p.rect)) return RC_BAD_PARAMETER;
    p.count = (p.rect.bottom - p.rect.top + 1) / 2;
    p.parity = p.count % 2 == 0 ? 1 : 0;
    p.amplitude = amplitude;
    p.frequency = frequency;
    p.fade = fade != 0;
    return Reflect(bitmap, p);
}
