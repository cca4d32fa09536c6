// The artistic family's catalog entries.
#include "catalog/families.h"

namespace fx::catalog {

extern const Effect kAging;
extern const Effect kColoredPencil;
extern const Effect kColoredPencilExt;
extern const Effect kGlowFilter;
extern const Effect kDiffuseGlow;

std::span<const Effect *const> ArtisticEffects() {
    static constexpr const Effect *kList[] = {
        &kAging,
        &kColoredPencil,
        &kColoredPencilExt,
        &kGlowFilter,
        &kDiffuseGlow,
    };
    return kList;
}

} // namespace fx::catalog
