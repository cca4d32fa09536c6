// The artistic family's catalog entries.
#include "catalog/families.h"

namespace fx::catalog {

extern const Effect kAging;

std::span<const Effect *const> ArtisticEffects() {
    static constexpr const Effect *kList[] = {
        &kAging,
    };
    return kList;
}

} // namespace fx::catalog
