/*
 * fx/light.h - light and shading.
 * Included by fx/fx.h, whose opening comment states the principles every
 * export follows.
 * Coordinates: the lens flare, vignette, bump map and functional light set
 * orientation 1 for the call, so their points are in orientation-1 (stored)
 * coordinates; the light leaves the orientation alone and works in the
 * current view. Regions follow the current view as always.
 */
#ifndef FX_LIGHT_H
#define FX_LIGHT_H

#include "fx/platform.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Lens flare ----------------------------------------------------------
 * Lights the picture as if a bright light at `center` shone into a camera
 * lens: glows around the source, ghosts (discs, halos and rings) strung
 * along the line from the source through the middle of the processing
 * rectangle, and a starburst of thin rays out of the source. Everything
 * brightens towards full scale (one ghost kind darkens slightly far inside
 * its radius).
 *
 * Fx_LensFlareBitmap(bitmap, center, brightness, type, color)
 *   center      the light source, pixels of orientation 1; must lie inside
 *               the processing rectangle (left <= x < right, top <= y <
 *               bottom).
 *   brightness  percent, any value: scales the ghost colours (each at most
 *               255 x), the radii and strength of the glows around the
 *               source and the strength of the rays. 0 leaves the picture
 *               as it is (the rays still draw their random lengths).
 *   type        0, 1 or 2: three sets of ghosts (24, 20, 24 elements) and
 *               ray patterns (a fan of 3 rays every 5 degrees, 3 every 7, 4
 *               every 10).
 *   color       0x00BBGGRR of the widest glow. On a 12- or 16-bit grey
 *               bitmap a colour with bit 0x4000000 set is the grey level
 *               (color >> 8) & 0xFF x 0x010101.
 * Sizes follow the rectangle's width W: the ghosts' radii are fractions of
 * W and the rays reach up to 0.35 W (a rectangle under 6 pixels wide gets
 * no ray pixels). A rectangle larger than 520 pixels either way has its
 * glows and ghosts drawn on a black copy whose longer side is 520 pixels
 * (the shorter at least 1), resampled to the rectangle's size and screened
 * onto it (d + s - d s / full): brighter, never darker, and up to rounding
 * what direct lighting gives; only pixels inside the region change. The
 * rays are drawn at full size over the region's bounding rectangle, not
 * masked by the region, and may touch the column just right of it.
 *
 * Determinism: the ray lengths come from PlatRand, which the effect does
 * not seed; the same generator state gives the same rays.
 *
 * Checks: null bitmap (RC_NULL_ARGUMENT), structure size, grey 32 bits,
 * storage kind, then a centre outside the rectangle and a type other than
 * 0 .. 2 (RC_BAD_PARAMETER). Progress: glows and ghosts 0 .. 80 percent,
 * rays 81 .. 100. A failure in the ray stage leaves the glows in place.
 */
FX_EXPORT int FX_API Fx_LensFlareBitmap(BitmapRecord *bitmap, POINT center, uint32_t brightness, int32_t type,
                                        uint32_t color);

/* ---- Light ---------------------------------------------------------------
 * Relights the processing rectangle (the region's bounds, or the bitmap):
 * an ambient light scales every pixel, then each light of the list adds its
 * colour, evenly (uniform) or as an elliptical spot, and after each light a
 * brightness factor scales every pixel again. The export works in the
 * bitmap's current view and leaves the orientation alone; coordinates are
 * pixels of that view.
 *
 * Fx_LightBitmap(bitmap, lights, count, brightness, ambientLevel, ambientColor)
 *   lights       an array of exactly count records, applied in order.
 *   count        1 or more.
 *   brightness   percent, any value: sample v becomes min(full, v x
 *                brightness / 100) after each light (and so count times).
 *   ambientLevel percent, any value, and ambientColor 0x00BBGGRR: first
 *                every colour sample v becomes min(full, v x level / 100 x
 *                C / full), C the ambient colour's sample (x 257 at 16 bits,
 *                the grey level (2R + 5G + B) / 8 on grey pixels). Level 100
 *                with white keeps the picture; level 0 turns it black.
 *
 * LightSource fields:
 *   structSize  sizeof(LightSource), 44; only the first record's is read.
 *   x, y        the spot's centre, rect.left .. rect.right and rect.top ..
 *               rect.bottom (the right and bottom edges included).
 *   width, height  the spot ellipse, pixels, width >= height (unsigned);
 *               semi-axes a = (width + 1) >> 1, b = (height + 1) >> 1 in
 *               32-bit unsigned arithmetic. A spot with a or b of 0 (height
 *               0, or width 0xFFFFFFFF) lights nothing.
 *   angle       rotation, hundredths of a degree, -36000 .. 36000.
 *   intensity   percent, any value (negative darkens).
 *   falloff     0 .. 100: a larger value fades the spot sooner.
 *   color       0x00BBGGRR.
 *   additive    0 .. 100 percent of the light added as colour; the rest
 *               scales the pixel.
 *   uniform     1: the whole rectangle, s' = g/100 (s + O u / 100) +
 *               (100 - g)/100 s (u intensity, g additive, O the colour's
 *               sample); additive 0 changes nothing. 0: the spot.
 * A spot lights the pixels with H = 1000 (Y^2/b^2 + X^2/a^2) < 1000, (X, Y)
 * the pixel's offset turned by the angle; the light is full at the focus
 * (-c, 0), c = sqrt|a^2 - b^2|, falls to 0 at distance a + c (sooner with
 * falloff) and over the last 5 % of H; the rim itself takes none.
 * A fourth sample gets neither ambient, light nor brightness.
 *
 * Checks: null bitmap (RC_NULL_ARGUMENT), structure size, grey 32 bits,
 * storage kind, null lights (RC_NULL_ARGUMENT), the first record's size
 * (RC_WRONG_STRUCT_SIZE), count below 1, then record by record x, y, angle,
 * falloff, uniform, additive, width >= height (RC_BAD_PARAMETER). Only
 * pixels inside the region change. Progress runs from 0 to 100 percent.
 * The records are only read.
 */
typedef struct LightSource {
    int32_t structSize; /* 44 */
    int32_t x;
    int32_t y;
    uint32_t width;
    uint32_t height;
    int32_t angle;
    int32_t intensity;
    uint32_t falloff;
    uint32_t color;
    uint32_t additive;
    int32_t uniform;
} LightSource;

typedef char fx_light_source_is_44_bytes[(sizeof(LightSource) == 44) ? 1 : -1];

FX_EXPORT int FX_API Fx_LightBitmap(BitmapRecord *bitmap, const LightSource *lights, int32_t count,
                                    uint32_t brightness, uint32_t ambientLevel, uint32_t ambientColor);

/* ---- Bump map ------------------------------------------------------------
 * Lights the picture as if its surface had the relief of a second image,
 * the bump map: the slope of the relief's grey levels at each point, lit by
 * a distant light, scales every colour sample. The relief is placed once at
 * an offset or repeated over the picture. bumpMap may be the picture
 * itself; the effect then works from a copy, so the slopes never see
 * shaded pixels.
 *
 * Fx_BumpMapBitmap(bitmap, bumpMap, params)
 *   The relief is read as 8-bit grey levels, (2R + 5G + B) / 8 of a colour
 *   relief, in its own current view; the picture is worked on in
 *   orientation 1 (the caller's orientation is put back on every exit).
 *
 * BumpMapParams fields:
 *   structSize   sizeof(BumpMapParams): 48 where pointers are 32 bits, 56
 *                on 64-bit hosts.
 *   azimuth      -360 .. 360 degrees (a negative value counts from 360).
 *   elevation    0 .. 180 degrees.
 *   depth        not 0: the light's height term is sin(el) 255 (1530 /
 *                depth) with integer division (0 from |depth| > 1530;
 *                negative darkens flat areas to 0).
 *   bumpX, bumpY offset into the relief, -its width .. its width and -its
 *                height .. its height.
 *   destX, destY where the relief is placed on the picture, -width .. width
 *                and -height .. height. Widths and heights are those of the
 *                two bitmaps' views as the caller has them.
 *   tile         nonzero: the relief's region bounds (its whole image
 *                without a region) repeat over the picture from (destX,
 *                destY), image column destX taking relief column bumpX mod
 *                its width; 0: placed once, image column destX taking relief
 *                column bumpX (negative offsets move the other side).
 *   outputOffset, inputOffset  -1000 .. 1000 per mille of full scale added
 *                to the levels after and before the shading.
 *   heightTable  null, or 256 entries: relief level v becomes the low byte of
 *                entry v.
 * Shading of a pixel with relief gradient (nx, ny) (3 x 3 Sobel-like sums,
 * the relief's last row never among them) and light L = (cos az cos el 255,
 * sin az cos el 255, Lz): dot = trunc(n . L), shade = dot / trunc(sqrt(nx^2
 * + ny^2 + Lz)), 0 where dot < 0 or the root is 0, at most 255; a sample s
 * becomes out[min(in[s] x shade / 255, full)], in and out the level tables
 * of the offsets. A fourth sample keeps its value.
 *
 * Regions: only pixels inside the picture's region change. In single
 * placement a region on the relief, moved onto the picture, narrows that
 * for the call; the picture's own region (or none) and the relief's are
 * back after every exit (putting a region back needs memory: should that
 * fail, the call returns RC_OUT_OF_MEMORY).
 *
 * Checks: null picture (RC_NULL_ARGUMENT), its structure size, grey 32 bits,
 * storage kind; the same for the relief; null record (RC_NULL_ARGUMENT),
 * record size (RC_WRONG_STRUCT_SIZE); an offset outside -1000 .. 1000
 * (RC_BAD_PARAMETER). Any other field out of range, an empty overlap or an
 * empty relief region make the call a no-op returning RC_SUCCESS. Progress
 * runs from 0 to 100 percent over the rows shaded; tiled rows are visited in
 * the order of the relief's rows.
 */
typedef struct BumpMapParams {
    uint32_t structSize; /* sizeof(BumpMapParams) */
    int32_t azimuth;
    uint32_t elevation;
    int32_t depth;
    int32_t bumpX;
    int32_t bumpY;
    int32_t destX;
    int32_t destY;
    uint32_t tile;
    int32_t outputOffset;
    int32_t inputOffset;
    const uint32_t *heightTable;
} BumpMapParams;

FX_EXPORT int FX_API Fx_BumpMapBitmap(BitmapRecord *bitmap, BitmapRecord *bumpMap, const BumpMapParams *params);

/* ---- Functional light ----------------------------------------------------
 * Lights the picture with one of three light models, chosen by the
 * record's flags, in view orientation 1 (the caller's orientation is put
 * back on every exit). Coordinates are pixels of orientation 1.
 *
 * FunctionalLightParams fields:
 *   structSize  sizeof(FunctionalLightParams), 48.
 *   x, y        the light, bitmap pixels (any value).
 *   radiusX, radiusY  reach of the light, pixels, at least 1 (radiusY: the
 *               spot's second semi-axis).
 *   angle       hundredths of a degree, -36000 .. 36000: the directional
 *               light's direction, the spot's turn.
 *   intensity   percent, 0 .. 1000.
 *   ambient     percent of the picture kept, 0 .. 200.
 *   falloff     0 .. 100: the weight's exponent p = 0.5 + falloff / 25.
 *   color       0x00BBGGRR of the light (x 257 at 16 bits, the grey level
 *               (2R + 5G + B) / 8 on grey pixels).
 *   reserved    0.
 *   flags       FUNCTIONAL_LIGHT_MODEL_1, _2 or _3; with several, the first
 *               in that order; other bits are not read.
 * Weights w, with (dx, dy) the pixel's offset from (x, y) and theta the
 * angle:
 *   model 1, point        (1 - min(1, |(dx, dy)| / radiusX))^p
 *   model 2, directional  (1 - clamp((dx cos theta + dy sin theta) / radiusX,
 *                         0, 1))^p: full behind the light, fading out over
 *                         radiusX towards theta
 *   model 3, spot         (1 - min(1, sqrt((X / radiusX)^2 + (Y / radiusY)^2)))^p,
 *                         X = dx cos theta + dy sin theta,
 *                         Y = -dx sin theta + dy cos theta
 * Every colour sample s becomes s x ambient / 100 + w x intensity / 100 x C
 * (double, clamped, truncated); a fourth sample keeps its value. Ambient
 * 100 with intensity 0 keeps the picture.
 *
 * Checks: null bitmap or record (RC_NULL_ARGUMENT), structure size, grey
 * 32 bits, storage kind, record size (RC_WRONG_STRUCT_SIZE), no model flag
 * (RC_BAD_PARAMETER), then the model's own: a field out of range
 * (RC_BAD_PARAMETER), before anything changes. Only pixels inside the
 * region change; progress runs from 0 to 100 percent.
 */
typedef struct FunctionalLightParams {
    uint32_t structSize; /* 48 */
    int32_t x;
    int32_t y;
    int32_t radiusX;
    int32_t radiusY;
    int32_t angle;
    uint32_t intensity;
    uint32_t ambient;
    uint32_t falloff;
    uint32_t color;
    uint32_t reserved;
    uint32_t flags;
} FunctionalLightParams;

typedef char fx_functional_light_params_is_48_bytes[(sizeof(FunctionalLightParams) == 48) ? 1 : -1];

#define FUNCTIONAL_LIGHT_MODEL_1 0x1000u
#define FUNCTIONAL_LIGHT_MODEL_2 0x2000u
#define FUNCTIONAL_LIGHT_MODEL_3 0x4000u

FX_EXPORT int FX_API Fx_FunctionalLightBitmap(BitmapRecord *bitmap, const FunctionalLightParams *params);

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
