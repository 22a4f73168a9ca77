#include "match/actions/kick/jump_plan.h"

#include "match/actions/shared/action_local.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/core/active_player_pair.h"

using namespace action_local;
using match_shorthands::bearing_to;
using match_shorthands::dist_sq_to;

namespace {

constexpr std::uint32_t kOwnGoalNearSq = 4096u * 4096u;
constexpr std::uint32_t kAttackGap = 96;
constexpr std::int32_t kTouchLineTurn = 10240;
constexpr std::uint32_t kDuelFarSq = 384u * 384u;
constexpr std::uint32_t kDuelCloseSq = 256u * 256u;
constexpr std::uint32_t kDuelFacingGap = 80;
constexpr std::uint32_t kFarSideGap = 111;

// The three heading motions that stand in for one another.
constexpr std::uint16_t kHeadPlain = 121, kHeadTurned = 138, kHeadSide = 139;

// The side's active player, or its second when the player is the active.
const MatchPlayer* mate_to_compare(const MatchPlayer* p) {
  const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  const std::uint8_t id = pair.active == p->id ? pair.second : pair.active;
  return is_player_id(id) && id != p->id ? player_if_any(id) : nullptr;
}

}  // namespace

std::uint16_t jump_direction_off_own_goal(MatchPlayer* p, std::uint16_t d) {
  if (p->own_goal_dist_sq >= kOwnGoalNearSq || gap(d, p->goal_angle) <= kAttackGap) return d;
  const std::uint16_t touch_line = p->z < 0.0f ? 0x4000 : 0xc000;
  const std::int32_t step = kTouchLineTurn - match_random_below(kTouchLineTurn);
  return static_cast<std::uint16_t>(turn_angle_toward(touch_line, d, static_cast<std::uint32_t>(step)));
}

bool opponent_contests_jump(const MatchPlayer* p) {
  const MatchPlayer* o = player_if_any(opposing_active_id(p));
  if (o == nullptr || o->action_state == kActContactReaction || g_ball.state == kBallDeflected) return false;
  if (gap(o->facing, p->wanted_angle) > kDuelFacingGap) return false;
  const std::uint32_t d = dist_sq_to(p, o);
  if (d > kDuelFarSq) return false;
  if (d < kDuelCloseSq) return true;
  return d < p->ball_dist_sq && gap(bearing_to(p, o), ball_dir()) > kFarSideGap;
}

std::uint16_t vary_jump_motion(std::uint16_t k, const MatchPlayer* p) {
  if (k != kHeadPlain && k != kHeadTurned && k != kHeadSide) return k;
  const MatchPlayer* mate = mate_to_compare(p);
  if (mate == nullptr || motion_of(mate) != k) return k;
  const bool other = match_random_below(2) != 0;
  switch (k) {
    case kHeadPlain: return other ? kHeadSide : kHeadTurned;
    case kHeadTurned: return other ? kHeadSide : kHeadPlain;
    default: return other ? kHeadPlain : kHeadTurned;
  }
}
