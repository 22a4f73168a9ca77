/*
 * Fills the match settings from the stored view and game options, replaces chosen ones with random
 * draws, and looks up how strong the rivalry of two teams is. The bits in g_random_settings, set
 * one at a time, decide what randomise_match_settings draws. Both the setting of bits and the draw
 * do nothing outside play modes 0, 5 and 7. The rivalry lookup stands apart from these and uses
 * only its table.
 */
#include "modes/match_settings_prep.h"

#include "match/core/play_modes.h"
#include "match/core/match_rules.h"
#include "modes/game_data.h"
#include "modes/match_modes.h"
#include "modes/match_officials.h"
#include "match/core/team_data.h"
#include "core/fade.h"
#include "core/game_time.h"
#include "core/random.h"
#include "core/system_values.h"

RandomSettings g_random_settings;

namespace {

struct Rivalry {
  TeamId a;
  TeamId b;
  std::uint32_t level;
};

constexpr Rivalry kRivalries[] = {
    {75, 74, 1},   {71, 73, 1},   {64, 80, 1},   {64, 70, 1},   {70, 72, 1},   {65, 66, 1},   {129, 128, 1},
    {128, 122, 1}, {123, 130, 1}, {136, 135, 1}, {126, 140, 1}, {139, 127, 1}, {140, 126, 1}, {133, 137, 1},
    {170, 166, 2}, {170, 163, 1}, {170, 162, 2}, {166, 175, 1}, {166, 162, 2}, {162, 172, 1}, {178, 179, 1},
    {108, 118, 1}, {121, 112, 1}, {84, 88, 1},   {94, 95, 1},   {96, 95, 1},   {90, 99, 1},   {85, 94, 1},
    {97, 89, 1},   {85, 90, 2},   {95, 103, 1},  {152, 143, 2}, {152, 148, 2}, {148, 143, 2}, {193, 182, 2},
    {6, 31, 3},    {6, 42, 3},    {26, 47, 3},   {19, 10, 3},   {42, 43, 3},   {53, 55, 3},   {kNoTeam, kNoTeam, 0}};

constexpr int kRandomPlayModes[] = {0, 5, 7};

bool random_play_mode() {
  for (int m : kRandomPlayModes)
    if (g_match_settings.play_mode == static_cast<std::uint32_t>(m)) return true;
  return false;
}

bool bit_set(int bit) { return (g_random_settings.bits >> bit) & 1; }

}  // namespace

// Team ids are resolved first and then compared in both orders, so 6 against 31 gives 3 whichever
// is at home. The first matching row wins, and the kNoTeam row ends the search.
int rivalry_level(TeamId home, TeamId away) {
  const TeamId a = resolve_team_id(home);
  const TeamId b = resolve_team_id(away);
  for (const Rivalry& r : kRivalries) {
    if (r.a == kNoTeam) break;
    if ((r.a == a && r.b == b) || (r.a == b && r.b == a)) return static_cast<int>(r.level);
  }
  return 0;
}

void set_rivalry_level(TeamId home, TeamId away) {
  set_rivalry_bits(0);
  set_rivalry_bits(rivalry_level(home, away));
}

// Changes nothing unless both option blocks are there.
void apply_view_options_to_match() {
  MatchSettings& m = g_match_settings;
  const std::uint8_t* view = view_options();
  const std::uint8_t* game = game_options();
  if (!view || !game) return;
  m.view_byte_0 = view[0];
  m.start_sequence = game[15];
  if (m.play_mode != kPlayModeDrills) m.file_pair = view[1];
  // 8 stands for a random pair and must be replaced before select_match_file_pair. The weather
  // test comes after the draw, so its 5 overrides both a chosen and a drawn pair.
  if (m.file_pair == 8) m.file_pair = static_cast<std::uint8_t>(random_below(8));
  if (m.weather == 2 && system_value_byte3(m.stadium) == 1) m.file_pair = 5;
  select_match_file_pair(m.file_pair);
  m.view_byte_2 = view[2];
  m.double_step = m.play_mode == kPlayModeDrills ? 0 : view[3];
}

// Only the lowest bit of value counts: 1 sets the bit, while 0 or 2 clears it.
void set_random_setting_bit(int bit, int value) {
  if (!random_play_mode() || bit < 0 || bit > 7) return;
  const auto mask = static_cast<std::uint8_t>(1u << bit);
  g_random_settings.bits = static_cast<std::uint8_t>((value & 1) ? g_random_settings.bits | mask : g_random_settings.bits & ~mask);
}

// The stadium draw, the weather request and the environment values belong
// with the stadium table and the match environment, which are built apart;
// here the selectors, the officials and the file pair are drawn.
void randomise_match_settings() {
  if (!random_play_mode()) return;
  MatchSettings& m = g_match_settings;
  if (bit_set(1)) m.time_of_day = static_cast<std::uint8_t>(random_below(2));
  if (bit_set(2)) m.season = static_cast<std::uint8_t>(random_below(2));
  if (bit_set(4)) {
    std::uint32_t referee = 0, o1 = 0, o2 = 0, o3 = 0;
    choose_match_officials(m.team_ids[0], m.team_ids[1], 0, 1, 0, &referee, &o1, &o2, &o3);
    m.officials[0] = static_cast<std::uint8_t>(referee);
    m.officials[1] = static_cast<std::uint8_t>(o1);
    m.officials[2] = static_cast<std::uint8_t>(o2);
    m.officials[3] = static_cast<std::uint8_t>(o3);
  }
  if (bit_set(5)) m.crowd_levels[0] = static_cast<std::uint8_t>(random_below(4));
  if (bit_set(6)) m.crowd_levels[1] = static_cast<std::uint8_t>(random_below(4));
  if (bit_set(7)) m.file_pair = static_cast<std::uint8_t>(random_below(8));
  // Stadium 0 has both crowd levels at 0, whatever was drawn above.
  if (m.stadium == 0) {
    m.crowd_levels[0] = m.crowd_levels[1] = 0;
    return;
  }
  // Drills keep the levels drawn above; other modes start again from the game options.
  if (m.play_mode == kPlayModeDrills) return;
  const std::uint8_t* game = game_options();
  m.crowd_levels[0] = game ? game[11] : 0;
  m.crowd_levels[1] = game ? game[12] : 0;
  // Drawn again because the options have just overwritten the first draw.
  if (bit_set(5)) m.crowd_levels[0] = static_cast<std::uint8_t>(random_below(4));
  if (bit_set(6)) m.crowd_levels[1] = static_cast<std::uint8_t>(random_below(4));
  // An option value of 4 counts as 3 here.
  for (std::uint8_t& v : m.crowd_levels)
    if (v == 4) v = 3;
}

void reset_random_settings() {
  g_random_settings = RandomSettings{};
}
