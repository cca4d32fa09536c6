/*
 * fx/artistic.h - artistic filters that imitate media.
 * Included by fx/fx.h, whose opening comment states the principles every
 * export follows.
 * Coordinates: aging leaves the orientation alone and works in the current
 * view.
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

#ifdef __cplusplus
}
#endif

#endif /* FX_ARTISTIC_H */
