/*
 * fx/fx.h - image special effects.
 *
 * Common principles (they hold for every export below):
 *
 * Bitmap and rows
 *   Every effect takes a BitmapRecord (fx/platform.h) first, changes its
 *   pixels in place and returns a result code. It reads and writes the image
 *   through the row access: a row is a buffer of 8- or 16-bit samples, a
 *   pixel is one grey sample or blue, green, red (and a fourth sample, which
 *   no effect changes unless it says so). Coordinates are pixels of the
 *   current view, x to the right, y downwards, rectangles with right and
 *   bottom exclusive.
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
 *   rectangle and changes only pixels inside the region.
 *
 * Orientation
 *   Effects do their arithmetic in view orientation 1. Those that need it
 *   set orientation 1 for the call and restore the caller's value on every
 *   exit; the orientation byte is the only field of the record that changes.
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
 *   rows do not depend on one another (the warps, the radial, zoom and wind
 *   blurs, clouds, Perlin, plasma, light, lens flare, vignette) compute
 *   rows on them; the pixels, progress reports, cancel and memory account
 *   are exactly those of one thread. The others run on the calling thread.
 *
 * Determinism
 *   Random marks come from PlatRand, seeded where an effect says so (from a
 *   seed argument, PlatTickCount or PlatCalendarTime, both of which can be
 *   pinned). The same arguments, image and seed give the same pixels on
 *   every machine: floating point is plain IEEE double without contraction.
 *
 * Colours
 *   Colour arguments are 0x00BBGGRR (red in the low byte). On 12-, 16-, 48-
 *   and 64-bit bitmaps they are scaled to 16-bit samples (value << 8); on a
 *   grey bitmap they become the level (2R + 5G + B) / 8; on a 12- or 16-bit
 *   grey bitmap a colour with bit 0x4000000 set gives its low 16 bits as the
 *   level directly.
 */
#ifndef FX_FX_H
#define FX_FX_H

#include "fx/platform.h"

/* Each family declares its exports and flags in a header of its own. */
#include "fx/distort.h"
#include "fx/texture.h"
#include "fx/artistic.h"
#include "fx/tiles.h"
#include "fx/light.h"
#include "fx/blur.h"
#include "fx/draw.h"

#endif /* FX_FX_H */
