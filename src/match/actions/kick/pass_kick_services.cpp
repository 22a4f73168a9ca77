// Services of the pass kick (see pass_kick_services.h).
#include "match/actions/kick/pass_kick_services.h"

#include "match/actions/shared/ability_scaling.h"
#include "match/actions/kick/first_time_local.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/shared/player_predicates.h"
#include "match/motion/movement_routines.h"

using namespace first_time_local;

namespace {

// How far back of the passer the fallback of front_teammate_x lies.
constexpr float kFrontFallback = 2048.0f;
// The short ball that takes motion 551, and the long one that takes the
// faster turning kick 12.
constexpr std::uint32_t kShortTurnKickSq = 5120u * 5120u;
constexpr std::uint32_t kLongTurnKickSq = 6144u * 6144u;
// The turn of motion 262, the last choice.
constexpr std::int32_t kWideTurn = 13104;

}  // namespace

float front_teammate_x(const MatchPlayer* p) {
  const float s = side_sign_of(p);
  // Multiplying by the side sign makes a larger value mean farther forward for either side, so one
  // comparison serves both. This start value is also the floor when no team-mate beats it.
  float best = s * p->x - kFrontFallback;
  const std::uint8_t keeper = first_id_of_side(p->side & 1);
  // Starting at 1 skips the keeper, who holds the side's first id.
  for (int i = 1; i < kPlayersPerSide; ++i) {
    const MatchPlayer* m = player_if_any(static_cast<std::uint8_t>(keeper + i));
    if (!m || m->id == p->id || !motion_active(m)) continue;
    if (s * m->x > best) best = s * m->x;
  }
  // The second multiplication by the sign turns the forward value back into a pitch x.
  return s * best;
}

std::uint16_t adjust_pass_direction(MatchPlayer*, std::uint16_t direction, std::int32_t, int) { return direction; }

std::uint16_t pick_turning_kick_motion(MatchPlayer* p, std::uint16_t v, std::uint16_t c, int side,
                                       std::uint32_t dist_sq) {
  const float rate = player_motion_rate(p);
  const std::int32_t o = 4 * static_cast<std::int32_t>(gap(v, c));
  const std::int32_t m = side == 1 ? -1 : 1;
  const int n = frames_to_cover(16.0f, rate);
  // The gap scales the motion's turn: a gap of 64 makes o 256 and gives the whole turn, 32 gives
  // half, so kWideTurn 13104 becomes 6552. The sign for the side comes after the division.
  auto turned_by = [&](std::int32_t turn) { return a16(c + turn * o / 256 * m); };
  std::uint16_t motion = 0;
  std::uint16_t dir = c;
  if (pred_above(p, n, 96)) {
    // A header: 256 when the ball comes lower than 255's contact.
    motion_contact_height(p, 255, 0);
    // The height call above is made for the bone position it leaves behind, which this test reads.
    // A greater y is lower.
    motion = pred_y(n) > g_bone_world_position.y ? 256 : 255;
    dir = turned_by(motion_turn_rate(motion, 90));
  } else if (dist_sq < kShortTurnKickSq) {
    motion = kShortTurnKickMotion;
    dir = turned_by(motion_angle_rate(kShortTurnKickMotion, 16, 90));
  } else {
    std::uint16_t r = 10;
    std::int32_t turn = angle_rate_over_frames(36, 16, 90);
    const bool settled_run = p->speed > pace_limit(p, 4864) && gap(p->facing, p->move_angle) <= 32 &&
                             gap(p->facing, c) <= 32;
    if (settled_run) {
      // Targets nearer than 5120 have already taken 551, so 550 serves 5120 to 6144 and 12 the
      // distances beyond.
      r = dist_sq > kLongTurnKickSq ? 12 : 550;
      turn = r == 12 ? motion_angle_rate(12, 16, 90) : motion_turn_rate(550, 90);
    }
    const std::uint16_t t = turned_by(turn);
    // Only the turning kick is tested for reach; 395 and 262 are taken untested when it fails.
    if (motion_reaches_ball_point(p, r, 0, t, side, n, rate)) {
      motion = r;
      dir = t;
    } else if (moving_sideways(p)) {
      motion = 395;
      dir = c;
    } else {
      motion = 262;
      dir = turned_by(kWideTurn);
    }
  }
  g_player_frame.meet_direction = dir;
  return motion;
}

std::uint16_t pick_long_kick_motion(MatchPlayer* p, std::uint16_t v, std::uint16_t c, int side, int& mirror) {
  constexpr std::uint32_t kSmallTurn = 0x1400;
  constexpr std::int32_t kFootOffset = 1820;
  const float rate = player_motion_rate(p);
  // The 16-bit wrap keeps the side right across zero: v = 0xF000 and c = 0x1000 differ by 0x2000,
  // so s is 1.
  const int s = static_cast<std::uint16_t>(c - v) <= 0x8000 ? 1 : 0;
  const std::uint32_t e = angle_distance(v, c);
  const int f = action_local::preferred_foot(p);
  std::uint16_t motion = 244;
  std::uint16_t dir = c;
  if (f != s && e <= kSmallTurn) {
    dir = a16(turn_angle_toward(v, c, 0x1000));
    mirror = f;
  } else if (f == s && e < kSmallTurn) {
    dir = side != f ? c : a16(v + (side == 0 ? kFootOffset : -kFootOffset));
    mirror = f;
  } else {
    const int n = frames_to_cover(16.0f, rate);
    // The motion must be settled before its turn rate is read. In this branch the mirror follows
    // the side of the turn, not the preferred foot.
    motion = motion_reaches_ball_point(p, 243, 0, v, side, n, rate) ? 243 : 582;
    dir = a16(c + (s ? -1 : 1) * motion_turn_rate(motion, 90));
    mirror = s;
  }
  g_player_frame.meet_direction = dir;
  return motion;
}
