// The jump states at work: a player sent under a high ball that only a jump
// reaches runs in, goes up and heads it at the contact, then comes down to
// the ground; a ball high in the goal mouth is left alone; a team-mate
// better placed takes the ball over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "match/actions/kick/kick_fields.h"
#include "match/actions/kick/kick_states.h"
#include "match/actions/kick/volley_kick.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kHeader = 9;  // side 0, attacking +x
constexpr std::uint8_t kMate = 10;
constexpr std::uint8_t kOpponent = 20;  // side 1

class JumpState : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::reset_scenario(4711, GetParam());
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }

  // A long ball along +x from (ball_x, height), dropping; the header stands
  // on its line at x facing it, his side's active player, in state 36 at
  // its entry.
  static MatchPlayer& header_at(float x, float ball_x = -4000.0f, float height = -500.0f,
                                float vertical_speed = -1200.0f, std::int32_t speed = 5200, bool contested = false) {
    MatchPlayer& p = kvtest::place_scenario_player({.id = kHeader, .x = x, .z = 0.0f, .facing = 0x8000});
    p.control_kind = 1;
    g_active_player_pair[0] = {.active = kHeader, .second = 255};
    if (contested) {
      kvtest::place_scenario_player({.id = kOpponent, .x = x + 160.0f, .z = 200.0f, .facing = 0x8000});
      g_active_player_pair[1] = {.active = kOpponent, .second = 255};
    }
    kvtest::place_moving_ball(ball_x, height, 0.0f, 0, speed);
    g_ball.m.vertical_speed = vertical_speed;
    simulate_ball_frames(prediction_length());
    kvtest::refresh_player_geometry();
    g_loose_ball.frames_since_touch = 100.0f;
    p.action_state = kActJumpPlay;
    p.sub_state = 0;
    return p;
  }

  // A contested high ball: a long ball along +x drops between the header at
  // x and the opposing active player just beyond him (40 on, 160 across),
  // both running to the ball's point (state 27), each his side's active
  // player. Much farther beyond him the opponent could meet the ball only
  // long after it came down, and no contest is called.
  static void place_contest(float x) {
    kvtest::place_scenario_player({.id = kHeader, .x = x, .z = 0.0f, .facing = 0x8000, .action_state = 27});
    kvtest::place_scenario_player({.id = kOpponent, .x = x + 40.0f, .z = 160.0f, .facing = 0x8000,
                                   .action_state = 27});
    g_active_player_pair[0] = {.active = kHeader, .second = 255};
    g_active_player_pair[1] = {.active = kOpponent, .second = 255};
    kvtest::place_moving_ball(-4000.0f, -200.0f, 0.0f, 0, 9000);
    g_ball.m.vertical_speed = -9000.0f;
    simulate_ball_frames(prediction_length());
    kvtest::refresh_player_geometry();
    g_loose_ball.frames_since_touch = 100.0f;
  }

  struct Run {
    bool jumped = false;     // reached the jump's motion (sub-state 3) off the ground
    bool headed = false;     // played the ball
    float contact_y = 0.0f;  // the ball's height when he played it
    int frames = 0;
  };
  // Runs the match frames until he played the ball or left the states.
  static Run run(int limit) {
    Run r;
    MatchPlayer& p = *player_if_any(kHeader);
    for (; r.frames < limit; ++r.frames) {
      const float ball_y = g_ball.m.y;
      kvtest::run_scenario_frames(1);
      if ((p.action_state == kActJumpPlay || p.action_state == kActJumpClear) && p.sub_state >= 3 && p.y < -16.0f)
        r.jumped = true;
      if (g_ball_play.touch_ids[0] == kHeader) {
        r.headed = true;
        r.contact_y = ball_y;
        break;
      }
      if (p.action_state < kActJumpPlay || p.action_state > kActVolleyClear) break;
    }
    return r;
  }
};

INSTANTIATE_TEST_SUITE_P(Rates, JumpState, ::testing::Values(0, 1), [](const auto& info) {
  return info.param == 0 ? std::string("At60") : std::string("At50");
});

// A long high ball with the opposing active player at his shoulder: from
// the first spot along the ball's line where it works, the player sent under
// it runs in, jumps and heads it above his standing reach, then comes back
// down to the ground. (Without the opponent he lets it drop to a volley.)
TEST_P(JumpState, RunsInJumpsAndHeadsTheHighBall) {
  Run r;
  float spot = 0.0f;
  for (float x = 1000.0f; x >= -2000.0f && !(r.headed && r.jumped); x -= 50.0f) {
    SetUp();
    header_at(x, -4000.0f, -200.0f, -9000.0f, 9000, true);
    r = run(6 * 60);
    spot = x;
  }
  ASSERT_TRUE(r.headed) << "no spot saw the ball headed";
  MatchPlayer& p = *player_if_any(kHeader);
  EXPECT_TRUE(r.jumped) << "headed from " << spot << " without a jump";
  EXPECT_LT(r.contact_y, static_cast<float>(scale_by_ability(&p, -419))) << "met below his standing reach";
  for (int i = 0; i < 120 && (p.action_state == kActJumpPlay || p.action_state == kActJumpClear); ++i)
    kvtest::run_scenario_frames(1);
  EXPECT_EQ(p.y, 0.0f) << "state " << int(p.action_state) << " sub " << p.sub_state;
}

// A clearance jump (37) deep in his own half that the jump cannot meet and
// that he could reach at volley height only by a sprint: he runs on under
// the ball in the jump states and is never handed to the first-time kick
// (state 10), which sent him straight back to the jump every other frame.
// Balls from several points and speeds across his box, each for a second.
TEST_P(JumpState, AClearanceJumpHeCannotMeetRunsOnAndNeverFlipsToTheFirstTimeKick) {
  int scenes = 0;
  for (float from_z : {-2400.0f, -1200.0f, 1200.0f, 2400.0f}) {
    for (std::int32_t speed : {7000, 10000, 13000}) {
      for (float height : {-700.0f, -900.0f}) {
        SetUp();
        MatchPlayer& p = kvtest::place_scenario_player({.id = kHeader, .x = -10300.0f, .z = 0.0f, .facing = 0});
        p.control_kind = 1;
        g_active_player_pair[0] = {.active = kHeader, .second = 255};
        // Across his front, a little way out, from one side to the other.
        const std::uint16_t dir = from_z < 0.0f ? 0x4000 : 0xc000;
        kvtest::place_moving_ball(-9600.0f, height, from_z, dir, speed);
        g_ball.m.vertical_speed = 600.0f;
        simulate_ball_frames(prediction_length());
        kvtest::refresh_player_geometry();
        g_loose_ball.frames_since_touch = 100.0f;
        p.action_state = kActJumpClear;
        p.sub_state = 1;
        kick_fields::jump_reach(&p) = scale_by_ability(&p, -544);
        ++scenes;
        bool was_jumping = true;
        for (int f = 0; f < 60; ++f) {
          kvtest::run_scenario_frames(1);
          const bool jumping = p.action_state == kActJumpPlay || p.action_state == kActJumpClear;
          ASSERT_FALSE(was_jumping && p.action_state == kActFirstTimeKick)
              << "ball from z " << from_z << " at " << speed << ", height " << height << ": frame " << f;
          was_jumping = jumping;
        }
      }
    }
  }
  EXPECT_EQ(scenes, 24);
}

// A fast long ball from deep, high over the halfway line, dropping short of
// him along its line: sent in under it (the run in, sub-state 1), he runs to
// where it comes down to the reach of his head in a jump and is there, on
// the move or off the ground, as it drops to that height, where he did not
// wait at his feet for it. From 300 to 1,200 short of him; both rates.
TEST_P(JumpState, TheRunInMeetsADroppingLongBallAtHeadHeightWithPace) {
  for (const float short_of : {300.0f, 600.0f, 900.0f, 1200.0f}) {
    SCOPED_TRACE(testing::Message() << short_of << " short of him");
    SetUp();
    kvtest::place_moving_ball(-9000.0f, -200.0f, 0.0f, 0, 22000);
    g_ball.m.vertical_speed = -9000.0f;
    simulate_ball_frames(prediction_length());
    MatchPlayer& p = kvtest::place_scenario_player({.id = kHeader, .x = 0.0f, .z = 0.0f, .facing = 0x8000});
    p.control_kind = 1;
    g_active_player_pair[0] = {.active = kHeader, .second = 255};
    const std::int32_t reach = scale_by_ability(&p, -544);
    predict_ball_path(static_cast<float>(reach), 0);
    const float drop_x = g_ball.sim.x;
    p.x = drop_x + short_of;
    kvtest::place_scenario_player({.id = kOpponent, .x = drop_x + 160.0f, .z = 300.0f, .facing = 0x8000});
    g_active_player_pair[1] = {.active = kOpponent, .second = 255};
    kvtest::refresh_player_geometry();
    g_loose_ball.frames_since_touch = 100.0f;
    p.action_state = kActJumpPlay;
    p.sub_state = 1;
    kick_fields::jump_reach(&p) = reach;
    bool met = false;
    for (int f = 0; f < 4 * 60 && !met; ++f) {
      kvtest::run_scenario_frames(1);
      ASSERT_TRUE(p.action_state >= kActJumpPlay && p.action_state <= kActVolleyClear)
          << "left the air states for " << int{p.action_state} << " at frame " << f;
      if (g_ball_play.touch_ids[0] == kHeader) break;  // played it on his way
      if (g_ball.m.vertical_speed > 0.0f && g_ball.m.y >= static_cast<float>(reach)) {
        met = true;
        const float off = std::hypot(p.x - g_ball.m.x, p.z - g_ball.m.z);
        EXPECT_LT(off, 256.0f) << "the ball came down to his head " << off << " from him";
        EXPECT_GE(std::max(p.speed, -p.y > 16.0f ? 2560 : 0), 2560) << "stood at speed " << p.speed;
      }
    }
  }
}

// Entry writes the reach of his head in a jump, and a ball that is still
// too high hands him on to the run in (sub-state 1).
TEST_P(JumpState, EntryKeepsTheJumpReach) {
  MatchPlayer& p = header_at(1600.0f);
  player_state_36_update(&p);
  ASSERT_EQ(p.action_state, kActJumpPlay);
  EXPECT_EQ(p.sub_state, 1);
  EXPECT_EQ(kick_fields::jump_reach(&p), scale_by_ability(&p, -544));
}

// A ball high under the bar between the posts is the keeper's: a jumping
// player at the contact frame leaves it.
TEST_P(JumpState, NeverPlaysABallHighInTheGoalMouth) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = kHeader, .x = 13200.0f, .z = 0.0f, .facing = 0});
  g_active_player_pair[0] = {.active = kHeader, .second = 255};
  kvtest::place_moving_ball(13330.0f, -640.0f, 0.0f, 0, 300);
  g_ball.m.vertical_speed = 0.0f;
  simulate_ball_frames(prediction_length());
  kvtest::refresh_player_geometry();
  g_loose_ball.frames_since_touch = 100.0f;
  g_ball_play.touch_ids[0] = 0;
  p.action_state = kActJumpPlay;
  p.sub_state = 3;
  for (int i = 0; i < 30; ++i) {
    player_state_36_update(&p);
    EXPECT_NE(g_ball_play.touch_ids[0], kHeader) << "frame " << i;
  }
}

// A player who is not his side's active player leaves a ball dropping
// toward the active team-mate beside him to that team-mate (state 1).
TEST_P(JumpState, LeavesTheBallToTheActiveMateBesideHim) {
  MatchPlayer& p = header_at(3000.0f, -4000.0f, -420.0f, 300.0f, 4000);
  kvtest::place_scenario_player({.id = kMate, .x = 3100.0f, .z = 150.0f, .facing = 0x8000});
  g_active_player_pair[0] = {.active = kMate, .second = 255};
  kvtest::refresh_player_geometry();
  p.sub_state = 1;
  kick_fields::jump_reach(&p) = scale_by_ability(&p, -544);
  player_state_36_update(&p);
  EXPECT_EQ(p.action_state, kActRunWithBall);
}

// A contested high ball: a long ball drops between a player of each side,
// both with a kept kick (the computer's request for the ball in the air).
// The kick start sends each in under it (state 36 at its entry) before any
// jump can meet it; from the first spot along its line where it works, both
// go up for it, and one of them heads it.
TEST_P(JumpState, BothGoUpForAContestedHighBall) {
  constexpr std::uint8_t kIds[2] = {kHeader, kOpponent};
  bool up[2] = {false, false};
  bool entered_at_start = true;
  std::uint8_t header = 0;
  float spot = 0.0f;
  for (float x = 1500.0f; x >= -1500.0f && !(up[0] && up[1] && header != 0); x -= 50.0f) {
    SetUp();
    spot = x;
    up[0] = up[1] = false;
    header = 0;
    place_contest(x);
    for (std::uint8_t id : kIds) {
      MatchPlayer& p = *player_if_any(id);
      p.control_kind = 1;
      p.receiver = 0;
      p.return_state = 5;
      prepare_queued_request(&p);
      if (resume_interrupted_action(&p) != 1 || p.action_state < kActJumpPlay || p.action_state > kActJumpClear)
        entered_at_start = false;
    }
    for (int f = 0; f < 6 * 60 && header == 0; ++f) {
      kvtest::run_scenario_frames(1);
      for (int i = 0; i < 2; ++i) {
        const MatchPlayer& p = *player_if_any(kIds[i]);
        if ((p.action_state == kActJumpPlay || p.action_state == kActJumpClear) && p.sub_state >= 3 && p.y < -16.0f)
          up[i] = true;
      }
      const std::uint8_t t = g_ball_play.touch_ids[0];
      if (t == kHeader || t == kOpponent) header = t;
    }
  }
  EXPECT_TRUE(entered_at_start) << "a kept kick under a high ball did not send him in under it";
  EXPECT_TRUE(up[0] && up[1]) << "last spot " << spot << ": side 0 up " << up[0] << ", side 1 up " << up[1];
  EXPECT_NE(header, 0) << "nobody headed it";
}

// The run onto a loose ball (state 5) under a high ball dropping toward
// him tries the kick in the air every frame: where no jump meets it yet he
// runs on, or is sent in under it (state 36 at its entry); from the first
// spot along its line where the jump can meet it, he goes up for it (state
// 36 with the jump's motion running).
TEST_P(JumpState, TheRunOntoALooseBallGoesUpOnceTheJumpMeetsIt) {
  bool jumped = false;
  for (float x = -1300.0f; x <= 1300.0f && !jumped; x += 16.0f) {
    SetUp();
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = kHeader, .x = x, .z = 0.0f, .facing = 0x8000, .action_state = 5, .sub_state = 1});
    p.control_kind = 1;
    p.move_angle = 0x8000;
    p.receiver = 0;
    g_active_player_pair[0] = {.active = kHeader, .second = 255};
    kvtest::place_moving_ball(-1700.0f, -1000.0f, 0.0f, 0, 9000);
    g_ball.m.vertical_speed = 4700.0f;
    simulate_ball_frames(prediction_length());
    kvtest::refresh_player_geometry();
    g_loose_ball.frames_since_touch = 100.0f;
    kick_state_handler(&p);
    const bool jumping = p.action_state == kActJumpPlay || p.action_state == kActJumpClear;
    ASSERT_TRUE(p.action_state == 5 || (jumping && (p.sub_state == 0 || p.sub_state == 3)))
        << "at " << x << ": state " << int(p.action_state) << "." << int(p.sub_state);
    jumped = jumping && p.sub_state == 3;
  }
  ASSERT_TRUE(jumped) << "no spot sent him up for it";
  const MatchPlayer& p = *player_if_any(kHeader);
  ASSERT_NE(motion_player_of(p), nullptr);
  EXPECT_GE(motion_player_of(p)->motion_id, 118) << "a jumping motion";
}

// The same contest left to the computer's decisions alone: no kept kick,
// both active players running to the ball's point. The air mode of each
// sends him in under it; from the first spot along the ball's line where it
// works both go up and one of them heads it in the air. A person's player
// in the same scenes is never given the computer's air steps or presses.
TEST_P(JumpState, TheComputersAirDecisionsContestAHighBallButNotAPersonsPlayer) {
  constexpr std::uint8_t kIds[2] = {kHeader, kOpponent};
  const auto jumping = [](const MatchPlayer& p) {
    return p.action_state == kActJumpPlay || p.action_state == kActJumpClear;
  };
  const auto scene = [this](float x, bool person) {
    SetUp();
    place_contest(x);
    player_if_any(kHeader)->control_kind = person ? 0 : 1;
    player_if_any(kOpponent)->control_kind = 1;
  };
  bool up[2] = {false, false};
  std::uint8_t header = 0;
  float spot = 0.0f;
  for (float x = 1500.0f; x >= -1500.0f && !(up[0] && up[1] && header != 0); x -= 50.0f) {
    scene(x, false);
    spot = x;
    up[0] = up[1] = false;
    header = 0;
    for (int f = 0; f < 6 * 60 && header == 0; ++f) {
      kvtest::run_scenario_frames(1);
      for (int i = 0; i < 2; ++i) {
        const MatchPlayer& p = *player_if_any(kIds[i]);
        if (jumping(p) && p.sub_state >= 3 && p.y < -16.0f) up[i] = true;
      }
      const std::uint8_t t = g_ball_play.touch_ids[0];
      if ((t == kHeader || t == kOpponent) && jumping(*player_if_any(t))) header = t;
    }
  }
  EXPECT_TRUE(up[0] && up[1]) << "last spot " << spot << ": side 0 up " << up[0] << ", side 1 up " << up[1];
  EXPECT_NE(header, 0) << "nobody headed it in the air";

  for (float x = 1500.0f; x >= -1500.0f; x -= 250.0f) {
    scene(x, true);
    const MatchPlayer& p = *player_if_any(kHeader);
    for (int f = 0; f < 3 * 60; ++f) {
      kvtest::run_scenario_frames(1);
      ASSERT_EQ(p.attack_mode_phase, 0) << "spot " << x << ", frame " << f;
      ASSERT_EQ(p.aerial_step, 0) << "spot " << x << ", frame " << f;
      ASSERT_EQ(p.new_press_bits & 0xc000, 0) << "spot " << x << ", frame " << f;
    }
  }
}

// A computer header standing just short of where a long ball from -6000
// comes down to his head (the ball at the given pace and upward speed); the
// ball's frames to that drop and its x there.
struct Drop {
  int frames;
  float x;
};
Drop header_under_a_long_ball(int rate, std::int32_t pace, float upward) {
  kvtest::reset_motion_world();
  kvtest::reset_scenario(4711, rate);
  kvtest::register_catalogue_base_banks();
  kvtest::place_moving_ball(-6000.0f, -200.0f, 0.0f, 0, pace);
  g_ball.m.vertical_speed = upward;
  simulate_ball_frames(prediction_length());
  MatchPlayer& p = kvtest::place_scenario_player({.id = kHeader, .x = 0.0f, .z = 0.0f, .facing = 0x8000});
  p.control_kind = 1;
  g_active_player_pair[0] = {.active = kHeader, .second = 255};
  const int frames = predict_ball_path(static_cast<float>(scale_by_ability(&p, -544)), 0);
  const float x = g_ball.sim.x;
  p.x = x - 64.0f;
  return {frames, x};
}

// The hand-over to the volley at the jump's entry: he volleys the dropping
// ball himself when the opponent nearest its drop would need more than 16
// logic frames beyond the ball's own drop to get there. The lead is counted
// in frames at either rate, so at 50 frames a second the opponent must stand
// farther off than at 60: the distance at which the hand-over starts is the
// drop's frames plus 16 of the opponent's run (to within a step of the scan
// and one frame of his run).
TEST(JumpStateEntry, TheVolleyHandOverLeadsTheOpponentBySixteenFramesAtBothRates) {
  float threshold[2] = {0.0f, 0.0f};
  float expected[2] = {0.0f, 0.0f};
  float frame[2] = {0.0f, 0.0f};
  for (int rate = 0; rate < 2; ++rate) {
    // He stands where the ball comes down to his head.
    const Drop drop = header_under_a_long_ball(rate, 9000, -9000.0f);
    const int drop_frames = drop.frames;
    const float drop_x = drop.x;
    MatchPlayer& p = *player_if_any(kHeader);
    MatchPlayer& q = kvtest::place_scenario_player({.id = kOpponent, .x = drop_x, .z = 0.0f, .facing = 0x8000});
    g_active_player_pair[1] = {.active = kOpponent, .second = 255};
    g_loose_ball.frames_since_touch = 100.0f;
    const float rate_factor = static_cast<float>(g_sim_rate.sim_fps) * 256.0f / 60.0f;
    frame[rate] = static_cast<float>(q.top_speed) / rate_factor;
    expected[rate] = static_cast<float>(drop_frames + 16) * frame[rate];
    for (float d = 1600.0f; d < 12000.0f && threshold[rate] == 0.0f; d += 8.0f) {
      q.x = drop_x + d;
      kvtest::refresh_player_geometry();
      p.action_state = kActJumpPlay;
      p.sub_state = 0;
      player_state_36_update(&p);
      if (p.action_state == kActVolley) threshold[rate] = d;
    }
    ASSERT_GT(threshold[rate], 0.0f) << "no hand-over at rate " << rate;
  }
  kvtest::reset_motion_world();
  for (int rate = 0; rate < 2; ++rate)
    EXPECT_NEAR(threshold[rate], expected[rate], 8.0f + frame[rate])
        << (rate == 0 ? "60" : "50") << " Hz: from " << threshold[rate] << ", the drop plus 16 frames " << expected[rate];
}

// The opponent the hand-over reckons with is the one nearest where the ball
// comes down, not one of those by the ball at the kick: a long ball kicked
// out of a crowd of his team-mates drops on the header with an opponent
// beside him. That opponent close by keeps the header in the jump states;
// far off (or with nobody there) the header volleys it himself. Both rates.
TEST(JumpStateEntry, TheHandOverReckonsWithTheOpponentNearestTheDrop) {
  struct Case {
    const char* what;
    float opponent_from_drop;  // 0: well beyond the distance he leads by
    bool volley;
  } cases[] = {
      {"an opponent at his shoulder", 200.0f, false},
      {"an opponent a stride off", 600.0f, false},
      {"the nearest opponent far off", 0.0f, true},
  };
  constexpr std::uint8_t kByTheBall[2] = {18, 19};
  for (int rate = 0; rate < 2; ++rate) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (rate == 0 ? "60 Hz, " : "50 Hz, ") << c.what);
      const Drop drop = header_under_a_long_ball(rate, 14000, -12000.0f);
      const int drop_frames = drop.frames;
      const float drop_x = drop.x;
      MatchPlayer& p = *player_if_any(kHeader);
      // The rest of the other side out of the way, behind the kick.
      for (std::uint8_t id = 12; id <= 22; ++id) player_if_any(id)->x = -12500.0f;
      // Two opponents by the ball where it was kicked, far from its drop.
      for (int i = 0; i < 2; ++i)
        kvtest::place_scenario_player(
            {.id = kByTheBall[i], .x = -6300.0f - 200.0f * static_cast<float>(i), .z = 300.0f, .facing = 0});
      MatchPlayer& q = kvtest::place_scenario_player({.id = kOpponent, .x = drop_x, .z = 100.0f, .facing = 0x8000});
      const float rate_factor = static_cast<float>(g_sim_rate.sim_fps) * 256.0f / 60.0f;
      const float lead = static_cast<float>(drop_frames + 16) * static_cast<float>(q.top_speed) / rate_factor;
      ASSERT_GT(drop_x + 6300.0f, lead + 1000.0f) << "the men by the kick are not out of the contest";
      q.x = drop_x + (c.opponent_from_drop > 0.0f ? c.opponent_from_drop : lead + 1000.0f);
      g_active_player_pair[1] = {.active = kOpponent, .second = 255};
      kvtest::refresh_player_geometry();
      g_loose_ball.frames_since_touch = 100.0f;
      p.action_state = kActJumpPlay;
      p.sub_state = 0;
      player_state_36_update(&p);
      EXPECT_EQ(p.action_state == kActVolley, c.volley) << "state " << int{p.action_state} << "." << p.sub_state;
    }
  }
  kvtest::reset_motion_world();
}

}  // namespace

namespace {

// The run in under a long ball that will come down below the jump's reach
// hands the header on to the volley (38 from the jump) once the ball 13
// frames of 60 Hz ahead has come down to 48 under his reach. Scaled once,
// that look ahead is the same time at either rate: from the hand-over the
// ball reaches that height in frames_for_sim_rate(13) frames (13 at 60 Hz,
// 11 at 50), not a frame later at 50 Hz. Long balls of three paces and two
// upward speeds met at three spots along their line, each alone in the run
// in (sub-state 1) with nobody near.
TEST_P(JumpState, TheLateHandOverToTheVolleyLooksTheSameTimeAheadAtBothRates) {
  int scenes = 0, handed = 0;
  for (std::int32_t pace : {5000, 9000, 11000}) {
    for (float upward : {-6000.0f, -12000.0f}) {
      for (float x : {2000.0f, 500.0f, -1000.0f}) {
        SetUp();
        MatchPlayer& p = kvtest::place_scenario_player({.id = kHeader, .x = x, .z = 0.0f, .facing = 0x8000});
        p.control_kind = 1;
        g_active_player_pair[0] = {.active = kHeader, .second = 255};
        kvtest::place_moving_ball(-4000.0f, -200.0f, 0.0f, 0, pace);
        g_ball.m.vertical_speed = upward;
        simulate_ball_frames(prediction_length());
        kvtest::refresh_player_geometry();
        g_loose_ball.frames_since_touch = 100.0f;
        p.action_state = kActJumpPlay;
        p.sub_state = 1;
        kick_fields::jump_reach(&p) = scale_by_ability(&p, -544);
        const float handover_height = 48.0f + static_cast<float>(scale_by_ability(&p, -544));
        ++scenes;
        int at = -1;
        float vertical_speed = g_ball.m.vertical_speed;
        for (int f = 0; f < 8 * 60; ++f) {
          const bool running_in = p.action_state == kActJumpPlay && p.sub_state == 1;
          kvtest::run_scenario_frames(1);
          if (at < 0 && running_in && p.action_state == kActVolley && p.sub_state == sub_code(VolleyStep::kFromJump))
            at = f;
          // A man who reads the flight may meet the ball with his volley a
          // frame before it comes down that far: the kick turns its flight at
          // once, where a falling ball's vertical speed only grows by a little
          // each frame. The hand-over came no earlier than the look ahead.
          const bool struck = std::fabs(g_ball.m.vertical_speed - vertical_speed) > 2000.0f;
          vertical_speed = g_ball.m.vertical_speed;
          if (at >= 0 && struck) {
            ++handed;
            EXPECT_LE(f - at, frames_for_sim_rate(13))
                << "pace " << pace << ", upward " << upward << ", spot " << x << ": handed over " << f - at
                << " frames before his volley met the ball";
            break;
          }
          if (at >= 0 && g_ball.m.y >= handover_height) {
            ++handed;
            EXPECT_EQ(f - at, frames_for_sim_rate(13))
                << "pace " << pace << ", upward " << upward << ", spot " << x << ": handed over " << f - at
                << " frames before the ball came down to " << handover_height;
            break;
          }
          if (at < 0 && (p.action_state < kActJumpPlay || p.action_state > kActVolleyClear)) break;
        }
      }
    }
  }
  EXPECT_EQ(scenes, 18);
  EXPECT_GE(handed, 12) << "too few long balls were handed over to the volley";
}

}  // namespace
