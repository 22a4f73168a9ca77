/*
 * Turns a team-mate's request for the ball into a pass or long-ball task for the ball player, or
 * records a refusal. A call goes through the cooldown, the draw of the requester, the refusal
 * wait, the task mask and last the kind of ball, and leaves at the first step that says no. The
 * counters live in the player's own answer bytes and advance only on calls that reach them, so
 * they measure frames only if the function runs once a frame.
 */
#include "match/ai/decisions/pass_request_answer.h"

#include <cmath>

#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/motion/sectors_and_lanes.h"

using namespace decision_geometry;

namespace {

// Both counters start at 1 and rise by one per call; a count past its end resets and lets that
// same call go on. With 10, nine calls after an answer are turned away and the tenth proceeds;
// with 2, one call is turned away.
constexpr std::uint8_t kCooldownEnd = 10;
constexpr std::uint8_t kRefusalEnd = 2;
constexpr std::uint32_t kGroundReachSq = 9216u * 9216u;
// Tasks a request of each level may interrupt, one bit per task.
constexpr std::uint32_t kInterruptible[4] = {
    0,
    (1u << 0) | (1u << 1) | (1u << 2) | (1u << 5) | (1u << 10) | (1u << 11) | (1u << 14),
    (1u << 0) | (1u << 1) | (1u << 2) | (1u << 4) | (1u << 5) | (1u << 6) | (1u << 7) | (1u << 8) | (1u << 9) |
        (1u << 10) | (1u << 11) | (1u << 14),
    0xffffu,
};
constexpr std::uint32_t kToFeet = 1, kIntoRun = 64, kRunOnLofted = 80, kLongBallToRequester = 3;
// The ground ball starts at 8000 and slows by 96 a frame; the lofted one by 32.
constexpr std::int32_t kPassSpeed = 8000, kGroundDecel = 96, kLoftDecel = 32;
constexpr std::int32_t kLeadMargin = 30;
constexpr std::int32_t kRunAllowance = 384;

// The simulation's speed-to-distance factor: 256 at 60 frames per second.
std::int32_t speed_scale() { return static_cast<std::int32_t>(g_sim_rate.sim_fps) * 256 / 60; }

}  // namespace

std::uint8_t& answer_byte(MatchPlayer* p, AnswerByte which) { return p->pass_throttle[which]; }

// At 60 frames per second, speed 8000 and slowdown 96 give k 96 and b 41, so a distance of 6000
// gives the root of 16000 - 1681, cut to 119, less 41: 78 frames.
std::int32_t pass_lead_time(std::int32_t dist, std::int32_t speed0, std::int32_t dec) {
  const std::int32_t scale = speed_scale();
  std::int32_t k = 256 * dec / scale;
  // k is a divisor below, so a small slowdown at a high frame rate must not leave it at zero.
  if (k <= 0) k = 1;
  const std::int32_t b = (speed0 / 2) / k;
  // A short pass gives a negative radicand: the ball is there at once.
  const double radicand = static_cast<double>(scale) * dist / k - static_cast<double>(b) * b;
  if (radicand <= 0.0) return 0;
  const std::int32_t t = static_cast<std::int32_t>(std::sqrt(radicand)) - b;
  // A positive radicand can still have a root below b: distance 1200 in the example above gives 38
  // - 41, which becomes 0.
  return t < 0 ? 0 : t;
}

void answer_pass_request(MatchPlayer* p) {
  // 1.
  if (p->ai_task == kTaskPass || p->ai_task == kTaskLongBall) return;
  // 2.
  std::uint8_t& cooldown = answer_byte(p, kAnswerCooldown);
  if (cooldown != 0) {
    cooldown = static_cast<std::uint8_t>(cooldown + 1);
    if (cooldown > kCooldownEnd) cooldown = 0;
    if (cooldown != 0) return;
  }
  // 3. The highest request of the side, one requester drawn among equals.
  const std::uint8_t first = first_id_of_side(p->side & 1);
  std::uint8_t level[kPlayersPerSide] = {};
  std::uint8_t top = 0;
  for (int k = 0; k < kPlayersPerSide; ++k) {
    const MatchPlayer& m = player_by_id(static_cast<std::uint8_t>(first + k));
    level[k] = player_is_active(&m) ? m.pass_request : 0;
    if (level[k] > top) top = level[k];
  }
  // With no request top is 0 and all slots tie; the empty mask of level 0 then refuses whoever is
  // drawn. The draw counts down over the ties: with three of them, pick 1 passes over the first
  // and takes the second.
  int n = 0;
  for (std::uint8_t l : level) n += l == top ? 1 : 0;
  int pick = static_cast<int>(match_random_below(static_cast<std::uint32_t>(n)));
  std::uint8_t requester = 0;
  for (int k = 0; k < kPlayersPerSide; ++k) {
    if (level[k] != top) continue;
    if (pick-- == 0) {
      requester = static_cast<std::uint8_t>(first + k);
      break;
    }
  }
  if (requester == p->id) return;
  // 4.
  std::uint8_t& wait = answer_byte(p, kRefusalWait);
  if (wait != 0) {
    wait = static_cast<std::uint8_t>(wait + 1);
    // This needs top, so it has to follow the search: a level above the refused one ends the wait
    // at once.
    if (answer_byte(p, kRefusedLevel) < top || wait > kRefusalEnd) wait = 0;
    if (wait != 0) return;
  }
  // 5, 6.
  const std::uint8_t m = top > 3 ? 3 : top;
  // The range test comes first because a shift by a negative count or by 32 and more is undefined.
  // Even level 3 admits only tasks 0 to 15.
  const bool allowed =
      p->ai_task >= 0 && p->ai_task < 32 && (kInterruptible[m] & (1u << static_cast<std::uint32_t>(p->ai_task))) != 0;
  if (!allowed) {
    answer_byte(p, kRefusedLevel) = top;
    answer_byte(p, kRefusedId) = requester;
    wait = 1;
    return;
  }
  // 7.
  answer_byte(p, kAnsweredLevel) = top;
  answer_byte(p, kAnsweredId) = requester;
  cooldown = 1;
  p->ai_target = requester;
  const MatchPlayer& r = player_by_id(requester);
  const std::uint32_t d2 = dist_sq_between(p, &r);
  const auto dist = static_cast<std::int32_t>(std::sqrt(static_cast<float>(d2)));
  const float sr = side_sign(&r);
  const float line = team_lines_of_side((r.side & 1) ^ 1).offside_line_x;
  // The room left to the requester before the offside line along his attack, negative once he is
  // past it. The allowance taken off his forward speed is 1 at 60 frames per second and 3 at 30,
  // by integer division.
  const float gap = sr * line - sr * r.x;
  const float run = sr * r.vx - static_cast<float>(kRunAllowance / speed_scale());
  if (d2 < kGroundReachSq && lane_is_clear(p, bearing_between(p, &r), 1, d2)) {
    const std::int32_t t = pass_lead_time(dist, kPassSpeed, kGroundDecel);
    // With gap 900, run 10 and t 78, he covers 10 * 108 = 1080 and would pass the line, so the
    // ball goes into his run; a slower man gets it to feet.
    ai_set_task_sub(p, kTaskPass, gap < run * static_cast<float>(t + kLeadMargin) ? kIntoRun : kToFeet);
  } else {
    // A near requester whose ground lane is blocked comes here too.
    const std::int32_t t = pass_lead_time(dist, kPassSpeed, kLoftDecel);
    if (gap < run * static_cast<float>(t + kLeadMargin))
      ai_set_task_sub(p, kTaskPass, kRunOnLofted);
    else
      ai_set_task_sub(p, kTaskLongBall, kLongBallToRequester);
  }
}
