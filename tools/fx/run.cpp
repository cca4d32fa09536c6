// One effect run: conversions, region, arguments, seed, progress, cancel.
#include "run.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

#include "bitmap.h"
#include "codes.h"

namespace fxcli {
namespace {

std::atomic<bool> gCancelled{false};
std::atomic<bool> gProgress{false};
std::mutex gProgressMutex;
std::atomic<unsigned> gTempCounter{0};

// What the status callback returns to stop the effect: any value but
// RC_SUCCESS does, and this one is no result code of the library's.
constexpr int kCancelCode = -130;
constexpr int kBarWidth = 30;

struct ProgressState {
    const char *label;
    int last = -1;
};

void DrawBar(const char *label, int percent) {
    std::lock_guard<std::mutex> lock(gProgressMutex);
    char bar[kBarWidth + 1];
    const int filled = percent * kBarWidth / 100;
    for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '.';
    bar[kBarWidth] = '\0';
    fprintf(stderr, "\r%-24.24s [%s] %3d%%", label, bar, percent);
    fflush(stderr);
}

void ClearBar() {
    std::lock_guard<std::mutex> lock(gProgressMutex);
    fprintf(stderr, "\r\033[K");
    fflush(stderr);
}

int FX_API StatusCallback(int32_t percent, void *user) {
    if (gCancelled.load(std::memory_order_relaxed)) return kCancelCode;
    auto *state = static_cast<ProgressState *>(user);
    const int p = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    if (gProgress.load(std::memory_order_relaxed) && p != state->last) {
        state->last = p;
        DrawBar(state->label, p);
    }
    return RC_SUCCESS;
}

void OnInterrupt(int) { gCancelled.store(true); }

// Frees the bitmap on every exit.
struct OwnedBitmap {
    BitmapRecord record{};
    bool made = false;
    ~OwnedBitmap() {
        if (made) PlatFreeBitmap(&record);
    }
};

std::string DirectoryOf(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

std::string BaseOf(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// After a failure: the given values that lie outside what the catalog says
// the export accepts, e.g. "; spot-density 2000 is outside 0..1000".
std::string OutOfRangeHints(const fx::catalog::Effect &effect, const fx::catalog::Values &values, int32_t width,
                            int32_t height) {
    std::string hints;
    for (size_t i = 0; i < effect.args.size() && i < values.size(); ++i) {
        const fx::catalog::Arg &arg = effect.args[i];
        const fx::catalog::Value &v = values[i];
        if (arg.type == fx::catalog::ArgType::Int || arg.type == fx::catalog::ArgType::UInt) {
            const int64_t n = arg.type == fx::catalog::ArgType::Int ? int64_t{fx::catalog::I32(v.n)}
                                                                   : int64_t{fx::catalog::U32(v.n)};
            if (n < arg.min || n > arg.max)
                hints += std::string("; ") + arg.name + " " + std::to_string(n) + " is outside " +
                         std::to_string(arg.min) + ".." + std::to_string(arg.max);
        } else if (arg.type == fx::catalog::ArgType::Point && (v.x < 0 || v.y < 0 || v.x >= width || v.y >= height)) {
            hints += std::string("; ") + arg.name + " " + std::to_string(v.x) + "," + std::to_string(v.y) +
                     " lies outside the " + std::to_string(width) + " x " + std::to_string(height) + " image";
        }
    }
    return hints;
}

} // namespace

std::shared_ptr<BitmapRecord> LoadBitmapFile(const std::string &path, std::string *error) {
    Image image;
    if (!ReadImage(path, RunOptions{}.maxPixels, &image, error)) return nullptr;
    auto *record = new BitmapRecord{};
    const int rc = ImageToBitmap(image, record);
    if (rc != RC_SUCCESS) {
        delete record;
        *error = path + ": cannot make the bitmap: " + DescribeResult(rc);
        return nullptr;
    }
    return std::shared_ptr<BitmapRecord>(record, [](BitmapRecord *b) {
        PlatFreeBitmap(b);
        delete b;
    });
}

void EnableProgress(bool on) { gProgress = on; }

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND; // a second Ctrl-C ends the tool at once
    sigaction(SIGINT, &action, nullptr);
}

bool Cancelled() { return gCancelled.load(); }

bool BindArgs(const fx::catalog::Effect &effect, const EffectArgs &args, int32_t width, int32_t height,
              fx::catalog::Values *values, std::string *error) {
    if (args.raw) return fx::catalog::BindRaw(effect, args.words, values, error);
    const fx::catalog::Case defaults = {"default", ""};
    if (!fx::catalog::BindCase(effect, defaults, width, height, values, error)) return false;
    for (const auto &[index, text] : args.named) {
        const size_t i = static_cast<size_t>(index);
        if (!fx::catalog::ParseValue(effect.args[i], text, width, height, &(*values)[i], error)) return false;
    }
    return true;
}

int ApplyEffect(const fx::catalog::Effect &effect, const EffectArgs &args, const RunOptions &options,
                const Image &in, const std::string &label, Image *out, std::string *message) {
    Image work = in;
    if (options.grey) ConvertToGrey(&work);
    if (options.depth) ConvertDepth(&work, options.depth);

    OwnedBitmap bitmap;
    int rc = ImageToBitmap(work, &bitmap.record);
    bitmap.made = rc == RC_SUCCESS;
    if (rc != RC_SUCCESS) {
        *message = label + ": cannot make the bitmap: " + DescribeResult(rc);
        return kExitFile;
    }
    if (!options.region.empty() && !SetRegion(options.region, options.maxPixels, &bitmap.record, message))
        return kExitUsage;
    fx::catalog::Values values;
    std::string error;
    if (!BindArgs(effect, args, bitmap.record.width, bitmap.record.height, &values, &error)) {
        *message = std::string(effect.name) + ": " + error;
        return kExitUsage;
    }

    // The generator and the callback belong to this thread.
    if (options.seedSet) PlatSrand(options.seed);
    ProgressState progress{label.c_str()};
    PlatStatusCallback oldCallback = nullptr;
    void *oldUser = nullptr;
    PlatExchangeStatusCallback(StatusCallback, &progress, &oldCallback, &oldUser);
    const auto start = std::chrono::steady_clock::now();
    rc = effect.invoke(&bitmap.record, values);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    PlatExchangeStatusCallback(oldCallback, oldUser, nullptr, nullptr);
    if (progress.last >= 0) ClearBar();

    if (Cancelled()) {
        *message = label + ": cancelled";
        return kExitCancelled;
    }
    if (rc != RC_SUCCESS) {
        *message = std::string(effect.name) + ": " + DescribeResult(rc) +
                   OutOfRangeHints(effect, values, bitmap.record.width, bitmap.record.height);
        return kExitEffect;
    }
    if (options.time) {
        std::lock_guard<std::mutex> lock(gProgressMutex);
        fprintf(stderr, "%s: %s %.3f ms\n", label.c_str(), effect.name,
                std::chrono::duration<double, std::milli>(elapsed).count());
    }
    rc = BitmapToImage(&bitmap.record, work, out);
    if (rc != RC_SUCCESS) {
        *message = label + ": cannot read the bitmap back: " + DescribeResult(rc);
        return kExitFile;
    }
    return kExitOk;
}

bool WriteImageAtomically(const std::string &path, const Image &image, int quality, std::string *message) {
    // Same directory, so the rename cannot cross file systems; the name ends
    // in the output's own extension, which picks the format.
    const std::string temp = DirectoryOf(path) + "/.fx-" + std::to_string(getpid()) + "-" +
                             std::to_string(gTempCounter++) + "-" + BaseOf(path);
    if (!WriteImage(temp, image, quality, message)) {
        unlink(temp.c_str());
        if (message->rfind(temp, 0) == 0) *message = path + message->substr(temp.size());
        return false;
    }
    if (Cancelled()) {
        unlink(temp.c_str());
        *message = path + ": cancelled";
        return false;
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        *message = path + ": cannot write (" + std::strerror(errno) + ")";
        unlink(temp.c_str());
        return false;
    }
    return true;
}

int ProcessFile(const fx::catalog::Effect &effect, const EffectArgs &args, const RunOptions &options,
                const std::string &input, const std::string &output, std::string *message) {
    struct stat a {}, b {};
    if (stat(input.c_str(), &a) == 0 && stat(output.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
        a.st_ino == b.st_ino) {
        *message = output + ": is the input file; the input is never overwritten";
        return kExitUsage;
    }
    if (!KnownOutputExtension(output)) {
        *message = output + ": unknown output format (use .png, .jpg, .ppm or .pgm)";
        return kExitUsage;
    }
    Image in, out;
    if (!ReadImage(input, options.maxPixels, &in, message)) return Cancelled() ? kExitCancelled : kExitFile;
    const int status = ApplyEffect(effect, args, options, in, input, &out, message);
    if (status != kExitOk) return status;
    if (!WriteImageAtomically(output, out, options.quality, message))
        return Cancelled() ? kExitCancelled : kExitFile;
    return kExitOk;
}

} // namespace fxcli
