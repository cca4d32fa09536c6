// Bricks: turns the picture into a brick wall. A running bond of bricks is
// laid over the processing rectangle, each with a bevelled rim darkened or
// brightened by the light's direction, the joints optionally painted in a
// mortar colour; a relief assembled from two noise textures (rough brick
// faces, rough mortar, smooth bevels) then lights the whole picture.
#include <algorithm>
#include <cmath>

#include "frame/frame.h"
#include "texture/balls.h"
#include "texture/bricks.h"

namespace fx::bricks {
namespace {

// ---- Shading tables ----

// V(x, j) = x + trunc((128 - x) j s / n), s = 2 for a single-pixel bevel.
int32_t Ramp(int64_t x, int64_t j, int64_t n) {
    // With n = 1 the table has only entries 0 and 1. Doubling the step makes them x and 256 - x,
    // such as 64 and 192; without it the second would be 128, which Shade leaves unshaded.
    const int64_t s = n == 1 ? 2 : 1;
    return static_cast<int32_t>(x + (128 - x) * j * s / n);
}

// Entry k of a table with base x, rising or falling, by profile.
int32_t ShadeEntry(uint32_t profile, bool rising, int64_t x, int64_t k, int64_t n) {
    // A one-pixel bevel has no room for the reversed ramps of profile 2, so it uses the plain
    // ramp.
    if (profile == 2 && n == 1) profile = 1;
    switch (profile) {
    case 0: {
        // The flat profile gives one half of the table a single value and the other half its
        // mirror about 128. A one-pixel bevel moves the first value twice as far from 128: x = 64
        // becomes 0.
        const int64_t flat = n >= 2 ? x : 2 * x - 128;
        const bool firstHalf = k < n;
        return static_cast<int32_t>(firstHalf == rising ? flat : 256 - x);
    }
    case 1:
        // Falling is the same ramp read backwards. Rising with x = -128 and n = 4 runs from -128
        // at k = 0 through 128 at k = 4 to 320 at k = 7.
        return rising ? Ramp(x, k, n) : Ramp(x, 2 * n - 1 - k, n);
    default:
        // Each half runs the other way compared with profile 1, so the strongest shade lies at the
        // brick's outer edge and fades towards 128 at the face.
        if (rising) return k < n ? Ramp(x, n - k, n) : Ramp(x, 3 * n - k, n);
        return k < n ? Ramp(x, n + 1 + k, n) : Ramp(x, k - n + 1, n);
    }
}

} // namespace

// Fills 2 n entries in each table. The first half serves the right or bottom bevel from the face
// outwards, the second half the left or top bevel from the outer edge inwards; Tiler::Row indexes
// them that way. An entry of 128 leaves a byte as it is. At angle 0 column starts from -128 and
// rises, so right bevels are dark and left ones bright, while row is 128 throughout.
void BuildShades(uint32_t angle, uint32_t profile, int64_t n, int32_t *column, int32_t *row) {
    // 360 must become 0, or the quadrant would be 4 and lie past the end of kQuadrants.
    const uint32_t a = angle == 360 ? 0 : angle;
    const uint32_t quadrant = a / 90;
    const int32_t b = static_cast<int32_t>(a - 90 * quadrant);
    // Both bases are 0 halfway through a quadrant and opposite elsewhere: b = 30 gives d = -42 and
    // e = 42, truncated towards zero.
    const int64_t d = (b - 45) * 128 / 45, e = (45 - b) * 128 / 45;
    // Base and direction of each table per quadrant.
    struct Pick {
        bool columnFromD, columnRising, rowFromD, rowRising;
    };
    static constexpr Pick kQuadrants[4] = {
        {true, true, false, false}, {false, false, true, false}, {true, false, false, true}, {false, true, true, true}};
    // Angle 120 is quadrant 1 with b = 30: column falls from e = 42 and row falls from d = -42.
    const Pick &p = kQuadrants[quadrant];
    for (int64_t k = 0; k < 2 * n; ++k) {
        column[k] = ShadeEntry(profile, p.columnRising, p.columnFromD ? d : e, k, n);
        row[k] = ShadeEntry(profile, p.rowRising, p.rowFromD ? d : e, k, n);
    }
}


} // namespace fx::bricks

namespace fx {
namespace {

using bricks::BuildShades;

constexpr uint32_t kProfileMask = 0x0F;
constexpr uint32_t kOptionMask = 0xF0;
constexpr uint32_t kMaxAngle = 360;
constexpr uint32_t kMaxRoughness = 300;
constexpr uint32_t kMaxSmoothing = 10;
constexpr uint32_t kDefaultColour = 0x808080;
// Shading tables past this many entries are refused (RC_OUT_OF_MEMORY).
constexpr int64_t kMaxBevel = int64_t{1} << 27;

struct Arguments {
    // Sizes and offsets are unsigned, while bevel and gap are signed so that the entry point can
    // see and refuse negative values.
    uint32_t brickWidth, brickHeight, xOffset, yOffset;
    int32_t bevel, gap;
    uint32_t angle, rowShift;
    uint32_t mortarRoughness, mortarSmoothing, brickRoughness, brickSmoothing;
    uint32_t color, flags;
};

// The tiling in 64-bit: a cell is the brick with its bevels, a period the
// cell with its joint.
struct Geometry {
    int64_t bevel, brickWidth, brickHeight;
    int64_t cellWidth, cellHeight, periodX, periodY;
    int64_t xOffset, yOffset, rowShift;
};

// Leaves the offsets and the row shift at zero. The entry point sets them afterwards, because
// reducing them divides by the periods, which must first be known to be non-zero.
Geometry MakeGeometry(const Arguments &a) {
    Geometry g{};
    g.bevel = a.bevel;
    g.brickWidth = a.brickWidth;
    g.brickHeight = a.brickHeight;
    g.cellWidth = g.brickWidth + 2 * g.bevel;
    g.cellHeight = g.brickHeight + 2 * g.bevel;
    g.periodX = g.cellWidth + a.gap;
    g.periodY = g.cellHeight + a.gap;
    return g;
}

// p x (S + 128) / 255, clamped to a byte.
uint8_t Shade(uint8_t p, int32_t s) { return static_cast<uint8_t>(std::clamp(p * (s + 128) / 255, 0, 255)); }

// ---- Textures ----

// A copy of the image filled with the colour, roughened and smoothed, with
// its row access.
int MakeTexture(BitmapRecord *bitmap, uint32_t colour, uint32_t roughness, uint32_t smoothing,
                TemporaryBitmap *texture, RowAccess *rows) {
    // The copy keeps the image's own orientation, so a row number and byte offset mean the same
    // pixel in the picture and in both textures.
    if (int rc = PlatChangeOrientation(texture->record(), bitmap, PLAT_BITMAP_RECORD_SIZE, bitmap->viewOrientation, 7);
        rc != RC_SUCCESS)
        return rc;
    if (int rc = PlatFillBitmap(texture->get(), colour); rc != RC_SUCCESS) return rc;
    // Smoothing is skipped without noise, as a flat fill has nothing to smooth.
    if (roughness > 0) {
        if (int rc = PlatAddNoise(texture->get(), roughness, 0); rc != RC_SUCCESS) return rc;
        if (smoothing > 0)
            if (int rc = PlatTextureFilter(texture->get(), static_cast<int32_t>(smoothing)); rc != RC_SUCCESS)
                return rc;
    }
    // Row access begins only after the whole-bitmap steps have settled the texture's content.
    return rows->Begin(texture->get());
}

// ---- Tiling ----

enum class Zone : uint8_t { Face, Mortar, Left, Right, Top, Bottom };

// Classifies and shades the pixels of a brick course. It borrows the geometry, tables and fill,
// which must outlive it. Without a bevel the tables are not allocated, which is fine because
// ZoneOf then returns only Face or Mortar.
struct Tiler {
    const Geometry &g;
    const int32_t *column, *row;
    const uint8_t *fill; // one byte per byte of a pixel
    int32_t pixelBytes;
    bool paintMortar;

    // u and v are offsets within one period, with the brick's cell first and the joint after it.
    // Corners are mitred along the diagonal: with a bevel of 3, (u 1, v 2) is Left and (u 2, v 1)
    // is Top. Pixels on the diagonal itself go to Left or Right.
    Zone ZoneOf(int64_t u, int64_t v) const {
        if (u >= g.cellWidth || v >= g.cellHeight) return Zone::Mortar;
        if (v < g.bevel) {
            if (u <= v) return Zone::Left;
            if (u >= g.cellWidth - 1 - v) return Zone::Right;
            return Zone::Top;
        }
        if (v >= g.bevel + g.brickHeight) {
            // Counts rows up from the cell's last row, so the lower corners mirror the upper ones.
            const int64_t t = g.cellHeight - 1 - v;
            if (u <= t) return Zone::Left;
            if (u >= g.cellWidth - 1 - t) return Zone::Right;
            return Zone::Bottom;
        }
        if (u < g.bevel) return Zone::Left;
        if (u >= g.bevel + g.brickWidth) return Zone::Right;
        return Zone::Face;
    }

    // One row of bricks: image bytes shaded or painted, relief bytes taken
    // from the fill colour or the mortar texture.
    void Row(uint8_t *image, uint8_t *relief, const uint8_t *mortar, const RECT &rect, int64_t v, int64_t u0) const {
        // u0 must lie in 0 to periodX - 1, because u wraps only on reaching periodX exactly.
        int64_t u = u0;
        for (int32_t x = rect.left; x < rect.right; ++x) {
            const size_t at = static_cast<size_t>(x) * static_cast<size_t>(pixelBytes);
            uint8_t *p = image + at, *q = relief + at;
            const Zone zone = ZoneOf(u, v);
            int32_t s = 0;
            switch (zone) {
            case Zone::Face:
                // A face keeps its picture bytes, and its relief keeps the rough brick texture
                // already in the row.
                break;
            case Zone::Mortar:
                for (int32_t i = 0; i < pixelBytes; ++i) {
                    q[i] = mortar[at + static_cast<size_t>(i)];
                    if (paintMortar) p[i] = fill[i];
                }
                break;
            // With a bevel of 3 and a brick 10 wide, Left maps u 0..2 to entries 3..5 and Right
            // maps u 13..15 to entries 0..2.
            case Zone::Left: s = column[g.bevel + u]; break;
            case Zone::Right: s = column[u - g.bevel - g.brickWidth]; break;
            case Zone::Top: s = row[g.bevel + v]; break;
            case Zone::Bottom: s = row[v - g.bevel - g.brickHeight]; break;
            }
            if (zone != Zone::Face && zone != Zone::Mortar)
                for (int32_t i = 0; i < pixelBytes; ++i) {
                    p[i] = Shade(p[i], s);
                    // The plain fill replaces the noise, so the bevel has no slope of its own and
                    // its look comes from Shade.
                    q[i] = fill[i];
                }
            if (++u == g.periodX) u = 0;
        }
    }
};

// ---- Lighting ----

struct Light {
    double x, y, z;
};

// Turned by half a circle because Slopes takes left minus right and below minus above. At angle 0
// x is negative, so relief rising to the right is brightened, matching the bright left bevels of
// BuildShades. The 765 in z equals the largest slope possible, three differences of 255.
Light MakeLight(uint32_t angle) {
    const double az = ((angle + 180) % 360) * kPi / 180;
    const double el = kBricksLightElevation;
    return {255 * std::cos(az) * std::cos(el), 255 * std::sin(az) * std::cos(el), 255 * std::sin(el) * 765};
}

struct Slope {
    int32_t gx, gy;
};

// Slopes of every bitmap column from the relief rows above, at and below.
void Slopes(const uint8_t *a, const uint8_t *m, const uint8_t *b, int32_t width, Slope *out) {
    // Columns past either edge repeat the edge column, so no read leaves the row.
    const auto at = [width](int32_t i) { return std::clamp(i, 0, width - 1); };
    for (int32_t i = 0; i < width; ++i) {
        const int32_t l = at(i - 1), r = at(i + 1);
        out[i].gx = (a[l] + m[l] + b[l]) - (a[r] + m[r] + b[r]);
        out[i].gy = (b[l] + b[i] + b[r]) - (a[l] + a[i] + a[r]);
    }
}

// The light's factor 0..255 for a slope.
uint32_t Factor(const Slope &s, const Light &light) {
    // A slope facing far enough away from the light turns the sum negative and gives black.
    const double lit = s.gy * light.y + s.gx * light.x + light.z;
    if (lit < 0) return 0;
    const auto v = static_cast<int64_t>(lit);
    // The length is truncated to a whole number like the sum above it, so it can be 0 and is
    // tested before the division. Without any slope the factor is roughly the root of light.z,
    // capped at 255.
    const auto m = static_cast<int64_t>(std::sqrt(static_cast<double>(s.gx) * s.gx + static_cast<double>(s.gy) * s.gy + light.z));
    if (m == 0) return 0;
    return static_cast<uint32_t>(std::min<int64_t>(255, v / m));
}

int LightingPass(BitmapRecord *bitmap, BitmapRecord *relief, const RECT &rect, uint32_t angle, int32_t pixelBytes) {
    RowAccess image, heights;
    if (int rc = image.Begin(bitmap); rc != RC_SUCCESS) return rc;
    if (int rc = heights.Begin(relief, PLAT_ROW_NORMAL | PLAT_ROW_GREY8); rc != RC_SUCCESS) return rc;
    const int32_t width = bitmap->width;
    // Each row in flight works out its slopes apart; the relief rows it
    // needs stay in the ring until it is put.
    const int32_t slots = RowSlots(rect);
    const int32_t held = slots + 2;
    Block<Slope> slopes;
    BlockTable ring;
    Block<uint8_t> row;
    if (!slopes.Allocate(static_cast<size_t>(width) * static_cast<size_t>(slots), FX_HERE)) return RC_OUT_OF_MEMORY;
    if (int rc = ring.Allocate(static_cast<size_t>(held), static_cast<size_t>(image.byteCount()) + 4, FX_HERE);
        rc != RC_SUCCESS)
        return rc;
    if (!row.Adopt(PlatRowAllocBuffer(image.context()), FX_HERE)) return RC_OUT_OF_MEMORY;
    balls::ProductTable scale; // p x f div 255
    if (int rc = scale.Build(); rc != RC_SUCCESS) return rc;
    const Light light = MakeLight(angle);

    // Relief rows read once each, in ascending order: row r in ring slot
    // r mod held, from the row above the rectangle's first.
    const auto clamped = [&](int32_t y) { return std::clamp(y, 0, rect.bottom - 1); };
    const auto relieved = [&](int32_t y) -> const uint8_t * {
        return ring[static_cast<size_t>(clamped(y) % held)];
    };
    int32_t next = clamped(rect.top - 1);
    const auto prepare = [&](int32_t y, int32_t) {
        for (const int32_t last = clamped(y + 1); next <= last; ++next)
            if (int rc = PlatRowGet(heights.context(), ring[static_cast<size_t>(next % held)], next, 0, 0);
                rc != RC_SUCCESS)
                return rc;
        return RC_SUCCESS;
    };
    const auto lightRow = [&](uint8_t *out, int32_t y, int32_t slot) {
        Slope *s = slopes.get() + static_cast<size_t>(slot) * static_cast<size_t>(width);
        Slopes(relieved(y - 1), relieved(y), relieved(y + 1), width, s);
        // Held in locals: the byte stores could otherwise alias them.
        const Light l = light;
        const int32_t left = rect.left, right = rect.right, bytes = pixelBytes;
        for (int32_t x = left; x < right; ++x) {
            const uint32_t f = Factor(s[x], l);
            uint8_t *p = out + static_cast<size_t>(x) * static_cast<size_t>(bytes);
            for (int32_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(scale(p[i], f));
        }
    };
    // The pixel bytes are scaled whatever their depth.
    return DrivePreparedRowsOnWorkers(image, row.get(), static_cast<size_t>(image.byteCount()), rect, slots, prepare,
                                      [&](auto *out, int32_t y, int32_t slot) {
                                          lightRow(reinterpret_cast<uint8_t *>(out), y, slot);
                                      });
}

// ---- The effect ----


int Bricks(BitmapRecord *bitmap, const Arguments &a, const Geometry &g, const RECT &rect) {
    // The colour is also the base level of both relief textures, so a mid grey stands in when no
    // mortar is painted.
    uint32_t colour = (a.flags & BRICKS_PAINT_MORTAR) != 0 ? a.color : kDefaultColour;
    if (PlatIsGrayBitmap(bitmap) != 0) {
        const uint32_t r = colour & 0xFF, gr = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
        // Weights 2, 5 and 1 eighths for red, green and blue, rounded: pure red gives (510 + 4) >>
        // 3 = 64, or 0x404040. Spreading the grey over three bytes matters because a one-sample
        // pixel takes its fill from bits 16..23.
        colour = ((5 * gr + 2 * r + b + 4) >> 3) * 0x010101u;
    }
    RowAccess main;
    if (int rc = main.Begin(bitmap); rc != RC_SUCCESS) return rc;

    // The textures report no progress.
    TemporaryBitmap brick, mortar;
    // Declared after the bitmaps, so an early return destroys the row accesses before the bitmaps
    // they read. The clean-up at the end keeps that order.
    RowAccess brickRows, mortarRows;
    {
        CallbackSuspension quiet;
        quiet.Suspend();
        if (int rc = MakeTexture(bitmap, colour, a.brickRoughness, a.brickSmoothing, &brick, &brickRows);
            rc != RC_SUCCESS)
            return rc;
        if (int rc = MakeTexture(bitmap, colour, a.mortarRoughness, a.mortarSmoothing, &mortar, &mortarRows);
            rc != RC_SUCCESS)
            return rc;
    }

    // Every byte of sample i holds the colour's byte i: blue, green, red,
    // then bits 24..31 for a fourth sample.
    const int32_t step = main.pixelStep(), sampleBytes = main.bitsPerSample() / 8;
    // At most 8 for four 16-bit samples, the size of fill. Colour 0x102030 fills 10 20 30 at 8
    // bits and 10 10 20 20 30 30 at 16.
    const int32_t pixelBytes = sampleBytes * step;
    uint8_t fill[8] = {};
    for (int32_t i = 0; i < step; ++i) {
        const uint32_t byte = i < 3 ? (colour >> (8 * (2 - i))) & 0xFF : (colour >> 24) & 0xFF;
        for (int32_t k = 0; k < sampleBytes; ++k) fill[i * sampleBytes + k] = static_cast<uint8_t>(byte);
    }

    // Whole rows of the rectangle are written, region or not.
    if (int rc = PlatRowStartRange(main.context(), 0, 100); rc != RC_SUCCESS) return rc;
    Block<uint8_t> imageRow, brickRow, mortarRow;
    if (!imageRow.Adopt(PlatRowAllocBuffer(main.context()), FX_HERE) ||
        !brickRow.Adopt(PlatRowAllocBuffer(brickRows.context()), FX_HERE) ||
        !mortarRow.Adopt(PlatRowAllocBuffer(mortarRows.context()), FX_HERE))
        return RC_OUT_OF_MEMORY;
    Block<int32_t> columnShade, rowShade;
    if (g.bevel > 0) {
        // At the limit each table already takes 2 x 2^27 entries of 4 bytes, which is 1 GiB.
        if (g.bevel > kMaxBevel) return RC_OUT_OF_MEMORY;
        if (!columnShade.Allocate(static_cast<size_t>(2 * g.bevel), FX_HERE) ||
            !rowShade.Allocate(static_cast<size_t>(2 * g.bevel), FX_HERE))
            return RC_OUT_OF_MEMORY;
        BuildShades(a.angle, a.flags & kProfileMask, g.bevel, columnShade.get(), rowShade.get());
    }

    const bool paint = (a.flags & BRICKS_PAINT_MORTAR) != 0;
    const Tiler tiler{g, columnShade.get(), rowShade.get(), fill, pixelBytes, paint};
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const int64_t ty = y - rect.top + g.yOffset;
        // r numbers the course and v is the row within its period. With periodY 12 and no offset,
        // the rectangle's row 30 is course 2, v 6.
        const int64_t r = ty / g.periodY, v = ty % g.periodY;
        if (v < g.cellHeight) {
            if (int rc = PlatRowGet(main.context(), imageRow.get(), y, 0, 0); rc != RC_SUCCESS) return rc;
            if (int rc = PlatRowGet(brickRows.context(), brickRow.get(), y, 0, 0); rc != RC_SUCCESS) return rc;
            if (int rc = PlatRowGet(mortarRows.context(), mortarRow.get(), y, 0, 0); rc != RC_SUCCESS) return rc;
            // Odd courses are shifted to form the bond. The sum can reach almost two periods, so
            // it is reduced again for Tiler::Row: period 20, offset 15 and shift 10 start odd
            // courses at 5.
            const int64_t offset = (g.xOffset + (r % 2) * g.rowShift) % g.periodX;
            tiler.Row(imageRow.get(), brickRow.get(), mortarRow.get(), rect, v, offset);
            // The brick texture is edited in place and becomes the relief that LightingPass reads.
            if (int rc = PlatRowPut(brickRows.context(), brickRow.get(), y, 0, 0); rc != RC_SUCCESS) return rc;
            if (int rc = PlatRowPut(main.context(), imageRow.get(), y, 0, 0); rc != RC_SUCCESS) return rc;
            continue;
        }
        // A joint row: all mortar.
        if (int rc = PlatRowGet(mortarRows.context(), mortarRow.get(), y, 0, 0); rc != RC_SUCCESS) return rc;
        if (paint) {
            // Read first even though it is painted over, so that pixels beside the rectangle keep
            // their values.
            if (int rc = PlatRowGet(main.context(), imageRow.get(), y, 0, 0); rc != RC_SUCCESS) return rc;
            for (int32_t x = rect.left; x < rect.right; ++x)
                std::copy_n(fill, pixelBytes, imageRow.get() + static_cast<size_t>(x) * static_cast<size_t>(pixelBytes));
            if (int rc = PlatRowPut(main.context(), imageRow.get(), y, 0, 0); rc != RC_SUCCESS) return rc;
        } else if (int rc = PlatRowSkip(main.context(), 1); rc != RC_SUCCESS) {
            return rc;
        }
        // The mortar row goes into the relief whole, which works because both textures are copies
        // of the same bitmap.
        if (int rc = PlatRowPut(brickRows.context(), mortarRow.get(), y, 0, 0); rc != RC_SUCCESS) return rc;
    }

    if (int rc = LightingPass(bitmap, brick.get(), rect, a.angle, pixelBytes); rc != RC_SUCCESS) return rc;
    // Buffers go before the row accesses they came from, and those before their bitmaps.
    // PlatFinishBitmap runs only on success, once the picture's row access has ended.
    imageRow.Reset();
    brickRow.Reset();
    mortarRow.Reset();
    brickRows.End();
    mortarRows.End();
    main.End();
    brick.Reset();
    mortar.Reset();
    PlatFinishBitmap(bitmap);
    return RC_SUCCESS;
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_BricksTextureBitmap(BitmapRecord *bitmap, uint32_t brickWidth, uint32_t brickHeight,
                                             uint32_t xOffset, uint32_t yOffset, int32_t bevel, int32_t gap,
                                             uint32_t angle, uint32_t rowShift, uint32_t mortarRoughness,
                                             uint32_t mortarSmoothing, uint32_t brickRoughness,
                                             uint32_t brickSmoothing, uint32_t color, uint32_t flags) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G); rc != RC_SUCCESS) return rc;
    RECT rect;
    if (int rc = PlatGetProcessingRect(bitmap, nullptr, &rect); rc != RC_SUCCESS) return rc;
    // The sides are compared in 64 bits, so a huge unsigned size cannot wrap to a small or
    // negative one. Offsets and row shift have no limit here, as they are reduced by the period
    // below.
    if (brickWidth > static_cast<int64_t>(rect.right) - rect.left ||
        brickHeight > static_cast<int64_t>(rect.bottom) - rect.top || angle > kMaxAngle ||
        brickRoughness > kMaxRoughness || mortarRoughness > kMaxRoughness || brickSmoothing > kMaxSmoothing ||
        mortarSmoothing > kMaxSmoothing || (flags & kOptionMask) > BRICKS_PAINT_MORTAR ||
        (flags & kProfileMask) > BRICKS_PROFILE_REVERSED)
        return RC_BAD_PARAMETER;
    const Arguments a{brickWidth,      brickHeight,    xOffset,        yOffset,        bevel, gap,   angle,
                      rowShift,        mortarRoughness, mortarSmoothing, brickRoughness, brickSmoothing, color, flags};
    Geometry g = MakeGeometry(a);
    // A negative bevel or joint, or a period of nothing, has no tiling.
    if (bevel < 0 || gap < 0 || g.periodX == 0 || g.periodY == 0) return RC_BAD_PARAMETER;
    // Any offset is accepted and reduced to a starting position within one period.
    g.xOffset = xOffset % g.periodX;
    g.rowShift = rowShift % g.periodX;
    // Reduced by one less than the period: with periodY 10 an offset of 8 stays and 9 becomes 0. A
    // period of 1 would divide by zero, so it gets 0 directly.
    g.yOffset = g.periodY == 1 ? 0 : yOffset % (g.periodY - 1);
    return Bricks(bitmap, a, g, rect);
}
