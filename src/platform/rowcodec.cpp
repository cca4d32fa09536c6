// Conversion between stored pixels and row-buffer samples, for every depth
// and every view orientation.
#include <cstring>

#include "platform/bitmap_store.h"

namespace fx::plat {
namespace {

// Turns one view row at a time into row-buffer samples and back. ReadViewRow and WriteViewRow
// build a RowPlace, which reduces the view orientation to a start offset and a signed step, then
// switch on the stored pixel kind. Colour samples are blue, green, red in the buffer whatever the
// stored order; palette pixels expand to three bytes on reading and are matched to the nearest
// entry on writing. Writes visit pixels through ForEachPixel, except for a plain copy when no
// region is given and both layouts agree.
uint16_t Load16(const uint8_t *p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void Store16(uint8_t *p, uint16_t v) { std::memcpy(p, &v, 2); }

// Where view row y lies in the stored pixels (and in a region mask).
struct RowPlace {
    // Must stay declared before offset and step: members initialise in declaration order, and both
    // are computed from it.
    const RowWalk walk;
    const ptrdiff_t offset; // of pixel 0 for byte-sized formats
    // In bytes and signed: dx -1, dy 0 with 3-byte pixels gives -3, while dx 0, dy 1 gives a whole
    // stored line.
    const ptrdiff_t step;   // per view pixel

    RowPlace(const CheckedBitmap &c, int32_t y)
        : walk(WalkViewRow(c.orientation, c.store->storedWidth, c.store->storedHeight, y)),
          offset(static_cast<ptrdiff_t>(walk.y) * static_cast<ptrdiff_t>(c.store->bytesPerLine) +
                 static_cast<ptrdiff_t>(walk.x) * c.format.storedBytes),
          step(static_cast<ptrdiff_t>(walk.dy) * static_cast<ptrdiff_t>(c.store->bytesPerLine) +
               static_cast<ptrdiff_t>(walk.dx) * c.format.storedBytes) {}

    // Stored coordinates of view pixel x, for the packed formats.
    int64_t X(int32_t x) const { return walk.x + x * walk.dx; }
    int64_t Y(int32_t x) const { return walk.y + x * walk.dy; }
};

// Calls fn(x) for every view pixel of the row, or only for those inside the
// region mask when there is one.
template <class Fn>
void ForEachPixel(int32_t width, const Region *region, const RowWalk &walk, Fn fn) {
    if (region == nullptr) {
        for (int32_t x = 0; x < width; ++x) fn(x);
        return;
    }
    const ptrdiff_t mw = region->width;
    // The mask holds one byte per stored pixel, not per view pixel, so it is walked with the same
    // start and direction as the pixels. With dx 0, dy 1 and a mask 100 wide, each view pixel
    // moves 100 bytes on.
    const uint8_t *m = region->mask + walk.y * mw + walk.x;
    const ptrdiff_t mstep = walk.dy * mw + walk.dx;
    for (int32_t x = 0; x < width; ++x, m += mstep)
        if (*m != 0) fn(x);
}

// Colour pixels: B, G, R (and a fourth) samples of type T, stored in blue or
// red order.
template <class T, int Samples>
void ReadColour(const uint8_t *p, ptrdiff_t step, int32_t width, bool redFirst, T *out) {
    constexpr int kBytes = Samples * static_cast<int>(sizeof(T));
    // A block copy needs blue-first pixels lying forwards without gaps. A mirrored 3-byte row has
    // step -3 and takes the loop.
    if (!redFirst && step == kBytes) {
        std::memcpy(out, p, static_cast<size_t>(width) * kBytes);
        return;
    }
    for (int32_t x = 0; x < width; ++x, p += step, out += Samples) {
        // Going through a local copy lets the swap leave the stored pixels alone and puts no
        // alignment demand on p.
        T s[Samples];
        std::memcpy(s, p, kBytes);
        if (redFirst) {
            const T r = s[0];
            s[0] = s[2];
            s[2] = r;
        }
        std::memcpy(out, s, kBytes);
    }
}

// Inverse of ReadColour: the same swap of samples 0 and 2 undoes itself. A region rules out the
// block copy, because pixels outside it must keep their stored value.
template <class T, int Samples>
void WriteColour(uint8_t *p0, ptrdiff_t step, int32_t width, bool redFirst, const T *in,
                 const Region *region, const RowWalk &walk) {
    constexpr int kBytes = Samples * static_cast<int>(sizeof(T));
    if (!redFirst && step == kBytes && region == nullptr) {
        std::memcpy(p0, in, static_cast<size_t>(width) * kBytes);
        return;
    }
    ForEachPixel(width, region, walk, [&](int32_t x) {
        T s[Samples];
        std::memcpy(s, in + static_cast<ptrdiff_t>(x) * Samples, kBytes);
        if (redFirst) {
            const T r = s[0];
            s[0] = s[2];
            s[2] = r;
        }
        // Addressed from p0 by x rather than by a running pointer, since masked pixels never reach
        // this call.
        std::memcpy(p0 + x * step, s, kBytes);
    });
}

// The leftmost pixel sits in the highest bits. For Pal1, x = 10 is byte 1 shifted right by 5;
// otherwise two pixels share a byte, and x = 5 is the low half of byte 2.
uint8_t PackedIndex(const uint8_t *pixels, size_t bpl, PixelKind kind, int64_t x, int64_t y) {
    const uint8_t *row = pixels + static_cast<size_t>(y) * bpl;
    if (kind == PixelKind::Pal1) return (row[x >> 3] >> (7 - (x & 7))) & 1;
    return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
}

// Changes one pixel and keeps its neighbours in the same byte: index 9 at an odd x turns 0x3A into
// 0x39, at an even x into 0x9A. For Pal1 any nonzero index sets the bit.
void SetPackedIndex(uint8_t *pixels, size_t bpl, PixelKind kind, int64_t x, int64_t y,
                    uint8_t index) {
    uint8_t *row = pixels + static_cast<size_t>(y) * bpl;
    if (kind == PixelKind::Pal1) {
        const uint8_t bit = static_cast<uint8_t>(0x80u >> (x & 7));
        row[x >> 3] = index ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
    } else if (x & 1) {
        row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0) | (index & 0x0F));
    } else {
        row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0F) | (index << 4));
    }
}

// Remembers the last colour looked up, since neighbouring pixels repeat.
class PaletteMatcher {
  public:
    // Keeps the palette pointer without copying. WriteViewRow builds a new matcher per row, so a
    // remembered index cannot outlast a palette change between rows.
    PaletteMatcher(const uint8_t *palette, int32_t entries) : palette_(palette), entries_(entries) {}
    uint8_t operator()(const uint8_t *bgr) {
        const uint32_t key = bgr[0] | (bgr[1] << 8) | (bgr[2] << 16);
        if (key != lastKey_) {
            lastKey_ = key;
            lastIndex_ = NearestPaletteIndex(palette_, entries_, bgr[0], bgr[1], bgr[2]);
        }
        return lastIndex_;
    }

  private:
    const uint8_t *palette_;
    int32_t entries_;
    // Keys use only 24 bits, so this value equals none of them and the first call always searches.
    uint32_t lastKey_ = 0xFFFFFFFFu;
    uint8_t lastIndex_ = 0;
};

} // namespace

// Linear search for the smallest squared distance over 4-byte entries, whose fourth byte is
// ignored. The result is a byte, so entries must not exceed 256; with none it is 0.
uint8_t NearestPaletteIndex(const uint8_t *palette, int32_t entries, int b, int g, int r) {
    int best = 0;
    int32_t bestDistance = INT32_MAX;
    for (int i = 0; i < entries; ++i) {
        const uint8_t *e = palette + 4 * i;
        const int32_t db = e[0] - b, dg = e[1] - g, dr = e[2] - r;
        const int32_t d = db * db + dg * dg + dr * dr;
        // Strictly less, so the lowest index wins among equally near or duplicate entries.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            if (d == 0) break;
        }
    }
    return static_cast<uint8_t>(best);
}

// Fills the whole row regardless of any region. The buffer needs room for width pixels in the
// row-buffer layout, aligned for uint16_t when the kind has 16-bit samples.
void ReadViewRow(const BitmapRecord &bitmap, const CheckedBitmap &c, int32_t y, void *samples) {
    const RowPlace place(c, y);
    const int32_t width = bitmap.width;
    const BitmapStore &s = *c.store;
    const uint8_t *p = s.pixels + place.offset;
    auto *out8 = static_cast<uint8_t *>(samples);
    auto *out16 = static_cast<uint16_t *>(samples);
    switch (c.format.kind) {
    case PixelKind::Gray8:
        if (place.step == 1) std::memcpy(out8, p, static_cast<size_t>(width));
        else
            for (int32_t x = 0; x < width; ++x) out8[x] = p[x * place.step];
        break;
    case PixelKind::Gray16:
        if (place.step == 2) std::memcpy(out16, p, static_cast<size_t>(width) * 2);
        else
            for (int32_t x = 0; x < width; ++x) out16[x] = Load16(p + x * place.step);
        break;
    case PixelKind::Gray12:
        for (int32_t x = 0; x < width; ++x) {
            const uint16_t v = Load16(p + x * place.step) & 0x0FFF;
            // Repeats the top four bits at the bottom so the full range is reached: 0xFFF becomes
            // 0xFFFF and 0x800 becomes 0x8008.
            out16[x] = static_cast<uint16_t>((v << 4) | (v >> 8));
        }
        break;
    case PixelKind::Pal8:
        for (int32_t x = 0; x < width; ++x) std::memcpy(out8 + 3 * x, s.palette + 4 * p[x * place.step], 3);
        break;
    case PixelKind::Pal1:
    case PixelKind::Pal4:
        for (int32_t x = 0; x < width; ++x) {
            // X and Y are absolute stored coordinates, so the lookup starts from s.pixels, not p;
            // a byte step cannot address pixels that share a byte.
            const uint8_t index =
                PackedIndex(s.pixels, s.bytesPerLine, c.format.kind, place.X(x), place.Y(x));
            std::memcpy(out8 + 3 * x, s.palette + 4 * index, 3);
        }
        break;
    case PixelKind::Bgr24: ReadColour<uint8_t, 3>(p, place.step, width, c.format.redFirst, out8); break;
    case PixelKind::Bgr32: ReadColour<uint8_t, 4>(p, place.step, width, c.format.redFirst, out8); break;
    case PixelKind::Bgr48: ReadColour<uint16_t, 3>(p, place.step, width, c.format.redFirst, out16); break;
    case PixelKind::Bgr64: ReadColour<uint16_t, 4>(p, place.step, width, c.format.redFirst, out16); break;
    }
}

// A null region writes every pixel; otherwise those with a zero mask byte stay as stored.
void WriteViewRow(const BitmapRecord &bitmap, const CheckedBitmap &c, int32_t y,
                  const void *samples, const Region *region) {
    const RowPlace place(c, y);
    const int32_t width = bitmap.width;
    const BitmapStore &s = *c.store;
    uint8_t *p = s.pixels + place.offset;
    const auto *in8 = static_cast<const uint8_t *>(samples);
    const auto *in16 = static_cast<const uint16_t *>(samples);
    const ptrdiff_t step = place.step;
    switch (c.format.kind) {
    case PixelKind::Gray8:
        if (step == 1 && region == nullptr) std::memcpy(p, in8, static_cast<size_t>(width));
        else ForEachPixel(width, region, place.walk, [&](int32_t x) { p[x * step] = in8[x]; });
        break;
    case PixelKind::Gray16:
        if (step == 2 && region == nullptr) std::memcpy(p, in16, static_cast<size_t>(width) * 2);
        else ForEachPixel(width, region, place.walk, [&](int32_t x) { Store16(p + x * step, in16[x]); });
        break;
    case PixelKind::Gray12:
        // Dropping the low four bits exactly undoes the widening in ReadViewRow: 0x8008 goes back
        // to 0x800. The top four stored bits become zero.
        ForEachPixel(width, region, place.walk,
                     [&](int32_t x) { Store16(p + x * step, static_cast<uint16_t>(in16[x] >> 4)); });
        break;
    case PixelKind::Pal8: {
        PaletteMatcher match(s.palette, c.format.PaletteSize());
        ForEachPixel(width, region, place.walk, [&](int32_t x) { p[x * step] = match(in8 + 3 * x); });
        break;
    }
    case PixelKind::Pal1:
    case PixelKind::Pal4: {
        PaletteMatcher match(s.palette, c.format.PaletteSize());
        ForEachPixel(width, region, place.walk, [&](int32_t x) {
            SetPackedIndex(s.pixels, s.bytesPerLine, c.format.kind, place.X(x), place.Y(x),
                           match(in8 + 3 * x));
        });
        break;
    }
    case PixelKind::Bgr24:
        WriteColour<uint8_t, 3>(p, step, width, c.format.redFirst, in8, region, place.walk);
        break;
    case PixelKind::Bgr32:
        WriteColour<uint8_t, 4>(p, step, width, c.format.redFirst, in8, region, place.walk);
        break;
    case PixelKind::Bgr48:
        WriteColour<uint16_t, 3>(p, step, width, c.format.redFirst, in16, region, place.walk);
        break;
    case PixelKind::Bgr64:
        WriteColour<uint16_t, 4>(p, step, width, c.format.redFirst, in16, region, place.walk);
        break;
    }
}

} // namespace fx::plat
