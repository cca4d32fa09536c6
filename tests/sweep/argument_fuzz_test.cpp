// Random arguments on random small bitmaps: every catalog effect must return
// RC_SUCCESS or one of the documented codes, leave nothing allocated and
// give back the orientation, whatever it is called with. Under the sanitizer
// build this also catches out-of-bounds access and undefined arithmetic.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "catalog/catalog.h"
#include "support/host.h"

using fx::catalog::Arg;
using fx::catalog::ArgType;
using fx::catalog::Effect;
using fx::catalog::Value;
using fx::catalog::Values;

namespace {

const std::set<int> kDocumentedCodes = {
    RC_SUCCESS,          RC_OUT_OF_MEMORY,         RC_BITMAP_NOT_ALLOCATED, RC_VALUE_OUT_OF_RANGE,
    RC_BAD_PARAMETER,    RC_EMPTY_REGION,          RC_WRONG_STRUCT_SIZE,    RC_NULL_ARGUMENT,
    RC_STORAGE_NOT_SUPPORTED, RC_GRAY32_NOT_SUPPORTED, PLAT_ERR_INVALID_ARGUMENT, PLAT_ERR_BAD_STATE,
    PLAT_ERR_UNSUPPORTED,
};

// A value near the edges of the argument's range more often than not.
int64_t Pick(std::mt19937 &rng, const Arg &a, int64_t def) {
    const int64_t lo = a.min, hi = a.max;
    switch (rng() % 8) {
    case 0: return lo;
    case 1: return hi;
    case 2: return lo - 1;
    case 3: return hi + 1;
    case 4: return def;
    case 5: return 0;
    case 6: return static_cast<int64_t>(static_cast<int32_t>(rng()));
    default: {
        // Small spans are walked evenly; large ones mostly near their low end.
        const uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
        const uint64_t limit = span > 4096 && rng() % 2 ? 4096 : span;
        return lo + static_cast<int64_t>(rng() % limit);
    }
    }
}

Value RandomValue(std::mt19937 &rng, const Arg &a, const Value &def, int32_t w, int32_t h) {
    Value v = def;
    switch (a.type) {
    case ArgType::Point:
        v.x = static_cast<int64_t>(rng() % static_cast<uint32_t>(w + 7)) - 3;
        v.y = static_cast<int64_t>(rng() % static_cast<uint32_t>(h + 7)) - 3;
        break;
    case ArgType::Flags:
        v.n = rng() % 3 == 0 ? static_cast<int64_t>(rng() & 0xFFFF)
                             : (a.flags.empty() ? 0 : a.flags[rng() % a.flags.size()].value) |
                                   (a.flags.empty() ? 0 : a.flags[rng() % a.flags.size()].value);
        if (rng() % 3 == 0) v.n = def.n;
        break;
    case ArgType::IntList:
    case ArgType::PointList:
        for (int64_t &e : v.list) e = rng() % 2 ? e : Pick(rng, a, e);
        break;
    case ArgType::ColorList:
        // Lengths 0 .. 3, entries with stray high bits now and then.
        v.list.resize(rng() % 4);
        for (int64_t &e : v.list) e = rng() % 4 ? rng() & 0xFFFFFF : rng();
        break;
    case ArgType::Bitmap: {
        // None, or a texture of a random depth and small size.
        static const char *const kDepths[] = {"gray8", "gray16", "24", "32", "48", "64"};
        if (rng() % 5 == 0) {
            v.bitmap.reset();
            break;
        }
        v.bitmap = fx::catalog::MakeWovenTexture(kDepths[rng() % 6], 1 + static_cast<int32_t>(rng() % 20),
                                                 1 + static_cast<int32_t>(rng() % 20));
        if (v.bitmap && rng() % 4 == 0) {
            const RECT r{static_cast<int32_t>(rng() % 6), static_cast<int32_t>(rng() % 6),
                         static_cast<int32_t>(rng() % 20), static_cast<int32_t>(rng() % 20)};
            PlatSetRegionRect(v.bitmap.get(), nullptr, &r, PLAT_REGION_SET);
        }
        break;
    }
    default:
        v.n = Pick(rng, a, def.n);
        if (a.type == ArgType::Int && fx::catalog::I32(v.n) > a.fuzzMax) v.n = a.fuzzMax;
        if (a.type == ArgType::UInt && fx::catalog::U32(v.n) > a.fuzzMax) v.n = a.fuzzMax;
        break;
    }
    return v;
}

TEST(ArgumentFuzz, EveryEffectReturnsADocumentedCode) {
    std::mt19937 rng(20261222);
    fxtest::PinnedClock clock;
    for (const Effect *e : fx::catalog::Effects()) {
        for (int trial = 0; trial < 400; ++trial) {
            const fxtest::Depth &depth = fxtest::kEffectDepths[rng() % fxtest::kEffectDepths.size()];
            const int32_t w = 1 + static_cast<int32_t>(rng() % 24), h = 1 + static_cast<int32_t>(rng() % 24);
            fxtest::TestBitmap b = fxtest::TestBitmap::Card(w, h, depth);
            if (rng() % 3 == 0) {
                const RECT r{static_cast<int32_t>(rng() % 4) - 1, static_cast<int32_t>(rng() % 4) - 1,
                             static_cast<int32_t>(rng() % 14), static_cast<int32_t>(rng() % 14)};
                ASSERT_EQ(PlatSetRegionEllipse(b.get(), nullptr, &r, PLAT_REGION_SET), RC_SUCCESS);
            }
            const int32_t orientation = 1 + static_cast<int32_t>(rng() % 8);
            ASSERT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, orientation, 0), RC_SUCCESS);

            Values values;
            std::string error;
            ASSERT_TRUE(fx::catalog::BindCase(*e, e->cases[0], b.width(), b.height(), &values, &error)) << error;
            std::string described = std::string(e->name) + " on " + depth.name + " " + std::to_string(b.width()) +
                                    "x" + std::to_string(b.height()) + " o" + std::to_string(orientation) + ":";
            for (size_t i = 0; i < e->args.size(); ++i) {
                if (rng() % 2) values[i] = RandomValue(rng, e->args[i], values[i], b.width(), b.height());
                described += std::string(" ") + e->args[i].name + "=" +
                             (e->args[i].type == ArgType::Point
                                  ? std::to_string(values[i].x) + "," + std::to_string(values[i].y)
                                  : std::to_string(values[i].n));
            }
            fxtest::MemoryCheck memory;
            PlatSrand(static_cast<uint32_t>(trial));
            const int rc = e->invoke(b.get(), values);
            EXPECT_TRUE(kDocumentedCodes.count(rc)) << described << " -> " << rc;
            EXPECT_EQ(memory.OutstandingBlocks(), 0) << described;
            EXPECT_EQ(b->viewOrientation, orientation) << described;
        }
    }
}

} // namespace
