// A bitmap record the artistic filters allocate for a call (a filtered copy,
// a layer, a grey mask): its storage and the record are released on exit.
#pragma once

#include <cstring>

#include "frame/guards.h"
#include "fx/platform.h"

namespace fx::artistic {

class WorkingBitmap {
  public:
    WorkingBitmap() = default;
    WorkingBitmap(const WorkingBitmap &) = delete;
    WorkingBitmap &operator=(const WorkingBitmap &) = delete;
    ~WorkingBitmap() { Release(); }

    // A new record holding a copy of source (its size, view and region);
    // RC_OUT_OF_MEMORY for the record, else the copy's status.
    int CopyOf(const BitmapRecord *source, int32_t line, const char *file) {
        Release();
        if (!record_.Allocate(1, line, file)) return RC_OUT_OF_MEMORY;
        std::memset(record_.get(), 0, sizeof(BitmapRecord));
        return PlatCopyBitmap(record_.get(), source, PLAT_BITMAP_RECORD_SIZE);
    }
    void Release() {
        if (!record_) return;
        if ((record_.get()->flags & PLAT_BITMAP_ALLOCATED) != 0) PlatFreeBitmap(record_.get());
        record_.Reset();
    }
    // Hands the storage to target, whose own storage must be gone: target
    // then describes this bitmap, and this record is released empty.
    void MoveInto(BitmapRecord *target) {
        *target = *record_.get();
        std::memset(record_.get(), 0, sizeof(BitmapRecord));
        record_.Reset();
    }
    BitmapRecord *get() const { return record_.get(); }
    explicit operator bool() const { return static_cast<bool>(record_); }

  private:
    Block<BitmapRecord> record_;
};

} // namespace fx::artistic
