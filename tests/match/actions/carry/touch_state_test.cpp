// Action state 2, the timed touch, in real match frames: a receiver meets a
// ground pass with a first touch of state 2, controls it and carries it on,
// at both logic rates; and the frame step's own rules on a placed touch.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "match/actions/carry/touch_state.h"
#include "match/actions/shared/touch_terms.h"
#include "match/actions/shared/action_states.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_state.h"
#include "match/core/sim_rate.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"

namespace {

TEST(TouchState, StateTwoRunsItsOwnHandler) {
  EXPECT_TRUE(action_state_built(kActTouch));
  EXPECT_EQ(action_state_entry(kActTouch).handler, &player_state_2_update);
  EXPECT_EQ(action_state_stand_in(kActTouch), nullptr);
}

// The dash count runs only from the contact frame on, with a pad direction
// and the dash held (and not blocked by command bit 0x100), and stops at 8.
TEST(TouchState, DashCountRunsFromTheContactFrameAndStopsAtEight) {
  struct Case {
    const char* name;
    std::int32_t contact;  // the contact frame against the frame count 0
    std::uint32_t held;
    std::uint32_t pad;
    int frames;
    std::uint8_t count;
  };
  const Case cases[] = {
      {"held from the contact frame", 0, 0x800, 0x10, 8, 8},
      {"held past eight frames", 0, 0x800, 0x10, 12, 8},
      {"held before the contact", 5, 0x800, 0x10, 8, 0},
      {"no pad direction", 0, 0x800, 0, 8, 0},
      {"dash blocked", 0, 0x800 | 0x100, 0x10, 8, 0},
  };
  for (const Case& c : cases) {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(77, 0);
    // A sub-state of no row: only the frame step and its common end run.
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = 6, .x = -3000.0f, .z = 2000.0f, .motion = 0, .action_state = kActTouch, .sub_state = 99});
    p.action_param_f = c.contact;
    p.command_bits = c.held;
    p.walk_step = 0;
    kvtest::refresh_player_geometry();
    for (int i = 0; i < c.frames; ++i) {
      g_match_pads.current_direction = c.pad;
      player_state_2_update(&p);
    }
    EXPECT_EQ(p.walk_step, c.count) << c.name;
    EXPECT_EQ(p.action_state, kActTouch) << c.name;
  }
  kvtest::reset_motion_world();
}

// A computer player whose play-back touch (sub-state 208, motion 744) has
// played out off the ball, with nothing queued, ends the touch's motion
// rather than stand on its last frame beside the loose ball: facing away
// from a ball another player played, he eases off (action state 24).
TEST(TouchState, PlayedOutPlayBackTouchEndsForAComputerPlayerOffTheBall) {
  for (int fps_kind : {0, 1}) {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(77, fps_kind);
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = 16, .x = 6000.0f, .z = -8100.0f, .facing = 0x4000, .speed = 300, .motion = 744, .action_state = kActTouch, .sub_state = 208});
    p.control_kind = 1;
    MotionPlayer* mp = motion_player_of(p);
    ASSERT_NE(mp, nullptr);
    mp->played = kMotionPlayedToEnd;
    place_ball_at_rest(6100.0f, -8400.0f);
    g_ball_play.touch_ids[0] = 10;
    kvtest::refresh_player_geometry();
    player_state_2_update(&p);
    EXPECT_EQ(p.action_state, kActEaseOff) << fps_kind;
  }
  kvtest::reset_motion_world();
}

// A touch ended off the ball, facing a ball another player played a while
// ago, leaves the touch state all the same (for the run, or what the resume
// after it starts), without easing off. The touch's follow-up stand loops
// and never plays out, so a touch that stayed in state 2 there held him in
// it for good: a crawl at his last speed, through a restart's whole walk.
TEST(TouchState, APlayedOutTouchOffTheBallFacingItGoesOnIntoTheRun) {
  for (int fps_kind : {0, 1}) {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::reset_scenario(77, fps_kind);
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = 19, .x = 3600.0f, .z = -5600.0f, .facing = 0, .speed = 328, .motion = 746, .action_state = kActTouch, .sub_state = 89});
    MotionPlayer* mp = motion_player_of(p);
    ASSERT_NE(mp, nullptr);
    mp->played = kMotionPlayedToEnd;
    place_ball_at_rest(4400.0f, -5600.0f);
    g_ball_play.touch_ids[0] = 10;
    g_loose_ball.frames_since_touch = 200.0f;
    kvtest::refresh_player_geometry();
    player_state_2_update(&p);
    EXPECT_NE(p.action_state, kActTouch) << fps_kind;
    EXPECT_NE(p.action_state, kActEaseOff) << fps_kind;
  }
  kvtest::reset_motion_world();
}

// The lift term stays within -24..24 for any ball, high or low, rising or
// falling, for a player on the ball and one who is not.
TEST(TouchState, LiftTermStaysWithinItsRange) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_scenario(78, 0);
  MatchPlayer& p = kvtest::place_scenario_player({.id = 6, .x = 0.0f, .z = 0.0f, .action_state = kActTouch});
  for (float height : {-28.0f, -200.0f, -900.0f, -3000.0f})
    for (float vz : {-9000.0f, -1500.0f, 0.0f, 3000.0f, 12000.0f})
      for (std::uint8_t owner : {std::uint8_t{0}, std::uint8_t{6}}) {
        kvtest::place_moving_ball(40.0f, height, 0.0f, 0x8000, 6000);
        g_ball.m.vertical_speed = vz;
        g_ball_play.ball_owner = owner;
        kvtest::refresh_player_geometry();
        const std::int32_t l = touch_lift_term(&p);
        EXPECT_GE(l, -24) << height << " " << vz;
        EXPECT_LE(l, 24) << height << " " << vz;
      }
  kvtest::reset_motion_world();
}

// The redirect touch of the carry (sub-state 116, motion 79) is started
// mirrored when the wanted direction lies on the falling side of the facing
// (plain on the rising side), with the second aim a quarter turn toward it:
// the touch sends the ball that way. It sent it the same quarter turn to the
// other side, away from where he goes: near a touch line, over it.
TEST(TouchState, TheRedirectTouchSendsTheBallToTheSideHeTurnsTo) {
  struct Case {
    const char* name;
    std::uint8_t mirror;
    std::uint16_t facing, wanted;
  };
  const Case cases[] = {
      {"mirrored, wanted a quarter on the falling side", 1, 0x82d0, 0x42d0},
      {"mirrored, facing along the line, wanted into the pitch", 1, 0x0000, 0xc000},
      {"plain, wanted a quarter on the rising side", 0, 0x1300, 0x5300},
  };
  for (int fps_kind : {0, 1}) {
    for (const Case& c : cases) {
      kvtest::reset_motion_world();
      kvtest::register_catalogue_base_banks();
      kvtest::reset_scenario(77, fps_kind);
      MatchPlayer& p = kvtest::place_scenario_player({.id = 10, .x = 2000.0f, .z = 6600.0f, .facing = c.facing,
                                                      .speed = 0, .motion = 79, .action_state = kActTouch, .sub_state = 116});
      MotionPlayer* mp = motion_player_of(p);
      ASSERT_NE(mp, nullptr);
      mp->mirror = c.mirror;
      mp->frame = 8.0f;
      mp->played = 4;
      p.action_param_f = 4;
      p.wanted_angle = c.wanted;
      p.move_angle = c.facing;
      p.vx = 0.0f;
      p.vz = 0.0f;
      motion_contact_point(&p, 79, 8, p.facing, c.mirror);
      kvtest::place_ball_held_path(g_bone_world_position.x, g_bone_world_position.y, g_bone_world_position.z, c.facing, 0);
      kvtest::refresh_player_geometry();
      player_state_2_update(&p);
      const std::string name = std::string(c.name) + (fps_kind ? " 50 Hz" : " 60 Hz");
      ASSERT_GT(g_ball.m.speed, 0) << name << ": no touch";
      const std::uint16_t away = static_cast<std::uint16_t>(2 * c.facing - c.wanted);
      EXPECT_LT(angle_gap(g_ball.m.direction, c.wanted), 16u) << name << " dir " << std::hex << g_ball.m.direction;
      EXPECT_GT(angle_gap(g_ball.m.direction, away), 112u) << name << " dir " << std::hex << g_ball.m.direction;
    }
  }
  kvtest::reset_motion_world();
}

}  // namespace
