// Painting a noise texture over the processing rectangle: the colour pair,
// the mix of the two colours by a level, the blends with the pixel, and the
// row driver that clouds and Perlin share. Each texture supplies only its
// pattern, which turns a pixel's noise value into a level.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "frame/frame.h"
#include "texture/noise.h"

namespace fx {

// How the mixed colour h meets the pixel's sample p.
enum class NoiseBlend : uint8_t {
    Replace,    // h
    Difference, // |h - p|, toned down by opacity
    Average,    // halfway between h and p, by opacity
    Keep,       // p
};

struct NoiseSettings {
    uint32_t seed = 0, frequency = 0, octaves = 0, opacity = 0;
    uint32_t lowColor = 0, highColor = 0; // 0x00BBGGRR
    NoiseBlend blend8 = NoiseBlend::Replace, blend16 = NoiseBlend::Replace;
};

// The two colours as row samples (blue, green, red, or one grey level) at
// the row's depth, by the noise rule in frame/color.h.
struct NoiseColours {
    int32_t low[3] = {}, high[3] = {};
};

inline NoiseColours ConvertNoiseColours(uint32_t low, uint32_t high, int32_t pixelStep, int32_t bitsPerSample) {
    NoiseColours c;
    ColourToSamples(low, pixelStep == 1, bitsPerSample, kNoiseSampleRule, c.low);
    ColourToSamples(high, pixelStep == 1, bitsPerSample, kNoiseSampleRule, c.high);
    return c;
}

// A result in 0..maximum truncated to a sample; the clamp only guards the
// conversion.
inline int32_t TruncatedSample(double v, int32_t maximum) {
    if (!(v > 0)) return 0;
    if (v >= maximum) return maximum;
    return static_cast<int32_t>(v);
}

// The blend of mixed colour h with sample p at opacity o (percent).
template <NoiseBlend kBlend>
inline int32_t BlendSample(int32_t h, int32_t p, uint32_t o, int32_t maximum) {
    const double m = maximum;
    if constexpr (kBlend == NoiseBlend::Replace) {
        return h;
    } else if constexpr (kBlend == NoiseBlend::Difference) {
        const double d = std::abs(h - p);
        return TruncatedSample(d * (1 - d / m) * o / 100 + d * (100 - o) / 100, maximum);
    } else if constexpr (kBlend == NoiseBlend::Average) {
        return TruncatedSample((0.5 * h + 0.5 * p) * o / 100 + static_cast<double>(p) * (100 - o) / 100, maximum);
    } else {
        return p;
    }
}

// Samples 0..2 of pixels left..right-1 (one sample for grey; a fourth sample
// is not part of the colour pair and keeps its value).
template <NoiseBlend kBlend, class T, class Levels>
void PaintNoiseRow(T *row, const RECT &rect, int32_t pixelStep, const double *noise, Levels &pattern,
                   const double lowScaled[3], const double highScaled[3], uint32_t opacity) {
    constexpr int32_t kMax = SampleTraits<T>::kMax;
    const int32_t samples = std::min(pixelStep, 3);
    T *pixel = row + static_cast<ptrdiff_t>(rect.left) * pixelStep;
    for (int32_t i = 0; i < rect.right - rect.left; ++i, pixel += pixelStep) {
        const int32_t level = pattern.Level(noise[i], i);
        for (int32_t s = 0; s < samples; ++s) {
            const int32_t h = TruncatedSample(lowScaled[s] * (kMax - level) + highScaled[s] * level, kMax);
            pixel[s] = static_cast<T>(BlendSample<kBlend>(h, pixel[s], opacity, kMax));
        }
    }
}

// The rows after the start: lattice, colours, buffers, then every row of the
// rectangle read, painted and put back.
template <class Pattern>
int PaintNoiseRows(const RowAccess &access, const NoiseTables &tables, const RECT &rect, const NoiseSettings &s,
                   Pattern &pattern) {
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    OctaveLattice lattice;
    if (int rc = BuildOctaveLattice(&lattice, tables, std::max(width, height), s.frequency, s.octaves);
        rc != RC_SUCCESS)
        return rc;
    const bool deep = access.bitsPerSample() == 16;
    const int32_t maximum = deep ? 65535 : 255;
    const NoiseColours colours = ConvertNoiseColours(s.lowColor, s.highColor, access.pixelStep(), access.bitsPerSample());
    double lowScaled[3], highScaled[3];
    for (int32_t k = 0; k < 3; ++k) {
        lowScaled[k] = static_cast<double>(colours.low[k]) / maximum;
        highScaled[k] = static_cast<double>(colours.high[k]) / maximum;
    }
    Block<uint8_t> buffer;
    if (!buffer.Adopt(PlatRowAllocBuffer(access.context()), FX_HERE)) return RC_OUT_OF_MEMORY;
    if (width <= 0 || height <= 0) return RC_SUCCESS;
    // A row of noise values for each row in flight.
    const int32_t slots = RowSlots(rect);
    Block<double> noiseRows;
    if (!noiseRows.Allocate(static_cast<size_t>(width) * static_cast<size_t>(slots), FX_HERE)) return RC_OUT_OF_MEMORY;
    if (int rc = pattern.Prepare(rect, maximum, slots); rc != RC_SUCCESS) return rc;

    const NoiseBlend blend = deep ? s.blend16 : s.blend8;
    const Pattern &shared = pattern;
    return DriveRowsOnWorkers(access, buffer.get(), static_cast<size_t>(access.byteCount()), rect, slots,
                              [&](auto *row, int32_t y, int32_t slot) {
        if (blend == NoiseBlend::Keep) return;
        const int32_t j = y - rect.top;
        double *noise = noiseRows.get() + static_cast<size_t>(width) * static_cast<size_t>(slot);
        FractalNoiseRow(tables, lattice, j, width, noise);
        auto levels = shared.BeginRow(j, slot);
        const int32_t step = access.pixelStep();
        switch (blend) {
        case NoiseBlend::Replace:
            PaintNoiseRow<NoiseBlend::Replace>(row, rect, step, noise, levels, lowScaled, highScaled, s.opacity);
            break;
        case NoiseBlend::Difference:
            PaintNoiseRow<NoiseBlend::Difference>(row, rect, step, noise, levels, lowScaled, highScaled, s.opacity);
            break;
        case NoiseBlend::Average:
            PaintNoiseRow<NoiseBlend::Average>(row, rect, step, noise, levels, lowScaled, highScaled, s.opacity);
            break;
        case NoiseBlend::Keep:
            break;
        }
    });
}

// The whole texture: row access, noise tables, processing rectangle, start
// over the progress span 1..100, the rows, then the finish. The caller has
// checked the arguments and set orientation 1.
template <class Pattern>
int PaintNoise(BitmapRecord *bitmap, const NoiseSettings &s, Pattern &pattern) {
    RowAccess access;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    Block<NoiseTables> tables;
    if (!tables.Allocate(1, FX_HERE)) return RC_OUT_OF_MEMORY;
    BuildNoiseTables(tables.get(), s.seed);
    RECT rect;
    if (int rc = PlatGetProcessingRect(bitmap, nullptr, &rect); rc != RC_SUCCESS) return rc;
    const int started = PlatBitmapHasRegion(bitmap) ? PlatRowStartRegionRange(access.context(), 1, 100)
                                                    : PlatRowStartRange(access.context(), 1, 100);
    if (started != RC_SUCCESS) return started;
    const int rc = PaintNoiseRows(access, *tables.get(), rect, s, pattern);
    access.End();
    tables.Reset();
    PlatFinishBitmap(bitmap);
    return rc;
}

} // namespace fx
