// The literal constants of the effects' arithmetic. Each effect keeps the
// literal its formulas were written with: a different number of digits
// moves pixels, so the variants live here side by side under their own
// names instead of being rounded to one.
#pragma once

namespace fx {

// Pi to ten decimals: swirl, spherize, cylinder, bending, polar, ripple,
// plasma. 2 * kPi (6.283185307) and kPi / 2 (1.57079632675) are exact in
// double, so effects that write the doubled or halved literal use these.
inline constexpr double kPi = 3.1415926535;
inline constexpr double kTwoPi = 2 * kPi;
inline constexpr double kHalfPi = kPi / 2;

static_assert(kTwoPi == 6.283185307 && kHalfPi == 1.57079632675, "the doubled and halved literals stay exact");

// A degree in radians as the ring and mosaic tiles write it (a few units
// in the last place off pi / 180): ring.
inline constexpr double kRingDegree = 0.017453292519444445;

// Pi to eight decimals, the mosaics' degree conversions: mosaic tiles'
// rings and rays, the Roman mosaic's ring stones.
inline constexpr double kPi8 = 3.14159265;

// A full turn to seven decimals, the Roman mosaic's ring circumference.
inline constexpr double kTwoPi7 = 6.2831853;

// Effects written with other literals add them here under a name of their
// own, with a line saying which effects use them (a pi to eight decimals,
// 3.14159265, a degree as 0.017453292519444445, ...).

} // namespace fx
