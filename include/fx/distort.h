/*
 * fx/distort.h - geometric distortions: inverse-mapped warps sampled from rows held in memory.
 * Included by fx/fx.h, whose opening comment states the principles every
 * export follows.
 */
#ifndef FX_DISTORT_H
#define FX_DISTORT_H

#include "fx/platform.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* FX_DISTORT_H */
