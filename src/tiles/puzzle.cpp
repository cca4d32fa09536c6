// Puzzle: cuts the picture into tiles and, like the pieces of a shaken
// puzzle, moves every whole tile to a random place in the grid; the partial
// tiles of the right-hand column and of the bottom row change places among
// themselves, and the partial corner stays. A grid can outline the tiles,
// with or without the shuffle, and the picture can first be resampled to a
// whole number of tiles.
#include <algorithm>
#include <utility>

#include "tiles/tilegrid.h"

namespace fx {
namespace {

constexpr uint32_t kSizeFlags = TILE_SIZE_IN_PIXELS | TILE_SIZE_IN_TILES;
constexpr uint32_t kHighestFlags = 0x123;
constexpr uint32_t kMaxSeed = 500;

// Progress units per tile: the rectangle counts the row puts plus 2.5 a
// tile, half of them spent at the start.
constexpr double kTileUnits = 2.5;
constexpr double kStartUnits = 0.5;

// What the remainders leave: the grid of whole tiles and the lengths of the
// three permutations. Case 0: whole tiles only; 1: a partial column;
// 2: a partial row; 3: both, with a partial corner that stays.
struct PuzzleLayout {
    int layoutCase = 0;
    int32_t rw = 0, rh = 0;
    uint32_t gridColumns = 0;
    uint64_t mainLength = 0, rightLength = 0, bottomLength = 0;
};

PuzzleLayout MakeLayout(const TileGeometry &g) {
    PuzzleLayout l;
    l.rw = static_cast<int32_t>(static_cast<uint32_t>(g.width) % g.tileWidth);
    l.rh = static_cast<int32_t>(static_cast<uint32_t>(g.height) % g.tileHeight);
    const uint64_t columns = g.columns, rows = g.rows;
    l.layoutCase = (l.rw != 0 ? 1 : 0) + (l.rh != 0 ? 2 : 0);
    switch (l.layoutCase) {
    case 0:
        l.gridColumns = g.columns;
        l.mainLength = columns * rows;
        break;
    case 1:
        l.gridColumns = g.columns - 1;
        l.mainLength = (columns - 1) * rows;
        l.rightLength = rows;
        break;
    case 2:
        // The partial row is shuffled by the bottom-row permutation, which
        // the moves below read.
        l.gridColumns = g.columns;
        l.mainLength = columns * (rows - 1);
        l.bottomLength = columns;
        break;
    default:
        l.gridColumns = g.columns - 1;
        l.mainLength = (columns - 1) * (rows - 1);
        l.rightLength = rows - 1;
        l.bottomLength = columns - 1;
        break;
    }
    return l;
}

// A permutation of 0 .. n - 1 from the seed: element i changes places with
// element (a x b) mod n of two fresh draws, one progress step each. Null
// for n = 0.
int BuildPermutation(Block<uint32_t> *perm, uint64_t n, uint32_t seed, RowContext context) {
    if (n == 0) return RC_SUCCESS;
    if (n > UINT32_MAX || !perm->Allocate(static_cast<size_t>(n), FX_HERE)) return RC_OUT_OF_MEMORY;
    uint32_t *p = perm->get();
    for (uint64_t i = 0; i < n; ++i) p[i] = static_cast<uint32_t>(i);
    PlatSrand(seed != 0 ? seed : PlatTickCount());
    for (uint64_t i = 0; i < n; ++i) {
        const auto a = static_cast<uint32_t>(PlatRand());
        const auto b = static_cast<uint32_t>(PlatRand());
        std::swap(p[i], p[a * b % n]);
        if (int rc = AdvanceProgress(context, 1); rc != RC_SUCCESS) return rc;
    }
    return RC_SUCCESS;
}

struct Permutations {
    Block<uint32_t> main, right, bottom;
};

// Copies tiles from the source table to the destination table, one
// progress step per copy.
class TileMover {
  public:
    TileMover(const RowArray &source, const RowArray &destination, const TileGeometry &g, int32_t pixelStep,
              int32_t bitsPerSample, RowContext context)
        : source_(source), destination_(destination), g_(g), pixelStep_(pixelStep), bitsPerSample_(bitsPerSample),
          context_(context) {}

    // Tile (column, row) of w x h pixels at the grid's tile positions.
    RECT Tile(uint64_t column, uint64_t row, int32_t w, int32_t h) const {
        const auto x = static_cast<int32_t>(column * g_.tileWidth), y = static_cast<int32_t>(row * g_.tileHeight);
        return RECT{x, y, x + w, y + h};
    }
    int Move(const RECT &from, const RECT &to) const {
        CopyBlock(source_.rows(), from, destination_.rows(), to, pixelStep_, bitsPerSample_);
        return Step();
    }
    int Step() const { return AdvanceProgress(context_, 1); }

  private:
    const RowArray &source_;
    const RowArray &destination_;
    const TileGeometry &g_;
    int32_t pixelStep_, bitsPerSample_;
    RowContext context_;
};

int ShuffleTiles(const TileMover &mover, const TileGeometry &g, const PuzzleLayout &l, const Permutations &p) {
    const auto tw = static_cast<int32_t>(g.tileWidth), th = static_cast<int32_t>(g.tileHeight);
    const uint64_t grid = l.gridColumns;
    for (uint64_t k = 0; k < l.mainLength; ++k) {
        const uint64_t from = p.main[k];
        if (int rc = mover.Move(mover.Tile(from % grid, from / grid, tw, th), mover.Tile(k % grid, k / grid, tw, th));
            rc != RC_SUCCESS)
            return rc;
    }
    // The partial column's tiles change rows, the partial row's tiles change columns.
    const uint64_t lastColumn = g.columns - 1, lastRow = g.rows - 1;
    for (uint64_t r = 0; r < l.rightLength; ++r)
        if (int rc = mover.Move(mover.Tile(lastColumn, p.right[r], l.rw, th), mover.Tile(lastColumn, r, l.rw, th));
            rc != RC_SUCCESS)
            return rc;
    for (uint64_t c = 0; c < l.bottomLength; ++c)
        if (int rc = mover.Move(mover.Tile(p.bottom[c], lastRow, tw, l.rh), mover.Tile(c, lastRow, tw, l.rh));
            rc != RC_SUCCESS)
            return rc;
    if (l.layoutCase == 3) {
        // The corner stays; its two steps keep the report's count.
        if (int rc = mover.Step(); rc != RC_SUCCESS) return rc;
        if (int rc = mover.Step(); rc != RC_SUCCESS) return rc;
    }
    return RC_SUCCESS;
}

struct PuzzleArgs {
    uint32_t sizeA, sizeB, seed, flags, color;
};

int PuzzleBitmap(BitmapRecord *bitmap, const RECT &rect, const PuzzleArgs &args) {
    int32_t pixelStep = 0, bitsPerSample = 0;
    {
        RowAccess probe;
        if (int rc = probe.Begin(bitmap); rc != RC_SUCCESS) return rc;
        pixelStep = probe.pixelStep();
        bitsPerSample = probe.bitsPerSample();
    }
    const TileGeometry g = MakeTileGeometry(rect, args.sizeA, args.sizeB, args.flags);

    // A single column whose rows count the puts and the tile work.
    const double tileUnits = std::min(kTileUnits * g.columns * g.rows, static_cast<double>(INT32_MAX - g.height));
    const RECT progress{0, 0, 1, g.height + static_cast<int32_t>(tileUnits)};
    TileWorkingCopy work({.initRecord = false, .finishOnRelease = false});
    if (int rc = work.Prepare(bitmap, g, args.flags, progress); rc != RC_SUCCESS) return rc;
    PlatFinishBitmap(work.record());
    const double startUnits = std::min(kStartUnits * g.columns * g.rows, static_cast<double>(UINT32_MAX));
    if (int rc = AdvanceProgress(work.context(), static_cast<uint32_t>(startUnits)); rc != RC_SUCCESS) return rc;

    const PuzzleLayout layout = MakeLayout(g);
    Permutations perms;
    if (int rc = BuildPermutation(&perms.main, layout.mainLength, args.seed, work.context()); rc != RC_SUCCESS)
        return rc;
    if (int rc = BuildPermutation(&perms.right, layout.rightLength, args.seed, work.context()); rc != RC_SUCCESS)
        return rc;
    if (int rc = BuildPermutation(&perms.bottom, layout.bottomLength, args.seed, work.context()); rc != RC_SUCCESS)
        return rc;

    const RECT whole{0, 0, g.width, g.height};
    RowArray source, destination;
    if (int rc = ReadRowArray(&source, work.context(), whole); rc != RC_SUCCESS) return rc;
    if (int rc = ReadRowArray(&destination, work.context(), whole); rc != RC_SUCCESS) return rc;
    if ((args.flags & PUZZLE_SHUFFLE) != 0) {
        const TileMover mover(source, destination, g, pixelStep, bitsPerSample, work.context());
        if (int rc = ShuffleTiles(mover, g, layout, perms); rc != RC_SUCCESS) return rc;
    }
    if ((args.flags & TILE_BORDER) != 0)
        DrawTileGrid(destination.rows(), g.width, g.height, g.tileWidth, g.tileHeight, pixelStep, bitsPerSample,
                     args.color, work.record()->colorOrder);
    if (int rc = work.WriteBack(destination); rc != RC_SUCCESS) return rc;
    return work.Commit(bitmap);
}

bool ArgumentsValid(const RECT &rect, const PuzzleArgs &a) {
    const auto w = static_cast<uint32_t>(rect.right - rect.left), h = static_cast<uint32_t>(rect.bottom - rect.top);
    if (a.sizeA < 1 || a.sizeA > w || a.sizeB < 1 || a.sizeB > h || a.seed > kMaxSeed) return false;
    const uint32_t size = a.flags & kSizeFlags;
    return size != kSizeFlags && size != 0 && a.flags <= kHighestFlags;
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_PuzzleEffectBitmap(BitmapRecord *bitmap, uint32_t sizeA, uint32_t sizeB, uint32_t seed,
                                            uint32_t flags, uint32_t color) {
    if (int rc = CheckBitmap(bitmap, checks::kNullSizeGreyStorage); rc != RC_SUCCESS) return rc;
    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1); rc != RC_SUCCESS) return rc;
    RECT rect;
    PlatGetRegionBounds(bitmap, nullptr, &rect);
    const PuzzleArgs args{sizeA, sizeB, seed, flags, color};
    if (!ArgumentsValid(rect, args)) return RC_BAD_PARAMETER;

    const int rc = PuzzleBitmap(bitmap, rect, args);
    if (rc == RC_SUCCESS) PlatFinishBitmap(bitmap);
    return rc;
}
