// The distort family's catalog entries.
#include "catalog/families.h"

namespace fx::catalog {

std::span<const Effect *const> DistortEffects() { return {}; }

} // namespace fx::catalog
