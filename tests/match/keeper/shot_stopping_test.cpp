// The keeper's reflex save: shots at a keeper in his positioning state, at
// both rates, for three keeper heights. A shot within his reach brings the
// save state and is caught or parried; a shot well wide of him is not
// touched; after a save he gets up and play goes on. The save grid and the
// save motions' reach, on the contact tracks the motions play.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/team_data.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/harness/shot_scenario.h"
#include "match/keeper/keeper_step.h"
#include "match/keeper/shot_stopping.h"
#include "match/motion/motion_contact.h"
#include "match/motion/bone_query.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

namespace {

constexpr std::uint8_t kKeeper = 1;    // side 0, his goal line at x = -13465
constexpr std::uint8_t kShooter = 20;  // side 1
constexpr float kKeeperX = -12900.0f;
constexpr float kShotX = -10600.0f;
constexpr std::uint16_t kBallStateShot = 4;
constexpr std::uint16_t kSideSaveStep = 16;

struct Shot {
  float side;     // where the ball crosses the keeper's line, beside him
  float height;   // ... and how high
  std::int32_t speed;
};

// The reflex save (137), or a near-ball save: the sideways dive (138), the
// gather (135), the pick-up (159) or a dive (141-143).
bool is_save_state(std::uint8_t s) {
  return s == kActKeeperStance || s == kActKeeperCrossDive || s == kActKeeperMeet || s == kActKeeperLowPickUp ||
         s == kActKeeperDiveMiddle || s == kActKeeperDiveHigh || s == kActKeeperDiveLow;
}

struct Outcome {
  bool save_state = false;    // he entered a save state
  bool touched = false;       // he touched the ball (caught or parried it)
  bool held = false;          // ... and held it
  bool recovered = false;     // afterwards he was back in his positioning or on the ball
  int wrong_side = 0;         // save motions whose hands went to the other side
  bool goal = false;          // the ball went in off him
  bool out = false;           // ... or he turned it out of play, and the restart takes over
  // The save to his side he chose (0: none), with its turn step and rate
  // on the frame he chose it.
  std::uint16_t side_save = 0, turn_step = 0;
  float rate = 0.0f;
  // Parried in the reflex save: how far the ball's way off his hands lies
  // from his facing (angle_gap).
  bool parried_in_stance = false;
  int off_facing = 0;
};

class ShotStopping : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    kvtest::reset_keeper_scenario(777, GetParam().fps_kind);
  }
  void TearDown() override { kvtest::reset_motion_world(); }


  // The ball struck from (kShotX, side * 0.4) so that it crosses x = kKeeperX
  // at (side, height).
  static void strike(const Shot& s, float from_x = kShotX) {
    kvtest::strike_through_line({.from_x = from_x, .from_z = s.side * 0.4f, .line_x = kKeeperX, .side = s.side,
                                 .height = s.height, .speed = s.speed, .lowest_vertical_speed = -9000.0f});
  }

  static Outcome play(const Shot& s, int centimetres, float keeper_z = 0.0f, float from_x = kShotX) {
    MatchPlayer& k = kvtest::place_scenario_player(
        {.id = kKeeper, .x = kKeeperX, .z = keeper_z, .facing = 0, .motion = 0, .action_state = kActKeeperPosition});
    kvtest::give_humanoid_body(k);
    kvtest::set_body_height(k, centimetres);
    kvtest::place_scenario_player({.id = kShooter, .x = from_x + 300.0f, .z = 2000.0f, .facing = 0x8000});
    strike(s, from_x);
    record_ball_touch(kShooter);
    set_ball_state(kBallStateShot);
    g_loose_ball.frames_since_touch = 1.0f;
    Outcome o;
    const int rate = GetParam().fps_kind == 0 ? 60 : 50;
    bool after_save = false;
    // Where the ball crosses his line beside him, taken when he chooses
    // his save (0 before): he may have moved toward its line by then.
    float crossing_side = 0.0f;
    for (int f = 0; f < 8 * rate; ++f) {
      kvtest::run_scenario_frames(1);
      if (is_save_state(k.action_state)) o.save_state = true;
      if (o.side_save == 0 && k.action_state == kActKeeperStance && k.sub_state == kSideSaveStep) {
        o.side_save = motion_of_keeper(k);
        o.turn_step = k.turn_step;
        o.rate = motion_player_of(k)->rate;
      }
      if (k.action_state == kActKeeperStance && k.sub_state != 0) {
        if (crossing_side == 0.0f) crossing_side = side_the_ball_crosses(k);
        // The hands go to the side the ball crosses.
        motion_contact_point(&k, motion_of_keeper(k), 2 * key_half(k), k.facing, mirror_of(k));
        const float hand_side = g_bone_world_position.z - k.z;
        if (std::fabs(crossing_side) > 200.0f && hand_side * crossing_side < 0.0f) ++o.wrong_side;
      }
      if (g_ball_play.touch_ids[0] == kKeeper && !o.touched && k.action_state == kActKeeperStance &&
          g_ball_play.ball_controller != kKeeper) {
        o.parried_in_stance = true;
        o.off_facing = static_cast<int>(angle_gap(g_ball.m.direction, k.facing));
      }
      if (g_ball_play.touch_ids[0] == kKeeper) o.touched = true;
      if (g_ball_play.ball_controller == kKeeper) o.held = true;
      if (o.touched) after_save = true;
      if (!o.touched && std::fabs(g_ball.m.x) > 13465.0f) break;  // a goal: play stops
      if (get_game_state(1) == kSituationGoal) {  // in off him: the goal takes over
        o.goal = true;
        break;
      }
      if (o.touched && get_game_state(1) != kSituationOpenPlay) {  // parried out: play stops
        o.out = true;
        break;
      }
      if (after_save && (k.action_state == kActKeeperPosition || k.action_state == kActKeeperHolding ||
                         k.action_state == kActKeeperKickOut || k.action_state == kActKeeperComeOut)) {
        o.recovered = true;
        break;
      }
    }
    return o;
  }
  // How far beside the keeper (z, from his present place) the ball's
  // predicted path crosses the line across the pitch through him; a small
  // offset when it does not reach him.
  static float side_the_ball_crosses(const MatchPlayer& k) {
    const BallPrediction& path = g_ball.prediction;
    for (int f = 0; f < prediction_length(); ++f)
      if (path.x[f] <= k.x) return path.z[f] - k.z;
    return 1.0f;
  }
  static std::uint16_t motion_of_keeper(const MatchPlayer& k) { return motion_player_of(k)->motion_id; }
  static std::uint8_t mirror_of(const MatchPlayer& k) { return motion_player_of(k)->mirror; }
  static int key_half(const MatchPlayer& k) { return record_key_frame_half(motion_record(motion_of_keeper(k))); }
};

// Thirty shots at him: height bands from the ground to over his head, both
// sides, three speeds, three keeper heights. Every one brings the save
// state; at least half are met; no save goes to the wrong side; he recovers
// after each one that he keeps in play (one he turns out of play ends in the
// restart).
TEST_P(ShotStopping, ShotsWithinReachAreSavedAndHeRecovers) {
  const float heights[] = {30.0f, 150.0f, 300.0f, 420.0f, 520.0f};
  const float sides[] = {-250.0f, 60.0f, 250.0f};
  const std::int32_t speeds[] = {0x4000, 0x5800};
  const int keepers[] = {172, 185, 198};
  int shots = 0, states = 0, met = 0, caught = 0;
  for (std::size_t i = 0; i < 30; ++i) {
    const Shot s{sides[i % 3], heights[(i / 3) % 5], speeds[(i / 15) % 2]};
    const int cm = keepers[i % 3 == 0 ? 0 : (i % 5) % 3];
    SetUp();
    const Outcome o = play(s, cm);
    SCOPED_TRACE(testing::Message() << "side " << s.side << " height " << s.height << " speed " << s.speed << " keeper "
                                    << cm);
    ++shots;
    states += o.save_state ? 1 : 0;
    met += o.touched ? 1 : 0;
    caught += o.held ? 1 : 0;
    EXPECT_TRUE(o.save_state);
    EXPECT_EQ(o.wrong_side, 0);
    if (o.touched && !o.goal && !o.out) {
      EXPECT_TRUE(o.recovered);
    }
    TearDown();
  }
  std::printf("%s: %d shots, %d save states, %d met (%d held)\n", GetParam().name, shots, states, met, caught);
  EXPECT_GE(2 * met, shots);
}

// Hard shots from close beside him, too fast to hold, met in his reflex
// save while the shot is still quick: he palms the ball out in front of
// him (within about 60 degrees of his facing) rather than along his line.
TEST_P(ShotStopping, AQuickHardShotParriedInHisReflexSaveIsPalmedOutInFront) {
  const float heights[] = {150.0f, 300.0f, 420.0f, 520.0f};
  const float sides[] = {-400.0f, -250.0f, 250.0f, 400.0f};
  int parried = 0, in_front = 0;
  for (const float h : heights)
    for (const float side : sides) {
      SCOPED_TRACE(testing::Message() << "side " << side << " height " << h);
      SetUp();
      const Outcome o = play({side, h, 0x6c00}, 183, 0.0f, -11900.0f);
      if (o.parried_in_stance) {
        ++parried;
        if (o.off_facing <= 43) ++in_front;
      }
      TearDown();
    }
  std::printf("%s: %d parried in the reflex save, %d out in front\n", GetParam().name, parried, in_front);
  EXPECT_GE(parried, 8);
  EXPECT_GE(2 * in_front, parried);
}

// A low shot that passes beside him while he runs across its way, not yet
// within his reach of it: by his pace he sets his feet on the move from a
// step across (983) or on the run (982, turned to the ball), or rushes out
// at it (147); moving no faster than a walk he does neither.
TEST_P(ShotStopping, RunningAcrossTheShotHeSetsHisFeetOrRushesByHisPace) {
  struct Case {
    const char* what;
    std::int32_t speed;
    std::uint8_t state;
    std::uint16_t sub_state, motion;  // motion 0: any
  };
  const Case cases[] = {
      {"at a walk", 0x500, 0, 0, 0},
      {"stepping across", 3072, kActKeeperStance, 32, 983},
      {"running", 5120, kActKeeperStance, 32, 982},
      {"at full pace", 7168, kActKeeperRush, 0, 0},
  };
  for (const float side : {-420.0f, 420.0f}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << ", side " << side);
      SetUp();
      MatchPlayer& k = kvtest::place_scenario_player(
          {.id = kKeeper, .x = kKeeperX, .z = 0.0f, .facing = 0, .motion = 0, .action_state = kActKeeperPosition});
      kvtest::give_humanoid_body(k);
      kvtest::set_body_height(k, 183);
      kvtest::place_scenario_player({.id = kShooter, .x = -10300.0f, .z = 2000.0f, .facing = 0x8000});
      // Struck 600 in front of him, it is past his line beside him by the
      // reaction test's look-ahead.
      kvtest::strike_through_line({.from_x = kKeeperX + 600.0f, .from_z = side * 0.4f, .line_x = kKeeperX, .side = side,
                                   .height = 60.0f, .speed = 0x5800, .lowest_vertical_speed = -9000.0f});
      record_ball_touch(kShooter);
      set_ball_state(kBallStateShot);
      g_loose_ball.frames_since_touch = 1.0f;
      // His run: two fifths of a half turn off the ball's way, on the side
      // away from where the ball will be.
      const std::int32_t f11 = frames_for_sim_rate(11);
      const std::uint16_t to_c = angle_to_point(k.x, k.z, g_ball.prediction.x[f11], g_ball.prediction.z[f11]);
      const std::uint16_t dir = g_ball.m.direction;
      const auto a = static_cast<std::uint16_t>(dir + 0x4000), b = static_cast<std::uint16_t>(dir - 0x4000);
      k.move_angle = angle_gap(a, to_c) > angle_gap(b, to_c) ? a : b;
      k.speed = c.speed;
      k.move_speed = c.speed;
      const std::uint16_t to_ball = angle_to_point(k.x, k.z, g_ball.prediction.x[0], g_ball.prediction.z[0]);
      const bool started = keeper_shot_reaction_test(&k);
      const MotionPlayer* mp = motion_player_of(k);
      if (c.state == 0) {
        EXPECT_FALSE(started && k.sub_state == 32);
        EXPECT_NE(k.action_state, kActKeeperRush);
        continue;
      }
      EXPECT_TRUE(started);
      EXPECT_EQ(k.action_state, c.state);
      EXPECT_EQ(k.sub_state, c.sub_state);
      if (c.motion != 0) {
        EXPECT_EQ(mp->motion_id, c.motion);
      }
      if (c.motion == 982) {
        EXPECT_EQ(k.facing, to_ball);
      }
      TearDown();
    }
  }
}

// A fast shot into the far corner while he stands out of position at the
// other post, well beyond his reach, is not touched.
TEST_P(ShotStopping, AShotOutOfReachIsNotTouched) {
  for (const float side : {-700.0f, 700.0f}) {
    SCOPED_TRACE(side);
    SetUp();
    const Outcome o = play({side, 100.0f, 0x7000}, 183, -800.0f * side / 700.0f);
    EXPECT_FALSE(o.touched);
    TearDown();
  }
}

// The save to his side he chooses carries the turn step of its motion:
// fixed for the wide dives at the chest (324), off the ground (331) and at
// the knee (332, 333), over its length for the high reach (319) and the
// rest, and over the frames it plays in for the dive along the ground (328).
TEST_P(ShotStopping, TheSaveToHisSideCarriesItsMotionsTurnStep) {
  const float heights[] = {20.0f, 90.0f, 200.0f, 330.0f, 450.0f, 540.0f};
  const float sides[] = {-560.0f, -380.0f, -220.0f, 220.0f, 380.0f, 560.0f};
  std::set<std::uint16_t> seen;
  for (const float h : heights) {
    for (const float side : sides) {
      SetUp();
      const Outcome o = play({side, h, 0x5000}, 183);
      const int steps = motion_length(o.side_save) - 2;
      TearDown();
      if (o.side_save == 0) continue;
      SCOPED_TRACE(testing::Message() << "side " << side << " height " << h << " motion " << o.side_save);
      seen.insert(o.side_save);
      std::uint16_t want;
      switch (o.side_save) {
        case 319: want = static_cast<std::uint16_t>(0x7c6a / steps); break;
        case 324: want = 0x266; break;
        case 328: want = static_cast<std::uint16_t>(0x9ff6 / frames_to_cover(static_cast<float>(steps), o.rate)); break;
        case 331: want = 0x100; break;
        case 332: want = 0; break;
        case 333: want = 0x2d2; break;
        default: want = static_cast<std::uint16_t>(0x2000 / steps); break;
      }
      EXPECT_EQ(o.turn_step, want);
    }
  }
  std::string list;
  for (const std::uint16_t m : seen) list += " " + std::to_string(m);
  std::printf("%s: side saves chosen:%s\n", GetParam().name, list.c_str());
  EXPECT_GE(seen.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(BothRates, ShotStopping, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? std::string("At60") : std::string("At50"); });

// The grid's corners and the ball coming straight at him.
TEST(KeeperSaveGrid, RowsRunFromTheHighBallToTheGroundAndColumnsFromWideToStraight) {
  EXPECT_EQ(keeper_save_kind(0, 0), 8);
  EXPECT_EQ(keeper_save_kind(0, 14), 27);
  EXPECT_EQ(keeper_save_kind(22, 0), 0);
  EXPECT_EQ(keeper_save_kind(22, 14), 20);
  EXPECT_EQ(keeper_save_kind(15, 0), 28);
  EXPECT_EQ(keeper_save_motion(20), 310);
  EXPECT_EQ(keeper_save_motion(0), 328);
}

// Every cell of the grid is in reach of its save motion's hands at the key
// frame, on both sides: the motions are made for the cells that choose them.
TEST(KeeperSaveGrid, EachSaveMotionHasItsHandsAtItsCellsAtTheKeyFrame) {
  kvtest::reset_scenario();
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  MatchPlayer& k = kvtest::place_scenario_player({.id = kKeeper, .x = 0.0f, .z = 0.0f, .facing = 0});
  constexpr float kTenth = 25.6f;  // a tenth of a metre for a keeper of 183 cm
  constexpr float kReach = 112.0f;
  for (int r = 0; r < 23; ++r) {
    for (int c = 0; c < 15; ++c) {
      const int kind = keeper_save_kind(r, c);
      const std::uint16_t m = keeper_save_motion(kind);
      const int key = 2 * record_key_frame_half(motion_record(m));
      const float side = (14 - c) * kTenth, height = (22 - r) * kTenth;
      for (const std::uint8_t mirror : {0, 1}) {
        motion_contact_point(&k, m, key, k.facing, mirror);
        const float hand_side = std::fabs(g_bone_world_position.z), hand_height = -g_bone_world_position.y;
        EXPECT_LE(std::hypot(hand_side - side, hand_height - height), kReach)
            << "row " << r << " column " << c << " kind " << kind << " motion " << m << " mirror " << int(mirror);
      }
    }
  }
}

// The blocks at the body, each with the heights over the ground of the
// ball it is chosen for: over 320 (339), between 160 and 480 (341, 343,
// 599) and under 160 (340, 598, 600); all met in front of him.
struct BlockBand {
  std::uint16_t motion;
  float lowest, highest;
};
constexpr BlockBand kBlockBands[] = {{339, 320.0f, 544.0f}, {341, 160.0f, 480.0f}, {343, 160.0f, 480.0f},
                                     {599, 160.0f, 480.0f}, {340, 0.0f, 160.0f},   {598, 0.0f, 160.0f},
                                     {600, 0.0f, 160.0f}};
constexpr std::uint16_t kBlockMotions[] = {339, 340, 341, 343, 598, 599, 600};

// Each block's hands are at the height of the ball it is chosen for on its
// key frame, the frame the intercept times it to meet the ball, and no
// farther to his side than a stride.
TEST(KeeperSaveGrid, EachBlockHasItsHandsAtTheBallItIsChosenForAtTheKeyFrame) {
  kvtest::reset_scenario();
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  MatchPlayer& k = kvtest::place_scenario_player({.id = kKeeper, .x = 0.0f, .z = 0.0f, .facing = 0});
  constexpr float kStride = 160.0f;
  constexpr int kMeetFrame = 18;
  for (const BlockBand& b : kBlockBands) {
    SCOPED_TRACE(b.motion);
    EXPECT_EQ(2 * record_key_frame_half(motion_record(b.motion)), kMeetFrame);
    for (const std::uint8_t mirror : {0, 1}) {
      motion_contact_point(&k, b.motion, kMeetFrame, k.facing, mirror);
      const float height = -g_bone_world_position.y;
      EXPECT_GE(height, b.lowest) << "mirror " << int(mirror);
      EXPECT_LE(height, b.highest) << "mirror " << int(mirror);
      EXPECT_LE(std::fabs(g_bone_world_position.z), kStride) << "mirror " << int(mirror);
      EXPECT_GT(g_bone_world_position.x, 0.0f) << "in front of him, mirror " << int(mirror);
    }
  }
}

// The generated save motions and blocks put the drawn keeper's hands near
// where the contact track says they meet the ball, on the same side.
TEST(KeeperSaveGrid, TheGeneratedSaveMotionsHaveTheirHandsAtTheContactPoint) {
  kvtest::reset_scenario();
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  MatchPlayer& k = kvtest::place_scenario_player({.id = kKeeper, .x = 0.0f, .z = 0.0f, .facing = 0});
  kvtest::give_humanoid_body(k);
  constexpr int kHandL = 17, kHandR = 18;
  constexpr float kWithinAMetre = 256.0f;
  constexpr float kBodyLine = 100.0f;  // saves nearer his line than this use both hands alike
  std::vector<std::uint16_t> motions(std::begin(kBlockMotions), std::end(kBlockMotions));
  for (int kind = 0; kind <= 28; ++kind) motions.push_back(keeper_save_motion(kind));
  for (const std::uint16_t m : motions) {
    if (m == 0) continue;
    const int key = 2 * record_key_frame_half(motion_record(m));
    for (const std::uint8_t mirror : {0, 1}) {
      MotionPlayer* mp = motion_player_of(k);
      set_motion(mp, m, static_cast<std::uint8_t>(key));
      mp->mirror = mirror;
      end_motion_blend(mp);
      motion_contact_point(&k, m, key, k.facing, mirror);
      const BoneWorldPosition c = g_bone_world_position;
      float best = 1e9f;
      for (const int hand : {kHandL, kHandR}) {
        const BoneWorldPosition h = figure_bone_position(k, hand);
        best = std::min(best, std::hypot(h.x - c.x, h.y - c.y, h.z - c.z));
      }
      // The drawn pose is the body's lean and the arms' swing toward the
      // point; the catch reads the track itself.
      EXPECT_LE(best, kWithinAMetre) << "motion " << m << " mirror " << int(mirror);
      const BoneWorldPosition l = figure_bone_position(k, kHandL), r = figure_bone_position(k, kHandR);
      if (std::fabs(c.z) > kBodyLine) {
        EXPECT_GT((l.z + r.z) * c.z, 0.0f) << "the hands go to the other side: motion " << m << " mirror " << int(mirror);
      }
    }
  }
}

}  // namespace
