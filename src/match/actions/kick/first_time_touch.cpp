// Action state 42: a player told to play the arriving ball first time, for
// whom the ball is not yet near.
//
//   0, 8, 1  waiting: each frame he tests a reception, a diving header, a
//            high volley, the first-time touch motion; he gives up for the
//            ordinary states when the chance has gone, and goes for a
//            first-time kick (state 10) when nothing else fits
//   2        the touch motion runs; at its key frame the ball is played: a
//            pass, a first-time ball upfield, or a touch into the aim
//   3        after the touch: the motion plays out
//
// Action words: 0 his speed when the touch motion started, 1 the aim of the
// touch. The waiting budget (wait_timer) is one second, refilled while
// command bit 0x2000 is held and raised while the ball runs away from his
// meeting point with nobody on it.

#include "match/actions/kick/kick_fields.h"
#include "match/actions/kick/first_time_touch.h"

#include <algorithm>
#include <cmath>

#include "graphics/data/skeleton_post.h"
#include "match/actions/kick/kick_states.h"
#include "match/actions/receive/receive_states.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/contest/ball_claim.h"
#include "match/actions/contest/blocking.h"
#include "match/actions/kick/first_time_shot.h"
#include "match/actions/kick/kick_against_ball.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/kick/kick_reach.h"
#include "match/actions/kick/kick_state_services.h"
#include "match/actions/receive/meet_at_frame.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/kick/pass_target.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/kick/volley_states.h"
#include "match/actions/off_ball/walking.h"
#include "match/actions/off_ball/track_defender.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/neighbour_calls.h"
#include "match/core/offside.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/rule_event.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_routines.h"
#include "match/core/match_output.h"

using namespace action_local;
using meeting_fields::ball_contact_mode;
using meeting_fields::pct;
using meeting_fields::power_gauge;

namespace {

constexpr std::uint32_t kWaitButton = 0x2000;
// Measured along the side's attacking direction by forward_x. waiting_step, touch_step and
// start_first_time_touch share this limit to tell an upfield ball from a touch into space, so a
// change moves all three.
constexpr float kUpfieldX = 4096.0f;
constexpr float kCentreTargetX = 10649.0f;
constexpr std::uint32_t kMeetAnywhereSq = 181306224;  // 13465 squared less one
constexpr std::uint16_t kApproachMeeting = 8;
constexpr std::uint8_t kShotFlight = 4;

using kick_fields::kick_request;
using kick_fields::touch_aim;
using kick_fields::touch_speed;

std::uint16_t to_point(const MatchPlayer* p, float x, float z) { return angle_to_point(p->x, p->z, x, z); }
std::uint16_t to_ball_at(const MatchPlayer* p, int f) { return to_point(p, pred_x(f), pred_z(f)); }
// Returns 1 when a lies 0 to 32768 units on from b, wrap-around included. Equal angles and an
// exact half turn both give 1; a = 100 with b = 200 wraps to 65436 and gives 0.
int left_of(std::uint32_t a, std::uint32_t b) { return static_cast<std::uint16_t>(a - b) < 32769 ? 1 : 0; }
// The order is target first, then the starting angle, then the largest step. Both angles are cut
// to 16 bits, so callers may pass sums that have run over.
std::uint16_t toward(std::uint32_t target, std::uint32_t from, std::uint32_t step) {
  return static_cast<std::uint16_t>(turn_angle_toward(target & 0xffffu, from & 0xffffu, step));
}
void set_mirror(MatchPlayer* p, int s) {
  if (MotionPlayer* mp = motion_player_of(*p)) mp->mirror = static_cast<std::uint8_t>(s);
}
// Multiplying by the side's sign lets one "greater than" test serve both directions of play.
float forward_x(const MatchPlayer* p, float x) { return x * side_sign_of(p); }
void give_up_to_run(MatchPlayer* p) {
  clear_player_ball_view(p);
  enter_state(p, kActRunToBall, sub_code(RunToBallStep::kClose));
}

// The touch into the aim direction (sub-state 2, step 4 on).
void touch_into_aim(MatchPlayer* p) {
  const std::uint16_t aim = static_cast<std::uint16_t>(touch_aim(p));
  const std::uint16_t m = motion_of(p);
  const std::int32_t U = static_cast<std::int32_t>(gap(aim, p->facing));
  // Between 80 and 90 percent of his shot power, capped at 26624.
  const std::int32_t W = std::min((match_random_below(11) + 80) * shot_power(p) / 100, 26624);
  // The further the aim is from his facing, the weaker the ball. With W at 17000 and a gap of 64,
  // L is 17000 * 480 / 512 = 15937.
  std::int32_t L = W * (512 - U / 2) / 512;
  std::int32_t J = 56 + match_random_spread(16);
  const std::int32_t K = pct(p, 96, 14, 40);
  std::uint16_t e;
  std::int32_t F, g;
  // Motion 263 is the one start_first_time_touch takes for aims more than 96 off the line to the
  // ball. Its direction is not limited by his facing, but its power is held to 4096 to 10240. The
  // spread around the aim narrows as K rises: 8124 - 20 * K is 6144 at K = 99.
  if (m == 263) {
    e = static_cast<std::uint16_t>(aim + match_random_spread(8124 - 20 * K));
    F = std::clamp(L, 4096, 10240);
    J = std::max(J, 64);
    g = match_random_below(8);
  } else {
    if (m == 253) L = L * 9 / 10;
    // The faster he ran when the motion started, the less the ball may turn away from his facing.
    // A stored speed of 10000 leaves 13480 angle units; from 29258 up nothing is left and the ball
    // goes straight along his facing.
    const std::int32_t limit = std::max(20480 - 7 * touch_speed(p) / 10, 0);
    e = toward(static_cast<std::uint16_t>(aim + match_random_spread(4574 - 10 * K)), p->facing,
               static_cast<std::uint32_t>(limit));
    F = match_random_below(10240) + std::max(L, 8192);
    g = match_random_below(24);
    // A ball travelling well off his facing adds lift with its speed, 10 for a speed of 20480. The
    // cap of 28 below bounds the total.
    if (gap(g_ball.m.direction, p->facing) > 63) g += g_ball.m.speed / 2048;
    g = std::min(g, 28);
  }
  // Lift is paid for in speed. With F = 15000, J = 56, g = 10, a random part of 0 and
  // sim_rate_factor() at 1, u is 15000 - 8 - 1920 = 13072.
  std::int32_t u = F - static_cast<std::int32_t>(static_cast<float>(J - 48) * sim_rate_factor()) -
                   g * (match_random_below(128) + 192);
  if (match_random_below(4) == 0) {
    u = u * 9 / 10;
    g_ball.m.curl = static_cast<std::uint16_t>(32 + match_random_below(32));
  } else {
    const std::int32_t eg = static_cast<std::int32_t>(gap(e, p->facing));
    // Curl falls at random from 128. Straight ahead it stays within 81 to 128; with e 48 or more
    // off his facing it can drop to 33.
    g_ball.m.curl = static_cast<std::uint16_t>(128 - match_random_below(std::min(eg, 48) + 48));
  }
  p->wanted_angle = e;
  g_ball.m.curl_side = static_cast<std::uint16_t>(e - p->facing) <= 0x8000 ? 1 : 0;
  // Spin comes from u before the clamp. The launch speed needs the lower bound, because F = 8192
  // with g = 28 can take u below zero.
  g_ball.m.spin = -u / 16;
  g_ball.m.y = pred_y(0);
  std::int32_t Q = std::clamp(u, 10240, 40960);
  // These motions cap the power at 20480 first and then let kick_power_against_ball settle the
  // final speed.
  if (is(m, {305, 360, 442, 443, 444, 445, 446, 516, 517, 683, 684, 685, 686, 687, 688}))
    Q = kick_power_against_ball(p, std::min(Q, 20480), J + g, 6144, 6144);
  launch_ball(p, e, Q, J + g, 0);
  post_rule_event_2(p, 2);
  set_ball_contact_part(p);
  set_ball_state(kBallPassed);
  flag_markers_of(p->receiver);
  g_ball.m.flight_state = kShotFlight;
  match_output().match_sound_cue(kMatchCueKick);
  // The tracking step below is handed the landing point, so the launch and this call have to come
  // before it.
  hold_ball_landing_point();
  g_loose_ball.frames_since_touch = 0.0f;
  track_defender_step(p, 1, 1, static_cast<float>(g_ball_play.landing_point_x), static_cast<float>(g_ball_play.landing_point_z));
  offside_watch_pass(p);
}

// Runs the tests in order and returns at the first one that settles the frame, so their order is
// their priority. A return without a new state means he waits another frame; falling through to
// the end starts the first-time kick.
void waiting_step(MatchPlayer* p) {
  // Only a fresh entry clears the request. Coming back through kWaitAgain keeps it, and the high
  // volley below needs it to be 1.
  if (p->sub_state == kSubEntry) kick_request(p) = 0;
  if (p->sub_state == kSubEntry || p->sub_state == sub_code(WaitFirstTimeStep::kWaitAgain)) {
    ball_contact_mode(p) = 1;
    clear_player_ball_view(p);
    p->wait_timer = static_cast<std::uint8_t>(g_sim_rate.sim_fps);
    p->sub_state = sub_code(WaitFirstTimeStep::kWaiting);
  }
  // 2. A reception, a diving header, a high volley.
  if (try_start_receive_action(p, to_point(p, g_ball.m.x, g_ball.m.z))) return;
  if (start_diving_header(p)) return;
  if (pred_y(16) < static_cast<float>(scale_by_ability(p, -432)) && g_ball.m.vertical_speed < 0.0f &&
      kick_request(p) == 1) {
    enter_state(p, kActJumpClear, kSubEntry);
    return;
  }
  // 3. The aim and the ball's bearing 16 frames on.
  const float s = side_sign_of(p);
  // This blend of body direction and goal angle lasts only for a wide player who is not upfield.
  // The two tests below replace it: upfield with a point in front of goal, near the middle line
  // with a point 12288 ahead and a random distance across.
  std::uint16_t J = body_direction(p);
  if (match_random_below(3) != 0)
    J = toward(p->goal_angle, J, static_cast<std::uint32_t>(match_random_below(
                                     static_cast<std::int32_t>(angle_distance(J, p->goal_angle)))));
  if (forward_x(p, p->x) > kUpfieldX) J = to_point(p, kCentreTargetX * s, 0.0f);
  else if (std::fabs(p->z) <= 1536.0f) J = to_point(p, p->x + 12288.0f * s, static_cast<float>(match_random_spread(6681)));
  const std::uint16_t M = to_ball_at(p, 16);
  // 4-5. Turned away with an opponent on him; the ball not his; the budget.
  if (gap(p->facing, J) > 96 && gap(p->facing, M) <= 32 && dist_sq_to_opposing_active(p) < 256u * 256u) {
    give_up_to_run(p);
    return;
  }
  if (first_touch_not_mine(p)) {
    enter_state(p, kActMoveToTarget, kSubEntry);
    return;
  }
  if (p->command_bits & kWaitButton) p->wait_timer = static_cast<std::uint8_t>(g_sim_rate.sim_fps);
  // Ball direction more than 95 off the bearing M means the ball is coming back towards him, so
  // waiting is worth a little longer. The test against 255 stops the 8-bit timer wrapping to 0,
  // which would read as a spent budget.
  if (g_ball_play.ball_owner == 0 && gap(M, g_ball.m.direction) > 95 && p->wait_timer < 255) p->wait_timer += 1;
  if (p->wait_timer == 0) {
    enter_state(p, kActRunWithBall, kSubEntry);
    return;
  }
  // 6. The height a reception may be made at.
  float c;
  if (in_own_box(p)) {
    c = static_cast<float>(scale_by_ability(p, -384));
  } else {
    // Heights are negative upwards, so a larger size means a higher limit. With A = 180 the limit
    // is -291 when he faces the aim within 96, and -641 when he is turned further away.
    const std::int32_t A = reach_field(p);
    c = static_cast<float>(gap(p->facing, J) <= 96 ? -(A + 148) * 160 / 180 : -(A + 148) * 352 / 180);
  }
  // receive_choice is given no height argument; the limit is left in this shared global before the
  // call. The local c is used again further down.
  g_bone_world_position.y = c;
  if (receive_choice(p, 0, 0, 7)) return;
  // 7. Somebody else has it, or the pair passed him over.
  const std::uint8_t owner = g_ball_play.ball_owner;
  // He carries on if the ball is his, or if it is unowned and the pair update accepts him. The
  // short circuit means update_active_pair does not run while someone owns the ball.
  if (!(owner == p->id || (owner == 0 && ball_free_frames() != 1.0f && update_active_pair(p)))) {
    enter_state(p, kActRunWithBall, kSubEntry);
    return;
  }
  // 8. A ball running over the goal line away from him.
  if (forward_x(p, pred_x(16)) > kGoalLineX && gap(to_point(p, g_ball.m.x, g_ball.m.z), g_ball.m.direction) > 95) {
    // Only a player who is not his side's active one gives up here. The active player stays in the
    // state and tests again next frame.
    if (active_player_of_side(p->side & 1) != p->id) give_up_to_run(p);
    return;
  }
  // 9. The active player is close and in line with the ball.
  const std::uint8_t active = active_player_of_side(p->side & 1);
  // The id is checked before player_slot turns it into an array index. A team-mate within 512 who
  // stands on the line to the ball is left to take it.
  if (is_player_id(active) && active <= 22 && active != p->id && p->dist_sq[player_slot(active)] < 512u * 512u &&
      gap(p->bearings[player_slot(active)], M) <= 16) {
    enter_state(p, kActMoveToTarget, kSubEntry);
    return;
  }
  // 10. The touch, waiting, or the first-time kick.
  if (start_first_time_touch(p)) return;
  const std::uint16_t m = motion_of(p);
  // A ball that will be at or below the limit in 16 frames can still be waited for if it moves
  // fast vertically and stays in range. Otherwise a person outside his own box goes back to
  // running, while the computer, or anyone in his own box, goes on to the kick.
  if (!is(m, {799, 877, 880}) && pred_y(16) >= c) {
    if (std::fabs(g_ball.m.vertical_speed) > 3760.0f && std::fabs(pred_x(st(16))) <= 13433.0f) return;
    if (p->control_kind == 0 && !in_own_box(p)) {
      give_up_to_run(p);
      return;
    }
  }
  kick_request(p) = 1;
  enter_state(p, kActFirstTimeKick, sub_code(FirstTimeKickStep::kChaseSetUp));
}

void touch_step(MatchPlayer* p) {
  player_motion_update(p);
  // Checked on each frame of the motion: once the ball is about to stop being free, the touch is
  // dropped and he chases instead.
  if (ball_free_frames() <= static_cast<float>(st(2))) {
    p->return_state = kNoActionState;
    start_ball_chase(p);
    return;
  }
  const float key = static_cast<float>(key_frame_of(motion_of(p)));
  if (motion_frame_of(p) < 16.0f) steer_to_ball_at_key_frame(p, key);
  if (motion_frame_of(p) < key) return;
  // Set before the ball is played, so the strike is tried once, at the first frame on or past the
  // key frame, even when ball_play_allowed then refuses it.
  p->sub_state = sub_code(WaitFirstTimeStep::kAfterTouch);
  if (!ball_play_allowed(p, 0, 1)) {
    // A refused touch must not leave him as owner of a ball he did not play.
    if (g_ball_play.ball_owner == p->id) g_ball_play.ball_owner = 0;
    ball_contact_mode(p) = 3;
    return;
  }
  // The kind of play is decided again here from his present state and position, in the same order
  // as start_first_time_touch used to choose the aim.
  if (player_ball_approach_state(p) == kApproachMeeting) {
    execute_pass_to_receiver(p);
  } else if (forward_x(p, p->x) > kUpfieldX) {
    kick_request(p) = 0;
    power_gauge(p) = 0;
    execute_first_time_kick(p);
  } else {
    touch_into_aim(p);
  }
}

}  // namespace

// Finds a motion that meets the ball: first a ready-made meeting motion, then five starting frames
// tried by hand. Success enters sub-state kTouch with the aim and speed stored.
int start_first_time_touch(MatchPlayer* p) {
  if (!(ball_free_frames() > static_cast<float>(st(16))) || !ball_point_free_of_opponents(p, 1, 16)) return 0;
  // Up the pitch the receiver choice writes its target into action words 3
  // and 4, which the state that called us may be using (the clearance keeps
  // its low-drive flag and power share there): a start that plays nothing
  // puts them and the receiver back.
  const std::uint8_t receiver_before = p->receiver;
  const std::int32_t target_x_before = pass_fields::target_x(p);
  const std::int32_t target_z_before = pass_fields::target_z(p);
  // Every failing return from here on has to go through this. The earlier return needs no
  // restoring, since nothing had been written yet.
  const auto refuse = [&]() {
    p->receiver = receiver_before;
    pass_fields::target_x(p) = target_x_before;
    pass_fields::target_z(p) = target_z_before;
    return 0;
  };
  std::uint16_t d;
  if (player_ball_approach_state(p) == kApproachMeeting) {
    d = g_player_frame.meet_direction;
  } else if (forward_x(p, p->x) > kUpfieldX) {
    p->receiver = choose_first_time_kick_target(p);
    d = angle_to_point(p->x, p->z, static_cast<float>(pass_fields::target_x(p)),
                       static_cast<float>(pass_fields::target_z(p)));
  } else {
    d = safe_direction(p);
  }
  const float r = player_motion_rate(p);
  const int e = frames_to_cover(12.0f, r);
  const std::uint16_t f = choose_ball_chase_direction(p, e, d);
  int s = left_of(f, d);
  // The speed is kept at this moment because touch_into_aim later limits the turn of the ball by
  // it. The receiver and target chosen above stay in place.
  const auto enter = [&]() {
    touch_aim(p) = d;
    touch_speed(p) = p->speed;
    enter_state(p, kActWaitFirstTime, sub_code(WaitFirstTimeStep::kTouch));
    return 1;
  };
  if (gap(f, d) <= 96 && pick_meet_motion_by_ability(p, f, d, p->speed, kMeetAnywhereSq) == 1) return enter();
  if (ball_point_contested(p, e, 16384)) return refuse();
  // The contact is at motion frame 16, so starting at frame t = 16 - i leaves i frames to run: i =
  // 8 starts at frame 8, i = 16 at frame 0. The shortest wait is tried first.
  for (int i = 8; i <= 16; i += 2) {
    const int t = 16 - i;
    const int o = frames_to_cover(static_cast<float>(i), r);
    if (!(pred_y(o) < static_cast<float>(scale_by_ability(p, -88)))) continue;
    std::uint16_t m = to_ball_at(p, o);
    // Keeps the meeting direction within 88 gap units of the ball's present bearing; 22528 is 88 *
    // 256, a gap unit being 256 angle units.
    if (gap(m, p->ball_angle) >= 88) m = toward(m, p->ball_angle, 22528);
    if (gap(p->facing, m) > 47) continue;
    const std::uint32_t v = gap(d, m);
    std::uint16_t motion;
    if (v > 96) {
      motion = 263;
    } else if (v > 32) {
      // The larger height is the lower one, so 256 is taken for a ball below the contact point of
      // 255.
      motion = pred_y(o) > contact_height(p, 255) ? 256 : 255;
      const std::int32_t turn = static_cast<std::int32_t>(v) * motion_turn_rate(motion, 90) / 64;
      // Turns from the chase direction f towards the aim d, with s telling on which side of d the
      // direction f lies.
      m = static_cast<std::uint16_t>(s ? f - turn : f + turn);
    } else {
      const float h = pred_y(o);
      // Takes the motion whose contact height is nearer the ball's; a tie goes to 253. It still
      // has to reach the point to be used.
      motion = std::fabs(contact_height(p, 237) - h) < std::fabs(contact_height(p, 253) - h) ? 237 : 253;
      if (!motion_reaches_ball_point(p, motion, 0, m, s, o, r)) continue;
    }
    // With the aim almost in line with the ball the side means little, so his preferred foot
    // decides. s is overwritten below and carries over to the next round if this one fails.
    const int mirror = v > 4 ? left_of(m, d) : action_local::preferred_foot(p);
    s = mirror;
    // He would be meeting the ball while moving along with it, far off his chase direction, so he
    // is turned back to face its path.
    if (gap(m, f) > 79 && gap(m, g_ball.m.direction) <= 32)
      m = toward(m, static_cast<std::uint16_t>(g_ball.m.direction + kHalfTurn), 26624);
    // The last test before anything is committed: the motion, mirror and turn are written only
    // after it passes.
    if (!try_meet_ball_at_frame(p, motion, mirror, t, o, m, capped_run_speed(p), r, 0)) continue;
    start_motion(p, motion, t);
    // Sets the pace of the motion so that its key frame falls when the ball arrives, o frames from
    // now.
    if (MotionPlayer* mp = motion_player_of(*p)) mp->rate = frames_to_key_frame(p, o);
    reblend(p, 4);
    ball_contact_mode(p) = 0;
    set_mirror(p, mirror);
    p->wanted_angle = m;
    p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, m, o));
    aim_motion_at_ball_point(p, m, 0, o, 0);
    return enter();
  }
  return refuse();
}

void player_state_42_update(MatchPlayer* p) {
  switch (p->sub_state) {
    case 0:
    case 8:
    case 1:
      waiting_step(p);
      break;
    case 2:
      touch_step(p);
      break;
    case 3:
      motion_contact_point(p, motion_of(p), static_cast<int>(motion_frame_of(p)), p->facing,
                           static_cast<std::uint8_t>(meeting_fields::mirror_of(p)));
      check_body_contacts(p);
      player_motion_update(p);
      finish_motion_and_resume(p);
      // finish_motion_and_resume may already have moved him to another state, so the chase starts
      // only if he is still in this one.
      if (p->action_state == kActWaitFirstTime && player_can_play_ball(p)) start_ball_chase(p);
      break;
    default:
      break;
  }
  keep_player_off_goal_frame(p);
}
