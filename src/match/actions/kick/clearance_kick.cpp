// The clearance start, direction and strike (see clearance_kick.h).
//
// The start tries, in order: a kick of a high ball at a receiver, a diving
// header in his own third, then the meeting motions by how far the run to
// the ball must turn from the clearance direction (D, the distance between
// the direction and the chase direction): the delayed and low meetings at
// any turn, the foot kick from 0x7000, the kick ahead from 0x4800, the long
// kicks below 0x2000 and the turning kicks from 0x2000.
//
// The direction starts from a class: 1 sends the ball to the near touch
// line (a keeper out wide, or a ball wide of the box while he faces across),
// -1 turns it past an opponent about to meet the ball, 0 keeps the base
// direction toward the goal he attacks (or along his guide direction). It
// is then nudged clear of players, steered off his own goal and, when it
// would still run across his box, sent to the touch line.
//
// Random draws follow the order of the rules below; a draw named inside a
// condition is made only when the condition before it held.
#include "match/actions/kick/clearance_kick.h"

#include <algorithm>
#include <cmath>

#include "match/actions/kick/clearance_direction.h"
#include "match/actions/kick/first_time_kick.h"
#include "match/actions/kick/first_time_plays.h"
#include "match/actions/kick/first_time_touch.h"
#include "match/actions/kick/gauge_kick.h"
#include "match/actions/kick/kick_fields.h"
#include "match/actions/kick/kick_figures.h"
#include "match/actions/kick/kick_motion_limits.h"
#include "match/actions/kick/kick_states.h"
#include "match/actions/kick/pass_kick_services.h"
#include "match/actions/kick/volley_kick.h"
#include "match/actions/kick/volley_states.h"
#include "match/actions/off_ball/track_defender.h"
#include "match/actions/receive/meet_at_frame.h"
#include "match/actions/receive/meet_over_frames.h"
#include "match/actions/receive/receiver_moves.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/shared/turn_motions.h"
#include "match/ai/tactics/direction_pairs.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_output.h"
#include "match/core/mode5_queries.h"
#include "match/core/neighbour_calls.h"
#include "match/core/offside.h"
#include "match/core/pitch.h"
#include "match/core/rule_event.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/movement_routines.h"

using namespace action_local;
using kick_fields::action_kind;
using kick_fields::aim;
using kick_fields::entry_speed;
using kick_fields::low_clearance;
using kick_fields::mirror_of;
using kick_fields::pct;
using kick_fields::power_share;
using kick_fields::start_facing;
using kick_fields::toward;

namespace {

// Where a clearance starts and where it goes (mirrored x: toward his own
// goal negative).
constexpr float kOwnThirdX = -7705.0f;
constexpr float kWideOfBoxBallX = -8217.0f;
constexpr float kDeepInBoxX = -11417.0f;
constexpr float kOverOwnLineX = -15513.0f;
constexpr float kOutOfBoxLineX = -10649.0f;
constexpr float kOutsideMouthZ = 939.0f;
constexpr float kLineOutZ = 1536.0f;
constexpr float kKeeperWideZ = 4136.0f;
constexpr float kWideBallZ = 1152.0f;
constexpr float kCentralZ = 6184.0f;
constexpr float kFlankZ = 7168.0f;
constexpr float kAcrossBoxZ = 2344.0f;
constexpr float kHurriedTouchZ = 9753.0f;
constexpr float kNearOwnLineX = 256.0f;
constexpr std::uint32_t kNearOwnGoalSq = 0x1000000;  // 4096 squared
constexpr std::uint32_t kPressedSq = 0x100000;       // 1024 squared
constexpr std::uint32_t kCloseSq = 0x40000;          // 512 squared
constexpr std::uint32_t kTightSq = 82944;            // 288 squared
constexpr std::uint32_t kFreeSq = 102399;            // 320 squared, less one
constexpr std::uint32_t kMeetAnywhereSq = 0xACE8370;
constexpr std::uint32_t kTurnReachSq = 0x6400000;
constexpr std::uint32_t kByAbilitySq = 0x100000;
constexpr std::int32_t kLeastPower = 0x2800;
constexpr std::uint8_t kKicked = 3;
constexpr std::uint8_t kClearanceEvent = 2;
constexpr std::uint8_t kStruckFlight = 4;
constexpr std::uint8_t kNoOne = 255;
// 1 / 26930 in single precision: the strike loses power with his distance
// from his own goal line.
constexpr float kPerLineDistance = 3.71333e-5f;

std::int32_t rnd(std::int32_t n) { return match_random_below(n); }
std::int32_t spread(std::int32_t n) { return match_random_spread(n); }
std::int32_t itrunc(float v) { return static_cast<std::int32_t>(std::trunc(v)); }
float sign_of(float v) { return v < 0.0f ? -1.0f : 1.0f; }
float abs_trunc(float v) { return std::fabs(std::trunc(v)); }
bool clockwise(std::uint16_t a, std::uint16_t b) { return static_cast<std::uint16_t>(a - b) <= 0x8000; }
std::uint16_t to_point(const MatchPlayer* p, float x, float z) { return angle_to_point(p->x, p->z, x, z); }
// The 6-bit reach ability (word 9, bits 14..19).
std::int32_t reach_ability(const MatchPlayer* p) { return static_cast<std::int32_t>((squad_word(p, 120) >> 14) & 0x3fu); }
bool other_foot(const MatchPlayer* p) { return mirror_of(p) != preferred_foot(p); }

void enter_kick(MatchPlayer* p, FirstTimeKickStep step) { enter_state(p, kActFirstTimeKick, sub_code(step)); }

// A fitted candidate started at the meeting frame e toward g.
bool start_if_meets(MatchPlayer* p, std::uint16_t m, int mirror, int start, int e, std::uint16_t g, std::int32_t v,
                    float r, int blend) {
  if (!try_meet_ball_at_frame(p, m, mirror, start, e, g, v, r, 0)) return false;
  start_meeting_candidate(p, m, mirror, start, e, g, blend, true);
  return true;
}

// Step 9: the run needs a small turn (D below 0x2000).
int start_small_turn_kick(MatchPlayer* p, std::uint16_t d, std::uint16_t c, std::uint16_t g, std::uint32_t D,
                          int side, std::int32_t v, float r) {
  const int foot = preferred_foot(p);
  const int side0 = side;
  if (D <= 2048) side = foot;
  if (low_clearance(p) == 1) {
    const int n = frames_to_cover(10.0f, r);
    std::uint16_t m;
    const std::int32_t slow = pace_limit(p, 5376);
    if (D <= 4608 || side != side0) {
      if (motion_reaches_ball_point(p, 206, 0, c, side, n, r)) {
        m = 206;
        g = c;
        if (side != foot) {
          side = foot;
          m = 213;
          g = toward(d, p->facing, 3072);
        }
        if (D > 2048 && side != (clockwise(p->facing, d) ? 1 : 0)) {
          m = 213;
          g = toward(d, p->facing, 3072);
        }
      } else {
        m = 228;
        if (side != foot) {
          m = 227;
          side = foot;
        }
        g = c;
        v = std::min(v, slow);
      }
    } else {
      const bool turn_to_foot = side != foot && D < 6144;
      if (motion_reaches_ball_point(p, 207, 0, c, side, n, r)) {
        m = 207;
        g = c;
        if (turn_to_foot) {
          side = foot;
          m = 213;
          g = toward(d, c, 6912);
        }
      } else {
        m = 225;
        if (turn_to_foot) {
          m = 227;
          side = foot;
        }
        g = c;
        v = std::min(v, slow);
      }
    }
    if (try_meet_ball_at_frame(p, m, side, 0, n, g, v, r, 0)) {
      apply_turn_motion_facing(p);
      start_meeting_candidate(p, m, side, 0, n, g, 4, true);
      enter_kick(p, FirstTimeKickStep::kLowClearance);
      return 1;
    }
    if (pred_y(n) > static_cast<float>((-148 - reach_ability(p)) * 48 / 183)) return 0;
  }
  const int long_meet = pick_meet_motion_235(p, c, side, v);
  if (long_meet == 1) {
    enter_kick(p, FirstTimeKickStep::kLongMeeting);
    return 1;
  }
  if (long_meet == kNoOne) return 0;
  if (ball_comes_fast(p) && pick_meet_motion_by_ability(p, c, d, v, kByAbilitySq) == 1) {
    low_clearance(p) = 1;
    enter_kick(p, FirstTimeKickStep::kLongMeeting);
    return 1;
  }
  int mirror = 0;
  const std::uint16_t m = pick_long_kick_motion(p, g, c, side, mirror);
  const bool straight = gap(c, ball_dir()) < 17;
  for (int frames = straight ? 16 : 8, start = straight ? 0 : 8; frames <= 16; ++frames, --start) {
    if (start_if_meets(p, m, mirror, start, frames_to_cover(static_cast<float>(frames), r), c, v, r, 6)) {
      enter_kick(p, FirstTimeKickStep::kKickMotion);
      return 1;
    }
  }
  return 0;
}

// Step 10: the run must turn the ball round (D from 0x2000).
int start_turning_clearance(MatchPlayer* p, std::uint16_t c, std::uint16_t g, int side, std::int32_t v, float r) {
  const std::uint16_t m = pick_turning_kick_motion(p, g, c, side, kTurnReachSq);
  const std::uint16_t k = g_player_frame.meet_direction;
  for (int start = 4, frames = 12; start >= 0; start -= 2, frames += 2) {
    if (start_if_meets(p, m, side, start, frames_to_cover(static_cast<float>(frames), r), k, v, r, 4)) {
      enter_kick(p, FirstTimeKickStep::kTurningKick);
      return 1;
    }
  }
  if (m != 10 && m != 12) return 0;
  if (!start_if_meets(p, m, side, 12, frames_to_cover(4.0f, r), k, v, r, 4)) return 0;
  enter_kick(p, FirstTimeKickStep::kTurningKick);
  power_share(p) = 232 + rnd(9);
  return 1;
}

// Direction step 2: the base direction f; may clear the class a.
std::uint16_t base_direction(MatchPlayer* p, int& a) {
  const float az = abs_trunc(p->z);
  const std::uint16_t guide = p->attack_angle;
  if (someone_in_possession() || gap(p->ball_angle, guide) < 88) {
    if (az > kFlankZ || (rnd(3) != 0 && az < kCentralZ)) {
      std::uint16_t f = toward(p->goal_angle, guide, static_cast<std::uint32_t>(rnd(static_cast<std::int32_t>(
                                                        angle_distance(guide, p->goal_angle)))));
      if (kick_under_pressure(p) && gap(p->facing, guide) <= 80)
        f = toward(f, p->facing, std::min<std::uint32_t>(angle_distance(p->facing, f) / 2, 10240));
      return f;
    }
    return guide;
  }
  a = 0;
  if (p->own_goal_dist_sq > kNearOwnGoalSq) return p->goal_angle;
  if (az < kOutsideMouthZ) return toward(p->facing, guide, 8192);
  return to_point(p, 0.8f * p->x, kBoxLineX * sign_of(p->z));
}

}  // namespace

ClearanceDirectionWatch g_clearance_direction_watch = nullptr;

namespace {
// The steps of the latest direction, for the start's watch.
ClearanceDirectionSteps g_direction_steps;
}  // namespace

std::uint16_t clearance_kick_direction(MatchPlayer* p) {
  ClearanceDirectionSteps& seen = g_direction_steps;
  seen = ClearanceDirectionSteps{};
  const float s = side_sign_of(p);
  const float sz = sign_of(p->z);
  const float u = abs_trunc(pred_z(fr(16)));
  const std::uint16_t guide = p->attack_angle;
  // 1. The class.
  int a = 0;
  if (p->role == kKeeperRole && abs_trunc(p->z) > kKeeperWideZ) a = 1;
  else if (u >= kWideBallZ && s * g_ball.m.x <= kWideOfBoxBallX && gap(p->facing, guide) >= 88) a = 1;
  else a = opponent_will_meet_ball(p) ? -1 : 0;
  // 2. The base direction.
  std::uint16_t f = base_direction(p, a);
  seen.kind = a;
  seen.base = f;
  // 3. Past the opponent about to meet the ball.
  if (a == -1) {
    const bool on_line = gap(p->facing, guide) <= 64 && std::fabs(std::trunc(p->x + kGoalLineX * s)) <= kNearOwnLineX;
    const float mx = on_line ? 0.9f * p->x : p->x + s * static_cast<float>(4096 + rnd(2048));
    const std::uint16_t A = to_point(p, mx, static_cast<float>(8217 - rnd(1024)) * sz);
    if (p->role != kKeeperRole) {
      f = toward(A, f, static_cast<std::uint32_t>(6144 + rnd(4096)));
    } else {
      f = toward(A, f, 0x3800);
      if (rnd(2) != 0 && set_pressing_pair_in_direction((p->side & 1) ^ 1, pred_x(st(8)), pred_z(st(8)), f, 8,
                                                        kNearOwnGoalSq) == kNoOne)
        low_clearance(p) = 1;
    }
  }
  // 4. To the touch line.
  if (a == 1) {
    if (gap(p->facing, guide) < 88) {
      f = to_point(p, 0.0f, static_cast<float>(8217 - rnd(1024)) * sz);
    } else {
      const float x = p->x - static_cast<float>((6 + rnd(4)) * 256) * sign_of(p->x);
      f = to_point(p, x, kTouchLineZ * sz);
    }
  }
  seen.by_class = f;
  // 5. Held to what he can turn; a hurried ball deep in his box goes out
  // over his own goal line.
  if (a != 0 && gap(p->facing, f) > 80) f = guide;
  if (p->speed > pace_limit(p, 4352) && gap(f, ball_dir()) <= 32 && ball_speed() > 8192 && gap(p->facing, f) > 31)
    f = p->facing;
  if (entry_speed(p) >= pace_limit(p, 5888) && !someone_in_possession() &&
      ball_free_frames() <= static_cast<float>(fr(48)) && s * p->x < kDeepInBoxX &&
      dist_sq_to_opposing_active(p) < kCloseSq && u > 963.0f && gap(p->facing, guide) > 103) {
    const float z = p->z >= 0.0f ? std::max(p->z, kLineOutZ) : std::min(p->z, -kLineOutZ);
    f = to_point(p, kOverOwnLineX * s, z);
    low_clearance(p) = 1;
  }
  seen.held = f;
  // 6. Nudged clear of players.
  std::uint16_t v = nudge_direction_clear(p, f);
  const std::uint16_t approach = player_ball_approach_state(p);
  if ((approach == kActFirstTimeKick || approach == kActFirstTimeTakeOver) && entry_speed(p) <= 2048 &&
      std::trunc(p->z) > kBoxHalfWidth && f == guide)
    v = toward(v, f, 1024);
  seen.nudged = v;
  // 7. Off his own goal.
  std::uint16_t A = avoid_own_goal_direction(p, v);
  A = toward(A, v, static_cast<std::uint32_t>(4096 + rnd(4096)));
  seen.off_goal = A;
  // 8. Never back across his box.
  seen.to_touch_line = abs_trunc(p->z) > kAcrossBoxZ && gap(A, to_point(p, kOutOfBoxLineX * s, 0.0f)) <= 32;
  seen.result = seen.to_touch_line ? to_point(p, 0.0f, kHurriedTouchZ * sz) : A;
  return seen.result;
}

int start_clearance_kick(MatchPlayer* p) {
  // 1. A high ball is kicked on in the air.
  if (start_kick_at_receiver(p) || start_first_time_touch(p)) return 1;
  // 2. A diving header in his own third.
  if (side_sign_of(p) * p->x < kOwnThirdX && abs_trunc(p->z) < kBoxHalfWidth &&
      (dist_sq_to_opposing_active(p) < kPressedSq || gap(p->ball_angle, ball_dir()) < 81 ||
       ball_heading_for_own_goal(p)) &&
      may_take_ball_now(p) && start_diving_header(p)) {
    enter_state(p, kActDivingHeader, kSubEntry);
    return 1;
  }
  // 3. The direction, turned toward his facing when the ball would end in
  // his own goal or he comes too fast to turn it.
  const float r = player_motion_rate(p);
  std::uint16_t d = clearance_kick_direction(p);
  const int h = frames_to_cover(16.0f, r);
  const bool turned = step_ends_in_own_goal(p, p->facing, pred_x(h), pred_z(h), 1024) ||
                      entry_speed(p) >= 3 * pct(p, 92, 21, 40) + p->top_speed - 425;
  if (turned) d = toward(d, p->facing, static_cast<std::uint32_t>(0x4000 + rnd(4096)));
  aim(p) = d;
  start_facing(p) = p->facing;
  // 4. The run to the ball.
  const std::uint16_t c = choose_ball_chase_direction(p, h, d);
  if (g_clearance_direction_watch) {
    g_direction_steps.turned_to_facing = turned;
    g_direction_steps.kept = d;
    g_direction_steps.chase = c;
    g_clearance_direction_watch(p, g_direction_steps);
  }
  const std::uint32_t D = angle_distance(d, c);
  const std::int32_t v = capped_run_speed(p);
  const int side = clockwise(c, d) ? 1 : 0;
  // 5, 6. The delayed and the low meetings.
  if (pick_meet_motion_delayed(p, side, c, d, v)) {
    if (is(motion_of(p), {399, 515, 563, 773, 774}))
      aim(p) = toward(p->wanted_angle, static_cast<std::uint16_t>(aim(p)), 6144);
    enter_kick(p, FirstTimeKickStep::kDelayedKick);
    return 1;
  }
  if (pick_meet_motion_low(p, preferred_foot(p), c, d, 0)) {
    enter_kick(p, FirstTimeKickStep::kLowKick);
    return 1;
  }
  // 7, 8. Large turns.
  std::uint16_t g = d;
  if (D >= 0x7000) {
    if (pick_meet_motion_foot(p, d, c, side, v, kMeetAnywhereSq, 0)) {
      enter_kick(p, FirstTimeKickStep::kFootKick);
      return 1;
    }
    g = toward(d, p->facing, 0x5000);
  }
  if (D >= 0x4800) {
    if (pick_meet_motion_ahead(p, g, c, side, v, kMeetAnywhereSq, 0)) {
      enter_kick(p, FirstTimeKickStep::kAheadKick);
      return 1;
    }
    if (g_ball_play.ball_owner == p->id || gap(p->facing, ball_dir()) < 17) return 0;
  }
  // 9, 10.
  if (D < 0x2000) return start_small_turn_kick(p, d, c, g, D, side, v, r);
  return start_turning_clearance(p, c, g, side, v, r);
}

void execute_clearance(MatchPlayer* p) {
  const bool k = kick_under_pressure(p);
  const std::uint32_t G = g_player_frame.meet_contact_gap;
  // The contact point the kick frame's contact test left.
  const float cx = g_bone_world_position.x, cy = g_bone_world_position.y, cz = g_bone_world_position.z;
  const std::uint16_t m = motion_of(p);
  const bool weak_foot = other_foot(p);
  const std::uint16_t word1 = static_cast<std::uint16_t>(aim(p));
  const std::int32_t opponent_sq = static_cast<std::int32_t>(std::min<std::uint32_t>(dist_sq_to_opposing_active(p), 0x7fffffff));
  // 1, 2. The direction with his error.
  std::uint16_t g = toward(nudge_direction_clear(p, word1), word1, 4096);
  std::int32_t t = rnd(2987 - 25 * pct(p, 96, 14, 40));
  if (weak_foot) t += ability_bonus_amount(p, 2048);
  if (k) t += 2048;
  if (p->speed > pace_limit(p, 6400) && rnd(4) != 0 && gap(g, p->move_angle) > 31)
    g = clockwise(g, p->move_angle) ? u16(g - rnd(t)) : u16(g + rnd(t));
  else
    g = u16(g + spread(t));
  if (opponent_sq > static_cast<std::int32_t>(kFreeSq)) g = avoid_own_goal_direction(p, g);
  // 3. The power factor.
  std::int32_t D = 256 - static_cast<std::int32_t>(gap(static_cast<std::uint16_t>(start_facing(p)), g)) / 4;
  if (weak_foot) D -= ability_bonus_amount(p, 8);
  if (p->contact_flag) D -= 8 + rnd(16);
  const auto run_gap = static_cast<std::int32_t>(gap(g, p->move_angle));
  if (entry_speed(p) < pace_limit(p, 4352)) D -= run_gap / 8 + 8;
  else D -= run_gap / 4;
  if (!someone_in_possession() && std::fabs(std::trunc(g_ball.m.vertical_speed)) > 4512.0f) D = D * 208 / 256;
  // 4. Speed and lift.
  const float E = std::fabs(std::trunc(p->x + kGoalLineX * side_sign_of(p)));
  const std::int32_t built = D * (rnd(3584) + kick_speed_word(p) * 86 / 100) / 256;
  std::int32_t J = itrunc(static_cast<float>(built) - E * static_cast<float>(rnd(1024) + 5120) * kPerLineDistance);
  std::int32_t B = D * (rnd(12) + 61) / 256;
  const std::int32_t q = rnd(24);
  B += q;
  J -= q * (spread(64) + 188);
  // 5. The direction the motion can give, its side spin.
  std::uint16_t N = kick_direction_for_motion(p, g);
  if (record_flags(motion_record(m)) & 0x02) g_ball.m.curl_side = static_cast<std::uint8_t>(mirror_of(p));
  else g_ball.m.curl_side = clockwise(N, p->facing) ? 1 : 0;
  const auto side_spin = [&]() {
    const std::int32_t a = 192 - rnd(static_cast<std::int32_t>(gap(p->facing, N)) / 4 + 64);
    return a * 10 / (rnd(6) + 15);
  };
  g_ball.m.curl = static_cast<std::uint16_t>(side_spin());
  g_ball.m.y = pred_y(0);
  // 6. By the motion.
  const bool hurried = dist_sq_to_opposing_active(p) < kTightSq || entry_speed(p) > pace_limit(p, 6400);
  if (m == 12 || m == 236) {
    if (hurried) {
      N = toward(N, p->facing, static_cast<std::uint32_t>(10240 + rnd(4096)));
      J = J * (m == 12 ? 92 : 90) / 100;
    }
  } else if (m == 232) {
    B = B * 12 / 10;
    J = J * 75 / 100;
  } else if (is(m, {449, 774, 775, 773, 776, 778})) {
    if (is(m, {449, 774, 775})) {
      J = rnd(6144) + p->speed * 11 / 10 + 10240;
      B = rnd(13) + 18;
    } else if (m == 773) {
      J = rnd(6144) + p->speed * 12 / 10 + 11264;
      B = rnd(16) + 20;
    } else {
      const std::int32_t Q = itrunc(cy - pred_y(0));
      J = rnd(6144) + p->speed * 12 / 10 + 9216;
      if (Q > 0) J -= Q * 188 / 2;
      B = rnd(16) + 20 + Q / 2;
    }
    if (k) J = J * 90 / 100;
  } else if (m == 584 || m == 585) {
    J = J * 92 / 100;
  } else {
    J = (384 - static_cast<std::int32_t>(gap(N, p->facing))) * J / 384;
  }
  // 7. The run adds to a loose ball met square.
  if (!someone_in_possession() && gap(N, p->facing) <= 64 && (gap(p->move_angle, ball_dir()) > 79 || ball_speed() < 4096))
    J += std::min(p->speed + ball_speed() / 8, 3584);
  // 8. The mis-hit.
  const bool mis_hit = match_random_chance(99 - pct(p, 96, 14, 40)) && rnd(100) < 5 && g_ball.m.y < -56.0f &&
                       dist_sq_to_opposing_active(p) < kCloseSq && gap(p->facing, opposing_active_bearing(p)) <= 56;
  // 9. The low clearance.
  if (low_clearance(p) != 0) {
    J = J * 120 / 100;
    B = (rnd(3) + 1) * B / 10;
  }
  // 10. A contact off the ball.
  if (G > 1024) {
    const std::uint16_t V = angle_to_point(cx, cz, pred_x(0), pred_z(0));
    N = toward(toward(N, V, 0x4000), p->facing, 0x3000);
    const std::int32_t y = 192 + rnd(32);
    B = B * y / 288;
    J = J * y / 256;
  }
  // 11. Spin.
  g_ball.m.spin = -2560 - rnd(1024);
  if (mis_hit) {
    g_ball.m.spin = -3584 - J / 8 - rnd(1024);
    B = B * 7 / 8;
    J = J * 7 / 10;
    const int side = clockwise(to_point(p, pred_x(0), pred_z(0)), p->facing) ? 1 : 0;
    g_ball.m.curl_side = static_cast<std::uint8_t>(side);
    if (side == 1) {
      std::int32_t amount = side_spin();
      if (amount > 128) amount = 0;
      else if (amount < 32) amount = 32;
      g_ball.m.curl = static_cast<std::uint16_t>(amount);
      if (amount != 0) N = u16(N + ((32 - amount) * 304 / 96 + 304) * 32);
    }
  } else {
    power_share(p) = std::clamp(power_share(p), 192, 256);
    B = B * power_share(p) / 256;
    J = J * power_share(p) / 256;
  }
  // 12. The launch.
  const std::int32_t most = m == 584 ? 0x4400 : m == 585 ? 0x5000 : 0xA000;
  launch_ball(p, N, std::max(std::min(J, most), kLeastPower), B, 0);
  // 13. The ball goes loose to the chasers.
  post_rule_event_2(p, kClearanceEvent);
  set_ball_contact_part(p);
  g_ball.m.flight_state = kStruckFlight;
  g_ball.knock_cooldown = 1;
  set_ball_state(kBallPassed);
  flag_markers_of(p->receiver);
  g_loose_ball.frames_since_touch = static_cast<float>(-fr(rnd(8)));
  if (g_ball_play.touch_run < 2) g_loose_ball.frames_since_touch -= static_cast<float>(fr(4 - rnd(4)));
  action_kind(p) = kKicked;
  if (B > 56) hold_ball_landing_point();
  g_ball_play.camera_cue_frames = st(16);
  predict_ball_path(-640.0f, 2);
  // 14, 15.
  if (!(mode5_active() && mode5_variant1())) {
    if (B < 49)
      track_defender_step(p, 1, 1, static_cast<float>(g_pass_aim_point.aim_point_x),
                          static_cast<float>(g_pass_aim_point.aim_point_z));
    else
      track_defender_step(p, 1, 1, static_cast<float>(g_ball_play.landing_point_x),
                          static_cast<float>(g_ball_play.landing_point_z));
    offside_watch_pass(p);
  }
  match_output().match_sound_cue(kMatchCueKick);
}

bool try_quick_clearance_near_own_goal(MatchPlayer* p) {
  if (p->own_goal_dist_sq > kNearOwnGoalSq) return false;
  const int foot = preferred_foot(p);
  // The strike reads the clearance words; a player who comes here from
  // another state has none of his own, so they are those of a clearance
  // along his facing.
  const auto set_words = [p]() {
    start_facing(p) = p->facing;
    aim(p) = p->facing;
    entry_speed(p) = std::min(p->speed, p->top_speed);
    low_clearance(p) = 0;
    power_share(p) = 256;
  };
  if (pick_meet_motion_delayed(p, foot, p->facing, p->move_angle, p->speed)) {
    set_words();
    if (is(motion_of(p), {773, 774})) aim(p) = toward(p->wanted_angle, p->facing, 6144);
    enter_kick(p, FirstTimeKickStep::kDelayedKick);
    return true;
  }
  if (pick_meet_motion_low(p, foot, p->facing, p->facing, 0)) {
    set_words();
    enter_kick(p, FirstTimeKickStep::kLowKick);
    return true;
  }
  return false;
}
