// Colour conversion.
#include "frame/color.h"

namespace fx {

ConvertedColor ConvertColor(const BitmapRecord *bitmap, uint32_t colour, ColorRule rule) {
    ConvertedColor c{static_cast<int32_t>(colour & 0xFF), static_cast<int32_t>((colour >> 8) & 0xFF),
                     static_cast<int32_t>((colour >> 16) & 0xFF)};
    const int32_t bits = bitmap->bitsPerPixel;
    const bool grey = rule.grey == GreyTest::IsGrayBitmap ? PlatIsGrayBitmap(bitmap) != 0
                                                          : bitmap->colorOrder == PLAT_ORDER_GRAY;
    const bool deep16 = bits == 16 && (rule.shift == ColorShift::Deep || grey);
    if (bits == 12 || bits == 48 || bits == 64 || deep16) {
        c.red <<= 8;
        c.green <<= 8;
        c.blue <<= 8;
    }
    if (rule.directGrey16 && (bits == 12 || bits == 16) && grey && (colour & kDirectGreyBit) != 0)
        c.red = c.green = c.blue = static_cast<int32_t>(colour & 0xFFFF);
    if (grey) c.red = c.green = c.blue = (2 * c.red + 5 * c.green + c.blue) / 8;
    return c;
}

} // namespace fx
