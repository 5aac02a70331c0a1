#pragma once
// The keyboard cursor on the board: the hole that the keys play, and the rules by which the
// arrow keys and the quick keys move it. No Qt and no drawing, so that tests need no display.
//
// The arrow rule, as the help tells it: Left and Right go to the next hole of the row (the
// cursor stays at the row's end). Up and Down go to the row above or below, to the hole nearest
// the column the cursor keeps; of two equally near holes, to the right one; a row that does not
// reach that column, to its nearest end. The kept column is the one of the last hole the cursor
// was put on by anything but Up and Down, so Up, Down returns to the hole it started from.
// Every row has holes, so the arrows reach all 121.
//
// Threads: a cursor belongs to its view and is guarded by the view's lock.

#include "rules/BoardPoint.h"

#include <array>
#include <cstdint>
#include <vector>

namespace orv {

enum class TCursorStep { Left, Right, Up, Down, RowStart, RowEnd };

class TBoardCursor {
public:
    TBoardPoint Hole() const { return Hole_; }
    // Puts the cursor on `hole` and keeps its X as the column; false (nothing changes) when
    // `hole` is none.
    bool MoveTo(TBoardPoint hole);
    // One step by the arrow rule; false when the cursor stays where it is.
    bool Step(TCursorStep step);
    // The column that Up and Down aim at.
    int32_t Column() const { return Column_; }

private:
    TBoardPoint Hole_{};
    int32_t Column_ = 0;
};

// The 121 holes in reading order; a hole's place here is its number as an accessible child.
const std::array<TBoardPoint, 121>& ReadingOrderHoles();
// The place of `hole` in ReadingOrderHoles(), or -1 for no hole.
int32_t ReadingIndex(TBoardPoint hole);

// Holes in reading order: row by row from the top, left to right within a row.
bool ReadsBefore(const TBoardPoint& a, const TBoardPoint& b);
// The hole of `holes` that follows `from` in reading order (backwards: precedes it), wrapping
// round the board; `from` itself only when it is the only one. None when `holes` is empty.
bool NextInReadingOrder(const std::vector<TBoardPoint>& holes, const TBoardPoint& from,
                        bool backwards, TBoardPoint& found);

} // namespace orv
