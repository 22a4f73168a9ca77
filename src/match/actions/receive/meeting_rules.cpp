/*
 * Answers the small questions the ball-meeting code asks before it commits to a motion or a touch:
 * turn rates, mirror side, motion by contact height, reach, obstruction and touch direction. The
 * functions compare the player with the ball and its predicted points and return a value without
 * changing him. Contact tests go through motion_contact_point, whose result sits in the shared
 * g_bone_world_position and has to be read before the next contact call. Heights are negative
 * above the ground, and angles are 16-bit values that wrap.
 */
#include "match/actions/receive/meeting_rules.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "graphics/data/skeleton_post.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/squared_distance.h"
#include "match/core/abilities.h"
#include "match/core/active_player_pair.h"
#include "match/core/pitch.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"

using namespace action_local;

namespace {

constexpr std::uint32_t kCloseBehindSq = 102400;   // 320 squared
constexpr std::uint32_t kOutOfReachSq = 589824;    // 768 squared
constexpr std::uint32_t kNearPointSq = 82944;      // 288 squared
constexpr std::uint32_t kAttackNearSq = 21233664;  // 4608 squared
constexpr float kPostsZ = 939.0f;
constexpr float kOwnGoalMouthX = 13081.0f;
constexpr float kOwnGoalMouthZ = 1056.0f;
constexpr float kCentreBandZ = 2344.0f;

std::uint16_t toward(std::uint16_t target, std::uint16_t current, std::uint32_t step) {
  return static_cast<std::uint16_t>(turn_angle_toward(target, current, step));
}
std::int32_t height_gap(const MatchPlayer* p, std::uint16_t motion, float hb) {
  return std::abs(static_cast<std::int32_t>(static_cast<float>(static_cast<std::int32_t>(contact_height(p, motion))) - hb));
}
bool beyond_touch_line(float z) { return std::abs(static_cast<std::int32_t>(z)) >= static_cast<std::int32_t>(kTouchLineZ); }
std::int32_t distance_to(float x1, float z1, float x2, float z2) {
  const float dx = x1 - x2, dz = z1 - z2;
  return static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz));
}
bool mirrored(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  return mp && mp->mirror != 0;
}

}  // namespace

// 182 is about 65536 / 360, so b in degrees becomes 16-bit angle units spread over the motion's
// length. With a = 1, b = 90 and a length of 30 the rate is 90 x 182 / 30 = 546.
std::int32_t motion_angle_rate(std::uint16_t motion, std::int32_t a, std::uint16_t b) {
  return b * a * 182 / safe_divisor(motion_length(motion));
}

// 364 is twice 182, which makes up for the halved key frame. A half key frame of 5, 90 degrees and
// a length of 30 give 5 x 90 x 364 / 30 = 5460.
std::int32_t motion_turn_rate(std::uint16_t motion, std::uint16_t b) {
  return record_key_frame_half(motion_record(motion)) * b * 364 / safe_divisor(motion_length(motion));
}

// Zero frames count as one, so the division has a valid divisor.
std::int32_t angle_rate_over_frames(std::int32_t a, std::int32_t b, std::uint16_t c) {
  return c * b * 182 / (a == 0 ? 1 : a);
}

// Tries mirror 0 and then 1, reading the shared contact point after each call because the next
// call overwrites it. Equal distances give 0, the unmirrored variant.
std::uint8_t closer_contact_variant(const MatchPlayer* p, std::uint16_t motion, int frame, std::uint16_t facing,
                                    int f) {
  std::int32_t d[2];
  for (int m = 0; m < 2; ++m) {
    motion_contact_point(p, motion, frame, facing, static_cast<std::uint8_t>(m));
    d[m] = distance_to(pred_x(f), pred_z(f), g_bone_world_position.x, g_bone_world_position.z);
  }
  g_player_frame.meet_contact_gap = static_cast<std::uint32_t>(std::abs(d[0] - d[1]));
  return d[1] < d[0] ? 1 : 0;
}

std::uint8_t closer_contact_variant_moving(const MatchPlayer* p, std::uint16_t motion, int frame,
                                           std::uint16_t facing, int f) {
  std::int32_t d[2];
  for (int m = 0; m < 2; ++m) {
    motion_contact_point(p, motion, frame, facing, static_cast<std::uint8_t>(m));
    const float x = g_bone_world_position.x + static_cast<float>(f) * p->vx;
    const float z = g_bone_world_position.z + static_cast<float>(f) * p->vz;
    d[m] = distance_to(x, z, pred_x(f), pred_z(f));
  }
  const std::uint32_t g = static_cast<std::uint32_t>(std::abs(d[0] - d[1]));
  g_player_frame.meet_contact_gap = g;
  // Within 16 units the distances say too little, so the side decides: a ball direction 0x2000
  // past his facing gives 1, one 0x2000 before it wraps to 0xe000 and gives 0.
  if (g <= 16) return static_cast<std::uint16_t>(g_ball.m.direction - facing) <= 0x8000 ? 1 : 0;
  return d[1] < d[0] ? 1 : 0;
}

std::uint16_t closer_contact_frame(const MatchPlayer* p, float height, std::uint16_t a, std::uint16_t b) {
  const float ha = contact_height(p, a), hb = contact_height(p, b);
  return std::abs(static_cast<std::int32_t>(height - hb)) < std::abs(static_cast<std::int32_t>(height - ha)) ? b : a;
}

std::uint16_t height_pick_823(const MatchPlayer* p, int f) {
  // The ball's lateral offset from his line never reaches the far variants'
  // bands on the pitch, so the near variants are the ones chosen.
  const float hb = pred_y(f);
  const float h823 = contact_height(p, 823), h829 = contact_height(p, 829);
  if (std::abs(h823 - hb) < std::abs(h829 - hb)) return 825;
  // Height is negative upward, so this means the ball is more than 32 below the contact of 829.
  // With contacts at -140 for 823 and -60 for 829, a ball at -20 gives 828 and one at -50 gives
  // 831.
  if (hb > h829 + 32.0f) return 828;
  return 831;
}

std::uint16_t height_pick_882(const MatchPlayer* p, int f) {
  const float hb = pred_y(f);
  if (hb > -56.0f) return 799;
  const bool strong = rescale_percent(ability(p, 108, 0), 40) >= 80;
  std::uint16_t best = 0;
  std::int32_t best_d = 0;
  // The nearest contact height wins and a tie keeps the earlier entry, so the list order matters.
  // Motion 882 carries a handicap of 32: at a height gap of 10 it scores 42 and loses to an 877
  // that is 40 away.
  for (std::uint16_t m : {882, 877, 835, 864, 841, 840, 799}) {
    if (m == 864 && !strong) continue;
    const std::int32_t d = height_gap(p, m, hb) + (m == 882 ? 32 : 0);
    if (best == 0 || d < best_d) {
      best = m;
      best_d = d;
    }
  }
  return best;
}

std::uint16_t height_pick_820(const MatchPlayer* p, int f) {
  const float hb = pred_y(f);
  std::uint16_t best = 0;
  std::int32_t best_d = 0;
  for (std::uint16_t m : {820, 871, 875, 863}) {
    const std::int32_t d = height_gap(p, m, hb);
    if (best == 0 || d < best_d) {
      best = m;
      best_d = d;
    }
  }
  return best;
}

bool opponent_close_behind(const MatchPlayer* p) {
  const int slot = player_slot(g_active_player_pair[(p->side & 1) ^ 1].active);
  // Behind means a bearing at least 88 away from his facing; at exactly 320 units the opponent no
  // longer counts as close.
  return p->dist_sq[slot] < kCloseBehindSq && gap(p->facing, p->bearings[slot]) >= 88;
}

bool ball_out_of_reach(const MatchPlayer* p) {
  // Higher than 768 at all three sampled frames, the ball is out of reach however near it is along
  // the ground.
  if (pred_y(0) < -768.0f && pred_y(st(10)) < -768.0f && pred_y(st(18)) < -768.0f) return true;
  if (p->ball_dist <= 896) return false;
  return dist_sq_int(p->x, p->z, pred_x(st(18)), pred_z(st(18))) >= kOutOfReachSq &&
         dist_sq_int(p->x, p->z, pred_x(st(10)), pred_z(st(10))) >= kOutOfReachSq;
}

bool ball_path_bearing(const MatchPlayer* p, int mode) {
  const float px = pred_x(st(2)), pz = pred_z(st(2));
  const std::uint16_t a = angle_to_point(p->x, p->z, px, pz);
  const std::uint32_t d2 = dist_sq_int(p->x, p->z, px, pz);
  const MatchPlayer& k = player_by_id(side_of_id(p->id) == 0 ? kKeeperIdSide1 : kKeeperIdSide0);
  const int ks = player_slot(k.id);
  if (player_is_active(&k) && gap(a, p->bearings[ks]) <= 24 && p->dist_sq[ks] < d2) return true;
  // A ball above 576 now and at st(5), and within 256 of him at st(10), passes over the others, so
  // only the keeper test above can block it.
  if (g_ball.m.y < -576.0f && pred_y(st(5)) < -576.0f &&
      dist_sq_int(p->x, p->z, pred_x(st(10)), pred_z(st(10))) <= 65536)
    return false;
  const ActivePlayerPair& own = g_active_player_pair[p->side & 1];
  const std::uint8_t partner = own.active == p->id ? own.second : own.active;
  if (partner >= 1 && partner <= 22 && partner != p->id) {
    const int s = player_slot(partner);
    if (gap(a, p->bearings[s]) <= 40 && p->dist_sq[s] < d2) return true;
  }
  const std::uint8_t o = g_active_player_pair[(p->side & 1) ^ 1].active;
  if (o == 0 || o > 22) return false;
  const MatchPlayer& op = player_by_id(o);
  const int os = player_slot(o);
  const std::uint32_t b = p->dist_sq[os];
  if (gap(a, p->bearings[os]) >= 32) return false;
  if (dist_sq_int(op.x, op.z, pred_x(st(4)), pred_z(st(4))) < kNearPointSq && gap(op.facing, op.ball_angle) <= 32)
    return true;
  // With mode 1, or a ball coming roughly toward him, an opponent who stands farther away than the
  // ball point does not block it.
  if ((mode == 1 || gap(g_ball.m.direction, a) >= 96) && d2 < b) return false;
  // Otherwise the opponent blocks when he is nearer the ball point than the player, or nearer the
  // player than that point is.
  return squared_distance(op.x, op.z, px, pz) < d2 || b < d2;
}

bool point_in_own_goal(const MatchPlayer* p, std::uint16_t angle, float x, float z, std::int32_t length) {
  const float gx = x + static_cast<float>(dir_step_x(angle, length));
  const float gz = z + static_cast<float>(dir_step_z(angle, length));
  // The side sign mirrors x, so the own goal lies at the negative goal line for both sides.
  return side_sign_of(p) * gx <= -kGoalLineX && std::abs(static_cast<std::int32_t>(gz)) < static_cast<std::int32_t>(kPostsZ);
}

bool running_forward_fast(const MatchPlayer* p) {
  return p->speed > pace_limit(p, 4864) && gap(p->facing, p->move_angle) <= 32;
}

// Each early return below refuses the touch, so it is allowed only when none applies; the last
// line asks that the ball is not coming at him head-on.
bool run_on_touch_allowed(const MatchPlayer* p, std::uint16_t a, std::uint16_t b) {
  const std::uint16_t bd = g_ball.m.direction;
  const std::int32_t bs = g_ball.m.speed;
  if (bs > 10240 && gap(p->move_angle, bd) >= 48) return false;
  if (p->goal_dist_sq <= kAttackNearSq && std::abs(p->z) < kCentreBandZ && gap(p->facing, p->attack_angle) <= 32)
    return false;
  // Vertical speed is positive downward, so this refuses a ball still rising fast at st(10).
  if (g_ball.prediction.vertical_speed[prediction_frame(st(10))] < -1504) return false;
  if (p->return_state != 255) return false;
  if (p->speed < pace_limit(p, 5888)) {
    if (bs > 10240 && gap(bd, a) >= 48) return false;
    if (gap(p->facing, a) >= 32) return false;
  }
  if (g_ball_play.ball_owner == p->id && p->speed < 3072) return false;
  if (p->speed < 2048) return false;
  if (gap(bd, b) <= 16) return false;
  if (beyond_touch_line(p->z + static_cast<float>(dir_step_z(a, 1536)))) return false;
  if (gap(p->facing, b) <= 16 && bs < 4096 && p->ball_dist_sq <= kNearPointSq) return false;
  // A play direction within 16 of straight ahead along the ball's run: the
  // touch would only knock the ball on into his own stride.
  if (gap(b, p->facing) <= 16 && gap(p->facing, bd) <= 16) return false;
  return gap(bd, p->facing) < 96;
}

// A body turned away from the run is the basic condition. After that motion 193 is enough, or a
// ball crossing either the run or the direction a at a fair angle.
bool turned_run_meet_test(const MatchPlayer* p, std::uint16_t a) {
  if (p->speed >= pace_limit(p, 6400) || (p->command_bits & 0x200) || gap(p->facing, p->move_angle) <= 16)
    return false;
  if (motion_of(p) == 193) return true;
  const std::uint32_t g = gap(p->move_angle, g_ball.m.direction);
  if (g >= 32 && g <= 96) return true;
  const std::uint32_t h = gap(a, g_ball.m.direction);
  return h > 32 && h < 112;
}

bool ball_against_facing(const MatchPlayer* p, int f, std::uint16_t a, std::uint16_t c, std::uint32_t e) {
  const std::uint16_t bd = g_ball.m.direction;
  // A ball that is not his must stay free for more than fr(speed / 4096 + 22) frames: at speed
  // 8192 that is fr(24).
  if (g_ball_play.ball_owner != p->id && !(ball_free_frames() > static_cast<float>(fr(g_ball.m.speed / 4096 + 22))))
    return false;
  if (p->speed > pace_limit(p, 5888) && gap(p->facing, p->move_angle) <= 32 &&
      gap(pad_direction(p), angle_to_point(p->x, p->z, pred_x(f), pred_z(f))) <= 24)
    return false;
  if (e < 6144 && angle_distance(c, static_cast<std::uint16_t>(bd + 0x8000)) < 6144) return false;
  return !(gap(p->facing, bd) < 64 || gap(a, bd) < 96 || g_ball.m.speed <= 4096);
}

std::uint16_t steer_off_touchline(std::uint16_t a, std::uint16_t s) {
  const std::uint16_t axis = (a <= 0x4000 || a >= 0xc000) ? 0 : 0x8000;
  const auto over = [&](std::int32_t len) {
    return std::abs(static_cast<std::int32_t>(g_ball.m.z + static_cast<float>(dir_step_z(a, len)))) >
           static_cast<std::int32_t>(kTouchLineZ);
  };
  // A touch that crosses within 896 turns by the full step, one that crosses only within 1280 by
  // half. With a = 0x3000 and s = 0x2000 the results are 0x1000 and 0x2000.
  if (over(896)) return toward(axis, a, s);
  if (over(1280)) return toward(axis, a, static_cast<std::uint16_t>(s / 2));
  return a;
}

std::uint16_t bend_touch_from_touchline(const MatchPlayer* p, std::uint16_t a) {
  const std::uint16_t target = static_cast<std::uint16_t>(mirrored(p) ? p->facing - 0x4800 : p->facing + 0x4800);
  if (beyond_touch_line(g_ball.m.z + static_cast<float>(dir_step_z(a, 768)))) return toward(target, a, 0x4000);
  if (beyond_touch_line(g_ball.m.z + static_cast<float>(dir_step_z(a, 1280)))) return toward(target, a, 0x1000);
  return a;
}

std::uint16_t first_touch_direction(const MatchPlayer* p) {
  std::uint16_t w;
  // In front of his own goal the pad has no say in the direction.
  if (side_sign_of(p) * p->x <= -kOwnGoalMouthX && std::abs(static_cast<std::int32_t>(p->z)) < kOwnGoalMouthZ) {
    w = p->attack_angle;  // the body direction
  } else {
    const std::uint16_t pad = pad_direction_or_facing(p);
    w = toward(pad, opponent_bearing_with_lead(p, pad, 589824), 0x3800);
  }
  const std::uint32_t g = angle_distance(p->facing, p->move_angle);
  const int s = mirrored(p) ? -1 : 1;
  const std::uint16_t f = p->facing;
  // Offsets are written for the unmirrored motion and change sign with the mirror. Motion 841 with
  // facing 0 and w at 0x2000 starts at 0xf800 and may turn 0x1000 toward w, which gives 0x0800.
  const auto from = [&](std::int32_t offset, std::uint32_t step) {
    return toward(w, static_cast<std::uint16_t>(f + s * offset), step);
  };
  const std::uint16_t m = motion_of(p);
  if (is(m, {836, 837, 843, 868})) return from(-static_cast<std::int32_t>(g / 8 + 0x2000), g / 8 + 0x1000);
  if (m == 838) return from(5120, 0x800);
  if (m == 839 || m == 866) return f;
  if (m == 841) return from(-2048, 0x1000);
  if (m == 842) return from(-10240, 0x2000);
  if (m == 844 || m == 879) return from(10240, 0x1000);
  if (m == 878 || m == 881) return from(-8192, 0x1800);
  if (m == 883) return toward(p->move_angle, f, 0x1800);
  return toward(w, f, 0x1800);
}

