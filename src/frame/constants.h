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

// One degree in radians and one radian in degrees, as the zoom blur's ray
// table and its direction lookup write them, and the ring its angles (they
// are not each other's exact inverse, and kPi / 180 differs from kDegree in
// the last digits).
inline constexpr double kDegree = 0.017453292519444445;
inline constexpr double kRadianInDegrees = 57.29577951471995;

// A quarter turn of kPi, 0.785398163375: the light's elevation over the
// coloured balls (exact, like the doubled and halved literals).
inline constexpr double kQuarterPi = kPi / 4;
static_assert(kQuarterPi == 0.785398163375, "the quartered literal stays exact");

// 0.707, a rounded square root of one half: the wave's window height and
// largest shift, and the zig-zag shift's window.
inline constexpr double kRootHalf707 = 0.707;

// Fifteen degrees in radians as the bricks' lighting writes it: the
// elevation of the light over the relief.
inline constexpr double kBricksLightElevation = 0.26179938779166667;

// Pi to eight decimals, the mosaics' degree conversions: mosaic tiles'
// rings and rays, the Roman mosaic's ring stones.
inline constexpr double kPi8 = 3.14159265;

// A full turn to seven decimals, the Roman mosaic's ring circumference.
inline constexpr double kTwoPi7 = 6.2831853;

// Effects written with other literals add them here under a name of their
// own, with a line saying which effects use them.

} // namespace fx
