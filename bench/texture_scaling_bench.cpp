// The newer textures at 1, 4 and 16 megapixels (24 bits), so that their cost
// can be seen to grow with the area: texture-scaling/EFFECT/MP. Coloured
// balls draw a ball per 1000 pixels at every size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "catalog/catalog.h"
#include "fx/platform.h"
#include "testcard.h"

namespace {

// Times three texture effects on square cards whose side is the benchmark's argument. BM_Scaling
// makes its own pristine and work cards, writes the ball count into the settings text, binds it,
// and then alternates an untimed paste with a timed effect call. Nothing is shared between runs
// except the constant kEffects table, which the registered benchmarks point into.
struct Sized {
    const char *effect;
    const char *settings; // %d: balls for the area
};
constexpr Sized kEffects[] = {
    {"canvas", "canvas=woven:gray8:256x256 flags=CANVAS_TILE"},
    {"bricks", "brick-width=40 brick-height=20 bevel=3 gap=2 mortar-roughness=100 brick-roughness=50 "
               "mortar-smoothing=2 brick-smoothing=1"},
    {"colored-balls", "radius=20 radius-variation=0 ball-count=%d flags=BALLS_IMAGE_BACKGROUND|BALLS_INTERSECT|BALLS_BLEND"},
};

void BM_Scaling(benchmark::State &state, const Sized *s) {
    // The side in pixels, not megapixels: 1000, 2000 and 4000 give 1, 4 and 16 MP.
    const auto side = static_cast<int32_t>(state.range(0));
    BitmapRecord pristine{}, work{};
    if (FxMakeTestCard(&pristine, side, side, 24, -1) != RC_SUCCESS ||
        FxMakeTestCard(&work, side, side, 24, -1) != RC_SUCCESS) {
        state.SkipWithError("test card");
        return;
    }
    char settings[512];
    // The settings text is the format string, so a literal percent sign in it would have to be
    // doubled. Entries without %d ignore the extra argument. A side of 2000 gives 4000000 / 1000 =
    // 4000 balls.
    std::snprintf(settings, sizeof settings, s->settings, static_cast<int>(int64_t{side} * side / 1000));
    const fx::catalog::Effect *effect = fx::catalog::Find(s->effect);
    fx::catalog::Values values;
    std::string error;
    const fx::catalog::Case c{"scaling", settings};
    // The null test comes first because BindCase is given the dereferenced effect.
    if (effect == nullptr || !fx::catalog::BindCase(*effect, c, side, side, &values, &error)) {
        state.SkipWithError(error.c_str());
    } else {
        std::chrono::steady_clock::duration spent{};
        for (auto _ : state) {
            state.PauseTiming();
            PlatPasteBitmap(&work, 0, 0, side, side, &pristine, 0, 0, PLAT_PASTE_COPY);
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            const int rc = effect->invoke(&work, values);
            spent += std::chrono::steady_clock::now() - start;
            if (rc != RC_SUCCESS) {
                state.SkipWithError("effect failed");
                // Leaves the loop rather than the function, so that the cards are still freed
                // below.
                break;
            }
        }
        const double mp = static_cast<double>(side) * side / 1e6;
        state.counters["MP"] = mp;
        // Example: 8 iterations at side 2000 taking 96 ms in all give 96 / (8 x 4) = 3 ms per MP.
        if (state.iterations() > 0)
            state.counters["ms_per_MP"] = std::chrono::duration<double, std::milli>(spent).count() /
                                          (static_cast<double>(state.iterations()) * mp);
    }
    PlatFreeBitmap(&work);
    PlatFreeBitmap(&pristine);
}

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Must stay a reference: the benchmark keeps &s, which has to point into the static table and
    // not at a loop copy.
    for (const Sized &s : kEffects)
        benchmark::RegisterBenchmark((std::string("texture-scaling/") + s.effect).c_str(), BM_Scaling, &s)
            ->Arg(1000)
            ->Arg(2000)
            ->Arg(4000)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
