/*
 * fx/texture.h - generated textures mixed into the image.
 * Included by fx/fx.h, whose opening comment states the principles every
 * export follows.
 */
#ifndef FX_TEXTURE_H
#define FX_TEXTURE_H

#include "fx/platform.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Clouds ---------------------------------------------------------------
 * Paints clouds over the processing rectangle: a seeded fractal noise gives
 * every pixel a level from 0 to full scale, the level mixes lowColor (level
 * 0) and highColor (full level), and the mix replaces the pixel or is blended
 * with it. The texture's origin is the rectangle's top-left corner; its
 * cells are square, scaled by the rectangle's longer side.
 *
 * seed: any; the same seed and arguments give the same texture on every
 *   machine (the generator is seeded with it on every call).
 * frequency: 0..16, noise cells across the longer side at the first octave;
 *   each further octave doubles it and counts half as much.
 * octaves: 0..16. Frequency 0 or no octaves give the flat middle level
 *   (139 of 255, 35729 of 65535) everywhere.
 * opacity: 0..100 percent, for CLOUDS_DIFFERENCE and CLOUDS_AVERAGE.
 * lowColor, highColor: 0x00BBGGRR; a grey bitmap takes the rounded level
 *   (2R + 5G + B + 4) / 8, 16-bit samples the 8-bit values x 257.
 * mode: CLOUDS_REPLACE (the mix), CLOUDS_DIFFERENCE (|mix - pixel|, darkened
 *   by opacity), CLOUDS_AVERAGE (halfway to the mix by opacity; 0 keeps the
 *   pixel).
 * A fourth sample keeps its value. An empty rectangle changes nothing and
 * succeeds. Checks: null bitmap, structure size, grey 32 bits, then mode,
 * frequency, octaves and opacity (RC_BAD_PARAMETER); the allocated flag and
 * the storage kind are not tested.
 */
#define CLOUDS_REPLACE 0u
#define CLOUDS_DIFFERENCE 1u
#define CLOUDS_AVERAGE 2u

FX_EXPORT int FX_API Fx_CloudsBitmap(BitmapRecord *bitmap, uint32_t seed, uint32_t frequency,
                                     uint32_t octaves, uint32_t opacity, uint32_t lowColor,
                                     uint32_t highColor, uint32_t mode);

#ifdef __cplusplus
}
#endif

#endif /* FX_TEXTURE_H */
