// Team data and match settings as the match reads them: the squad player
// rows of both teams, the team sheets and formations, and the settings chosen
// before a match. Only what the match core reads so far.
#pragma once

#include <cstdint>

#include "match/core/play_modes.h"
#include "match/core/team_sheet.h"

constexpr int kSquadSize = 32;
constexpr int kLineupSize = 11;
constexpr int kFormationCount = 16;
// The 7-bit stamina ability: bits 7..13 of packed word 1.
constexpr int kStaminaWord = 1;
constexpr int kStaminaBit = 7;

// The extra-time goal rule of the match settings: none, a goal in extra time
// ends the match at once (the golden goal), or a lead after the first period
// of extra time ends it.
constexpr std::uint8_t kExtraTimeRuleNone = 0;
constexpr std::uint8_t kExtraTimeRuleGoldenGoal = 1;
constexpr std::uint8_t kExtraTimeRuleLeadAfterFirstPeriod = 2;
// The rule the tie-break option of the match settings screen gives: option 3
// the golden goal, option 2 the lead after the first period, any other none.
constexpr std::uint8_t extra_time_rule_for_option(std::uint8_t option) {
  return option == 3 ? kExtraTimeRuleGoldenGoal : option == 2 ? kExtraTimeRuleLeadAfterFirstPeriod : kExtraTimeRuleNone;
}

struct SquadPlayer {
  // Written by the roster build: the shirt number, the player's category, 1
  // when the slot holds no valid player, bytes 36..71 of his data record, the
  // relation byte towards every squad slot of the side, the marks the match
  // code reads as "none" (-1, -1, 255), the competition statistics kept
  // between competition matches, and his name and short name (UTF-8).
  std::uint8_t number = 0;
  std::uint16_t category = 0;
  std::uint8_t missing = 0;
  std::uint8_t data_bytes[36] = {};
  std::uint8_t relations[32] = {};
  std::int16_t marks[2] = {-1, -1};
  std::uint8_t mark_byte = 255;
  std::uint8_t competition_stats[64] = {};
  char name[46] = {};
  char short_name[16] = {};
  // Ten packed ability words of the match (adjusted before the match) and
  // the base copy they are restored from before the conditions are rolled.
  std::uint32_t ability[10] = {};
  std::uint32_t base_ability[10] = {};
  // The resolved player id.
  std::uint16_t key = 0;
  std::uint8_t absent = 0;
  std::uint8_t on_sheet = 1;
  // The second sheet flag; other checks read it as a block.
  std::uint8_t blocked = 0;
  std::uint8_t substituted = 0;
  // The leading flag byte read by the drills of play mode 5.
  std::uint8_t leading_flag = 0;
  std::int8_t form = 2;
  std::int32_t stamina = 0;
  std::uint32_t stamina_total = 0;
  std::uint32_t stamina_work_base = 0;
  std::uint32_t max_stamina = 0;
  std::uint32_t stamina_start = 0;
  std::uint32_t stamina_rate = 0;
  // A small squad value that lowers the starting stamina.
  std::uint8_t stamina_class = 0;
  std::uint8_t injury_class = 0;
  std::uint8_t injury_level = 0;
  // The injury of this match: flagged, its place on the match timeline
  // (period_end_frame), the recovery value and the flag asking for a
  // keeper's replacement.
  std::uint8_t injury_flag = 0;
  std::uint8_t injury_recovery = 0;
  std::uint8_t keeper_replacement = 0;
  std::int32_t injury_frame = 0;
  // The rest of the injury record (match_injuries.h): the kind (0..17,
  // the duration factor) and the grade (the row of the days table); the
  // impact received in this match; the match minute of the injury; the match
  // time he went down; the byte cleared with each new injury; the flag that
  // spares a serious injury when a side would fall short of players; the
  // treatment still owed to him.
  std::int32_t injury_kind = 0;
  std::int32_t injury_grade = 0;
  std::uint16_t knock_total = 0;
  std::uint8_t injury_minute = 0;
  std::int32_t down_time = 0;
  std::uint8_t injury_clear_byte = 0;
  std::uint8_t injury_spared = 0;
  std::uint8_t treatment_pending = 0;
  // The foot bit (1: left-footed) used for corner and taker placement.
  std::uint8_t foot = 0;
  // Discipline of the match: running foul points, the points at his last
  // called foul, and the cards of this match (cautions and sendings-off).
  std::int16_t foul_points = 0;
  std::int16_t foul_points_at_call = 0;
  std::uint8_t yellow_count = 0;
  std::uint8_t red_count = 0;
  // Trait flags; bit 30: holds a late one-goal lead.
  std::uint32_t trait_flags = 0;
  // The season statistics block: goal total, two further season counts and a
  // flag byte (bit 2 read by the post-match evaluation).
  std::uint16_t season_goals = 0;
  std::uint8_t season_counts[2] = {};
  std::uint8_t season_flags = 0;
  // Injury-mark stamps of kinds 1 to 3: the match-timeline frame of the mark,
  // -1 for none; reset when a match starts.
  std::int32_t injury_marks[3] = {-1, -1, -1};
  bool operator==(const SquadPlayer&) const = default;
};

struct SideMatchSetup {
  // The team id (low 8 bits) and the current formation set (0..2).
  std::uint8_t team = 0;
  std::uint8_t formation = 0;
  std::uint8_t position_index = 0;
  std::uint8_t roles[kFormationCount][kLineupSize] = {};
  // The tactic code prepared for each of the four tactic slots (0 none;
  // switching slot k on makes its code active): bytes 600..603 of the
  // stored set-up, the team's four strategy buttons. With the taker byte
  // and the three formation blocks (bytes 4..516) the team-settings image
  // carries them.
  std::uint8_t tactic_trigger[4] = {};
  std::uint8_t taker_byte = 0;
  std::uint8_t formation_blocks[3][kFormationBlockSize] = {};
  // Copies of the current set's depths and widths (set bytes 1..20) and
  // roles (set bytes 21..31), and the team's strategy row (its bytes
  // 12..15 live in tactic_trigger).
  std::uint8_t places[20] = {};
  std::uint8_t current_roles[11] = {};
  std::uint8_t strategy[36] = {};
  // The set-piece role list: three entries of a squad slot (0xffff none), a
  // role kind and its weight (a chance against draws of 0..59 or 0..99).
  std::uint16_t role_slot[3] = {0xffff, 0xffff, 0xffff};
  std::uint8_t role_kind[3] = {};
  std::uint8_t role_value[3] = {};
  // The side's tactic percentages 1..5 (tactic[0] is tactic 1), the
  // three-way level applied to tactic 1, and the three direction-preference
  // chances (the ball player's sector lists swerve by the first two; the
  // third is also the through-pass margin); the computer player's plan,
  // task, pass and dribble choices read them. Match preparation takes them
  // from the team's strategy row, as it does the role list and the weights.
  std::uint8_t tactic[5] = {};
  std::uint8_t tactic_level = 0;
  std::uint8_t pref_a = 0;
  std::uint8_t pref_b = 0;
  std::uint8_t pref_c = 0;
  // The four side settings (0..2 each) of the current formation, taken from
  // its level bytes whenever the side's formation data is reloaded: the
  // three-way level of the back line and the three settings after it.
  std::uint8_t back_line_level = 0;
  std::uint8_t level_settings[3] = {};
  // The tactic mode (1: a press and release of the modifier alone toggles
  // slot 0, and the computer never switches slot 0 on by chance).
  std::uint8_t tactic_mode = 0;
  // The side's attack and defence weights: the attack share 100 x attack /
  // (attack + defence) sets how readily a computer side moves its attack
  // level (an even share while both are 0).
  std::uint8_t attack_weight = 0;
  std::uint8_t defence_weight = 0;
  // The side's press setting: 0 hard, 1 middle, any other easy. It sets the
  // tackling chances and the weight of the press tactic (20/15/10).
  std::uint8_t press_setting = 1;
  bool operator==(const SideMatchSetup&) const = default;
};

// Squads, sheets and set-ups of the two teams. Lifetime: filled by match
// preparation before every match.
struct TeamData {
  SquadPlayer squads[2][kSquadSize];
  TeamSheet sheets[2];
  SideMatchSetup setups[2];
  // The five signed team-strength figures of each team, set at game set-up
  // from the line-up's abilities; read by the match ratings.
  std::int8_t strength_figures[2][5] = {};
  // The player id of every squad slot of each side, and each side's
  // 16-byte tactics style record.
  std::uint16_t roster_player_ids[2][kSquadSize] = {};
  std::uint8_t side_styles[2][16] = {};
  bool operator==(const TeamData&) const = default;
};
extern TeamData& g_team_data;  // in g_match_state

// The press setting of a team's set-up (team 0 or 1).
inline std::uint8_t team_press_setting(int team) { return g_team_data.setups[team & 1].press_setting; }

// Settings chosen by the front end before a match. Lifetime: per match.
struct MatchSettings {
  std::uint32_t play_mode = 0;
  // The play-mode 5 drill block, filled by the front end before a drill.
  std::int32_t drill_kind = 0;
  std::int32_t drill_variant = 0;
  std::int32_t drill_level = 0;
  std::int32_t drill_item = 0;
  std::int32_t drill_fouls = 0;
  std::int32_t drill_offside = 0;
  std::int32_t drill_restarts = 0;
  std::int32_t drill_word = 0;
  std::int32_t drill_extra = 0;
  std::uint8_t match_length = 0;
  std::uint8_t home_advantage = 0;
  // Extra time is played; the extra-time goal rule (kExtraTimeRule...).
  std::uint8_t extra_time = 0;
  std::uint8_t extra_time_rule = 0;
  // A level match ends in a penalty shoot-out.
  std::uint8_t penalty_shootout = 0;
  // Which result codes a win gives (end_of_period_code): 1 the plain codes
  // of the winning side; 0, 2 and 3 the codes the pad set-up asks for.
  std::uint8_t controller_side = 1;
  // The referee's bias of the match (0 without home advantage; positive
  // favours team 0).
  std::int8_t referee_bias = 0;
  std::uint8_t video_rate_mode = 0;
  std::uint8_t ball_kind = 0;
  // The record of the next match the front end fills: the home and away
  // TeamIds (+0, +2), the stadium (+4), the time of day (+6), the weather
  // (+7) and the season (+8), the copies of view
  // options 0 and 2 (+9, +27), the match-start sequence and
  // short-load byte (+10, game option 15), the two crowd levels 0..3 (+20,
  // +21; the options' default until the front end applies the chosen ones,
  // both 0 in a stadium of kind 0), the four officials' preset rows
  // (+22..+25), the match file pair (+26, 8 random), the byte cleared when a
  // match starts (+28), the double-step flag (+30), and the two plain kit
  // colours (RGB) of the drills.
  std::uint16_t team_ids[2] = {0xffff, 0xffff};
  std::uint8_t stadium = 0;
  std::uint8_t time_of_day = 0;
  std::uint8_t weather = 0;
  std::uint8_t season = 0;
  std::uint8_t view_byte_0 = 0;
  std::uint8_t start_sequence = 0;
  // The rules and the computer chosen on the match settings screen: +11
  // injuries, +12 the computer's skill level, +13 fouls on, +14 cards, +15
  // the foul strictness (0 normal, 1 strict, 2 lenient), +18 the game speed
  // (1 normal, 2 fast, 3 slow) and +19 the tie-break; +16 is match_length.
  std::uint8_t injuries = 0;
  std::uint8_t computer_skill = 2;
  std::uint8_t fouls = 0;
  std::uint8_t cards = 0;
  std::uint8_t foul_strictness = 0;
  std::uint8_t game_speed = 0;
  std::uint8_t tie_break = 0;
  std::uint8_t crowd_levels[2] = {3, 3};
  std::uint8_t officials[4] = {};
  std::uint8_t file_pair = 0;
  std::uint8_t view_byte_2 = 0;
  std::uint8_t start_byte = 0;
  std::uint8_t double_step = 0;
  std::uint8_t plain_kit_colours[2][3] = {};
  // The fifth official value stored in every official's record.
  std::uint32_t official_value = 0;
  bool operator==(const MatchSettings&) const = default;
};
extern MatchSettings& g_match_settings;  // in g_match_state

// The one accessor for a squad player's ability words. Match code names them
// in three forms that all map here:
// - (w,b): the 7-bit field at bit b of ability word w; words 0..9 are the
//   ten packed ability words (the first seven are the ones the day's
//   adjustment rewrites), words 10..19 the base copy that follows them in
//   the record, so (11,0) and (12,14) are fields of base words 1 and 2;
// - a byte offset into the record: the ability words start at byte 84, so
//   "word 88" is word 1, 100 word 4, 108 word 6, 116 word 8;
// - a field of another width (the 6-bit height field, the 3-bit weak-foot
//   grade, single flag bits).
// A word outside 0..19 (or a byte offset that is not one of theirs) and a
// field that leaves the 32-bit word read as 0.
constexpr int kAbilityWordsByte = 84;
constexpr int kAbilityWordCount = 20;
std::uint32_t squad_ability_word(const SquadPlayer& p, int word);
// 0..4 from the difference of the two teams' standing sums (2 for even
// teams). No standing sums are kept yet: every match reads as even.
int team_standing_class(int team);
// The word index of a byte offset (-1 when it names no ability word).
int ability_word_at_byte(int byte);
std::uint32_t squad_ability_bits(const SquadPlayer& p, int word, int bit, int width);
// The ability field (w,b) of a squad player: 7 bits at bit b of word w.
std::uint32_t squad_ability(const SquadPlayer& p, int word, int bit);
