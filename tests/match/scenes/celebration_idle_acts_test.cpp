// The idle acts of the players outside the celebration at both rates: an
// act code starts its motion or motion sequence, the sequence's next part
// follows, and the next act is chosen by the motion he is left in and his
// place; the conceding keeper fetches the ball out of his net and sends it
// back out; two conceding players meet for a pair act; in a goal scene the
// conceding side plays its acts and the scene still ends in the kick-off
// with nobody left celebrating.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "match/core/ball.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/harness/rate_cases.h"
#include "match/scenes/celebration_scene_harness.h"

namespace {

using namespace celebration_test;

// A field player of the conceding side, standing in the scene.
MatchPlayer& conceding_player() {
  const std::uint8_t scorer = g_match_flow.restart_taker;
  const int side = side_of_id(scorer) ^ 1;
  return g_match_players.slots[first_id_of_side(side) + 5];
}

struct ActCase {
  int act;
  int first_sub;               // the sub-state the act code dispatches to
  std::vector<int> motions;    // the motions he plays, in order (either of a pair: the first)
  std::vector<int> alternates; // the other motion of a pair at the same place (0: none)
};
const ActCase kActs[] = {
    {2, 115, {1052}, {0}},
    {64, 115, {424}, {0}},
    {1, 117, {1048, 1130}, {0, 1131}},
    {54, 117, {1118}, {1120}},
    {0, 120, {1047, 1050}, {0, 1049}},
    {6, 120, {1056}, {1055}},
    {56, 124, {1075}, {0}},
    // Act 18 goes on as act 16 at a new target.
    {18, 115, {1071, 1070}, {0, 0}},
};

class IdleActs : public ::testing::TestWithParam<kvtest::RateCase> {};

TEST_P(IdleActs, EachActPlaysItsMotionsAndHandsBack) {
  const MotionWorldCleanup cleanup;
  for (const ActCase& c : kActs) {
    SCOPED_TRACE("act " + std::to_string(c.act));
    goal_with_kind(GetParam().fps_kind, 4242, 13);
    MatchPlayer& p = conceding_player();
    PlayerTableEntry e = player_entry(&p);
    p.action_state = kActScripted;
    p.speed = 0;
    e.control->reaction_code = static_cast<std::uint8_t>(c.act);
    celebration_reaction_substate(e);
    EXPECT_EQ(p.sub_state, c.first_sub);
    std::vector<int> played;
    int frames = 0;
    while (p.action_state == kActScripted && p.sub_state >= 115 && p.sub_state <= 125 && frames < 20 * fps()) {
      kvtest::run_match_frames(1);
      ++frames;
      const MotionPlayer* mp = motion_player_of(p);
      const int m = mp ? mp->motion_id : 0;
      if (played.empty() || played.back() != m) played.push_back(m);
    }
    EXPECT_LT(frames, 20 * fps()) << "the act never ended";
    // Handed back: standing, walking to a spot, out of the scene, or waiting
    // for a team-mate in a consolation pair when one stands near him.
    EXPECT_TRUE(p.sub_state == 108 || p.sub_state == 106 || p.sub_state == 110 || p.action_state != kActScripted)
        << p.sub_state;
    // The act's motions appear in order among those he played.
    std::size_t at = 0;
    for (std::size_t i = 0; i < c.motions.size(); ++i) {
      while (at < played.size() && played[at] != c.motions[i] && played[at] != c.alternates[i]) ++at;
      EXPECT_LT(at, played.size()) << "motion " << c.motions[i] << " never played";
    }
  }
}

// A goal scene: the conceding side plays its acts one after another, and
// the scene ends in the kick-off with nobody left celebrating; the same
// seed plays the same.
TEST_P(IdleActs, TheConcedingSidePlaysItsActsAndTheSceneEnds) {
  const MotionWorldCleanup cleanup;
  std::uint64_t hash[2] = {};
  for (int run = 0; run < 2; ++run) {
    goal_with_kind(GetParam().fps_kind, 4242, 13);
    const std::uint8_t scorer = g_match_flow.restart_taker;
    std::set<int> acting, subs;
    int frames = 0;
    while (in_goal() && frames < 30 * fps()) {
      kvtest::run_match_frames(1);
      ++frames;
      for (int id = 1; id <= 22; ++id) {
        const MatchPlayer& m = g_match_players.slots[id];
        if (m.action_state != kActScripted || side_of_id(static_cast<std::uint8_t>(id)) == side_of_id(scorer)) continue;
        subs.insert(m.sub_state);
        if (m.sub_state >= 116 && m.sub_state <= 125 && m.sub_state != 117 && m.sub_state != 120 && m.sub_state != 124)
          acting.insert(id);
      }
    }
    EXPECT_GE(acting.size(), 3u) << "the conceding players played no acts";
    // An act over, the next is chosen: the players stand idle between acts.
    EXPECT_TRUE(subs.count(108)) << "nobody stood idle after an act";
    EXPECT_EQ(get_game_state(1), kSituationKickOff);
    for (int id = 1; id <= 22; ++id) EXPECT_NE(g_match_players.slots[id].action_state, kActScripted) << id;
    hash[run] = match_state_hash();
  }
  EXPECT_EQ(hash[0], hash[1]);
}

// The conceding keeper's turning act after the goal: each of the seven
// draws gives its act and turns him as the act asks, and the act starts.
TEST_P(IdleActs, TheKeeperTurnActFollowsItsDraw) {
  const MotionWorldCleanup cleanup;
  goal_with_kind(GetParam().fps_kind, 4242, 13);
  const int side = side_of_id(g_match_flow.restart_taker) ^ 1;
  MatchPlayer& k = g_match_players.slots[first_id_of_side(side)];
  ASSERT_EQ(k.role, 0);
  PlayerTableEntry e = player_entry(&k);
  std::set<int> picks;
  for (std::uint32_t state = 1; state < 400 && picks.size() < 7; ++state) {
    set_match_random_state(state);
    const int pick = match_random_below(7);
    set_match_random_state(state);
    k.facing = 0x2000;
    k.wanted_angle = 0x1234;
    choose_keeper_turn_act(e);
    picks.insert(pick);
    const int act = e.control->reaction_code;
    const std::uint16_t centre = angle_to_point(k.x, k.z, 0.0f, k.z);
    SCOPED_TRACE("draw " + std::to_string(pick));
    EXPECT_EQ(k.sub_state, 124);
    switch (pick) {
      case 0: EXPECT_EQ(act, 60); EXPECT_EQ(k.wanted_angle, centre); break;
      case 1: EXPECT_TRUE(act == 60 || act == 58); EXPECT_EQ(k.wanted_angle, centre); break;
      case 2: EXPECT_EQ(act, 59); break;
      case 3: EXPECT_EQ(act, 56); break;
      case 4: EXPECT_EQ(act, 57); EXPECT_EQ(k.wanted_angle, centre); break;
      case 5: EXPECT_EQ(act, 61); EXPECT_EQ(k.wanted_angle, centre); break;
      default: EXPECT_TRUE(act == 62 || (act == 57 && k.wanted_angle == centre)); break;
    }
    if (pick == 2 || pick == 3) {
      const float dx = (k.side & 1) != 0 ? 256.0f : -256.0f;
      EXPECT_EQ(k.wanted_angle, angle_to_point(k.x, k.z, k.x + dx, k.z));
    }
  }
  EXPECT_EQ(picks.size(), 7u);
}

// The conceding keeper and the side he defends.
MatchPlayer& conceding_keeper() {
  const int side = side_of_id(g_match_flow.restart_taker) ^ 1;
  return g_match_players.slots[first_id_of_side(side)];
}

void stand_in_scene(MatchPlayer& p, float x, float z, std::uint16_t facing, std::uint16_t motion) {
  kvtest::place_player(p.id, x, z, facing);
  p.action_state = kActScripted;
  p.speed = 0;
  if (MotionPlayer* mp = motion_player_of(p)) {
    set_motion(mp, motion, 0);
    mp->mirror = 0;
  }
}

// The next act by the motion he is left in and his place, and the keeper's
// first act and aim points.
TEST_P(IdleActs, TheNextActFollowsTheMotionAndThePlace) {
  const MotionWorldCleanup cleanup;
  goal_with_kind(GetParam().fps_kind, 4242, 13);
  MatchPlayer& k = conceding_keeper();
  PlayerTableEntry ke = player_entry(&k);
  ASSERT_EQ(k.role, 0);
  // Standing deep in the goal: out to the side of the goal mouth.
  stand_in_scene(k, -14000.0f, -300.0f, 0, 1161);
  choose_next_act(ke);
  EXPECT_FLOAT_EQ(k.target_x, -14000.0f);
  EXPECT_FLOAT_EQ(k.target_z, -1463.0f);
  EXPECT_EQ(ke.control->reaction_code, 54);
  EXPECT_EQ(k.sub_state, 117);
  // Standing in the goal mouth at his first act: to his spot in front of it.
  stand_in_scene(k, 13500.0f, 300.0f, 0, 1161);
  choose_first_act(ke);
  EXPECT_FLOAT_EQ(k.target_x, 12185.0f);
  EXPECT_FLOAT_EQ(k.target_z, 0.0f);
  EXPECT_EQ(ke.control->reaction_code, 54);
  // The aim point beside the post: behind him, from a place not too deep.
  stand_in_scene(k, 12000.0f, 500.0f, 0, 1161);
  float x = 0.0f, z = 0.0f;
  EXPECT_TRUE(act_aim_point(ke, 21, x, z));
  EXPECT_NEAR(x, 12950.7f, 0.05f);
  EXPECT_NEAR(z, 926.6f, 0.05f);
  stand_in_scene(k, -12900.0f, -500.0f, 0, 1161);
  EXPECT_FALSE(act_aim_point(ke, 22, x, z)) << "too deep";
  // Walking with an aim sub-code: he walks to the aim point; with the ball
  // sub-code: to the ball.
  stand_in_scene(k, 11000.0f, 500.0f, 0, 1166);
  ke.control->scene_motion = 21;
  choose_next_act(ke);
  EXPECT_EQ(k.sub_state, 126);
  EXPECT_NEAR(k.target_x, 12950.7f, 0.05f);
  stand_in_scene(k, 11000.0f, 500.0f, 0, 1166);
  ke.control->scene_motion = 20;
  choose_next_act(ke);
  EXPECT_EQ(k.sub_state, 127);
  // The throw motions go to the throw; 1087 repeats as act 27.
  stand_in_scene(k, 11000.0f, 500.0f, 0, 1177);
  choose_next_act(ke);
  EXPECT_EQ(k.sub_state, 128);
  stand_in_scene(k, 11000.0f, 500.0f, 0, 1087);
  choose_next_act(ke);
  EXPECT_EQ(k.sub_state, 116);
  EXPECT_EQ(ke.control->reaction_code, 27);
  // A field player standing at his act target stands idle (108); one far
  // from it facing away from the ball walks there with a walking act.
  MatchPlayer& p = conceding_player();
  PlayerTableEntry pe = player_entry(&p);
  float tx = 0.0f, tz = 0.0f;
  stand_in_scene(p, 0.0f, 0.0f, 0, 1161);
  reaction_target(pe, tx, tz);
  stand_in_scene(p, tx + 100.0f, tz, 0, 1161);
  choose_next_act(pe);
  EXPECT_TRUE(p.sub_state == 108 || p.sub_state == 110) << p.sub_state;
  stand_in_scene(p, tx > 0.0f ? tx - 3000.0f : tx + 3000.0f, tz, 0, 1161);
  const std::uint16_t ball = angle_to_point(p.x, p.z, g_ball.prediction.x[0], g_ball.prediction.z[0]);
  p.facing = static_cast<std::uint16_t>(ball + 0x8000);
  choose_next_act(pe);
  if (p.sub_state != 110) {
    EXPECT_EQ(p.sub_state, 106);
    const int act = pe.control->reaction_code;
    EXPECT_TRUE(act == 7 || act == 42 || act == 41 || act == 52) << act;
  }
}

// The keeper walks to the ball lying in his net, picks it up (it stays on
// the ground until his hands reach it), then drop-kicks or throws it out
// toward the field, and goes on to his next act.
TEST_P(IdleActs, TheKeeperFetchesTheBallFromHisNetAndSendsItOut) {
  const MotionWorldCleanup cleanup;
  int kicks = 0;
  for (const std::uint32_t seed : {4242u, 7u, 12u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    goal_with_kind(GetParam().fps_kind, seed, 13);
    MatchPlayer& k = conceding_keeper();
    PlayerTableEntry ke = player_entry(&k);
    const float gx = g_ball.m.x >= 0.0f ? 1.0f : -1.0f;
    kvtest::place_ball(13700.0f * gx, kBallRestHeight, 300.0f);
    g_ball.m.speed = 0;
    g_ball.m.vertical_speed = 0.0f;
    g_ball.m.flight_state = kBallAtRest;
    stand_in_scene(k, 12185.0f * gx, 0.0f, gx > 0.0f ? 0 : 0x8000, 1166);
    ke.control->scene_motion = 20;
    ke.control->reaction_code = 54;
    choose_next_act(ke);
    ASSERT_EQ(k.sub_state, 127);
    std::set<int> subs;
    bool held = false, on_ground_before = true, thrown = false;
    float x_at_throw = 0.0f;
    for (int n = 0; in_goal() && n < 12 * fps() && !(thrown && k.sub_state != 128); ++n) {
      kvtest::run_match_frames(1);
      subs.insert(k.sub_state);
      const MotionPlayer* mp = motion_player_of(k);
      const int m = mp ? mp->motion_id : 0;
      if ((m == 1174 && mp->frame < 70.0f) || (m == 1175 && mp->frame < 74.0f))
        on_ground_before = on_ground_before && g_ball.m.flight_state == kBallAtRest;
      if ((m == 1176 || m == 1177) && mp->frame < 40.0f) {
        held = held || (g_ball_play.ball_owner == k.id && g_ball.m.flight_state == kBallHeld);
        x_at_throw = g_ball.m.x;
      }
      if ((m == 1176 && mp->frame > 61.0f) || (m == 1177 && mp->frame > 53.0f)) thrown = true;
    }
    EXPECT_TRUE(subs.count(119)) << "he never picked the ball up";
    EXPECT_TRUE(on_ground_before) << "the ball left the ground before his hands reached it";
    EXPECT_TRUE(held) << "the ball was not in his hands";
    EXPECT_TRUE(subs.count(128)) << "he never sent the ball out";
    if (thrown) {
      ++kicks;
      EXPECT_GT(g_ball.m.speed, 0);
      EXPECT_LT(std::fabs(g_ball.m.x), std::fabs(x_at_throw)) << "the ball went back into the goal";
      EXPECT_NE(k.sub_state, 128) << "he stayed in the throw";
    }
  }
  EXPECT_GE(kicks, 1);
}

// Two conceding players meet for a pair act: the partner waits in his
// looping motion while the player walks over, and both start their pair of
// motions on the same frame, the walker beside him at the act's place.
TEST_P(IdleActs, APairActBringsTwoPlayersTogether) {
  const MotionWorldCleanup cleanup;
  goal_with_kind(GetParam().fps_kind, 4242, 13);
  const int side = side_of_id(g_match_flow.restart_taker) ^ 1;
  MatchPlayer& a = g_match_players.slots[first_id_of_side(side) + 3];
  MatchPlayer& b = g_match_players.slots[first_id_of_side(side) + 4];
  // a faces the halfway line; b stands 2500 away, not in a pair sub-state.
  const float sx = a.x >= 0.0f ? 1.0f : -1.0f;
  stand_in_scene(a, 4000.0f * sx, 3000.0f, sx > 0.0f ? 0x8000 : 0, 1161);
  stand_in_scene(b, 4000.0f * sx, 500.0f, 0x4000, 1161);
  b.sub_state = 108;
  PlayerTableEntry ae = player_entry(&a);
  ASSERT_TRUE(start_consolation_pair(ae));
  a.sub_state = 110;
  if (MotionPlayer* mp = motion_player_of(a)) start_motion_blend(mp, 1185, 0, 8);
  ASSERT_EQ(b.sub_state, 112);
  const int act = ae.control->reaction_code;
  const int walker_motion = act == 31 ? 1180 : act == 32 ? 1182 : 1184;
  bool together = false;
  for (int n = 0; in_goal() && n < 12 * fps() && !together; ++n) {
    kvtest::run_match_frames(1);
    if (b.sub_state == 114) {
      together = true;
      EXPECT_EQ(a.sub_state, 111);
      EXPECT_EQ(motion_player_of(b)->motion_id, walker_motion);
      EXPECT_EQ(motion_player_of(a)->motion_id, walker_motion - 1);
      EXPECT_LT(std::hypot(b.x - a.x, b.z - a.z), 700.0f);
    } else {
      EXPECT_EQ(a.sub_state, 110) << "the partner stopped waiting";
    }
  }
  EXPECT_TRUE(together) << "the pair never met";
}

INSTANTIATE_TEST_SUITE_P(Rates, IdleActs, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace
