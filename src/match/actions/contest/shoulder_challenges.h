// Shoulder challenges and holding from behind.
//
// Two players running side by side for the ball lean into each other: the
// runner who closes on the nearest opponent of the other side's pressing
// pair at a fitting angle starts a duel motion (40 leaning in, 39/41/42
// shoulder to shoulder, 365/366/378/379 the slower duel runs), keeps the
// partner in his `receiver` byte and steers toward his aim while
// shoulder_contest_tick weighs the two bodies every frame: the weaker loses
// speed, and the opponent's hold value drains every fourth (scaled) frame.
// A partner who is not on the ball only goes down once his hold value is
// gone; the ball owner who is barged off his line stumbles (389). A duel
// ends through shoulder_exit into the exit run 554, or a wide turn away
// spins off (763).
//
// From behind, a challenger who closes within reach behind a player takes
// hold of him (766, action state 12 sub-state 80) and his hold value
// drains until it is gone while the held player plays 111: then the held
// player is put into contact and the challenger lets go (765).
//
// The hold value (0..100) is what is left of a held player's strength; it
// is refilled from his body strength at every kick-off and when a hold ends
// in contact. The struggle bytes are the player's `sharpness` (first) and
// `form_value` (second), the same bytes the off-ball move refills from his
// abilities when it sets off.
#pragma once

#include <cstdint>

#include "match/core/match_player.h"

// Lifetime: per match; refilled at every kick-off (reset_hold_values).
struct PlayerHoldValues {
  std::uint8_t value[kMatchPlayerSlots] = {};
  bool operator==(const PlayerHoldValues&) const = default;
};
extern PlayerHoldValues& g_hold_values;  // in g_match_state

// Every player's hold value := rescale_percent(body strength, 50).
void reset_hold_values();
std::uint8_t& hold_value(const MatchPlayer* player);

// One frame of the running duel; 1 when it moved the player this frame.
int shoulder_challenge_step(MatchPlayer* player, std::uint16_t aim, std::int32_t speed_cap);
// The strength contest with the opposing first active player.
void shoulder_contest_tick(MatchPlayer* player);
// 1 when the player left the duel into the exit run.
int shoulder_exit(MatchPlayer* player);
// The hold from behind by the nearest opponent.
void check_challenge_from_behind(MatchPlayer* player);
// The contest of the challenge code: the tick against `other` when he is
// the opposing first active player within reach; 1 when it took place.
int shoulder_contest(MatchPlayer* player, MatchPlayer* other);
// The first of the other side's pressing pair, chosen around the player.
MatchPlayer* nearest_presser(const MatchPlayer* player, int keepers_allowed);
