// The tiles family's catalog entries.
#include "catalog/families.h"

namespace fx::catalog {

extern const Effect kDice;
extern const Effect kPuzzle;
extern const Effect kPixelate;
extern const Effect kRing;
extern const Effect kGlass;
extern const Effect kMosaicTiles;
extern const Effect kRomanMosaic;

std::span<const Effect *const> TileEffects() {
    // The order of the family is set here, not by the declarations above: the ring comes before
    // pixelate although it is declared after it. The array is static so that the span stays valid
    // for the caller.
    static constexpr const Effect *kList[] = {
        &kDice,
        &kPuzzle,
        &kRing,
        &kPixelate,
        &kGlass,
        &kMosaicTiles,
        &kRomanMosaic,
    };
    return kList;
}

} // namespace fx::catalog
