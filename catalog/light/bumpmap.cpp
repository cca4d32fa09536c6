// Catalog entry: bump map. The relief is the picture itself unless `relief`
// asks for a generated one; the record's fields are arguments of their own.
#include <cmath>
#include <vector>

#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// The first ten entries fill BumpMapParams in order; relief, heights and relief-region steer
// Invoke itself. A greater depth lowers the light's height term: at elevation 45 and depth 5 it is
// about 180 * 306, at depth 10 half of that.
constexpr Arg kArgs[] = {
    {"azimuth", ArgType::Int, -360, 360, "135", "degrees", "direction the light comes from"},
    {"elevation", ArgType::UInt, 0, 180, "45", "degrees", "height of the light above the surface"},
    {"depth", ArgType::Int, -1530, 1530, "5", "", "relief depth: the light's height term is sin(el) 255 (1530 / depth)"},
    {"bump-x", ArgType::Int, INT32_MIN, INT32_MAX, "0", "pixels", "column offset into the relief, within its width"},
    {"bump-y", ArgType::Int, INT32_MIN, INT32_MAX, "0", "pixels", "row offset into the relief, within its height"},
    {"dest-x", ArgType::Int, INT32_MIN, INT32_MAX, "0", "pixels", "column where the relief is placed, within the width"},
    {"dest-y", ArgType::Int, INT32_MIN, INT32_MAX, "0", "pixels", "row where the relief is placed, within the height"},
    {"tile", ArgType::UInt, 0, 1, "0", "", "1: the relief repeats over the picture; 0: placed once"},
    {"output-offset", ArgType::Int, -1000, 1000, "0", "per mille", "shift of the output levels"},
    {"input-offset", ArgType::Int, -1000, 1000, "0", "per mille", "shift of the input levels"},
    {"relief", ArgType::UInt, 0, 256, "0", "pixels",
     "0: the picture is its own relief; N: a generated N x N relief of rounded bumps"},
    {"heights", ArgType::IntList, -1, 255, "-1", "levels",
     "-1: no height table; 256 numbers: the table; a,b: the straight table from a at level 0 to b at 255"},
    {"relief-region", ArgType::UInt, 0, 1, "0", "",
     "1: the generated relief carries an elliptical region, which narrows the shading when placed once"},
};

constexpr Case kCases[] = {
    {"default", ""},
    {"tiled-relief", "relief=10 tile=1 bump-x=-3 bump-y=4 dest-x=2 dest-y=1 depth=3"},
    {"single-relief", "relief=12 dest-x=3 dest-y=2 bump-x=1 azimuth=-90 elevation=60"},
    {"inverted-heights", "heights=255,0 azimuth=-45 depth=-5 output-offset=300"},
    {"level-offsets", "input-offset=200 output-offset=-100 elevation=30 depth=8"},
    {"negative-placement", "relief=16 dest-x=-5 dest-y=-3 bump-x=2 depth=4"},
    {"relief-region", "relief=14 relief-region=1 dest-x=2 bump-y=1 depth=4"},
    {"tiled-relief-region", "relief=12 relief-region=1 tile=1 bump-x=5 depth=3"},
};

// Rounded bumps four to a side, as grey levels; with a region, the ellipse
// inscribed in the relief.
int MakeRelief(BitmapRecord *relief, int32_t n, bool region) {
    // One plane of 8-bit grey, n by n. On failure the code is passed up at once, before any pixels
    // are touched.
    if (int rc = PlatCreateBitmap(relief, sizeof(BitmapRecord), PLAT_MEMORY_CONVENTIONAL, n, n, 8, PLAT_ORDER_GRAY,
                                  nullptr, 1, 0, 0);
        rc != RC_SUCCESS)
        return rc;
    size_t stride = 0;
    uint8_t *pixels = PlatGetBitmapPixels(relief, &stride);
    // k * n is 8 pi, four full sine waves across the relief. With n = 16, k is a quarter turn per
    // pixel: (1, 1) gets 128 + 127 = 255 and (1, 3) gets 128 - 127 = 1, so values stay within
    // 1..255 and fit the byte. Rows are found by stride, as a row can take more than n bytes.
    const double k = 3.1415926535 * 8 / n;
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x)
            pixels[static_cast<size_t>(y) * stride + static_cast<size_t>(x)] =
                static_cast<uint8_t>(128 + 127 * std::sin(x * k) * std::sin(y * k));
    if (!region) return RC_SUCCESS;
    const RECT ellipse{0, 0, n, n};
    // If this fails the bitmap is already allocated; it is left to Invoke to free.
    return PlatSetRegionEllipse(relief, nullptr, &ellipse, PLAT_REGION_SET);
}

// Accepts three forms and returns false for any other length. A lone -1 succeeds with the table
// left empty, which Invoke turns into a null pointer. Values are appended, so the table must come
// in empty.
bool HeightTable(const std::vector<int64_t> &list, std::vector<uint32_t> *table) {
    if (list.size() == 1 && list[0] == -1) return true;
    if (list.size() == 256) {
        for (int64_t v : list) table->push_back(U32(v));
        return true;
    }
    if (list.size() != 2) return false;
    // Multiplying before dividing keeps the integer ramp from going flat: for 255,0 level 100
    // gives 255 - 25500 / 255 = 155. Levels 0 and 255 hit the two given numbers exactly.
    for (int64_t v = 0; v < 256; ++v) table->push_back(U32(list[0] + (list[1] - list[0]) * v / 255));
    return true;
}

int Invoke(BitmapRecord *bitmap, const Values &v) {
    std::vector<uint32_t> heights;
    // Checked before a relief is made, so this early return has nothing to free.
    if (!HeightTable(v[11].list, &heights)) return RC_BAD_PARAMETER;
    // The values are positional and must follow the field order of BumpMapParams. The last one
    // points into heights, which therefore has to stay alive and unchanged until the call below is
    // done.
    const BumpMapParams params = {sizeof(BumpMapParams), I32(v[0].n), U32(v[1].n), I32(v[2].n), I32(v[3].n),
                                  I32(v[4].n),           I32(v[5].n), I32(v[6].n), U32(v[7].n), I32(v[8].n),
                                  I32(v[9].n),           heights.empty() ? nullptr : heights.data()};
    // With no generated relief the picture is passed twice, as target and as relief, and
    // relief-region has no effect.
    if (v[10].n <= 0) return Fx_BumpMapBitmap(bitmap, bitmap, &params);
    // Zeroed so that the flag test below reads a defined value even if creating the bitmap fails.
    BitmapRecord relief{};
    int rc = MakeRelief(&relief, I32(v[10].n), v[12].n != 0);
    if (rc == RC_SUCCESS) rc = Fx_BumpMapBitmap(bitmap, &relief, &params);
    // Reached on success and failure alike. The flag tells whether there are pixels to free, since
    // MakeRelief can fail before or after the allocation; rc still holds the first error.
    if ((relief.flags & PLAT_BITMAP_ALLOCATED) != 0) PlatFreeBitmap(&relief);
    return rc;
}

} // namespace

extern const Effect kBumpMap = {
    "bump-map", "light", "Fx_BumpMapBitmap",
    "lights the picture as if it had the relief of a grey image (by default its own), placed once or tiled",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
