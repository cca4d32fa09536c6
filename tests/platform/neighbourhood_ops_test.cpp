// The neighbourhood operations under the artistic filters: the pencil steps'
// local maximum and minimum, the directional blur and the Gaussian kernel,
// each against a brute-force reading of its definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;

namespace {

// Sample (x, y, s) of a snapshot taken with TestBitmap::Samples().
struct Snapshot {
    // A copy of the samples, row after row with the samples of a pixel together. The operations
    // work in place, so the expected values have to come from a copy taken beforehand.
    std::vector<uint32_t> v;
    int32_t width, height, step;
    explicit Snapshot(const TestBitmap &b) : v(b.Samples()), width(b.width()), height(b.height()), step(b.PixelStep()) {}
    // No bounds check: callers clip or skip coordinates first, and a negative one would become a
    // huge index. In a 13-pixel-wide image of 3 samples, (2, 1, 0) is at (13 + 2) * 3 = 45.
    uint32_t At(int64_t x, int64_t y, int32_t s) const {
        return v[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * step + s];
    }
};

// Covers pixels of one, three and four samples, both colour orders, and 12-bit samples.
const Depth kDepths[] = {{"gray8", 8, PLAT_ORDER_GRAY}, {"gray16", 16, PLAT_ORDER_GRAY},
                         {"bgr24", 24, PLAT_ORDER_BGR}, {"rgb32", 32, PLAT_ORDER_RGB},
                         {"bgr64", 64, PLAT_ORDER_BGR}, {"gray12", 12, PLAT_ORDER_GRAY}};

// Step A is checked as the maximum and step B as the minimum. Size 40 is larger than the 13 x 9
// bitmap, so every window then covers all of it.
TEST(ColoredPencilSteps, LocalMaximumAndMinimumWithEdgesRepeated) {
    for (const Depth &depth : kDepths)
        for (int32_t size : {1, 2, 3, 6, 40})
            for (bool max : {true, false}) {
                TestBitmap b(13, 9, depth);
                b.FillNoise(static_cast<uint32_t>(size) * 7 + (max ? 1 : 2));
                const Snapshot before(b);
                ASSERT_EQ((max ? PlatColoredPencilStepA : PlatColoredPencilStepB)(b.get(), size), RC_SUCCESS);
                const Snapshot after(b);
                for (int32_t y = 0; y < b.height(); ++y)
                    for (int32_t x = 0; x < b.width(); ++x)
                        for (int32_t s = 0; s < before.step; ++s) {
                            uint32_t e = before.At(x, y, s);
                            // The window reaches size pixels to each side and is cut at the edges.
                            // That equals repeating the edge pixels, since a repeated value cannot
                            // change a maximum or minimum. At x = 0 with size 2 it reads columns 0
                            // to 2.
                            for (int64_t v = std::max(0, y - size); v <= std::min(b.height() - 1, y + size); ++v)
                                for (int64_t u = std::max(0, x - size); u <= std::min(b.width() - 1, x + size); ++u)
                                    e = max ? std::max(e, before.At(u, v, s)) : std::min(e, before.At(u, v, s));
                            ASSERT_EQ(after.At(x, y, s), e) << depth.name << " size " << size << " max " << max
                                                            << " at " << x << "," << y << "," << s;
                        }
            }
}

TEST(ColoredPencilSteps, SizeZeroRegionsAndArguments) {
    TestBitmap b(11, 8, Depth{"bgr32", 32, PLAT_ORDER_BGR});
    b.FillNoise(5);
    const auto bytes = b.StoredBytes();
    // At size 0 the window is the pixel itself, so the stored bytes must stay identical.
    EXPECT_EQ(PlatColoredPencilStepA(b.get(), 0), RC_SUCCESS);
    EXPECT_EQ(PlatColoredPencilStepB(b.get(), 0), RC_SUCCESS);
    EXPECT_EQ(b.StoredBytes(), bytes);
    EXPECT_EQ(PlatColoredPencilStepA(b.get(), -1), PLAT_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(PlatColoredPencilStepB(nullptr, 1), RC_NULL_ARGUMENT);

    // The window reads outside the region; only the region is written.
    TestBitmap whole = b.Clone();
    ASSERT_EQ(PlatColoredPencilStepA(whole.get(), 2), RC_SUCCESS);
    fxtest::SetRegionEllipse(b.get(), 2, 1, 9, 7);
    const Snapshot before(b);
    ASSERT_EQ(PlatColoredPencilStepA(b.get(), 2), RC_SUCCESS);
    const Snapshot after(b), filtered(whole);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 11; ++x)
            for (int32_t s = 0; s < 4; ++s)
                EXPECT_EQ(after.At(x, y, s), fxtest::InRegion(b.get(), x, y) ? filtered.At(x, y, s) : before.At(x, y, s));

    fxtest::MemoryCheck memory;
    {
        // The second allocation fails, so the first has already succeeded and must be released on
        // the way out.
        fxtest::ArmedFault fault(fx::diag::Fault::Alloc, 2);
        EXPECT_EQ(PlatColoredPencilStepB(b.get(), 3), RC_OUT_OF_MEMORY);
    }
    EXPECT_EQ(memory.OutstandingBlocks(), 0);
}

// Expected blur of one pixel, straight from the definition.
std::vector<uint32_t> LineMean(const Snapshot &img, int32_t x, int32_t y, int64_t length, int32_t angle) {
    // Angles are in hundredths of a degree: 18000 is half a turn.
    const double radians = angle * (3.14159265358979323846 / 18000);
    const double c = std::cos(radians), s = std::sin(radians);
    // The line advances one pixel at a time along the axis it is closer to, so no pixel on it is
    // skipped. It also keeps the divisor away from zero: at 9000 the cosine is almost 0 and the
    // division is by the sine.
    const bool byColumn = std::fabs(c) >= std::fabs(s);
    // The shift across the line per step along it. It is negated because rows count downwards: at
    // 4500 it is about -1, so a step to the right goes one row up.
    const double t = byColumn ? -s / c : -c / s;
    const int32_t channels = img.step == 1 ? 1 : 3;
    std::vector<uint64_t> sum(static_cast<size_t>(channels), 0);
    uint64_t n = 0;
    // length pixels, with the extra one of an even length on the side of larger coordinates:
    // length 8 gives k from -3 to 4.
    for (int64_t k = -(length - 1) / 2; k <= length / 2; ++k) {
        int64_t u, v;
        if (byColumn) {
            u = x + k;
            // Rounding happens at absolute columns, not at k * t, so the steps of the line stay
            // fixed to the bitmap. At 3000, t is about -0.577: from x = 0 to 1 the row changes by
            // -1 - 0 = -1, but from x = 1 to 2 by -1 - (-1) = 0.
            v = y + std::llround(static_cast<double>(u) * t) - std::llround(x * t);
        } else {
            v = y + k;
            u = x + std::llround(static_cast<double>(v) * t) - std::llround(y * t);
        }
        // Pixels outside are left out of the mean, not repeated from the edge as in the pencil
        // steps. k = 0 is the pixel itself, so n is at least 1 and the division below is defined.
        if (u < 0 || v < 0 || u >= img.width || v >= img.height) continue;
        ++n;
        for (int32_t ch = 0; ch < channels; ++ch) sum[ch] += img.At(u, v, ch);
    }
    std::vector<uint32_t> out;
    // Rounds to the nearest value with halves going up: sum 5 over 2 pixels gives (5 + 1) / 2 = 3.
    for (int32_t ch = 0; ch < channels; ++ch) out.push_back(static_cast<uint32_t>((sum[ch] + n / 2) / n));
    // A fourth sample is not averaged; it keeps the value of the pixel itself.
    if (img.step == 4) out.push_back(img.At(x, y, 3));
    return out;
}

TEST(DirectionalBlur, MeansAlongTheDigitalLine) {
    // The angles reach both the column and the row branch of LineMean, and include negative ones
    // and ones beyond half a turn.
    const Depth depths[] = {{"gray8", 8, PLAT_ORDER_GRAY}, {"bgr32", 32, PLAT_ORDER_BGR}, {"bgr48", 48, PLAT_ORDER_BGR}};
    for (const Depth &depth : depths)
        for (int32_t angle : {0, 9000, 4500, 13500, 3000, -6000, 12000, 17000, -1000, 27000})
            for (int32_t length : {2, 3, 8, 21}) {
                TestBitmap b(17, 12, depth);
                b.FillNoise(static_cast<uint32_t>(angle + length));
                const Snapshot before(b);
                ASSERT_EQ(PlatDirectionalBlur(b.get(), length, angle, 1), RC_SUCCESS);
                const Snapshot after(b);
                for (int32_t y = 0; y < 12; ++y)
                    for (int32_t x = 0; x < 17; ++x) {
                        const auto expected = LineMean(before, x, y, length, angle);
                        for (int32_t s = 0; s < before.step; ++s)
                            ASSERT_EQ(after.At(x, y, s), expected[s])
                                << depth.name << " angle " << angle << " length " << length << " at " << x << "," << y;
                    }
            }
}

TEST(DirectionalBlur, RowAndColumnMeansAndEquivalentArguments) {
    TestBitmap b(9, 7, Depth{"gray8", 8, PLAT_ORDER_GRAY});
    b.FillNoise(3);
    const Snapshot before(b);
    // Blurs a clone, so each call starts from the same unblurred pixels and the results can be
    // compared with one another.
    const auto blurred = [&](int32_t length, int32_t angle) {
        TestBitmap c = b.Clone();
        EXPECT_EQ(PlatDirectionalBlur(c.get(), length, angle, 1), RC_SUCCESS);
        return c.Samples();
    };
    // Angle 0, length 3: the mean of the pixel and its left and right neighbours in the row.
    const auto across = blurred(3, 0);
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 9; ++x) {
            // In column 0 only two pixels take part, so n is 2 there and the mean is not darkened
            // by missing neighbours.
            uint32_t sum = 0, n = 0;
            for (int32_t u = std::max(0, x - 1); u <= std::min(8, x + 1); ++u, ++n) sum += before.At(u, y, 0);
            EXPECT_EQ(across[static_cast<size_t>(y) * 9 + x], (sum + n / 2) / n);
        }
    // Angle 9000, length 4: one row up to two down, in the column.
    const auto down = blurred(4, 9000);
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 9; ++x) {
            uint32_t sum = 0, n = 0;
            for (int32_t v = std::max(0, y - 1); v <= std::min(6, y + 2); ++v, ++n) sum += before.At(x, v, 0);
            EXPECT_EQ(down[static_cast<size_t>(y) * 9 + x], (sum + n / 2) / n);
        }
    // Half a turn gives the same line.
    EXPECT_EQ(blurred(5, 18000), blurred(5, 0));
    EXPECT_EQ(blurred(-6, 3000), blurred(6, 3000));
    // INT32_MIN has no positive counterpart in 32 bits, so taking its magnitude needs care. Length
    // 18 reaches from -8 to 9, enough to cross the 9-pixel width from any pixel; longer lines only
    // add pixels outside, which do not count.
    EXPECT_EQ(blurred(INT32_MIN, 3000), blurred(18, 3000));
    EXPECT_EQ(blurred(INT32_MAX, 13500), blurred(18, 13500));
    // Lengths 0, 1 and -1 leave just the pixel itself, so nothing changes.
    EXPECT_EQ(blurred(0, 3000), before.v);
    EXPECT_EQ(blurred(1, 3000), before.v);
    EXPECT_EQ(blurred(-1, 3000), before.v);
    EXPECT_EQ(PlatDirectionalBlur(b.get(), 5, 0, 2), PLAT_ERR_UNSUPPORTED);
    EXPECT_EQ(PlatDirectionalBlur(nullptr, 5, 0, 1), RC_NULL_ARGUMENT);
}

TEST(DirectionalBlur, WritesOnlyTheRegion) {
    TestBitmap b(15, 10, Depth{"bgr24", 24, PLAT_ORDER_BGR});
    b.FillNoise(9);
    // Blurred without a region. Matching it inside the ellipse shows that the line still reads
    // pixels outside the region, and that it reads them unblurred.
    TestBitmap whole = b.Clone();
    ASSERT_EQ(PlatDirectionalBlur(whole.get(), 7, 4500, 1), RC_SUCCESS);
    fxtest::SetRegionEllipse(b.get(), 3, 2, 12, 9);
    const Snapshot before(b);
    ASSERT_EQ(PlatDirectionalBlur(b.get(), 7, 4500, 1), RC_SUCCESS);
    const Snapshot after(b), smeared(whole);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 15; ++x)
            for (int32_t s = 0; s < 3; ++s)
                EXPECT_EQ(after.At(x, y, s), fxtest::InRegion(b.get(), x, y) ? smeared.At(x, y, s) : before.At(x, y, s));
}

TEST(GaussKernel, WeightsTotalAndLimits) {
    std::vector<uint16_t> k(7);
    // Each weight is 1000 * exp(-d * d / (2 * sigma * sigma)), rounded: distances 1, 2 and 3 give
    // 607, 135 and 11. The return value is their total, 2506 here, by which a weighted sum can be
    // divided.
    ASSERT_EQ(PlatMakeGaussKernel(k.data(), 1.0), 2 * (11 + 135 + 607) + 1000);
    EXPECT_EQ(k, (std::vector<uint16_t>{11, 135, 607, 1000, 607, 135, 11}));

    // The diffuse glow's smallest reach: sigma 12.5 / 3 gives radius 12.
    std::vector<uint16_t> g(25);
    const int32_t total = PlatMakeGaussKernel(g.data(), 12.5 / 3);
    int32_t sum = 0;
    for (int l = 0; l < 25; ++l) {
        sum += g[l];
        EXPECT_EQ(g[l], g[24 - l]);
        if (l < 12) {
            EXPECT_LE(g[l], g[l + 1]);
        }
    }
    EXPECT_EQ(total, sum);
    EXPECT_EQ(g[12], 1000);
    // The outermost weight lies at distance 12, hence 144, and comes to about 15.8, rounded to 16.
    EXPECT_EQ(g[0], static_cast<uint16_t>(std::floor(1000 * std::exp(-144 / (2 * (12.5 / 3) * (12.5 / 3))) + 0.5)));

    uint16_t one = 0;
    EXPECT_EQ(PlatMakeGaussKernel(&one, 0.3), 1000) << "radius 0: the centre alone";
    EXPECT_EQ(one, 1000);
    // The buffer holds a single weight, so these must be rejected before anything is written. NaN
    // compares false with everything and would slip past a plain test for sigma <= 0. The last
    // value lies just above the limit, where 3 * sigma passes 32768.
    for (double bad : {0.0, -1.0, std::nan(""), double{INFINITY}, 32768 / 3.0 + 0.01})
        EXPECT_EQ(PlatMakeGaussKernel(&one, bad), -1) << bad;
    EXPECT_EQ(PlatMakeGaussKernel(nullptr, 1.0), -1);
    // 3 * sigma is 32767.5 here, so radius 32767 is still accepted and fills 65535 entries.
    std::vector<uint16_t> widest(2 * 32767 + 1);
    EXPECT_GT(PlatMakeGaussKernel(widest.data(), 32767.5 / 3), 1000);
}

} // namespace
