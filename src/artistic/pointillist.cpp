// Pointillist: repaints the picture as a field of round, soft-edged dots,
// each in the colour of the pixel at its centre, laid at random over the
// picture or over a plain colour; dots cover each other or meet as domes.
#include <algorithm>
#include <cstring>

#include "frame/frame.h"
#include "frame/rowarray.h"
#include "texture/balls.h"

namespace fx {
namespace {

using balls::BallTemplate;
using balls::DepthMap;
using balls::ProductTable;

// Paints on an in-memory copy of the region's rows and puts them back only after the last dot.
// Pointillist builds one dot template and prepares the source, canvas, depth map and blend table;
// Paint sets up the canvas, draws random centres and has Painter blend the template there. Colours
// come from source, which the dots leave unchanged, while canvas and depth carry the result from
// dot to dot. The depth map decides which dome wins and also marks used centres. An error from a
// progress report ends the work.
constexpr uint32_t kBackgroundMask = 0x0F;
constexpr uint32_t kDepthMask = 0xF0;

// Background levels in sample order, p[0] blue to p[2] red, already scaled to the sample width.
struct Slots {
    uint32_t blue = 0, green = 0, red = 0;
};

using Progress = balls::ProgressSteps;

// Coordinates are relative to rect: (0, 0) is its top left pixel. The row arrays and the depth map
// are held by reference, so they must outlive the painter.
template <class T>
class Painter {
  public:
    static constexpr uint32_t kMax = SampleTraits<T>::kMax;

    Painter(const RECT &rect, int32_t step, bool intersect, const ProductTable &table, RowArray &source,
            RowArray &canvas, DepthMap &depth)
        : rect_(rect), step_(step), colour_(step >= 3), intersect_(intersect), table_(table), source_(source),
          canvas_(canvas), depth_(depth) {}

    // Rows are indexed from rect.top but hold the full picture width, so only x needs the region's
    // offset.
    T *Pixel(RowArray &rows, int32_t x, int32_t y) const {
        return reinterpret_cast<T *>(rows[y]) + static_cast<ptrdiff_t>(rect_.left + x) * step_;
    }

    // Leaves a fourth sample as it was copied from the source; one-sample pixels take the blue
    // slot alone.
    void Fill(int32_t y, const Slots &c) {
        T *p = Pixel(canvas_, 0, y);
        for (int32_t x = 0; x < rect_.right - rect_.left; ++x, p += step_) {
            p[0] = static_cast<T>(c.blue);
            if (colour_) {
                p[1] = static_cast<T>(c.green);
                p[2] = static_cast<T>(c.red);
            }
        }
    }

    // The dot of template t centred on (x, y) in the colour of the source
    // pixel there.
    void Dot(const BallTemplate &t, int32_t x, int32_t y) {
        const T *src = Pixel(source_, x, y);
        const uint32_t colour[3] = {src[0], colour_ ? src[1] : 0u, colour_ ? src[2] : 0u};
        const int32_t width = rect_.right - rect_.left, height = rect_.bottom - rect_.top, d = t.radius;
        // Clips the template to the region, so the loops need no bounds test: x = 2 with d = 5 in
        // a wide region gives b = -2 .. 5.
        const int32_t a0 = std::max(-d, -y), a1 = std::min(d, height - 1 - y);
        const int32_t b0 = std::max(-d, -x), b1 = std::min(d, width - 1 - x);
        const int32_t samples = colour_ ? 3 : 1;
        for (int32_t a = a0; a <= a1; ++a) {
            uint8_t *depth = depth_.row(y + a);
            T *p = Pixel(canvas_, x + b0, y + a);
            for (int32_t b = b0; b <= b1; ++b, p += step_) {
                const size_t i = t.Cell(a, b);
                const uint32_t m = t.mask[i];
                // Cells with no coverage touch neither colour nor depth.
                if (m == 0) continue;
                uint8_t &dp = depth[x + b];
                // Domes meet where their heights are equal: a lower cell is hidden by what is
                // already there, and a tie goes to the newer dot.
                if (intersect_ && t.height[i] < dp) continue;
                // Depth is recorded in overlap mode too, because Centred reads it. There a later
                // dot may overwrite an earlier centre's 255, and that spot can then be chosen
                // again.
                dp = a == 0 && b == 0 ? 255 : static_cast<uint8_t>(t.height[i]);
                for (int32_t s = 0; s < samples; ++s) {
                    if constexpr (sizeof(T) == 1) {
                        p[s] = table_.Blend(colour[s], p[s], m);
                    } else {
                        // Weighted mean, rounded down: colour 60000 over 10000 with m = 51 gives
                        // (3060000 + 2040000) / 255 = 20000. Even 65535 * 255 fits in 32 bits.
                        const uint32_t v = (colour[s] * m + p[s] * (255 - m)) / 255;
                        p[s] = static_cast<T>(std::min(v, kMax));
                    }
                }
            }
        }
    }

    bool Centred(int32_t x, int32_t y) const { return depth_.row(y)[x] == 255; }

  private:
    RECT rect_;
    int32_t step_;
    bool colour_, intersect_;
    const ProductTable &table_;
    RowArray &source_;
    RowArray &canvas_;
    DepthMap &depth_;
};

// Works on canvas and depth only and puts no row itself. Width and height must be above zero,
// which the caller checks, since both are used as divisors.
template <class T>
int Paint(const RECT &rect, const RowAccess &access, uint32_t flags, const Slots &background,
          const BallTemplate &dot, const ProductTable &table, RowArray &source, RowArray &canvas, DepthMap &depth,
          Progress &progress) {
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    Painter<T> painter(rect, access.pixelStep(), (flags & kDepthMask) == POINTILLIST_INTERSECT, table, source, canvas,
                       depth);
    const size_t rowBytes = static_cast<size_t>(access.byteCount()) + 4 * static_cast<size_t>(access.pixelStep());
    for (int32_t k = 0; k < height; ++k) {
        // Copied even when a plain colour follows: Fill sets only the colour samples inside rect,
        // so the fourth sample and the pixels beside the region come from here.
        std::memcpy(canvas[k], source[k], rowBytes);
        if ((flags & kBackgroundMask) == POINTILLIST_COLOR_BACKGROUND) painter.Fill(k, background);
    }
    // R = max(W, H)^2 div d^2 dots, at least 2.
    const int64_t side = std::max(width, height), d = dot.radius;
    // The longer side counts for both directions: 600 x 400 with d = 10 gives 360000 / 100 = 3600.
    // The minimum of 2 also keeps count - 1 below from being zero.
    const int64_t count = std::max<int64_t>(side * side / (d * d), 2);
    for (int64_t i = 0; i < count; ++i) {
        const int32_t x = PlatRand() % width;
        const int32_t y = PlatRand() % height;
        // A skipped draw still uses up one of the count tries, so fewer dots than count may be
        // painted.
        if (painter.Centred(x, y)) continue;
        painter.Dot(dot, x, y);
        if (i > 0)
            if (int rc = progress.Report(80 * i / (count - 1) + 12); rc != RC_SUCCESS) return rc;
    }
    return RC_SUCCESS;
}

int Pointillist(BitmapRecord *bitmap, uint32_t radius, const Slots &background, uint32_t flags) {
    Block<uint8_t> block;
    if (!block.Allocate(32, FX_HERE)) return RC_OUT_OF_MEMORY;
    if (int rc = PlatProgressInit(block.get()); rc != RC_SUCCESS) return rc;
    Progress progress(block.get());
    RowAccess access;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    const bool wide = access.bitsPerSample() == 16;

    if (!balls::TemplatesFit(radius, 1, 2)) return RC_OUT_OF_MEMORY;
    balls::TemplateSet dot;
    if (int rc = dot.Allocate(1); rc != RC_SUCCESS) return rc;
    if (int rc = dot.Build(0, static_cast<int32_t>(radius), nullptr); rc != RC_SUCCESS) return rc;
    if (int rc = progress.Report(2); rc != RC_SUCCESS) return rc;

    RECT rect;
    if (int rc = PlatGetRegionBounds(bitmap, nullptr, &rect); rc != RC_SUCCESS) return rc;
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    // An empty region is a success with nothing to paint; going on would take a remainder by zero
    // in Paint.
    if (width <= 0 || height <= 0) return RC_SUCCESS;
    balls::PaintSurface surface;
    if (int rc = surface.Prepare(access, rect, wide, [&](int32_t k) {
            // Covers 2 to 12. The test k > 0 also avoids dividing by zero when the region has a
            // single row.
            return k > 0 ? progress.Report(10 * int64_t{k} / (height - 1) + 2) : RC_SUCCESS;
        });
        rc != RC_SUCCESS)
        return rc;
    const ProductTable &table = surface.table;
    RowArray &source = surface.source, &canvas = surface.canvas;
    DepthMap &depth = surface.depth;

    const int rc = wide ? Paint<uint16_t>(rect, access, flags, background, dot[0], table, source, canvas, depth, progress)
                        : Paint<uint8_t>(rect, access, flags, background, dot[0], table, source, canvas, depth, progress);
    // A failure up to here returns before the first put below; one inside that loop leaves the
    // earlier rows already put.
    if (rc != RC_SUCCESS) return rc;

    // The access is never started: the puts write whole rows.
    for (int32_t k = 0; k < height; ++k) {
        if (int put = PlatRowPut(access.context(), canvas[k], rect.top + k, 0, 0); put != RC_SUCCESS) return put;
        if (k > 0)
            if (int r = progress.Report(8 * int64_t{k} / (height - 1) + 92); r != RC_SUCCESS) return r;
    }
    return RC_SUCCESS;
}

bool OneOf(uint32_t v, uint32_t a, uint32_t b) { return v == a || v == b; }

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_PointillistBitmap(BitmapRecord *bitmap, uint32_t radius, uint32_t backgroundColor,
                                           uint32_t flags) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G_T); rc != RC_SUCCESS) return rc;
    // Both fields of flags must hold a known value; bits above the low eight are not looked at.
    if (radius == 0 || !OneOf(flags & kBackgroundMask, POINTILLIST_IMAGE_BACKGROUND, POINTILLIST_COLOR_BACKGROUND) ||
        !OneOf(flags & kDepthMask, POINTILLIST_OVERLAP, POINTILLIST_INTERSECT))
        return RC_BAD_PARAMETER;
    Slots background;
    if ((flags & kBackgroundMask) == POINTILLIST_COLOR_BACKGROUND) {
        const int32_t bpp = bitmap->bitsPerPixel;
        // 257 stretches 0 .. 255 exactly onto 0 .. 65535: 255 * 257 = 65535.
        const uint32_t scale = bpp == 12 || bpp == 16 || bpp == 48 || bpp == 64 ? 257 : 1;
        // Red is in the lowest byte and blue in the third; the top byte is ignored.
        const uint32_t r = backgroundColor & 0xFF, g = (backgroundColor >> 8) & 0xFF, b = (backgroundColor >> 16) & 0xFF;
        // The weights add up to 8 and the 4 rounds to nearest, before scaling: r = 200, g = 100, b
        // = 50 gives 954 / 8 = 119, or 30583 with scale 257.
        if (PlatIsGrayBitmap(bitmap) != 0) {
            // The level in every slot: the one-sample path reads the first,
            // a grey palette image's three samples all of them.
            const uint32_t level = (5 * g + 2 * r + b + 4) / 8 * scale;
            background = {level, level, level};
        } else {
            background = {b * scale, g * scale, r * scale};
        }
    }
    return Pointillist(bitmap, radius, background, flags);
}
