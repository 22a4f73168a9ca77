// The body-against-ball check and its helpers, on a figure with the
// generated humanoid body: the gate, the order of the points in test mode,
// the stop against the body, the deflection of a shot into a defender, the
// goalkeeper's grade and the parry's speed limits.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/team_data.h"
#include "match/harness/output_recorder.h"
#include "match/harness/scenario.h"
#include "match/keeper/contact_reach.h"
#include "match/keeper/keeper_contacts.h"
#include "match/keeper/keeper_saves.h"
#include "match/motion/bone_query.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kDefender = 4;  // side 0
constexpr std::uint8_t kKeeper = 1;
constexpr std::uint8_t kShooter = 19;  // side 1

class BallContact : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(4242, 0);
    reset_keeper_contact_state();
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  static MatchPlayer& figure(std::uint8_t id, float x, float z) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = id, .x = x, .z = z, .facing = 0x8000, .motion = 0});
    kvtest::give_humanoid_body(p);
    return p;
  }
  // The ball at (x, y, z) moving along direction; its last step came from
  // `back` units behind, and its first predicted frame lies `back` ahead.
  static void ball_through(float x, float y, float z, std::uint16_t direction, std::int32_t speed, float back) {
    kvtest::place_moving_ball(x, y, z, direction, speed);
    const float dx = static_cast<float>(dir_step_x(direction, 1024)) / 1024.0f;
    const float dz = static_cast<float>(dir_step_z(direction, 1024)) / 1024.0f;
    g_ball.prev_x = x - dx * back;
    g_ball.prev_y = y;
    g_ball.prev_z = z - dz * back;
    g_ball.prediction.x[0] = x + dx * back;
    g_ball.prediction.y[0] = y;
    g_ball.prediction.z[0] = z + dz * back;
    record_ball_touch(kShooter);
    g_loose_ball.frames_since_touch = 20.0f;
    g_ball.state = 4;
  }
  static void set_goalkeeping(MatchPlayer& p, std::uint32_t a) {
    std::uint32_t& w = g_team_data.squads[p.team & 1][p.squad_slot % kSquadSize].ability[6];
    w = (w & ~(0x7fu << 21)) | ((a & 0x7fu) << 21);
  }
};

BoneWorldPosition bone(const MatchPlayer& p, int n) { return figure_bone_position(p, n); }

TEST_F(BallContact, NothingIsTestedBeyond640) {
  MatchPlayer& p = figure(kDefender, 0.0f, 0.0f);
  const BoneWorldPosition chest = bone(p, 6);
  ball_through(chest.x + 641.0f, chest.y, chest.z, 0x8000, 8000, 0.0f);
  g_contact_scratch.bone_x = 12345.0f;
  for (const int mode : {255, 254, 0, 1}) EXPECT_EQ(ball_contact_check(&p, 24, 0, 0, 0, mode, 1), 0) << mode;
  EXPECT_EQ(g_contact_scratch.bone_x, 12345.0f) << "a bone was read for a far player";
}

// In test mode the first point in reach in table order answers (the pelvis
// before the hip it is measured from); the stop mode takes the closest.
TEST_F(BallContact, TestModeAnswersTheFirstPointStopModeTheClosest) {
  MatchPlayer& p = figure(kDefender, 0.0f, 0.0f);
  const BoneWorldPosition pelvis = bone(p, 0), hip = bone(p, 2);
  const float d = std::sqrt((pelvis.x - hip.x) * (pelvis.x - hip.x) + (pelvis.y - hip.y) * (pelvis.y - hip.y) +
                            (pelvis.z - hip.z) * (pelvis.z - hip.z));
  ASSERT_LT(d, 50.0f) << "the body's hip lies far from its pelvis";
  ball_through(hip.x, hip.y, hip.z, 0, 100, 0.0f);
  ASSERT_EQ(ball_contact_check(&p, 24, 0, 0, 0, 255, 1), 1);
  EXPECT_EQ(g_contact_scratch.contact_bone, 0);
  ball_through(hip.x, hip.y, hip.z, 0, 100, 0.0f);
  ASSERT_EQ(ball_contact_check(&p, 24, 0, 0, 0, 254, 1), 1);
  EXPECT_EQ(g_contact_scratch.contact_bone, 2);
  // Found closer than reach - 4 (64 - 4 = 60), the ball is moved out to it.
  EXPECT_NEAR(std::hypot(g_ball.m.x - hip.x, g_ball.m.z - hip.z), 60.0f, 1.5f);
}

// A slow ball is never tested at the midpoint of its step: a ball that
// passed the chest only at that midpoint is missed below 20480 and met above.
TEST_F(BallContact, OnlyAFastBallIsTestedAtTheMidpoint) {
  for (const std::int32_t speed : {20479, 20480}) {
    SetUp();
    MatchPlayer& p = figure(kDefender, 0.0f, 0.0f);
    const BoneWorldPosition chest = bone(p, 6);
    // Present position 300 beyond the chest, previous 300 before it.
    ball_through(chest.x - 300.0f, chest.y, chest.z, 0x8000, speed, 600.0f);
    g_ball.prev_x = chest.x + 300.0f;
    EXPECT_EQ(ball_contact_check(&p, 24, 0, 0, 0, 255, 1), speed >= 20480 ? 1 : 0) << speed;
  }
}

TEST_F(BallContact, NoContactWhileAKeeperHoldsTheBallOrForTheLockedLastToucher) {
  MatchPlayer& p = figure(kDefender, 0.0f, 0.0f);
  const BoneWorldPosition chest = bone(p, 6);
  ball_through(chest.x, chest.y, chest.z, 0x8000, 6000, 0.0f);
  g_ball_play.ball_controller = kKeeper;
  EXPECT_EQ(ball_contact_check(&p, 24, 0, 0, 0, 255, 1), 0);
  g_ball_play.ball_controller = 0;
  record_ball_touch(kDefender);
  g_ball.retouch_lock = 3;
  EXPECT_EQ(ball_contact_check(&p, 24, 0, 0, 0, 255, 1), 0);
  g_ball.state = 13;
  EXPECT_EQ(ball_contact_check(&p, 24, 0, 0, 0, 255, 1), 1) << "a ball out of play ignores the locks";
}

// A hard shot into a defender's chest comes off him: it changes direction,
// leaves as a deflection and the shooter's side is no longer in possession
// from the defender's side's view, at both rates.
TEST_F(BallContact, AShotIntoADefendersBodyChangesDirection) {
  for (const int fps_kind : {0, 1}) {
    SCOPED_TRACE(fps_kind == 0 ? "60 Hz" : "50 Hz");
    kvtest::reset_scenario(4242, fps_kind);
    reset_keeper_contact_state();
    MatchPlayer& p = figure(kDefender, 0.0f, 0.0f);
    const BoneWorldPosition chest = bone(p, 6);
    const std::uint16_t toward = 0x8000;
    ball_through(chest.x + 30.0f, chest.y, chest.z + 10.0f, toward, 24000, 200.0f);
    ASSERT_EQ(ball_contact_check(&p, 24, p.facing, 0, 0, 0, 1), 1);
    EXPECT_GT(angle_gap(g_ball.m.direction, toward), 16u) << "direction " << g_ball.m.direction;
    EXPECT_EQ(g_ball.state, 11);
    EXPECT_EQ(g_ball.m.flight_state, 4);
    EXPECT_LE(g_ball.m.speed, 18432);
  }
}

TEST_F(BallContact, GoalkeeperGradeByRescaledAbility) {
  MatchPlayer& k = figure(kKeeper, -12000.0f, 0.0f);
  // rescale_percent(a, 20) = (a - 20) x 100 / 80.
  const struct {
    std::uint32_t ability;
    int grade;
  } cases[] = {{60, 5}, {61, 2}, {84, 2}, {85, 1}, {92, 1}, {93, 0}, {96, 0}, {97, -1}, {10, 5}};
  for (const auto& c : cases) {
    set_goalkeeping(k, c.ability);
    EXPECT_EQ(ability_grade(&k), c.grade) << c.ability;
  }
}

TEST_F(BallContact, ParryNeverExceeds18432AndASlowBallKeepsHalfItsSpeed) {
  MatchPlayer& p = figure(kDefender, 0.0f, 0.0f);
  ball_through(0.0f, -100.0f, 0.0f, 0x8000, 30000, 0.0f);
  parry_ball(&p, 0, 0, 40000, 6);
  EXPECT_EQ(g_ball.m.speed, 18432);
  ball_through(0.0f, -100.0f, 0.0f, 0x8000, 150, 0.0f);
  parry_ball(&p, 0, 0, -5000, 6);
  EXPECT_EQ(g_ball.m.speed, 75);
  ball_through(0.0f, -100.0f, 0.0f, 0x8000, 5000, 0.0f);
  parry_ball(&p, 0, 0, -50000, 6);
  EXPECT_EQ(g_ball.m.speed, 192);
}

// A keeper's catch of a hard shot: he holds the ball at its frame-0 point,
// is on it and designated, his side is in possession, and the catch replay
// trigger weighs the shot's speed and how soon after the strike it came.
TEST_F(BallContact, ACatchOfAHardShotHoldsTheBallForHisSide) {
  MatchPlayer& k = figure(kKeeper, -12000.0f, 0.0f);
  ball_through(-11900.0f, -200.0f, 0.0f, 0x8000, 0x5800 + 3072, 40.0f);
  g_loose_ball.frames_since_touch = 70.0f;
  kvtest::OutputRecorder outputs;
  keeper_catch_ball(&k);
  EXPECT_EQ(g_ball_play.ball_controller, kKeeper);
  EXPECT_EQ(g_ball_play.ball_owner, kKeeper);
  EXPECT_EQ(g_ball_play.touch_ids[0], kKeeper);
  EXPECT_EQ(g_ball_play.out_of_possession[0], 0);
  EXPECT_EQ(g_ball_play.out_of_possession[1], 1);
  EXPECT_EQ(g_ball.m.x, g_ball.prediction.x[0]);
  // 2 + 3072 / 1536 + (80 - 70) / 16.
  EXPECT_EQ(outputs.of(kvtest::Out::kCatchReplayTrigger),
            std::vector<kvtest::RecordedOutput>({{kvtest::Out::kCatchReplayTrigger, 1, 4}}));
  EXPECT_EQ(g_loose_ball.frames_since_touch, 0.0f);
}

// A keeper's save of a ball faster than 16384 raises the save replay trigger:
// 27 (37 after a free kick) plus one for every 1536 above it, at most 40; 70
// in a diving save motion. A slow ball or an outfield state raises nothing.
TEST_F(BallContact, AFastSaveRaisesTheSaveReplayTriggerByItsWeight) {
  struct Case {
    std::uint8_t state;
    std::int32_t speed;
    std::uint8_t kick_kind;
    std::uint16_t motion;
    int weight;  // -1: none raised
  };
  const Case cases[] = {
      {137, 16384 + 5 * 1536, 0, 0, 32}, {137, 16384 + 5 * 1536, 8, 0, 40}, {137, 16384 + 2 * 1536, 8, 0, 39},
      {137, 30000, 0, 963, 70},          {137, 16384, 0, 0, -1},           {1, 30000, 0, 0, -1},
  };
  for (const Case& c : cases) {
    MatchPlayer& k = kvtest::place_scenario_player(
        {.id = kKeeper, .x = -12000.0f, .z = 0.0f, .facing = 0x8000, .motion = c.motion, .action_state = c.state});
    k.kick_kind = c.kick_kind;
    ball_through(-11900.0f, -200.0f, 0.0f, 0x8000, c.speed, 0.0f);
    kvtest::OutputRecorder outputs;
    raise_save_replay_trigger(&k);
    const auto raised = outputs.of(kvtest::Out::kSaveReplayTrigger);
    if (c.weight < 0) {
      EXPECT_TRUE(raised.empty()) << c.speed;
    } else {
      ASSERT_EQ(raised.size(), 1u) << c.speed;
      EXPECT_EQ(raised[0].a, c.weight) << c.speed << " kind " << int(c.kick_kind) << " motion " << c.motion;
    }
  }
}

// The parry lift stays within -64..64 for a falling or slow ball.
TEST_F(BallContact, ParryLiftIsClampedUnlessTheBallRisesFast) {
  for (const float vs : {-2000.0f, 0.0f, 3000.0f, 9000.0f}) {
    ball_through(0.0f, -100.0f, 0.0f, 0, 30000, 0.0f);
    g_ball.m.vertical_speed = vs;
    const std::int32_t lift = keeper_parry_lift();
    EXPECT_GE(lift, -64) << vs;
    EXPECT_LE(lift, 64) << vs;
  }
}

}  // namespace

// A shot driven across a defender's shin, its step straddling the shin, is
// met by the loose-ball pass: just struck (the quick deflection, whatever
// he offers) and later against a block (contact kind 3), at both rates. The
// ball comes off him as a deflection with him its newest toucher.
TEST_F(BallContact, AShotAcrossADefendersShinIsDeflected) {
  struct Case {
    float since;
    std::uint8_t state, kind;
  } cases[] = {{3.0f, 0, 0}, {20.0f, 12, 3}};
  for (const int fps_kind : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (fps_kind == 0 ? "60 Hz" : "50 Hz") << " since " << c.since);
      kvtest::reset_scenario(4242, fps_kind);
      reset_keeper_contact_state();
      MatchPlayer& p = figure(kDefender, 0.0f, 0.0f);
      p.action_state = c.state;
      p.collision_class = c.kind;
      const BoneWorldPosition foot = bone(p, 12), knee = bone(p, 4);
      const float shin_x = (foot.x + knee.x) / 2.0f, shin_y = (foot.y + knee.y) / 2.0f, shin_z = (foot.z + knee.z) / 2.0f;
      ASSERT_LT(shin_y, p.y - 60.0f) << "the shin stands above the ground";
      const std::uint16_t across = 0x4000;  // toward -z
      ball_through(shin_x, shin_y, shin_z - 20.0f, across, 25000, 105.0f);
      g_loose_ball.frames_since_touch = c.since;
      const float dx = g_ball.m.x - p.x, dz = g_ball.m.z - p.z;
      p.ball_dist_sq = static_cast<std::uint32_t>(dx * dx + dz * dz);
      p.ball_dist = static_cast<std::uint32_t>(std::sqrt(dx * dx + dz * dz));
      loose_ball_contacts();
      EXPECT_EQ(g_ball_play.touch_ids[0], kDefender);
      EXPECT_EQ(g_ball.state, 11);
      EXPECT_GT(angle_gap(g_ball.m.direction, across), 8u) << "direction " << g_ball.m.direction;
    }
  }
}

// A header or a trap (motion class 12..17) reaches short: 28 less while the
// motion has not yet met the ball at its key frame, or for the man on the
// ball, and 8 less after it; other motions keep their reach. A high ball 40
// above the head point (radius 58) meets a header at frame 20 (past its key
// frame 16) but passes over one at frame 8, at both rates. A man up for a
// high ball (states 36, 37) takes his state's reach before any motion's.
TEST_F(BallContact, AHeaderOrTrapReachesShortUntilItsKeyFrame) {
  struct Case {
    std::uint16_t motion;
    float frame;
    bool on_ball;
    int margin;
    std::uint8_t state = 0;
    int set = 24;
  } cases[] = {
      {118, 8.0f, false, -28}, {118, 16.0f, false, -28}, {118, 20.0f, false, -8}, {118, 20.0f, true, -28},
      {59, 4.0f, false, -28},  {59, 14.0f, false, -8},   {0, 8.0f, false, 0},     {0, 8.0f, true, 0},
      // A man up for a high ball keeps his jump states' reach whatever his
      // header's frame: the whole body level, 8 short for fewer points.
      {118, 8.0f, false, 0, kActJumpPlay},      {118, 8.0f, true, 0, kActJumpClear},
      {118, 8.0f, false, -8, kActJumpPlay, 20}, {118, 16.0f, false, -8, kActJumpClear, 20},
  };
  constexpr float kHeadOffsetY[3] = {0.0f, -0.3f, 0.0f};
  for (const int fps_kind : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (fps_kind == 0 ? "60 Hz" : "50 Hz") << " motion " << c.motion << " frame "
                                      << c.frame << (c.on_ball ? " on the ball" : "") << " state "
                                      << int{c.state} << " set " << c.set);
      kvtest::reset_scenario(4242, fps_kind);
      reset_keeper_contact_state();
      MatchPlayer& p = kvtest::place_scenario_player({.id = kDefender, .x = 0.0f, .z = 0.0f, .facing = 0x8000, .motion = c.motion});
      kvtest::give_humanoid_body(p);
      motion_player_of(p)->frame = c.frame;
      const BoneWorldPosition head = figure_bone_point_position(p, 16, kHeadOffsetY);
      ball_through(head.x, head.y - 40.0f, head.z, 0x8000, 6000, 0.0f);
      g_ball_play.ball_owner = c.on_ball ? kDefender : 0;
      p.action_state = c.state;
      EXPECT_EQ(contact_reach_margin(&p, c.set), c.margin);
      if (c.motion == 118 && !c.on_ball && c.state == 0) {
        EXPECT_EQ(ball_contact_check(&p, 24, 0, 0, 0, 255, 1), c.margin == -8 ? 1 : 0);
      }
    }
  }
}
