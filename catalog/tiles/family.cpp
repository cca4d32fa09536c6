// The tiles family's catalog entries.
#include "catalog/families.h"

namespace fx::catalog {

extern const Effect kDice;

std::span<const Effect *const> TileEffects() {
    static constexpr const Effect *kList[] = {
        &kDice,
    };
    return kList;
}

} // namespace fx::catalog
