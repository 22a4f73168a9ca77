/*
 * Converts frame counts and speeds between 60 Hz and the running logic rate, and prepares players
 * and ball for a kick-off. apply_sim_rate fills the shared g_sim_rate; frames_for_sim_rate and
 * scale_by_sim_rate work from its motion_rate, and fill_scaled_frame_table caches the small
 * counts. reset_play_state refills that cache, numbers the player slots and then runs
 * setup_match_players, which derives team, role, speeds and ability values from the squad data.
 * The rate must be applied before the kick-off is prepared, or the cached counts belong to the old
 * rate.
 */
#include "match/core/match_output.h"
#include "match/core/sim_rate.h"

#include "match/actions/contest/shoulder_challenges.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/neighbour_calls.h"
#include "graphics/characters/motion_banks.h"
#include "match/core/figure_bodies.h"
#include "match/core/referee_model.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/player_appearance.h"
#include "match/core/goal_net.h"
#include "match/core/match_clock.h"
#include "match/core/match_stats.h"
#include "match/core/team_data.h"
#include "shell/game_main.h"


namespace {
constexpr float kOneSixtieth = 0.016666668f;
constexpr std::uint8_t kClockFps[2] = {60, 50};
}  // namespace

// The default table maps each count to itself, which fits the default motion_rate of 1. The motion
// table's base_rate is not reset here; apply_sim_rate writes it.
void reset_sim_rate() {
  g_sim_rate = SimRate{};
  g_scaled_frames = ScaledFrameTable{};
}

void set_sim_rate(int mode) {
  // The mode is stored as given, but only mode 1 selects 50 frames per second; every other value
  // runs at 60. The rates 30 and 15 need a direct call of apply_sim_rate with kind 2 or 3.
  g_sim_rate.sim_rate_mode = mode;
  apply_sim_rate(mode == 1 ? 1 : 0);
}

void apply_sim_rate(int kind) {
  std::uint8_t fps = 60;
  if (kind == 1) fps = 50;
  else if (kind == 2) fps = 30;
  else if (kind == 3) fps = 15;
  g_sim_rate.sim_fps = fps;
  // Length of one logic frame in 60 Hz frames: 1 at 60, 1.2 at 50, 2 at 30 and 4 at 15.
  g_sim_rate.motion_rate = 60.0f / static_cast<float>(fps);
  // The motion table's first entry: the step of every motion player.
  g_motion_table.base_rate = g_sim_rate.motion_rate;
  // These three do not vary with the rate; every kind gets the same values as the defaults of
  // SimRate.
  g_sim_rate.ball_constant_a = 4551266.0f;
  g_sim_rate.ball_constant_b = 1400000.0f;
  g_sim_rate.roll_constant = 160.0f;
  // About 256 at 60 frames per second and 213.3 at 50, so a speed divided by it gives a longer
  // step per frame when there are fewer frames.
  g_sim_rate.speed_divisor = static_cast<float>(fps) * kOneSixtieth * 256.0f;
}

int sim_rate_mode_value() { return g_sim_rate.sim_rate_mode; }

void set_clock_fps(int video_rate_mode) { g_sim_rate.clock_fps = kClockFps[video_rate_mode == 1 ? 1 : 0]; }

std::int32_t frames_for_sim_rate(std::int32_t n) {
  const float t = g_sim_rate.motion_rate;
  if (t == 1.0f) return n;
  // Adding half of t before dividing rounds a non-negative count to the nearest frame: at 50 Hz,
  // 20 becomes 20.6 / 1.2 = 17. At 15 Hz a count of 1 becomes 3 / 4 and so 0.
  return static_cast<std::int32_t>((t * 0.5f + static_cast<float>(n)) / t);
}

std::int32_t scale_by_sim_rate(std::int32_t n) {
  const float t = g_sim_rate.motion_rate;
  if (t == 1.0f) return n;
  // The opposite direction, from logic frames to 60 Hz frames, and cut off instead of rounded: at
  // 50 Hz, 7 gives 8.4 and so 8.
  return static_cast<std::int32_t>(static_cast<float>(n) * t);
}

std::int32_t scaled_frames(int n) {
  // The table holds the rate of its last fill, while counts outside 0..32 are worked out at the
  // current rate. After a change of rate the two agree again only once fill_scaled_frame_table has
  // run.
  if (n >= 0 && n < kScaledFrameEntries) return g_scaled_frames.entry[n];
  return frames_for_sim_rate(n);
}

void fill_scaled_frame_table() {
  for (int i = 0; i < kScaledFrameEntries; ++i) g_scaled_frames.entry[i] = static_cast<std::uint8_t>(frames_for_sim_rate(i));
}

void hide_referee() {
  MatchPlayer& ref = g_match_players.slots[0];
  if (MotionPlayer* mp = motion_player_of(ref)) {
    mp->active = 0;
    mp->model_visible = 0;
  }
  show_referee_model(false);
  ref.action_state = kRefereeActionState;
  ref.sub_state = kSubEntry;
}

void reset_play_state() {
  fill_scaled_frame_table();
  g_match_players.state.replay_playback = 0;
  // Read before the slots are renumbered and the teams reassigned below, since the owner is looked
  // up by id. The mask keeps the index within the two entries.
  const std::uint8_t holder_team = player_by_id(g_ball_play.ball_owner).team & 1;
  g_ball_play.out_of_possession[holder_team] = 0;
  g_ball_play.out_of_possession[holder_team ^ 1] = 1;
  hide_referee();
  // setup_match_players derives each team from p.id, so the ids have to be in place before it is
  // called.
  for (int i = 1; i < kMatchPlayerSlots; ++i) g_match_players.slots[i].id = static_cast<std::uint8_t>(i);
  setup_match_players();
  reset_hold_values();
  clear_state_history();
  g_ball.contact_part = kNoPlayer;
  clear_touch_history();
  // Only while period is 0 and neither side has scored; a kick-off after a goal or in a later
  // period keeps the attack set-up.
  if (g_match_frame.period == 0 && team_score(0, 0) == 0 && team_score(1, 0) == 0) {
    for (int team = 0; team < 2; ++team) reset_team_attack_setup(team);
  }
  for (int team = 0; team < 2; ++team) clear_tactic_switches(team);
  g_ball_play.frozen_landing_x = kNoPoint;
  g_ball_play.landing_point_x = kNoPoint;
  g_ball.visible = 1;
}

void setup_match_players() {
  refresh_player_fatigue();
  hide_referee();
  const std::uint8_t parity = g_match_frame.period_parity & 1;
  const std::uint32_t run_kind = g_match_frame.run_kind;
  const bool visibility_rule = (run_kind == 0 || run_kind == 4 || run_kind == 6) && g_match_settings.play_mode != kPlayModeReplayRun;
  for (int i = 0; i < 22; ++i) {
    MatchPlayer& p = g_match_players.slots[i + 1];
    MotionPlayer* mp = motion_player_of(p);
    if (mp) {
      end_motion_blend(mp);
      mp->active = 1;
    }
    const std::uint8_t side = static_cast<std::uint8_t>(i / kPlayersPerSide);
    // With odd parity the halves swap squads: slots 1 to 11 take the line-up of sheet 1. The
    // fields side and attack_angle follow the slot alone, so the direction of play of a slot stays
    // the same.
    const std::uint8_t column = side ^ parity;
    p.squad_slot = g_team_data.sheets[column].line_up[i % kPlayersPerSide];
    p.team = static_cast<std::uint8_t>(side_of_id(p.id) ^ parity);
    const SquadPlayer& sq = squad_player_of(p);
    p.player_key = sq.key;
    p.role = formation_role(p.team, i % kPlayersPerSide);
    p.side = side;
    p.attack_angle = static_cast<std::uint16_t>(side * kHalfTurn);

    // Uses the fatigue refreshed at the top of this method. A rescaled ability of 80 with fatigue
    // 5 gives 3 * (80 - 20) + 6160 = 6340.
    p.carry_top_speed = 3 * (static_cast<std::int32_t>(rescale_percent(squad_ability(sq, 2, 21), 40)) - 4 * p.fatigue) + 6160;
    const std::int32_t o = static_cast<std::int32_t>(rescale_percent(squad_ability(sq, 4, 7), 30));
    std::int32_t control = o * 80 + 24576;
    // The extra term is 0 at 95 (95 * 768 = 72960), so the curve has no jump there but climbs
    // faster above it: 95 gives 32176 and 100 gives 36416, which needs the unsigned 16-bit field.
    if (o > 95) control += o * 768 - 72960;
    p.control_value = static_cast<std::uint16_t>(control);
    p.tackle_limit = static_cast<std::int16_t>(16681 - 3 * static_cast<std::int32_t>(rescale_percent(squad_ability(sq, 0, 23), 20)));
    p.touch_value = static_cast<std::uint8_t>(rescale_percent(squad_ability(sq, 1, 0), 50));
    p.sharpness = static_cast<std::uint8_t>(rescale_percent(squad_ability(sq, 0, 16), 20));
    // A form of 2 is neutral; each step away from it moves the value by 5. An ability of 98 with
    // form 4 gives 108, which is capped at 100.
    std::int32_t form = static_cast<std::int32_t>(rescale_percent(squad_ability(sq, 0, 23), 20)) + 5 * sq.form - 10;
    if (form > 100) form = 100;
    p.form_value = static_cast<std::uint8_t>(form);
    charmodel_apply_body_shape(charmodel_of(p.motion_slot));
    take_figure_body(p.motion_slot);

    if (visibility_rule && mp) {
      if (sq.on_sheet || sq.blocked) {
        mp->model_visible = 1;
      } else {
        mp->model_visible = 0;
        p.x = kOffPitchX;
        p.z = kOffPitchZ;
      }
    }
    if (g_match_settings.play_mode == kPlayModeDrills && g_match_settings.drill_kind == 0 && mp) {
      if (sq.leading_flag) mp->model_visible = 0;
      // A figure that is shown but still stands at the parking place has no part in the drill, so
      // it is left without an action.
      if (mp->model_visible && p.x == kOffPitchX && p.z == kOffPitchZ) {
        p.action_state = kNoActionState;
        p.sub_state = kSubEntry;
      }
    }
  }
  record_lineup_in_statistics();
}

void refresh_player_fatigue() {
  const std::uint32_t max20 = static_cast<std::uint32_t>(frames_for_sim_rate(20));
  const std::uint32_t max30 = static_cast<std::uint32_t>(frames_for_sim_rate(30));
  for (int i = 1; i <= 22; ++i) {
    MatchPlayer& p = g_match_players.slots[i];
    const SquadPlayer& sq = squad_player_of(p);
    const std::uint32_t s = static_cast<std::uint32_t>(sq.stamina);
    // Fatigue starts below half of the maximum stamina. At 60 Hz with a maximum of 8000 the half
    // is 4000 and the steps are 200 and 133, so a stamina of 1000 gives fatigue 15 and
    // fatigue_fine 22.
    const std::int32_t h = static_cast<std::int32_t>(sq.max_stamina) / 2;
    const std::uint32_t hu = static_cast<std::uint32_t>(h);
    if (s == 0) {
      p.fatigue = static_cast<std::uint8_t>(max20);
      p.fatigue_fine = static_cast<std::uint8_t>(max30);
    } else if (s < hu) {
      // A maximum stamina below 2 x 20 would divide by zero; one step per
      // unit is the nearest sound reading.
      std::uint32_t d20 = hu / max20, d30 = hu / max30;
      if (d20 == 0) d20 = 1;
      if (d30 == 0) d30 = 1;
      p.fatigue = static_cast<std::uint8_t>((hu - s) / d20);
      p.fatigue_fine = static_cast<std::uint8_t>((hu - s) / d30);
    } else {
      p.fatigue = 0;
      p.fatigue_fine = 0;
    }
    p.top_speed = 12 * static_cast<std::int32_t>(rescale_percent(squad_ability(sq, 1, 14), 40)) - 16 * p.fatigue + 7542;
  }
}

void reset_player_fatigue() {
  for (int i = 1; i <= 22; ++i) {
    g_match_players.slots[i].fatigue = 0;
    // Not the 0 that refresh_player_fatigue stores for a rested player; the next refresh replaces
    // it. top_speed is left as it was.
    g_match_players.slots[i].fatigue_fine = 129;
  }
}

void set_player_role(MatchPlayer* player, std::uint8_t role) { player->role = role; }

std::uint8_t formation_role(int team, int position) {
  const SideMatchSetup& setup = g_team_data.setups[team & 1];
  return setup.roles[setup.formation % kFormationCount][position % kPlayersPerSide];
}

void take_formation_roles() {
  const std::uint8_t parity = g_match_frame.period_parity & 1;
  for (int id = 1; id <= 2 * kPlayersPerSide; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    // The team is worked out from id and parity, not read from p.team, so this also works before
    // setup_match_players has run.
    p.role = formation_role(side_of_id(static_cast<std::uint8_t>(id)) ^ parity, (id - 1) % kPlayersPerSide);
  }
}

void reset_period_counters() {
  clear_goal_net_state();
  // The budget grows with the period number: period 1 with 1000 frames left gives 2 * 1000 = 2000.
  match_output().replay_trigger_budget(static_cast<std::uint32_t>(g_match_frame.period + 1) * static_cast<std::uint32_t>(g_match_clock.frames_left));
}

void reset_replay_triggers() { match_output().clear_replay_triggers(); }

void request_logic_interval(int) { g_end_frame_hooks.logic_interval_request = 1; }

int start_period_of_mode_10() { return g_match_frame.mode10_start_period; }

void install_motion_class_callback() { set_motion_bank_loaded_hook(motion_bank_loaded_callback); }

void motion_bank_loaded_callback(int group) {
  // The four ranges join without a gap from 0 to 1433, and groups 0 and 1 share the first
  // argument, as do 2 and 3. Other group numbers change nothing.
  if (group == 0) apply_motion_class_words(0, 0, 540);
  else if (group == 1) apply_motion_class_words(0, 541, 1006);
  else if (group == 2) apply_motion_class_words(1, 1007, 1207);
  else if (group == 3) apply_motion_class_words(1, 1208, 1433);
}
