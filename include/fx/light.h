/*
 * fx/light.h - light and shading.
 * Included by fx/fx.h, whose opening comment states the principles every
 * export follows.
 */
#ifndef FX_LIGHT_H
#define FX_LIGHT_H

#include "fx/platform.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Vignette ------------------------------------------------------------
 * Fades the picture towards a colour by each pixel's distance from a
 * centre, measured as a square, a rectangle, a circle or an ellipse. The
 * shape's size and the amount give an inner and an outer outline; a power
 * curve shapes the fade across the band between them.
 *
 * Record fields:
 *   structSize  sizeof(VignetteParams), 36.
 *   centerX, centerY  the centre, bitmap pixels of orientation 1; each
 *               0 .. W and 0 .. H, where W x H is the size of the processing
 *               rectangle (the region's bounds, or the bitmap) as the
 *               caller's view has it. Distances run from the centre to the
 *               pixel's column and row of the bitmap, not of the rectangle.
 *   amount      -100 .. 100. A = |amount| / 100 sets the width of the band,
 *               the sign its direction (below).
 *   softness    0 .. 100: the fade curve's exponent p = q / 100 with
 *               q = 50 for 0, else softness x 451 / 101 + 50 (0.5 .. 4.96).
 *   sizeX       square half-side, rectangle half-width, circle radius or
 *               ellipse semi-axis across, pixels (any value; an ellipse
 *               semi-axis of 0 counts as 1).
 *   sizeY       rectangle half-height or ellipse semi-axis down; not read by
 *               the square and the circle.
 *   color       0x00BBGGRR faded in; a grey bitmap takes the level
 *               (2R + 5G + B + 4) >> 3, 16-bit samples the value x 257.
 *   shape       VIGNETTE_SQUARE, _RECTANGLE, _CIRCLE or _ELLIPSE, with
 *               VIGNETTE_OUTWARD or not; at most 19. Shapes 4 .. 15 (and
 *               20 .. 31 never reach them) change nothing.
 *
 * Outlines: without VIGNETTE_OUTWARD the outer outline is the size and the
 * inner one (1 - A) x size; with it the inner outline is the size and the
 * outer (1 + A) x size (the circle truncates both to whole pixels). The
 * band position r runs from 0 on the inner outline to 1 on the outer one:
 *   square     r = (max(|dx|, |dy|) - inner) / band
 *   rectangle  r = max(|dx| - innerX, |dy| - innerY) / band, band the larger
 *              of the two widths
 *   circle     r = (trunc(distance) - inner) / band
 *   ellipse    e = dx^2 / sizeX^2 + dy^2 / sizeY^2, inner outline
 *              e = 1 - A (A = 0 counts as 0.001), outer e = 1,
 *              r = (e - (1 - A)) / A
 * A band of 0 counts as 1, and an r below 0 (a pixel just outside a
 * fractional inner outline) as 0.
 *
 * Weight R = r'^p, and every colour sample v becomes R C + (1 - R) v for a
 * positive amount, (1 - R) C + R v otherwise (double, clamped to the
 * sample range, truncated; a fourth sample keeps its value):
 *   mode        amount  inside      band    beyond the outer outline
 *   plain       > 0     unchanged   r' = r  unchanged (only the band fades)
 *   plain       < 0     colour      r' = r  unchanged
 *   plain       0       colour      r' = r  square, rectangle: r' = r (the
 *                                           fade runs on to the clamp);
 *                                           circle: unchanged
 *   OUTWARD     > 0     unchanged   r' = r  colour (the classic vignette)
 *   OUTWARD     <= 0    unchanged   r' = r  unchanged
 * The ellipse counts its outer outline itself (r = 1) as beyond it; with
 * amount 0 it takes R = e^p everywhere, in either mode (colour at the
 * centre, the picture on the outline and fading on past it).
 *
 * Checks: null bitmap (RC_NULL_ARGUMENT), structure size, grey 32 bits (the
 * storage kind is not tested), null record (RC_BAD_PARAMETER), record size
 * (RC_WRONG_STRUCT_SIZE), shape above 19, then centerX, centerY, amount and
 * softness out of range (RC_BAD_PARAMETER). Only pixels inside the region
 * change. Progress runs from 1 to 100 percent. The record is only read.
 */
typedef struct VignetteParams {
    uint32_t structSize; /* 36 */
    int32_t centerX;
    int32_t centerY;
    int32_t amount;
    uint32_t softness;
    uint32_t sizeX;
    uint32_t sizeY;
    uint32_t color;
    uint32_t shape;
} VignetteParams;

typedef char fx_vignette_params_is_36_bytes[(sizeof(VignetteParams) == 36) ? 1 : -1];

#define VIGNETTE_SQUARE 0u
#define VIGNETTE_RECTANGLE 1u
#define VIGNETTE_CIRCLE 2u
#define VIGNETTE_ELLIPSE 3u
#define VIGNETTE_OUTWARD 0x10u

FX_EXPORT int FX_API Fx_VignetteBitmap(BitmapRecord *bitmap, const VignetteParams *params);

#ifdef __cplusplus
}
#endif

#endif /* FX_LIGHT_H */
