/*
 * Weighs opponents and goal for a volley start: whether to clear, give way to the opposing keeper,
 * or leave a ball point to the opponent pressing it. Distances are compared squared, so no root is
 * taken.
 */
#include "match/actions/kick/volley_kick.h"

#include "match/actions/shared/action_local.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/squared_distance.h"

using namespace action_local;

namespace {

constexpr std::uint32_t kOpponentNearSq = 4096u * 4096u;
constexpr std::uint32_t kOwnGoalNearSq = 5120u * 5120u;
constexpr std::uint32_t kFacingBallGap = 66;
constexpr int kKeeperLookAhead = 18;
constexpr std::uint32_t kPresserOffPointSq = 0x8fff;  // 192 units, squared, less one

bool clearing_state(std::uint32_t s) {
  return s == kActFirstTimeKick || s == kActJumpClear || s == kActVolleyClear || s == kActFirstTimeTakeOver;
}

}  // namespace

bool clearance_situation(const MatchPlayer* p) {
  if (dist_sq_to_opposing_active(p) < kOpponentNearSq && p->own_goal_dist_sq < kOwnGoalNearSq) return true;
  // Tested whatever the distances, so a player whose current or return state is a clearing one
  // goes on clearing.
  return clearing_state(p->action_state) || clearing_state(p->return_state);
}

bool keeper_nearer_to_ball_point(std::uint16_t face, const MatchPlayer* p) {
  if (gap(face, ball_dir()) >= kFacingBallGap) return false;
  const MatchPlayer& keeper = player_by_id((p->side & 1) == 0 ? kKeeperIdSide1 : kKeeperIdSide0);
  const int f = fr(kKeeperLookAhead);
  const float bx = pred_x(f), bz = pred_z(f);
  // Equal distances give false, so a tie does not go to the keeper.
  return squared_distance(keeper.x, keeper.z, bx, bz) < squared_distance(p->x, p->z, bx, bz);
}

bool pressing_opponent_off_ball_point(const MatchPlayer* p, int e) {
  const float bx = pred_x(e), bz = pred_z(e);
  const MatchPlayer* r = opposing_presser_for_point(p, bx, bz);
  // A squared distance of 36864 (exactly 192) passes, 36863 does not.
  return r == nullptr || squared_distance(r->x, r->z, bx, bz) > kPresserOffPointSq;
}
