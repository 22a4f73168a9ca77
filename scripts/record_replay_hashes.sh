#!/usr/bin/env bash
# Re-records the pinned replay hashes (tests/match/core/pinned_replay_hashes.inc)
# and the pinned family plays (tests/match/core/family_plays.inc) after a
# change that is meant to alter the match frame; see the comment at the top
# of tests/match/core/pinned_replay_test.cpp for when that is right.
# Usage: scripts/record_replay_hashes.sh [build-dir]
# KV_BUILD_JOBS limits the build's parallel jobs (the build tool's own default
# when unset).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
jobs=()
if [[ -n "${KV_BUILD_JOBS:-}" ]]; then jobs=(--parallel "$KV_BUILD_JOBS"); fi
cmake --build "$build" --target test_match_core "${jobs[@]}"
KV_RECORD_REPLAY_HASHES="$PWD/tests/match/core/pinned_replay_hashes.inc" \
  "$build/tests/test_match_core" --gtest_filter='PinnedReplay.HashEverySixtyFramesMatchesTheRecordingAtBothRates'
KV_RECORD_FAMILY_PLAYS="$PWD/tests/match/core/family_plays.inc" \
  "$build/tests/test_match_core" --gtest_filter='FamilyPlays.EachPlayEndsVisitingItsPinnedCodesWithItsPinnedHashAtBothRates'
cmake --build "$build" --target test_match_core "${jobs[@]}"
"$build/tests/test_match_core" --gtest_filter='PinnedReplay.*:FamilyPlays.*'
git --no-pager diff --stat -- tests/match/core/pinned_replay_hashes.inc tests/match/core/family_plays.inc
