// Functional light: lights the picture with one of the platform's three
// light models (a point light, a directional light or a spot), chosen by
// the record's flags, in the standard view orientation.
#include "frame/frame.h"

namespace fx {
namespace {

constexpr uint32_t kParamsSize = sizeof(FunctionalLightParams);

int RunModel(BitmapRecord *bitmap, const FunctionalLightParams *params) {
    const uint32_t flags = params->flags;
    if ((flags & FUNCTIONAL_LIGHT_MODEL_1) != 0) return PlatFunctionalLight1(bitmap, params);
    if ((flags & FUNCTIONAL_LIGHT_MODEL_2) != 0) return PlatFunctionalLight2(bitmap, params);
    if ((flags & FUNCTIONAL_LIGHT_MODEL_3) != 0) return PlatFunctionalLight3(bitmap, params);
    return RC_BAD_PARAMETER;
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_FunctionalLightBitmap(BitmapRecord *bitmap, const FunctionalLightParams *params) {
    if (bitmap == nullptr || params == nullptr) return RC_NULL_ARGUMENT;
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G_T); rc != RC_SUCCESS) return rc;
    if (int rc = CheckRecord(params, kParamsSize); rc != RC_SUCCESS) return rc;

    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1); rc != RC_SUCCESS) return rc;
    return RunModel(bitmap, params);
}
