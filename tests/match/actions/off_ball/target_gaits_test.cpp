// The gaits of the off-ball move to the target point (action state 7): the
// choice of walk, trot or run by the distance, the walk and trot motions
// chosen by the gap between the target and the ball with their hysteresis,
// the run starts and the stop that turns toward the ball, the restart wait
// and the arrival at either rate from each gait.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "graphics/characters/match_models.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/off_ball/off_ball_states.h"
#include "match/actions/off_ball/positioning_services.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"

namespace {

struct RateCase {
  int fps_kind;
  int fps;
};

class TargetGaits : public ::testing::TestWithParam<RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(777, GetParam().fps_kind);
  }
  // A computer-driven outfield player standing in his own half, clear of
  // the other figures, facing +x, his target d units ahead, the ball off to
  // the side.
  static constexpr float kX = -6000.0f, kZ = -3000.0f;
  static MatchPlayer& player_with_target(float d, std::uint16_t sub = 0) {
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = 6, .x = kX, .z = kZ, .facing = 0, .speed = 0, .motion = 0, .action_state = 7, .sub_state = sub});
    p.target_x = kX + d;
    p.target_z = kZ;
    p.tackle_limit = 0x2000;
    p.action_param_a = 4864;
    place_ball_at_rest(kX + d, kZ + 2500.0f);
    kvtest::refresh_player_geometry();
    return p;
  }
  static void run(int frames) {
    for (int i = 0; i < frames; ++i) {
      kvtest::refresh_player_geometry();
      update_all_players();
    }
  }
  static std::uint16_t motion(const MatchPlayer& p) { return motion_player_of(p)->motion_id; }
};

// A fresh start goes at the gait of his pressure mode: the tightest mode
// walks, the loose one trots, the neutral one runs, and he sprints only with
// the run command held. The run-turn word is shared with the loose-ball
// chase: whatever the chase left in it, state 7 writes its own code on the
// first frame.
TEST_P(TargetGaits, FreshStartChoosesTheGaitByPressureMode) {
  struct Case {
    const char* name;
    float d;
    std::uint8_t mode;
    bool run_command;
    std::uint16_t subs[3];  // any of these
  };
  const Case cases[] = {{"tightest mode, 300 away: walk", 300.0f, 1, false, {13, 13, 13}},
                        {"loose mode, 800 away: trot", 800.0f, 3, false, {32, 32, 32}},
                        {"neutral mode, 3000 away: run", 3000.0f, 4, false, {1, 23, 64}},
                        {"tightest mode, 3000 away: walk all the way", 3000.0f, 1, false, {13, 13, 13}},
                        {"3000 away, run command: run at full pace", 3000.0f, 4, true, {1, 23, 64}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MatchPlayer& p = player_with_target(c.d);
    p.pressure_mode = c.mode;
    if (c.run_command) p.command_bits |= 0x800;
    p.chase_word_a = 0x1234;
    move_to_target_update(&p);
    EXPECT_TRUE(p.chase_word_a <= 4 || p.chase_word_a == 128 || p.chase_word_a == 255) << p.chase_word_a;
    EXPECT_TRUE(p.sub_state == c.subs[0] || p.sub_state == c.subs[1] || p.sub_state == c.subs[2]) << p.sub_state;
    if (c.run_command) {
      EXPECT_EQ(p.action_param_a, 6400 - 12 * p.fatigue);
    }
  }
}

// From each gait he arrives, stops and stands; at both rates.
TEST_P(TargetGaits, ArrivesFromEachGait) {
  for (float d : {300.0f, 800.0f, 3000.0f}) {
    SCOPED_TRACE(d);
    SetUp();
    MatchPlayer& p = player_with_target(d);
    run(15 * GetParam().fps);
    EXPECT_EQ(p.action_state, 7);
    EXPECT_TRUE(p.sub_state == 4 || p.sub_state == 5 || p.sub_state == 26) << p.sub_state;
    EXPECT_EQ(p.speed, 0);
    EXPECT_LT(std::hypot(p.x - p.target_x, p.z - p.target_z), 200.0f);
  }
}

// The shuffle and the trot pick their motion by the gap between the target
// bearing and the watch angle, and a motion keeps itself a few steps past
// its band.
TEST_P(TargetGaits, WalkAndTrotMotionsFollowTheBallWithHysteresis) {
  struct Case {
    const char* name;
    std::uint16_t sub;
    std::uint16_t current;
    std::uint16_t gap;  // angle_gap units between bearing and watch angle
    std::uint16_t expected;
  };
  const Case cases[] = {
      {"shuffle, ball ahead", 40, 0, 4, 279},        {"shuffle, ball half aside", 40, 0, 30, 280},
      {"shuffle, ball aside", 40, 0, 64, 281},       {"shuffle, ball behind aside", 40, 0, 96, 278},
      {"shuffle, ball behind", 40, 0, 120, 277},     {"shuffle 279 keeps to 20", 40, 279, 19, 279},
      {"shuffle 280 keeps down to 12", 40, 280, 13, 280}, {"shuffle 277 keeps down to 108", 40, 277, 109, 277},
      {"trot, ball ahead", 32, 0, 4, 292},           {"trot, ball aside", 32, 0, 64, 294},
      {"trot, ball behind", 32, 0, 120, 290},        {"trot 293 keeps to 52", 32, 293, 51, 293},
      {"trot 292 gives way past 20", 32, 292, 22, 293}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MatchPlayer& p = player_with_target(600.0f, c.sub);
    p.speed = 0;
    p.move_speed = 0;
    if (c.current != 0) set_motion(motion_player_of(p), c.current, 0);
    const std::uint16_t w = bearing_to_target(&p);
    p.action_param_d = w;
    p.aim_angle_c = static_cast<std::uint16_t>(w + c.gap * 256);
    p.ball_angle = p.aim_angle_c;
    p.wait_timer = 10;
    if (c.sub == 40) shuffle_walk_step(&p, 600 * 600, 0x1000000);
    else trot_step(&p, 600 * 600, 0x1000000);
    EXPECT_EQ(motion(p), c.expected);
  }
}

// The stop that turns toward the watch angle: a plant and turn (200) up to
// cap 6912, a turn out of the sprint (192) above; a watch angle along the
// run only stops him.
TEST_P(TargetGaits, StopTurnByRunSpeed) {
  struct Case {
    const char* name;
    std::int32_t speed;
    std::uint16_t watch;
    std::uint16_t motion;
    std::uint16_t sub;
  };
  const Case cases[] = {{"jogging, ball to the side", 5000, 0x4000, 200, 11},
                        {"sprinting, ball to the side", 7200, 0x4000, 192, 1},
                        {"ball along the run", 5000, 0x0800, 182, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MatchPlayer& p = player_with_target(3000.0f, 1);
    set_motion(motion_player_of(p), 182, 10);
    p.speed = c.speed;
    p.move_angle = 0;
    start_stop_turn(&p, c.watch);
    EXPECT_EQ(motion(p), c.motion);
    EXPECT_EQ(p.sub_state, c.sub);
  }
}

// The run start by the motion playing and the turn still to make.
TEST_P(TargetGaits, RunStartByMotionAndTurn) {
  struct Case {
    const char* name;
    std::uint16_t current;
    std::int32_t speed;
    std::uint16_t w;
    std::uint16_t o;
    std::uint16_t move;
    std::uint16_t motion;
    std::uint16_t sub;
  };
  const Case cases[] = {{"standing: trot first", 0, 0, 0x2000, 0x2000, 0x2000, 0, 32},
                        {"weight shift: turn into a jog", 1, 0, 0x2000, 0x2000, 0x2000, 104, 1},
                        {"target behind, move along it: reverse turn", 692, 3000, 0x8000, 0x8000, 0x8000, 3, 1},
                        {"target behind, ball ahead, slow: back-turn", 447, 500, 0x8000, 0x0000, 0x0000, 2, 48},
                        {"target and ball behind, slow: trot first", 447, 500, 0x8000, 0x8000, 0x0000, 447, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MatchPlayer& p = player_with_target(3000.0f, 1);
    set_motion(motion_player_of(p), c.current, 0);
    p.speed = c.speed;
    p.move_angle = c.move;
    const std::uint32_t g = angle_distance(p.facing, c.w);
    choose_run_start(&p, c.o, c.w, g, 3000u * 3000u);
    EXPECT_EQ(motion(p), c.motion);
    EXPECT_EQ(p.sub_state, c.sub);
  }
}

// Standing at his place during a restart wait with its motion set loaded,
// he plays a waiting motion and watches (sub-state 4); without the set he
// keeps turning to the ball.
TEST_P(TargetGaits, RestartWaitMotionOnlyWithItsSetLoaded) {
  for (bool loaded : {false, true}) {
    SCOPED_TRACE(loaded);
    SetUp();
    MatchPlayer& p = player_with_target(0.0f, 5);
    set_game_state(1, 9);
    load_extra_motion_bank(loaded ? 97 : 90);
    p.aim_angle_c = p.facing;
    p.ball_angle = p.facing;
    p.wait_timer = 5;
    move_to_target_update(&p);
    EXPECT_EQ(p.sub_state, loaded ? 4 : 5);
  }
}

// A trot well short of the target goes over to the run (sub-state 1) at the
// run level only while he moves along the ball he watches (within 16), and
// at once with the run command; at the walk level he stops to walk.
TEST_P(TargetGaits, ATrotGoesOverToTheRunByItsLevelAndTheBall) {
  struct Case {
    const char* name;
    std::uint8_t mode;
    bool run_command;
    std::uint16_t gap;  // angle_gap units between his move angle and the watch angle
    std::uint16_t sub;
  };
  const Case cases[] = {{"neutral mode, ball along his way", 4, false, 4, 1},
                        {"neutral mode, ball at 16", 4, false, 16, 1},
                        {"neutral mode, ball at 17: trots on", 4, false, 17, 32},
                        {"neutral mode, ball aside: trots on", 4, false, 64, 32},
                        {"all-out mode without the run command, ball aside: trots on", 6, false, 64, 32},
                        {"run command, ball aside", 4, true, 64, 1},
                        {"loose mode: trots on", 3, false, 4, 32},
                        {"tightest mode: stops to walk", 1, false, 64, 29}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MatchPlayer& p = player_with_target(3000.0f, 32);
    p.pressure_mode = c.mode;
    if (c.run_command) p.command_bits |= 0x800;
    const std::uint16_t w = bearing_to_target(&p);
    p.action_param_d = w;
    p.move_angle = w;
    p.facing = w;
    p.aim_angle_c = static_cast<std::uint16_t>(w + c.gap * 256);
    p.ball_angle = p.aim_angle_c;
    p.wait_timer = 0;
    trot_step(&p, 3000u * 3000u, 2000u * 2000u);
    EXPECT_EQ(p.sub_state, c.sub);
  }
}

// A target 600 off breaks a stop or a turn on the spot at once only for a
// man who hurries (pressure mode above 4) or holds a mark; a measured one
// plays his stop or turn out.
TEST_P(TargetGaits, AFarTargetBreaksAStopOrTurnOnlyWhenHeHurriesOrMarks) {
  struct Case {
    const char* name;
    std::uint8_t mode, marking_kind, marking_target;
    bool breaks;
  };
  const Case cases[] = {{"neutral mode", 4, 0, 0, false},
                        {"loose mode", 3, 0, 0, false},
                        {"hurried mode", 5, 0, 0, true},
                        {"all-out mode", 6, 0, 0, true},
                        {"neutral mode holding a mark", 4, 2, 0, true},
                        {"neutral mode with a man to mark", 4, 0, 14, true}};
  for (std::uint16_t sub : {26, 11}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (sub == 26 ? ", turning on the spot" : ", stopping"));
      SetUp();
      MatchPlayer& p = player_with_target(600.0f, sub);
      p.pressure_mode = c.mode;
      p.mark_step = c.marking_kind;
      p.job_bytes[1] = c.marking_target;
      p.stored_direction = 0x4000;
      p.turn_step = 0x100;
      // A turn on the spot, or the braking stand of a stop still under way:
      // both may be broken off.
      set_motion(motion_player_of(p), sub == 26 ? 900 : 447, 0);
      p.speed = sub == 26 ? 0 : 3000;
      move_to_target_update(&p);
      EXPECT_EQ(p.sub_state == 12, c.breaks) << p.sub_state;
    }
  }
}

// A running man whose target swings round behind him pulls up where he is
// (the stop toward the ball) when his job leaves him free: a restart job, or
// one of the free jobs 8, 24, 25, 36, 42 and 46. Any other job keeps him to
// it, and he turns on the run instead.
TEST_P(TargetGaits, ATargetBehindARunnerStopsHimOnlyInAFreeJob) {
  struct Case {
    std::uint8_t job;
    bool stops;
  };
  const Case cases[] = {{0, true},  {1, true},   {3, true},   {7, true},   {8, true},  {24, true},
                        {46, true}, {12, false}, {14, false}, {18, false}, {39, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("job " + std::to_string(c.job));
    SetUp();
    MatchPlayer& p = player_with_target(-4000.0f, sub_code(MoveToTargetStep::kMoving));
    p.job = c.job;
    p.pressure_mode = 4;
    // The ball square to his run: the turn on the run is a motion of its own.
    place_ball_at_rest(kX, kZ + 3000.0f);
    kvtest::refresh_player_geometry();
    // The bearings he keeps from frame to frame: his target behind, the ball
    // square.
    p.action_param_d = 0x8000;
    p.aim_angle_c = p.ball_angle;
    set_motion(motion_player_of(p), 182, 10);
    p.speed = 5000;
    p.move_angle = 0;
    move_to_target_update(&p);
    const bool stopped = p.sub_state == sub_code(MoveToTargetStep::kTurnToStop) && motion(p) == 182;
    EXPECT_EQ(stopped, c.stops) << "sub-state " << int(p.sub_state) << ", motion " << motion(p);
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, TargetGaits, ::testing::Values(RateCase{0, 60}, RateCase{1, 50}),
                         [](const auto& info) { return std::to_string(info.param.fps) + "Hz"; });

}  // namespace
