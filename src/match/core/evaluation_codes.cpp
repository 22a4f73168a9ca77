/*
 * Gives the squad slots of both teams their final evaluation code once the match is decided. Goal
 * notes and early cards raise the stored codes first; the cascade then starts from the stored
 * code, works through its numbered steps on one running value and the result is written back.
 * Steps that use at_least can only raise the code, while direct assignments may also lower it, so
 * the order of the steps matters. Many draws sit behind short-circuit tests, so moving a condition
 * changes how far the generator has advanced for later players.
 */
#include "match/core/evaluation_codes.h"

#include <algorithm>

#include "match/core/event_log.h"
#include "match/core/match_ratings.h"
#include "match/core/match_scores.h"
#include "match/core/match_statistics.h"
#include "match/core/player_match_records.h"
#include "match/core/stat_queries.h"
#include "match/scenes/phase_handlers.h"
#include "match/core/team_data.h"

namespace {

// Codes rank by number, so notes applied through here can come in any order and the highest stays:
// 94 followed by 60 remains 94.
void at_least(std::uint8_t& code, int n) {
  if (code < n) code = static_cast<std::uint8_t>(n);
}

void raise_code(int team, int slot, int n) {
  std::uint8_t c = match_stat_get(team, slot);
  at_least(c, n);
  match_stat_set(team, slot, c);
}

// Thresholds are multiples of this, so they grow with the match: twice the units means 2 saves at
// a length setting of 0 and 10 at a setting of 4.
float length_units() { return static_cast<float>(g_match_settings.match_length + 1); }

// The minute the match ended at (the clock's minute at the result screen).
int final_minute() {
  // The minute sits in the low seven bits. A zero falls back to 90, which makes the late window in
  // goal_notes start at minute 80.
  const int m = g_match_statistics.capture.minute & 0x7f;
  return m > 0 ? m : 90;
}

bool bit_set(std::uint32_t word, int b) { return ((word >> b) & 1u) != 0; }

// The final scores of both teams and their extra-time goals.
void final_scores(int scores[4]) {
  for (int t = 0; t < 2; ++t) {
    const SideMatchRecord& r = side_match_record(t);
    scores[t] = team_score(t, 0);
    scores[2 + t] = r.period_goals[2] + r.period_goals[3];
  }
}

// The notes of one goal for its scorer (own goals and empty records none).
void goal_notes(int team, const GoalRecord& g, bool first) {
  if (g.own_goal || g.score[0] + g.score[1] == 0) return;
  const int slot = g.scorer_slot & 0x1f;
  std::uint8_t code = match_stat_get(team, slot);
  const int m = g.minute & 0x7f;
  if (first) {
    // The opening goal is graded by minute: up to 10 or from 35 to 55 gives 97, 11 to 34 gives 94,
    // and 56 onwards gives 60.
    if (m <= 10 || (m >= 35 && m <= 55)) at_least(code, 97);
    else if (m <= 34) at_least(code, 94);
    else at_least(code, 60);
  }
  const bool late = m >= final_minute() - 10;
  if (match_winner() == team) {
    int scores[4];
    final_scores(scores);
    // Only the goal that brought the team to its final score is tried. It is taken off and the
    // winner asked again: if 2-1 becomes 1-1 and tie_winner no longer names the team, this goal
    // decided the match.
    if (g.score[team] == scores[team] && tie_winner(scores) == team) {
      scores[team] -= 1;
      // A goal from slice 6 on is also taken from the extra-time count, because final_scores holds
      // such goals in both places.
      if (period_slice(g.minute) >= 6) scores[2 + team] -= 1;
      if (tie_winner(scores) != team) {
        // The goal decided the match.
        const int L1 = g_match_settings.match_length + 1;
        const int total = team_score(0, 0) + team_score(1, 0);
        // One of three conditions is enough. At a length setting of 2 they are a total under 3
        // goals, a winner with fewer goals here than the other team, or 6 offsides.
        const bool low_scoring = total < L1 || team_score(team, 0) < team_score(team ^ 1, 0) ||
                                 side_match_record(team).offsides >= 2 * L1;
        const SquadPlayer& p = g_team_data.squads[team][slot];
        const bool attack = registered_line(p) == 3;
        const bool after_70 = m >= 70;
        if (low_scoring) at_least(code, 101);
        if (attack) at_least(code, 100);
        if (after_70 && code < 100) code = 99;
        if (late && (squad_ability(p, 4, 0) >= 83 || squad_ability(p, 4, 14) >= 83)) at_least(code, 88);
        // The reasons rank 101, 100, 99; 98 is left for a deciding goal to which none of the three
        // applies.
        if (!low_scoring && !attack && !after_70) at_least(code, 98);
      }
    }
    if (late) at_least(code, 87);
  }
  match_stat_set(team, slot, code);
}

}  // namespace

void settle_evaluation_codes() {
  if (!match_decided()) return;
  for (int team = 0; team < 2; ++team) {
    const bool first = scored_first(team) != 0;
    const int goals = team_score(team, 0);
    // Goal records count from 1, and only goal 1 of the team that scored first is graded as the
    // opening goal.
    for (int j = 1; j <= goals; ++j) goal_notes(team, goal_record(team, j), first && j == 1);
  }
  for (int team = 0; team < 2; ++team) {
    const SideMatchRecord& r = side_match_record(team);
    const int cards = r.yellow_cards + r.red_cards;
    for (int j = 1; j <= cards; ++j) {
      const CardRecord card = card_record(team, j);
      if ((card.kind == 37 || card.kind == 38) && (card.minute & 0x7f) < 30) raise_code(team, card.slot, 52);
    }
  }
  // The fixed order matters: players take their draws from the generator in turn, so another order
  // would hand out other codes.
  for (int team = 0; team < 2; ++team)
    for (int slot = 0; slot < 32; ++slot) match_stat_set(team, slot, choose_evaluation_code(team, slot));
}

std::uint8_t choose_evaluation_code(int team, int slot) {
  team &= 1;
  slot &= 0x1f;
  const float u0 = next_rating_random();
  const float r = static_cast<float>(static_cast<int>(player_final_rating(team, slot)));
  // Half the final rating, shifted by the draw: a rating of 13 gives 6.5 at a draw of 0.5 and 5.85
  // at 0. The draw comes before the record test, so a player without a record uses one too.
  const float o = r / 2.0f + (u0 - 0.5f) * 1.3f;
  std::uint8_t c = match_stat_get(team, slot);
  const PlayerMatchRecord* rec = player_match_record(team, slot);
  if (!rec) return c;
  const SquadPlayer& p = g_team_data.squads[team][slot];
  const int other = team ^ 1;
  const int g = player_stat_count(kGoalSum, team, slot, 0, kWholeMatch);
  const int S = team_score(team, 0), S2 = team_score(other, 0);
  const float L1 = length_units();
  const bool keeper = player_kept_goal(team, slot) != 0;
  const int line = rec->line;
  const int winner = match_winner();
  const bool won = winner == team, drawn = winner == 2;
  auto keeper_count = [&](std::uint32_t type) { return player_stat_count(kKeeperSum, team, slot, type, kWholeMatch); };
  const int saves = keeper_count(0x8000007);
  const int now = g_match_statistics.capture.minute & 0x7f;
  // 255 means he never left. A sending-off counts as leaving as well, since capture_match_event
  // writes the minute into the same field.
  const bool left_early = rec->minute_left != 255 && (rec->minute_left & 0x7f) < now;

  // 1. By the result.
  if (drawn) {
    if (c >= 73 && c <= 75) c = line == 3 ? 84 : 85;
  } else if (won) {
    // Drawn once for every player of the winning team, needed or not, and shared by the cases
    // below.
    const float v = next_rating_random();
    if (keeper && o >= 6.0f && L1 > static_cast<float>(S2) && keeper_count(0x8000001) >= L1 &&
        keeper_count(0x8000009) >= L1 && saves >= 2.0f * L1)
      at_least(c, 34);
    if (g == 2 && next_rating_random() < 0.8f) at_least(c, 104);
    if (g > 2 && next_rating_random() < 0.8f) at_least(c, 106);
    switch (c) {
      case 6: case 24: if (v < 0.4f) c = 27; break;
      case 7: case 25: if (v < 0.4f) c = 28; break;
      case 94: case 95: case 97: if (possession_percent(team, kWholeMatch) > 65 && v < 0.6f) c = 96; break;
      case 90: c = 91; break;
      case 89: c = 92; break;
      case 73: case 75: c = v < 0.5f ? 76 : 77; break;
      case 74: c = 78; break;
      default: break;
    }
  } else {
    if (S > 1 && g == S) at_least(c, 110);
    else if (c == 73 || c == 74) c = next_rating_random() < 0.5f ? 80 : 81;
    else if (c == 75) c = 82;
  }
  // 2. One goal short.
  if (S2 - S == 1 && c == 53 && next_rating_random() < 0.8f) c = 54;
  // 3. Keeping the result.
  if (won || drawn) {
    if (keeper && saves >= 2.0f * L1) {
      if (static_cast<float>(saves - keeper_count(0x8000002)) >= L1 / 2.0f) at_least(c, 33);
      else if (o >= 5.5f && static_cast<float>(S2) > L1) at_least(c, 32);
    }
    if (S > 1 && g == S && o >= 6.5f) at_least(c, 108);
  }
  // 4. Several goals.
  if (g == 2) at_least(c, 103);
  if (g > 2) {
    at_least(c, 105);
    // The draw stands first in the condition, so it is used up whatever the ability bits say.
    if (next_rating_random() < 0.75f &&
        (((p.ability[9] >> 2) & 0x1f) > 9 || bit_set(p.ability[8], 15) || bit_set(p.ability[8], 16)))
      at_least(c, 107);
  }
  // 5. A keeper's distribution.
  if (keeper) {
    const int passes = player_stat_count(kPassSum, team, slot, 0, kWholeMatch);
    const int completed = player_stat_count(kPassSum, team, slot, 2, kWholeMatch);
    const bool sure = static_cast<float>(completed) >= 0.9f * static_cast<float>(passes) ||
                      keeper_count(0x800000B) + keeper_count(0x800000C) >= 5.0f * L1;
    // With 3 length units a keeper needs 12 passes, and 11 of them completed are enough because
    // 0.9 x 12 is 10.8.
    if (passes >= 4.0f * L1 && sure && c < 32) c = 31;
    else if (c == 37) c = o >= 6.5f ? 38 : 32;
  }
  // 6. By line.
  if (line == 3 && o >= 6.5f && g > 0) at_least(c, 60);
  if (line == 1 && o >= 7.1f && c == 0) c = 21;
  // 7. Goals of shot records 20.
  if (player_stat_count(kGoalSum, team, slot, 4, kWholeMatch) > 0) {
    if (o >= 6.5f) at_least(c, 72);
    else if (o >= 5.5f && c < 72) c = 71;
  }
  // 8. A substitute taken off again soon.
  const int entered = rec->minute_entered == 255 ? 0 : (rec->minute_entered & 0x7f);
  // Coming on at 60 and going off at 85 is 25 minutes and qualifies if he did not score. An entry
  // minute of 255 was turned into 0 above, which keeps starters out.
  if (entered > 0 && left_early && (rec->minute_left & 0x7f) - entered < 30 && g == 0) {
    if (next_rating_random() < 0.5f) at_least(c, 70);
    else if (c < 70) c = 69;
  }
  // 9. Many fouls.
  const float u = next_rating_random();
  // The draw moves the limit between two and three fouls per length unit: with 3 units, from 6 up
  // to 9.
  if (player_stat_count(kFoulSum, team, slot, 0x3000000, kWholeMatch) >= (2.0f * u + 4.0f) * L1 / 2.0f) at_least(c, 55);
  // 10. The season record.
  if (bit_set(p.season_flags, 2)) {
    at_least(c, 56);
    if (left_early) at_least(c, 57);
    if (bit_set(p.ability[8], 16)) at_least(c, 58);
    // The code is at least 56 by now, so 59 replaces 56 to 58 and leaves 60 and above alone. The
    // inner draw happens only when none of the three bits is set.
    if (next_rating_random() < 0.8f &&
        (bit_set(p.ability[5], 28) || bit_set(p.ability[7], 28) || bit_set(p.ability[8], 20) ||
         next_rating_random() < 0.05f) &&
        c < 60)
      c = 59;
  }
  // 11. Code 40.
  if (c == 40) {
    if (o >= 6.5f && next_rating_random() < 0.7f) c = 42;
    else if (next_rating_random() < 0.5f) c = 41;
  }
  // 12. Booked or sent off.
  if ((p.yellow_count || p.red_count) && c > 20 && o <= 6.0f && c <= 51) c = 51;
  // 13. Goals against.
  if (S2 > 0) {
    if ((c == 30 || c == 32 || c == 33) && next_rating_random() < 0.5f) c = 36;
  } else {
    if (c == 30) c = o < 6.0f ? 0 : 35;
    else if (c == 33 && o >= 6.0f && won) c = 39;
  }
  // 14. Outside play mode 0: shooting and the season's goals, then two
  // draws from steps not stored.
  if (g_match_settings.play_mode != 0) {
    if (o >= 6.0f && g > 0 && player_stat_count(kShotSum, team, slot, 0x1000003, kWholeMatch) >= L1 / 2.0f &&
        player_stat_count(kShotSum, team, slot, 0x1000001, kWholeMatch) >= L1)
      at_least(c, 61);
    if (g > 0 && p.season_goals >= 7) at_least(c, 62);
    const std::uint8_t x1 = evaluation_step(g_match_statistics.stats.evaluation_seed);
    const std::uint8_t x2 = evaluation_step(x1);
    if (evaluation_draw(x1) < 0.5f) {
      if (c == 108) c = 109;
      else if (c == 110) c = 111;
    }
    if (evaluation_draw(x2) < 0.25f) {
      if (c >= 76 && c <= 78) c = 79;
      else if (c >= 80 && c <= 82) c = 83;
      else if (c == 84 || c == 85) c = 86;
    }
    // Both steps were taken whether or not a code matched, so the seed moves on by the same two
    // steps for every player who gets here.
    g_match_statistics.stats.evaluation_seed = x2;
  }
  // 15. The next draw.
  if (next_rating_random() > 0.5f) {
    switch (c) {
      case 44: c = 45; break;
      case 47: c = 48; break;
      case 63: c = 64; break;
      case 65: c = 66; break;
      case 67: if (o >= 6.5f) c = 68; break;
      default: break;
    }
  }
  // 16. Transient codes do not survive.
  if (c <= 5) c = 0;
  return c;
}
