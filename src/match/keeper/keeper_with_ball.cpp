/*
 * Runs a keeper who has the ball in his hands: he turns up the pitch, stands, walks or poses with
 * it, and lets it go by a throw, a kick or a drop at his feet. The handler of his action state
 * runs the step in sub_state, and go_state or set_step picks what the next call does. hold_frames
 * counts on through holding, walking and posing, so one time limit spans them. Computer keepers
 * write a direction into the shared pad word and so use the same walking code. A release chosen
 * during a walk or pose waits in return_state.
 */
#include "match/keeper/keeper_with_ball.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "match/actions/kick/kick_path_search.h"
#include "match/actions/kick/pass_kick.h"
#include "match/actions/off_ball/track_defender.h"
#include "match/actions/receive/ball_touch_services.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/net_cloth.h"
#include "match/core/offside.h"
#include "match/core/rule_event.h"
#include "match/keeper/contact_reach.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_saves.h"
#include "match/keeper/keeper_states.h"
#include "match/motion/head_look.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/motion/movement_routines.h"

namespace {
// Set once at load by the marking jobs; never changed during a match.
ThrowReceiverMarkersCall g_throw_receiver_markers = nullptr;

using namespace keeper_fields;

// Motions of the ball in the hands.
constexpr std::uint16_t kHoldMotion = 344;
constexpr std::uint16_t kDropMotion = 302;
constexpr std::uint16_t kTurnDeepMotion = 981;
constexpr std::uint16_t kTurnStepMotion = 307;
// The throw and kick states look for this motion on entry: when he comes straight out of a walk,
// their deep motions start some frames in instead of at frame 0.
constexpr std::uint16_t kWalkWithBallMotion = 629;
constexpr std::uint16_t kSideStepMotion = 638;
constexpr std::uint16_t kBackPedalMotion = 306;
constexpr std::uint16_t kLongThrowDeep = 606, kLongThrow = 607, kShortThrowDeep = 639, kShortThrow = 640;
constexpr std::uint16_t kKickStyled = 641, kKickStyledShort = 642, kKickPlain = 998, kKickPlainDeep = 999;
constexpr std::uint16_t kStopWalkMotion = 447;
// The keeper's command bits and presses.
constexpr std::uint32_t kHoldButton = 0x100;
constexpr std::uint32_t kDropButton = 0x800;
// Two bits, and either one is enough, because pressed() asks for a non-zero overlap.
constexpr std::uint32_t kKickPress = 0xa000;
constexpr std::uint32_t kThrowPress = 0x4000;
// Distances from the centre line (|x|) and the long axis (|z|).
constexpr std::int32_t kDeepX = 10009;
constexpr std::int32_t kWideHoldZ = 4392;
// Tested against the point he is heading for, not against where he stands, so a walk ends before
// he reaches the limit.
constexpr std::int32_t kCarryMaxZ = 4776;
constexpr std::int32_t kSideStepMaxZ = 4648;
// Limits the start of a walk back. Once he is walking, carry_backward allows him as far as
// kCarryDeepestX, so a pad keeper can go on to a depth at which he could not have started.
constexpr std::int32_t kBackPedalMaxX = 11161;
constexpr std::int32_t kCarryDeepestX = 12697;
// Both ends are exclusive where they are tested, while the pose band below includes its ends.
constexpr std::int32_t kThrowAtOnceMinX = 10265, kThrowAtOnceMaxX = 13337;
constexpr std::int32_t kPoseBandMinX = 10201, kPoseBandMaxX = 10521;
constexpr std::int32_t kPadStayX = 10265, kPadCarryX = 12569;
constexpr std::int32_t kThrowFromX = 9497;
constexpr std::int32_t kLongThrowDistance = 4608;
// The kind of pass a keeper's throw is for the pass-direction search.
constexpr std::uint8_t kKeeperThrowKind = 14;
// A throw's receiver: his distance from the keeper.
constexpr std::int32_t kReceiverNear = 2560, kReceiverFar = 8704;
constexpr std::int32_t kPoseReturnFrame = 45;
constexpr std::uint8_t kNoPlayerId = 0;
// Marks return_state as holding no pending release. carry_may_go_on reads any other value as a
// reason to end the walk.
constexpr std::uint16_t kNoReturn = 255;
// The percentage of releases in which a computer keeper throws rather than
// kicks (his side's short-play chance): no team file carries it yet, so
// every side throws in half of the releases that find a free team-mate.
constexpr std::int32_t kShortPlayChance = 50;

float s_sign(const MatchPlayer* p) { return side_sign_of(p); }
// His position truncated to whole pitch units.
std::int32_t ix(const MatchPlayer* p) {
  // The cast drops the fraction toward zero, so -10009.9 becomes -10009, and a test such as
  // abs(ix) > kDeepX first holds at a full 10010.
  const float x = p->x;
  return static_cast<std::int32_t>(x);
}
std::int32_t iz(const MatchPlayer* p) {
  const float z = p->z;
  return static_cast<std::int32_t>(z);
}
bool pad_keeper(const MatchPlayer* p) { return p->control_kind == 0; }
bool on_ball(const MatchPlayer* p) { return g_ball_play.ball_owner == p->id; }
// current_direction is one shared word, not a field of the player. The carry steps overwrite it
// for a computer keeper, so a true result does not mean that a pad is pressed.
bool bits_held() { return g_match_pads.current_direction != 0; }
bool held(const MatchPlayer* p, std::uint32_t bits) { return (p->command_bits & bits) != 0; }
bool pressed(const MatchPlayer* p, std::uint32_t bits) { return (static_cast<std::uint32_t>(p->new_press_bits) & bits) != 0; }
// Angles are 16-bit with 0x8000 as half a turn. Cutting to 16 bits lets sums and differences wrap
// round the circle.
std::uint16_t a16(std::uint32_t a) { return static_cast<std::uint16_t>(a & 0xffffu); }
// Takes the start angle first, whereas turn_angle_toward takes the target first. Mixing up the two
// orders compiles without complaint.
std::uint16_t turn_toward(std::uint16_t from, std::uint16_t to, std::uint32_t step) {
  return a16(turn_angle_toward(to, from, step));
}

// The overloads write sub_state and leave action_state alone, so the caller must already be in the
// state that the enum belongs to, or set action_state itself beforehand.
void set_step(MatchPlayer* p, KeeperHoldingStep s) { p->sub_state = static_cast<std::uint16_t>(s); }
void set_step(MatchPlayer* p, KeeperCarryStep s) { p->sub_state = static_cast<std::uint16_t>(s); }
void set_step(MatchPlayer* p, KeeperKickStep s) { p->sub_state = static_cast<std::uint16_t>(s); }

// The keeper's decisiveness and kicking (read as his goalkeeping ability).
std::int32_t decisiveness_rated(const MatchPlayer* p) {
  return static_cast<std::int32_t>(rescale_percent(goalkeeping_ability(p), 40));
}
std::int32_t kicking_rated(const MatchPlayer* p) {
  return static_cast<std::int32_t>(rescale_percent(goalkeeping_ability(p), 30));
}
// The kick style (0..3): no squad field carries it, so every keeper kicks
// with the plain motions.
int kick_style(const MatchPlayer*) { return 0; }
// The side he kicks and throws with: his foot bit.
std::uint8_t side_preference_bit(const MatchPlayer* p) { return static_cast<std::uint8_t>(preferred_foot(p)); }
std::uint8_t throw_mirror_flag(const MatchPlayer* p) { return static_cast<std::uint8_t>(preferred_foot(p)); }

// guard_angle turned 0x2000 toward his own goal when he stands wide and
// deep, else guard_angle.
std::uint16_t upfield_angle(const MatchPlayer* p) {
  const std::uint16_t g = guard_angle(p);
  // He must be past both limits for the turn; wide alone or deep alone keeps guard_angle.
  if (std::abs(iz(p)) <= kWideHoldZ || std::abs(ix(p)) <= kDeepX) return g;
  // The unsigned difference tells which way round his goal lies. With guard_angle 0 and
  // own_goal_angle 0x9000 the difference is above 0x8000, so 0xe000 is added, which is a turn of
  // -0x2000.
  const bool positive = a16(static_cast<std::uint32_t>(p->own_goal_angle) - g) <= 0x8000;
  return a16(g + (positive ? 0x2000u : 0xe000u));
}

void lower_speed(MatchPlayer* p, std::int32_t by) { reduce_player_speed(p, by); }

void play(MatchPlayer* p, std::uint16_t motion, int frame) {
  // The frame is passed on as a byte, so it is held in 0..255; a negative start from a very short
  // motion becomes 0. Without a motion player nothing is played.
  if (MotionPlayer* mp = mp_of(p)) set_motion(mp, motion, static_cast<std::uint8_t>(std::clamp(frame, 0, 255)));
}
void play_from_end(MatchPlayer* p, std::uint16_t motion) { play(p, motion, motion_length(motion) - 2); }
void set_mirror(MatchPlayer* p, std::uint8_t m) {
  if (MotionPlayer* mp = mp_of(p)) mp->mirror = m;
}
// Jumps the current motion to the end of its loop window.
void jump_to_window_end(MatchPlayer* p, int blend) {
  MotionPlayer* mp = mp_of(p);
  if (!mp) return;
  const MotionRecord* rec = motion_record(mp->motion_id);
  // The record keeps the window end in half frames, hence the doubling. A motion without a record
  // stays at its present frame and is just blended again.
  const float end = rec ? 2.0f * static_cast<float>(record_window_end_half(rec)) : mp->frame;
  set_motion_at_frame(mp, mp->motion_id, end);
  reblend_motion(mp, blend);
}
void advance(MatchPlayer* p) { player_motion_step(p); }
void wrap(MatchPlayer* p) {
  if (MotionPlayer* mp = mp_of(p)) wrap_motion_end(mp);
}

void go_state(MatchPlayer* p, std::uint8_t state) {
  p->action_state = state;
  p->sub_state = kSubEntry;
}

// The hold limit of a computer keeper.
std::int32_t hold_limit(const MatchPlayer* p) {
  const std::int32_t f = fps();
  const int own = p->side & 1;
  // A side that is level counts as not ahead. At 60 frames a second the limit is then 30 frames
  // once period is not 0; otherwise it is 240 for a decisive keeper and 360 for the rest.
  if (g_match_frame.period != 0 && team_score(own, 0) <= team_score(own ^ 1, 0)) return f / 2;
  return decisiveness_rated(p) >= 70 ? 4 * f : 6 * f;
}

// Throw when the side's short-play chance comes up, nobody lies injured and
// a receiver is free; the receiver is kept.
bool may_throw(MatchPlayer* p) {
  // The chance is drawn first, so each call takes one random number, and the search for a receiver
  // runs when the draw is 0..49 and nobody is down. A failed search leaves kNoPlayerId in
  // throw_receiver.
  if (match_random_below(100) >= kShortPlayChance || players_down_grade() != 0) return false;
  throw_receiver(p) = choose_throw_receiver(p);
  return throw_receiver(p) != kNoPlayerId;
}

// The release decision at the end of a frame with the ball (state 129).
void holding_tail(MatchPlayer* p) {
  // Counted before the tests, so a limit of 30 lets him go on the frame that brings the count to
  // 31.
  ++hold_frames(p);
  // Until he faces roughly up the pitch nothing is released, however long he has held the ball;
  // the count above still runs.
  if (gap(p->facing, guard_angle(p)) > 32) return;
  if (!pad_keeper(p)) {
    if (hold_frames(p) <= hold_limit(p)) return;
    go_state(p, may_throw(p) ? kActKeeperThrow : kActKeeperKickOut);
    return;
  }
  // The order of these tests sets their priority. The hold button cancels a drop and masks kick
  // and throw presses, but the time limit stands before it, so holding the button puts off the
  // kick for no more than 4 * fps frames, 240 at 60 a second.
  if (held(p, kDropButton) && !held(p, kHoldButton)) {
    keeper_drop_ball(p);
  } else if (hold_frames(p) > 4 * fps()) {
    go_state(p, kActKeeperKickOut);
  } else if (held(p, kHoldButton)) {
    return;
  } else if (pressed(p, kKickPress)) {
    go_state(p, kActKeeperKickOut);
  } else if (pressed(p, kThrowPress)) {
    throw_receiver(p) = choose_throw_receiver(p);
    // With no free receiver the press has no effect and he goes on holding the ball.
    if (throw_receiver(p) != kNoPlayerId) go_state(p, kActKeeperThrow);
  }
}

// Sub-state 2 of state 129: standing facing up the pitch.
void face_upfield(MatchPlayer* p) {
  p->facing = turn_toward(p->facing, guard_angle(p), 1024);
  ++hold_step_counter(p);
  lower_speed(p, 1024);
  // The shortest stand before a pose, 45 frames at 60 a second. The counter was cleared in the
  // settle step, so it measures this stand and not the whole hold.
  const std::int32_t c = hold_step_counter(p), q = 3 * fps() / 4;
  const std::int32_t x = std::abs(ix(p));
  if (!pad_keeper(p)) {
    // A computer keeper who has held the ball for a second poses where he is. Before that he poses
    // inside the pose band and sets off walking from anywhere else, without waiting for the
    // counter.
    if (hold_frames(p) >= fps()) {
      if (c > q) go_state(p, kActKeeperHoldPose);
    } else if (x >= kPoseBandMinX && x <= kPoseBandMaxX) {
      if (c > q) go_state(p, kActKeeperHoldPose);
    } else {
      go_state(p, kActKeeperCarry);
    }
    return;
  }
  if (!bits_held() && x >= kPoseBandMinX) {
    if (c > q) go_state(p, kActKeeperHoldPose);
    return;
  }
  const std::uint32_t g = gap(pad_direction(p), guard_angle(p));
  // Already far enough forward and still pushing up the pitch: he stays, since a forward walk
  // would be refused or cut short at kDeepX.
  if (x < kPadStayX && g <= 32) return;
  // Past kPadCarryX a push back toward his goal is ignored, while a push forward or sideways still
  // starts the walk.
  if (x <= kPadCarryX || g < 96) go_state(p, kActKeeperCarry);
}

void start_turn_with_ball(MatchPlayer* p) {
  // Multiplying by the side sign makes his own end negative for both sides, so one set of limits
  // serves both keepers.
  const float sx = s_sign(p) * p->x;
  // The deep turn leads into a walk forward and the other one into a walk back. So the deep turn
  // needs room in front of him, and a pad direction pointing well back prevents it unless he is
  // very deep.
  const bool deep_turn = sx < -static_cast<float>(kDeepX) &&
                         (!bits_held() || gap(pad_direction(p), guard_angle(p)) <= 64 || sx < -12185.0f);
  const std::uint16_t motion = deep_turn ? kTurnDeepMotion : kTurnStepMotion;
  play(p, motion, 0);
  // The wrapped difference tells the way of the turn. Facing 0x1000 and wanting 0x3000 gives
  // 0xe000, above 0x8000, so the motion is mirrored.
  set_mirror(p, a16(static_cast<std::uint32_t>(p->facing) - p->wanted_angle) > 0x8000 ? 1 : 0);
  // One turn covers at most 0x6000. From 0x8000 toward 0 he ends 0x2000 short.
  second_aim(p) = turn_toward(p->facing, p->wanted_angle, 0x6000);
  // The step is worked out for the motion's length less two frames, so that he has come round by
  // the time motion_done ends the turn.
  p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, second_aim(p), motion_length(motion) - 2));
  reblend(p, 6);
  lower_speed(p, 1024);
  set_step(p, deep_turn ? KeeperHoldingStep::kTurnWithBall : KeeperHoldingStep::kTurnWithBallStep);
}

// Sub-state 145: the quick free kick after an offside call, thrown out.
void offside_free_kick_throw(MatchPlayer* p) {
  set_head_look_mode(p, 0);
  advance(p);
  if (at_motion_key_frame(p)) {
    const std::int32_t spin = -512 - match_random_below(512);
    // The search may bend the throw around opponents, but no more than 3584 away from the
    // direction he wanted.
    const std::uint16_t a =
        a16(turn_angle_toward(kick_direction_search(p, p->wanted_angle, 2176, 0), p->wanted_angle, 3584));
    g_ball.m.spin = spin;
    launch_ball(p, a, 8192, kick_loft_for_distance(p, 2048, 192), 0);
    set_ball_contact_part(p);
    g_ball.m.curl = static_cast<std::uint16_t>(128 - match_random_below(16));
    g_ball.retouch_lock = static_cast<std::uint8_t>(st(32));
    set_ball_state(kBallSetPieceKick);
    g_ball_play.keeper_ball_flag = 0;
  }
  // The walk starts when the motion has ended, not when the ball leaves, so he follows through
  // first.
  if (motion_done(p)) start_walk_to_point(p);
  turn_facing_to_wanted(p, p->turn_step);
}

// The point 16 frames ahead along the pad direction, at the carry pace.
void carry_point_ahead(const MatchPlayer* p, std::uint16_t d, std::int32_t& x, std::int32_t& z) {
  // The length of the step comes from the carry pace and not from his speed, because he is
  // standing still when this is asked. Dividing by the rate factor keeps the 16 frames the same
  // stretch of time at other frame rates.
  const std::int32_t len = pace_limit(p, 6400);
  const float f = sim_rate_factor();
  x = static_cast<std::int32_t>(p->x + 16.0f * static_cast<float>(dir_step_x(d, len)) / f);
  z = static_cast<std::int32_t>(p->z + 16.0f * static_cast<float>(dir_step_z(d, len)) / f);
}
// The point his velocity takes him to in ScaledFrameTable[16] frames.
void carry_point_going(const MatchPlayer* p, std::int32_t& x, std::int32_t& z) {
  // Uses his real velocity, so it suits a walk already under way; from a stand it would give his
  // own position.
  const float n = static_cast<float>(st(16));
  x = static_cast<std::int32_t>(p->x + n * p->vx);
  z = static_cast<std::int32_t>(p->z + n * p->vz);
}

// Sub-state 8 of state 149: standing with the ball, choosing a walk.
void carry_stand(MatchPlayer* p) {
  MotionPlayer* mp = mp_of(p);
  if (mp && mp->motion_id != kHoldMotion) play_from_end(p, kHoldMotion);
  p->speed = 0;
  const std::int32_t x = std::abs(ix(p));
  // Writing the pad word here makes the code below see a push up the pitch, as if it were pressed.
  // A computer keeper gets this beyond kPadStayX, and a pad keeper's own direction is replaced
  // only beyond kCarryDeepestX.
  if ((!pad_keeper(p) && x > kPadStayX) || x > kCarryDeepestX)
    g_match_pads.current_direction = angle_to_pad_bits(guard_angle(p));
  if (carry_countdown(p) == 0 || !(pad_keeper(p) || hold_frames(p) < 2 * fps())) {
    go_state(p, kActKeeperHolding);
    // Uses up his holding time. holding_tail adds one before it compares, so at 60 frames a second
    // he has 361 against a limit of at most 360 and lets the ball go as soon as he stands facing
    // up the pitch.
    if (!pad_keeper(p)) hold_frames(p) = 6 * fps();
    return;
  }
  // A throw or kick asked for during the walk is carried out here, once he stands. return_state
  // goes back to kNoReturn so that it is not taken a second time.
  if (p->return_state == kActKeeperThrow) {
    g_match_pads.current_direction = 0;
    go_state(p, kActKeeperThrow);
    p->return_state = kNoReturn;
    return;
  }
  if (p->return_state == kActKeeperKickOut) {
    play_from_end(p, kHoldMotion);
    go_state(p, kActKeeperKickOut);
    p->return_state = kNoReturn;
    g_match_pads.current_direction = 0;
    return;
  }
  if (!bits_held()) return;
  const std::uint16_t d = pad_direction(p);
  const std::uint32_t g = gap(guard_angle(p), d);
  std::int32_t ax = 0, az = 0;
  // A walk starts only if the point ahead is within bounds; otherwise he stays in this step and
  // the direction is tried again on the next frame.
  carry_point_ahead(p, d, ax, az);
  if (g <= 32) {
    // Going forward, kDeepX is a lower limit on |x|: he does not set off if the walk would take
    // him nearer to the centre line than that.
    if (std::abs(ax) < kDeepX || std::abs(az) > kCarryMaxZ) return;
    play(p, kWalkWithBallMotion, 0);
    reblend(p, 4);
    p->move_speed = 0x1500;
    p->move_angle = d;
    p->wait_timer = static_cast<std::uint8_t>(st(4));
    set_step(p, KeeperCarryStep::kForward);
  } else if (g < 96) {
    // Side steps are for pad keepers. A computer keeper with such a direction stays standing until
    // his countdown or holding time ends the stand.
    if (!pad_keeper(p) || std::abs(az) > kCarryMaxZ) return;
    play(p, kSideStepMotion, 0);
    reblend(p, 4);
    // Keeps the direction the side step began with; carry_side_step stops him when the pad strays
    // from it.
    second_aim(p) = d;
    set_mirror(p, a16(static_cast<std::uint32_t>(guard_angle(p)) - d) <= 0x8000 ? 1 : 0);
    p->move_angle = d;
    p->wait_timer = static_cast<std::uint8_t>(st(4));
    set_step(p, KeeperCarryStep::kSideStep);
  } else {
    // The depth alone is tested when he starts back; carry_backward adds the width limit as he
    // goes.
    if (std::abs(ax) > kBackPedalMaxX) return;
    p->wanted_angle = a16(p->move_angle + 0x8000u);
    play(p, kBackPedalMotion, 0);
    reblend(p, 4);
    p->move_angle = d;
    p->wait_timer = static_cast<std::uint8_t>(st(4));
    set_step(p, KeeperCarryStep::kBackward);
  }
}

bool carry_may_go_on(MatchPlayer* p) {
  // A pending release counts as a reason to stop, which is how a press made during a walk gets its
  // turn.
  return bits_held() && carry_countdown(p) != 0 && p->return_state == kNoReturn;
}

void carry_forward(MatchPlayer* p) {
  p->facing = turn_toward(p->facing, p->wanted_angle, 1024);
  wrap(p);
  advance(p);
  p->move_angle = p->facing;
  const std::int32_t x = std::abs(ix(p)), z = std::abs(iz(p));
  // Keeps the pushed direction alive for a computer keeper while he is deep. At kDeepX he no
  // longer renews it.
  if (!pad_keeper(p) && x > kDeepX) {
    g_match_pads.current_direction = angle_to_pad_bits(guard_angle(p));
    // Setting the timer to 1 makes the next test return, so a keeper who is wide and not yet lined
    // up with the pitch keeps walking instead of being stopped.
    if (x > 9753 && z > 4904 && gap(p->wanted_angle, guard_angle(p)) > 16) p->wait_timer = 1;
  }
  if (p->wait_timer != 0) return;
  // From a forward walk the release starts at once, without the stop motion. The walk motion is
  // still playing then, and the throw and kick states pick that up to start their deep motions
  // part of the way in.
  if (p->return_state != kNoReturn) {
    go_state(p, static_cast<std::uint8_t>(p->return_state));
    p->return_state = kNoReturn;
    return;
  }
  std::int32_t ax = 0, az = 0;
  carry_point_going(p, ax, az);
  // A walk starts at a gap of 32 or less but goes on up to 36, so a small wobble of the pad does
  // not stop it. The walk back has the same margin: it starts at 96 and lasts while the gap is
  // above 92.
  if (carry_may_go_on(p) && gap(pad_direction(p), guard_angle(p)) <= 36 && std::abs(ax) >= kDeepX &&
      std::abs(az) <= kCarryMaxZ)
    return;
  jump_to_window_end(p, 4);
  set_step(p, KeeperCarryStep::kForwardStop);
}

void carry_backward(MatchPlayer* p) {
  p->wanted_angle = a16(p->wanted_angle + 0x8000u);
  p->facing = turn_toward(p->facing, p->wanted_angle, 1024);
  wrap(p);
  advance(p);
  if (!pad_keeper(p))
    g_match_pads.current_direction = std::abs(ix(p)) >= kDeepX ? 0 : angle_to_pad_bits(a16(guard_angle(p) + 0x8000u));
  if (p->wait_timer != 0) return;
  std::int32_t ax = 0, az = 0;
  carry_point_going(p, ax, az);
  if (carry_may_go_on(p) && gap(pad_direction(p), guard_angle(p)) > 92 && std::abs(ax) <= kCarryDeepestX &&
      std::abs(az) <= kCarryMaxZ)
    return;
  jump_to_window_end(p, 4);
  set_step(p, KeeperCarryStep::kBackwardStop);
}

void carry_side_step(MatchPlayer* p) {
  // Replaces the pad direction that the state's update has just stored, so that he keeps his front
  // to the pitch while moving sideways.
  p->wanted_angle = guard_angle(p);
  p->facing = turn_toward(p->facing, p->wanted_angle, 1024);
  wrap(p);
  advance(p);
  std::int32_t ax = 0, az = 0;
  carry_point_going(p, ax, az);
  const bool too_wide = std::abs(az) > kSideStepMaxZ;
  // The wait timer gives the side step a shortest length, but leaving the width limit ends it even
  // while the timer runs.
  const bool stop_now = p->wait_timer == 0 && (gap(pad_direction(p), second_aim(p)) >= 40 || !carry_may_go_on(p) ||
                                               std::abs(az) > kCarryMaxZ);
  if (!too_wide && !stop_now) return;
  jump_to_window_end(p, 6);
  set_step(p, KeeperCarryStep::kSideStepStop);
}

// The stop of a walk with the ball. After a walk back or a side step a pad
// keeper squares up to the pitch; a computer keeper turns to the way his
// hold wants him (upfield_angle, 45 degrees toward his goal when he stands
// wide and deep). Squared up there, his hold would find him off that angle
// and turn and walk him back once more, again and again.
void carry_stop(MatchPlayer* p, KeeperCarryStep step) {
  const bool walk = step == KeeperCarryStep::kForwardStop;
  // After a walk forward wanted_angle stays as it is, and he turns by 1024 a frame; after the
  // other walks he has further to come round and turns by 4096.
  if (!walk) p->wanted_angle = pad_keeper(p) ? guard_angle(p) : upfield_angle(p);
  p->facing = turn_toward(p->facing, p->wanted_angle, walk ? 1024 : 4096);
  advance(p);
  if (bits_held() && p->speed == 0) p->move_angle = pad_direction(p);
  if (!motion_done(p)) return;
  if (walk) {
    if (MotionPlayer* mp = mp_of(p)) play_next_motion_blended(mp);
    // After a goal he does not go on walking; the pending kick is taken up by the next test in the
    // same frame.
    if (get_game_state(1) == kSituationGoal) p->return_state = kActKeeperKickOut;
  }
  if (p->return_state == kActKeeperThrow || p->return_state == kActKeeperKickOut) {
    const std::uint8_t next = static_cast<std::uint8_t>(p->return_state);
    if (next == kActKeeperKickOut) {
      if (!walk) play_from_end(p, kHoldMotion);
      // The kick state turns him from here toward its own aim, so he is set square to the pitch
      // first.
      p->facing = guard_angle(p);
    }
    go_state(p, next);
    p->return_state = kNoReturn;
    return;
  }
  // Leaves a computer keeper no more than a third of a second, 20 frames at 60 a second, to start
  // another walk. When the countdown reaches zero carry_stand sends him back to holding.
  if (!pad_keeper(p)) carry_countdown(p) = static_cast<std::uint16_t>(std::min<std::int32_t>(carry_countdown(p), fps() / 3));
  set_step(p, KeeperCarryStep::kStand);
}

// A pad keeper's release presses while he walks or poses with the ball.
void pad_release_presses(MatchPlayer* p, bool kick_needs_depth) {
  // Nothing changes state here: the choice is left in return_state, which the walk acts on at its
  // stop or stand and the pose at its return frame. With kick_needs_depth, as the pose calls it, a
  // kick must be pressed far enough back and the time limit does not force one.
  if (!pad_keeper(p)) return;
  // The hold button masks the presses until the time limit has passed; after that it has no
  // effect.
  if (held(p, kHoldButton) && hold_frames(p) <= 4 * fps()) return;
  const bool kick = pressed(p, kKickPress) && (!kick_needs_depth || std::abs(ix(p)) > 9881);
  if (kick || (!kick_needs_depth && hold_frames(p) > 4 * fps())) {
    p->return_state = kActKeeperKickOut;
  } else if (pressed(p, kThrowPress)) {
    throw_receiver(p) = choose_throw_receiver(p);
    if (throw_receiver(p) != kNoPlayerId) p->return_state = kActKeeperThrow;
  }
}

// The kick out of the hands at the motion's key frame.
struct KickPlan {
  std::int32_t loft = 0, speed = 0;
  std::uint16_t direction = 0;
};

// Besides returning the plan it writes spin and curl straight into the ball, so it is to be called
// for a kick that really follows.
KickPlan plan_kick(MatchPlayer* p, KeeperKickStep step) {
  const std::int32_t k = kicking_rated(p);
  const int style = kick_style(p);
  const std::uint8_t mirror = mp_of(p) ? mp_of(p)->mirror : 0;
  KickPlan plan;
  MatchBall& b = g_ball;
  if (step == KeeperKickStep::kDeepStyled || step == KeeperKickStep::kStyled) {
    const bool deep = step == KeeperKickStep::kDeepStyled;
    const std::int32_t t = match_random_below(deep ? 8 : 16);
    std::int32_t loft = 56 + match_random_below(8) + t;
    // In this branch s is already a launch speed. The branch below works in units of 1/128 of that
    // and multiplies at the end.
    std::int32_t s = deep ? (k >= 80 ? 30640 + k : 30720) : (k >= 80 ? (k + 144) * 128 : 28672);
    b.m.spin = -3584 - match_random_below(1024);
    b.m.curl_side = mirror;
    b.m.curl = static_cast<std::uint16_t>(128 - match_random_below(64));
    s += deep ? ((t * -188) / 128) / 2 : (t * -188) / 2;
    s -= match_random_below(s / 8) + match_random_spread(1536);
    if (style == 3) {
      loft = loft * 9 / 10;
      s = s * 11 / 10;
    }
    plan.direction = a16(p->facing + static_cast<std::uint32_t>(match_random_spread(deep ? 2048 : 4096)));
    plan.speed = deep ? s + match_random_spread(1536) : s;
    plan.loft = loft;
    return plan;
  }
  const bool plain_deep = step == KeeperKickStep::kDeep;
  const bool styled_motion = motion_of(p) == kKickStyled;
  const std::int32_t t = match_random_below(8);
  std::int32_t loft = (plain_deep && styled_motion ? 34 : 44) + match_random_below(4) + t;
  std::int32_t s = plain_deep && styled_motion ? 248 : 220;
  // For the plain kick both forms come to k + 140: ability 90 gives 230, and 80 gives 220, so the
  // strength does not jump at the threshold.
  if (k >= 80) s = plain_deep ? s + k - 80 : k + 140;
  // Reads the speed the ball has in his hands. After launch_ball it would be the speed of the
  // kick, so the plan must be made first.
  b.m.spin = (-b.m.speed / 6);
  if (!(plain_deep && styled_motion)) b.m.spin = b.m.spin * 7 / 10;
  b.m.curl_side = static_cast<std::uint8_t>(match_random_below(2));
  b.m.curl = static_cast<std::uint16_t>(144 - match_random_below(48));
  // A higher kick is a little slower. With t = 7 the loft gains 7, and -1316 / 128 cut to -10 and
  // halved takes 5 from s.
  s += ((t * -188) / 128) / 2;
  s -= match_random_below(s / 8);
  const bool goal_scene = get_game_state(1) == kSituationGoal;
  if (style == 1 && !(plain_deep && goal_scene)) {
    loft = loft * 13 / 10;
    s = s * 10 / 12;
  }
  // After a goal the kick is weaker and straighter. Before the random parts, s = 220 and loft 44
  // give 18700 and 52 here, against 28160 and 88 in play.
  if (plain_deep && goal_scene) {
    plan.direction = a16(p->facing + static_cast<std::uint32_t>(match_random_spread(256)));
    plan.speed = (s + match_random_spread(12)) * 85;
    plan.loft = loft + 8;
  } else {
    plan.direction = a16(p->facing + static_cast<std::uint32_t>(match_random_spread(4096)));
    plan.speed = (s + match_random_spread(12)) * 128;
    plan.loft = 2 * loft;
  }
  return plan;
}

void kick_out_of_hands(MatchPlayer* p, KeeperKickStep step) {
  request_net_reset();
  KickPlan plan = plan_kick(p, step);
  // With a player down a computer keeper keeps the planned strength but sends the ball toward
  // touch. Pad keepers keep their own direction.
  if (!pad_keeper(p) && players_down_grade() != 0) plan.direction = touch_kick_direction(p);
  launch_ball(p, plan.direction, plan.speed, plan.loft, 0);
  post_pass_event(p, 0, 9, 0);
  set_ball_contact_part(p);
  offside_watch_reset();
  g_ball.retouch_lock = static_cast<std::uint8_t>(st(16));
  const bool goal_scene = step == KeeperKickStep::kDeep && get_game_state(1) == kSituationGoal;
  if (!goal_scene) match_output().match_sound_cue(2);
  hold_ball_landing_point();
  const MotionPlayer* mp = motion_player_of(*p);
  motion_contact_point_at(p, motion_of(p), mp ? mp->frame : 0.0f, p->facing, mp ? mp->mirror : 0);
  // motion_contact_point_at leaves its result in the shared bone position, so it is copied at
  // once, before another call can replace it. The ball thus starts from the contact point of the
  // kicking motion at its current frame.
  g_ball.m.x = g_bone_world_position.x;
  g_ball.m.y = g_bone_world_position.y;
  g_ball.m.z = g_bone_world_position.z;
  g_ball.m.flight_state = kBallPlaced;
  set_ball_state(kBallGoalKick);
  track_defender_step(p, 1, 1, static_cast<float>(g_ball_play.landing_point_x),
                      static_cast<float>(g_ball_play.landing_point_z));
}

// The throw's aim point: the receiver where he will be, led by the lead.
void throw_aim(const MatchPlayer* p, const MatchPlayer& r, float& x, float& z) {
  // Leads the receiver by his own movement, and then along the pitch by the lead that
  // choose_throw_receiver stored. The throw state asks again on each call, so the aim follows him
  // until the release.
  const float n = static_cast<float>(st(8));
  x = static_cast<float>(static_cast<std::int32_t>(r.x + n * r.vx + s_sign(p) * static_cast<float>(throw_lead_of(p))));
  z = static_cast<float>(static_cast<std::int32_t>(r.z + n * r.vz));
}

}  // namespace

// The direction up the pitch: side 1 attacks half a turn away from side 0.
std::uint16_t guard_angle(const MatchPlayer* p) { return (p->side & 1) == 0 ? 0 : 0x8000; }

// The usual path is settle, turn, then either standing upfield or a turning motion that leads into
// the carry state. The other named steps return from the switch, so the release decision in
// holding_tail is reached from kFaceUpfield and not in the middle of a turn.
void keeper_state_129_update(MatchPlayer* p) {
  switch (static_cast<KeeperHoldingStep>(p->sub_state)) {
    case KeeperHoldingStep::kSettle: {
      p->y = 0.0f;
      const std::uint8_t situation = get_game_state(1);
      if (situation == kSituationThrowIn) return;
      // Without the ball there is nothing to hold, so he goes back to positioning before any
      // holding field is touched.
      if (!on_ball(p)) {
        go_state(p, kActKeeperPosition);
        return;
      }
      if (situation == kSituationFoul) {
        p->collision_class = 0;
        kick_ball(p, p->facing, 1024, 0);
        post_rule_event_16();
        play(p, kStopWalkMotion, 0);
        go_state(p, kActEaseOff);
        return;
      }
      // A count of zero means the ball has just come into his hands. Coming back here from a walk
      // or pose he has a count already, so this early throw is not tried again.
      if (!pad_keeper(p) && hold_frames(p) == 0) {
        const std::int32_t x = std::abs(ix(p));
        if (match_random_below(100) < kShortPlayChance && x > kThrowAtOnceMinX && x < kThrowAtOnceMaxX &&
            players_down_grade() == 0) {
          throw_receiver(p) = choose_throw_receiver(p);
          if (throw_receiver(p) != kNoPlayerId) {
            go_state(p, kActKeeperThrow);
            return;
          }
        }
      }
      MotionPlayer* mp = mp_of(p);
      if (mp && mp->motion_id != kHoldMotion) {
        // Starts the hold motion two frames before its end and sets the rate to 0, which freezes
        // him in that pose.
        start_motion_blend(mp, kHoldMotion, static_cast<std::uint16_t>(std::max(0, motion_length(kHoldMotion) - 2)), 4);
        mp->rate = 0.0f;
      }
      lower_speed(p, 1024);
      p->collision_class = 0;
      hold_step_counter(p) = 0;
      if (gap(p->facing, guard_angle(p)) <= 24) p->wait_timer = static_cast<std::uint8_t>(st(4));
      p->wanted_angle = upfield_angle(p);
      set_step(p, KeeperHoldingStep::kTurn);
      return;
    }
    case KeeperHoldingStep::kTurn: {
      const std::uint8_t situation = get_game_state(1);
      if (situation == kSituationOffside) {
        play(p, kShortThrow, 0);
        p->locomotion_timer = static_cast<std::uint8_t>(st(16));
        reblend(p, 8);
        set_mirror(p, throw_mirror_flag(p));
        // Aims the free kick where he already faces; with a turn step of 0 he does not turn during
        // the throw.
        p->wanted_angle = p->facing;
        p->turn_step = 0;
        p->move_angle = p->wanted_angle;
        set_step(p, KeeperHoldingStep::kOffsideFreeKick);
        return;
      }
      if (situation != kSituationOpenPlay) {
        lower_speed(p, 1024);
        set_step(p, KeeperHoldingStep::kStoppage);
        return;
      }
      if (p->wait_timer != 0) {
        lower_speed(p, 1024);
      } else if (p->speed == 0 && gap(p->facing, p->wanted_angle) <= 24) {
        // He stands only when he has come to rest and faces the wanted way; if he is still moving
        // he goes into the turn, even when the angle fits.
        lower_speed(p, 1024);
        set_step(p, KeeperHoldingStep::kFaceUpfield);
      } else {
        start_turn_with_ball(p);
      }
      return;
    }
    case KeeperHoldingStep::kFaceUpfield:
      face_upfield(p);
      break;
    case KeeperHoldingStep::kTurnWithBall:
    case KeeperHoldingStep::kTurnWithBallStep: {
      p->facing = turn_toward(p->facing, second_aim(p), p->turn_step);
      advance(p);
      if (!motion_done(p)) return;
      if (MotionPlayer* mp = mp_of(p)) play_next_motion_blended(mp);
      // The carry state is entered past its kStart step, which would have cleared this. A value
      // left over from earlier would be taken as a pending release.
      p->return_state = kNoReturn;
      p->wait_timer = static_cast<std::uint8_t>(st(8));
      // Must be read before set_step, which overwrites sub_state with a step of the carry state.
      const bool deep_turn = p->sub_state == static_cast<std::uint16_t>(KeeperHoldingStep::kTurnWithBall);
      p->action_state = kActKeeperCarry;
      if (deep_turn) {
        set_step(p, KeeperCarryStep::kForward);
      } else {
        p->wanted_angle = p->facing;
        set_step(p, KeeperCarryStep::kBackward);
      }
      return;
    }
    case KeeperHoldingStep::kAfterDrop:
      set_head_look_mode(p, 1);
      // With the ball at his feet he becomes a field player, and the control step for kActStand
      // takes over.
      if (p->wait_timer == 0) go_state(p, kActStand);
      lower_speed(p, 512);
      return;
    case KeeperHoldingStep::kStoppage:
      lower_speed(p, 1024);
      if (p->speed == 0) keeper_drop_ball(p);
      return;
    case KeeperHoldingStep::kOffsideFreeKick:
      offside_free_kick_throw(p);
      return;
    default:
      break;
  }
  // Runs even when face_upfield has just chosen the carry or pose state, so a release decided in
  // the same frame replaces that choice.
  holding_tail(p);
}

void keeper_state_149_update(MatchPlayer* p) {
  update_controlled_players(p, 4);
  if (pad_keeper(p) && bits_held()) {
    p->wanted_angle = pad_direction(p);
    // Renewed while a direction is held. After the pad is let go he has st(10) frames before
    // carry_stand gives up walking and returns to holding.
    carry_countdown(p) = static_cast<std::uint16_t>(st(10));
  } else if (!pad_keeper(p)) {
    p->wanted_angle = upfield_angle(p);
  }
  const auto step = static_cast<KeeperCarryStep>(p->sub_state);
  switch (step) {
    case KeeperCarryStep::kStart:
      p->collision_class = 0;
      p->return_state = kNoReturn;
      hold_step_counter(p) = 0;
      carry_countdown(p) =
          pad_keeper(p) ? 0 : static_cast<std::uint16_t>(3 * fps() + match_random_below(3 * fps()));
      if (p->speed < 1024) p->move_angle = p->wanted_angle;
      set_step(p, KeeperCarryStep::kStand);
      break;
    case KeeperCarryStep::kStand: carry_stand(p); break;
    case KeeperCarryStep::kForward: carry_forward(p); break;
    case KeeperCarryStep::kBackward: carry_backward(p); break;
    case KeeperCarryStep::kSideStep: carry_side_step(p); break;
    case KeeperCarryStep::kForwardStop:
    case KeeperCarryStep::kBackwardStop:
    case KeeperCarryStep::kSideStepStop: carry_stop(p, step); break;
    default: set_step(p, KeeperCarryStep::kStand); break;
  }
  // Comes after the step, so a press is noted now and acted on by a later call.
  pad_release_presses(p, false);
  ++hold_frames(p);
  if (carry_countdown(p) != 0) --carry_countdown(p);
  g_ball.hold_frames = 0;
  // The control step sets touch_run to kTouchRunNotHeld while he owns the ball in this state; the
  // zero here makes it count as held again.
  g_ball_play.touch_run = 0;
  active_player_ball_check(p, 0);
}

void keeper_state_151_update(MatchPlayer* p) {
  if (p->sub_state == kSubEntry) {
    play(p, kHoldMotion, 0);
    set_mirror(p, 0);
    p->return_state = kActKeeperHolding;
    p->collision_class = 0;
    p->sub_state = static_cast<std::uint16_t>(KeeperPoseStep::kPose);
  } else {
    advance(p);
    // Goes back to holding unless a press has meanwhile put a throw or kick in return_state.
    if (at_motion_frame(p, kPoseReturnFrame)) enter_return_state(p);
  }
  pad_release_presses(p, true);
  g_ball.hold_frames = 0;
  g_ball_play.touch_run = 0;
  ++hold_frames(p);
  active_player_ball_check(p, 0);
}

void set_throw_receiver_markers_call(ThrowReceiverMarkersCall call) { g_throw_receiver_markers = call; }

void keeper_state_146_update(MatchPlayer* p) {
  MatchPlayer* r = player_if_any(throw_receiver(p));
  // The receiver is looked up again on each call; if he is gone the throw is given up, even after
  // its motion has begun.
  if (r == nullptr) {
    go_state(p, kActKeeperHolding);
    return;
  }
  float ax = 0.0f, az = 0.0f;
  throw_aim(p, *r, ax, az);
  const std::uint16_t u = angle_to_point(p->x, p->z, ax, az);
  // Measured to the aim point and not to the receiver, and used both for the choice of motion and
  // for the strength of the throw.
  const std::int32_t d = dist_int(p->x, p->z, ax, az);
  p->collision_class = 0;
  if (p->sub_state == kSubEntry) {
    const bool deep = std::abs(ix(p)) >= kDeepX;
    const bool walking = motion_of(p) == kWalkWithBallMotion;
    std::uint16_t motion = 0;
    if (d > kLongThrowDistance) motion = deep ? kLongThrowDeep : kLongThrow;
    else motion = deep ? kShortThrowDeep : kShortThrow;
    if (motion == kLongThrow || motion == kShortThrow) p->locomotion_timer = static_cast<std::uint8_t>(st(16));
    play(p, motion, walking && (motion == kLongThrowDeep || motion == kShortThrowDeep) ? 10 : 0);
    reblend(p, 8);
    // The pass-direction search bends the throw around opponents near its
    // line as a keeper's throw, weighed against his bearing to the receiver.
    p->stored_aim = angle_to_point(p->x, p->z, r->x, r->z);
    p->kick_kind = kKeeperThrowKind;
    keeper_timer(p) = 0;
    set_mirror(p, throw_mirror_flag(p));
    p->wanted_angle = angle_to_point(p->x, p->z, ax, r->z);
    // Spreads the turn over about 20 frames: 0x2000 to go gives 409 a frame.
    p->turn_step = static_cast<std::uint16_t>(angle_distance(p->facing, p->wanted_angle) / 20);
    p->move_angle = p->wanted_angle;
    p->sub_state = static_cast<std::uint16_t>(KeeperThrowStep::kRelease);
  } else {
    set_head_look_mode(p, 0);
    advance(p);
    const std::uint16_t m = motion_of(p);
    const std::int32_t top = (m == kLongThrowDeep || m == kLongThrow) ? 0x6400 : 0x5200;
    // Drawn on each frame of the motion, not just at the release. Moving it into the branch would
    // change how many random numbers a throw uses.
    const std::int32_t spin = -512 - match_random_below(512);
    // If the ball is no longer his at the key frame nothing is thrown, and the motion simply plays
    // out.
    if (at_motion_key_frame(p) && on_ball(p)) {
      request_net_reset();
      std::int32_t loft = kick_loft_for_distance(p, d, 192);
      // Very long deep throws go higher: at d = 6400 the loft gains 20.
      if (d > 5120 && m == kLongThrowDeep) loft += d / 320;
      // Grows with the distance up to a cap that is reached at 5120: 2 * 5120 + 4096 is 0x3800. At
      // 3000 it is 10096.
      const std::int32_t arrival = std::min(2 * d + 4096, 0x3800);
      const std::uint16_t a = a16(turn_angle_toward(kick_direction_search(p, u, d + 128, 0), u, 0xe00));
      const std::int32_t speed = search_kick_speed_for_receiver(p, r, a, spin, top, arrival, pace_limit(p, 6400),
                                                                d + 8192, d, 12, loft, 0);
      g_ball.m.spin = spin;
      launch_ball(p, a, speed, loft, 0);
      set_ball_contact_part(p);
      g_ball.m.curl = static_cast<std::uint16_t>(128 - match_random_below(16));
      offside_watch_reset();
      g_ball.retouch_lock = static_cast<std::uint8_t>(st(32));
      post_pass_event(p, r->id, 15, 0);
      set_ball_state(kBallSetPieceKick);
      if (g_throw_receiver_markers != nullptr) g_throw_receiver_markers(r->id);
      update_controlled_players(r, 1);
      r->action_state = kActReceivePass;
      r->sub_state = kSubEntry;
      g_loose_ball.frames_since_touch = static_cast<float>(-st(4));
      g_ball_play.keeper_ball_flag = 0;
      const std::uint8_t first = first_id_of_side(p->side & 1);
      // Team-mates close to the line of the throw and no farther than its aim are set moving. The
      // side's first id, the receiver himself and busy players are left out.
      for (std::uint8_t id = static_cast<std::uint8_t>(first + 1); id < first + kPlayersPerSide; ++id) {
        MatchPlayer* mate = player_if_any(id);
        if (!mate || mate == r || player_is_busy(mate) || !motion_active(mate)) continue;
        if (gap(angle_to_point(p->x, p->z, mate->x, mate->z), a) > 16) continue;
        if (dist_int(p->x, p->z, mate->x, mate->z) > d) continue;
        mate->action_state = kActRunToBall;
        mate->sub_state = sub_code(RunToBallStep::kMoveUp);
      }
    }
    if (motion_done(p)) start_walk_to_point(p);
  }
  // start_walk_to_point may have moved him to another state, where this turn step no longer
  // belongs.
  if (p->action_state == kActKeeperThrow) turn_facing_to_wanted(p, p->turn_step);
}

void keeper_state_148_update(MatchPlayer* p) {
  set_head_look_mode(p, 0);
  if (p->sub_state == kSubEntry) {
    // A pad keeper can swing the kick by up to 0x1000 from straight up the pitch; a computer
    // keeper gets a random swing instead.
    p->wanted_angle = pad_keeper(p) ? turn_toward(guard_angle(p), pad_direction(p), 0x1000)
                                    : a16(guard_angle(p) + static_cast<std::uint32_t>(match_random_spread(0xc00)));
    const bool styled = kick_style(p) >= 2;
    const bool walking = motion_of(p) == kWalkWithBallMotion;
    p->collision_class = 0;
    // The deep kick needs him both far back and not too wide; otherwise the shorter motion is used
    // and the locomotion timer is set.
    if (std::abs(ix(p)) >= kDeepX && std::abs(iz(p)) <= kSideStepMaxZ) {
      const std::uint16_t motion = styled ? kKickStyled : kKickPlainDeep;
      play(p, motion, walking ? (styled ? 20 : 32) : 0);
      reblend(p, walking ? 16 : 8);
      set_step(p, styled ? KeeperKickStep::kDeepStyled : KeeperKickStep::kDeep);
      if (on_ball(p)) keeper_catch_ball(p);
    } else {
      play(p, styled ? kKickStyledShort : kKickPlain, 0);
      reblend(p, 8);
      p->locomotion_timer = static_cast<std::uint8_t>(st(16));
      set_step(p, styled ? KeeperKickStep::kStyled : KeeperKickStep::kPlain);
    }
    set_mirror(p, side_preference_bit(p));
    // The entry frame only sets up the kick; turning and the motion's advance begin with the next
    // call.
    return;
  }
  turn_facing_to_wanted_fast(p);
  advance(p);
  const auto step = static_cast<KeeperKickStep>(p->sub_state);
  if (at_motion_key_frame(p) && on_ball(p)) kick_out_of_hands(p, step);
  if (!motion_done(p)) return;
  if (step == KeeperKickStep::kDeep && get_game_state(1) == kSituationGoal) {
    go_state(p, kActScripted);
    return;
  }
  start_walk_to_point(p);
}

// Returns the id of the best free team-mate, or kNoPlayerId, and as a side effect stores the lead
// for him in the keeper. Without a pad direction the one with the most room wins; with it the one
// nearest to the pointed direction.
std::uint8_t choose_throw_receiver(MatchPlayer* k) {
  if (std::abs(ix(k)) < kThrowFromX) return kNoPlayerId;
  const bool pad = pad_keeper(k);
  const bool pad_aim = pad && bits_held();
  const std::uint16_t pad_dir = pad_direction(k);
  const std::uint16_t guard = guard_angle(k);
  // The room a receiver must have to his nearest opponent. A pad keeper may throw to a more
  // closely marked man than a computer keeper would.
  const std::int32_t free_needed = pad ? 1151 : 2047;
  std::int32_t best = 0;
  std::uint8_t winner = kNoPlayerId;
  const std::uint8_t first = first_id_of_side(k->side & 1);
  for (std::uint8_t id = static_cast<std::uint8_t>(first + 1); id < first + kPlayersPerSide; ++id) {
    MatchPlayer* m = player_if_any(id);
    if (!m || player_is_engaged(m)) continue;
    const std::int32_t d = dist_int(k->x, k->z, m->x, m->z);
    if (d < kReceiverNear || d > kReceiverFar) continue;
    const std::int32_t o = static_cast<std::int32_t>(std::sqrt(static_cast<double>(nearest_opponent_dist_sq(m))));
    if (!(o > free_needed || o >= d * 13 / 10)) continue;
    const std::uint16_t b = angle_to_point(k->x, k->z, m->x, m->z);
    // Anyone with a challenger near the line and within the distance is passed over. The square of
    // the farthest distance, 8704, is 75759616 and fits in 32 bits.
    if (challengers_found_near(k, b, 8, static_cast<std::uint32_t>(d) * static_cast<std::uint32_t>(d))) continue;
    if (gap(b, guard) >= 64) continue;
    std::int32_t score = o;
    if (pad_aim) {
      const std::uint32_t g = gap(pad_dir, b);
      if (g > 32) continue;
      // The mask sorts the angle into steps of 16, each worth 4096 at 60 frames a second, while d
      // / 16 adds at most 544. So distance decides just between men in the same step, in favour of
      // the farther one.
      score = static_cast<std::int32_t>(static_cast<float>(128 - static_cast<std::int32_t>(g & 0xf0)) *
                                            static_cast<float>(fps()) * 256.0f / 60.0f +
                                        static_cast<float>(d / 16));
    }
    // On equal scores the later id wins, because only a lower score is skipped.
    if (score < best) continue;
    best = score;
    winner = id;
    // Stored along with the new best, so it belongs to the winner at the end. Half the room beyond
    // 2048 is used, up to 1024: 3048 gives 500 and 5000 gives 1024. Men straight ahead, far away
    // or with little room get no lead.
    throw_lead(k) = (gap(b, guard) < 16 || d > 4608 || o <= 2048) ? 0 : std::min((o - 2048) / 2, 1024);
  }
  return best == 0 ? kNoPlayerId : winner;
}

void keeper_drop_ball(MatchPlayer* k) {
  play(k, kDropMotion, 0);
  reblend(k, 4);
  g_ball.m.y += 64.0f;
  kick_ball(k, k->facing, 512, -4);
  // He remains the owner although the ball has left his hands, since he is to play on with it at
  // his feet.
  g_ball_play.ball_owner = k->id;
  post_rule_event_16();
  // Taken from the speed kick_ball has just given: a speed of 600 would make -100 and then -110.
  g_ball.m.spin = (-g_ball.m.speed / 6) * 11 / 10;
  offside_watch_reset();
  set_ball_state(kBallWalkedToSpot);
  k->wait_timer = static_cast<std::uint8_t>(st(8));
  // Set explicitly, since kAfterDrop is a step of this state and would mean something else in
  // another.
  k->action_state = kActKeeperHolding;
  set_step(k, KeeperHoldingStep::kAfterDrop);
}

std::uint16_t touch_kick_direction(const MatchPlayer* k) {
  const std::uint16_t guard = guard_angle(k);
  // Facing 0x2000 or more away from up the pitch he kicks where he faces, rather than across his
  // body.
  if (angle_distance(k->facing, guard) >= 0x2000) return k->facing;
  const std::int32_t z = iz(k);
  const std::int32_t s = (k->side & 1) == 0 ? 1 : -1;
  const std::int32_t az = std::abs(z);
  int n = 0;
  bool positive = true;
  // Near the middle his foot picks the way to turn. When that is the opposite of what the branch
  // for wider positions would pick, n is 3 instead of 2, and close to the centre it is 3 for both
  // feet.
  if (az <= 768) {
    n = 2;
    if (side_preference_bit(k) == 0) {
      positive = true;
      if (s * z > 0) n = 3;
    } else {
      positive = false;
      if (s * z < 0) n = 3;
    }
    if (az <= 256) n = 3;
  } else {
    // The wider he stands, the smaller the turn, from 0x2000 down to 0x1000. For side 0 at z =
    // 2000, n is 1 and the turn is 3 * 0x800 to the negative side, so the direction is 0xe800.
    n = az <= 1792 ? 2 : az <= 2816 ? 1 : 0;
    positive = !(s * z > 0);
  }
  const std::uint32_t turn = static_cast<std::uint32_t>(n + 2) * 0x800u;
  return a16(positive ? guard + turn : guard - turn);
}
