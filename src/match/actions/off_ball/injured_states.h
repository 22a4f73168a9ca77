// Three small action states that stop a field player's play.
//
// State 82 is the sequence of a player who has just been injured: he comes
// to a stop, walks on for one second of logic frames, plays his injury
// motions (1087, then 588, then 901 lying on the ground), has the injury
// written into his squad record and goes over to state 70 lying on the
// ground. State 83 is standing still: scripted scenes queue it; the player
// turns to a stop and stays until other code changes his state.
//
// State 84 is standing off while a player lies hurt and play goes on (the
// play-on watch with players down, whose kind 1..3 says where they lie). A
// player who must not interfere stops, walks back to his target point when
// he stands 512 or more from it, and returns to play when the watch ends or
// the stand-off rules no longer hold for him. Who stands off, with S the
// side of the newest toucher:
//   on side S: everybody but the side's active player; the active player
//     too while the ball is passed (state 2) or someone is on it;
//   on the other side: everybody but the side's active player, and the
//     active player too while someone is on the ball, while a throw-in is
//     under two seconds old, or while a set-piece kick travels away toward
//     the goal his side attacks.
// So the active player of the side that played the ball last and the
// opponents' active player while the ball is loose stay in play.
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

// The steps of state 84 (the sub-state).
enum class StandOffStep : std::uint16_t {
  kTurnToStop = 0,
  kStanding = 1,
  kWalkBack = 2,
};
// A player this far or farther from his target point walks back to it.
constexpr float kStandOffReach = 512.0f;

void player_state_82_update(MatchPlayer* player);
void player_state_83_update(MatchPlayer* player);
void player_state_84_update(MatchPlayer* player);

// The stand-off rules above hold for the player (the watch itself is not
// tested here).
bool stand_off_rules_hold(const MatchPlayer* player);
// During the watch (kind 1..3) in play: a player the rules hold for, not yet
// in state 84, enters it at sub-state 0. A player who lies or goes down hurt
// (states 70 and 82) is left as he is.
void check_enter_state_84(MatchPlayer* player);
// During the watch, a field player receiving a pass or running to meet the
// ball (states 11 and 27) gets the command bits 0x200 and 0x800 while the
// ball is not being thrown in.
void add_run_bits_in_stand_off(MatchPlayer* player);
