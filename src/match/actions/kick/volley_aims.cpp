// Where a volley goes (see volley_kick.h): the team-mate who receives a
// volleyed pass, the direction a computer player volleys toward, and the
// direction of a clearance.
//
// Deep in his own box, a defender who is not already facing up the pitch
// does not clear across his goal: he keeps the kick direction when he faces
// the way he attacks (or has time on a ball coming across him), sends the
// ball toward the nearer touch line when an opponent is on him, and
// otherwise bends the kick toward a point on the touch line on his side.

#include <cmath>
#include <initializer_list>

#include "match/actions/kick/air_shot_local.h"
#include "match/actions/kick/volley_kick.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/core/offside.h"
#include "match/core/pitch_zones.h"
#include "match/motion/match_pad_records.h"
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

constexpr std::uint32_t kReceiverNearSq = 1536u * 1536u;
constexpr std::uint32_t kReceiverFarSq = 7168u * 7168u;
constexpr std::uint32_t kReceiverGap = 40;
constexpr std::uint32_t kFreeNearSq = 1024u * 1024u;
constexpr std::uint32_t kFreeFarSq = 4096u * 4096u;
constexpr float kNearOwnLine = 3072.0f;
constexpr int kSectors = 8;
constexpr std::uint32_t kSectorAngle = 8192;

// The free team-mates (not engaged, 1024 to 4096 away) in each eighth of a
// turn around him, sector k centred on direction k x 8192.
void count_free_mates(const MatchPlayer* p, int (&count)[kSectors]) {
  const int first = p->id < 12 ? 1 : 12;
  for (int id = first; id < first + 11; ++id) {
    if (id == p->id) continue;
    const MatchPlayer* m = player_if_any(static_cast<std::uint8_t>(id));
    if (m == nullptr || player_is_engaged(m)) continue;
    const std::uint32_t d = p->dist_sq[player_slot(static_cast<std::uint8_t>(id))];
    if (d < kFreeNearSq || d > kFreeFarSq) continue;
    const std::uint32_t a = p->bearings[player_slot(static_cast<std::uint8_t>(id))];
    ++count[((a + 4096u) & 0xffffu) / kSectorAngle];
  }
}

}  // namespace

float own_defence_line_x(const MatchPlayer* p) { return offside_line_x((p->side & 1) ^ 1); }

std::uint16_t automatic_volley_direction(MatchPlayer* p) {
  const float spot_x = side_sign_of(p) * kPenaltySpotX;
  std::uint16_t dir = angle_to_point(p->x, p->z, spot_x, 0.0f);
  if (!play_midpoint_own_half(p)) {
    int count[kSectors] = {};
    count_free_mates(p, count);
    const auto first_filled = [&]() {
      for (int k = 0; k < kSectors; ++k)
        if (count[k] > 0) return k;
      return -1;
    };
    const auto first_of = [&](std::initializer_list<int> order) {
      for (int k : order)
        if (count[k] > 0) return k;
      return -1;
    };
    int k;
    if ((p->side & 1) == 0) {
      k = first_of({0, 1, 7});
      if (k < 0 && p->z > 0.0f) k = first_of({2, 3});
      if (k < 0 && p->z <= 0.0f) k = first_of({6, 5});
      if (k < 0) k = first_filled();
    } else {
      k = first_of({4, 3});
      if (k < 0) {
        if (count[5] + count[6] + count[7] == 0) {
          k = p->z <= 0.0f ? first_of({6, 7}) : first_of({2, 1});
          if (k < 0) k = first_filled();
        } else {
          k = 5;
        }
      }
    }
    if (k >= 0) dir = static_cast<std::uint16_t>(static_cast<std::uint32_t>(k) * kSectorAngle);
  }
  if (std::fabs(p->x - own_defence_line_x(p)) <= kNearOwnLine &&
      gap(dir, p->attack_angle) >= 96)
    dir = p->attack_angle;
  return dir;
}

std::uint8_t choose_volley_receiver(MatchPlayer* p) {
  const bool pad = p->control_kind == 0;
  const std::uint16_t wanted = pad ? pad_direction(p) : automatic_volley_direction(p);
  const int first = p->id < 12 ? 1 : 12;
  std::uint8_t best = 0;
  std::uint64_t best_score = 0;
  for (int id = first + 1; id < first + 11; ++id) {  // the ten outfield team-mates
    if (id == p->id) continue;
    const MatchPlayer* m = player_if_any(static_cast<std::uint8_t>(id));
    if (m == nullptr || player_is_engaged(m) || side_sign_of(m) * m->x < -kDepthBand3X) continue;
    const int slot = player_slot(static_cast<std::uint8_t>(id));
    const std::uint32_t d = p->dist_sq[slot];
    if (d < kReceiverNearSq || d > kReceiverFarSq) continue;
    const std::uint32_t g = gap(p->bearings[slot], wanted);
    if (pad && g > kReceiverGap) continue;
    const std::uint64_t score = static_cast<std::uint64_t>(d) * g;
    if (best == 0 || score <= best_score) {
      best = static_cast<std::uint8_t>(id);
      best_score = score;
    }
  }
  return best;
}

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
