// The formation picker: a wheel of stock formations in two levels, the
// groups ("4-4-2" ...) and the numbered formations of a group with an
// optional kind suffix (L, R, T). Thirteen rows are visible with the chosen
// one in the middle; the rows wrap around. The page previews the entry
// under the cursor on the formation board and builds the chosen one into
// the side's formation set.
//
// Catalogue: types 0..20 (each in one of the groups 0..7), type 21 the
// team's own formation (group 8), type 22 the closing row (group 9).
#pragma once

#include <cstdint>

#include "frontend/team_settings/widgets.h"

constexpr int kPickerGroups = 10;
constexpr int kPickerTypes = 23;
constexpr int kPickerVisibleRows = 13;
constexpr std::uint8_t kOwnFormationType = 21, kClosingType = 22;

struct PickerEntry {
  std::uint8_t type, variant, number;
};

// Lifetime: while page 6 runs; all zero when closed.
struct FormationPicker {
  std::int16_t scroll_offset = 0;
  std::int16_t scroll_direction = 0;
  std::uint8_t group = 0;
  std::uint8_t row = 0;
  std::uint8_t variant = 0;
  std::uint8_t kind = 0;
  // The list shown: its group and centre row (group 9's list is the
  // group list).
  std::uint8_t shown_group = 9;
  std::uint8_t shown_centre = 0;
  Rect body;
  UiNode* root = nullptr;
  UiNode* panel = nullptr;
  UiNode* clip = nullptr;
  UiNode* stripes = nullptr;
  UiNode* texts = nullptr;
  UiNode* arrows[2] = {};
  UiNode* title = nullptr;
  UiNode* highlight = nullptr;
};

// The group of a type (taken modulo 23).
int formation_type_group(int type);
// Entries of a group's list (without the closing row); groups 8 and 9
// give the group list.
int picker_group_entries(int group, const PickerEntry** out);
int picker_group_rows(int group);
bool picker_kind_allowed(int group, int kind);
const char* formation_group_name(int group);
void format_formation_label(char* out, int size, int type, int number, int kind);
int next_allowed_kind(const FormationPicker& p, int kind, bool upward);
// The entry index shown in visible row i (0..12) of a list centred on a row.
int picker_visible_entry(int group, int centre, int i);

void create_formation_picker(FormationPicker& p, int side);
void free_formation_picker(FormationPicker& p);
void open_picker_at(FormationPicker& p, int type, int variant, int kind);
void build_picker_list(FormationPicker& p, int group, int centre);
int step_picker_scroll(FormationPicker& p, std::uint8_t source);
// 0 nothing, 1 back, 2 confirm, 3 moved.
int picker_group_input(FormationPicker& p, std::uint8_t source);
int picker_formation_input(FormationPicker& p, std::uint8_t source);
void show_picker_title(FormationPicker& p, int on);
void show_picker_arrows(FormationPicker& p, int on);
// The entry the cursor stands on (the group's first entry with kind 0 on
// the closing row).
PickerEntry picker_selected_entry(const FormationPicker& p, int* kind_out);
