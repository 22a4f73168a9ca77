#!/usr/bin/env python3
"""Pitch values and pi have one home each; nobody writes them again.

Pitch values live in src/match/core/pitch.h, pi and the constants made from
it in src/platform/math_constants.h. This check fails on such a literal
anywhere else in the code (src/, tools/, bench/, fuzz/; comments are
skipped). Tests may write the numbers they check against.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DIRS = ["src", "tools", "bench", "fuzz"]
HOMES = {"src/match/core/pitch.h", "src/platform/math_constants.h"}

PATTERNS = [
    # Goal line, touch line, penalty box front and side: in any spelling.
    ("pitch value", re.compile(r"(?<![\w.])(13465|8729|9241|5160)(\.0*)?f?(?![\w.])")),
    # Post and crossbar: written as floats (the plain integers are motion ids).
    ("pitch value", re.compile(r"(?<![\w.])(911|596)\.0*f?(?![\w.])")),
    ("pi", re.compile(r"(?<![\w.])(3\.14159|6\.28318|1\.570796|0\.0174532)\d*")),
    ("pi", re.compile(r"\bM_PI(_2|_4)?\b")),
]


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return [re.sub(r"//.*", "", line) for line in text.split("\n")]


def main():
    errors = []
    for top in DIRS:
        for dirpath, _, files in os.walk(os.path.join(ROOT, top)):
            for fn in sorted(files):
                if not fn.endswith((".h", ".cpp")):
                    continue
                rel = os.path.relpath(os.path.join(dirpath, fn), ROOT)
                if rel in HOMES:
                    continue
                with open(os.path.join(ROOT, rel), encoding="utf-8", errors="replace") as f:
                    lines = strip_comments(f.read())
                for n, line in enumerate(lines, 1):
                    for what, rx in PATTERNS:
                        m = rx.search(line)
                        if m:
                            errors.append(f"{rel}:{n}: {what} literal '{m.group(0)}' "
                                          "(take it from its home header)")
    for e in errors:
        print(e)
    if errors:
        print(f"literals: {len(errors)} problem(s)")
        return 1
    print("literals: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
