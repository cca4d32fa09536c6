// Bilinear samples for a run of output pixels at once: SampleBilinear's
// result for each, with the three-sample pixels computed four lanes wide
// where the processor has AVX2.
#pragma once

#include <cstdint>

namespace fx {

// The pixels of one row to sample: output column and source position.
struct SampleRun {
    static constexpr int32_t kCapacity = 128;
    int32_t count = 0;
    int32_t xs[kCapacity];
    double sxs[kCapacity], sys[kCapacity];
    void Add(int32_t x, double sx, double sy) {
        xs[count] = x;
        sxs[count] = sx;
        sys[count] = sy;
        ++count;
    }
};

// Auto takes the AVX2 kernel when the processor has it; the tests ask for
// the baseline too.
enum class SampleKernel { Auto, Baseline };

// SampleBilinear(rows, rowCount, width, step, out + x * step, sx, sy) for
// every pixel of the run, in order; the run is emptied. Every row holds
// at least one sample past the last pixel (the wide lanes read four
// samples of a three-sample pixel).
void SampleRunBilinear8(uint8_t *const *rows, int32_t rowCount, int32_t width, int32_t step, uint8_t *out,
                        SampleRun *run, SampleKernel kernel = SampleKernel::Auto);
void SampleRunBilinear16(uint8_t *const *rows, int32_t rowCount, int32_t width, int32_t step, uint16_t *out,
                         SampleRun *run, SampleKernel kernel = SampleKernel::Auto);

inline void SampleRunBilinear(uint8_t *const *rows, int32_t rowCount, int32_t width, int32_t step, uint8_t *out,
                              SampleRun *run) {
    SampleRunBilinear8(rows, rowCount, width, step, out, run);
}
inline void SampleRunBilinear(uint8_t *const *rows, int32_t rowCount, int32_t width, int32_t step, uint16_t *out,
                              SampleRun *run) {
    SampleRunBilinear16(rows, rowCount, width, step, out, run);
}

} // namespace fx
