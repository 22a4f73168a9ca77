/*
 * Steps through start frames, and in one picker a short list of motions, and starts the first
 * candidate that try_meet_ball_at_frame accepts. Each picker first applies its own gates on the
 * ball, the opponents and the angles, then chooses motion, facing and cap for each start frame it
 * tries. The helpers share g_bone_world_position: a contact call must fill it before the speed,
 * direction or height helpers read it, and the next contact call overwrites it. The low pickers
 * also read the needed speed that the test has just left in g_player_frame, so nothing may run a
 * second test in between.
 */
#include "match/actions/receive/meet_over_frames.h"

#include "graphics/data/skeleton_post.h"
#include "match/actions/receive/receive_states.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/receive/meet_at_frame.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/pitch.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/movement_routines.h"

using namespace action_local;

namespace {

std::int32_t lesser(std::int32_t a, std::int32_t b) { return a < b ? a : b; }
// The cast lets angles wrap at a full turn: 0xF000 plus 0x2000 gives 0x1000.
std::uint16_t add_turn(std::uint16_t b, std::int32_t v, std::int32_t t) { return static_cast<std::uint16_t>(b + v * t); }
// The side of a mirror: 1 when b - a lies in the first half turn.
int mirror_side(std::uint16_t b, std::uint16_t a) { return static_cast<std::uint16_t>(b - a) <= 0x8000 ? 1 : 0; }

std::int32_t cover(int n, float r) { return frames_to_cover(static_cast<float>(n), r); }

// The running speed needed to bring the contact point (left in the bone
// position) onto the ball's point at frame q in q + 1 frames.
std::int32_t speed_to_point(int q) {
  // The caller must have placed the contact point first. Dividing by q + 1 keeps the divisor at 1
  // when q is 0.
  const float dx = pred_x(q) - g_bone_world_position.x, dz = pred_z(q) - g_bone_world_position.z;
  const auto dist = static_cast<float>(static_cast<std::int32_t>(sqrt_f(dx * dx + dz * dz)));
  return static_cast<std::int32_t>(dist * sim_rate_factor() / static_cast<float>(q + 1));
}
std::uint16_t contact_to_point(int q) {
  return angle_to_point(g_bone_world_position.x, g_bone_world_position.z, pred_x(q), pred_z(q));
}

// The ball at frame k is more than 96 above the frame-0 contact of motion m.
bool more_than_96_above(const MatchPlayer* p, std::uint16_t m, int k) {
  // This overwrites the shared bone position, so a caller that still needs an earlier contact
  // point has to place it again.
  motion_contact_height(p, m, 0);
  return pred_y(k) < g_bone_world_position.y - 96.0f;
}
// The ball at frame k is at most 16 below the frame-0 contact of motion m.
bool at_most_16_below(const MatchPlayer* p, std::uint16_t m, int k) {
  motion_contact_height(p, m, 0);
  return pred_y(k) <= g_bone_world_position.y + 16.0f;
}

MatchPlayer* first_presser(int side) { return player_if_any(g_team_positions.pressing_pair[side][0]); }

std::uint32_t moved_dist_sq(const MatchPlayer* q, int n, float x, float z) {
  // The player is carried on in a straight line at his present velocity for n frames; turning and
  // braking are not allowed for.
  return dist_sq_int(q->x + q->vx * static_cast<float>(n), q->z + q->vz * static_cast<float>(n), x, z);
}

// Near his own goal, the direction e points into the goal mouth: its gap to
// the goal centre is no more than the gap between the centre and a point
// 1024 to the side of it.
bool toward_own_goal_mouth(const MatchPlayer* p, std::uint16_t e) {
  const float gx = -kGoalLineX * side_sign_of(p);
  const std::uint16_t centre = angle_to_point(p->x, p->z, gx, 0.0f);
  const std::uint16_t side = angle_to_point(p->x, p->z, gx, 1024.0f);
  // The allowed angle narrows with distance. Straight in front of the goal it is about 45 degrees
  // at 1024 away and about 14 degrees at 4096. One side point is enough because the same gap is
  // accepted on both sides of the centre.
  return gap(e, centre) <= gap(centre, side);
}

struct LowFrame {
  int i;      // look-ahead in motion frames (cover(i))
  int start;  // start frame
};
// Look-ahead and start frame add up to 10 in each entry, so the contact falls on the same motion
// frame, and the soonest meeting is tried first.
constexpr LowFrame kLowFrames[] = {{6, 4}, {8, 2}, {10, 0}};

// h of the low pickers: min(speed, 6912 - 12c), raised to 3072.
std::int32_t low_speed_limit(const MatchPlayer* p) {
  std::int32_t h = lesser(p->speed, pace_limit(p, 6912));
  return h < 3072 ? 3072 : h;
}

// Steps 9 and 10 of the low picker, with the angle limit n (64 or 80).
bool low_meeting_speed_fits(const MatchPlayer* p, std::uint16_t d, int k, std::uint32_t y, std::uint32_t g,
                            std::int32_t h, std::uint32_t n) {
  // He may not have to slow by more than 1024: at speed 5000 a needed 3900 is refused and 3976
  // passes. A ball that does not run along his facing must also be met within h.
  const std::int32_t ms = g_player_frame.meet_speed;
  if (ms + 1024 < p->speed || ms > 0x3000 || (gap(d, g_ball.m.direction) >= n && ms > h)) return false;
  // Speeds above h remain open for two cases: a fast ball crossing his line that he does not own,
  // or a marker within 224 (50176 is its square). A ball that is hard to meet comes in with g at 0
  // and so counts as closely marked.
  const bool fast_cross = g_ball.prediction.speed[prediction_frame(k)] >= 8192 && g_ball_play.ball_owner != p->id &&
                          y > 32;
  return fast_cross || g <= 50176 || ms <= h;
}

void start_low(MatchPlayer* p, std::uint16_t l, int mirror, int start, int k, std::uint16_t d, std::int32_t h,
               bool play_ball) {
  start_meeting_candidate(p, l, mirror, start, k, d, 6, play_ball);
  // The limit can only slow him. It is at least 3072, so a slower player keeps his speed, and it
  // comes after the start because resuming the run may set new speeds.
  p->speed = lesser(p->speed, h);
  p->move_speed = lesser(p->move_speed, h);
}

}  // namespace

bool pick_meet_motion_delayed(MatchPlayer* p, int u, std::uint16_t b, std::uint16_t d, std::int32_t e) {
  const float r = player_motion_rate(p);
  const std::uint16_t ball_dir = g_ball.m.direction;
  const std::uint16_t approach = player_ball_approach_state(p);
  // 1, 2. Gates.
  if (get_game_state(1) != 1 && g_ball.m.speed == 0) return false;
  // A higher ability shortens the wait after the ball comes free: a rescaled value of 100 gives 18
  // - 5 = 13 before fr, and 0 gives 18.
  if (g_ball.keeper_ball_phase < 2 &&
      ball_free_frames() <= static_cast<float>(fr(18 - static_cast<std::int32_t>(rescale_percent(ability(p, 92, 0), 50)) / 20)))
    return false;
  if (g_ball.m.speed < pace_limit(p, 4352) && gap(b, ball_dir) > 71) return false;
  if (approach == 4) {
    const std::uint32_t dd = min_goal_or_keeper_dist_sq(p);
    // The limits are 4352 and, when the ball runs almost straight away from him, 2560, both
    // squared.
    if (dd > 0x1210000u || (dd > 0x640000u && gap(p->ball_angle, ball_dir) <= 16)) return false;
  }
  // 3. S: the nearer of his partner and the opposing presser to the point.
  const int k0 = cover(10, r);
  const float x0 = pred_x(k0), z0 = pred_z(k0);
  const int other = (p->side & 1) ^ 1;
  // 4096 squared stands when neither player is found. From here on a small s means pressure: it
  // becomes 0 for a ball that is hard to meet and 16 when an opponent presses, which opens the
  // motions below that need someone close.
  std::uint32_t s = 0x1000000u;
  const MatchPlayer* partner = player_if_any(pair_partner(p));
  if (partner && partner->id != p->id) s = moved_dist_sq(partner, k0, x0, z0);
  // The test inside the loops sets this pair again for its own point, so the presser is taken here
  // and kept in a local.
  set_pressing_pair_to_point(other, x0, z0);
  const MatchPlayer* presser = first_presser(other);
  if (presser) {
    const std::uint32_t ps = moved_dist_sq(presser, k0, x0, z0);
    if (ps < s) s = ps;
  }
  // 4. The motion.
  std::uint16_t motion = 774;
  if (gap(b, d) > 31) {
    motion = 775;
    u = mirror_side(b, d);
    const std::uint16_t to16 = angle_to_point(p->x, p->z, pred_x(st(16)), pred_z(st(16)));
    // The turning motion is mirrored toward one side, so the ball must still lie on that side of d
    // at frame st(16); otherwise he would turn away from it.
    if (mirror_side(to16, d) != u) return false;
  }
  const std::int32_t v = u ? -1 : 1;
  const int k = frames_to_motion_key_frame(motion, r);
  // 5. Pressure.
  if (ball_hard_to_meet(p, b, k)) {
    s = 0;
  } else {
    bool pressed = ball_point_contested(p, k, 0x24000) == 2;
    if (!pressed && approach != 4) {
      if (const MatchPlayer* o = opposing_active_player(p)) {
        // The opponent presses when he runs at the ball faster than 5376 in one of these two
        // states, faces well away from the player's own facing and is within 1056, the root of
        // 0x110400.
        pressed = (o->action_state == kActChallenge || o->action_state == kActFirstTimePlay) && gap(o->move_angle, o->ball_angle) <= 40 &&
                  o->speed > 5376 && gap(o->facing, p->facing) >= 72 && p->dist_sq[player_slot(o->id)] <= 0x110400u;
      }
    }
    if (pressed) s = 16;
    // Skipped when s is 0, so a ball that is hard to meet does not depend on where the presser
    // stands.
    if (s != 0 && presser && gap(b, p->bearings[player_slot(presser->id)]) >= 72) return false;
  }
  const std::int32_t top2 = 2 * p->top_speed;
  if (motion == 775) {
    // 6. The lunge (779 for a slower runner).
    const std::int32_t slow = (3 * static_cast<std::int32_t>(rescale_percent(ability(p, 92, 21), 40)) + p->top_speed - 425) * 9 / 10;
    if (p->speed < slow) motion = 779;
    const std::int64_t reach = p->speed / 32 + 384;
    // The lunge needs another player close to the ball's point, and the allowed distance grows
    // with speed: at 6400 it is 200 + 384 = 584. In approach state 4 it is a fixed 320. The
    // product is 64 bits wide to hold the square.
    if (approach != 4 ? reach * reach < static_cast<std::int64_t>(s) : s > 102400u) return false;
    if (gap(b, p->ball_angle) > 103 && gap(b, ball_dir) <= 32) return false;
    // With s at 0 the cap is twice his top speed. Otherwise it is the e passed in, copied before
    // the loop lowers e, so the braking worked out there affects the choice between 779 and 775
    // and the final speed, not this cap.
    std::int32_t j = (s == 0 && motion == 775) ? top2 : e;
    std::uint16_t w = add_turn(b, v, motion_turn_rate(motion, 90));
    motion_contact_point(p, motion, 0, w, static_cast<std::uint8_t>(u));
    const float cx = g_bone_world_position.x, cy = g_bone_world_position.y, cz = g_bone_world_position.z;
    for (int i = 0; i <= 4; i += 2) {
      const int q = motion_frames_to_cover(motion, static_cast<float>(i), r);
      // The test of the previous pass has overwritten the shared contact point, so the saved one
      // is put back before the speed is worked out.
      g_bone_world_position.x = cx;
      g_bone_world_position.y = cy;
      g_bone_world_position.z = cz;
      const std::int32_t n = speed_to_point(q);
      // This ends the search instead of moving on to a later start frame: the lunge is dropped as
      // soon as it would slow him by more than 2048 or need less than 2560.
      if (n + 2048 < p->speed || n < 2560) return false;
      e = speed_after_turn(p, contact_to_point(q), p->move_angle, e, 96);
      if (motion == 779 && e < n) {
        motion = 775;
        w = add_turn(b, v, motion_turn_rate(775, 90));
        if (s == 0) j = top2;
      }
      if (!try_meet_ball_at_frame(p, motion, u, i, q, w, j, r, 0)) continue;
      start_meeting_candidate(p, motion, u, i, q, w, 6, true);
      p->speed = p->move_speed = lesser(p->speed, e);
      return true;
    }
    return false;
  }
  // 7. The quick touches and the lunge 774.
  if (s > 102400u || approach == 9) return false;
  const int c773 = ball_point_contested(p, frames_to_motion_key_frame(773, r), 4096);
  const int c774 = ball_point_contested(p, k, 4096);
  motion_contact_point(p, 774, 0, b, static_cast<std::uint8_t>(u));
  e = speed_after_turn(p, contact_to_point(k), p->move_angle, e, 96);
  const bool presser_keeper = presser && presser->role == kKeeperRole;
  struct Candidate {
    std::uint16_t motion;
    int last_frame;
    std::int32_t cap;
  };
  // The list order is the order of preference. The first two motions get a single attempt at frame
  // 0, the others start frames 0, 2 and 4.
  Candidate list[4];
  int count = 0;
  list[count++] = {515, 0, e};
  list[count++] = {399, 0, e};
  if (c773 == 0) list[count++] = {773, 4, e};
  std::uint16_t last = 563;
  bool use_last = true;
  if (c774 != 0) use_last = !presser_keeper;
  else if (p->speed > pace_limit(p, 7424)) last = gap(p->facing, p->move_angle) > 32 ? 563 : 774;
  // The normal cap stays when the presser is a keeper. Otherwise it is lifted to twice his top
  // speed if s is 0, or if he owns the ball and the nearest other player is within 192.
  const bool keep_cap = presser_keeper || (s != 0 && (g_ball_play.ball_owner != p->id || s > 0x9000u));
  if (use_last) list[count++] = {last, 4, keep_cap ? e : top2};
  for (int c = 0; c < count; ++c) {
    const Candidate& t = list[c];
    for (int f = 0; f <= t.last_frame; f += 2) {
      motion_contact_point(p, t.motion, 0, b, static_cast<std::uint8_t>(u));
      const int q = motion_frames_to_cover(t.motion, static_cast<float>(f), r);
      const std::int32_t n = speed_to_point(q);
      if (n + 1536 < p->speed || n <= 2559 || !try_meet_ball_at_frame(p, t.motion, u, f, q, b, t.cap, r, 1)) continue;
      start_meeting_candidate(p, t.motion, u, f, q, b, 3, true);
      p->speed = p->move_speed = lesser(p->speed, e);
      return true;
    }
  }
  return false;
}

bool pick_meet_motion_low(MatchPlayer* p, int, std::uint16_t a, std::uint16_t b, int flag) {
  const float r = player_motion_rate(p);
  const std::uint16_t ball_dir = g_ball.m.direction;
  // 1-3. Gates and the marker distance G.
  if (g_ball.keeper_ball_phase < 2 && ball_free_frames() <= static_cast<float>(st(16))) return false;
  if (g_ball.m.speed < pace_limit(p, 4352) && gap(a, ball_dir) >= 72) return false;
  if (ball_path_bearing(p, 1)) return false;
  const int k10 = cover(10, r);
  if (ball_point_contested(p, k10, 0x9000) != 0) return false;
  // Zero marks a ball that is hard to meet. It passes the distance gates in the loop and later
  // allows a needed speed above h.
  const std::uint32_t g = ball_hard_to_meet(p, a, k10) ? 0 : marker_dist_sq(p, pred_x(k10), pred_z(k10));
  const std::int32_t h = low_speed_limit(p);
  const int foot = action_local::preferred_foot(p);
  const int other = (p->side & 1) ^ 1;
  for (const LowFrame& lf : kLowFrames) {
    const int k = cover(lf.i, r);
    // 4. The frame's point.
    if (pred_y(k) < -384.0f) continue;
    const std::uint16_t e = angle_to_point(p->x, p->z, pred_x(k), pred_z(k));
    if (p->own_goal_dist_sq < 0x2400000u && toward_own_goal_mouth(p, e)) continue;
    const std::uint32_t y = gap(a, ball_dir);
    // 5. Marked points.
    if (const MatchPlayer* q = first_presser(other); q && g > 0x90000u && p->ball_dist_sq < q->ball_dist_sq) return false;
    // With the marker 384 or more away this motion is kept for a ball of at least 4096 speed and a
    // player within 4096 of the goal.
    if (g >= 0x24000u && (g_ball.m.speed < 4096 || p->goal_dist_sq >= 4096u * 4096u)) return false;
    // 6. The ball within reach above the low contact.
    if (flag == 0) {
      motion_contact_height(p, 776, 0);
      if (pred_y(k) < g_bone_world_position.y - 64.0f) continue;
    }
    // 7. The motion, facing and mirror.
    std::uint16_t l = height_pick_773(p, k);
    if (l == 773) continue;
    std::uint16_t d = e;
    int mirror = foot;
    if (gap(e, b) >= 40) {
      l = l == 778 ? 449 : 777;
      // Here the turn runs from e toward b, so mirror 1 adds the angle, the reverse of the sign
      // used with the mirror in the other turning pickers.
      mirror = mirror_side(b, e);
      d = add_turn(e, mirror ? 1 : -1, motion_turn_rate(l, 45));
    }
    // The chosen facing replaces a, so on the next pass y is measured from it and no longer from
    // the caller's direction.
    a = d;
    // 8-10.
    if (gap(d, p->facing) >= 40 || !try_meet_ball_at_frame(p, l, mirror, lf.start, k, d, p->speed * 95 / 100, r, 0))
      continue;
    if (!low_meeting_speed_fits(p, d, k, y, g, h, 64)) continue;
    // 11.
    start_low(p, l, mirror, lf.start, k, d, h, true);
    return true;
  }
  return false;
}

bool pick_meet_motion_low_run(MatchPlayer* p, int, std::uint16_t a, int flag) {
  const float r = player_motion_rate(p);
  const std::uint16_t ball_dir = g_ball.m.direction;
  const int own = p->side & 1, other = own ^ 1;
  // 1-10. Gates.
  if (g_ball.keeper_ball_phase < 2 && ball_free_frames() <= static_cast<float>(st(16))) return false;
  if (someone_in_possession()) return false;
  if (point_in_own_goal(p, a, pred_x(st(10)), pred_z(st(10)), 1536)) return false;
  if (const MatchPlayer* q = player_if_any(pair_partner(p))) {
    // He stays out when his partner is already in one of these two touches and is within 640 of
    // him or nearer to the ball.
    if (q->action_state == kActMeetBall && (q->sub_state == sub_code(MeetBallStep::kFeintTouch) || q->sub_state == sub_code(MeetBallStep::kKnockOn)) &&
        (p->dist_sq[player_slot(q->id)] <= 0x64000u || q->ball_dist_sq < p->ball_dist_sq))
      return false;
  }
  if (const MatchPlayer* o = player_if_any(g_active_player_pair[other].active)) {
    const int os = player_slot(o->id);
    // The tests on the opposing active player drop the run when both go the same way with the ball
    // ahead, when the opponent is nearer to a ball running off that another player touched last,
    // or when he is not heading for the ball.
    if (gap(p->facing, o->facing) <= 32 && gap(ball_dir, p->ball_angle) >= 96 && gap(p->facing, p->ball_angle) <= 32)
      return false;
    if (g_ball.m.speed < 6144 && gap(p->move_angle, o->move_angle) <= 32 && gap(p->ball_angle, o->ball_angle) <= 32)
      return false;
    if (gap(a, ball_dir) <= 40 && newest_toucher() != p->id && p->ball_dist_sq > o->ball_dist_sq) return false;
    if (g_ball.m.speed < 5120 && gap(p->ball_angle, p->bearings[os]) >= 48) return false;
    if (o->action_state == kActContactReaction || gap(o->move_angle, o->ball_angle) >= 88) return false;
    if (gap(a, p->bearings[os]) <= 16 && gap(p->facing, o->facing) <= 32 && p->dist_sq[os] < p->ball_dist_sq)
      return false;
  }
  const int k8 = cover(8, r);
  // This is the reverse of the low picker, which gives up on a contested point: the run is used
  // only when someone contests the ball.
  if (ball_point_contested(p, k8, 0x31000) == 0) return false;
  const std::uint32_t g = ball_hard_to_meet(p, a, k8) ? 0 : marker_dist_sq(p, pred_x(k8), pred_z(k8));
  const std::int32_t h = low_speed_limit(p);
  const int foot = action_local::preferred_foot(p);
  const MatchPlayer& keeper = player_by_id(first_id_of_side(other));
  for (const LowFrame& lf : kLowFrames) {
    const int k = cover(lf.i, r);
    // 11. The frame's point.
    if (moved_dist_sq(&keeper, k, pred_x(k), pred_z(k)) <= 0x9000u || pred_y(k) < -384.0f) continue;
    const std::uint16_t e = angle_to_point(p->x, p->z, pred_x(k), pred_z(k));
    if (gap(e, ball_dir) >= 96 && p->speed < 2048) return false;
    if (gap(e, p->facing) >= 32) continue;
    // Within 1024 of his own goal a direction into its mouth ends the search, whereas the low
    // picker only skips that frame.
    if (p->own_goal_dist_sq < 0x100000u && toward_own_goal_mouth(p, e)) return false;
    const std::uint32_t y = gap(a, ball_dir);
    // 12, 13.
    if (const MatchPlayer* q = first_presser(other); q && g > 0x40000u && p->ball_dist_sq < q->ball_dist_sq) return false;
    if (flag == 0) {
      motion_contact_height(p, 776, 0);
      if (pred_y(k) < g_bone_world_position.y - 64.0f) continue;
    }
    // 14, 15.
    std::uint16_t l = height_pick_773(p, k);
    // 773 may be started here, but a player running fast in the direction he faces takes 563 in
    // its place.
    if (l == 773 && gap(p->facing, p->move_angle) <= 32 && p->speed > pace_limit(p, 3840)) l = 563;
    a = e;
    if (!try_meet_ball_at_frame(p, l, foot, lf.start, k, e, p->speed * 95 / 100, r, 1)) continue;
    if (!low_meeting_speed_fits(p, e, k, y, g, h, 80)) continue;
    // 16.
    start_low(p, l, foot, lf.start, k, e, h, false);
    // The start was told not to play the ball, so he runs on at the speed found, cut to h, and
    // enters the knock-on step.
    enter_state(p, kActMeetBall, sub_code(MeetBallStep::kKnockOn));
    return true;
  }
  return false;
}

bool pick_meet_motion_foot(MatchPlayer* p, std::uint16_t a, std::uint16_t b, int c, std::int32_t d, std::uint32_t e,
                           int flag) {
  const float r = player_motion_rate(p);
  const float high96 = static_cast<float>(scale_by_ability(p, -96));
  const std::uint32_t l = gap(p->facing, a);
  const std::uint16_t approach = player_ball_approach_state(p);
  // 1-3.
  const int first = (motion_of(p) == 91 || gap(p->ball_angle, g_ball.m.direction) > 48) ? 10 : 6;
  // Beyond 1536 in approach state 4 the distance is replaced by a value above 0x1900000, which
  // makes the choice below fall on 11 instead of 549.
  if (approach == 4 && e > 0x240000u) e = 0x3200000u;
  // When a and b are nearly opposite, their difference hardly tells left from right. The side then
  // comes from the preferred foot if the ball runs straight away from him, and from the ball's
  // bearing otherwise.
  if (gap(a, b) >= 120)
    c = gap(p->ball_angle, g_ball.m.direction) <= 16 ? action_local::preferred_foot(p)
                                                      : mirror_side(b, p->ball_angle);
  const std::int32_t v = c ? -1 : 1;
  const auto sl = static_cast<std::int32_t>(l);
  // 4.
  for (int n = first; n >= 0; n -= 2) {
    // Neither angle changes in the loop, so a turn of 52 or less passes over each start frame and
    // the result is false.
    if (gap(a, b) <= 52) continue;
    const std::uint16_t t = e < 0x1900000u ? 549 : 11;
    const int k = motion_frames_to_cover(t, static_cast<float>(n), r);
    std::uint16_t w = add_turn(b, v, motion_turn_rate(t, 180));
    std::uint16_t u = t;
    std::int32_t cap = d;
    const bool high = pred_y(k) < high96;
    if (motion_reaches_ball_point(p, t, n, w, c, k, r)) {
      if (high) {
        if (more_than_96_above(p, 221, k)) {
          u = 584;
          w = add_turn(b, v, motion_angle_rate(584, 18, 5));
        } else {
          u = 221;
          // The turn grows with the gap between his facing and a: 96 gives 7462 and 48 gives 3731.
          w = add_turn(b, v, sl * 7462 / 96);
          if (approach == 4 && n < 6) continue;
        }
      }
    } else if (!high) {
      if (flag) {
        u = 260;
        w = add_turn(b, v, sl * 10920 / 96);
      } else {
        u = 259;
        // The gap scales this turn twice, so a gap of 48 leaves a quarter of the value reached at
        // 96.
        const auto q = static_cast<std::uint16_t>(motion_angle_rate(259, 18, 180) * sl / 96);
        w = add_turn(b, v, static_cast<std::int32_t>(q) * sl / 96);
      }
    } else if (flag || more_than_96_above(p, 233, k)) {
      // Among the higher balls, 232 takes those down to 16 below its contact height and keeps his
      // facing; 37 takes the lower rest.
      if (at_most_16_below(p, 232, k)) {
        u = 232;
        w = p->facing;
        cap = lesser(d, 3584);
      } else {
        u = 37;
        w = add_turn(b, v, motion_turn_rate(37, 180));
        cap = lesser(d, 4608);
      }
    } else {
      u = 233;
      w = add_turn(b, v, motion_angle_rate(233, 18, 135));
      cap = lesser(d, 4608);
    }
    if (u == 221 && gap(w, p->ball_angle) >= 48) continue;
    if (!try_meet_ball_at_frame(p, u, c, n, k, w, cap, r, 0)) continue;
    start_meeting_candidate(p, u, c, n, k, w, 6, true);
    return true;
  }
  return false;
}

bool pick_meet_motion_ahead(MatchPlayer* p, std::uint16_t a, std::uint16_t b, int, std::int32_t d, std::uint32_t e,
                            int flag) {
  const float r = g_motion_table.base_rate;
  const float high96 = static_cast<float>(scale_by_ability(p, -96));
  const int s = mirror_side(b, a);
  const std::int32_t v = s ? -1 : 1;
  const auto big_e = static_cast<std::int32_t>(gap(a, b));
  const auto big_h = static_cast<std::int32_t>(gap(p->facing, a));
  const std::uint16_t approach = player_ball_approach_state(p);
  // 1. The ball's path must not bend across to the other side.
  const std::uint16_t g0 = angle_to_point(p->x, p->z, pred_x(0), pred_z(0));
  const int k18 = cover(18, r);
  const std::uint16_t g18 = angle_to_point(p->x, p->z, pred_x(k18), pred_z(k18));
  const std::uint16_t m = motion_of(p);
  // He turns to one side, so a ball whose bearing swings 32 or more to the other side within 18
  // motion frames is refused. A player already in 463 or 464 is exempt.
  if (m != 463 && m != 464 && gap(g18, g0) >= 32 && mirror_side(g18, g0) != s) return false;
  // 2, 3.
  const int first = (gap(p->ball_angle, g_ball.m.direction) > 48 && gap(p->facing, p->ball_angle) <= 47) ? 10 : 6;
  const bool volley_able = ability(p, 128, 14) >= 90 && ability(p, 144, 14) >= 90;
  const auto claim_allowed = p->state_bytes[1];
  for (int n = first; n >= 0; n -= 2) {
    const int k = cover(18 - n, r);
    if (big_e <= 52) continue;
    std::uint16_t f = flag ? ((approach == 4 && claim_allowed == 0) ? 203 : 548)
                           : ((approach == 4 || e >= 0x4000000u) ? 236 : 242);
    // The turn is full at a gap of 64 and goes on growing: a gap of 96 gives one and a half times
    // as much.
    std::uint16_t j = add_turn(b, v, motion_turn_rate(f, 135) * big_e / 64);
    std::int32_t cap = d;
    const bool high = pred_y(k) < high96;
    bool skip = false;
    // 584 is allowed only from start frames 2 and 0. A lambda cannot continue the outer loop, so
    // it sets skip, which is checked once the motion is settled.
    const auto to_584 = [&] {
      if (n > 2) skip = true;
      else {
        f = 584;
        j = add_turn(b, v, motion_angle_rate(584, 18, 5));
      }
    };
    if (motion_reaches_ball_point(p, f, n, j, s, k, r)) {
      if (high) {
        if (more_than_96_above(p, 221, k)) {
          to_584();
        } else {
          f = 221;
          j = add_turn(b, v, big_h * 7462 / 96);
          if (approach == 4 && n < 6) skip = true;
        }
      }
    } else {
      if (approach == 4 && n < 6 && e > 0x100000u) continue;
      if (!high) {
        if (flag) {
          f = 260;
          j = add_turn(b, v, angle_rate_over_frames(40, 18, 135));
        } else {
          f = 259;
          j = add_turn(b, v, motion_angle_rate(259, 18, 180));
        }
      } else if (flag || more_than_96_above(p, 233, k)) {
        if (at_most_16_below(p, 232, k)) {
          f = 232;
          j = p->facing;
          cap = lesser(d, 3584);
        } else {
          f = 37;
          j = add_turn(b, v, motion_turn_rate(37, 180) * big_e / 96);
          cap = lesser(d, 4608);
        }
      } else {
        f = 233;
        j = add_turn(b, v, motion_angle_rate(233, 18, 135) * big_e / 96);
        cap = lesser(d, 4608);
      }
      // The height is checked again with the motion just chosen, and 584 replaces it when the ball
      // is still too high. A cap lowered for the replaced motion stays in force.
      if (more_than_96_above(p, f, k)) to_584();
    }
    if (skip) continue;
    if (f == 584 && !volley_able) continue;
    if (f == 221 && gap(j, p->ball_angle) >= 48) continue;
    if (!try_meet_ball_at_frame(p, f, s, n, k, j, cap, r, 0)) continue;
    start_meeting_candidate(p, f, s, n, k, j, 6, true);
    // This comes last because the start has by then set the motion and its playback rate.
    rise_to_ball_at_key_frame(p);
    return true;
  }
  return false;
}
