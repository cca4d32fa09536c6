// Loops of integer or exactly reproducible arithmetic that gain from wider
// vectors are compiled twice, for AVX2 and the baseline, and the loader picks
// the one the processor runs. Results are the same either way.
#pragma once

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define FX_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define FX_WIDE_VECTORS
#endif
