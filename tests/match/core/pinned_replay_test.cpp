// A seeded play of 600 logic frames at both simulation rates whose match-state
// hash is pinned every 60 frames. Any change of what a match frame computes,
// of the records in the match state or of the random draws shows here.
//
// When the hashes may be re-recorded: only when a change is meant to alter the
// match frame (a new or corrected rule, a record added to the match state, a
// changed draw order), never to make an unexplained difference go away. First
// make sure the other match tests still pass (MatchState tests name the first
// field that differs between two plays) and that the change was meant to
// alter the play from the first failing sample on. Then re-record
// with one command from the source tree:
//     scripts/record_replay_hashes.sh [build-dir]
// which runs this test with KV_RECORD_REPLAY_HASHES set to the path of
// pinned_replay_hashes.inc, rewrites that file and rebuilds; commit the new
// file with the change and say in the message why the play changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "core/random.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_state.h"
#include "match/harness/match_harness.h"

namespace {

constexpr int kPlayFrames = 600;
constexpr int kHashStride = 60;
constexpr std::uint32_t kPlaySeed = 31337;

struct PinnedRun {
  int fps_kind;
  std::uint64_t hashes[kPlayFrames / kHashStride];
};

const PinnedRun kPinned[] = {
#include "match/core/pinned_replay_hashes.inc"
};

// The action codes the play's players go through, by rate kind. Few of the
// game's states are reached by this play: the families' own plays are in
// family_plays_test.cpp. A change of these goes with a change of the hashes.
const char* const kPinnedCodes[] = {"0 7 24 65 67 130 157", "0 7 24 65 67 130 157"};

// The play: open play from a pass out of the centre circle, then the match
// runs on its own (players, officials, ball, rules) for 600 frames. codes,
// when given, collects the action codes of the players frame by frame.
std::vector<std::uint64_t> play(int fps_kind, std::set<int>* codes = nullptr) {
  // The few draws the game makes from its general stream (footstep splashes)
  // start from the program-start state too, whatever ran before.
  reset_random_streams();
  kvtest::reset_match_world(kPlaySeed, fps_kind);
  kvtest::start_open_play();
  MatchPlayer& passer = kvtest::place_player(10, -200.0f, 150.0f, 0x2000);
  kvtest::place_player(9, 1400.0f, 900.0f, 0xc000);
  kvtest::place_player(20, 700.0f, -300.0f, 0xa000);
  kvtest::place_ball(-200.0f, -28.0f, 150.0f);
  kick_ball(&passer, 0x1800, 10000, 4);
  std::vector<std::uint64_t> out;
  for (int frame = 1; frame <= kPlayFrames; ++frame) {
    match_frame();
    if (frame % kHashStride == 0) out.push_back(match_state_hash());
    for (int id = 1; codes && id <= 22; ++id) codes->insert(player_by_id(static_cast<std::uint8_t>(id)).action_state);
  }
  return out;
}

void write_table(const char* path, const std::vector<std::vector<std::uint64_t>>& runs) {
  std::FILE* f = std::fopen(path, "w");
  ASSERT_NE(f, nullptr) << path;
  std::fprintf(f, "// Written by scripts/record_replay_hashes.sh; see pinned_replay_test.cpp.\n");
  for (std::size_t kind = 0; kind < runs.size(); ++kind) {
    std::fprintf(f, "{%zu, {", kind);
    for (std::size_t i = 0; i < runs[kind].size(); ++i)
      std::fprintf(f, "%s0x%016llxull", i ? ", " : "", static_cast<unsigned long long>(runs[kind][i]));
    std::fprintf(f, "}},\n");
  }
  ASSERT_EQ(std::fclose(f), 0);
}

TEST(PinnedReplay, HashEverySixtyFramesMatchesTheRecordingAtBothRates) {
  if (const char* path = std::getenv("KV_RECORD_REPLAY_HASHES")) {
    write_table(path, {play(0), play(1)});
    GTEST_SKIP() << "recorded the pinned hashes into " << path;
  }
  ASSERT_EQ(std::size(kPinned), 2u);
  for (const PinnedRun& pinned : kPinned) {
    std::set<int> codes;
    const std::vector<std::uint64_t> got = play(pinned.fps_kind, &codes);
    std::string visited;
    for (int code : codes) visited += (visited.empty() ? "" : " ") + std::to_string(code);
    std::cout << "rate kind " << pinned.fps_kind << ": action codes {" << visited << "}\n";
    EXPECT_EQ(visited, kPinnedCodes[pinned.fps_kind]) << "rate kind " << pinned.fps_kind;
    ASSERT_EQ(got.size(), std::size(pinned.hashes));
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (got[i] == pinned.hashes[i]) continue;
      ADD_FAILURE() << "rate kind " << pinned.fps_kind << ": hash after frame " << (i + 1) * kHashStride
                    << " differs from the recording (0x" << std::hex << got[i] << " vs 0x" << pinned.hashes[i]
                    << "); if the match frame was changed on purpose, re-record as the comment at the "
                       "top of this file says";
      break;
    }
  }
}

// The recording is of one deterministic play: the same seed again gives the
// same samples, and the two rates give different plays.
TEST(PinnedReplay, ThePlayRepeatsAndTheRatesDiffer) {
  const std::vector<std::uint64_t> a = play(0);
  EXPECT_EQ(play(0), a);
  EXPECT_NE(play(1), a);
  EXPECT_NE(a.front(), a.back());
}

}  // namespace
