// Coloured balls: checks in order, the templates, the background types, the
// first ball replayed from the generator, the height test, grey colours,
// the fourth sample, progress and regions.
#include <gtest/gtest.h>

#include <vector>

#include "support/host.h"
#include "texture/balls.h"

using fxtest::Depth;
using fxtest::TestBitmap;

namespace {

const Depth kGray8{"gray8", 8, PLAT_ORDER_GRAY};
const Depth kGray12{"gray12", 12, PLAT_ORDER_GRAY};
const Depth kBgr24{"bgr24", 24, PLAT_ORDER_BGR};
const Depth kBgr32{"bgr32", 32, PLAT_ORDER_BGR};
const Depth kBgr48{"bgr48", 48, PLAT_ORDER_BGR};

constexpr uint32_t kImage = BALLS_IMAGE_BACKGROUND | BALLS_INTERSECT | BALLS_BLEND;

struct Call {
    int32_t count = 1, radius = 3;
    uint32_t radiusVariation = 0;
    int32_t lightAngle = 22500;
    uint32_t highlight = 0xFFFFFF, back1 = 0x0000FF, back2 = 0x00FF00;
    std::vector<uint32_t> colors = {0x30A0F0};
    uint32_t intensity = 200, intensityVariation = 0;
    int32_t backFrequency = 100;
    uint32_t flags = kImage;
    bool nullColors = false;

    int Run(BitmapRecord *b) const {
        return Fx_ColoredBallsBitmap(b, count, radius, radiusVariation, lightAngle, highlight, back1, back2,
                                     nullColors ? nullptr : colors.data(), static_cast<uint32_t>(colors.size()),
                                     intensity, intensityVariation, backFrequency, flags);
    }
};

TEST(ColoredBalls, ChecksInOrderChangeNothing) {
    struct Case {
        const char *what;
        Depth depth;
        uint32_t structSize, extraFlags;
        Call call;
        int expected;
    };
    const auto with = [](auto change) {
        Call c;
        change(c);
        return c;
    };
    const Case cases[] = {
        {"size first", {"g32", 32, 2}, 100, 0x200, with([](Call &c) { c.radius = 0; }), RC_WRONG_STRUCT_SIZE},
        {"grey 32", {"g32", 32, 2}, 168, 0x200, with([](Call &c) { c.radius = 0; }), RC_GRAY32_NOT_SUPPORTED},
        {"storage kind", kBgr24, 168, 0x200, with([](Call &c) { c.radius = 0; }), RC_STORAGE_NOT_SUPPORTED},
        {"radius 0", kBgr24, 168, 0, with([](Call &c) { c.radius = 0; }), RC_BAD_PARAMETER},
        {"radius -1", kBgr24, 168, 0, with([](Call &c) { c.radius = -1; }), RC_BAD_PARAMETER},
        {"radius variation 101", kBgr24, 168, 0, with([](Call &c) { c.radiusVariation = 101; }), RC_BAD_PARAMETER},
        {"intensity variation 101", kBgr24, 168, 0, with([](Call &c) { c.intensityVariation = 101; }),
         RC_BAD_PARAMETER},
        {"null colours", kBgr24, 168, 0, with([](Call &c) { c.nullColors = true; }), RC_BAD_PARAMETER},
        {"no colours", kBgr24, 168, 0, with([](Call &c) { c.colors.clear(); }), RC_BAD_PARAMETER},
        {"no background", kBgr24, 168, 0, with([](Call &c) { c.flags = BALLS_INTERSECT | BALLS_BLEND; }),
         RC_BAD_PARAMETER},
        {"two backgrounds", kBgr24, 168, 0, with([](Call &c) { c.flags |= 0x300; }), RC_BAD_PARAMETER},
        {"depth group 0x30", kBgr24, 168, 0, with([](Call &c) { c.flags |= BALLS_OVERLAP; }), RC_BAD_PARAMETER},
        {"colour group 0x3000", kBgr24, 168, 0, with([](Call &c) { c.flags |= BALLS_TINT; }), RC_BAD_PARAMETER},
        {"type 6", kBgr24, 168, 0,
         with([](Call &c) { c.flags = BALLS_GENERATED_BACKGROUND | 6 | BALLS_OVERLAP | BALLS_TINT; }),
         RC_BAD_PARAMETER},
        {"type 0", kBgr24, 168, 0,
         with([](Call &c) { c.flags = BALLS_GENERATED_BACKGROUND | BALLS_OVERLAP | BALLS_TINT; }), RC_BAD_PARAMETER},
        {"type ignored on the image", kBgr24, 168, 0, with([](Call &c) { c.flags |= 6; }), RC_SUCCESS},
        {"flags before intensity", kBgr24, 168, 0,
         with([](Call &c) { c.flags = 0; c.intensity = 1u << 20; }), RC_BAD_PARAMETER},
        {"intensity 255 on grey 8", kGray8, 168, 0, with([](Call &c) { c.intensity = 255; }), RC_SUCCESS},
        {"intensity 256 on grey 8", kGray8, 168, 0, with([](Call &c) { c.intensity = 256; }), RC_BAD_PARAMETER},
        {"intensity 65535 on 48", kBgr48, 168, 0, with([](Call &c) { c.intensity = 65535; }), RC_SUCCESS},
        {"intensity 65536 on 48", kBgr48, 168, 0, with([](Call &c) { c.intensity = 65536; }), RC_BAD_PARAMETER},
        {"intensity 4095 on 12", kGray12, 168, 0, with([](Call &c) { c.intensity = 4095; }), RC_SUCCESS},
        {"intensity 4096 on 12", kGray12, 168, 0, with([](Call &c) { c.intensity = 4096; }), RC_BAD_PARAMETER},
        {"huge radius", kBgr24, 168, 0, with([](Call &c) { c.radius = 1 << 30; }), RC_OUT_OF_MEMORY},
        {"huge variation", kBgr24, 168, 0, with([](Call &c) { c.radius = 30000; c.radiusVariation = 100; }),
         RC_OUT_OF_MEMORY},
    };
    EXPECT_EQ(Call{}.Run(nullptr), RC_NULL_ARGUMENT);
    for (const Case &c : cases) {
        TestBitmap b(6, 5, c.depth);
        if (c.depth.bitsPerPixel != 32 || c.depth.colorOrder != 2) b.FillNoise(4);
        const auto before = b.StoredBytes();
        b->structSize = c.structSize;
        b->flags |= c.extraFlags;
        fxtest::MemoryCheck memory;
        EXPECT_EQ(c.call.Run(b.get()), c.expected) << c.what;
        b->structSize = 168;
        b->flags &= ~c.extraFlags;
        EXPECT_EQ(memory.OutstandingBlocks(), 0) << c.what;
        if (c.expected != RC_SUCCESS) {
            EXPECT_EQ(b.StoredBytes(), before) << c.what;
        }
    }
}

std::vector<uint16_t> Mask(int32_t rho) {
    std::vector<uint16_t> m(static_cast<size_t>((2 * rho + 1) * (2 * rho + 1)));
    fx::balls::BuildMask(rho, m.data());
    return m;
}

TEST(BallTemplates, MaskRimHeightAndShade) {
    // Radius 1: a plus of five full cells.
    EXPECT_EQ(Mask(1), (std::vector<uint16_t>{0, 255, 0, 255, 255, 255, 0, 255, 0}));
    // Radius 2: the circle crosses row 1 at sqrt(3) = 1.732, so cells (2, 1)
    // and the seven mirror cells take 0.732 x 255; (1, 1) is inside.
    const auto m2 = Mask(2);
    const fx::balls::BallTemplate t2{2};
    EXPECT_EQ(m2[t2.Cell(1, 1)], 255);
    for (const auto &[a, b] : {std::pair{2, 1}, {1, 2}, {-2, -1}, {-1, 2}}) EXPECT_EQ(m2[t2.Cell(a, b)], 186);
    EXPECT_EQ(m2[t2.Cell(2, 2)], 0);
    for (int32_t rho : {3, 7, 20}) {
        const auto m = Mask(rho);
        const fx::balls::BallTemplate t{rho};
        for (int32_t a = -rho; a <= rho; ++a)
            for (int32_t b = -rho; b <= rho; ++b) {
                EXPECT_EQ(m[t.Cell(a, b)], m[t.Cell(-b, a)]) << rho; // a quarter turn
                if (a * a + b * b <= rho * rho) {
                    EXPECT_EQ(m[t.Cell(a, b)], 255);
                }
            }
        std::vector<uint16_t> height(m.size()), shade(m.size());
        fx::balls::BuildHeight(rho, m.data(), height.data());
        EXPECT_EQ(height[t.Cell(0, 0)], 254);
        EXPECT_EQ(height[t.Cell(rho, 0)], 0);
        // Light from +x: the +x side is lit, the -x side dark.
        fx::balls::BuildShade(rho, {0, 255}, m.data(), shade.data());
        EXPECT_GT(shade[t.Cell(0, rho / 2)], shade[t.Cell(0, 0)]) << rho;
        EXPECT_GT(shade[t.Cell(0, rho / 2)], 80) << rho;
        EXPECT_EQ(shade[t.Cell(0, -rho + 1)], 0) << rho;
    }
    // The light (at 1.5 radii, 45 degrees up) stands below the top of odd
    // balls: their centre is unlit.
    for (int32_t rho : {1, 3, 5}) {
        const auto m = Mask(rho);
        std::vector<uint16_t> shade(m.size());
        fx::balls::BuildShade(rho, {4500, 65535}, m.data(), shade.data());
        EXPECT_EQ(shade[fx::balls::BallTemplate{rho}.Cell(0, 0)], 0) << rho;
    }
    fx::balls::ProductTable table;
    ASSERT_EQ(table.Build(), RC_SUCCESS);
    EXPECT_EQ(table(255, 200), 200u);
    EXPECT_EQ(table(100, 128), 50u);
    EXPECT_EQ(table.Blend(255, 0, 128), 128);
}

TEST(ColoredBalls, NoBallsOnTheImageKeepTheImage) {
    for (const Depth &d : fxtest::kEffectDepths) {
        TestBitmap b = TestBitmap::Card(13, 9, d);
        const auto before = b.StoredBytes();
        Call c;
        c.count = 0;
        EXPECT_EQ(c.Run(b.get()), RC_SUCCESS) << d.name;
        EXPECT_EQ(b.StoredBytes(), before) << d.name;
    }
}

// Replays the draws of a one-template call: x, y, template, colour, level.
struct Draws {
    int32_t x, y;
    uint32_t c;
    int32_t v;
};
Draws Replay(int32_t w, int32_t h, uint32_t colours) {
    Draws d{};
    d.x = PlatRand() % w;
    d.y = PlatRand() % h;
    (void)PlatRand();
    d.c = static_cast<uint32_t>(PlatRand()) % colours;
    d.v = PlatRand() % 201;
    return d;
}

TEST(ColoredBalls, SeededCallsRepeatAndTheFirstCentreIsItsBaseColour) {
    for (int32_t rho : {1, 3, 5}) {
        TestBitmap b = TestBitmap::Card(30, 20, kBgr24);
        const TestBitmap original = b.Clone();
        Call c;
        c.radius = rho;
        c.colors = {0x3060C0, 0x00FF00, 0xFF0000};
        PlatSrand(77);
        ASSERT_EQ(c.Run(b.get()), RC_SUCCESS);
        PlatSrand(77);
        const Draws d = Replay(30, 20, 3);
        // Blend at level 200: (200 x P + 55 x S) / 255 per channel.
        const uint32_t entry = c.colors[d.c];
        const uint32_t palette[3] = {(entry >> 16) & 0xFF, (entry >> 8) & 0xFF, entry & 0xFF};
        for (int32_t s = 0; s < 3; ++s)
            EXPECT_EQ(b.Sample(d.x, d.y, s), (200 * palette[s] + 55 * original.Sample(d.x, d.y, s)) / 255)
                << rho << " " << s;
        TestBitmap again = original.Clone();
        PlatSrand(77);
        ASSERT_EQ(c.Run(again.get()), RC_SUCCESS);
        EXPECT_EQ(again.StoredBytes(), b.StoredBytes());
        EXPECT_NE(b.StoredBytes(), original.StoredBytes());
    }
}

// In a one-pixel rectangle every ball is centred on the same pixel. With the
// height test the first ball's body stays (255 beats every height) and the
// later ones only add their highlight; without it the last ball's body wins.
TEST(ColoredBalls, HeightTestKeepsTheFirstCentre) {
    const std::vector<uint32_t> colours = {0x0000FF, 0x00FF00, 0xFF0000, 0x808080};
    const auto run = [&](uint32_t depthFlag, int32_t rho, uint32_t *first, uint32_t *last) {
        TestBitmap b(5, 5, kGray8);
        b.FillNoise(9);
        const uint32_t source = b.Sample(2, 2);
        fxtest::SetRegionRect(b.get(), 2, 2, 3, 3);
        Call c;
        c.count = 6;
        c.radius = rho;
        c.colors = colours;
        c.intensity = 255;
        c.flags = BALLS_IMAGE_BACKGROUND | depthFlag | BALLS_BLEND;
        PlatSrand(5);
        EXPECT_EQ(c.Run(b.get()), RC_SUCCESS);
        PlatSrand(5);
        std::vector<uint32_t> levels;
        for (int i = 0; i < 6; ++i) {
            const uint32_t e = colours[Replay(1, 1, 4).c];
            levels.push_back((5 * ((e >> 8) & 0xFF) + 2 * (e & 0xFF) + ((e >> 16) & 0xFF) + 4) / 8);
        }
        (void)source; // level 255 blends the palette colour alone
        *first = levels.front();
        *last = levels.back();
        return b.Sample(2, 2);
    };
    uint32_t first, last;
    EXPECT_EQ(run(BALLS_INTERSECT, 1, &first, &last), first);
    EXPECT_EQ(run(BALLS_OVERLAP, 1, &first, &last), last);
    ASSERT_NE(first, last);
    // Radius 2 lights its centre: each later highlight blends white over it.
    const auto m = Mask(2);
    std::vector<uint16_t> shade(m.size());
    fx::balls::BuildShade(2, {22500, 255}, m.data(), shade.data());
    const uint32_t s = shade[fx::balls::BallTemplate{2}.Cell(0, 0)];
    ASSERT_GT(s, 0u);
    fx::balls::ProductTable t;
    ASSERT_EQ(t.Build(), RC_SUCCESS);
    uint32_t expected = 0;
    const uint32_t got = run(BALLS_INTERSECT, 2, &first, &last);
    expected = t.Blend(255, first, s);
    for (int i = 1; i < 6; ++i) expected = t.Blend(255, expected, s);
    EXPECT_EQ(got, expected);
}

TEST(ColoredBalls, GeneratedBackgrounds) {
    // No balls: the background alone. Rings: backColor1 at the centre,
    // backColor2 from the half diagonal out (the corners).
    for (const Depth &d : {kBgr24, kBgr48, kGray8}) {
        TestBitmap b = TestBitmap::Card(20, 12, d);
        Call c;
        c.count = 0;
        c.back1 = 0x102030;
        c.back2 = 0xC0B0A0;
        c.flags = BALLS_GENERATED_BACKGROUND | BALLS_BACK_RINGS | BALLS_OVERLAP | BALLS_TINT;
        ASSERT_EQ(c.Run(b.get()), RC_SUCCESS);
        const uint32_t scale = d.bitsPerPixel == 48 ? 257 : 1;
        if (d.colorOrder == PLAT_ORDER_GRAY) {
            EXPECT_EQ(b.Sample(10, 6), (5 * 0x20 + 2 * 0x30 + 0x10 + 4) / 8);
            EXPECT_EQ(b.Sample(0, 0), (5 * 0xB0 + 2 * 0xA0 + 0xC0 + 4) / 8);
            continue;
        }
        EXPECT_EQ(b.Sample(10, 6, 0), 0x10 * scale) << d.name;
        EXPECT_EQ(b.Sample(10, 6, 2), 0x30 * scale) << d.name;
        EXPECT_EQ(b.Sample(0, 0, 0), 0xC0 * scale) << d.name;
        EXPECT_EQ(b.Sample(0, 0, 2), 0xA0 * scale) << d.name;
    }
    // Plain: every pixel backColor1. Bands along x with one half period:
    // backColor1 at the left edge, backColor2 towards the right.
    TestBitmap b = TestBitmap::Card(16, 4, kBgr24);
    Call c;
    c.count = 0;
    c.flags = BALLS_GENERATED_BACKGROUND | BALLS_BACK_PLAIN | BALLS_OVERLAP | BALLS_TINT;
    ASSERT_EQ(c.Run(b.get()), RC_SUCCESS);
    for (int32_t x = 0; x < 16; ++x) EXPECT_EQ(b.Sample(x, 3, 2), 0xFFu);
    c.flags = BALLS_GENERATED_BACKGROUND | BALLS_BACK_BANDS_X | BALLS_OVERLAP | BALLS_TINT;
    c.backFrequency = 0;
    ASSERT_EQ(c.Run(b.get()), RC_SUCCESS);
    EXPECT_EQ(b.Sample(0, 0, 2), 0xFFu);
    EXPECT_EQ(b.Sample(0, 0, 1), 0u);
    EXPECT_GT(b.Sample(15, 0, 1), 250u);
}

TEST(ColoredBalls, GreyLevelsAndTheFourthSample) {
    // Pure green on grey: (5 x 255 + 4) / 8 = 159 at a ball's unlit centre.
    TestBitmap g(9, 9, kGray8);
    g.FillNoise(2);
    fxtest::SetRegionRect(g.get(), 4, 4, 5, 5);
    Call c;
    c.radius = 1;
    c.colors = {0x00FF00};
    c.intensity = 255;
    ASSERT_EQ(c.Run(g.get()), RC_SUCCESS);
    EXPECT_EQ(g.Sample(4, 4), 159u);

    TestBitmap b = TestBitmap::Card(24, 16, kBgr32);
    std::vector<uint32_t> fourth;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 24; ++x) fourth.push_back(b.Sample(x, y, 3));
    const auto before = b.StoredBytes();
    Call many;
    many.count = 40;
    many.flags = BALLS_GENERATED_BACKGROUND | BALLS_BACK_ELLIPSES | BALLS_OVERLAP | BALLS_TINT;
    ASSERT_EQ(many.Run(b.get()), RC_SUCCESS);
    EXPECT_NE(b.StoredBytes(), before);
    size_t i = 0;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 24; ++x) EXPECT_EQ(b.Sample(x, y, 3), fourth[i++]);
}

TEST(ColoredBalls, RegionRectangleProgressAndEmptyRectangle) {
    // Pixels outside the region's bounds never change; the bounds are
    // written whole.
    TestBitmap b = TestBitmap::Card(20, 16, kBgr24);
    const TestBitmap original = b.Clone();
    fxtest::SetRegionEllipse(b.get(), 4, 3, 15, 12);
    Call c;
    c.count = 30;
    c.flags = BALLS_GENERATED_BACKGROUND | BALLS_BACK_PLAIN | BALLS_OVERLAP | BALLS_BLEND;
    fxtest::ProgressRecorder recorder;
    ASSERT_EQ(c.Run(b.get()), RC_SUCCESS);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            const bool inside = x >= 4 && x < 15 && y >= 3 && y < 12;
            if (!inside) {
                EXPECT_EQ(b.Sample(x, y, 1), original.Sample(x, y, 1)) << x << "," << y;
            }
        }
    EXPECT_NE(b.Sample(4, 3, 2), original.Sample(4, 3, 2)); // a corner outside the ellipse
    ASSERT_FALSE(recorder.percents().empty());
    EXPECT_EQ(recorder.percents().back(), 100);
    for (size_t i = 1; i < recorder.percents().size(); ++i)
        EXPECT_GT(recorder.percents()[i], recorder.percents()[i - 1]);

    // A cancel stops it with the callback's code.
    {
        TestBitmap x = TestBitmap::Card(20, 16, kBgr24);
        fxtest::ProgressRecorder stop(3, -42);
        fxtest::MemoryCheck memory;
        EXPECT_EQ(c.Run(x.get()), -42);
        EXPECT_EQ(memory.OutstandingBlocks(), 0);
    }

    // An empty rectangle: nothing drawn, nothing written, no draws.
    TestBitmap e = TestBitmap::Card(8, 8, kBgr24);
    const uint8_t none[64] = {};
    ASSERT_EQ(PlatSetRegionMask(e.get(), nullptr, none, 8, PLAT_REGION_SET), RC_SUCCESS);
    const auto before = e.StoredBytes();
    PlatSrand(3);
    EXPECT_EQ(c.Run(e.get()), RC_SUCCESS);
    EXPECT_EQ(e.StoredBytes(), before);
    const int next = PlatRand();
    PlatSrand(3);
    EXPECT_EQ(PlatRand(), next);
}

} // namespace

namespace {

// A status callback that draws from the generator at every report, and can
// stop the effect at its nth call.
struct Drawing {
    std::vector<int> seen;
    size_t stopAt = 0;
    static int FX_API Callback(int32_t, void *user) {
        auto *d = static_cast<Drawing *>(user);
        d->seen.push_back(PlatRand());
        return d->stopAt != 0 && d->seen.size() == d->stopAt ? -5 : RC_SUCCESS;
    }
};

// The draws interleave with the reports in the documented order: a callback
// that draws numbers (or stops the effect) finds the generator where drawing
// ball by ball leaves it: 5 draws a ball, the callback's draw after each
// ball from the second on (71 balls: a new percentage every ball), after
// the one template's report; one row gives no reading or writing reports.
TEST(ColoredBalls, ACallbackThatDrawsSeesTheBallByBallSequence) {
    for (size_t stop : {size_t{0}, size_t{9}}) {
        TestBitmap b = TestBitmap::Card(40, 1, kBgr24);
        Call c;
        c.count = 71;
        c.radius = 2;
        Drawing drawing;
        drawing.stopAt = stop;
        PlatStatusCallback old = nullptr;
        void *oldUser = nullptr;
        PlatExchangeStatusCallback(Drawing::Callback, &drawing, &old, &oldUser);
        PlatSrand(99);
        const int rc = c.Run(b.get());
        const int after = PlatRand();
        PlatExchangeStatusCallback(old, oldUser, nullptr, nullptr);
        PlatSrand(99);
        std::vector<int> expected;
        int next = 0;
        expected.push_back(PlatRand()); // the template's report
        for (int n = 0; n < 71; ++n) {
            for (int i = 0; i < 5; ++i) PlatRand();
            if (n == 0) continue;
            expected.push_back(PlatRand());
            if (stop != 0 && expected.size() == stop) break;
        }
        next = PlatRand();
        if (stop == 0) {
            EXPECT_EQ(rc, RC_SUCCESS);
        } else {
            EXPECT_EQ(rc, -5);
        }
        EXPECT_EQ(drawing.seen, expected) << stop;
        EXPECT_EQ(after, next) << stop;
    }
}

} // namespace
