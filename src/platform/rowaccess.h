// Row-engine services beyond the exports: the progress state of an open row
// access, for effects that report work other than row puts, and a rectangle
// start whose puts honour the region.
#pragma once

#include "fx/platform.h"
#include "platform/progress.h"

namespace fx::plat {

// Null for a null or closed context.
ProgressState *RowProgress(RowContext context);

// As PlatRowStartRectRange (progress spread over the rectangle's rows), but
// later puts change only pixels inside the bitmap's region, when it has one.
int StartRectForRegion(RowContext context, int32_t firstPercent, int32_t lastPercent,
                       const RECT *rect);

} // namespace fx::plat
