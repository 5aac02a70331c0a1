"""A small AT-SPI client for the accessibility tests, over python3-pyatspi.

The event loop of AT-SPI runs in the main thread; the test's steps run in a thread of their
own and reach the accessible objects only through Client.call, which runs a function in the
loop's thread: libatspi is not made for several threads. What the program announces (a
notification appearing), where the focus goes and the boxes that open are collected from the
events as plain strings."""

import os
import queue
import subprocess
import sys
import threading
import time
import traceback

import pyatspi
from gi.repository import GLib

import savedgame

STEP_TIMEOUT = float(os.environ.get("A11Y_STEP_TIMEOUT", "30"))


class TestFailure(Exception):
    pass


def is_hole(x, y):
    if (x + y) % 2:
        return False
    ax = abs(x)
    return (y <= 4 and ax <= y + 8) or (y >= -4 and ax <= 8 - y)


def reading_order():
    return [(x, y) for y in range(-8, 9) for x in range(-12, 13) if is_hole(x, y)]


def keys(*names, delay=60):
    subprocess.run(["xdotool", "key", "--delay", str(delay), *names], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)


def _labels_under(obj, depth=0):
    found = []
    if obj is None or depth > 6:
        return found
    try:
        if obj.getRoleName() == "label" and obj.name:
            found.append(obj.name)
        for i in range(obj.childCount):
            found += _labels_under(obj.getChildAtIndex(i), depth + 1)
    except Exception:
        pass
    return found


class Client:
    def __init__(self, program, log=print):
        self.source = program
        self.program = savedgame.private_program(program)
        self.log = log
        self.events = queue.Queue()
        self.seen = []  # every event kept, for the failure report
        self.process = None
        self.failed = None
        # The name changes too, as a screen reader listens to them: libatspi keeps the names it
        # has read and forgets one when its change is told.
        pyatspi.Registry.registerEventListener(self._on_event, "focus:",
                                               "object:state-changed:showing",
                                               "object:property-change:accessible-name")

    # ---- in the loop's thread ----------------------------------------------------------------

    def _on_event(self, event):
        try:
            source = event.source
            app = source.getApplication()
            if app is None or app.name != "orvanta":
                return
            role = source.getRoleName()
            if event.type.startswith("object:state-changed:showing"):
                if role == "notification" and event.detail1:
                    self._put(("say", source.name))
            elif event.type.startswith("focus"):
                window = source
                while window is not None and window.getRoleName() not in (
                        "alert", "dialog", "frame"):
                    window = window.parent
                labels = _labels_under(window) if window is not None and \
                    window.getRoleName() != "frame" else []
                self._put(("focus", role, source.name, labels))
        except Exception as e:  # a vanished object: nothing to learn from it
            self._put(("error", repr(e)))

    def _put(self, item):
        self.seen.append(item)
        self.events.put(item)

    # ---- in the test's thread ----------------------------------------------------------------

    def call(self, function):
        result = queue.Queue()

        def run():
            try:
                result.put((True, function()))
            except Exception as e:
                result.put((False, e))
            return False

        GLib.idle_add(run)
        ok, value = result.get(timeout=STEP_TIMEOUT)
        if not ok:
            raise value
        return value

    def expect(self, what, match, timeout=STEP_TIMEOUT):
        """Waits for an event of kind `what` ("say" or "focus") for which match(event) holds;
        the events before it are dropped. Returns the event."""
        end = time.monotonic() + timeout
        while True:
            left = end - time.monotonic()
            if left <= 0:
                raise TestFailure("no %s event as expected; the last events: %r"
                                  % (what, self.seen[-12:]))
            try:
                item = self.events.get(timeout=left)
            except queue.Empty:
                continue
            if item[0] == what and match(item):
                return item

    def expect_said(self, text, timeout=STEP_TIMEOUT):
        return self.expect("say", lambda e: e[1] == text, timeout)

    def expect_focus(self, prefix, timeout=STEP_TIMEOUT):
        return self.expect("focus", lambda e: (e[2] or "").startswith(prefix), timeout)

    def menu_command(self, opener, letter, item, tries=3):
        """Chooses a menu's item by access keys and waits for the item to be reached. A window
        manager that hands the focus back late after a box has closed closes a menu just
        opened; the keys are then pressed again."""
        for attempt in range(1, tries + 1):
            keys(opener, letter)
            try:
                return self.expect_focus(item, STEP_TIMEOUT if attempt == tries else 5)
            except TestFailure:
                if attempt == tries:
                    raise
                print("the menu closed before %r: again" % item, flush=True)

    def drain(self):
        while not self.events.empty():
            self.events.get_nowait()

    def find(self, wanted):
        """The first accessible object of the game for which `wanted(obj)` holds, or None; the
        walk does not go into objects of many children (the board's holes, a table's cells)."""
        def search():
            desktop = pyatspi.Registry.getDesktop(0)
            for app in desktop:
                if app is None or app.name != "orvanta":
                    continue
                todo = [app]
                while todo:
                    obj = todo.pop()
                    if obj is None:  # a dialog that has just closed
                        continue
                    if wanted(obj):
                        return obj
                    if obj.childCount <= 20:
                        todo += [obj.getChildAtIndex(i) for i in range(obj.childCount)]
            return None
        return self.call(search)

    def find_board(self):
        return self.find(lambda obj: obj.name == "Hrací plocha" and obj.childCount == 121)

    def hole_names(self):
        board = self.find_board()
        if board is None:
            raise TestFailure("no accessible board named Hrací plocha with 121 holes")
        return self.call(lambda: [board.getChildAtIndex(i).name for i in range(121)])

    # ---- running ------------------------------------------------------------------------------

    def restart_program(self):
        """Ends the game and starts a fresh copy in a folder of its own (nothing of the ended
        game is offered again)."""
        self.process.kill()
        self.process.wait()
        self.program = savedgame.private_program(self.source, fresh=True)
        self.drain()
        self.start_program()

    def start_program(self):
        self.process = subprocess.Popen([self.program])
        # The board has the focus from the start; before a game it has no cursor.
        self.expect("focus", lambda e: e[2] == "Hrací plocha", timeout=60)

    def run(self, scenario):
        def steps():
            try:
                self.start_program()
                scenario(self)
            except Exception as e:
                self.failed = e
                traceback.print_exc()
            finally:
                GLib.idle_add(lambda: pyatspi.Registry.stop() and False)

        # Gives up on a loop that hangs whatever happens.
        GLib.timeout_add_seconds(int(os.environ.get("A11Y_TEST_TIMEOUT", "400")),
                                 lambda: (self._timeout(), False)[1])
        thread = threading.Thread(target=steps, daemon=True)
        thread.start()
        pyatspi.Registry.start()
        thread.join(timeout=5)
        if self.process is not None:
            self.process.kill()
            self.process.wait()
        if self.failed is not None:
            print("FAILED:", self.failed, file=sys.stderr)
            return 1
        print("passed")
        return 0

    def _timeout(self):
        self.failed = TestFailure("the test ran out of time")
        pyatspi.Registry.stop()
