// Where a volleyed clearance goes (see volley_kick.h).
//
// Deep in his own box, a defender who is not already facing up the pitch
// does not clear across his goal: he keeps the kick direction when he faces
// the way he attacks (or has time on a ball coming across him), sends the
// ball toward the nearer touch line when an opponent is on him, and
// otherwise bends the kick toward a point on the touch line on his side.

#include <cmath>

#include "match/actions/kick/air_shot_local.h"
#include "match/actions/kick/volley_kick.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/core/pitch.h"

using namespace action_local;
using air_shot_local::pct;

namespace {

constexpr std::uint32_t kNearGoalSq = 1024u * 1024u;
constexpr std::uint32_t kPressedSq = 4096u * 4096u;
constexpr std::uint32_t kMarkerOffSq = 288u * 288u;
constexpr float kCentralZ = 971.0f;

std::uint16_t u16a(std::uint32_t a) { return static_cast<std::uint16_t>(a & 0xffffu); }
float touch_line_on_side_of(float z) { return z < 0.0f ? -kTouchLineZ : kTouchLineZ; }
// The direction to a point on the touch line at zs, 60 to 90 per cent of
// the way from the centre line to the player.
std::uint16_t toward_touch_line(const MatchPlayer* p, float zs) {
  const float x = p->x * static_cast<float>(6 + match_random_below(4)) / 10.0f;
  return angle_to_point(p->x, p->z, x, zs);
}

}  // namespace

std::uint16_t clearance_direction(MatchPlayer* p, std::uint16_t d) {
  const float depth = side_sign_of(p) * p->x;
  if (depth > -kBoxLineX || p->own_goal_dist_sq <= kNearGoalSq) return d;
  const std::uint32_t o = gap(p->facing, p->attack_angle);
  // 1 and 2. Facing up the pitch, or time on a ball coming across him.
  if (o < 72) return d;
  if (match_random_chance(pct(p, 0, 23, 20)) && ball_free_frames() >= static_cast<float>(fr(40)) &&
      gap(p->ball_angle, ball_dir()) >= 113)
    return d;
  // 3. Turned away with an opponent on him: toward the touch line.
  const bool pressed = dist_sq_to_opposing_active(p) <= kPressedSq;
  const float z10 = pred_z(st(10));
  if (o >= 97 && std::fabs(z10) < kBoxHalfWidth && pressed) {
    const float x = p->x * static_cast<float>(6 + match_random_below(4)) / 10.0f;
    std::uint16_t t = angle_to_point(p->x, p->z, x, touch_line_on_side_of(z10));
    if (p->speed > pace_limit(p, 4352) && o < 113 && gap(t, p->facing) >= 64)
      t = angle_to_point(p->x, p->z, x, -touch_line_on_side_of(z10));
    return t;
  }
  // 4. Already kicking up the pitch.
  if (gap(d, p->attack_angle) <= 33 && gap(p->facing, p->attack_angle) <= 57) return d;
  // 5. In front of his goal: out to the side the ball is going.
  if (std::fabs(p->z) <= kCentralZ && depth <= -kPenaltySpotX) {
    const int e8 = st(8);
    if (gap(p->facing, p->attack_angle) <= 80 && marker_dist_sq(p, pred_x(e8), pred_z(e8)) >= kMarkerOffSq) return d;
    const std::uint16_t t = toward_touch_line(p, touch_line_on_side_of(z10));
    if (p->speed <= pace_limit(p, 4864)) return t;
    if (p->speed <= pace_limit(p, 5888) && dist_sq_to_opposing_active(p) >= kMarkerOffSq) return t;
    return u16a(turn_angle_toward(t, p->facing, 0x5800));
  }
  // 6. Elsewhere in the box: toward the touch line on his side.
  const std::uint16_t t = toward_touch_line(p, touch_line_on_side_of(p->z));
  if (gap(p->facing, p->own_goal_angle) <= 49) return t;
  return u16a(turn_angle_toward(d, t, 0x5800));
}
