/*
 * fx/tiles.h - tile and mosaic effects.
 * Included by fx/fx.h, whose opening comment states the principles every
 * export follows.
 * Coordinates: every tile effect sets orientation 1 for its work, so tiles,
 * cells and blocks are laid from the processing rectangle's top-left corner
 * in orientation-1 (stored) coordinates; each export states in which
 * coordinates its centre is checked. Regions follow the current view as
 * always.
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

/* ---- Ring ----------------------------------------------------------------
 * Cuts concentric rings around a centre out of the picture and turns each
 * ring by its own angle, like the rings of a combination lock. Ring i
 * (0 = innermost) holds the pixels at whole distances m from the centre
 * with width x (i + 1) <= m < width x (i + 2) (the outer edge
 * width x (count + 1) belongs to the last ring); each takes the pixel its
 * position turned by the ring's angle lands on. Pixels closer than width
 * or farther than width x (count + 1) keep their place.
 *
 * center: 0 .. width, 0 .. height of the bitmap (view pixels).
 * size: 2 .. D, D the bitmap's diagonal (truncated). With RING_SIZE_WIDTH
 *   the ring width; with RING_SIZE_RADIUS the outer radius of all rings:
 *   width = size / (count + 1), or, when that is below 2, width 2 and
 *   count = size rings. One of the two flags is required.
 * count: 1 .. D / 2 rings.
 * seed: 0 .. 500 for the random angles (whole degrees, one PlatRand draw
 *   per ring, innermost first); 0 seeds from PlatTickCount. The draws are
 *   made, and the generator left where they leave it, also when the rings
 *   miss the rectangle.
 * angle: -18000 .. 18000, 1/100 degree: with RING_PROGRESSIVE ring i turns
 *   by (i + 1) x angle instead of at random.
 * color: fill for a turned position outside the processing rectangle,
 *   unless RING_EDGE_REPLICATE (take the nearest pixel of the rings' box)
 *   or RING_EDGE_KEEP (leave the pixel) is set; DrawTileGrid's colour
 *   rule (grey: (2R + 5G + B + 4) >> 3; x 257 at 16 bits, bit 0x4000000
 *   giving a 16-bit level directly).
 * flags: RING_*, at most 530.
 * Region: the rings are clipped to the region's bounding rectangle, not to
 * the region's shape. A fourth sample keeps its value.
 * Checks: null bitmap, structure size, grey 32 bits, storage kind; then,
 * in orientation 1, RC_BAD_PARAMETER for the centre, seed, flags, angle,
 * size, count, and for neither size flag. Failures later on pass on the
 * platform's code (RC_OUT_OF_MEMORY for an allocation).
 */
#define RING_EDGE_REPLICATE 0x1u
#define RING_EDGE_KEEP 0x2u
#define RING_PROGRESSIVE 0x10u
#define RING_SIZE_WIDTH 0x100u
#define RING_SIZE_RADIUS 0x200u

FX_EXPORT int FX_API Fx_RingEffectBitmap(BitmapRecord *bitmap, POINT center, uint32_t size, uint32_t count,
                                         uint32_t seed, uint32_t color, int32_t angle, uint32_t flags);

/* ---- Glass ---------------------------------------------------------------
 * The picture as seen through a wall of glass blocks: each block shows the
 * picture around its own centre at half size (the source runs twice as
 * fast as the output and falls back a block at each border). Block centres
 * lie on the rectangle's left and top edges and every block after them;
 * the first blocks are half blocks. Near the right and bottom edges, where
 * the source would pass the rectangle, pixels show themselves. A pixel is
 * moved whole, a fourth sample with it. Rows above the rectangle are never
 * read.
 *
 * sizeA: with GLASS_WIDTH_COUNT the number of blocks across, 2 .. W / 2
 *   (block width W / 2 x 2 / sizeA, halves truncated); with
 *   GLASS_WIDTH_SIZE the block width in pixels, 1 .. W / 2. sizeB likewise
 *   down, with GLASS_HEIGHT_COUNT or GLASS_HEIGHT_SIZE.
 * flags: one width and one height flag (0x11, 0x12, 0x21, 0x22); bits
 *   from 16 up are ignored.
 * A block of 1 pixel or less either way changes nothing (RC_SUCCESS): a
 * size of 1, or a negative count. A negative size is rejected.
 * Checks: null bitmap RC_NULL_ARGUMENT, structure size, grey 32 bits,
 * storage kind, allocated flag; then, on the rectangle in orientation 1,
 * RC_BAD_PARAMETER for a size of 0 or beyond half the rectangle, a count
 * below 2 and the flags; the no-op; RC_EMPTY_REGION; RC_BAD_PARAMETER for
 * a block beyond half the rectangle.
 */
#define GLASS_WIDTH_COUNT 0x1u
#define GLASS_WIDTH_SIZE 0x2u
#define GLASS_HEIGHT_COUNT 0x10u
#define GLASS_HEIGHT_SIZE 0x20u

FX_EXPORT int FX_API Fx_GlassEffectBitmap(BitmapRecord *bitmap, int32_t sizeA, int32_t sizeB, uint32_t flags);

/* ---- Mosaic tiles --------------------------------------------------------
 * Lays hand-drawn-looking grout over the picture, as if it were set in
 * tiles: a grid of wavy lines, or wavy circles crossed by jittered rays
 * around a centre. The lines are drawn with a solid pen (smooth curves
 * through every third of their points) on a layer of the background
 * colour, the size of the processing rectangle; every sample v of the
 * rectangle then becomes min(full, x t + x v), x = mix / 100, t the
 * layer's sample (x 257 at 16 bits); a fourth sample is kept. On a grey
 * picture the layer is grey, (2R + 5G + B) / 8. The whole rectangle is
 * mixed, also outside a region's shape. With a shadow bit Fx_AddShadowBitmap
 * then runs with (shadowA, shadowB, 0 for 0x10 or 1 for 0x20) and its
 * progress switched off; its failure is the result.
 *
 * The wobble of the lines comes from PlatRand, which this effect does not
 * seed: the lines depend on earlier draws on the thread (PlatSrand first
 * for a repeatable picture).
 *
 * MosaicTilesParams (48 bytes, structSize 48):
 *   mix         0 .. 100 percent (50: the mean; 100: the sum, clamped; 0:
 *               black).
 *   penWidth    1 .. 15 pixels.
 *   tileWidth   grid: column spacing in pixels, 1 or more; circles: the
 *               angle between rays in degrees, 1 .. 360.
 *   tileHeight  grid: row spacing in pixels, 1 or more; circles: the ring
 *               spacing, 1 .. D, D = trunc(sqrt(W^2 + H^2 + 1)).
 *   centerX, centerY  circles: the centre in the rectangle (0, 0 its top
 *               left), 0 .. W and 0 .. H.
 *   flags       bits 0..3: 0 grid, 1 circles, 2 .. 15 no lines (the plain
 *               background is mixed in); bits 4..5: shadow form 0x10 or
 *               0x20; at most 33. Odd kinds are checked as circles.
 *   shadowA     0 .. 7, shadowB 0 .. 255 when a shadow bit is set.
 *   lineColor, backColor  0x00BBGGRR.
 * The grid's lines lie at 0, tileHeight, 2 tileHeight ... H (and across
 * alike), each 1 .. 5 pixels below (right of) its place.
 * An empty processing rectangle changes nothing (RC_SUCCESS).
 * Checks: null bitmap RC_NULL_ARGUMENT, structure size, grey 32 bits;
 * params null RC_BAD_PARAMETER, its size RC_WRONG_STRUCT_SIZE; then, on
 * the rectangle in orientation 1, RC_BAD_PARAMETER for the fields above.
 */
typedef struct MosaicTilesParams {
    uint32_t structSize; /* 48 */
    uint32_t mix;
    uint32_t penWidth;
    uint32_t tileWidth;
    uint32_t tileHeight;
    int32_t centerX, centerY;
    uint32_t flags;
    uint32_t shadowA, shadowB;
    uint32_t lineColor, backColor;
} MosaicTilesParams;

FX_EXPORT int FX_API Fx_MosaicTilesBitmap(BitmapRecord *bitmap, const MosaicTilesParams *params);

/* ---- Roman mosaic --------------------------------------------------------
 * Redraws the processing rectangle as irregular four-cornered stones set in
 * grout: every stone a filled polygon in the colour of the picture under
 * one of its corners, drawn on a 24-bit layer of grout that then replaces
 * the rectangle (inside a region only; a fourth sample becomes the
 * maximum). With a shadow bit Fx_AddShadowBitmap follows (shadowA,
 * shadowB, 0 for 0x10 or 1 for 0x20) with progress off.
 *
 * flags: bits 0..3 the type, bits 4..5 the shadow form; at most 0x22.
 *   0: stones in rows and columns; stoneWidth 2 .. W / 2, stoneHeight
 *      2 .. H / 2. The step is the stone plus the gap (minus the gap once
 *      the stone reaches half the side less 15); the rest is spread over
 *      the stones and the grid centred (stones of 10 with gap 4 across 200
 *      pixels step by 14 and start 2 pixels in). Each corner wanders
 *      inwards by 1 .. max(gap / 2, 1) pixels; the colour is the picture's
 *      under the first corner.
 *   1: rings of stones around the rectangle's centre out to half its
 *      diagonal; stoneWidth 2 .. R (R = trunc(sqrt(hw^2 + hh^2) + 1) / 2,
 *      hw = W / 2, hh = H / 2) is a stone's arc and depth; the colour is
 *      the picture's under the last corner (the nearest pixel where that
 *      lies outside).
 *   2: rings fitted to the shorter side, as a disc (with a band of grout)
 *      in a field of type-0 stones; both sizes checked. Without room for
 *      one ring there is no disc.
 *   3 .. 15: nothing is drawn (RC_SUCCESS), the gap and shadow still
 *      checked.
 * gap: 1 .. 15 pixels of grout (at least 2 between ring stones).
 * shadowA 0 .. 7, shadowB 0 .. 255 when a shadow bit is set.
 * groutColor: 0x00BBGGRR; grey rows get (2R + 5G + B + 4) >> 3.
 * The stones' wander and the rings' start angles come from PlatRand, which
 * this effect does not seed.
 * Checks: null bitmap RC_NULL_ARGUMENT, structure size, grey 32 bits; then,
 * on the rectangle in orientation 1, RC_BAD_PARAMETER for the flags, the
 * sizes by type, the gap, the shadow arguments, and (types 0 and 2) a
 * stone no wider than the gap where the step would be stone - gap.
 */
FX_EXPORT int FX_API Fx_RomanMosaicBitmap(BitmapRecord *bitmap, uint32_t stoneWidth, uint32_t stoneHeight,
                                          uint32_t gap, uint32_t shadowA, uint32_t shadowB, uint32_t groutColor,
                                          uint32_t flags);

/* ---- Pixelate ------------------------------------------------------------
 * Cuts the processing rectangle into cells and gives every pixel its
 * cell's maximum, minimum or average colour (sample by sample), mixed with
 * its own: s' = ((100 - opacity) x s + opacity x cell) / 100, truncated.
 * Cells are rectangles, or sectors of rings around a centre. Pixels outside
 * a region but inside its bounds count towards their cells but are not
 * changed. A fourth sample is neither counted nor changed. The average is
 * truncated.
 *
 * flags: one mode (bits 0..3), one cell kind, and the size flags:
 *   PIXELATE_RECT_CELLS: sizeA is the cell width in pixels, or with
 *     PIXELATE_WIDTH_COUNT the number of cells across (W / sizeA wide, a
 *     fraction allowed: 3 across 10 pixels gives columns 0-3, 4-6, 7-9);
 *     sizeB likewise the cell height, or with PIXELATE_HEIGHT_COUNT the
 *     number of cell rows. Sizes in pixels beyond the rectangle are clamped
 *     to it; a count beyond it is RC_VALUE_OUT_OF_RANGE.
 *   PIXELATE_POLAR_CELLS: sizeA is the sector angle in degrees (at most
 *     360), or with PIXELATE_WIDTH_COUNT the number of sectors (1 .. 360);
 *     sizeB the ring width in pixels, or with PIXELATE_HEIGHT_COUNT the
 *     number of rings out to the farthest corner D of the rectangle. Ring 0
 *     is one cell; the farthest pixels fall in the last ring. A ring width
 *     beyond D gives one ring over everything. center: pixels of the
 *     view, from one pixel left of and above the rectangle to its right and
 *     bottom edges (RC_VALUE_OUT_OF_RANGE outside).
 *   The size flags must form one valid group: flags & 0xFF300 is
 *   PIXELATE_WIDTH_COUNT or PIXELATE_WIDTH_SIZE, or flags & 0xFFC00 is
 *   PIXELATE_HEIGHT_SIZE or PIXELATE_HEIGHT_COUNT; bits 12 .. 19 fail both.
 *   Only the two COUNT flags change the arithmetic.
 * sizeA, sizeB: above 0 (RC_VALUE_OUT_OF_RANGE otherwise).
 * opacity: 0 .. 100; 0 returns RC_SUCCESS at once. Rectangular cells with
 *   sizeA = sizeB = 1 and no PIXELATE_WIDTH_COUNT change nothing either.
 * Tables too large to hold (ring counts by the million) give
 * RC_OUT_OF_MEMORY.
 * Checks: null bitmap RC_BITMAP_NOT_ALLOCATED, allocated flag, structure
 * size, grey 32 bits, storage kind; RC_BAD_PARAMETER for the size flags,
 * the cell kind; opacity 0 returns; RC_BAD_PARAMETER for opacity above 100
 * or a mode above 2; then, in orientation 1, RC_EMPTY_REGION for an empty
 * region, RC_VALUE_OUT_OF_RANGE for a size of 0 or less, a count beyond the
 * rectangle (or 360 sectors) and a polar centre outside.
 */
#define PIXELATE_MAX 0x0u
#define PIXELATE_MIN 0x1u
#define PIXELATE_AVERAGE 0x2u
#define PIXELATE_RECT_CELLS 0x10u
#define PIXELATE_POLAR_CELLS 0x20u
#define PIXELATE_WIDTH_COUNT 0x100u
#define PIXELATE_WIDTH_SIZE 0x200u
#define PIXELATE_HEIGHT_COUNT 0x400u
#define PIXELATE_HEIGHT_SIZE 0x800u

FX_EXPORT int FX_API Fx_PixelateBitmap(BitmapRecord *bitmap, int32_t sizeA, int32_t sizeB, uint32_t opacity,
                                       POINT center, uint32_t flags);

#ifdef __cplusplus
}
#endif

#endif /* FX_TILES_H */
