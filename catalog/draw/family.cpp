// The draw family's catalog entries.
#include "catalog/families.h"

namespace fx::catalog {

std::span<const Effect *const> DrawEffects() { return {}; }

} // namespace fx::catalog
