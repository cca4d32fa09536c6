// The blur family's catalog entries.
#include "catalog/families.h"

namespace fx::catalog {

std::span<const Effect *const> BlurEffects() { return {}; }

} // namespace fx::catalog
