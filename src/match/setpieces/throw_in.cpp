/*
 * Runs the throw-in from the referee's call until the ball is back in play, and steers the taker
 * through aiming, throwing and walking back in. situation_3_update is the outer machine: it moves
 * through the steps held in game state 2, ending in kStepLive. There throw_in_state, the taker's
 * own machine on his sub_state, does the work. The two meet in take_set_up, which puts the taker
 * on the spot with the ball in his hands, and in throw_ball, which launches it and calls
 * begin_restart. A computer taker writes virtual pad bits, so he and a person go through the same
 * start, release and throw code. The flags, steering counter and taker id in g_set_piece_frame
 * carry over from frame to frame.
 */
#include "match/setpieces/throw_in.h"

#include <cmath>
#include <cstdlib>

#include "core/fade.h"
#include "match/actions/carry/stick_gestures.h"
#include "match/actions/kick/gauge_kick_start.h"
#include "match/actions/off_ball/track_defender.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/second_family_services.h"
#include "match/actions/shared/squared_distance.h"
#include "match/actions/shared/stopping.h"
#include "match/ai/decisions/pass_receiver_choice.h"
#include "match/ai/tactics/pressing_pairs.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/controller_rows.h"
#include "match/core/loose_ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/play_modes.h"
#include "match/core/team_data.h"
#include "match/core/match_random.h"
#include "match/core/match_setup.h"
#include "match/core/pitch.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/head_look.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/setpieces/drill_parking.h"
#include "match/setpieces/referee_walk.h"
#include "match/setpieces/restart_places.h"
#include "match/setpieces/restart_positions.h"
#include "match/setpieces/restart_walk_fields.h"
#include "match/setpieces/restarts.h"
#include "match/setpieces/set_piece_frame.h"
#include "match/setpieces/situation_handlers.h"

using namespace restart_walk_fields;

namespace {

// Values of game state 2 while the throw-in runs. They are not passed strictly in order:
// situation_3_update goes from 9 straight to 12, and a finished reload (10, 11) goes back to 8.
enum : std::uint8_t {
  kStepSetUp = 0,
  kStepWaitAndFade = 1,
  kStepShortage = 2,
  kStepShortageHook = 3,
  kStepLeaving = 4,
  kStepReturn = 5,
  kStepSubstitutions = 6,
  kStepInjury = 7,
  kStepTakerPreparation = 8,
  kStepFastForward = 9,
  kStepReload = 10,
  kStepReloadPlaces = 11,
  kStepTakeSetUp = 12,
  kStepLive = 13,
};

// The taker's sub-states. The usual path is hold, throw, after; the turn comes between hold and
// throw when the aim is 30 degrees or more from his facing.
enum : std::uint16_t { kSubEnter = 0, kSubStop = 4, kSubHold = 5, kSubThrow = 6, kSubAfter = 7, kSubTurn = 14 };

// ThrowInFlags.
constexpr std::uint8_t kFlagStarted = 0x01;
// Set by the short button and cleared when the next taker is put in place.
constexpr std::uint8_t kFlagShort = 0x02;
// The side last steered to: set for positive z, clear for negative. Steering the other way flips
// it and restarts the speeding up of the turn.
constexpr std::uint8_t kFlagSteerSide = 0x08;
// Set while a held button or stick is still raising the power. throw_in_state shows the gauge as
// long as it is set, and throw_step clears it.
constexpr std::uint8_t kFlagCharging = 0x20;

// Throw kinds.
enum : std::uint8_t { kKindNormal = 0, kKindLong = 2, kKindShort = 4, kKindPowerStart = 5, kKindStickStart = 6 };

// Motion kinds of the throw-in pack.
constexpr int kKindWindUp = 69;
constexpr int kKindLongThrow = 70;
// The only motion from which release lets the throw go, provided the pack has it.
constexpr int kKindHold = 71;
constexpr int kKindHoldIdle = 72;
constexpr int kKindThrow = 73;
constexpr int kKindShortThrow = 74;
constexpr int kKindTurn = 76;

constexpr std::uint8_t kJobThrowIn = 3;
// The aim's limit, 48 degrees from the line into the pitch, and the pad
// aim's, 70 degrees.
constexpr std::uint32_t kAimLimit = 8738;
constexpr std::uint32_t kPadAimLimit = 12743;
// 30 and 12 degrees.
constexpr std::uint32_t kTurnFirst = 5461;
constexpr std::uint32_t kCpuFacingSlack = 2184;
// Nobody but the taker may stand closer to the spot than this when the throw-in is to be taken.
constexpr float kCrowdRadius = 1280.0f;
constexpr float kOutsideZ = 8857.0f;
constexpr std::int32_t kLeastThrowSpeed = 0x3000;
// This and the next two are sub-states given to other players, not to the taker: the runner of a
// person's long throw, the receiver of a normal throw, and the receiver of a short one.
constexpr std::uint16_t kPadRelease = 48;
constexpr std::uint16_t kWaitForBall = 32;
constexpr std::uint16_t kMeetThrow = 16;
// Button bits. new_press_bits is tested for a press that starts a throw, command_bits for a button
// still held.
constexpr std::uint32_t kKickButton = 0x4000;
constexpr std::uint32_t kLongButton = 0x2000;
constexpr std::uint32_t kShortButton = 0x1000;

// The squad records carry no long-throw flag yet: nobody throws long by
// his own gift.
bool has_long_throw(const MatchPlayer&) { return false; }

// The computer throws for a taker it controls and for one no controller
// row drives.
bool computer_taker(const MatchPlayer& t) {
  return t.control_kind != kControlPad || find_controller_of_player(&t) >= kControllerRows;
}

// Side 0 looks toward positive x and side 1 toward negative x, so a distance along the pitch times
// this sign works for both.
float side_sign(const MatchPlayer& p) { return (p.side & 1) == 0 ? 1.0f : -1.0f; }
// Straight across the pitch from where the player stands. The aim limits are measured from this
// line.
std::uint16_t into_pitch(const MatchPlayer& p) { return angle_to_point(p.x, p.z, p.x, 0.0f); }

void set_possession_from(const MatchPlayer& t) {
  g_ball_play.out_of_possession[t.team & 1] = 0;
  g_ball_play.out_of_possession[(t.team & 1) ^ 1] = 1;
}

void play_kind(MatchPlayer& p, int kind, std::uint8_t start) {
  MotionPlayer* mp = motion_player_of(p);
  // 0xffff means that there is no motion for the kind. The running motion then goes on, so callers
  // that depend on the new one must check for it themselves.
  const std::uint16_t id = motion_for_kind(kind);
  if (mp && id != 0xffff) set_motion(mp, id, start);
}

int current_kind(const MatchPlayer& p) {
  const MotionPlayer* mp = motion_player_of(p);
  // With no motion player the answer is -1, which matches no kind, so the callers take their path
  // for missing motions.
  return mp ? kind_for_motion(mp->motion_id) : -1;
}

// The spot is clear of everyone but the taker.
bool throw_in_ready() {
  // A clear spot is not enough when the second man stands within the restart spacing of the taker.
  // The throw-in then waits until the active players all stand still, or until three cones from
  // the second man toward the taker are empty. A missing taker or second man does not hold it up.
  if (throw_in_spot_crowded()) return false;
  MatchPlayer* t = restart_taker_or_null();
  const std::uint8_t second = g_match_flow.restart_second;
  if (!t || !is_player_id(second)) return true;
  const MatchPlayer& q = player_by_id(second);
  const MatchPlayer& opponent = player_by_id(first_id_of_side((q.side & 1) ^ 1));
  const auto r = static_cast<std::uint32_t>(restart_spacing(&opponent));
  const std::uint32_t d2 = squared_distance(q.x, q.z, t->x, t->z);
  // Both sides are squares, which saves the root: a spacing of 1000 is compared as 1000000.
  if (d2 > r * r) return true;
  bool all_still = true;
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if (player_is_active(&p) && p.speed != 0) all_still = false;
  }
  if (all_still) return true;
  const std::uint16_t a = angle_to_point(q.x, q.z, t->x, t->z);
  return count_players_in_cone(&q, a, 16, d2, 0) == 0 && count_players_in_cone(&q, a, 32, 1536u * 1536u, 0) == 0 &&
         count_players_in_cone(&q, a, 48, 768u * 768u, 0) == 0;
}

void set_up() {
  MatchFlowValues& f = g_match_flow;
  f.restart_kind = kRestartKindThrowIn;
  prepare_restart();
  if (MatchPlayer* t = restart_taker_or_null()) set_possession_from(*t);
  place_players_for_throw_in();
  SetPieceFrame& s = g_set_piece_frame;
  // Clears what the last throw-in may have left behind. With kFlagStarted still set, steering and
  // the start buttons would be ignored.
  s.throw_in_flags = static_cast<std::uint8_t>((s.throw_in_flags & ~(kFlagStarted | kFlagCharging)) | kFlagSteerSide);
  refresh_players_job(kJobThrowIn);
  send_throw_in_support();
  wind_down_players();
  match_output().referee_cue(kRefereeCueRestart);
}

// Changes from the walk to the live throw-in. The order matters: the taker and the ball are put in
// place first, and what is worked out from the ball's position follows.
void take_set_up() {
  MatchFlowValues& f = g_match_flow;
  MatchPlayer* t = restart_taker_or_null();
  set_match_overlays(1);
  clear_rule_event();
  g_ball_play.ball_owner = 0;
  if (t) set_possession_from(*t);
  g_ball_play.landing_point_x = kNoPoint;
  g_ball_play.frozen_landing_x = kNoPoint;
  referee_restart_setup(1);
  for (int id = 1; id <= 22; ++id) second_restart_mark(g_match_players.slots[id]) = 0;
  if (!t) return;
  if (g_match_settings.play_mode == kPlayModeDrills && g_match_settings.drill_kind == 0) {
    // In drill kind 0 the players who take no part are parked; the taker stays even if he is not
    // enabled for the drill.
    for (int id = 1; id <= 22; ++id) {
      MatchPlayer& p = g_match_players.slots[id];
      if (p.id != t->id && !player_enabled_for_drill(&p)) park_drill_player(&p);
    }
  }
  float bx = f.restart_x, bz = f.restart_z;
  restart_position(bx, bz, t->id);
  start_throw_in_taker(t, bx, bz);
  take_restart_controller_rows(t);
  const float sgn = side_sign(*t);
  const MatchPlayer* r = is_player_id(t->receiver) ? &player_by_id(t->receiver) : nullptr;
  g_ball.m.direction = r ? angle_to_point(t->x, t->z, r->x, r->z) : angle_to_point(t->x, t->z, sgn * kPenaltySpotX, 0.0f);
  t->command_bits = 0;
  t->new_press_bits = 0;
  // Has to follow start_throw_in_taker, which moves the ball into the taker's hands; before it the
  // angles would point at the ball's old place.
  for (MatchPlayer& p : g_match_players.slots) p.ball_angle = angle_to_point(p.x, p.z, g_ball.m.x, g_ball.m.z);
  restart_camera();
  match_output().hud_fade_end();
  // aiming_step counts this up from zero, and the computer times its throw by it.
  g_restart_wait.situation_frames = 0;
  set_game_state(2, kStepLive);
  release_pad_players_at_restart();
  match_output().hud_show_refresh();
}

// The reload may have chosen the taker again (`before` is the one chosen
// before it): the ball then goes back to rest at its spot.
void after_reload(std::uint8_t before) {
  if (MatchPlayer* t = restart_taker_or_null()) set_throw_in_pairs(t, t->x, t->z);
  place_players_for_throw_in();
  if (g_match_flow.restart_taker != before) place_ball_at_rest(g_ball.m.x, g_ball.m.z);
}

// --- the taker state ---

// The turn of the steering: the stick's direction picks a side, a held
// side speeds the turn up to eight steps.
void steer_throw_direction(MatchPlayer& t) {
  // Once the throw has started the facing is left to the release, so the stick no longer turns
  // him. Letting go of the stick sets the counter back, and the next push starts slowly again.
  SetPieceFrame& s = g_set_piece_frame;
  if (s.throw_in_flags & kFlagStarted) return;
  const bool toward_plus = (t.command_bits & 0x80) != 0;
  const bool toward_minus = (t.command_bits & 0x20) != 0;
  if (!toward_plus && !toward_minus) {
    s.steer_counter = 0;
    return;
  }
  // Bit 7 turns toward positive z when the spot's z is negative.
  const bool plus_z = t.z < 0.0f ? toward_plus : toward_minus;
  const std::uint8_t side = plus_z ? kFlagSteerSide : 0;
  if ((s.throw_in_flags & kFlagSteerSide) == side) {
    if (s.steer_counter < 8) s.steer_counter += 1;
  } else {
    s.steer_counter = 0;
    s.throw_in_flags = static_cast<std::uint8_t>((s.throw_in_flags & ~kFlagSteerSide) | side);
  }
  // The turn per frame grows with the counter: 0 gives 4 * 32 = 128 units, about 0.7 degrees, and
  // the full 8 gives 12 * 32 = 384, about 2.1 degrees.
  const auto step = static_cast<std::uint16_t>(((s.steer_counter + 4) * 32) & 0x7ff);
  // Turning toward positive z is turning toward 0x4000.
  const std::uint16_t target = static_cast<std::uint16_t>(plus_z ? 0x4000 : 0xC000);
  std::uint16_t f = static_cast<std::uint16_t>(turn_angle_toward(target, t.facing, step));
  t.facing = clamp_throw_direction(&t, f);
}

int throw_motion_kind(MatchPlayer& t) {
  // Picks the motion by kind, place and power. Only long and stick throws can get the two bigger
  // motions; the rest use kKindShortThrow.
  const std::uint8_t k = throw_kind(t);
  if (k != kKindLong && k != kKindStickStart) return kKindShortThrow;
  // move_angle is borrowed for the test and put back, so the choice of a motion does not change
  // where he is heading. The test asks whether a step of 576 into the pitch would still leave him
  // beyond the touch line.
  const std::uint16_t saved = t.move_angle;
  t.move_angle = into_pitch(t);
  const bool leaves = std::fabs(t.z + static_cast<float>(dir_step_z(t.move_angle, 576))) > kTouchLineZ;
  t.move_angle = saved;
  if (leaves) return kKindThrow;
  // The long motion needs a spot near the end of the pitch and a power of at least 80, since 80 >>
  // 3 is 10.
  return (std::fabs(t.x) > 7961.0f && (power(t) >> 3) >= 10) ? kKindLongThrow : kKindThrow;
}

// True means the power is still rising and the throw must wait. False lets it go: the kind takes
// no charge, the button or stick was let go, or the power is full. A long throw starts at 16 and
// gains 8 a frame, so the fourteenth frame reaches 128 and ends the charge even if the button
// stays down.
bool charge_throw_power(MatchPlayer& t) {
  const std::uint8_t k = throw_kind(t);
  if (k != kKindLong && k != kKindStickStart) return false;
  if (k == kKindLong && (t.command_bits & kLongButton) == 0) return false;
  if (k == kKindStickStart && (t.command_bits & 0x400) == 0) return false;
  const int p = power(t) + 8;
  if (p >= 128) {
    power(t) = 128;
    return false;
  }
  power(t) = static_cast<std::uint8_t>(p);
  return true;
}

// The receiver a person throws to: along the stick's view-turned direction
// (else his facing); a long or stick throw goes to no one.
std::uint16_t pad_throw_aim(MatchPlayer& t, std::uint8_t kind) {
  // Held to 48 degrees before the receiver is looked for, so the search runs along a line he can
  // really throw on.
  const std::uint16_t a = clamp_throw_direction(&t, pad_direction_or_facing(&t));
  if (kind == kKindLong || kind == kKindPowerStart || kind == kKindStickStart) {
    t.receiver = kNoPlayer;
    return a;
  }
  const std::uint8_t r = choose_pass_receiver(&t, a, 240, 0x3400);
  t.receiver = is_player_id(r) ? r : kNoPlayer;
  if (!is_player_id(r)) return a;
  MatchPlayer& q = player_by_id(r);
  float x = q.x, z = q.z;
  // A short throw is aimed at a point moved along the pitch from the receiver, toward the end his
  // side faces, and a third of the way to the taker's z. The wider the aim's gap from the straight
  // line in, the longer the move: a gap of 80 gives (16 / 8 + 4) * 128 = 768, and one of 64 or
  // less gives 512 - 96 = 416.
  if (kind == kKindShort) {
    const std::uint32_t gap = angle_gap(a, into_pitch(t));
    const float along = gap > 64 ? static_cast<float>((static_cast<std::int32_t>(gap) - 64) / 8 + 4) * 128.0f
                                 : 512.0f - static_cast<float>((gap > 48 ? gap : 48) / 48) * 96.0f;
    x += along * side_sign(t);
    z += (t.z - z) / 3.0f;
  } else {
    // A running receiver is led: his movement per frame times the frames until the throw motion's
    // key frame, when the ball leaves the hands.
    const auto frames = static_cast<float>(motion_key_frame(motion_for_kind(kKindThrow)));
    x += q.vx * frames;
    z += q.vz * frames;
  }
  q.target_x = x;
  q.target_z = z;
  g_ball_play.focus_point_x = static_cast<std::int32_t>(x);
  g_ball_play.focus_point_z = static_cast<std::int32_t>(z);
  std::uint16_t to = angle_to_point(t.x, t.z, x, z);
  const std::uint16_t v = into_pitch(t);
  // Allows up to 70 degrees here; release narrows the aim to 48.
  if (angle_distance(to, v) >= kPadAimLimit) to = static_cast<std::uint16_t>(turn_angle_toward(to, v, kPadAimLimit));
  return to;
}

// The computer's throw, as virtual pad bits.
void cpu_throw_decision(MatchPlayer& t) {
  // A taker driven by a person returns here. For the others the bits are added to those loaded
  // earlier in the frame, and start_by_buttons reads them right afterwards.
  if (!computer_taker(t)) return;
  const std::int32_t fps = g_sim_rate.sim_fps;
  const std::int32_t counter = g_restart_wait.situation_frames;
  const std::int32_t every = scaled_frames(5) > 0 ? scaled_frames(5) : 1;
  // The receiver is chosen anew only every few frames, or at once when there is none, which keeps
  // the aim from changing each frame.
  if (counter % every == 0 || !is_player_id(t.receiver)) {
    scan_opponents_around_player(&t);
    const std::uint8_t r = choose_pass_receiver(&t, into_pitch(t), 240, 0x3400);
    t.receiver = is_player_id(r) ? r : kNoPlayer;
  }
  const MatchPlayer* r = is_player_id(t.receiver) ? &player_by_id(t.receiver) : nullptr;
  const std::uint16_t h = r ? angle_to_point(t.x, t.z, r->x, r->z) : into_pitch(t);
  // Within 12 degrees he leaves the steering alone, so he does not swing to and fro around the
  // wanted direction.
  if (angle_distance(t.facing, h) > kCpuFacingSlack) {
    const bool clockwise = static_cast<std::uint16_t>(h - t.facing) <= 0x8000;
    const bool swap = t.z > 0.0f;
    t.command_bits |= (clockwise != swap) ? 0x80u : 0x20u;
  }
  if (g_loose_ball.frames_since_touch <= static_cast<float>(scaled_frames(22))) return;
  // He throws when the receiver is slow enough, but not in the first half second, and after three
  // seconds he throws whatever the receiver does. At 60 frames a second, frames 31 to 180 need a
  // receiver with a speed below 1665; from frame 181 he throws even with no receiver.
  if (counter <= 3 * fps && (!r || counter <= fps / 2 || r->speed >= 1665)) return;
  const float s = side_sign(t);
  if (s * g_ball.m.x >= kBoxLineX && has_long_throw(t) && match_random_below(3) != 0) {
    t.new_press_bits |= kLongButton;
    t.kick_aim_angle = angle_to_point(t.x, t.z, s * kPenaltySpotX, 0.0f);
    return;
  }
  t.new_press_bits |= kKickButton;
  // The aim is set here because start_by_buttons works one out only for a person's taker.
  t.kick_aim_angle = r ? clamp_throw_direction(&t, angle_to_point(t.x, t.z, r->x, r->z)) : t.facing;
  t.command_bits |= angle_to_pad_bits(t.kick_aim_angle);
}

void start_by_buttons(MatchPlayer& t) {
  SetPieceFrame& s = g_set_piece_frame;
  if (s.throw_in_flags & kFlagStarted) return;
  const std::int32_t pressed = t.new_press_bits;
  bool started = false;
  // A person's gauge is looked at before the buttons. If the stick points too far from the line
  // into the pitch, no throw starts this way and the buttons are still tried.
  if (kick_gauge_value(&t, 1) != 0 && t.controller_index < kPadControllers) {
    std::uint16_t a = pad_stick_angle(t.controller_index);
    const std::uint16_t o = g_match_pads.view.view_orientation;
    // The stick's angle belongs to the screen, so it is turned by a quarter to fit the pitch, one
    // way or the other by the view's orientation.
    if (o == 0) a = static_cast<std::uint16_t>(a - 0x4000);
    else if (o == 0x8000) a = static_cast<std::uint16_t>(a + 0x4000);
    if (angle_gap(a, into_pitch(t)) <= 80) {
      throw_kind(t) = kKindPowerStart;
      t.kick_aim_angle = clamp_throw_direction(&t, a);
      started = true;
    }
  }
  if (!started) {
    // When several buttons go down in one frame, the normal throw wins over the long one, and the
    // long one over the short.
    if (pressed & static_cast<std::int32_t>(kKickButton)) {
      throw_kind(t) = kKindNormal;
      started = true;
    } else if (pressed & static_cast<std::int32_t>(kLongButton)) {
      throw_kind(t) = kKindLong;
      power(t) = 16;
      started = true;
    } else if (pressed & static_cast<std::int32_t>(kShortButton)) {
      throw_kind(t) = kKindShort;
      s.throw_in_flags |= kFlagShort;
      started = true;
    }
    if (started && !computer_taker(t)) t.kick_aim_angle = pad_throw_aim(t, throw_kind(t));
  }
  if (!started) return;
  // From here on the flag ends steering and blocks a second start, and hold_step calls release
  // each frame until the throw goes.
  s.throw_in_flags |= kFlagStarted;
  g_match_flow.restart_kind = kRestartKindTaken;
  const int first = first_id_of_side(t.side & 1);
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    MatchPlayer& q = g_match_players.slots[id];
    if (id == t.id) continue;
    q.target_x = q.x;
    q.target_z = q.z;
  }
}

void release(MatchPlayer& t) {
  SetPieceFrame& s = g_set_piece_frame;
  // Called again each frame while the power rises. The flag is what makes throw_in_state draw the
  // gauge.
  if (charge_throw_power(t)) {
    s.throw_in_flags |= kFlagCharging;
    return;
  }
  // Without the throw-in motions the throw follows at once.
  if (current_kind(t) != kKindHold && motion_for_kind(kKindHold) != 0xffff) return;
  MotionPlayer* mp = motion_player_of(t);
  // The aim may still be as wide as 70 degrees after pad_throw_aim, so it is brought within the
  // throwing limit here.
  const std::uint16_t aim_angle = clamp_throw_direction(&t, t.kick_aim_angle);
  const std::uint32_t off = angle_distance(aim_angle, t.facing);
  // Without the turn motion he throws straight along the aim.
  if (off >= kTurnFirst && motion_for_kind(kKindTurn) != 0xffff) {
    play_kind(t, kKindTurn, 0);
    const bool clockwise = static_cast<std::uint16_t>(aim_angle - t.facing) <= 0x8000;
    if (mp) {
      mp->mirror = clockwise ? 0 : 1;
      mp->rate *= 1.2f;
      const std::int32_t frames = motion_length(mp->motion_id);
      // The turn per frame is raised by the same 1.2 as the motion's rate, so that both take
      // equally long: 6000 units over a motion of 40 frames gives 150 * 1.2 = 180 a frame.
      t.turn_step = static_cast<std::uint16_t>(static_cast<float>(off) / static_cast<float>(safe_divisor(frames)) * 1.2f);
    }
    t.sub_state = kSubTurn;
  } else {
    play_kind(t, throw_motion_kind(t), 0);
    t.facing = aim_angle;
    if (mp) reblend_motion(mp, 8);
    // Steps the new motion at once, with the facing already on the aim, so the throw begins in
    // this frame.
    player_motion_step(&t);
    t.sub_state = kSubThrow;
  }
  // Only a normal throw makes its receiver stand and wait now. The receiver of a short throw is
  // sent to meet the ball when it is launched.
  if (throw_kind(t) == kKindNormal && is_player_id(t.receiver)) {
    MatchPlayer& r = player_by_id(t.receiver);
    r.action_param_c = 0;
    r.action_state = kActReceivePass;
    r.sub_state = kWaitForBall;
  }
}

// Goes by the motion that is playing, not by a sub-state of its own. Until a throw has started,
// the taker changes between the frozen hold and an idle motion and can be steered; afterwards the
// same branches lead to release.
void hold_step(MatchPlayer& t) {
  SetPieceFrame& s = g_set_piece_frame;
  MotionPlayer* mp = motion_player_of(t);
  const std::int32_t fps = g_sim_rate.sim_fps;
  const bool started = (s.throw_in_flags & kFlagStarted) != 0;
  switch (current_kind(t)) {
    case kKindWindUp:
      if (mp) advance_motion(mp);
      if (mp && motion_finished(mp)) {
        // A throw that has started leaves the wind-up at its end; otherwise the wind-up is played
        // round again.
        if (started) play_next_motion(mp);
        else wrap_motion_end(mp);
      }
      return;
    case kKindHold:
      t.speed = 0;
      if (started) {
        release(t);
        return;
      }
      // The frozen hold lasts until the timer runs out; the idle motion then breaks it up.
      if (t.wait_timer == 0) play_kind(t, kKindHoldIdle, 0);
      steer_throw_direction(t);
      return;
    case kKindHoldIdle:
      t.speed = 0;
      if (mp) advance_motion(mp);
      if (mp && motion_finished(mp)) {
        // The random draw comes first, so a number is used up even when the throw has already
        // started. Moving the flag test in front would change the draws that follow in the match.
        if (match_random_chance(60) || started) {
          play_kind(t, kKindHold, 0);
          // A rate of zero freezes the hold motion, and the timer keeps it so for at least half a
          // second.
          if (mp) mp->rate = 0.0f;
          t.wait_timer = static_cast<std::uint8_t>(fps / 2 + match_random_below(fps));
        } else {
          wrap_motion_end(mp);
        }
      }
      // Goes on into the next branch so that steering and charging also work during the idle
      // motion. If the hold was set just above, a started throw can be let go in this same frame.
      [[fallthrough]];
    case kKindShortThrow:
      if (started) release(t);
      else steer_throw_direction(t);
      return;
    default:
      // Without the throw-in motions the hold is the standing figure.
      t.speed = 0;
      if (started) release(t);
      else steer_throw_direction(t);
      return;
  }
}

void aiming_step(MatchPlayer& t) {
  SetPieceFrame& s = g_set_piece_frame;
  // The buttons of the controller that drives him (a person's taker had
  // no row while he walked to the spot, so nothing has read them yet).
  load_player_pad_input(&t);
  set_head_look_for_neighbours(&t, 0);
  g_restart_wait.situation_frames += 1;
  t.speed = 0;
  if (s.throw_countdown > 0) s.throw_countdown -= 1;
  // Must stand between the loading of the pad and start_by_buttons: earlier, its bits could be
  // lost to the loading; later, they would not start the throw in this frame.
  cpu_throw_decision(t);
  expire_input_prompt(&t);
  if ((t.command_bits & 0xF0) && g_match_pads.view.camera_kind != 12)
    g_match_pads.current_direction = rotate_pad_bits_for_view(t.command_bits);
  start_by_buttons(t);
  hold_step(t);
}

// The ball leaves the hands at the release frame.
void throw_ball(MatchPlayer& t) {
  const std::uint8_t kind = throw_kind(t);
  const float sgn = side_sign(t);
  if (kind == kKindPowerStart || kind == kKindStickStart) t.receiver = kNoPlayer;
  g_ball.sim.spin = -2048;
  MatchPlayer* r = is_player_id(t.receiver) ? &player_by_id(t.receiver) : nullptr;
  std::int32_t u = 0, d = 0;
  if (kind == kKindLong || kind == kKindStickStart) {
    if (computer_taker(t)) power(t) = 85;
    const bool long_flag = has_long_throw(t);
    // The stored power sets both values. The computer's 85 counts as 10, giving a lift of 26 and a
    // speed of 122 * 128 - 2304 = 13312. Full power of 128 gives 32 and 14080, or 18176 with the
    // long throw motion.
    d = power(t) / 8 + (long_flag ? 24 : 16);
    u = (power(t) / 8 + 112) * 128 - 2304;
    if (current_kind(t) == kKindLongThrow) u += 4096;
  } else if (!r) {
    // With no receiver the throw is made for a fixed distance of 2368 and slightly downward.
    u = throw_power_for_distance(-8, &t, 2368);
    d = -8;
  } else if (kind == kKindShort) {
    t.facing = clamp_throw_direction(&t, angle_to_point(t.x, t.z, r->target_x, r->target_z));
    const std::uint32_t g = angle_gap(t.attack_angle, angle_to_point(t.x, t.z, r->x, r->z));
    // The straighter the throw along the attack, the faster and flatter it is: a gap up to 48
    // gives 15872 and -14, up to 80 gives 15872 and -20, and a wider one 15296 and -20.
    u = g <= 80 ? 0x3E00 : 15296;
    d = g <= 48 ? -14 : -20;
  } else {
    std::int32_t n = static_cast<std::int32_t>(std::sqrt(static_cast<double>(squared_distance(t.x, t.z, r->x, r->z))));
    // The distance is held between 1792 and 2944, so the lift runs from 2 to 7. At 2368 it is 576
    // / 208 + 2 = 4.
    n = n < 1792 ? 1792 : (n > 2944 ? 2944 : n);
    // The facing has to be set before the power is looked up, because the trial flights go along
    // it.
    t.facing = clamp_throw_direction(&t, angle_to_point(t.x, t.z, r->x, r->z));
    d = (n - 1792) / 208 + 2;
    u = throw_power_for_distance(d, &t, n);
  }
  // The search starts at 10240, so for a near receiver it can return less than this floor. The
  // weakest long throw, with a power of 16, comes to exactly 12288.
  if (u < kLeastThrowSpeed) u = kLeastThrowSpeed;
  g_ball.m.spin = -2048;
  g_ball.m.curl = 0;
  launch_ball(&t, t.facing, u, d, 0);
  set_ball_contact_part(&t);
  g_ball.hold_frames = static_cast<std::uint8_t>(scaled_frames(8));
  set_ball_state(kBallThrownIn);
  // Moves the launched ball to the contact point of the current motion frame, so it leaves from
  // the hands; with no motion player it stays where it is.
  if (MotionPlayer* mp = motion_player_of(t)) {
    motion_contact_point_at(&t, mp->motion_id, mp->frame, t.facing, mp->mirror);
    g_ball.m.x = g_bone_world_position.x;
    g_ball.m.y = g_bone_world_position.y;
    g_ball.m.z = g_bone_world_position.z;
  }
  g_ball.m.flight_state = kBallInFlight;
  hold_ball_landing_point();
  post_pass_event(&t, t.receiver, 14, 0);
  g_match_flow.throw_in_taken = 1;
  g_match_flow.thrower = t.id;
  // The thrower's side goes for where the ball comes down: its two men
  // nearest the landing become its active pair and the first of them who is
  // free runs at the ball (a person's long throw keeps his controller where
  // the aim put it).
  const bool lands = g_ball_play.landing_point_x != kNoPoint;
  const auto lx = static_cast<float>(g_ball_play.landing_point_x);
  const auto lz = static_cast<float>(g_ball_play.landing_point_z);
  if (kind == kKindLong || kind == kKindStickStart) {
    if (lands) track_defender_step(&t, 0, 0, lx, lz);
  } else if (kind != kKindShort) {
    if (lands) track_defender_step(&t, 0, 1, lx, lz);
  }
  if (kind == kKindShort && r) {
    r->target_x = static_cast<float>(g_ball_play.landing_point_x);
    r->target_z = static_cast<float>(g_ball_play.landing_point_z);
    // The receiver of a short throw gets a controller row and goes to the landing point to meet
    // the ball.
    claim_row_for_player(r);
    r->action_state = kActReceivePass;
    r->sub_state = kMeetThrow;
  }
  (void)sgn;
  g_loose_ball.frames_since_touch = static_cast<float>(frames_for_sim_rate(36));
  begin_restart();
  g_set_piece_frame.snapshot_ready = 1;
}

void throw_step(MatchPlayer& t) {
  SetPieceFrame& s = g_set_piece_frame;
  MotionPlayer* mp = motion_player_of(t);
  g_match_frame.replay_record = 1;
  load_player_pad_input(&t);
  set_head_look_for_neighbours(&t, 1);
  player_motion_step(&t);
  const std::uint8_t kind = throw_kind(t);
  // Before a person's long throw leaves the hands, a teammate is already sent toward where it
  // should come down. The guess grows with the power: 16 gives 18 * 128 = 2304 ahead of the taker
  // and 128 gives 32 * 128 = 4096.
  if (!computer_taker(t) && (kind == kKindLong || kind == kKindStickStart) &&
      get_game_state(1) == kSituationThrowIn) {
    const auto n = static_cast<std::int32_t>((power(t) / 8 + 16) * 128 + (has_long_throw(t) ? 768 : 0));
    const float lx = t.x + static_cast<float>(dir_step_x(t.facing, n));
    const float lz = t.z + static_cast<float>(dir_step_z(t.facing, n));
    set_pressing_pair_to_point(t.side & 1, lx, lz);
    const std::uint8_t runner = g_team_positions.pressing_pair[t.side & 1][0];
    if (is_player_id(runner)) {
      MatchPlayer& q = player_by_id(runner);
      claim_row_for_player(&q);
      // A player of role 0 is only positioned as keeper and not sent running after the ball.
      if (q.role == 0) {
        q.action_state = kActKeeperPosition;
      } else {
        q.action_state = kActRunWithBall;
        q.sub_state = kPadRelease;
      }
    }
  }
  const int k = current_kind(t);
  const bool throw_motion = k == kKindThrow || k == kKindShortThrow || k == kKindLongThrow;
  // The ball goes at the key frame, or at once when no throw motion plays. With no motion player
  // throw_motion is false, so neither this test nor the next one touches the null mp. The
  // situation test stops a throw once play has moved on.
  if (get_game_state(1) == kSituationThrowIn && (!throw_motion || motion_at_key_frame(mp))) throw_ball(t);
  if (!throw_motion || motion_finished(mp)) {
    if (mp) play_next_motion_blended(mp);
    t.wait_timer = static_cast<std::uint8_t>(frames_for_sim_rate(40));
    // The receiver may be cleared only after throw_ball, which can run earlier in this same frame.
    t.receiver = kNoPlayer;
    s.throw_in_flags &= static_cast<std::uint8_t>(~kFlagCharging);
    t.sub_state = kSubAfter;
  }
  saved_move_angle(t) = t.facing;
}

void after_step(MatchPlayer& t) {
  // When the timer ends he goes back to the ordinary movement state, wherever he stands.
  if (t.wait_timer == 0) {
    t.action_state = kActMoveToTarget;
    t.sub_state = kSubEntry;
    return;
  }
  if (std::fabs(t.z) < 8601.0f) {
    turn_on_spot(&t, angle_to_point(t.x, t.z, g_ball.m.x, g_ball.m.z), 1);
    return;
  }
  // Still outside the line: he walks back in toward the ball.
  g_ball.sim.x = t.x;
  g_ball.sim.z = 0.0f;
  turn_on_spot(&t, angle_to_point(t.x, t.z, t.x, 0.0f), 1);
  t.speed = 6400 - 12 * t.speed_cap;
  const auto ahead = static_cast<float>(scaled_frames(16));
  // The target is kept some frames ahead of him along his own movement, so when the timer ends he
  // has a point further on to go to.
  t.target_x = t.x + t.vx * ahead;
  t.target_z = t.z + t.vz * ahead;
}

void turn_step(MatchPlayer& t) {
  MotionPlayer* mp = motion_player_of(t);
  load_player_pad_input(&t);
  player_motion_step(&t);
  const bool mirrored = mp && mp->mirror;
  t.facing = static_cast<std::uint16_t>(mirrored ? t.facing + t.turn_step : t.facing - t.turn_step);
  // A missing or replaced turn motion also leads on to the throw; otherwise he could stay in this
  // sub-state for good.
  if (!mp || motion_finished(mp) || current_kind(t) != kKindTurn) {
    play_kind(t, throw_motion_kind(t), 0);
    player_motion_step(&t);
    t.sub_state = kSubThrow;
  }
}
}  // namespace

// Keeps a direction within 48 degrees of the straight line into the pitch and returns the nearer
// limit for anything wider. With that line at 16384, 20000 is returned as it is, while 30000
// becomes 16384 + 8738 = 25122.
std::uint16_t clamp_throw_direction(const MatchPlayer* taker, std::uint16_t a) {
  const std::uint16_t v = into_pitch(*taker);
  if (angle_distance(a, v) < kAimLimit) return a;
  return static_cast<std::uint16_t>(turn_angle_toward(a, v, kAimLimit));
}

// Finds the speed by trial: each attempt flies a copy of the ball along the taker's facing until
// it lands, or until the prediction's frames run out, and the first speed that carries it to
// within 64 of the distance is returned. The real ball is not changed. The taker's facing and the
// ball's x and z must be set beforehand.
std::int32_t throw_power_for_distance(std::int32_t lift, const MatchPlayer* taker, std::int32_t n) {
  std::int32_t power = 10240;
  for (int attempt = 0; attempt < 64; ++attempt) {
    BallMotion b{};
    b.x = g_ball.m.x;
    b.z = g_ball.m.z;
    // Heights are negative above the ground: the flight starts 2048 up, and a positive lift
    // becomes a negative, upward speed.
    b.y = -2048.0f;
    b.direction = taker->facing;
    b.speed = power;
    b.vertical_speed = static_cast<float>(lift) * -188.0f;
    b.flight_state = kBallInFlight;
    for (int f = 0; f < kPredictionFrames && b.flight_state == kBallInFlight; ++f) ball_physics_step(b, 1, 1.0f);
    const auto c = static_cast<std::int32_t>(std::sqrt(static_cast<double>(squared_distance(g_ball.m.x, g_ball.m.z, b.x, b.z))));
    if (c >= n - 64) return power;
    // The first miss adds only 512, later ones also a part for the distance still lacking: 640
    // short adds 10 * 48 + 512 = 992. With at least 512 each time, 20480 is reached within 20
    // attempts, so the limit of 64 is never met.
    if (attempt > 0) power += (n - c) / 64 * 48;
    power += 512;
    if (power >= 20480) return 20480;
  }
  return power;
}

// Returns 1 while someone other than the taker is in the way, either close to the spot or outside
// the touch lines anywhere along the pitch. Inactive and parked players and those not on the sheet
// do not count.
int throw_in_spot_crowded() {
  float sx = g_match_flow.restart_x, sz = g_match_flow.restart_z;
  const std::uint8_t taker = g_match_flow.restart_taker;
  if (is_player_id(taker)) restart_position(sx, sz, taker);
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if (id == taker || !player_is_active(&p) || !squad_player_of(p).on_sheet || p.action_state == kActParked) continue;
    if (squared_distance(p.x, p.z, sx, sz) < static_cast<std::uint32_t>(kCrowdRadius * kCrowdRadius)) return 1;
    if (std::fabs(p.z) >= kOutsideZ) return 1;
  }
  return 0;
}

// Picks the nearest suitable player of the side, by distance to the restart spot. The side's first
// id is left out, and when nobody fits, its active player is returned.
std::uint8_t throw_in_taker_candidate(const MatchPlayer* player) {
  const int side = player->side & 1;
  const int first = first_id_of_side(side);
  const float s = side == 0 ? 1.0f : -1.0f;
  const float bz = g_ball.m.z;
  float sx = g_match_flow.restart_x, sz = g_match_flow.restart_z;
  std::uint8_t best = kNoPlayer;
  std::uint32_t best_count = 0;
  for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    const MotionPlayer* mp = motion_player_of(p);
    if (!mp || !mp->active) continue;
    if (p.action_state == kActPlayerDown || p.action_state == kActInjured || p.action_state == kActParked) continue;
    const std::uint8_t role = p.role;
    if (role < 1 || role > 28) continue;
    // The side's defensive state is not kept yet: the defenders (roles
    // below 8) take no throw-ins.
    if (role < 8) continue;
    const bool left = role == 8 || role == 10 || role == 11 || role == 15 || role == 17 || role == 18 || role == 22 ||
                      role == 24 || role == 25;
    const bool right = role == 9 || role == 13 || role == 14 || role == 16 || role == 20 || role == 21 || role == 23 ||
                       role == 27 || role == 28;
    // Roles of one flank do not cross the pitch for a throw-in on the other. The sign of the side
    // mirrors the test, so it holds for both.
    if (left && s * bz > 0.0f) continue;
    if (right && s * bz < 0.0f) continue;
    std::uint32_t d = static_cast<std::uint32_t>(std::sqrt(static_cast<double>(squared_distance(p.x, p.z, sx, sz))));
    // These roles are chosen only when clearly nearer: a distance of 3000 counts as 4000 + 2048 =
    // 6048, so a player of another role at 6000 is still preferred. On equal counts the lower id
    // stays.
    if ((role >= 24 && role <= 28) || (role >= 10 && role <= 14)) d = d * 4 / 3 + 2048;
    if (best == kNoPlayer || d < best_count) {
      best = static_cast<std::uint8_t>(id);
      best_count = d;
    }
  }
  if (best != kNoPlayer) return best;
  return g_active_player_pair[side].active;
}

// Both sides choose their pair for the point, but only the taker's side takes over both men; the
// other changes its active player and keeps its second.
void set_throw_in_pairs(const MatchPlayer* taker, float x, float z) {
  choose_pressing_pair_for_point(0, x, z, 0, 2);
  choose_pressing_pair_for_point(1, x, z, 0, 2);
  const int side = taker->side & 1;
  g_active_player_pair[side].active = g_team_positions.pressing_pair[side][0];
  g_active_player_pair[side].second = g_team_positions.pressing_pair[side][1];
  g_active_player_pair[side ^ 1].active = g_team_positions.pressing_pair[side ^ 1][0];
}

// Puts the taker on the spot, frozen in the hold motion, with the ball in his hands, and makes the
// second man and the facing ready for aiming_step.
void start_throw_in_taker(MatchPlayer* taker, float x, float z) {
  MatchPlayer& t = *taker;
  SetPieceFrame& s = g_set_piece_frame;
  MotionPlayer* mp = motion_player_of(t);
  play_kind(t, kKindHold, 0);
  if (mp) {
    mp->rate = 0.0f;
    end_motion_blend(mp);
  }
  walk_counter(t) = static_cast<std::uint8_t>(match_random_below(3));
  gait(t) = 0;
  t.x = x;
  t.y = 0.0f;
  t.z = z;
  t.wait_timer = static_cast<std::uint8_t>(g_sim_rate.sim_fps / 3);
  t.speed = 0;
  t.action_state = kActThrowIn;
  t.sub_state = kSubHold;
  if (mp) {
    // Needs the motion and the taker's place set above, since the contact point is taken from
    // them. Without a motion player the ball simply goes to the spot.
    motion_contact_point(&t, mp->motion_id, static_cast<int>(mp->frame), t.facing, mp->mirror);
    g_ball.m.x = g_bone_world_position.x;
    g_ball.m.y = g_bone_world_position.y;
    g_ball.m.z = g_bone_world_position.z;
  } else {
    g_ball.m.x = x;
    g_ball.m.z = z;
  }
  g_ball.m.speed = 0;
  g_ball.hold_frames = static_cast<std::uint8_t>(scaled_frames(15));
  g_ball_play.ball_owner = t.id;
  g_ball_play.ball_controller = t.id;
  ball_caught(&t);
  set_throw_in_pairs(&t, x, z);
  // Read after set_throw_in_pairs, which has just chosen the active player anew for this spot.
  const std::uint8_t second = g_active_player_pair[t.side & 1].active;
  g_match_flow.restart_second = second;
  t.receiver = kNoPlayer;
  const float sgn = side_sign(t);
  // He faces the second man. If there is none, or if it is the taker himself, he faces the penalty
  // spot his side looks toward.
  const std::uint16_t face = is_player_id(second) && second != t.id
                                 ? angle_to_point(x, z, player_by_id(second).x, player_by_id(second).z)
                                 : angle_to_point(x, z, sgn * kPenaltySpotX, 0.0f);
  t.facing = clamp_throw_direction(&t, face);
  t.move_angle = t.facing;
  // The history is emptied before the taker is entered, so older touches from play no longer count
  // and his is the latest.
  clear_touch_history();
  record_ball_touch(t.id);
  s.throw_in_flags &= static_cast<std::uint8_t>(~(kFlagStarted | kFlagShort));
  s.steer_counter = 0;
  s.throw_in_taker = t.id;
}

std::uint8_t throw_in_taker_id() { return g_set_piece_frame.throw_in_taker; }

std::uint8_t throw_in_receiver() {
  const std::uint8_t t = g_set_piece_frame.throw_in_taker;
  return is_player_id(t) ? player_by_id(t).receiver : kNoPlayer;
}

// Runs one frame of the taker's machine. In kSubStop he only stands and waits, and returns to
// ordinary movement when open play runs or the situation has left its first step.
void throw_in_state(MatchPlayer* taker) {
  MatchPlayer& t = *taker;
  switch (t.sub_state) {
    case kSubEnter: t.sub_state = kSubStop; break;
    case kSubStop:
      stop_player_motion(&t, 0);
      if (get_game_state(1) == kSituationOpenPlay || get_game_state(2) != 0) {
        t.action_state = kActMoveToTarget;
        t.sub_state = kSubEntry;
      }
      break;
    case kSubHold:
      // Aiming waits for the picture to be back, so the computer's clock and the buttons do not
      // run while the screen is dark.
      if (screen_fade_in_done()) aiming_step(t);
      break;
    case kSubThrow: throw_step(t); break;
    case kSubAfter: after_step(t); break;
    case kSubTurn: turn_step(t); break;
    default: break;
  }
  if (g_set_piece_frame.throw_in_flags & kFlagCharging) show_kick_gauge(&t, power(t));
}

// Runs one frame of the situation. Steps that must wait return without changing game state 2 and
// are tried again in the next frame.
void situation_3_update() {
  const std::uint8_t step = restart_step_up_to(kStepLive);
  // The checks shared by the restarts come first; when they have dealt with the step, nothing more
  // is done in this frame.
  if (run_restart_check_steps(step, {kStepShortage, kStepShortageHook, kStepLeaving, kStepReload})) return;
  switch (step) {
    case kStepSetUp:
      set_up();
      set_game_state(2, kStepWaitAndFade);
      return;
    case kStepWaitAndFade:
      if (!restart_wait_step()) return;
      // Drill kind 2 goes on without a fade; otherwise the step repeats until the fade request is
      // accepted.
      if (!(g_match_settings.play_mode == kPlayModeDrills && g_match_settings.drill_kind == 2) &&
          !request_screen_fade(kFadeKindOut, 16))
        return;
      set_game_state(2, kStepShortage);
      return;
    case kStepTakerPreparation:
      restart_taker_preparation();
      set_game_state(2, kStepFastForward);
      return;
    case kStepFastForward:
      // The walk is run ahead until throw_in_ready accepts the positions, and only then is the
      // taker put on the spot.
      if (fast_forward_walk_step(throw_in_ready, 0, kActThrowIn)) set_game_state(2, kStepTakeSetUp);
      return;
    case kStepReload:
    case kStepReloadPlaces: {
      // The old taker has to be noted before the reload, which may choose another; after_reload
      // compares the two to decide whether the ball goes back to rest.
      const std::uint8_t before = g_match_flow.restart_taker;
      if (!restart_reload_step()) return;
      after_reload(before);
      // The preparation and the walk are done again, because the players have been placed anew.
      set_game_state(2, kStepTakerPreparation);
      return;
    }
    case kStepTakeSetUp: take_set_up(); return;
    case kStepLive: set_piece_live_step(); return;
    default: return;
  }
}
