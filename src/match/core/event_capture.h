// The capture of play into match events: each match frame the referee's
// newest play event and the match situation are classified into a capture
// code, an event code and a category, and at most one MatchEvent is written
// into the event ring with its player, position seen from his team,
// auxiliary byte and the score. A small state machine (the capture state)
// follows the situations so that restarts and whistles are recorded once
// and free play is classified only while the open flag is set.
#pragma once

#include <cstdint>

#include "match/core/match_statistics.h"

struct RuleEvent;

// The frame's classification: capture code (0 nothing), player id, extra
// byte (card level or special-pass byte) and a spare byte.
struct PlayClassification {
  std::uint8_t capture_code = 0;
  std::uint8_t player = 0;
  std::uint8_t extra = 0;
  std::uint8_t spare = 0;
};

// The capture code of this frame (sets and consumes the follow-up flag, the
// shoot-out state and the last carry zone as it goes).
std::uint8_t play_event_capture_code();
// The capture code with its player and extra byte, and the in-play
// evaluation notes of a new save or ball won.
PlayClassification classify_play_event();
// The category 0..22 of a capture code, from the newest play events.
std::uint8_t capture_category(std::uint8_t capture_code, const RuleEvent& record);
// The event code 0..49 of a classification.
std::uint8_t match_event_code(const PlayClassification& c, const RuleEvent& record);
// Writes the entry at the ring head, bumps the team counters and tells the
// event-log processing; none when nothing is recorded.
MatchEvent* capture_match_event(const PlayClassification& c, const RuleEvent* record);
// After a goal entry of the scorer: his last entry before it becomes a shot
// on target when it was not a shot and his last play event was a strike.
void repair_goal_shot(int team, int slot, const RuleEvent& record);
// The step of the current capture state (see the state table).
void step_capture_state();
// The depth third 1..3 of a ball won at x (seen from the winner's team)
// between the lines of the team that lost it.
std::uint8_t ball_won_depth_third(int winner_side, float x);

// Statistics set-up of match set-up and the result flow: the area cleared
// (unless still active), the capture state, the statistics record, the
// line-up records, the event ring and the base ratings.
void setup_match_statistics();
// End of the match: the statistics active flag cleared, batches stopped.
void end_match_statistics();
