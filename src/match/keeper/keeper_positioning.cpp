/*
 * Works out how far a resting keeper comes off his line and answers yes or no on standing
 * advanced, collecting the ball and being pad-driven. The yes/no checks take him as const and run
 * as chains of early exits, so their order decides which rule wins. The distance is the exception:
 * it first reloads the ball views of both active players. X values are multiplied by his side
 * sign, which puts his own goal line at negative x for either team.
 */
#include "match/keeper/keeper_positioning.h"

#include <algorithm>
#include <cstdint>

#include "match/actions/shared/action_local.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/controller_rows.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/keeper/contact_reach.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_with_ball.h"

namespace {

using namespace action_local;
namespace kf = keeper_fields;

// keeper_step_out_distance: 3/10 of the ball distance, held in these bounds;
// a keeper whose reflexes rescale below 60 stays within the short bound.
constexpr std::uint32_t kStepOutMax = 4608;
constexpr std::int32_t kStepOutMin = 1024;
constexpr std::int32_t kStepOutSlowReflexes = 1536;
constexpr std::uint32_t kSlowReflexes = 60;
constexpr std::uint32_t kReflexBase = 20;
constexpr std::int32_t kSquareOn = 64;

// keeper_may_stand_advanced.
constexpr std::uint32_t kAdvancedReachWide = 4096, kAdvancedReachNarrow = 3584;
constexpr std::uint32_t kOpponentNear = 4608, kOpponentFar = 4096;
constexpr std::int32_t kTargetNear = 4096;
constexpr auto kBallFarUpfield = static_cast<std::uint32_t>(kGoalLineX);
constexpr std::uint32_t kBallAway = 4096;
constexpr float kBallBeyondKeeper = 1024.0f;

// keeper_collect_check.
constexpr float kLandingAtLineX = -13401.0f;
constexpr float kBallBehindLineX = -13593.0f;
constexpr std::uint32_t kCollectReach = 6144, kCollectNear = 2048;

constexpr std::uint8_t kOffsideSituation = 12;

// Unsigned, so it holds without wrapping up to 65535; the largest bound used here, 6144, gives
// 37748736.
std::uint32_t sq(std::uint32_t v) { return v * v; }

}  // namespace

std::int32_t keeper_step_out_distance(MatchPlayer* p) {
  if (MatchPlayer* o = player_if_any(opposing_active_id(p))) load_player_ball_view(o, o);
  if (MatchPlayer* a = player_if_any(active_player_of_side(p->side & 1))) load_player_ball_view(a, a);
  const std::int32_t e = static_cast<std::int32_t>(std::min(3u * p->ball_dist / 10u, kStepOutMax));
  const auto g = static_cast<std::int32_t>(gap(kf::keeper_look_angle(p), guard_angle(p)));
  // Scales by how square he is: e 3000 with a gap of 16 gives 48 * 3000 / 64 = 2250. A gap past 64
  // turns the product negative, and the floor lifts it to 1024.
  std::int32_t r = std::max((kSquareOn - g) * e / kSquareOn, kStepOutMin);
  // Applied after the floor, so a slow keeper ends between 1024 and 1536.
  if (rescale_percent(goalkeeping_ability(p), kReflexBase) < kSlowReflexes) r = std::min(r, kStepOutSlowReflexes);
  return r;
}

bool keeper_may_stand_advanced(int flag, std::int32_t v, const MatchPlayer* p) {
  const std::uint32_t reach = flag ? kAdvancedReachWide : kAdvancedReachNarrow;
  if (p->own_goal_dist_sq > sq(reach)) return false;
  const std::uint32_t near_sq = nearest_opponent_dist_sq(p);
  if (near_sq <= sq(kOpponentNear)) return false;
  // A deflection of his own side's that stays near him.
  if (own_side_touched_last(p) && g_ball.state == kBallDeflected && v < kTargetNear &&
      (static_cast<std::uint32_t>(std::max(v, 0)) < p->ball_dist_sq || near_sq > sq(kOpponentFar)))
    return true;
  if (p->ball_dist > kBallFarUpfield) return true;
  // While this deep-play test holds, a ball point level with him, behind him or up to 1024 ahead
  // refuses; 1025 ahead goes on to the last test.
  if (play_deep_own_6016(p) && side_sign_of(p) * (pred_x(0) - p->x) <= kBallBeyondKeeper) return false;
  return someone_in_possession() && own_side_touched_last(p) && p->ball_dist > kBallAway;
}

bool keeper_collect_check(const MatchPlayer* p, bool hold) {
  if (p->action_state != kActKeeperPosition || someone_in_possession() || hold) return false;
  if (kf::keeper_shot_alert_of(p) == 0) return false;
  const float s = side_sign_of(p);
  // kNoPoint must be ruled out first, or the marker would be compared as a real coordinate.
  if (g_ball_play.landing_point_x != kNoPoint && s * static_cast<float>(g_ball_play.landing_point_x) <= kLandingAtLineX)
    return true;
  if (g_ball.state != kBallShot || get_game_state(1) == kOffsideSituation) return false;
  if (s * g_ball.m.x < kBallBehindLineX || p->ball_dist_sq > sq(kCollectReach)) return false;
  // With the ball 3000 away, an opponent 2500 from him lets him go and one 1500 away holds him
  // back, unless the ball is itself within 2048.
  if (dist_sq_to_opposing_active(p) >= sq(kCollectNear)) return true;
  return p->ball_dist_sq <= sq(kCollectNear);
}

bool keeper_pad_driven(const MatchPlayer* p) {
  if (is_ball_owner(p)) return false;
  const std::uint8_t r = find_controller_of_player(p);
  // Such a result indexes no row, so leave before rows[r] is read.
  if (r >= kControllerRows) return false;
  const ControllerSlot& row = g_controller_slots.rows[r];
  // A disabled row still drives him while it names a first player.
  return row.disabled == 0 || row.first_player_id != 0;
}
