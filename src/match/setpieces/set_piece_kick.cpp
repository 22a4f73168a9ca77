#include "match/setpieces/set_piece_kick.h"

#include <algorithm>
#include <cmath>

#include "match/actions/kick/gauge_kick.h"
#include "match/actions/kick/gauge_kick_start.h"
#include "match/actions/kick/kick_power.h"
#include "match/ai/decisions/pass_receiver_choice.h"
#include "match/core/abilities.h"
#include "match/actions/kick/pass_kick.h"
#include "match/actions/receive/loose_ball_chase.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/pressing_pairs.h"
#include "match/ai/tactics/team_positions.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/receive/meet_at_frame.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/shared/second_family_services.h"
#include "match/actions/shared/touch_terms.h"
#include "match/actions/shared/turn_motions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/loose_ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/offside.h"
#include "match/core/mode5_queries.h"
#include "core/fade.h"
#include "match/core/pitch.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/keeper/free_kick_save.h"
#include "match/motion/head_look.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/motion/movement_routines.h"
#include "match/setpieces/free_kick.h"
#include "match/setpieces/restart_situations.h"
#include "match/setpieces/restarts.h"
#include "match/setpieces/restart_walk_fields.h"
#include "match/setpieces/set_piece_fields.h"
#include "match/setpieces/set_piece_resume.h"

using restart_walk_fields::power;

namespace {

// The second player's runs of the two-man routine: past the ball and over
// it; their turns spread over the motion, the frame of the run over the
// ball that frees the taker, and his waits (60 Hz frames) before the run.
constexpr int kKindDummyRun = 9, kKindRunOverBall = 12;
constexpr std::int32_t kDummyRunTurnDegrees = 45, kRunOverTurnDegrees = 202;
constexpr float kRunOverReleaseFrame = 28.0f;
constexpr std::int32_t kDrivenSecondWait = 40, kDummyRunExtraWait = 10;

// The tap to the second player (kick kind 13, played with the pack's motion
// of the same kind): its speed, backspin, the sideways turn of routine
// variant 1, the gauge it leaves, and the pass event it posts. The driven
// style holds the tap this long (60 Hz frames); styles 2 to 6 start the
// taker's run onto it after a wait. The taker runs onto the ball with motion
// 106 from its frame 16, aimed at the ball's point 40 frames ahead, and
// plays it once within 288 of it.
constexpr int kKindTap = 13;
constexpr std::int32_t kTapSpeed = 13 * 176 + 1152;
constexpr std::int32_t kTapSpin = -1280 - 13 * 48;
constexpr std::int32_t kTapVariantTurn = 13 * 320;
constexpr std::uint8_t kTapGauge = 104;
constexpr std::uint8_t kTapPassEventKind = 11;
constexpr std::int32_t kDrivenTapWait = 56;
constexpr MotionId kOntoTapMotion = 106;
constexpr std::uint16_t kOntoTapStartFrame = 16;
constexpr int kOntoTapAheadFrames = 40;
constexpr std::int32_t kOntoTapBaseSpeed = 12;
constexpr std::uint32_t kOntoTapPlayDistanceSq = 0x14400;
constexpr int kMarkerTap = 3;
// The gauge kick's sub-state that takes the tapped ball on (routine variant 1).
constexpr std::uint16_t kGaugeKickFromTap = 1;

// The run-up may take at most this many frames (at 60 Hz) to reach its
// contact frame; a motion that has not got there by then strikes at once.
constexpr std::int32_t kRunUpCapFrames = 90;
constexpr std::uint8_t kPassEventKind = 10;
// The far line of the ball into the box, from the attacked goal line.
constexpr float kBoxTargetX = 10777.0f;
constexpr std::int32_t kBoxTargetSpread = 2048;
// The loft of a ball into the box.
constexpr std::int32_t kCrossLoft = 44;
// A loft unit's upward speed, as launch_ball applies it.
constexpr float kLoftStep = -188.0f;
constexpr std::int32_t kLeastLoftedSpeed = 4096;
constexpr std::int32_t kMostLoftedSpeed = 40960;
// The gauge charges 4 a frame while the class's button is held, up to 128.
constexpr std::uint8_t kGaugeStep = 4;
constexpr std::uint8_t kGaugeFull = 128;

// Run-up motion kinds of the set-piece motion pack.
constexpr int kKindShortRunUp = 30;
constexpr int kKindCornerShort = 2;
constexpr int kKindCornerShortWide = 3;
constexpr int kKindGoalKickShort = 28;
constexpr int kKindFreeKickPass = 34;
constexpr int kKindCornerPass = 1;
constexpr int kKindGoalKickPass = 25;
constexpr int kKindOtherPass = 33;
constexpr int kKindShotRunUp = 7;
constexpr int kKindShotRunUpStraight = 20;
// The style of the long driven approach, and its run.
constexpr std::int32_t kDrivenApproachStyle = 2;
constexpr int kKindDrivenApproach = 21;
// The driven approach runs up to its strike frame (160 frames at most).
constexpr std::int32_t kDrivenApproachCapFrames = 200;

float side_sign(const MatchPlayer& p) { return (p.side & 1) == 0 ? 1.0f : -1.0f; }

// The computer's buttons and the pad's.
constexpr std::int32_t kPressShort = 0x4000, kPressShortB = 0x1000, kPressShot = 0x8000, kPressPass = 0x2000;
constexpr std::uint32_t kRoutineModifier = 0x400;
// The kick kind of the tap to the second player.
constexpr std::uint8_t kTapKind = 13;
// A short kick without a receiver goes this far along the aim.
constexpr std::int32_t kShortKickLength = 4096;
// A chosen receiver is kept while his readiness for a pass is at least this.
constexpr std::uint8_t kReadyReceiver = 50;
// The computer's short-kick search: its cone and range.
constexpr std::uint8_t kShortSearchWidth = 50;
constexpr std::uint32_t kShortSearchRange = 6144;
// A person's pad direction turns the short kick at most this far from his
// side's attacking direction, and only when within a quarter turn of it.
constexpr std::uint32_t kShortAimTurn = 12743;
constexpr std::uint32_t kShortAimReach = 0x4000;
// The computer taker waits this long (in 1/2 seconds of the rate).
constexpr std::int32_t kCpuWaitHalfSeconds = 3;
// Release of the players around the box and the keeper's reaction: the kick
// markers that arm them (markers 2 and 3) and the taker's distance to the
// ball at which they run.
constexpr int kMarkerRelease = 1, kMarkerKeeper = 2;
constexpr std::uint32_t kReleaseDistanceSq = 0x40000;
constexpr std::uint32_t kKeeperReactionDistanceSq = 0x6400;
constexpr float kGoalCentreX = kGoalLineX;
// A person's shot aim: each step of the steer, how far it may leave the kick
// direction, and the frames before the strike at which steering ends.
constexpr std::int32_t kSteerStep = 64;
constexpr std::uint32_t kSteerRange = 6144;
constexpr std::int32_t kSteerEndFrames = 6;
constexpr std::int32_t kPressSteerRight = 0x200000, kPressSteerLeft = 0x100000;
// A person's held buttons that raise (with curl) or lower the shot's power,
// and the power's caps (the driven style 2 its own).
constexpr std::uint32_t kHeldPowerUp = 0x400000, kHeldPowerDown = 0x800000;
constexpr std::int32_t kShotPowerCap = 304, kShotPowerCapDriven = 316;
// Held with the modifier, these buttons keep it from toggling the routine.
constexpr std::uint32_t kRoutineToggleBlockers = 0x3F000000;

float attacked_goal_x(const MatchPlayer& p) { return side_sign(p) * kGoalCentreX; }

std::uint32_t ability_of(const MatchPlayer& p, int w, int b, int n = 7) {
  return (squad_player_of(p).ability[w] >> b) & ((1u << n) - 1u);
}

std::uint32_t ball_goal_sq(const MatchPlayer& t) {
  const auto dx = static_cast<std::int64_t>(attacked_goal_x(t) - g_ball.m.x);
  const auto dz = static_cast<std::int64_t>(g_ball.m.z);
  const std::uint64_t d = static_cast<std::uint64_t>(dx * dx + dz * dz);
  return d > 0xffffffffull ? 0xffffffffu : static_cast<std::uint32_t>(d);
}

std::uint8_t situation() { return get_game_state(1); }

// The player stands in the penalty area his side attacks.
bool in_box(const MatchPlayer& p, float o) { return o * p.x > kBoxLineX && std::fabs(p.z) < kBoxHalfWidth; }

std::uint32_t class_button(std::int32_t kick_class) {
  if (kick_class == kKickClassShort) return 0x4000;
  if (kick_class == kKickClassShot) return 0x8000;
  return 0x2000;
}

void play_kind(MatchPlayer& p, int kind) {
  MotionPlayer* mp = motion_player_of(p);
  const std::uint16_t id = motion_for_kind(kind);
  if (!mp || id == 0xffff) return;
  set_motion(mp, id, 0);
  player_motion_step(&p);
  reblend_motion(mp, 8);
}

bool computer_taker(const MatchPlayer& t) { return !is_pad_controlled(&t); }

// Style 3's shot run: the curling run (24) when the shot curls and his
// ability allows it, else the run that plants his standing foot (23).
int curling_run_up_kind(const MatchPlayer& t) {
  return g_free_kick.curl_flag != 0 && (squad_player_of(t).ability[9] >> 31) ? 24 : 23;
}

// The run-up motion by the class and the situation (styles other than the
// special ones).
int run_up_kind(const MatchPlayer& t, std::uint16_t& next_sub) {
  const std::int32_t kick_class = t.action_flags;
  const std::uint8_t s = situation();
  if (kick_class == kKickClassShort) {
    if (s == kSituationCorner) {
      next_sub = kSetPieceSubShortKick;
      return std::fabs(g_ball.m.x) > kGoalLineX ? kKindCornerShortWide : kKindCornerShort;
    }
    if (s == kSituationGoalKick) {
      next_sub = kSetPieceSubShortKick;
      return kKindGoalKickShort;
    }
    next_sub = kSetPieceSubShortRunUp;
    return kKindShortRunUp;
  }
  if (kick_class == kKickClassShot) {
    next_sub = kSetPieceSubShotRunUp;
    const bool curl = g_free_kick.curl_flag != 0;
    switch (t.action_param_a) {
      case 1: return kKindShotRunUp;
      case 2: return curl ? kKindShotRunUp : kKindShotRunUpStraight;
      case 3: return curling_run_up_kind(t);
      case 4: return 6;
      case 5: return 17;
      case 6: return 8;
      case 7: return 19;
      case 8: return 22;
      default: return curl ? kKindShotRunUp : kKindShotRunUpStraight;
    }
  }
  next_sub = kSetPieceSubPassRunUp;
  switch (s) {
    case kSituationFreeKick: return kKindFreeKickPass;
    case kSituationCorner: return kKindCornerPass;
    case kSituationGoalKick: return kKindGoalKickPass;
    default: return kKindOtherPass;
  }
}

// Sub-state 1: waiting for the choice (a free kick).
void choice_step(MatchPlayer& t) {
  FreeKickRecord& f = g_free_kick;
  f.aim_help = aim_help_allowed(&t) ? 1 : 0;
  set_head_look_mode(&t, 1);
  g_active_player_pair[t.side & 1].active = t.id;
  load_player_pad_input(&t);
  match_output().hud_aim_help(f.aim_help, t.side & 1);
  if (routine_toggle_held(&t)) {
    set_game_state(2, kFreeKickRoutineToggleStep);
    return;
  }
  const bool computer = computer_taker(t);
  g_restart_wait.situation_frames += 1;
  expire_input_prompt(&t);
  if (!computer) {
    std::int32_t a = t.action_param_d;
    if (t.command_bits & 0x80) a += 0x40;
    if (t.command_bits & 0x20) a -= 0x40;
    t.action_param_d = static_cast<std::int32_t>(
        turn_angle_toward(static_cast<std::uint16_t>(a), t.kick_direction, 0x1800));
  }
  if (MotionPlayer* mp = motion_player_of(t)) wrap_motion_end(mp);
  player_motion_step(&t);
  if (computer) {
    if (g_restart_wait.situation_frames < g_sim_rate.sim_fps * kCpuWaitHalfSeconds / 2) return;
    cpu_set_piece_choice(&t);
    t.action_param_b = t.new_press_bits;
  }
  if (!screen_fade_in_done()) return;
  if (t.wait_timer > 0) t.wait_timer -= 1;
  power(t) = 8;
  switch (read_set_piece_choice(&t)) {
    case 0:
    case 1:
      set_short_kick_aim(&t, 0);
      t.gauge_kick_kind = static_cast<std::uint8_t>(read_set_piece_choice(&t));
      t.action_flags = kKickClassShort;
      break;
    case 2:
      if (computer) cpu_shot_target(&t);
      else set_shot_power(&t);
      t.action_flags = kKickClassShot;
      break;
    case 3:
      t.action_flags = 2;
      if (computer && is_player_id(t.receiver))
        t.action_param_d = angle_to_point(t.x, t.z, player_by_id(t.receiver).x, player_by_id(t.receiver).z);
      break;
    case 5:
      t.gauge_kick_kind = 13;
      t.action_flags = kKickClassShort;
      break;
    default: return;
  }
  t.sub_state = kSetPieceSubCommit;
  if (f.aim_help) match_output().hud_aim_help(0, 0);
  f.aim_help = 0;
}

// The second player's run of the two-man routine by the taker's style and
// the routine's variant: over the ball (kind 12, the taker waits for it) or
// past it (kind 9, the taker runs up at once).
bool second_runs_over_ball(std::int32_t style, std::uint8_t variant) {
  if (style == 2) return false;
  if (style == 7) return variant == 1;
  if (style == 0 || style == 1) return true;
  return variant == 0;
}

// An angle of whole degrees, turned out over a motion's frames.
std::uint16_t turn_step_over(std::int32_t degrees, std::int32_t frames) {
  return static_cast<std::uint16_t>(degrees * 65536 / 360 / std::max<std::int32_t>(1, frames));
}

// The commit of a two-man routine without the hand-over: the second player
// sets off on his run, held at its first frame for his wait, and the taker
// runs up now or waits for the run to pass the ball (sub-state 59). A pack
// without the run leaves him standing aside and the taker runs up at once.
void send_second_player_on_his_run(MatchPlayer& t, MatchPlayer& s) {
  FreeKickRecord& f = g_free_kick;
  const std::int32_t style = t.action_param_a;
  const bool over = second_runs_over_ball(style, f.routine_variant);
  const std::uint16_t id = motion_for_kind(over ? kKindRunOverBall : kKindDummyRun);
  MotionPlayer* mp = motion_player_of(s);
  f.run_up_flag = 1;
  if (!mp || id == kNoPackMotion || motion_record(id) == nullptr) {
    s.speed = 0;
    s.sub_state = kSetPieceSubAside;
    t.sub_state = kSetPieceSubRunUpStart;
    return;
  }
  const std::int32_t length = std::max<std::int32_t>(1, motion_length(id));
  if (over) {
    const std::uint16_t guide = (s.side & 1) == 0 ? 0 : 0x8000;
    mp->mirror = static_cast<std::uint8_t>(static_cast<std::uint16_t>(s.facing - guide) < 0x8000 ? 1 : 0);
    s.turn_step = turn_step_over(kRunOverTurnDegrees, length);
    t.sub_state = kSetPieceSubTakerWaits;
  } else {
    s.turn_step = turn_step_over(kDummyRunTurnDegrees, length);
    t.sub_state = kSetPieceSubRunUpStart;
  }
  set_motion(mp, id, 0);
  reblend_motion(mp, 4);
  mp->rate = 0.0f;
  s.speed = 0;
  const std::int32_t wait = (style == 2 ? kDrivenSecondWait : 0) + (over ? 0 : kDummyRunExtraWait);
  s.wait_timer = static_cast<std::uint8_t>(std::min<std::int32_t>(255, frames_for_sim_rate(wait)));
  s.sub_state = kSetPieceSubSecondRuns;
}

// The taker waiting for the run over the ball runs up.
void free_waiting_taker() {
  MatchPlayer* tp = restart_taker_or_null();
  if (tp && tp->action_state == kActFreeKick && tp->sub_state == kSetPieceSubTakerWaits)
    tp->sub_state = kSetPieceSubRunUpStart;
}

// Sub-state 59: the taker waits for the second player's run over the ball,
// which moves him on; a run that has ended another way frees him too.
void taker_waits_for_run(MatchPlayer& t) {
  set_head_look_mode(&t, 1);
  player_motion_step(&t);
  const std::uint8_t second = g_match_flow.restart_second;
  const std::uint16_t sub = is_player_id(second) ? player_by_id(second).sub_state : 0;
  if (!is_player_id(second) || player_by_id(second).action_state != kActFreeKick ||
      (sub != kSetPieceSubSecondRuns && sub != kSetPieceSubSecondTap))
    t.sub_state = kSetPieceSubRunUpStart;
}

// Sub-state 62: the second player's run, once his wait is over. The run
// over the ball frees the waiting taker at its frame 28 and ends standing
// aside; the dummy run ends in the standing state.
void second_player_run(MatchPlayer& s) {
  MotionPlayer* mp = motion_player_of(s);
  if (!mp) {
    s.sub_state = kSetPieceSubAside;
    return;
  }
  if (s.wait_timer != 0) return;
  mp->rate = g_motion_table.base_rate;
  const bool over = kind_for_motion(mp->motion_id) == kKindRunOverBall;
  const std::int32_t sign = mp->mirror ? -1 : 1;
  s.facing = s.move_angle = static_cast<std::uint16_t>(s.facing + sign * s.turn_step);
  s.speed = static_cast<std::int32_t>(record_travel_speed(motion_record(mp->motion_id)));
  player_motion_step(&s);
  if (over && mp->frame >= kRunOverReleaseFrame) free_waiting_taker();
  if (!motion_finished(mp)) return;
  // A run shorter than the release frame frees him at its end.
  free_waiting_taker();
  play_next_motion_blended(mp);
  if (over) {
    s.speed = 0;
    s.sub_state = kSetPieceSubSecondStands;
  } else {
    s.speed = 0;
    s.action_state = kActStand;
    s.sub_state = kSubEntry;
  }
}

// Sub-state 56: he stops and stands (the standing motion once his run has
// ended), then stands aside.
void second_player_stops(MatchPlayer& s) {
  MotionPlayer* mp = motion_player_of(s);
  s.speed = 0;
  if (mp && mp->motion_id != kStandingMotion) {
    set_motion(mp, kStandingMotion, 0);
    reblend_motion(mp, 4);
  }
  s.sub_state = kSetPieceSubAside;
}

// The commit of the tap: the kick has no class until the taker plays the
// tapped ball; the second player taps it (sub-state 61) with the taker's
// gauge. The driven style runs its approach meanwhile and holds the tap;
// the other styles wait for it (sub-state 59).
void start_the_tap(MatchPlayer& t, MatchPlayer& s) {
  FreeKickRecord& f = g_free_kick;
  t.action_flags = 0;
  power(s) = power(t);
  power(t) = 0;
  s.wait_timer = 0;
  f.run_up_flag = 0;
  s.sub_state = kSetPieceSubSecondTap;
  if (t.action_param_a == kDrivenApproachStyle) {
    s.wait_timer = static_cast<std::uint8_t>(std::min<std::int32_t>(255, frames_for_sim_rate(kDrivenTapWait)));
    t.wait_timer = 0;
    start_driven_approach(&t);
    return;
  }
  t.sub_state = kSetPieceSubTakerWaits;
}

// The tap at its contact: a soft ball along the second player's facing
// (turned aside in routine variant 1) for the taker, who runs onto it.
void play_the_tap(MatchPlayer& s, const MotionPlayer* mp) {
  MatchPlayer* tp = restart_taker_or_null();
  const std::uint8_t taker = tp ? tp->id : kNoPlayer;
  power(s) = kTapGauge;
  g_ball.m.curl = 0;
  g_ball.m.spin = kTapSpin;
  std::int32_t turn = 0;
  if (g_free_kick.routine_variant == 1) turn = mp && mp->mirror ? -kTapVariantTurn : kTapVariantTurn;
  const auto direction = static_cast<std::uint16_t>(s.facing + turn);
  launch_ball(&s, direction, kTapSpeed, 0, 0);
  post_pass_event(&s, taker, kTapPassEventKind, 0);
  set_ball_contact_part(&s);
  g_ball.knock_cooldown = static_cast<std::uint8_t>(scaled_frames(8));
  set_ball_state(kBallSetPieceKick);
  if (is_player_id(taker)) flag_markers_of(taker);
  simulate_ball_frames(100);
  resume_play_from_set_piece();
  if (tp) {
    const std::int32_t style = tp->action_param_a;
    tp->wait_timer = static_cast<std::uint8_t>(style >= 2 && style <= 6 ? scaled_frames(12) : 0);
    tp->sub_state = kSetPieceSubOntoTap;
  }
  offside_watch_pass_call(&s);
}

// Sub-state 61: the second player's tap, once his wait is over. Without
// the pack's tap motion the ball is tapped at once.
void second_player_tap(MatchPlayer& s) {
  MotionPlayer* mp = motion_player_of(s);
  if (s.wait_timer != 0) {
    player_motion_step(&s);
    return;
  }
  const std::uint16_t id = motion_for_kind(kKindTap);
  if (!mp || id == kNoPackMotion || motion_record(id) == nullptr) {
    play_the_tap(s, mp);
    set_switch_delay(&s, 2);
    s.speed = 0;
    s.sub_state = kSetPieceSubSecondAfterTap;
    return;
  }
  if (mp->motion_id != id) {
    set_motion(mp, id, 0);
    reblend_motion(mp, 4);
  }
  player_motion_step(&s);
  const std::int32_t contact = motion_key_frame(id);
  if (mp->frame > static_cast<float>(contact - 4)) g_free_kick.kick_markers[kMarkerTap] = 0;
  if (motion_at_frame(mp, contact)) play_the_tap(s, mp);
  if (mp->frame >= static_cast<float>(contact)) set_switch_delay(&s, 2);
  if (!motion_finished(mp)) return;
  set_motion(mp, kStandingMotion, 0);
  reblend_motion(mp, 4);
  s.speed = 0;
  s.sub_state = kSetPieceSubSecondAfterTap;
}

// Sub-state 60: after his tap he leaves the set piece once someone else has
// touched the ball.
void second_player_after_tap(MatchPlayer& s) {
  set_switch_delay(&s, 2);
  if (g_ball_play.touch_ids[0] == s.id) return;
  s.action_state = kActMoveToTarget;
  s.sub_state = kSubEntry;
}

// Sub-state 58: the taker plays the tapped ball: near it he runs to meet
// it, otherwise by the class chosen meanwhile.
void taker_after_tap(MatchPlayer& t) {
  approach_ball_for_kick(&t);
  const int at = prediction_frame(scaled_frames(0));
  const float dx = g_ball.prediction.x[at] - t.x, dz = g_ball.prediction.z[at] - t.z;
  if (static_cast<std::uint32_t>(dx * dx + dz * dz) <= kOntoTapPlayDistanceSq) {
    t.action_state = kActRunToBall;
    t.sub_state = kSubEntry;
    return;
  }
  switch (t.action_flags) {
    case kKickClassShort:
      t.action_state = t.gauge_kick_kind == 1 ? kActKickRunOther : kActKickRun;
      t.sub_state = kSubEntry;
      return;
    case 2:
      power(t) = 0;
      t.action_state = kActFirstTimePass;
      t.sub_state = kSetPieceSubShotContact;
      return;
    case kKickClassShot:
      power(t) = 0;
      if (g_free_kick.routine_variant == 1) {
        t.action_state = kActGaugeKick;
        t.sub_state = kGaugeKickFromTap;
        return;
      }
      if (computer_taker(t)) cpu_shot_target(&t);
      else set_shot_power(&t);
      t.sub_state = kSetPieceSubShotRunUp;
      return;
    default: return;
  }
}

// Sub-state 63: the taker waits, then runs onto the tapped ball; once the
// run's blend is over the computer decides again and he plays the ball.
void taker_onto_tap(MatchPlayer& t) {
  MotionPlayer* mp = motion_player_of(t);
  std::uint8_t& counter = restart_walk_fields::walk_counter(t);
  if (mp && mp->motion_id == kOntoTapMotion) {
    t.speed = (counter + kOntoTapBaseSpeed) * 256;
    counter = static_cast<std::uint8_t>(counter + 1);
    if (mp->blend_progress < 1.0f && !motion_finished(mp)) return;
    if (computer_taker(t)) cpu_set_piece_choice(&t);
    t.sub_state = kSetPieceSubAfterTap;
    taker_after_tap(t);
    return;
  }
  if (mp) wrap_motion_end(mp);
  player_motion_step(&t);
  if (t.wait_timer != 0) return;
  if (!mp || motion_record(kOntoTapMotion) == nullptr) {
    t.sub_state = kSetPieceSubAfterTap;
    return;
  }
  const int ahead = prediction_frame(frames_for_sim_rate(kOntoTapAheadFrames));
  t.facing = t.move_angle = angle_to_point(t.x, t.z, g_ball.prediction.x[ahead], g_ball.prediction.z[ahead]);
  start_motion_with_prev(mp, kOntoTapMotion, kOntoTapStartFrame, 8);
  mp->mirror = static_cast<std::uint8_t>(mp->mirror ^ 1);
  counter = 0;
}

// While the kick has no class (the tap's taker), a new choice gives it one.
void read_choice_again(MatchPlayer& t) {
  if (!computer_taker(t)) load_player_pad_input(&t);
  const int choice = read_set_piece_choice(&t);
  switch (choice) {
    case 0:
    case 1:
      t.gauge_kick_kind = static_cast<std::uint8_t>(choice);
      set_short_kick_aim(&t, 0);
      t.action_flags = kKickClassShort;
      set_ball_state(kBallSetPieceKick);
      if (is_player_id(t.receiver)) flag_markers_of(t.receiver);
      break;
    case 2:
      t.action_flags = kKickClassShot;
      set_ball_state(kBallShot);
      break;
    case 3:
      t.action_flags = 2;
      set_ball_state(kBallPassed);
      if (is_player_id(t.receiver)) flag_markers_of(t.receiver);
      break;
    default: break;
  }
}

void commit_step(MatchPlayer& t) {
  set_head_look_mode(&t, 1);
  if (MotionPlayer* mp = motion_player_of(t)) wrap_motion_end(mp);
  player_motion_step(&t);
  load_player_pad_input(&t);
  g_match_flow.restart_kind = kRestartKindTaken;
  if (!computer_taker(t)) {
    const std::uint32_t button = class_button(t.action_flags);
    if ((t.command_bits & static_cast<std::int32_t>(button)) != 0 && power(t) < kGaugeFull) {
      power(t) = static_cast<std::uint8_t>(power(t) + kGaugeStep > kGaugeFull ? kGaugeFull
                                                                                       : power(t) + kGaugeStep);
      if (power(t) < kGaugeFull) return;
    }
  }
  // The commit: the distance display and the free-kick panel go.
  match_output().hud_kick_distance(0);
  FreeKickRecord& f = g_free_kick;
  if (f.panel_shown) {
    match_output().hud_event_banner(kBannerWithdraw);
    f.panel_shown = 0;
  }
  if (!computer_taker(t)) aim_point_on_goal_line(&t);
  g_match_frame.replay_record = 1;
  // The two-man routine: a person holding the modifier gives the kick to
  // the second player and steps aside.
  const std::uint8_t second = g_match_flow.restart_second;
  if (free_kick_mode_active() && t.gauge_kick_kind != kTapKind && (t.command_bits & kRoutineModifier) &&
      is_player_id(second) && second != t.id && player_by_id(second).action_state == kActFreeKick) {
    f.kick_prepared = 0;
    hand_kick_to_second_player(&player_by_id(second));
    f.run_up_flag = 0;
    if (MotionPlayer* mp = motion_player_of(t)) {
      set_motion(mp, kStandingMotion, 0);
      reblend_motion(mp, 4);
    }
    t.speed = 0;
    return;
  }
  if (free_kick_mode_active() && is_player_id(second) && second != t.id &&
      player_by_id(second).action_state == kActFreeKick) {
    if (t.gauge_kick_kind == kTapKind) {
      start_the_tap(t, player_by_id(second));
      return;
    }
    f.kick_prepared = 0;
    send_second_player_on_his_run(t, player_by_id(second));
    return;
  }
  t.sub_state = kSetPieceSubRunUpStart;
}

// The kick without a run-up (the second player of the routine, handed the
// kick): a standing kick, by how far the kick turns from his facing and by
// its power, run onto the ball over the frames to its contact.
constexpr MotionId kStandKickStraight = 582, kStandKickSoft = 262, kStandKickHard = 583;
constexpr std::uint32_t kStandKickStraightGap = 48;
constexpr std::uint8_t kStandKickSoftPower = 64;
constexpr int kKindStandingRun = 11, kKindStandingRunOn = 10;

void standing_kick(MatchPlayer& t, MotionPlayer& mp, std::uint16_t sub) {
  const auto a = static_cast<std::int32_t>(rescale_percent(ability_of(t, 4, 21), 50));
  const auto d =
      static_cast<std::uint16_t>(t.action_param_d + match_random_spread(std::max<std::int32_t>(0, 2038 - 18 * a)));
  t.kick_direction = d;
  const MotionId id = angle_gap(t.facing, d) < kStandKickStraightGap ? kStandKickStraight
                      : power(t) < kStandKickSoftPower                ? kStandKickSoft
                                                                      : kStandKickHard;
  t.wait_timer = static_cast<std::uint8_t>(frames_for_sim_rate(kRunUpCapFrames));
  t.sub_state = sub;
  // Without the motion the contact strikes at once.
  if (motion_record(id) == nullptr) return;
  start_motion_blended(id, &mp, 0, 6);
  const std::uint16_t to_goal = angle_to_point(t.x, t.z, attacked_goal_x(t), 0.0f);
  mp.mirror = static_cast<std::uint8_t>(static_cast<std::uint16_t>(to_goal - t.facing) < 0x8000 ? 1 : 0);
  const int frames = std::max(1, frames_for_sim_rate(motion_key_frame(id)));
  const auto turn = static_cast<std::int32_t>(angle_distance(d, t.facing));
  if (id == kStandKickSoft) {
    t.turn_step = static_cast<std::uint16_t>(turn / frames);
    aim_motion_at_ball_point(&t, d, 0, frames, 0);
    return;
  }
  const int cover =
      std::max(1, frames_to_cover(static_cast<float>(motion_key_frame(id)), player_motion_rate(&t)));
  t.turn_step = static_cast<std::uint16_t>(turn / cover);
  const std::int32_t sign = mp.mirror ? -1 : 1;
  aim_motion_at_ball_point(&t, static_cast<std::uint16_t>(t.facing + sign * t.turn_step * frames), 0, frames, 0);
}

void run_up_start(MatchPlayer& t) {
  set_head_look_mode(&t, 1);
  g_match_frame.replay_record = 1;
  g_restart_wait.situation_frames = 0;
  t.speed = 0;
  MotionPlayer* mp = motion_player_of(t);
  if (mp) mp->mirror = static_cast<std::uint8_t>(squad_player_of(t).foot & 1);
  // The driven style runs its long approach when the pack carries it.
  if (t.action_param_a == kDrivenApproachStyle && motion_for_kind(kKindDrivenApproach) != kNoPackMotion) {
    start_driven_approach(&t);
    return;
  }
  // Without a run-up: the short kick keeps his motion, the others go on
  // from the standing run or kick from where he stands.
  if (g_free_kick.run_up_flag == 0 && mp && t.action_flags != 0) {
    const bool shot = t.action_flags == kKickClassShot;
    if (t.action_flags == kKickClassShort) {
      t.wait_timer = static_cast<std::uint8_t>(frames_for_sim_rate(kRunUpCapFrames));
      t.sub_state = kSetPieceSubShortRunUp;
    } else if (kind_for_motion(mp->motion_id) == kKindStandingRun &&
               motion_for_kind(kKindStandingRunOn) != kNoPackMotion) {
      play_kind(t, kKindStandingRunOn);
      t.wait_timer = static_cast<std::uint8_t>(frames_for_sim_rate(kRunUpCapFrames));
      t.sub_state = shot ? kSetPieceSubShotRunUp : kSetPieceSubPassRunUp;
    } else {
      standing_kick(t, *mp, shot ? kSetPieceSubShotContact : kSetPieceSubPassContact);
    }
    return;
  }
  std::uint16_t next = kSetPieceSubPassRunUp;
  play_kind(t, run_up_kind(t, next));
  t.wait_timer = static_cast<std::uint8_t>(frames_for_sim_rate(kRunUpCapFrames));
  t.sub_state = next;
}

// The driven approach's strike motions: the shot, the pass to a receiver
// and the short kick (played from its frame 20).
constexpr MotionId kDrivenShotMotion = 238, kDrivenPassMotion = 201, kDrivenShortMotion = 704;
constexpr std::uint8_t kDrivenShortStartFrame = 20;
// The approach's strike motion takes over at this frame; within this
// distance of the ball a taker who has not chosen runs onto it.
constexpr float kDrivenStrikeFrame = 140.0f;
constexpr float kDrivenChaseDistanceSq = 0x90000;

// The strike motion of the driven approach takes over: the strike comes at
// its key frame (sub-states 8, 17 and 32), within the run-up's cap.
void driven_strike(MatchPlayer& t, MotionId id, std::uint8_t start_frame, std::uint8_t blend, std::uint16_t sub) {
  MotionPlayer* mp = motion_player_of(t);
  if (mp && motion_record(id) && mp->motion_id != id) start_motion_blended(id, mp, start_frame, blend);
  t.kick_direction = t.facing;
  t.wait_timer = static_cast<std::uint8_t>(frames_for_sim_rate(kRunUpCapFrames));
  t.sub_state = sub;
}

// The shot and the pass of the driven approach run their strike motion onto
// the ball along the facing: the pass over 16 frames, the shot over the
// frames left to its contact.
constexpr std::int32_t kDrivenPassFrames = 16;
void plan_driven_strike(MatchPlayer& t, bool shot) {
  MotionPlayer* mp = motion_player_of(t);
  if (!mp || motion_record(mp->motion_id) == nullptr) return;
  const int frames = shot ? frames_to_cover(static_cast<float>(motion_key_frame(mp->motion_id)) - mp->frame,
                                            player_motion_rate(&t))
                          : frames_for_sim_rate(kDrivenPassFrames);
  const auto v = aim_motion_at_ball_point(&t, t.facing, 0, std::max(1, frames), 0);
  t.speed = v;
}

// Sub-state 6: the driven approach (style 2). The long run carries the
// taker; from its frame 140 (the shot and the pass) or its break frame (the
// short kicks) the strike motion takes over. A taker who has not chosen
// runs onto the ball once near it. The approach is capped like a run-up.
void driven_approach(MatchPlayer& t) {
  if (set_piece_kick_interrupted()) {
    t.action_state = kActEaseOff;
    t.sub_state = kSubEntry;
    resume_play_from_set_piece();
    return;
  }
  load_player_pad_input(&t);
  if (!computer_taker(t)) steer_kick_aim(&t);
  approach_ball_for_kick(&t);
  MotionPlayer* mp = motion_player_of(t);
  const bool overdue = !mp || motion_finished(mp) || t.wait_timer <= 1;
  const bool due = overdue || mp->frame >= kDrivenStrikeFrame;
  switch (t.action_flags) {
    case 0: {
      const float dx = g_ball.m.x - t.x, dz = g_ball.m.z - t.z;
      if (dx * dx + dz * dz < kDrivenChaseDistanceSq || overdue) {
        t.action_state = kActRunToBall;
        t.sub_state = kSubEntry;
      }
      return;
    }
    case 2:
      if (!due) return;
      if (computer_taker(t) && is_player_id(t.receiver)) {
        const MatchPlayer& r = player_by_id(t.receiver);
        power(t) = static_cast<std::uint8_t>(std::min(128.0f, std::hypot(r.x - t.x, r.z - t.z) / 112.0f));
      }
      driven_strike(t, kDrivenPassMotion, 0, 8, kSetPieceSubPassContact);
      plan_driven_strike(t, false);
      return;
    case kKickClassShot:
      if (!due) return;
      driven_strike(t, kDrivenShotMotion, 0, 4, kSetPieceSubShotContact);
      plan_driven_strike(t, true);
      t.move_speed = t.speed;
      return;
    default:
      if (overdue || (mp && mp->frame >= static_cast<float>(motion_break_frame(mp->motion_id))))
        driven_strike(t, kDrivenShortMotion, kDrivenShortStartFrame, 4, kSetPieceSubShortRunUp);
      return;
  }
}

void hand_over_to_receiver(std::uint8_t receiver) {
  if (!is_player_id(receiver)) return;
  flag_markers_of(receiver);
  send_receiver_after_ball(&player_by_id(receiver));
}

// The shot: toward the prepared aim with the prepared power, the spread by
// the kicking ability unless the computer plays at its two highest skills.
void strike_shot(MatchPlayer& t) {
  std::uint16_t v = static_cast<std::uint16_t>(t.action_param_d);
  // The standing kicks go the way they were set.
  if (const MotionPlayer* mp = motion_player_of(t)) {
    const MotionId m = mp->motion_id;
    if (m == kStandKickStraight || m == kStandKickSoft || m == kStandKickHard) v = t.kick_direction;
  }
  if (g_ball.m.speed == 0) g_ball.m.direction = v;
  if (is_pad_controlled(&t) || g_match_settings.computer_skill < 4) {
    const auto a = static_cast<std::int32_t>(rescale_percent(ability_of(t, 4, 21), 50));
    v = static_cast<std::uint16_t>(v + match_random_spread(std::max<std::int32_t>(0, 2038 - 18 * a)));
  }
  t.action_param_f = 6400;
  t.facing = t.move_angle = v;
  const float bx = g_ball.m.x, bz = g_ball.m.z;
  adjust_shot_power(&t);
  execute_gauge_kick(&t, g_free_kick.shot_power, v, 0);
  // A strike whose motion left the ball where it lay still plays it: along
  // the aim at the player's shot power.
  if (g_ball.m.speed == 0 && g_ball.m.x == bx && g_ball.m.z == bz) launch_ball(&t, v, shot_power(&t), 4, 0);
  set_ball_state(kBallShot);
  g_ball_play.last_kick_kind = 8;
}

// The shot's contact frame: the kick is played only when the motion's
// contact point is near the ball and meets it this frame; otherwise the ball
// stays where it lies. Either way play resumes.
constexpr std::uint32_t kShotContactReachSq = 0x10000;

void shot_at_contact(MatchPlayer& t, const MotionPlayer& mp) {
  motion_contact_point(&t, mp.motion_id, static_cast<int>(mp.frame), t.facing, mp.mirror);
  const float dx = g_bone_world_position.x - g_ball.m.x, dz = g_bone_world_position.z - g_ball.m.z;
  if (static_cast<std::uint32_t>(dx * dx + dz * dz) <= kShotContactReachSq && ball_contact_this_frame(&t, 1)) {
    strike_shot(t);
    match_output().match_sound_cue(kMatchCueKick);
  }
  g_ball_play.last_kick_kind = 8;
  resume_play_from_set_piece();
}

void strike(MatchPlayer& t) {
  const float bx = g_ball.m.x, bz = g_ball.m.z;
  std::uint8_t receiver = kNoPlayer;
  if (t.action_flags == kKickClassShot) {
    strike_shot(t);
  } else if (t.action_flags == kKickClassShort) {
    choose_short_kick_receiver(&t);
    receiver = t.receiver;
    const MatchPlayer* r = is_player_id(receiver) ? &player_by_id(receiver) : nullptr;
    const std::uint16_t direction = r ? angle_to_point(bx, bz, r->x, r->z) : t.stored_aim;
    const float distance = r ? std::hypot(r->x - bx, r->z - bz) : static_cast<float>(t.kick_distance);
    t.facing = t.move_angle = direction;
    launch_ball(&t, direction, restart_pass_power(distance, false), 0, 0);
    post_pass_event(&t, receiver, kPassEventKind, 0);
    set_ball_contact_part(&t);
    set_ball_state(kBallPassed);
  } else {
    receiver = is_player_id(t.receiver) ? t.receiver : choose_box_receiver(&t);
    const float o = side_sign(t);
    float tx = o * kBoxTargetX, tz = 0.0f;
    if (is_player_id(receiver) && in_box(player_by_id(receiver), o)) {
      const MatchPlayer& r = player_by_id(receiver);
      tx = r.x;
      tz = r.z;
    } else if (is_player_id(receiver)) {
      tz = std::clamp(player_by_id(receiver).z, -kBoxHalfWidth, kBoxHalfWidth);
    }
    const std::uint16_t direction = angle_to_point(bx, bz, tx, tz);
    const float distance = std::hypot(tx - bx, tz - bz);
    t.facing = t.move_angle = direction;
    g_ball.m.spin = -2048;
    launch_ball(&t, direction, lofted_kick_speed(bx, bz, direction, kCrossLoft, distance), kCrossLoft, 0);
    post_pass_event(&t, receiver, kPassEventKind, 0);
    set_ball_contact_part(&t);
    set_ball_state(kBallPassedIntoBox);
    hold_ball_landing_point();
  }
  t.receiver = receiver;
  hand_over_to_receiver(receiver);
  match_output().match_sound_cue(kMatchCueKick);
  t.action_state = kActEaseOff;
  t.sub_state = kSubEntry;
  resume_play_from_set_piece();
}

// The opposing keeper's reaction to the kick, once per kick (marker 3).
void start_keeper_reaction(const MatchPlayer& t) {
  g_free_kick.kick_markers[kMarkerKeeper] = 0;
  keeper_free_kick_save_start(&t);
}

// The contact sub-states start the keeper's reaction once past six frames
// before the contact, when the run-up has not.
void keeper_reaction_near_contact(const MatchPlayer& t, const MotionPlayer& mp) {
  if (g_free_kick.kick_markers[kMarkerKeeper] &&
      mp.frame > static_cast<float>(motion_key_frame(mp.motion_id) - kSteerEndFrames))
    start_keeper_reaction(t);
}

// The frame shared by the run-ups: false when an interruption ended the
// state (play resumes, the taker eases off).
bool run_up_frame(MatchPlayer& t) {
  set_head_look_mode(&t, 1);
  MotionPlayer* mp = motion_player_of(t);
  if (set_piece_kick_interrupted()) {
    t.action_state = kActEaseOff;
    t.sub_state = kSubEntry;
    resume_play_from_set_piece();
    return false;
  }
  if (t.sub_state == kSetPieceSubShotRunUp || t.sub_state == kSetPieceSubPassRunUp) {
    const float dx = g_ball.m.x - t.x, dz = g_ball.m.z - t.z;
    const auto d2 = static_cast<std::uint32_t>(dx * dx + dz * dz);
    if (g_free_kick.kick_markers[kMarkerRelease] && d2 <= kReleaseDistanceSq) {
      g_free_kick.kick_markers[kMarkerRelease] = 0;
      release_players_at_kick(&t);
    }
    if (g_free_kick.kick_markers[kMarkerKeeper] &&
        (d2 <= kKeeperReactionDistanceSq || situation() == kSituationOpenPlay))
      start_keeper_reaction(t);
  }
  approach_ball_for_kick(&t);
  // A person steers his shot until six frames before the strike.
  if (!computer_taker(t) && mp && mp->frame <= static_cast<float>(motion_key_frame(mp->motion_id) - kSteerEndFrames))
    steer_kick_aim(&t);
  // Charge the gauge while the class's button is held.
  if (!computer_taker(t) && (t.command_bits & static_cast<std::int32_t>(class_button(t.action_flags))) &&
      power(t) < kGaugeFull)
    power(t) = static_cast<std::uint8_t>(std::min<int>(kGaugeFull, power(t) + kGaugeStep));
  return true;
}

bool has_pack_motion(const MotionPlayer* mp) {
  return mp && mp->motion_id != 0 && kind_for_motion(mp->motion_id) != 0xffff;
}

void run_up(MatchPlayer& t) {
  if (!run_up_frame(t)) return;
  MotionPlayer* mp = motion_player_of(t);
  if (t.sub_state == kSetPieceSubPassContact && has_pack_motion(mp)) keeper_reaction_near_contact(t, *mp);
  if (!has_pack_motion(mp) || motion_at_key_frame(mp) || motion_finished(mp) || t.wait_timer <= 1) strike(t);
}

// Run-up kinds of the shot: those that carry the strike themselves, the
// bending run that goes on into its second half, the straight runs.
constexpr int kKindBendRun = 19, kKindBendRunOn = 18;
bool run_up_carries_strike(int kind) {
  return kind == 6 || kind == 7 || kind == 8 || kind == 17 || kind == 18 || kind == 22 || kind == 24 ||
         kind == kKindShotRunUpStraight || kind == 23;
}

// The striking motions of a run without a strike of its own, by the gap
// between his facing and the aim: turned strikes for the wider gaps, the
// plain shot for a strong or far shot, else the placed shot (style 1 his
// own run, the others the side-foot shot aimed off the facing by the foot).
constexpr MotionId kStrikeWide = 236, kStrikeTurned = 248, kStrikeHalfTurned = 202, kStrikeHalfTurnedOther = 247;
constexpr MotionId kStrikeDriven = 238, kStrikePlaced = 244;
constexpr int kKindPlacedShot = 29;
constexpr std::uint16_t kPlacedShotTurn = 4550;
// Start frames tried each frame: 0, 2, ... 8.
constexpr int kStrikeStartStep = 2, kStrikeLastStart = 8;

struct StrikeChoice {
  MotionId motion;
  std::int32_t speed;
};

StrikeChoice choose_striking_motion(MatchPlayer& t, std::uint16_t aim) {
  const std::uint32_t g = angle_gap(t.facing, aim);
  const std::int32_t style = t.action_param_a;
  if (g >= 58) return {kStrikeWide, t.speed};
  if (g >= 42) return {kStrikeTurned, t.speed};
  if (g >= 32) return {style == 1 ? kStrikeHalfTurned : kStrikeHalfTurnedOther, t.speed};
  if (g_free_kick.shot_power > 256 || ball_goal_sq(t) >= 0x6400000u) return {kStrikeDriven, t.speed};
  const std::int32_t slower = t.speed * 9 / 10;
  if (style == 1 && motion_for_kind(kKindPlacedShot) != kNoPackMotion) return {motion_for_kind(kKindPlacedShot), slower};
  const bool left_foot = (squad_player_of(t).foot & 1) != 0;
  t.kick_direction = static_cast<std::uint16_t>(left_foot ? t.facing - kPlacedShotTurn : t.facing + kPlacedShotTurn);
  return {kStrikePlaced, slower};
}

void start_striking_motion(MatchPlayer& t, MotionPlayer& mp, MotionId id, int start, int frames, std::uint16_t aim) {
  start_motion_blended(id, &mp, static_cast<std::uint16_t>(start), 4);
  mp.mirror = static_cast<std::uint8_t>(squad_player_of(t).foot & 1);
  aim_motion_at_ball_point(&t, t.facing, 0, std::max(1, frames), 0);
  t.turn_step = static_cast<std::uint16_t>(
      divide_if_positive(static_cast<std::int32_t>(angle_distance(aim, t.facing)), frames));
  t.wait_timer = static_cast<std::uint8_t>(frames_for_sim_rate(kRunUpCapFrames));
  t.sub_state = kSetPieceSubShotContact;
}

// The search: the first start frame from which the striking motion meets the
// ball at its contact frame starts it. It is tried again each frame until the
// run-up's cap, which starts the motion from its first frame (the contact
// then runs it onto the ball).
void strike_motion_search(MatchPlayer& t, MotionPlayer& mp) {
  std::uint16_t aim = static_cast<std::uint16_t>(t.action_param_d);
  if (free_kick_mode_active()) {
    const int p = prediction_frame(scaled_frames(16));
    aim = angle_to_point(g_ball.prediction.x[p], g_ball.prediction.z[p], t.target_x, t.target_z);
  }
  const StrikeChoice c = choose_striking_motion(t, aim);
  if (motion_record(c.motion) == nullptr) {
    strike(t);
    return;
  }
  const int foot = squad_player_of(t).foot & 1;
  const std::int32_t key = motion_key_frame(c.motion);
  // (A meeting test by the ball's controller would knock the ball on.)
  const bool may_meet = g_ball_play.ball_controller != t.id;
  for (int i = 0; may_meet && i <= kStrikeLastStart; i += kStrikeStartStep) {
    const int frames = frames_for_sim_rate(std::max<std::int32_t>(1, key - i));
    if (try_meet_ball_at_frame(&t, c.motion, foot, i, frames, t.facing, c.speed, g_motion_table.base_rate, 0)) {
      start_striking_motion(t, mp, c.motion, i, frames, aim);
      return;
    }
  }
  if (t.wait_timer <= 2) start_striking_motion(t, mp, c.motion, 0, frames_for_sim_rate(std::max(1, key)), aim);
}

// Sub-state 7: the shot's run-up. A run that carries the strike hands over
// to the contact (sub-state 8) at once; the bending run first plays into
// its second half. A run-up the pack lacks strikes at once.
void shot_run_up(MatchPlayer& t) {
  if (!run_up_frame(t)) return;
  MotionPlayer* mp = motion_player_of(t);
  if (!has_pack_motion(mp) || t.wait_timer <= 1) {
    strike(t);
    return;
  }
  const int kind = kind_for_motion(mp->motion_id);
  if (kind == kKindBendRun) {
    if (!motion_finished(mp)) return;
    const std::uint16_t on = motion_for_kind(kKindBendRunOn);
    if (on == kNoPackMotion) {
      strike(t);
      return;
    }
    start_motion_blended(on, mp, 0, 4);
    t.wait_timer = static_cast<std::uint8_t>(frames_for_sim_rate(kRunUpCapFrames));
    t.sub_state = kSetPieceSubShotContact;
    return;
  }
  if (run_up_carries_strike(kind)) {
    t.sub_state = kSetPieceSubShotContact;
    return;
  }
  // Any other motion has no strike of its own: a striking motion is looked
  // for that meets the ball, for as long as the run-up's cap allows.
  strike_motion_search(t, *mp);
}

// Sub-state 8: the shot's strike motion up to its contact frame. A person
// steers until six frames before it; the contact plays the ball when the
// foot meets it, and the taker plays his motion out before he moves on.
void shot_contact(MatchPlayer& t) {
  MotionPlayer* mp = motion_player_of(t);
  load_player_pad_input(&t);
  if (!mp || mp->motion_id == 0 || motion_record(mp->motion_id) == nullptr) {
    strike(t);
    return;
  }
  const std::int32_t key = motion_key_frame(mp->motion_id);
  const bool before_contact = mp->frame < static_cast<float>(key);
  keeper_reaction_near_contact(t, *mp);
  if (before_contact) {
    if (mp->frame <= static_cast<float>(key - kSteerEndFrames)) {
      if (!computer_taker(t)) steer_kick_aim(&t);
      if (set_piece_kick_interrupted()) {
        t.action_state = kActEaseOff;
        t.sub_state = kSubEntry;
        resume_play_from_set_piece();
        return;
      }
    }
    // A strike motion that cannot reach its contact frame in time strikes.
    if (t.wait_timer <= 1 || motion_finished(mp)) {
      strike(t);
      return;
    }
  }
  // A strike motion that does not carry him keeps its run onto the ball.
  if (before_contact && kind_for_motion(mp->motion_id) == kNoPackMotion) plan_driven_strike(t, true);
  player_motion_update(&t);
  if (t.action_state != kActFreeKick) return;
  if (mp->frame >= static_cast<float>(key + kSteerEndFrames)) set_head_look_mode(&t, 1);
  if (motion_at_key_frame(mp)) shot_at_contact(t, *mp);
  finish_motion_and_resume(&t);
}
}  // namespace

std::int32_t lofted_kick_speed(float x, float z, std::uint16_t direction, std::int32_t loft, float distance) {
  std::int32_t low = kLeastLoftedSpeed, high = kMostLoftedSpeed;
  for (int i = 0; i < 16 && high - low > 64; ++i) {
    const std::int32_t mid = (low + high) / 2;
    BallMotion b{};
    b.x = x;
    b.z = z;
    b.y = kBallRestHeight;
    b.direction = direction;
    b.speed = mid;
    b.vertical_speed = static_cast<float>(loft) * kLoftStep;
    b.flight_state = kBallInFlight;
    for (int f = 0; f < kPredictionFrames && b.flight_state == kBallInFlight; ++f) ball_physics_step(b, 1, 1.0f);
    const float carried = std::hypot(b.x - x, b.z - z);
    if (carried < distance) low = mid;
    else high = mid;
  }
  return (low + high) / 2;
}

std::uint8_t choose_box_receiver(const MatchPlayer* taker) {
  const int side = taker->side & 1;
  const float o = side_sign(*taker);
  const float x = o * kBoxTargetX, z = static_cast<float>(match_random_spread(kBoxTargetSpread));
  set_pressing_pair_to_point_near(side, x, z, 0);
  // The team-mate nearest the point; the pressing choice's first player
  // when he stands in the box.
  std::uint8_t best = kNoPlayer;
  float best_d = 0.0f;
  const int first = first_id_of_side(side);
  for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if (id == taker->id || !player_is_active(&p)) continue;
    const float d = (p.x - x) * (p.x - x) + (p.z - z) * (p.z - z);
    if (best == kNoPlayer || d < best_d) {
      best = static_cast<std::uint8_t>(id);
      best_d = d;
    }
  }
  const std::uint8_t r = g_team_positions.pressing_pair[side][0];
  if (is_player_id(r) && r != taker->id && in_box(player_by_id(r), o)) return r;
  if (best == kNoPlayer) best = pressing_partner(taker);
  return is_player_id(best) && best != taker->id ? best : kNoPlayer;
}

namespace {
// The run-up kind and its turn (degrees over the motion) by the kick style,
// the plain styles by the situation.
struct RunUpMotion {
  int kind;
  int degrees;
};

RunUpMotion simulated_run_up(const MatchPlayer& t, std::uint8_t s) {
  switch (t.action_param_a) {
    case 2: return {21, 0};
    case 3: return {curling_run_up_kind(t), 45};
    case 4: return {6, 45};
    case 5: return {17, 45};
    case 6: return {8, 45};
    case 7: return {19, 0};
    case 8: return {22, 60};
    default: break;
  }
  if (s == kSituationFreeKick) return {kKindShotRunUp, 45};
  if (s == kSituationCorner) return {kKindCornerPass, 27};
  if (s == kSituationGoalKick) return {kKindGoalKickShort, 42};
  return {kKindOtherPass, 0};
}

// The run-up's own switches on the way to the ball.
constexpr int kKindRunUpBend = 19, kKindRunUpBendOn = 18;
constexpr int kKindDrivenRunUp = 21, kKindPlainRunUp = 33;
constexpr int kBendOnDegrees = 23, kPlainRunUpDegrees = 45;
constexpr float kDrivenSwitchFrame = 140.0f, kPlainSwitchFrame = 40.0f;
constexpr std::uint16_t kDrivenStrikeMotion = 238;
// The simulation plays at most this many frames.
constexpr int kRunUpSimulationFrames = 255;
}  // namespace

void simulate_run_up(MatchPlayer* taker) {
  MatchPlayer& t = *taker;
  MotionPlayer* mp = motion_player_of(t);
  const RunUpMotion run = simulated_run_up(t, situation());
  const std::uint16_t motion = motion_for_kind(run.kind);
  // Without the run-up motion the start of the table stands.
  if (!mp || motion == kNoPackMotion) return;
  const float bx = g_ball.m.x, bz = g_ball.m.z;
  const std::uint16_t facing = t.facing;
  const bool left_foot = (squad_player_of(t).foot & 1) != 0;
  t.x = bx;
  t.z = bz;
  mp->mirror = left_foot ? 1 : 0;
  set_motion(mp, motion, 0);
  t.turn_step = run.degrees ? turn_step_for_motion(&t, run.degrees) : 0;
  for (int f = 0; f < kRunUpSimulationFrames; ++f) {
    player_motion_step(&t);
    move_player_by_speed(&t);
    const std::uint16_t kind = kind_for_motion(mp->motion_id);
    // A pack without the motion a run-up goes on into ends the run there.
    if (kind == kKindRunUpBend) {
      if (motion_finished(mp)) {
        const std::uint16_t on = motion_for_kind(kKindRunUpBendOn);
        if (on == kNoPackMotion) break;
        set_motion(mp, on, 0);
        t.turn_step = turn_step_for_motion(&t, kBendOnDegrees);
      }
    } else if (kind == kKindDrivenRunUp) {
      if (mp->frame >= kDrivenSwitchFrame) {
        set_motion(mp, kDrivenStrikeMotion, 0);
        t.move_speed = t.speed;
      }
    } else if (kind == kKindPlainRunUp) {
      if (mp->frame >= kPlainSwitchFrame) {
        const std::uint16_t on = motion_for_kind(0);
        if (on == kNoPackMotion) break;
        set_motion(mp, on, 0);
        t.move_speed = t.speed;
        t.turn_step = turn_step_for_motion(&t, kPlainRunUpDegrees);
      }
    } else if (mp->frame >= static_cast<float>(motion_key_frame(mp->motion_id))) {
      break;
    }
    advance_motion(mp);
    t.facing = static_cast<std::uint16_t>(t.facing + (left_foot ? -t.turn_step : t.turn_step));
  }
  // Where the foot is at the run's contact frame, for the facing the run has
  // left: the run starts that far back, so that the foot lands on the ball.
  motion_contact_point(&t, mp->motion_id, static_cast<int>(mp->frame), t.facing, left_foot ? 1 : 0);
  t.facing = facing;
  t.x = 2.0f * bx - g_bone_world_position.x;
  t.z = 2.0f * bz - g_bone_world_position.z;
}

void place_taker_at_ball(MatchPlayer* taker, std::uint16_t aim) {
  MatchPlayer& t = *taker;
  FreeKickRecord& f = g_free_kick;
  const std::uint8_t s = situation();
  const int mirror = squad_player_of(t).foot & 1;
  const std::int32_t style = t.action_param_a;
  const bool corner = s == kSituationCorner, goal_kick = s == kSituationGoalKick;
  const bool penalty = s == kSituationPenalty || s == kSituationShootout;
  // 1.
  if (s != kSituationFreeKick) {
    f.mode = 0;
    f.run_up_flag = 1;
  }
  // 2. The run-up start: d off the aim line, e behind the ball.
  std::int32_t d = 6144, e = 768;
  if (penalty) {
    static constexpr std::int32_t kD[] = {6144, 12288, 2048, 2048, 2048};
    static constexpr std::int32_t kE[] = {752, 320, 960, 1280, 1280};
    d = style >= 0 && style <= 4 ? kD[style] : 0;
    e = style >= 0 && style <= 4 ? kE[style] : 1;
  } else if (f.run_up_flag == 0) {
    d = 5120;
    e = 1408;
  } else {
    switch (style) {
      case 2: d = 0; e = 2304; break;
      case 3: d = 10240; e = 800; break;
      case 4: d = corner ? 2560 : 7680; e = 768; break;
      case 5: d = 4608; e = 576; break;
      case 6: d = 4096; e = 416; break;
      case 7: d = 3072; e = 1152; break;
      case 8: d = 12288; e = 800; break;
      default:
        d = corner ? 3584 : (goal_kick ? 8192 : 6144);
        e = corner ? 688 : 768;
        break;
    }
  }
  t.speed = 0;
  t.y = 0.0f;
  const auto a = static_cast<std::uint16_t>(aim - d * (mirror ? -1 : 1));
  const float bx = g_ball.m.x, bz = g_ball.m.z;
  t.x = bx - static_cast<float>(dir_step_x(a, e));
  t.z = bz - static_cast<float>(dir_step_z(a, e));
  t.facing = angle_to_point(t.x, t.z, bx, bz);
  // 3.
  if (!penalty) {
    if (style == 3) t.facing = static_cast<std::uint16_t>(t.facing + (mirror ? -3584 : 3584));
    if (style == 5) {
      const std::uint16_t g = angle_to_point(t.x, t.z, side_sign(t) * kGoalCentreX, 0.0f);
      t.facing = static_cast<std::uint16_t>(mirror ? g + 1024 : g - 1024);
    }
  }
  // 4.
  t.move_angle = t.facing;
  t.target_x = t.x;
  t.target_z = t.z;
  // 5. The first motion.
  int kind = 15;
  if (penalty) {
    switch (style) {
      case 1:
        kind = 65;
        t.facing = static_cast<std::uint16_t>(t.facing + (mirror ? -8192 : 8192));
        break;
      case 2: kind = 16; break;
      case 3: kind = 67; break;
      case 4: kind = 63; break;
      default:
        kind = 15;
        t.facing = static_cast<std::uint16_t>(t.facing + (mirror ? -1024 : 1024));
        break;
    }
  } else {
    // The run-up simulated from the ball back puts him where his run meets
    // it (the two-man routine's taker strikes from his table place).
    if (style >= 0 && style <= 8 && f.run_up_flag != 0) simulate_run_up(&t);
    switch (style) {
      case 0:
      case 1: kind = corner ? 4 : 15; break;
      case 2: kind = 67; break;
      case 3: kind = 15; break;
      case 8: kind = 63; break;
      default: kind = 16; break;
    }
  }
  MotionPlayer* mp = motion_player_of(t);
  if (mp) {
    mp->mirror = static_cast<std::uint8_t>(mirror);
    const std::uint16_t id = motion_for_kind(kind);
    set_motion(mp, id == 0xffff ? 0 : id, 0);
    end_motion_blend(mp);
  }
  // 6.
  t.kick_state_byte = 0;
  g_loose_ball.frames_since_touch = 128.0f;
  for (std::uint8_t& m : f.kick_markers) m = 1;
  g_active_player_pair[t.side & 1].active = t.id;
  clear_touch_history();
  record_ball_touch(t.id);
  g_ball_play.ball_owner = t.id;
  // He stands: the simulated run-up leaves no speed on him.
  t.speed = 0;
  power(t) = 0;
  t.wait_timer = 0;
  g_ball_play.out_of_possession[t.team & 1] = 0;
  g_ball_play.out_of_possession[(t.team & 1) ^ 1] = 1;
  place_ball_at_rest(bx, bz);
}

void set_piece_kick_state(MatchPlayer* player) {
  MatchPlayer& t = *player;
  t.ball_angle = angle_to_point(t.x, t.z, g_ball.m.x, g_ball.m.z);
  switch (t.sub_state) {
    case kSetPieceSubChoice: choice_step(t); break;
    case kSetPieceSubSecondWaits: player_motion_step(&t); break;
    case kSetPieceSubCommit: commit_step(t); break;
    case kSetPieceSubRunUpStart: run_up_start(t); break;
    case kSetPieceSubShotRunUp: shot_run_up(t); break;
    case kSetPieceSubShotContact: shot_contact(t); break;
    case kSetPieceSubPassRunUp:
    case kSetPieceSubShortRunUp:
    case kSetPieceSubShortKick:
    case kSetPieceSubPassContact: run_up(t); break;
    case kSetPieceSubDriven: driven_approach(t); break;
    case kSetPieceSubSecondRuns: second_player_run(t); break;
    case kSetPieceSubSecondStands: second_player_stops(t); break;
    case kSetPieceSubTakerWaits: taker_waits_for_run(t); break;
    case kSetPieceSubSecondTap: second_player_tap(t); break;
    case kSetPieceSubSecondAfterTap: second_player_after_tap(t); break;
    case kSetPieceSubOntoTap: taker_onto_tap(t); break;
    case kSetPieceSubAfterTap: taker_after_tap(t); break;
    case kSetPieceSubAside:
      if (MotionPlayer* mp = motion_player_of(t)) wrap_motion_end(mp);
      if (situation() != kSituationFreeKick) {
        set_head_look_mode(&t, 1);
        t.action_state = kActRunWithBall;
        t.sub_state = kSubEntry;
      }
      break;
    default:
      t.action_state = kActMoveToTarget;
      t.sub_state = kSubEntry;
      break;
  }
  const std::uint16_t sub = t.sub_state;
  if (t.action_state == kActFreeKick && t.action_flags == 0 && t.id == g_match_flow.restart_taker &&
      ((sub >= 3 && sub <= kSetPieceSubDriven) || sub == kSetPieceSubAfterTap || sub == kSetPieceSubTakerWaits ||
       sub == kSetPieceSubOntoTap))
    read_choice_again(t);
  if (t.action_state == kActFreeKick && !computer_taker(t) &&
      (sub == kSetPieceSubRunUpStart || sub == kSetPieceSubPassRunUp || sub == kSetPieceSubShortRunUp ||
       (sub == kSetPieceSubCommit && t.action_flags != kKickClassShort)))
    show_kick_gauge(&t, power(t));
}

void steer_kick_aim(MatchPlayer* player) {
  if (situation() != kSituationFreeKick) return;
  MatchPlayer& t = *player;
  FreeKickRecord& f = g_free_kick;
  std::int32_t aim = t.action_param_d;
  if (f.steer_latch == 0) {
    if (t.new_press_bits & kPressSteerRight) {
      aim -= kSteerStep;
      f.steer_latch = 1;
    } else if (t.new_press_bits & kPressSteerLeft) {
      aim += kSteerStep;
      f.steer_latch = 2;
    }
  } else {
    const std::uint32_t bit = f.steer_latch == 1 ? kPressSteerRight : kPressSteerLeft;
    if (t.command_bits & bit) aim += f.steer_latch == 1 ? -kSteerStep : kSteerStep;
    else f.steer_latch = 0;
  }
  t.action_param_d =
      static_cast<std::int32_t>(turn_angle_toward(static_cast<std::uint16_t>(aim), t.kick_direction, kSteerRange));
}

void aim_point_on_goal_line(MatchPlayer* player) {
  MatchPlayer& t = *player;
  const auto aim = static_cast<std::uint16_t>(t.action_param_d);
  const std::int32_t b = dir_step_x(aim, 256), c = dir_step_z(aim, 256);
  const float bx = g_ball.m.x, bz = g_ball.m.z;
  float z = 0.0f;
  if (b != 0) {
    z = bz + static_cast<float>(c * (static_cast<std::int32_t>(kGoalCentreX - std::fabs(bx)) / std::abs(b)));
  } else {
    z = aim > 0x8000 ? kTouchLineZ : -kTouchLineZ;
  }
  t.target_x = (bx < 0.0f ? -1.0f : 1.0f) * kGoalCentreX;
  t.target_z = z;
  t.kick_aim_angle = angle_to_point(t.x, t.z, t.target_x, t.target_z);
}

void adjust_shot_power(MatchPlayer* player) {
  FreeKickRecord& f = g_free_kick;
  std::int32_t power = f.shot_power;
  if (player->command_bits & kHeldPowerUp) {
    power = power * 105 / 100;
    f.curl_flag = 1;
  }
  if (player->command_bits & kHeldPowerDown) power = power * 100 / 105;
  const std::int32_t cap = player->action_param_a == 2 ? kShotPowerCapDriven : kShotPowerCap;
  f.shot_power = static_cast<std::int16_t>(std::min(power, cap));
}

bool routine_toggle_held(const MatchPlayer* player) {
  FreeKickRecord& f = g_free_kick;
  const std::uint8_t c = player->controller_index;
  if (!restart_spot_in_attacking_half() || c >= kPadControllers) return false;
  const PadRecord& pad = g_match_pads.records[c];
  const bool alone = (pad.held & kPadModifier) && !(pad.held & kRoutineToggleBlockers);
  if (!f.toggle_latch) {
    if ((pad.pressed & kPadModifier) && alone) {
      f.toggle_latch = 1;
      f.toggle_count = static_cast<std::uint8_t>(g_sim_rate.sim_fps / 3);
    }
    return false;
  }
  if (!alone) {
    f.toggle_latch = 0;
    f.toggle_count = 0;
    return false;
  }
  if (f.toggle_count > 0) f.toggle_count -= 1;
  if (f.toggle_count > 0) return false;
  f.toggle_latch = 0;
  return true;
}

bool aim_help_allowed(const MatchPlayer* player) {
  return is_pad_controlled(player) && restart_spot_in_attacking_half() &&
         (!mode5_active() || mode5_kind4() || (mode5_kind0() && !mode5_variant1()));
}

bool set_piece_kick_interrupted() {
  const std::uint8_t newest = g_ball_play.touch_ids[0];
  const std::uint8_t taker = g_match_flow.restart_taker;
  if (!is_player_id(taker)) return false;
  if (newest == 0 || newest >= 23) return true;
  if (side_of_id(newest) != side_of_id(taker)) return true;
  if (newest == taker || situation() != kSituationOpenPlay) return false;
  if (free_kick_mode_active()) {
    if (newest == g_match_flow.restart_second) return false;
    g_free_kick.kick_prepared = 0;
  }
  return true;
}

int read_set_piece_choice(const MatchPlayer* player) {
  const MatchPlayer& t = *player;
  const std::int32_t press = t.new_press_bits;
  if (press & kPressShort) return free_kick_mode_active() && (t.command_bits & kRoutineModifier) ? 5 : 0;
  if (mode5_variant1()) return 255;
  if (press & kPressShortB) return 1;
  if ((press & kPressShot) && side_sign(t) * g_ball.m.x > 0.0f) return 2;
  if (press & kPressPass) return 3;
  return 255;
}

void cpu_set_piece_choice(MatchPlayer* player) {
  MatchPlayer& t = *player;
  const std::uint32_t d = ball_goal_sq(t);
  const std::int32_t style = t.action_param_a;
  const std::uint16_t to_goal = angle_to_point(t.x, t.z, attacked_goal_x(t), 0.0f);
  if (mode5_variant1()) {
    t.new_press_bits = kPressShort;
    return;
  }
  // The two-man routine: the tap to the second player, or a pass to him.
  if (free_kick_mode_active() && t.sub_state == kSetPieceSubChoice &&
      (g_match_flow.indirect_free_kick == 1 || match_random_chance(80))) {
    if (angle_gap(to_goal, 0) <= 40 && match_random_below(100) < 70) {
      t.new_press_bits = 4;
      return;
    }
    if (is_player_id(g_match_flow.restart_second)) {
      t.receiver = g_match_flow.restart_second;
      t.new_press_bits = kPressShort;
      return;
    }
  }
  if (style == 2 || (style >= 3 && style <= 5 && d < 0x4000000u && std::fabs(g_ball.m.z) <= 4392.0f)) {
    t.new_press_bits = kPressShot;
    return;
  }
  const auto a = static_cast<std::int32_t>(rescale_percent(ability_of(t, 4, 21), 50));
  if (d < 0x4840000u && match_random_chance(a + 20) &&
      match_random_chance(static_cast<std::int32_t>(rescale_percent(ability_of(t, 0, 16), 20)) + 20)) {
    const std::uint32_t g = angle_gap(static_cast<std::uint16_t>(t.action_param_d), 0);
    if (g > 32) {
      if (match_random_below(16) == 0) {
        const std::uint8_t r = nearest_outfield_player(t.side & 1, g_ball.m.x, g_ball.m.z, t.id);
        if (is_player_id(r)) {
          t.receiver = r;
          t.new_press_bits = kPressShort;
          return;
        }
      }
    } else if (rescale_percent(ability_of(t, 5, 0), 50) >= 80 || g <= 24 || d < 0x2110000u ||
               match_random_below(2) == 1) {
      t.new_press_bits = kPressShot;
      return;
    }
  }
  t.receiver = choose_box_receiver(&t);
  t.new_press_bits = kPressPass;
}

void cpu_shot_target(MatchPlayer* player) {
  MatchPlayer& t = *player;
  FreeKickRecord& f = g_free_kick;
  const float o = side_sign(t);
  const MatchPlayer& keeper = player_by_id(first_id_of_side((t.side & 1) ^ 1));
  float k = std::fabs(keeper.z) > 256.0f ? (keeper.z < 0.0f ? 1.0f : -1.0f) : (t.z < 0.0f ? -1.0f : 1.0f);
  const std::int32_t style = t.action_param_a;
  bool switched = false;
  if (match_random_below(5) == 0 &&
      match_random_chance(static_cast<std::int32_t>(rescale_percent(ability_of(t, 6, 7), 40))))
    switched = true;
  else if (style == 2 && match_random_chance(70))
    switched = true;
  else if (g_ball.m.speed != 0 && match_random_chance(50))
    switched = true;
  if (switched) {
    k = -k;
    f.keeper_side_flag = 1;
  }
  const float foot = (squad_player_of(t).foot & 1) ? -1.0f : 1.0f;
  float target = 0.0f;
  if (style == 2) {
    std::int32_t u = 88;
    if (rescale_percent(ability_of(t, 5, 0), 50) >= 90 && match_random_chance(30)) u = 99;
    target = 811.0f * k - foot * static_cast<float>((u - 50) / 10 * 48 + 560) * o;
  } else {
    const int skill = g_match_settings.computer_skill;
    float base = 0.0f;
    if (skill <= 1) base = 469.5f;
    else if (skill >= 4) base = 763.0f;
    else base = 563.4f + static_cast<float>(match_random_below(187));
    std::int32_t a = static_cast<std::int32_t>(ability_of(t, 9, 0));
    float b = 0.0f;
    if (a >= 60) {
      if (g_ball.m.speed != 0) a -= 5;
      if (t.command_bits & 0x400010u) a -= 5;
      a = std::clamp(a, 50, 99);
      b = static_cast<float>((a - 50) / 10 * 48 + 560);
    }
    target = base * k + foot * o * b;
  }
  const std::uint16_t post = angle_to_point(0.0f, 0.0f, o * kGoalCentreX, 939.0f * k);
  const bool s_left = static_cast<std::uint16_t>(post - 0) <= 0x8000;
  const bool foot_bit = (squad_player_of(t).foot & 1) != 0;
  float offset = 0.0f;
  std::int32_t extra = 0;
  if ((k > 0.0f) == (t.z > 0.0f)) {
    offset = s_left == foot_bit ? -256.0f * k : 96.0f * k;
  } else if (s_left == foot_bit) {
    offset = -192.0f * k;
    f.curl_mark = 2;
    extra = 64;
  } else {
    offset = 320.0f * k;
    f.curl_mark = 1;
    extra = 32;
  }
  const float tz = target + offset;
  const std::uint16_t aim = angle_to_point(g_ball.m.x, g_ball.m.z, o * kGoalCentreX, tz);
  t.action_param_d = aim;
  t.kick_aim_angle = aim;
  g_ball.m.direction = aim;
  set_shot_power(&t);
  const std::int32_t cap = style == 2 ? kShotPowerCapDriven : kShotPowerCap;
  if (style != 2) f.shot_power = static_cast<std::int16_t>(std::min<std::int32_t>(cap, f.shot_power + extra));
}

void set_shot_power(MatchPlayer* player) {
  MatchPlayer& t = *player;
  FreeKickRecord& f = g_free_kick;
  f.curl_flag = 0;
  const std::int32_t style = t.action_param_a;
  const auto a = static_cast<std::int32_t>(rescale_percent(ability_of(t, 4, 21), 50));
  const auto g = static_cast<std::int32_t>(std::hypot(attacked_goal_x(t) - g_ball.m.x, g_ball.m.z));
  const bool strong = style == 2 || f.keeper_side_flag;
  std::int32_t h = 0;
  if (g <= 5632) h = std::max(g - 4608, 0) / 192 + (strong ? 256 : 204);
  else if (g <= 6144) h = (g - 5632) / 160 + 232;
  else if (g <= 6656) h = (g - 6144) / 192 + 248;
  else if (g <= 7168) h = (g - 6144) / 160 + 256;
  else h = (g - 7168) / 160 + (style == 2 ? (f.keeper_side_flag ? 288 : 272) : 264);
  if (style == 2) h = std::max(h, 256);
  std::int32_t power = h;
  if (computer_taker(t)) {
    power = (h - 4 + match_random_spread(a / 10)) * 980 / 1000;
  } else {
    std::int32_t v = 238;
    if (t.command_bits & 0x40) v = 204;
    else if (t.command_bits & 0x10) {
      f.curl_flag = 1;
      v = style == 2 ? 296 : 252;
    }
    power = v * (100 + match_random_spread((99 - a) / 10 + 2)) / 100;
  }
  f.shot_power = static_cast<std::int16_t>(std::min(power, style == 2 ? kShotPowerCapDriven : kShotPowerCap));
}

namespace {
// The run-up's own turn toward the ball: at most this much a frame, aimed
// this far off the ball to the kicking foot's side (the short-kick runs the
// lesser, the plain runs the greater).
constexpr std::uint32_t kApproachTurn = 2048;
constexpr std::int32_t kShortRunOffset = 256, kPlainRunOffset = 1024;
// The run at the ball of a motion that does not carry him: the driven style
// at its own pace, the others this much under their top speed.
constexpr std::int32_t kDrivenApproachSpeed = 3840, kApproachSpeedMargin = 1536;
constexpr std::int32_t kDrivenStyle = 6;

void turn_run_toward_ball(MatchPlayer& t, std::int32_t offset) {
  const MotionPlayer* mp = motion_player_of(t);
  const bool left_foot = mp && mp->mirror != 0;
  const auto want = static_cast<std::uint16_t>(t.ball_angle + (left_foot ? offset : -offset));
  t.facing = t.move_angle = turn_angle_toward(want, t.facing, kApproachTurn);
}
}  // namespace

void start_driven_approach(MatchPlayer* player) {
  MatchPlayer& t = *player;
  MotionPlayer* mp = motion_player_of(t);
  const std::uint16_t id = motion_for_kind(kKindDrivenApproach);
  if (mp && id != kNoPackMotion) {
    set_motion(mp, id, 0);
    reblend_motion(mp, 4);
    mp->mirror = static_cast<std::uint8_t>(squad_player_of(t).foot & 1);
  }
  t.move_angle = t.facing;
  t.kick_direction = t.facing;
  t.wait_timer = static_cast<std::uint8_t>(std::min<std::int32_t>(255, frames_for_sim_rate(kDrivenApproachCapFrames)));
  t.sub_state = kSetPieceSubDriven;
}

void approach_ball_for_kick(MatchPlayer* player) {
  MatchPlayer& t = *player;
  MotionPlayer* mp = motion_player_of(t);
  if (!mp) return;
  const int ahead = prediction_frame(scaled_frames(8));
  if (g_ball.m.speed != 0)
    t.ball_angle = angle_to_point(t.x, t.z, g_ball.prediction.x[ahead], g_ball.prediction.z[ahead]);
  else
    t.ball_angle = angle_to_point(t.x, t.z, g_ball.m.x, g_ball.m.z);
  const std::uint16_t kind = kind_for_motion(mp->motion_id);
  switch (kind) {
    // Runs that carry him onto the ball.
    case 1: case 2: case 3: case 6: case 7: case 8: case 17: case 18: case 19: case 20: case 21: case 22: case 23:
    case 24: case 28: case 64:
      player_motion_update(&t);
      return;
    case 10:
      wrap_motion_end(mp);
      player_motion_step(&t);
      break;
    case 30:
    case 31:
      turn_run_toward_ball(t, kShortRunOffset);
      player_motion_step(&t);
      break;
    case 33: case 34: case 61: case 62: case 66:
      if (situation() == kSituationCorner) t.facing = t.move_angle = t.ball_angle;
      else turn_run_toward_ball(t, kPlainRunOffset);
      player_motion_step(&t);
      return;
    default: {
      // A motion that does not carry him: he runs at the ball's point ahead.
      g_ball.sim.x = g_ball.prediction.x[ahead];
      g_ball.sim.z = g_ball.prediction.z[ahead];
      const std::int32_t speed =
          t.action_param_a == kDrivenStyle ? kDrivenApproachSpeed : t.top_speed - kApproachSpeedMargin;
      const int hold = free_kick_mode_active() && g_free_kick.routine_variant == 0 ? 1 : 0;
      const std::uint16_t before = mp->motion_id;
      approach_ball_step(&t, speed, hold, 0);
      if (mp->motion_id != before && mp->rate != 0.0f) reblend_motion(mp, 4);
      return;
    }
  }
  if (motion_finished(mp)) play_next_motion(mp);
}

void set_short_kick_aim(MatchPlayer* player, int use_stick) {
  MatchPlayer& t = *player;
  std::uint16_t& aim = set_piece_fields::short_kick_aim(t);
  aim = static_cast<std::uint16_t>(t.action_param_d);
  if (computer_taker(t)) return;
  if (use_stick) {
    aim = t.stick_angle;
    return;
  }
  if (g_match_pads.current_direction == 0) return;
  const std::uint16_t guide = (t.side & 1) == 0 ? 0 : 0x8000;
  const std::uint16_t d =
      static_cast<std::uint16_t>(pad_bits_to_angle(g_match_pads.current_direction) + (guide == 0 ? 0xC000 : 0x4000));
  if (angle_distance(guide, d) <= kShortAimReach) aim = turn_angle_toward(d, guide, kShortAimTurn);
}

void choose_short_kick_receiver(MatchPlayer* player) {
  MatchPlayer& t = *player;
  const std::uint8_t s = situation();
  std::uint8_t r = kNoPlayer;
  if (s == kSituationCorner || s == kSituationGoalKick) {
    r = g_match_flow.restart_second;
  } else if (computer_taker(t)) {
    scan_opponents_around_player(&t);
    if (is_player_id(t.receiver) && player_by_id(t.receiver).pass_readiness >= kReadyReceiver) r = t.receiver;
    else r = choose_pass_receiver(&t, set_piece_fields::short_kick_aim_of(t), kShortSearchWidth, kShortSearchRange);
  }
  // A person's receiver would be the one along his aim; without that choice
  // his short kick goes along the aim.
  if (!is_player_id(r) || r == t.id || side_of_id(r) != (t.side & 1)) r = kNoPlayer;
  if (r == kNoPlayer) {
    t.gauge_kick_kind = kShortKickNoReceiver;
    t.stored_aim = set_piece_fields::short_kick_aim_of(t);
    t.kick_distance = kShortKickLength;
  } else {
    set_piece_fields::short_kick_aim(t) = angle_to_point(t.x, t.z, player_by_id(r).x, player_by_id(r).z);
  }
  if (mode5_variant1()) {
    t.gauge_kick_kind = kShortKickDrillPass;
    r = g_match_flow.restart_second;
  }
  t.receiver = r;
  clear_player_ball_view(&t);
  t.entry_speed = static_cast<std::uint16_t>(t.speed);
  t.action_param_b = 0;
  t.wait_timer = static_cast<std::uint8_t>(g_sim_rate.sim_fps * 2);
}

void hand_kick_to_second_player(MatchPlayer* second) {
  MatchPlayer* tp = restart_taker_or_null();
  if (!tp) return;
  MatchPlayer& t = *tp;
  MatchPlayer& s = *second;
  if (t.action_flags == kKickClassShort) {
    set_piece_fields::short_kick_aim(s) = set_piece_fields::short_kick_aim_of(t);
    s.gauge_kick_kind = t.gauge_kick_kind;
  } else if (t.action_flags == 2 || t.action_flags == kKickClassShot) {
    power(s) = power(t);
  }
  s.action_param_d = t.action_param_d;
  s.action_flags = t.action_flags;
  aim_point_on_goal_line(&s);
  s.sub_state = kSetPieceSubRunUpStart;
  g_ball_play.ball_owner = s.id;
  g_active_player_pair[s.side & 1].active = s.id;
  g_match_flow.restart_taker = s.id;
  g_match_flow.restart_second = t.id;
  clear_touch_history();
  record_ball_touch(s.id);
  t.sub_state = kSetPieceSubAside;
}

void release_players_at_kick(MatchPlayer* taker) {
  const MatchPlayer& t = *taker;
  if (mode5_variant1() || get_game_state(1) == kSituationShootout || t.goal_dist_sq > 0x7900000u) return;
  const std::uint8_t s = get_game_state(1);
  const auto may_run = [&](const MatchPlayer& p) {
    const MotionPlayer* mp = motion_player_of(p);
    return p.id != t.id && mp && mp->active && p.action_state != kActParked && p.action_state != kActWall &&
           p.action_state != kActFreeKick && player_control_level(&p) == 0;
  };
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if (!may_run(p)) continue;
    if (s == kSituationCorner && (p.team & 1) != (t.team & 1)) continue;
    const float ax = std::fabs(p.x);
    const float inner = 6169.0f - 8.0f * static_cast<float>(rescale_percent(ability_of(p, 6, 7), 40)) -
                        512.0f * static_cast<float>(player_position_line_ex(&p, 0));
    if (ax < 11289.0f && ax > inner && std::fabs(p.z) < kBoxHalfWidth) {
      p.action_state = kActRunInAfterKick;
      p.sub_state = kSubEntry;
    }
  }
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    // His man-marking target (job byte 1), the player he marks.
    const std::uint8_t marked = p.job_bytes[1];
    if (!may_run(p) || p.action_state == kActRunInAfterKick || !is_player_id(marked)) continue;
    const MatchPlayer& m = player_by_id(marked);
    if (m.action_state == kActRunInAfterKick) {
      p.action_state = kActRunInAfterKick;
      p.sub_state = kSubEntry;
    }
  }
}

int restart_zone_of_point(const MatchPlayer* player, float x, float z) {
  const std::uint8_t tid = g_match_flow.restart_taker;
  if (!is_player_id(tid)) return 0;
  const MatchPlayer& t = player_by_id(tid);
  const float bx = g_ball.m.x, bz = g_ball.m.z;
  const auto across = static_cast<std::uint16_t>(angle_to_point(t.x, t.z, bx, bz) + 0x4000);
  const auto px = static_cast<float>(static_cast<std::int16_t>(dir_step_x(across, 768)));
  const auto pz = static_cast<float>(static_cast<std::int16_t>(dir_step_z(across, 768)));
  const float cx[4] = {t.x + px, bx + px, bx - px, t.x - px};
  const float cz[4] = {t.z + pz, bz + pz, bz - pz, t.z - pz};
  bool inside = true;
  for (int i = 0; i < 4 && inside; ++i) {
    const int j = (i + 1) % 4;
    inside = (cx[j] - cx[i]) * (x - cx[i]) + (cz[j] - cz[i]) * (z - cz[i]) >= 0.0f;
  }
  if (inside) return 3;
  const auto sq = [](float ax, float az, float qx, float qz) {
    const auto dx = static_cast<std::int64_t>(ax - qx), dz = static_cast<std::int64_t>(az - qz);
    return static_cast<std::uint64_t>(dx * dx + dz * dz);
  };
  const bool pad_mate = is_pad_controlled_live(player) && (player->team & 1) == (t.team & 1);
  if (sq(bx, bz, x, z) <= (pad_mate ? 0x90000u : 0x640000u)) return 1;
  return sq(t.x, t.z, x, z) <= 0x90000u ? 2 : 0;
}
