// The effect catalog: one descriptor per effect, read by the command-line
// tool, the gallery, the fault sweep, the checksum table and the benchmarks.
//
// An entry lists the export's arguments in order, each with its type, range,
// default (as text, in the command line's syntax), unit and one line of
// meaning, plus named cases: settings on top of the defaults that show the
// effect's other paths (the sweep and the checksum table run every case).
// A parameter record's fields are arguments of their own; the entry's
// invoke function packs them into the record.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fx/fx.h"

namespace fx::catalog {

enum class ArgType : uint8_t {
    Int,       // signed 32-bit: "-12", "0x1F", or a share of the image: "40%w", "25%h", "10%s"
               // (percent of the width, height or shorter side, truncated)
    UInt,      // unsigned 32-bit
    Color,     // 0x00BBGGRR: "#rrggbb", "#rgb", "rgb(r,g,b)", a CSS colour name or a number
    Flags,     // names joined by '|', numbers, or a mix: "EDGE_REPEAT|0x10", "repeat|0x10"; a
               // name in any case, C or short ("TILE_FIT_TO_TILES", "fit-to-tiles"), or
               // the first words of one short name ("fit")
    Point,     // "x,y", or "centre" for the middle of the image; two stack arguments
    IntList,   // "1,2,3"
    PointList, // "x1,y1,x2,y2,..."; in points and lists too each item may be a share ("25%w,40%h")
    ColorList, // "#rrggbb,#rrggbb,..." or numbers; the export gets the entries and their count
    Bitmap,    // a second bitmap: "woven[:DEPTH[:WxH]]" (made here), "none" (null) or an image
               // file, which only a host that installed a loader (the command line) can read
};

struct FlagName {
    const char *name;
    uint32_t value;
};

struct Arg {
    const char *name; // kebab-case, as the command line takes it
    ArgType type;
    int64_t min, max; // the range the export accepts (help text; not enforced here)
    const char *def;  // default, as text
    const char *unit;
    const char *help;
    std::span<const FlagName> flags = {};
    // The argument fuzz keeps the value at or below this: for counts and
    // sizes that the export accepts without bound but whose work grows
    // with them (balls to draw, a radius).
    int64_t fuzzMax = INT64_MAX;
    // A record field narrower than 32 bits (Int or UInt): its width, 8 or 16.
    uint8_t fieldBits = 32;
};

// The integers an argument's type holds (each coordinate or item, for points
// and lists): a value outside them is refused when parsed, naming the type;
// a value inside them but outside the Arg's range reaches the export, whose
// check decides.
struct IntegerType {
    const char *name; // "int", "uint", ...
    const char *description; // "signed 32-bit"
    int64_t min, max;
};
IntegerType TypeOf(const Arg &arg);

// Settings such as "angle=900 flags=EDGE_REPEAT", applied over the defaults.
struct Case {
    const char *name;
    const char *settings;
};

// One argument's value: n for scalars, x and y for a point, list for lists
// (a point list flattened x, y, x, y, ...; a colour list 0x00BBGGRR each),
// bitmap and text for a bitmap argument (null for "none"). A bitmap value
// owns its bitmap: it is made while the value is bound, so a caller that
// injects faults binds first and arms afterwards.
struct Value {
    int64_t n = 0;
    int64_t x = 0, y = 0;
    std::vector<int64_t> list;
    std::shared_ptr<BitmapRecord> bitmap;
    std::string text;
};
using Values = std::vector<Value>; // one per Arg, in order

struct Effect {
    const char *name;       // "aging"
    const char *family;     // "artistic"
    const char *exportName; // "Fx_AgingBitmap"
    const char *summary;
    std::span<const Arg> args;
    std::span<const Case> cases; // the first is "default" (no settings)
    int (*invoke)(BitmapRecord *bitmap, const Values &values);
};

// Every effect, family by family.
std::span<const Effect *const> Effects();
// By catalog name or export name; null when unknown.
const Effect *Find(std::string_view name);
// A flag's short name: its C name without the first word, lower case, '-'
// between words ("TILE_FIT_TO_TILES" -> "fit-to-tiles").
std::string ShortFlagName(std::string_view name);

// Index of an argument by name, or -1.
int FindArg(const Effect &effect, std::string_view name);
// A named case by name; null when unknown.
const Case *FindCase(const Effect &effect, std::string_view name);

// The candidate nearest to a mistyped word (by edits, case ignored, or one it
// begins), "" when none is near enough to suggest.
std::string Nearest(std::string_view word, std::span<const std::string> candidates);
// "; did you mean 'swirl'?" for the nearest candidate, or "".
std::string DidYouMean(std::string_view word, std::span<const std::string> candidates);

// Parses one argument's text. width and height resolve "centre".
bool ParseValue(const Arg &arg, std::string_view text, int32_t width, int32_t height, Value *out,
                std::string *error);
// Applies "name=value name=value ..." to values.
bool ApplySettings(const Effect &effect, std::string_view settings, int32_t width, int32_t height,
                   Values *values, std::string *error);
// The defaults with the case's settings applied.
bool BindCase(const Effect &effect, const Case &c, int32_t width, int32_t height, Values *values,
              std::string *error);

// The raw form of the export's arguments (the command line's "call"):
// numbers only, in export order; a point is two words (x, then y), a list one
// comma-separated word, every other argument one word.
size_t RawWordCount(const Effect &effect);
bool BindRaw(const Effect &effect, std::span<const std::string> words, Values *values, std::string *error);
// The values back in that form (scalars as the export receives them).
std::vector<std::string> FormatRaw(const Effect &effect, const Values &values);

// A woven canvas texture: threads four pixels wide crossing over and under
// each other around mid-grey, at a depth ("gray8", "gray16", "24", "32",
// "48", "64") and size; null when the bitmap cannot be made.
std::shared_ptr<BitmapRecord> MakeWovenTexture(std::string_view depth, int32_t width, int32_t height);

// Reads an image file into a new bitmap for a bitmap argument; the command
// line installs one. Without it, file names do not bind.
using BitmapLoader = std::shared_ptr<BitmapRecord> (*)(const std::string &path, std::string *error);
void SetBitmapLoader(BitmapLoader loader);

// A colour list as the export takes it: at least one entry (so the pointer
// is never null unless the list is), count = the list's length.
struct ColorTable {
    std::vector<uint32_t> entries;
    uint32_t count = 0;
    explicit ColorTable(const Value &v) : entries(v.list.size() + 1, 0), count(static_cast<uint32_t>(v.list.size())) {
        for (size_t i = 0; i < v.list.size(); ++i) entries[i] = static_cast<uint32_t>(v.list[i]);
    }
    const uint32_t *data() const { return entries.data(); }
};

inline uint32_t U32(int64_t v) { return static_cast<uint32_t>(v); }
inline int32_t I32(int64_t v) { return static_cast<int32_t>(v); }

} // namespace fx::catalog
