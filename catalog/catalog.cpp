// The catalog's list of effects and the parsing of argument values.
#include "catalog/catalog.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "catalog/families.h"

namespace fx::catalog {
namespace {

// Finds effects by name and turns the text of their settings into values, and values back into
// text. BindCase parses an effect's defaults and then lays a case's name=value settings over them,
// with the image size known; BindRaw reads plain words by position, without a size. Both rest on
// the same small parsers, which return false on bad input and fill an error text if the caller
// gave one. Two things are shared: the effect list, built on first use, and the bitmap loader,
// which must be set before image files can be named as values.
std::vector<const Effect *> Collect() {
    std::vector<const Effect *> all;
    for (std::span<const Effect *const> family : FamilyLists())
        all.insert(all.end(), family.begin(), family.end());
    return all;
}

// Strips spaces and tabs but no line breaks. The result points into the caller's text, which must
// outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// TooLarge is kept apart from NotANumber so that ParseTyped can report a range error and
// ParseFlags can tell an oversized number from a misspelt flag.
enum class Number { Ok, NotANumber, TooLarge };

// A decimal or 0x-hexadecimal integer, optionally negative; TooLarge when it
// is a number but beyond 64 bits.
Number ParseInteger(std::string_view s, int64_t *out) {
    s = Trim(s);
    bool negative = false;
    // The sign comes off before the prefix, so "-0x10" is -16. A second sign fails, since
    // from_chars takes none for an unsigned type.
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    // from_chars does not accept a 0x prefix itself, so it is removed here. A bare "0x" stays
    // decimal and is rejected at the x.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty()) return Number::NotANumber;
    uint64_t v = 0;
    // The whole text must be consumed, so "12px" is no number. On overflow from_chars still moves
    // past all the digits, which lets an overlong number be told from an overlong number with a
    // tail.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    if (end != s.data() + s.size() || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return Number::NotANumber;
    // The negative side reaches one further, to INT64_MIN. Negating as unsigned avoids overflow
    // for that value.
    constexpr uint64_t kMaxPositive = uint64_t{INT64_MAX};
    if (ec == std::errc::result_out_of_range || v > kMaxPositive + (negative ? 1 : 0)) return Number::TooLarge;
    *out = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    return Number::Ok;
}

// One integer of the argument's type; the message names the argument, the
// value and the type.
bool ParseTyped(const Arg &arg, std::string_view text, int64_t *out, std::string *error) {
    // The check is against the range of the argument's type, not the min and max in its table row.
    // A sample-count of 1 therefore passes although the row starts at 2. On failure *out keeps its
    // old value.
    const IntegerType type = TypeOf(arg);
    int64_t v = 0;
    const Number n = ParseInteger(text, &v);
    if (n == Number::Ok && v >= type.min && v <= type.max) {
        *out = v;
        return true;
    }
    if (error) {
        if (n == Number::NotANumber)
            *error = std::string("bad value for ") + arg.name + ": '" + std::string(Trim(text)) + "' is not a number";
        else
            *error = std::string(arg.name) + ": " + std::string(Trim(text)) + " does not fit its type, " + type.name +
                     " (" + type.description + ", " + std::to_string(type.min) + ".." + std::to_string(type.max) + ")";
    }
    return false;
}

// "40%w", "40%h", "40%s": that percentage of the image's width, height or
// shorter side, truncated; false when the text is no such share (or the
// result does not fit the argument's type).
bool ParseShare(const Arg &arg, std::string_view s, int32_t width, int32_t height, int64_t *out, std::string *error,
                bool *isShare) {
    // *isShare is set before anything can fail, so the caller can tell a malformed share from text
    // that is no share at all. At least one character must precede the percent sign.
    s = Trim(s);
    *isShare = s.size() > 2 && s[s.size() - 2] == '%' && (s.back() == 'w' || s.back() == 'h' || s.back() == 's');
    if (!*isShare) return false;
    int64_t percent = 0;
    // The bound on percent also keeps the product below within 64 bits: 2^31 times 100000 is about
    // 2.1e14.
    if (ParseInteger(s.substr(0, s.size() - 2), &percent) != Number::Ok || percent < -100000 || percent > 100000) {
        if (error) *error = std::string("bad value for ") + arg.name + ": '" + std::string(s) + "' is not a share";
        return false;
    }
    const int64_t side = s.back() == 'w' ? width : s.back() == 'h' ? height : std::min(width, height);
    // Division truncates toward zero: 40% of 333 is 133, and -10% of 15 is -1.
    const int64_t v = side * percent / 100;
    const IntegerType type = TypeOf(arg);
    // A negative share is valid for signed types only; for an unsigned argument it fails here.
    if (v < type.min || v > type.max) {
        if (error)
            *error = std::string(arg.name) + ": " + std::string(s) + " is " + std::to_string(v) +
                     ", which does not fit its type, " + type.name;
        return false;
    }
    *out = v;
    return true;
}

// One integer, or a share of the image where the sizes are known (width
// and height 0: numbers only, as fx call takes them).
bool ParseNumberOrShare(const Arg &arg, std::string_view s, int32_t width, int32_t height, int64_t *out,
                        std::string *error) {
    // Once the text has the form of a share, its result stands even if it failed. Trying it as a
    // number would replace the message with a less fitting one.
    bool share = false;
    const bool ok = ParseShare(arg, s, width, height, out, error, &share);
    return share ? ok : ParseTyped(arg, s, out, error);
}

// Needs at least one item, and each must be a number: "", "1,,2" and "1," all fail. After a
// failure the list may hold the items read so far.
bool ParseList(const Arg &arg, std::string_view s, std::vector<int64_t> *out, std::string *error, int32_t width = 0,
               int32_t height = 0) {
    out->clear();
    while (true) {
        // Without a comma this is npos, and substr then takes the whole rest as the last item.
        const size_t comma = s.find(',');
        int64_t v;
        if (!(width > 0 || height > 0 ? ParseNumberOrShare(arg, s.substr(0, comma), width, height, &v, error)
                                      : ParseTyped(arg, s.substr(0, comma), &v, error)))
            return false;
        out->push_back(v);
        if (comma == std::string_view::npos) return true;
        s.remove_prefix(comma + 1);
    }
}

// Lower case with '-' for '_': flag names match in any case and either spelling.
std::string Fold(std::string_view s) {
    std::string out(s);
    // Only ASCII letters are changed, whatever the locale; other bytes pass through as they are.
    for (char &c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        else if (c == '_') c = '-';
    }
    return out;
}

// The flag a word names: its C name or short name in any case, or the first
// words of one short name ("fit" for TILE_FIT_TO_TILES). False when none;
// *ambiguous when several flags begin with the words.
bool MatchFlag(const Arg &arg, std::string_view word, uint32_t *value, std::string *ambiguous) {
    const std::string w = Fold(word);
    if (w.empty()) return false;
    // Full names are tried before beginnings, so a flag whose whole name also begins a longer one
    // can still be chosen.
    for (const FlagName &f : arg.flags)
        if (w == Fold(f.name) || w == ShortFlagName(f.name)) {
            *value = f.value;
            return true;
        }
    const FlagName *found = nullptr;
    for (const FlagName &f : arg.flags) {
        const std::string shortName = ShortFlagName(f.name);
        // The typed words must end where a word of the name ends: "image" fits "image-background",
        // but "ima" does not. The size test comes first because it keeps the index w.size() in
        // range.
        if (shortName.size() <= w.size() || shortName.compare(0, w.size(), w) != 0 || shortName[w.size()] != '-')
            continue;
        // Two names for the same value do not conflict; only differing values make the word
        // ambiguous.
        if (found && found->value != f.value) {
            *ambiguous = ShortFlagName(found->name) + " or " + shortName;
            return false;
        }
        found = &f;
    }
    if (found) *value = found->value;
    return found != nullptr;
}

// The names a flag word may be nearest to: short names, then C names.
std::vector<std::string> FlagWords(const Arg &arg) {
    // Nearest keeps the first of equally close candidates, so with this order a short name is
    // suggested before a C name.
    std::vector<std::string> words;
    for (const FlagName &f : arg.flags) words.push_back(ShortFlagName(f.name));
    for (const FlagName &f : arg.flags) words.emplace_back(f.name);
    return words;
}

// Splits at '|' and ORs the parts, which may mix names and numbers: "0x1|0x10" gives 0x11. An
// empty part is an error, so "flags=" fails and no flags has to be written as 0.
bool ParseFlags(const Arg &arg, std::string_view s, int64_t *out, std::string *error) {
    int64_t flags = 0;
    while (true) {
        const size_t bar = s.find('|');
        const std::string_view part = Trim(s.substr(0, bar));
        int64_t v = 0;
        uint32_t named = 0;
        std::string ambiguous;
        if (MatchFlag(arg, part, &named, &ambiguous)) {
            v = named;
        } else {
            // This parse only sorts words from numbers. An oversized number goes on to ParseTyped,
            // which words the range error.
            int64_t ignored;
            // A number must fit the flags' type; a word must name a flag.
            if (ParseInteger(part, &ignored) == Number::NotANumber) {
                if (error) {
                    if (!ambiguous.empty())
                        *error = std::string("bad value for ") + arg.name + ": '" + std::string(part) +
                                 "' could be " + ambiguous;
                    else
                        *error = std::string("bad value for ") + arg.name + ": '" + std::string(part) +
                                 "' is neither a flag name nor a number" + DidYouMean(part, FlagWords(arg));
                }
                return false;
            }
            if (!ParseTyped(arg, part, &v, error)) return false;
        }
        flags |= v;
        if (bar == std::string_view::npos) break;
        s.remove_prefix(bar + 1);
    }
    *out = flags;
    return true;
}

// Gives -1 for anything but a hexadecimal digit; callers must test for that before using the
// result.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Names must be lower case without separators, because they are compared with folded input. The
// value has red in the high byte and goes through FromRgb before it is used.
struct NamedColour {
    const char *name;
    uint32_t rgb; // 0xRRGGBB
};

// The CSS colour keywords.
constexpr NamedColour kColourNames[] = {
    {"aliceblue", 0xF0F8FF}, {"antiquewhite", 0xFAEBD7}, {"aqua", 0x00FFFF}, {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF}, {"beige", 0xF5F5DC}, {"bisque", 0xFFE4C4}, {"black", 0x000000},
    {"blanchedalmond", 0xFFEBCD}, {"blue", 0x0000FF}, {"blueviolet", 0x8A2BE2}, {"brown", 0xA52A2A},
    {"burlywood", 0xDEB887}, {"cadetblue", 0x5F9EA0}, {"chartreuse", 0x7FFF00}, {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50}, {"cornflowerblue", 0x6495ED}, {"cornsilk", 0xFFF8DC}, {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF}, {"darkblue", 0x00008B}, {"darkcyan", 0x008B8B}, {"darkgoldenrod", 0xB8860B},
    {"darkgray", 0xA9A9A9}, {"darkgreen", 0x006400}, {"darkgrey", 0xA9A9A9}, {"darkkhaki", 0xBDB76B},
    {"darkmagenta", 0x8B008B}, {"darkolivegreen", 0x556B2F}, {"darkorange", 0xFF8C00}, {"darkorchid", 0x9932CC},
    {"darkred", 0x8B0000}, {"darksalmon", 0xE9967A}, {"darkseagreen", 0x8FBC8F}, {"darkslateblue", 0x483D8B},
    {"darkslategray", 0x2F4F4F}, {"darkslategrey", 0x2F4F4F}, {"darkturquoise", 0x00CED1},
    {"darkviolet", 0x9400D3}, {"deeppink", 0xFF1493}, {"deepskyblue", 0x00BFFF}, {"dimgray", 0x696969},
    {"dimgrey", 0x696969}, {"dodgerblue", 0x1E90FF}, {"firebrick", 0xB22222}, {"floralwhite", 0xFFFAF0},
    {"forestgreen", 0x228B22}, {"fuchsia", 0xFF00FF}, {"gainsboro", 0xDCDCDC}, {"ghostwhite", 0xF8F8FF},
    {"gold", 0xFFD700}, {"goldenrod", 0xDAA520}, {"gray", 0x808080}, {"green", 0x008000},
    {"greenyellow", 0xADFF2F}, {"grey", 0x808080}, {"honeydew", 0xF0FFF0}, {"hotpink", 0xFF69B4},
    {"indianred", 0xCD5C5C}, {"indigo", 0x4B0082}, {"ivory", 0xFFFFF0}, {"khaki", 0xF0E68C},
    {"lavender", 0xE6E6FA}, {"lavenderblush", 0xFFF0F5}, {"lawngreen", 0x7CFC00}, {"lemonchiffon", 0xFFFACD},
    {"lightblue", 0xADD8E6}, {"lightcoral", 0xF08080}, {"lightcyan", 0xE0FFFF}, {"lightgoldenrodyellow", 0xFAFAD2},
    {"lightgray", 0xD3D3D3}, {"lightgreen", 0x90EE90}, {"lightgrey", 0xD3D3D3}, {"lightpink", 0xFFB6C1},
    {"lightsalmon", 0xFFA07A}, {"lightseagreen", 0x20B2AA}, {"lightskyblue", 0x87CEFA},
    {"lightslategray", 0x778899}, {"lightslategrey", 0x778899}, {"lightsteelblue", 0xB0C4DE},
    {"lightyellow", 0xFFFFE0}, {"lime", 0x00FF00}, {"limegreen", 0x32CD32}, {"linen", 0xFAF0E6},
    {"magenta", 0xFF00FF}, {"maroon", 0x800000}, {"mediumaquamarine", 0x66CDAA}, {"mediumblue", 0x0000CD},
    {"mediumorchid", 0xBA55D3}, {"mediumpurple", 0x9370DB}, {"mediumseagreen", 0x3CB371},
    {"mediumslateblue", 0x7B68EE}, {"mediumspringgreen", 0x00FA9A}, {"mediumturquoise", 0x48D1CC},
    {"mediumvioletred", 0xC71585}, {"midnightblue", 0x191970}, {"mintcream", 0xF5FFFA}, {"mistyrose", 0xFFE4E1},
    {"moccasin", 0xFFE4B5}, {"navajowhite", 0xFFDEAD}, {"navy", 0x000080}, {"oldlace", 0xFDF5E6},
    {"olive", 0x808000}, {"olivedrab", 0x6B8E23}, {"orange", 0xFFA500}, {"orangered", 0xFF4500},
    {"orchid", 0xDA70D6}, {"palegoldenrod", 0xEEE8AA}, {"palegreen", 0x98FB98}, {"paleturquoise", 0xAFEEEE},
    {"palevioletred", 0xDB7093}, {"papayawhip", 0xFFEFD5}, {"peachpuff", 0xFFDAB9}, {"peru", 0xCD853F},
    {"pink", 0xFFC0CB}, {"plum", 0xDDA0DD}, {"powderblue", 0xB0E0E6}, {"purple", 0x800080},
    {"rebeccapurple", 0x663399}, {"red", 0xFF0000}, {"rosybrown", 0xBC8F8F}, {"royalblue", 0x4169E1},
    {"saddlebrown", 0x8B4513}, {"salmon", 0xFA8072}, {"sandybrown", 0xF4A460}, {"seagreen", 0x2E8B57},
    {"seashell", 0xFFF5EE}, {"sienna", 0xA0522D}, {"silver", 0xC0C0C0}, {"skyblue", 0x87CEEB},
    {"slateblue", 0x6A5ACD}, {"slategray", 0x708090}, {"slategrey", 0x708090}, {"snow", 0xFFFAFA},
    {"springgreen", 0x00FF7F}, {"steelblue", 0x4682B4}, {"tan", 0xD2B48C}, {"teal", 0x008080},
    {"thistle", 0xD8BFD8}, {"tomato", 0xFF6347}, {"turquoise", 0x40E0D0}, {"violet", 0xEE82EE},
    {"wheat", 0xF5DEB3}, {"white", 0xFFFFFF}, {"whitesmoke", 0xF5F5F5}, {"yellow", 0xFFFF00},
    {"yellowgreen", 0x9ACD32},
};

// Swaps the red and blue bytes and drops anything above 24 bits: coral, 0xFF7F50, becomes
// 0x507FFF.
uint32_t FromRgb(uint32_t rgb) { return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16); }

// "rgb(r,g,b)" with each part 0..255, spaces allowed.
bool ParseRgbFunction(std::string_view s, int64_t *out) {
    // Five characters is the length of "rgb()", so the subtraction in the next line cannot wrap.
    // Folding the start also admits "RGB(".
    if (s.size() < 5 || Fold(s.substr(0, 4)) != "rgb(" || s.back() != ')') return false;
    s = s.substr(4, s.size() - 5);
    uint32_t rgb = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t comma = s.find(',');
        // A comma must follow the first two parts and must not follow the third, so both "1,2" and
        // "1,2,3,4" are rejected.
        if ((comma == std::string_view::npos) != (i == 2)) return false;
        int64_t v;
        if (ParseInteger(s.substr(0, comma), &v) != Number::Ok || v < 0 || v > 255) return false;
        rgb = rgb << 8 | static_cast<uint32_t>(v);
        if (comma != std::string_view::npos) s.remove_prefix(comma + 1);
    }
    *out = FromRgb(rgb);
    return true;
}

// True when the text is meant as a colour by name or notation, not a number.
bool LooksLikeColourWord(std::string_view s) {
    // Numbers begin with a digit or a sign, even in hexadecimal, so the first character is enough
    // to decide.
    return !s.empty() && (s[0] == '#' || (s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z'));
}

// "#rrggbb", "#rgb", "rgb(r,g,b)" or a CSS colour name -> 0x00BBGGRR, or a
// number as it is.
bool ParseColour(std::string_view s, int64_t *out) {
    s = Trim(s);
    if ((s.size() == 7 || s.size() == 4) && s[0] == '#') {
        int64_t rgb = 0;
        for (size_t i = 1; i < s.size(); ++i) {
            const int d = HexDigit(s[i]);
            if (d < 0) return false;
            // A short digit is doubled, and d * 17 does that: 0xF becomes 0xFF. Thus "#f80" reads
            // as 0xFF8800 and is stored as 0x0088FF.
            rgb = s.size() == 7 ? rgb * 16 + d : rgb * 256 + d * 17;
        }
        *out = FromRgb(static_cast<uint32_t>(rgb));
        return true;
    }
    if (ParseRgbFunction(s, out)) return true;
    // Folding turns '_' into '-', not into nothing, so "DarkBlue" is found but "dark_blue" is not.
    const std::string name = Fold(s);
    for (const NamedColour &c : kColourNames)
        if (name == c.name) {
            *out = FromRgb(c.rgb);
            return true;
        }
    // A plain number is not swapped; it must already have red in the low byte.
    return ParseInteger(s, out) == Number::Ok;
}

// The next list item's end: the first comma outside parentheses.
size_t ItemEnd(std::string_view s) {
    // Commas inside rgb(...) must not split the list: in "rgb(1,2,3),red" the item ends at index
    // 10. A stray ')' is ignored, while an unclosed '(' hides the commas after it.
    int depth = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '(') ++depth;
        else if (s[i] == ')' && depth > 0) --depth;
        else if (s[i] == ',' && depth == 0) return i;
    }
    return std::string_view::npos;
}

// Comma-separated colours; an empty text is the empty list.
bool ParseColourList(std::string_view s, std::vector<int64_t> *out) {
    out->clear();
    // Only a wholly blank text is the empty list. A trailing comma leaves an empty item, which
    // ParseColour rejects.
    if (Trim(s).empty()) return true;
    while (true) {
        const size_t comma = ItemEnd(s);
        int64_t v;
        if (!ParseColour(s.substr(0, comma), &v)) return false;
        out->push_back(v);
        if (comma == std::string_view::npos) return true;
        s.remove_prefix(comma + 1);
    }
}

// Stays null until SetBitmapLoader is called; until then ParseBitmap accepts just "none" and the
// woven forms.
BitmapLoader gLoader = nullptr;

// "woven", "woven:24", "woven:gray16:40x30"; "none"; else a file for the loader.
bool ParseBitmap(std::string_view s, Value *v, std::string *error) {
    s = Trim(s);
    // The text is kept beside the bitmap because FormatRaw writes the value back from it.
    v->text = std::string(s);
    v->bitmap.reset();
    // "none" is a valid value with a null bitmap, so success does not imply that there is a
    // bitmap.
    if (s == "none") return true;
    if (s == "woven" || s.rfind("woven:", 0) == 0) {
        std::string_view depth = "gray8", size;
        // Six is the length of "woven:", so that text alone still means gray8 at 32 x 32.
        // "woven:gray16:40x30" splits into the depth "gray16" and the size "40x30".
        if (s.size() > 6) {
            depth = s.substr(6);
            const size_t colon = depth.find(':');
            if (colon != std::string_view::npos) size = depth.substr(colon + 1), depth = depth.substr(0, colon);
        }
        int64_t w = 32, h = 32;
        // Both sides are checked as 64-bit numbers, 1 to 4096, before they are narrowed to 32 bits
        // below.
        if (!size.empty()) {
            const size_t x = size.find('x');
            if (x == std::string_view::npos || ParseInteger(size.substr(0, x), &w) != Number::Ok ||
                ParseInteger(size.substr(x + 1), &h) != Number::Ok || w < 1 || h < 1 || w > 4096 || h > 4096)
                return false;
        }
        v->bitmap = MakeWovenTexture(depth, static_cast<int32_t>(w), static_cast<int32_t>(h));
        return v->bitmap != nullptr;
    }
    // No message is set here, so ParseValue falls back to its general one.
    if (gLoader == nullptr) return false;
    std::string why;
    v->bitmap = gLoader(v->text, &why);
    if (!v->bitmap && error) *error = why;
    return v->bitmap != nullptr;
}

} // namespace

// Drops everything through the first underscore only: TILE_FIT_TO_TILES gives "fit-to-tiles", but
// PENCIL_EXT_LAYERS gives "ext-layers". A name without an underscore is folded whole.
std::string ShortFlagName(std::string_view name) {
    const size_t underscore = name.find('_');
    return Fold(underscore == std::string_view::npos ? name : name.substr(underscore + 1));
}

// Gives the type's name, description and range for checks and messages. A fieldBits of 8 or 16
// narrows the plain integers; any other value means 32 bits. For points and lists the range
// applies to each number, and the bitmap's 0..0 is a filler that ParseBitmap does not consult.
IntegerType TypeOf(const Arg &arg) {
    switch (arg.type) {
    case ArgType::Int:
        if (arg.fieldBits == 8) return {"int8", "signed 8-bit", INT8_MIN, INT8_MAX};
        if (arg.fieldBits == 16) return {"int16", "signed 16-bit", INT16_MIN, INT16_MAX};
        return {"int", "signed 32-bit", INT32_MIN, INT32_MAX};
    case ArgType::UInt:
        if (arg.fieldBits == 8) return {"uint8", "unsigned 8-bit", 0, UINT8_MAX};
        if (arg.fieldBits == 16) return {"uint16", "unsigned 16-bit", 0, UINT16_MAX};
        return {"uint", "unsigned 32-bit", 0, UINT32_MAX};
    case ArgType::Color: return {"colour", "unsigned 32-bit", 0, UINT32_MAX};
    case ArgType::Flags: return {"flags", "unsigned 32-bit", 0, UINT32_MAX};
    case ArgType::Point: return {"point", "signed 32-bit coordinates", INT32_MIN, INT32_MAX};
    case ArgType::IntList: return {"list", "signed 32-bit items", INT32_MIN, INT32_MAX};
    case ArgType::PointList: return {"points", "signed 32-bit coordinates", INT32_MIN, INT32_MAX};
    case ArgType::ColorList: return {"colours", "unsigned 32-bit items", 0, UINT32_MAX};
    case ArgType::Bitmap: return {"bitmap", "a woven texture or an image file", 0, 0};
    }
    return {"?", "?", 0, 0};
}

// Built on the first call, when the initialisation of a local static is also guarded against
// concurrent callers. The span refers to this vector, so it stays usable after the return.
std::span<const Effect *const> Effects() {
    static const std::vector<const Effect *> all = Collect();
    return all;
}

// Matches exactly, case included, on either name: "wind" and "Fx_WindBitmap" find the same effect.
// Returns null when nothing matches.
const Effect *Find(std::string_view name) {
    for (const Effect *e : Effects())
        if (name == e->name || name == e->exportName) return e;
    return nullptr;
}

// Returns an index, not a pointer, because Values runs parallel to the effect's args and the same
// index serves both. -1 means no such argument.
int FindArg(const Effect &effect, std::string_view name) {
    for (size_t i = 0; i < effect.args.size(); ++i)
        if (name == effect.args[i].name) return static_cast<int>(i);
    return -1;
}

// The result points into the effect's own table, or is null when no case has that name.
const Case *FindCase(const Effect &effect, std::string_view name) {
    for (const Case &c : effect.cases)
        if (name == c.name) return &c;
    return nullptr;
}

namespace {

// Edits (insert, delete, change, swap two neighbours) from a to b.
size_t EditDistance(const std::string &a, const std::string &b) {
    // d[i][j] is the cost of turning the first i characters of a into the first j of b; the answer
    // is in the last cell.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    // Against an empty text, each character costs one deletion or insertion.
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t best = std::min(d[i - 1][j] + 1, d[i][j - 1] + 1);
            best = std::min(best, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1));
            // A swap continues from two characters back in both words, so "wnid" to "wind" costs 1
            // instead of 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) best = std::min(best, d[i - 2][j - 2] + 1);
            d[i][j] = best;
        }
    return d[a.size()][b.size()];
}

} // namespace

// Returns the candidate in its own spelling, or an empty text if none is near enough. The
// comparison below is strict: a 4-letter word allows one edit and a 9-letter word three. On a tie
// the earlier candidate wins.
std::string Nearest(std::string_view word, std::span<const std::string> candidates) {
    const std::string w = Fold(word);
    if (w.empty()) return "";
    // Within a third of the word's length (at least one edit), the fewest edits first.
    size_t bestDistance = std::max<size_t>(1, w.size() / 3) + 1;
    std::string best;
    for (const std::string &c : candidates) {
        const std::string folded = Fold(c);
        size_t distance = EditDistance(w, folded);
        // A word that begins the candidate is a near miss too ("swir").
        if (w.size() >= 3 && folded.compare(0, w.size(), w) == 0) distance = std::min<size_t>(distance, 1);
        if (distance < bestDistance) bestDistance = distance, best = c;
    }
    return best;
}

// The result starts with its own separator, so callers can append it to a message whether or not
// there is a suggestion.
std::string DidYouMean(std::string_view word, std::span<const std::string> candidates) {
    const std::string nearest = Nearest(word, candidates);
    return nearest.empty() ? "" : "; did you mean '" + nearest + "'?";
}

// Parses one argument's text by its type. The value is built in a local and moved to *out only on
// success, so a failed parse leaves the caller's value as it was. Parsers write their messages to
// why, which lets the end of the function supply a general message when they gave none.
bool ParseValue(const Arg &arg, std::string_view text, int32_t width, int32_t height, Value *out,
                std::string *error) {
    const std::string_view s = Trim(text);
    Value v;
    bool ok = false;
    std::string why;
    switch (arg.type) {
    case ArgType::Int:
    case ArgType::UInt:
        ok = ParseNumberOrShare(arg, s, width, height, &v.n, &why);
        break;
    case ArgType::Color:
        // A word or '#' notation goes through the colour parser and its byte swap. Anything else
        // is a number, taken as it is and checked against the type's range.
        if (LooksLikeColourWord(s)) {
            ok = ParseColour(s, &v.n);
            if (!ok) {
                std::vector<std::string> names;
                for (const NamedColour &c : kColourNames) names.emplace_back(c.name);
                why = std::string("bad value for ") + arg.name + ": '" + std::string(s) +
                      "' is no colour (#rrggbb, rgb(r,g,b), a CSS colour name or a number)" +
                      (s[0] == '#' ? std::string() : DidYouMean(s, names));
            }
        } else {
            ok = ParseTyped(arg, s, &v.n, &why);
        }
        break;
    case ArgType::Flags:
        ok = ParseFlags(arg, s, &v.n, &why);
        break;
    case ArgType::Point:
        if (s == "centre" || s == "center") {
            // A 40 x 30 image gives 20,15. With sizes of 0 the centre is 0,0.
            v.x = width / 2;
            v.y = height / 2;
            ok = true;
        } else {
            // The list serves as scratch space and is cleared afterwards, so a point leaves only x
            // and y behind. A wrong count leaves why empty and gets the general message.
            ok = ParseList(arg, s, &v.list, &why, width, height) && v.list.size() == 2;
            if (ok) v.x = v.list[0], v.y = v.list[1];
            v.list.clear();
        }
        break;
    case ArgType::IntList:
        ok = ParseList(arg, s, &v.list, &why, width, height);
        break;
    case ArgType::PointList:
        // Coordinates come in x,y pairs, so an odd count is rejected.
        ok = ParseList(arg, s, &v.list, &why, width, height) && v.list.size() % 2 == 0;
        break;
    case ArgType::ColorList:
        ok = ParseColourList(s, &v.list);
        break;
    case ArgType::Bitmap: {
        std::string loadError;
        ok = ParseBitmap(s, &v, &loadError);
        // The loader's message does not name the argument, so the name is put in front here.
        if (!ok && !loadError.empty()) {
            if (error) *error = std::string("bad value for ") + arg.name + ": " + loadError;
            return false;
        }
        break;
    }
    }
    if (!ok) {
        if (error) *error = why.empty() ? std::string("bad value for ") + arg.name + ": '" + std::string(text) + "'" : why;
        return false;
    }
    *out = std::move(v);
    return true;
}

// Applies settings from left to right, so a repeated name takes its last value. *values must
// already hold one entry per argument, as BindCase arranges. If a setting fails, those before it
// remain applied.
bool ApplySettings(const Effect &effect, std::string_view settings, int32_t width, int32_t height,
                   Values *values, std::string *error) {
    while (true) {
        settings = Trim(settings);
        if (settings.empty()) return true;
        // A space inside parentheses ("rgb(1, 2, 3)") belongs to the value.
        size_t space = std::string_view::npos;
        // Finds the first space outside parentheses, where the item ends. The test for depth > 0
        // matters because depth is unsigned here and would wrap on a stray ')'.
        for (size_t i = 0, depth = 0; i < settings.size() && space == std::string_view::npos; ++i) {
            if (settings[i] == '(') ++depth;
            else if (settings[i] == ')' && depth > 0) --depth;
            else if (settings[i] == ' ' && depth == 0) space = i;
        }
        const std::string_view item = settings.substr(0, space);
        // Splits at the first '=' only, so the value may contain more of them. An item without '='
        // is reported as an unknown setting.
        const size_t eq = item.find('=');
        const int index = eq == std::string_view::npos ? -1 : FindArg(effect, item.substr(0, eq));
        if (index < 0) {
            if (error) {
                std::vector<std::string> names;
                for (const Arg &a : effect.args) names.emplace_back(a.name);
                *error = std::string("unknown setting '") + std::string(item) + "' for " + effect.name +
                         DidYouMean(item.substr(0, eq), names);
            }
            return false;
        }
        // The old value is replaced as a whole, which is why a flags setting does not add to the
        // default flags.
        if (!ParseValue(effect.args[static_cast<size_t>(index)], item.substr(eq + 1), width, height,
                        &(*values)[static_cast<size_t>(index)], error))
            return false;
        if (space == std::string_view::npos) return true;
        settings.remove_prefix(space);
    }
}

// The order matters: one fresh Value per argument, then the defaults, then the case's settings
// over them. An empty settings text leaves the defaults. Shares and the default centre are worked
// out from the given width and height.
bool BindCase(const Effect &effect, const Case &c, int32_t width, int32_t height, Values *values,
              std::string *error) {
    values->assign(effect.args.size(), Value{});
    for (size_t i = 0; i < effect.args.size(); ++i)
        if (!ParseValue(effect.args[i], effect.args[i].def, width, height, &(*values)[i], error)) return false;
    return ApplySettings(effect, c.settings, width, height, values, error);
}

// Replaces any earlier loader; null turns image files off again.
void SetBitmapLoader(BitmapLoader loader) { gLoader = loader; }

// A point takes two words, any other argument one, so radial blur with its two counts and a centre
// needs four.
size_t RawWordCount(const Effect &effect) {
    size_t n = 0;
    for (const Arg &arg : effect.args) n += arg.type == ArgType::Point ? 2 : 1;
    return n;
}

bool BindRaw(const Effect &effect, std::span<const std::string> words, Values *values, std::string *error) {
    // The exact count is checked first because the loop below indexes words without further tests.
    if (words.size() != RawWordCount(effect)) {
        if (error)
            *error = std::string(effect.exportName) + " takes " + std::to_string(RawWordCount(effect)) +
                     " numbers, not " + std::to_string(words.size());
        return false;
    }
    values->assign(effect.args.size(), Value{});
    size_t w = 0;
    for (size_t i = 0; i < effect.args.size(); ++i) {
        const Arg &arg = effect.args[i];
        Value &v = (*values)[i];
        bool ok;
        std::string why;
        const std::string &word = words[w++];
        switch (arg.type) {
        case ArgType::Point:
            // y is parsed only if x succeeded, but the step past its word happens either way.
            ok = ParseTyped(arg, word, &v.x, &why) && ParseTyped(arg, words[w], &v.y, &why);
            if (!ok && why.empty()) why = std::string("bad value for ") + arg.name + ": '" + word + " " + words[w] + "'";
            ++w;
            break;
        case ArgType::IntList:
        case ArgType::PointList:
            // No sizes are passed, so the items must be plain numbers and shares such as "40%w"
            // are refused.
            ok = ParseList(arg, word, &v.list, &why) && (arg.type == ArgType::IntList || v.list.size() % 2 == 0);
            if (!ok && why.empty()) why = std::string("bad value for ") + arg.name + ": '" + word + "'";
            break;
        case ArgType::ColorList:
        case ArgType::Bitmap:
            // The named form's syntax; an empty colour list is written "".
            ok = ParseValue(arg, word == "\"\"" ? std::string_view{} : std::string_view{word}, 0, 0, &v, error);
            break;
        default:
            ok = ParseTyped(arg, word, &v.n, &why);
            break;
        }
        if (!ok) {
            if (error) *error = why;
            return false;
        }
    }
    return true;
}

// Writes values in the word order BindRaw reads. The radial blur defaults on a 60 x 40 image
// become 12, 2, 30 and 20. Colours come out as decimal numbers with red in the low byte, so
// #ff7f50 is written 5275647.
std::vector<std::string> FormatRaw(const Effect &effect, const Values &values) {
    std::vector<std::string> words;
    for (size_t i = 0; i < effect.args.size() && i < values.size(); ++i) {
        const Arg &arg = effect.args[i];
        const Value &v = values[i];
        switch (arg.type) {
        case ArgType::Point:
            words.push_back(std::to_string(v.x));
            words.push_back(std::to_string(v.y));
            break;
        case ArgType::Bitmap:
            words.push_back(v.text);
            break;
        case ArgType::ColorList:
            if (v.list.empty()) {
                // Two quote characters stand for the empty list, matching what BindRaw looks for.
                words.push_back("\"\"");
                break;
            }
            [[fallthrough]];
        case ArgType::IntList:
        case ArgType::PointList: {
            std::string list;
            for (size_t k = 0; k < v.list.size(); ++k) {
                if (k) list += ',';
                list += std::to_string(v.list[k]);
            }
            words.push_back(list);
            break;
        }
        case ArgType::Int:
            // Signed arguments are written through I32 so that negative values keep their minus
            // sign; the default branch writes unsigned numbers, colours and flags.
            words.push_back(std::to_string(I32(v.n)));
            break;
        default:
            words.push_back(std::to_string(U32(v.n)));
            break;
        }
    }
    return words;
}

} // namespace fx::catalog
