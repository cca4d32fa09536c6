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

#ifdef __cplusplus
}
#endif

#endif /* FX_DISTORT_H */
