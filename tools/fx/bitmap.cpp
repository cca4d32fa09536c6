// Image <-> bitmap through the row access, option conversions and regions.
#include "bitmap.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace fxcli {
namespace {

// Parses "a,b,c" into numbers; false on anything else.
bool ParseNumbers(const std::string &text, std::vector<int64_t> *out) {
    // Clearing first means a caller never sees numbers left from an earlier parse, though a parse
    // that fails midway leaves the fields read so far in out.
    out->clear();
    const char *p = text.c_str();
    while (true) {
        char *end = nullptr;
        errno = 0;
        const long long v = std::strtoll(p, &end, 10);
        // No digits at this position (end == p) covers an empty text, a doubled comma as in "1,,2"
        // and a trailing one as in "1,2,". Keeping each value within 32 bits lets SetRegion add
        // two of them in 64 bits without overflow and cast them to int32_t unchanged.
        if (end == p || errno != 0 || v < INT32_MIN || v > INT32_MAX) return false;
        out->push_back(v);
        if (*end == '\0') return true;
        // strtoll itself skips white space before a number, so "1, 2" parses, while "1 ,2" stops
        // at the blank and is refused here.
        if (*end != ',') return false;
        p = end + 1;
    }
}

// One pixel's samples of a stored row as grey (2R + 5G + B) / 8, or as
// they are; then scaled from one depth to the other as ConvertDepth does.
template <typename From, typename To>
void ConvertRow(const From *src, size_t width, int step, bool grey, int outStep, To *dst) {
    // The two pointers advance by different amounts: reducing colour to grey moves src by 3 or 4
    // samples and dst by 1.
    for (size_t x = 0; x < width; ++x, src += step, dst += outStep) {
        // Just the first outStep entries are read below. Grey fills v[0] alone, which is enough
        // because the caller pairs grey with an outStep of 1.
        uint32_t v[4];
        // Samples are stored blue first, so src[2] is red and carries the weight 2. The weights
        // add up to 8, so white stays white: (510 + 1275 + 255) / 8 = 255.
        if (grey) v[0] = (2u * src[2] + 5u * src[1] + src[0]) / 8u;
        else
            for (int s = 0; s < step; ++s) v[s] = src[s];
        for (int s = 0; s < outStep; ++s) {
            uint32_t out = v[s];
            // 257 maps the full 8-bit range onto the full 16-bit one: 255 * 257 = 65535. The
            // sample sizes decide the branch, so equal depths pass through unscaled.
            if (sizeof(From) < sizeof(To)) out = out * 257u;
            else if (sizeof(From) > sizeof(To)) out = (out * 255u + 32767u) / 65535u;
            dst[s] = static_cast<To>(out);
        }
    }
}

} // namespace

// Two channels share the default with four: grey + alpha has no two-sample layout here and is held
// as colour with alpha.
int BitsPerPixelFor(int channels, int bits) {
    const bool wide = bits == 16;
    switch (channels) {
    case 1: return wide ? 16 : 8;
    case 3: return wide ? 48 : 24;
    default: return wide ? 64 : 32;
    }
}

int ConvertPicture(Picture *picture, bool grey, int depth) {
    BitmapRecord &from = picture->bitmap;
    // Samples per pixel come from the bitmap, not from picture->channels, because a grey + alpha
    // picture has 2 channels but 4 stored samples.
    const int step = from.bitsPerPixel == 8 || from.bitsPerPixel == 16 ? 1
                     : from.bitsPerPixel == 24 || from.bitsPerPixel == 48 ? 3 : 4;
    const bool toGrey = grey && step > 1;
    const int bits = depth ? depth : picture->bits;
    // Nothing to change, so no second bitmap is allocated. A one-sample bitmap counts as grey
    // already, even when grey was asked for.
    if (!toGrey && bits == picture->bits) return RC_SUCCESS;
    // A change of depth alone keeps the channel count, so grey + alpha remains marked as 2 while
    // its pixels keep four samples.
    const int channels = toGrey ? 1 : picture->channels;
    const int outStep = toGrey ? 1 : step;
    BitmapRecord to{};
    int rc = PlatCreateBitmap(&to, PLAT_BITMAP_RECORD_SIZE, PLAT_MEMORY_CONVENTIONAL, from.width, from.height,
                              BitsPerPixelFor(outStep == 4 ? 4 : channels, bits),
                              outStep == 1 ? PLAT_ORDER_GRAY : PLAT_ORDER_BGR, nullptr, 1, 0, 0);
    if (rc != RC_SUCCESS) return rc;
    size_t inStride = 0, outStride = 0;
    const uint8_t *in = PlatGetBitmapPixels(&from, &inStride);
    uint8_t *out = PlatGetBitmapPixels(&to, &outStride);
    const size_t w = size_t(from.width);
    for (int32_t y = 0; y < from.height; ++y) {
        const uint8_t *s = in + size_t(y) * inStride;
        uint8_t *d = out + size_t(y) * outStride;
        // The casts below trust picture->bits to match the sample width the bitmap really has;
        // code that replaces the bitmap must update both together.
        const bool wideIn = picture->bits == 16, wideOut = bits == 16;
        if (wideIn && wideOut)
            ConvertRow(reinterpret_cast<const uint16_t *>(s), w, step, toGrey, outStep, reinterpret_cast<uint16_t *>(d));
        else if (wideIn)
            ConvertRow(reinterpret_cast<const uint16_t *>(s), w, step, toGrey, outStep, d);
        else if (wideOut)
            ConvertRow(s, w, step, toGrey, outStep, reinterpret_cast<uint16_t *>(d));
        else
            ConvertRow(s, w, step, toGrey, outStep, d);
    }
    // The swap waits until the last row is done, since in points into the bitmap being replaced.
    // The channel and bit counts follow it so that they describe the new pixels.
    picture->TakeBitmap(&to);
    picture->channels = channels;
    picture->bits = bits;
    return RC_SUCCESS;
}

void SetWrittenChannels(Picture *picture, int fileChannels) {
    const BitmapRecord &b = picture->bitmap;
    const bool wide = b.bitsPerPixel == 16 || b.bitsPerPixel == 48 || b.bitsPerPixel == 64;
    // Dividing by the sample width gives the samples per pixel: 48 / 16 = 3, 32 / 8 = 4.
    const int step = b.bitsPerPixel / (wide ? 16 : 8);
    picture->bits = wide ? 16 : 8;
    picture->channels = step == 1 ? 1 : step == 3 ? 3 : 4;
    // The scan is worthwhile just for a file that had grey + alpha and a bitmap that still has
    // four samples.
    if (fileChannels != 2 || step != 4) return;
    // Back to grey + alpha when the effect left every pixel grey.
    size_t stride = 0;
    const uint8_t *pixels = PlatGetBitmapPixels(&picture->bitmap, &stride);
    const size_t w = size_t(b.width);
    for (int32_t y = 0; y < b.height; ++y) {
        const uint8_t *row = pixels + size_t(y) * stride;
        for (size_t x = 0; x < w; ++x) {
            bool grey;
            if (wide) {
                // The offset is added after the cast, so 4 * x counts 16-bit samples, not bytes.
                const auto *p = reinterpret_cast<const uint16_t *>(row) + 4 * x;
                grey = p[0] == p[1] && p[1] == p[2];
            } else {
                const uint8_t *p = row + 4 * x;
                grey = p[0] == p[1] && p[1] == p[2];
            }
            // One coloured pixel settles it: channels stays at the 4 set above, and the rest need
            // not be read.
            if (!grey) return;
        }
    }
    // The bitmap keeps its four samples; just the count changes. The PNG writer, for one, then
    // takes samples 0 and 3 of each pixel.
    picture->channels = 2;
}

int ImageToBitmap(const Image &image, BitmapRecord *bitmap) {
    const int bpp = BitsPerPixelFor(image.channels, image.bits);
    int rc = PlatCreateBitmap(bitmap, PLAT_BITMAP_RECORD_SIZE, PLAT_MEMORY_CONVENTIONAL, image.width,
                              image.height, bpp, image.channels == 1 ? PLAT_ORDER_GRAY : PLAT_ORDER_BGR,
                              nullptr, 1, 0, 0);
    if (rc != RC_SUCCESS) return rc;
    RowContext ctx = nullptr;
    rc = PlatRowBegin(bitmap, &ctx, 2);
    if (rc != RC_SUCCESS) return rc;
    void *row = PlatRowAllocBuffer(ctx);
    // Setting rc instead of returning skips the row loop but still reaches PlatRowEnd below.
    if (!row) rc = RC_OUT_OF_MEMORY;
    const int step = PlatRowPixelStep(ctx);
    const size_t channels = size_t(image.channels);
    for (int32_t y = 0; y < image.height && rc == RC_SUCCESS; ++y) {
        // Image samples are packed without row padding, so with 3 channels and width 10 row 2
        // starts at sample 60.
        const uint16_t *src = image.samples.data() + size_t(y) * size_t(image.width) * channels;
        for (int32_t x = 0; x < image.width; ++x) {
            const uint16_t *p = src + size_t(x) * channels;
            uint16_t v[4];
            // Images hold red first and bitmaps blue first, so colour swaps its outer samples.
            // Grey is repeated three times, with alpha moved from second to fourth place.
            switch (image.channels) {
            case 1: v[0] = p[0]; break;
            case 2: v[0] = v[1] = v[2] = p[0], v[3] = p[1]; break;
            case 3: v[0] = p[2], v[1] = p[1], v[2] = p[0]; break;
            default: v[0] = p[2], v[1] = p[1], v[2] = p[0], v[3] = p[3]; break;
            }
            for (int s = 0; s < step; ++s) {
                const size_t i = size_t(x) * size_t(step) + size_t(s);
                if (image.bits == 16) static_cast<uint16_t *>(row)[i] = v[s];
                else static_cast<uint8_t *>(row)[i] = static_cast<uint8_t>(v[s]);
            }
        }
        rc = PlatRowPut(ctx, row, y, 0, 0);
    }
    if (row) PlatFreeMemory(row, __LINE__, __FILE__);
    PlatRowEnd(ctx);
    return rc;
}

int BitmapToImage(BitmapRecord *bitmap, const Image &like, Image *image) {
    RowContext ctx = nullptr;
    int rc = PlatRowBegin(bitmap, &ctx, 2);
    if (rc != RC_SUCCESS) return rc;
    const int step = PlatRowPixelStep(ctx);
    const int bits = PlatRowBitsPerSample(ctx);
    void *row = PlatRowAllocBuffer(ctx);
    if (!row) rc = RC_OUT_OF_MEMORY;
    image->width = bitmap->width;
    image->height = bitmap->height;
    image->bits = bits == 16 ? 16 : 8;
    image->channels = step == 1 ? 1 : step == 3 ? 3 : 4;
    image->samples.resize(size_t(image->width) * size_t(image->height) * size_t(image->channels));
    bool allGrey = true;
    for (int32_t y = 0; y < image->height && rc == RC_SUCCESS; ++y) {
        // A failed read ends both loops through their conditions, so the row buffer is not
        // converted after an error.
        rc = PlatRowGet(ctx, row, y, 0, 0);
        uint16_t *dst = image->samples.data() + size_t(y) * size_t(image->width) * size_t(image->channels);
        for (int32_t x = 0; x < image->width && rc == RC_SUCCESS; ++x) {
            uint16_t v[4] = {};
            for (int s = 0; s < step; ++s) {
                const size_t i = size_t(x) * size_t(step) + size_t(s);
                v[s] = bits == 16 ? static_cast<uint16_t *>(row)[i] : static_cast<uint8_t *>(row)[i];
            }
            uint16_t *p = dst + size_t(x) * size_t(image->channels);
            if (step == 1) {
                p[0] = v[0];
            } else {
                p[0] = v[2], p[1] = v[1], p[2] = v[0];
                if (step == 4) p[3] = v[3];
                // Tracked for three-sample bitmaps too, but used below just when there are four.
                allGrey = allGrey && v[0] == v[1] && v[1] == v[2];
            }
        }
    }
    if (row) PlatFreeMemory(row, __LINE__, __FILE__);
    PlatRowEnd(ctx);
    if (rc == RC_SUCCESS && like.channels == 2 && image->channels == 4 && allGrey) {
        // Back to grey + alpha: the effect left every pixel grey.
        const size_t n = size_t(image->width) * size_t(image->height);
        // Packing in place from the front works because writes never overtake samples still to be
        // read: pixel 1 reads 4 and 7 and writes 2 and 3. The resize must come after the loop.
        for (size_t i = 0; i < n; ++i) {
            image->samples[2 * i] = image->samples[4 * i];
            image->samples[2 * i + 1] = image->samples[4 * i + 3];
        }
        image->samples.resize(2 * n);
        image->channels = 2;
    }
    return rc;
}

void ConvertDepth(Image *image, int bits) {
    // Needed for correctness as well as speed: scaling 16-bit samples up again would wrap around.
    if (image->bits == bits) return;
    // Adding 32767 rounds to the nearest: 32767 becomes 127 and 32768 becomes 128. An 8-bit value
    // taken up and down again returns unchanged, as 128 to 32896 to 128.
    for (uint16_t &s : image->samples)
        s = bits == 16 ? static_cast<uint16_t>(s * 257u) : static_cast<uint16_t>((s * 255u + 32767u) / 65535u);
    image->bits = bits;
}

bool SetRegion(const std::string &text, uint64_t maxPixels, BitmapRecord *bitmap, std::string *error) {
    // Splitting at the first colon leaves later ones in the rest, so "mask:a:b.png" names the file
    // "a:b.png".
    const size_t colon = text.find(':');
    const std::string kind = text.substr(0, colon == std::string::npos ? text.size() : colon);
    const std::string rest = colon == std::string::npos ? "" : text.substr(colon + 1);
    int rc = RC_SUCCESS;
    if (kind == "mask") {
        Image mask;
        if (!ReadImage(rest, maxPixels, &mask, error)) return false;
        if (mask.width != bitmap->width || mask.height != bitmap->height) {
            *error = rest + ": the mask is " + std::to_string(mask.width) + " x " + std::to_string(mask.height) +
                     ", the image " + std::to_string(bitmap->width) + " x " + std::to_string(bitmap->height);
            return false;
        }
        const size_t n = size_t(mask.width) * size_t(mask.height);
        const size_t c = size_t(mask.channels);
        // Alpha is left out of the test; otherwise an opaque black pixel would count as inside.
        // With samples 0,0,7,255 the byte becomes 1, with 0,0,0,255 it stays 0.
        const size_t colour = c >= 3 ? 3 : 1;
        std::vector<uint8_t> bytes(n);
        for (size_t i = 0; i < n; ++i)
            for (size_t s = 0; s < colour; ++s) bytes[i] |= mask.samples[i * c + s] != 0;
        rc = PlatSetRegionMask(bitmap, nullptr, bytes.data(), size_t(mask.width), PLAT_REGION_SET);
    } else {
        std::vector<int64_t> n;
        const bool box = kind == "rect" || kind == "ellipse";
        // The kind is tested before the numbers are parsed. A polygon needs at least three points,
        // hence six numbers, and an even count so that each X has its Y.
        if ((!box && kind != "polygon") || !ParseNumbers(rest, &n) || (box && n.size() != 4) ||
            (!box && (n.size() < 6 || n.size() % 2 != 0))) {
            *error = "bad --region '" + text +
                     "' (rect:X,Y,W,H, ellipse:X,Y,W,H, polygon:X1,Y1,X2,Y2,X3,Y3,... or mask:FILE)";
            return false;
        }
        if (box) {
            // The sums are made in 64 bits, so a right or bottom edge beyond INT32_MAX is refused
            // before the casts below could change it. X and Y themselves may be negative.
            if (n[2] <= 0 || n[3] <= 0 || n[0] + n[2] > INT32_MAX || n[1] + n[3] > INT32_MAX) {
                *error = "bad --region '" + text + "': width and height must be positive";
                return false;
            }
            // Width and height turn into right and bottom edges: rect:10,20,30,40 gives 10, 20,
            // 40, 60. An ellipse is passed as its bounding box.
            const RECT r = {int32_t(n[0]), int32_t(n[1]), int32_t(n[0] + n[2]), int32_t(n[1] + n[3])};
            rc = kind == "rect" ? PlatSetRegionRect(bitmap, nullptr, &r, PLAT_REGION_SET)
                                : PlatSetRegionEllipse(bitmap, nullptr, &r, PLAT_REGION_SET);
        } else {
            std::vector<POINT> points(n.size() / 2);
            for (size_t i = 0; i < points.size(); ++i) points[i] = {int32_t(n[2 * i]), int32_t(n[2 * i + 1])};
            rc = PlatSetRegionPolygon(bitmap, nullptr, points.data(), int32_t(points.size()), PLAT_REGION_SET);
        }
    }
    // Every kind of region ends here with its code in rc, so a refusal by the library is reported
    // in one place.
    if (rc != RC_SUCCESS) {
        *error = "cannot set --region '" + text + "' (code " + std::to_string(rc) + ")";
        return false;
    }
    return true;
}

} // namespace fxcli
