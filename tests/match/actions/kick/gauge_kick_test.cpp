// The gauge kick (action states 4 and 251): the computer's shot from the
// run-up to the strike, the gauge under a held button, the scripted kick
// along the facing, and the test that forces the kick at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "match/actions/kick/gauge_kick.h"
#include "match/actions/kick/kick_state_services.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "graphics/data/skeleton_post.h"
#include "match/scenes/stoppage_handlers.h"

namespace {

using kvtest::kRates;
using kvtest::RateCase;

constexpr std::uint8_t kShooter = 9;  // side 0, attacking toward +x
constexpr std::uint8_t kDefender = 15;
// A defender in the shooter's way to goal and wide of the posts: the way is
// shut and the shot is the play. Nearer (3000 ahead), the run-up onto a
// slow loose ball ends in a soft touch instead of the shot.
constexpr float kDefenderAhead = 3500.0f, kDefenderOut = 1400.0f;

// Open play, everybody but the shooter, the two keepers and a defender in
// his way far out on the wings, the shooter on the ball at (x, z) facing the
// goal.
MatchPlayer& shooter_on_ball(std::uint32_t seed, int fps_kind, float x, float z) {
  kvtest::open_play_with_players_on_wings(seed, fps_kind);
  kvtest::place_player(12, kGoalLineX - 200.0f, 0.0f);
  MatchPlayer& p = kvtest::place_player(kShooter, x, z);
  p.facing = p.move_angle = angle_to_point(x, z, kGoalLineX, 0.0f);
  kvtest::place_ball(x + 60.0f, 0.0f, z);
  kvtest::place_defender_in_way(x, z, kDefenderAhead, kDefenderOut);
  g_ball_play.ball_owner = kShooter;
  g_ball_play.ball_controller = kShooter;
  g_ball_play.touch_ids[0] = kShooter;
  g_loose_ball.frames_since_touch = 30.0f;
  // Both sides are the computer's, and he is his side's active player, as
  // a match makes the man on the ball, so his side's ball player job plays
  // it.
  refresh_control_kinds();
  g_active_player_pair[0].active = kShooter;
  return p;
}

// A pad player in the kick motion 248 of the gauge kick, facing +x, one
// frame before its kick frame with the ball at his foot, strikes it with
// the gauge kick kind and gauge given at full strength.
void strike_at_kick_frame(MatchPlayer& p, std::uint8_t kind, std::uint8_t gauge) {
  p.facing = p.move_angle = 0;
  p.action_state = 4;
  p.sub_state = 20;
  p.control_kind = 0;
  p.gauge_kick_kind = kind;
  gauge_kick_fields::strength_code(&p) = 256;
  p.state_bytes[2] = gauge;
  MotionPlayer* mp = motion_player_of(p);
  const int kick = motion_key_frame(248);
  set_motion(mp, 248, static_cast<std::uint8_t>(kick - 1));
  mp->rate = 1.0f;
  motion_contact_point(&p, 248, kick, p.facing, 0);
  kvtest::place_ball_held_path(g_bone_world_position.x, kBallRestHeight, g_bone_world_position.z, 0, 0);
  g_ball_play.ball_owner = 0;
  g_ball_play.touch_ids[0] = kDefender;
  kvtest::refresh_player_geometry();
  kvtest::run_scenario_frames(1);
}

// The latest shot event in the rule events (code 0 when none).
RuleEventEntry latest_shot() {
  RuleEventEntry shot{};
  for (const RuleEventEntry& e : g_rule_event.history)
    if (e.code == kEventShot) shot = e;
  if (g_rule_event.current.code == kEventShot) shot = g_rule_event.current;
  return shot;
}

// Where the live ball's path crosses the goal line the shooter attacks
// (found false when it stops short).
struct Crossing {
  float z = 0.0f;
  bool found = false;
};
Crossing goal_line_crossing() {
  simulate_ball_frames(kPredictionFrames);
  for (int i = 0; i < prediction_length(); ++i)
    if (g_ball.prediction.x[i] >= kGoalLineX) return {g_ball.prediction.z[i], true};
  return {};
}

// The height at which the live ball's path crosses that goal line, between
// the two frames either side of it (found false when it stops short).
struct LineHeight {
  float y = 0.0f;
  bool found = false;
};
LineHeight goal_line_height() {
  simulate_ball_frames(kPredictionFrames);
  const BallPrediction& b = g_ball.prediction;
  for (int i = 1; i < prediction_length(); ++i)
    if (b.x[i] >= kGoalLineX && b.x[i - 1] < kGoalLineX) {
      const float f = (kGoalLineX - b.x[i - 1]) / (b.x[i] - b.x[i - 1]);
      return {b.y[i - 1] + f * (b.y[i] - b.y[i - 1]), true};
    }
  return {};
}

class KickTrap : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(7, 0);
  }
  void TearDown() override { kvtest::reset_motion_world(); }
  // A kicker in state 4's kick motion at the given frame.
  MatchPlayer& kicker_in_motion(int frame, std::uint16_t motion = 248) {
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kShooter, .x = 3000.0f, .z = 0.0f, .motion = motion, .action_state = 4, .sub_state = 20});
    set_motion(motion_player_of(p), motion, static_cast<std::uint8_t>(frame));
    p.new_press_bits = 0;
    p.command_bits = 0;
    kvtest::place_ball_held_path(3200.0f, kBallRestHeight, 0.0f, 0, 0);
    return p;
  }
};

class GaugeKickHeight : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }
};

class GaugeKick : public ::testing::TestWithParam<RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }
};

// A computer player on the ball within shooting range goes into the gauge
// kick and strikes the ball from its kick motion toward goal; the shot is
// recorded once, as an open-play shot by him. He aims near a post and his
// kick's error spreads the shots, so on some seeds one goes wide (a fifth to
// a third of them over seeds 70-99, the off-centre case most): each case
// is played on thirty seeds, and most of its shots go between the posts.
// Off to one side he starts where the keeper is near enough that his first
// look at the shot presses it as his push lands, the ball well ahead of him.
// From farther out (9800) the keeper stands over 2560 off: he runs on with
// the ball, looks again only after his think interval and presses the shot
// as he catches up with his push in a step-over, much faster than the ball
// just ahead; no kick motion meets a ball that close at that speed, he runs
// past it, and whether he turns back to it before the defender comes in
// then rests on each seed's draws.
TEST_P(GaugeKick, AComputerShotInRangeGoesBetweenThePosts) {
  struct Case {
    const char* what;
    float x, z;
  };
  const Case cases[] = {{"in front of goal", 9500.0f, 0.0f}, {"off to one side", 10500.0f, 900.0f}};
  constexpr std::uint32_t kFirstSeed = 70, kSeeds = 30;
  for (const Case& c : cases) {
    int between_posts = 0;
    for (std::uint32_t seed = kFirstSeed; seed < kFirstSeed + kSeeds; ++seed) {
      SCOPED_TRACE(testing::Message() << c.what << " at " << GetParam().name << ", seed " << seed);
      MatchPlayer& p = shooter_on_ball(seed, GetParam().fps_kind, c.x, c.z);
      bool entered = false, in_kick_motion = false, struck_in_kick_motion = false;
      int shots = 0;
      Crossing crossing;
      kvtest::run_match_frames_until(
          [&] {
            entered = entered || p.action_state == 4;
            if (latest_shot().code == kEventShot && shots == 0) {
              ++shots;
              struck_in_kick_motion = in_kick_motion;
              crossing = goal_line_crossing();
            }
            in_kick_motion = p.action_state == 4 && p.sub_state >= 16;
            return shots > 0;
          },
          4 * g_sim_rate.sim_fps);
      EXPECT_TRUE(entered);
      EXPECT_TRUE(struck_in_kick_motion) << "the shot was not struck from a kick motion";
      ASSERT_EQ(shots, 1) << "the ball is at " << g_ball.m.x << ", " << g_ball.m.z;
      const RuleEventEntry shot = latest_shot();
      EXPECT_EQ(shot.player, kShooter);
      // An open-play shot: kind 1, or 9 when he strikes from the gauge
      // kick's run-up forms, having run onto the ball he stood over.
      const std::uint8_t kind = shot.payload[kShotKindAt];
      EXPECT_TRUE(kind == 1 || kind == 9) << int(kind);
      EXPECT_EQ(g_ball_play.touch_ids[0], kShooter);
      ASSERT_TRUE(crossing.found) << "the shot stopped short";
      if (std::fabs(crossing.z) < kPostZ) ++between_posts;
      // One shot only: a few frames on, no second one.
      kvtest::run_match_frames(g_sim_rate.sim_fps / 2);
      int recorded = 0;
      for (const RuleEventEntry& e : g_rule_event.history)
        if (e.code == kEventShot) ++recorded;
      if (g_rule_event.current.code == kEventShot) ++recorded;
      EXPECT_LE(recorded, 1);
    }
    EXPECT_GE(2 * between_posts, static_cast<int>(kSeeds)) << c.what << ": " << between_posts << " of " << kSeeds
                                                           << " shots between the posts";
  }
}

// From anywhere around the box a computer shot is struck from the kick
// motion the gauge kick starts: the motions the start picks there meet the ball at their kick frames.
// The shooter holds the shot press (the shot task's last step) until he is
// in the gauge kick (his job changes in the first frames clear his task),
// so the shot is taken at once, even where the shot decision would rather
// cross or pass from a tight angle, or would first run on at a keeper far
// off and press the shot later, wherever his push and his think interval
// then leave the ball. Out wide at the edge of the box the defence may win
// the ball off him before he shoots; such a case counts only when the ball
// never left him for the other side.
TEST_P(GaugeKick, ComputerShotsAroundTheBoxAreStruckFromKickMotions) {
  int shots = 0, from_motion = 0, won_off_him = 0;
  for (float x : {8500.0f, 9500.0f, 10500.0f, 11500.0f})
    for (float z : {-2000.0f, -800.0f, 0.0f, 800.0f, 2000.0f})
      for (std::uint32_t seed : {1u, 2u}) {
        SCOPED_TRACE(testing::Message() << x << ", " << z << " seed " << seed);
        MatchPlayer& p = shooter_on_ball(seed, GetParam().fps_kind, x, z);
        constexpr std::uint32_t kShotPress = 12;
        ai_set_task_sub(&p, kTaskShot, kShotPress);
        bool in_kick_motion = false, struck_in_kick_motion = false, won = false;
        const bool shot = kvtest::run_match_frames_until(
            [&] {
              if (latest_shot().code == kEventShot) {
                struck_in_kick_motion = in_kick_motion;
                return true;
              }
              const std::uint8_t toucher = g_ball_play.touch_ids[0];
              won = won || (is_player_id(toucher) && side_of_id(toucher) != p.side);
              in_kick_motion = p.action_state == 4 && p.sub_state >= 16;
              if (p.action_state != 4 && g_ball_play.ball_owner == kShooter) {
                p.ai_task = kTaskShot;
                p.ai_subtask = kShotPress;
              }
              return false;
            },
            4 * g_sim_rate.sim_fps);
        if (!shot && won) {
          ++won_off_him;
          EXPECT_EQ(z * z, 2000.0f * 2000.0f) << "the ball was won off him in front of the box";
          continue;
        }
        shots += shot ? 1 : 0;
        from_motion += struck_in_kick_motion ? 1 : 0;
        EXPECT_TRUE(struck_in_kick_motion);
      }
  EXPECT_LE(won_off_him, 4);
  EXPECT_EQ(shots, 40 - won_off_him);
  EXPECT_EQ(from_motion, shots);
}

// A kicker in a kick motion of state 4 (or 251) strikes the ball at the
// motion's kick frame and not a frame before: the ball leaves at a shot's
// speed toward the goal (the scripted kick of 251 along his facing, which
// here lies off the goal), he is its newest toucher and the shot is
// recorded.
TEST_P(GaugeKick, KickMotionsStrikeAtTheirKickFrame) {
  struct Case {
    const char* what;
    std::uint8_t state;
    std::uint16_t sub;
    std::uint16_t motion;
    int kick_frame;  // 0: the motion's key frame
    std::uint16_t facing;
  };
  const Case cases[] = {
      {"the full shot", 4, 16, 239, 24, 0},     {"the long-run shot", 4, 17, 238, 16, 0},
      {"the side-foot shot", 4, 19, 216, 0, 0}, {"the struck kick", 4, 20, 248, 0, 0},
      {"the curled shot", 4, 35, 247, 0, 0},    {"the scripted kick", 251, 20, 248, 0, 0x1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << " at " << GetParam().name);
    MatchPlayer& p = shooter_on_ball(31, GetParam().fps_kind, 10500.0f, 0.0f);
    p.facing = p.move_angle = c.facing;
    p.action_state = c.state;
    p.sub_state = c.sub;
    p.control_kind = 2;
    gauge_kick_fields::strength_code(&p) = 256;
    p.state_bytes[2] = 96;
    MotionPlayer* mp = motion_player_of(p);
    ASSERT_NE(mp, nullptr);
    const int kick = c.kick_frame ? c.kick_frame : motion_key_frame(c.motion);
    set_motion(mp, c.motion, static_cast<std::uint8_t>(kick - 2));
    mp->rate = 1.0f;
    motion_contact_point(&p, c.motion, kick, p.facing, 0);
    kvtest::place_ball_held_path(g_bone_world_position.x, kBallRestHeight, g_bone_world_position.z, 0, 0);
    g_ball_play.ball_owner = 0;
    g_ball_play.touch_ids[0] = kDefender;
    kvtest::refresh_player_geometry();
    kvtest::run_scenario_frames(1);
    EXPECT_NE(g_ball_play.touch_ids[0], kShooter) << "struck a frame early";
    kvtest::run_scenario_frames(1);
    ASSERT_EQ(g_ball_play.touch_ids[0], kShooter);
    EXPECT_GE(g_ball.m.speed, 8192);
    EXPECT_LE(angle_gap(g_ball.m.direction, c.facing), 24u);
    EXPECT_EQ(latest_shot().player, kShooter);
  }
}

// The kick kind shapes the strike: a driven kick (kind 2) on a low gauge
// stays at or below 16384 with a lift of 27 and more, a lofted kick (kind 1)
// rises steeply, the shot (kind 0) leaves fastest of the three.
TEST_P(GaugeKick, TheKickKindShapesTheStrike) {
  struct Case {
    const char* what;
    std::uint8_t kind;
  };
  const Case cases[] = {{"the shot", 0}, {"the lofted kick", 1}, {"the driven kick", 2}};
  std::int32_t speed[3] = {};
  float rise[3] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << " at " << GetParam().name);
    MatchPlayer& p = shooter_on_ball(41, GetParam().fps_kind, 6000.0f, 0.0f);
    strike_at_kick_frame(p, c.kind, 16);
    ASSERT_EQ(g_ball_play.touch_ids[0], kShooter);
    speed[c.kind] = g_ball.m.speed;
    rise[c.kind] = -g_ball.m.vertical_speed;
  }
  EXPECT_LE(speed[2], 16384);
  EXPECT_GE(rise[2], 27.0f * 188.0f - 188.0f);
  EXPECT_GT(rise[1], rise[0]);
  EXPECT_GT(speed[0], speed[2]);
}

// The gauge is the height of the shot. Struck by a pad player from 20 m
// straight at goal, a tap of the button (gauge 8) skims the ground at the
// goal line, a gauge of 64 lifts the ball to about the bar (the lift's
// draws put it over or under), and a full gauge sends every shot over it.
// The strike draws alike at both rates and the flight is the rate's own, so
// each seed's lifted ball crosses the line at one height at 60 and 50 Hz
// (the clock since the last touch is one second at both).
TEST_F(GaugeKickHeight, TheGaugeLiftsTheShotAlikeAtBothRates) {
  struct Case {
    std::uint8_t gauge;
    float highest, lowest;  // the heights it crosses the line between (negative up)
  };
  const Case cases[] = {{8, -200.0f, kBallRestHeight}, {64, -1400.0f, -100.0f}, {128, -4000.0f, kCrossbarHeight}};
  constexpr float kFromLine = 5120.0f;
  constexpr float kSameHeight = 8.0f;
  constexpr std::uint32_t kFirstSeed = 41, kSeeds = 10;
  for (const Case& c : cases) {
    int over = 0;
    for (std::uint32_t seed = kFirstSeed; seed < kFirstSeed + kSeeds; ++seed) {
      float height[2] = {};
      for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(testing::Message() << "gauge " << int(c.gauge) << " at " << kRates[r].name << ", seed " << seed);
        MatchPlayer& p = shooter_on_ball(seed, kRates[r].fps_kind, kGoalLineX - kFromLine, 0.0f);
        g_loose_ball.frames_since_touch = static_cast<float>(g_sim_rate.sim_fps);
        strike_at_kick_frame(p, 0, c.gauge);
        ASSERT_EQ(g_ball_play.touch_ids[0], kShooter);
        const LineHeight line = goal_line_height();
        ASSERT_TRUE(line.found) << "the shot stopped short";
        height[r] = line.y;
        EXPECT_GE(line.y, c.highest);
        EXPECT_LE(line.y, c.lowest);
      }
      // A tap bounces on its way, where the two rates' frames fall apart.
      if (c.gauge > 8) {
        EXPECT_NEAR(height[0], height[1], kSameHeight) << "gauge " << int(c.gauge) << ", seed " << seed;
      }
      if (height[0] < kCrossbarHeight) ++over;
    }
    if (c.gauge == 8) {
      EXPECT_EQ(over, 0);
    } else if (c.gauge == 64) {
      EXPECT_GT(over, 0);
      EXPECT_LT(over, static_cast<int>(kSeeds));
    } else {
      EXPECT_EQ(over, static_cast<int>(kSeeds));
    }
  }
}

// The gauge starts at 8 and rises by 8 a frame while the kick button is
// held in the run-up of a player on the ball; in the kick motion it goes on
// rising up to the key frame and never shows more than 128.
TEST_P(GaugeKick, TheGaugeRisesByEightWhileTheButtonIsHeld) {
  MatchPlayer& p = shooter_on_ball(5, GetParam().fps_kind, -2000.0f, 0.0f);
  p.control_kind = 0;
  p.action_state = 4;
  p.sub_state = 0;
  // Held from the first frame: 16, 24, ... 56 in the run-up; the frame it
  // passes 63 the kick motion is asked for though the button is still held.
  for (int frame = 0; frame < 7; ++frame) {
    SCOPED_TRACE(frame);
    p.command_bits = 0x8000;
    kvtest::place_ball_held_path(p.x + 60.0f, kBallRestHeight, p.z, 0, 0);
    g_ball_play.ball_owner = kShooter;
    player_state_4_update(&p);
    ASSERT_EQ(p.action_state, 4);
    EXPECT_EQ(p.state_bytes[2], 16 + 8 * frame);
    if (frame < 6) EXPECT_EQ(p.sub_state, 2);
    else EXPECT_GE(p.sub_state, 16) << "no kick motion at a gauge of 64";
  }
  // In a kick motion before its key frame: 120 held for three frames stops
  // at 128.
  p.sub_state = 20;
  MotionPlayer* mp = motion_player_of(p);
  set_motion(mp, 248, 0);
  p.state_bytes[2] = 120;
  for (int frame = 0; frame < 3; ++frame) {
    p.command_bits = 0x8000;
    player_state_4_update(&p);
    EXPECT_EQ(p.state_bytes[2], 128) << frame;
  }
}

// kick_must_be_taken_now: a loose ball or a challenger close by force the
// kick; the ball at the feet of the player on it never does, even with the
// challenger close; the scripted kick is never forced.
TEST_P(GaugeKick, TheKickIsForcedWhenTheBallMustBePlayedAtOnce) {
  struct Case {
    const char* what;
    std::uint8_t state;
    bool owner;
    float ball_dx;
    float challenger_dx;  // 0: none near
    float keeper_x;
    int expected;
  };
  const Case cases[] = {
      {"the ball loose", 4, false, 400.0f, 0.0f, kGoalLineX, 1},
      {"the ball at his feet, a challenger close", 4, true, 60.0f, 300.0f, kGoalLineX, 0},
      {"the ball a stride off, a challenger close", 4, true, 400.0f, 500.0f, kGoalLineX, 1},
      {"the ball within 640 of him", 4, true, 400.0f, 0.0f, kGoalLineX, 1},
      {"the ball farther off, nearer him than the keeper", 4, true, 1000.0f, 0.0f, 2300.0f, 0},
      {"the ball farther off, nearer the keeper", 4, true, 1000.0f, 0.0f, 1500.0f, 1},
      {"the scripted kick", 251, false, 400.0f, 0.0f, kGoalLineX, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MatchPlayer& p = shooter_on_ball(3, GetParam().fps_kind, 0.0f, 0.0f);
    kvtest::place_ball_held_path(c.ball_dx, kBallRestHeight, 0.0f, 0, 0);
    g_ball_play.ball_owner = c.owner ? kShooter : 0;
    p.action_state = c.state;
    kvtest::place_player(12, c.keeper_x, 0.0f);
    g_active_player_pair[1].active = 12;
    if (c.challenger_dx != 0.0f) {
      kvtest::place_player(kDefender, c.challenger_dx, 0.0f);
      g_active_player_pair[1].active = kDefender;
    }
    kvtest::refresh_player_geometry();
    EXPECT_EQ(kick_must_be_taken_now(&p), c.expected);
  }
}

// Every kick sub-state ends: once its motion has played out without a kick
// (the ball held by another player far away) the kicker goes back to play
// instead of standing in state 4.
TEST_P(GaugeKick, KickMotionsPlayOutAndResume) {
  struct Case {
    std::uint16_t sub;
    std::uint16_t motion;
  };
  const Case cases[] = {{16, 239}, {17, 238}, {18, 215}, {19, 217}, {20, 248}, {21, 262}, {22, 516}, {24, 221},
                        {25, 220}, {27, 226}, {28, 216}, {29, 208}, {30, 208}, {32, 9},   {33, 250}, {34, 241},
                        {35, 247}, {36, 399}, {37, 245}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sub-state " << c.sub << " at " << GetParam().name);
    kvtest::reset_scenario(12345, GetParam().fps_kind);
    kvtest::place_moving_ball(-3000.0f, kBallRestHeight, 2000.0f, 0x4000, 0);
    g_ball_play.ball_owner = 5;
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kShooter, .x = 3000.0f, .z = 5000.0f, .motion = c.motion, .action_state = 4, .sub_state = c.sub});
    p.control_kind = 2;
    int frames = 0;
    while (p.action_state == 4 && frames < 6 * g_sim_rate.sim_fps) {
      kvtest::run_scenario_frames(1);
      ++frames;
    }
    EXPECT_NE(p.action_state, 4);
  }
}

// A computer player running onto an almost still or slow ball in the
// run-up of his shot strikes it: he never runs on past it while no kick
// motion fits. The ball lies a few strides ahead of him on his line to
// goal, loose or at his feet from a push ahead.
TEST_P(GaugeKick, ARunUpOntoASlowBallEndsInTheKick) {
  struct Case {
    float ahead;
    std::int32_t run_speed;
    std::int32_t ball_speed;
    bool owner;
  };
  const Case cases[] = {{300.0f, 4500, 0, false},   {300.0f, 4500, 300, true},  {500.0f, 5500, 0, true},
                        {500.0f, 5500, 600, false}, {200.0f, 3500, 150, true},  {800.0f, 6000, 400, true},
                        {150.0f, 5000, 0, true},    {400.0f, 3000, 900, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ahead << " ahead, run " << c.run_speed << ", ball " << c.ball_speed
                                    << (c.owner ? " owned" : " loose") << " at " << GetParam().name);
    MatchPlayer& p = shooter_on_ball(5, GetParam().fps_kind, 8600.0f, 0.0f);
    p.speed = p.move_speed = c.run_speed;
    set_motion(motion_player_of(p), 20, 0);
    kvtest::place_moving_ball(8600.0f + c.ahead, kBallRestHeight, 0.0f, 0, c.ball_speed);
    g_ball_play.ball_owner = c.owner ? kShooter : 0;
    g_ball_play.ball_controller = c.owner ? kShooter : 0;
    g_active_player_pair[0].active = kShooter;
    p.control_kind = 2;
    p.action_state = 4;
    p.sub_state = 0;
    kvtest::refresh_player_geometry();
    float passed_by = 0.0f;
    std::string states;
    const bool struck = kvtest::run_match_frames_until(
        [&] {
          if (states.size() < 400) states += std::to_string(p.action_state) + "/" + std::to_string(p.sub_state) + " ";
          if (p.action_state == 4 && p.sub_state == 2) passed_by = std::max(passed_by, p.x - g_ball.m.x);
          return latest_shot().code == kEventShot ||
                 (g_ball_play.touch_ids[0] == kShooter && g_ball.m.speed > 6000 && g_ball_play.ball_owner == 0);
        },
        3 * g_sim_rate.sim_fps);
    EXPECT_TRUE(struck) << "not struck; states " << states;
    EXPECT_LT(passed_by, 60.0f) << "he ran past the ball in his run-up; states " << states;
  }
}

// The trap of a kick motion starts only on a new press of the trap button;
// the frames left to the kick frame are kept, a kick frame already passed
// wrapping round the byte and capped at 8. The held form starts at once and
// keeps the motion.
TEST_F(KickTrap, StartsOnANewPressWithTheFramesLeftToTheKick) {
  struct Case {
    const char* what;
    std::int32_t new_press;
    int motion_frame;
    int kick_frame;
    int entered;
    std::uint8_t frames_left;
  };
  const Case cases[] = {
      {"no press", 0, 10, 16, 0, 0},
      {"four frames before the kick", 0x4000, 12, 16, 1, 4},
      {"after the kick frame", 0x4000, 20, 16, 1, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MatchPlayer& p = kicker_in_motion(c.motion_frame);
    p.new_press_bits = c.new_press;
    p.state_bytes[6] = 0;
    EXPECT_EQ(player_start_trap(&p, c.kick_frame), c.entered);
    if (!c.entered) {
      EXPECT_EQ(p.action_state, 4);
      continue;
    }
    EXPECT_EQ(p.action_state, 64);
    EXPECT_EQ(p.sub_state, 0);
    EXPECT_EQ(p.state_bytes[5], 1) << "trap flag";
    EXPECT_EQ(p.state_bytes[6], c.frames_left);
    EXPECT_EQ(motion_player_of(p)->motion_id, 554);
  }
  MatchPlayer& p = kicker_in_motion(12);
  EXPECT_EQ(player_start_trap_now(&p), 0);
  p.command_bits = 0x4000;
  EXPECT_EQ(player_start_trap_now(&p), 1);
  EXPECT_EQ(p.action_state, 64);
  EXPECT_EQ(p.state_bytes[6], 0);
  EXPECT_EQ(motion_player_of(p)->motion_id, 248);
}

// Past its first test (he touched the ball last), a kicker may go after
// the ball again only once his motion's marker frame has passed, and then
// only for a loose ball: a motion without a marker never lets him.
TEST_F(KickTrap, AKickerPlaysTheBallAgainOnlyPastTheMarkerFrame) {
  std::uint16_t marked = 0, unmarked = 0;
  for (std::uint16_t m : {239, 248, 216, 247, 241, 250, 238, 245, 20, 9}) {
    const int marker = record_break_frame_half(motion_record(m));
    if (marker > 0 && 2 * marker < 40 && !marked) marked = m;
    if (marker == 0 && !unmarked) unmarked = m;
  }
  ASSERT_NE(marked, 0);
  struct Case {
    const char* what;
    std::uint16_t motion;
    std::uint16_t ball_state;
    int expected;
  };
  const Case cases[] = {
      {"past the marker, the ball loose", marked, 0, 1},
      {"past the marker, the ball bouncing free", marked, 11, 1},
      {"past the marker, the ball held", marked, 1, 0},
      {"no marker", unmarked, 0, 0},
  };
  for (const Case& c : cases) {
    if (c.motion == 0) continue;
    SCOPED_TRACE(c.what);
    MatchPlayer& p = kicker_in_motion(40, c.motion);
    g_ball_play.touch_ids[0] = p.id;
    g_ball.state = c.ball_state;
    EXPECT_EQ(player_can_play_ball(&p), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, GaugeKick, ::testing::ValuesIn(kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "At60" : "At50"; });

}  // namespace
