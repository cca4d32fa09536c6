// Colour arguments (0x00BBGGRR) converted to sample values at the bitmap's
// depth, with the variants some effects use.
#pragma once

#include <cstdint>

#include "fx/platform.h"

namespace fx {

struct ConvertedColor {
    int32_t red = 0, green = 0, blue = 0;
};

// Which depths move the 8-bit values into the high byte of 16-bit samples.
enum class ColorShift : uint8_t {
    Deep,              // 12, 16, 48 and 64 bits per pixel
    DeepGrey16IfGrey,  // 12, 48, 64, and 16 only on a grey bitmap
};

// What makes a bitmap grey for the conversion.
enum class GreyTest : uint8_t { IsGrayBitmap, ColorOrder2 };

struct ColorRule {
    ColorShift shift = ColorShift::Deep;
    GreyTest grey = GreyTest::IsGrayBitmap;
    bool directGrey16 = true; // bit 0x4000000 on 12/16-bit grey: c & 0xFFFF is the level
};

// A colour with this bit on a 12- or 16-bit grey bitmap carries its level.
inline constexpr uint32_t kDirectGreyBit = 0x4000000u;

ConvertedColor ConvertColor(const BitmapRecord *bitmap, uint32_t colour, ColorRule rule = {});

// The rules of effects that convert their colours their own way, beside the
// frame's rule above.
//
// Tunnel, plane and plane bend: with bit 0x4000000 all three values are the
// colour's second byte, or c & 0xFFFF at 12, 16, 48 and 64 bits per pixel,
// at every depth; else the three bytes, shifted left by 8 at those depths.
// Then colour order 2 (not PlatIsGrayBitmap) makes all three
// (2R + 5G + B) / 8, truncated.
ConvertedColor ConvertColorSecondByte(const BitmapRecord *bitmap, uint32_t colour);

// Free plane bend: the frame's rule (shift at 12, 16, 48 and 64 bits; the
// direct 16-bit level on a 12- or 16-bit grey bitmap) with the grey mix
// rounded: (2R + 5G + B + 4) / 8.
ConvertedColor ConvertColorRoundedGrey(const BitmapRecord *bitmap, uint32_t colour);

// Free radial bend: the frame's rule, its direct 16-bit level taken when
// PlatIsGrayBitmap says grey, its grey mix when the colour order is 2.
ConvertedColor ConvertColorOrderGrey(const BitmapRecord *bitmap, uint32_t colour);

} // namespace fx
