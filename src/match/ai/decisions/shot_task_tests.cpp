// The shot task's tests of the shot itself.
#include "match/ai/decisions/attack_task_calls.h"
#include "match/ai/decisions/attack_task_local.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/pass_receiver_choice.h"
#include "match/ai/decisions/shot_task_routines.h"
#include "match/actions/kick/kick_figures.h"
#include "match/actions/receive/ball_chase.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/core/action_codes.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"

using namespace attack_task;
using namespace decision_fields;

namespace {
constexpr std::int32_t kCentralZ = 2344, kCloseZ = 4392, kNarrowZ = 2856;
constexpr float kCloseX = 8217.0f, kNearBoxX = 7705.0f;
constexpr std::int32_t kViewX = 10265, kPressedX = 8985;
constexpr float kInnerPostZ = 469.5f;
constexpr std::uint8_t kAlertFull = 5;

std::uint32_t shot_gap(const MatchPlayer* p) { return angle_gap(ai_player_heading(p), p->goal_angle); }
std::uint16_t to_goal_line(const MatchPlayer* p, float z) {
  return angle_to_point(p->x, p->z, decision_geometry::side_sign(p) * kGoalLineX, z);
}
// Returns true so that a test can start the shot and report it in one statement.
bool shot(MatchPlayer* p) {
  ai_start_shot_task(p, 0);
  return true;
}
}  // namespace

// Starts from the direction to goal, lets abler computers snap it to an octant, and falls back to
// the plain goal direction or his heading when the snapped one serves badly.
std::uint16_t shot_direction(MatchPlayer* p) {
  const std::uint16_t gb = p->goal_angle, h = ai_player_heading(p);
  std::uint16_t d = gb;
  // 2. In the attack frame, snapped toward his stronger foot.
  if (skill() >= 3) {
    // Side 1 is turned by half a circle so that both sides share one octant table; the same turn
    // is taken off again at the end.
    const std::uint32_t turn = (p->side & 1) != 0 ? 0x8000u : 0u;
    std::uint16_t b = a16(gb + turn);
    const int o = b >> 13;
    // Only a goal within the forward half is snapped; otherwise b stays as it is. The foot decides
    // the rounding: 0x1234 goes down to 0x0000 with the bit clear and up to 0x2000 with it set.
    // From 0xf000 upward rounding wraps to 0.
    if (o == 0 || o == 1 || o == 6 || o == 7) b = flag(p, kFootBit) == 0 ? a16(b & 0xe000u) : a16((b + 0x2000u) & 0xe000u);
    d = a16(b - turn);
  }
  // 3.
  if (direction_sector_value(d) >= 99) d = gb;
  // 4.
  if (angle_distance(h, d) > 0x1c00 && direction_sector_value(d) > 30 && angle_distance(h, gb) < 0x2000) return h;
  return d;
}

// Below skill 3 only the size of the angle counts. From 3 up, the foot and the half in which the
// goal lies can also demand that the heading is on one side of the direction.
bool shot_direction_fits(const MatchPlayer* p, std::uint16_t h, std::uint16_t d, std::uint32_t limit) {
  const bool fits = angle_distance(h, d) <= limit;
  if (skill() < 3) return fits;
  const std::uint32_t turn = (p->side & 1) != 0 ? 0x8000u : 0u;
  const int u = a16(p->goal_angle - turn) >= 0x8000 ? 1 : 0;
  // Combines the half (0 or 1) with the foot (0 or 2). Only the mixed cases 1 and 2 add the side
  // condition; 0 and 3 use the limit alone.
  const int k = u + 2 * flag(p, kFootBit);
  if (k == 1) return fits && h <= d;
  if (k == 2) return fits && d <= h;
  return fits;
}

// True when the goal is in range for his heading and a full-length lane to its centre or to either
// aim point is clear.
bool can_shoot(MatchPlayer* p) {
  // 1.
  const std::uint32_t r = (512u - shot_gap(p)) * 8u;
  // Range falls as the gap grows: gap 0 allows 4096 and gap 64 allows 3584.
  if (p->goal_dist_sq >= r * r) return false;
  // 2.
  std::uint32_t w = 24;
  // The zone narrows the lane that is needed, from 24 down to 16 in zone 5.
  switch (player_zone_code(p->id)) {
    case 2: w -= 2; break;
    case 3: w -= 4; break;
    case 5: w -= 8; break;
    default: break;
  }
  // 3.
  if (lane_is_clear(p, p->goal_angle, w, p->goal_dist_sq)) return true;
  // The sign puts the aim point on his own side of the goal first. Both are tried, so it affects
  // only the order.
  const float q = static_cast<float>(shot_aim_offset(p)) * (p->z >= 0.0f ? 1.0f : -1.0f);
  return lane_is_clear(p, to_goal_line(p, q), w, p->goal_dist_sq) ||
         lane_is_clear(p, to_goal_line(p, -q), w, p->goal_dist_sq);
}

// Shoots as soon as the goal is in view while the way is closed. A blocked wanted direction adds
// 0x800 to the allowed angles, so 33.75 degrees becomes 45 and 90 becomes 101.25. Last, a clear
// narrow lane to the centre or near either post is enough.
bool try_shot_on_view(MatchPlayer* p, std::uint16_t h) {
  const std::uint16_t bgb = g_ball.ball_goal_angle;
  // 1.
  if (open_way(p) != 0) return false;
  // 2.
  if ((p->action_state == kActMeetBall || !ball_held()) && !opponent_within(p, 512.0f) &&
      lane_is_clear(p, p->wanted_angle, 40, sq(1024)))
    return false;
  // 3.
  if (player_zone_code(p->id) == 5 && g_team_analysis.attack_alert == kAlertFull) {
    const std::int32_t g = rated(p, kAbilityG, 40);
    // A successful draw passes up the shot. With g at 80 the chance value is 80 with the flag set
    // and 10 without it.
    if (match_random_chance(flag(p, kFlagP) != 0 ? g : g / 8)) return false;
  }
  // 4.
  const std::uint32_t m = lane_is_clear(p, p->wanted_angle, 32, sq(1280)) ? 0 : 0x800;
  // 5.
  if (angle_distance(bgb, h) < m + 0x1800) return shot(p);
  // 6.
  if (team_ai(p).late_urge != 0 || angle_distance(bgb, h) < m + 0x4000) {
    if (abs_x(p) > kViewX && abs_z(p) < kCentralZ) return shot(p);
  }
  // 7.
  if (lane_is_clear(p, p->goal_angle, 12, p->goal_dist_sq) ||
      lane_is_clear(p, to_goal_line(p, kInnerPostZ), 12, p->goal_dist_sq) ||
      lane_is_clear(p, to_goal_line(p, -kInnerPostZ), 12, p->goal_dist_sq))
    return shot(p);
  return false;
}

// Only reports the situation and starts no shot. The keeper must be within 22.5 degrees of the
// goal direction and between 512 and 1536 away.
bool keeper_straight_ahead(MatchPlayer* p) {
  if (skill() < 3) return false;
  const std::int32_t l = rated(p, kAbilityL, 40), o = rated(p, kAbilityO, 30);
  // The flag, or both ratings at 80 or more, skips the draw; ratings of 70 and 60 give a chance of
  // 65. The draw comes before the open-way test, so it is used up even when the way is closed.
  if (flag(p, kFlagY) == 0 && (l < 80 || o < 80) && !match_random_chance((o + l) / 2)) return false;
  if (open_way(p) == 0) return false;
  const MatchPlayer& k = decision_geometry::opposing_keeper(p);
  const std::uint32_t dk2 = p->dist_sq[player_slot(k.id)];
  return angle_distance(p->goal_angle, p->bearings[player_slot(k.id)]) < 0x1000 && dk2 > sq(512) && dk2 < sq(1536);
}

// Under pressure and with the ball in reach, tries the shot rules and then a square pass; a last
// rule works without pressure. True can therefore mean a pass task instead of a shot.
bool shoot_when_pressed(MatchPlayer* p, std::uint16_t d, std::uint16_t h, std::uint32_t g, bool fits) {
  const SideAiState& s = side_ai(p);
  const std::uint16_t bgb = g_ball.ball_goal_angle, gb = p->goal_angle, wd = p->wanted_angle;
  const std::uint32_t u = angle_distance(bgb, d);
  const std::int32_t ag = rated(p, kAbilityG, 40);
  const float ax = ahead_x(p);
  const MatchPlayer& k = decision_geometry::opposing_keeper(p);
  const std::uint32_t dk2 = p->dist_sq[player_slot(k.id)];
  const std::uint16_t bk = p->bearings[player_slot(k.id)];
  // 1.
  const bool reach = ball_held() || ball_reachable_within(p, 20);
  // 2.
  if (opponent_within(p, static_cast<float>(ag * 10 + 1536)) && reach) {
    // a.
    if (static_cast<std::int32_t>(g) <= ag / 10 + 40) {
      if (abs_z(p) < kCloseZ && ax > kCloseX && u >= 0x4000) return shot(p);
      // The further he is from the middle, the larger the angle must be: z 1500 asks for more than
      // 1000 + 10240. With ag at 80 the x limit drops to 7193.
      if (abs_z(p) < kNarrowZ && ax > kNearBoxX - static_cast<float>((ag * 64) / 10) &&
          static_cast<std::int32_t>(u) > 2 * abs_z(p) / 3 + 0x2800)
        return shot(p);
      if (angle_distance(h, d) >= 0x1800 &&
          (p->goal_dist_sq < sq(3840) ||
           (p->ai_subtask == 8 && opponent_within(p, 2048.0f) && angle_distance(h, gb) < 0x3000)))
        return shot(p);
      if (abs_x(p) > kPressedX && !lane_is_clear(p, wd, 16, sq(1024)) && s.active_turned_away == 0) return shot(p);
    }
    // b.
    if (angle_distance(bgb, wd) <= 0x2400) {
      // Rating and skill set the range: ag 80 at skill 4 gives (80 + 544) * 8 = 4992.
      const auto range = static_cast<std::uint32_t>((ag + 16 * (skill() + 30)) * 8);
      if (p->goal_dist_sq < range * range && u < 0x2000 && g < 48 && s.active_turned_away == 0 &&
          !lane_is_clear(p, d, 40, sq(1280)))
        return shot(p);
    }
    // c.
    if (dk2 < sq(1536) && angle_distance(d, bk) < 0x2000 && angle_distance(h, bk) > 0x3000) return shot(p);
    // d. A square ball to a team-mate more central.
    if (u > 0x4000 && angle_distance(gb, wd) > 0x2000) {
      // The narrow window is tried first and the widest only if it yields no team-mate nearer the
      // middle than he is.
      for (const std::uint32_t window : {0x3800u, 0x8000u}) {
        const std::uint8_t r = choose_pass_receiver(p, bgb, 80, window);
        if (r != kNoPassReceiver && decision_geometry::trunc_abs(player_by_id(r).z) < abs_z(p)) {
          ai_set_pass_task(p, r, 1, 1);
          return true;
        }
      }
    }
  }
  // 3.
  if (fits && player_zone_code(p->id) == 5) {
    // With ag at 80 this is one chance in 7. It favours a shot direction whose sector value is
    // above 44 and better than that of his heading.
    if (match_random_below(15 - ag / 10) == 0 && angle_distance(h, d) > 0x1600 && direction_sector_value(d) > 44 &&
        direction_sector_value(h) < direction_sector_value(d))
      return shot(p);
  }
  return false;
}
