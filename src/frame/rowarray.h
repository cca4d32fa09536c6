// The one row table of the library: every row of a rectangle held in memory,
// entry i being bitmap row rect.top + i. The rows lie in one block (a
// rectangle's worth of rows in thousands of small blocks makes the heap grow
// and shrink on every call; one large block is kept by the allocator for the
// next call). The warps sample from it, the tile effects cut it up and paste
// it back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/guards.h"
#include "fx/platform.h"

namespace fx {

class RowArray {
  public:
    RowArray() = default;
    RowArray(const RowArray &) = delete;
    RowArray &operator=(const RowArray &) = delete;

    // A table for the rows of rect, each `extraBytes` longer than a row of
    // the access and cleared to zero; RC_OUT_OF_MEMORY leaves it empty.
    int Allocate(const RowAccess &access, const RECT &rect, int32_t extraBytes = 0);
    // Reads the rows through a started access; the first failing get ends
    // it with its status (the rows stay allocated until the table goes).
    int Read(RowContext context);
    int Read(const RowAccess &access) { return Read(access.context()); }
    void Reset();
    ~RowArray() { Reset(); }

    uint8_t *const *rows() const { return table_.get(); }
    uint8_t **rows() { return table_.get(); }
    uint8_t *operator[](int32_t i) const { return table_[static_cast<size_t>(i)]; }
    int32_t count() const { return count_; }
    int32_t top() const { return top_; }

  private:
    friend int ReadRowArray(RowArray *out, RowContext context, const RECT &rect);
    int Make(size_t count, size_t rowBytes, bool cleared);

    Block<uint8_t *> table_;
    Block<uint8_t> storage_;
    int32_t count_ = 0;
    size_t stride_ = 0;
    int32_t top_ = 0;
};

// Allocates a table for rows rect.top .. rect.bottom - 1 (PlatRowByteCount
// bytes each, not cleared: every byte is read) and reads every row into it;
// the access must be started. RC_OUT_OF_MEMORY leaves nothing allocated; a
// failing read returns its status with the table still in *out.
int ReadRowArray(RowArray *out, RowContext context, const RECT &rect);

// Releases rows[0 .. count - 1] that are not null, then the table; nothing
// for a null table. The pair form releases the rows of both tables first,
// then both tables. For raw tables made with PlatAllocMemory.
void FreeRowArray(uint8_t **rows, int32_t count);
void FreeRowArray(uint8_t **first, uint8_t **second, int32_t count);

} // namespace fx
