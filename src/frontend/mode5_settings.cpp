/*
 * Runs the settings page shown ahead of a play mode 5 match and turns its rows into match
 * settings. mode5_settings_screen is called once a frame and steps through build, fade in, input
 * and fade out. Input edits the rows in g_mode5_settings.list and raises its screen_flags; the
 * redraw that follows acts on those flags and clears them. The shared list code steps a value
 * first, and the input here then corrects the time, weather and stadium rows. The match settings
 * are written on accept, after the closing fade; backing out leaves them untouched.
 */
#include "frontend/mode5_settings.h"

#include <algorithm>
#include <iterator>

#include "core/fade.h"
#include "core/random.h"
#include "core/system_values.h"
#include "frontend/frontend.h"
#include "frontend/pad_bindings.h"
#include "frontend/screen_dressing.h"
#include "frontend/side_select.h"
#include "frontend/unlocks.h"
#include "match/core/team_data.h"
#include "modes/kit_clash.h"
#include "modes/match_settings_prep.h"
#include "modes/team_database.h"
#include "modes/team_records.h"
#include "ui2d/screen_cover.h"

Mode5Settings g_mode5_settings;

namespace {

struct RowTemplate {
  std::int16_t value, min, max;
  std::uint8_t wraps;
};
constexpr std::int16_t kLongestTime = 600;
// Indexed by row, like kRowHelp and kRandomLast. A row that is added or moved has to change in
// these tables, in the texts array of mode5_settings_defaults and in the row constants of the
// header together.
constexpr RowTemplate kRowTemplate[kMode5Rows] = {
    {0, 0, 0, 0}, {2, 0, 4, 0}, {0, 0, 5, 0}, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {60, 1, kLongestTime, 1},
    {1, 0, 1, 1}, {2, 0, 2, 1}, {2, 0, 2, 1}, {3, 0, 3, 1}, {0, 0, kRandomStadiumRow, 1}, {0, 0, 8, 1}, {0, 0, 1, 1}};

constexpr std::uint32_t kCaptions[2 * kOptionRowsPerPage] = {
    0x20011, 0x20018, 0x20077, 0x20078, 0x20079, 0x2007A, 0x2007B, 0x20057, 0x20054, 0x20007, 0x20022, 0x12C0030,
    0x12C0031};
constexpr std::uint32_t kTitle[1] = {0x200A3};
constexpr std::uint32_t kOnOff[2] = {0x6C000B, 0x6C000A};
constexpr std::uint32_t kSkill[6] = {0x12C0024, 0x12C0025, 0x12C0026, 0x12C0027, 0x12C0028, 0x12C0028};
constexpr std::uint32_t kSkillOpen[6] = {0x12C004A, 0x12C004B, 0x12C004C, 0x12C004D, 0x12C004E, 0x12C004F};
constexpr std::uint32_t kLevels[6] = {0x20087, 0x20088, 0x20089, 0x2008A, 0x2008B, 0x2008C};
constexpr std::uint32_t kSides[2] = {0x2007C, 0x2007D};
constexpr std::uint32_t kRestart[2] = {0x2007E, 0x2007F};
// Here and in the three tables below the last text belongs to the random choice: time and season
// 2, weather 3, camera 8.
constexpr std::uint32_t kTime[3] = {0x20000, 0x20001, 0x200B4};
constexpr std::uint32_t kSeason[3] = {0x20003, 0x20004, 0x200B4};
constexpr std::uint32_t kWeather[4] = {0x20008, 0x20009, 0x200E1, 0x200B4};
constexpr std::uint32_t kCamera[9] = {0x200E9, 0x200E8, 0x200EA, 0x200EB, 0x200EC, 0x200ED, 0x200C5, 0x200C6, 0x200B4};
// One pointer per list record, null where option_list.cpp computes the text itself (the time in
// row 6, the stadium in row 11). The list keeps this array's address while it is up, so the array
// has to outlive it.
const std::uint32_t* g_value_texts[kOptionRecords] = {};

// The help line of each row (by value where a row lists several; the last
// value of a random row has the random help).
constexpr std::uint32_t kRandomHelp = 0xCA0071;
constexpr std::uint32_t kLevelHelp[6] = {0xCA008A, 0xCA008B, 0xCA008C, 0xCA008D, 0xCA008E, 0xCA008F};
constexpr std::uint32_t kRowHelp[kMode5Rows] = {0xC80026, 0xCA0077, 0,        0xCA0046, 0xCA0047, 0xCA0048, 0xCA0049,
                                                 0xCA004A, 0xCA002B, 0xCA002C, 0xCA0070, 0xCA002E, 0xCA0075, 0xCA003F};
constexpr bool kRandomLast[kMode5Rows] = {false, false, false, false, false, false, false,
                                          false, true,  true,  true,  true,  true,  false};

OptionRow& row(int r) { return g_mode5_settings.list.rows[r]; }

int team_stadium_row(int side) { return team_home_stadium(g_match_teams.ids[side]); }
// Accepts the -1 that team_home_stadium gives for a team with no stadium in the table, so the
// result can be passed in unchecked.
bool offered(int r) { return r >= 0 && r < kStadiumTableRows && g_mode5_settings.stadium_available[r]; }
bool stadium_is_teams(int side) {
  return kStadiumTable[std::clamp<int>(row(kMode5StadiumRow).value, 0, kStadiumTableRows - 1)].name_row ==
         team_flag_byte(g_match_teams.ids[side], 0);
}

int next_offered(int from, int d) { return find_offered_stadium(g_mode5_settings.stadium_available, from, d); }
int next_region(int from, int d) {
  return find_stadium_of_other_region(g_mode5_settings.stadium_available, from, d);
}

void mode5_help() {
  const OptionList& l = g_mode5_settings.list;
  const int r = l.cursor;
  const OptionRow& o = row(r);
  std::uint32_t text = kRowHelp[r];
  if (r == 2) text = kLevelHelp[std::clamp<int>(o.value, 0, 5)];
  else if (kRandomLast[r] && o.value == o.max) text = kRandomHelp;
  screen_text(text);
  int guides = 2;
  if (r == kMode5TimeRow) guides = 14;
  else if (r == kMode5StadiumRow) guides = stadium_is_teams(0) || !offered(team_stadium_row(0)) ? 22 : 20;
  set_screen_guides(guides);
}

// Runs after the input and does nothing while no flag is set. Flag 1 adds the captions; help,
// values and previews are redrawn whichever flag is up. Both previews are called each time, so
// leaving a row hides its picture.
void mode5_redraw() {
  OptionList& l = g_mode5_settings.list;
  if (!l.screen_flags) return;
  if (l.screen_flags & 1) draw_option_captions(kCaptions, l);
  mode5_help();
  draw_option_values(g_value_texts, l);
  // The stadium's picture while the cursor is on the stadium row, the
  // camera's on the camera row.
  stadium_preview(l, row(kMode5StadiumRow).value, l.cursor == kMode5StadiumRow ? kPreviewShow : kPreviewHide);
  picture_preview(l, row(kMode5CameraRow).value, l.cursor == kMode5CameraRow ? kPreviewShow : kPreviewHide);
  l.screen_flags = 0;
}

}  // namespace

void mode5_settings_defaults() {
  Mode5Settings& m = g_mode5_settings;
  OptionList& l = m.list;
  l = OptionList{};
  // The default stadium is the last table row not marked unavailable. With the present table that
  // is the random entry, so a player who leaves the row alone, or has it locked, gets a drawn
  // stadium.
  int last_available = 0;
  for (int s = 0; s < kStadiumTableRows; ++s)
    if (!kStadiumTable[s].unavailable) last_available = s;
  for (int r = 0; r < kMode5Rows; ++r) {
    const RowTemplate& t = kRowTemplate[r];
    OptionRow& o = row(r);
    o = OptionRow{};
    o.value = r == kMode5StadiumRow ? static_cast<std::int16_t>(last_available) : r == 0 ? t.value : 0;
    o.min = t.min;
    o.max = t.max;
    o.wraps = t.wraps;
    o.shown = r != 0;
  }
  for (int s = 0; s < kStadiumTableRows; ++s) m.stadium_available[s] = 1;
  const bool open = feature_unlocked(11) != 0;
  row(kMode5SkillRow).max = open ? 5 : 4;
  if (!feature_unlocked(13)) row(kMode5CameraRow).locked = 1;
  if (!feature_unlocked(4)) row(kMode5RadarRow).locked = 1;
  if (!feature_unlocked(7)) row(kMode5StadiumRow).locked = 1;
  if (!feature_unlocked(8)) m.stadium_available[18] = 0;
  // Taken after the unlocks have set the maxima: value_text in option_list.cpp checks a value
  // against initial_max, so a copy made earlier would leave skill value 5 without its text.
  for (int r = 0; r < kMode5Rows; ++r) {
    OptionRow& o = row(r);
    o.initial = o.value;
    o.initial_min = o.min;
    o.initial_max = o.max;
  }
  l.offered_rows = static_cast<float>(kMode5Rows - 1);
  std::fill(std::begin(g_value_texts), std::end(g_value_texts), nullptr);
  const std::uint32_t* const texts[kMode5Rows] = {kTitle,  open ? kSkillOpen : kSkill, kLevels, kOnOff, kOnOff,
                                                  kSides,  nullptr,                     kRestart, kTime,  kSeason,
                                                  kWeather, nullptr,                    kCamera,  kOnOff};
  std::copy(std::begin(texts), std::end(texts), std::begin(g_value_texts));
}

// When option_list_input returns, the value has already moved by one; the row rules below replace
// or correct that step. Back and accept return before those rules run, and the other codes end in
// 0.
int mode5_settings_input() {
  OptionList& l = g_mode5_settings.list;
  const int cursor = l.cursor;
  const std::int16_t before = row(cursor).value;
  const std::int32_t code = option_list_input(l);
  if (code == kOptionBack || code == kOptionAccept) return code;
  if (code == kOptionUp || code == kOptionDown || code == kOptionToAccept || code == kOptionBackToAccept)
    l.screen_flags |= 4 | 2;
  const bool value_key = code == kOptionLeft || code == kOptionRight;
  if (value_key) l.screen_flags |= 2;
  const int d = code == kOptionLeft ? -1 : 1;
  OptionRow& o = row(cursor);
  if (value_key && !o.locked && cursor == kMode5TimeRow) {
    // The time steps by a tenth of a second's frames, a second while the
    // speed-up button is held; past the top it starts again at one second.
    const int fps = frames_per_second();
    const int step = (g_menu_words.button[0] & 0x200000) ? fps : fps / 10;
    int v = before + d * step;
    // At 60 frames a second a plain step is 6 frames: 6 stepped left is 0, below the minimum of 1,
    // and becomes 600; 600 stepped right is 606 and becomes 60.
    if (v < o.min) v = o.max;
    else if (v > o.max) v = fps;
    o.value = static_cast<std::int16_t>(v);
  }
  // Weather 2 goes only with season 1. The key's direction decides where it moves on: right from
  // weather 1 the list gives 2 and this makes it 3, left from 3 it ends at 1. The season row is
  // tested too, because a new season can rule out the weather already chosen.
  if (value_key && !o.locked && (cursor == kMode5SeasonRow || cursor == kMode5WeatherRow)) {
    const int season = row(kMode5SeasonRow).value;
    if ((season == 0 || season == 2) && row(kMode5WeatherRow).value == 2)
      row(kMode5WeatherRow).value = static_cast<std::int16_t>(d < 0 ? 1 : 3);
  }
  OptionRow& stadium = row(kMode5StadiumRow);
  // The list may have stepped onto a stadium that is not offered. The search keeps the stepped
  // value if it is offered and otherwise goes on the same way: with row 18 closed, right from 17
  // gives 19.
  if (value_key && !stadium.locked && cursor == kMode5StadiumRow)
    stadium.value = static_cast<std::int16_t>(next_offered(stadium.value, d));
  if (cursor == kMode5StadiumRow && !stadium.locked) {
    const std::int32_t b = g_menu_words.button[g_side_menu_pad[0] < kMenuControllers ? g_side_menu_pad[0] : 0];
    if (b == 0x1000 || b == 0x2000) {
      stadium.value = static_cast<std::int16_t>(next_region(stadium.value, b == 0x1000 ? -1 : 1));
      l.screen_flags |= 2;
    } else if (b == kMenuExtra) {
      // Repeated presses alternate between the two teams' stadiums: side 0's comes first, then
      // side 1's once side 0's is showing. A target that is not offered leaves the row as it is.
      const int side = stadium_is_teams(0) ? 1 : 0;
      const int target = team_stadium_row(side);
      if (offered(target)) {
        stadium.value = static_cast<std::int16_t>(target);
        l.screen_flags |= 2;
      }
    }
  }
  return 0;
}

void mode5_settings_apply() {
  MatchSettings& s = g_match_settings;
  for (int r = 0; r < kMode5Rows; ++r) {
    OptionRow& o = row(r);
    o.shown = 1;
    o.initial = o.value;
    o.initial_min = o.min;
    o.initial_max = o.max;
  }
  s.computer_skill = static_cast<std::uint8_t>(row(kMode5SkillRow).value);
  int stadium = std::clamp<int>(row(kMode5StadiumRow).value, 0, kRandomStadiumRow);
  // random_below(35) gives 0 to 34, so the sum can reach 35, the random entry itself; the minimum
  // brings that back to 34.
  if (stadium == kRandomStadiumRow) stadium = std::min(1 + random_below(35), 34);
  s.stadium = kStadiumTable[stadium].name_row;
  const int time = row(8).value, season = row(kMode5SeasonRow).value;
  s.time_of_day = static_cast<std::uint8_t>(time == 2 ? random_below(2) : time);
  s.season = static_cast<std::uint8_t>(season == 2 ? random_below(2) : season);
  s.file_pair = static_cast<std::uint8_t>(row(kMode5CameraRow).value);
  s.weather = static_cast<std::uint8_t>(row(kMode5WeatherRow).value);
  s.view_byte_2 = static_cast<std::uint8_t>(row(kMode5RadarRow).value);
  // A weather left to chance is drawn with the match's conditions.
  set_random_setting_bit(3, row(kMode5WeatherRow).value == 3);
  if (row(kMode5CameraRow).value == 8) row(kMode5CameraRow).value = static_cast<std::int16_t>(random_below(8));
}

void reset_match_settings_after_mode5() {
  MatchSettings& s = g_match_settings;
  s.start_byte = 0;
  int sub = g_front_end.main_menu_choice[1];
  // While feature 5 is locked, choices from 3 up move up by one so that the tests below can use
  // one numbering: a choice of 3 is then handled as 4.
  if (!feature_unlocked(5) && sub >= 3) ++sub;
  auto clear_rules = [&s] {
    s.injuries = s.view_byte_0 = s.fouls = s.foul_strictness = s.cards = 0;
    s.game_speed = s.tie_break = 0;
    s.match_length = 1;
  };
  auto preset_teams = [&s] {
    g_kit_choice.choice[0] = g_kit_choice.choice[1] = 0;
    s.team_ids[0] = 220;
    s.team_ids[1] = 219;
    g_match_teams.ids[0] = 220;
    g_match_teams.ids[1] = 219;
  };
  if (sub == 0) {
    clear_rules();
    s.crowd_levels[0] = s.crowd_levels[1] = 0;
    s.officials[0] = 0;
    g_kit_choice.choice[0] = 0;
    g_kit_choice.choice[1] = kSecondKit;
  } else if (sub == 4) {
    s.stadium = kStadiumTable[9].name_row;
    clear_rules();
    s.time_of_day = s.season = s.weather = 0;
    s.crowd_levels[0] = s.crowd_levels[1] = 3;
    s.officials[0] = 0;
    s.file_pair = 0;
    preset_teams();
    // Controller 0 on the left, every other one in the centre.
    PadSideRecord scratch[kPadSideRecords];
    std::copy(std::begin(g_side_select.records), std::end(g_side_select.records), scratch);
    for (int i = 0; i < kPadSideRecords; ++i) scratch[i].side_position = i == 0 ? -1 : kSideCentre;
    assign_pads_to_sides(scratch);
  } else {
    s.stadium = kStadiumTable[34].name_row;
    preset_teams();
    clear_rules();
    s.file_pair = 0;
    s.crowd_levels[0] = s.crowd_levels[1] = 0;
    s.officials[0] = 0;
    s.weather = s.season = s.time_of_day = 0;
  }
}

int mode5_settings_screen() {
  Mode5Settings& m = g_mode5_settings;
  switch (m.step) {
    case 0:
      // The defaults go first, because the build draws the rows and the value texts they set.
      mode5_settings_defaults();
      build_option_list(m.list, kCaptions, g_value_texts);
      m.list.screen_flags |= 1 | 2 | 4;
      mode5_redraw();
      m.step = 1;
      return 0;
    case 1:
      mode5_redraw();
      if (update_screen_fade()) m.step = 2;
      return 0;
    case 2:
      m.result = mode5_settings_input();
      mode5_redraw();
      if (m.result == kOptionBack || m.result == kOptionAccept) m.step = 3;
      return 0;
    case 3: {
      // Asked again on later frames until the fade reports done, so the apply, the release and the
      // result below run once per visit.
      const int done = m.result == kOptionBack ? start_screen_fade(screen_cover_texture()) : request_screen_fade(1, 8);
      if (!done) return 0;
      if (m.result == kOptionAccept) mode5_settings_apply();
      release_option_list();
      screen_text(0);
      g_front_end.screen_result = static_cast<std::uint8_t>(m.result);
      m.step = 0;
      return m.result;
    }
    default: m.step = 0; return 0;
  }
}

// The list's screen objects are held by option_list.cpp, not by this struct, so a fresh struct
// alone would leave them standing.
void reset_mode5_settings() {
  release_option_list();
  g_mode5_settings = Mode5Settings{};
}
