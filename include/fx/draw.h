/*
 * fx/draw.h - shapes and shadows drawn onto the image.
 * Included by fx/fx.h, whose opening comment states the principles every
 * export follows.
 */
#ifndef FX_DRAW_H
#define FX_DRAW_H

#include "fx/platform.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* FX_DRAW_H */
