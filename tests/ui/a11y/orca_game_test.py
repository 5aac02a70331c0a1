#!/usr/bin/python3
"""Orca plays a short game by keyboard alone against the computer:
  orca_game_test.py PROGRAM
Runs inside tests/ui/a11y/run-a11y-session.sh with ORCA_LOG set, so that Orca runs beside the
program and logs what it says ("SPEECH OUTPUT: '...'"). A saved game is loaded in which the
person (seat 1) needs two moves to win; the cursor is walked to the piece, the piece chosen and
moved, the computer (seat 4) replies, and the second move wins. Every step waits for Orca to say
what the step should make it say: the holes the cursor crosses, the selection, the person's
move, the computer's reply and the winner."""

import os
import re
import subprocess
import sys
import tempfile
import time

import savedgame

LOG = os.environ["ORCA_LOG"]
TIMEOUT = float(os.environ.get("A11Y_STEP_TIMEOUT", "30"))


class Speech:
    def __init__(self):
        self.offset = 0

    def lines(self):
        try:
            with open(LOG, encoding="utf-8", errors="replace") as f:
                text = f.read()
        except FileNotFoundError:
            return []
        return re.findall(r"SPEECH OUTPUT: '(.*?)'", text)

    def expect(self, pattern, timeout=TIMEOUT):
        """Waits until Orca has said something matching `pattern` after what an earlier
        expect matched."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            said = self.lines()
            for i in range(self.offset, len(said)):
                if re.search(pattern, said[i]):
                    self.offset = i + 1
                    print("Orca:", said[i])
                    return said[i]
            time.sleep(0.1)
        raise AssertionError("Orca did not say /%s/; it said last: %r"
                             % (pattern, self.lines()[self.offset:][-15:]))

    def expect_notice(self, pattern, timeout=TIMEOUT):
        """Waits until Orca has said the notification matching `pattern`, or has passed over it
        for a flood of events (a sanitized build is slow to close the file dialog, whose events
        pile up in Orca's queue): Orca's own limit, which its log tells. Orca drops it in one of
        two ways: it takes the event from its queue and does not process it, or it prunes its
        queue while the event waits there, which it logs only as a prune after the queueing."""
        try:
            return self.expect(pattern, timeout)
        except AssertionError:
            with open(LOG, encoding="utf-8", errors="replace") as f:
                log = f.read()
            skipped = r"OBJECT EVENT: object:state-changed:showing \(1, 0, \[notification \| " + \
                pattern + r"[^\n]*\n(?:[^\n]*\n){0,3}[^\n]*Not processing this event due to flood"
            shown = r" object:state-changed:showing \[notification \| " + pattern
            queued = re.search("Queueing" + shown, log)
            pruned = queued is not None and not re.search("Dequeued" + shown, log) and \
                "Pruning event queue due to flood." in log[queued.end():]
            if not re.search(skipped, log) and not pruned:
                raise
            print("Orca passed over /%s/ for a flood of events (%s)"
                  % (pattern, "pruned from its queue" if pruned else "not processed"))
            return None


def key(*names):
    subprocess.run(["xdotool", "key", "--delay", "80", *names], check=True)


def press_until(speech, name, pattern, tries=5):
    """Presses a key that may be pressed again without harm until Orca says `pattern`: a key
    can come before the turn it is meant for, or be lost while Orca is busy."""
    for attempt in range(tries):
        key(name)
        try:
            return speech.expect(pattern, timeout=5)
        except AssertionError:
            if attempt == tries - 1:
                raise


def open_saved(speech, saved):
    """Loads the game `saved` from the keyboard: the open dialog, a typed name, Enter. The
    first keys may come before the window takes them: they are pressed again."""
    for attempt in range(5):
        key("ctrl+l")
        try:
            speech.expect(r"Název souboru", timeout=5)
            break
        except AssertionError:
            if attempt == 4:
                raise
    subprocess.run(["xdotool", "type", "--delay", "20", saved], check=True)
    key("Return")


def main():
    program = savedgame.private_program(sys.argv[1])
    folder = tempfile.mkdtemp()
    saved = os.path.join(folder, "blizko.sav")
    savedgame.write_near_win(saved, seat4_control=1)
    speech = Speech()
    game = subprocess.Popen([program])
    try:
        # Before any game the board tells how to begin.
        # A loaded machine can take its time to start Orca and the game.
        speech.expect(r"^Hrací plocha panel", timeout=120)
        speech.expect(r"^Začněte příkazem Nová hra")
        open_saved(speech, saved)
        # The board takes the focus with the loaded game. Should Orca have been busy with the
        # closing dialog and let that pass, the cursor steps off and back.
        try:
            speech.expect(r"^\(0,0\) prázdná push button", timeout=10)
        except AssertionError:
            key("Left")
            speech.expect(r"^\(-2,0\) prázdná push button")
            key("Right")
            speech.expect(r"^\(0,0\) prázdná push button")
        # Then the start, and whose turn it is.
        speech.expect_notice(r"Hra byla nahrána\. Na tahu je hráč č\. 1\.", timeout=10)
        # An option of the menu is read with its state once, and says its new state.
        key("alt+m", "Up")
        said = speech.expect(r"Animovat tahy, vypnuto")
        if re.search(r"checked|zaškrt", said):
            raise AssertionError("the state read twice: %r" % said)
        key("Return")
        speech.expect_notice(r"Animovat tahy: zapnuto\.", timeout=10)
        key("alt+m", "Up")
        said = speech.expect(r"Animovat tahy, zapnuto")
        if re.search(r"checked|zaškrt", said):
            raise AssertionError("the state read twice: %r" % said)
        key("Escape", "Escape")
        speech.expect(r"^\(0,0\) prázdná")
        # The cursor walks from the centre to seat 1's piece on (5, 3).
        for k, said in [("Down", r"^\(1,1\) prázdná"), ("Down", r"^\(0,2\) prázdná"),
                        ("Down", r"^\(1,3\) prázdná"), ("Right", r"^\(3,3\) prázdná"),
                        ("Right", r"^\(5,3\) figurka hráče č\. 1")]:
            key(k)
            speech.expect(said)
        key("space")
        speech.expect(r"Figurka vybrána, možných tahů: \d+\.")
        key("Down")
        speech.expect(r"^\(6,4\) prázdná, lze sem táhnout")
        key("Left")
        speech.expect(r"^\(4,4\) prázdná, lze sem táhnout")
        key("Return")
        speech.expect(r"Hráč č\. 1 táhl z \(5,3\) na \(4,4\)\.")
        speech.expect(r"Hráč č\. 4 táhl z \(-?\d+,-?\d+\)( přes .*)? na \(-?\d+,-?\d+\)\.")
        # The person's turn comes a moment after the computer's move is told.
        press_until(speech, "i", r"Na tahu je hráč č\. 1\.")
        press_until(speech, "space", r"Figurka vybrána")
        key("Down")
        speech.expect(r"^\(3,5\) prázdná, lze sem táhnout, domov hráče č\. 4, cíl hráče č\. 1")
        key("Return")
        # The winner's box may open before Orca has spoken the winning move, and Orca then
        # drops what it had queued for the board; the box itself tells the win.
        try:
            speech.expect(r"Hráč č\. 1 táhl z \(4,4\) na \(3,5\)\.", timeout=10)
        except AssertionError:
            print("Orca went straight to the winner's box")
        speech.expect(r"Hráč č\. 1  zvítězil!")
        speech.expect(r"^OK push button")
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
