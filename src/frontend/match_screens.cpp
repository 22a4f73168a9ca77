#include "frontend/match_screens.h"

#include <algorithm>
#include <cstdio>

#include "frontend/frontend.h"
#include "frontend/list_screen.h"
#include "frontend/pad_bindings.h"
#include "frontend/screen_dressing.h"
#include "frontend/side_select.h"
#include "frontend/team_grids.h"
#include "match/core/team_data.h"
#include "modes/team_database.h"
#include "modes/kit_clash.h"
#include "modes/team_records.h"
#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/screen_cover.h"

TeamSelection g_team_selection;
KitSelection g_kit_selection;
MatchSettingsScreen g_match_settings_screen;

namespace {

ListScreen g_face;

std::int32_t dir(int pad) { return pad >= 0 && pad < kMenuControllers ? g_menu_words.dir[pad] : 0; }
std::int32_t button(int pad) { return pad >= 0 && pad < kMenuControllers ? g_menu_words.button[pad] : 0; }
int horizontal(int pad) { return (dir(pad) & kMenuLeft) ? -1 : (dir(pad) & kMenuRight) ? 1 : 0; }
int vertical(int pad) { return (dir(pad) & kMenuUp) ? -1 : (dir(pad) & kMenuDown) ? 1 : 0; }
bool both_human() { return g_side_select.human_sides == 3; }
int wrap(int v, int n) { return ((v % n) + n) % n; }

// Decide (2) or back (1) from a controller, with its sound; 0 otherwise.
int decide_or_back(int pad) {
  if (button(pad) == kMenuDecide) {
    SD_call(kSoundMenuDecide);
    return 2;
  }
  if (button(pad) == kMenuBack) {
    SD_call(kSoundMenuBack);
    return 1;
  }
  return 0;
}

const char* team_text(int id) {
  const char* name = team_name(static_cast<TeamId>(id), 0, 1);
  return name && *name ? name : "?";
}

// ---- team selection ----

int team_selection_input() {
  TeamGrids& t = g_team_grids;
  int r;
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

void kit_selection_redraw() {
  const KitSelection& k = g_kit_selection;
  char line[kListScreenText];
  static const char* const kParts[3] = {"shirt", "shorts", "socks"};
  for (int side = 0; side < 2; ++side) {
    const std::uint8_t b = g_kit_choice.choice[side];
    const bool editing = k.side_mode[side] == 1 || (!k.two_choosers && k.side_mode[0] == 1 && k.edited_side == side);
    const int part = k.two_choosers ? k.part_cursor[side] : k.part_cursor[0];
    if (editing)
      std::snprintf(line, sizeof line, "%s < %s: %s kit >", team_text(g_match_teams.ids[side]), kParts[part],
                    (b >> part) & 1 ? "second" : "first");
    else
      std::snprintf(line, sizeof line, "%s < %s >", team_text(g_match_teams.ids[side]),
                    b == 0 ? "first kit" : b == kSecondKit ? "second kit" : "mixed kit");
    list_screen_set_row(g_face, side, line);
  }
  list_screen_set_cursor(g_face, k.two_choosers ? 0 : k.edited_side);
}

bool kit_editable(int side) { return resolve_team_id(g_match_teams.ids[side]) != 53; }

// One side's input (side 1 only with two choosers).
int kit_side_input(int side) {
  KitSelection& k = g_kit_selection;
  const int pad = g_side_menu_pad[k.two_choosers ? side : 0];
  const int slot = k.two_choosers ? side : 0;
  if (k.side_mode[slot] == 0) {
    if (const int h = horizontal(pad)) {
      SD_call(kSoundMenuCursor);
      if (k.two_choosers) k.choice[side] = wrap(k.choice[side] + h, 2);
      else if (g_match_settings.play_mode == 5) k.choice[0] = k.choice[0] == 1 ? 2 : 1;
      else k.choice[0] = wrap(k.choice[0] + h, 4);
      write_kit_choice();
    }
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
    g_kit_choice.choice[edited] ^= static_cast<std::uint8_t>(1u << k.part_cursor[slot]);
  }
  const std::int32_t b = button(pad);
  if (b == kMenuDecide || b == kMenuEdit) {
    SD_call(kSoundMenuDecide);
    k.side_mode[slot] = 0;
  } else if (b == kMenuBack) {
    SD_call(kSoundMenuBack);
    k.side_mode[slot] = 0;
  } else if (!k.two_choosers && ((b == 0x100 && k.edited_side == 1) || (b == 0x200 && k.edited_side == 0))) {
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
  show_menu_header(0x20085);
  resolve_kit_clash();
  const TeamId home = g_match_teams.ids[0], away = g_match_teams.ids[1];
  if ((home == 27 && away == 26) || (home == 6 && away == 27)) g_kit_choice.choice[1] = 0;
  k.two_choosers = both_human() ? 1 : 0;
  const std::uint8_t* bytes = g_kit_choice.choice;
  if (k.two_choosers) {
    for (int side = 0; side < 2; ++side) k.choice[side] = bytes[side] != 0;
  } else {
    k.choice[0] = (bytes[0] == 0 ? 0 : bytes[0] == kSecondKit ? 2 : 0) + (bytes[1] == kSecondKit ? 1 : 0);
  }
  k.side_mode[0] = k.side_mode[1] = 0;
  k.edited_side = 0;
  set_screen_guides(19);
  const char* rows[2] = {"                                ", ""};
  list_screen_open(g_face, rows, 2, 0);
  kit_selection_redraw();
}

// ---- match settings ----

constexpr int kStadiums = 36;
const char* const kSkillTexts[5] = {"Beginner", "Easy", "Normal", "Hard", "Expert"};
const char* const kSettingsRowNames[3] = {"START MATCH", "Computer", "Stadium"};
constexpr int kShownRows[3] = {0, kSkillRow, kStadiumRow};

// The stadium row's next available stadium from `from` in direction d,
// searching at most one lap; the value stays when none is found.
int next_stadium(int from, int d) {
  const MatchSettingsScreen& m = g_match_settings_screen;
  int v = from;
  for (int n = 0; n < kStadiums; ++n) {
    v = wrap(v + d, kStadiums);
    if (m.stadium_available[v]) return v;
  }
  return from;
}

void match_settings_redraw() {
  const MatchSettingsScreen& m = g_match_settings_screen;
  char line[kListScreenText];
  for (int i = 0; i < 3; ++i) {
    const int row = kShownRows[i];
    if (row == 0) std::snprintf(line, sizeof line, "%s", kSettingsRowNames[0]);
    else if (row == kSkillRow)
      std::snprintf(line, sizeof line, "%s < %s >", kSettingsRowNames[1], kSkillTexts[m.value[row] % 5]);
    else std::snprintf(line, sizeof line, "%s < Stadium %d >", kSettingsRowNames[2], m.value[row]);
    list_screen_set_row(g_face, i, line);
    if (row == m.cursor) list_screen_set_cursor(g_face, i);
  }
}

void match_settings_defaults() {
  MatchSettingsScreen& m = g_match_settings_screen;
  for (std::int16_t& v : m.value) v = 0;
  m.value[0] = g_match_settings.play_mode == 7 ? 1 : 0;
  m.value[kSkillRow] = 2;
  m.value[kStadiumRow] = 26;
  for (int s = 0; s < kStadiums; ++s) m.stadium_available[s] = s == 24 || s == 26;
  m.cursor = 0;
}

int match_settings_input() {
  MatchSettingsScreen& m = g_match_settings_screen;
  const int pad = g_side_menu_pad[0];
  if (const int v = vertical(pad)) {
    int i = 0;
    while (i < 3 && kShownRows[i] != m.cursor) ++i;
    m.cursor = kShownRows[wrap(i + v, 3)];
    SD_call(kSoundMenuCursor);
  }
  if (const int h = horizontal(pad)) {
    if (m.cursor == kSkillRow) {
      const int before = m.value[kSkillRow];
      m.value[kSkillRow] = static_cast<std::int16_t>(std::min(4, std::max(0, before + h)));
      if (m.value[kSkillRow] != before) SD_call(kSoundMenuValue);
    } else if (m.cursor == kStadiumRow) {
      m.value[kStadiumRow] = static_cast<std::int16_t>(next_stadium(m.value[kStadiumRow], h));
      SD_call(kSoundMenuValue);
    }
  }
  return decide_or_back(pad);
}

void match_settings_apply() {
  MatchSettingsScreen& m = g_match_settings_screen;
  m.computer_skill = static_cast<std::uint8_t>(m.value[kSkillRow]);
  m.stadium = static_cast<std::uint8_t>(m.value[kStadiumRow]);
}

// The common frame of the three screens: open behind the cover, wait for
// the cover to lift, input until a result, cover the screen, close.
template <typename Open, typename Input, typename Redraw>
int run_screen(std::int32_t& step, std::int32_t& result, Open open, Input input, Redraw redraw) {
  switch (step) {
    case 0:
      open();
      step = 1;
      return 0;
    case 1:
      redraw();
      if (update_screen_fade()) step = 2;
      return 0;
    case 2:
      result = input();
      redraw();
      if (result != 0) step = 3;
      return 0;
    case 3:
      if (!start_screen_fade(screen_cover_texture())) return 0;
      list_screen_close(g_face);
      g_front_end.screen_result = static_cast<std::uint8_t>(result);
      step = 0;
      return result;
    default: step = 0; return 0;
  }
}

}  // namespace

void reset_match_screens() {
  g_team_selection = TeamSelection{};
  g_kit_selection = KitSelection{};
  g_match_settings_screen = MatchSettingsScreen{};
  list_screen_close(g_face);
  release_team_grids();
  g_team_grids = TeamGrids{};
}

int team_selection_step() {
  TeamSelection& t = g_team_selection;
  if (t.step == 3) {
    // Close: the grids go with the screen; after a back both teams are cleared.
    if (!start_screen_fade(screen_cover_texture())) return 0;
    release_team_grids();
    g_front_end.screen_result = static_cast<std::uint8_t>(t.result);
    if (t.result == 1)
      for (int side = 0; side < 2; ++side) g_match_teams.ids[side] = 0, g_match_settings.team_ids[side] = 0;
    t.step = 0;
    return t.result;
  }
  return run_screen(
      t.step, t.result,
      [] {
        TeamGrids& g = g_team_grids;
        g.selected[0] = g.selected[1] = 0;
        g.grid_mode = both_human() ? 2 : 0;
        open_team_grids();
        if (g_match_settings.play_mode == 5) g.selected[1] = 1;
        show_menu_header(0x12C0054);
        set_screen_guides(3);
      },
      team_selection_input, redraw_team_grids);
}

int kit_selection_screen(int) {
  return run_screen(
      g_kit_selection.step, g_kit_selection.result, kit_selection_open,
      [] {
        KitSelection& k = g_kit_selection;
        int r = kit_side_input(0);
        if (r == 0 && k.two_choosers) r = kit_side_input(1);
        return r;
      },
      kit_selection_redraw);
}

int match_settings_screen() {
  return run_screen(
      g_match_settings_screen.step, g_match_settings_screen.result,
      [] {
        match_settings_defaults();
        set_screen_guides(2);
        const char* rows[3] = {"                                ", "", ""};
        list_screen_open(g_face, rows, 3, 0);
        match_settings_redraw();
      },
      [] {
        const int r = match_settings_input();
        if (r == 2) match_settings_apply();
        return r;
      },
      match_settings_redraw);
}
