/* fx.h is a C99 header: this file compiles with -std=c99 -pedantic and
   touches a few of its declarations. */
#include <fx/fx.h>

/* The header's version is the project's (the build passes its numbers). */
#if FX_VERSION_MAJOR != FX_EXPECTED_MAJOR || FX_VERSION_MINOR != FX_EXPECTED_MINOR || \
    FX_VERSION_PATCH != FX_EXPECTED_PATCH
#error "FX_VERSION_* in fx/fx.h differ from the project version in CMakeLists.txt"
#endif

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
