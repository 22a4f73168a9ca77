// The competition set-up screen's machine: input by the area of the current
// phase's cursor (grid, table, confirm row, users row), the random fill and
// the random placement, and the naming of the users.
//
// Naming, one user after the other: a question (name this user, skip, or
// stop) and, for a name, the text entry opened with the user-name limits
// (45 bytes, 15 characters, at least one). A confirmed name becomes the
// user's two-byte name; the first user's name is also the game's user
// name, kept on the memory card so that it is there at the next start.
//
// The screen: the team grid, one row per slot (emblem, the team's name and
// its owner, the owner's marker), the confirm and users rows under the
// table, the two phases' frames round the slot or row each phase's cursor
// is on, the pointer frame round the area the current cursor is in, the
// region picture of a cup or tournament, the information line with the
// emblem box and the strength panel of the focused team, and the naming
// question.
#include "frontend/competition/setup_screen.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/random.h"
#include "frontend/competition/competition_settings.h"
#include "frontend/competition/placement_table.h"
#include "frontend/frontend.h"
#include "frontend/layout_items.h"
#include "frontend/pad_bindings.h"
#include "frontend/resource_queue.h"
#include "frontend/screen_dressing.h"
#include "frontend/text_entry/keyboard_input.h"
#include "frontend/text_entry/onscreen_keyboard.h"
#include "frontend/text_entry/text_editor.h"
#include "frontend/text_entry/text_entry.h"
#include "frontend/text_format.h"
#include "frontend/team_grids.h"
#include "modes/emblem_sprites.h"
#include "modes/game_data.h"
#include "modes/team_database.h"
#include "modes/team_strength.h"
#include "shell/console/memory_card.h"
#include "sound/sound.h"
#include "ui2d/layouts.h"
#include "ui2d/menu_header.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/scroll_help.h"
#include "ui2d/sprites.h"
#include "ui2d/team_grid.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_encoding.h"
#include "ui2d/text_labels.h"
#include "ui2d/textures_2d.h"
#include "ui2d/window_frames.h"

SetupScreen g_setup_screen;
SetupDressing g_setup_dressing;

namespace {

constexpr int kNameMaxBytes = 45, kNameMaxChars = 15, kNameMinChars = 1;
constexpr int kNameCopyBytes = 49;
constexpr std::uint32_t kNamingFormat = 0xC80039;
constexpr std::uint32_t kComputerText = 0x6C0002, kOwnerFormat = 0x6C0004;
constexpr std::uint32_t kChoiceTexts[2] = {0x12C0064, 0x12C0065};
constexpr std::int32_t kSwitchAreas = 0x1000 | 0x2000;
// The grid's first place, until the layout's frame item puts it.
constexpr float kGridX = -236, kGridY = -150, kGridDepth = 2000, kQuestionY = 100;
constexpr float kSlotDepth = 2000;
// Emblem size classes of the slots: the large kind in the halves of up to
// 16 teams, else the small.
constexpr int kLargeEmblemKind = 2, kSmallEmblemKind = 1;
// The generated emblem pictures are square and drawn whole.
constexpr float kEmblemAspect = 1.0f;
// The emblem box beside the information line shows the focused team.
constexpr int kFocusEmblemSlot = kSetupSlotLabels;
constexpr int kTextEntryPlace = 9;
// The card file that keeps the game's user name between starts.
constexpr const char* kUserNameFile = "/KV5USER/KV5USER";
constexpr const char* kUserNameFolder = "/KV5USER";
// The screen's layout: entry 10 of the language's menu bundle. Set 0 is the
// frame item (text part 0 the information line; part 0 the grid's place,
// part 2 beside the wide table; part 1 the panel's place, part 3 beside the
// wide table; part 4 the emblem box), set 15 the pointer item (parts
// 24..28), set 16 the confirm and users rows (parts 29 and 30), sets 17..
// the owner markers of users 1, 2, ... in turn.
constexpr int kSetupLayoutEntry = 10;
constexpr int kFrameItemSet = 0, kPointerItemSet = 15, kRowsItemSet = 16;
// The rows item: the confirm row's place and the users row's, each with its
// caption.
constexpr int kConfirmRowPart = 29, kUsersRowPart = 30;
constexpr int kRowCaptionParts[2] = {3, 4};
constexpr int kMarkerTable[9] = {-1, 17, 18, 19, 20, 21, 22, 23, 24};
constexpr int kInfoLinePart = 0, kPanelPart = 1, kWidePanelPart = 3, kEmblemBoxPart = 4;
constexpr int kPointerGridPart = 24, kPointerTablePart = 25, kPointerWideGridPart[2] = {27, 28};
constexpr int kPointerFrameKind = 5;
constexpr float kPointerDepth = 1800;

CompetitionSetup& cs() { return g_competition_setup; }
SetupScreen& ss() { return g_setup_screen; }
SetupDressing& sd() { return g_setup_dressing; }
SetupCursor& cur() { return cs().cursors[cs().phase & 1]; }

void raise_focus() { add_flag(&ss().screen_flags, 1); }

const char* text_or(std::uint32_t id, const char* fallback) {
  const char* s = get_text(id);
  return s && s[0] ? s : fallback;
}

int card_result() {
  int command = 0, result = 0;
  card_sync(0, &command, &result);
  return result;
}

void save_user_name_to_card(const std::uint8_t* bytes) {
  card_make_dir(0, 0, kUserNameFolder);
  card_open(0, 0, kUserNameFile, kCardCreate | kCardWrite);
  const int h = card_result();
  if (h <= 0) return;
  card_write(h, bytes, static_cast<std::int32_t>(sysrec::kUserNameSize));
  card_close(h);
}

}  // namespace

void competition_load_user_name() {
  std::uint8_t* rec = system_data();
  if (!rec) return;
  card_open(0, 0, kUserNameFile, kCardRead);
  const int h = card_result();
  if (h <= 0) return;
  std::uint8_t bytes[sysrec::kUserNameSize];
  card_read(h, bytes, static_cast<std::int32_t>(sizeof bytes));
  const bool whole = card_result() == static_cast<int>(sizeof bytes);
  card_close(h);
  if (!whole) return;
  bytes[sizeof bytes - 2] = bytes[sizeof bytes - 1] = 0;
  std::memcpy(rec + sysrec::kUserName, bytes, sizeof bytes);
}

void competition_store_user_name(int user, const char* utf8) {
  CompetitionUser& u = cs().users[std::clamp(user, 0, kCompetitionUsers - 1)];
  std::fill(std::begin(u.name), std::end(u.name), 0);
  utf8_to_wide(utf8, u.name, kUserNameChars);
  if (user != 0) return;
  set_user_name(utf8);
  if (const std::uint8_t* rec = system_data()) save_user_name_to_card(rec + sysrec::kUserName);
}

namespace {

// The layout's items by their set numbers (the layout's writer keeps the
// same numbers): the phase frames' steps of kind 2, the play mode's item,
// the wide table's grid pages, kind 2's names and table, kind 1's frame,
// table and dressing, the items of the guides' labels and kind 0's table.
constexpr int kPanelItem = 1, kPhaseOriginItem = 2, kPhaseStepItem = 3, kPlayModeItem = 4;
constexpr int kWidePageItems[2] = {5, 6};
constexpr int kColumnNamesItem = 7, kColumnTableItem = 8, kGroupFrameItem = 9, kGroupTableItem = 10;
constexpr int kGroupDressItems[2] = {11, 12}, kGroupCornerItem = 13, kLabelsItem = 14, kHalvesTableItem = 26;
constexpr int kPhaseOriginPart = 5, kPhaseStepPart = 6, kRegionPart = 7;
constexpr int kGridPart = 0, kWideGridPart = 2;
constexpr int kHoldKey = 2;  // play mode: stand on the chosen key
// The second layout of more than 16 teams in halves: a file per total; its
// frame item holds team i's name item 14 units above where it stands, the
// name item its emblem (part 0) and its name (part 2).
constexpr FileId kWideLayoutFirst = 0x10231;
constexpr int kWideFirstTotal = 17, kWideLastTotal = 32;
constexpr int kWideFrameSet = 0, kWideNameSet = 1, kWideEmblemPart = 0, kWideNamePart = 2;
constexpr float kWideNameDrop = 14;

// Kind 0 with more than 16 teams: the wide table (the second layout, the
// grid's pages and the pointer's places differ).
bool wide_table() { return cs().kind == kKindHalves && cs().total > 16; }

LayoutInstance* item(int n) { return n >= 0 && n < kSetupItems ? sd().items[n] : nullptr; }

FileId wide_layout_file() {
  const int total = std::clamp<int>(cs().total, kWideFirstTotal, kWideLastTotal);
  return kWideLayoutFirst + static_cast<FileId>(total - kWideFirstTotal);
}

void slot_row_text(const DrawSlot& s, char* out, std::size_t size) {
  const char* name = team_name(static_cast<TeamId>(s.team), slot_name_form(cs().kind, cs().total), 0);
  format_bank_text(out, size, "%s", {format_str(name ? name : "")});
}

// The emblem sprites take the part of the picture its size class names;
// the slots draw the whole picture, as the team grid does.
void show_whole_picture(int slot) {
  static constexpr float kWhole[12] = {0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1};
  if (Sprite* e = emblem_sprite(slot)) set_sprite_uv_fraction(e, kWhole);
}

// The item that holds a slot's places and the part of its emblem: the
// kind's table item, or, in the wide table, the team's name item.
LayoutInstance* slot_item(int g, int r, int* emblem_part) {
  const DrawSlot* s = setup_slot(g, r);
  if (!s || s->team == kNoDrawSlot) return nullptr;
  *emblem_part = s->part;
  switch (cs().kind) {
    case kKindColumns: return item(kColumnTableItem);
    case kKindGroups: return item(kGroupTableItem);
    default: {
      if (!wide_table()) return item(kHalvesTableItem);
      *emblem_part = kWideEmblemPart;
      const int team = wide_slot_team(g, r);
      return team >= 0 && team + 1 < kWideTableItems ? sd().wide_items[1 + team] : nullptr;
    }
  }
}

// Where a slot's emblem stands (its part's place, size and depth) and the
// emblem's size class; false while its item is not there.
struct SlotPlace {
  float x, y, side, depth;
  int kind;
};
bool slot_place(int g, int r, SlotPlace* at) {
  int part = -1;
  LayoutInstance* in = slot_item(g, r, &part);
  if (!in) return false;
  float rect[4] = {};
  item_part_rect(in, rect, part);
  if (rect[2] <= 0 || rect[3] <= 0) return false;
  const bool large = cs().kind == kKindHalves && !wide_table();
  *at = {rect[0], rect[1], rect[3], item_part_depth(in, part), large ? kLargeEmblemKind : kSmallEmblemKind};
  return true;
}

// Walks the table's slots, each with its emblem slot.
template <class Visit>
void for_each_slot(Visit visit) {
  const CompetitionSetup& c = cs();
  for (int g = 0; g < kind_groups(c.kind); ++g)
    for (int r = 0; r < kind_rows(c.kind); ++r) {
      const DrawSlot* s = setup_slot(g, r);
      const int k = slot_emblem_index(c.kind, g, r);
      if (!s || s->team == kNoDrawSlot || k < 0 || k >= kSetupSlotLabels) continue;
      visit(g, r, *s, k);
    }
}

// The place of a slot's name: kind 2's names item, or the wide table's
// name item; the other tables show emblems only.
bool slot_name_rect(int g, int r, const DrawSlot& s, float rect[4]) {
  if (cs().kind == kKindColumns) {
    LayoutInstance* names = item(kColumnNamesItem);
    if (!names) return false;
    item_part_rect(names, rect, s.part);
  } else if (wide_table()) {
    int part = -1;
    LayoutInstance* in = slot_item(g, r, &part);
    if (!in) return false;
    item_part_rect(in, rect, kWideNamePart);
  } else {
    return false;
  }
  return rect[2] > 0 && rect[3] > 0;
}

// A slot's name label: hidden for a free slot, else the team's name, in
// the focus colour while phase 0's cursor is on the slot or phase 1 holds
// it.
void draw_slot_name(TextLabel* l, int g, int r, const DrawSlot& slot) {
  if (!l) return;
  float rect[4] = {};
  if (slot.team == kSlotFree || !slot_name_rect(g, r, slot, rect)) {
    set_text_visible(l, 0);
    return;
  }
  const CompetitionSetup& c = cs();
  set_text_position(l, rect[0], rect[1]);
  set_text_size(l, rect[2], rect[3]);
  char text[96];
  slot_row_text(slot, text, sizeof text);
  const bool under = c.cursors[0].area == kAreaTable && c.cursors[0].group == g && c.cursors[0].index == r;
  const bool held = c.phase == 1 && c.cursors[1].area == kAreaTable && c.cursors[1].group == g && c.cursors[1].index == r;
  static constexpr std::uint8_t kPlain[4] = {255, 255, 255, 255}, kFocus[4] = {255, 220, 0, 255};
  set_text_colour(l, under || held ? kFocus : kPlain);
  set_text_string(l, text);
  set_text_visible(l, 1);
}

// Every frame: each slot's emblem, so that an emblem still loading shows
// once its picture has arrived.
void draw_slot_emblems() {
  bool shown[kSetupSlotLabels] = {};
  for_each_slot([&shown](int g, int r, const DrawSlot& s, int k) {
    SlotPlace at{};
    if (s.team == kSlotFree || !slot_place(g, r, &at)) return;
    shown[k] = true;
    set_emblem_sprite_team(k, at.kind, s.team, 1);
    show_whole_picture(k);
    if (Sprite* e = emblem_sprite(k)) {
      const float p[4] = {at.x, at.y, 0, 0};
      set_sprite_position(e, p);
    }
    set_emblem_sprite_size(k, at.side * kEmblemAspect, at.side);
  });
  for (int k = 0; k < kSetupSlotLabels; ++k)
    if (!shown[k]) show_emblem_sprite(k, 0);
}

// The emblem box: the focused team's emblem while the information line
// shows it.
void draw_focus_emblem(bool shown) {
  std::int32_t owner = 0, team = -1;
  focused_team_and_owner(&owner, &team);
  const float* box = g_setup_dressing.emblem_box;
  if (shown && team >= 0 && team != kSlotFree && team != kNoDrawSlot && box[2] > 0) {
    set_emblem_sprite_team(kFocusEmblemSlot, kSmallEmblemKind, team, 1);
    show_whole_picture(kFocusEmblemSlot);
    if (Sprite* e = emblem_sprite(kFocusEmblemSlot)) {
      const float p[4] = {box[0], box[1], 0, 0};
      set_sprite_position(e, p);
    }
    set_emblem_sprite_size(kFocusEmblemSlot, box[2], box[3]);
  } else {
    show_emblem_sprite(kFocusEmblemSlot, 0);
  }
}

// The phases' frames: each round the slot its phase's cursor holds in the
// table, or round the confirm or users row it is on, while the rules let it
// stand.
constexpr int kPhaseFrameKind = 0;
constexpr float kPhaseFrameMargin = 2, kPhaseFrameDepth = 1900;

// The frame round a table slot: kind 2 steps from the first slot's frame
// by columns and rows; the other kinds go round the slot's emblem.
bool table_frame_rect(const SetupCursor& at, float rect[4]) {
  const DrawSlot* slot = setup_slot(at.group, at.index);
  if (!slot || slot->team == kNoDrawSlot) return false;
  if (cs().kind == kKindColumns) {
    LayoutInstance* origin_item = item(kPhaseOriginItem);
    LayoutInstance* step_item = item(kPhaseStepItem);
    if (!origin_item || !step_item) return false;
    float origin[4] = {}, step[4] = {};
    item_part_rect(origin_item, origin, kPhaseOriginPart);
    item_part_rect(step_item, step, kPhaseStepPart);
    rect[0] = origin[0] + static_cast<float>(at.group) * origin[2];
    rect[1] = origin[1] + static_cast<float>(at.index) * step[3];
    rect[2] = origin[2];
    rect[3] = origin[3];
    return origin[2] > 0 && origin[3] > 0;
  }
  SlotPlace p{};
  if (!slot_place(at.group, at.index, &p)) return false;
  const float r[4] = {p.x - kPhaseFrameMargin, p.y - kPhaseFrameMargin, p.side + 2 * kPhaseFrameMargin,
                      p.side + 2 * kPhaseFrameMargin};
  std::copy(std::begin(r), std::end(r), rect);
  return true;
}

void place_phase_frames() {
  SetupScreen& s = ss();
  const CompetitionSetup& c = cs();
  phase_frames_shown(s.phase_frame_shown);
  for (int k = 0; k < 2; ++k) {
    WindowFrame* f = s.phase_frames[k];
    if (!f) continue;
    const SetupCursor& at = c.cursors[k];
    float rect[4] = {};
    bool placed = false;
    if (at.area == kAreaTable) {
      placed = table_frame_rect(at, rect);
    } else if ((at.area == kAreaConfirm || at.area == kAreaUsers) && item(kRowsItemSet)) {
      item_part_rect(item(kRowsItemSet), rect, at.area == kAreaConfirm ? kConfirmRowPart : kUsersRowPart);
      placed = rect[2] > 0 && rect[3] > 0;
    }
    const bool shown = s.phase_frame_shown[k] && placed;
    if (shown) frame_set_rect(f, rect);
    frame_set_visible(f, shown ? 1 : 0);
  }
}

// The owner marker of emblem slot k: freed for the computer, made again
// from the owner's set when the owner changed, and placed at the slot's
// marker part of the item that holds the slot.
void place_owner_marker(int k, std::int32_t owner, LayoutInstance* holder, int part) {
  SetupDressing& s = sd();
  LayoutInstance*& m = s.owner_markers[k];
  const int set = holder ? owner_marker_set(owner) : -1;
  float rect[4] = {};
  if (set >= 0) item_part_rect(holder, rect, part);
  if (set < 0 || !s.layout || rect[2] <= 0) {
    m = free_layout_item(m);
    s.marker_owner[k] = 0;
    return;
  }
  if (!m || s.marker_owner[k] != owner) {
    m = free_layout_item(m);
    m = create_layout_item(s.layout, set, 0, kHoldKey, 0, 1);
    s.marker_owner[k] = owner;
  }
  const float pos[4] = {rect[0], rect[1], item_part_depth(holder, part), 0};
  set_item_position(m, pos);
  set_item_visible(m, 1);
}

// The table's slots: each slot's name label and owner marker; the emblem
// slots no slot uses hide theirs.
void refresh_slots() {
  bool used[kSetupSlotLabels] = {};
  for_each_slot([&used](int g, int r, const DrawSlot& slot, int k) {
    used[k] = true;
    draw_slot_name(ss().slot_labels[k], g, r, slot);
    int part = -1;
    LayoutInstance* holder = slot_item(g, r, &part);
    place_owner_marker(k, slot.owner, holder, slot.marker_part);
  });
  for (int k = 0; k < kSetupSlotLabels; ++k) {
    if (used[k]) continue;
    if (ss().slot_labels[k]) set_text_visible(ss().slot_labels[k], 0);
    place_owner_marker(k, 0, nullptr, -1);
  }
}

// The pointer frame round the area the current phase's cursor is in.
void place_pointer_frame() {
  SetupDressing& s = sd();
  if (!s.pointer) return;
  const int part = pointer_frame_part();
  float rect[4] = {};
  const bool shown = part >= 0 && item(kPointerItemSet);
  if (shown) {
    item_part_rect(item(kPointerItemSet), rect, part);
    frame_set_rect(s.pointer, rect);
  }
  frame_set_visible(s.pointer, shown ? 1 : 0);
  s.pointer_shown = shown ? 1 : 0;
}

// The items by the current phase's area: the pointer's item and the
// guides' item play the area's key; the wide table shows its grid's page
// items only while the cursor is in the grid.
void play_area_items() {
  const int area = cur().area;
  const bool wide = wide_table(), page1 = grid_on_teams();
  if (area == kAreaTable) {
    set_item_animation(item(kPointerItemSet), wide ? 1 : 0);
    set_item_animation(item(kLabelsItem), 1);
  } else if (area == kAreaGrid) {
    set_item_animation(item(kPointerItemSet), !wide ? 0 : page1 ? 3 : 2);
    set_item_animation(item(kLabelsItem), 0);
  }
  if (!wide) return;
  CompetitionSetup& c = cs();
  if (area != kAreaGrid) {
    set_item_visible(item(kWidePageItems[1]), 0);
    set_item_animation(item(kWidePageItems[0]), 0);
    set_item_animation(item(kLabelsItem), 3);
    team_grid_set_mode(c.grid, 0);
  } else {
    set_item_animation(item(kWidePageItems[0]), page1 ? 1 : 0);
    set_item_animation(item(kLabelsItem), 2);
    set_item_visible(item(kWidePageItems[1]), 1);
    team_grid_set_mode(c.grid, 1);
  }
}

// Every frame: the team information panel shows the focused team's
// strengths, standing while the grid shows its teams.
void update_focus_chart() {
  SetupDressing& s = sd();
  if (!s.panel) return;
  std::int32_t team = -1;
  const bool shown = focus_panel_shown(&team);
  if (team != s.panel_team) {
    set_chart_team(s.panel, static_cast<TeamId>(team < 0 ? kNoDrawSlot : team), 0);
    s.panel_team = team;
  }
  show_team_chart(s.panel, shown ? 1 : 0);
  set_item_visible(item(kPanelItem), shown ? 1 : 0);
  s.panel_shown = shown ? 1 : 0;
  update_team_chart(s.panel);
}

// The kind's table items, each on the key of its competition's total.
void create_slot_emblems(SetupDressing& s) {
  const CompetitionSetup& c = cs();
  const auto make = [&s](int n, int key) { s.items[n] = create_layout_item(s.layout, n, key, kHoldKey, 0, 1); };
  switch (c.kind) {
    case kKindGroups: {
      const int key = std::max(0, (c.total - 8) / 4);
      for (int n : {kGroupTableItem, kGroupFrameItem, kGroupCornerItem, kGroupDressItems[league_setting(5) == 0 ? 1 : 0]})
        make(n, key);
      break;
    }
    case kKindColumns:
      make(kColumnTableItem, c.total);
      make(kColumnNamesItem, c.total);
      break;
    default:
      if (!wide_table()) make(kHalvesTableItem, c.total);
      break;
  }
}

// The wide table's items once its layout is there: the frame item, and a
// name item per team at its place, 14 units down.
void build_wide_parts(SetupDressing& s) {
  if (!wide_table() || s.wide_items[0]) return;
  s.wide_layout = find_layout_file(wide_layout_file());
  if (!s.wide_layout) return;
  LayoutInstance* frame = create_layout_item(s.wide_layout, kWideFrameSet, 0, kHoldKey, 0, 1);
  s.wide_items[0] = frame;
  for (int i = 0; i < cs().total && i + 1 < kWideTableItems; ++i) {
    LayoutInstance* name = create_layout_item(s.wide_layout, kWideNameSet, 0, kHoldKey, 0, 1);
    place_at_part(frame, kSlotPartBase + i, name);
    float at[4] = {};
    get_item_position(name, at);
    at[1] += kWideNameDrop;
    set_item_position(name, at);
    s.wide_items[1 + i] = name;
  }
  raise_focus();
}

// The layout's items, the pointer frame and the panel, once the menu bundle
// holds the layout (it may still be on its way when the screen opens).
void build_layout_parts(SetupDressing& s) {
  build_wide_parts(s);
  if (s.layout) return;
  s.layout = load_layout(language_bundle_key(kSetupLayoutEntry));
  if (!s.layout) return;
  const CompetitionSetup& c = cs();
  const bool wide = wide_table();
  const auto make = [&s](int n, int key, int play_mode, bool visible) {
    s.items[n] = create_layout_item(s.layout, n, key, play_mode, 0, visible ? 1 : 0);
  };
  make(kFrameItemSet, wide ? 1 : 0, 0, true);
  make(kLabelsItem, 0, 0, true);
  make(kRowsItemSet, wide ? 1 : 0, 0, true);
  make(kPlayModeItem, 0, kHoldKey, !wide);
  make(kPointerItemSet, 0, 0, !wide);
  const int step_key = c.kind == kKindColumns && c.total <= 10 ? 0 : 1;
  make(kPhaseOriginItem, step_key, 0, true);
  make(kPhaseStepItem, step_key, 0, true);
  if (wide)
    for (int n : kWidePageItems) make(n, 1, 0, true);
  make(kPanelItem, wide ? 1 : 0, 0, false);
  create_slot_emblems(s);
  for (int k = 0; k < 2; ++k) s.row_labels[k] = create_part_label(item(kRowsItemSet), kRowCaptionParts[k]);
  LayoutInstance* frame = item(kFrameItemSet);
  if (frame) {
    // The information line on the frame item's text part 0, the emblem box
    // at its part 4 (its size), the grid at part 0 (part 2 beside the wide
    // table).
    float rect[4] = {};
    if (TextLabel* info = ss().info; info && layout_part_rect_by_index(frame, kInfoLinePart, rect)) {
      set_text_position(info, rect[0], rect[1]);
      set_text_size(info, rect[2], rect[3]);
    }
    item_part_rect(frame, rect, kEmblemBoxPart);
    if (rect[2] > 0 && rect[3] > 0) std::copy(std::begin(rect), std::end(rect), std::begin(s.emblem_box));
    item_part_rect(frame, rect, wide ? kWideGridPart : kGridPart);
    team_grid_set_position(cs().grid, rect[0], rect[1]);
  }
  s.pointer = frame_create(kPointerFrameKind);
  frame_set_depth(s.pointer, kPointerDepth);
  frame_set_visible(s.pointer, 0);
  s.panel = create_team_chart();
  if (s.panel && frame) {
    const int part = wide ? kWidePanelPart : kPanelPart;
    float rect[4] = {};
    item_part_rect(frame, rect, part);
    const float at[4] = {rect[0], rect[1], item_part_depth(frame, part), 1};
    set_team_chart_depth(s.panel, at[2]);
    move_team_chart(s.panel, at);
    show_team_chart(s.panel, 0);
  }
  raise_focus();
}

void free_layout_parts(SetupDressing& s) {
  for (LayoutInstance*& m : s.owner_markers) m = free_layout_item(m);
  // The rows' captions go with their item.
  for (LayoutInstance*& in : s.items) in = free_layout_item(in);
  for (LayoutItem*& l : s.row_labels) l = nullptr;
  for (LayoutInstance*& in : s.wide_items) in = free_layout_item(in);
  if (wide_table()) free_resource(static_cast<std::int32_t>(wide_layout_file()));
  s.wide_layout = nullptr;
  if (s.pointer) frame_release(s.pointer);
  s.pointer = nullptr;
  free_team_chart(s.panel);
  s.panel = nullptr;
  s.layout = nullptr;
}

// The region picture: kinds 0 and 1 show the picture of the committed
// region row's value, whole, at the region part of the kind's frame item
// (kind 1's frame item, kind 0's table item or the wide table's frame).
constexpr std::uint32_t kRegionPictures[6] = {20267, 20266, 20268, 20264, 20265, 20263};

LayoutInstance* region_item() {
  if (cs().kind == kKindGroups) return item(kGroupFrameItem);
  return wide_table() ? sd().wide_items[0] : item(kHalvesTableItem);
}

// Asked for once the menu pack is there (it may still be on its way when
// the screen opens), then shown once the picture is registered.
void show_region_picture(SetupScreen& s) {
  const CompetitionSetup& c = cs();
  if (s.region_picture || (c.kind != kKindHalves && c.kind != kKindGroups)) return;
  const std::uint32_t texture = region_picture_texture(committed_region());
  LayoutInstance* frame = region_item();
  if (!texture || !frame) return;
  if (!s.region_asked) {
    if (!find_texture_pack(language_key_file(kMenuTextPack))) return;
    register_kept_texture(kMenuTextPack, texture, 5);
    s.region_asked = 1;
  }
  RegisteredTexture* image = find_texture(texture);
  float rect[4] = {};
  item_part_rect(frame, rect, kRegionPart);
  if (!image || rect[2] <= 0 || rect[3] <= 0) return;
  s.region_group = create_sprite_group();
  set_group_draw_mode(s.region_group, kDrawTextured);
  set_group_depth(s.region_group, item_part_depth(frame, kRegionPart));
  s.region_picture = add_sprite(s.region_group);
  static constexpr float kWhole[12] = {0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1};
  set_sprite_texture(s.region_picture, image);
  set_sprite_uv_fraction(s.region_picture, kWhole);
  const float at[4] = {rect[0], rect[1], 0, 0};
  set_sprite_position(s.region_picture, at);
  set_sprite_rect(s.region_picture, 0, 0, rect[2], rect[3]);
  set_sprite_alpha(s.region_picture, 255);
  set_sprite_visible(s.region_picture, 1);
  set_group_visible(s.region_group, 1);
}
void next_user() {
  SetupScreen& s = ss();
  ++s.naming_user;
  s.naming_step = s.naming_user >= cs().user_count ? 12 : 2;
}

// The question's three rows: 0 the question itself (asked again), 1 enter
// a name, 2 skip this user. The selection starts on the name.
void show_question(bool on) {
  SetupScreen& s = ss();
  if (!s.question) return;
  if (!on) {
    set_text_visible(s.question, 0);
    return;
  }
  const char* row = s.choice == 1   ? text_or(kChoiceTexts[0], "Enter a name")
                    : s.choice == 2 ? text_or(kChoiceTexts[1], "Skip")
                                    : "?";
  char line[192];
  format_bank_text(line, sizeof line, "%s  [%s]", {format_str(s.message), format_str(row)});
  set_text_string(s.question, line);
  set_text_visible(s.question, 1);
}

// One frame of the naming flow; 0 while it runs.
void naming_step() {
  SetupScreen& s = ss();
  const std::int32_t dir = g_menu_words.dir[0], button = g_menu_words.button[0];
  switch (s.naming_step) {
    case 1:
      set_screen_guides(26);
      s.naming_user = 0;
      s.naming_step = 2;
      return;
    case 2: {
      // The question: the user's caption with its number put into the
      // bank's format, which takes one string. The caption is the owner
      // text the information line names the same user by (text 0x6C0003,
      // a bare user word, is the "slow" speed value of the settings rows).
      char who[48];
      format_bank_text(who, sizeof who, text_or(kOwnerFormat, "USER %d"), {format_int(s.naming_user + 1)});
      format_bank_text(s.message, sizeof s.message, text_or(kNamingFormat, "Name for %s?"), {format_str(who)});
      s.choice = 1;
      show_question(true);
      s.naming_step = 3;
      return;
    }
    case 3:
      if (dir == kMenuUp || dir == kMenuDown) {
        s.choice = (s.choice + (dir == kMenuUp ? 2 : 1)) % 3;
        SD_call(kSoundMenuCursor);
        show_question(true);
      } else if (button == kMenuDecide) {
        SD_call(kSoundMenuDecide);
        show_question(false);
        if (s.choice == 0) s.naming_step = 4;
        else if (s.choice == 1) s.naming_step = 7;
        else next_user();
      } else if (button == kMenuBack) {
        SD_call(kSoundMenuBack);
        show_question(false);
        next_user();
      }
      return;
    case 4: s.naming_step = 5; return;
    case 5: s.naming_step = 2; return;
    case 7: s.naming_step = 8; return;
    case 8:
      if (load_text_entry_assets()) s.naming_step = 9;
      return;
    case 9: {
      reset_text_entry();
      begin_key_capture();
      set_entry_text("");
      reset_asset_step();
      place_text_entry(kTextEntryPlace);
      select_entry_mode(0);
      open_text_entry(0, kEntryGeneral, 0, kNameMaxBytes, kNameMaxChars, kNameMinChars, "default");
      set_disabled_modes(1 << 4);
      s.naming_step = 10;
      return;
    }
    case 10: {
      const int r = poll_text_entry();
      if (r == kEntryConfirmed) {
        close_text_entry();
        s.naming_step = 11;
      } else if (r == kEntryCancelled) {
        close_text_entry();
        destroy_text_entry();
        end_key_capture();
        unload_text_entry_assets();
        s.naming_step = 2;
      }
      return;
    }
    case 11: {
      char name[kNameCopyBytes];
      get_entry_text(name, sizeof name);
      destroy_text_entry();
      end_key_capture();
      unload_text_entry_assets();
      competition_store_user_name(s.naming_user, name);
      raise_focus();
      next_user();
      return;
    }
    default:
      raise_focus();
      set_screen_guides(cs().placed ? 12 : 13);
      s.naming_step = 0;
      return;
  }
}

// The clear button: every placed team back, the cursor to the grid.
void clear_draw() {
  cur().group = cur().index = 0;
  cur().area = kAreaGrid;
  clear_placement();
  SD_call(kSoundMenuDecide);
  raise_focus();
}

// Up from the confirm or users row: into the table from below its last row
// (down: from above its first), by kind.
void back_into_table(bool up) {
  CompetitionSetup& c = cs();
  SetupCursor& p = cur();
  if (c.kind == kKindHalves && c.total < 9) {
    p.area = kAreaTable;
    SD_call(kSoundMenuCursor);
    return;
  }
  p.area = kAreaTable;
  p.index = up ? kind_rows(c.kind) : -1;
  g_menu_words.dir[0] = up ? kMenuUp : kMenuDown;
  if (c.kind == kKindHalves) move_draw_cursor();
  else if (c.kind == kKindGroups) move_group_cursor();
  else move_table_cursor();
  if (p.index < 0 || p.index >= kind_rows(c.kind)) p.index = 0;
}

int setup_grid_area_input(std::int32_t button) {
  CompetitionSetup& c = cs();
  bool acted = false;
  int result = 0;
  if (button == kMenuDecide && grid_on_teams() && c.phase == 1 && c.placed_this_turn == kTurnTeamChosen) {
    result = place_grid_team();
    acted = true;
  } else if (button == kMenuBack && grid_on_teams() && c.phase == 1) {
    result = cancel_grid_pick();
    acted = true;
  } else if (button == kMenuExtra && c.phase == 0 && !all_placed()) {
    fill_draw_at_random();
    SD_call(kSoundMenuDecide);
    raise_focus();
    return 2;
  } else if (button == kMenuEdit && c.phase == 0 && c.placed > 0) {
    clear_draw();
    return 0;
  } else if (button & kSwitchAreas) {
    cur().area = kAreaTable;
    find_free_slot(&cur().group, &cur().index);
    SD_call(kSoundMenuValue);
    raise_focus();
    return 0;
  }
  if (button == kMenuHelp) return 0;
  if (!acted) {
    const int page = team_grid_active_page(c.grid), team = team_grid_current_team(c.grid);
    const int r = team_grid_update(c.grid);
    if (r == 1) result = cancel_grid_pick();
    else if (r == 2) {
      result = place_grid_team();
      team_grid_move_cursor(c.grid, c.phase, team_grid_current_team(c.grid));
      team_grid_set_player(c.grid, c.phase);
    } else if (r == 3 && c.placed == 0) {
      result = 1;
    }
    if (r != 0 || page != team_grid_active_page(c.grid) || team != team_grid_current_team(c.grid)) raise_focus();
  } else {
    raise_focus();
  }
  return result;
}

int setup_table_area_input(std::int32_t button) {
  CompetitionSetup& c = cs();
  if (c.kind == kKindHalves) move_draw_cursor();
  else if (c.kind == kKindGroups) move_group_cursor();
  else move_table_cursor();
  if (g_menu_words.dir[0]) raise_focus();
  int result = 0;
  if (button == kMenuDecide) result = table_accept();
  else if (button == kMenuBack) result = table_back();
  else if (button == kMenuExtra && c.phase == 0 && !all_placed()) {
    fill_draw_at_random();
    SD_call(kSoundMenuDecide);
    result = 2;
  } else if (button == kMenuExtra) {
    if (place_team_at_random() == 1) {
      if (all_placed()) cur().group = cur().index = 0;
      c.phase = 0;
      team_grid_set_player(c.grid, 0);
      SD_call(kSoundMenuDecide);
    }
  } else if (button == kMenuEdit && c.phase == 0 && c.placed > 0) {
    clear_draw();
  } else if (button & kSwitchAreas) {
    cur().area = kAreaGrid;
    cur().group = cur().index = 0;
    SD_call(kSoundMenuValue);
  }
  if (button) raise_focus();
  return result;
}

int setup_confirm_row_input(std::int32_t button) {
  CompetitionSetup& c = cs();
  const std::int32_t dir = g_menu_words.dir[0];
  if (dir == kMenuUp) back_into_table(true), raise_focus();
  else if (dir == kMenuDown) cur().area = kAreaUsers, SD_call(kSoundMenuCursor), raise_focus();
  if (button == kMenuDecide) {
    if (all_placed()) {
      SD_call(kSoundMenuDecide);
      return 2;
    }
    SD_call(kSoundMenuRefused);
  } else if (button == kMenuBack && c.placed == 0) {
    SD_call(kSoundMenuBack);
    return 1;
  } else if (button == kMenuExtra && c.phase == 0 && !all_placed()) {
    fill_draw_at_random();
    cur().area = kAreaConfirm;
    SD_call(kSoundMenuDecide);
    raise_focus();
  } else if (button == kMenuEdit && c.phase == 0) {
    clear_draw();
  }
  return 0;
}

int setup_users_row_input(std::int32_t button) {
  SetupScreen& s = ss();
  CompetitionSetup& c = cs();
  if (s.naming_step != 0) {
    naming_step();
    return 0;
  }
  set_screen_guides(c.placed ? 12 : 13);
  const std::int32_t dir = g_menu_words.dir[0];
  if (dir == kMenuUp && all_placed()) {
    cur().area = kAreaConfirm;
    SD_call(kSoundMenuCursor);
    raise_focus();
  } else if (dir == kMenuUp || dir == kMenuDown) {
    back_into_table(dir == kMenuUp);
    raise_focus();
  }
  if (button == kMenuDecide) {
    s.naming_step = 1;
    SD_call(kSoundMenuDecide);
  } else if (button == kMenuBack && c.placed == 0) {
    SD_call(kSoundMenuCursor);
    return 1;
  } else if (button == kMenuEdit && c.phase == 0) {
    clear_draw();
  }
  return 0;
}

}  // namespace

void reset_setup_screen() {
  g_setup_screen = SetupScreen{};
  g_setup_dressing = SetupDressing{};
}

int slot_name_form(int kind, int total) { return kind == kKindColumns && total > 10 ? 1 : 0; }

void fill_draw_at_random() {
  CompetitionSetup& c = cs();
  std::int32_t g = 0, i = 0;
  for (int guard = 0; guard < kCompetitionSlots * 2 && find_free_slot(&g, &i) == 0; ++guard) {
    DrawSlot* free_slot = setup_slot(g, i);
    if (!free_slot || free_slot->team != kSlotFree) break;
    update_current_user();
    if (c.current_user != kNoUser) {
      // A user with no team yet takes a random free slot as its owner.
      const int slots = c.kind == kKindColumns ? 20 : 32;
      const int groups = kind_groups(c.kind);
      for (int tries = 0; tries < 1000; ++tries) {
        const int r = random_below(static_cast<std::uint32_t>(slots));
        DrawSlot* s = setup_slot(r % groups, r / groups);
        if (s && s->team == kSlotFree && s->owner == 0) {
          s->owner = c.current_user + 1;
          break;
        }
      }
      // Every free slot already has an owner: the users' slots get teams.
      bool owned_free = true;
      for (int gg = 0; gg < groups; ++gg)
        for (int rr = 0; rr < kind_rows(c.kind); ++rr) {
          const DrawSlot* s = setup_slot(gg, rr);
          if (s && s->team == kSlotFree && s->owner == 0) owned_free = false;
        }
      if (!owned_free) continue;
    }
    if (c.pool_count <= 0) break;
    const int team = c.pool[random_below(static_cast<std::uint32_t>(c.pool_count))];
    free_slot->team = static_cast<std::uint16_t>(team);
    ++c.placed;
    team_grid_set_team(c.grid, team, 1);
    take_from_pool(team);
  }
  // Both cursors to the slot of user 0.
  for (int gg = 0; gg < kind_groups(c.kind); ++gg)
    for (int rr = 0; rr < kind_rows(c.kind); ++rr) {
      const DrawSlot* s = setup_slot(gg, rr);
      if (!s || s->owner != 1) continue;
      for (SetupCursor& p : c.cursors) p.group = gg, p.index = rr;
      c.first_user_slot[0] = gg;
      c.first_user_slot[1] = rr;
    }
  c.cursors[0].area = kAreaTable;
  c.phase = 0;
  update_current_user();
  if (c.free_choice) team_grid_set_all(c.grid, 0);
  raise_focus();
}

int place_team_at_random() {
  CompetitionSetup& c = cs();
  if (c.placed_this_turn != kTurnTeamChosen || all_placed()) return 0;
  update_current_user();
  std::int32_t g = 0, i = 0;
  if (find_free_slot(&g, &i) == 0 && setup_slot(g, i) && setup_slot(g, i)->team == kSlotFree) {
    const int groups = kind_groups(c.kind), rows = kind_rows(c.kind);
    for (int tries = 0; tries < 1000; ++tries) {
      DrawSlot* s = setup_slot(random_below(static_cast<std::uint32_t>(groups)), random_below(static_cast<std::uint32_t>(rows)));
      if (!s || s->team != kSlotFree) continue;
      const int team = c.cursors[0].chosen_team;
      s->team = static_cast<std::uint16_t>(team);
      if (c.current_user != kNoUser) s->owner = c.current_user + 1;
      ++c.placed;
      c.placed_this_turn = kTurnPlaced;
      team_grid_set_team(c.grid, team, 1);
      break;
    }
  }
  if (all_placed()) c.cursors[0].area = kAreaConfirm;
  if (c.free_choice) team_grid_set_all(c.grid, 0);
  take_from_pool(c.cursors[0].chosen_team);
  update_current_user();
  return 1;
}

void show_placement_help() {
  static const ContentRef kLines[] = {{kContentTextId, nullptr, 0xC8003D},
                                      {kContentTextId, nullptr, 0xC8003A},
                                      {kContentTextId, nullptr, 0xC8003B},
                                      {kContentTextId, nullptr, 0xC8003C}};
  static const ContentRef* const kRefs[] = {&kLines[0], &kLines[1], &kLines[2], &kLines[3]};
  if (scroll_help_is_open()) return;
  scroll_help_open(kRefs, static_cast<int>(std::size(kRefs)));
}

int competition_setup_input() {
  CompetitionSetup& c = cs();
  const std::int32_t button = g_menu_words.button[0];
  // The help button opens the screen's help in every area (and changes
  // nothing else).
  if (button == kMenuHelp) show_placement_help();
  int r = 0;
  switch (cur().area) {
    case kAreaGrid: r = setup_grid_area_input(button); break;
    case kAreaTable: {
      r = setup_table_area_input(button);
      if (r == 2) {
        SetupCursor& other = c.cursors[1 - (c.phase & 1)];
        cur().group = other.group;
        cur().index = other.index;
      }
      break;
    }
    case kAreaConfirm: return setup_confirm_row_input(button);
    default: return setup_users_row_input(button);
  }
  if (r == 2) {
    cur().area = kAreaConfirm;
    raise_focus();
    return 0;
  }
  return r;
}

void focus_info_text(char* out, std::size_t size) {
  out[0] = 0;
  std::int32_t owner = 0, team = -1;
  focused_team_and_owner(&owner, &team);
  const int area = cur().area;
  if (team < 0 || team == kSlotFree || team == kNoDrawSlot || area == kAreaConfirm || area == kAreaUsers) return;
  const char* name = team_name(static_cast<TeamId>(team), 0, 0);
  if (!name) name = "";
  if (owner < 1) {
    format_bank_text(out, size, "%s : %s", {format_str(text_or(kComputerText, "COM")), format_str(name)});
    return;
  }
  char who[64];
  format_bank_text(who, sizeof who, text_or(kOwnerFormat, "USER %d"), {format_int(owner)});
  char user[48] = {};
  if (owner <= kCompetitionUsers) wide_to_utf8(cs().users[owner - 1].name, user, sizeof user);
  if (user[0]) format_bank_text(out, size, "%s : %s (%s)", {format_str(who), format_str(name), format_str(user)});
  else format_bank_text(out, size, "%s : %s", {format_str(who), format_str(name)});
}

int placement_guides() {
  const CompetitionSetup& c = cs();
  enum : int { kGuidesSomePlaced = 9, kGuidesAllPlaced = 10, kGuidesPlacing = 11, kGuidesConfirm = 12, kGuidesPicking = 13 };
  const bool all = all_placed();
  if (c.phase == 1) {
    if (all || c.placed_this_turn != kTurnTeamChosen) return kGuidesPicking;
    return c.cursors[1].area == kAreaTable ? kGuidesPlacing : kGuidesPicking;
  }
  switch (c.cursors[0].area) {
    case kAreaGrid:
    case kAreaTable: return all ? kGuidesAllPlaced : c.placed > 0 ? kGuidesSomePlaced : kGuidesPlacing;
    case kAreaConfirm: return c.placed > 0 ? kGuidesConfirm : kGuidesPicking;
    default: return -1;
  }
}

namespace {

// The team grid's page pictures, asked of the menu pack once it is there;
// the front end gives its kept pictures back when it ends.
constexpr std::uint32_t kPagePictures[] = {20087, 20086, 20083, 20084, 20085, 20088, 20089,
                                           20090, 20091, 20092, 20093, 20094, 20095};
// The wide table's layout of this total: a front-end resource, queued
// here unless it was queued or loaded before, and brought to the front.
void queue_wide_layout() {
  if (!wide_table()) return;
  const auto key = static_cast<std::int32_t>(wide_layout_file());
  if (!find_layout_file(wide_layout_file()) && resource_ready(key) == kResourceNeverQueued)
    queue_resource(kQueuedLayoutFile, key, 0, nullptr);
  prioritise_resource(key);
}

void queue_page_pictures(SetupScreen& s) {
  if (s.pages_asked || !find_texture_pack(language_key_file(kMenuTextPack))) return;
  for (std::uint32_t picture : kPagePictures) register_kept_texture(kMenuTextPack, picture, 5);
  s.pages_asked = 1;
}

}  // namespace

void build_placement_screen() {
  SetupScreen& s = ss();
  s = SetupScreen{};
  CompetitionSetup& c = cs();
  if (!c.grid) c.grid = team_grid_create(0, 0, kGridX, kGridY, kGridDepth);
  init_competition_setup();
  fill_team_grid();
  // The set-up screen has no title band: its information line stands there.
  // The band is hidden, not freed: freeing it here leaves the grid's
  // emblems drawing other pictures (the settings screen shows it again on
  // the way back).
  menu_header_show(0);
  queue_page_pictures(s);
  queue_wide_layout();
  open_emblem_list();
  // The slot labels and emblems stand where their slots' parts put them.
  const float nowhere[3] = {0, 0, kSlotDepth};
  for (int k = 0; k < kSetupSlotLabels; ++k) {
    s.slot_labels[k] = create_text_label(1, nowhere, " ");
    if (s.slot_labels[k]) {
      set_text_visible(s.slot_labels[k], 0);
      set_text_format(s.slot_labels[k], kAlignLeft | kShrinkToFit);
    }
    EmblemSlotSpec spec;
    spec.slot = static_cast<std::uint8_t>(k);
    spec.kind = kSmallEmblemKind;
    spec.depth = static_cast<std::int32_t>(kSlotDepth);
    add_emblem_slot_sprite(spec);
  }
  EmblemSlotSpec focus;
  focus.slot = static_cast<std::uint8_t>(kFocusEmblemSlot);
  focus.kind = kSmallEmblemKind;
  focus.depth = static_cast<std::int32_t>(kSlotDepth);
  add_emblem_slot_sprite(focus);
  s.info = create_text_label(1, nowhere, " ");
  if (s.info) set_text_visible(s.info, 0);
  for (WindowFrame*& f : s.phase_frames) {
    f = frame_create(kPhaseFrameKind);
    frame_set_depth(f, kPhaseFrameDepth);
    frame_set_visible(f, 0);
  }
  g_setup_dressing = SetupDressing{};
  build_layout_parts(sd());
  show_region_picture(s);
  const float question_at[3] = {kGridX, kQuestionY, kSlotDepth};
  s.question = create_text_label(1, question_at, " ");
  if (s.question) set_text_visible(s.question, 0);
  raise_focus();
}

int owner_marker_set(int owner) {
  if (owner < 1 || owner > kCompetitionUsers) return -1;
  constexpr int kMarkers = static_cast<int>(std::size(kMarkerTable)) - 1;
  return kMarkerTable[1 + (owner - 1) % kMarkers];
}

int pointer_frame_part() {
  switch (cur().area) {
    case kAreaTable: return kPointerTablePart + (wide_table() ? 1 : 0);
    case kAreaGrid: return wide_table() ? kPointerWideGridPart[grid_on_teams() ? 1 : 0] : kPointerGridPart;
    default: return -1;
  }
}

bool focus_panel_shown(std::int32_t* team) {
  const int area = cur().area;
  *team = -1;
  if (area == kAreaConfirm || area == kAreaUsers || (area == kAreaTable && wide_table()))
    return !wide_table() && grid_on_teams();
  std::int32_t owner = 0, focused = -1;
  focused_team_and_owner(&owner, &focused);
  if (focused >= 0 && focused != kSlotFree && focused != kNoDrawSlot) *team = focused;
  return grid_on_teams();
}

std::uint32_t region_picture_texture(int region) {
  return region >= 0 && region < static_cast<int>(std::size(kRegionPictures)) ? kRegionPictures[region] : 0;
}

void phase_frames_shown(std::uint8_t shown[2]) {
  const CompetitionSetup& c = cs();
  const int area = c.cursors[c.phase & 1].area;
  const bool slot_chosen = c.placed_this_turn == kTurnSlotChosen;
  if (c.phase == 1) {
    if (area == kAreaTable || area == kAreaConfirm) {
      shown[1] = 1;
      if (slot_chosen) shown[0] = 1;
    } else if (area == kAreaGrid) {
      shown[0] = slot_chosen ? 1 : 0;
      shown[1] = 0;
    }
    return;
  }
  shown[0] = area == kAreaGrid ? 0 : 1;
  shown[1] = 0;
}

void draw_focus_info() {
  SetupScreen& s = ss();
  place_phase_frames();
  refresh_slots();
  place_pointer_frame();
  play_area_items();
  char info[160];
  focus_info_text(info, sizeof info);
  if (s.info) {
    set_text_string(s.info, info[0] ? info : " ");
    set_text_visible(s.info, info[0] ? 1 : 0);
  }
  s.focus_shown = info[0] != 0;
}

void draw_focus_panel() {
  SetupScreen& s = ss();
  show_region_picture(s);
  queue_page_pictures(s);
  update_focus_chart();
  draw_slot_emblems();
  draw_focus_emblem(s.focus_shown);
  const int guides = placement_guides();
  if (guides >= 0) set_screen_guides(guides);
}

void redraw_placement_screen() {
  SetupScreen& s = ss();
  // Items whose layout arrived since the last frame are made first, so that
  // this frame's redraw places the slots on them.
  build_layout_parts(sd());
  if (s.screen_flags & 1) draw_focus_info();
  draw_focus_panel();
  s.screen_flags = 0;
}

void release_placement_screen() {
  SetupScreen& s = ss();
  CompetitionSetup& c = cs();
  for (TextLabel*& l : s.slot_labels) {
    if (l) free_text_label(l);
    l = nullptr;
  }
  for (TextLabel** l : {&s.info, &s.question}) {
    if (*l) free_text_label(*l);
    *l = nullptr;
  }
  if (c.grid) team_grid_release(c.grid);
  c.grid = nullptr;
  for (WindowFrame*& f : s.phase_frames) {
    frame_release(f);
    f = nullptr;
  }
  free_layout_parts(sd());
  if (g_front_end.screen_result == 2) clear_menu_header();
  free_sprite_group(s.region_group);
  s.region_group = nullptr;
  s.region_picture = nullptr;
  close_emblem_list();
}
