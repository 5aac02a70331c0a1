#!/usr/bin/python3
"""Runs Orca (/usr/bin/orca) with its debug file written line by line, so that a test can read
what Orca says while it runs: Orca opens the file with Python's default block buffering.
  orca-logging-at-once.py ORCA-ARGUMENTS... --debug-file FILE"""

import builtins
import runpy
import sys

debug_file = sys.argv[sys.argv.index("--debug-file") + 1]
plain_open = builtins.open


def open_line_buffered(file, mode="r", buffering=-1, *args, **kwargs):
    if file == debug_file and "w" in mode and "b" not in mode:
        buffering = 1
    return plain_open(file, mode, buffering, *args, **kwargs)


builtins.open = open_line_buffered
sys.argv[0] = "/usr/bin/orca"
runpy.run_path("/usr/bin/orca", run_name="__main__")
