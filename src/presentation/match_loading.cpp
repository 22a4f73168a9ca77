// The match load sequence, as far as the match needs it now:
//   step 0  request motion banks 1, 2 and 3
//   step 1  wait until the load queue is idle, then report done
// The tear-down frees the three banks and the scene-table slots 4 and 5 and
// reports done at once. The interface, stadium, character and sound stages
// of these sequences come with their own subsystems.
#include "presentation/match_loading.h"

#include "filesys/load_queue.h"
#include "filesys/resource_slots.h"
#include "graphics/characters/motion_banks.h"
#include "match/core/match_frame.h"

namespace {
constexpr int kMatchBanks[] = {1, 2, 3};
constexpr int kSceneSlots[] = {4, 5};
}  // namespace

int match_load_sequence() {
  switch (get_game_state(1)) {
    case 0:
      for (int slot : kMatchBanks) load_motion_bank(slot);
      set_game_state(1, 1);
      return 0;
    case 1:
      if (!loads_idle()) return 0;
      set_game_state(1, 2);
      return 1;
    default:
      return 1;
  }
}

int match_reload_sequence() { return 1; }

int match_teardown_sequence() {
  for (int slot : kMatchBanks) free_motion_bank(slot);
  for (int slot : kSceneSlots) resource_slot_release(slot);
  return 1;
}
