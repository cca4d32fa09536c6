// The texture filter: a box mean over (2 size + 1)^2 pixels, the edge rows
// and columns repeated outwards, rounded. Running sums make the cost one
// add and one subtract per sample whatever the size.
#include <algorithm>
#include <cstring>

#include "platform/bitmap_store.h"
#include "platform/memory.h"
#include "platform/samples.h"

using namespace fx::plat;

namespace {

// Sizes past this would overflow the sums; a box that large is the mean of
// the repeated edges anyway.
constexpr int32_t kMaxSize = 65535;

struct Blocks {
    void *p[3] = {};
    ~Blocks() {
        for (void *b : p) Release(b);
    }
};

template <class T>
const T *SourceRow(const uint8_t *copy, size_t rowBytes, int32_t y, int32_t height) {
    return reinterpret_cast<const T *>(copy + static_cast<size_t>(std::clamp(y, 0, height - 1)) * rowBytes);
}

template <class T>
void Filter(BitmapRecord *bitmap, const CheckedBitmap &c, const uint8_t *copy, size_t rowBytes, int32_t size,
            uint64_t *columns, T *out) {
    const int32_t width = bitmap->width, height = bitmap->height, step = c.format.step;
    // A fourth sample keeps its value; the mean is of the colour or grey samples.
    const int32_t samples = std::min(step, 3);
    const uint64_t n = static_cast<uint64_t>(2 * int64_t{size} + 1) * static_cast<uint64_t>(2 * int64_t{size} + 1);
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(step);
    // Column sums of the rows -size .. size around row 0, edges repeated.
    std::fill_n(columns, count, uint64_t{0});
    const auto addRow = [&](const T *row, uint64_t times, bool add) {
        for (size_t i = 0; i < count; ++i) columns[i] = add ? columns[i] + times * row[i] : columns[i] - times * row[i];
    };
    addRow(SourceRow<T>(copy, rowBytes, 0, height), static_cast<uint64_t>(size) + 1, true);
    for (int32_t j = 1; j <= std::min(size, height - 1); ++j) addRow(SourceRow<T>(copy, rowBytes, j, height), 1, true);
    if (size > height - 1)
        addRow(SourceRow<T>(copy, rowBytes, height - 1, height), static_cast<uint64_t>(size - (height - 1)), true);

    for (int32_t y = 0; y < height; ++y) {
        if (y > 0) {
            addRow(SourceRow<T>(copy, rowBytes, y + size, height), 1, true);
            addRow(SourceRow<T>(copy, rowBytes, y - 1 - size, height), 1, false);
        }
        std::memcpy(out, SourceRow<T>(copy, rowBytes, y, height), rowBytes);
        for (int32_t s = 0; s < samples; ++s) {
            const auto column = [&](int64_t x) { return columns[std::clamp<int64_t>(x, 0, width - 1) * step + s]; };
            uint64_t sum = column(0) * (static_cast<uint64_t>(size) + 1);
            for (int64_t i = 1; i <= std::min<int64_t>(size, width - 1); ++i) sum += column(i);
            if (size > width - 1) sum += column(width - 1) * static_cast<uint64_t>(size - (width - 1));
            for (int32_t x = 0; x < width; ++x) {
                if (x > 0) sum = sum + column(int64_t{x} + size) - column(int64_t{x} - 1 - size);
                out[x * step + s] = static_cast<T>((sum + n / 2) / n);
            }
        }
        WriteViewRow(*bitmap, c, y, out, c.store->region);
    }
}

} // namespace

extern "C" int FX_API PlatTextureFilter(BitmapRecord *bitmap, int32_t size) {
    CheckedBitmap c;
    if (int rc = CheckBitmapStorage(bitmap, &c); rc != RC_SUCCESS) return rc;
    if (size < 0 || size > kMaxSize) return PLAT_ERR_INVALID_ARGUMENT;
    if (size == 0) return RC_SUCCESS;
    const auto rowBytes = static_cast<size_t>(RowBufferBytes(c.format, bitmap->width));
    size_t copyBytes;
    if (!CheckedMul(rowBytes, static_cast<size_t>(bitmap->height), &copyBytes)) return RC_OUT_OF_MEMORY;
    Blocks b;
    auto *copy = static_cast<uint8_t *>(b.p[0] = Allocate(copyBytes));
    auto *columns = static_cast<uint64_t *>(
        b.p[1] = Allocate(static_cast<size_t>(bitmap->width) * static_cast<size_t>(c.format.step) * 8));
    b.p[2] = Allocate(rowBytes);
    if (copy == nullptr || columns == nullptr || b.p[2] == nullptr) return RC_OUT_OF_MEMORY;
    // The whole view is read first: the box reaches rows already written.
    for (int32_t y = 0; y < bitmap->height; ++y) ReadViewRow(*bitmap, c, y, copy + static_cast<size_t>(y) * rowBytes);
    if (c.format.sampleBits == 16)
        Filter(bitmap, c, copy, rowBytes, size, columns, static_cast<uint16_t *>(b.p[2]));
    else
        Filter(bitmap, c, copy, rowBytes, size, columns, static_cast<uint8_t *>(b.p[2]));
    return RC_SUCCESS;
}
