// Action state 22: closing down.
//
// One frame, in order:
//   1-3  challenge mode, head look; on the ball: state 1; play stopped or
//        the keeper holds it: state 1 (live pad) or easing off
//   4    a controller takes him over (unless his stay frames run)
//   5    the leave test: a player who is no longer his side's active player
//        walks back into shape, unless the side is short of defenders
//        against an open run
//   6    stamina, the frame count (word 5), the ball's depth zone
//   7-9  the target T: with the ball at an opponent's feet his contain point
//        (or the course he keeps while he may not engage); with the ball
//        loose his own meeting point, or the contain point of the press
//        when the opponent gets there first
//   10   the target's direction and distance
//   11   the sub-state: 1 close in (locomotion by mode, re-chosen every
//        F(8)/2 frames), 2 hold the contain point, 3 go for the ball,
//        5 recover from an overrun
//   12   the contest tests: the commitment choice, or near his own goal the
//        low first-time meeting, or the meeting choice
//   13   the ball action of the contest; the queued action; off the goal
//        frame
//
// Words of the action parameters: 0 the standoff distance, 3/4 the target
// point, 5 frames in the state (2 a frame while holding), 6 the arrival
// radius kept on arrival. Word 1 is the challenge mode's countdown.
//
// The neighbouring steps not in place yet act as if they found nothing to
// do: the state-13 start and the shot, pass and contest tests of a player of
// control kind 1 (step 13). The opponent's next dribble touch is predicted
// by the plain meeting-point search of the ball views, and the running
// speed for a turn is his top speed.
#include "match/core/match_shorthands.h"
#include "match/actions/contest/closing_down.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/carry/carry_states.h"
#include "match/actions/contest/contest_states.h"
#include "match/actions/kick/kick_states.h"
#include "match/actions/contest/contest_fields.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/carry/ball_carry.h"
#include "match/actions/contest/ball_claim.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/contest/contest_choice.h"
#include "match/actions/contest/contest_tests.h"
#include "match/actions/shared/drill_and_direction.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/receive/meet_over_frames.h"
#include "match/actions/receive/meeting_choice.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/receive/receiver_local.h"
#include "match/actions/shared/squared_distance.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/receive/touch_services.h"
#include "match/actions/off_ball/walking.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/controlled_players.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/motion/head_look.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_services.h"
#include "match/motion/movement_routines.h"
#include "match/core/rule_event.h"

using namespace receiver_local;

namespace {

// Command bit that keeps a player closing down after he stops being his side's active player; step
// 5 honours it only with the ball loose or his side marked out of possession.
constexpr std::uint32_t kHuntButton = 0x40000;
// Frames the contain point is held on arrival, by match level.
constexpr std::int32_t kHoldFramesByLevel[6] = {10, 10, 8, 6, 4, 4};
// The contain point stays this far inside the goal line and the touchlines.
constexpr float kContainLimitX = kGoalLineX - 64.0f;
constexpr float kContainLimitZ = kTouchLineZ - 64.0f;
// 2048 / touchline z: the turn toward the ball's run per unit from the line.
constexpr float kTurnPerTouchlineUnit = 0.23462023f;

using contest_fields::hold_frames;
using contest_fields::stay_frames;
using contest_fields::turn_lock_frames;
using contest_fields::standoff;
using contest_fields::target_x;
using contest_fields::target_z;
using contest_fields::frame_count;
using contest_fields::arrived_radius;

// True when anybody of either side owns the ball, so id 0 has to mean nobody. Step 1-3 has already
// sent the player himself away if he is the owner, so in the later steps it means another player
// has it.
bool on_ball() { return g_ball_play.ball_owner != 0; }
// Read from the ball record, not from the holder, so it can be used in step 5 with the ball loose
// too.
std::uint16_t holder_goal_bearing() { return g_ball.ball_goal_angle; }
// Clamped to 0..5 because it indexes kHoldFramesByLevel, which has six entries.
int level() {
  const int l = match_level();
  return l < 0 ? 0 : (l > 5 ? 5 : l);
}
std::int32_t pct(const MatchPlayer* p, int w, int b, int base) {
  return static_cast<std::int32_t>(rescale_percent(ability(p, w, b), static_cast<std::uint32_t>(base)));
}
// The fraction is dropped before the sign, so -160.7 gives 160 and -0.9 gives 0.
std::int32_t iabs_trunc(float v) { return std::abs(static_cast<std::int32_t>(v)); }
// Converts a per-frame figure tuned at 60 frames a second: 1.0 at 60, 2.0 at 30. A rate of 0 or
// less counts as 60, which avoids the division by zero.
float time_scale() { return 60.0f / static_cast<float>(fps() > 0 ? fps() : 60); }
using match_shorthands::own_goal_x;
using match_shorthands::dist_sq_to;
using match_shorthands::bearing_to;
// May yield 0 or an id past the player slots when the other side has no active player; the
// loose-ball branch of the update tests for both before it looks the player up.
std::uint8_t other_active_id(const MatchPlayer* p) { return g_active_player_pair[(p->side & 1) ^ 1].active; }
bool open_run_flag(int side) { return g_rule_event.open_lane[side & 1] != 0; }
// The ball is low and rising slowly.
bool ball_low_and_calm() { return pred_y(0) > -160.0f && iabs_trunc(ball_vspeed()) < 3760; }
// The aim point of a ball in flight from the other side, when there is one.
bool flight_to_aim_point(const MatchPlayer* p) {
  return last_touch_not_own_side(p) && ball_flight_frames_left() > 1 && ball_state() == 1;
}
float aim_x() { return static_cast<float>(g_pass_aim_point.aim_point_x); }
float aim_z() { return static_cast<float>(g_pass_aim_point.aim_point_z); }
// The point d ahead of his position at his present velocity.
float ahead_x(const MatchPlayer* p, std::int32_t frames) { return p->x + p->vx * static_cast<float>(frames); }
float ahead_z(const MatchPlayer* p, std::int32_t frames) { return p->z + p->vz * static_cast<float>(frames); }
// Moves the shared cursor g_ball.sim in place by v along bearing g, so the starting point must
// already be in the cursor.
void move_cursor_along(std::uint16_t g, std::int32_t v) {
  g_ball.sim.x += static_cast<float>(dir_step_x(g, v));
  g_ball.sim.z += static_cast<float>(dir_step_z(g, v));
}
// The opponent's meeting point (his view as P sees it, or a fresh search)
// in the cursor.
void load_opponent_point(const MatchPlayer* o, const MatchPlayer* p) { search_player_ball_view(o, p); }

// The run on the frames where he goes for the ball: sub-state 3 and the
// overrun.
enum class Then { kTests, kContest, kCommands };

// Sub-state 1: close in.
Then close_in(MatchPlayer* p, std::uint16_t& a, std::uint16_t look, std::int32_t d, float tx, float tz, bool k) {
  // T lies d away along bearing a. The function may change the sub-state while still moving him
  // this frame; the new sub-state is then run from the next frame.
  const std::int32_t r = arrival_radius(p);
  // On a kept course (k) he only runs to the point that step 10 stored. Since k also makes step 12
  // skip its tests, the choice made here for ability 90 or more is the only contest choice of such
  // a frame.
  if (d >= r && k) {
    move_toward_target_point(p);
    if (ability(p, 124, 23) >= 90) choose_contest_action(p, look);
    return Then::kTests;
  }
  // The mode is held until the timer runs out, so he doesn't flicker between two ways of running.
  // T goes into the cursor first because use_steered_approach measures the bearing from the cursor
  // to the ball.
  if (approach_timer(p) == 0) {
    approach_timer(p) = static_cast<std::uint8_t>(st(8) / 2);
    g_ball.sim.x = tx;
    g_ball.sim.z = tz;
    locomotion_mode(p) = static_cast<std::int16_t>(use_steered_approach(p, look, a, d) ? 4 : 2);
  }
  // Tested every frame, over whatever mode is held, and kept for the full st(8) frames instead of
  // half of them.
  if (use_tight_locomotion(p, a, look, d)) {
    locomotion_mode(p) = 5;
    approach_timer(p) = static_cast<std::uint8_t>(st(8));
  }
  // Fast, nearly in line with T and allowed to attack: mode 0 already runs him at top speed below,
  // and sub-state 3 takes over next frame. The turn lock stops go_for_ball from dropping straight
  // back to closing in.
  if (p->speed > pace_limit(p, 5888) && should_attack_ball(p, look, a, d) && gap(p->move_angle, a) <= 32) {
    locomotion_mode(p) = 0;
    turn_lock_frames(p) = static_cast<std::uint8_t>(st(8));
    p->sub_state = sub_code(CloseDownStep::kGoForBall);
  }
  // The wanted speed falls with the distance left, so he slows as he nears T instead of running
  // through it. On levels 0 and 1 players of a non-zero control kind are capped as well.
  std::int32_t v = static_cast<std::int32_t>(static_cast<float>(d) * sim_rate_factor());
  if (p->control_kind != 0 && level() < 2) v = imin(v, pace_limit(p, 5376));
  // He is running almost directly away from T at speed. Bearing a is replaced by his own movement
  // angle, so the locomotion below carries him on instead of asking for a reversal, and recover()
  // brakes him from the next frame.
  if (gap(p->move_angle, a) >= 96 && p->speed > pace_limit(p, 5888)) {
    a = p->move_angle;
    turn_lock_frames(p) = static_cast<std::uint8_t>(st(8));
    p->sub_state = sub_code(CloseDownStep::kRecover);
    locomotion_mode(p) = 2;
  }
  // True only if the sub-state was changed earlier in this same call while motion 17 or 190 plays;
  // the locomotion is then left out for the frame.
  const bool settling = (motion_of(p) == 17 || motion_of(p) == 190) && p->sub_state != sub_code(CloseDownStep::kCloseIn);
  // Mode 5 goes straight to its locomotion. For the other modes a true result from
  // carrier_speed_under_pressure means no locomotion call here this frame.
  if (!settling && (locomotion_mode(p) == 5 || !carrier_speed_under_pressure(p, a, v))) {
    switch (locomotion_mode(p)) {
      case 0:
        g_ball.sim.x = tx;
        g_ball.sim.z = tz;
        approach_ball_step(p, p->top_speed, 1, 0);
        break;
      case 3: sprint_toward_angle(p, a, look, v, d); break;
      case 4: {
        std::uint16_t l = look;
        // Above this pace his look starts from the bearing of the ball as seen from the cursor,
        // not from where he stands now; slower, he simply looks at the ball.
        if (p->speed > pace_limit(p, 6400))
          l = turn_to(angle_to_point(g_ball.sim.x, g_ball.sim.z, pred_x(0), pred_z(0)), look, 10240);
        steer_player_motion(p, a, l, v, d);
        break;
      }
      case 5: dribble_locomotion(p, a, look, v, d); break;
      default: update_locomotion(p, a, look, v, d); break;
    }
  }
  // From level 3 up, with no open run against his side, a player in zone 5 leaves before the
  // arrival code, so reaching T does not turn into a hold there.
  if (level() >= 3 && !open_run_flag(p->side ^ 1) && player_zone_code(p->id) == 5) return Then::kTests;
  if (d >= r) return Then::kTests;
  // Arrived, but running away from the ball at speed: he must brake first, as a hold started now
  // would carry him off the point.
  if (gap(p->move_angle, look) >= 96 && p->speed > pace_limit(p, 5888)) {
    turn_lock_frames(p) = static_cast<std::uint8_t>(st(8));
    p->sub_state = sub_code(CloseDownStep::kRecover);
    return Then::kTests;
  }
  // Arrival. The cleared timer forces a fresh choice of mode when he next closes in, and the
  // radius is stored because hold_position measures his release against it. Levels 0 and 1 hold
  // for st(10) frames, levels 4 and 5 for st(4). kContest lets step 12 run even on a kept course.
  approach_timer(p) = 0;
  hold_frames(p) = static_cast<std::uint8_t>(st(kHoldFramesByLevel[level()]));
  arrived_radius(p) = r;
  p->sub_state = sub_code(CloseDownStep::kHoldPosition);
  return Then::kContest;
}

// Sub-state 2: hold the contain position.
Then hold_position(MatchPlayer* p, std::uint16_t a, std::uint16_t look, std::int32_t d, bool k) {
  ++frame_count(p);
  if (hold_frames(p) != 0) --hold_frames(p);
  // Nearly still and within 256 units of the opposing active player (65536 is 256 squared), he
  // shuffles back to the point with a speed that shrinks with d.
  if (p->speed < 1536 && dist_sq_to_opposing_active(p) < 65536) {
    std::uint16_t l = look;
    // Height is negative y, so this is a ball more than 384 up and slow; he then looks the way the
    // opponent faces instead of at the ball.
    if (pred_y(0) < -384.0f && ball_speed() < 6144) l = player_by_id(other_active_id(p)).facing;
    dribble_locomotion(p, a, l, static_cast<std::int32_t>(static_cast<float>(d) * sim_rate_factor()), d);
  } else if (hold_and_turn_to_ball(p, look, 302) == 0 && p->speed >= 1024) {
    return Then::kTests;
  }
  // On a kept course neither the contest tests nor the release below run, though the hold frames
  // have still been counted down.
  if (k) return Then::kCommands;
  // Only after the hold has run out may he close in again. With a loose ball 160 units of drift
  // are enough. With an owned ball the limit follows the arrival radius: a stored 400 and a press
  // margin of 200 release him beyond 264.
  if (hold_frames(p) == 0) {
    if (!on_ball()) {
      if (d > 160) p->sub_state = sub_code(CloseDownStep::kCloseIn);
    } else if (d > arrived_radius(p) - press_margin(p) + 64) {
      p->sub_state = sub_code(CloseDownStep::kCloseIn);
    }
  }
  return Then::kContest;
}

// Sub-state 3: go for the ball.
Then go_for_ball(MatchPlayer* p, std::uint16_t a, std::uint16_t look, float tx, float tz) {
  // Comes on top of the 100 taken in step 6, so a frame of going for the ball costs 300.
  change_player_stamina(p, -200);
  g_ball.sim.x = tx;
  g_ball.sim.z = tz;
  approach_ball_step(p, p->top_speed, 1, 0);
  // Measured to the cursor after the step has run, so the attack test below uses his distance as
  // it stands now and not the caller's d.
  const std::int32_t e = trunc_dist(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
  // Recovery needs him to be running away from both T and the ball. Otherwise he goes back to
  // closing in once the attack test fails, but not before the turn lock has run out, unless he is
  // pressing (challenge mode 1), when the lock is ignored.
  if (gap(p->move_angle, a) >= 96 && gap(p->move_angle, look) >= 96 && p->speed > pace_limit(p, 5888)) {
    turn_lock_frames(p) = static_cast<std::uint8_t>(st(8));
    p->sub_state = sub_code(CloseDownStep::kRecover);
  } else if ((turn_lock_frames(p) == 0 || challenge_mode(p) == 1) && !should_attack_ball(p, look, a, e)) {
    hold_frames(p) = 0;
    p->sub_state = sub_code(CloseDownStep::kCloseIn);
  }
  return Then::kTests;
}

// Sub-state 5: recover from an overrun.
Then recover(MatchPlayer* p, std::uint16_t look, std::int32_t d) {
  // Keeps his direction and asks for 95% of his present speed each frame: 1000, 950, 902 and so
  // on.
  sprint_toward_angle(p, p->move_angle, look, p->speed * 95 / 100, d);
  // The exit pace, 4352, lies well under the 5888 needed to enter, so he cannot swing between
  // recovering and closing in from one frame to the next.
  if (p->speed < pace_limit(p, 4352)) p->sub_state = sub_code(CloseDownStep::kCloseIn);
  return Then::kTests;
}

// Step 12; true when the frame ends there.
bool contest_tests(MatchPlayer* p, std::uint16_t look) {
  // False does not mean that nothing was chosen: a contest action that was picked also returns
  // false, and the frame goes on to step 13. What follows is for a loose ball that will be within
  // 1024 units of him in st(10) frames.
  if (choose_contest_action(p, look) || on_ball() ||
      dist_sq_int(p->x, p->z, pred_x(st(10)), pred_z(st(10))) > 1048576)
    return false;
  p->wanted_angle = p->facing;
  const int foot = action_local::preferred_foot(p);
  // Within 4608 units of his own goal (21233664 is 4608 squared) and facing about the right way,
  // he tries the low meeting first. The motion search comes last in the condition, so it runs only
  // when both cheap tests pass.
  if (p->own_goal_dist_sq < 21233664u && gap(p->facing, body_direction(p)) <= 64 &&
      pick_meet_motion_low(p, foot, p->facing, p->facing, 0)) {
    enter_state(p, kActFirstTimeKick, sub_code(FirstTimeKickStep::kLowKick));
    p->action_param_a = p->facing;
    p->action_param_b = p->facing;
    p->action_param_c = p->speed;
    p->action_flags = 0;
    // Mode and hold frames belong to closing down and are cleared as he leaves it; true then keeps
    // step 13 from acting on the state just entered.
    challenge_mode(p) = 0;
    hold_frames(p) = 0;
    return true;
  }
  ball_meeting_choice(p);
  return false;
}

}  // namespace

// A chain of early answers, followed by a comparison of distances at the end. It loads ball views
// and so overwrites the shared cursor and target_frame; a caller that needs its own point must
// copy it first, as step 7-9 does with tx, tz and fm.
bool should_press_opponent(MatchPlayer* p, MatchPlayer* o, std::uint16_t look, std::int16_t tx, std::int16_t tz) {
  // The ball is coming almost straight at him and he is the nearer of the two, so he plays it
  // himself.
  if (gap(p->ball_angle, ball_dir()) >= 112 && p->ball_dist_sq < o->ball_dist_sq) return false;
  load_player_ball_view(p, o);
  const std::int32_t fp = g_ball.target_frame;
  const std::int32_t fo = opponent_meeting_frame(p);
  // Pressing is only for a ball the opponent reaches sooner; on a tie he runs for his own meeting
  // point.
  if (fo >= fp) return false;
  // With the opponent at least 3072 units from goal and more than st(2) frames ahead, the finer
  // tests are skipped.
  if (o->goal_dist_sq >= 9437184u && fo + st(2) < fp) return true;
  // Control kind 0 gets no judgement of position: he presses if he is already closing down and
  // does not if the question comes from another state.
  if (p->control_kind == 0) return p->action_state == kActCloseDown;
  if (o->action_state == kActContactReaction || o->action_state == kActEaseOff || !player_can_act(o)) return false;
  if (open_run_flag(p->side ^ 1) && adist(p->ball_angle, p->goal_angle) < 0x4000) return false;
  const std::int32_t f = static_cast<std::int32_t>((squad_word(p, 112) >> 25) & 1);
  // Radius around his own goal inside which a poor angle forbids the press. It shrinks with
  // ability: a rating of 50 gives 5248 - 320 * 5 = 3648, and with flag f set 5248 - 320 * 8 =
  // 2688.
  const std::int32_t rr = static_cast<std::int32_t>(5248.0f - 320.0f * static_cast<float>(
                                                                   static_cast<std::int32_t>(pct(p, 84, 23, 20)) / 10 + 3 * f));
  // Here and in limit and m below, a player already pressing gets wider tolerances, so that he
  // doesn't drop the press over a small change.
  const std::uint32_t l = challenge_mode(p) == 1 ? 32 : 24;
  const float gx = own_goal_x(p);
  if (gap(look, body_direction(p)) > l &&
      dist_sq_int(g_ball.m.x, g_ball.m.z, gx, 0.0f) < static_cast<std::uint32_t>(rr * rr))
    return false;
  // Within 240 units of the opponent there is no press.
  if (dist_sq_to(p, o->id) <= 57600) return false;
  std::uint32_t limit = 48;
  std::int32_t m = 32;
  if (challenge_mode(p) == 1) {
    limit = 56;
    m = 256;
  }
  std::int32_t b = 0;
  if (ball_state() == 1) {
    m += 256;
  } else if (newest_toucher() == p->id) {
    b = 128;
  }
  if (challenge_mode(p) == 1) {
    // Called for its effect on pressing_pair, which is read just below. If it names nobody, or
    // only the side's first player, m grows by 1024 and he is far more likely to keep pressing.
    pick_players_near_direction(p->side & 1, p->x, p->z, angle_to_point(g_ball.m.x, g_ball.m.z, gx, 0.0f), 32,
                                181306224u);
    const std::uint8_t first = g_team_positions.pressing_pair[p->side & 1][0];
    if (first == kNoPlayer || first == team_first_id(p->id)) m += 1024;
  }
  // An assignment, not an addition: it replaces the 128 given to the last toucher. The ability
  // step then adds to either, so b is at most 384.
  if (o->speed < 2048) b = 256;
  if (pct(p, 84, 23, 20) < 50) b += 128;
  const std::int32_t j = trunc_dist(g_ball.m.x, g_ball.m.z, g_ball.sim.x, g_ball.sim.z);
  const std::int32_t kk = trunc_dist(g_ball.m.x, g_ball.m.z, static_cast<float>(tx), static_cast<float>(tz));
  // b counts against the press and m for it. With j = 500, kk = 480 and a fresh m of 32, 500 < 512
  // lets him press; if the opponent is slow, b = 256 makes it 756 and he doesn't.
  return static_cast<std::uint32_t>(j + b) < static_cast<std::uint32_t>(kk + m) &&
         gap(look, bearing_to(p, o->id)) <= limit;
}

// Reads the cursor, so T must be in it before the call. The tests run in order and the first that
// applies decides; a player already in mode 4 or 5 (sticky) passes easier ones, which keeps him
// from changing modes back and forth.
bool use_steered_approach(MatchPlayer* p, std::uint16_t look, std::uint16_t a, std::int32_t d) {
  if (motion_of(p) == 693 || motion_of(p) == 697) return true;
  const std::uint16_t cursor_to_ball = angle_to_point(g_ball.sim.x, g_ball.sim.z, pred_x(0), pred_z(0));
  if (p->speed > pace_limit(p, 6400) && d < 384 && gap(cursor_to_ball, a) > 22) return true;
  const bool sticky = locomotion_mode(p) == 4 || locomotion_mode(p) == 5;
  // Ball and T lie in nearly the same direction, so there is no need to run one way while looking
  // another.
  if (gap(look, a) <= 32) return false;
  if (!sticky && d > 384) return false;
  if (!on_ball() && ball_low_and_calm() && d > 288 && challenge_mode(p) == 2) return false;
  if (d < 256) {
    if ((!on_ball() || ball_speed() < 5120) && gap(a, ball_dir()) >= 48) return true;
    if (gap(p->move_angle, a) >= 32) return true;
  }
  if (d > 1024) return false;
  const float s = side_sign_of(p);
  const float gx = own_goal_x(p);
  // In the outer part of the range he steers only if at least two players are counted in the cone
  // toward his own goal. The part grows with the level: empty at 0, from above 784 at level 5. The
  // cone widens with the ball's distance from the middle: z = 5000 gives 4 + 24 = 28.
  if (d > 1024 - 48 * level()) {
    const std::uint32_t width = static_cast<std::uint32_t>(iabs_trunc(g_ball.m.z) / 1024 + 24);
    if (count_players_in_cone(p, angle_to_point(p->x, p->z, gx, 0.0f), width, 181306224u, 2) < 2) return false;
  }
  if (d < 384 && gap(a, p->facing) >= 64) return true;
  const std::uint16_t g = angle_to_point(g_ball.m.x, g_ball.m.z, gx, 0.0f);
  const std::uint16_t l = turn_to(static_cast<std::uint16_t>(body_direction(p) + 0x8000), g,
                                  static_cast<std::uint32_t>(iabs_trunc(p->z)));
  std::int32_t m = static_cast<std::int32_t>(gap(look, l));
  // Moved toward 0 by at most 24 while he marks tightly.
  if (p->receiver != 0) m = m > 24 ? m - 24 : 0;
  // The angle needed is 120 for a fresh choice, 80 when sticky and 112 while the ball is not deep
  // in his own end. Failing these, 96 is enough, but only in depth zone 3 or higher.
  if (m >= 120 || (sticky && m >= 80) || (m >= 112 && s * pred_x(0) > -kDepthBand3X)) return true;
  if (ball_depth_zone(p) < 3) return false;
  return m >= 96;
}

std::int32_t contain_distance(MatchPlayer* p, std::uint16_t look) {
  (void)look;
  // With a loose ball the cursor must already hold the meeting point, since the opponent's
  // distance to it is taken off below.
  const MatchPlayer& o = player_by_id(other_active_id(p));
  std::int32_t v = goal_side_cover_distance(p, &o, p->action_state == kActCloseDown ? 72 : 80);
  if (!on_ball()) {
    // The cover is shortened by the opponent's run to the ball, with the first 512 units of a
    // longer run left out. A cover of 900 and a run of 1000 give 900 - 488 = 412; a cover no
    // longer than the run gives a flat 512.
    std::int32_t e = trunc_dist(o.x, o.z, g_ball.sim.x, g_ball.sim.z);
    if (e > 512) e -= 512;
    v = v <= e ? 512 : std::max(v - e, 256);
  } else {
    v = std::max(v, 256);
  }
  const std::int32_t q = flight_to_aim_point(p) ? trunc_dist(p->x, p->z, aim_x(), aim_z())
                                                : static_cast<std::int32_t>(p->ball_dist);
  const bool in_state = p->action_state == kActCloseDown;
  const bool deep = player_zone_code(p->id) >= 4;
  // Each mode sets its own floor or ceiling; the limits after the switch come last and can
  // override these floors.
  switch (challenge_mode(p)) {
    case 1: v = std::max(v, 512); break;
    case 5:
    case 9: v = std::max(std::max(v, 640), q); break;
    case 6: v = std::min(std::max(v, 512), in_state ? (deep ? 1536 : 3072) : 4096); break;
    case 7: v = std::min(std::max(v, 256), in_state ? (deep ? 1024 : 2048) : 4096); break;
    case 8: {
      // Writes to the player as well as computing a distance: use_steered_approach reads this mark
      // and takes 24 off its angle.
      p->receiver = 1;
      v = std::min(v, in_state ? q : 4096);
      if (v > 80) v -= 80;
      // He already stands close to the opponent's line to goal, so he may come in to 256 instead
      // of 384.
      const bool facing_him = gap(bearing_to(&o, p->id), o.goal_angle) <= 16;
      v = std::max(v, facing_him ? 256 : 384);
      break;
    }
    default: v = std::min(v, 3072); break;
  }
  // Keeps the result near his present distance q, so the point does not jump away from him. With q
  // = 1000, 3000 becomes 1256; 300 becomes 488 with the ball owned but stays 300 with it loose.
  if (v > q + 256) return q + 256;
  if (on_ball() && v < q - 512) return q - 512;
  return v;
}

void set_contain_point(MatchPlayer* p, std::int32_t v_in, std::uint16_t look) {
  // Only the low 16 bits are kept, so the distance must lie in 0..65535; 70000 would turn into
  // 4464.
  const std::int32_t v = static_cast<std::uint16_t>(v_in);
  const MatchPlayer& o = player_by_id(other_active_id(p));
  // Copied first because the branches below overwrite the cursor.
  const float cx = g_ball.sim.x, cz = g_ball.sim.z;
  const float gx = own_goal_x(p);
  const int zone = ball_depth_zone(p);
  // The bearing g worked out from here on places the point only when the ball is owned; the
  // branches for a flight to the aim point and for a loose ball go straight toward the centre of
  // his goal.
  std::uint16_t g = static_cast<std::uint16_t>(body_direction(p) + 0x8000);
  if (gap(ball_dir(), g) < 64) g = turn_to(ball_dir(), g, o.speed > pace_limit(p, 6400) ? 6144 : 4096);
  // Bearing to his own goal from where the opponent's point will be after st(4) frames of the
  // opponent's present velocity.
  const std::uint16_t pg = angle_to_point(cx + o.vx * static_cast<float>(st(4)), cz + o.vz * static_cast<float>(st(4)),
                                          gx, 0.0f);
  const std::uint32_t q = gap(look, g);
  if (zone < 3 && q > 72) {
    if (newest_toucher() == o.id && gap(ball_dir(), body_direction(p)) >= 40) {
      g = turn_to(pg, g, 2048);
      // The turn toward the ball's run fades out near the touchline: about 2048 with the ball in
      // the middle, 234 when it is 1000 units from the line, 0 on it.
      const float from_line = kTouchLineZ - static_cast<float>(iabs_trunc(pred_z(0)));
      g = turn_to(ball_dir(), g, static_cast<std::uint32_t>(static_cast<std::int32_t>(from_line * kTurnPerTouchlineUnit)));
    } else {
      g = pg;
    }
  } else {
    // The share grows with q and shrinks with the press margin. A margin of 256 makes the divisor
    // 256, so angles 4096 apart with q = 64 give 1024, and a quarter of that, 256, in zone 3.
    std::uint32_t k = adist(g, pg) * q / (press_margin(p) / 2u + 128u);
    if (zone == 3) k /= 4;
    g = turn_to(g, pg, k);
    if (iabs_trunc(g_ball.m.z) > kBoxHalfWidth && q < 64) g = turn_to(pg, g, (64 - q) * 256);
  }
  // Ball position and opponent velocity have opposite signs in z, so he is cutting in toward the
  // middle; the direct goal bearing then replaces all the blending above.
  if (g_ball.m.z * o.vz < 0.0f) g = pg;
  if (flight_to_aim_point(p)) {
    g_ball.sim.x = aim_x();
    g_ball.sim.z = aim_z();
    move_cursor_along(angle_to_point(aim_x(), aim_z(), gx, 0.0f), v);
  } else if (gap(look, body_direction(p)) <= 56 && ball_speed() > 3072 && gap(look, p->own_goal_angle) >= 112 &&
             gap(look, ball_dir()) >= 120 && v < 1024) {
    // Already running well placed, he just keeps his line for one more frame. The return also
    // skips the pitch limits and the mode 8 adjustment.
    g_ball.sim.x = p->x + p->vx;
    g_ball.sim.z = p->z + p->vz;
    return;
  } else if (on_ball()) {
    // With an owned ball the point is measured from the ball itself, not from the meeting point
    // the caller loaded.
    g_ball.sim.x = pred_x(0);
    g_ball.sim.z = pred_z(0);
    move_cursor_along(g, v);
  } else {
    move_cursor_along(angle_to_point(cx, cz, gx, 0.0f), v);
  }
  const float s = side_sign_of(p);
  // Only his own goal line limits x, as the point is placed on that side of the ball; z is limited
  // at both touchlines.
  if (s * g_ball.sim.x < -kContainLimitX) g_ball.sim.x = -kContainLimitX * s;
  if (iabs_trunc(g_ball.sim.z) > kContainLimitZ) g_ball.sim.z = g_ball.sim.z < 0.0f ? -kContainLimitZ : kContainLimitZ;
  if (challenge_mode(p) == 8) {
    // Mode 8 draws x toward his own while he is off the point's line in z: more than 128 off gives
    // the halfway x, and nearer the blend figure rises from 58 to 100 as the offset goes to 0.
    const std::int32_t dz = static_cast<std::int32_t>(p->z - g_ball.sim.z);
    if (std::abs(dz) > 128) g_ball.sim.x = (p->x + g_ball.sim.x) * 0.5f;
    else g_ball.sim.x = blend_percent(p->x, g_ball.sim.x, static_cast<float>(100 - std::abs(dz) / 3));
  }
}

bool leave_when_won_or_stopped(MatchPlayer* p) {
  // Ownership is tested before the stoppage, so a player who has the ball goes to running with it
  // even when play has stopped. On true the caller must end its frame, since the state has
  // changed.
  if (g_ball_play.ball_owner == p->id) {
    enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kFreshRunClear));
    return true;
  }
  if (get_game_state(1) != kSituationOpenPlay || keeper_possession()) {
    if (is_pad_controlled_live(p)) enter_state(p, kActRunWithBall, sub_code(RunWithBallStep::kPadWalk));
    else enter_state(p, kActEaseOff, kSubEntry);
    return true;
  }
  return false;
}

void player_state_22_update(MatchPlayer* p) {
  // 1-3.
  update_challenge_mode(p);
  set_head_look_mode(p, 1);
  p->collision_class = 1;
  if (leave_when_won_or_stopped(p)) return;
  // 4.
  if (p->control_kind == 0 && stay_frames(p) == 0 && is_pad_controlled(p)) {
    enter_state(p, kActRunWithBall, kSubEntry);
    // A loose ball that will be within 1024 units in st(8) frames gets its meeting choice in the
    // takeover frame itself.
    if (!on_ball() && dist_sq_int(p->x, p->z, pred_x(st(8)), pred_z(st(8))) <= 1048576) {
      p->wanted_angle = p->facing;
      ball_meeting_choice(p);
    }
    return;
  }
  // 5.
  if (stay_frames(p) == 0) {
    const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
    // The possession flag is indexed by team while the active pair uses side; the two indices are
    // not interchangeable here.
    bool stays = (p->command_bits & kHuntButton) && (!on_ball() || g_ball_play.out_of_possession[p->team & 1]);
    if (!stays && (open_run_flag(p->side ^ 1) || g_team_analysis.attack_alert) && pair.active != p->id) {
      if (const MatchPlayer* m = player_if_any(pair.active)) {
        // The angle allowed widens as the active player gets farther from the ball: 80 within 1024
        // units, 88 within 1536, 96 beyond.
        const std::uint32_t limit = m->ball_dist_sq < 1048576 ? 80 : (m->ball_dist_sq < 2359296 ? 88 : 96);
        // The count covers the side's players in this state, so this exception holds for two of
        // them at most.
        stays = count_side_players_in_state(p->side & 1, kActCloseDown) < 3 &&
                gap(holder_goal_bearing(), m->ball_angle) <= limit;
      }
    }
    // A player still on his entry frame is not sent away. The others get a target 32 scaled frames
    // along their present run, so they leave without a sudden turn.
    if (!stays && pair.active != p->id && p->sub_state != kSubEntry) {
      set_target_clamped(p, ahead_x(p, st(32)), ahead_z(p, st(32)));
      enter_state(p, kActMoveToTarget, kSubEntry);
      return;
    }
  }
  // 6.
  if (stay_frames(p) != 0) --stay_frames(p);
  p->y = 0.0f;
  change_player_stamina(p, -100);
  ++frame_count(p);
  std::uint16_t look = p->ball_angle;
  // The target words need a value before step 7 measures the distance to them; on entry that is
  // the point his present run leads to.
  if (p->sub_state == kSubEntry) {
    target_x(p) = static_cast<std::int32_t>(ahead_x(p, st(32)));
    target_z(p) = static_cast<std::int32_t>(ahead_z(p, st(32)));
  }
  // 7-9: the target T and the keep-course flag K.
  bool k = false;
  float tx = 0.0f, tz = 0.0f;
  if (on_ball()) {
    MatchPlayer& h = player_by_id(g_ball_play.ball_owner);
    const std::uint32_t d2 = squared_distance(p->x, p->z, static_cast<float>(target_x(p)), static_cast<float>(target_z(p)));
    // He keeps the old target when he is running fast with the ball's direction and within 256
    // units of that target, when he may not engage yet, or when he is farther off and still
    // waiting or reacting.
    const bool keep = (gap(p->facing, ball_dir()) <= 32 && p->speed > pace_limit(p, 4352) && d2 < 65536) ||
                      !ready_to_engage_holder(p) ||
                      (d2 > 65536 && (p->wait_timer != 0 ||
                                      static_cast<float>(reaction_delay_frames(p)) > ball_free_frames()));
    if (keep) {
      tx = static_cast<float>(target_x(p));
      tz = static_cast<float>(target_z(p));
      if (gap(p->ball_angle, holder_goal_bearing()) >= 112 && p->speed > pace_limit(p, 5888) &&
          (ball_speed() < 4096 || gap(p->move_angle, ball_dir()) >= 64)) {
        // Running at speed with the ball behind him, he would have to turn hard for the old
        // target, so T is put just ahead of him; the stored target stays as it was.
        tx = static_cast<float>(static_cast<std::int32_t>(ahead_x(p, st(2))));
        tz = static_cast<float>(static_cast<std::int32_t>(ahead_z(p, st(2))));
      }
      // Better ability gives a shorter timer: a rating of 99 gives st(8), 59 gives st(12).
      p->contact_timer = static_cast<std::uint8_t>(st(8 + (99 - pct(p, 84, 23, 20)) / 10));
      k = true;
    } else {
      // Stale views are rebuilt before their meeting frames are compared:
      // a view nobody refreshed would give the frame of whatever search
      // last left the cursor.
      search_player_ball_view(&h, p);
      search_player_ball_view(p, &h);
      const std::int32_t fo = player_intercept_frame(&h);
      const std::int32_t fm = player_intercept_frame(p);
      // He would get there before the holder, so he tries to meet the ball. If that starts
      // nothing, the point left in the cursor serves as T.
      if (fo > fm) {
        if (ball_meeting_choice(p)) return;
      } else {
        std::int32_t v = contain_distance(p, look);
        const std::int32_t c =
            std::max(256, static_cast<std::int32_t>(static_cast<float>((fm - fo) * 20) * time_scale()));
        v = std::min(v, c);
        standoff(p) = v;
        // Must come right before set_contain_point, which expects the opponent's point in the
        // cursor.
        load_opponent_point(&h, p);
        set_contain_point(p, v, look);
      }
      tx = static_cast<float>(static_cast<std::int32_t>(g_ball.sim.x));
      tz = static_cast<float>(static_cast<std::int32_t>(g_ball.sim.z));
      if (gap(p->ball_angle, ball_dir()) <= 96 || gap(p->facing, ball_dir()) <= 96) {
        tx += static_cast<float>(static_cast<std::int32_t>(h.vx * static_cast<float>(st(8))));
        tz += static_cast<float>(static_cast<std::int32_t>(h.vz * static_cast<float>(st(8))));
      }
      target_x(p) = static_cast<std::int32_t>(tx);
      target_z(p) = static_cast<std::int32_t>(tz);
    }
  } else {
    const int r = still_reacting_to_touch(p);
    if (!load_player_ball_view(p, p)) {
      player_ball_touch(p, speed_for_ball_gap(p, gap(p->move_angle, ball_dir())), r, 64, scale_by_ability(p, -384));
      refresh_player_ball_view(p);
    }
    // Frame and point are copied out now because the opponent's search below uses the same cursor
    // and target_frame.
    const std::int32_t fm = g_ball.target_frame;
    tx = static_cast<float>(static_cast<std::int32_t>(g_ball.sim.x));
    tz = static_cast<float>(static_cast<std::int32_t>(g_ball.sim.z));
    const std::uint8_t oid = other_active_id(p);
    // Without a valid opposing active player there is nobody to contest, and the id must not reach
    // player_by_id.
    if (oid == 0 || oid >= kMatchPlayerSlots) {
      p->sub_state = kSubEntry;
      p->action_state = is_pad_controlled_live(p) ? 1 : 7;
      return;
    }
    MatchPlayer& o = player_by_id(oid);
    if (ball_state() == 1 && ball_flight_frames_left() > 1 && ball_speed() > 8192) {
      g_ball.sim.x = aim_x();
      g_ball.sim.z = aim_z();
    } else if (!load_player_ball_view(&o, p)) {
      player_ball_touch(&o, o.speed, 0, 64, scale_by_ability(&o, -544));
    }
    // No claim on the ball: he runs on along his present line for this frame, and k holds back the
    // contest tests.
    if (!update_ball_claim(p)) {
      p->wait_timer = static_cast<std::uint8_t>(st(2));
      k = true;
      tx = static_cast<float>(static_cast<std::int32_t>(ahead_x(p, st(15))));
      tz = static_cast<float>(static_cast<std::int32_t>(ahead_z(p, st(15))));
    } else {
      // At least 1, because the counts serve as divisors of the frame counter below.
      const std::int32_t f8 = st(8) > 0 ? st(8) : 1;
      const std::int32_t f10 = st(10) > 0 ? st(10) : 1;
      // Once pressing, he is judged again only on every f8-th frame of the match counter; in
      // between the press stands without calling should_press_opponent.
      const bool again = challenge_mode(p) == 1 && g_match_frame.frame_counter % static_cast<std::uint32_t>(f8) != 0;
      if (again || should_press_opponent(p, &o, look, static_cast<std::int16_t>(tx), static_cast<std::int16_t>(tz))) {
        challenge_mode(p) = 1;
        p->chase_timer = 2;
        load_opponent_point(&o, p);
        const std::int32_t fo = g_ball.target_frame;
        std::int32_t v = goal_side_cover_distance(p, &o, 80) + 256;
        // Only control kind 0 has his standoff cut down to his lateness; the other kinds keep the
        // full cover distance plus 256.
        if (p->control_kind == 0) {
          const std::int32_t c =
              fm <= fo ? 256
                       : std::max(256, static_cast<std::int32_t>(static_cast<float>((fm - fo) * 20) * time_scale()));
          v = std::min(v, c);
        }
        // A standoff already at 192 or less is held at 64 until the next f10-th frame, when the
        // full distance is taken again.
        if (g_match_frame.frame_counter % static_cast<std::uint32_t>(f10) != 0 && p->sub_state != kSubEntry &&
            standoff(p) <= 192)
          v = 64;
        standoff(p) = v;
        set_contain_point(p, v, look);
        tx = static_cast<float>(static_cast<std::int32_t>(g_ball.sim.x));
        tz = static_cast<float>(static_cast<std::int32_t>(g_ball.sim.z));
      } else {
        // He runs for his own meeting point: tx and tz still hold it, since the opponent's
        // searches changed only the cursor.
        challenge_mode(p) = 2;
        p->wait_timer = 0;
      }
    }
    // Stored whole for the next frame, whose keep-course test measures against it.
    target_x(p) = static_cast<std::int32_t>(tx);
    target_z(p) = static_cast<std::int32_t>(tz);
  }
  // 10.
  std::uint16_t a = angle_to_point(p->x, p->z, tx, tz);
  set_target_clamped(p, tx, tz);
  const std::int32_t d = trunc_dist(p->x, p->z, tx, tz);
  // Counted down before the sub-states run, so a lock set in this frame keeps its full length
  // until the next one.
  if (turn_lock_frames(p) != 0) --turn_lock_frames(p);
  // 11.
  if (p->sub_state == kSubEntry || p->sub_state == sub_code(CloseDownStep::kChooseAgain) || p->sub_state > sub_code(CloseDownStep::kRecover)) {
    // Fresh start on entry, on a request to choose again, or for a sub-state beyond the known
    // ones. T has already been worked out above, so this frame closes in on it with k set, which
    // holds back the contest tests until he arrives.
    p->receiver = 0;
    target_x(p) = static_cast<std::int32_t>(ahead_x(p, st(32)));
    target_z(p) = static_cast<std::int32_t>(ahead_z(p, st(32)));
    frame_count(p) = 0;
    hold_frames(p) = 0;
    // Non-zero control kinds take over the chase frames they were given as stay frames, so step 5
    // cannot send them away at once.
    if (p->control_kind != 0) stay_frames(p) = p->chase_timer;
    approach_timer(p) = 0;
    p->return_state = kNoActionState;
    k = true;
    p->sub_state = sub_code(CloseDownStep::kCloseIn);
  }
  Then then = Then::kTests;
  switch (p->sub_state) {
    case 1: then = close_in(p, a, look, d, tx, tz, k); break;
    case 2: then = hold_position(p, a, look, d, k); break;
    case 3: then = go_for_ball(p, a, look, tx, tz); break;
    default: then = recover(p, look, d); break;
  }
  // 12.
  if (then == Then::kContest || (then == Then::kTests && !k)) {
    if (contest_tests(p, look)) return;
  }
  // 13.
  if (start_ball_action(p, kContextClosingDown)) return;
  // 14.
  if (p->return_state != kNoActionState) resume_interrupted_action(p);
  // Reached only if he is still in the normal flow; each early return above skips it.
  keep_player_off_goal_frame(p);
}
