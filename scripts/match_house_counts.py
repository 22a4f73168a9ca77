#!/usr/bin/env python3
"""House counts of src/match, for the notes of the house-keeping issues:
files per folder, bare code numbers (check_literals.py), accessors outside
the field maps (check_field_maps.py), one-line helpers defined under one
name in more than one file, constant names defined in more than one file
with different values, and the five largest functions (lines, by braces).
Usage: match_house_counts.py [ROOT] [-v]  (-v lists the names)."""
import os, re, sys, subprocess, collections
args = [a for a in sys.argv[1:] if not a.startswith('-')]
root = args[0] if args else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
M = os.path.join(root, 'src', 'match')
files = []
for dp, _, fs in os.walk(M):
    for f in fs:
        if f.endswith(('.h', '.cpp')): files.append(os.path.join(dp, f))
per = collections.Counter(os.path.relpath(os.path.dirname(f), os.path.join(root, 'src')) for f in files)
print('files per folder:')
for k in sorted(per): print(f'  {k}: {per[k]}')
for s in ('check_literals.py', 'check_field_maps.py'):
    out = subprocess.run([sys.executable, os.path.join(root, 'scripts', s)], capture_output=True, text=True).stdout.strip().splitlines()
    print(s, '->', out[-1] if out else '')
def strip(t):
    t = re.sub(r'/\*.*?\*/', '', t, flags=re.S)
    return re.sub(r'//[^\n]*', '', t)
one = re.compile(r'^\s*(?:inline\s+|static\s+|constexpr\s+|\[\[nodiscard\]\]\s+)*[\w:<>]+[&*]?\s+[&*]?(\w+)\s*\(([^;{}]*)\)\s*(?:const\s*)?\{\s*return\s+([^;]*);\s*\}\s*$', re.M)
helpers = collections.defaultdict(set)
consts = collections.defaultdict(dict)
cdef = re.compile(r'^\s*(?:inline\s+)?(?:static\s+)?constexpr\s+[\w:<>]+\s+(k\w+)\s*(?:\[[^\]]*\])?\s*=\s*([^;]+);', re.M)
for f in files:
    t = strip(open(f, encoding='utf-8', errors='replace').read())
    rel = os.path.relpath(f, os.path.join(root, 'src'))
    for m in one.finditer(t):
        if m.group(1) in ('if', 'while', 'for', 'switch', 'return'): continue
        helpers[m.group(1)].add(rel)
    for m in cdef.finditer(t):
        consts[m.group(1)][rel] = re.sub(r'\s+', '', m.group(2))
rep = {k: v for k, v in helpers.items() if len(v) > 1}
print(f'repeated one-line helper names: {len(rep)} names, {sum(len(v) for v in rep.values())} copies')
multi = {k: v for k, v in consts.items() if len(v) > 1}
diff = {k: v for k, v in multi.items() if len(set(v.values())) > 1}
print(f'constant names in more than one file: {len(multi)}; with different values: {len(diff)}')
if '-v' in sys.argv:
    for k in sorted(rep, key=lambda k: -len(rep[k])): print('  helper', k, len(rep[k]))
    for k in sorted(diff): print('  const', k, sorted(set(diff[k].values())))
# largest functions: brace matching on top-level function bodies
sizes = []
fhead = re.compile(r'^[\w:<>,\s\*&\[\]]*?\b([\w:~]+)\s*\([^;{}]*\)\s*(?:const\s*)?(?:noexcept\s*)?\{', re.M)
for f in files:
    if not f.endswith('.cpp'): continue
    t = strip(open(f, encoding='utf-8', errors='replace').read())
    for m in fhead.finditer(t):
        if m.start() and t[m.start()-1] != '\n': continue
        if t[m.start()] in ' \t}': continue
        name = m.group(1)
        if name in ('if', 'for', 'while', 'switch', 'namespace'): continue
        i = m.end(); depth = 1
        while depth and i < len(t):
            c = t[i]
            if c == '{': depth += 1
            elif c == '}': depth -= 1
            i += 1
        lines = t.count('\n', m.start(), i) + 1
        sizes.append((lines, name, os.path.relpath(f, os.path.join(root, 'src'))))
sizes.sort(reverse=True)
print('largest functions:')
for l, n, f in sizes[:5]: print(f'  {l} {n} ({f})')
