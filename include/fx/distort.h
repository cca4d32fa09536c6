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
 * No random draws: the same arguments and picture give the same pixels.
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
 * No random draws: the same arguments and picture give the same pixels.
 */
#define FREEPLANEBEND_HORZ 0x10u
#define FREEPLANEBEND_VERT 0x20u
#define FREEPLANEBEND_BOTH 0x30u

FX_EXPORT int FX_API Fx_FreePlaneBendBitmap(BitmapRecord *bitmap, const int32_t *curve, int32_t curveLength,
                                            uint32_t scale, uint32_t fillColor, uint32_t flags);

/* ---- Zoom wave ------------------------------------------------------------
 * Pushes every pixel of the processing rectangle towards or away from a
 * centre by (r * (D - E) / D + E) * amplitude / D * sin(waves * a + phase)
 * pixels along its own direction a from the centre, r its distance, D the
 * distance to the rectangle's farthest corner and E = D * centreAmount / 100:
 * sectors around the centre look zoomed in and out in turn.
 *
 * amplitude: the push at the farthest corner in pixels, at least 1 (0 or a
 *   negative value give RC_BAD_PARAMETER); it sets the rows held in memory.
 * waves: sine periods over a full turn around the centre, not 0 (the sign
 *   turns the pattern). amplitude 1 with waves 1 leaves the bitmap as it is.
 * phase: hundredths of a degree, -36000..36000; with phase 0 the pixels
 *   straight to the right of the centre stay.
 * centreAmount: 0..100, the push at the centre in percent of the push at the
 *   corner (100: the same push at every distance).
 * centre: bitmap coordinates, from one pixel left of and above the
 *   rectangle to its right and bottom edges inclusive, else RC_BAD_PARAMETER.
 * fillColor: 0x00BBGGRR for EDGE_FILL_COLOR, converted as PlatColorToSamples
 *   does. edgeMode: EDGE_FILL_COLOR, EDGE_REPEAT or EDGE_NO_CHANGE (the whole
 *   argument) for sources beyond the bitmap's columns 0..W or rows 0..H.
 * Pixels are blended from the four around the source with integer weights in
 * hundredths (divided by 9990 on 8-bit samples, 10000 on 16-bit ones), read
 * from the whole bitmap, also outside a region. An empty rectangle is left as
 * it is. Checks: null bitmap (RC_BITMAP_NOT_ALLOCATED; the allocated flag is
 * not tested), structure size, grey 32 bits, storage kind, the arguments
 * (RC_BAD_PARAMETER), centre, the no-op.
 */
FX_EXPORT int FX_API Fx_ZoomWaveBitmap(BitmapRecord *bitmap, int32_t amplitude, int32_t waves, int32_t phase,
                                       uint32_t centreAmount, POINT centre, uint32_t fillColor, uint32_t edgeMode);

/* ---- Free-hand wave -------------------------------------------------------
 * Ripples the picture with one periodic wave of a shape the caller draws:
 * the curve is one period, repeated along the direction (the turned
 * rectangle as for Fx_WaveBitmap), and each pixel of the processing
 * rectangle is shifted across the direction by the wave's value at its
 * position along it. Pixels are blended from the four around the source
 * with integer weights in hundredths divided by 10000 at both sample widths.
 *
 * curve, curveLength: at least two signed values in thousandths; the period
 *   runs from the first value to the last, linearly between them. A curve
 *   of zeros leaves the bitmap as it is.
 * amplitude: not 0, the shift in hundredths of a pixel that a curve value of
 *   1000 stands for; with the largest |curve value| it sets the rows held in
 *   memory (5 + 2 * trunc(peak * amplitude / 100000)).
 * wavelength: not 0, the period in percent of the turned rectangle, or with
 *   WAVE_LENGTH_IS_COUNT the number of periods across it.
 * angle: hundredths of a degree, -36000..36000; at 0 pixels move along
 *   their rows by the wave at their row.
 * fillColor: 0x00BBGGRR for EDGE_FILL_COLOR, converted as PlatColorToSamples
 *   does. flags: edge mode in bits 0x0F (sources beyond the bitmap's columns
 *   0..W or rows 0..H); WAVE_LENGTH_IS_COUNT; other bits of 0xF0 give
 *   RC_BAD_PARAMETER.
 * Sources are read from the whole bitmap, also outside a region. An empty
 * rectangle is left as it is. Checks: null bitmap (RC_BITMAP_NOT_ALLOCATED;
 * the allocated flag is not tested), structure size, grey 32 bits, storage
 * kind, then RC_BAD_PARAMETER for curveLength, wavelength, a null curve,
 * angle, amplitude and flags, then the no-op curve.
 */
FX_EXPORT int FX_API Fx_FreeHandWaveBitmap(BitmapRecord *bitmap, const int32_t *curve, uint32_t curveLength,
                                           uint32_t amplitude, uint32_t wavelength, int32_t angle, uint32_t fillColor,
                                           uint32_t flags);

/* ---- Free-hand shear ------------------------------------------------------
 * Shifts every row of the processing rectangle sideways by its own amount,
 * read from a curve that runs from the rectangle's top row to its bottom
 * row (linearly between the values; the bottom row wraps towards the
 * curve's start): a straight curve gives a classic shear, a bent one a
 * free-hand one. Each pixel mixes the two source pixels around it with
 * weights in hundredths (divided by 9990 on 8-bit samples, 10000 on 16-bit
 * ones); a whole-pixel shift keeps pixels unmixed.
 *
 * curve, curveLength: values in thousandths, each -1000..1000 (else
 *   RC_BAD_PARAMETER); a curve of one value shifts every row alike. A null
 *   curve with curveLength > 0 gives RC_BAD_PARAMETER; a curve of zeros (or
 *   none) leaves the bitmap as it is.
 * amount: 0..100 percent; a curve value of 1000 at 100 shifts by half the
 *   rectangle's width. 0 leaves the bitmap as it is.
 * fillColor: 0x00BBGGRR for EDGE_FILL_COLOR, converted as PlatColorToSamples
 *   does.
 * flags: edge mode in bits 0x0F for sources beyond the bitmap's columns:
 *   EDGE_FILL_COLOR, EDGE_NO_CHANGE, any other value repeats the edge pixel;
 *   direction in bits 0xF0: SHEAR_HORIZONTAL shifts rows (orientation 1),
 *   SHEAR_VERTICAL shifts columns (orientation 8, in which row j is the
 *   image's column j read bottom to top), any other value shifts the rows of
 *   the caller's view. The orientation is restored.
 * An empty rectangle is left as it is. Checks: null bitmap
 * (RC_NULL_ARGUMENT; the allocated flag is not tested), structure size, grey
 * 32 bits, storage kind, amount, a null curve, amount 0, curve values, a
 * curve of zeros.
 */
#define SHEAR_HORIZONTAL 0x00u
#define SHEAR_VERTICAL 0x10u

FX_EXPORT int FX_API Fx_FreeHandShearBitmap(BitmapRecord *bitmap, const int32_t *curve, int32_t curveLength,
                                            uint32_t amount, uint32_t fillColor, uint32_t flags);

/* ---- Ocean ----------------------------------------------------------------
 * Turns the lower half of the processing rectangle into a rippled
 * reflection of its upper half, as on a water surface: lower row v shows the
 * upper row mirrored about the middle, displaced by a vertical wave
 * o * cos(2 pi * frequency / (H - 1) * f) and a horizontal wave
 * o * sin(2 pi * frequency * b / (W - 1)) (b the column in the rectangle),
 * where f is the row's distance below the mirror line, m = f / count its
 * share of the upper half's count = (H + 1) / 2 rows, and o = trunc(m *
 * amplitude). The reflection is mixed with the row as it was: fade 0 gives
 * own * (1 - m) + mirror * m (stronger downwards), any other fade own * m +
 * mirror * (1 - m) (fading out). The upper half is not changed.
 *
 * amplitude: wave amplitude in pixels at the bottom, any value (0: a still
 *   mirror image). frequency: wave periods over the rectangle's height and
 *   width, any value. fade: 0 or not 0.
 * Sources stay inside the upper half and the rectangle's columns. A
 * rectangle one pixel wide has no horizontal wave; one row high, no lower
 * half. With a region, the whole bounding rectangle is reflected (pixels
 * outside the region inside it change too); pixels outside the rectangle and
 * fourth samples keep their values.
 * Checks: null bitmap (RC_NULL_ARGUMENT), structure size, grey 32 bits,
 * storage kind, allocated flag; an empty rectangle gives RC_BAD_PARAMETER.
 */
FX_EXPORT int FX_API Fx_OceanBitmap(BitmapRecord *bitmap, uint32_t amplitude, uint32_t frequency, uint32_t fade);
/* ---- Perspective ----------------------------------------------------------
 * Squeezes the picture inside the processing rectangle into the
 * quadrilateral of four corners, as if seen in perspective, in two
 * separable passes: every row of the rectangle is resampled into its span
 * between the left edge (P0-P2) and the right edge (P1-P3), then every
 * column into its span between the top edge (P0-P1) and the bottom edge
 * (P2-P3). Shrinking averages the sources a pixel covers; stretching
 * interpolates between the two nearest. Every sample of a pixel, a fourth
 * one too, is resampled.
 *
 * corners: four points in orientation-1 bitmap coordinates, P0 top-left,
 *   P1 top-right, P2 bottom-left, P3 bottom-right; x0 < x1, y0 < y2,
 *   y1 < y3 and x2 < x3, each within the rectangle's bounds with the right
 *   and bottom edges included, else RC_BAD_PARAMETER.
 * color: 0x00BBGGRR for PERSPECTIVE_FILL: B, G, R in sample order, or on a
 *   grey bitmap the grey (5G + 2R + B + 4) >> 3 in every sample; times 257
 *   on bitmaps of 16-bit samples. A fourth sample keeps the input's.
 * type: PERSPECTIVE_KEEP_INPUT (around the quadrilateral the input stays)
 *   or PERSPECTIVE_FILL, else RC_BAD_PARAMETER.
 * The rectangle is the region's bounds (the whole bitmap without one), but
 * the region does not mask the result: every pixel of the rectangle is
 * written. Pixels outside the rectangle keep their values. A bitmap wider
 * than tall runs its column pass first (the same passes on the transposed
 * picture). Progress: 0..50 for the first pass, 50..100 for the second; a
 * failing first pass ends the call.
 * Checks: null bitmap (RC_NULL_ARGUMENT), structure size, grey 32 bits,
 * storage kind (the allocated flag is not tested), corners, type, corners
 * within the rectangle, a rectangle of one row or one column
 * (RC_BAD_PARAMETER).
 * No random draws: the same arguments and picture give the same pixels.
 */
#define PERSPECTIVE_KEEP_INPUT 1
#define PERSPECTIVE_FILL 2

FX_EXPORT int FX_API Fx_PerspectiveBitmap(BitmapRecord *bitmap, const POINT *corners, uint32_t color, int32_t type);

/* ---- Tunnel ---------------------------------------------------------------
 * Shows the picture as the inside wall of a round tunnel seen by an eye on
 * its axis: the ray from the eye (eyeDistance in front of the picture)
 * through each pixel of the processing rectangle meets the wall of the
 * given radius; where it meets, the angle around the axis and the depth
 * along it give the texture coordinates, the rectangle's rows
 * (TUNNEL_ROWS_AROUND) or columns (TUNNEL_COLUMNS_AROUND) going around the
 * wall and the other direction repeating along the tunnel. The texture is
 * sampled bilinearly from the rectangle as it was (its last column, or row,
 * blending with the bitmap's next one) and faded towards fadeColor by the
 * ray's length.
 *
 * centre: where the axis is seen, bitmap coordinates, any value (pixels
 *   need not lie near it). The pixel on the axis sees no wall.
 * offset: texture pixels added to the depth (any sign).
 * eyeDistance, radius: pixels, any value (their squares count).
 * repeatCount: -1 repeats the texture without end; n >= 0 draws repetitions
 *   0 .. n - 1 (counted from the eye outwards, so 0 draws none); below -1
 *   RC_BAD_PARAMETER.
 * rotation: texture pixels around the wall, at least 0.
 * depthScale: percent stretch along the tunnel (unsigned).
 * nearFade, farFade: 0..100, fog in percent at ray length 0 and at
 *   fadeDistance * 100 pixels, linear in between and held to 0..100 beyond.
 * fadeDistance: hundreds of pixels; 0 only with nearFade = farFade (a
 *   constant fog), else RC_BAD_PARAMETER.
 * fadeColor, backColor: 0x00BBGGRR; with bit 0x4000000 the grey of the
 *   second byte (c & 0xFFFF on bitmaps of 16-bit samples); bytes times 256
 *   on bitmaps of 16-bit samples; on a bitmap of colour order 2 the grey
 *   (2R + 5G + B) / 8.
 * flags: TUNNEL_BACK_COLOR or TUNNEL_KEEP_BACK (in bits 0xFF0F: where no
 *   texture lies, the pixel takes backColor or keeps its value) with
 *   TUNNEL_ROWS_AROUND or TUNNEL_COLUMNS_AROUND (in bits 0xFFF0); other
 *   combinations give RC_BAD_PARAMETER; bits above 0xFFFF are ignored.
 * A fourth sample keeps its value. An empty rectangle, or one of a single
 * row with TUNNEL_ROWS_AROUND (column with TUNNEL_COLUMNS_AROUND), has no
 * wall to draw: unchanged, RC_SUCCESS. The centre is in orientation-1
 * coordinates.
 * Checks: null bitmap (RC_NULL_ARGUMENT), structure size, grey 32 bits,
 * storage kind, allocated flag, repeatCount, nearFade, farFade, rotation,
 * flags, fadeDistance.
 * No random draws: the same arguments and picture give the same pixels.
 */
#define TUNNEL_BACK_COLOR 0x1u
#define TUNNEL_KEEP_BACK 0x2u
#define TUNNEL_ROWS_AROUND 0x10u
#define TUNNEL_COLUMNS_AROUND 0x20u

FX_EXPORT int FX_API Fx_TunnelBitmap(BitmapRecord *bitmap, POINT centre, int32_t offset, int32_t eyeDistance,
                                     int32_t radius, int32_t repeatCount, int32_t rotation, uint32_t depthScale,
                                     uint32_t nearFade, uint32_t farFade, int32_t fadeDistance, uint32_t fadeColor,
                                     uint32_t backColor, uint32_t flags);

/* ---- Plane ----------------------------------------------------------------
 * Shows the picture as the texture of up to four endless planes seen from
 * an eye inside a corridor: a floor below and a ceiling above the eye, a
 * wall to its left and one to its right, each planeDistance from it. The
 * ray from the eye through each pixel of the processing rectangle (the
 * picture focalDistance in front of the eye, turned by angle) takes the
 * texture where it first meets an enabled plane, floor and ceiling before
 * walls: the rectangle as it was, repeated along the depth, averaged over
 * the texels between a pixel and its neighbour, and faded towards fogColor
 * with the ray's length.
 *
 * centerX, centerY: the eye, bitmap coordinates (orientation 1), any value.
 * depthOffset: texture pixels added to the depth (any sign).
 * focalDistance: pixels, any value; planeDistance: pixels (unsigned).
 * repeatCount: -1 repeats the texture without end; n >= 0 draws copies
 *   0 .. n - 1 (so 0 none); below -1 RC_BAD_PARAMETER.
 * angle: hundredths of a degree, -36000..36000, else RC_BAD_PARAMETER; at
 *   4500 floor and ceiling take one texture column per row.
 * depthScale: percent stretch along the depth (unsigned).
 * fogStart, fogEnd: 0..100, fog in percent at ray length 0 and at
 *   fogDistance * 100 pixels, linear and held to 0..100 (the walls' slope
 *   scaled by the rectangle's width / height). fogDistance: hundreds of
 *   pixels; 0 only with fogStart = fogEnd (a constant fog), else
 *   RC_BAD_PARAMETER.
 * fogColor, fillColor: converted as for Fx_TunnelBitmap.
 * flags: PLANE_BACK_COLOR or PLANE_KEEP_BACK in bits 0xFF0F (a pixel that
 *   meets no enabled plane takes fillColor, or keeps its value; other
 *   values give RC_BAD_PARAMETER), with any of PLANE_LEFT_WALL,
 *   PLANE_RIGHT_WALL, PLANE_CEILING, PLANE_FLOOR; bits above 0xFFFF are
 *   ignored. A pixel whose span leaves the texture is blended with
 *   fillColor (PLANE_BACK_COLOR) or its own value. Beyond the last copy the
 *   background is not fogged.
 * The eye's row sees no floor or ceiling, its column no wall; with
 * focalDistance 0 the eye's own pixel sees nothing (background). A fourth
 * sample keeps its value. An empty rectangle is left as it is (RC_SUCCESS).
 * Checks: null bitmap (RC_NULL_ARGUMENT), structure size, grey 32 bits,
 * storage kind, allocated flag, repeatCount, fogStart, fogEnd, angle,
 * flags, fogDistance.
 * No random draws: the same arguments and picture give the same pixels.
 */
#define PLANE_BACK_COLOR 0x1u
#define PLANE_KEEP_BACK 0x2u
#define PLANE_LEFT_WALL 0x10u
#define PLANE_RIGHT_WALL 0x20u
#define PLANE_CEILING 0x40u
#define PLANE_FLOOR 0x80u

FX_EXPORT int FX_API Fx_PlaneBitmap(BitmapRecord *bitmap, int32_t centerX, int32_t centerY, int32_t depthOffset,
                                    int32_t focalDistance, uint32_t planeDistance, int32_t repeatCount, int32_t angle,
                                    uint32_t depthScale, uint32_t fogStart, uint32_t fogEnd, int32_t fogDistance,
                                    uint32_t fogColor, uint32_t fillColor, uint32_t flags);

/* ---- Plane bend -----------------------------------------------------------
 * The bent variant of Fx_PlaneBitmap: a floor and a ceiling seen from an
 * eye, through a view in which the eye's row is drawn on the rectangle's
 * middle row and the vanishing point moves from the eye's column at the
 * horizon towards the middle column at the top and bottom rows, by
 * ((halfH - |row - halfH|) / halfH) ^ (bendFactor / 100). With walls
 * instead (PLANE_LEFT_WALL, PLANE_RIGHT_WALL) the same is drawn on the
 * transposed view: the left wall takes the ceiling's place, the right wall
 * the floor's, and centerX and centerY exchange their roles. Repetitions,
 * run averaging, fog and colours are those of Fx_PlaneBitmap, except that
 * the background past the last copy is fogged too.
 *
 * Arguments as for Fx_PlaneBitmap, and bendFactor: hundredths, at least 100
 *   (a linear bend; larger values bend within fewer rows), else
 *   RC_BAD_PARAMETER.
 * flags: as for Fx_PlaneBitmap, but walls and floor or ceiling together
 *   give RC_BAD_PARAMETER. With no plane bit the pixels take fillColor or
 *   keep their values.
 * A rectangle of one row (in the view worked on) has no middle to bend
 * towards and is left as it is (RC_SUCCESS), as is an empty one.
 * Checks: null bitmap (RC_NULL_ARGUMENT), structure size, grey 32 bits,
 * storage kind, allocated flag, repeatCount, walls with floor or ceiling,
 * flags, fogStart, fogEnd, bendFactor, angle, fogDistance.
 * No random draws: the same arguments and picture give the same pixels.
 */
FX_EXPORT int FX_API Fx_PlaneBendBitmap(BitmapRecord *bitmap, int32_t centerX, int32_t centerY, int32_t depthOffset,
                                        int32_t focalDistance, uint32_t planeDistance, int32_t repeatCount,
                                        int32_t angle, uint32_t depthScale, uint32_t bendFactor, uint32_t fogStart,
                                        uint32_t fogEnd, int32_t fogDistance, uint32_t fogColor, uint32_t fillColor,
                                        uint32_t flags);

#ifdef __cplusplus
}
#endif

#endif /* FX_DISTORT_H */
