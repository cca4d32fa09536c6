// The row frame of the radial and zoom blurs: the source rows come from a
// window of n rows around the output row, or, when the window would be as
// tall as the bitmap, from a table of every bitmap row. Each output row is
// read from the bitmap first, so a fourth sample keeps its value and
// samples the routine leaves alone stay as they were.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "distort/sampling.h"
#include "frame/frame.h"
#include "frame/rowarray.h"

namespace fx::blur {

// The source rows a blur row routine samples: rows[0 .. count - 1], with
// the output row at index `current`; `step` samples a pixel.
struct BlurSource {
    uint8_t *const *rows;
    int32_t count;
    int32_t current;
    int32_t step;
};

// Runs routine(out as uint8_t* or uint16_t*, y, const BlurSource &) for
// every row of rect and puts the row. n == bitmap height selects the table
// of all rows (index = bitmap row), else a window of n rows. Row buffers are
// four pixels longer than a row, as the samplers expect.
template <class Routine>
int RunBlurRows(BitmapRecord *bitmap, const RECT &rect, int32_t n, Routine &&routine) {
    RowAccess access;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    const int32_t extra = 4 * access.pixelStep();
    const int32_t height = bitmap->height;
    Block<uint8_t> out;
    if (n == height) {
        RowArray all;
        if (int rc = all.Allocate(access, RECT{0, 0, bitmap->width, height}, extra); rc != RC_SUCCESS) return rc;
        if (!out.Adopt(PlatRowAllocBuffer(access.context()), FX_HERE)) return RC_OUT_OF_MEMORY;
        if (int rc = StartRows(access, bitmap); rc != RC_SUCCESS) return rc;
        if (int rc = all.Read(access); rc != RC_SUCCESS) return rc;
        return DriveRowsOnWorkers(access, out.get(), static_cast<size_t>(access.byteCount()), rect,
                         [&](auto *row, int32_t y) { routine(row, y, BlurSource{all.rows(), height, y, access.pixelStep()}); });
    }
    RowWindow window;
    if (int rc = window.Allocate(access, n, extra); rc != RC_SUCCESS) return rc;
    if (!out.Adopt(PlatRowAllocBuffer(access.context()), FX_HERE)) return RC_OUT_OF_MEMORY;
    if (int rc = StartRows(access, bitmap); rc != RC_SUCCESS) return rc;
    return window.WalkOnWorkers(access, out.get(), static_cast<size_t>(access.byteCount()), rect, height,
                                [&](auto *row, int32_t y, uint8_t *const *view) {
        routine(row, y, BlurSource{view, n, window.half(), access.pixelStep()});
    });
}

// dxMax and dyMax of a centre: its larger distance to either edge of rect,
// combined into the farthest edge distance, truncated.
inline uint32_t FarthestEdgeDistance(const RECT &rect, POINT centre) {
    const int64_t dx = std::max(int64_t{rect.right} - centre.x, int64_t{centre.x} - rect.left);
    const int64_t dy = std::max(int64_t{rect.bottom} - centre.y, int64_t{centre.y} - rect.top);
    return static_cast<uint32_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

// Column or row index of a rounded sample position: 0 below zero, the last
// index from `last` on (the comparison made before truncating).
inline int32_t RoundedIndex(double v, int32_t last) {
    if (v < 0) return 0;
    const double r = v + 0.5;
    return r >= last ? last : static_cast<int32_t>(r);
}

// Holds an integer index to 0 .. last.
inline int32_t ClampIndex(int64_t v, int32_t last) { return v < 0 ? 0 : (v > last ? last : static_cast<int32_t>(v)); }

} // namespace fx::blur
