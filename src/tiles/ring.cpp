// Ring: cuts concentric rings around a centre out of the picture and turns
// each by its own angle, like the rings of a combination lock: random whole
// degrees from a seed, or an angle that grows from ring to ring. Pixels
// inside the innermost ring and beyond the outermost keep their place.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "tiles/tilegrid.h"

namespace fx {
namespace {

// Turns ring-shaped bands of the picture by filling each target pixel from a turned position in an
// unchanged copy. The entry point checks the arguments before MakeSetup reduces size and count to
// one ring width and a ring count, because that division relies on the checked ranges. TurnRings
// then clips the affected box, draws the angles, and tabulates one cosine and sine per ring. It
// reads the box's rows into a table before the first row is put back, so TurnRow never samples a
// pixel that is already turned.
constexpr uint32_t kMaxSeed = 500;
constexpr uint32_t kHighestFlags = 530;
// In hundredths of a degree, so half a turn either way.
constexpr int32_t kMaxAngle = 18000;
constexpr uint32_t kSmallestSize = 2;
constexpr uint32_t kTurnDegrees = 360;
constexpr int64_t kBoxMargin = 2;

// Ring i covers distances from width * (i + 1) up to width * (i + 2); the disc of radius width
// inside ring 0 stays still.
struct RingSetup {
    POINT centre;
    uint32_t count;
    uint32_t width;
    uint32_t flags;
};

// Width and count from the size; the box they cover (at most the
// rectangle, possibly empty).
RingSetup MakeSetup(POINT centre, uint32_t size, uint32_t count, uint32_t flags) {
    RingSetup s{centre, count, 0, flags};
    if ((flags & RING_SIZE_RADIUS) != 0) {
        // Here size is the outer radius, shared by the still centre and count rings: size 100 with
        // 4 rings gives width 20. If both size flags are set, this branch wins.
        const uint32_t q = size / (count + 1);
        if (q >= 2) {
            s.width = q;
        } else {
            s.width = 2;
            s.count = size;
        }
    } else {
        s.width = size;
    }
    return s;
}

RECT RingBox(const RingSetup &s, const RECT &rect) {
    // Computed in 64 bits and clamped before narrowing. With 4 rings of width 20, half is 102, so
    // a centre at x = 50 puts the left edge at -52, which becomes rect.left.
    const int64_t half = (int64_t{s.count} + 1) * s.width + kBoxMargin;
    const auto clampTo = [](int64_t v, int32_t lo, int32_t hi) { return static_cast<int32_t>(std::clamp<int64_t>(v, lo, hi)); };
    RECT box{clampTo(s.centre.x - half, rect.left, rect.right), clampTo(s.centre.y - half, rect.top, rect.bottom),
             clampTo(s.centre.x + half, rect.left, rect.right), clampTo(s.centre.y + half, rect.top, rect.bottom)};
    if (IsRectEmpty(box)) box = RECT{0, 0, 0, 0};
    return box;
}

// The angle of each ring, in radians; the random ones drawn in ring order.
void FillAngles(double *theta, const RingSetup &s, uint32_t seed, int32_t angle) {
    // The angle grows linearly: 1500 gives 15 degrees for ring 0, 30 for ring 1 and 45 for ring 2.
    // The seed is not used here.
    if ((s.flags & RING_PROGRESSIVE) != 0) {
        for (uint32_t i = 0; i < s.count; ++i) theta[i] = angle / 100.0 * kDegree * (i + 1.0);
        return;
    }
    PlatSrand(seed != 0 ? seed : PlatTickCount());
    for (uint32_t i = 0; i < s.count; ++i) theta[i] = -((PlatRand() % kTurnDegrees) * kDegree);
}

template <class T>
void TurnRow(T *out, int32_t y, const RowArray &table, const RECT &box, const RECT &rect, const RingSetup &s,
             const double *cosines, const double *sines, int32_t step, const uint16_t *colour) {
    // Grey pixels have one sample to write; otherwise the first three are written, and any further
    // sample keeps the value copied into the row.
    const int32_t painted = step == 1 ? 1 : 3;
    const int64_t inner = s.width, outer = int64_t{s.width} * (int64_t{s.count} + 1);
    const bool replicate = (s.flags & RING_EDGE_REPLICATE) != 0, keep = (s.flags & RING_EDGE_KEEP) != 0;
    for (int32_t x = box.left; x < box.right; ++x) {
        const int64_t dx = int64_t{x} - s.centre.x, dy = int64_t{y} - s.centre.y;
        const auto m = static_cast<int64_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
        if (m < inner || m > outer) continue;
        // Distance m is truncated to a whole number. With width 20 and 4 rings, m = 20 to 39
        // selects ring 0; m = 100, the outer limit, would give index 4 and is clamped to 3.
        const int64_t i = std::clamp<int64_t>(m / s.width - 1, 0, int64_t{s.count} - 1);
        const double c = cosines[i], sn = sines[i];
        // Works backwards from target to source, so no target pixel is left as a hole. At 90
        // degrees the pixel at offset (30, 0) from the centre is filled from offset (0, 30).
        const double fx = static_cast<double>(dx) * c - static_cast<double>(dy) * sn + s.centre.x;
        const double fy = static_cast<double>(dx) * sn + static_cast<double>(dy) * c + s.centre.y;
        // Turned points stay within the box's margin of the centre.
        auto sx = static_cast<int64_t>(std::clamp(fx, -4294967296.0, 4294967296.0));
        auto sy = static_cast<int64_t>(std::clamp(fy, -4294967296.0, 4294967296.0));
        T *pixel = out + static_cast<ptrdiff_t>(x) * step;
        // The table holds just the box's rows, so sy must lie within the box as well as the
        // rectangle before it can index the table.
        const bool inside = sx >= rect.left && sx < rect.right && sy >= rect.top && sy < rect.bottom &&
                            sy >= box.top && sy < box.bottom;
        if (!inside) {
            // Replicate takes precedence over keep and samples the nearest pixel of the box. Keep
            // needs no write, since the row began as a copy of the picture.
            if (replicate) {
                sx = std::clamp<int64_t>(sx, box.left, box.right - 1);
                sy = std::clamp<int64_t>(sy, box.top, box.bottom - 1);
            } else {
                if (!keep)
                    for (int32_t k = 0; k < painted; ++k) pixel[k] = static_cast<T>(colour[k]);
                continue;
            }
        }
        // Rows count from box.top, but columns are absolute, so sx is not reduced by box.left.
        const T *src = reinterpret_cast<const T *>(table[static_cast<int32_t>(sy) - box.top]) + sx * step;
        for (int32_t k = 0; k < painted; ++k) pixel[k] = src[k];
    }
}

int TurnRings(BitmapRecord *bitmap, const RingSetup &setup, uint32_t seed, uint32_t color, int32_t angle) {
    RowAccess access;
    if (int rc = access.Begin(bitmap, 2); rc != RC_SUCCESS) return rc;
    RECT rect;
    PlatGetRegionBounds(bitmap, nullptr, &rect);
    const RECT box = RingBox(setup, rect);
    if (int rc = PlatRowStartRectRange(access.context(), 0, 100, &box); rc != RC_SUCCESS) return rc;

    Block<double> theta, cosines, sines;
    if (!theta.Allocate(setup.count, FX_HERE)) return RC_OUT_OF_MEMORY;
    FillAngles(theta.get(), setup, seed, angle);
    // The rings miss the rectangle: the angles are drawn all the same, so
    // the generator ends where it would have.
    if (IsRectEmpty(box)) return RC_SUCCESS;
    if (!cosines.Allocate(setup.count, FX_HERE) || !sines.Allocate(setup.count, FX_HERE)) return RC_OUT_OF_MEMORY;
    for (uint32_t i = 0; i < setup.count; ++i) {
        cosines[i] = std::cos(theta[i]);
        sines[i] = std::sin(theta[i]);
    }

    RowArray table;
    if (int rc = ReadRowArray(&table, access.context(), box); rc != RC_SUCCESS) return rc;
    Block<uint8_t> out;
    if (!out.Allocate(static_cast<size_t>(access.byteCount()), FX_HERE)) return RC_OUT_OF_MEMORY;
    uint16_t colour[3];
    GridColorSamples(color, access.pixelStep(), access.bitsPerSample(), PLAT_ORDER_BGR, colour);
    // A turned row reads only the rows in memory and the angle tables (the
    // angles were drawn above): computed on workers.
    const auto bytes = static_cast<size_t>(access.byteCount());
    return PutRowsOnWorkers(access, out.get(), bytes, box, RowSlots(box), [&](auto *row, int32_t y) {
        std::memcpy(row, table[y - box.top], bytes);
        TurnRow(row, y, table, box, rect, setup, cosines.get(), sines.get(), access.pixelStep(), colour);
    });
}

uint32_t BitmapDiagonal(const BitmapRecord *bitmap) {
    // Widened to 64 bits so the squares cannot overflow; a 300 x 400 bitmap gives 500.
    const int64_t w = bitmap->width, h = bitmap->height;
    return static_cast<uint32_t>(std::sqrt(static_cast<double>(w * w + h * h)));
}

bool ArgumentsValid(const BitmapRecord *bitmap, POINT centre, uint32_t size, uint32_t count, uint32_t seed,
                    int32_t angle, uint32_t flags) {
    if (centre.x < 0 || centre.x > bitmap->width || centre.y < 0 || centre.y > bitmap->height) return false;
    if (seed > kMaxSeed || flags > kHighestFlags || angle < -kMaxAngle || angle > kMaxAngle) return false;
    const uint32_t D = BitmapDiagonal(bitmap);
    // With a diagonal of 500, size may be 2 to 500 and count 1 to 250. These limits keep count + 1
    // from wrapping to zero in MakeSetup and the width at 2 or more.
    if (size < kSmallestSize || size > D || count < 1 || count > D / 2) return false;
    // Neither size flag would leave the ring width 0.
    return (flags & (RING_SIZE_WIDTH | RING_SIZE_RADIUS)) != 0;
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_RingEffectBitmap(BitmapRecord *bitmap, POINT center, uint32_t size, uint32_t count,
                                          uint32_t seed, uint32_t color, int32_t angle, uint32_t flags) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G_T); rc != RC_SUCCESS) return rc;
    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1); rc != RC_SUCCESS) return rc;
    if (!ArgumentsValid(bitmap, center, size, count, seed, angle, flags)) return RC_BAD_PARAMETER;

    const int rc = TurnRings(bitmap, MakeSetup(center, size, count, flags), seed, color, angle);
    // Runs whether or not the turning succeeded, and before the bitmap is finished.
    orientation.Restore();
    if (rc == RC_SUCCESS) PlatFinishBitmap(bitmap);
    return rc;
}
