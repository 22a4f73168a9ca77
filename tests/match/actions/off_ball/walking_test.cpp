// Walking to points, the walking step of the off-ball move, and keeping
// runners off the goal frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/contest/contact_reactions.h"
#include "match/actions/off_ball/positioning_services.h"
#include "match/actions/off_ball/walking.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {

class Walking : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario();
  }
  static std::uint16_t motion(const MatchPlayer& p) { return motion_player_of(p)->motion_id; }
  static MatchPlayer& walker(std::int32_t speed, std::uint16_t motion, std::uint16_t state) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .speed = speed, .motion = motion});
    p.chase_word_b = state;
    return p;
  }
};

// From a stand the turn still to make picks the motion: a small one walks
// off (915 in play), a middle one turns with 748, a wide one turns with 747
// two times in three and turns about with 913 otherwise.
TEST_F(Walking, TurnFromAStandIsChosenByItsSize) {
  struct Case {
    const char* name;
    std::uint16_t angle;
    std::uint16_t motion;
    std::uint16_t state;
  };
  const Case cases[] = {{"small: walk on", 0x1000, 915, kWalkInPlay},
                        {"8193: 748", 8193, 748, kWalkTurn748},
                        {"24576: 748", 24576, 748, kWalkTurn748}};
  for (const Case& k : cases) {
    kvtest::reset_scenario();
    MatchPlayer& p = walker(0, 0, kWalkIdle);
    walk_toward_point(&p, k.angle);
    EXPECT_EQ(motion(p), k.motion) << k.name;
    EXPECT_EQ(p.chase_word_b, k.state) << k.name;
  }
  int turns_747 = 0, turns_913 = 0;
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    kvtest::reset_scenario(seed);
    MatchPlayer& p = walker(0, 0, kWalkIdle);
    walk_toward_point(&p, 0x7000);
    if (motion(p) == 747) {
      ++turns_747;
      EXPECT_EQ(p.chase_word_b, kWalkTurn747);
      EXPECT_EQ(p.stored_direction, 0x7000);
    } else {
      ++turns_913;
      EXPECT_EQ(motion(p), 913);
      EXPECT_EQ(p.chase_word_b, kWalkTurnAbout);
    }
  }
  EXPECT_GT(turns_747, turns_913);
  EXPECT_GT(turns_913, 0);
}

// The turns from a stand, played through the walk step until the walk
// takes over: the wide one (747) and the middle one (748), each way round,
// at both rates. Each turns him all the way to the asked direction within
// its motion (the walk turns him the last frame's share) and is over within
// two thirds of a second; through its first
// half he turns nearly where he stands; by its end he is stepping off at
// walking pace along his new facing, and the walk (908) carries on from it.
TEST_F(Walking, TurnsFromAStandTurnHimOnTheSpotAndStepHimOffIntoTheWalk) {
  struct Case {
    std::uint16_t motion;
    std::uint16_t turn;
  };
  const Case cases[] = {{747, 0x7800}, {747, 0x6200}, {748, 0x5c00}, {748, 0x2200}};
  constexpr std::uint16_t kFacing = 0x1000;
  for (int rate_kind : {0, 1}) {
    for (const Case& c : cases) {
      for (int side : {1, -1}) {
        SCOPED_TRACE(testing::Message() << (rate_kind == 0 ? "60 Hz" : "50 Hz") << " motion " << c.motion << " turn "
                                        << side * c.turn);
        kvtest::reset_scenario(12345, rate_kind);
        apply_sim_rate(rate_kind);
        MatchPlayer& p = walker(0, 0, kWalkIdle);
        p.facing = p.move_angle = kFacing;
        const auto target = static_cast<std::uint16_t>(kFacing + side * c.turn);
        if (c.motion == 747) start_turn_747(&p, target);
        else start_turn_748(&p, target);
        ASSERT_EQ(motion(p), c.motion);
        const float length_s = static_cast<float>(motion_length(c.motion)) / 60.0f;
        const int half = static_cast<int>(length_s * 0.5f * static_cast<float>(g_sim_rate.sim_fps));
        float half_x = 0.0f, half_z = 0.0f;
        int frames = 0;
        while (motion(p) == c.motion && frames < 2 * g_sim_rate.sim_fps) {
          kvtest::refresh_player_geometry();
          advance_motion(motion_player_of(p));
          walk_toward_point(&p, target);
          move_player_by_speed(&p);
          ++frames;
          if (frames == half) {
            half_x = p.x;
            half_z = p.z;
          }
        }
        EXPECT_LE(frames, 2 * g_sim_rate.sim_fps / 3) << "the turn is over within two thirds of a second";
        EXPECT_EQ(motion(p), 908);
        EXPECT_EQ(p.chase_word_b, kWalkOn);
        // The turn is spread over the frames left after the one that starts
        // it, the last of them handing over to the walk: he comes within
        // one frame's share of it, and the walk turns him the rest.
        const int short_of = std::abs(static_cast<std::int16_t>(static_cast<std::uint16_t>(target - p.facing)));
        EXPECT_LE(short_of, c.turn / (frames - 1) + 16) << "facing " << p.facing << " asked " << target;
        EXPECT_LE(angle_gap(p.move_angle, p.facing), 2u);
        const float ahead = std::hypot(half_x, half_z);
        EXPECT_LT(ahead, 96.0f) << "carried off the spot while turning";
        const float on_x = p.x - half_x, on_z = p.z - half_z;
        const float along = on_x * static_cast<float>(dir_step_x(target, 1024)) / 1024.0f +
                            on_z * static_cast<float>(dir_step_z(target, 1024)) / 1024.0f;
        EXPECT_GT(along, 0.6f * std::hypot(on_x, on_z)) << "stepping off the way he now faces";
        EXPECT_GE(p.speed, 1536) << "at walking pace as the walk takes over";
      }
    }
  }
  apply_sim_rate(0);
}

// A walker asked to turn by more than 0x4800 at walking pace stops and
// turns to a stand instead of curving; a small turn keeps him walking.
TEST_F(Walking, WideTurnWhileWalkingStopsAndTurns) {
  MatchPlayer& p = walker(1600, 908, kWalkOn);
  walk_toward_point(&p, 0x4801);
  EXPECT_EQ(p.chase_word_b, kWalkTurnToStand);
  kvtest::reset_scenario();
  MatchPlayer& q = walker(1600, 908, kWalkOn);
  walk_toward_point(&q, 0x0400);
  EXPECT_EQ(q.chase_word_b, kWalkOn);
  EXPECT_EQ(motion(q), 908);
}

// Walking to a point facing another angle: the choice of motion from a
// stand and from a walk or run by the turn to make (g, from the facing) and
// the gap between the walk and the face angle (e); 96 and more walks
// backwards.
TEST_F(Walking, WalkAndStopChoosesByTurnAndFaceGap) {
  struct Case {
    const char* name;
    std::int32_t speed;
    std::uint16_t motion, angle, face;
    std::uint16_t want_motion, want_state;
  };
  const Case cases[] = {
      {"face behind the walk, standing: turn about", 0, 0, 0x1000, 0x9000, 913, kWalkTurnAbout},
      {"wide turn from a stand: 747", 0, 0, 0x7000, 0x7000, 747, kWalkTurn747},
      {"8192 turn from a stand: 748", 0, 0, 0x2000, 0x2000, 748, kWalkTurn748},
      {"small turn, face along: walk", 0, 0, 0x0400, 0x0800, 908, kWalkOn},
      {"small turn, face 60 off: walk keeping the frame", 0, 0, 0x0400, 0x3000, 908, kWalkOn},
      {"running on, face along: brake", 4000, 17, 0x0100, 0x0100, 711, kWalkBrake},
      {"walking backwards from a walk: turn to walk back", 1600, 908, 0x0200, 0x8000, 747, 22},
  };
  for (const Case& c : cases) {
    kvtest::reset_scenario();
    MatchPlayer& p = walker(c.speed, c.motion, kWalkIdle);
    p.move_angle = 0;
    walk_to_point_and_stop(&p, c.angle, c.face);
    EXPECT_EQ(motion(p), c.want_motion) << c.name;
    EXPECT_EQ(p.chase_word_b, c.want_state) << c.name;
  }
  // A runner who would have to turn wide stops turning toward the face.
  kvtest::reset_scenario();
  MatchPlayer& r = walker(2500, 182, kWalkIdle);
  r.move_angle = 0;
  walk_to_point_and_stop(&r, 0x3000, 0x3000);
  EXPECT_EQ(r.chase_word_b, kWalkStopTurn);
}

// The scene walk: a stand starts the slow walk with its wait, a walker at
// pace takes the scene's walk motion, and a wide turn at pace curves (702).
TEST_F(Walking, SceneWalkStartsCurvesAndKeepsItsWalkMotion) {
  struct Case {
    const char* name;
    std::int32_t speed;
    std::uint16_t motion, angle;
    std::uint16_t want_motion, want_state;
  };
  const Case cases[] = {{"from a stand", 0, 0, 0x0200, 908, kWalkOn},
                        {"at pace", 3000, 915, 0x0200, 1033, 135},
                        {"wide turn at pace", 3600, 1033, 0x3000, 702, 137}};
  for (const Case& c : cases) {
    kvtest::reset_scenario();
    MatchPlayer& p = walker(c.speed, c.motion, c.motion == 1033 ? 135 : kWalkIdle);
    p.move_angle = 0;
    walk_to_point_turn(&p, c.angle, 1033);
    EXPECT_EQ(motion(p), c.want_motion) << c.name;
    EXPECT_EQ(p.chase_word_b, c.want_state) << c.name;
  }
  // The slow walk waits half a second and more before it looks round.
  kvtest::reset_scenario();
  MatchPlayer& p = walker(0, 0, kWalkIdle);
  walk_to_point_turn_at(&p, p.x + 1000.0f, p.z, 1033);
  EXPECT_GE(p.wait_timer, g_sim_rate.sim_fps / 2);
}

// Walks that must end on their point: a walker keeping the ball ahead in
// view while his point lies behind him turns about and steps backward to it;
// a slow walker whose walk turns him toward a point just beside him keeps
// going the way he faces and closes on it instead of circling it.
TEST_F(Walking, WalksBackwardAndTurningCloseOnTheirPoint) {
  auto walk = [](MatchPlayer& p, float tx, float tz, bool backward, int frames) {
    for (int i = 0; i < frames; ++i) {
      kvtest::refresh_player_geometry();
      advance_motion(motion_player_of(p));
      const std::uint16_t a = angle_to_point(p.x, p.z, tx, tz);
      if (backward) walk_to_point_and_stop(&p, a, angle_to_point(p.x, p.z, tx + 4000.0f, tz));
      else walk_to_point_turn(&p, a, 704);
      move_player_by_speed(&p);
    }
    return std::hypot(tx - p.x, tz - p.z);
  };
  MatchPlayer& b = kvtest::place_scenario_player({.id = 5, .x = 0.0f, .z = 0.0f, .motion = 0});
  b.facing = b.move_angle = angle_to_point(0.0f, 0.0f, 1000.0f, 0.0f);
  b.chase_word_b = kWalkIdle;
  EXPECT_LT(walk(b, -1500.0f, 0.0f, true, 120), 1100.0f) << "the turn about walked away from the point";
  EXPECT_EQ(motion(b), 913);

  kvtest::reset_scenario();
  MatchPlayer& w = kvtest::place_scenario_player({.id = 5, .x = 0.0f, .z = 0.0f, .speed = 1600, .motion = 908});
  w.facing = w.move_angle = angle_to_point(0.0f, 0.0f, 1000.0f, 0.0f);
  w.chase_word_b = kWalkIdle;
  w.wait_timer = 0;
  // The point 600 ahead and 300 aside: inside the turn a walk of 128 a frame
  // makes at a jog.
  float nearest = 1e9f;
  for (int step = 0; step < 30; ++step) nearest = std::min(nearest, walk(w, 600.0f, 300.0f, false, 10));
  EXPECT_LT(nearest, 200.0f) << "the walk circled its point";
}

// A walker adjusting his walk toward a point that lies inside the circle his
// turn makes at walking pace (the point abeam, about the turn's radius
// aside, as a throw-in taker beside his spot) cannot close on it by turning:
// the bearing runs away as fast as he turns. He stops and turns to it
// instead, and ends on it, at both rates.
TEST_F(Walking, AdjustingWalkerWhoseTurnCirclesHisPointStopsAndTurnsToIt) {
  for (int rate_kind : {0, 1}) {
    SCOPED_TRACE(rate_kind == 0 ? "60 Hz" : "50 Hz");
    apply_sim_rate(rate_kind);
    kvtest::reset_scenario();
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = 0.0f, .z = 0.0f, .speed = 1792, .motion = 908});
    const float tx = 400.0f, tz = 60.0f;
    p.facing = p.move_angle = angle_to_point(0.0f, 0.0f, 0.0f, 1000.0f);
    p.chase_word_b = kWalkAdjust;
    p.stored_direction = angle_to_point(0.0f, 0.0f, tx, tz);
    float nearest = 1e9f;
    for (int i = 0; i < 20 * g_sim_rate.sim_fps; ++i) {
      kvtest::refresh_player_geometry();
      advance_motion(motion_player_of(p));
      const std::uint16_t a = angle_to_point(p.x, p.z, tx, tz);
      walk_to_point_and_stop(&p, a, a);
      move_player_by_speed(&p);
      nearest = std::min(nearest, std::hypot(tx - p.x, tz - p.z));
    }
    EXPECT_LT(nearest, 150.0f) << "the walk circled its point";
  }
  apply_sim_rate(0);
}

// The run to the target point: a runner closes on it; at the point he takes
// the ball-claim byte and stands; a standing player with the target behind
// turns on the spot first.
TEST_F(Walking, MoveTowardTargetRunsThereAndStands) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = -6000.0f, .z = 0.0f, .facing = 0, .speed = 4000,
                                                  .motion = 182, .action_state = 11});
  p.move_angle = 0;
  p.target_x = -3000.0f;
  p.target_z = 400.0f;
  const float before = std::hypot(p.target_x - p.x, p.target_z - p.z);
  for (int i = 0; i < 40; ++i) {
    kvtest::refresh_player_geometry();
    advance_motion(motion_player_of(p));
    move_toward_target_point(&p);
    move_player_by_speed(&p);
  }
  EXPECT_LT(std::hypot(p.target_x - p.x, p.target_z - p.z), before - 600.0f);

  kvtest::reset_scenario();
  MatchPlayer& q = kvtest::place_scenario_player({.id = 5, .x = 100.0f, .z = 0.0f, .motion = 0, .action_state = 11});
  q.target_x = 120.0f;
  q.target_z = 10.0f;
  kvtest::refresh_player_geometry();
  move_toward_target_point(&q);
  EXPECT_EQ(q.ball_claim, 64);
  EXPECT_EQ(q.speed, 0);

  kvtest::reset_scenario();
  MatchPlayer& s = kvtest::place_scenario_player({.id = 5, .x = 0.0f, .z = 0.0f, .facing = 0, .motion = 0,
                                                  .action_state = 11});
  place_ball_at_rest(-2000.0f, 0.0f);
  s.target_x = -3000.0f;
  s.target_z = 0.0f;
  kvtest::refresh_player_geometry();
  move_toward_target_point(&s);
  EXPECT_TRUE(motion(s) >= 897 && motion(s) <= 899) << motion(s);
}

// The walking step moves toward the direction with the body at the walk's
// offset; a direction more than 80 off the move only slows the walker.
TEST_F(Walking, WalkingStepTurnsTheBodyByTheWalkAndOnlySlowsForAWideTurn) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .facing = 0x4000, .speed = 1500, .motion = 281});
  p.move_angle = 0;
  for (int i = 0; i < 60; ++i) {
    walk_direction_step(&p, 0, 0);
    p.move_angle = 0;  // the walk's own travel steps may turn it
  }
  EXPECT_EQ(p.stored_direction, 0);
  EXPECT_LE(angle_gap(p.facing, 0x4000), 1u) << "side-on walk: body a quarter turn off";

  kvtest::reset_scenario();
  MatchPlayer& q = kvtest::place_scenario_player({.id = 5, .facing = 0, .speed = 1500, .motion = 279});
  q.move_angle = 0;
  walk_direction_step(&q, 0x7000, 0);
  EXPECT_EQ(q.facing, 0);
  EXPECT_EQ(q.move_angle, 0x7000) << "slowed below 1024, the move takes the direction";
  EXPECT_LT(q.speed, 1024);
}

// A runner heading past the goal line toward the net swerves with motion
// 362 (state 24/20) toward the netting line; one who may not change course
// (the ball owner) is stopped at the netting instead.
TEST_F(Walking, RunnerIsKeptOutOfTheNet) {
  struct Case {
    const char* name;
    float x, z;
    std::uint16_t move;
    float guard_x;  // 0: only the side of the netting is checked
  };
  // The diagonal that runs toward +x and toward the middle (z falling).
  const std::uint16_t inward = dir_step_z(0x2000, 100) < 0 ? 0x2000 : 0xE000;
  const Case cases[] = {{"over the line between the posts into the back", 13620.0f, 200.0f, 0, 13935.0f},
                        {"from outside into the side netting", 13600.0f, 1150.0f, inward, 0.0f}};
  for (const Case& k : cases) {
    kvtest::reset_scenario();
    place_ball_at_rest(0.0f, 0.0f);
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = k.x, .z = k.z, .facing = k.move, .speed = 6000,
                                                    .motion = 17, .action_state = 1});
    p.move_angle = k.move;
    p.vx = static_cast<float>(dir_step_x(k.move, 6000)) / 256.0f;
    p.vz = static_cast<float>(dir_step_z(k.move, 6000)) / 256.0f;
    kvtest::refresh_player_geometry();
    keep_player_off_goal_frame(&p);
    EXPECT_EQ(motion(p), 362) << k.name;
    EXPECT_EQ(p.action_state, 24) << k.name;
    EXPECT_EQ(p.sub_state, 20) << k.name;
    if (k.guard_x != 0.0f) EXPECT_EQ(p.frame_guard_x, k.guard_x) << k.name;
    else EXPECT_EQ(std::fabs(p.frame_guard_z), 951.0f) << k.name;
    EXPECT_GT(p.move_speed, 0) << k.name;
  }
}

TEST_F(Walking, BallOwnerAtTheBackOfTheNetIsStopped) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = 13900.0f, .z = 200.0f, .speed = 3000, .motion = 17,
                                                  .action_state = 1});
  p.move_angle = 0;
  p.vx = 3000.0f / 256.0f;
  g_ball_play.ball_owner = p.id;
  keep_player_off_goal_frame(&p);
  EXPECT_EQ(p.speed, 0);
  EXPECT_FLOAT_EQ(p.x, 13900.0f - 3000.0f / 256.0f);
  EXPECT_EQ(motion(p), 17);
}

// The post check ignores the ball holder and a standing player, and leaves
// a runner well clear of the post alone.
TEST_F(Walking, GoalPostCheckIgnoresHolderStandingAndClearRunners) {
  struct Case {
    const char* name;
    float z;
    std::int32_t speed;
    bool owner;
  };
  const Case cases[] = {{"ball holder", 951.0f, 4000, true}, {"standing", 951.0f, 0, false},
                        {"well clear", 3000.0f, 4000, false}};
  for (const Case& k : cases) {
    kvtest::reset_scenario();
    MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = 13200.0f, .z = k.z, .speed = k.speed, .motion = 17,
                                                    .action_state = 1});
    p.move_angle = 0;
    p.vx = static_cast<float>(k.speed) / 256.0f;
    if (k.owner) g_ball_play.ball_owner = p.id;
    EXPECT_EQ(goal_post_check(&p), 0) << k.name;
    EXPECT_EQ(p.action_state, 1) << k.name;
  }
}

}  // namespace
