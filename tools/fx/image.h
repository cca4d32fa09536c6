// Image files for the command-line tool: PNG, JPEG, PPM/PGM, TIFF and WebP
// in and out, held in the bitmap an effect works on (Picture), or as
// interleaved samples, red first, of 8 or 16 bits (Image: the gallery, masks
// and tests).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fx/platform.h"

namespace fxcli {

struct Image {
    int32_t width = 0, height = 0;
    int channels = 0; // 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA
    int bits = 8;     // 8 or 16 bits a sample
    std::vector<uint16_t> samples; // width * height * channels, rows top first
    // The file's ICC colour profile, kept as read and written into an output
    // that can hold one (PNG, JPEG, TIFF, WebP); empty when none.
    std::vector<uint8_t> icc;

    uint16_t Max() const { return bits == 16 ? 65535 : 255; }
    bool HasAlpha() const { return channels == 2 || channels == 4; }
};

// An image file's pixels held in the bitmap an effect works on: grey 8 or
// 16 bits, colour 24 or 48, and 32 or 64 when there is alpha (grey + alpha
// as colour with equal samples); blue first, orientation 1. The readers
// decode straight into its storage and the writers encode from it, so a
// run holds one copy of the picture.
struct Picture {
    BitmapRecord bitmap{};
    bool made = false;          // the bitmap owns storage
    int32_t width = 0, height = 0; // as declared, also when reading failed
    int channels = 0;           // the file's (for a writer: what to write), as Image::channels
    int bits = 8;
    std::vector<uint8_t> icc;

    Picture() = default;
    Picture(const Picture &) = delete;
    Picture &operator=(const Picture &) = delete;
    ~Picture() { Free(); }
    void Free() {
        if (made) PlatFreeBitmap(&bitmap);
        made = false;
    }
    // Puts other's bitmap in place of this one's.
    void TakeBitmap(BitmapRecord *other) {
        Free();
        bitmap = *other;
        made = true;
        *other = BitmapRecord{};
    }
};

// The bits per pixel of the bitmap for channels of bits (8 or 16) each.
int BitsPerPixelFor(int channels, int bits);

// Asked between rows while a file is read or written: true stops the work
// (the call then fails with "cancelled").
using CancelCheck = bool (*)();

// Reads a file (or pipe; "-" is stdin) by its content, refusing images of more than
// maxPixels pixels. On failure error names the file and the reason, and
// image keeps only the declared size, if the header gave one. Running out
// of memory throws std::bad_alloc. autoOrient turns a JPEG by its Exif
// orientation, so the image is as it is meant to be seen (and orientation 1).
bool ReadImage(const std::string &path, uint64_t maxPixels, Image *image, std::string *error,
               CancelCheck cancel = nullptr, bool autoOrient = true);

// The Exif orientation (1..8) in a JPEG APP1 segment's data ("Exif\0\0"
// and a TIFF header), or 1 when there is none or it cannot be read.
int ExifOrientation(const uint8_t *data, size_t size);

// ReadImage into a picture's bitmap. On failure the picture holds no bitmap
// and keeps the declared size, if the header gave one.
bool ReadPicture(const std::string &path, uint64_t maxPixels, Picture *picture, std::string *error,
                 CancelCheck cancel = nullptr, bool autoOrient = true);
// WriteImageAs from a picture's bitmap, as picture.channels and bits say
// (2: grey + alpha from a bitmap whose pixels are grey).
bool WritePictureAs(FILE *file, const std::string &label, const std::string &format, Picture &picture, int quality,
                    std::string *error, CancelCheck cancel = nullptr);

// Writes the format the path's extension names (.png, .jpg/.jpeg, .ppm/.pgm/.pnm).
// quality is for JPEG (1..100).
bool WriteImage(const std::string &path, const Image &image, int quality, std::string *error,
                CancelCheck cancel = nullptr);
// The same into an open stream (not closed here); path gives the format
// and the messages' name.
bool WriteImageTo(FILE *file, const std::string &path, const Image &image, int quality, std::string *error,
                  CancelCheck cancel = nullptr);

// The same in a named format ("png", "jpeg", "ppm", "pgm", "pnm", "tiff", "webp"); label names
// the output in messages.
bool WriteImageAs(FILE *file, const std::string &label, const std::string &format, const Image &image, int quality,
                  std::string *error, CancelCheck cancel = nullptr);

// A format's canonical name from its name or an extension ("jpg" -> "jpeg",
// case ignored); "" when no writer knows it.
std::string FormatName(const std::string &name);
// The format a path's extension names, or "".
std::string FormatOfPath(const std::string &path);
// The formats' names for messages: "png, jpeg, ppm, pgm".
const char *OutputFormatList();

// True when the extension names a format WriteImage knows.
bool KnownOutputExtension(const std::string &path);

} // namespace fxcli
