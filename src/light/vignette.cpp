// Vignette: fades the picture towards a colour by the distance from a
// centre, measured as a square, a rectangle, a circle or an ellipse. An
// inner and an outer outline bound the fade, a power curve shapes it, and
// the amount's sign and the outward mode choose which side takes the colour.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "frame/frame.h"

namespace fx {
namespace {

// Gives each pixel a weight R from its distance to the centre and blends it with one colour by
// that weight. Vignette turns the parameters into a Rule, which says which zones stay untouched,
// and a Fade, which says how to blend, then picks a shape class. FadeRows drives the rows and
// calls the shape's Row, which classifies each pixel and passes a weight to FadePixel where the
// Rule does not keep it. Shape, Rule and Fade are fixed before the first row and only read
// afterwards; the circle also needs its weight table filled by FadeCircle first.
constexpr uint32_t kParamsSize = sizeof(VignetteParams);
// An upper bound and not a mask test, so some values with an unknown shape in the low four bits
// pass and reach the default case in Vignette.
constexpr uint32_t kMaxShape = VIGNETTE_OUTWARD | 0x3;
constexpr uint32_t kMaxSoftness = 100;
constexpr int32_t kMaxAmount = 100;
constexpr double kEllipseMinBand = 0.001;
// A circle's weights are kept per whole-pixel distance up to this many.
constexpr int64_t kMaxCircleTable = int64_t{1} << 22;

// Where a pixel lies against the outlines.
enum class Zone : uint8_t { Inside, Band, Beyond };

// What the weight table makes of the zones for one call.
struct Rule {
    bool outward = false;
    int sign = 0;  // of the amount
    double p = 0.5;

    // Nothing to do for the pixel.
    bool Keeps(Zone z) const {
        // Inward with a positive amount keeps the middle; a negative amount paints it solid, as R
        // = 0 then means pure colour.
        if (z == Zone::Inside) return outward || sign > 0;
        // Outward with a positive amount paints everything past the band in the colour. Inward
        // keeps that side unless the amount is 0.
        if (z == Zone::Beyond) return outward ? sign <= 0 : sign != 0;
        return false;
    }
};

// Box can hand in a slightly negative distance, and a fractional power of that is not a number.
double Power(double r, double p) { return std::pow(r < 0.0 ? 0.0 : r, p); }

struct Fade {
    bool toward = false; // positive amount: R C + (1 - R) v
    double colour[3] = {};
    int32_t pixelStep = 1;
};

template <class T>
inline void FadePixel(T *pixel, double R, const Fade &f) {
    constexpr double kMax = SampleTraits<T>::kMax;
    const int32_t n = f.pixelStep == 1 ? 1 : 3;
    for (int32_t j = 0; j < n; ++j) {
        const double v = pixel[j];
        // R counts towards the colour for a positive amount and towards the picture otherwise.
        // With v = 100, colour 200 and R = 0.25 the first gives 125 and the second 175. The clamp
        // matters because Box and Ellipse can pass weights above 1 when the amount is 0.
        const double t = f.toward ? R * f.colour[j] + (1 - R) * v : (1 - R) * f.colour[j] + R * v;
        pixel[j] = static_cast<T>(std::clamp(t, 0.0, kMax));
    }
}

// Square (rectangle with equal sizes) and rectangle.
struct Box {
    bool square;
    double innerX, outerX, innerY, outerY, band;
    int64_t insideX, insideY; // trunc of the inner sizes

    Box(bool sq, const VignetteParams &v, double A, bool outward) : square(sq) {
        const double sx = v.sizeX, sy = sq ? v.sizeX : v.sizeY;
        // The given size is the outer outline inward and the inner one outward: size 100 with A =
        // 0.3 fades over 70 to 100 or over 100 to 130.
        innerX = outward ? sx : (1 - A) * sx;
        outerX = outward ? (1 + A) * sx : sx;
        innerY = outward ? sy : (1 - A) * sy;
        outerY = outward ? (1 + A) * sy : sy;
        // Both axes share the wider band, so the fade has the same slope on every side. Inward
        // sizes 100 and 50 with A = 0.5 give bands of 50 and 25; with 50 for both, r is only 0.5
        // at the vertical outer outline.
        band = sq ? outerX - innerX : std::max(outerX - innerX, outerY - innerY);
        // An amount or size of 0 leaves no band, and Row divides by it.
        if (band == 0) band = 1;
        insideX = static_cast<int64_t>(innerX);
        insideY = static_cast<int64_t>(innerY);
    }

    template <class Apply>
    void Row(int64_t dy, int64_t dx0, int32_t count, const Rule &rule, Apply &&apply) const {
        const int64_t ay = std::llabs(dy);
        for (int32_t i = 0; i < count; ++i) {
            const int64_t ax = std::llabs(dx0 + i);
            // Compares with the truncated sizes: for an inner size of 70.5 a distance of 70
            // already falls through, and its r of just below 0 is raised to 0 by Power.
            if (ax < insideX && ay < insideY) {
                if (!rule.Keeps(Zone::Inside)) apply(i, 0.0);
                continue;
            }
            const double r = square ? (static_cast<double>(std::max(ax, ay)) - innerX) / band
                                    : std::max((static_cast<double>(ax) - innerX) / band,
                                               (static_cast<double>(ay) - innerY) / band);
            const Zone z = r > 1 ? Zone::Beyond : Zone::Band;
            if (rule.Keeps(z)) continue;
            // Beyond the outline, the inward case gets here only with an amount of 0, and its
            // weight then exceeds 1.
            apply(i, z == Zone::Beyond && rule.outward ? 1.0 : Power(r, rule.p));
        }
    }
};

// Circle: whole-pixel distances, so the weights are looked up by distance.
struct Circle {
    int64_t inner = 0, band = 1;
    const double *weights = nullptr; // by k = trunc(distance) - inner, 0 .. tableSize - 1
    int64_t tableSize = 0;

    Circle(const VignetteParams &v, double A, bool outward) {
        const int64_t size = v.sizeX;
        const int64_t outer = outward ? static_cast<int64_t>((1 + A) * static_cast<double>(size)) : size;
        inner = outward ? size : static_cast<int64_t>((1 - A) * static_cast<double>(size));
        band = outer - inner;
        if (band == 0) band = 1;
    }

    // k must lie in the band, from 0 to band; Row gives the other zones fixed weights. Distances
    // past the table are computed on the spot with the formula that fills it.
    double Weight(int64_t k, const Rule &rule) const {
        if (k < tableSize) return weights[k];
        return Power(static_cast<double>(k) / static_cast<double>(band), rule.p);
    }

    template <class Apply>
    void Row(int64_t dy, int64_t dx0, int32_t count, const Rule &rule, Apply &&apply) const {
        const double dy2 = static_cast<double>(dy) * static_cast<double>(dy);
        for (int32_t i = 0; i < count; ++i) {
            const double dx = static_cast<double>(dx0 + i);
            // Truncated distance less the inner radius: outward size 100 with A = 0.25 gives inner
            // 100 and band 25, so a distance of 110.7 becomes k = 10 and r = 0.4.
            const int64_t k = static_cast<int64_t>(std::sqrt(dx * dx + dy2)) - inner;
            const Zone z = k < 0 ? Zone::Inside : (k > band ? Zone::Beyond : Zone::Band);
            if (rule.Keeps(z)) continue;
            apply(i, z == Zone::Inside ? 0.0 : z == Zone::Beyond ? 1.0 : Weight(k, rule));
        }
    }
};

// Works on the squared relative distance e, so no root is needed and the band is cut from the
// squared scale: A = 0.5 starts the fade at e = 0.5, about 0.71 of the way out. The band ends at
// the given size in outward mode too.
struct Ellipse {
    double sx2, sy2, a;

    Ellipse(const VignetteParams &v, double A) {
        // A semi-axis of 0 would divide 0 by 0 at the centre's row or column.
        const double sx = v.sizeX == 0 ? 1.0 : v.sizeX, sy = v.sizeY == 0 ? 1.0 : v.sizeY;
        sx2 = sx * sx;
        sy2 = sy * sy;
        a = A == 0 ? kEllipseMinBand : A;
    }

    template <class Apply>
    void Row(int64_t dy, int64_t dx0, int32_t count, const Rule &rule, Apply &&apply) const {
        const double ey = static_cast<double>(dy) * static_cast<double>(dy) / sy2;
        for (int32_t i = 0; i < count; ++i) {
            const double dx = static_cast<double>(dx0 + i);
            const double e = dx * dx / sx2 + ey;
            // With an amount of 0 zones and direction do not count; each pixel gets a weight
            // straight from e.
            if (rule.sign == 0) {
                apply(i, std::pow(e, rule.p));
                continue;
            }
            if (e < 1 - a) {
                if (!rule.Keeps(Zone::Inside)) apply(i, 0.0);
                continue;
            }
            // For a = 0.5, e = 0.75 gives r = 0.5. The outline itself, r = 1, already counts as
            // beyond, unlike in Box and Circle.
            const double r = (e - (1 - a)) / a;
            const Zone z = r >= 1 ? Zone::Beyond : Zone::Band;
            if (rule.Keeps(z)) continue;
            apply(i, z == Zone::Beyond ? 1.0 : Power(r, rule.p)); // beyond: only the outward colour
        }
    }
};

template <class Shape>
int FadeRows(const RowAccess &access, BitmapRecord *bitmap, const VignetteParams &v, const Shape &shape,
             const Rule &rule, const Fade &fade) {
    Block<uint8_t> buffer;
    if (!buffer.Adopt(PlatRowAllocBuffer(access.context()), FX_HERE)) return RC_OUT_OF_MEMORY;
    RECT rect;
    PlatGetProcessingRect(bitmap, nullptr, &rect);
    const int32_t count = rect.right - rect.left;
    const int64_t dx0 = int64_t{rect.left} - v.centerX;
    return DriveRowsOnWorkers(access, buffer.get(), static_cast<size_t>(access.byteCount()), rect, [&](auto *row, int32_t y) {
        // Row counts pixels from the rectangle's left edge, while the row pointer starts at the
        // picture's.
        auto *first = row + static_cast<ptrdiff_t>(rect.left) * fade.pixelStep;
        shape.Row(int64_t{y} - v.centerY, dx0, count, rule,
                  [&](int32_t i, double R) { FadePixel(first + static_cast<ptrdiff_t>(i) * fade.pixelStep, R, fade); });
    });
}

// The circle's band weights by whole-pixel distance, as far as the
// rectangle reaches.
int FadeCircle(const RowAccess &access, BitmapRecord *bitmap, const VignetteParams &v, double A, const Rule &rule,
               const Fade &fade) {
    Circle circle(v, A, rule.outward);
    RECT rect;
    PlatGetProcessingRect(bitmap, nullptr, &rect);
    // Largest horizontal and vertical distances from the centre to the rectangle's edges; together
    // they give the farthest corner.
    const double fx = std::max(std::abs(static_cast<double>(rect.left) - v.centerX), std::abs(static_cast<double>(rect.right) - v.centerX));
    const double fy = std::max(std::abs(static_cast<double>(rect.top) - v.centerY), std::abs(static_cast<double>(rect.bottom) - v.centerY));
    const double reach = std::sqrt(fx * fx + fy * fy) - static_cast<double>(circle.inner) + 1;
    // One entry per k that can occur, up to and including band. A 400 by 300 rectangle centred at
    // 200, 150 has its corner at 250; inner 100 and band 25 give min(151, 26) = 26 entries. A
    // rectangle wholly inside the inner radius can need none.
    const auto size = static_cast<int64_t>(
        std::clamp(std::min(reach, static_cast<double>(circle.band) + 1), 0.0, static_cast<double>(kMaxCircleTable)));
    Block<double> weights;
    if (size > 0) {
        if (!weights.Allocate(static_cast<size_t>(size), FX_HERE)) return RC_OUT_OF_MEMORY;
        for (int64_t k = 0; k < size; ++k)
            weights[static_cast<size_t>(k)] = Power(static_cast<double>(k) / static_cast<double>(circle.band), rule.p);
    }
    // The circle only borrows the table, so weights must stay in scope until FadeRows returns.
    circle.weights = weights.get();
    circle.tableSize = size;
    return FadeRows(access, bitmap, v, circle, rule, fade);
}

Fade MakeFade(const VignetteParams &v, const RowAccess &access) {
    Fade f;
    f.toward = v.amount > 0;
    f.pixelStep = access.pixelStep();
    // Red sits in the lowest byte of the colour, while the samples are written blue first.
    const int32_t r = v.color & 0xFF, g = (v.color >> 8) & 0xFF, b = (v.color >> 16) & 0xFF;
    // 257 maps 255 exactly to 65535.
    const int32_t scale = access.bitsPerSample() == 16 ? 257 : 1;
    if (f.pixelStep == 1) {
        // Rounded luma in eighths: pure red gives (510 + 4) >> 3 = 64, and white gives 255.
        f.colour[0] = ((2 * r + 5 * g + b + 4) >> 3) * scale;
    } else {
        f.colour[0] = b * scale;
        f.colour[1] = g * scale;
        f.colour[2] = r * scale;
    }
    return f;
}

// Softness 0 gives 0.5, 1 gives 0.54 and 100 gives 4.96. Halfway through the band these extremes
// turn r = 0.5 into about 0.71 and 0.03.
double Exponent(uint32_t softness) {
    const int32_t q = softness == 0 ? 50 : std::clamp(static_cast<int32_t>(softness * 451 / 101) + 50, 50, 500);
    return q / 100.0;
}

int Vignette(BitmapRecord *bitmap, const VignetteParams &v) {
    RowAccess access;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    const int rc = PlatBitmapHasRegion(bitmap) ? PlatRowStartRegionRange(access.context(), 1, 100)
                                               : PlatRowStartRange(access.context(), 1, 100);
    if (rc != RC_SUCCESS) return rc;

    Rule rule;
    rule.outward = (v.shape & VIGNETTE_OUTWARD) != 0;
    rule.sign = v.amount > 0 ? 1 : v.amount < 0 ? -1 : 0;
    rule.p = Exponent(v.softness);
    const Fade fade = MakeFade(v, access);
    // At most 1, as the entry point limits the amount to 100 either way, so 1 - A in the shapes is
    // not negative.
    const double A = std::abs(v.amount) / 100.0;
    int result = RC_SUCCESS;
    switch (v.shape & 0xF) {
    case VIGNETTE_SQUARE: result = FadeRows(access, bitmap, v, Box(true, v, A, rule.outward), rule, fade); break;
    case VIGNETTE_RECTANGLE: result = FadeRows(access, bitmap, v, Box(false, v, A, rule.outward), rule, fade); break;
    case VIGNETTE_CIRCLE: result = FadeCircle(access, bitmap, v, A, rule, fade); break;
    case VIGNETTE_ELLIPSE: result = FadeRows(access, bitmap, v, Ellipse(v, A), rule, fade); break;
    default: break; // shapes 4 .. 15 leave the picture as it is
    }
    // Reached on a failed fade as well, so the rows are ended before the error is returned.
    access.End();
    PlatFinishBitmap(bitmap);
    return result;
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_VignetteBitmap(BitmapRecord *bitmap, const VignetteParams *params) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G); rc != RC_SUCCESS) return rc;
    if (int rc = CheckRecord(params, kParamsSize, RC_BAD_PARAMETER); rc != RC_SUCCESS) return rc;
    const VignetteParams v = *params;
    if (v.shape > kMaxShape) return RC_BAD_PARAMETER;
    RECT rect;
    PlatGetProcessingRect(bitmap, nullptr, &rect);
    const int64_t W = int64_t{rect.right} - rect.left, H = int64_t{rect.bottom} - rect.top;
    if (v.centerX < 0 || v.centerX > W || v.centerY < 0 || v.centerY > H) return RC_BAD_PARAMETER;
    if (v.amount < -kMaxAmount || v.amount > kMaxAmount || v.softness > kMaxSoftness) return RC_BAD_PARAMETER;

    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1, OrientationGuard::When::IfDifferent); rc != RC_SUCCESS) return rc;
    return Vignette(bitmap, v);
}
