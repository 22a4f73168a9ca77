// Task 11: playing the ball on to a team-mate other than the one who played
// it in, and the two tests the pass task shares with it: the keep-ball
// test and the turn allowance.
#include <cmath>

#include "match/ai/decisions/ai_task_handlers.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/pass_receiver_choice.h"
#include "match/ai/decisions/pass_request_answer.h"
#include "match/ai/decisions/pass_task.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/motion/motion_player.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/computer_input.h"
#include "match/motion/dribble_directions.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"

using namespace decision_fields;
using namespace decision_geometry;
using namespace pass_task_local;

namespace {

constexpr std::uint16_t kStand = 0xfffe;
constexpr std::uint16_t kLongStrideMotion = 768;
// Subtask 0 is the unstarted state. kTurningToPass drops back to kSearching when the chosen
// receiver stops being ready.
enum PlayToMateStep : std::uint32_t { kSearching = 1, kTurningToPass = 2 };
constexpr std::uint8_t kStateSettle = 11;

// A player without a motion record yields 0, so the comparison with kLongStrideMotion simply fails
// for him.
std::uint16_t motion_id_of(const MatchPlayer& p) {
  const MotionPlayer* m = motion_player_of(p);
  return m != nullptr ? m->motion_id : 0;
}

}  // namespace

namespace pass_task_local {

// The id is cut to eight bits, and 0, kNoPlayer or anything above 22 falls back to player 1. The
// reference is therefore usable, but a caller that cares whether a target exists must test
// ai_target first, as keep_ball_reason does.
MatchPlayer& target_record(std::int32_t id) {
  const auto v = static_cast<std::uint8_t>(id);
  return player_by_id(v == kNoPlayer || v == 0 || v > 22 ? 1 : v);
}

// Moves both players on by the same number of velocity steps, then takes the bearing between the
// two predicted points. Gaps of 1024 in x and 512 in z give 1536 / 256 + 2 = 8 steps, and the
// added 2 keeps some lead at point-blank range.
std::uint16_t predicted_aim(const MatchPlayer* p, const MatchPlayer* t) {
  const std::int32_t k = (trunc_abs(p->x - t->x) + trunc_abs(p->z - t->z)) / 256 + 2;
  const auto f = static_cast<float>(k);
  return angle_to_point(p->x + f * p->vx, p->z + f * p->vz, t->x + f * t->vx, t->z + f * t->vz);
}

// The side sign mirrors x so one comparison serves both directions of play. Players level in x are
// not ahead of each other.
bool ahead_of(const MatchPlayer* a, const MatchPlayer* b) {
  const float s = side_sign(a);
  return s * a->x > s * b->x;
}

std::uint16_t turn_toward(std::uint16_t target, std::uint16_t from, std::uint32_t most) {
  return static_cast<std::uint16_t>(turn_angle_toward(target, from, most));
}

}  // namespace pass_task_local

// Returns how far off his heading the target may be for the pass to go. g is a strictness taken
// off 0x5000, so long distances demand a straighter pass, while blocked lanes and opponents near
// the line cut g and let him release earlier. d is a squared distance. The result runs from 0x1000
// (22.5 degrees) up to 0x5000 (112.5 degrees).
std::uint16_t pass_turn_allowance(MatchPlayer* p, std::uint16_t angle, std::uint32_t d) {
  const MatchPlayer& t = target_record(p->ai_target);
  std::int32_t g = 0, f = 0;
  // 1.
  const std::uint8_t st = p->action_state;
  if (st == 2 || st == 11 || st == 14) {
    if (d < sq(4096)) {
      g = 0x3000;
    } else if (d < sq(6144)) {
      g = 0x3800;
      f = 0x1800;
    } else {
      g = 0x4000;
      f = 0x2000;
    }
  } else if (d < sq(2048)) {
    g = 0x1800;
  } else if (d < sq(3072)) {
    g = 0x2800;
    f = 0x800;
  } else if (d < sq(4096)) {
    g = 0x2c00;
    f = 0x1000;
  } else if (d < sq(6144)) {
    g = 0x3000;
    f = 0x1800;
  } else {
    g = 0x3800;
    f = 0x2000;
  }
  // 2.
  if (t.speed > speed_cap_of(p)) g /= 2;
  // 3, 4.
  if (!lane_is_clear(p, angle, 24, sq(1536))) g = 2 * g / 3;
  // The lane cuts compound: from 0x3000 (12288), three blocked lanes leave 8192, then 5461, then
  // 3640.
  if (!lane_is_clear(p, angle, 48, sq(1024))) g = 2 * g / 3;
  if (!lane_is_clear(p, angle, 64, sq(512))) g = 2 * g / 3;
  if (!lane_is_clear(p, p->facing, 32, sq(1024))) g /= 2;
  // 5.
  if (t.pass_readiness < 20) {
    // A barely ready receiver loosens the test most at short range: space kinds 0 and 4 keep a
    // quarter, half or three quarters of g, kind 1 keeps 5, 6 or 7 eighths, and other kinds leave
    // it alone.
    const int band = d < sq(3072) ? 0 : d < sq(4096) ? 1 : 2;
    if (t.space_kind == 0 || t.space_kind == 4) {
      g = band == 0 ? g / 4 : band == 1 ? g / 2 : 6 * g / 8;
    } else if (t.space_kind == 1) {
      g = (5 + band) * g / 8;
    }
  }
  // 6.
  const float line = team_lines_of_side(p->side & 1).offside_line_x;
  if (play_deep_own_6016(p) || trunc_abs(p->x - line) < 3072) {
    // r is already squared, so the second test with 2 * r reaches only about 1.4 times as far:
    // 3072 becomes roughly 4344.
    const std::uint32_t r = p->ball_dist_sq > sq(256) ? sq(3072) : sq(2048);
    if (!lane_is_clear(p, angle, 32, r)) {
      g = d < sq(3072) ? g / 4 : d < sq(4608) ? 2 * g / 4 : 3 * g / 4;
    } else if (!lane_is_clear(p, angle, 32, 2 * r)) {
      const int band = d < sq(3072) ? 0 : d < sq(4608) ? 1 : 2;
      g = (5 + band) * g / 8;
    }
  }
  // f is a floor under all the cuts. Between 3072 and 4096 outside the three special states it is
  // 0x1000, so the allowance cannot pass 0x4000 however many lanes are blocked.
  const std::int32_t m = g > f ? g : f;
  return static_cast<std::uint16_t>(0x5000 - m);
}

// The tests run in order and the first that matches decides, so moving one changes the outcome.
// choose_run_receiver gives up its search on any non-zero result.
int keep_ball_reason(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  const std::uint16_t h = ai_player_heading(p);
  const MatchPlayer& o = opposing_active(p);
  // 1.
  const std::uint8_t answered = answer_byte(p, kAnsweredLevel);
  if (answered == 2 || answered == 3) return kFreeToPass;
  const bool open_way = g_rule_event.open_lane[p->side & 1] != 0;
  // 2, 3.
  if (p->ai_task == kTaskPass && (p->ai_subtask == 64 || p->ai_subtask == 80)) {
    if (!open_way) return kFreeToPass;
    // With an open lane, these two pass steps are held back only within 7680 of goal and 45
    // degrees of its bearing. Otherwise the later tests still apply.
    if (angle_distance(h, p->goal_angle) < 0x2000 && p->goal_dist_sq < sq(7680)) return kRunOnNearGoal;
  } else if (p->ai_task != kTaskPass && ball_high_for_receiver(p)) {
    return kBallTooHigh;
  }
  // 4.
  if (player_zone_code(p->id) != 4 && lane_is_clear(p, p->goal_angle, 40, sq(2304))) {
    const std::uint16_t to_o = bearing_between(p, &o);
    const bool long_stride = motion_id_of(o) == kLongStrideMotion && angle_distance(h, to_o) > 0x2800;
    if (play_deep_opp_3008(p) && angle_distance(h, p->wanted_angle) < 0x3000) {
      if (ahead_of(p, &o) || long_stride) return kClearRunAtGoal;
      // Here the opponent is more than 90 degrees off the carrier's heading and also moving more
      // than 90 degrees away from it, so he counts as beaten even when he is not behind in x.
      if (angle_distance(to_o, h) > 0x4000 && angle_distance(o.move_angle, h) > 0x4000) return kClearRunAtGoal;
    }
    if (open_way && angle_distance(h, p->wanted_angle) < 0x3000 && play_midpoint_opp_half(p)) {
      if (ahead_of(p, &o) || long_stride) return kClearRunAtGoal;
    }
  }
  // 5.
  if (p->ai_task == kTaskPass && p->ai_target != 0) {
    MatchPlayer& t = target_record(p->ai_target);
    if (play_deep_own_8729(&t) && nearest_opponent_within(&t, 1280.0f)) return kPoorReceiver;
    // With no one-two under way and a clear way to goal, a pass to somebody further back is
    // refused.
    if (s.one_two[0][0] == kNoPlayer && open_way && lane_is_clear(p, p->goal_angle, 24, sq(1536)) && ahead_of(p, &t))
      return kPoorReceiver;
    const std::uint32_t d = dist_sq_between(p, &t);
    if (d < sq(768)) return kPoorReceiver;
    if (d < sq(1280) && angle_distance(t.facing, bearing_between(&t, p)) < 0x3000) return kPoorReceiver;
    const std::uint8_t level = g_computer_players.skill_level;
    // Low skill levels, and level 2 with a rating of 45 or less, stop here and pass without
    // looking at the receiver's readiness.
    if (level <= 1 || (level == 2 && rated(p, kAbilityD, 30) <= 45)) return kFreeToPass;
    // Hint 2 raises the readiness needed from 1 to 21.
    if (s.pass_kind_hint == 2 && t.pass_readiness <= 20) return kPoorReceiver;
    return t.pass_readiness == 0 ? kPoorReceiver : kFreeToPass;
  }
  return kFreeToPass;
}

// Runs one step per call. Subtask 0 falls straight through into the search, while a found receiver
// is only turned to on the next call. False is returned only for a subtask it does not know.
bool ai_task_play_to_mate(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  const std::uint16_t h = ai_player_heading(p);
  s.pass_lockout = 0;
  // 1.
  if (p->ai_subtask == 0) {
    if (p->action_state == kStateSettle && g_ball.hold_frames > scaled_frames(24)) {
      // Subtask stays 0, so the wait is tested again on the next call and the search timer has not
      // started yet.
      set_wanted_direction(p, kStand, 0);
      return true;
    }
    ai_set_subtask(p, kSearching);
    p->ai_timer = scaled_frames(32);
  }
  // 2.
  if (p->ai_subtask == kSearching) {
    struct Try {
      int dir;  // 0 heading, 1 goal bearing, 2 wanted direction
      std::uint8_t k;
      std::uint32_t width;
      // When set, the first touch id is written to receiver_hint before the attempt. Otherwise the
      // loop leaves the hint as it is.
      bool skip_passer;
    };
    static constexpr Try kTries[] = {{0, 80, 0x4000, true},  {0, 50, 0x4000, true},  {0, 80, 0x8000, true},
                                     {0, 50, 0x4000, true},  {0, 50, 0x4000, false}, {0, 50, 0x8000, true},
                                     {0, 50, 0x8000, false}, {1, 20, 0x3000, true},  {2, 20, 0x4000, true}};
    // The first attempt that finds a receiver ends the loop, so the table order is the order of
    // preference.
    for (const Try& t : kTries) {
      if (t.skip_passer) s.receiver_hint = g_ball_play.touch_ids[0];
      const std::uint16_t a = t.dir == 0 ? h : t.dir == 1 ? p->goal_angle : p->wanted_angle;
      const std::uint8_t r = choose_pass_receiver(p, a, t.k, t.width);
      if (r != kNoPassReceiver) {
        ai_set_subtask(p, kTurningToPass);
        p->ai_target = r;
        p->ai_timer = frames_for_sim_rate(64);
        return true;
      }
    }
    // The search is dropped for the carry once time is up, the ball has an owner or it lies within
    // 256. Until then he stands and tries again.
    if (p->ai_timer == 0 || g_ball_play.ball_owner != 0 || p->ball_dist_sq < sq(256))
      ai_set_task(p, kTaskCarry);
    else
      set_wanted_direction(p, kStand, 0);
    return true;
  }
  // 3.
  if (p->ai_subtask != kTurningToPass) return false;
  MatchPlayer& t = target_record(p->ai_target);
  const std::uint16_t b = bearing_between(p, &t);
  const std::uint32_t d = dist_sq_between(p, &t);
  // Distance and lanes are measured afresh each call, so the allowance can widen while he turns.
  if (angle_distance(b, h) < pass_turn_allowance(p, b, d)) {
    ai_play_ball_to(p, static_cast<std::uint8_t>(p->ai_target), 0, kCmdPass);
    return true;
  }
  std::uint16_t dir = b;
  // The lanes widen as they shorten. One blocked lane or an opponent within 768 is enough to leave
  // the direct bearing for a dribble sector.
  if (nearest_opponent_within(p, 768.0f) || !lane_is_clear(p, b, 32, sq(2304)) || !lane_is_clear(p, b, 48, sq(1792)) ||
      !lane_is_clear(p, b, 64, sq(1280)))
    dir = choose_dribble_sector_direction(p, b, nullptr);
  // An expired timer overrides the detour: he turns from his facing toward the receiver, by a
  // limit of 0x2000 (45 degrees).
  if (p->ai_timer == 0) dir = turn_toward(b, p->facing, 0x2000);
  set_wanted_direction(p, dir, 0);
  // This re-enters the search directly, skipping the settling wait and the search timer set up
  // under subtask 0.
  if (t.pass_readiness <= 1) ai_set_subtask(p, kSearching);
  return true;
}
