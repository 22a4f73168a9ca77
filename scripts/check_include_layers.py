#!/usr/bin/env python3
"""Every #include "..." in src/ must point down (or across) the layer list below.

The few upward edges that remain are listed in include_layers_allow.txt, one
"from-file -> included-file" a line. That list may only shrink: an upward
include that is not on it fails the check, and a line on it that no longer
matches an include fails too, so a fixed edge is also taken off the list.

Inside match/ the families form sub-layers of their own (MATCH_LAYERS); the
upward edges between them are listed in match_layers_allow.txt, which follows
the same shrink-only rule.
"""
import os
import re
import sys

# Bottom to top. Folders on one line form one layer and may include each
# other; a folder not named here takes the layer of its nearest parent.
LAYERS = [
    ["platform"],
    ["core"],
    ["filesys", "sound", "graphics/device"],
    ["graphics/data", "graphics/renderer", "graphics/movie"],
    ["graphics/characters", "ui2d"],
    ["match"],
    ["presentation", "modes", "frontend", "shell/console"],
    ["shell", "main.cpp"],
]

# The sub-layers inside match/, bottom to top, by the same rules.
MATCH_LAYERS = [
    ["match/core"],
    ["match/motion"],
    ["match/actions", "match/keeper"],
    ["match/ai"],
    ["match/setpieces"],
    ["match/scenes"],
]

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "src")
ALLOW = os.path.join(ROOT, "scripts", "include_layers_allow.txt")
MATCH_ALLOW = os.path.join(ROOT, "scripts", "match_layers_allow.txt")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path, layers=LAYERS):
    best, best_len = None, -1
    for i, names in enumerate(layers):
        for name in names:
            if (path == name or path.startswith(name + "/")) and len(name) > best_len:
                best, best_len = i, len(name)
    return best


def read_allow(path):
    allowed = set()
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                line = line.split("#", 1)[0].strip()
                if line:
                    allowed.add(tuple(s.strip() for s in line.split("->")))
    return allowed


def main():
    allowed = read_allow(ALLOW)
    match_allowed = read_allow(MATCH_ALLOW)
    seen_allowed = set()
    seen_match = set()
    errors = []
    for dirpath, _, files in os.walk(SRC):
        for fn in sorted(files):
            if not fn.endswith((".h", ".cpp")):
                continue
            full = os.path.join(dirpath, fn)
            rel = os.path.relpath(full, SRC)
            own = layer_of(rel)
            if own is None:
                errors.append(f"{rel}: folder is in no layer (add it to LAYERS)")
                continue
            own_sub = layer_of(rel, MATCH_LAYERS)
            if rel.startswith("match/") and own_sub is None:
                errors.append(f"{rel}: folder is in no match sub-layer (add it to MATCH_LAYERS)")
                continue
            with open(full, encoding="utf-8", errors="replace") as f:
                for n, text in enumerate(f, 1):
                    m = INCLUDE.match(text)
                    if not m:
                        continue
                    target = m.group(1)
                    if not os.path.exists(os.path.join(SRC, target)):
                        continue  # a local include of the same folder
                    theirs = layer_of(target)
                    if theirs == own and own_sub is not None:
                        theirs_sub = layer_of(target, MATCH_LAYERS)
                        if theirs_sub is None or theirs_sub <= own_sub:
                            continue
                        if (rel, target) in match_allowed:
                            seen_match.add((rel, target))
                            continue
                        errors.append(f"src/{rel}:{n}: includes {target}, a match sub-layer above it")
                        continue
                    if theirs is None or theirs <= own:
                        continue
                    if (rel, target) in allowed:
                        seen_allowed.add((rel, target))
                        continue
                    errors.append(f"src/{rel}:{n}: includes {target}, a layer above it")
    for edge in sorted(allowed - seen_allowed):
        errors.append(f"{os.path.relpath(ALLOW, ROOT)}: '{edge[0]} -> {edge[1]}' no longer "
                      "exists or no longer points up: take it off the list")
    for edge in sorted(match_allowed - seen_match):
        errors.append(f"{os.path.relpath(MATCH_ALLOW, ROOT)}: '{edge[0]} -> {edge[1]}' no longer "
                      "exists or no longer points up: take it off the list")
    for e in errors:
        print(e)
    if errors:
        print(f"include layers: {len(errors)} problem(s)")
        return 1
    print(f"include layers: ok ({len(allowed)} allowed upward edges left, "
          f"{len(match_allowed)} inside match)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
