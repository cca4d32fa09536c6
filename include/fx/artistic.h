/*
 * fx/artistic.h - artistic filters that imitate media.
 * Included by fx/fx.h, whose opening comment states the principles every
 * export follows.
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

/* ---- Coloured pencil -----------------------------------------------------
 * Turns the picture into something like a coloured-pencil drawing: every
 * sample c is compared with the largest (a) and the smallest (b) value of
 * its channel in the (2 size + 1) square around it (PlatColoredPencilStepA
 * and ...StepB on two copies). With d = max(a - c, c - b) and s =
 * strength / 100, the sample becomes
 *   trunc(s (e (M - c) - c d / M) + c), clamped to 0..M,
 * where M is 255 (8-bit samples) or 65535 (16-bit), e = 0 for d = 0, else
 * 1 / (d / sqrt(c + 1) / k + 1) with k = 3 (8-bit) or 48 (16-bit): small
 * differences whiten, large ones darken, a flat area stays as it is. Every
 * sample of a pixel goes through the rule, a fourth one too.
 *
 * strength: percent, 0..100; 0 changes nothing and returns RC_SUCCESS before
 *   any further check.
 * size: pixels, 0..100, the reach of the neighbourhood; 0 leaves a = b = c,
 *   so nothing changes.
 * Checks: null bitmap (RC_NULL_ARGUMENT), structure size, grey 32 bits, then
 *   strength 0, storage kind, size or strength above 100 (RC_BAD_PARAMETER).
 *   The allocated flag is not tested: an unallocated bitmap fails in the
 *   first copy with the platform's code.
 * Region: the neighbourhoods read the whole bitmap; only pixels inside the
 *   region change. The view orientation is neither read nor changed.
 * Deterministic; draws nothing. Progress: the row puts, 0..100.
 */
FX_EXPORT int FX_API Fx_ColoredPencilBitmap(BitmapRecord *bitmap, uint32_t strength, uint32_t size);

/* ---- Glow filter ---------------------------------------------------------
 * Replaces every sample by the local contrast around it, so edges glow on a
 * dark ground. For each channel, S is the sum of |v - c| over the N x N
 * window of the sample c, rows y - (N - 1) / 2 .. y + N / 2 and columns
 * x - (N - 1) / 2 .. x + N / 2, each clamped to the bitmap (edge samples
 * repeat; an even N reaches one row further down and one column further
 * right). With m = N * N - 1:
 *   8-bit samples:  u = min(255, gain * (S / m)), kept when u > level;
 *   16-bit samples: u = min(65535, gain * S / m), kept when u >= level;
 * else the sample becomes 0. Every sample of a pixel, a fourth one too.
 *
 * windowSize: N, pixels, at least 1; 1 changes nothing (RC_SUCCESS). A
 *   window whose ring of N rows would exceed 2 GiB, or N above 2^24, gives
 *   RC_OUT_OF_MEMORY.
 * gain: any; products are formed without overflow and clamp at the maximum.
 * level: 0..255 on 8-bit samples (grey 8, 24, 32 bits, palette images),
 *   0..4095 on 12-bit grey (scaled to (level << 4) | 0xF), 0..65535 on
 *   16-bit grey, 48 and 64 bits.
 * Checks: null bitmap (RC_NULL_ARGUMENT), structure size, grey 32 bits,
 *   storage kind, N 0 (RC_BAD_PARAMETER), N 1, the level (RC_BAD_PARAMETER).
 * Region: windows read the whole bitmap; only pixels inside the region
 *   change; an empty region reads and writes nothing and succeeds. The view
 *   orientation is neither read nor changed.
 * Deterministic; draws nothing. Progress: the row puts, 0..100.
 */
FX_EXPORT int FX_API Fx_GlowFilterBitmap(BitmapRecord *bitmap, uint32_t windowSize, uint32_t gain,
                                         uint32_t level);

#ifdef __cplusplus
}
#endif

#endif /* FX_ARTISTIC_H */
