// View orientation: which of the eight views of the stored pixels the row
// access delivers. Changing it moves no pixels, so it cannot fail midway
// and setting the old value back restores the view exactly.
#include "platform/bitmap_store.h"

using namespace fx::plat;

namespace {

constexpr uint32_t kCopyOptions = 7;

} // namespace

extern "C" {

int FX_API PlatChangeOrientation(BitmapRecord *destination, BitmapRecord *bitmap,
                                 uint32_t structSize, int32_t orientation, uint32_t options) {
    if (bitmap == nullptr) return RC_NULL_ARGUMENT;
    if ((structSize != 0 && structSize != PLAT_BITMAP_RECORD_SIZE) ||
        bitmap->structSize != PLAT_BITMAP_RECORD_SIZE)
        return RC_WRONG_STRUCT_SIZE;
    Orientation from, to;
    if (!OrientationFor(orientation, &to) || !OrientationFor(bitmap->viewOrientation, &from))
        return RC_BAD_PARAMETER;

    if (destination != nullptr) {
        if (options != kCopyOptions) return RC_BAD_PARAMETER;
        if (int rc = PlatCopyBitmap(destination, bitmap, PLAT_BITMAP_RECORD_SIZE); rc != RC_SUCCESS)
            return rc;
        PlatFreeRegion(destination); // the pixels only
        return PlatChangeOrientation(nullptr, destination, PLAT_BITMAP_RECORD_SIZE, orientation, 0);
    }
    if (options != 0) return RC_BAD_PARAMETER;
    if (from.swap != to.swap) {
        const int32_t w = bitmap->width;
        bitmap->width = bitmap->height;
        bitmap->height = w;
    }
    bitmap->viewOrientation = static_cast<uint8_t>(orientation);
    return RC_SUCCESS;
}

} // extern "C"
