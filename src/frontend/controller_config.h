// Per-controller pad configurations and the eight controller rows, as far
// as the match reads them.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kPadConfigSize = 36;
constexpr int kPadConfigAssignmentOffset = 15;
constexpr int kPadConfigAssignments = 16;
constexpr int kControllerRows = 8;
constexpr std::uint8_t kNoControllerIndex = 8;

// The 36-byte configuration of one controller: byte 0 is 1 when set up;
// the 16 button-assignment bytes start at byte 15.
struct PadConfig {
  std::uint8_t bytes[kPadConfigSize] = {};
};

// Lifetime: per session (part of the system data record).
struct PadConfigTable {
  PadConfig configs[8];
};

// Controller numbers of a row: 0..7 a pad, 8 an assisting row, 255 none.
constexpr std::uint8_t kAssistController = 8;
constexpr std::uint8_t kNoController = 255;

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
};

// Lifetime: per match (set up by the match preparation).
struct ControllerSlotTable {
  ControllerSlot rows[kControllerRows];
  std::uint8_t side_swap = 0;
};

extern PadConfigTable g_pad_configs;
extern ControllerSlotTable g_controller_slots;

// The match's copy of the configuration of a controller 0..7, null otherwise.
PadConfig* controller_options(int controller);

// The 54-byte configuration record of a controller in the system data
// record: the option bytes, the button map (the input-word bit each button
// acts as; by default its own) and the cleared rest; bytes 36..53 untouched.
inline constexpr std::size_t kPadConfigRecordSize = 54;
void default_pad_config(std::uint8_t* record);

// Copies the stored pad configurations into the working ones the option
// screens edit.
void copy_pad_states();
