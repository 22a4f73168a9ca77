// The one home of pi and the constants made from it. Single precision where
// the game computes in float, double where it computes in double.
#pragma once

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kTwoPi = 2.0f * kPi;
inline constexpr float kHalfPi = 0.5f * kPi;
inline constexpr float kDegreesToRadians = kPi / 180.0f;
inline constexpr double kPiDouble = 3.14159265358979323846;
inline constexpr double kTwoPiDouble = 2.0 * kPiDouble;

static_assert(kTwoPi == 6.2831855f && kHalfPi == 1.5707964f);
