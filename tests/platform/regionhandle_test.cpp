// Region handles: copies of a region, moves that keep what leaves the
// bitmap, replacing and intersecting, and the object life cycle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/objects.h"
#include "support/host.h"

using fxtest::TestBitmap;

namespace {

// The mask of the view, one flag per pixel.
std::vector<bool> Mask(const BitmapRecord *bitmap) {
    // Row by row from the top, so the pixel at x, y is at index y * width + x. The move test
    // relies on this order when it looks pixels up.
    std::vector<bool> m;
    for (int32_t y = 0; y < bitmap->height; ++y)
        for (int32_t x = 0; x < bitmap->width; ++x) m.push_back(fxtest::InRegion(bitmap, x, y));
    return m;
}

// A failed call is only recorded, since a function that returns a value cannot use ASSERT; the
// caller then goes on with whatever r holds.
RECT Bounds(const BitmapRecord *bitmap) {
    RECT r{};
    EXPECT_EQ(PlatGetRegionBounds(bitmap, nullptr, &r), RC_SUCCESS);
    return r;
}

// An ellipse with a notch, so that a wrong mirror or turn shows.
void SetShape(BitmapRecord *bitmap) {
    // The notch cuts only the top left part of the ellipse, columns 2 to 5 and rows 1 to 3. A
    // failed ASSERT here ends this helper, not the test that called it.
    fxtest::SetRegionEllipse(bitmap, 2, 1, 13, 10);
    const RECT notch{2, 1, 6, 4};
    ASSERT_EQ(PlatSetRegionRect(bitmap, nullptr, &notch, PLAT_REGION_DIFF), RC_SUCCESS);
}

// Frees a handle on exit.
struct Handle {
    // Null until a test fills it. Both calls in the destructor accept null, so a test that stops
    // before getting its handle still cleans up.
    PlatRegionHandle h = nullptr;
    ~Handle() {
        // Release ends the use of the handle but does not free it; the delete that follows does.
        EXPECT_EQ(PlatReleaseHandle(PLAT_HANDLE_REGION, h), RC_SUCCESS);
        EXPECT_EQ(PlatDeleteObject(h), RC_SUCCESS);
    }
};

TEST(RegionHandle, CopyAndSetBackInEveryView) {
    for (int32_t o = 1; o <= 8; ++o) {
        SCOPED_TRACE("orientation " + std::to_string(o));
        // Declared outside the inner block, so the bitmaps and the handle are gone before their
        // blocks are counted.
        fxtest::MemoryCheck memory;
        {
            // Unequal sides make a swap of width and height visible, and the differing depths show
            // that a handle does not depend on the pixel format.
            TestBitmap b(16, 12, 24), other(16, 12, 8);
            ASSERT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, o, 0), RC_SUCCESS);
            ASSERT_EQ(PlatChangeOrientation(nullptr, other.get(), 168, o, 0), RC_SUCCESS);
            SetShape(b.get());
            const std::vector<bool> mask = Mask(b.get());
            Handle saved;
            ASSERT_EQ(PlatGetRegionHandle(b.get(), nullptr, &saved.h), RC_SUCCESS);
            ASSERT_NE(saved.h, nullptr);
            // With the region gone, the mask compared below can only have come from the handle.
            ASSERT_EQ(PlatFreeRegion(b.get()), RC_SUCCESS);
            ASSERT_EQ(PlatSetRegionHandle(b.get(), nullptr, saved.h, 1), RC_SUCCESS);
            EXPECT_EQ(Mask(b.get()), mask);
            // The handle is in view coordinates: another bitmap in the same view
            // gets the same pixels.
            ASSERT_EQ(PlatSetRegionHandle(other.get(), nullptr, saved.h, 1), RC_SUCCESS);
            EXPECT_EQ(Mask(other.get()), mask);
            EXPECT_EQ(Bounds(other.get()), Bounds(b.get()));
        }
        EXPECT_EQ(memory.OutstandingBlocks(), 0);
    }
}

// A move out of the bitmap and back restores the mask exactly; in between
// bounds and masks show only the part inside.
TEST(RegionHandle, MovedOutAndBackRestoresTheRegion) {
    struct Move {
        int32_t dx, dy;
    };
    // Views 1 and 3 keep width and height, 6 and 7 swap them. The first two moves are shorter than
    // the bitmap, the next two push the shape wholly outside, and the last takes both offsets to
    // the limits of 32 bits.
    for (int32_t o : {1, 3, 6, 7})
        for (const Move m : {Move{5, -3}, Move{-9, 4}, Move{40, 0}, Move{0, -100}, Move{INT32_MAX, INT32_MIN}}) {
            SCOPED_TRACE("orientation " + std::to_string(o) + " move " + std::to_string(m.dx) + "," +
                         std::to_string(m.dy));
            TestBitmap b(16, 12, 24);
            ASSERT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, o, 0), RC_SUCCESS);
            SetShape(b.get());
            const std::vector<bool> mask = Mask(b.get());
            const RECT bounds = Bounds(b.get());
            ASSERT_EQ(PlatOffsetRegion(b.get(), nullptr, m.dx, m.dy), RC_SUCCESS);
            const int32_t w = b.width(), h = b.height();
            // Starts inside out, so the first pixel found sets all four edges through min and max.
            RECT expect{w, h, 0, 0};
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    // The pixel that lands on x came from x - dx: with dx = 5, x = 7 came from 2.
                    // In 64 bits because y - INT32_MIN does not fit in 32. The range tests come
                    // before the mask lookup, which would otherwise index outside the vector.
                    const int64_t sx = int64_t{x} - m.dx, sy = int64_t{y} - m.dy;
                    const bool in = sx >= 0 && sy >= 0 && sx < w && sy < h && mask[sy * w + sx];
                    ASSERT_EQ(fxtest::InRegion(b.get(), x, y), in) << x << "," << y;
                    if (in) {
                        expect = RECT{std::min(expect.left, x), std::min(expect.top, y),
                                      std::max(expect.right, x + 1), std::max(expect.bottom, y + 1)};
                    }
                }
            // Nothing was found inside, and the bounds of such a region are reported as all zero.
            if (expect.left >= expect.right) expect = RECT{0, 0, 0, 0};
            EXPECT_EQ(Bounds(b.get()), expect);
            const int64_t back = -int64_t{m.dx}; // INT32_MIN cannot be negated in 32 bits: two steps
            // For dy = INT32_MIN the way back is 2147483648, taken as 1073741824 twice. An odd
            // distance leaves its remainder to the second step: dy = -3 goes back by 1, then by 2.
            ASSERT_EQ(PlatOffsetRegion(b.get(), nullptr, static_cast<int32_t>(back / 2), static_cast<int32_t>(-int64_t{m.dy} / 2)), RC_SUCCESS);
            ASSERT_EQ(PlatOffsetRegion(b.get(), nullptr, static_cast<int32_t>(back - back / 2),
                                       static_cast<int32_t>(-int64_t{m.dy} - (-int64_t{m.dy} / 2))),
                      RC_SUCCESS);
            EXPECT_EQ(Mask(b.get()), mask);
            EXPECT_EQ(Bounds(b.get()), bounds);
        }
}

// A handle taken after a move holds the part outside too: a wider bitmap
// receives all of it.
TEST(RegionHandle, HandleHoldsThePartOutside) {
    TestBitmap small(10, 8, 24), wide(20, 8, 24);
    // Columns 5 to 9, up to the right edge. Moved by 4 they become 9 to 13, of which only column 9
    // is still inside.
    fxtest::SetRegionRect(small.get(), 5, 2, 10, 6);
    ASSERT_EQ(PlatOffsetRegion(small.get(), nullptr, 4, 0), RC_SUCCESS);
    EXPECT_EQ(Bounds(small.get()), (RECT{9, 2, 10, 6}));
    Handle moved;
    ASSERT_EQ(PlatGetRegionHandle(small.get(), nullptr, &moved.h), RC_SUCCESS);
    ASSERT_EQ(PlatSetRegionHandle(wide.get(), nullptr, moved.h, 1), RC_SUCCESS);
    EXPECT_EQ(Bounds(wide.get()), (RECT{9, 2, 14, 6}));
    // A copy of the bitmap keeps the part outside as well.
    TestBitmap copy = small.Clone();
    // Had the clone kept only the visible column 9, the bounds here would be 5 to 6 instead of 5
    // to 10.
    ASSERT_EQ(PlatOffsetRegion(copy.get(), nullptr, -4, 0), RC_SUCCESS);
    EXPECT_EQ(Bounds(copy.get()), (RECT{5, 2, 10, 6}));
    // Puts of a region start write only the part inside.
    {
        fxtest::RowAccess rows(small.get());
        ASSERT_EQ(PlatRowStartRegion(rows.ctx()), RC_SUCCESS);
        // One row of 10 pixels at 3 bytes each. The same buffer is put into all eight rows, so
        // only the region decides what changes.
        std::memset(rows.buffer(), 0xFF, 30);
        for (int32_t y = 0; y < 8; ++y) ASSERT_EQ(rows.Put(y), RC_SUCCESS);
    }
    // Column 9 in rows 2 to 5 turns white; the other pixels keep the zeros the bitmap began with.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 10; ++x)
            ASSERT_EQ(small.Sample(x, y), (x == 9 && y >= 2 && y < 6) ? 255u : 0u) << x << "," << y;
}

TEST(RegionHandle, ModeZeroIntersectsOrAttaches) {
    TestBitmap source(12, 10, 24), b(12, 10, 24), bare(12, 10, 24);
    fxtest::SetRegionRect(source.get(), 2, 2, 8, 8);
    Handle h;
    ASSERT_EQ(PlatGetRegionHandle(source.get(), nullptr, &h.h), RC_SUCCESS);
    fxtest::SetRegionEllipse(b.get(), 4, 0, 12, 10);
    // Both masks are taken first, because the next call replaces the region of b with the
    // intersection.
    const std::vector<bool> ellipse = Mask(b.get()), rect = Mask(source.get());
    ASSERT_EQ(PlatSetRegionHandle(b.get(), nullptr, h.h, 0), RC_SUCCESS);
    const std::vector<bool> both = Mask(b.get());
    for (size_t i = 0; i < both.size(); ++i) ASSERT_EQ(both[i], ellipse[i] && rect[i]) << i;
    // Without a region the whole bitmap counts as inside, so intersecting leaves exactly the
    // handle's shape. The handle was already used above and is unchanged by that.
    ASSERT_EQ(PlatSetRegionHandle(bare.get(), nullptr, h.h, 0), RC_SUCCESS);
    EXPECT_TRUE(PlatBitmapHasRegion(bare.get()));
    EXPECT_EQ(Mask(bare.get()), rect);
}

// A handle of a bitmap without a region stands for everything.
TEST(RegionHandle, NoRegionIsTheWholePlane) {
    TestBitmap none(6, 5, 24), b(6, 5, 24);
    Handle all;
    ASSERT_EQ(PlatGetRegionHandle(none.get(), nullptr, &all.h), RC_SUCCESS);
    ASSERT_NE(all.h, nullptr);
    // Moving a missing region succeeds and must not create one.
    EXPECT_EQ(PlatOffsetRegion(none.get(), nullptr, 3, 3), RC_SUCCESS);
    EXPECT_FALSE(PlatBitmapHasRegion(none.get()));
    fxtest::SetRegionRect(b.get(), 1, 1, 3, 3);
    const std::vector<bool> mask = Mask(b.get());
    // Intersecting with everything changes nothing, while replacing with everything, further down,
    // removes the region altogether.
    ASSERT_EQ(PlatSetRegionHandle(b.get(), nullptr, all.h, 0), RC_SUCCESS);
    EXPECT_EQ(Mask(b.get()), mask);
    ASSERT_EQ(PlatSetRegionHandle(b.get(), nullptr, all.h, 1), RC_SUCCESS);
    EXPECT_FALSE(PlatBitmapHasRegion(b.get()));
}

TEST(RegionHandle, RefusalsAndFailuresKeepTheRegion) {
    TestBitmap b(12, 10, 24);
    SetShape(b.get());
    const std::vector<bool> mask = Mask(b.get());
    // Created after the region is set, so the blocks b already holds are not counted and zero is
    // expected while the region still exists.
    fxtest::MemoryCheck memory;
    PlatRegionHandle h = nullptr;
    // Any address will do: the calls refuse a second argument that is not null.
    const int dummy = 0;
    EXPECT_EQ(PlatGetRegionHandle(b.get(), nullptr, nullptr), RC_NULL_ARGUMENT);
    EXPECT_EQ(PlatGetRegionHandle(nullptr, nullptr, &h), RC_NULL_ARGUMENT);
    EXPECT_EQ(PlatGetRegionHandle(b.get(), &dummy, &h), PLAT_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(PlatOffsetRegion(b.get(), &dummy, 1, 1), PLAT_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(h, nullptr);
    // Each allocation of each operation failing in turn.
    for (int64_t n = 1; n <= 3; ++n) {
        fxtest::ArmedFault fault(fx::diag::Fault::Alloc, n);
        const int rc = PlatGetRegionHandle(b.get(), nullptr, &h);
        if (rc == RC_SUCCESS) break;
        EXPECT_EQ(rc, RC_OUT_OF_MEMORY);
        EXPECT_EQ(h, nullptr);
    }
    for (int64_t n = 1; n <= 2; ++n) {
        // The new position must be complete before the old region is given up, or a failure at the
        // second allocation would lose the mask checked below.
        fxtest::ArmedFault fault(fx::diag::Fault::Alloc, n);
        EXPECT_EQ(PlatOffsetRegion(b.get(), nullptr, 20, 1), RC_OUT_OF_MEMORY) << n;
    }
    EXPECT_EQ(Mask(b.get()), mask);
    EXPECT_EQ(memory.OutstandingBlocks(), 0);

    ASSERT_EQ(PlatGetRegionHandle(b.get(), nullptr, &h), RC_SUCCESS);
    EXPECT_EQ(memory.OutstandingBlocks(), 2); // the handle and its shape, in the account
    for (int64_t n = 1; n <= 2; ++n) {
        fxtest::ArmedFault fault(fx::diag::Fault::Alloc, n);
        EXPECT_EQ(PlatSetRegionHandle(b.get(), nullptr, h, 1), RC_OUT_OF_MEMORY) << n;
    }
    EXPECT_EQ(PlatSetRegionHandle(b.get(), nullptr, nullptr, 1), RC_NULL_ARGUMENT);
    EXPECT_EQ(PlatSetRegionHandle(b.get(), nullptr, h, 2), PLAT_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(PlatSetRegionHandle(b.get(), &dummy, h, 1), PLAT_ERR_INVALID_ARGUMENT);
    // Real, aligned memory that was never made as an object, so a check that reads the bytes has
    // something valid to read.
    uint64_t notAnObject[8] = {};
    EXPECT_EQ(PlatSetRegionHandle(b.get(), nullptr, reinterpret_cast<PlatRegionHandle>(notAnObject), 1),
              PLAT_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(PlatDeleteObject(notAnObject), PLAT_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(Mask(b.get()), mask);

    // The wrong kind is refused without ending the use of h, which is still released normally
    // below.
    EXPECT_EQ(PlatReleaseHandle(2, h), PLAT_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(PlatReleaseHandle(PLAT_HANDLE_REGION, nullptr), RC_SUCCESS);
    EXPECT_EQ(PlatReleaseHandle(PLAT_HANDLE_REGION, h), RC_SUCCESS);
    EXPECT_EQ(PlatSetRegionHandle(b.get(), nullptr, h, 1), PLAT_ERR_BAD_STATE); // its use has ended
    EXPECT_EQ(PlatDeleteObject(h), RC_SUCCESS);
    EXPECT_EQ(PlatDeleteObject(nullptr), RC_SUCCESS);
    EXPECT_EQ(memory.OutstandingBlocks(), 0);
}

// The drawing layer's objects share PlatDeleteObject, which refuses one
// still selected into a device context.
TEST(DeleteObject, RefusesAnObjectStillSelected) {
    fxtest::MemoryCheck memory;
    fx::plat::ObjectHeader *pen = fx::plat::NewObject(fx::plat::ObjectKind::Pen, sizeof(fx::plat::ObjectHeader));
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(fx::plat::ObjectFrom(pen, fx::plat::ObjectKind::Region), nullptr);
    EXPECT_EQ(PlatReleaseHandle(PLAT_HANDLE_REGION, reinterpret_cast<PlatRegionHandle>(pen)), PLAT_ERR_INVALID_ARGUMENT);
    // Set by hand; no device context is involved.
    pen->selections = 1;
    EXPECT_EQ(PlatDeleteObject(pen), PLAT_ERR_BAD_STATE);
    // The refused delete must leave the pen allocated, since the next line writes to it again.
    EXPECT_EQ(memory.OutstandingBlocks(), 1);
    pen->selections = 0;
    EXPECT_EQ(PlatDeleteObject(pen), RC_SUCCESS);
    EXPECT_EQ(memory.OutstandingBlocks(), 0);
}

} // namespace
