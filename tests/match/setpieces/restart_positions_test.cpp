// Restart clearance rings by restart kind, the restart positioning of the
// jobs, and in the harness a computer side taking up its places at a
// kick-off, a corner and a throw-in with the clearance the rules ask.
#include <gtest/gtest.h>

#include <cmath>

#include "match/actions/shared/all_players.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/pitch.h"
#include "match/setpieces/restarts.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/setpieces/restart_positions.h"
#include "match/setpieces/referee_walk.h"
#include "match/actions/carry/running_with_ball.h"
#include "match/core/controller_rows.h"
#include "match/harness/pad_script.h"
#include "frontend/controller_config.h"
#include "match/motion/motion_fixture.h"
#include "match/motion/motion_player.h"
#include "match/motion/match_pad_records.h"

namespace {

float dist(float ax, float az, float bx, float bz) { return std::sqrt((ax - bx) * (ax - bx) + (az - bz) * (az - bz)); }

// A restart of the situation with side 0 in possession, the taker id 9 at
// the restart spot (rx, rz).
void restart_world(std::uint8_t situation, float rx, float rz) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_scenario(5);
  // A 4-4-2 in the formation blocks: depth in 48ths of the half, width in
  // 52nds of the half-width.
  static constexpr std::uint8_t kDepth[11] = {2, 12, 12, 12, 12, 26, 26, 26, 26, 40, 40};
  static constexpr std::uint8_t kWidth[11] = {52, 14, 38, 66, 90, 14, 38, 66, 90, 40, 64};
  for (SideMatchSetup& setup : g_team_data.setups)
    for (auto& block : setup.formation_blocks)
      for (int i = 1; i < 11; ++i) block[i] = kDepth[i], block[10 + i] = kWidth[i];
  set_game_state(1, situation);
  g_match_flow.restart_x = rx;
  g_match_flow.restart_z = rz;
  g_match_flow.restart_taker = 9;
  g_ball_play.out_of_possession[0] = 0;
  g_ball_play.out_of_possession[1] = 1;
  float tx = 0.0f, tz = 0.0f;
  restart_position(tx, tz, 9);
  kvtest::place_player(9, tx, tz, 0x8000);
  kvtest::place_ball(tx, kBallRestHeight, tz);
}

TEST(RestartSpacing, RadiusBySituationAndPossession) {
  struct Case {
    std::uint8_t situation;
    float restart_x;
    std::uint8_t id;
    std::int32_t radius;
  };
  for (const Case& c : {Case{3, 0.0f, 5, 1792}, Case{3, 0.0f, 15, 2816}, Case{3, 8217.0f, 15, 2624},
                        Case{3, 8216.0f, 15, 2816}, Case{4, 0.0f, 5, 1280}, Case{4, 0.0f, 15, 2560},
                        Case{28, 0.0f, 15, 1280}, Case{2, 0.0f, 5, 2560}, Case{9, 0.0f, 15, 2560}}) {
    restart_world(c.situation, c.restart_x, 8000.0f);
    EXPECT_EQ(restart_spacing(&player_by_id(c.id)), c.radius) << int(c.situation) << " " << int(c.id);
  }
}

TEST(RestartClearance, ThrowInTargetPushedOutFromTheTaker) {
  restart_world(kSituationThrowIn, 2000.0f, 8729.0f);
  const MatchPlayer& t = player_by_id(9);
  MatchPlayer& p = player_by_id(15);  // the other side: ring 2816
  p.target_x = t.x + 500.0f;
  p.target_z = t.z - 500.0f;
  EXPECT_EQ(keep_restart_clearance(&p), 1);
  EXPECT_NEAR(dist(p.target_x, p.target_z, t.x, t.z), 2816.0f + 128.0f, 2.0f);
  // Outside the ring only the clamp applies: x beyond 13337.
  p.target_x = 13400.0f;
  p.target_z = 0.0f;
  EXPECT_EQ(keep_restart_clearance(&p), 0);
  EXPECT_EQ(p.target_x, 13337.0f);
}

TEST(RestartClearance, CornerRingAroundTheFlag) {
  restart_world(kSituationCorner, 13465.0f, -8729.0f);
  MatchPlayer& p = player_by_id(15);  // defending: 2560
  p.target_x = 12500.0f;
  p.target_z = -8000.0f;
  EXPECT_EQ(keep_restart_clearance(&p), 1);
  // Measured from the flag of the end the taker attacks, on the ball's side.
  EXPECT_NEAR(dist(p.target_x, p.target_z, 13465.0f, -8729.0f), 2560.0f + 128.0f, 2.0f);
  MatchPlayer& q = player_by_id(5);  // attacking: 1280
  q.target_x = 12000.0f;
  q.target_z = -8000.0f;
  EXPECT_EQ(keep_restart_clearance(&q), 0);
}

TEST(RestartClearance, FreeKickWallStaysOthersStopAtTheRing) {
  restart_world(kSituationFreeKick, 3000.0f, 0.0f);
  MatchPlayer& wall = kvtest::place_player(15, 3000.0f + 2000.0f, 0.0f);
  wall.target_x = 3000.0f + 1000.0f;
  wall.target_z = 0.0f;
  EXPECT_EQ(keep_restart_clearance(&wall), 0);
  EXPECT_EQ(wall.target_x, 4000.0f);
  MatchPlayer& far = kvtest::place_player(16, 3000.0f + 5000.0f, 0.0f);
  far.target_x = 3000.0f + 1000.0f;
  far.target_z = 0.0f;
  EXPECT_EQ(keep_restart_clearance(&far), 1);
  EXPECT_NEAR(far.target_x, 3000.0f + 2688.0f, 2.0f);
}

TEST(RestartWalk, PadDirectionTurnsByTheCamerasKind) {
  struct Case {
    const char* what;
    std::uint8_t situation, camera, taker_control;
    float spot_z;
    std::uint16_t view, ball_direction, throw_view, attack_angle;
    int turn;  // -1: no walk in this situation
  } cases[] = {
      {"kick-off, spot below the centre line", 0, 0, 0, -10.0f, 0, 0, 0, 0, 0x8000},
      {"kick-off, a computer taker", 0, 0, 2, -10.0f, 0, 0, 0, 0, 0},
      {"free kick, ball a quarter on from the view", 2, 7, 0, 0.0f, 0, 0x4000, 0, 0, 0x4000},
      {"free kick, view three quarters on", 2, 7, 0, 0.0f, 0xc000, 0, 0, 0, 0x4000},
      {"free kick, another camera", 2, 1, 0, 0.0f, 0, 0x4000, 0, 0, 0},
      {"corner, 0x6000 is quarter 1 as a direction, 2 as a view", 4, 8, 0, 0.0f, 0x6000, 0x6000, 0, 0, 0xc000},
      {"throw-in, near touch line, view quarter 1", 3, 5, 0, 100.0f, 0, 0, 0x4000, 0, 0},
      {"throw-in, far touch line, view quarter 1", 3, 5, 0, -100.0f, 0, 0, 0x4000, 0, 0x8000},
      {"throw-in, view quarter 0", 3, 5, 0, -100.0f, 0, 0, 0, 0, 0xc000},
      {"goal kick, upright view, attacking", 9, 9, 2, 0.0f, 0, 0, 0, 0x8000, 0x8000},
      {"goal kick, turned view, not attacking", 9, 9, 2, 0.0f, 0x8000, 0, 0, 0, 0x8000},
      {"goal kick, side view", 9, 9, 2, 0.0f, 0x4000, 0, 0, 0, 0xc000},
      {"restart from a kept spot", 28, 0, 0, 0.0f, 0, 0, 0, 0, 0},
      {"open play", 1, 0, 0, 0.0f, 0, 0, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart_world(c.situation, 0.0f, c.spot_z);
    MatchPlayer& t = g_match_players.slots[9];
    t.control_kind = c.taker_control;
    t.attack_angle = c.attack_angle;
    g_match_pads.view.camera_kind = c.camera;
    g_match_pads.view.view_orientation = c.view;
    g_match_pads.view.throw_in_view_angle = c.throw_view;
    g_ball.m.direction = c.ball_direction;
    const std::optional<std::uint16_t> turn = restart_walk_correction(c.situation);
    ASSERT_EQ(turn.has_value(), c.turn >= 0);
    if (turn) {
      EXPECT_EQ(*turn, c.turn);
    }
  }
}

// A pad player walking about at a stoppage (state 1, sub-state 48) moves
// his restart target with the stick, and it stays out of the ring.
TEST(RestartWalk, APadPlayerAtAStoppageMovesHisTargetWithTheStick) {
  {
    restart_world(kSituationFreeKick, 0.0f, 0.0f);
    install_referee_walk();
    constexpr std::uint8_t kWalker = 5;
    g_controller_slots = ControllerSlotTable{};
    g_controller_slots.rows[0].controller_index = 0;
    g_controller_slots.rows[0].driven_player_id = kWalker;
    MatchPlayer& p = kvtest::place_player(kWalker, -3000.0f, 2000.0f, 0);
    p.controller_index = 0;
    p.control_kind = 0;
    p.action_state = 1;
    p.sub_state = 48;
    p.target_x = p.x;
    p.target_z = p.z;
    for (int i = 0; i < 4; ++i) {
      kvtest::set_pad(0, i < 2 ? kPadRight : 0);
      update_pad_records();
      update_pad_sticks();
      player_state_1_update(&p);
    }
    EXPECT_GT(std::hypot(p.target_x - p.x, p.target_z - p.z), 256.0f) << "the stick did not move the target";
    kvtest::clear_pads();
  }
}

TEST(RestartJobPosition, CornerRolesWaitByTheHalfwayLine) {
  restart_world(kSituationCorner, 13465.0f, 8729.0f);
  for (std::uint8_t role : {1, 2, 3, 4, 5}) {
    MatchPlayer& p = kvtest::place_player(4, -3000.0f, 100.0f);
    p.role = role;
    p.job = 1;
    p.ai_word = 0;
    p.rethink_flags = 1;
    p.speed = 0;
    // Its turn in the schedule.
    g_match_frame.frame_counter = 4;
    ASSERT_TRUE(ai_update_slot_due(&p));
    // The lines as the team-AI tick keeps them.
    find_offside_line();
    restart_job_position(&p);
    const float want = role <= 3 ? 0.0f : -1024.0f;
    // The waiting-place offset (variant 0: +512 in x) comes on top.
    EXPECT_NEAR(p.target_x, want + 512.0f, 1.0f) << int(role);
  }
}

TEST(RestartJobPosition, OffTurnKeepsTheHeldWordAndTarget) {
  restart_world(kSituationCorner, 13465.0f, 8729.0f);
  MatchPlayer& p = player_by_id(4);
  p.job = 1;
  p.rethink_flags = 0;
  p.held_command_bits = 0x30;
  p.target_x = 111.0f;
  g_match_frame.frame_counter = 5;  // not id 4's turn
  ASSERT_FALSE(ai_update_slot_due(&p));
  restart_job_position(&p);
  EXPECT_EQ(p.command_bits, 0x30u);
  EXPECT_EQ(p.target_x, 111.0f);
}

// The thrower's team-mates offered as supporters: two near a goal line,
// three elsewhere, the third only two seconds into the throw-in; the first
// becomes the second restart player; pad players are never picked.
TEST(ThrowInSupport, TwoOrThreeSupportersInTurn) {
  struct Case {
    float restart_x;
    int limit;
  };
  for (const Case& c : {Case{3000.0f, 3}, Case{-10000.0f, 2}}) {
    restart_world(kSituationThrowIn, c.restart_x, -8729.0f);
    g_match_flow.thrower = 9;
    for (int id = 1; id <= 11; ++id) {
      MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
      p.role = static_cast<std::uint8_t>(id == 1 ? 0 : 8 + id);  // F1 roles (8, 10, 11 ...) and F2 roles mixed
      p.job = 55;
    }
    player_by_id(2).role = 8;
    player_by_id(3).role = 10;
    player_by_id(4).role = 11;
    player_by_id(5).role = 15;
    kvtest::refresh_player_geometry();
    g_match_flow.restart_second = 255;
    auto supporters = [] {
      int n = 0;
      for (int id = 1; id <= 11; ++id) {
        const MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
        n += p.job == 3 && (p.job_phase == 3 || p.job_phase == 4);
      }
      return n;
    };
    g_restart_wait.situation_frames = 0;
    for (int i = 0; i < 5; ++i) send_throw_in_support();
    EXPECT_EQ(supporters(), 2) << c.restart_x;
    EXPECT_TRUE(is_player_id(g_match_flow.restart_second));
    const std::uint8_t second = g_match_flow.restart_second;
    g_restart_wait.situation_frames = 2 * g_sim_rate.sim_fps;
    for (int i = 0; i < 5; ++i) send_throw_in_support();
    EXPECT_EQ(supporters(), c.limit) << c.restart_x;
    EXPECT_EQ(g_match_flow.restart_second, second);
  }
}

// The watch keeps the last throw's thrower until the next throw is taken.
// At a new throw-in the supporters gather round the new taker: he is never
// sent to offer himself, nor made the second restart player, even when the
// previous thrower stands right beside him.
TEST(ThrowInSupport, TheNewTakerIsNeverHisOwnSupporter) {
  restart_world(kSituationThrowIn, 3000.0f, -8729.0f);
  for (int id = 2; id <= 11; ++id) {
    MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
    p.role = 17;  // every outfield player may offer himself at this spot
    p.job = 55;
  }
  const MatchPlayer& taker = player_by_id(9);
  kvtest::place_player(2, taker.x + 300.0f, taker.z + 300.0f);
  g_match_flow.thrower = 2;  // the previous throw-in's taker
  kvtest::refresh_player_geometry();
  g_match_flow.restart_second = 255;
  g_restart_wait.situation_frames = 2 * g_sim_rate.sim_fps;
  for (int i = 0; i < 5; ++i) send_throw_in_support();
  EXPECT_NE(g_match_flow.restart_second, 9);
  EXPECT_TRUE(is_player_id(g_match_flow.restart_second));
  EXPECT_FALSE(taker.job == 3 && (taker.job_phase == 3 || taker.job_phase == 4));
}

// Done when: the computer sides take up their restart places with the
// stated clearance. Every non-taker starts inside the ring near the
// restart; after a few seconds of the all-players update each side's
// players stand outside their ring.
struct RingCase {
  std::uint8_t situation;
  float rx, rz;
  // The ring's centre: the corner flag, or the taker.
  bool around_flag;
};

class RestartPlaces : public ::testing::TestWithParam<RingCase> {};

TEST_P(RestartPlaces, ComputerSidesLeaveTheRing) {
  const RingCase c = GetParam();
  restart_world(c.situation, c.rx, c.rz);
  const MatchPlayer& t = player_by_id(9);
  const float cx = c.around_flag ? std::copysign(kGoalLineX, c.rx) : t.x;
  const float cz = c.around_flag ? std::copysign(kTouchLineZ, c.rz) : t.z;
  // Four of each side crowd the restart.
  for (std::uint8_t id : {4, 5, 6, 7, 15, 16, 17, 18}) {
    MatchPlayer& p = kvtest::place_player(id, cx - std::copysign(600.0f + 100.0f * id, c.rx), cz - std::copysign(500.0f, c.rz));
    p.action_state = 0;
  }
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
    p.control_kind = 1;
    set_player_job(&p, id == 9 ? 55 : (c.situation == kSituationThrowIn ? 3 : 1));
  }
  g_active_player_pair[0] = {9, 255};
  g_active_player_pair[1] = {255, 255};
  // The corner's defenders walk back to their goal-area line: 24 seconds.
  // A place far off is neared at least at a trot: a player far from his
  // place has the neutral mode and no dash, and trotting back while he
  // watches the ball behind him he stays at the trot (about 14,000 units
  // in the time). The gap is taken once the places have settled.
  const int frames = 24 * g_sim_rate.sim_fps;
  float gap_at_start[23] = {};
  for (int f = 0; f < frames; ++f) {
    g_match_frame.frame_counter += 1;
    update_all_players();
    if (f == g_sim_rate.sim_fps)
      for (int id = 1; id <= 22; ++id) {
        const MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
        gap_at_start[id] = dist(p.x, p.z, p.target_x, p.target_z);
      }
  }
  for (std::uint8_t id : {4, 5, 6, 7, 15, 16, 17, 18}) {
    const MatchPlayer& p = player_by_id(id);
    const float r = static_cast<float>(restart_spacing(&p));
    EXPECT_GT(dist(p.target_x, p.target_z, cx, cz), r) << "target of " << int(id) << " job " << int(p.job) << "/"
                                                      << int(p.job_phase) << " at " << p.target_x << "," << p.target_z;
    EXPECT_GT(dist(p.x, p.z, cx, cz), r - 64.0f) << "player " << int(id) << " at " << p.x << "," << p.z;
    // A defender of the throwing side is sent back toward his box and, once
    // in it, brought up again: his throw-in place follows where he stands.
    if (c.situation == kSituationThrowIn && p.role <= 9 && p.side == 0) continue;
    const float gap = dist(p.x, p.z, p.target_x, p.target_z);
    EXPECT_TRUE(gap < 1024.0f || gap_at_start[id] - gap > 10000.0f)
        << "player " << int(id) << " short of his place: " << gap << " of " << gap_at_start[id];
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RestartPlaces,
                         ::testing::Values(RingCase{kSituationCorner, 13465.0f, 8729.0f, true},
                                           RingCase{kSituationCorner, -13465.0f, -8729.0f, true},
                                           RingCase{kSituationThrowIn, 3000.0f, 8729.0f, false},
                                           RingCase{kSituationThrowIn, -9000.0f, -8729.0f, false}));

// At the kick-off both sides stand in their own halves outside the centre
// circle, but for the taker and his partner at the spot, and they keep
// those places until the kick.
TEST(RestartPlaces, KickOffSidesStayInTheirHalvesOutsideTheCircle) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_match_world(9, 0);
  kvtest::start_open_play();
  g_ball_play.ball_owner = 2;
  set_game_state(1, kSituationKickOff);
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(2) == 16; }, 200));
  kvtest::run_match_frames(g_sim_rate.sim_fps);  // up to the kick
  ASSERT_EQ(get_game_state(1), kSituationKickOff);
  for (int id = 1; id <= 22; ++id) {
    if (id == g_match_flow.restart_taker || id == g_match_flow.restart_second) continue;
    const MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
    const float s = p.side == 0 ? 1.0f : -1.0f;
    EXPECT_LE(s * p.x, 0.0f) << id;
    EXPECT_GT(dist(p.x, p.z, 0.0f, 0.0f), kCentreCircleRadius) << id;
  }
}

}  // namespace
