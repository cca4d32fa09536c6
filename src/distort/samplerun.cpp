// The run sampler: a baseline loop over SampleBilinear and, on x86, an AVX2
// kernel for three-sample pixels chosen once per process (no ifunc, whose
// resolver runs before a sanitizer's runtime is up). Both give the same
// samples: the kernel does each sample's sums in its own lane, in the same
// order, with the same clamp and truncation.
#include "distort/samplerun.h"

#include <cstring>

#include "distort/sampling.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define FX_HAVE_WIDE_SAMPLER 1
#include <immintrin.h>
#else
#define FX_HAVE_WIDE_SAMPLER 0
#endif

namespace fx {
namespace {

template <class T>
void RunBaseline(uint8_t *const *rows, int32_t rowCount, int32_t width, int32_t step, T *out, const SampleRun &run) {
    for (int32_t i = 0; i < run.count; ++i)
        SampleBilinear<T>(rows, rowCount, width, step, out + static_cast<ptrdiff_t>(run.xs[i]) * step, run.sxs[i],
                          run.sys[i]);
}

#if FX_HAVE_WIDE_SAMPLER
// The four samples from p as 32-bit lanes; the fourth is not used.
[[gnu::target("avx2")]] inline __m128i Lanes(const uint8_t *p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(v));
}
[[gnu::target("avx2")]] inline __m128i Lanes(const uint16_t *p) {
    int64_t v;
    std::memcpy(&v, p, sizeof v);
    return _mm_cvtepu16_epi32(_mm_cvtsi64_si128(v));
}

// Where a sample reads: the left pixel in each of its two rows, the second
// column as an offset from it, and the weights.
template <class T>
struct Tap {
    const T *a, *b;
    ptrdiff_t across;
    double fx, fy;
};

template <class T>
[[gnu::target("avx2")]] void RunWide(uint8_t *const *rows, int32_t rowCount, int32_t width, int32_t step, T *out,
                                     const SampleRun &run) {
    using namespace sampling_detail;
    // The whole run's taps first, each fetched ahead, so that the reads of
    // many pixels are under way at once.
    Tap<T> taps[SampleRun::kCapacity];
    for (int32_t i = 0; i < run.count; ++i) {
        Tap<T> &t = taps[i];
        const int32_t x0 = Truncate(run.sxs[i], width, &t.fx);
        const int32_t y0 = Truncate(run.sys[i], rowCount, &t.fy);
        int32_t ya, yb, xa, xb;
        Neighbours(y0, rowCount, &ya, &yb);
        Neighbours(x0, width, &xa, &xb);
        const T *ra = reinterpret_cast<const T *>(rows[ya]) + static_cast<ptrdiff_t>(xa) * step;
        const T *rb = reinterpret_cast<const T *>(rows[yb]) + static_cast<ptrdiff_t>(xa) * step;
        t.a = ra;
        t.b = rb;
        t.across = static_cast<ptrdiff_t>(xb - xa) * step;
        _mm_prefetch(reinterpret_cast<const char *>(ra), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char *>(rb), _MM_HINT_T0);
    }
    const __m256d zero = _mm256_setzero_pd(), top = _mm256_set1_pd(SampleTraits<T>::kMax);
    for (int32_t i = 0; i < run.count; ++i) {
        const Tap<T> &t = taps[i];
        const __m128i p00 = Lanes(t.a), p01 = Lanes(t.a + t.across), p10 = Lanes(t.b), p11 = Lanes(t.b + t.across);
        // p01 - p00, p10 - p00 and p11 - p10 - p01 + p00, exact in 32 bits.
        const __m128i d1 = _mm_sub_epi32(p01, p00), d2 = _mm_sub_epi32(p10, p00);
        const __m128i d3 = _mm_add_epi32(_mm_sub_epi32(_mm_sub_epi32(p11, p10), p01), p00);
        __m256d v = _mm256_cvtepi32_pd(p00);
        v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_cvtepi32_pd(d1), _mm256_set1_pd(t.fx)));
        v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_cvtepi32_pd(d2), _mm256_set1_pd(t.fy)));
        v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_cvtepi32_pd(d3), _mm256_set1_pd(t.fx * t.fy)));
        // v > 0 ? v : 0, then v < max ? v : max, as ClampSample.
        v = _mm256_min_pd(_mm256_max_pd(v, zero), top);
        const __m128i q = _mm256_cvttpd_epi32(v);
        T *pixel = out + static_cast<ptrdiff_t>(run.xs[i]) * step;
        pixel[0] = static_cast<T>(_mm_cvtsi128_si32(q));
        pixel[1] = static_cast<T>(_mm_extract_epi32(q, 1));
        pixel[2] = static_cast<T>(_mm_extract_epi32(q, 2));
    }
}

// Asked once per process; a thread-safe static, so concurrent first calls agree.
bool HaveWide() {
    static const bool wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return wide;
}
#endif

template <class T>
void Run(uint8_t *const *rows, int32_t rowCount, int32_t width, int32_t step, T *out, SampleRun *run,
         SampleKernel kernel) {
#if FX_HAVE_WIDE_SAMPLER
    if (step >= 3 && kernel == SampleKernel::Auto && HaveWide()) RunWide<T>(rows, rowCount, width, step, out, *run);
    else RunBaseline<T>(rows, rowCount, width, step, out, *run);
#else
    (void)kernel;
    RunBaseline<T>(rows, rowCount, width, step, out, *run);
#endif
    run->count = 0;
}

} // namespace

void SampleRunBilinear8(uint8_t *const *rows, int32_t rowCount, int32_t width, int32_t step, uint8_t *out,
                        SampleRun *run, SampleKernel kernel) {
    Run<uint8_t>(rows, rowCount, width, step, out, run, kernel);
}
void SampleRunBilinear16(uint8_t *const *rows, int32_t rowCount, int32_t width, int32_t step, uint16_t *out,
                         SampleRun *run, SampleKernel kernel) {
    Run<uint16_t>(rows, rowCount, width, step, out, run, kernel);
}

} // namespace fx
