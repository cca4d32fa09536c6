// The tiles family's catalog entries.
#include "catalog/families.h"

namespace fx::catalog {

std::span<const Effect *const> TileEffects() { return {}; }

} // namespace fx::catalog
