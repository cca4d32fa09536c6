/*
 * fx/blur.h - blur and motion.
 * Included by fx/fx.h, whose opening comment states the principles every
 * export follows.
 */
#ifndef FX_BLUR_H
#define FX_BLUR_H

#include "fx/platform.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Coordinates: these exports set the bitmap's orientation to 1 for the call
 * (wind only when it is not 1 already), so a centre is in orientation-1
 * (stored) coordinates; a region follows the current view. Samples 0..2 of
 * each pixel are computed; a fourth sample keeps its value. */

/* ---- Radial blur ----------------------------------------------------------
 * Blurs the picture along circles around a centre, as if it were spinning.
 * Each pixel of the processing rectangle becomes the mean of n samples
 * spaced evenly on an arc of its own circle (integer radius ri), the arc
 * centred on the pixel; n = trunc(ri * samples / maxR + 0.5) grows from 0 at
 * the centre to `samples` at maxR, the distance from the centre to the
 * farthest corner of the rectangle's edges. Pixels with n = 0 (the centre
 * among them) keep their values. Samples are rounded to whole pixels and
 * held to the bitmap (sources outside the rectangle are read, outside the
 * bitmap clamped to its edge rows and columns).
 *
 * sampleCount: samples on the outermost circle; 0 or 1 leaves the bitmap
 *   untouched; above maxR (any value from 0x80000000 on too) acts as maxR.
 * stepLength: 0 leaves the bitmap untouched; negative gives
 *   RC_BAD_PARAMETER (also with sampleCount 0 or 1). The arc's angle is
 *   atan2(stepLength, maxR / samples): neighbouring samples on the outer
 *   circle lie about stepLength pixels apart while the angle is small.
 * centre: from one pixel left of and above the processing rectangle to its
 *   right and bottom edges inclusive, else RC_VALUE_OUT_OF_RANGE.
 * Checks: null bitmap, allocated flag, structure size, grey 32 bits,
 * storage kind (RC_BITMAP_NOT_ALLOCATED, RC_WRONG_STRUCT_SIZE,
 * RC_GRAY32_NOT_SUPPORTED, RC_STORAGE_NOT_SUPPORTED), stepLength, the no-op
 * values, an empty rectangle (RC_EMPTY_REGION), then the centre.
 * Draws no random numbers.
 */
FX_EXPORT int FX_API Fx_RadialBlurBitmap(BitmapRecord *bitmap, uint32_t sampleCount, int32_t stepLength,
                                         POINT centre);

/* ---- Zoom blur -------------------------------------------------------------
 * Blurs the picture along lines through a centre, as if the camera zoomed
 * during the exposure. Each pixel becomes the mean of n samples on its ray
 * (the whole degree of its direction: 0 to the right, 90 straight below),
 * symmetric around it: the pixel itself, then pairs 1, 2, ... pixels
 * outward and inward. n = trunc(r * samples / maxR), at most samples, so
 * pixels near the centre keep their values; with an odd samples count the
 * last sample is the pixel itself again. Sources are clamped to the bitmap.
 *
 * sampleCount: samples at the distance maxR (the farthest edge distance of
 *   the rectangle from the centre); 0 or 1 leaves the bitmap untouched, 2
 *   and 3 change nothing; above maxR acts as maxR.
 * stretch: 0..100, else RC_VALUE_OUT_OF_RANGE (checked before the no-op
 *   test): at distance r the sample offsets grow by 1 + r * (stretch / 10)
 *   / maxR; 0 keeps them one pixel apart.
 * centre: as for Fx_RadialBlurBitmap.
 * Checks: null bitmap, allocated flag, structure size, grey 32 bits,
 * storage kind, stretch, the no-op value, an empty rectangle
 * (RC_EMPTY_REGION), then the centre. Draws no random numbers.
 */
FX_EXPORT int FX_API Fx_ZoomBlurBitmap(BitmapRecord *bitmap, uint32_t sampleCount, uint32_t stretch, POINT centre);

/* ---- Wind -------------------------------------------------------------------
 * Blows bright detail into streaks. Every pixel looks back against the wind
 * along a straight streak for its brightest source pixel (grey level, or
 * green on colour pixels; the later of equal ones), within a random streak
 * length drawn once per call for each line parallel to the wind, mixes it
 * with its own value (the farther the brightest pixel, the more of its own
 * value it keeps, unless opacity is 100) and is interpolated between the
 * two neighbouring lines. The result is never darker than the pixel itself
 * less one. Sources are clamped to the bitmap.
 *
 * length: longest streak in pixels; 0 gives RC_BAD_PARAMETER, 1 and 2 leave
 *   the bitmap untouched; no streak exceeds 32768 pixels.
 * angle: wind direction, -36000..36000 hundredths of a degree (0 blows to
 *   the right, 9000 upwards), else RC_BAD_PARAMETER; -9000 and 27000 agree.
 * opacity: 0..100 %, else RC_BAD_PARAMETER.
 * Checks: null bitmap (RC_BITMAP_NOT_ALLOCATED), structure size, grey 32
 * bits, storage kind, length 0, angle and opacity, then the no-op lengths.
 * An empty region leaves the pixels as they are (RC_SUCCESS).
 * Determinism: draws one PlatRand per streak line, unseeded, before any
 * pixel is written (also for an empty region): the streaks depend on the
 * thread's earlier draws; seed with PlatSrand for a repeatable picture.
 */
FX_EXPORT int FX_API Fx_WindBitmap(BitmapRecord *bitmap, uint32_t length, int32_t angle, uint32_t opacity);

/* ---- Rev ---------------------------------------------------------------------
 * Redraws the processing rectangle as a stack of luminance traces, as on a
 * waveform monitor: every (spacing + 1)-th row is read as grey levels and
 * plotted as white dots on black, the dot of level v raised
 * (K / 2 + v * height) / K rows above its row (K = 256, or 65536 on 12-, 16-,
 * 48- and 64-bit bitmaps). Every pixel of the rectangle (inside the region)
 * becomes black or white (255, 65535 at 16-bit samples, on every colour
 * sample; a fourth sample keeps its value). Rows above the rectangle are
 * never written: dots that would land there are lost. spacing 0 with
 * height 0 turns every pixel white.
 *
 * spacing: rows skipped between traces, at most the bitmap height.
 * height: rise of a white dot in rows, at most the bitmap height.
 * Checks: null bitmap (RC_NULL_ARGUMENT), structure size, grey 32 bits,
 * spacing and height (RC_BAD_PARAMETER), then the storage kind. The
 * orientation is set to 1 for the call. Draws no random numbers.
 */
FX_EXPORT int FX_API Fx_RevEffectBitmap(BitmapRecord *bitmap, uint32_t spacing, uint32_t height);

#ifdef __cplusplus
}
#endif

#endif /* FX_BLUR_H */
