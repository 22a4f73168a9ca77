// Action state 24: easing off.
//
// Most action states end here (sub-state 0) when their action ends or is
// abandoned; a few callers enter a later sub-state directly. The steps:
//   0      entry: let go of the ball, choose how to slow down
//   1      jog on in motion 704 (may burst onto the ball)
//   2      stop with the carrying step and turn toward the ball
//   3      stop with motion 36
//   4      jog on in motion 704, then the slowing motion 709
//   5      brake to a stand
//   6      run into the goal net, then turn about (motion 913)
//   7      give way to the player who has just touched the ball
//   8      walk on toward the facing
//   9      out of play: play out the slowing motion 18
//   16/17  stop turning toward the ball / keeping the facing
//   18     stand, then hand back
//   19     turn toward the ball's coming point, then hand back by situation
//   20     lean into the goal net (motion 362), then walk back
//   32     finish the motion, then stand
//   48     back off from the ball while facing it
//   80     stand and turn toward the ball
// Every step that does not end the frame runs the common tail, which hands a
// player who is free again back to a chase (action state 1 or 27) and lets
// the active pair re-decide.
//
// The movement steps (slowing, the approach speed, the stop, the turn on the
// spot) are those of the movement code; the scene hand-overs are left to
// their owners.
#include "match/core/action_steps.h"
#include "match/actions/off_ball/easing_off.h"

#include <cmath>

#include "match/actions/off_ball/off_ball_states.h"
#include "match/actions/off_ball/off_ball_fields.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/shared/stopping.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/mode5_queries.h"
#include "match/core/net_cloth.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/keeper/keeper_states.h"
#include "match/motion/head_look.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/core/team_data.h"

namespace {

constexpr std::uint16_t kJogMotion = 704;
constexpr std::uint16_t kSlowingMotion = 709;
constexpr std::uint16_t kStopMotion = 36;
constexpr std::uint16_t kOutOfPlaySlowing = 18;
constexpr std::uint16_t kStandMotion = 0;
constexpr std::uint16_t kRecoverMotion = 706;
constexpr std::uint16_t kBackOffMotion = 908;
constexpr std::uint16_t kNetMotion = 362;
constexpr std::uint16_t kTurnAboutMotion = 913;
// Hands, a knee and the chest, in the order they meet the net.
constexpr int kNetBodyParts[4] = {16, 7, 21, 2};
// The distances here are kept squared so they compare directly with ball_dist_sq and dist_sq,
// without a square root.
constexpr std::uint32_t kNearBallSq = 147456;     // 384 squared
constexpr std::uint32_t kJogBallSq = 589824;      // 768 squared
constexpr std::uint32_t kCloseBallSq = 262144;    // 512 squared
constexpr std::uint32_t kTurnBallSq = 102400;     // 320 squared
constexpr std::uint32_t kKeeperNearSq = 65536;    // 256 squared
constexpr std::uint32_t kGiveWaySq = 409600;      // 640 squared
constexpr std::uint32_t kLookKeeperSq = 147456;   // 384 squared
constexpr std::uint32_t kBargeSq = 50176;         // 224 squared
// Taken off the speed per call in full by the hard stops (sub-states 2, 5, 6). The slowing motions
// of 4 and 9 use a quarter of it, 256.
constexpr std::int32_t kSpeedStep = 1024;

using action_local::st;
using action_local::fr;
float bff() { return g_loose_ball.frames_since_touch; }
using action_local::fps;
using action_local::mp_of;
bool in_play() { return get_game_state(1) == kSituationOpenPlay; }
bool keeper_possession() { return g_ball_play.keeper_ball_flag != 0; }
bool ball_from_opponents(const MatchPlayer* p) { return g_ball_play.out_of_possession[p->team & 1] != 0; }
using off_ball_fields::pp;

using action_local::motion_done;
using action_local::motion_of;
using action_local::start_motion;
// Changes just the two state fields. Timer, motion and speed carry over, so a caller that needs a
// fresh wait_timer must set it itself.
void enter(MatchPlayer* p, std::uint8_t state, std::uint16_t sub) {
  p->action_state = state;
  p->sub_state = sub;
}

// 7-bit ability field of the squad word at byte w: the words from byte 84
// on are the ten ability words, then the base words.
std::uint32_t ability(const MatchPlayer* p, int byte, int bit) {
  return squad_ability(squad_player_of(*p), ability_word_at_byte(byte), bit);
}

// A side without an active player yields id 1 instead of kNoPlayer, because common_tail passes the
// result straight to player_by_id.
std::uint8_t side_active(int side) {
  const std::uint8_t a = g_active_player_pair[side & 1].active;
  return a == kNoPlayer ? 1 : a;
}

std::uint8_t last_toucher() { return g_ball_play.touch_ids[0]; }

// The casts drop the fraction toward zero before the strict comparisons, so a point exactly on a
// line counts as outside.
bool inside_lines(float x, float z) {
  return static_cast<std::int32_t>(x) > -kGoalLineX && static_cast<std::int32_t>(x) < kGoalLineX &&
         static_cast<std::int32_t>(z) > -kInnerTouchZ && static_cast<std::int32_t>(z) < kInnerTouchZ;
}

// kTail lets common_tail run after the step. kEnd skips it, so for that frame there is no chase
// check, no barge, no new target position and no update of the active pair.
enum class Step { kTail, kEnd };

// Hand-back by situation with sub-state 0, after a stop (sub-states 2, 19).
void hand_back_by_situation(MatchPlayer* p, std::uint8_t in_play_state) {
  switch (get_game_state(1)) {
    case kSituationOpenPlay:
      // State 0 takes over whatever motion is still playing, so a blend is requested unless he is
      // already in the standing motion.
      if (in_play_state == 0 && motion_of(p) != kStandMotion) reblend(p, 4);
      enter(p, in_play_state, 0);
      break;
    case 3:
      enter(p, 7, 0);
      break;
    case kSituationGoal:
      enter(p, 51, 0);
      break;
    case 10:
      enter(p, 46, 0);
      break;
    default:
      enter(p, 0, 0);
      break;
  }
}

Step sub_0(MatchPlayer* p, std::uint32_t bd) {
  // As controller he plays the ball away along his facing with his own speed plus 1024 (running at
  // 3000 gives 4024). An owner who is not the controller merely gives up ownership, without a
  // kick.
  if (g_ball_play.ball_controller == p->id) {
    kick_ball(p, p->facing, p->speed + 1024, 0);
    post_rule_event_6();
  } else if (g_ball_play.ball_owner == p->id) {
    g_ball_play.ball_owner = 0;
  }
  // A ball within 384 that nobody has touched for st(8) frames is not worth easing off from, so he
  // goes to state 7 at once. Because the action state has changed, the tail's chase block is
  // skipped.
  if (in_play() && bff() >= static_cast<float>(st(8)) && !keeper_possession() && bd < kNearBallSq) {
    enter(p, 7, 0);
    return Step::kTail;
  }
  // The running stops below suit a player who travels roughly where he faces. With a wider gap he
  // falls through to the choice by motion and speed.
  if (angle_gap(p->facing, p->move_angle) <= 32) {
    if (p->speed >= p->carry_top_speed && keeper_possession()) {
      start_motion(p, kStopMotion, 0);
      reblend(p, 4);
      p->move_speed = p->speed;
      p->sub_state = sub_code(EaseOffStep::kStopMotion);
      return Step::kTail;
    }
    // Motion 709 is started here directly, so sub_4 finds a motion other than 704, skips its
    // jogging half and goes straight to the slowing half. Out of play, motion 18 with sub_9 does
    // the same job.
    if (p->speed > pace_cap(p, 6912)) {
      if (in_play()) {
        start_motion(p, kSlowingMotion, 0);
        if (MotionPlayer* mp = mp_of(p)) set_motion_speed(mp, match_random_spread(8));
        p->sub_state = sub_code(EaseOffStep::kSlowing);
      } else {
        start_motion(p, kOutOfPlaySlowing, 4);
        p->sub_state = sub_code(EaseOffStep::kSlowingOutOfPlay);
      }
      p->move_speed = p->speed;
      reblend(p, 4);
      return Step::kTail;
    }
  }
  const std::uint16_t m = motion_of(p);
  // These motions cannot lead into the jog. The first group goes to the stop toward the ball,
  // while 188 and 189 are stopped here and go to the stand. Both return kEnd, so the new sub-state
  // begins next frame without a tail in this one.
  switch (m) {
    case 0: case 106: case 193: case 274: case 276: case 295: case 296: case 297: case 299: case 300:
    case 421: case 422: case 711: case 908: case 915:
      p->sub_state = sub_code(EaseOffStep::kStopFacingBall);
      return Step::kEnd;
    case 188: case 189:
      stop_player_motion(p, 0);
      p->sub_state = sub_code(EaseOffStep::kStand);
      return Step::kEnd;
    default:
      break;
  }
  const MotionRecord* rec = motion_record(m);
  const std::uint8_t cls = rec ? rec->bytes[motion_field::kActionClass] : 0;
  // The integer division makes this true for action classes 2 and 3. A motion without a record
  // counts as class 0 and does not match.
  if (cls / 2 == 1 || angle_gap(p->facing, p->move_angle) >= 64 || p->speed < 3840) {
    p->sub_state = sub_code(EaseOffStep::kStopFacingBall);
    return Step::kEnd;
  }
  // Speed is at least 3840 and the gap below 64 by now. A gap of 33 to 63, or a goal situation,
  // still means a stop, but this time the common tail runs.
  if (get_game_state(1) == kSituationGoal || angle_gap(p->facing, p->move_angle) > 32) {
    p->sub_state = sub_code(EaseOffStep::kStopFacingBall);
    return Step::kTail;
  }
  // A higher rating shortens the jog. With r = 60 the sum is 16 - 6 plus 0 to 3, so 10 to 13
  // before fr() converts it to the frame rate.
  const std::int32_t r = static_cast<std::int32_t>(rescale_percent(ability(p, 84, 23), 20));
  p->wait_timer = static_cast<std::uint8_t>(fr(16 - r / 10 + match_random_below(4)));
  if (m != kJogMotion) {
    // The current frame number is handed over with the new motion so that the stride goes on from
    // the same phase instead of starting again.
    if (MotionPlayer* mp = mp_of(p)) change_motion_blended(mp, kJogMotion, mp->frame);
    reblend(p, 8);
  }
  p->sub_state = sub_code(EaseOffStep::kJogOut);
  return Step::kTail;  // sub-state 1 runs in this frame (below)
}

Step sub_1(MatchPlayer* p, std::uint16_t ba, std::uint32_t bd) {
  if (MotionPlayer* mp = mp_of(p)) wrap_motion_end(mp);
  // This must come first: when it succeeds it has set sub-state 7 and its own timer, which the
  // choices below would overwrite.
  if (give_way_to_last_toucher(p)) return Step::kTail;
  // His position st(32) steps ahead at the present velocity. Testing this point as well as the
  // ball's predicted x makes him stop before he has run over a line.
  const float e32 = static_cast<float>(st(32));
  const float ax = p->x + p->vx * e32, az = p->z + p->vz * e32;
  const bool points_inside = in_play() && static_cast<std::int32_t>(std::abs(g_ball.prediction.x[0])) <= kGoalLineX &&
                             static_cast<std::int32_t>(std::abs(ax)) <= kGoalLineX &&
                             static_cast<std::int32_t>(std::abs(az)) <= kTouchLineZ;
  (void)bd;
  (void)ba;
  if (points_inside) {
    // Nothing is decided while the timer runs. After that, an opponent's ball counts if its x,
    // negated for side 1, is below 4096: for side 0, x = 3000 sends him to state 1 and x = 5000
    // does not. A touch more recent than st(11) frames postpones the choice.
    if (p->wait_timer != 0) {
    } else if (ball_from_opponents(p) && g_ball_play.ball_owner != 0 &&
               static_cast<float>(p->side == 0 ? 1 : -1) * g_ball.m.x < 4096.0f) {
      enter(p, 1, 0);
    } else if (bff() < static_cast<float>(st(11))) {
    } else {
      // The timer is zero here, so this gives the next sub-state 16 to 23 units, converted by
      // fr(). If pp(p) is below fr(20), the rated chance or a one-in-three draw selects the stop,
      // otherwise the turn to the ball.
      p->wait_timer = static_cast<std::uint8_t>(p->wait_timer + fr(16 + match_random_below(8)));
      if (pp(p) >= fr(20)) p->sub_state = sub_code(EaseOffStep::kTurnToBall);
      else if (match_random_chance(static_cast<std::int32_t>(rescale_percent(ability(p, 84, 23), 20))) ||
               match_random_below(3) == 0)
        p->sub_state = sub_code(EaseOffStep::kStopFacingBall);
      else p->sub_state = sub_code(EaseOffStep::kTurnToBall);
    }
  } else {
    p->wait_timer = static_cast<std::uint8_t>(p->wait_timer + fr(16 + match_random_below(8)));
    p->sub_state = sub_code(EaseOffStep::kStopFacingBall);
  }
  p->move_angle = p->facing;
  // Runs after every choice above, so he keeps moving along his facing in the frame in which the
  // sub-state or state changes.
  approach_speed(p, pace_cap(p, 5376), 24);
  return Step::kTail;
}

Step sub_2(MatchPlayer* p, std::uint16_t ba) {
  reduce_player_speed(p, kSpeedStep);
  const std::uint16_t a = get_game_state(1) == 10 ? p->facing : ba;
  const std::uint16_t m = motion_of(p);
  // Shortly after a touch, with the ball unowned, a player still moving jogs on along his facing
  // instead of turning on the spot. He stays in this sub-state, so the test is repeated next
  // frame.
  if (bff() < static_cast<float>(st(24)) && g_ball_play.ball_owner == 0 && p->speed != 0 && m != 0 && m != 274 &&
      m != 447 && m != 897) {
    if (MotionPlayer* mp = mp_of(p)) change_motion_blended(mp, kJogMotion, mp->frame);
    p->move_angle = p->facing;
  } else if (in_play()) {
    turn_on_spot(p, a, 1);
  }
  if (p->wait_timer == 0) {
    if (!in_play() && get_game_state(1) != kSituationGoal && get_game_state(1) != 10) {
      // An outfield player who still has speed inside the lines runs it out for half of fps()
      // frames instead of being cut to state 0. Keepers, slow players and those beyond a line go
      // to state 0 directly.
      if (std::abs(p->x) <= kGoalLineX && std::abs(p->z) <= kTouchLineZ && p->speed >= 1024 && p->role != kKeeperRole) {
        p->sub_state = sub_code(EaseOffStep::kCoastOut);
        p->wait_timer = static_cast<std::uint8_t>(fps() / 2);
      } else {
        enter(p, 0, 0);
      }
    } else {
      hand_back_by_situation(p, 0);
    }
  }
  return Step::kTail;
}

Step sub_3(MatchPlayer* p) {
  if (motion_done(p)) {
    // The stand lasts between half of fps() and just under one and a half times it: at 60 frames a
    // second, 30 to 89 frames. The random part keeps players from all moving off together.
    p->wait_timer = static_cast<std::uint8_t>(match_random_below(fps()) + fps() / 2);
    p->speed = 0;
    start_motion(p, kStandMotion, 0);
    reblend(p, 4);
    p->sub_state = sub_code(EaseOffStep::kStandAfterStop);
  }
  if (!keeper_possession() && g_ball_play.ball_owner != 0 && ball_from_opponents(p)) start_ball_chase(p);
  return Step::kTail;
}

Step sub_4(MatchPlayer* p) {
  // The motion number tells the two halves of this sub-state apart. Starting 709 below leaves the
  // sub-state alone, and the next frame takes the slowing half because the motion is no longer
  // 704.
  if (motion_of(p) == kJogMotion) {
    const std::int32_t r = acceleration_rating(*p);
    // The rating lowers the last argument: r = 80 gives pp(p) + 20, r = 50 gives pp(p) + 23.
    approach_speed(p, pace_cap(p, 4864), pp(p) + 28 - r / 10);
    if (p->wait_timer == 0 || std::abs(g_ball.prediction.x[0]) > kGoalLineX || std::abs(p->x) > kGoalLineX ||
        std::abs(p->z) > kNearTouchZ) {
      start_motion(p, kSlowingMotion, 0);
      if (MotionPlayer* mp = mp_of(p)) set_motion_speed(mp, match_random_spread(8));
      p->move_speed = p->speed;
    }
    return Step::kTail;
  }
  reduce_player_speed(p, kSpeedStep / 4);
  if (motion_done(p)) {
    if (MotionPlayer* mp = mp_of(p)) play_next_motion(mp);
    p->wait_timer = static_cast<std::uint8_t>(fps());
    p->sub_state = sub_code(EaseOffStep::kCoastOut);
  }
  return Step::kTail;
}

Step sub_5(MatchPlayer* p) {
  reduce_player_speed(p, kSpeedStep);
  if (p->speed < 1024) {
    start_motion(p, kStandMotion, 0);
    enter(p, 0, 0);
  }
  return Step::kTail;
}

// Sub-state 6: carried on into the net; once the motion is over he turns
// about and walks back.
Step sub_6(MatchPlayer* p) {
  // The net is pushed at his current position before the motion test, so the last frame of the run
  // still moves it.
  push_goal_net_at(p->x, -384.0f, p->z);
  if (motion_done(p)) {
    start_motion(p, kTurnAboutMotion, 0);
    reblend(p, 8);
    enter(p, kActWalkToRestart, sub_code(WalkToRestartStep::kBackFromNet));
  } else {
    reduce_player_speed(p, kSpeedStep);
  }
  return Step::kEnd;
}

// Sub-state 20: leaning into the net in motion 362, then the walk back.
Step sub_20(MatchPlayer* p) {
  // Must precede play_next_motion, since press_net_with_body does nothing once the motion is no
  // longer 362.
  press_net_with_body(p);
  if (motion_done(p)) {
    if (MotionPlayer* mp = mp_of(p)) play_next_motion(mp);
    reblend(p, 8);
    enter(p, kActWalkToRestart, sub_code(WalkToRestartStep::kBackFromNet));
  } else {
    player_motion_step(p);
  }
  return Step::kEnd;
}

Step sub_7(MatchPlayer* p, std::uint16_t ba, std::uint32_t bd) {
  set_head_look_mode(p, 1);
  if (MotionPlayer* mp = mp_of(p)) set_motion_speed(mp, match_random_spread(40));
  // Too fast to turn on the spot, he takes the stop motion first. The second test matters when
  // carry_top_speed is 0, as any speed would then pass the first.
  if (p->speed >= p->carry_top_speed && p->carry_top_speed > 0) {
    start_motion(p, kStopMotion, 4);
    reblend(p, 4);
    p->move_speed = p->speed;
    p->sub_state = sub_code(EaseOffStep::kStopMotion);
    return Step::kTail;
  }
  p->wanted_angle = ba;
  turn_on_spot(p, ba, 1);
  const MatchPlayer& g = player_by_id(first_id_of_side(p->side));
  // While his own keeper is coming out within 256 of him he holds here. This stands before the
  // timer test, so even an expired timer does not release him.
  if (g.action_state == kActKeeperComeOut && p->dist_sq[g.id] <= kKeeperNearSq) return Step::kEnd;
  if (p->wait_timer == 0) {
    enter(p, 7, 0);
    return Step::kTail;
  }
  // After a deflection off g, he goes for the ball if he is nearer to it than g and g is in
  // neither of the two keeper states named here.
  if (g_ball.state == kBallDeflected && last_toucher() == g.id && g.action_state != kActKeeperPosition && g.action_state != kActKeeperComeOut &&
      bd < g.ball_dist_sq) {
    enter(p, 1, 0);
    return Step::kTail;
  }
  // The first frames of the wait are protected when the timer starts at or above this limit. A
  // wide gap between his bearing to the ball and the ball's direction means that it is coming
  // toward him.
  if (p->wait_timer < fps() - 10) {
    if ((g_ball_play.ball_owner != 0 && ball_from_opponents(p)) ||
        (bd < g.ball_dist_sq && angle_gap(ba, g_ball.m.direction) >= 96 && bd < kCloseBallSq))
      enter(p, 1, 0);
  }
  return Step::kTail;
}

Step sub_8(MatchPlayer* p) {
  p->move_angle = p->facing;
  approach_speed(p, 1024, 16);
  // Ends the walk on the timer or as soon as he is over a line, whichever comes first.
  if (p->wait_timer == 0 || std::abs(p->x) > kGoalLineX || std::abs(p->z) > kTouchLineZ) enter(p, 0, 0);
  return Step::kTail;
}

Step sub_9(MatchPlayer* p) {
  reduce_player_speed(p, kSpeedStep / 4);
  if (motion_done(p)) {
    if (MotionPlayer* mp = mp_of(p)) play_next_motion(mp);
    p->sub_state = sub_code(EaseOffStep::kStopFacingBall);
  }
  return Step::kTail;
}

Step sub_16_17(MatchPlayer* p, std::uint16_t ba) {
  p->wait_timer = static_cast<std::uint8_t>(fr(16 + match_random_below(8)) / 2);
  // Reads sub_state to choose between turning to the ball and keeping the facing, so it has to run
  // before kStand is stored below.
  turn_and_stop_motion(p, p->sub_state == sub_code(EaseOffStep::kStopFacingBall) ? ba : p->facing);
  // A keeper at rest and no longer chasing walks back to his place.
  if (p->role == 0 && p->chase_timer == 0 && motion_of(p) == 0) {
    start_walk_to_point(p);
    return Step::kTail;
  }
  p->sub_state = sub_code(EaseOffStep::kStand);
  return Step::kTail;
}

// Stand: in play the figure is handed to state 7 once he has stopped, and a
// keeper walks back to his place. Out of play he turns to the ball next.
Step stand_and_hand_back(MatchPlayer* p, std::uint8_t field_state) {
  if (p->speed != 0) return Step::kTail;
  if (in_play()) {
    p->collision_class = 1;  // ball contact mode: standing
    if (is_keeper_id(p->id)) {
      start_walk_to_point(p);
    } else {
      // The standing motion is started just when another one is playing, so that a player already
      // at rest does not restart it.
      if (motion_of(p) != kStandMotion) start_motion(p, kStandMotion, 0);
      // field_state is 7 when called from sub-state 18 and 0 from sub-state 19. Keepers have been
      // sent walking above and ignore it.
      enter(p, field_state, 0);
    }
  } else if (p->sub_state == sub_code(EaseOffStep::kStand)) {
    p->sub_state = sub_code(EaseOffStep::kTurnToComingBall);
  }
  return Step::kTail;
}

Step sub_18(MatchPlayer* p) {
  const MatchPlayer& k = player_by_id(first_id_of_side(p->side ^ 1));
  if (&k != p && p->dist_sq[k.id] <= kLookKeeperSq) set_head_look_mode(p, 1);
  stop_player_motion(p, 0);
  return stand_and_hand_back(p, 7);
}

Step sub_19(MatchPlayer* p, std::uint16_t ba, std::uint32_t bd) {
  const int e16 = prediction_frame(st(16));
  std::uint16_t a = angle_to_point(p->x, p->z, g_ball.prediction.x[e16], g_ball.prediction.z[e16]);
  // Limits the turn to an eighth of the circle from his present facing: facing 0 with the point at
  // 20000 gives 8192. The aim is recomputed each frame, so a longer turn is made in stages.
  a = static_cast<std::uint16_t>(turn_angle_toward(p->facing, a, 8192));
  if (in_play() && angle_gap(p->facing, ba) <= 32 && bd < kTurnBallSq) p->wait_timer = 0;
  // Out of play, a turn that reports true adds a frame to the timer. A timer of 0 becomes 1, so
  // the hand-back below cannot happen in the same frame.
  if (turn_on_spot(p, a, 1) && !in_play()) p->wait_timer = static_cast<std::uint8_t>(p->wait_timer + 1);
  if (p->speed == 0 && p->wait_timer == 0) {
    if (in_play()) return stand_and_hand_back(p, 0);
    hand_back_by_situation(p, 0);
  }
  return Step::kTail;
}

Step sub_48(MatchPlayer* p, std::uint16_t ba) {
  // Starts from the direction straight away from the ball and bends it toward his present course
  // by at most a quarter circle. With the ball at angle 0 and a course of 10000 the result is
  // 16384, square to the ball and not toward it.
  const std::uint16_t away = static_cast<std::uint16_t>(turn_angle_toward(static_cast<std::uint16_t>(ba + 0x8000),
                                                                          p->move_angle, 16384));
  run_step_toward(p, away, ba, pace_cap(p, 6400), 2048);
  // A small gap here means the ball is moving away from him, so backing off has lost its point.
  // The same holds once somebody owns it.
  if (angle_gap(ba, g_ball.m.direction) <= 64 || g_ball_play.ball_owner != 0) enter(p, 1, 0);
  return Step::kTail;
}

Step sub_80(MatchPlayer* p, std::uint16_t ba) {
  turn_on_spot(p, ba, 1);
  if (motion_of(p) == kStandMotion && p->wait_timer == 0) enter(p, 0, 0);
  // Tested after the hand-back above, so an opponent's possession starts the chase even in the
  // frame in which he has just entered state 0.
  if (!keeper_possession() && g_ball_play.ball_owner != 0 && ball_from_opponents(p)) start_ball_chase(p);
  return Step::kTail;
}

void common_tail(MatchPlayer* p, std::uint16_t ba, std::uint32_t bd) {
  // Steps may leave him as owner, for example when he is touched by the ball while slowing.
  // Ownership is dropped here before the chase conditions read it.
  if (g_ball_play.ball_owner == p->id) g_ball_play.ball_owner = 0;
  const bool free = g_match_settings.play_mode == 5 ? !mode5_kind1() : !keeper_possession();
  const std::uint16_t m = motion_of(p);
  // The action state is tested again because the step may already have handed him over, and that
  // decision must stand. The recovery and stop motions and the give-way step are left to finish.
  if (p->action_state == kActEaseOff && in_play() && p->chase_timer == 0 && m != kRecoverMotion && m != kStopMotion &&
      p->sub_state != sub_code(EaseOffStep::kGiveWay) && free) {
    bool switched = false;
    if (g_ball_play.ball_owner != 0 && ball_from_opponents(p) && angle_gap(p->facing, ba) <= 64 && bd < kJogBallSq &&
        bff() >= static_cast<float>(st(12))) {
      enter(p, 1, 0);
      switched = true;
    } else if (g_ball_play.ball_owner == 0 || g_ball.state == kBallTouched) {
      const MatchPlayer& q = player_by_id(side_active(p->side ^ 1));
      // He goes for a free ball if he is almost standing (below 2048) or nearer to it than the
      // other side's active player. The ball must also lie ahead of him and not have been touched
      // for st(16) frames.
      if (is_active_or_controlled(p) && p->chase_timer == 0 && g_ball.state != kBallShot && p->speed < pace_cap(p, 6400) &&
          (p->speed < 2048 || q.ball_dist_sq > bd) && bff() >= static_cast<float>(st(16)) &&
          angle_gap(p->facing, ba) <= 60) {
        enter(p, 1, 0);
        switched = true;
      }
    }
    // A deflected ball close ahead leads to state 27, but not if state 1 was chosen above.
    if (!switched && p->wait_timer == 0 && g_ball.state == kBallDeflected && p->speed < pace_cap(p, 4352) &&
        bff() >= static_cast<float>(st(18)) && angle_gap(p->facing, ba) <= 56 && bd < kCloseBallSq) {
      enter(p, 27, 0);
      p->work_byte_d = 255;  // entry_sub_state
    }
  }
  // The barge of the opposing presser after a lost collision.
  const std::uint8_t* pressing = g_team_positions.pressing_pair[(p->side ^ 1) & 1];
  MatchPlayer& r = player_by_id(pressing[0]);
  bool barge = false;
  // The draws thin this out: one contact in four is considered, and then either the ability roll
  // must fail or a one-in-twenty draw succeed. The second case needs no contact mark, just high
  // speed and the presser within 224.
  if (p->contact_mark != 0 && p->speed >= 3072 && angle_gap(p->facing, p->move_angle) <= 16 &&
      match_random_below(4) == 0 &&
      (!match_random_chance(static_cast<std::int32_t>(ability(p, 128, 0)) - 20) || match_random_below(20) == 0) &&
      in_play() && inside_lines(p->x, p->z))
    barge = true;
  else if (p->speed > pace_cap(p, 6912) && angle_gap(p->move_angle, p->facing) <= 16 && &r != p &&
           p->dist_sq[r.id] <= kBargeSq)
    barge = true;
  // The test against p is needed for the first case above, which does not check it.
  if (barge && &r != p) put_opponent_in_contact_state(&r, p, 0);
  target_predicted_position(p);
  p->collision_class = kContactBodyOnly;  // ball contact mode 3
  // Comes after the state changes above, so the pair is decided on the state he ends the frame in.
  if (is_active_or_controlled(p)) update_active_pair(p);
  p->run_base_angle = p->move_angle;
}

}  // namespace

void player_state_24_update(MatchPlayer* p) {
  set_head_look_mode(p, 1);
  // Angle and distance are copied once, so the step and the tail judge the same ball position even
  // if the step changes the player.
  const std::uint16_t ba = p->ball_angle;
  const std::uint32_t bd = p->ball_dist_sq;
  Step step;
  switch (p->sub_state) {
    case 1: step = sub_1(p, ba, bd); break;
    case 2: step = sub_2(p, ba); break;
    case 3: step = sub_3(p); break;
    case 4: step = sub_4(p); break;
    case 5: step = sub_5(p); break;
    case 6: step = sub_6(p); break;
    case 7: step = sub_7(p, ba, bd); break;
    case 8: step = sub_8(p); break;
    case 9: step = sub_9(p); break;
    case 16:
    case 17: step = sub_16_17(p, ba); break;
    case 18: step = sub_18(p); break;
    case 19: step = sub_19(p, ba, bd); break;
    case 20: step = sub_20(p); break;
    case 32:
      if (motion_done(p)) {
        p->speed = 0;
        start_motion(p, kStandMotion, 0);
        enter(p, 0, 0);
      }
      step = Step::kTail;
      break;
    case 48: step = sub_48(p, ba); break;
    case 64:
      if (motion_done(p)) {
        // The current motion is played out before 908 is set. The stop step then takes over next
        // frame.
        if (MotionPlayer* mp = mp_of(p)) set_motion_at_ratio(mp, kBackOffMotion, 4411);
        p->sub_state = sub_code(EaseOffStep::kStopFacingBall);
      }
      step = Step::kTail;
      break;
    case 80: step = sub_80(p, ba); break;
    default:
      // Sub-state 0 and every value without a case of its own start the choice from the beginning.
      step = sub_0(p, bd);
      // Runs the first jog step in the same frame, so no frame passes without a speed update. The
      // action state is checked because sub_0 can also leave for state 7.
      if (step == Step::kTail && p->action_state == kActEaseOff && p->sub_state == sub_code(EaseOffStep::kJogOut)) step = sub_1(p, ba, bd);
      break;
  }
  if (step == Step::kTail) common_tail(p, ba, bd);
}

bool give_way_to_last_toucher(MatchPlayer* p) {
  if (g_ball.state != kBallPassed) return false;
  const MatchPlayer& l = player_by_id(last_toucher());
  // All three must hold: a recent pass, its player within 640, and that player lying nearly on his
  // line of movement. He would otherwise run into him.
  if (bff() <= static_cast<float>(st(16)) && p->dist_sq[l.id] <= kGiveWaySq &&
      angle_gap(p->move_angle, p->bearings[l.id]) <= 32) {
    // Sets the action state as well as the sub-state, so it also works for a caller in another
    // state. The timer bounds the wait in sub_7, which moves on to state 7 when it reaches 0.
    enter(p, 24, 7);
    p->wait_timer = static_cast<std::uint8_t>(st(16));
    return true;
  }
  return false;
}

void press_net_with_body(MatchPlayer* p) {
  if (motion_of(p) != kNetMotion) return;
  // One code from his position and facing serves all four body parts, so they push the net as one
  // contact.
  const int code = net_contact_code(p->x, p->z, p->facing);
  for (const int part : kNetBodyParts) {
    const BodyPoint b = body_part_position(p, part);
    push_goal_net(b.x, b.y, b.z, code);
  }
}
