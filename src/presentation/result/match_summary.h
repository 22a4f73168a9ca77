// The post-match summary: the match statistics condensed once, when the
// result screens are set up, into ten kinds of records (team lines, scorer
// lists, the event log, bookings, substitutions, the zone table, the goal
// list and the player reports). The report record, the statistics pages and
// the ratings screen read only these, never the live statistics.
//
// The records sit in one fixed global (their counts are bounded by the
// match: 18 line-up records a side, 100 logged events, the cards of two
// teams), so "allocating" a record is filling its part of the global and
// freeing the summary is clearing it.
#pragma once

#include <cstdint>

constexpr int kSummaryTeamValues = 15;
constexpr int kMaxScorers = 18;
constexpr int kMaxScorerMinutes = 32;
constexpr int kMaxSummaryEvents = 256;
constexpr int kMaxBookings = 40;
constexpr int kMaxSubstitutions = 7;
constexpr int kMaxReports = 18;
constexpr int kZoneTableValues = 498;
constexpr int kMaxGoals = 64;
constexpr int kGoalSteps = 3;
constexpr int kReportStatistics = 35;
constexpr int kKindStatistics = 12;
// Card codes of the bookings.
constexpr std::uint8_t kCardSendingOff = 37;
constexpr std::uint8_t kCardSecondCaution = 38;
constexpr std::uint8_t kCardCaution = 39;

struct ScorerEntry {
  std::uint8_t slot = 0;
  std::int16_t goals = 0;
  std::uint8_t order = 255;
  std::uint8_t minutes[kMaxScorerMinutes] = {};
};
struct ScorerList {
  std::uint8_t count = 0;
  ScorerEntry entries[kMaxScorers];
};
struct BookingEntry {
  std::uint8_t slot = 0;
  std::uint8_t code = 0;
  std::uint8_t minute = 0;
};
struct SubstitutionEntry {
  std::uint8_t minute = 0;
  std::uint8_t on_slot = 0;
  std::uint8_t off_slot = 0;
};
struct GoalStep {
  // side, acting player's slot (127 none), action code, start flag
  std::uint8_t codes[4] = {};
  // Points A, B and C: x and z in pitch units; a negative x is missing.
  float points[3][2] = {};
};
struct GoalMove {
  std::uint8_t minute = 0;
  std::uint8_t side = 0;
  std::uint8_t scorer = 0;
  std::uint8_t assistant = 255;
  std::uint8_t steps = 0;
  std::uint8_t goal_code = 0;
  std::uint8_t figures[2] = {};
  std::int32_t goal_value = 0;
  GoalStep step[kGoalSteps];
};
struct GoalSliceEntry {
  std::uint8_t scorer = 0;
  std::uint8_t goal_code = 0;
  std::int32_t goal_number = 0;
};
struct PlayerReport {
  std::uint8_t side = 0;
  std::uint8_t slot = 0;
  std::uint8_t rating = 0;
  std::uint8_t rating_counter = 0;
  std::uint8_t statistics[kReportStatistics] = {};
  bool has_kind_statistics = false;
  std::uint8_t kind_statistics[kKindStatistics] = {};
  // The side's team-mates in squad order (255 after the last) with the
  // balls this player received from each.
  std::uint8_t partner_slot[kMaxReports] = {};
  std::int16_t partner_count[kMaxReports] = {};
  std::int16_t zone_presence[6][8] = {};
  std::int32_t movement_total = 0;
  std::int16_t comment = 0;
};

// Lifetime: built by build_match_summary at the result screens' set-up,
// cleared by free_match_summary at the result flow's clean-up.
struct MatchSummary {
  bool summary_built = false;
  std::int16_t team_line[2][kSummaryTeamValues] = {};
  ScorerList scorers[2];
  std::int16_t event_count = 0;
  std::uint32_t events[kMaxSummaryEvents] = {};
  std::uint8_t booking_count[2] = {};
  BookingEntry bookings[2][kMaxBookings];
  std::int32_t zone_table[kZoneTableValues] = {};
  // GoalList: goals by side and slice, the slice entries, the total and
  // one move per goal in goal order.
  std::int32_t slice_goals[2][8] = {};
  std::uint8_t slice_entry_count[2][8] = {};
  GoalSliceEntry slice_entries[2][8][kMaxGoals];
  std::int32_t goal_total = 0;
  GoalMove goal_moves[kMaxGoals];
  std::uint8_t substitution_count[2] = {};
  SubstitutionEntry substitutions[2][kMaxSubstitutions];
  // PlayerReportTable.
  std::uint8_t winner_side = 0;
  std::uint8_t best_player = 255;
  std::uint8_t report_count[2] = {};
  PlayerReport reports[2][kMaxReports];
};
extern MatchSummary g_match_summary;

// 0 when built now, 1 when it was already built.
int build_match_summary();
// 1 when nothing was built, else clears the summary and returns 0.
int free_match_summary();

// Pieces of the build, exposed for the tests.
// The comment index of a post-match evaluation code (0 for codes without one).
std::int16_t evaluation_comment_index(std::uint8_t code);
// The slice 0..7 of a goal minute byte: minute / 15, one less with the
// stoppage mark, kept inside the eight slices.
int goal_minute_slice(std::uint8_t minute);
// Steps of a goal move cut where a position is missing.
void trim_goal_steps(GoalMove& move);
// Best player and winner side of the report table from the reports.
void choose_best_player(MatchSummary& s);
