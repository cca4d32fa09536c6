// Image files: PNG through libpng, JPEG through libjpeg, binary PPM/PGM;
// TIFF and WebP in image_formats.cpp.
//
// Both C libraries report errors by longjmp; each reader and writer keeps
// its state in a struct owned by the caller and does its setjmp in a small
// function that holds no C++ object of its own, so none is skipped.
//
// PNG, JPEG and PPM/PGM are decoded straight into the bitmap an effect
// works on and encoded from it, 8-bit files in 8 bits. Readers store rows
// as they arrive, never the declared size up front: a short file that
// claims a huge picture fails at about its own size. They never seek, so a
// pipe will do as input.
#include "image.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>
#include <png.h>

#include "bitmap.h"
#include "image_formats.h"
#include "rows.h"

namespace fxcli {
namespace {

// Changes only ASCII letters, so the result does not depend on the locale.
std::string Lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The lower-case text after the last dot, or "" if there is none: "a/b.PNG" gives "png".
std::string Extension(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // In "v1.2/photo" the last dot belongs to the directory, so the file has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return Lower(path.substr(dot + 1));
}

// Besides checking, it words the size errors: ReadPng and ReadJpeg call it again after their own
// size test has failed, just to get the message.
bool CheckSize(const std::string &path, uint64_t width, uint64_t height, uint64_t maxPixels,
               std::string *error) {
    if (width == 0 || height == 0) {
        *error = path + ": the image has no pixels (" + std::to_string(width) + " x " +
                 std::to_string(height) + ")";
        return false;
    }
    // The sides are tested first. Each then fits an int32_t, and their product stays below 2^62,
    // so the multiplication cannot wrap.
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
    CancelCheck cancel = nullptr;
    bool tooLarge = false, cancelled = false;
    uint32_t width = 0, height = 0;
    int channels = 0, bits = 0;
    Picture *picture = nullptr;
    RowBlock *rows = nullptr;
    std::vector<uint8_t> passes; // an interlaced file's seven reduced images, one after another
    StoredRows source;
    std::vector<uint8_t> row;
};

// libpng does not allow an error handler to return. The text is copied first, then control goes
// back to the setjmp in the body function.
void PngError(png_structp png, png_const_charp message) {
    auto *s = static_cast<PngState *>(png_get_error_ptr(png));
    s->message = message;
    png_longjmp(png, 1);
}

// Warnings are dropped, so they neither reach the terminal nor fill the message.
void PngWarning(png_structp, png_const_charp) {}

// No decoder state at all, or the library's own allocation failed.
bool PngOutOfMemory(const PngState &s) {
    // The body functions return false without a message only for size and cancel, which are
    // excluded first. An empty message therefore means that libpng's structures could not be
    // created.
    return !s.tooLarge && !s.cancelled && (s.message.empty() || s.message == "Out of memory");
}

bool PngReadBody(PngState *s) {
    if (setjmp(png_jmpbuf(s->png))) return false;
    png_init_io(s->png, s->file);
    png_set_user_limits(s->png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_read_info(s->png, s->info);
    const uint32_t w = png_get_image_width(s->png, s->info);
    const uint32_t h = png_get_image_height(s->png, s->info);
    s->width = w, s->height = h;
    if (uint64_t{w} * h > s->maxPixels || w == 0 || h == 0) {
        s->tooLarge = true;
        return false;
    }
    const int type = png_get_color_type(s->png, s->info);
    const bool alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(s->png, s->info, PNG_INFO_tRNS);
    const bool grey = (type & PNG_COLOR_MASK_COLOR) == 0;
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s->png);
    if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(s->png, s->info) < 8)
        png_set_expand_gray_1_2_4_to_8(s->png);
    if (png_get_valid(s->png, s->info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(s->png);
    // Straight into the bitmap's layout: blue first, grey + alpha as colour,
    // 16-bit samples in the machine's order.
    if (grey && alpha) png_set_gray_to_rgb(s->png);
    png_set_bgr(s->png);
    if (kLittleEndian) png_set_swap(s->png);
    png_charp iccName = nullptr;
    int iccCompression = 0;
    png_bytep icc = nullptr;
    png_uint_32 iccSize = 0;
    if (png_get_iCCP(s->png, s->info, &iccName, &iccCompression, &icc, &iccSize) && icc && iccSize)
        s->picture->icc.assign(icc, icc + iccSize);
    // No interlace handling: an interlaced file's passes arrive as the small
    // images they are, and only a complete file is spread into the picture.
    const bool interlaced = png_get_interlace_type(s->png, s->info) != PNG_INTERLACE_NONE;
    png_read_update_info(s->png, s->info);
    s->channels = grey ? (alpha ? 2 : 1) : (alpha ? 4 : 3);
    s->bits = png_get_bit_depth(s->png, s->info);
    const int step = png_get_channels(s->png, s->info);
    s->rows->Start(w, h, step * s->bits);
    const size_t pixel = s->rows->PixelBytes();
    if (interlaced) s->row.resize(png_get_rowbytes(s->png, s->info));
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        const uint32_t cols = interlaced ? PNG_PASS_COLS(w, pass) : w;
        const uint32_t rows = interlaced ? PNG_PASS_ROWS(h, pass) : h;
        if (cols == 0 || rows == 0) continue; // the decoder skips empty passes too
        for (uint32_t y = 0; y < rows; ++y) {
            if (s->cancel && s->cancel()) {
                s->cancelled = true;
                return false;
            }
            if (interlaced) {
                // The decoder may fill a whole row's width even for a pass.
                png_read_row(s->png, s->row.data(), nullptr);
                s->passes.insert(s->passes.end(), s->row.begin(), s->row.begin() + ptrdiff_t(size_t{cols} * pixel));
            } else {
                png_read_row(s->png, s->rows->Row(y), nullptr);
            }
        }
    }
    png_read_end(s->png, nullptr);
    return true;
}

// The reduced images of the seven passes into their places in the picture.
void SpreadPasses(PngState *s) {
    const size_t pixel = s->rows->PixelBytes();
    s->rows->Row(s->height - 1);
    const uint8_t *src = s->passes.data();
    for (int pass = 0; pass < 7; ++pass) {
        const uint32_t cols = PNG_PASS_COLS(s->width, pass), rows = PNG_PASS_ROWS(s->height, pass);
        if (cols == 0 || rows == 0) continue;
        for (uint32_t y = 0; y < rows; ++y) {
            uint8_t *row = s->rows->Row(PNG_ROW_FROM_PASS_ROW(y, pass));
            for (uint32_t x = 0; x < cols; ++x, src += pixel)
                std::memcpy(row + size_t{PNG_COL_FROM_PASS_COL(x, pass)} * pixel, src, pixel);
        }
    }
    std::vector<uint8_t>().swap(s->passes);
}

bool ReadPng(const std::string &path, FILE *file, uint64_t maxPixels, CancelCheck cancel, RowBlock *rows,
             Picture *picture, std::string *error) {
    PngState s;
    s.file = file;
    s.maxPixels = maxPixels;
    s.cancel = cancel;
    s.picture = picture;
    s.rows = rows;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, PngError, PngWarning);
    if (s.png) s.info = png_create_info_struct(s.png);
    bool ok;
    try {
        ok = s.png && s.info && PngReadBody(&s);
        if (ok && !s.passes.empty()) SpreadPasses(&s);
    } catch (const std::bad_alloc &) {
        png_destroy_read_struct(&s.png, &s.info, nullptr);
        throw;
    }
    png_destroy_read_struct(&s.png, &s.info, nullptr);
    picture->width = static_cast<int32_t>(std::min<uint32_t>(s.width, 0x7FFFFFFF));
    picture->height = static_cast<int32_t>(std::min<uint32_t>(s.height, 0x7FFFFFFF));
    if (!ok && PngOutOfMemory(s)) throw std::bad_alloc();
    if (s.tooLarge) return CheckSize(path, s.width, s.height, maxPixels, error);
    if (s.cancelled) {
        *error = path + ": cancelled";
        return false;
    }
    if (!ok) {
        *error = path + ": corrupt or truncated PNG (" + s.message + ")";
        return false;
    }
    picture->channels = s.channels;
    picture->bits = s.bits;
    return true;
}

// zlib level 6 with every filter tried on each row (libpng's own choice):
// the lower levels and single filters save up to a third of the encoding
// time but make photographs a tenth and flat graphics up to three times
// larger.
constexpr int kPngLevel = 6;

bool PngWriteBody(PngState *s) {
    if (setjmp(png_jmpbuf(s->png))) return false;
    png_init_io(s->png, s->file);
    static constexpr int kTypes[5] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                      PNG_COLOR_TYPE_RGB_ALPHA};
    png_set_IHDR(s->png, s->info, s->width, s->height, s->bits, kTypes[s->channels], PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(s->png, kPngLevel);
    png_set_filter(s->png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    const std::vector<uint8_t> &icc = s->picture->icc;
    if (!icc.empty()) {
        // A profile libpng finds unfit for the picture (a colour profile on a
        // grey one) is left out with a warning instead of failing the write.
        png_set_benign_errors(s->png, 1);
        png_set_iCCP(s->png, s->info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, icc.data(),
                     static_cast<png_uint_32>(icc.size()));
    }
    png_write_info(s->png, s->info);
    if (s->channels >= 3) png_set_bgr(s->png);
    if (s->bits == 16 && kLittleEndian) png_set_swap(s->png);
    const StoredRows &r = s->source;
    for (uint32_t y = 0; y < s->height; ++y) {
        // A cancel stops the encoder between rows instead of after the last.
        if (s->cancel && s->cancel()) {
            s->cancelled = true;
            return false;
        }
        const uint8_t *src = r.pixels + size_t{y} * r.stride;
        if (s->channels == 2) {
            // Grey + alpha from a bitmap that holds it as colour.
            const size_t bytes = r.wide ? 2 : 1;
            for (size_t x = 0; x < s->width; ++x) {
                std::memcpy(&s->row[(2 * x) * bytes], src + (4 * x) * bytes, bytes);
                std::memcpy(&s->row[(2 * x + 1) * bytes], src + (4 * x + 3) * bytes, bytes);
            }
            src = s->row.data();
        }
        png_write_row(s->png, src);
    }
    png_write_end(s->png, nullptr);
    return true;
}

bool WritePng(FILE *file, Picture *picture, CancelCheck cancel, std::string *message) {
    PngState s;
    s.file = file;
    s.cancel = cancel;
    s.picture = picture;
    s.source = RowsOf(picture);
    s.width = static_cast<uint32_t>(picture->bitmap.width);
    s.height = static_cast<uint32_t>(picture->bitmap.height);
    s.channels = picture->channels;
    s.bits = picture->bits;
    if (s.channels == 2) s.row.resize(size_t{s.width} * 2 * (s.bits == 16 ? 2 : 1));
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, PngError, PngWarning);
    if (s.png) s.info = png_create_info_struct(s.png);
    const bool ok = s.png && s.info && PngWriteBody(&s);
    png_destroy_write_struct(&s.png, &s.info);
    if (!ok && !s.cancelled && PngOutOfMemory(s)) throw std::bad_alloc();
    if (!ok) *message = s.cancelled ? "cancelled" : s.message;
    return ok;
}

// ---- JPEG ----------------------------------------------------------------

struct JpegError {
    // Must stay the first member: libjpeg hands back a pointer to mgr, and JpegExit casts it to
    // the whole JpegError.
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which would end the program. The message goes into a fixed
// array, so nothing is allocated on the way to the jump.
void JpegExit(j_common_ptr info) {
    auto *e = reinterpret_cast<JpegError *>(info->err);
    info->err->format_message(info, e->message);
    longjmp(e->jump, 1);
}

// Warnings (premature end of data, corrupt segments) count as errors: the
// decoder would otherwise hand back a picture padded with grey.
void JpegMessage(j_common_ptr info, int level) {
    // Negative levels are warnings; trace messages have level 0 or more and are dropped.
    if (level < 0) JpegExit(info);
}

struct JpegReadState {
    jpeg_decompress_struct info;
    JpegError error;
    uint64_t maxPixels = 0;
    CancelCheck cancel = nullptr;
    bool tooLarge = false, unsupported = false, cancelled = false;
    int orientation = 1;
    std::vector<uint8_t> icc;
    RowBlock *rows = nullptr;
};

// The decoder's copy of the profile into ours; the copy is freed either way.
void TakeProfile(JOCTET *icc, unsigned int size, std::vector<uint8_t> *out) {
    try {
        out->assign(icc, icc + size);
    } catch (...) {
        free(icc);
        throw;
    }
    // libjpeg allocates the profile with malloc and leaves it to the caller, hence free.
    free(icc);
}

// Both directions keep the library's default accurate integer DCT: the fast
// one moves decoded pixels, which the effects would then see.
bool JpegReadBody(JpegReadState *s, FILE *file) {
    if (setjmp(s->error.jump)) return false;
    jpeg_create_decompress(&s->info);
    jpeg_stdio_src(&s->info, file);
    jpeg_save_markers(&s->info, JPEG_APP0 + 1, 0xFFFF); // Exif
    jpeg_save_markers(&s->info, JPEG_APP0 + 2, 0xFFFF); // ICC profile
    jpeg_read_header(&s->info, TRUE);
    for (jpeg_saved_marker_ptr m = s->info.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && s->orientation == 1) s->orientation = ExifOrientation(m->data, m->data_length);
    JOCTET *icc = nullptr;
    unsigned int iccSize = 0;
    if (jpeg_read_icc_profile(&s->info, &icc, &iccSize) && icc) TakeProfile(icc, iccSize, &s->icc);
    const uint64_t w = s->info.image_width, h = s->info.image_height;
    if (w * h > s->maxPixels || w == 0 || h == 0) {
        s->tooLarge = true;
        return false;
    }
    if (s->info.jpeg_color_space == JCS_GRAYSCALE) {
        s->info.out_color_space = JCS_GRAYSCALE;
    } else if (s->info.jpeg_color_space == JCS_YCbCr || s->info.jpeg_color_space == JCS_RGB) {
        s->info.out_color_space = JCS_EXT_BGR; // the bitmap's order, from the decoder itself
    } else {
        s->unsupported = true;
        return false;
    }
    // A multi-scan file is taken in whole here, into the decoder's own
    // coefficient buffer for the declared size.
    jpeg_start_decompress(&s->info);
    s->rows->Start(s->info.output_width, s->info.output_height, 8 * s->info.output_components);
    while (s->info.output_scanline < s->info.output_height) {
        if (s->cancel && s->cancel()) {
            s->cancelled = true;
            return false;
        }
        JSAMPROW row = s->rows->Row(s->info.output_scanline);
        jpeg_read_scanlines(&s->info, &row, 1);
    }
    jpeg_finish_decompress(&s->info);
    return true;
}

bool ReadJpeg(const std::string &path, FILE *file, uint64_t maxPixels, CancelCheck cancel, RowBlock *rows,
              Picture *picture, int *orientation, std::string *error) {
    JpegReadState s;
    s.maxPixels = maxPixels;
    s.cancel = cancel;
    s.rows = rows;
    s.info.err = jpeg_std_error(&s.error.mgr);
    s.error.mgr.error_exit = JpegExit;
    s.error.mgr.emit_message = JpegMessage;
    s.error.message[0] = '\0';
    bool ok;
    try {
        ok = JpegReadBody(&s, file);
    } catch (const std::bad_alloc &) {
        jpeg_destroy_decompress(&s.info);
        throw;
    }
    const uint64_t w = s.info.image_width, h = s.info.image_height;
    const int components = s.info.output_components;
    const bool outOfMemory = !ok && s.error.mgr.msg_code == JERR_OUT_OF_MEMORY;
    jpeg_destroy_decompress(&s.info);
    if (outOfMemory) throw std::bad_alloc();
    picture->width = static_cast<int32_t>(w);
    picture->height = static_cast<int32_t>(h);
    if (s.tooLarge) return CheckSize(path, w, h, maxPixels, error);
    if (s.unsupported) {
        *error = path + ": unsupported JPEG colour space (only grey and RGB)";
        return false;
    }
    if (s.cancelled) {
        *error = path + ": cancelled";
        return false;
    }
    if (!ok) {
        *error = path + ": corrupt or truncated JPEG (" + s.error.message + ")";
        return false;
    }
    picture->channels = components;
    picture->bits = 8;
    picture->icc = std::move(s.icc);
    *orientation = s.orientation;
    return true;
}

struct JpegWriteState {
    jpeg_compress_struct info;
    JpegError error;
    bool cancelled = false;
    std::vector<uint8_t> row;
};

bool JpegWriteBody(JpegWriteState *s, FILE *file, const Picture &picture, const StoredRows &r, int quality,
                   CancelCheck cancel) {
    if (setjmp(s->error.jump)) return false;
    jpeg_create_compress(&s->info);
    jpeg_stdio_dest(&s->info, file);
    const bool grey = picture.channels <= 2;
    // 8-bit grey and colour go to the encoder as stored (blue first, a
    // fourth sample skipped); the rest through one row of 8-bit samples.
    const bool direct = !r.wide && (grey ? r.step == 1 : true);
    s->info.image_width = static_cast<JDIMENSION>(picture.bitmap.width);
    s->info.image_height = static_cast<JDIMENSION>(picture.bitmap.height);
    s->info.input_components = grey ? 1 : direct ? r.step : 3;
    s->info.in_color_space = grey ? JCS_GRAYSCALE : s->info.input_components == 4 ? JCS_EXT_BGRX : JCS_EXT_BGR;
    jpeg_set_defaults(&s->info);
    jpeg_set_quality(&s->info, quality, TRUE);
    jpeg_start_compress(&s->info, TRUE);
    if (!picture.icc.empty())
        jpeg_write_icc_profile(&s->info, picture.icc.data(), static_cast<unsigned int>(picture.icc.size()));
    const size_t w = size_t(picture.bitmap.width), out = grey ? 1 : 3, step = size_t(r.step);
    if (!direct) s->row.resize(w * out);
    for (int32_t y = 0; y < picture.bitmap.height; ++y) {
        if (cancel && cancel()) {
            s->cancelled = true;
            return false;
        }
        const uint8_t *src = r.pixels + size_t(y) * r.stride;
        JSAMPROW row = const_cast<JSAMPROW>(src);
        if (!direct) {
            // 16-bit samples keep their high byte.
            for (size_t x = 0; x < w; ++x)
                for (size_t c = 0; c < out; ++c) {
                    const size_t i = x * step + c;
                    s->row[x * out + c] =
                        r.wide ? static_cast<uint8_t>(reinterpret_cast<const uint16_t *>(src)[i] >> 8) : src[i];
                }
            row = s->row.data();
        }
        jpeg_write_scanlines(&s->info, &row, 1);
    }
    jpeg_finish_compress(&s->info);
    return true;
}

bool WriteJpeg(FILE *file, Picture *picture, int quality, CancelCheck cancel, std::string *message) {
    const StoredRows rows = RowsOf(picture);
    JpegWriteState s;
    s.info.err = jpeg_std_error(&s.error.mgr);
    s.error.mgr.error_exit = JpegExit;
    s.error.message[0] = '\0';
    const bool ok = JpegWriteBody(&s, file, *picture, rows, quality, cancel);
    const bool outOfMemory = !ok && s.error.mgr.msg_code == JERR_OUT_OF_MEMORY;
    jpeg_destroy_compress(&s.info);
    if (outOfMemory) throw std::bad_alloc();
    if (!ok) *message = s.cancelled ? "cancelled" : s.error.message;
    return ok;
}

// ---- PPM / PGM -------------------------------------------------------------

// The next header number, skipping white space and comments; -1 on failure.
int64_t PnmNumber(FILE *file) {
    // Blanks and comments may alternate, so the loop goes on until a character that starts
    // neither.
    int c = fgetc(file);
    while (true) {
        while (c == ' ' || c == '\t' || c == '\n' || c == '\r') c = fgetc(file);
        if (c != '#') break;
        while (c != '\n' && c != EOF) c = fgetc(file);
    }
    // End of file ends up here as well, since EOF is not a digit.
    if (c < '0' || c > '9') return -1;
    int64_t v = 0;
    while (c >= '0' && c <= '9') {
        v = v * 10 + (c - '0');
        // Checked after each digit, so v stays far below the limit of 64 bits however long the
        // number is.
        if (v > 0x7FFFFFFF) return -1;
        c = fgetc(file);
    }
    // Exactly one white-space character ends the header's last number.
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return -1;
    // The white space after the number has been consumed. After the third number the file
    // therefore stands at the first sample byte.
    return v;
}

// A row as the file holds it (big-endian when wide) turned into the
// bitmap's samples in place: scaled to the full range when the file's
// maximum is another, red and blue exchanged. False when a sample exceeds
// the maximum.
template <typename T>
bool PnmRowToStored(T *row, size_t count, int channels, uint32_t maxval) {
    constexpr uint32_t kFull = sizeof(T) == 2 ? 65535 : 255;
    if (sizeof(T) == 2 && kLittleEndian)
        for (size_t i = 0; i < count; ++i) row[i] = static_cast<T>(row[i] >> 8 | row[i] << 8);
    if (maxval != kFull)
        for (size_t i = 0; i < count; ++i) {
            const uint32_t v = row[i];
            if (v > maxval) return false;
            row[i] = static_cast<T>((v * kFull + maxval / 2) / maxval);
        }
    if (channels == 3) SwapRedBlue(row, count / 3, 3);
    return true;
}

bool ReadPnm(const std::string &path, FILE *file, uint64_t maxPixels, CancelCheck cancel, RowBlock *rows,
             Picture *picture, std::string *error) {
    char magic[2];
    if (fread(magic, 1, 2, file) != 2) {
        *error = path + ": truncated PNM header";
        return false;
    }
    if (magic[1] < '1' || magic[1] > '7') {
        *error = path + ": unsupported file format (PNG, JPEG, PPM/PGM, TIFF and WebP are read)";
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
    picture->width = static_cast<int32_t>(w);
    picture->height = static_cast<int32_t>(h);
    const bool wide = maxval > 255;
    const size_t count = size_t(w) * size_t(channels), bytes = count * (wide ? 2 : 1);
    rows->Start(uint32_t(w), uint32_t(h), channels * (wide ? 16 : 8));
    for (uint32_t y = 0; y < uint32_t(h); ++y) {
        if (cancel && cancel()) {
            *error = path + ": cancelled";
            return false;
        }
        uint8_t *row = rows->Row(y);
        if (fread(row, 1, bytes, file) != bytes) {
            *error = path + ": truncated PNM data";
            return false;
        }
        const bool fits = wide ? PnmRowToStored(reinterpret_cast<uint16_t *>(row), count, channels, uint32_t(maxval))
                               : PnmRowToStored(row, count, channels, uint32_t(maxval));
        if (!fits) {
            *error = path + ": corrupt PNM data (a sample above the maximum " + std::to_string(maxval) + ")";
            return false;
        }
    }
    picture->channels = channels;
    picture->bits = wide ? 16 : 8;
    return true;
}

// One output row from a stored one: grey (from grey, grey + alpha or colour
// by (2R + 5G + B) / 8) or RGB, big-endian when wide.
template <typename T>
void PnmRowFromStored(const T *src, size_t width, size_t step, bool toGrey, bool greyPixels, T *dst) {
    for (size_t x = 0; x < width; ++x, src += step) {
        if (toGrey) {
            *dst++ = greyPixels ? src[0] : static_cast<T>((2u * src[2] + 5u * src[1] + src[0]) / 8u);
        } else if (greyPixels) {
            dst[0] = dst[1] = dst[2] = src[0];
            dst += 3;
        } else {
            dst[0] = src[2], dst[1] = src[1], dst[2] = src[0];
            dst += 3;
        }
    }
}

bool WritePnm(FILE *file, Picture *picture, bool grey, CancelCheck cancel, std::string *message) {
    const StoredRows r = RowsOf(picture);
    const int32_t width = picture->bitmap.width, height = picture->bitmap.height;
    const size_t out = grey ? 1 : 3;
    // Grey and grey + alpha pictures hold equal samples; the grey is any of them.
    const bool greyPixels = picture->channels <= 2;
    fprintf(file, "P%c\n%d %d\n%u\n", grey ? '5' : '6', width, height, r.wide ? 65535u : 255u);
    const size_t bytes = size_t(width) * out * (r.wide ? 2 : 1);
    std::vector<uint8_t> row(bytes);
    for (int32_t y = 0; y < height; ++y) {
        if (cancel && cancel()) {
            *message = "cancelled";
            return false;
        }
        const uint8_t *src = r.pixels + size_t(y) * r.stride;
        const uint8_t *data = row.data();
        if (r.step == 1 && grey && !r.wide) {
            data = src; // as stored
        } else if (r.wide) {
            auto *dst = reinterpret_cast<uint16_t *>(row.data());
            PnmRowFromStored(reinterpret_cast<const uint16_t *>(src), size_t(width), size_t(r.step), grey, greyPixels, dst);
            if (kLittleEndian)
                for (size_t i = 0; i < bytes / 2; ++i) dst[i] = static_cast<uint16_t>(dst[i] >> 8 | dst[i] << 8);
        } else {
            PnmRowFromStored(src, size_t(width), size_t(r.step), grey, greyPixels, row.data());
        }
        if (fwrite(data, 1, bytes, file) != bytes) {
            *message = std::strerror(errno);
            return false;
        }
    }
    return true;
}

} // namespace

// Returns 1, upright, for data that is too short, malformed or without the tag, so a damaged Exif
// block does not stop the picture from being read.
int ExifOrientation(const uint8_t *data, size_t size) {
    static const uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    // 6 bytes of prefix and the 8-byte TIFF header are the least that can be read below.
    if (size < 6 + 8 || std::memcmp(data, kExif, 6) != 0) return 1;
    // Offsets inside the block count from the TIFF header, not from the prefix.
    const uint8_t *tiff = data + 6;
    const size_t n = size - 6;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
    // Neither reader checks bounds; the tests before each use make sure the bytes are there.
    auto u16 = [&](size_t at) { return little ? uint32_t(tiff[at] | tiff[at + 1] << 8) : uint32_t(tiff[at] << 8 | tiff[at + 1]); };
    auto u32 = [&](size_t at) { return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2); };
    // 42 is the fixed number in a TIFF header; reading it also confirms the byte order.
    if (u16(2) != 42) return 1;
    const size_t ifd = u32(4);
    // Written as a subtraction after the comparison so that a huge offset cannot wrap around.
    if (ifd > n || n - ifd < 2) return 1;
    const size_t entries = u16(ifd);
    for (size_t k = 0; k < entries; ++k) {
        // Entries are 12 bytes and follow the 2-byte count: with the directory at 8, entry 1
        // starts at 8 + 2 + 12 = 22.
        const size_t at = ifd + 2 + 12 * k;
        if (at > n || n - at < 12) return 1;
        // Orientation: one SHORT, held in the entry itself.
        if (u16(at) == 0x0112) {
            // Tag, type and count take the first 8 bytes of the entry. The value counts only if
            // the type is 3 (SHORT), the count is 1 and it lies between 1 and 8.
            const uint32_t v = u16(at + 8);
            return u16(at + 2) == 3 && u32(at + 4) == 1 && v >= 1 && v <= 8 ? int(v) : 1;
        }
    }
    return 1;
}

// Brings a name or extension to one spelling, "" if unknown. ppm, pgm and pnm stay apart because
// WriteImageAs chooses grey or colour by them.
std::string FormatName(const std::string &name) {
    const std::string e = Lower(name);
    if (e == "png" || e == "ppm" || e == "pgm" || e == "pnm" || e == "webp") return e;
    if (e == "jpg" || e == "jpeg") return "jpeg";
    if (e == "tif" || e == "tiff") return "tiff";
    return "";
}

std::string FormatOfPath(const std::string &path) { return FormatName(Extension(path)); }

const char *OutputFormatList() { return "png, jpeg, ppm, pgm, tiff, webp"; }

bool KnownOutputExtension(const std::string &path) { return !FormatOfPath(path).empty(); }

namespace {

// The stored picture of an Exif orientation turned into the one to be seen:
// the bitmap's view set to the one that undoes it, then copied upright. The
// view numbers name the turn that gives the view, Exif's the turn the
// stored picture needs, so the two quarter turns trade places.
void Orient(int orientation, Picture *picture) {
    if (orientation < 2 || orientation > 8) return;
    const int view = orientation == 6 ? 8 : orientation == 8 ? 6 : orientation;
    BitmapRecord &b = picture->bitmap;
    int rc = PlatChangeOrientation(nullptr, &b, PLAT_BITMAP_RECORD_SIZE, view, 0);
    BitmapRecord upright{};
    if (rc == RC_SUCCESS) rc = PlatCopyBitmapRect(&upright, &b, PLAT_BITMAP_RECORD_SIZE, 0, 0, b.width, b.height);
    if (rc != RC_SUCCESS) throw std::bad_alloc();
    picture->TakeBitmap(&upright);
    picture->width = b.width, picture->height = b.height;
}

bool ReadOpened(const std::string &path, FILE *file, int first, uint64_t maxPixels, CancelCheck cancel,
                bool autoOrient, Picture *picture, std::string *error) {
    RowBlock rows;
    int orientation = 1;
    bool ok;
    if (first == 0x89) ok = ReadPng(path, file, maxPixels, cancel, &rows, picture, error);
    else if (first == 0xFF) ok = ReadJpeg(path, file, maxPixels, cancel, &rows, picture, &orientation, error);
    else if (first == 'P') ok = ReadPnm(path, file, maxPixels, cancel, &rows, picture, error);
    else if (first == 'I' || first == 'M') ok = formats::ReadTiff(path, file, maxPixels, cancel, &rows, picture, error);
    else if (first == 'R') ok = formats::ReadWebp(path, file, maxPixels, cancel, &rows, picture, error);
    else {
        *error = path + ": unsupported file format (PNG, JPEG, PPM/PGM, TIFF and WebP are read)";
        return false;
    }
    if (!ok) return false;
    const int rc = rows.GiveTo(&picture->bitmap);
    if (rc == RC_OUT_OF_MEMORY) throw std::bad_alloc();
    if (rc != RC_SUCCESS) {
        *error = path + ": cannot make the bitmap (code " + std::to_string(rc) + ")";
        return false;
    }
    picture->made = true;
    if (autoOrient) Orient(orientation, picture);
    return true;
}

} // namespace

bool ReadPicture(const std::string &name, uint64_t maxPixels, Picture *picture, std::string *error, CancelCheck cancel,
                 bool autoOrient) {
    picture->Free();
    picture->width = picture->height = picture->channels = 0;
    picture->bits = 8;
    picture->icc.clear();
    const std::string path = name == "-" ? std::string("stdin") : name;
    const int fd = name == "-" ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0) : open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = path + ": cannot read (" + std::strerror(errno) + ")";
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        *error = path + ": is a directory, not an image file";
        return false;
    }
    FILE *file = fdopen(fd, "rb");
    if (!file) {
        close(fd);
        throw std::bad_alloc();
    }
    // The first byte tells the format and goes back with ungetc, which
    // every stream allows once: no seek, so pipes work.
    const int first = fgetc(file);
    bool ok = false;
    try {
        if (first == EOF) {
            *error = path + (ferror(file) ? ": cannot read (" + std::string(std::strerror(errno)) + ")" : ": empty file");
        } else {
            ungetc(first, file);
            ok = ReadOpened(path, file, first, maxPixels, cancel, autoOrient, picture, error);
        }
    } catch (...) {
        fclose(file);
        picture->Free();
        throw;
    }
    fclose(file);
    if (!ok) {
        // Keep the declared size for a message; drop what was read.
        picture->Free();
        picture->icc.clear();
    }
    return ok;
}

bool ReadImage(const std::string &name, uint64_t maxPixels, Image *image, std::string *error, CancelCheck cancel,
               bool autoOrient) {
    *image = Image{};
    Picture picture;
    const bool ok = ReadPicture(name, maxPixels, &picture, error, cancel, autoOrient);
    image->width = picture.width, image->height = picture.height;
    if (!ok) return false;
    Image like;
    like.channels = picture.channels;
    const int rc = BitmapToImage(&picture.bitmap, like, image);
    if (rc != RC_SUCCESS) throw std::bad_alloc();
    image->icc = std::move(picture.icc);
    return true;
}

bool WritePictureAs(FILE *file, const std::string &label, const std::string &format, Picture &picture, int quality,
                    std::string *error, CancelCheck cancel) {
    const std::string e = FormatName(format);
    if (e.empty()) {
        *error = label + ": unknown output format '" + format + "' (use " + OutputFormatList() + ")";
        return false;
    }
    std::string message;
    bool ok;
    if (e == "png") {
        ok = WritePng(file, &picture, cancel, &message);
    } else if (e == "jpeg") {
        ok = WriteJpeg(file, &picture, quality, cancel, &message);
    } else if (e == "tiff") {
        ok = formats::WriteTiff(file, &picture, cancel, &message);
    } else if (e == "webp") {
        ok = formats::WriteWebp(file, &picture, quality, cancel, &message);
    } else {
        ok = WritePnm(file, &picture, e == "pgm" || (e == "pnm" && picture.channels <= 2), cancel, &message);
    }
    if (fflush(file) != 0 && ok) {
        ok = false;
        message = std::strerror(errno);
    }
    if (!ok) *error = label + (message == "cancelled" ? ": cancelled" : ": cannot write (" + message + ")");
    return ok;
}

bool WriteImageAs(FILE *file, const std::string &label, const std::string &format, const Image &image, int quality,
                  std::string *error, CancelCheck cancel) {
    Picture picture;
    if (!FormatName(format).empty()) {
        const int rc = ImageToBitmap(image, &picture.bitmap);
        picture.made = rc == RC_SUCCESS;
        if (rc != RC_SUCCESS) throw std::bad_alloc();
        picture.channels = image.channels;
        picture.bits = image.bits;
        picture.icc = image.icc;
    }
    return WritePictureAs(file, label, format, picture, quality, error, cancel);
}

bool WriteImageTo(FILE *file, const std::string &path, const Image &image, int quality, std::string *error,
                  CancelCheck cancel) {
    // Checked before file is used, so WriteImage may pass a null file for an unknown extension to
    // get this message.
    if (!KnownOutputExtension(path)) {
        *error = path + ": unknown output format '." + Extension(path) + "' (use " + OutputFormatList() + ")";
        return false;
    }
    return WriteImageAs(file, path, FormatOfPath(path), image, quality, error, cancel);
}

bool WriteImage(const std::string &path, const Image &image, int quality, std::string *error, CancelCheck cancel) {
    // Done before fopen, which would create the file or empty an existing one.
    if (!KnownOutputExtension(path)) return WriteImageTo(nullptr, path, image, quality, error, cancel);
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) {
        *error = path + ": cannot write (" + std::strerror(errno) + ")";
        return false;
    }
    bool ok;
    try {
        ok = WriteImageTo(file, path, image, quality, error, cancel);
    } catch (...) {
        fclose(file);
        throw;
    }
    // Closing can still fail to write; the message is set only if no earlier error has one.
    if (fclose(file) != 0 && ok) {
        *error = path + ": cannot write (" + std::strerror(errno) + ")";
        ok = false;
    }
    return ok;
}

} // namespace fxcli
