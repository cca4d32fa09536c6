// The distort family's catalog entries.
#include "catalog/families.h"

namespace fx::catalog {

extern const Effect kSwirl;

std::span<const Effect *const> DistortEffects() {
    static constexpr const Effect *kList[] = {
        &kSwirl,
    };
    return kList;
}

} // namespace fx::catalog
