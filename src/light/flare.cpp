// Lens flare: lights the picture as if a bright light at a point shone into
// a camera lens: glows around the source, a chain of coloured discs, halos
// and rings along the line from the source through the middle of the
// picture, and a starburst of thin rays. Large pictures get their glows and
// ghosts on a reduced black copy, resampled and screened back on; the rays
// are always drawn at full size.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "frame/frame.h"
#include "frame/rowarray.h"
#include "tiles/tilegrid.h"

namespace fx {
namespace {

// Adds light to a bitmap in two passes, elements first and rays second. The entry point checks the
// arguments and hands over to LensFlare, which picks the direct route or the reduced copy.
// FlareStage turns a table of proportions into Element records in pixels, flags the columns and
// rows each one may reach, then lets Intensity and PixelLighter work on the pixels of the region.
// RayStage has to follow it, because it reads the lit rows into memory, draws over them and puts
// them back. Both stages move a sample by a share of its remaining distance to full scale, so
// repeated light levels off instead of wrapping.
constexpr int32_t kMaxDirect = 520;     // longest side the flare stage lights directly
constexpr uint32_t kPasteScreen = PLAT_PASTE_SCREEN_LAYER;
constexpr int32_t kResizeBilinear = 4;
constexpr double kRayPi = 3.14;          // the rays' own, shorter pi
constexpr double kRayLength = 0.35;      // of the rectangle's width
// The largest step in the 8-bit path is 1e9 x 1000 x 255 x 255, about 6.5e16, which fits an
// int64_t with room to spare.
constexpr double kMaxIntensity = 1e9;    // far past saturation; keeps k in 64 bits
constexpr double kSqrt2 = 1.4142135623730951;

// An ElementRow worked out for one rectangle, flare centre and brightness. Radius, band and centre
// are in pixels, and the colours are already scaled by brightness.
struct Element {
    int32_t kind;
    double radius, band, cx, cy;
    RECT skip;
    int32_t red, green, blue;
};

// One row of an element table: radius and band factors, ghost position k
// (kinds 1..4; the glows 5..9 sit on the flare centre), colour multipliers
// (negative red: the caller's colour).
struct ElementRow {
    int32_t kind;
    // The radius is a fraction of the rectangle's width, and the band a fraction of the element's
    // own radius, so the flare keeps its proportions at any picture size.
    double radius, band, k;
    int32_t red, green, blue;
    // Leaves the skip rectangle empty, so the ring formula alone decides for every pixel.
    bool noSkip = false;
};

// Only the red field is tested for this marker; the green and blue of such a row are ignored.
constexpr int32_t kCaller = -1;

constexpr ElementRow kType0[] = {
    {1, 0.02, 0, 0.8, 0, 58, 113},         {1, 0.015, 0, 0.4, 1, 100, 180},
    {1, 0.008, 0, -0.0112, 56, 140, 106},  {2, 0.034, 0.185, 0.6549, 9, 49, 19},
    {2, 0.018, 0.18, 0.4996, 24, 14, 50},  {2, 0.037, 0.15, 0.4087, 24, 14, 0},
    {2, 0.025, 0.15, -0.2003, 42, 30, 0},  {2, 0.025, 0.15, -0.4103, 15, 45, 17},
    {2, 0.058, 0.15, -0.4503, 20, 14, 10}, {2, 0.017, 0.15, -0.5112, 15, 52, 12},
    {2, 0.2, 0.15, -1.496, 9, 40, 20},     {2, 0.5, 0.15, -1.496, 29, 14, 10},
    {3, 0.075, 0.12, 0.4487, 34, 19, 10},  {3, 0.1, 0.12, 1, 14, 26, 10},
    {3, 0.039, 0.12, -1.301, 10, 25, 13},  {4, 0.19, 0.04, 1.309, 19, 10, 27},
    {4, 0.195, 0.04, 1.309, 29, 16, 15},   {4, 0.2, 0.04, 1.309, 17, 4, 0},
    {4, 0.038, 0.04, -1.301, 27, 14, 20},  {5, 0.03, 0, 0, 239, 239, 239},
    {6, 0.078125, 0, 0, 245, 245, 245},    {7, 0.1796875, 0, 0, 255, 70, 90},
    {8, 0.3359375, 0, 0, kCaller, 0, 0},   {9, 0.084375, 0.07, 0, 80, 15, 4},
};

constexpr ElementRow kType1[] = {
    {1, 0.12, 0, 0.92, 25, 9, 10},        {1, 0.11, 0, 1, 45, 28, 20},
    {1, 0.028, 0, 0.75, 90, 20, 30},      {1, 0.029, 0, 0.59, 85, 12, 70},
    {2, 0.045, 0.32, -2, 4, 40, 44},      {2, 0.042, 0.31, -2.14, 41, 80, 64},
    {2, 0.041, 0.3, -2.07, 41, 50, 24},   {2, 0.021, 0.3, -1.8, 40, 21, 24},
    {2, 0.021, 0.34, -1.75, 4, 20, 24},   {2, 0.02, 0.315, -1.8, 4, 28, 24},
    {2, 0.03, 0.2, -0.25, 28, 8, 40},     {2, 0.06, 0.1, -0.25, 20, 18, 40},
    {3, 0.2, 0.3, 0.9, 12, 35, 24},       {4, 0.145, 0.04, 0.9, 19, 36, 15, true},
    {4, 0.15, 0.04, 0.9, 57, 40, 0},      {5, 0.04, 0, 0, 200, 200, 200},
    {6, 0.078125, 0, 0, 208, 208, 208},   {7, 0.1796875, 0, 0, 255, 70, 90},
    {8, 0.3359375, 0, 0, kCaller, 0, 0},  {9, 0.084375, 0.07, 0, 80, 15, 4},
};

constexpr ElementRow kType2[] = {
    {1, 0.02, 0, -0.08, 76, 90, 95},      {1, 0.012, 0, -0.38, 50, 55, 55},
    {1, 0.012, 0, 0.5, 56, 140, 106},     {2, 0.06, 0.06, 1.85, 29, 22, 22},
    {2, 0.01, 0.05, 1.125, 65, 55, 45},   {2, 0.05, 0.2, 1.2, 22, 11, 18},
    {2, 0.018, 0.018, 0.5, 19, 26, 15},   {2, 0.015, 0.3, 1.4, 18, 30, 50},
    {2, 0.01, 0.3, 1.3, 18, 30, 50},      {2, 0.01, 0.3, 1.325, 8, 30, 50},
    {2, 0.042, 0.05, -0.225, 29, 23, 22}, {2, 0.38, 0.02, -1.78, 19, 23, 22},
    {3, 0.09, 0.2, 1.85, 23, 28, 19},     {3, 0.045, 0.1, 2, 23, 28, 19},
    {3, 0.1, 0.1, 0.5, 22, 18, 10},       {3, 0.2, 0.2, 0.5, 22, 18, 10},
    {2, 0.08, 0.08, -1.5, 9, 16, 5},      {2, 0.025, 0.025, -0.75, 19, 26, 25},
    {2, 0.018, 0.018, 0.5, 9, 16, 5},     {5, 0.175, 0, 0, 239, 239, 239},
    {6, 0.078125, 0, 0, 245, 245, 245},   {7, 0.1796875, 0, 0, 30, 55, 95},
    {8, 0.3359375, 0, 0, kCaller, 0, 0},  {9, 0.1, 0.03, 0, 50, 50, 65},
};

// The span's length sets the number of elements everywhere else, so a row can be added to a table
// without touching other code.
std::span<const ElementRow> ElementTable(int32_t type) {
    switch (type) {
    case 1: return kType1;
    case 2: return kType2;
    default: return kType0;
    }
}

// Rays come in bunches: one bunch every step degrees, each with extra + 1 rays one degree apart.
// Type 0 gives 360 / 5 = 72 bunches of 3, or 216 rays.
struct RayPattern {
    int32_t step, extra;
};

RayPattern Pattern(int32_t type) {
    switch (type) {
    case 1: return {7, 2};
    case 2: return {10, 3};
    default: return {5, 2};
    }
}

// A double truncated to 32 bits, held within the range first.
int32_t Trunc32(double v) { return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0)); }

// The cap at 255 is needed beyond looks: the 8-bit lighter uses the result as an index into a
// 256-wide table. At brightness 150 a multiplier of 239 would give 358 and becomes 255.
int32_t ColourOf(double scale, int32_t multiplier) {
    return static_cast<int32_t>(std::min(255.0, scale * multiplier));
}

void BuildElements(Element *out, int32_t type, const RECT &rect, double fx, double fy, uint32_t brightness,
                   uint32_t colour) {
    const int32_t W = rect.right - rect.left, H = rect.bottom - rect.top;
    const double mx = rect.left + W / 2, my = rect.top + H / 2;
    const double scale = brightness / 100.0;
    const std::span<const ElementRow> elementRows = ElementTable(type);
    for (size_t j = 0; j < elementRows.size(); ++j) {
        const ElementRow &s = elementRows[j];
        Element &e = out[j];
        e.kind = s.kind;
        e.radius = s.radius * W;
        // Glows 5 to 8 grow with brightness, while ghosts and ring 9 keep their size. With a width
        // of 400, the type 0 row of kind 5 has radius 12 at brightness 100 and 24 at 200.
        if (s.kind >= 5 && s.kind <= 8) e.radius = e.radius * scale;
        e.band = s.band * e.radius;
        if (s.kind <= 4) {
            // k = 0 is the middle of the rectangle, k = -1 the source and k = 1 its mirror image.
            // With the middle at 200 and the source at 100, k = 0.5 puts the ghost at 250.
            e.cx = mx + s.k * (mx - fx);
            e.cy = my + s.k * (my - fy);
        } else {
            e.cx = fx;
            e.cy = fy;
        }
        e.skip = RECT{0, 0, 0, 0};
        // The square inscribed in the ring's inner circle holds no light, so its pixels can be
        // dismissed early. Its half side is the inner radius over the root of 2: radius 33.75 and
        // band 2.36 give about 22.2. Other kinds keep the empty rectangle, which contains no
        // point.
        if ((s.kind == 4 || s.kind == 9) && !s.noSkip) {
            const double a = (e.radius - e.band) / kSqrt2;
            e.skip = RECT{Trunc32(e.cx - a), Trunc32(e.cy - a), Trunc32(e.cx + a), Trunc32(e.cy + a)};
        }
        // The caller's colour has red in the low byte, then green, then blue.
        if (s.red == kCaller) {
            e.red = ColourOf(scale, colour & 0xFF);
            e.green = ColourOf(scale, (colour >> 8) & 0xFF);
            e.blue = ColourOf(scale, (colour >> 16) & 0xFF);
        } else {
            e.red = ColourOf(scale, s.red);
            e.green = ColourOf(scale, s.green);
            e.blue = ColourOf(scale, s.blue);
        }
    }
}

// Flags the entries lo .. hi (the truncated extent) of a mask of `size`
// entries, n flags apart; extents far outside the table flag nothing.
void MarkExtent(int32_t *mask, int32_t size, size_t n, size_t j, double centre, double extent) {
    // Clamping to -1 .. size before the cast keeps the conversion in range. An extent wholly to
    // the left gives 0 .. -1 and one wholly to the right gives size .. size - 1, so the loop below
    // runs zero times.
    const double lo = std::clamp(centre - extent, -1.0, static_cast<double>(size));
    const double hi = std::clamp(centre + extent, -1.0, static_cast<double>(size));
    const int32_t first = std::max(static_cast<int32_t>(lo), 0);
    const int32_t last = std::min(static_cast<int32_t>(hi), size - 1);
    // Entry i holds its n flags side by side, so the pixel loop reads all the elements of one
    // column or row from adjacent memory.
    for (int32_t i = first; i <= last; ++i) mask[static_cast<size_t>(i) * n + j] = 1;
}

// The intensity an element gives the pixel at distance d, or false.
inline bool Intensity(const Element &e, double d, double scale, int32_t x, int32_t y, double *I) {
    const double r = e.radius, w = e.band;
    switch (e.kind) {
    // Soft spot: full at the centre and falling with the square, so halfway to the rim the
    // intensity is 0.25.
    case 1: {
        const double q = (r - d) / r;
        if (!(q > 0)) return false;
        *I = q * q;
        return true;
    }
    // Flat disc with a soft rim: c counts band widths inward from the rim and is capped at 1. A
    // band of 0.2 leaves the inner 80 percent of the radius at full strength.
    case 2: {
        const double c = (r - d) / w;
        if (!(c > 0)) return false;
        *I = std::min(c, 1.0);
        return true;
    }
    // Disc that is brightest near its rim. It climbs to 1 over one band width, drops to 0.88 and
    // then fades inward. At the centre c is 1 / band factor: 0.12 ends near 0, while 0.1 ends at
    // -0.2, which darkens the pixel.
    case 3: {
        const double c = (r - d) / w;
        if (!(c > 0)) return false;
        *I = c <= 1 ? c : 1 - 0.12 * c;
        return true;
    }
    // Ring: 1 at distance r, falling evenly to 0 one band width to either side.
    case 4:
    case 9: {
        const POINT p{x, y};
        if (PtInRect(&e.skip, p)) return false;
        const double c = std::abs(r - d) / w;
        if (!(c < 1)) return false;
        *I = 1 - c;
        return true;
    }
    // Brightness acts three times on these glows: on the radius, on the colour and on the
    // intensity here, which can therefore exceed 1.
    case 5:
    case 6:
    case 7: {
        const double q = (r - d) / r;
        // Written as a negated test so that NaN is refused too: brightness 0 makes the radius 0,
        // and at the exact centre the quotient is 0 / 0.
        if (!(q > 0)) return false;
        *I = q * q * scale;
        return true;
    }
    // Falls in a straight line rather than with the square, so it spreads its light further out
    // than the other glows.
    case 8: {
        const double q = (r - d) / r;
        if (!(q > 0)) return false;
        *I = q * scale;
        return true;
    }
    default: return false;
    }
}

struct PixelLighter {
    const int32_t *products; // 256 x 256: [a][b] = a b
    int32_t pixelStep;

    // Works in thousandths of intensity, hence the divisor 255 x 1000. With s = 55, a colour of
    // 100 and I = 0.5, the step is 500 x 20000 / 255000 = 39, giving 94. The clamp handles
    // intensities above 1 as well as the negative ones of kind 3.
    void Light(uint8_t *p, double I, const Element &e) const {
        const auto k = static_cast<int64_t>(std::clamp(I, -kMaxIntensity, kMaxIntensity) * 1000);
        if (pixelStep == 1) {
            // Grey pictures take a weighted mean of the element's colour, 2 : 5 : 1 in eighths,
            // with 4 added to round.
            const int64_t g = (2 * e.red + 5 * e.green + e.blue + 4) >> 3;
            const int64_t s = p[0];
            p[0] = static_cast<uint8_t>(std::clamp<int64_t>(s + (k * g * (255 - s)) / 255000, 0, 255));
            return;
        }
        // Samples are stored blue first. Only three are lit, so a further sample in the pixel
        // stays as it was.
        const int32_t C[3] = {e.blue, e.green, e.red};
        for (int32_t j = 0; j < 3; ++j) {
            const int64_t s = p[j];
            const int64_t product = products[(255 - s) * 256 + C[j]];
            p[j] = static_cast<uint8_t>(std::clamp<int64_t>(s + (k * product) / 255000, 0, 255));
        }
    }

    // Computes in double without the product table. The element colours must already be scaled to
    // 65535, which FlareStage does for 16-bit samples.
    void Light(uint16_t *p, double I, const Element &e) const {
        if (pixelStep == 1) {
            const double g = (2 * e.red + 5 * e.green + e.blue + 4) >> 3;
            const double s = p[0];
            p[0] = static_cast<uint16_t>(std::clamp(g * ((65535 - s) * I) / 65535 + s, 0.0, 65535.0));
            return;
        }
        const double C[3] = {static_cast<double>(e.blue), static_cast<double>(e.green), static_cast<double>(e.red)};
        for (int32_t j = 0; j < 3; ++j) {
            const double s = p[j];
            p[j] = static_cast<uint16_t>(std::clamp((65535 - s) * I * C[j] / 65535 + s, 0.0, 65535.0));
        }
    }
};

// Lights one bitmap, either the picture or the reduced copy, in place. fx and fy are in that
// bitmap's own coordinates. The element list, flags and product table are finished before the
// first row is processed and are only read after that.
int FlareStage(BitmapRecord *target, int32_t type, double fx, double fy, uint32_t brightness, uint32_t colour) {
    RowAccess access;
    if (int rc = access.Begin(target); rc != RC_SUCCESS) return rc;
    Block<uint8_t> buffer;
    if (!buffer.Adopt(PlatRowAllocBuffer(access.context()), FX_HERE)) return RC_OUT_OF_MEMORY;
    const std::span<const ElementRow> elementRows = ElementTable(type);
    const size_t n = elementRows.size();
    const auto width = static_cast<size_t>(target->width), height = static_cast<size_t>(target->height);
    Block<Element> elements;
    Block<int32_t> columns, rows, products;
    if (!elements.Allocate(n, FX_HERE) || !columns.Allocate(width * n, FX_HERE) ||
        !rows.Allocate(height * n, FX_HERE) || !products.Allocate(256 * 256, FX_HERE))
        return RC_OUT_OF_MEMORY;
    for (int32_t a = 0; a < 256; ++a)
        for (int32_t b = 0; b < 256; ++b) products[static_cast<size_t>(a * 256 + b)] = a * b;
    // The element pass reports 0 to 80 percent; RayStage carries on from 81.
    const int started = PlatBitmapHasRegion(target) ? PlatRowStartRegionRange(access.context(), 0, 80)
                                                    : PlatRowStartRange(access.context(), 0, 80);
    if (started != RC_SUCCESS) return started;

    RECT rect;
    PlatGetRegionBounds(target, nullptr, &rect);
    BuildElements(elements.get(), type, rect, fx, fy, brightness, colour);
    std::fill_n(columns.get(), width * n, 0);
    std::fill_n(rows.get(), height * n, 0);
    for (size_t j = 0; j < n; ++j) {
        const Element &e = elements[j];
        const double extent = e.kind == 4 || e.kind == 9 ? e.radius + e.radius * e.band : e.radius;
        MarkExtent(columns.get(), target->width, n, j, e.cx, extent);
        MarkExtent(rows.get(), target->height, n, j, e.cy, extent);
    }
    // 255 x 257 = 65535, so a full 8-bit colour becomes a full 16-bit one. This must not be done
    // for 8-bit samples, whose lighter indexes its table with these values.
    if (access.bitsPerSample() == 16)
        for (size_t j = 0; j < n; ++j) {
            elements[j].red *= 257;
            elements[j].green *= 257;
            elements[j].blue *= 257;
        }

    const double scale = brightness / 100.0;
    const PixelLighter lighter{products.get(), access.pixelStep()};
    // The lambda writes only to the row it is given and shares nothing else that changes, so rows
    // do not depend on each other. The row's pointer type selects the 8-bit or 16-bit Light.
    const int rc = DriveRowsOnWorkers(access, buffer.get(), static_cast<size_t>(access.byteCount()), rect, [&](auto *row, int32_t y) {
        const int32_t *rowFlags = rows.get() + static_cast<size_t>(y) * n;
        for (int32_t x = rect.left; x < rect.right; ++x) {
            const int32_t *columnFlags = columns.get() + static_cast<size_t>(x) * n;
            auto *pixel = row + static_cast<ptrdiff_t>(x) * access.pixelStep();
            // Elements are applied one after another to the same pixel, each working on the result
            // of those before it.
            for (size_t j = 0; j < n; ++j) {
                // Both flags together form a bounding box test, which saves the square root for
                // most far elements. Intensity still decides by true distance.
                if (columnFlags[j] == 0 || rowFlags[j] == 0) continue;
                const Element &e = elements[j];
                const double d = std::hypot(x - e.cx, y - e.cy);
                double I;
                if (Intensity(e, d, scale, x, y, &I)) lighter.Light(pixel, I, e);
            }
        }
    });
    if (rc != RC_SUCCESS) return rc;
    PlatFinishBitmap(target);
    return RC_SUCCESS;
}

// Splats a ray point on one pixel of a row: every sample moves towards
// full scale by v x brightness / 10^6 of the way.
template <class T>
inline void Splat(uint8_t *row, int32_t column, int32_t n, int32_t step, uint32_t v, uint32_t brightness) {
    constexpr uint64_t kFull = SampleTraits<T>::kMax;
    T *p = reinterpret_cast<T *>(row) + static_cast<ptrdiff_t>(column) * step;
    for (int32_t j = 0; j < n; ++j) {
        // The 64-bit product leaves room for large brightness values, and the minimum stops
        // overshoot once v x brightness passes 10^6. With s = 55, v = 2000 and brightness 100, an
        // 8-bit sample gains 200 x 0.2 = 40 and becomes 95.
        const uint64_t s = p[j];
        p[j] = static_cast<T>(std::min(kFull, s + (kFull - s) * v * brightness / 1000000));
    }
}

// Draws the rays into the rows held in memory, walking outward from x, y one pixel at a time. Each
// point falls between pixels, so it is shared among its four neighbours by the bilinear weights.
// All samples move towards full scale alike, which makes the rays white.
template <class T>
int DrawRays(const RowArray &table, const RowAccess &access, const RECT &rect, int32_t x, int32_t y,
             int32_t firstRow, int32_t L, RayPattern pattern, uint32_t brightness, const int32_t (*weights)[101][4]) {
    const int32_t rows = table.count();
    const int32_t step = access.pixelStep(), n = step == 1 ? 1 : 3;
    for (int32_t B = 0; B < 360; B += pattern.step) {
        for (int32_t a = B - 45; a <= B - 45 + pattern.extra; ++a) {
            const double theta = a * kRayPi / 180;
            const double c = std::cos(theta), s = std::sin(theta);
            // A random length from 0 to L - 1, so a ray cannot leave the band of L rows above and
            // below the centre. The unsigned remainder keeps it from going negative, and L is 0
            // for rectangles under 3 pixels wide.
            const int32_t len = L != 0 ? static_cast<int32_t>(static_cast<uint32_t>(PlatRand()) % static_cast<uint32_t>(L)) : 0;
            for (int32_t k = 0; k < len; ++k) {
                const double px = x + k * c;
                const double py = (y - firstRow) + k * s;
                // A point touches row r0 and the one below it, so py may reach only rows - 2.
                // Points outside are skipped rather than ending the ray.
                if (!(rect.left <= px && px <= rect.right && 0 <= py && py <= rows - 2 && py <= rect.bottom - 1))
                    continue;
                const double ax = std::abs(px), ay = std::abs(py);
                // The fraction in hundredths, 0 to 99, selects the weight entry. Its four values
                // serve upper left, upper right, lower left and lower right, in that order.
                const auto fx = static_cast<int32_t>(100 * (ax - std::trunc(ax)));
                const auto fy = static_cast<int32_t>(100 * (ay - std::trunc(ay)));
                const int32_t *e = weights[fx][fy];
                // Light starts at a fifth of full strength and fades to nothing at the tip. wB,
                // for the right-hand column, is one step further along: at k = 50 of 100, wA is
                // 1000 and wB about 980.
                const auto wA = static_cast<int64_t>(10000 * (1 - static_cast<double>(k) / len) * 0.2);
                const auto wB = static_cast<int64_t>(10000 * (1 - static_cast<double>(k + 1) / len) * 0.2);
                const auto c0 = static_cast<int32_t>(px), c1 = static_cast<int32_t>(px + 1);
                const auto r0 = static_cast<int32_t>(py);
                Splat<T>(table[r0], c1, n, step, static_cast<uint32_t>(e[1] * wB / 10000), brightness);
                Splat<T>(table[r0], c0, n, step, static_cast<uint32_t>(e[0] * wA / 10000), brightness);
                Splat<T>(table[r0 + 1], c1, n, step, static_cast<uint32_t>(e[3] * wB / 10000), brightness);
                Splat<T>(table[r0 + 1], c0, n, step, static_cast<uint32_t>(e[2] * wA / 10000), brightness);
            }
            // One progress unit per ray; any code other than success stops the drawing.
            if (int rc = AdvanceProgress(access.context(), 1); rc != RC_SUCCESS) return rc;
        }
    }
    return RC_SUCCESS;
}

// Loads the rows the rays can reach, draws on them in memory and writes them back. Rays cross rows
// in every direction, so the rows must all be at hand at once.
int RayStage(BitmapRecord *bitmap, int32_t x, int32_t y, int32_t L, RayPattern pattern, uint32_t brightness) {
    RowAccess access;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    RECT rect;
    PlatGetRegionBounds(bitmap, nullptr, &rect);
    // The band is L rows to either side of the centre, cut to the rectangle. With y = 100, L = 140
    // and a rectangle of rows 0 to 300, it runs from 0 to 240. The 64-bit sums avoid overflow.
    const int32_t firstRow = static_cast<int32_t>(std::max<int64_t>(rect.top, int64_t{y} - L));
    const int32_t lastRow = static_cast<int32_t>(std::min<int64_t>(rect.bottom, int64_t{y} + L));
    Block<int32_t[101][4]> weights;
    if (!weights.Allocate(101, FX_HERE)) return RC_OUT_OF_MEMORY;
    // The height of this rectangle is the band's rows plus one unit per ray, which for type 0 adds
    // 3 x 360 / 5 = 216.
    const RECT progress{0, firstRow, 0, lastRow + (pattern.extra + 1) * 360 / pattern.step};
    if (int rc = PlatRowStartRectRange(access.context(), 81, 100, &progress); rc != RC_SUCCESS) return rc;
    PlatInitBilinearTable(weights.get());

    RowArray table;
    // The band spans the full bitmap width, because DrawRays indexes columns from the bitmap's
    // left edge rather than the rectangle's.
    const RECT band{0, firstRow, bitmap->width, lastRow};
    // Room for a splat one pixel past the right edge.
    if (int rc = table.Allocate(access, band, 4 * access.pixelStep()); rc != RC_SUCCESS) return rc;
    if (int rc = table.Read(access); rc != RC_SUCCESS) return rc;
    const int rc = access.bitsPerSample() == 16
                       ? DrawRays<uint16_t>(table, access, rect, x, y, firstRow, L, pattern, brightness, weights.get())
                       : DrawRays<uint8_t>(table, access, rect, x, y, firstRow, L, pattern, brightness, weights.get());
    // Leaving here drops the rows in memory, so an interrupted ray pass writes none of its rays to
    // the bitmap.
    if (rc != RC_SUCCESS) return rc;
    // Past the check, put equals RC_SUCCESS, so that code's value is also the row step. It has to
    // be 1 for every row to be written.
    for (int32_t i = 0; i < table.count();) {
        const int put = PlatRowPut(access.context(), table[i], firstRow + i, 0, 0);
        if (put != RC_SUCCESS) return put;
        i += put;
    }
    PlatFinishBitmap(bitmap);
    return RC_SUCCESS;
}

// The side of the reduced copy across the shorter direction: at least one pixel.
int32_t ReducedSide(int32_t shorter, int32_t longer) {
    // Adding 0.5 rounds to the nearest pixel: 1000 by 2600 gives 200. A side of 1 against 5000
    // would come to 0, and PlatCreateBitmap and the flare need a real side.
    return std::max(static_cast<int32_t>(static_cast<double>(shorter) * kMaxDirect / longer + 0.5), 1);
}

int32_t MemoryKind(const BitmapRecord *bitmap) {
    return (bitmap->flags & 0x4) != 0 && (bitmap->flags & 0x2) == 0 ? PLAT_MEMORY_SPECIAL : PLAT_MEMORY_CONVENTIONAL;
}

// The reduced copy's record and storage, released on every exit.
class ReducedCopy {
  public:
    ReducedCopy() = default;
    // Two owners of one record would release the same storage twice.
    ReducedCopy(const ReducedCopy &) = delete;
    ReducedCopy &operator=(const ReducedCopy &) = delete;
    ~ReducedCopy() { Release(); }

    bool Allocate() {
        if (!record_.Allocate(1, FX_HERE)) return false;
        // Zeroed flags tell Release that there are no pixels to free if the bitmap is never
        // created.
        std::memset(record_.get(), 0, sizeof(BitmapRecord));
        return true;
    }
    BitmapRecord *get() const { return record_.get(); }
    void Release() {
        // Makes a second call harmless: LensFlare may release early, and the destructor calls this
        // again.
        if (!record_) return;
        if ((record_.get()->flags & PLAT_BITMAP_ALLOCATED) != 0) {
            PlatFreeBitmap(record_.get());
            PlatFinishBitmap(record_.get());
        }
        record_.Reset();
    }

  private:
    Block<BitmapRecord> record_;
};

// Runs both stages on a rectangle that is not empty and a centre inside it, as the entry point has
// checked. Element sizes follow the width of the bitmap being lit, so the reduced copy carries the
// same flare in miniature.
int LensFlare(BitmapRecord *bitmap, POINT centre, uint32_t brightness, int32_t type, uint32_t colour,
              const RECT &rect) {
    const int32_t W = rect.right - rect.left, H = rect.bottom - rect.top;
    const RayPattern pattern = Pattern(type);
    const auto L = static_cast<int32_t>(kRayLength * W);
    ReducedCopy copy;
    if (!copy.Allocate()) return RC_OUT_OF_MEMORY;
    if (W <= kMaxDirect && H <= kMaxDirect) {
        copy.Release();
        if (int rc = FlareStage(bitmap, type, centre.x, centre.y, brightness, colour); rc != RC_SUCCESS) return rc;
        return RayStage(bitmap, centre.x, centre.y, L, pattern, brightness);
    }

    // The callback is suspended around the copy's housekeeping and resumed for FlareStage and
    // RayStage, the two steps with their own progress ranges.
    CallbackSuspension callback;
    callback.Suspend();
    // The longer side becomes 520 and the other follows in proportion: 2000 by 1000 gives 520 by
    // 260. A square gets 520 both ways.
    const int32_t rw = W > H ? kMaxDirect : ReducedSide(W, H);
    const int32_t rh = W > H ? ReducedSide(H, W) : kMaxDirect;
    // Moves the centre into the copy's coordinates, relative to the rectangle's corner: 500 in a
    // width of 2000 becomes 130. The fraction is kept, since rounding would show once the copy is
    // enlarged.
    const double fx = static_cast<double>(int64_t{centre.x} - rect.left) * rw / W;
    const double fy = static_cast<double>(int64_t{centre.y} - rect.top) * rh / H;
    uint8_t palette[256 * 4] = {};
    PlatGetPalette(bitmap, 0, 256, palette);
    if (int rc = PlatCreateBitmap(copy.get(), PLAT_BITMAP_RECORD_SIZE, MemoryKind(bitmap), rw, rh,
                                  bitmap->bitsPerPixel, bitmap->colorOrder, palette, bitmap->viewOrientation, 0, 0);
        rc != RC_SUCCESS)
        return rc;
    // Black is neutral when screened, so pixels the flare does not reach leave the picture
    // unchanged.
    if (int rc = PlatFillBitmap(copy.get(), 0); rc != RC_SUCCESS) return rc;
    callback.Resume();
    if (int rc = FlareStage(copy.get(), type, fx, fy, brightness, colour); rc != RC_SUCCESS) return rc;
    callback.Suspend();
    if (int rc = PlatResizeBitmap(copy.get(), W, H, kResizeBilinear); rc != RC_SUCCESS) return rc;
    if (int rc = PlatPasteBitmap(bitmap, rect.left, rect.top, W, H, copy.get(), 0, 0, kPasteScreen); rc != RC_SUCCESS)
        return rc;
    callback.Resume();
    // The rays take the original centre and L, and come after the paste so that they are drawn
    // over the finished glows.
    return RayStage(bitmap, centre.x, centre.y, L, pattern, brightness);
}

} // namespace
} // namespace fx

using namespace fx;

// Arguments are checked before LensFlare runs, so a bad centre or type returns without any light
// being added.
extern "C" int FX_API Fx_LensFlareBitmap(BitmapRecord *bitmap, POINT center, uint32_t brightness, int32_t type,
                                         uint32_t color) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G_T); rc != RC_SUCCESS) return rc;
    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1, OrientationGuard::When::IfDifferent); rc != RC_SUCCESS) return rc;
    // For these grey bitmaps a colour with the direct grey bit carries a level instead of three
    // channels. Bits 8 to 15 are copied to red, green and blue, so a low word of 0x1234 becomes
    // 0x121212.
    if ((bitmap->bitsPerPixel == 12 || bitmap->bitsPerPixel == 16) && PlatIsGrayBitmap(bitmap) &&
        (color & kDirectGreyBit) != 0)
        color = ((color >> 8) & 0xFF) * 0x010101u;
    RECT rect;
    PlatGetRegionBounds(bitmap, nullptr, &rect);
    // Right and bottom are exclusive. Passing this test also proves that the rectangle is at least
    // one pixel each way, which the divisions by W and H in LensFlare rely on.
    if (center.x < rect.left || center.x >= rect.right || center.y < rect.top || center.y >= rect.bottom)
        return RC_BAD_PARAMETER;
    if (type < 0 || type > 2) return RC_BAD_PARAMETER;
    return LensFlare(bitmap, center, brightness, type, color, rect);
}
