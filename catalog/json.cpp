// The catalog as JSON: what other languages read instead of a second list.
#include "catalog/json.h"

#include <cstdio>

namespace fx::catalog {
namespace {

// Appends s to out as a JSON string, quotes included. Quote, backslash and control characters are
// escaped; everything else is copied byte for byte, so UTF-8 text passes through unchanged.
void Quote(std::string *out, std::string_view s) {
    out->push_back('"');
    for (const char c : s) {
        switch (c) {
        case '"': *out += "\\\""; break;
        case '\\': *out += "\\\\"; break;
        case '\n': *out += "\\n"; break;
        case '\t': *out += "\\t"; break;
        default:
            // Where char is signed, bytes from 0x80 up are negative; without the cast they would
            // count as control characters and break UTF-8 text.
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                *out += buf;
            } else {
                out->push_back(c);
            }
        }
    }
    out->push_back('"');
}

// These words are part of the JSON that other languages read, so renaming one changes the format.
// A new ArgType needs a line here, or it comes out as "?".
const char *TypeKey(ArgType t) {
    switch (t) {
    case ArgType::Int: return "int";
    case ArgType::UInt: return "uint";
    case ArgType::Color: return "color";
    case ArgType::Flags: return "flags";
    case ArgType::Point: return "point";
    case ArgType::IntList: return "int_list";
    case ArgType::PointList: return "point_list";
    case ArgType::ColorList: return "color_list";
    case ArgType::Bitmap: return "bitmap";
    }
    return "?";
}

} // namespace

// Writes the document by hand in one pass over Effects(), keeping the order of the effects,
// arguments and cases. Text goes through Quote; the literal pieces must balance their own
// brackets.
std::string CatalogJson() {
    std::string out = "{\"effects\":[";
    bool firstEffect = true;
    for (const Effect *e : Effects()) {
        // JSON allows no trailing comma, so the separator goes before each element except the
        // first.
        if (!firstEffect) out += ',';
        firstEffect = false;
        out += "{\"name\":";
        Quote(&out, e->name);
        out += ",\"family\":";
        Quote(&out, e->family);
        out += ",\"export\":";
        Quote(&out, e->exportName);
        out += ",\"summary\":";
        Quote(&out, e->summary);
        out += ",\"args\":[";
        for (size_t i = 0; i < e->args.size(); ++i) {
            const Arg &a = e->args[i];
            if (i) out += ',';
            out += "{\"name\":";
            Quote(&out, a.name);
            out += ",\"type\":";
            Quote(&out, TypeKey(a.type));
            // The limits are numbers, but the default is text, because it may be a word such as
            // centre, a colour such as #000000 or names joined by |.
            out += ",\"min\":" + std::to_string(a.min) + ",\"max\":" + std::to_string(a.max) + ",\"default\":";
            Quote(&out, a.def);
            out += ",\"unit\":";
            Quote(&out, a.unit);
            out += ",\"help\":";
            Quote(&out, a.help);
            // An argument without a flag table still gets the key, with an empty array, so readers
            // need no special case.
            out += ",\"flags\":[";
            for (size_t f = 0; f < a.flags.size(); ++f) {
                if (f) out += ',';
                out += "{\"name\":";
                Quote(&out, a.flags[f].name);
                out += ",\"value\":" + std::to_string(a.flags[f].value) + "}";
            }
            out += "]}";
        }
        out += "],\"cases\":[";
        for (size_t i = 0; i < e->cases.size(); ++i) {
            if (i) out += ',';
            out += "{\"name\":";
            Quote(&out, e->cases[i].name);
            out += ",\"settings\":";
            Quote(&out, e->cases[i].settings);
            out += "}";
        }
        out += "]}";
    }
    out += "]}";
    return out;
}

} // namespace fx::catalog
