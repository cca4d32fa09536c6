// The distort family's catalog entries.
#include "catalog/families.h"

namespace fx::catalog {

extern const Effect kSwirl;
extern const Effect kSpherize;
extern const Effect kCylinder;
extern const Effect kBending;
extern const Effect kPolar;
extern const Effect kPunch;
extern const Effect kRipple;
extern const Effect kWave;
extern const Effect kRadWave;
extern const Effect kZigZag;
extern const Effect kFreeRadBend;
extern const Effect kFreePlaneBend;

std::span<const Effect *const> DistortEffects() {
    static constexpr const Effect *kList[] = {
        &kSwirl, &kSpherize, &kCylinder, &kBending, &kPolar, &kPunch, &kRipple,
        &kWave, &kRadWave, &kZigZag,
        &kFreeRadBend, &kFreePlaneBend,
    };
    return kList;
}

} // namespace fx::catalog
