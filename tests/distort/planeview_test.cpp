// The plane effects' pure pieces: the ray, repetitions, the texture sample,
// a run's average and blend, and the fog.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "distort/planeview.h"

namespace {

using namespace fx::plane;

TEST(PlaneView, RayAndRepetitions) {
    Ray r;
    EXPECT_FALSE(CastRay(0, 0, 0, &r)) << "the eye's own point has no direction";
    ASSERT_TRUE(CastRay(3, 0, 4, &r));
    EXPECT_DOUBLE_EQ(r.ux, 0.6);
    EXPECT_DOUBLE_EQ(r.uy, 0.0);
    EXPECT_DOUBLE_EQ(r.uz, 0.8);
    EXPECT_DOUBLE_EQ(Depth(10, 0.8, 4, 1.5, -2), std::abs(0.8 * 10 + 4) * 1.5 - 2);
    struct Case {
        double V, length, n, inCopy;
    };
    // Repetitions count down from minus infinity: a negative depth lies in
    // copy -1 at length + V, never before the texture's start.
    for (const Case &c : {Case{0, 7, 0, 0}, Case{6.5, 7, 0, 6.5}, Case{7, 7, 1, 0}, Case{-0.5, 7, -1, 6.5},
                          Case{-14, 7, -2, 0}, Case{1e300, 7, std::floor(1e300 / 7), 0}}) {
        EXPECT_EQ(Repetition(c.V, c.length), c.n) << c.V;
        const double d = InCopy(c.V, Repetition(c.V, c.length), c.length);
        EXPECT_GE(d, 0) << c.V;
        EXPECT_LT(d, c.length) << c.V;
        if (std::abs(c.V) < 1e9) {
            EXPECT_DOUBLE_EQ(d, c.inCopy) << c.V;
        }
    }
    EXPECT_TRUE(RepetitionDrawn(1e30, -1));
    EXPECT_TRUE(RepetitionDrawn(0, 1));
    EXPECT_FALSE(RepetitionDrawn(1, 1));
    EXPECT_FALSE(RepetitionDrawn(-1, 5)) << "copies before the first are not drawn";
    EXPECT_FALSE(RepetitionDrawn(0, 0));
}

// Two rows of three one-sample pixels, 8-bit.
struct Tiny {
    std::vector<uint8_t> r0{10, 20, 60}, r1{30, 40, 100};
    uint8_t *rows[2] = {r0.data(), r1.data()};
    Texture tex{rows, 2, 3, 1};
};

TEST(PlaneView, TextureSampleClampsAtTheEdges) {
    Tiny t;
    struct Case {
        double x, y;
        int32_t expected;
    };
    const Case cases[] = {
        {0, 0, 10},     {0.5, 0, 15},  {0, 0.5, 20},   {0.5, 0.5, 25},
        {1.5, 0, 40},   {2, 0, 60},    {2.5, 0, 60},   {2.5, 1, 100}, // the last column has no neighbour
        {0.5, 1.5, 35}, {0.5, 7, 35},  {-0.5, 0, 5},   {1, -0.5, 20}, // rows held to the table
        {1e9, 0, 60},   {0, -1e9, 10},
    };
    for (const Case &c : cases) {
        int32_t out = -1;
        TextureSample<uint8_t>(t.tex, 1, c.x, c.y, &out);
        EXPECT_EQ(out, c.expected) << c.x << "," << c.y;
    }
}

TEST(PlaneView, RunsAverageAndBlend) {
    Tiny t;
    RunSum along = SampleRun<uint8_t>(t.tex, 1, true, 0, 2, 1); // 30 + 40 + 100
    EXPECT_EQ(along.count, 3);
    EXPECT_EQ(along.sum[0], 170);
    RunSum down = SampleRun<uint8_t>(t.tex, 1, false, 0.5, 1.5, 2); // 80 at 0.5, 100 at 1.5
    EXPECT_EQ(down.count, 2);
    EXPECT_EQ(down.sum[0], 180);
    EXPECT_EQ(SampleRun<uint8_t>(t.tex, 1, true, 2, 1, 0).count, 0) << "a run past its end is empty";
    EXPECT_EQ(RunAverage<uint8_t>(170, 3), 56);
    EXPECT_EQ(RunAverage<uint16_t>(3e6, 2), 65535);
    // Two of four samples: the old value keeps half.
    EXPECT_EQ(RunBlend<uint8_t>(200, 100, 2, 4), 125);
    EXPECT_EQ(RunBlend<uint8_t>(255, 1000, 2, 4), 255);
    EXPECT_EQ(ExpectedCount(5.7, 2), 4);
    EXPECT_EQ(ExpectedCount(1, 3), 1) << "never below one sample";
}

// A colour texture's runs (summed a pixel at a time, several samples at
// once) against the single-channel sample of each channel on its own: the
// same sums, at the edges and far off the texture, at both depths.
template <class T>
void ColourRunsMatchTheSample(uint32_t seed) {
    constexpr int32_t kW = 7, kH = 5, kStep = 4;
    std::vector<std::vector<T>> data(kH, std::vector<T>(kW * kStep + kStep));
    uint32_t r = seed;
    for (auto &row : data)
        for (T &v : row) v = static_cast<T>((r = r * 1103515245u + 12345u) >> (sizeof(T) == 1 ? 24 : 16));
    std::vector<uint8_t *> rows;
    for (auto &row : data) rows.push_back(reinterpret_cast<uint8_t *>(row.data()));
    const Texture colour{rows.data(), kH, kW, kStep};
    struct Case {
        bool alongRow;
        double from, to, fixed;
    };
    const Case cases[] = {
        {true, 0, 6, 0},        {true, 0.25, 5.75, 1.5}, {true, -1.5, 8.5, 3.75}, {true, 2.5, 2.5, 4.5},
        {true, 5.9, 40, -7},     {false, 0, 4, 0.5},      {false, 0.3, 9, 6.2},    {false, -0.7, 0.4, 3},
        {true, 6.5, 6.25, 2},   {false, 1e6, 1e6 + 2, 1e7},
    };
    for (const Case &c : cases) {
        const RunSum got = SampleRun<T>(colour, 3, c.alongRow, c.from, c.to, c.fixed);
        RunSum want;
        for (double p = c.from; p <= c.to; p += 1.0) {
            int32_t texel[3];
            TextureSample<T>(colour, 3, c.alongRow ? p : c.fixed, c.alongRow ? c.fixed : p, texel);
            for (int32_t k = 0; k < 3; ++k) want.sum[k] += texel[k];
            want.count += 1;
        }
        EXPECT_EQ(got.count, want.count) << c.from;
        for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(got.sum[k], want.sum[k]) << c.from << " channel " << k;
    }
}

TEST(PlaneView, ColourRunsMatchTheSample) {
    ColourRunsMatchTheSample<uint8_t>(3);
    ColourRunsMatchTheSample<uint16_t>(4);
}

TEST(PlaneView, FogSharesAndFading) {
    EXPECT_DOUBLE_EQ(FogFactor(-50, 0.01, 0.2), 0.7);
    EXPECT_EQ(FogFactor(1e6, 0.01, 0), 1);
    EXPECT_EQ(FogFactor(1e6, -0.01, 0.5), 0) << "a fog falling with distance stops at none";
    EXPECT_DOUBLE_EQ(WallFogFactor(10, 0.01, 2, 0.1), 10 * 0.01 * 2 + 0.1);
    EXPECT_EQ(Fogged<uint8_t>(255, 0, 0.5), 127);
    EXPECT_EQ(Fogged<uint8_t>(0, 200, 0), 200);
    EXPECT_EQ(Fogged<uint16_t>(65535, 65535, 0.3), 65535);
}

} // namespace
