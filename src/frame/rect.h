// The processing rectangle and the tests effects make on it.
#pragma once

#include "fx/platform.h"
#include "platform/gdi.h"

namespace fx {

// The region's bounds when a region is attached, else the whole bitmap.
RECT ProcessingRect(const BitmapRecord *bitmap);

// A centre is accepted from one pixel left of and above the rectangle up to
// its right and bottom edges inclusive.
bool CentreAccepted(const RECT &rect, POINT centre);

} // namespace fx
