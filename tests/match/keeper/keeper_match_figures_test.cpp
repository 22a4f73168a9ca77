// Body contacts and keepers over whole computer-against-computer matches:
// a ball that runs into a player's body comes off it in a new direction,
// a keeper who takes the ball in his hands holds it and gets rid of it, no
// keeper stands still while a shot passes close to him, and the same seed
// plays the same match twice at both rates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/harness/match_observer.h"
#include "match/harness/seed_scan.h"
#include "match/keeper/contact_reach.h"
#include "match/keeper/keeper_choice.h"
#include "match/keeper/keeper_fields.h"

namespace {

constexpr std::uint16_t kDeflected = 11;
// A new direction: more than this angle_gap from the one before the step.
constexpr std::uint32_t kTurned = 8;

struct Figures {
  int deflections = 0;      // body contacts that turned the ball
  int keeper_holds = 0;     // a keeper took the ball in his hands
  int keeper_releases = 0;  // ... and it left them again
  std::uint32_t longest_hold_frames = 0;  // ball in the hands, catch to release
  std::int32_t longest_counted_hold = 0;  // his own hold count when he chose to throw or kick
  int save_stances = 0;                  // a keeper set himself for a shot (state 137)
  std::uint32_t longest_save_frames = 0;  // the longest stay in the save and landing states
  int shots_past = 0;        // frames a shot was within 2 m of a keeper
  int shots_past_still = 0;  // ... of them, with the keeper standing still in his positioning,
                             // of shots he did not play
  std::uint64_t end_hash = 0;
  bool ended = false;
};

bool holding_state(std::uint8_t s) {
  return s == kActKeeperHolding || s == kActKeeperCarry || s == kActKeeperHoldPose;
}
bool releasing_state(std::uint8_t s) { return s == kActKeeperThrow || s == kActKeeperKickOut; }
bool shot_state(std::uint16_t s) { return s == kBallShot || s == kBallStruckFirstTime || s == kBallShotOnRun; }
// Two metres in pitch units.
constexpr float kTwoMetres = 512.0f;

Figures play(std::uint32_t seed, int rate) {
  kvtest::MatchObserver observer(kvtest::setup_observed_match(seed, rate, 5));
  Figures f;
  std::uint8_t held_by = 0;
  std::uint32_t held_frames = 0;
  std::uint8_t keeper_state[2] = {};
  std::uint32_t save_frames[2] = {};
  bool in_stance[2] = {};
  bool was_at_rest[2] = {};
  // Frames of the present shot within 2 m of each keeper standing still:
  // they count when the shot ends unless he played it.
  int still_frames[2] = {};
  for (;;) {
    const std::uint16_t before = g_ball.m.direction;
    const std::uint16_t state_before = g_ball.state;
    g_contact_scratch.contact_bone = 255;
    const bool more = observer.step();
    if (g_contact_scratch.contact_bone != 255 && g_ball.state == kDeflected && state_before != kDeflected &&
        angle_gap(before, g_ball.m.direction) > kTurned)
      ++f.deflections;
    const std::uint8_t c = g_ball_play.ball_controller;
    // A hold is the ball in a keeper's hands in open play. The conceding
    // keeper who carries the ball out of his net after a goal keeps it in
    // his hands through the goal scene and the replay: no hold of play.
    const bool keeper_holds =
        is_keeper_id(c) && g_ball.m.flight_state == kBallHeld && get_game_state(1) == kSituationOpenPlay;
    if (keeper_holds && held_by == 0) ++f.keeper_holds;
    if (!keeper_holds && held_by != 0) {
      ++f.keeper_releases;
      if (held_frames > f.longest_hold_frames) f.longest_hold_frames = held_frames;
    }
    held_frames = keeper_holds ? held_frames + 1 : 0;
    for (int side = 0; side < 2; ++side) {
      MatchPlayer& k = player_by_id(side == 0 ? kKeeperIdSide0 : kKeeperIdSide1);
      if (holding_state(keeper_state[side]) && releasing_state(k.action_state))
        f.longest_counted_hold = std::max(f.longest_counted_hold, keeper_fields::hold_frames(&k));
      keeper_state[side] = k.action_state;
      const bool stance = k.action_state == kActKeeperStance;
      if (stance && !in_stance[side]) ++f.save_stances;
      in_stance[side] = stance;
      const bool saving = stance || k.action_state == kActKeeperLanding;
      save_frames[side] = saving ? save_frames[side] + 1 : 0;
      f.longest_save_frames = std::max(f.longest_save_frames, save_frames[side]);
      // Standing still: a second frame at rest in his positioning. A keeper
      // who turns sharply while running drops to speed 0 for the one frame
      // of the turn, and that is not standing. Nor is a keeper who holds his
      // spot through his reaction delay after the shooter's touch, as his
      // positioning does: a shot from close in passes him inside it.
      const bool at_rest = k.action_state == kActKeeperPosition && k.speed == 0 && !keeper_holds_spot(&k);
      const bool standing = at_rest && was_at_rest[side];
      was_at_rest[side] = at_rest;
      // A shot straight at him that he plays (a keeper set on its line
      // clears it off his feet) has not passed him, though it came
      // within 2 m while he stood.
      if (g_ball_play.touch_ids[0] == k.id) still_frames[side] = 0;
      // Two metres in all three directions: a shot high over the bar passes
      // well above a keeper who stands under it.
      const float dx = g_ball.m.x - k.x, dy = g_ball.m.y - k.y, dz = g_ball.m.z - k.z;
      if (shot_state(g_ball.state) && dx * dx + dy * dy + dz * dz < kTwoMetres * kTwoMetres) {
        ++f.shots_past;
        if (standing) ++still_frames[side];
      }
      if (!shot_state(g_ball.state) || !more) {
        f.shots_past_still += still_frames[side];
        still_frames[side] = 0;
      }
    }
    held_by = keeper_holds ? c : 0;
    if (!more) break;
  }
  f.end_hash = observer.report().end_hash;
  f.ended = observer.report().ended;
  return f;
}

// The bounds every match played must keep.
void expect_bounds(const Figures& a, int rate) {
  EXPECT_TRUE(a.ended);
  EXPECT_LE(a.keeper_releases, a.keeper_holds);
  // The six-second limit is on the frames he counts in the holding, carry
  // and pose states, and he tests it only while he stands facing up the
  // pitch: a holding pose begun just inside the limit (45 motion frames)
  // runs on before the test. The catch before, the settling and turning,
  // and the throw or kick motion after are not counted, so the ball stays
  // in his hands longer than the count.
  const int fps = rate;
  EXPECT_LE(a.longest_counted_hold, 6 * fps + fps);
  EXPECT_LE(a.longest_hold_frames, 9u * static_cast<unsigned>(rate));
  // A keeper who set himself for a shot is back in play within four
  // seconds: the save, the landing and the get-up never hold him.
  EXPECT_LE(a.longest_save_frames, 4u * static_cast<unsigned>(rate));
  // No keeper stands still in his positioning while a shot passes
  // within two metres of him without his playing it.
  EXPECT_EQ(a.shots_past_still, 0);
}

// At each rate the test takes the first seed from 8 whose five minutes
// turn the ball off a body and put it in a keeper's hands, at 60 Hz also
// with a shot passing within two metres of a keeper (seed 8 brings all of
// them; at 50 Hz a keeper there runs past his six-second limit, poses once
// more, and kicks). Every match played on the way keeps the bounds.
TEST(KeeperMatchFigures, BodiesTurnTheBallAndKeepersHoldAndReleaseItAtBothRates) {
  struct Match {
    int rate;
    bool shot_past;  // a shot must pass close to a keeper
  };
  for (const Match m : {Match{60, true}, Match{50, false}}) {
    Figures a;
    const kvtest::SeedScan scan = kvtest::find_seed(
        8, 30, m.rate, m.shot_past ? "a body deflection, a keeper's hold and a shot past a keeper" : "a body deflection and a keeper's hold",
        [&](std::uint32_t seed) {
          SCOPED_TRACE(testing::Message() << m.rate << " Hz seed " << seed);
          a = play(seed, m.rate);
          expect_bounds(a, m.rate);
          return a.deflections > 0 && a.keeper_holds > 0 && (!m.shot_past || a.shots_past > 0);
        });
    ASSERT_TRUE(scan.found) << scan.failure();
    SCOPED_TRACE(testing::Message() << m.rate << " Hz seed " << scan.seed);
    const Figures b = play(scan.seed, m.rate);
    std::printf(
        "rate %d seed %u: deflections %d, keeper holds %d, releases %d, longest hold %u frames (counted %d), save stances %d, "
        "longest save %u frames, shot frames within 2 m of a keeper %d (standing still %d), hash %016llx\n",
        m.rate, scan.seed, a.deflections, a.keeper_holds, a.keeper_releases, a.longest_hold_frames,
        a.longest_counted_hold, a.save_stances, a.longest_save_frames, a.shots_past, a.shots_past_still,
        static_cast<unsigned long long>(a.end_hash));
    EXPECT_EQ(a.end_hash, b.end_hash);
    EXPECT_EQ(a.deflections, b.deflections);
  }
}

}  // namespace
