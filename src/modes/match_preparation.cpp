#include "modes/match_preparation.h"

#include "match/core/controller_rows.h"
#include "match/core/match_frame.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/motion_table.h"
#include "match/setpieces/setpiece_defaults.h"
#include "core/system_values.h"
#include "filesys/resource_slots.h"
#include "modes/crowd_view_source.h"
#include "modes/match_modes.h"
#include "modes/team_records.h"
#include "presentation/highlight_pool.h"

namespace {

constexpr int kDesignatedTakers = 5;
constexpr std::uint8_t kNoTaker = 255;
constexpr int kRunBlocksOffset = 32;
constexpr int kRunBlockSize = 9;
constexpr std::uint8_t kIdleRowMode = 4;

// Each side's sheet without takers, and the current formation set's run
// blocks of its eleven players cleared with the player enabled.
void reset_side(int side) {
  TeamSheet& sheet = g_team_data.sheets[side];
  for (int k = 0; k < kDesignatedTakers; ++k) sheet.takers[k] = kNoTaker;
  SideMatchSetup& setup = g_team_data.setups[side];
  std::uint8_t* set = setup.formation_blocks[setup.formation < 3 ? setup.formation : 0];
  for (int p = 0; p < kLineupSize; ++p) {
    std::uint8_t* block = set + kRunBlocksOffset + kRunBlockSize * p;
    for (int b = 0; b < kRunBlockSize; ++b) block[b] = 0;
    block[0] = 1;
  }
  setup.tactic_trigger[0] = setup.tactic_trigger[1] = 0;
}

}  // namespace

void reset_match_data() {
  // The match settings start empty, with no run kind; the figures the game
  // initialisation set up are kept.
  g_match_settings = MatchSettings{};
  set_match_run_kind(0);
  set_motion_key_table(kMotionSetKeyTable.data());
  set_scene_file_ids(kSceneFileIdTable.data(), kSceneFileCount);
  // Every motion bank loaded from here on gets its class words and speeds.
  install_motion_class_callback();
  reset_memory_slots();
  for (int side = 0; side < 2; ++side) reset_side(side);
  MatchSettings& settings = g_match_settings;
  settings.time_of_day = settings.weather = settings.season = 0;
  for (ControllerSlot& row : g_controller_slots.rows) {
    row.mode = kIdleRowMode;
    row.controller_index = kNoController;
  }
  reset_highlight_pool();
  settings.stadium = 0;
  set_setpiece_default_a(0, 1);
  set_setpiece_default_b(1, 1);
  const int video_rate = get_rate_mode() == 1 ? 1 : 0;
  set_sim_rate(video_rate);
  set_clock_fps(video_rate);
  g_in_match.match_fps = video_rate ? 50 : 60;
  // The crowd follows the match through its view of the match records.
  install_crowd_view_source();
}
