#!/usr/bin/env python3
"""Pitch values and pi have one home each; nobody writes them again.

Pitch values live in src/match/core/pitch.h, pi and the constants made from
it in src/platform/math_constants.h. This check fails on such a literal
anywhere else in the code (src/, tools/, bench/, fuzz/; comments are
skipped). Tests may write the numbers they check against.

It also counts the bare numbers the match code still writes for its codes:
action states and sub-states entered (enter_state), written and compared,
and ball states set and compared. The names are in
src/match/core/action_codes.h and the families' headers. The counts are
pinned in BARE_CODES_PIN; they may only fall: a count above its pin fails,
and so does a count below it, until the pin is lowered to match.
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


# What counts as a bare code number, in src/ (comments skipped).
BARE_CODES = [
    ("action state entered", re.compile(r"\benter_state\(\s*[^,()]+,\s*\d+\b")),
    ("action state written", re.compile(r"\baction_state\s*=\s*\d+\b")),
    ("action state compared", re.compile(r"\baction_state\s*(?:==|!=|>=|<=|<|>)\s*\d+\b")),
    ("sub-state entered", re.compile(r"\benter_state\(\s*[^,()]+,\s*[^,()]+,\s*\d+\s*\)")),
    ("sub-state written", re.compile(r"\bsub_state\s*=\s*\d+\b")),
    ("sub-state compared", re.compile(r"\bsub_state\s*(?:==|!=|>=|<=|<|>)\s*\d+\b")),
    ("ball state set", re.compile(r"\bset_ball_state\(\d+\)")),
    ("ball state compared", re.compile(r"\bg_ball\.state\s*(?:==|!=)\s*\d+\b")),
]
# A name of the other kind: an action state given a ball state's name or the
# other way round (the two share numbers, so the compiler takes either).
WRONG_KIND = [
    ("ball state name for an action state",
     re.compile(r"\b(?:enter_state|to_state)\(\s*[^,()]+,\s*kBall\w+|\baction_state\s*(?:==|!=|=)\s*kBall\w+")),
    ("action state name for a ball state",
     re.compile(r"\bset_ball_state\(\s*kAct\w+|\bg_ball\.state\s*(?:==|!=|=)\s*kAct\w+")),
]

BARE_CODES_PIN = {
    "action state entered": 0,
    "action state written": 0,
    "action state compared": 0,
    "sub-state entered": 0,
    "sub-state written": 1,
    "sub-state compared": 14,
    "ball state set": 0,
    "ball state compared": 0,
}


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return [re.sub(r"//.*", "", line) for line in text.split("\n")]


def main():
    errors = []
    bare = {what: 0 for what, _ in BARE_CODES}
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
                # The front end's screens keep sub-states of their own, not the
                # match's codes.
                if top == "src" and not rel.startswith(os.path.join("src", "frontend")):
                    for n, line in enumerate(lines, 1):
                        for what, rx in WRONG_KIND:
                            m = rx.search(line)
                            if m:
                                errors.append(f"{rel}:{n}: {what}: '{m.group(0)}'")
                    for line in lines:
                        for what, rx in BARE_CODES:
                            bare[what] += len(rx.findall(line))
                for n, line in enumerate(lines, 1):
                    for what, rx in PATTERNS:
                        m = rx.search(line)
                        if m:
                            errors.append(f"{rel}:{n}: {what} literal '{m.group(0)}' "
                                          "(take it from its home header)")
    for what, count in bare.items():
        pin = BARE_CODES_PIN.get(what, 0)
        if count > pin:
            errors.append(f"bare codes: {count} of '{what}' (pinned {pin}): use the names of "
                          "match/core/action_codes.h and the family headers")
        elif count < pin:
            errors.append(f"bare codes: '{what}' fell to {count} (pinned {pin}): lower its pin in "
                          "scripts/check_literals.py")
    for e in errors:
        print(e)
    if errors:
        print(f"literals: {len(errors)} problem(s)")
        return 1
    print(f"literals: ok ({sum(bare.values())} bare code numbers left)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
