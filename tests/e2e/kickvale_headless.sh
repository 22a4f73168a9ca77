#!/usr/bin/env bash
# Runs the game executable headless as a player would start it:
#   1. without an installation it shows the installation message and exits 0;
#   2. installed, it runs its main loop until told to close, then shuts down
#      and exits 0 with no fatal message.
# Usage: kickvale_headless.sh <kickvale> [<kvdatagen>]
set -u
game="$1"
datagen="${2:-}"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/e2e_install.sh"
fail() { echo "FAIL: $*"; cat "$work/out" 2>/dev/null; exit 1; }

"$game" > "$work/out" 2>&1
code=$?
[ "$code" -eq 0 ] || fail "not installed: exit code $code"
grep -q "The game is not properly installed." "$work/out" || fail "no installation message"

e2e_install || fail "data generation"

"$game" > "$work/out" 2>&1 &
pid=$!
# The game prints its ready line once the main loop has drawn a frame; a
# close request sent before that would end the process unhandled. On a busy
# machine start-up can take a while.
ready=0
for _ in $(seq 1 600); do
  grep -q "^kickvale: main loop running" "$work/out" 2>/dev/null && { ready=1; break; }
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null || fail "the game ended on its own"
[ "$ready" -eq 1 ] || { kill -KILL "$pid"; fail "no ready line within 60 s"; }
kill -TERM "$pid"
for _ in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  kill -KILL "$pid"
  fail "the game did not close on request"
fi
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "installed run: exit code $code"
grep -qi "fatal" "$work/out" && fail "fatal message"
echo "kickvale headless: 2 passed, 0 failed"
exit 0
