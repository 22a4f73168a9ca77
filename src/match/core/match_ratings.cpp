#include "match/core/match_ratings.h"

#include <algorithm>
#include <cmath>

#include "match/core/match_rules.h"
#include "match/core/player_match_records.h"
#include "match/situations/phase_handlers.h"
#include "modes/team_data.h"

namespace {

// The line from the registered position (bits 12..15 of ability word 0):
// 0 keeper, 1 defence, 2 midfield, 3 attack.
int registered_line(const SquadPlayer& p) {
  const unsigned pos = (p.ability[0] >> 12) & 0xf;
  if (pos == 0) return 0;
  if (pos <= 4) return 1;
  if (pos <= 9) return 2;
  return 3;
}

std::int8_t& points_byte(int team, std::uint8_t index) { return g_match_statistics.stats.points[team & 1][index]; }

std::int8_t clamp_points(int v) { return static_cast<std::int8_t>(std::clamp(v, -127, 127)); }

float ability_field(const SquadPlayer& p, int word, int bit) { return static_cast<float>(squad_ability(p, word, bit)); }

}  // namespace

float event_points(const MatchEvent& e) {
  if (lineup_index(e.team & 1, e.slot & 0x1f) >= kLineupRecords) return 0.0f;
  const int line = registered_line(g_team_data.squads[e.team & 1][e.slot & 0x1f]);
  const float f = line == 1 ? 0.7f : 1.0f;
  const float g = line == 0 ? 0.35f : 1.0f;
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

float team_rating_value(const int s[5]) {
  const float v = (1.2f * static_cast<float>(s[0]) + 1.1f * static_cast<float>(s[1]) + 0.9f * static_cast<float>(s[2]) +
                   static_cast<float>(s[3]) + static_cast<float>(s[4])) *
                  0.2f;
  return std::clamp(v, 0.0f, 100.0f);
}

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

void init_match_ratings(const int strength[2][5]) {
  PlayerRatingTable& t = g_match_statistics.ratings;
  t = PlayerRatingTable{};
  for (int team = 0; team < 2; ++team) {
    t.opponent_strength[team] = std::floor(team_rating_value(strength[team ^ 1]));
    for (int slot = 0; slot < 32; ++slot) t.players[team][slot].base = base_player_rating(team, slot);
  }
}

std::int32_t player_rated(int team, int slot, bool decided) {
  if (!decided || team < 0 || team > 1 || slot < 0 || slot > 31) return 0;
  const PlayerMatchRecord* r = player_match_record(team, slot);
  if (!r || lineup_index(team, slot) >= kLineupRecords) return 0;
  const int left = r->minute_left == 255 ? (g_match_statistics.capture.minute & 0x7f) : (r->minute_left & 0x7f);
  const int entered = r->minute_entered == 255 ? 0 : (r->minute_entered & 0x7f);
  const SquadPlayer& p = g_team_data.squads[team][slot];
  int goals = 0;
  for (std::uint8_t gl : r->goals) goals += gl;
  return (left - entered >= 10 || p.yellow_count || p.red_count || goals > 0 || r->own_goals) ? 1 : 0;
}

void compute_final_ratings(float spread, float base) {
  const MatchStatsRecord& st = g_match_statistics.stats;
  float bytes[2][kLineupRecords];
  float sum = 384.0f;  // the 32 prior values 76 and -52
  for (int t = 0; t < 2; ++t)
    for (int k = 0; k < kLineupRecords; ++k) {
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
        if (K < 0.0f) K *= 0.75f;
        rating = K * spread / dev * 10.0f + base * 10.0f;
      }
      pr.rated = player_rated(t, s, decided);
      pr.final_rating = rating;
      total += rating;
    }
    table.team_mean[t] = std::floor(total / 32.0f * 0.2f + 0.5f);
    for (PlayerRating& pr : table.players[t]) pr.final_rating = std::floor(std::max(pr.final_rating, 30.0f) * 0.2f + 0.5f);
  }
}

float player_final_rating(int team, int slot) {
  if (lineup_index(team, slot) >= kLineupRecords) return 0.0f;
  return g_match_statistics.ratings.players[team][slot].final_rating;
}

float next_rating_random() {
  std::uint8_t x = g_match_statistics.stats.evaluation_seed;
  if (x == 0) x = 1;
  x = static_cast<std::uint8_t>(x ^ (x << 5));
  x = static_cast<std::uint8_t>(x ^ (x >> 3));
  x = static_cast<std::uint8_t>(x ^ (x << 5));
  g_match_statistics.stats.evaluation_seed = x;
  return static_cast<float>(x - 1) / 254.0f;
}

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
    std::stable_sort(order, order + n, [](const Entry& a, const Entry& b) { return a.points > b.points; });
    for (int i = 0; i < n; ++i) {
      std::uint8_t c = st.evaluation[team][order[i].index];
      for (int tries = 0; tries < 11 && c != 0 && used[c]; ++tries) c = evaluation_alternative(c);
      if (c != 0 && !used[c]) {
        used[c] = true;
        st.evaluation[team][order[i].index] = c;
      }
    }
  }
}

int tie_winner(const int scores[4]) {
  const int g0 = scores[0], g1 = scores[1], x0 = scores[2], x1 = scores[3];
  int d = g0, e = g1;
  if (handicap_flag() && handicap_tie_flag()) {
    const int h0 = side_handicap_goals(0), h1 = side_handicap_goals(1);
    d = g0 + h0 - x0;
    e = g1 + h1 - x1;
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
