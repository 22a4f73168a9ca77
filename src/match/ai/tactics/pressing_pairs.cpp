/*
 * Picks two players of a side and stores their ids in g_team_positions.pressing_pair, overwriting
 * the pair left by the previous choice. The choices share one path: scan the side's ids in order,
 * drop players whose state or role rules them out, measure the rest and keep the two best. Most of
 * them rank through BestTwo, whose tie rule and start value decide what an equal or missing
 * candidate leaves behind; the choice for a faced point keeps its own running best. The ball
 * target function stores no pair and just hands a point back to its caller.
 */
#include "match/ai/tactics/pressing_pairs.h"

#include <cmath>
#include <algorithm>
#include <cstdint>

#include "match/actions/shared/ability_scaling.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/shared/squared_distance.h"
#include "match/ai/tactics/active_pair_choice.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/team_data.h"
#include "match/core/neighbour_calls.h"
#include "match/core/play_modes.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kNearOnlyFlag = 0x80;
// Compared with the plain ball_dist, while the other distance limits here are squares.
constexpr std::uint32_t kNearOnlyFloor = 2560;
constexpr std::uint32_t kFarFromBallSq = 512u * 512u;
// The margin is 256 squared, so its width in plain distance shrinks farther out: at 1000 units
// from goal it amounts to about 32.
constexpr std::uint32_t kGoalSideMarginSq = 0x10000;
constexpr std::uint32_t kGoalSidePenaltySq = 0x40000;
constexpr std::int32_t kArrivalSpeedInPlay = 6144;
constexpr std::int32_t kArrivalSpeedStopped = 4352;
constexpr std::int32_t kArrivalRate = 128;
constexpr std::int32_t kArrivalReach = 420;
constexpr int kProjectFrames = 16;

// The two smallest measures offered. at_most: a tie goes to the later
// offer; else to the earlier.
struct BestTwo {
  std::uint8_t id[2];
  std::uint32_t d[2] = {0xffffffffu, 0xffffffffu};
  bool at_most;
  // Both places begin with the start id, so a scan with no candidates still yields that id twice,
  // even when that player was himself filtered out. Callers that need to see an empty place pass
  // 255.
  BestTwo(std::uint8_t start, bool ties_to_later) : id{start, start}, at_most(ties_to_later) {}
  bool beats(std::uint32_t v, std::uint32_t best) const { return at_most ? v <= best : v < best; }
  // The old best must move to second place before it is overwritten. Offers of 5, 9 and 5 from ids
  // 2, 3 and 4 end as 4, 2 with at_most, and as 2, 4 without it.
  void offer(std::uint8_t candidate, std::uint32_t v) {
    if (beats(v, d[0])) {
      id[1] = id[0], d[1] = d[0];
      id[0] = candidate, d[0] = v;
    } else if (beats(v, d[1])) {
      id[1] = candidate, d[1] = v;
    }
  }
};

bool drills() { return g_match_settings.play_mode == kPlayModeDrills; }

// In the drills: whether at most `count` players of first's side from first
// (or the next id) on are missing (state 255 or no live figure).
bool absent_count_small(std::uint8_t first, int count, int include_first) {
  // Outside the drills the answer is false, so the callers' test on kNoActionState drops nobody.
  if (!drills()) return false;
  const int last = last_id_of_side(side_of_id(first));
  int missing = 0;
  for (int id = include_first ? first : first + 1; id <= last; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    const MotionPlayer* mp = motion_player_of(q);
    if (q.action_state == kNoActionState || !mp || !mp->active) ++missing;
  }
  return missing <= count;
}

std::uint8_t start_id(int side, int allow) {
  return static_cast<std::uint8_t>(first_id_of_side(side & 1) + (allow ? 0 : 1));
}

void write_pair(int side, const BestTwo& best) {
  g_team_positions.pressing_pair[side & 1][0] = best.id[0];
  g_team_positions.pressing_pair[side & 1][1] = best.id[1];
}

// Straight-line projection with the current velocity taken per frame: x 100 with vx 10 is measured
// from 260 after 16 frames.
std::uint32_t dist_sq_ahead(const MatchPlayer& q, float frames, float x, float z) {
  return squared_distance(q.x + q.vx * frames, q.z + q.vz * frames, x, z);
}

bool doubled_role(std::uint8_t role) { return role == 1 || role == 3 || role == 4 || role == 5 || role == 7; }

}  // namespace

void choose_pressing_pair_for_point(int side, float x, float z, int n, int kind) {
  side &= 1;
  const int allow = n & 1;
  const std::uint8_t start = start_id(side, allow);
  const bool absent_small = absent_count_small(start, 9 + allow, allow);
  // With the near-only flag: players no farther from the ball than the
  // side's second-nearest, but never a limit under 2560.
  std::uint32_t near_limit = UINT32_MAX;
  if (n & kNearOnlyFlag) {
    std::uint32_t nearest[2] = {UINT32_MAX, UINT32_MAX};
    for (int id = start; id <= last_id_of_side(side); ++id) {
      const MatchPlayer& q = g_match_players.slots[id];
      if (!player_is_active(&q)) continue;
      const std::uint32_t d = q.ball_dist;
      if (d < nearest[0]) nearest[1] = nearest[0], nearest[0] = d;
      else if (d < nearest[1]) nearest[1] = d;
    }
    // With fewer than two active players there is no second distance and the limit stays open.
    // Distances of 900, 1800 and 3000 give a limit of 2560, which shuts out the third man. The
    // state tests below are not applied here, so a player they drop can still set the limit.
    near_limit = nearest[1] == UINT32_MAX ? UINT32_MAX : std::max(nearest[1], kNearOnlyFloor);
  }
  BestTwo best(start, true);
  for (int id = start; id <= last_id_of_side(side); ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (!player_is_active(&q) || q.action_state == kActThrowIn) continue;
    // A man in the wall stays a candidate while his sub_state is 48.
    if (q.action_state == kActWall && q.sub_state != 48) continue;
    if (q.action_state == kNoActionState && absent_small) continue;
    if ((kind == 1 || kind == 2) && (q.action_state == kActContactFall || q.action_state == kActPlayerDown || q.action_state == kActInjured)) continue;
    if (q.ball_dist > near_limit) continue;
    std::uint32_t d = dist_sq_ahead(q, static_cast<float>(kProjectFrames), x, z);
    if (doubled_role(q.role)) {
      if (kind == 3) continue;
      // Doubling the square makes a man 1000 away rank like one about 1414 away. Values above
      // 0x7fffffff are pinned to the maximum, since doubling them would wrap round to a small
      // distance and win.
      if (kind == 2) d = d > 0x7fffffffu ? 0xffffffffu : d * 2;
    }
    best.offer(static_cast<std::uint8_t>(id), d);
  }
  write_pair(side, best);
}

void set_pressing_pair_near_ball(int side, int allow) {
  side &= 1;
  // The side's ranking by distance to the ball: its active players, nearest
  // first (a tie keeps the lower id), the fill of 255 after them.
  BestTwo best(start_id(side, allow), false);
  // Counts active players so that unfilled places can be found: with one, the loop below starts at
  // index 1 and replaces just the second id, which would otherwise still be the start id.
  int ranked = 0;
  for (int id = first_id_of_side(side); id <= last_id_of_side(side); ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (!player_is_active(&q)) continue;
    ++ranked;
    if (!allow && q.role == kKeeperRole) continue;
    best.offer(static_cast<std::uint8_t>(id), q.ball_dist_sq);
  }
  // With the keeper allowed the first two entries are taken as they stand,
  // fill included.
  if (allow)
    for (int i = ranked; i < 2; ++i) best.id[i] = kNoPlayer;
  write_pair(side, best);
}

void set_pressing_pair_to_point_near(int side, float x, float z, int allow) {
  // allow must be 0 or 1 here, because it is added to the flag and read back as the lowest bit of
  // n.
  choose_pressing_pair_for_point(side, x, z, allow + kNearOnlyFlag, 1);
}

void set_pressing_pair_by_kind(const MatchPlayer* p, float x, float z, int allow, int kind) {
  const int side = p->side & 1;
  const std::uint8_t start = start_id(side, allow);
  const bool absent_small = absent_count_small(start, 9 + allow, allow);
  const ActivePlayerPair& pair = g_active_player_pair[side];
  // Stays null when the other side has no valid active player; kind 5 then adds no penalty.
  const MatchPlayer* opponent = is_player_id(g_active_player_pair[side ^ 1].active)
                                    ? &player_by_id(g_active_player_pair[side ^ 1].active)
                                    : nullptr;
  const int t8 = prediction_frame(scaled_frames(8));
  const float ball8_x = g_ball.prediction.x[t8], ball8_z = g_ball.prediction.z[t8];
  // Starts from 255, so unlike the choice for a point, places without a candidate do not name a
  // player.
  BestTwo best(255, true);
  for (int id = start; id <= last_id_of_side(side); ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (!player_can_act(&q) || q.action_state == kActWall) continue;
    if (q.action_state == kNoActionState && absent_small) continue;
    const bool is_player = q.id == p->id;
    switch (kind) {
      case 0:
        if (is_player) continue;
        break;
      case 2:
        // The side's second player passes even when he is the given player; the exclusions apply
        // just to those admitted by their state.
        if (q.id != pair.second && !((q.action_state == kActMoveToTarget || q.action_state == kActRunInAfterKick) && q.id != pair.active && !is_player))
          continue;
        break;
      case 3: case 5:
        if (is_player) continue;
        if (squared_distance(q.x, q.z, ball8_x, ball8_z) > kFarFromBallSq && ball_chase_class(&q) == 0) continue;
        break;
      default:
        break;
    }
    std::uint32_t d;
    if (kind == 4) {
      d = squared_distance(q.x, q.z, x, z);
    } else if (kind == 5) {
      d = dist_sq_ahead(q, static_cast<float>(scaled_frames(8)), x, z);
      // Applies when the candidate is farther from his own goal than the opponent by more than the
      // margin. The penalty is 512 squared: a man 600 away goes from 360000 to 622144 and ranks
      // like one about 789 away.
      if (opponent && opponent->goal_dist_sq + kGoalSideMarginSq < q.own_goal_dist_sq) d += kGoalSidePenaltySq;
    } else {
      d = dist_sq_ahead(q, static_cast<float>(scaled_frames(16)), x, z);
    }
    best.offer(static_cast<std::uint8_t>(id), d);
  }
  write_pair(side, best);
}

void set_pressing_pair_by_arrival(int side, int allow, int mode) {
  side &= 1;
  const std::uint8_t start = start_id(side, allow);
  const bool absent_small = absent_count_small(start, 9 + allow, allow);
  const std::int32_t base = get_game_state(1) == kSituationOpenPlay ? kArrivalSpeedInPlay : kArrivalSpeedStopped;
  BestTwo best(start, false);
  for (int id = start; id <= last_id_of_side(side); ++id) {
    MatchPlayer& q = g_match_players.slots[id];
    if (!player_can_act(&q) || q.action_state == kActWall) continue;
    if (q.action_state == kNoActionState && absent_small) continue;
    // Each unit of gap between the ball's direction and the player's ball angle adds 16: a gap of
    // 64 in open play gives 6144 + 1024 = 7168.
    const std::int32_t v = base + 16 * static_cast<std::int32_t>(angle_gap(g_ball.m.direction, q.ball_angle));
    // The result is read from g_ball.target_frame, which is shared, so it must be offered before
    // the next player's search.
    find_ball_meeting_frame(&q, v, mode, kArrivalRate, scale_by_ability(&q, -kArrivalReach));
    best.offer(static_cast<std::uint8_t>(id), g_ball.target_frame);
  }
  write_pair(side, best);
}

void ball_target_cache(float& x, float& z) {
  const bool held = g_ball_play.ball_owner != 0 || g_ball_play.ball_controller != 0;
  // Only the x coordinate is tested for kNoPoint, so x and z of the landing point have to be set
  // and cleared together.
  if (held || g_ball_play.landing_point_x == kNoPoint) {
    const int f = prediction_frame(scaled_frames(4));
    x = g_ball.prediction.x[f];
    z = g_ball.prediction.z[f];
    return;
  }
  x = static_cast<float>(g_ball_play.landing_point_x);
  z = static_cast<float>(g_ball_play.landing_point_z);
}

void set_pressing_pair_facing_point(const MatchPlayer* excluded, int side, float x, float z, int n) {
  constexpr std::uint64_t kBearingWeight = 256;
  side &= 1;
  std::uint8_t best = 255, before = 255;
  std::uint64_t best_cost = UINT64_MAX;
  for (int id = start_id(side, n & 1); id <= last_id_of_side(side); ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (!player_is_active(&q) || q.action_state == kActWall || (excluded && q.id == excluded->id)) continue;
    // A gap of 128 costs nothing: the player's way to the point then runs against the ball's
    // direction. A gap of 96 leaves 32, and 256 * 32 * 32 = 262144 weighs as much as 512 units of
    // distance.
    const std::uint64_t off = 128u - angle_gap(angle_to_point(q.x, q.z, x, z), g_ball.m.direction);
    const std::uint64_t cost = dist_sq_ahead(q, static_cast<float>(kProjectFrames), x, z) + kBearingWeight * off * off;
    if (cost < best_cost) {
      // The second place takes just a displaced best, not the second-lowest cost. Costs of 10, 30,
      // 20 in id order leave it at 255, while 30, 10, 20 put the first player there.
      before = best;
      best = static_cast<std::uint8_t>(id);
      best_cost = cost;
    }
  }
  g_team_positions.pressing_pair[side][0] = best;
  g_team_positions.pressing_pair[side][1] = before;
}
