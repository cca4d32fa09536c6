// The distort family's catalog entries.
#include "catalog/families.h"

namespace fx::catalog {

// Gathers the distort entries, which are defined elsewhere, into one list that DistortEffects
// returns as a span. A declaration here does not list an effect by itself; it must also be added
// to kList.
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
extern const Effect kZoomWave;
extern const Effect kFreeWave;
extern const Effect kFreeShear;
extern const Effect kOcean;
extern const Effect kPerspective;
extern const Effect kTunnel;
extern const Effect kPlane;
extern const Effect kPlaneBend;

std::span<const Effect *const> DistortEffects() {
    // Static storage keeps the array alive after the return, so the span stays valid. Callers see
    // the effects in this order, which differs from that of the declarations.
    static constexpr const Effect *kList[] = {
        &kSwirl, &kSpherize, &kCylinder, &kBending, &kPolar, &kPunch, &kRipple,
        &kWave, &kRadWave, &kZigZag, &kZoomWave, &kFreeWave, &kFreeShear, &kOcean,
        &kFreeRadBend, &kFreePlaneBend, &kPerspective, &kTunnel, &kPlane, &kPlaneBend,
    };
    return kList;
}

} // namespace fx::catalog
