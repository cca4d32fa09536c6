// Every catalog effect, each of its named cases, on a 4000 x 3000 x 24-bit
// test card (FX_BENCH_SIZE=WxH picks another size): effects/EFFECT/CASE. items_per_second counts pixels; ms_per_MP
// is the effect's time per million pixels. FX_BENCH_WORKERS=N sets the
// library's worker threads for the calls (default 1: the calling thread alone). Every iteration works on the pristine
// card, pasted back with the timer paused, and the calendar clock is pinned,
// so each run draws the same marks on the same picture.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "catalog/catalog.h"
#include "fx/platform.h"
#include "testcard.h"

namespace {

int32_t gWidth = 4000;
int32_t gHeight = 3000;
constexpr int32_t kBitsPerPixel = 24;
int64_t gPixels = int64_t{gWidth} * gHeight;
int32_t gWorkers = 1;
constexpr int64_t kCalendarSeconds = 1700000000;

struct Images {
    BitmapRecord pristine{};
    BitmapRecord work{};
};

void BM_Effect(benchmark::State &state, Images *images, const fx::catalog::Effect *effect,
               const fx::catalog::Case *c) {
    fx::catalog::Values values;
    std::string error;
    if (!fx::catalog::BindCase(*effect, *c, gWidth, gHeight, &values, &error)) {
        state.SkipWithError(("case settings: " + error).c_str());
        return;
    }
    PlatSetWorkerThreads(gWorkers); // per thread: the one that makes the calls
    std::chrono::steady_clock::duration spent{};
    for (auto _ : state) {
        state.PauseTiming();
        const int pasted = PlatPasteBitmap(&images->work, 0, 0, gWidth, gHeight, &images->pristine,
                                           0, 0, PLAT_PASTE_COPY);
        state.ResumeTiming();
        if (pasted != RC_SUCCESS) {
            state.SkipWithError("PlatPasteBitmap failed");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        const int rc = effect->invoke(&images->work, values);
        spent += std::chrono::steady_clock::now() - start;
        if (rc != RC_SUCCESS) {
            state.SkipWithError((std::string(effect->exportName) + " returned " + std::to_string(rc)).c_str());
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * gPixels);
    // A plain number (the effect calls alone), so that it prints without a unit.
    if (state.iterations() > 0)
        state.counters["ms_per_MP"] =
            std::chrono::duration<double, std::milli>(spent).count() /
            (static_cast<double>(state.iterations()) * static_cast<double>(gPixels) / 1e6);
    state.SetLabel(std::to_string(gWidth) + "x" + std::to_string(gHeight) + "x" +
                   std::to_string(kBitsPerPixel) + " test card");
}

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    if (const char *size = std::getenv("FX_BENCH_SIZE")) {
        if (std::sscanf(size, "%dx%d", &gWidth, &gHeight) != 2 || gWidth < 1 || gHeight < 1) {
            std::fprintf(stderr, "FX_BENCH_SIZE: expected WIDTHxHEIGHT, got '%s'\n", size);
            return 1;
        }
        gPixels = int64_t{gWidth} * gHeight;
    }
    if (const char *workers = std::getenv("FX_BENCH_WORKERS")) {
        if (std::sscanf(workers, "%d", &gWorkers) != 1 || gWorkers < 1 || gWorkers > 256) {
            std::fprintf(stderr, "FX_BENCH_WORKERS: expected 1..256, got '%s'\n", workers);
            return 1;
        }
    }
    PlatPinCalendarTime(1, kCalendarSeconds);
    Images images;
    if (FxMakeTestCard(&images.pristine, gWidth, gHeight, kBitsPerPixel, -1) != RC_SUCCESS ||
        FxMakeTestCard(&images.work, gWidth, gHeight, kBitsPerPixel, -1) != RC_SUCCESS) {
        std::fprintf(stderr, "cannot make the %dx%dx%d test card\n", gWidth, gHeight, kBitsPerPixel);
        return 1;
    }

    for (const fx::catalog::Effect *effect : fx::catalog::Effects())
        for (const fx::catalog::Case &c : effect->cases)
            benchmark::RegisterBenchmark(
                (std::string("effects/") + effect->name + "/" + c.name).c_str(), BM_Effect, &images,
                effect, &c)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PlatFreeBitmap(&images.work);
    PlatFreeBitmap(&images.pristine);
    PlatPinCalendarTime(0, 0);
    return 0;
}
