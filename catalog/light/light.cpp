// Catalog entry: light. The lights are ten numbers each; the entry packs
// them into LightSource records.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// The length of one light in the flat list. The layout told in the lights argument's description
// and the unpacking in Invoke both depend on it.
constexpr size_t kFields = 10;

// The default list holds 20 numbers, hence two lights. Colours in it are plain decimals: 4243711
// is 0x40C0FF, which read as 0x00BBGGRR is blue 0x40, green 0xC0 and red 0xFF, a warm orange.
constexpr Arg kArgs[] = {
    {"lights", ArgType::IntList, INT32_MIN, INT32_MAX, "9,8,300,160,3000,80,40,4243711,30,0,12,10,200,200,0,60,0,16744512,70,0",
     "numbers",
     "ten numbers per light: x, y, width, height, angle (1/100 degree), intensity (%), falloff (0..100), "
     "colour (0x00BBGGRR), additive (0..100 %), uniform (0 spot, 1 whole rectangle)"},
    {"brightness", ArgType::UInt, 0, UINT32_MAX, "100", "percent", "scales every sample after each light"},
    {"ambient-level", ArgType::UInt, 0, UINT32_MAX, "85", "percent", "strength of the ambient light"},
    {"ambient-color", ArgType::Color, 0, 0xFFFFFF, "#ffffff", "colour", "colour of the ambient light"},
};

constexpr Case kCases[] = {
    {"default", ""},
    {"uniform-warm", "lights=5,5,0,0,0,40,0,4243711,60,1 ambient-level=100"},
    {"circle-full-falloff", "lights=9,7,20,20,0,150,100,16777215,50,0 ambient-level=40 ambient-color=#ff8080"},
    {"two-dim-lights", "lights=5,5,12,6,-9000,100,0,255,100,0,12,9,18,9,36000,100,20,65280,0,0 brightness=70"},
    {"bright-narrow", "lights=9,8,40,4,4500,-50,10,16711680,20,0 brightness=150 ambient-level=100"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    const std::vector<int64_t> &list = v[0].list;
    // An empty list would pass the remainder test, since 0 % 10 is 0, so it is refused on its own.
    // A list of 19 numbers leaves 9 over and is refused as well, because its second light would be
    // incomplete.
    if (list.empty() || list.size() % kFields != 0) return RC_BAD_PARAMETER;
    std::vector<LightSource> lights(list.size() / kFields);
    for (size_t i = 0; i < lights.size(); ++i) {
        const int64_t *f = &list[i * kFields];
        lights[i] = {sizeof(LightSource), I32(f[0]), I32(f[1]), U32(f[2]), U32(f[3]), I32(f[4]),
                     I32(f[5]),           U32(f[6]), U32(f[7]), U32(f[8]), I32(f[9])};
    }
    // The records live in the local vector, so the pointer is good only until Invoke returns.
    // Brightness comes before the ambient values in the argument order, although the ambient light
    // is applied first.
    return Fx_LightBitmap(bitmap, lights.data(), static_cast<int32_t>(lights.size()), U32(v[1].n), U32(v[2].n),
                          U32(v[3].n));
}

} // namespace

extern const Effect kLight = {
    "light", "light", "Fx_LightBitmap",
    "ambient light, then coloured spots or even lights, each followed by a brightness factor",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
