/*
 * fx/draw.h - shapes and shadows drawn onto the image.
 * Included by fx/fx.h, whose opening comment states the principles every
 * export follows. Neither export draws random numbers, and neither reads or
 * changes the view orientation: both work in the current view's
 * coordinates.
 */
#ifndef FX_DRAW_H
#define FX_DRAW_H

#include "fx/platform.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Draw star -----------------------------------------------------------
 * Draws a shaded, anti-aliased star: n points on an ellipse, inner vertices
 * on a smaller concentric one. Every arm is split by a ridge into two
 * facets, one painted in colorA and the other in colorB, shaded like a
 * bevelled solid: a gradient along the arm, one across each facet, and an
 * outline that keeps part of the shading. The star is rendered as blend
 * weights into a working bitmap of the processing rectangle's size, then
 * the two colours are blended into the image by those weights.
 *
 * Region: the star is clipped to the region's bounding rectangle, not to
 * the region's shape (every pixel of the rectangle may change). Samples
 * blended: the grey sample, or blue, green and red; a fourth sample is kept.
 *
 * DrawStarParams, field by field:
 *   structSize     not read.
 *   x, y           centre, pixels of the current view; inside the
 *                  processing rectangle, its right and bottom edges included.
 *   points         number of points n, 1 or more.
 *   width, height  size of the ellipse through the tips, pixels; the radii
 *                  are A = (width + 1) / 2 and B = (height + 1) / 2 taken
 *                  unsigned. A width or height of 0 or -1 gives a radius of
 *                  0: no star, nothing drawn, RC_SUCCESS. Other negative
 *                  sizes wrap to radii near 2^31 (a star far larger than the
 *                  image, of which the rectangle shows a part).
 *   innerRadius    inner vertices, percent of the outer radii, 0 .. 100.
 *   rotation       turn of the star inside its ellipse, 1/100 degree,
 *                  -36000 .. 36000 (negative values turn as value + 36000).
 *   tilt           turn of the whole star, 1/100 degree, -36000 .. 36000.
 *   radialShade    gradient along each arm, percent, -100 .. 100; the sign
 *                  picks which end is dark.
 *   ridgePosition  ridge between the two facets, percent of the tip angle,
 *                  -100 .. 100 (0: on the arm's axis).
 *   facetShade     gradient across each facet, percent, -100 .. 100.
 *   edgeShade      how much of the shading the outline keeps, percent,
 *                  -100 .. 100 (100: the outline is drawn at full strength).
 *   colorA, colorB facet colours, 0x00BBGGRR, converted to the bitmap's
 *                  samples as PlatColorToSamples does (grey: (2R + 5G + B)
 *                  / 8; 16-bit samples: x 257).
 *   opacity        strength, percent, any value: the weight scale is
 *                  v = (opacity * 255 / 100) mod 256, truncated, the
 *                  remainder taking the sign of the product (opacity 100
 *                  gives 255, 101 gives 1). 0 changes nothing, and so does a
 *                  negative scale (v <= 0).
 *   flags          0 (the arms are built around the inner vertices),
 *                  STAR_POINTED (around the tips) or STAR_POINTED |
 *                  STAR_FILL_CENTRE (and the centre is filled); nothing else.
 * The star has no no-op value. Its tables hold one record per point and one
 * entry per outline sample; a star whose tables would pass 256 MiB (points
 * by the million) returns RC_OUT_OF_MEMORY.
 * Progress: ten steps per row of the rectangle (the ridge pass, eight for
 * the shading, the blend's row puts).
 * Checks: null bitmap RC_NULL_ARGUMENT, structure size, grey 32 bits,
 * storage kind; then RC_BAD_PARAMETER for: params null, the centre, points
 * 0, innerRadius, rotation and tilt, the four shades, flags. An empty
 * processing rectangle draws nothing (RC_SUCCESS).
 */
#define STAR_POINTED 0x01u
#define STAR_FILL_CENTRE 0x10u

typedef struct DrawStarParams {
    uint32_t structSize; /* not read */
    int32_t x, y;
    uint32_t points;
    int32_t width, height;
    uint32_t innerRadius;
    int32_t rotation, tilt;
    int32_t radialShade, ridgePosition, facetShade, edgeShade;
    uint32_t colorA, colorB;
    int32_t opacity;
    uint32_t flags;
} DrawStarParams;

FX_EXPORT int FX_API Fx_DrawStarBitmap(BitmapRecord *bitmap, const DrawStarParams *params);

/* ---- Add shadow ----------------------------------------------------------
 * Gives the image a relief: every sample of the processing rectangle gets a
 * directional difference of the 3 x 3 neighbourhood around its pixel added,
 * so that edges facing one of eight directions brighten and those facing
 * the other way darken. Samples below the threshold stay as they are, so
 * dark grout or background stays flat.
 *
 * direction 0 .. 7. With P the row above, C the row itself and N the row
 * below, and x - 1, x, x + 1 the columns, the difference d is:
 *   0: 2 C(x+1) + P(x+1) - 2 C(x-1) - P(x-1)
 *   1: 2 P(x+1) + P(x) + C(x+1) - 2 N(x-1) - N(x) - C(x-1)
 *   2: 2 P(x) + P(x-1) + P(x+1) - 2 N(x) - N(x-1) - N(x+1)
 *   3: 2 P(x-1) + P(x) + C(x-1) - 2 N(x+1) - N(x) - C(x+1)
 *   4 .. 7: the negatives of 0 .. 3.
 * A positive d brightens: direction 2 lights the pixels just below a
 * bright shape and darkens its top row.
 * Rows and columns beyond the bitmap repeat its edge pixels. The
 * neighbours are the bitmap's pixels: at a region's edge they include
 * pixels outside the region.
 * threshold: a sample (graySource 1: the pixel's first sample, blue on
 *   colour) below it is left alone. Compared with the row samples as they
 *   are; at most 4095 on 12-bit grey (whose row samples span 0 .. 65535),
 *   65535 on 16-bit grey, 48 and 64 bits, 255 on every other depth.
 * graySource 0: each channel's difference is added to that channel (a
 *   fourth sample too); 1: the difference of the grey image, (2R + 5G + B)
 *   / 8, is added to every sample of the pixel, the fourth included.
 * Results are clamped to the sample range. Region: only its pixels change.
 * Checks: null bitmap RC_NULL_ARGUMENT, structure size, grey 32 bits,
 * storage kind; then RC_BAD_PARAMETER for the threshold, then for the
 * direction or graySource.
 */
FX_EXPORT int FX_API Fx_AddShadowBitmap(BitmapRecord *bitmap, uint32_t direction, uint32_t threshold,
                                        uint32_t graySource);

#ifdef __cplusplus
}
#endif

#endif /* FX_DRAW_H */
