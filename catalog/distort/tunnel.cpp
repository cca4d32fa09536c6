// Catalog entry: tunnel.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

constexpr FlagName kFlags[] = {
    {"TUNNEL_BACK_COLOR", TUNNEL_BACK_COLOR},
    {"TUNNEL_KEEP_BACK", TUNNEL_KEEP_BACK},
    {"TUNNEL_ROWS_AROUND", TUNNEL_ROWS_AROUND},
    {"TUNNEL_COLUMNS_AROUND", TUNNEL_COLUMNS_AROUND},
};

// The fog is set by two points on the ray. With the defaults it is 0 percent at length 0 and 90
// percent at length 1000, since fade-distance counts in hundreds of pixels. repeat-count sets -1
// apart as endless, while 0 is a real count. Both colours may go up to 0x4FFFFFF, beyond the 24
// bits that a #rrggbb value can hold.
constexpr Arg kArgs[] = {
    {"centre", ArgType::Point, INT32_MIN, INT32_MAX, "centre", "pixels", "where the tunnel's axis is seen"},
    {"offset", ArgType::Int, INT32_MIN, INT32_MAX, "0", "texture pixels", "texture offset along the tunnel"},
    {"eye-distance", ArgType::Int, INT32_MIN, INT32_MAX, "60", "pixels", "distance of the eye from the picture"},
    {"radius", ArgType::Int, INT32_MIN, INT32_MAX, "80", "pixels", "radius of the tunnel"},
    {"repeat-count", ArgType::Int, -1, INT32_MAX, "-1", "", "repetitions along the tunnel; -1 without end"},
    {"rotation", ArgType::Int, 0, INT32_MAX, "0", "texture pixels", "texture offset around the wall"},
    {"depth-scale", ArgType::UInt, 0, UINT32_MAX, "100", "percent", "stretch of the texture along the tunnel"},
    {"near-fade", ArgType::UInt, 0, 100, "0", "percent", "fog at ray length 0"},
    {"far-fade", ArgType::UInt, 0, 100, "90", "percent", "fog at ray length fade-distance * 100"},
    {"fade-distance", ArgType::Int, INT32_MIN, INT32_MAX, "10", "100 pixels", "where the fog reaches far-fade"},
    {"fade-color", ArgType::Color, 0, 0x4FFFFFF, "#000000", "colour", "fog colour"},
    {"back-color", ArgType::Color, 0, 0x4FFFFFF, "#ffffff", "colour", "background (TUNNEL_BACK_COLOR)"},
    {"flags", ArgType::Flags, 0, 0xFFFF, "TUNNEL_BACK_COLOR|TUNNEL_ROWS_AROUND", "", "background and wrapping", kFlags},
};

// "fog" writes its colour as 0x4008000 because the value needs more than six hex digits. It also
// combines a fade-distance of 0 with equal near and far fades, and negative eye distance and
// radius, all within the ranges of kArgs.
constexpr Case kCases[] = {
    {"default", ""},
    {"columns", "eye-distance=20 radius=30 rotation=7 depth-scale=250 flags=TUNNEL_BACK_COLOR|TUNNEL_COLUMNS_AROUND"},
    {"repeats", "centre=4,9 offset=-13 eye-distance=8 radius=10 repeat-count=2 near-fade=20 far-fade=100 fade-distance=1 fade-color=#4000ff "
                "flags=TUNNEL_KEEP_BACK|TUNNEL_ROWS_AROUND"},
    {"none", "repeat-count=0 back-color=#ff0080 flags=TUNNEL_BACK_COLOR|TUNNEL_COLUMNS_AROUND"},
    {"fog", "near-fade=50 far-fade=50 fade-distance=0 fade-color=0x4008000 eye-distance=-40 radius=-10"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    // Thirteen values go in kArgs order. offset to rotation, v[1] to v[5], are five signed
    // integers in a row, so the compiler would accept two of them swapped; check the order by hand
    // when changing either side.
    return Fx_TunnelBitmap(bitmap, POINT{I32(v[0].x), I32(v[0].y)}, I32(v[1].n), I32(v[2].n), I32(v[3].n),
                           I32(v[4].n), I32(v[5].n), U32(v[6].n), U32(v[7].n), U32(v[8].n), I32(v[9].n), U32(v[10].n),
                           U32(v[11].n), U32(v[12].n));
}

} // namespace

extern const Effect kTunnel = {
    "tunnel", "distort", "Fx_TunnelBitmap",
    "the picture as the wall of a round tunnel seen from its axis, fading into fog",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
