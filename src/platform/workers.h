// Worker threads for row drivers: the calling thread's worker setting and a
// run of numbered tasks that pool threads compute while the calling thread
// feeds them in and takes them out in order.
#pragma once

#include <condition_variable>
#include <cstdint>

namespace fx::plat {

// The calling thread's setting from PlatSetWorkerThreads (1 unless set).
int32_t WorkerThreads();

// True on one of the pool's threads. A worker must not allocate, read or
// put rows, report progress or draw random numbers: all of that belongs to
// the calling thread's own account, switches and generator.
bool OnWorkerThread();

// Tasks 0, 1, ... of one driver call. The caller publishes tasks as their
// inputs become ready and waits for them in ascending order; while it
// waits it computes published tasks itself, so a run never stalls for want
// of a pool thread (none may be available). At most `window` tasks may be
// published and not yet waited for: the completion marks form a ring.
class TaskRun {
  public:
    using Body = void (*)(void *context, int64_t task);

    // helpers: pool threads the run may use besides the caller; marks:
    // `window` entries of the caller's, the ring of completion marks.
    TaskRun(Body body, void *context, int32_t helpers, int32_t window, int64_t *marks);
    TaskRun(const TaskRun &) = delete;
    TaskRun &operator=(const TaskRun &) = delete;
    // Drops the tasks nobody has started and waits for the running ones.
    ~TaskRun();

    // Tasks below `count` may now run.
    void Publish(int64_t count);
    // Returns once `task` (published) is done.
    void Wait(int64_t task);

    // The pool's bookkeeping of the run, guarded by the pool's lock.
    struct State {
        Body body = nullptr;
        void *context = nullptr;
        int32_t helpers = 0; // pool threads allowed at once
        int32_t window = 1;
        int64_t *marks = nullptr; // marks[t % window] == t once task t is done
        int64_t published = 0;
        int64_t next = 0;     // first task nobody has claimed
        int32_t running = 0;  // pool threads inside a task of this run
        bool listed = false;
        State *link = nullptr; // the pool's list of runs with work
        std::condition_variable finished;
    };

  private:
    State state_;
};

} // namespace fx::plat

namespace fx::diag {
// Pool threads computing a task right now (0 when every run has ended) and
// threads in the pool.
int32_t BusyWorkers();
int32_t PoolThreads();
} // namespace fx::diag
