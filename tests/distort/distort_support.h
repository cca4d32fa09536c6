// What the distortion tests share: the bitmap checks every warp makes in
// the same order, a runner for tables of argument cases, and image
// comparisons.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "frame/checks.h"
#include "platform/diagnostics.h"
#include "support/host.h"

namespace distorttest {

using Call = std::function<int(BitmapRecord *)>;

// A bitmap to call on: depth, record damage and an optional region.
struct Subject {
    int32_t bits = 24, order = PLAT_ORDER_BGR;
    uint32_t structSize = 168, addFlags = 0;
    bool unallocate = false;
    RECT region{0, 0, 0, 0}; // none when empty
};

// Calls on a 9 x 7 test card prepared as `s`; a failure must leave the
// pixels and the orientation as they were.
inline int CallOn(const Subject &s, const Call &call, const std::string &what) {
    fxtest::TestBitmap b = fxtest::TestBitmap::Card(9, 7, {"", s.bits, s.order});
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

// The bitmap checks in the export's order (by default that of most warps:
// null, allocated flag, structure size, grey 32 bits, storage kind), each
// before any argument: for every check, a bitmap failing it and every check
// after it gives that check's code.
inline void ExpectBitmapChecksFirst(const Call &badArguments, fx::CheckOrder order = fx::checks::kN2_A_S_G_T) {
    const std::vector<fx::Check> checks(order.begin(), order.end());
    for (size_t i = 0; i < checks.size(); ++i) {
        const fx::Check c = checks[i];
        if (c == fx::Check::N814 || c == fx::Check::N2) {
            EXPECT_EQ(badArguments(nullptr), c == fx::Check::N814 ? RC_NULL_ARGUMENT : RC_BITMAP_NOT_ALLOCATED);
            continue;
        }
        Subject s;
        std::string what = "check " + std::to_string(i) + " of the order";
        for (size_t j = i; j < checks.size(); ++j) {
            switch (checks[j]) {
            case fx::Check::A: s.unallocate = true; break;
            case fx::Check::S: s.structSize = 100; break;
            case fx::Check::G: s.bits = 32; s.order = PLAT_ORDER_GRAY; break;
            case fx::Check::T: s.addFlags = 0x200; break;
            default: break;
            }
        }
        const int expected = c == fx::Check::A   ? RC_BITMAP_NOT_ALLOCATED
                             : c == fx::Check::S ? RC_WRONG_STRUCT_SIZE
                             : c == fx::Check::G ? RC_GRAY32_NOT_SUPPORTED
                                                 : RC_STORAGE_NOT_SUPPORTED;
        EXPECT_EQ(CallOn(s, badArguments, what), expected) << what;
    }
}

// The bitmap checks in an effect's own order (checks::kN814_S_G_T_A and
// the like), each before any argument: the null bitmap's code, then for
// every check a bitmap failing it and every later one gives its code.
inline void ExpectBitmapChecksInOrder(const Call &badArguments, fx::CheckOrder order) {
    using fx::Check;
    const Check *checks = order.begin();
    EXPECT_EQ(badArguments(nullptr), checks[0] == Check::N814 ? RC_NULL_ARGUMENT : RC_BITMAP_NOT_ALLOCATED);
    for (size_t k = 1; k < order.size(); ++k) {
        Subject s;
        std::string what = "failing from check " + std::to_string(k);
        for (size_t j = k; j < order.size(); ++j) {
            switch (checks[j]) {
            case Check::A: s.unallocate = true; break;
            case Check::S: s.structSize = 100; break;
            case Check::G: s.bits = 32, s.order = PLAT_ORDER_GRAY; break;
            case Check::T: s.addFlags = 0x200; break;
            default: break;
            }
        }
        const int expected = checks[k] == Check::A   ? RC_BITMAP_NOT_ALLOCATED
                             : checks[k] == Check::S ? RC_WRONG_STRUCT_SIZE
                             : checks[k] == Check::G ? RC_GRAY32_NOT_SUPPORTED
                                                     : RC_STORAGE_NOT_SUPPORTED;
        EXPECT_EQ(CallOn(s, badArguments, what), expected) << what;
    }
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
inline fxtest::TestBitmap Ramp(int32_t w, int32_t h, const fxtest::Depth &depth,
                               const std::function<uint32_t(int32_t, int32_t, int32_t)> &value) {
    fxtest::TestBitmap b(w, h, depth);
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
inline std::vector<bool> Changed(const fxtest::TestBitmap &a, const fxtest::TestBitmap &b) {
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
    fxtest::TestBitmap narrow = Ramp(w, h, {"", bits8, order}, value);
    fxtest::TestBitmap deep = Ramp(w, h, {"", bits16, order},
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

// On a 32-bit noise image with an elliptical region: pixels outside the
// region and every fourth sample keep their values, and the effect changes
// something inside. Returns the bitmap before and after for more checks.
inline void ExpectRegionAndFourthSampleKept(const Call &call, int32_t w, int32_t h, RECT ellipse) {
    fxtest::TestBitmap b(w, h, {"", 32, PLAT_ORDER_BGR});
    b.FillNoise(11);
    fxtest::SetRegionEllipse(b.get(), ellipse.left, ellipse.top, ellipse.right, ellipse.bottom);
    const fxtest::TestBitmap before = b.Clone();
    ASSERT_EQ(call(b.get()), RC_SUCCESS);
    int changedInside = 0;
    for (int32_t y = 0; y < h; ++y) {
        const auto now = b.Row(y), was = before.Row(y);
        for (int32_t x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(x) * 4;
            EXPECT_EQ(now[i + 3], was[i + 3]) << "fourth sample " << x << "," << y;
            const bool same = now[i] == was[i] && now[i + 1] == was[i + 1] && now[i + 2] == was[i + 2];
            if (!fxtest::InRegion(b.get(), x, y)) {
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
        fxtest::TestBitmap a(w, h, {"", 24, PLAT_ORDER_BGR}), b(w, h, {"", 24, PLAT_ORDER_BGR});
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

} // namespace distorttest
