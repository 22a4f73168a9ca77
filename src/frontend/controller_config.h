// Per-controller pad configurations and the eight controller rows, as far
// as the match reads them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "match/core/controller_rows.h"

constexpr int kPadConfigSize = 36;
constexpr int kPadConfigAssignmentOffset = 15;
constexpr int kPadConfigAssignments = 16;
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

extern PadConfigTable g_pad_configs;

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

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_pad_config_table();
