// The worker pool: started on the first run that asks for helpers, grown to
// the largest number asked for, reused by later runs and joined when the
// library is unloaded. One lock guards the pool and every run's bookkeeping;
// a task is a whole row, so the lock is taken a few times per row only.
#include "platform/workers.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "fx/platform.h"

namespace fx {
namespace {

constexpr int32_t kMaxWorkerThreads = 256;
// How long an idle thread watches for news before it sleeps: rows come a
// few microseconds apart, and putting a thread to sleep and waking it again
// for each costs more than the row.
constexpr int kSpins = 2000;

inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

thread_local int32_t t_workers = 1;
thread_local bool t_onWorker = false;

using State = plat::TaskRun::State;

class Pool {
  public:
    Pool() = default;
    Pool(const Pool &) = delete;
    Pool &operator=(const Pool &) = delete;
    ~Pool() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread &t : threads_) t.join();
    }

    void Add(State *run) {
        std::lock_guard<std::mutex> hold(lock_);
        Grow(run->helpers);
        run->link = runs_;
        runs_ = run;
        run->listed = true;
    }

    void Publish(State *run, int64_t count) {
        int64_t added;
        {
            std::lock_guard<std::mutex> hold(lock_);
            added = count - run->published;
            if (added <= 0) return;
            run->published = count;
        }
        news_.fetch_add(1, std::memory_order_release);
        if (added == 1) wake_.notify_one();
        else wake_.notify_all();
    }

    void Wait(State *run, int64_t task) {
        std::unique_lock<std::mutex> hold(lock_);
        bool watched = false; // a watch saw nothing: sleep next time
        for (;;) {
            if (run->marks[task % run->window] == task) return;
            if (run->next < run->published) {
                // Nobody has this one yet: the caller computes it.
                const int64_t mine = run->next++;
                hold.unlock();
                run->body(run->context, mine);
                hold.lock();
                run->marks[mine % run->window] = mine;
                watched = false;
                continue;
            }
            if (!watched) {
                watched = !Watch(hold);
                continue;
            }
            run->finished.wait(hold);
            watched = false;
        }
    }

    void Remove(State *run) {
        std::unique_lock<std::mutex> hold(lock_);
        run->published = run->next; // what nobody started is dropped
        while (run->running > 0) run->finished.wait(hold);
        if (!run->listed) return;
        for (State **p = &runs_; *p != nullptr; p = &(*p)->link)
            if (*p == run) {
                *p = run->link;
                break;
            }
        run->listed = false;
    }

    int32_t Busy() {
        std::lock_guard<std::mutex> hold(lock_);
        return busy_;
    }
    int32_t Threads() {
        std::lock_guard<std::mutex> hold(lock_);
        return static_cast<int32_t>(threads_.size());
    }

  private:
    // Under the lock. A thread the system refuses leaves the pool smaller:
    // the callers compute what no worker takes.
    void Grow(int32_t wanted) {
        while (static_cast<int32_t>(threads_.size()) < wanted) {
            try {
                threads_.emplace_back([this] { Serve(); });
            } catch (...) {
                return;
            }
        }
    }

    // With the lock held: lets it go and watches for a publish or a finished
    // task for a while, then takes it again; true when one came. The caller
    // looks at the real state again either way, and sleeps only after a
    // watch that saw nothing, so no change is ever lost.
    bool Watch(std::unique_lock<std::mutex> &hold) {
        const uint64_t seen = news_.load(std::memory_order_acquire);
        hold.unlock();
        bool moved = false;
        for (int i = 0; i < kSpins && !moved; ++i) {
            Relax();
            moved = news_.load(std::memory_order_acquire) != seen;
        }
        hold.lock();
        return moved;
    }
    State *Pick() {
        for (State *r = runs_; r != nullptr; r = r->link)
            if (r->next < r->published && r->running < r->helpers) return r;
        return nullptr;
    }

    void Serve() {
        t_onWorker = true;
        std::unique_lock<std::mutex> hold(lock_);
        bool watched = false; // a watch saw nothing: sleep next time
        for (;;) {
            if (stopping_) return;
            State *run = Pick();
            if (run == nullptr) {
                if (watched) {
                    wake_.wait(hold);
                    watched = false;
                } else {
                    watched = !Watch(hold);
                }
                continue;
            }
            watched = false;
            const int64_t task = run->next++;
            ++run->running;
            ++busy_;
            hold.unlock();
            run->body(run->context, task);
            hold.lock();
            run->marks[task % run->window] = task;
            --run->running;
            --busy_;
            news_.fetch_add(1, std::memory_order_release);
            run->finished.notify_all();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::vector<std::thread> threads_;
    State *runs_ = nullptr;
    std::atomic<uint64_t> news_{0}; // bumped by every publish and finished task
    int32_t busy_ = 0;
    bool stopping_ = false;
};

Pool &ThePool() {
    static Pool pool;
    return pool;
}

} // namespace

namespace plat {

int32_t WorkerThreads() { return t_workers; }

bool OnWorkerThread() { return t_onWorker; }

TaskRun::TaskRun(Body body, void *context, int32_t helpers, int32_t window, int64_t *marks) {
    state_.body = body;
    state_.context = context;
    state_.helpers = helpers;
    state_.window = window;
    state_.marks = marks;
    for (int32_t i = 0; i < window; ++i) marks[i] = -1;
    ThePool().Add(&state_);
}

TaskRun::~TaskRun() { ThePool().Remove(&state_); }

void TaskRun::Publish(int64_t count) { ThePool().Publish(&state_, count); }

void TaskRun::Wait(int64_t task) { ThePool().Wait(&state_, task); }

} // namespace plat

namespace diag {
int32_t BusyWorkers() { return ThePool().Busy(); }
int32_t PoolThreads() { return ThePool().Threads(); }
} // namespace diag

} // namespace fx

using namespace fx;

extern "C" {

int FX_API PlatSetWorkerThreads(int32_t count) {
    if (count < 1 || count > kMaxWorkerThreads) return RC_VALUE_OUT_OF_RANGE;
    t_workers = count;
    return RC_SUCCESS;
}

int32_t FX_API PlatGetWorkerThreads(void) { return t_workers; }

} // extern "C"
