// Two small action states that stop a field player's play.
//
// State 82 is the sequence of a player who has just been injured: he comes
// to a stop, walks on for one second of logic frames, plays his injury
// motions (1087, then 588, then 901 lying on the ground), has the injury
// written into his squad record and goes over to state 70 lying on the
// ground. State 83 is standing still: scripted scenes queue it; the player
// turns to a stop and stays until other code changes his state.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The steps of state 82 (the sub-state).
enum class InjuredStep : std::uint16_t {
  kTurnToStop = 0,
  kStopping = 1,
  kStartWalk = 2,
  kWalkOn = 3,
  kClutch = 4,
  kClutchPlays = 5,
  kSink = 6,
  kSinkPlays = 7,
  kLieDown = 8,
  kRecordInjury = 9,
  kLying = 10,
};

// Motions of the sequence.
constexpr std::uint16_t kInjuredClutchMotion = 1087;
constexpr std::uint16_t kInjuredSinkMotion = 588;
constexpr std::uint16_t kInjuredLyingMotion = 901;
// Motion 1087 hands over to the sink once past this frame.
constexpr float kInjuredClutchEndFrame = 170.0f;

void player_state_82_update(MatchPlayer* player);
void player_state_83_update(MatchPlayer* player);
