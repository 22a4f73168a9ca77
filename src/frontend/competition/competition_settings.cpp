// The competition settings screens.
//
// The three screens run one step machine: 0 open (rows from the template,
// the screen's open rules, the list face), 1 wait for the fade-in, 2 input
// (value keys run the screen's row rule), 5 the career's closing question,
// 3 close and apply on accept, 4 return the result. The rows' values,
// limits and locks live in the screen's template from one visit to the
// next, and the accept copies them back.
#include "frontend/competition/competition_settings.h"

#include <algorithm>
#include <iterator>

#include "core/fade.h"
#include "frontend/competition/setup_screen.h"
#include "frontend/frontend.h"
#include "frontend/pad_bindings.h"
#include "frontend/resource_queue.h"
#include "frontend/screen_dressing.h"
#include "frontend/side_select.h"
#include "frontend/text_format.h"
#include "frontend/unlocks.h"
#include "match/core/team_data.h"
#include "modes/game_data.h"
#include "sound/sound.h"
#include "ui2d/easy_help.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/screen_cover.h"
#include "ui2d/text_banks.h"

// The templates in here are the stored settings and last from visit to visit; list is the working
// copy of the open screen and reaches them on accept.
CompetitionSettings g_competition_settings;

namespace {

struct RowTemplate {
  std::int16_t value, min, max;
  std::uint8_t wraps;
};

constexpr RowTemplate kCareerTemplate[kCareerScreenRows] = {
    {0, 0, 0, 0}, {2, 0, 2, 1}, {0, 0, 4, 1}, {1, 0, 5, 1}, {2, 0, 4, 0},
    {0, 0, 1, 1}, {0, 0, 1, 1}, {1, 0, 1, 1}, {0, 0, 8, 1}, {0, 0, 1, 1}};
// Positions are record numbers that the code uses as plain literals: here 5 is the team count and
// 6 the users. Inserting a row means moving the same position in the help table, the captions, the
// camera, radar, chants and skill row tables, the value texts and the row rules.
constexpr RowTemplate kCupTemplate[kCupScreenRows] = {
    {0, 0, 0, 0}, {0, 0, 6, 1}, {1, 0, 1, 1}, {0, 0, 2, 1}, {1, 0, 1, 1}, {20, 2, 20, 1}, {1, 1, 20, 1},
    {2, 0, 2, 1}, {1, 0, 5, 1}, {2, 0, 4, 0}, {1, 0, 1, 1}, {1, 0, 1, 1}, {1, 0, 1, 1}, {0, 0, 1, 1},
    {0, 0, 8, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 2, 1}, {1, 0, 1, 1}};
constexpr RowTemplate kLeagueTemplate[kPlayMode2Rows] = {
    {0, 0, 0, 0}, {0, 0, 5, 1}, {0, 0, 2, 1}, {1, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {32, 3, 32, 1},
    {1, 1, 32, 1}, {2, 0, 2, 1}, {1, 0, 5, 1}, {2, 0, 4, 0}, {1, 0, 1, 1}, {1, 0, 1, 1}, {1, 0, 1, 1},
    {0, 0, 1, 1}, {0, 0, 8, 1}, {0, 0, 1, 1}, {1, 0, 1, 1}, {0, 0, 2, 1}, {1, 0, 1, 1}};

constexpr int kRowCounts[3] = {kCareerScreenRows, kCupScreenRows, kPlayMode2Rows};
// Rows of the camera, radar, chants (view options 1, 2, 0) and skill rows.
constexpr int kCameraRow[3] = {8, 14, 15}, kRadarRow[3] = {9, 15, 16}, kChantsRow[3] = {-1, 16, 17};
constexpr int kSkillRow[3] = {4, 9, 10};
constexpr int kFlagCareerNumber = 17, kFlagCamera = 13, kFlagRadar = 4, kFlagOpenSkill = 11;

// Value texts.
constexpr std::uint32_t kOnOff[2] = {0x6C000B, 0x6C000A};
constexpr std::uint32_t kOffOnShort[3] = {0x6C000B, 0x6C000A, 0x200E0};
constexpr std::uint32_t kLength[6] = {0x2000B, 0x2000C, 0x2000D, 0x2000E, 0x2000F, 0x20010};
// Used while the open-skill flag is off; flag_locks then holds the value at 4 or below, so the
// sixth text is not reached.
constexpr std::uint32_t kSkill[6] = {0x12C0024, 0x12C0025, 0x12C0026, 0x12C0027, 0x12C0028, 0x12C0028};
constexpr std::uint32_t kSkillOpen[6] = {0x12C004A, 0x12C004B, 0x12C004C, 0x12C004D, 0x12C004E, 0x12C004F};
constexpr std::uint32_t kCamera[9] = {0x200E9, 0x200E8, 0x200EA, 0x200EB, 0x200EC, 0x200ED, 0x200C5, 0x200C6, 0x200B4};
constexpr std::uint32_t kSeason[2] = {0x200BA, 0x200BB};
constexpr std::uint32_t kLegs[2] = {0x20006, 0x20005};
constexpr std::uint32_t kSeeding[3] = {0x12C0009, 0x12C000B, 0x200E2};
constexpr std::uint32_t kSpeed[3] = {0x20086, 0x2002C, 0x6C0003};
constexpr std::uint32_t kLeagueKind[2] = {0x20036, 0x20038};
constexpr std::uint32_t kGroupStage[2] = {0x2008F, 0x20090};
// The competitions by value (names in the menu texts; the last one the free choice).
constexpr std::uint32_t kCupNames[7] = {0x660082, 0x660083, 0x660084, 0x660085, 0x660086, 0x660087, 0x660088};
constexpr std::uint32_t kLeagueNames[6] = {0x660089, 0x66008A, 0x66008B, 0x66008C, 0x66008D, 0x66008E};
constexpr std::uint32_t kTitle[1] = {0};

// Caption i belongs to record i + 1, because record 0 is never shown: the first entry here names
// record 1.
constexpr std::uint32_t kCareerCaptions[2 * kOptionRowsPerPage] = {
    0x200DF, 0x200D5, 0x2000A, 0x200D6, 0x20039, 0x2008E, 0x20085, 0x12C0030, 0x12C0031};
constexpr std::uint32_t kCupCaptions[2 * kOptionRowsPerPage] = {
    0x200C0, 0x20002, 0x20033, 0x20044, 0x2003A, 0x2003B, 0x200DF, 0x2000A, 0x20011, 0x20017, 0x20059,
    0x20085, 0x2008E, 0x12C0030, 0x12C0031, 0x20021, 0x2002D, 0x2005A};
constexpr std::uint32_t kLeagueCaptions[2 * kOptionRowsPerPage] = {
    0x20034, 0x20033, 0x20035, 0x6A0009, 0x20039, 0x2003A, 0x2003B, 0x200DF, 0x2000A, 0x20011,
    0x20059, 0x20017, 0x20085, 0x2008E, 0x12C0030, 0x12C0031, 0x20021, 0x2002D, 0x2005A};
const std::uint32_t* const kCaptions[3] = {kCareerCaptions, kCupCaptions, kLeagueCaptions};

// Help texts by row (0 where the row's help depends on its value).
constexpr std::uint32_t kCareerHelp[kCareerScreenRows] = {0xC80026, 0xCA0091, 0xCA0084, 0xCA0021, 0xCA0086,
                                                    0xCA0076, 0xCA0044, 0xCA0040, 0xCA0075, 0xCA003F};
constexpr std::uint32_t kCupHelp[kCupScreenRows] = {0xC80026, 0xCA007D, 0xCA001D, 0xCA0072, 0xCA0090, 0xCA0016, 0xCA0017,
                                              0xCA0091, 0xCA0021, 0xCA0022, 0xCA0023, 0xCA007C, 0xCA0040, 0xCA0044,
                                              0xCA0075, 0xCA003F, 0xCA0009, 0,        0xCA0074};
constexpr std::uint32_t kLeagueHelp[kPlayMode2Rows] = {0xC80026, 0xCA0030, 0xCA0072, 0xCA0073, 0xCA0018, 0xCA0015, 0xCA0016,
                                                    0xCA0017, 0xCA0091, 0xCA0021, 0xCA0022, 0xCA007C, 0xCA0023, 0xCA0040,
                                                    0xCA0044, 0xCA0075, 0xCA003F, 0xCA0009, 0,        0xCA0074};
const std::uint32_t* const kHelp[3] = {kCareerHelp, kCupHelp, kLeagueHelp};
constexpr std::uint32_t kSpeedHelp[3] = {0xCA0010, 0xCA0011, 0xCA0013};
constexpr std::uint32_t kRandomCameraHelp = 0xCA0071;

// The resources of play mode 2's larger draws: team counts 17..32.
constexpr std::int32_t kLargeDrawResource = 0x10231;
// One resource per team count: 17 teams take 0x10231, 32 teams 0x10240.
constexpr int kLargeDrawFirst = 17;

// The cover over a screen left by back: the front end's kept picture, which
// stays registered while the screen before it is built again.
constexpr std::uint32_t kBackCover = 20240;

// Texts by record for the open screen. Among the shown rows a null entry marks a number row, which
// draw_number_rows fills in.
const std::uint32_t* g_value_texts[kOptionRecords] = {};

CompetitionSettings& st() { return g_competition_settings; }
OptionRow& row(int r) { return st().list.rows[std::clamp(r, 0, kOptionRecords - 1)]; }
OptionRow* tmpl(int screen) { return st().templates[std::clamp(screen, 0, 2)]; }

// Runs its body once per reset. The readers cup_setting and league_setting call it as well, so
// they return defaults before a screen has been opened.
void make_templates() {
  CompetitionSettings& s = st();
  if (s.templates_made) return;
  s.templates_made = 1;
  const RowTemplate* const sources[3] = {kCareerTemplate, kCupTemplate, kLeagueTemplate};
  for (int screen = 0; screen < 3; ++screen)
    for (int r = 0; r < kRowCounts[screen]; ++r) {
      const RowTemplate& t = sources[screen][r];
      OptionRow& o = s.templates[screen][r];
      o = OptionRow{};
      o.initial = o.value = t.value;
      o.initial_min = o.min = t.min;
      o.initial_max = o.max = t.max;
      o.wraps = t.wraps;
      o.shown = 1;
    }
}

void set_value_texts(int screen) {
  // The three screens share the table, so pointers of the last one are cleared first.
  std::fill(std::begin(g_value_texts), std::end(g_value_texts), nullptr);
  const bool open_skill = feature_unlocked(kFlagOpenSkill) != 0;
  const std::uint32_t* skill = open_skill ? kSkillOpen : kSkill;
  auto at = [](int r, const std::uint32_t* t) {
    if (r > 0 && r < kOptionRecords) g_value_texts[r] = t;
  };
  at(0, kTitle);
  at(kCameraRow[screen], kCamera);
  at(kRadarRow[screen], kOnOff);
  at(kChantsRow[screen], kOnOff);
  at(kSkillRow[screen], skill);
  if (screen == kCareerScreen) {
    at(1, kOffOnShort), at(3, kLength), at(5, kSeason), at(6, kOnOff), at(7, kOnOff);
  } else if (screen == kCupScreen) {
    at(1, kCupNames), at(2, kLegs), at(3, kSeeding), at(4, kOnOff), at(7, kOffOnShort), at(8, kLength);
    at(10, kOnOff), at(11, kOnOff), at(12, kOnOff), at(13, kOnOff), at(17, kSpeed), at(18, kOnOff);
  } else {
    at(1, kLeagueNames), at(2, kSeeding), at(3, kLeagueKind), at(4, kOnOff), at(5, kGroupStage), at(8, kOffOnShort);
    at(9, kLength), at(11, kOnOff), at(12, kOnOff), at(13, kOnOff), at(14, kOnOff), at(18, kSpeed), at(19, kOnOff);
  }
}

// The flags' locks and the skill maximum, common to the three screens.
void flag_locks(int screen) {
  if (!feature_unlocked(kFlagCamera)) row(kCameraRow[screen]).locked = 1;
  if (!feature_unlocked(kFlagRadar)) row(kRadarRow[screen]).locked = 1;
  OptionRow& skill = row(kSkillRow[screen]);
  skill.max = feature_unlocked(kFlagOpenSkill) ? 5 : 4;
  // A stored 5 comes down to 4 if the flag is off now.
  if (skill.value > skill.max) skill.value = skill.max;
}

// The number rows show their value as a number ("n/m" on the users row),
// the career's number row "  -" while it is locked.
void draw_number_rows() {
  const CompetitionSettings& s = st();
  const OptionList& l = s.list;
  char text[24];
  auto show = [&l, &text](int record) {
    // Turns a record into a row of the visible page: on page 1, record kOptionRowsPerPage + 1 is
    // row 1. Records of another page fall outside the range and are skipped.
    const int r = record - kOptionRowsPerPage * l.page;
    if (r >= 1 && r <= kOptionRowsPerPage) set_option_value_string(r, text);
  };
  if (s.screen == kCareerScreen) {
    if (row(2).locked) format_bank_text(text, sizeof text, "  -", {});
    else format_bank_text(text, sizeof text, "%d", {format_int(row(2).value)});
    show(2);
    return;
  }
  // The users row directly follows the team row on both screens, which is why teams + 1 works
  // below.
  const int teams = s.screen == kCupScreen ? 5 : 6;
  format_bank_text(text, sizeof text, "%d", {format_int(row(teams).value)});
  show(teams);
  format_bank_text(text, sizeof text, "%d/%d", {format_int(row(teams + 1).value), format_int(row(teams).value)});
  show(teams + 1);
}

void help_line() {
  const int screen = st().screen;
  const OptionList& l = st().list;
  const int r = l.cursor;
  std::uint32_t text = r < kRowCounts[screen] ? kHelp[screen][r] : 0;
  const OptionRow& o = row(option_record(l, r));
  const int rec = option_record(l, r);
  if (rec == kCameraRow[screen] && o.value == o.max) text = kRandomCameraHelp;
  // The speed row, 17 on the cup screen and 18 on the league screen, has a help text per value,
  // hence its 0 in kHelp.
  if (screen != kCareerScreen && rec == (screen == kCupScreen ? 17 : 18)) text = kSpeedHelp[std::clamp<int>(o.value, 0, 2)];
  if (screen == kCupScreen && rec == 2) {
    // The legs row's help counts the matches and rounds of n teams.
    const char* format = get_text(text);
    if (!format) return;
    // With 20 teams the format receives 38 and 19.
    const int n = row(5).value;
    char line[160];
    format_bank_text(line, sizeof line, format, {format_int(2 * n - 2), format_int(n - 1)});
    if (!g_easy_help.shown) set_easy_help_shown(1);
    set_help_text(line);
    return;
  }
  screen_text(text);
}

void redraw() {
  OptionList& l = st().list;
  // Without a flag nothing is redrawn. Bit 1 adds the captions; any flag at all refreshes help,
  // values and numbers.
  if (!l.screen_flags) return;
  if (l.screen_flags & 1) draw_option_captions(kCaptions[st().screen], l);
  help_line();
  draw_option_values(g_value_texts, l);
  draw_number_rows();
  l.screen_flags = 0;
}

int input() {
  CompetitionSettings& s = st();
  OptionList& l = s.list;
  // The record and the value of row 6 are taken before option_list_input, which can move the
  // cursor and change the row; the rules need the row the key acted on and whether row 6 changed.
  const int record = option_record(l, l.cursor);
  const std::int16_t row6 = row(6).value;
  const std::int32_t code = option_list_input(l);
  if (code == kOptionBack || code == kOptionAccept) return code;
  if (code == kOptionUp || code == kOptionDown || code == kOptionToAccept || code == kOptionBackToAccept)
    l.screen_flags |= 4 | 2;
  // A changed value can move the limits, values and locks of other rows, so the rule runs before
  // the redraw of the same frame. The career screen has no such rule.
  if (code == kOptionLeft || code == kOptionRight) {
    l.screen_flags |= 2;
    if (s.screen == kCupScreen) cup_row_rule(record, row(6).value != row6);
    else if (s.screen == kLeagueScreen) league_row_rule(record);
  }
  return 0;
}

// When the committed draw of play mode 2 is large, its resource is wanted
// first.
void prioritise_large_draw() {
  // Reads the committed settings, so an accept has to run apply_competition_rows before this. With
  // kind 0 and 20 teams the resource is 0x10234.
  if (league_setting(3) != 0) return;
  const int n = league_setting(6);
  if (n >= kLargeDrawFirst) prioritise_resource(kLargeDrawResource + (n - kLargeDrawFirst));
}

int run_screen(int screen) {
  CompetitionSettings& s = st();
  switch (s.step) {
    case 0:
      s.screen = screen;
      // Fills the list and g_value_texts, both of which build_option_list takes, so it has to come
      // first.
      open_competition_rows(screen);
      build_option_list(s.list, kCaptions[screen], g_value_texts);
      g_side_menu_pad[0] = 0;
      s.list.screen_flags |= 1 | 2 | 4;
      redraw();
      s.step = 1;
      return 0;
    case 1:
      redraw();
      if (update_screen_fade()) s.step = 2;
      return 0;
    case 2:
      s.result = input();
      redraw();
      if (s.result == kOptionBack) s.step = 3;
      else if (s.result == kOptionAccept) s.step = screen == kCareerScreen ? 5 : 3;
      return 0;
    case 5: {
      // The career's closing question: three choices, stored nowhere.
      const std::int32_t dir = g_menu_words.dir[0], button = g_menu_words.button[0];
      if (dir == kMenuUp || dir == kMenuDown) {
        // Adding 2 modulo 3 is a step back, so up from 0 goes to 2, and down from 2 returns to 0.
        s.confirm_choice = (s.confirm_choice + (dir == kMenuUp ? 2 : 1)) % 3;
        SD_call(kSoundMenuCursor);
      } else if (button == kMenuDecide) {
        SD_call(kSoundMenuDecide);
        s.step = 3;
      } else if (button == kMenuBack) {
        SD_call(kSoundMenuBack);
        help_line();
        s.step = 2;
      }
      return 0;
    }
    case 3: {
      screen_text(0);
      const bool accepted = s.result == kOptionAccept;
      int done;
      // An accepted career closes at once without a fade. Otherwise the step repeats until the
      // fade is done, so the release and apply below run a single time.
      if (screen == kCareerScreen && accepted) done = 1, set_screen_guides(27);
      else done = start_screen_fade(accepted ? screen_cover_texture() : kBackCover);
      if (!done) return 0;
      release_option_list();
      // After back the templates stay as they were, which discards the edits.
      if (accepted) apply_competition_rows(screen);
      if (screen == kLeagueScreen && in_front_end_mode()) prioritise_large_draw();
      g_front_end.screen_result = static_cast<std::uint8_t>(s.result);
      s.step = 4;
      return 0;
    }
    default:
      s.step = 0;
      return s.result;
  }
}

}  // namespace

// The list is released before the state is replaced. With templates_made cleared, the next use
// starts from the built-in rows again.
void reset_competition_settings() {
  release_option_list();
  g_competition_settings = CompetitionSettings{};
}

OptionRow& competition_row(int r) { return row(r); }

void open_competition_rows(int screen) {
  CompetitionSettings& s = st();
  make_templates();
  s.list = OptionList{};
  const int n = kRowCounts[screen];
  for (int r = 0; r < n; ++r) {
    OptionRow& o = row(r);
    o = tmpl(screen)[r];
    // Values and limits restart from the accepted ones, and locks from 0, because flag_locks and
    // the screen's rules below work the locks out afresh; flag_locks itself sets locks and never
    // lifts one.
    o.value = o.initial;
    o.min = o.initial_min;
    o.max = o.initial_max;
    o.locked = 0;
    o.shown = r != 0;
  }
  s.list.offered_rows = static_cast<float>(n - 1);
  s.list.last_page = n - 1 > kOptionRowsPerPage ? 1 : 0;
  row(0).value = row(0).initial = 0;
  set_value_texts(screen);
  flag_locks(screen);
  if (screen == kCareerScreen) {
    if (!feature_unlocked(kFlagCareerNumber)) row(2).locked = 1;
  } else if (screen == kCupScreen) {
    // Acts as if the competition had just been chosen, which derives limits and locks. It also
    // sets the team count again, to 18 or 20, and for values other than 6 puts users and legs back
    // to 1.
    cup_row_rule(1, true);
  } else {
    row(5).locked = row(6).locked = 1;
    // The lock rule leaves the team and user counts as stored, whereas league_row_rule(1) would
    // replace them with the competition's own.
    league_lock_rule();
    row(7).max = row(6).value;
  }
}

// d is the record just changed. The team count sets the ceiling for users, so the limits are
// brought up to date before users is cut to them; the home row and the remaining locks follow from
// the result.
void cup_row_rule(int d, bool row6_changed) {
  OptionRow &format = row(1), &legs = row(2), &seeding = row(3), &home = row(4), &teams = row(5), &users = row(6);
  if (d == 1) {
    // Values 1 and 5 have 18 teams, the others 20; only value 6 keeps the users and legs chosen
    // before.
    if (format.value == 1 || format.value == 5) {
      teams.value = teams.max = 18;
      users.value = legs.value = 1;
    } else if (format.value == 6) {
      teams.value = teams.max = 20;
    } else {
      teams.value = teams.max = 20;
      users.value = legs.value = 1;
    }
    users.max = teams.max;
  }
  if (d == 5) users.max = teams.value;
  if (users.value > users.max) users.value = users.max;
  if (row6_changed || d == 6) {
    // More than one user rules out the home row: it goes to 0 and is locked. Unlocking happens
    // just in this branch, while the lock is repeated at the end for changes to other rows.
    if (users.value > 1) home.locked = 1, home.value = 0;
    else home.locked = 0;
  }
  const bool free = format.value == 6;
  legs.locked = seeding.locked = teams.locked = free ? 0 : 1;
  if (!free) seeding.value = 1;
  if (users.value > 1) home.locked = 1, home.value = 0;
}

// Used on opening. It derives locks from the competition and kind rows and resets seeding and home
// where it locks them, but leaves the team and user counts alone.
void league_lock_rule() {
  OptionRow &comp = row(1), &seeding = row(2), &kind = row(3), &home = row(4), &groups = row(5), &teams = row(6);
  const bool free = comp.value == 5;
  seeding.locked = kind.locked = teams.locked = free ? 0 : 1;
  if (!free) seeding.value = 0;
  if (kind.value == 0) {
    home.locked = 0;
    groups.locked = 1;
  } else {
    home.value = 0;
    home.locked = 1;
    groups.locked = kind.value == 1 ? 0 : 1;
  }
}

void league_row_rule(int d) {
  // Team count and kind by competition value. Value 2, for example, gives 7 teams, kind 0 and at
  // most 7 users, with users set to 1, home open and groups locked.
  static constexpr std::int16_t kTeams[6] = {32, 16, 7, 12, 6, 32};
  static constexpr std::int16_t kKind[6] = {1, 1, 0, 0, 0, 0};
  OptionRow &comp = row(1), &seeding = row(2), &kind = row(3), &home = row(4), &groups = row(5), &teams = row(6),
            &users = row(7);
  if (d == 1) {
    const int c = std::clamp<int>(comp.value, 0, 5);
    teams.max = teams.value = users.max = kTeams[c];
    users.value = 1;
    if (c == 5) seeding.locked = 0;
    else seeding.value = 0, seeding.locked = 1;
    kind.value = kKind[c];
    if (c != 5) kind.locked = teams.locked = 1;
    if (c == 0) home.value = 0;
    if (kind.value == 1) home.value = 0, home.locked = 1;
    else home.locked = 0;
  } else if (d == 6) {
    if (kind.value == 1) {
      // With kind 1 single steps become whole fours: 13, one up from 12, turns into 16, and 15,
      // one down from 16, turns into 12.
      if (teams.value % 4 == 1) teams.value = static_cast<std::int16_t>(teams.value + 3);
      else if (teams.value % 4 == 3) teams.value = static_cast<std::int16_t>(teams.value - 3);
    }
    // Follows the rounding, so the users ceiling matches the final count.
    users.max = teams.value;
    if (users.value > users.max) users.value = users.max;
  } else if (d == 3) {
    if (kind.value == 0) home.locked = 0;
    else home.value = 0, home.locked = 1;
    teams.max = users.max = 32;
    teams.value = 32;
    users.value = 1;
  }
  // Runs after every change because the kind may have come from the competition row. Kind 1 needs
  // at least 8 teams, kind 0 at least 3.
  if (kind.value == 1) {
    groups.locked = 0;
    teams.min = 8;
  } else {
    groups.locked = 1;
    teams.min = 3;
  }
  if (teams.value < teams.min) teams.value = teams.min;
}

void apply_competition_rows(int screen) {
  const int n = kRowCounts[screen];
  for (int r = 0; r < n; ++r) {
    OptionRow& o = row(r);
    // Makes the edited value the accepted one. cup_setting, league_setting and the next opening
    // all read initial, so without this step the edit would be lost.
    o.initial = o.value;
    o.initial_min = o.min;
    o.initial_max = o.max;
    tmpl(screen)[r] = o;
  }
  if (std::uint8_t* v = view_options()) {
    v[1] = static_cast<std::uint8_t>(row(kCameraRow[screen]).value);
    v[2] = static_cast<std::uint8_t>(row(kRadarRow[screen]).value);
    // The career has no chants row; without the test its -1 would be clamped to record 0 and that
    // row's 0 stored in v[0].
    if (kChantsRow[screen] > 0) v[0] = static_cast<std::uint8_t>(row(kChantsRow[screen]).value);
  }
}

int career_settings_screen(int) { return run_screen(kCareerScreen); }
int cup_settings_screen() { return run_screen(kCupScreen); }
int league_settings_screen() { return run_screen(kLeagueScreen); }

// Reads the accepted value, not the one being edited on an open screen; a record outside the cup's
// rows gives 0.
int cup_setting(int r) {
  make_templates();
  return r >= 0 && r < kCupScreenRows ? st().templates[kCupScreen][r].initial : 0;
}

// Before a first visit this returns the built-in row, so league_setting(6) is 32.
int league_setting(int r) {
  make_templates();
  return r >= 0 && r < kPlayMode2Rows ? st().templates[kLeagueScreen][r].initial : 0;
}

int competition_setup_screen() {
  CompetitionSettings& s = st();
  switch (s.setup_step) {
    case 0: {
      if (g_match_settings.play_mode == 2) {
        const int n = league_setting(6);
        // Returning with the step still 0 tries again next frame, so the screen is built once the
        // draw's resource is there, 0x10232 for 18 teams. Up to 16 teams there is no wait.
        if (n >= kLargeDrawFirst && resource_ready(kLargeDrawResource + (n - kLargeDrawFirst)) == 0) return 0;
      }
      build_placement_screen();
      redraw_placement_screen();
      s.setup_step = 1;
      return 0;
    }
    case 1:
      redraw_placement_screen();
      if (update_screen_fade()) s.setup_step = 2;
      return 0;
    case 2: {
      const int r = competition_setup_input();
      redraw_placement_screen();
      if (r == 1 || r == 2) {
        g_front_end.screen_result = static_cast<std::uint8_t>(r);
        s.setup_step = 3;
      }
      return 0;
    }
    case 3: {
      // An accepted screen is released at once; after back the step repeats until the fade has
      // ended, and the screen is kept meanwhile.
      const bool accepted = g_front_end.screen_result == 2;
      if (accepted && in_front_end_mode()) set_screen_guides(27);
      if (!accepted && !start_screen_fade(kBackCover)) return 0;
      release_placement_screen();
      s.setup_step = 4;
      return 0;
    }
    default:
      s.setup_step = 0;
      return g_front_end.screen_result;
  }
}
