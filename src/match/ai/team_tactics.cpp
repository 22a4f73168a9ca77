/*
 * Tests for a settled ball and counts frames since the last touch; the remaining services only
 * note their call.
 */
#include "match/ai/team_tactics.h"

#include "match/core/neighbour_calls.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"

void reset_team_attack_setup(int) { note_neighbour_call("reset_team_attack_setup"); }
void clear_tactic_switches(int) { note_neighbour_call("clear_tactic_switches"); }
void reset_team_strategy_records() { note_neighbour_call("reset_team_strategy_records"); }
void update_ball_zone() { note_neighbour_call("update_ball_zone"); }

bool ball_low_and_settled() {
  if (g_ball_play.ball_owner != 0) return true;
  // Height is negative upward: a y of -300 fails, while -100 passes if speed is also under 256.
  return g_ball.prediction.y[0] > -256.0f && g_ball.m.speed < 256;
}

void squad_tactics_update() { g_loose_ball.frames_since_touch += 1.0f; }
