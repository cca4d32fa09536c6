// Pixelate: cuts the picture into cells and gives every pixel its cell's
// brightest, darkest or average colour, mixed with its own by an opacity.
// The cells are rectangles of a size or count, or sectors of rings around a
// centre. The picture is read twice row by row: once to gather the cells,
// once to write the mix; it is never held in memory.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "frame/frame.h"

namespace fx {
namespace {

constexpr uint32_t kModeMask = 0xF;
constexpr uint32_t kCellMask = 0xF0;
constexpr uint32_t kMaxOpacity = 100;
constexpr double kDegreesPerRadian = 57.29577951471995;
constexpr double kFullTurn = 360;
// Cell tables beyond this cannot be held (nor could a 32-bit target hold
// them): ring counts by the million fail as out of memory instead of
// touching gigabytes.
constexpr uint64_t kMaxTableBytes = uint64_t{1} << 31;

bool SizeFlagsValid(uint32_t flags) {
    const uint32_t width = flags & 0xFF300, height = flags & 0xFFC00;
    return width == PIXELATE_WIDTH_COUNT || width == PIXELATE_WIDTH_SIZE || height == PIXELATE_HEIGHT_SIZE ||
           height == PIXELATE_HEIGHT_COUNT;
}

// The cells: accumulators per cell and sample, pixel counts for the
// average, and each pixel's cell number from the first pass.
class Cells {
  public:
    int Allocate(uint64_t cells, int32_t samples, uint32_t mode, uint64_t mapEntries) {
        // Cell numbers are 32-bit in the maps; a table that large would not
        // fit in memory anyway.
        if (cells > std::numeric_limits<uint32_t>::max()) return RC_OUT_OF_MEMORY;
        const uint64_t accumulators = cells * static_cast<uint64_t>(samples);
        if ((accumulators + cells + mapEntries) * sizeof(uint64_t) > kMaxTableBytes) return RC_OUT_OF_MEMORY;
        if (!sums_.Allocate(static_cast<size_t>(accumulators), FX_HERE)) return RC_OUT_OF_MEMORY;
        std::fill_n(sums_.get(), static_cast<size_t>(accumulators),
                    mode == PIXELATE_MIN ? std::numeric_limits<uint64_t>::max() : 0);
        if (mode == PIXELATE_AVERAGE) {
            if (!counts_.Allocate(static_cast<size_t>(cells), FX_HERE)) return RC_OUT_OF_MEMORY;
            std::fill_n(counts_.get(), static_cast<size_t>(cells), uint64_t{0});
        }
        if (!map_.Allocate(static_cast<size_t>(std::max<uint64_t>(mapEntries, 1)), FX_HERE)) return RC_OUT_OF_MEMORY;
        cells_ = cells;
        samples_ = samples;
        mode_ = mode;
        return RC_SUCCESS;
    }

    // Folds n pixels of one cell, `step` samples apart: the run's maximum,
    // minimum or sum gathered in registers first (the same integers as
    // folding one pixel at a time).
    template <uint32_t Mode, int32_t S, class T>
    void FoldRun(uint32_t cell, const T *pixel, int32_t n, int32_t step) {
        uint64_t *acc = sums_.get() + static_cast<size_t>(cell) * S;
        uint64_t a[S];
        for (int32_t s = 0; s < S; ++s) a[s] = acc[s];
        for (int32_t k = 0; k < n; ++k, pixel += step)
            for (int32_t s = 0; s < S; ++s) {
                const uint64_t v = pixel[s];
                if constexpr (Mode == PIXELATE_MAX) a[s] = std::max(a[s], v);
                else if constexpr (Mode == PIXELATE_MIN) a[s] = std::min(a[s], v);
                else a[s] += v;
            }
        for (int32_t s = 0; s < S; ++s) acc[s] = a[s];
        if constexpr (Mode == PIXELATE_AVERAGE) counts_[cell] += static_cast<uint64_t>(n);
    }

    // Sums become averages (a cell without pixels holds 0).
    void Finish() {
        if (mode_ != PIXELATE_AVERAGE) return;
        for (uint64_t c = 0; c < cells_; ++c)
            for (int32_t s = 0; s < samples_; ++s) {
                uint64_t &acc = sums_[static_cast<size_t>(c * static_cast<uint64_t>(samples_)) + static_cast<size_t>(s)];
                acc = counts_[static_cast<size_t>(c)] == 0 ? 0 : acc / counts_[static_cast<size_t>(c)];
            }
    }

    // Mixes n pixels of one cell with its value. The cell's share is the
    // same for the whole run; at full opacity a pixel takes the value.
    template <int32_t S, class T>
    void MixRun(uint32_t cell, T *pixel, int32_t n, int32_t step, uint32_t opacity) const {
        const uint64_t *acc = sums_.get() + static_cast<size_t>(cell) * S;
        constexpr uint64_t kMax = SampleTraits<T>::kMax;
        if (opacity == 100) {
            T value[S];
            for (int32_t s = 0; s < S; ++s) value[s] = static_cast<T>(std::min(acc[s], kMax));
            for (int32_t k = 0; k < n; ++k, pixel += step)
                for (int32_t s = 0; s < S; ++s) pixel[s] = value[s];
            return;
        }
        uint64_t share[S];
        for (int32_t s = 0; s < S; ++s) share[s] = opacity * acc[s];
        const uint64_t own = 100 - opacity;
        for (int32_t k = 0; k < n; ++k, pixel += step)
            for (int32_t s = 0; s < S; ++s)
                pixel[s] = static_cast<T>(std::min<uint64_t>((own * pixel[s] + share[s]) / 100, kMax));
    }

    uint32_t *map() const { return map_.get(); }
    int32_t samples() const { return samples_; }
    uint32_t mode() const { return mode_; }

  private:
    Block<uint64_t> sums_, counts_;
    Block<uint32_t> map_;
    uint64_t cells_ = 0;
    int32_t samples_ = 1;
    uint32_t mode_ = PIXELATE_MAX;
};

// Where the cells lie: rectangles (one column map for every row, the row's
// cell row computed per row) or polar cells (one map entry per pixel).
struct Layout {
    bool polar = false;
    double cellWidth = 1, cellHeight = 1; // rectangular
    uint64_t columns = 1;                 // cells per cell row
    double angleStep = 1, ringWidth = 1;  // polar
    uint64_t rings = 1;
    POINT centre{};
};

// The polar cell numbers of row y of the rectangle into `cells` (W entries).
void PolarRowCells(const Layout &g, const RECT &rect, int32_t y, uint32_t *cells) {
    const int32_t W = rect.right - rect.left;
    for (int32_t i = 0; i < W; ++i) {
        const double dx = rect.left + i - g.centre.x, dy = y - g.centre.y;
        const double rho = std::sqrt(dy * dy + dx * dx);
        double angle = std::atan2(dy, dx) * kDegreesPerRadian;
        if (angle < 0) angle += kFullTurn;
        const uint64_t ring = std::min(static_cast<uint64_t>(rho / g.ringWidth), g.rings);
        uint64_t sector = 0;
        if (ring != 0 && angle != kFullTurn) sector = static_cast<uint64_t>(angle / g.angleStep);
        cells[i] = static_cast<uint32_t>(sector * (g.rings + 1) + ring);
    }
}

// Calls op(cell, first pixel index, count) for each run of equal cell
// numbers base + cells[i] along a row of W pixels.
template <class Op>
void ForRuns(const uint32_t *cells, uint32_t base, int32_t W, Op &&op) {
    for (int32_t i = 0; i < W;) {
        const uint32_t c = cells[i];
        int32_t j = i + 1;
        while (j < W && cells[j] == c) ++j;
        op(base + c, i, j - i);
        i = j;
    }
}

// Where row y's cell numbers come from: the polar map's row, or the column
// map with the row's cell row as base.
struct RowCells {
    const uint32_t *cells;
    uint32_t base;
};

RowCells CellsOfRow(const Layout &g, const RECT &rect, int32_t y, const uint32_t *map) {
    const int32_t W = rect.right - rect.left;
    if (g.polar) return {map + static_cast<size_t>(y - rect.top) * static_cast<size_t>(W), 0};
    const auto r = static_cast<uint64_t>((y - rect.top) / g.cellHeight);
    return {map, static_cast<uint32_t>(r * g.columns)};
}

// Folds rows rect.top .. bottom - 1 as the calling thread gets them;
// before(y) runs ahead of row y's fold (the polar map's row must be there).
template <uint32_t Mode, int32_t S, class T, class Before>
int FoldRows(const RowAccess &access, void *buffer, const RECT &rect, const Layout &g, Cells &cells, Before &&before) {
    const int32_t W = rect.right - rect.left, step = access.pixelStep();
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        if (int rc = PlatRowGet(access.context(), buffer, y, 0, 0); rc != RC_SUCCESS) return rc;
        before(y);
        const RowCells row = CellsOfRow(g, rect, y, cells.map());
        const T *pixels = static_cast<const T *>(buffer) + static_cast<ptrdiff_t>(rect.left) * step;
        ForRuns(row.cells, row.base, W, [&](uint32_t cell, int32_t i, int32_t n) {
            cells.FoldRun<Mode, S>(cell, pixels + static_cast<ptrdiff_t>(i) * step, n, step);
        });
    }
    return RC_SUCCESS;
}

// The polar map's rows, which depend on y alone, computed on workers ahead
// of the fold; the fold itself adds into cells that span many rows and stays
// on the calling thread.
struct PolarMapJob {
    const Layout *g;
    const RECT *rect;
    uint32_t *map;
    size_t width;
    static void Run(void *context, int64_t task) {
        const auto &job = *static_cast<const PolarMapJob *>(context);
        PolarRowCells(*job.g, *job.rect, static_cast<int32_t>(job.rect->top + task),
                      job.map + static_cast<size_t>(task) * job.width);
    }
};

template <uint32_t Mode, int32_t S, class T>
int PolarFirstPass(const RowAccess &access, void *buffer, const RECT &rect, const Layout &g, Cells &cells) {
    const auto W = static_cast<size_t>(rect.right - rect.left);
    const int32_t window = RowSlots(rect);
    if (window <= 1)
        return FoldRows<Mode, S, T>(access, buffer, rect, g, cells, [&](int32_t y) {
            PolarRowCells(g, rect, y, cells.map() + static_cast<size_t>(y - rect.top) * W);
        });
    Block<int64_t> marks;
    if (!marks.Allocate(static_cast<size_t>(window), FX_HERE)) return RC_OUT_OF_MEMORY;
    PolarMapJob job{&g, &rect, cells.map(), W};
    plat::TaskRun run(&PolarMapJob::Run, &job, plat::WorkerThreads() - 1, window, marks.get());
    const int64_t height = int64_t{rect.bottom} - rect.top;
    return FoldRows<Mode, S, T>(access, buffer, rect, g, cells, [&](int32_t y) {
        const int64_t row = y - rect.top;
        run.Publish(std::min(row + window, height));
        run.Wait(row);
    });
}

// Rectangular cells: the rows of one cell row (a band) fold into that cell
// row's cells only, so bands can be folded on workers, each from rows the
// calling thread got into the band's slot. Bands of a few rows each keep the
// slots small; one band or a band too deep to hold is folded in turn.
constexpr size_t kMaxBandBytes = size_t{64} << 20;

template <uint32_t Mode, int32_t S, class T>
struct BandJob {
    const RECT *rect;
    const Layout *g;
    Cells *cells;
    uint8_t *storage;
    size_t slotBytes, stride;
    int32_t slots, step;
    int32_t *firstRow, *rowCount; // per slot
    static void Run(void *context, int64_t task) {
        const auto &job = *static_cast<const BandJob *>(context);
        const auto slot = static_cast<size_t>(task % job.slots);
        const int32_t W = job.rect->right - job.rect->left;
        const uint8_t *rows = job.storage + slot * job.slotBytes;
        for (int32_t k = 0; k < job.rowCount[slot]; ++k) {
            const RowCells row = CellsOfRow(*job.g, *job.rect, job.firstRow[slot] + k, job.cells->map());
            const T *pixels = reinterpret_cast<const T *>(rows + static_cast<size_t>(k) * job.stride) +
                              static_cast<ptrdiff_t>(job.rect->left) * job.step;
            ForRuns(row.cells, row.base, W, [&](uint32_t cell, int32_t i, int32_t n) {
                job.cells->template FoldRun<Mode, S>(cell, pixels + static_cast<ptrdiff_t>(i) * job.step, n, job.step);
            });
        }
    }
};

template <uint32_t Mode, int32_t S, class T>
int RectFirstPass(const RowAccess &access, void *buffer, const RECT &rect, const Layout &g, Cells &cells) {
    const int32_t H = rect.bottom - rect.top;
    const auto bandRows = static_cast<int32_t>(std::min<double>(std::ceil(g.cellHeight) + 1, H));
    const int64_t bands = static_cast<int64_t>((H - 1) / g.cellHeight) + 1;
    const int32_t workers = plat::WorkerThreads();
    const auto stride = (static_cast<size_t>(access.byteCount()) + 15) / 16 * 16;
    const size_t slotBytes = stride * static_cast<size_t>(bandRows);
    const auto slots = static_cast<int32_t>(std::min<int64_t>({int64_t{workers} * 2, bands,
                                                               static_cast<int64_t>(kMaxBandBytes / slotBytes)}));
    if (workers <= 1 || slots <= 1) return FoldRows<Mode, S, T>(access, buffer, rect, g, cells, [](int32_t) {});

    Block<uint8_t> storage;
    Block<int32_t> firstRow, rowCount;
    Block<int64_t> marks;
    if (!storage.Allocate(slotBytes * static_cast<size_t>(slots), FX_HERE) ||
        !firstRow.Allocate(static_cast<size_t>(slots), FX_HERE) ||
        !rowCount.Allocate(static_cast<size_t>(slots), FX_HERE) || !marks.Allocate(static_cast<size_t>(slots), FX_HERE))
        return RC_OUT_OF_MEMORY;
    BandJob<Mode, S, T> job{&rect, &g, &cells, storage.get(), slotBytes, stride, slots, access.pixelStep(),
                            firstRow.get(), rowCount.get()};
    plat::TaskRun run(&BandJob<Mode, S, T>::Run, &job, workers - 1, slots, marks.get());
    int64_t band = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++band) {
        const auto slot = static_cast<size_t>(band % slots);
        if (band >= slots) run.Wait(band - slots); // the slot's previous band is done with it
        const auto r = static_cast<uint64_t>((y - rect.top) / g.cellHeight);
        firstRow[slot] = y;
        int32_t n = 0;
        for (; y < rect.bottom && static_cast<uint64_t>((y - rect.top) / g.cellHeight) == r; ++y, ++n) {
            if (n == bandRows) std::abort(); // a band deeper than its slot: the count above is wrong
            uint8_t *row = storage.get() + slot * slotBytes + static_cast<size_t>(n) * stride;
            if (int rc = PlatRowGet(access.context(), row, y, 0, 0); rc != RC_SUCCESS) return rc;
        }
        rowCount[slot] = n;
        run.Publish(band + 1);
    }
    for (int64_t b = std::max<int64_t>(band - slots, 0); b < band; ++b) run.Wait(b);
    return RC_SUCCESS;
}

template <uint32_t Mode, int32_t S, class T>
int FirstPass(const RowAccess &access, void *buffer, const RECT &rect, const Layout &g, Cells &cells) {
    return g.polar ? PolarFirstPass<Mode, S, T>(access, buffer, rect, g, cells)
                   : RectFirstPass<Mode, S, T>(access, buffer, rect, g, cells);
}

template <int32_t S>
int SecondPass(const RowAccess &access, void *buffer, const RECT &rect, const Layout &g, const Cells &cells,
               uint32_t opacity) {
    const int32_t W = rect.right - rect.left, step = access.pixelStep();
    // Rows only read the cells and the map: computed on workers when the
    // calling thread has them.
    return DriveRowsOnWorkers(access, buffer, static_cast<size_t>(access.byteCount()), rect,
                              [&](auto *row, int32_t y) {
                                  const RowCells cellsOfRow = CellsOfRow(g, rect, y, cells.map());
                                  auto *pixels = row + static_cast<ptrdiff_t>(rect.left) * step;
                                  ForRuns(cellsOfRow.cells, cellsOfRow.base, W,
                                          [&](uint32_t cell, int32_t i, int32_t n) {
                                              cells.MixRun<S>(cell, pixels + static_cast<ptrdiff_t>(i) * step, n,
                                                              step, opacity);
                                          });
                              });
}

template <uint32_t Mode, int32_t S>
int Pixelate(BitmapRecord *bitmap, const RowAccess &access, void *buffer, const RECT &rect, const Layout &g,
             Cells &cells, uint32_t opacity) {
    const int rc = access.bitsPerSample() == 16 ? FirstPass<Mode, S, uint16_t>(access, buffer, rect, g, cells)
                                                : FirstPass<Mode, S, uint8_t>(access, buffer, rect, g, cells);
    if (rc != RC_SUCCESS) return rc;
    cells.Finish();
    if (int r = StartRows(access, bitmap); r != RC_SUCCESS) return r;
    return SecondPass<S>(access, buffer, rect, g, cells, opacity);
}

template <uint32_t Mode>
int Pixelate(BitmapRecord *bitmap, const RowAccess &access, void *buffer, const RECT &rect, const Layout &g,
             Cells &cells, uint32_t opacity) {
    return cells.samples() == 1 ? Pixelate<Mode, 1>(bitmap, access, buffer, rect, g, cells, opacity)
                                : Pixelate<Mode, 3>(bitmap, access, buffer, rect, g, cells, opacity);
}

int Run(BitmapRecord *bitmap, const RECT &rect, const Layout &g, uint64_t cellCount, uint32_t mode, uint32_t opacity) {
    RowAccess access;
    if (int rc = access.Begin(bitmap, 2); rc != RC_SUCCESS) return rc;
    Block<uint8_t> buffer;
    if (!buffer.Adopt(PlatRowAllocBuffer(access.context()), FX_HERE)) return RC_OUT_OF_MEMORY;
    std::memset(buffer.get(), 0, static_cast<size_t>(access.byteCount()));
    const int32_t step = access.pixelStep();
    const int32_t samples = step == 1 ? 1 : 3; // a fourth sample is neither folded nor changed
    const auto W = static_cast<uint64_t>(rect.right - rect.left), H = static_cast<uint64_t>(rect.bottom - rect.top);
    // Polar: one cell number per pixel; rectangular: the column map.
    const uint64_t mapEntries = g.polar ? W * H : W;
    Cells cells;
    if (int rc = cells.Allocate(cellCount, samples, mode, mapEntries); rc != RC_SUCCESS) return rc;
    if (!g.polar)
        for (uint64_t i = 0; i < W; ++i) cells.map()[i] = static_cast<uint32_t>(static_cast<double>(i) / g.cellWidth);
    switch (mode) {
    case PIXELATE_MAX: return Pixelate<PIXELATE_MAX>(bitmap, access, buffer.get(), rect, g, cells, opacity);
    case PIXELATE_MIN: return Pixelate<PIXELATE_MIN>(bitmap, access, buffer.get(), rect, g, cells, opacity);
    default: return Pixelate<PIXELATE_AVERAGE>(bitmap, access, buffer.get(), rect, g, cells, opacity);
    }
}

// Rectangular cells from the sizes, or RC_SUCCESS for the 1 x 1 no-op.
int RectLayout(const RECT &rect, int32_t sizeA, int32_t sizeB, uint32_t flags, Layout *g, bool *noop) {
    const int32_t W = rect.right - rect.left, H = rect.bottom - rect.top;
    if ((flags & PIXELATE_WIDTH_COUNT) != 0) {
        if (sizeA > W) return RC_VALUE_OUT_OF_RANGE;
        g->cellWidth = static_cast<double>(W) / sizeA;
    } else {
        if (sizeA == 1 && sizeB == 1) {
            *noop = true;
            return RC_SUCCESS;
        }
        g->cellWidth = std::min(sizeA, W);
    }
    if ((flags & PIXELATE_HEIGHT_COUNT) != 0) {
        if (sizeB > H) return RC_VALUE_OUT_OF_RANGE;
        g->cellHeight = static_cast<double>(H) / sizeB;
    } else {
        g->cellHeight = std::min(sizeB, H);
    }
    g->columns = static_cast<uint64_t>(W / g->cellWidth) + 1;
    return RC_SUCCESS;
}

int PolarLayout(const RECT &rect, int32_t sizeA, int32_t sizeB, POINT centre, uint32_t flags, Layout *g) {
    g->polar = true;
    if ((flags & PIXELATE_WIDTH_COUNT) != 0) {
        if (sizeA > 360) return RC_VALUE_OUT_OF_RANGE;
        g->angleStep = kFullTurn / sizeA;
    } else {
        g->angleStep = std::min(sizeA, 360);
    }
    if (!CentreAccepted(rect, centre)) return RC_VALUE_OUT_OF_RANGE;
    g->centre = centre;
    const int64_t dx = std::max(int64_t{centre.x} - rect.left, int64_t{rect.right} - centre.x);
    const int64_t dy = std::max(int64_t{centre.y} - rect.top, int64_t{rect.bottom} - centre.y);
    const double D = std::sqrt(static_cast<double>(dx * dx + dy * dy));
    if ((flags & PIXELATE_HEIGHT_COUNT) != 0) {
        g->rings = static_cast<uint64_t>(sizeB);
        g->ringWidth = D / sizeB;
    } else {
        g->rings = static_cast<uint64_t>(D / sizeB);
        g->ringWidth = sizeB;
    }
    if (g->rings == 0) {
        g->rings = 1;
        g->ringWidth = D;
    }
    return RC_SUCCESS;
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_PixelateBitmap(BitmapRecord *bitmap, int32_t sizeA, int32_t sizeB, uint32_t opacity,
                                        POINT center, uint32_t flags) {
    if (int rc = CheckBitmap(bitmap, checks::kN2_A_S_G_T); rc != RC_SUCCESS) return rc;
    if (!SizeFlagsValid(flags)) return RC_BAD_PARAMETER;
    const uint32_t cellKind = flags & kCellMask;
    if (cellKind != PIXELATE_RECT_CELLS && cellKind != PIXELATE_POLAR_CELLS) return RC_BAD_PARAMETER;
    if (opacity == 0) return RC_SUCCESS;
    const uint32_t mode = flags & kModeMask;
    if (opacity > kMaxOpacity || mode > PIXELATE_AVERAGE) return RC_BAD_PARAMETER;

    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1); rc != RC_SUCCESS) return rc;
    const RECT rect = ProcessingRect(bitmap);
    if (PlatBitmapHasRegion(bitmap) && IsRectEmpty(rect)) return RC_EMPTY_REGION;
    if (sizeA <= 0 || sizeB <= 0) return RC_VALUE_OUT_OF_RANGE;

    Layout g;
    uint64_t cells;
    if (cellKind == PIXELATE_RECT_CELLS) {
        bool noop = false;
        if (int rc = RectLayout(rect, sizeA, sizeB, flags, &g, &noop); rc != RC_SUCCESS || noop) return rc;
        const auto rows = static_cast<uint64_t>((rect.bottom - rect.top) / g.cellHeight) + 1;
        cells = rows * g.columns;
    } else {
        if (int rc = PolarLayout(rect, sizeA, sizeB, center, flags, &g); rc != RC_SUCCESS) return rc;
        const auto sectors = static_cast<uint64_t>(kFullTurn / g.angleStep) + 1;
        cells = sectors * (g.rings + 1);
    }
    const int rc = Run(bitmap, rect, g, cells, mode, opacity);
    orientation.Restore();
    if (rc == RC_SUCCESS) PlatFinishBitmap(bitmap);
    return rc;
}
