// The frame: check orders, colour conversion, guards and the rectangle tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "frame/frame.h"
#include "support/host.h"

using namespace fx;
using fxtest::TestBitmap;

namespace {

// One row of the check table. Each row gives a check order and a record with one or two things
// wrong, and the expected status shows which check came first. Size 100 with flags 0 under
// kUnallocatedSizeGreyStorage must give RC_BITMAP_NOT_ALLOCATED, so allocation is tested before
// size there.
struct CheckCase {
    const char *what;
    CheckOrder order;
    // When set, CheckBitmap gets a null pointer and the record values of the row play no part. The
    // orders differ in the status they give for null: RC_NULL_ARGUMENT or RC_BITMAP_NOT_ALLOCATED.
    bool nullBitmap;
    // The rows treat 168 as the right size, flag bit 1 as allocated and 0x200 as the refused
    // storage kind. Thus 0x201 is allocated with the wrong storage, and 0x200 alone fails both
    // tests.
    uint32_t structSize, flags;
    int32_t bits, colorOrder;
    int expected;
};

TEST(CheckBitmap, FirstFailingCheckDecides) {
    const CheckCase cases[] = {
        {"null, N814 order", checks::kNullSizeGreyStorageAllocated, true, 168, 1, 24, 1, RC_NULL_ARGUMENT},
        {"null, N2 order", checks::kUnallocatedSizeGreyStorage, true, 168, 1, 24, 1, RC_BITMAP_NOT_ALLOCATED},
        {"null, N2 S G T", checks::kNullAsUnallocatedSizeGreyStorage, true, 168, 1, 24, 1, RC_BITMAP_NOT_ALLOCATED},
        {"size and 0x200", checks::kNullSizeGreyStorageAllocated, false, 100, 0x201, 24, 1, RC_WRONG_STRUCT_SIZE},
        {"size and 0x200, N2 order", checks::kUnallocatedSizeGreyStorage, false, 100, 0x201, 24, 1, RC_WRONG_STRUCT_SIZE},
        {"unallocated before size in N2 A order", checks::kUnallocatedSizeGreyStorage, false, 100, 0, 24, 1, RC_BITMAP_NOT_ALLOCATED},
        {"unallocated last in N814 order", checks::kNullSizeGreyStorageAllocated, false, 168, 0x200, 24, 1, RC_STORAGE_NOT_SUPPORTED},
        {"unallocated, N814 order", checks::kNullSizeGreyStorageAllocated, false, 168, 0, 24, 1, RC_BITMAP_NOT_ALLOCATED},
        {"unallocated ignored", checks::kNullSizeGreyStorage, false, 168, 0, 24, 1, RC_SUCCESS},
        {"grey 32 before storage kind", checks::kNullSizeGreyStorage, false, 168, 0x201, 32, 2, RC_GRAY32_NOT_SUPPORTED},
        {"grey 32 only", checks::kNullSizeGrey, false, 168, 1, 32, 2, RC_GRAY32_NOT_SUPPORTED},
        {"storage kind not tested", checks::kNullSizeGrey, false, 168, 0x201, 24, 1, RC_SUCCESS},
        {"grey 24 is fine", checks::kUnallocatedSizeGreyStorage, false, 168, 1, 24, 2, RC_SUCCESS},
        {"storage kind", checks::kNullAsUnallocatedSizeGreyStorage, false, 168, 0x201, 24, 1, RC_STORAGE_NOT_SUPPORTED},
    };
    for (const CheckCase &c : cases) {
        // Value-initialised, so fields the table does not set are zero and the status can depend
        // only on the four set below.
        BitmapRecord record{};
        record.structSize = c.structSize;
        record.flags = c.flags;
        record.bitsPerPixel = c.bits;
        record.colorOrder = c.colorOrder;
        EXPECT_EQ(CheckBitmap(c.nullBitmap ? nullptr : &record, c.order), c.expected) << c.what;
    }
}

TEST(CheckRecord, NullThenSize) {
    // The size field comes first and holds the size of the whole struct, here 4 + 4 = 8, which is
    // the value CheckRecord is asked to compare with.
    struct Params {
        uint32_t structSize;
        int32_t value;
    } p{8, 0};
    EXPECT_EQ(CheckRecord(nullptr, 8), RC_NULL_ARGUMENT);
    // The optional third argument replaces the status for a null pointer; a wrong size is still
    // reported as RC_WRONG_STRUCT_SIZE.
    EXPECT_EQ(CheckRecord(nullptr, 8, RC_BAD_PARAMETER), RC_BAD_PARAMETER);
    EXPECT_EQ(CheckRecord(&p, 8), RC_SUCCESS);
    // A record that claims to be larger than expected is refused too: the sizes must be equal.
    p.structSize = 12;
    EXPECT_EQ(CheckRecord(&p, 8), RC_WRONG_STRUCT_SIZE);
}

struct ColorCase {
    const char *what;
    int32_t bits, order;
    // Red is the low byte, green the second and blue the third, so 0x123456 is red 0x56, green
    // 0x34, blue 0x12. With bit 0x4000000 set on a deep grey bitmap, the low 16 bits are the level
    // itself.
    uint32_t colour;
    ColorRule rule;
    ConvertedColor expected;
};

TEST(ConvertColor, DepthsAndGreyForms) {
    // The default rule mixes to grey as (2 x red + 5 x green + blue) / 8, cut off rather than
    // rounded: full green gives 5 x 255 / 8 = 159, full red 63 and full blue 31. It goes by
    // whether the bitmap is grey, so 24 bits with order 2 stays in colour unless
    // GreyTest::ColorOrder2 is chosen.
    const ColorRule deep{};
    const ColorRule spot{ColorShift::DeepGrey16IfGrey};
    const ColorCase cases[] = {
        {"8-bit grey green", 8, 2, 0x00FF00, deep, {159, 159, 159}},
        {"8-bit grey red", 8, 2, 0x0000FF, deep, {63, 63, 63}},
        {"8-bit grey blue", 8, 2, 0xFF0000, deep, {31, 31, 31}},
        {"24-bit bytes", 24, 1, 0x123456, deep, {0x56, 0x34, 0x12}},
        {"48-bit shifted, grey bit ignored", 48, 1, 0x4123456, deep, {0x5600, 0x3400, 0x1200}},
        {"16-bit grey direct level", 16, 2, 0x400ABCD, deep, {0xABCD, 0xABCD, 0xABCD}},
        {"16-bit grey direct off", 16, 2, 0x400ABCD, {ColorShift::Deep, GreyTest::IsGrayBitmap, false},
         {(2 * 0xCD00 + 5 * 0xAB00) / 8, (2 * 0xCD00 + 5 * 0xAB00) / 8, (2 * 0xCD00 + 5 * 0xAB00) / 8}},
        {"16-bit grey white", 16, 2, 0xFFFFFF, deep, {0xFF00, 0xFF00, 0xFF00}},
        {"12-bit grey direct", 12, 2, 0x4000FFF, deep, {0x0FFF, 0x0FFF, 0x0FFF}},
        {"16-bit spot rule on grey shifts", 16, 2, 0x0000FF, spot, {0xFF00 * 2 / 8, 0xFF00 * 2 / 8, 0xFF00 * 2 / 8}},
        {"24-bit grey order, order test", 24, 2, 0x00FF00, {ColorShift::Deep, GreyTest::ColorOrder2, true}, {159, 159, 159}},
        {"24-bit grey order, grey test", 24, 2, 0x00FF00, deep, {0, 255, 0}},
    };
    for (const ColorCase &c : cases) {
        // Only the depth and colour order of this bitmap matter to the conversion; its size is
        // arbitrary and its pixels are not looked at here.
        TestBitmap b(2, 2, fxtest::Depth{"", c.bits, c.order});
        const ConvertedColor got = ConvertColor(b.get(), c.colour, c.rule);
        EXPECT_EQ(got.red, c.expected.red) << c.what;
        EXPECT_EQ(got.green, c.expected.green) << c.what;
        EXPECT_EQ(got.blue, c.expected.blue) << c.what;
    }
}

// The effects' own rules beside the frame's: the second byte for the
// tunnel and the planes, the rounded grey mix, the grey mix by colour order.
TEST(ConvertColor, EffectsOwnRules) {
    using Rule = ConvertedColor (*)(const BitmapRecord *, uint32_t);
    struct Case {
        const char *what;
        Rule rule;
        int32_t bits, order;
        uint32_t colour;
        ConvertedColor expected;
    };
    // The three rules share one signature, so one table can drive them all. They part on small
    // points: full red on 8-bit grey is 63.75, which the second-byte rule cuts to 63 and the
    // rounded rule raises to 64. At 16 bits with order 1, ConvertColorOrderGrey still takes a
    // direct level but does not mix.
    const Rule second = ConvertColorSecondByte, rounded = ConvertColorRoundedGrey, byOrder = ConvertColorOrderGrey;
    const Case cases[] = {
        {"second: 24-bit bytes", second, 24, 1, 0x123456, {0x56, 0x34, 0x12}},
        {"second: 24-bit bit set takes the second byte", second, 24, 1, 0x4123456, {0x34, 0x34, 0x34}},
        {"second: 48-bit shifted", second, 48, 1, 0x123456, {0x5600, 0x3400, 0x1200}},
        {"second: 48-bit bit set takes c & 0xFFFF", second, 48, 1, 0x4123456, {0x3456, 0x3456, 0x3456}},
        {"second: 8-bit grey mix", second, 8, 2, 0x00FF00, {159, 159, 159}},
        {"second: 8-bit grey second byte", second, 8, 2, 0x40012FF, {0x12, 0x12, 0x12}},
        {"second: 16-bit grey level", second, 16, 2, 0x400ABCD, {0xABCD, 0xABCD, 0xABCD}},
        {"second: grey by order, not by pixels", second, 16, 1, 0x0000FF, {0xFF00, 0, 0}},
        {"second: 24-bit order 2 mixes", second, 24, 2, 0x0000FF, {63, 63, 63}},
        {"rounded: 8-bit grey red rounds up", rounded, 8, 2, 0x0000FF, {64, 64, 64}},
        {"rounded: 8-bit grey green", rounded, 8, 2, 0x00FF00, {159, 159, 159}},
        {"rounded: 16-bit grey level", rounded, 16, 2, 0x400ABCD, {0xABCD, 0xABCD, 0xABCD}},
        {"rounded: 48-bit ignores the bit", rounded, 48, 1, 0x4123456, {0x5600, 0x3400, 0x1200}},
        {"rounded: 24-bit order 2 is not grey", rounded, 24, 2, 0x123456, {0x56, 0x34, 0x12}},
        {"order: 24-bit order 2 mixes", byOrder, 24, 2, 0x00FF00, {159, 159, 159}},
        {"order: 16-bit level by the pixels", byOrder, 16, 1, 0x400ABCD, {0xABCD, 0xABCD, 0xABCD}},
        {"order: 16-bit order 1 no mix", byOrder, 16, 1, 0x0000FF, {0xFF00, 0, 0}},
        {"order: 16-bit grey mix", byOrder, 16, 2, 0x0000FF, {0xFF00 * 2 / 8, 0xFF00 * 2 / 8, 0xFF00 * 2 / 8}},
    };
    for (const Case &c : cases) {
        TestBitmap b(2, 2, fxtest::Depth{"", c.bits, c.order});
        const ConvertedColor got = c.rule(b.get(), c.colour);
        EXPECT_EQ(got.red, c.expected.red) << c.what;
        EXPECT_EQ(got.green, c.expected.green) << c.what;
        EXPECT_EQ(got.blue, c.expected.blue) << c.what;
    }
}

TEST(CentreAccepted, OnePixelAroundTheRectangle) {
    const RECT r{0, 0, 10, 8};
    // The right and bottom edges are already one past the last pixel (9, 7), so 10 and 8 are the
    // one-pixel margin on that side, as -1 is on the other. A column of 11 or a row of -2 is one
    // too far.
    EXPECT_TRUE(CentreAccepted(r, {10, 8}));
    EXPECT_TRUE(CentreAccepted(r, {-1, -1}));
    EXPECT_TRUE(CentreAccepted(r, {5, 4}));
    EXPECT_FALSE(CentreAccepted(r, {11, 0}));
    EXPECT_FALSE(CentreAccepted(r, {0, -2}));
}

TEST(ProcessingRect, RegionBoundsOrWholeBitmap) {
    TestBitmap b(20, 10, 24);
    RECT r = ProcessingRect(b.get());
    EXPECT_EQ(r.right, 20);
    EXPECT_EQ(r.bottom, 10);
    // Once a region is set, its bounds replace the whole bitmap as the result.
    fxtest::SetRegionRect(b.get(), 3, 2, 9, 7);
    r = ProcessingRect(b.get());
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 9);
    EXPECT_EQ(r.bottom, 7);
}

TEST(Guards, OrientationAndCallbackComeBack) {
    TestBitmap b(6, 4, 24);
    // Starting from orientation 8, which swaps the sides to 4 x 6, makes the guard's work visible:
    // Set to 1 must bring the width back to 6, and leaving the scope must make it 4 again.
    ASSERT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, 8, 0), RC_SUCCESS);
    fxtest::ProgressRecorder recorder;
    {
        OrientationGuard orientation;
        ASSERT_EQ(orientation.Set(b.get(), 1), RC_SUCCESS);
        EXPECT_EQ(b->viewOrientation, 1);
        EXPECT_EQ(b->width, 6);
        // Declared after the orientation guard, so it is destroyed first: the callback is back in
        // place before the orientation is restored.
        CallbackSuspension suspension;
        suspension.Suspend();
        EXPECT_FALSE(recorder.Installed());
    }
    EXPECT_EQ(b->viewOrientation, 8);
    EXPECT_EQ(b->width, 4);
    EXPECT_TRUE(recorder.Installed());
}

TEST(Guards, OrientationIfDifferentLeavesEqualAlone) {
    TestBitmap b(6, 4, 24);
    OrientationGuard g;
    // The view is already 1, so this call has nothing to change. The next one does change it, and
    // Restore must return to 1, the view before that change.
    EXPECT_EQ(g.Set(b.get(), 1, OrientationGuard::When::IfDifferent), RC_SUCCESS);
    EXPECT_EQ(g.Set(b.get(), 5, OrientationGuard::When::IfDifferent), RC_SUCCESS);
    EXPECT_EQ(b->viewOrientation, 5);
    g.Restore();
    EXPECT_EQ(b->viewOrientation, 1);
}

TEST(BlockTable, FailedRowReleasesEverything) {
    fxtest::MemoryCheck memory;
    {
        // The fourth allocation fails, part-way through a table of six rows, so blocks already
        // obtained have to be given back.
        fxtest::ArmedFault fault(fx::diag::Fault::Alloc, 4);
        BlockTable table;
        EXPECT_EQ(table.Allocate(6, 10, FX_HERE), RC_OUT_OF_MEMORY);
    }
    // Counted after the inner scope has ended, so what the table's destructor releases is
    // included.
    EXPECT_EQ(memory.OutstandingBlocks(), 0);
}

TEST(DriveRows, EveryRowOfTheRectangleOnceInOrder) {
    TestBitmap b(5, 6, 48);
    RowAccess access;
    // The calls build on each other: Begin sets up the context, the row buffer is allocated from
    // that context, and StartRows comes before the first row is driven. At the end the buffer is
    // released before End closes the access.
    ASSERT_EQ(access.Begin(b.get()), RC_SUCCESS);
    Block<uint8_t> buffer;
    ASSERT_TRUE(buffer.Adopt(PlatRowAllocBuffer(access.context()), FX_HERE));
    ASSERT_EQ(StartRows(access, b.get()), RC_SUCCESS);
    std::vector<int32_t> rows;
    // Bottom is exclusive: top 2 and bottom 5 give rows 2, 3 and 4.
    const RECT rect{1, 2, 4, 5};
    EXPECT_EQ(DriveRows(access, buffer.get(), rect,
                        [&](auto *row, int32_t y) {
                            rows.push_back(y);
                            // The row pointer starts at column 0 of the bitmap, not at the
                            // rectangle, so the callback adds the left edge itself, counted in
                            // pixel steps.
                            row[rect.left * access.pixelStep()] = 7;
                        }),
              RC_SUCCESS);
    EXPECT_EQ(rows, (std::vector<int32_t>{2, 3, 4}));
    buffer.Reset();
    access.End();
    EXPECT_EQ(b.Sample(1, 3, 0), 7u);
    // Row 1 lies just above the rectangle and must still hold its initial zero.
    EXPECT_EQ(b.Sample(1, 1, 0), 0u);
}

TEST(DriveRows, FailingGetEndsTheLoopWithItsStatus) {
    TestBitmap b(5, 6, 8);
    RowAccess access;
    ASSERT_EQ(access.Begin(b.get()), RC_SUCCESS);
    Block<uint8_t> buffer;
    ASSERT_TRUE(buffer.Adopt(PlatRowAllocBuffer(access.context()), FX_HERE));
    int calls = 0;
    // The third row get fails, so the callback has seen two rows when the loop stops and passes
    // the status on unchanged.
    fxtest::ArmedFault fault(fx::diag::Fault::RowGet, 3);
    EXPECT_EQ(DriveRows(access, buffer.get(), RECT{0, 0, 5, 6}, [&](auto *, int32_t) { ++calls; }),
              PLAT_ERR_INJECTED_FAULT);
    EXPECT_EQ(calls, 2);
}

// A row of a grey bitmap computed from a row of another bitmap got by the
// prepare step into the slot's buffer: every row must see its own
// companion row, on the calling thread and with workers, and a failing
// prepare ends the drive with its status before that row is put.
TEST(DriveRows, PreparedRowsSeeTheirOwnCompanionRow) {
    struct Case {
        const char *what;
        int32_t workers;
        RECT rect;
        int32_t failAt; // prepare fails at this row; -1: never
    };
    const Case cases[] = {
        {"calling thread", 1, {0, 3, 4, 250}, -1},
        {"two workers", 2, {0, 0, 4, 250}, -1},
        {"seven workers, part of the bitmap", 7, {1, 17, 3, 201}, -1},
        {"failing prepare, calling thread", 1, {0, 0, 4, 250}, 40},
        {"failing prepare, workers", 3, {0, 0, 4, 250}, 40},
    };
    constexpr int32_t kHeight = 250;
    // Since 7 is odd and there are fewer than 256 rows, no two rows share a value, so a row
    // computed from the wrong companion shows up. The only zero falls at row 219 (219 x 7 + 3 =
    // 1536 = 6 x 256), well below the failing row 40, so zero can mean "not written" in the
    // failing cases.
    const auto companionOf = [](int32_t y) { return static_cast<uint32_t>((y * 7 + 3) & 255); };
    for (const Case &c : cases) {
        TestBitmap b(4, kHeight, 8), companion(4, kHeight, 8);
        for (int32_t y = 0; y < kHeight; ++y) companion.SetRow(y, {companionOf(y), 0, 0, 0});
        RowAccess access, other;
        ASSERT_EQ(access.Begin(b.get()), RC_SUCCESS);
        ASSERT_EQ(other.Begin(companion.get()), RC_SUCCESS);
        ASSERT_EQ(PlatRowStart(other.context()), RC_SUCCESS);
        fxtest::WorkerThreads pool(c.workers);
        // The same slot count sizes the table and goes to the drive, so each slot index handed to
        // the callbacks has its own companion buffer.
        const int32_t slots = RowSlots(c.rect);
        BlockTable companions;
        ASSERT_EQ(companions.Allocate(static_cast<size_t>(slots), static_cast<size_t>(other.byteCount()), FX_HERE),
                  RC_SUCCESS);
        Block<uint8_t> buffer;
        ASSERT_TRUE(buffer.Adopt(PlatRowAllocBuffer(access.context()), FX_HERE));
        ASSERT_EQ(StartRows(access, b.get()), RC_SUCCESS);
        std::vector<int32_t> prepared;
        const int rc = DrivePreparedRowsOnWorkers(
            access, buffer.get(), static_cast<size_t>(access.byteCount()), c.rect, slots,
            [&](int32_t y, int32_t slot) {
                // There is no lock here: the drive has to call the prepare step one row at a time,
                // even with workers. The row is noted before the failure test, so the failing row
                // appears in the list as well.
                prepared.push_back(y);
                if (y == c.failAt) return PLAT_ERR_INJECTED_FAULT;
                // The compute callback below reads this same slot, so a slot must not be refilled
                // until its row has been computed.
                return PlatRowGet(other.context(), companions[static_cast<size_t>(slot)], y, 0, 0);
            },
            [&](auto *row, int32_t, int32_t slot) { row[0] = companions[static_cast<size_t>(slot)][0]; });
        buffer.Reset();
        access.End();
        // The first row that must not be written: the failing row, or the bottom of the rectangle
        // when nothing fails.
        const int32_t end = c.failAt >= 0 ? c.failAt : c.rect.bottom;
        EXPECT_EQ(rc, c.failAt >= 0 ? PLAT_ERR_INJECTED_FAULT : RC_SUCCESS) << c.what;
        std::vector<int32_t> want;
        // The failing row was prepared, so it belongs in the list: a failure at 40 gives rows 0 to
        // 40. Without a failure the minimum stops at bottom - 1, so the rectangle from 3 to 250
        // gives rows 3 to 249.
        for (int32_t y = c.rect.top; y <= std::min(end, c.rect.bottom - 1); ++y) want.push_back(y);
        EXPECT_EQ(prepared, want) << c.what << ": once each, in order";
        // With workers the rows read ahead of a failure are not put: the
        // rows written are a run from the top, each its own companion.
        bool written = true;
        for (int32_t y = 0; y < kHeight; ++y) {
            const bool inside = y >= c.rect.top && y < end;
            // The first zero row ends the run, and from there on each row must be zero, so a gap
            // followed by a written row fails. On the calling thread the flag stays true, and all
            // rows before the failing one must have been put.
            if (inside && c.failAt >= 0 && c.workers > 1 && b.Sample(0, y) == 0) written = false;
            EXPECT_EQ(b.Sample(0, y), inside && written ? companionOf(y) : 0u) << c.what << ", row " << y;
        }
    }
}

} // namespace
