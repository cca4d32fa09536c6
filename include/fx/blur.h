/*
 * fx/blur.h - blur and motion.
 * Included by fx/fx.h, whose opening comment states the principles every
 * export follows.
 */
#ifndef FX_BLUR_H
#define FX_BLUR_H

#include "fx/platform.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* FX_BLUR_H */
