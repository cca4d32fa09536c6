// The blur family's catalog entries.
#include "catalog/families.h"

namespace fx::catalog {

// Gathers the blur effects, each defined in its own file, into one list for the catalogue.
extern const Effect kRadialBlur;
extern const Effect kZoomBlur;
extern const Effect kWind;
extern const Effect kRev;

std::span<const Effect *const> BlurEffects() {
    static constexpr const Effect *kList[] = {
        &kRadialBlur, &kZoomBlur, &kWind, &kRev,
    };
    return kList;
}

} // namespace fx::catalog
