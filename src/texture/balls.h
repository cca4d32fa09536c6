// Ball templates and the tables that lay shaded, anti-aliased discs over a
// canvas of rows: the coloured balls draw them, the pointillist's dots are
// the same discs without the shade.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/guards.h"
#include "frame/rowarray.h"
#include "fx/platform.h"

namespace fx::balls {

// Largest sample value of the two depths: shades, weights and levels run to it.
inline constexpr uint32_t kFull8 = 255;
inline constexpr uint32_t kFull16 = 65535;

// The cells of one radius rho: (2 rho + 1)^2 of each array, row-major, rows
// and columns from -rho to +rho. Radius 0 is empty and owns nothing.
struct BallTemplate {
    int32_t radius = 0;
    uint16_t *mask = nullptr;   // coverage 0..255
    uint16_t *height = nullptr; // sphere height 0..254
    uint16_t *shade = nullptr;  // light weight 0..full; null when not built

    int32_t side() const { return 2 * radius + 1; }
    size_t Cell(int32_t a, int32_t b) const {
        return static_cast<size_t>(a + radius) * static_cast<size_t>(side()) + static_cast<size_t>(b + radius);
    }
};

// Where the light stands for the shade: an angle in hundredths of a degree
// around the ball (0 towards increasing x, 9000 towards increasing y), 45
// degrees up, at one and a half radii; full = 255 or 65535.
struct Light {
    int32_t angle;
    uint32_t full;
};

// A table of templates, each built on request and released with the table.
class TemplateSet {
  public:
    TemplateSet() = default;
    TemplateSet(const TemplateSet &) = delete;
    TemplateSet &operator=(const TemplateSet &) = delete;
    ~TemplateSet() { Reset(); }

    // count empty templates; RC_OUT_OF_MEMORY when the table fails.
    int Allocate(size_t count);
    // Template i for radius rho >= 0: mask and height, and the shade when
    // light is given. The arrays start cleared. RC_OUT_OF_MEMORY on failure.
    int Build(size_t i, int32_t rho, const Light *light);
    void Reset();

    const BallTemplate &operator[](size_t i) const { return table_[i]; }
    size_t size() const { return count_; }

  private:
    BallTemplate *table_ = nullptr;
    size_t count_ = 0;
};

// Whether templates of radii first .. first + count - 1 (each with `arrays`
// arrays of cells) stay within the bytes a call may spend on them; beyond it
// a call gives RC_OUT_OF_MEMORY before it builds any.
bool TemplatesFit(int64_t firstRadius, int64_t count, int32_t arrays);

// The cells of a template, written into cleared arrays.
void BuildMask(int32_t rho, uint16_t *mask);
void BuildHeight(int32_t rho, const uint16_t *mask, uint16_t *height);
void BuildShade(int32_t rho, const Light &light, const uint16_t *mask, uint16_t *shade);

// 8-bit blends: entry [a][b] = a x b div 255, so a blend of two weights that
// sum to 255 is a sum of two look-ups.
class ProductTable {
  public:
    int Build();
    uint32_t operator()(uint32_t a, uint32_t b) const { return table_[(a << 8) | b]; }
    // min(255, T[x][w] + T[o][255 - w]): x over o with weight w.
    uint8_t Blend(uint32_t x, uint32_t o, uint32_t w) const {
        const uint32_t v = (*this)(x, w) + (*this)(o, 255 - w);
        return static_cast<uint8_t>(v > 255 ? 255 : v);
    }

  private:
    Block<uint8_t> table_;
};

// Per rectangle pixel, the height of the surface painted there (255 at a
// centre): one cleared block of W bytes per row.
class DepthMap {
  public:
    int Allocate(int32_t width, int32_t height) {
        return rows_.Allocate(static_cast<size_t>(height), static_cast<size_t>(width), FX_HERE);
    }
    uint8_t *row(int32_t y) const { return rows_[static_cast<size_t>(y)]; }

  private:
    BlockTable rows_;
};

// Reports a percentage through a progress block once: a repeat of the last
// one reports nothing.
class ProgressSteps {
  public:
    explicit ProgressSteps(void *block) : block_(block) {}
    int Report(int64_t percent) {
        if (percent == last_) return RC_SUCCESS;
        last_ = percent;
        return PlatProgressReport(block_, static_cast<int32_t>(percent));
    }

  private:
    void *block_;
    int64_t last_ = -1;
};

// What painting balls over a rectangle needs: its rows as they were
// (source), the rows being painted (canvas), the depth painted where, and
// on 8-bit samples the blend table.
struct PaintSurface {
    ProductTable table;
    RowArray source, canvas;
    DepthMap depth;

    // Allocates everything and reads the rectangle's rows into source;
    // afterRow(i) runs after row i is read and may stop with its status.
    template <class AfterRow>
    int Prepare(const RowAccess &access, const RECT &rect, bool wide, AfterRow &&afterRow) {
        if (!wide)
            if (int rc = table.Build(); rc != RC_SUCCESS) return rc;
        const int32_t extra = 4 * access.pixelStep();
        if (int rc = source.Allocate(access, rect, extra); rc != RC_SUCCESS) return rc;
        if (int rc = canvas.Allocate(access, rect, extra); rc != RC_SUCCESS) return rc;
        const int32_t height = rect.bottom - rect.top;
        if (int rc = depth.Allocate(rect.right - rect.left, height); rc != RC_SUCCESS) return rc;
        for (int32_t i = 0; i < height; ++i) {
            if (int rc = PlatRowGet(access.context(), source[i], rect.top + i, 0, 0); rc != RC_SUCCESS) return rc;
            if (int rc = afterRow(i); rc != RC_SUCCESS) return rc;
        }
        return RC_SUCCESS;
    }
};

} // namespace fx::balls
