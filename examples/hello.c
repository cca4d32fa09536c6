/* The README's example: make a bitmap, age it, read a pixel. */
#include <fx/fx.h>
#include <stdio.h>

int main(void) {
    BitmapRecord image;
    /* 64 x 48 pixels, 24 bits (blue, green, red), orientation 1 */
    if (PlatCreateBitmap(&image, PLAT_BITMAP_RECORD_SIZE, PLAT_MEMORY_CONVENTIONAL, 64, 48, 24,
                         PLAT_ORDER_BGR, NULL, 1, 0, 0) != RC_SUCCESS)
        return 1;
    PlatFillBitmap(&image, 0x00C08040);                      /* colours are 0x00BBGGRR */
    int rc = Fx_AgingBitmap(&image, 2, 3, 20, 5, 2, 30, 0xFFFFFF, 0, 0,
                            AGING_VERTICAL_SCRATCHES | AGING_HORIZONTAL_SCRATCHES | AGING_SPOTS |
                                AGING_WALKS | AGING_SCRATCH_COLOR);
    size_t stride;
    const uint8_t *p = PlatGetBitmapPixels(&image, &stride); /* blue, green, red */
    printf("aging: %d, first pixel %u %u %u\n", rc, p[0], p[1], p[2]);
    PlatFreeBitmap(&image);
    return rc == RC_SUCCESS ? 0 : 1;
}
