// Catalog entry: zoom wave.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

constexpr FlagName kModes[] = {
    {"EDGE_FILL_COLOR", EDGE_FILL_COLOR},
    {"EDGE_REPEAT", EDGE_REPEAT},
    {"EDGE_NO_CHANGE", EDGE_NO_CHANGE},
};

// A minimum and a maximum cannot leave out a single value between them, so the rule that waves is
// not 0 is told in the help text. centre-amount is relative to amplitude: with the defaults, 30
// percent of 5 pixels gives a push of 1.5 pixels at the centre.
constexpr Arg kArgs[] = {
    {"amplitude", ArgType::Int, 1, INT32_MAX, "5", "pixels", "largest push, at the farthest corner"},
    {"waves", ArgType::Int, INT32_MIN, INT32_MAX, "6", "waves", "waves around the centre (not 0)"},
    {"phase", ArgType::Int, -36000, 36000, "0", "1/100 degree", "phase of the waves"},
    {"centre-amount", ArgType::UInt, 0, 100, "30", "percent", "push at the centre in percent of the push at the corner"},
    {"centre", ArgType::Point, -1, INT32_MAX, "centre", "pixels", "centre of the waves"},
    {"fill-color", ArgType::Color, 0, 0xFFFFFF, "#000000", "colour", "for sources outside (EDGE_FILL_COLOR)"},
    {"edge-mode", ArgType::Flags, 0, 2, "EDGE_REPEAT", "", "sources outside the bitmap", kModes},
};

// centre-amount is taken to both ends: at 0 the centre gets no push, at 100 it gets the same 3
// pixels as the farthest corner. "fill" also has a negative wave count.
constexpr Case kCases[] = {
    {"default", ""},
    {"fill", "amplitude=9 waves=-3 phase=9000 centre-amount=0 centre=5,4 fill-color=#ffff00 edge-mode=EDGE_FILL_COLOR"},
    {"keep", "amplitude=3 waves=12 phase=-18000 centre-amount=100 edge-mode=EDGE_NO_CHANGE"},
    {"tall", "amplitude=40 waves=2 phase=4500"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    // waves is passed as signed, so that -3 keeps its sign.
    return Fx_ZoomWaveBitmap(bitmap, I32(v[0].n), I32(v[1].n), I32(v[2].n), U32(v[3].n), POINT{I32(v[4].x), I32(v[4].y)},
                             U32(v[5].n), U32(v[6].n));
}

} // namespace

extern const Effect kZoomWave = {
    "zoomwave", "distort", "Fx_ZoomWaveBitmap",
    "pushes pixels to and from a centre by a sine of their direction: alternating zoomed sectors",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
