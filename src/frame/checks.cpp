// Entry checks.
#include "frame/checks.h"

#include <cstring>

namespace fx {

// Walks the caller's list of checks and stops at the first that fails, so the order decides which
// code a bitmap with several faults reports. The grey and storage checks skip a null bitmap rather
// than fail on it, leaving it to the final return.
int CheckBitmap(const BitmapRecord *bitmap, CheckOrder order) {
    for (Check check : order) {
        switch (check) {
        case Check::N814:
            if (bitmap == nullptr) return RC_NULL_ARGUMENT;
            break;
        case Check::N2:
            if (bitmap == nullptr) return RC_BITMAP_NOT_ALLOCATED;
            break;
        case Check::A:
            if (bitmap == nullptr || (bitmap->flags & PLAT_BITMAP_ALLOCATED) == 0)
                return RC_BITMAP_NOT_ALLOCATED;
            break;
        case Check::S:
            if (bitmap == nullptr || bitmap->structSize != PLAT_BITMAP_RECORD_SIZE)
                return RC_WRONG_STRUCT_SIZE;
            break;
        case Check::G:
            if (bitmap != nullptr && bitmap->colorOrder == PLAT_ORDER_GRAY && bitmap->bitsPerPixel == 32)
                return RC_GRAY32_NOT_SUPPORTED;
            break;
        case Check::T:
            if (bitmap != nullptr && (bitmap->flags & PLAT_BITMAP_UNSUPPORTED_KIND) != 0)
                return RC_STORAGE_NOT_SUPPORTED;
            break;
        }
    }
    // With an order of G and T alone a null bitmap passes the loop; this test keeps RC_SUCCESS
    // meaning non-null.
    return bitmap == nullptr ? RC_NULL_ARGUMENT : RC_SUCCESS;
}

int CheckRecord(const void *record, uint32_t size, int nullCode) {
    if (record == nullptr) return nullCode;
    uint32_t field;
    // Copies the leading four bytes, so the record needs no particular type or alignment.
    std::memcpy(&field, record, sizeof field);
    return field == size ? RC_SUCCESS : RC_WRONG_STRUCT_SIZE;
}

} // namespace fx
