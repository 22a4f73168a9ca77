// The keeper's body against an attacker, at both rates: close to a keeper
// who is down, the attacker hurdles him or is reported for the foul test,
// never both; apart, one running at the ball over the keeper's hands hurdles;
// one far off is left alone; after the keeper's touch an attacker arriving
// late and head on is knocked over.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/keeper/keeper_body_contact.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_step.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"

namespace {

namespace kf = keeper_fields;

constexpr std::uint8_t kKeeper = 1;     // side 0
constexpr std::uint8_t kAttacker = 20;  // side 1
constexpr float kKeeperX = -12000.0f;
constexpr std::uint16_t kSmother = 439;
constexpr std::uint8_t kKnockOnRun = 18;

class KeeperBodyContact : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override { reset(8642); }
  void TearDown() override { kvtest::reset_motion_world(); }

  void reset(std::uint32_t seed) {
    kvtest::reset_keeper_scenario(seed, GetParam().fps_kind);
  }

  // The keeper down at frame 14 of his smother, facing upfield (+x), and
  // the ball resting far from both.
  static MatchPlayer& keeper_down() {
    MatchPlayer& k = kvtest::place_scenario_player(
        {.id = kKeeper, .x = kKeeperX, .z = 0.0f, .motion = kSmother, .action_state = kActKeeperSmother});
    kvtest::give_humanoid_body(k);
    k.facing = angle_to_point(k.x, k.z, k.x + 100.0f, k.z);
    k.move_angle = k.wanted_angle = k.facing;
    kf::keeper_look_angle_word(&k) = k.facing;
    motion_player_of(k)->frame = 14.0f;
    kvtest::place_moving_ball(0.0f, -28.0f, 3000.0f, 0, 0);
    return k;
  }
  // The attacker at (x, z), running at speed toward the point (tx, tz).
  static MatchPlayer& attacker_at(float x, float z, float tx, float tz, std::int32_t speed = 6000) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = kAttacker, .x = x, .z = z, .speed = speed, .motion = 17});
    kvtest::give_humanoid_body(p);
    p.facing = p.move_angle = angle_to_point(x, z, tx, tz);
    kvtest::place_moving_ball(g_ball.m.x, g_ball.m.y, g_ball.m.z, 0, 0);
    return p;
  }
  static bool hurdling(const MatchPlayer& p) {
    const std::uint16_t m = motion_player_of(p)->motion_id;
    return p.action_state == kKnockOnRun && (m == 266 || m == 269 || m == 506);
  }
};

// Close in front of him and running at him: on each draw the attacker
// either hurdles (and is not reported) or is reported for the foul test;
// over twenty seeds both happen.
TEST_P(KeeperBodyContact, CloseHeOverHurdlesTheKeeperOrIsReported) {
  std::set<int> outcomes;
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    reset(seed);
    MatchPlayer& k = keeper_down();
    MatchPlayer& p = attacker_at(kKeeperX + 110.0f, 20.0f, kKeeperX, 0.0f);
    const std::uint8_t id = keeper_body_contact(&k);
    if (hurdling(p)) {
      EXPECT_EQ(id, 0) << "seed " << seed;
      outcomes.insert(1);
    } else {
      EXPECT_EQ(id, kAttacker) << "seed " << seed;
      outcomes.insert(2);
    }
  }
  EXPECT_EQ(outcomes.size(), 2u);
}

// Apart (beyond 192 of the keeper), within 160 of the keeper's hands and
// running at the ball beyond them: he hurdles and nobody is reported. Far
// off (beyond 768) nothing happens.
TEST_P(KeeperBodyContact, ApartHeHurdlesAtTheBallAndFarOffNothingHappens) {
  MatchPlayer& k = keeper_down();
  const MotionPlayer* mp = motion_player_of(k);
  motion_contact_point_at(&k, mp->motion_id, mp->frame, k.facing, mp->mirror);
  const float cx = g_bone_world_position.x, cz = g_bone_world_position.z;
  // Out along the line from the keeper through his contact point.
  const float dx = cx - k.x, dz = cz - k.z;
  const float len = std::max(1.0f, std::sqrt(dx * dx + dz * dz));
  float px = cx + dx / len * 120.0f, pz = cz + dz / len * 120.0f;
  if ((px - k.x) * (px - k.x) + (pz - k.z) * (pz - k.z) < 200.0f * 200.0f) px = k.x + 200.0f;
  kvtest::place_moving_ball(k.x - 300.0f, -28.0f, 0.0f, 0, 0);
  MatchPlayer& p = attacker_at(px, pz, k.x - 300.0f, 0.0f);
  EXPECT_EQ(keeper_body_contact(&k), 0);
  EXPECT_TRUE(hurdling(p)) << "state " << int(p.action_state);

  MatchPlayer& far = attacker_at(kKeeperX + 1000.0f, 0.0f, kKeeperX, 0.0f);
  EXPECT_EQ(keeper_body_contact(&k), 0);
  EXPECT_EQ(far.action_state, 0);
}

// After the keeper has touched the ball and holds it, an attacker arriving
// fast and head on, the ball out of his reach, is knocked over (460); with
// the ball last touched by the attacker nothing happens.
TEST_P(KeeperBodyContact, AfterHisTouchALateAttackerHeadOnIsKnockedOver) {
  for (const bool keeper_touched : {true, false}) {
    reset(77);
    MatchPlayer& k = keeper_down();
    kvtest::place_moving_ball(k.x, -28.0f, k.z, 0, 0);
    record_ball_touch(keeper_touched ? kKeeper : kAttacker);
    g_ball_play.ball_owner = kKeeper;
    g_loose_ball.frames_since_touch = 2.0f;
    MatchPlayer& p = attacker_at(kKeeperX + 420.0f, 0.0f, kKeeperX, 0.0f);
    keeper_smother_contact(&k);
    if (keeper_touched) {
      EXPECT_EQ(p.action_state, kActContactReaction);
      EXPECT_EQ(p.sub_state, 0x50);
      EXPECT_EQ(motion_player_of(p)->motion_id, 460);
    } else {
      EXPECT_EQ(p.action_state, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothRates, KeeperBodyContact, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "Rate60" : "Rate50"); });

}  // namespace
