// A 5 x 7 bitmap font of our own for the contact sheet's labels
// (capitals, digits and a little punctuation; lower case is drawn as capitals).
#pragma once

#include <cstdint>
#include <string_view>

#include "image.h"

namespace fxcli {

constexpr int kGlyphWidth = 5, kGlyphHeight = 7;

// Draws text with its top-left corner at (x, y), each font pixel scale x
// scale image pixels, in colour rgb; clipped to an 8-bit RGB image.
void DrawText(Image *image, int32_t x, int32_t y, std::string_view text, int scale, const uint8_t rgb[3]);
// Width in pixels of text drawn at scale (a one-pixel gap between glyphs).
int32_t TextWidth(std::string_view text, int scale);

} // namespace fxcli
