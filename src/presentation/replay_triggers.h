// The replay triggers of the match: the highlight capture's watch bytes and
// last capture time, the goal-line crossing mark of the ball-out replays and
// the replay flag a goal clears. Written by the match through its output
// table; read by the highlight capture.
#pragma once

#include <cstdint>

// Lifetime: per match (clear_replay_trigger_bytes at every restart set-up);
// reset_replay_triggers_record for tests.
// The hold watch's mark for a catch already kept.
inline constexpr std::uint8_t kHoldWatchDone = 100;

struct ReplayTriggers {
  std::uint8_t shot_watch = 0;
  std::uint8_t rebound_watch = 0;
  std::uint8_t rebound_pre_count = 0;
  std::uint8_t hold_watch = 0;
  std::uint8_t shot_watch_start = 0;
  std::uint8_t shot_score = 0;
  std::uint8_t catch_score = 0;
  std::uint8_t catch_flag = 0;
  // The held ball's earlier state, noted when the hold watch starts.
  std::uint8_t catch_state = 0;
  std::uint16_t extension_a = 0, extension_b = 0;
  // Set by the set pieces that ask for a near miss's replay.
  std::uint8_t set_piece = 0;
  // The ball crossed a goal line since the last restart.
  std::uint8_t crossing_mark = 0;
  // A replay of the stoppage may be asked for (cleared by a goal).
  std::uint8_t replay_flag = 1;
};
extern ReplayTriggers g_replay_triggers;
void reset_replay_triggers_record();

// The last capture time of the highlights, (period + 1) x the clock.
void set_replay_trigger_budget(std::uint32_t frames);
// Every watch byte cleared.
void clear_replay_trigger_bytes();
void raise_replay_crossing_mark();
// The keeper's save of a fast ball: the shot watch starts with the save's
// weight as the shot score (27..40, or 70 for a diving save).
void post_save_replay_trigger(int weight);
// The keeper's catch of a hard shot raises the catch flag with its weight
// as the catch score; any other catch lowers it.
void post_catch_replay_trigger(int raised, int weight);
void clear_replay_flag();
// At a period end: the foul and injury requests reviewed (the injury ones
// forced).
void review_highlight_requests();
