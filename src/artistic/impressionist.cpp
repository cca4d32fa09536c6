// Impressionist: breaks the picture into dabs by scattering its pixels:
// every pixel takes the colour of one a small random distance away, first
// along its row, then down its column, over a sliding window of rows.
#include <algorithm>
#include <cstring>

#include "frame/frame.h"
#include "platform/random.h"

namespace fx {
namespace {

// Each row read is scattered sideways inside its ring slot; once the ring holds every row that the
// vertical draw can reach, one output row is gathered from it column by column and put. Reading
// runs half a window ahead of writing, so no row already put is read back as input. Both passes
// share one row buffer and take their distances from Scatter. Places above or below the picture
// are filled by reading the edge row again, with a new sideways scatter each time.
constexpr uint32_t kMaxAmount = 0x7FFFFFFF;
// A window ring beyond this many bytes is refused (RC_OUT_OF_MEMORY).
constexpr int64_t kMaxRingBytes = int64_t{1} << 31;

// The displacement for amount m from one draw: the parity picks the side,
// the rest of the draw the distance, 0 .. m div 2 + 1 right (or down) and
// 0 .. (m - 1) div 2 left (or up).
class Scatter {
  public:
    explicit Scatter(int64_t m) : forward_(m / 2 + 2), backward_((m - 1) / 2 + 1) {}
    // Both sides are worked out and one is kept by arithmetic: the parity
    // of a draw is a coin toss no branch predictor can follow.
    int64_t operator()(int v) const {
        const auto rest = static_cast<uint32_t>(v >> 1);
        const int64_t ahead = forward_(rest), behind = -backward_(rest);
        const int64_t odd = v & 1;
        return ahead + odd * (behind - ahead);
    }

  private:
    // rest mod d for the rest of a draw (below 2^14) without a division per
    // pixel: the remainder by one multiplication by 2^64 / d rounded up and
    // one by d, exact for 32-bit values and divisors; a divisor above every
    // rest leaves it as it is.
    class Modulus {
      public:
        explicit Modulus(int64_t d)
            : d_(static_cast<uint64_t>(d)), whole_(d > 0x7FFF), inverse_(whole_ ? 0 : ~uint64_t{0} / d_ + 1) {}
        int64_t operator()(uint32_t rest) const {
            if (whole_) return rest;
            const uint64_t low = inverse_ * rest;
            return static_cast<int64_t>((static_cast<unsigned __int128>(low) * d_) >> 64);
        }

      private:
        uint64_t d_;
        bool whole_;
        uint64_t inverse_;
    };
    Modulus forward_, backward_;
};

// Colour samples a pass moves; a fourth keeps its place.
constexpr int32_t Moved(int32_t step) { return std::min(step, 3); }

// The passes for a pixel step known when compiled (1, 3 or 4), so that the
// few samples of a pixel move without a loop.
template <int32_t kStep, class T>
void HorizontalPassOf(T *slot, T *scratch, const RECT &rect, int32_t width, const Scatter &d, plat::RandRun &rand) {
    constexpr int32_t n = Moved(kStep);
    for (int32_t x = rect.left; x < rect.right; ++x) {
        const auto s = static_cast<int32_t>(std::clamp<int64_t>(x + d(rand.Next()), 0, width - 1));
        for (int32_t c = 0; c < n; ++c) scratch[x * kStep + c] = slot[s * kStep + c];
    }
    for (int32_t x = rect.left; x < rect.right; ++x)
        for (int32_t c = 0; c < n; ++c) slot[x * kStep + c] = scratch[x * kStep + c];
}

template <int32_t kStep, class T>
void VerticalPassOf(uint8_t *const *ordered, int32_t half, T *out, const RECT &rect, const Scatter &d,
                    plat::RandRun &rand) {
    constexpr int32_t n = Moved(kStep);
    const T *centre = reinterpret_cast<const T *>(ordered[half]);
    for (int32_t x = rect.left; x < rect.right; ++x) {
        const T *row = reinterpret_cast<const T *>(ordered[half + d(rand.Next())]);
        for (int32_t c = 0; c < n; ++c) out[x * kStep + c] = row[x * kStep + c];
        for (int32_t c = n; c < kStep; ++c) out[x * kStep + c] = centre[x * kStep + c];
    }
}

template <class T>
void HorizontalPass(T *slot, T *scratch, const RECT &rect, int32_t width, int32_t step, const Scatter &d,
                    plat::RandRun &rand) {
    if (step == 1) HorizontalPassOf<1>(slot, scratch, rect, width, d, rand);
    else if (step == 3) HorizontalPassOf<3>(slot, scratch, rect, width, d, rand);
    else HorizontalPassOf<4>(slot, scratch, rect, width, d, rand);
}

template <class T>
void VerticalPass(uint8_t *const *ordered, int32_t half, T *out, const RECT &rect, int32_t step, const Scatter &d,
                  plat::RandRun &rand) {
    if (step == 1) VerticalPassOf<1>(ordered, half, out, rect, d, rand);
    else if (step == 3) VerticalPassOf<3>(ordered, half, out, rect, d, rand);
    else VerticalPassOf<4>(ordered, half, out, rect, d, rand);
}

int Impressionist(BitmapRecord *bitmap, uint32_t horizontal, uint32_t vertical) {
    // A zero amount works as 1, for which Scatter still draws 0 or 1 forward.
    const int64_t h = std::max<uint32_t>(horizontal, 1), v = std::max<uint32_t>(vertical, 1);
    // Leaves v / 2 + 1 rows on both sides of the centre: v = 4 gives 7 rows and half = 3.
    const int64_t count = 2 * (v / 2) + 3; // N, odd
    const int32_t half = static_cast<int32_t>(count / 2);

    RowAccess access;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    const int32_t step = access.pixelStep();
    const int64_t blockBytes = int64_t{access.byteCount()} + 4 * int64_t{step};
    // Must come before count is narrowed to int32_t below: the largest amount gives a count just
    // above 2^31.
    if (count * blockBytes > kMaxRingBytes) return RC_OUT_OF_MEMORY;
    BlockTable ring;
    if (int rc = ring.Allocate(static_cast<size_t>(count), static_cast<size_t>(blockBytes), FX_HERE,
                               BlockTable::Fill::Uncleared);
        rc != RC_SUCCESS)
        return rc;
    Block<uint8_t *> ordered;
    Block<uint8_t> buffer;
    if (!ordered.Allocate(static_cast<size_t>(count), FX_HERE)) return RC_OUT_OF_MEMORY;
    if (!buffer.Adopt(PlatRowAllocBuffer(access.context()), FX_HERE)) return RC_OUT_OF_MEMORY;
    if (int rc = StartRows(access, bitmap); rc != RC_SUCCESS) return rc;
    RECT rect;
    if (int rc = PlatGetRegionBounds(bitmap, nullptr, &rect); rc != RC_SUCCESS) return rc;

    const Scatter across(h), down(v);
    const auto n = static_cast<int32_t>(count);
    const bool wide = access.bitsPerSample() == 16;
    // The next row to load, which may lie above the picture. Slot half receives rect.top, hence
    // the first value of centre.
    int64_t r = int64_t{rect.top} - half;
    int32_t write = 0, centre = half;
    for (int32_t y = rect.top; y < rect.bottom;) {
        uint8_t *slot = ring[static_cast<size_t>(write)];
        const auto row = static_cast<int32_t>(std::clamp<int64_t>(r, 0, bitmap->height - 1));
        if (int rc = PlatRowGet(access.context(), slot, row, 0, 0); rc != RC_SUCCESS) return rc;
        {
            plat::RandRun rand;
            if (wide)
                HorizontalPass(reinterpret_cast<uint16_t *>(slot), reinterpret_cast<uint16_t *>(buffer.get()), rect,
                               bitmap->width, step, across, rand);
            else
                HorizontalPass(slot, buffer.get(), rect, bitmap->width, step, across, rand);
        }
        // The first 2 * half loads only fill the ring. After that each load completes the window
        // of row y, and the next one overwrites the oldest slot.
        if (r >= int64_t{rect.top} + half) {
            PlatOrderRowRing(reinterpret_cast<void *const *>(ring.rows()), reinterpret_cast<void **>(ordered.get()),
                             n, centre);
            {
                plat::RandRun rand;
                // buffer can take the output now, since HorizontalPass has already copied its
                // scratch samples back into the slot.
                if (wide)
                    VerticalPass(ordered.get(), half, reinterpret_cast<uint16_t *>(buffer.get()), rect, step, down,
                                 rand);
                else
                    VerticalPass(ordered.get(), half, buffer.get(), rect, step, down, rand);
            }
            if (int rc = PlatRowPut(access.context(), buffer.get(), y, 0, 0); rc != RC_SUCCESS) return rc;
            ++y;
            centre = (centre + 1) % n;
        }
        ++r;
        write = (write + 1) % n;
    }
    buffer.Reset();
    access.End();
    PlatFinishBitmap(bitmap);
    return RC_SUCCESS;
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_ImpressionistBitmap(BitmapRecord *bitmap, uint32_t horizontal, uint32_t vertical) {
    if (int rc = CheckBitmap(bitmap, checks::kN2_S_G_T); rc != RC_SUCCESS) return rc;
    if (horizontal == 0 && vertical == 0) return RC_BAD_PARAMETER;
    if (horizontal > kMaxAmount || vertical > kMaxAmount) return RC_BAD_PARAMETER;
    if (horizontal == 1 && vertical == 1) return PlatSignalUnchanged();
    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1, OrientationGuard::When::IfDifferent); rc != RC_SUCCESS) return rc;
    return Impressionist(bitmap, horizontal, vertical);
}
