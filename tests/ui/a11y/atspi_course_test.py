#!/usr/bin/python3
"""The course window as an AT-SPI client sees it, with the keys pressed by xdotool:
  atspi_course_test.py PROGRAM   a loaded game of two moves, the first a person's step back
                                 that the hint would have bettered by 3 steps: opening the
                                 window says who led; the table has a row per move with the
                                 move, each seat's distance and the hint's move where it
                                 matters; Left and Right move the focus through the moves
Runs inside tests/ui/a11y/run-a11y-session.sh."""

import os
import sys
import tempfile
import time


import savedgame
from atspi_client import Client, TestFailure, keys, type_text

# Seat 1 (a person) has nine pieces in its target, the bottom point, with the tip (0, 8) empty,
# and the tenth on (0, 0); seat 4 (the computer) has nine in the top point with (0, -8) empty
# and the tenth on (1, 1). Seat 1 steps back to (-1, -1), seat 4 steps to (0, 0).
SEAT1 = [(-3, 5), (-1, 5), (1, 5), (3, 5), (-2, 6), (0, 6), (2, 6), (-1, 7), (1, 7), (-1, -1)]
SEAT4 = [(-3, -5), (-1, -5), (1, -5), (3, -5), (-2, -6), (0, -6), (2, -6), (-1, -7), (1, -7),
         (0, 0)]
HISTORY = [((0, 0), (-1, -1)), ((1, 1), (0, 0))]


def find_table(c):
    return c.find(lambda obj: obj.getRoleName() == "table" and obj.name == "Průběh partie po tazích")


def course(c):
    saved = os.path.join(tempfile.mkdtemp(), "prubeh.sav")
    savedgame.write_saved(saved, 1, [(1, 0, SEAT1), (4, 1, SEAT4)], HISTORY)
    # The first keys may come before the window takes them: pressed again.
    for attempt in range(5):
        keys("ctrl+l")
        try:
            c.expect("focus", lambda e: e[1] in ("text", "combo box", "entry"), timeout=5)
            break
        except TestFailure:
            if attempt == 4:
                raise
    type_text(saved)
    keys("Return")
    c.expect_focus("(0,0)")

    # Opening the window says who led; the table has the focus, on the last move (the focus
    # may come before the words or after them).
    keys("ctrl+r")
    c.expect_said("Hráč č. 4 vedl 1 tah; partie zatím nemá vítěze.")
    if not any(e[0] == "focus" and e[1] == "table cell" and e[2] == "2" for e in c.seen):
        c.expect("focus", lambda e: e[1] == "table cell" and e[2] == "2")

    table = find_table(c)
    if table is None:
        raise TestFailure("no accessible table named Průběh partie po tazích")

    def read():
        t = table.queryTable()
        headers = [t.getColumnDescription(i) for i in range(t.nColumns)]
        cells = [[t.getAccessibleAt(r, k).name for k in range(t.nColumns)]
                 for r in range(t.nRows)]
        return headers, cells
    headers, cells = c.call(read)
    expected_headers = ["Tah č.", "Hráč", "Tah", "Hráč č. 1", "Hráč č. 4", "Po nápovědě",
                        "Nápověda"]
    expected_cells = [
        ["1", "Hráč č. 1", "z (0,0) na (-1,-1)", "9", "9", "6",
         "Nápověda by táhla z (-2,6) na (0,8)."],
        ["2", "Hráč č. 4", "z (1,1) na (0,0)", "9", "8", "", ""],
    ]
    if headers != expected_headers:
        raise TestFailure("column headers %r" % headers)
    if cells != expected_cells:
        raise TestFailure("cells %r" % cells)

    # Left and Right move through the moves as in the chart.
    keys("Left")
    c.expect("focus", lambda e: e[1] == "table cell" and e[2] == "1")
    keys("Right")
    c.expect("focus", lambda e: e[1] == "table cell" and e[2] == "2")


def main():
    client = Client(sys.argv[1])
    return client.run(course)


if __name__ == "__main__":
    sys.exit(main())
