// The catalog's own canvas texture: a small plain weave, so that effects
// taking a second bitmap have a default that needs no file.
#include <cstdlib>
#include <string>

#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

struct WovenDepth {
    const char *name;
    int32_t bitsPerPixel, colorOrder;
};

constexpr WovenDepth kDepths[] = {
    {"gray8", 8, PLAT_ORDER_GRAY}, {"gray16", 16, PLAT_ORDER_GRAY}, {"24", 24, PLAT_ORDER_BGR},
    {"32", 32, PLAT_ORDER_BGR},    {"48", 48, PLAT_ORDER_BGR},      {"64", 64, PLAT_ORDER_BGR},
};

// Brightness across a thread four pixels wide: round in the middle, dark
// where it dips under its neighbour.
constexpr int32_t kThreadProfile[4] = {-34, 14, 26, -6};

// Level 0..255 of pixel (x, y): in a checkerboard of 4 x 4 cells the
// horizontal thread lies on top in one colour of cell, the vertical one in
// the other, with a little fixed grain.
int32_t WovenLevel(int32_t x, int32_t y) {
    const bool horizontalOnTop = ((x / 4) + (y / 4)) % 2 == 0;
    const int32_t across = horizontalOnTop ? y % 4 : x % 4;
    const uint32_t grain = (static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u) % 13;
    return 128 + kThreadProfile[across] + static_cast<int32_t>(grain) - 6;
}

void FreeOwned(BitmapRecord *bitmap) {
    PlatFreeBitmap(bitmap);
    delete bitmap;
}

} // namespace

std::shared_ptr<BitmapRecord> MakeWovenTexture(std::string_view depth, int32_t width, int32_t height) {
    const WovenDepth *d = nullptr;
    for (const WovenDepth &k : kDepths)
        if (depth == k.name) d = &k;
    if (d == nullptr || width < 1 || height < 1) return nullptr;
    auto *record = new BitmapRecord{};
    if (PlatCreateBitmap(record, PLAT_BITMAP_RECORD_SIZE, PLAT_MEMORY_CONVENTIONAL, width, height, d->bitsPerPixel,
                         d->colorOrder, nullptr, 1, 0, 0) != RC_SUCCESS) {
        delete record;
        return nullptr;
    }
    std::shared_ptr<BitmapRecord> bitmap(record, FreeOwned);
    RowContext ctx = nullptr;
    if (PlatRowBegin(record, &ctx, 2) != RC_SUCCESS) return nullptr;
    const int32_t step = PlatRowPixelStep(ctx), bits = PlatRowBitsPerSample(ctx);
    void *row = PlatRowAllocBuffer(ctx);
    bool ok = row != nullptr;
    for (int32_t y = 0; ok && y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const int32_t level = WovenLevel(x, y);
            // Colour textures are a warm linen: a little less blue, a little more red.
            const int32_t bgr[4] = {level - 12, level, level + 10, 255};
            for (int32_t s = 0; s < step; ++s) {
                const int32_t v = step == 1 ? level : bgr[s];
                if (bits == 16) static_cast<uint16_t *>(row)[x * step + s] = static_cast<uint16_t>(v * 257);
                else static_cast<uint8_t *>(row)[x * step + s] = static_cast<uint8_t>(v);
            }
        }
        ok = PlatRowPut(ctx, row, y, 0, 0) == RC_SUCCESS;
    }
    if (row != nullptr) PlatFreeMemory(row, __LINE__, __FILE__);
    PlatRowEnd(ctx);
    return ok ? bitmap : nullptr;
}

} // namespace fx::catalog
