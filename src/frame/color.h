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

} // namespace fx
