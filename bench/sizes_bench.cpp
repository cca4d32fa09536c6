// Every catalog effect's default case on 24-bit test cards of about 1, 4 and
// 16 megapixels (4:3): sizes/EFFECT/default/WxH, ms_per_MP the effect's
// time per million pixels, to show the cost grows with the pixel count.
// Each iteration works on the pristine card, pasted back untimed.
// tall/EFFECT/CASE/2x200000: effects that slide a window of rows down the
// picture, on a card two pixels wide, where moving the window would cost as
// much as the pixels do.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "fx/platform.h"
#include "testcard.h"

namespace {

// Builds one pair of equal cards per size and times every catalog effect on each pair. The cards
// vector in main owns the pairs and the registered benchmarks hold plain pointers into them, so it
// must outlive RunSpecifiedBenchmarks. BM_Size binds the settings once, then for each iteration
// restores the work card from the pristine one and calls the effect on it. The calendar is pinned
// before the cards are made and released after the last run.
constexpr int32_t kBitsPerPixel = 24;
constexpr int64_t kCalendarSeconds = 1700000000;

struct Size {
    int32_t width, height;
};
// Each step doubles both sides and so quadruples the pixels: 995328, 3981312, 15925248. A cost
// linear in the pixels keeps ms_per_MP level across the three.
constexpr Size kSizes[] = {{1152, 864}, {2304, 1728}, {4608, 3456}};

struct Images {
    int32_t width = 0, height = 0;
    BitmapRecord pristine{};
    BitmapRecord work{};
    // Set only after both cards exist; the destructor frees nothing before that.
    bool made = false;
    ~Images() {
        if (!made) return;
        PlatFreeBitmap(&work);
        PlatFreeBitmap(&pristine);
    }
};

constexpr Size kTall = {2, 200000};
// Effect and settings over its defaults. Many samples make tall windows
// (zoom: rows up to stretch x samples away), on rows of two pixels.
struct TallCase {
    const char *effect;
    fx::catalog::Case settings;
};
const TallCase kTallCases[] = {
    {"radial-blur", {"default", ""}},
    {"radial-blur", {"samples2000", "sample-count=2000"}},
    {"zoom-blur", {"default", ""}},
    {"zoom-blur", {"samples2000", "sample-count=2000"}},
    {"wind", {"upwards", "length=6 angle=9000 opacity=100"}},
    {"wind", {"upwards5000", "length=5000 angle=9000"}},
    {"wave", {"default", ""}},
};

void BM_Size(benchmark::State &state, Images *images, const fx::catalog::Effect *effect,
             const fx::catalog::Case *c) {
    const int32_t w = images->width, h = images->height;
    const int64_t pixels = int64_t{w} * h;
    fx::catalog::Values values;
    std::string error;
    if (!fx::catalog::BindCase(*effect, *c, w, h, &values, &error)) {
        state.SkipWithError(("case settings: " + error).c_str());
        return;
    }
    std::chrono::steady_clock::duration spent{};
    for (auto _ : state) {
        state.PauseTiming();
        const int pasted = PlatPasteBitmap(&images->work, 0, 0, w, h, &images->pristine, 0, 0, PLAT_PASTE_COPY);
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
    if (state.iterations() > 0)
        state.counters["ms_per_MP"] = std::chrono::duration<double, std::milli>(spent).count() /
                                      (static_cast<double>(state.iterations()) * static_cast<double>(pixels) / 1e6);
}

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    PlatPinCalendarTime(1, kCalendarSeconds);
    std::vector<std::unique_ptr<Images>> cards;
    for (const Size &s : {kSizes[0], kSizes[1], kSizes[2], kTall}) {
        auto images = std::make_unique<Images>();
        images->width = s.width;
        images->height = s.height;
        if (FxMakeTestCard(&images->pristine, s.width, s.height, kBitsPerPixel, -1) != RC_SUCCESS ||
            FxMakeTestCard(&images->work, s.width, s.height, kBitsPerPixel, -1) != RC_SUCCESS) {
            std::fprintf(stderr, "cannot make the %dx%d test card\n", s.width, s.height);
            return 1;
        }
        images->made = true;
        cards.push_back(std::move(images));
    }
    const auto label = [](const Images &images) {
        return std::to_string(images.width) + "x" + std::to_string(images.height);
    };
    Images *tall = cards.back().get();
    for (const fx::catalog::Effect *effect : fx::catalog::Effects())
        for (const auto &images : cards)
            if (images.get() != tall)
                benchmark::RegisterBenchmark(
                    (std::string("sizes/") + effect->name + "/default/" + label(*images)).c_str(), BM_Size,
                    images.get(), effect, &effect->cases[0])
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
    for (const TallCase &t : kTallCases)
        if (const fx::catalog::Effect *effect = fx::catalog::Find(t.effect))
            benchmark::RegisterBenchmark(
                (std::string("tall/") + effect->name + "/" + t.settings.name + "/" + label(*tall)).c_str(), BM_Size,
                tall, effect, &t.settings)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PlatPinCalendarTime(0, 0);
    return 0;
}
