// Colour and depth conversions between row-buffer layouts.
#include "platform/samples.h"

#include <cstring>

// The colour rules' one home; plain arithmetic, nothing of the frame above it.
#include "frame/color.h"

namespace fx::plat {

void ColourToPixel(uint32_t colour, int32_t bits, int32_t step, uint16_t out[4]) {
    int32_t samples[3];
    ColourToSamples(colour, step == 1, bits, kPlatformSampleRule, samples);
    for (int32_t i = 0; i < 3; ++i) out[i] = static_cast<uint16_t>(samples[i]);
    out[3] = static_cast<uint16_t>(bits == 16 ? 65535 : 255);
}

namespace {

// Every pixel goes through blue, green, red, fourth at 16 bits.
void LoadWide(const void *in, const Format &f, int32_t x, uint32_t px[4]) {
    const int32_t base = x * f.step;
    auto sample = [&](int32_t i) -> uint32_t {
        if (f.sampleBits == 16) return static_cast<const uint16_t *>(in)[base + i];
        return static_cast<const uint8_t *>(in)[base + i] * 257u;
    };
    if (f.step == 1) {
        px[0] = px[1] = px[2] = sample(0);
        px[3] = 65535;
        return;
    }
    px[0] = sample(0);
    px[1] = sample(1);
    px[2] = sample(2);
    px[3] = f.step == 4 ? sample(3) : 65535;
}

void StoreWide(void *out, const Format &f, int32_t x, const uint32_t px[4]) {
    const int32_t base = x * f.step;
    auto put = [&](int32_t i, uint32_t v) {
        if (f.sampleBits == 16) static_cast<uint16_t *>(out)[base + i] = static_cast<uint16_t>(v);
        else static_cast<uint8_t *>(out)[base + i] = static_cast<uint8_t>(v >> 8);
    };
    if (f.step == 1) {
        put(0, (2 * px[2] + 5 * px[1] + px[0]) / 8);
        return;
    }
    for (int32_t i = 0; i < f.step; ++i) put(i, px[i]);
}

} // namespace

void ConvertPixels(const void *in, const Format &from, void *out, const Format &to, int32_t n) {
    if (from.step == to.step && from.sampleBits == to.sampleBits) {
        std::memcpy(out, in, static_cast<size_t>(RowBufferBytes(from, n)));
        return;
    }
    const bool toGrey = to.step == 1 && from.step != 1;
    for (int32_t x = 0; x < n; ++x) {
        uint32_t px[4];
        LoadWide(in, from, x, px);
        if (toGrey && from.sampleBits == 8) {
            // The level of 8-bit samples is (2R + 5G + B) / 8 of those samples,
            // widened like any 8-bit value.
            const uint32_t level = (2 * (px[2] / 257) + 5 * (px[1] / 257) + px[0] / 257) / 8;
            px[0] = px[1] = px[2] = level * 257;
        }
        StoreWide(out, to, x, px);
    }
}

} // namespace fx::plat
