// The artistic family's catalog entries.
#include "catalog/families.h"

namespace fx::catalog {

extern const Effect kAging;
extern const Effect kColoredPencil;
extern const Effect kGlowFilter;

std::span<const Effect *const> ArtisticEffects() {
    static constexpr const Effect *kList[] = {
        &kAging,
        &kColoredPencil,
        &kGlowFilter,
    };
    return kList;
}

} // namespace fx::catalog
