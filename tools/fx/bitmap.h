// Between image files and bitmaps: the depth an image gets as a bitmap, the
// conversions the options ask for, and regions from their text form.
#pragma once

#include <string>

#include "fx/platform.h"
#include "image.h"

namespace fxcli {

// Makes a bitmap of the image: grey 8 or 16 bits, colour 24 or 48, and 32
// or 64 when there is alpha (the fourth sample; grey + alpha becomes colour
// with equal samples). Returns a result code.
int ImageToBitmap(const Image &image, BitmapRecord *bitmap);

// Reads the bitmap back. like is the image it came from: grey + alpha is
// written as grey + alpha again while every pixel is still grey.
int BitmapToImage(BitmapRecord *bitmap, const Image &like, Image *image);

// Samples scaled to 8 or 16 bits (x 257 up, rounded down to the nearest).
void ConvertDepth(Image *image, int bits);
// The picture's bitmap made grey (level (2R + 5G + B) / 8 as the library
// computes it; alpha is dropped so that the effect sees a grey bitmap) and
// then of depth bits (0: as it is), as ConvertDepth scales samples. Returns
// a result code; the picture is unchanged unless RC_SUCCESS.
int ConvertPicture(Picture *picture, bool grey, int depth);
// Sets channels and bits for writing the picture's bitmap back: grey,
// colour, or colour + alpha, and grey + alpha again (fileChannels 2) while
// every pixel is still grey.
void SetWrittenChannels(Picture *picture, int fileChannels);

// "rect:X,Y,W,H", "ellipse:X,Y,W,H", "polygon:X1,Y1,X2,Y2,..." or
// "mask:FILE" (same size as the image, nonzero inside), attached to the bitmap.
bool SetRegion(const std::string &text, uint64_t maxPixels, BitmapRecord *bitmap, std::string *error);

} // namespace fxcli
