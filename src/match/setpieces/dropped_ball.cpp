/*
 * Plays the referee's restart, from choosing the two men to the moment the ball is let go.
 * situation_28_update works through the steps: set_up names the taker and gives out the places,
 * motion_bank_step asks for the motions, and take_set_up stands everyone in position. From then on
 * referee_restart_state drives the two men, and the taker's press passes control to the referee or
 * straight to open play. restart_taker and restart_second in g_match_flow carry the pair between
 * these stages, so the taker has to be chosen before anyone is placed.
 */
#include "match/setpieces/dropped_ball.h"

#include "graphics/characters/match_models.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/tactics/team_tactics.h"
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
#include "match/core/mode5_queries.h"
#include "match/core/net_cloth.h"
#include "match/core/pitch_condition.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/setpieces/drill_parking.h"
#include "match/setpieces/free_kick.h"
#include "match/setpieces/referee_walk.h"
#include "match/setpieces/restarts.h"
#include "match/setpieces/set_piece_frame.h"
#include "match/setpieces/set_piece_points.h"

namespace {

// Steps 2 to 4 have no names here because run_restart_check_steps deals with them before the
// switch is reached.
enum : std::uint8_t {
  kStepSetUp = 0,
  kStepLeaving = 1,
  kStepMotionBank = 5,
  kStepBankWait = 6,
  kStepReload = 7,
  kStepReloadPlaces = 8,
  kStepLive = 9,
  kStepShortageHook = 10,
  kStepLast = 10,
  kNoStep = 255,
};

constexpr std::uint8_t kJobFreeKick = 2;
constexpr std::int32_t kClockAdvance = 20;
// The referee's sub-state that drops the ball (referee_walk.cpp).
constexpr std::uint16_t kRefereeSubDropBall = 53;
// Any of the kick buttons tells the referee to drop the ball; a taker who
// waits 1.5 s has the first of them pressed for him.
constexpr std::int32_t kKickButtons = 0xF000;
constexpr std::int32_t kAutoPress = 0x4000;
// The referee's bank is waited for at most this long (seconds); he drops
// the ball without his own motion after that.
// The ScaledFrameTable entry the ball's free clock starts from once dropped.
constexpr int kDropClockEntry = 19;

// Slot 0 holds the referee; the players fill slots 1 to 22.
MatchPlayer& referee() { return g_match_players.slots[0]; }

void stand_for_restart(MatchPlayer& p, float x, float z) {
  if (MotionPlayer* mp = motion_player_of(p)) {
    set_motion(mp, kStandingMotion, 0);
    end_motion_blend(mp);
  }
  // The place target is set along with the position, so the man has no distance left to walk.
  p.x = p.target_x = x;
  p.z = p.target_z = z;
  p.y = 0.0f;
  p.speed = 0;
  p.facing = p.move_angle = p.attack_angle;
}

void set_up() {
  MatchFlowValues& f = g_match_flow;
  // Comes first: when it returns true, nothing below has been touched.
  if (stop_set_up_for_short_side(kStepShortageHook)) return;
  f.restart_kind = kRestartKindReferee;
  prepare_restart();
  request_net_reset();
  advance_match_clock(kClockAdvance);
  // Must come before the placing, which reads restart_taker to learn which side takes the restart.
  f.restart_taker = choose_situation28_taker();
  f.restart_second = kNoPlayer;
  place_players_for_free_kick();
  refresh_players_job(kJobFreeKick);
  g_restart_wait.situation_frames = 0;
  match_output().hud_fade_end();
  set_game_state(2, kStepLeaving);
}

void motion_bank_step() {
  if (!g_set_piece_frame.restart_set) stop_restart_walks();
  // The referee's bank: the same set whoever takes the restart.
  const std::uint8_t t = g_match_flow.restart_taker;
  // Without a valid taker the key is 0 and no bank is requested, but the step still moves on to
  // the wait.
  const std::uint16_t key = is_player_id(t) ? restart_motion_key(t) : 0;
  if (key != 0) load_extra_motion_bank(key);
  set_match_overlays(0);
  g_restart_wait.frames = 0;
  set_game_state(2, kStepBankWait);
}

void take_set_up() {
  MatchFlowValues& f = g_match_flow;
  MatchPlayer* tp = restart_taker_or_null();
  if (!tp) {
    // Nobody left to take it: play goes on from where the ball lies.
    begin_restart();
    return;
  }
  MatchPlayer& t = *tp;
  // 1.
  set_match_overlays(1);
  clear_rule_event();
  g_ball_play.ball_owner = 0;
  float bx = 0.0f, bz = 0.0f;
  // The ball is put down before the loop because each man placed there is turned toward bx, bz.
  restart_position(bx, bz, t.id);
  place_ball_at_rest(bx, bz);
  referee_restart_setup(1);
  // 2, 3. Everyone at his place, facing the ball.
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if (!player_squad_ok(&p)) continue;
    MotionPlayer* mp = motion_player_of(p);
    if (mp) end_motion_blend(mp);
    // A parked man the drill still leaves out keeps his place and state; the rest are released to
    // their targets.
    if (p.action_state == kActParked && !player_enabled_for_drill(&p)) continue;
    if (mp) set_motion(mp, kStandingMotion, 0);
    stand_at_target(p);
    p.action_state = kActMoveToTarget;
    p.sub_state = kSubEntry;
    if (mp) end_motion_blend(mp);
    p.facing = p.move_angle = angle_to_point(p.x, p.z, bx, bz);
  }
  // 4. The opponent who stands off: the first of his side's pressing pair.
  const int side = t.side & 1, other = side ^ 1;
  g_active_player_pair[side].active = t.id;
  set_pressing_pair_to_point(other, bx, bz);
  // Read after set_pressing_pair_to_point has worked the pair out for this spot. An id from the
  // wrong side counts as nobody, and the restart then goes on without a second man.
  std::uint8_t o_id = g_team_positions.pressing_pair[other][0];
  if (!is_player_id(o_id) || side_of_id(o_id) != other) o_id = kNoPlayer;
  g_active_player_pair[other].active = o_id;
  // 5. The taker, on the side of his own goal.
  const std::uint16_t toward_own_goal = is_player_id(o_id) ? player_by_id(o_id).attack_angle
                                                           : static_cast<std::uint16_t>(t.attack_angle + 0x8000);
  // The opponent's attacking direction is the way to the taker's own goal. With no opponent, the
  // taker's own angle is turned by half a circle, wrapping in 16 bits: 0xC000 + 0x8000 gives
  // 0x4000. This overrides the place the loop gave him.
  stand_for_restart(t, bx + static_cast<float>(dir_step_x(toward_own_goal, kDroppedBallTakerGap)),
                    bz + static_cast<float>(dir_step_z(toward_own_goal, kDroppedBallTakerGap)));
  t.action_state = kActRefereeRestart;
  t.sub_state = kDroppedBallSubTaker;
  // Cleared before the taker is recorded, so that touches from earlier play do not stay in the
  // history.
  clear_touch_history();
  record_ball_touch(t.id);
  // 6. The opponent, toward the goal the taker attacks.
  f.restart_second = o_id;
  if (is_player_id(o_id)) {
    MatchPlayer& o = player_by_id(o_id);
    stand_for_restart(o, bx + static_cast<float>(dir_step_x(t.attack_angle, kDroppedBallOpponentGap)),
                      bz + static_cast<float>(dir_step_z(t.attack_angle, kDroppedBallOpponentGap)));
    o.action_state = kActRefereeRestart;
    o.sub_state = kDroppedBallSubWaiting;
  }
  // 7.
  take_restart_controller_rows(&t);
  // 8.
  restart_camera();
  g_set_piece_points.aim_x = kNoPoint;
  g_restart_wait.situation_frames = 0;
  match_output().hud_show_refresh();
  set_game_state(2, kStepLive);
  release_pad_players_at_restart();
  save_ball_position_marks();
}

void step_motion(MatchPlayer& p) {
  if (MotionPlayer* mp = motion_player_of(p)) wrap_motion_end(mp);
  player_motion_step(&p);
}

// The taker before his press.
void taker_waits(MatchPlayer& p) {
  step_motion(p);
  load_player_pad_input(&p);
  g_restart_wait.situation_frames += 1;
  expire_input_prompt(&p);
  // At 60 frames a second the limit is 90, so the 91st counted frame makes the press. In drill
  // kind 0 it is made on the first frame. It overwrites the pad input loaded above, so it has to
  // come after that load.
  const std::int32_t fps = g_sim_rate.sim_fps;
  if (g_restart_wait.situation_frames > fps * 3 / 2 || mode5_kind0())
    p.new_press_bits = kAutoPress;
  if ((p.new_press_bits & kKickButtons) == 0) return;
  g_match_frame.replay_record = 1;
  g_match_flow.restart_kind = kRestartKindTaken;
  // Leaving the taker sub-state ensures that the press is handled once; from here he waits like
  // his opponent.
  p.sub_state = kDroppedBallSubWaiting;
  MatchPlayer& r = referee();
  if (MotionPlayer* mp = motion_player_of(r); mp && mp->active) {
    mp->rate = g_motion_table.base_rate;
    // With an active referee the ball is not released here. His own sub-state does that, at the
    // base motion rate.
    r.sub_state = kRefereeSubDropBall;
    return;
  }
  // A match without a referee on the pitch: the ball is the taker's at once.
  g_ball_play.ball_owner = p.id;
  begin_restart();
  g_set_piece_frame.snapshot_ready = 1;
  g_loose_ball.frames_since_touch = static_cast<float>(scaled_frames(kDropClockEntry));
}
}  // namespace

std::uint8_t choose_situation28_taker() {
  // A spot exactly on the halfway line, x = 0, goes to side 1.
  const int side = g_match_flow.restart_x < 0.0f ? 0 : 1;
  // Counting down makes the side's first id the last resort.
  for (int id = last_id_of_side(side); id >= first_id_of_side(side); --id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if (player_is_active(&p)) return static_cast<std::uint8_t>(id);
  }
  return kNoPlayer;
}

void referee_restart_state(MatchPlayer* player) {
  MatchPlayer& p = *player;
  switch (p.sub_state) {
    case kDroppedBallSubTaker: taker_waits(p); return;
    case kDroppedBallSubWaiting:
      step_motion(p);
      // Both men keep stepping their motion until level 1 of the state stack shows open play, then
      // leave this state together with the ball running.
      if (get_game_state(1) == kSituationOpenPlay) {
        if (MotionPlayer* mp = motion_player_of(p)) end_motion_blend(mp);
        p.action_state = kActRunWithBall;
        p.sub_state = kSubEntry;
      }
      return;
    default: return;
  }
}

void situation_28_update() {
  const std::uint8_t step = restart_step_up_to(kStepLast);
  // A true result means a check step has used up this frame, so the switch must not run as well.
  if (run_restart_check_steps(step, {kNoStep, kStepShortageHook, kStepLeaving, kStepReload})) return;
  switch (step) {
    case kStepSetUp: set_up(); return;
    case kStepMotionBank: motion_bank_step(); return;
    case kStepBankWait:
      if (motion_bank_wait_over(extra_motion_bank_ready()))
        take_set_up();
      return;
    case kStepLive: set_piece_live_step(); return;
    case kStepReload:
    case kStepReloadPlaces:
      // Stays here until the reload reports that it is done. The way back leads through the bank
      // request, not straight to the take set-up, so the motions are asked for again.
      if (!restart_reload_step()) return;
      place_players_for_free_kick();
      set_game_state(2, kStepMotionBank);
      return;
    default: return;
  }
}
