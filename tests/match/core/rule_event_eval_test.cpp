// Evaluation of passes, the payloads of posted events and the predicates
// over the play-event log, on a pitch cleared of everyone but the figures a
// case places.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "match/actions/shared/squared_distance.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/core/active_player_pair.h"
#include "match/core/match_clock.h"
#include "match/core/team_data.h"
#include "match/core/play_on_watch.h"
#include "match/core/proximity.h"
#include "match/harness/match_harness.h"
#include "match/motion/sectors_and_lanes.h"
#include "match/setpieces/set_piece_points.h"
#include "match/core/action_steps.h"

// Puts player id down, lying injured (what the players-down mask reads).
inline void lay_player_down(int id) {
  g_match_players.slots[id].action_state = kActPlayerDown;
  g_match_players.slots[id].sub_state = sub_code(PlayerDownStep::kLyingInjured);
}

namespace {

constexpr std::uint32_t sq(std::uint32_t v) { return v * v; }

class RuleEventEval : public ::testing::Test {
 public:
  void SetUp() override {
    kvtest::reset_match_world();
    kvtest::start_open_play();
    for (int id = 1; id <= 22; ++id) {
      MatchPlayer& p = g_match_players.slots[id];
      p.action_state = kNoActionState;
      p.x = kOffPitchX;
      p.z = kOffPitchZ;
      p.vx = p.vz = 0.0f;
      p.speed = 0;
      p.fatigue = 0;
    }
    g_ball_play.focus_point_x = kNoPoint;
    g_ball_play.ball_controller = 0;
    g_ball_play.out_of_possession[0] = g_ball_play.out_of_possession[1] = 0;
    g_ball.m.speed = 0;
    g_ball.m.direction = 0;
    g_ball.m.vertical_speed = 0.0f;
    g_match_frame.frame_counter = 1000;
  }

  // Places a figure on the pitch and refreshes everyone's distance lists.
  MatchPlayer& put(std::uint8_t id, float x, float z, std::uint16_t facing = 0) {
    MatchPlayer& p = kvtest::place_player(id, x, z, facing);
    p.action_state = 0;
    refresh_near_lists();
    // The lane test keeps one frame's distances; these cases move players
    // within a frame.
    g_lane_cache = LaneCache{};
    return p;
  }

  static void refresh_near_lists() {
    for (int id = 1; id <= 22; ++id) {
      MatchPlayer& p = g_match_players.slots[id];
      for (int side = 0; side < 2; ++side) {
        std::vector<std::pair<std::uint32_t, int>> near;
        for (int q = side * 11 + 1; q <= side * 11 + 11; ++q) {
          const MatchPlayer& o = g_match_players.slots[q];
          p.dist_sq[q] = squared_distance(p.x, p.z, o.x, o.z);
          if (q != id && o.action_state != kNoActionState) near.push_back({p.dist_sq[q], q});
        }
        std::sort(near.begin(), near.end());
        for (int k = 0; k < 11; ++k)
          p.near_ids[side][k] = k < static_cast<int>(near.size()) ? static_cast<std::uint8_t>(near[k].second) : 255;
      }
    }
  }

  // Pushes an already evaluated entry of a figure into the history.
  RuleEventEntry& push(std::uint8_t id, std::uint32_t code) {
    RuleEvent& r = g_rule_event;
    for (int i = kRuleEventHistory - 1; i > 0; --i) r.history[i] = r.history[i - 1];
    RuleEventEntry e;
    e.code = code;
    e.player = id;
    e.x = player_by_id(id).x;
    e.z = player_by_id(id).z;
    e.frame = g_match_frame.frame_counter;
    e.run_count = r.history[1].player == id ? r.history[1].run_count + 1 : 1;
    r.history[0] = e;
    return r.history[0];
  }

  // Posts a pass of the player into the current slot and commits it.
  const RuleEventEntry& commit_pass(std::uint8_t passer, std::uint8_t target, std::uint8_t kind) {
    g_rule_event.current.player = passer;
    post_pass_event(&player_by_id(passer), target, kind, 0);
    g_match_frame.frame_counter += 1;
    commit_rule_event();
    return g_rule_event.history[0];
  }

  static std::uint32_t lane_bits(const RuleEventEntry& e) { return (payload_u32(e, 12) >> 1) & 7; }
};

TEST_F(RuleEventEval, ProximityCountsAndCones) {
  MatchPlayer& p = put(3, 0.0f, 0.0f);
  put(15, 2000.0f, 2500.0f);    // inside 2560 on both axes
  put(16, 2600.0f, 0.0f);       // beyond 2560 along x
  put(12, 100.0f, 0.0f);        // the keeper is not counted
  EXPECT_EQ(count_opponents_near(&p, 2560.0f), 1);
  for (int id : {15, 16, 12}) g_match_players.slots[id].action_state = kNoActionState;
  // Width 8 widens by 5 under 1024 and by 3 under 2048; both stand 18
  // degrees (12 steps) off the angle.
  put(17, 856.0f, -278.0f);     // 900 away: inside 8 + 5
  put(18, 1712.0f, -556.0f);    // 1800 away: outside 8 + 3
  EXPECT_EQ(count_players_in_cone(&p, 0, 8, sq(3000), 1), 1);
  EXPECT_EQ(count_players_in_cone(&p, 0, 8 << 8, sq(3000), 1), 1);  // the high byte of a wide value
  EXPECT_EQ(count_players_in_cone(&p, 0, 8, sq(880), 1), 0);        // closer than the length only
  EXPECT_EQ(count_players_in_cone(&p, 0, 8, sq(3000), 2), 0);       // team-mates
}

TEST_F(RuleEventEval, LaneLooksTwoFramesAhead) {
  MatchPlayer& p = put(3, 0.0f, 0.0f);
  MatchPlayer& o = put(15, 1000.0f, 600.0f);
  EXPECT_TRUE(lane_is_clear(&p, 0, 16, sq(2000)));
  o.vz = -300.0f;  // in the lane two frames from now
  EXPECT_FALSE(lane_is_clear(&p, 0, 16, sq(2000)));
  EXPECT_TRUE(lane_is_clear(&p, 0, 16, sq(900)));
}

// Open/covered and beyond-the-defence flags written when a pass is posted.
TEST_F(RuleEventEval, PassTargetFlags) {
  struct Case {
    const char* name;
    std::uint8_t passer, target;
    float tx, tz;
    std::vector<std::pair<float, float>> opponents;
    std::uint32_t flags;
  };
  const std::vector<Case> cases = {
      {"open", 3, 6, 3000, 0, {}, 0x05},
      {"lane blocked", 3, 6, 3000, 0, {{1500, 0}}, 0x07},
      {"one opponent near the lane", 3, 6, 3000, 0, {{1500, 400}}, 0x01},
      {"two opponents in the 8-step cone", 3, 6, 3000, 0, {{1500, 350}, {1500, -350}}, 0x07},
      {"marker beside the target", 3, 6, 3000, 0, {{3200, 0}}, 0x01},
      {"beyond on the wing", 3, 6, 8000, 6000, {}, 0x15},
      {"beyond in the centre", 3, 6, 8000, 1000, {}, 0x25},
      {"not deep enough", 3, 6, 6500, 1000, {}, 0x05},
      {"defender within 2048 of the target", 3, 6, 8000, 6000, {{9500, 6000}}, 0x05},
      {"side 1 mirrored", 14, 17, -8000, 1000, {}, 0x25},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& passer = put(c.passer, 0.0f, 0.0f);
    put(c.target, c.tx, c.tz);
    std::uint8_t id = c.passer < 12 ? 15 : 4;
    for (const auto& [x, z] : c.opponents) put(id++, x, z);
    post_pass_event(&passer, c.target, 2, 0);
    EXPECT_EQ(g_rule_event.current.code, kEventPass) << c.name;
    EXPECT_EQ(payload_u32(g_rule_event.current, 12), c.flags) << c.name;
  }
}

// The cross limit: 10240 in the own half, 10240 + |x| / 2 (at most 0x3800)
// in the attacking half. A cross beyond it is posted again with its flags
// measured anew.
TEST_F(RuleEventEval, CrossLeavingOffTheFacingIsPostedAgain) {
  struct Case {
    float passer_x;
    std::uint16_t ball_direction;
    std::uint8_t target;
    std::uint32_t code;
    std::uint32_t lane;
  };
  const Case cases[] = {
      {-4000, 0x2700, 6, kEventPass, 2},          // within 10240: flags as posted
      {-4000, 0x2900, 6, kEventPass, 3},          // beyond: re-measured, now covered
      {4000, 0x2f00, 6, kEventPass, 2},           // 10240 + 2000 = 12240 = 0x2fd0
      {4000, 0x3000, 6, kEventPass, 3},
      {12000, 0x3700, 6, kEventPass, 2},          // capped at 0x3800
      {12000, 0x3900, 6, kEventPass, 3},
      {-4000, 0x2900, kNoPlayer, kEventPassNoTarget, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& passer = put(3, c.passer_x, 0.0f);
    put(6, c.passer_x + 3000.0f, 0.0f);
    g_rule_event.current.player = 3;
    post_pass_event(&passer, c.target, 4, 0);
    put(15, c.passer_x + 1500.0f, 0.0f);  // steps into the lane after the kick
    g_ball.m.direction = static_cast<std::uint16_t>(0x10000 - c.ball_direction);
    commit_rule_event();
    const RuleEventEntry& e = g_rule_event.history[0];
    EXPECT_EQ(e.code, c.code) << c.passer_x << " " << c.ball_direction;
    EXPECT_EQ(lane_bits(e), c.lane) << c.passer_x << " " << c.ball_direction;
    EXPECT_EQ(payload_u16(e, 6), g_ball.m.direction);
  }
}

TEST_F(RuleEventEval, SquareBallFromWideBecomesCrossIntoBox) {
  struct Case {
    float px, pz;
    std::int16_t sx, sz;
    std::uint8_t kind;
  };
  const Case cases[] = {
      {5000, 6000, 10000, 1000, 8},
      {5000, -6000, 10000, -2300, 8},
      {8000, 6000, 10000, 1000, 5},   // not short of 7705
      {1500, 6000, 10000, 1000, 5},   // not beyond 2048
      {5000, 4000, 10000, 1000, 5},   // not wide
      {5000, 6000, 9000, 1000, 5},    // the point is short of the box
      {5000, 6000, 10000, 2400, 5},   // the point is wide of 2344
  };
  for (const Case& c : cases) {
    for (std::uint8_t kind : {5, 7}) {
      SetUp();
      put(3, c.px, c.pz);
      g_set_piece_points.ball_state1_x = c.sx;
      g_set_piece_points.ball_state1_z = c.sz;
      g_ball.m.direction = 0x4000;  // sideways, away from any lane
      const RuleEventEntry& e = commit_pass(3, kNoPlayer, kind);
      EXPECT_EQ(payload_u8(e, 1), c.kind == 8 ? 8 : kind) << c.px << " " << c.pz << " " << c.sz;
    }
  }
}

// A defender deep in his half, with an opponent near and the landing point
// far up the pitch, who passes turns the pass into a possession change.
class DefenderInDanger : public RuleEventEval {
 protected:
  MatchPlayer& setup_danger() {
    put(18, -9000.0f, 500.0f);
    push(18, kEventCarry);  // the other side had the ball
    MatchPlayer& d = put(4, -10000.0f, 0.0f);
    g_ball_play.focus_point_x = 0;
    g_ball_play.focus_point_z = 0;
    return d;
  }
};

TEST_F(DefenderInDanger, MainPathAndEdges) {
  MatchPlayer& d = setup_danger();
  EXPECT_TRUE(defender_in_danger(&d));
  d.x = -4400.0f;  // not deeper than 4488.33
  EXPECT_FALSE(defender_in_danger(&d));
  d.x = -10000.0f;
  g_ball_play.focus_point_x = -7000;  // lands deep as well
  EXPECT_FALSE(defender_in_danger(&d));
  g_ball_play.focus_point_x = -13500;  // beyond his own goal line
  EXPECT_TRUE(defender_in_danger(&d));
  g_ball_play.focus_point_x = -5000;
  g_ball_play.focus_point_z = 9000;  // beyond a touch line
  EXPECT_TRUE(defender_in_danger(&d));
  g_ball_play.out_of_possession[d.team & 1] = 1;
  g_team_analysis.pressure[d.team & 1] = 65;
  EXPECT_FALSE(defender_in_danger(&d));
  g_team_analysis.pressure[d.team & 1] = 64;
  EXPECT_TRUE(defender_in_danger(&d));
  g_match_players.slots[18].x = -5000.0f;  // nobody within 2560
  EXPECT_FALSE(defender_in_danger(&d));
}

TEST_F(DefenderInDanger, OpponentPassIntoHisBox) {
  MatchPlayer& d = setup_danger();
  g_ball_play.focus_point_x = kNoPoint;
  EXPECT_FALSE(defender_in_danger(&d));
  push(18, kEventPass);
  kvtest::place_ball(-9500.0f, -28.0f, 0.0f);  // in front of him, he faces +x
  g_ball.m.speed = 0x4001;
  EXPECT_TRUE(defender_in_danger(&d));
  g_ball.m.speed = 0x4000;
  EXPECT_FALSE(defender_in_danger(&d));
}

TEST_F(DefenderInDanger, PassBecomesPossessionChange) {
  struct Case {
    std::uint8_t kind;
    bool landing_far;
    std::uint32_t code;
  };
  for (const Case& c : {Case{7, true, kEventInterception}, Case{5, true, kEventInterception},
                        Case{2, true, kEventInterception}, Case{13, true, kEventInterception},
                        Case{7, false, kEventPass}, Case{2, false, kEventPass}}) {
    SetUp();
    setup_danger();
    if (!c.landing_far) g_ball_play.focus_point_x = -8000;
    // The pass is in the slot as the passer left it; the log moved on since.
    RuleEventEntry& e = g_rule_event.current;
    e.player = 4;
    e.code = kEventPass;
    set_payload_u8(e, 0, 6);
    set_payload_u8(e, 1, c.kind);
    commit_rule_event();
    EXPECT_EQ(g_rule_event.history[0].code, c.code) << int(c.kind);
    if (c.code == kEventInterception) {
      EXPECT_EQ(payload_u8(g_rule_event.history[0], 0), 2) << int(c.kind);
    }
  }
}

// A touch toward an empty goal mouth by a player whose team lacks the ball
// is posted again as a pending pass and committed four frames later.
TEST_F(RuleEventEval, GoalMouthRePost) {
  struct Case {
    std::int32_t fx, fz;
    float px;
    bool pending;
  };
  const Case cases[] = {
      {14000, 1000, 8000, true},
      {14000, 2000, 8000, false},  // wide of the goal mouth
      {12000, 0, 8000, false},     // short of the goal line
      {14000, 0, 6000, false},     // the toucher is not deep enough
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = put(9, c.px, 0.0f);
    g_ball_play.out_of_possession[p.team & 1] = 1;
    g_ball_play.focus_point_x = c.fx;
    g_ball_play.focus_point_z = c.fz;
    g_ball.m.direction = 0x4000;
    commit_pass(9, kNoPlayer, 2);
    EXPECT_EQ(g_rule_event.history[0].code == 0, c.pending) << c.fx << " " << c.fz << " " << c.px;
    if (!c.pending) continue;
    EXPECT_EQ(g_rule_event.current.post_state, kPostPending);
    for (int i = 0; i < 4; ++i) commit_rule_event();
    EXPECT_EQ(g_rule_event.history[0].code, 0u);
    commit_rule_event();
    EXPECT_EQ(g_rule_event.history[0].code, kEventPass);
    EXPECT_EQ(g_rule_event.history[0].player, 9);
  }
}

TEST_F(RuleEventEval, GoalMouthByPredictedPath) {
  MatchPlayer& p = put(9, 9000.0f, 0.0f);
  g_ball_play.out_of_possession[p.team & 1] = 1;
  const int n = prediction_length();
  for (int i = 0; i < n; ++i) {
    g_ball.prediction.x[i] = 9000.0f + 100.0f * static_cast<float>(i);
    g_ball.prediction.z[i] = 1500.0f;
  }
  EXPECT_FALSE(pass_into_goal_mouth(kNoPlayer, &p));  // no open lane
  g_rule_event.open_lane[0] = 1;
  EXPECT_TRUE(pass_into_goal_mouth(kNoPlayer, &p));
  EXPECT_FALSE(pass_into_goal_mouth(6, &p));  // a valid target
  put(10, 11000.0f, 0.0f);                    // a team-mate toward goal
  EXPECT_FALSE(pass_into_goal_mouth(kNoPlayer, &p));
  g_match_players.slots[10].action_state = kNoActionState;
  for (int i = 0; i < n; ++i) g_ball.prediction.z[i] = 2000.0f;
  EXPECT_FALSE(pass_into_goal_mouth(kNoPlayer, &p));
}

// Lanes toward the ball direction: 10 steps at any length, 16 within 1024.
TEST_F(RuleEventEval, BlockedBallLaneMarksThePassCovered) {
  struct Case {
    float ox, oz;
    std::uint32_t lane;
  };
  const Case cases[] = {
      {6000, 0, 3},      // far but straight ahead
      {700, -300, 3},    // 23 degrees (16 steps), 762 away
      {1500, -640, 2},   // the same angle, beyond 1024
      {-1000, 0, 2},     // behind him
  };
  for (const Case& c : cases) {
    SetUp();
    put(3, 0.0f, 0.0f);
    put(6, 0.0f, -4000.0f);  // the target, away from the ball direction
    g_rule_event.current.player = 3;
    post_pass_event(&player_by_id(3), 6, 2, 0);
    put(15, c.ox, c.oz);
    g_ball.m.direction = 0;
    commit_rule_event();
    EXPECT_EQ(lane_bits(g_rule_event.history[0]), c.lane) << c.ox << " " << c.oz;
  }
}

TEST_F(RuleEventEval, TouchBecomesPassUnlessTheBallWasWon) {
  put(4, 0.0f, 0.0f);
  for (std::uint8_t value : {1, 2}) {
    g_rule_event.current.player = 4;
    post_rule_event_2(&player_by_id(4), value);
    g_match_frame.frame_counter += 1;
    commit_rule_event();
    const RuleEventEntry& e = g_rule_event.history[0];
    EXPECT_EQ(e.code, value == 2 ? kEventPass : kEventPassNoTarget);
    EXPECT_EQ(payload_u8(e, 0), 255);
  }
  EXPECT_EQ(payload_u8(g_rule_event.history[0], 1), 5);
  put(15, 100.0f, 0.0f);
  g_rule_event.current.player = 15;
  post_rule_event_2(&player_by_id(15), 2);
  commit_rule_event();
  EXPECT_EQ(g_rule_event.history[0].code, kEventBallWon);  // a kind-5 pass is not intercepted
}

// Payload bytes 8-11 of a pass and 4-7 of a touch, measured at commit.
TEST_F(RuleEventEval, DistancesMeasuredAtCommit) {
  put(3, 1000.0f, 0.0f);
  g_ball.m.direction = 0x4000;
  g_set_piece_points.ball_state1_x = 4000;
  g_set_piece_points.ball_state1_z = 4000;
  EXPECT_EQ(payload_u32(commit_pass(3, kNoPlayer, 2), 8), sq(3000) + sq(4000));
  g_set_piece_points.aim_x = 1000;
  g_set_piece_points.aim_z = -2000;
  EXPECT_EQ(payload_u32(commit_pass(3, kNoPlayer, 1), 8), sq(2000));
  EXPECT_EQ(g_rule_event.history[0].code, kEventPassNoTarget);

  g_rule_event.current.player = 3;
  post_rule_event_2(&player_by_id(3), 0);
  commit_rule_event();
  EXPECT_EQ(payload_u32(g_rule_event.history[0], 4), sq(2000));  // the aim point
  g_ball_play.focus_point_x = 1300;
  g_ball_play.focus_point_z = 400;
  g_rule_event.current.player = 3;
  post_rule_event_2(&player_by_id(3), 0);
  commit_rule_event();
  EXPECT_EQ(payload_u32(g_rule_event.history[0], 4), sq(300) + sq(400));
}

// Byte 1 of a ball won: the sector pressure of his facing and goal direction.
TEST_F(RuleEventEval, BallWonPressureByte) {
  struct Case {
    bool facing_pressed, goal_pressed;
    std::uint8_t value;
  };
  const Case cases[] = {{false, false, 3}, {true, true, 1}, {true, false, 2}, {false, true, 2}};
  for (const Case& c : cases) {
    SetUp();
    put(3, -3000.0f, 6000.0f);
    push(3, kEventCarry);
    MatchPlayer& w = put(15, 1000.0f, 0.0f, 0x4000);  // faces -z; his goal lies toward -x
    w.action_state = 12;
    if (c.facing_pressed) put(5, 1000.0f, -1200.0f);
    if (c.goal_pressed) put(6, -200.0f, 0.0f);
    // The sectors count the opposing active pair (and the nearest other).
    g_active_player_pair[0] = {5, 6};
    EXPECT_TRUE(post_possession_change(&w, 0));
    EXPECT_EQ(g_rule_event.current.code, kEventBallWon);
    EXPECT_EQ(payload_u8(g_rule_event.current, 0), 2);
    EXPECT_EQ(payload_u8(g_rule_event.current, 1), c.value) << c.facing_pressed << c.goal_pressed;
  }
}

// Byte 2 of a ball won, bit by bit.
TEST_F(RuleEventEval, BallWonDirectionAndContextBits) {
  // Bits 0-1: the newest entry is a carry that followed a pass.
  put(3, 0.0f, 0.0f);
  MatchPlayer& receiver = put(6, 2000.0f, 0.0f, 0x0400);
  set_payload_u16(push(3, kEventPass), 6, 0);
  set_payload_u8(g_rule_event.history[0], 1, 1);
  g_match_frame.frame_counter += 30;
  push(6, kEventCarry);
  receiver.attack_angle = 0x8000;  // wants to go back against the pass
  EXPECT_EQ(won_ball_direction(), 2);
  receiver.attack_angle = 0x1000;
  EXPECT_EQ(won_ball_direction(), 1);
  g_rule_event.history[0].frame += 31;  // more than fps frames after the pass
  EXPECT_EQ(won_ball_direction(), 0);
  g_rule_event.history[0].frame -= 31;
  set_payload_u8(g_rule_event.history[1], 1, 2);  // pass kind 2
  EXPECT_EQ(won_ball_direction(), 0);

  // Bits 3-4: the player of entry 0 in the box; his carries stayed inside.
  SetUp();
  MatchPlayer& a = put(9, 10000.0f, 0.0f);
  push(9, kEventCarry);
  push(9, kEventCarry);
  EXPECT_EQ(box_entry_grade(), 1);
  g_rule_event.history[1].x = 8000.0f;
  EXPECT_EQ(box_entry_grade(), 0);
  g_rule_event.history[1].x = 10000.0f;
  g_rule_event.history[0].run_count = 11;
  EXPECT_EQ(box_entry_grade(), 2);
  a.x = 9000.0f;
  EXPECT_EQ(box_entry_grade(), 0);

  // Bit 2 and bit 5, and the assembled byte.
  SetUp();
  put(9, 6000.0f, 0.0f);
  set_payload_u8(push(9, kEventPass), 1, 4);
  MatchPlayer& w = put(15, 5000.0f, 3000.0f);
  EXPECT_TRUE(won_after_open_pass(&w));
  MatchPlayer& keeper = put(1, 5300.0f, 3000.0f);
  keeper.action_state = 34;
  refresh_near_lists();
  EXPECT_TRUE(keeper_pressing_in_state_33(&w));
  EXPECT_TRUE(post_possession_change(&w, 0));  // not an intercepting touch: a kind-4 pass, entry 1 empty
  EXPECT_EQ(payload_u8(g_rule_event.current, 2), 0x04 | 0x20);
  put(16, 10000.0f, 0.0f);  // an outfield opponent in front of the passer
  EXPECT_FALSE(won_after_open_pass(&w));
  keeper.x = 5600.0f;
  refresh_near_lists();
  EXPECT_FALSE(keeper_pressing_in_state_33(&w));
}

// Carry flag bits 0 to 6, each by a scene that sets it and one that does not.
TEST_F(RuleEventEval, CarryFlagBits) {
  struct Case {
    const char* name;
    std::uint8_t bit;
    std::function<void(RuleEventEval&)> scene;
    bool set;
  };
  // Player 7 carries; scenes place him and fill the log.
  const auto keeper_ball = [](RuleEventEval& t, std::uint8_t kind, float opponent_x) {
    t.put(1, -12000.0f, 0.0f);
    set_payload_u8(t.push(1, kEventPass), 1, kind);
    t.put(7, 1000.0f, 0.0f);
    t.push(7, kEventCarry);
    t.put(19, opponent_x, 3000.0f);
  };
  const auto advance = [](RuleEventEval& t, bool stop_flag) {
    t.put(7, -3000.0f, 0.0f);
    t.push(7, kEventCarry);
    t.put(7, 0.0f, 0.0f);
    RuleEventEntry& mid = t.push(7, kEventCarry);
    if (stop_flag) set_payload_u8(mid, 8, 0x02);
    t.put(7, 2500.0f, 0.0f);
  };
  const auto open_attack = [](RuleEventEval& t, int defenders) {
    g_rule_event.open_lane[0] = 1;
    t.put(7, 1000.0f, 0.0f);
    kvtest::place_ball(1100.0f, -28.0f, 0.0f);
    g_ball_play.ball_controller = 7;
    for (int i = 0; i < defenders; ++i) t.put(static_cast<std::uint8_t>(14 + i), 1500.0f, -400.0f + 400.0f * i);
  };
  const auto beat = [](RuleEventEval& t, bool before) {
    MatchPlayer& o = t.put(16, 3000.0f, 800.0f);
    t.put(7, 2000.0f, 0.0f);
    RuleEventEntry& e = t.push(7, kEventCarry);
    set_payload_u8(e, 1, 16);
    set_payload_u16(e, 4, 3000);
    set_payload_u16(e, 6, 800);
    if (before) set_payload_u8(e, 8, 0x08);
    t.put(7, 3500.0f, 0.0f);
    o.x = 3000.0f;
    g_active_player_pair[1].active = 16;
  };
  const auto run = [](RuleEventEval& t, std::int32_t speed) {
    MatchPlayer& p = t.put(7, 4000.0f, 0.0f);
    p.attack_angle = 0x0800;
    p.speed = speed;
    p.fatigue = 10;
  };
  const auto into_box = [](RuleEventEval& t, std::uint8_t earlier) {
    t.put(7, 6000.0f, 0.0f);
    set_payload_u8(t.push(7, kEventCarry), 8, earlier);
    t.put(7, 8000.0f, 0.0f);
  };
  const std::vector<Case> cases = {
      {"after the keeper's long ball", 0, [&](RuleEventEval& t) { keeper_ball(t, 15, 500.0f); }, true},
      {"keeper's short pass", 0, [&](RuleEventEval& t) { keeper_ball(t, 2, 500.0f); }, false},
      {"an opponent further up", 0, [&](RuleEventEval& t) { keeper_ball(t, 15, 2000.0f); }, false},
      {"advanced 5500", 1, [&](RuleEventEval& t) { advance(t, false); }, true},
      {"flagged midway", 1, [&](RuleEventEval& t) { advance(t, true); }, false},
      {"open attack", 2, [&](RuleEventEval& t) { open_attack(t, 2); }, true},
      {"three defenders ahead, pressed", 2, [&](RuleEventEval& t) { open_attack(t, 3); }, false},
      {"first beat", 3, [&](RuleEventEval& t) { beat(t, false); }, true},
      {"beaten before", 3, [&](RuleEventEval& t) { beat(t, true); }, false},
      {"fast run", 5, [&](RuleEventEval& t) { run(t, 6281); }, true},
      {"not above the cap", 5, [&](RuleEventEval& t) { run(t, 6280); }, false},
      {"into the box after advancing", 6, [&](RuleEventEval& t) { into_box(t, 0x02); }, true},
      {"into the box, plain carries", 6, [&](RuleEventEval& t) { into_box(t, 0x00); }, false},
  };
  for (const Case& c : cases) {
    SetUp();
    c.scene(*this);
    g_rule_event.current.player = 7;
    post_carry_event(&player_by_id(7));
    EXPECT_EQ(g_rule_event.current.code, kEventCarry) << c.name;
    const std::uint8_t flags = payload_u8(g_rule_event.current, 8);
    EXPECT_EQ((flags >> c.bit) & 1, c.set ? 1 : 0) << c.name << " flags " << int(flags);
  }
}

TEST_F(RuleEventEval, SecondBeatOfAnotherOpponent) {
  put(15, 2500.0f, -800.0f);
  MatchPlayer& o = put(16, 3000.0f, 800.0f);
  put(7, 2000.0f, 0.0f);
  RuleEventEntry& first = push(7, kEventCarry);
  set_payload_u8(first, 1, 15);
  set_payload_u8(first, 8, 0x08);
  RuleEventEntry& e = push(7, kEventCarry);
  set_payload_u8(e, 1, 16);
  set_payload_u16(e, 4, 3000);
  set_payload_u16(e, 6, 800);
  MatchPlayer& p = put(7, 3500.0f, 0.0f);
  EXPECT_EQ(carry_beat_opponent(&p, 16), 2);
  set_payload_u8(g_rule_event.history[1], 8, 0x08 | 0x10);
  EXPECT_EQ(carry_beat_opponent(&p, 16), 0);
  set_payload_u8(g_rule_event.history[1], 8, 0x08);
  p.x = 2900.0f;  // not ahead of him
  EXPECT_EQ(carry_beat_opponent(&p, 16), 0);
  p.x = -500.0f;
  o.x = -1000.0f;  // in his own half
  EXPECT_EQ(carry_beat_opponent(&p, 16), 0);
}

TEST_F(RuleEventEval, CarryByteOneAndHolderState) {
  MatchPlayer& p = put(7, 0.0f, 0.0f);
  put(15, -500.0f, 0.0f);  // nearest, behind him
  put(16, 2000.0f, 500.0f);
  g_active_player_pair[1].active = 16;
  MatchPlayer& holder = put(8, 100.0f, 100.0f);
  g_ball_play.ball_controller = 8;
  holder.action_state = 64;
  holder.state_bytes[0] = 6;
  post_carry_event(&p);
  EXPECT_EQ(payload_u8(g_rule_event.current, 1), 16);  // the active player lies ahead
  EXPECT_EQ(payload_u8(g_rule_event.current, 9), 6);
  p.facing = 0x8000;
  holder.state_bytes[0] = 5;
  post_carry_event(&p);
  EXPECT_EQ(payload_u8(g_rule_event.current, 1), 15);
  EXPECT_EQ(payload_u16(g_rule_event.current, 4), static_cast<std::uint16_t>(-500));
  EXPECT_EQ(payload_u8(g_rule_event.current, 9), 255);
}

TEST_F(RuleEventEval, HolderUnpressed) {
  struct Case {
    const char* name;
    float ox, oz;
    bool made_recent;
    bool unpressed;
  };
  const std::vector<Case> cases = {
      {"nobody near", -2000, 0, false, true},
      {"within 768", -700, 0, false, false},
      {"within 768 but he has the ball", -700, 0, true, true},
      {"ahead within 1280", 1200, 0, false, false},
      {"ahead within 1280 but past 1024 while on the ball", 1200, 0, true, true},
      {"nearer the ball", 300, 900, true, false},
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& p = put(7, 0.0f, 0.0f);
    kvtest::place_ball(150.0f, -28.0f, 0.0f);
    put(15, c.ox, c.oz);
    if (c.made_recent)
      for (int i = 0; i < 3; ++i) push(7, kEventCarry);
    EXPECT_EQ(holder_unpressed(&p), c.unpressed) << c.name;
  }
}

TEST_F(RuleEventEval, DefendersNearHolder) {
  struct Case {
    std::uint16_t m1, m2;
    std::uint16_t facing1;
    std::uint8_t grade;
  };
  const Case cases[] = {
      {1, 1, 0x8000, 0}, {40, 760, 0x8000, 2}, {42, 1, 0x8000, 3}, {42, 1, 0x0000, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    put(7, 0.0f, 0.0f);
    g_ball_play.ball_controller = 7;
    MatchPlayer& a = put(15, 200.0f, 0.0f, c.facing1);
    MatchPlayer& b = put(16, 0.0f, 220.0f);
    motion_player_of(a)->motion_id = c.m1;
    motion_player_of(b)->motion_id = c.m2;
    EXPECT_EQ(defenders_near_holder(), c.grade) << c.m1 << " " << c.m2 << " " << c.facing1;
  }
  g_ball_play.ball_controller = 0;
  EXPECT_EQ(defenders_near_holder(), 0);
}

TEST_F(RuleEventEval, ShotPayload) {
  // Grade, attacking run, chance and nearest opponent.
  MatchPlayer& s = put(9, 10500.0f, 0.0f);
  s.goal_dist_sq = squared_distance(s.x, s.z, 13465.0f, 0.0f);
  g_match_frame.frame_counter = 2000;
  put(9, 8000.0f, 0.0f);
  push(9, kEventCarry);
  g_match_frame.frame_counter += 100;
  s.x = 10500.0f;
  put(15, 10500.0f, 900.0f);
  g_rule_event.open_lane[0] = 1;
  post_shot_event(&s, 1);
  const RuleEventEntry& e = g_rule_event.current;
  EXPECT_EQ(payload_u8(e, 5) & 0x02, 0x02);
  EXPECT_EQ(payload_u8(e, 6), 3);  // free, lane to goal clear
  EXPECT_EQ(payload_u32(e, 16), sq(900));
  put(16, 12000.0f, 0.0f);  // blocks the lane to goal
  post_shot_event(&s, 1);
  EXPECT_EQ(payload_u8(g_rule_event.current, 6), 2);  // he made entry 0
  g_rule_event.open_lane[0] = 0;
  post_shot_event(&s, 1);
  EXPECT_EQ(payload_u8(g_rule_event.current, 6), 1);
  g_match_frame.frame_counter += 600;  // the carry is older than 10 seconds
  post_shot_event(&s, 1);
  EXPECT_EQ(payload_u8(g_rule_event.current, 5) & 0x02, 0);
}

TEST_F(RuleEventEval, ShotGrade) {
  struct Case {
    std::uint8_t p0;
    std::uint32_t c0;
    std::uint8_t b0;
    std::uint8_t p1;
    std::uint32_t c1;
    std::uint8_t b1;
    std::uint8_t kind;
    std::uint8_t grade;
  };
  const Case cases[] = {
      {12, kEventSave, 2, 0, 0, 0, 1, 2},
      {12, kEventSave, 1, 0, 0, 0, 1, 0},
      {9, kEventCarry, 0, 12, kEventSave, 2, 1, 2},
      {8, kEventCarry, 0, 12, kEventSave, 2, 1, 0},
      {9, kEventFrameHit, 0, 0, 0, 0, 2, 1},
      {9, kEventFrameHit, 0, 0, 0, 0, 6, 0},
      {15, kEventDeflection, 0, 0, 0, 0, 1, 3},
      {8, kEventDeflection, 0, 0, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    put(9, 10000.0f, 0.0f);
    if (c.p1) set_payload_u8(push(c.p1, c.c1), 0, c.b1);
    set_payload_u8(push(c.p0, c.c0), 0, c.b0);
    EXPECT_EQ(shot_grade(&player_by_id(9), c.kind), c.grade) << int(c.p0) << " " << c.c0;
  }
}

TEST_F(RuleEventEval, ShotLowAndTrueAtCommit) {
  MatchPlayer& s = put(9, 10000.0f, 0.0f);
  g_ball.m.speed = 0x4000;
  g_ball.m.vertical_speed = 3000.0f;
  g_ball.m.direction = 0x0800;
  g_ball.contact_part = 12;
  EXPECT_TRUE(shot_low_and_true(&s));
  g_ball.m.vertical_speed = 3384.0f;
  EXPECT_FALSE(shot_low_and_true(&s));
  g_ball.m.vertical_speed = -4699.0f;
  g_ball.m.direction = 0x1100;
  EXPECT_FALSE(shot_low_and_true(&s));
  g_ball.m.direction = 0x0800;
  g_ball.contact_part = 11;
  EXPECT_FALSE(shot_low_and_true(&s));
  g_ball.contact_part = 13;
  g_rule_event.current.player = 9;
  post_shot_event(&s, 3);
  commit_rule_event();
  EXPECT_EQ(payload_u8(g_rule_event.history[0], 5) & 0x08, 0x08);
}

TEST_F(RuleEventEval, FreeToShoot) {
  MatchPlayer& s = put(9, 8000.0f, 0.0f);
  MatchPlayer& o = put(15, 8600.0f, 0.0f);
  EXPECT_FALSE(player_free_to_shoot(&s));  // no open lane
  g_rule_event.open_lane[0] = 1;
  EXPECT_TRUE(player_free_to_shoot(&s));
  o.x = 8400.0f;
  refresh_near_lists();
  EXPECT_TRUE(player_free_to_shoot(&s));  // within 512, one in the cone
  put(16, 9000.0f, 100.0f);
  EXPECT_FALSE(player_free_to_shoot(&s));
  o.x = 8200.0f;
  g_match_players.slots[16].action_state = kNoActionState;
  refresh_near_lists();
  EXPECT_FALSE(player_free_to_shoot(&s));
}

TEST_F(RuleEventEval, SaveBlockAndReceptionBytes) {
  MatchPlayer& keeper = put(12, 13000.0f, 0.0f, 0x8000);  // faces -x, away from his own goal
  post_save_event(&keeper, 2, 7);
  EXPECT_EQ(payload_u8(g_rule_event.current, 10), 0x02);
  keeper.facing = 0x0000;
  post_save_event(&keeper, 2, 7);
  EXPECT_EQ(payload_u8(g_rule_event.current, 10), 0x00);

  put(9, 9000.0f, 0.0f);
  push(9, kEventShot);
  MatchPlayer& blocker = put(14, 10000.0f, 0.0f);
  post_deflection_event(&blocker, 3);
  EXPECT_EQ(g_rule_event.current.code, kEventBlock);
  EXPECT_EQ(payload_u8(g_rule_event.current, 0), 2);
  blocker.x = 9000.0f;
  post_deflection_event(&blocker, 3);
  EXPECT_EQ(payload_u8(g_rule_event.current, 0), 1);
  post_deflection_event(&keeper, 3);
  EXPECT_EQ(payload_u8(g_rule_event.current, 0), 1);

  SetUp();
  MatchPlayer& r = put(9, 5000.0f, 0.0f);
  post_reception_event(&r, 1);
  EXPECT_EQ(payload_u8(g_rule_event.current, 1), 2);
  put(15, 5800.0f, 600.0f);
  post_reception_event(&r, 1);
  EXPECT_EQ(payload_u8(g_rule_event.current, 1), 1);
}

TEST_F(RuleEventEval, WonBallFromShortPlay) {
  put(15, 0.0f, 0.0f);
  put(16, 2000.0f, 0.0f);
  put(7, 1000.0f, 0.0f);
  push(15, kEventCarry);
  set_payload_u32(push(15, kEventPass), 8, sq(6144));
  push(7, kEventBallWon);
  EXPECT_TRUE(won_ball_from_short_play(&player_by_id(7)));
  g_rule_event.history[0].code = kEventInterception;
  EXPECT_TRUE(won_ball_from_short_play(&player_by_id(7)));  // after a carry
  g_rule_event.history[2].code = kEventPass;
  EXPECT_FALSE(won_ball_from_short_play(&player_by_id(7)));
  g_rule_event.history[0].code = kEventBallWon;
  set_payload_u32(g_rule_event.history[1], 8, sq(6144) + 1);
  EXPECT_FALSE(won_ball_from_short_play(&player_by_id(7)));
  set_payload_u32(g_rule_event.history[1], 8, 100);
  EXPECT_FALSE(won_ball_from_short_play(&player_by_id(8)));
}

TEST_F(RuleEventEval, RecentTeamEvent) {
  put(7, 0.0f, 0.0f);
  put(15, 3000.0f, 0.0f);
  std::uint8_t out = 0;
  EXPECT_EQ(recent_team_event(&player_by_id(7), out), 255);  // nothing found
  set_payload_u32(push(15, kEventPass), 8, sq(5000));
  push(8, kEventInterception);
  EXPECT_EQ(recent_team_event(&player_by_id(7), out), 2);
  set_payload_u32(g_rule_event.history[1], 8, sq(4000));
  EXPECT_EQ(recent_team_event(&player_by_id(7), out), 1);
  g_match_frame.frame_counter += 181;  // older than 3 seconds
  EXPECT_EQ(recent_team_event(&player_by_id(7), out), 255);

  // The holder pressed by two closing defenders.
  set_payload_u32(push(8, kEventPass), 12, 0x05);  // an open pass
  g_ball_play.ball_controller = 15;
  kvtest::place_ball(3000.0f, -28.0f, 0.0f);
  MatchPlayer& a = put(7, 3200.0f, 0.0f);
  MatchPlayer& b = put(8, 3000.0f, 200.0f);
  motion_player_of(a)->motion_id = 40;
  motion_player_of(b)->motion_id = 42;
  out = 0;
  EXPECT_EQ(recent_team_event(&player_by_id(7), out), 0);
  EXPECT_EQ(out, 1);
  set_payload_u32(g_rule_event.history[0], 12, 0x07);  // covered
  EXPECT_EQ(recent_team_event(&player_by_id(7), out), 255);
}

TEST_F(RuleEventEval, PlayersDownAndOpenPlayGrades) {
  EXPECT_EQ(players_down_grade(), 0);
  lay_player_down(5);  // id 5
  // Down for more than seven seconds of match time since the stamp in his
  // squad record when he went down.
  const std::int32_t now = period_end_frame(g_match_frame.period, g_match_clock.frames_left);
  const std::int32_t seven_seconds = 7 * g_sim_rate.clock_fps;
  SquadPlayer& squad = g_team_data.squads[g_match_players.slots[5].team & 1][g_match_players.slots[5].squad_slot];
  squad.down_time = now - seven_seconds - 1;
  EXPECT_EQ(players_down_grade(), 2);
  squad.down_time = now - seven_seconds;
  EXPECT_EQ(players_down_grade(), 255);
  g_play_on_watch.watch_active = 1;
  g_play_on_watch.watch_kind = 3;
  EXPECT_EQ(players_down_grade(), 1);
  g_play_on_watch.watch_kind = 4;
  EXPECT_EQ(players_down_grade(), 255);

  reset_play_on_watch();
  EXPECT_EQ(open_play_grade(), 0);
  g_play_on_watch.watch_active = 1;
  g_play_on_watch.watch_timer = 301;
  EXPECT_EQ(open_play_grade(), 2);
  g_play_on_watch.watch_timer = 300;
  EXPECT_EQ(open_play_grade(), 255);
  g_ball.state = 2;
  g_ball_play.landing_point_x = 13500;
  EXPECT_EQ(open_play_grade(), 1);
  g_ball_play.landing_point_x = 0;
  g_ball_play.landing_point_z = 8800;
  EXPECT_EQ(open_play_grade(), 1);
  g_ball_play.landing_point_z = 0;
  g_ball_play.landing_point_x = -6000;
  g_ball_play.touch_ids[0] = 14;  // side 1 attacks -x: the ball lands deep in the half it attacks
  EXPECT_EQ(open_play_grade(), 1);
  g_ball.state = 4;
  EXPECT_EQ(open_play_grade(), 255);
}

TEST_F(RuleEventEval, AttackOpenNeedsTheHolder) {
  g_rule_event.open_lane[0] = 1;
  put(7, 1000.0f, 0.0f);
  kvtest::place_ball(1100.0f, -28.0f, 0.0f);
  EXPECT_FALSE(attack_open_on_side(0));  // no ball controller
  g_ball_play.ball_controller = 7;
  EXPECT_TRUE(attack_open_on_side(0));
  EXPECT_FALSE(attack_open_on_side(1));
  kvtest::place_ball(-6100.0f, -28.0f, 0.0f);
  EXPECT_FALSE(attack_open_on_side(0));  // too deep in its own half
  kvtest::place_ball(1100.0f, -28.0f, 5200.0f);
  EXPECT_FALSE(attack_open_on_side(0));  // wide
}

// The pass event counts players in its cone with the built proximity
// query, which no longer reports itself as a stand-in.
TEST_F(RuleEventEval, PassEventUsesTheBuiltConeQuery) {
  kvtest::CallLog log;
  put(3, 0.0f, 0.0f);
  put(6, 8000.0f, 0.0f);
  post_pass_event(&player_by_id(3), 6, 2, 0);
  EXPECT_EQ(log.count("count_players_in_cone"), 0);
}

}  // namespace
