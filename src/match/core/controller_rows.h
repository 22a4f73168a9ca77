// The eight controller rows of a match: which pad drives which player of
// which team. The match preparation fills them before a match and the
// simulation rewrites them every frame; they live in the match state.
#pragma once

#include <cstdint>

#include "core/settings.h"

constexpr int kControllerRows = 8;

// Controller numbers of a row: 0..7 a pad, 8 an assisting row, 255 none.
constexpr std::uint8_t kAssistController = 8;

struct ControllerSlot {
  // 0 fixed player, 1 switching on request, 2 and above assisted switching.
  std::uint8_t mode = 0;
  std::uint8_t controller_index = kNoController;
  std::uint8_t team_index = 0;
  std::uint8_t disabled = 0;
  std::uint8_t first_player_id = 255;
  std::uint8_t driven_player_id = 255;
  std::uint8_t squad_slot = 0;  // of the player the row drives
  std::uint8_t hold_counter = 0;
  std::uint8_t switch_request = 0;
  std::uint8_t cooldown = 0;
  std::uint8_t next_row = 255;       // next row of the team with a non-zero mode
  std::uint8_t assist = 0;           // the switch button may pick the keeper
  std::uint8_t saved_driven = 255;   // copy taken at the start of a set piece
  // What the controller's marker label shows: 0 a numbered cell, 1 the
  // controller's name, 2 the driven player's name (the side select's label
  // kind of the row's record; other values show the cell).
  std::uint8_t marker_kind = 0;
};

// Lifetime: per match, in g_match_state (filled by the match preparation
// before the match; not reset at kick-off).
struct ControllerSlotTable {
  ControllerSlot rows[kControllerRows];
  std::uint8_t side_swap = 0;
};

extern ControllerSlotTable& g_controller_slots;  // in g_match_state
