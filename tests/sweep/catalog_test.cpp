// The catalog: every entry is complete and binds, and argument text parses
// the way the command line writes it.
#include <gtest/gtest.h>

#include <set>

#include "catalog/catalog.h"

using namespace fx::catalog;

namespace {

// Checks the effect catalog and the text syntax of its arguments. ParseValue turns one text into a
// Value for one Arg, BindCase fills the values of a whole effect from a case, ApplySettings
// changes values already bound, and BindRaw takes one plain word per argument. The image width and
// height passed along give meaning to words such as "centre" and to shares such as "40%w". The
// tests use small Arg tables of their own for the syntax and real effects such as aging and dice
// for binding.
TEST(Catalog, EntriesAreCompleteAndTheirCasesBind) {
    std::set<std::string> names;
    // With an empty catalog the loop below would check nothing and still pass.
    ASSERT_FALSE(Effects().empty());
    for (const Effect *e : Effects()) {
        EXPECT_TRUE(names.insert(e->name).second) << "duplicate " << e->name;
        // Looks up by export name, while later tests pass short names such as "dice". Comparing
        // pointers proves that the lookup returns this very entry, so a shared export name would
        // show up here.
        EXPECT_EQ(Find(e->exportName), e);
        // Has to be an ASSERT, because the next line reads cases[0].
        ASSERT_FALSE(e->cases.empty()) << e->name;
        EXPECT_STREQ(e->cases[0].name, "default") << e->name;
        for (const Arg &a : e->args) {
            EXPECT_TRUE(a.help && *a.help) << e->name << " " << a.name;
            // Code that draws values from the range depends on this order: the argument fuzz test
            // computes max - min + 1 as a span. Equal bounds are allowed.
            EXPECT_LE(a.min, a.max) << e->name << " " << a.name;
            // The range lies inside what the type can hold.
            EXPECT_GE(a.min, TypeOf(a).min) << e->name << " " << a.name;
            EXPECT_LE(a.max, TypeOf(a).max) << e->name << " " << a.name;
        }
        for (const Case &c : e->cases) {
            // Fresh for each case, so that nothing bound by one case can hide a gap in the next.
            Values values;
            std::string error;
            EXPECT_TRUE(BindCase(*e, c, 64, 48, &values, &error)) << e->name << "/" << c.name << ": " << error;
        }
    }
}

TEST(Catalog, ValueSyntax) {
    constexpr FlagName kFlags[] = {{"A", 1}, {"B", 0x10}};
    const Arg number{"n", ArgType::Int, -100, 100, "0", "", "x"};
    const Arg colour{"c", ArgType::Color, 0, 0xFFFFFF, "0", "", "x"};
    const Arg flags{"f", ArgType::Flags, 0, 0xFF, "0", "", "x", kFlags};
    const Arg point{"p", ArgType::Point, 0, 0, "0,0", "", "x"};
    const Arg list{"l", ArgType::IntList, 0, 0, "0", "", "x"};
    const Arg points{"q", ArgType::PointList, 0, 0, "0,0", "", "x"};
    // The 16 is the field width in bits, and that width, not the maximum of 10, decides what
    // parses: 65535 is accepted below, while 65536 and -1 fail.
    const Arg field16{"s", ArgType::UInt, 0, 10, "0", "", "x", {}, INT64_MAX, 16};
    Value v;
    std::string error;
    ASSERT_TRUE(ParseValue(number, "-12", 0, 0, &v, &error));
    EXPECT_EQ(v.n, -12);
    ASSERT_TRUE(ParseValue(number, "0x1F", 0, 0, &v, &error));
    EXPECT_EQ(v.n, 31);
    ASSERT_TRUE(ParseValue(colour, "#ff8000", 0, 0, &v, &error));
    // The # form is written red first and gets reordered, so ff 80 00 becomes 0x0080FF. The 0x
    // form is taken as the stored number, which is why 0x123456 comes back unchanged.
    EXPECT_EQ(v.n, 0x0080FF); // red in the low byte
    ASSERT_TRUE(ParseValue(colour, "0x123456", 0, 0, &v, &error));
    EXPECT_EQ(v.n, 0x123456);
    // Names and numbers may be mixed: 0x1 | 0x10 | 0x100 = 0x111. The bit 0x100 has no name and
    // lies above the argument's maximum of 0xFF, yet it parses.
    ASSERT_TRUE(ParseValue(flags, "A|B|0x100", 0, 0, &v, &error));
    EXPECT_EQ(v.n, 0x111);
    // The centre is half of each side, truncated: 641 / 2 = 320 and 480 / 2 = 240. The odd width
    // is there to pin the truncation.
    ASSERT_TRUE(ParseValue(point, "centre", 641, 480, &v, &error));
    EXPECT_EQ(v.x, 320);
    EXPECT_EQ(v.y, 240);
    ASSERT_TRUE(ParseValue(point, "-3,7", 0, 0, &v, &error));
    EXPECT_EQ(v.x, -3);
    EXPECT_EQ(v.y, 7);
    ASSERT_TRUE(ParseValue(field16, "65535", 0, 0, &v, &error));
    EXPECT_EQ(v.n, 65535);
    ASSERT_TRUE(ParseValue(list, "1,2,3", 0, 0, &v, &error));
    EXPECT_EQ(v.list, (std::vector<int64_t>{1, 2, 3}));
    // Covers trailing characters, empty text, five hex digits, an unknown flag, a missing
    // coordinate, an odd number of list coordinates, an empty list element, and numbers one step
    // outside their limits, such as 2147483648 for a signed 32-bit element.
    for (const auto &[arg, text] : std::vector<std::pair<const Arg *, const char *>>{
             {&number, "12a"}, {&number, ""}, {&colour, "#12345"}, {&flags, "A|C"}, {&point, "1"},
             {&points, "1,2,3"}, {&list, "1,,2"}, {&list, "1,2147483648"}, {&point, "0,-2147483649"},
             {&colour, "0x100000000"}, {&field16, "65536"}, {&field16, "-1"}}) {
        EXPECT_FALSE(ParseValue(*arg, text, 0, 0, &v, &error)) << text;
        EXPECT_NE(error.find(arg->name), std::string::npos);
    }
}

TEST(Catalog, ColourListsAndBitmapArguments) {
    const Arg colours{"c", ArgType::ColorList, 0, 0, "", "", "x"};
    const Arg canvas{"b", ArgType::Bitmap, 0, 0, "woven", "", "x"};
    Value v;
    std::string error;
    ASSERT_TRUE(ParseValue(colours, "#ff0000,0x123,#00ff00", 0, 0, &v, &error));
    EXPECT_EQ(v.list, (std::vector<int64_t>{0xFF, 0x123, 0xFF00}));
    // Empty text is a valid colour list of length 0, whereas the trailing comma tested below
    // leaves an empty element and fails.
    ASSERT_TRUE(ParseValue(colours, "", 0, 0, &v, &error));
    EXPECT_TRUE(v.list.empty());
    const ColorTable empty(v);
    EXPECT_EQ(empty.count, 0u);
    // An empty list must still yield a non-null pointer, so that having no colours can be told
    // from a null argument.
    EXPECT_NE(empty.data(), nullptr);
    EXPECT_FALSE(ParseValue(colours, "#ff0000,", 0, 0, &v, &error));

    ASSERT_TRUE(ParseValue(canvas, "woven", 0, 0, &v, &error));
    ASSERT_NE(v.bitmap, nullptr);
    EXPECT_EQ(v.bitmap->bitsPerPixel, 8);
    EXPECT_EQ(v.bitmap->width, 32);
    // The form is woven:depth:WIDTHxHEIGHT. Plain "woven" above falls back to 8 bits and a width
    // of 32.
    ASSERT_TRUE(ParseValue(canvas, "woven:48:7x5", 0, 0, &v, &error));
    EXPECT_EQ(v.bitmap->bitsPerPixel, 48);
    EXPECT_EQ(v.bitmap->width, 7);
    EXPECT_EQ(v.bitmap->height, 5);
    // "none" parses successfully and must also clear the 48-bit bitmap that v still holds from the
    // previous parse.
    ASSERT_TRUE(ParseValue(canvas, "none", 0, 0, &v, &error));
    EXPECT_EQ(v.bitmap, nullptr);
    for (const char *text : {"woven:x", "woven:24:0x5", "no-such-file.png"})
        EXPECT_FALSE(ParseValue(canvas, text, 0, 0, &v, &error)) << text;
}

TEST(Catalog, SettingsOverrideDefaultsAndUnknownNamesFail) {
    const Effect *aging = Find("aging");
    ASSERT_NE(aging, nullptr);
    // Settings are name=value pairs separated by spaces, and flags accept the same names as
    // ParseValue.
    const Case c{"test", "spot-density=7 flags=AGING_SPOTS"};
    Values values;
    std::string error;
    ASSERT_TRUE(BindCase(*aging, c, 10, 10, &values, &error)) << error;
    // Values run parallel to the effect's args, so the index from FindArg selects the matching
    // value.
    EXPECT_EQ(values[static_cast<size_t>(FindArg(*aging, "spot-density"))].n, 7);
    EXPECT_EQ(values[static_cast<size_t>(FindArg(*aging, "flags"))].n, AGING_SPOTS);
    EXPECT_FALSE(ApplySettings(*aging, "no-such=1", 10, 10, &values, &error));
    // A known name with no "=value" part is an error too, not a request for the default.
    EXPECT_FALSE(ApplySettings(*aging, "spot-density", 10, 10, &values, &error));
}

// Every other spelling of a flag or colour gives the value its canonical
// form gives; near misses fail and name the argument.
TEST(Catalog, FlagAndColourSpellings) {
    // The names share the prefix TILE_, which the texts below may leave out, and two of them begin
    // with SIZE, which makes the short form "size" ambiguous.
    constexpr FlagName kTile[] = {{"TILE_BORDER", 0x1},
                                  {"TILE_SIZE_IN_PIXELS", 0x10},
                                  {"TILE_SIZE_IN_TILES", 0x20},
                                  {"TILE_FIT_TO_TILES", 0x100}};
    const Arg flags{"flags", ArgType::Flags, 0, 0x121, "0", "", "x", kTile};
    const Arg colour{"color", ArgType::Color, 0, 0xFFFFFF, "0", "", "x"};
    const Arg colours{"colors", ArgType::ColorList, 0, 0, "", "", "x"};
    struct Spelling {
        const Arg *arg;
        const char *text;
        int64_t value;
    };
    // Flag names ignore case, treat - and _ alike and may be cut after a whole word: "border|fit"
    // is 0x1 | 0x100 = 0x101. Colour names follow CSS with red in the low byte, so orange,
    // #FFA500, is 0x00A5FF. Three hex digits are doubled: #f80 means #ff8800, giving 0x0088FF.
    const Spelling ok[] = {
        {&flags, "border|fit", 0x101},
        {&flags, "BORDER|Fit-To-Tiles", 0x101},
        {&flags, "tile_border|tile-size-in-tiles", 0x21},
        {&flags, "size-in-pixels|0x100", 0x110},
        {&flags, "size-in-tiles | border", 0x21},
        {&colour, "rgb(255,128,0)", 0x0080FF},
        {&colour, "RGB( 255 , 128 , 0 )", 0x0080FF},
        {&colour, "orange", 0x00A5FF},
        {&colour, "RebeccaPurple", 0x993366},
        {&colour, "#f80", 0x0088FF},
        {&colour, "#FF8000", 0x0080FF},
    };
    Value v;
    std::string error;
    for (const Spelling &s : ok) {
        ASSERT_TRUE(ParseValue(*s.arg, s.text, 0, 0, &v, &error)) << s.text << ": " << error;
        EXPECT_EQ(v.n, s.value) << s.text;
    }
    // Commas inside rgb() must not split the list: the text has five commas but yields four
    // colours. Navy, #000080, becomes 0x800000.
    ASSERT_TRUE(ParseValue(colours, "rgb(255,0,0),navy,#00ff00,0x10", 0, 0, &v, &error)) << error;
    EXPECT_EQ(v.list, (std::vector<int64_t>{0xFF, 0x800000, 0xFF00, 0x10}));
    // "size" begins two flags; "fi" is no whole word of one; "bord" no flag.
    for (const auto &[arg, text] : std::vector<std::pair<const Arg *, const char *>>{
             {&flags, "size"}, {&flags, "fi"}, {&flags, "bord"}, {&flags, "border|"}, {&colour, "rgb(256,0,0)"},
             {&colour, "rgb(1,2)"}, {&colour, "rgb(1,2,3,4)"}, {&colour, "oragne"}, {&colour, "#ff80"}}) {
        EXPECT_FALSE(ParseValue(*arg, text, 0, 0, &v, &error)) << text;
        EXPECT_NE(error.find(arg->name), std::string::npos) << error;
    }
    EXPECT_FALSE(ParseValue(flags, "size", 0, 0, &v, &error));
    // An ambiguous short form has to name its candidates, so the user can see which longer
    // spelling to type.
    EXPECT_NE(error.find("size-in-pixels or size-in-tiles"), std::string::npos) << error;
    // A colour with spaces stays one value inside settings.
    const Effect *dice = Find("dice");
    ASSERT_NE(dice, nullptr);
    Values values;
    ASSERT_TRUE(BindCase(*dice, {"t", "color=rgb(1, 2, 3) flags=fit|size-in-tiles"}, 10, 10, &values, &error)) << error;
    // Had the text been split at the spaces inside the parentheses, the colour would have been cut
    // short. Red 1, green 2 and blue 3 give 0x030201.
    EXPECT_EQ(values[static_cast<size_t>(FindArg(*dice, "color"))].n, 0x030201);
    EXPECT_EQ(values[static_cast<size_t>(FindArg(*dice, "flags"))].n, TILE_FIT_TO_TILES | TILE_SIZE_IN_TILES);
}

// A share of the image ("40%w", "25%h", "10%s") is that percentage of the
// width, height or shorter side, truncated, in scalars, points and lists;
// the raw form takes numbers only.
TEST(Catalog, SharesOfTheImage) {
    const Arg size{"size", ArgType::UInt, 0, 1000, "0", "", "x"};
    const Arg offset{"offset", ArgType::Int, -1000, 1000, "0", "", "x"};
    const Arg small{"small", ArgType::UInt, 0, 255, "0", "", "x", {}, INT64_MAX, 8};
    const Arg point{"p", ArgType::Point, 0, 0, "0,0", "", "x"};
    const Arg points{"q", ArgType::PointList, 0, 0, "0,0", "", "x"};
    Value v;
    std::string error;
    struct Share {
        const Arg *arg;
        const char *text;
        int64_t value;
    };
    // For a 320 x 240 image, s uses the shorter side, so 10%s is 24. 33%w is 105.6 and truncates
    // to 105, and a share may be negative where the argument's type allows it: -50%h is -120.
    for (const Share &s : {Share{&size, "40%w", 128}, Share{&size, "25%h", 60}, Share{&size, "10%s", 24},
                           Share{&size, "33%w", 105}, Share{&offset, "-50%h", -120}, Share{&size, "0%w", 0}}) {
        ASSERT_TRUE(ParseValue(*s.arg, s.text, 320, 240, &v, &error)) << s.text << ": " << error;
        EXPECT_EQ(v.n, s.value) << s.text;
    }
    ASSERT_TRUE(ParseValue(point, "25%w,50%h", 320, 240, &v, &error)) << error;
    EXPECT_EQ(v.x, 80);
    EXPECT_EQ(v.y, 120);
    // In a list each element names its own side, and shares mix freely with plain numbers: 10% of
    // 240 is 24 and 100% of 320 is 320.
    ASSERT_TRUE(ParseValue(points, "0,10%h,100%w,7", 320, 240, &v, &error)) << error;
    EXPECT_EQ(v.list, (std::vector<int64_t>{0, 24, 320, 7}));
    // A share needs both a number and one of the side letters: these lack the letter, use an
    // unknown one, or have no valid number.
    for (const char *bad : {"40%", "40%x", "x%w", "%w"}) EXPECT_FALSE(ParseValue(size, bad, 320, 240, &v, &error)) << bad;
    EXPECT_FALSE(ParseValue(small, "100%w", 320, 240, &v, &error)); // 320 does not fit 8 bits
    EXPECT_NE(error.find("small"), std::string::npos) << error;
    const Effect *dice = Find("dice");
    ASSERT_NE(dice, nullptr);
    Values values;
    ASSERT_TRUE(BindCase(*dice, dice->cases[0], 320, 240, &values, &error)) << error;
    std::vector<std::string> words = FormatRaw(*dice, values);
    // The other words stay as FormatRaw wrote them, so the share is the one thing changed before
    // BindRaw is expected to refuse.
    words[0] = "10%w";
    EXPECT_FALSE(BindRaw(*dice, words, &values, &error));
}

} // namespace
