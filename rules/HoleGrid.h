#pragma once
// Where the holes stand in the board picture, in pixels of the 1x picture: hole (x, y) lies
// x * PitchX to the right of the picture's centre and y * PitchY below it. A press selects a
// hole within Tolerance of its pixel in both directions. The picture generator draws the board
// on this grid and the view places sprites and hit-tests on it, so the two never differ.

#include <cstdint>

namespace orv {

struct THoleGrid {
    int32_t PitchX;
    int32_t PitchY;
    int32_t Tolerance;
};

inline constexpr THoleGrid HoleGrid{22, 30, 13};

} // namespace orv
