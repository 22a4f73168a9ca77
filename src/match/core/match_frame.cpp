#include "match/core/match_frame.h"

void init_match_figures() {}
void reset_head_look_frame() {}
void place_ball_model() {}
void pose_all_players() {}
void update_player_head_look() {}
void set_player_model_params() {}
void set_skeleton_time_base() {}
std::uint8_t match_half_rate_flag() { return 0; }
std::uint8_t replay_running_flag() { return 0; }
