// Restart spots, the taker's motion sets, the wait state and the recovery
// delay of injuries.
#include <gtest/gtest.h>

#include "match/core/restarts.h"
#include "match/harness/match_harness.h"

namespace {

class Restarts : public ::testing::Test {
 public:
  void SetUp() override {
    kvtest::reset_match_world();
    kvtest::start_open_play();
  }
  static void spot_at(std::uint8_t situation, float x, float z) {
    set_game_state(1, situation);
    g_match_flow.restart_x = x;
    g_match_flow.restart_z = z;
  }
};

TEST_F(Restarts, Spots) {
  float x = 0, z = 0;
  spot_at(3, 13400.0f, -8800.0f);
  restart_position(x, z, 5);
  EXPECT_EQ(x, 13337.0f);
  EXPECT_EQ(z, -9049.0f);
  spot_at(4, 13500.0f, -8800.0f);
  restart_position(x, z, 5);  // side 0, foot bit 0, corner at +x, -z
  EXPECT_EQ(x, 13433.0f);
  EXPECT_EQ(z, -8457.0f);
  g_team_data.squads[player_by_id(5).team][player_by_id(5).squad_slot].foot = 1;
  restart_position(x, z, 5);
  EXPECT_EQ(x, 13433.0f - 96.0f);
  EXPECT_EQ(z, -8665.0f + 112.0f);
  spot_at(4, -13500.0f, 8800.0f);
  restart_position(x, z, 16);  // side 1, foot 0, positive Z
  EXPECT_EQ(x, -13433.0f);
  EXPECT_EQ(z, 8665.0f - 208.0f);
  spot_at(9, -13500.0f, 100.0f);
  restart_position(x, z, 12);
  EXPECT_EQ(x, -12217.0f);
  EXPECT_EQ(z, 2088.0f);
  spot_at(24, 0.0f, 0.0f);
  restart_position(x, z, 14);
  EXPECT_EQ(x, -10649.0f);
  spot_at(2, 4000.0f, 1234.0f);
  restart_position(x, z, 14);
  EXPECT_EQ(x, 4000.0f);
  EXPECT_EQ(z, 1234.0f);
  x = z = 77.0f;
  spot_at(1, 0.0f, 0.0f);
  restart_position(x, z, 14);  // nothing written in open play
  EXPECT_EQ(x, 77.0f);
}

TEST_F(Restarts, TakerMotionSets) {
  spot_at(3, 0, 0);
  EXPECT_EQ(restart_taker_motion_set(5), 105);
  spot_at(2, 0, 0);
  player_by_id(5).action_param_a = 4;
  EXPECT_EQ(restart_taker_motion_set(5), 88);
  spot_at(9, 0, 0);
  player_by_id(5).action_param_b = 1;
  EXPECT_EQ(restart_taker_motion_set(5), 98);
  spot_at(1, 0, 0);
  EXPECT_EQ(restart_taker_motion_set(5), 0xffff);
  EXPECT_EQ(kickoff_motion_set(), 99);
}

TEST_F(Restarts, WaitStateAndRecoveryDelay) {
  restart_wait_reset();
  EXPECT_EQ(g_restart_wait.state, 128);
  for (int i = 0; i < 1800; ++i) restart_wait_count();
  EXPECT_FALSE(restart_wait_over());
  restart_wait_count();
  EXPECT_TRUE(restart_wait_over());  // after 30 x fps frames
  restart_wait_set(0);
  EXPECT_EQ(g_restart_wait.state, 1);
  g_match_settings.match_length = 3;
  EXPECT_EQ(injury_return_delay(1), 20);
  g_match_settings.match_length = 0;
  EXPECT_EQ(injury_return_delay(2), 7);
  g_match_settings.match_length = 1;
  EXPECT_EQ(injury_return_delay(0), 5);
  EXPECT_EQ(restart_hook(), 1);  // no hook installed: play goes on
}

}  // namespace
