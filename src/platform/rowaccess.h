// The progress state of an open row access, for effects that report work
// other than row puts.
#pragma once

#include "fx/platform.h"
#include "platform/progress.h"

namespace fx::plat {

// Null for a null or closed context.
ProgressState *RowProgress(RowContext context);

} // namespace fx::plat
