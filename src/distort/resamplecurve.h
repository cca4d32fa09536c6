// A caller's curve in thousandths stretched over a number of samples: the
// displacement tables of the free bends.
#pragma once

#include <cstdint>

namespace fx {

// table[i] = the curve at the fraction i / (n - 1) of its length, linearly
// between its two nearest values, divided by 1000. curveLength >= 1 and
// n >= 1; with one entry (n = 1) the table holds curve[0] / 1000.
void ResampleCurve(double *table, const int32_t *curve, int32_t curveLength, int32_t n);

} // namespace fx
