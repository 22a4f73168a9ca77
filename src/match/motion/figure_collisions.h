// Collisions between figures. Once per frame, after every figure has moved
// by his speed, each pair of players closer than 136 units is pushed apart
// (by strength, speed and right of way), slowed, marked when one is much
// weaker, charged stamina, and each may react with a body-contact motion.
//
// Pairs are taken in slot order (i ascending, then j ascending); when three
// figures touch, that order decides the result.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Figures at most this far apart touch.
constexpr std::int32_t kFigureContactDistance = 136;

void resolve_player_collisions();
// 0, 1 or 2: how strongly q has right of way over p.
int contact_priority(const MatchPlayer* p, const MatchPlayer* q);
// May start a contact motion in action state 16 for i, pushed along
// angle a by j at distance b.
void body_contact_reaction(MatchPlayer* i, MatchPlayer* j, std::uint16_t a, std::int32_t b);
