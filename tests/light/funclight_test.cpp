// Functional light: checks, the model flags (the first wins), the
// orientation set for the model and restored, and a model's error passed
// on.
#include <gtest/gtest.h>

#include "support/effect_checks.h"
#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;
using fxtest::kBgr24;

namespace {

// The initialiser is positional, so its values must stay in the field order of
// FunctionalLightParams. Flags are the one thing that varies; a test that needs a bad field
// overwrites it afterwards.
FunctionalLightParams Params(uint32_t flags) {
    return {sizeof(FunctionalLightParams), 6, 4, 9, 5, 3000, 150, 70, 20, 0x40A0FF, 0, flags};
}

TEST(FunctionalLight, ChecksInOrder) {
    struct Case {
        const char *what;
        int32_t bits, order;
        uint32_t structSize, extraFlags, paramsSize;
        int expected;
    };
    // Each failing row keeps the faults that later rows are about, so its code shows which check
    // runs first. The first row has all four faults, and each row after it repairs one more.
    const Case cases[] = {
        {"size first", 32, 2, 100, 0x200, 40, RC_WRONG_STRUCT_SIZE},
        {"grey 32", 32, 2, 168, 0x200, 40, RC_GRAY32_NOT_SUPPORTED},
        {"storage kind", 24, 1, 168, 0x200, 40, RC_STORAGE_NOT_SUPPORTED},
        {"record size", 24, 1, 168, 0, 40, RC_WRONG_STRUCT_SIZE},
        {"fine", 24, 1, 168, 0, 48, RC_SUCCESS},
    };
    for (const Case &c : cases) {
        FunctionalLightParams p = Params(FUNCTIONAL_LIGHT_MODEL_1);
        // Only the size the record claims is changed; the memory behind it stays a full
        // FunctionalLightParams.
        p.structSize = c.paramsSize;
        const fxtest::Damaged d{12, 8, Depth{"", c.bits, c.order}, 2, c.structSize, c.extraFlags, 3};
        const auto call = [&](BitmapRecord *b) { return Fx_FunctionalLightBitmap(b, &p); };
        EXPECT_EQ(fxtest::CallDamaged(d, call, c.what).code, c.expected) << c.what;
    }
    TestBitmap b(4, 4, 24);
    const FunctionalLightParams p = Params(FUNCTIONAL_LIGHT_MODEL_1);
    // In each call the other argument is valid, so the code can come only from the null one.
    EXPECT_EQ(Fx_FunctionalLightBitmap(nullptr, &p), RC_NULL_ARGUMENT);
    EXPECT_EQ(Fx_FunctionalLightBitmap(b.get(), nullptr), RC_NULL_ARGUMENT);
}

// Which model runs: the first set flag in the order 1, 2, 3; none is an
// error that leaves the picture and restores the orientation.
TEST(FunctionalLight, FlagsPickTheModel) {
    struct Case {
        uint32_t flags;
        int model; // 0: none
    };
    // Bits 0x1000, 0x2000 and 0x4000 stand for models 1, 2 and 3. Thus 0x6000 has the bits of 2
    // and 3 and gives 2, while 0x4FFF and 0x0FFF show that the low twelve bits select nothing.
    const Case cases[] = {{0x1000, 1}, {0x3000, 1}, {0x7000, 1}, {0x2000, 2}, {0x6000, 2},
                          {0x4000, 3}, {0x4FFF, 3}, {0x0FFF, 0}, {0x8000, 0}};
    using Model = int(FX_API *)(BitmapRecord *, const FunctionalLightParams *);
    // Indexed by Case::model. The null at 0 is not called, because rows without a model leave the
    // loop body first.
    const Model models[] = {nullptr, &PlatFunctionalLight1, &PlatFunctionalLight2, &PlatFunctionalLight3};
    for (const Case &c : cases) {
        TestBitmap b = TestBitmap::Card(24, 16, kBgr24);
        ASSERT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, 6, 0), RC_SUCCESS);
        // Taken after the orientation change, so the comparison covers the light call alone.
        const auto before = b.StoredBytes();
        const FunctionalLightParams p = Params(c.flags);
        const int rc = Fx_FunctionalLightBitmap(b.get(), &p);
        // Checked ahead of the branch, so it holds for the error rows as well as the successful
        // ones.
        EXPECT_EQ(b->viewOrientation, 6) << std::hex << c.flags;
        if (c.model == 0) {
            EXPECT_EQ(rc, RC_BAD_PARAMETER) << std::hex << c.flags;
            EXPECT_EQ(b.StoredBytes(), before) << std::hex << c.flags;
            continue;
        }
        EXPECT_EQ(rc, RC_SUCCESS);
        // The model ran on the orientation-1 view.
        TestBitmap expected = TestBitmap::Card(24, 16, kBgr24);
        ASSERT_EQ(models[c.model](expected.get(), &p), RC_SUCCESS);
        EXPECT_EQ(b.StoredBytes(), expected.StoredBytes()) << std::hex << c.flags;
    }
}

TEST(FunctionalLight, ModelErrorsArePassedOnWithTheOrientationBack) {
    TestBitmap b = TestBitmap::Card(10, 8, kBgr24);
    ASSERT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, 8, 0), RC_SUCCESS);
    const auto before = b.StoredBytes();
    FunctionalLightParams p = Params(FUNCTIONAL_LIGHT_MODEL_3);
    // The model flag is valid, so the refusal comes from the parameter and not from the choice of
    // model.
    p.falloff = 101;
    EXPECT_EQ(Fx_FunctionalLightBitmap(b.get(), &p), RC_BAD_PARAMETER);
    EXPECT_EQ(b->viewOrientation, 8);
    EXPECT_EQ(b.StoredBytes(), before);
    // The recorder supplies -31, which must come back unchanged. Pixels are not compared here,
    // only the code and the orientation.
    fxtest::ProgressRecorder recorder(2, -31);
    const FunctionalLightParams q = Params(FUNCTIONAL_LIGHT_MODEL_2);
    EXPECT_EQ(Fx_FunctionalLightBitmap(b.get(), &q), -31);
    EXPECT_EQ(b->viewOrientation, 8);
}

} // namespace
