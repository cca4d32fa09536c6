// The run sampler against the one-pixel sampler: every kernel gives its
// samples at interior, edge, extrapolated and collapsed positions, keeps
// a fourth sample and leaves pixels outside the run alone.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "distort/samplerun.h"
#include "distort/sampling.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A width x height image of `step`-sample pixels whose rows are four pixels
// longer, as the warps' rows are; samples include 0 and the maximum so
// that extrapolating leaves the range.
template <class T>
struct Card {
    int32_t width, height, step;
    std::vector<std::vector<T>> data;
    std::vector<uint8_t *> rows;
    Card(int32_t w, int32_t h, int32_t s) : width(w), height(h), step(s) {
        constexpr uint32_t kMax = fx::SampleTraits<T>::kMax;
        for (int32_t y = 0; y < h; ++y) {
            std::vector<T> row(static_cast<size_t>((w + 4) * s), T{0});
            for (int32_t i = 0; i < w * s; ++i) {
                const uint32_t v = (static_cast<uint32_t>(i) * 2654435761u + static_cast<uint32_t>(y) * 40503u) % 5;
                row[static_cast<size_t>(i)] = static_cast<T>(v == 0 ? 0 : v == 1 ? kMax : v * (kMax / 7));
            }
            data.push_back(std::move(row));
        }
        for (auto &row : data) rows.push_back(reinterpret_cast<uint8_t *>(row.data()));
    }
};

// Positions over the card and around it: whole and half pixels, the -1..0
// band that extrapolates, far outside, NaN and huge values.
std::vector<std::pair<double, double>> Positions(int32_t width, int32_t height) {
    const double special[] = {kNaN, 1e300, -1e300, -2.0, -1.0, -0.75, -0.25, 0.0};
    std::vector<std::pair<double, double>> out;
    for (double y = -2.5; y <= height + 1.5; y += 0.625)
        for (double x = -2.5; x <= width + 1.5; x += 0.375) out.emplace_back(x, y);
    for (double s : special) {
        out.emplace_back(s, 1.5);
        out.emplace_back(1.5, s);
        out.emplace_back(width - 1 + std::fabs(s) * 0.5, height - 1.0);
    }
    out.emplace_back(width - 1.0, height - 1.0);
    out.emplace_back(width - 0.001, height - 0.001);
    return out;
}

template <class T>
void ExpectRunMatchesPixels(int32_t step, fx::SampleKernel kernel) {
    const Card<T> card(5, 4, step);
    const auto positions = Positions(card.width, card.height);
    constexpr int32_t kOutWidth = 64;
    for (size_t first = 0; first < positions.size(); first += kOutWidth / 2) {
        std::vector<T> expected(static_cast<size_t>(kOutWidth * step)), got;
        for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<T>(7 + i);
        got = expected;
        fx::SampleRun run;
        // Every other output pixel, so that the run's gaps show.
        for (size_t i = first; i < positions.size() && i < first + kOutWidth / 2; ++i) {
            const auto x = static_cast<int32_t>(2 * (i - first));
            fx::SampleBilinear<T>(card.rows.data(), card.height, card.width, step,
                                  expected.data() + static_cast<ptrdiff_t>(x) * step, positions[i].first,
                                  positions[i].second);
            run.Add(x, positions[i].first, positions[i].second);
        }
        if constexpr (sizeof(T) == 1)
            fx::SampleRunBilinear8(card.rows.data(), card.height, card.width, step, got.data(), &run, kernel);
        else fx::SampleRunBilinear16(card.rows.data(), card.height, card.width, step, got.data(), &run, kernel);
        EXPECT_EQ(run.count, 0);
        for (int32_t x = 0; x < kOutWidth; ++x)
            for (int32_t c = 0; c < step; ++c) {
                const auto i = static_cast<size_t>(x * step + c);
                ASSERT_EQ(got[i], expected[i]) << "output pixel " << x << " sample " << c << ", position "
                                               << positions[first + static_cast<size_t>(x / 2)].first << ", "
                                               << positions[first + static_cast<size_t>(x / 2)].second;
            }
    }
}

TEST(SampleRun, EveryKernelGivesThePixelSamplersResult) {
    struct Case {
        const char *what;
        fx::SampleKernel kernel;
    };
    const Case kernels[] = {{"the processor's kernel", fx::SampleKernel::Auto},
                            {"the baseline", fx::SampleKernel::Baseline}};
    for (const Case &k : kernels)
        for (int32_t step : {1, 3, 4}) {
            SCOPED_TRACE(::testing::Message() << k.what << ", " << step << " samples per pixel");
            ExpectRunMatchesPixels<uint8_t>(step, k.kernel);
            ExpectRunMatchesPixels<uint16_t>(step, k.kernel);
        }
}

} // namespace
