// Catalog entry: free-hand wave.
#include <vector>

#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// Describes to the catalog a wave whose single period is drawn as a curve. Amplitude sets the
// curve's size, wavelength its period and angle its direction; Invoke passes them on in their
// catalog units, with the curve as a 32-bit array and its length.
constexpr FlagName kFlags[] = {
    {"EDGE_FILL_COLOR", EDGE_FILL_COLOR},
    {"EDGE_REPEAT", EDGE_REPEAT},
    {"EDGE_NO_CHANGE", EDGE_NO_CHANGE},
    {"WAVE_LENGTH_IS_COUNT", WAVE_LENGTH_IS_COUNT},
};

// Amplitude is in hundredths of a pixel: the default 800 makes a curve value of 1000 a shift of 8
// pixels, and 700 one of 5.6.
constexpr Arg kArgs[] = {
    {"curve", ArgType::IntList, -1000, 1000, "0,700,1000,700,0,-700,-1000,-700,0", "1/1000",
     "one period of the wave, two values or more"},
    {"amplitude", ArgType::UInt, 1, UINT32_MAX, "800", "1/100 pixel", "shift that a curve value of 1000 stands for"},
    {"wavelength", ArgType::UInt, 1, UINT32_MAX, "30", "percent", "period in percent of the turned rectangle, or a count"},
    {"angle", ArgType::Int, -36000, 36000, "0", "1/100 degree", "direction of the wave"},
    {"fill-color", ArgType::Color, 0, 0xFFFFFF, "#000000", "colour", "for sources outside (EDGE_FILL_COLOR)"},
    {"flags", ArgType::Flags, 0, 0xFF, "EDGE_REPEAT", "", "edge mode and WAVE_LENGTH_IS_COUNT", kFlags},
};

// In "sawtooth", WAVE_LENGTH_IS_COUNT makes wavelength=4 a count instead of a percentage. Its two
// string pieces are joined into one, so the space closing the first piece must stay or the flag
// name would run into fill-color.
constexpr Case kCases[] = {
    {"default", ""},
    {"sawtooth", "curve=0,1000 amplitude=400 wavelength=4 angle=4500 flags=EDGE_FILL_COLOR|WAVE_LENGTH_IS_COUNT "
                 "fill-color=#00ffff"},
    {"steps", "curve=1000,1000,-1000,-1000,1000 amplitude=250 wavelength=25 angle=-12000 flags=EDGE_NO_CHANGE"},
    {"tall", "curve=0,-1000,500 amplitude=3000 wavelength=60 angle=9000"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    std::vector<int32_t> curve;
    for (int64_t e : v[0].list) curve.push_back(I32(e));
    return Fx_FreeHandWaveBitmap(bitmap, curve.empty() ? nullptr : curve.data(), static_cast<uint32_t>(curve.size()),
                                 U32(v[1].n), U32(v[2].n), I32(v[3].n), U32(v[4].n), U32(v[5].n));
}

} // namespace

extern const Effect kFreeWave = {
    "freewave", "distort", "Fx_FreeHandWaveBitmap",
    "one periodic wave of a drawn shape, repeated along a direction",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
