// The artistic family's catalog entries.
#include "catalog/families.h"

namespace fx::catalog {

// Gathers the artistic effects, each defined in its own file, into one list of pointers. A new
// effect needs both a declaration here and an entry in the list.
extern const Effect kAging;
extern const Effect kColoredPencil;
extern const Effect kColoredPencilExt;
extern const Effect kGlowFilter;
extern const Effect kDiffuseGlow;
extern const Effect kDry;
extern const Effect kImpressionist;
extern const Effect kPointillist;
extern const Effect kFragment;

std::span<const Effect *const> ArtisticEffects() {
    // Static storage keeps the array alive after the return, since the span only points at it.
    static constexpr const Effect *kList[] = {
        &kAging,
        &kColoredPencil,
        &kColoredPencilExt,
        &kGlowFilter,
        &kDiffuseGlow,
        &kDry,
        &kImpressionist,
        &kPointillist,
        &kFragment,
    };
    return kList;
}

} // namespace fx::catalog
