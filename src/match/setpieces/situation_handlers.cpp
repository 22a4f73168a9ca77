#include "match/core/match_output.h"
#include "match/core/action_codes.h"
#include "match/setpieces/situation_handlers.h"

#include "match/setpieces/restart_places.h"
#include "match/setpieces/restart_situations.h"

#include "match/core/active_player_pair.h"
#include "match/actions/shared/all_players.h"
#include "match/ai/tactics/team_positions.h"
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

namespace {
constexpr std::uint8_t kRestartKindKickOff = 6;
constexpr std::uint8_t kRestartKindTaken = 8;
// The kick-off steps of level 2.
constexpr std::uint8_t kStepSetUp = 10;
constexpr std::uint8_t kStepFadeIn = 14;
constexpr std::uint8_t kStepWhistle = 15;
constexpr std::uint8_t kStepRunning = 16;
constexpr int kKickOffSetUpCamera = 1;
// The match camera of open play.
constexpr int kOpenPlayCamera = 3;
// The in-play turn (frame counter mod 4) of the timed sound cue's tick.
constexpr std::uint8_t kSoundCueTurn = 3;
// Every player's guide direction is the +x direction.
constexpr std::uint16_t kGuideDirection = 0;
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

bool model_active(const MatchPlayer& p) {
  const MotionPlayer* mp = motion_player_of(p);
  return mp && mp->active;
}

bool drill_kind_0() { return g_match_settings.play_mode == kPlayModeDrills && g_match_settings.drill_kind == 0; }

float side_sign(int side) { return side == 0 ? 1.0f : -1.0f; }

// Puts a player where the kick-off placement leaves him, standing, with no
// positioning job.
void stand_at(MatchPlayer& p, float x, float z, std::uint16_t facing) {
  p.x = x;
  p.y = 0.0f;
  p.z = z;
  p.target_x = x;
  p.target_z = z;
  p.speed = 0;
  p.vx = p.vz = 0.0f;
  p.move_speed = 0;
  p.facing = facing;
  p.restart_substate = 0;
  // The restart job a goal gave everyone ends here: the positioning jobs
  // choose afresh once play is on.
  set_player_job(&p, 0);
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
  MatchFlowValues& f = g_match_flow;
  const float sign = side_sign(p.side & 1);
  if (!not_kicking && counter == 0) {
    stand_at(p, kTakerX * sign, kTakerZ * sign, static_cast<std::uint16_t>(kGuideDirection + 0x2000));
    p.move_angle = kGuideDirection;
    f.restart_taker = p.id;
    g_ball_play.ball_owner = p.id;
    counter = 1;
    return;
  }
  if (!not_kicking && counter == 1) {
    stand_at(p, 0.0f, kPartnerZ * sign, static_cast<std::uint16_t>(kGuideDirection - 0x3000));
    p.move_angle = p.facing;
    f.restart_second = p.id;
    counter = 2;
    return;
  }
  if (is_keeper_id(p.id)) {
    stand_at(p, -kKeeperX * sign, 0.0f, 0);
    p.move_angle = 0;
    return;
  }
  choose_restart_wait_motion(&p, 0);
  float x = 0.0f, z = 0.0f;
  formation_place(&p, x, z);
  const int spread = p.id % 10;
  if (not_kicking) {
    z = z * kNotKickingWidth;
    if (inside_circle(x, z)) {
      const std::uint32_t a = angle_to_point(0.0f, 0.0f, x, z);
      // The lean toward the own goal is turned half a turn for side 1, as
      // its formation places are: unturned it would stand side 1's players
      // in the other half.
      const std::uint32_t half = (p.side & 1) ? 0x8000u : 0u;
      const std::uint32_t t = (static_cast<std::uint32_t>(spread * 1024 + kGuideDirection + 0x6E00) + half) & 0xffffu;
      onto_circle(x, z, static_cast<std::uint16_t>(turn_angle_toward(t, a, angle_distance(static_cast<std::uint16_t>(a),
                                                                                            static_cast<std::uint16_t>(t)) / 2)));
    }
    if (counter == 0) counter = 1;
  } else if (inside_circle(x, z)) {
    onto_circle(x, z, angle_to_point(0.0f, 0.0f, x, z));
  }
  x -= static_cast<float>(kStagger * spread) * sign;
  stand_at(p, x, z, angle_to_point(x, z, 0.0f, 0.0f));
  p.move_angle = 0;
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
  referee_restart_setup(1);
  place_ball_at_rest(0.0f, 0.0f);
  match_output().goal_effects();
  refresh_controller_rows();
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

// The taker's wait and kick: a computer-driven taker (or one no controller
// row drives) kicks off 1.5 seconds after the whistle, a pad-driven one on
// a button press of his controller. The kick puts the ball into play: the minutes by
// position are recorded and the restart ends.
void kick_off_taker_step() {
  const std::uint8_t taker = g_match_flow.restart_taker;
  if (!is_player_id(taker)) return;
  MatchPlayer& t = player_by_id(taker);
  // The taker's own buttons: at the kick-off no other update reads them.
  load_player_pad_input(&t);
  const std::int32_t fps = g_sim_rate.sim_fps;
  if (drill_kind_0() || (!is_pad_controlled(&t) && g_restart_wait.situation_frames > fps * 3 / 2))
    t.new_press_bits = kShortPassPress;
  if ((t.new_press_bits & kTakeBits) == 0) return;
  g_match_frame.replay_record = 1;
  g_match_flow.restart_kind = kRestartKindTaken;
  expire_input_prompt(&t);
  kick_ball(&t, static_cast<std::uint16_t>(kGuideDirection + kKickOffKickTurn), kKickOffKickPower, 0);
  post_rule_event_12();
  set_ball_contact_part(&t);
  set_ball_state(kBallKickedOff);
  if (is_player_id(g_match_flow.restart_second)) update_controlled_players(&player_by_id(g_match_flow.restart_second), 1);
  match_output().match_sound_cue(kMatchCueSetPieceKick);
  record_minutes_by_position();
  begin_restart();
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
  switch (get_game_state(2)) {
    case kStepSetUp:
      kick_off_set_up();
      set_game_state(2, kStepFadeIn);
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
    case kStepRunning:
      update_all_players();
      update_ball();
      g_restart_wait.situation_frames += 1;
      kick_off_taker_step();
      return;
    default:
      if (!request_screen_fade(kFadeKindOut, 16)) return;
      prepare_restart();
      g_match_flow.restart_kind = kRestartKindKickOff;
      set_game_state(2, kStepSetUp);
      return;
  }
}

void situation_1_update() {
  match_output().camera_kind(kOpenPlayCamera);
  auto_switch_players();
  update_all_players();
  update_ball();
  // Turn 0 is the computer team manager's tactic review, turns 1 and 2 run
  // nothing; turn 3 ticks the timed match sound cue, so that the restart
  // stream and the period-end fade its arming cues set up play.
  if (g_match_frame.frame_phase == kSoundCueTurn) match_output().match_sound_cue(kMatchCueCountdown);
  referee_rule_checks();
}

// Both sides in kick-off order. DesignatedPlayer (the ball owner byte until
// the placement) names a player of the side that kicks off.
void place_players_for_kick_off() {
  MatchFlowValues& f = g_match_flow;
  const int kicking = g_ball_play.ball_owner >= kKeeperIdSide1 ? 1 : 0;
  f.restart_taker = kNoPlayer;
  f.restart_second = kNoPlayer;
  for (int side = 0; side < 2; ++side) {
    std::uint8_t ids[kPlayersPerSide];
    for (int i = 0; i < kPlayersPerSide; ++i) ids[i] = static_cast<std::uint8_t>(first_id_of_side(side) + i);
    sort_side_for_kick_off(ids);
    std::uint8_t counter = 0;
    for (std::uint8_t id : ids) {
      MatchPlayer& p = player_by_id(id);
      if (model_active(p)) place_player_for_kick_off(p, counter, side != kicking);
    }
  }
  for (int side = 0; side < 2; ++side) space_out_side(side);
}

bool mode5_period_end_rule() {
  note_neighbour_call("mode5_period_end_rule");
  return false;
}
std::uint8_t choose_throw_in_taker(int side) {
  const std::uint8_t active = active_player_of_side(side);
  return active != 255 ? active : static_cast<std::uint8_t>(side == 0 ? 2 : 13);
}
std::uint8_t choose_first_restart_player(std::uint8_t) {
  note_neighbour_call("choose_first_restart_player");
  return 1;
}

void set_restart_target_point(MatchPlayer*, int) { note_neighbour_call("set_restart_target_point"); }
void refresh_team_restart_positions() { note_neighbour_call("refresh_team_restart_positions"); }
void deal_restart_places(int, int) { note_neighbour_call("deal_restart_places"); }

bool free_kick_mode_active() {
  note_neighbour_call("free_kick_mode_active");
  return false;
}
bool player_enabled_for_drill(const MatchPlayer*) {
  note_neighbour_call("player_enabled_for_drill");
  return true;
}
void pick_restart_taker(int) { note_neighbour_call("pick_restart_taker"); }
