// Dice: cuts the picture into tiles and throws each like a die. A square
// tile lands as it was or turned by a quarter, a half or three quarters; a
// tile that is not square, and the partial tiles along the right and bottom
// edges, land as they were, mirrored top-bottom, turned a half or mirrored
// left-right. A grid can outline the tiles, and the picture can first be
// resampled to a whole number of tiles.
#include <cstring>

#include "tiles/tilegrid.h"

namespace fx {
namespace {

constexpr uint32_t kSizeFlags = TILE_SIZE_IN_PIXELS | TILE_SIZE_IN_TILES;
constexpr uint32_t kHighestFlags = 0x121;
constexpr uint32_t kMaxSeed = 500;
constexpr int kFaces = 4;

struct Tile {
    int32_t x0, y0, w, h;
};

// Turns and mirrors tiles in place, on whole pixels of N bytes, no tile
// wider than maxWidth. The row buffer for top-bottom mirrors is taken at the
// first one and serves the whole call.
template <int N>
class TileTurner {
  public:
    TileTurner(uint8_t *const *rows, int32_t maxWidth) : rows_(rows), maxWidth_(maxWidth) {}

    // face 0 leaves the tile; 1 turns a square a quarter clockwise (else
    // mirrors it top-bottom); 2 turns it a half; 3 turns a square a quarter
    // counter-clockwise (else mirrors it left-right).
    int Throw(const Tile &t, int face, bool square) {
        switch (face) {
        case 1:
            if (!square) return MirrorTopBottom(t);
            Transpose(t);
            MirrorLeftRight(t);
            return RC_SUCCESS;
        case 2:
            MirrorLeftRight(t);
            return MirrorTopBottom(t);
        case 3:
            if (square) {
                Transpose(t);
                return MirrorTopBottom(t);
            }
            MirrorLeftRight(t);
            return RC_SUCCESS;
        default:
            return RC_SUCCESS;
        }
    }

  private:
    uint8_t *At(int32_t x, int32_t y) const { return rows_[y] + static_cast<ptrdiff_t>(x) * N; }

    static void Swap(uint8_t *a, uint8_t *b) {
        uint8_t t[N];
        std::memcpy(t, a, N);
        std::memcpy(a, b, N);
        std::memcpy(b, t, N);
    }

    // Square tiles: pixel (k, j) and (j, k) change places.
    void Transpose(const Tile &t) const {
        for (int32_t j = 0; j < t.w; ++j)
            for (int32_t k = j + 1; k < t.w; ++k) Swap(At(t.x0 + k, t.y0 + j), At(t.x0 + j, t.y0 + k));
    }

    void MirrorLeftRight(const Tile &t) const {
        for (int32_t y = t.y0; y < t.y0 + t.h; ++y) {
            uint8_t *left = At(t.x0, y), *right = At(t.x0 + t.w - 1, y);
            for (int32_t i = 0; i < t.w / 2; ++i, left += N, right -= N) Swap(left, right);
        }
    }

    // Rows change places through the call's row buffer.
    int MirrorTopBottom(const Tile &t) {
        if (!temp_.get() && !temp_.Allocate(static_cast<size_t>(maxWidth_) * N, FX_HERE)) return RC_OUT_OF_MEMORY;
        const size_t bytes = static_cast<size_t>(t.w) * N;
        for (int32_t i = 0; i < t.h / 2; ++i) {
            uint8_t *top = At(t.x0, t.y0 + i), *bottom = At(t.x0, t.y0 + t.h - 1 - i);
            std::memcpy(temp_.get(), top, bytes);
            std::memcpy(top, bottom, bytes);
            std::memcpy(bottom, temp_.get(), bytes);
        }
        return RC_SUCCESS;
    }

    uint8_t *const *rows_;
    int32_t maxWidth_;
    Block<uint8_t> temp_;
};

int DrawFace() { return PlatRand() % kFaces; }

// One draw per tile: the whole tiles row by row, then the right-hand strip
// top to bottom, then the bottom strip left to right. The first failure
// stops the walk.
template <int N>
int ThrowTiles(uint8_t *const *rows, int32_t width, int32_t height, int32_t tw, int32_t th) {
    const int32_t rw = width % tw, rh = height % th;
    TileTurner<N> turner(rows, tw); // strip tiles are narrower (rw < tw) or as wide
    const int32_t fullW = width - rw, fullH = height - rh;
    const bool square = tw == th;
    for (int32_t y0 = 0; y0 < fullH; y0 += th)
        for (int32_t x0 = 0; x0 < fullW; x0 += tw)
            if (int rc = turner.Throw({x0, y0, tw, th}, DrawFace(), square); rc != RC_SUCCESS) return rc;
    if (rw != 0)
        for (int32_t y0 = 0; y0 < height;) {
            const int face = DrawFace();
            // The last strip tile takes the rest, the corner included.
            const int32_t n = int64_t{height} - y0 < 2 * int64_t{th} ? height - y0 : th;
            if (int rc = turner.Throw({fullW, y0, rw, n}, face, false); rc != RC_SUCCESS) return rc;
            y0 += n;
        }
    if (rh != 0)
        for (int32_t x0 = 0; x0 < fullW; x0 += tw)
            if (int rc = turner.Throw({x0, fullH, tw, rh}, DrawFace(), false); rc != RC_SUCCESS) return rc;
    return RC_SUCCESS;
}

int ThrowTiles(const RowArray &rows, const TileGeometry &g, int32_t pixelBytes) {
    const auto tw = static_cast<int32_t>(g.tileWidth), th = static_cast<int32_t>(g.tileHeight);
    switch (pixelBytes) {
    case 1: return ThrowTiles<1>(rows.rows(), g.width, g.height, tw, th);
    case 2: return ThrowTiles<2>(rows.rows(), g.width, g.height, tw, th);
    case 3: return ThrowTiles<3>(rows.rows(), g.width, g.height, tw, th);
    case 4: return ThrowTiles<4>(rows.rows(), g.width, g.height, tw, th);
    case 6: return ThrowTiles<6>(rows.rows(), g.width, g.height, tw, th);
    case 8: return ThrowTiles<8>(rows.rows(), g.width, g.height, tw, th);
    default: return PLAT_ERR_UNSUPPORTED;
    }
}

int DiceBitmap(BitmapRecord *bitmap, const TileGeometry &g, uint32_t seed, uint32_t flags, uint32_t color) {
    TileWorkingCopy work({.initRecord = true, .finishOnRelease = true});
    if (int rc = work.Prepare(bitmap, g, flags, RECT{0, 0, g.width, g.height}); rc != RC_SUCCESS) return rc;
    RowArray rows;
    if (int rc = ReadRowArray(&rows, work.context(), RECT{0, 0, g.width, g.height}); rc != RC_SUCCESS) return rc;
    PlatSrand(seed != 0 ? seed : PlatTickCount());
    const int32_t pixelBytes = work.pixelStep() * (work.bitsPerSample() / 8);
    if (int rc = ThrowTiles(rows, g, pixelBytes); rc != RC_SUCCESS) return rc;
    if ((flags & TILE_BORDER) != 0)
        DrawTileGrid(rows.rows(), g.width, g.height, g.tileWidth, g.tileHeight, work.pixelStep(),
                     work.bitsPerSample(), color, bitmap->colorOrder);
    if (int rc = work.WriteBack(rows); rc != RC_SUCCESS) return rc;
    return work.Commit(bitmap);
}

bool ArgumentsValid(const RECT &rect, uint32_t sizeA, uint32_t sizeB, uint32_t seed, uint32_t flags) {
    const uint32_t size = flags & kSizeFlags;
    if (size == kSizeFlags || size == 0 || flags == 0 || flags > kHighestFlags) return false;
    const auto w = static_cast<uint32_t>(rect.right - rect.left), h = static_cast<uint32_t>(rect.bottom - rect.top);
    if (sizeA < 1 || sizeA > w || sizeB < 1 || sizeB > h) return false;
    return seed <= kMaxSeed;
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_DiceEffectBitmap(BitmapRecord *bitmap, uint32_t sizeA, uint32_t sizeB, uint32_t seed,
                                          uint32_t flags, uint32_t color) {
    if (int rc = CheckBitmap(bitmap, checks::kNullSizeGreyStorage); rc != RC_SUCCESS) return rc;
    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1); rc != RC_SUCCESS) return rc;
    RECT rect;
    PlatGetRegionBounds(bitmap, nullptr, &rect);
    if (!ArgumentsValid(rect, sizeA, sizeB, seed, flags)) return RC_BAD_PARAMETER;

    const int rc = DiceBitmap(bitmap, MakeTileGeometry(rect, sizeA, sizeB, flags), seed, flags, color);
    orientation.Restore();
    if (rc == RC_SUCCESS) PlatFinishBitmap(bitmap);
    return rc;
}
