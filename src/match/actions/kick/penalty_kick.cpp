// Action state 54: the penalty taker.
//
// The set-piece code places the taker at the ball and enters this state; he
// waits for the kick to be released, aims by the direction held on the pad
// (a computer taker draws one), runs up, strikes the ball at the kick
// motion's contact frame and then follows the ball, takes it on, or in the
// shoot-out turns away or walks back. Sub-states:
//   0        wait for the release cue
//   1        aim; the kick press (or the time-out) fixes the aim and starts
//            the run-up
//   6        the run-up; its end starts the kick motion
//   2, 3     the kick motion; the ball is struck at the contact frame
//   5        after the kick in open play: the taker takes the ball on
//   16-22    reaction phases the keeper code puts a player into
//
// The aimed point lies on the goal line; its z comes from the zone table
// below, each zone with its own awry form. The random draws follow the
// order of the steps: the three spreads of the aim are always drawn before
// the zone's own draws.

#include "match/actions/kick/kick_fields.h"
#include "match/actions/kick/penalty_kick.h"

#include "match/actions/carry/carry_states.h"
#include "match/actions/kick/kick_states.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/kick/kick_state_services.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/receive/run_to_ball.h"
#include "match/actions/shared/turn_motions.h"
#include "match/actions/off_ball/track_defender.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_flow.h"
#include "match/core/neighbour_calls.h"
#include "match/core/match_frame.h"
#include "match/core/match_scores.h"
#include "match/core/match_state.h"
#include "match/setpieces/restarts.h"
#include "match/core/rule_event.h"
#include "match/core/shootout.h"
#include "match/motion/head_look.h"
#include "match/motion/locomotion.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/motion/movement_routines.h"
#include "match/keeper/penalty_keeper.h"
#include "match/scenes/phase_handlers.h"
#include "match/core/match_output.h"

PenaltyKickState& g_penalty_kick = g_match_state.penalty_kick;

void reset_penalty_kick_state() { g_penalty_kick = PenaltyKickState{}; }

using namespace action_local;
using meeting_fields::ball_contact_mode;
using meeting_fields::pct;
using meeting_fields::play_angle;
using meeting_fields::power_gauge;

namespace {

constexpr std::uint32_t kDirectionBits = 0xe0;
constexpr std::uint32_t kPadDirections = 0xf0;
constexpr std::int32_t kKickPress = 0x8000;
constexpr float kGoalLineAimX = kGoalLineX;
constexpr std::uint32_t kNearBallSq = 173056;  // 416 squared
constexpr std::int32_t kPlacedKick = 2;
constexpr std::int32_t kDrivenKick = 0;

// Run-up kinds (action word 0) and the motion kinds they play.
constexpr int kRunUpKindShort = 64;
constexpr int kRunUpKindCued = 61;
constexpr int kRunUpKindStutter = 62;
constexpr int kRunUpKindLong = 66;
constexpr int kRunUpKindPlaced = 34;
constexpr int kRunUpKindDriven = 33;
constexpr int kPlacedWideKickKind = 32;
constexpr int kKeeperFallKind = 54;
constexpr int kKeeperHoldKind = 56;
constexpr int kTakerHoldKind = 57;

constexpr std::uint16_t kDrivenNear = 238, kDrivenMid = 247, kDrivenWide = 248;
constexpr std::uint16_t kPlacedNear = 216, kPlacedMid = 217;
constexpr std::uint16_t kFollowOnMotion = 707;
constexpr std::uint16_t kGetUpMotion = 423;
constexpr std::uint16_t kCelebrateA = 1034, kCelebrateB = 1035;
constexpr std::uint8_t kRunToBallState = 27;
constexpr std::uint8_t kReboundEntry = 48;

// Action words of the state.
using kick_fields::kick_kind;
using kick_fields::kick_made;
using kick_fields::run_up_kind;

bool in_shootout() { return get_game_state(1) == kSituationShootout; }

// K: the penalty ability (the low bits at byte 100) rescaled over 30.
std::int32_t penalty_ability(const MatchPlayer* p) { return pct(p, 100, 0, 30); }

std::uint16_t motion_for_kind_or_none(int kind) { return motion_for_kind(kind); }
bool motion_of_kind(const MatchPlayer* p, int kind) {
  const std::uint16_t k = kind_for_motion(motion_of(p));
  return k != kNoPackMotion && k == kind;
}

// The goal sign: -1 in the shoot-out (its goal is at -x), else the taker's
// attacking direction.
float goal_sign(const MatchPlayer* p) {
  if (in_shootout()) return -1.0f;
  return side_sign_of(p);
}

// The release cue counts as given in the shoot-out once its kick phase has
// faded in: the camera that would set it does not run there.
bool kick_released() {
  if (g_penalty_kick.release_cue != 0) return true;
  constexpr std::uint8_t kShootoutKickStep = 5;
  constexpr std::uint8_t kShootoutFadedIn = 3;
  return in_shootout() && get_game_state(2) == kShootoutKickStep && g_shootout.sub_step >= kShootoutFadedIn;
}

void play_motion(MatchPlayer* p, std::uint16_t m, int frame, int blend) {
  if (m == kNoPackMotion) return;
  start_motion(p, m, frame);
  reblend(p, blend);
}

// Sub-state 1, step 2: a computer taker's aim draw.
std::uint32_t computer_aim_bits() {
  switch (match_random_below(10)) {
    case 0:
    case 1:
      return 0x60;
    case 2:
    case 3:
      return 0x20;
    case 4:
    case 5:
      return 0xc0;
    case 6:
    case 7:
      return 0x80;
    case 8:
      return 0x40;
    default:
      return 0;
  }
}

// Sub-state 1, steps 4 to 7: the kick is fixed and the run-up starts.
void start_run_up(MatchPlayer* p) {
  PenaltyKickState& k = g_penalty_kick;
  k.on_target = 0;
  const float s = goal_sign(p);
  const PenaltyAim aim = choose_penalty_aim(p, p->command_bits & kDirectionBits, s);
  k.aim_zone = aim.zone;
  k.on_target = aim.on_target;
  kick_kind(p) = aim.kind;
  std::int32_t loft = aim.loft + match_random_below((99 - penalty_ability(p)) / 40);
  power_gauge(p) = static_cast<std::uint8_t>(loft);
  play_angle(p) = angle_to_point(g_ball.m.x, g_ball.m.z, kGoalLineAimX * s, aim.z);
  k.under_way = 1;
  k.frame_counter = 0;
  kick_made(p) = 0;

  int kind = kick_kind(p) == kPlacedKick ? kRunUpKindPlaced : kRunUpKindDriven;
  switch (run_up_kind(p)) {
    case 1:
      kind = kRunUpKindShort;
      break;
    case 2:
      kind = kRunUpKindCued;
      break;
    case 3:
      kind = kRunUpKindLong;
      break;
    case 4:
      kind = kRunUpKindStutter;
      break;
    default:
      break;
  }
  play_motion(p, motion_for_kind_or_none(kind), 0, 4);
  penalty_reaction_check(p);
  p->move_angle = p->facing;
  p->sub_state = sub_code(PenaltyKickStep::kRunUp);

  if (get_game_state(1) == kSituationPenalty) {
    k.release_cue = 2;
    g_match_flow.restart_kind = kRestartKindTaken;
  } else if (in_shootout()) {
    g_shootout.kick_taken = 1;
  }
}

void aim_step(MatchPlayer* p) {
  g_active_player_pair[p->side & 1].active = p->id;
  set_head_look_mode(p, 2);
  set_head_look_at_player(p, opponent_first_id(p->id));
  if (MotionPlayer* mp = motion_player_of(*p)) wrap_motion_end(mp);
  g_penalty_kick.frame_counter += 1;
  load_player_pad_input(p);
  expire_input_prompt(p);
  if (p->control_kind != 0 && g_penalty_kick.frame_counter >= 3 * fps()) {
    p->command_bits = (p->command_bits & ~kPadDirections) | computer_aim_bits();
    p->new_press_bits |= kKickPress;
  }
  if ((p->new_press_bits & kKickPress) == 0 && g_penalty_kick.frame_counter <= 5 * fps()) return;
  start_run_up(p);
}

// The kick motion for the angle between the facing and the aim.
std::uint16_t kick_motion(MatchPlayer* p, int* start_frame) {
  const std::uint32_t g = angle_distance(p->facing, play_angle(p));
  *start_frame = 0;
  if (kick_kind(p) == kPlacedKick) {
    if (g < 5120) return kPlacedNear;
    if (g < 9216) return kPlacedMid;
    return motion_for_kind_or_none(kPlacedWideKickKind);
  }
  if (motion_of_kind(p, kRunUpKindStutter)) *start_frame = 6;
  if (g < 5120) return kDrivenNear;
  if (g < 9216) return kDrivenMid;
  return kDrivenWide;
}

void run_up_step(MatchPlayer* p) {
  penalty_ball_angle_step(p);
  const bool short_run = motion_of_kind(p, kRunUpKindShort);
  if (!short_run && dist_sq_int(p->x, p->z, g_ball.m.x, g_ball.m.z) <= kNearBallSq) keeper_penalty_stance(p);
  int start = 0;
  std::uint16_t kick = kick_motion(p, &start);
  if (kick == kNoPackMotion) kick = kDrivenMid;
  player_motion_step(p);
  if (short_run) {
    const std::int32_t release = motion_window_start(motion_of(p));
    if (motion_frame_of(p) >= static_cast<float>(release - 8)) keeper_penalty_stance(p);
    if (motion_frame_of(p) > static_cast<float>(release)) {
      penalty_kick_cue(p);
      const int k = frames_to_cover(static_cast<float>(key_frame_of(motion_of(p))) - motion_frame_of(p),
                                    player_motion_rate(p));
      aim_motion_at_ball_point(p, p->facing, 0, k, 0);
      g_penalty_kick.contact_frame = static_cast<std::uint8_t>(key_frame_of(motion_of(p)));
      p->sub_state = sub_code(PenaltyKickStep::kKickMotion);
    }
    return;
  }
  // A run-up the loaded motion pack does not hold was never started: the
  // kick follows at once instead of waiting on the standing loop.
  const bool run_up_playing = kind_for_motion(motion_of(p)) != kNoPackMotion;
  if (run_up_playing && !motion_done(p)) return;
  if (motion_of_kind(p, kRunUpKindCued)) penalty_kick_cue(p);
  if (kind_for_motion(kick) == kPlacedWideKickKind) {
    p->turn_step = degrees_per_motion_frame(kick, 45);
    const std::int32_t turn = p->turn_step * fr(key_frame_of(kick));
    p->wanted_angle = static_cast<std::uint16_t>(meeting_fields::mirror_of(p) ? p->facing - turn : p->facing + turn);
  } else {
    p->wanted_angle = p->facing;
  }
  start_motion(p, kick, start);
  reblend(p, key_frame_of(kick) - 4 - start);
  const int k = frames_to_cover(static_cast<float>(key_frame_of(kick) - start), player_motion_rate(p));
  aim_motion_at_ball_point(p, p->wanted_angle, 0, k, 0);
  g_penalty_kick.contact_frame = static_cast<std::uint8_t>(key_frame_of(kick));
  p->sub_state = sub_code(PenaltyKickStep::kKickMotion);
}

// Sub-state 2, step 2: the strike.
void strike_ball(MatchPlayer* p) {
  penalty_kick_cue(p);
  const std::int32_t K = penalty_ability(p);
  const std::int32_t power = shot_power(p);
  const std::int32_t loft = power_gauge(p);
  std::int32_t speed;
  if (loft < 16) speed = power * 248 / 256 - match_random_below(K * power / 700);
  else speed = power * 264 / 256 - match_random_below((99 - K) * power / 700);
  kick_made(p) = 1;
  kick_ball(p, play_angle(p), speed, 2 * loft);
  set_ball_contact_part(p);
  post_shot_event(p, 8);
  const std::uint16_t off = static_cast<std::uint16_t>(g_ball.m.direction - p->facing);
  g_ball.m.curl_side = off <= 0x8000 ? 1 : 0;
  g_ball.m.curl = static_cast<std::uint16_t>(192 - static_cast<std::int32_t>(gap(g_ball.m.direction, p->facing)) / 4 -
                                             match_random_below(32));
  g_ball.retouch_lock = static_cast<std::uint8_t>(st(4));
  g_ball.m.flight_state = kBallPlaced;
  set_ball_state(kBallStruckFirstTime);
  clear_touch_history();
  record_ball_touch(p->id);
  g_ball.m.spin = -match_random_below(1536);
  choose_penalty_dive(p);
  match_output().match_sound_cue(kMatchCueKick);
  ball_contact_mode(p) = 3;
}

// Sub-state 2, step 3: a match penalty restarts play; the opposing pair
// goes for the rebound.
void restart_after_penalty(MatchPlayer* p) {
  track_defender_step(p, 2, 0, static_cast<float>(g_ball_play.landing_point_x), static_cast<float>(g_ball_play.landing_point_z));
  g_match_flow.ball_claim_state = 3;
  g_restart_wait.ball_claim_countdown = 15;
  const int other = (p->side & 1) ^ 1;
  set_pressing_pair_near_player(other, p, 0);
  const std::uint8_t a = g_team_positions.pressing_pair[other][0];
  const std::uint8_t b = g_team_positions.pressing_pair[other][1];
  g_active_player_pair[other].active = a;
  g_active_player_pair[other].second = b;
  for (std::uint8_t id : {a, b}) {
    if (!is_player_id(id)) continue;
    MatchPlayer& q = player_by_id(id);
    if (q.action_state != kActRunInAfterKick) continue;
    update_controlled_players(&q, 1);
    run_to_ball_entry(&q) = kReboundEntry;
    enter_state(&q, kRunToBallState, kSubEntry);
    break;
  }
  begin_restart();
  const std::int32_t frames = g_penalty_kick.frame_counter;
  reset_penalty_kick_state();
  g_penalty_kick.frame_counter = frames;
}

// Sub-state 2, step 4: the shoot-out taker turns away to celebrate.
void shootout_celebration(MatchPlayer* p) {
  if (shootout_decided(team_shootout_goals(1), team_shootout_goals(0))) return;
  if (!reaction_motion_at_frame(p) || motion_of(p) != kPlacedNear) return;
  std::uint8_t side = p->side;
  if (p->id == kKeeperIdSide0 || p->id == kKeeperIdSide1) side = player_by_id(static_cast<std::uint8_t>(p->id + 1)).side;
  if ((side & 1) != meeting_fields::mirror_of(p)) return;
  p->wanted_angle = static_cast<std::uint16_t>(match_random_spread(128));
  const std::uint16_t m = (match_random_below(1000) & 1) == 0 ? kCelebrateA : kCelebrateB;
  start_motion(p, m, 0);
  reblend(p, 16);
  p->state_bytes[3] = 0;  // the meeting frames
  g_penalty_kick.frame_counter = 0;
  enter_state(p, kActSceneWait, kSubEntry);
}

void kick_step(MatchPlayer* p) {
  player_motion_update(p);
  set_head_look_mode(p, 1);
  // A kick motion shorter than its contact frame still strikes, at its end.
  const bool at_contact = motion_frame_of(p) >= static_cast<float>(g_penalty_kick.contact_frame) || motion_done(p);
  if (kick_made(p) == 0 && at_contact) {
    strike_ball(p);
    if (!in_shootout()) restart_after_penalty(p);
  }
  if (in_shootout() && kick_made(p) != 0) {
    shootout_celebration(p);
    if (p->action_state != kActPenaltyKick) return;
  }
  const bool open_play = ball_in_play();
  if (motion_done(p)) {
    if (in_shootout()) {
      p->speed = 0;
      enter_state(p, kActSceneWait, kSubEntry);
    } else if (open_play && newest_toucher() == p->id) {
      p->sub_state = sub_code(PenaltyKickStep::kTakeBallOn);
    } else if (motion_of(p) == kPlacedNear) {
      start_motion(p, kFollowOnMotion, 8);
      reblend(p, 8);
      enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kStopping));
    } else {
      enter_state(p, kActStand, kSubEntry);
    }
    p->target_x = pred_x(st(0));
    p->target_z = pred_z(st(0));
    return;
  }
  if (open_play && newest_toucher() != p->id && motion_frame_of(p) > 30.0f && player_can_play_ball(p))
    start_ball_chase(p);
}

void take_on_step(MatchPlayer* p) {
  if (newest_toucher() != p->id || !ball_in_play()) {
    enter_state(p, kActStand, kSubEntry);
    return;
  }
  if (p->control_kind == 0) update_controlled_players(p, 2);
  if (motion_interruptible(p)) turn_on_spot(p, p->ball_angle, 1);
}

void reaction_step(MatchPlayer* p) {
  switch (p->sub_state) {
    case 16:
      player_motion_step(p);
      if (g_match_frame.shootout_byte != 0) {
        p->attack_angle = 0;
        p->side = 0;
      }
      return;
    case 17:
      if (motion_done(p)) {
        start_motion(p, kGetUpMotion, 0);
        p->sub_state = sub_code(PenaltyKickStep::kReactionPlayOut);
      } else {
        player_motion_step(p);
      }
      return;
    case 18:
      reduce_player_speed(p, 1024);
      return;
    case 19:
    case 21:
      player_motion_step(p);
      if (MotionPlayer* mp = motion_player_of(*p)) wrap_motion_end(mp);
      return;
    default:  // 20, 22
      player_motion_step(p);
      if (motion_done(p)) {
        play_motion(p, motion_for_kind_or_none(kKeeperFallKind), 0, 4);
        p->sub_state = sub_code(PenaltyKickStep::kReactionPlayOut);
      }
      return;
  }
}

}  // namespace

bool penalty_goes_awry(MatchPlayer* p) {
  const std::int32_t bonus = (squad_word(p, 112) >> 22) & 1;
  const std::int32_t d = penalty_ability(p) + 20 * bonus;
  const std::int32_t e = pct(p, 108, 0, 40) + 20 * bonus;
  const std::uint8_t shootout = g_match_frame.shootout_byte;
  if (shootout == 0 || shootout == 2) {
    if (!match_random_chance(d)) return true;
    if (!match_random_chance(e)) return true;
  }
  // With a high ability the range would be negative: it never goes below 0.
  const std::int32_t range = 5 * bonus - (99 - d) / 10 + 8;
  return match_random_below(range < 0 ? 0 : range) == 2;
}

PenaltyAim choose_penalty_aim(MatchPlayer* p, std::uint32_t bits, float s) {
  const std::int32_t r64 = match_random_spread(64);
  const std::int32_t r128 = match_random_spread(128);
  const std::int32_t r256 = match_random_below(256);
  PenaltyAim a;
  const auto corner = [&](std::uint8_t zone, float side, bool high) {
    a.zone = zone;
    a.z = static_cast<float>(r64 + 640) * s * side;
    a.loft = high ? 19 : 6;
    a.kind = high ? kDrivenKick : kPlacedKick;
    if (!penalty_goes_awry(p)) {
      a.on_target = 1;
      return;
    }
    if (!high) {
      a.z = static_cast<float>(r256 + 899) * s * side;
      return;
    }
    if (match_random_chance(50)) a.z = static_cast<float>(r256 + 835) * s * side;
    else a.loft = 20 + match_random_below(4);
  };
  switch (bits & kDirectionBits) {
    case 0x20:
      corner(2, 1.0f, true);
      break;
    case 0x40:
      a.zone = 4;
      a.z = static_cast<float>(r128);
      a.loft = 6;
      a.kind = kPlacedKick;
      break;
    case 0x60:
      corner(5, 1.0f, false);
      break;
    case 0x80:
      corner(0, -1.0f, true);
      break;
    case 0xc0:
      corner(3, -1.0f, false);
      break;
    default:
      a.zone = 1;
      a.z = static_cast<float>(r64);
      a.loft = 16;
      a.kind = kDrivenKick;
      if (penalty_goes_awry(p)) a.loft = 25 + match_random_below(4);
      break;
  }
  return a;
}

void penalty_reaction_check(MatchPlayer* taker) {
  MatchPlayer& keeper = player_by_id(opponent_first_id(taker->id));
  MotionPlayer* mp = motion_player_of(keeper);
  if (!mp) return;
  const std::uint16_t kind = kind_for_motion(mp->motion_id);
  if (kind != kKeeperHoldKind && kind != kTakerHoldKind) return;
  set_motion_at_frame(mp, mp->motion_id, static_cast<float>(motion_break_frame(mp->motion_id)));
  mp->rate = 0.8f * g_motion_table.base_rate;
  if (kind == kKeeperHoldKind) enter_state(&keeper, kActPenaltyKick, sub_code(PenaltyKickStep::kKeeperHeld));
  else enter_state(taker, kActPenaltyKick, sub_code(PenaltyKickStep::kTakerHeld));
}

void player_state_54_update(MatchPlayer* p) {
  switch (p->sub_state) {
    case 0:
      if (!kick_released()) return;
      g_penalty_kick.frame_counter = 0;
      ball_contact_mode(p) = 0;
      p->sub_state = sub_code(PenaltyKickStep::kAim);
      return;
    case 1:
      aim_step(p);
      return;
    case 6:
      run_up_step(p);
      return;
    case 2:
    case 3:
      kick_step(p);
      return;
    case 5:
      take_on_step(p);
      return;
    default:
      if (p->sub_state >= sub_code(PenaltyKickStep::kReactionFirst) && p->sub_state <= sub_code(PenaltyKickStep::kReactionLast)) reaction_step(p);
      return;
  }
}
