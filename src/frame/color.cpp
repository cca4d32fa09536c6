// Colour conversion.
#include "frame/color.h"

namespace fx {

// Unpacks a colour into three values, scales them to the bitmap's depth, lets a direct grey level
// replace them, and mixes them to grey last. ConvertColorOrderGrey builds on this function, while
// the other two converters repeat the steps with their own tests and rounding. Each one reads the
// bitmap without a null test, so callers must check the pointer first.
ConvertedColor ConvertColor(const BitmapRecord *bitmap, uint32_t colour, ColorRule rule) {
    ConvertedColor c{static_cast<int32_t>(colour & 0xFF), static_cast<int32_t>((colour >> 8) & 0xFF),
                     static_cast<int32_t>((colour >> 16) & 0xFF)};
    const int32_t bits = bitmap->bitsPerPixel;
    const bool grey = rule.grey == GreyTest::IsGrayBitmap ? PlatIsGrayBitmap(bitmap) != 0
                                                          : bitmap->colorOrder == PLAT_ORDER_GRAY;
    // At 16 bits under DeepGrey16IfGrey, 0xFF becomes 0xFF00 on a grey bitmap but stays 0xFF on a
    // colour one.
    const bool deep16 = bits == 16 && (rule.shift == ColorShift::Deep || grey);
    if (bits == 12 || bits == 48 || bits == 64 || deep16) {
        c.red <<= 8;
        c.green <<= 8;
        c.blue <<= 8;
    }
    // Must follow the shift, since the level is already 16 bits wide.
    if (rule.directGrey16 && (bits == 12 || bits == 16) && grey && (colour & kDirectGreyBit) != 0)
        c.red = c.green = c.blue = static_cast<int32_t>(colour & 0xFFFF);
    // Mixing after the shift keeps precision: pure red gives 65280 * 2 / 8 = 16320, not 63 << 8 =
    // 16128.
    if (grey) c.red = c.green = c.blue = (2 * c.red + 5 * c.green + c.blue) / 8;
    return c;
}

namespace {
bool DeepSamples(int32_t bits) { return bits == 12 || bits == 16 || bits == 48 || bits == 64; }
} // namespace

ConvertedColor ConvertColorSecondByte(const BitmapRecord *bitmap, uint32_t colour) {
    const bool deep = DeepSamples(bitmap->bitsPerPixel);
    ConvertedColor c;
    if ((colour & kDirectGreyBit) != 0) {
        // Colour 0x4001234 gives 0x1234 on deep bitmaps and 0x12 on others.
        const auto level = static_cast<int32_t>(deep ? colour & 0xFFFF : (colour >> 8) & 0xFF);
        c = {level, level, level};
    } else {
        const int32_t shift = deep ? 8 : 0;
        c = {static_cast<int32_t>(colour & 0xFF) << shift, static_cast<int32_t>((colour >> 8) & 0xFF) << shift,
             static_cast<int32_t>((colour >> 16) & 0xFF) << shift};
    }
    if (bitmap->colorOrder == PLAT_ORDER_GRAY) c.red = c.green = c.blue = (2 * c.red + 5 * c.green + c.blue) / 8;
    return c;
}

ConvertedColor ConvertColorRoundedGrey(const BitmapRecord *bitmap, uint32_t colour) {
    const int32_t bits = bitmap->bitsPerPixel;
    const int32_t shift = DeepSamples(bits) ? 8 : 0;
    ConvertedColor c{static_cast<int32_t>(colour & 0xFF) << shift, static_cast<int32_t>((colour >> 8) & 0xFF) << shift,
                     static_cast<int32_t>((colour >> 16) & 0xFF) << shift};
    const bool grey = PlatIsGrayBitmap(bitmap) != 0;
    if ((bits == 12 || bits == 16) && grey && (colour & kDirectGreyBit) != 0)
        c.red = c.green = c.blue = static_cast<int32_t>(colour & 0xFFFF);
    // At 8 bits pure red gives 514 / 8 = 64, where truncation gives 63. A direct level L survives,
    // as (8L + 4) / 8 is L.
    if (grey) c.red = c.green = c.blue = (2 * c.red + 5 * c.green + c.blue + 4) / 8;
    return c;
}

ConvertedColor ConvertColorOrderGrey(const BitmapRecord *bitmap, uint32_t colour) {
    // The direct level is switched off here because ConvertColor would test the colour order for
    // it, not PlatIsGrayBitmap.
    ConvertedColor c = ConvertColor(bitmap, colour, ColorRule{ColorShift::Deep, GreyTest::ColorOrder2, false});
    const int32_t bits = bitmap->bitsPerPixel;
    // The level itself; the grey mix of three equal values gives it back.
    if ((bits == 12 || bits == 16) && PlatIsGrayBitmap(bitmap) != 0 && (colour & kDirectGreyBit) != 0)
        c.red = c.green = c.blue = static_cast<int32_t>(colour & 0xFFFF);
    return c;
}

} // namespace fx
