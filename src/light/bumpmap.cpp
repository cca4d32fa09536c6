// Bump map: lights the picture as if its surface had the relief of a second
// image. The slope of the relief at each point, lit by a distant light from
// an azimuth and an elevation, scales every sample; the relief is placed
// once at an offset or repeated over the picture. Level tables shift the
// samples before and after the shading, and a height table can remap the
// relief's grey levels. The picture may be its own relief.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "frame/frame.h"
#include "platform/rowaccess.h"

namespace fx {
namespace {

constexpr uint32_t kParamsSize = sizeof(BumpMapParams);
constexpr int32_t kMaxAzimuth = 360;
constexpr uint32_t kMaxElevation = 180;
constexpr int32_t kMaxOffset = 1000;
constexpr int32_t kDepthScale = 1530;
constexpr int32_t kGreyRows = 0x12; // one 8-bit grey sample per pixel

struct LightVector {
    double x, y, z;
};

LightVector MakeLight(const BumpMapParams &p) {
    const double az = (p.azimuth < 0 ? p.azimuth + 360 : p.azimuth) * kPi / 180;
    const double el = p.elevation * kPi / 180;
    return {std::cos(az) * std::cos(el) * 255, std::sin(az) * std::cos(el) * 255,
            std::sin(el) * 255 * (kDepthScale / p.depth)};
}

// Shade 0..255 of a gradient pair.
inline int32_t Shade(int32_t nx, int32_t ny, const LightVector &l) {
    const auto dot = static_cast<int64_t>(nx * l.x + ny * l.y + l.z);
    if (dot < 0) return 0;
    const double arg = static_cast<double>(nx) * nx + static_cast<double>(ny) * ny + l.z;
    if (arg < 0) return 0;
    const auto len = static_cast<int64_t>(std::sqrt(arg));
    if (len == 0) return 0;
    return static_cast<int32_t>(std::clamp<int64_t>(dot / len, 0, 255));
}

// The level tables: inTable before the shading, outTable after it.
void BuildLevels(int32_t *in, int32_t *out, int32_t levels, int32_t inputOffset, int32_t outputOffset) {
    const int64_t inShift = (int64_t{levels} * inputOffset + 500) / 1000;
    const int64_t outShift = (int64_t{levels} * outputOffset + 500) / 1000;
    for (int32_t j = 0; j < levels; ++j) {
        in[j] = static_cast<int32_t>(std::clamp<int64_t>(j + inShift, 0, levels - 1));
        out[j] = static_cast<int32_t>(std::clamp<int64_t>(j + outShift, 0, levels - 1));
    }
}

// The relief's rows through a ring of three: above, current and below, row
// numbers held to 0 .. h - 2 (the last row never enters a gradient; a
// relief one row high reads its row 0 throughout).
class BumpWindow {
  public:
    int Open(BitmapRecord *bump, const uint32_t *heights) {
        bump_ = bump;
        heights_ = heights;
        if (int rc = access_.Begin(bump, kGreyRows); rc != RC_SUCCESS) return rc;
        width_ = bump->width;
        lastRow_ = std::max(bump->height - 2, 0);
        return rows_.Allocate(3, static_cast<size_t>(access_.byteCount()) + 4, FX_HERE);
    }
    // Reads the rows around bump row `centre`.
    int Start(int32_t centre) {
        next_ = centre - 1;
        count_ = 0;
        for (int i = 0; i < 3; ++i)
            if (int rc = ReadNext(); rc != RC_SUCCESS) return rc;
        return RC_SUCCESS;
    }
    // Moves the window one row down.
    int Advance() { return ReadNext(); }

    // The rows above, at and below the current row.
    void Ordered(const uint8_t *rows[3]) const {
        void *ordered[3];
        PlatOrderRowRing(reinterpret_cast<void *const *>(rows_.rows()), ordered, 3,
                         static_cast<int32_t>((count_ - 2) % 3));
        for (int i = 0; i < 3; ++i) rows[i] = static_cast<const uint8_t *>(ordered[i]);
    }
    size_t rowBytes() const { return static_cast<size_t>(access_.byteCount()) + 4; }
    int32_t width() const { return width_; }
    const RowAccess &access() const { return access_; }

  private:
    int ReadNext() {
        uint8_t *row = rows_[static_cast<size_t>(count_ % 3)];
        const int32_t y = std::clamp(next_, 0, lastRow_);
        if (int rc = PlatRowGet(access_.context(), row, y, 0, 0); rc != RC_SUCCESS) return rc;
        if (heights_ != nullptr)
            for (int32_t x = 0; x < width_; ++x) row[x] = static_cast<uint8_t>(heights_[row[x]] & 0xFF);
        ++next_;
        ++count_;
        return RC_SUCCESS;
    }

    BitmapRecord *bump_ = nullptr;
    const uint32_t *heights_ = nullptr;
    RowAccess access_;
    BlockTable rows_;
    int32_t width_ = 0, lastRow_ = 0, next_ = 0;
    int64_t count_ = 0;
};

// Gradient pairs of bump columns first .. first + count - 1 into g, from
// the rows above (a), at (c) and below (b), columns held to 0 .. width - 1.
void Gradients(const uint8_t *a, const uint8_t *c, const uint8_t *b, int32_t width, int32_t first, int32_t count,
               int32_t *g) {
    for (int32_t i = 0; i < count; ++i) {
        const int32_t u = first + i;
        const int32_t l = std::clamp(u - 1, 0, width - 1), r = std::clamp(u + 1, 0, width - 1);
        g[2 * i] = a[l] + c[l] + b[l] - a[r] - c[r] - b[r];
        g[2 * i + 1] = b[l] + b[u] + b[r] - a[l] - a[u] - a[r];
    }
}

// Applies the shading: sample s becomes outTable[min(inTable[s] shade /
// 255, max)]. For 8-bit samples the two tables fold into one per shade.
struct Shader {
    const int32_t *in, *out;
    const uint8_t *folded; // 256 shades x 256 levels, 8-bit samples only
    int32_t pixelStep;

    template <class T>
    void Pixel(T *p, int32_t shade) const {
        const int32_t n = pixelStep == 1 ? 1 : 3;
        if constexpr (sizeof(T) == 1) {
            const uint8_t *table = folded + static_cast<size_t>(shade) * 256;
            for (int32_t j = 0; j < n; ++j) p[j] = table[p[j]];
        } else {
            for (int32_t j = 0; j < n; ++j) {
                const uint32_t v = std::min<uint32_t>(static_cast<uint32_t>(in[p[j]]) * shade / 255, 65535);
                p[j] = static_cast<T>(out[v]);
            }
        }
    }
};

// What every placement works with: the image's row access, the level
// tables, and per slot an image row, a copy of the three bump rows it is
// shaded from and the shades of its bump row. An image row depends on its
// own pixels and its bump row alone, so the rows are computed on workers;
// a slot whose previous image row had the same bump row keeps its shades.
class ShadeWork {
  public:
    int Open(BitmapRecord *bitmap, BitmapRecord *bump, const BumpMapParams &p, int32_t shadeColumns, int64_t tasks) {
        if (int rc = window_.Open(bump, p.heightTable); rc != RC_SUCCESS) return rc;
        if (int rc = access_.Begin(bitmap); rc != RC_SUCCESS) return rc;
        slots_ = TaskSlots(tasks);
        const auto slots = static_cast<size_t>(slots_);
        const int32_t levels = access_.bitsPerSample() == 16 ? 65536 : 256;
        columns_ = static_cast<size_t>(std::max(shadeColumns, 1));
        if (int rc = rows_.Allocate(slots, static_cast<size_t>(access_.byteCount()), FX_HERE, BlockTable::Fill::Uncleared);
            rc != RC_SUCCESS)
            return rc;
        // One thread reads the window's own rows; with workers each slot
        // keeps a copy, as the window moves on before the row is computed.
        if (slots_ > 1)
            if (int rc = bumpRows_.Allocate(3 * slots, window_.rowBytes(), FX_HERE); rc != RC_SUCCESS) return rc;
        if (!bumpViews_.Allocate(3 * slots, FX_HERE)) return RC_OUT_OF_MEMORY;
        if (!gradients_.Allocate(2 * columns_ * slots, FX_HERE) || !shades_.Allocate(columns_ * slots, FX_HERE) ||
            !keys_.Allocate(2 * slots, FX_HERE) || !ys_.Allocate(slots, FX_HERE) ||
            !in_.Allocate(static_cast<size_t>(levels), FX_HERE) || !out_.Allocate(static_cast<size_t>(levels), FX_HERE))
            return RC_OUT_OF_MEMORY;
        std::fill_n(keys_.get(), 2 * slots, int64_t{-1});
        BuildLevels(in_.get(), out_.get(), levels, p.inputOffset, p.outputOffset);
        if (levels == 256) {
            if (!folded_.Allocate(256 * 256, FX_HERE)) return RC_OUT_OF_MEMORY;
            for (int32_t shade = 0; shade < 256; ++shade)
                for (int32_t s = 0; s < 256; ++s)
                    folded_[static_cast<size_t>(shade * 256 + s)] =
                        static_cast<uint8_t>(out_[std::min(in_[s] * shade / 255, 255)]);
        }
        shader_ = Shader{in_.get(), out_.get(), folded_.get(), access_.pixelStep()};
        light_ = MakeLight(p);
        return RC_SUCCESS;
    }

    // The `tasks` image rows: next(&k, &y) names, in put order, each image
    // row y and the bump row k (counted from the window's first, ascending)
    // it is shaded from; bump columns first .. first + count - 1 are shaded
    // and pixels left .. right - 1 take shade shadeOf(x, shades).
    template <class Next, class ShadeOf>
    int Drive(int64_t tasks, Next &&next, int32_t first, int32_t count, int32_t left, int32_t right,
              ShadeOf &&shadeOf) {
        int64_t windowRow = 0;
        const auto fetch = [&](int64_t, int32_t slot) {
            int64_t k;
            int32_t y;
            next(&k, &y);
            for (; windowRow < k; ++windowRow)
                if (int rc = window_.Advance(); rc != RC_SUCCESS) return rc;
            const auto at = static_cast<size_t>(slot);
            ys_[at] = y;
            if (keys_[at] != k) {
                const uint8_t **rows = bumpViews_.get() + 3 * at;
                window_.Ordered(rows);
                if (slots_ > 1)
                    for (size_t i = 0; i < 3; ++i) {
                        std::memcpy(bumpRows_[3 * at + i], rows[i], window_.rowBytes());
                        rows[i] = bumpRows_[3 * at + i];
                    }
                keys_[at] = k;
            }
            return PlatRowGet(access_.context(), rows_[at], y, 0, 0);
        };
        const auto compute = [&](int64_t, int32_t slot) {
            // Copies of their own: the row's stores cannot reach them, so
            // they stay in registers across the row.
            const Shader shader = shader_;
            const LightVector light = light_;
            const auto at = static_cast<size_t>(slot);
            int32_t *shades = shades_.get() + columns_ * at;
            if (keys_[slots_ + at] != keys_[at]) {
                int32_t *g = gradients_.get() + 2 * columns_ * at;
                const uint8_t *const *rows = bumpViews_.get() + 3 * at;
                Gradients(rows[0], rows[1], rows[2], window_.width(), first, count, g);
                for (int32_t i = 0; i < count; ++i) shades[i] = Shade(g[2 * i], g[2 * i + 1], light);
                keys_[slots_ + at] = keys_[at];
            }
            const int32_t step = access_.pixelStep();
            if (access_.bitsPerSample() == 16) {
                auto *row = reinterpret_cast<uint16_t *>(rows_[at]);
                for (int32_t x = left; x < right; ++x) shader.Pixel(row + static_cast<ptrdiff_t>(x) * step, shadeOf(x, shades));
            } else {
                uint8_t *row = rows_[at];
                for (int32_t x = left; x < right; ++x) shader.Pixel(row + static_cast<ptrdiff_t>(x) * step, shadeOf(x, shades));
            }
        };
        const auto deliver = [&](int64_t, int32_t slot) {
            return PlatRowPut(access_.context(), rows_[static_cast<size_t>(slot)], ys_[static_cast<size_t>(slot)], 0, 0);
        };
        return DriveTasksOnWorkers(tasks, slots_, fetch, compute, deliver);
    }

    int Start(const RECT &rect) { return plat::StartRectForRegion(access_.context(), 0, 100, &rect); }
    BumpWindow &window() { return window_; }

  private:
    BumpWindow window_;
    RowAccess access_;
    int32_t slots_ = 1;
    size_t columns_ = 1;
    BlockTable rows_, bumpRows_;
    Block<const uint8_t *> bumpViews_; // per slot: the three bump rows it reads
    Block<int32_t> gradients_, shades_, ys_, in_, out_;
    Block<int64_t> keys_; // per slot: the bump row fetched, then the bump row shaded
    Block<uint8_t> folded_;
    Shader shader_{};
    LightVector light_{};
};

int64_t Mod(int64_t a, int64_t m) {
    const int64_t r = a % m;
    return r < 0 ? r + m : r;
}

int TiledPlacement(BitmapRecord *bitmap, BitmapRecord *bump, const BumpMapParams &p) {
    const int32_t W = bitmap->width, H = bitmap->height;
    RECT bounds, area;
    PlatGetRegionBounds(bitmap, nullptr, &bounds);
    const RECT placed{p.destX, p.destY, static_cast<int32_t>(std::min<int64_t>(int64_t{p.destX} + W, INT32_MAX)),
                      static_cast<int32_t>(std::min<int64_t>(int64_t{p.destY} + H, INT32_MAX))};
    IntersectRect(&area, &placed, &bounds);
    RECT BB;
    PlatGetRegionBounds(bump, nullptr, &BB);
    const int32_t pw = BB.right - BB.left, ph = BB.bottom - BB.top;
    // A relief with an empty region has no period: nothing to repeat.
    if (pw <= 0 || ph <= 0) return RC_SUCCESS;
    const int64_t cx = Mod(p.bumpX, pw), cy = Mod(p.bumpY, ph);

    // Bump row k shades image rows first(k), first(k) + ph, ... inside the
    // area, taken bump row by bump row.
    const auto firstRow = [&](int64_t k) {
        int64_t y = k + p.destY - cy;
        if (y < area.top) y += (area.top - y + ph - 1) / ph * ph;
        return y;
    };
    int64_t tasks = 0;
    if (area.left < area.right && area.top < area.bottom)
        for (int64_t k = 0; k < ph && k + p.destY - cy < area.bottom; ++k)
            if (const int64_t y = firstRow(k); y < area.bottom) tasks += (area.bottom - 1 - y) / ph + 1;

    ShadeWork work;
    if (int rc = work.Open(bitmap, bump, p, pw, tasks); rc != RC_SUCCESS) return rc;
    if (int rc = work.Start(area); rc != RC_SUCCESS) return rc;
    if (tasks > 0) {
        if (int rc = work.window().Start(BB.top); rc != RC_SUCCESS) return rc;
        int64_t k = 0, y = firstRow(0);
        const auto next = [&](int64_t *bumpRow, int32_t *imageRow) {
            while (y >= area.bottom) y = firstRow(++k);
            *bumpRow = k;
            *imageRow = static_cast<int32_t>(y);
            y += ph;
        };
        const int rc = work.Drive(tasks, next, BB.left, pw, area.left, area.right, [&](int32_t x, const int32_t *shades) {
            return shades[Mod(int64_t{x} - p.destX + cx, pw)];
        });
        if (rc != RC_SUCCESS) return rc;
    }
    PlatFinishBitmap(bitmap);
    PlatFinishBitmap(bump);
    return RC_SUCCESS;
}

// The image's region as it was, given back on every exit of the single
// placement, and every region handle taken released.
class RegionKeeper {
  public:
    RegionKeeper() = default;
    RegionKeeper(const RegionKeeper &) = delete;
    RegionKeeper &operator=(const RegionKeeper &) = delete;
    ~RegionKeeper() {
        Restore();
        for (PlatRegionHandle &h : handles_) Drop(h);
    }

    int Save(BitmapRecord *bitmap) {
        bitmap_ = bitmap;
        had_ = PlatBitmapHasRegion(bitmap) != 0;
        if (had_) return Take(bitmap, &saved_);
        return RC_SUCCESS;
    }
    // A handle of the bitmap's region, released with the keeper.
    int Take(BitmapRecord *bitmap, PlatRegionHandle *handle) {
        *handle = nullptr;
        PlatRegionHandle *slot = std::find(std::begin(handles_), std::end(handles_), nullptr);
        if (slot == std::end(handles_)) return PLAT_ERR_BAD_STATE;
        if (int rc = PlatGetRegionHandle(bitmap, nullptr, slot); rc != RC_SUCCESS) {
            *slot = nullptr;
            return rc;
        }
        *handle = *slot;
        return RC_SUCCESS;
    }
    // Gives the bitmap its region back. Putting a region back needs memory:
    // a failure is returned (and the narrowed region stays).
    int Restore() {
        if (bitmap_ == nullptr) return RC_SUCCESS;
        const int rc = had_ ? PlatSetRegionHandle(bitmap_, nullptr, saved_, 1) : PlatFreeRegion(bitmap_);
        bitmap_ = nullptr;
        return rc;
    }

  private:
    static void Drop(PlatRegionHandle &h) {
        if (h == nullptr) return;
        PlatReleaseHandle(PLAT_HANDLE_REGION, h);
        PlatDeleteObject(h);
        h = nullptr;
    }

    BitmapRecord *bitmap_ = nullptr;
    bool had_ = false;
    PlatRegionHandle saved_ = nullptr;
    PlatRegionHandle handles_[3] = {};
};

int PlaceOnce(BitmapRecord *bitmap, BitmapRecord *bump, const BumpMapParams &p, RegionKeeper &region) {
    if (int rc = region.Save(bitmap); rc != RC_SUCCESS) return rc;
    RECT MB, BB;
    PlatGetRegionBounds(bitmap, nullptr, &MB);
    PlatGetRegionBounds(bump, nullptr, &BB);
    const int64_t W = bitmap->width, H = bitmap->height;
    RECT A{std::min(MB.right, p.destX), 0, static_cast<int32_t>(std::min<int64_t>(MB.right, p.destX + W)), 0};
    A.top = std::min(MB.bottom, p.destY);
    A.bottom = static_cast<int32_t>(std::min<int64_t>(MB.bottom, p.destY + H));
    RECT B{std::min(BB.right, p.bumpX), 0, static_cast<int32_t>(std::min<int64_t>(BB.right, p.bumpX + W)), 0};
    B.top = std::min(BB.bottom, p.bumpY);
    B.bottom = static_cast<int32_t>(std::min<int64_t>(BB.bottom, p.bumpY + H));
    if (p.destX < 0 || p.bumpX < 0) {
        if (p.destX < p.bumpX) {
            B.left += std::abs(A.left);
            A.left = 0;
        } else {
            A.left += std::abs(B.left);
            B.left = 0;
        }
    }
    if (p.destY < 0 || p.bumpY < 0) {
        if (p.destY < p.bumpY) {
            B.top += std::abs(A.top);
            A.top = 0;
        } else {
            A.top += std::abs(B.top);
            B.top = 0;
        }
    }

    bool empty = false;
    if (PlatBitmapHasRegion(bump)) {
        // The relief's region, moved into image coordinates, narrows the image's.
        PlatRegionHandle own = nullptr, moved = nullptr;
        if (int rc = region.Take(bump, &own); rc != RC_SUCCESS) return rc;
        const int moveRc = PlatOffsetRegion(bump, nullptr, A.left - B.left, A.top - B.top);
        const int takeRc = moveRc == RC_SUCCESS ? region.Take(bump, &moved) : moveRc;
        const int backRc = PlatSetRegionHandle(bump, nullptr, own, 1);
        if (takeRc != RC_SUCCESS) return takeRc;
        if (backRc != RC_SUCCESS) return backRc;
        if (int rc = PlatSetRegionHandle(bitmap, nullptr, moved, 0); rc != RC_SUCCESS) return rc;
        RECT narrowed;
        PlatGetRegionBounds(bitmap, nullptr, &narrowed);
        empty = narrowed.left >= narrowed.right || narrowed.top >= narrowed.bottom;
    }
    const RECT overlap{A.left, A.top, static_cast<int32_t>(int64_t{A.left} + std::min<int64_t>(int64_t{A.right} - A.left, int64_t{B.right} - B.left)),
                       static_cast<int32_t>(int64_t{A.top} + std::min<int64_t>(int64_t{A.bottom} - A.top, int64_t{B.bottom} - B.top))};
    if (empty || overlap.right <= overlap.left || overlap.bottom <= overlap.top) {
        if (int rc = region.Restore(); rc != RC_SUCCESS) return rc;
        PlatSignalUnchanged();
        return RC_SUCCESS;
    }

    ShadeWork work;
    const int32_t bumpWidth = bump->width;
    const int64_t tasks = int64_t{overlap.bottom} - overlap.top;
    if (int rc = work.Open(bitmap, bump, p, bumpWidth, tasks); rc != RC_SUCCESS) return rc;
    if (int rc = work.Start(overlap); rc != RC_SUCCESS) return rc;
    if (int rc = work.window().Start(B.top); rc != RC_SUCCESS) return rc;
    const int32_t shift = B.left - A.left;
    int64_t k = 0;
    const auto next = [&](int64_t *bumpRow, int32_t *imageRow) {
        *bumpRow = k;
        *imageRow = static_cast<int32_t>(A.top + k);
        ++k;
    };
    const int rc = work.Drive(tasks, next, 0, bumpWidth, overlap.left, overlap.right, [&](int32_t x, const int32_t *shades) {
        return shades[std::clamp(x + shift, 0, bumpWidth - 1)];
    });
    if (rc != RC_SUCCESS) return rc;
    PlatFinishBitmap(bitmap);
    PlatFinishBitmap(bump);
    return RC_SUCCESS;
}

// The image's region goes back (and every handle is released) on every
// exit; a failure to put it back is the call's failure.
int SinglePlacement(BitmapRecord *bitmap, BitmapRecord *bump, const BumpMapParams &p) {
    RegionKeeper region;
    const int rc = PlaceOnce(bitmap, bump, p, region);
    const int back = region.Restore();
    return rc != RC_SUCCESS ? rc : back;
}

// A copy of the image in orientation 1, when the image is its own relief.
class SelfCopy {
  public:
    SelfCopy() = default;
    SelfCopy(const SelfCopy &) = delete;
    SelfCopy &operator=(const SelfCopy &) = delete;
    ~SelfCopy() {
        if (!record_) return;
        if ((record_.get()->flags & PLAT_BITMAP_ALLOCATED) != 0) PlatFreeBitmap(record_.get());
        record_.Reset();
    }
    int Make(BitmapRecord *bitmap) {
        if (!record_.Allocate(1, FX_HERE)) return RC_OUT_OF_MEMORY;
        std::memset(record_.get(), 0, sizeof(BitmapRecord));
        if (PlatChangeOrientation(record_.get(), bitmap, PLAT_BITMAP_RECORD_SIZE, 1, 7) != RC_SUCCESS)
            return RC_OUT_OF_MEMORY;
        return RC_SUCCESS;
    }
    BitmapRecord *get() const { return record_.get(); }

  private:
    Block<BitmapRecord> record_;
};

bool PlacementInRange(const BitmapRecord *bitmap, const BitmapRecord *bump, const BumpMapParams &p) {
    const auto within = [](int64_t v, int64_t limit) { return v >= -limit && v <= limit; };
    return p.azimuth >= -kMaxAzimuth && p.azimuth <= kMaxAzimuth && p.elevation <= kMaxElevation && p.depth != 0 &&
           within(p.bumpX, bump->width) && within(p.bumpY, bump->height) && within(p.destX, bitmap->width) &&
           within(p.destY, bitmap->height);
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_BumpMapBitmap(BitmapRecord *bitmap, BitmapRecord *bumpMap, const BumpMapParams *params) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G_T); rc != RC_SUCCESS) return rc;
    if (int rc = CheckBitmap(bumpMap, checks::kN814_S_G_T); rc != RC_SUCCESS) return rc;
    if (int rc = CheckRecord(params, kParamsSize); rc != RC_SUCCESS) return rc;
    const BumpMapParams p = *params;
    if (p.outputOffset < -kMaxOffset || p.outputOffset > kMaxOffset || p.inputOffset < -kMaxOffset ||
        p.inputOffset > kMaxOffset)
        return RC_BAD_PARAMETER;
    if (!PlacementInRange(bitmap, bumpMap, p)) return RC_SUCCESS;

    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1, OrientationGuard::When::IfDifferent); rc != RC_SUCCESS) return rc;
    SelfCopy copy;
    BitmapRecord *bump = bumpMap;
    if (bumpMap == bitmap) {
        if (int rc = copy.Make(bitmap); rc != RC_SUCCESS) return rc;
        bump = copy.get();
    }
    return p.tile != 0 ? TiledPlacement(bitmap, bump, p) : SinglePlacement(bitmap, bump, p);
}
