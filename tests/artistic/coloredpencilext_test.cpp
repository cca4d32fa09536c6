// Coloured pencil, extended: modes and checks, the band split seen through
// the two hatching directions, failures that leave the caller's bitmap,
// regions, and the progress sequence of each mode with a stop at any report.
#include <gtest/gtest.h>

#include "support/effect_checks.h"
#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;
using fxtest::kGray8, fxtest::kGray12, fxtest::kGray16, fxtest::kBgr24, fxtest::kBgr32, fxtest::kBgr48;

namespace {

// Defaults that the directed mode accepts, in the order of the effect's parameters. A test changes
// just the fields it is about, so a new field or default here affects every case built through
// With.
struct Args {
    uint32_t window = 3, gain = 4, level = 10, firstNoise = 200;
    int32_t length = 9;
    uint32_t secondNoise = 100;
    int32_t angle = 4500;
    uint32_t flags = PENCIL_EXT_DIRECTED;
};

int Pencil(BitmapRecord *b, const Args &a) {
    return Fx_ColoredPencilBitmapExt(b, a.window, a.gain, a.level, a.firstNoise, a.length, a.secondNoise, a.angle, a.flags);
}

// Starts from fresh defaults on each call, so one row's change can't leak into another.
template <class F>
Args With(F change) {
    return fxtest::Edited(Args{}, change);
}

// Rows with two faults fix the order: a missing mode is reported before a wrong structSize, that
// before the storage kind, and the storage kind before a level of 70000. The level limit follows
// the sample width: 256 is refused at 8 bits and 4096 at 12, while 300 runs at 48 bits per pixel.
// Layered mode accepts an angle that directed mode refuses.
TEST(ColoredPencilExt, ModesAndChecksInOrder) {
    struct Case {
        const char *what;
        Depth depth;
        uint32_t structSize, extraFlags;
        Args args;
        int expected;
    };
    const Case cases[] = {
        {"no mode", kBgr24, 168, 0, With([](Args &a) { a.flags = PENCIL_EXT_BLEND_SOURCE; }), RC_BAD_PARAMETER},
        {"no mode before the size", kBgr24, 100, 0, With([](Args &a) { a.flags = 0x20; }), RC_BAD_PARAMETER},
        {"size", kBgr24, 100, 0x200, Args{}, RC_WRONG_STRUCT_SIZE},
        {"storage kind", kBgr24, 168, 0x200, With([](Args &a) { a.level = 70000; }), RC_STORAGE_NOT_SUPPORTED},
        {"level 256 at 8 bits", kGray8, 168, 0, With([](Args &a) { a.level = 256, a.firstNoise = 2000; }), RC_BAD_PARAMETER},
        {"level 4096 at 12 bits", kGray12, 168, 0, With([](Args &a) { a.level = 4096; }), RC_BAD_PARAMETER},
        {"first noise 1001", kBgr24, 168, 0, With([](Args &a) { a.firstNoise = 1001; }), RC_BAD_PARAMETER},
        {"second noise 1001", kBgr24, 168, 0, With([](Args &a) { a.secondNoise = 1001; }), RC_BAD_PARAMETER},
        {"angle 20000 directed", kBgr24, 168, 0, With([](Args &a) { a.angle = 20000; }), RC_BAD_PARAMETER},
        {"angle -18001 directed", kBgr24, 168, 0, With([](Args &a) { a.angle = -18001; }), RC_BAD_PARAMETER},
        {"angle 20000 layered", kBgr24, 168, 0, With([](Args &a) { a.angle = 20000, a.flags = PENCIL_EXT_LAYERS; }), RC_SUCCESS},
        // Passes this effect's range and fails in the glow filter's: the bitmap stays as it was.
        {"level 300 at 24 bits, directed", kBgr24, 168, 0, With([](Args &a) { a.level = 300; }), RC_BAD_PARAMETER},
        {"level 300 at 24 bits, layered", kBgr24, 168, 0, With([](Args &a) { a.level = 300, a.flags = PENCIL_EXT_LAYERS; }),
         RC_BAD_PARAMETER},
        {"level 300 at 48 bits", kBgr48, 168, 0, With([](Args &a) { a.level = 300; }), RC_SUCCESS},
        {"glow window 0", kBgr24, 168, 0, With([](Args &a) { a.window = 0, a.flags = PENCIL_EXT_LAYERS; }), RC_BAD_PARAMETER},
    };
    // The code for a null bitmap depends on the flags. Without blending, both modes answer with
    // the parameter error; with it, the failing copy answers first.
    EXPECT_EQ(Pencil(nullptr, Args{}), RC_BAD_PARAMETER);
    EXPECT_EQ(Pencil(nullptr, With([](Args &a) { a.flags = PENCIL_EXT_LAYERS; })), RC_BAD_PARAMETER);
    EXPECT_EQ(Pencil(nullptr, With([](Args &a) { a.flags |= PENCIL_EXT_BLEND_SOURCE; })), RC_NULL_ARGUMENT)
        << "the source copy comes first";
    for (const Case &c : cases) {
        const auto call = [&](BitmapRecord *b) { return Pencil(b, c.args); };
        EXPECT_EQ(fxtest::CallDamaged({8, 6, c.depth, 3, c.structSize, c.extraFlags}, call, c.what).code, c.expected) << c.what;
    }

    // 0x03 is the layered mode.
    TestBitmap layered = TestBitmap::Card(16, 12, kBgr24), both = TestBitmap::Card(16, 12, kBgr24);
    // Both cards start out equal, so equal bytes afterwards show that the directed bit adds
    // nothing once the layered bit is set.
    ASSERT_EQ(Pencil(layered.get(), With([](Args &a) { a.flags = PENCIL_EXT_LAYERS; })), RC_SUCCESS);
    ASSERT_EQ(Pencil(both.get(), With([](Args &a) { a.flags = PENCIL_EXT_LAYERS | PENCIL_EXT_DIRECTED; })), RC_SUCCESS);
    EXPECT_EQ(layered.StoredBytes(), both.StoredBytes());
}

// One pixel on black, no noise and a black glow layer (gain 0): the dark
// layer is smeared along 135 degrees, the light one along 45, and the
// result is the lighter of the two. Which diagonal lights up shows the band.
TEST(ColoredPencilExt, BandSplitByHatchingDirection) {
    // The band is chosen per sample, not per pixel: blue 100 with red 200 lights both diagonals,
    // while either kind alone lights one. The table puts 90, 100 and 127 in the dark layer and 200
    // in the light one.
    struct Case {
        Depth depth;
        std::vector<uint32_t> pixel; // in 8-bit values
        bool dark, light;
    };
    const Case cases[] = {
        {kBgr24, {0, 0, 0}, false, false},     {kBgr24, {0, 0, 200}, false, true},  {kBgr24, {100, 0, 200}, true, true},
        {kBgr48, {0, 0, 200}, false, true},    {kBgr48, {100, 0, 200}, true, true}, {kBgr32, {0, 90, 0}, true, false},
        {kGray8, {200}, false, true},          {kGray8, {100}, true, false},        {kGray16, {127}, true, false},
    };
    for (const Case &c : cases) {
        TestBitmap b(9, 9, c.depth);
        // Multiplying by 257 maps 0..255 onto 0..65535 exactly, so 127 becomes 32639 and should
        // fall in the same band at 16 bits as at 8.
        const uint32_t scale = b.SampleBits() == 16 ? 257 : 1;
        for (size_t s = 0; s < c.pixel.size(); ++s) b.SetSample(4, 4, static_cast<int32_t>(s), c.pixel[s] * scale);
        // Positional Args: window 3, gain 0, level 0, no first noise, length 3, no second noise,
        // angle 0. A length of 3 around (4, 4) is enough to reach the diagonal neighbours read
        // below. Reordering the fields of Args would silently change this call.
        ASSERT_EQ(Pencil(b.get(), Args{3, 0, 0, 0, 3, 0, 0, PENCIL_EXT_LAYERS}), RC_SUCCESS);
        // Looks at no more than three samples, so a fourth one can't make a pixel count as lit.
        const auto lit = [&](int32_t x, int32_t y) {
            for (size_t s = 0; s < std::min<size_t>(c.pixel.size(), 3); ++s)
                if (b.Sample(x, y, static_cast<int32_t>(s)) != 0) return true;
            return false;
        };
        const std::string what = std::string(c.depth.name) + " " + std::to_string(c.pixel.back());
        EXPECT_EQ(lit(5, 5), c.dark) << what << ": the 135-degree diagonal";
        EXPECT_EQ(lit(3, 3), c.dark) << what;
        EXPECT_EQ(lit(5, 3), c.light) << what << ": the 45-degree diagonal";
        EXPECT_EQ(lit(3, 5), c.light) << what;
        // The horizontal neighbour has to stay black, which rules out a smear in all directions
        // and shows that the angle argument of 0 adds no horizontal stroke in this mode.
        EXPECT_FALSE(lit(5, 4)) << what;
    }
}

// A clean run first counts the allocations, then a fresh bitmap is run once for each of them with
// that allocation failing. The count therefore follows the implementation and needs no upkeep.
TEST(ColoredPencilExt, LayeredFailuresLeaveTheCallersBitmap) {
    const Args layered = With([](Args &a) { a.flags = PENCIL_EXT_LAYERS; });
    int64_t allocations = 0;
    {
        TestBitmap b = TestBitmap::Card(12, 9, kBgr24);
        // Reset after the card is built, so that only allocations of the effect itself are counted
        // and n lines up with them.
        fx::diag::ResetCalls();
        ASSERT_EQ(Pencil(b.get(), layered), RC_SUCCESS);
        allocations = fx::diag::Calls(fx::diag::Fault::Alloc);
    }
    // Guards the loop below: were the counter stuck at zero, the loop would run no case and the
    // test would pass without checking anything.
    ASSERT_GT(allocations, 10);
    // Every allocation, the last copy of the result among them.
    for (int64_t n = 1; n <= allocations; ++n) {
        TestBitmap b = TestBitmap::Card(12, 9, kBgr24);
        // The address is kept as well as the bytes, because a failure must not leave the caller
        // with an equal copy in different storage.
        const uint8_t *storage = PlatGetBitmapPixels(b.get(), nullptr);
        const auto before = b.StoredBytes();
        // Created once the bitmap and the saved bytes exist, so that blocks still outstanding
        // afterwards belong to the failed call.
        fxtest::MemoryCheck memory;
        {
            // The inner braces limit the armed fault to the one call. The checks that follow copy
            // the bitmap's bytes and so allocate memory themselves.
            fxtest::ArmedFault fault(fx::diag::Fault::Alloc, n);
            EXPECT_EQ(Pencil(b.get(), layered), RC_OUT_OF_MEMORY) << n;
        }
        EXPECT_EQ(PlatGetBitmapPixels(b.get(), nullptr), storage) << n;
        EXPECT_EQ(b.StoredBytes(), before) << n;
        EXPECT_EQ(memory.OutstandingBlocks(), 0) << n;
    }
}

// Strokes of length 12 on a 20 x 16 card easily cross the ellipse's edge, so a result written back
// without the mask would show up outside it.
TEST(ColoredPencilExt, OutsideTheRegionNothingChanges) {
    for (uint32_t flags : {PENCIL_EXT_DIRECTED, PENCIL_EXT_LAYERS, PENCIL_EXT_LAYERS | PENCIL_EXT_BLEND_SOURCE})
        for (const Depth &depth : {kGray8, kBgr32, kBgr48}) {
            TestBitmap b = TestBitmap::Card(20, 16, depth);
            fxtest::SetRegionEllipse(b.get(), 4, 3, 17, 13);
            const auto before = b.Samples();
            ASSERT_EQ(Pencil(b.get(), With([&](Args &a) { a.flags = flags, a.firstNoise = 500, a.length = 12; })), RC_SUCCESS);
            // The loops below ask the bitmap for its region, so the effect has to leave it in
            // place; if it were dropped, the inside and outside tests would no longer mean
            // anything.
            ASSERT_TRUE(PlatBitmapHasRegion(b.get()));
            const auto after = b.Samples();
            const int32_t step = b.PixelStep();
            int changed = 0;
            for (int32_t y = 0; y < 16; ++y)
                for (int32_t x = 0; x < 20; ++x)
                    for (int32_t s = 0; s < step; ++s) {
                        const size_t i = (static_cast<size_t>(y) * 20 + x) * step + s;
                        if (!fxtest::InRegion(b.get(), x, y)) {
                            EXPECT_EQ(after[i], before[i]) << flags << " " << depth.name << " " << x << "," << y;
                        } else {
                            changed += after[i] != before[i];
                        }
                    }
            EXPECT_GT(changed, 0) << flags << " " << depth.name;
        }
}

// Each mode runs once to the end to fix the full list of percentages, then once for every report
// with the callback asking to stop there. The card has five rows because the layered list has
// per-row steps: the second 20 belongs to y = 0 and 28 to y = 4, so another height needs another
// list.
TEST(ColoredPencilExt, ProgressSequencesAndStops) {
    const Args directed = Args{};
    const Args layered = With([](Args &a) { a.flags = PENCIL_EXT_LAYERS; });
    const std::vector<int32_t> directedSteps = {15, 30, 45, 60, 75, 90, 100};
    // Five rows: 20 + 10 y / 5 after each.
    const std::vector<int32_t> layeredSteps = {5,  8,  10, 13, 15, 17, 20, 20, 22, 24, 26, 28, 33, 35,
                                               38, 40, 43, 45, 48, 50, 53, 85, 90, 95, 100};
    for (const auto &[args, steps] : {std::pair{directed, directedSteps}, std::pair{layered, layeredSteps}}) {
        {
            TestBitmap b = TestBitmap::Card(7, 5, kBgr24);
            fxtest::ProgressRecorder recorder;
            ASSERT_EQ(Pencil(b.get(), args), RC_SUCCESS);
            EXPECT_EQ(recorder.percents(), steps);
        }
        // The loop includes the last report, so a stop at 100 percent still has to return the
        // callback's -55 and not success.
        for (int64_t n = 1; n <= static_cast<int64_t>(steps.size()); ++n) {
            TestBitmap b = TestBitmap::Card(7, 5, kBgr24);
            const auto before = b.StoredBytes();
            fxtest::ProgressRecorder recorder(n, -55);
            fxtest::MemoryCheck memory;
            EXPECT_EQ(Pencil(b.get(), args), -55) << n;
            // A stop must leave the caller's callback installed and must not be followed by
            // another report, so the call count equals n.
            EXPECT_TRUE(recorder.Installed()) << n;
            EXPECT_EQ(recorder.calls(), n);
            EXPECT_EQ(memory.OutstandingBlocks(), 0) << n;
            // Only the layered mode promises the old pixels after a stop, even at the final
            // report. Directed mode is held to the code, the callback and the memory, not to the
            // contents.
            if (args.flags == PENCIL_EXT_LAYERS) {
                EXPECT_EQ(b.StoredBytes(), before) << "layered: untouched after a stop at report " << n;
            }
        }
    }
}

} // namespace
