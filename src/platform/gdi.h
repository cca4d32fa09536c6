// The rectangle functions the effects use, with the usual semantics: left
// and top inclusive, right and bottom exclusive; each returns nonzero on
// success (IntersectRect: when the intersection is not empty).
#pragma once

#include "fx/platform.h"

namespace fx {

int SetRect(RECT *rect, int32_t left, int32_t top, int32_t right, int32_t bottom);
int OffsetRect(RECT *rect, int32_t dx, int32_t dy);
// Empty result (all zero) when the two do not overlap.
int IntersectRect(RECT *destination, const RECT *a, const RECT *b);
int CopyRect(RECT *destination, const RECT *source);
int PtInRect(const RECT *rect, POINT point);
int InflateRect(RECT *rect, int32_t dx, int32_t dy);
inline bool IsRectEmpty(const RECT &r) { return r.left >= r.right || r.top >= r.bottom; }

} // namespace fx
