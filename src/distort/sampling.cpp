// Sampling helpers: the parts that are not inline.
#include "distort/sampling.h"

namespace fx {

int32_t RotateRowTable(int32_t count, uint8_t **dst, int32_t start, uint8_t *const *src) {
    for (int32_t i = 0; i < count; ++i) dst[i] = start + i < count ? src[start + i] : src[start + i - count];
    return count;
}

} // namespace fx
