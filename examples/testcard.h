/* A generated test card: gradients, colour patches, lines and shapes, at
   any size and depth, so every effect has something to show on. */
#ifndef FX_TESTCARD_H
#define FX_TESTCARD_H

#include <fx/platform.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Creates the bitmap (orientation 1, no region) and paints the card.
   colorOrder -1 takes the depth's usual order. */
int FxMakeTestCard(BitmapRecord *bitmap, int32_t width, int32_t height, int32_t bitsPerPixel,
                   int32_t colorOrder);

/* The card's colour at (x, y) as 0x00RRGGBB-free components. */
void FxTestCardColour(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t rgb[3]);

/* Writes the bitmap as a binary PPM (8 bits a sample); RC_SUCCESS or a code. */
int FxWritePpm(BitmapRecord *bitmap, const char *path);

#ifdef __cplusplus
}
#endif

#endif
