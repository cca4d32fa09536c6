// The light family's catalog entries.
#include "catalog/families.h"

namespace fx::catalog {

std::span<const Effect *const> LightEffects() { return {}; }

} // namespace fx::catalog
