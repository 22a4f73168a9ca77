/*
 * Keeps the one trigger record and the small writers that post saves, catches and marks into it
 * for the highlight capture.
 */
#include "presentation/replay_triggers.h"

#include "presentation/replay/highlights.h"

ReplayTriggers g_replay_triggers;

void reset_replay_triggers_record() { g_replay_triggers = ReplayTriggers{}; }

void set_replay_trigger_budget(std::uint32_t frames) {
  // Dropping the top bit keeps the time non-negative once it is stored as a signed number.
  g_highlights.last_capture_time = static_cast<std::int32_t>(frames & 0x7fffffffu);
}

void clear_replay_trigger_bytes() {
  const std::uint8_t crossing = g_replay_triggers.crossing_mark, flag = g_replay_triggers.replay_flag;
  // A catch already kept stays marked until the keeper lets the ball go.
  const std::uint8_t hold = g_replay_triggers.hold_watch == kHoldWatchDone ? kHoldWatchDone : 0;
  // The fresh record would set replay_flag back to 1 and lose the crossing mark, so both are
  // copied out before the reset and put back after it.
  g_replay_triggers = ReplayTriggers{};
  g_replay_triggers.crossing_mark = crossing;
  g_replay_triggers.replay_flag = flag;
  g_replay_triggers.hold_watch = hold;
}

void post_save_replay_trigger(int weight) {
  g_replay_triggers.shot_watch_start = 1;
  g_replay_triggers.shot_score = static_cast<std::uint8_t>(weight);
}

void post_catch_replay_trigger(int raised, int weight) {
  g_replay_triggers.catch_flag = raised ? 1 : 0;
  // A lowered flag leaves the previous score in place.
  if (raised) g_replay_triggers.catch_score = static_cast<std::uint8_t>(weight);
}

void raise_replay_crossing_mark() { g_replay_triggers.crossing_mark = 1; }
void clear_replay_flag() { g_replay_triggers.replay_flag = 0; }
void review_highlight_requests() {
  review_foul_requests();
  review_injury_requests(1);
}
