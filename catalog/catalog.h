// The effect catalog: one descriptor per effect, read by the command-line
// tool, the gallery, the fault sweep and the benchmarks.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "fx/fx.h"

namespace fx::catalog {

enum class ArgType : uint8_t {
    Int,   // signed 32-bit
    UInt,  // unsigned 32-bit
    Color, // 0x00BBGGRR
    Flags, // bit set with named values
};

struct FlagName {
    const char *name;
    uint32_t value;
};

struct Arg {
    const char *name; // kebab-case, as the command line takes it
    ArgType type;
    int64_t min, max, def;
    const char *unit;
    const char *help;
    std::span<const FlagName> flags = {};
};

// A named set of argument values in export order, one value per stack
// argument.
struct Case {
    const char *name;
    std::span<const int64_t> values;
};

struct Effect {
    const char *name;       // "aging"
    const char *family;     // "artistic"
    const char *exportName; // "Fx_AgingBitmap"
    const char *summary;
    std::span<const Arg> args;
    // The first case is the default; the others show further paths (the
    // sweep and the checksum table run them all).
    std::span<const Case> cases;
    int (*invoke)(BitmapRecord *bitmap, const int64_t *values);
};

std::span<const Effect *const> Effects();
const Effect *Find(std::string_view name);

inline uint32_t U32(int64_t v) { return static_cast<uint32_t>(v); }
inline int32_t I32(int64_t v) { return static_cast<int32_t>(v); }

} // namespace fx::catalog
