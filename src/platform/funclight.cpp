// The three functional light models: a point light, a directional light
// and a spot, each weighting the light's colour by the pixel's position and
// adding it over an ambient share of the pixel. They work on the bitmap in
// its current view, through a row access of their own (region-honouring
// puts, progress over the processing rectangle's rows).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/rowdriver.h"
#include "fx/light.h"

namespace {

constexpr uint32_t kParamsSize = sizeof(FunctionalLightParams);
constexpr int32_t kMaxAngle = 36000;
constexpr uint32_t kMaxIntensity = 1000;
constexpr uint32_t kMaxAmbient = 200;
constexpr uint32_t kMaxFalloff = 100;
constexpr double kPi = 3.1415926535;

enum class Model { Point, Directional, Spot };

struct Light {
    Model model;
    double x, y, rx, ry, cosT, sinT, p, ambient, intensity;
    double colour[3];
};

// The weight of the light at a pixel: 1 at the light, 0 from its reach on.
double Weight(const Light &l, double px, double py) {
    const double dx = px - l.x, dy = py - l.y;
    double t = 0;
    switch (l.model) {
    case Model::Point: t = std::min(1.0, std::sqrt(dx * dx + dy * dy) / l.rx); break;
    case Model::Directional: t = std::clamp((dx * l.cosT + dy * l.sinT) / l.rx, 0.0, 1.0); break;
    case Model::Spot: {
        const double X = dx * l.cosT + dy * l.sinT, Y = -dx * l.sinT + dy * l.cosT;
        t = std::min(1.0, std::sqrt((X / l.rx) * (X / l.rx) + (Y / l.ry) * (Y / l.ry)));
        break;
    }
    }
    // The ends of the curve need no power: 0^p = 0 and 1^p = 1 for p > 0.
    if (t >= 1) return 0;
    if (t <= 0) return 1;
    return std::pow(1 - t, l.p);
}

template <class T>
void LightRow(T *row, const RECT &rect, int32_t y, int32_t step, const Light &light, double full) {
    // A copy of its own: the row's stores cannot reach it, so its fields
    // stay in registers across the row.
    const Light l = light;
    const int32_t n = step == 1 ? 1 : 3;
    for (int32_t x = rect.left; x < rect.right; ++x) {
        T *p = row + static_cast<ptrdiff_t>(x) * step;
        const double w = Weight(l, x, y);
        for (int32_t j = 0; j < n; ++j)
            p[j] = static_cast<T>(std::clamp(p[j] * l.ambient / 100 + w * l.intensity / 100 * l.colour[j], 0.0, full));
    }
}

bool FieldsValid(const FunctionalLightParams &p) {
    if (p.radiusX < 1 || p.radiusY < 1 || p.angle < -kMaxAngle || p.angle > kMaxAngle) return false;
    return p.intensity <= kMaxIntensity && p.ambient <= kMaxAmbient && p.falloff <= kMaxFalloff && p.reserved == 0;
}

int Run(BitmapRecord *bitmap, const FunctionalLightParams *params, Model model) {
    if (bitmap == nullptr || params == nullptr) return RC_NULL_ARGUMENT;
    uint32_t size;
    std::memcpy(&size, params, sizeof size);
    if (size != kParamsSize) return RC_WRONG_STRUCT_SIZE;
    const FunctionalLightParams f = *params;
    if (!FieldsValid(f)) return RC_BAD_PARAMETER;

    fx::RowAccess rows;
    if (int rc = rows.Begin(bitmap, 2); rc != RC_SUCCESS) return rc;
    const int32_t step = rows.pixelStep(), bits = rows.bitsPerSample();
    fx::Block<uint8_t> buffer;
    if (!buffer.Adopt(PlatRowAllocBuffer(rows.context()), __LINE__, __FILE__)) return RC_OUT_OF_MEMORY;
    RECT rect;
    PlatGetRegionBounds(bitmap, nullptr, &rect);
    if (int rc = fx::StartRows(rows, bitmap); rc != RC_SUCCESS) return rc;

    uint8_t samples[6] = {};
    PlatColorToSamples(samples, f.color, bits, step);
    const double theta = f.angle * kPi / 18000;
    Light l{model, static_cast<double>(f.x), static_cast<double>(f.y), static_cast<double>(f.radiusX),
            static_cast<double>(f.radiusY), std::cos(theta), std::sin(theta), 0.5 + f.falloff / 25.0,
            static_cast<double>(f.ambient), static_cast<double>(f.intensity), {}};
    for (int32_t j = 0; j < (step == 1 ? 1 : 3); ++j) {
        if (bits == 16) {
            uint16_t v;
            std::memcpy(&v, samples + 2 * j, 2);
            l.colour[j] = v;
        } else {
            l.colour[j] = samples[j];
        }
    }
    // Each row depends on its own pixels and y alone: computed on workers.
    return fx::DriveRowsOnWorkers(rows, buffer.get(), static_cast<size_t>(rows.byteCount()), rect,
                                  [&](auto *row, int32_t y) {
                                      if constexpr (sizeof(*row) == 2) LightRow(row, rect, y, step, l, 65535.0);
                                      else LightRow(row, rect, y, step, l, 255.0);
                                  });
}

} // namespace

extern "C" {

int FX_API PlatFunctionalLight1(BitmapRecord *bitmap, const FunctionalLightParams *params) {
    return Run(bitmap, params, Model::Point);
}

int FX_API PlatFunctionalLight2(BitmapRecord *bitmap, const FunctionalLightParams *params) {
    return Run(bitmap, params, Model::Directional);
}

int FX_API PlatFunctionalLight3(BitmapRecord *bitmap, const FunctionalLightParams *params) {
    return Run(bitmap, params, Model::Spot);
}

} // extern "C"
