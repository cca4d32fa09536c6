// The draw family's catalog entries.
#include "catalog/families.h"

namespace fx::catalog {

extern const Effect kDrawStar;
extern const Effect kAddShadow;

std::span<const Effect *const> DrawEffects() {
    static constexpr const Effect *kList[] = {
        &kDrawStar,
        &kAddShadow,
    };
    return kList;
}

} // namespace fx::catalog
