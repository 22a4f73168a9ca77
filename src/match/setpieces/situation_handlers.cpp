#include "match/setpieces/situation_handlers.h"

#include "match/setpieces/restart_places.h"
#include "match/setpieces/restart_situations.h"

#include "match/core/active_player_pair.h"
#include "match/actions/all_players.h"
#include "match/ai/team_positions.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_scores.h"
#include "match/core/match_setup.h"
#include "match/core/pitch.h"
#include "match/core/neighbour_calls.h"
#include "match/core/restarts.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_player.h"
#include "graphics/characters/model_instance.h"
#include "match/core/team_data.h"
#include "presentation/match_display.h"
#include "core/fade.h"
#include "sound/sound_commands.h"

namespace {
constexpr std::uint8_t kRestartKindKickOff = 6;
constexpr std::uint8_t kRestartKindTaken = 8;
// The kick-off steps of level 2.
constexpr std::uint8_t kStepSetUp = 10;
constexpr std::uint8_t kStepFadeIn = 14;
constexpr std::uint8_t kStepWhistle = 15;
constexpr std::uint8_t kStepRunning = 16;
constexpr int kKickOffSetUpCamera = 1;
// Every player's guide direction is the +x direction.
constexpr std::uint16_t kGuideDirection = 0;
constexpr std::uint16_t kKickOffKickTurn = 0x3800;
constexpr std::int32_t kKickOffKickPower = 5120;
constexpr std::int32_t kTakeBits = 0xF000;
constexpr std::int32_t kShortPassPress = 0x4000;
constexpr std::uint8_t kBallStateKickOff = 12;
constexpr int kKickSoundCue = 3;
constexpr int kWhistleCue = 0;
constexpr int kCrowdCueReset = 12;
constexpr float kTakerX = -70.2232f, kTakerZ = 64.0f;
constexpr float kPartnerZ = -311.75f;

bool model_active(const MatchPlayer& p) {
  const MotionPlayer* mp = motion_player_of(p);
  return mp && mp->active;
}

bool drill_kind_0() { return g_match_settings.play_mode == kPlayModeDrills && g_match_settings.drill_kind == 0; }

// The taker and his partner: the first two active ids of the kicking side
// in kick-off order. They stand at the centre spot facing the guide
// direction; the taker becomes the ball owner.
void place_kick_off_pair() {
  MatchFlowValues& f = g_match_flow;
  const int side = g_ball_play.ball_owner >= kKeeperIdSide1 ? 1 : 0;
  std::uint8_t ids[kPlayersPerSide];
  for (int i = 0; i < kPlayersPerSide; ++i) ids[i] = static_cast<std::uint8_t>(first_id_of_side(side) + i);
  sort_side_for_kick_off(ids);
  f.restart_taker = kNoPlayer;
  f.restart_second = kNoPlayer;
  for (std::uint8_t id : ids) {
    if (!model_active(player_by_id(id))) continue;
    if (f.restart_taker == kNoPlayer) f.restart_taker = id;
    else if (f.restart_second == kNoPlayer) f.restart_second = id;
  }
  const float sign = side == 0 ? 1.0f : -1.0f;
  if (is_player_id(f.restart_taker)) {
    MatchPlayer& t = player_by_id(f.restart_taker);
    t.x = kTakerX * sign;
    t.z = kTakerZ * sign;
    t.move_angle = kGuideDirection;
    t.facing = static_cast<std::uint16_t>(kGuideDirection + 0x2000);
    g_ball_play.ball_owner = t.id;
  }
  if (is_player_id(f.restart_second)) {
    MatchPlayer& q = player_by_id(f.restart_second);
    q.x = 0.0f;
    q.z = kPartnerZ * sign;
    q.facing = q.move_angle = static_cast<std::uint16_t>(kGuideDirection - 0x3000);
  }
  for (std::uint8_t id : {f.restart_taker, f.restart_second}) {
    if (!is_player_id(id)) continue;
    MatchPlayer& p = player_by_id(id);
    p.y = 0.0f;
    p.target_x = p.x;
    p.target_z = p.z;
    p.speed = 0;
  }
}

void kick_off_set_up() {
  set_model_rendering(1);
  set_kickoff_positions();
  place_kick_off_pair();
  place_ball_at_rest(0.0f, 0.0f);
  fx_goal_defaults();
  refresh_controller_rows();
  set_camera_kind(kKickOffSetUpCamera);
  hud_request_show(1);
}

void whistle_and_go() {
  g_restart_wait.situation_frames = 0;
  restart_camera();
  clear_rule_event();
  if (!(g_match_settings.play_mode == kPlayModeDrills && g_match_settings.drill_kind == 1)) {
    play_referee_cue(kWhistleCue);
    play_match_sound_cue(kCrowdCueReset);
  }
  hud_request_show(match_run_kind() != 4 ? 1 : 0);
}

// The taker's wait and kick: a computer-driven taker (or one no controller
// row drives) kicks off 1.5 seconds after the whistle, a pad-driven one on
// a button press. The kick puts the ball into play: the minutes by
// position are recorded and the restart ends.
void kick_off_taker_step() {
  const std::uint8_t taker = g_match_flow.restart_taker;
  if (!is_player_id(taker)) return;
  MatchPlayer& t = player_by_id(taker);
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
  set_ball_state(kBallStateKickOff);
  if (is_player_id(g_match_flow.restart_second)) update_controlled_players(&player_by_id(g_match_flow.restart_second), 1);
  play_match_sound_cue(kKickSoundCue);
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
      hud_request_show_refresh();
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

// Until the set-piece handlers exist, open play runs the controlled-player
// switching, the all-players update, the ball update and the referee's rule
// checks; the kick-off runs its own handler; the free kicks, throw-ins,
// corners and goal kicks run the shared restart frame; the drill situations
// do nothing.
void run_play_situation(std::uint8_t situation) {
  note_neighbour_call("run_play_situation");
  if (situation == kSituationKickOff) {
    situation_0_update();
    return;
  }
  if (situation != kSituationOpenPlay) {
    run_restart_situation(situation);
    return;
  }
  auto_switch_players();
  update_all_players();
  update_ball();
  referee_rule_checks();
}

// Until the kick-off's own placement rules are built, each player stands at
// his formation place of the side's current set, folded into his own half:
// the depth grid (0..48 from his own goal line) spans the half, the width
// grid (0..104, 52 the middle) the pitch's width.
void set_kickoff_positions() {
  note_neighbour_call("set_kickoff_positions");
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    formation_place(&p, p.x, p.z);
    p.y = 0.0f;
    p.target_x = p.x;
    p.target_z = p.z;
    p.speed = 0;
    p.facing = p.move_angle = p.attack_angle;
  }
}

bool mode5_period_end_rule() { return false; }
std::uint8_t choose_throw_in_taker(int side) {
  const std::uint8_t active = active_player_of_side(side);
  return active != 255 ? active : static_cast<std::uint8_t>(side == 0 ? 2 : 13);
}
std::uint8_t choose_first_restart_player(std::uint8_t) { return 1; }

void set_restart_target_point(MatchPlayer*, int) { note_neighbour_call("set_restart_target_point"); }
void referee_restart_placement() { note_neighbour_call("referee_restart_placement"); }
void refresh_team_restart_positions() { note_neighbour_call("refresh_team_restart_positions"); }
void deal_restart_places(int, int) { note_neighbour_call("deal_restart_places"); }

bool free_kick_mode_active() { return false; }
bool player_enabled_for_drill(const MatchPlayer*) { return true; }
void pick_restart_taker(int) { note_neighbour_call("pick_restart_taker"); }
