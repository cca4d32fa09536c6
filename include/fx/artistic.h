/*
 * fx/artistic.h - artistic filters that imitate media.
 * Included by fx/fx.h, whose opening comment states the principles every
 * export follows.
 */
#ifndef FX_ARTISTIC_H
#define FX_ARTISTIC_H

#include "fx/platform.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Aging ---------------------------------------------------------------
 * Makes the picture look like old film: every pixel of the processing
 * rectangle loses a quarter of its value and gets a little noise; on request
 * the image is marked with straight scratches, single-pixel spots and short
 * random-walk lines, each painted in its colour or inverting the pixels.
 *
 * horizontalScratches, verticalScratches: numbers of scratches.
 * maxScratchLength: pixels, at least 2 when a scratch flag is set; each
 *   scratch is between L - L/2 + 1 and L long, cut at the edge.
 * spotDensity, walkDensity: per mille of the rectangle's pixels, 0..1000.
 *   Density 1000 marks every pixel (walks win over spots) and draws no other
 *   mark.
 * maxWalkLength: steps, not 0 with AGING_WALKS.
 * scratchColor, spotColor, walkColor: 0x00BBGGRR, used with their colour flag.
 * flags: AGING_*; any bit of 0xFF80 gives RC_BAD_PARAMETER, bits above
 *   0xFFFF are ignored.
 * Marks are placed from PlatRand seeded with PlatCalendarTime; without mark
 * flags the generator is not seeded. Checks: null bitmap, structure size,
 * grey 32 bits, storage kind, allocated flag, then the flags and lengths.
 */
#define AGING_VERTICAL_SCRATCHES 0x01u
#define AGING_HORIZONTAL_SCRATCHES 0x02u
#define AGING_SPOTS 0x04u
#define AGING_WALKS 0x08u
#define AGING_SCRATCH_COLOR 0x10u
#define AGING_SPOT_COLOR 0x20u
#define AGING_WALK_COLOR 0x40u

FX_EXPORT int FX_API Fx_AgingBitmap(BitmapRecord *bitmap, uint32_t horizontalScratches,
                                    uint32_t verticalScratches, uint32_t maxScratchLength,
                                    uint32_t spotDensity, uint32_t walkDensity,
                                    uint32_t maxWalkLength, uint32_t scratchColor,
                                    uint32_t spotColor, uint32_t walkColor, uint32_t flags);

/* ---- Dry ------------------------------------------------------------------
 * The flat, blotchy look of dry paint: every pixel of the region bounds (the
 * whole bitmap without a region) becomes the minimum or the maximum of each
 * channel over the N x N window around it, whichever is closer to the pixel:
 * for three-sample pixels closer in luminance (5G + 2R + B + 4) >> 3, the
 * whole pixel taken from the maxima or the minima; for one or four samples
 * sample by sample. A tie takes the minimum. The window spans rows
 * y - (N - 1) / 2 .. y + N / 2 and the same columns around x, the bitmap's
 * edges repeated (an even N reaches one further down and right). With a
 * region only its pixels change; the orientation is neither read nor
 * changed. No random draws; the cost per pixel grows with N, not N^2.
 *
 * windowSize: N, 1 or more; 1 changes nothing. A ring of N rows beyond 2 GB
 *   gives RC_OUT_OF_MEMORY.
 * Checks: null bitmap (RC_BITMAP_NOT_ALLOCATED), structure size, grey 32
 *   bits, storage kind, then RC_BAD_PARAMETER for N = 0.
 */
FX_EXPORT int FX_API Fx_DryBitmap(BitmapRecord *bitmap, uint32_t windowSize);

/* ---- Impressionist ---------------------------------------------------------
 * Breaks the picture into dabs: every pixel of the region bounds (the whole
 * bitmap without a region) takes the colour of a pixel a small random
 * distance along its row, then the colour a small random distance down its
 * column of that scattered picture. The scatter reads rows and columns
 * around the bounds (the bitmap's edges repeat); with a region only its
 * pixels change. Works in view orientation 1 (set for the call when it
 * differs). A fourth sample keeps its own value.
 *
 * horizontal, vertical: reach in pixels and rows, 0..0x7FFFFFFF; an amount m
 *   moves up to m div 2 + 1 right or down and (m - 1) div 2 left or up
 *   (0 counts as 1: up to one right or down). (0, 0) is RC_BAD_PARAMETER,
 *   (1, 1) changes nothing. A window of rows beyond 2 GB gives
 *   RC_OUT_OF_MEMORY.
 * Random draws: PlatRand, unseeded; for each row read, one per pixel of the
 *   bounds' width (horizontal scatter), then, once the window is full, one
 *   per pixel of the vertical scatter: W x (H + 2 (vertical div 2 + 1)) +
 *   W x H draws in all. The parity of a draw picks the side and the rest of
 *   it the distance, so every distance in reach occurs. Seeding with PlatSrand
 *   gives a repeatable picture.
 * Checks: null bitmap (RC_BITMAP_NOT_ALLOCATED), structure size, grey 32
 *   bits, storage kind, then RC_BAD_PARAMETER for (0, 0) and for an amount
 *   above 0x7FFFFFFF.
 */
FX_EXPORT int FX_API Fx_ImpressionistBitmap(BitmapRecord *bitmap, uint32_t horizontal,
                                            uint32_t vertical);

/* ---- Pointillist -----------------------------------------------------------
 * Repaints the region bounds (the whole bitmap without a region) as a field
 * of round dots of radius d with an anti-aliased rim, each in the colour of
 * the picture's pixel at its centre, over a canvas that starts as the
 * picture or as a plain colour. max(W, H)^2 / d^2 centres are drawn (at
 * least 2), a centre that already holds one is passed over. The rectangle is
 * held in memory and written back whole: with a region attached, its pixels
 * outside the region change too; the view orientation is neither read nor
 * changed.
 *
 * radius: d, 1 or more pixels; a dot of more than about 6000 pixels gives
 *   RC_OUT_OF_MEMORY.
 * backgroundColor: 0x00BBGGRR, with POINTILLIST_COLOR_BACKGROUND: on a grey
 *   bitmap the level (5G + 2R + B + 4) / 8, on 16-bit samples x 257.
 * flags: POINTILLIST_IMAGE_BACKGROUND or POINTILLIST_COLOR_BACKGROUND |
 *   POINTILLIST_OVERLAP (later dots cover earlier ones) or
 *   POINTILLIST_INTERSECT (dots meet as domes: a pixel is painted only where
 *   the new dome is at least as high, and a dot's centre keeps its colour).
 *   Bits above 0xFF are ignored.
 * Random draws: PlatRand, unseeded, x then y per centre: seeding with
 *   PlatSrand gives a repeatable picture. A grey pixel is one sample; a
 *   fourth sample keeps its value. Progress through a progress block: 2 %
 *   after the dot, reading to 12, dots to 92, writing to 100.
 * An empty rectangle draws nothing and succeeds. Checks: null bitmap,
 *   structure size, grey 32 bits, storage kind, then RC_BAD_PARAMETER for a
 *   radius of 0 or a flag group that is not one of its values.
 */
#define POINTILLIST_IMAGE_BACKGROUND 0x01u
#define POINTILLIST_COLOR_BACKGROUND 0x02u
#define POINTILLIST_OVERLAP 0x10u
#define POINTILLIST_INTERSECT 0x20u

FX_EXPORT int FX_API Fx_PointillistBitmap(BitmapRecord *bitmap, uint32_t radius,
                                          uint32_t backgroundColor, uint32_t flags);

/* ---- Fragment ---------------------------------------------------------------
 * The picture printed four times with small diagonal shifts: every pixel of
 * the processing rectangle becomes about strength / 400 of the sum of the
 * four pixels offset pixels away along both diagonals, (x -+ d, y +- d) and
 * (x +- d, y +- d), clamped to the rectangle: with P = trunc(t (A + B)) and
 * Q = trunc(t (C + D)) over the two diagonal pairs, t = strength / 200, the
 * sample is (P + Q) >> 1. Works in view orientation 1 (set for the call when
 * it differs, then given back); with a region only its pixels change. Every
 * depth, the same formula on 16-bit samples; a fourth sample keeps its value.
 * No random draws.
 *
 * offset: pixels, any value; -d takes the same four neighbours as d, and an
 *   offset past the rectangle repeats its edges. 0 at strength 100 leaves the
 *   picture as it is.
 * strength: 0..100 percent of the brightness kept (0: black).
 * Checks: null bitmap, structure size, grey 32 bits, then RC_BAD_PARAMETER
 *   for a strength above 100; the allocated flag and the storage kind are
 *   left to the row access.
 */
FX_EXPORT int FX_API Fx_FragmentBitmap(BitmapRecord *bitmap, int32_t offset, uint32_t strength);

#ifdef __cplusplus
}
#endif

#endif /* FX_ARTISTIC_H */
