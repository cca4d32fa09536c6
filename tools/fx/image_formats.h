// TIFF and WebP for the image files (image.cpp picks the format; these read
// and write it). Both decoders want the whole file at hand, so a reader
// takes the stream's bytes first; a pipe will still do.
#pragma once

#include <cstdio>
#include <string>

#include "image.h"
#include "rows.h"

namespace fxcli::formats {

// Readers: the rows into rows, the file's channels, bits, size and profile
// into picture (whose bitmap the caller makes from rows); false with a
// message naming path; a file larger than maxPixels fails after its header.
// Running out of memory throws std::bad_alloc.
bool ReadTiff(const std::string &path, FILE *file, uint64_t maxPixels, CancelCheck cancel, RowBlock *rows,
              Picture *picture, std::string *error);
bool ReadWebp(const std::string &path, FILE *file, uint64_t maxPixels, CancelCheck cancel, RowBlock *rows,
              Picture *picture, std::string *error);

// Writers, from the picture's bitmap as its channels and bits say: false
// with the reason in message ("cancelled" when cancel asked). TIFF keeps the
// samples as they are (8 or 16 bits, grey or RGB, alpha as an extra sample),
// deflate-compressed. WebP holds 8-bit RGB or RGBA: grey is spread to RGB
// and 16-bit samples keep their high byte; quality 100 is lossless, below it
// lossy at that quality (alpha stays lossless).
bool WriteTiff(FILE *file, Picture *picture, CancelCheck cancel, std::string *message);
bool WriteWebp(FILE *file, Picture *picture, int quality, CancelCheck cancel, std::string *message);

} // namespace fxcli::formats
