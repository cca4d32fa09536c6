// Guards for what an effect must give back on every exit: the orientation
// byte, the status callback, the row access and its memory blocks. With
// them in place, any `return code;` releases everything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "fx/platform.h"

namespace fx {

// Sets the bitmap's view orientation and puts the old value back on exit.
class OrientationGuard {
  public:
    enum class When : uint8_t { Always, IfDifferent };

    OrientationGuard() = default;
    OrientationGuard(const OrientationGuard &) = delete;
    OrientationGuard &operator=(const OrientationGuard &) = delete;
    ~OrientationGuard() { Restore(); }

    int Set(BitmapRecord *bitmap, int32_t orientation, When when = When::Always) {
        Restore();
        const int32_t saved = bitmap->viewOrientation;
        if (when == When::IfDifferent && saved == orientation) return RC_SUCCESS;
        const int rc = PlatChangeOrientation(nullptr, bitmap, PLAT_BITMAP_RECORD_SIZE, orientation, 0);
        if (rc == RC_SUCCESS) {
            bitmap_ = bitmap;
            saved_ = saved;
        }
        return rc;
    }
    void Restore() {
        if (bitmap_ != nullptr)
            PlatChangeOrientation(nullptr, bitmap_, PLAT_BITMAP_RECORD_SIZE, saved_, 0);
        bitmap_ = nullptr;
    }

  private:
    BitmapRecord *bitmap_ = nullptr;
    int32_t saved_ = 1;
};

// Switches the thread's status callback off (inner work reports nothing)
// and back on.
class CallbackSuspension {
  public:
    CallbackSuspension() = default;
    CallbackSuspension(const CallbackSuspension &) = delete;
    CallbackSuspension &operator=(const CallbackSuspension &) = delete;
    ~CallbackSuspension() { Resume(); }

    void Suspend() {
        if (suspended_) return;
        PlatExchangeStatusCallback(nullptr, nullptr, &callback_, &user_);
        suspended_ = true;
    }
    void Resume() {
        if (!suspended_) return;
        PlatExchangeStatusCallback(callback_, user_, nullptr, nullptr);
        suspended_ = false;
    }

  private:
    PlatStatusCallback callback_ = nullptr;
    void *user_ = nullptr;
    bool suspended_ = false;
};

// A memory block from PlatAllocMemory, released on exit.
template <class T>
class Block {
  public:
    Block() = default;
    Block(const Block &) = delete;
    Block &operator=(const Block &) = delete;
    ~Block() { Reset(); }

    // count elements; false (and empty) when the allocation fails.
    bool Allocate(size_t count, int32_t line, const char *file) {
        Reset();
        p_ = static_cast<T *>(PlatAllocMemory(count, sizeof(T), line, file));
        file_ = file;
        line_ = line;
        return p_ != nullptr;
    }
    // Takes a block allocated elsewhere (a row buffer).
    bool Adopt(void *p, int32_t line, const char *file) {
        Reset();
        p_ = static_cast<T *>(p);
        file_ = file;
        line_ = line;
        return p_ != nullptr;
    }
    void Reset() {
        if (p_ != nullptr) PlatFreeMemory(p_, line_, file_);
        p_ = nullptr;
    }
    T *get() const { return p_; }
    T &operator[](size_t i) const { return p_[i]; }
    explicit operator bool() const { return p_ != nullptr; }

  private:
    T *p_ = nullptr;
    const char *file_ = nullptr;
    int32_t line_ = 0;
};

// A table of `count` separately allocated rows, each released on exit,
// then the table.
class BlockTable {
  public:
    BlockTable() = default;
    BlockTable(const BlockTable &) = delete;
    BlockTable &operator=(const BlockTable &) = delete;
    ~BlockTable() { Reset(); }

    enum class Fill : uint8_t { Cleared, Uncleared };

    // The table and every row, cleared to zero unless the caller overwrites
    // every byte; RC_OUT_OF_MEMORY when any allocation fails (what was
    // allocated is released on exit).
    int Allocate(size_t count, size_t rowBytes, int32_t line, const char *file, Fill fill = Fill::Cleared) {
        Reset();
        file_ = file;
        line_ = line;
        rows_ = static_cast<uint8_t **>(PlatAllocMemory(count, sizeof(uint8_t *), line, file));
        if (rows_ == nullptr) return RC_OUT_OF_MEMORY;
        std::memset(rows_, 0, count * sizeof(uint8_t *));
        count_ = count;
        for (size_t i = 0; i < count; ++i) {
            rows_[i] = static_cast<uint8_t *>(PlatAllocMemory(rowBytes, 1, line, file));
            if (rows_[i] == nullptr) return RC_OUT_OF_MEMORY;
            if (fill == Fill::Cleared) std::memset(rows_[i], 0, rowBytes);
        }
        return RC_SUCCESS;
    }
    void Reset() {
        if (rows_ == nullptr) return;
        for (size_t i = 0; i < count_; ++i) PlatFreeMemory(rows_[i], line_, file_);
        PlatFreeMemory(rows_, line_, file_);
        rows_ = nullptr;
        count_ = 0;
    }
    uint8_t *operator[](size_t i) const { return rows_[i]; }
    uint8_t **rows() const { return rows_; }
    size_t size() const { return count_; }
    explicit operator bool() const { return rows_ != nullptr; }

  private:
    uint8_t **rows_ = nullptr;
    size_t count_ = 0;
    const char *file_ = nullptr;
    int32_t line_ = 0;
};

// An open row access with its sample layout, ended on exit.
class RowAccess {
  public:
    RowAccess() = default;
    RowAccess(const RowAccess &) = delete;
    RowAccess &operator=(const RowAccess &) = delete;
    ~RowAccess() { End(); }

    int Begin(BitmapRecord *bitmap, int32_t mode = 2) {
        End();
        const int rc = PlatRowBegin(bitmap, &context_, mode);
        if (rc != RC_SUCCESS) {
            context_ = nullptr;
            return rc;
        }
        pixelStep_ = PlatRowPixelStep(context_);
        byteCount_ = PlatRowByteCount(context_);
        bitsPerSample_ = PlatRowBitsPerSample(context_);
        return RC_SUCCESS;
    }
    void End() {
        if (context_ != nullptr) PlatRowEnd(context_);
        context_ = nullptr;
    }
    RowContext context() const { return context_; }
    int32_t pixelStep() const { return pixelStep_; }
    int32_t byteCount() const { return byteCount_; }
    int32_t bitsPerSample() const { return bitsPerSample_; }

  private:
    RowContext context_ = nullptr;
    int32_t pixelStep_ = 0, byteCount_ = 0, bitsPerSample_ = 0;
};

// A bitmap the effect makes for itself (a copy, a texture): its storage is
// released on exit and the record finished, as the platform asks of
// temporary bitmaps.
class TemporaryBitmap {
  public:
    TemporaryBitmap() = default;
    TemporaryBitmap(const TemporaryBitmap &) = delete;
    TemporaryBitmap &operator=(const TemporaryBitmap &) = delete;
    ~TemporaryBitmap() { Reset(); }

    // The record to fill (PlatCopyBitmapRect, PlatChangeOrientation, ...).
    BitmapRecord *record() {
        used_ = true;
        return &record_;
    }
    BitmapRecord *get() { return &record_; }
    const BitmapRecord *get() const { return &record_; }
    void Reset() {
        if (!used_) return;
        if ((record_.flags & PLAT_BITMAP_ALLOCATED) != 0) PlatFreeBitmap(&record_);
        PlatFinishBitmap(&record_);
        record_ = BitmapRecord{};
        used_ = false;
    }

  private:
    BitmapRecord record_{};
    bool used_ = false;
};

// Allocation site of the calling file, for the platform's bookkeeping.
#define FX_HERE __LINE__, __FILE__

} // namespace fx
