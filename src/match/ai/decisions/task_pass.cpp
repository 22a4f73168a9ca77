// Task 10: passing to a chosen team-mate.
//
// A receiver has been chosen (by this task's own search, by the answer to a
// pass request or by a carrying task). Each frame the task decides whether
// to play the ball now, to turn or carry it a little longer toward a better
// angle, to switch to a ball into the receiver's run, or to give up. The
// sub-task is the pass mode:
//
//   0      choose a receiver (none: the pressed carry, task 2)
//   1, 2   a ground pass to feet
//   16     pass at the first chance
//   64, 80 a run-on ball into the receiver's run (80 started by the pass
//          decision or a far request)
//
// Every pass goes through ai_play_ball_to, which ends the task.
#include <cmath>

#include "match/ai/decisions/ai_task_handlers.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/ball_starters.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/forward_pass_tests.h"
#include "match/ai/decisions/pass_decision.h"
#include "match/ai/decisions/pass_receiver_choice.h"
#include "match/ai/decisions/pass_request_answer.h"
#include "match/ai/decisions/pass_task.h"
#include "match/ai/decisions/shot_decision.h"
#include "match/ai/tactics/team_positions.h"
#include "match/actions/shared/player_predicates.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/computer_input.h"
#include "match/motion/dribble_directions.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/sectors_and_lanes.h"

using namespace decision_fields;
using namespace decision_geometry;
using namespace pass_task_local;

namespace {


// ai_task_pass first lets a shot or a reason to keep the ball take over, and then runs the mode
// held in p->ai_subtask on the receiver in p->ai_target. to_feet and into_run are ordered lists of
// tests that are repeated on each frame; each ends in a kick, a new direction, another mode or
// another task. Both lean on pass_should_wait for the timing. find_task_pass_receiver supplies a
// receiver when there is none, and pass_lockout and the answer bytes in the shared state keep a
// dropped pass from being taken up again at once.
enum PassMode : std::uint32_t {
  kChooseReceiver = 0,
  kToFeet = 1,
  kToFeetChosen = 2,
  kFirstChance = 16,
  kIntoRun = 64,
  kIntoRunStarted = 80,
};
constexpr std::uint8_t kOneTwoFollowUp = 1;
constexpr std::uint8_t kCrowded = 75;
constexpr std::uint8_t kQuickTurnMove = 11;
constexpr std::uint16_t kNoAngle = 0xffff;
constexpr std::uint16_t kHoldMotion = 295;
// The walking state's sub-states of a carried ball.
constexpr std::uint16_t kCarrySubState = 16, kCarryTurnSubState = 18, kCarryCutSubState = 19;
constexpr std::uint8_t kStateDribble = 2, kStateRun = 3, kStateSettle = 14, kStateWalk = 1;

bool ball_held() { return g_ball_play.ball_owner != 0; }
bool open_way(const MatchPlayer* p) { return g_rule_event.open_lane[p->side & 1] != 0; }
std::uint8_t sv(std::uint16_t a) { return direction_sector_value(a); }

// Clears the answered request and then locks out new searches for 16 frames. Without the lockout
// find_task_pass_receiver could pick a receiver again on the very next frame.
void give_up(MatchPlayer* p) {
  retire_pass_answer(p);
  ai_set_task(p, kTaskChoose);
  side_ai(p).pass_lockout = static_cast<std::uint8_t>(scaled_frames(16));
}

// The pass to feet, with the task target's own judgement after it.
void the_pass(MatchPlayer* p, MatchPlayer* t, std::uint32_t d) {
  ai_play_ball_to(p, static_cast<std::uint8_t>(p->ai_target), 0, kCmdPass);
  pass_to_task_target(p, t, d);
}

// Three ways to qualify: nobody but one counted by behind_line_player, being the line player
// within the width of the box, or being the third player within 2344 of the middle.
bool last_man(const MatchPlayer* p) {
  const TeamLinesRecord& lines = g_team_positions.lines;
  const int s = p->side & 1;
  return behind_line_player(p) == 1 || (lines.line_player[s] == p->id && std::fabs(p->z) < kBoxHalfWidth) ||
         (lines.third_player[s] == p->id && trunc_abs(p->z) < 2344);
}

// Returns true on all paths. Two values steer it: a, the angle from his heading to the predicted
// aim, and w, whether the ball should wait. Early steps may change the receiver or the kind of
// pass, the middle ones kick, and the late ones decide how to go on carrying the ball.
bool to_feet(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  const std::uint8_t level = g_computer_players.skill_level;
  const std::uint8_t answered = answer_byte(p, kAnsweredLevel);
  const std::uint16_t h = ai_player_heading(p);
  // 1.
  if (answered < 2) {
    const std::uint8_t n = nearer_mate_on_line(p, static_cast<std::uint8_t>(p->ai_target));
    if (n != 0) {
      const MatchPlayer& old = target_record(p->ai_target);
      // The nearer man on the line takes over as receiver. If he is more than 1280 from the first
      // choice, that man is noted as the one to be served next. This has to happen before
      // ai_target is overwritten below.
      if (dist_sq_between(&player_by_id(n), &old) > sq(1280)) {
        s.one_two[0][0] = n;
        s.one_two[0][1] = kOneTwoFollowUp;
        s.one_two[0][2] = old.id;
      }
      p->ai_target = n;
    }
  }
  // Fetched only now, because the step above may have changed the target.
  MatchPlayer& t = target_record(p->ai_target);
  const std::uint16_t b = bearing_between(p, &t);
  const std::uint32_t d = dist_sq_between(p, &t);
  // 2.
  if (answered < 2 && t.pass_readiness <= 1 && p->action_state != kStateDribble && ball_held() &&
      s.one_two[0][0] == kNoPlayer && angle_distance(b, h) > 0x4000 && !lane_is_clear(p, b, 16, d) &&
      start_combination_pass(p, t.id))
    return true;
  // 3.
  const std::uint16_t aim = predicted_aim(p, &t);
  // The angle tests from here on use the predicted aim and not the present bearing, so they allow
  // for the receiver's movement.
  const std::uint32_t a = angle_distance(h, aim);
  // 4.
  if (answered < 3 && level < 3 && t.role != 0 && play_deep_own_6016(p) && a > 0x3000 &&
      angle_distance(h, p->wanted_angle) < 0x4000 && p->action_state == kStateWalk && p->sub_state == kCarrySubState &&
      count_players_in_cone(p, static_cast<std::uint16_t>(p->wanted_angle + 0x8000), 32, sq(4096), 2) == 0 &&
      !lane_is_clear(p, p->wanted_angle, 48, sq(1536))) {
    ai_set_task_sub(p, kTaskLayOff, 4);
    // This enters the lay-off task at its shielding step and so skips the set-up done for sub-task
    // 0. The timer must therefore be set here.
    p->ai_timer = scaled_frames(16);
    return true;
  }
  // 5.
  if (d < sq(4096) && p->action_state != kStateRun) {
    // In the opposing half any one of the three tests will do. In his own half only the pressed
    // team-mate counts, and not at all when play is deep.
    const bool ok = play_midpoint_opp_half(p)
                        ? (forward_pass_ok(p, &t) || pressed_mate_pass_ok(p, &t) || wing_pass_ok(p, &t))
                        : (!play_deep_own_3008(p) && pressed_mate_pass_ok(p, &t));
    if (ok) {
      ai_set_pass_task(p, t.id, kIntoRun, 0);
      return true;
    }
  }
  // The through ball may go as far as 6144, against 4096 for the kinds above, but it has a single
  // test of its own.
  if (d < sq(6144) && p->action_state != kStateRun && play_midpoint_opp_half(p) && through_pass_ok(p, &t)) {
    ai_set_pass_task(p, t.id, kIntoRun, 0);
    return true;
  }
  // 6.
  bool w = pass_should_wait(p, aim, d);
  // These three lines can only add a reason to wait. They come after pass_should_wait, so they
  // hold the ball even when its time limit has already dropped the wait.
  if (p->ai_subtask == kToFeetChosen && !ball_held() && !nearest_opponent_within(p, 2048.0f)) w = true;
  if (angle_distance(h, p->facing) > 0x3000) w = true;
  if (ball_high_for_receiver(p)) w = true;
  // 7, 8.
  if (!w && a < pass_turn_allowance(p, aim, d)) {
    the_pass(p, &t, d);
    return true;
  }
  const MatchPlayer& o = opposing_active(p);
  // With active_turned_away set and the opposing active player within 1024, he kicks at up to a
  // quarter turn, even beyond the normal turn allowance.
  if (!w && a < 0x4000 && s.active_turned_away != 0 && dist_sq_between(p, &o) < sq(1024)) {
    the_pass(p, &t, d);
    return true;
  }
  // 9.
  bool crowded = false;
  std::uint16_t dir = choose_dribble_sector_direction(p, aim, &crowded);
  // 10.
  if (level == 5 && !w) {
    if (!lane_is_clear(p, aim, 56, sq(1536)) && a > 0x6000 && o.pass_readiness >= 80) {
      ai_play_ball_to(p, t.id, 0, kCmdPass);
      return true;
    }
    // At the top level a ball that need not wait goes early when carrying it looks poor: both the
    // dribbling way and the aim are filling up, or the dribbling way alone is above 70.
    if (a < 0x5000 && ((sv(dir) > 40 && sv(aim) > 50) || sv(dir) > 70)) {
      the_pass(p, &t, d);
      return true;
    }
  }
  // 11.
  if (a <= 0x4000 && ((crowded && level >= 3) || angle_distance(dir, aim) > 0x5000)) {
    // Unlike the kicks above, this one does not ask w: a crowded way, or a dribble that leads far
    // from the receiver, outweighs waiting for better timing.
    the_pass(p, &t, d);
    return true;
  }
  // 12. The last man of his side, or a man behind him, keeps it simple.
  if (last_man(p)) {
    if (a < 0x4000) {
      // The ways an eighth of a turn to either side count too, so he releases the ball before he
      // is shut in.
      if (sv(dir) > 60 || sv(static_cast<std::uint16_t>(dir + 0x2000)) > 60 ||
          sv(static_cast<std::uint16_t>(dir - 0x2000)) > 60) {
        ai_set_task_sub(p, kTaskPass, kFirstChance);
        return true;
      }
    } else {
      const std::int32_t q = rated(p, kAbilityB, 40);
      // The distance at which an opponent worries him shrinks with his rating: 3840 at 0, 2805 at
      // 40 and 1280 at 99.
      if (nearest_opponent_within(p, static_cast<float>((99 - q) * 2560 / 99 + 1280))) {
        ai_set_task(p, kTaskLayOff);
        return true;
      }
    }
  }
  // 13.
  if (level == 5 && a <= 0x4000) dir = turn_toward(dir, h, 0x2800);
  // 14.
  if ((level >= 3 && opponent_closing_in(p) == 2) ||
      (a <= 0x5000 && ((t.pass_readiness >= 80 && angle_distance(dir, aim) > 0x4000) ||
                       (count_players_in_cone(p, p->own_goal_angle, 32, p->own_goal_dist_sq, 2) == 0 &&
                        sv(dir) > 50)))) {
    // Switching to the first-chance mode ends this frame; the ball can go on the next one, without
    // the waiting tests of this method.
    ai_set_task_sub(p, kTaskPass, kFirstChance);
    return true;
  }
  // 15.
  if (sector_value_within(dir, kCrowded)) {
    // A free carrier turning toward goal does it as the quick turn.
    if (carrier_free_to_turn(p) && angle_distance(dir, p->goal_angle) < 0x2000)
      ai_run_skill_move(p, kQuickTurnMove);
    else
      set_wanted_direction(p, dir, 0);
    return true;
  }
  // 16.
  ai_set_task(p, side_sign(p) * p->x < -7449.0f ? kTaskLayOff : kTaskChoose);
  return true;
}

// Decides each frame whether to hold the ball for the run or to release it. In order: drop a
// receiver who is running back, wait while the run develops, stop after five seconds, turn toward
// the receiver, and at last play the ball.
bool into_run(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  MatchPlayer& t = target_record(p->ai_target);
  const std::uint16_t h = ai_player_heading(p);
  const std::uint16_t b = bearing_between(p, &t);
  const std::uint32_t d = dist_sq_between(p, &t);
  const float sg = side_sign(p);
  // 1.
  if (sg * t.vx < 0.0f && t.speed != 0 && ahead_of(p, &t) && trunc_abs(p->z - t.z) < 2048) {
    ai_set_task(p, kTaskChoose);
    return true;
  }
  // 2.
  const std::uint32_t a2 = angle_distance(b, h);
  // 3.
  if (ball_held()) {
    // go_on means the run is ripe: the receiver is ahead and either runs freely or is within 1792
    // across the pitch. If not, the two cases below keep the ball a little longer.
    bool go_on = false;
    if (ahead_of(&t, p)) {
      const bool free_run = !nearest_opponent_within(&t, 768.0f) && angle_distance(t.wanted_angle, t.move_angle) < 0x2000 &&
                            t.speed != 0;
      go_on = free_run || trunc_abs(p->z - t.z) < 1792;
    }
    if (!go_on) {
      // The other side's line is the one that matters for the receiver, hence the flipped side.
      const float line = team_lines_of_side((p->side & 1) ^ 1).offside_line_x;
      // The free space asked for around the passer grows by one for each frame counted, from 512
      // to 612 after 100 frames, so he becomes quicker to stop waiting.
      if (sg * t.vx > sg * p->vx && trunc_abs(p->x - t.x) < 1536 && trunc_abs(t.x - line) > 1024 &&
          !nearest_opponent_within(&t, 1024.0f) && lane_is_clear(&t, t.wanted_angle, 32, sq(2560)) &&
          !nearest_opponent_within(p, static_cast<float>(s.frames_since_kick_task + 512)) &&
          lane_is_clear(p, b, 40, d)) {
        // He drifts toward goal, but stays within 0x1000 of the bearing to the receiver so that
        // the pass remains easy to play.
        set_wanted_direction(p, turn_toward(p->goal_angle, b, 0x1000), 0);
        return true;
      }
      if (sg * t.vx > sg * p->vx && ahead_of(p, &t) && !nearest_opponent_within(p, 512.0f) &&
          !nearest_opponent_within(&t, 768.0f) && lane_is_clear(p, b, 40, d)) {
        set_wanted_direction(p, b, 0);
        return true;
      }
    }
  }
  // 4.
  if (s.frames_since_kick_task > 5u * g_sim_rate.sim_fps) {
    // The five-second limit is reached only when the waiting cases above have not returned first.
    ai_set_task(p, kTaskChoose);
    return true;
  }
  // 5.
  const std::uint8_t level = g_computer_players.skill_level;
  // He turns first when the receiver is more than a quarter turn away. The exception is a man
  // almost straight behind and closer than 1536: at 0x7800 and a distance of 1000, the code goes
  // directly to the last steps.
  if (a2 > 0x4000 && (a2 <= 0x7000 || d >= sq(1536))) {
    bool crowded = false;
    const std::uint16_t dir = choose_dribble_sector_direction(p, b, &crowded);
    // A dribbling way far off his heading is accepted only when the receiver himself lies at least
    // 0x6000 round.
    if (dir != kNoAngle && !crowded && (angle_distance(dir, h) < 0x6000 || a2 >= 0x6000)) {
      set_wanted_direction(p, dir, 0);
      return true;
    }
    if (level >= 4) {
      const std::uint16_t tt = turn_toward(b, h, 0x4000);
      // From level 4 he may instead take up to a quarter turn toward the receiver, provided that
      // sector is nearly empty.
      if (sector_value_within(tt, 30)) {
        set_wanted_direction(p, tt, 0);
        return true;
      }
    }
    if (sg * t.x < sg * p->x - 1024.0f && d > sq(1024)) {
      for (std::uint32_t n : {0x2000u, 0x4000u, 0x6000u}) {
        const std::uint16_t tt = turn_toward(b, h, n);
        if (!lane_is_clear(p, tt, 32, sq(1024))) {
          set_wanted_direction(p, tt, 0);
          return true;
        }
      }
      set_wanted_direction(p, b, 0);
      return true;
    }
  }
  // 6.
  if (pass_should_wait(p, b, d) && !nearest_opponent_within(p, 512.0f)) {
    // Waiting is allowed here only while no opponent is within 512; closer than that, the ball is
    // played regardless.
    set_wanted_direction(p, b, 0);
    return true;
  }
  // 7.
  const bool wide = a2 <= 0x6000 && ((level >= 3 && p->ai_subtask == kIntoRunStarted) || pass_lane_grade(p, &t) == 2);
  // Variant 3 needs an angle of at most 0x6000 and either a started run at level 3 or above or a
  // lane grade of 2; all else is played as variant 1.
  ai_play_ball_to(p, t.id, wide ? 3 : 1, kCmdThrough);
  return true;
}

}  // namespace

// Moves the answered request over to the refused fields and then empties it. The copies must come
// first, or the level and id would be lost.
void retire_pass_answer(MatchPlayer* p) {
  answer_byte(p, kRefusedLevel) = answer_byte(p, kAnsweredLevel);
  answer_byte(p, kRefusedId) = answer_byte(p, kAnsweredId);
  answer_byte(p, kRefusalWait) = 1;
  answer_byte(p, kAnsweredLevel) = 0;
  answer_byte(p, kAnsweredId) = 0;
  answer_byte(p, kAnswerCooldown) = 0;
}

// The first two tests return at once and cannot be overruled. The later ones only set w, which the
// time limit of 768 frames at the end clears again, so a pass is not put off forever by a
// team-mate in the way or a run still to come.
bool pass_should_wait(MatchPlayer* p, std::uint16_t angle, std::uint32_t dist_sq) {
  const MatchPlayer& t = target_record(p->ai_target);
  bool w = false;
  // 1.
  if (p->action_state == kStateWalk && (p->sub_state == kCarrySubState || p->sub_state == kCarryTurnSubState || p->sub_state == kCarryCutSubState) &&
      angle_distance(p->move_angle, g_ball.m.direction) < 0x2000) {
    // Compares where the player will be in 5 scaled frames with the predicted ball at 10. If they
    // are more than 512 apart, he could not strike it properly: a gap of 400 in both x and z gives
    // 320000, above the limit of 262144.
    const auto k5 = static_cast<float>(scaled_frames(5));
    const int k10 = scaled_frames(10);
    const float x = p->x + k5 * p->vx - g_ball.prediction.x[k10];
    const float z = p->z + k5 * p->vz - g_ball.prediction.z[k10];
    if (static_cast<std::uint32_t>(x * x + z * z) > sq(512)) return true;
  }
  // 2.
  const MotionPlayer* mp = motion_player_of(*p);
  // A player without a motion record simply skips this test.
  if (mp != nullptr && mp->motion_id == kHoldMotion) return true;
  // 3.
  const std::uint8_t first = first_id_of_side(p->side & 1);
  for (int k = 1; k < kPlayersPerSide; ++k) {
    const MatchPlayer& m = player_by_id(static_cast<std::uint8_t>(first + k));
    if (!player_is_active(&m) || m.id == p->id || m.id == t.id) continue;
    const std::uint32_t e = dist_sq_between(p, &m);
    const std::uint32_t f = angle_distance(angle, bearing_between(p, &m));
    // The nearer a team-mate is, the wider the angle in which he blocks the ball. At 900 he blocks
    // up to 0x1800 off the line; at 1200 he matters only while the ball has no owner, and then up
    // to 0x1000.
    if ((!ball_held() && e < sq(1536) && f < 0x1000) || (e < sq(1024) && f < 0x1800) || (e < sq(512) && f < 0x3800)) {
      w = true;
      break;
    }
  }
  // 4. A receiver coming from behind on a run into space ahead of the
  // passer: the ball waits for the run.
  const float sg = side_sign(p);
  // All of these must hold: the receiver is still behind the passer, his target point is ahead,
  // the pass is longer than 2048 and he is already moving fast. A higher speed_cap of the passer
  // lowers the speed asked for: at 200 it is 2000.
  if (holds_run_slot(&t) && sg * t.x < sg * p->x && sg * t.target_x > sg * p->x && dist_sq > sq(2048) &&
      t.speed > (6400 - 12 * static_cast<std::int32_t>(p->speed_cap)) / 2) {
    const std::int32_t q = rated(p, kAbilityD, 30);
    // A better passer is content with a narrower lane: width 16 at a rating of 99 and 22 at 30.
    if (lane_is_clear(p, angle, static_cast<std::uint32_t>((99 - q) / 10 + 16), dist_sq) &&
        lane_is_clear(&t, p->wanted_angle, 16, sq(3072)))
      w = true;
    // The second reason to wait needs a passer with room, 362 at a rating of 30 and 17 at 99, and
    // a target point with no opposing outfield player within 1536.
    if (!nearest_opponent_within(p, static_cast<float>(512 - 5 * q)) &&
        dist_sq_to_point(p, t.target_x, t.target_z) > sq(1536) &&
        count_outfield_near_point((p->team & 1) ^ 1, 1536.0f, t.target_x, t.target_z) == 0)
      w = true;
  }
  // 5, 6.
  if (p->action_state == kStateDribble && angle_distance(ai_player_heading(p), p->facing) > 0x4000) w = true;
  if (p->action_state == kStateSettle && !nearest_opponent_within(p, 2560.0f)) w = true;
  // 7.
  if (side_ai(p).frames_since_kick_task > static_cast<std::uint32_t>(frames_for_sim_rate(768))) w = false;
  return w;
}

// Runs through a list of searches and returns the first receiver found, so the order is the
// preference. With wide at 0 it stops after the searches around the base direction;
// kNoPassReceiver means nobody was found or searching is not allowed now.
std::uint8_t find_task_pass_receiver(MatchPlayer* p, int wide) {
  SideAiState& s = side_ai(p);
  // 1.
  if (s.pass_lockout != 0 || keep_ball_reason(p) == kBallTooHigh) return kNoPassReceiver;
  // 2.
  const std::uint16_t h = ai_player_heading(p);
  std::uint16_t e = p->wanted_angle;
  // Under pressure in his own half the base direction moves from the wanted way toward his
  // heading, since a large turn would cost the ball. In the dribble state the next line makes it
  // the heading outright.
  if (play_midpoint_own_half(p) && nearest_opponent_within(p, 2048.0f))
    e = s.active_turned_away == 0 ? h : turn_toward(p->wanted_angle, h, wide != 0 ? 0x2000 : 0x4000);
  if (p->action_state == kStateDribble) e = h;
  // 3.
  std::uint8_t r = choose_pass_receiver(p, e, 80, 0x3800);
  if (r != kNoPassReceiver) return r;
  // The lower threshold of 50 is not used when play is deep in his own part of the pitch.
  if (!play_deep_own_6016(p)) {
    r = choose_pass_receiver(p, e, 50, 0x2000);
    if (r != kNoPassReceiver) return r;
  }
  if (wide == 0) return kNoPassReceiver;
  r = choose_pass_receiver(p, h, 80, 0x4000);
  if (r != kNoPassReceiver) return r;
  // The window around the wanted way opens in steps, so a man further off it is found only when
  // none is closer.
  for (std::uint32_t w : {0x2800u, 0x4000u, 0x5800u}) {
    r = choose_pass_receiver(p, p->wanted_angle, 80, w);
    if (r != kNoPassReceiver) return r;
  }
  // Wide out near the touchline the last resort is a pass straight back, opposite to the wanted
  // way.
  if (trunc_abs(p->z) > 7193) return choose_pass_receiver(p, static_cast<std::uint16_t>(p->wanted_angle + 0x8000), 80, 0x2000);
  return kNoPassReceiver;
}

// Does nothing during the lockout or while the side has an open lane; true means the player has
// been moved to the pass task.
bool try_turn_pass(MatchPlayer* p, int wide) {
  if (side_ai(p).pass_lockout != 0 || open_way(p)) return false;
  const std::uint8_t r = find_task_pass_receiver(p, wide);
  if (r == kNoPassReceiver) return false;
  ai_set_pass_task(p, r, kToFeet, 1);
  return true;
}

// Scores the team-mates on the other half of the width and returns the best one's id, or 0 for
// none. Example: 9000 across gives 4, a nearest opponent at 3000 gives 2 and a clear lane to goal
// gives 2, so 8 in all.
std::uint8_t pass_after_hold_ok(MatchPlayer* p) {
  const float sg = side_sign(p);
  const bool p_pos = p->z >= 0.0f;
  const std::uint8_t first = first_id_of_side(p->side & 1);
  std::uint8_t best = 0;
  std::int32_t best_score = 0;
  for (int k = 1; k < kPlayersPerSide; ++k) {
    MatchPlayer& m = player_by_id(static_cast<std::uint8_t>(first + k));
    if (m.id == p->id || (m.z >= 0.0f) == p_pos) continue;
    // A receiver may be up to 2048 behind the passer. If the passer is moving back, the later test
    // asks for a man at least 1024 ahead instead.
    if (!(sg * m.x + 2048.0f > sg * p->x)) continue;
    if (dist_sq_between(p, &m) < sq(6144)) continue;
    if (sg * p->vx < 0.0f && !(sg * m.x >= sg * p->x + 1024.0f)) continue;
    if (sg * m.x < -6732.5f || nearest_opponent_within(&m, 2048.0f) || player_is_engaged(&m)) continue;
    std::int32_t score = trunc_abs(p->z - m.z) / 2048;
    const std::uint8_t o = nearest_player_of_kind(&m, 0, 1);
    if (is_player_id(o) && o <= 22) {
      const std::uint32_t od = dist_sq_between(&m, &player_by_id(o));
      score += od > sq(4608) ? 4 : od > sq(3584) ? 3 : od > sq(2560) ? 2 : od > sq(1536) ? 1 : 0;
    } else {
      // No valid nearest opponent counts as the widest space, 4 points.
      score += 4;
    }
    if (lane_is_clear(&m, m.goal_angle, 32, sq(4096))) score += 2;
    // The strict comparison keeps the lower id on a tie, and a score of 0 is never chosen.
    if (score > best_score) {
      best_score = score;
      best = m.id;
    }
  }
  return best;
}

bool ai_task_pass(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  // 1.
  const bool target_in_box = p->ai_target != 0 && is_player_id(static_cast<std::uint8_t>(p->ai_target)) &&
                             in_attacking_box(&target_record(p->ai_target));
  // A shot comes before any pass, unless the chosen receiver is already in the attacking box.
  if (!target_in_box && try_shot(p)) return true;
  // 2.
  const int c = keep_ball_reason(p);
  if (c == kPoorReceiver || c == kBallTooHigh || c == kRunOnNearGoal) {
    give_up(p);
    return true;
  }
  if (c == kClearRunAtGoal) {
    retire_pass_answer(p);
    // He turns toward the wanted way by at most a quarter turn, and heads for goal when the line
    // test leaves no direction.
    std::uint16_t dir = turn_toward(p->wanted_angle, ai_player_heading(p), 0x4000);
    if (drop_direction_over_line(p, dir) == kNoAngle) dir = g_ball.ball_goal_angle;
    set_wanted_direction(p, dir, 1);
    give_up(p);
    return true;
  }
  // 3.
  if (!is_team_mate(p, static_cast<std::uint8_t>(p->ai_target))) ai_set_subtask(p, kChooseReceiver);
  // 4.
  switch (p->ai_subtask) {
    case kChooseReceiver: {
      const std::uint8_t r = find_task_pass_receiver(p, 1);
      if (r == kNoPassReceiver) {
        // With no receiver, the ball is carried under pressure instead of staying in this task.
        ai_set_task(p, kTaskPressedCarry);
        return true;
      }
      ai_set_subtask(p, kToFeet);
      // Must be set before to_feet, which reads the target straight away in the same call.
      p->ai_target = r;
      return to_feet(p);
    }
    case kToFeet:
    case kToFeetChosen: return to_feet(p);
    case kFirstChance: {
      MatchPlayer& t = target_record(p->ai_target);
      const std::uint32_t d = dist_sq_between(p, &t);
      if (pass_to_task_target(p, &t, d)) return true;
      // Looks at where the receiver will be one step on. Closer than 768 there is no point in a
      // pass, so the choice of task starts again; otherwise the ball goes without further waiting.
      if (dist_sq_to_point(p, t.x + t.vx, t.z + t.vz) < sq(768))
        ai_set_task(p, kTaskChoose);
      else
        ai_play_ball_to(p, t.id, 0, kCmdPass);
      (void)s;
      return true;
    }
    case kIntoRun:
    case kIntoRunStarted: return into_run(p);
    default: return false;
  }
}
