// Two tests the gauge kick shares with the other kick states: whether the
// ball must be played at once (the run-up stops waiting for the gauge), and
// the body contact between the kicker's legs and the opposing presser while
// he kicks.
#include <cmath>

#include "match/actions/shared/action_local.h"
#include "match/actions/contest/contact_judgement.h"
#include "match/actions/contest/contact_reactions.h"
#include "match/actions/kick/gauge_kick.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/ai/tactics/pressing_pairs.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/fouls.h"
#include "match/motion/motion_services.h"
#include "match/motion/bone_query.h"
#include "graphics/data/skeleton_post.h"

using action_local::dist_sq_int;
using action_local::gap;
using action_local::is;
using action_local::motion_frame_of;
using action_local::motion_of;
using action_local::pace_limit;
using action_local::pred_x;
using action_local::pred_y;
using action_local::pred_z;

namespace {

// The ball at the feet of the player on it: low, calm and within 288.
constexpr float kAtFeetHeight = -160.0f;
constexpr float kCalmVerticalSpeed = 3760.0f;
constexpr std::uint32_t kAtFeetSq = 82944;  // 288 squared
constexpr std::uint32_t kChallengerNearSq = 409600;  // 640 squared
constexpr std::int32_t kKeeperNear = 640;
constexpr std::uint32_t kKeeperRunGap = 96;
constexpr std::int32_t kKeeperRushSpeed = 5376;

MatchPlayer& opposing_keeper(const MatchPlayer* p) {
  const std::uint8_t id = opponent_first_id(p->id);
  return player_by_id(is_player_id(id) ? id : kKeeperIdSide0);
}

// The kick motions whose contact is a stretched leg: a miss is no contact,
// and the presser may only be brought down.
bool leg_motion(std::uint16_t m) { return is(m, {398, 689, 690, 773, 774, 776, 778, 902, 903, 904, 906, 907}); }

// The three bone points of the kicking leg (foot, knee, hip), the left leg
// for a mirrored motion.
constexpr int kLegBones[2][3] = {{13, 5, 3}, {12, 4, 2}};
constexpr std::uint32_t kLongReachSq = 12544;  // 112 squared
constexpr std::uint32_t kReachSq = 4096;
constexpr std::uint32_t kTouchingSq = 1024;
constexpr std::uint32_t kFacingGap = 80;

// The first leg point within e of the presser: its squared distance and
// the point, false when none is.
bool leg_hits(MatchPlayer* p, const MatchPlayer& q, std::uint32_t e, std::uint32_t& d, float& hx, float& hz) {
  for (int bone : kLegBones[meeting_fields::mirror_of(p) ? 1 : 0]) {
    const BoneWorldPosition b = figure_bone_position(*p, bone);
    const float x = b.x, z = b.z;
    d = dist_sq_int(q.x, q.z, x, z);
    if (d <= e) {
      hx = x;
      hz = z;
      return true;
    }
  }
  return false;
}

}  // namespace

int kick_must_be_taken_now(MatchPlayer* p) {
  if (p->action_state == kActGaugeShot) return 0;
  if (g_ball_play.ball_owner == 0) return 1;
  const std::uint32_t to_ball = dist_sq_int(p->x, p->z, pred_x(0), pred_z(0));
  if (g_ball_play.ball_owner == p->id && pred_y(0) > kAtFeetHeight &&
      std::fabs(g_ball.m.vertical_speed) < kCalmVerticalSpeed && to_ball < kAtFeetSq)
    return 0;
  if (dist_sq_to_opposing_active(p) <= kChallengerNearSq) return 1;
  const int ahead = action_local::fr(10);
  const float dx = p->x - pred_x(ahead), dz = p->z - pred_z(ahead);
  const auto c = static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz));
  const MatchPlayer& k = opposing_keeper(p);
  std::int32_t e = c;
  if (gap(p->move_angle, k.move_angle) >= kKeeperRunGap && k.speed > pace_limit(p, kKeeperRushSpeed))
    e = c - k.speed / 32;
  if (e <= kKeeperNear) return 1;
  return to_ball < dist_sq_int(k.x, k.z, pred_x(0), pred_z(0)) ? 0 : 1;
}

int settle_kicker_presser_contact(MatchPlayer* p) {
  // 1. The opposing presser nearest the kicker.
  MatchPlayer& keeper = opposing_keeper(p);
  set_pressing_pair_by_kind(&keeper, p->x, p->z, 1, 4);
  const std::uint8_t qid = g_team_positions.pressing_pair[keeper.side & 1][0];
  if (!is_player_id(qid) || qid == p->id) return 0;
  MatchPlayer& q = player_by_id(qid);
  if (q.action_state == kActContactReaction || q.action_state == kActContactFall) return 0;
  // 2. The sliding kicks reach him only from frame 13.
  const std::uint16_t m = motion_of(p);
  if ((m == 201 || m == 236) && motion_frame_of(p) <= 12.0f) return 0;
  // 3, 4, 5. The kicking leg against the presser.
  const std::uint32_t e = is(m, {246, 250, 251, 258}) ? kLongReachSq : kReachSq;
  std::uint32_t d = 0;
  float hx = 0.0f, hz = 0.0f;
  if (!leg_hits(p, q, e, d, hx, hz)) return 0;
  const bool leg = leg_motion(m);
  if (!leg && d >= kTouchingSq && gap(q.facing, angle_to_point(q.x, q.z, hx, hz)) < kFacingGap) return 0;
  // 6. The presser is brought down or put into contact.
  if (!player_is_busy(&q)) {
    const auto balance = static_cast<std::int32_t>(rescale_percent(action_local::ability(&q, 88, 0), 50));
    if (leg && !match_random_chance(balance + 20)) contact_fall_check(p, &q, 0);
    else put_opponent_in_contact_state(p, &q, 1);
  }
  // 7. The kicker's own reaction.
  if (m == 243) {
    start_contact_stagger(p);
    if (MotionPlayer* mp = motion_player_of(*p)) mp->frame = 10.0f;
    return 1;
  }
  if (is(m, {398, 689, 690, 774, 775})) return 1;
  if (is(p->action_state, {13, 16, 17, 20})) return 1;
  action_local::enter_state(p, kActContactReaction, kSubEntry);
  reblend(p, 10);
  const std::uint32_t r = body_contact_with_foul_check(&q, p, 0);
  if (r >> 16) resolve_contest(&q, p, static_cast<std::int32_t>(r & 0xffff), static_cast<std::int32_t>(r >> 16));
  return 1;
}
