// Memory: the checked allocation, the per-thread account, the fault switch,
// clean failure of every allocating operation and of bitmaps too large to hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/memory.h"
#include "support/host.h"

using fx::diag::Fault;
using fxtest::ArmedFault;
using fxtest::MemoryCheck;
using fxtest::TestBitmap;

namespace {

TEST(AllocMemory, OverflowingOrHugeSizesGiveNull) {
    MemoryCheck memory;
    // In 64-bit arithmetic this product is 2^64 and wraps to 0, and the next one wraps to 1.
    // Without a check before multiplying, a tiny block would be returned for a huge request.
    EXPECT_EQ(PlatAllocMemory(SIZE_MAX / 2 + 1, 2, __LINE__, __FILE__), nullptr);
    EXPECT_EQ(PlatAllocMemory(SIZE_MAX, SIZE_MAX, __LINE__, __FILE__), nullptr);
    EXPECT_EQ(PlatAllocMemory(size_t{1} << 33, size_t{1} << 31, __LINE__, __FILE__), nullptr);
    // This product does not overflow; the request itself is too large to meet. It must also give
    // null and leave the account alone.
    EXPECT_EQ(PlatAllocMemory(1, SIZE_MAX, __LINE__, __FILE__), nullptr);
    EXPECT_EQ(memory.OutstandingBlocks(), 0);
    EXPECT_EQ(memory.OutstandingBytes(), 0);
}

TEST(AllocMemory, AccountCountsOutstandingBlocksPerThread) {
    MemoryCheck memory;
    void *a = PlatAllocMemory(10, 4, __LINE__, __FILE__);
    void *b = PlatAllocMemory(3, 1, __LINE__, __FILE__);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(memory.OutstandingBlocks(), 2);
    // The account holds the requested sizes, 10 * 4 + 3 * 1, without any overhead of the
    // allocator.
    EXPECT_EQ(memory.OutstandingBytes(), 43);
    PlatFillMemory(a, 0x1AB, 40); // the low byte of the value
    EXPECT_EQ(static_cast<uint8_t *>(a)[39], 0xAB);
    PlatCopyMemory(b, a, 3);
    EXPECT_EQ(static_cast<uint8_t *>(b)[2], 0xAB);

    // Another thread's blocks are on its own account.
    int64_t otherThread = -1;
    // The lambda writes a local variable by reference, so the thread has to be joined before
    // otherThread is read.
    std::thread([&] {
        MemoryCheck mine;
        void *c = PlatAllocMemory(8, 8, __LINE__, __FILE__);
        otherThread = mine.OutstandingBlocks();
        PlatFreeMemory(c, __LINE__, __FILE__);
    }).join();
    EXPECT_EQ(otherThread, 1);
    // The other thread has allocated and freed a block by now, and neither may show up in this
    // thread's count.
    EXPECT_EQ(memory.OutstandingBlocks(), 2);

    PlatFreeMemory(a, __LINE__, __FILE__);
    EXPECT_EQ(memory.OutstandingBlocks(), 1);
    EXPECT_EQ(memory.OutstandingBytes(), 3);
    PlatFreeMemory(b, __LINE__, __FILE__);
    // Freeing null is allowed and must not take a block off the account.
    PlatFreeMemory(nullptr, __LINE__, __FILE__);
    EXPECT_EQ(memory.OutstandingBlocks(), 0);
    EXPECT_EQ(memory.OutstandingBytes(), 0);
}

// Large released blocks are kept for the calling thread's next request of a
// fitting size, beneath the account and the fault switch.
constexpr size_t kMB = size_t{1} << 20;

void *Take(size_t bytes) { return PlatAllocMemory(bytes, 1, __LINE__, __FILE__); }
void Give(void *block) { PlatFreeMemory(block, __LINE__, __FILE__); }

// A fresh 16 MB block released, then a request: which sizes get it back.
TEST(KeptBlocks, ReuseOnlyAFittingBlock) {
    struct ReuseCase {
        size_t request;
        bool reused;
    };
    const ReuseCase cases[] = {
        {16 * kMB, true},
        {12 * kMB, true},      // a little larger than asked is fine
        {10 * kMB, false},     // more than half as much again: left kept
        {16 * kMB + 1, false}, // too small
        {64 * 1024, false},    // small blocks never come from the cache
    };
    for (const ReuseCase &c : cases) {
        SCOPED_TRACE(c.request);
        fx::diag::ReleaseKeptBlocks();
        const int64_t keptBefore = fx::diag::KeptBlocks();
        MemoryCheck memory;
        void *released = Take(16 * kMB);
        ASSERT_NE(released, nullptr);
        Give(released);
        EXPECT_EQ(memory.OutstandingBlocks(), 0);
        EXPECT_EQ(memory.OutstandingBytes(), 0);
        EXPECT_EQ(fx::diag::KeptBlocks(), keptBefore + 1);

        const int64_t allocations = fx::diag::Memory().allocations;
        void *got = Take(c.request);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got == released, c.reused);
        EXPECT_EQ(fx::diag::Memory().allocations, allocations + 1);
        EXPECT_EQ(memory.OutstandingBlocks(), 1);
        EXPECT_EQ(memory.OutstandingBytes(), static_cast<int64_t>(c.request));
        std::memset(got, 0xC3, c.request); // every byte asked for is there
        Give(got);
        EXPECT_EQ(memory.OutstandingBlocks(), 0);
        EXPECT_EQ(memory.OutstandingBytes(), 0);
        fx::diag::ReleaseKeptBlocks();
    }
}

// A kept block handed out again still honours what the request promised:
// zeroed memory, the fresh-block pattern, and the fault switch at the same
// call (the kept block stays kept when the request fails).
TEST(KeptBlocks, RequestsStillMeetZeroingPatternAndFaults) {
    fx::diag::ReleaseKeptBlocks();
    const size_t bytes = 9 * kMB;
    auto keepDirty = [&] {
        void *p = Take(bytes);
        ASSERT_NE(p, nullptr);
        std::memset(p, 0xA7, bytes);
        Give(p);
    };
    auto allBytes = [&](const void *p, uint8_t value) {
        const auto *b = static_cast<const uint8_t *>(p);
        for (size_t i = 0; i < bytes; ++i)
            if (b[i] != value) return false;
        return true;
    };

    keepDirty();
    void *zeroed = fx::plat::AllocateZeroed(bytes);
    ASSERT_NE(zeroed, nullptr);
    EXPECT_TRUE(allBytes(zeroed, 0));
    std::memset(zeroed, 0xA7, bytes);
    Give(zeroed);

    fx::diag::SetFreshBlockPattern(0x5C);
    void *patterned = Take(bytes);
    fx::diag::SetFreshBlockPattern(-1);
    ASSERT_NE(patterned, nullptr);
    EXPECT_TRUE(allBytes(patterned, 0x5C));
    Give(patterned);

    const int64_t kept = fx::diag::KeptBlocks();
    MemoryCheck memory;
    {
        ArmedFault fault(Fault::Alloc, 2);
        void *first = Take(bytes);
        EXPECT_NE(first, nullptr);
        EXPECT_EQ(Take(bytes), nullptr); // the second call fails as it would without the cache
        EXPECT_EQ(fx::diag::Calls(Fault::Alloc), 2);
        Give(first);
    }
    EXPECT_EQ(memory.OutstandingBlocks(), 0);
    EXPECT_EQ(fx::diag::KeptBlocks(), kept);
    fx::diag::ReleaseKeptBlocks();
}

// At most two blocks and 256 MB are kept; a thread's kept blocks go when it ends.
TEST(KeptBlocks, BoundedAndFreedAtThreadExit) {
    fx::diag::ReleaseKeptBlocks();
    const int64_t start = fx::diag::KeptBlocks();
    void *blocks[3] = {Take(9 * kMB), Take(10 * kMB), Take(11 * kMB)};
    for (void *b : blocks) ASSERT_NE(b, nullptr);
    for (void *b : blocks) Give(b);
    EXPECT_EQ(fx::diag::KeptBlocks(), start + 2);
    fx::diag::ReleaseKeptBlocks();
    EXPECT_EQ(fx::diag::KeptBlocks(), start);

    void *huge = Take(300 * kMB);
    ASSERT_NE(huge, nullptr);
    Give(huge);
    EXPECT_EQ(fx::diag::KeptBlocks(), start);

    int64_t inThread = -1;
    std::thread([&] {
        Give(Take(12 * kMB));
        inThread = fx::diag::KeptBlocks();
    }).join();
    EXPECT_EQ(inThread, start + 1);
    EXPECT_EQ(fx::diag::KeptBlocks(), start);
}

// The switch fails the nth call of its kind, and only that one.
TEST(FaultSwitch, FailsExactlyTheNthCall) {
    TestBitmap b(4, 4, 24);
    // Opened before any fault is armed and shared by the three row cases, so their counted calls
    // are just those made in the loop.
    fxtest::RowAccess rows(b.get());
    struct FaultCase {
        // The switch to arm, a call that passes through it once, and the code that call returns
        // when it is the one to fail.
        Fault kind;
        std::function<int()> call;
        int failure;
    };
    const FaultCase cases[] = {
        {Fault::Alloc,
         [] {
             // An allocation reports failure only by returning null, so the lambda turns that into
             // a return code. Freeing at once keeps four calls from leaving blocks behind.
             void *p = PlatAllocMemory(16, 1, __LINE__, __FILE__);
             PlatFreeMemory(p, __LINE__, __FILE__);
             return p != nullptr ? RC_SUCCESS : RC_OUT_OF_MEMORY;
         },
         RC_OUT_OF_MEMORY},
        {Fault::RowGet, [&] { return rows.Get(0); }, PLAT_ERR_INJECTED_FAULT},
        {Fault::RowPut, [&] { return rows.Put(0); }, PLAT_ERR_INJECTED_FAULT},
        {Fault::RowStart, [&] { return PlatRowStart(rows.ctx()); }, PLAT_ERR_INJECTED_FAULT},
    };
    for (const FaultCase &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        // Armed for the third call: the first two pass, the third fails and the fourth passes
        // again. The failed call is counted as well, hence 4 at the end.
        ArmedFault fault(c.kind, 3);
        EXPECT_EQ(c.call(), RC_SUCCESS);
        EXPECT_EQ(c.call(), RC_SUCCESS);
        EXPECT_EQ(c.call(), c.failure);
        EXPECT_EQ(c.call(), RC_SUCCESS);
        EXPECT_EQ(fx::diag::Calls(c.kind), 4);
    }
}

// An operation on `subject`; `made` receives any record it creates.
struct AllocatingOp {
    const char *what;
    // made arrives zeroed and stays so for operations that work on the subject in place.
    std::function<int(TestBitmap &subject, BitmapRecord &made)> run;
};

// A palette, a region and a changed orientation together give an operation more state to carry
// over or to damage. EXPECT is used because the ASSERT macros return without a value and cannot
// stand in a function that returns a bitmap.
TestBitmap Subject() {
    const std::vector<uint8_t> palette = fxtest::DistinctPalette();
    TestBitmap b(9, 6, {"pal8", 8, PLAT_ORDER_BGR}, palette.data());
    b.FillNoise(4);
    fxtest::SetRegionEllipse(b.get(), 1, 0, 8, 6);
    EXPECT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, 6, 0), RC_SUCCESS);
    return b;
}

// Every allocation an operation makes, failed in turn, gives RC_OUT_OF_MEMORY,
// leaves nothing allocated and the subject (pixels, size, region) untouched.
TEST(AllocationFaults, EveryOperationFailsCleanly) {
    // Static, so the polygon lambda can use it without a capture; pasted is a local object and is
    // captured by reference.
    static const POINT kTriangle[] = {{0, 0}, {6, 1}, {2, 8}};
    TestBitmap pasted(4, 4, 24);
    const AllocatingOp ops[] = {
        {"create", [](TestBitmap &, BitmapRecord &m) {
             return PlatCreateBitmap(&m, 168, 1, 9, 6, 8, PLAT_ORDER_BGR, nullptr, 1, 0, 0);
         }},
        {"copy", [](TestBitmap &s, BitmapRecord &m) { return PlatCopyBitmap(&m, s.get(), 168); }},
        {"copy rect", [](TestBitmap &s, BitmapRecord &m) { return PlatCopyBitmapRect(&m, s.get(), 168, -1, 2, 5, 6); }},
        {"oriented copy", [](TestBitmap &s, BitmapRecord &m) { return PlatChangeOrientation(&m, s.get(), 168, 2, 7); }},
        {"resize", [](TestBitmap &s, BitmapRecord &) { return PlatResizeBitmap(s.get(), 13, 4, 4); }},
        {"fill", [](TestBitmap &s, BitmapRecord &) { return PlatFillBitmap(s.get(), 0x123456); }},
        {"paste", [&](TestBitmap &s, BitmapRecord &) {
             return PlatPasteBitmap(s.get(), 1, 1, 4, 4, pasted.get(), 0, 0, PLAT_PASTE_COPY);
         }},
        {"region rect", [](TestBitmap &s, BitmapRecord &) {
             const RECT r{0, 0, 3, 3};
             return PlatSetRegionRect(s.get(), nullptr, &r, PLAT_REGION_XOR);
         }},
        {"region polygon", [](TestBitmap &s, BitmapRecord &) {
             return PlatSetRegionPolygon(s.get(), nullptr, kTriangle, 3, PLAT_REGION_OR);
         }},
        {"row access", [](TestBitmap &s, BitmapRecord &) {
             RowContext ctx = nullptr;
             // A failed begin leaves no context to end. Once it succeeds, the context is ended
             // even if the buffer could not be allocated, otherwise its memory would stay on the
             // account.
             const int rc = PlatRowBegin(s.get(), &ctx, 0);
             if (rc != RC_SUCCESS) return rc;
             void *buffer = PlatRowAllocBuffer(ctx);
             PlatFreeMemory(buffer, __LINE__, __FILE__);
             PlatRowEnd(ctx);
             return buffer != nullptr ? RC_SUCCESS : RC_OUT_OF_MEMORY;
         }},
    };
    for (const AllocatingOp &op : ops) {
        SCOPED_TRACE(op.what);
        // Fails allocation 1, then 2, and so on until the operation gets through. One with three
        // allocations fails for nth 1 to 3 and succeeds at 4, where the fault is never reached.
        for (int64_t nth = 1;; ++nth) {
            ASSERT_LT(nth, 100) << "never succeeded";
            // Each attempt gets a fresh subject, so damage from one failure cannot hide or cause
            // another. It is built before the MemoryCheck, whose count therefore covers only what
            // the operation leaves behind.
            TestBitmap subject = Subject();
            const std::vector<uint8_t> stored = subject.StoredBytes();
            const std::vector<uint32_t> samples = subject.Samples();
            RECT bounds{};
            PlatGetRegionBounds(subject.get(), nullptr, &bounds);
            const int32_t width = subject.width();
            BitmapRecord made{};
            MemoryCheck memory;
            int rc;
            {
                // The inner block ends the fault's scope before the checks, which read the subject
                // again.
                ArmedFault fault(Fault::Alloc, nth);
                rc = op.run(subject, made);
            }
            if (rc == RC_SUCCESS) {
                PlatFreeBitmap(&made);
                // Success at nth = 1 would mean the fault was never hit, so the case would test
                // nothing.
                ASSERT_GT(nth, 1) << "allocates nothing";
                break;
            }
            SCOPED_TRACE("allocation " + std::to_string(nth));
            ASSERT_EQ(rc, RC_OUT_OF_MEMORY);
            EXPECT_EQ(memory.OutstandingBlocks(), 0);
            EXPECT_EQ(made.flags & PLAT_BITMAP_ALLOCATED, 0u);
            EXPECT_EQ(subject.width(), width);
            // Stored bytes and samples are both compared: the first shows a change in storage, the
            // second a change in how it is read through the palette and orientation.
            EXPECT_EQ(subject.StoredBytes(), stored);
            EXPECT_EQ(subject.Samples(), samples);
            RECT after{};
            PlatGetRegionBounds(subject.get(), nullptr, &after);
            EXPECT_EQ(after, bounds);
        }
    }
}

// Sizes whose rows or storage cannot be addressed fail before allocating.
TEST(TooLarge, BitmapsFailCleanlyWithOutOfMemory) {
    struct SizeCase {
        int32_t width, height, bits;
    };
    // The first case needs 2^33 bytes a row and 2^63 in all. INT32_MAX / 8 + 1 is 268435456, so at
    // 8 bits a row has 2^31 bits, one more than INT32_MAX. The third case puts the same number in
    // the height, where a check of the width alone would miss it.
    const SizeCase cases[] = {
        {1 << 30, 1 << 30, 64},
        {INT32_MAX / 8 + 1, 1, 8},
        {1, INT32_MAX / 8 + 1, 24},
        {INT32_MAX, 2, 1},
    };
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " + std::to_string(c.bits));
        MemoryCheck memory;
        BitmapRecord r{};
        EXPECT_EQ(PlatCreateBitmap(&r, 168, 1, c.width, c.height, c.bits, PLAT_ORDER_BGR, nullptr, 1, 0, 0),
                  RC_OUT_OF_MEMORY);
        EXPECT_EQ(r.flags & PLAT_BITMAP_ALLOCATED, 0u);
        // A record whose creation failed must still be usable: it has no pixels, and freeing it
        // succeeds.
        EXPECT_EQ(PlatGetBitmapPixels(&r, nullptr), nullptr);
        EXPECT_EQ(PlatFreeBitmap(&r), RC_SUCCESS);
        EXPECT_EQ(memory.OutstandingBlocks(), 0);
    }

    // Resizing or cutting a rectangle to such a size fails the same way and
    // leaves the bitmap as it was.
    TestBitmap b(6, 4, 64);
    b.FillNoise(2);
    const std::vector<uint8_t> stored = b.StoredBytes();
    MemoryCheck memory;
    // At 64 bits this width needs 2^33 bytes a row. The bitmap already owns valid pixels, so they
    // may be given up only after the new storage has been obtained.
    EXPECT_EQ(PlatResizeBitmap(b.get(), 1 << 30, 4, 4), RC_OUT_OF_MEMORY);
    BitmapRecord cut{};
    EXPECT_EQ(PlatCopyBitmapRect(&cut, b.get(), 168, 0, 0, 1 << 30, 1 << 30), RC_OUT_OF_MEMORY);
    EXPECT_EQ(memory.OutstandingBlocks(), 0);
    EXPECT_EQ(b.width(), 6);
    EXPECT_EQ(b.StoredBytes(), stored);
}

// A block grown from a few bytes past the size where blocks move to mapped
// pages, then shrunk, keeps its bytes and its account; a refused resize
// leaves the block as it was and still the caller's.
TEST(ResizeMemory, KeepsContentsAndAccountAcrossEverySize) {
    MemoryCheck memory;
    auto *block = static_cast<uint8_t *>(PlatAllocMemory(100, 1, __LINE__, __FILE__));
    ASSERT_NE(block, nullptr);
    for (size_t i = 0; i < 100; ++i) block[i] = static_cast<uint8_t>(i * 7 + 1);
    size_t filled = 100;
    for (size_t bytes : {size_t{5000}, size_t{3} << 20, size_t{9} << 20, size_t{24} << 20, size_t{40} << 20,
                         size_t{12} << 20, size_t{4096}}) {
        SCOPED_TRACE(bytes);
        auto *grown = static_cast<uint8_t *>(PlatResizeMemory(block, bytes));
        ASSERT_NE(grown, nullptr);
        block = grown;
        const size_t kept = std::min(filled, bytes);
        bool same = true;
        for (size_t i = 0; i < kept; ++i) same = same && block[i] == static_cast<uint8_t>(i * 7 + 1);
        EXPECT_TRUE(same);
        for (size_t i = kept; i < bytes; ++i) block[i] = static_cast<uint8_t>(i * 7 + 1);
        filled = bytes;
        EXPECT_EQ(memory.OutstandingBlocks(), 1);
        EXPECT_EQ(memory.OutstandingBytes(), static_cast<int64_t>(bytes));
    }
    {
        ArmedFault fault(Fault::Alloc, 1);
        EXPECT_EQ(PlatResizeMemory(block, size_t{16} << 20), nullptr);
    }
    EXPECT_EQ(PlatResizeMemory(block, 0), nullptr);
    EXPECT_EQ(PlatResizeMemory(nullptr, 64), nullptr);
    EXPECT_EQ(memory.OutstandingBytes(), 4096);
    EXPECT_EQ(block[4095], static_cast<uint8_t>(4095 * 7 + 1));
    PlatFreeMemory(block, __LINE__, __FILE__);
    EXPECT_EQ(memory.OutstandingBlocks(), 0);
    EXPECT_EQ(memory.OutstandingBytes(), 0);
}

// A block filled in the stored layout becomes a bitmap's storage: the row
// access reads it, freeing the bitmap frees it. Refused blocks stay the
// caller's and the record stays without storage.
TEST(AdoptBitmapStorage, TheBitmapTakesABlockInItsStoredLayout) {
    MemoryCheck memory;
    // 3 x 2 at 24 bits: rows of 9 bytes padded to 12, red first in storage.
    auto *pixels = static_cast<uint8_t *>(PlatAllocMemory(24, 1, __LINE__, __FILE__));
    ASSERT_NE(pixels, nullptr);
    for (int i = 0; i < 24; ++i) pixels[i] = static_cast<uint8_t>(10 + i);
    BitmapRecord b{};
    ASSERT_EQ(PlatInitBitmapRecord(&b, 168, 3, 2, 24), RC_SUCCESS);
    b.colorOrder = PLAT_ORDER_RGB;
    ASSERT_EQ(PlatAdoptBitmapStorage(&b, pixels), RC_SUCCESS);
    EXPECT_NE(b.flags & PLAT_BITMAP_ALLOCATED, 0u);
    size_t stride = 0;
    EXPECT_EQ(PlatGetBitmapPixels(&b, &stride), pixels);
    EXPECT_EQ(stride, 12u);
    {
        fxtest::RowAccess rows(&b);
        ASSERT_EQ(rows.Get(1), RC_SUCCESS);
        // Second row's first pixel, stored red 22, green 23, blue 24; the row is blue first.
        EXPECT_EQ(rows.At(0), 24u);
        EXPECT_EQ(rows.At(1), 23u);
        EXPECT_EQ(rows.At(2), 22u);
    }
    EXPECT_EQ(PlatAdoptBitmapStorage(&b, pixels), PLAT_ERR_BAD_STATE);
    EXPECT_EQ(PlatFreeBitmap(&b), RC_SUCCESS);
    EXPECT_EQ(memory.OutstandingBlocks(), 0);

    struct Refusal {
        const char *what;
        int32_t width, height, bits;
        uint8_t orientation;
        size_t bytes;
        int code;
    };
    const Refusal refusals[] = {
        {"a block shorter than the rows", 3, 2, 24, 1, 23, PLAT_ERR_INVALID_ARGUMENT},
        // The view is 5 x 1 (16 bytes); stored on its side it is 5 rows of 4.
        {"a turned view's stored rows", 5, 1, 24, 6, 19, PLAT_ERR_INVALID_ARGUMENT},
        {"a palette depth", 4, 4, 8, 1, 64, PLAT_ERR_UNSUPPORTED},
        {"no pixels", 0, 2, 24, 1, 64, RC_BAD_PARAMETER},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.what);
        void *block = PlatAllocMemory(r.bytes, 1, __LINE__, __FILE__);
        ASSERT_NE(block, nullptr);
        BitmapRecord record{};
        ASSERT_EQ(PlatInitBitmapRecord(&record, 168, r.width, r.height, r.bits), RC_SUCCESS);
        // 8 bits in blue-green-red order are palette indices.
        if (r.bits == 8) record.colorOrder = PLAT_ORDER_BGR;
        record.viewOrientation = r.orientation;
        EXPECT_EQ(PlatAdoptBitmapStorage(&record, block), r.code);
        EXPECT_EQ(record.flags & PLAT_BITMAP_ALLOCATED, 0u);
        PlatFreeMemory(block, __LINE__, __FILE__);
        EXPECT_EQ(memory.OutstandingBlocks(), 0);
    }
    BitmapRecord record{};
    ASSERT_EQ(PlatInitBitmapRecord(&record, 168, 3, 2, 24), RC_SUCCESS);
    EXPECT_EQ(PlatAdoptBitmapStorage(&record, nullptr), RC_NULL_ARGUMENT);
}

} // namespace
