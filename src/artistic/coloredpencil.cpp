// Coloured pencil: edges become strokes on a light ground. Every sample is
// compared with the largest and the smallest value of its channel nearby;
// where they differ from it a little the sample is pushed toward white,
// where they differ a lot it is darkened.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "artistic/workingbitmap.h"
#include "frame/frame.h"

namespace fx {
namespace {

constexpr uint32_t kMaxStrength = 100;
constexpr uint32_t kMaxSize = 100;

// The divisor of the whitening weight per sample width.
template <class T>
struct PencilTraits;
template <>
struct PencilTraits<uint8_t> {
    static constexpr double kWeightDivisor = 3;
};
template <>
struct PencilTraits<uint16_t> {
    static constexpr double kWeightDivisor = 48;
};

// The new value of sample c whose neighbourhood maximum is a and minimum b.
template <class T>
int32_t PencilSample(int32_t c, int32_t a, int32_t b, double s) {
    constexpr int32_t kMax = SampleTraits<T>::kMax;
    if (c > a) return c;
    const int32_t d = std::max(std::abs(a - c), std::abs(b - c));
    const double e = d == 0 ? 0 : 1 / (d / std::sqrt(c + 1.0) / PencilTraits<T>::kWeightDivisor + 1);
    const double v = s * (e * (kMax - c) - c * static_cast<double>(d) / kMax) + c;
    return std::clamp(static_cast<int32_t>(v), 0, kMax);
}

// With 8-bit samples the rule depends on c and the larger difference d only
// (a >= c >= b always holds): one table of 256 x 256 results per call.
class PencilTable {
  public:
    bool Build(double s) {
        if (!table_.Allocate(256 * 256, FX_HERE)) return false;
        for (int32_t c = 0; c < 256; ++c)
            for (int32_t d = 0; d < 256; ++d)
                table_[static_cast<size_t>(c) * 256 + d] = static_cast<uint8_t>(PencilSample<uint8_t>(c, c + d, c, s));
        return true;
    }
    uint8_t operator()(int32_t c, int32_t a, int32_t b) const {
        if (c > a) return static_cast<uint8_t>(c);
        return table_[static_cast<size_t>(c) * 256 + std::max(a - c, std::abs(b - c))];
    }

  private:
    Block<uint8_t> table_;
};

void PencilRow(uint8_t *row, const uint8_t *a, const uint8_t *b, size_t samples, const PencilTable &table, double) {
    for (size_t i = 0; i < samples; ++i) row[i] = table(row[i], a[i], b[i]);
}

void PencilRow(uint16_t *row, const uint16_t *a, const uint16_t *b, size_t samples, const PencilTable &, double s) {
    for (size_t i = 0; i < samples; ++i) row[i] = static_cast<uint16_t>(PencilSample<uint16_t>(row[i], a[i], b[i], s));
}

// A row access on one of the bitmaps with its row buffer.
struct Rows {
    RowAccess access;
    Block<uint8_t> buffer;
    int Open(BitmapRecord *bitmap) {
        if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
        return buffer.Adopt(PlatRowAllocBuffer(access.context()), FX_HERE) ? RC_SUCCESS : RC_OUT_OF_MEMORY;
    }
    int Get(int32_t y) const { return PlatRowGet(access.context(), buffer.get(), y, 0, 0); }
};

int RunStep(int(FX_API *step)(BitmapRecord *, int32_t), BitmapRecord *copy, uint32_t size) {
    CallbackSuspension quiet;
    quiet.Suspend();
    return step(copy, static_cast<int32_t>(size));
}

int DrawPencil(BitmapRecord *bitmap, uint32_t strength, uint32_t size) {
    artistic::WorkingBitmap copyA, copyB;
    if (int rc = copyA.CopyOf(bitmap, FX_HERE); rc != RC_SUCCESS) return rc;
    if (int rc = copyB.CopyOf(bitmap, FX_HERE); rc != RC_SUCCESS) return rc;
    RECT rect;
    PlatGetRegionBounds(bitmap, nullptr, &rect);

    Rows rowsB, rowsA, image;
    if (int rc = rowsB.Open(copyB.get()); rc != RC_SUCCESS) return rc;
    if (int rc = rowsA.Open(copyA.get()); rc != RC_SUCCESS) return rc;
    if (int rc = image.Open(bitmap); rc != RC_SUCCESS) return rc;
    if (int rc = StartRows(image.access, bitmap); rc != RC_SUCCESS) return rc;

    if (int rc = RunStep(PlatColoredPencilStepB, copyB.get(), size); rc != RC_SUCCESS) return rc;
    if (int rc = RunStep(PlatColoredPencilStepA, copyA.get(), size); rc != RC_SUCCESS) return rc;

    const double s = strength / 100.0;
    PencilTable table;
    if (image.access.bitsPerSample() == 8 && !table.Build(s)) return RC_OUT_OF_MEMORY;
    // Columns 0 .. right - 1; a region's put keeps the pixels outside it.
    const size_t samples = static_cast<size_t>(std::max(rect.right, 0)) * static_cast<size_t>(image.access.pixelStep());
    for (int32_t y = rect.top; y < rect.bottom;) {
        if (int rc = image.Get(y); rc != RC_SUCCESS) return rc;
        if (int rc = rowsB.Get(y); rc != RC_SUCCESS) return rc;
        if (int rc = rowsA.Get(y); rc != RC_SUCCESS) return rc;
        if (image.access.bitsPerSample() == 16)
            PencilRow(reinterpret_cast<uint16_t *>(image.buffer.get()), reinterpret_cast<const uint16_t *>(rowsA.buffer.get()),
                      reinterpret_cast<const uint16_t *>(rowsB.buffer.get()), samples, table, s);
        else
            PencilRow(image.buffer.get(), rowsA.buffer.get(), rowsB.buffer.get(), samples, table, s);
        const int rc = PlatRowPut(image.access.context(), image.buffer.get(), y, 0, 0);
        if (rc != RC_SUCCESS) return rc;
        y += rc;
    }
    PlatFinishBitmap(bitmap);
    return RC_SUCCESS;
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_ColoredPencilBitmap(BitmapRecord *bitmap, uint32_t strength, uint32_t size) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G); rc != RC_SUCCESS) return rc;
    if (strength == 0) return PlatSignalUnchanged();
    if ((bitmap->flags & PLAT_BITMAP_UNSUPPORTED_KIND) != 0) return RC_STORAGE_NOT_SUPPORTED;
    if (size > kMaxSize || strength > kMaxStrength) return RC_BAD_PARAMETER;
    return DrawPencil(bitmap, strength, size);
}
