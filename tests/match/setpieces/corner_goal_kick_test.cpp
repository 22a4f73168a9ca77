// The corner and the goal kick from the ball going out to play running
// again, at both simulation rates: each restart in its own taker state,
// the corner crossed into the box, the goal kick kicked long toward the
// goal the taker's side attacks (side 1 too), and the readiness tests of
// their walks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/fade.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/actions/shared/turn_motions.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/out_of_play.h"
#include "match/core/pitch.h"
#include "match/core/pitch_condition.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/scenes/stoppage_handlers.h"
#include "match/setpieces/corner.h"
#include "match/setpieces/goal_kick.h"
#include "match/setpieces/set_piece_fields.h"
#include "match/setpieces/set_piece_kick.h"
#include "match/setpieces/set_piece_roles.h"

namespace {

constexpr int kRates[] = {0, 1};

void reset_restart_world(int fps_kind, std::uint32_t seed = 4242) {
  kvtest::reset_scenario(seed, fps_kind);
  prepare_ball_for_pitch();
  install_stoppage_handlers();
}

bool in_open_play() { return get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationOpenPlay; }

// The ball out over the goal line at x, last touched by `toucher`.
void ball_out_over_goal_line(float x, float z, std::uint8_t toucher, std::uint8_t situation) {
  g_ball.prev_x = x > 0.0f ? x - 64.0f : x + 64.0f;
  g_ball.prev_z = z;
  kvtest::place_ball(x, kBallRestHeight, z);
  record_ball_touch(toucher);
  g_match_flow.out_toucher = toucher;
  ASSERT_GT(handle_ball_out(), 0);
  ASSERT_EQ(get_game_state(1), situation);
}

struct RestartRun {
  bool taker_state_seen = false;  // the taker stood in the restart's own state
  int longest_step = 0;           // most frames simulated in one logic frame
  float launch_x = 0.0f, launch_z = 0.0f;
};

// Runs the restart until play runs again (at most 40 seconds).
RestartRun run_restart(std::uint8_t taker_state) {
  RestartRun r;
  const int fps = g_sim_rate.sim_fps;
  std::uint32_t frame = g_match_frame.frame_counter;
  for (int i = 0; i < 40 * fps && !in_open_play(); ++i) {
    kvtest::run_scenario_frames(1);
    r.longest_step = std::max(r.longest_step, static_cast<int>(g_match_frame.frame_counter - frame));
    frame = g_match_frame.frame_counter;
    const std::uint8_t t = g_match_flow.restart_taker;
    if (is_player_id(t) && player_by_id(t).action_state == taker_state) r.taker_state_seen = true;
  }
  return r;
}

// A defender of side 1 puts the ball over his own goal line at +x: the
// computer of side 0 takes the corner from the flag and crosses it into the
// box, where a team-mate is sent to meet it; play runs again.
TEST(Corner, TheComputerCrossesTheCornerIntoTheBoxAtBothRates) {
  for (int fps_kind : kRates) {
    for (float z : {-4000.0f, 4000.0f}) {
      SCOPED_TRACE("rate kind " + std::to_string(fps_kind) + " z " + std::to_string(z));
      reset_restart_world(fps_kind);
      ball_out_over_goal_line(13520.0f, z, 20, kSituationCorner);
      const RestartRun r = run_restart(kActCorner);
      ASSERT_TRUE(in_open_play()) << "the corner was not taken";
      EXPECT_TRUE(r.taker_state_seen) << "the taker never stood at the flag in the corner state";
      EXPECT_LE(r.longest_step, 128);
      const std::uint8_t t = g_match_flow.restart_taker;
      ASSERT_TRUE(is_player_id(t));
      EXPECT_EQ(side_of_id(t), 0);
      EXPECT_EQ(g_ball_play.touch_ids[0], t);
      EXPECT_EQ(g_match_flow.restart_kind, 8);
      // Struck from the corner arc.
      EXPECT_GT(g_ball.m.x, 12800.0f);
      EXPECT_GT(std::fabs(g_ball.m.z), 7800.0f);
      EXPECT_EQ(g_ball.state, kBallPassedIntoBox);
      EXPECT_EQ(g_ball.m.flight_state, kBallInFlight);
      // It comes down in the box.
      const float lx = g_ball_play.landing_point_x, lz = g_ball_play.landing_point_z;
      EXPECT_GT(lx, kBoxLineX - 600.0f);
      EXPECT_LT(std::fabs(lz), kBoxHalfWidth + 600.0f);
      ASSERT_TRUE(is_player_id(player_by_id(t).receiver));
      EXPECT_EQ(side_of_id(player_by_id(t).receiver), 0);
    }
  }
}

// When the taker stands at the flag the defending side's two post men have
// their places (the wide man at the edge of the box on the corner's side,
// the post man on the near post) and the attacking side its box roles,
// placed in the box; the cross then goes in. A team's 4-4-2 and motions
// that carry the walkers.
// The computer plays about one corner in sixteen short to the nearest mate
// (a draw after his two ability rolls); this seed gives the cross in all
// four cases.
constexpr std::uint32_t kCrossSeed = 4245;
TEST(Corner, ThePostMenAndTheBoxRolesArePlacedForTheCrossAtBothRates) {
  for (int fps_kind : kRates) {
    for (float z : {-4000.0f, 4000.0f}) {
      SCOPED_TRACE("rate kind " + std::to_string(fps_kind) + " z " + std::to_string(z));
      reset_restart_world(fps_kind, kCrossSeed);
      kvtest::give_sides_default_formation_cells();
      kvtest::give_sides_default_formation_roles();
      for (int id = 1; id <= 22; ++id) {
        MatchPlayer& q = g_match_players.slots[id];
        const SideMatchSetup& setup = g_team_data.setups[q.team & 1];
        q.role = setup.roles[setup.formation % kFormationCount][id - first_id_of_side(q.side & 1)];
      }
      kvtest::reset_motion_world();
      kvtest::register_catalogue_base_banks();
      // Side 0 was on the attack and the team-AI tick has seen it, as when a
      // defender turns a cross behind: the corner is no change of possession,
      // so the possession watch's reset (and its draws) stays out of this
      // play's seeded stream.
      g_ball_play.out_of_possession[0] = 0;
      g_ball_play.out_of_possession[1] = 1;
      g_team_positions.out_of_possession_seen[0] = 0;
      g_team_positions.out_of_possession_seen[1] = 1;
      ball_out_over_goal_line(13520.0f, z, 20, kSituationCorner);
      bool at_flag = false;
      for (int i = 0; i < 40 * g_sim_rate.sim_fps && !at_flag; ++i) {
        kvtest::run_scenario_frames(1);
        const std::uint8_t t = g_match_flow.restart_taker;
        at_flag = is_player_id(t) && player_by_id(t).action_state == kActCorner && player_by_id(t).sub_state == 1;
      }
      ASSERT_TRUE(at_flag) << "the taker never stood at the flag";
      const float sz = z < 0.0f ? -1.0f : 1.0f;
      std::uint8_t wide = 0, post = 0;
      corner_post_defenders(wide, post);
      ASSERT_TRUE(is_player_id(wide) && is_player_id(post));
      EXPECT_EQ(side_of_id(wide), 1);
      EXPECT_EQ(side_of_id(post), 1);
      const MatchPlayer& w = player_by_id(wide);
      const MatchPlayer& p = player_by_id(post);
      EXPECT_EQ(w.target_x, 11033.0f);
      EXPECT_EQ(w.target_z, 5416.0f * sz);
      EXPECT_EQ(p.target_x, 13369.0f);
      EXPECT_EQ(p.target_z, 835.0f * sz);
      int box_roles = 0;
      for (int id = 2; id <= 11; ++id) {
        const MatchPlayer& a = g_match_players.slots[id];
        if (set_piece_fields::assignment_of(a) != set_piece_fields::kBoxSlot) continue;
        ++box_roles;
        EXPECT_GT(a.target_x, kBoxLineX - 1.0f) << "box role " << id << " placed outside the box";
        EXPECT_LT(std::fabs(a.target_z), kBoxHalfWidth) << "box role " << id << " placed outside the box";
      }
      EXPECT_GE(box_roles, 3);
      run_restart(kActCorner);
      kvtest::reset_motion_world();
      ASSERT_TRUE(in_open_play()) << "the corner was not taken";
      EXPECT_EQ(g_ball.state, kBallPassedIntoBox);
    }
  }
}

// The goal kick of each side at both rates, taken by the computer through
// to open play; each is handed to the check with its run and the side that
// takes it.
template <class Check>
void each_goal_kick_at_both_rates(Check&& check) {
  struct Case {
    float x;
    std::uint8_t toucher;
    int side;
  } cases[] = {{13520.0f, 9, 1}, {-13520.0f, 16, 0}};
  for (int fps_kind : kRates) {
    for (const Case& c : cases) {
      SCOPED_TRACE("rate kind " + std::to_string(fps_kind) + " side " + std::to_string(c.side));
      reset_restart_world(fps_kind);
      ball_out_over_goal_line(c.x, 3000.0f, c.toucher, kSituationGoalKick);
      const RestartRun r = run_restart(kActGoalKick);
      ASSERT_TRUE(in_open_play()) << "the goal kick was not taken";
      check(r, c.side);
    }
  }
}

// The goal kick of either side: the keeper takes it in the goal-kick state
// and kicks long toward the goal his side attacks.
TEST(GoalKick, TheKeeperKicksLongTowardTheGoalHisSideAttacksAtBothRates) {
  // The computer kicks long seven times in eight: these four are long.
  int long_kicks = 0;
  each_goal_kick_at_both_rates([&](const RestartRun& r, int side) {
    EXPECT_TRUE(r.taker_state_seen);
    EXPECT_LE(r.longest_step, 128);
    const std::uint8_t t = g_match_flow.restart_taker;
    EXPECT_EQ(t, first_id_of_side(side));
    EXPECT_EQ(g_ball_play.touch_ids[0], t);
    const float s = side == 0 ? 1.0f : -1.0f;
    EXPECT_LT(s * g_ball.m.x, -11000.0f) << "struck from the six-yard box";
    if (g_ball.state == kBallGoalKick) {
      ++long_kicks;
      // The long kick: lofted, and it lands beyond the penalty area well
      // up the pitch.
      EXPECT_EQ(g_ball.m.flight_state, kBallInFlight);
      EXPECT_GT(s * static_cast<float>(g_ball_play.landing_point_x), -3000.0f);
    } else {
      // The short pass to the second player, toward the side's attack.
      EXPECT_EQ(g_ball.state, kBallPassed);
    }
    EXPECT_LT(angle_distance(g_ball.m.direction, side == 0 ? 0 : 0x8000), 0x4000u)
        << "the ball goes toward the side's own goal";
  });
  EXPECT_GT(long_kicks, 0) << "no goal kick went long";
}

// The long goal kick of either side hands each side's active pair to its two
// men nearest where the ball comes down to 512, so both sides go for the
// drop: the kicking side's is no longer the keeper who struck it.
TEST(GoalKick, TheLongKickMakesEachSidesPairNearestTheDropItsActivePairAtBothRates) {
  int long_kicks = 0;
  each_goal_kick_at_both_rates([&](const RestartRun&, int) {
    if (g_ball.state != kBallGoalKick) return;
    ++long_kicks;
    const std::uint8_t taker = g_match_flow.restart_taker;
    predict_ball_path(-512.0f, 1);
    const float dx = g_ball.sim.x, dz = g_ball.sim.z;
    for (int side = 0; side < 2; ++side) {
      SCOPED_TRACE("pair of side " + std::to_string(side));
      // The side's men by their distance from the drop.
      float best[2] = {1e12f, 1e12f};
      for (std::uint8_t id = first_id_of_side(side); id < first_id_of_side(side) + kPlayersPerSide; ++id) {
        const MatchPlayer& m = player_by_id(id);
        const float d = (m.x - dx) * (m.x - dx) + (m.z - dz) * (m.z - dz);
        if (d < best[0]) {
          best[1] = best[0];
          best[0] = d;
        } else if (d < best[1]) {
          best[1] = d;
        }
      }
      const std::uint8_t a = g_active_player_pair[side].active;
      ASSERT_TRUE(is_player_id(a));
      EXPECT_NE(a, taker) << "the keeper who struck it stays his side's active player";
      const MatchPlayer& m = player_by_id(a);
      const float d = (m.x - dx) * (m.x - dx) + (m.z - dz) * (m.z - dz);
      EXPECT_LE(d, best[1] + 1.0f) << "the active player is not one of the two nearest the drop";
    }
  });
  EXPECT_GT(long_kicks, 0) << "no goal kick went long";
}

// The readiness of the walk: the goal kick waits for the taker's team-mates
// to leave the penalty area and the opponents to stand 5760 from the goal
// line; the corner for everyone to stand clear of the flag and inside the
// lines.
TEST(RestartReadiness, TheGoalKickAndCornerAreasMustBeClear) {
  reset_restart_world(0);
  // Side 1 kicks from +x: its area is x > 9241, opponents must stay below 7705.
  set_game_state(1, kSituationGoalKick);
  g_match_flow.restart_taker = 12;
  g_match_flow.restart_x = 13465.0f;
  g_match_flow.restart_z = 2000.0f;
  struct Place {
    std::uint8_t id;
    float x;
    int expected;
  } goal_kick_cases[] = {{13, 9300.0f, 1}, {13, 9200.0f, 0}, {5, 7800.0f, 1}, {5, 7600.0f, 0}};
  for (const Place& c : goal_kick_cases) {
    reset_restart_world(0);
    set_game_state(1, kSituationGoalKick);
    g_match_flow.restart_taker = 12;
    for (std::uint8_t id = 1; id <= 22; ++id)
      if (id != 12) kvtest::place_player(id, id <= 11 ? -2000.0f : -1000.0f, 0.0f);
    kvtest::place_player(c.id, c.x, 1000.0f);
    EXPECT_EQ(goal_kick_area_clear(), c.expected) << int(c.id) << " at " << c.x;
  }
  struct CornerPlace {
    float x, z;
    int expected;
  } corner_cases[] = {{12800.0f, 8000.0f, 1}, {12000.0f, 7000.0f, 0}, {13500.0f, 2000.0f, 1}, {-13500.0f, 2000.0f, 0}};
  for (const CornerPlace& c : corner_cases) {
    reset_restart_world(0);
    set_game_state(1, kSituationCorner);
    g_match_flow.restart_taker = 9;
    g_match_flow.restart_x = 13465.0f;
    g_match_flow.restart_z = 8729.0f;
    for (std::uint8_t id = 1; id <= 22; ++id) kvtest::place_player(id, 0.0f, static_cast<float>(id) * 100.0f);
    kvtest::place_player(9, 13400.0f, 8700.0f);
    kvtest::place_player(5, c.x, c.z);
    EXPECT_EQ(corner_spot_crowded(), c.expected) << c.x << ", " << c.z;
  }
}

TEST(SetPieceKick, TheLoftedSpeedCarriesTheBallTheDistanceAsked) {
  reset_restart_world(0);
  for (float d : {2000.0f, 4000.0f, 6000.0f}) {
    const std::int32_t a = lofted_kick_speed(0.0f, 0.0f, 0, 44, d);
    const std::int32_t b = lofted_kick_speed(0.0f, 0.0f, 0, 44, d + 1000.0f);
    EXPECT_LT(a, b) << d;
  }
}

}  // namespace

namespace {

// The taker's start behind the ball: 688 units back at a corner, 768 at a
// goal kick, along the aim turned to his foot's side; the ball his, his
// side in possession.
TEST(SetPieceKick, TheTakerStartsHisRunUpBehindTheBallByTheSituation) {
  struct Case {
    std::uint8_t situation;
    float distance;
  } cases[] = {{kSituationCorner, 688.0f}, {kSituationGoalKick, 768.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.situation));
    reset_restart_world(0);
    set_game_state(1, c.situation);
    kvtest::place_ball(10000.0f, kBallRestHeight, 2000.0f);
    MatchPlayer& t = kvtest::place_player(9, 0.0f, 0.0f);
    t.action_param_a = 0;
    place_taker_at_ball(&t, 0);
    EXPECT_NEAR(std::hypot(t.x - 10000.0f, t.z - 2000.0f), c.distance, 2.0f);
    EXPECT_LT(t.x, 10000.0f) << "he starts behind the ball";
    EXPECT_LE(angle_distance(t.facing, angle_to_point(t.x, t.z, 10000.0f, 2000.0f)), 1u);
    EXPECT_EQ(g_ball_play.touch_ids[0], 9);
    EXPECT_EQ(g_ball_play.out_of_possession[t.team & 1], 0);
    EXPECT_EQ(g_ball_play.out_of_possession[(t.team & 1) ^ 1], 1);
  }
}


// The taker's run onto the ball by his run-up's kind: a short run turns
// toward the ball at most 2048 a frame, a plain run at a corner faces it at
// once, a run that carries him plays on, and a motion that does not carry
// him runs at the ball.
TEST(SetPieceKick, TheApproachFollowsTheKindOfTheRunUp) {
  reset_restart_world(0);
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  ASSERT_TRUE(kvtest::register_motion_pack(87));
  set_game_state(1, kSituationFreeKick);
  kvtest::place_ball(6000.0f, kBallRestHeight, 0.0f);
  simulate_ball_frames(kPredictionFrames);
  auto taker_with = [](std::uint16_t motion, std::uint16_t facing) -> MatchPlayer& {
    MatchPlayer& t = kvtest::place_player(9, 5000.0f, 0.0f, facing);
    t.turn_step = 0;
    MotionPlayer* mp = motion_player_of(t);
    set_motion(mp, motion, 0);
    mp->mirror = 0;
    t.move_angle = facing;
    return t;
  };
  // The short run: 2048 a frame toward the ball, 256 off it.
  MatchPlayer& a = taker_with(motion_for_kind(30), 0x4000);
  approach_ball_for_kick(&a);
  EXPECT_EQ(a.facing, 0x4000 - 2048);
  EXPECT_EQ(a.move_angle, a.facing);
  for (int i = 0; i < 20; ++i) approach_ball_for_kick(&a);
  EXPECT_LE(angle_distance(a.facing, static_cast<std::uint16_t>(a.ball_angle - 256)), 2048u);
  // The plain run faces the ball at once at a corner.
  set_game_state(1, kSituationCorner);
  MatchPlayer& b = taker_with(motion_for_kind(33), 0x4000);
  approach_ball_for_kick(&b);
  EXPECT_EQ(b.facing, b.ball_angle);
  set_game_state(1, kSituationFreeKick);
  // A carrying run plays on: no turn to the ball of its own.
  MatchPlayer& c = taker_with(motion_for_kind(7), 0x3000);
  approach_ball_for_kick(&c);
  EXPECT_GT(angle_distance(c.facing, c.ball_angle), 0x2000u);
  // Standing: he runs at the ball.
  MatchPlayer& d = taker_with(kStandingMotion, 0);
  d.top_speed = 6400;
  for (int i = 0; i < 30; ++i) {
    approach_ball_for_kick(&d);
    move_player_by_speed(&d);
  }
  EXPECT_LT(std::hypot(d.x - 6000.0f, d.z), 900.0f) << "he did not run at the ball";
  kvtest::reset_motion_world();
}

// The run-up of the taker's style, simulated from the ball back, puts him
// where that run meets the ball: played from his start (the pack of the
// situation loaded), the run-up motion's contact point lands on the ball on
// its key frame. Without the pack he keeps the start of the table.
TEST(SetPieceKick, TheSimulatedRunUpMeetsTheBallOnItsKeyFrame) {
  struct Case {
    std::uint8_t situation;
    int pack;
    std::int32_t style;
    int kind, degrees;  // the run-up and the turn over it
  } cases[] = {{kSituationFreeKick, 87, 0, 7, 45},
               {kSituationFreeKick, 88, 4, 6, 45},
               {kSituationCorner, 84, 0, 1, 27},
               {kSituationGoalKick, 97, 0, 28, 42}};
  for (int fps_kind : kRates) {
    for (const Case& c : cases) {
      SCOPED_TRACE("rate kind " + std::to_string(fps_kind) + " pack " + std::to_string(c.pack));
      reset_restart_world(fps_kind);
      kvtest::reset_motion_world();
      kvtest::register_catalogue_base_banks();
      ASSERT_TRUE(kvtest::register_motion_pack(c.pack));
      set_game_state(1, c.situation);
      const float bx = 8000.0f, bz = 1000.0f;
      kvtest::place_ball(bx, kBallRestHeight, bz);
      MatchPlayer& t = kvtest::place_player(9, 0.0f, 0.0f);
      t.action_param_a = c.style;
      place_taker_at_ball(&t, 0);
      const float start = std::hypot(t.x - bx, t.z - bz);
      EXPECT_GT(start, 256.0f) << "he starts back from the ball";
      EXPECT_LT(t.x, bx) << "he starts behind the ball";
      // His run, played from there.
      MotionPlayer* mp = motion_player_of(t);
      ASSERT_NE(mp, nullptr);
      const std::uint16_t run = motion_for_kind(c.kind);
      ASSERT_NE(run, kNoPackMotion);
      const bool left_foot = (squad_player_of(t).foot & 1) != 0;
      mp->mirror = left_foot ? 1 : 0;
      set_motion(mp, run, 0);
      t.speed = 0;
      t.turn_step = turn_step_for_motion(&t, c.degrees);
      int frames = 0;
      for (; frames < 255; ++frames) {
        player_motion_step(&t);
        move_player_by_speed(&t);
        if (mp->frame >= static_cast<float>(motion_key_frame(run))) break;
        advance_motion(mp);
        t.facing = static_cast<std::uint16_t>(t.facing + (left_foot ? -t.turn_step : t.turn_step));
      }
      EXPECT_LT(frames, 255);
      motion_contact_point(&t, run, static_cast<int>(mp->frame), t.facing, left_foot ? 1 : 0);
      EXPECT_LT(std::hypot(g_bone_world_position.x - bx, g_bone_world_position.z - bz), 64.0f)
          << "the foot misses the ball from " << start;
      kvtest::reset_motion_world();
    }
  }
}

}  // namespace
