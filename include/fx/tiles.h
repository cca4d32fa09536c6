/*
 * fx/tiles.h - tile and mosaic effects.
 * Included by fx/fx.h, whose opening comment states the principles every
 * export follows.
 * Coordinates: dice and puzzle set orientation 1 for the call, so tiles are
 * laid from the processing rectangle's top-left corner in orientation-1
 * (stored) coordinates; regions follow the current view as always.
 */
#ifndef FX_TILES_H
#define FX_TILES_H

#include "fx/platform.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Tile flags ----------------------------------------------------------
 * Shared by the tile effects; each export lists the ones it takes.
 *
 * TILE_SIZE_IN_PIXELS and TILE_SIZE_IN_TILES say how the two size arguments
 * a and b are read; exactly one of them must be set. The tiles cover the
 * processing rectangle (the region's bounds, or the whole bitmap) from its
 * top-left corner. Without TILE_FIT_TO_TILES a partial column and row of
 * tiles may remain along the right and bottom edges.
 *
 * TILE_FIT_TO_TILES first resamples the rectangle (bilinear) to the nearest
 * whole number of tiles, a remainder of at least half a tile (a >> 1)
 * rounding up:
 *   in pixels: width c x a, c = W / a, plus 1 when 0 < W mod a >= a >> 1;
 *   in tiles:  width W - W mod a, or W + (a - W mod a) when
 *              0 < W mod a >= a >> 1, cut into a columns;
 * heights alike with b. The result goes back at the rectangle's top-left
 * corner at that size, clipped to the bitmap (and written only inside the
 * region). Without a region the bitmap itself is resampled to the new
 * size: its width and height change, and stay changed should a later step
 * fail.
 *
 * TILE_BORDER outlines the tiles in the grid colour: lines two pixels wide
 * between tiles and along the top and left edges, and along the bottom and
 * right edges where the rectangle ends on a whole tile. Tiles narrower or
 * lower than 5 pixels get no grid. The colour is 0x00BBGGRR; a grey bitmap
 * is painted with the level (2R + 5G + B + 4) >> 3 (x 257 at 16 bits; on a
 * 12- or 16-bit grey bitmap a colour with bit 0x4000000 set gives its low
 * 16 bits as the level). A fourth sample is kept.
 */
#define TILE_BORDER 0x1u
#define TILE_SIZE_IN_PIXELS 0x10u
#define TILE_SIZE_IN_TILES 0x20u
#define TILE_FIT_TO_TILES 0x100u

/* ---- Dice ----------------------------------------------------------------
 * Cuts the picture into tiles and throws each like a die: a square tile is
 * left alone or turned a quarter clockwise, a half or a quarter
 * counter-clockwise; a tile that is not square, and every partial tile
 * along the right and bottom edges, is left alone, mirrored top-bottom,
 * turned a half, or mirrored left-right. No pixel is lost: every tile keeps
 * its own pixels.
 *
 * sizeA, sizeB: tile width and height in pixels (TILE_SIZE_IN_PIXELS) or the
 *   number of tile columns and rows (TILE_SIZE_IN_TILES); 1 .. W and 1 .. H
 *   of the processing rectangle.
 * seed: 1 .. 500 gives the same throw on every call; 0 seeds from
 *   PlatTickCount.
 * flags: TILE_*; 0 or more than 0x121 is rejected, as is setting both or
 *   neither size flag.
 * color: grid colour for TILE_BORDER.
 * The right-hand partial column is cut into tiles of the tile height, the
 * last one taking the rest (less than twice the height, the corner
 * included).
 * Checks: null bitmap, structure size, grey 32 bits, storage kind, then
 * (in orientation 1) the flags, sizes and seed: RC_BAD_PARAMETER.
 */
FX_EXPORT int FX_API Fx_DiceEffectBitmap(BitmapRecord *bitmap, uint32_t sizeA, uint32_t sizeB,
                                         uint32_t seed, uint32_t flags, uint32_t color);

/* ---- Puzzle --------------------------------------------------------------
 * Cuts the picture into tiles and, like the pieces of a shaken puzzle,
 * moves every whole tile to a random place in the grid; the partial tiles
 * of the right-hand column are shuffled among themselves, and so are those
 * of the bottom row, while the partial corner tile stays. With
 * TILE_SIZE_IN_TILES and no fit, a strip beyond the last partial tile
 * (narrower than a tile) keeps its pixels.
 *
 * sizeA, sizeB: as for dice (1 .. W, 1 .. H).
 * seed: 1 .. 500 for a fixed arrangement; 0 seeds from PlatTickCount.
 * flags: TILE_* and PUZZLE_SHUFFLE; more than 0x123 is rejected, as is
 *   setting both or neither size flag. Without PUZZLE_SHUFFLE the tiles stay
 *   where they are (only the grid, and the fit, apply).
 * color: grid colour for TILE_BORDER.
 * Checks: null bitmap, structure size, grey 32 bits, storage kind, then
 * (in orientation 1) the sizes, seed and flags: RC_BAD_PARAMETER.
 */
#define PUZZLE_SHUFFLE 0x2u

FX_EXPORT int FX_API Fx_PuzzleEffectBitmap(BitmapRecord *bitmap, uint32_t sizeA, uint32_t sizeB,
                                           uint32_t seed, uint32_t flags, uint32_t color);

#ifdef __cplusplus
}
#endif

#endif /* FX_TILES_H */
