/*
 * Writes scripted controller input into the pad library's state and hands a player to controller
 * 0. set_pad works out the pressed and released words from the held word already stored, so a test
 * calls it once per controller for each frame it plays.
 */
#include "match/harness/pad_script.h"

#include "match/core/controlled_players.h"
#include "match/core/controller_rows.h"
#include "match/core/match_player.h"
#include "shell/console/pad_library.h"

namespace kvtest {
namespace {

// The input layer's direction bytes of one axis: d = r - 128 (0 inside the
// dead zone); 2d + 1 toward 255, -2d - 1 toward 0.
void axis_bytes(std::uint8_t r, std::uint8_t& toward_low, std::uint8_t& toward_high) {
  int d = static_cast<int>(r) - 128;
  // Readings 91 to 165 count as rest. Outside them the byte starts at 77 (166 gives d = 38) and
  // reaches 255 at both ends, from d = 127 and d = -128.
  if (d > -38 && d < 38) d = 0;
  toward_high = static_cast<std::uint8_t>(d > 0 ? 2 * d + 1 : 0);
  toward_low = static_cast<std::uint8_t>(d < 0 ? -2 * d - 1 : 0);
}

}  // namespace

void set_pad(int controller, std::uint32_t held, const PadSticks& sticks) {
  PadState& s = g_pad_library.states[controller];
  s.previous_held = s.held;
  s.held = held;
  s.pressed = held & ~s.previous_held;
  s.released = s.previous_held & ~held;
  s.repeat = s.pressed;
  axis_bytes(sticks.left_x, s.analog[16], s.analog[17]);
  axis_bytes(sticks.left_y, s.analog[18], s.analog[19]);
  axis_bytes(sticks.right_x, s.analog[20], s.analog[21]);
  axis_bytes(sticks.right_y, s.analog[22], s.analog[23]);
}

void clear_pads() {
  for (PadState& s : g_pad_library.states) s = PadState{};
  for (PadState& s : g_pad_library.states) s.held = 0;
}

void give_pad_0_to(std::uint8_t player_id) {
  clear_pads();
  ControllerSlot& row = g_controller_slots.rows[0];
  row.controller_index = 0;
  row.team_index = player_by_id(player_id).team;
  row.mode = 1;
  row.driven_player_id = player_id;
  refresh_controller_rows();
  link_controller_rows();
  find_team_next_rows();
  refresh_control_kinds();
}

}  // namespace kvtest
