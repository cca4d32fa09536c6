// Zoom blur: blurs the picture along lines through a centre, as if the camera
// zoomed during the exposure. Each pixel becomes the mean of samples on its
// own ray, symmetric around it; the farther out the pixel, the more samples,
// and a stretch spreads them wider towards the rim.
#include <cmath>
#include <type_traits>

#include "blur/blurrows.h"

namespace fx {
namespace {

constexpr uint32_t kMaxStretch = 100;
constexpr int32_t kDegrees = 360;

// One whole degree's sample offsets: entry 0 the pixel itself, then pairs
// k and -k pixels along the ray; what the count leaves over stays (0, 0).
struct RayOffset {
    int32_t dx, dy;
};

// Half away from zero.
int32_t RoundAway(double v) { return static_cast<int32_t>(v >= 0 ? v + 0.5 : v - 0.5); }

void FillRay(RayOffset *ray, uint32_t samples, int32_t degree) {
    const double a = degree * kDegree;
    const uint32_t h = samples / 2;
    for (uint32_t k = 1; k < h; ++k) {
        const RayOffset o{RoundAway(k * std::cos(a)), RoundAway(k * std::sin(a))};
        ray[2 * k - 1] = o;
        ray[2 * k] = RayOffset{-o.dx, -o.dy};
    }
}

// The whole degree of a direction, 0 .. 359, y growing downwards.
int32_t DegreeOf(double theta) {
    const int32_t g = theta >= 0 ? static_cast<int32_t>(theta * kRadianInDegrees)
                                 : kDegrees - static_cast<int32_t>(theta * -kRadianInDegrees);
    return g == kDegrees ? 0 : g;
}

struct ZoomBlur {
    RECT rect;
    int32_t cx, cy;
    int32_t width;
    uint32_t maxR, samples;
    double f; // stretch / 10
    uint8_t *const *rays;
};

template <class T, int32_t Samples>
void ZoomRow(T *out, int32_t y, const blur::BlurSource &src, const ZoomBlur &z) {
    const int32_t step = src.step;
    const int32_t dy = y - z.cy;
    const int32_t lastRow = src.count - 1, lastColumn = z.width - 1;
    for (int32_t x = z.rect.left; x < z.rect.right; ++x) {
        const int32_t dx = x - z.cx;
        const int32_t g = DegreeOf(std::atan2(static_cast<double>(dy), static_cast<double>(dx)));
        const double r = std::sqrt(double(dx) * dx + double(dy) * dy);
        const double count = r * z.samples / z.maxR;
        const uint32_t n = count >= z.samples ? z.samples : static_cast<uint32_t>(count);
        // With no samples the pixel keeps the value its row was read with.
        if (n == 0) continue;
        const auto *ray = reinterpret_cast<const RayOffset *>(z.rays[g]);
        uint64_t sum[Samples] = {};
        if (z.f != 0) {
            const double scale = 1 + r * z.f / z.maxR;
            for (uint32_t k = 0; k < n; ++k) {
                const int64_t column = x - static_cast<int64_t>(ray[k].dx * scale);
                const int64_t row = src.current + static_cast<int64_t>(-ray[k].dy * scale);
                const T *p = reinterpret_cast<const T *>(src.rows[blur::ClampIndex(row, lastRow)]) +
                             static_cast<ptrdiff_t>(blur::ClampIndex(column, lastColumn)) * step;
                for (int32_t c = 0; c < Samples; ++c) sum[c] += p[c];
            }
        } else {
            for (uint32_t k = 0; k < n; ++k) {
                const int64_t column = int64_t{x} - ray[k].dx;
                const int64_t row = int64_t{src.current} - ray[k].dy;
                const T *p = reinterpret_cast<const T *>(src.rows[blur::ClampIndex(row, lastRow)]) +
                             static_cast<ptrdiff_t>(blur::ClampIndex(column, lastColumn)) * step;
                for (int32_t c = 0; c < Samples; ++c) sum[c] += p[c];
            }
        }
        T *o = out + static_cast<ptrdiff_t>(x) * step;
        for (int32_t c = 0; c < Samples; ++c) o[c] = static_cast<T>(sum[c] / n);
    }
}

int ZoomBlurWorker(BitmapRecord *bitmap, uint32_t sampleCount, uint32_t stretch, POINT centre, const RECT &rect) {
    ZoomBlur z{rect, centre.x, centre.y, bitmap->width, blur::FarthestEdgeDistance(rect, centre), sampleCount,
               stretch / 10.0, nullptr};
    if (z.samples > z.maxR) z.samples = z.maxR;
    // Offsets reach (trunc(f) + 1) * samples rows either way.
    const int64_t m = (static_cast<int64_t>(z.f) + 1) * z.samples;
    const int32_t n = 2 * m + 1 >= bitmap->height ? bitmap->height : static_cast<int32_t>(2 * m + 1);

    BlockTable rays;
    if (int rc = rays.Allocate(kDegrees, size_t{z.samples} * sizeof(RayOffset), FX_HERE); rc != RC_SUCCESS)
        return rc;
    for (int32_t g = 0; g < kDegrees; ++g) FillRay(reinterpret_cast<RayOffset *>(rays[g]), z.samples, g);
    z.rays = rays.rows();
    return blur::RunBlurRows(bitmap, rect, n, [&](auto *row, int32_t y, const blur::BlurSource &src) {
        using T = std::remove_pointer_t<decltype(row)>;
        if (src.step == 1) ZoomRow<T, 1>(row, y, src, z);
        else ZoomRow<T, 3>(row, y, src, z);
    });
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_ZoomBlurBitmap(BitmapRecord *bitmap, uint32_t sampleCount, uint32_t stretch, POINT centre) {
    if (int rc = CheckBitmap(bitmap, checks::kN2_A_S_G_T); rc != RC_SUCCESS) return rc;
    if (stretch > kMaxStretch) return RC_VALUE_OUT_OF_RANGE;
    if (sampleCount < 2) return PlatSignalUnchanged();

    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1); rc != RC_SUCCESS) return rc;
    const RECT rect = ProcessingRect(bitmap);
    if (IsRectEmpty(rect)) return RC_EMPTY_REGION;
    if (!CentreAccepted(rect, centre)) return RC_VALUE_OUT_OF_RANGE;
    return ZoomBlurWorker(bitmap, sampleCount, stretch, centre, rect);
}
