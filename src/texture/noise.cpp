// Fractal gradient noise: tables, lattice and the octave sum.
#include "texture/noise.h"

#include <cmath>

#include "fx/platform.h"

namespace fx {
namespace {

// The affine map of the octave sum: 0 goes to 0.5452.
constexpr double kSumOffset = 0.94;
constexpr double kSumScale = 0.58;

double GradientComponent() { return static_cast<double>((PlatRand() & 0x3FF) - 512) / 512; }

// 1 - 3r^2 + 2|r|^3: 1 at the cell corner, 0 one cell away.
double Falloff(double r) { return 1 + r * r * (2 * std::fabs(r) - 3); }

// One octave at a pixel: the four corners' weighted gradient dots. The
// division by 2^k is a multiplication by its exact inverse, which rounds
// the same.
inline double Octave(const NoiseTables &t, const LatticePoint &col, const LatticePoint &row, double inverse) {
    const NoiseGradient &g00 = t.gradients[t.hash[row.hash0 + col.cell0]];
    const NoiseGradient &g01 = t.gradients[t.hash[row.hash1 + col.cell0]];
    const NoiseGradient &g10 = t.gradients[t.hash[row.hash0 + col.cell1]];
    const NoiseGradient &g11 = t.gradients[t.hash[row.hash1 + col.cell1]];
    const double c00 = col.weight0 * row.weight0 * (g00.x * col.frac0 + g00.y * row.frac0);
    const double c01 = col.weight0 * row.weight1 * (g01.x * col.frac0 + g01.y * row.frac1);
    const double c10 = col.weight1 * row.weight0 * (g10.x * col.frac1 + g10.y * row.frac0);
    const double c11 = col.weight1 * row.weight1 * (g11.x * col.frac1 + g11.y * row.frac1);
    return (c00 + c01 + c10 + c11) * inverse;
}

inline double OctaveSum(const NoiseTables &t, const LatticePoint *col, const LatticePoint *row, uint32_t octaves) {
    double sum = 0;
    double inverse = 1;
    for (uint32_t k = 0; k < octaves; ++k, inverse *= 0.5) sum += Octave(t, col[k], row[k], inverse);
    return sum;
}

double Mapped(double sum) { return (sum + kSumOffset) * kSumScale; }

} // namespace

void BuildNoiseTables(NoiseTables *tables, uint32_t seed) {
    PlatSrand(seed);
    for (int32_t i = 0; i < kNoisePeriod; ++i) {
        tables->hash[i] = PlatRand() & kNoiseMask;
        double x, y, s;
        do {
            x = GradientComponent();
            y = GradientComponent();
            s = x * x + y * y;
        } while (s > 1 || s == 0);
        const double length = std::sqrt(s);
        tables->gradients[i] = {x / length, y / length};
    }
    for (int32_t i = 0; i < kNoiseTableSize - kNoisePeriod; ++i) {
        tables->hash[kNoisePeriod + i] = tables->hash[i];
        tables->gradients[kNoisePeriod + i] = tables->gradients[i];
    }
}

int BuildOctaveLattice(OctaveLattice *lattice, const NoiseTables &tables, int32_t n, uint32_t frequency,
                       uint32_t octaves) {
    lattice->points_.Reset();
    lattice->size_ = n;
    lattice->octaves_ = octaves;
    if (n <= 0 || octaves == 0) return RC_SUCCESS;
    if (!lattice->points_.Allocate(static_cast<size_t>(n) * octaves, FX_HERE)) return RC_OUT_OF_MEMORY;
    LatticePoint *p = lattice->points_.get();
    for (int32_t c = 0; c < n; ++c)
        for (uint32_t k = 0; k < octaves; ++k, ++p) {
            const uint32_t cells = frequency << k; // at most 16 << 15
            const double t = static_cast<double>(c) / n * cells;
            const int32_t i = static_cast<int32_t>(t); // 0 <= t < cells
            const double f = t - i;
            p->cell0 = i & kNoiseMask;
            p->cell1 = (i + 1) & kNoiseMask;
            p->frac0 = f;
            p->frac1 = f - 1;
            p->weight0 = Falloff(f);
            p->weight1 = Falloff(f - 1);
            p->hash0 = tables.hash[p->cell0];
            p->hash1 = tables.hash[p->cell1];
        }
    return RC_SUCCESS;
}

double FractalNoise(const NoiseTables &tables, const OctaveLattice &lattice, int32_t cx, int32_t cy) {
    if (lattice.octaves() == 0) return Mapped(0);
    return Mapped(OctaveSum(tables, lattice.At(cx), lattice.At(cy), lattice.octaves()));
}

void FractalNoiseRow(const NoiseTables &tables, const OctaveLattice &lattice, int32_t cy, int32_t count,
                     double *out) {
    const uint32_t octaves = lattice.octaves();
    if (octaves == 0) {
        for (int32_t i = 0; i < count; ++i) out[i] = Mapped(0);
        return;
    }
    const LatticePoint *row = lattice.At(cy);
    for (int32_t i = 0; i < count; ++i) out[i] = Mapped(OctaveSum(tables, lattice.At(i), row, octaves));
}

int32_t NoiseLevel(double value, int32_t maximum) {
    const double level = std::floor(value * maximum);
    if (!(level > 0)) return 0;
    if (level >= maximum) return maximum;
    return static_cast<int32_t>(level);
}

} // namespace fx
