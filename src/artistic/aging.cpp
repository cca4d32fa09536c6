// Aging: makes a picture look like old film. Every pixel loses a quarter of
// its value and gets a little noise; on request straight scratches, single
// spots and short random-walk lines are marked on it, each painted in a
// colour or inverting the pixels under it.
#include <algorithm>

#include "frame/frame.h"
#include "platform/random.h"

namespace fx {
namespace {

constexpr uint32_t kRejectedFlags = 0xFF80;
constexpr uint32_t kUsedFlags = 0x7F;
constexpr uint32_t kFullDensity = 1000;

// Mask bits: which marks cover a pixel.
constexpr uint8_t kScratchMark = 1;
constexpr uint8_t kSpotMark = 2;
constexpr uint8_t kWalkMark = 4;

// Positions come from PlatRand, which never exceeds this.
constexpr int64_t kDrawLimit = 32768;

struct MarkPaint {
    ConvertedColor color;
    bool paints = false; // else the mark inverts
};

struct AgingParams {
    uint32_t horizontalScratches = 0, verticalScratches = 0, maxScratchLength = 0;
    uint32_t spotDensity = 0, walkDensity = 0, maxWalkLength = 0;
    MarkPaint scratch, spot, walk;
    bool vertical = false, horizontal = false, spots = false, walks = false;

    bool AnyMark() const { return vertical || horizontal || spots || walks; }
};

int64_t Draw() { return PlatRand(); }

// density per mille of `pixels`, truncated, without overflowing.
int64_t PerMille(uint32_t density, int64_t pixels) {
    return pixels / 1000 * density + pixels % 1000 * density / 1000;
}

// One byte per pixel of the processing rectangle. It counts the unmarked
// positions that a draw can reach, so that a search for an unmarked scratch
// start knows when there is none left.
class MarkMask {
  public:
    int Allocate(int32_t width, int32_t height) {
        width_ = width;
        height_ = height;
        unmarkedReachable_ = std::min<int64_t>(width, kDrawLimit) * std::min<int64_t>(height, kDrawLimit);
        return rows_.Allocate(static_cast<size_t>(height), static_cast<size_t>(width), FX_HERE);
    }
    explicit operator bool() const { return static_cast<bool>(rows_); }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    const uint8_t *Row(int32_t r) const { return rows_[static_cast<size_t>(r)]; }
    uint8_t At(int64_t r, int64_t c) const { return rows_[static_cast<size_t>(r)][c]; }

    void Mark(int64_t r, int64_t c, uint8_t bit) {
        uint8_t &m = rows_[static_cast<size_t>(r)][c];
        if (m == 0 && r < kDrawLimit && c < kDrawLimit) --unmarkedReachable_;
        m |= bit;
    }
    void MarkAll(uint8_t value) {
        for (int32_t r = 0; r < height_; ++r) std::fill_n(rows_[static_cast<size_t>(r)], width_, value);
        unmarkedReachable_ = 0;
    }
    bool AnyUnmarked() const { return unmarkedReachable_ > 0; }

  private:
    BlockTable rows_;
    int32_t width_ = 0, height_ = 0;
    int64_t unmarkedReachable_ = 0;
};

// A random unmarked position; false when every reachable one is marked.
bool PickScratchStart(const MarkMask &mask, int64_t *r, int64_t *c) {
    if (!mask.AnyUnmarked()) return false;
    do {
        *r = Draw() % mask.height();
        *c = Draw() % mask.width();
    } while (mask.At(*r, *c) != 0);
    return true;
}

int64_t ScratchLength(uint32_t maxLength) {
    return int64_t{maxLength} - Draw() % (maxLength / 2);
}

// count scratches running down (dr = 1) or across (dc = 1), cut at the edge.
void DrawScratchLines(MarkMask &mask, uint32_t count, uint32_t maxLength, int dr, int dc) {
    for (uint32_t i = 0; i < count; ++i) {
        int64_t r, c;
        if (!PickScratchStart(mask, &r, &c)) return;
        const int64_t n = ScratchLength(maxLength);
        for (int64_t k = 0; k < n && r < mask.height() && c < mask.width(); ++k, r += dr, c += dc)
            mask.Mark(r, c, kScratchMark);
    }
}

void DrawScratches(MarkMask &mask, const AgingParams &p) {
    if (p.vertical) DrawScratchLines(mask, p.verticalScratches, p.maxScratchLength, 1, 0);
    if (p.horizontal) DrawScratchLines(mask, p.horizontalScratches, p.maxScratchLength, 0, 1);
}

void DrawSpots(MarkMask &mask, const AgingParams &p) {
    const int64_t count = PerMille(p.spotDensity, int64_t{mask.width()} * mask.height());
    for (int64_t i = 0; i < count; ++i) {
        const int64_t r = Draw() % mask.height();
        const int64_t c = Draw() % mask.width();
        mask.Mark(r, c, kSpotMark);
    }
}

void DrawWalks(MarkMask &mask, const AgingParams &p) {
    const int64_t count = PerMille(p.walkDensity, int64_t{mask.width()} * mask.height());
    for (int64_t i = 0; i < count; ++i) {
        int64_t r = Draw() % mask.height();
        int64_t c = Draw() % mask.width();
        const int64_t length = Draw() % p.maxWalkLength;
        for (int64_t k = 0; k < length; ++k) {
            if (c < 0 || r < 0 || c >= mask.width() || r >= mask.height()) break;
            mask.Mark(r, c, kWalkMark);
            if ((Draw() & 1) != 0) c += Draw() % 3 - 1;
            else r += Draw() % 3 - 1;
        }
    }
}

void DrawMarks(MarkMask &mask, const AgingParams &p) {
    const bool fullWalks = p.walks && p.walkDensity == kFullDensity;
    const bool fullSpots = p.spots && p.spotDensity == kFullDensity;
    if (fullWalks || fullSpots) {
        mask.MarkAll(fullWalks ? kWalkMark : kSpotMark);
        return;
    }
    if (p.vertical || p.horizontal) DrawScratches(mask, p);
    if (p.spots) DrawSpots(mask, p);
    if (p.walks) DrawWalks(mask, p);
}

template <class T>
struct NoiseBits;
template <>
struct NoiseBits<uint8_t> {
    static constexpr int32_t kFirst = 0x18, kSecond = 0x10;
};
template <>
struct NoiseBits<uint16_t> {
    static constexpr int32_t kFirst = 0x1818, kSecond = 0x1010;
};

template <class T>
void ApplyMark(T *pixel, int32_t samples, const MarkPaint &paint) {
    if (!paint.paints) {
        for (int32_t s = 0; s < samples; ++s)
            pixel[s] = static_cast<T>(SampleTraits<T>::kMax - pixel[s]);
        return;
    }
    pixel[0] = static_cast<T>(paint.color.blue);
    if (samples == 3) {
        pixel[1] = static_cast<T>(paint.color.green);
        pixel[2] = static_cast<T>(paint.color.red);
    }
}

// Fades and noises pixels left..right-1 of a row, then applies the marks of
// its mask row (null without marks).
template <class T>
void AgeRow(T *row, int32_t left, int32_t right, int32_t pixelStep, const uint8_t *marks,
            const AgingParams &p) {
    const int32_t samples = pixelStep == 1 ? 1 : 3;
    plat::RandRun draws; // two draws per sample: keep the generator local
    for (int32_t x = left; x < right; ++x) {
        T *pixel = row + static_cast<ptrdiff_t>(x) * pixelStep;
        for (int32_t s = 0; s < samples; ++s) {
            const int32_t v = pixel[s];
            const int32_t first = draws.Next() & NoiseBits<T>::kFirst;
            const int32_t second = draws.Next() & NoiseBits<T>::kSecond;
            pixel[s] = static_cast<T>(v - (v >> 2) + first + second);
        }
        if (marks == nullptr) continue;
        const uint8_t m = marks[x - left];
        if (m & kScratchMark) ApplyMark(pixel, samples, p.scratch);
        if (m & kSpotMark) ApplyMark(pixel, samples, p.spot);
        if (m & kWalkMark) ApplyMark(pixel, samples, p.walk);
    }
}

int AgeBitmap(BitmapRecord *bitmap, const AgingParams &p) {
    RowAccess access;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    Block<uint8_t> buffer;
    if (!buffer.Adopt(PlatRowAllocBuffer(access.context()), FX_HERE)) return RC_OUT_OF_MEMORY;
    const RECT rect = ProcessingRect(bitmap);
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;

    MarkMask mask;
    if (p.AnyMark()) {
        // An empty rectangle has no positions to mark.
        if (width > 0 && height > 0)
            if (int rc = mask.Allocate(width, height); rc != RC_SUCCESS) return rc;
        PlatSrand(static_cast<uint32_t>(PlatCalendarTime()));
        if (mask) DrawMarks(mask, p);
    }

    if (int rc = StartRows(access, bitmap); rc != RC_SUCCESS) return rc;
    return DriveRows(access, buffer.get(), rect, [&](auto *row, int32_t y) {
        AgeRow(row, rect.left, rect.right, access.pixelStep(), mask ? mask.Row(y - rect.top) : nullptr, p);
    });
}

MarkPaint Paint(const BitmapRecord *bitmap, uint32_t colour, bool paints, ColorRule rule) {
    MarkPaint paint;
    paint.paints = paints;
    if (paints) paint.color = ConvertColor(bitmap, colour, rule);
    return paint;
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_AgingBitmap(BitmapRecord *bitmap, uint32_t horizontalScratches,
                                     uint32_t verticalScratches, uint32_t maxScratchLength,
                                     uint32_t spotDensity, uint32_t walkDensity,
                                     uint32_t maxWalkLength, uint32_t scratchColor,
                                     uint32_t spotColor, uint32_t walkColor, uint32_t flags) {
    if (int rc = CheckBitmap(bitmap, checks::kNullSizeGreyStorageAllocated); rc != RC_SUCCESS) return rc;
    if ((flags & kRejectedFlags) != 0) return RC_BAD_PARAMETER;
    flags &= kUsedFlags;

    AgingParams p;
    p.horizontalScratches = horizontalScratches;
    p.verticalScratches = verticalScratches;
    p.maxScratchLength = maxScratchLength;
    p.spotDensity = spotDensity;
    p.walkDensity = walkDensity;
    p.maxWalkLength = maxWalkLength;
    p.vertical = (flags & AGING_VERTICAL_SCRATCHES) != 0;
    p.horizontal = (flags & AGING_HORIZONTAL_SCRATCHES) != 0;
    p.spots = (flags & AGING_SPOTS) != 0;
    p.walks = (flags & AGING_WALKS) != 0;
    // Scratch colours move to 16-bit samples on every deep bitmap, spot and
    // walk colours on a 16-bit one only when it is grey.
    p.scratch = Paint(bitmap, scratchColor, flags & AGING_SCRATCH_COLOR, {ColorShift::Deep});
    p.spot = Paint(bitmap, spotColor, flags & AGING_SPOT_COLOR, {ColorShift::DeepGrey16IfGrey});
    p.walk = Paint(bitmap, walkColor, flags & AGING_WALK_COLOR, {ColorShift::DeepGrey16IfGrey});

    if ((p.vertical || p.horizontal) && maxScratchLength < 2) return RC_BAD_PARAMETER;
    if (p.spots && spotDensity > kFullDensity) return RC_BAD_PARAMETER;
    if (p.walks && (walkDensity > kFullDensity || maxWalkLength == 0)) return RC_BAD_PARAMETER;
    return AgeBitmap(bitmap, p);
}
