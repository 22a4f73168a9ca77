// Task 15: moving the ball on under pressure at the back.
//
// Taken by a ball player who is turned away or pressed, mostly in his own
// half. Each frame it chooses between handing over to the lay-off task, a
// safe short pass, a long ball and carrying the ball on in a chosen
// direction while it decides again. It counts the receivers it and the
// long-ball task hand to the pass task: the longer the side passes the ball
// about at the back, the likelier the long ball.
#include "match/ai/decisions/ai_task_handlers.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/long_ball.h"
#include "match/ai/decisions/pass_receiver_choice.h"
#include "match/ai/decisions/strike_decisions.h"
#include "match/ai/decisions/task_lay_off.h"
#include "match/ai/decisions/zone_grid.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/sim_rate.h"
#include "match/motion/computer_input.h"
#include "match/motion/dribble_directions.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"

#include <cmath>

using namespace decision_fields;
using namespace decision_geometry;

namespace {

constexpr std::uint16_t kNoAngle = 0xffff;
enum ForwardStep : std::uint32_t { kFirstFrame = 0, kCarrying = 1 };
constexpr std::uint8_t kHandOverLimit = 3;
constexpr std::uint8_t kPlanKeepBall = 1, kPlanKeepBallLate = 15;

bool turn_blocked_toward(const MatchPlayer* p, std::uint16_t a) {
  return side_ai(p).active_turned_away != 0 && angle_distance(p->facing, a) > 0x4000 &&
         (!lane_is_clear(p, a, 32, sq(1024)) || !lane_is_clear(p, a, 64, sq(512)));
}

std::int32_t press_radius(const MatchPlayer* p) { return (99 - rated(p, kAbilityB, 40)) * 2560 / 99 + 1280; }

// The steps both sub-tasks share.
bool both_steps(MatchPlayer* p, std::uint16_t d) {
  SideAiState& s = side_ai(p);
  const std::uint8_t hand_overs = g_computer_players.pass_hand_overs;
  // 1. Both draws are always made.
  std::int32_t l = side_tactic_percent(p, 3) / 2;
  if (match_random_below(60) < find_set_piece_role(p, 1)) l = 2;
  if (match_random_below(100) < side_tactic_percent(p, 2)) l = 2;
  if (s.attack_plan == kPlanKeepBall || s.attack_plan == kPlanKeepBallLate) l = 0;
  // 2.
  if (static_cast<std::int32_t>(hand_overs) > l) {
    if (l == 0 && long_ball_open(p) != 0) {
      ai_set_task(p, kTaskLongBall);
      return true;
    }
    if (choose_pass_receiver_near(p, p->wanted_angle, 80, 0x3000)) return true;
    if (long_ball_open(p) != 0) {
      ai_set_task(p, kTaskLongBall);
      return true;
    }
  }
  // 3.
  if (count_opponents_near(p, 2048.0f) >= 2) {
    if (choose_pass_receiver_near(p, p->facing, 80, 0x3000)) return true;
    if (choose_pass_receiver_near(p, static_cast<std::uint16_t>(turn_angle_toward(p->wanted_angle, p->facing, 0x2000)),
                                  50, 0x3000))
      return true;
  }
  // 4.
  if (long_ball_open(p) != 0) {
    const auto c = static_cast<std::uint16_t>(2 * find_set_piece_role(p, 1) + rated(p, kAbilityE, 40) / 10);
    if (match_random_below(150) < c) {
      ai_set_task(p, kTaskLongBall);
      return true;
    }
  }
  // 5.
  if (turn_blocked_toward(p, d) || should_clear_ball(p, d)) {
    ai_set_task(p, kTaskLayOff);
    return true;
  }
  // 6. A challenger running head-on at the carrier.
  const MatchPlayer& o = opposing_active(p);
  if (is_player_id(o.id) && o.id <= 22 && angle_distance(o.move_angle, d) > 0x6000) {
    const std::int32_t b = rated(p, kAbilityB, 40);
    const auto k = static_cast<float>((99 - b) / 10 + 20);
    const auto lx = static_cast<float>(static_cast<std::int32_t>(k * o.vx));
    const auto lz = static_cast<float>(static_cast<std::int32_t>(k * o.vz));
    const auto lead = static_cast<std::int32_t>(std::sqrt(lx * lx + lz * lz));
    const auto gap = static_cast<std::int32_t>(std::sqrt(static_cast<float>(dist_sq_between(p, &o))));
    if (gap < (99 - b) * 256 / 10 + lead) ai_set_task(p, kTaskLayOff);
  }
  // 7.
  if (d != kNoAngle) set_wanted_direction(p, d, 0);
  return true;
}

}  // namespace

bool ai_task_forward_pass(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  const std::uint8_t level = g_computer_players.skill_level;
  std::uint16_t d = kNoAngle;
  if (p->ai_subtask == kFirstFrame) {
    // 1.
    if (level < 3 ? play_deep_own_8729(p) : should_clear_ball(p, p->goal_angle)) {
      ai_set_task(p, kTaskLayOff);
      return true;
    }
    // 2, 3.
    const bool pressed = nearest_opponent_within(p, 1536.0f);
    const bool facing_on = angle_distance(p->facing, p->wanted_angle) < 0x3000;
    if (pressed && facing_on && choose_pass_receiver_near(p, p->facing, 80, 0x3000)) return true;
    const float line = team_lines_of_side(p->side & 1).offside_line_x;
    if (pressed && trunc_abs(p->x - line) < 1536 && facing_on) {
      ai_set_task(p, kTaskLayOff);
      return true;
    }
    // 4.
    bool crowded = false;
    d = choose_dribble_sector_direction(p, p->goal_angle, &crowded);
    if (d == kNoAngle || crowded) d = p->facing;
    // 5, 6.
    ai_set_subtask(p, kCarrying);
    s.pass_lockout = static_cast<std::uint8_t>(scaled_frames(16));
    if (!nearest_opponent_within(p, 1024.0f) && lane_is_clear(p, p->facing, 56, sq(1536))) d = p->facing;
    return both_steps(p, d);
  }
  if (p->ai_subtask != kCarrying) return false;
  // 1.
  if (keeper_back_pass_option(p, 1)) {
    ai_set_task_sub(p, kTaskLayOff, 2);
    return true;
  }
  // 2.
  const std::uint8_t hand_overs = g_computer_players.pass_hand_overs;
  if (ball_low_and_settled() && ((g_ball_play.ball_owner != 0 && (hand_overs < kHandOverLimit || s.active_turned_away != 0)) ||
                                 nearest_opponent_within(p, static_cast<float>(press_radius(p))))) {
    const std::uint16_t h = ai_player_heading(p);
    struct Try {
      bool heading;
      std::uint32_t width;
    };
    static constexpr Try kTurned[] = {{true, 0x3000}, {true, 0x4000}};
    static constexpr Try kFacing[] = {{true, 0x2000}, {true, 0x3000}, {false, 0x3000}};
    const bool turned = s.active_turned_away != 0;
    const Try* tries = turned ? kTurned : kFacing;
    const int n = turned ? 2 : 3;
    std::uint8_t g = kNoPassReceiver;
    for (int i = 0; i < n && g == kNoPassReceiver; ++i)
      g = choose_pass_receiver(p, tries[i].heading ? h : p->wanted_angle, 80, tries[i].width);
    // b. The receiver found is refused while the lockout keeps the ball
    // away from the two who played it last.
    const bool refused =
        s.pass_lockout != 0 && (g == g_ball_play.touch_ids[0] || g == g_ball_play.touch_ids[1]);
    if (g != kNoPassReceiver && !refused) {
      ai_set_task_sub(p, kTaskPass, 1);
      p->ai_target = g;
      g_computer_players.pass_hand_overs = static_cast<std::uint8_t>(hand_overs + 1);
      return true;
    }
    // c. A man behind his line player gets rid of it.
    if (behind_line_player(p) == 1) {
      ai_set_task(p, kTaskLayOff);
      return true;
    }
  }
  // 3.
  d = pick_sector_by_kind(p, 1, 8, 0);
  if (d == kNoAngle) {
    bool crowded = false;
    d = choose_dribble_sector_direction(p, p->goal_angle, &crowded);
    if (crowded) {
      ai_set_task(p, kTaskLayOff);
      return true;
    }
  }
  return both_steps(p, d);
}
