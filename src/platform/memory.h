// Accounted allocation shared by every part of the platform layer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fx::plat {

// count x size without wrapping; false when it would not fit.
inline bool CheckedMul(size_t a, size_t b, size_t *out) {
    if (a != 0 && b > SIZE_MAX / a) return false;
    *out = a * b;
    return true;
}

// Largest block handed out: every byte offset stays inside ptrdiff_t, and
// an absurd request fails here rather than deep inside the allocator.
inline constexpr size_t kMaxBlock =
    sizeof(size_t) >= 8 ? (size_t{1} << 39) : static_cast<size_t>(PTRDIFF_MAX) / 2;

// bytes from the accounted heap, honouring the allocation fault switch.
void *Allocate(size_t bytes);
void *AllocateZeroed(size_t bytes);
void Release(void *block);
// The block made bytes long, contents kept up to the shorter; null (block
// untouched) on failure.
void *Resize(void *block, size_t bytes);
// The length of a block from Allocate or Resize.
size_t BlockBytes(const void *block);

} // namespace fx::plat
