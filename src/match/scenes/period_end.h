// The end of a period: the whistle, a short end scene while the players
// and the ball run on, the hand-over to the period change, and the
// match-over flag the in-match mode reads to start the next period or to
// leave the match.
#pragma once

#include <cstdint>

// End-of-period codes: 0 and 1 a side won, 3 a draw, 4 a shoot-out
// follows, 5 the next half, 6 extra time.
inline constexpr std::uint8_t kEndDraw = 3;
inline constexpr std::uint8_t kEndShootout = 4;
inline constexpr std::uint8_t kEndNextHalf = 5;
inline constexpr std::uint8_t kEndExtraTime = 6;

// The end-of-period record. Lifetime: per match.
struct PeriodEndState {
  std::uint8_t end_code = 0;
  // Sub-step of the end scene: 0 evaluate, 2 the scene runs, 5 the closing
  // fade.
  std::uint8_t end_substep = 0;
  // match_winner at the end: 0, 1 or 2.
  std::uint8_t result_state = 0;
  std::uint16_t end_frames = 0;
  std::uint16_t end_duration = 0;
  // Set by the hand-over; the in-match mode reads and clears it.
  std::uint8_t match_over = 0;
  bool operator==(const PeriodEndState&) const = default;
};
extern PeriodEndState& g_period_end;  // in g_match_state

// What this period end means (codes above), from the period, the score
// and the extra-time setting.
std::uint8_t end_of_period_code();
// The handler of situation 10, installed by install_stoppage_handlers.
void situation_10_update();
// Reads and clears the match-over flag.
bool take_match_over();
// After the hand-over: true when the match goes on (the next half or extra
// time), false when it has ended.
bool match_goes_on();
// Once per play frame, from the in-match mode: after a hand-over, starts the
// next period when the match goes on. Returns kPeriodHandOverNone,
// kNextPeriodStarted or kMatchHasEnded.
inline constexpr int kPeriodHandOverNone = 0;
inline constexpr int kNextPeriodStarted = 1;
inline constexpr int kMatchHasEnded = 2;
int period_hand_over();
