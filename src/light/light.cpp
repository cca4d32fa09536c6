// Light: relights the picture. An ambient light first scales every pixel by
// a colour and a strength; then each light of the caller's list adds its
// colour, evenly over the whole picture or as an elliptical, rotatable spot
// that fades from one focus towards its rim; after each light a brightness
// factor scales every pixel.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "frame/frame.h"

namespace fx {
namespace {

// Checks the caller's list of lights, turns colours and strengths into lookup tables and per-light
// constants, then drives the picture's rows through them on workers. Fx_LightBitmap validates and
// hands over to Light, which opens the rows and picks the 8-bit or 16-bit form of LightRows; that
// one fills the tables before the first row is driven. LightRow reads them through Tables and
// changes nothing but its own row, so rows do not depend on each other. Within a pixel the order
// is fixed: ambient, then the lights in list order, with the brightness table after each.
constexpr int32_t kRecordSize = sizeof(LightSource);
constexpr int32_t kMaxAngle = 36000;
constexpr uint32_t kMaxFalloff = 100;
constexpr uint32_t kMaxAdditive = 100;

// One light, ready for the pixel loop.
struct Prepared {
    bool uniform = false;
    bool lights = true; // a spot with a zero semi-axis lights nothing
    int64_t x = 0, y = 0;
    // a is the long semi-axis, a2 and b2 the squared semi-axes and c the distance from the centre
    // to a focus, all in pixels; cosine and sine turn a picture offset into the ellipse's own
    // axes.
    double a = 0, a2 = 1, b2 = 1, c = 0, cosT = 1, sinT = 0;
    int64_t falloff = 0;
    int64_t u = 0;        // intensity
    uint32_t g = 0;       // additive share
    int64_t multiplied = 0, added = 0; // trunc(u (100 - g) / 100), trunc(u g / 100)
    int32_t colour[3] = {};
};

// The centre may also lie on the right and bottom edges, one past the last pixel. The later
// arithmetic leans on these limits: additive up to 100 keeps 100 - g from going below zero, and
// falloff up to 100 keeps the divisor in SpotFactors positive.
bool RecordValid(const LightSource &l, const RECT &rect) {
    if (l.x < rect.left || l.x > rect.right || l.y < rect.top || l.y > rect.bottom) return false;
    if (l.angle < -kMaxAngle || l.angle > kMaxAngle || l.falloff > kMaxFalloff) return false;
    if (l.uniform != 0 && l.uniform != 1) return false;
    return l.additive <= kMaxAdditive && l.width >= l.height;
}

Prepared Prepare(const LightSource &l, const int32_t colour[3]) {
    Prepared p;
    p.uniform = l.uniform == 1;
    p.x = l.x;
    p.y = l.y;
    // The semi-axes in 32-bit unsigned arithmetic: a width of 0xFFFFFFFF wraps to 0.
    const uint32_t a = (l.width + 1) >> 1, b = (l.height + 1) >> 1;
    // SpotFactors divides by both squared semi-axes, so a zero one must be kept away from it; a
    // uniform light does not use them.
    p.lights = p.uniform || (a != 0 && b != 0);
    p.a = a;
    p.a2 = static_cast<double>(a) * a;
    p.b2 = static_cast<double>(b) * b;
    // Semi-axes 50 and 30 give sqrt(2500 - 900) = 40, and a circle gives 0. The absolute value
    // keeps the root real when a wrapped width leaves a at 0 beside a larger b.
    p.c = std::sqrt(std::abs(p.a2 - p.b2));
    // The angle is in hundredths of a degree: 9000 becomes pi / 2.
    const double theta = l.angle * kPi / 18000;
    p.cosT = std::cos(theta);
    p.sinT = std::sin(theta);
    p.falloff = l.falloff;
    p.u = l.intensity;
    p.g = l.additive;
    // Intensity 50 with an additive share of 30 splits into 35 multiplied and 15 added. Both parts
    // truncate, so a share of 33 gives 33 and 16, one short of 50.
    p.multiplied = p.u * (100 - int64_t{p.g}) / 100;
    p.added = p.u * p.g / 100;
    std::copy_n(colour, 3, p.colour);
    return p;
}

// Borrowed pointers, shared by all rows and only read; the blocks behind them belong to LightRows
// and must outlive the row drive.
template <class T>
struct Tables {
    const T *ambient[3];
    const T *bright;
    const Prepared *lights;
    int32_t count;
    int32_t pixelStep;
};

// Limits the value before the cast, because converting a double outside the target type's range is
// undefined; the fraction is then dropped.
template <class T>
inline T Clamp(double v) {
    return static_cast<T>(std::clamp(v, 0.0, static_cast<double>(SampleTraits<T>::kMax)));
}

template <class T>
inline T Clamp(int64_t v) {
    return static_cast<T>(std::clamp<int64_t>(v, 0, SampleTraits<T>::kMax));
}

// The formula reduces to s plus share * colour * u / 100. Sample 100, colour 200, intensity 50 and
// share 40 give 0.4 * (100 + 100) + 0.6 * 100 = 140; a share of 0 changes nothing.
template <class T>
inline void Uniform(T *pixel, int32_t n, const Prepared &l) {
    const double share = l.g / 100.0, rest = (100 - l.g) / 100.0;
    for (int32_t j = 0; j < n; ++j) {
        const double s = pixel[j];
        pixel[j] = Clamp<T>(share * (s + static_cast<double>(l.colour[j] * l.u) / 100) + rest * s);
    }
}

// The spot's two factors at the pixel, or false outside its ellipse (or
// where they are both 0).
inline bool SpotFactors(const Prepared &l, int64_t x, int64_t y, int64_t *P, int64_t *Q) {
    const auto dx = static_cast<double>(x - l.x), dy = static_cast<double>(y - l.y);
    // Rotates the offset into the ellipse's axes, X along the long one.
    const double X = l.cosT * dx - l.sinT * dy;
    const double Y = l.sinT * dx + l.cosT * dy;
    // A thousand times the squared relative radius: 0 at the centre, 1000 on the rim, 250 halfway
    // out.
    const double h = 1000 * (Y * Y / l.b2 + X * X / l.a2);
    if (!(h < 1001)) return false; // far outside (or not a number): no integer conversion
    const auto H = static_cast<int64_t>(h);
    if (H >= 1000) return false; // the rim takes no light (M = 0)
    // Full strength up to H = 950, then a straight drop that softens the rim: 975 gives 500 and
    // 999 gives 20.
    const int64_t L = H <= 950 ? 1000 : 20000 - 20 * H;
    // Distance from the focus at X = -c, relative to a + c, the farthest the ellipse reaches from
    // it. With a = 50, c = 40 and no falloff the centre gives N = 444.4 and M = 555. A larger
    // falloff shrinks the divisor as H grows, so the light dies sooner; H is at most 999 here,
    // which keeps the divisor above zero.
    const double N = std::min(1000.0, std::hypot(X + l.c, Y) * 100000000 /
                                          (static_cast<double>(100000 - l.falloff * H) * (l.a + l.c)));
    const auto M = static_cast<int64_t>(1000 - N);
    *P = l.multiplied * M * L / 100000;
    *Q = l.added * M * L / 100000;
    return *P != 0 || *Q != 0;
}

// At full strength P or Q is 1000, so a multiplied light of colour 255 doubles the sample and an
// added one contributes the whole colour. P = 555, colour 255 and sample 100 add 55.
inline void Spot(uint8_t *pixel, int32_t n, const Prepared &l, int64_t P, int64_t Q) {
    for (int32_t j = 0; j < n; ++j) {
        const int64_t s = pixel[j], O = l.colour[j];
        pixel[j] = Clamp<uint8_t>(s + (P * O * s) / 255000 + (Q * O) / 1000);
    }
}

// The 8-bit formula rescaled to 65535 and done in floating point, so the fraction is dropped once,
// at the end, and not in each term.
inline void Spot(uint16_t *pixel, int32_t n, const Prepared &l, int64_t P, int64_t Q) {
    for (int32_t j = 0; j < n; ++j) {
        const double s = pixel[j];
        const double O = l.colour[j];
        pixel[j] = Clamp<uint16_t>(s + static_cast<double>(P) / 100 * (s * O) / 655350 +
                                   static_cast<double>(Q * l.colour[j]) / 1000);
    }
}

template <class T>
void LightRow(T *row, int32_t y, const RECT &rect, const Tables<T> &t) {
    // A fourth sample is stepped over and keeps its value.
    const int32_t n = t.pixelStep == 1 ? 1 : 3;
    T *pixel = row + static_cast<ptrdiff_t>(rect.left) * t.pixelStep;
    for (int32_t x = rect.left; x < rect.right; ++x, pixel += t.pixelStep) {
        for (int32_t j = 0; j < n; ++j) pixel[j] = t.ambient[j][pixel[j]];
        for (int32_t i = 0; i < t.count; ++i) {
            const Prepared &l = t.lights[i];
            int64_t P = 0, Q = 0;
            if (l.uniform) Uniform(pixel, n, l);
            else if (l.lights && SpotFactors(l, x, y, &P, &Q)) Spot(pixel, n, l, P, Q);
            // Runs once per light, also where a spot misses the pixel, so the factor compounds:
            // brightness 50 with two lights leaves a quarter of the ambient value. Each step
            // clamps its result, which keeps the sample a valid table index.
            for (int32_t j = 0; j < n; ++j) pixel[j] = t.bright[pixel[j]];
        }
    }
}

// Ambient tables for the colour samples (a fourth sample has none) and the
// brightness table, 64-bit products so that no caller value wraps.
template <class T>
void BuildTables(T *ambient, T *bright, const int32_t ambientColour[3], int32_t n, uint32_t level,
                 uint32_t brightness) {
    constexpr int64_t kMax = SampleTraits<T>::kMax;
    constexpr size_t kLevels = size_t{kMax} + 1;
    for (int32_t j = 0; j < n; ++j) {
        T *table = ambient + static_cast<size_t>(j) * kLevels;
        for (size_t v = 0; v < kLevels; ++v) {
            if constexpr (sizeof(T) == 1) {
                // 25500 is 100 percent times the 8-bit maximum: sample 200, level 50 and colour
                // 128 give 50.
                const uint64_t value = uint64_t{v} * level * static_cast<uint64_t>(ambientColour[j]) / 25500;
                table[v] = static_cast<T>(std::min<uint64_t>(kMax, value));
            } else {
                const double value = level / 100.0 * static_cast<double>(int64_t{ambientColour[j]} * int64_t(v)) / 65535;
                table[v] = static_cast<T>(std::min(static_cast<double>(kMax), value));
            }
        }
    }
    // 100 leaves samples as they are; larger values saturate at the maximum.
    for (size_t v = 0; v < kLevels; ++v) bright[v] = static_cast<T>(std::min<uint64_t>(kMax, uint64_t{v} * brightness / 100));
}

int32_t ReadSample(const uint8_t *buffer, int32_t bits, int32_t i) {
    if (bits == 16) {
        uint16_t v;
        // The samples arrive as raw bytes, so a 16-bit one is copied out instead of read through a
        // cast pointer.
        std::memcpy(&v, buffer + 2 * i, 2);
        return v;
    }
    return buffer[i];
}

int ConvertColour(uint32_t colour, const RowAccess &access, int32_t out[3]) {
    uint8_t samples[6] = {};
    if (int rc = PlatColorToSamples(samples, colour, access.bitsPerSample(), access.pixelStep()); rc != RC_SUCCESS)
        return rc;
    const int32_t n = access.pixelStep() == 1 ? 1 : 3;
    // A one-sample picture fills the first entry and zeroes the other two, so Prepare can copy
    // three in either case.
    for (int32_t j = 0; j < 3; ++j) out[j] = j < n ? ReadSample(samples, access.bitsPerSample(), j) : 0;
    return RC_SUCCESS;
}

template <class T>
int LightRows(const RowAccess &access, BitmapRecord *bitmap, const LightSource *sources, int32_t count,
              uint32_t brightness, uint32_t level, uint32_t ambientColour, void *buffer) {
    constexpr size_t kLevels = size_t{SampleTraits<T>::kMax} + 1;
    const int32_t n = access.pixelStep() == 1 ? 1 : 3;
    Block<T> ambient, bright;
    Block<Prepared> lights;
    if (!ambient.Allocate(kLevels * static_cast<size_t>(n), FX_HERE) || !bright.Allocate(kLevels, FX_HERE) ||
        !lights.Allocate(static_cast<size_t>(count), FX_HERE))
        return RC_OUT_OF_MEMORY;

    const int rc = PlatBitmapHasRegion(bitmap) ? PlatRowStartRegionRange(access.context(), 0, 100)
                                               : PlatRowStartRange(access.context(), 0, 100);
    if (rc != RC_SUCCESS) return rc;
    RECT rect;
    PlatGetRegionBounds(bitmap, nullptr, &rect);
    int32_t colour[3];
    if (int c = ConvertColour(ambientColour, access, colour); c != RC_SUCCESS) return c;
    // Must come before the loop below, which reuses colour for each light.
    BuildTables(ambient.get(), bright.get(), colour, n, level, brightness);
    for (int32_t i = 0; i < count; ++i) {
        if (int c = ConvertColour(sources[i].color, access, colour); c != RC_SUCCESS) return c;
        lights[static_cast<size_t>(i)] = Prepare(sources[i], colour);
    }
    // With one sample per pixel all three pointers name the single ambient table, since the block
    // then holds no second or third.
    Tables<T> t{{ambient.get(), ambient.get() + (n > 1 ? kLevels : 0), ambient.get() + (n > 1 ? 2 * kLevels : 0)},
                bright.get(), lights.get(), count, access.pixelStep()};
    // The lambda is compiled for both row types, but the tables fit only T; the test keeps the
    // other combination from being instantiated.
    return DriveRowsOnWorkers(access, buffer, static_cast<size_t>(access.byteCount()), rect, [&](auto *row, int32_t y) {
        if constexpr (std::is_same_v<std::remove_pointer_t<decltype(row)>, T>) LightRow(row, y, rect, t);
    });
}

int Light(BitmapRecord *bitmap, const LightSource *lights, int32_t count, uint32_t brightness, uint32_t level,
          uint32_t ambientColour) {
    RowAccess access;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    Block<uint8_t> buffer;
    if (!buffer.Adopt(PlatRowAllocBuffer(access.context()), FX_HERE)) return RC_OUT_OF_MEMORY;
    const int rc = access.bitsPerSample() == 16
                       ? LightRows<uint16_t>(access, bitmap, lights, count, brightness, level, ambientColour, buffer.get())
                       : LightRows<uint8_t>(access, bitmap, lights, count, brightness, level, ambientColour, buffer.get());
    if (rc != RC_SUCCESS) return rc;
    PlatFinishBitmap(bitmap);
    return RC_SUCCESS;
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_LightBitmap(BitmapRecord *bitmap, const LightSource *lights, int32_t count,
                                     uint32_t brightness, uint32_t ambientLevel, uint32_t ambientColor) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G_T); rc != RC_SUCCESS) return rc;
    if (lights == nullptr) return RC_NULL_ARGUMENT;
    if (lights[0].structSize != kRecordSize) return RC_WRONG_STRUCT_SIZE;
    RECT rect;
    PlatGetRegionBounds(bitmap, nullptr, &rect);
    if (count < 1) return RC_BAD_PARAMETER;
    // The whole list is checked before Light starts, so a bad record late in the list leaves the
    // picture unchanged.
    for (int32_t i = 0; i < count; ++i)
        if (!RecordValid(lights[i], rect)) return RC_BAD_PARAMETER;
    return Light(bitmap, lights, count, brightness, ambientLevel, ambientColor);
}
