// Seeded two-dimensional fractal gradient noise, shared by the clouds and
// Perlin textures: random hash and gradient tables, a lattice of per-octave
// cell data worked out once per coordinate, and the octave sum at a pixel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/guards.h"

namespace fx {

// The lattice repeats every 512 cells; the tables carry 514 extra entries so
// that hash[hash[cell] + cell'] never needs a second mask.
inline constexpr int32_t kNoisePeriod = 512;
inline constexpr int32_t kNoiseMask = kNoisePeriod - 1;
inline constexpr int32_t kNoiseTableSize = 2 * kNoisePeriod + 2;

struct NoiseGradient {
    double x, y;
};

struct NoiseTables {
    int32_t hash[kNoiseTableSize];            // draws in 0..511, repeats allowed
    NoiseGradient gradients[kNoiseTableSize]; // unit vectors
    // gradients[hash[m]].x and .y: a corner's gradient in one lookup.
    double hashedX[kNoiseTableSize], hashedY[kNoiseTableSize];
};

// Octaves x N lattice entries for the coordinates 0..N-1, shared by columns
// and rows so that cells stay square: per coordinate and octave its two
// cells, its offsets from them, their falloff weights and the first hash
// lookup, in eight arrays indexed k * N + c (an octave's row of coordinates
// lies side by side).
class OctaveLattice {
  public:
    int32_t size() const { return size_; }
    uint32_t octaves() const { return octaves_; }
    // The arrays of octave k.
    const int32_t *cell0(uint32_t k) const { return Ints(0, k); }
    const int32_t *cell1(uint32_t k) const { return Ints(1, k); }
    const int32_t *hash0(uint32_t k) const { return Ints(2, k); }
    const int32_t *hash1(uint32_t k) const { return Ints(3, k); }
    const double *frac0(uint32_t k) const { return Reals(0, k); }
    const double *frac1(uint32_t k) const { return Reals(1, k); }
    const double *weight0(uint32_t k) const { return Reals(2, k); }
    const double *weight1(uint32_t k) const { return Reals(3, k); }

  private:
    friend int BuildOctaveLattice(OctaveLattice *lattice, const NoiseTables &tables, int32_t n,
                                  uint32_t frequency, uint32_t octaves);
    size_t Offset(size_t family, uint32_t k) const {
        return (family * octaves_ + k) * static_cast<size_t>(size_);
    }
    int32_t *Ints(size_t family, uint32_t k) const { return ints_.get() + Offset(family, k); }
    double *Reals(size_t family, uint32_t k) const { return reals_.get() + Offset(family, k); }

    Block<int32_t> ints_;
    Block<double> reals_;
    int32_t size_ = 0;
    uint32_t octaves_ = 0;
};

// Seeds the generator with `seed` and draws the hash and gradient tables;
// the draws are the generator's only use, so a seed fixes the texture.
void BuildNoiseTables(NoiseTables *tables, uint32_t seed);

// Fills the lattice for coordinates 0..n-1: frequency << k cells span n at
// octave k. RC_OUT_OF_MEMORY when the block cannot be had; with no octaves or
// no coordinates the lattice is empty and nothing is allocated.
int BuildOctaveLattice(OctaveLattice *lattice, const NoiseTables &tables, int32_t n, uint32_t frequency,
                       uint32_t octaves);

// The noise at column cx, row cy of the lattice (both 0..N-1), mapped so that
// a sum of 0 lands at 0.5452 and most values between 0 and 1.
double FractalNoise(const NoiseTables &tables, const OctaveLattice &lattice, int32_t cx, int32_t cy);

// FractalNoise(cx, cy) for cx = 0..count-1 into out, the same values bit for
// bit, with the row's share of the work done once.
void FractalNoiseRow(const NoiseTables &tables, const OctaveLattice &lattice, int32_t cy, int32_t count,
                     double *out);

// floor(value x maximum) as a level in 0..maximum.
int32_t NoiseLevel(double value, int32_t maximum);

} // namespace fx
