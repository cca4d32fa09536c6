// Coloured balls: scatters shaded, anti-aliased balls over the picture or
// over a generated background (a plain colour, cosine bands or rings). Each
// ball takes a palette colour mixed with the pixel under its centre, a point
// light puts a highlight on the side that faces it, and balls either cover
// each other or meet as spheres.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/constants.h"
#include "frame/frame.h"
#include "frame/rowarray.h"
#include "texture/balls.h"

namespace fx {
namespace {

using balls::BallTemplate;
using balls::DepthMap;
using balls::ProductTable;

// The flags word carries four separate fields: the background type in bits 0-3, the depth rule in
// 4-7, the background source in 8-11 and the colour rule in 12-15. Each is masked out and compared
// in place, without shifting, so the BALLS_ constants hold values already in position.
constexpr uint32_t kBackgroundMask = 0xF00;
constexpr uint32_t kTypeMask = 0xF;
constexpr uint32_t kDepthMask = 0xF0;
constexpr uint32_t kColourMask = 0xF000;
constexpr uint32_t kMaxVariation = 100;

// A colour as three slots; a grey bitmap's level fills all three, so the
// one-sample path (blue slot) and a grey palette image's three samples
// agree.
struct Slots {
    uint32_t blue = 0, green = 0, red = 0;
};

// Colours are packed with red in the low byte and blue in the third. The weights 5, 2 and 1 add up
// to 8 and the 4 rounds, so white gives (2040 + 4) / 8 = 255 and pure red (510 + 4) / 8 = 64.
uint32_t GreyLevel(uint32_t colour) {
    const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    return (5 * g + 2 * r + b + 4) / 8;
}

Slots ConvertSlots(uint32_t colour, bool grey, bool wide) {
    // Multiplying by 257 spreads 0..255 exactly over 0..65535, as 255 x 257 = 65535. The grey
    // level is rounded at 8 bits first and widened afterwards.
    const uint32_t scale = wide ? 257 : 1;
    if (grey) {
        const uint32_t level = GreyLevel(colour) * scale;
        return {level, level, level};
    }
    return {((colour >> 16) & 0xFF) * scale, ((colour >> 8) & 0xFF) * scale, (colour & 0xFF) * scale};
}

// 16-bit samples: 12, 16, 48 and 64 bits per pixel.
bool WideSamples(const BitmapRecord *bitmap) {
    // This answer scales the slots and the intensity before any row access exists, while
    // ColoredBalls picks the sample type from the access itself. The two must agree, or colours of
    // one scale would be mixed into samples of the other.
    const int32_t bpp = bitmap->bitsPerPixel;
    return bpp == 12 || bpp == 16 || bpp == 48 || bpp == 64;
}

// The palette is borrowed: colors points at the caller's array and has to stay valid until the
// drawing is done. back1 and back2 stay zero when the picture itself is the background.
struct Settings {
    int32_t ballCount;
    int32_t radius;
    uint32_t radiusVariation;
    int32_t lightAngle;
    Slots highlight, back1, back2;
    const uint32_t *colors;
    uint32_t colorCount;
    uint32_t intensity; // scaled to the samples (x 16 on 12 bits)
    uint32_t intensityVariation;
    int32_t backFrequency;
    uint32_t flags;
    bool wide;
};

using Progress = balls::ProgressSteps;

// Pattern weight 0..full of rectangle pixel (x, y) for types 2 to 5.
class Pattern {
  public:
    // The frequency is a percentage on top of one half cosine wave: 0 gives phi 1 and a single
    // fade, 100 gives phi 2 and a full period. The sum is taken unsigned, so -50 still comes out
    // as 50 and phi 0.5. Width and height must be positive, which ColoredBalls ensures by
    // returning early on an empty rectangle.
    Pattern(uint32_t type, int32_t backFrequency, int32_t width, int32_t height, bool wide)
        : type_(type), w_(width), h_(height),
          phi_(static_cast<double>(static_cast<uint32_t>(backFrequency) + 100u) / 100),
          diagonal_(std::sqrt(static_cast<double>(width) * width + static_cast<double>(height) * height)),
          scale_(wide ? 32767.5 : 127.5) {
        // The stretch for the ellipses. It is at least the square root of 2, so the ellipse of r =
        // 1 encloses the rectangle: at 400 x 300 the diagonal is 500, k is 1.67, the half axes are
        // 333 and 250, and a corner lies at r = 0.85.
        k_ = diagonal_ / std::min(width, height);
    }

    uint32_t Weight(int32_t x, int32_t y) const {
        double angle;
        if (type_ == BALLS_BACK_BANDS_X) {
            angle = phi_ * kPi * x / w_;
        } else if (type_ == BALLS_BACK_BANDS_Y) {
            angle = phi_ * kPi * y / h_;
        } else {
            // The centre is a whole pixel, since the halves are integer divisions: a width of 5
            // puts it on column 2.
            const double u = x - w_ / 2, t = y - h_ / 2;
            double r;
            if (type_ == BALLS_BACK_RINGS) {
                r = std::sqrt(u * u + t * t) / (diagonal_ / 2);
            } else {
                const double kw = k_ * w_, kh = k_ * h_;
                r = std::sqrt(u * u / (kw * kw / 4) + t * t / (kh * kh / 4));
            }
            // Beyond the unit radius only the second colour shows. With phi 1 the cosine has just
            // reached zero there; with phi 2 it would be back at full weight, so the pattern ends
            // in a hard edge.
            if (r >= 1) return 0;
            angle = r * phi_ * kPi;
        }
        // Cosine plus one runs over 0..2 and the scale turns that into 0..255 or 0..65535,
        // truncated. For bands with phi 1 the weight is 255 at x = 0 and 127 at half the width.
        return static_cast<uint32_t>((std::cos(angle) + 1) * scale_);
    }

  private:
    uint32_t type_;
    int32_t w_, h_;
    double phi_, diagonal_, scale_, k_ = 0;
};

// The drawing, written once over the sample type.
template <class T>
class Painter {
  public:
    static constexpr uint32_t kMax = SampleTraits<T>::kMax;

    // Everything but the rectangle and the step is held by reference, so the settings, table, row
    // arrays and depth map must outlive the painter. With three or more samples per pixel the
    // first three are painted; a fourth keeps what the canvas already holds.
    Painter(const Settings &s, const RECT &rect, int32_t step, const ProductTable &table, RowArray &source,
            RowArray &canvas, DepthMap &depth)
        : s_(s), rect_(rect), step_(step), colour_(step >= 3), table_(table), source_(source), canvas_(canvas),
          depth_(depth) {}

    // Coordinates count from the rectangle's corner. The arrays' rows start at the rectangle's
    // top, but each row spans the bitmap from its left edge, hence only the column needs an
    // offset.
    T *Pixel(RowArray &rows, int32_t x, int32_t y) const {
        return reinterpret_cast<T *>(rows[y]) + static_cast<ptrdiff_t>(rect_.left + x) * step_;
    }

    // w of x over (full - w) of o, for weights in 0..full.
    T Mix(uint32_t x, uint32_t o, uint32_t w, uint32_t full) const {
        // The table path ignores full, because with 8-bit samples both the mask and the other
        // weights run to 255. With 16-bit samples the mask still runs to 255 but shades and
        // patterns to 65535, so there the divisor must be passed.
        if constexpr (sizeof(T) == 1) {
            return table_.Blend(x, o, w);
        } else {
            const uint64_t v = (uint64_t{x} * w + uint64_t{o} * (full - w)) / full;
            return static_cast<T>(std::min<uint64_t>(v, kMax));
        }
    }

    void Fill(int32_t y, const Slots &c) {
        T *p = Pixel(canvas_, 0, y);
        for (int32_t x = 0; x < rect_.right - rect_.left; ++x, p += step_) Set(p, c);
    }

    void PatternRow(int32_t y, const Pattern &pattern) {
        T *p = Pixel(canvas_, 0, y);
        for (int32_t x = 0; x < rect_.right - rect_.left; ++x, p += step_) {
            const uint32_t w = pattern.Weight(x, y);
            p[0] = Mix(s_.back1.blue, s_.back2.blue, w, kMax);
            if (colour_) {
                p[1] = Mix(s_.back1.green, s_.back2.green, w, kMax);
                p[2] = Mix(s_.back1.red, s_.back2.red, w, kMax);
            }
        }
    }

    // Ball of template t centred on (x, y), palette entry c, level 0..max.
    void Ball(const BallTemplate &t, int32_t x, int32_t y, uint32_t c, uint32_t level) {
        // The colour is read from the untouched source, not from the canvas, so neither a
        // generated background nor earlier balls influence it. The centre must lie inside the
        // rectangle.
        const Slots base = Base(s_.colors[c], level, Pixel(source_, x, y));
        const int32_t width = rect_.right - rect_.left, height = rect_.bottom - rect_.top;
        const bool test = (s_.flags & kDepthMask) == BALLS_INTERSECT;
        const int32_t rho = t.radius;
        // Only the cells over the rectangle; the order stays row-major.
        const int32_t a0 = std::max(-rho, -y), a1 = std::min(rho, height - 1 - y);
        // Clipping the offsets replaces a bounds test per pixel: with radius 5, x = 2 and a width
        // of 100, b runs from -2 to 5.
        const int32_t b0 = std::max(-rho, -x), b1 = std::min(rho, width - 1 - x);
        for (int32_t a = a0; a <= a1; ++a) {
            uint8_t *depth = depth_.row(y + a);
            T *p = Pixel(canvas_, x + b0, y + a);
            for (int32_t b = b0; b <= b1; ++b, p += step_) {
                const size_t i = t.Cell(a, b);
                const uint32_t m = t.mask[i];
                if (m == 0) continue;
                uint8_t &d = depth[x + b];
                // When balls overlap, the later one simply wins. When they intersect, a cell is
                // painted only if it is at least as high as what the map holds, so a tie goes to
                // the later ball.
                const bool body = !test || t.height[i] >= d;
                if (body) {
                    // The centre cell is recorded as 255 whatever the template's height there, so
                    // in the intersect mode only a height of 255 or more can repaint that pixel.
                    d = a == 0 && b == 0 ? 255 : static_cast<uint8_t>(t.height[i]);
                    p[0] = Mix(base.blue, p[0], m, 255);
                    if (colour_) {
                        p[1] = Mix(base.green, p[1], m, 255);
                        p[2] = Mix(base.red, p[2], m, 255);
                    }
                }
                // The highlight is mixed after the body and outside its test, so it also lands on
                // cells whose body was rejected. Its weight runs to kMax, which requires templates
                // built with a light of the same full scale.
                const uint32_t sh = t.shade[i];
                p[0] = Mix(s_.highlight.blue, p[0], sh, kMax);
                if (colour_) {
                    p[1] = Mix(s_.highlight.green, p[1], sh, kMax);
                    p[2] = Mix(s_.highlight.red, p[2], sh, kMax);
                }
            }
        }
    }

  private:
    void Set(T *p, const Slots &c) const {
        p[0] = static_cast<T>(c.blue);
        if (colour_) {
            p[1] = static_cast<T>(c.green);
            p[2] = static_cast<T>(c.red);
        }
    }

    // The ball's base colour: the palette entry blended with, or tinting, the
    // source pixel under the centre.
    Slots Base(uint32_t entry, uint32_t level, const T *source) const {
        const uint32_t scale = sizeof(T) == 2 ? 257 : 1;
        const auto one = [&](uint32_t p, uint32_t sample) -> uint32_t {
            // Blending weighs the entry by level: 0 keeps the source, kMax gives the pure entry.
            // Tinting scales the sample instead: sample 200, entry 100 and level 100 give 200 x
            // 200 / 255 = 156. A 16-bit tint can reach 65535 x 131070, beyond 32 bits, and can
            // exceed kMax, hence the wide type and the clamp.
            uint64_t v;
            if ((s_.flags & kColourMask) == BALLS_BLEND)
                v = (uint64_t{level} * p + uint64_t{kMax - level} * sample) / kMax;
            else
                v = uint64_t{sample} * (p + level) / kMax;
            return static_cast<uint32_t>(std::min<uint64_t>(v, kMax));
        };
        if (!colour_) {
            const uint32_t b = one(GreyLevel(entry) * scale, source[0]);
            return {b, b, b};
        }
        return {one(((entry >> 16) & 0xFF) * scale, source[0]), one(((entry >> 8) & 0xFF) * scale, source[1]),
                one((entry & 0xFF) * scale, source[2])};
    }

    const Settings &s_;
    RECT rect_;
    int32_t step_;
    bool colour_;
    const ProductTable &table_;
    RowArray &source_;
    RowArray &canvas_;
    DepthMap &depth_;
};

template <class T>
int Draw(const Settings &s, const RECT &rect, const RowAccess &access, const ProductTable &table,
         const balls::TemplateSet &templates, RowArray &source, RowArray &canvas, DepthMap &depth,
         Progress &progress) {
    constexpr uint32_t kMax = SampleTraits<T>::kMax;
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    Painter<T> painter(s, rect, access.pixelStep(), table, source, canvas, depth);
    const size_t rowBytes = static_cast<size_t>(access.byteCount()) + 4 * static_cast<size_t>(access.pixelStep());

    // Background.
    for (int32_t i = 0; i < height; ++i) std::memcpy(canvas[i], source[i], rowBytes);
    // The copy above is needed even for a generated background, which covers just the rectangle's
    // columns and at most three samples. The rest of each row is later written back from the
    // canvas too.
    if ((s.flags & kBackgroundMask) == BALLS_GENERATED_BACKGROUND) {
        const uint32_t type = s.flags & kTypeMask;
        if (type == BALLS_BACK_PLAIN) {
            for (int32_t i = 0; i < height; ++i) painter.Fill(i, s.back1);
        } else {
            const Pattern pattern(type, s.backFrequency, width, height, sizeof(T) == 2);
            for (int32_t i = 0; i < height; ++i) {
                painter.PatternRow(i, pattern);
                // Skipping the first row also keeps a rectangle one row high from dividing by
                // zero.
                if (i > 0)
                    if (int rc = progress.Report(15 + 5 * int64_t{i} / (height - 1)); rc != RC_SUCCESS) return rc;
            }
        }
    }

    // Balls: a draw of an empty template is repeated without counting.
    const uint32_t spread = s.intensity * s.intensityVariation / 100;
    // At least 1, so the progress quotient below has a valid divisor.
    const int64_t last = std::max(s.ballCount, 2) - 1;
    const auto count = static_cast<uint32_t>(templates.size());
    // The count advances only after a ball is painted. The loop can end because the largest
    // template has a radius of at least 1, the requested radius being positive. A count of zero or
    // less paints none.
    for (int32_t n = 0; n < s.ballCount;) {
        // The order of the draws is part of the result: swapping them gives another picture from
        // the same generator state. An empty template has used up three numbers before it is
        // rejected.
        const int32_t x = PlatRand() % width;
        const int32_t y = PlatRand() % height;
        const auto k = static_cast<uint32_t>(PlatRand()) % count;
        if (templates[k].radius == 0) continue;
        const auto c = static_cast<uint32_t>(PlatRand()) % s.colorCount;
        const int32_t v = PlatRand() % 201;
        // Intensity 200 with a variation of 50 gives a spread of 100, so v = 0..200 yields levels
        // 100..300, clamped to 0..255 on 8 bits. The signed 64-bit arithmetic lets the deviation
        // go negative.
        const int64_t level = int64_t{s.intensity} + int64_t{v - 100} * spread / 100;
        painter.Ball(templates[k], x, y, c, static_cast<uint32_t>(std::clamp<int64_t>(level, 0, kMax)));
        if (n > 0)
            if (int rc = progress.Report(20 + 70 * int64_t{n} / last); rc != RC_SUCCESS) return rc;
        ++n;
    }
    return RC_SUCCESS;
}

// Builds the templates, loads the rows, draws on the canvas copy and only then puts rows back. A
// progress report that returns an error ends the work at once; during the final loop, rows already
// put stay changed.
int ColoredBalls(BitmapRecord *bitmap, const Settings &s) {
    Block<uint8_t> block;
    if (!block.Allocate(32, FX_HERE)) return RC_OUT_OF_MEMORY;
    if (int rc = PlatProgressInit(block.get()); rc != RC_SUCCESS) return rc;
    Progress progress(block.get());
    RowAccess access;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    const bool wide = access.bitsPerSample() == 16;

    // Templates of radii radius - d .. radius + d.
    const int64_t d = int64_t{s.radius} * s.radiusVariation / 100;
    // Radius 20 with a variation of 25 gives d = 5 and eleven templates, radii 15 to 25. A
    // variation of 100 starts at radius 0, an empty template that Draw rejects.
    const int64_t count = 2 * d + 1;
    if (!balls::TemplatesFit(s.radius - d, count, 3)) return RC_OUT_OF_MEMORY;
    balls::TemplateSet templates;
    if (int rc = templates.Allocate(static_cast<size_t>(count)); rc != RC_SUCCESS) return rc;
    const balls::Light light{s.lightAngle, wide ? balls::kFull16 : balls::kFull8};
    for (int64_t k = 0; k < count; ++k) {
        const auto rho = static_cast<int32_t>(s.radius - d + k);
        if (int rc = templates.Build(static_cast<size_t>(k), rho, &light); rc != RC_SUCCESS) return rc;
        if (rho == 0) continue;
        // A single template would divide by zero, so it reports the stage's full 10 percent
        // directly.
        const int64_t percent = count == 1 ? 10 : 10 * k / (count - 1);
        if (k > 0 || count == 1)
            if (int rc = progress.Report(percent); rc != RC_SUCCESS) return rc;
    }

    RECT rect;
    if (int rc = PlatGetRegionBounds(bitmap, nullptr, &rect); rc != RC_SUCCESS) return rc;
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return RC_SUCCESS;

    balls::PaintSurface surface;
    if (int rc = surface.Prepare(access, rect, wide, [&](int32_t i) {
            return i > 0 ? progress.Report(10 + 5 * int64_t{i} / (height - 1)) : RC_SUCCESS;
        });
        rc != RC_SUCCESS)
        return rc;
    const ProductTable &table = surface.table;
    RowArray &source = surface.source, &canvas = surface.canvas;
    DepthMap &depth = surface.depth;

    const int rc = wide ? Draw<uint16_t>(s, rect, access, table, templates, source, canvas, depth, progress)
                        : Draw<uint8_t>(s, rect, access, table, templates, source, canvas, depth, progress);
    if (rc != RC_SUCCESS) return rc;

    // The access is never started: the puts write whole rows.
    for (int32_t i = 0; i < height; ++i) {
        if (int put = PlatRowPut(access.context(), canvas[i], rect.top + i, 0, 0); put != RC_SUCCESS) return put;
        if (i > 0)
            if (int r = progress.Report(90 + 10 * int64_t{i} / (height - 1)); r != RC_SUCCESS) return r;
    }
    return RC_SUCCESS;
}

bool OneOf(uint32_t v, uint32_t a, uint32_t b) { return v == a || v == b; }

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_ColoredBallsBitmap(BitmapRecord *bitmap, int32_t ballCount, int32_t radius,
                                            uint32_t radiusVariation, int32_t lightAngle, uint32_t highlightColor,
                                            uint32_t backColor1, uint32_t backColor2, const uint32_t *colors,
                                            uint32_t colorCount, uint32_t intensity, uint32_t intensityVariation,
                                            int32_t backFrequency, uint32_t flags) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G_T); rc != RC_SUCCESS) return rc;
    // Later code leans on these tests: a positive radius guarantees a template that can be drawn,
    // and a non-zero colour count is the divisor that picks the palette entry.
    if (radius <= 0 || radiusVariation > kMaxVariation || intensityVariation > kMaxVariation || colors == nullptr ||
        colorCount == 0)
        return RC_BAD_PARAMETER;
    if (!OneOf(flags & kBackgroundMask, BALLS_IMAGE_BACKGROUND, BALLS_GENERATED_BACKGROUND) ||
        !OneOf(flags & kDepthMask, BALLS_OVERLAP, BALLS_INTERSECT) || !OneOf(flags & kColourMask, BALLS_TINT, BALLS_BLEND))
        return RC_BAD_PARAMETER;
    const bool generated = (flags & kBackgroundMask) == BALLS_GENERATED_BACKGROUND;
    // The type is checked only for a generated background; otherwise its bits are ignored.
    if (generated && ((flags & kTypeMask) < BALLS_BACK_PLAIN || (flags & kTypeMask) > BALLS_BACK_ELLIPSES))
        return RC_BAD_PARAMETER;

    Settings s{};
    s.wide = WideSamples(bitmap);
    const bool grey = PlatIsGrayBitmap(bitmap) != 0;
    s.highlight = ConvertSlots(highlightColor, grey, s.wide);
    if (generated) {
        s.back1 = ConvertSlots(backColor1, grey, s.wide);
        s.back2 = ConvertSlots(backColor2, grey, s.wide);
    }
    if (s.wide) {
        if (intensity > 65535) return RC_BAD_PARAMETER;
        // The 12-bit intensity is checked in its own range, then raised to the 16-bit scale used
        // for drawing: 4095 becomes 65520.
        if (bitmap->bitsPerPixel == 12) {
            if (intensity > 4095) return RC_BAD_PARAMETER;
            intensity *= 16;
        }
    } else if (intensity > 255) {
        return RC_BAD_PARAMETER;
    }
    s.ballCount = ballCount;
    s.radius = radius;
    s.radiusVariation = radiusVariation;
    s.lightAngle = lightAngle;
    s.colors = colors;
    s.colorCount = colorCount;
    s.intensity = intensity;
    s.intensityVariation = intensityVariation;
    s.backFrequency = backFrequency;
    s.flags = flags;
    return ColoredBalls(bitmap, s);
}
