#include "match/ai/tactics/team_tactics.h"

#include "match/ai/tactics/active_pair_choice.h"
#include "match/ai/tactics/team_positions.h"

#include "match/core/neighbour_calls.h"
#include "match/core/ball.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_scores.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/core/loose_ball.h"

void reset_team_attack_setup(int) { note_neighbour_call("reset_team_attack_setup"); }
void clear_tactic_switches(int) { note_neighbour_call("clear_tactic_switches"); }
void reset_team_strategy_records() { note_neighbour_call("reset_team_strategy_records"); }
void update_ball_zone() { note_neighbour_call("update_ball_zone"); }

bool ball_low_and_settled() {
  if (g_ball_play.ball_owner != 0) return true;
  return g_ball.prediction.y[0] > -256.0f && g_ball.m.speed < 256;
}

void check_team_sheet_for_side(int) { note_neighbour_call("check_team_sheet_for_side"); }
void update_role_fitness(std::uint8_t) { note_neighbour_call("update_role_fitness"); }

std::int32_t goal_lead(int team) {
  return side_match_record(team).goals - side_match_record(team ^ 1).goals;
}

bool goal_danger_flag(int) { return false; }
void injury_follow_up(int, int) { note_neighbour_call("injury_follow_up"); }

void advance_match_clock(std::int32_t n) {
  const std::int32_t fps = g_sim_rate.clock_fps;
  const float per_minute = static_cast<float>(frames_per_minute(g_match_frame.period));
  const float added = per_minute / static_cast<float>(frames_for_sim_rate(400)) * (static_cast<float>(fps) / 60.0f) *
                      (static_cast<float>(fps * n) / static_cast<float>(scaled_frames(6))) /
                      (static_cast<float>(g_match_settings.match_length + 1) * 0.5f);
  g_match_clock.added_time = static_cast<std::int16_t>(g_match_clock.added_time + static_cast<std::int32_t>(added));
}

int injury_class_initial(const SquadPlayer& player) { return player.injury_class; }

std::uint8_t side_outfield_players(int) {
  const int side = g_ball_play.out_of_possession[0] ? 0 : 1;
  return static_cast<std::uint8_t>(first_id_of_side(side) + 1);
}
void squad_tactics_update() {
  g_loose_ball.frames_since_touch += 1.0f;
  // The active and near-ball pairs of one side a frame, the sides taking
  // turns. Until the side on the ball has its own choice of pairs (its
  // ball player's job and support), only the side out of possession keeps
  // them.
  const int side = static_cast<int>(g_match_frame.frame_counter & 1);
  const std::uint8_t first_outfield = side == 0 ? 2 : 13;
  if (g_ball_play.out_of_possession[player_by_id(first_outfield).team & 1] != 0) {
    choose_active_pair(first_outfield);
    update_near_ball_pair(first_outfield);
  } else {
    g_team_positions.near_ball_pair[side][0] = g_team_positions.near_ball_pair[side][1] = kNoPlayer;
  }
}
