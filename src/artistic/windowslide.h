// The window of N rows that slides down a rectangle for the neighbourhood
// filters (glow, dry brush). Output row y sees rows y - (N - 1) / 2 ..
// y + N / 2, rows above or below the bitmap replaced by its first or last
// row, so an even window reaches one row further down than up.
//
// The window is handed over as its distinct bitmap rows, top to bottom,
// with the first and the last counted as often as the clamped rows repeat
// them: a window far taller than the bitmap costs no more than the bitmap's
// rows. Each bitmap row is read once, into a ring of min(N, height) rows
// (plus one per extra row in flight when workers compute the rows).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "frame/guards.h"
#include "frame/rowdriver.h"
#include "fx/platform.h"
#include "platform/workers.h"

namespace fx::artistic {

// The rows of one output row's window: rows[0 .. count - 1] are distinct
// consecutive bitmap rows, rows[0] counted firstTimes and rows[count - 1]
// lastTimes times, the others once; one row alone counts N times (both
// fields then hold N). The counts add up to N.
struct RowWindowSpan {
    const uint8_t *const *rows;
    int64_t count;
    int64_t firstTimes, lastTimes;
    const uint8_t *centre; // row y itself

    int64_t Times(int64_t j) const {
        if (j == 0) return firstTimes;
        return j == count - 1 ? lastTimes : 1;
    }
};

class WindowSlide {
  public:
    // A window this large is refused with RC_OUT_OF_MEMORY before anything
    // is allocated, as its ring of N rows once was: the limits keep the
    // filters' N x N counts and sums within 64 bits.
    static constexpr uint64_t kMaxRingBytes = uint64_t{1} << 31;
    static constexpr uint64_t kMaxRows = uint64_t{1} << 24;

    // The ring for a window of n rows over a bitmap of `height` rows of
    // rowBytes each, with `slots` rows in flight (1: computed in turn on the
    // calling thread), each computed in an output row of outBytes (at least
    // rowBytes); RC_OUT_OF_MEMORY for any block that cannot be had.
    int Allocate(uint64_t n, size_t rowBytes, size_t outBytes, int32_t height, int32_t slots) {
        if (n == 0 || n > kMaxRows || n * (uint64_t{rowBytes} + 2 * sizeof(void *)) > kMaxRingBytes)
            return RC_OUT_OF_MEMORY;
        n_ = static_cast<int64_t>(n);
        rowBytes_ = rowBytes;
        span_ = std::max<int64_t>(1, std::min<int64_t>(n_, height));
        slots_ = std::max(1, slots);
        ringRows_ = span_ + slots_ - 1;
        if (!views_.Allocate(static_cast<size_t>(span_) * static_cast<size_t>(slots_), FX_HERE)) return RC_OUT_OF_MEMORY;
        if (slots_ > 1) {
            if (!marks_.Allocate(static_cast<size_t>(slots_), FX_HERE) ||
                !status_.Allocate(static_cast<size_t>(slots_), FX_HERE))
                return RC_OUT_OF_MEMORY;
            if (int rc = outs_.Allocate(static_cast<size_t>(slots_), outBytes, FX_HERE, BlockTable::Fill::Uncleared);
                rc != RC_SUCCESS)
                return rc;
        }
        return ring_.Allocate(static_cast<size_t>(ringRows_), rowBytes, FX_HERE, BlockTable::Fill::Uncleared);
    }

    int64_t size() const { return n_; }
    int32_t slots() const { return slots_; }

    // For y from rect.top while y < rect.bottom: reads the bitmap rows the
    // window of y still lacks, copies row y into the slot's output row,
    // calls compute(window, output, y, slot) and puts the output as row y,
    // in ascending order. With slots > 1 the computations run on the worker
    // pool: compute must then only read what it shares and keep its scratch
    // per slot. `output` (outBytes long) is the row used without workers.
    // The first failing get, computation or put ends the slide with its
    // status; an empty rectangle reads and puts nothing.
    template <class Compute>
    int Run(RowContext context, const RECT &rect, int32_t height, uint8_t *output, Compute &&compute) {
        if (rect.top >= rect.bottom) return RC_SUCCESS;
        if (slots_ <= 1) {
            for (int32_t y = rect.top; y < rect.bottom;) {
                if (int rc = ReadThrough(context, y, height); rc != RC_SUCCESS) return rc;
                const RowWindowSpan window = Prepare(y, height, 0);
                std::memcpy(output, window.centre, rowBytes_);
                if (int rc = compute(window, output, y, int32_t{0}); rc != RC_SUCCESS) return rc;
                const int rc = PlatRowPut(context, output, y, 0, 0);
                if (rc != RC_SUCCESS) return rc;
                y += rc;
            }
            return RC_SUCCESS;
        }

        struct Job {
            WindowSlide *slide;
            std::remove_reference_t<Compute> *compute;
            int32_t top, height;
            static void Run(void *context, int64_t task) {
                const auto &job = *static_cast<const Job *>(context);
                WindowSlide &s = *job.slide;
                const auto slot = static_cast<int32_t>(task % s.slots_);
                const auto y = static_cast<int32_t>(job.top + task);
                s.status_[static_cast<size_t>(slot)] =
                    (*job.compute)(s.Span(y, job.height, slot), s.outs_[static_cast<size_t>(slot)], y, slot);
            }
        };
        Job job{this, &compute, rect.top, height};
        const int64_t total = int64_t{rect.bottom} - rect.top;
        plat::TaskRun run(&Job::Run, &job, plat::WorkerThreads() - 1, slots_, marks_.get());
        // Rows in flight need bitmap rows from the first row of the oldest
        // one's window on: at most N - 1 + slots - 1 rows apart, so the ring
        // overwrites a row only once every task reading it has been put.
        int64_t got = 0;
        for (int64_t put = 0; put < total; ++put) {
            for (; got < total && got - put < slots_; ++got) {
                const auto y = static_cast<int32_t>(rect.top + got);
                if (int rc = ReadThrough(context, y, height); rc != RC_SUCCESS) return rc;
                const auto slot = static_cast<int32_t>(got % slots_);
                const RowWindowSpan window = Prepare(y, height, slot);
                std::memcpy(outs_[static_cast<size_t>(slot)], window.centre, rowBytes_);
                run.Publish(got + 1);
            }
            run.Wait(put);
            const auto slot = static_cast<size_t>(put % slots_);
            if (status_[slot] != RC_SUCCESS) return status_[slot];
            const int rc = PlatRowPut(context, outs_[slot], static_cast<int32_t>(rect.top + put), 0, 0);
            if (rc != RC_SUCCESS) return rc;
        }
        return RC_SUCCESS;
    }

  private:
    int64_t Up() const { return (n_ - 1) / 2; }
    int64_t Down() const { return n_ / 2; }

    // Reads every bitmap row up to the last one the window of y holds.
    int ReadThrough(RowContext context, int32_t y, int32_t height) {
        const int64_t last = std::min<int64_t>(int64_t{y} + Down(), height - 1);
        if (next_ < 0) next_ = std::max<int64_t>(int64_t{y} - Up(), 0);
        for (; next_ <= last; ++next_) {
            const int rc = PlatRowGet(context, ring_[static_cast<size_t>(next_ % ringRows_)], static_cast<int32_t>(next_), 0, 0);
            if (rc != RC_SUCCESS) return rc;
        }
        return RC_SUCCESS;
    }

    // Fills the slot's view with the window of y (its rows are in the ring).
    RowWindowSpan Prepare(int32_t y, int32_t height, int32_t slot) {
        const RowWindowSpan span = Span(y, height, slot);
        auto **view = views_.get() + static_cast<size_t>(slot) * static_cast<size_t>(span_);
        const int64_t first = std::max<int64_t>(int64_t{y} - Up(), 0);
        for (int64_t j = 0; j < span.count; ++j) view[j] = ring_[static_cast<size_t>((first + j) % ringRows_)];
        return span;
    }

    // The window of y over the slot's view, as Prepare left it.
    RowWindowSpan Span(int32_t y, int32_t height, int32_t slot) const {
        const int64_t lo = int64_t{y} - Up(), hi = int64_t{y} + Down();
        const int64_t first = std::max<int64_t>(lo, 0), last = std::min<int64_t>(hi, height - 1);
        RowWindowSpan s{views_.get() + static_cast<size_t>(slot) * static_cast<size_t>(span_), last - first + 1,
                        1 + (first - lo), 1 + (hi - last), ring_[static_cast<size_t>(y % ringRows_)]};
        if (s.count == 1) s.firstTimes = s.lastTimes = n_;
        return s;
    }

    BlockTable ring_, outs_;
    Block<uint8_t *> views_;
    Block<int64_t> marks_;
    Block<int> status_;
    int64_t n_ = 0, span_ = 1, ringRows_ = 1;
    int64_t next_ = -1; // the next bitmap row to read
    int32_t slots_ = 1;
    size_t rowBytes_ = 0;
};

} // namespace fx::artistic
