"""Reading a game run's printed log in the end-to-end checks."""
import sys


def log_lines(path):
    """The lines the game printed, without their line ends."""
    with open(path, errors="replace") as f:
        return [l.rstrip("\n") for l in f]


def check(ok, what):
    """Ends the check with a failure naming what was wrong."""
    if not ok:
        print("FAIL:", what)
        sys.exit(1)
