// The pass kick: aiming a pass, a cross or a first-time ball and starting
// the kick motion that plays it (see first_time_pass.cpp).
#pragma once

#include <cstdint>

struct MatchPlayer;

// The kick state the pass enters, and the sub-states that tell it which
// family of kick it plays.
inline constexpr std::uint8_t kPassKickState = 5;
inline constexpr std::uint16_t kPassSubRunUp = 16;         // run-up kicks (17, 19, 33, 56, 89 by motion)
inline constexpr std::uint16_t kPassSubShortLofted = 64;   // the short lofted search
inline constexpr std::uint16_t kPassSubLongGround = 65;    // the long ground search
inline constexpr std::uint16_t kPassSubByAbility = 66;     // the weak-foot meeting
inline constexpr std::uint16_t kPassSubTurnLow = 48;       // turn start, low ball
inline constexpr std::uint16_t kPassSubTurnSettled = 49;   // turn start, settled run
inline constexpr std::uint16_t kPassSubAhead = 80;         // a meeting picker ahead or on the foot
inline constexpr std::uint16_t kPassSubTurnedStrike = 82;  // strike on the far side of a large turn
inline constexpr std::uint16_t kPassSubTurningKick = 88;   // the turning kick
inline constexpr std::uint16_t kPassSubDelayed = 90;       // the delayed meeting
inline constexpr std::uint16_t kPassSubHighStrike = 91;    // a high ball struck first time
// The receiver sent on a run into space by the passer.
inline constexpr std::uint16_t kPassSubReceiverRun = 144;

// Keeps or re-chooses the passer's receiver, sets the pass direction and
// length and starts the kick (state 5) when a kick motion fits; otherwise
// the passer stays as he is and is asked again next frame.
void update_pass_aim(MatchPlayer* passer);

// A plain ground kick for a small turn T at start frame n and prediction
// frame k. motion 0 is none; direct_hit is set when the meeting test has
// already confirmed the kick (the run-up then starts at once).
struct PassKickChoice {
  std::uint16_t motion = 0;
  int mirror = 0;
  std::uint16_t direction = 0;
  bool direct_hit = false;
};
PassKickChoice pick_pass_kick_motion(MatchPlayer* passer, std::uint16_t d, std::uint16_t c, std::uint32_t turn,
                                     int side, int k, std::int32_t speed_cap, float rate, std::int32_t length,
                                     int start_frame, int free_foot);

// The sub-state a run-up kick with motion m is played in.
std::uint16_t run_up_sub_state(std::uint16_t motion);
