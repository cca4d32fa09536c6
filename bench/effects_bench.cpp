// Every catalog effect, each of its named cases, on a 4000 x 3000 x 24-bit
// test card: effects/EFFECT/CASE. The default cases of the effects listed in
// kScaled also run at about 1, 4 and 16 megapixels (effects_mp/EFFECT/MP),
// to show that their cost is linear in the pixels. items_per_second counts pixels; ms_per_MP
// is the effect's time per million pixels. FX_BENCH_WORKERS=N sets the
// library's worker threads for the calls (default 1: the calling thread
// alone). Every iteration works on the pristine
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

// FX_BENCH_SIZE=WxH times the cases on another size of card.
int32_t gWidth = 4000;
int32_t gHeight = 3000;
constexpr int32_t kBitsPerPixel = 24;
constexpr int64_t kCalendarSeconds = 1700000000;
int32_t gWorkers = 1;

// Effects whose default case is also timed at other sizes.
constexpr const char *kScaled[] = {"wave", "zigzag", "radwave", "zoomwave", "freewave", "freeshear", "ocean"};

struct Images {
    int32_t width = gWidth, height = gHeight;
    BitmapRecord pristine{};
    BitmapRecord work{};
};

bool MakeImages(Images *images, int32_t width, int32_t height) {
    images->width = width;
    images->height = height;
    return FxMakeTestCard(&images->pristine, width, height, kBitsPerPixel, -1) == RC_SUCCESS &&
           FxMakeTestCard(&images->work, width, height, kBitsPerPixel, -1) == RC_SUCCESS;
}

void BM_Effect(benchmark::State &state, Images *images, const fx::catalog::Effect *effect,
               const fx::catalog::Case *c) {
    fx::catalog::Values values;
    std::string error;
    const int32_t width = images->width, height = images->height;
    const int64_t pixels = int64_t{width} * height;
    if (!fx::catalog::BindCase(*effect, *c, width, height, &values, &error)) {
        state.SkipWithError(("case settings: " + error).c_str());
        return;
    }
    PlatSetWorkerThreads(gWorkers); // per thread: the one that makes the calls
    std::chrono::steady_clock::duration spent{};
    for (auto _ : state) {
        state.PauseTiming();
        const int pasted = PlatPasteBitmap(&images->work, 0, 0, width, height, &images->pristine,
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
    state.SetItemsProcessed(state.iterations() * pixels);
    // A plain number (the effect calls alone), so that it prints without a unit.
    if (state.iterations() > 0)
        state.counters["ms_per_MP"] =
            std::chrono::duration<double, std::milli>(spent).count() /
            (static_cast<double>(state.iterations()) * static_cast<double>(pixels) / 1e6);
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height) + "x" +
                   std::to_string(kBitsPerPixel) + " test card");
}

// Settings the side-by-side scripts compare at full size that do not fit
// the catalog's small test images (the sweep runs every catalog case on
// 19 x 14 pixels), over the catalog's defaults: effects/EFFECT/NAME.
struct FullSizeCase {
    const char *effect;
    fx::catalog::Case c;
};
const FullSizeCase kFullSizeCases[] = {
    {"canvas", {"tile-256", "canvas=woven:gray8:256x256 flags=CANVAS_TILE level=60 depth=120"}},
    {"bricks", {"40x20", "brick-width=40 brick-height=20 bevel=3 gap=2 mortar-roughness=100 brick-roughness=50 "
                         "mortar-smoothing=2 brick-smoothing=1 flags=BRICKS_PROFILE_RAMP"}},
    // A ball per 1000 pixels.
    {"colored-balls", {"r20-height-test", "radius=20 radius-variation=0 ball-count=12000 "
                                          "flags=BALLS_IMAGE_BACKGROUND|BALLS_INTERSECT|BALLS_BLEND"}},
};

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    PlatPinCalendarTime(1, kCalendarSeconds);
    Images images;
    // 4:3 cards of about 1, 4 and 16 megapixels.
    Images scaled[3];
    const int32_t sides[3][2] = {{1152, 864}, {2304, 1728}, {4608, 3456}};
    if (const char *size = std::getenv("FX_BENCH_SIZE")) {
        if (std::sscanf(size, "%dx%d", &gWidth, &gHeight) != 2 || gWidth < 1 || gHeight < 1) {
            std::fprintf(stderr, "FX_BENCH_SIZE: expected WIDTHxHEIGHT, got '%s'\n", size);
            return 1;
        }
    }
    if (const char *workers = std::getenv("FX_BENCH_WORKERS")) {
        if (std::sscanf(workers, "%d", &gWorkers) != 1 || gWorkers < 1 || gWorkers > 256) {
            std::fprintf(stderr, "FX_BENCH_WORKERS: expected 1..256, got '%s'\n", workers);
            return 1;
        }
    }
    if (!MakeImages(&images, gWidth, gHeight)) {
        std::fprintf(stderr, "cannot make the %dx%dx%d test card\n", gWidth, gHeight, kBitsPerPixel);
        return 1;
    }
    for (int i = 0; i < 3; ++i)
        if (!MakeImages(&scaled[i], sides[i][0], sides[i][1])) {
            std::fprintf(stderr, "cannot make the %dx%dx%d test card\n", sides[i][0], sides[i][1], kBitsPerPixel);
            return 1;
        }

    for (const fx::catalog::Effect *effect : fx::catalog::Effects())
        for (const fx::catalog::Case &c : effect->cases)
            benchmark::RegisterBenchmark(
                (std::string("effects/") + effect->name + "/" + c.name).c_str(), BM_Effect, &images,
                effect, &c)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    for (const char *name : kScaled) {
        const fx::catalog::Effect *effect = fx::catalog::Find(name);
        if (effect == nullptr) continue;
        for (Images &size : scaled) {
            const int64_t mp = (int64_t{size.width} * size.height + 500000) / 1000000;
            benchmark::RegisterBenchmark(
                (std::string("effects_mp/") + name + "/" + std::to_string(mp)).c_str(), BM_Effect, &size, effect,
                &effect->cases[0])
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }

    for (const FullSizeCase &f : kFullSizeCases)
        if (const fx::catalog::Effect *effect = fx::catalog::Find(f.effect))
            benchmark::RegisterBenchmark((std::string("effects/") + effect->name + "/" + f.c.name).c_str(), BM_Effect,
                                         &images, effect, &f.c)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (Images *i : {&images, &scaled[0], &scaled[1], &scaled[2]}) {
        PlatFreeBitmap(&i->work);
        PlatFreeBitmap(&i->pristine);
    }
    PlatPinCalendarTime(0, 0);
    return 0;
}
