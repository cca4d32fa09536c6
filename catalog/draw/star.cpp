// Catalog entry: draw star (packs DrawStarParams).
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

constexpr FlagName kFlags[] = {
    {"STAR_POINTED", STAR_POINTED},
    {"STAR_FILL_CENTRE", STAR_FILL_CENTRE},
};

// rotation moves the points within the ellipse, tilt turns ellipse and all. inner-radius is a
// share of each outer radius: width=44 height=30 has radii 22 and 15, so 60 percent puts the inner
// vertices at 13.2 and 9. opacity wraps: 100 gives 255, but 101 passes 256 and comes out near 1.
constexpr Arg kArgs[] = {
    {"centre", ArgType::Point, 0, INT32_MAX, "centre", "pixels", "centre of the star, inside the processing rectangle"},
    {"points", ArgType::UInt, 1, UINT32_MAX, "5", "points", "number of points"},
    {"width", ArgType::Int, INT32_MIN, INT32_MAX, "60%s", "pixels", "width of the ellipse through the tips"},
    {"height", ArgType::Int, INT32_MIN, INT32_MAX, "50%s", "pixels", "height of the ellipse through the tips"},
    {"inner-radius", ArgType::UInt, 0, 100, "45", "percent", "inner vertices, share of the outer radii"},
    {"rotation", ArgType::Int, -36000, 36000, "0", "1/100 degree", "turn of the star inside its ellipse"},
    {"tilt", ArgType::Int, -36000, 36000, "0", "1/100 degree", "turn of the whole star"},
    {"radial-shade", ArgType::Int, -100, 100, "40", "percent", "gradient along each arm; the sign picks the dark end"},
    {"ridge-position", ArgType::Int, -100, 100, "0", "percent", "ridge between the facets, share of the tip angle"},
    {"facet-shade", ArgType::Int, -100, 100, "30", "percent", "gradient across each facet"},
    {"edge-shade", ArgType::Int, -100, 100, "50", "percent", "how much of the shading the outline keeps"},
    {"color-a", ArgType::Color, 0, 0xFFFFFF, "#ffd020", "colour", "colour of one facet of every arm"},
    {"color-b", ArgType::Color, 0, 0xFFFFFF, "#c06000", "colour", "colour of the other facet"},
    {"opacity", ArgType::Int, INT32_MIN, INT32_MAX, "100", "percent",
     "strength: weights scale by (opacity * 255 / 100) mod 256"},
    {"flags", ArgType::Flags, 0, 0x11, "STAR_POINTED|STAR_FILL_CENTRE", "",
     "STAR_POINTED builds the arms around the tips (else around the inner vertices); with it, STAR_FILL_CENTRE fills the centre",
     kFlags},
};

// "pointed-turned" and "flat-faint" use STAR_POINTED without STAR_FILL_CENTRE, and "valley" uses
// neither flag. The last entry has a single point and a negative width, both inside the ranges of
// kArgs.
constexpr Case kCases[] = {
    {"default", ""},
    {"fixed-size", "width=180 height=150"},
    {"pointed-turned", "flags=STAR_POINTED width=44 height=30 points=7 rotation=1500 tilt=-4000 ridge-position=40 radial-shade=-60"},
    {"valley", "flags=0 width=44 height=30 points=6 inner-radius=60 ridge-position=-50 facet-shade=-40 edge-shade=100"},
    {"flat-faint", "flags=STAR_POINTED width=30 height=20 radial-shade=0 facet-shade=0 edge-shade=100 opacity=60 ridge-position=100 centre=3,4"},
    {"oversized-one-point", "points=1 width=-3 height=90 inner-radius=0 tilt=9000"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    // The braces set every field to zero first, so a field added to DrawStarParams but not filled
    // below is 0 rather than stack garbage.
    DrawStarParams p{};
    // The size follows the struct by itself when fields are added.
    p.structSize = sizeof p;
    // v[0] is the centre and fills two fields; from here on the index is the position in kArgs, so
    // inserting an argument there shifts all the later lines.
    p.x = I32(v[0].x);
    p.y = I32(v[0].y);
    p.points = U32(v[1].n);
    p.width = I32(v[2].n);
    p.height = I32(v[3].n);
    p.innerRadius = U32(v[4].n);
    p.rotation = I32(v[5].n);
    p.tilt = I32(v[6].n);
    p.radialShade = I32(v[7].n);
    p.ridgePosition = I32(v[8].n);
    p.facetShade = I32(v[9].n);
    p.edgeShade = I32(v[10].n);
    p.colorA = U32(v[11].n);
    p.colorB = U32(v[12].n);
    p.opacity = I32(v[13].n);
    p.flags = U32(v[14].n);
    // p is a local and is gone once Invoke returns; its address is good for the length of this
    // call.
    return Fx_DrawStarBitmap(bitmap, &p);
}

} // namespace

extern const Effect kDrawStar = {
    "draw-star", "draw", "Fx_DrawStarBitmap",
    "a shaded, anti-aliased star in two colours, each arm split into two bevelled facets",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
