#!/usr/bin/env python3
"""Each family reads the shared work fields of MatchPlayer through its own
field map, a header named <family>_fields.h in the family's folder.

An accessor is a one-line function of a MatchPlayer whose whole body returns
one of its fields (by reference or value, maybe cast or indexed), also when
it is defined under a qualified name (names::accessor) away from its
declaration. Outside the
field maps the accessors that remain are counted per file in
field_maps_allow.txt ("file count" a line). That list may only shrink: a file
with more accessors than it lists fails, and so does a line that lists more
than the file still has, so a moved accessor is also taken off the list.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "src")
ALLOW = os.path.join(ROOT, "scripts", "field_maps_allow.txt")

HEAD = re.compile(
    r"^\s*(?:(?:inline|static|constexpr|\[\[nodiscard\]\])\s+)*[\w:<>]+(?:\s*[&*])?\s+((?:\w+::)*\w+)\s*\(\s*"
    r"(?:const\s+)?MatchPlayer\s*[*&]\s*(\w+)\s*\)\s*(?:const\s*)?\{\s*return\s+([^;]*);\s*\}")


def is_field_read(var, body):
    return re.fullmatch(
        r"(?:static_cast<[\w:]+>\()?(?:\*\s*reinterpret_cast<[^>]+>\(\s*&\s*)?" + var +
        r"\s*(?:->|\.)\s*\w+(?:\[\s*\d+\s*\])?\s*\)?\)?", body.strip()) is not None


def accessors():
    found = {}
    for dirpath, _, files in os.walk(os.path.join(SRC, "match")):
        for fn in sorted(files):
            if not fn.endswith((".h", ".cpp")) or fn.endswith("_fields.h"):
                continue
            full = os.path.join(dirpath, fn)
            rel = os.path.relpath(full, SRC)
            with open(full, encoding="utf-8", errors="replace") as f:
                for n, text in enumerate(f, 1):
                    m = HEAD.match(text)
                    if m and is_field_read(m.group(2), m.group(3)):
                        found.setdefault(rel, []).append((n, m.group(1)))
    return found


def read_allow():
    allowed = {}
    if os.path.exists(ALLOW):
        with open(ALLOW) as f:
            for line in f:
                line = line.split("#", 1)[0].split()
                if line:
                    allowed[line[0]] = int(line[1])
    return allowed


def main():
    found = accessors()
    allowed = read_allow()
    errors = []
    for rel, items in sorted(found.items()):
        limit = allowed.get(rel, 0)
        if len(items) > limit:
            for n, name in items:
                errors.append(f"src/{rel}:{n}: accessor '{name}' of a MatchPlayer field outside "
                              "the family field maps (move it into its family's <family>_fields.h)")
    rel_counts = {rel: len(items) for rel, items in found.items()}
    for rel, limit in sorted(allowed.items()):
        if rel_counts.get(rel, 0) < limit:
            errors.append(f"{os.path.relpath(ALLOW, ROOT)}: '{rel} {limit}' but the file has "
                          f"{rel_counts.get(rel, 0)}: lower the count (or take the line off)")
    for e in errors:
        print(e)
    if errors:
        print(f"field maps: {len(errors)} problem(s)")
        return 1
    print(f"field maps: ok ({sum(allowed.values())} accessors left outside the field maps "
          f"in {len(allowed)} files)")
    return 0


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--list":
        for rel, items in sorted(accessors().items()):
            print(rel, len(items))
        sys.exit(0)
    sys.exit(main())
