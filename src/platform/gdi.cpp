// Rectangle arithmetic.
#include "platform/gdi.h"

#include <algorithm>

namespace fx {
namespace {

// Coordinates wrap rather than overflow, as 32-bit rectangle code does.
int32_t Add(int32_t a, int32_t b) {
    // The sum is formed unsigned because signed overflow is undefined: 2147483647 + 1 comes out as
    // -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t Sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

} // namespace

int SetRect(RECT *rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (rect == nullptr) return 0;
    *rect = RECT{left, top, right, bottom};
    return 1;
}

int OffsetRect(RECT *rect, int32_t dx, int32_t dy) {
    if (rect == nullptr) return 0;
    rect->left = Add(rect->left, dx);
    rect->right = Add(rect->right, dx);
    rect->top = Add(rect->top, dy);
    rect->bottom = Add(rect->bottom, dy);
    return 1;
}

int IntersectRect(RECT *destination, const RECT *a, const RECT *b) {
    if (destination == nullptr || a == nullptr || b == nullptr) return 0;
    // Built in a local first, so destination may be the same rectangle as a or b. Rectangles that
    // merely touch count as apart: right edge 10 against left edge 10 gives left == right, which
    // IsRectEmpty reports as empty.
    const RECT r{std::max(a->left, b->left), std::max(a->top, b->top),
                 std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(r)) {
        *destination = RECT{0, 0, 0, 0};
        return 0;
    }
    *destination = r;
    return 1;
}

int CopyRect(RECT *destination, const RECT *source) {
    if (destination == nullptr || source == nullptr) return 0;
    *destination = *source;
    return 1;
}

int PtInRect(const RECT *rect, POINT point) {
    if (rect == nullptr) return 0;
    // An empty or inverted rectangle contains no point, since no x is both >= left and < right.
    return point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
           point.y < rect->bottom;
}

int InflateRect(RECT *rect, int32_t dx, int32_t dy) {
    if (rect == nullptr) return 0;
    // Negative amounts shrink the rectangle and may invert it: 0 .. 10 with dx = -6 becomes 6 ..
    // 4, which IsRectEmpty treats as empty.
    rect->left = Sub(rect->left, dx);
    rect->right = Add(rect->right, dx);
    rect->top = Sub(rect->top, dy);
    rect->bottom = Add(rect->bottom, dy);
    return 1;
}

} // namespace fx
