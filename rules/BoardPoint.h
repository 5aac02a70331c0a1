#pragma once
// A hole of the board by its coordinates (rules/Star.h): the one shape in which a click, the
// keyboard cursor, the controller's reports and the view hand a hole to each other. The
// controller and the saved-game format keep their two integers; this is the same pair.

#include <cstdint>

namespace orv {

struct TBoardPoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TBoardPoint&) const = default;
};

} // namespace orv
