// The noise component: the order of the draws, the lattice, and the row
// evaluation against the single-pixel one.
#include <gtest/gtest.h>

#include <cmath>

#include "support/effect_checks.h"
#include "support/host.h"
#include "texture/noise.h"

using namespace fx;

namespace {

using fxtest::Lcg;

TEST(Noise, TablesFollowTheDrawOrder) {
    NoiseTables t;
    BuildNoiseTables(&t, 2024);
    // Per entry: a hash draw, then x and y draws until the vector lies in the
    // unit disc (and is not zero), then normalised.
    Lcg g{2024};
    for (int32_t i = 0; i < 512; ++i) {
        ASSERT_EQ(t.hash[i], g.Next() & 0x1FF) << i;
        double x, y, s;
        do {
            x = ((g.Next() & 0x3FF) - 512) / 512.0;
            y = ((g.Next() & 0x3FF) - 512) / 512.0;
            s = x * x + y * y;
        } while (s > 1 || s == 0);
        ASSERT_EQ(t.gradients[i].x, x / std::sqrt(s)) << i;
        ASSERT_EQ(t.gradients[i].y, y / std::sqrt(s)) << i;
    }
    for (int32_t i = 0; i < 514; ++i) {
        EXPECT_EQ(t.hash[512 + i], t.hash[i]);
        EXPECT_EQ(t.gradients[512 + i].x, t.gradients[i].x);
        EXPECT_EQ(t.gradients[512 + i].y, t.gradients[i].y);
    }
}

TEST(Noise, OneOctaveBetweenTwoCorners) {
    // N = 4, one cell: column 2 lies halfway (f = 0.5, both weights 0.5), row
    // 0 on the corner (weights 1 and 0). Only the two corners of row 0 count:
    // 0.5 x 1 x (g.x x 0.5) + 0.5 x 1 x (g'.x x -0.5).
    NoiseTables t;
    BuildNoiseTables(&t, 77);
    OctaveLattice lattice;
    ASSERT_EQ(BuildOctaveLattice(&lattice, t, 4, 1, 1), RC_SUCCESS);
    const NoiseGradient &g0 = t.gradients[t.hash[t.hash[0] + 0]];
    const NoiseGradient &g1 = t.gradients[t.hash[t.hash[0] + 1]];
    const double sum = 0.5 * 1 * (g0.x * 0.5 + g0.y * 0.0) + 0.5 * 1 * (g1.x * -0.5 + g1.y * 0.0);
    EXPECT_EQ(FractalNoise(t, lattice, 2, 0), (sum + 0.94) * 0.58);
    EXPECT_EQ(FractalNoise(t, lattice, 0, 0), 0.94 * 0.58);
}

TEST(Noise, LatticeWrapsEvery512Cells) {
    NoiseTables t;
    BuildNoiseTables(&t, 5);
    OctaveLattice lattice;
    ASSERT_EQ(BuildOctaveLattice(&lattice, t, 1000, 16, 16), RC_SUCCESS); // 16 << 15 cells at the last octave
    for (int32_t c : {0, 1, 499, 999})
        for (uint32_t k = 0; k < 16; ++k) {
            const double cells = 16.0 * (1 << k);
            const double t0 = c / 1000.0 * cells;
            EXPECT_EQ(lattice.cell0(k)[c], static_cast<int32_t>(t0) % 512);
            EXPECT_EQ(lattice.cell1(k)[c], (static_cast<int32_t>(t0) + 1) % 512);
            EXPECT_GE(lattice.frac0(k)[c], 0.0);
            EXPECT_LT(lattice.frac0(k)[c], 1.0);
            EXPECT_EQ(lattice.frac1(k)[c], lattice.frac0(k)[c] - 1);
            EXPECT_EQ(lattice.hash1(k)[c], t.hash[lattice.cell1(k)[c]]);
        }
}

TEST(Noise, RowEvaluationMatchesSinglePixels) {
    NoiseTables t;
    BuildNoiseTables(&t, 31337);
    for (uint32_t octaves : {0u, 1u, 3u, 8u, 16u}) {
        OctaveLattice lattice;
        ASSERT_EQ(BuildOctaveLattice(&lattice, t, 97, 5, octaves), RC_SUCCESS);
        std::vector<double> row(97);
        for (int32_t cy : {0, 13, 96}) {
            FractalNoiseRow(t, lattice, cy, 97, row.data());
            for (int32_t cx = 0; cx < 97; ++cx) ASSERT_EQ(row[cx], FractalNoise(t, lattice, cx, cy)) << octaves;
        }
    }
}

} // namespace
