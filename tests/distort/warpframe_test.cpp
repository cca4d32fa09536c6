// The warp frame's mirrored columns: the distances from the centre's
// column visit every column of the rectangle exactly once, wherever the
// centre lies (the effects accept it up to one pixel outside).
#include <gtest/gtest.h>

#include <vector>

#include "distort/warpframe.h"

namespace {

TEST(MirroredColumns, EveryColumnOnceForAnyCentre) {
    struct Case {
        const char *what;
        RECT rect;
    };
    const Case cases[] = {
        {"one column", {4, 0, 5, 1}},
        {"two columns", {0, 0, 2, 1}},
        {"odd width, offset", {3, 0, 10, 1}},
        {"even width", {0, 0, 8, 1}},
        {"wider than a run", {5, 0, 5 + 3 * fx::kWarpRun + 7, 1}},
    };
    for (const Case &c : cases)
        for (int32_t cx = c.rect.left - 1; cx <= c.rect.right; ++cx) {
            SCOPED_TRACE(::testing::Message() << c.what << ", centre column " << cx);
            const fx::MirroredColumns columns(c.rect, cx);
            std::vector<int> seen(static_cast<size_t>(c.rect.right - c.rect.left), 0);
            for (int64_t k = columns.first; k <= columns.last; ++k) {
                int32_t xs[2];
                const int32_t n = fx::MirroredColumns::Columns(c.rect, cx, k, xs);
                ASSERT_GE(n, 1) << "distance " << k << " holds no column";
                for (int32_t i = 0; i < n; ++i) {
                    ASSERT_GE(xs[i], c.rect.left);
                    ASSERT_LT(xs[i], c.rect.right);
                    EXPECT_EQ(xs[i] > cx ? xs[i] - cx : cx - xs[i], k);
                    ++seen[static_cast<size_t>(xs[i] - c.rect.left)];
                }
            }
            for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], 1) << "column " << c.rect.left + i;
        }
}

} // namespace
