// Diffuse glow: the bright parts of a picture (or, with a negative
// threshold, the dark ones) glow in a chosen colour. A grey copy of the
// image becomes a mask of glow sources, the mask is blurred with a
// Gaussian (down the columns first, then along the rows), and every pixel
// is blended toward the colour by a weight that is large near the sources
// and small far from them, with optional grain.
#include <algorithm>
#include <cstring>

#include "artistic/workingbitmap.h"
#include "frame/frame.h"
#include "platform/random.h"

namespace fx {
namespace {

constexpr int32_t kMaxThreshold = 1000;
constexpr uint32_t kMaxAmount = 1000;
constexpr int32_t kMaskMode = 0x82;
constexpr int32_t kColumnsView = 5;

struct GlowSettings {
    int32_t threshold = 0;   // -1000 .. 1000
    uint32_t clearAmount = 0;
    uint32_t sizeParameter = 0; // glow size / 4 + 50
    uint32_t grain = 0;
    uint32_t colour = 0;

    double Sigma() const { return ((sizeParameter / 10.0 + 1) * 2 + 0.5) / 3; }
    int32_t CutLevel() const { return threshold * 255 / 1000; }
    int32_t GrainAmplitude() const { return static_cast<int32_t>((grain * 255 + 500) / 1000); }
};

// The row convolution is compiled twice on x86, for the baseline and for
// AVX2, and the processor is asked once which to use (integer sums: the
// same values either way).
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define FX_HAVE_WIDE_CONVOLUTION 1
#else
#define FX_HAVE_WIDE_CONVOLUTION 0
#endif

// sums[x] = w[r] p[x + r] + sum over l < r of w[l] (p[x + l] + p[x + 2r - l])
// for x in left .. right - 1, p the row with r repeated samples either side.
[[gnu::always_inline]] inline void ConvolveBody(uint32_t *__restrict sums, const uint8_t *__restrict padded,
                                                const uint16_t *__restrict w, int32_t r, int32_t left, int32_t right) {
    for (int32_t x = left; x < right; ++x) sums[x] = uint32_t{w[r]} * padded[x + r];
    for (int32_t l = 0; l < r; ++l) {
        const uint32_t weight = w[l];
        const uint8_t *a = padded + l, *b = padded + 2 * r - l;
        for (int32_t x = left; x < right; ++x) sums[x] += weight * (uint32_t{a[x]} + b[x]);
    }
}

void ConvolveBaseline(uint32_t *__restrict sums, const uint8_t *__restrict padded, const uint16_t *__restrict w,
                      int32_t r, int32_t left, int32_t right) {
    ConvolveBody(sums, padded, w, r, left, right);
}

#if FX_HAVE_WIDE_CONVOLUTION
[[gnu::target("avx2")]] void ConvolveWide(uint32_t *__restrict sums, const uint8_t *__restrict padded,
                                          const uint16_t *__restrict w, int32_t r, int32_t left, int32_t right) {
    ConvolveBody(sums, padded, w, r, left, right);
}
#endif

using ConvolveKernel = void (*)(uint32_t *, const uint8_t *, const uint16_t *, int32_t, int32_t, int32_t);

// Asked once per process; a thread-safe static, so concurrent first calls agree.
ConvolveKernel ChooseConvolve() {
#if FX_HAVE_WIDE_CONVOLUTION
    static const ConvolveKernel kernel = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? ConvolveWide : ConvolveBaseline;
    }();
    return kernel;
#else
    return ConvolveBaseline;
#endif
}

// The Gaussian of the settings' sigma; its total weight is the divisor.
class Kernel {
  public:
    int Make(double sigma) {
        radius_ = static_cast<int32_t>(3 * sigma); // sigma <= 25.2: small
        if (!weights_.Allocate(static_cast<size_t>(2 * radius_ + 1), FX_HERE)) return RC_OUT_OF_MEMORY;
        divisor_ = PlatMakeGaussKernel(weights_.get(), sigma);
        return divisor_ < 0 ? RC_OUT_OF_MEMORY : RC_SUCCESS;
    }
    int32_t radius() const { return radius_; }

    // Blurs row[left .. right - 1] of a grey row of `width` samples, all
    // sums taken from the row as it stands: sum(x) = sum over l < r of
    // w[l] (s(x - r + l) + s(x + r - l)) + w[r] s(x), s clamped to the row,
    // then min(255, sum / divisor) written back.
    void BlurRow(uint8_t *row, int32_t width, int32_t left, int32_t right, uint32_t *sums, uint8_t *padded) const {
        const int32_t r = radius_;
        for (int32_t i = 0; i < width + 2 * r; ++i) padded[i] = row[std::clamp(i - r, 0, width - 1)];
        ChooseConvolve()(sums, padded, weights_.get(), r, left, right);
        const auto d = static_cast<uint32_t>(divisor_);
        for (int32_t x = left; x < right; ++x) row[x] = static_cast<uint8_t>(std::min<uint32_t>(255, sums[x] / d));
    }

  private:
    Block<uint16_t> weights_;
    int32_t radius_ = 0, divisor_ = 0;
};

// The grey rows' scratch, one per row in flight: the sums and the row with
// its edges repeated.
class BlurScratch {
  public:
    bool Allocate(int32_t width, int32_t radius, int32_t slots = 1) {
        sumsLength_ = static_cast<size_t>(width);
        paddedLength_ = static_cast<size_t>(width) + 2 * static_cast<size_t>(radius);
        const auto n = static_cast<size_t>(slots);
        return sums_.Allocate(sumsLength_ * n, FX_HERE) && padded_.Allocate(paddedLength_ * n, FX_HERE);
    }
    uint32_t *Sums(int32_t slot = 0) const { return sums_.get() + sumsLength_ * static_cast<size_t>(slot); }
    uint8_t *Padded(int32_t slot = 0) const { return padded_.get() + paddedLength_ * static_cast<size_t>(slot); }

  private:
    Block<uint32_t> sums_;
    Block<uint8_t> padded_;
    size_t sumsLength_ = 0, paddedLength_ = 0;
};

// Grey levels that map to 0 are the glow sources.
void BuildThresholdTable(uint8_t table[256], int32_t t) {
    for (int32_t i = 0; i < 256; ++i) {
        const bool clear = t > 0 ? i < 255 - t : i >= -t;
        table[i] = clear ? 255 : 0;
    }
}

int StartFor(RowContext context, const BitmapRecord *regionOf, int32_t first, int32_t last) {
    return PlatBitmapHasRegion(regionOf) ? PlatRowStartRegionRange(context, first, last)
                                         : PlatRowStartRange(context, first, last);
}

// Over the grey copy in the column view: every row (an image column) is
// thresholded whole and blurred across the rectangle. A row reads only
// itself, so with workers each row in flight has its own scratch.
int SourcePass(BitmapRecord *copy, const GlowSettings &g) {
    uint8_t table[256];
    BuildThresholdTable(table, g.CutLevel());
    Kernel kernel;
    if (int rc = kernel.Make(g.Sigma()); rc != RC_SUCCESS) return rc;
    RowAccess access;
    if (int rc = access.Begin(copy, kMaskMode); rc != RC_SUCCESS) return rc;
    Block<uint8_t> row;
    if (!row.Adopt(PlatRowAllocBuffer(access.context()), FX_HERE)) return RC_OUT_OF_MEMORY;
    const RECT rect = ProcessingRect(copy);
    const int32_t slots = RowSlots(rect);
    BlurScratch scratch;
    if (!scratch.Allocate(copy->width, kernel.radius(), slots)) return RC_OUT_OF_MEMORY;
    if (int rc = StartFor(access.context(), copy, 0, 50); rc != RC_SUCCESS) return rc;
    const int32_t width = copy->width;
    const int rc = DriveRowsOnWorkers(access, row.get(), static_cast<size_t>(access.byteCount()), rect, slots,
                                      [&](auto *samples, int32_t, int32_t slot) {
        // The mask mode gives one 8-bit sample per pixel.
        auto *grey = reinterpret_cast<uint8_t *>(samples);
        for (int32_t x = 0; x < width; ++x) grey[x] = table[grey[x]];
        kernel.BlurRow(grey, width, rect.left, rect.right, scratch.Sums(slot), scratch.Padded(slot));
    });
    if (rc != RC_SUCCESS) return rc;
    PlatFinishBitmap(copy);
    return RC_SUCCESS;
}

// 8-bit samples: per colour channel, entry [p][j] = min(255, (255 - j) p / 255
// + colour j / 255), each product divided on its own. The values fit a byte.
class BlendTables {
  public:
    bool Build(const int32_t *colour, int32_t channels) {
        if (!entries_.Allocate(static_cast<size_t>(channels) * 256 * 256, FX_HERE)) return false;
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t p = 0; p < 256; ++p)
                for (int32_t j = 0; j < 256; ++j)
                    entries_[Index(c, p, j)] = static_cast<uint8_t>(std::min(255, (255 - j) * p / 255 + colour[c] * j / 255));
        return true;
    }
    uint8_t operator()(int32_t c, int32_t p, int32_t j) const { return entries_[Index(c, p, j)]; }

  private:
    static size_t Index(int32_t c, int32_t p, int32_t j) { return (static_cast<size_t>(c) * 256 + p) * 256 + j; }
    Block<uint8_t> entries_;
};

template <class T>
void BlendRow(T *row, const uint8_t *mask, const RECT &rect, int32_t step, int32_t channels, const int32_t *colour,
              const BlendTables &tables, const GlowSettings &g) {
    const int32_t a = g.GrainAmplitude();
    const auto clear = static_cast<int32_t>(g.clearAmount);
    plat::RandRun draws; // one draw per pixel, nothing else draws meanwhile
    for (int32_t x = rect.left; x < rect.right; ++x) {
        const int32_t w = 255 - mask[x] * clear / 1000;
        const int32_t n = draws.Next() % (2 * a + 1) - a;
        const int32_t j = std::clamp(w - n, 0, 255);
        T *pixel = row + static_cast<ptrdiff_t>(x) * step;
        for (int32_t c = 0; c < channels; ++c) {
            if constexpr (sizeof(T) == 1) {
                pixel[c] = tables(c, pixel[c], j);
            } else {
                const int32_t v = colour[c] * j / 255 + pixel[c] * (255 - j) / 255;
                pixel[c] = static_cast<T>(std::clamp(v, 0, 65535));
            }
        }
    }
}

// The copy back in the normal view blurs along each row as the bitmap's
// row is blended with it. It stays on the calling thread: the grain draws
// one random number per pixel, in row order.
int GlowPass(BitmapRecord *bitmap, BitmapRecord *copy, const GlowSettings &g) {
    Kernel kernel;
    if (int rc = kernel.Make(g.Sigma()); rc != RC_SUCCESS) return rc;
    RowAccess mask, image;
    if (int rc = mask.Begin(copy, kMaskMode); rc != RC_SUCCESS) return rc;
    if (int rc = image.Begin(bitmap); rc != RC_SUCCESS) return rc;
    const int32_t step = image.pixelStep();
    // A fourth sample is left as it is: the colour has three.
    const int32_t channels = step == 1 ? 1 : 3;
    int32_t colour[3] = {};
    {
        uint16_t samples[3] = {};
        uint8_t narrow[3] = {};
        const bool wide = image.bitsPerSample() == 16;
        if (int rc = PlatColorToSamples(wide ? static_cast<void *>(samples) : narrow, g.colour, image.bitsPerSample(), step);
            rc != RC_SUCCESS)
            return rc;
        for (int32_t c = 0; c < channels; ++c) colour[c] = wide ? samples[c] : narrow[c];
    }
    BlendTables tables;
    if (image.bitsPerSample() == 8 && !tables.Build(colour, channels)) return RC_OUT_OF_MEMORY;
    Block<uint8_t> maskRow, row;
    if (!maskRow.Adopt(PlatRowAllocBuffer(mask.context()), FX_HERE)) return RC_OUT_OF_MEMORY;
    if (!row.Adopt(PlatRowAllocBuffer(image.context()), FX_HERE)) return RC_OUT_OF_MEMORY;
    BlurScratch scratch;
    if (!scratch.Allocate(copy->width, kernel.radius())) return RC_OUT_OF_MEMORY;
    if (int rc = StartFor(image.context(), copy, 51, 100); rc != RC_SUCCESS) return rc;

    const RECT rect = ProcessingRect(copy);
    for (int32_t y = rect.top; y < rect.bottom;) {
        if (int rc = PlatRowGet(mask.context(), maskRow.get(), y, 0, 0); rc != RC_SUCCESS) return rc;
        if (int rc = PlatRowGet(image.context(), row.get(), y, 0, 0); rc != RC_SUCCESS) return rc;
        kernel.BlurRow(maskRow.get(), copy->width, rect.left, rect.right, scratch.Sums(), scratch.Padded());
        if (image.bitsPerSample() == 16)
            BlendRow(reinterpret_cast<uint16_t *>(row.get()), maskRow.get(), rect, step, channels, colour, tables, g);
        else
            BlendRow(row.get(), maskRow.get(), rect, step, channels, colour, tables, g);
        const int rc = PlatRowPut(image.context(), row.get(), y, 0, 0);
        if (rc != RC_SUCCESS) return rc;
        y += rc;
    }
    PlatFinishBitmap(copy);
    return RC_SUCCESS;
}

int DiffuseGlow(BitmapRecord *bitmap, const GlowSettings &g) {
    artistic::WorkingBitmap copy;
    if (int rc = copy.CopyOf(bitmap, FX_HERE); rc != RC_SUCCESS) return rc;
    {
        CallbackSuspension quiet;
        quiet.Suspend();
        if (int rc = PlatConvertToGray(copy.get(), 8); rc != RC_SUCCESS) return rc;
    }
    if (int rc = PlatChangeOrientation(nullptr, copy.get(), PLAT_BITMAP_RECORD_SIZE, kColumnsView, 0); rc != RC_SUCCESS)
        return rc;
    if (int rc = SourcePass(copy.get(), g); rc != RC_SUCCESS) return rc;
    if (int rc = PlatChangeOrientation(nullptr, copy.get(), PLAT_BITMAP_RECORD_SIZE, 1, 0); rc != RC_SUCCESS) return rc;
    return GlowPass(bitmap, copy.get(), g);
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_DiffuseGlowBitmap(BitmapRecord *bitmap, int32_t threshold, uint32_t clearAmount,
                                           uint32_t glowSize, uint32_t grain, uint32_t glowColor) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G); rc != RC_SUCCESS) return rc;
    if ((bitmap->flags & PLAT_BITMAP_UNSUPPORTED_KIND) != 0) return RC_STORAGE_NOT_SUPPORTED;
    if (threshold < -kMaxThreshold || threshold > kMaxThreshold || clearAmount > kMaxAmount || glowSize > kMaxAmount ||
        grain > kMaxAmount)
        return RC_BAD_PARAMETER;
    GlowSettings g;
    g.threshold = threshold;
    g.clearAmount = clearAmount;
    g.sizeParameter = glowSize / 4 + 50;
    g.grain = grain;
    g.colour = glowColor;
    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1); rc != RC_SUCCESS) return rc;
    return DiffuseGlow(bitmap, g);
}
