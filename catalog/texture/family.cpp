// The texture family's catalog entries.
#include "catalog/families.h"

namespace fx::catalog {

extern const Effect kClouds;
extern const Effect kPerlin;
extern const Effect kPlasma;
extern const Effect kBricks;
extern const Effect kCanvas;
extern const Effect kColoredBalls;

std::span<const Effect *const> TextureEffects() {
    // The addresses are constant expressions, so the table does not depend on the order in which
    // entries in other source files are initialised. Static storage lets the span outlive the
    // call.
    static constexpr const Effect *kList[] = {
        &kClouds,
        &kPerlin,
        &kPlasma,
        &kBricks,
        &kCanvas,
        &kColoredBalls,
    };
    return kList;
}

} // namespace fx::catalog
