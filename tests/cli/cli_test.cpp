// The fx command line end to end: tiny image files in a scratch directory,
// the tool run as a program, its files and exit statuses checked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <sys/resource.h>

#include "catalog/catalog.h"
#include "image.h"

namespace {

namespace fs = std::filesystem;
using fxcli::Image;

struct Result {
    int status;
    std::string err;
    bool signalled = false;
};

// An address-space cap is no measure under the sanitizers, which reserve
// terabytes of shadow memory.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kCapsWork = false;
#else
constexpr bool kCapsWork = true;
#endif

std::string Quote(const std::string &s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string ReadFile(const fs::path &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void WriteFile(const fs::path &path, const std::string &bytes) {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

// Reproducible samples for a fixture: the test card's pattern is not needed,
// only values that every effect changes somewhere.
Image Noise(int32_t width, int32_t height, int channels, int bits, uint32_t seed) {
    Image image;
    image.width = width, image.height = height, image.channels = channels, image.bits = bits;
    image.samples.resize(size_t(width) * size_t(height) * size_t(channels));
    uint32_t state = seed;
    for (uint16_t &s : image.samples) {
        state = state * 1103515245u + 12345u;
        s = static_cast<uint16_t>((state >> 8) & (bits == 16 ? 0xFFFFu : 0xFFu));
    }
    return image;
}

// Samples as RGBA, for comparing a grey + alpha input with a colour output.
std::vector<uint16_t> AsRgba(const Image &image) {
    std::vector<uint16_t> out;
    for (size_t i = 0; i < size_t(image.width) * size_t(image.height); ++i) {
        const uint16_t *p = image.samples.data() + i * size_t(image.channels);
        const bool grey = image.channels <= 2;
        out.push_back(p[0]);
        out.push_back(grey ? p[0] : p[1]);
        out.push_back(grey ? p[0] : p[2]);
        out.push_back(image.HasAlpha() ? p[image.channels - 1] : image.Max());
    }
    return out;
}

class Cli : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("fx-cli-" + std::to_string(getpid()) + "-" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path P(const std::string &name) const { return dir_ / name; }

    // limitKb caps the tool's address space (ulimit -v) when nonzero.
    Result Run(const std::vector<std::string> &args, long limitKb = 0) const {
        std::string command = limitKb ? "ulimit -v " + std::to_string(limitKb) + " && exec " : "";
        command += Quote(FX_CLI_PATH);
        for (const std::string &a : args) {
            command += ' ';
            command += Quote(a);
        }
        const fs::path err = dir_ / "stderr.txt";
        command += " >/dev/null 2>";
        command += Quote(err.string());
        const int raw = std::system(command.c_str());
        Result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(err)};
        r.signalled = WIFSIGNALED(raw);
        fs::remove(err);
        return r;
    }

    void Save(const std::string &name, const Image &image) const {
        std::string error;
        ASSERT_TRUE(fxcli::WriteImage(P(name).string(), image, 95, &error)) << error;
    }

    Image Load(const std::string &name) const {
        Image image;
        std::string error;
        EXPECT_TRUE(fxcli::ReadImage(P(name).string(), uint64_t{1} << 28, &image, &error)) << error;
        return image;
    }

    // Files other than those named: a failure must leave no temporary behind.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

const std::vector<std::string> kPins = {"--seed", "7", "--clock", "1234567", "--ticks", "4321"};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// "a=1 b=x" -> {"--a", "1", "--b", "x"}
std::vector<std::string> SettingsAsArgs(const std::string &settings) {
    std::vector<std::string> out;
    std::istringstream words(settings);
    for (std::string item; words >> item;) {
        const size_t eq = item.find('=');
        out.push_back("--" + item.substr(0, eq));
        out.push_back(item.substr(eq + 1));
    }
    return out;
}

// Every catalog case, by name and by its raw export numbers, on the same
// file with the same pins: the two must write the same bytes.
TEST_F(Cli, NamedRunAndItsCallTwinWriteTheSameBytes) {
    Save("in.png", Noise(24, 16, 3, 8, 1));
    for (const fx::catalog::Effect *e : fx::catalog::Effects())
        for (const fx::catalog::Case &c : e->cases) {
            SCOPED_TRACE(std::string(e->name) + "/" + c.name);
            fx::catalog::Values values;
            std::string error;
            ASSERT_TRUE(fx::catalog::BindCase(*e, c, 24, 16, &values, &error)) << error;
            // Run options go before the effect name: after it, an effect argument of
            // the same name (dice's --seed) takes the word.
            const Result named = Run(Concat(Concat(Concat(kPins, {e->name}), SettingsAsArgs(c.settings)),
                                            {P("in.png"), P("named.png")}));
            const Result raw = Run(Concat(Concat(Concat({"call", e->exportName}, kPins), {P("in.png"), P("raw.png")}),
                                          fx::catalog::FormatRaw(*e, values)));
            EXPECT_EQ(named.status, raw.status) << named.err << raw.err;
            if (named.status == 0) {
                EXPECT_EQ(ReadFile(P("named.png")), ReadFile(P("raw.png")));
            }
        }
}

// Integers at the edges of the argument's type, named and through fx call:
// a value the type cannot hold is a usage error naming the argument, its
// type and the value; one it holds reaches the effect, whose check decides.
TEST_F(Cli, IntegersOutsideTheirTypeAreUsageErrors) {
    Save("in.png", Noise(12, 10, 3, 8, 4));
    struct Case {
        const char *effect, *arg, *value;
        int status;
        std::string message;
    };
    const std::string kInt = "does not fit its type, int (signed 32-bit, -2147483648..2147483647)";
    const std::string kUInt = "does not fit its type, uint (unsigned 32-bit, 0..4294967295)";
    const Case cases[] = {
        {"swirl", "angle", "2147483647", 0, ""},
        {"swirl", "angle", "-2147483648", 0, ""},
        {"swirl", "angle", "2147483648", 2, "angle: 2147483648 " + kInt},
        {"swirl", "angle", "-2147483649", 2, "angle: -2147483649 " + kInt},
        {"swirl", "angle", "99999999999", 2, "angle: 99999999999 " + kInt},
        {"swirl", "angle", "1099511627776", 2, "angle: 1099511627776 " + kInt},
        {"swirl", "angle", "99999999999999999999", 2, "angle: 99999999999999999999 " + kInt},
        {"swirl", "angle", "ten", 2, "bad value for angle: 'ten' is not a number"},
        // Inside the type, outside the range: the effect refuses it.
        {"dice", "size-a", "2147483648", 1, "size-a 2147483648 is outside 1..2147483647"},
        {"dice", "size-a", "4294967295", 1, "size-a 4294967295 is outside 1..2147483647"},
        {"dice", "size-a", "4294967296", 2, "size-a: 4294967296 " + kUInt},
        {"dice", "size-a", "-1", 2, "size-a: -1 " + kUInt},
        {"dice", "size-a", "-2147483649", 2, "size-a: -2147483649 " + kUInt},
        {"dice", "size-a", "0x10000000000", 2, "size-a: 0x10000000000 " + kUInt},
        {"dice", "flags", "0x100000000", 2, "flags: 0x100000000 does not fit its type, flags"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.effect) + " " + c.arg + " " + c.value);
        const fx::catalog::Effect *e = fx::catalog::Find(c.effect);
        ASSERT_NE(e, nullptr);
        const Result named = Run({c.effect, std::string("--") + c.arg, c.value, P("in.png"), P("named.png")});
        EXPECT_EQ(named.status, c.status) << named.err;
        EXPECT_NE(named.err.find(c.message), std::string::npos) << named.err;
        // The same value as the export's raw word (no points come first here).
        fx::catalog::Values values;
        std::string error;
        ASSERT_TRUE(fx::catalog::BindCase(*e, e->cases[0], 12, 10, &values, &error)) << error;
        std::vector<std::string> words = fx::catalog::FormatRaw(*e, values);
        words[static_cast<size_t>(fx::catalog::FindArg(*e, c.arg))] = c.value;
        const Result raw = Run(Concat({"call", e->exportName, P("in.png"), P("raw.png")}, words));
        EXPECT_EQ(raw.status, c.status) << raw.err;
        EXPECT_NE(raw.err.find(c.message), std::string::npos) << raw.err;
    }
}

TEST_F(Cli, PinnedRunsRepeatExactlyAndThePinsReachTheEffect) {
    Save("in.ppm", Noise(40, 30, 3, 8, 2));
    for (const fx::catalog::Effect *e : fx::catalog::Effects()) {
        SCOPED_TRACE(e->name);
        ASSERT_EQ(Run(Concat(Concat(kPins, {e->name}), {P("in.ppm"), P("a.png")})).status, 0);
        ASSERT_EQ(Run(Concat(Concat(kPins, {e->name}), {P("in.ppm"), P("b.png")})).status, 0);
        EXPECT_EQ(ReadFile(P("a.png")), ReadFile(P("b.png")));
    }
    // Aging seeds its marks from the calendar clock.
    ASSERT_EQ(Run({"aging", "--clock", "1", P("in.ppm"), P("c1.png")}).status, 0);
    ASSERT_EQ(Run({"aging", "--clock", "2", P("in.ppm"), P("c2.png")}).status, 0);
    EXPECT_NE(ReadFile(P("c1.png")), ReadFile(P("c2.png")));
}

TEST_F(Cli, FailuresReportTheFileWriteNothingAndLeaveTheInputAlone) {
    Save("good.png", Noise(8, 8, 3, 8, 3));
    Save("good.jpg", Noise(32, 32, 3, 8, 3));
    Save("good.ppm", Noise(8, 8, 3, 8, 3));
    const std::string png = ReadFile(P("good.png")), jpg = ReadFile(P("good.jpg")), ppm = ReadFile(P("good.ppm"));
    std::string badCrc = png;
    badCrc[20] ^= 0x55; // inside the header chunk, so its checksum fails
    WriteFile(P("empty.png"), "");
    WriteFile(P("junk.png"), "this is not a picture\n");
    WriteFile(P("short.png"), png.substr(0, png.size() / 2));
    WriteFile(P("short.jpg"), jpg.substr(0, jpg.size() / 2));
    WriteFile(P("short.ppm"), ppm.substr(0, ppm.size() - 5));
    WriteFile(P("crc.png"), badCrc);
    WriteFile(P("ascii.ppm"), "P3\n1 1\n255\n0 0 0\n");
    WriteFile(P("huge.ppm"), "P6\n100000 100000\n255\n");

    struct Case {
        std::vector<std::string> args; // IN OUT are appended unless the args hold them
        std::string input;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{}, "missing.png", 3, "missing.png: cannot read"},
        {{}, "empty.png", 3, "empty.png: empty file"},
        {{}, "junk.png", 3, "junk.png: unsupported file format"},
        {{}, "short.png", 3, "short.png: corrupt or truncated PNG"},
        {{}, "crc.png", 3, "crc.png: corrupt or truncated PNG"},
        {{}, "short.jpg", 3, "short.jpg: corrupt or truncated JPEG"},
        {{}, "short.ppm", 3, "short.ppm: truncated PNM data"},
        {{}, "ascii.ppm", 3, "ascii.ppm: unsupported PNM kind P3"},
        {{}, "huge.ppm", 3, "more than the limit of 268435456"},
        {{"--max-pixels", "63"}, "good.png", 3, "good.png: 8 x 8 pixels is more than the limit of 63"},
        {{"--spot-density", "1001"}, "good.png", 1,
         "aging: RC_BAD_PARAMETER (-13): an argument or flag combination the effect does not accept; "
         "spot-density 1001 is outside 0..1000"},
        {{"--spot-density", "many"}, "good.png", 2, "bad value for spot-density"},
        {{"--no-such-argument", "1"}, "good.png", 2, "unknown argument '--no-such-argument'"},
        {{"--region", "rect:1,2,3"}, "good.png", 2, "bad --region"},
        {{"--region", "mask:good.jpg"}, "good.png", 2, "the mask is 32 x 32, the image 8 x 8"},
        {{"--depth", "12"}, "good.png", 2, "bad --depth"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input + " " + (c.args.empty() ? "" : c.args[0]));
        std::vector<std::string> args = {"aging"};
        for (const std::string &a : c.args) args.push_back(a.rfind("mask:", 0) == 0 ? "mask:" + P(a.substr(5)).string() : a);
        const auto before = Listing();
        const Result r = Run(Concat(args, {P(c.input), P("out.png")}));
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(Listing(), before); // no output, no temporary
    }
    // Output problems: unknown format, the input itself, an unwritable place.
    EXPECT_EQ(Run({"aging", P("good.png"), P("out.tga")}).status, 2);
    EXPECT_EQ(Run({"aging", P("good.png"), P("good.png")}).status, 2);
    const Result r = Run({"aging", P("good.png"), P("no/such/dir/out.png")});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("no/such/dir/out.png: cannot write"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(P("good.png")), png);
    EXPECT_FALSE(fs::exists(P("out.png")));
}

// Deep samples and alpha survive the trip through a bitmap: outside the
// region every sample, and the fourth sample everywhere, comes back as read.
TEST_F(Cli, DepthAndAlphaRoundTripsKeepTheirSamplesOutsideTheRegion) {
    struct Case {
        const char *file;
        int channels, bits;
    };
    const Case cases[] = {
        {"rgba16.png", 4, 16}, {"rgb16.png", 3, 16}, {"ga8.png", 2, 8},   {"grey16.png", 1, 16},
        {"rgb16.ppm", 3, 16},  {"grey16.pgm", 1, 16}, {"rgba8.png", 4, 8},
    };
    const int32_t w = 20, h = 14;
    const int32_t rx = 5, ry = 4, rw = 8, rh = 6;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const Image in = Noise(w, h, c.channels, c.bits, 9);
        Save(c.file, in);
        const std::string out = std::string("out-") + c.file;
        const Result r = Run({"aging", "--clock", "9", "--region",
                              "rect:" + std::to_string(rx) + "," + std::to_string(ry) + "," + std::to_string(rw) + "," +
                                  std::to_string(rh),
                              P(c.file), P(out)});
        ASSERT_EQ(r.status, 0) << r.err;
        const Image got = Load(out);
        EXPECT_EQ(got.bits, c.bits);
        EXPECT_EQ(got.HasAlpha(), in.HasAlpha());
        const auto a = AsRgba(in), b = AsRgba(got);
        ASSERT_EQ(a.size(), b.size());
        bool changedInside = false;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const bool inside = x >= rx && x < rx + rw && y >= ry && y < ry + rh;
                const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
                EXPECT_EQ(a[i + 3], b[i + 3]) << "alpha at " << x << "," << y;
                for (size_t s = 0; s < 3; ++s) {
                    if (inside) changedInside |= a[i + s] != b[i + s];
                    else ASSERT_EQ(a[i + s], b[i + s]) << "outside at " << x << "," << y;
                }
            }
        EXPECT_TRUE(changedInside);
    }
}

TEST_F(Cli, RegionShapesChangeNothingOutsideThem) {
    const int32_t w = 24, h = 18;
    const Image in = Noise(w, h, 3, 8, 4);
    Save("in.png", in);
    Image mask;
    mask.width = w, mask.height = h, mask.channels = 1;
    mask.samples.assign(size_t(w) * size_t(h), 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) mask.samples[size_t(y) * size_t(w) + size_t(x)] = (x + 2 * y) % 5 == 0 ? 255 : 0;
    Save("mask.pgm", mask);
    // A pixel may change only where keep() is false.
    struct Case {
        std::string region;
        std::function<bool(int32_t, int32_t)> outside;
    };
    const Case cases[] = {
        {"ellipse:4,3,12,10", [](int32_t x, int32_t y) { return x < 4 || x >= 16 || y < 3 || y >= 13; }},
        {"polygon:2,2,20,4,6,15", [](int32_t x, int32_t y) { return x < 2 || x >= 20 || y < 2 || y >= 15; }},
        {"mask:" + P("mask.pgm").string(), [&](int32_t x, int32_t y) { return mask.samples[size_t(y) * size_t(w) + size_t(x)] == 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.region);
        ASSERT_EQ(Run({"aging", "--clock", "3", "--spot-density", "300", "--region", c.region, P("in.png"), P("out.png")}).status, 0);
        const Image got = Load("out.png");
        bool changed = false;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                for (size_t s = 0; s < 3; ++s) {
                    const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 3 + s;
                    if (c.outside(x, y)) ASSERT_EQ(in.samples[i], got.samples[i]) << x << "," << y;
                    else changed |= in.samples[i] != got.samples[i];
                }
        EXPECT_TRUE(changed);
    }
}

TEST_F(Cli, BatchWritesEachInputUnderItsNameAsASingleRunWould) {
    fs::create_directories(P("out"));
    std::vector<std::string> inputs;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "in" + std::to_string(i) + (i % 2 ? ".ppm" : ".png");
        Save(name, Noise(16 + i, 12, 3, 8, uint32_t(10 + i)));
        inputs.push_back(P(name));
    }
    ASSERT_EQ(Run(Concat(Concat({"aging", "-j", "3", "-o", P("out")}, kPins), inputs)).status, 0);
    for (const std::string &in : inputs) {
        const std::string name = fs::path(in).filename().string();
        ASSERT_EQ(Run(Concat(Concat({"aging"}, kPins), {in, P("single-" + name)})).status, 0);
        EXPECT_EQ(ReadFile(P("out") / name), ReadFile(P("single-" + name))) << name;
    }
    // One bad input fails the batch with its own status; the others are written.
    WriteFile(P("bad.png"), "x");
    const Result r = Run({"aging", "-o", P("out2"), inputs[0], P("bad.png")});
    EXPECT_EQ(r.status, 2) << r.err; // out2 does not exist
    fs::create_directories(P("out2"));
    const Result r2 = Run({"aging", "-o", P("out2"), inputs[0], P("bad.png")});
    EXPECT_EQ(r2.status, 3) << r2.err;
    EXPECT_TRUE(fs::exists(P("out2") / "in0.png"));
    EXPECT_FALSE(fs::exists(P("out2") / "bad.png"));
}

// Rows on several threads give the one-thread file; files at once and
// threads per file together give the same; a bad count is a usage error.
TEST_F(Cli, ThreadsKeepTheOutput) {
    Save("in.ppm", Noise(40, 90, 3, 8, 5));
    ASSERT_EQ(Run({"--threads", "1", "swirl", P("in.ppm"), P("one.ppm")}).status, 0);
    ASSERT_EQ(Run({"--threads", "5", "swirl", P("in.ppm"), P("five.ppm")}).status, 0);
    ASSERT_EQ(Run({"swirl", P("in.ppm"), P("default.ppm")}).status, 0);
    EXPECT_EQ(ReadFile(P("five.ppm")), ReadFile(P("one.ppm")));
    EXPECT_EQ(ReadFile(P("default.ppm")), ReadFile(P("one.ppm")));
    fs::create_directories(P("out"));
    ASSERT_EQ(Run({"-j", "2", "--threads", "3", "-o", P("out"), "swirl", P("in.ppm")}).status, 0);
    EXPECT_EQ(ReadFile(P("out") / "in.ppm"), ReadFile(P("one.ppm")));
    EXPECT_EQ(Run({"--threads", "0", "swirl", P("in.ppm"), P("x.ppm")}).status, 2);
    EXPECT_EQ(Run({"--threads", "257", "swirl", P("in.ppm"), P("x.ppm")}).status, 2);
}

// Writes a PNG of the given colour type and bit depth from packed rows.
void WriteRawPng(const fs::path &path, int width, int height, int colourType, int bitDepth,
                 const std::vector<std::vector<uint8_t>> &rows, const std::vector<png_color> &palette = {},
                 const std::vector<uint8_t> &transparency = {}) {
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!transparency.empty()) png_set_tRNS(png, info, transparency.data(), int(transparency.size()), nullptr);
    png_write_info(png, info);
    for (const auto &row : rows) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(f);
}

// Palette images (with transparency) and low-bit grey come in expanded to
// plain samples, and a palette image with alpha goes through as RGBA.
TEST_F(Cli, PaletteAndLowBitPngAreReadAsTheirColours) {
    WriteRawPng(P("palette.png"), 3, 1, PNG_COLOR_TYPE_PALETTE, 8, {{0, 1, 2}},
                {{255, 0, 0}, {0, 128, 0}, {10, 20, 30}}, {255, 0});
    WriteRawPng(P("grey1.png"), 8, 1, PNG_COLOR_TYPE_GRAY, 1, {{0xA5}});
    const Image palette = Load("palette.png");
    EXPECT_EQ(palette.channels, 4);
    EXPECT_EQ(palette.samples, (std::vector<uint16_t>{255, 0, 0, 255, 0, 128, 0, 0, 10, 20, 30, 255}));
    const Image grey = Load("grey1.png");
    EXPECT_EQ(grey.channels, 1);
    EXPECT_EQ(grey.samples, (std::vector<uint16_t>{255, 0, 255, 0, 0, 255, 0, 255}));
    ASSERT_EQ(Run({"aging", "--region", "rect:0,0,1,1", "--clock", "1", P("palette.png"), P("out.png")}).status, 0);
    const Image out = Load("out.png");
    EXPECT_EQ(out.channels, 4);
    EXPECT_EQ(std::vector<uint16_t>(out.samples.begin() + 4, out.samples.end()),
              std::vector<uint16_t>(palette.samples.begin() + 4, palette.samples.end()));
}

// Files that hold a few bytes but declare a picture of 268 million pixels:
// under an address-space cap far below that picture, each must fail as
// truncated, not run out of memory, because rows are stored as they come.
TEST_F(Cli, ShortFilesDeclaringHugePicturesFailAtTheirOwnSize) {
    if (!kCapsWork) GTEST_SKIP() << "address-space caps do not work under the sanitizers";
    // PNG: the header and the first rows of a 16384 x 16384 picture.
    {
        FILE *f = fopen(P("huge.png").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        png_set_IHDR(png, info, 16384, 16384, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<uint8_t> row(16384, 7);
        for (int y = 0; y < 64; ++y) png_write_row(png, row.data());
        png_write_flush(png);
        png_destroy_write_struct(&png, &info);
        fclose(f);
    }
    // The same as an interlaced file's first pass.
    {
        FILE *f = fopen(P("interlaced.png").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        png_set_IHDR(png, info, 16384, 16384, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_ADAM7,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        png_set_interlace_handling(png);
        std::vector<uint8_t> row(16384, 7);
        for (int y = 0; y < 64; ++y) png_write_row(png, row.data());
        png_write_flush(png);
        png_destroy_write_struct(&png, &info);
        fclose(f);
    }
    // JPEG: a small file whose frame header is made to say 16384 x 16384.
    Save("small.jpg", Noise(16, 16, 3, 8, 9));
    std::string jpeg = ReadFile(P("small.jpg"));
    const size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    for (size_t i : {sof + 5, sof + 7}) jpeg[i] = '\x40', jpeg[i + 1] = '\x00';
    WriteFile(P("huge.jpg"), jpeg);
    WriteFile(P("huge.ppm"), "P6\n16384 16384\n255\n" + std::string(1000, '\x10'));
    WriteFile(P("huge16.pgm"), "P5\n16384 16384\n65535\n" + std::string(1000, '\x10'));

    const std::pair<const char *, const char *> cases[] = {
        {"huge.png", "corrupt or truncated PNG"}, {"interlaced.png", "corrupt or truncated PNG"},
        {"huge.jpg", "corrupt or truncated JPEG"}, {"huge.ppm", "truncated PNM data"},
        {"huge16.pgm", "truncated PNM data"},
    };
    for (const auto &[file, message] : cases) {
        SCOPED_TRACE(file);
        EXPECT_LT(fs::file_size(P(file)), 4096u);
        const Result r = Run({"aging", P(file), P("out.png")}, 96 * 1024);
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(P("out.png")));
    }
}

// Under ever larger memory caps a run either succeeds or ends with exit 3
// and "not enough memory", wherever the allocation failed, leaving no file.
TEST_F(Cli, RunsOutOfMemoryEndCleanlyWithExit3) {
    if (!kCapsWork) GTEST_SKIP() << "address-space caps do not work under the sanitizers";
    Save("in.pgm", Noise(2048, 2048, 1, 8, 11));
    const auto before = Listing();
    bool refused = false, done = false;
    for (long mb : {8, 12, 16, 20, 24, 32, 40, 48, 64, 96, 128, 192, 256}) {
        SCOPED_TRACE(std::to_string(mb) + " MB");
        const Result r = Run({"swirl", P("in.pgm"), P("out.pgm")}, mb * 1024);
        EXPECT_FALSE(r.signalled) << r.err;
        if (r.status == 127 && !refused) continue; // too little to load the program at all
        if (r.status == 0) {
            done = true;
            break;
        }
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find("not enough memory"), std::string::npos) << r.err;
        EXPECT_EQ(Listing(), before);
        refused = true;
    }
    EXPECT_TRUE(refused);
    EXPECT_TRUE(done);
}

// The input from a pipe, a directory as input, and a batch whose inputs
// share a name.
TEST_F(Cli, PipesDirectoriesAndSameNameBatches) {
    Save("in.png", Noise(9, 7, 3, 8, 12));
    Save("in.ppm", Noise(9, 7, 3, 8, 12));
    for (const char *name : {"in.png", "in.ppm"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Run({"--seed", "3", "swirl", P(name), P("file.png")}).status, 0);
        const std::string command = "cat " + Quote(P(name)) + " | " + Quote(FX_CLI_PATH) + " --seed 3 swirl /dev/stdin " +
                                    Quote(P("pipe.png"));
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(ReadFile(P("pipe.png")), ReadFile(P("file.png")));
    }
    fs::create_directories(P("folder"));
    const Result dir = Run({"swirl", P("folder"), P("out.png")});
    EXPECT_EQ(dir.status, 3);
    EXPECT_NE(dir.err.find("folder: is a directory"), std::string::npos) << dir.err;

    fs::create_directories(P("b1"));
    fs::create_directories(P("b2"));
    fs::create_directories(P("out"));
    Save("b1/same.png", Noise(9, 7, 3, 8, 13));
    Save("b2/same.png", Noise(9, 7, 3, 8, 14));
    const Result batch = Run({"swirl", "-o", P("out"), P("in.png"), P("b1/same.png"), P("b2/same.png")});
    EXPECT_EQ(batch.status, 2);
    EXPECT_NE(batch.err.find("would both be written to"), std::string::npos) << batch.err;
    EXPECT_TRUE(fs::is_empty(P("out"))); // refused before any work
}

// Links planted under every name the old temporary-file scheme would pick
// (.fx-PID-N-BASE) must not be followed: the link's target stays as it was.
// The output itself gets the umask's mode.
TEST_F(Cli, PlantedLinksAreNeverWrittenThrough) {
    Save("in.png", Noise(9, 7, 3, 8, 15));
    WriteFile(P("victim.txt"), "precious");
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(gate[1]);
        char byte;
        if (read(gate[0], &byte, 1) != 1) _exit(126);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        execl(FX_CLI_PATH, "fx", "swirl", P("in.png").c_str(), P("out.png").c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(gate[0]);
    for (int n = 0; n < 4; ++n)
        fs::create_symlink(P("victim.txt"), P(".fx-" + std::to_string(pid) + "-" + std::to_string(n) + "-out.png"));
    ASSERT_EQ(write(gate[1], "g", 1), 1);
    close(gate[1]);
    int raw = 0;
    ASSERT_EQ(waitpid(pid, &raw, 0), pid);
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    EXPECT_EQ(ReadFile(P("victim.txt")), "precious");
    EXPECT_EQ(Load("out.png").width, 9);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(fs::status(P("out.png")).permissions(), fs::perms(0666 & ~mask));
}

// SIGTERM, or a second Ctrl-C, while the output is being written: the tool
// ends without leaving its temporary file or an output behind.
TEST_F(Cli, TerminationDuringTheWriteRemovesTheTemporaryFile) {
    Save("in.ppm", Noise(3000, 2500, 3, 16, 16)); // a PNG write of a second or more, even on a busy machine
    for (const bool term : {true, false}) {
        SCOPED_TRACE(term ? "SIGTERM" : "two SIGINTs");
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            execl(FX_CLI_PATH, "fx", "aging", P("in.ppm").c_str(), P("out.png").c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        // Wait for the temporary file to appear.
        bool seen = false;
        int raw = 0;
        while (!seen && waitpid(pid, &raw, WNOHANG) == 0)
            for (const auto &e : fs::directory_iterator(dir_))
                seen = seen || e.path().filename().string().rfind(".fx-", 0) == 0;
        if (seen) {
            if (term) {
                kill(pid, SIGTERM);
            } else {
                kill(pid, SIGINT);
                kill(pid, SIGINT);
            }
            ASSERT_EQ(waitpid(pid, &raw, 0), pid);
        }
        ASSERT_TRUE(seen) << "the write ended before it was seen";
        EXPECT_TRUE(term ? WIFSIGNALED(raw) && WTERMSIG(raw) == SIGTERM
                         : (WIFSIGNALED(raw) && WTERMSIG(raw) == SIGINT) || (WIFEXITED(raw) && WEXITSTATUS(raw) == 130));
        EXPECT_EQ(Listing(), (std::vector<std::string>{"in.ppm"}));
    }
}

// ---- Files in and out as the codecs' own libraries see them ----------------

// Samples as a file holds them: 8-bit, or 16-bit big-endian.
std::vector<uint8_t> FileSamples(size_t count, int bits, uint32_t seed) {
    std::vector<uint8_t> bytes(count * size_t(bits / 8));
    uint32_t state = seed;
    for (uint8_t &b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

int PngType(int channels) {
    static constexpr int kTypes[5] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                      PNG_COLOR_TYPE_RGB_ALPHA};
    return kTypes[channels];
}

// Written by libpng itself from rows as the file stores them.
void WritePngFile(const fs::path &path, uint32_t w, uint32_t h, int channels, int bits, bool interlaced,
                  const std::vector<uint8_t> &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, bits, PngType(channels), interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_bytep> rows(h);
    const size_t stride = size_t(w) * size_t(channels) * size_t(bits / 8);
    for (uint32_t y = 0; y < h; ++y) rows[y] = const_cast<png_bytep>(bytes.data() + y * stride);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(f);
}

// A file's header facts and its samples as stored (16-bit big-endian).
struct Stored {
    uint32_t width = 0, height = 0;
    int channels = 0, bits = 0;
    std::vector<uint8_t> bytes;
};

Stored ReadPngFile(const fs::path &path) {
    Stored s;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return s;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_read_info(png, info);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    s.width = png_get_image_width(png, info), s.height = png_get_image_height(png, info);
    s.channels = png_get_channels(png, info), s.bits = png_get_bit_depth(png, info);
    const size_t stride = png_get_rowbytes(png, info);
    s.bytes.resize(stride * s.height);
    std::vector<png_bytep> rows(s.height);
    for (uint32_t y = 0; y < s.height; ++y) rows[y] = s.bytes.data() + y * stride;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return s;
}

std::string PnmHeader(int channels, uint32_t w, uint32_t h, int bits) {
    return std::string(channels == 1 ? "P5" : "P6") + "\n" + std::to_string(w) + " " + std::to_string(h) + "\n" +
           (bits == 16 ? "65535" : "255") + "\n";
}

// The tool writes exactly "P5|P6\nW H\nMAX\n" before the samples.
Stored ReadPnmFile(const fs::path &path) {
    Stored s;
    const std::string file = ReadFile(path);
    unsigned w = 0, h = 0, max = 0;
    char kind = 0;
    int used = 0;
    if (sscanf(file.c_str(), "P%c\n%u %u\n%u\n%n", &kind, &w, &h, &max, &used) != 4) return s;
    s.width = w, s.height = h, s.channels = kind == '5' ? 1 : 3, s.bits = max == 65535 ? 16 : 8;
    s.bytes.assign(file.begin() + used, file.end());
    return s;
}

// 16-bit samples between big-endian (as Stored holds them) and the host's
// order (as libtiff hands them over), on a little-endian host.
void SwapSampleBytes(std::vector<uint8_t> *bytes) {
    for (size_t i = 0; i + 1 < bytes->size(); i += 2) std::swap((*bytes)[i], (*bytes)[i + 1]);
}

void WriteTiffFile(const fs::path &path, const Stored &s) {
    TIFF *tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, s.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, s.height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, s.channels);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, s.bits);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, s.channels <= 2 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (s.channels == 2 || s.channels == 4) {
        const uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &alpha);
    }
    std::vector<uint8_t> bytes = s.bytes;
    if (s.bits == 16) SwapSampleBytes(&bytes);
    const size_t stride = bytes.size() / s.height;
    for (uint32_t y = 0; y < s.height; ++y) ASSERT_EQ(TIFFWriteScanline(tif, bytes.data() + y * stride, y, 0), 1);
    TIFFClose(tif);
}

Stored ReadTiffFile(const fs::path &path) {
    Stored s;
    TIFF *tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return s;
    uint16_t channels = 0, bits = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &s.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &s.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &channels);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    s.channels = channels, s.bits = bits;
    const size_t stride = size_t(s.width) * channels * (bits / 8);
    s.bytes.resize(stride * s.height);
    for (uint32_t y = 0; y < s.height; ++y) TIFFReadScanline(tif, s.bytes.data() + y * stride, y, 0);
    TIFFClose(tif);
    if (s.bits == 16) SwapSampleBytes(&s.bytes);
    return s;
}

Stored ReadStored(const fs::path &path) {
    if (path.extension() == ".tif") return ReadTiffFile(path);
    return path.extension() == ".png" ? ReadPngFile(path) : ReadPnmFile(path);
}

// A run that may change only the first pixel: every other sample must come
// back as the file held it, at its own depth.
const std::vector<std::string> kFirstPixelOnly = {"aging", "--clock", "9", "--region", "rect:0,0,1,1"};

void ExpectSameButTheFirstPixel(const Stored &want, const Stored &got) {
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    ASSERT_EQ(got.channels, want.channels);
    ASSERT_EQ(got.bits, want.bits);
    ASSERT_EQ(got.bytes.size(), want.bytes.size());
    const size_t first = size_t(want.channels) * size_t(want.bits / 8);
    size_t differ = 0;
    for (size_t i = first; i < want.bytes.size(); ++i) differ += want.bytes[i] != got.bytes[i];
    EXPECT_EQ(differ, 0u);
}

// 8- and 16-bit PNG, PPM, PGM and TIFF files of odd widths, interlaced or not,
// through the tool: the samples come back exactly and at the file's depth
// (8 bits stay 8), in the same format or the other.
TEST_F(Cli, FilesRoundTripExactlyAtTheirOwnDepth) {
    struct Case {
        const char *in, *out;
        int channels, bits;
        uint32_t width, height;
        bool interlaced;
    };
    const Case cases[] = {
        {"rgb.ppm", "rgb.ppm", 3, 8, 37, 5, false},      {"grey.pgm", "grey.pgm", 1, 8, 3, 7, false},
        {"rgb16.ppm", "rgb16.ppm", 3, 16, 5, 3, false},  {"grey16.pgm", "grey16.png", 1, 16, 7, 3, false},
        {"rgb.png", "rgb.png", 3, 8, 37, 5, false},      {"rgb.png", "rgb.ppm", 3, 8, 1, 9, false},
        {"rgb.ppm", "rgb.png", 3, 8, 6, 4, false},       {"grey.png", "grey.pgm", 1, 8, 13, 2, false},
        {"ga.png", "ga.png", 2, 8, 5, 4, false},         {"rgba.png", "rgba.png", 4, 8, 9, 3, false},
        {"rgba16.png", "rgba16.png", 4, 16, 3, 5, false}, {"ga16.png", "ga16.png", 2, 16, 3, 3, false},
        {"il.png", "il.png", 3, 8, 37, 23, false},       {"il.png", "il.png", 3, 8, 37, 23, true},
        {"il16.png", "il16.png", 2, 16, 11, 9, true},    {"il1.png", "il1.png", 1, 8, 1, 1, true},
        {"rgb.png", "rgb.tif", 3, 8, 7, 3, false},       {"rgb16.tif", "rgb16.png", 3, 16, 5, 2, false},
        {"grey.tif", "grey.pgm", 1, 8, 9, 4, false},     {"ga16.tif", "ga16.tif", 2, 16, 3, 3, false},
        {"rgba.tif", "rgba.png", 4, 8, 5, 5, false},     {"rgba16.png", "rgba16.tif", 4, 16, 3, 4, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.in) + " -> " + c.out + (c.interlaced ? " (interlaced)" : ""));
        Stored want;
        want.width = c.width, want.height = c.height, want.channels = c.channels, want.bits = c.bits;
        want.bytes = FileSamples(size_t(c.width) * c.height * size_t(c.channels), c.bits, c.width * 31 + c.height);
        const std::string in = std::string("in-") + c.in, out = std::string("out-") + c.out;
        if (fs::path(c.in).extension() == ".png")
            WritePngFile(P(in), c.width, c.height, c.channels, c.bits, c.interlaced, want.bytes);
        else if (fs::path(c.in).extension() == ".tif")
            WriteTiffFile(P(in), want);
        else
            WriteFile(P(in), PnmHeader(c.channels, c.width, c.height, c.bits) +
                                 std::string(want.bytes.begin(), want.bytes.end()));
        const Result r = Run(Concat(kFirstPixelOnly, {P(in), P(out)}));
        ASSERT_EQ(r.status, 0) << r.err;
        ExpectSameButTheFirstPixel(want, ReadStored(P(out)));
    }
}

// libjpeg's own decoding (red first, or grey) of a file.
Stored DecodeJpeg(const fs::path &path) {
    Stored s;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return s;
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&info);
    s.width = info.output_width, s.height = info.output_height, s.channels = info.output_components, s.bits = 8;
    s.bytes.resize(size_t(s.width) * s.height * size_t(s.channels));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = s.bytes.data() + size_t(info.output_scanline) * s.width * size_t(s.channels);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    fclose(f);
    return s;
}

// Colour and grey JPEGs decode to the samples libjpeg gives, whatever order
// the tool asks the decoder for.
TEST_F(Cli, JpegsDecodeAsTheirLibraryDecodesThem) {
    struct Case {
        const char *out;
        int channels;
        int32_t width, height;
    };
    const Case cases[] = {{"rgb.ppm", 3, 37, 5}, {"grey.pgm", 1, 13, 11}, {"rgb.png", 3, 1, 17}, {"grey.png", 1, 9, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.out);
        Save("in.jpg", Noise(c.width, c.height, c.channels, 8, uint32_t(c.width)));
        const Stored want = DecodeJpeg(P("in.jpg"));
        ASSERT_EQ(want.channels, c.channels);
        const Result r = Run(Concat(kFirstPixelOnly, {P("in.jpg"), P(c.out)}));
        ASSERT_EQ(r.status, 0) << r.err;
        ExpectSameButTheFirstPixel(want, ReadStored(P(c.out)));
    }
}

// A bitmap argument's file that cannot be read is a file error (exit 3)
// like any other input, not a usage error.
TEST_F(Cli, UnreadableBitmapArgumentFilesExit3) {
    Save("in.png", Noise(16, 12, 3, 8, 5));
    Save("texture.png", Noise(8, 8, 1, 8, 6));
    WriteFile(P("short.ppm"), "P6\n300 300\n255\nabc");
    fs::create_directories(P("folder"));
    struct Case {
        std::string file;
        int status;
        const char *message;
    };
    const Case cases[] = {
        {P("missing.png"), 3, "cannot read"},
        {P("folder"), 3, "is a directory"},
        {P("short.ppm"), 3, "truncated PNM data"},
        {P("texture.png"), 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        for (const std::vector<std::string> &args :
             {std::vector<std::string>{"canvas", "--canvas", c.file, P("in.png"), P("out.png")},
              std::vector<std::string>{"canvas", "--canvas", c.file, "-o", P("folder"), P("in.png")}}) {
            const Result r = Run(args);
            EXPECT_EQ(r.status, c.status) << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        }
    }
}

// The writers ask the cancel check once a row and stop as soon as it says
// so: a cancelled write is short, and reported as cancelled.
int gChecks = 0;
bool CancelAfterTenRows() { return ++gChecks > 10; }

TEST_F(Cli, WritersStopAtTheRowACancelArrives) {
    const Image image = Noise(64, 4000, 3, 8, 17);
    for (const char *name : {"out.png", "out.jpg", "out.ppm"}) {
        SCOPED_TRACE(name);
        gChecks = 0;
        std::string error;
        EXPECT_FALSE(fxcli::WriteImage(P(name).string(), image, 90, &error, CancelAfterTenRows));
        EXPECT_NE(error.find("cancelled"), std::string::npos) << error;
        EXPECT_EQ(gChecks, 11);
        EXPECT_LT(fs::file_size(P(name)), 64u * 4000u * 3u / 10u);
    }
}

// Ctrl-C while the input is still arriving: exit 130 and no output.
TEST_F(Cli, InterruptCancelsWithoutWritingOutput) {
    const std::string fifo = P("slow.ppm");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        execl(FX_CLI_PATH, "fx", "aging", fifo.c_str(), P("out.png").c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    // Opening the writing end returns once the tool has opened the input,
    // which it does after installing its interrupt handler.
    const int writer = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    const char header[] = "P6\n64 64\n255\n";
    ASSERT_EQ(write(writer, header, sizeof header - 1), ssize_t(sizeof header - 1));
    // The writing end stays open while the interrupt ends the read; should
    // it land just before the tool blocks in a read, the end of the data
    // after a while ends it, and the tool must still call it a cancel.
    kill(pid, SIGINT);
    int raw = 0;
    pid_t done = 0;
    for (int i = 0; i < 300 && (done = waitpid(pid, &raw, WNOHANG)) == 0; ++i) usleep(10000);
    close(writer);
    if (done == 0) done = waitpid(pid, &raw, 0);
    ASSERT_EQ(done, pid);
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 130);
    EXPECT_FALSE(fs::exists(P("out.png")));
}

// The gallery names every effect, writes its tile, and each command line in
// index.html makes that tile again.
TEST_F(Cli, GalleryTilesAreMadeAgainByTheirCommandLines) {
    const fs::path g = P("gallery");
    ASSERT_EQ(Run({"gallery", "-o", g.string()}).status, 0);
    ASSERT_TRUE(fs::exists(g / "contact-sheet.png"));
    const std::string index = ReadFile(g / "index.html");
    size_t commands = 0;
    const std::string open = "<code>fx ", close = "</code>";
    for (size_t at = index.find(open); at != std::string::npos; at = index.find(open, at + 1)) {
        ++commands;
        const size_t start = at + open.size();
        std::vector<std::string> args;
        std::istringstream words(index.substr(start, index.find(close, start) - start));
        for (std::string w; words >> w;) args.push_back(w);
        ASSERT_GE(args.size(), 3u);
        const std::string tile = args.back();
        args.pop_back();
        ASSERT_EQ(args.back(), "input.png");
        args.back() = (g / "input.png").string();
        ASSERT_EQ(Run(Concat(args, {P("again.png")})).status, 0) << tile;
        EXPECT_EQ(ReadFile(P("again.png")), ReadFile(g / tile)) << tile;
        EXPECT_NE(ReadFile(g / tile), ReadFile(g / "input.png")) << tile;
    }
    EXPECT_EQ(commands, fx::catalog::Effects().size());
}

// Help lists every argument, and its two example lines (named and raw)
// run and agree.
TEST_F(Cli, HelpCoversEveryEffectAndItsExamplesAgree) {
    Save("in.png", Noise(640, 480, 3, 8, 5));
    for (const fx::catalog::Effect *e : fx::catalog::Effects()) {
        SCOPED_TRACE(e->name);
        const std::string help = P("help.txt");
        ASSERT_EQ(std::system((Quote(FX_CLI_PATH) + " help " + e->name + " >" + Quote(help)).c_str()), 0);
        const std::string text = ReadFile(help);
        for (const fx::catalog::Arg &a : e->args)
            EXPECT_NE(text.find(std::string("  --") + a.name + " "), std::string::npos) << a.name;
        std::vector<std::string> examples;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("  fx ", 0) == 0) examples.push_back(line.substr(5, line.find("   (") - 5));
        ASSERT_EQ(examples.size(), 2u) << text;
        for (size_t i = 0; i < 2; ++i) {
            std::string command = examples[i];
            command.replace(command.find("out.png"), 7, "out" + std::to_string(i) + ".png");
            command = "cd " + Quote(dir_.string()) + " && " + Quote(FX_CLI_PATH) +
                      " --seed 7 --clock 1 --ticks 1 " + command;
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
        EXPECT_EQ(ReadFile(P("out0.png")), ReadFile(P("out1.png")));
    }
    EXPECT_EQ(Run({"help", "no-such-effect"}).status, 2);
    EXPECT_EQ(Run({"no-such-effect", P("in.png"), P("out.png")}).status, 2);
    EXPECT_EQ(Run({}).status, 2);
}

} // namespace

namespace {

// Runs a shell command line in the scratch directory; its exit status.
int Shell(const fs::path &dir, const std::string &line) {
    const int raw = std::system(("cd " + Quote(dir.string()) + " && " + line).c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

const std::string kFx = Quote(FX_CLI_PATH);

} // namespace

// "-" reads stdin in any format (told by its first bytes) and writes stdout
// in the --format named, the same pixels as files give; stdout without a
// format is a usage error that writes nothing.
TEST_F(Cli, StdinAndStdoutCarryTheSameImagesAsFiles) {
    Save("in.png", Noise(20, 14, 4, 16, 3));
    Save("in.jpg", Noise(20, 14, 3, 8, 3));
    Save("in.ppm", Noise(20, 14, 3, 8, 3));
    for (const char *in : {"in.png", "in.jpg", "in.ppm"}) {
        SCOPED_TRACE(in);
        ASSERT_EQ(Shell(dir_, kFx + " ripple " + in + " file.png"), 0);
        for (const char *format : {"png", "PNG", "ppm"}) {
            ASSERT_EQ(Shell(dir_, "cat " + std::string(in) + " | " + kFx + " ripple - - --format " + format +
                                      " > piped.out"),
                      0);
            ASSERT_EQ(Shell(dir_, kFx + " ripple " + in + " --format " + format + " file.out"), 0);
            EXPECT_EQ(ReadFile(P("piped.out")), ReadFile(P("file.out")));
        }
        ASSERT_EQ(Shell(dir_, kFx + " ripple - piped.png < " + in), 0);
        EXPECT_EQ(ReadFile(P("piped.png")), ReadFile(P("file.png")));
    }
    EXPECT_EQ(Shell(dir_, kFx + " ripple in.png - > none.out 2>err.txt"), 2);
    EXPECT_EQ(ReadFile(P("none.out")), "");
    EXPECT_NE(ReadFile(P("err.txt")).find("--format"), std::string::npos);
    EXPECT_EQ(Shell(dir_, kFx + " ripple --format tga in.png out.png 2>/dev/null"), 2);
    EXPECT_EQ(Shell(dir_, kFx + " ripple -o . - < in.png 2>/dev/null"), 2);
    // A failing effect writes nothing to stdout either.
    EXPECT_EQ(Shell(dir_, kFx + " ripple --amplitude -5 in.png - --format png > none.out 2>/dev/null"), 1);
    EXPECT_EQ(ReadFile(P("none.out")), "");
}

TEST_F(Cli, VersionAndEffectHelp) {
    ASSERT_EQ(Shell(dir_, kFx + " --version > version.txt"), 0);
    EXPECT_EQ(ReadFile(P("version.txt")), "fx " + std::to_string(FX_VERSION_MAJOR) + "." +
                                              std::to_string(FX_VERSION_MINOR) + "." +
                                              std::to_string(FX_VERSION_PATCH) + "\n");
    ASSERT_EQ(Shell(dir_, kFx + " help swirl > help.txt"), 0);
    for (const char *spelling : {"-h", "--help"}) {
        ASSERT_EQ(Shell(dir_, kFx + " swirl --angle 5 " + spelling + " > effect-help.txt"), 0);
        EXPECT_EQ(ReadFile(P("effect-help.txt")), ReadFile(P("help.txt")));
    }
}

// A preset is its case's settings over the defaults, with the arguments given
// beside it on top; help lists every preset; other spellings of flags and
// colours write the same bytes as the C names and numbers.
TEST_F(Cli, PresetsAndSpellingsWriteWhatTheirSettingsWrite) {
    Save("in.png", Noise(24, 16, 3, 8, 6));
    const fx::catalog::Effect *ripple = fx::catalog::Find("ripple");
    ASSERT_NE(ripple, nullptr);
    ASSERT_EQ(Run({"help", "ripple"}).status, 0);
    ASSERT_EQ(Shell(dir_, kFx + " help ripple > help.txt"), 0);
    const std::string help = ReadFile(P("help.txt"));
    for (const fx::catalog::Case &c : ripple->cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(help.find(std::string("    ") + c.name + " "), std::string::npos);
        ASSERT_EQ(Run({"ripple", "--preset", c.name, P("in.png"), P("preset.png")}).status, 0);
        ASSERT_EQ(Run(Concat(Concat({"ripple"}, SettingsAsArgs(c.settings)), {P("in.png"), P("named.png")})).status, 0);
        EXPECT_EQ(ReadFile(P("preset.png")), ReadFile(P("named.png")));
    }
    ASSERT_EQ(Run({"ripple", "--preset=fill", "--amplitude", "1", P("in.png"), P("preset.png")}).status, 0);
    ASSERT_EQ(Run(Concat(Concat({"ripple"}, SettingsAsArgs(ripple->cases[1].settings)),
                         {"--amplitude", "1", P("in.png"), P("named.png")}))
                  .status,
              0);
    EXPECT_EQ(ReadFile(P("preset.png")), ReadFile(P("named.png")));

    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> spellings = {
        {{"dice", "--flags", "TILE_SIZE_IN_TILES|TILE_BORDER|TILE_FIT_TO_TILES", "--size-a", "3", "--color", "#ff8000"},
         {"dice", "--flags", "size-in-tiles|Border|fit", "--size-a", "3", "--color", "rgb(255,128,0)"}},
        {{"ripple", "--edge-mode", "EDGE_FILL_COLOR", "--fill-color", "0x00A5FF"},
         {"ripple", "--edge-mode", "fill-color", "--fill-color", "Orange"}},
    };
    for (const auto &[canonical, other] : spellings) {
        ASSERT_EQ(Run(Concat(canonical, {P("in.png"), P("a.png")})).status, 0) << canonical[0];
        ASSERT_EQ(Run(Concat(other, {P("in.png"), P("b.png")})).status, 0) << other[0];
        EXPECT_EQ(ReadFile(P("a.png")), ReadFile(P("b.png"))) << canonical[0];
    }
}

// Unknown names are usage errors that suggest the nearest known one.
TEST_F(Cli, UnknownNamesSuggestTheNearest) {
    Save("in.png", Noise(8, 8, 3, 8, 1));
    struct Case {
        std::vector<std::string> args;
        std::string suggestion;
    };
    const Case cases[] = {
        {{"swril", "in.png", "out.png"}, "'swirl'"},
        {{"help", "rippel"}, "'ripple'"},
        {{"galery"}, "'gallery'"},
        {{"swirl", "--angel", "5", "in.png", "out.png"}, "'--angle'"},
        {{"swirl", "--regoin", "rect:0,0,2,2", "in.png", "out.png"}, "'--region'"},
        {{"ripple", "--preset", "fil", "in.png", "out.png"}, "'fill'"},
        {{"dice", "--flags", "bordr", "in.png", "out.png"}, "'border'"},
        {{"dice", "--flags", "TILE_BORDR", "in.png", "out.png"}, "'TILE_BORDER'"},
        {{"ripple", "--fill-color", "oragne", "in.png", "out.png"}, "'orange'"},
    };
    for (const Case &c : cases) {
        const Result r = Run(Concat({}, c.args));
        EXPECT_EQ(r.status, 2) << c.args[0] << " " << r.err;
        EXPECT_NE(r.err.find("did you mean " + c.suggestion + "?"), std::string::npos) << r.err;
    }
    // Nothing near: no guess.
    const Result r = Run({"qqqqqq", "in.png", "out.png"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.find("did you mean"), std::string::npos) << r.err;
}

// A chain writes what its steps write when run one by one through lossless
// files, pins, region and depth included; a failing step names itself and
// nothing is written.
TEST_F(Cli, AChainEqualsItsStepsRunOneByOne) {
    Save("in.png", Noise(30, 20, 4, 16, 8));
    const std::vector<std::string> options = Concat(kPins, {"--region", "ellipse:3,2,24,15", "--depth", "16"});
    const std::vector<std::vector<std::string>> steps = {
        {"swirl", "--angle", "300"}, {"aging", "--preset", "default"}, {"ripple", "--amplitude", "5"}, {"vignette"}};
    std::vector<std::string> chain = options;
    std::string in = P("in.png");
    for (size_t s = 0; s < steps.size(); ++s) {
        if (s) chain.push_back(":");
        chain = Concat(chain, steps[s]);
        const std::string out = P("step" + std::to_string(s) + ".png");
        ASSERT_EQ(Run(Concat(Concat(options, steps[s]), {in, out})).status, 0) << steps[s][0];
        in = out;
    }
    ASSERT_EQ(Run(Concat(chain, {P("in.png"), P("chain.png")})).status, 0);
    EXPECT_EQ(ReadFile(P("chain.png")), ReadFile(in));

    const Result r = Run({"swirl", ":", "ripple", "--amplitude", "-1", ":", "vignette", P("in.png"), P("bad.png")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ripple (step 2 of 3)"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(P("bad.png")));
    const Result unknown = Run({"swirl", ":", "rippel", P("in.png"), P("bad.png")});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("did you mean 'ripple'?"), std::string::npos) << unknown.err;
    EXPECT_EQ(Run({"swirl", ":", P("in.png"), P("bad.png")}).status, 2);
}

namespace {

// The same pixels in two images, whatever the files were.
void ExpectSamePixels(const Image &a, const Image &b, const std::string &what) {
    EXPECT_EQ(a.width, b.width) << what;
    EXPECT_EQ(a.height, b.height) << what;
    EXPECT_EQ(a.channels, b.channels) << what;
    EXPECT_EQ(a.bits, b.bits) << what;
    EXPECT_TRUE(a.samples == b.samples) << what;
}

// A small but well-formed ICC profile header (132 bytes, no tags) with a
// recognisable tail.
std::vector<uint8_t> TestProfile(const char space[4]) {
    std::vector<uint8_t> p(132, 0);
    p[3] = 132;
    std::memcpy(&p[4], "none", 4);
    p[8] = 2, p[9] = 0x10;
    std::memcpy(&p[12], "mntr", 4);
    std::memcpy(&p[16], space, 4);
    std::memcpy(&p[20], "XYZ ", 4);
    std::memcpy(&p[36], "acsp", 4);
    const uint8_t d50[12] = {0, 0, 0xF6, 0xD6, 0, 1, 0, 0, 0, 0, 0xD3, 0x2D};
    std::memcpy(&p[68], d50, 12);
    for (size_t i = 100; i < 128; ++i) p[i] = static_cast<uint8_t>(i * 7);
    return p;
}

} // namespace

// TIFF keeps every layout it is given (8 and 16 bits, grey and colour, with
// and without alpha) exactly; WebP keeps 8-bit colour and alpha exactly at
// quality 100, spreads grey to RGB and keeps the high byte of 16-bit
// samples; the tool writes what its PNG twin holds, through files and pipes.
TEST_F(Cli, TiffAndWebpRoundTrips) {
    for (int bits : {8, 16})
        for (int channels = 1; channels <= 4; ++channels) {
            const std::string what = std::to_string(bits) + "-bit, " + std::to_string(channels) + " channels";
            const Image image = Noise(13, 7, channels, bits, uint32_t(bits + channels));
            Save("in.png", image);
            Save("in.tif", image);
            ExpectSamePixels(Load("in.tif"), image, what + " tiff");
            ASSERT_EQ(Run({"ripple", P("in.png"), P("out.png")}).status, 0);
            ASSERT_EQ(Run({"ripple", P("in.tif"), P("out.tiff")}).status, 0);
            ExpectSamePixels(Load("out.tiff"), Load("out.png"), what + " tiff through fx");

            ASSERT_EQ(Run({"--quality", "100", "ripple", P("in.png"), P("out.webp")}).status, 0);
            const Image webp = Load("out.webp"), png = Load("out.png");
            ASSERT_EQ(webp.channels, channels == 2 || channels == 4 ? 4 : 3) << what;
            ASSERT_EQ(webp.bits, 8);
            ASSERT_EQ(webp.samples.size(), AsRgba(png).size() / 4 * size_t(webp.channels));
            const std::vector<uint16_t> rgba = AsRgba(png);
            bool same = true;
            for (size_t i = 0, k = 0; i < rgba.size(); ++i) {
                if (i % 4 == 3 && webp.channels == 3) continue;
                same = same && webp.samples[k++] == (bits == 16 ? rgba[i] >> 8 : rgba[i]);
            }
            EXPECT_TRUE(same) << what << " webp";
        }
    // Lossy WebP keeps the size and the alpha exactly; a pipe carries both formats.
    Save("in.png", Noise(16, 12, 4, 8, 9));
    ASSERT_EQ(Shell(dir_, kFx + " ripple in.png - --format webp | " + kFx + " ripple - - --format tiff > out.tif"), 0);
    const Image lossy = Load("out.tif");
    ASSERT_EQ(Run({"ripple", ":", "ripple", P("in.png"), P("twice.png")}).status, 0);
    const Image twice = Load("twice.png");
    ASSERT_EQ(lossy.samples.size(), twice.samples.size());
    for (size_t i = 3; i < twice.samples.size(); i += 4) ASSERT_EQ(lossy.samples[i], twice.samples[i]) << i;
    WriteFile(P("bad.webp"), "RIFF\x10\0\0\0WEBPVP8 ");
    WriteFile(P("bad.tif"), std::string("II*\0\x08\0\0\0", 8));
    for (const char *bad : {"bad.webp", "bad.tif"}) {
        const Result r = Run({"ripple", P(bad), P("out.png")});
        EXPECT_EQ(r.status, 3) << bad;
        EXPECT_NE(r.err.find(bad), std::string::npos) << r.err;
    }
}

// Exif orientations 1 to 8 on a small JPEG: the picture read is the stored
// one turned as the tag says (row 0 and column 0 on the sides the Exif
// table gives), --no-auto-orient keeps it as stored.
TEST_F(Cli, JpegExifOrientationIsApplied) {
    Save("plain.jpg", Noise(9, 5, 3, 8, 2));
    const std::string plain = ReadFile(P("plain.jpg"));
    enum Side { kTop, kBottom, kLeft, kRight };
    const std::pair<Side, Side> sides[9] = {{kTop, kLeft},     {kTop, kLeft},   {kTop, kRight},
                                            {kBottom, kRight}, {kBottom, kLeft}, {kLeft, kTop},
                                            {kRight, kTop},    {kRight, kBottom}, {kLeft, kBottom}};
    for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE(o);
        // APP1 after the start marker: "Exif\0\0", a TIFF header of either
        // byte order, one IFD entry (0x0112, SHORT, 1, o).
        const bool little = o % 2 == 1;
        auto u16 = [&](uint32_t v) {
            return little ? std::string{char(v & 0xFF), char(v >> 8)} : std::string{char(v >> 8), char(v & 0xFF)};
        };
        auto u32 = [&](uint32_t v) { return little ? u16(v & 0xFFFF) + u16(v >> 16) : u16(v >> 16) + u16(v & 0xFFFF); };
        const std::string tiff = std::string(little ? "II" : "MM") + u16(42) + u32(8) + u16(1) + u16(0x0112) + u16(3) +
                                 u32(1) + u16(uint32_t(o)) + u16(0) + u32(0);
        const std::string payload = std::string("Exif\0\0", 6) + tiff;
        const size_t length = payload.size() + 2;
        const std::string app1 = std::string("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload;
        WriteFile(P("o.jpg"), plain.substr(0, 2) + app1 + plain.substr(2));

        Image stored, shown;
        std::string error;
        ASSERT_TRUE(fxcli::ReadImage(P("o.jpg"), 1 << 20, &stored, &error, nullptr, false)) << error;
        ASSERT_TRUE(fxcli::ReadImage(P("o.jpg"), 1 << 20, &shown, &error)) << error;
        const auto [row0, col0] = sides[o];
        const bool turned = row0 == kLeft || row0 == kRight;
        const int32_t w = stored.width, h = stored.height;
        ASSERT_EQ(shown.width, turned ? h : w);
        ASSERT_EQ(shown.height, turned ? w : h);
        bool same = true;
        for (int32_t sy = 0; sy < h; ++sy)
            for (int32_t sx = 0; sx < w; ++sx) {
                int32_t dx, dy;
                if (turned) {
                    dx = row0 == kLeft ? sy : shown.width - 1 - sy;
                    dy = col0 == kTop ? sx : shown.height - 1 - sx;
                } else {
                    dy = row0 == kTop ? sy : h - 1 - sy;
                    dx = col0 == kLeft ? sx : w - 1 - sx;
                }
                for (int c = 0; c < 3; ++c)
                    same = same && stored.samples[(size_t(sy) * size_t(w) + size_t(sx)) * 3 + size_t(c)] ==
                                       shown.samples[(size_t(dy) * size_t(shown.width) + size_t(dx)) * 3 + size_t(c)];
            }
        EXPECT_TRUE(same);
        // The tool: turned by default, as stored on request.
        ASSERT_EQ(Run({"ripple", P("o.jpg"), P("shown.png")}).status, 0);
        ASSERT_EQ(Run({"ripple", "--no-auto-orient", P("o.jpg"), P("stored.png")}).status, 0);
        EXPECT_EQ(Load("shown.png").width, shown.width);
        EXPECT_EQ(Load("stored.png").width, w);
    }
}

// An ICC profile in a PNG, JPEG or TIFF input reaches every output that can
// hold one byte for byte, through effects, chains and pipes.
TEST_F(Cli, IccProfilesAreKeptByteForByte) {
    Image image = Noise(12, 8, 3, 8, 4);
    image.icc = TestProfile("RGB ");
    for (const char *in : {"in.png", "in.jpg", "in.tif"}) {
        Save(in, image);
        ASSERT_TRUE(Load(in).icc == image.icc) << in;
        for (const char *out : {"out.png", "out.jpg", "out.tif", "out.webp"}) {
            SCOPED_TRACE(std::string(in) + " -> " + out);
            ASSERT_EQ(Run({"swirl", ":", "ripple", P(in), P(out)}).status, 0);
            EXPECT_TRUE(Load(out).icc == image.icc);
        }
        ASSERT_EQ(Shell(dir_, "cat " + std::string(in) + " | " + kFx + " ripple - - --format png > piped.png"), 0);
        EXPECT_TRUE(Load("piped.png").icc == image.icc) << in;
    }
    // A colour profile on a picture turned grey is left out of a PNG, which refuses it.
    ASSERT_EQ(Run({"--grey", "ripple", P("in.png"), P("grey.png")}).status, 0);
    EXPECT_EQ(Load("grey.png").channels, 1);
}

// Layouts beyond the ones written: minimum-is-white grey read exactly
// (turned round), tiles through the library's RGBA conversion.
TEST_F(Cli, OtherTiffLayoutsAreRead) {
    const Image grey = Noise(11, 6, 1, 8, 3), rgb = Noise(20, 18, 3, 8, 5);
    {
        TIFF *tif = TIFFOpen(P("white.tif").c_str(), "w");
        ASSERT_NE(tif, nullptr);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 11u);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 6u);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        std::vector<uint8_t> row(11);
        for (uint32_t y = 0; y < 6; ++y) {
            for (size_t x = 0; x < 11; ++x) row[x] = static_cast<uint8_t>(255 - grey.samples[y * 11 + x]);
            ASSERT_EQ(TIFFWriteScanline(tif, row.data(), y, 0), 1);
        }
        TIFFClose(tif);
    }
    ExpectSamePixels(Load("white.tif"), grey, "min-is-white");
    {
        TIFF *tif = TIFFOpen(P("tiled.tif").c_str(), "w");
        ASSERT_NE(tif, nullptr);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 20u);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 18u);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16u);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, 16u);
        std::vector<uint8_t> tile(16 * 16 * 3);
        for (uint32_t ty = 0; ty < 18; ty += 16)
            for (uint32_t tx = 0; tx < 20; tx += 16) {
                std::fill(tile.begin(), tile.end(), 0);
                for (uint32_t y = 0; y < 16 && ty + y < 18; ++y)
                    for (uint32_t x = 0; x < 16 && tx + x < 20; ++x)
                        for (uint32_t c = 0; c < 3; ++c)
                            tile[(y * 16 + x) * 3 + c] = static_cast<uint8_t>(rgb.samples[((ty + y) * 20 + tx + x) * 3 + c]);
                ASSERT_GT(TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0), 0);
            }
        TIFFClose(tif);
    }
    ExpectSamePixels(Load("tiled.tif"), rgb, "tiled");
}
