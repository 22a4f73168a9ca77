/*
 * Runs a goal kick on two levels. situation_9_update steps the match through set-up, waiting, the
 * walk-in, placing the ball and live play, while goal_kick_state runs a single player's part,
 * either at the ball or waiting. The levels meet in take_set_up, which puts the taker into the
 * goal-kick state either standing at the ball or first setting it down, and in strike_long, which
 * resumes open play. Between them they share the restart record (taker, second player, spot, kind)
 * and the taker's action parameters: b picks the opening and d holds the kick's direction. The
 * taker and the pressing pairs must be settled before the taker is prepared and placed.
 */
#include "match/setpieces/goal_kick.h"

#include <cmath>

#include "core/fade.h"
#include "match/actions/off_ball/track_defender.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/pressing_pairs.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_setup.h"
#include "match/core/pitch.h"
#include "match/core/play_modes.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/keeper/keeper_states.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/setpieces/drill_parking.h"
#include "match/setpieces/referee_walk.h"
#include "match/setpieces/restart_places.h"
#include "match/setpieces/restart_walk_fields.h"
#include "match/setpieces/restarts.h"
#include "match/setpieces/set_piece_frame.h"
#include "match/setpieces/set_piece_kick.h"
#include "match/setpieces/set_piece_resume.h"

namespace {

// The numbers are not the running order: set-up (0) goes to the wait (3), and later the taker's
// preparation (11) leads to the fast-forward (12), the placing (1) and live play (2).
enum : std::uint8_t {
  kStepSetUp = 0,
  kStepTakeSetUp = 1,
  kStepLive = 2,
  kStepWait = 3,
  kStepFade = 4,
  kStepShortage = 5,
  kStepShortageHook = 6,
  kStepLeaving = 7,
  kStepInjury = 10,
  kStepTakerPreparation = 11,
  kStepFastForward = 12,
  kStepReload = 13,
};

// A taker with the ball in his hands goes 3, 1, 2; one who starts at the ball goes 1, 2. A short
// kick leaves this set from 1, because it carries on in the free-kick action state.
enum : std::uint16_t { kSubWait = 0, kSubAtBall = 1, kSubLongKick = 2, kSubSetDown = 3 };

constexpr std::uint8_t kJobGoalKick = 4;
// A team-mate must be out of the penalty area, an opponent this far from
// the goal line.
constexpr float kTeamMateLine = -kBoxLineX;
constexpr float kOpponentLine = -7705.0f;
// The first ball's point: toward the touch line on the spot's side.
constexpr float kFirstBallX = 12057.0f;
constexpr std::int32_t kMinimumFastForwardSeconds = 2;
// The last player on the ball playing this lead motion after the whistle
// brings on the goal kick's cut-scene.
constexpr std::uint16_t kSceneLead = 1187;
// Angles use the full 16 bits, with 0x8000 as half a turn, so 4096 is 22.5 degrees and one
// steering step of 128 is about 0.7 degrees.
constexpr std::uint32_t kSteerLimit = 4096;
constexpr std::int32_t kSteerStep = 128;
constexpr std::uint32_t kLongButton = 0x2000;
constexpr std::uint32_t kShortButton = 0x4000;
// Squared, because it is compared with a squared distance: the second player counts as free when
// the nearest opponent is more than 1024 units away.
constexpr std::uint32_t kShortPassClearance = 1024u * 1024u;
// Motion kinds of the goal-kick pack.
constexpr int kKindLongKick = 25;
constexpr int kKindSetDown = 26;
constexpr int kKindShortKick = 28;
constexpr int kKindStand = 15;
// The long kick: its speed, loft and the spin the ball takes.
constexpr std::int32_t kLongSpeed = 0x7200;
constexpr std::int32_t kLongLoft = 56;
// A long kick that has not met its contact frame within this many frames
// (at 60 Hz) is struck at once.
constexpr std::int32_t kLongKickCap = 90;
constexpr std::uint8_t kPassEventKind = 10;
// Ability words of the kick's power and accuracy (7-bit fields).
constexpr int kPowerWord = 4, kPowerBit = 7;
constexpr int kAccuracyWord = 4, kAccuracyBit = 21;

// Multiplying x by this makes the side's own goal lie at negative x for both sides, so one
// comparison serves either end.
float side_sign(const MatchPlayer& p) { return (p.side & 1) == 0 ? 1.0f : -1.0f; }
float sign_of(float v) { return v < 0.0f ? -1.0f : 1.0f; }
std::uint32_t ability(const MatchPlayer& p, int word, int bit) {
  return (squad_player_of(p).ability[word] >> bit) & 0x7fu;
}

// The direction of the side's attack. (Every player's guide direction is
// +x; a side-1 keeper kicking along it would kick into his own goal.)
std::uint16_t attack_direction(const MatchPlayer& t) { return (t.side & 1) == 0 ? 0 : 0x8000; }

bool drill_kind(int k) { return g_match_settings.play_mode == kPlayModeDrills && g_match_settings.drill_kind == k; }

bool computer_taker(const MatchPlayer& t) { return !is_pad_controlled(&t); }

// Starts the motion of a kind, and blends into it only when blend is above zero. It returns false
// and leaves the motion unchanged when the player has no motion record or the kind has no motion
// (0xffff); the sub-state steps allow for that by checking which kind is really playing.
bool play_kind(MatchPlayer& p, int kind, int blend) {
  MotionPlayer* mp = motion_player_of(p);
  const std::uint16_t id = motion_for_kind(kind);
  if (!mp || id == 0xffff) return false;
  set_motion(mp, id, 0);
  if (blend > 0) reblend_motion(mp, blend);
  return true;
}

// Both conditions must hold: nobody is left in the way, and more than two seconds of fast-forward
// have run. At 60 frames a second that means from frame 121 on.
bool goal_kick_ready() {
  return goal_kick_area_clear() == 0 &&
         fast_forward_frames() > static_cast<std::uint32_t>(kMinimumFastForwardSeconds * g_sim_rate.sim_fps);
}

void set_up() {
  MatchFlowValues& f = g_match_flow;
  f.restart_kind = kRestartKindGoalKick;
  prepare_restart();
  // Only the side of the current taker is kept, and an invalid id counts as side 0. The kick then
  // goes to the first id of that side. This has to come before goal_kick_pressing_pairs, which
  // looks up the taker's partner.
  const int side = is_player_id(f.restart_taker) ? side_of_id(f.restart_taker) : 0;
  f.restart_taker = first_id_of_side(side);
  if (MatchPlayer* t = restart_taker_or_null()) save_possession_of_team(t->team);
  place_players_for_goal_kick();
  goal_kick_pressing_pairs();
  refresh_players_job(kJobGoalKick);
  wind_down_players();
  match_output().referee_cue(kRefereeCueRestart);
  match_output().keep_watched_shot();
  note_near_miss(kNearMissGoalKickReplay);
}

void taker_preparation() {
  MatchPlayer* t = restart_taker_or_null();
  // Read before the shared preparation runs, since that may change the action state. A taker
  // already in the goal-kick state keeps his parameters and is not rolled for again.
  const bool already = t && t->action_state == kActGoalKick;
  restart_taker_preparation();
  if (!t) return;
  if (!already) {
    const std::int32_t roll = match_random_below(10);
    // Rolls 8 and 9 out of 0 to 9 choose the opening with the ball in hand, so about one goal kick
    // in five starts with the keeper setting it down.
    t->action_param_b = roll >= 8 ? 1 : 0;
    t->action_param_a = 0;
  }
}

void take_set_up() {
  MatchFlowValues& f = g_match_flow;
  SetPieceFrame& s = g_set_piece_frame;
  s.restart_set = 1;
  s.models_reloaded = 0;
  set_match_overlays(1);
  clear_rule_event();
  g_ball_play.ball_owner = 0;
  for (int id = 1; id <= 22; ++id) restart_walk_fields::second_restart_mark(g_match_players.slots[id]) = 0;
  MatchPlayer* tp = restart_taker_or_null();
  // Without a taker the step number is not advanced, so this step runs again on the next update.
  if (!tp) return;
  MatchPlayer& t = *tp;
  if (drill_kind(0)) {
    for (int id = 1; id <= 22; ++id) {
      MatchPlayer& p = g_match_players.slots[id];
      if (p.id != t.id && !player_enabled_for_drill(&p)) park_drill_player(&p);
    }
  }
  referee_restart_setup(1);
  float bx = f.restart_x, bz = f.restart_z;
  restart_position(bx, bz, t.id);
  place_ball_at_rest(bx, bz);
  t.action_param_a = 0;
  const std::uint16_t a = attack_direction(t);
  t.action_param_d = a;
  t.kick_aim_angle = a;
  g_ball.m.direction = a;
  // A taker already in the goal-kick state drops the set-down opening and starts at the ball.
  if (t.action_state == kActGoalKick) t.action_param_b = 0;
  MotionPlayer* mp = motion_player_of(t);
  const int foot = squad_player_of(t).foot & 1;
  if (t.action_param_b == 0) {
    place_taker_at_ball(&t, a);
    t.sub_state = kSubAtBall;
  } else {
    g_active_player_pair[t.side & 1].active = t.id;
    ball_caught(&t);
    t.facing = t.move_angle = a;
    // The keeper holds the ball 256 units before him and sets it down.
    constexpr std::int32_t kHoldDistance = 256;
    // He stands 256 units behind the spot, seen along his attack. With the spot at x = -11400, a
    // side-0 keeper facing +x is put at x = -11656, so the ball he sets down comes to the spot.
    t.x = bx - static_cast<float>(dir_step_x(a, kHoldDistance));
    t.z = bz - static_cast<float>(dir_step_z(a, kHoldDistance));
    play_kind(t, kKindSetDown, 0);
    if (mp) mp->mirror = static_cast<std::uint8_t>(foot);
    g_ball_play.ball_owner = t.id;
    t.sub_state = kSubSetDown;
  }
  t.action_state = kActGoalKick;
  player_motion_step(&t);
  if (mp) end_motion_blend(mp);
  update_controlled_players(&t, 6);
  // The ball and the taker have just been moved, so angles to the ball worked out earlier no
  // longer fit.
  for (MatchPlayer& p : g_match_players.slots) p.ball_angle = angle_to_point(p.x, p.z, g_ball.m.x, g_ball.m.z);
  restart_camera();
  g_ball_play.frozen_landing_x = kNoPoint;
  match_output().clear_replay_buffer();
  // Starts the count that at_ball_step raises and cpu_goal_kick_choice waits on; a leftover value
  // would let the computer kick too early.
  g_restart_wait.situation_frames = 0;
  set_game_state(2, kStepLive);
  match_output().hud_show_refresh();
  match_output().hud_fade_end();
  release_pad_players_at_restart();
}

// The computer chooses by setting the same button bits a pad would, so at_ball_step handles both
// kinds of taker in one way. It waits more than one and a half seconds, which is 90 frames at 60 a
// second.
void cpu_goal_kick_choice(MatchPlayer& t) {
  if (!computer_taker(t)) return;
  if (g_restart_wait.situation_frames <= g_sim_rate.sim_fps * 3 / 2) return;
  const std::uint8_t second = g_match_flow.restart_second;
  const bool has_second = is_player_id(second) && second != t.id;
  // Seven times in eight the kick is long. In the remaining case it is short only if there is a
  // second player other than the taker and he has room.
  if (match_random_below(8) != 0) {
    t.new_press_bits |= kLongButton;
    return;
  }
  // The has_second test must come first, because it keeps player_by_id from being called with an
  // invalid id.
  if (!has_second || nearest_opponent_dist_sq(&player_by_id(second)) > kShortPassClearance)
    t.new_press_bits |= has_second ? kShortButton : kLongButton;
  else
    t.new_press_bits |= kLongButton;
}

void at_ball_step(MatchPlayer& t) {
  g_active_player_pair[t.side & 1].active = t.id;
  g_restart_wait.situation_frames += 1;
  load_player_pad_input(&t);
  if (!computer_taker(t)) {
    // The new direction is held against kick_aim_angle, the straight attack direction stored by
    // take_set_up, so holding the button cannot swing the aim right round.
    std::int32_t d = t.action_param_d;
    if (t.command_bits & 0x80) d += kSteerStep;
    if (t.command_bits & 0x20) d -= kSteerStep;
    t.action_param_d =
        static_cast<std::uint16_t>(turn_angle_toward(static_cast<std::uint16_t>(d), t.kick_aim_angle, kSteerLimit));
  }
  t.speed = 0;
  if (MotionPlayer* mp = motion_player_of(t)) wrap_motion_end(mp);
  player_motion_step(&t);
  // Until the fade-in is done the taker can be steered and the frame count rises, but no kick is
  // accepted.
  if (!screen_fade_in_done()) return;
  cpu_goal_kick_choice(t);
  expire_input_prompt(&t);
  const int foot = squad_player_of(t).foot & 1;
  MotionPlayer* mp = motion_player_of(t);
  // The long kick is tested first, so it wins when both buttons are pressed in the same frame.
  if (t.new_press_bits & kLongButton) {
    g_match_flow.restart_kind = kRestartKindTaken;
    g_match_frame.replay_record = 1;
    if (mp) mp->mirror = static_cast<std::uint8_t>(foot);
    play_kind(t, kKindLongKick, 6);
    player_motion_step(&t);
    // The cap is scaled from 60 Hz to the simulation rate and cast to eight bits, so the scaled
    // count must not exceed 255.
    t.wait_timer = static_cast<std::uint8_t>(frames_for_sim_rate(kLongKickCap));
    t.sub_state = kSubLongKick;
  } else if (t.new_press_bits & kShortButton) {
    g_match_flow.restart_kind = kRestartKindTaken;
    g_match_frame.replay_record = 1;
    restart_walk_fields::throw_kind(t) = 0;
    t.action_flags = kKickClassShort;
    if (mp) mp->mirror = static_cast<std::uint8_t>(foot);
    play_kind(t, kKindShortKick, 6);
    player_motion_step(&t);
    t.wait_timer = static_cast<std::uint8_t>(frames_for_sim_rate(kLongKickCap));
    // The short kick is finished by the free-kick state's own sub-state, so goal_kick_state no
    // longer runs for this taker.
    t.action_state = kActFreeKick;
    t.sub_state = kSetPieceSubShortKick;
  }
}

// The long kick leaves the foot with back spin, its speed and loft by the
// kick's power and accuracy.
void strike_long(MatchPlayer& t) {
  MatchBall& b = g_ball;
  b.m.spin = -(match_random_below(2560) + 5120);
  b.m.curl_side = static_cast<std::uint8_t>(match_random_below(2));
  b.m.curl = static_cast<std::uint16_t>(160 - match_random_below(48));
  // The base speed is 29184 plus up to 2047, less a random part of up to an eighth.
  std::int32_t d = kLongSpeed + match_random_below(2048);
  d -= match_random_below(d / 8);
  // One kick in four is tested against the taker's power, and failing costs 4 percent: 30000
  // becomes 28800.
  if (match_random_below(4) == 0 &&
      !match_random_chance(static_cast<std::int32_t>(rescale_percent(ability(t, kPowerWord, kPowerBit), 30))))
    d = d * 96 / 100;
  const auto accuracy = static_cast<std::int32_t>(rescale_percent(ability(t, kAccuracyWord, kAccuracyBit), 40));
  // The error j takes speed away and adds loft, so a poor kick goes slower and higher but keeps
  // its direction. A rescaled accuracy of 99 gives j from 0 to 7, and 40 gives 0 to 12.
  const std::int32_t j = match_random_below((99 - accuracy) / 10 + 8);
  const std::int32_t speed = d - j * (match_random_spread(64) + 188);
  const std::int32_t loft = j + match_random_below(5) + kLongLoft;
  const auto direction = static_cast<std::uint16_t>(t.action_param_d);
  t.facing = t.move_angle = direction;
  launch_ball(&t, direction, speed, loft, 0);
  post_pass_event(&t, 0, kPassEventKind, 0);
  set_ball_contact_part(&t);
  // The second player stands in wait_step until the ball has this state.
  set_ball_state(kBallGoalKick);
  hold_ball_landing_point();
  // Each side's pair nearest where the ball comes down to 512 becomes its
  // active pair and goes for it.
  predict_ball_path(-512.0f, 1);
  // The target is the ball's simulated position, so the prediction has to run before this call.
  track_defender_step(&t, 1, 1, g_ball.sim.x, g_ball.sim.z);
  match_output().match_sound_cue(kMatchCueKick);
  resume_play_from_set_piece();
}

// Strikes on the motion's key frame, or at once if the long-kick motion is not playing or the
// timer has run down, so a missing motion cannot hold up the match. The situation check guards
// against a second strike: once the match has left the goal kick, the function only waits for the
// motion to end and then sends the keeper walking.
void long_kick_step(MatchPlayer& t) {
  MotionPlayer* mp = motion_player_of(t);
  t.speed = 0;
  if (mp) player_motion_update(&t);
  const bool has_motion = mp && kind_for_motion(mp->motion_id) == kKindLongKick;
  if (get_game_state(1) == kSituationGoalKick &&
      (!has_motion || motion_at_key_frame(mp) || t.wait_timer <= 1))
    strike_long(t);
  if (get_game_state(1) != kSituationGoalKick && (!has_motion || motion_finished(mp))) start_walk_to_point(&t);
}

void set_down_step(MatchPlayer& t) {
  MotionPlayer* mp = motion_player_of(t);
  g_active_player_pair[t.side & 1].active = t.id;
  player_motion_step(&t);
  // Setting down also counts as done when its motion is absent or has been replaced, so the taker
  // cannot get stuck here. The mask 0x6000 is the long and short buttons together, which cut the
  // motion short under camera kind 9.
  const bool done = !mp || motion_finished(mp) || kind_for_motion(mp->motion_id) != kKindSetDown ||
                    (g_match_pads.view.camera_kind == 9 && (t.new_press_bits & 0x6000) != 0);
  if (!done) return;
  play_kind(t, kKindStand, 0);
  float bx = g_match_flow.restart_x, bz = g_match_flow.restart_z;
  restart_position(bx, bz, t.id);
  // The ball and the taker are put on their exact places again, so the kick starts from the same
  // position whichever opening was used.
  place_ball_at_rest(bx, bz);
  place_taker_at_ball(&t, static_cast<std::uint16_t>(t.action_param_d));
  g_ball_play.out_of_possession[t.team & 1] = 0;
  g_ball_play.out_of_possession[(t.team & 1) ^ 1] = 1;
  t.sub_state = kSubAtBall;
}

// The second player holds his place until the long kick has been struck. Anyone else who gets here
// is blended into motion 0 and sent to his target at once.
void wait_step(MatchPlayer& p) {
  p.speed = 0;
  MotionPlayer* mp = motion_player_of(p);
  if (p.id == g_match_flow.restart_second) {
    if (g_ball.state != kBallGoalKick) return;
  } else if (mp) {
    set_motion(mp, 0, 0);
    reblend_motion(mp, 4);
  }
  p.action_state = kActMoveToTarget;
  p.sub_state = kSubEntry;
}
}  // namespace

// Returns 1 while somebody is still in the way and 0 when the area is clear or there is no valid
// taker. For a side-0 taker an opponent at x = -8000 is past the -7705 line and gives 1, while one
// at -7000 does not; for side 1 the same holds with x mirrored.
int goal_kick_area_clear() {
  const std::uint8_t taker = g_match_flow.restart_taker;
  if (!is_player_id(taker)) return 0;
  const MatchPlayer& t = player_by_id(taker);
  const float s = side_sign(t);
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    // Players who are inactive, off the sheet or parked are skipped, as waiting for them to walk
    // out could hold the kick back.
    if (id == taker || !player_is_active(&p) || !squad_player_of(p).on_sheet || p.action_state == kActParked) continue;
    const bool team_mate = (p.side & 1) == (t.side & 1);
    if (s * p.x < (team_mate ? kTeamMateLine : kOpponentLine)) return 1;
  }
  return 0;
}

// Both sides choose their pair for the same point, on the touch line at the spot's side; a
// coordinate of exactly zero counts as positive. The taker's partner then becomes the second
// player, on whom the computer's short pass and wait_step depend.
void goal_kick_pressing_pairs() {
  MatchFlowValues& f = g_match_flow;
  const float x = sign_of(f.restart_x) * kFirstBallX, z = sign_of(f.restart_z) * kTouchLineZ;
  choose_pressing_pair_for_point(0, x, z, 0, 0);
  choose_pressing_pair_for_point(1, x, z, 0, 0);
  MatchPlayer* t = restart_taker_or_null();
  f.restart_second = t ? pressing_partner(t) : kNoPlayer;
  if (t && drill_kind(0) && is_player_id(f.restart_second)) {
    const MatchPlayer& q = player_by_id(f.restart_second);
    // In this drill a partner who is parked or is the taker himself cannot receive the ball, so
    // the kick has no second player.
    if (q.action_state == kActParked || q.id == t->id) f.restart_second = kNoPlayer;
  }
}

void goal_kick_state(MatchPlayer* player) {
  MatchPlayer& t = *player;
  switch (t.sub_state) {
    case kSubAtBall: at_ball_step(t); break;
    case kSubLongKick: long_kick_step(t); break;
    case kSubSetDown: set_down_step(t); break;
    default: wait_step(t); break;
  }
}

void situation_9_update() {
  keep_taker_team_in_possession(get_game_state(2));
  const std::uint8_t step = restart_step_up_to(kStepReload);
  // The shared helpers come first, and when one of them handles the step nothing below runs in
  // this update.
  if (run_restart_check_steps(step, {kStepShortage, kStepShortageHook, kStepLeaving, kStepReload})) return;
  if (run_scene_restart_wait_steps(step, {kStepWait, kStepFade, kStepLeaving}, kSceneLead)) return;
  switch (step) {
    case kStepSetUp:
      set_up();
      set_game_state(2, kStepWait);
      return;
    case kStepTakerPreparation:
      taker_preparation();
      set_game_state(2, kStepFastForward);
      return;
    case kStepFastForward:
      // The step repeats on each update until the walk-in reports that it is finished, with
      // goal_kick_ready as its test.
      if (fast_forward_walk_step(goal_kick_ready, 0, kActGoalKick)) set_game_state(2, kStepTakeSetUp);
      return;
    case kStepReload:
      if (!restart_reload_step()) return;
      // After a reload the players are placed anew and the taker is prepared again, but set_up is
      // not repeated, so the taker and the pairs stay as chosen.
      place_players_for_goal_kick();
      set_game_state(2, kStepTakerPreparation);
      return;
    case kStepTakeSetUp: take_set_up(); return;
    case kStepLive: set_piece_live_step(); return;
    default: return;
  }
}
