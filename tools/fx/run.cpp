// One effect run: conversions, region, arguments, seed, progress, cancel.
#include "run.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bitmap.h"
#include "codes.h"

namespace fxcli {
namespace {

// Runs a chain of effects on one picture and delivers the result to a file or stdout. ProcessFile
// checks the output, decodes the input, calls ApplyChain and hands the finished image to one of
// two writers. ApplyChain builds a single bitmap, and RunStep changes it in place step by step, so
// each effect sees its predecessor's pixels. The flag below links the signal handler to the rest:
// OnSignal sets it, nothing clears it, and the status callback, reader and writers poll it. File
// output goes through TemporaryFile, whose slots let the handler delete unfinished files without
// taking a lock.
std::atomic<bool> gCancelled{false};
std::atomic<bool> gProgress{false};
// Keeps bars and timing lines from several threads apart on stderr. The signal handler must not
// take it, since the interrupted thread may already hold it.
std::mutex gProgressMutex;

// The temporary files being written, for a signal handler to remove: a slot
// is claimed, its path written, then published; the handler only reads
// published slots. One slot per job is enough (-j is at most 256), and a
// few more for the gallery.
struct TempSlot {
    // used gives one TemporaryFile ownership of the slot; published says that path is complete and
    // may be read by the handler. A slot between the two states is claimed but still being filled.
    std::atomic<bool> used{false}, published{false};
    char path[PATH_MAX];
};
// A fixed static table, so the handler can walk it without allocating or locking. When every slot
// is taken, TemporaryFile::Open fails with EMFILE.
TempSlot gTempSlots[260];

// What the status callback returns to stop the effect: any value but
// RC_SUCCESS does, and this one is no result code of the library's.
constexpr int kCancelCode = -130;
constexpr int kBarWidth = 30;

struct ProgressState {
    // Borrowed from RunStep's label, which must stay unchanged while the callback is registered.
    const char *label;
    // No clamped percentage equals -1, so the first report is drawn even at 0. A value still at -1
    // tells RunStep that no bar was drawn.
    int last = -1;
};

// The label is padded and cut to 24 characters, so every redraw after the carriage return covers
// the previous bar exactly. percent must lie in 0..100, or filled would leave the bar's range.
void DrawBar(const char *label, int percent) {
    std::lock_guard<std::mutex> lock(gProgressMutex);
    char bar[kBarWidth + 1];
    // Integer division rounds down: 50 fills 15 of the 30 cells, 99 fills 29, and only 100 fills
    // them all.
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

// Runs inside the effect, on progress reports. user is the ProgressState that RunStep registered;
// the cancel check comes first so that a stop request takes effect even with the bar switched off.
int FX_API StatusCallback(int32_t percent, void *user) {
    if (gCancelled.load(std::memory_order_relaxed)) return kCancelCode;
    auto *state = static_cast<ProgressState *>(user);
    const int p = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    // Repeated percentages are skipped, which limits terminal writes and locking when an effect
    // reports often.
    if (gProgress.load(std::memory_order_relaxed) && p != state->last) {
        state->last = p;
        DrawBar(state->label, p);
    }
    return RC_SUCCESS;
}

// Gives "." for "a.png", "out" for "out/a.png" and "/" for "/a.png"; the root needs its own case
// because cutting at slash 0 would leave nothing.
std::string DirectoryOf(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

std::string BaseOf(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Async-signal-safe: unlink and atomics only.
void RemoveTemporaryFiles() {
    // The acquire load pairs with the release store in Open, so a slot seen as published has its
    // whole path in place.
    for (TempSlot &slot : gTempSlots)
        if (slot.published.load(std::memory_order_acquire)) unlink(slot.path);
}

// The first Ctrl-C asks the run to stop and clean up; a second one, or a
// SIGTERM, ends the tool at once, its temporary files removed, with the
// signal's own status.
void OnSignal(int signal) {
    // A SIGTERM fails the first test and so leaves gCancelled alone. For SIGINT, exchange returns
    // the old value: false on the first one, which returns here, and true on the second, which
    // falls through to the removal.
    if (signal == SIGINT && !gCancelled.exchange(true)) return;
    RemoveTemporaryFiles();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    // With the default action restored, the raised signal ends the process. It is blocked while
    // its own handler runs, so it takes effect once the handler returns.
    sigaction(signal, &action, nullptr);
    raise(signal);
}

// A hidden file beside path, created exclusively (never through an existing
// name or link) with the umask's mode; it ends in path's own extension,
// which picks the format. The slot holds its name until Release.
class TemporaryFile {
  public:
    // Only stores the target; nothing is created or claimed until Open.
    explicit TemporaryFile(const std::string &path) : path_(path) {}
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    // Undoes whatever stage was reached: Close has cleared file_, and Commit has cleared name_, so
    // neither is handled twice. The slot is released last, so the handler can still remove the
    // file until it has been unlinked here.
    ~TemporaryFile() {
        if (file_) fclose(file_);
        if (!name_.empty()) unlink(name_.c_str());
        Release();
    }

    // Opens the file; false with errno set.
    bool Open() {
        // exchange makes the claim atomic: of several threads trying one slot, a single one sees
        // false and gets it. If a later step in Open fails, the destructor gives the slot back.
        for (TempSlot &slot : gTempSlots)
            if (!slot.used.exchange(true)) {
                slot_ = &slot;
                break;
            }
        if (!slot_) {
            errno = EMFILE;
            return false;
        }
        // Only a name that already exists leads to another attempt with a new random tag; any
        // other open error is returned at once.
        for (int attempt = 0; attempt < 100; ++attempt) {
            uint64_t random = 0;
            // When the kernel gives fewer than 8 bytes, the process id in the upper half and the
            // clock stand in. Uniqueness does not depend on either source, because O_EXCL rejects
            // a taken name.
            if (getrandom(&random, sizeof random, 0) != sizeof random)
                random = (uint64_t(getpid()) << 32) ^ uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
            // Sixteen hex digits and the terminator. For "out/a.png" the name becomes "out/.fx-",
            // the digits, then "-a.png".
            char tag[17];
            snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(random));
            const std::string name = DirectoryOf(path_) + "/.fx-" + tag + "-" + BaseOf(path_);
            // Leaves room for the terminator in the slot's path array, which the memcpy below
            // fills without a further check.
            if (name.size() >= PATH_MAX) {
                errno = ENAMETOOLONG;
                return false;
            }
            const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                return false;
            }
            // Published once the file is ours, so a handler never removes a
            // name that belongs to someone else.
            std::memcpy(slot_->path, name.c_str(), name.size() + 1);
            // Must follow the memcpy: the release store makes the copied path visible to a handler
            // that sees the flag set.
            slot_->published.store(true, std::memory_order_release);
            name_ = name;
            file_ = fdopen(fd, "wb");
            if (!file_) {
                close(fd);
                throw std::bad_alloc();
            }
            return true;
        }
        errno = EEXIST;
        return false;
    }
    FILE *file() const { return file_; }
    const std::string &name() const { return name_; }

    // Closes the stream; false with errno set when buffered data could not go out.
    bool Close() {
        // file_ is cleared first because a stream is gone after fclose even when that fails; the
        // destructor would otherwise close it twice. Call this only after a successful Open, and
        // once.
        FILE *f = file_;
        file_ = nullptr;
        return fclose(f) == 0;
    }
    // Renames the closed file to path; afterwards nothing is removed.
    bool Commit() {
        // On failure name_ stays set, so the destructor still removes the temporary file. On
        // success the old name no longer exists, and clearing it keeps the destructor from
        // unlinking it.
        if (rename(name_.c_str(), path_.c_str()) != 0) return false;
        name_.clear();
        Release();
        return true;
    }

  private:
    void Release() {
        if (!slot_) return;
        // published goes down before used. In the other order another thread could claim the slot
        // and rewrite path while the handler still took it for valid.
        slot_->published.store(false, std::memory_order_release);
        slot_->used.store(false, std::memory_order_release);
        slot_ = nullptr;
    }

    std::string path_, name_;
    FILE *file_ = nullptr;
    TempSlot *slot_ = nullptr;
};

// After a failure: the given values that lie outside what the catalog says
// the export accepts, e.g. "; spot-density 2000 is outside 0..1000".
std::string OutOfRangeHints(const fx::catalog::Effect &effect, const fx::catalog::Values &values, int32_t width,
                            int32_t height) {
    std::string hints;
    for (size_t i = 0; i < effect.args.size() && i < values.size(); ++i) {
        const fx::catalog::Arg &arg = effect.args[i];
        const fx::catalog::Value &v = values[i];
        if (arg.type == fx::catalog::ArgType::Int || arg.type == fx::catalog::ArgType::UInt) {
            // Both kinds are widened to 64 bits after being read as signed or unsigned, so a large
            // unsigned value is not compared as a negative one.
            const int64_t n = arg.type == fx::catalog::ArgType::Int ? int64_t{fx::catalog::I32(v.n)}
                                                                   : int64_t{fx::catalog::U32(v.n)};
            if (n < arg.min || n > arg.max)
                hints += std::string("; ") + arg.name + " " + std::to_string(n) + " is outside " +
                         std::to_string(arg.min) + ".." + std::to_string(arg.max);
        } else if (arg.type == fx::catalog::ArgType::Flags) {
            const uint32_t n = fx::catalog::U32(v.n);
            // The union of the documented bits. With flags 0x1, 0x2 and 0x4 it is 0x7, so a value
            // of 0x9 is reported for its extra bit 0x8. An argument without named flags gets the
            // range check instead.
            uint32_t known = 0;
            for (const fx::catalog::FlagName &f : arg.flags) known |= f.value;
            char text[160];
            if (!arg.flags.empty() && (n & ~known) != 0)
                snprintf(text, sizeof text, "; %s 0x%X has bits 0x%X outside the documented flags (fx help %s)", arg.name,
                         n, n & ~known, effect.name);
            else if (n < arg.min || n > arg.max)
                snprintf(text, sizeof text, "; %s 0x%X is outside 0x%llX..0x%llX", arg.name, n,
                         static_cast<unsigned long long>(arg.min), static_cast<unsigned long long>(arg.max));
            else
                text[0] = '\0';
            hints += text;
        } else if (arg.type == fx::catalog::ArgType::Point && (v.x < 0 || v.y < 0 || v.x >= width || v.y >= height)) {
            hints += std::string("; ") + arg.name + " " + std::to_string(v.x) + "," + std::to_string(v.y) +
                     " lies outside the " + std::to_string(width) + " x " + std::to_string(height) + " image";
        }
    }
    return hints;
}

bool BindValues(const fx::catalog::Effect &effect, const EffectArgs &args, int32_t width, int32_t height,
                fx::catalog::Values *values, std::string *error) {
    if (args.raw) return fx::catalog::BindRaw(effect, args.words, values, error);
    const fx::catalog::Case defaults = {"default", ""};
    if (!fx::catalog::BindCase(effect, args.preset ? *args.preset : defaults, width, height, values, error))
        return false;
    for (const auto &[index, text] : args.named) {
        const size_t i = static_cast<size_t>(index);
        if (!fx::catalog::ParseValue(effect.args[i], text, width, height, &(*values)[i], error)) return false;
    }
    return true;
}

// Set when a bitmap argument names a file that cannot be read, so that the
// failed binding exits as a file error.
thread_local bool tUnreadableBitmapFile = false;

} // namespace

std::shared_ptr<BitmapRecord> LoadBitmapFile(const std::string &path, std::string *error) {
    Picture picture;
    bool ok;
    try {
        ok = ReadPicture(path, RunOptions{}.maxPixels, &picture, error);
    } catch (const std::bad_alloc &) {
        *error = NotEnoughMemory(path, picture.width, picture.height);
        ok = false;
    }
    if (!ok) {
        tUnreadableBitmapFile = true;
        return nullptr;
    }
    auto *record = new BitmapRecord{picture.bitmap};
    picture.made = false;
    return std::shared_ptr<BitmapRecord>(record, [](BitmapRecord *b) {
        PlatFreeBitmap(b);
        delete b;
    });
}

void EnableProgress(bool on) { gProgress = on; }

// No SA_RESTART is set, so a blocking write can return EINTR after a Ctrl-C; WriteImageToStdout
// relies on this to notice the cancel.
void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The cheap form of Cancelled, passed to ReadImage and WriteImageAs as the function they poll.
bool CancelRequested() { return gCancelled.load(std::memory_order_relaxed); }

bool Cancelled() { return gCancelled.load(); }

bool BindArgs(const fx::catalog::Effect &effect, const EffectArgs &args, int32_t width, int32_t height,
              fx::catalog::Values *values, std::string *error, bool *unreadableFile) {
    tUnreadableBitmapFile = false;
    const bool ok = BindValues(effect, args, width, height, values, error);
    if (unreadableFile) *unreadableFile = !ok && tUnreadableBitmapFile;
    return ok;
}

int ApplyEffect(const fx::catalog::Effect &effect, const EffectArgs &args, const RunOptions &options,
                const Image &in, const std::string &label, Image *out, std::string *message) {
    return ApplyChain({Step{&effect, args}}, options, in, label, out, message);
}

namespace {

// One step on the chain's bitmap: arguments bound for its size, the
// generator seeded, progress and timing. name is the step in messages.
int RunStep(const Step &step, const std::string &name, const RunOptions &options, const std::string &label,
            BitmapRecord *bitmap, std::string *message) {
    const fx::catalog::Effect &effect = *step.effect;
    fx::catalog::Values values;
    std::string error;
    bool unreadable = false;
    if (!BindArgs(effect, step.args, bitmap->width, bitmap->height, &values, &error, &unreadable)) {
        *message = name + ": " + error;
        return unreadable ? kExitFile : kExitUsage;
    }

    // The generator and the callback belong to this thread.
    if (options.seedSet) PlatSrand(options.seed);
    ProgressState progress{label.c_str()};
    PlatStatusCallback oldCallback = nullptr;
    void *oldUser = nullptr;
    PlatExchangeStatusCallback(StatusCallback, &progress, &oldCallback, &oldUser);
    const auto start = std::chrono::steady_clock::now();
    const int rc = effect.invoke(bitmap, values);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    PlatExchangeStatusCallback(oldCallback, oldUser, nullptr, nullptr);
    if (progress.last >= 0) ClearBar();

    if (Cancelled()) {
        *message = label + ": cancelled";
        return kExitCancelled;
    }
    if (rc == RC_OUT_OF_MEMORY) {
        *message = NotEnoughMemory(label, bitmap->width, bitmap->height) + ": " + name + ": " + DescribeResult(rc);
        return kExitFile;
    }
    if (rc != RC_SUCCESS) {
        *message = name + ": " + DescribeResult(rc) + OutOfRangeHints(effect, values, bitmap->width, bitmap->height);
        return kExitEffect;
    }
    if (options.time) {
        std::lock_guard<std::mutex> lock(gProgressMutex);
        fprintf(stderr, "%s: %s %.3f ms\n", label.c_str(), name.c_str(),
                std::chrono::duration<double, std::milli>(elapsed).count());
    }
    return kExitOk;
}

} // namespace

int ApplyChainTo(const Chain &chain, const RunOptions &options, Picture *picture, const std::string &label,
                 std::string *message) {
    int rc = ConvertPicture(picture, options.grey, options.depth);
    if (rc == RC_OUT_OF_MEMORY) throw std::bad_alloc();
    if (rc != RC_SUCCESS) {
        *message = label + ": cannot make the bitmap: " + DescribeResult(rc);
        return kExitFile;
    }
    BitmapRecord *bitmap = &picture->bitmap;
    if (!options.region.empty() && !SetRegion(options.region, options.maxPixels, bitmap, message))
        return kExitUsage;
    for (size_t s = 0; s < chain.size(); ++s) {
        // "ripple (step 2 of 3)" in a chain's messages.
        std::string name = chain[s].effect->name;
        if (chain.size() > 1) name += " (step " + std::to_string(s + 1) + " of " + std::to_string(chain.size()) + ")";
        if (const int status = RunStep(chain[s], name, options, label, bitmap, message); status != kExitOk)
            return status;
    }
    // The region belongs to this run, not to the picture written.
    PlatFreeRegion(bitmap);
    SetWrittenChannels(picture, picture->channels);
    return kExitOk;
}

int ApplyChain(const Chain &chain, const RunOptions &options, const Image &in, const std::string &label, Image *out,
               std::string *message) {
    Picture picture;
    const int rc = ImageToBitmap(in, &picture.bitmap);
    picture.made = rc == RC_SUCCESS;
    if (rc == RC_OUT_OF_MEMORY) throw std::bad_alloc();
    if (rc != RC_SUCCESS) {
        *message = label + ": cannot make the bitmap: " + DescribeResult(rc);
        return kExitFile;
    }
    picture.channels = in.channels;
    picture.bits = in.bits;
    if (const int status = ApplyChainTo(chain, options, &picture, label, message); status != kExitOk) return status;
    Image like;
    like.channels = picture.channels;
    const int back = BitmapToImage(&picture.bitmap, like, out);
    if (back == RC_OUT_OF_MEMORY) throw std::bad_alloc();
    if (back != RC_SUCCESS) {
        *message = label + ": cannot read the bitmap back: " + DescribeResult(back);
        return kExitFile;
    }
    // No colour management here: the profile stays with the pixels.
    out->icc = in.icc;
    return kExitOk;
}

namespace {

// Writes through a temporary file in path's directory and a rename; encode
// writes the whole file to the stream it is given.
template <typename Encode>
bool WriteAtomically(const std::string &path, std::string *message, Encode encode) {
    // Same directory, so the rename cannot cross file systems.
    TemporaryFile temp(path);
    if (!temp.Open()) {
        *message = path + ": cannot write (" + std::strerror(errno) + ")";
        return false;
    }
    if (!encode(temp.file())) return false;
    if (!temp.Close()) {
        *message = path + ": cannot write (" + std::strerror(errno) + ")";
        return false;
    }
    if (Cancelled()) {
        *message = path + ": cancelled";
        return false;
    }
    if (!temp.Commit()) {
        *message = path + ": cannot write (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

// The whole file encoded in memory first, then written to stdout.
template <typename Encode>
bool WriteToStdout(std::string *message, Encode encode) {
    char *data = nullptr;
    size_t size = 0;
    FILE *memory = open_memstream(&data, &size);
    if (!memory) throw std::bad_alloc();
    bool ok;
    try {
        ok = encode(memory);
    } catch (...) {
        fclose(memory);
        free(data);
        throw;
    }
    if (fclose(memory) != 0 && ok) throw std::bad_alloc();
    for (size_t done = 0; ok && done < size;) {
        const ssize_t n = write(STDOUT_FILENO, data + done, size - done);
        if (n < 0 && errno == EINTR && !Cancelled()) continue;
        if (n <= 0) {
            *message = std::string("stdout: cannot write (") + std::strerror(errno) + ")";
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    free(data);
    return ok;
}

} // namespace

bool WriteImageAtomically(const std::string &path, const Image &image, int quality, std::string *message,
                          const std::string &format) {
    return WriteAtomically(path, message, [&](FILE *file) {
        return WriteImageAs(file, path, format.empty() ? FormatOfPath(path) : format, image, quality, message,
                            CancelRequested);
    });
}

int ProcessFile(const Chain &chain, const RunOptions &options,
                const std::string &input, const std::string &output, std::string *message) {
    struct stat a {}, b {};
    const bool toStdout = output == "-";
    if (input != "-" && !toStdout && stat(input.c_str(), &a) == 0 && stat(output.c_str(), &b) == 0 &&
        a.st_dev == b.st_dev && a.st_ino == b.st_ino) {
        *message = output + ": is the input file; the input is never overwritten";
        return kExitUsage;
    }
    const std::string format = FormatName(options.format.empty() ? FormatOfPath(output) : options.format);
    if (format.empty()) {
        *message = toStdout ? std::string("writing to stdout (-) needs --format (") + OutputFormatList() + ")"
                            : output + ": unknown output format (name one by the extension or --format: " + OutputFormatList() + ")";
        return kExitUsage;
    }
    if (toStdout && isatty(STDOUT_FILENO)) {
        *message = "stdout is a terminal; redirect it to a file or a pipe";
        return kExitUsage;
    }
    // One bitmap from the decoder through the effects to the encoder.
    Picture picture;
    try {
        if (!ReadPicture(input, options.maxPixels, &picture, message, CancelRequested, options.autoOrient))
            return Cancelled() ? kExitCancelled : kExitFile;
        const int status = ApplyChainTo(chain, options, &picture, input, message);
        if (status != kExitOk) return status;
        const std::string label = toStdout ? std::string("stdout") : output;
        auto encode = [&](FILE *file) {
            return WritePictureAs(file, label, format, picture, options.quality, message, CancelRequested);
        };
        const bool written = toStdout ? WriteToStdout(message, encode) : WriteAtomically(output, message, encode);
        if (!written) return Cancelled() ? kExitCancelled : kExitFile;
    } catch (const std::bad_alloc &) {
        *message = NotEnoughMemory(input, picture.width, picture.height);
        return kExitFile;
    }
    return kExitOk;
}

std::string NotEnoughMemory(const std::string &label, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return label + ": not enough memory";
    return label + ": not enough memory for " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels";
}

} // namespace fxcli
