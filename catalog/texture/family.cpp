// The texture family's catalog entries.
#include "catalog/families.h"

namespace fx::catalog {

extern const Effect kClouds;

std::span<const Effect *const> TextureEffects() {
    static constexpr const Effect *kList[] = {
        &kClouds,
    };
    return kList;
}

} // namespace fx::catalog
