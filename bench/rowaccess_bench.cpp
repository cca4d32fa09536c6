// The row access against the memory floor, per depth, on a 4000 x 3000
// test card:
//   rowaccess/get_put/DEPTH  one full pass of PlatRowGet + PlatRowPut over
//                            every row (one row access, started with
//                            PlatRowStart, one row buffer);
//   rowaccess/memcpy/DEPTH   one memcpy of the same stored bytes (width x
//                            bytes per pixel x height) between two buffers
//                            allocated and touched beforehand;
//   rowaccess/rowcopy/DEPTH  the get_put pass done by hand on the stored
//                            pixels: each row copied into one row buffer and
//                            back, two memcpy a row, in place.
//   rowaccess/grey8/DEPTH    the get_put pass in the grey row mode 0x12 (one
//                            8-bit grey sample per pixel), every row got
//                            as its levels and put back into blue, green, red;
//   rowaccess/grey16/DEPTH   the same in mode 0x102 (one 16-bit sample).
// All report bytes_per_second over the stored bytes, so the lines of a depth
// compare directly. get_put / memcpy is the row access against the plain
// copy (bench/run prints it); the copy touches two images' worth of memory
// where the in-place pass touches one, so get_put / rowcopy isolates what
// the row access adds per row at the same memory footprint.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "fx/platform.h"
#include "testcard.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;

struct Depth {
    const char *name;
    int32_t bitsPerPixel;
    int32_t bytesPerPixel;
};

constexpr Depth kDepths[] = {
    {"gray8", 8, 1},
    {"bgr24", 24, 3},
    {"bgr32", 32, 4},
    {"bgr48", 48, 6},
};

// The bitmap of a depth and the two buffers of its copy floor, made on
// first use and kept for every run of the depth's benchmarks.
class Subject {
  public:
    explicit Subject(const Depth &depth)
        : depth_(depth),
          bytes_(static_cast<size_t>(kWidth) * static_cast<size_t>(depth.bytesPerPixel) *
                 static_cast<size_t>(kHeight)) {}
    Subject(const Subject &) = delete;
    Subject &operator=(const Subject &) = delete;
    ~Subject() {
        if (made_) PlatFreeBitmap(&bitmap_);
        std::free(from_);
        std::free(to_);
    }

    size_t bytes() const { return bytes_; }
    // "4000x3000x24, 36000000 bytes"
    std::string Label() const {
        return std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x" +
               std::to_string(depth_.bitsPerPixel) + ", " + std::to_string(bytes_) + " bytes";
    }

    // Null with the reason in *error when the card cannot be made.
    BitmapRecord *Bitmap(const char **error) {
        if (!made_) {
            if (FxMakeTestCard(&bitmap_, kWidth, kHeight, depth_.bitsPerPixel, -1) != RC_SUCCESS) {
                *error = "FxMakeTestCard failed";
                return nullptr;
            }
            made_ = true;
            // The copy floor compares against the stored pixels: they must
            // be exactly width x bytes per pixel x height, no padding.
            size_t bytesPerLine = 0;
            PlatGetBitmapPixels(&bitmap_, &bytesPerLine);
            if (bytesPerLine * static_cast<size_t>(kHeight) != bytes_) {
                *error = "stored rows are padded; the byte counts would differ";
                return nullptr;
            }
        }
        return &bitmap_;
    }

    // Both copy buffers, written once so that no page is first touched
    // inside the timed loop.
    bool Buffers(uint8_t **from, uint8_t **to) {
        if (from_ == nullptr) {
            from_ = static_cast<uint8_t *>(std::malloc(bytes_));
            to_ = static_cast<uint8_t *>(std::malloc(bytes_));
            if (from_ == nullptr || to_ == nullptr) return false;
            for (size_t i = 0; i < bytes_; ++i) from_[i] = static_cast<uint8_t>(i * 131u >> 7);
            std::memset(to_, 0, bytes_);
        }
        *from = from_;
        *to = to_;
        return true;
    }

  private:
    const Depth depth_;
    const size_t bytes_;
    BitmapRecord bitmap_{};
    bool made_ = false;
    uint8_t *from_ = nullptr;
    uint8_t *to_ = nullptr;
};

// One pass: begin, buffer, start, every row got and put back, end.
int GetPutPass(BitmapRecord *bitmap, int32_t mode = PLAT_ROW_NORMAL) {
    RowContext context = nullptr;
    int rc = PlatRowBegin(bitmap, &context, mode);
    if (rc != RC_SUCCESS) return rc;
    void *row = PlatRowAllocBuffer(context);
    rc = row != nullptr ? PlatRowStart(context) : RC_OUT_OF_MEMORY;
    for (int32_t y = 0; y < kHeight && rc == RC_SUCCESS; ++y) {
        rc = PlatRowGet(context, row, y, 0, 0);
        if (rc == RC_SUCCESS) rc = PlatRowPut(context, row, y, 0, 0);
    }
    PlatFreeMemory(row, __LINE__, __FILE__);
    PlatRowEnd(context);
    return rc;
}

void BM_GetPut(benchmark::State &state, Subject *subject) {
    const char *error = nullptr;
    BitmapRecord *bitmap = subject->Bitmap(&error);
    if (bitmap == nullptr) {
        state.SkipWithError(error);
        return;
    }
    for (auto _ : state) {
        if (GetPutPass(bitmap) != RC_SUCCESS) {
            state.SkipWithError("row access failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(subject->bytes()));
    state.SetLabel(subject->Label());
}

void BM_GreyPass(benchmark::State &state, Subject *subject, int32_t mode) {
    const char *error = nullptr;
    BitmapRecord *bitmap = subject->Bitmap(&error);
    if (bitmap == nullptr) {
        state.SkipWithError(error);
        return;
    }
    for (auto _ : state) {
        if (GetPutPass(bitmap, mode) != RC_SUCCESS) {
            state.SkipWithError("row access failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(subject->bytes()));
    state.SetLabel(subject->Label());
}

void BM_RowCopy(benchmark::State &state, Subject *subject) {
    const char *error = nullptr;
    BitmapRecord *bitmap = subject->Bitmap(&error);
    if (bitmap == nullptr) {
        state.SkipWithError(error);
        return;
    }
    size_t bytesPerLine = 0;
    uint8_t *pixels = PlatGetBitmapPixels(bitmap, &bytesPerLine);
    const std::unique_ptr<uint8_t[]> row(new uint8_t[bytesPerLine]);
    for (auto _ : state) {
        for (int32_t y = 0; y < kHeight; ++y) {
            uint8_t *stored = pixels + static_cast<size_t>(y) * bytesPerLine;
            std::memcpy(row.get(), stored, bytesPerLine);
            benchmark::DoNotOptimize(row.get());
            std::memcpy(stored, row.get(), bytesPerLine);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(subject->bytes()));
    state.SetLabel(subject->Label());
}

void BM_Memcpy(benchmark::State &state, Subject *subject) {
    uint8_t *from = nullptr, *to = nullptr;
    if (!subject->Buffers(&from, &to)) {
        state.SkipWithError("out of memory");
        return;
    }
    const size_t bytes = subject->bytes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(from);
        benchmark::DoNotOptimize(to);
        std::memcpy(to, from, bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
    state.SetLabel(subject->Label());
}

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    std::unique_ptr<Subject> subjects[std::size(kDepths)];
    for (size_t i = 0; i < std::size(kDepths); ++i) {
        const Depth &d = kDepths[i];
        subjects[i] = std::make_unique<Subject>(d);
        // Each depth's lines next to each other, get_put first.
        benchmark::RegisterBenchmark((std::string("rowaccess/get_put/") + d.name).c_str(), BM_GetPut,
                                     subjects[i].get())
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("rowaccess/memcpy/") + d.name).c_str(), BM_Memcpy,
                                     subjects[i].get())
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("rowaccess/rowcopy/") + d.name).c_str(), BM_RowCopy,
                                     subjects[i].get())
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("rowaccess/grey8/") + d.name).c_str(), BM_GreyPass,
                                     subjects[i].get(), PLAT_ROW_GREY8 | PLAT_ROW_NORMAL)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("rowaccess/grey16/") + d.name).c_str(), BM_GreyPass,
                                     subjects[i].get(), PLAT_ROW_GREY16 | PLAT_ROW_NORMAL)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
