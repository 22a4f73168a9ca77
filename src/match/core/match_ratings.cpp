/*
 * Scores the players from the match's event log and turns the scores into ratings and evaluation
 * codes. Points build up in a signed byte per line-up record, from single events through
 * add_event_points and from stretches of the event ring through evaluate_batch, which also picks a
 * highlight code for each player. compute_final_ratings then normalises those bytes over both
 * teams, so it has to run after the points are in and before player_final_rating is read.
 * init_match_ratings clears the rating table, so it belongs ahead of that.
 */
#include "match/core/match_ratings.h"

#include <algorithm>
#include <cmath>

#include "match/ai/tactics/team_positions.h"
#include "match/core/event_log.h"
#include "match/core/match_player.h"
#include "match/core/match_rules.h"
#include "match/core/match_scores.h"
#include "match/core/pitch.h"
#include "match/core/player_match_records.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_player.h"
#include "match/scenes/phase_handlers.h"
#include "match/core/team_data.h"

int registered_line(const SquadPlayer& p) {
  const unsigned pos = (p.ability[0] >> 12) & 0xf;
  if (pos == 0) return 0;
  if (pos <= 4) return 1;
  if (pos <= 9) return 2;
  return 3;
}

namespace {

// The index isn't checked here; callers must have compared it with kLineupRecords first.
std::int8_t& points_byte(int team, std::uint8_t index) { return g_match_statistics.stats.points[team & 1][index]; }

// Clamping comes before the cast, so a large total sticks at the limit instead of wrapping to the
// other sign.
std::int8_t clamp_points(int v) { return static_cast<std::int8_t>(std::clamp(v, -127, 127)); }

float ability_field(const SquadPlayer& p, int word, int bit) { return static_cast<float>(squad_ability(p, word, bit)); }

}  // namespace

float event_points(const MatchEvent& e) {
  if (lineup_index(e.team & 1, e.slot & 0x1f) >= kLineupRecords) return 0.0f;
  const int line = registered_line(g_team_data.squads[e.team & 1][e.slot & 0x1f]);
  const float f = line == 1 ? 0.7f : 1.0f;
  const float g = line == 0 ? 0.35f : 1.0f;
  // From minute 30 on, codes 37 and 38 cost less, as -100 becomes -70 or -50. The mask drops the
  // top bit of the minute byte.
  const bool late = (e.minute & 0x7f) >= 30;
  float k = 0.0f;
  switch (e.code) {
    case 0: k = 2.5f * f * g; break;
    case 1: case 18: k = 3.0f * f * g; break;
    case 2: case 15: k = 6.0f; break;
    case 3: k = 7.0f; break;
    case 4: case 5: k = 5.5f; break;
    case 6: k = 3.0f * g; break;
    case 7: k = 6.0f * g; break;
    case 8: case 11: k = 6.5f * g; break;
    case 9: k = 5.5f * g; break;
    case 10: k = 7.0f * g; break;
    case 12: case 24: case 26: case 27: case 30: k = 4.0f; break;
    case 13: case 16: k = 5.0f; break;
    case 14: k = 3.5f; break;
    case 17: case 25: k = 3.0f; break;
    case 21: k = 1.5f; break;
    case 22: k = 0.5f; break;
    case 23: case 29: k = 1.0f; break;
    case 28: k = 2.5f; break;
    case 31: k = 20.0f; break;
    case 32: k = 45.0f; break;
    case 33: k = 50.0f; break;
    case 34: case 39: k = -50.0f; break;
    case 37: k = late ? -70.0f : -100.0f; break;
    case 38: k = late ? -50.0f : -100.0f; break;
    case 40: k = -15.0f; break;
    case 41: k = -8.0f; break;
    case 42: k = -5.0f; break;
    case 43: k = -6.0f; break;
    case 44: case 45: case 46: k = 2.0f; break;
    case 47: k = 10.0f; break;
    default: k = 0.0f; break;
  }
  return 0.65f * k;
}

void add_event_points(const MatchEvent& e) {
  const std::uint8_t index = lineup_index(e.team & 1, e.slot & 0x1f);
  if (index >= kLineupRecords) return;
  const double d = 0.4 * static_cast<double>(event_points(e));
  // The small allowance keeps float noise from lifting an exact count (13.0)
  // to the next whole point.
  const int step = static_cast<int>(std::ceil(std::fabs(d) - 1e-4));
  std::int8_t& b = points_byte(e.team, index);
  b = clamp_points(b + (d < 0.0 ? -step : step));
}

// The weights add up to 5.2, so a fifth of the sum lies slightly above a plain mean: five values
// of 80 give 83.2. The clamp keeps strong teams at 100.
float team_rating_value(const int s[5]) {
  const float v = (1.2f * static_cast<float>(s[0]) + 1.1f * static_cast<float>(s[1]) + 0.9f * static_cast<float>(s[2]) +
                   static_cast<float>(s[3]) + static_cast<float>(s[4])) *
                  0.2f;
  return std::clamp(v, 0.0f, 100.0f);
}

// Averages the abilities that matter for the player's line, then stretches the result: the clamp
// to 50..100 comes first, so the base lies in 37.5..100, and an average of 80 becomes 75.
float base_player_rating(int team, int slot) {
  const SquadPlayer& p = g_team_data.squads[team & 1][slot & 0x1f];
  float x = 0.0f;
  switch (registered_line(p)) {
    case 0: x = (ability_field(p, 0, 23) + ability_field(p, 6, 21)) / 2.0f; break;
    case 1: x = (ability_field(p, 0, 23) + ability_field(p, 1, 7) + ability_field(p, 1, 0)) / 3.0f; break;
    case 2:
      x = (ability_field(p, 0, 23) + ability_field(p, 0, 16) + ability_field(p, 3, 0) + ability_field(p, 4, 7) +
           ability_field(p, 6, 0)) *
          0.2f;
      break;
    default:
      x = (ability_field(p, 2, 0) + ability_field(p, 4, 0) + ability_field(p, 4, 7) + ability_field(p, 4, 14) +
           ability_field(p, 0, 16)) *
          0.2f;
      break;
  }
  x = std::clamp(x, 50.0f, 100.0f);
  return (x - 20.0f) * 1.25f;
}

// Each team stores the strength of the other one, hence the flipped index. Replacing the whole
// table also clears final ratings and rated marks left from before.
void init_match_ratings(const int strength[2][5]) {
  PlayerRatingTable& t = g_match_statistics.ratings;
  t = PlayerRatingTable{};
  for (int team = 0; team < 2; ++team) {
    t.opponent_strength[team] = std::floor(team_rating_value(strength[team ^ 1]));
    for (int slot = 0; slot < 32; ++slot) t.players[team][slot].base = base_player_rating(team, slot);
  }
}

// Rates nobody until the match is decided. After that a player counts with ten minutes played, or
// with fewer if he has a card, a goal or an own goal.
std::int32_t player_rated(int team, int slot, bool decided) {
  if (!decided || team < 0 || team > 1 || slot < 0 || slot > 31) return 0;
  const PlayerMatchRecord* r = player_match_record(team, slot);
  if (!r || lineup_index(team, slot) >= kLineupRecords) return 0;
  // 255 means he has not left, so the captured minute stands in; an entry minute of 255 counts as
  // 0. In at 85 and still on at 90 makes 5 minutes, which is not enough alone.
  const int left = r->minute_left == 255 ? (g_match_statistics.capture.minute & 0x7f) : (r->minute_left & 0x7f);
  const int entered = r->minute_entered == 255 ? 0 : (r->minute_entered & 0x7f);
  const SquadPlayer& p = g_team_data.squads[team][slot];
  int goals = 0;
  for (std::uint8_t gl : r->goals) goals += gl;
  return (left - entered >= 10 || p.yellow_count || p.red_count || goals > 0 || r->own_goals) ? 1 : 0;
}

// Places each player by how many deviations his points lie from the mean of both teams. With base
// 30 and spread 5, one deviation above gives 50 + 300 = 350, stored as 70; a player without a
// record gets 300, stored as 60.
void compute_final_ratings(float spread, float base) {
  const MatchStatsRecord& st = g_match_statistics.stats;
  float bytes[2][kLineupRecords];
  // Sixteen values of 76 and sixteen of -52 sum to 384. They steady the mean and deviation when
  // few points have been given, and the divisor 68 counts them beside the line-up records, so it
  // has to change if kLineupRecords does.
  float sum = 384.0f;  // the 32 prior values 76 and -52
  for (int t = 0; t < 2; ++t)
    for (int k = 0; k < kLineupRecords; ++k) {
      // An unused record counts as 0 points but still takes part in the mean and the deviation.
      bytes[t][k] = g_match_statistics.players[t][k].slot == 255 ? 0.0f : static_cast<float>(st.points[t][k]);
      sum += bytes[t][k];
    }
  const float mean = sum / 68.0f;
  float sq = 16.0f * ((76.0f - mean) * (76.0f - mean) + (-52.0f - mean) * (-52.0f - mean));
  for (auto& team : bytes)
    for (float b : team) sq += (b - mean) * (b - mean);
  float dev = std::sqrt(sq / 68.0f);
  if (dev == 0.0f) dev = 1.0f;
  const bool decided = match_decided();
  PlayerRatingTable& table = g_match_statistics.ratings;
  for (int t = 0; t < 2; ++t) {
    float total = 0.0f;
    for (int s = 0; s < 32; ++s) {
      PlayerRating& pr = table.players[t][s];
      const std::uint8_t k = lineup_index(t, s);
      float rating = base * 10.0f;
      if (k < kLineupRecords) {
        float K = bytes[t][k] - mean;
        // A score below the mean pulls the rating down at only three quarters of the rate at which
        // one above lifts it.
        if (K < 0.0f) K *= 0.75f;
        rating = K * spread / dev * 10.0f + base * 10.0f;
      }
      pr.rated = player_rated(t, s, decided);
      pr.final_rating = rating;
      total += rating;
    }
    // The team mean covers all 32 slots, including those at the plain base, and uses the ratings
    // before the floor of 30 is applied. That floor makes 6 the lowest final rating.
    table.team_mean[t] = std::floor(total / 32.0f * 0.2f + 0.5f);
    for (PlayerRating& pr : table.players[t]) pr.final_rating = std::floor(std::max(pr.final_rating, 30.0f) * 0.2f + 0.5f);
  }
}

float player_final_rating(int team, int slot) {
  if (lineup_index(team, slot) >= kLineupRecords) return 0.0f;
  return g_match_statistics.ratings.players[team][slot].final_rating;
}

// An 8-bit xorshift whose casts drop the bits shifted out: 1 becomes 33, then 37, then 133. Zero
// is replaced by 1, as it would otherwise repeat for ever.
std::uint8_t evaluation_step(std::uint8_t x) {
  if (x == 0) x = 1;
  x = static_cast<std::uint8_t>(x ^ (x << 5));
  x = static_cast<std::uint8_t>(x ^ (x >> 3));
  return static_cast<std::uint8_t>(x ^ (x << 5));
}

// Maps 1..255 onto 0..1 with both ends included. The step never returns 0, which would come out
// negative here.
float evaluation_draw(std::uint8_t x) { return static_cast<float>(x - 1) / 254.0f; }

// Writes the new word back as the seed, so successive calls walk one sequence kept with the match
// statistics.
float next_rating_random() {
  const std::uint8_t x = evaluation_step(g_match_statistics.stats.evaluation_seed);
  g_match_statistics.stats.evaluation_seed = x;
  return evaluation_draw(x);
}

// The next code to try when one is already taken, with 0 ending the chain: 15 leads to 21, 11, 12
// and then 0. Code 72 leads to itself, so a caller following the chain needs a limit.
std::uint8_t evaluation_alternative(std::uint8_t c) {
  switch (c) {
    case 11: return 12;
    case 15: case 16: return 21;
    case 17: return 18;
    case 18: case 19: return 55;
    case 21: return 11;
    case 22: return 10;
    case 23: return 9;
    case 24: return 27;
    case 25: return 28;
    case 26: return 8;
    case 27: return 6;
    case 28: return 7;
    case 31: return 36;
    case 33: return 32;
    case 38: return 31;
    case 39: return 34;
    case 40: return 41;
    case 41: return 42;
    case 43: return 40;
    case 45: return 44;
    case 46: return 45;
    case 48: return 47;
    case 49: return 48;
    case 54: return 53;
    case 57: case 58: case 59: return 56;
    case 60: return 62;
    case 61: return 60;
    case 63: return 64;
    case 64: case 66: case 67: case 69: case 71: case 76: case 80: case 84: case 86: case 91: case 93: case 94: case 96:
    case 103: case 106: case 107:
      return 61;
    case 65: return 66;
    case 68: return 67;
    case 70: return 69;
    case 72: return 72;
    case 77: return 76;
    case 78: return 79;
    case 79: return 77;
    case 81: return 82;
    case 82: case 83: return 80;
    case 85: return 84;
    case 87: return 88;
    case 92: return 91;
    case 95: return 97;
    case 97: return 94;
    case 104: return 103;
    case 105: return 107;
    default: return 0;
  }
}

// Hands each code to one player, with the set of used codes shared by both teams. The winner's
// players choose first, and within a team those with more points; with no winner team 0 goes
// first.
void make_evaluation_codes_unique(int winner) {
  bool used[256] = {};
  MatchStatsRecord& st = g_match_statistics.stats;
  const int first = winner == 1 ? 1 : 0;
  for (int team : {first, first ^ 1}) {
    struct Entry {
      int points;
      std::uint8_t index;
    };
    Entry order[kLineupRecords];
    int n = 0;
    for (int s = 0; s < 32; ++s) {
      const std::uint8_t k = lineup_index(team, s);
      if (k < kLineupRecords && st.evaluation[team][k] != 0) order[n++] = Entry{st.points[team][k], k};
    }
    // The stable sort keeps slot order among equal points, so the same match always yields the
    // same codes.
    std::stable_sort(order, order + n, [](const Entry& a, const Entry& b) { return a.points > b.points; });
    for (int i = 0; i < n; ++i) {
      std::uint8_t c = st.evaluation[team][order[i].index];
      // The limit of 11 stops the chain at code 72. A player whose chain ends without a free code
      // keeps the one he had.
      for (int tries = 0; tries < 11 && c != 0 && used[c]; ++tries) c = evaluation_alternative(c);
      if (c != 0 && !used[c]) {
        used[c] = true;
        st.evaluation[team][order[i].index] = c;
      }
    }
  }
}

// Takes the goals of sides 0 and 1, then their extra-time goals, and returns the leading side or 2
// when level. The goals must already include extra time, because the handicap branch subtracts it.
int tie_winner(const int scores[4]) {
  const int g0 = scores[0], g1 = scores[1], x0 = scores[2], x1 = scores[3];
  int d = g0, e = g1;
  if (handicap_flag() && handicap_tie_flag()) {
    const int h0 = side_handicap_goals(0), h1 = side_handicap_goals(1);
    d = g0 + h0 - x0;
    e = g1 + h1 - x1;
    // When the sums are level, side 0's handicap goals and side 1's goals of this match count
    // double. A handicap of 2:1 and a score of 0:1 give 2:2, then 4:3, so side 0 leads. If that is
    // level too, this match's full score decides.
    if (d == e) {
      d = g0 - x0 + 2 * h0;
      e = 2 * (g1 - x1) + h1;
    }
    if (d == e) {
      d = g0;
      e = g1;
    }
  }
  if (d > e) return 0;
  if (e > d) return 1;
  return 2;
}

namespace {
// The scores after the goal: goals of both teams, then their extra-time
// goals (the clock's periods 2 and 3).
void current_tie_scores(int scores[4]) {
  for (int t = 0; t < 2; ++t) {
    const SideMatchRecord& r = side_match_record(t);
    scores[t] = team_score(t, 0);
    scores[2 + t] = r.period_goals[2] + r.period_goals[3];
  }
}

int total_after(const GoalRecord& g) { return g.score[0] + g.score[1]; }
}  // namespace

// Has to be called after the goal is in the score, since it takes the goal back to find the
// standing before it. 0 means still behind, 1 drew level, 2 went from behind to ahead, 3 was
// already ahead, and 4 to 6 broke a tie.
int goal_importance(int team, bool extra_time) {
  team &= 1;
  const int other = team ^ 1;
  int scores[4];
  current_tie_scores(scores);
  const int after = tie_winner(scores);
  scores[team] -= 1;
  if (extra_time) scores[2 + team] -= 1;
  const int before = tie_winner(scores);
  if (after != team) return after == 2 ? 1 : 0;
  if (before == team) return 3;
  if (before == other) return 2;
  const int goals = team_score(team, 0);
  if (goals == 1) return 4;
  const int other_goals = team_score(other, 0);
  if (other_goals == 0) return 6;
  // The total of goals after each side's latest goal tells which came later: an equaliser at 1:1
  // has 2 and the goal for 2:1 has 3, which gives 6.
  return total_after(goal_record(other, other_goals)) >= total_after(goal_record(team, goals)) ? 5 : 6;
}

// Compares the minutes of the two first goals, so goals in the same minute give 0 for either team.
int scored_first(int team) {
  team &= 1;
  if (team_score(team, 0) == 0) return 0;
  if (team_score(team ^ 1, 0) == 0) return 1;
  return (goal_record(team, 1).minute & 0x7f) < (goal_record(team ^ 1, 1).minute & 0x7f) ? 1 : 0;
}

// evaluate_shot gives 73 for a goal that draws level; once the same team takes the lead in a
// tie-breaking way, the earlier codes are moved on to 74.
void mark_team_codes(int team) {
  for (std::uint8_t& code : g_match_statistics.stats.evaluation[team & 1])
    if (code == 73) code = 74;
}

// ---- batch evaluation ----

namespace {
constexpr float kShotReferenceX = 12197.8f;
// Shot distances are capped here, which keeps the distance shares in evaluate_shot within 0..1.
constexpr float kMaxShotDistance = 10772.0f;
constexpr float kUnitsPerMetre = 256.0f;

// Collects one batch's points and codes per squad slot. Stored codes stay untouched until the end,
// so the rules can compare with what earlier batches left.
struct BatchEvaluation {
  int first = 0;
  int end = 0;  // exclusive, unwrapped (may exceed 99)
  float points[2][32] = {};
  std::uint8_t highlight[2][32] = {};
  bool goal_flag = false;
};

// The remainder lets loops run straight through a batch that passes the end of the ring.
const MatchEvent& ring_entry(int i) { return g_match_statistics.ring[i % kEventRingSize]; }
int team_of(const MatchEvent& e) { return e.team & 1; }
int slot_of(const MatchEvent& e) { return e.slot & 0x1f; }
bool same_player(const MatchEvent& a, const MatchEvent& b) { return team_of(a) == team_of(b) && slot_of(a) == slot_of(b); }
bool shot_on_target(const MatchEvent& e) { return e.category >= 18 && e.category <= 21; }
bool pass_of_kind_1_2_14(const MatchEvent& e) { return e.category == 1 || e.category == 2 || e.category == 14; }
float metres(float ax, float az, float bx, float bz) { return std::hypot(ax - bx, az - bz) / kUnitsPerMetre; }

// The figure of a line-up player, none when he has no id.
const MatchPlayer* figure_of(int team, int slot) {
  const std::uint8_t id = lineup_player_id(team, slot);
  if (!is_player_id(id) || id >= kMatchPlayerSlots) return nullptr;
  return &g_match_players.slots[id];
}
// -1 keeps a player without a figure apart from role 0, the goalkeeper.
int role_of(int team, int slot) {
  const MatchPlayer* p = figure_of(team, slot);
  return p ? p->role : -1;
}
bool figure_active(const MatchPlayer& p) {
  const MotionPlayer* mp = motion_player_of(p);
  return mp && mp->active;
}
bool has_index(int team, int slot) { return lineup_index(team, slot) < kLineupRecords; }

void add(BatchEvaluation& b, const MatchEvent& e, float v) { b.points[team_of(e)][slot_of(e)] += v; }
void add(BatchEvaluation& b, int team, int slot, float v) { b.points[team & 1][slot & 0x1f] += v; }
// A code only replaces a lower one, so the order of the calls doesn't matter.
void raise(BatchEvaluation& b, int team, int slot, int v) {
  std::uint8_t& h = b.highlight[team & 1][slot & 0x1f];
  if (h < v) h = static_cast<std::uint8_t>(v);
}
void raise(BatchEvaluation& b, const MatchEvent& e, int v) { raise(b, team_of(e), slot_of(e), v); }
std::uint8_t code_of(const MatchEvent& e) { return match_stat_get(team_of(e), slot_of(e)); }

// Calls f(player) for every figure of a team (ids 1..22).
template <class F>
void for_each_figure_of_team(int team, F f) {
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if ((p.team & 1) == team) f(p);
  }
}

float drain_factor(int role) {
  if (role == 0) return 0.7878f;
  if (role <= 7) return 1.6564f;
  if (role <= 28) return 1.7978f;
  if (role <= 35) return 1.818f;
  return 1.8079f;
}

// Takes points off for the minutes the batch covers. At match length 1 the rate is 1.0 x 2.3 x
// 0.25 = 0.575 a minute, so ten minutes cost a goalkeeper about 4.5. The length is capped at 5,
// the last entry of the factor table.
void drain(BatchEvaluation& b) {
  static constexpr float kLengthFactor[6] = {0.8f, 1.0f, 1.15f, 1.25f, 1.3f, 1.3f};
  const int last = b.end - 1;
  const int m = (ring_entry(last).minute & 0x7f) - (ring_entry(b.first).minute & 0x7f);
  const int length = std::min<int>(g_match_settings.match_length, 5);
  const float per_minute = kLengthFactor[length] * (static_cast<float>(length) + 1.3f) * 0.25f;
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if (!figure_active(p) || !has_index(p.team & 1, p.squad_slot & 0x1f)) continue;
    add(b, p.team, p.squad_slot, -static_cast<float>(m) * per_minute * drain_factor(p.role));
  }
}

float team_fps() { return g_sim_rate.sim_fps ? static_cast<float>(g_sim_rate.sim_fps) : 60.0f; }

// The run starter and the key passer of a shot get their share.
void reward_build_up(BatchEvaluation& b, const MatchEvent* starter, const MatchEvent* key_pass) {
  if (starter) {
    const bool again = code_of(*starter) == 9;
    add(b, *starter, again ? 6.0f : 3.0f);
    raise(b, *starter, again ? 23 : 9);
  }
  if (key_pass) {
    const bool again = code_of(*key_pass) == 10;
    add(b, *key_pass, again ? 8.0f : 4.0f);
    raise(b, *key_pass, again ? 22 : 10);
  }
}

// The assist type of a scored shot at ring index s (0 none) and its entry.
int assist_type(const BatchEvaluation& b, int s, int run_start, const MatchEvent*& assist) {
  assist = nullptr;
  const MatchEvent& shot = ring_entry(s);
  int named = -1;
  for (int i = b.first; i < b.end; ++i)
    if (ring_entry(i).code == 33) named = ring_entry(i).aux;
  if (named < 0) return 0;
  for (int i = run_start; i < s && !assist; ++i) {
    const MatchEvent& e = ring_entry(i);
    if (team_of(e) == team_of(shot) && slot_of(e) == (named & 0x1f) && e.code != 23) assist = &e;
  }
  if (!assist) return 0;
  const std::uint8_t c = assist->code;
  if (c == 18 || (c >= 24 && c <= 29) || c == 31 || c == 32) return 0;
  if (assist->category == 2 && shot.x >= kBoxLineX && std::fabs(shot.z) < kNearAreaHalfWidth) return shot.z > assist->z ? 2 : 1;
  // Type 3 is a mainly lengthwise assist and type 4 a mainly sideways one: 3000 along and 2000
  // across gives 2100 against 2000, so type 3.
  if (std::fabs(shot.x - assist->x) * 0.7f >= std::fabs(shot.z - assist->z)) return 3;
  return 4;
}

float opposing_scale(int position_code) {
  switch (position_code) {
    case 1: case 2: return 1.0f;
    case 6: return 0.85f;
    case 9: case 10: case 11: return 0.3f;
    case 3: case 4: case 5: case 7: case 8: return 0.65f;
    default: return 0.0f;
  }
}

// q is the entry before the shot and r the one that followed it, each -1 when there is none. The
// outcome sets the weight w, which the walk at the end spreads over the players who led up to the
// shot.
void evaluate_shot(BatchEvaluation& b, int s, int q, int r, bool scored) {
  const MatchEvent& shot = ring_entry(s);
  const int team = team_of(shot);
  const int other = team ^ 1;
  const float d = std::min(std::hypot(kGoalLineX - shot.x, shot.z), kMaxShotDistance);
  // The run back from the shot, its key pass and the assist pass.
  int run_start = s;
  const MatchEvent* key_pass = nullptr;
  // Walks back until the other team or a code 49 entry breaks the run. Going backward makes the
  // key pass the latest one that fits.
  for (int i = s; i >= b.first; --i) {
    const MatchEvent& e = ring_entry(i);
    if (i != s && (e.code == 49 || team_of(e) != team)) break;
    run_start = i;
    if (!key_pass && i != s && pass_of_kind_1_2_14(e) && e.code <= 1 && e.x >= 6732.5f && e.x <= 11220.833f) key_pass = &e;
  }
  int assist_pass = -1;
  // Looks at no more than three entries before the shot and takes the nearest pass by a team-mate.
  for (int i = s - 1; i >= b.first && i >= s - 3 && assist_pass < 0; --i) {
    const MatchEvent& e = ring_entry(i);
    if (pass_of_kind_1_2_14(e) && team_of(e) == team && slot_of(e) != slot_of(shot)) assist_pass = i;
  }
  if (assist_pass >= 0 && assist_pass + 1 < b.end) {
    const MatchEvent& pass = ring_entry(assist_pass);
    const MatchEvent& p = ring_entry(assist_pass + 1);
    if (team_of(p) == team && p.code != 23) {
      const float D = metres(p.x, p.z, kShotReferenceX, 0.0f);
      const float G = (p.x - pass.x) / kUnitsPerMetre;
      const float L = metres(p.x, p.z, pass.x, pass.z);
      const float t = static_cast<float>(p.frame - pass.frame) / team_fps();
      // Two entries in the same frame would divide by zero, so a very high speed stands in and the
      // cap of 50 takes over. A 12 metre pass lasting one second and ending 10 metres from the
      // reference point gives F = 2, worth 3.5 x 1.41, about 4.9.
      const float V = t == 0.0f ? 10000.0f : L / t;
      float F = 1.0f;
      if (D < 20.0f) F = (1.0f - 0.05f * D) * 2.0f + 1.0f;
      if (L > 20.0f) F *= std::sqrt(0.05f * L);
      if (G > 20.0f) F *= std::sqrt(0.05f * G);
      F = std::min(std::fabs(F * V / 12.0f), 50.0f);
      add(b, pass, std::sqrt(F) * 3.5f);
    }
  }

  float w = 1.0f;
  if (scored) {
    const int slice = period_slice(shot.minute);
    const int importance = goal_importance(team, slice == 6 || slice == 7);
    const MatchEvent* assist = nullptr;
    const int type = assist_type(b, s, run_start, assist);
    if (type) w = 1.2f;
    if (q >= 0) {
      const MatchEvent& qe = ring_entry(q);
      if (team_of(qe) != team) w += 0.3f;
      if (d >= 4488.3335f) w += 0.3f;
      // Follows the shooter's own unbroken entries back to where he started, and rewards a long
      // carry toward goal, or a shorter one with a wide sideways move.
      int own = -1;
      for (int i = s - 1; i >= b.first && same_player(ring_entry(i), shot); --i) own = i;
      if (own >= 0) {
        const float gx = shot.x - ring_entry(own).x;
        const float gz = std::fabs(shot.z - ring_entry(own).z);
        if (gx >= 6732.5f || (gx >= 4488.3335f && gz >= 5819.3335f)) w += 0.4f;
      }
    }
    reward_build_up(b, &ring_entry(run_start), key_pass);
    const float v = static_cast<float>(3 - match_rules_side_level(team));
    // A goal's weight grows with what it did to the standing and, through v, as the side's level
    // falls.
    float a = 0.7f + 0.04f * v;
    switch (importance) {
      case 1: a = 1.2f + 0.07f * v; raise(b, shot, 73); break;
      case 2: a = 1.4f + 0.1f * v; break;
      case 3: a = 0.6f + 0.03f * v; break;
      case 4: a = 1.25f + 0.08f * v; break;
      case 5: case 6: a = 1.3f + 0.09f * v; raise(b, shot, 89); mark_team_codes(team); break;
      default: break;
    }
    // Must come after the switch, as it lifts the 89 given there to 90 when the goal was also a
    // difficult one.
    if (w >= 1.3f) {
      if (match_winner() == 2) raise(b, shot, 75);
      std::uint8_t& h = b.highlight[team][slot_of(shot)];
      if (h == 89) h = 90;
    }
    if (shot.category == 3 || shot.category == 18) raise(b, shot, 63);
    if (shot.category == 4 || shot.category == 19) raise(b, shot, 65);
    if (shot.category == 5 || shot.category == 20) raise(b, shot, 67);
    // The opponent named by the shot pays more the farther out it was taken, while the players
    // charged below pay more the closer it was. At half the capped distance that is 50a for him
    // and 15a times their position scale for them.
    if (shot.aux != 255) add(b, other, shot.aux, -a * d / kMaxShotDistance * 100.0f);
    for_each_figure_of_team(other, [&](const MatchPlayer& p) {
      const float scale = opposing_scale(role_position_code(p.role));
      if (scale > 0.0f) add(b, other, p.squad_slot, -(kMaxShotDistance - d) / kMaxShotDistance * 30.0f * a * scale);
    });
    if (type && assist) {
      static constexpr int kAssistHighlight[5] = {0, 44, 47, 43, 40};
      add(b, *assist, 15.0f);
      raise(b, *assist, kAssistHighlight[type]);
    }
    w = a * w * 4.5f;
  } else if (!shot_on_target(shot)) {
    w = 0.6f;
    const float D = metres(shot.x, shot.z, kShotReferenceX, 0.0f);
    if (D < 25.0f) add(b, shot, -0.17f * (25.0f - D));
    if (r >= 0) {
      const MatchEvent& re = ring_entry(r);
      if (re.code >= 19 && re.code <= 22) {
        // How far the ball passed beside the 3.71 limit, and below it how far its aux value
        // exceeds 2.5. Each miss is capped at 10 before the root, so they cost at most about 4.4
        // and 4.0 points.
        const float u = std::fabs(re.z) / kUnitsPerMetre - 3.71484375f;
        const float h = static_cast<float>(re.aux) - 2.5f;
        if (u > 0.0f) add(b, shot, -std::sqrt(std::min(u, 10.0f)) * 1.4f);
        if (h > 0.0f) add(b, shot, -std::sqrt(std::min(h, 10.0f)) * 1.25f);
      }
    }
  } else if (r < 0) {
    // With nothing after the shot the build-up earns nothing, and the shooter takes just the flat
    // 8 off.
    w = 0.0f;
  } else {
    const MatchEvent& re = ring_entry(r);
    reward_build_up(b, &ring_entry(run_start), key_pass);
    const bool theirs = team_of(re) != team;
    // The other team's player is rewarded for stopping the shot; the shooter's own side is charged
    // 0.7 of it, so code 15 is worth 12 or -8.4.
    const float e = theirs ? 1.0f : -0.7f;
    if (re.code == 15) add(b, re, 12.0f * e);
    else if (re.code == 12) add(b, re, 8.0f * e);
    else if (re.code >= 19 && re.code <= 21) {
    } else if (re.code == 23) w = 1.5f;
    else if (re.category == 8 || re.category == 9) add(b, re, 5.0f * e);
    else if (re.category == 10 || re.category == 11) add(b, re, 10.0f * e);
    else if (re.category == 12) add(b, re, 9.0f * e);
    else if (is_shot_event(re)) w = 0.7f;
    if (theirs && has_index(team_of(re), slot_of(re))) {
      if (role_of(team_of(re), slot_of(re)) == 0) {
        if (shot.code == 29) {
          add(b, re, 25.0f);
          raise(b, re, 37);
        } else {
          // A goalkeeper's reward grows as the shot gets closer: 18 points from 10 metres, and no
          // more than 25.
          const float g = d / kUnitsPerMetre;
          if (g < 28.0f) add(b, re, std::min(28.0f - g, 25.0f));
        }
      }
      // The shot's speed, r seen from the shooting team.
      const float seconds = static_cast<float>(static_cast<std::int64_t>(re.frame) - static_cast<std::int64_t>(shot.frame)) / team_fps();
      if (seconds > 0.0f) {
        const float V = metres(shot.x, shot.z, -re.x, -re.z) / seconds;
        // Slow shots cost the shooter points: at 10 metres a second he loses 18 from role 24 up
        // and 6 otherwise.
        if (V >= 0.0f && V < 20.0f) add(b, shot, -(22.0f - V) * (role_of(team, slot_of(shot)) >= 24 ? 1.5f : 0.5f));
      }
    }
  }

  // The build-up share, walking back from the shot.
  int k = 5;
  const float v = 1.4f * w;
  const MatchEvent* before = nullptr;
  for (int i = s; i >= b.first && k >= 0; --i) {
    const MatchEvent& e = ring_entry(i);
    if (e.code == 49) continue;
    float amount = static_cast<float>(k) * v;
    if (i == s) amount -= 8.0f;
    if (team_of(e) != team) amount *= -1.2f;
    if (before && same_player(*before, e)) amount *= 0.4f;
    else --k;
    add(b, e, amount);
    before = &e;
  }
}

// Credits the team that did not commit the offside, most of all positions 1 to 3, who get 3 more
// when bit 28 of ability word 7 is set.
void evaluate_offside(BatchEvaluation& b, const MatchEvent& s) {
  const int team = team_of(s) ^ 1;
  for_each_figure_of_team(team, [&](const MatchPlayer& p) {
    const int code = role_position_code(p.role);
    float v = 0.0f;
    if (code >= 1 && code <= 3) v = (g_team_data.squads[team][p.squad_slot % kSquadSize].ability[7] >> 28) & 1 ? 11.0f : 8.0f;
    else if (code == 4 || code == 5) v = 4.0f;
    else if (code >= 6 && code <= 8) v = 1.0f;
    add(b, team, p.squad_slot, v);
  });
}

// Judges a pass by the entry after it: lost or unanswered it costs 5, and reaching a team-mate it
// pays both by the ground gained. Half of kGoalLineX forward gives the passer 4.75 and the
// receiver 3.65.
void evaluate_pass(BatchEvaluation& b, const MatchEvent& s, const MatchEvent* q, const MatchEvent* r) {
  const int team = team_of(s);
  if (!r) {
    add(b, s, -5.0f);
  } else if (team_of(*r) != team) {
    add(b, s, -5.0f);
    add(b, *r, 5.0f);
  } else if (same_player(*r, s)) {
    const std::uint8_t c = r->code;
    if ((c >= 19 && c <= 23) || (c >= 37 && c <= 39) || (c >= 41 && c <= 45) || c == 48 || c == 49) add(b, s, -3.0f);
    else if (c == 34) add(b, s, -9.0f);
  } else {
    const float G = r->x - s.x;
    if (G > 0.0f) {
      add(b, s, 9.5f * G / kGoalLineX);
      add(b, *r, 7.3f * G / kGoalLineX);
    } else if (!(team_score(team, 0) > team_score(team ^ 1, 0))) {
      add(b, s, -3.0f);
    }
    // Width pays beyond 10 metres: 20 metres across adds about 2.3 for the passer and 1.8 for the
    // receiver.
    const float S = std::fabs(r->z - s.z) / kUnitsPerMetre;
    if (S > 10.0f) {
      add(b, s, 4.0f * S * 0.029327529f);
      add(b, *r, 3.0f * S * 0.029327529f);
    }
    if (r->category == 8) add(b, *r, -3.0f);
  }
  const float ax = std::fabs(s.x);
  // Extra for a player whose own category 13 entry came just before and who moved away from the
  // middle of the pitch, within the band between the two x limits.
  if (q && same_player(*q, s) && q->category == 13 && ax > 5386.0f && ax < 10772.0f && (s.x > 0.0f ? s.x > q->x : s.x < q->x)) {
    add(b, s, 3.0f);
    // Mirrors z for negative x, so the three lanes mean the same at both ends. The code is
    // assigned rather than raised, so it replaces even a higher one from this batch.
    const float z = s.x < 0.0f ? -s.z : s.z;
    const std::uint8_t code = code_of(s);
    std::uint8_t h;
    if (z < -kStatRowHeight) h = code == 6 ? 24 : 6;
    else if (z < kStatRowHeight) h = code == 8 ? 26 : 8;
    else h = code == 7 ? 25 : 7;
    b.highlight[team][slot_of(s)] = h;
  }
}

// The wide bonus of a tackle or a ball won: 3 more on either wing, with the
// wing's highlight (16 left, 15 right when the code already is 4 or 3).
void wide_bonus(const MatchEvent& s, std::uint8_t code, float& amount, int& h) {
  if (s.z < -kStatRowHeight) {
    amount += 3.0f;
    h = std::max(h, code == 4 ? 16 : 4);
  } else if (s.z > kStatRowHeight) {
    amount += 3.0f;
    h = std::max(h, code == 3 ? 15 : 3);
  }
}

// Counts unless the next entry belongs to the other team. Points come from tackles at negative x
// and on the wings, doubled at negative x when the player already holds code 2.
void evaluate_tackle(BatchEvaluation& b, const MatchEvent& s, const MatchEvent* r) {
  if (r && team_of(*r) != team_of(s)) return;
  const std::uint8_t code = code_of(s);
  float v = 0.0f;
  int h = 0;
  if (s.x < 0.0f) {
    v += code == 2 ? 5.0f : 2.5f;
    h = std::max(h, code == 2 ? 12 : 2);
  }
  wide_bonus(s, code, v, h);
  add(b, s, v);
  const int role = role_of(team_of(s), slot_of(s));
  // Goalkeepers, players without a figure and roles above 28 get the points but no code.
  if (role > 0 && role <= 28 && h) raise(b, s, h);
}

float winner_factor(int role) {
  if (role <= 7) return 2.0f;
  if (role <= 16) return 1.7f;
  if (role <= 28) return 1.5f;
  if (role <= 35) return 1.0f;
  return 0.8f;
}

float loser_factor(int role) {
  if (role < 0) return 1.0f;
  if (role == 0) return 2.5f;
  if (role <= 7) return 2.0f;
  if (role <= 9) return 2.2f;
  if (role <= 28) return 2.6f;
  if (role <= 35) return 1.8f;
  return 1.3f;
}

// The winner is paid only if his team has the next entry, while the opponent whose pass was lost
// is charged either way. A ball won at positive x on a wing is worth 8: role 10 gains 13.6 and a
// passer in role 20 loses 20.8.
void evaluate_ball_won(BatchEvaluation& b, const MatchEvent& s, const MatchEvent* q, const MatchEvent* r) {
  const std::uint8_t code = code_of(s);
  float amount = 0.0f;
  int h = 0;
  if (s.x > 0.0f) {
    amount = 5.0f;
    h = code == 1 ? 11 : 1;
  }
  wide_bonus(s, code, amount, h);
  if (r && team_of(*r) == team_of(s)) {
    const int role = role_of(team_of(s), slot_of(s));
    add(b, s, winner_factor(role < 0 ? 0 : role) * amount);
    if (h) raise(b, s, h);
  }
  if (q && team_of(*q) != team_of(s) && is_pass_event(*q))
    add(b, *q, -loser_factor(role_of(team_of(*q), slot_of(*q))) * amount);
}
}  // namespace

// Takes a half-open stretch of the ring; an end below first means it wraps, and equal bounds mean
// an empty batch. Indexes outside the ring are refused.
void evaluate_batch(int first, int end) {
  if (first < 0 || first >= kEventRingSize || end < 0 || end >= kEventRingSize) return;
  BatchEvaluation b;
  b.first = first;
  b.end = end < first ? end + kEventRingSize : end;
  if (b.end == b.first) return;
  b.goal_flag = (g_match_statistics.stats.goal_batch & 1) != 0;
  drain(b);
  bool shot_met = false;
  int r = -1;
  // Runs from newest to oldest, so r already holds the entry that followed, with code 49 entries
  // left out. In a goal batch only the latest shot counts as the scored one.
  for (int i = b.end - 1; i >= b.first; --i) {
    const MatchEvent& s = ring_entry(i);
    if (s.code == 49) continue;
    const int q = i > b.first ? i - 1 : -1;
    const MatchEvent* qe = q >= 0 ? &ring_entry(q) : nullptr;
    const MatchEvent* re = r >= 0 ? &ring_entry(r) : nullptr;
    if (is_shot_event(s)) {
      evaluate_shot(b, i, q, r, b.goal_flag && !shot_met);
      shot_met = true;
    } else if (s.code == 34) {
      b.highlight[team_of(s)][slot_of(s)] = 53;
    } else if (s.code == 43) {
      evaluate_offside(b, s);
    } else if (s.category == 1 || s.category == 2 || (s.category >= 14 && s.category <= 16)) {
      evaluate_pass(b, s, qe, re);
    } else if (s.code == 4 || s.code == 5) {
      evaluate_tackle(b, s, re);
    } else if (s.code >= 7 && s.code <= 11) {
      evaluate_ball_won(b, s, qe, re);
    }
    r = i;
  }
  for (int t = 0; t < 2; ++t)
    for (int slot = 0; slot < 32; ++slot) {
      if (!has_index(t, slot)) continue;
      const std::uint8_t c = match_stat_get(t, slot);
      std::uint8_t h = b.highlight[t][slot];
      // A stored code of 20 or more survives a lower new one, while 1 to 19 last a single batch
      // and are overwritten even by 0. So 9 with nothing new becomes 0, but 37 outlasts a new 23.
      if ((c == 0 || c >= 20) && h < c) h = c;
      match_stat_set(t, slot, h);
    }
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    const int t = p.team & 1, slot = p.squad_slot & 0x1f;
    if (!figure_active(p) || !has_index(t, slot)) continue;
    std::int8_t& pts = g_match_statistics.stats.points[t][lineup_index(t, slot)];
    // Only active figures with a record receive points, scaled by 0.48 and rounded: 10 batch
    // points add 5. The clamp before the cast keeps the byte from wrapping.
    const int delta = static_cast<int>(std::round(0.48f * b.points[t][slot]));
    pts = static_cast<std::int8_t>(std::clamp(pts + delta, -127, 127));
  }
}
