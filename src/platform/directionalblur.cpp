// Directional blur: every pixel becomes the mean of the L pixels on the
// digital line through it in a given direction. For a direction nearer the
// horizontal the line takes one pixel per column, each column's row offset
// rounded from the slope; nearer the vertical, one pixel per row. These
// lines partition the bitmap, so each is gathered once, averaged with
// running sums (the cost does not depend on L) and written back in place.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/memory.h"
#include "platform/viewsamples.h"

using namespace fx::plat;

namespace {

// Hundredths of a degree to radians.
constexpr double kRadiansPerHundredth = 3.14159265358979323846 / 18000;

constexpr int32_t kSmearMode = 1;

struct Line {
    int64_t *offset; // along-axis position p -> cross-axis offset round(p * slope)
    int64_t along;   // positions along the axis (columns, or rows)
    int64_t across;  // positions across it
    bool byColumn;   // one pixel per column
    bool rising;     // offsets never decrease (else they never increase)
};

// Line c: the positions p with 0 <= c + offset[p] < across, one interval
// since the offsets are monotonic; each pixel the rounded mean of the
// pixels from `before` positions back to `after` on.
template <class T>
void SmearLine(WholeViewSamples &image, const Line &line, int64_t c, int64_t before, int64_t after,
               int32_t channels, uint64_t *sums, T **pixels) {
    const int32_t step = image.step();
    const int64_t *o = line.offset, *end = o + line.along;
    const int64_t lowest = -c, highest = line.across - 1 - c; // offsets that land inside
    const int64_t *from, *to;
    if (line.rising) {
        from = std::partition_point(o, end, [&](int64_t v) { return v < lowest; });
        to = std::partition_point(from, end, [&](int64_t v) { return v <= highest; });
    } else {
        from = std::partition_point(o, end, [&](int64_t v) { return v > highest; });
        to = std::partition_point(from, end, [&](int64_t v) { return v >= lowest; });
    }
    int64_t n = 0;
    for (const int64_t *it = from; it < to; ++it) {
        const int64_t p = it - o, q = c + *it;
        const int64_t x = line.byColumn ? p : q, y = line.byColumn ? q : p;
        pixels[n++] = image.Row<T>(static_cast<int32_t>(y)) + x * step;
    }
    if (n < 2) return;
    // sums[(i * channels) + k]: channel k of the first i pixels.
    for (int32_t k = 0; k < channels; ++k) sums[k] = 0;
    for (int64_t i = 0; i < n; ++i)
        for (int32_t k = 0; k < channels; ++k)
            sums[(i + 1) * channels + k] = sums[i * channels + k] + pixels[i][k];
    for (int64_t i = 0; i < n; ++i) {
        const int64_t lo = std::max<int64_t>(0, i - before), hi = std::min<int64_t>(n - 1, i + after);
        const auto count = static_cast<uint64_t>(hi - lo + 1);
        for (int32_t k = 0; k < channels; ++k) {
            const uint64_t sum = sums[(hi + 1) * channels + k] - sums[lo * channels + k];
            pixels[i][k] = static_cast<T>((sum + count / 2) / count);
        }
    }
}

template <class T>
int Smear(WholeViewSamples &image, int64_t length, double radians) {
    const double cosine = std::cos(radians), sine = std::sin(radians);
    Line line;
    line.byColumn = std::fabs(cosine) >= std::fabs(sine);
    line.along = line.byColumn ? image.width() : image.height();
    line.across = line.byColumn ? image.height() : image.width();
    // Rows grow downwards, so a direction up and to the right climbs to
    // smaller rows as the column grows.
    const double slope = line.byColumn ? -sine / cosine : -cosine / sine;
    const auto along = static_cast<size_t>(line.along);
    line.offset = static_cast<int64_t *>(Allocate(along * sizeof(int64_t)));
    auto *sums = static_cast<uint64_t *>(Allocate((along + 1) * 3 * sizeof(uint64_t)));
    auto **pixels = static_cast<T **>(Allocate(along * sizeof(T *)));
    int rc = RC_OUT_OF_MEMORY;
    if (line.offset != nullptr && sums != nullptr && pixels != nullptr) {
        // |slope| <= 1 and p < 2^28, so every product is a small double.
        for (int64_t p = 0; p < line.along; ++p)
            line.offset[p] = static_cast<int64_t>(std::llround(static_cast<double>(p) * slope));
        line.rising = line.offset[line.along - 1] >= line.offset[0];
        const int64_t low = std::min(line.offset[0], line.offset[line.along - 1]);
        const int64_t high = std::max(line.offset[0], line.offset[line.along - 1]);
        const int32_t channels = image.step() == 1 ? 1 : 3;
        const int64_t before = (length - 1) / 2, after = length / 2;
        // Line c holds the pixels whose cross position minus the offset is c.
        for (int64_t c = -high; c < line.across - low; ++c)
            SmearLine<T>(image, line, c, before, after, channels, sums, pixels);
        rc = RC_SUCCESS;
    }
    Release(line.offset);
    Release(sums);
    Release(pixels);
    return rc;
}

} // namespace

extern "C" int FX_API PlatDirectionalBlur(BitmapRecord *bitmap, int32_t length, int32_t angle,
                                          int32_t mode) {
    if (bitmap == nullptr) return RC_NULL_ARGUMENT;
    CheckedBitmap c;
    if (int rc = CheckBitmapStorage(bitmap, &c); rc != RC_SUCCESS) return rc;
    if (mode != kSmearMode) return PLAT_ERR_UNSUPPORTED;
    // Past twice the longer side every further position is off the bitmap.
    const int64_t longest = 2 * int64_t{std::max(bitmap->width, bitmap->height)};
    const int64_t l = std::min<int64_t>(std::llabs(int64_t{length}), longest);
    if (l <= 1) return RC_SUCCESS;
    WholeViewSamples image;
    if (int rc = image.Read(bitmap); rc != RC_SUCCESS) return rc;
    const double radians = (angle % 36000) * kRadiansPerHundredth;
    const int rc = image.sampleBits() == 16 ? Smear<uint16_t>(image, l, radians) : Smear<uint8_t>(image, l, radians);
    if (rc == RC_SUCCESS) image.Write();
    return rc;
}
