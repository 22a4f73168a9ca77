/*
 * Runs the team selection, the kit selection and the match settings, called once a frame until
 * they return a result other than 0: 1 for back, 2 for accept. run_screen gives them a common
 * course of opening, waiting for the fade, reading input, covering and closing, while the state
 * between frames stays in the three globals below. The chosen teams pass on through g_match_teams,
 * the kits through g_kit_choice, and accepted settings through the option blocks and
 * g_match_settings. The team grids outlive their own screen, staying behind the kits until those
 * are accepted or the teams are left.
 */
#include "frontend/match_screens.h"

#include <algorithm>
#include <cstdio>

#include "frontend/frontend.h"
#include "frontend/list_screen.h"
#include "frontend/mode5_settings.h"
#include "frontend/option_screens.h"
#include "frontend/pad_bindings.h"
#include "frontend/resource_queue.h"
#include "frontend/screen_dressing.h"
#include "frontend/side_select.h"
#include "frontend/team_grids.h"
#include "frontend/unlocks.h"
#include "match/core/team_data.h"
#include "modes/team_database.h"
#include "modes/kit_clash.h"
#include "modes/team_records.h"
#include "modes/game_data.h"
#include "modes/match_officials.h"
#include "modes/match_settings_prep.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/layouts.h"
#include "ui2d/list_box.h"
#include "ui2d/screen_cover.h"
#include "ui2d/sprites.h"
#include "ui2d/state_nodes.h"
#include "ui2d/text_banks.h"
#include "core/memory_area.h"
#include "ui2d/textures_2d.h"
#include "frontend/layout_items.h"
#include "modes/team_kit_textures.h"

TeamSelection g_team_selection;
KitSelection g_kit_selection;
MatchSettingsScreen g_match_settings_screen;

namespace {

ListScreen g_face;

// A pad number outside the menu controllers reads as no input, so callers need not test it.
std::int32_t dir(int pad) { return pad >= 0 && pad < kMenuControllers ? g_menu_words.dir[pad] : 0; }
std::int32_t button(int pad) { return pad >= 0 && pad < kMenuControllers ? g_menu_words.button[pad] : 0; }
// Left wins when both directions are held; vertical does the same with up.
int horizontal(int pad) { return (dir(pad) & kMenuLeft) ? -1 : (dir(pad) & kMenuRight) ? 1 : 0; }
int vertical(int pad) { return (dir(pad) & kMenuUp) ? -1 : (dir(pad) & kMenuDown) ? 1 : 0; }
bool both_human() { return g_side_select.human_sides == 3; }
// The second remainder handles negative steps: -1 of 4 gives -1 + 4 = 3, while 4 of 4 gives 0.
int wrap(int v, int n) { return ((v % n) + n) % n; }

// A missing or empty name is shown as a question mark.
const char* team_text(int id) {
  const char* name = team_name(static_cast<TeamId>(id), 0, 1);
  return name && *name ? name : "?";
}

// ---- team selection ----

int team_selection_input() {
  TeamGrids& t = g_team_grids;
  int r;
  // In mode 2 both sides choose at the same time. Side 1 is read first, and side 0 only when side
  // 1 gave no result, so one frame yields one result. In the other modes a single side has the
  // turn.
  if (t.grid_mode == 2) {
    r = team_grid_side_input(1);
    if (r == 0) r = team_grid_side_input(0);
  } else {
    r = team_grid_turn_input(t.grid_mode);
  }
  redraw_team_grids();
  return r;
}

// ---- kit selection ----

constexpr std::uint8_t kOneChooserBytes[4][2] = {{0, 0}, {0, kSecondKit}, {kSecondKit, 0}, {kSecondKit, kSecondKit}};

void write_kit_choice() {
  KitSelection& k = g_kit_selection;
  std::uint8_t* bytes = g_kit_choice.choice;
  if (k.two_choosers) {
    for (int side = 0; side < 2; ++side) bytes[side] = k.choice[side] ? kSecondKit : 0;
  } else {
    bytes[0] = kOneChooserBytes[k.choice[0]][0];
    bytes[1] = kOneChooserBytes[k.choice[0]][1];
  }
}

// The kit screen's layout, by text language: entry 6 of the menu bundle.
constexpr int kKitLayoutEntry = 6;
constexpr int kKitPointFirst = 9;     // home 9..12, away 13..16
constexpr int kKitNameText = 20, kKitLabelText = 22, kKitPartText = 24;
constexpr std::uint32_t kFirstKitText = 0x6B0005, kSecondKitText = 0x6B0006;
// The part list at layout point 2 (a list box with arrows), the screen's
// texture of the menu pack, and the background pack it waits for.
constexpr int kKitListPoint = 2, kKitListKind = 3;
constexpr std::uint32_t kKitScreenTexture = 20016;
constexpr float kKitStateDepths[2] = {750.0f, 746.0f};
constexpr int kKitTextureFlag = 5;
constexpr int kKitResourceKey = 82;
constexpr float kKitSpriteDepth = 200.0f;
constexpr std::uint8_t kLabelWhite[4] = {255, 255, 255, 255};
constexpr std::uint8_t kLabelGrey[4] = {150, 150, 160, 255};
constexpr std::uint8_t kLabelGold[4] = {250, 200, 60, 255};
constexpr std::uint32_t kNoKitColour = 0xFF808080u;  // grey where a kit gives no colour

// The side whose parts are edited, -1 when none is.
int edited_side_of(int side) {
  // With one chooser only slot 0 of side_mode is in use, and edited_side says which team it works
  // on.
  const KitSelection& k = g_kit_selection;
  if (k.two_choosers) return k.side_mode[side] == 1 ? side : -1;
  return k.side_mode[0] == 1 && k.edited_side == side ? side : -1;
}

// A part's colour of the side's team in kit set `second` (0 first, 1 second):
// slot 0 shirt, 1 its trim, 5 shorts, 9 socks; kit entries 1 and 3 are the
// outfield kits, 0 and 2 the goalkeeper's.
std::uint32_t kit_part_colour(int side, bool second, int slot, bool keeper = false) {
  std::uint32_t c = kNoKitColour;
  // The entry is 2 for the second set plus 1 for an outfield kit: second outfield kit 3, first
  // goalkeeper kit 0. c holds grey beforehand and keeps it if nothing is written.
  kit_colours(&c, g_match_teams.ids[side], (second ? 2 : 0) + (keeper ? 0 : 1), slot, 0);
  // Forces full alpha, whatever the kit data holds there.
  return c | 0xFF000000u;
}

void colour_sprite(Sprite* s, std::uint32_t c) {
  const std::uint8_t rgba[4] = {static_cast<std::uint8_t>(rgba_channel(c, 0)), static_cast<std::uint8_t>(rgba_channel(c, 1)),
                                static_cast<std::uint8_t>(rgba_channel(c, 2)), 255};
  set_sprite_colour(s, rgba);
}

Sprite* kit_sprite(SpriteGroup* group) {
  Sprite* s = add_sprite(group);
  set_sprite_texture(s, find_texture(kInterfaceSheetTexture));
  // A patch of 1 by 1 is enough, since the sprites are flat areas that colour_sprite tints.
  set_sprite_uv_rect(s, 121, 125, 1, 1);
  set_sprite_visible(s, 1);
  return s;
}

// The kit picture of a side at its four layout points.
void create_kit_picture(int side) {
  KitSelection& k = g_kit_selection;
  for (int g = 0; g < kKitPictureGroups; ++g) {
    float r[4] = {};
    // The layout has four points for each side in a row, so group 2 of the away side lies at 9 + 4
    // + 2 = 15.
    item_part_rect(k.panel, r, kKitPointFirst + 4 * side + g);
    SpriteGroup* group = create_sprite_group();
    set_group_depth(group, kKitSpriteDepth);
    set_group_draw_mode(group, 3);
    set_group_visible(group, 1);
    k.picture[side][g] = group;
    if (g == 0) {
      // Body, sleeves, collar and a band across the chest.
      const float sleeve = r[2] * 0.2f;
      // colour_kit_picture relies on this order: 0..2 take the shirt colour, 3 and 4 the trim.
      // With a point 100 wide the sleeves are 20 each, the body 60 between them, and the collar 20
      // wide starting at 40.
      const float rects[kKitShirtSprites][4] = {{r[0] + sleeve, r[1], r[2] - 2 * sleeve, r[3]},
                                                {r[0], r[1] + 2, sleeve, r[3] * 0.45f},
                                                {r[0] + r[2] - sleeve, r[1] + 2, sleeve, r[3] * 0.45f},
                                                {r[0] + r[2] * 0.4f, r[1], r[2] * 0.2f, 5},
                                                {r[0] + sleeve, r[1] + r[3] * 0.42f, r[2] - 2 * sleeve, 6}};
      for (int i = 0; i < kKitShirtSprites; ++i) {
        k.shirt[side][i] = kit_sprite(group);
        set_sprite_rect(k.shirt[side][i], rects[i][0], rects[i][1], rects[i][2], rects[i][3]);
      }
    } else {
      // Groups 1..3 are one sprite each and fill the whole point: shorts, socks and the
      // goalkeeper's shirt. piece[side][0] stays null, as group 0 uses the shirt array.
      k.piece[side][g] = kit_sprite(group);
      set_sprite_rect(k.piece[side][g], r[0], r[1], r[2], r[3]);
    }
  }
}

void colour_kit_picture(int side) {
  KitSelection& k = g_kit_selection;
  // No sprites exist before create_kit_picture has run.
  if (!k.shirt[side][0]) return;
  const std::uint8_t b = g_kit_choice.choice[side];
  // The kit byte has one bit per part: 1 shirt, 2 shorts, 4 socks. A byte of 5 means second shirt
  // and socks with the first shorts.
  const bool shirt2 = (b & 1) != 0, shorts2 = (b & 2) != 0, socks2 = (b & 4) != 0;
  const std::uint32_t shirt = kit_part_colour(side, shirt2, 0), trim = kit_part_colour(side, shirt2, 1);
  colour_sprite(k.shirt[side][0], shirt);
  colour_sprite(k.shirt[side][1], shirt);
  colour_sprite(k.shirt[side][2], shirt);
  colour_sprite(k.shirt[side][3], trim);
  colour_sprite(k.shirt[side][4], trim);
  colour_sprite(k.piece[side][1], kit_part_colour(side, shorts2, 5));
  colour_sprite(k.piece[side][2], kit_part_colour(side, socks2, 9));
  // The goalkeeper has no bit of his own and follows the shirt's.
  colour_sprite(k.piece[side][3], kit_part_colour(side, shirt2, 0, true));
}

// Whether the side wears its second kit by the screen's choice value.
bool side_second_kit(int side) {
  // For one chooser this reads the same 0..3 value as kOneChooserBytes: home is second from 2 up,
  // away is second when the value is odd. So 1 means home first, away second.
  const KitSelection& k = g_kit_selection;
  if (k.two_choosers) return k.choice[side] != 0;
  return side == 0 ? k.choice[0] >= 2 : (k.choice[0] & 1) != 0;
}

void kit_selection_redraw() {
  KitSelection& k = g_kit_selection;
  // The strength chart of the grids behind the kits moves on every frame.
  if (in_front_end_mode()) update_team_grids_chart();
  // Labels and colours are rebuilt only after redraw was set, by a key press or by opening.
  // Without a panel there is nothing to write to, and the flag stays set.
  if (!k.redraw || !k.panel) return;
  k.redraw = 0;
  for (int side = 0; side < 2; ++side) {
    const int edited = edited_side_of(side);
    const std::uint8_t b = g_kit_choice.choice[side];
    const char* kit = text_of(side_second_kit(side) ? kSecondKitText : kFirstKitText);
    char line[kListScreenText];
    // The arrows say which side's choice the left and right keys change.
    if (edited < 0) std::snprintf(line, sizeof line, "< %s >", kit ? kit : "");
    else std::snprintf(line, sizeof line, "%s", kit ? kit : "");
    set_label_string(k.kit_label[side], line);
    set_label_string(k.name_label[side], team_text(g_match_teams.ids[side]));
    // With one chooser both sides share the cursor of slot 0, but only the edited side shows it in
    // gold.
    const int cursor = k.two_choosers ? k.part_cursor[side] : k.part_cursor[0];
    for (int part = 0; part < 3; ++part) {
      LayoutItem* l = k.part_label[side][part];
      const char* name = text_of(0x6B0007u + static_cast<std::uint32_t>(part));
      // Each part's label ends in the number of the kit it comes from, 1 or 2, read from its bit.
      std::snprintf(line, sizeof line, "%s %d", name ? name : "", (b >> part) & 1 ? 2 : 1);
      set_label_string(l, line);
      set_label_colour(l, edited >= 0 && part == cursor ? kLabelGold : edited >= 0 ? kLabelWhite : kLabelGrey);
    }
    colour_kit_picture(side);
  }
  // The part list: shown while a side edits its parts, on the kit the
  // part under the cursor comes from.
  int edited = -1, cursor = 0;
  // One list serves both sides, so the search stops at the first side that is editing; side 0 has
  // precedence when both are.
  for (int side = 0; side < 2 && edited < 0; ++side)
    if (edited_side_of(side) >= 0) {
      edited = edited_side_of(side);
      cursor = k.two_choosers ? k.part_cursor[side] : k.part_cursor[0];
    }
  list_box_show(k.part_list, edited >= 0);
  if (edited >= 0) {
    // Exactly one of the two lines is marked, depending on the bit of the part under the cursor.
    const bool second = (g_kit_choice.choice[edited] >> cursor) & 1;
    list_box_set_line(k.part_list, 0, !second);
    list_box_set_line(k.part_list, 1, second);
  }
}

void free_kit_picture() {
  KitSelection& k = g_kit_selection;
  for (int side = 0; side < 2; ++side) {
    for (int g = 0; g < kKitPictureGroups; ++g) {
      free_sprite_group(k.picture[side][g]);
      k.picture[side][g] = nullptr;
      // The sprites belong to their group, so only the pointers are cleared here and for the shirt
      // below.
      k.piece[side][g] = nullptr;
    }
    for (Sprite*& s : k.shirt[side]) s = nullptr;
    k.name_label[side] = free_part_label(k.name_label[side]);
    k.kit_label[side] = free_part_label(k.kit_label[side]);
    for (LayoutItem*& l : k.part_label[side]) l = free_part_label(l);
  }
  list_box_release(k.part_list);
  k.part_list = nullptr;
  free_state_pair(k.state_pair);
  k.state_pair = nullptr;
  // The panel goes last, after the labels that were attached to its parts.
  k.panel = free_layout_item(k.panel);
}

// Team 53 cannot have its parts edited. The id is resolved first, so other ids that resolve to 53
// are covered too.
bool kit_editable(int side) { return resolve_team_id(g_match_teams.ids[side]) != 53; }

// One side's input (side 1 only with two choosers).
int kit_side_input(int side) {
  // One frame of input in one of two modes: with side_mode 0 left and right change the whole kit,
  // with 1 the keys work on single parts. A result can come only from the first mode; part editing
  // returns 0 throughout. With one chooser slot 0 and the first pad serve both teams.
  KitSelection& k = g_kit_selection;
  const int pad = g_side_menu_pad[k.two_choosers ? side : 0];
  const int slot = k.two_choosers ? side : 0;
  if (k.side_mode[slot] == 0) {
    if (const int h = horizontal(pad)) {
      SD_call(kSoundMenuCursor);
      // Two choosers switch between 0 and 1. In play mode 5 both sides are the same team, so the
      // choice goes between 1 and 2, where their kits differ. Otherwise it runs round 0..3.
      if (k.two_choosers) k.choice[side] = wrap(k.choice[side] + h, 2);
      else if (g_match_settings.play_mode == 5) k.choice[0] = k.choice[0] == 1 ? 2 : 1;
      else k.choice[0] = wrap(k.choice[0] + h, 4);
      write_kit_choice();
    }
    // Accepting is left to side 0. Side 1 can go back or edit but not decide for both.
    if (button(pad) == kMenuDecide && side == 0) {
      SD_call(kSoundMenuDecide);
      return 2;
    }
    if (button(pad) == kMenuBack) {
      SD_call(kSoundMenuBack);
      return 1;
    }
    if (button(pad) == kMenuEdit) {
      int target = -1;
      // With two choosers a side can edit only its own team. A single chooser starts on the first
      // team that allows editing, and with none target stays -1 and the button does nothing.
      if (k.two_choosers) target = kit_editable(side) ? side : -1;
      else target = kit_editable(0) ? 0 : kit_editable(1) ? 1 : -1;
      if (target >= 0) {
        SD_call(kSoundMenuDecide);
        k.side_mode[slot] = 1;
        k.part_cursor[slot] = 0;
        if (!k.two_choosers) k.edited_side = target;
      }
    }
    return 0;
  }
  if (const int v = vertical(pad)) {
    SD_call(kSoundMenuCursor);
    k.part_cursor[slot] = wrap(k.part_cursor[slot] + v, 3);
  }
  if (horizontal(pad)) {
    SD_call(kSoundMenuValue);
    const int edited = k.two_choosers ? side : k.edited_side;
    // Left and right do the same, as a part has just two kits to switch between. With the cursor
    // on part 1 a byte of 1 becomes 3 and the next press makes it 1 again.
    g_kit_choice.choice[edited] ^= static_cast<std::uint8_t>(1u << k.part_cursor[slot]);
  }
  const std::int32_t b = button(pad);
  // Part changes take effect at once, so the three buttons that leave this mode all keep them and
  // differ only in sound.
  if (b == kMenuDecide || b == kMenuEdit) {
    SD_call(kSoundMenuDecide);
    k.side_mode[slot] = 0;
  } else if (b == kMenuBack) {
    SD_call(kSoundMenuBack);
    k.side_mode[slot] = 0;
  } else if (!k.two_choosers && ((b == 0x100 && k.edited_side == 1) || (b == 0x200 && k.edited_side == 0))) {
    // A single chooser moves between the teams with 0x100 to side 0 and 0x200 to side 1, if the
    // other team allows editing. The part cursor stays where it is.
    const int other = 1 - k.edited_side;
    if (kit_editable(other)) {
      k.edited_side = other;
      SD_call(kSoundMenuCursor);
    }
  }
  return 0;
}

void kit_selection_open() {
  KitSelection& k = g_kit_selection;
  // Entered again by backing out of the match settings: the grids were
  // released with the kits' accept and are built again behind the kits.
  if (!g_team_grids.grid[0]) {
    switch_team_grid_display(2);
    switch_team_grid_display(1);
  }
  show_menu_header(0x20085);
  // Has to run before the kit bytes are read below, because the screen takes its starting choice
  // from them.
  resolve_kit_clash();
  const TeamId home = g_match_teams.ids[0], away = g_match_teams.ids[1];
  // These two pairings start with the away side in its first kit, in this order of home and away
  // only. It comes after the clash check so that it has the last word.
  if ((home == 27 && away == 26) || (home == 6 && away == 27)) g_kit_choice.choice[1] = 0;
  k.two_choosers = both_human() ? 1 : 0;
  const std::uint8_t* bytes = g_kit_choice.choice;
  if (k.two_choosers) {
    // A mixed byte counts as the second kit here, since it is not 0.
    for (int side = 0; side < 2; ++side) k.choice[side] = bytes[side] != 0;
  } else {
    // The reverse of kOneChooserBytes: first home kit and second away kit give 0 + 1 = 1, both
    // second give 2 + 1 = 3. A mixed byte counts as the first kit.
    k.choice[0] = (bytes[0] == 0 ? 0 : bytes[0] == kSecondKit ? 2 : 0) + (bytes[1] == kSecondKit ? 1 : 0);
  }
  k.side_mode[0] = k.side_mode[1] = 0;
  k.edited_side = 0;
  k.panel = create_layout_item(load_layout(language_bundle_key(kKitLayoutEntry)), 0, 0, 0, 0, 1);
  for (int side = 0; side < 2; ++side) {
    // Attached with an empty text; kit_selection_redraw writes the team's name at the end of the
    // opening.
    k.name_label[side] = attach_part_label_by_key(k.panel, kKitNameText + side, "");
    k.kit_label[side] = create_part_label(k.panel, kKitLabelText + side);
    for (int part = 0; part < 3; ++part) k.part_label[side][part] = create_part_label(k.panel, kKitPartText + 3 * side + part);
    create_kit_picture(side);
  }
  float point[4] = {};
  item_part_rect(k.panel, point, kKitListPoint);
  k.part_list = list_box_create(kKitListKind, point);
  list_box_set_depth(k.part_list, kKitSpriteDepth - 10.0f);
  for (int line = 0; line < 2; ++line) list_box_set_text(k.part_list, line, text_of(line ? kSecondKitText : kFirstKitText));
  // Released again in kit_selection_close under the same condition, so the two must stay matched.
  if (in_front_end_mode()) register_pack_texture(kMenuTextPack, kKitScreenTexture, kKitTextureFlag);
  free_state_pair(k.state_pair);
  k.state_pair = create_state_pair(kKitStateDepths[0], kKitStateDepths[1]);
  // When both teams are team 53 there is nothing to edit, and the other set of key guides is
  // shown.
  set_screen_guides(resolve_team_id(home) == 53 && resolve_team_id(away) == 53 ? 2 : 19);
  // Without the flag the call below would return before writing the labels.
  k.redraw = 1;
  kit_selection_redraw();
}

void kit_selection_close(int result) {
  free_kit_picture();
  KitSelection& k = g_kit_selection;
  if (in_front_end_mode()) {
    release_pack_texture(kMenuTextPack, kKitScreenTexture);
    // Mirrors the loading in kit_selection_screen: two equal teams share one pack, which is freed
    // once. packs_requested keeps packs that were not loaded from being freed.
    for (int side = 0; side < 2 && k.packs_requested; ++side)
      if (side == 0 || g_match_teams.ids[1] != g_match_teams.ids[0]) free_team_texture_pack(g_match_teams.ids[side]);
  }
  k.packs_requested = 0;
  // After accept the grids go; after back the team selection takes them up again.
  if (result == 2) release_team_grids();
}

// ---- match settings ----


// Default, minimum, maximum and wrap of rows 0..20.
struct RowTemplate {
  // A stored option is brought into min..max before it is used, and both limits are copied into
  // the row.
  std::int16_t value, min, max;
  std::uint8_t wraps;
};
// Indexed by setting row, not by list record; the limits matter for all rows, while the values of
// rows 2..20 are replaced from kFixedValues.
constexpr RowTemplate kRowTemplate[kMatchSettingRows] = {
    {0, 0, 0, 0}, {1, 0, 1, 1}, {2, 0, 4, 0}, {0, 0, 3, 1}, {1, 0, 1, 1}, {0, 0, 7, 1}, {1, 0, 1, 1},
    {10, 0, 10, 1}, {1, 0, 5, 1}, {2, 0, 2, 1}, {2, 0, 2, 1}, {3, 0, 3, 1}, {36, 0, 35, 1}, {1, 0, 1, 1},
    {0, 0, 8, 1}, {0, 0, 1, 1}, {0, 0, 5, 0}, {0, 0, 5, 0}, {0, 0, 2, 1}, {4, 0, 4, 1}, {4, 0, 4, 1}};
// The fixed values of rows 2..20 an ordinary match opens with.
constexpr std::int16_t kFixedValues[kMatchSettingRows - 2] = {2, 0, 0, 3, 1, 4, 0, 0, 0, 0, 26, 1, 0, 0, 0, 0, 0, 3, 3};
// Where rows 1..20 are stored: game option n, or view option n (+100).
constexpr int kRowOption[kMatchSettingRows] = {-1, 15, 1, 6, 7, 5, 2, 16, 0, 8, 9, 10, 13, 100, 101, 102, 3, 4, 14, 11, 12};
// The referee row's official preset rows by value (the last: random).
constexpr std::uint8_t kRefereePresets[11] = {0, 10, 20, 30, 39, 49, 69, 72, 74, 78, 4};

// Captions by page (13 a page; the second page holds rows 13..20) and the
// value texts by list record.
constexpr std::uint32_t kCaptions[2 * kOptionRowsPerPage] = {
    0x200DF, 0x20011, 0x200AB, 0x200AD, 0x20019, 0x20017, 0x20056, 0x2000A, 0x20057, 0x20054, 0x20007, 0x20022, 0,
    0x20021, 0x12C0030, 0x12C0031, 0x200A9, 0x200AA, 0x2002D, 0x200B0, 0x200B1, 0, 0, 0, 0, 0};
// In these lists the row's value is the index, so a list needs as many texts as its row has
// values.
constexpr std::uint32_t kOnOff[2] = {0x6C000B, 0x6C000A};
constexpr std::uint32_t kTitle[2] = {0x200E3, 0x200E4};
constexpr std::uint32_t kSkill[5] = {0x12C0024, 0x12C0025, 0x12C0026, 0x12C0027, 0x12C0028};
constexpr std::uint32_t kFouls[4] = {0x6C000B, 0x6C000A, 0x200AF, 0x200AE};
constexpr std::uint32_t kTieBreak[8] = {0x200DC, 0x200DD, 0x200DE, 0x2004A, 0x2004B, 0x2004C, 0x2004D, 0x2004E};
constexpr std::uint32_t kLength[6] = {0x2000B, 0x2000C, 0x2000D, 0x2000E, 0x2000F, 0x20010};
constexpr std::uint32_t kTime[3] = {0x20000, 0x20001, 0x200B4};
constexpr std::uint32_t kSeason[3] = {0x20003, 0x20004, 0x200B4};
constexpr std::uint32_t kWeather[4] = {0x20008, 0x20009, 0x200E1, 0x200B4};
constexpr std::uint32_t kCamera[9] = {0x200E9, 0x200E8, 0x200EA, 0x200EB, 0x200EC, 0x200ED, 0x200C5, 0x200C6, 0x200B4};
constexpr std::uint32_t kHandicap[6] = {0x20087, 0x20088, 0x20089, 0x2008A, 0x2008B, 0x2008C};
constexpr std::uint32_t kSpeed[3] = {0x20086, 0x2002C, 0x6C0003};
constexpr std::uint32_t kCrowd[5] = {0x12C003A, 0x12C0033, 0x12C0034, 0x12C0035, 0x200B4};
// The skill row's texts: without and with flag 11, and the same when the
// row is locked at open (play mode 7).
constexpr std::uint32_t kSkillOpen[5] = {0x12C004A, 0x12C004B, 0x12C004C, 0x12C004D, 0x12C004E};
constexpr std::uint32_t kSkillLocked[5] = {0x12C0066, 0x12C0067, 0x12C0068, 0x12C0069, 0x12C006A};
constexpr std::uint32_t kSkillLockedOpen[5] = {0x12C006B, 0x12C006C, 0x12C006D, 0x12C006E, 0x12C006F};
// A working copy, because the skill row's list depends on the play mode and on flag 11.
// match_settings_defaults fills it.
const std::uint32_t* g_value_texts[kOptionRecords] = {};
// Indexed by list record, which runs one ahead of the row on the second page: the camera texts
// stand at 15 for row 14.
constexpr const std::uint32_t* kValueTexts[kOptionRecords] = {
    kTitle, kOnOff, kSkill, kFouls, kOnOff, kTieBreak, kOnOff, nullptr, kLength, kTime, kSeason, kWeather, nullptr,
    nullptr, kOnOff, kCamera, kOnOff, kHandicap, kHandicap, kSpeed, kCrowd, kCrowd, nullptr, nullptr, nullptr, nullptr,
    nullptr};

// The help line of each row: one text, a text by value, or one text with
// the "random" help for the row's last value.
constexpr std::uint32_t kRandomHelp = 0xCA0071;
constexpr std::uint32_t kFoulHelp[4] = {0xCA005F, 0xCA0082, 0xCA005E, 0xCA005D};
constexpr std::uint32_t kHomeHandicapHelp[6] = {0xCA0051, 0xCA0052, 0xCA0053, 0xCA0054, 0xCA0055, 0xCA0056};
constexpr std::uint32_t kAwayHandicapHelp[6] = {0xCA0057, 0xCA0058, 0xCA0059, 0xCA005A, 0xCA005B, 0xCA005C};
constexpr std::uint32_t kSpeedHelp[3] = {0xCA0010, 0xCA0011, 0xCA0013};
struct RowHelp {
  std::uint32_t text;
  // Must have an entry for each value from 0 to the row's highest, as match_settings_help limits
  // the index by initial_max and not by the array.
  const std::uint32_t* by_value;
  bool random_last;
};
constexpr RowHelp kRowHelp[kMatchSettingRows] = {
    {0xC80026, nullptr, false}, {0xCA0091, nullptr, false}, {0xCA0077, nullptr, false}, {0, kFoulHelp, false},
    {0xCA0028, nullptr, false}, {0xCA0008, nullptr, false}, {0xCA0023, nullptr, false}, {0xCA0029, nullptr, true},
    {0xCA0021, nullptr, false}, {0xCA002B, nullptr, true},  {0xCA002C, nullptr, true},  {0xCA0070, nullptr, true},
    {0xCA002E, nullptr, true},  {0xCA0009, nullptr, false}, {0xCA0075, nullptr, true},  {0xCA003F, nullptr, false},
    {0, kHomeHandicapHelp, false}, {0, kAwayHandicapHelp, false}, {0, kSpeedHelp, false}, {0xCA004F, nullptr, true},
    {0xCA0050, nullptr, true}};

// Code here names settings by row 0..20; this is where a row is turned into its place in the
// option list.
OptionRow& setting_row(int row) { return g_match_settings_screen.list.rows[match_setting_record(row)]; }

// The settings row under the cursor (0 the accept row).
int cursor_setting_row() {
  const OptionList& l = g_match_settings_screen.list;
  if (l.cursor == 0) return 0;
  const int record = option_record(l, l.cursor);
  // Record 13 is the first line of the second page and no setting, so later records are one more
  // than their row: record 15 is row 14.
  return record <= 12 ? record : record - 1;
}

int team_stadium_row(int side) { return team_home_stadium(g_match_teams.ids[side]); }
bool stadium_offered(int row) { return row >= 0 && row < kStadiumTableRows && g_match_settings_screen.stadium_available[row]; }

std::uint8_t* option_byte(int row) {
  // Numbers from 100 up mean the view options: 102 is byte 2 of that block, while 15 is byte 15 of
  // the game options. The accept row has no byte and gives null, as does a block that is absent.
  const int o = kRowOption[row];
  if (o < 0) return nullptr;
  std::uint8_t* block = o >= 100 ? view_options() : game_options();
  return block ? block + (o % 100) : nullptr;
}

int stadium_value(int row) {
  // Brings the value into the stadium table, so that the result can be used as an index directly.
  const int v = setting_row(row).value;
  return v < 0 ? 0 : v >= kStadiumTableRows ? kStadiumTableRows - 1 : v;
}

// The current stadium is a team's home stadium.
bool stadium_is_teams(int side) {
  // The table's name_row is compared with the team's byte, since the row's own value is a table
  // position and not a stadium number.
  return kStadiumTable[std::clamp<int>(setting_row(kStadiumRow).value, 0, kStadiumTableRows - 1)].name_row ==
         team_flag_byte(g_match_teams.ids[side], 0);
}
bool team_stadium_offered(int side) { return stadium_offered(team_stadium_row(side)); }

void match_settings_help() {
  const int row = cursor_setting_row();
  const OptionRow& r = setting_row(row);
  const RowHelp& h = kRowHelp[row];
  std::uint32_t text = h.text;
  // The accept row shows no help in a preset match, where its value is 1. Then a text by value
  // goes before the random help, and the row's plain text is what remains.
  if (row == 0 && r.value == 1) text = 0;
  else if (h.by_value) text = h.by_value[std::clamp<int>(r.value, 0, r.initial_max)];
  else if (h.random_last && r.value == r.max) text = kRandomHelp;
  screen_text(text);
  int guides = 2;
  if (row == kStadiumRow) {
    // The stadium row has its own guides, depending on whose home stadium is set and whose is on
    // offer. Guide 21 needs two different teams, as equal teams share one home stadium.
    const bool teams_differ = g_match_teams.ids[0] != g_match_teams.ids[1];
    if (!stadium_is_teams(0)) guides = team_stadium_offered(0) ? 20 : teams_differ && !stadium_is_teams(1) ? 21 : 22;
    else guides = team_stadium_offered(1) && teams_differ ? 21 : 22;
  }
  set_screen_guides(guides);
}

// Rows that follow another row's value.
void couple_setting_rows() {
  // In play mode 7 both rows are locked from the start, so the preset values stay as they are.
  if (g_match_settings.play_mode != 7 && setting_row(3).value == 2) {
    setting_row(4).value = 1;
    setting_row(4).locked = 1;
  }
  // Weather 2 is allowed only with season 1. With season 0, or with the random season 2, it falls
  // back to 1.
  if ((setting_row(10).value == 0 || setting_row(10).value == 2) && setting_row(11).value == 2) setting_row(11).value = 1;
}

void match_settings_redraw() {
  OptionList& l = g_match_settings_screen.list;
  // The flags collect what has changed since the last frame; with none set the whole redraw is
  // skipped. Bit 1 asks for the captions too, while the other bits renew just help, values and
  // previews.
  if (!l.screen_flags) return;
  if (l.screen_flags & 1) draw_option_captions(kCaptions, l);
  match_settings_help();
  draw_option_values(g_value_texts, l);
  // The stadium's picture while the cursor is on the stadium row, the
  // camera's while it is on the camera row.
  const int row = cursor_setting_row();
  stadium_preview(l, setting_row(kStadiumRow).value, row == kStadiumRow ? kPreviewShow : kPreviewHide);
  picture_preview(l, setting_row(kCameraRow).value, row == kCameraRow ? kPreviewShow : kPreviewHide);
  couple_setting_rows();
  l.screen_flags = 0;
}

// Button 4 on the stadium row: a home stadium of one of the two teams.
void choose_team_stadium() {
  if (!team_stadium_offered(0) && !team_stadium_offered(1)) return;
  int side = 0;
  // Takes the home side's stadium first and moves to the away side's when the first is already set
  // or not on offer. Pressing again can thus go from one to the other.
  if (stadium_is_teams(0) && team_stadium_offered(1)) side = 1;
  else if (!team_stadium_offered(0)) side = 1;
  OptionRow& stadium = setting_row(kStadiumRow);
  const int byte = team_flag_byte(g_match_teams.ids[side], 0);
  const int current = stadium.value;
  for (int row = 0; row < kStadiumTableRows; ++row) {
    // The row set before the search is passed over, so the stadium already chosen is not counted
    // as a change.
    if (row == current || kStadiumTable[row].name_row != byte) continue;
    stadium.value = static_cast<std::int16_t>(row);
    g_match_settings_screen.list.screen_flags |= 2;
    SD_call(kSoundMenuDecide);
  }
}

}  // namespace

// Returns the list's code only for back and accept, and 0 while the screen goes on. The list
// handles the ordinary keys first; the stadium row then adds its own buttons.
int match_settings_input() {
  MatchSettingsScreen& m = g_match_settings_screen;
  OptionList& l = m.list;
  const std::int32_t code = option_list_input(l);
  if (code == kOptionBack || code == kOptionAccept) return code;
  // Anything the list reacted to has to be drawn again. The stadium buttons below are not part of
  // the list's codes and set their flag themselves.
  if (code != kOptionNothing) l.screen_flags |= 2 | 4;
  OptionRow& stadium = setting_row(kStadiumRow);
  if (code == kOptionLeft || code == kOptionRight)
    stadium.value = static_cast<std::int16_t>(next_offered_stadium(stadium.value, code == kOptionLeft ? -1 : 1));
  const int pad = g_side_menu_pad[0];
  if (cursor_setting_row() == kStadiumRow) {
    if (button(pad) == 0x1000 || button(pad) == 0x2000) {
      // 0x1000 searches backwards and 0x2000 forwards for an offered stadium of another region,
      // starting from the value brought into the table.
      stadium.value = static_cast<std::int16_t>(find_stadium_of_other_region(m.stadium_available, stadium_value(kStadiumRow), button(pad) == 0x1000 ? -1 : 1));
      SD_call(kSoundMenuValue);
      l.screen_flags |= 2;
    } else if (button(pad) == kMenuExtra) {
      choose_team_stadium();
    }
  }
  return 0;
}

// A row outside 0..20 reads as 0.
int match_setting(int row) { return row >= 0 && row < kMatchSettingRows ? setting_row(row).value : 0; }

// d is the direction of the search, -1 or 1 from the left and right keys.
int next_offered_stadium(int from, int d) {
  return find_offered_stadium(g_match_settings_screen.stadium_available, from, d);
}

void match_settings_defaults() {
  MatchSettingsScreen& m = g_match_settings_screen;
  OptionList& l = m.list;
  // Starts from an empty list, so nothing of an earlier visit stays in it.
  l = OptionList{};
  l.last_page = 1;
  const bool preset = g_match_settings.play_mode == 7;
  for (int row = 0; row < kMatchSettingRows; ++row) {
    const RowTemplate& t = kRowTemplate[row];
    OptionRow& r = setting_row(row);
    r = OptionRow{};
    r.value = t.value;
    r.min = t.min;
    r.max = t.max;
    r.wraps = t.wraps;
    r.shown = 1;
    // Rows without a stored byte keep the template's value. Row 1 opens with what is read here,
    // because the rows after it are given their fixed values further down.
    if (const std::uint8_t* b = option_byte(row)) r.value = std::clamp<std::int16_t>(*b, t.min, t.max);
  }
  // The value picks the title text and tells match_settings_help that the match is preset.
  setting_row(0).value = preset ? 1 : 0;
  // The fixed values of an ordinary match: only the skill and the stadium
  // (24 or 26) can be changed.
  for (int row = 2; row < kMatchSettingRows; ++row) setting_row(row).value = kFixedValues[row - 2];
  // Even these two are left out when the table marks them unavailable.
  for (int s = 0; s < kStadiumTableRows; ++s) m.stadium_available[s] = (s == 24 || s == 26) && !kStadiumTable[s].unavailable;
  // A preset-sides match (play mode 7) keeps the rules and the computer
  // as they are: only the stadium is left.
  constexpr int kPresetLocked[] = {1, 2, 3, 4, 5, 6, 8, 15};
  for (int row = 0; row < kMatchSettingRows; ++row) {
    OptionRow& r = setting_row(row);
    // Three rows stay open: accept, skill and stadium. The next line takes skill away again in a
    // preset match.
    r.locked = row == 0 || row == kSkillRow || row == kStadiumRow ? 0 : 1;
    if (preset && std::find(std::begin(kPresetLocked), std::end(kPresetLocked), row) != std::end(kPresetLocked)) r.locked = 1;
    // Keeps the opening values and limits beside the working ones; the help text depends on
    // initial_max.
    r.initial = r.value;
    r.initial_min = r.min;
    r.initial_max = r.max;
  }
  l.offered_rows = static_cast<float>(kMatchSettingRows - 1);
  l.cursor = 0;
  std::copy(std::begin(kValueTexts), std::end(kValueTexts), std::begin(g_value_texts));
  const bool open = feature_unlocked(11) != 0;
  // Has to come after the locks are set, as the list of skill texts depends on whether the row is
  // locked and on flag 11.
  g_value_texts[match_setting_record(kSkillRow)] =
      setting_row(kSkillRow).locked ? (open ? kSkillLockedOpen : kSkillLocked) : (open ? kSkillOpen : kSkill);
}

void match_settings_apply() {
  MatchSettingsScreen& m = g_match_settings_screen;
  // The accepted values become the new initial ones.
  for (int row = 0; row < kMatchSettingRows; ++row) {
    OptionRow& r = setting_row(row);
    r.initial = r.value;
    r.initial_min = r.min;
    r.initial_max = r.max;
  }
  for (int row = 1; row < kMatchSettingRows; ++row)
    if (std::uint8_t* b = option_byte(row)) *b = static_cast<std::uint8_t>(match_setting(row));
  m.computer_skill = static_cast<std::uint8_t>(match_setting(kSkillRow));
  // Limited to the table here, because it is used as an index a few lines below.
  m.stadium = static_cast<std::uint8_t>(stadium_value(kStadiumRow));
  MatchSettings& s = g_match_settings;
  s.start_sequence = static_cast<std::uint8_t>(match_setting(1));
  s.computer_skill = m.computer_skill;
  // One row feeds two fields. Value 0 turns fouls off; 1, 2 and 3 turn them on with strictness 0,
  // 2 and 1.
  s.fouls = match_setting(3) != 0;
  s.foul_strictness = static_cast<std::uint8_t>(match_setting(3) == 2 ? 2 : match_setting(3) == 3 ? 1 : 0);
  s.cards = static_cast<std::uint8_t>(match_setting(4));
  s.tie_break = static_cast<std::uint8_t>(match_setting(5));
  // Derived from the tie break just set, so it has to follow it.
  s.extra_time_rule = extra_time_rule_for_option(s.tie_break);
  s.injuries = static_cast<std::uint8_t>(match_setting(6));
  s.match_length = static_cast<std::uint8_t>(match_setting(8));
  // The match counts speeds from 1: row values 0..2 become 1..3.
  s.game_speed = static_cast<std::uint8_t>(match_setting(18) + 1);
  // The match gets the stadium's name_row, while the stored option byte keeps the position in the
  // table.
  s.stadium = kStadiumTable[m.stadium].name_row;
  s.time_of_day = static_cast<std::uint8_t>(match_setting(9));
  s.season = static_cast<std::uint8_t>(match_setting(10));
  s.weather = static_cast<std::uint8_t>(match_setting(11));
  s.view_byte_0 = static_cast<std::uint8_t>(match_setting(13));
  s.file_pair = static_cast<std::uint8_t>(match_setting(14));
  s.view_byte_2 = static_cast<std::uint8_t>(match_setting(15));
  s.crowd_levels[0] = static_cast<std::uint8_t>(match_setting(19));
  s.crowd_levels[1] = static_cast<std::uint8_t>(match_setting(20));
  // The preset table has 11 entries, hence the limit of 10. Value 10 is the random referee and
  // puts 4 here until the draw.
  s.officials[0] = kRefereePresets[std::clamp(match_setting(kRefereeRow), 0, 10)];
  // A last value stands for a random choice, made when the match is prepared.
  set_random_setting_bit(0, m.stadium == kRandomStadiumRow);
  // The number compared is the last value of the row, such as 2 for the time and 3 for the
  // weather. The bit numbers do not follow the order of the rows.
  set_random_setting_bit(1, match_setting(9) == 2);
  set_random_setting_bit(2, match_setting(10) == 2);
  set_random_setting_bit(3, match_setting(11) == 3);
  set_random_setting_bit(7, s.file_pair == 8);
  set_random_setting_bit(5, match_setting(19) == 4);
  set_random_setting_bit(6, match_setting(20) == 4);
  set_random_setting_bit(4, match_setting(kRefereeRow) == 10);
  std::uint32_t referee = s.officials[0], o1 = 0, o2 = 0, o3 = 0;
  // Needs both teams and the referee's preset row, and delivers the other three officials through
  // the last pointers.
  choose_match_officials(g_match_teams.ids[0], g_match_teams.ids[1], 0, 0, 1, &referee, &o1, &o2, &o3);
  s.officials[1] = static_cast<std::uint8_t>(o1);
  s.officials[2] = static_cast<std::uint8_t>(o2);
  s.officials[3] = static_cast<std::uint8_t>(o3);
  // Comes last, once the random bits and the fixed values are in place.
  randomise_match_settings();
}

namespace {

// The common frame of the three screens: open behind the cover, wait for
// the cover to lift, input until a result, cover the screen, close.
template <typename Open, typename Input, typename Redraw, typename Close>
int run_screen(std::int32_t& step, std::int32_t& result, Open open, Input input, Redraw redraw, Close close) {
  // step and result belong to the calling screen and are passed by reference, so they last from
  // frame to frame.
  switch (step) {
    case 0:
      open();
      step = 1;
      return 0;
    case 1:
      redraw();
      // Input waits until the fade is over, but the screen is already being redrawn.
      if (update_screen_fade()) step = 2;
      return 0;
    case 2:
      result = input();
      redraw();
      // The result is kept in the caller's state, because closing may take several more frames.
      if (result != 0) step = 3;
      return 0;
    case 3:
      // Asked again each frame until the cover is up, so that close takes the pictures down out of
      // sight.
      if (!start_screen_fade(screen_cover_texture())) return 0;
      close(result);
      g_front_end.screen_result = static_cast<std::uint8_t>(result);
      // Back to the start, so the next call opens the screen anew.
      step = 0;
      return result;
    default: step = 0; return 0;
  }
}

}  // namespace

void reset_match_screens() {
  reset_option_screens();
  reset_mode5_settings();
  // The release calls have to come before the states are overwritten, which would lose the
  // pointers they need.
  free_kit_picture();
  release_option_list();
  g_team_selection = TeamSelection{};
  g_kit_selection = KitSelection{};
  g_match_settings_screen = MatchSettingsScreen{};
  list_screen_close(g_face);
  release_team_grids();
  g_team_grids = TeamGrids{};
}

// The naming step the special team 234 asks for when the teams are
// decided; in play mode 5 the away side plays the home side's team.
int team_naming_request(int result) {
  std::uint16_t* ids = g_match_settings.team_ids;
  const bool drill = g_match_settings.play_mode == 5;
  // Done before the ids are examined, so that a named home team counts for both sides.
  if (drill) ids[1] = ids[0];
  int request = 0;
  // The request depends on who needs a name and on whether the other team's id is 64 or more:
  // named home against team 70 gives 36, against team 12 gives 35.
  if (ids[0] == kNamedTeam) request = drill ? 39 : ids[1] == kNamedTeam ? 34 : ids[1] >= 64 ? 36 : 35;
  else if (ids[1] == kNamedTeam) request = drill ? 39 : ids[0] < 64 ? 38 : 37;
  // Backing out asks for no name, yet the ids are still replaced below.
  if (result != 2) request = 0;
  // The shared id gives way to one per side, so two named teams can be told apart. This has to
  // wait until the request is worked out from the shared id.
  if (ids[0] == kNamedTeam) ids[0] = kNamedTeamHome;
  if (!drill && ids[1] == kNamedTeam) ids[1] = kNamedTeamAway;
  for (int side = 0; side < 2; ++side) g_match_teams.ids[side] = static_cast<TeamId>(ids[side]);
  return request;
}

void team_selection_open() {
  TeamGrids& g = g_team_grids;
  // Back from the kits the grids come up on the teams chosen before.
  const bool again = g.grid[0] != nullptr;
  g.selected[0] = g.selected[1] = 0;
  g.grid_mode = both_human() ? 2 : 0;
  if (again) switch_team_grid_display(2);
  else open_team_grids();
  // The away side has nothing to choose in this mode and counts as done from the start.
  if (g_match_settings.play_mode == 5) g.selected[1] = 1;
  show_menu_header(0x12C0054);
  set_screen_guides(3);
  g_team_selection.opened = 1;
}

int team_selection_step() {
  TeamSelection& t = g_team_selection;
  // Handled here and not in run_screen, because what happens to the grids depends on the naming
  // request.
  if (t.step == 3) {
    // Close: the naming request first; after a plain decision the grids stay
    // behind the kit screen; after a back or a request they go, and a back
    // clears both teams.
    if (!t.closing) {
      g_front_end.text_entry_request = team_naming_request(t.result);
      // This step repeats until the cover is up, but the request may be worked out only once: a
      // second call would find the ids already replaced and give 0.
      t.closing = 1;
    }
    if (!start_screen_fade(screen_cover_texture())) return 0;
    // Display 1 keeps the grids for the kit screen; a back or a naming step releases them.
    if (t.result == 2 && g_front_end.text_entry_request == 0) switch_team_grid_display(1);
    else release_team_grids();
    g_front_end.screen_result = static_cast<std::uint8_t>(t.result);
    if (t.result == 1)
      for (int side = 0; side < 2; ++side) g_match_teams.ids[side] = 0, g_match_settings.team_ids[side] = 0;
    t.step = 0;
    t.closing = 0;
    t.opened = 0;
    return t.result;
  }
  // Handles steps 0..2 only, so the close function passed in is empty.
  return run_screen(
      t.step, t.result,
      [] {
        // Skipped when team_selection_open was already called from outside before the first step.
        if (!g_team_selection.opened) team_selection_open();
      },
      team_selection_input, redraw_team_grids, [](int) {});
}

int kit_selection_screen(int) {
  KitSelection& k = g_kit_selection;
  // In the front end: the background pack first, and the teams' texture
  // packs loaded beside it; the screen opens when they are in.
  if (k.step == 0 && in_front_end_mode()) {
    const auto pack = static_cast<std::int32_t>(language_key_file(kKitResourceKey));
    // The loads are started once, though this part runs on each frame of waiting.
    if (!k.packs_requested) {
      prioritise_resource(pack);
      for (int side = 0; side < 2; ++side)
        if (side == 0 || g_match_teams.ids[1] != g_match_teams.ids[0])
          load_team_texture_pack(g_match_teams.ids[side], heap_current_area());
      k.packs_requested = 1;
    }
    // Needs the background pack and an empty queue, since the team packs are loading as well.
    // Until then step stays 0 and the next frame tries again.
    if (resource_ready(pack) == 0 || !queue_idle()) return 0;
  }
  return run_screen(
      g_kit_selection.step, g_kit_selection.result, kit_selection_open,
      [] {
        KitSelection& k = g_kit_selection;
        // Any key on either side's pad leads to a redraw after the input, whether or not it
        // changed something.
        for (int side = 0; side < 2; ++side)
          if (dir(g_side_menu_pad[side]) || button(g_side_menu_pad[side])) k.redraw = 1;
        int r = kit_side_input(0);
        // Side 1 is read only if side 0 gave no result, so side 0 wins when both press in the same
        // frame.
        if (r == 0 && k.two_choosers) r = kit_side_input(1);
        return r;
      },
      kit_selection_redraw, kit_selection_close);
}

int match_settings_screen() {
  // The stadium pictures' pack first: the list opens once it is in.
  if (g_match_settings_screen.step == 0) {
    const auto pack = static_cast<std::int32_t>(language_key_file(kStadiumPictureKey));
    prioritise_resource(pack);
    // The step stays 0 while the pack is missing, so the request above is repeated each frame.
    if (resource_ready(pack) == 0) return 0;
  }
  return run_screen(
      g_match_settings_screen.step, g_match_settings_screen.result,
      [] {
        // The list is built from the rows and text lists that the defaults have just filled, so
        // this order must hold.
        match_settings_defaults();
        build_option_list(g_match_settings_screen.list, kCaptions, g_value_texts);
        match_settings_redraw();
      },
      [] {
        const int r = match_settings_input();
        // Settings are written as soon as they are accepted, before the cover comes up. Backing
        // out leaves the stored options and the match settings untouched.
        if (r == 2) match_settings_apply();
        return r;
      },
      match_settings_redraw, [](int) { release_option_list(); });
}

void reset_match_screens_face() {
  // Drops the menu pointer without closing the menu; reset_match_screens is the one that closes
  // it.
  g_face = ListScreen{};
}
