// Roman mosaic: redraws the picture as irregular four-cornered stones set in
// grout: in rows and columns, in rings around the centre, or as a disc of
// rings in a field of rectangular stones. Each stone is one filled polygon
// in the colour of the picture under one of its corners, drawn on a layer
// of grout that then replaces the rectangle; the stones can be given a
// relief.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "draw/shadow.h"
#include "tiles/tilegrid.h"

namespace fx {
namespace {

constexpr uint32_t kHighestFlags = 0x22;
constexpr uint32_t kShadowBits = 0x30;
constexpr uint32_t kMinStone = 2;
constexpr uint32_t kMaxGap = 15;
constexpr uint32_t kMaxShadowDirection = 7;
constexpr uint32_t kMaxShadowThreshold = 255;
constexpr int64_t kCentreMargin = 15;
constexpr uint32_t kPastePlain = 0x320;
constexpr uint32_t kPasteInsideSourceRegion = 0x30;
constexpr int32_t kTypeRect = 0, kTypeRings = 1, kTypeDisc = 2;

struct Extent {
    int32_t W, H;
};

Extent ExtentOf(const RECT &r) { return {r.right - r.left, r.bottom - r.top}; }

// The stone step along one side: size + gap, or size - gap once the size
// reaches half the side less 15.
int64_t StoneStep(int32_t side, uint32_t size, uint32_t gap) {
    const int64_t limit = int64_t{side} / 2 - kCentreMargin;
    return limit < 0 || int64_t{size} < limit ? int64_t{size} + gap : int64_t{size} - gap;
}

// The grout as the layer is filled with it: the colour, or its grey level
// for grey rows.
uint32_t GroutFill(uint32_t colour, int32_t pixelStep) {
    if (pixelStep > 1) return colour;
    const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    const uint32_t level = (2 * r + 5 * g + b + 4) >> 3;
    return level | level << 8 | level << 16;
}

// A stone layer of W x H at 24 bits filled with grout, with its device
// context; freed (and the target finished) on exit.
class StoneLayer {
  public:
    explicit StoneLayer(BitmapRecord *target) : target_(target) {}
    ~StoneLayer() {
        if (dc_ != nullptr) PlatDeleteBitmapDC(dc_);
        if (!record_) return;
        PlatFinishBitmap(record_.get());
        PlatFinishBitmap(target_);
        if ((record_.get()->flags & PLAT_BITMAP_ALLOCATED) != 0) PlatFreeBitmap(record_.get());
    }
    int Make(Extent e, uint32_t grout) {
        if (!record_.Allocate(1, FX_HERE)) return RC_OUT_OF_MEMORY;
        std::memset(record_.get(), 0, sizeof(BitmapRecord));
        PlatInitBitmapRecord(record_.get(), PLAT_BITMAP_RECORD_SIZE, e.W, e.H, 24);
        CallbackSuspension quiet;
        quiet.Suspend();
        if (int rc = PlatAllocBitmapStorage(record_.get(), PLAT_MEMORY_CONVENTIONAL); rc != RC_SUCCESS) return rc;
        return PlatFillBitmap(record_.get(), grout);
    }
    bool OpenDC() {
        dc_ = PlatCreateBitmapDC(record_.get());
        return dc_ != nullptr;
    }
    void CloseDC() {
        PlatDeleteBitmapDC(dc_);
        dc_ = nullptr;
    }
    // One stone: a solid polygon in the colour, pen and brush alike.
    int Stone(const POINT (&p)[4], uint32_t colour) {
        PlatObject pen = PlatCreatePen(0, 1, colour);
        PlatObject brush = PlatCreateSolidBrush(colour);
        if (pen == nullptr || brush == nullptr) {
            PlatDeleteObject(pen);
            PlatDeleteObject(brush);
            return RC_OUT_OF_MEMORY;
        }
        PlatObject oldPen = SelectObject(dc_, pen), oldBrush = SelectObject(dc_, brush);
        Polygon(dc_, p, 4);
        SelectObject(dc_, oldPen);
        SelectObject(dc_, oldBrush);
        PlatDeleteObject(pen);
        PlatDeleteObject(brush);
        return RC_SUCCESS;
    }
    // Pastes the layer into the rectangle and adds the relief, progress off.
    int Commit(const RECT &rect, Extent e, uint32_t shadowA, uint32_t shadowB, uint32_t flags) {
        CallbackSuspension quiet;
        quiet.Suspend();
        if (int rc = PlatPasteBitmap(target_, rect.left, rect.top, e.W, e.H, record_.get(), 0, 0, kPastePlain);
            rc != RC_SUCCESS)
            return rc;
        if ((flags & kShadowBits) != 0) return AddShadow(target_, shadowA, shadowB, (flags >> 4) - 1);
        return RC_SUCCESS;
    }

  private:
    BitmapRecord *target_;
    Block<BitmapRecord> record_;
    PlatDC dc_ = nullptr;
};

struct Stones {
    uint32_t stoneWidth, stoneHeight, gap, shadowA, shadowB, grout, flags;
};

int DrawRectStones(BitmapRecord *target, RowContext ctx, const Stones &s, int32_t firstPercent) {
    RECT rect;
    PlatGetProcessingRect(target, nullptr, &rect);
    const Extent e = ExtentOf(rect);
    StoneLayer layer(target);
    if (int rc = layer.Make(e, GroutFill(s.grout, PlatRowPixelStep(ctx))); rc != RC_SUCCESS) return rc;

    int64_t E = StoneStep(e.W, s.stoneWidth, s.gap), F = StoneStep(e.H, s.stoneHeight, s.gap);
    const int64_t cols = e.W / E, rows = e.H / F;
    int64_t remW = e.W - cols * E, remH = e.H - rows * F;
    if (remH > rows && rows != 0) {
        F += remH / rows;
        remH %= rows;
    }
    if (remW > cols && cols != 0) {
        E += remW / cols;
        remW %= cols;
    }
    const int64_t offX = remW / 2, offY = remH / 2;
    const int J = std::max<int>(static_cast<int>(s.gap >> 1), 1);

    const RECT progress{0, 0, 1, static_cast<int32_t>(std::min<int64_t>(rows * cols, INT32_MAX))};
    if (int rc = PlatRowStartRectRange(ctx, firstPercent, 100, &progress); rc != RC_SUCCESS) return rc;
    if (!layer.OpenDC()) return RC_OUT_OF_MEMORY;
    const auto wander = [J] { return PlatRand() % J + 1; };
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < cols; ++j) {
            const auto x0 = static_cast<int32_t>(offX + j * E), y0 = static_cast<int32_t>(offY + i * F);
            const auto dx = static_cast<int32_t>(E), dy = static_cast<int32_t>(F);
            POINT p[4];
            p[0].x = x0 + wander();
            p[0].y = y0 + wander();
            p[1].x = x0 + dx - wander();
            p[1].y = y0 + wander();
            p[2].x = x0 + dx - wander();
            p[2].y = y0 + dy - wander();
            p[3].x = x0 + wander();
            p[3].y = y0 + dy - wander();
            const uint32_t colour = PlatGetPixelColor(target, rect.top + p[0].y, rect.left + p[0].x);
            if (int rc = layer.Stone(p, colour); rc != RC_SUCCESS) return rc;
            if (int rc = AdvanceProgress(ctx, 1); rc != RC_SUCCESS) return rc;
        }
    layer.CloseDC();
    return layer.Commit(rect, e, s.shadowA, s.shadowB, s.flags);
}

// Rings of stones around the rectangle's centre; on success *disc is the
// square around them (relative to the rectangle), or empty without rings.
int DrawRingStones(BitmapRecord *target, RowContext ctx, bool fitShorterSide, RECT *disc, const Stones &s,
                   int32_t lastPercent) {
    RECT rect;
    PlatGetProcessingRect(target, nullptr, &rect);
    const Extent e = ExtentOf(rect);
    StoneLayer layer(target);
    if (int rc = layer.Make(e, GroutFill(s.grout, PlatRowPixelStep(ctx))); rc != RC_SUCCESS) return rc;

    const int64_t D = fitShorterSide ? std::min(e.W, e.H)
                                     : static_cast<int64_t>(std::sqrt(static_cast<double>(int64_t{e.W} * e.W +
                                                                                          int64_t{e.H} * e.H)));
    const int64_t g = std::max<int64_t>(s.gap, 2), w = s.stoneWidth;
    const int64_t q = w + 2 * g, n = (D / 2) / q;
    const double cx = e.W / 2, cy = e.H / 2;
    const auto inner = [&](int64_t k) { return (k + 1) * w + (2 * k + 1) * g; };
    const auto stonesOf = [&](int64_t k) { return static_cast<int64_t>(kTwoPi7 * static_cast<double>(inner(k))) / q; };
    int64_t total = 0;
    for (int64_t k = 0; k < n; ++k) total += stonesOf(k);

    const RECT progress{0, 0, 1, static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX))};
    if (int rc = PlatRowStartRectRange(ctx, 0, lastPercent, &progress); rc != RC_SUCCESS) return rc;
    if (!layer.OpenDC()) return RC_OUT_OF_MEMORY;
    const auto corner = [&](double angle, double radius) {
        return POINT{static_cast<int32_t>(std::floor(std::cos(angle) * radius + cx)),
                     static_cast<int32_t>(std::floor(std::sin(angle) * radius + cy))};
    };
    const int J = static_cast<int>(g / 2);
    for (int64_t k = 0; k < n; ++k) {
        const double r = static_cast<double>(inner(k)), outer = r + static_cast<double>(w + g);
        const auto c = static_cast<int64_t>(kTwoPi7 * r);
        const int64_t m = c / q, rest = c % q;
        const double phi = (PlatRand() % 360) * kPi8 / 180;
        const double stone = (static_cast<double>(w) + static_cast<double>(rest) / static_cast<double>(m)) / r;
        const double halfGap = static_cast<double>(g) / r;
        for (int64_t j = 0; j < m; ++j) {
            double a = phi + static_cast<double>(j) * stone + static_cast<double>(2 * j + 1) * halfGap;
            double b = a + stone;
            // Each corner wanders along the ring by t pixels and inwards by u.
            const auto draws = [&](double *t, double *u) {
                *t = PlatRand() % J;
                *u = static_cast<double>(std::min<int64_t>(PlatRand() % g + 2, g));
            };
            POINT p[4];
            double t, u;
            draws(&t, &u);
            a -= t / r;
            p[0] = corner(a, r - u);
            draws(&t, &u);
            a -= t / r;
            p[1] = corner(a, outer - u);
            draws(&t, &u);
            b += t / r;
            p[2] = corner(b, outer - u);
            draws(&t, &u);
            b += t / r;
            p[3] = corner(b, r - u);
            const uint32_t colour = PlatGetPixelColor(target, rect.top + p[3].y, rect.left + p[3].x);
            if (int rc = layer.Stone(p, colour); rc != RC_SUCCESS) return rc;
            if (int rc = AdvanceProgress(ctx, 1); rc != RC_SUCCESS) return rc;
        }
    }
    layer.CloseDC();
    if (int rc = layer.Commit(rect, e, s.shadowA, s.shadowB, s.flags); rc != RC_SUCCESS) return rc;
    *disc = RECT{0, 0, 0, 0};
    if (n > 0) {
        const double reach = static_cast<double>(g) + static_cast<double>(inner(n - 1) + w + g);
        *disc = RECT{static_cast<int32_t>(cx - reach), static_cast<int32_t>(cy - reach),
                     static_cast<int32_t>(cx + reach), static_cast<int32_t>(cy + reach)};
    }
    return RC_SUCCESS;
}

// A copy of the whole bitmap (its region with it), freed on exit.
class BitmapCopy {
  public:
    ~BitmapCopy() {
        if (!record_) return;
        if (regionSet_) PlatFreeRegion(record_.get());
        PlatFinishBitmap(record_.get());
        if ((record_.get()->flags & PLAT_BITMAP_ALLOCATED) != 0) PlatFreeBitmap(record_.get());
    }
    int Make(BitmapRecord *bitmap) {
        if (!record_.Allocate(1, FX_HERE)) return RC_OUT_OF_MEMORY;
        std::memset(record_.get(), 0, sizeof(BitmapRecord));
        CallbackSuspension quiet;
        quiet.Suspend();
        return PlatCopyBitmapRect(record_.get(), bitmap, PLAT_BITMAP_RECORD_SIZE, 0, 0, bitmap->width, bitmap->height);
    }
    BitmapRecord *get() const { return record_.get(); }
    void RegionSet() { regionSet_ = true; }

  private:
    Block<BitmapRecord> record_;
    bool regionSet_ = false;
};

// Type 2: rings fitted to the shorter side drawn on a copy, rectangular
// stones on the bitmap, then the disc of rings (with a band of grout)
// pasted back through a circular region.
int DrawDisc(BitmapRecord *bitmap, RowContext ctx, const Stones &s) {
    RECT rect;
    PlatGetProcessingRect(bitmap, nullptr, &rect);
    BitmapCopy copy;
    if (int rc = copy.Make(bitmap); rc != RC_SUCCESS) return rc;
    RECT disc{};
    if (int rc = DrawRingStones(copy.get(), ctx, true, &disc, s, 49); rc != RC_SUCCESS) return rc;
    if (int rc = DrawRectStones(bitmap, ctx, s, 50); rc != RC_SUCCESS) return rc;
    // Without a ring there is no disc to paste.
    if (IsRectEmpty(disc)) return RC_SUCCESS;
    OffsetRect(&disc, rect.left, rect.top);
    CallbackSuspension quiet;
    quiet.Suspend();
    if (int rc = PlatSetRegionEllipse(copy.get(), nullptr, &disc, PLAT_REGION_SET); rc != RC_SUCCESS) return rc;
    copy.RegionSet();
    return PlatPasteBitmap(bitmap, disc.left, disc.top, disc.right - disc.left, disc.bottom - disc.top, copy.get(),
                           disc.left, disc.top, kPasteInsideSourceRegion);
}

bool ArgumentsValid(const RECT &rect, const Stones &s) {
    if (s.flags > kHighestFlags) return false;
    const Extent e = ExtentOf(rect);
    const uint32_t hw = static_cast<uint32_t>(e.W / 2), hh = static_cast<uint32_t>(e.H / 2);
    const auto R = static_cast<uint32_t>(
        static_cast<int64_t>(std::sqrt(static_cast<double>(int64_t{hw} * hw + int64_t{hh} * hh)) + 1.0) / 2);
    const uint32_t type = s.flags & 0xF;
    const bool rectStones = type == kTypeRect || type == kTypeDisc;
    if (type == kTypeRect && (s.stoneWidth < kMinStone || s.stoneWidth > hw)) return false;
    if ((type == kTypeRings || type == kTypeDisc) && (s.stoneWidth < kMinStone || s.stoneWidth > R)) return false;
    if (rectStones && (s.stoneHeight < kMinStone || s.stoneHeight > hh)) return false;
    if (s.gap < 1 || s.gap > kMaxGap) return false;
    if ((s.flags & kShadowBits) != 0 && (s.shadowA > kMaxShadowDirection || s.shadowB > kMaxShadowThreshold))
        return false;
    // A stone no wider than the gap, past half the side less 15, would
    // step by nothing or backwards.
    if (rectStones && (StoneStep(e.W, s.stoneWidth, s.gap) <= 0 || StoneStep(e.H, s.stoneHeight, s.gap) <= 0))
        return false;
    return true;
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_RomanMosaicBitmap(BitmapRecord *bitmap, uint32_t stoneWidth, uint32_t stoneHeight,
                                           uint32_t gap, uint32_t shadowA, uint32_t shadowB, uint32_t groutColor,
                                           uint32_t flags) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G); rc != RC_SUCCESS) return rc;
    // The rectangle is measured as the stones will be laid.
    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1, OrientationGuard::When::IfDifferent); rc != RC_SUCCESS) return rc;
    RECT rect;
    PlatGetProcessingRect(bitmap, nullptr, &rect);
    const Stones s{stoneWidth, stoneHeight, gap, shadowA, shadowB, groutColor, flags};
    if (!ArgumentsValid(rect, s)) return RC_BAD_PARAMETER;

    RowAccess access;
    if (int rc = access.Begin(bitmap, 2); rc != RC_SUCCESS) return rc;
    switch (static_cast<int32_t>(flags & 0xF)) {
    case kTypeRect: return DrawRectStones(bitmap, access.context(), s, 0);
    case kTypeRings: {
        RECT unused;
        return DrawRingStones(bitmap, access.context(), false, &unused, s, 100);
    }
    case kTypeDisc: return DrawDisc(bitmap, access.context(), s);
    default: return RC_SUCCESS;
    }
}
