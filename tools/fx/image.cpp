// Image files: PNG through libpng, JPEG through libjpeg, binary PPM/PGM.
//
// Both C libraries report errors by longjmp; each reader and writer keeps
// its state in a struct owned by the caller and does its setjmp in a small
// function that touches nothing else, so no C++ object is skipped.
#include "image.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace fxcli {
namespace {

std::string Lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string Extension(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return Lower(path.substr(dot + 1));
}

bool CheckSize(const std::string &path, uint64_t width, uint64_t height, uint64_t maxPixels,
               std::string *error) {
    if (width == 0 || height == 0) {
        *error = path + ": the image has no pixels (" + std::to_string(width) + " x " +
                 std::to_string(height) + ")";
        return false;
    }
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF || width * height > maxPixels) {
        *error = path + ": " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels is more than the limit of " + std::to_string(maxPixels) +
                 " (raise it with --max-pixels)";
        return false;
    }
    return true;
}

// ---- PNG -----------------------------------------------------------------

struct PngState {
    FILE *file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string message;
    uint64_t maxPixels = 0;
    bool tooLarge = false;
    uint32_t width = 0, height = 0;
    int channels = 0, bits = 0;
    std::vector<uint8_t> data;
    std::vector<png_bytep> rows;
};

void PngError(png_structp png, png_const_charp message) {
    auto *s = static_cast<PngState *>(png_get_error_ptr(png));
    s->message = message;
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

bool PngReadBody(PngState *s) {
    if (setjmp(png_jmpbuf(s->png))) return false;
    png_init_io(s->png, s->file);
    png_set_user_limits(s->png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_read_info(s->png, s->info);
    const uint32_t w = png_get_image_width(s->png, s->info);
    const uint32_t h = png_get_image_height(s->png, s->info);
    if (uint64_t{w} * h > s->maxPixels || w == 0 || h == 0) {
        s->width = w, s->height = h, s->tooLarge = true;
        return false;
    }
    const int type = png_get_color_type(s->png, s->info);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s->png);
    if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(s->png, s->info) < 8)
        png_set_expand_gray_1_2_4_to_8(s->png);
    if (png_get_valid(s->png, s->info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(s->png);
    png_set_interlace_handling(s->png);
    png_read_update_info(s->png, s->info);
    s->width = w, s->height = h;
    s->channels = png_get_channels(s->png, s->info);
    s->bits = png_get_bit_depth(s->png, s->info);
    const size_t rowBytes = png_get_rowbytes(s->png, s->info);
    s->data.resize(rowBytes * h);
    s->rows.resize(h);
    for (uint32_t y = 0; y < h; ++y) s->rows[y] = s->data.data() + rowBytes * y;
    png_read_image(s->png, s->rows.data());
    png_read_end(s->png, nullptr);
    return true;
}

bool ReadPng(const std::string &path, FILE *file, uint64_t maxPixels, Image *image, std::string *error) {
    PngState s;
    s.file = file;
    s.maxPixels = maxPixels;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, PngError, PngWarning);
    if (s.png) s.info = png_create_info_struct(s.png);
    bool ok = s.png && s.info && PngReadBody(&s);
    png_destroy_read_struct(&s.png, &s.info, nullptr);
    if (s.tooLarge) return CheckSize(path, s.width, s.height, maxPixels, error);
    if (!ok) {
        *error = path + ": corrupt or truncated PNG (" + (s.message.empty() ? "out of memory" : s.message) + ")";
        return false;
    }
    image->width = static_cast<int32_t>(s.width);
    image->height = static_cast<int32_t>(s.height);
    image->channels = s.channels;
    image->bits = s.bits;
    const size_t count = size_t{s.width} * s.height * static_cast<size_t>(s.channels);
    image->samples.resize(count);
    if (s.bits == 16) {
        for (size_t i = 0; i < count; ++i)
            image->samples[i] = static_cast<uint16_t>(s.data[2 * i] << 8 | s.data[2 * i + 1]);
    } else {
        for (size_t i = 0; i < count; ++i) image->samples[i] = s.data[i];
    }
    return true;
}

bool PngWriteBody(PngState *s) {
    if (setjmp(png_jmpbuf(s->png))) return false;
    png_init_io(s->png, s->file);
    static constexpr int kTypes[5] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                      PNG_COLOR_TYPE_RGB_ALPHA};
    png_set_IHDR(s->png, s->info, s->width, s->height, s->bits, kTypes[s->channels], PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(s->png, s->info);
    png_write_image(s->png, s->rows.data());
    png_write_end(s->png, nullptr);
    return true;
}

bool WritePng(FILE *file, const Image &image, std::string *message) {
    PngState s;
    s.file = file;
    s.width = static_cast<uint32_t>(image.width);
    s.height = static_cast<uint32_t>(image.height);
    s.channels = image.channels;
    s.bits = image.bits;
    const size_t count = image.samples.size();
    const size_t rowBytes = size_t{s.width} * static_cast<size_t>(s.channels) * (s.bits == 16 ? 2 : 1);
    s.data.resize(rowBytes * s.height);
    if (s.bits == 16) {
        for (size_t i = 0; i < count; ++i) {
            s.data[2 * i] = static_cast<uint8_t>(image.samples[i] >> 8);
            s.data[2 * i + 1] = static_cast<uint8_t>(image.samples[i]);
        }
    } else {
        for (size_t i = 0; i < count; ++i) s.data[i] = static_cast<uint8_t>(image.samples[i]);
    }
    s.rows.resize(s.height);
    for (uint32_t y = 0; y < s.height; ++y) s.rows[y] = s.data.data() + rowBytes * y;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, PngError, PngWarning);
    if (s.png) s.info = png_create_info_struct(s.png);
    const bool ok = s.png && s.info && PngWriteBody(&s);
    png_destroy_write_struct(&s.png, &s.info);
    if (!ok) *message = s.message.empty() ? "out of memory" : s.message;
    return ok;
}

// ---- JPEG ----------------------------------------------------------------

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JpegExit(j_common_ptr info) {
    auto *e = reinterpret_cast<JpegError *>(info->err);
    info->err->format_message(info, e->message);
    longjmp(e->jump, 1);
}

// Warnings (premature end of data, corrupt segments) count as errors: the
// decoder would otherwise hand back a picture padded with grey.
void JpegMessage(j_common_ptr info, int level) {
    if (level < 0) JpegExit(info);
}

struct JpegReadState {
    jpeg_decompress_struct info;
    JpegError error;
    uint64_t maxPixels = 0;
    bool tooLarge = false, unsupported = false;
    std::vector<uint8_t> data;
};

bool JpegReadBody(JpegReadState *s, FILE *file) {
    if (setjmp(s->error.jump)) return false;
    jpeg_create_decompress(&s->info);
    jpeg_stdio_src(&s->info, file);
    jpeg_read_header(&s->info, TRUE);
    const uint64_t w = s->info.image_width, h = s->info.image_height;
    if (w * h > s->maxPixels || w == 0 || h == 0) {
        s->tooLarge = true;
        return false;
    }
    if (s->info.jpeg_color_space == JCS_GRAYSCALE) {
        s->info.out_color_space = JCS_GRAYSCALE;
    } else if (s->info.jpeg_color_space == JCS_YCbCr || s->info.jpeg_color_space == JCS_RGB) {
        s->info.out_color_space = JCS_RGB;
    } else {
        s->unsupported = true;
        return false;
    }
    jpeg_start_decompress(&s->info);
    const size_t rowBytes = size_t{s->info.output_width} * static_cast<size_t>(s->info.output_components);
    s->data.resize(rowBytes * s->info.output_height);
    while (s->info.output_scanline < s->info.output_height) {
        JSAMPROW row = s->data.data() + rowBytes * s->info.output_scanline;
        jpeg_read_scanlines(&s->info, &row, 1);
    }
    jpeg_finish_decompress(&s->info);
    return true;
}

bool ReadJpeg(const std::string &path, FILE *file, uint64_t maxPixels, Image *image, std::string *error) {
    JpegReadState s;
    s.maxPixels = maxPixels;
    s.info.err = jpeg_std_error(&s.error.mgr);
    s.error.mgr.error_exit = JpegExit;
    s.error.mgr.emit_message = JpegMessage;
    s.error.message[0] = '\0';
    const bool ok = JpegReadBody(&s, file);
    const uint64_t w = s.info.image_width, h = s.info.image_height;
    const int components = s.info.output_components;
    jpeg_destroy_decompress(&s.info);
    if (s.tooLarge) return CheckSize(path, w, h, maxPixels, error);
    if (s.unsupported) {
        *error = path + ": unsupported JPEG colour space (only grey and RGB)";
        return false;
    }
    if (!ok) {
        *error = path + ": corrupt or truncated JPEG (" + s.error.message + ")";
        return false;
    }
    image->width = static_cast<int32_t>(w);
    image->height = static_cast<int32_t>(h);
    image->channels = components;
    image->bits = 8;
    image->samples.assign(s.data.begin(), s.data.end());
    return true;
}

struct JpegWriteState {
    jpeg_compress_struct info;
    JpegError error;
    std::vector<uint8_t> row;
};

bool JpegWriteBody(JpegWriteState *s, FILE *file, const Image &image, int quality) {
    if (setjmp(s->error.jump)) return false;
    jpeg_create_compress(&s->info);
    jpeg_stdio_dest(&s->info, file);
    const bool grey = image.channels <= 2;
    s->info.image_width = static_cast<JDIMENSION>(image.width);
    s->info.image_height = static_cast<JDIMENSION>(image.height);
    s->info.input_components = grey ? 1 : 3;
    s->info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&s->info);
    jpeg_set_quality(&s->info, quality, TRUE);
    jpeg_start_compress(&s->info, TRUE);
    const int out = grey ? 1 : 3;
    const int shift = image.bits == 16 ? 8 : 0;
    s->row.resize(size_t(image.width) * size_t(out));
    for (int32_t y = 0; y < image.height; ++y) {
        const uint16_t *src = image.samples.data() + size_t(y) * size_t(image.width) * size_t(image.channels);
        for (int32_t x = 0; x < image.width; ++x)
            for (int c = 0; c < out; ++c)
                s->row[size_t(x) * size_t(out) + size_t(c)] =
                    static_cast<uint8_t>(src[size_t(x) * size_t(image.channels) + size_t(c)] >> shift);
        JSAMPROW row = s->row.data();
        jpeg_write_scanlines(&s->info, &row, 1);
    }
    jpeg_finish_compress(&s->info);
    return true;
}

bool WriteJpeg(FILE *file, const Image &image, int quality, std::string *message) {
    JpegWriteState s;
    s.info.err = jpeg_std_error(&s.error.mgr);
    s.error.mgr.error_exit = JpegExit;
    s.error.message[0] = '\0';
    const bool ok = JpegWriteBody(&s, file, image, quality);
    jpeg_destroy_compress(&s.info);
    if (!ok) *message = s.error.message;
    return ok;
}

// ---- PPM / PGM -------------------------------------------------------------

// The next header number, skipping white space and comments; -1 on failure.
int64_t PnmNumber(FILE *file) {
    int c = fgetc(file);
    while (true) {
        while (c == ' ' || c == '\t' || c == '\n' || c == '\r') c = fgetc(file);
        if (c != '#') break;
        while (c != '\n' && c != EOF) c = fgetc(file);
    }
    if (c < '0' || c > '9') return -1;
    int64_t v = 0;
    while (c >= '0' && c <= '9') {
        v = v * 10 + (c - '0');
        if (v > 0x7FFFFFFF) return -1;
        c = fgetc(file);
    }
    // Exactly one white-space character ends the header's last number.
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return -1;
    return v;
}

bool ReadPnm(const std::string &path, FILE *file, uint64_t maxPixels, Image *image, std::string *error) {
    char magic[2];
    if (fread(magic, 1, 2, file) != 2) {
        *error = path + ": truncated PNM header";
        return false;
    }
    if (magic[1] != '5' && magic[1] != '6') {
        *error = path + ": unsupported PNM kind P" + std::string(1, magic[1]) + " (only binary P5 and P6)";
        return false;
    }
    const int channels = magic[1] == '5' ? 1 : 3;
    const int64_t w = PnmNumber(file), h = PnmNumber(file), maxval = PnmNumber(file);
    if (w < 0 || h < 0 || maxval < 1 || maxval > 65535) {
        *error = path + ": corrupt or truncated PNM header";
        return false;
    }
    if (!CheckSize(path, uint64_t(w), uint64_t(h), maxPixels, error)) return false;
    const bool wide = maxval > 255;
    const size_t count = size_t(w) * size_t(h) * size_t(channels);
    std::vector<uint8_t> raw(count * (wide ? 2 : 1));
    if (fread(raw.data(), 1, raw.size(), file) != raw.size()) {
        *error = path + ": truncated PNM data";
        return false;
    }
    image->width = static_cast<int32_t>(w);
    image->height = static_cast<int32_t>(h);
    image->channels = channels;
    image->bits = wide ? 16 : 8;
    image->samples.resize(count);
    const uint32_t full = wide ? 65535 : 255;
    for (size_t i = 0; i < count; ++i) {
        uint32_t v = wide ? uint32_t(raw[2 * i] << 8 | raw[2 * i + 1]) : raw[i];
        if (v > uint32_t(maxval)) {
            *error = path + ": corrupt PNM data (a sample above the maximum " + std::to_string(maxval) + ")";
            return false;
        }
        if (uint32_t(maxval) != full) v = (v * full + uint32_t(maxval) / 2) / uint32_t(maxval);
        image->samples[i] = static_cast<uint16_t>(v);
    }
    return true;
}

bool WritePnm(FILE *file, const Image &image, bool grey, std::string *message) {
    const int out = grey ? 1 : 3;
    const bool wide = image.bits == 16;
    fprintf(file, "P%c\n%d %d\n%u\n", grey ? '5' : '6', image.width, image.height, wide ? 65535u : 255u);
    std::vector<uint8_t> row(size_t(image.width) * size_t(out) * (wide ? 2 : 1));
    for (int32_t y = 0; y < image.height; ++y) {
        const uint16_t *src = image.samples.data() + size_t(y) * size_t(image.width) * size_t(image.channels);
        size_t k = 0;
        for (int32_t x = 0; x < image.width; ++x) {
            const uint16_t *p = src + size_t(x) * size_t(image.channels);
            uint32_t v[3];
            if (image.channels <= 2) {
                v[0] = v[1] = v[2] = p[0];
            } else if (grey) {
                v[0] = (2u * p[0] + 5u * p[1] + p[2]) / 8u;
            } else {
                v[0] = p[0], v[1] = p[1], v[2] = p[2];
            }
            for (int c = 0; c < out; ++c) {
                if (wide) row[k++] = static_cast<uint8_t>(v[c] >> 8);
                row[k++] = static_cast<uint8_t>(v[c]);
            }
        }
        if (fwrite(row.data(), 1, row.size(), file) != row.size()) {
            *message = std::strerror(errno);
            return false;
        }
    }
    return true;
}

} // namespace

bool KnownOutputExtension(const std::string &path) {
    const std::string e = Extension(path);
    return e == "png" || e == "jpg" || e == "jpeg" || e == "ppm" || e == "pgm" || e == "pnm";
}

bool ReadImage(const std::string &path, uint64_t maxPixels, Image *image, std::string *error) {
    FILE *file = fopen(path.c_str(), "rb");
    if (!file) {
        *error = path + ": cannot read (" + std::strerror(errno) + ")";
        return false;
    }
    unsigned char head[8] = {};
    const size_t got = fread(head, 1, sizeof head, file);
    rewind(file);
    bool ok = false;
    if (got == 0) {
        *error = path + (ferror(file) ? ": cannot read (" + std::string(std::strerror(errno)) + ")" : ": empty file");
    } else if (got >= 4 && std::memcmp(head, "\x89PNG", 4) == 0) {
        ok = ReadPng(path, file, maxPixels, image, error);
    } else if (got >= 2 && head[0] == 0xFF && head[1] == 0xD8) {
        ok = ReadJpeg(path, file, maxPixels, image, error);
    } else if (got >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '7') {
        ok = ReadPnm(path, file, maxPixels, image, error);
    } else {
        *error = path + ": unsupported file format (PNG, JPEG, PPM and PGM are read)";
    }
    fclose(file);
    return ok;
}

bool WriteImage(const std::string &path, const Image &image, int quality, std::string *error) {
    const std::string e = Extension(path);
    if (!KnownOutputExtension(path)) {
        *error = path + ": unknown output format '." + e + "' (use .png, .jpg, .ppm or .pgm)";
        return false;
    }
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) {
        *error = path + ": cannot write (" + std::strerror(errno) + ")";
        return false;
    }
    std::string message;
    bool ok;
    if (e == "png") ok = WritePng(file, image, &message);
    else if (e == "jpg" || e == "jpeg") ok = WriteJpeg(file, image, quality, &message);
    else ok = WritePnm(file, image, e == "pgm" || (e == "pnm" && image.channels <= 2), &message);
    if (fflush(file) != 0 && ok) {
        ok = false;
        message = std::strerror(errno);
    }
    if (fclose(file) != 0 && ok) {
        ok = false;
        message = std::strerror(errno);
    }
    if (!ok) *error = path + ": cannot write (" + message + ")";
    return ok;
}

} // namespace fxcli
