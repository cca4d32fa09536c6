// Entry checks on the bitmap and parameter records. Each export names its
// order of bitmap checks in one line; the first failing check decides.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "fx/platform.h"

namespace fx {

enum class Check : uint8_t {
    N814, // null bitmap -> RC_NULL_ARGUMENT
    N2,   // null bitmap -> RC_BITMAP_NOT_ALLOCATED
    A,    // allocated flag clear -> RC_BITMAP_NOT_ALLOCATED
    S,    // structure size not 168 -> RC_WRONG_STRUCT_SIZE
    G,    // grey colour order at 32 bits -> RC_GRAY32_NOT_SUPPORTED
    T,    // unsupported storage kind -> RC_STORAGE_NOT_SUPPORTED
};

using CheckOrder = std::initializer_list<Check>;

// The orders the exports use, named by their checks in order: "Null" is a
// null bitmap -> RC_NULL_ARGUMENT (N814), "NullAsUnallocated" a null bitmap
// -> RC_BITMAP_NOT_ALLOCATED (N2), "Unallocated" that and then the allocated
// flag (N2, A), "Allocated" the allocated flag alone (A), "Size" the
// structure size (S), "Grey" 32-bit grey (G), "Storage" the storage kind (T).
// The short names (kN2_A_S_G_T: N2, A, S, G, T) stay as aliases.
namespace checks {
inline constexpr CheckOrder kUnallocatedSizeGreyStorage = {Check::N2, Check::A, Check::S, Check::G, Check::T};
inline constexpr CheckOrder kNullSizeGreyStorageAllocated = {Check::N814, Check::S, Check::G, Check::T, Check::A};
inline constexpr CheckOrder kNullSizeGreyStorage = {Check::N814, Check::S, Check::G, Check::T};
inline constexpr CheckOrder kNullAsUnallocatedSizeGreyStorage = {Check::N2, Check::S, Check::G, Check::T};
inline constexpr CheckOrder kNullSizeGrey = {Check::N814, Check::S, Check::G};

inline constexpr const CheckOrder &kN2_A_S_G_T = kUnallocatedSizeGreyStorage;
inline constexpr const CheckOrder &kN814_S_G_T_A = kNullSizeGreyStorageAllocated;
inline constexpr const CheckOrder &kN814_S_G_T = kNullSizeGreyStorage;
inline constexpr const CheckOrder &kN2_S_G_T = kNullAsUnallocatedSizeGreyStorage;
inline constexpr const CheckOrder &kN814_S_G = kNullSizeGrey;
} // namespace checks

// RC_SUCCESS, or the code of the first check in `order` that fails. A null
// bitmap ends the checks whatever the order (every order starts with one).
int CheckBitmap(const BitmapRecord *bitmap, CheckOrder order);

// A parameter record: null -> nullCode, size field not `size` ->
// RC_WRONG_STRUCT_SIZE.
int CheckRecord(const void *record, uint32_t size, int nullCode = RC_NULL_ARGUMENT);

} // namespace fx
