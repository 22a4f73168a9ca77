#include "match/ai/tactics/team_positions.h"

#include "match/ai/tactics/pressing_pairs.h"

#include <cmath>

#include "match/actions/shared/squared_distance.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/neighbour_calls.h"
#include "match/core/fouls.h"
#include "match/core/match_clock.h"
#include "match/core/out_of_play.h"
#include "match/core/offside.h"
#include "match/core/pitch.h"


void reset_team_positions() { g_team_positions = TeamPositions{}; }


void set_pressing_pair_to_point(int side, float x, float z) { choose_pressing_pair_for_point(side, x, z, 0, 1); }

void set_pressing_pair_near_player(int side, const MatchPlayer* player, int keepers_allowed) {
  side &= 1;
  const int first = first_id_of_side(side);
  NearestTwo best;
  for (int id = keepers_allowed ? first : first + 1; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (id == player->id || !player_is_active(&q)) continue;
    best.offer(static_cast<std::uint8_t>(id), player->dist_sq[id]);
  }
  g_team_positions.pressing_pair[side][0] = best.id[0];
  g_team_positions.pressing_pair[side][1] = best.id[1];
}

int penalty_box_side_of_point(float x, float z) {
  if (std::fabs(z) >= kBoxHalfWidth || std::fabs(x) <= kBoxLineX) return 0;
  return x > 0.0f ? 1 : -1;
}

TeamLines team_lines_of_side(int side) {
  note_neighbour_call("team_lines_of_side");
  TeamLines lines;
  const float s = (side & 1) == 0 ? 1.0f : -1.0f;
  // The two rearmost players (seen from the side's attacking direction).
  float rear[2] = {1.0e9f, 1.0e9f};
  std::uint8_t rear_id[2] = {255, 255};
  float advanced = -1.0e9f;
  float z_min = 1.0e9f, z_max = -1.0e9f;
  const std::uint8_t first = first_id_of_side(side & 1);
  for (int id = first; id <= last_id_of_side(side & 1); ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    const float x = p.x * s;
    if (x < rear[0]) {
      rear[1] = rear[0], rear_id[1] = rear_id[0];
      rear[0] = x, rear_id[0] = static_cast<std::uint8_t>(id);
    } else if (x < rear[1]) {
      rear[1] = x, rear_id[1] = static_cast<std::uint8_t>(id);
    }
    if (id == first) continue;
    advanced = std::fmax(advanced, x);
    z_min = std::fmin(z_min, p.z);
    z_max = std::fmax(z_max, p.z);
  }
  lines.most_advanced_x = advanced * s;
  lines.offside_line_x = rear[1] * s;
  lines.offside_player = rear_id[1];
  lines.mid_x = (lines.most_advanced_x + lines.offside_line_x) * 0.5f;
  lines.lateral_z[0] = z_min;
  lines.lateral_z[1] = z_max;
  return lines;
}

int role_position_class(std::uint8_t role) {
  // Class of roles 0..40 (41 and above are class 0).
  static constexpr std::uint8_t kClass[41] = {
      0, 3, 3, 3, 2, 1, 3, 3, 4, 4,                 // 0..9
      5, 5, 5, 5, 5, 6, 6, 7, 7, 7, 7, 7, 8, 8,     // 10..23
      9, 9, 9, 9, 9, 10, 10,                        // 24..30
      11, 11, 11, 11, 11, 12, 12, 12, 12, 12,       // 31..40
  };
  return role <= 40 ? kClass[role] : 0;
}

int role_line(std::uint8_t role) {
  if (role == 0) return 0;
  if (role <= 9) return 1;
  if (role <= 28) return 2;
  return 3;
}

int role_position_code(std::uint8_t role) {
  switch (role) {
    case 0: return 0;
    case 1: case 2: case 3: case 6: case 7: return 1;
    case 4: return 2;
    case 5: return 3;
    case 8: return 4;
    case 9: return 5;
    case 15: return 7;
    case 16: return 8;
    case 22: return 10;
    case 23: return 11;
    case 29: return 13;
    case 30: return 14;
    default: break;
  }
  if (role >= 10 && role <= 14) return 6;
  if (role >= 17 && role <= 21) return 9;
  if (role >= 24 && role <= 28) return 12;
  if (role >= 31 && role <= 35) return 15;
  if (role >= 36 && role <= 40) return 16;
  return 0;
}

void set_player_job(MatchPlayer* player, std::uint8_t job) { set_player_job_phase(player, job, 0); }

void set_player_job_phase(MatchPlayer* player, std::uint8_t job, std::uint8_t phase) {
  player->job = job;
  player->job_phase = phase;
  player->rethink_flags |= 1u;
}

bool side_press_flag(int side) { return g_team_positions.side_press[side & 1] != 0; }
std::uint8_t team_attack_level(int team) { return g_team_positions.attack_level[team & 1]; }
float blend_percent(float a, float b, float w) { return a + (b - a) * w / 100.0f; }
float blend_tenths(float a, float b, float w) { return a + (b - a) * w / 10.0f; }

void keep_apart_in_z(MatchPlayer*, float, std::int32_t*) { note_neighbour_call("keep_apart_in_z"); }

void refresh_players_job(std::uint8_t job) {
  for (int id = 1; id <= 22; ++id) set_player_job(&g_match_players.slots[id], job);
}

void contact_injury(MatchPlayer*, MatchPlayer*) { note_neighbour_call("contact_injury"); }
void foul_injury_check() { note_neighbour_call("foul_injury_check"); }

int referee_rule_checks() {
  if (check_period_end()) return 1;
  if (referee_foul_watch()) return 1;
  if (offside_check()) return 1;
  note_neighbour_call("injured_players_check");
  return handle_ball_out() != 0 ? 1 : 0;
}
