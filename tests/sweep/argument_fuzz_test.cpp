// Random arguments on random small bitmaps: every catalog effect must return
// RC_SUCCESS or one of the documented codes, leave nothing allocated and
// give back the orientation, whatever it is called with. Under the sanitizer
// build this also catches out-of-bounds access and undefined arithmetic.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// FX_FUZZ_POINTS (see below): points far off the bitmap too.
bool widePoints = false;
// FX_FUZZ_LISTS: lists of other lengths too.
bool anyLength = false;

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
        if (widePoints && rng() % 2) {
            static const int64_t kFar[] = {INT32_MIN, INT32_MIN + 1, -(1 << 20), -70000, 70000, 1 << 20,
                                           INT32_MAX - 1, INT32_MAX};
            if (rng() % 2) v.x = kFar[rng() % std::size(kFar)];
            if (rng() % 2) v.y = kFar[rng() % std::size(kFar)];
        }
        break;
    case ArgType::Flags:
        v.n = rng() % 3 == 0 ? static_cast<int64_t>(rng() & 0xFFFF)
                             : (a.flags.empty() ? 0 : a.flags[rng() % a.flags.size()].value) |
                                   (a.flags.empty() ? 0 : a.flags[rng() % a.flags.size()].value);
        if (rng() % 3 == 0) v.n = def.n;
        break;
    case ArgType::IntList:
    case ArgType::PointList:
        if (anyLength && rng() % 2) v.list.resize(rng() % 9, a.min);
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

// Hunting knobs, read only here; unset they give the run CI makes.
//   FX_FUZZ_TRIALS  trials per effect (400)
//   FX_FUZZ_SEED    seed of the argument stream (20261222)
//   FX_FUZZ_SIZE    largest bitmap side (24); regions scale with it
//   FX_FUZZ_ONLY    comma-separated effect names to run, all when unset
//   FX_FUZZ_SLOW_MS report calls slower than this on stderr (off)
//   FX_FUZZ_VERBOSE 1: every call and its code on stderr
//   FX_FUZZ_CASES   1: start each trial from a random catalog case, not the first
//   FX_FUZZ_DEPTHS  1: every depth the platform has (palettes, 12 and 64 bits too)
//   FX_FUZZ_REGIONS 1: also rectangles, polygons, empty and combined regions
//   FX_FUZZ_POINTS  1: points far off the bitmap too, up to the ends of int32
//   FX_FUZZ_LISTS   1: number and point lists of 0 .. 8 entries, odd counts too
//   FX_FUZZ_FAULTS  1: arm a random fault or failing callback in half the trials
int64_t EnvInt(const char *name, int64_t fallback) {
    const char *s = std::getenv(name);
    return s && *s ? std::strtoll(s, nullptr, 0) : fallback;
}

bool Selected(const char *name) {
    const char *only = std::getenv("FX_FUZZ_ONLY");
    if (!only || !*only) return true;
    const std::string list = std::string(",") + only + ",";
    return list.find(std::string(",") + name + ",") != std::string::npos;
}

// A further region: a rectangle, polygon or ellipse set, or combined with
// the one there is, now and then lying off the bitmap or empty.
void AddRegion(std::mt19937 &rng, BitmapRecord *b, int32_t side) {
    const auto coord = [&] { return static_cast<int32_t>(rng() % static_cast<uint32_t>(side + 6)) - 3; };
    const int32_t mode = PLAT_REGION_SET + static_cast<int32_t>(rng() % 5);
    switch (rng() % 3) {
    case 0: {
        const RECT r{coord(), coord(), coord(), coord()};
        PlatSetRegionRect(b, nullptr, &r, mode);
        break;
    }
    case 1: {
        POINT pts[6];
        const int32_t count = 1 + static_cast<int32_t>(rng() % 6);
        for (int32_t i = 0; i < count; ++i) pts[i] = POINT{coord(), coord()};
        PlatSetRegionPolygon(b, nullptr, pts, count, mode);
        break;
    }
    default: {
        const RECT r{coord(), coord(), coord(), coord()};
        PlatSetRegionEllipse(b, nullptr, &r, mode);
        break;
    }
    }
}

std::string Describe(const Arg &a, const Value &v) {
    switch (a.type) {
    case ArgType::Point: return std::to_string(v.x) + "," + std::to_string(v.y);
    case ArgType::IntList:
    case ArgType::PointList:
    case ArgType::ColorList: {
        std::string s = "[";
        for (size_t i = 0; i < v.list.size(); ++i) {
            if (i) s += ',';
            s += std::to_string(v.list[i]);
        }
        return s + "]";
    }
    case ArgType::Bitmap:
        return v.bitmap ? std::to_string(v.bitmap->width) + "x" + std::to_string(v.bitmap->height) + "/" +
                              std::to_string(v.bitmap->bitsPerPixel)
                        : "none";
    default: return std::to_string(v.n);
    }
}

TEST(ArgumentFuzz, EveryEffectReturnsADocumentedCode) {
    const int64_t trials = EnvInt("FX_FUZZ_TRIALS", 400);
    const uint32_t side = static_cast<uint32_t>(EnvInt("FX_FUZZ_SIZE", 24));
    const uint32_t regionSide = side * 14 / 24 > 0 ? side * 14 / 24 : 1;
    const int64_t slowMs = EnvInt("FX_FUZZ_SLOW_MS", 0);
    widePoints = EnvInt("FX_FUZZ_POINTS", 0) != 0;
    anyLength = EnvInt("FX_FUZZ_LISTS", 0) != 0;
    const bool verbose = EnvInt("FX_FUZZ_VERBOSE", 0) != 0;
    const bool anyCase = EnvInt("FX_FUZZ_CASES", 0) != 0;
    const bool anyDepth = EnvInt("FX_FUZZ_DEPTHS", 0) != 0;
    const bool anyRegion = EnvInt("FX_FUZZ_REGIONS", 0) != 0;
    const bool faults = EnvInt("FX_FUZZ_FAULTS", 0) != 0;
    const std::vector<fxtest::Depth> &depths = anyDepth ? fxtest::kAllDepths : fxtest::kEffectDepths;
    std::mt19937 rng(static_cast<uint32_t>(EnvInt("FX_FUZZ_SEED", 20261222)));
    fxtest::PinnedClock clock;
    for (const Effect *e : fx::catalog::Effects()) {
        if (!Selected(e->name)) continue;
        for (int trial = 0; trial < trials; ++trial) {
            const fxtest::Depth &depth = depths[rng() % depths.size()];
            const int32_t w = 1 + static_cast<int32_t>(rng() % side), h = 1 + static_cast<int32_t>(rng() % side);
            fxtest::TestBitmap b = fxtest::TestBitmap::Card(w, h, depth);
            if (rng() % 3 == 0) {
                const RECT r{static_cast<int32_t>(rng() % 4) - 1, static_cast<int32_t>(rng() % 4) - 1,
                             static_cast<int32_t>(rng() % regionSide), static_cast<int32_t>(rng() % regionSide)};
                ASSERT_EQ(PlatSetRegionEllipse(b.get(), nullptr, &r, PLAT_REGION_SET), RC_SUCCESS);
            }
            if (anyRegion && rng() % 2) AddRegion(rng, b.get(), static_cast<int32_t>(regionSide));
            const int32_t orientation = 1 + static_cast<int32_t>(rng() % 8);
            ASSERT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, orientation, 0), RC_SUCCESS);

            Values values;
            std::string error;
            const size_t caseIndex = anyCase ? rng() % e->cases.size() : 0;
            ASSERT_TRUE(fx::catalog::BindCase(*e, e->cases[caseIndex], b.width(), b.height(), &values, &error))
                << error;
            std::string described = std::string(e->name) + " (" + e->cases[caseIndex].name + ") on " + depth.name + " " + std::to_string(b.width()) +
                                    "x" + std::to_string(b.height()) + " o" + std::to_string(orientation) + ":";
            for (size_t i = 0; i < e->args.size(); ++i) {
                if (rng() % 2) values[i] = RandomValue(rng, e->args[i], values[i], b.width(), b.height());
                described += std::string(" ") + e->args[i].name + "=" + Describe(e->args[i], values[i]);
            }
            // A fault armed at call `nth` of its kind (kind 4: the status callback).
            const int faultKind = faults && rng() % 2 ? static_cast<int>(rng() % 5) : -1;
            const int64_t nth = faultKind >= 0 ? 1 + static_cast<int64_t>(rng() % 24) : 0;
            if (faultKind >= 0) described += " fault " + std::to_string(faultKind) + "@" + std::to_string(nth);
            fxtest::MemoryCheck memory;
            fxtest::ProgressRecorder recorder(faultKind == 4 ? nth : 0);
            PlatSrand(static_cast<uint32_t>(trial));
            const auto start = std::chrono::steady_clock::now();
            int rc;
            bool faultHit = false;
            if (faultKind >= 0 && faultKind < 4) {
                const auto kind = static_cast<fx::diag::Fault>(faultKind);
                fxtest::ArmedFault fault(kind, nth);
                rc = e->invoke(b.get(), values);
                faultHit = fx::diag::Calls(kind) >= nth;
                if (faultHit) {
                    EXPECT_EQ(rc, kind == fx::diag::Fault::Alloc ? RC_OUT_OF_MEMORY : PLAT_ERR_INJECTED_FAULT)
                        << described;
                }
            } else {
                rc = e->invoke(b.get(), values);
                faultHit = faultKind == 4 && recorder.calls() >= nth;
                if (faultHit) {
                    EXPECT_EQ(rc, -777) << described;
                }
            }
            if (slowMs > 0) {
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - start)
                                    .count();
                if (ms >= slowMs) std::fprintf(stderr, "slow %lld ms: %s\n", static_cast<long long>(ms), described.c_str());
            }
            if (verbose) std::fprintf(stderr, "%s -> %d\n", described.c_str(), rc);
            if (!faultHit) {
                EXPECT_TRUE(kDocumentedCodes.count(rc)) << described << " -> " << rc;
            }
            EXPECT_EQ(memory.OutstandingBlocks(), 0) << described;
            EXPECT_EQ(b->viewOrientation, orientation) << described;
            EXPECT_TRUE(recorder.Installed()) << described;
        }
    }
}

} // namespace
