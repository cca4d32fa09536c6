// The catalog's list of effects and the parsing of argument values.
#include "catalog/catalog.h"

#include <charconv>
#include <cstdlib>

#include "catalog/families.h"

namespace fx::catalog {
namespace {

std::vector<const Effect *> Collect() {
    std::vector<const Effect *> all;
    for (std::span<const Effect *const> family : FamilyLists())
        all.insert(all.end(), family.begin(), family.end());
    return all;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

enum class Number { Ok, NotANumber, TooLarge };

// A decimal or 0x-hexadecimal integer, optionally negative; TooLarge when it
// is a number but beyond 64 bits.
Number ParseInteger(std::string_view s, int64_t *out) {
    s = Trim(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty()) return Number::NotANumber;
    uint64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    if (end != s.data() + s.size() || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return Number::NotANumber;
    constexpr uint64_t kMaxPositive = uint64_t{INT64_MAX};
    if (ec == std::errc::result_out_of_range || v > kMaxPositive + (negative ? 1 : 0)) return Number::TooLarge;
    *out = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    return Number::Ok;
}

// One integer of the argument's type; the message names the argument, the
// value and the type.
bool ParseTyped(const Arg &arg, std::string_view text, int64_t *out, std::string *error) {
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

bool ParseList(const Arg &arg, std::string_view s, std::vector<int64_t> *out, std::string *error) {
    out->clear();
    while (true) {
        const size_t comma = s.find(',');
        int64_t v;
        if (!ParseTyped(arg, s.substr(0, comma), &v, error)) return false;
        out->push_back(v);
        if (comma == std::string_view::npos) return true;
        s.remove_prefix(comma + 1);
    }
}

bool ParseFlags(const Arg &arg, std::string_view s, int64_t *out, std::string *error) {
    int64_t flags = 0;
    while (true) {
        const size_t bar = s.find('|');
        const std::string_view part = Trim(s.substr(0, bar));
        int64_t v = 0;
        bool known = false;
        for (const FlagName &f : arg.flags)
            if (!known && part == f.name) {
                v = f.value;
                known = true;
            }
        if (!known) {
            int64_t ignored;
            // A number must fit the flags' type; a word no flag's name.
            if (ParseInteger(part, &ignored) == Number::NotANumber) {
                if (error)
                    *error = std::string("bad value for ") + arg.name + ": '" + std::string(part) +
                             "' is neither a flag name nor a number";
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

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#rrggbb" -> 0x00BBGGRR, or a number as it is.
bool ParseColour(std::string_view s, int64_t *out) {
    s = Trim(s);
    if (s.size() == 7 && s[0] == '#') {
        int64_t rgb = 0;
        for (size_t i = 1; i < 7; ++i) {
            const int d = HexDigit(s[i]);
            if (d < 0) return false;
            rgb = rgb * 16 + d;
        }
        *out = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
        return true;
    }
    return ParseInteger(s, out) == Number::Ok;
}

// Comma-separated colours; an empty text is the empty list.
bool ParseColourList(std::string_view s, std::vector<int64_t> *out) {
    out->clear();
    if (Trim(s).empty()) return true;
    while (true) {
        const size_t comma = s.find(',');
        int64_t v;
        if (!ParseColour(s.substr(0, comma), &v)) return false;
        out->push_back(v);
        if (comma == std::string_view::npos) return true;
        s.remove_prefix(comma + 1);
    }
}

BitmapLoader gLoader = nullptr;

// "woven", "woven:24", "woven:gray16:40x30"; "none"; else a file for the loader.
bool ParseBitmap(std::string_view s, Value *v, std::string *error) {
    s = Trim(s);
    v->text = std::string(s);
    v->bitmap.reset();
    if (s == "none") return true;
    if (s == "woven" || s.rfind("woven:", 0) == 0) {
        std::string_view depth = "gray8", size;
        if (s.size() > 6) {
            depth = s.substr(6);
            const size_t colon = depth.find(':');
            if (colon != std::string_view::npos) size = depth.substr(colon + 1), depth = depth.substr(0, colon);
        }
        int64_t w = 32, h = 32;
        if (!size.empty()) {
            const size_t x = size.find('x');
            if (x == std::string_view::npos || ParseInteger(size.substr(0, x), &w) != Number::Ok ||
                ParseInteger(size.substr(x + 1), &h) != Number::Ok || w < 1 || h < 1 || w > 4096 || h > 4096)
                return false;
        }
        v->bitmap = MakeWovenTexture(depth, static_cast<int32_t>(w), static_cast<int32_t>(h));
        return v->bitmap != nullptr;
    }
    if (gLoader == nullptr) return false;
    std::string why;
    v->bitmap = gLoader(v->text, &why);
    if (!v->bitmap && error) *error = why;
    return v->bitmap != nullptr;
}

} // namespace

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

std::span<const Effect *const> Effects() {
    static const std::vector<const Effect *> all = Collect();
    return all;
}

const Effect *Find(std::string_view name) {
    for (const Effect *e : Effects())
        if (name == e->name || name == e->exportName) return e;
    return nullptr;
}

int FindArg(const Effect &effect, std::string_view name) {
    for (size_t i = 0; i < effect.args.size(); ++i)
        if (name == effect.args[i].name) return static_cast<int>(i);
    return -1;
}

bool ParseValue(const Arg &arg, std::string_view text, int32_t width, int32_t height, Value *out,
                std::string *error) {
    const std::string_view s = Trim(text);
    Value v;
    bool ok = false;
    std::string why;
    switch (arg.type) {
    case ArgType::Int:
    case ArgType::UInt:
        ok = ParseTyped(arg, s, &v.n, &why);
        break;
    case ArgType::Color:
        if (s.size() == 7 && s[0] == '#') ok = ParseColour(s, &v.n);
        else ok = ParseTyped(arg, s, &v.n, &why);
        break;
    case ArgType::Flags:
        ok = ParseFlags(arg, s, &v.n, &why);
        break;
    case ArgType::Point:
        if (s == "centre" || s == "center") {
            v.x = width / 2;
            v.y = height / 2;
            ok = true;
        } else {
            ok = ParseList(arg, s, &v.list, &why) && v.list.size() == 2;
            if (ok) v.x = v.list[0], v.y = v.list[1];
            v.list.clear();
        }
        break;
    case ArgType::IntList:
        ok = ParseList(arg, s, &v.list, &why);
        break;
    case ArgType::PointList:
        ok = ParseList(arg, s, &v.list, &why) && v.list.size() % 2 == 0;
        break;
    case ArgType::ColorList:
        ok = ParseColourList(s, &v.list);
        break;
    case ArgType::Bitmap: {
        std::string loadError;
        ok = ParseBitmap(s, &v, &loadError);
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

bool ApplySettings(const Effect &effect, std::string_view settings, int32_t width, int32_t height,
                   Values *values, std::string *error) {
    while (true) {
        settings = Trim(settings);
        if (settings.empty()) return true;
        const size_t space = settings.find(' ');
        const std::string_view item = settings.substr(0, space);
        const size_t eq = item.find('=');
        const int index = eq == std::string_view::npos ? -1 : FindArg(effect, item.substr(0, eq));
        if (index < 0) {
            if (error) *error = std::string("unknown setting '") + std::string(item) + "' for " + effect.name;
            return false;
        }
        if (!ParseValue(effect.args[static_cast<size_t>(index)], item.substr(eq + 1), width, height,
                        &(*values)[static_cast<size_t>(index)], error))
            return false;
        if (space == std::string_view::npos) return true;
        settings.remove_prefix(space);
    }
}

bool BindCase(const Effect &effect, const Case &c, int32_t width, int32_t height, Values *values,
              std::string *error) {
    values->assign(effect.args.size(), Value{});
    for (size_t i = 0; i < effect.args.size(); ++i)
        if (!ParseValue(effect.args[i], effect.args[i].def, width, height, &(*values)[i], error)) return false;
    return ApplySettings(effect, c.settings, width, height, values, error);
}

void SetBitmapLoader(BitmapLoader loader) { gLoader = loader; }

size_t RawWordCount(const Effect &effect) {
    size_t n = 0;
    for (const Arg &arg : effect.args) n += arg.type == ArgType::Point ? 2 : 1;
    return n;
}

bool BindRaw(const Effect &effect, std::span<const std::string> words, Values *values, std::string *error) {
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
            ok = ParseTyped(arg, word, &v.x, &why) && ParseTyped(arg, words[w], &v.y, &why);
            if (!ok && why.empty()) why = std::string("bad value for ") + arg.name + ": '" + word + " " + words[w] + "'";
            ++w;
            break;
        case ArgType::IntList:
        case ArgType::PointList:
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
