// Game-state stack and match frame: the parts the shell and the task list
// call.
#pragma once

#include <cstdint>

void init_match_figures();
void reset_head_look_frame();
void place_ball_model();
void pose_all_players();
void update_player_head_look();
void set_player_model_params();
void set_skeleton_time_base();
// The match's half-rate flag and replay-running flag.
std::uint8_t match_half_rate_flag();
std::uint8_t replay_running_flag();
