#include "modes/modes.h"

#include "filesys/load_queue.h"
#include "match/core/match_frame.h"
#include "shell/game_main.h"
#include "shell/shell.h"
#include "sound/sound.h"

namespace {
constexpr SoundId kTitleConfirmSound = 0x84028400;

struct ModesState {
  int title_prepare_calls = 0;
};
ModesState g_modes;

// Until the match preparation exists, the other match modes hand back to the
// front end.
void back_to_front_end() { set_system_mode(0, 4); }
}  // namespace

void mode_match_start() { back_to_front_end(); }
// One match frame per displayed frame.
void mode_in_match() { match_frame(); }
void mode_match_sequence() { back_to_front_end(); }
void mode_prepare_match_b() { back_to_front_end(); }
void mode_prepare_match_c() { back_to_front_end(); }
void mode_attract_demo() { back_to_front_end(); }
void mode_ending() { back_to_front_end(); }

int title_prepare() {
  if (g_modes.title_prepare_calls++ == 0) return 0;
  return loads_idle() ? 1 : 0;
}
void title_release() { g_modes.title_prepare_calls = 0; }

void startup_picture_begin() { set_button_latch(1); }
int startup_picture_step() { return startup_preparation() ? 1 : 0; }
void startup_picture_end() { set_button_latch(0); }
void title_picture_begin() { set_button_latch(1); }
// A press on the title plays the confirm sound.
int title_step() {
  if (get_button_latch() == 0) return 0;
  SD_call(kTitleConfirmSound);
  return 1;
}
int title_result() { return get_button_latch() != 0 ? 1 : 0; }

void init_match_tables() {}
void init_match_lists() {}
void init_game_object_list() {}
void set_team_records_area(int) {}
void init_selection_tables() {}
void init_system_value_flags() {}
// Nothing to build until the match rosters are read from the squads.
void build_roster_lookup() {}
