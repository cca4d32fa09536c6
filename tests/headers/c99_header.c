/* fx.h is a C99 header: this file compiles with -std=c99 -pedantic and
   touches a few of its declarations. */
#include <fx/fx.h>

int main(void) {
    BitmapRecord record;
    RECT r = {0, 0, 1, 1};
    POINT p = {0, 0};
    int (*aging)(BitmapRecord *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                 uint32_t, uint32_t, uint32_t, uint32_t) = Fx_AgingBitmap;
    (void)r;
    (void)p;
    if (sizeof record != 168) return 1;
    if (PlatInitBitmapRecord(&record, 168, 4, 4, 24) != RC_SUCCESS) return 2;
    return aging(&record, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0) == RC_BITMAP_NOT_ALLOCATED ? 0 : 3;
}
