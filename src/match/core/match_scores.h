// Scores and statistics totals: each side's goals with and without the goal
// handicap, the shoot-out goals, the per-side statistics words and period
// tables, percentage shares for the result screens, and the forwarding
// operations that turn the result screens' statistic codes into the
// statistics module's kinds. Three decisions built on the score live here
// too: whether a team should play cautiously, whether it should hold a late
// one-goal lead, and the grade of the difference in team ratings.
#pragma once

#include <cstdint>

#include "match/core/player_match_records.h"

struct MatchPlayer;

constexpr int kTeamRatings = 5;
// The period value whose rows are all eight time rows summed.
constexpr int kAllTimeRows = 10;

// Lifetime: per match; cleared by reset_side_match_records at match start.
// The goals and the per-side statistics live in the SideMatchRecords of the
// statistics area.
struct MatchScores {
  // Five rating bytes per side, set at match set-up.
  std::int8_t ratings[2][kTeamRatings] = {};
  std::uint16_t minute_counter = 0;
  bool operator==(const MatchScores&) const = default;
};
extern MatchScores& g_match_scores;  // in g_match_state

std::int32_t team_score(int side, int with_handicap);
std::int32_t team_score_shown(int side);
std::int32_t team_shootout_goals(int side);
std::int16_t side_match_word(int side, int i);
std::int32_t period_time_stat(int side, int row, int group, int column);
std::uint16_t stat_minute_counter();
void stat_share_percent(std::int32_t& share0, std::int32_t& share1, int group, int period);
std::int32_t possession_percent(int side, int period);

bool cautious_play_wanted(const MatchPlayer* player);
// His team leads by exactly one goal (as shown) late in the match and one of
// its players on the pitch holds a late lead (trait bit 30): from the 86th
// minute to the 90th, and past the 90th once the period's time has run out.
// The flank attack then runs the ball to the corner flag.
bool late_lead_by_one(const MatchPlayer* player);
int rating_difference_grade(int side);

// Statistic code forwarding: the kind the statistics module is asked for.
std::uint32_t stat_kind_for_type(int type);
std::uint32_t event_kind_for_type(int type);
std::uint32_t class3_kind_for_code(std::uint32_t code);
std::uint32_t class4_kind_for_code(std::uint32_t code);
std::uint32_t class5_kind_for_code(std::uint32_t code);
std::uint32_t class6_kind_for_code(std::uint32_t code);
std::int32_t sum_player_stat_typed(int side, int type, int period);
std::int32_t team_event_total(int side, int type, int period);
std::int32_t team_class3_total(int side, std::uint32_t code, int period);
std::int32_t team_class4_total(int side, std::uint32_t code, int period);
std::int32_t team_class5_total(int side, std::uint32_t code, int period);
std::int32_t team_class6_total(int side, std::uint32_t code, int period);

std::uint8_t match_option_byte();
std::uint16_t stats_word_a();
std::uint16_t stats_word_b();
void set_stat_restart_flag(std::uint8_t value);
void set_stat_flag(std::uint8_t value);
// While the ball is in flight state 1, a player about to cut across its path
// takes the ball-state-1 point as his target; 1 when he did.
int ball_state_one_cut(MatchPlayer* player);
// Takes up the run a touch interrupted: his team plays the ball, the run
// byte is cleared, both speed words and the move angle come back from the
// stored run, and (first form only) a turn motion takes its step.
void resume_player_run(MatchPlayer* player);
// At kick-off: adds the minutes since the last call to the minutes by
// position class of every player on the pitch, and raises the statistics
// flag.
void record_minutes_by_position();
void resume_player_run_without_motion(MatchPlayer* player);
// Recomputes each side's totals header after a snapshot restore.
void rebuild_side_totals();

void reset_side_match_records();
void reset_match_statistics();
void update_match_statistics();
