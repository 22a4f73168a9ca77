// The formation picker's catalogue, wheel and input. The wheel is drawn as
// thirteen 20-high rows (stripes and texts in two groups) centred on the
// chosen row; a move first slides both groups one row (two units a frame
// at 60 Hz, skipped while the fast button is held) and then draws the
// list again around the new centre.
#include "frontend/team_settings/formation_picker.h"

#include <cstdio>
#include <cstring>

#include "core/system_values.h"
#include "frontend/team_settings/side_input.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/ui_node.h"

namespace {

constexpr std::uint32_t kOwnFormationText = 0x3d0020, kClosingText = 0x3d0021;
// The first row stands 40 above the body's top, so rows 0 and 1 lie outside it and row 2 is the
// first one drawn, at y = 0.
constexpr float kPickerWidth = 164, kPickerHeight = 204, kRowHeight = 20, kFirstRowY = -40;
// Indexed by side. With the height of 204, side 0's picker ends at y = -2 and side 1's starts at
// 2, so a taller panel would make the two overlap.
constexpr float kPlaces[2][2] = {{-82, -206}, {-82, 2}};
constexpr float kRootDepth = 7000.0f;
// Row 6 lands at -40 + 6 x 20 = 80, the same 80 the highlight band is built on. Changing this, the
// row height or the first row's place means moving the band too.
constexpr int kCentreRow = 6;
// Has to equal kRowHeight: the slide ends after this distance, and the redraw around the new
// centre only lines up with the slid rows when they moved exactly one row.
constexpr float kScrollRow = 20;

const char* const kGroupNames[8] = {"4-5-1", "4-4-2", "4-3-3", "3-6-1", "3-5-2", "3-4-3", "5-4-1", "5-3-2"};
// Has to agree with the group tables below: open_picker_at looks for a type only in the table of
// the group named here. Types 2, 3 and 4, for example, are all found in kGroup1.
constexpr std::uint8_t kTypeGroups[kPickerTypes] = {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 9};
constexpr char kTypeLetters[21] = {'A', 'B', 'A', 'B', 'C', 'A', 'B', 'C', 'A', 'B', 'A',
                                   'B', 'A', 'B', 'C', 'A', 'B', 'C', 'A', 'B', 'C'};
// Kind 0 has a zero here on purpose: it ends the label early in format_formation_label.
constexpr char kKindLetters[4] = {0, 'L', 'R', 'T'};
// Kinds 1..3 allowed per group (kind 0 always is).
constexpr std::uint8_t kKindMasks[kPickerGroups] = {1, 7, 15, 1, 7, 15, 1, 7, 1, 1};

// Each entry is type, variant, number. The number restarts at 0 for each type, while the variants
// may begin later: {1, 1, 0} builds variant 1 of type 1 but is labelled "B-1".
constexpr PickerEntry kGroup0[] = {{0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {0, 3, 3}, {0, 4, 4}, {0, 5, 5},
                                   {1, 1, 0}, {1, 2, 1}, {1, 3, 2}, {1, 4, 3}, {1, 5, 4}};
constexpr PickerEntry kGroup1[] = {{2, 1, 0}, {2, 2, 1}, {2, 3, 2}, {2, 4, 3}, {2, 5, 4}, {3, 2, 0}, {3, 3, 1}, {3, 4, 2},
                                   {3, 5, 3}, {4, 0, 0}, {4, 1, 1}, {4, 2, 2}, {4, 3, 3}, {4, 4, 4}, {4, 5, 5}};
constexpr PickerEntry kGroup2[] = {{5, 2, 0}, {5, 3, 1}, {5, 4, 2}, {5, 5, 3}, {6, 4, 0}, {6, 5, 1},
                                   {7, 1, 0}, {7, 2, 1}, {7, 3, 2}, {7, 4, 3}, {7, 5, 4}};
constexpr PickerEntry kGroup3[] = {{8, 0, 0}, {8, 1, 1}, {8, 2, 2}, {8, 3, 3}, {8, 4, 4}, {9, 0, 0},
                                   {9, 1, 1}, {9, 2, 2}, {9, 3, 3}, {9, 4, 4}, {9, 5, 5}};
constexpr PickerEntry kGroup4[] = {{10, 0, 0}, {10, 1, 1}, {10, 2, 2}, {10, 3, 3}, {10, 4, 4}, {10, 5, 5},
                                   {11, 1, 0}, {11, 2, 1}, {11, 3, 2}, {11, 4, 3}, {11, 5, 4}};
constexpr PickerEntry kGroup5[] = {{12, 1, 0}, {12, 2, 1}, {12, 3, 2}, {12, 4, 3}, {12, 5, 4},
                                   {13, 2, 0}, {13, 3, 1}, {13, 4, 2}, {13, 5, 3}, {14, 0, 0},
                                   {14, 1, 1}, {14, 2, 2}, {14, 3, 3}, {14, 4, 4}, {14, 5, 5}};
constexpr PickerEntry kGroup6[] = {{15, 1, 0}, {15, 2, 1}, {15, 3, 2}, {15, 4, 3}, {15, 5, 4},
                                   {16, 2, 0}, {16, 3, 1}, {16, 4, 2}, {16, 5, 3}, {17, 0, 0},
                                   {17, 1, 1}, {17, 2, 2}, {17, 3, 3}, {17, 4, 4}, {17, 5, 5}};
constexpr PickerEntry kGroup7[] = {{18, 2, 0}, {18, 3, 1}, {18, 4, 2}, {18, 5, 3}, {19, 4, 0}, {19, 5, 1},
                                   {20, 1, 0}, {20, 2, 1}, {20, 3, 2}, {20, 4, 3}, {20, 5, 4}};
// The first entry of groups 0..7 in order, then the own formation. The tenth row of the group
// wheel has no entry here; it is the extra closing row that picker_group_rows counts.
constexpr PickerEntry kGroupList[] = {{0, 0, 0},  {2, 1, 0},  {5, 2, 0},  {8, 0, 0}, {10, 0, 0},
                                      {12, 1, 0}, {15, 1, 0}, {18, 2, 0}, {21, 0, 0}};

struct GroupList {
  const PickerEntry* entries;
  int count;
};
template <int N>
constexpr GroupList list_of(const PickerEntry (&e)[N]) {
  return {e, N};
}
constexpr GroupList kGroups[kPickerGroups] = {list_of(kGroup0), list_of(kGroup1), list_of(kGroup2), list_of(kGroup3),
                                              list_of(kGroup4), list_of(kGroup5), list_of(kGroup6), list_of(kGroup7),
                                              list_of(kGroupList), list_of(kGroupList)};

// An index out of range falls back to the group list, so callers get a table with at least one
// entry and may read entries[0] unchecked.
const GroupList& group_list(int group) { return kGroups[group >= 0 && group < kPickerGroups ? group : 9]; }

bool is_group_list(int group) { return group < 0 || group >= 8; }

// Shifts both groups together from the body's resting place. The offset is absolute, not added to
// the last one, so a repeated call with the same value changes nothing.
void place_rows(FormationPicker& p, float offset) {
  const Rect r{p.body.x, p.body.y + offset, p.body.w, p.body.h};
  if (p.stripes) place_node(p.stripes, r);
  if (p.texts) place_node(p.texts, r);
}

}  // namespace

// The double modulo also brings negative types into range: -1 becomes 22, the last type, which
// belongs to group 9.
int formation_type_group(int type) { return kTypeGroups[((type % kPickerTypes) + kPickerTypes) % kPickerTypes]; }

// Returns the number of real entries, without the closing row; the out pointer refers to a
// constant table and may be kept.
int picker_group_entries(int group, const PickerEntry** out) {
  const GroupList& g = group_list(group);
  if (out) *out = g.entries;
  return g.count;
}

// One more than the entries, for the closing row at the end: kGroup0 has 11 entries and 12 rows,
// and row 11 is the closing one.
int picker_group_rows(int group) { return group_list(group).count + 1; }

bool picker_kind_allowed(int group, int kind) {
  if (kind == 0) return true;
  const int g = group >= 0 && group < kPickerGroups ? group : 9;
  // Bit k of the mask stands for kind k: mask 7 allows kinds 0, 1 and 2, mask 15 all four, mask 1
  // only kind 0.
  return (kKindMasks[g] >> (kind & 3)) & 1;
}

const char* formation_group_name(int group) {
  if (group >= 0 && group < 8) return kGroupNames[group];
  return get_text(group == 8 ? kOwnFormationText : kClosingText);
}

void format_formation_label(char* out, int size, int type, int number, int kind) {
  if (size <= 0) return;
  // The closing and own types have to be sorted out before the letter lookup, because kTypeLetters
  // holds only the 21 stock types.
  if (type >= kClosingType || type < 0) {
    std::snprintf(out, static_cast<std::size_t>(size), "%s", get_text(kClosingText));
    return;
  }
  if (type == kOwnFormationType) {
    std::snprintf(out, static_cast<std::size_t>(size), "%s", get_text(kOwnFormationText));
    return;
  }
  // Entry {3, 4, 2} gives "B-3" with kind 0 and "B-3L" with kind 1. The single digit holds for the
  // tables' numbers 0..5, shown as 1..6.
  char label[5] = {kTypeLetters[type], '-', static_cast<char>('1' + number), kKindLetters[kind & 3], 0};
  std::snprintf(out, static_cast<std::size_t>(size), "%s", label);
}

// Returns the given kind itself when it is allowed, otherwise the nearest allowed one in the given
// direction, wrapping round. The loop ends because kind 0 is allowed in every group.
int next_allowed_kind(const FormationPicker& p, int kind, bool upward) {
  int k = ((kind % 4) + 4) % 4;
  while (!picker_kind_allowed(p.group, k)) k = upward ? (k + 1) % 4 : (k + 3) % 4;
  return k;
}

// Maps a screen row to a wheel entry, wrapping at both ends. With 12 rows and centre 0, screen row
// 6 gives entry 0, row 5 gives entry 11 and row 7 gives entry 1.
int picker_visible_entry(int group, int centre, int i) {
  const int n = picker_group_rows(group);
  return ((centre + n + i - kCentreRow) % n + n) % n;
}

void create_formation_picker(FormationPicker& p, int side) {
  // Frees an earlier picker first and resets the state, so group, row and kind have to be set by
  // open_picker_at after this call.
  free_formation_picker(p);
  const Rect at{kPlaces[side & 1][0], kPlaces[side & 1][1], kPickerWidth, kPickerHeight};
  p.root = create_screen_root(at, kRootDepth);
  if (!p.root) return;
  const Rect all{0, 0, kPickerWidth, kPickerHeight};
  p.panel = create_panel(p.root, all, side & 1, 0);
  p.body = panel_body_rect(all, 0);
  p.clip = create_screen_group(p.root, kRootDepth - 1, &p.body);
  const Rect inner{0, 0, p.body.w, p.body.h};
  // The clip group already stands at the body's place, so the body is rebased to 0, 0 for the
  // stripes and texts inside it; otherwise its offset would count twice.
  p.body = inner;
  p.stripes = create_sprite_holder(p.clip, 2, &inner);
  p.texts = create_screen_group(p.clip, kRootDepth - 2, &inner);
  p.title = add_text(p.root, panel_title_rect(all), "", Rgba{255, 255, 255, 255}, kSettingsTitleFont);
  if (p.title) set_text_node_format(p.title, 1), set_node_visible(p.title, 0);
  const Rect band{5 - 2, 21 + 80, all.w - 10 + 4, 20};
  p.highlight = create_sprite_holder(p.root, 2, &band);
  add_colour_sprite(p.highlight, {0, 3, band.w, 14}, Rgba{20, 60, 140, 96});
  p.arrows[0] = add_text(p.highlight, {0, 0, 14, 18}, "<", Rgba{255, 255, 255, 255});
  p.arrows[1] = add_text(p.highlight, {band.w - 14, 0, 14, 18}, ">", Rgba{255, 255, 255, 255});
  for (UiNode* a : p.arrows)
    if (a) set_node_visible(a, 0);
}

void free_formation_picker(FormationPicker& p) {
  free_node(p.root);
  // Clears every node pointer along with the state, since the nodes went with the root.
  p = FormationPicker{};
}

void open_picker_at(FormationPicker& p, int type, int variant, int kind) {
  type = ((type % kPickerTypes) + kPickerTypes) % kPickerTypes;
  p.group = static_cast<std::uint8_t>(formation_type_group(type));
  p.row = 0;
  if (p.group < 8) {
    const GroupList& g = group_list(p.group);
    for (int i = 0; i < g.count; ++i)
      if (g.entries[i].type == type) {
        p.row = static_cast<std::uint8_t>(i);
        break;
      }
  }
  p.variant = static_cast<std::uint8_t>(((variant % 6) + 6) % 6);
  p.kind = static_cast<std::uint8_t>(((kind % 4) + 4) % 4);
  // Inside a group the wheel shows its formations. The own and closing choices have no list of
  // their own, so the group list opens with that choice at its centre.
  if (p.group < 8) build_picker_list(p, p.group, p.row);
  else build_picker_list(p, 9, p.group);
}

void build_picker_list(FormationPicker& p, int group, int centre) {
  // Recorded apart from p.group, which on the group wheel names the highlighted group rather than
  // the list drawn. step_picker_scroll relies on this to redraw the right list.
  p.shown_group = static_cast<std::uint8_t>(group);
  p.shown_centre = static_cast<std::uint8_t>(centre);
  if (!p.root) return;
  place_rows(p, 0);
  // Empty both groups and fill them again.
  free_node(p.stripes);
  free_node(p.texts);
  p.stripes = create_sprite_holder(p.clip, 2, &p.body);
  p.texts = create_screen_group(p.clip, kRootDepth - 2, &p.body);
  const GroupList& g = group_list(group);
  const int n = g.count + 1;
  for (int i = 0; i < kPickerVisibleRows; ++i) {
    const int e = picker_visible_entry(group, centre, i);
    const float y = kFirstRowY + kRowHeight * static_cast<float>(i);
    // Rows outside the panel's body are not drawn (the 2D layer does not
    // clip a group to its rectangle).
    if (y < 0 || y + kRowHeight > p.body.h + kRowHeight / 2) continue;
    // The shade follows the entry, not the screen row, so a stripe keeps its colour as the wheel
    // turns. Every list has an even number of rows (10, 12 or 16), which keeps the shades
    // alternating across the wrap.
    add_colour_sprite(p.stripes, {0, y, p.body.w, kRowHeight},
                      e % 2 == 0 ? Rgba{180, 180, 180, 255} : Rgba{193, 193, 193, 255});
    char label[64];
    float x = 0, w = p.body.w;
    int format = 1;
    if (is_group_list(group)) {
      std::snprintf(label, sizeof label, "%s", formation_group_name(e));
    } else if (e == n - 1) {
      std::snprintf(label, sizeof label, "%s", get_text(kClosingText));
    } else {
      const PickerEntry& en = g.entries[e];
      format_formation_label(label, sizeof label, en.type, en.number, p.kind);
      x = label[0] == 'C' ? 60 : 61;
      w = p.body.w - x;
      format = 0;
    }
    if (UiNode* t = add_text(p.texts, {x, y + 2, w, kRowHeight - 4}, label, Rgba{0, 0, 0, 255}))
      set_text_node_format(t, static_cast<std::uint8_t>(format));
  }
}

// Returns 0 while the wheel slides and 1 when it is at rest or has just arrived. At 60 Hz the
// offset grows 2, 4 .. 18 over nine calls, and the tenth reaches 20 and redraws.
int step_picker_scroll(FormationPicker& p, std::uint8_t source) {
  if (p.scroll_direction == 0) return 1;
  // Tested only before the first step, so pressing the fast button in the middle of a slide does
  // not cut it short.
  const bool skip = p.scroll_offset == 0 && side_buttons_held(source, kButtonFast);
  const int fps = frames_per_second();
  p.scroll_offset = static_cast<std::int16_t>(p.scroll_offset + p.scroll_direction * static_cast<int>(60.0f / static_cast<float>(fps > 0 ? fps : 60) * 2.0f));
  // Multiplying by the direction turns the signed offset into a distance, so one test serves both
  // ways.
  if (!skip && p.scroll_offset * p.scroll_direction < kScrollRow) {
    place_rows(p, p.scroll_offset);
    return 0;
  }
  p.scroll_direction = 0;
  p.scroll_offset = 0;
  if (p.shown_group < 8) build_picker_list(p, p.group, p.row);
  else build_picker_list(p, 9, p.group);
  return 1;
}

namespace {

// Both wheels first finish their scroll, then take back (1) and confirm (2);
// -1 leaves the cursor keys to the wheel.
int picker_scroll_or_buttons(FormationPicker& p, std::uint8_t source) {
  // Buttons are not read while the wheel slides, so a confirmation cannot fall on a row that has
  // not reached the centre.
  if (!step_picker_scroll(p, source)) return 0;
  const std::uint32_t pressed = side_buttons_pressed(source);
  if (const int button = back_or_confirm(pressed)) return button;
  return -1;
}

}  // namespace

// Returns 0 for nothing, 1 back, 2 confirm, 3 when the group changed. The choice changes at once,
// but the drawn list follows on later calls through the scroll, so it has to be called each frame.
int picker_group_input(FormationPicker& p, std::uint8_t source) {
  if (const int answer = picker_scroll_or_buttons(p, source); answer >= 0) return answer;
  const std::uint32_t d = side_direction_repeat(source);
  // Adding 9 modulo 10 steps back without going negative: from group 0 up leads to 9.
  if (d & kDirUp) p.scroll_direction = 1, p.group = static_cast<std::uint8_t>((p.group + 9) % 10);
  else if (d & kDirDown) p.scroll_direction = -1, p.group = static_cast<std::uint8_t>((p.group + 1) % 10);
  else return 0;
  SD_call(kSoundMenuCursor);
  p.row = 0;
  p.variant = group_list(p.group).entries[0].variant;
  p.kind = 0;
  return 3;
}

// Same answers as picker_group_input. A confirmation on the closing row also returns 2, so the
// caller has to compare the row with picker_group_rows itself.
int picker_formation_input(FormationPicker& p, std::uint8_t source) {
  if (const int answer = picker_scroll_or_buttons(p, source); answer >= 0) return answer;
  const GroupList& g = group_list(p.group);
  const int n = g.count + 1;
  const std::uint32_t d = side_direction_repeat(source);
  if (d & (kDirUp | kDirDown)) {
    if (d & kDirUp) p.scroll_direction = 1, p.row = static_cast<std::uint8_t>((p.row + n - 1) % n);
    else p.scroll_direction = -1, p.row = static_cast<std::uint8_t>((p.row + 1) % n);
    // The closing row has no entry, so the variant of the row before stays.
    if (p.row < g.count) p.variant = g.entries[p.row].variant;
    p.kind = static_cast<std::uint8_t>(next_allowed_kind(p, p.kind, true));
    SD_call(kSoundMenuCursor);
    return 3;
  }
  if (d & (kDirRight | kDirLeft)) {
    const int before = p.kind;
    // Starts one step on and then skips the kinds the group lacks: with mask 7, left from 0 tries
    // 3 and settles on 2. Where only kind 0 is allowed it comes back to 0, and no change is
    // reported.
    p.kind = static_cast<std::uint8_t>((d & kDirRight) ? next_allowed_kind(p, p.kind + 1, true)
                                                       : next_allowed_kind(p, p.kind + 3, false));
    build_picker_list(p, p.group, p.row);
    if (p.kind == before) return 0;
    SD_call(kSoundMenuCursor);
    return 3;
  }
  return 0;
}

void show_picker_title(FormationPicker& p, int on) {
  if (!p.title) return;
  if (on) set_text_node_string(p.title, formation_group_name(p.group));
  set_node_visible(p.title, on ? 1 : 0);
}

void show_picker_arrows(FormationPicker& p, int on) {
  // The search from kind 1 upward comes back to 0 only when the group has no other kind, and then
  // there is nothing for the arrows to change.
  const bool visible = on && (p.kind != 0 || next_allowed_kind(p, 1, true) != 0);
  for (UiNode* a : p.arrows)
    if (a) set_node_visible(a, visible ? 1 : 0);
}

PickerEntry picker_selected_entry(const FormationPicker& p, int* kind_out) {
  const GroupList& g = group_list(p.group);
  if (p.group >= 8) {
    if (kind_out) *kind_out = 0;
    return p.group == 8 ? PickerEntry{kOwnFormationType, 0, 0} : PickerEntry{kClosingType, 0, 0};
  }
  // The closing row stands for the group's first formation in its plain kind, the same one the
  // group wheel previews, so the preview does not change on going back.
  if (p.row >= g.count) {
    if (kind_out) *kind_out = 0;
    return g.entries[0];
  }
  if (kind_out) *kind_out = p.kind;
  return g.entries[p.row];
}
