// Each family's list of catalog entries, in its own file so that adding an
// effect touches only its family.
#pragma once

#include <array>
#include <span>

#include "catalog/catalog.h"

namespace fx::catalog {

std::span<const Effect *const> DistortEffects();
std::span<const Effect *const> TextureEffects();
std::span<const Effect *const> ArtisticEffects();
std::span<const Effect *const> TileEffects();
std::span<const Effect *const> LightEffects();
std::span<const Effect *const> BlurEffects();
std::span<const Effect *const> DrawEffects();

inline std::array<std::span<const Effect *const>, 7> FamilyLists() {
    return {DistortEffects(), TextureEffects(), ArtisticEffects(), TileEffects(),
            LightEffects(),   BlurEffects(),    DrawEffects()};
}

} // namespace fx::catalog
