/*
 * Plays one frame of action state 12 for a player challenging for the ball. player_state_12_update
 * looks up the challenged opponent, picks a handler by sub_state and calls it with both players. A
 * handler advances the motion, resolves contact, and on the motion's end moves to another
 * sub-state or leaves through one of the shared endings (end_a, end_b, end_c, wait_d). Contact can
 * throw the player into a knocked-down state in mid-handler, so player_knocked_down is tested
 * after a contact step, before anything else writes his state. A handler that returns true skips
 * the common tail, which refreshes the movement base angle and the active pair.
 */
#include "match/actions/contest/challenge_state.h"

#include <algorithm>
#include <cmath>

#include "graphics/data/skeleton_post.h"
#include "match/core/match_shorthands.h"
#include "match/actions/contest/contest_states.h"
#include "match/actions/contest/contest_fields.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/contest/ball_claim.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/contest/blocking.h"
#include "match/actions/contest/challenge_contact.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/squared_distance.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/receive/touch_services.h"
#include "match/actions/shared/turn_motions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/pitch_zones.h"
#include "match/motion/head_look.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_routines.h"
#include "match/motion/bone_query.h"

using namespace action_local;
using namespace meeting_fields;

namespace {

// Tested against new_press_bits during the closing-down run, for a player who is not computer
// controlled.
constexpr std::uint32_t kPadChallengePress = 0x20000;
// The wait of a computer challenger by MatchLevel.
constexpr std::int32_t kLevelWait[] = {32, 16, 8, 4, 4, 4, 4};

// +1 for an unmirrored motion, -1 for a mirrored one.
std::int32_t msign(const MatchPlayer* p) { return mirror_of(p) ? -1 : 1; }
bool is_active(const MatchPlayer* p) { return g_active_player_pair[p->side & 1].active == p->id; }
bool last_toucher(const MatchPlayer* p) { return newest_toucher() == p->id; }
bool somebody_owns_ball() { return g_ball_play.ball_owner != 0; }
bool computer_player(const MatchPlayer* p) { return p->pad_control != 0; }
using contest_fields::turn_target;
using contest_fields::accel_byte;
using contest_fields::ability_pct_b;
// The result serves as a divisor for per-frame turn steps, which is why it goes through
// safe_divisor: a motion of two frames or fewer would otherwise give zero or less.
std::int32_t frames_less_2(std::uint16_t motion) { return safe_divisor(motion_length(motion) - 2); }
std::uint32_t dist_sq_to_opponent(const MatchPlayer* p, const MatchPlayer& o) { return p->dist_sq[player_slot(o.id)]; }
using match_shorthands::bearing_to;
std::uint16_t angle_to_ball_point(const MatchPlayer* p, int k) { return angle_to_point(p->x, p->z, pred_x(k), pred_z(k)); }
void play_next_blended(MatchPlayer* p) {
  if (MotionPlayer* mp = motion_player_of(*p)) play_next_motion_blended(mp);
}
void play_next(MatchPlayer* p) {
  if (MotionPlayer* mp = motion_player_of(*p)) play_next_motion(mp);
}
// turn_step is read as a signed 16-bit value and a mirrored motion reverses it. With a step of 512
// and sign -1, facing drops by 512 unmirrored and rises by 512 mirrored.
void turn_by_rate(MatchPlayer* p, std::int32_t sign) {
  p->facing = turned(p->facing, sign * msign(p) * static_cast<std::int16_t>(p->turn_step));
}

// The run to the ball after a challenge: state 27 toward the ball's point
// ST[8] frames ahead.
void run_to_ball_after_challenge(MatchPlayer* p) {
  p->contact_timer = static_cast<std::uint8_t>(st(8));
  p->work_byte_d = 255;  // entry_sub_state of the run to the ball
  const int k = st(8);
  set_target_clamped(p, pred_x(k), pred_z(k));
  // Measured to target_x and target_z rather than to the predicted point, so it has to follow
  // set_target_clamped; the turn then agrees with the place he really runs to.
  turn_target(p) = angle_to_point(p->x, p->z, p->target_x, p->target_z);
  enter_state(p, kActRunToBall, kSubEntry);
}

// Ending that asks only whether the ball is owned, not by whom: with an owner he enters
// kActRunWithBall even if the owner is somebody else. With a loose ball he first lines his
// movement up with his facing, because the motion may have turned him.
void end_a(MatchPlayer* p) {
  if (!somebody_owns_ball()) {
    p->move_angle = p->facing;
    if (is_active(p)) run_to_ball_after_challenge(p);
    else enter_state(p, kActMoveToTarget, kSubEntry);
  } else {
    enter_state(p, kActRunWithBall, kSubEntry);
  }
}
// Unlike end_a, a ball he touched last counts as his to follow even when it has an owner. The
// active player then goes to kActRunWithBall with a contact timer instead of getting a run target.
void end_b(MatchPlayer* p) {
  if (!last_toucher(p) && somebody_owns_ball()) {
    enter_state(p, kActRunWithBall, kSubEntry);
    return;
  }
  p->move_angle = p->facing;
  p->sub_state = kSubEntry;
  if (is_active(p)) {
    p->action_state = kActRunWithBall;
    p->contact_timer = static_cast<std::uint8_t>(st(8));
  } else {
    p->action_state = kActMoveToTarget;
  }
}
// Ending that does not look at the ball at all. It leaves move_angle alone, so a caller that wants
// it to follow the facing must set it first, as sub_lunge does.
void end_c(MatchPlayer* p, std::uint8_t inactive_state = 7) {
  if (is_active(p)) run_to_ball_after_challenge(p);
  else enter_state(p, inactive_state, kSubEntry);
}
void wait_d(MatchPlayer* p) {
  // A higher ability shortens the wait. At 80 percent the random 0 to 7, less 8, plus 16 gives 8
  // to 15, which fr then converts.
  p->wait_timer = static_cast<std::uint8_t>(fr(match_random_below(8) - pct(p, 84, 23, 20) / 10 + 16));
  p->sub_state = sub_code(ChallengeStep::kStopAndWait);
}
// Returns -1 for a ball at rest, which tells the callers to use their own default wait. The level
// indexes kLevelWait directly, so it must stay within 0 to 6.
std::int32_t level_wait(const MatchPlayer*) {
  return g_ball.m.speed != 0 ? fr(kLevelWait[match_level()]) : -1;
}

// Returns true when the sub-state ended the frame early (no common tail).
using SubState = bool (*)(MatchPlayer*, MatchPlayer&);

bool sub_poke(MatchPlayer* p, MatchPlayer&) {
  ball_contact_mode(p) = 0;
  challenge_contact_step(p, 0);
  if (player_knocked_down(p)) return true;
  if (motion_done(p)) {
    play_next_blended(p);
    end_a(p);
  }
  // Also runs when end_a has just changed the state, so the follow-on motion gets its first update
  // in this same frame.
  player_motion_update(p);
  return false;
}

bool sub_slide(MatchPlayer* p, MatchPlayer&) {
  // Comes on top of the 400 that player_state_12_update takes, so a sliding frame costs 700.
  change_player_stamina(p, -300);
  if (player_knocked_down(p)) return true;
  const std::uint16_t motion = motion_of(p);
  if (motion_frame_of(p) >= static_cast<float>(touch_frame(p))) {
    // Spreads 24576, three eighths of a full 65536 turn, over the motion's length less two: a
    // 26-frame motion turns 1024 a frame. Turning starts at the touch frame, so the frames before
    // it are not made up for.
    p->turn_step = static_cast<std::uint16_t>(24576 / frames_less_2(motion));
    turn_by_rate(p, -1);
  }
  player_motion_step(p);
  challenge_contact_step(p, 3);
  if (player_knocked_down(p)) return true;
  if (motion_done(p)) {
    play_next_blended(p);
    enter_state(p, kActRunWithBall, kSubEntry);
  }
  return false;
}

bool sub_close_down(MatchPlayer* p, MatchPlayer& o) {
  // 1, 2.
  if (try_start_receive_action(p, p->facing)) return false;
  // A reference into the player, so the speed aimed at carries over from frame to frame and the
  // steps below adjust last frame's value.
  std::int32_t& cs = challenge_speed(p);
  // 82944 is 288 squared. Closer than that, or when the view call returns false, he steers at the
  // ball's point zero frames ahead.
  if (!load_player_ball_view(p, p) || p->ball_dist_sq <= 82944) {
    // The meeting-point search: the ball's present predicted point.
    g_ball.sim.x = pred_x(0);
    g_ball.sim.z = pred_z(0);
    g_ball.target_frame = 0;
  }
  // 3-5.
  std::uint16_t G = static_cast<std::uint16_t>(
      turn_angle_toward(angle_to_point(p->x, p->z, g_ball.sim.x, g_ball.sim.z), p->move_angle, 2048));
  // Freezes the steering for this frame: the hold of 1 makes the code below reuse the last
  // wanted_angle and then count back to 0. The claim is updated only when the first test has not
  // already decided.
  if (ball_free_frames() <= static_cast<float>(st(2)) || !update_ball_claim(p)) facing_hold(p) = 1;
  bool goal_side = false;
  // Applies when he is not clearly nearer the ball than the opponent and already runs straight at
  // it. G has been taken by now, so moving the point does not bend this frame's heading; the flag
  // also lifts the speed cap below.
  if (somebody_owns_ball() && p->ball_dist_sq + 4096 >= o.ball_dist_sq && gap(p->move_angle, G) <= 16) {
    g_ball.sim.x += static_cast<float>(dir_step_x(o.goal_angle, 128));
    g_ball.sim.z += static_cast<float>(dir_step_z(o.goal_angle, 128));
    goal_side = true;
  }
  if (facing_hold(p) != 0) {
    G = p->wanted_angle;
    facing_hold(p) -= 1;
  } else {
    p->wanted_angle = G;
  }
  // 6. The speed aimed at.
  const std::uint32_t dS = dist_sq_to_opponent(p, o);
  const std::int32_t pp = pct(p, 88, 0, 50), po = pct(&o, 88, 0, 50);
  // 0xC400 is 224 squared. Within that range he aims for no less than the opponent's speed minus
  // 256, but a slower man may not match a fast runner: abilities of 60 against 75 cap him at the
  // opponent's speed less 15.
  if (dS <= 0xC400) {
    cs = std::max(cs, o.speed - 256);
    if (!goal_side && o.speed > pace_limit(p, 6400) && pp < po) cs = std::min(cs, o.speed + (pp - po));
  }
  // Replaces whatever the opponent's pace gave. He matches the ball's speed unless the ball is too
  // fast or more than 320 away (102400 is 320 squared), when he runs at his pace limit.
  if (last_toucher(p)) {
    cs = g_ball.m.speed;
    if (g_ball.m.speed > pace_limit(p, 6400) || p->ball_dist_sq > 102400) cs = pace_limit(p, 6400);
  }
  // 7. May he challenge?
  std::uint32_t H = o.ball_dist_sq;
  // The ability's tens digit buys slack on how much farther from the ball he may be than the
  // opponent. The slack is added to a squared distance, so it shrinks with range: at 75 percent it
  // is 56 with the opponent on the ball, but about 15 when he is 100 away.
  switch (pct(p, 84, 23, 20) / 10) {
    case 6: H += 2304; break;
    case 7: H += 3136; break;
    case 8: H += 4096; break;
    case 9: H += 5184; break;
    default: H += 1936; break;
  }
  // Decided from the positions before this frame's move, though it is read only when the motion
  // ends.
  const bool K = ball_free_frames() > static_cast<float>(st(12)) && ball_in_play() && !keeper_possession() &&
                 somebody_owns_ball() && contact_armed(p) != 0 && p->ball_dist_sq < H;
  // 8-10.
  const bool chase_frame = motion_frame_of(p) > 20.0f && ball_free_frames() >= static_cast<float>(st(16));
  // The heading error before any correction, used for both decisions below. Up to 40 he swings his
  // facing round and runs; from 41 to 48 he runs on without turning, unless a chase starts; above
  // 48 he brakes.
  const std::uint32_t turn = gap(p->facing, G);
  if (turn <= 40) {
    p->facing = static_cast<std::uint16_t>(
        turn_angle_toward_scaled(p->wanted_angle, p->facing, static_cast<std::uint32_t>(pct(p, 84, 23, 20) + 384)));
  } else if (chase_frame && start_ball_chase(p)) {
    return false;
  }
  if (turn > 48) {
    // Sheds 1024 a frame while above the upper limit, then settles on the lower one.
    p->speed = p->speed > pace_limit(p, 5376) ? p->speed - 1024 : pace_limit(p, 4352);
    if (turn > 96 && p->chase_timer == 0 && chase_frame && start_ball_chase(p)) return false;
    // Turning this hard at speed within 448 of the opponent (0x31000 is 448 squared) costs him his
    // balance.
    if (somebody_owns_ball() && p->speed > pace_limit(p, 5888) && dS <= 0x31000) {
      start_shoulder_stagger(p);
      flip_mirror(p);
      return false;
    }
  } else {
    approach_move_speed(p, cs, (accel_byte(p) - pct(p, 88, 21, 50) / 10 + 40) * 3 / 2);
    p->move_speed = std::max(p->move_speed, pace_limit(p, 6400));
    player_motion_step(p);
    p->move_angle = p->facing;
    // Re-armed on each frame he runs straight. The chase for errors above 96 needs this timer at
    // zero, so a sudden swing cannot trigger it at once.
    p->chase_timer = static_cast<std::uint8_t>(st(4));
    if (chase_frame && gap(p->facing, bearing_to(p, o)) >= 96 && start_ball_chase(p)) {
      // Entered after the chase has started, so with an owned ball the hunt has the last word on
      // the state.
      if (somebody_owns_ball()) enter_state(p, kActBallHunt, kSubEntry);
      return false;
    }
    if (!computer_player(p) && somebody_owns_ball() && (p->new_press_bits & kPadChallengePress)) {
      enter_state(p, kActFirstTimePlay, kSubEntry);
      return false;
    }
  }
  // 11.
  cs = std::max(cs, pace_limit(p, 5120));
  challenge_contact_step(p, 1);
  if (player_knocked_down(p)) return true;
  // Tested before the motion's end, so winning the ball in the contact step above takes precedence
  // over going into a wait.
  if (g_ball_play.ball_controller == p->id) {
    start_carrying_ball(p, 1);
  } else if (motion_done(p)) {
    start_motion(p, 692, 0);
    reblend(p, 6);
    ability_pct_a(p) = static_cast<std::uint8_t>(pct(p, 84, 16, 20));
    ability_pct_b(p) = static_cast<std::uint8_t>(pct(p, 88, 0, 50));
    // The box test reads the one definition by end: 1 - side is his own
    // penalty area, where he keeps hunting the ball.
    if (K || last_toucher(p) || second_covers_downed_first(p) || in_penalty_box(p, 1 - (p->side & 1))) {
      enter_state(p, kActBallHunt, kSubEntry);
    } else {
      p->wait_timer = static_cast<std::uint8_t>(fr(match_random_below(3) + 2));
      ball_contact_mode(p) = 2;
      p->move_angle = p->facing;
      p->sub_state = sub_code(ChallengeStep::kWait);
    }
  }
  return false;
}

bool sub_contact_motion(MatchPlayer* p, MatchPlayer&) {
  player_motion_step(p);
  // Sub-states 10 and 11 share this handler. Sub-state 10 goes straight on into running toward the
  // ball's point ahead; 11 plays its follow-on motion and chooses by who has the ball.
  const bool ten = p->sub_state == sub_code(ChallengeStep::kContactMotion);
  if (motion_done(p)) {
    if (ten) {
      turn_target(p) = angle_to_ball_point(p, st(10));
      if (MotionPlayer* mp = motion_player_of(*p)) set_motion_at_ratio(mp, 692, 8750);
      enter_state(p, kActRunWithBall, kSubEntry);
    } else {
      play_next(p);
      reblend(p, 4);
      if (!last_toucher(p) && somebody_owns_ball()) {
        ball_contact_mode(p) = 3;
        enter_state(p, kActStand, kSubEntry);
      } else if (ball_from_opponents(p) || !is_active(p)) {
        enter_state(p, kActRunWithBall, kSubEntry);
      } else {
        run_to_ball_after_challenge(p);
      }
    }
  }
  if (motion_frame_of(p) >= 2.0f) ball_contact_mode(p) = 3;
  return false;
}

bool sub_wait(MatchPlayer* p, MatchPlayer& o) {
  load_player_ball_view(p, p);
  if (p->wait_timer == 0) {
    // A weak level, or an opponent more than 512 away (0x40000 is 512 squared), reloads the timer
    // before leaving, so the computer player carries a fresh wait into the next state.
    if (computer_player(p) && (match_level() < 2 || dist_sq_to_opponent(p, o) > 0x40000)) {
      const std::int32_t w = level_wait(p);
      p->wait_timer = static_cast<std::uint8_t>(w >= 0 ? w : st(8));
    }
    enter_state(p, kActRunWithBall, kSubEntry);
  }
  // Comes last on purpose of order: if the ball can be received, that action can still replace the
  // state entered just above.
  try_start_receive_action(p, p->facing);
  return false;
}

bool sub_block(MatchPlayer* p, MatchPlayer&) {
  player_motion_update(p);
  challenge_contact_step(p, 2);
  if (player_knocked_down(p)) return true;
  // The chase may cut the block short once the motion allows it; otherwise the block is played to
  // its end.
  if (motion_interruptible(p) && start_ball_chase(p)) return false;
  if (!motion_done(p)) return false;
  play_next_blended(p);
  end_b(p);
  return false;
}

bool sub_block_turn(MatchPlayer* p, MatchPlayer& o) {
  turn_facing_to_wanted(p, p->turn_step);
  player_motion_update(p);
  const std::uint16_t motion = motion_of(p);
  // Motions 359 and 368 take no contact step here and use contact mode 3; the other blocks use
  // mode 0 and resolve contact of kind 2.
  const bool standing_block = motion == 359 || motion == 368;
  if (standing_block) {
    ball_contact_mode(p) = 3;
  } else {
    ball_contact_mode(p) = 0;
    challenge_contact_step(p, 2);
  }
  if (player_knocked_down(p)) return true;
  const bool dribbling = !is(motion_of(&o), {0, 111, 819});
  // Four frames after the key frame the block counts as played, and the standing blocks may be
  // given up for a chase.
  const float past_key = static_cast<float>(motion_key_frame(motion) + 4);
  if (motion == 359 && motion_frame_of(p) > past_key && gap(bearing_to(p, o), p->ball_angle) > 47 &&
      start_ball_chase(p))
    return true;
  if (!standing_block && dribbling && challenge_may_chase(p, &o) && start_ball_chase_when_free(p)) return false;
  if (standing_block && motion_frame_of(p) > past_key) {
    // Follows the opponent's current position. The turn itself is made at the top of the handler,
    // so this new aim shows from the next frame.
    p->wanted_angle = bearing_to(p, o);
    p->turn_step = 512;
    // Breaks off once the opponent is 288 or more from the stored target point, where the block no
    // longer stands in his way.
    if (squared_distance(o.x, o.z, p->target_x, p->target_z) > 82943 && start_ball_chase(p)) return true;
    if (o.speed > 2048 && gap(p->facing, p->wanted_angle) > 9 && gap(p->facing, o.move_angle) > 31 &&
        start_ball_chase(p))
      return true;
  }
  if (!motion_done(p)) return false;
  if (motion == 359) {
    // He keeps hunting an opponent who still owns the ball and has either got round him, within
    // 256 and more than 39 off his facing, or is playing motion 379.
    if (g_ball_play.ball_owner == o.id &&
        ((dist_sq_to_opponent(p, o) <= 0x10000 && gap(p->facing, bearing_to(p, o)) > 39) || motion_of(&o) == 379)) {
      play_next(p);
      reblend(p, 4);
      locomotion_mode(p) = 0;
      p->busy_frames = static_cast<std::uint8_t>(st(8));  // approach timer
      enter_state(p, kActBallHunt, kSubEntry);
      return true;
    }
    if (MotionPlayer* mp = motion_player_of(*p)) set_motion_at_ratio(mp, 692, 0);
  } else {
    play_next(p);
  }
  reblend(p, 4);
  if (!last_toucher(p) && somebody_owns_ball()) {
    ball_contact_mode(p) = 3;
    // Standing up with the ball well off his facing costs a turning wait; motion 765 is exempt and
    // goes straight to standing.
    if (motion != 765 && gap(p->facing, angle_to_ball_point(p, 0)) > 32) wait_d(p);
    else enter_state(p, kActStand, kSubEntry);
  } else if (ball_from_opponents(p)) {
    enter_state(p, kActRunWithBall, kSubEntry);
  } else {
    end_c(p, 1);
  }
  return false;
}

bool sub_poke_at_key(MatchPlayer* p, MatchPlayer&) {
  player_motion_update(p);
  const std::uint16_t motion = motion_of(p);
  const float frame = motion_frame_of(p);
  // Contact counts only within four frames of the key frame: with the key at 12, from frame 8 to
  // frame 16 inclusive.
  if (std::fabs(frame - static_cast<float>(motion_key_frame(motion))) <= 4.0f) challenge_contact_step(p, 0);
  if (player_knocked_down(p)) return true;
  if (is(motion, {556, 752, 794})) start_ball_chase_when_free(p);
  // True only on the frame that crosses 14, whatever the playback rate. At rate 1.5, frame 15
  // passes because the previous one was 13.5, while 16.5 does not.
  if (motion == 750 && frame >= 14.0f && frame - player_motion_rate(p) < 14.0f) {
    if (try_block_stumble(p)) return true;
    if (try_turn_after_block(p)) return true;
  }
  if (frame > 10.0f) ball_contact_mode(p) = 3;
  if (motion_done(p)) {
    play_next_blended(p);
    // A ball deflected, or poked away by him, is loose and worth following; otherwise he leaves
    // with contact mode 3.
    if (g_ball.state == kBallDeflected || (g_ball.state == kBallPokedAway && last_toucher(p))) {
      end_c(p);
    } else {
      ball_contact_mode(p) = 3;
      enter_state(p, kActRunWithBall, kSubEntry);
    }
  }
  return false;
}

bool sub_reaching_block(MatchPlayer* p, MatchPlayer& o) {
  const float frame = motion_frame_of(p);
  // For the first ten frames he turns toward the wanted angle; after that the motion's own turn
  // takes over, so turn_step is worked out again.
  if (frame <= 10.0f) {
    turn_facing_to_wanted(p, p->turn_step);
  } else {
    p->turn_step = turn_step_for_motion(p, 90);
    turn_by_rate(p, -1);
    if (frame > 18.0f && !last_toucher(p)) start_ball_chase(p);
  }
  challenge_contact_step(p, 6);
  if (player_knocked_down(p)) return true;
  player_motion_step(p);
  start_ball_action(p, 3);
  if (motion_of(p) == 788 && dist_sq_to_opponent(p, o) < 0x14400 && !player_is_busy(&o)) {
    try_body_check_reaction(p, &o);
    // The opponent gets the opposite mirror flag, so his reaction matches the side the challenge
    // came from.
    if (MotionPlayer* mp = motion_player_of(o)) mp->mirror = static_cast<std::uint8_t>(mirror_of(p) ^ 1);
  }
  if (motion_done(p)) {
    play_next_blended(p);
    turn_target(p) = p->move_angle;
    // A low byte of 255 means no state was stored to go back to, so the ordinary ending decides.
    if ((p->return_state & 0xff) == 255) end_b(p);
    else enter_return_state(p);
  }
  return false;
}

bool sub_stop_and_wait(MatchPlayer* p, MatchPlayer&) {
  std::uint16_t w = angle_to_ball_point(p, st(20));
  // The first frame starts the stopping turn and moves on to the turned sub-state, so the start
  // happens once; the rest of the handler still runs in that frame.
  if (p->sub_state == sub_code(ChallengeStep::kStopAndWait)) {
    turn_and_stop_motion(p, gap(w, p->ball_angle) < 96 ? w : p->ball_angle);
    p->sub_state = sub_code(ChallengeStep::kStopAndWaitTurned);
  }
  // When the ball's point ahead lies more than 95 away from its present direction, he faces the
  // ball where it is now.
  if (gap(w, p->ball_angle) > 95) w = p->ball_angle;
  if (turn_on_spot(p, w, 1) == 0) {
    stop_player_motion(p, 0);
  } else if ((somebody_owns_ball() && !ball_from_opponents(p)) || (gap(p->facing, w) <= 16 && p->ball_dist <= 288)) {
    // Ends the wait early, either because the ball is owned and not from the opponents, or because
    // he faces it within 288.
    p->wait_timer = 0;
  }
  if (p->wait_timer == 0) {
    if (computer_player(p)) {
      const std::int32_t lw = level_wait(p);
      p->wait_timer = static_cast<std::uint8_t>(lw >= 0 ? lw : st(2));
    }
    enter_state(p, kActStand, kSubEntry);
  }
  try_start_receive_action(p, w);
  return false;
}

bool sub_slide_like(MatchPlayer* p, MatchPlayer& o) {
  ball_contact_mode(p) = 0;
  const std::uint16_t motion = motion_of(p);
  if (motion == 768 || motion == 769) {
    if (motion_interruptible(p) && gap(p->ball_angle, bearing_to(p, o)) > 31 && start_ball_chase(p)) return true;
    player_motion_step(p);
  }
  // Saved before the contact step, so the choice below between waiting and running rests on where
  // the ball was before the contact.
  const std::uint16_t ball_angle_at_entry = p->ball_angle;
  challenge_contact_step(p, 3);
  if (player_knocked_down(p)) return true;
  if (motion_done(p)) {
    start_motion(p, 0, 0);
    reblend(p, 4);
    if (!last_toucher(p) && ball_from_opponents(p)) {
      ball_contact_mode(p) = 3;
      if (gap(p->facing, ball_angle_at_entry) > 32) wait_d(p);
      else enter_state(p, kActRunWithBall, kSubEntry);
    } else {
      end_c(p);
    }
  }
  return false;
}

bool sub_lunge(MatchPlayer* p, MatchPlayer&) {
  ball_contact_mode(p) = 0;
  challenge_contact_step(p, 4);
  if (player_knocked_down(p)) return true;
  player_motion_update(p);
  if (motion_done(p)) {
    play_next_blended(p);
    if (last_toucher(p)) {
      p->move_angle = p->facing;
      run_to_ball_after_challenge(p);
    } else {
      ball_contact_mode(p) = 3;
      // A missed lunge costs far more than wait_d: at 80 percent it is 32 to 43 before fr, against
      // 8 to 15 there.
      p->wait_timer = static_cast<std::uint8_t>(fr(match_random_below(12) - pct(p, 84, 23, 20) / 5 + 48));
      p->sub_state = sub_code(ChallengeStep::kStopAndWait);
    }
  }
  return false;
}

bool sub_block_arriving(MatchPlayer* p, MatchPlayer&) {
  const bool standing = p->sub_state == sub_code(ChallengeStep::kBlockArriving);
  // The standing variant keeps its facing and may leave for a free ball; the other turns toward
  // wanted_angle and plays to its end.
  if (!standing) turn_facing_to_wanted(p, p->turn_step);
  player_motion_update(p);
  ball_contact_mode(p) = 3;
  if (standing && start_ball_chase_when_free(p)) return false;
  if (motion_done(p)) {
    play_next_blended(p);
    if (!last_toucher(p) && somebody_owns_ball() && ball_from_opponents(p)) enter_state(p, standing ? 7 : 1, kSubEntry);
    else end_c(p);
  }
  // No knocked-down test is needed after this, since returning false lets player_state_12_update
  // make it before the tail.
  tackle_contact_step(p);
  return false;
}

bool sub_turn_after_block(MatchPlayer* p, MatchPlayer&) {
  turn_facing_to_wanted(p, p->turn_step);
  player_motion_step(p);
  load_player_ball_view(p, p);
  update_active_pair(p);
  if (motion_done(p)) {
    play_next_blended(p);
    enter_state(p, kActRunWithBall, kSubEntry);
  }
  return false;
}

bool sub_under_pressure(MatchPlayer* p, MatchPlayer& o) {
  load_player_ball_view(p, p);
  p->wanted_angle = angle_to_point(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
  // The two sub-states differ in what he is steered by: the ball's point at his pace limit, or the
  // opponent's facing at his own present speed.
  const bool held = p->sub_state == sub_code(ChallengeStep::kUnderPressure)
                        ? carrier_speed_under_pressure(p, p->wanted_angle, pace_limit(p, 6400)) != 0
                        : carrier_speed_under_pressure(p, o.facing, p->speed) != 0;
  if (!held) enter_state(p, kActRunWithBall, kSubEntry);
  return false;
}

bool sub_chase_hand_off(MatchPlayer* p, MatchPlayer&) {
  change_player_stamina(p, -300);
  turn_by_rate(p, -1);
  player_motion_step(p);
  if (motion_done(p)) {
    play_next_blended(p);
    enter_state(p, kActRunWithBall, kSubEntry);
    return false;
  }
  const float frame = motion_frame_of(p);
  // Passes once, as the motion crosses frame 28. If a test below fails, there is no second try and
  // the motion simply plays out.
  if (frame >= 28.0f && frame - player_motion_rate(p) < 28.0f) {
    MatchPlayer* e = opposing_active_player(p);
    if (!e) return false;
    const BoneWorldPosition hand = figure_bone_position(*p, mirror_of(p) ? 14 : 15);
    if (gap(angle_to_point(hand.x, hand.z, e->x, e->z), bearing_to(p, *e)) > 31) return false;
    const std::uint32_t q = squared_distance(e->x, e->z, hand.x, hand.z);
    // Distance from the hand to the opponent decides: under 96 nothing changes, from 96 to below
    // 256 he goes into the pressing sub-state, and beyond that he gives up and runs on.
    if (q < 9216) return false;
    if (q < 0x10000) {
      start_motion(p, 40, 4);
      p->wanted_angle = p->facing;
      flip_mirror(p);
      challenge_target(p) = e->id;
      reblend(p, 6);
      p->sub_state = sub_code(ChallengeStep::kUnderPressure);
    } else {
      play_next(p);
      reblend(p, 8);
      enter_state(p, kActRunWithBall, kSubEntry);
    }
  }
  return false;
}

bool sub_turn_motion(MatchPlayer* p, MatchPlayer&) {
  // Total turns for sub-states 203, 204 and 205: 110, 150 and 180 degrees of a 65536 circle. For
  // the last, a 34-frame motion gives 32768 / 32 = 1024 a frame.
  static constexpr float kTurns[] = {20024.889f, 27306.666f, 32768.0f};
  const int i = p->sub_state - 203;
  p->turn_step =
      static_cast<std::uint16_t>(static_cast<std::int32_t>(kTurns[i] / static_cast<float>(frames_less_2(motion_of(p)))));
  if (start_ball_chase_when_free(p)) return true;
  if (motion_done(p)) {
    play_next_blended(p);
    enter_state(p, kActMoveToTarget, kSubEntry);
    return true;
  }
  // The half turn goes round the opposite way from the other two.
  turn_by_rate(p, i == 2 ? -1 : 1);
  player_motion_step(p);
  tackle_contact_step(p);
  return true;
}

bool sub_poke_or_slide(MatchPlayer* p, MatchPlayer&) {
  ball_contact_mode(p) = 0;
  // Motion 928 resolves contact as a slide, of the same kind as sub_slide; the others do so as a
  // poke.
  challenge_contact_step(p, motion_of(p) == 928 ? 3 : 0);
  if (player_knocked_down(p) || start_ball_chase_when_free(p)) return true;
  if (motion_done(p)) {
    play_next_blended(p);
    end_a(p);
  }
  player_motion_update(p);
  return false;
}

bool sub_motion_steps(MatchPlayer* p, MatchPlayer&) {
  if (p->sub_state == sub_code(ChallengeStep::kMotionSteps)) {
    turn_by_rate(p, 1);
    if (motion_frame_of(p) >= 8.0f) {
      const MotionRecord* r = motion_record(motion_of(p));
      // From frame 8 the motion's own travel speed drives him; a motion without a record leaves
      // him standing at speed 0.
      p->move_speed = r ? record_travel_speed(r) : 0;
    }
  }
  player_motion_step(p);
  if (motion_done(p)) {
    play_next_blended(p);
    enter_state(p, kActRunWithBall, kSubEntry);
  }
  return false;
}

bool sub_hold_off(MatchPlayer* p, MatchPlayer&) {
  if (dist_sq_to_opposing_active(p) > 82944 && motion_done(p)) start_motion(p, 692, 0);
  MatchPlayer* e = opposing_active_player(p);
  if (!e) return false;
  if (motion_of(e) == 757) {
    e->facing = static_cast<std::uint16_t>(turn_angle_toward_scaled(g_ball.m.direction, e->facing, 2048));
    e->move_angle = e->facing;
  }
  if (dist_sq_to_opponent(p, *e) <= 0xC400) {
    // Writes to the opponent, not to the player: within 224 he is kept slower than the man holding
    // him off. At speed 6000 with abilities of 80 against 70, the opponent is held to 5940.
    const std::int32_t F = p->speed + pct(e, 88, 0, 50) - pct(p, 88, 0, 50) - 50;
    if (F < e->speed) e->speed = F;
  }
  return false;
}

// Sub-states whose entries are not built: play the motion out, then the
// off-ball move.
bool sub_play_out(MatchPlayer* p, MatchPlayer&) {
  player_motion_step(p);
  if (motion_done(p)) {
    start_motion(p, 0, 0);
    enter_state(p, kActMoveToTarget, kSubEntry);
  }
  return false;
}

// Never returns null, so the caller can call the result at once; a sub-state not listed plays its
// motion out and leaves.
SubState sub_state_handler(std::uint16_t sub) {
  switch (sub) {
    case 0: return sub_poke;
    case 1: return sub_slide;
    case 8: return sub_close_down;
    case 10: case 11: return sub_contact_motion;
    case 17: return sub_wait;
    case 18: return sub_block;
    case 32: return sub_block_turn;
    case 36: return sub_poke_at_key;
    case 40: return sub_reaching_block;
    case 48: case 49: return sub_stop_and_wait;
    case 64: return sub_slide_like;
    case 96: return sub_lunge;
    case 144: case 160: return sub_block_arriving;
    case 198: return sub_turn_after_block;
    case 199: case 202: return sub_under_pressure;
    case 201: return sub_chase_hand_off;
    case 203: case 204: case 205: return sub_turn_motion;
    case 206: return sub_poke_or_slide;
    case 207: case 208: return sub_motion_steps;
    case 224: return sub_hold_off;
    default: return sub_play_out;
  }
}

}  // namespace

bool player_knocked_down(const MatchPlayer* p) { return p->action_state == kActContactReaction || p->action_state == kActContactFall; }

bool challenge_may_chase(const MatchPlayer* p, const MatchPlayer*) {
  if (p->contact_mark != 0) return false;
  // Ability shortens the time the ball must be free: at 80 percent it is fr(17). Facing the ball
  // closely enough passes without that wait.
  return ball_free_frames() >= static_cast<float>(fr(25 - pct(p, 84, 23, 20) / 10)) || gap(p->facing, p->ball_angle) <= 56;
}

bool try_turn_after_block(MatchPlayer* p) {
  // A loose ball must come within 512 for the turn to be worth it; an owned ball skips this
  // distance test.
  if (!somebody_owns_ball() &&
      squared_distance(p->x, p->z, pred_x(st(10)), pred_z(st(10))) > 0x3FFFF)
    return false;
  const int mirror = mirror_of(p);
  // The two bones swap with the mirror flag, so the line from rear to front keeps its meaning on
  // either side.
  const BoneWorldPosition rear = figure_bone_position(*p, mirror ? 13 : 12);
  const BoneWorldPosition front = figure_bone_position(*p, mirror ? 12 : 13);
  const std::uint16_t feet = angle_to_point(rear.x, rear.z, front.x, front.z);
  const std::uint16_t to_ball = angle_to_point(front.x, front.z, pred_x(st(8)), pred_z(st(8)));
  const std::uint32_t dist = angle_distance(feet, to_ball);
  const int side = static_cast<std::uint16_t>(to_ball - feet) <= 0x8000 ? 1 : 0;
  // The turn motion goes to one side, given by the mirror flag, so a ball on the other side is
  // refused, as is a turn under 8192 (45 degrees).
  if (side != mirror || dist < 8192) return false;
  if (motion_of(p) == 768) p->facing = turned(p->facing, mirror ? static_cast<std::int32_t>(dist) : -static_cast<std::int32_t>(dist));
  start_motion(p, 751, 0);
  // The wanted turn is capped at 30037, about 165 degrees, while turn_step below is taken from the
  // uncapped angle.
  const std::int32_t t = static_cast<std::int32_t>(std::min<std::uint32_t>(dist, 30037));
  p->wanted_angle = turned(p->facing, mirror ? t : -t);
  p->sub_state = sub_code(ChallengeStep::kTurnAfterBlock);
  p->turn_step = static_cast<std::uint16_t>(static_cast<std::int32_t>(dist) / frames_less_2(751));
  return true;
}

bool try_block_stumble(MatchPlayer* p) {
  const std::uint16_t motion = motion_of(p);
  const std::uint8_t cls = motion_class_byte(motion);
  // Needs a motion of class 30 or 31 that has reached its key frame; an earlier call fails without
  // changing anything.
  if ((cls != 30 && cls != 31) || motion_frame_of(p) < static_cast<float>(motion_key_frame(motion))) return false;
  MatchPlayer& o = challenged_opponent(p);
  if (dist_sq_to_opponent(p, o) >= 0x40000 || gap(p->facing, bearing_to(p, o)) >= 56) return false;
  const int mirror = mirror_of(p);
  // The opponent must be on the side the mirror flag stands for, since the stumble motion plays to
  // that side.
  if ((static_cast<std::uint16_t>(bearing_to(p, o) - p->facing) <= 0x8000 ? 1 : 0) != mirror) return false;
  const BoneWorldPosition foot = figure_bone_position(*p, mirror ? 12 : 13);
  if (gap(angle_to_point(foot.x, foot.z, pred_x(st(10)), pred_z(st(10))), p->facing) > 40) return false;
  if (motion == 750) p->facing = turned(p->facing, mirror ? 5461 : -5461);
  start_motion(p, 358, 4);
  p->turn_step = turn_step_for_motion(p, 15);
  p->facing = turned(p->facing, (mirror ? -4 : 4) * static_cast<std::int16_t>(p->turn_step));
  reblend(p, 4);
  player_motion_step(p);
  enter_state(p, kActContactReaction, sub_code(ContactReactionStep::kStumble));
  return true;
}

void player_state_12_update(MatchPlayer* p) {
  set_head_look_mode(p, 1);
  change_player_stamina(p, -400);
  // The stop-and-wait turns on the spot, which writes the turn's end
  // direction into the word that otherwise names the challenged opponent;
  // it never reads the opponent, so it is not looked up there.
  const bool stop_and_wait = p->sub_state == sub_code(ChallengeStep::kStopAndWait) || p->sub_state == sub_code(ChallengeStep::kStopAndWaitTurned);
  // Binding the player himself merely gives the reference something valid to name; the handler for
  // these two sub-states ignores it.
  MatchPlayer& o = stop_and_wait ? *p : challenged_opponent(p);
  if (sub_state_handler(p->sub_state)(p, o)) return;
  if (player_knocked_down(p)) return;
  p->run_base_angle = p->move_angle;
  const std::uint16_t bstate = g_ball.state;
  // Ball states 3, 4 and 11 refresh the pair for any active player, but 15 does so only if he
  // touched the ball last.
  if (is_active(p) && (bstate == 3 || bstate == 4 || bstate == 11 || (bstate == 15 && last_toucher(p)))) {
    load_player_ball_view(p, p);
    update_active_pair(p);
  }
}
