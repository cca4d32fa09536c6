// The whole view of a bitmap as samples in one block.
#include "platform/viewsamples.h"

#include "platform/memory.h"
#include "platform/samples.h"

namespace fx::plat {

// Loads a bitmap's whole view into one block and writes it back through the row codec. Read must
// succeed before Write or Row, since it sets the bitmap, sizes and block they use; the destructor
// releases the block.
WholeViewSamples::~WholeViewSamples() { Release(data_); }

int WholeViewSamples::Read(BitmapRecord *bitmap) {
    if (int rc = CheckBitmapStorage(bitmap, &checked_); rc != RC_SUCCESS) return rc;
    bitmap_ = bitmap;
    width_ = bitmap->width;
    height_ = bitmap->height;
    rowBytes_ = static_cast<size_t>(RowBufferBytes(checked_.format, width_));
    rowSamples_ = static_cast<size_t>(width_) * static_cast<size_t>(checked_.format.step);
    size_t total = 0;
    if (!CheckedMul(rowBytes_, static_cast<size_t>(height_), &total) || total > kMaxBlock)
        return RC_OUT_OF_MEMORY;
    data_ = static_cast<uint8_t *>(Allocate(total));
    if (data_ == nullptr) return RC_OUT_OF_MEMORY;
    for (int32_t y = 0; y < height_; ++y) ReadViewRow(*bitmap_, checked_, y, Row<uint8_t>(y));
    return RC_SUCCESS;
}

// Uses the bitmap pointer and storage details kept by Read, so both must still be valid here.
void WholeViewSamples::Write() {
    for (int32_t y = 0; y < height_; ++y)
        WriteViewRow(*bitmap_, checked_, y, Row<uint8_t>(y), checked_.store->region);
}

} // namespace fx::plat
