/*
 * Shared steps for players in action state 71 and for the scenes built on them. The reaction code
 * in a player's control picks his next sub-state, and the gap between his facing and his target
 * facing decides whether a gesture may start, so the target facing has to be set before that test.
 * turn_toward_restart_place sets it from the situation's restart place and then lets the pitch
 * edges override it. The counting helpers scan the shared player table so that callers can avoid
 * repeating a reaction, and the last part decides on a close-up and requests it.
 */
#include "match/scenes/reaction_functions.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "graphics/characters/character_model.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_output.h"
#include "match/core/match_clock.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/keeper/keeper_fields.h"
#include "match/motion/head_look.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/scenes/restart_reactions.h"
#include "match/scenes/scene_fields.h"
#include "match/setpieces/restart_places.h"
#include "match/setpieces/restart_positions.h"
#include "match/setpieces/restarts.h"

using namespace scene_fields;

namespace {
// Angles run 65536 to the full turn, so a quarter is 16384 and 100 degrees is 65536 * 100 / 360 =
// 18204.4.
constexpr float k100Degrees = 18204.4f, k90Degrees = 16384.0f, k110Degrees = 20024.9f, k70Degrees = 12743.1f;
constexpr float kEdgeX = 11929.0f, kEdgeZ = 7193.0f;
constexpr float kPlaceLimitX = 14489.0f, kPlaceLimitZ = 9753.0f;
constexpr std::uint16_t kStandMotion = 447;

bool in(int v, std::initializer_list<int> list) { return std::find(list.begin(), list.end(), v) != list.end(); }

// The facing is taken from the clamped point, so it matches the target that is stored and not the
// one asked for.
void target_point(MatchPlayer* p, float x, float z) {
  p->target_x = std::clamp(x, -kPlaceLimitX, kPlaceLimitX);
  p->target_z = std::clamp(z, -kPlaceLimitZ, kPlaceLimitZ);
  target_facing(p) = angle_to_point(p->x, p->z, p->target_x, p->target_z);
}

// Counts players 1..22 for id 0, 2..11 for an id of 1..12 and 13..22 for a higher one. A player
// outside state 71 is not counted, even if his control still holds an old code.
template <class Test>
int count_state71(std::uint8_t player_id, Test test) {
  int first = 1, last = 22;
  if (player_id != 0) {
    first = player_id < 13 ? 2 : 13;
    last = player_id < 13 ? 11 : 22;
  }
  int n = 0;
  for (int id = first; id <= last; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if (p.action_state == kActStoppage && test(id, p)) n += 1;
  }
  return n;
}
}  // namespace

// Codes 74 and up return before the countdown is looked at, so for them even a running countdown
// changes nothing. The 18 group holds the codes third_lead_step has motions for, the 15 group
// those of second_lead_step.
void set_reaction_substate(PlayerTableEntry e) {
  const int c = e.control->reaction_code;
  std::uint16_t sub;
  if (in(c, {3, 8, 22, 29, 34})) sub = 18;
  else if (in(c, {4, 7, 19, 51, 54, 55})) sub = 15;
  else if ((c >= 62 && c <= 67) || (c >= 69 && c <= 73)) sub = 22;
  else if (c >= 74) return;
  else sub = 13;
  e.player->sub_state = keeper_fields::keeper_countdown(e.player) != 0 ? 2 : sub;
}

// Some kinds need the player turned well away from his target facing, others need him roughly
// toward it. With situation 3 and kind 9, a gap of 20000 fails because it is below 20024.9. A kind
// that is not listed for the situation passes.
int facing_allows_restart_motion(PlayerTableEntry e, int kind) {
  const float a = static_cast<float>(angle_distance(e.player->facing, target_facing(e.player)));
  const std::uint8_t s = get_game_state(1);
  if (s == 3 || s == 4 || s == 9 || s == 12) {
    if (in(kind, {0, 17, 30, 31, 32, 33, 39, 46, 47, 48, 49, 57, 58, 60})) return a > k100Degrees;
    if (in(kind, {1, 2, 18})) return a > k90Degrees;
    if (in(kind, {6, 9})) return a > k110Degrees;
    if (in(kind, {15, 27, 43, 44, 45})) return a < k100Degrees;
    if (kind == 61) return a < k70Degrees;
  } else if (s == 7) {
    if (kind == 3) return a > k110Degrees;
    if (in(kind, {14, 35, 38, 47})) return a > k100Degrees;
    if (kind == 15) return a > k90Degrees;
    if (kind == 29) return a < k100Degrees;
  }
  return 1;
}

// A target facing changes only if the player faces outward. Facing 0 points to +x and 0x4000 to
// -z, so at x 12000, z 7500 and facing 0 the edge test gives 0x8000 and the later corner test
// replaces it with 0x6000, diagonally inward. The corner tests must therefore stay last.
void face_away_from_edge(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const float x = p->x, z = p->z;
  const std::uint16_t f = p->facing;
  std::uint16_t& t = target_facing(p);
  if (x >= kEdgeX && (f <= 0x4000 || f > 0xbfff)) t = 0x8000;
  if (x <= -kEdgeX && f >= 0x4000 && f <= 0xc000) t = 0;
  if (z >= kEdgeZ && f >= 0x8000) t = 0x4000;
  if (z <= -kEdgeZ && f <= 0x8000) t = 0xc000;
  if (x >= kEdgeX && z >= kEdgeZ && (f <= 0x4000 || f >= 0x8000)) t = 0x6000;
  if (x >= kEdgeX && z <= -kEdgeZ && (f <= 0x8000 || f > 0xbfff)) t = 0xa000;
  if (x <= -kEdgeX && z >= kEdgeZ && f >= 0x4000) t = 0x2000;
  if (x <= -kEdgeX && z <= -kEdgeZ && f <= 0xc000) t = 0xe000;
}

// The place helpers are called for g_restart_target_point, which is read straight after. In other
// situations the old target stays and just the edge test runs.
void turn_toward_restart_place(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  switch (get_game_state(1)) {
    case 3:
      throw_in_target_for_player(p);
      target_point(p, g_restart_target_point.x, g_restart_target_point.z);
      break;
    case 9:
      goal_kick_target_for_player(p);
      target_point(p, g_restart_target_point.x, g_restart_target_point.z);
      break;
    case 4:
      restart_target_for_player(p);
      target_point(p, g_restart_target_point.x, g_restart_target_point.z);
      break;
    case 12: {
      const std::uint8_t f = g_match_flow.restart_taker;
      const int offside_side = is_player_id(f) ? side_of_id(f) : 0;
      restart_position_for_player(p, offside_side ^ 1);
      target_point(p, g_restart_target_point.x, g_restart_target_point.z);
      break;
    }
    default: break;
  }
  // Near an edge this may replace the facing just computed, so target_facing need not point at
  // target_x and target_z afterwards.
  face_away_from_edge(e);
}

int count_state71_with_role(std::uint8_t code, std::uint8_t player_id) {
  return count_state71(player_id, [code](int id, const MatchPlayer&) {
    return g_player_controls.controls[id].reaction_code == code;
  });
}

int count_state71_with_substate(std::uint16_t sub_state, std::uint8_t player_id) {
  return count_state71(player_id, [sub_state](int, const MatchPlayer& p) { return p.sub_state == sub_state; });
}

bool is_getting_up_motion(PlayerTableEntry e) {
  const MotionPlayer* mp = motion_player_of(*e.player);
  return mp && in(mp->motion_id, {646, 676, 677, 680, 681});
}

// The first group of motions must play to its end before he stands; the second is cut off at once.
// Any other motion, or no motion player, gives 0, so a caller that waits for 1 needs its own test
// for a player already standing.
int finish_getting_up(MatchPlayer* p) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return 0;
  if (in(mp->motion_id, {646, 676, 677, 680, 681})) {
    if (motion_finished(mp)) {
      set_motion(mp, kStandMotion, 0);
      reblend_motion(mp, 8);
      return 1;
    }
    if (p->role == 0) set_head_look_mode(p, 0);
    return 0;
  }
  if (in(mp->motion_id, {630, 645, 650, 664, 665, 666, 670, 674, 675, 678})) {
    set_motion(mp, kStandMotion, 0);
    reblend_motion(mp, 8);
    return 1;
  }
  return 0;
}

// The unsigned 16-bit difference wraps: facing 0x1000 and a point at 0xf000 give 0x2000, so 1,
// while a point at 0x3000 gives 0xe000, so 0. Straight ahead and straight behind both count as 1.
int point_on_facing_side(PlayerTableEntry e, float x, float z) {
  const MatchPlayer* p = e.player;
  return static_cast<std::uint16_t>(p->facing - angle_to_point(p->x, p->z, x, z)) <= 0x8000 ? 1 : 0;
}

bool minute_near_period_end() {
  const std::int32_t m = match_minute();
  return (m >= 40 && m <= 45) || (m >= 75 && m <= 90) || (m >= 95 && m <= 105) || (m >= 110 && m <= 120);
}

namespace {
// A chance of n in 10: one draw below 10.
bool chance_in_ten(std::int32_t n) { return match_random_below(10) < n; }
}  // namespace

// The goal kick and offside branches return for themselves, so a player who matches one is not
// tested against the later ones.
int roll_scene_reaction(PlayerTableEntry e) {
  const MatchPlayer* p = e.player;
  if (p->sub_state < kReactLead) return 0;
  const int c = e.control->reaction_code;
  const std::uint8_t s = get_game_state(1);
  if (g_ball.state == kBallGoalKick && (p->id == g_ball_play.touch_ids[0] || p->role == 0)) {
    if (in(c, {3, 7, 10, 19, 22, 29, 30, 34, 37, 40, 42, 49})) return chance_in_ten(4);
    if (in(c, {5, 8, 31})) return chance_in_ten(8);
    return 0;
  }
  if (s == kSituationOffside && p->id == g_match_flow.restart_taker) {
    return in(c, {0, 1, 3, 7, 19, 29, 30, 34, 39, 48, 49}) ? chance_in_ten(4) : 0;
  }
  if (s == kSituationThrowIn) {
    if (in(c, {17, 39, 49})) return chance_in_ten(6);
    if (c == 50) return chance_in_ten(4);
  }
  return 0;
}

namespace {
// Both lists need the same length: the conditional in start_player_close_up yields an array that
// std::size accepts just when the two types match.
constexpr std::uint8_t kCloseUpSpotsRight[] = {0, 3, 6, 7, 10, 12, 13, 18};
constexpr std::uint8_t kCloseUpSpotsLeft[] = {0, 4, 6, 5, 14, 16, 17, 18};
struct CloseUpFraming {
  float distance;
  std::uint32_t range;
  std::uint8_t depth_bands;
};
// The distance drawn is the base plus 0 to range - 1, so the third row gives 600 to 1099.
constexpr CloseUpFraming kCloseUpFramings[] = {{800.0f, 1000, 3}, {2000.0f, 1000, 3}, {600.0f, 500, 4}};
constexpr int kCloseUpCameraKind = 15;
constexpr float kCloseUpZoom = 0.2f;
constexpr std::uint8_t kCloseUpFlags = 3;
// The limit bit the close-up clears: the view kept inside the pitch corners.
constexpr std::uint16_t kCornerViewLimit = 4;
}  // namespace

void start_player_close_up(PlayerTableEntry e) {
  const MatchPlayer* p = e.player;
  // Leaves before anything is changed, so a rejected player does not disturb the camera or the
  // restart's wait.
  if (!is_player_id(p->id) || !player_is_active(p)) return;
  for (int id = 1; id <= 22; ++id) charmodel_set_lod_lock(charmodel_of(id), 0);
  FixedSpotShot shot;
  shot.subject = p->id;
  const auto& spots = p->x > 0.0f ? kCloseUpSpotsRight : kCloseUpSpotsLeft;
  shot.spot = spots[match_random_below(std::size(spots))];
  // Multiplied before the integer division: 60 frames a second give 150.
  g_restart_wait.situation_frames = g_sim_rate.sim_fps * 5 / 2;
  match_output().camera_kind(kCloseUpCameraKind);
  const CloseUpFraming& f = kCloseUpFramings[match_random_below(std::size(kCloseUpFramings))];
  shot.view_distance = f.distance + static_cast<float>(match_random_below(f.range));
  shot.depth_band_mode = f.depth_bands;
  shot.zoom = kCloseUpZoom;
  shot.flags = kCloseUpFlags;
  shot.cleared_limits = kCornerViewLimit;
  request_fixed_spot_shot(shot);
  match_output().hud_show(0);
  match_output().hud_elements(0);
}
