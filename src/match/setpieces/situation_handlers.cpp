#include "match/core/match_output.h"
#include "match/core/action_codes.h"
#include "match/setpieces/situation_handlers.h"

#include "match/setpieces/restart_places.h"
#include "match/setpieces/restart_situations.h"

#include "match/core/active_player_pair.h"
#include "match/actions/shared/all_players.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/ai/tactics/match_injuries.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/match_setup.h"
#include "match/core/pitch.h"
#include "match/core/neighbour_calls.h"
#include "match/setpieces/restarts.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "graphics/characters/model_instance.h"
#include "match/core/team_data.h"
#include "match/setpieces/referee_walk.h"
#include "core/fade.h"
#include "graphics/characters/match_models.h"
#include "match/actions/receive/meeting_choice.h"
#include "match/actions/shared/turn_motions.h"
#include "match/core/controller_rows.h"
#include "match/core/loose_ball.h"
#include "match/core/pitch_condition.h"
#include "match/core/player_models.h"
#include "match/motion/head_look.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_table.h"
#include "match/setpieces/restart_walk_fields.h"
#include "match/setpieces/set_piece_frame.h"
#include "match/setpieces/throw_in.h"

namespace {
// The kick-off steps of level 2.
constexpr std::uint8_t kStepSetUp = 10;
constexpr std::uint8_t kStepFadeIn = 14;
constexpr std::uint8_t kStepWhistle = 15;
constexpr std::uint8_t kStepRunning = 16;
constexpr int kKickOffSetUpCamera = 1;
// The match camera of open play.
constexpr int kOpenPlayCamera = 3;
// The in-play turn (frame counter mod 4) of the timed sound cue's tick.
constexpr std::uint8_t kTacticReviewTurn = 0;
constexpr std::uint8_t kSoundCueTurn = 3;
constexpr std::uint16_t kKickOffKickTurn = 0x3800;
constexpr std::int32_t kKickOffKickPower = 5120;
constexpr std::int32_t kTakeBits = 0xF000;
constexpr std::int32_t kShortPassPress = 0x4000;
constexpr float kTakerX = -70.2232f, kTakerZ = 64.0f;
constexpr float kPartnerZ = -311.75f;
// The keepers stand this far from the centre line, the others outside a
// circle of this radius; the not-kicking side narrows its width to two
// thirds; each player steps back kStagger units for every unit of his id's
// last digit; team-mates stand at least kSpacing apart.
constexpr float kKeeperX = 13209.0f;
constexpr float kKickOffCircle = 2408.0f;
constexpr float kNotKickingWidth = 0.666667f;
constexpr int kStagger = 32;
constexpr float kSpacing = 512.0f;
// The guide direction of each side: side 0 attacks +x, side 1 -x.
constexpr std::uint16_t kGuideSide0 = 0, kGuideSide1 = 0x8000;
// Motion kinds of the kick-off pack: the taker's kick and stance, the
// partner's wait, the referee's signal.
constexpr int kKindKickOffKick = 42;
constexpr int kKindTakerStance = 47;
constexpr int kKindPartnerWait = 51;
constexpr int kKindRefereeSignal = 49;
constexpr std::uint16_t kStandingMotion447 = 447;
constexpr std::uint16_t kKeeperStance = 302;
constexpr int kKickFrame = 14;
constexpr std::uint16_t kKickOffTurn = 768;
constexpr std::uint16_t kRefereeTurnSub = 52;
// Sub-states of state 43.
enum : std::uint16_t { kSubWaiting = 0, kSubTaker = 16, kSubTakerKick = 17, kSubTakerAfter = 18, kSubPartner = 32 };
// The steps of situation 0 before the set-up.
constexpr std::uint8_t kStepShortageOnly = 1, kStepShortageHook = 2, kStepLeaving = 3, kStepReturn = 4,
                       kStepSubstitutions = 5, kStepInjury = 6, kStepMotionBank = 7, kStepModels = 8,
                       kStepModelsWait = 9, kStepBankWait = 11, kStepReload = 12, kStepFadeInOnly = 13;
constexpr int kKickOffBank = 99;

bool model_active(const MatchPlayer& p) {
  const MotionPlayer* mp = motion_player_of(p);
  return mp && mp->active;
}

bool drill_kind_0() { return g_match_settings.play_mode == kPlayModeDrills && g_match_settings.drill_kind == 0; }

float side_sign(int side) { return side == 0 ? 1.0f : -1.0f; }

// Puts a player where the kick-off placement leaves him, standing at his
// place in the kick-off wait (state 43), with no positioning job.
void stand_at(MatchPlayer& p, float x, float z, std::uint16_t facing, std::uint16_t sub) {
  p.x = x;
  p.y = 0.0f;
  p.z = z;
  p.target_x = x;
  p.target_z = z;
  p.speed = 0;
  p.vx = p.vz = 0.0f;
  p.move_speed = 0;
  p.facing = facing;
  p.walk_step = 0;
  restart_walk_fields::second_restart_mark(p) = 0;
  p.action_state = kActKickOffWait;
  p.sub_state = sub;
  // The restart job a goal gave everyone ends here: the positioning jobs
  // choose afresh once play is on.
  set_player_job(&p, 0);
}

void play_kind_at_start(MatchPlayer& p, int kind, float rate) {
  MotionPlayer* mp = motion_player_of(p);
  const std::uint16_t id = motion_for_kind(kind);
  if (!mp || id == 0xffff) return;
  set_motion(mp, id, 0);
  mp->mirror = 0;
  mp->rate = rate;
  end_motion_blend(mp);
}

// A point inside the centre circle is put on the circle at the angle given.
void onto_circle(float& x, float& z, std::uint16_t angle) {
  x = static_cast<float>(dir_step_x(angle, static_cast<std::int32_t>(kKickOffCircle)));
  z = static_cast<float>(dir_step_z(angle, static_cast<std::int32_t>(kKickOffCircle)));
}

bool inside_circle(float x, float z) { return x * x + z * z < kKickOffCircle * kKickOffCircle; }

// One player of a side (see place_players_for_kick_off): the kicking side's
// first two in kick-off order are the taker and his partner at the centre
// spot, the keepers stand on their goal lines, everyone else at his
// formation place, outside the centre circle, facing the centre spot.
void place_player_for_kick_off(MatchPlayer& p, std::uint8_t& counter, bool not_kicking) {
  if (squad_player_of(p).blocked) return;
  MotionPlayer* mp = motion_player_of(p);
  if (!squad_player_of(p).on_sheet && mp) {
    mp->model_visible = 0;
    mp->active = 0;
  }
  MatchFlowValues& f = g_match_flow;
  const float sign = side_sign(p.side & 1);
  const std::uint16_t guide = p.attack_angle;
  if (!not_kicking && counter == 0) {
    play_kind_at_start(p, kKindTakerStance, 1.0f / 3.0f);
    stand_at(p, kTakerX * sign, kTakerZ * sign, static_cast<std::uint16_t>(guide + 0x2000), kSubTaker);
    p.move_angle = guide;
    f.restart_taker = p.id;
    g_ball_play.ball_owner = p.id;
    g_ball_play.ball_controller = p.id;
    counter = 1;
    return;
  }
  if (!not_kicking && counter == 1) {
    play_kind_at_start(p, kKindPartnerWait, 1.0f);
    stand_at(p, 0.0f, kPartnerZ * sign, static_cast<std::uint16_t>(guide - 0x3000), kSubPartner);
    p.move_angle = p.facing;
    f.restart_second = p.id;
    restart_walk_fields::kick_flag(p) = 1;
    counter = 2;
    return;
  }
  float x = 0.0f, z = 0.0f;
  if (is_keeper_id(p.id)) {
    if (mp) {
      set_motion(mp, kKeeperStance, 0);
      end_motion_blend(mp);
    }
    x = -kKeeperX * sign;
  } else {
    choose_restart_wait_motion(&p, 0);
    formation_place(&p, x, z);
    const int spread = p.id % 10;
    if (not_kicking) {
      z = z * kNotKickingWidth;
      if (inside_circle(x, z)) {
        const std::uint32_t a = angle_to_point(0.0f, 0.0f, x, z);
        const std::uint32_t t = static_cast<std::uint32_t>(spread * 1024 + guide + 0x6E00) & 0xffffu;
        onto_circle(x, z, static_cast<std::uint16_t>(turn_angle_toward(t, a, angle_distance(static_cast<std::uint16_t>(a),
                                                                                              static_cast<std::uint16_t>(t)) / 2)));
      }
    } else if (inside_circle(x, z)) {
      onto_circle(x, z, angle_to_point(0.0f, 0.0f, x, z));
    }
    x -= static_cast<float>(kStagger * spread) * sign;
  }
  if (!player_enabled_for_drill(&p)) {
    park_drill_player(&p);
    p.facing = 0;
    drill_parked_state(&p);
    return;
  }
  stand_at(p, x, z, angle_to_point(x, z, 0.0f, 0.0f), kSubWaiting);
  p.move_angle = 0;
  if (not_kicking && counter == 0) counter = 1;
}

// Team-mates (not the taker or his partner) closer than kSpacing: the one
// with the lower id steps back toward his own goal and aside.
void space_out_side(int side) {
  const MatchFlowValues& f = g_match_flow;
  const float sign = side_sign(side);
  auto free_player = [&](const MatchPlayer& p) {
    return model_active(p) && p.id != f.restart_taker && p.id != f.restart_second;
  };
  const int first = first_id_of_side(side);
  for (int a = first; a < first + kPlayersPerSide; ++a) {
    MatchPlayer& p = g_match_players.slots[a];
    if (!free_player(p)) continue;
    for (int b = a + 1; b < first + kPlayersPerSide; ++b) {
      const MatchPlayer& q = g_match_players.slots[b];
      if (!free_player(q)) continue;
      const float dx = p.x - q.x, dz = p.z - q.z;
      if (dx * dx + dz * dz >= kSpacing * kSpacing) continue;
      p.x -= kSpacing * sign;
      p.z += p.z < q.z ? -kSpacing : kSpacing;
      break;
    }
  }
}

void kick_off_set_up() {
  set_model_rendering(1);
  place_players_for_kick_off();
  place_ball_at_rest(0.0f, 0.0f);
  save_ball_position_marks();
  match_output().goal_effects();
  refresh_controller_rows();
  update_controlled_players(&g_match_players.slots[0], 3);
  match_output().camera_kind(kKickOffSetUpCamera);
  match_output().hud_show(1);
}

void whistle_and_go() {
  g_restart_wait.situation_frames = 0;
  restart_camera();
  clear_rule_event();
  if (!(g_match_settings.play_mode == kPlayModeDrills && g_match_settings.drill_kind == 1)) {
    match_output().referee_cue(kRefereeCueKickOff);
    match_output().match_sound_cue(kMatchCueCrowdReset);
  }
  match_output().hud_show(match_run_kind() != 4 ? 1 : 0);
}

// The kick-off of the taker (state 43, sub-state 17) at the motion's
// frame 14: the ball to his partner, and play resumes.
void kick_off_kick(MatchPlayer& t) {
  kick_ball(&t, static_cast<std::uint16_t>(t.attack_angle + kKickOffKickTurn), kKickOffKickPower, 0);
  post_rule_event_12();
  set_ball_contact_part(&t);
  set_ball_state(kBallKickedOff);
  g_loose_ball.frames_since_touch = static_cast<float>(scaled_frames(4));
  if (is_player_id(g_match_flow.restart_second)) update_controlled_players(&player_by_id(g_match_flow.restart_second), 1);
  match_output().match_sound_cue(kMatchCueSetPieceKick);
  record_minutes_by_position();
  begin_restart();
  g_match_pads.current_direction = 0;
}

// The taker waits for his take: a computer-driven taker (or one no
// controller row drives) kicks off 1.5 seconds after the whistle, a
// pad-driven one on a button press; in drill sub-kind 0 at once.
void kick_off_taker_wait(MatchPlayer& t) {
  load_player_pad_input(&t);
  const std::int32_t fps = g_sim_rate.sim_fps;
  const bool computer = t.control_kind != kControlPad || find_controller_of_player(&t) >= kControllerRows;
  if (computer && g_restart_wait.situation_frames > fps * 3 / 2) t.new_press_bits = kShortPassPress;
  if (drill_kind_0()) t.new_press_bits = kShortPassPress;
  if ((t.new_press_bits & kTakeBits) == 0) return;
  g_match_frame.replay_record = 1;
  MotionPlayer* mp = motion_player_of(t);
  const std::uint16_t kick = motion_for_kind(kKindKickOffKick);
  if (mp && kick != 0xffff) set_motion(mp, kick, 0);
  restart_walk_fields::kick_flag(t) = 0;
  t.sub_state = kSubTakerKick;
  g_match_flow.restart_kind = kRestartKindTaken;
  expire_input_prompt(&t);
  MatchPlayer& ref = g_match_players.slots[0];
  MotionPlayer* rmp = motion_player_of(ref);
  const std::uint16_t signal = motion_for_kind(kKindRefereeSignal);
  if (rmp && rmp->active && signal != 0xffff) {
    set_motion(rmp, signal, 0);
    rmp->mirror = static_cast<std::uint16_t>(t.attack_angle - ref.facing) < 32769u ? 1 : 0;
    reblend_motion(rmp, 6);
    ref.turn_step = turn_step_for_motion(&ref, 90);
    ref.sub_state = kRefereeTurnSub;
  }
}

void kick_off_taker_kick(MatchPlayer& t) {
  MotionPlayer* mp = motion_player_of(t);
  // Without the kick-off motion the kick comes at once.
  const bool have_motion = mp && kind_for_motion(mp->motion_id) == kKindKickOffKick;
  if (!have_motion || motion_at_frame(mp, kKickFrame)) {
    if (g_ball_play.ball_owner == t.id || get_game_state(1) == kSituationKickOff) kick_off_kick(t);
  }
  if (!have_motion || motion_finished(mp)) {
    restart_walk_fields::saved_move_angle(t) = t.move_angle;
    if (mp) play_next_motion_blended(mp);
    t.wait_timer = static_cast<std::uint8_t>(scaled_frames(32));
    t.sub_state = kSubTakerAfter;
    return;
  }
  if (mp->frame >= static_cast<float>(kKickFrame + 1)) {
    t.facing = static_cast<std::uint16_t>(mp->mirror ? t.facing + kKickOffTurn : t.facing - kKickOffTurn);
    approach_speed(&t, 6400 - 12 * t.speed_cap, t.speed_cap + 32);
  }
}

void kick_off_taker_after(MatchPlayer& t) {
  update_locomotion(&t, t.move_angle, t.ball_angle, 4864 - 12 * t.speed_cap, 1024);
  if (t.wait_timer != 0) return;
  const auto ahead = static_cast<float>(scaled_frames(32));
  t.target_x = t.x + t.vx * ahead;
  t.target_z = t.z + t.vz * ahead;
  t.action_state = kActMoveToTarget;
  t.sub_state = kSubEntry;
}

void kick_off_partner(MatchPlayer& p) {
  MotionPlayer* mp = motion_player_of(p);
  if (mp && kind_for_motion(mp->motion_id) == kKindPartnerWait && motion_finished(mp)) {
    std::uint8_t& runs = p.walk_step;
    if (runs >= 3) {
      set_motion(mp, mp->motion_id, 0);
      runs = 0;
    } else {
      set_motion(mp, mp->motion_id, static_cast<std::uint8_t>(motion_window_start(mp->motion_id)));
      runs += 1;
    }
  }
  if (g_ball_play.ball_owner != 0) {
    // Play runs and another player has the ball before the partner's
    // meeting choice took him: he joins play as the waiting players do,
    // instead of standing at the spot until the ball is loose again.
    if (get_game_state(1) == kSituationOpenPlay && g_ball_play.ball_owner != p.id) {
      if (mp) end_motion_blend(mp);
      p.action_state = kActMoveToTarget;
      p.sub_state = kSubEntry;
    }
    return;
  }
  if (mp && mp->motion_id != kStandingMotion447) {
    set_motion(mp, kStandingMotion447, 0);
    reblend_motion(mp, 8);
  }
  // His control step copied his positioning job's direction into the pad
  // view; cleared with the command bits, the meeting choice does not read it
  // as a held stick.
  p.command_bits &= ~0xF0u;
  g_match_pads.current_direction = 0;
  ball_meeting_choice(&p);
}
}  // namespace

void sort_side_for_kick_off(std::uint8_t* ids) {
  auto role = [](std::uint8_t id) { return player_by_id(id).role; };
  for (int i = 0; i < kPlayersPerSide - 1; ++i) {
    for (int j = i + 1; j < kPlayersPerSide; ++j) {
      const std::uint8_t rj = role(ids[j]);
      if (rj == 29 || rj == 30 || role(ids[i]) >= rj) continue;
      const std::uint8_t t = ids[i];
      ids[i] = ids[j];
      ids[j] = t;
    }
  }
}

void situation_0_update() {
  std::uint8_t step = get_game_state(2);
  if (step > kStepRunning) step = 0;
  switch (step) {
    case 0:
      if (!request_screen_fade(kFadeKindOut, 16)) return;
      prepare_restart();
      g_match_flow.restart_kind = kRestartKindKickOff;
      [[fallthrough]];
    case kStepShortageOnly:
      set_game_state(2, restart_shortage_kind() == 2 ? kStepShortageHook : kStepLeaving);
      return;
    case kStepShortageHook:
      if (run_shortage_hook()) set_game_state(2, kStepLeaving);
      return;
    case kStepLeaving:
      if (check_players_down() == 1) set_game_state(2, kStepReturn);
      return;
    case kStepReturn:
      if (check_returning_player() == 1) set_game_state(2, kStepSubstitutions);
      return;
    case kStepSubstitutions: {
      const int r = check_pending_substitution();
      if (r == 1) set_game_state(2, g_set_piece_frame.restart_set ? kStepRunning : kStepInjury);
      else if (r == 2) set_game_state(2, kStepReload);
      return;
    }
    case kStepInjury:
      if (check_injury_stoppage() == 1) set_game_state(2, kStepMotionBank);
      return;
    case kStepMotionBank:
      if (extra_motion_key() == kKickOffBank) {
        set_game_state(2, kStepModels);
        return;
      }
      set_model_rendering(0);
      load_extra_motion_bank(kKickOffBank);
      g_restart_wait.frames = 0;
      set_game_state(2, kStepBankWait);
      return;
    case kStepModels:
      reset_play_state();
      for (int id = 1; id <= 22; ++id) apply_squad_model_flags(&g_match_players.slots[id], 0xffffffffu);
      rebuild_player_models();
      set_game_state(2, kStepModelsWait);
      return;
    case kStepModelsWait:
      if (player_model_rebuild_settled()) set_game_state(2, kStepSetUp);
      return;
    case kStepSetUp:
      kick_off_set_up();
      set_game_state(2, kStepFadeIn);
      return;
    case kStepBankWait:
      if (motion_bank_wait_over(extra_motion_bank_ready())) set_game_state(2, kStepModels);
      return;
    case kStepReload:
      if (restart_reload_step()) set_game_state(2, kStepInjury);
      return;
    case kStepFadeInOnly:
      if (request_screen_fade(kFadeKindIn, 16)) set_game_state(2, kStepWhistle);
      return;
    case kStepFadeIn:
      if (!request_screen_fade(kFadeKindIn, 16)) return;
      match_output().hud_show_refresh();
      g_restart_wait.situation_frames = 0;
      set_game_state(2, kStepWhistle);
      return;
    case kStepWhistle:
      whistle_and_go();
      set_game_state(2, kStepRunning);
      [[fallthrough]];
    default:
      update_all_players();
      update_ball();
      g_restart_wait.situation_frames += 1;
      return;
  }
}

void kick_off_state(MatchPlayer* player) {
  MatchPlayer& p = *player;
  set_head_look_mode(&p, 0);
  switch (p.sub_state) {
    case kSubWaiting: {
      MotionPlayer* mp = motion_player_of(p);
      if (mp) wrap_motion_end(mp);
      if (get_game_state(1) == kSituationOpenPlay) {
        if (mp) end_motion_blend(mp);
        p.action_state = kActMoveToTarget;
        p.sub_state = kSubEntry;
        return;
      }
      if (p.restart_wait_counter > 0) p.restart_wait_counter -= 1;
      else choose_restart_wait_motion(&p, 1);
      return;
    }
    case kSubTaker: kick_off_taker_wait(p); return;
    case kSubTakerKick: kick_off_taker_kick(p); return;
    case kSubTakerAfter: kick_off_taker_after(p); return;
    case kSubPartner: kick_off_partner(p); return;
    default: return;
  }
}

void situation_1_update() {
  match_output().camera_kind(kOpenPlayCamera);
  auto_switch_players();
  update_all_players();
  update_ball();
  check_injury_flare_ups();
  undo_unconfirmed_injuries();
  // Turn 0 is the computer team manager's tactic review, turns 1 and 2 run
  // nothing; turn 3 ticks the timed match sound cue, so that the restart
  // stream and the period-end fade its arming cues set up play.
  if (g_match_frame.frame_phase == kTacticReviewTurn) side_tactics_step();
  if (g_match_frame.frame_phase == kSoundCueTurn) match_output().match_sound_cue(kMatchCueCountdown);
  referee_rule_checks();
}

// Both sides in kick-off order. DesignatedPlayer (the ball owner byte until
// the placement) names a player of the side that kicks off.
void place_players_for_kick_off() {
  MatchFlowValues& f = g_match_flow;
  const int kicking = g_ball_play.ball_owner >= kKeeperIdSide1 ? 1 : 0;
  referee_restart_setup(1);
  g_set_piece_frame.restart_set = 1;
  f.restart_taker = kNoPlayer;
  f.restart_second = kNoPlayer;
  // The guide direction every kick and set-piece aim of a side is measured
  // from: the direction the side attacks in.
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    p.attack_angle = (p.side & 1) == 0 ? kGuideSide0 : kGuideSide1;
  }
  const bool unsorted = g_match_settings.play_mode == kPlayModeDrills && g_match_settings.drill_kind == 1;
  for (int side = 0; side < 2; ++side) {
    std::uint8_t ids[kPlayersPerSide];
    for (int i = 0; i < kPlayersPerSide; ++i) ids[i] = static_cast<std::uint8_t>(first_id_of_side(side) + i);
    if (side == 0 && unsorted) {
      for (int i = 0; i < kPlayersPerSide; ++i) ids[i] = static_cast<std::uint8_t>(kPlayersPerSide - i);
    } else {
      sort_side_for_kick_off(ids);
    }
    std::uint8_t counter = 0;
    for (std::uint8_t id : ids) {
      MatchPlayer& p = player_by_id(id);
      if (model_active(p)) place_player_for_kick_off(p, counter, side != kicking);
    }
  }
  for (int side = 0; side < 2; ++side) space_out_side(side);
}

std::uint8_t choose_throw_in_taker(int side) {
  std::uint8_t taker = throw_in_taker_candidate(&player_by_id(first_id_of_side(side & 1)));
  if (is_player_id(taker) && player_by_id(taker).role >= 29) taker = g_active_player_pair[side & 1].second;
  if (!is_player_id(taker)) taker = active_player_of_side(side & 1);
  return is_player_id(taker) ? taker : static_cast<std::uint8_t>(first_id_of_side(side & 1) + 1);
}

bool taker_unavailable(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  if (!mp || !mp->active) return true;
  if (!player_squad_ok(p)) return false;
  const std::uint8_t t = g_match_flow.restart_taker;
  return (is_player_id(t) && is_keeper_id(t)) || p->action_state == kActPlayerDown;
}
std::uint8_t choose_first_restart_player(std::uint8_t) {
  note_neighbour_call("choose_first_restart_player");
  return 1;
}



