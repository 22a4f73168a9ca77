/*
 * Picks the men who stand in a ball's path: one pass over a side's ids drops those too far away or
 * off the line, NearestTwo keeps the closest two of the rest, and the result replaces the side's
 * pressing pair in g_team_positions.
 */
#include "match/ai/tactics/direction_pairs.h"

#include "match/actions/shared/squared_distance.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_player.h"

namespace {

// The widest gap a player at squared distance d2 from the point may lie off
// the direction (0: too far to count).
std::uint32_t window_at(std::uint32_t d2) {
  if (d2 < 256u * 256u) return 40;
  if (d2 < 512u * 512u) return 24;
  if (d2 < 768u * 768u) return 12;
  return 0;
}

}  // namespace

std::uint8_t set_pressing_pair_in_direction(int side, float x, float z, std::uint16_t direction,
                                            std::uint32_t window, std::uint32_t max_dist_sq) {
  NearestTwo pick;
  const float ahead = static_cast<float>(g_scaled_frames.entry[4]);
  const int first = first_id_of_side(side & 1);
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    const MotionPlayer* mp = motion_player_of(p);
    if (!mp || !mp->active || g_ball_play.ball_owner == id) continue;
    const std::uint32_t d2 = squared_distance(x, z, p.x, p.z);
    if (d2 > max_dist_sq) continue;
    const std::uint16_t a = angle_to_point(x, z, p.x + p.vx * ahead, p.z + p.vz * ahead);
    const std::uint32_t g = angle_gap(direction, a);
    // Passing either test is enough. At 300 units a gap of 20 is accepted even with a window of 5,
    // while at 800 units window_at gives 0 and the caller's window alone decides.
    if (g >= window_at(d2) && g > window) continue;
    pick.offer(static_cast<std::uint8_t>(id), d2);
  }
  // An empty pick is stored too, so an older pair does not outlive this call.
  g_team_positions.pressing_pair[side & 1][0] = pick.id[0];
  g_team_positions.pressing_pair[side & 1][1] = pick.id[1];
  return pick.id[0];
}
