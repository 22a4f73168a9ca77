// Keepers in whole computer-against-computer matches at both rates: shots
// struck into the running match wide of a keeper, toward a corner of his
// goal, send him into the save decision's dives; every dive is over within
// four seconds (the dive, the landing and the get-up), the match plays on
// to its end, and the same seed plays the same match twice.
//
// A computer match brings a dive only now and then (shots are few, and most
// near the keeper are gathered or met without one), so which seeds of a
// short match bring one moves with every change of play. The shots struck
// here bring the situation into any match, on frames the match itself
// decides: a loose ball in open play with a keeper set in his positioning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/harness/match_observer.h"
#include "match/harness/seed_scan.h"
#include "match/harness/shot_scenario.h"
#include "match/keeper/keeper_fields.h"

namespace {

// The goal the struck shots go at (whichever keeper guards it, since the
// sides change ends at half-time) and where they are struck from.
constexpr float kLineX = -13465.0f;
constexpr float kShotX = -10400.0f;
// A keeper farther off his line than this, or farther across his goal than
// kOffTheMiddle, runs across in his side step to a shot struck from there
// (toward the far corner) instead of diving for it. Set at the point his
// positioning keeps, he stands up to some 800 off his line and dives from
// there.
constexpr float kOffTheLine = 800.0f;
constexpr float kOffTheMiddle = 400.0f;
// He stands at the point he keeps when within this of it.
constexpr float kSetRange = 128.0f;
// Where the ball crosses the line: this far beside the keeper, toward the
// middle of the goal (so it stays inside the goal mouth wherever he stands
// in it), at hip height, at a dive's speed.
constexpr float kCornerZ = 720.0f;
constexpr float kHipHeight = 230.0f;
constexpr std::int32_t kShotSpeed = 0x6000;
// Open play between two struck shots, in seconds; a match strikes at most
// this many.
constexpr int kSecondsBetweenShots = 8;
constexpr int kMostShots = 24;

struct DiveFigures {
  int struck = 0;                         // shots struck into the match
  int dives = 0;                          // a keeper entered a dive state
  std::uint32_t longest_dive_frames = 0;  // the longest stay in a dive and the landing after it
  std::uint64_t end_hash = 0;
  bool ended = false;
};

bool diving(std::uint8_t s) {
  return s == kActKeeperDiveMiddle || s == kActKeeperDiveHigh || s == kActKeeperDiveLow;
}

// The keeper set in his positioning in front of the goal the shots go at,
// or none. Set: at the point he keeps. Through his reaction to a shot he
// holds that point, so a shot struck while he is on his way to another
// (the ball was elsewhere a frame before) finds him still going there.
MatchPlayer* keeper_at_shot_goal() {
  for (const std::uint8_t id : {kKeeperIdSide0, kKeeperIdSide1}) {
    MatchPlayer& k = player_by_id(id);
    const float dx = k.x - static_cast<float>(keeper_fields::kept_x(&k));
    const float dz = k.z - static_cast<float>(keeper_fields::kept_z(&k));
    if (k.action_state == kActKeeperPosition && k.x < kLineX + kOffTheLine && std::fabs(k.z) < kOffTheMiddle &&
        dx * dx + dz * dz <= kSetRange * kSetRange)
      return &k;
  }
  return nullptr;
}

// Strikes a shot past the keeper toward the far side of his goal, as an
// opponent's shot, when the ball is loose in open play.
bool strike_when_loose() {
  if (get_game_state(1) != kSituationOpenPlay || g_ball_play.ball_owner != 0 || g_ball_play.ball_controller != 0 ||
      g_ball.m.flight_state == kBallHeld)
    return false;
  MatchPlayer* k = keeper_at_shot_goal();
  if (!k) return false;
  const float side = k->z + (k->z > 0.0f ? -kCornerZ : kCornerZ);
  kvtest::strike_through_line({.from_x = kShotX, .from_z = side * 0.3f, .line_x = kLineX, .side = side,
                               .height = kHipHeight, .speed = kShotSpeed, .lowest_vertical_speed = -16000.0f});
  const std::uint8_t shooter = side_of_id(k->id) == 0 ? kKeeperIdSide1 + 8 : kKeeperIdSide0 + 8;
  record_ball_touch(shooter);
  set_ball_state(kBallShot);
  g_loose_ball.frames_since_touch = 1.0f;
  return true;
}

DiveFigures play(std::uint32_t seed, int rate, int minutes) {
  kvtest::MatchObserver observer(kvtest::setup_observed_match(seed, rate, minutes));
  DiveFigures f;
  std::uint32_t frames[2] = {};
  bool was_diving[2] = {};
  int open_play_frames = 0;
  for (;;) {
    const bool more = observer.step();
    // A replay shows the figures again; it is no part of a dive's stay.
    const bool replay = get_game_state(1) == kSituationReplay || get_game_state(1) == kSituationHighlights;
    for (int side = 0; side < 2 && !replay; ++side) {
      const MatchPlayer& k = player_by_id(side == 0 ? kKeeperIdSide0 : kKeeperIdSide1);
      const bool dive = diving(k.action_state);
      if (dive && !was_diving[side]) ++f.dives;
      // The dive and its landing count as one stay.
      const bool down = dive || (frames[side] != 0 && k.action_state == kActKeeperLanding);
      frames[side] = down ? frames[side] + 1 : 0;
      f.longest_dive_frames = std::max(f.longest_dive_frames, frames[side]);
      was_diving[side] = dive;
    }
    if (!more) break;
    if (get_game_state(1) == kSituationOpenPlay) ++open_play_frames;
    if (f.struck < kMostShots && open_play_frames >= kSecondsBetweenShots * rate && strike_when_loose()) {
      ++f.struck;
      open_play_frames = 0;

    }
  }
  f.end_hash = observer.report().end_hash;
  f.ended = observer.report().ended;
  return f;
}

// At each rate a five-minute match with shots struck into it: at least one
// brings a dive, every dive in it is over, landing and get-up included,
// within four seconds, the match plays to its end, and it plays the same
// twice. The dives' sides, heights and saves shot by shot are in the keeper
// dive tests. A shot is struck only at a keeper set at the point he keeps,
// which a match may not bring in five minutes (in the 50 Hz match of seed 7
// he stands near his line and the middle at hundreds of loose balls but
// never within reach of his point), so the seed is the first from 7 on
// whose match strikes two, as a single shot may bring none (the 60 Hz
// match of seed 7 strikes just one, and it brings no dive).
TEST(KeeperDiveMatch, KeepersDiveAndAreUpAgainWithinFourSecondsAtBothRates) {
  constexpr std::uint32_t kFirstSeed = 7, kSeeds = 8;
  for (const int rate : {60, 50}) {
    DiveFigures a;
    const kvtest::SeedScan scan =
        kvtest::find_seed(kFirstSeed, kSeeds, rate, "two shots struck at a keeper set on his line", [&](std::uint32_t seed) {
          a = play(seed, rate, 5);
          return a.struck > 1;
        });
    ASSERT_TRUE(scan.found) << scan.failure();
    SCOPED_TRACE(testing::Message() << "rate " << rate << " seed " << scan.seed);
    std::printf("rate %d seed %u: %d shots struck, dives %d, longest dive %u frames\n", rate, scan.seed, a.struck,
                a.dives, a.longest_dive_frames);
    EXPECT_TRUE(a.ended);
    EXPECT_GT(a.dives, 0);
    EXPECT_LE(a.longest_dive_frames, 4u * static_cast<unsigned>(rate));
    EXPECT_EQ(play(scan.seed, rate, 5).end_hash, a.end_hash);
  }
}

}  // namespace
