// Add shadow's whole call as one function, for the export and for the
// effects that shade their tiles or stones with it as an inner step.
#pragma once

#include <cstdint>

#include "fx/platform.h"

namespace fx {

// Entry checks (null bitmap, structure size, grey 32 bits, storage kind),
// the threshold, direction and grey-source checks, and the relief itself:
// exactly Fx_AddShadowBitmap. Progress goes to the thread's callback; a
// caller running it as an inner step suspends the callback around it.
int AddShadow(BitmapRecord *bitmap, uint32_t direction, uint32_t threshold, uint32_t graySource);

} // namespace fx
