// Decision watch: counts, over an observed match, how the computer players
// on the ball decide. For every spell of open play in which one computer
// player owns the ball it notes whether he had a task of the ball-player
// job within half a second of winning it (or let the ball go before then;
// a kick he pressed or has queued counts as his decision), and for a
// carrier who was pressed (an opponent within kPressedReach) how far he then ran
// toward his own goal before losing or playing the ball, and how far he
// ran back while an opponent stayed that near. A keeper with the
// ball in his hands plays it through his own states (the task machine does
// not run for them), so those spells are not counted.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "match/harness/match_observer.h"
#include "match/harness/task_watch.h"

struct MatchPlayer;

namespace kvtest {

// An opponent this near presses the carrier.
inline constexpr float kPressedReach = 768.0f;
// A ball farther ahead than this is one he follows, not one at his feet.
inline constexpr std::uint32_t kFollowReach = 0x200;
// Ten metres.
inline constexpr float kRetreatLimit = 2560.0f;
// Retreat causes at and above this key are dribble runs (the low byte is the
// run's kind).
inline constexpr std::uint32_t kRetreatRunKey = 0x10000;
// The side's ball player's positioning job: the task block is his only
// while he holds it (other jobs keep counters of their own in the task
// field).
inline constexpr std::uint8_t kBallPlayerJob = 12;

struct DecisionReport {
  int spells = 0;              // computer spells on the ball
  int tasked_in_time = 0;      // a task within half a second
  int released_untasked = 0;   // the ball gone within half a second, no task
  int late = 0;                // half a second on the ball, still no task
  int late_following = 0;      // of them: following the ball more than kFollowReach ahead
  // Of them: in a kick of his own at that moment (the gauge kick, the kick
  // run, the lofted and first-time kicks): the kick is his decision, and
  // the task machine rests while those states play it.
  int late_kicking = 0;
  // Of them: in a turning touch (the touch input keeps him on his aim and
  // the task machine waits for the touch), or held by the think interval
  // on that frame (the last decision's commands repeat until it runs out).
  int late_turning_touch = 0;
  int late_think_held = 0;
  // Of them: those who spent frames of that half second in a turning touch
  // (the touch that turns the ball can knock it on beyond his feet, and he
  // then follows it).
  int late_after_turning_touch = 0;
  // Where each late spell stood at half a second.
  std::string late_notes;
  std::uint32_t longest_untasked_frames = 0;
  // The player of the longest untasked spell, his job and action state.
  std::uint8_t untasked_player = 0, untasked_job = 0, untasked_state = 0;
  int pressed_spells = 0;
  int retreats_over_limit = 0;  // pressed carriers who ran more than 10 m back
  // Of them: those who ran the 10 m back in one stretch with an opponent
  // within kPressedReach all the way.
  int retreats_while_pressed = 0;
  float longest_retreat = 0.0f;
  // Each run back over the limit by what moved him back the most: the
  // side's dribble run (key kRetreatRunKey + the run's kind) or else his
  // task and step (task x 256 + step); and by the side's attack plan then.
  std::map<std::uint32_t, int> retreat_causes;
  std::map<std::uint8_t, int> retreat_plans;
  // Frames the computer ball players spent in each task (in the ball-player
  // job), by the other job they still held, and under each of their side's
  // attack plans.
  std::map<std::int32_t, int> task_frames;
  std::map<std::uint8_t, int> other_job_frames;
  std::map<std::uint8_t, int> plan_frames;
  // Aimed computer passes, and of them those to a team-mate standing in an
  // offside place (beyond the opponents' offside line and the ball, in
  // their half) when the kick started.
  int aimed_passes = 0;
  int offside_receivers = 0;
  // Of the offside ones, by where the receiver stood when the passer's task
  // last took him as its target (the frame its receiver test passed him):
  // already beyond the line (a receiver test's offside gamble let him
  // through), onside then (he ran beyond while the ball waited), or never
  // named by the task (the kick chose him itself).
  int offside_chosen_beyond = 0;
  int offside_chosen_onside = 0;
  int offside_not_named = 0;
  // Each of those: the passer's task and step as the pass left, how far
  // beyond the line the receiver stood, and how far when he was chosen.
  std::string offside_notes;
  // The ball players' task steps and shot presses.
  TaskFigures tasks;
  MatchReport match;
};

// The aimed passes of the computer ball players, each counted once in its
// owner's spell on the ball, and where each receiver stood against the
// opponents' offside line when the passer's task took him as its target.
class PassTally {
 public:
  // A new spell on the ball: nothing named, nothing counted.
  void start_spell();
  // One frame of the ball's owner, after the frame ran.
  void observe(const MatchPlayer& owner, DecisionReport& report);

 private:
  // The task, step and target of the last frame, and the receiver's
  // distance beyond the line at each one's latest change of them.
  std::int32_t task_ = 0;
  std::uint32_t subtask_ = 0;
  std::int32_t target_ = 0;
  // His last task and step (a kick command ends the task in its frame).
  std::int32_t last_task_ = 0;
  std::uint32_t last_subtask_ = 0;
  bool named_[23] = {};
  float named_beyond_[23] = {};
  bool counted_[23] = {};
};

// How far the team-mate r stands beyond the opponents' offside line of
// the passer's side (negative: onside).
float beyond_offside_line(const MatchPlayer& passer, const MatchPlayer& r);

// His task while he holds the ball-player job, else 0.
std::int32_t ball_player_task(const MatchPlayer& p);
// He has decided: a task in the ball-player job, a kick queued behind the
// state he is in, or a kick commanded this frame. A pass or shot pressed at
// once ends its task in the frame it is given, so the task is never seen
// between frames; the kick it queued is, and the side's frames since its
// last kick task stand at 0 after the frame that gave the command (the
// upkeep counts them up before the task machine runs).
bool has_decided(const MatchPlayer& p);

// Plays the whole match as observe_match does and watches the decisions.
DecisionReport watch_decisions(const ObserverOptions& options);
std::string format_decision_report(const DecisionReport& report);

}  // namespace kvtest
