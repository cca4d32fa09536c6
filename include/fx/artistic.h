/*
 * fx/artistic.h - artistic filters that imitate media.
 * Included by fx/fx.h, whose opening comment states the principles every
 * export follows.
 * Coordinates: aging, the coloured pencils and the glow filter leave the
 * orientation alone and work in the current view; the diffuse glow sets
 * orientation 1 for the call (it takes no coordinates; its region follows
 * the view).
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

/* ---- Coloured pencil -----------------------------------------------------
 * Turns the picture into something like a coloured-pencil drawing: every
 * sample c is compared with the largest (a) and the smallest (b) value of
 * its channel in the (2 size + 1) square around it (PlatColoredPencilStepA
 * and ...StepB on two copies). With d = max(a - c, c - b) and s =
 * strength / 100, the sample becomes
 *   trunc(s (e (M - c) - c d / M) + c), clamped to 0..M,
 * where M is 255 (8-bit samples) or 65535 (16-bit), e = 0 for d = 0, else
 * 1 / (d / sqrt(c + 1) / k + 1) with k = 3 (8-bit) or 48 (16-bit): small
 * differences whiten, large ones darken, a flat area stays as it is. Every
 * sample of a pixel goes through the rule, a fourth one too.
 *
 * strength: percent, 0..100; 0 changes nothing and returns RC_SUCCESS before
 *   any further check.
 * size: pixels, 0..100, the reach of the neighbourhood; 0 leaves a = b = c,
 *   so nothing changes.
 * Checks: null bitmap (RC_NULL_ARGUMENT), structure size, grey 32 bits, then
 *   strength 0, storage kind, size or strength above 100 (RC_BAD_PARAMETER).
 *   The allocated flag is not tested: an unallocated bitmap fails in the
 *   first copy with the platform's code.
 * Region: the neighbourhoods read the whole bitmap; only pixels inside the
 *   region change. The view orientation is neither read nor changed.
 * Deterministic; draws nothing. Progress: the row puts, 0..100.
 */
FX_EXPORT int FX_API Fx_ColoredPencilBitmap(BitmapRecord *bitmap, uint32_t strength, uint32_t size);

/* ---- Glow filter ---------------------------------------------------------
 * Replaces every sample by the local contrast around it, so edges glow on a
 * dark ground. For each channel, S is the sum of |v - c| over the N x N
 * window of the sample c, rows y - (N - 1) / 2 .. y + N / 2 and columns
 * x - (N - 1) / 2 .. x + N / 2, each clamped to the bitmap (edge samples
 * repeat; an even N reaches one row further down and one column further
 * right). With m = N * N - 1:
 *   8-bit samples:  u = min(255, gain * (S / m)), kept when u > level;
 *   16-bit samples: u = min(65535, gain * S / m), kept when u >= level;
 * else the sample becomes 0. Every sample of a pixel, a fourth one too.
 *
 * windowSize: N, pixels, at least 1; 1 changes nothing (RC_SUCCESS). A
 *   window whose ring of N rows would exceed 2 GiB, or N above 2^24, gives
 *   RC_OUT_OF_MEMORY.
 * gain: any; products are formed without overflow and clamp at the maximum.
 * level: 0..255 on 8-bit samples (grey 8, 24, 32 bits, palette images),
 *   0..4095 on 12-bit grey (scaled to (level << 4) | 0xF), 0..65535 on
 *   16-bit grey, 48 and 64 bits.
 * Checks: null bitmap (RC_NULL_ARGUMENT), structure size, grey 32 bits,
 *   storage kind, N 0 (RC_BAD_PARAMETER), N 1, the level (RC_BAD_PARAMETER).
 * Region: windows read the whole bitmap; only pixels inside the region
 *   change; an empty region reads and writes nothing and succeeds. The view
 *   orientation is neither read nor changed.
 * Deterministic; draws nothing. Progress: the row puts, 0..100.
 */
FX_EXPORT int FX_API Fx_GlowFilterBitmap(BitmapRecord *bitmap, uint32_t windowSize, uint32_t gain,
                                         uint32_t level);

/* ---- Coloured pencil, extended -------------------------------------------
 * Pencil strokes from noise smeared along a direction, under a glowing edge
 * layer (Fx_GlowFilterBitmap of a copy of the image, screened over the
 * strokes with paste 0x601).
 *   PENCIL_EXT_DIRECTED: the image gets noise (firstNoise), the smear
 *     (PlatDirectionalBlur, strokeLength at strokeAngle) and noise again
 *     (secondNoise), then the glow layer over the region's bounds.
 *   PENCIL_EXT_LAYERS (wins over DIRECTED): the image is split in a dark
 *     layer (pixels with a colour sample in 1..127 by its 8-bit value, the
 *     high byte of a 16-bit sample; else black) and a light one (a sample in
 *     128..255); each gets the noise and smear, the dark one at 135 degrees,
 *     the light one at 45, and they are combined by the lighter sample
 *     (paste 0x300) under the glow layer. The caller's record then receives
 *     new storage holding the result (same size, depth, view and region).
 *   PENCIL_EXT_BLEND_SOURCE: after a successful run the source image, copied
 *     before anything else, is averaged back over the result (paste 0x900).
 *
 * glowWindow, glowGain, glowLevel: as Fx_GlowFilterBitmap (window, gain,
 *   level); the level is first checked against 0..255 up to 8 bits per
 *   pixel, 0..4095 at 12, else 0..65535, then by the glow filter itself
 *   (0..255 on 24 and 32 bits).
 * firstNoise, secondNoise: PlatAddNoise amounts, 0..1000 (0: none).
 * strokeLength: pixels, as PlatDirectionalBlur takes it (|L|, 0 and 1 no
 *   smear).
 * strokeAngle: hundredths of a degree, -18000..18000, counter-clockwise from
 *   +x with y up; used (and checked) only in the directed mode.
 * flags: PENCIL_EXT_*; other bits are ignored; neither LAYERS nor DIRECTED
 *   gives RC_BAD_PARAMETER.
 * Checks: with BLEND_SOURCE the source copy first (a null bitmap gives the
 *   copy's RC_NULL_ARGUMENT); the mode; then null bitmap (RC_BAD_PARAMETER),
 *   structure size, storage kind, glow level, first noise, angle, second
 *   noise (RC_BAD_PARAMETER). The allocated flag and grey 32 bits are not
 *   tested; the platform operations refuse what they cannot work on.
 * Region: every inner operation reads the whole bitmap and writes only
 *   inside the region; pixels outside it stay as they were in both modes.
 *   The view orientation is neither read nor changed.
 * Progress: overall percentages between the inner steps, which report
 *   nothing. Directed: 15, 30, 45, 60, 75, 90, 100. Layered: 5, 8, 10, 13,
 *   15, 17, 20, then 20 + 10 y / bottom after each row y of the band split,
 *   33, 35, 38, 40, 43, 45, 48, 50, 53, 85, 90, 95, 100. A stop asked at any
 *   report ends the effect with that code and the callback restored; in the
 *   directed mode the bitmap keeps the steps already done, in the layered
 *   mode it is untouched (the result is given to the caller only after the
 *   last report).
 * Deterministic: PlatAddNoise's grain comes from the pixel positions; no
 *   PlatRand draws.
 */
#define PENCIL_EXT_LAYERS 0x01u
#define PENCIL_EXT_DIRECTED 0x02u
#define PENCIL_EXT_BLEND_SOURCE 0x10u

FX_EXPORT int FX_API Fx_ColoredPencilBitmapExt(BitmapRecord *bitmap, uint32_t glowWindow, uint32_t glowGain,
                                               uint32_t glowLevel, uint32_t firstNoise, int32_t strokeLength,
                                               uint32_t secondNoise, int32_t strokeAngle, uint32_t flags);

/* ---- Diffuse glow --------------------------------------------------------
 * Makes the bright parts of the picture (the dark ones with a negative
 * threshold) glow in a colour. A grey copy of the image (PlatConvertToGray)
 * becomes a mask: with t = threshold * 255 / 1000 (truncated), for t > 0
 * grey levels from 255 - t up are glow sources, for t <= 0 those below -t.
 * The mask is blurred with a Gaussian (PlatMakeGaussKernel, sigma =
 * ((s / 10 + 1) * 2 + 0.5) / 3, s = glowSize / 4 + 50, radius trunc(3
 * sigma): 12 to 62 pixels), down the columns first and then along each
 * row; m is 0 at the sources and 255 far from them. Each pixel of the
 * rectangle is blended toward the colour with weight
 *   j = clamp(255 - m * clearAmount / 1000 - n, 0, 255),
 * n = rand() % (2 A + 1) - A, A = (grain * 255 + 500) / 1000:
 *   sample = (255 - j) * p / 255 + colour * j / 255, each product truncated.
 * A fourth sample is left as it is.
 *
 * threshold: -1000..1000; 0 makes no sources (only the clear amount tints
 *   the image), 1000 makes every pixel a source, -1000 every pixel but
 *   white.
 * clearAmount: 0..1000, how far from the sources the image stays clear of
 *   the colour (1000: untouched there, 0: tinted everywhere).
 * glowSize: 0..1000, the reach of the blur.
 * grain: 0..1000, the amplitude of the random variation of the weight.
 * glowColor: 0x00BBGGRR (16-bit samples take the 8-bit values x 257; a
 *   grey bitmap its level (2R + 5G + B) / 8).
 * Checks: null bitmap (RC_NULL_ARGUMENT), structure size, grey 32 bits,
 *   storage kind, then threshold, clear amount, glow size, grain
 *   (RC_BAD_PARAMETER). There is no value that changes nothing.
 * Region: the column blur thresholds and reads whole columns, so a source
 *   above or below the region glows into it; it writes the mask only inside
 *   the region, and the row blur then reads, beside the region, the grey
 *   copy as it was. Only pixels inside the region change.
 *   Works in orientation 1 and gives the caller's orientation back.
 * Determinism: one PlatRand draw per pixel of the rectangle, row by row, left
 *   to right, also with grain 0; the generator is not seeded, so a caller
 *   who seeds it with PlatSrand gets the same picture again.
 * Progress: 0..50 over the column pass, 51..100 over the rows.
 */
FX_EXPORT int FX_API Fx_DiffuseGlowBitmap(BitmapRecord *bitmap, int32_t threshold, uint32_t clearAmount,
                                          uint32_t glowSize, uint32_t grain, uint32_t glowColor);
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
