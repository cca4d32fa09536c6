// A symmetric Gaussian kernel of integer weights, the centre weighing 1000.
#include <cmath>

#include "fx/platform.h"

// Fills kernel with 2r + 1 weights, r being 3 sigma cut to a whole number, and returns their sum,
// or -1 for bad input. Sigma 1 gives 11, 135, 607, 1000, 607, 135, 11 and returns 2506.
extern "C" int32_t FX_API PlatMakeGaussKernel(uint16_t *kernel, double sigma) {
    if (kernel == nullptr || !std::isfinite(sigma) || sigma <= 0) return -1;
    const double reach = 3 * sigma;
    if (reach >= 32768) return -1;
    const auto r = static_cast<int32_t>(reach);
    const double twoSigmaSquared = 2 * sigma * sigma;
    int32_t total = 0;
    for (int32_t l = 0; l < r; ++l) {
        const double d = r - l;
        const auto w = static_cast<uint16_t>(std::floor(1000 * std::exp(-(d * d) / twoSigmaSquared) + 0.5));
        kernel[l] = kernel[2 * r - l] = w;
        total += 2 * w;
    }
    kernel[r] = 1000;
    return total + 1000;
}
