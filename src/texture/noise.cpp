// Fractal gradient noise: tables, lattice and the octave sum.
#include "texture/noise.h"

#include <cmath>

#include "fx/platform.h"

namespace fx {
namespace {

// The octave kernel is compiled twice on x86, once for the baseline and once
// for AVX2, and the processor is asked once which to use. No ifunc: its
// resolver runs during relocation, before a sanitizer's runtime is up.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define FX_HAVE_WIDE_KERNEL 1
#else
#define FX_HAVE_WIDE_KERNEL 0
#endif

// The affine map of the octave sum: 0 goes to 0.5452.
constexpr double kSumOffset = 0.94;
constexpr double kSumScale = 0.58;

double GradientComponent() { return static_cast<double>((PlatRand() & 0x3FF) - 512) / 512; }

// 1 - 3r^2 + 2|r|^3: 1 at the cell corner, 0 one cell away.
double Falloff(double r) { return 1 + r * r * (2 * std::fabs(r) - 3); }

// The four corners' weighted gradient dots of one octave at a pixel: i picks
// the column's cell side, j the row's. The division by 2^k is a
// multiplication by its exact inverse, which rounds the same.
inline double Corners(double g00x, double g00y, double g01x, double g01y, double g10x, double g10y, double g11x,
                      double g11y, double cw0, double cw1, double cf0, double cf1, double rw0, double rw1, double rf0,
                      double rf1, double inverse) {
    const double c00 = cw0 * rw0 * (g00x * cf0 + g00y * rf0);
    const double c01 = cw0 * rw1 * (g01x * cf0 + g01y * rf1);
    const double c10 = cw1 * rw0 * (g10x * cf1 + g10y * rf0);
    const double c11 = cw1 * rw1 * (g11x * cf1 + g11y * rf1);
    return (c00 + c01 + c10 + c11) * inverse;
}

// One octave of a row added to its partial sums; nothing here aliases. The
// wide copy does the same operations in the same order (no fused
// multiply-add), so it gives the same values.
[[gnu::always_inline]] inline void AddOctaveBody(double *__restrict out, int32_t count, const int32_t *__restrict cell0,
                               const int32_t *__restrict cell1, const double *__restrict frac0,
                               const double *__restrict frac1, const double *__restrict weight0,
                               const double *__restrict weight1, const double *__restrict x0,
                               const double *__restrict y0, const double *__restrict x1, const double *__restrict y1,
                               double rw0, double rw1, double rf0, double rf1, double inverse) {
    for (int32_t i = 0; i < count; ++i) {
        const int32_t c0 = cell0[i], c1 = cell1[i];
        out[i] += Corners(x0[c0], y0[c0], x1[c0], y1[c0], x0[c1], y0[c1], x1[c1], y1[c1], weight0[i], weight1[i],
                          frac0[i], frac1[i], rw0, rw1, rf0, rf1, inverse);
    }
}

#define FX_ADD_OCTAVE_PARAMETERS                                                                                   \
    double *__restrict out, int32_t count, const int32_t *__restrict cell0, const int32_t *__restrict cell1,      \
        const double *__restrict frac0, const double *__restrict frac1, const double *__restrict weight0,          \
        const double *__restrict weight1, const double *__restrict x0, const double *__restrict y0,                \
        const double *__restrict x1, const double *__restrict y1, double rw0, double rw1, double rf0, double rf1,  \
        double inverse
#define FX_ADD_OCTAVE_ARGUMENTS out, count, cell0, cell1, frac0, frac1, weight0, weight1, x0, y0, x1, y1, rw0, rw1, rf0, rf1, inverse

void AddOctaveBaseline(FX_ADD_OCTAVE_PARAMETERS) { AddOctaveBody(FX_ADD_OCTAVE_ARGUMENTS); }

#if FX_HAVE_WIDE_KERNEL
[[gnu::target("avx2")]] void AddOctaveWide(FX_ADD_OCTAVE_PARAMETERS) { AddOctaveBody(FX_ADD_OCTAVE_ARGUMENTS); }
#endif

using AddOctaveKernel = void (*)(FX_ADD_OCTAVE_PARAMETERS);

// Asked once per process; a thread-safe static, so concurrent first calls agree.
AddOctaveKernel ChooseAddOctave() {
#if FX_HAVE_WIDE_KERNEL
    static const AddOctaveKernel kernel = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? AddOctaveWide : AddOctaveBaseline;
    }();
    return kernel;
#else
    return AddOctaveBaseline;
#endif
}

#undef FX_ADD_OCTAVE_PARAMETERS
#undef FX_ADD_OCTAVE_ARGUMENTS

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
    for (int32_t m = 0; m < kNoiseTableSize; ++m) {
        tables->hashedX[m] = tables->gradients[tables->hash[m]].x;
        tables->hashedY[m] = tables->gradients[tables->hash[m]].y;
    }
}

int BuildOctaveLattice(OctaveLattice *lattice, const NoiseTables &tables, int32_t n, uint32_t frequency,
                       uint32_t octaves) {
    lattice->ints_.Reset();
    lattice->reals_.Reset();
    lattice->size_ = n;
    lattice->octaves_ = octaves;
    if (n <= 0 || octaves == 0) return RC_SUCCESS;
    const size_t entries = 4 * static_cast<size_t>(n) * octaves;
    if (!lattice->ints_.Allocate(entries, FX_HERE) || !lattice->reals_.Allocate(entries, FX_HERE))
        return RC_OUT_OF_MEMORY;
    for (uint32_t k = 0; k < octaves; ++k) {
        const uint32_t cells = frequency << k; // at most 16 << 15
        int32_t *cell0 = lattice->Ints(0, k), *cell1 = lattice->Ints(1, k);
        int32_t *hash0 = lattice->Ints(2, k), *hash1 = lattice->Ints(3, k);
        double *frac0 = lattice->Reals(0, k), *frac1 = lattice->Reals(1, k);
        double *weight0 = lattice->Reals(2, k), *weight1 = lattice->Reals(3, k);
        for (int32_t c = 0; c < n; ++c) {
            const double t = static_cast<double>(c) / n * cells;
            const int32_t i = static_cast<int32_t>(t); // 0 <= t < cells
            const double f = t - i;
            cell0[c] = i & kNoiseMask;
            cell1[c] = (i + 1) & kNoiseMask;
            frac0[c] = f;
            frac1[c] = f - 1;
            weight0[c] = Falloff(f);
            weight1[c] = Falloff(f - 1);
            hash0[c] = tables.hash[cell0[c]];
            hash1[c] = tables.hash[cell1[c]];
        }
    }
    return RC_SUCCESS;
}

double FractalNoise(const NoiseTables &tables, const OctaveLattice &lattice, int32_t cx, int32_t cy) {
    const double *gx = tables.hashedX, *gy = tables.hashedY;
    double sum = 0, inverse = 1;
    for (uint32_t k = 0; k < lattice.octaves(); ++k, inverse *= 0.5) {
        const int32_t c0 = lattice.cell0(k)[cx], c1 = lattice.cell1(k)[cx];
        const int32_t h0 = lattice.hash0(k)[cy], h1 = lattice.hash1(k)[cy];
        sum += Corners(gx[h0 + c0], gy[h0 + c0], gx[h1 + c0], gy[h1 + c0], gx[h0 + c1], gy[h0 + c1], gx[h1 + c1],
                       gy[h1 + c1], lattice.weight0(k)[cx],
                       lattice.weight1(k)[cx], lattice.frac0(k)[cx], lattice.frac1(k)[cx], lattice.weight0(k)[cy],
                       lattice.weight1(k)[cy], lattice.frac0(k)[cy], lattice.frac1(k)[cy], inverse);
    }
    return Mapped(sum);
}

// The row octave by octave: out holds the partial sums, each octave added in
// turn as in FractalNoise, while the row's share of an octave stays put.
void FractalNoiseRow(const NoiseTables &tables, const OctaveLattice &lattice, int32_t cy, int32_t count,
                     double *out) {
    for (int32_t i = 0; i < count; ++i) out[i] = 0;
    const AddOctaveKernel addOctave = ChooseAddOctave();
    double inverse = 1;
    for (uint32_t k = 0; k < lattice.octaves(); ++k, inverse *= 0.5) {
        const int32_t *cell0 = lattice.cell0(k), *cell1 = lattice.cell1(k);
        const double *frac0 = lattice.frac0(k), *frac1 = lattice.frac1(k);
        const double *weight0 = lattice.weight0(k), *weight1 = lattice.weight1(k);
        const int32_t h0 = lattice.hash0(k)[cy], h1 = lattice.hash1(k)[cy];
        const double rw0 = lattice.weight0(k)[cy], rw1 = lattice.weight1(k)[cy];
        const double rf0 = lattice.frac0(k)[cy], rf1 = lattice.frac1(k)[cy];
        // The row's two hash entries fix where its corners' gradients start.
        addOctave(out, count, cell0, cell1, frac0, frac1, weight0, weight1, tables.hashedX + h0,
                  tables.hashedY + h0, tables.hashedX + h1, tables.hashedY + h1, rw0, rw1, rf0, rf1, inverse);
    }
    for (int32_t i = 0; i < count; ++i) out[i] = Mapped(out[i]);
}

int32_t NoiseLevel(double value, int32_t maximum) {
    const double level = std::floor(value * maximum);
    if (!(level > 0)) return 0;
    if (level >= maximum) return maximum;
    return static_cast<int32_t>(level);
}

} // namespace fx
