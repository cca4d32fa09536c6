// The test host: bitmaps of every depth, pixel access, regions, a pinned
// clock, the memory account, fault switches and a progress recorder.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "fx/fx.h"
#include "platform/diagnostics.h"

// Rectangles compare and print field by field in test messages.
inline bool operator==(const RECT &a, const RECT &b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const RECT &r, std::ostream *os) {
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace fxtest {

// A depth the platform provides, with the colour order that goes with it.
struct Depth {
    const char *name;
    int32_t bitsPerPixel;
    int32_t colorOrder;
};

inline void PrintTo(const Depth &d, std::ostream *os) { *os << d.name; }

// Every depth, palette kinds included.
extern const std::vector<Depth> kAllDepths;
// The depths effects are exercised on: grey 8 and 16, colour 24, 32, 48.
extern const std::vector<Depth> kEffectDepths;

// A bitmap owned by the test.
class TestBitmap {
  public:
    TestBitmap(int32_t width, int32_t height, const Depth &depth, const uint8_t *palette = nullptr);
    TestBitmap(int32_t width, int32_t height, int32_t bitsPerPixel);
    // The built-in test card.
    static TestBitmap Card(int32_t width, int32_t height, const Depth &depth);
    // Takes over a record the library filled (a copy, say) and frees it on exit.
    static TestBitmap Adopt(const BitmapRecord &record);
    ~TestBitmap();
    TestBitmap(TestBitmap &&other) noexcept;
    TestBitmap(const TestBitmap &) = delete;
    TestBitmap &operator=(const TestBitmap &) = delete;

    BitmapRecord *get() { return &record_; }
    const BitmapRecord *get() const { return &record_; }
    BitmapRecord *operator->() { return &record_; }
    int32_t width() const { return record_.width; }
    int32_t height() const { return record_.height; }

    // Through the row access: samples of view row y, widened to 32 bits.
    std::vector<uint32_t> Row(int32_t y) const;
    void SetRow(int32_t y, const std::vector<uint32_t> &samples);
    uint32_t Sample(int32_t x, int32_t y, int32_t s = 0) const;
    void SetSample(int32_t x, int32_t y, int32_t s, uint32_t value);
    int32_t PixelStep() const;
    int32_t SampleBits() const;
    // All samples of the view, row after row.
    std::vector<uint32_t> Samples() const;
    // Fills every sample with a reproducible pseudo-random value.
    void FillNoise(uint32_t seed);
    // The stored bytes, for exact comparisons.
    std::vector<uint8_t> StoredBytes() const;
    TestBitmap Clone() const;

  private:
    TestBitmap() = default;
    BitmapRecord record_{};
};

// Checks that nothing is left outstanding over a scope.
class MemoryCheck {
  public:
    MemoryCheck() : start_(fx::diag::Memory()) {}
    int64_t OutstandingBlocks() const { return fx::diag::Memory().blocks - start_.blocks; }
    int64_t OutstandingBytes() const { return fx::diag::Memory().bytes - start_.bytes; }

  private:
    fx::diag::MemoryAccount start_;
};

// Pins the calendar clock and the tick count for a scope.
class PinnedClock {
  public:
    explicit PinnedClock(int64_t seconds = 1700000000, uint32_t ticks = 123456) {
        PlatPinCalendarTime(1, seconds);
        PlatPinTickCount(1, ticks);
    }
    ~PinnedClock() {
        PlatPinCalendarTime(0, 0);
        PlatPinTickCount(0, 0);
    }
};

// The calling thread's worker setting for a scope (back to 1 after).
class WorkerThreads {
  public:
    explicit WorkerThreads(int32_t count) { PlatSetWorkerThreads(count); }
    ~WorkerThreads() { PlatSetWorkerThreads(1); }
    WorkerThreads(const WorkerThreads &) = delete;
    WorkerThreads &operator=(const WorkerThreads &) = delete;
};

// Arms one fault switch for a scope.
class ArmedFault {
  public:
    ArmedFault(fx::diag::Fault kind, int64_t nth) { fx::diag::ArmFault(kind, nth); }
    ~ArmedFault() { fx::diag::DisarmFaults(); }
};

// Installs a status callback that records every percentage and can fail
// its nth call; puts the previous callback back on exit.
class ProgressRecorder {
  public:
    explicit ProgressRecorder(int64_t failAt = 0, int failCode = -777);
    ~ProgressRecorder();
    ProgressRecorder(const ProgressRecorder &) = delete;
    ProgressRecorder &operator=(const ProgressRecorder &) = delete;

    const std::vector<int32_t> &percents() const { return percents_; }
    int64_t calls() const { return static_cast<int64_t>(percents_.size()); }
    static int FX_API Callback(int32_t percent, void *user);
    // Whether the thread's callback is this recorder.
    bool Installed() const;

  private:
    std::vector<int32_t> percents_;
    int64_t failAt_;
    int failCode_;
    PlatStatusCallback previous_ = nullptr;
    void *previousUser_ = nullptr;
};

// An open row access with one row buffer, both released on exit.
class RowAccess {
  public:
    explicit RowAccess(BitmapRecord *bitmap);
    ~RowAccess();
    RowAccess(const RowAccess &) = delete;
    RowAccess &operator=(const RowAccess &) = delete;

    RowContext ctx() const { return ctx_; }
    void *buffer() const { return buffer_; }
    int Get(int32_t y) { return PlatRowGet(ctx_, buffer_, y, 0, 0); }
    int Put(int32_t y) { return PlatRowPut(ctx_, buffer_, y, 0, 0); }
    // Sample i of the buffer, widened to 32 bits.
    uint32_t At(int32_t i) const;
    void Set(int32_t i, uint32_t value);

  private:
    RowContext ctx_ = nullptr;
    void *buffer_ = nullptr;
    int32_t bits_ = 8;
};

// 256 palette entries (blue, green, red, 0), no two alike.
std::vector<uint8_t> DistinctPalette();

// Region helpers.
void SetRegionRect(BitmapRecord *bitmap, int32_t left, int32_t top, int32_t right, int32_t bottom);
void SetRegionEllipse(BitmapRecord *bitmap, int32_t left, int32_t top, int32_t right, int32_t bottom);
bool InRegion(const BitmapRecord *bitmap, int32_t x, int32_t y);

std::string DepthName(const Depth &d);
uint64_t Fnv1a(const std::vector<uint8_t> &bytes);

} // namespace fxtest
