// The zone grid's edges and windows, the set-piece role lists, and the
// ball-player tests: who is the side's ball player and the heading the
// decisions read.
#include <gtest/gtest.h>

#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/zone_grid.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "decision_scene.h"
#include "match/motion/sectors_and_lanes.h"

namespace {

using namespace decision_fields;

// Both sides' players far off the pitch, each with his side, team and
// squad slot.
void world() {
  kvtest::park_players_off_pitch(5, 0, false);
}

TEST(ZoneGrid, CountsPlayersOnTheBoundsAndNotBeyond) {
  world();
  MatchPlayer& on_line = kvtest::place_player(3, 13465.0f, 8729.0f);
  MatchPlayer& beyond = kvtest::place_player(4, 13465.5f, 0.0f);
  MatchPlayer& corner = kvtest::place_player(14, -13465.0f, -8729.0f);
  build_zone_grid();
  EXPECT_EQ(zone_cell_x(&on_line), 26);
  EXPECT_EQ(zone_cell_z(&on_line), 16);
  EXPECT_EQ(zone_cell_x(&beyond), 255);
  EXPECT_EQ(zone_cell_z(&beyond), 255);
  EXPECT_EQ(zone_cell_x(&corner), 0);
  EXPECT_EQ(zone_cell_z(&corner), 0);
  EXPECT_EQ(zone_cell_count(26, 16, 0), 1);
  EXPECT_EQ(zone_cell_count(0, 0, 1), 1);
  EXPECT_EQ(zone_cell_count(0, 0, 0), 0);
  EXPECT_EQ(zone_cell_count(27, 0, 0), 0);
  EXPECT_EQ(zone_cell_count(0xffffffffu, 0, 1), 0);
}

// Side 0 counts columns c, c+1, c+2; side 1 counts c+1, c, c-1.
TEST(ZoneGrid, OpponentsAheadWindowBySide) {
  world();
  // A side-1 player in column 0 and opponents around him.
  MatchPlayer& deep = kvtest::place_player(13, -13000.0f, 0.0f);
  kvtest::place_player(5, -13000.0f, 1000.0f);   // column 0, row +1
  kvtest::place_player(6, -12000.0f, -1000.0f);  // column 1, row -1
  kvtest::place_player(7, -11000.0f, 0.0f);      // column 2: behind him for side 1
  MatchPlayer& front = kvtest::place_player(8, -13000.0f, 0.0f);
  build_zone_grid();
  EXPECT_EQ(zone_opponents_ahead(&deep, 8), 3);  // columns 1, 0 and -1 (none)
  EXPECT_EQ(zone_opponents_ahead(&deep, 7), 0);
  // Player 8 (side 0) in column 0 counts columns 0..2 of side 1's nibble.
  kvtest::place_player(15, -11000.0f, 900.0f);
  build_zone_grid();
  EXPECT_EQ(zone_opponents_ahead(&front, 8), 2);
}

TEST(SetPieceRoles, MatchSlotAndKindAndSkipInactiveTakers) {
  world();
  SideMatchSetup& s = g_team_data.setups[0];
  MatchPlayer& p = player_by_id(6);
  MatchPlayer& q = player_by_id(9);
  s.role_slot[0] = p.squad_slot;
  s.role_kind[0] = 2;
  s.role_value[0] = 40;
  s.role_slot[1] = p.squad_slot;
  s.role_kind[1] = 11;
  s.role_value[1] = 55;
  s.role_slot[2] = q.squad_slot;
  s.role_kind[2] = 11;
  s.role_value[2] = 30;
  EXPECT_EQ(find_set_piece_role(&p, 11), 55);
  EXPECT_EQ(find_set_piece_role(&p, 2), 40);
  EXPECT_EQ(find_set_piece_role(&p, 13), 0);
  EXPECT_EQ(find_set_piece_role(&q, 11), 30);
  EXPECT_EQ(find_set_piece_taker(0, 11), 6);
  p.action_state = kNoActionState;  // not active
  EXPECT_EQ(find_set_piece_taker(0, 11), 9);
  EXPECT_EQ(find_set_piece_taker(0, 6), 0);
}

TEST(SideBallPlayer, OnlyTheControllerWhileSomeoneControlsTheBall) {
  world();
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = kvtest::place_player(static_cast<std::uint8_t>(id), 0.0f, static_cast<float>(id * 100));
    p.control_kind = 2;
  }
  g_ball_play.ball_owner = 15;
  for (int id = 1; id <= 11; ++id) EXPECT_FALSE(is_side_ball_player(&player_by_id(static_cast<std::uint8_t>(id))));
  g_ball_play.ball_owner = 5;
  for (int id = 1; id <= 22; ++id)
    EXPECT_EQ(is_side_ball_player(&player_by_id(static_cast<std::uint8_t>(id))), id == 5) << id;
  // A pad-driven holder is nobody's ball player for the decisions.
  player_by_id(5).control_kind = 0;
  EXPECT_FALSE(is_side_ball_player(&player_by_id(5)));
}

TEST(SideBallPlayer, LooseBallNeedsTheActivePlayerInPlay) {
  world();
  MatchPlayer& p = kvtest::place_player(5, 0.0f, 0.0f);
  p.control_kind = 2;
  p.action_state = 2;
  g_ball_play.ball_owner = 0;
  g_ball.prediction.y[0] = -100.0f;
  g_ball.m.vertical_speed = 0.0f;
  g_active_player_pair[0].active = 6;
  kvtest::start_open_play();
  g_ball_play.ball_owner = 0;
  EXPECT_FALSE(is_side_ball_player(&p));
  g_active_player_pair[0].active = 5;
  p.job = 3;
  EXPECT_EQ(is_side_ball_player(&p), get_game_state(1) == kSituationOpenPlay);
  // A ball high in the air is not his to play.
  g_ball.prediction.y[0] = -600.0f;
  EXPECT_FALSE(is_side_ball_player(&p));
}

// A loose ball counts as low and settled by its height and how fast it
// rises or falls, not by how fast it rolls: a throw or a pass along the
// grass is settled, a ball above 256 or one rising or dropping at 3008 or
// more is not. At both rates.
TEST(SideBallPlayer, ARollingBallIsSettledHoweverFastARisingOrHighOneIsNot) {
  struct Case {
    std::uint8_t owner;
    float height, vertical_speed;
    std::int32_t speed;
    bool settled;
  };
  const Case cases[] = {
      {0, -30.0f, 500.0f, 12000, true},   {0, -30.0f, -700.0f, 6000, true}, {0, -28.0f, 0.0f, 0, true},
      {0, -255.0f, 3007.0f, 9000, true},  {0, -257.0f, 0.0f, 0, false},     {0, -30.0f, 3008.0f, 0, false},
      {0, -30.0f, -3100.0f, 100, false},  {0, -600.0f, 0.0f, 9000, false},  {9, -600.0f, 4000.0f, 9000, true},
  };
  for (int fps_kind : {0, 1}) {
    kvtest::park_players_off_pitch(5, fps_kind, false);
    for (const Case& c : cases) {
      g_ball_play.ball_owner = c.owner;
      g_ball.prediction.y[0] = c.height;
      g_ball.m.vertical_speed = c.vertical_speed;
      g_ball.m.speed = c.speed;
      EXPECT_EQ(ball_low_and_settled(), c.settled)
          << fps_kind << " height " << c.height << " rise " << c.vertical_speed << " speed " << c.speed;
    }
  }
}

// The man receiving a throw along the grass is his side's ball player from
// the throw on, so the computer steers his first touch: in the reception
// state while the ball's state is younger than the table's 32 frames, or
// once it has slowed to 0x2000. At both rates.
TEST(SideBallPlayer, AThrowInReceiverIsHisSidesBallPlayerWhileTheThrowRollsIn) {
  for (int fps_kind : {0, 1}) {
    kvtest::park_players_off_pitch(5, fps_kind, false);
    MatchPlayer& p = kvtest::place_player(7, 0.0f, 7100.0f, 0xc000);
    p.control_kind = 2;
    p.action_state = kActReceivePass;
    p.job = 14;
    kvtest::start_open_play();
    g_active_player_pair[0].active = 7;
    g_ball_play.ball_owner = 0;
    g_ball.prediction.y[0] = -33.0f;
    g_ball.m.vertical_speed = -600.0f;
    g_ball.m.speed = 12000;
    g_ball.state_timer = 5;
    EXPECT_TRUE(is_side_ball_player(&p)) << fps_kind;
    g_ball.state_timer = g_scaled_frames.entry[32] + 1;
    EXPECT_FALSE(is_side_ball_player(&p)) << fps_kind;
    g_ball.m.speed = 0x2000;
    EXPECT_TRUE(is_side_ball_player(&p)) << fps_kind;
  }
}

TEST(AiHeading, LeastPressuredSectorWhileTheBallIsLoose) {
  world();
  MatchPlayer& p = kvtest::place_player(5, 0.0f, 0.0f, 0x2000);
  MatchPlayer& q = kvtest::place_player(16, 0.0f, 0.0f, 0x2000);
  g_ball_play.ball_owner = 0;
  g_sector_pressure = {};
  EXPECT_EQ(ai_player_heading(&p), 0x2000);  // facing free enough
  for (auto& v : g_sector_pressure.value) v = 95;
  g_sector_pressure.value[2] = 40;
  g_sector_pressure.value[6] = 40;
  EXPECT_EQ(ai_player_heading(&p), 0x4000);  // side 0: the lower sector
  EXPECT_EQ(ai_player_heading(&q), 0xc000);  // side 1: the first met from sector 4
  for (auto& v : g_sector_pressure.value) v = 99;
  EXPECT_EQ(ai_player_heading(&p), 0x2000);  // all blocked: the facing
  p.action_state = 2;
  p.sub_state = 210;
  p.aim_angle_c = 0xffff;
  EXPECT_EQ(ai_player_heading(&p), 0);  // 0xFFFF reads as 0
  p.sub_state = 16;
  p.aim_angle_b = 0x1234;
  EXPECT_EQ(ai_player_heading(&p), 0x1234);
}

// The ball rolling along +x ahead of a player who runs after it: it moves
// away from him while he runs slower than it, and comes back to him once he
// runs faster, at both rates (the ball's speed and his velocity compared in
// the same units per frame).
TEST(BallMovingAway, TheBallsPaceAgainstTheRunnersAtBothRates) {
  struct Case {
    const char* what;
    int fps_kind;
    std::int32_t runner_percent;
    int away;
  } cases[] = {
      {"60 Hz, runner at 90%", 0, 90, 1},  {"50 Hz, runner at 90%", 1, 90, 1},
      {"60 Hz, runner at 110%", 0, 110, -1}, {"50 Hz, runner at 110%", 1, 110, -1},
  };
  constexpr std::int32_t kBallSpeed = 0x1800;
  for (const Case& c : cases) {
    kvtest::park_players_off_pitch(5, c.fps_kind, false);
    MatchPlayer& p = kvtest::place_player(5, 0.0f, 0.0f, 0);
    p.move_angle = 0;
    p.speed = kBallSpeed * c.runner_percent / 100;
    step_player_by_speed(&p);  // his velocity for this rate
    p.x = p.z = 0.0f;
    kvtest::place_ball(300.0f, 0.0f, 0.0f);
    g_ball.m.speed = kBallSpeed;
    g_ball.m.direction = 0;
    kvtest::refresh_player_geometry();
    EXPECT_EQ(ball_moving_away(&p), c.away) << c.what;
  }
}

}  // namespace
