#include "match/scenes/phase_handlers.h"

#include "match/core/match_frame.h"
#include "match/core/match_rules.h"
#include "match/core/match_scores.h"
#include "match/core/neighbour_calls.h"
#include "match/core/team_data.h"

MatchPhaseHandlers g_match_phase_handlers;
std::uint8_t g_situation_event_byte = 0;

void reset_golden_goal_flag() { g_golden_goal = GoldenGoalFlag{}; }

bool reaction_motion_at_frame(const MatchPlayer*) { return false; }

void apply_substitution_entrances() { note_neighbour_call("apply_substitution_entrances"); }
namespace {
// 0 when a is larger, 1 when b is, 2 when level.
int larger_side(std::int32_t a, std::int32_t b) {
  if (a == b) return 2;
  return a > b ? 0 : 1;
}

std::int32_t first_two_periods(int side) { return side_match_word(side, 0) + side_match_word(side, 1); }

// A two-legged tie: the handicap goals carry the first leg.
int aggregate_winner() {
  std::int32_t t[2];
  for (int s = 0; s < 2; ++s) t[s] = side_handicap_goals(s) + first_two_periods(s);
  int w = larger_side(t[0], t[1]);
  if (w == 2 && handicap_tie_flag())
    w = larger_side(2 * first_two_periods(0) + side_handicap_goals(0), 2 * first_two_periods(1) + side_handicap_goals(1));
  if (w == 2)
    w = larger_side(t[0] + side_match_word(0, 2) + side_match_word(0, 3), t[1] + side_match_word(1, 2) + side_match_word(1, 3));
  if (w == 2) w = larger_side(team_shootout_goals(0), team_shootout_goals(1));
  return w;
}
}  // namespace

// Whether the result stands once the current period ends: after the second
// half unless a draw goes to extra time, after the first half of extra time
// only with the extra-time goal rule and a lead, always after extra time.
// A golden goal settles it at once.
bool match_decided() {
  if (g_golden_goal.flag != 0) return true;
  const bool level = match_winner() == 2;
  switch (g_match_frame.period) {
    case 1: return !level || g_match_settings.extra_time == 0;
    case 2: return !level && g_match_settings.extra_time_rule != 0;
    case 3:
    case 4: return true;
    default: return false;
  }
}

int match_winner() {
  if (handicap_flag()) return aggregate_winner();
  const int w = larger_side(team_score(0, 0), team_score(1, 0));
  return w != 2 ? w : larger_side(team_shootout_goals(0), team_shootout_goals(1));
}

void reset_situation_event_byte() {
  g_situation_event_byte = 0;
}
