// The texture family's catalog entries.
#include "catalog/families.h"

namespace fx::catalog {

std::span<const Effect *const> TextureEffects() { return {}; }

} // namespace fx::catalog
