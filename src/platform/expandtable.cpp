// A wave table at whole pixels expanded to tenths of a pixel.
#include "fx/platform.h"

extern "C" void FX_API PlatExpandTable10(double *fine, const double *wave, int32_t count, int32_t windowRows) {
    (void)windowRows; // the caller's window height does not change the table
    if (fine == nullptr || wave == nullptr || count <= 0) return;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t j = i / 10;
        const double f = i / 10.0 - j;
        // (1 - f) * 10 and f * 10 truncate, so some entries weigh 9 tenths in all.
        const int32_t w0 = static_cast<int32_t>((1 - f) * 10);
        const int32_t w1 = static_cast<int32_t>(f * 10);
        fine[i] = (w0 * wave[j] + w1 * wave[j + 1]) / (w0 + w1);
    }
}
