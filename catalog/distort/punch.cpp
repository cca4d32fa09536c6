// Catalog entry: punch.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

constexpr FlagName kFlags[] = {
    {"EDGE_FILL_COLOR", EDGE_FILL_COLOR},
    {"EDGE_REPEAT", EDGE_REPEAT},
    {"EDGE_NO_CHANGE", EDGE_NO_CHANGE},
    {"PUNCH_CLIP_INNER", PUNCH_CLIP_INNER},
};

// centre is a single entry although it carries two numbers, so fill-color is v[3] and flags is
// v[4] in Invoke.
constexpr Arg kArgs[] = {
    {"amount", ArgType::Int, -500, 500, "150", "percent", "positive punches in, negative pulls out"},
    {"falloff", ArgType::UInt, 0, 1000, "200", "per mille", "how fast a punch builds up with distance"},
    {"centre", ArgType::Point, -1, INT32_MAX, "centre", "pixels", "centre of the ellipse"},
    {"fill-color", ArgType::Color, 0, 0xFFFFFF, "#000000", "colour", "for sources outside (EDGE_FILL_COLOR)"},
    {"flags", ArgType::Flags, 0, 0x1F, "EDGE_FILL_COLOR", "", "edge mode, PUNCH_CLIP_INNER", kFlags},
};

// Together these reach both ends of amount (-500 and 500) and of falloff (0 and 1000), and name
// each of the three edge modes.
constexpr Case kCases[] = {
    {"default", ""},
    {"pull", "amount=-120 falloff=0 flags=EDGE_REPEAT"},
    {"pull-clip-fill", "amount=-400 fill-color=#ff00ff flags=EDGE_FILL_COLOR|PUNCH_CLIP_INNER"},
    {"pull-clip-keep", "amount=-500 centre=4,9 flags=EDGE_NO_CHANGE|PUNCH_CLIP_INNER"},
    {"punch-hard", "amount=500 falloff=1000"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    // amount goes through I32 because its sign chooses between punching and pulling. A point is
    // read from x and y, not from n: centre=4,9 arrives as POINT{4, 9}.
    return Fx_PunchBitmap(bitmap, I32(v[0].n), U32(v[1].n), POINT{I32(v[2].x), I32(v[2].y)}, U32(v[3].n),
                          U32(v[4].n));
}

} // namespace

extern const Effect kPunch = {
    "punch", "distort", "Fx_PunchBitmap",
    "punches the picture in towards a centre or pulls it out",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
