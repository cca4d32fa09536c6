// What effect tests of every family share: the depths by name, flat
// pictures, and a call on a bitmap whose record is damaged, with what every
// such call must keep.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/effect_checks.h"
#include "support/host.h"

namespace fxtest {

// The effect depths by name (those of kEffectDepths), and the grey 12 and
// colour 64 bits that some exports take as well.
inline constexpr Depth kGray8{"gray8", 8, PLAT_ORDER_GRAY};
inline constexpr Depth kGray12{"gray12", 12, PLAT_ORDER_GRAY};
inline constexpr Depth kGray16{"gray16", 16, PLAT_ORDER_GRAY};
inline constexpr Depth kBgr24{"bgr24", 24, PLAT_ORDER_BGR};
inline constexpr Depth kBgr32{"bgr32", 32, PLAT_ORDER_BGR};
inline constexpr Depth kBgr48{"bgr48", 48, PLAT_ORDER_BGR};
inline constexpr Depth kBgr64{"bgr64", 64, PLAT_ORDER_BGR};

// A w x h picture with every sample (the fourth included) at `level`.
inline TestBitmap Flat(int32_t w, int32_t h, const Depth &d, uint32_t level) {
    TestBitmap b(w, h, d);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t s = 0; s < b.PixelStep(); ++s) b.SetSample(x, y, s, level);
    return b;
}

// The generator the library uses, to work out expected pixels and tables.
struct Lcg {
    uint32_t state;
    int Next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

// `start` with one change made: a case in a table of arguments says only
// what it changes from the defaults.
template <class T, class F>
T Edited(T start, F change) {
    change(start);
    return start;
}

// A noise picture to call on with its record damaged: a structure size and
// flags added (and flags taken away) for the call alone, seen in
// `orientation` (1 leaves it stored as it is).
struct Damaged {
    int32_t w, h;
    Depth depth;
    uint32_t seed;
    uint32_t structSize = 168, extraFlags = 0;
    int32_t orientation = 1;
    uint32_t clearFlags = 0;
};

// What came of a call on a damaged record.
struct DamagedCall {
    int code;
    bool pixelsKept;   // the stored bytes are as they were before the call
    bool orientationKept;
};

// Prepares `d`, calls, then puts the record right again (size 168, the
// flags as they were). Any call must keep the orientation and leave no block
// outstanding, and a failing one must keep the pixels: those are checked
// here; what a successful call does to the pixels is for the caller (the
// result says whether they were kept). `MemoryCheck` covers the call alone.
inline DamagedCall CallDamaged(const Damaged &d, const std::function<int(BitmapRecord *)> &call,
                               const std::string &what) {
    TestBitmap b(d.w, d.h, d.depth);
    b.FillNoise(d.seed);
    if (d.orientation != 1) {
        EXPECT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, d.orientation, 0), RC_SUCCESS);
    }
    const auto before = b.StoredBytes();
    const uint32_t flags = b->flags;
    b->structSize = d.structSize;
    b->flags = (flags | d.extraFlags) & ~d.clearFlags;
    MemoryCheck memory;
    const int code = call(b.get());
    const int64_t outstanding = memory.OutstandingBlocks();
    b->structSize = 168;
    b->flags = flags;
    const DamagedCall result{code, b.StoredBytes() == before, b->viewOrientation == d.orientation};
    EXPECT_TRUE(result.orientationKept) << what;
    EXPECT_EQ(outstanding, 0) << what;
    if (code != RC_SUCCESS) {
        EXPECT_TRUE(result.pixelsKept) << what;
    }
    return result;
}

} // namespace fxtest
