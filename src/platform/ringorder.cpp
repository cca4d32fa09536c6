// Orders a ring of row buffers around its centre row. The ring and the
// window slides order their rows by the same rule, under two names.
#include "fx/platform.h"

namespace {

void OrderAroundCentre(void *const *ring, void **ordered, int32_t count, int32_t centre) {
    if (ring == nullptr || ordered == nullptr || count <= 0) return;
    const int64_t half = count / 2;
    for (int64_t j = 0; j < count; ++j) {
        int64_t i = (centre + j - half) % count;
        if (i < 0) i += count;
        ordered[j] = ring[i];
    }
}

} // namespace

extern "C" {

void FX_API PlatOrderRowRing(void *const *ring, void **ordered, int32_t count, int32_t centre) {
    OrderAroundCentre(ring, ordered, count, centre);
}

void FX_API PlatOrderRowWindow(void *const *ring, void **window, int32_t count, int32_t centre) {
    OrderAroundCentre(ring, window, count, centre);
}

} // extern "C"
