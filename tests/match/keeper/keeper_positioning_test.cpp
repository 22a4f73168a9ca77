// The keeper's positioning questions at both rates: where he stands between
// the ball and his goal, how far off his line, when he holds his spot, when
// he may stand advanced, when he steps out to collect, which opponent
// reaches the ball first and whether a pad drives him.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "match/actions/shared/ball_views.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controller_rows.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/play_modes.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/keeper/keeper_positioning.h"
#include "match/keeper/keeper_choice.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_services.h"
#include "match/keeper/keeper_states.h"

namespace {

// Questions about where the keeper should stand are put to the positioning functions on frozen
// moments of play: players and ball are placed by hand, the globals and player fields are written,
// and the function is called with no match frames run. Each table loop calls SetUp again, so a
// case starts from a fresh scenario and not from the one before. Order matters inside a case: the
// ball is placed before its owner and landing point are written, and geometry is refreshed after
// the last placement. The early tests call single questions; the last three run the resting
// state's update and read what it leaves in the keeper.
constexpr std::uint8_t kKeeper = 1;  // side 0: his goal at x = -13465
constexpr std::uint8_t kMate = 5;
constexpr std::uint8_t kOpponent = 20;
// The word and bit go together to set_squad_ability and select the ability that the step-out test
// varies. A change to one without the other would write to a different place.
constexpr int kGoalkeepingWord = 6;
constexpr int kGoalkeepingBit = 21;

// Each test runs once per rate. The keeper gets no humanoid body here, since the tests call the
// questions directly and never step the motion.
class KeeperPositioning : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_scenario(777, GetParam().fps_kind);
    // Both sides' active players are cleared, so an opponent named in one case cannot be taken for
    // the active attacker in the next.
    g_active_player_pair[0] = {};
    g_active_player_pair[1] = {};
  }
  // Facing 0 looks up the pitch, away from his goal. The returned reference is the placed player
  // himself, so a test writes his remaining fields through it before asking its question.
  MatchPlayer& keeper_at(float x, float z, std::uint8_t state = kActKeeperPosition) {
    return kvtest::place_scenario_player({.id = kKeeper, .x = x, .z = z, .facing = 0, .action_state = state});
  }
  // The ball at rest at (x, z), its path held there, nobody's ball.
  static void ball_at(float x, float z) {
    kvtest::place_ball_held_path(x, 0.0f, z, 0, 0);
    // Owner and landing point are cleared here, so a case that needs either must write it after
    // this call; written before, it would be lost.
    g_ball_play.ball_owner = 0;
    g_ball_play.landing_point_x = kNoPoint;
  }
};

TEST_P(KeeperPositioning, StepOutDistanceGrowsWithTheBallAndShrinksWithAnObliqueWatch) {
  struct Case {
    const char* name;
    std::uint32_t ball_dist;
    std::uint16_t watch;  // the direction he watches; the line up the pitch is 0
    std::uint32_t goalkeeping;
    std::int32_t want;
  };
  // The rule the rows trace is 3/10 of the ball distance, held between 1024 and 4608. A ball at
  // 2000 gives 600, raised to 1024; 10000 gives 3000; 20000 gives 6000, cut to 4608. A watch of
  // 0x2000 is 45 degrees on the 16-bit circle and halves 3000 to 1500, while 0x6000, 135 degrees,
  // falls to the least. The last two rows bracket the ability limit: 60 is capped at 1536 and 68
  // is not.
  const Case cases[] = {
      {"ball near: the least distance", 2000, 0, 100, 1024},
      {"square on: 3/10 of the ball distance", 10000, 0, 100, 3000},
      {"ball far: the most", 20000, 0, 100, 4608},
      {"watching 45 degrees off: half", 10000, 0x2000, 100, 1500},
      {"watching across the goal: the least", 10000, 0x6000, 100, 1024},
      {"slow reflexes: held to 1536", 20000, 0, 60, 1536},
      {"reflexes just quick enough", 20000, 0, 68, 4608},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MatchPlayer& k = keeper_at(-13000.0f, 0.0f);
    // The ability belongs to the squad slot, not to the player on the pitch, so he has to be
    // placed before his side and slot can be used to find it.
    kvtest::set_squad_ability(k.team & 1, k.squad_slot, kGoalkeepingWord, kGoalkeepingBit, c.goalkeeping);
    // The distance and the watched direction are written straight into his fields. No ball is
    // placed in this test, so these values alone set the case.
    k.ball_dist = c.ball_dist;
    k.action_param_f = c.watch;
    EXPECT_EQ(keeper_step_out_distance(&k), c.want);
  }
}

TEST_P(KeeperPositioning, MayStandAdvancedOnlyNearHisGoalWithNoOpponentNear) {
  // Zero in opponent_x means that no opponent is placed at all, so an opponent cannot be tested at
  // exactly x = 0.
  struct Case {
    const char* name;
    int flag;
    float keeper_x;
    float ball_x;
    std::uint8_t owner;      // 0 nobody
    std::uint8_t toucher;    // last touch, 255 none
    std::uint16_t ball_state;
    std::int32_t v;
    float opponent_x;        // 0: no opponent near
    bool want;
  };
  // The first row passes and the next ones each change one thing. Nobody's ball fails even though
  // a mate touched it last, so possession counts there and not the last touch. At -9500 he is 3965
  // off his goal line, too far with flag 0 but allowed with flag 1. An opponent at -8000 is 4000
  // from him, inside 4608. The ball at 800 is 13800 from a keeper at -13000, beyond 13465, and
  // then it needs no owner.
  const Case cases[] = {
      {"own side has the ball far upfield", 0, -12000.0f, -2000.0f, kMate, kMate, kBallPassed, 600, 0.0f, true},
      {"nobody's ball in midfield", 0, -12000.0f, -2000.0f, 0, kMate, kBallPassed, 600, 0.0f, false},
      {"the other side has it", 0, -12000.0f, -2000.0f, kOpponent, kOpponent, kBallPassed, 600, 0.0f, false},
      {"too far from his goal", 0, -9500.0f, -2000.0f, kMate, kMate, kBallPassed, 600, 0.0f, false},
      {"too far, but the wider reach", 1, -9500.0f, -2000.0f, kMate, kMate, kBallPassed, 600, 0.0f, true},
      {"an opponent within 4608", 0, -12000.0f, -2000.0f, kMate, kMate, kBallPassed, 600, -8000.0f, false},
      {"ball beyond 13465 of him", 0, -13000.0f, 800.0f, 0, 255, kBallPassed, 600, 0.0f, true},
      {"own deflection, target near", 0, -12000.0f, -10000.0f, 0, kMate, kBallDeflected, 1000, 0.0f, true},
      {"own deflection, target far", 0, -12000.0f, -10000.0f, 0, kMate, kBallDeflected, 5000, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MatchPlayer& k = keeper_at(c.keeper_x, 0.0f);
    if (c.opponent_x != 0.0f)
      kvtest::place_scenario_player({.id = kOpponent, .x = c.opponent_x, .z = 0.0f, .facing = 0x8000});
    ball_at(c.ball_x, 0.0f);
    g_ball.state = c.ball_state;
    // This has to follow ball_at, which sets the owner back to nobody.
    g_ball_play.ball_owner = c.owner;
    g_ball_play.touch_ids[0] = c.toucher;
    kvtest::refresh_player_geometry();
    EXPECT_EQ(keeper_may_stand_advanced(c.flag, c.v, &k), c.want);
  }
}

TEST_P(KeeperPositioning, CollectsABallComingToHimWhenTheAttackerIsNotCloser) {
  // Unlike the advanced-stand cases, a zero opponent_x here still places the opponent, only far
  // upfield, because the check needs an active player on the other side.
  struct Case {
    const char* name;
    std::uint8_t state;
    bool hold;
    std::uint16_t watch_mode;
    std::uint16_t ball_state;
    float ball_x;
    std::int32_t landing_x;  // kNoPoint: none
    float opponent_x;        // 0: none near
    bool want;
  };
  // All distances are from the keeper at -12500. The near attacker is about 1530 away: a ball at
  // -11500 is 1000 off and is collected, one at -9000 is 3500 off and is left. With nobody near,
  // 3500 is accepted, but a ball at -5000 is 7500 away, past the 6144 limit. For a pass the
  // landing point decides: -13420 is 45 in front of the goal line and counts, -12000 is 1465 in
  // front and does not.
  const Case cases[] = {
      {"shot, nobody near", kActKeeperPosition, false, 1, kBallShot, -9000.0f, kNoPoint, 0.0f, true},
      {"shot, attacker near, ball near him", kActKeeperPosition, false, 1, kBallShot, -11500.0f, kNoPoint, -11000.0f, true},
      {"shot, attacker near, ball far", kActKeeperPosition, false, 1, kBallShot, -9000.0f, kNoPoint, -11000.0f, false},
      {"shot beyond 6144 of him", kActKeeperPosition, false, 1, kBallShot, -5000.0f, kNoPoint, 0.0f, false},
      {"a pass, no landing point", kActKeeperPosition, false, 1, kBallPassed, -9000.0f, kNoPoint, 0.0f, false},
      {"landing at his line", kActKeeperPosition, false, 1, kBallPassed, -9000.0f, -13420, 0.0f, true},
      {"landing in front of his line", kActKeeperPosition, false, 1, kBallPassed, -9000.0f, -12000, 0.0f, false},
      {"holding his spot", kActKeeperPosition, true, 1, kBallShot, -9000.0f, kNoPoint, 0.0f, false},
      {"no threat to his goal", kActKeeperPosition, false, 0, kBallShot, -9000.0f, kNoPoint, 0.0f, false},
      {"not in the resting state", kActKeeperComeOut, false, 1, kBallShot, -9000.0f, kNoPoint, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MatchPlayer& k = keeper_at(-12500.0f, 0.0f, c.state);
    // In this state aim_angle_c carries the watch mode, not an angle: 1 when the ball's course
    // threatens his goal, 0 when it does not.
    k.aim_angle_c = c.watch_mode;
    // The opposing active player: near the keeper, or far upfield.
    kvtest::place_scenario_player(
        {.id = kOpponent, .x = c.opponent_x != 0.0f ? c.opponent_x : 2000.0f, .z = 300.0f, .facing = 0x8000});
    g_active_player_pair[1].active = kOpponent;
    ball_at(c.ball_x, 0.0f);
    g_ball.state = c.ball_state;
    // Written after ball_at, which would otherwise put it back to no point.
    g_ball_play.landing_point_x = c.landing_x;
    kvtest::refresh_player_geometry();
    EXPECT_EQ(keeper_collect_check(&k, c.hold), c.want);
  }
}

// The candidate passed in is the answer unless the pressing player or the active player of his
// side meets the ball in fewer frames.
TEST_P(KeeperPositioning, EarliestOpponentIsTheOneWhoseViewMeetsTheBallFirst) {
  MatchPlayer& k = keeper_at(-12500.0f, 0.0f);
  MatchPlayer& cand = kvtest::place_scenario_player({.id = 18, .x = -8000.0f, .z = 0.0f, .facing = 0x8000});
  MatchPlayer& presser = kvtest::place_scenario_player({.id = 19, .x = -8000.0f, .z = 500.0f, .facing = 0x8000});
  MatchPlayer& active = kvtest::place_scenario_player({.id = 20, .x = -8000.0f, .z = -500.0f, .facing = 0x8000});
  // The two rivals are found through globals and not passed in: the presser from side 1's pressing
  // pair, the active player from side 1's active slot.
  g_team_positions.pressing_pair[1][1] = presser.id;
  g_active_player_pair[1].active = active.id;
  // Every view names the same meeting point, so only the frame counts tell the three players
  // apart.
  auto view = [](const MatchPlayer& p, std::uint16_t frames) {
    set_player_ball_view(&p, -9000.0f, 0.0f, 0.0f, frames);
    stamp_player_ball_view(&p);
  };
  view(cand, 20);
  view(presser, 30);
  view(active, 30);
  EXPECT_EQ(earliest_opponent_to_ball(&cand, &k), &cand) << "nobody meets it sooner";
  // The steps build on each other: 10 frames beats the candidate's 20, then the presser's 5 beats
  // that 10. Once the presser is on his off-ball move his 5 no longer counts, and the answer falls
  // back to the active player's 10.
  view(active, 10);
  EXPECT_EQ(earliest_opponent_to_ball(&cand, &k), &active);
  view(presser, 5);
  EXPECT_EQ(earliest_opponent_to_ball(&cand, &k), &presser) << "the pressing player is asked first";
  presser.action_state = kActMoveToTarget;
  EXPECT_EQ(earliest_opponent_to_ball(&cand, &k), &active) << "a player on his off-ball move is passed over";
}

// One row is changed step by step, so the order of the expectations matters: each relies on the
// values left by the one before.
TEST_P(KeeperPositioning, APadDrivesHimOnlyThroughALiveRowAndNotWithTheBall) {
  MatchPlayer& k = keeper_at(-12500.0f, 0.0f);
  // All rows are emptied first, so that only row 2, filled below, can answer for him.
  for (ControllerSlot& r : g_controller_slots.rows) r = ControllerSlot{};
  EXPECT_FALSE(keeper_pad_driven(&k)) << "no row drives him";
  ControllerSlot& row = g_controller_slots.rows[2];
  row.controller_index = 0;
  row.driven_player_id = kKeeper;
  EXPECT_TRUE(keeper_pad_driven(&k));
  row.disabled = 1;
  row.first_player_id = 0;
  EXPECT_FALSE(keeper_pad_driven(&k)) << "a disabled row";
  row.first_player_id = kKeeper;
  EXPECT_TRUE(keeper_pad_driven(&k)) << "a disabled row that still names a player";
  // The row is made live again before he gets the ball, so the refusal that follows can only come
  // from his having it.
  row.disabled = 0;
  g_ball_play.ball_owner = kKeeper;
  EXPECT_FALSE(keeper_pad_driven(&k)) << "he has the ball";
}

// The line 128 in front of side 0's goal, from which the keeper's distance
// out is measured, and the point behind it the bearing is taken from.
constexpr float kBaseX = -13337.0f, kOriginX = -13401.0f;

// A negative want_out switches the check: the target is then compared with want_x and want_z.
// Otherwise it is checked by its distance out and its bearing.
struct TargetCase {
  const char* name;
  float ball_x, ball_z;
  std::uint8_t owner, toucher;
  float opponent_x, opponent_z;
  bool out_of_possession;
  float want_out;                // his distance out from the line 128 in front of his goal
  float want_x, want_z;          // 0, 0: on the bearing from behind his goal to the ball
};

// Sets up one case: the keeper at (-13000, 0), the ball at rest, the one
// opponent near it, the mate far.
MatchPlayer& place_target_case(const TargetCase& c) {
  // With no controller row filled, no pad can drive the keeper.
  for (ControllerSlot& r : g_controller_slots.rows) r = ControllerSlot{};
  MatchPlayer& k = kvtest::place_scenario_player({.id = kKeeper, .x = -13000.0f, .z = 0.0f, .facing = 0,
                                                   .action_state = kActKeeperPosition});
  kvtest::place_scenario_player({.id = kOpponent, .x = c.opponent_x, .z = c.opponent_z, .facing = 0x8000});
  kvtest::place_scenario_player({.id = kMate, .x = c.ball_x, .z = c.ball_z, .facing = 0});
  // The mate is first put on the ball and then moved far off unless he owns it, so he stands at
  // the ball only in cases where his side has it.
  if (c.owner != kMate) kvtest::place_scenario_player({.id = kMate, .x = 6000.0f, .z = -6000.0f, .facing = 0});
  g_active_player_pair[1].active = kOpponent;
  kvtest::place_ball_held_path(c.ball_x, 0.0f, c.ball_z, 0, 0);
  g_ball.state = kBallPassed;
  g_ball_play.ball_owner = c.owner;
  g_ball_play.touch_ids[0] = c.toucher;
  g_ball_play.landing_point_x = kNoPoint;
  g_ball_play.out_of_possession[0] = c.out_of_possession ? 1 : 0;
  // Long after the last touch, so his reaction delay is over and does not hold him on his spot.
  g_loose_ball.frames_since_touch = 100.0f;
  kvtest::refresh_player_geometry();
  return k;
}

TEST_P(KeeperPositioning, TargetLiesOutOnTheLineToTheDangerByHowThePlayStands) {
  // The step-out distance given is 3000, so the first two rows expect 2400 and 1500. The third
  // target lies 318 out from the base line and 795 across, about 2.5 across for each unit out,
  // where the ball's own bearing has only about 0.62 (1500 over 2401).
  const TargetCase cases[] = {
      {"a loose ball upfield: 8/10 of the distance", -3000.0f, 4000.0f, 0, kOpponent, -2000.0f, 4000.0f, false,
       2400.0f, 0.0f, 0.0f},
      {"an opponent has it in midfield: half of it", -3000.0f, 2000.0f, kOpponent, kOpponent, -3000.0f, 2000.0f,
       true, 1500.0f, 0.0f, 0.0f},
      {"an attacker close by: across his goal more than out", -11000.0f, 1500.0f, kOpponent, kOpponent, -11000.0f,
       1500.0f, true, -1.0f, -13019.0f, 795.0f},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MatchPlayer& k = place_target_case(c);
    const KeeperTarget t = keeper_target_point(&k, 3000, false);
    if (c.want_out < 0.0f) {
      EXPECT_NEAR(t.x, c.want_x, 10.0f);
      EXPECT_NEAR(t.z, c.want_z, 10.0f);
      continue;
    }
    EXPECT_NEAR(std::hypot(t.x - kBaseX, t.z), c.want_out, 2.0f);
    // The bearing is taken from the origin behind the base line, but laid off from the base line
    // itself, so the two angles start at different points and must still agree.
    EXPECT_LE(angle_gap(angle_to_point(kBaseX, 0.0f, t.x, t.z), angle_to_point(kOriginX, 0.0f, c.ball_x, c.ball_z)), 1u);
  }
}

TEST_P(KeeperPositioning, WithHisSideOnTheBallTheTargetKeepsToAGridAndAHeldSpotStays) {
  const TargetCase c{"the own side has it", -8000.0f, 1000.0f, kMate, kMate, -4000.0f, 3000.0f, false, 1500.0f,
                     0.0f, 0.0f};
  MatchPlayer& k = place_target_case(c);
  const KeeperTarget t = keeper_target_point(&k, 3000, false);
  // The grid is 64 along the pitch and 256 across it. A point can be 32 and 128 from its nearest
  // grid point, about 132 in all, which is why the distance check below allows 140 and not 2.
  EXPECT_EQ(static_cast<std::int32_t>(t.x) % 64, 0);
  EXPECT_EQ(static_cast<std::int32_t>(t.z) % 256, 0);
  EXPECT_NEAR(std::hypot(t.x - kBaseX, t.z), c.want_out, 140.0f);
  // The kept point is deliberately off the grid (12900 leaves 36 over 64, and 300 leaves 44 over
  // 256), so getting it back unchanged shows that a held spot is neither worked out anew nor
  // rounded.
  k.action_param_a = -12900;
  k.action_param_b = 300;
  const KeeperTarget held = keeper_target_point(&k, 3000, true);
  EXPECT_EQ(held.x, -12900.0f);
  EXPECT_EQ(held.z, 300.0f);
}

TEST_P(KeeperPositioning, HoldsHisSpotOnlyThroughHisReactionToAnOpponentsTouch) {
  struct Case {
    const char* name;
    std::uint8_t situation;
    std::uint8_t state;
    std::uint8_t toucher;
    float frames_since_touch;
    bool want;
  };
  // The first three rows turn on the reaction alone: the opponent's touch holds him at 0 frames
  // and not at 60, and a mate's touch does not hold him. The last two use a mate's touch 60 frames
  // old, which holds nobody, so the state or the situation must be the reason.
  const Case cases[] = {
      {"a shot just struck in his area", kSituationOpenPlay, kActKeeperPosition, kOpponent, 0.0f, true},
      {"his reaction is over", kSituationOpenPlay, kActKeeperPosition, kOpponent, 60.0f, false},
      {"his own side's touch", kSituationOpenPlay, kActKeeperPosition, kMate, 0.0f, false},
      {"off his resting state", kSituationOpenPlay, kActKeeperComeOut, kMate, 60.0f, true},
      {"outside open play", kSituationThrowIn, kActKeeperPosition, kMate, 60.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MatchPlayer& k = keeper_at(-13000.0f, 0.0f, c.state);
    kvtest::place_scenario_player({.id = kOpponent, .x = -11000.0f, .z = 0.0f, .facing = 0x8000});
    kvtest::place_moving_ball(-11200.0f, -100.0f, 0.0f, 0x8000, 20000);
    g_ball.state = kBallShot;
    g_ball_play.ball_owner = 0;
    g_ball_play.touch_ids[0] = c.toucher;
    g_loose_ball.frames_since_touch = c.frames_since_touch;
    set_game_state(1, c.situation);
    kvtest::refresh_player_geometry();
    EXPECT_EQ(keeper_holds_spot(&k), c.want);
  }
}

// The resting state walks to the target and keeps it as his point.
TEST_P(KeeperPositioning, TheRestingStateKeepsTheTargetAsHisPoint) {
  const TargetCase c{"a loose ball upfield", -3000.0f, 4000.0f, 0, kOpponent, -2000.0f, 4000.0f, false, 0.0f,
                     0.0f, 0.0f};
  MatchPlayer& k = place_target_case(c);
  set_game_state(1, kSituationOpenPlay);
  k.command_bits = 0;
  // The distance is asked for before the update, from the same keeper the update starts with. The
  // kept point should then lie 8/10 of it out, within the 2 units left for whole-number fields.
  const float d = static_cast<float>(keeper_step_out_distance(&k));
  keeper_state_130_update(&k);
  EXPECT_NEAR(std::hypot(static_cast<float>(k.action_param_a) - kBaseX, static_cast<float>(k.action_param_b)),
              d * 8.0f / 10.0f, 2.0f);
}

// A shot he can collect with nobody near: he steps out onto its path
// instead of keeping his place on the line from his goal.
TEST_P(KeeperPositioning, TheRestingStateStepsOutOntoAShotHeCanCollect) {
  MatchPlayer& k = keeper_at(-12500.0f, 0.0f);
  for (ControllerSlot& r : g_controller_slots.rows) r = ControllerSlot{};
  kvtest::place_scenario_player({.id = kOpponent, .x = 2000.0f, .z = 300.0f, .facing = 0x8000});
  g_active_player_pair[1].active = kOpponent;
  const float bx = -9000.0f, bz = 2500.0f, aim_x = -13465.0f, aim_z = -800.0f;
  kvtest::place_moving_ball(bx, -30.0f, bz, angle_to_point(bx, bz, aim_x, aim_z), 9000);
  g_ball.state = kBallShot;
  g_ball_play.ball_owner = 0;
  g_ball_play.touch_ids[0] = kOpponent;
  g_ball_play.landing_point_x = kNoPoint;
  // The touch is old enough for his reaction to be over; a keeper still holding his spot would not
  // collect.
  g_loose_ball.frames_since_touch = 100.0f;
  set_game_state(1, kSituationOpenPlay);
  k.aim_angle_c = 1;  // the ball's course threatens his goal
  k.command_bits = 0;
  kvtest::refresh_player_geometry();
  // This is the precondition of the test: if he could not collect this shot, the update would
  // rightly keep him on the line from his goal and the last check would mean nothing.
  ASSERT_TRUE(keeper_collect_check(&k, keeper_holds_spot(&k)));
  keeper_state_130_update(&k);
  // The kept point's distance from the shot's line.
  const float px = static_cast<float>(k.action_param_a) - bx, pz = static_cast<float>(k.action_param_b) - bz;
  // The cross product of the shot's direction and the kept point's offset from the ball, divided
  // by the direction's length, is the point's perpendicular distance from the line.
  const float lx = aim_x - bx, lz = aim_z - bz;
  EXPECT_LT(std::fabs(px * lz - pz * lx) / std::hypot(lx, lz), 96.0f);
}

// Far from his point at a drill's free kick he goes straight into the move
// to it, his decision timer spent; at a match's free kick or a drill's
// throw-in he holds his spot and keeps tracking.
TEST_P(KeeperPositioning, AtADrillsFreeKickHeMovesToHisPointAtOnce) {
  // These are values of position_phase. He starts each case tracking, so kTrack at the end means
  // the update left his phase alone.
  constexpr std::uint8_t kTrack = 1, kMove = 3;
  struct Case {
    const char* name;
    std::uint32_t mode;
    std::uint8_t situation;
    std::uint8_t want_phase;
  };
  const Case cases[] = {
      {"a drill's free kick", kPlayModeDrills, kSituationFreeKick, kMove},
      {"a match's free kick", kPlayModeSingleMatch, kSituationFreeKick, kTrack},
      {"a drill's throw-in", kPlayModeDrills, kSituationThrowIn, kTrack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // He stands 4465 off his goal line and 1500 to the side, far from any place he would choose
    // with the ball at 2000.
    MatchPlayer& k = keeper_at(-9000.0f, 1500.0f);
    ball_at(2000.0f, -1000.0f);
    g_ball_play.touch_ids[0] = kOpponent;
    g_match_settings.play_mode = c.mode;
    set_game_state(1, c.situation);
    k.command_bits = 0;
    keeper_fields::position_phase(&k) = kTrack;
    // A timer still running shows that the move does not wait for it: it must be 0 after the
    // update, though it began at 5.
    keeper_fields::decision_timer(&k) = 5;
    kvtest::refresh_player_geometry();
    keeper_state_130_update(&k);
    EXPECT_EQ(keeper_fields::position_phase(&k), c.want_phase);
    if (c.want_phase == kMove) {
      EXPECT_EQ(keeper_fields::decision_timer(&k), 0);
    }
    // The play mode is a global, so it is put back for the tests that follow. The expectations
    // above do not end the test when they fail, so this line is still reached.
    g_match_settings.play_mode = kPlayModeSingleMatch;
  }
}

// The suffix is Rate60 for kind 0 and Rate50 for any other. Test names must be unique, so a third
// rate in kRates would need its own name here.
INSTANTIATE_TEST_SUITE_P(BothRates, KeeperPositioning, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "Rate60" : "Rate50"); });

}  // namespace
