#include "modes/modes.h"

#include "filesys/load_queue.h"
#include "match/core/neighbour_calls.h"
#include "shell/game_main.h"

namespace {
// Until the match preparation exists, the other match modes hand back to the
// front end.
void back_to_front_end() { set_system_mode(0, 4); }
}  // namespace

void mode_attract_demo() { back_to_front_end(); }

void init_match_tables() { note_neighbour_call("init_match_tables"); }
void init_match_lists() { note_neighbour_call("init_match_lists"); }
void init_game_object_list() {}
void set_team_records_area(int) {}
void init_selection_tables() {}
void init_system_value_flags() {}
// Nothing to build until the match rosters are read from the squads.
void build_roster_lookup() {}
// The match catalogue loader is not built; nothing waits on the flag yet.
void set_team_textures_pending() {}
