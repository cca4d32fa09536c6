// The bricks' bevel shading tables, apart from the effect so that they can
// be checked against the worked examples.
#pragma once

#include <cstdint>

namespace fx::bricks {

// ColumnShade and RowShade, 2 n entries each, for a light from `angle`
// degrees (0..360) and a bevel profile (0 flat, 1 ramp, 2 reversed ramp)
// over a bevel of n >= 1 pixels. Entries 0..n-1 serve the right and bottom
// bevels, n..2n-1 the left and top ones.
void BuildShades(uint32_t angle, uint32_t profile, int64_t n, int32_t *column, int32_t *row);

} // namespace fx::bricks
