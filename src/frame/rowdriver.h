// The row driver: every row of the rectangle read, handed to the effect's
// row routine as 8- or 16-bit samples, and put back, in ascending order.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "frame/guards.h"
#include "fx/platform.h"
#include "platform/workers.h"

namespace fx {

// Starts the row access for the bitmap's region when it has one.
inline int StartRows(const RowAccess &access, const BitmapRecord *bitmap) {
    return PlatBitmapHasRegion(bitmap) ? PlatRowStartRegion(access.context())
                                       : PlatRowStart(access.context());
}

// routine(row, y) runs once per row with row the whole buffer as uint8_t*
// or uint16_t* samples (pick the pixels from rect.left * pixel step). The
// first failing get or put ends the loop with its status.
template <class Routine>
int DriveRows(const RowAccess &access, void *buffer, const RECT &rect, Routine &&routine) {
    for (int32_t y = rect.top; y < rect.bottom;) {
        int rc = PlatRowGet(access.context(), buffer, y, 0, 0);
        if (rc != RC_SUCCESS) return rc;
        if (access.bitsPerSample() == 16) routine(static_cast<uint16_t *>(buffer), y);
        else routine(static_cast<uint8_t *>(buffer), y);
        rc = PlatRowPut(access.context(), buffer, y, 0, 0);
        if (rc != RC_SUCCESS) return rc;
        y += rc;
    }
    return RC_SUCCESS;
}

// Rows in flight when a driver computes the rows of rect on workers: four
// per worker thread, so that none waits for the calling thread's gets and
// puts; 1 (the rows computed in turn on the calling thread) without workers.
inline int32_t RowSlots(const RECT &rect) {
    const int32_t workers = plat::WorkerThreads();
    const int64_t rows = int64_t{rect.bottom} - rect.top;
    if (workers <= 1 || rows <= 1) return 1;
    return static_cast<int32_t>(std::min<int64_t>(int64_t{workers} * 4, rows));
}

namespace rows_detail {

template <class Routine, class T>
inline void CallRoutine(Routine &routine, T *row, int32_t y, int32_t slot) {
    if constexpr (std::is_invocable_v<Routine &, T *, int32_t, int32_t>) routine(row, y, slot);
    else routine(row, y);
}

template <class Routine>
struct SlotJob {
    uint8_t *const *rows;
    int32_t slots;
    int32_t top;
    bool deep;
    Routine *routine;

    static void Run(void *context, int64_t task) {
        const auto &job = *static_cast<const SlotJob *>(context);
        const auto slot = static_cast<int32_t>(task % job.slots);
        const auto y = static_cast<int32_t>(job.top + task);
        if (job.deep) CallRoutine(*job.routine, reinterpret_cast<uint16_t *>(job.rows[slot]), y, slot);
        else CallRoutine(*job.routine, job.rows[slot], y, slot);
    }
};

} // namespace rows_detail

// DriveRowsOnWorkers (below) for a routine that also needs rows of other
// accesses: prepare(y, slot), on the calling thread, in ascending order,
// after row y is got and before it is computed, gets them into buffers the
// caller keeps per slot (a slot's buffers are free again once its previous
// row is put) and returns a status; the first failing one ends the drive.
template <class Prepare, class Routine>
int DrivePreparedRowsOnWorkers(const RowAccess &access, void *buffer, size_t bytes, const RECT &rect,
                               int32_t slots, Prepare &&prepare, Routine &&routine) {
    if (slots <= 1) {
        const auto call = [&](auto *row, int32_t y) { rows_detail::CallRoutine(routine, row, y, int32_t{0}); };
        for (int32_t y = rect.top; y < rect.bottom;) {
            int rc = PlatRowGet(access.context(), buffer, y, 0, 0);
            if (rc != RC_SUCCESS) return rc;
            if (rc = prepare(y, int32_t{0}); rc != RC_SUCCESS) return rc;
            if (access.bitsPerSample() == 16) call(static_cast<uint16_t *>(buffer), y);
            else call(static_cast<uint8_t *>(buffer), y);
            rc = PlatRowPut(access.context(), buffer, y, 0, 0);
            if (rc != RC_SUCCESS) return rc;
            y += rc;
        }
        return RC_SUCCESS;
    }
    BlockTable rows;
    if (int rc = rows.Allocate(static_cast<size_t>(slots), bytes, FX_HERE, BlockTable::Fill::Uncleared);
        rc != RC_SUCCESS)
        return rc;
    Block<int64_t> marks;
    if (!marks.Allocate(static_cast<size_t>(slots), FX_HERE)) return RC_OUT_OF_MEMORY;
    for (int32_t i = 0; i < slots; ++i) std::memcpy(rows[static_cast<size_t>(i)], buffer, bytes);

    using Job = rows_detail::SlotJob<std::remove_reference_t<Routine>>;
    Job job{rows.rows(), slots, rect.top, access.bitsPerSample() == 16, &routine};
    const int64_t total = int64_t{rect.bottom} - rect.top;
    plat::TaskRun run(&Job::Run, &job, plat::WorkerThreads() - 1, slots, marks.get());
    int64_t got = 0;
    for (int64_t put = 0; put < total; ++put) {
        for (; got < total && got - put < slots; ++got) {
            const auto slot = static_cast<int32_t>(got % slots);
            const auto y = static_cast<int32_t>(rect.top + got);
            if (int rc = PlatRowGet(access.context(), rows[static_cast<size_t>(slot)], y, 0, 0); rc != RC_SUCCESS)
                return rc;
            if (int rc = prepare(y, slot); rc != RC_SUCCESS) return rc;
            run.Publish(got + 1);
        }
        run.Wait(put);
        const int rc = PlatRowPut(access.context(), rows[static_cast<size_t>(put % slots)],
                                  static_cast<int32_t>(rect.top + put), 0, 0);
        if (rc != RC_SUCCESS) return rc;
    }
    return RC_SUCCESS;
}

// DriveRows for a routine whose rows do not depend on one another or on the
// order they are computed in: routine(row, y) or routine(row, y, slot),
// slot < slots naming the row buffer (and any scratch the caller keeps per
// slot) that the row is computed in. With slots > 1 the rows are computed on
// the worker pool while this thread gets and puts them in ascending order;
// each slot's buffer is `bytes` long and starts as a copy of `buffer`. The
// routine must only read what it shares with other rows, and must not
// allocate, get or put rows, report progress or draw random numbers.
// slots <= 1 is DriveRows itself (slot 0, `buffer`).
template <class Routine>
int DriveRowsOnWorkers(const RowAccess &access, void *buffer, size_t bytes, const RECT &rect, int32_t slots,
                       Routine &&routine) {
    return DrivePreparedRowsOnWorkers(
        access, buffer, bytes, rect, slots, [](int32_t, int32_t) { return RC_SUCCESS; }, routine);
}

template <class Routine>
int DriveRowsOnWorkers(const RowAccess &access, void *buffer, size_t bytes, const RECT &rect, Routine &&routine) {
    return DriveRowsOnWorkers(access, buffer, bytes, rect, RowSlots(rect), routine);
}

namespace rows_detail {

template <class Compute>
struct TaskJob {
    int32_t slots;
    Compute *compute;
    static void Run(void *context, int64_t task) {
        const auto &job = *static_cast<const TaskJob *>(context);
        (*job.compute)(task, static_cast<int32_t>(task % job.slots));
    }
};

} // namespace rows_detail

// The drivers above for an effect whose rows come from more than one row
// access: tasks 0 .. total - 1, each fetched, computed and delivered in its
// slot (task mod slots). fetch(task, slot) and deliver(task, slot) run on
// this thread in ascending task order and return a status (the first
// failure ends the run with it); compute(task, slot) runs on the pool when
// slots > 1, under the rules of DriveRowsOnWorkers. Task t is fetched only
// once task t - slots is delivered, so whatever the slot holds (and any
// ring position a fetch overwrites, if the ring has slots - 1 rows more
// than one task reads) is free by then. slots <= 1: fetch, compute and
// deliver each task in turn. `threads` caps the threads computing tasks
// (this one included) below the worker setting, for an effect whose own
// gets and puts leave more threads nothing to do.
template <class Fetch, class Compute, class Deliver>
int DriveTasksOnWorkers(int64_t total, int32_t slots, Fetch &&fetch, Compute &&compute, Deliver &&deliver,
                        int32_t threads = INT32_MAX) {
    if (slots <= 1) {
        for (int64_t t = 0; t < total; ++t) {
            if (int rc = fetch(t, int32_t{0}); rc != RC_SUCCESS) return rc;
            compute(t, int32_t{0});
            if (int rc = deliver(t, int32_t{0}); rc != RC_SUCCESS) return rc;
        }
        return RC_SUCCESS;
    }
    Block<int64_t> marks;
    if (!marks.Allocate(static_cast<size_t>(slots), FX_HERE)) return RC_OUT_OF_MEMORY;
    using Job = rows_detail::TaskJob<std::remove_reference_t<Compute>>;
    Job job{slots, &compute};
    plat::TaskRun run(&Job::Run, &job, std::min(plat::WorkerThreads(), threads) - 1, slots, marks.get());
    int64_t got = 0;
    for (int64_t put = 0; put < total; ++put) {
        for (; got < total && got - put < slots; ++got) {
            if (int rc = fetch(got, static_cast<int32_t>(got % slots)); rc != RC_SUCCESS) return rc;
            run.Publish(got + 1);
        }
        run.Wait(put);
        if (int rc = deliver(put, static_cast<int32_t>(put % slots)); rc != RC_SUCCESS) return rc;
    }
    return RC_SUCCESS;
}

// Rows made from what the caller holds in memory, with no get: routine(row,
// y) or routine(row, y, slot) fills the whole row (`bytes` long, as uint8_t*
// or uint16_t* samples), which is then put, in ascending order. With
// slots > 1 the rows are computed on the worker pool in slot buffers ahead of
// the puts, under DriveRowsOnWorkers's rules for the routine; slots <= 1
// makes each row in `buffer` in turn.
template <class Routine>
int PutRowsOnWorkers(const RowAccess &access, void *buffer, size_t bytes, const RECT &rect, int32_t slots,
                     Routine &&routine) {
    const bool deep = access.bitsPerSample() == 16;
    if (slots <= 1) {
        for (int32_t y = rect.top; y < rect.bottom;) {
            if (deep) rows_detail::CallRoutine(routine, static_cast<uint16_t *>(buffer), y, int32_t{0});
            else rows_detail::CallRoutine(routine, static_cast<uint8_t *>(buffer), y, int32_t{0});
            const int rc = PlatRowPut(access.context(), buffer, y, 0, 0);
            if (rc != RC_SUCCESS) return rc;
            y += rc;
        }
        return RC_SUCCESS;
    }
    BlockTable rows;
    if (int rc = rows.Allocate(static_cast<size_t>(slots), bytes, FX_HERE, BlockTable::Fill::Uncleared);
        rc != RC_SUCCESS)
        return rc;
    Block<int64_t> marks;
    if (!marks.Allocate(static_cast<size_t>(slots), FX_HERE)) return RC_OUT_OF_MEMORY;
    using Job = rows_detail::SlotJob<std::remove_reference_t<Routine>>;
    Job job{rows.rows(), slots, rect.top, deep, &routine};
    const int64_t total = int64_t{rect.bottom} - rect.top;
    plat::TaskRun run(&Job::Run, &job, plat::WorkerThreads() - 1, slots, marks.get());
    for (int64_t put = 0; put < total; ++put) {
        run.Publish(std::min(put + slots, total));
        run.Wait(put);
        const int rc = PlatRowPut(access.context(), rows[static_cast<size_t>(put % slots)],
                                  static_cast<int32_t>(rect.top + put), 0, 0);
        if (rc != RC_SUCCESS) return rc;
    }
    return RC_SUCCESS;
}

// Slots for `total` tasks, as RowSlots for as many rows (on at most
// `threads` threads).
inline int32_t TaskSlots(int64_t total, int32_t threads = INT32_MAX) {
    const int32_t workers = std::min(plat::WorkerThreads(), threads);
    if (workers <= 1 || total <= 1) return 1;
    return static_cast<int32_t>(std::min<int64_t>(int64_t{workers} * 4, total));
}

// Sample type traits for the row routines.
template <class T>
struct SampleTraits;
template <>
struct SampleTraits<uint8_t> {
    static constexpr int32_t kMax = 255;
};
template <>
struct SampleTraits<uint16_t> {
    static constexpr int32_t kMax = 65535;
};

} // namespace fx
