#!/usr/bin/python3
"""Orca in the replay window, by keyboard alone:
  orca_replay_test.py PROGRAM
Runs inside tests/ui/a11y/run-a11y-session.sh with ORCA_LOG set (see orca_game_test.py). A saved
game of six moves is loaded and won with the seventh; the replay window opens from the menu.
Orca must say the window and its list with the start row, every step the buttons make, the
position again on L, and the current row when the list gets the keyboard back."""

import os
import subprocess
import sys
import tempfile

import savedgame
from orca_game_test import Speech, key, open_saved


def main():
    program = savedgame.private_program(sys.argv[1])
    folder = tempfile.mkdtemp()
    saved = os.path.join(folder, "vyhra.sav")
    savedgame.write_won_next(saved)
    speech = Speech()
    game = subprocess.Popen([program])
    try:
        speech.expect(r"^Hrací plocha panel", timeout=120)
        open_saved(speech, saved)
        # The start's notice is the board's test (orca_game_test.py); here the next key shows
        # that the game is there, should a slow sanitized run have let Orca pass over it.
        try:
            speech.expect_notice(r"Hra byla nahrána\. Na tahu je hráč č\. 1\.", timeout=10)
        except AssertionError:
            print("Orca passed over the start's notice")
        key("f")
        speech.expect(r"^\(4,4\) figurka hráče č\. 1")
        key("space")
        speech.expect(r"Figurka vybrána")
        key("Down")
        speech.expect(r"^\(3,5\) prázdná, lze sem táhnout")
        key("Return")
        speech.expect(r"Hráč č\. 1  zvítězil!")
        key("Return")
        speech.expect(r"^\(3,5\) figurka hráče č\. 1")
        # A window manager that hands the focus back late after the box closes a menu just
        # opened, and the played game's board is said again; the keys are then pressed again.
        for attempt in range(1, 4):
            key("alt+h", "p")
            said = speech.expect(r"^(Přehrávání partie|\(3,5\) figurka hráče č\. 1)")
            if said.startswith("Přehrávání partie"):
                break
            if attempt == 3:
                raise AssertionError("the menu closed before the replay opened, three times")
            print("the menu closed before the replay opened: again", flush=True)
        speech.expect(r"^Historie tahů")
        speech.expect(r"^Začátek hry")
        for k, said in [("Tab", r"^Zavřít push button"), ("Tab", r"^Další tah push button"),
                        ("space", r"Tah 1: hráč č\. 1 táhl z \(1,1\) na \(2,2\)\."),
                        ("space", r"Tah 2: hráč č\. 4 táhl z \(1,-1\) na \(2,-2\)\."),
                        ("l", r"Tah 2: hráč č\. 4 táhl z \(1,-1\) na \(2,-2\)\."),
                        ("Tab", r"^Zpět push button"),
                        ("space", r"Tah 1: hráč č\. 1 táhl z \(1,1\) na \(2,2\)\."),
                        ("shift+Tab", r"^Další tah push button"),
                        ("shift+Tab", r"^Zavřít push button"),
                        ("shift+Tab", r"^Tah 1: z \(1,1\) na \(2,2\)")]:
            key(k)
            speech.expect(said)
        print("passed")
        return 0
    except AssertionError as e:
        print("FAILED:", e, file=sys.stderr)
        return 1
    finally:
        game.kill()
        game.wait()


if __name__ == "__main__":
    sys.exit(main())
