// Sample-level helpers shared by fill, paste and the colour operations.
#pragma once

#include <cstdint>

#include "platform/bitmap_store.h"

namespace fx::plat {

// One pixel of colour 0x00BBGGRR as `step` samples of `bits` (8 or 16):
// blue, green, red (a fourth sample at the maximum), or one grey sample
// (2R + 5G + B) / 8; 16-bit values are the 8-bit ones x 257 (the platform
// rule of frame/color.h).
void ColourToPixel(uint32_t colour, int32_t bits, int32_t step, uint16_t out[4]);

// Converts n pixels between row-buffer layouts (step 1, 3 or 4; 8 or 16
// bits): 8 -> 16 bits multiplies by 257, 16 -> 8 keeps the high byte,
// colour -> grey is (2R + 5G + B) / 8, a missing fourth sample is the maximum.
void ConvertPixels(const void *in, const Format &from, void *out, const Format &to, int32_t n);

// Row buffer size of a format at a width (fits int32 for valid bitmaps).
inline int64_t RowBufferBytes(const Format &f, int32_t width) {
    return static_cast<int64_t>(width) * f.step * (f.sampleBits / 8);
}

} // namespace fx::plat
