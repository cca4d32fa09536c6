// Image files for the command-line tool: PNG, JPEG and PPM/PGM in and out,
// held as interleaved samples (red first) of 8 or 16 bits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fxcli {

struct Image {
    int32_t width = 0, height = 0;
    int channels = 0; // 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA
    int bits = 8;     // 8 or 16 bits a sample
    std::vector<uint16_t> samples; // width * height * channels, rows top first

    uint16_t Max() const { return bits == 16 ? 65535 : 255; }
    bool HasAlpha() const { return channels == 2 || channels == 4; }
};

// Reads a file by its content (signature), refusing images of more than
// maxPixels pixels. On failure error names the file and the reason.
bool ReadImage(const std::string &path, uint64_t maxPixels, Image *image, std::string *error);

// Writes the format the path's extension names (.png, .jpg/.jpeg, .ppm/.pgm/.pnm).
// quality is for JPEG (1..100).
bool WriteImage(const std::string &path, const Image &image, int quality, std::string *error);

// True when the extension names a format WriteImage knows.
bool KnownOutputExtension(const std::string &path);

} // namespace fxcli
