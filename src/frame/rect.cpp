// Processing rectangle.
#include "frame/rect.h"

namespace fx {

RECT ProcessingRect(const BitmapRecord *bitmap) {
    RECT rect{0, 0, bitmap->width, bitmap->height};
    if (PlatBitmapHasRegion(bitmap)) PlatGetRegionBounds(bitmap, nullptr, &rect);
    return rect;
}

bool CentreAccepted(const RECT &rect, POINT centre) {
    RECT grown;
    CopyRect(&grown, &rect);
    // PtInRect leaves out the right and bottom edges, so a span 0..100 grown to -1..101 accepts -1
    // through 100.
    InflateRect(&grown, 1, 1);
    return PtInRect(&grown, centre) != 0;
}

} // namespace fx
