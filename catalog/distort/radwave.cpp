// Catalog entry: radial wave.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

constexpr FlagName kFlags[] = {
    {"EDGE_FILL_COLOR", EDGE_FILL_COLOR},
    {"EDGE_REPEAT", EDGE_REPEAT},
    {"EDGE_NO_CHANGE", EDGE_NO_CHANGE},
    {"WAVE_LENGTH_IS_COUNT", WAVE_LENGTH_IS_COUNT},
};

// amplitude is a share of 90 degrees, so the default 30 means a largest turn of 27 degrees and 100
// a quarter turn. wavelength changes its meaning with the flags: 10 is a tenth of the
// centre-to-corner distance, while 3 together with WAVE_LENGTH_IS_COUNT is a count.
constexpr Arg kArgs[] = {
    {"amplitude", ArgType::UInt, 0, 100, "30", "percent", "largest turn in percent of 90 degrees"},
    {"wavelength", ArgType::UInt, 1, UINT32_MAX, "25", "percent", "wave length in percent of the centre-to-corner distance, or a count"},
    {"phase", ArgType::Int, -36000, 36000, "0", "1/100 degree", "phase of the waves"},
    {"centre", ArgType::Point, -1, INT32_MAX, "centre", "pixels", "centre of the waves"},
    {"fill-color", ArgType::Color, 0, 0xFFFFFF, "#000000", "colour", "for sources outside (EDGE_FILL_COLOR)"},
    {"flags", ArgType::Flags, 0, 0xFF, "EDGE_REPEAT", "", "edge mode and WAVE_LENGTH_IS_COUNT", kFlags},
};

// Settings go by name, not by position: "window" gives flags before fill-color, the reverse of
// their order in kArgs.
constexpr Case kCases[] = {
    {"default", ""},
    {"window", "amplitude=5 wavelength=10 phase=9000 centre=10,8 flags=EDGE_FILL_COLOR fill-color=#00ff80"},
    {"count", "amplitude=70 wavelength=3 phase=-4500 flags=EDGE_NO_CHANGE|WAVE_LENGTH_IS_COUNT"},
    {"strong", "amplitude=100 wavelength=50 flags=EDGE_FILL_COLOR"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    // Indexes follow kArgs. phase is the one signed number besides the point, so that phase=-4500
    // stays minus 45 degrees.
    return Fx_RadWaveBitmap(bitmap, U32(v[0].n), U32(v[1].n), I32(v[2].n), POINT{I32(v[3].x), I32(v[3].y)},
                            U32(v[4].n), U32(v[5].n));
}

} // namespace

extern const Effect kRadWave = {
    "radwave", "distort", "Fx_RadWaveBitmap",
    "turns rings around a centre back and forth, like waves spreading from a point",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
