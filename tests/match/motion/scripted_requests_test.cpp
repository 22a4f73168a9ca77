// Scripted motion requests: the walk phases falling through in one frame,
// the request phase and the pending gait, and the speed limit of a walk.
#include "match/motion/scripted_requests.h"

#include <gtest/gtest.h>

#include "match/core/match_player.h"
#include "match/motion/motion_player.h"
#include "movement_world.h"

namespace {

PlayerTableEntry walker(std::uint16_t motion) {
  kvtest::reset_movement_world(0);
  MatchPlayer& p = kvtest::standing_figure(5, 0.0f, 0.0f, 0);
  set_motion(motion_player_of(p), motion, 0);
  return player_entry(&p);
}

TEST(ScriptedWalk, PhasesFallThroughInOneFrame) {
  struct Case {
    const char* what;
    std::uint16_t motion, held;
    std::uint32_t flags;
    std::uint8_t step, phase;
  } cases[] = {
      {"the held motion goes straight to the arrival", 17, 17, 0, 5, 2},
      {"another motion starts the walk", 17, 20, 0, 4, 2},
      {"waiting for the scene's start, which holds", 17, 0, kControlWaitForStart, 4, 2},
      {"a fall is played out first", 595, 0, 0, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerTableEntry e = walker(c.motion);
    e.control->request.held_motion = c.held;
    e.control->request.control_flags = c.flags;
    scripted_walk_step(e, 1000.0f, 0.0f);
    EXPECT_EQ(e.control->request.request_step, c.step);
    if (c.step == 4) {
      // Walking, the walk routines set the request phase: with no gait
      // asked for (gait 0) the standing figure stops at once.
      EXPECT_EQ(e.control->request.request_phase, kPhaseStopped);
    } else {
      EXPECT_EQ(e.control->request.request_phase, c.phase);
    }
  }
}

TEST(ScriptedWalk, PendingGaitsWaitForTheTransitionToEnd) {
  // Arriving (request phase 2): the pending gait waits.
  PlayerTableEntry e = walker(17);
  EXPECT_EQ(reset_and_request_motion(e, 3), 1);
  EXPECT_EQ(e.control->request.gait, 3);
  EXPECT_EQ(e.control->request.pending_gait, kNoGait);
  e.control->request.held_motion = 17;
  scripted_walk_step(e, 1000.0f, 0.0f);
  e.control->request.pending_gait = 1;
  scripted_walk_step(e, 1000.0f, 0.0f);
  EXPECT_EQ(e.control->request.request_phase, 2);
  EXPECT_EQ(e.control->request.gait, 3);
  EXPECT_EQ(e.control->request.pending_gait, 1);
  // Walking at gait speed it is taken.
  PlayerTableEntry f = walker(17);
  f.control->request.request_step = 4;
  f.control->request.request_phase = 4;
  f.control->request.pending_gait = 1;
  scripted_walk_step(f, 1000.0f, 0.0f);
  EXPECT_EQ(f.control->request.gait, 1);
  EXPECT_EQ(f.control->request.pending_gait, kNoGait);
  // A fresh request clears the old one and the run phase word.
  f.player->chase_word_b = 9;
  f.control->request.control_flags = 0xff;
  reset_and_request_motion(f, 2);
  EXPECT_EQ(f.control->request.control_flags, 0u);
  EXPECT_EQ(f.control->request.request_step, 0);
  EXPECT_EQ(f.player->chase_word_b, 0);
}

TEST(ScriptedWalk, SpeedChangesAtMost512AFrame) {
  // Motion 0 (held there each frame) stops the figure in the
  // special-motion phase: from 3000 the speed falls by 512 a frame and
  // reaches 0 in the sixth frame.
  PlayerTableEntry e = walker(0);
  e.player->speed = 3000;
  const std::int32_t expected[] = {2488, 1976, 1464, 952, 440, 0};
  for (std::int32_t s : expected) {
    set_motion(motion_player_of(*e.player), 0, 0);
    EXPECT_EQ(scripted_walk_step(e, 1000.0f, 0.0f), 0) << "the phases asked for 0";
    EXPECT_EQ(e.player->speed, s);
    e.control->request.request_step = 0;
  }
}

}  // namespace
