// A run of draws from the thread's generator for loops that draw per
// sample: the state is held in a local and given back when the run ends,
// so the numbers are exactly those of calling PlatRand each time. Nothing
// else may draw from the generator while a run is open.
#pragma once

#include <cstdint>

namespace fx::plat {

uint32_t LoadRandState();
void StoreRandState(uint32_t state);

class RandRun {
  public:
    RandRun() : state_(LoadRandState()) {}
    ~RandRun() { StoreRandState(state_); }
    RandRun(const RandRun &) = delete;
    RandRun &operator=(const RandRun &) = delete;

    int Next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }

  private:
    uint32_t state_;
};

} // namespace fx::plat
