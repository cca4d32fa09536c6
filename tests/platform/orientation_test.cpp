// View orientation: the eight views of the stored pixels, size swapping,
// exact restoration, refused values, oriented copies and regions across views.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;

namespace {

struct Place {
    int32_t x, y;
};

// Where view pixel (x, y) of each orientation lies in the orientation-1 image
// of w x h pixels.
Place ImagePlace(int32_t o, int32_t w, int32_t h, int32_t x, int32_t y) {
    switch (o) {
    case 1: return {x, y};                 // top-left
    case 2: return {w - 1 - x, y};         // top-right: mirrored
    case 3: return {w - 1 - x, h - 1 - y}; // bottom-right: rotated 180
    case 4: return {x, h - 1 - y};         // bottom-left: upside down
    case 5: return {y, x};                 // left-top: transposed
    case 6: return {w - 1 - y, x};         // right-top: row 0 is the right column
    case 7: return {w - 1 - y, h - 1 - x}; // right-bottom: transverse
    default: return {y, h - 1 - x};        // 8 left-bottom: row 0 is the left column, upwards
    }
}

int Orient(TestBitmap &b, int32_t o) { return PlatChangeOrientation(nullptr, b.get(), 168, o, 0); }

class ViewsAtEveryDepth : public testing::TestWithParam<Depth> {};

// Each orientation shows the same pixels: view pixel (x, y) is the image pixel
// the table names, the size swaps for 5..8, and no stored byte ever changes.
TEST_P(ViewsAtEveryDepth, EachOrientationIsTheTabledViewOfTheSamePixels) {
    const std::vector<uint8_t> palette = fxtest::DistinctPalette();
    TestBitmap b(5, 3, GetParam(), palette.data());
    b.FillNoise(11);
    const std::vector<uint8_t> stored = b.StoredBytes();
    const std::vector<uint32_t> image = b.Samples();
    const int32_t step = b.PixelStep();
    for (int32_t o = 1; o <= 8; ++o) {
        SCOPED_TRACE("orientation " + std::to_string(o));
        ASSERT_EQ(Orient(b, o), RC_SUCCESS);
        ASSERT_EQ(b->viewOrientation, o);
        ASSERT_EQ(b.width(), o >= 5 ? 3 : 5);
        ASSERT_EQ(b.height(), o >= 5 ? 5 : 3);
        const std::vector<uint32_t> view = b.Samples();
        for (int32_t y = 0; y < b.height(); ++y)
            for (int32_t x = 0; x < b.width(); ++x) {
                const Place p = ImagePlace(o, 5, 3, x, y);
                for (int32_t s = 0; s < step; ++s)
                    ASSERT_EQ(view[(static_cast<size_t>(y) * b.width() + x) * step + s],
                              image[(static_cast<size_t>(p.y) * 5 + p.x) * step + s])
                        << "view " << x << "," << y;
            }
        EXPECT_EQ(b.StoredBytes(), stored);
    }
    ASSERT_EQ(Orient(b, 1), RC_SUCCESS);
    EXPECT_EQ(b.width(), 5);
    EXPECT_EQ(b.height(), 3);
    EXPECT_EQ(b.StoredBytes(), stored);
    EXPECT_EQ(b.Samples(), image);
}

std::string ParamName(const testing::TestParamInfo<Depth> &p) { return p.param.name; }
INSTANTIATE_TEST_SUITE_P(Depths, ViewsAtEveryDepth, testing::ValuesIn(fxtest::kAllDepths), ParamName);

TEST(Orientation, TransposedRowIsImageColumnAndAllViewsDiffer) {
    TestBitmap b(4, 3, 8);
    for (int32_t y = 0; y < 3; ++y)
        b.SetRow(y, {10u * y + 0, 10u * y + 1, 10u * y + 2, 10u * y + 3});
    std::set<std::vector<uint32_t>> views;
    for (int32_t o = 1; o <= 8; ++o) {
        ASSERT_EQ(Orient(b, o), RC_SUCCESS);
        views.insert(b.Samples());
    }
    EXPECT_EQ(views.size(), 8u);
    ASSERT_EQ(Orient(b, 5), RC_SUCCESS);
    EXPECT_EQ(b.Row(0), (std::vector<uint32_t>{0, 10, 20}));
    EXPECT_EQ(b.Row(3), (std::vector<uint32_t>{3, 13, 23}));
}

TEST(Orientation, InvalidValuesAndOptionsAreRefused) {
    TestBitmap b(4, 3, 24);
    ASSERT_EQ(Orient(b, 6), RC_SUCCESS);
    for (int32_t o : {0, 9, -1, 255, 100}) {
        EXPECT_EQ(Orient(b, o), RC_BAD_PARAMETER) << o;
        EXPECT_EQ(b->viewOrientation, 6);
        EXPECT_EQ(b.width(), 3);
        EXPECT_EQ(b.height(), 4);
    }
    EXPECT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, 1, 7), RC_BAD_PARAMETER);
    EXPECT_EQ(PlatChangeOrientation(nullptr, b.get(), 100, 1, 0), RC_WRONG_STRUCT_SIZE);
    EXPECT_EQ(PlatChangeOrientation(nullptr, b.get(), 0, 1, 0), RC_SUCCESS);
    EXPECT_EQ(PlatChangeOrientation(nullptr, nullptr, 168, 1, 0), RC_NULL_ARGUMENT);

    BitmapRecord r{};
    EXPECT_EQ(PlatCreateBitmap(&r, 168, 1, 4, 3, 24, 1, nullptr, 9, 0, 0), RC_BAD_PARAMETER);
    EXPECT_EQ(PlatCreateBitmap(&r, 168, 1, 4, 3, 24, 1, nullptr, 0, 0, 0), RC_BAD_PARAMETER);
}

// With a destination and options 7 the destination becomes a bitmap of its
// own that shows what the source would show in that orientation.
TEST(Orientation, CopyIntoOrientationIsSeparateStorage) {
    fxtest::MemoryCheck memory;
    {
        TestBitmap source(6, 4, {"bgr24", 24, PLAT_ORDER_BGR});
        source.FillNoise(5);
        ASSERT_EQ(Orient(source, 3), RC_SUCCESS);
        const std::vector<uint8_t> stored = source.StoredBytes();
        for (int32_t o = 1; o <= 8; ++o) {
            SCOPED_TRACE("orientation " + std::to_string(o));
            BitmapRecord record{};
            ASSERT_EQ(PlatChangeOrientation(&record, source.get(), 168, o, 7), RC_SUCCESS);
            TestBitmap copy = TestBitmap::Adopt(record);
            EXPECT_EQ(copy->viewOrientation, o);
            EXPECT_EQ(source->viewOrientation, 3);

            ASSERT_EQ(Orient(source, o), RC_SUCCESS);
            EXPECT_EQ(copy.width(), source.width());
            EXPECT_EQ(copy.Samples(), source.Samples());
            ASSERT_EQ(Orient(source, 3), RC_SUCCESS);

            EXPECT_NE(PlatGetBitmapPixels(copy.get(), nullptr), PlatGetBitmapPixels(source.get(), nullptr));
            ASSERT_EQ(PlatFillBitmap(copy.get(), 0x00FFFFFF), RC_SUCCESS);
            EXPECT_EQ(source.StoredBytes(), stored);
        }
        // A destination that owns pixels, or other options, are refused.
        BitmapRecord record{};
        EXPECT_EQ(PlatChangeOrientation(&record, source.get(), 168, 5, 0), RC_BAD_PARAMETER);
        EXPECT_EQ(PlatChangeOrientation(&record, source.get(), 168, 9, 7), RC_BAD_PARAMETER);
        EXPECT_EQ(PlatChangeOrientation(source.get(), source.get(), 168, 5, 7), PLAT_ERR_BAD_STATE);
        EXPECT_EQ(source->viewOrientation, 3);
    }
    EXPECT_EQ(memory.OutstandingBlocks(), 0);
}

// A region belongs to image pixels: set in one view, every other view sees it
// on the same pixels, and its bounds are given in the current view.
TEST(Orientation, RegionStaysOnTheSameImagePixels) {
    for (int32_t setIn : {1, 6}) {
        SCOPED_TRACE("set in orientation " + std::to_string(setIn));
        TestBitmap b(7, 5, 8);
        ASSERT_EQ(Orient(b, setIn), RC_SUCCESS);
        fxtest::SetRegionRect(b.get(), 1, 1, 4, 3);
        // The image pixels under that rectangle of the view it was set in.
        std::vector<bool> image(35);
        for (int32_t y = 1; y < 3; ++y)
            for (int32_t x = 1; x < 4; ++x) {
                const Place p = ImagePlace(setIn, 7, 5, x, y);
                image[p.y * 7 + p.x] = true;
            }
        for (int32_t o = 1; o <= 8; ++o) {
            SCOPED_TRACE("orientation " + std::to_string(o));
            ASSERT_EQ(Orient(b, o), RC_SUCCESS);
            RECT bounds{b.width(), b.height(), 0, 0};
            for (int32_t y = 0; y < b.height(); ++y)
                for (int32_t x = 0; x < b.width(); ++x) {
                    const Place p = ImagePlace(o, 7, 5, x, y);
                    const bool in = image[p.y * 7 + p.x];
                    ASSERT_EQ(fxtest::InRegion(b.get(), x, y), in) << "view " << x << "," << y;
                    if (in) {
                        bounds.left = std::min(bounds.left, x);
                        bounds.top = std::min(bounds.top, y);
                        bounds.right = std::max(bounds.right, x + 1);
                        bounds.bottom = std::max(bounds.bottom, y + 1);
                    }
                }
            RECT got{};
            ASSERT_EQ(PlatGetRegionBounds(b.get(), nullptr, &got), RC_SUCCESS);
            EXPECT_EQ(got, bounds);
        }
    }
}

} // namespace
