/*
 * Answers distance and bearing questions from tables the player records already hold, and adds
 * straight-line forecasts, position plus velocity times a number of frames, where the present
 * position is not enough. Distances are squared, and angles are 16-bit values that wrap at 65536.
 * Some queries also write the other side's pressing pair, which pressing_partner reads when asked
 * about a player of that side. The order of such calls therefore matters, as the last writer
 * decides who the partner is.
 */
#include "match/actions/shared/opponent_queries.h"

#include <algorithm>

#include "match/actions/shared/squared_distance.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kReelingState = 16;
constexpr std::uint8_t kReceivingState = 14;
constexpr std::uint8_t kAsideState = 53;
constexpr std::uint32_t kFarFromPlayerSq = 1048576;  // 1024 squared
constexpr std::uint32_t kHeadOnRangeSq = 262144;     // 512 squared

int other_side(const MatchPlayer* p) { return (p->side & 1) ^ 1; }

bool drills() { return g_match_settings.play_mode == kPlayModeDrills; }

// An id a mode-5 query may not use.
bool no_opponent(std::uint8_t id) { return id == 0 || id > 22; }

std::uint32_t dist_sq_to_id(const MatchPlayer* p, std::uint8_t id) {
  return p->dist_sq[player_slot(id)];
}

bool figure_active(const MatchPlayer& q) {
  const MotionPlayer* mp = motion_player_of(q);
  return mp && mp->active;
}

// The other side's pressing pair := the first two of the player's sorted
// list of that side.
void press_with_nearest(const MatchPlayer* p) {
  const int s = other_side(p);
  g_team_positions.pressing_pair[s][0] = p->near_ids[s][0];
  g_team_positions.pressing_pair[s][1] = p->near_ids[s][1];
}

}  // namespace

// When the first id names no player it is returned as it is, and the second's own state is not
// looked at, so callers must be ready for an id without a player.
std::uint8_t opposing_active_id(const MatchPlayer* p) {
  const ActivePlayerPair& pair = g_active_player_pair[other_side(p)];
  const MatchPlayer* first = player_if_any(pair.active);
  if (first && first->action_state == kReelingState) return pair.second;
  return pair.active;
}

std::uint32_t dist_sq_to_opposing_active(const MatchPlayer* p) {
  const std::uint8_t o = opposing_active_id(p);
  if (drills() && no_opponent(o)) return kNoOpponentDistSq;
  return dist_sq_to_id(p, o);
}

// Takes the pair's first even while he is reeling, unlike dist_sq_to_opposing_active.
std::uint32_t dist_sq_to_opposing_first_active(const MatchPlayer* p) {
  const std::uint8_t o = g_active_player_pair[other_side(p)].active;
  if (drills() && no_opponent(o)) return kNoOpponentDistSq;
  return dist_sq_to_id(p, o);
}

std::uint16_t opposing_active_bearing(const MatchPlayer* p) { return p->bearings[player_slot(opposing_active_id(p))]; }

std::uint32_t opponent_gap_to_ball_path(const MatchPlayer* p, int frames) {
  const std::uint8_t id = opposing_active_id(p);
  if (drills() && no_opponent(id)) return kNoOpponentDistSq;
  const MatchPlayer& o = player_by_id(id);
  // An opponent in state 14 is judged at entry 2, whatever horizon the caller asked for. The
  // change comes before both forecasts, so ball and opponent are compared at the same horizon.
  if (o.action_state == kReceivingState) frames = g_scaled_frames.entry[2];
  const int f = prediction_frame(frames);
  const float k = static_cast<float>(frames);
  return squared_distance(g_ball.prediction.x[f], g_ball.prediction.z[f], o.x + o.vx * k, o.z + o.vz * k);
}

// In a drill without an opponent this leaves before the pressing pair is written, so the earlier
// pair stays.
std::uint32_t nearest_opponent_dist_sq(const MatchPlayer* p) {
  const std::uint8_t first = p->near_ids[other_side(p)][0];
  if (drills() && no_opponent(first)) return kNoOpponentDistSq;
  press_with_nearest(p);
  return dist_sq_to_id(p, first);
}

// Ranks the other side's players by how near they will be to the point after entry 4 frames,
// skipping those who cannot act, are in state 53 or stand within 1024 of the player. The two best
// become that side's pressing pair, with 255 in an empty place.
std::uint32_t nearest_free_opponent_to_point(const MatchPlayer* p, float x, float z) {
  const int s = other_side(p);
  std::uint8_t best[2] = {255, 255};
  std::uint32_t best_d[2] = {0xffffffffu, 0xffffffffu};
  const float ahead = static_cast<float>(g_scaled_frames.entry[4]);
  for (std::uint8_t id = first_id_of_side(s); id <= last_id_of_side(s); ++id) {
    const MatchPlayer& q = player_by_id(id);
    if (!player_can_act(&q) || q.action_state == kAsideState || dist_sq_to_id(p, id) <= kFarFromPlayerSq) continue;
    const std::uint32_t d = squared_distance(q.x + q.vx * ahead, q.z + q.vz * ahead, x, z);
    // A later candidate at an equal distance takes the place.
    if (d <= best_d[0]) {
      best[1] = best[0];
      best_d[1] = best_d[0];
      best[0] = id;
      best_d[0] = d;
    } else if (d <= best_d[1]) {
      best[1] = id;
      best_d[1] = d;
    }
  }
  g_team_positions.pressing_pair[s][0] = best[0];
  g_team_positions.pressing_pair[s][1] = best[1];
  if (best[0] == 255) return kNoOpponentDistSq;
  const MatchPlayer& f = player_by_id(best[0]);
  // The ranking used the forecast, but the distance handed back is from where he stands now.
  return squared_distance(x, z, f.x, f.z);
}

std::uint32_t marker_dist_sq(const MatchPlayer* p, float x, float z) {
  const int s = other_side(p);
  set_pressing_pair_to_point(s, x, z);
  const MatchPlayer* f = player_if_any(g_team_positions.pressing_pair[s][0]);
  if (!f) return kNoOpponentDistSq;
  return squared_distance(x, z, f->x, f->z);
}

// The pressing pair is written before any test, so it changes even when the default angle comes
// back.
std::uint16_t presser_approach_angle(const MatchPlayer* p, std::uint16_t default_angle, std::uint32_t max_dist_sq) {
  press_with_nearest(p);
  const std::uint8_t first = p->near_ids[other_side(p)][0];
  const MatchPlayer* o = player_if_any(first);
  if (!o || dist_sq_to_id(p, first) >= max_dist_sq) return default_angle;
  // With the ball at the player's feet the opponent's line to him counts, otherwise the opponent's
  // line to the ball.
  if (g_ball_play.ball_owner == p->id) return o->bearings[player_slot(p->id)];
  return o->ball_angle;
}

std::uint16_t opponent_bearing_with_lead(const MatchPlayer* p, std::uint16_t default_angle,
                                         std::uint32_t max_dist_sq) {
  const std::uint8_t id = opposing_active_id(p);
  const MatchPlayer* o = player_if_any(id);
  if (!o || !figure_active(*o)) return default_angle;
  const std::uint32_t d = dist_sq_to_id(p, id);
  if (d >= max_dist_sq) return default_angle;
  const std::uint16_t r = o->bearings[player_slot(p->id)];
  if (g_ball_play.ball_owner == p->id) return r;
  // The plain bearing stands unless the opponent is fast, at most 512 away and faces at least 96
  // apart from the player. The speed limit falls with the player's own fatigue: at 16 it is 4352 -
  // 192 = 4160.
  if (angle_gap(p->facing, o->facing) < 96 || o->speed <= 4352 - 12 * p->fatigue || d > kHeadOnRangeSq) return r;
  const float k = static_cast<float>(g_scaled_frames.entry[8]);
  const std::uint16_t e = angle_to_point(p->x, p->z, o->x + o->vx * k, o->z + o->vz * k);
  // 0x6000 is three eighths of a turn one way, 0xA000 the same the other way; the side depends on
  // where the opponent will be relative to the ball's direction. With a ball angle of 1000 and e
  // 5000 the difference is 4000, so r 50000 becomes 74576, wrapped to 9040. With e 500 the
  // difference wraps to 65036 and r becomes 25424.
  return static_cast<std::uint16_t>(static_cast<std::uint16_t>(e - p->ball_angle) < 32769 ? r + 0x6000 : r + 0xA000);
}

std::uint32_t dist_sq_to_opposing_keeper(const MatchPlayer* p) {
  return dist_sq_to_id(p, (p->side & 1) == 0 ? kKeeperIdSide1 : kKeeperIdSide0);
}

// A player outside the pair gets its first member, so a result does not prove that he belongs to
// the pair.
std::uint8_t active_partner(const MatchPlayer* p) {
  const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  return pair.active == p->id ? pair.second : pair.active;
}

// Prefers the first of the pair, then the second, and ends with the player's own id, which means
// he has no partner. Callers therefore never receive 255.
std::uint8_t pressing_partner(const MatchPlayer* p) {
  const std::uint8_t* pair = g_team_positions.pressing_pair[p->side & 1];
  if (pair[0] != p->id && pair[0] != 255) return pair[0];
  return pair[1] == 255 ? p->id : pair[1];
}

std::uint32_t min_goal_or_keeper_dist_sq(const MatchPlayer* p) {
  return std::min(p->goal_dist_sq, dist_sq_to_opposing_keeper(p));
}

int player_team_index(const MatchPlayer* p) { return p->id == 0 ? 0 : p->id - first_id_of_side(side_of_id(p->id)); }

void set_target_clamped(MatchPlayer* p, float x, float z) {
  p->target_x = std::clamp(x, -kTargetLimitX, kTargetLimitX);
  p->target_z = std::clamp(z, -kTargetLimitZ, kTargetLimitZ);
}

// The forecast takes no account of the pitch and can run past its edge, so it goes through the
// clamp.
void target_predicted_position(MatchPlayer* p) {
  const float k = static_cast<float>(g_scaled_frames.entry[32]);
  set_target_clamped(p, p->x + p->vx * k, p->z + p->vz * k);
}

// Finds the largest x, measured in the side's direction, among his active teammates, leaving out
// himself and the side's first id; with nobody to count it stays at minus the goal line. The
// result is then held to at most 2048 behind the player: on side 0 at x 5000 with a best of 1000,
// 1000 is below 2952, so 2952 is returned.
std::int16_t defensive_line_x(const MatchPlayer* p) {
  const int s = (p->side & 1) == 0 ? 1 : -1;
  std::int32_t best = -static_cast<std::int32_t>(kGoalLineX);
  const std::uint8_t first = first_id_of_side(side_of_id(p->id));
  for (std::uint8_t id = static_cast<std::uint8_t>(first + 1); id < first + kPlayersPerSide; ++id) {
    if (id == p->id) continue;
    const MatchPlayer& q = player_by_id(id);
    if (!figure_active(q)) continue;
    best = std::max(best, s * static_cast<std::int32_t>(q.x));
  }
  // best is in the side's own direction (s x x); the line is handed back as x.
  if (best < s * static_cast<std::int32_t>(p->x) - 2048)
    return static_cast<std::int16_t>(static_cast<std::int32_t>(p->x - static_cast<float>(s * 2048)));
  return static_cast<std::int16_t>(s * best);
}
