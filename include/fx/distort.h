/*
 * fx/distort.h - geometric distortions: inverse-mapped warps sampled from rows held in memory.
 * Included by fx/fx.h, whose opening comment states the principles every
 * export follows.
 * Coordinates: every warp here sets orientation 1 for the call, so its
 * centres and points are in the bitmap's orientation-1 (stored) coordinates,
 * not the caller's view; regions follow the current view as always.
 */
#ifndef FX_DISTORT_H
#define FX_DISTORT_H

#include "fx/platform.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Edge modes ----------------------------------------------------------
 * In the low four bits of the flags (or the edge-mode argument) of the warps:
 * what an output pixel gets when its source position falls outside the area
 * the effect may sample. Other values give RC_BAD_PARAMETER.
 */
#define EDGE_FILL_COLOR 0u /* the effect's fill colour */
#define EDGE_REPEAT 1u     /* the source position is clamped to the nearest edge */
#define EDGE_NO_CHANGE 2u  /* the pixel keeps its value */

/* ---- Swirl ----------------------------------------------------------------
 * Twists the picture around a centre: inside the ellipse inscribed in the
 * processing rectangle every pixel takes its colour from the same circle
 * around the centre, turned by (angle / 180) * ln(R / r) radians, r being
 * its distance from the centre and R the ellipse radius in that direction.
 * Pixels outside the ellipse, and the centre pixel, keep their values.
 *
 * angle: strength, any value but 0 (0 leaves the bitmap untouched); the sign
 *   gives the direction of the turn.
 * centre: bitmap coordinates, from one pixel left of and above the
 *   processing rectangle to its right and bottom edges inclusive, else
 *   RC_VALUE_OUT_OF_RANGE.
 * Source positions are clamped to the rectangle. An empty rectangle has
 * nothing to twist (RC_SUCCESS). Checks: null bitmap, allocated flag,
 * structure size, grey 32 bits, storage kind, then the centre.
 */
FX_EXPORT int FX_API Fx_SwirlBitmap(BitmapRecord *bitmap, int32_t angle, POINT centre);

/* ---- Spherize -------------------------------------------------------------
 * Wraps the picture around a sphere (positive amount: a bulge) or presses it
 * into one (negative: a pinch) inside the ellipse inscribed in the
 * processing rectangle, centred on a chosen point. Each pixel inside takes
 * its colour from its own direction at a remapped distance; pixels outside
 * the ellipse keep their values.
 *
 * amount: -500..500, the strength |amount| / 100; 0 leaves the bitmap as it is.
 * centre: as for Fx_SwirlBitmap.
 * fillColor: 0x00BBGGRR, for EDGE_FILL_COLOR.
 * flags: edge mode in bits 0x0F for sources outside the rectangle, and
 *   SPHERIZE_CLIP_INNER: with a bulge, a remapped distance at or below zero
 *   counts as outside (with EDGE_FILL_COLOR the centre pixel itself is
 *   filled by its row neighbours and keeps nothing of its own; EDGE_REPEAT
 *   samples the centre). Other bits of 0xF0 give RC_BAD_PARAMETER; bits
 *   above 0xFF are ignored.
 * A direction in which the ellipse has radius 0 (a rectangle one or two
 * pixels wide or high) leaves its pixels unchanged. Checks: null bitmap,
 * allocated flag, structure size, grey 32 bits, storage kind, amount,
 * empty rectangle (RC_EMPTY_REGION), centre, flags.
 */
#define SPHERIZE_CLIP_INNER 0x10u

FX_EXPORT int FX_API Fx_SpherizeBitmap(BitmapRecord *bitmap, int32_t amount, POINT centre, uint32_t fillColor,
                                       uint32_t flags);

/* ---- Cylinder -------------------------------------------------------------
 * Wraps the picture around a cylinder (positive amount) or presses it into a
 * hollow one (negative): every row (CYLINDER_HORZ) or column (CYLINDER_VERT)
 * of the processing rectangle is remapped along its own length around the
 * rectangle's centre column (row), which stays in place.
 *
 * amount: -100..100, the strength |amount| / 100; 0 leaves the bitmap as it is.
 * type: CYLINDER_HORZ or CYLINDER_VERT, else RC_BAD_PARAMETER (after the
 *   empty-rectangle test).
 * Sources are clamped to the rectangle. A rectangle one pixel wide (high,
 * for CYLINDER_VERT) is left unchanged. Checks: null bitmap, allocated
 * flag, structure size, grey 32 bits, storage kind, amount, empty
 * rectangle, type.
 */
#define CYLINDER_HORZ 0u
#define CYLINDER_VERT 1u

FX_EXPORT int FX_API Fx_CylindricalBitmap(BitmapRecord *bitmap, int32_t amount, uint32_t type);

/* ---- Bending --------------------------------------------------------------
 * Bends the picture over a sphere or a cylinder whose radius D is half the
 * processing rectangle's diagonal: BEND_RADIAL around the centre (as
 * Fx_SpherizeBitmap on a circle of radius D), BEND_HORZ and BEND_VERT move
 * pixels only along their row or column, by the same radial remapping
 * around the rectangle's middle. Pixels farther than D from the centre keep
 * their values.
 *
 * amount: -500..500, the strength |amount| / 100; 0 leaves the bitmap as it is.
 * centre: as for Fx_SwirlBitmap; checked for every type, used by BEND_RADIAL.
 * fillColor: 0x00BBGGRR, for EDGE_FILL_COLOR.
 * flags: edge mode in bits 0x0F; BEND_CLIP_INNER (as SPHERIZE_CLIP_INNER);
 *   the type in bits 0xF00. Other bits of 0xF0, or another type, give
 *   RC_BAD_PARAMETER; bits above 0xFFF are ignored.
 * A rectangle of at most two pixels each way (D = 0) is left unchanged.
 * Checks: null bitmap, allocated flag, structure size, grey 32 bits,
 * storage kind, amount, empty rectangle, centre, flags, type.
 */
#define BEND_CLIP_INNER 0x10u
#define BEND_RADIAL 0x000u
#define BEND_HORZ 0x100u
#define BEND_VERT 0x200u

FX_EXPORT int FX_API Fx_BendingBitmap(BitmapRecord *bitmap, int32_t amount, POINT centre, uint32_t fillColor,
                                      uint32_t flags);

/* ---- Polar ----------------------------------------------------------------
 * Converts the processing rectangle between rectangular and polar
 * coordinates around its middle. By default the rectangle is read as a
 * polar picture (columns are angles, a full turn across the width; rows are
 * distances, the full height reaching half the smaller side) and wrapped
 * around the middle; with POLAR_UNWRAP the picture around the middle is
 * unrolled into such a rectangle.
 *
 * fillColor: 0x00BBGGRR, for EDGE_FILL_COLOR.
 * flags: edge mode in bits 0x0F for sources outside the rectangle;
 *   bits 0xF0 are 0 or POLAR_UNWRAP, else RC_VALUE_OUT_OF_RANGE; bits above
 *   0xFF are ignored.
 * A rectangle one pixel wide or high is left unchanged in both directions.
 * Checks: null bitmap, allocated flag, structure size, grey 32 bits,
 * storage kind, direction, edge mode, empty rectangle.
 */
#define POLAR_UNWRAP 0x10u

FX_EXPORT int FX_API Fx_PolarBitmap(BitmapRecord *bitmap, uint32_t fillColor, uint32_t flags);

/* ---- Punch ----------------------------------------------------------------
 * Punches the picture in (positive amount: gathered towards the centre) or
 * pulls it out (negative: pushed outwards) inside the ellipse inscribed in
 * the processing rectangle, around a chosen centre.
 *
 * amount: -500..500, the strength |amount| / 100; 0 leaves the bitmap as it is.
 * falloff: 0..1000; with a positive amount, how fast the pull builds up with
 *   the distance (0 then leaves the bitmap as it is).
 * centre: as for Fx_SwirlBitmap. fillColor: 0x00BBGGRR, for EDGE_FILL_COLOR.
 * flags: edge mode in bits 0x0F; PUNCH_CLIP_INNER: with a negative amount a
 *   remapped distance at or below zero counts as outside. Other bits of
 *   0xF0 give RC_BAD_PARAMETER; bits above 0xFF are ignored.
 * As with Fx_SpherizeBitmap, directions of ellipse radius 0 keep their
 * pixels. Checks: null bitmap, allocated flag, structure size, grey 32
 * bits, storage kind, amount and falloff, flags, empty rectangle, centre.
 */
#define PUNCH_CLIP_INNER 0x10u

FX_EXPORT int FX_API Fx_PunchBitmap(BitmapRecord *bitmap, int32_t amount, uint32_t falloff, POINT centre,
                                    uint32_t fillColor, uint32_t flags);

/* ---- Ripple ---------------------------------------------------------------
 * Throws concentric ripples around a centre like a stone dropped into water:
 * every pixel of the processing rectangle is shifted along the line through
 * the centre by amplitude * sin(r * 2 pi * period / maxR + phase) /
 * (1 + r * damping / (10 maxR)), r its distance from the centre and maxR the
 * distance to the rectangle's farthest corner.
 *
 * amplitude: largest shift in pixels, at least 0 (0 leaves the bitmap as it is).
 * period: waves between the centre and the farthest corner, at least 1.
 * phase: hundredths of a degree, -36000..36000.
 * damping: 0..1000; at the farthest corner the wave is divided by
 *   1 + damping / 10.
 * centre: as for Fx_SwirlBitmap. fillColor: 0x00BBGGRR, for EDGE_FILL_COLOR.
 * edgeMode: EDGE_FILL_COLOR, EDGE_REPEAT or EDGE_NO_CHANGE (the whole
 *   argument), else RC_BAD_PARAMETER.
 * Checks: null bitmap, allocated flag, structure size, grey 32 bits,
 * storage kind, edge mode, amplitude 0, the ranges, empty rectangle, centre.
 */
FX_EXPORT int FX_API Fx_RippleBitmap(BitmapRecord *bitmap, int32_t amplitude, int32_t period, int32_t phase,
                                     uint32_t damping, POINT centre, uint32_t fillColor, uint32_t edgeMode);

/* ---- Wave -----------------------------------------------------------------
 * Ripples the picture with two periodic waves laid along a direction: the
 * wave along the direction (strength xPercent) shifts pixels across it, the
 * wave across the direction (strength yPercent) shifts pixels along it.
 * Each output pixel of the processing rectangle is blended from the four
 * pixels around its source with integer weights in hundredths of a pixel
 * (divided by 9990 on 8-bit samples, by 10000 on 16-bit ones).
 *
 * amplitude: wave height; the largest shift of one wave is
 *   trunc(amplitude * 0.707) * 0.707 pixels. 0 and 1 leave the bitmap as it is.
 * wavelength: the wave length in percent of the turned rectangle, 1..100;
 *   with WAVE_LENGTH_IS_COUNT the number of waves across it, any positive
 *   number. 0 leaves the bitmap as it is.
 * angle: direction in hundredths of a degree, -18000..18000; a negative
 *   angle acts as angle + 18000.
 * yPercent, xPercent: 0..100, the strengths of the two waves. Both 0 keep
 *   every pixel but those of the bitmap's last column, which take their left
 *   neighbour's value.
 * fillColor: 0x00BBGGRR for EDGE_FILL_COLOR, converted as PlatColorToSamples
 *   does (x 257 on 16-bit samples, (2R + 5G + B) / 8 on grey ones).
 * flags: edge mode in bits 0x0F (sources beyond the bitmap's columns 0..W or
 *   rows 0..H); WAVE_LENGTH_IS_COUNT; the shape in bits 0xF00. Other bits of
 *   0xF0 give RC_BAD_PARAMETER, bits above 0xFFF are ignored.
 * Sources are read from the whole bitmap, also outside a region. An empty
 * rectangle leaves the bitmap as it is (RC_SUCCESS). Checks: null bitmap
 * (RC_BITMAP_NOT_ALLOCATED; the allocated flag is not tested), structure
 * size, grey 32 bits, storage kind, the no-op amplitude or wavelength, then
 * the ranges and flags (RC_BAD_PARAMETER).
 */
#define WAVE_LENGTH_IS_COUNT 0x10u
#define WAVE_SINE 0x000u
#define WAVE_COSINE 0x100u
#define WAVE_SQUARE 0x200u
#define WAVE_TRIANGLE 0x300u

FX_EXPORT int FX_API Fx_WaveBitmap(BitmapRecord *bitmap, uint32_t amplitude, uint32_t wavelength, int32_t angle,
                                   uint32_t yPercent, uint32_t xPercent, uint32_t fillColor, uint32_t flags);

/* ---- Radial wave ----------------------------------------------------------
 * Turns every pixel of the processing rectangle about a centre by
 * sin(r * k + phase) * trunc(amplitude * 90 / 100) degrees, r its distance
 * from the centre, so that concentric rings twist back and forth. k makes
 * the waves fit the distance D from the centre to the farthest corner of the
 * rectangle grown by one pixel: 2 pi * periods / (D - 1).
 *
 * amplitude: 0..100, the largest turn in percent of 90 degrees; 0 and 1
 *   leave the bitmap as it is. It also sets the rows held in memory.
 * wavelength: not 0; the wave length in percent of D, or with
 *   WAVE_LENGTH_IS_COUNT the number of waves from the centre to the corner.
 * phase: hundredths of a degree, -36000..36000.
 * centre: bitmap coordinates, from one pixel left of and above the
 *   rectangle to its right and bottom edges inclusive, else RC_BAD_PARAMETER.
 * fillColor: 0x00BBGGRR for EDGE_FILL_COLOR, converted as PlatColorToSamples
 *   does. flags: edge mode in bits 0x0F (sources beyond the bitmap's columns
 *   0..W or rows 0..H); WAVE_LENGTH_IS_COUNT; other bits of 0xF0 give
 *   RC_BAD_PARAMETER, bits above 0xFF are ignored.
 * Pixels are blended from the four around the source with integer weights in
 * hundredths (divided by 9990 on 8-bit samples, 10000 on 16-bit ones), read
 * from the whole bitmap, also outside a region. The centre pixel keeps its
 * value. A bitmap one row high, or an empty rectangle, is left as it is.
 * Checks: null bitmap (RC_BITMAP_NOT_ALLOCATED; the allocated flag is not
 * tested), structure size, grey 32 bits, storage kind, amplitude and
 * wavelength, the no-op amplitude, phase, centre, flags (RC_BAD_PARAMETER).
 */
FX_EXPORT int FX_API Fx_RadWaveBitmap(BitmapRecord *bitmap, uint32_t amplitude, uint32_t wavelength, int32_t phase,
                                      POINT centre, uint32_t fillColor, uint32_t flags);

/* ---- Zig-zag --------------------------------------------------------------
 * Concentric zig-zag ripples around a centre, in one of two ways.
 * ZIGZAG_ROTATE turns every pixel of the processing rectangle about the
 * centre by sin(r * k + phase) * trunc(amplitude * 90 / 100) degrees, r its
 * distance, k = 2 pi * wavelength / (d - 1) with d the distance to the
 * rectangle's nearest corner, the turn fading by e * damping / 1000 with the
 * elliptical distance e (1 on the ellipse inscribed in the rectangle).
 * ZIGZAG_SHIFT moves every pixel inside that ellipse diagonally by
 * sin(v * kk + phase) * trunc(amplitude * 0.707) / 2 * (1000 - v * damping /
 * 1000) / 1000 pixels, v the elliptical distance in per mille and kk =
 * (half the rectangle's diagonal) * wavelength / 100000 * pi / 2; pixels
 * outside the ellipse keep their values.
 *
 * amplitude: ZIGZAG_ROTATE 0..100, the largest turn in percent of 90
 *   degrees; ZIGZAG_SHIFT any value (about three times the largest shift).
 *   0 leaves the bitmap as it is, and so does a shift amplitude of 1.
 * damping: 0..1000 per mille. wavelength: not 0, the ripple frequency.
 * phase: hundredths of a degree, -36000..36000.
 * centre: bitmap coordinates, from one pixel left of and above the
 *   rectangle to its right and bottom edges inclusive, else RC_BAD_PARAMETER.
 *   With ZIGZAG_ROTATE a rectangle corner at distance 1 from the centre
 *   gives RC_BAD_PARAMETER (the ripples would be infinitely dense).
 * fillColor: 0x00BBGGRR for EDGE_FILL_COLOR, converted as PlatColorToSamples
 *   does. flags: edge mode in bits 0x0F (sources beyond the bitmap's columns
 *   0..W or rows 0..H); the type in bits 0xF0; bits above 0xFF are ignored.
 * Pixels are blended from the four around the source with integer weights in
 * hundredths divided by 9990 at both sample widths; the rotating way blends
 * grey pixels between the two rows only. Sources are read from the whole
 * bitmap, also outside a region. An empty rectangle is left as it is.
 * Checks: null bitmap (RC_NULL_ARGUMENT; the allocated flag is not tested),
 * structure size, grey 32 bits, storage kind, wavelength 0, the no-op
 * amplitude, damping and phase, centre, flags and the rotating amplitude, the
 * no-op window, the nearest corner.
 */
#define ZIGZAG_ROTATE 0x00u
#define ZIGZAG_SHIFT 0x10u

FX_EXPORT int FX_API Fx_ZigZagBitmap(BitmapRecord *bitmap, uint32_t amplitude, uint32_t damping, uint32_t wavelength,
                                     int32_t phase, POINT centre, uint32_t fillColor, uint32_t flags);
/* ---- Free radial bend -----------------------------------------------------
 * Moves every pixel of the processing rectangle along the line through a
 * centre by a curve of the distance: the pixel at distance r from the centre
 * shows the picture at distance r + d(r) in the same direction. d is the
 * curve stretched from the centre (its first value) to the rectangle's
 * farthest corner (its last), linearly between neighbouring values, times
 * scale / 1000 pixels. A positive d pulls the picture inwards, a negative
 * one pushes it outwards.
 *
 * curve, curveLength: curveLength >= 1 values in thousandths; a null curve
 *   or curveLength <= 0 gives RC_BAD_PARAMETER. One value is a constant.
 * scale: pixels that a curve value of 1000 stands for (unsigned); 0 leaves
 *   the bitmap untouched.
 * centerX, centerY: bitmap coordinates, from one pixel left of and above the
 *   rectangle to its right and bottom edges inclusive, else
 *   RC_VALUE_OUT_OF_RANGE.
 * fillColor: 0x00BBGGRR, for EDGE_FILL_COLOR; on a bitmap of colour order 2
 *   it becomes the grey (2R + 5G + B) / 8.
 * flags: edge mode in bits 0x0F for sources outside the rectangle;
 *   FREERADBEND_CLIP_CENTRE: a displaced distance at or below 0 counts as
 *   outside: EDGE_NO_CHANGE keeps the pixel, EDGE_REPEAT samples the centre,
 *   EDGE_FILL_COLOR fills it (the centre pixel itself is filled by its row
 *   neighbours). Without it a negative displaced distance samples across
 *   the centre. Other bits of 0xF0 give RC_BAD_PARAMETER; bits above 0xFF
 *   are ignored.
 * Rows come from a window of 2 * scale + 1 rows around the output row (all
 *   of the rectangle when that is as tall): a curve beyond -1000..1000 that
 *   reaches farther samples the window's first or last row.
 * Checks: null bitmap (RC_NULL_ARGUMENT), structure size, grey 32 bits,
 * storage kind, allocated flag, curve, scale 0, empty rectangle
 * (RC_EMPTY_REGION), centre, flags.
 */
#define FREERADBEND_CLIP_CENTRE 0x10u

FX_EXPORT int FX_API Fx_FreeRadBendBitmap(BitmapRecord *bitmap, const int32_t *curve, int32_t curveLength,
                                          uint32_t scale, int32_t centerX, int32_t centerY, uint32_t fillColor,
                                          uint32_t flags);

/* ---- Free plane bend ------------------------------------------------------
 * Stretches and squeezes the picture along its rows, its columns or both by
 * a curve: in the row pass the pixel in column left + j shows the picture
 * at column left + j + d(j), d the curve stretched over the processing
 * rectangle's width (first value at its left column, last at its right)
 * times scale / 1000 pixels; every row moves alike. The column pass does the
 * same down the columns (the row pass on the transposed view, the
 * rectangle's height taking the width's place).
 *
 * curve, curveLength: curveLength >= 1 values in thousandths; a null curve
 *   or curveLength <= 0 gives RC_BAD_PARAMETER. On a rectangle one pixel
 *   wide (high) the one column takes curve[0] * scale / 1000.
 * scale: pixels that a curve value of 1000 stands for (unsigned); 0 or a
 *   curve of zeros rewrites every row unchanged.
 * fillColor: 0x00BBGGRR, for EDGE_FILL_COLOR; on a grey bitmap the grey
 *   (2R + 5G + B + 4) / 8, and with bit 0x4000000 on a 12- or 16-bit grey
 *   bitmap the level c & 0xFFFF.
 * flags: direction in bits 0xFFF0: FREEPLANEBEND_HORZ rows only,
 *   FREEPLANEBEND_VERT columns only, any other non-zero value (such as
 *   FREEPLANEBEND_BOTH) rows then columns; 0 gives RC_BAD_PARAMETER. Edge
 *   mode in bits 0xFF0F (so bits 8..15 must be clear), else
 *   RC_BAD_PARAMETER. A source is outside past the rectangle's right edge
 *   (bottom, for columns) or left of the bitmap's first column (row):
 *   with a region, sources left of it but inside the bitmap are sampled.
 *   EDGE_REPEAT samples the nearest column; between -1 and 0 it
 *   extrapolates from the first two.
 * Progress: 0..100 for one pass; 0..50 and 51..100 for two. A failing row
 * pass (a cancel included) ends the call before the column pass. An empty
 * rectangle leaves the bitmap as it is (RC_SUCCESS).
 * Checks: null bitmap (RC_NULL_ARGUMENT), structure size, grey 32 bits,
 * storage kind, allocated flag, direction, edge mode, curve.
 */
#define FREEPLANEBEND_HORZ 0x10u
#define FREEPLANEBEND_VERT 0x20u
#define FREEPLANEBEND_BOTH 0x30u

FX_EXPORT int FX_API Fx_FreePlaneBendBitmap(BitmapRecord *bitmap, const int32_t *curve, int32_t curveLength,
                                            uint32_t scale, uint32_t fillColor, uint32_t flags);

#ifdef __cplusplus
}
#endif

#endif /* FX_DISTORT_H */
