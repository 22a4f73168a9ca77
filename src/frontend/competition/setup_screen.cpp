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
// The screen in console units (origin at the centre): the grid on the
// left under the information line, the placement table on the right in two
// columns, each slot an emblem with the team's name beside it.
constexpr float kGridX = -236, kGridY = -150, kGridDepth = 2000;
constexpr float kInfoX = -236, kInfoY = -176, kQuestionY = 100;
constexpr float kTableX[2] = {8, 132}, kTableTop = -168, kTableHeight = 340, kColumnWidth = 120;
constexpr float kSlotDepth = 2000;
// Emblem size of the slots: the large kind for halves of up to 16 teams,
// else the small; a row is the emblem and a two-unit gap.
constexpr int kLargeEmblemKind = 2, kSmallEmblemKind = 1;
constexpr float kLargeEmblem = 32, kSmallEmblem = 24, kRowGap = 2, kNameGap = 4;
// The generated emblem pictures are square and drawn whole.
constexpr float kEmblemAspect = 1.0f;
// The emblem box beside the information line shows the focused team.
constexpr int kFocusEmblemSlot = kSetupSlotLabels;
constexpr float kFocusEmblemSize = 14;
constexpr int kTextEntryPlace = 9;
// The card file that keeps the game's user name between starts.
constexpr const char* kUserNameFile = "/KV5USER/KV5USER";
constexpr const char* kUserNameFolder = "/KV5USER";
// The screen's layout: entry 10 of the language's menu bundle. Set 0 is the
// frame item (part 0 the information line, part 1 the panel's place, part 3
// with more than 16 teams in halves, part 4 the emblem box), set 15 the
// pointer item (parts 24..28), set 16 the confirm and users rows (parts 29
// and 30), sets 17.. the owner markers of users 1, 2, ... in turn.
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
constexpr float kPointerDepth = 1800, kMarkerDepth = 1950;
// An owner's marker stands at the right end of the slot's row, the name
// label running up to it.
constexpr float kMarkerSide = 10, kMarkerGap = 2;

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

void slot_row_text(const DrawSlot& s, char* out, std::size_t size) {
  if (s.team == kSlotFree) {
    format_bank_text(out, size, "-", {});
    return;
  }
  const char* name = team_name(static_cast<TeamId>(s.team), slot_name_form(cs().kind, cs().total), 0);
  if (s.owner >= 1 && s.owner <= kCompetitionUsers) {
    char user[48];
    wide_to_utf8(cs().users[s.owner - 1].name, user, sizeof user);
    if (user[0]) format_bank_text(out, size, "%s (%s)", {format_str(name ? name : ""), format_str(user)});
    else format_bank_text(out, size, "%s (%d)", {format_str(name ? name : ""), format_int(s.owner)});
  } else {
    format_bank_text(out, size, "%s", {format_str(name ? name : "")});
  }
}

// The emblem sprites take the part of the picture its size class names;
// the slots draw the whole picture, as the team grid does.
void show_whole_picture(int slot) {
  static constexpr float kWhole[12] = {0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1};
  if (Sprite* e = emblem_sprite(slot)) set_sprite_uv_fraction(e, kWhole);
}

// Where a slot stands: the first half of the groups in the left column, the
// rest in the right, rows in group order.
struct SlotPlace {
  float x, y, emblem;  // emblem: its height
  int kind;
};
SlotPlace slot_place(int group, int row) {
  const CompetitionSetup& c = cs();
  const int groups = kind_groups(c.kind), rows = kind_rows(c.kind);
  const int half = std::max(1, (groups + 1) / 2);
  int used_rows = 0;  // rows of one column that hold a slot
  for (int g = 0; g < half; ++g)
    for (int r = 0; r < rows; ++r)
      if (const DrawSlot* s = setup_slot(g, r); s && s->team != kNoDrawSlot) used_rows = g * rows + r + 1;
  const bool large = c.kind == kKindHalves && c.total <= 16;
  const float pitch = std::min((large ? kLargeEmblem : kSmallEmblem) + kRowGap, kTableHeight / static_cast<float>(std::max(1, used_rows)));
  const int column = group >= half ? 1 : 0;
  const int line = (group % half) * rows + row;
  return {kTableX[column], kTableTop + pitch * static_cast<float>(line), pitch - kRowGap,
          large ? kLargeEmblemKind : kSmallEmblemKind};
}

// Walks the table's filled slots in drawing order; each gets the next of the
// screen's label and emblem places. Returns the places used.
template <class Visit>
int for_each_shown_slot(Visit visit) {
  const CompetitionSetup& c = cs();
  int k = 0;
  for (int g = 0; g < kind_groups(c.kind); ++g)
    for (int r = 0; r < kind_rows(c.kind); ++r) {
      const DrawSlot* s = setup_slot(g, r);
      if (!s || s->team == kNoDrawSlot || k >= kSetupSlotLabels) continue;
      visit(g, r, *s, k++);
    }
  return k;
}

// A slot's name label: hidden for a free slot, else the team's name (and
// its owner's), in the focus colour while phase 0's cursor is on the slot
// or phase 1 holds it.
void draw_slot_name(TextLabel* l, int g, int r, const DrawSlot& slot) {
  if (!l) return;
  const CompetitionSetup& c = cs();
  const SlotPlace at = slot_place(g, r);
  const float width = at.emblem * kEmblemAspect;
  set_text_position(l, at.x + width + kNameGap, at.y + at.emblem / 2 - 6);
  set_text_size(l, kColumnWidth - width - kNameGap, 14);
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
  int k = for_each_shown_slot([](int g, int r, const DrawSlot& s, int slot) {
      if (s.team == kSlotFree) {
        show_emblem_sprite(slot, 0);
        return;
      }
      const SlotPlace at = slot_place(g, r);
      set_emblem_sprite_team(slot, at.kind, s.team, 1);
      show_whole_picture(slot);
      if (Sprite* e = emblem_sprite(slot)) {
        const float p[4] = {at.x, at.y, 0, 0};
        set_sprite_position(e, p);
      }
      set_emblem_sprite_size(slot, at.emblem * kEmblemAspect, at.emblem);
    });
  for (; k < kSetupSlotLabels; ++k) show_emblem_sprite(k, 0);
}

// The emblem box: the focused team's emblem while the information line
// shows it.
void draw_focus_emblem(bool shown) {
  std::int32_t owner = 0, team = -1;
  focused_team_and_owner(&owner, &team);
  if (shown && team >= 0 && team != kSlotFree && team != kNoDrawSlot) {
    const float* box = g_setup_dressing.emblem_box;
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
      const DrawSlot* slot = setup_slot(at.group, at.index);
      if (slot && slot->team != kNoDrawSlot) {
        const SlotPlace p = slot_place(at.group, at.index);
        const float r[4] = {p.x - kPhaseFrameMargin, p.y - kPhaseFrameMargin, kColumnWidth + 2 * kPhaseFrameMargin,
                            p.emblem + 2 * kPhaseFrameMargin};
        std::copy(std::begin(r), std::end(r), std::begin(rect));
        placed = true;
      }
    } else if ((at.area == kAreaConfirm || at.area == kAreaUsers) && sd().rows_item) {
      item_part_rect(sd().rows_item, rect, at.area == kAreaConfirm ? kConfirmRowPart : kUsersRowPart);
      placed = rect[2] > 0 && rect[3] > 0;
    }
    const bool shown = s.phase_frame_shown[k] && placed;
    if (shown) frame_set_rect(f, rect);
    frame_set_visible(f, shown ? 1 : 0);
  }
}

// Kind 0 with more than 16 teams: the wide table (the grid's page and the
// pointer's places differ).
bool wide_table() { return cs().kind == kKindHalves && cs().total > 16; }

// The owner marker of table place k: freed for the computer, made again
// from the owner's set when the owner changed, and placed at the right end
// of the slot's row.
void place_owner_marker(int k, std::int32_t owner, const SlotPlace* at) {
  SetupDressing& s = sd();
  LayoutInstance*& m = s.owner_markers[k];
  const int set = at ? owner_marker_set(owner) : -1;
  if (set < 0 || !s.layout) {
    m = free_layout_item(m);
    s.marker_owner[k] = 0;
    return;
  }
  if (!m || s.marker_owner[k] != owner) {
    m = free_layout_item(m);
    m = create_layout_item(s.layout, set, 0, 0, 0, 1);
    s.marker_owner[k] = owner;
  }
  const float pos[4] = {at->x + kColumnWidth - kMarkerSide, at->y + (at->emblem - kMarkerSide) / 2, kMarkerDepth, 0};
  set_item_position(m, pos);
  set_item_visible(m, 1);
}

// The table's slots: each shown slot's name label and owner marker; the
// places past the last shown slot hide theirs.
void refresh_slots() {
  int k = for_each_shown_slot([](int g, int r, const DrawSlot& slot, int place) {
      draw_slot_name(ss().slot_labels[place], g, r, slot);
      const SlotPlace at = slot_place(g, r);
      place_owner_marker(place, slot.team == kSlotFree ? 0 : slot.owner, &at);
    });
  for (; k < kSetupSlotLabels; ++k) {
    if (ss().slot_labels[k]) set_text_visible(ss().slot_labels[k], 0);
    place_owner_marker(k, 0, nullptr);
  }
}

// The pointer frame round the area the current phase's cursor is in.
void place_pointer_frame() {
  SetupDressing& s = sd();
  if (!s.pointer) return;
  const int part = pointer_frame_part();
  float rect[4] = {};
  const bool shown = part >= 0 && s.pointer_item;
  if (shown) {
    item_part_rect(s.pointer_item, rect, part);
    frame_set_rect(s.pointer, rect);
  }
  frame_set_visible(s.pointer, shown ? 1 : 0);
  s.pointer_shown = shown ? 1 : 0;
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
  s.panel_shown = shown ? 1 : 0;
  update_team_chart(s.panel);
}

// The layout's items, the pointer frame and the panel, once the menu bundle
// holds the layout (it may still be on its way when the screen opens).
void build_layout_parts(SetupDressing& s) {
  if (s.layout) return;
  s.layout = load_layout(language_bundle_key(kSetupLayoutEntry));
  if (!s.layout) return;
  s.frame_item = create_layout_item(s.layout, kFrameItemSet, 0, 0, 0, 1);
  s.pointer_item = create_layout_item(s.layout, kPointerItemSet, 0, 0, 0, 1);
  s.rows_item = create_layout_item(s.layout, kRowsItemSet, 0, 0, 0, 1);
  for (int k = 0; k < 2; ++k) s.row_labels[k] = create_part_label(s.rows_item, kRowCaptionParts[k]);
  // The information line at the frame item's part 0, the emblem box at its
  // part 4 (its size).
  if (s.frame_item) {
    float rect[4] = {};
    item_part_rect(s.frame_item, rect, kInfoLinePart);
    if (TextLabel* info = ss().info; info && rect[2] > 0 && rect[3] > 0) {
      set_text_position(info, rect[0], rect[1]);
      set_text_size(info, rect[2], rect[3]);
      set_text_depth(info, item_part_depth(s.frame_item, kInfoLinePart));
    }
    item_part_rect(s.frame_item, rect, kEmblemBoxPart);
    if (rect[2] > 0 && rect[3] > 0) std::copy(std::begin(rect), std::end(rect), std::begin(s.emblem_box));
  }
  s.pointer = frame_create(kPointerFrameKind);
  frame_set_depth(s.pointer, kPointerDepth);
  frame_set_visible(s.pointer, 0);
  s.panel = create_team_chart();
  if (s.panel && s.frame_item) {
    const int part = wide_table() ? kWidePanelPart : kPanelPart;
    float rect[4] = {};
    item_part_rect(s.frame_item, rect, part);
    const float at[4] = {rect[0], rect[1], item_part_depth(s.frame_item, part), 1};
    set_team_chart_depth(s.panel, at[2]);
    move_team_chart(s.panel, at);
    show_team_chart(s.panel, 0);
  }
  raise_focus();
}

void free_layout_parts(SetupDressing& s) {
  for (LayoutInstance*& m : s.owner_markers) m = free_layout_item(m);
  s.frame_item = free_layout_item(s.frame_item);
  s.pointer_item = free_layout_item(s.pointer_item);
  // The rows' captions go with their item.
  s.rows_item = free_layout_item(s.rows_item);
  for (LayoutItem*& l : s.row_labels) l = nullptr;
  if (s.pointer) frame_release(s.pointer);
  s.pointer = nullptr;
  free_team_chart(s.panel);
  s.panel = nullptr;
  s.layout = nullptr;
}

// The region picture: kinds 0 and 1 show the picture of the committed
// region row's value, whole, under the grid.
constexpr std::uint32_t kRegionPictures[6] = {20267, 20266, 20268, 20264, 20265, 20263};
constexpr float kRegionRect[4] = {-254, 124, 64, 32};
constexpr float kRegionDepth = 2000;

// Asked for once the menu pack is there (it may still be on its way when
// the screen opens), then shown once the picture is registered.
void show_region_picture(SetupScreen& s) {
  const CompetitionSetup& c = cs();
  if (s.region_picture || (c.kind != kKindHalves && c.kind != kKindGroups)) return;
  const std::uint32_t texture = region_picture_texture(committed_region());
  if (!texture) return;
  if (!s.region_asked) {
    if (!find_texture_pack(language_key_file(kMenuTextPack))) return;
    register_kept_texture(kMenuTextPack, texture, 5);
    s.region_asked = 1;
  }
  RegisteredTexture* image = find_texture(texture);
  if (!image) return;
  s.region_group = create_sprite_group();
  set_group_draw_mode(s.region_group, kDrawTextured);
  set_group_depth(s.region_group, kRegionDepth);
  s.region_picture = add_sprite(s.region_group);
  static constexpr float kWhole[12] = {0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1};
  set_sprite_texture(s.region_picture, image);
  set_sprite_uv_fraction(s.region_picture, kWhole);
  const float at[4] = {kRegionRect[0], kRegionRect[1], 0, 0};
  set_sprite_position(s.region_picture, at);
  set_sprite_rect(s.region_picture, 0, 0, kRegionRect[2], kRegionRect[3]);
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
  open_emblem_list();
  for (int k = 0; k < kSetupSlotLabels; ++k) {
    const float p[3] = {kTableX[0], kTableTop, kSlotDepth};
    s.slot_labels[k] = create_text_label(1, p, " ");
    if (s.slot_labels[k]) {
      set_text_visible(s.slot_labels[k], 0);
      set_text_format(s.slot_labels[k], kAlignLeft | kShrinkToFit);
    }
    EmblemSlotSpec spec;
    spec.slot = static_cast<std::uint8_t>(k);
    spec.kind = kSmallEmblemKind;
    spec.x = static_cast<std::int16_t>(kTableX[0]);
    spec.y = static_cast<std::int16_t>(kTableTop);
    spec.depth = static_cast<std::int32_t>(kSlotDepth);
    add_emblem_slot_sprite(spec);
  }
  EmblemSlotSpec focus;
  focus.slot = static_cast<std::uint8_t>(kFocusEmblemSlot);
  focus.kind = kSmallEmblemKind;
  focus.x = static_cast<std::int16_t>(kInfoX);
  focus.y = static_cast<std::int16_t>(kInfoY);
  focus.depth = static_cast<std::int32_t>(kSlotDepth);
  add_emblem_slot_sprite(focus);
  const float info_at[3] = {kInfoX + kFocusEmblemSize * kEmblemAspect + kNameGap, kInfoY, kSlotDepth};
  s.info = create_text_label(1, info_at, " ");
  for (WindowFrame*& f : s.phase_frames) {
    f = frame_create(kPhaseFrameKind);
    frame_set_depth(f, kPhaseFrameDepth);
    frame_set_visible(f, 0);
  }
  show_region_picture(s);
  g_setup_dressing = SetupDressing{};
  const float box[4] = {kInfoX, kInfoY, kFocusEmblemSize * kEmblemAspect, kFocusEmblemSize};
  std::copy(std::begin(box), std::end(box), std::begin(sd().emblem_box));
  build_layout_parts(sd());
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
  build_layout_parts(sd());
  update_focus_chart();
  draw_slot_emblems();
  draw_focus_emblem(s.focus_shown);
  const int guides = placement_guides();
  if (guides >= 0) set_screen_guides(guides);
}

void redraw_placement_screen() {
  SetupScreen& s = ss();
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
