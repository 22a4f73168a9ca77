#include "match/core/match_setup.h"

#include "match/core/neighbour_calls.h"
#include "match/core/match_random.h"

RefereeBias g_referee_bias;

void reset_referee_bias() { g_referee_bias = RefereeBias{}; }

std::int32_t referee_bias_draw() { return match_random_below(g_referee_bias.range); }

void run_match_setup_services() { note_neighbour_call("run_match_setup_services"); }
void refresh_lineup() { note_neighbour_call("refresh_lineup"); }
void apply_squad_model_flags(MatchPlayer*) { note_neighbour_call("apply_squad_model_flags"); }
void rebuild_player_models() { note_neighbour_call("rebuild_player_models"); }

int finish_player_model_rebuild() {
  note_neighbour_call("finish_player_model_rebuild");
  return 0;
}

void reset_per_match_counters() { note_neighbour_call("reset_per_match_counters"); }
void substitution_display_step() { note_neighbour_call("substitution_display_step"); }
