/*
 * Moves the keyboard cursor over the holes of the star and puts those holes in reading order.
 * MoveTo sets hole and column together, while Up and Down change the hole alone, and both check
 * for a hole first. The table, the index search and the search for the next hole all rely on the
 * single order given by ReadsBefore.
 */
#include "view/BoardCursor.h"

#include "rules/Star.h"

#include <algorithm>
#include <cstdlib>

namespace orv {

namespace {

// Every row of the star lies within these columns.
constexpr int32_t MinColumn = -12;
constexpr int32_t MaxColumn = 12;

// The hole of row `y` nearest `column`, ties to the right; false for a row off the board.
bool NearestInRow(int32_t y, int32_t column, int32_t& x) {
    bool found = false;
    int32_t best = 0;
    for (int32_t c = MinColumn; c <= MaxColumn; ++c) {
        if (!IsHole(c, y))
            continue;
        const int32_t distance = std::abs(c - column);
        // The scan runs left to right, so "<=" lets the right one of two equally near holes win:
        // for column 5 and holes at 4 and 6 it ends with 6.
        if (!found || distance <= best) {
            found = true;
            best = distance;
            x = c;
        }
    }
    return found;
}

} // namespace

bool TBoardCursor::MoveTo(TBoardPoint hole) {
    if (!IsHole(hole.X, hole.Y))
        return false;
    Hole_ = hole;
    Column_ = hole.X;
    return true;
}

bool TBoardCursor::Step(TCursorStep step) {
    const auto [x, y] = Hole_;
    switch (step) {
    case TCursorStep::Left:
        // Neighbouring holes of a row are two columns apart; past the row's end MoveTo refuses and
        // the cursor stays.
        return MoveTo({x - 2, y});
    case TCursorStep::Right:
        return MoveTo({x + 2, y});
    case TCursorStep::RowStart:
    case TCursorStep::RowEnd: {
        int32_t end = x;
        NearestInRow(y, step == TCursorStep::RowStart ? MinColumn : MaxColumn, end);
        // Already at the end: false, and the kept column is not changed either.
        return end != x && MoveTo({end, y});
    }
    case TCursorStep::Up:
    case TCursorStep::Down: {
        const int32_t row = step == TCursorStep::Up ? y - 1 : y + 1;
        int32_t to = 0;
        if (!NearestInRow(row, Column_, to))
            return false;
        Hole_ = {to, row}; // the kept column stays
        return true;
    }
    }
    return false;
}

const std::array<TBoardPoint, 121>& ReadingOrderHoles() {
    static const std::array<TBoardPoint, 121> holes = [] {
        std::array<TBoardPoint, 121> all{};
        std::size_t n = 0;
        // The loops must run in the order of ReadsBefore, because ReadingIndex does a binary
        // search in the table.
        for (int32_t y = -8; y <= 8; ++y)
            for (int32_t x = MinColumn; x <= MaxColumn; ++x)
                if (IsHole(x, y) && n < all.size())
                    all[n++] = {x, y};
        return all;
    }();
    return holes;
}

int32_t ReadingIndex(TBoardPoint hole) {
    // Without this check the search would return the place of the next hole instead.
    if (!IsHole(hole.X, hole.Y))
        return -1;
    const auto& holes = ReadingOrderHoles();
    const auto it = std::lower_bound(holes.begin(), holes.end(), hole, ReadsBefore);
    return static_cast<int32_t>(it - holes.begin());
}

bool ReadsBefore(const TBoardPoint& a, const TBoardPoint& b) {
    return a.Y != b.Y ? a.Y < b.Y : a.X < b.X;
}

bool NextInReadingOrder(const std::vector<TBoardPoint>& holes, const TBoardPoint& from,
                        bool backwards, TBoardPoint& found) {
    if (holes.empty())
        return false;
    std::vector<TBoardPoint> sorted = holes;
    std::sort(sorted.begin(), sorted.end(), ReadsBefore);
    if (!backwards) {
        // The start hole need not be in the list. With (0,0), (2,0) and (1,1), going forward from
        // (2,0) finds (1,1), and from (1,1) wraps to (0,0).
        const auto it = std::upper_bound(sorted.begin(), sorted.end(), from, ReadsBefore);
        found = it != sorted.end() ? *it : sorted.front();
    } else {
        const auto it = std::lower_bound(sorted.begin(), sorted.end(), from, ReadsBefore);
        found = it != sorted.begin() ? *(it - 1) : sorted.back();
    }
    return true;
}

} // namespace orv
