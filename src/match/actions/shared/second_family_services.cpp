#include "match/actions/shared/second_family_services.h"

#include "match/core/neighbour_calls.h"

void update_control_marks() {}

void build_active_player_lists() { note_neighbour_call("build_active_player_lists"); }

void switch_controlled_player(MatchPlayer*) {}

void scan_opponents_around_player(MatchPlayer*) { note_neighbour_call("scan_opponents_around_player"); }

int start_tackle_kind(MatchPlayer*, int) { return 0; }
