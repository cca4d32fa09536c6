// What effect tests of every family share: the depths by name, flat and
// ramp pictures, a call on a bitmap whose record is damaged with what every
// such call must keep, the bitmap checks each export makes in its order, a
// runner for tables of argument cases, and the region, fourth-sample, depth
// and fresh-memory properties.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "frame/checks.h"
#include "platform/diagnostics.h"
#include "support/host.h"

namespace fxtest {

// An effect called on a bitmap, its other arguments bound.
using Call = std::function<int(BitmapRecord *)>;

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
inline DamagedCall CallDamaged(const Damaged &d, const Call &call, const std::string &what) {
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

// A test card to call on: depth, record damage, the allocated flag taken
// away and an optional region (CallDamaged is the noise-picture form, for
// tables that give the size, the seed and the orientation).
struct Subject {
    int32_t bits = 24, order = PLAT_ORDER_BGR;
    uint32_t structSize = 168, addFlags = 0;
    bool unallocate = false;
    RECT region{0, 0, 0, 0}; // none when empty
};

// Calls on a 9 x 7 test card prepared as `s`; a failure must leave the
// pixels and the orientation as they were.
inline int CallOn(const Subject &s, const Call &call, const std::string &what) {
    TestBitmap b = TestBitmap::Card(9, 7, {"", s.bits, s.order});
    if (s.region.right > s.region.left || s.region.bottom > s.region.top) {
        EXPECT_EQ(PlatSetRegionRect(b.get(), nullptr, &s.region, PLAT_REGION_SET), RC_SUCCESS);
    }
    const auto before = b.StoredBytes();
    const uint32_t flags = b->flags;
    b->structSize = s.structSize;
    b->flags |= s.addFlags;
    if (s.unallocate) b->flags &= ~PLAT_BITMAP_ALLOCATED;
    const int rc = call(b.get());
    b->structSize = 168;
    b->flags = flags;
    if (rc != RC_SUCCESS) {
        EXPECT_EQ(b.StoredBytes(), before) << what;
    }
    EXPECT_EQ(b->viewOrientation, 1) << what;
    return rc;
}

// The code a bitmap failing `c` gets.
inline int CodeOf(fx::Check c) {
    switch (c) {
    case fx::Check::N814: return RC_NULL_ARGUMENT;
    case fx::Check::N2:
    case fx::Check::A: return RC_BITMAP_NOT_ALLOCATED;
    case fx::Check::S: return RC_WRONG_STRUCT_SIZE;
    case fx::Check::G: return RC_GRAY32_NOT_SUPPORTED;
    case fx::Check::T: return RC_STORAGE_NOT_SUPPORTED;
    }
    return RC_SUCCESS;
}

// The bitmap checks in an effect's own order (checks::kN814_S_G_T_A and the
// like), each before any argument: a null bitmap gives the null check's
// code, and for every other check a bitmap failing it and every check after
// it gives that check's code.
inline void ExpectBitmapChecksInOrder(const Call &badArguments, fx::CheckOrder order) {
    const std::vector<fx::Check> checks(order.begin(), order.end());
    for (size_t i = 0; i < checks.size(); ++i) {
        if (checks[i] == fx::Check::N814 || checks[i] == fx::Check::N2) {
            EXPECT_EQ(badArguments(nullptr), CodeOf(checks[i]));
            continue;
        }
        Subject s;
        const std::string what = "failing from check " + std::to_string(i) + " of the order";
        for (size_t j = i; j < checks.size(); ++j) {
            switch (checks[j]) {
            case fx::Check::A: s.unallocate = true; break;
            case fx::Check::S: s.structSize = 100; break;
            case fx::Check::G: s.bits = 32, s.order = PLAT_ORDER_GRAY; break;
            case fx::Check::T: s.addFlags = 0x200; break;
            default: break;
            }
        }
        EXPECT_EQ(CallOn(s, badArguments, what), CodeOf(checks[i])) << what;
    }
}

// The same, by default in the order of most warps: null, allocated flag,
// structure size, grey 32 bits, storage kind.
inline void ExpectBitmapChecksFirst(const Call &badArguments, fx::CheckOrder order = fx::checks::kN2_A_S_G_T) {
    ExpectBitmapChecksInOrder(badArguments, order);
}

// A table of argument cases on a plain 24-bit card (or the subject given).
struct ArgCase {
    const char *what;
    Call call;
    int expected;
    Subject s = {};
};
inline void ExpectCodes(const std::vector<ArgCase> &cases) {
    for (const ArgCase &c : cases) EXPECT_EQ(CallOn(c.s, c.call, c.what), c.expected) << c.what;
}

// Samples of a w x h image whose value is a smooth function of the
// position, for reasoning about where pixels came from.
inline TestBitmap Ramp(int32_t w, int32_t h, const Depth &depth,
                               const std::function<uint32_t(int32_t, int32_t, int32_t)> &value) {
    TestBitmap b(w, h, depth);
    const int32_t step = b.PixelStep();
    for (int32_t y = 0; y < h; ++y) {
        std::vector<uint32_t> row(static_cast<size_t>(w) * step);
        for (int32_t x = 0; x < w; ++x)
            for (int32_t s = 0; s < step; ++s) row[static_cast<size_t>(x) * step + s] = value(x, y, s);
        b.SetRow(y, row);
    }
    return b;
}

// Which pixels differ between two bitmaps of one size.
inline std::vector<bool> Changed(const TestBitmap &a, const TestBitmap &b) {
    std::vector<bool> changed;
    const int32_t step = a.PixelStep();
    for (int32_t y = 0; y < a.height(); ++y) {
        const auto ra = a.Row(y), rb = b.Row(y);
        for (int32_t x = 0; x < a.width(); ++x) {
            bool d = false;
            for (int32_t s = 0; s < step; ++s) d = d || ra[static_cast<size_t>(x) * step + s] != rb[static_cast<size_t>(x) * step + s];
            changed.push_back(d);
        }
    }
    return changed;
}

// 16-bit results agree with 8-bit ones: every 16-bit sample is within
// `slack` 8-bit steps of the 8-bit sample times 257.
inline void ExpectDepthsAgree(const Call &call, int32_t w, int32_t h, int32_t bits8, int32_t bits16,
                              int32_t order, uint32_t slack = 1) {
    auto value = [](int32_t x, int32_t y, int32_t s) { return static_cast<uint32_t>((x * 37 + y * 23 + s * 71) % 256); };
    TestBitmap narrow = Ramp(w, h, {"", bits8, order}, value);
    TestBitmap deep = Ramp(w, h, {"", bits16, order},
                                   [&](int32_t x, int32_t y, int32_t s) { return value(x, y, s) * 257; });
    ASSERT_EQ(call(narrow.get()), RC_SUCCESS);
    ASSERT_EQ(call(deep.get()), RC_SUCCESS);
    const auto a = narrow.Samples(), b = deep.Samples();
    ASSERT_EQ(a.size(), b.size());
    int64_t worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max<int64_t>(worst, std::llabs(int64_t{b[i]} - int64_t{a[i]} * 257));
    EXPECT_LE(worst, int64_t{257} * slack);
}

// The depth pairs whose results must agree: grey 8 and 16 bits, colour 24
// and 48, colour 32 and 64 (narrow, deep, colour order).
struct DepthPair {
    int32_t narrow, deep, order;
};
inline constexpr DepthPair kDepthPairs[] = {{8, 16, PLAT_ORDER_GRAY}, {24, 48, PLAT_ORDER_BGR}, {32, 64, PLAT_ORDER_BGR}};

// The effect works on the stored picture whatever view it is seen in:
// called on `picture` seen in `orientation`, and on a plain copy of it, it
// gives the same stored bytes and keeps the view.
inline void ExpectViewIgnored(const Call &call, TestBitmap picture, int32_t orientation) {
    TestBitmap plain = picture.Clone();
    ASSERT_EQ(PlatChangeOrientation(nullptr, picture.get(), 168, orientation, 0), RC_SUCCESS);
    ASSERT_EQ(call(picture.get()), RC_SUCCESS);
    EXPECT_EQ(picture->viewOrientation, orientation);
    ASSERT_EQ(call(plain.get()), RC_SUCCESS);
    EXPECT_EQ(picture.StoredBytes(), plain.StoredBytes());
}

// On a 32-bit noise image with an elliptical region: pixels outside the
// region and every fourth sample keep their values, and the effect changes
// something inside. Returns the bitmap before and after for more checks.
inline void ExpectRegionAndFourthSampleKept(const Call &call, int32_t w, int32_t h, RECT ellipse) {
    TestBitmap b(w, h, {"", 32, PLAT_ORDER_BGR});
    b.FillNoise(11);
    SetRegionEllipse(b.get(), ellipse.left, ellipse.top, ellipse.right, ellipse.bottom);
    const TestBitmap before = b.Clone();
    ASSERT_EQ(call(b.get()), RC_SUCCESS);
    int changedInside = 0;
    for (int32_t y = 0; y < h; ++y) {
        const auto now = b.Row(y), was = before.Row(y);
        for (int32_t x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(x) * 4;
            EXPECT_EQ(now[i + 3], was[i + 3]) << "fourth sample " << x << "," << y;
            const bool same = now[i] == was[i] && now[i + 1] == was[i + 1] && now[i + 2] == was[i + 2];
            if (!InRegion(b.get(), x, y)) {
                EXPECT_TRUE(same) << "outside the region " << x << "," << y;
            } else {
                changedInside += same ? 0 : 1;
            }
        }
    }
    EXPECT_GT(changedInside, 0);
}

// The output does not depend on what fresh memory held: the same call on
// the same 24-bit noise picture, once with fresh blocks as they come and
// once filled with a pattern, gives the same pixels.
inline void ExpectFreshMemoryIgnored(const Call &call, int32_t w, int32_t h) {
    for (int pattern : {0xA5, 0x7F}) { // doubles of 0x7F7F... are huge, of 0xA5A5... tiny
        TestBitmap a(w, h, {"", 24, PLAT_ORDER_BGR}), b(w, h, {"", 24, PLAT_ORDER_BGR});
        a.FillNoise(21);
        b.FillNoise(21);
        ASSERT_EQ(call(a.get()), RC_SUCCESS);
        fx::diag::SetFreshBlockPattern(pattern);
        const int rc = call(b.get());
        fx::diag::SetFreshBlockPattern(-1);
        ASSERT_EQ(rc, RC_SUCCESS);
        EXPECT_EQ(a.StoredBytes(), b.StoredBytes()) << "fresh blocks filled with " << pattern;
    }
}

} // namespace fxtest
