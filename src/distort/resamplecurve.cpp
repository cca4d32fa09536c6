// Curve resampling.
#include "distort/resamplecurve.h"

#include <cmath>

namespace fx {

void ResampleCurve(double *table, const int32_t *curve, int32_t curveLength, int32_t n) {
    // A single entry sits at the curve's start (the spacing would be 0 / 0).
    if (n == 1) {
        table[0] = curve[0] / 1000.0;
        return;
    }
    const double last = curveLength - 1;
    for (int32_t i = 0; i < n; ++i) {
        const double c = last * i / (n - 1);
        const auto k = static_cast<int32_t>(c);
        const int32_t k1 = k + 1 < curveLength ? k + 1 : curveLength - 1;
        const double f = std::abs(c) - std::trunc(std::abs(c));
        table[i] = (curve[k] * (1 - f) + f * curve[k1]) / 1000;
    }
}

} // namespace fx
