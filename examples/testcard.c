/* The generated test card and a small PPM writer, on the public API only. */
#include "testcard.h"

#include <stdio.h>
#include <stdlib.h>

/* Computes a test picture pixel by pixel, paints it into a new bitmap, and writes bitmaps out as
   PPM. Colours are worked out as 8-bit red, green, blue and turned to blue first only when a row
   is filled; the writer turns them back. Both bitmap functions follow one sequence: begin row
   access, ask for step and bits, allocate a row buffer, move rows, free the buffer, end the
   access. */
static const uint8_t kPatches[8][3] = {
    {255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
    {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0},
};

/* Maps 0..range-1 onto 0..255, truncating: in a range of 640, 320 gives 127 and 639 gives 255. A
   range of 1 would divide by zero, hence the early 0. */
static uint8_t Scale(int64_t v, int64_t range) {
    if (range <= 1) return 0;
    return (uint8_t)(v * 255 / (range - 1));
}

/* The first match wins: ring, disc, diagonals, then bands. At 640 x 480 a band is 80 rows, the
   ring lies 118 to just under 120 pixels from (320, 240), and the disc ends below 60. */
void FxTestCardColour(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t rgb[3]) {
    /* At least 1, since a height under 6 would otherwise make the divisor of y zero. */
    const int64_t band = height / 6 > 0 ? height / 6 : 1;
    const int64_t cx = width / 2, cy = height / 2;
    const int64_t dx = x - cx, dy = y - cy;
    const int64_t r2 = dx * dx + dy * dy;
    const int64_t radius = (width < height ? width : height) / 4;
    int64_t b = y / band;
    /* Shapes over the bands: a ring, a disc and two diagonals. */
    if (radius > 2 && r2 < radius * radius && r2 >= (radius - 2) * (radius - 2)) {
        rgb[0] = 255, rgb[1] = 255, rgb[2] = 255;
        return;
    }
    if (radius > 2 && r2 < (radius / 2) * (radius / 2)) {
        rgb[0] = 230, rgb[1] = 120, rgb[2] = 20;
        return;
    }
    /* The second test mirrors the first: at 640 x 480, columns 100 and 539 both give row 75. */
    if (width > 0 && (x * height / width == y || (width - 1 - x) * height / width == y)) {
        rgb[0] = 0, rgb[1] = 0, rgb[2] = 0;
        return;
    }
    switch (b) {
    case 0: /* grey ramp */
        rgb[0] = rgb[1] = rgb[2] = Scale(x, width);
        break;
    case 1: { /* colour patches */
        /* For x below width the index stays in 0..7; the 64-bit product cannot overflow on wide
           cards. */
        const uint8_t *p = kPatches[(int64_t)x * 8 / (width > 0 ? width : 1)];
        rgb[0] = p[0], rgb[1] = p[1], rgb[2] = p[2];
        break;
    }
    case 2: /* red and blue ramps */
        rgb[0] = Scale(x, width), rgb[1] = 40, rgb[2] = Scale(width - 1 - x, width);
        break;
    case 3: /* checkerboard */
        rgb[0] = rgb[1] = rgb[2] = ((x / 8 + y / 8) % 2) ? 200 : 60;
        break;
    case 4: /* vertical green ramp with stripes */
        rgb[0] = (x / 4) % 2 ? 30 : 90, rgb[1] = Scale(y - 4 * band, band), rgb[2] = 120;
        break;
    /* Also takes the rows left over when height is no multiple of 6: at height 50 a band is 8, so
       rows 48 and 49 give b = 6. */
    default: /* hue sweep */
        rgb[0] = Scale(x, width), rgb[1] = Scale(y % band, band), rgb[2] = 255 - Scale(x, width);
        break;
    }
}

int FxMakeTestCard(BitmapRecord *bitmap, int32_t width, int32_t height, int32_t bitsPerPixel,
                   int32_t colorOrder) {
    RowContext ctx;
    int rc, step, bits, y;
    void *row;
    if (colorOrder < 0)
        colorOrder = (bitsPerPixel == 8 || bitsPerPixel == 12 || bitsPerPixel == 16) ? PLAT_ORDER_GRAY
                                                                                     : PLAT_ORDER_BGR;
    rc = PlatCreateBitmap(bitmap, PLAT_BITMAP_RECORD_SIZE, PLAT_MEMORY_CONVENTIONAL, width, height,
                          bitsPerPixel, colorOrder, NULL, 1, 0, 0);
    if (rc != RC_SUCCESS) return rc;
    rc = PlatRowBegin(bitmap, &ctx, 2);
    if (rc != RC_SUCCESS) return rc;
    step = PlatRowPixelStep(ctx);
    bits = PlatRowBitsPerSample(ctx);
    row = PlatRowAllocBuffer(ctx);
    if (row == NULL) {
        PlatRowEnd(ctx);
        return RC_OUT_OF_MEMORY;
    }
    /* A failed put ends the loop, and the code falls through to the same cleanup as success. */
    for (y = 0; y < height && rc == RC_SUCCESS; ++y) {
        int32_t x;
        for (x = 0; x < width; ++x) {
            uint8_t rgb[3];
            unsigned v[4];
            int s;
            FxTestCardColour(x, y, width, height, rgb);
            if (step == 1) {
                /* The weights add up to 8, so white stays 255; the disc's 230, 120, 20 becomes
                   1080 / 8 = 135. */
                v[0] = (2u * rgb[0] + 5u * rgb[1] + rgb[2]) / 8u;
            } else { /* blue, green, red, and a pattern in the fourth sample */
                v[0] = rgb[2], v[1] = rgb[1], v[2] = rgb[0], v[3] = (unsigned)((x + y) & 0xFF);
            }
            for (s = 0; s < step; ++s) {
                /* 257 spreads 8 bits over the full 16: 255 becomes 65535 and 200 becomes 51400. */
                if (bits == 16) ((uint16_t *)row)[x * step + s] = (uint16_t)(v[s] * 257u);
                else ((uint8_t *)row)[x * step + s] = (uint8_t)v[s];
            }
        }
        rc = PlatRowPut(ctx, row, y, 0, 0);
    }
    PlatFreeMemory(row, __LINE__, __FILE__);
    PlatRowEnd(ctx);
    return rc;
}

/* After row access has begun, each failure goes through done, so the context is ended once. A
   failure midway leaves a partial file at path. */
int FxWritePpm(BitmapRecord *bitmap, const char *path) {
    RowContext ctx;
    FILE *f;
    void *row;
    uint8_t *out;
    int rc, step, bits, y;
    rc = PlatRowBegin(bitmap, &ctx, 2);
    if (rc != RC_SUCCESS) return rc;
    step = PlatRowPixelStep(ctx);
    bits = PlatRowBitsPerSample(ctx);
    row = PlatRowAllocBuffer(ctx);
    out = (uint8_t *)malloc((size_t)bitmap->width * 3);
    f = fopen(path, "wb");
    if (row == NULL || out == NULL || f == NULL) {
        /* A file that cannot be opened takes precedence over a failed allocation. */
        rc = (f == NULL) ? RC_BAD_PARAMETER : RC_OUT_OF_MEMORY;
        goto done;
    }
    fprintf(f, "P6\n%d %d\n255\n", (int)bitmap->width, (int)bitmap->height);
    for (y = 0; y < bitmap->height; ++y) {
        int32_t x;
        rc = PlatRowGet(ctx, row, y, 0, 0);
        if (rc != RC_SUCCESS) goto done;
        for (x = 0; x < bitmap->width; ++x) {
            int c;
            for (c = 0; c < 3; ++c) {
                /* PPM is red first; rows hold blue first (or one grey). */
                const int s = step == 1 ? 0 : 2 - c;
                /* The high byte undoes the factor 257: 51400 >> 8 is 200. With one sample per
                   pixel, all three outputs repeat it. */
                out[3 * x + c] = bits == 16 ? (uint8_t)(((uint16_t *)row)[x * step + s] >> 8)
                                            : ((uint8_t *)row)[x * step + s];
            }
        }
        if (fwrite(out, 3, (size_t)bitmap->width, f) != (size_t)bitmap->width) {
            rc = RC_BAD_PARAMETER;
            goto done;
        }
    }
done:
    /* Buffered data may reach the disk only at fclose, so its failure counts too, but an earlier
       error code is kept. */
    if (f != NULL && fclose(f) != 0 && rc == RC_SUCCESS) rc = RC_BAD_PARAMETER;
    free(out);
    if (row != NULL) PlatFreeMemory(row, __LINE__, __FILE__);
    PlatRowEnd(ctx);
    return rc;
}
