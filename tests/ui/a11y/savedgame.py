"""Writes saved-game files for the accessibility tests: a flat sequence of signed 32-bit
little-endian integers (seat to move; per seat its number, control type, skin and ten x/y
pairs; 888; the played moves; 999; the undone moves)."""

import struct

SEATS_END = 888
HISTORY_END = 999


def write_saved(path, current_seat, seats, history=(), undone=()):
    """seats: (number, control type, [(x, y) * 10]); moves: ((fx, fy), (tx, ty))."""
    values = [current_seat]
    for number, control, pieces in seats:
        assert len(pieces) == 10
        values += [number, control, number]
        for x, y in pieces:
            values += [x, y]
    values.append(SEATS_END)
    for (fx, fy), (tx, ty) in history:
        values += [fx, fy, tx, ty]
    values.append(HISTORY_END)
    for (fx, fy), (tx, ty) in undone:
        values += [fx, fy, tx, ty]
    with open(path, "wb") as f:
        f.write(struct.pack("<%di" % len(values), *values))


# Seat 1 (a person, to move) has nine pieces in the bottom point, its target, and the tenth on
# (5, 3): two steps, by (4, 4), from the free hole (3, 5). Seat 4 has nine pieces in the top
# point, its target, and the tenth on (3, -3), two steps from the free hole (3, -5).
SEAT1_NEAR_WIN = [(-3, 5), (-1, 5), (1, 5), (-2, 6), (0, 6), (2, 6), (-1, 7), (1, 7), (0, 8),
                  (5, 3)]
SEAT4_NEAR_WIN = [(0, -8), (-1, -7), (1, -7), (-2, -6), (0, -6), (2, -6), (-3, -5), (-1, -5),
                  (1, -5), (3, -3)]


def write_near_win(path, seat4_control=1):
    write_saved(path, 1, [(1, 0, SEAT1_NEAR_WIN), (4, seat4_control, SEAT4_NEAR_WIN)])


# A game of six moves after which the person (seat 1, to move) wins by (4,4) -> (3,5): for the
# replay window.
SEAT1_WINS_NEXT = [(-3, 5), (-1, 5), (1, 5), (-2, 6), (0, 6), (2, 6), (-1, 7), (1, 7), (0, 8),
                   (4, 4)]
SEAT4_BEFORE_LOSS = [(0, -8), (-1, -7), (1, -7), (-2, -6), (0, -6), (2, -6), (-3, -5), (-1, -5),
                     (1, -5), (4, -4)]
SIX_MOVES = [((1, 1), (2, 2)), ((1, -1), (2, -2)), ((2, 2), (3, 3)), ((2, -2), (3, -3)),
             ((3, 3), (4, 4)), ((3, -3), (4, -4))]


def write_won_next(path):
    write_saved(path, 1, [(1, 0, SEAT1_WINS_NEXT), (4, 0, SEAT4_BEFORE_LOSS)], SIX_MOVES)


def private_program(program, fresh=False):
    """A copy of the built game in a folder of the test's own, with the pictures and the help
    beside it as in the build tree: what the game keeps beside itself there (saved games, logs,
    the recovery copy of an unfinished game) then stays with this test, and a game the test
    ends by a kill leaves nothing for the next one."""
    import os
    import shutil
    import tempfile
    base = os.environ.get("ORVANTA_A11Y_WORK") or tempfile.mkdtemp()
    folder = tempfile.mkdtemp(dir=base, prefix="game-") if fresh else os.path.join(base, "game")
    os.makedirs(folder, exist_ok=True)
    source = os.path.dirname(os.path.abspath(program))
    copy = os.path.join(folder, os.path.basename(program))
    shutil.copy2(program, copy)
    for data in ("graphics", "help"):
        target = os.path.join(folder, data)
        if not os.path.exists(target):
            os.symlink(os.path.join(source, data), target)
    for own in ("save", "logs"):
        os.makedirs(os.path.join(folder, own), exist_ok=True)
    return copy
