// Keep-clear target position: mark_target_position keeps an off-ball figure
// at a set distance from a reference (the player on the ball, a recorded
// team-mate, the ball at a free kick, or for the referee the ball's
// predicted point) by moving his target point onto a circle around it.
//
// One call decides and moves one step of a cycle kept in mark_step:
//   0       decide: outside the radius nothing moves; inside, a cycle
//           starts at 1 (around the ball's player or a point) or at 17
//           (around a recorded team-mate, marked_player)
//   1-8     around the ball's player: the turn kind is chosen at 1, the
//           anchor refreshed at 3 and 5; the even steps, 7 and 8 wait while
//           the figure stands well inside the radius; after 8 it decides
//           afresh
//   17-20   the same around the recorded team-mate, held on the opposing
//           offside line
// Any other step value restarts the cycle with a decision.
//
// Each moving step pulls the target point toward the anchor (a ratchet copy
// of it that only moves upfield, or back toward goal when the other side has
// the ball), then places it on the circle in a direction turned from the
// figure's bearing toward the target's by at most an allowance that grows
// with his distance, never nearer the reference than he stands. The point
// goes to the keep-clear target setter of the tactics, which keeps it on the
// pitch, sets the marking pressure mode and may urge a dash.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/core/match_shorthands.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/off_ball/positioning_services.h"
#include "match/ai/tactics/target_setters.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/match_flow.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/motion/motion_geometry.h"

using namespace action_local;

namespace {

constexpr std::uint8_t kReferenceBallPlayer = 240;
constexpr std::uint8_t kNoMarked = 255;
using match_shorthands::kDashCommand;
constexpr std::uint8_t kManMarkingJob = 39;
// Radii of the circle by situation.
constexpr std::int64_t kFreeKickRadius = 2984;
constexpr std::int64_t kStoppageRadius = 1024;
constexpr std::int64_t kGoalRadius = 1536;
constexpr std::int64_t kDefendingRadius = 1536;
constexpr std::int64_t kAttackingRadius = 2304;
constexpr std::int64_t kRefereeRadius = 1792;
// A figure beyond a goal line within this |z| starts a cycle at once.
constexpr float kBehindGoalZ = 1195.0f;

enum TurnKind : std::uint8_t { kTurnToward = 80, kTurnHalf = 48, kKeepBearing = 49, kAwayFromBall = 3 };

MatchPlayer& record_of(std::uint8_t id) { return is_player_id(id) ? player_by_id(id) : player_slot_record(1); }
using match_shorthands::dist_sq_to;
using match_shorthands::bearing_to;
std::int64_t sq(float x1, float z1, float x2, float z2) {
  const std::int64_t dx = static_cast<std::int32_t>(x1 - x2);
  const std::int64_t dz = static_cast<std::int32_t>(z1 - z2);
  return dx * dx + dz * dz;
}
std::int32_t root(std::int64_t v) { return static_cast<std::int32_t>(std::sqrt(static_cast<float>(v))); }
std::uint32_t wide_gap(std::uint16_t a, std::uint16_t b) { return angle_distance(a, b); }
std::uint16_t turn(std::uint32_t target, std::uint32_t current, std::uint32_t step) {
  return static_cast<std::uint16_t>(turn_angle_toward(target & 0xffffu, current & 0xffffu, step));
}
struct Point {
  float x = 0.0f, z = 0.0f;
};
Point along(Point from, std::uint16_t f, std::int32_t d) {
  return {from.x + static_cast<float>(dir_step_x(f, d)), from.z + static_cast<float>(dir_step_z(f, d))};
}
bool in_steps(std::uint8_t s, std::uint8_t lo, std::uint8_t hi) { return s >= lo && s <= hi; }

// Step 1: false when the call ends here.
bool situation_allows(MatchPlayer* p, int situation) {
  switch (situation) {
    case kSituationOpenPlay: {
      const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
      if (!((p->job == kManMarkingJob || pair.second == p->id) && meeting_fields::ball_from_opponents(p)))
        return true;
      p->mark_step = 0;
      const MatchPlayer& e = record_of(pair.active);
      return wide_gap(p->ball_angle, bearing_to(p, e.id)) > 0x6000 && p->ball_dist_sq < e.ball_dist_sq &&
             dist_sq_to(p, e.id) < 0x190000u;
    }
    case kSituationFreeKick:
    case kSituationFoul:
    case kSituationGoal:
    case kSituationInjury: return true;
    default:
      p->mark_step = 0;
      return false;
  }
}

// Step 2: the reference record.
const MatchPlayer& reference_record(const MatchPlayer* p, std::uint8_t r, std::uint8_t& c) {
  if (r < kReferenceBallPlayer) {
    c = r;
    return record_of(r);
  }
  if (in_steps(p->mark_step, 17, 20) && p->marked_player <= kReferenceBallPlayer) {
    c = p->marked_player;
    return record_of(c);
  }
  c = r;
  if (g_ball_play.ball_owner != 0) return record_of(g_ball_play.ball_owner);
  if (p->id != 0) return record_of(g_active_player_pair[p->side & 1].active);
  return record_of(g_active_player_pair[side_of_id(side_outfield_players(0)) & 1].active);
}

// Step 14: the placement direction and distance by the turn kind.
void placement(MatchPlayer* p, std::uint16_t m_angle, std::uint16_t d_angle, std::int32_t a, std::int32_t l,
               std::int32_t n, std::uint16_t& e, std::int32_t& u) {
  const std::uint32_t g = wide_gap(m_angle, d_angle);
  const std::int32_t urge = (p->command_bits & kDashCommand) ? 512 : 0;
  const float s = side_sign_of(p);
  switch (p->mark_turn_kind) {
    case kTurnToward:
      e = turn(m_angle, d_angle, static_cast<std::uint32_t>(a));
      u = n + urge;
      if (g < 0x1000 && l > u) u = l;
      break;
    case kTurnHalf: {
      const float line = team_lines_of_side((p->side & 1) ^ 1).offside_line_x;
      e = turn(m_angle, d_angle, static_cast<std::uint32_t>(s * line < s * p->x ? a : a / 2));
      u = n - 128;
      if (g < 0x3000 && l > u) u = l;
      u += urge;
      break;
    }
    case kKeepBearing:
      e = d_angle;
      u = n - 128;
      if (g < 0x3000 && l > u) u = l;
      if (g >= 0x3000 && p->speed <= 512 && l > n - 128) p->mark_turn_kind = kTurnHalf;
      u += urge;
      break;
    default:  // kAwayFromBall
      e = turn(static_cast<std::uint16_t>(g_ball.m.direction + 0x8000), turn(m_angle, d_angle, a), a);
      u = n;
      break;
  }
}

// Step 18 at a free kick: the wall and the taker push the point away.
Point free_kick_point(const MatchPlayer* p, Point c, std::uint16_t d_angle) {
  const int side = p->side & 1;
  const std::uint8_t b = meeting_fields::ball_from_opponents(p) ? p->near_ids[side][0] : p->near_ids[side ^ 1][0];
  const Point here{p->x, p->z};
  if (is_player_id(b) && record_of(b).action_state == kActWall) {
    if (dist_sq_to(p, b) < 0x9000u) {
      c = along(here, turn(body_direction(p), g_ball.ball_goal_angle, 0x4000), 2600);
    } else if (dist_sq_to(p, b) < 0x24000u) {
      c = along(here, d_angle, 2856);
    }
  }
  const std::uint8_t t = g_match_flow.restart_taker;
  if (is_player_id(t) && dist_sq_to(p, t) < 0x100000u) {
    const MatchPlayer& g = record_of(t);
    std::uint16_t f = bearing_to(&g, p->id);
    if (wide_gap(p->ball_angle, g.ball_angle) < 0x2000)
      f = turn(static_cast<std::uint16_t>(g.ball_angle + 0x8000), f, 0x2000);
    c = along(Point{g.x, g.z}, f, 1024);
  }
  return c;
}

}  // namespace

void mark_target_position(MatchPlayer* p, std::uint8_t r) {
  // 1.
  const int situation = get_game_state(1);
  if (!situation_allows(p, situation)) return;
  // 2.
  std::uint8_t c = r;
  const MatchPlayer& rec = reference_record(p, r, c);
  // The ball's own player is his own reference: the circle would lie round
  // his own feet and send him off the ball he holds. He keeps to the ball
  // instead, so that he reaches it and plays it on.
  if (&rec == p && g_ball_play.ball_owner == p->id && situation != kSituationFreeKick) {
    p->mark_step = 0;
    set_target_clamped(p, g_ball.m.x, g_ball.m.z);
    return;
  }
  // 3.
  Point q{rec.x, rec.z};
  std::int64_t n = kGoalRadius;
  switch (situation) {
    case kSituationFreeKick:
      q = {g_ball.m.x, g_ball.m.z};
      n = kFreeKickRadius;
      break;
    case kSituationFoul:
    case kSituationInjury: n = kStoppageRadius; break;
    case kSituationGoal: n = kGoalRadius; break;
    default:
      if (p->id == 0) {
        q = {pred_x(st(0)), pred_z(st(0))};
        n = kRefereeRadius;
      } else {
        n = meeting_fields::ball_from_opponents(p) ? kDefendingRadius : kAttackingRadius;
      }
      break;
  }
  const std::int64_t m = n * n;
  // 4.
  const std::uint16_t d_angle = angle_to_point(q.x, q.z, p->x, p->z);
  const std::int64_t j = sq(p->x, p->z, q.x, q.z);
  const std::int64_t h = sq(p->target_x, p->target_z, q.x, q.z);
  const bool outside = j >= m && (j >= 5 * m / 4 || h >= m);
  // 5.
  if (is_player_id(r) && p->mark_step < 17) {
    if (outside) return;
    p->mark_step = 0;
  }
  // 6, 7.
  if (!in_steps(p->mark_step, 1, 8) && !in_steps(p->mark_step, 17, 20)) {
    p->mark_step = 0;
    if (c >= kReferenceBallPlayer) {
      p->mark_anchor_x = p->target_x;
      p->mark_anchor_z = p->target_z;
      p->marked_player = kNoMarked;
    }
    if (outside) {
      if (std::abs(static_cast<std::int32_t>(p->x)) > static_cast<std::int32_t>(kGoalLineX) &&
          std::abs(static_cast<std::int32_t>(p->z)) < static_cast<std::int32_t>(kBehindGoalZ)) {
        p->mark_step = 1;
        p->marked_player = kNoMarked;
      }
      return;
    }
    if (c < kReferenceBallPlayer) {
      p->mark_step = 17;
      p->marked_player = c;
    } else {
      p->mark_step = 1;
      p->marked_player = kNoMarked;
    }
  }
  const std::uint8_t step = p->mark_step;
  // 8.
  const float s = side_sign_of(p);
  if (p->speed == 0 || step == 3 || step == 5 || step == 19) {
    if (p->marked_player != p->near_ids[p->side & 1][0]) p->marked_player = kNoMarked;
    p->mark_anchor_x = p->target_x;
    p->mark_anchor_z = p->target_z;
  } else {
    const bool from_opponents = meeting_fields::ball_from_opponents(p);
    const float tx = s * p->target_x, ax = s * p->mark_anchor_x;
    if ((!from_opponents && tx > ax) || (from_opponents && tx < ax)) {
      p->mark_anchor_x = p->target_x;
      p->mark_anchor_z = p->target_z;
    }
    p->target_x = blend_tenths(p->mark_anchor_x, p->target_x, 1.0f);
    p->target_z = blend_tenths(p->mark_anchor_z, p->target_z, 1.0f);
  }
  // 9.
  const std::int32_t l = root(sq(p->target_x, p->target_z, q.x, q.z));
  const std::uint16_t m_angle = angle_to_point(q.x, q.z, p->target_x, p->target_z);
  const std::int32_t nn = root(m);
  const std::int32_t o = root(j);
  // 10.
  std::int32_t a = player_zone_code(p->id) == 5 ? o * 3 : o * 6;
  if (p->command_bits & kDashCommand) a *= 2;
  a = std::clamp(a, 4096, 16384);
  // 11.
  if (step == 1 || step == 17) {
    const std::uint32_t g = wide_gap(m_angle, d_angle);
    p->mark_turn_kind = g < 0x1000 ? kTurnHalf : kTurnToward;
    if (l < 4 * nn / 5) p->mark_turn_kind = g < 0x2000 ? kKeepBearing : kTurnHalf;
  }
  // 12, 13.
  if (o < 1024) a = 4096;
  if (step > 17 && o < 512 && wide_gap(g_ball.m.direction, p->ball_angle) > 0x6000) p->mark_turn_kind = kAwayFromBall;
  // 14, 15.
  std::uint16_t e = 0;
  std::int32_t u = 0;
  placement(p, m_angle, d_angle, a, l, nn, e, u);
  const std::int32_t x = std::max(u, o);
  Point cpt = along(q, e, x);
  // 16.
  if (p->speed >= pace_limit(p, 6400) || p->ball_dist_sq < 0x100000u) {
    const std::uint16_t f = turn(angle_to_point(p->x, p->z, cpt.x, cpt.z), p->move_angle, 0x2000);
    cpt = along(cpt, f, x);
  }
  // 17.
  if (p->speed == 0) p->stand_timer = 1;
  // 18, 19.
  const bool behind_line = std::abs(p->x) > kGoalLineX;
  if (step <= 8) {
    if (situation == kSituationFreeKick) cpt = free_kick_point(p, cpt, d_angle);
    if (behind_line) cpt = {p->x - 1024.0f * s, p->z};
  } else if (behind_line) {
    cpt = {p->x - 1024.0f * s, p->z};
  } else {
    const float line = team_lines_of_side((p->side & 1) ^ 1).offside_line_x;
    if (s * line < s * cpt.x) {
      cpt.x = line;
      cpt.z += cpt.z >= p->z ? 1024.0f : -1024.0f;
    }
  }
  set_marking_target_position(p, cpt.x, cpt.z);
  // 20.
  p->mark_step = static_cast<std::uint8_t>(step + 1);
  if (j < 2 * m / 3 && step != 1 && step != 3 && step != 5 && step != 17 && step != 19) p->mark_step = step;
}
