// fx: apply the library's effects to image files from the shell.
//
//   fx list | fx help EFFECT | fx EFFECT [--ARG VALUE ...] IN OUT
//   fx call EXPORT IN OUT V1 V2 ... | fx gallery [-o DIR] [IMAGE]
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "catalog/catalog.h"
#include "catalog/json.h"
#include "fx/fx.h"
#include "gallery.h"
#include "run.h"

namespace fxcli {
namespace {

using fx::catalog::Arg;
using fx::catalog::ArgType;
using fx::catalog::Effect;

// Turns the command line into one run: the words are read left to right into a Command and a Chain
// of effects, then the run goes to RunFiles or RunGallery. One index walks the words throughout,
// and helpers that consume a value advance it. Helpers report usage errors through Usage, whose
// return value travels up as the exit status. Values of effect arguments stay text while parsing;
// they are bound once as a trial before image files are opened. Process-wide settings are applied
// after the last word is read, so options count the same before or after the command.
constexpr const char *kUsage =
    "usage: fx list                      the effects, by family\n"
    "       fx help EFFECT               arguments, flags and an example (also fx EFFECT --help)\n"
    "       fx --version\n"
    "       fx EFFECT [--preset NAME] [--ARG VALUE ...] [OPTIONS] IN OUT\n"
    "       fx EFFECT [--ARG VALUE ...] [OPTIONS] -o DIR IN ...\n"
    "       fx EFFECT [--ARG VALUE ...] : EFFECT [--ARG VALUE ...] ... IN OUT   (a chain: one read, one write)\n"
    "       fx call EXPORT [OPTIONS] IN OUT V1 V2 ...   (raw export arguments, numbers only)\n"
    "       fx gallery [-o DIR] [IMAGE]  every effect with its defaults, a contact sheet, index.html\n"
    "options:\n"
    "  --region rect:X,Y,W,H | ellipse:X,Y,W,H | polygon:X1,Y1,... | mask:FILE\n"
    "  --depth 8|16        convert the samples before the effect\n"
    "  --grey              convert to grey before the effect (drops alpha)\n"
    "  --seed N            seed the library's generator first\n"
    "  --clock SECONDS     pin the calendar clock;  --ticks MS  pin the tick count\n"
    "  --time              print the effect's elapsed time\n"
    "  -o DIR              batch: write each input to DIR under its own name;  -j N  N files at once\n"
    "  --threads N         rows of an image on N threads (default: every core; 1: one thread);\n"
    "                      with -j, files x threads stays within the cores\n"
    "  --progress | --no-progress   force the progress bar on or off (default: on when stderr is a terminal)\n"
    "  --max-pixels N      refuse larger images (default 268435456);  --quality N  JPEG and WebP quality (92)\n"
    "  --format NAME       the output's format (png, jpeg, ppm, pgm, tiff, webp) whatever its extension; needed for -\n"
    "  --no-auto-orient    keep a JPEG as stored instead of turning it by its Exif orientation\n"
    "IN may be - (stdin, any format by its content), OUT - (stdout, with --format).\n"
    "Options may also stand before the command; after an effect's name its own arguments come first.\n"
    "Exit status: 0 done, 1 the effect failed, 2 usage, 3 file error or not enough memory, 130 cancelled.\n"
    "Images: PNG, JPEG, PPM/PGM, TIFF, WebP in and out; the output's extension picks the format. An ICC profile\n"
    "is kept; WebP holds 8 bits (16-bit samples keep their high byte) and --quality 100 makes it lossless.\n";

// Prints to stderr and returns the usage status, so a caller can report and leave in one
// statement; TakeRunOption stores the result for its caller instead.
int Usage(const std::string &message) {
    fprintf(stderr, "fx: %s\n(fx --help for usage)\n", message.c_str());
    return kExitUsage;
}

// Colours and flags read better in hex, the rest in decimal. Two 64-bit numbers with the dots need
// at most 42 characters, so 64 bytes cannot truncate.
std::string Range(const Arg &arg) {
    char text[64];
    if (arg.type == ArgType::Color || arg.type == ArgType::Flags)
        snprintf(text, sizeof text, "0x%llX..0x%llX", (unsigned long long)arg.min, (unsigned long long)arg.max);
    else
        snprintf(text, sizeof text, "%lld..%lld", (long long)arg.min, (long long)arg.max);
    return text;
}

// Relies on the catalog keeping the effects of a family next to each other: a header is printed
// whenever the family changes from one effect to the next, so a family split in two would get two
// headers.
int List() {
    const char *family = "";
    for (const Effect *e : fx::catalog::Effects()) {
        // Compares the text, not the pointers, since equal family names need not share one
        // address.
        if (std::strcmp(family, e->family) != 0) {
            family = e->family;
            printf("%s%s:\n", family == e->family && e != fx::catalog::Effects().front() ? "\n" : "", family);
        }
        printf("  %-22s %-28s %s\n", e->name, e->exportName, e->summary);
    }
    return kExitOk;
}

// "a=1 b=x|y" -> " --a 1 --b 'x|y'"
std::string SettingsAsOptions(const std::string &settings) {
    std::string out;
    size_t pos = 0;
    while (pos < settings.size()) {
        size_t end = settings.find(' ', pos);
        if (end == std::string::npos) end = settings.size();
        const std::string item = settings.substr(pos, end - pos);
        // Set before the skip below, so an item that is passed over still moves the loop on. After
        // the last item pos is one past the size, which ends the loop.
        pos = end + 1;
        const size_t eq = item.find('=');
        // Two spaces in a row give an empty item; such items, and words without an equals sign,
        // are dropped.
        if (item.empty() || eq == std::string::npos) continue;
        std::string value = item.substr(eq + 1);
        // Quoted because the example is meant to be pasted into a shell, where a bare | starts a
        // pipe and a word beginning with # starts a comment.
        if (value.find_first_of("|#") != std::string::npos) value = "'" + value + "'";
        out += " --" + item.substr(0, eq) + " " + value;
    }
    return out;
}

// Candidates for the "did you mean" suggestions; Main adds the command names to its own copy.
std::vector<std::string> EffectNames() {
    std::vector<std::string> names;
    for (const Effect *e : fx::catalog::Effects()) names.emplace_back(e->name);
    return names;
}

// Works from the catalog entry alone and opens no image. An unknown name is a usage error with a
// suggestion; otherwise the status is success, even when the raw example at the end has to be left
// out.
int Help(const std::string &name) {
    const Effect *e = fx::catalog::Find(name);
    if (!e) return Usage("unknown effect '" + name + "'" + fx::catalog::DidYouMean(name, EffectNames()) + " (fx list shows them)");
    printf("%s (%s): %s\nexport: %s, %zu numbers for fx call\n\narguments, in export order:\n", e->name, e->family,
           e->summary, e->exportName, fx::catalog::RawWordCount(*e));
    for (const Arg &a : e->args) {
        // The default column is 10 characters wide; a longer default moves to a line of its own so
        // that the unit and help text stay aligned.
        const bool longDefault = std::strlen(a.def) > 10;
        printf("  --%-22s %-6s %-24s default %-10s %s%s%s\n", a.name, fx::catalog::TypeOf(a).name, Range(a).c_str(),
               longDefault ? "(below)" : a.def, a.unit, *a.unit ? "; " : "", a.help);
        if (longDefault) printf("      default: %s\n", a.def);
        for (const auto &f : a.flags)
            printf("      %-32s %-24s 0x%X\n", f.name, fx::catalog::ShortFlagName(f.name).c_str(), f.value);
    }
    printf("\npresets, named settings over the defaults (--preset NAME; arguments given beside it win):\n");
    for (const fx::catalog::Case &c : e->cases) printf("    %-22s %s\n", c.name, *c.settings ? c.settings : "(the defaults)");
    // Passed to printf as a format, so each literal percent sign must be doubled: 40%%w prints as
    // 40%w.
    printf("\nvalues: points x,y (a centre defaults to the middle of the image), colours #rrggbb, rgb(r,g,b), a CSS\n"
           "colour name or 0x00BBGGRR, flags names (C or short, any case, or a short name's first words) joined by |\n"
           "or a number, lists comma-separated (colour lists too), a bitmap an image file or\n"
           "woven[:gray8|gray16|24|32|48|64[:WxH]] (a woven texture made here); an integer, coordinate or list item\n"
           "may be a share of the image: 40%%w, 25%%h, 10%%s (of its width, height, shorter side).\n\nexample:\n");
    // The second case serves as the example when there is one; with fewer cases the example shows
    // the bare effect.
    const std::string settings = e->cases.size() > 1 ? e->cases[1].settings : "";
    printf("  fx %s%s in.png out.png\n", e->name, SettingsAsOptions(settings).c_str());
    fx::catalog::Values values;
    std::string error;
    // The case only points into settings, so that string must outlive it and stay unchanged while
    // it is bound.
    const fx::catalog::Case c = {"example", settings.c_str()};
    // Raw exports take plain numbers, so the settings are bound to a concrete size first: a share
    // such as 50%w becomes 320 at a width of 640. If binding fails, the raw line is simply not
    // printed.
    if (fx::catalog::BindCase(*e, c, 640, 480, &values, &error)) {
        printf("  fx call %s in.png out.png", e->exportName);
        for (const std::string &w : fx::catalog::FormatRaw(*e, values)) printf(" %s", w.c_str());
        printf("   (the same on a 640 x 480 image)\n");
    }
    return kExitOk;
}

// Accepts a whole number within min and max, both included, and leaves out untouched on failure.
// Base 0 lets strtoll read 0x10 as 16 and 010 as 8.
bool ParseNumber(const std::string &text, int64_t min, int64_t max, int64_t *out) {
    if (text.empty()) return false;
    char *end = nullptr;
    // strtoll reports overflow only through errno and never clears it, so an old error left there
    // would make a good number fail.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 0);
    // Text after the digits, as in 12k, leaves end on the k and is refused.
    if (*end != '\0' || errno != 0 || v < min || v > max) return false;
    *out = v;
    return true;
}

// What the run options and plain words add up to, filled by TakeRunOption and Main. Nothing here
// takes effect until Main has read all the words, so a later option overwrites an earlier one of
// the same name.
struct Command {
    RunOptions run;
    // Empty means one input and one output; otherwise each plain word is an input (except for the
    // gallery, where this is the target directory).
    std::string outDir;
    // Files at once, 1 to 256; matters only with several inputs.
    int jobs = 1;
    int threads = 0; // 0: every core
    int progress = -1; // -1: when stderr is a terminal
    // Separate flags, because 0 is a valid clock and tick value and the clock may be negative too.
    bool clockSet = false, ticksSet = false;
    int64_t clock = 0, ticks = 0;
    // Words that are neither options nor their values: input and output, the inputs under -o, or
    // the gallery's image. For fx call it stops at two; later words are raw values.
    std::vector<std::string> positional;
};

// Between the effects of a chain.
constexpr const char *kChainSeparator = ":";

// The run options' names, for suggestions.
constexpr const char *kRunOptionNames[] = {"--region", "--depth",  "--grey",       "--seed",    "--clock",
                                           "--ticks",  "--time",   "--progress",   "--no-progress", "--max-pixels",
                                           "--quality", "--format", "--preset", "--no-auto-orient"};

// Takes the run option at args[*i] (moving *i past its value). 1 taken,
// 0 not a run option, -1 a usage error (reported).
int TakeRunOption(const std::vector<std::string> &args, size_t *i, Command *cmd, int *status) {
    std::string name = args[*i], value;
    bool inlineValue = false;
    // Splits --seed=5 into --seed and 5. Short options have no such form: -o and -j take their
    // value from the next word.
    if (name.rfind("--", 0) == 0 && name.find('=') != std::string::npos) {
        value = name.substr(name.find('=') + 1);
        name = name.substr(0, name.find('='));
        inlineValue = true;
    }
    auto flag = [&](bool *target, bool on) {
        *target = on;
        return 1;
    };
    if (name == "--grey" || name == "--gray") return flag(&cmd->run.grey, true);
    if (name == "--time") return flag(&cmd->run.time, true);
    // The comma sets the field and then returns 1, the "taken" answer.
    if (name == "--progress") return cmd->progress = 1, 1;
    if (name == "--no-progress") return cmd->progress = 0, 1;
    if (name == "--no-auto-orient") return cmd->run.autoOrient = false, 1;
    static const char *const kValued[] = {"--region", "--depth", "--seed",    "--clock",   "--ticks",
                                          "-o",       "-j",      "--max-pixels", "--quality", "--threads",
                                          "--format"};
    bool valued = false;
    for (const char *v : kValued) valued = valued || name == v;
    // Must precede the value handling: for an unknown option *i stays put, and the caller can
    // still name that word in its message.
    if (!valued) return 0;
    if (!inlineValue) {
        if (*i + 1 >= args.size()) {
            *status = Usage(name + " needs a value");
            return -1;
        }
        // Leaves *i on the value, not past it; the caller's own loop step moves on from there. The
        // value may start with a dash, which a negative --clock needs.
        value = args[++*i];
    }
    int64_t n = 0;
    // Reports through Usage and gives the -1 that tells the caller to stop with *status.
    auto bad = [&](const char *what) {
        *status = Usage("bad " + name + " '" + value + "' (" + what + ")");
        return -1;
    };
    if (name == "--region") cmd->run.region = value;
    else if (name == "-o") cmd->outDir = value;
    else if (name == "--depth") {
        // Compared as text, so 08 or 0x10 is refused although it would be the right number.
        if (value != "8" && value != "16") return bad("8 or 16");
        cmd->run.depth = value == "8" ? 8 : 16;
    } else if (name == "--seed") {
        // The range check on the 64-bit n is what makes the narrowing cast below lossless; the
        // other casts here rest on their ranges in the same way.
        if (!ParseNumber(value, 0, UINT32_MAX, &n)) return bad("0..4294967295");
        cmd->run.seedSet = true, cmd->run.seed = static_cast<uint32_t>(n);
    } else if (name == "--clock") {
        if (!ParseNumber(value, INT64_MIN, INT64_MAX, &n)) return bad("seconds since 1970");
        cmd->clockSet = true, cmd->clock = n;
    } else if (name == "--ticks") {
        if (!ParseNumber(value, 0, UINT32_MAX, &n)) return bad("milliseconds, 0..4294967295");
        cmd->ticksSet = true, cmd->ticks = n;
    } else if (name == "-j") {
        if (!ParseNumber(value, 1, 256, &n)) return bad("1..256");
        cmd->jobs = static_cast<int>(n);
    } else if (name == "--threads") {
        if (!ParseNumber(value, 1, 256, &n)) return bad("1..256");
        cmd->threads = static_cast<int>(n);
    } else if (name == "--max-pixels") {
        if (!ParseNumber(value, 1, INT64_MAX, &n)) return bad("a positive number");
        cmd->run.maxPixels = static_cast<uint64_t>(n);
    } else if (name == "--format") {
        // An empty answer marks an unknown format. What is stored is the name FormatName returns,
        // not the word as typed.
        if (FormatName(value).empty()) return bad(OutputFormatList());
        cmd->run.format = FormatName(value);
    } else if (name == "--quality") {
        if (!ParseNumber(value, 1, 100, &n)) return bad("1..100");
        cmd->run.quality = static_cast<int>(n);
    }
    return 1;
}

// The library's worker threads for each of `files` files at once: as many
// as asked (every core by default), the files together within the cores.
int WorkersPerFile(const Command &cmd, size_t files) {
    // hardware_concurrency may return 0 when the count is unknown; that counts as one core.
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    const int asked = cmd.threads > 0 ? cmd.threads : cores;
    // With 8 cores and 3 files the share is 2; with 16 files the division gives 0 and is raised to
    // 1. The outer min also keeps a larger --threads down to this share.
    const int share = std::max(1, cores / static_cast<int>(std::max<size_t>(files, 1)));
    return std::min(asked, share);
}

// Hands the parsed settings to the platform layer, so it must run after the last option is read
// and before any effect starts. The worker count set here is for the calling thread, counted as
// one file; RunFiles sets it again in each of its threads.
void ApplyPins(const Command &cmd) {
    PlatSetWorkerThreads(WorkersPerFile(cmd, 1));
    if (cmd.clockSet) PlatPinCalendarTime(1, cmd.clock);
    if (cmd.ticksSet) PlatPinTickCount(1, static_cast<uint32_t>(cmd.ticks));
    // Unless forced either way, the bar follows stderr, so redirecting the errors to a file keeps
    // it out of that file.
    EnableProgress(cmd.progress < 0 ? isatty(STDERR_FILENO) != 0 : cmd.progress == 1);
}

// a/b.png gives b.png; a path without a slash comes back whole.
std::string BaseName(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Runs the effect on each input; the first failure (in input order) decides the status.
int RunFiles(const Chain &chain, const Command &cmd) {
    std::vector<std::pair<std::string, std::string>> files;
    // Main has already checked that exactly two words are present in this case.
    if (cmd.outDir.empty()) {
        files.emplace_back(cmd.positional[0], cmd.positional[1]);
    } else {
        for (const std::string &in : cmd.positional) {
            if (in == "-") return Usage("- (stdin) has no name to write under -o DIR; give one input and one output");
            // Only the last part of the input path is kept, so a/x.png and b/x.png both map to
            // x.png in the directory, which the check below catches.
            files.emplace_back(in, cmd.outDir + "/" + BaseName(in));
        }
        // Two inputs of one name would write one output: refuse before any work.
        for (size_t i = 0; i < files.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (files[i].second == files[j].second)
                    return Usage(files[j].first + " and " + files[i].first + " would both be written to " +
                                 files[i].second + "; give inputs with different names");
    }
    // Sized before any thread starts and never resized. Each index is handed out once, so a slot
    // has a single writer and needs no lock; the slots are read after the joins.
    std::vector<int> status(files.size(), kExitOk);
    std::vector<std::string> messages(files.size());
    std::atomic<size_t> next{0};
    const size_t threads = std::min(files.size(), static_cast<size_t>(cmd.jobs));
    const int workers = WorkersPerFile(cmd, threads);
    auto worker = [&] {
        PlatSetWorkerThreads(workers); // per thread
        // The atomic increment claims the next file, so a quick thread takes more files than a
        // slow one. Cancellation is looked at before each new file.
        for (size_t i; (i = next++) < files.size() && !Cancelled();) {
            try {
                status[i] = ProcessFile(chain, cmd.run, files[i].first, files[i].second, &messages[i]);
            } catch (const std::bad_alloc &) {
                status[i] = kExitFile;
                messages[i] = NotEnoughMemory(files[i].first, 0, 0);
            }
        }
    };
    // A single job runs on the calling thread, with no pool.
    if (threads <= 1) {
        worker();
    } else {
        // A thread that cannot be started leaves its share to the others.
        std::vector<std::thread> pool;
        for (size_t t = 0; t < threads; ++t) {
            try {
                pool.emplace_back(worker);
            } catch (const std::system_error &) {
                break;
            }
        }
        // If not even one thread could be started, the calling thread does all the files itself.
        if (pool.empty()) worker();
        for (std::thread &t : pool) t.join();
    }
    // Must come before the statuses are read: files that were never begun still carry kExitOk and
    // would pass for done.
    if (Cancelled()) {
        fprintf(stderr, "fx: cancelled; no output written for the unfinished files\n");
        return kExitCancelled;
    }
    // Each failure is printed, but only the first in input order sets the exit status, so the
    // result does not depend on which thread finished first.
    int result = kExitOk;
    for (size_t i = 0; i < files.size(); ++i) {
        if (status[i] == kExitOk) continue;
        fprintf(stderr, "fx: %s\n", messages[i].c_str());
        if (result == kExitOk) result = status[i];
    }
    return result;
}

// Reads the words in two passes over one index: run options up to the command, then the command's
// own words. list and help answer at once; the rest is checked in full before the work starts.
int Main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Command cmd;
    int status = kExitOk;
    size_t i = 0;
    // Run options before the command.
    for (; i < args.size() && !args[i].empty() && args[i][0] == '-'; ++i) {
        if (args[i] == "-h" || args[i] == "--help") {
            fputs(kUsage, stdout);
            return kExitOk;
        }
        if (args[i] == "--version") {
            printf("fx %d.%d.%d\n", FX_VERSION_MAJOR, FX_VERSION_MINOR, FX_VERSION_PATCH);
            return kExitOk;
        }
        const int taken = TakeRunOption(args, &i, &cmd, &status);
        if (taken < 0) return status;
        if (taken == 0) return Usage("unknown option '" + args[i] + "'");
    }
    if (i >= args.size()) {
        // A missing command is an error, so the text goes to stderr with the usage status; when
        // help is asked for, it goes to stdout with success.
        fputs(kUsage, stderr);
        return kExitUsage;
    }
    const std::string command = args[i++];
    if (command == "list") {
        if (i < args.size() && args[i] == "--json") {
            puts(fx::catalog::CatalogJson().c_str());
            return kExitOk;
        }
        return List();
    }
    if (command == "help") {
        if (i >= args.size()) {
            fputs(kUsage, stdout);
            return kExitOk;
        }
        return Help(args[i]);
    }

    const bool raw = command == "call";
    const bool gallery = command == "gallery";
    // Stays null only for the gallery; the tests of effect in the loop below rely on that.
    const Effect *effect = nullptr;
    if (raw) {
        if (i >= args.size()) return Usage("fx call needs an export name");
        effect = fx::catalog::Find(args[i]);
        if (!effect) return Usage("unknown export '" + args[i] + "'");
        ++i;
    } else if (!gallery) {
        effect = fx::catalog::Find(command);
        if (!effect) {
            std::vector<std::string> names = EffectNames();
            for (const char *c : {"list", "help", "call", "gallery"}) names.emplace_back(c);
            return Usage("unknown effect or command '" + command + "'" + fx::catalog::DidYouMean(command, names) +
                         " (fx list shows the effects)");
        }
    }

    // A chain: "fx swirl --angle 300 : ripple : vignette IN OUT", each
    // effect's arguments after its name.
    Chain chain(1);
    chain[0].effect = effect;
    chain[0].args.raw = raw;
    for (; i < args.size(); ++i) {
        const std::string &a = args[i];
        // Fetched anew for each word: push_back below may move the chain's elements, and after a
        // separator the arguments belong to the new last step.
        EffectArgs &effectArgs = chain.back().args;
        if (a == kChainSeparator && effect && !raw) {
            if (i + 1 >= args.size()) return Usage(std::string(kChainSeparator) + " must be followed by an effect");
            const std::string &next = args[++i];
            effect = fx::catalog::Find(next);
            if (!effect)
                return Usage("unknown effect '" + next + "' after " + kChainSeparator +
                             fx::catalog::DidYouMean(next, EffectNames()) + " (fx list shows the effects)");
            // effect now names the new step too, so the arguments, --help and suggestions that
            // follow refer to it.
            chain.push_back(Step{effect, {}});
            continue;
        }
        // fx call: after IN and OUT every word is a raw value, negative ones too.
        if (raw && cmd.positional.size() >= 2) {
            effectArgs.words.push_back(a);
            continue;
        }
        if (a == "--") {
            // The choice is made anew for each word: in fx call EXPORT -- IN OUT 1 2 the first two
            // become the files and 1 and 2 the raw values.
            for (++i; i < args.size(); ++i) (raw && cmd.positional.size() >= 2 ? effectArgs.words : cmd.positional).push_back(args[i]);
            break;
        }
        // A lone dash, standing for stdin or stdout, is too short to be an option and counts as a
        // file.
        if (a.size() < 2 || a[0] != '-') {
            cmd.positional.push_back(a);
            continue;
        }
        if (effect && (a == "-h" || a == "--help")) return Help(effect->name);
        // The effect's arguments are looked up before the run options, so one that shares a run
        // option's name wins here; the run option can still be given before the command.
        if (effect && !raw && a.rfind("--", 0) == 0) {
            const size_t eq = a.find('=');
            // For --angle=300 the equals sign is at 7, so the name is the 5 characters from 2,
            // angle, and the value below starts at 8.
            const std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            const int index = fx::catalog::FindArg(*effect, name);
            // Reached only if the effect has no argument called preset itself. A second --preset
            // replaces the first.
            if (index < 0 && name == "preset") {
                if (eq == std::string::npos && i + 1 >= args.size()) return Usage("--preset needs a name");
                const std::string preset = eq == std::string::npos ? args[++i] : a.substr(eq + 1);
                effectArgs.preset = fx::catalog::FindCase(*effect, preset);
                if (!effectArgs.preset) {
                    std::vector<std::string> names;
                    for (const fx::catalog::Case &c : effect->cases) names.emplace_back(c.name);
                    return Usage("unknown preset '" + preset + "' for " + effect->name +
                                 fx::catalog::DidYouMean(preset, names) + " (fx help " + effect->name + " lists them)");
                }
                continue;
            }
            if (index >= 0) {
                if (eq == std::string::npos && i + 1 >= args.size()) return Usage("--" + name + " needs a value");
                // Keeps the text with the argument's index; turning it into a value waits for
                // BindArgs, as shares and centres depend on the image size. The next word is taken
                // even if it starts with a dash, so negative numbers work.
                effectArgs.named.emplace_back(index, eq == std::string::npos ? args[++i] : a.substr(eq + 1));
                continue;
            }
        }
        const int taken = TakeRunOption(args, &i, &cmd, &status);
        if (taken < 0) return status;
        if (taken == 0) {
            if (effect && !raw) {
                std::vector<std::string> names;
                for (const Arg &arg : effect->args) names.push_back(std::string("--") + arg.name);
                for (const char *o : kRunOptionNames) names.emplace_back(o);
                // Cut at the equals sign, so the suggestion is judged on the name alone and not on
                // the value.
                const std::string given = a.substr(0, a.find('='));
                return Usage("unknown argument '" + a + "' for " + effect->name + fx::catalog::DidYouMean(given, names) +
                             " (fx help " + effect->name + ")");
            }
            return Usage("unknown option '" + a + "'");
        }
    }

    ApplyPins(cmd);
    InstallInterruptHandler();
    // Installed before the trial binding below, which can already fail on an unreadable file.
    fx::catalog::SetBitmapLoader(LoadBitmapFile);
    if (gallery) {
        if (cmd.positional.size() > 1) return Usage("fx gallery takes at most one image");
        return RunGallery(cmd.outDir.empty() ? "gallery" : cmd.outDir, cmd.positional.empty() ? "" : cmd.positional[0],
                          cmd.run);
    }

    // RunFiles indexes the first two words without -o and relies on this check.
    if (cmd.outDir.empty() ? cmd.positional.size() != 2 : cmd.positional.empty())
        return Usage(cmd.outDir.empty() ? "give one input and one output (or -o DIR and inputs)"
                                        : "-o DIR needs at least one input");
    if (raw && !cmd.outDir.empty()) return Usage("fx call takes one input and one output, not -o");
    // Check the values' syntax once before any file is read (centres are
    // bound again per image).
    for (const Step &step : chain) {
        fx::catalog::Values probe;
        std::string error;
        bool unreadable = false;
        // A size of 1000 by 1000 stands for the image, so 40%w is tried as 400, and the result is
        // thrown away. Bad syntax is a usage error; an unreadable file gets the file status
        // instead.
        if (!BindArgs(*step.effect, step.args, 1000, 1000, &probe, &error, &unreadable)) {
            if (!unreadable) return Usage(std::string(step.effect->name) + ": " + error);
            fprintf(stderr, "fx: %s: %s\n", step.effect->name, error.c_str());
            return kExitFile;
        }
    }
    if (!cmd.outDir.empty()) {
        struct stat st {};
        // The directory must exist already; it is not created here. stat follows links, so a link
        // to a directory is accepted.
        if (stat(cmd.outDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return Usage("-o " + cmd.outDir + ": not a directory");
    }
    return RunFiles(chain, cmd);
}

} // namespace
} // namespace fxcli

int main(int argc, char **argv) {
    // Whatever the tool itself cannot allocate ends the run cleanly; the
    // files being written are removed as the stack unwinds.
    try {
        return fxcli::Main(argc, argv);
    } catch (const std::bad_alloc &) {
        // A fixed text, so reporting the shortage does not itself need a string to be built.
        fputs("fx: not enough memory\n", stderr);
        return fxcli::kExitFile;
    }
}
