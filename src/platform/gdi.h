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

// ---- Drawing into a bitmap ----
// A device context draws straight into the stored pixels of a 24-bit or
// 8-bit grey bitmap, (0, 0) at the top left of the orientation-1 view, y
// down; row gets see the drawing at once. Point (x, y) is the centre of
// pixel (x, y). Handles come from PlatAllocMemory (null when it fails);
// colours are 0x00BBGGRR, a grey bitmap getting (2R + 5G + B) / 8.
struct PlatDrawContext;
using PlatDC = PlatDrawContext *;
// Pens and brushes are platform objects, freed with PlatDeleteObject
// (fx/platform.h), which refuses one still selected into a context.
using PlatObject = void *;

// Null for a null bitmap, another depth, or a failed allocation. A new
// context holds its own black pen of width 1 and white brush, which it
// frees with itself (PlatDeleteObject refuses them meanwhile).
PlatDC PlatCreateBitmapDC(BitmapRecord *bitmap);
// Releases the context and its own pen and brush; the objects selected
// into it are free to delete.
void PlatDeleteBitmapDC(PlatDC dc);
// style 0 (solid) only; width 1 .. 15, 0 taken as 1; null otherwise.
PlatObject PlatCreatePen(int32_t style, int32_t width, uint32_t colour);
PlatObject PlatCreateSolidBrush(uint32_t colour);
// Selects a pen or brush; returns the one of its kind selected before
// (null for a null context or anything but a pen or brush).
PlatObject SelectObject(PlatDC dc, PlatObject object);
// Cubic segments through points 0, 3, 6, ... with the two points between
// as controls, flattened to within 0.25 pixel and stroked with the pen
// (width 1: a connected one-pixel line; wider: the pixels whose centres
// lie within width / 2 of the path). count must be 3k + 1, k >= 1; else
// nothing is drawn and the result is 0. Clipped to the bitmap.
int PolyBezier(PlatDC dc, const POINT *points, int32_t count);
// Fills the polygon with the brush (pixel centres inside by the even-odd
// rule; a centre on a left or top edge is inside, on a right or bottom
// edge outside), then strokes its closed outline with the pen. Any 32-bit
// coordinates; clipped to the bitmap. 0 for fewer than 2 points.
int Polygon(PlatDC dc, const POINT *points, int32_t count);
// The colour of view pixel (column, row), row first, as 0x00BBGGRR with
// 8-bit components (16-bit samples give their high byte; grey g gives
// g x 0x010101); outside the bitmap the nearest pixel. 0 for a bitmap
// without usable storage.
uint32_t PlatGetPixelColor(const BitmapRecord *bitmap, int32_t row, int32_t column);

} // namespace fx
