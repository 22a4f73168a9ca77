// The keeper's body against the attacker who comes at him while he is down
// at the attacker's feet or diving across him.
//
// keeper_smother_contact: once the keeper has touched the ball, the nearest
// attacker running at him is tripped (the contact state), hurdles him
// (state 18 with motion 269) or, arriving late, is knocked over (460).
//
// keeper_body_contact: whether the keeper's current motion met the nearest
// attacker. Apart, the attacker hurdles (269 for a quick one who makes the
// jump, else 266; 506 out of motion 213) and, while the keeper holds the
// ball and the two run head on, is knocked over; close, he hurdles with even
// chance, else the contact may fell him and he is reported (his id) when he
// came at the keeper from the front, for the caller's foul test.
//
// Readings of this build:
//   - the attacker's hurdle skill is his per-match rescaled byte
//     (ability_pct_a), which is set up from the same 7-bit field with base 20;
//     his anticipation is that field rescaled with base 50;
//   - before the knock-over the attacker must face the keeper (his facing
//     within 16 of his bearing to him); the fall keeps his move angle and
//     runs at the distance between the two contact points.
#pragma once

#include <cstdint>

struct MatchPlayer;

void keeper_smother_contact(MatchPlayer* keeper);
// The id of the attacker the keeper's body met (the caller's foul test), 0
// when none.
std::uint8_t keeper_body_contact(MatchPlayer* keeper);
// The foul test of the attacker the keeper's body met (keeper_body_contact):
// the contest when the referee sees one.
void keeper_contact_foul_check(MatchPlayer* keeper);
