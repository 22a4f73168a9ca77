// Pass watch: follows every aimed computer pass of an observed match (the
// observer's is_aimed_pass: a kick state with a team-mate as receiver, the
// first-time kick or clearance never) from the moment its kicker enters it
// to the next touch by another player, and sorts the passes that did not
// reach a team-mate by what went wrong:
//   unstruck     the kick state ended (or the ball went to someone else)
//                before the kicker touched the ball again;
//   off line     struck more than kOffLine off the line to the receiver;
//   near miss    the ball passed within kNearMiss of the receiver and he
//                never touched it (split by his action state then);
//   elsewhere    intercepted in the lane, or into space nobody reached.
// A pass struck at the mate (as the observer counts one) that crosses the
// touch line before anybody else touches it is also listed (one line each)
// with what the kick was given and how it went out, and sorted by how it
// went out:
//   aimed out    the point the kick was paced for lies beyond the line;
//   past him     it came within kNearMiss of the receiver, who let it go;
//   too long     aimed inside, it ran on past its point and over the line;
//   short of it  it crossed the line before reaching its point (the line
//                of the kick ran out of the pitch, or it bent out).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "match/harness/match_observer.h"

namespace kvtest {

inline constexpr float kNearMiss = 400.0f;
inline constexpr std::uint32_t kOffLine = 0x1800;

struct PassReport {
  int passes = 0;          // aimed passes followed to their next touch
  int to_mate = 0;         // first touched by a team-mate
  int unstruck = 0;
  int off_line = 0;
  int near_miss = 0;
  int near_miss_receiving = 0;  // of them: the receiver in the receive state
  int near_miss_meeting = 0;    // of them: in a ball-meeting motion
  int elsewhere = 0;
  int to_keeper_flag = 0;  // receiver byte 1 or 12 (a keeper, or the contest flag)
  int near_miss_fast = 0;       // of them: the ball faster than 9,000 there
  // The receiver's action and sub-state at the nearest approach of a near
  // miss, and the kicker's when a pass went unstruck (state << 16 | sub).
  std::map<std::uint32_t, int> near_miss_states;
  std::map<std::uint32_t, int> unstruck_states;
  // Passes that went out for a throw-in before another touch, by how.
  int out_throw_ins = 0;
  int out_aimed_out = 0;
  int out_past_him = 0;
  int out_too_long = 0;
  int out_short = 0;
  std::vector<std::string> out_trace;
  // Each pass whose receiver was in a running turn while the ball went by
  // within 300 of him (the first frame of it).
  std::vector<std::string> turn_trace;
  // With the trace asked for: one line per lost pass, the passer's and then
  // the receiver's state changes from the kick state's start to the loss.
  std::vector<std::string> lost_trace;
  MatchReport match;
};

// With a follow id (1..22), that player is also printed frame by frame for
// 200 frames from follow_from.
PassReport watch_passes(const ObserverOptions& options, bool trace = false, std::uint32_t follow_from = 0,
                        std::uint8_t follow_id = 0);
std::string format_pass_report(const PassReport& report);

}  // namespace kvtest
