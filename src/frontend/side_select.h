// Controller-to-side assignment: which controller plays for which side and
// how. Eight records, one per controller, keep each controller's place
// (centre, left or right, and the kind on a side) and its control options;
// the side-select screen moves them, and the commit turns them into the
// match's controller rows and the side summaries (which sides have a human,
// which controller works each side's menus).
//
//   side_position  0 centre (connected, not playing), 10 not connected,
//                  -1/+1 kind 1 (plays), -2/+2 kind 2 (a companion place,
//                  only beside a kind 1 or 3 of the side), -3/+3 kind 3 (at
//                  most one per side, no figure), -11/+11 a side place held
//                  for a controller that is not connected.
#pragma once

#include <cstdint>

constexpr int kPadSideRecords = 8;
constexpr std::int8_t kSideCentre = 0, kSideUnplugged = 10, kSideHeld = 11;

struct PadSideRecord {
  std::uint8_t edit_mode = 0;
  std::int8_t side_position = 0;
  std::uint8_t control_option = 0;  // 0..9; 0 keeps one chosen figure
  std::uint8_t label_kind = 0;      // 0..3
  char name[46] = {};
  std::uint8_t control_toggle = 0;
  std::uint8_t figure_choice = 0;  // 0..10
};

// Lifetime: the records, LastPositions, PadWasConnected and SideMenuPad for
// the process; the rest per screen visit (the locks are cleared by every
// close).
struct SideSelect {
  // Record 0 starts on the left with control option 5.
  PadSideRecord records[kPadSideRecords] = {{0, -1, 5}};
  std::int8_t step = 0;                 // SideSelectStep
  std::int32_t result = 0;              // SideSelectResult
  std::int16_t cursor = 0;              // SideSelectCursor
  std::uint32_t dirty = 0;              // SideSelectDirty
  std::uint32_t connected = 0;          // ConnectedPads
  std::uint8_t was_connected[kPadSideRecords] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::int8_t last_positions[kPadSideRecords] = {-1, 10, 10, 10, 10, 10, 10, 10};
  std::int8_t saved_positions[kPadSideRecords] = {};
  std::uint8_t saved_label_kinds[kPadSideRecords] = {};
  std::int32_t moves_locked = 0;        // SideMovesLocked
  std::int32_t option_floor = 0;        // ControlOptionFloor
  std::uint8_t human_sides = 0;         // HumanSides
  std::uint8_t kind3_pad[2] = {255, 255};        // SideKind3Pad
  std::uint8_t first_switch_row[2] = {255, 255};  // FirstSwitchRow
  std::int32_t fade = 0;
};
extern SideSelect g_side_select;
void reset_side_select();

// SideMenuPad: the controller that works the menus for side 0 and side 1.
// Lifetime: per session.
extern std::uint8_t g_side_menu_pad[2];

// The connected-controller mask bit of record i (record 1 follows the
// second port's first controller).
std::uint32_t side_record_pad_bit(int i);
// The pad library's connected-controller mask.
std::uint32_t connected_pad_mask();

int side_select_step();
void assign_pads_to_sides(PadSideRecord* records);
int commit_side_assignment();
void default_sides_one_or_two(int two);
std::uint8_t menu_pad_of_side(int side);
std::uint8_t first_player_pad_of_side(int side);
std::uint8_t screen_owner_pad();
void track_pad_connection(int i);
void save_or_restore_positions(int restore);
void store_side_options();
void load_side_options();
void apply_label_kinds();
// One input frame of the screen: 0 running, 1 backed out, 2 confirmed.
int side_select_input();
// What a record's row shows: its label (by label kind), and for a kind-1
// record its control option and toggle.
const char* record_label(const PadSideRecord& r);
void control_option_label(int option, char* out, int size);
void toggle_label(int toggle, char* out, int size);
// The guides the screen shows now (a help window, a fixed figure to choose).
int side_select_guides();
// The side-select start of the screen flows: every record in the centre,
// record 0 on the left, HumanSides 1.
void start_side_select();

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_side_select_face();
