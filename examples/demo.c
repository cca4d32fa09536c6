/* The demo: ages the built-in test card and writes both as PPM files. */
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <fx/fx.h>

#include "testcard.h"

int main(int argc, char **argv) {
    const char *dir = argc > 1 ? argv[1] : "out";
    char before[1024], after[1024];
    BitmapRecord card;
    int rc;
    if (strlen(dir) > 900) return 2;
    mkdir(dir, 0777);
    snprintf(before, sizeof before, "%s/testcard.ppm", dir);
    snprintf(after, sizeof after, "%s/aging.ppm", dir);

    rc = FxMakeTestCard(&card, 640, 480, 24, -1);
    if (rc == RC_SUCCESS) rc = FxWritePpm(&card, before);
    /* A fixed clock makes the marks the same on every run. */
    PlatPinCalendarTime(1, 1700000000);
    if (rc == RC_SUCCESS)
        rc = Fx_AgingBitmap(&card, 3, 12, 200, 3, 1, 60, 0xF0F0F0, 0x101010, 0x202020,
                            AGING_VERTICAL_SCRATCHES | AGING_HORIZONTAL_SCRATCHES | AGING_SPOTS |
                                AGING_WALKS | AGING_SCRATCH_COLOR | AGING_WALK_COLOR);
    if (rc == RC_SUCCESS) rc = FxWritePpm(&card, after);
    PlatFreeBitmap(&card);
    if (rc != RC_SUCCESS) {
        fprintf(stderr, "demo failed: %d\n", rc);
        return 1;
    }
    printf("wrote %s and %s\n", before, after);
    return 0;
}
