/*
 * Runs the penalty as a step machine whose current step sits on level 2 of the game-state stack.
 * The set-up picks the taker and places the ball and the players, the shared restart checks
 * follow, and then the taker's motion bank is asked for before the kick set-up hands over to the
 * live step. A model reload goes back through the placing and the bank, because the taker may have
 * changed. The flow record's two focus players change meaning on the way: offender and victim at
 * first, taker and opposing keeper at the kick.
 */
#include "match/setpieces/penalty.h"

#include <cmath>

#include "core/fade.h"
#include "graphics/characters/match_models.h"
#include "match/actions/kick/penalty_kick.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_shorthands.h"
#include "match/core/net_cloth.h"
#include "match/core/pitch.h"
#include "match/core/rule_event.h"
#include "match/core/team_data.h"
#include "match/motion/figure_collisions.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/core/sim_rate.h"
#include "match/setpieces/drill_parking.h"
#include "match/setpieces/free_kick.h"
#include "match/setpieces/referee_walk.h"
#include "match/setpieces/restart_places.h"
#include "match/setpieces/restart_positions.h"
#include "match/setpieces/restarts.h"
#include "match/setpieces/set_piece_frame.h"
#include "match/setpieces/set_piece_points.h"

using match_shorthands::side_sign;

namespace {

// These values are stored on the state stack. The numbers missing between 1 and 5 belong to the
// shared restart checks, which run ahead of this file's own switch.
enum : std::uint8_t {
  kStepSetUp = 0,
  kStepLeaving = 1,
  kStepMotionBank = 5,
  kStepBankWait = 6,
  kStepKickSetUp = 7,
  kStepLive = 8,
  kStepShortageHook = 9,
  kStepReload = 10,
  kStepReloadPlaces = 11,
  kStepLast = 11,
  kNoStep = 255,
};

constexpr std::uint8_t kJobPenalty = 6;
constexpr std::uint16_t kSubKeeperSetUp = 7;
constexpr std::uint16_t kSubPenaltyStart = 1;
// The keepers' place on their lines, and the players' lines outside the
// area (defending and taking side).
constexpr float kKeeperLineX = 13305.0f;
// The taking side's line is 80 units nearer the halfway line than the defenders' line.
constexpr float kAreaLineDefending = 9145.0f, kAreaLineTaking = 9065.0f;
// A bystander this deep in the keeper's half stands still (motion 0).
constexpr float kNearGoalX = 7961.0f;
constexpr int kFadeSpeed = 16;
// The keeper's set-up motions: kinds 54, 56, 55, 57.
constexpr int kKeeperSetUpKinds[] = {57, 54, 56, 55, 57};
// The bank is waited for at most this long (seconds); the penalty state has
// its moves without it.

float sign_pos(float v) { return v < 0.0f ? -1.0f : 1.0f; }

// Repeats from the top on each call until the fade request succeeds, so nothing is moved while the
// picture can still be seen. Up to the choice of the taker, restart_taker still holds the offender
// and restart_second the fouled player. Both must be read before they are overwritten.
void set_up() {
  MatchFlowValues& f = g_match_flow;
  if (!request_screen_fade(kFadeKindOut, kFadeSpeed)) return;
  if (stop_set_up_for_short_side(kStepShortageHook)) return;
  reset_remembered_takers();
  set_free_kick_mode(0);
  f.restart_kind = kRestartKindPenalty;
  prepare_restart();
  // A sent-off offender leaves the pitch.
  if (is_player_id(f.restart_taker)) {
    MatchPlayer& o = player_by_id(f.restart_taker);
    if (!squad_player_of(o).on_sheet) {
      o.kick_state_byte = 0;
      if (MotionPlayer* mp = motion_player_of(o)) {
        mp->active = 0;
        mp->model_visible = 0;
      }
    }
  }
  match_output().hud_kick_distance(0);
  // The taker comes from the fouled team.
  const std::uint8_t offender = is_player_id(f.restart_taker) ? f.restart_taker : 1;
  // With no valid victim the first player of the side opposing the offender stands in, so the
  // taker still comes from the right team.
  const std::uint8_t victim =
      is_player_id(f.restart_second) ? f.restart_second : first_id_of_side(side_of_id(offender) ^ 1);
  save_possession_of_team(player_by_id(victim).team);
  f.restart_taker = pick_set_piece_taker(victim);
  f.restart_second = kNoPlayer;
  referee_restart_setup(1);
  advance_match_clock(12);
  float bx = 0.0f, bz = 0.0f;
  // The spot depends on the end the taker attacks, so it is asked for after restart_taker has been
  // replaced.
  restart_position(bx, bz, f.restart_taker);
  place_ball_at_rest(bx, bz);
  place_players_for_penalty();
  refresh_players_job(kJobPenalty);
  request_net_reset();
  set_game_state(2, kStepLeaving);
}

// Stores the kick style before asking for the bank key. A key of 0 means there is no bank to load,
// and the waiting step is skipped.
void motion_bank_step() {
  MatchPlayer* t = restart_taker_or_null();
  if (!t) return;
  set_penalty_kick_style(t);
  const std::uint16_t key = restart_motion_key(t->id);
  g_restart_wait.frames = 0;
  if (key != 0) {
    load_extra_motion_bank(key);
    set_game_state(2, kStepBankWait);
  } else {
    set_game_state(2, kStepKickSetUp);
  }
}

// Puts everybody into the bystander state first and then overrides the taker's state, so the loop
// has to come before the taker's lines. It also names the opposing keeper as second focus player,
// which is how the bystander state recognises him.
void kick_set_up() {
  MatchFlowValues& f = g_match_flow;
  SetPieceFrame& sf = g_set_piece_frame;
  MatchPlayer* tp = restart_taker_or_null();
  if (!tp) return;
  MatchPlayer& t = *tp;
  clear_rule_event();
  g_ball_play.ball_owner = 0;
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if (!player_squad_ok(&p)) continue;
    if (p.action_state != kActParked) {
      if (MotionPlayer* mp = motion_player_of(p)) {
        set_motion(mp, kStandingMotion, 0);
        end_motion_blend(mp);
      }
      stand_at_target(p);
    }
    p.action_state = kActPenaltyBystander;
    p.sub_state = kSubEntry;
  }
  float bx = 0.0f, bz = 0.0f;
  restart_position(bx, bz, t.id);
  // The taker aims at the goal his side attacks (the guide direction, +x,
  // would put side 1's taker on the wrong side of the ball).
  const std::uint16_t aim = angle_to_point(bx, bz, side_sign(t.side) * kGoalLineX, 0.0f);
  place_ball_at_rest(bx, bz);
  g_ball.m.direction = aim;
  t.action_param_d = aim;
  if (MotionPlayer* mp = motion_player_of(t)) mp->mirror = static_cast<std::uint8_t>(squad_player_of(t).foot & 1);
  place_taker_at_ball(&t, aim);
  g_active_player_pair[t.side & 1].active = t.id;
  t.kick_state_byte = 0;
  t.action_state = kActPenaltyKick;
  t.sub_state = kSubPenaltyStart;
  const std::uint8_t keeper = first_id_of_side((t.side & 1) ^ 1);
  f.restart_second = keeper;
  g_active_player_pair[(t.side & 1) ^ 1].active = keeper;
  // On the first pass the controlled players are chosen and their rows saved. If the kick set-up
  // runs again with restart_set already 1, the saved rows are put back instead of being chosen
  // anew.
  if (!sf.restart_set) {
    update_controlled_players(player_enabled_for_drill(&player_by_id(keeper)) ? &player_by_id(keeper) : &t, 7);
    save_controller_rows();
  } else {
    restore_rows_after_set_piece();
  }
  sf.restart_set = 1;
  match_output().referee_cue(kRefereeCueSetUp);
  match_output().hud_show_refresh();
  restart_camera();
  // The camera's ready cue: the taker may start his run-up.
  g_penalty_kick.release_cue = 1;
  g_set_piece_points.aim_x = kNoPoint;
  g_restart_wait.situation_frames = 0;
  match_output().hud_show(1);
  set_game_state(2, kStepLive);
  release_pad_players_at_restart();
}
}  // namespace

void set_penalty_kick_style(MatchPlayer* player) {
  // Takes three bits of the first ability value, starting at bit 5, which gives 0..7. For example
  // 0xB4 shifted right by 5 gives 5.
  player->action_param_a = static_cast<std::int32_t>((squad_player_of(*player).ability[0] >> 5) & 7u);
}

// Starts from the player's formation place, blends it with the penalty spot by side and role, and
// then corrects the result in three passes: out of the area, out of the circle round the spot, and
// away from the middle. The order matters, since each pass tests the place left by the one before.
void penalty_target_for_player(MatchPlayer* player) {
  MatchPlayer& p = *player;
  float sx = 0.0f, sz = 0.0f;
  const std::uint8_t t = g_match_flow.restart_taker;
  if (is_player_id(t)) restart_position(sx, sz, t);
  // s is the sign of the end where the penalty is taken; a side whose attacking sign equals it is
  // the taking side.
  const float s = sx > 0.0f ? 1.0f : -1.0f;
  const bool taking = side_sign(p.side) == s;
  float bx = 0.0f, bz = 0.0f;
  formation_place(&p, bx, bz);
  float x = bx, z = bz;
  if (taking) {
    if (p.role >= 22) {
      x = blend_tenths(bx, sx, 9.0f);
      z = blend_tenths(bz, sz, 5.0f);
    } else if (p.role < 8) {
      x = blend_tenths(bx, sx, 2.0f);
      // Low roles of the taking side stay at or behind the halfway line: a place beyond it in
      // their attacking direction becomes x = 0.
      if (side_sign(p.side) * x > 0.0f) x = 0.0f;
    } else {
      x = blend_tenths(bx, sx, 4.0f);
    }
  } else {
    x = blend_tenths(bx, sx, p.role < 24 ? 2.0f : 1.0f);
    z = bz / 2.0f;
  }
  // A place inside the area's width and depth moves out to the side's line at the penalty end. A
  // taking player goes to 9065 when the spot has positive x and to -9065 otherwise.
  if (std::fabs(z) < kBoxHalfWidth && std::fabs(x) >= kBoxLineX) x = (taking ? kAreaLineTaking : kAreaLineDefending) * s;
  const float dx = x - sx, dz = z - sz;
  // 6350400 is 2520 squared. A place 2000 from the spot gives 4000000, which is below it, so the
  // player is moved out to 2504 along the same bearing.
  if (dx * dx + dz * dz < 6350400.0f) {
    const std::uint16_t a = angle_to_point(sx, sz, x, z);
    x = sx + static_cast<float>(dir_step_x(a, 2504));
    z = sz + static_cast<float>(dir_step_z(a, 2504));
  }
  // Places less than 2344 from the centre line are drawn sideways toward that distance on their
  // own side; z = 0 counts as the positive side.
  if (std::fabs(z) < 2344.0f) z = blend_tenths(z, 2344.0f * sign_pos(z), 8.0f);
  store_place_target(&p, x, z);
}

// Stores a target and a starting action state for both sides' players who pass the squad check.
// The records are not moved here; the kick set-up later stands them at these targets.
void place_players_for_penalty() {
  for (int side = 0; side < 2; ++side) {
    const int first = first_id_of_side(side);
    for (int id = first; id < first + kPlayersPerSide; ++id) {
      MatchPlayer& p = g_match_players.slots[id];
      if (!player_squad_ok(&p)) continue;
      set_player_job(&p, kJobPenalty);
      // This lasts for an active player the drill leaves out: he keeps his present spot. For the
      // others the target is replaced below.
      if (player_is_active(&p)) store_place_target(&p, p.x, p.z);
      if (!player_enabled_for_drill(&p)) continue;
      if (is_keeper_id(p.id)) {
        store_place_target(&p, -side_sign(p.side) * kKeeperLineX, 0.0f);
        p.action_state = kActKeeperPosition;
      } else if (p.id == g_match_flow.restart_taker) {
        float sx = 0.0f, sz = 0.0f;
        restart_position(sx, sz, p.id);
        // The taker waits 256 units behind the ball as seen from the goal he attacks: at sx - 256
        // for side sign +1 and sx + 256 for -1.
        store_place_target(&p, sx - side_sign(p.side) * 256.0f, sz);
        p.action_state = kActStand;
      } else {
        penalty_target_for_player(&p);
        p.action_state = kActStand;
      }
      p.sub_state = kSubEntry;
    }
  }
  // Both passes come after the loop, when every target has been stored.
  keep_clear_of_restart_spot();
  resolve_player_collisions();
}

// Does its choosing once, on the entry sub-state. The taker is left alone, the keeper gets a
// set-up motion that keeps running in its own sub-state, and everyone else turns to the ball and
// passes on to the move-to-target state.
void penalty_bystander_state(MatchPlayer* player) {
  MatchPlayer& p = *player;
  MotionPlayer* mp = motion_player_of(p);
  if (p.sub_state == kSubKeeperSetUp) {
    if (mp) wrap_motion_end(mp);
    player_motion_step(&p);
    return;
  }
  if (p.sub_state != kSubEntry) return;
  const std::uint8_t taker = g_match_flow.restart_taker;
  const std::uint8_t keeper = g_match_flow.restart_second;
  if (p.id == taker) return;
  if (p.id == keeper) {
    // Kind 57 fills two of the five table entries, so it comes up twice as often as each other
    // kind. The clamp keeps the index inside the table.
    const std::uint16_t id = motion_for_kind(kKeeperSetUpKinds[std::min(match_random_below(5), 4)]);
    if (mp && id != kNoPackMotion) set_motion(mp, id, 0);
    p.speed = 0;
    p.facing = p.move_angle = 0;
    p.sub_state = kSubKeeperSetUp;
    return;
  }
  const float ks = is_player_id(keeper) ? side_sign(player_by_id(keeper).side) : 1.0f;
  if (mp) {
    // Multiplying by the keeper's side sign makes one test serve both ends: x = -8000 with sign +1
    // and x = 8000 with sign -1 both give -8000 and select motion 0.
    set_motion(mp, p.x * ks <= -kNearGoalX ? 0 : kStandingMotion, 0);
    set_motion_speed(mp, 100 + match_random_spread(8));
  }
  p.speed = 0;
  p.facing = p.move_angle = angle_to_point(p.x, p.z, g_ball.m.x, g_ball.m.z);
  p.action_state = kActMoveToTarget;
  p.sub_state = kSubEntry;
}

// Each call first keeps possession with the taker's team, then offers the step to the shared
// checks. When they take it, the switch is not reached that frame.
void situation_24_update() {
  keep_taker_team_in_possession(get_game_state(2));
  const std::uint8_t step = restart_step_up_to(kStepLast);
  if (run_restart_check_steps(step, {kNoStep, kStepShortageHook, kStepLeaving, kStepReload})) return;
  switch (step) {
    case kStepSetUp: set_up(); return;
    case kStepMotionBank: motion_bank_step(); return;
    case kStepBankWait:
      if (motion_bank_wait_over(extra_motion_bank_ready()))
        set_game_state(2, kStepKickSetUp);
      return;
    case kStepKickSetUp: kick_set_up(); return;
    case kStepLive: set_piece_live_step(); return;
    case kStepReload:
    case kStepReloadPlaces:
      if (!restart_reload_step()) return;
      // The old taker may have been replaced during the checks, so one is picked again from his
      // team. The places follow, and the motion bank step runs again for the new man.
      if (MatchPlayer* t = restart_taker_or_null()) g_match_flow.restart_taker = pick_set_piece_taker(t->id);
      place_players_for_penalty();
      set_game_state(2, kStepMotionBank);
      return;
    default: return;
  }
}
