// Helpers shared by the tile effect tests: the library's generator, a
// snapshot of a bitmap's samples with pixel access, and tile contents.
#pragma once

#include <algorithm>
#include <vector>

#include "support/effect_checks.h"
#include "support/host.h"

namespace tiletest {

// The generator the library uses, to work out expected pictures.
using fxtest::Lcg;

struct Rect {
    int32_t x0, y0, w, h;
};

// Every sample of a bitmap's view, addressable by pixel.
struct Image {
    int32_t width = 0, height = 0, step = 0;
    std::vector<uint32_t> samples;

    explicit Image(const fxtest::TestBitmap &b)
        : width(b.width()), height(b.height()), step(b.PixelStep()), samples(b.Samples()) {}
    const uint32_t *At(int32_t x, int32_t y) const { return &samples[(static_cast<size_t>(y) * width + x) * step]; }
    uint32_t *At(int32_t x, int32_t y) { return &samples[(static_cast<size_t>(y) * width + x) * step]; }
    void CopyPixel(const Image &from, int32_t fx, int32_t fy, int32_t x, int32_t y) {
        std::copy_n(from.At(fx, fy), step, At(x, y));
    }
    // The tile's pixels, sorted: what no move or turn may change.
    std::vector<std::vector<uint32_t>> SortedPixels(const Rect &t) const {
        std::vector<std::vector<uint32_t>> pixels;
        for (int32_t y = t.y0; y < t.y0 + t.h; ++y)
            for (int32_t x = t.x0; x < t.x0 + t.w; ++x) pixels.emplace_back(At(x, y), At(x, y) + step);
        std::sort(pixels.begin(), pixels.end());
        return pixels;
    }
};

} // namespace tiletest
