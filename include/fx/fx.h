/*
 * fx/fx.h - image special effects.
 *
 * Usage
 *   #include <fx/fx.h>        (link with -lfx)
 *
 *   BitmapRecord image;
 *   if (PlatCreateBitmap(&image, PLAT_BITMAP_RECORD_SIZE, PLAT_MEMORY_CONVENTIONAL, 640, 480, 24,
 *                        PLAT_ORDER_BGR, NULL, 1, 0, 0) != RC_SUCCESS) return;
 *   ... fill it through PlatRowPut or PlatGetBitmapPixels ...
 *   POINT centre = {320, 240};
 *   int rc = Fx_SwirlBitmap(&image, 900, centre);   (RC_SUCCESS or a negative RC_ code)
 *   PlatFreeBitmap(&image);
 *
 * Common principles (they hold for every export below; where a family
 * header states an exception, the exception holds for that export):
 *
 * Bitmap and rows
 *   Every effect takes a BitmapRecord (fx/platform.h) first, changes its
 *   pixels in place and returns a result code. It reads and writes the image
 *   through the row access: a row is a buffer of 8- or 16-bit samples, a
 *   pixel is one grey sample or blue, green, red (and a fourth sample, which
 *   no effect changes unless it says so). x runs to the right, y downwards;
 *   rectangles have right and bottom exclusive.
 *
 * Coordinates
 *   An export that sets view orientation 1 for the call (its family header
 *   says so near its top) reads its centres, points and rectangles in the
 *   bitmap's orientation-1 view, i.e. the stored layout, whatever view the
 *   caller has set: on a bitmap in orientation 6 a point of the caller's
 *   view may lie outside, in orientation 3 it lands at the stored position.
 *   An export that leaves the orientation alone reads them in the current
 *   view. Regions always follow the current view: the pixels a region
 *   selects are the ones changed, in either case.
 *
 * Result codes
 *   RC_SUCCESS (1) when the effect ran or had nothing to do; otherwise a
 *   negative RC_ code (fx/platform.h). The checks run in a fixed order per
 *   export and the first failure decides; nothing is changed or allocated
 *   before they pass. A status from the platform layer is passed on as it is.
 *   After a failure part way through, rows already written stay changed.
 *
 * Regions
 *   With a region attached, an effect works on the region's bounding
 *   rectangle and changes only pixels inside the region. Effects that
 *   sample around a pixel may read pixels outside the region. An effect that
 *   writes its whole rectangle (Fx_PerspectiveBitmap, Fx_OceanBitmap's
 *   reflection; the bricks, canvas and coloured balls of fx/texture.h; the
 *   pointillist of fx/artistic.h), resizes the bitmap or clips to the
 *   bounding rectangle only (the lens flare's rays, fx/light.h) says so in
 *   its family header.
 *
 * Orientation
 *   Effects that need it set orientation 1 for the call and restore the
 *   caller's value on every exit; the orientation byte is the only field of
 *   the record that changes (unless an export says it resizes).
 *
 * Progress and cancel
 *   Progress goes to the thread's status callback (PlatExchangeStatusCallback)
 *   as a percentage. A callback result other than RC_SUCCESS stops the
 *   effect, which cleans up and returns that result.
 *
 * Threads
 *   Effects keep no state between calls and start no threads unless the
 *   host asks for workers (PlatSetWorkerThreads); different bitmaps may be
 *   processed on different threads at once. With workers, the effects whose
 *   rows do not depend on one another compute rows on them: the warps
 *   (swirl, spherize, punch, the bends, cylinder, polar, ripple, the waves,
 *   zig-zag, free-hand wave and shear, ocean, perspective, plane bend,
 *   tunnel, and plane when it draws no walls), the radial, zoom and wind
 *   blurs, clouds, Perlin, plasma, canvas, the lighting and smoothing passes
 *   of bricks, light, lens flare, vignette, bump map, functional light, add
 *   shadow (also inside the mosaics), star, glow filter, dry brush, the glow
 *   layer of the extended coloured pencil, the mask pass of diffuse glow,
 *   fragment, glass, ring and pixelate. Their pixels, progress reports,
 *   cancel and memory account are exactly those of one thread. The others
 *   run on the calling thread alone, each for a reason of its own: dice,
 *   puzzle, Roman mosaic, mosaic tiles, coloured balls, impressionist,
 *   pointillist, aging and the grain of diffuse glow draw random numbers as
 *   they go; rev and plane's walls carry state from row to row; coloured
 *   pencil works in passes over the whole picture; the tiling pass of bricks
 *   writes two bitmaps at once.
 *
 * Determinism
 *   Random marks come from PlatRand, seeded where an effect says so (from a
 *   seed argument, PlatTickCount or PlatCalendarTime, both of which can be
 *   pinned). Effects that draw without seeding (coloured balls,
 *   impressionist, pointillist) state their order of draws: after PlatSrand
 *   they repeat their picture. The same arguments, image and seed give the
 *   same pixels on every machine: floating point is plain IEEE double
 *   without contraction.
 *
 * Colours
 *   Colour arguments are 0x00BBGGRR (red in the low byte). How one becomes
 *   samples depends on the export, and each export's comment says which
 *   rule it follows. Unless it says otherwise: on 12-, 16-, 48- and 64-bit
 *   bitmaps the 8-bit values move to the high byte (value << 8); on a grey
 *   bitmap the colour becomes the level (2R + 5G + B) / 8, truncated; on a
 *   12- or 16-bit grey bitmap a colour with bit 0x4000000 set gives its low
 *   16 bits as the level directly. The exceptions: the textures (clouds,
 *   Perlin) and the tile grid (dice, puzzle) scale by 257 and round the grey
 *   level (fx/texture.h, fx/tiles.h); PlatColorToSamples and PlatFillBitmap
 *   scale by 257 and truncate (fx/platform.h), and the effects whose header
 *   says their colour is converted as PlatColorToSamples does (the diffuse
 *   glow of fx/artistic.h; the waves and the free-hand shear of
 *   fx/distort.h) follow that rule, with no direct 16-bit level.
 *
 * Storage
 *   Fx_ColoredPencilBitmapExt copies the image before its checks when asked
 *   to blend the source back, and in its layered mode gives the caller's
 *   record new storage holding the result (same size, depth, view and
 *   region) instead of writing rows in place (fx/artistic.h).
 *
 * Limitations
 *   No colour management: samples are numbers, with no profile, gamma or
 *   colour space. Without workers one call works on one thread; with them
 *   only the effects listed under Threads share their rows out, and the
 *   others gain speed only from running bitmaps side by side. Effects read and
 *   write 8- or 16-bit samples only (grey, or blue, green, red and a fourth
 *   sample they leave alone); palette images are expanded to colour rows and
 *   written back to the nearest palette entry, 12-bit grey is held in 16-bit
 *   samples, and 32-bit grey is refused (RC_GRAY32_NOT_SUPPORTED). There is
 *   no file input or output in the library; the fx tool reads and writes
 *   PNG, JPEG, PPM/PGM, TIFF and WebP.
 */
#ifndef FX_FX_H
#define FX_FX_H

#include "fx/platform.h"

/* The library's version: major changes break callers, minor ones add. */
#define FX_VERSION_MAJOR 0
#define FX_VERSION_MINOR 1
#define FX_VERSION_PATCH 0

/* Each family declares its exports and flags in a header of its own. */
#include "fx/distort.h"
#include "fx/texture.h"
#include "fx/artistic.h"
#include "fx/tiles.h"
#include "fx/light.h"
#include "fx/blur.h"
#include "fx/draw.h"

#endif /* FX_FX_H */
