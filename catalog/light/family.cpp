// The light family's catalog entries.
#include "catalog/families.h"

namespace fx::catalog {

extern const Effect kVignette;

std::span<const Effect *const> LightEffects() {
    static constexpr const Effect *kList[] = {
        &kVignette,
    };
    return kList;
}

} // namespace fx::catalog
