// Shot watch: follows every computer shot of an observed match from the
// frame it leaves the foot to the first thing that happens to it: a touch
// by another player, the goal frame, the goal line (in the goal, over the
// bar, wide), or the end of open play. For each it keeps the kicker's state, sub-state and
// motion, his power gauge and strength code, his shooting skill, the ball's
// height, vertical speed, speed and spin the frame it left, and where it
// crossed the line.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "match/harness/match_observer.h"

namespace kvtest {

enum class ShotEnd : std::uint8_t { kInGoal, kOverBar, kWide, kFrame, kKeeper, kOpponent, kMate, kPlayStopped };

struct ShotRecord {
  std::uint32_t frame = 0;
  std::uint8_t kicker = 0;
  std::uint8_t state = 0;
  std::uint16_t sub_state = 0;
  std::uint16_t motion = 0;
  std::uint8_t gauge_kind = 0;
  std::uint8_t gauge = 0;
  std::int32_t strength = 0;
  std::uint32_t skill = 0;   // shooting skill (word 4, bits 0..6) rescaled at 30
  std::uint16_t ball_state = 0;
  float distance = 0.0f;     // from the ball to the middle of the goal line
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float vertical_speed = 0.0f;
  std::int32_t speed = 0;
  std::int32_t spin = 0;
  ShotEnd end = ShotEnd::kPlayStopped;
  std::uint32_t frames = 0;  // from the strike to the end
  float line_y = 0.0f, line_z = 0.0f;  // where it crossed the goal line
  // Its heights (up positive): where it had gone 1,500 over the ground from
  // the strike, the highest within those 1,500, and the highest to its end.
  float height_1500 = -1.0f, peak_1500 = 0.0f, peak = 0.0f;
  // A shot touched by an opponent or the keeper: the toucher's action state,
  // and the situation the ball went out for before anyone else touched it
  // within three seconds (0 when play went on).
  std::uint8_t toucher_state = 0;
  std::uint8_t out_after = 0;
  // The defending outfield player nearest the line of the shot the frame
  // after it left the foot (0 none): his action state, sub-state,
  // positioning job, whether he was in his side's active pair, how far he
  // stood off the line and along it from the ball.
  std::uint8_t defender = 0;
  std::uint8_t defender_state = 0;
  std::uint16_t defender_sub = 0;
  std::uint8_t defender_job = 0;
  bool defender_in_pair = false;
  float off_line = 0.0f, along = 0.0f;
  // The block choice while the shot flew: how often he was asked, the rule
  // other than out of reach that turned him down most often (0 none), and whether anyone of the
  // defending side started an action from it.
  // The ball's nearest pass by him (ground distance, its height then) and
  // the rule he heard on that frame (-1 not asked then).
  std::uint32_t asked = 0;
  int refusal = 0;
  float pass_distance = 1e9f, pass_height = 0.0f;
  int pass_rule = -1;
  std::uint8_t pass_state = 0;  // his action state and sub-state then
  std::uint16_t pass_sub = 0;
  bool block_started = false;
};

struct ShotReport {
  MatchReport match;
  std::vector<ShotRecord> shots;
  // Every refusal of the nearest defenders' block choices in flight, by rule.
  std::map<int, int> refusals;
};

ShotReport watch_shots(const ObserverOptions& options);
// A summary by action state and end, then one line per shot when `each`.
std::string format_shot_report(const ShotReport& report, bool each);

}  // namespace kvtest
