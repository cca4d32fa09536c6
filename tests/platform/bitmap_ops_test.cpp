// Bitmap operations: copies, rectangle copies, bilinear resize, paste, fill
// and the grey test.
#include <gtest/gtest.h>

#include <cstring>

#include "support/effect_checks.h"
#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;
using fxtest::kGray8, fxtest::kGray16, fxtest::kBgr24, fxtest::kBgr32, fxtest::kBgr48, fxtest::kBgr64;

namespace {

// Red-first storage does not change the order in which samples are read: Samples() gives blue,
// green, red for this depth too, so the expected pixels below are the same as for kBgr24.
const Depth kRgb24{"rgb24", 24, PLAT_ORDER_RGB};
// Without a palette argument the palette depths get a grey ramp, and Samples() gives three colour
// samples a pixel rather than the index.
const Depth kPal4{"pal4", 4, PLAT_ORDER_BGR};
const Depth kPal8{"pal8", 8, PLAT_ORDER_BGR};

// Turns the view. Sizes have to be read back from the bitmap afterwards, since the constructor's
// width and height describe the view before the turn.
int Orient(TestBitmap &b, int32_t o) { return PlatChangeOrientation(nullptr, b.get(), 168, o, 0); }

// Samples of view pixel (x, y) from a Samples() vector.
std::vector<uint32_t> PixelAt(const std::vector<uint32_t> &samples, int32_t width, int32_t step, int32_t x,
                              int32_t y) {
    // Rows follow each other without padding, so with width 8 and step 3 pixel (2, 1) starts at (1
    // * 8 + 2) * 3 = 30. Nothing is range-checked: x and y must lie inside the picture, and width
    // and step must belong to the same snapshot.
    const auto begin = samples.begin() + (static_cast<ptrdiff_t>(y) * width + x) * step;
    return std::vector<uint32_t>(begin, begin + step);
}

// A row-by-row snapshot of the region in view coordinates. It stays valid after the bitmap or its
// region is changed or freed, which the copy test needs.
std::vector<bool> RegionOf(const BitmapRecord *b) {
    std::vector<bool> inside;
    for (int32_t y = 0; y < b->height; ++y)
        for (int32_t x = 0; x < b->width; ++x) inside.push_back(fxtest::InRegion(b, x, y));
    return inside;
}

TEST(CopyBitmap, OwnStorageWithSamePixelsRegionAndOrientation) {
    // Declared outside the loop, while every bitmap lives inside it, so all of them are gone when
    // the blocks are counted at the end.
    fxtest::MemoryCheck memory;
    const std::vector<uint8_t> palette = fxtest::DistinctPalette();
    for (const Depth &d : {kGray16, kRgb24, kPal4}) {
        SCOPED_TRACE(d.name);
        TestBitmap source(7, 5, d, palette.data());
        source.FillNoise(8);
        // The region is set before the turn and both snapshots are taken after it, so the
        // comparison covers a region carried through a turned view.
        fxtest::SetRegionEllipse(source.get(), 1, 0, 6, 4);
        ASSERT_EQ(Orient(source, 6), RC_SUCCESS);
        const std::vector<uint8_t> stored = source.StoredBytes();
        const std::vector<bool> region = RegionOf(source.get());

        // The destination has to start zeroed: a record that already owns pixels is refused, as
        // checked further down.
        BitmapRecord record{};
        ASSERT_EQ(PlatCopyBitmap(&record, source.get(), 168), RC_SUCCESS);
        // From here the wrapper stands for the copy and the bare record is not used again. The
        // final block count relies on the wrapper releasing the storage.
        TestBitmap copy = TestBitmap::Adopt(record);
        EXPECT_EQ(copy->viewOrientation, 6);
        EXPECT_EQ(copy.width(), source.width());
        EXPECT_EQ(copy.height(), source.height());
        EXPECT_EQ(copy->bitsPerPixel, d.bitsPerPixel);
        EXPECT_EQ(copy->colorOrder, d.colorOrder);
        // Different addresses rule out shared pixels at once; the fill below shows the same by
        // effect.
        EXPECT_NE(PlatGetBitmapPixels(copy.get(), nullptr), PlatGetBitmapPixels(source.get(), nullptr));
        EXPECT_EQ(copy.StoredBytes(), stored);
        EXPECT_EQ(copy.Samples(), source.Samples());
        EXPECT_EQ(RegionOf(copy.get()), region);

        // The copy's pixels and region are its own.
        ASSERT_EQ(PlatFillBitmap(copy.get(), 0), RC_SUCCESS);
        // Freeing the copy's region while the source's is still read afterwards would expose a
        // region shared between the two records.
        ASSERT_EQ(PlatFreeRegion(copy.get()), RC_SUCCESS);
        EXPECT_EQ(source.StoredBytes(), stored);
        EXPECT_EQ(RegionOf(source.get()), region);

        EXPECT_EQ(PlatCopyBitmap(copy.get(), source.get(), 168), PLAT_ERR_BAD_STATE); // owns pixels
        EXPECT_EQ(PlatCopyBitmap(source.get(), source.get(), 168), PLAT_ERR_BAD_STATE);
        // A fresh record, so that only the size 100 can be the reason for the refusal and not
        // pixels it already owns.
        BitmapRecord other{};
        EXPECT_EQ(PlatCopyBitmap(&other, source.get(), 100), RC_WRONG_STRUCT_SIZE);
    }
    // This also covers the refused copies, which must not leave an allocation behind.
    EXPECT_EQ(memory.OutstandingBlocks(), 0);
}

// The rectangle's pixels of the source view, zero where the rectangle leaves
// the source, and the source region carried over, translated.
TEST(CopyBitmapRect, PixelsAndRegionOfTheRectangle) {
    struct RectCase {
        int32_t left, top, width, height;
    };
    // With an 8 by 6 source, the first rectangle lies inside, the second leaves at the left and
    // the bottom (rows 3 to 8), and the third at the top and the right (columns 4 to 9).
    const RectCase rects[] = {{1, 1, 3, 2}, {-2, 3, 5, 6}, {4, -1, 6, 3}};
    for (const Depth &d : {kRgb24, kGray16})
        for (int32_t o : {1, 6})
            for (bool withRegion : {true, false})
                for (const RectCase &r : rects) {
                    SCOPED_TRACE(std::string(d.name) + " orientation " + std::to_string(o) + " rect " +
                                 std::to_string(r.left) + "," + std::to_string(r.top) +
                                 (withRegion ? " with region" : ""));
                    TestBitmap source(8, 6, d);
                    source.FillNoise(3);
                    ASSERT_EQ(Orient(source, o), RC_SUCCESS);
                    if (withRegion) {
                        fxtest::SetRegionRect(source.get(), 2, 1, 5, 5);
                    }
                    // Read through the turned view, because the rectangle is given in view
                    // coordinates and not in stored rows and columns.
                    const std::vector<uint32_t> from = source.Samples();
                    const int32_t step = source.PixelStep();

                    BitmapRecord record{};
                    ASSERT_EQ(PlatCopyBitmapRect(&record, source.get(), 168, r.left, r.top, r.width, r.height),
                              RC_SUCCESS);
                    TestBitmap cut = TestBitmap::Adopt(record);
                    ASSERT_EQ(cut.width(), r.width);
                    ASSERT_EQ(cut.height(), r.height);
                    // The cut is written out the way the view shows it, so it comes back with
                    // orientation 1 even when the source has 6.
                    EXPECT_EQ(cut->viewOrientation, 1);
                    // A source without a region gives a cut without one, even where the rectangle
                    // runs off the source and the pixels are zero.
                    EXPECT_EQ(PlatBitmapHasRegion(cut.get()), withRegion ? 1 : 0);
                    const std::vector<uint32_t> got = cut.Samples();
                    for (int32_t y = 0; y < r.height; ++y)
                        for (int32_t x = 0; x < r.width; ++x) {
                            // For the rectangle at (-2, 3), cut pixel (0, 0) maps to source (-2,
                            // 3), which is outside and expected as zeros, and cut pixel (2, 0)
                            // maps to source (0, 3).
                            const int32_t sx = r.left + x, sy = r.top + y;
                            const bool inSource = sx >= 0 && sy >= 0 && sx < source.width() && sy < source.height();
                            // The round brackets matter: they make a vector of step zeros, while
                            // braces would make one of the two values step and 0. PixelAt runs
                            // only when the position is inside the source.
                            const std::vector<uint32_t> expected =
                                inSource ? PixelAt(from, source.width(), step, sx, sy) : std::vector<uint32_t>(step, 0);
                            ASSERT_EQ(PixelAt(got, r.width, step, x, y), expected) << "pixel " << x << "," << y;
                            if (withRegion) {
                                // Cut pixels beyond the source must lie outside the carried
                                // region. The inSource test comes first so that the source region
                                // is not asked about a position it does not have.
                                ASSERT_EQ(fxtest::InRegion(cut.get(), x, y),
                                          inSource && fxtest::InRegion(source.get(), sx, sy))
                                    << "region at " << x << "," << y;
                            }
                        }
                }

    TestBitmap source(4, 4, 8);
    BitmapRecord record{};
    // Zero and negative sizes are refused as arguments; they do not give an empty bitmap.
    EXPECT_EQ(PlatCopyBitmapRect(&record, source.get(), 168, 0, 0, 0, 2), PLAT_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(PlatCopyBitmapRect(&record, source.get(), 168, 0, 0, 2, -1), PLAT_ERR_INVALID_ARGUMENT);
}

TEST(ResizeBitmap, FlatStaysFlatAtEveryEffectDepth) {
    for (const Depth &d : {kGray8, kGray16, kBgr24, kBgr32, kBgr48, kBgr64}) {
        for (int32_t o : {1, 6}) {
            SCOPED_TRACE(std::string(d.name) + " orientation " + std::to_string(o));
            TestBitmap b(7, 5, d);
            ASSERT_EQ(Orient(b, o), RC_SUCCESS);
            // Blue 200, green 100 and red 50 differ, so swapped samples would show. In the grey
            // depths the same colour becomes (2 * 50 + 5 * 100 + 200) / 8 = 100.
            ASSERT_EQ(PlatFillBitmap(b.get(), 0x00C86432), RC_SUCCESS);
            // The reference is read back from the filled bitmap, so this test depends only on the
            // resize and not on how the fill converts a colour.
            const std::vector<uint32_t> pixel = PixelAt(b.Samples(), b.width(), b.PixelStep(), 0, 0);
            // The sizes are applied one after another to the same bitmap: 7 x 5 grows to 13 x 9,
            // shrinks to 3 x 2, then gets wider and lower at once as 7 x 1. A rounding loss in any
            // step would carry into the next.
            for (auto [w, h] : {std::pair{13, 9}, std::pair{3, 2}, std::pair{7, 1}}) {
                ASSERT_EQ(PlatResizeBitmap(b.get(), w, h, 4), RC_SUCCESS);
                ASSERT_EQ(b.width(), w);
                ASSERT_EQ(b.height(), h);
                // Width and height are those of the view, and the resize keeps the orientation
                // instead of resetting it as the rectangle copy does.
                EXPECT_EQ(b->viewOrientation, o);
                const std::vector<uint32_t> all = b.Samples();
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x)
                        ASSERT_EQ(PixelAt(all, w, b.PixelStep(), x, y), pixel) << w << "x" << h << " at " << x << "," << y;
            }
        }
    }
}

TEST(ResizeBitmap, SameSizeChangesNothingAndBadArgumentsAreRefused) {
    TestBitmap b(6, 4, kBgr24);
    b.FillNoise(9);
    fxtest::SetRegionRect(b.get(), 1, 1, 3, 3);
    const std::vector<uint8_t> stored = b.StoredBytes();
    // Kept to show that a resize to the current size does not reallocate: a pixel pointer taken
    // before the call still holds after it.
    const uint8_t *pixels = PlatGetBitmapPixels(b.get(), nullptr);
    EXPECT_EQ(PlatResizeBitmap(b.get(), 6, 4, 4), RC_SUCCESS);
    EXPECT_EQ(PlatGetBitmapPixels(b.get(), nullptr), pixels);
    EXPECT_EQ(b.StoredBytes(), stored);
    // The new size differs here, so the call cannot end early as a same-size resize and the last
    // argument has to be judged.
    EXPECT_EQ(PlatResizeBitmap(b.get(), 9, 4, 1), PLAT_ERR_UNSUPPORTED);
    EXPECT_EQ(PlatResizeBitmap(b.get(), 0, 4, 4), PLAT_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(PlatResizeBitmap(b.get(), 6, -2, 4), PLAT_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(b.width(), 6);
    // The refused calls must fail before they touch anything, so both size and stored bytes are
    // compared again.
    EXPECT_EQ(b.StoredBytes(), stored);
}

// A left-to-right ramp stays a ramp: every row non-decreasing, within the
// original range, all rows alike; and the mirrored ramp gives the mirrored
// result, so the samples are not shifted to one side.
TEST(ResizeBitmap, HorizontalRampStaysMonotonic) {
    for (const Depth &d : {kGray8, kGray16}) {
        for (auto [w, h] : {std::pair{40, 3}, std::pair{7, 3}, std::pair{23, 9}}) {
            SCOPED_TRACE(std::string(d.name) + " to " + std::to_string(w) + "x" + std::to_string(h));
            TestBitmap b(16, 3, d), mirrored(16, 3, d);
            // The ramp runs from 0 to 15 * 17 = 255; times 257 it runs to 65535, so both depths
            // use their full range.
            const uint32_t scale = d.bitsPerPixel == 16 ? 257 : 1;
            std::vector<uint32_t> ramp;
            for (uint32_t x = 0; x < 16; ++x) ramp.push_back((x * 17) * scale);
            const std::vector<uint32_t> backwards(ramp.rbegin(), ramp.rend());
            for (int32_t y = 0; y < 3; ++y) {
                b.SetRow(y, ramp);
                mirrored.SetRow(y, backwards);
            }
            ASSERT_EQ(PlatResizeBitmap(b.get(), w, h, 4), RC_SUCCESS);
            ASSERT_EQ(PlatResizeBitmap(mirrored.get(), w, h, 4), RC_SUCCESS);
            const std::vector<uint32_t> first = b.Row(0);
            ASSERT_EQ(first.size(), static_cast<size_t>(w));
            // Equal neighbours are allowed, as enlarging 16 columns to 40 can repeat a value. A
            // wholly flat row would pass this too, which is why the ends are compared next.
            for (int32_t x = 1; x < w; ++x) EXPECT_LE(first[x - 1], first[x]) << "at " << x;
            EXPECT_LT(first.front(), first.back());
            EXPECT_LE(first.back(), 255 * scale);
            // The three source rows are identical, so blending between rows must reproduce them
            // exactly, also when 3 rows become 9.
            for (int32_t y = 1; y < h; ++y) EXPECT_EQ(b.Row(y), first) << "row " << y;
            // The match is exact, so both the sampling positions and the rounding have to be the
            // same from either side.
            EXPECT_EQ(mirrored.Row(0), std::vector<uint32_t>(first.rbegin(), first.rend()));
        }
    }
}

// One sample layout converted to another the way paste documents it.
std::vector<uint32_t> Converted(const std::vector<uint32_t> &in, const Depth &from, const Depth &to) {
    // Grey at 16 bits and colour at 48 or 64 bits hold 16-bit samples; the other depths used here
    // hold 8-bit ones.
    const bool fromWide = from.bitsPerPixel == 16 || from.bitsPerPixel >= 48;
    const bool toWide = to.bitsPerPixel == 16 || to.bitsPerPixel >= 48;
    // Grey is tested first because it has a single sample whatever its bit count. Palette depths
    // are not handled as a destination.
    const size_t toStep = to.colorOrder == PLAT_ORDER_GRAY ? 1 : (to.bitsPerPixel == 32 || to.bitsPerPixel == 64 ? 4 : 3);
    // Times 257 maps 255 to 65535, and the shift takes it back: 0x12 becomes 0x1212 and then 0x12
    // again. Between equal widths the value passes unchanged.
    auto rescale = [&](uint32_t v) { return fromWide == toWide ? v : toWide ? v * 257 : v >> 8; };
    std::vector<uint32_t> bgr;
    if (in.size() == 1) bgr = {in[0], in[0], in[0]};
    else bgr = {in[0], in[1], in[2]};
    // A source without a fourth sample gives the destination's maximum. The value is already in
    // the destination's range here, so it is appended below without another rescale.
    const uint32_t fourth = in.size() == 4 ? rescale(in[3]) : (toWide ? 65535u : 255u);
    if (toStep == 1) {
        if (in.size() == 1) return {rescale(in[0])};
        // The weights are applied at the source's depth and the result is rescaled afterwards. The
        // order shows: 16-bit red 255, green 511, blue 511 give 3576 / 8 = 447 and then 1, while
        // shifting each sample first would give (0 + 5 + 1) / 8 = 0.
        return {rescale((2 * bgr[2] + 5 * bgr[1] + bgr[0]) / 8)};
    }
    std::vector<uint32_t> out = {rescale(bgr[0]), rescale(bgr[1]), rescale(bgr[2])};
    if (toStep == 4) out.push_back(fourth);
    return out;
}

// One block of width by height, placed at a corner in each bitmap. Either corner may be negative
// and the block may exceed both bitmaps; the paste then clips it, keeping the two corners aligned.
struct PasteCase {
    const char *what;
    Depth from, to;
    int32_t destinationLeft, destinationTop, width, height, sourceLeft, sourceTop;
    uint32_t operation;
    bool sourceRegion, destinationRegion;
};

// Every destination pixel is either the converted source pixel (inside the
// block, both bitmaps and the regions that apply) or unchanged.
TEST(PasteBitmap, CopiesClippedConvertedAndMasked) {
    const PasteCase cases[] = {
        {"inside both", kBgr24, kBgr24, 2, 1, 3, 3, 1, 1, PLAT_PASTE_COPY, false, false},
        {"clipped at the destination's far edges", kBgr24, kBgr24, 6, 4, 5, 5, 0, 0, PLAT_PASTE_COPY, false, false},
        {"negative source offset", kRgb24, kBgr24, 1, 1, 6, 5, -2, -1, 800, false, false},
        {"negative destination offset", kBgr24, kRgb24, -2, -1, 6, 5, 0, 0, PLAT_PASTE_COPY, false, false},
        {"block larger than the source", kBgr24, kBgr24, 0, 0, 50, 50, 1, 2, PLAT_PASTE_COPY, false, false},
        {"24 to 48 bits", kBgr24, kBgr48, 1, 0, 6, 5, 0, 0, PLAT_PASTE_COPY, false, false},
        {"48 to 24 bits", kBgr48, kRgb24, 1, 0, 6, 5, 0, 0, PLAT_PASTE_COPY, false, false},
        {"32 to 24 bits", kBgr32, kBgr24, 0, 0, 6, 5, 0, 0, PLAT_PASTE_COPY, false, false},
        {"24 to 64 bits", kBgr24, kBgr64, 0, 0, 6, 5, 0, 0, PLAT_PASTE_COPY, false, false},
        {"grey 8 to 16 bits", kGray8, kGray16, 0, 0, 6, 5, 0, 0, PLAT_PASTE_COPY, false, false},
        {"grey to colour", kGray16, kBgr24, 0, 0, 6, 5, 0, 0, PLAT_PASTE_COPY, false, false},
        {"colour to grey", kBgr24, kGray8, 0, 0, 6, 5, 0, 0, PLAT_PASTE_COPY, false, false},
        {"colour to grey 16 bits", kRgb24, kGray16, 0, 0, 6, 5, 0, 0, PLAT_PASTE_COPY, false, false},
        {"48-bit colour to grey 8 bits", kBgr48, kGray8, 0, 0, 6, 5, 0, 0, PLAT_PASTE_COPY, false, false},
        {"destination region", kBgr24, kBgr48, 0, 0, 8, 6, 0, 0, PLAT_PASTE_COPY, false, true},
        {"source region ignored by copy", kBgr24, kBgr24, 0, 0, 8, 6, 0, 0, PLAT_PASTE_COPY, true, false},
        {"source region", kBgr24, kBgr24, 1, 1, 8, 6, 0, 0, PLAT_PASTE_SOURCE_REGION, true, false},
        {"source region without one", kBgr24, kBgr24, 1, 1, 8, 6, 0, 0, PLAT_PASTE_SOURCE_REGION, false, false},
        {"both regions", kBgr24, kBgr24, 1, 0, 8, 6, 0, 0, PLAT_PASTE_SOURCE_REGION, true, true},
    };
    for (const PasteCase &c : cases) {
        SCOPED_TRACE(c.what);
        TestBitmap destination(8, 6, c.to), source(6, 5, c.from);
        // Different seeds for the two bitmaps, so that a pixel wrongly left alone or wrongly
        // written is unlikely to match by chance.
        destination.FillNoise(1);
        source.FillNoise(2);
        if (c.destinationRegion) fxtest::SetRegionEllipse(destination.get(), 0, 0, 8, 6);
        if (c.sourceRegion) fxtest::SetRegionRect(source.get(), 1, 1, 4, 3);
        const std::vector<uint32_t> before = destination.Samples(), from = source.Samples();
        const int32_t fromStep = source.PixelStep(), toStep = destination.PixelStep();
        ASSERT_EQ(PlatPasteBitmap(destination.get(), c.destinationLeft, c.destinationTop, c.width, c.height,
                                  source.get(), c.sourceLeft, c.sourceTop, c.operation),
                  RC_SUCCESS);
        const std::vector<uint32_t> after = destination.Samples();
        int32_t written = 0;
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                // In the negative source offset case destination (1, 1) maps to source (-2, -1)
                // and stays unchanged; the first pixel written is destination (3, 2), from source
                // (0, 0).
                const int32_t ox = x - c.destinationLeft, oy = y - c.destinationTop;
                const int32_t sx = c.sourceLeft + ox, sy = c.sourceTop + oy;
                // A bitmap without a region counts as inside everywhere, so the same test serves
                // the cases with and without one. The source's region matters for one operation
                // only.
                const bool write = ox >= 0 && oy >= 0 && ox < c.width && oy < c.height && sx >= 0 && sy >= 0 &&
                                   sx < 6 && sy < 5 && fxtest::InRegion(destination.get(), x, y) &&
                                   (c.operation != PLAT_PASTE_SOURCE_REGION || fxtest::InRegion(source.get(), sx, sy));
                written += write;
                const std::vector<uint32_t> expected =
                    write ? Converted(PixelAt(from, 6, fromStep, sx, sy), c.from, c.to) : PixelAt(before, 8, toStep, x, y);
                ASSERT_EQ(PixelAt(after, 8, toStep, x, y), expected) << "pixel " << x << "," << y;
            }
        // Without this a case clipped away entirely would pass while checking nothing but
        // unchanged pixels.
        EXPECT_GT(written, 0);
    }
}

// Pasting a bitmap onto itself, overlapping, copies what was there before.
TEST(PasteBitmap, OntoItselfOverlapping) {
    struct Shift {
        int32_t dl, dt, sl, st;
    };
    // The shifts move the block down and right, up and left, right within its rows, and straight
    // down. No single order of copying in place suits them all, so a paste that reads pixels it
    // has already overwritten fails on one of them.
    for (const Shift &s : {Shift{1, 2, 0, 0}, Shift{0, 0, 1, 2}, Shift{2, 0, 0, 0}, Shift{0, 1, 0, 0}}) {
        SCOPED_TRACE(std::to_string(s.dl) + "," + std::to_string(s.dt) + " from " + std::to_string(s.sl) + "," +
                     std::to_string(s.st));
        TestBitmap b(6, 6, kBgr24);
        b.FillNoise(6);
        const std::vector<uint32_t> before = b.Samples();
        ASSERT_EQ(PlatPasteBitmap(b.get(), s.dl, s.dt, 5, 5, b.get(), s.sl, s.st, PLAT_PASTE_COPY), RC_SUCCESS);
        const std::vector<uint32_t> after = b.Samples();
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 6; ++x) {
                // The offsets are not negative, so only the upper limits need a test. For the
                // shift from (1, 2), destination row 4 would read source row 6, which does not
                // exist, and so keeps its old pixels.
                const int32_t sx = s.sl + x - s.dl, sy = s.st + y - s.dt;
                const bool write = x >= s.dl && y >= s.dt && x - s.dl < 5 && y - s.dt < 5 && sx < 6 && sy < 6;
                ASSERT_EQ(PixelAt(after, 6, 3, x, y), write ? PixelAt(before, 6, 3, sx, sy) : PixelAt(before, 6, 3, x, y))
                    << "pixel " << x << "," << y;
            }
    }
}

// Lighten, screen and average combine each colour sample of the converted
// source with the destination's, keep its fourth sample, and stay clipped
// and inside the destination's region; the source's region plays no part.
TEST(PasteBitmap, CombiningOperations) {
    // The expected value of one sample, with both inputs already in the destination's range and
    // max the top of that range.
    struct CombineCase {
        uint32_t operation;
        uint32_t (*combine)(uint32_t d, uint32_t s, uint32_t max);
    };
    // In 8 bits screen of 100 and 200 gives 300 - 20000 / 255 = 222, the division rounding down;
    // average rounds up, so 3 and 4 give 4. At 16 bits the largest product, 65535 * 65535, still
    // fits in 32 unsigned bits.
    const CombineCase operations[] = {
        {PLAT_PASTE_LIGHTEN, [](uint32_t d, uint32_t s, uint32_t) { return d > s ? d : s; }},
        {PLAT_PASTE_SCREEN, [](uint32_t d, uint32_t s, uint32_t m) { return d + s - d * s / m; }},
        {PLAT_PASTE_SCREEN_LAYER, [](uint32_t d, uint32_t s, uint32_t m) { return d + s - d * s / m; }},
        {PLAT_PASTE_AVERAGE, [](uint32_t d, uint32_t s, uint32_t) { return (d + s + 1) >> 1; }},
    };
    const std::pair<Depth, Depth> layouts[] = {{kBgr24, kBgr24}, {kBgr24, kBgr32}, {kBgr32, kBgr64}, {kBgr48, kBgr24},
                                               {kRgb24, kGray8}, {kGray8, kGray16}, {kGray16, kBgr48}};
    for (const CombineCase &op : operations)
        for (const auto &[from, to] : layouts)
            for (const bool regions : {false, true}) {
                SCOPED_TRACE(std::to_string(op.operation) + " " + from.name + " to " + to.name +
                             (regions ? " with regions" : ""));
                TestBitmap destination(8, 6, to), source(6, 5, from);
                destination.FillNoise(3);
                source.FillNoise(4);
                if (regions) {
                    fxtest::SetRegionEllipse(destination.get(), 0, 0, 8, 6);
                    // This region is set only to be ignored: the expectation below never asks for
                    // it, so a paste that honoured it would leave too many pixels unchanged.
                    fxtest::SetRegionRect(source.get(), 1, 1, 3, 3);
                }
                const std::vector<uint32_t> before = destination.Samples(), pixels = source.Samples();
                const int32_t fromStep = source.PixelStep(), toStep = destination.PixelStep();
                // Taken from the destination, because the source is converted to its depth before
                // the two are combined.
                const uint32_t max = destination.SampleBits() == 16 ? 65535 : 255;
                ASSERT_EQ(PlatPasteBitmap(destination.get(), 3, 2, 6, 5, source.get(), 1, 0, op.operation), RC_SUCCESS);
                const std::vector<uint32_t> after = destination.Samples();
                int32_t combined = 0;
                for (int32_t y = 0; y < 6; ++y)
                    for (int32_t x = 0; x < 8; ++x) {
                        // The block starts at column 3 and is 6 wide, past the destination's 8
                        // columns, so its far edge needs no test. Columns 3 to 7 and rows 2 to 5
                        // remain, 20 pixels when there is no region.
                        const int32_t sx = x - 3 + 1, sy = y - 2;
                        std::vector<uint32_t> expected = PixelAt(before, 8, toStep, x, y);
                        if (x >= 3 && y >= 2 && sx < 6 && sy < 5 && fxtest::InRegion(destination.get(), x, y)) {
                            const std::vector<uint32_t> s = Converted(PixelAt(pixels, 6, fromStep, sx, sy), from, to);
                            // Grey combines its one sample and colour its first three; a fourth
                            // keeps the destination's old value, unlike a plain copy, which
                            // replaces it.
                            for (int32_t i = 0; i < std::min(toStep, 3); ++i) expected[i] = op.combine(expected[i], s[i], max);
                            ++combined;
                        }
                        ASSERT_EQ(PixelAt(after, 8, toStep, x, y), expected) << "pixel " << x << "," << y;
                    }
                EXPECT_GT(combined, 4);
            }
}

// Screen never darkens and a white layer gives white; lighten with black and
// average with itself change nothing.
TEST(PasteBitmap, CombiningIdentities) {
    TestBitmap image = TestBitmap::Card(9, 7, kBgr48);
    const std::vector<uint32_t> original = image.Samples();
    // The black layer is not filled, so the test counts on a new TestBitmap holding zeros.
    TestBitmap black(9, 7, kBgr24), white(9, 7, kBgr24);
    ASSERT_EQ(PlatFillBitmap(white.get(), 0xFFFFFF), RC_SUCCESS);
    ASSERT_EQ(PlatPasteBitmap(image.get(), 0, 0, 9, 7, black.get(), 0, 0, PLAT_PASTE_LIGHTEN), RC_SUCCESS);
    ASSERT_EQ(PlatPasteBitmap(image.get(), 0, 0, 9, 7, black.get(), 0, 0, PLAT_PASTE_SCREEN), RC_SUCCESS);
    // The bitmap is its own source here. Averaging v with itself gives (v + v + 1) >> 1 = v, so
    // the rounding must not add a level.
    ASSERT_EQ(PlatPasteBitmap(image.get(), 0, 0, 9, 7, image.get(), 0, 0, PLAT_PASTE_AVERAGE), RC_SUCCESS);
    // One comparison covers the three pastes above, since each of them has to leave the picture as
    // it was.
    EXPECT_EQ(image.Samples(), original);
    // White converts from 255 to 65535, and d + 65535 - d * 65535 / 65535 is 65535 for every d.
    ASSERT_EQ(PlatPasteBitmap(image.get(), 0, 0, 9, 7, white.get(), 0, 0, PLAT_PASTE_SCREEN_LAYER), RC_SUCCESS);
    EXPECT_EQ(image.Samples(), std::vector<uint32_t>(original.size(), 65535));
}

TEST(PasteBitmap, OtherOperationsAreUnsupported) {
    TestBitmap destination(4, 4, kBgr24), source(4, 4, kBgr24);
    source.FillNoise(1);
    const std::vector<uint8_t> stored = destination.StoredBytes();
    for (uint32_t op : {0u, 0x31u, 0x321u, 0xCCu}) {
        EXPECT_EQ(PlatPasteBitmap(destination.get(), 0, 0, 4, 4, source.get(), 0, 0, op), PLAT_ERR_UNSUPPORTED) << op;
        // The operation has to be refused before the first pixel is written, so the noise in the
        // source must not reach the destination.
        EXPECT_EQ(destination.StoredBytes(), stored);
    }
    EXPECT_EQ(PlatPasteBitmap(destination.get(), 0, 0, 4, 4, nullptr, 0, 0, PLAT_PASTE_COPY), RC_NULL_ARGUMENT);
}

// Colour 0x00BBGGRR: blue 0x33, green 0x66, red 0x99.
TEST(FillBitmap, ColourAtEachDepth) {
    struct FillCase {
        Depth depth;
        std::vector<uint32_t> pixel;
    };
    // (306 + 510 + 51) / 8 = 108, rounded down, and 108 * 257 = 27756 at 16 bits. The palette case
    // expects 102 instead: the nearest grey to 51, 102, 153 is their plain mean, not the weighted
    // grey.
    const uint32_t grey = (2 * 0x99 + 5 * 0x66 + 0x33) / 8;
    const FillCase cases[] = {
        {kGray8, {grey}},
        {kGray16, {grey * 257}},
        {kBgr24, {0x33, 0x66, 0x99}},
        {kRgb24, {0x33, 0x66, 0x99}},
        {kBgr32, {0x33, 0x66, 0x99, 0xFF}},
        {kBgr48, {0x3333, 0x6666, 0x9999}},
        {kBgr64, {0x3333, 0x6666, 0x9999, 0xFFFF}},
        {kPal8, {102, 102, 102}}, // the grey ramp's nearest entry
    };
    for (const FillCase &c : cases) {
        SCOPED_TRACE(c.depth.name);
        TestBitmap b(5, 3, c.depth);
        // Noise first, so that a pixel the fill misses stands out.
        b.FillNoise(1);
        // The turned view makes sure the fill reaches every pixel whatever the orientation; the
        // loops below use the sizes read after the turn.
        ASSERT_EQ(Orient(b, 7), RC_SUCCESS);
        ASSERT_EQ(PlatFillBitmap(b.get(), 0x00336699u), RC_SUCCESS);
        const std::vector<uint32_t> all = b.Samples();
        for (int32_t y = 0; y < b.height(); ++y)
            for (int32_t x = 0; x < b.width(); ++x)
                ASSERT_EQ(PixelAt(all, b.width(), b.PixelStep(), x, y), c.pixel) << x << "," << y;
    }
}

TEST(IsGrayBitmap, GreyDepthsAndGreyPalettesOnly) {
    std::vector<uint8_t> tinted(1024, 0);
    // Four bytes an entry, of which the first three are colour. Entry i is grey level i, the
    // fourth byte stays 0.
    for (int i = 0; i < 256; ++i) tinted[4 * i] = tinted[4 * i + 1] = tinted[4 * i + 2] = static_cast<uint8_t>(i);
    // Entry 15 is the last one a 4-bit bitmap can use, so the same array spoils the palette for
    // both 4 and 8 bits.
    tinted[4 * 15 + 2] = 200; // entry 15 is no longer grey
    const std::vector<uint8_t> coloured = fxtest::DistinctPalette();
    struct GreyCase {
        Depth depth;
        const uint8_t *palette;
        int expected;
    };
    const GreyCase cases[] = {
        {kGray8, nullptr, 1},
        {{"gray12", 12, PLAT_ORDER_GRAY}, nullptr, 1},
        {kGray16, nullptr, 1},
        {kRgb24, nullptr, 0},
        {kBgr32, nullptr, 0},
        {kBgr48, nullptr, 0},
        {kBgr64, nullptr, 0},
        {{"pal1", 1, PLAT_ORDER_BGR}, nullptr, 1},
        {kPal4, nullptr, 1},
        {kPal8, nullptr, 1},
        {kPal4, tinted.data(), 0},
        {kPal8, tinted.data(), 0},
        {kPal8, coloured.data(), 0},
    };
    for (const GreyCase &c : cases) {
        // Nothing is drawn into the bitmap, so the answer has to come from the depth and the
        // palette entries, not from the colours the pixels use.
        TestBitmap b(3, 3, c.depth, c.palette);
        EXPECT_EQ(PlatIsGrayBitmap(b.get()), c.expected) << c.depth.name << (c.palette ? " own palette" : "");
    }
    // A null bitmap gives 0, the same answer as for a coloured one, and not an error code.
    EXPECT_EQ(PlatIsGrayBitmap(nullptr), 0);
}

} // namespace
