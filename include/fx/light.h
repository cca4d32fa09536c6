/*
 * fx/light.h - light and shading.
 * Included by fx/fx.h, whose opening comment states the principles every
 * export follows.
 */
#ifndef FX_LIGHT_H
#define FX_LIGHT_H

#include "fx/platform.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* FX_LIGHT_H */
