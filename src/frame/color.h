// Colour arguments (0x00BBGGRR) as sample values: every rule the library
// has, side by side. The rules differ where the effects that use them do,
// and each difference moves pixels, so none is merged into another.
//
//   ColorRule {Deep}            warps' fill colours (bending, polar, punch, ripple, spherize), aging's
//                               scratches: 8-bit values << 8 at 12, 16, 48 and 64 bits; grey (on
//                               PlatIsGrayBitmap) is (2R + 5G + B) / 8 of the shifted values, truncated;
//                               bit 0x4000000 on 12/16-bit grey gives the level directly.
//   ColorRule {DeepGrey16IfGrey} aging's spots and walks: as Deep, but a 16-bit colour bitmap keeps the
//                               8-bit values.
//   kPlatformSampleRule         PlatColorToSamples and PlatFillBitmap: values x 257; grey (one sample a
//                               pixel) is (2r + 5g + b) / 8 truncated, then x 257.
//   kNoiseSampleRule            clouds' and Perlin's colour pairs: values x 257; grey (one sample a pixel)
//                               is (2r + 5g + b + 4) / 8 rounded, then x 257.
//   kGridSampleRule             dice's and puzzle's grid lines: as kNoiseSampleRule, grey also on colour
//                               order 2, and bit 0x4000000 gives a 16-bit grey level directly.
//   ConvertColorSecondByte      tunnel, plane, plane bend: bit 0x4000000 makes all three the second
//                               byte (c & 0xFFFF when deep); grey on colour order 2, truncated.
//   ConvertColorRoundedGrey     free plane bend: the Deep rule with the grey mix rounded.
//   ConvertColorOrderGrey       free radial bend: the Deep rule, its grey mix on colour order 2.
//
// ColorRule works from the bitmap (its bits per pixel and grey test);
// SampleRule from a row layout (bits per sample, grey or not), which is how
// the platform layer sees colours. The SampleRule part is plain arithmetic
// in this header, so the platform layer uses it without the rest of the
// frame.
#pragma once

#include <cstdint>

#include "fx/platform.h"

namespace fx {

// A colour with this bit on a 12- or 16-bit grey bitmap carries its level.
inline constexpr uint32_t kDirectGreyBit = 0x4000000u;

// ---- Rules over the bitmap: the effects' colour arguments ---------------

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
// ---- Rules over a row layout: 8-bit values times 257 --------------------

enum class GreyRounding : uint8_t {
    Truncated, // (2r + 5g + b) / 8
    Nearest,   // (2r + 5g + b + 4) / 8
};

struct SampleRule {
    GreyRounding grey = GreyRounding::Truncated;
    bool directGrey16 = false; // bit 0x4000000 on 16-bit grey: c & 0xFFFF is the level
};

inline constexpr SampleRule kPlatformSampleRule{GreyRounding::Truncated, false};
inline constexpr SampleRule kNoiseSampleRule{GreyRounding::Nearest, false};
inline constexpr SampleRule kGridSampleRule{GreyRounding::Nearest, true};

// The 8-bit grey level of a colour.
constexpr int32_t GreyLevel8(uint32_t colour, GreyRounding rounding) {
    const int32_t r = static_cast<int32_t>(colour & 0xFF), g = static_cast<int32_t>((colour >> 8) & 0xFF),
                  b = static_cast<int32_t>((colour >> 16) & 0xFF);
    return (2 * r + 5 * g + b + (rounding == GreyRounding::Nearest ? 4 : 0)) / 8;
}

// Blue, green, red at bitsPerSample (8 or 16), or on a grey layout the level
// in all three.
constexpr void ColourToSamples(uint32_t colour, bool grey, int32_t bitsPerSample, SampleRule rule,
                               int32_t out[3]) {
    const int32_t scale = bitsPerSample == 16 ? 257 : 1;
    if (grey) {
        const int32_t level = rule.directGrey16 && bitsPerSample == 16 && (colour & kDirectGreyBit) != 0
                                  ? static_cast<int32_t>(colour & 0xFFFF)
                                  : GreyLevel8(colour, rule.grey) * scale;
        out[0] = out[1] = out[2] = level;
        return;
    }
    out[0] = static_cast<int32_t>((colour >> 16) & 0xFF) * scale;
    out[1] = static_cast<int32_t>((colour >> 8) & 0xFF) * scale;
    out[2] = static_cast<int32_t>(colour & 0xFF) * scale;
}

} // namespace fx
