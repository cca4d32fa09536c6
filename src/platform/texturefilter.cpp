// The texture filter: a box mean over (2 size + 1)^2 pixels, the edge rows
// and columns repeated outwards, rounded. Running sums make the cost one
// add and one subtract per sample whatever the size; only the rows the box
// still needs are held.
#include <algorithm>
#include <cstring>

#include "platform/bitmap_store.h"
#include "platform/memory.h"
#include "platform/samples.h"
#include "platform/workers.h"

using namespace fx::plat;

namespace {

// Sizes past this would overflow the sums; a box that large is the mean of
// the repeated edges anyway.
constexpr int32_t kMaxSize = 65535;

struct Blocks {
    void *p[5] = {};
    ~Blocks() {
        for (void *b : p) Release(b);
    }
};

// x / n rounded to nearest for x < 2^53: a multiply by the reciprocal, then
// corrected by one where the double rounded the wrong way.
struct Divider {
    uint64_t n, half;
    double inverse;
    explicit Divider(uint64_t d) : n(d), half(d / 2), inverse(1.0 / static_cast<double>(d)) {}
    uint64_t operator()(uint64_t x) const {
        x += half;
        auto q = static_cast<uint64_t>(static_cast<double>(x) * inverse);
        if (q * n > x) --q;
        else if ((q + 1) * n <= x) ++q;
        return q;
    }
};

// The original rows the box still needs, y - size - 1 .. y + size, in a ring
// (all rows when the box is taller than the bitmap): the rows above are
// written before the box has left them.
template <class T>
class RowRing {
  public:
    RowRing(const BitmapRecord &b, const CheckedBitmap &c, uint8_t *block, size_t rowBytes, int32_t slots)
        : b_(b), c_(c), block_(block), rowBytes_(rowBytes), slots_(slots) {}
    // Row y (clamped to the bitmap), read on first use.
    const T *Row(int32_t y) {
        y = std::clamp(y, 0, b_.height - 1);
        while (read_ <= y) {
            ReadViewRow(b_, c_, read_, Slot(read_));
            ++read_;
        }
        return reinterpret_cast<const T *>(Slot(y));
    }

  private:
    uint8_t *Slot(int32_t y) const { return block_ + static_cast<size_t>(y % slots_) * rowBytes_; }
    const BitmapRecord &b_;
    const CheckedBitmap &c_;
    uint8_t *block_;
    size_t rowBytes_;
    int32_t slots_;
    int32_t read_ = 0;
};

// The box means of one row from its column sums, into out (whose fourth
// sample, if any, is already the original's).
template <class T>
struct RowMeans {
    int32_t width, step, samples, size;
    int64_t inside;
    uint64_t beyond;
    Divider divide;
    const int32_t *addAt, *subAt;

    void operator()(const uint64_t *columns, T *out) const {
        // Held in locals: a byte store to out could otherwise alias them
        // and force a reload on every sample.
        const int32_t w = width, st = step, n = samples;
        const int64_t in = inside;
        const uint64_t edge = beyond, first = static_cast<uint64_t>(size) + 1;
        const Divider d = divide;
        const int32_t *add = addAt, *sub = subAt;
        for (int32_t s = 0; s < n; ++s) {
            const uint64_t *col = columns + s;
            uint64_t sum = col[0] * first;
            for (int64_t i = 1; i <= in; ++i) sum += col[i * st];
            sum += col[static_cast<size_t>(w - 1) * static_cast<size_t>(st)] * edge;
            out[s] = static_cast<T>(d(sum));
            for (int32_t x = 1; x < w; ++x) {
                sum = sum + col[add[x]] - col[sub[x]];
                out[x * st + s] = static_cast<T>(d(sum));
            }
        }
    }
};

// With workers: each row in flight has a copy of its column sums and its
// output row; the column sums still move down on this thread.
struct Slots {
    int32_t count = 1;
    uint64_t *const *columns = nullptr;
    uint8_t *const *outs = nullptr;
    int64_t *marks = nullptr;
};

template <class T>
struct MeansJob {
    const RowMeans<T> *means;
    const Slots *slots;
    static void Run(void *context, int64_t task) {
        const auto &job = *static_cast<const MeansJob *>(context);
        const auto slot = static_cast<size_t>(task % job.slots->count);
        (*job.means)(job.slots->columns[slot], reinterpret_cast<T *>(job.slots->outs[slot]));
    }
};

template <class T>
void Filter(BitmapRecord *bitmap, const CheckedBitmap &c, uint8_t *ring, int32_t slots, size_t rowBytes,
            int32_t size, uint64_t *columns, int32_t *addAt, int32_t *subAt, T *out, const Slots &inFlight) {
    const int32_t width = bitmap->width, height = bitmap->height, step = c.format.step;
    // A fourth sample keeps its value; the mean is of the colour or grey samples.
    const int32_t samples = std::min(step, 3);
    const uint64_t side = 2 * static_cast<uint64_t>(size) + 1;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(step);
    RowRing<T> rows(*bitmap, c, ring, rowBytes, slots);
    const auto add = [&](const T *row, uint64_t times) {
        for (size_t i = 0; i < count; ++i) columns[i] += times * row[i];
    };
    // Column sums of the rows -size .. size around row 0, edges repeated.
    std::fill_n(columns, count, uint64_t{0});
    add(rows.Row(0), static_cast<uint64_t>(size) + 1);
    for (int32_t j = 1; j <= std::min(size, height - 1); ++j) add(rows.Row(j), 1);
    if (size > height - 1) add(rows.Row(height - 1), static_cast<uint64_t>(size - (height - 1)));
    // The columns entering and leaving the box as it moves right.
    for (int32_t x = 0; x < width; ++x) {
        addAt[x] = static_cast<int32_t>(std::min<int64_t>(int64_t{x} + size, width - 1)) * step;
        subAt[x] = static_cast<int32_t>(std::max<int64_t>(int64_t{x} - 1 - size, 0)) * step;
    }
    const RowMeans<T> means{width,   step,  samples, size, std::min<int64_t>(size, width - 1),
                            size > width - 1 ? static_cast<uint64_t>(size - (width - 1)) : 0,
                            Divider(side * side), addAt, subAt};
    const auto moveDown = [&](int32_t y) {
        if (y == 0) return;
        const T *entering = rows.Row(y + size);
        const T *leaving = rows.Row(y - 1 - size);
        for (size_t i = 0; i < count; ++i) columns[i] = columns[i] + entering[i] - leaving[i];
    };

    if (inFlight.count <= 1) {
        for (int32_t y = 0; y < height; ++y) {
            moveDown(y);
            std::memcpy(out, rows.Row(y), rowBytes);
            means(columns, out);
            WriteViewRow(*bitmap, c, y, out, c.store->region);
        }
        return;
    }
    const int32_t n = inFlight.count;
    MeansJob<T> job{&means, &inFlight};
    TaskRun run(&MeansJob<T>::Run, &job, WorkerThreads() - 1, n, inFlight.marks);
    int64_t got = 0;
    for (int64_t put = 0; put < height; ++put) {
        for (; got < height && got - put < n; ++got) {
            const auto y = static_cast<int32_t>(got);
            const auto slot = static_cast<size_t>(got % n);
            moveDown(y);
            std::memcpy(inFlight.columns[slot], columns, count * sizeof(uint64_t));
            std::memcpy(inFlight.outs[slot], rows.Row(y), rowBytes);
            run.Publish(got + 1);
        }
        run.Wait(put);
        WriteViewRow(*bitmap, c, static_cast<int32_t>(put), inFlight.outs[static_cast<size_t>(put % n)],
                     c.store->region);
    }
}

// The blocks of the rows in flight, released on every exit.
struct SlotBlocks {
    uint64_t **columns = nullptr;
    uint8_t **outs = nullptr;
    int64_t *marks = nullptr;
    size_t count = 0; // entries of the tables filled or null
    SlotBlocks() = default;
    SlotBlocks(const SlotBlocks &) = delete;
    SlotBlocks &operator=(const SlotBlocks &) = delete;
    ~SlotBlocks() {
        for (size_t i = 0; i < count; ++i) {
            Release(columns[i]);
            Release(outs[i]);
        }
        Release(columns);
        Release(outs);
        Release(marks);
    }
};

// Rows in flight on workers: four per worker thread, fewer when the copies
// of the column sums would pass this many bytes; 1 without workers.
constexpr size_t kInFlightBytes = size_t{32} << 20;

int32_t RowsInFlight(int32_t height, size_t slotBytes) {
    const int32_t workers = WorkerThreads();
    if (workers <= 1 || height <= 1) return 1;
    const size_t byBytes = std::max<size_t>(kInFlightBytes / std::max<size_t>(slotBytes, 1), 2);
    return static_cast<int32_t>(std::min<size_t>({size_t{4} * static_cast<size_t>(workers),
                                                  static_cast<size_t>(height), byBytes}));
}

} // namespace

extern "C" int FX_API PlatTextureFilter(BitmapRecord *bitmap, int32_t size) {
    CheckedBitmap c;
    if (int rc = CheckBitmapStorage(bitmap, &c); rc != RC_SUCCESS) return rc;
    if (size < 0 || size > kMaxSize) return PLAT_ERR_INVALID_ARGUMENT;
    if (size == 0) return RC_SUCCESS;
    const auto rowBytes = static_cast<size_t>(RowBufferBytes(c.format, bitmap->width));
    const int32_t slots = static_cast<int32_t>(std::min<int64_t>(2 * int64_t{size} + 2, bitmap->height));
    size_t ringBytes;
    if (!CheckedMul(rowBytes, static_cast<size_t>(slots), &ringBytes)) return RC_OUT_OF_MEMORY;
    const auto width = static_cast<size_t>(bitmap->width);
    Blocks b;
    auto *ring = static_cast<uint8_t *>(b.p[0] = Allocate(ringBytes));
    auto *columns = static_cast<uint64_t *>(b.p[1] = Allocate(width * static_cast<size_t>(c.format.step) * 8));
    b.p[2] = Allocate(rowBytes);
    auto *addAt = static_cast<int32_t *>(b.p[3] = Allocate(width * 4));
    auto *subAt = static_cast<int32_t *>(b.p[4] = Allocate(width * 4));
    if (ring == nullptr || columns == nullptr || b.p[2] == nullptr || addAt == nullptr || subAt == nullptr)
        return RC_OUT_OF_MEMORY;

    // Every block the workers use is allocated here, on the calling thread.
    const size_t columnBytes = width * static_cast<size_t>(c.format.step) * 8;
    Slots inFlight;
    inFlight.count = RowsInFlight(bitmap->height, columnBytes + rowBytes);
    SlotBlocks held;
    if (inFlight.count > 1) {
        const auto n = static_cast<size_t>(inFlight.count);
        held.columns = static_cast<uint64_t **>(AllocateZeroed(n * sizeof(uint64_t *)));
        held.outs = static_cast<uint8_t **>(AllocateZeroed(n * sizeof(uint8_t *)));
        held.marks = static_cast<int64_t *>(Allocate(n * sizeof(int64_t)));
        if (held.columns == nullptr || held.outs == nullptr || held.marks == nullptr) return RC_OUT_OF_MEMORY;
        held.count = n;
        for (size_t i = 0; i < n; ++i) {
            held.columns[i] = static_cast<uint64_t *>(Allocate(columnBytes));
            held.outs[i] = static_cast<uint8_t *>(Allocate(rowBytes));
            if (held.columns[i] == nullptr || held.outs[i] == nullptr) return RC_OUT_OF_MEMORY;
        }
        inFlight.columns = held.columns;
        inFlight.outs = held.outs;
        inFlight.marks = held.marks;
    }
    if (c.format.sampleBits == 16)
        Filter(bitmap, c, ring, slots, rowBytes, size, columns, addAt, subAt, static_cast<uint16_t *>(b.p[2]),
               inFlight);
    else
        Filter(bitmap, c, ring, slots, rowBytes, size, columns, addAt, subAt, static_cast<uint8_t *>(b.p[2]),
               inFlight);
    return RC_SUCCESS;
}
