// TIFF through libtiff and WebP through libwebp, both over bytes in memory:
// libtiff seeks, and the WebP decoder takes a whole bitstream. Both decode
// into the bitmap's rows and encode from them.
//
// libtiff is driven through client procedures on a byte vector; nothing
// may unwind through its C frames, so the procedures catch their own
// allocation failures and report them after the library returns.
#include "image_formats.h"

#include <algorithm>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <new>

#include <tiffio.h>
#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include "rows.h"

namespace fxcli::formats {
namespace {

// Decodes TIFF and WebP files into a bitmap's rows and encodes a bitmap back, holding the whole
// encoded file in memory. The readers drain the stream, check the declared size against the pixel
// limit before they ask for row storage, then put samples blue first into the RowBlock. The
// writers take the bitmap's rows through RowsOf, encode into memory and send the finished bytes to
// the stream last, so a failed or cancelled encode writes nothing. Ordinary failures return false
// with a message, while running out of memory is thrown as std::bad_alloc.
constexpr size_t kChunk = 1 << 16;

// The rest of the stream; false when it cannot be read or a cancel arrives.
bool ReadAll(FILE *file, CancelCheck cancel, std::vector<uint8_t> *bytes, bool *cancelled, std::string *why) {
    // Each round grows the vector by a chunk, reads into the new part and trims it to what
    // arrived. A 100000-byte file takes two rounds, of 65536 and 34464 bytes; one of exactly 65536
    // needs a second, empty read to find the end.
    while (true) {
        if (cancel && cancel()) {
            *cancelled = true;
            return false;
        }
        const size_t at = bytes->size();
        bytes->resize(at + kChunk);
        const size_t n = fread(bytes->data() + at, 1, kChunk, file);
        bytes->resize(at + n);
        // fread returns less than it was asked for only at the end of the stream or on an error,
        // and ferror tells the two apart.
        if (n < kChunk) {
            if (ferror(file)) {
                *why = std::strerror(errno);
                return false;
            }
            return true;
        }
    }
}

bool WriteAll(FILE *file, const uint8_t *data, size_t size, std::string *message) {
    // A size of zero succeeds without touching the stream or data, which may then be null.
    if (size != 0 && fwrite(data, 1, size, file) != size) {
        *message = std::strerror(errno);
        return false;
    }
    return true;
}

std::string SizeText(uint64_t w, uint64_t h) { return std::to_string(w) + " x " + std::to_string(h); }

// The readers call this before allocating pixel storage, so a header that declares a huge size
// costs no memory for pixels.
bool CheckPixels(const std::string &path, uint64_t w, uint64_t h, uint64_t maxPixels, std::string *error) {
    if (w == 0 || h == 0) {
        *error = path + ": the image has no pixels (" + SizeText(w, h) + ")";
        return false;
    }
    // The side limits come first so that the product cannot overflow: two sides of at most 2^31 -
    // 1 multiply to less than 2^62. They also keep both sides within int32_t.
    if (w > 0x7FFFFFFF || h > 0x7FFFFFFF || w * h > maxPixels) {
        *error = path + ": " + SizeText(w, h) + " pixels is more than the limit of " + std::to_string(maxPixels) +
                 " (raise it with --max-pixels)";
        return false;
    }
    return true;
}

// ---- TIFF ------------------------------------------------------------------

struct TiffFile {
    // Borrowed from the caller; the vector must live until the TIFF handle is closed, since
    // closing can still write.
    std::vector<uint8_t> *bytes = nullptr;
    uint64_t pos = 0;
    // Set by TiffWrite in place of an exception, and turned into std::bad_alloc once control is
    // back in C++ code.
    bool outOfMemory = false;
    std::string message; // the library's first error
};

TiffFile *Of(thandle_t h) { return static_cast<TiffFile *>(h); }

tmsize_t TiffRead(thandle_t h, void *buffer, tmsize_t size) {
    TiffFile *f = Of(h);
    // Reading at or past the end gives 0 bytes, and a read that crosses the end is cut short: at
    // position 90 of 100, a request for 20 returns 10. The library sees the short count and
    // reports the truncation itself.
    if (size < 0 || f->pos >= f->bytes->size()) return 0;
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(size), f->bytes->size() - f->pos);
    std::memcpy(buffer, f->bytes->data() + f->pos, n);
    f->pos += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t TiffWrite(thandle_t h, void *buffer, tmsize_t size) {
    TiffFile *f = Of(h);
    if (size < 0) return -1;
    const uint64_t end = f->pos + static_cast<uint64_t>(size);
    try {
        // The vector grows but never shrinks here, so writing over earlier bytes, as when the
        // library goes back to fill in an offset, keeps what follows them. After a seek past the
        // end, the gap is filled with zeros.
        if (end > f->bytes->size()) f->bytes->resize(end);
    } catch (const std::bad_alloc &) {
        f->outOfMemory = true;
        return -1;
    }
    std::memcpy(f->bytes->data() + f->pos, buffer, static_cast<size_t>(size));
    f->pos = end;
    return size;
}

toff_t TiffSeek(thandle_t h, toff_t offset, int whence) {
    TiffFile *f = Of(h);
    // SEEK_SET keeps a base of 0. With unsigned wrap-around, a move by -10 from position 100
    // arrives as 2^64 - 10 and lands on 90. The position may pass the end; TiffRead and TiffWrite
    // deal with that.
    uint64_t base = 0;
    if (whence == SEEK_CUR) base = f->pos;
    else if (whence == SEEK_END) base = f->bytes->size();
    // Offsets come unsigned; a backward seek from the current position wraps.
    f->pos = base + offset;
    return f->pos;
}

// Nothing to release: the byte vector belongs to the function that opened the handle.
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return Of(h)->bytes->size(); }
// Returning 0 says that the file cannot be mapped, so the library goes through TiffRead.
int TiffMap(thandle_t, tdata_t *, toff_t *) { return 0; }
void TiffUnmap(thandle_t, tdata_t, toff_t) {}

int TiffError(TIFF *, void *user, const char *module, const char *format, va_list args) {
    auto *f = static_cast<TiffFile *>(user);
    // Later errors do not replace the first one. Text beyond 255 characters is cut by vsnprintf.
    if (f->message.empty()) {
        char text[256];
        vsnprintf(text, sizeof text, format, args);
        f->message = text;
        if (module && *module) f->message = std::string(module) + ": " + f->message;
    }
    // A non-zero result marks the error as handled, so the library does not pass it on to its
    // global handler, which could print to stderr.
    return 1;
}

// Warnings are dropped and, being marked as handled, do not reach the global handler either.
int TiffWarning(TIFF *, void *, const char *, const char *, va_list) { return 1; }

// Opens the bytes; the handle closes itself.
class Tiff {
  public:
    // Opening can fail without an exception: get() is then null and the reason is in
    // file->message. The TiffFile is handed to the callbacks by pointer, so it must outlive this
    // object.
    Tiff(const char *name, const char *mode, TiffFile *file) {
        TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
        if (!options) throw std::bad_alloc();
        TIFFOpenOptionsSetErrorHandlerExtR(options, TiffError, file);
        TIFFOpenOptionsSetWarningHandlerExtR(options, TiffWarning, file);
        tif_ = TIFFClientOpenExt(name, mode, file, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                                 TiffUnmap, options);
        TIFFOpenOptionsFree(options);
    }
    Tiff(const Tiff &) = delete;
    Tiff &operator=(const Tiff &) = delete;
    ~Tiff() { Close(); }
    TIFF *get() const { return tif_; }
    // Clearing the pointer makes a second call harmless, so the destructor can follow an explicit
    // Close.
    void Close() {
        if (tif_) TIFFClose(tif_);
        tif_ = nullptr;
    }

  private:
    TIFF *tif_ = nullptr;
};

// The defaults stand where a tag is absent and the library supplies no value; a size left at 0 is
// refused by CheckPixels.
struct TiffLayout {
    uint32_t width = 0, height = 0;
    uint16_t samples = 1, bits = 1, photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG;
    uint16_t format = SAMPLEFORMAT_UINT, extra = 0;
};

// Grey or RGB of 8 or 16 unsigned bits, one or no alpha, interleaved in
// strips or tiles: read as stored, a row or a band of tiles at a time.
// Anything else goes through the library's RGBA conversion.
bool Direct(const TiffLayout &l) {
    const bool grey = l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_MINISWHITE;
    const bool rgb = l.photometric == PHOTOMETRIC_RGB;
    // The value 3 also covers photometrics that are neither grey nor RGB, which the return
    // expression rules out. RGB with 4 samples passes only if one is declared as extra; RGB with 5
    // samples, or a palette, does not pass.
    const int colours = grey ? 1 : 3;
    return (grey || rgb) && (l.bits == 8 || l.bits == 16) && l.format == SAMPLEFORMAT_UINT &&
           l.planar == PLANARCONFIG_CONTIG &&
           (l.samples == colours || (l.samples == colours + 1 && l.extra == 1));
}

// Samples as a TIFF stores them (grey, grey + alpha, RGB, RGBA; host
// order) into a bitmap's row, and back.
template <typename T>
void TiffToStored(const T *src, size_t pixels, int samples, bool invert, T *dst) {
    // The largest sample value depends on T: inverted grey 0 becomes 255 in 8 bits, and 1000
    // becomes 64535 in 16.
    constexpr uint32_t kMax = sizeof(T) == 2 ? 65535 : 255;
    for (size_t x = 0; x < pixels; ++x, src += samples) {
        // Minimum-is-white grey turns round; its alpha does not.
        const T grey = static_cast<T>(invert ? kMax - src[0] : src[0]);
        // Grey 40 with alpha 200 is stored as 40, 40, 40, 200, and RGB 10, 20, 30 as 30, 20, 10.
        // The last case stands for 4 samples, the only other count that Direct lets through.
        switch (samples) {
        case 1: *dst++ = grey; break;
        case 2: dst[0] = dst[1] = dst[2] = grey, dst[3] = src[1], dst += 4; break;
        case 3: dst[0] = src[2], dst[1] = src[1], dst[2] = src[0], dst += 3; break;
        default: dst[0] = src[2], dst[1] = src[1], dst[2] = src[0], dst[3] = src[3], dst += 4; break;
        }
    }
}

// step is the number of samples a stored pixel takes and channels the number to write, and they
// can differ: grey + alpha writes 2 out of 4. The two-channel and four-channel cases read src[3],
// so they need a step of 4.
template <typename T>
void StoredToTiff(const T *src, size_t pixels, int step, int channels, T *dst) {
    for (size_t x = 0; x < pixels; ++x, src += step) {
        switch (channels) {
        case 1: *dst++ = src[0]; break;
        case 2: dst[0] = src[0], dst[1] = src[3], dst += 2; break;
        case 3: dst[0] = src[2], dst[1] = src[1], dst[2] = src[0], dst += 3; break;
        default: dst[0] = src[2], dst[1] = src[1], dst[2] = src[0], dst[3] = src[3], dst += 4; break;
        }
    }
}

} // namespace

// Picks one of three paths once the header is checked: tiles, scanlines, or the library's RGBA
// conversion for layouts that Direct refuses. The declared size is stored before the pixel limit
// is applied, so the caller has it even when the read fails.
bool ReadTiff(const std::string &path, FILE *file, uint64_t maxPixels, CancelCheck cancel, RowBlock *rows,
              Picture *picture, std::string *error) {
    std::vector<uint8_t> bytes;
    bool cancelled = false;
    std::string why;
    if (!ReadAll(file, cancel, &bytes, &cancelled, &why)) {
        *error = path + (cancelled ? ": cancelled" : ": cannot read (" + why + ")");
        return false;
    }
    TiffFile f;
    f.bytes = &bytes;
    // The "m" in the mode turns off memory mapping. The handle is declared after bytes and f so
    // that it is destroyed before them, as closing may call back into both.
    Tiff tiff(path.c_str(), "rm", &f);
    TIFF *tif = tiff.get();
    auto fail = [&](const std::string &what) {
        // Only TiffWrite sets outOfMemory, so while reading, the library's own error text is what
        // reveals a failed allocation. Throwing is possible here because no library frame is on
        // the stack.
        if (f.outOfMemory || f.message.find("Out of memory") != std::string::npos) throw std::bad_alloc();
        *error = path + ": " + what + (f.message.empty() ? "" : " (" + f.message + ")");
        return false;
    };
    if (!tif) return fail("corrupt or truncated TIFF");
    TiffLayout l;
    uint16_t *extraTypes = nullptr;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &l.extra, &extraTypes);
    // The library has no default for this tag, so a file without it is taken as grey with black at
    // 0.
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric)) l.photometric = PHOTOMETRIC_MINISBLACK;
    // Clamped only to fit the field: a width of 3000000000 is kept as 2147483647, while
    // CheckPixels below gets the real value and names it in the message.
    picture->width = static_cast<int32_t>(std::min<uint64_t>(l.width, 0x7FFFFFFF));
    picture->height = static_cast<int32_t>(std::min<uint64_t>(l.height, 0x7FFFFFFF));
    if (!CheckPixels(path, l.width, l.height, maxPixels, error)) return false;

    uint32_t iccSize = 0;
    void *icc = nullptr;
    // The profile's memory belongs to the TIFF handle, so it is copied before the handle closes.
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &iccSize, &icc) && icc && iccSize)
        picture->icc.assign(static_cast<const uint8_t *>(icc), static_cast<const uint8_t *>(icc) + iccSize);

    const bool invert = l.photometric == PHOTOMETRIC_MINISWHITE;
    const int samples = l.samples;
    // pixels pixels of the file's samples at src into a bitmap row at dst.
    auto put = [&](const uint8_t *src, size_t pixels, uint8_t *dst) {
        if (l.bits == 16)
            TiffToStored(reinterpret_cast<const uint16_t *>(src), pixels, samples, invert, reinterpret_cast<uint16_t *>(dst));
        else
            TiffToStored(src, pixels, samples, invert, dst);
    };
    if (Direct(l)) {
        // Two samples are held as four, grey + alpha being stored as colour with equal samples. A
        // 16-bit grey + alpha file thus gets 4 * 16 = 64 bits a pixel, while channels stays 2.
        const int step = samples == 1 ? 1 : samples == 3 ? 3 : 4;
        rows->Start(l.width, l.height, step * l.bits);
        picture->channels = samples;
        picture->bits = l.bits;
    }
    if (Direct(l) && TIFFIsTiled(tif)) {
        uint32_t tw = 0, th = 0;
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
        const tmsize_t tileBytes = TIFFTileSize(tif);
        const size_t pixel = l.samples, sampleBytes = l.bits / 8;
        // The copy below addresses tw * th whole pixels in the buffer, so the library's tile size
        // must cover them: 256 x 256 RGB of 16 bits needs 393216 bytes. Zero tile sides would also
        // keep the loops from advancing.
        if (tw == 0 || th == 0 || tileBytes <= 0 || static_cast<uint64_t>(tileBytes) < uint64_t{tw} * th * pixel * sampleBytes)
            return fail("corrupt TIFF");
        std::vector<uint8_t> tile(static_cast<size_t>(tileBytes));
        const size_t stored = rows->PixelBytes();
        for (uint32_t ty = 0; ty < l.height; ty += th) {
            if (cancel && cancel()) {
                *error = path + ": cancelled";
                return false;
            }
            // The last band may be shorter than a tile: 600 rows with tiles of 256 give bands of
            // 256, 256 and 88.
            const uint32_t band = std::min(th, l.height - ty);
            rows->Row(ty + band - 1);
            for (uint32_t tx = 0; tx < l.width; tx += tw) {
                if (TIFFReadTile(tif, tile.data(), tx, ty, 0, 0) < 0) return fail("corrupt or truncated TIFF");
                // Tiles at the right edge are decoded at full width, but only the columns inside
                // the image are copied. Source rows still lie tw pixels apart, not cols.
                const uint32_t cols = std::min(tw, l.width - tx);
                for (uint32_t y = 0; y < band; ++y)
                    put(tile.data() + size_t{y} * tw * pixel * sampleBytes, cols, rows->Row(ty + y) + size_t{tx} * stored);
            }
        }
        return true;
    }
    if (Direct(l)) {
        const tmsize_t rowBytes = TIFFScanlineSize(tif);
        const size_t count = size_t{l.width} * l.samples;
        // put reads count samples from the row buffer, so a shorter scanline size from the library
        // is refused before anything is decoded.
        if (rowBytes <= 0 || static_cast<size_t>(rowBytes) < count * (l.bits / 8)) return fail("corrupt TIFF");
        std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
        for (uint32_t y = 0; y < l.height; ++y) {
            if (cancel && cancel()) {
                *error = path + ": cancelled";
                return false;
            }
            // Rows are asked for in order from the top, since compressed strips can in general
            // only be decoded forwards.
            if (TIFFReadScanline(tif, row.data(), y, 0) < 0) return fail("corrupt or truncated TIFF");
            put(row.data(), l.width, rows->Row(y));
        }
        return true;
    }

    // Palettes, bilevel, YCbCr, CMYK, planes: 8-bit RGBA from the
    // library, held in one block of the declared size.
    char message[1024] = "";
    // The library writes its reason for refusing a layout into this buffer, which it expects to
    // hold 1024 characters.
    if (!TIFFRGBAImageOK(tif, message)) return fail(std::string("unsupported TIFF layout: ") + message);
    std::vector<uint32_t> raster(size_t{l.width} * l.height);
    // Asking for a top-left origin puts the top row first in the raster; the plain call would put
    // the bottom row first.
    if (!TIFFReadRGBAImageOriented(tif, l.width, l.height, raster.data(), ORIENTATION_TOPLEFT, 0))
        return fail("corrupt or truncated TIFF");
    // Alpha is kept only if the file declares an extra sample. A palette file without one becomes
    // 3 channels of 8 bits, whatever its own sample count and depth.
    const int channels = l.extra > 0 ? 4 : 3;
    rows->Start(l.width, l.height, channels * 8);
    for (uint32_t y = 0; y < l.height; ++y) {
        uint8_t *dst = rows->Row(y);
        const uint32_t *src = raster.data() + size_t{y} * l.width;
        for (uint32_t x = 0; x < l.width; ++x, dst += channels) {
            // Each raster entry packs four 8-bit samples into a 32-bit value, so the library's
            // macros pick them out independently of byte order.
            const uint32_t p = src[x];
            dst[0] = static_cast<uint8_t>(TIFFGetB(p));
            dst[1] = static_cast<uint8_t>(TIFFGetG(p));
            dst[2] = static_cast<uint8_t>(TIFFGetR(p));
            if (channels == 4) dst[3] = static_cast<uint8_t>(TIFFGetA(p));
        }
    }
    picture->channels = channels;
    picture->bits = 8;
    return true;
}

// The library goes back to fill in offsets while it writes, so the file is built in memory and the
// output stream itself need not be seekable.
bool WriteTiff(FILE *file, Picture *picture, CancelCheck cancel, std::string *message) {
    const StoredRows r = RowsOf(picture);
    const int32_t width = picture->bitmap.width, height = picture->bitmap.height;
    std::vector<uint8_t> bytes;
    TiffFile f;
    f.bytes = &bytes;
    {
        Tiff tiff("output", "w", &f);
        TIFF *tif = tiff.get();
        auto fail = [&](const char *what) {
            // An allocation failure caught in TiffWrite reaches the library only as a failed
            // write, so it is checked before the message is made.
            if (f.outOfMemory) throw std::bad_alloc();
            *message = f.message.empty() ? what : f.message;
            return false;
        };
        if (!tif) return fail("cannot start the TIFF");
        const uint16_t samples = static_cast<uint16_t>(picture->channels);
        const uint16_t bits = static_cast<uint16_t>(picture->bits);
        // TIFFSetField takes variable arguments and cannot convert them, so the casts must match
        // the type the library reads for each tag.
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, samples <= 2 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
        if (samples == 2 || samples == 4) {
            // Unassociated alpha declares that the colours are not multiplied by it, which agrees
            // with samples being written as they are stored.
            const uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &alpha);
        }
        // The predictor tag belongs to the compression scheme, so it can be set only after the
        // scheme has been accepted.
        if (TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE))
            TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        // The default strip height is worked out from the row size, so width, samples and bits
        // must be set before this call.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
        if (!picture->icc.empty())
            TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(picture->icc.size()), picture->icc.data());
        // The encoder may change the row it is given (the predictor works in
        // place), so every row goes through a copy.
        std::vector<uint8_t> row(size_t(width) * samples * (bits == 16 ? 2 : 1));
        for (int32_t y = 0; y < height; ++y) {
            if (cancel && cancel()) {
                *message = "cancelled";
                return false;
            }
            const uint8_t *src = r.pixels + size_t(y) * r.stride;
            if (r.wide)
                StoredToTiff(reinterpret_cast<const uint16_t *>(src), size_t(width), r.step, samples,
                             reinterpret_cast<uint16_t *>(row.data()));
            else
                StoredToTiff(src, size_t(width), r.step, samples, row.data());
            if (TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) < 0) return fail("cannot encode");
        }
        // Writes out the pending strip data and then the directory that describes it.
        if (!TIFFWriteDirectory(tif)) return fail("cannot write the TIFF directory");
        // Closed here and not left to the destructor, because closing can still write. Only
        // afterwards are outOfMemory final and the bytes complete.
        tiff.Close();
        if (f.outOfMemory) throw std::bad_alloc();
    }
    return WriteAll(file, bytes.data(), bytes.size(), message);
}

// ---- WebP ------------------------------------------------------------------

bool ReadWebp(const std::string &path, FILE *file, uint64_t maxPixels, CancelCheck cancel, RowBlock *rows,
              Picture *picture, std::string *error) {
    std::vector<uint8_t> bytes;
    bool cancelled = false;
    std::string why;
    if (!ReadAll(file, cancel, &bytes, &cancelled, &why)) {
        *error = path + (cancelled ? ": cancelled" : ": cannot read (" + why + ")");
        return false;
    }
    WebPBitstreamFeatures features;
    // Only the header is parsed here, which gives the size, alpha and animation flags before any
    // pixel memory is asked for.
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) {
        *error = path + ": corrupt or truncated WebP";
        return false;
    }
    if (features.has_animation) {
        *error = path + ": animated WebP is not supported";
        return false;
    }
    const uint64_t w = static_cast<uint64_t>(features.width), h = static_cast<uint64_t>(features.height);
    picture->width = static_cast<int32_t>(w);
    picture->height = static_cast<int32_t>(h);
    if (!CheckPixels(path, w, h, maxPixels, error)) return false;
    // The decoder writes the whole picture in one call, blue first, straight
    // into the bitmap's rows.
    const int channels = features.has_alpha ? 4 : 3;
    rows->Start(uint32_t(w), uint32_t(h), channels * 8);
    uint8_t *pixels = rows->All();
    // The decoder is given the total size as well as the stride, and returns null if the picture
    // would not fit.
    const size_t stride = rows->Stride(), size = stride * h;
    const uint8_t *ok = channels == 4 ? WebPDecodeBGRAInto(bytes.data(), bytes.size(), pixels, size, int(stride))
                                      : WebPDecodeBGRInto(bytes.data(), bytes.size(), pixels, size, int(stride));
    if (!ok) {
        *error = path + ": corrupt or truncated WebP";
        return false;
    }
    // An extended file may carry a colour profile.
    WebPData data = {bytes.data(), bytes.size()};
    // A file that the demuxer cannot open, or one without the chunk, still counts as read, only
    // without a profile. The chunk points into bytes, so its content is copied.
    if (WebPDemuxer *demux = WebPDemux(&data)) {
        WebPChunkIterator chunk;
        if (WebPDemuxGetChunk(demux, "ICCP", 1, &chunk)) {
            picture->icc.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
            WebPDemuxReleaseChunkIterator(&chunk);
        }
        WebPDemuxDelete(demux);
    }
    picture->channels = channels;
    picture->bits = 8;
    return true;
}

// A quality of 100 or more encodes without loss, and lower values are lossy. Samples are reduced
// to 8 bits either way.
bool WriteWebp(FILE *file, Picture *picture, int quality, CancelCheck cancel, std::string *message) {
    const int32_t width = picture->bitmap.width, height = picture->bitmap.height;
    if (width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION) {
        *message = "WebP holds at most " + SizeText(WEBP_MAX_DIMENSION, WEBP_MAX_DIMENSION) + " pixels";
        return false;
    }
    const StoredRows r = RowsOf(picture);
    // The encoder takes only 3 or 4 samples a pixel, so grey is widened to 3 and grey + alpha to
    // 4.
    const int channels = picture->channels == 2 || picture->channels == 4 ? 4 : 3;
    // 8-bit colour goes to the encoder as stored; grey, grey + alpha and
    // 16-bit samples (their high byte) through one blue-first copy.
    const uint8_t *pixels = r.pixels;
    size_t stride = r.stride;
    std::vector<uint8_t> copy;
    // Stored pixels are used directly only if they are 8-bit and have exactly the sample count the
    // encoder takes. A 4-sample bitmap written as 3 channels is copied too, which drops its fourth
    // sample.
    if (r.wide || r.step != channels) {
        stride = size_t(width) * size_t(channels);
        copy.resize(stride * size_t(height));
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t *src = r.pixels + size_t(y) * r.stride;
            uint8_t *dst = copy.data() + size_t(y) * stride;
            for (size_t x = 0; x < size_t(width); ++x, dst += channels)
                for (int c = 0; c < channels; ++c) {
                    // With one stored sample a pixel, c is ignored and the grey value is repeated.
                    // With a step of 4, pixel 2 and c = 1 give index 9.
                    const size_t i = x * size_t(r.step) + (r.step == 1 ? 0 : size_t(c));
                    dst[c] = r.wide ? static_cast<uint8_t>(reinterpret_cast<const uint16_t *>(src)[i] >> 8) : src[i];
                }
        }
        pixels = copy.data();
    }
    // The last point at which a cancel is noticed; the encoder then runs to its end.
    if (cancel && cancel()) {
        *message = "cancelled";
        return false;
    }
    // The configured encoder, for exact colours under transparent pixels:
    // the picture's samples are data to the effects, not only what shows.
    WebPConfig config;
    WebPPicture encoded;
    WebPMemoryWriter writer;
    if (!WebPConfigInit(&config) || !WebPPictureInit(&encoded)) throw std::bad_alloc();
    // The encoded bytes gather in memory owned by this writer, which has to be cleared on both the
    // failing and the successful path.
    WebPMemoryWriterInit(&writer);
    config.lossless = quality >= 100;
    // In lossless mode this value sets the effort spent on compression, not the loss, so 70 does
    // not alter the pixels.
    config.quality = config.lossless ? 70.0f : float(quality);
    config.exact = 1;
    // The import converts into ARGB or YUV according to this flag, so it must be set, along with
    // the width and height, before the import call.
    encoded.use_argb = config.lossless;
    encoded.width = width;
    encoded.height = height;
    encoded.writer = WebPMemoryWrite;
    encoded.custom_ptr = &writer;
    const bool made = (channels == 4 ? WebPPictureImportBGRA(&encoded, pixels, int(stride))
                                     : WebPPictureImportBGR(&encoded, pixels, int(stride))) &&
                      WebPEncode(&config, &encoded);
    // The code is copied out before the picture is released. The writer's memory is separate from
    // the picture and stays valid after the free.
    const WebPEncodingError why = encoded.error_code;
    WebPPictureFree(&encoded);
    if (!made) {
        WebPMemoryWriterClear(&writer);
        // Tested after the picture and the writer are released, so throwing here leaks neither.
        if (why == VP8_ENC_ERROR_OUT_OF_MEMORY || why == VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY) throw std::bad_alloc();
        *message = "cannot encode the WebP (error " + std::to_string(int(why)) + ")";
        return false;
    }
    uint8_t *out = writer.mem;
    const size_t size = writer.size;
    bool ok;
    if (picture->icc.empty()) {
        ok = WriteAll(file, out, size, message);
    } else {
        // The profile goes in an extended file's ICCP chunk.
        WebPMux *mux = WebPMuxNew();
        // Both are views of memory held elsewhere. The 0 passed to the mux calls means no copy is
        // made, so the writer's buffer and the profile must stay alive until the file is
        // assembled.
        const WebPData bitstream = {out, size}, profile = {picture->icc.data(), picture->icc.size()};
        WebPData assembled = {nullptr, 0};
        const bool muxed = mux && WebPMuxSetImage(mux, &bitstream, 0) == WEBP_MUX_OK &&
                           WebPMuxSetChunk(mux, "ICCP", &profile, 0) == WEBP_MUX_OK &&
                           WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK;
        // Accepts null, so a failed WebPMuxNew needs no branch. The assembled file has its own
        // memory and outlives the mux.
        WebPMuxDelete(mux);
        ok = muxed && WriteAll(file, assembled.bytes, assembled.size, message);
        // Set only if the muxing failed; after a failed write, the message from WriteAll stays.
        if (!muxed) *message = "cannot add the colour profile";
        WebPDataClear(&assembled);
    }
    WebPMemoryWriterClear(&writer);
    return ok;
}

} // namespace fxcli::formats
