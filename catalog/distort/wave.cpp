// Catalog entry: wave.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

constexpr FlagName kFlags[] = {
    {"EDGE_FILL_COLOR", EDGE_FILL_COLOR}, {"EDGE_REPEAT", EDGE_REPEAT},     {"EDGE_NO_CHANGE", EDGE_NO_CHANGE},
    {"WAVE_LENGTH_IS_COUNT", WAVE_LENGTH_IS_COUNT},
    {"WAVE_SINE", WAVE_SINE},             {"WAVE_COSINE", WAVE_COSINE},     {"WAVE_SQUARE", WAVE_SQUARE},
    {"WAVE_TRIANGLE", WAVE_TRIANGLE},
};

// amplitude is the full wave height, so the default 6 shifts a pixel by up to 3 per wave.
// wavelength is a percentage unless WAVE_LENGTH_IS_COUNT is set. y-percent stands before
// x-percent, and Invoke passes them in that order.
constexpr Arg kArgs[] = {
    {"amplitude", ArgType::UInt, 0, UINT32_MAX, "6", "pixels", "wave height; a wave shifts by up to 0.5 x amplitude"},
    {"wavelength", ArgType::UInt, 0, 100, "25", "percent", "wave length in percent of the turned rectangle, or a count"},
    {"angle", ArgType::Int, -18000, 18000, "3000", "1/100 degree", "direction of the waves"},
    {"y-percent", ArgType::UInt, 0, 100, "100", "percent", "strength of the wave across the direction"},
    {"x-percent", ArgType::UInt, 0, 100, "100", "percent", "strength of the wave along the direction"},
    {"fill-color", ArgType::Color, 0, 0xFFFFFF, "#000000", "colour", "for sources outside (EDGE_FILL_COLOR)"},
    {"flags", ArgType::Flags, 0, 0xFFF, "EDGE_REPEAT|WAVE_SINE", "", "edge mode, WAVE_LENGTH_IS_COUNT and the shape",
     kFlags},
};

// Each entry that sets flags names an edge mode and a shape together, as both live in the one
// flags value. "triangle" turns the waves by 90 degrees and reads wavelength=2 as a count; "tall"
// allows shifts of up to 100 pixels.
constexpr Case kCases[] = {
    {"default", ""},
    {"cosine-count", "amplitude=9 wavelength=3 angle=-4500 flags=EDGE_FILL_COLOR|WAVE_LENGTH_IS_COUNT|WAVE_COSINE "
                     "fill-color=#ff0080"},
    {"square", "amplitude=5 wavelength=40 angle=0 x-percent=30 flags=EDGE_NO_CHANGE|WAVE_SQUARE"},
    {"triangle", "amplitude=8 wavelength=2 angle=9000 y-percent=60 flags=EDGE_REPEAT|WAVE_LENGTH_IS_COUNT|WAVE_TRIANGLE"},
    {"tall", "amplitude=200 wavelength=50 angle=18000 flags=EDGE_FILL_COLOR|WAVE_TRIANGLE"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    // Apart from the angle all values are unsigned, so a swap of the two percentages would go
    // unnoticed by the compiler.
    return Fx_WaveBitmap(bitmap, U32(v[0].n), U32(v[1].n), I32(v[2].n), U32(v[3].n), U32(v[4].n), U32(v[5].n),
                         U32(v[6].n));
}

} // namespace

extern const Effect kWave = {
    "wave", "distort", "Fx_WaveBitmap",
    "two periodic waves (sine, cosine, square or triangle) laid along a direction",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
