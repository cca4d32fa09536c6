/*
 * fx/tiles.h - tile and mosaic effects.
 * Included by fx/fx.h, whose opening comment states the principles every
 * export follows.
 */
#ifndef FX_TILES_H
#define FX_TILES_H

#include "fx/platform.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* FX_TILES_H */
