#!/usr/bin/python3
"""The board as an AT-SPI client sees it, with the keys pressed by xdotool:
  atspi_board_test.py PROGRAM board   a few moves by keys: the focus follows the cursor, every
                                      move is announced, the 121 holes are named after what the
                                      game holds, a hole's default action plays it
  atspi_board_test.py PROGRAM replay  a game won by the person, then its replay: the list holds
                                      the focus and its current row is the position, every
                                      step is spoken, L says it again
  atspi_board_test.py PROGRAM game    a whole game against the computer, to its winner, by keys
                                      alone (the hint, then C and Enter, for every move)
Runs inside tests/ui/a11y/run-a11y-session.sh."""

import os
import re
import subprocess
import sys
import tempfile
import time

import pyatspi

from atspi_client import STEP_TIMEOUT, Client, TestFailure, keys, reading_order
import savedgame


def expected_names(moves):
    """The contents part of every hole's name after `moves` ((seat, from, to)) from the start of
    a game of seats 1 and 4."""
    pieces = {}
    for x, y in reading_order():
        if y <= -5:
            pieces[(x, y)] = 1
        elif y >= 5:
            pieces[(x, y)] = 4
    for seat, origin, target in moves:
        assert pieces.pop(origin) == seat
        pieces[target] = seat
    names = []
    for hole in reading_order():
        coordinates = "(%d,%d)" % hole
        seat = pieces.get(hole)
        names.append(coordinates + (" figurka hráče č. %d" % seat if seat else " prázdná"))
    return names


def new_game(c, computer_seat4=False):
    keys("F2")
    c.expect("focus", lambda e: e[1] == "radio button")
    if computer_seat4:
        keys("Tab", "Tab")  # seat 1's box, then seat 4's
        for _ in range(2):
            c.expect("focus", lambda e: e[1] == "combo box")
        keys("Down")
        c.expect_said("Počítač (střední obtížnost)")
    keys("Return")
    c.expect_focus("(0,0)")


def board(c):
    new_game(c)
    c.expect_said("Nová hra. Na tahu je hráč č. 1.")
    # Seat 1: the first of its pieces that can move, its first destination.
    keys("f")
    c.expect_focus("(-2,-6) figurka hráče č. 1, domov hráče č. 1, cíl hráče č. 4")
    keys("space")
    c.expect_said("Figurka vybrána, možných tahů: 2.")
    keys("c")
    c.expect_focus("(-4,-4) prázdná, lze sem táhnout")
    keys("Return")
    c.expect_said("Hráč č. 1 táhl z (-2,-6) na (-4,-4).")
    # Seat 4 likewise.
    keys("f")
    c.expect_focus("(-3,5) figurka hráče č. 4")
    keys("space")
    c.expect_said("Figurka vybrána, možných tahů: 2.")
    keys("c")
    c.expect_focus("(-4,4) prázdná, lze sem táhnout")
    keys("Return")
    c.expect_said("Hráč č. 4 táhl z (-3,5) na (-4,4).")
    # The arrows, by the rule the help gives.
    for key, hole in [("Up", "(-3,3) prázdná"), ("Right", "(-1,3) prázdná"),
                      ("Home", "(-11,3) prázdná"), ("Down", "(-10,4) prázdná"),
                      ("End", "(12,4) prázdná"), ("Up", "(11,3) prázdná"),
                      ("Down", "(12,4) prázdná")]:
        keys(key)
        c.expect_focus(hole)
    # A key that cannot move the cursor answers all the same.
    keys("Right")
    c.expect_said("Okraj, (12,4) prázdná")
    keys("Home", "Left")
    c.expect_focus("(-12,4) prázdná")
    c.expect_said("Okraj, (-12,4) prázdná")
    keys("End")
    c.expect_focus("(12,4) prázdná")
    keys("l")
    c.expect_said("Poslední tah: hráč č. 4 táhl z (-3,5) na (-4,4).")
    keys("i")
    c.expect_said("Na tahu je hráč č. 1.")
    # The tree: 121 holes named after what they hold.
    names = c.hole_names()
    want = expected_names([(1, (-2, -6), (-4, -4)), (4, (-3, 5), (-4, 4))])
    for got, expected in zip(names, want):
        if not got.startswith(expected):
            raise TestFailure("hole named %r, expected %r..." % (got, expected))
    # The default action of a hole plays it, as Space would.
    board_object = c.find_board()
    index = reading_order().index((1, -5))
    c.drain()
    c.call(lambda: board_object.getChildAtIndex(index).queryAction().doAction(0))
    c.expect_said("Figurka vybrána, možných tahů: 2.")
    names = c.hole_names()
    if "vybraná" not in names[index]:
        raise TestFailure("the pressed hole is %r" % names[index])
    target = reading_order().index((2, -4))
    c.call(lambda: board_object.getChildAtIndex(target).queryAction().doAction(0))
    c.expect_said("Hráč č. 1 táhl z (1,-5) na (2,-4).")
    # The mouse is heard as the keys are: a click that selects, a drop where the piece cannot go,
    # a click on a hole it cannot reach.
    def centre(hole):
        child = board_object.getChildAtIndex(reading_order().index(hole))
        box = c.call(lambda: child.queryComponent().getExtents(pyatspi.DESKTOP_COORDS))
        return str(box.x + box.width // 2), str(box.y + box.height // 2)
    piece, far = centre((-1, 5)), centre((0, 0))
    subprocess.run(["xdotool", "mousemove", *piece, "click", "1"], check=True)
    c.expect("say", lambda e: e[1].startswith("Figurka vybrána, možných tahů: "))
    time.sleep(1)  # not a double click
    subprocess.run(["xdotool", "mousemove", *piece, "mousedown", "1", "sleep", "0.3",
                    "mousemove", far[0], str(int(far[1]) - 40), "sleep", "0.3", "mousemove",
                    *far, "sleep", "0.3", "mouseup", "1"], check=True)
    c.expect_said("Sem táhnout nelze.")
    subprocess.run(["xdotool", "mousemove", *far, "click", "1"], check=True)
    c.expect_said("Sem táhnout nelze.")


def load_game(c, path):
    keys("ctrl+l")
    c.expect("focus", lambda e: e[1] == "text")
    subprocess.run(["xdotool", "type", "--delay", "20", path], check=True)
    keys("Return")
    c.expect_focus("(")


def move_list(c):
    def search():
        for app in pyatspi.Registry.getDesktop(0):
            if app is None or app.name != "orvanta":
                continue
            for i in range(app.childCount):
                window = app.getChildAtIndex(i)
                if window is None or window.name != "Přehrávání partie":
                    continue
                for j in range(window.childCount):
                    child = window.getChildAtIndex(j)
                    if child is not None and child.getRoleName() == "list":
                        return window.getRoleName(), child
        return None, None
    return c.call(search)


def replay_rows(c, rows):
    """The rows' names and which are selected."""
    def read():
        result = []
        for i in range(rows.childCount):
            row = rows.getChildAtIndex(i)
            result.append((row.name, row.getState().contains(pyatspi.STATE_SELECTED)))
        return result
    return c.call(read)


def replay(c):
    folder = tempfile.mkdtemp()
    path = os.path.join(folder, "vyhra.sav")
    savedgame.write_won_next(path)
    load_game(c, path)
    c.expect_said("Hra byla nahrána. Na tahu je hráč č. 1.")
    board = c.find_board()
    order = reading_order()
    c.call(lambda: board.getChildAtIndex(order.index((4, 4))).queryAction().doAction(0))
    c.expect_said("Figurka vybrána, možných tahů: 5.")
    c.call(lambda: board.getChildAtIndex(order.index((3, 5))).queryAction().doAction(0))
    c.expect("focus", lambda e: is_box(e, "zvítězil"))
    keys("Return")
    c.expect_focus("(3,5)")
    c.menu_command("alt+h", "p", "Přehrát partii od začátku")
    # The list holds the focus, its current row the start.
    c.expect_focus("Začátek hry")
    role, rows = move_list(c)
    if rows is None or role != "frame":
        raise TestFailure("no list in a window Přehrávání partie (%r)" % role)
    got = replay_rows(c, rows)
    want = ["Začátek hry", "Tah 1: z (1,1) na (2,2)", "Tah 2: z (1,-1) na (2,-2)",
            "Tah 3: z (2,2) na (3,3)", "Tah 4: z (2,-2) na (3,-3)", "Tah 5: z (3,3) na (4,4)",
            "Tah 6: z (3,-3) na (4,-4)", "Tah 7: z (4,4) na (3,5)"]
    if [name for name, _ in got] != want or [sel for _, sel in got] != [True] + [False] * 7:
        raise TestFailure("the move list reads %r" % got)
    # Tab to "Zavřít", then "Další tah": every step spoken, the row following.
    keys("Tab")
    c.expect_focus("Zavřít")
    keys("Tab")
    c.expect_focus("Další tah")
    keys("space")
    c.expect_said("Tah 1: hráč č. 1 táhl z (1,1) na (2,2).")
    keys("space")
    c.expect_said("Tah 2: hráč č. 4 táhl z (1,-1) na (2,-2).")
    if [sel for _, sel in replay_rows(c, rows)] != [False, False, True] + [False] * 5:
        raise TestFailure("the current row is not move 2: %r" % replay_rows(c, rows))
    keys("l")
    c.expect_said("Tah 2: hráč č. 4 táhl z (1,-1) na (2,-2).")
    keys("Tab")
    c.expect_focus("Zpět")
    keys("space", "space", "space")
    c.expect_said("Tah 1: hráč č. 1 táhl z (1,1) na (2,2).")
    c.expect_said("Začátek hry.")
    c.expect_said("Začátek hry.")  # a step back at the start changes nothing, and says so
    # The last move, by the list's row: its number, the move and the end.
    c.call(lambda: rows.getChildAtIndex(7).queryAction().doAction(0))
    c.expect_said("Tah 7: hráč č. 1 táhl z (4,4) na (3,5). Konec hry.")


def is_box(e, words):
    return e[0] == "focus" and e[1] == "push button" and any(words in l for l in e[3])


def game(c):
    # Greedy play can lock a game: a seat's last pieces walled in at home, which is the other
    # seat's target, and nobody can win. Such a game (a move of seat 1 played a fourth time) is
    # given up and a fresh one started, a few times.
    for attempt in range(1, 5):
        if attempt > 1:
            print("a locked game: starting afresh", flush=True)
            c.restart_program()
        if one_game(c):
            return
    raise TestFailure("four games locked without a winner")


def one_game(c):
    """A game to its winner; False when it locked."""
    new_game(c, computer_seat4=True)
    # The computer's quickest pace: Options, speed, the fastest.
    keys("alt+m", "r", "e")
    c.expect("focus", lambda e: (e[2] or "").startswith("("))
    played = {}
    for move in range(1, 400):
        hint = None
        for _ in range(5):
            keys("alt+m", "t")
            try:
                hint = c.expect("say", lambda e: e[1].startswith("Nápověda: táhněte z "), 5)
                break
            except TestFailure:
                keys("Escape", "Escape")  # the hint was not offered yet
                time.sleep(0.3)
        if hint is None:
            raise TestFailure("no hint at move %d" % move)
        origin, target = re.match(r"Nápověda: táhněte z (\S+) na (\S+)\.", hint[1]).groups()
        keys("c")
        c.expect_focus(target)
        keys("Return")
        said = c.expect("say", lambda e: e[1].startswith("Hráč č. 1 táhl z %s" % origin)
                        and e[1].endswith("na %s." % target))
        print(move, said[1], flush=True)
        played[said[1]] = played.get(said[1], 0) + 1
        if played[said[1]] >= int(os.environ.get("A11Y_LOCK_REPEATS", "4")):
            return False
        # The computer's reply, or a box: the winner (or a seat without a move).
        while True:
            event = c.events.get(timeout=STEP_TIMEOUT)
            if event[0] == "say" and event[1].startswith("Hráč č. 4 táhl z "):
                break
            if event[0] == "focus" and event[1] == "push button" and event[3]:
                break
        if event[0] == "say":
            # The winner's box, if the computer's move won, comes within a tick or two.
            deadline = time.monotonic() + 1.0
            while time.monotonic() < deadline:
                try:
                    box = c.events.get(timeout=max(0.01, deadline - time.monotonic()))
                except Exception:
                    break
                if box[0] == "focus" and box[1] == "push button" and box[3]:
                    event = box
                    break
        if event[0] == "focus":
            text = " ".join(event[3])
            if "zvítězil" not in text:
                raise TestFailure("a box instead of the winner: %r" % text)
            print("the winner after %d moves of seat 1: %s" % (move, text))
            return True
    return False


def main():
    program, scenario = sys.argv[1], sys.argv[2]
    client = Client(program)
    return client.run({"board": board, "replay": replay, "game": game}[scenario])


if __name__ == "__main__":
    sys.exit(main())
