// The match load sequence, as far as the match needs it now (level 1 of the
// game-state stack):
//   step 0  clear the set-up level, go to step 4
//   step 4  the in-match interface set-up until done; request motion banks
//           1, 2 and 3
//   step 5  wait until the load queue is idle, then report done
// The short load runs only the interface set-up. The tear-down takes the
// HUD and its tables down (one stage a frame), then the result and pause
// objects with the pause resources, the match's emblems, the three banks
// and the scene-table slots 4 and 5, the highlight clips and the ball trail.
// The stadium, character and sound
// stages of these sequences come with their own subsystems.
#include "presentation/match_loading.h"

#include "filesys/load_queue.h"
#include "filesys/resource_slots.h"
#include "graphics/characters/character_caches.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/motion_banks.h"
#include "match/core/ball_models.h"
#include "match/core/match_frame.h"
#include "presentation/match_interface_setup.h"
#include "match/core/match_player.h"
#include "match/core/match_state.h"
#include "match/core/referee_model.h"
#include "modes/match_emblems.h"
#include "modes/match_rosters.h"
#include "presentation/highlight_pool.h"
#include "presentation/pause_control.h"
#include "presentation/result/result_flow.h"
#include "presentation/presentation.h"

namespace {
constexpr int kMatchBanks[] = {1, 2, 3};
constexpr int kSceneSlots[] = {4, 5};
constexpr int kSetUpLevel = 2;
enum : std::uint8_t { kStart = 0, kInterface = 4, kBanks = 5, kDone = 7 };
}  // namespace

int match_load_sequence() {
  switch (get_game_state(1)) {
    case kStart:
      set_game_state(kSetUpLevel, 0);
      set_game_state(1, kInterface);
      [[fallthrough]];
    case kInterface:
      if (!ui_setup_step()) return 0;
      for (int slot : kMatchBanks) load_motion_bank(slot);
      // The figures' bodies: kinds, each player's appearance from his squad
      // record, the referee's model; the kick-off binds and builds them.
      reset_figure_model_kinds();
      setup_all_player_appearance();
      load_referee_model(&g_match_players.slots[0]);
      if (!g_ball_models.files.mesh) set_ball_model_files(kGeneratedBallFiles);
      load_ball_model();
      set_game_state(1, kBanks);
      return 0;
    case kBanks:
      if (!loads_idle()) return 0;
      create_ball_models();
      ball_texture();
      finish_referee_model(&g_match_players.slots[0]);
      set_game_state(1, kDone);
      return 1;
    default:
      return 1;
  }
}

int match_reload_sequence() {
  if (get_game_state(1) == 0) {
    set_game_state(kSetUpLevel, 0);
    set_game_state(1, 1);
  }
  return ui_setup_step();
}

int match_teardown_sequence() {
  if (!hud_unload_step()) return 0;
  remove_result_object();
  unload_pause_resources();
  release_match_emblems();
  reset_emblem_build();
  release_referee_model(&g_match_players.slots[0]);
  destroy_ball_models();
  // The figures' character data goes with the match: every model emptied
  // and the bodies, heads, faces and kit textures nobody holds freed.
  for (int i = 0; i < kPlayerModels; ++i)
    if (CharacterModel* m = charmodel_of(i)) {
      charmodel_release_caches(m, 1);
      charmodel_destroy(m);
    }
  release_character_data();
  for (int slot : kMatchBanks) free_motion_bank(slot);
  for (int slot : kSceneSlots) resource_slot_release(slot);
  free_highlight_pool();
  stop_ball_trail();
  stop_replay_overlay();
  return 1;
}
