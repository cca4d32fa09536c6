// Integer bilinear weights for offsets in hundredths of a pixel.
#include "fx/platform.h"

extern "C" void FX_API PlatInitBilinearTable(int32_t (*table)[101][4]) {
    if (table == nullptr) return;
    for (int32_t fx = 0; fx <= 100; ++fx)
        for (int32_t fy = 0; fy <= 100; ++fy) {
            int32_t *w = table[fx][fy];
            w[0] = (100 - fx) * (100 - fy);
            w[1] = fx * (100 - fy);
            w[2] = (100 - fx) * fy;
            w[3] = fx * fy;
        }
}
