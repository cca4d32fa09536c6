// The waves, shear and ocean on degenerate bitmaps, in one table: a bitmap
// one pixel wide (both blend columns are column 0), an empty region (nothing
// changes), and a turned view (the orientation comes back on every path).
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "distort_support.h"

using fxtest::TestBitmap;

namespace {

// The tests below loop over a table of these, so an entry added there runs through the one-pixel,
// empty-region and turned-view checks at once. The call already holds its parameters and takes
// only the bitmap.
struct Effect {
    const char *name;
    std::function<int(BitmapRecord *)> call;
    int emptyRegion; // the code for an empty region
};

const std::vector<Effect> &Effects() {
    // Static so that the captureless lambdas can name it and still read it after this function has
    // returned. The calls pass its length as a literal 4, which must follow any change to the
    // array.
    static const int32_t curve[] = {0, 1000, -600, 0};
    static const std::vector<Effect> effects = {
        {"wave", [](BitmapRecord *b) { return Fx_WaveBitmap(b, 9, 30, 2000, 100, 100, 0xFF, EDGE_FILL_COLOR); }, RC_SUCCESS},
        {"zigzag rotate",
         [](BitmapRecord *b) { return Fx_ZigZagBitmap(b, 60, 100, 3, 0, POINT{0, 0}, 0xFF, EDGE_REPEAT); }, RC_SUCCESS},
        {"zigzag shift",
         [](BitmapRecord *b) { return Fx_ZigZagBitmap(b, 9, 100, 5000, 0, POINT{0, 0}, 0xFF, ZIGZAG_SHIFT); }, RC_SUCCESS},
        {"radwave", [](BitmapRecord *b) { return Fx_RadWaveBitmap(b, 50, 20, 0, POINT{0, 0}, 0xFF, EDGE_REPEAT); },
         RC_SUCCESS},
        {"zoomwave", [](BitmapRecord *b) { return Fx_ZoomWaveBitmap(b, 3, 4, 4500, 30, POINT{0, 0}, 0xFF, EDGE_REPEAT); },
         RC_SUCCESS},
        {"freewave",
         [](BitmapRecord *b) { return Fx_FreeHandWaveBitmap(b, curve, 4, 300, 40, 9000, 0xFF, EDGE_REPEAT); }, RC_SUCCESS},
        {"freeshear", [](BitmapRecord *b) { return Fx_FreeHandShearBitmap(b, curve, 4, 100, 0xFF, SHEAR_VERTICAL); },
         RC_SUCCESS},
        {"ocean", [](BitmapRecord *b) { return Fx_OceanBitmap(b, 5, 3, 1); }, RC_BAD_PARAMETER},
    };
    return effects;
}

TEST(NarrowBitmaps, OnePixelWideOnEveryDepth) {
    // EXPECT rather than ASSERT in the body lets the loops go on after a failure, so one run lists
    // each effect, depth and height that breaks.
    for (const Effect &e : Effects())
        for (const fxtest::Depth &depth : fxtest::kEffectDepths)
            for (int32_t h : {1, 2, 7, 40}) {
                TestBitmap b = TestBitmap::Card(1, h, depth);
                fxtest::MemoryCheck memory;
                EXPECT_EQ(e.call(b.get()), RC_SUCCESS) << e.name << " " << depth.name << " 1x" << h;
                EXPECT_EQ(memory.OutstandingBlocks(), 0) << e.name;
            }
}

TEST(NarrowBitmaps, EmptyRegionChangesNothing) {
    for (const Effect &e : Effects()) {
        TestBitmap b = TestBitmap::Card(9, 7, {"", 24, 1});
        // Its left and top edges, 20, lie beyond both the width 9 and the height 7, so the region
        // meets no pixel.
        const RECT outside{20, 20, 30, 30};
        ASSERT_EQ(PlatSetRegionRect(b.get(), nullptr, &outside, PLAT_REGION_SET), RC_SUCCESS);
        // Taken after the region is set, so that a difference can only come from the effect.
        const auto before = b.StoredBytes();
        fxtest::MemoryCheck memory;
        // Ocean refuses an empty region while the others succeed. The bytes must match in both
        // cases.
        EXPECT_EQ(e.call(b.get()), e.emptyRegion) << e.name;
        EXPECT_EQ(b.StoredBytes(), before) << e.name;
        EXPECT_EQ(memory.OutstandingBlocks(), 0) << e.name;
    }
}

TEST(NarrowBitmaps, TurnedViewComesBackOnEveryPath) {
    // From orientation 6, with the work succeeding and failing at its first
    // allocation and its first row put.
    for (const Effect &e : Effects())
        for (int64_t failAt : {int64_t{0}, int64_t{1}}) {
            for (fx::diag::Fault kind : {fx::diag::Fault::Alloc, fx::diag::Fault::RowPut}) {
                TestBitmap b = TestBitmap::Card(14, 11, {"", 24, 1});
                ASSERT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, 6, 0), RC_SUCCESS);
                int rc;
                if (failAt == 0) {
                    rc = e.call(b.get());
                } else {
                    // The guard's scope holds only this call, which is why rc is declared outside
                    // it.
                    fxtest::ArmedFault fault(kind, failAt);
                    rc = e.call(b.get());
                }
                if (failAt == 0) EXPECT_EQ(rc, RC_SUCCESS) << e.name;
                else EXPECT_NE(rc, RC_SUCCESS) << e.name;
                // Placed after both branches: a call that fails midway must restore the
                // orientation just as a successful one does.
                EXPECT_EQ(b->viewOrientation, 6) << e.name;
            }
        }
}

} // namespace
