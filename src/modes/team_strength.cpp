#include "modes/team_strength.h"

#include <algorithm>
#include <cstring>

#include "modes/squads.h"
#include "match/core/team_data.h"
#include "platform/byte_order.h"

namespace {

constexpr int kTopPlayers = 7;
constexpr int kLineup = 11;

int field(std::uint32_t word, int bit) { return static_cast<int>((word >> bit) & 0x7fu) * 2 - 100; }

// The two values A and B of a category.
void category_values(const std::uint32_t* w, int category, int& a, int& b) {
  switch (category) {
    case 0: a = field(w[0], 16); b = field(w[4], 0); break;
    case 1: a = field(w[0], 23); b = field(w[1], 0); break;
    case 2: a = field(w[7], 0); b = 28 * static_cast<int>((w[7] >> 10) & 7u) - 100; break;
    case 3: a = field(w[1], 14); b = field(w[1], 21); break;
    default: a = field(w[6], 0); b = field(w[3], 0); break;
  }
}

int top_seven_sum(int* values, int n) {
  std::sort(values, values + n);
  int sum = 0;
  for (int i = std::max(0, n - kTopPlayers); i < n; ++i) sum += values[i];
  return sum;
}

void ratings_of_team(std::uint8_t out[kRatingCategories], TeamId team, int kind) {
  std::uint32_t words[kLineup][10] = {};
  for (int slot = 0; slot < kLineup; ++slot) {
    const std::uint8_t* record = player_sub_record(squad_player_id(team, slot, kind));
    if (!record) continue;
    for (int w = 0; w < 10; ++w) words[slot][w] = plat::load_u32_le(record + 4 * w);
  }
  ratings_from_abilities(out, words, kLineup);
}

}  // namespace

void ratings_from_abilities(std::uint8_t out[kRatingCategories], const std::uint32_t (*words)[10], int players) {
  players = std::clamp(players, 0, kLineup);
  for (int c = 0; c < kRatingCategories; ++c) {
    int a[kLineup] = {};
    int b[kLineup] = {};
    for (int i = 0; i < players; ++i) category_values(words[i], c, a[i], b[i]);
    const int mean = (top_seven_sum(b, players) / kTopPlayers + top_seven_sum(a, players) / kTopPlayers) / 2;
    const int scaled = static_cast<int>(static_cast<float>(mean) * 1.2f);
    out[c] = static_cast<std::uint8_t>(std::clamp(scaled, 0, 100));
  }
}

void team_ratings(std::uint8_t out[kRatingCategories], TeamId team) { ratings_of_team(out, team, 0); }
void team_ratings_alt(std::uint8_t out[kRatingCategories], TeamId team) { ratings_of_team(out, team, 1); }

void side_ratings(std::uint8_t out[kRatingCategories], int side) {
  std::uint32_t words[kLineup][10] = {};
  for (int i = 0; i < kLineup; ++i) std::memcpy(words[i], g_team_data.squads[side & 1][i].ability, sizeof words[i]);
  ratings_from_abilities(out, words, kLineup);
}
