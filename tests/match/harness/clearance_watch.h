// Clearance watch: follows every clearance of an observed match (a kick
// struck in the first-time kick state 10 or 65, or a jumping or volleyed
// clearance, 37 and 40, as the observer's ClearanceCount counts them) from
// the strike to the next touch or the end of open play, and sorts them by
// how the kicker came to it:
//   chosen      the computer's ball player chose it: a shot press given
//               with his task ended (the hard clearance), then the kick;
//   first-time  he met a loose ball in the kick state (the first touch of
//               a computer player in his own half, a block, a chase);
// and by where the ball went: a team-mate, an opponent, out for a throw-in,
// a corner or a goal kick (or a goal). Each clearance that went out for a
// throw-in is listed with the kicker's task and step (or the state he came
// from), his place, facing and run, the aim he held, the ball as it left
// (direction, pace, lift), where it crossed the line, how far the
// nearest opponent stood at the strike, and how long before it he entered
// the clearance state, with the ball's direction and pace and his facing
// then. With every clearance asked for, each one is listed so, after where
// it ended. With the runs asked for, each listed clearance also gets its
// run in, frame by frame from the entry to the strike (sub-state, motion and
// frame, facing, move and wanted angles, the run's aim and locomotion mode,
// speed, the angle to the ball and the distance to it). A touch in a
// clearance state that was the ball bouncing off the man (a deflection, not
// his strike) is counted apart and is no clearance. The watch's clearances
// are the observer's, one for one.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "match/harness/match_observer.h"

namespace kvtest {

struct ClearanceReport {
  // [0] chosen, [1] first-time.
  int struck[2] = {};
  int to_mate[2] = {};
  int to_opponent[2] = {};
  int throw_ins[2] = {};
  int corners[2] = {};
  int goal_kicks[2] = {};
  int other_end[2] = {};
  // Of the throw-ins: struck from within 1,500 of the touch line, and with
  // no opponent within 1,024 at the strike.
  int throw_ins_near_line[2] = {};
  int throw_ins_unpressed[2] = {};
  // The lofted clearances (a loft press with no receiver and his task
  // ended): kicked as lofted balls, not in the clearance state.
  int lofted_choices = 0;
  // The facing against his guide direction, toward the near touch line
  // positive, in 1/65536 of a turn: summed over the struck clearances at the
  // entry, at the end of the run in (the last frame of sub-state 1) and at
  // the strike, with how many had a run in and its frames summed.
  double toward_line_entry[2] = {};
  double toward_line_run_end[2] = {};
  double toward_line_strike[2] = {};
  int with_run[2] = {};
  int run_frames[2] = {};
  int motion_frames[2] = {};
  // Of those with a run in: how far he turned toward the line, summed frame
  // by frame, in sub-state 1 and from its end to the strike.
  double turn_in_run[2] = {};
  double turn_in_motion[2] = {};
  // Touches in a clearance state that were the ball bouncing off him, not
  // his strike ([0] chosen, [1] first-time): counted apart from the
  // clearances.
  int deflected[2] = {};
  // Where the run to a loose ball (state 27, sub-state 2) went, in open
  // play: state << 16 | sub-state, counted in his own half [0] and in the
  // other half [1].
  std::map<std::uint32_t, int> run_exits[2];
  std::vector<std::string> out_list;
  // With every clearance asked for: one line each, its end first.
  std::vector<std::string> all_list;
  MatchReport match;
};

ClearanceReport watch_clearances(const ObserverOptions& options, bool list_all = false, bool list_runs = false);
std::string format_clearance_report(const ClearanceReport& report);

}  // namespace kvtest
