#include "match/ai/tactics/active_pair_choice.h"

#include "match/actions/shared/squared_distance.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controller_rows.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"

namespace {

constexpr std::uint32_t kNearBallSq = 0x40000;  // 512 squared
// The present active player keeps the place unless another is this much
// nearer (squared measure, as the loose-ball choice weighs him).
constexpr std::uint32_t kActiveMargin = 0x400000;

bool side_played_by_controller(int side) {
  const std::uint8_t team = player_by_id(first_id_of_side(side)).team;
  for (const ControllerSlot& row : g_controller_slots.rows)
    if (row.controller_index != kNoController && row.team_index == team) return true;
  return false;
}

}  // namespace

void choose_active_pair(std::uint8_t id) {
  const int side = side_of_id(id);
  if (get_game_state(1) != kSituationOpenPlay || g_ball.state == 12 || side_played_by_controller(side)) return;
  ActivePlayerPair& pair = g_active_player_pair[side];
  const int k = prediction_frame(g_scaled_frames.entry[10]);
  const float qx = g_ball.prediction.x[k], qz = g_ball.prediction.z[k];
  NearestTwo best;
  const std::uint8_t first = first_id_of_side(side);
  for (int i = 1; i < kPlayersPerSide; ++i) {
    const std::uint8_t pid = static_cast<std::uint8_t>(first + i);
    const MatchPlayer& p = player_by_id(pid);
    if (!player_is_fielded(&p) || !player_is_active(&p)) continue;
    std::uint32_t v = g_ball_play.ball_owner == pid ? 0 : squared_distance(p.x, p.z, qx, qz);
    if (v != 0 && pid != pair.active) v = v > 0xffffffffu - kActiveMargin ? 0xffffffffu : v + kActiveMargin;
    best.offer(pid, v);
  }
  if (best.id[0] == kNoPlayer) return;
  pair.active = best.id[0];
  pair.second = best.id[1];
}

void update_near_ball_pair(std::uint8_t id) {
  const int side = side_of_id(id);
  const ActivePlayerPair& pair = g_active_player_pair[side];
  NearestTwo near;
  near.dist[0] = near.dist[1] = kNearBallSq;
  const std::uint8_t first = first_id_of_side(side);
  for (int i = 1; i < kPlayersPerSide; ++i) {
    const std::uint8_t pid = static_cast<std::uint8_t>(first + i);
    const MatchPlayer& p = player_by_id(pid);
    if (!player_is_active(&p) || pid == pair.active || pid == pair.second) continue;
    near.offer(pid, p.ball_dist_sq);
  }
  g_team_positions.near_ball_pair[side][0] = near.id[0];
  g_team_positions.near_ball_pair[side][1] = near.id[1];
}
