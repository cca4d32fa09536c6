// Running one effect: on an image in memory (the gallery) or from file to
// file (the command line), with the run options, progress and cancel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalog/catalog.h"
#include "image.h"

namespace fxcli {

// Exit statuses.
enum Exit : int {
    kExitOk = 0,
    kExitEffect = 1, // the effect returned an error (or a gallery tile failed)
    kExitUsage = 2,
    kExitFile = 3, // unreadable, corrupt, truncated, unsupported or unwritable file; not enough memory
    kExitCancelled = 130,
};

struct RunOptions {
    std::string region;
    int depth = 0; // 0: as read
    bool grey = false;
    bool seedSet = false;
    uint32_t seed = 0;
    bool time = false;
    uint64_t maxPixels = uint64_t{1} << 28;
    int quality = 92;
    std::string format; // the output's format by name (--format); "" picks it by the extension
    bool autoOrient = true; // turn a JPEG input by its Exif orientation (--no-auto-orient: as stored)
};

// The effect's arguments as given: named ("--angle 900" is {index, "900"},
// applied over the catalog defaults, or over a preset's settings) or raw
// (the export's numbers).
struct EffectArgs {
    bool raw = false;
    const fx::catalog::Case *preset = nullptr; // --preset: a named case's settings under the named ones
    std::vector<std::pair<int, std::string>> named;
    std::vector<std::string> words;
};

// One effect of a chain with its arguments.
struct Step {
    const fx::catalog::Effect *effect = nullptr;
    EffectArgs args;
};
using Chain = std::vector<Step>;

// A bitmap argument's image file as a new bitmap (the catalog's loader).
std::shared_ptr<BitmapRecord> LoadBitmapFile(const std::string &path, std::string *error);

// Binds the arguments for a width x height image; false with a message when
// a value does not parse.
// unreadableFile, when given, tells whether the failure was a bitmap
// argument's file that could not be read (a file error, not a usage one).
bool BindArgs(const fx::catalog::Effect &effect, const EffectArgs &args, int32_t width, int32_t height,
              fx::catalog::Values *values, std::string *error, bool *unreadableFile = nullptr);

// Applies the chain's effects in turn to one bitmap made from in (converted
// and given its region once), the generator seeded before each step as a run
// of that step alone would seed it; returns an exit status and, unless
// kExitOk, a message. label names the run in progress and timing lines. The
// tool's own allocations that fail throw std::bad_alloc.
int ApplyChain(const Chain &chain, const RunOptions &options, const Image &in, const std::string &label, Image *out,
               std::string *message);
// The same on a picture read from a file, in place: its bitmap converted
// and given the region, the steps applied, and its channels set for
// writing it back.
int ApplyChainTo(const Chain &chain, const RunOptions &options, Picture *picture, const std::string &label,
                 std::string *message);
// A chain of one.
int ApplyEffect(const fx::catalog::Effect &effect, const EffectArgs &args, const RunOptions &options,
                const Image &in, const std::string &label, Image *out, std::string *message);

// Reads input, applies the effect and writes output through a temporary file
// in the output's directory that is renamed at the end. "-" reads stdin or
// writes stdout (in the format options.format names; only once the whole
// file is encoded, so a failure writes nothing).
int ProcessFile(const Chain &chain, const RunOptions &options,
                const std::string &input, const std::string &output, std::string *message);

// Writes an image through a temporary file and a rename; false with a message.
// format names the file's format; "" picks it by the path's extension.
bool WriteImageAtomically(const std::string &path, const Image &image, int quality, std::string *message,
                          const std::string &format = "");

// "LABEL: not enough memory for W x H pixels ...", for an allocation that
// failed (exit kExitFile).
std::string NotEnoughMemory(const std::string &label, int32_t width, int32_t height);

// Progress bar on stderr (off unless enabled) and the signals: the first
// SIGINT cancels (the run stops at the next row and removes its files); a
// second one, or SIGTERM, removes the temporary files and ends the tool.
void EnableProgress(bool on);
void InstallInterruptHandler();
bool Cancelled();

} // namespace fxcli
