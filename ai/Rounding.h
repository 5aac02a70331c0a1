#pragma once
// The rounding of a product of an integer and one of the scores' constants, exact to the bit.
//
// Threads: a pure function; any thread.

#include <cstdint>

namespace orv {

// The three constants that products are rounded with.
enum class TFactor { Half, TwoFifths, ThreeTenths };

// Round(n x f): the product rounded to a 64-bit significand (as 80-bit extended precision
// would), then to the nearest integer with halves to even. Computed with integers, so the
// result is the same on every compiler and processor.
int32_t RoundProduct(int32_t n, TFactor f);

} // namespace orv
