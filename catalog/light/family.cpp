// The light family's catalog entries.
#include "catalog/families.h"

namespace fx::catalog {

// An entry needs both a declaration here and a line in kList; the declaration alone leaves it out
// of the family.
extern const Effect kBumpMap;
extern const Effect kFunctionalLight;
extern const Effect kLensFlare;
extern const Effect kLight;
extern const Effect kVignette;

std::span<const Effect *const> LightEffects() {
    // Static storage keeps the returned span valid after the call.
    static constexpr const Effect *kList[] = {
        &kLensFlare,
        &kFunctionalLight,
        &kBumpMap,
        &kLight,
        &kVignette,
    };
    return kList;
}

} // namespace fx::catalog
