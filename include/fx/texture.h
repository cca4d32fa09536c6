/*
 * fx/texture.h - generated textures mixed into the image.
 * Included by fx/fx.h, whose opening comment states the principles every
 * export follows.
 * Coordinates: clouds and Perlin set orientation 1 for the call, so the
 * texture's origin and Perlin's ring centre are in orientation-1 (stored)
 * coordinates; plasma leaves the orientation alone and works in the
 * current view. Regions follow the current view as always.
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

/* ---- Perlin ---------------------------------------------------------------
 * The clouds' noise (same seed, frequency, octaves and colours), shaped by a
 * pattern before it mixes the two colours. With n the noise level before
 * clamping (floor(noise x M), M = 255 or 65535 by sample depth), i and j a
 * pixel's column and row in the processing rectangle, the level is, clamped
 * to 0..M:
 *   PERLIN_RINGS     amplitude x n x sin(r x waveFrequency / 100), r the
 *                    distance from (centerX, centerY)
 *   PERLIN_WAVES     amplitude x n x sin(waveFrequency x (i + j) / 100)
 *   PERLIN_INVERTED  (2M / (|n| + M) - 1 + amplitude / 100) x M
 *   PERLIN_PLAIN     n (the clouds texture)
 * Rings and waves show the low colour wherever the sine is negative, and
 * everywhere with amplitude or waveFrequency 0.
 *
 * seed, frequency (0..16), octaves (0..16), lowColor, highColor: as clouds.
 * opacity: 0..100 percent, for PERLIN_AVERAGE and PERLIN_DIFFERENCE.
 * centerX, centerY: ring centre in pixels from the rectangle's left and top
 *   edges, any value (also left of or above the rectangle).
 * waveFrequency: hundredths of a radian per pixel (rings and waves).
 * amplitude: 0..100, strength of the pattern (not used by PERLIN_PLAIN).
 * flags: a pattern (PERLIN_RINGS ... PERLIN_PLAIN) | a blend: PERLIN_REPLACE,
 *   PERLIN_AVERAGE, PERLIN_DIFFERENCE (the clouds' average and difference);
 *   blends 3..15 keep 8-bit pixels and average 16-bit ones. At most 0x33.
 * A fourth sample keeps its value; an empty rectangle changes nothing and
 * succeeds. Checks: null bitmap, structure size, grey 32 bits, then flags,
 * frequency, octaves, opacity and amplitude (RC_BAD_PARAMETER).
 */
#define PERLIN_RINGS 0x00u
#define PERLIN_WAVES 0x10u
#define PERLIN_INVERTED 0x20u
#define PERLIN_PLAIN 0x30u
#define PERLIN_REPLACE 0x0u
#define PERLIN_AVERAGE 0x1u
#define PERLIN_DIFFERENCE 0x2u

FX_EXPORT int FX_API Fx_PerlinBitmap(BitmapRecord *bitmap, uint32_t seed, uint32_t frequency,
                                     uint32_t octaves, uint32_t opacity, uint32_t lowColor,
                                     uint32_t highColor, int32_t centerX, int32_t centerY,
                                     uint32_t waveFrequency, uint32_t amplitude, uint32_t flags);

/* ---- Plasma ---------------------------------------------------------------
 * Overlays a plasma of sine waves: every pixel of the processing rectangle
 * gets an index (n entries, n = 256 for 8-bit samples, 65536 for 16-bit)
 * from a shape of waves, the index picks a palette colour, and the sample
 * becomes min(max, colour x (100 - transparency) / 100 + pixel x
 * transparency / 100), each product rounded. A grey pixel takes the colour's
 * grey level (2R + 5G + B) / 8; a fourth sample keeps its value. No random
 * numbers are drawn, and the orientation is not changed: the texture lies in
 * the current view.
 *
 * The shape's waves are w(a) = n/2 + n/2 sin(a), with i, j the pixel's
 * column and row in the rectangle (W x H) and o = scale / 100:
 *   PLASMA_SHAPE_COLUMNS     w(i / o)
 *   PLASMA_SHAPE_ROWS        w(j / o)
 *   PLASMA_SHAPE_DIAGONALS   w((i + j) / o)
 *   PLASMA_SHAPE_GRID        the mean of w(i / o) and w(j / o)
 *   PLASMA_SHAPE_RINGS       w(distance from the rectangle's centre / o)
 *   PLASMA_SHAPE_WAVES       the mean of w(i / 2o), w(j / o), w((i + j) / 2o)
 *                            and w(distance from the top-left corner / o)
 *   PLASMA_SHAPE_RING_WAVES  the same with the rings in place of the
 *                            diagonals
 * and the index is (shift + the value) mod n.
 *
 * Palettes: PLASMA_PALETTE_RAINBOW (hue 0..359 degrees over the entries),
 * PLASMA_PALETTE_BANDS (red, green, blue waves n/2 + n/2 sin(k pi / period)
 * of periods n/8, n/4, n/2), PLASMA_PALETTE_DUO (n/16, n/2, no blue) and
 * PLASMA_PALETTE_CUSTOM (the record's periods, in entries; 0: none of that
 * colour).
 *
 * Record fields:
 *   structSize    sizeof(PlasmaParams), 32.
 *   redPeriod, greenPeriod, bluePeriod  PLASMA_PALETTE_CUSTOM only, up to
 *                 the bitmap's maximum (below).
 *   transparency  0..100 percent of the image kept; 100 leaves it as it is,
 *                 0 replaces it by the palette colours.
 *   shift         index offset (colour cycling), up to the maximum.
 *   scale         at least 1: a wave advances 100 / scale radians a pixel.
 *   flags         PLASMA_SHAPE_* | PLASMA_PALETTE_*; bits above 0xFF are
 *                 ignored.
 * The maximum is 4095 on 12-bit bitmaps, 65535 on 16-, 48- and 64-bit ones
 * and 255 on the others. Checks: null bitmap, structure size, grey 32 bits,
 * storage kind, null record (RC_NULL_ARGUMENT), record size
 * (RC_WRONG_STRUCT_SIZE), then RC_BAD_PARAMETER for scale 0, an unknown
 * shape or palette, a transparency above 100, a shift or period above the
 * maximum. The record is only read.
 */
typedef struct PlasmaParams {
    uint32_t structSize; /* 32 */
    uint32_t redPeriod;
    uint32_t greenPeriod;
    uint32_t bluePeriod;
    uint32_t transparency;
    uint32_t shift;
    uint32_t scale;
    uint32_t flags;
} PlasmaParams;

typedef char fx_plasma_params_is_32_bytes[(sizeof(PlasmaParams) == 32) ? 1 : -1];

#define PLASMA_SHAPE_COLUMNS 0u
#define PLASMA_SHAPE_ROWS 1u
#define PLASMA_SHAPE_DIAGONALS 2u
#define PLASMA_SHAPE_GRID 3u
#define PLASMA_SHAPE_RINGS 4u
#define PLASMA_SHAPE_WAVES 5u
#define PLASMA_SHAPE_RING_WAVES 6u
#define PLASMA_PALETTE_RAINBOW 0x00u
#define PLASMA_PALETTE_BANDS 0x10u
#define PLASMA_PALETTE_DUO 0x20u
#define PLASMA_PALETTE_CUSTOM 0x30u

FX_EXPORT int FX_API Fx_PlasmaFilterBitmap(BitmapRecord *bitmap, const PlasmaParams *params);

/* ---- Bricks ---------------------------------------------------------------
 * Turns the picture into a brick wall over the processing rectangle (region
 * bounds or the whole bitmap), in the current view. A running bond of cells
 * (brick face plus a bevel on each side) with joints of `gap` pixels is laid
 * from the rectangle's top-left corner; every second brick row is shifted by
 * rowShift. Bevel pixels are darkened or brightened by the light (mitred
 * corners), the joints keep the picture or take the colour, and finally
 * every pixel is lit by the slopes of a relief: brick faces and mortar carry
 * noise textures (roughness, then smoothing), bevels are flat. A flat relief
 * (no roughness, no bevel) scales every byte by 225/255.
 *
 * brickWidth, brickHeight: face size in pixels, at most the rectangle's
 *   width and height. bevel, gap: pixels, 0 or more. The periods
 *   brickWidth + 2 bevel + gap and brickHeight + 2 bevel + gap must not be 0.
 *   Bevels above 2^27 pixels give RC_OUT_OF_MEMORY.
 * xOffset: phase of the tiling, taken modulo the horizontal period; yOffset
 *   modulo the vertical period less one (so period - 1 counts as 0; with a
 *   period of 1 the phase is 0); rowShift modulo the horizontal period.
 * angle: 0..360 degrees, where the light comes from: 0 lights the left
 *   bevels, 90 the bottom ones, 180 the right, 270 the top (360 is 0).
 * mortarRoughness, brickRoughness: 0..300, grain of the two textures (noise
 *   of amount x 1/1000 of full scale); mortarSmoothing, brickSmoothing:
 *   0..10, box filter radius over the grain (no grain: not used).
 * color: the mortar colour with BRICKS_PAINT_MORTAR (else mid-grey 0x808080
 *   fills the textures and bevels of the relief); on a grey bitmap its level
 *   (5G + 2R + B + 4) / 8. Its bits 24..31 are the fourth sample's value.
 * flags: a bevel profile, BRICKS_PROFILE_FLAT (each side one shade),
 *   BRICKS_PROFILE_RAMP (shades ramp across the bevel), BRICKS_PROFILE_REVERSED
 *   (ramps from the middle of the bevel), | BRICKS_PAINT_MORTAR. Bits above 7
 *   are ignored.
 * Arithmetic is byte by byte: the two bytes of a 16-bit sample are shaded
 *   and lit separately (at roughness 0 a picture of 8-bit values x 257 gives
 *   the 8-bit result x 257), and a fourth sample is shaded and lit like the
 *   others.
 * Writes: whole rows of the rectangle, also with a region attached (pixels
 *   of the rectangle outside the region change); nothing outside it.
 * No PlatRand draws (the grain is a fixed hash of the position); progress
 *   from 0 to 100 over the tiling rows, none while the textures are made or
 *   the relief lights the picture.
 * Checks: null bitmap, structure size, grey 32 bits, then RC_BAD_PARAMETER
 *   for brickWidth, brickHeight, angle, brickRoughness, mortarRoughness,
 *   brickSmoothing, mortarSmoothing, flags & 0xF0 above 0x10, a profile above
 *   2, then a negative bevel or gap or an empty period. The allocated flag
 *   and the storage kind are left to the row access.
 */
#define BRICKS_PROFILE_FLAT 0u
#define BRICKS_PROFILE_RAMP 1u
#define BRICKS_PROFILE_REVERSED 2u
#define BRICKS_PAINT_MORTAR 0x10u

FX_EXPORT int FX_API Fx_BricksTextureBitmap(BitmapRecord *bitmap, uint32_t brickWidth,
                                            uint32_t brickHeight, uint32_t xOffset,
                                            uint32_t yOffset, int32_t bevel, int32_t gap,
                                            uint32_t angle, uint32_t rowShift,
                                            uint32_t mortarRoughness, uint32_t mortarSmoothing,
                                            uint32_t brickRoughness, uint32_t brickSmoothing,
                                            uint32_t color, uint32_t flags);

/* ---- Canvas ---------------------------------------------------------------
 * Prints the picture onto a canvas texture: a copy of the canvas bitmap's
 * processing rectangle (its region's bounds, or all of it), stretched over
 * the image's processing rectangle or tiled across it. Every sample v of the
 * rectangle, with texture value t at its depth (M = 255 or 65535, P = M + 1),
 * becomes
 *   clamp((((v - t) x s) >> 8) + t + (t - P/2) x level x depth / 10000, 0, M)
 * with s = level x 255 / 100 and an arithmetic shift: level 0 gives the
 * texture, level 100 with depth 0 the picture (or one less); depth adds the
 * texture's deviation from mid-grey as relief. The rectangle's rows are
 * written whole (the row access is not started for the region): with a
 * region attached, the rectangle's pixels outside it change too. The view
 * orientation is neither read nor changed; nothing is drawn from PlatRand.
 *
 * canvas: the texture bitmap, any depth; only read.
 * level: 0..100, how much of the picture shows. depth: 0..200.
 * xOffset, yOffset: the texture's phase, -Wc..Wc and -Hc..Hc (Wc x Hc the
 *   texture's size after the stretch); 0 or less counts as offset + size, so
 *   Wc and 0 give the same picture. Tile row r starts rowShift x r pixels
 *   further left (rowShift signed, tiling only).
 * flags: CANVAS_STRETCH | a resize mode (CANVAS_NEAREST, CANVAS_COVERAGE,
 *   CANVAS_BILINEAR: how the texture is stretched), or CANVAS_TILE (the mode
 *   bits must still be 0, 2 or 4 and are not used).
 * Texture values: where the image or the canvas is grey the texture is read
 *   as one grey sample at the image's depth (16-bit levels from 8-bit ones
 *   x 257) and serves the three colour samples; otherwise in its own layout,
 *   sample for sample, 16-bit values by their high byte under 8-bit samples
 *   and 8-bit values x 256 under 16-bit ones; an image sample the texture has
 *   no partner for (a fourth) keeps its value.
 * An empty image rectangle changes nothing and succeeds. Checks: grey 32
 *   bits (RC_GRAY32_NOT_SUPPORTED) when the bitmap is not null, then
 *   RC_BAD_PARAMETER for level, depth and flags, a null canvas
 *   (RC_NULL_ARGUMENT); the rest of the bitmap is left to the row access (a
 *   null or unallocated bitmap gives its code). After the texture is made,
 *   an offset outside its range or an empty texture: RC_BAD_PARAMETER.
 */
#define CANVAS_STRETCH 0x00u
#define CANVAS_TILE 0x10u
#define CANVAS_NEAREST 0u
#define CANVAS_COVERAGE 2u
#define CANVAS_BILINEAR 4u

FX_EXPORT int FX_API Fx_CanvasBitmap(BitmapRecord *bitmap, const BitmapRecord *canvas,
                                     uint32_t level, uint32_t depth, int32_t xOffset,
                                     int32_t yOffset, int32_t rowShift, uint32_t flags);

/* ---- Coloured balls -------------------------------------------------------
 * Scatters ballCount shaded, anti-aliased balls over the bitmap's region
 * bounds (the whole bitmap without a region), in the current view (the
 * orientation is neither read nor changed). Every row of the rectangle is
 * held in memory, the balls are drawn into a copy and the rows are written
 * back whole: with a region attached, the rectangle's pixels outside the
 * region change too; pixels outside the rectangle never do.
 *
 * ballCount: balls to draw; 0 or less draws none (the background alone).
 * radius: 1 or more, the mean radius in pixels. radiusVariation 0..100
 *   percent: radii run from radius - d to radius + d, d = radius x
 *   variation / 100 (a radius-0 pick is drawn again). Templates of all the
 *   radii together beyond 1 GB give RC_OUT_OF_MEMORY before any is built.
 * lightAngle: hundredths of a degree, where the light stands around each
 *   ball: 0 towards increasing x, 9000 towards increasing y (below); it is
 *   45 degrees up, at 1.5 radii.
 * highlightColor: the colour the lit side takes (weighted by the light).
 * backColor1, backColor2: the generated background (BALLS_GENERATED_BACKGROUND
 *   only): BALLS_BACK_PLAIN is backColor1; the patterns mix backColor1
 *   (weight full) and backColor2 (weight 0) by (cos a + 1) / 2, where a runs
 *   over (backFrequency + 100) / 100 half periods across the rectangle
 *   (BALLS_BACK_BANDS_X, _Y) or from the centre to the rim (BALLS_BACK_RINGS:
 *   a circle of half the rectangle's diagonal; BALLS_BACK_ELLIPSES: the
 *   ellipse of the rectangle's shape through its corners); outside the rim
 *   backColor2.
 * colors, colorCount: palette of 0x00BBGGRR entries (not null, at least one).
 * intensity: mean mixing level of the palette colour: 0..255 on 8-bit
 *   samples, 0..65535 on 16-bit ones, 0..4095 on 12-bit grey (then x 16).
 * intensityVariation: 0..100 percent spread of the level around intensity.
 * flags: one background, BALLS_IMAGE_BACKGROUND (the picture) or
 *   BALLS_GENERATED_BACKGROUND | a type; one of BALLS_OVERLAP (later balls
 *   cover earlier ones) or BALLS_INTERSECT (balls meet as spheres: a pixel's
 *   body is only painted where the new sphere is at least as high, and a
 *   ball's centre pixel keeps its body for good); one of BALLS_TINT (base =
 *   pixel x (colour + level) / full) or BALLS_BLEND (base = colour and pixel
 *   mixed by level / full). "pixel" is the picture's pixel under the ball's
 *   centre, also over a generated background.
 * Colours: on a grey bitmap a colour is its level (5G + 2R + B + 4) / 8; on
 *   16-bit samples the 8-bit values x 257 (no bit 0x4000000 rule). A grey
 *   pixel is one sample; a fourth sample keeps its value.
 * Random draws: PlatRand, unseeded, per attempt x, y, template, then for a
 *   drawn ball colour and level: a caller who seeds with PlatSrand gets a
 *   repeatable picture.
 * Progress: five phases reported through a progress block (templates to
 *   10 %, reading to 15, pattern to 20, balls to 90, writing to 100).
 * An empty rectangle draws nothing and succeeds. Checks: null bitmap,
 *   structure size, grey 32 bits, storage kind, then RC_BAD_PARAMETER for a
 *   radius below 1, a variation above 100, null colours or colorCount 0,
 *   then for a flag group that is not one of its values, a background type
 *   outside 1..5 (generated only), then for the intensity.
 */
#define BALLS_IMAGE_BACKGROUND 0x100u
#define BALLS_GENERATED_BACKGROUND 0x200u
#define BALLS_BACK_PLAIN 1u
#define BALLS_BACK_BANDS_X 2u
#define BALLS_BACK_BANDS_Y 3u
#define BALLS_BACK_RINGS 4u
#define BALLS_BACK_ELLIPSES 5u
#define BALLS_OVERLAP 0x10u
#define BALLS_INTERSECT 0x20u
#define BALLS_TINT 0x1000u
#define BALLS_BLEND 0x2000u

FX_EXPORT int FX_API Fx_ColoredBallsBitmap(BitmapRecord *bitmap, int32_t ballCount, int32_t radius,
                                           uint32_t radiusVariation, int32_t lightAngle,
                                           uint32_t highlightColor, uint32_t backColor1,
                                           uint32_t backColor2, const uint32_t *colors,
                                           uint32_t colorCount, uint32_t intensity,
                                           uint32_t intensityVariation, int32_t backFrequency,
                                           uint32_t flags);

#ifdef __cplusplus
}
#endif

#endif /* FX_TEXTURE_H */
