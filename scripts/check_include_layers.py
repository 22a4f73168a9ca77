#!/usr/bin/env python3
"""Every #include "..." in src/ must point down (or across) the layer list below.

The few upward edges that remain are listed in include_layers_allow.txt, one
"from-file -> included-file" a line. That list may only shrink: an upward
include that is not on it fails the check, and a line on it that no longer
matches an include fails too, so a fixed edge is also taken off the list.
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

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "src")
ALLOW = os.path.join(ROOT, "scripts", "include_layers_allow.txt")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    best, best_len = None, -1
    for i, names in enumerate(LAYERS):
        for name in names:
            if (path == name or path.startswith(name + "/")) and len(name) > best_len:
                best, best_len = i, len(name)
    return best


def main():
    allowed = set()
    if os.path.exists(ALLOW):
        with open(ALLOW) as f:
            for line in f:
                line = line.split("#", 1)[0].strip()
                if line:
                    allowed.add(tuple(s.strip() for s in line.split("->")))
    seen_allowed = set()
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
            with open(full, encoding="utf-8", errors="replace") as f:
                for n, text in enumerate(f, 1):
                    m = INCLUDE.match(text)
                    if not m:
                        continue
                    target = m.group(1)
                    if not os.path.exists(os.path.join(SRC, target)):
                        continue  # a local include of the same folder
                    theirs = layer_of(target)
                    if theirs is None or theirs <= own:
                        continue
                    if (rel, target) in allowed:
                        seen_allowed.add((rel, target))
                        continue
                    errors.append(f"src/{rel}:{n}: includes {target}, a layer above it")
    for edge in sorted(allowed - seen_allowed):
        errors.append(f"{os.path.relpath(ALLOW, ROOT)}: '{edge[0]} -> {edge[1]}' no longer "
                      "exists or no longer points up: take it off the list")
    for e in errors:
        print(e)
    if errors:
        print(f"include layers: {len(errors)} problem(s)")
        return 1
    print(f"include layers: ok ({len(allowed)} allowed upward edges left)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
