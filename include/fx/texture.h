/*
 * fx/texture.h - generated textures mixed into the image.
 * Included by fx/fx.h, whose opening comment states the principles every
 * export follows.
 */
#ifndef FX_TEXTURE_H
#define FX_TEXTURE_H

#include "fx/platform.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* FX_TEXTURE_H */
