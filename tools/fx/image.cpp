// Image files: PNG through libpng, JPEG through libjpeg, binary PPM/PGM;
// TIFF and WebP in image_formats.cpp.
//
// Both C libraries report errors by longjmp; each reader and writer keeps
// its state in a struct owned by the caller and does its setjmp in a small
// function that holds no C++ object of its own, so none is skipped.
//
// Readers store rows as they arrive, never the declared size up front: a
// short file that claims a huge picture fails at about its own size. They
// never seek, so a pipe will do as input.
#include "image.h"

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

#include "image_formats.h"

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
    // The file belongs to the caller. The state itself sits in the frame of ReadPng or WritePng,
    // so what is stored here is still valid after a longjmp out of the body function.
    FILE *file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Stays empty until PngError fills it; PngOutOfMemory relies on that.
    std::string message;
    uint64_t maxPixels = 0;
    // May be null, which means the work cannot be cancelled.
    CancelCheck cancel = nullptr;
    bool tooLarge = false, cancelled = false;
    uint32_t width = 0, height = 0;
    // When reading, the values after libpng's conversions, not those in the file's header.
    int channels = 0, bits = 0;
    std::vector<uint8_t> row;
    // Set by the reader only, as source is by the writer only; neither is owned.
    Image *image = nullptr;
    std::vector<uint16_t> passes; // an interlaced file's seven reduced images, one after another
    const Image *source = nullptr;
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

// Appends one decoded row of `count` pixels to out.
void AppendPngRow(const PngState &s, uint32_t count, std::vector<uint16_t> *out) {
    // For an interlaced pass, count is the width of that pass, so only the front part of the row
    // buffer is used.
    const size_t n = size_t{count} * static_cast<size_t>(s.channels);
    const size_t at = out->size();
    out->resize(at + n);
    uint16_t *dst = out->data() + at;
    const uint8_t *src = s.row.data();
    // PNG stores the high byte first: bytes 0x12 0x34 become 0x1234.
    if (s.bits == 16) {
        for (size_t i = 0; i < n; ++i) dst[i] = static_cast<uint16_t>(src[2 * i] << 8 | src[2 * i + 1]);
    } else {
        // Samples of 8 bits keep their value 0 to 255 in the wider type; the bits field tells the
        // two cases apart.
        for (size_t i = 0; i < n; ++i) dst[i] = src[i];
    }
}

// Reads the whole file into the state and the image. False means an error, a size over the limit
// or a cancel, which ReadPng tells apart by the flags and the message.
bool PngReadBody(PngState *s) {
    // A libpng error in any call below comes back to this line with a nonzero value.
    if (setjmp(png_jmpbuf(s->png))) return false;
    png_init_io(s->png, s->file);
    // Raises libpng's own limit on width and height, so that maxPixels decides.
    png_set_user_limits(s->png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_read_info(s->png, s->info);
    const uint32_t w = png_get_image_width(s->png, s->info);
    const uint32_t h = png_get_image_height(s->png, s->info);
    // Tested before a row is read. Both factors are 32 bits wide, so the 64-bit product is exact.
    if (uint64_t{w} * h > s->maxPixels || w == 0 || h == 0) {
        s->width = w, s->height = h, s->tooLarge = true;
        return false;
    }
    const int type = png_get_color_type(s->png, s->info);
    // The conversions leave samples of 8 or 16 bits. Palette entries become RGB, and small grey
    // depths are stretched to the full range, so a 1-bit 1 becomes 255.
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s->png);
    if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(s->png, s->info) < 8)
        png_set_expand_gray_1_2_4_to_8(s->png);
    // A transparency chunk becomes a real alpha channel, which raises the channel count read
    // below.
    if (png_get_valid(s->png, s->info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(s->png);
    png_charp iccName = nullptr;
    int iccCompression = 0;
    png_bytep icc = nullptr;
    png_uint_32 iccSize = 0;
    // The profile bytes belong to libpng and go away with its structures, so they are copied.
    if (png_get_iCCP(s->png, s->info, &iccName, &iccCompression, &icc, &iccSize) && icc && iccSize)
        s->image->icc.assign(icc, icc + iccSize);
    // No interlace handling: an interlaced file's passes arrive as the small
    // images they are, and only a complete file is spread into the picture.
    const bool interlaced = png_get_interlace_type(s->png, s->info) != PNG_INTERLACE_NONE;
    // Must follow the conversion requests and come before the channel, depth and row size queries,
    // which otherwise describe the file's format instead of the converted one.
    png_read_update_info(s->png, s->info);
    s->width = w, s->height = h;
    s->channels = png_get_channels(s->png, s->info);
    s->bits = png_get_bit_depth(s->png, s->info);
    s->image->width = static_cast<int32_t>(w);
    s->image->height = static_cast<int32_t>(h);
    // Sized for a full row; the rows of interlaced passes are no longer than that.
    s->row.resize(png_get_rowbytes(s->png, s->info));
    // An interlaced PNG has seven passes, a plain one is read as a single pass of full size.
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        // In a 1 x 1 picture only pass 0 has a pixel; the other passes have no columns or no rows.
        const uint32_t cols = interlaced ? PNG_PASS_COLS(w, pass) : w;
        const uint32_t rows = interlaced ? PNG_PASS_ROWS(h, pass) : h;
        if (cols == 0 || rows == 0) continue; // the decoder skips empty passes too
        for (uint32_t y = 0; y < rows; ++y) {
            // Asked once per row, so a cancel takes effect without waiting for the rest of the
            // file.
            if (s->cancel && s->cancel()) {
                s->cancelled = true;
                return false;
            }
            png_read_row(s->png, s->row.data(), nullptr);
            AppendPngRow(*s, cols, interlaced ? &s->passes : &s->image->samples);
        }
    }
    // Reads on to the end chunk, so a file cut off after its last row is still reported as
    // truncated.
    png_read_end(s->png, nullptr);
    return true;
}

// The reduced images of the seven passes into their places in the picture.
void SpreadPasses(PngState *s) {
    // Called only after the whole file was read. An 8 x 8 picture has passes of 1, 1, 2, 4, 8, 16
    // and 32 pixels, 64 together, so each place is filled exactly once.
    const size_t c = static_cast<size_t>(s->channels);
    // Still empty until now, because interlaced rows were collected in passes.
    s->image->samples.resize(size_t{s->width} * s->height * c);
    const uint16_t *src = s->passes.data();
    for (int pass = 0; pass < 7; ++pass) {
        const uint32_t cols = PNG_PASS_COLS(s->width, pass), rows = PNG_PASS_ROWS(s->height, pass);
        // Skips the same passes as PngReadBody; src would otherwise lose its place.
        if (cols == 0 || rows == 0) continue;
        for (uint32_t y = 0; y < rows; ++y)
            for (uint32_t x = 0; x < cols; ++x, src += c) {
                const size_t at = (size_t{PNG_ROW_FROM_PASS_ROW(y, pass)} * s->width + PNG_COL_FROM_PASS_COL(x, pass)) * c;
                for (size_t k = 0; k < c; ++k) s->image->samples[at + k] = src[k];
            }
    }
    // Swapping with an empty vector gives the memory back, which clear would not have to do.
    std::vector<uint16_t>().swap(s->passes);
}

// Runs the body, releases libpng's structures, then turns the state into a result. Channels and
// bits go into the image only on success.
bool ReadPng(const std::string &path, FILE *file, uint64_t maxPixels, CancelCheck cancel, Image *image,
             std::string *error) {
    PngState s;
    s.file = file;
    s.maxPixels = maxPixels;
    s.cancel = cancel;
    s.image = image;
    // The address of s is what PngError gets back through png_get_error_ptr.
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, PngError, PngWarning);
    if (s.png) s.info = png_create_info_struct(s.png);
    bool ok;
    try {
        ok = s.png && s.info && PngReadBody(&s);
        if (ok && !s.passes.empty()) SpreadPasses(&s);
    } catch (const std::bad_alloc &) {
        // A vector that could not grow throws past the normal clean-up, so the structures are
        // released here before the exception goes on.
        png_destroy_read_struct(&s.png, &s.info, nullptr);
        throw;
    }
    png_destroy_read_struct(&s.png, &s.info, nullptr);
    // Running out of memory is thrown, not reported as a corrupt file.
    if (!ok && PngOutOfMemory(s)) throw std::bad_alloc();
    // The same limits fail again in CheckSize, so this returns false with the message set.
    if (s.tooLarge) return CheckSize(path, s.width, s.height, maxPixels, error);
    if (s.cancelled) {
        *error = path + ": cancelled";
        return false;
    }
    if (!ok) {
        *error = path + ": corrupt or truncated PNG (" + s.message + ")";
        return false;
    }
    image->channels = s.channels;
    image->bits = s.bits;
    return true;
}

// Writes header, profile and rows; the counterpart of PngReadBody with the same way of returning
// after an error.
bool PngWriteBody(PngState *s) {
    if (setjmp(png_jmpbuf(s->png))) return false;
    png_init_io(s->png, s->file);
    // Indexed by the channel count, 1 to 4; entry 0 only fills the place.
    static constexpr int kTypes[5] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                      PNG_COLOR_TYPE_RGB_ALPHA};
    png_set_IHDR(s->png, s->info, s->width, s->height, s->bits, kTypes[s->channels], PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!s->source->icc.empty()) {
        // A profile libpng finds unfit for the picture (a colour profile on a
        // grey one) is left out with a warning instead of failing the write.
        png_set_benign_errors(s->png, 1);
        png_set_iCCP(s->png, s->info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, s->source->icc.data(),
                     static_cast<png_uint_32>(s->source->icc.size()));
    }
    png_write_info(s->png, s->info);
    const size_t n = size_t{s->width} * static_cast<size_t>(s->channels);
    for (uint32_t y = 0; y < s->height; ++y) {
        // A cancel stops the encoder between rows instead of after the last.
        if (s->cancel && s->cancel()) {
            s->cancelled = true;
            return false;
        }
        const uint16_t *src = s->source->samples.data() + n * y;
        // High byte first again, so 0x1234 goes out as 0x12, 0x34.
        if (s->bits == 16) {
            for (size_t i = 0; i < n; ++i) {
                s->row[2 * i] = static_cast<uint8_t>(src[i] >> 8);
                s->row[2 * i + 1] = static_cast<uint8_t>(src[i]);
            }
        } else {
            for (size_t i = 0; i < n; ++i) s->row[i] = static_cast<uint8_t>(src[i]);
        }
        png_write_row(s->png, s->row.data());
    }
    png_write_end(s->png, nullptr);
    return true;
}

// Needs no try block around the body: the row buffer is allocated before libpng's structures
// exist, and the body does not grow any vector.
bool WritePng(FILE *file, const Image &image, CancelCheck cancel, std::string *message) {
    PngState s;
    s.file = file;
    s.cancel = cancel;
    s.source = &image;
    s.width = static_cast<uint32_t>(image.width);
    s.height = static_cast<uint32_t>(image.height);
    s.channels = image.channels;
    s.bits = image.bits;
    s.row.resize(size_t{s.width} * static_cast<size_t>(s.channels) * (s.bits == 16 ? 2 : 1));
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, PngError, PngWarning);
    if (s.png) s.info = png_create_info_struct(s.png);
    const bool ok = s.png && s.info && PngWriteBody(&s);
    png_destroy_write_struct(&s.png, &s.info);
    if (!ok && !s.cancelled && PngOutOfMemory(s)) throw std::bad_alloc();
    // The text "cancelled" is what WriteImageAs compares against to choose its wording.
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
    // 1 means upright, which is also what ExifOrientation returns when it finds nothing usable.
    int orientation = 1;
    // The profile waits here and is moved into the image once the read has succeeded.
    std::vector<uint8_t> row, icc;
    Image *image = nullptr;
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

// Decodes the file row by row into the image's samples. Like PngReadBody it returns false for
// several reasons, which ReadJpeg sorts out.
bool JpegReadBody(JpegReadState *s, FILE *file) {
    // Set before the decompressor is created, since creating it can already report an error.
    if (setjmp(s->error.jump)) return false;
    jpeg_create_decompress(&s->info);
    jpeg_stdio_src(&s->info, file);
    // Markers are kept only if asked for before the header is read. 0xFFFF covers the longest one.
    jpeg_save_markers(&s->info, JPEG_APP0 + 1, 0xFFFF); // Exif
    jpeg_save_markers(&s->info, JPEG_APP0 + 2, 0xFFFF); // ICC profile
    jpeg_read_header(&s->info, TRUE);
    // Goes through the saved markers until one gives an orientation other than 1; later ones are
    // then not looked at.
    for (jpeg_saved_marker_ptr m = s->info.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && s->orientation == 1) s->orientation = ExifOrientation(m->data, m->data_length);
    JOCTET *icc = nullptr;
    unsigned int iccSize = 0;
    if (jpeg_read_icc_profile(&s->info, &icc, &iccSize) && icc) TakeProfile(icc, iccSize, &s->icc);
    const uint64_t w = s->info.image_width, h = s->info.image_height;
    // Checked between the header and jpeg_start_decompress, which is where the large buffers are
    // allocated.
    if (w * h > s->maxPixels || w == 0 || h == 0) {
        s->tooLarge = true;
        return false;
    }
    // The output is either one grey sample or three RGB samples per pixel; other colour spaces,
    // such as CMYK, are turned down.
    if (s->info.jpeg_color_space == JCS_GRAYSCALE) {
        s->info.out_color_space = JCS_GRAYSCALE;
    } else if (s->info.jpeg_color_space == JCS_YCbCr || s->info.jpeg_color_space == JCS_RGB) {
        s->info.out_color_space = JCS_RGB;
    } else {
        s->unsupported = true;
        return false;
    }
    s->image->width = static_cast<int32_t>(w);
    s->image->height = static_cast<int32_t>(h);
    // A multi-scan file is taken in whole here, into the decoder's own
    // coefficient buffer for the declared size.
    jpeg_start_decompress(&s->info);
    const size_t rowBytes = size_t{s->info.output_width} * static_cast<size_t>(s->info.output_components);
    s->row.resize(rowBytes);
    // libjpeg advances output_scanline itself as rows are read.
    while (s->info.output_scanline < s->info.output_height) {
        if (s->cancel && s->cancel()) {
            s->cancelled = true;
            return false;
        }
        JSAMPROW row = s->row.data();
        jpeg_read_scanlines(&s->info, &row, 1);
        std::vector<uint16_t> &samples = s->image->samples;
        const size_t at = samples.size();
        samples.resize(at + rowBytes);
        // Rows are appended as 8-bit values in 16-bit samples, without scaling.
        for (size_t i = 0; i < rowBytes; ++i) samples[at + i] = s->row[i];
    }
    // Finishing reads to the end of the image, so trouble there still fails the read.
    jpeg_finish_decompress(&s->info);
    return true;
}

bool ReadJpeg(const std::string &path, FILE *file, uint64_t maxPixels, CancelCheck cancel, bool autoOrient,
              Image *image, std::string *error) {
    JpegReadState s;
    s.maxPixels = maxPixels;
    s.cancel = cancel;
    s.image = image;
    // The error manager has to be in place before the body calls jpeg_create_decompress, which may
    // need it.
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
    // Copied out for the messages and the image, because the decompressor is destroyed below.
    const uint64_t w = s.info.image_width, h = s.info.image_height;
    const int components = s.info.output_components;
    // libjpeg reports failed allocations through its error handler; the message code tells them
    // from bad data.
    const bool outOfMemory = !ok && s.error.mgr.msg_code == JERR_OUT_OF_MEMORY;
    jpeg_destroy_decompress(&s.info);
    if (outOfMemory) throw std::bad_alloc();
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
    image->channels = components;
    image->bits = 8;
    image->icc = std::move(s.icc);
    // Comes after the channel count is set, which ApplyOrientation uses to move whole pixels.
    if (autoOrient) ApplyOrientation(s.orientation, image);
    return true;
}

struct JpegWriteState {
    jpeg_compress_struct info;
    JpegError error;
    bool cancelled = false;
    std::vector<uint8_t> row;
};

// Images with alpha lose it here: 2 channels are written as grey, 4 as RGB.
bool JpegWriteBody(JpegWriteState *s, FILE *file, const Image &image, int quality, CancelCheck cancel) {
    if (setjmp(s->error.jump)) return false;
    jpeg_create_compress(&s->info);
    jpeg_stdio_dest(&s->info, file);
    const bool grey = image.channels <= 2;
    s->info.image_width = static_cast<JDIMENSION>(image.width);
    s->info.image_height = static_cast<JDIMENSION>(image.height);
    // jpeg_set_defaults chooses its settings from the input colour space, so that must be set
    // first.
    s->info.input_components = grey ? 1 : 3;
    s->info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&s->info);
    jpeg_set_quality(&s->info, quality, TRUE);
    jpeg_start_compress(&s->info, TRUE);
    // The profile has to go between jpeg_start_compress and the first scanline.
    if (!image.icc.empty())
        jpeg_write_icc_profile(&s->info, image.icc.data(), static_cast<unsigned int>(image.icc.size()));
    const int out = grey ? 1 : 3;
    // 16-bit samples keep their high byte: 0xABCD becomes 0xAB.
    const int shift = image.bits == 16 ? 8 : 0;
    s->row.resize(size_t(image.width) * size_t(out));
    for (int32_t y = 0; y < image.height; ++y) {
        if (cancel && cancel()) {
            s->cancelled = true;
            return false;
        }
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

// Leaves emit_message at libjpeg's default, unlike the reader, so a warning does not stop the
// write.
bool WriteJpeg(FILE *file, const Image &image, int quality, CancelCheck cancel, std::string *message) {
    JpegWriteState s;
    s.info.err = jpeg_std_error(&s.error.mgr);
    s.error.mgr.error_exit = JpegExit;
    s.error.message[0] = '\0';
    const bool ok = JpegWriteBody(&s, file, image, quality, cancel);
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

bool ReadPnm(const std::string &path, FILE *file, uint64_t maxPixels, CancelCheck cancel, Image *image,
             std::string *error) {
    char magic[2];
    if (fread(magic, 1, 2, file) != 2) {
        *error = path + ": truncated PNM header";
        return false;
    }
    // ReadImage has only seen the P; a second byte outside 1 to 7 means the file is not PNM at
    // all.
    if (magic[1] < '1' || magic[1] > '7') {
        *error = path + ": unsupported file format (PNG, JPEG, PPM/PGM, TIFF and WebP are read)";
        return false;
    }
    if (magic[1] != '5' && magic[1] != '6') {
        *error = path + ": unsupported PNM kind P" + std::string(1, magic[1]) + " (only binary P5 and P6)";
        return false;
    }
    const int channels = magic[1] == '5' ? 1 : 3;
    // The declarators are evaluated from left to right, which is the order of the numbers in the
    // header.
    const int64_t w = PnmNumber(file), h = PnmNumber(file), maxval = PnmNumber(file);
    // A maximum of 0 is refused too, as it would be a divisor below.
    if (w < 0 || h < 0 || maxval < 1 || maxval > 65535) {
        *error = path + ": corrupt or truncated PNM header";
        return false;
    }
    if (!CheckSize(path, uint64_t(w), uint64_t(h), maxPixels, error)) return false;
    image->width = static_cast<int32_t>(w);
    image->height = static_cast<int32_t>(h);
    const bool wide = maxval > 255;
    const size_t count = size_t(w) * size_t(channels);
    // One row only. Maxima above 255 take two bytes per sample, high byte first.
    std::vector<uint8_t> raw(count * (wide ? 2 : 1));
    const uint32_t full = wide ? 65535 : 255;
    for (int64_t y = 0; y < h; ++y) {
        if (cancel && cancel()) {
            *error = path + ": cancelled";
            return false;
        }
        if (fread(raw.data(), 1, raw.size(), file) != raw.size()) {
            *error = path + ": truncated PNM data";
            return false;
        }
        const size_t at = image->samples.size();
        image->samples.resize(at + count);
        for (size_t i = 0; i < count; ++i) {
            uint32_t v = wide ? uint32_t(raw[2 * i] << 8 | raw[2 * i + 1]) : raw[i];
            // Checked before scaling, so that the result stays within the full range.
            if (v > uint32_t(maxval)) {
                *error = path + ": corrupt PNM data (a sample above the maximum " + std::to_string(maxval) + ")";
                return false;
            }
            // Stretches to 255 or 65535 with rounding: 50 of 100 gives (50 * 255 + 50) / 100 =
            // 128. Even with a maximum of 65534 the sum fits in 32 bits.
            if (uint32_t(maxval) != full) v = (v * full + uint32_t(maxval) / 2) / uint32_t(maxval);
            image->samples[at + i] = static_cast<uint16_t>(v);
        }
    }
    image->channels = channels;
    image->bits = wide ? 16 : 8;
    return true;
}

// Alpha is not written. A grey image written as colour repeats its sample three times, and a
// colour image written as grey is reduced below.
bool WritePnm(FILE *file, const Image &image, bool grey, CancelCheck cancel, std::string *message) {
    const int out = grey ? 1 : 3;
    const bool wide = image.bits == 16;
    fprintf(file, "P%c\n%d %d\n%u\n", grey ? '5' : '6', image.width, image.height, wide ? 65535u : 255u);
    std::vector<uint8_t> row(size_t(image.width) * size_t(out) * (wide ? 2 : 1));
    for (int32_t y = 0; y < image.height; ++y) {
        if (cancel && cancel()) {
            *message = "cancelled";
            return false;
        }
        const uint16_t *src = image.samples.data() + size_t(y) * size_t(image.width) * size_t(image.channels);
        size_t k = 0;
        for (int32_t x = 0; x < image.width; ++x) {
            const uint16_t *p = src + size_t(x) * size_t(image.channels);
            uint32_t v[3];
            if (image.channels <= 2) {
                v[0] = v[1] = v[2] = p[0];
            } else if (grey) {
                // The weights add up to 8, so white stays white. (200, 100, 50) gives 950 / 8 =
                // 118, rounded down.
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

// Rearranges the samples so that the picture is stored upright. 1 and values outside the range
// leave it alone.
void ApplyOrientation(int orientation, Image *image) {
    if (orientation < 2 || orientation > 8) return;
    const size_t w = size_t(image->width), h = size_t(image->height), c = size_t(image->channels);
    // Orientations 5 to 8 store the picture on its side.
    const bool turned = orientation >= 5;
    // The shown size; a picture on its side swaps width and height.
    const size_t ow = turned ? h : w, oh = turned ? w : h;
    // A second buffer is needed because pixels not yet copied would be overwritten in place.
    std::vector<uint16_t> out(image->samples.size());
    for (size_t y = 0; y < oh; ++y)
        for (size_t x = 0; x < ow; ++x) {
            // The stored pixel shown at (x, y).
            size_t sx = x, sy = y;
            switch (orientation) {
            case 2: sx = w - 1 - x; break;
            case 3: sx = w - 1 - x, sy = h - 1 - y; break;
            case 4: sy = h - 1 - y; break;
            case 5: sx = y, sy = x; break;
            // A quarter turn clockwise. For a stored 3 x 2 picture, shown pixel (0, 0) comes from
            // (0, 1), the bottom left corner.
            case 6: sx = y, sy = h - 1 - x; break;
            case 7: sx = w - 1 - y, sy = h - 1 - x; break;
            case 8: sx = w - 1 - y, sy = x; break;
            }
            std::memcpy(&out[(y * ow + x) * c], &image->samples[(sy * w + sx) * c], c * sizeof(uint16_t));
        }
    image->samples.swap(out);
    image->width = static_cast<int32_t>(ow);
    image->height = static_cast<int32_t>(oh);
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

// Opens the file or standard input, picks a reader by the first byte and closes the file again on
// every way out. Bad files give false and a message; lack of memory is thrown.
bool ReadImage(const std::string &name, uint64_t maxPixels, Image *image, std::string *error, CancelCheck cancel,
               bool autoOrient) {
    *image = Image{};
    const std::string path = name == "-" ? std::string("stdin") : name;
    // Standard input is duplicated, so the fclose below closes the copy and leaves descriptor 0
    // open.
    const int fd = name == "-" ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0) : open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = path + ": cannot read (" + std::strerror(errno) + ")";
        return false;
    }
    struct stat st {};
    // Opening a directory for reading succeeds, so it is caught here to give a clear message.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        *error = path + ": is a directory, not an image file";
        return false;
    }
    FILE *file = fdopen(fd, "rb");
    if (!file) {
        // Until fdopen succeeds the descriptor is still ours to close; afterwards fclose does it.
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
            if (first == 0x89) ok = ReadPng(path, file, maxPixels, cancel, image, error);
            else if (first == 0xFF) ok = ReadJpeg(path, file, maxPixels, cancel, autoOrient, image, error);
            else if (first == 'P') ok = ReadPnm(path, file, maxPixels, cancel, image, error);
            else if (first == 'I' || first == 'M') ok = formats::ReadTiff(path, file, maxPixels, cancel, image, error);
            else if (first == 'R') ok = formats::ReadWebp(path, file, maxPixels, cancel, image, error);
            else *error = path + ": unsupported file format (PNG, JPEG, PPM/PGM, TIFF and WebP are read)";
        }
    } catch (...) {
        fclose(file);
        throw;
    }
    fclose(file);
    if (!ok) {
        // Keep the declared size for a message; drop what was read.
        std::vector<uint16_t>().swap(image->samples);
        image->icc.clear();
    }
    return ok;
}

// Writes in the named format and leaves the file open for the caller. For pnm the channel count
// decides between grey and colour, while pgm and ppm fix it.
bool WriteImageAs(FILE *file, const std::string &label, const std::string &format, const Image &image, int quality,
                  std::string *error, CancelCheck cancel) {
    const std::string e = FormatName(format);
    if (e.empty()) {
        *error = label + ": unknown output format '" + format + "' (use " + OutputFormatList() + ")";
        return false;
    }
    std::string message;
    bool ok;
    if (e == "png") ok = WritePng(file, image, cancel, &message);
    else if (e == "jpeg") ok = WriteJpeg(file, image, quality, cancel, &message);
    else if (e == "tiff") ok = formats::WriteTiff(file, image, cancel, &message);
    else if (e == "webp") ok = formats::WriteWebp(file, image, quality, cancel, &message);
    else ok = WritePnm(file, image, e == "pgm" || (e == "pnm" && image.channels <= 2), cancel, &message);
    // Flushed here so that a failed write of buffered data is reported. An earlier error keeps its
    // own message.
    if (fflush(file) != 0 && ok) {
        ok = false;
        message = std::strerror(errno);
    }
    if (!ok) *error = label + (message == "cancelled" ? ": cancelled" : ": cannot write (" + message + ")");
    return ok;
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
