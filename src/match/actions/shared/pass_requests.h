// A person's pass request. A player driven by a pad who is not on the ball
// asks for it by pressing the request button; the presses counted within a
// window of 160 frames (from the first press; not scaled to the rate) make
// a request level: 1 for one to five presses, 2 for six to ten, 3 above
// ten. The computer player on the ball answers the level (the pass-request
// answer of the decisions) and the score display shows it. The request
// lives while he keeps pressing: the level follows the count every frame
// and falls to 0 when the window runs out or he stops being a candidate.
//
// Frame order: the all-players update turns the counts into levels once a
// frame before the per-player updates; each active figure's own update
// counts his presses first.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The request button (a newly pressed command bit) and the modifier that,
// held, makes the same button mean something else.
inline constexpr std::uint32_t kPassRequestButton = 0x200;
inline constexpr std::uint32_t kPassRequestModifier = 0x100;
inline constexpr std::uint8_t kPassRequestWindowFrames = 160;

void count_pass_request_presses(MatchPlayer* player);
void update_pass_request_levels();
// The request level of the player driven by the controller row whose
// controller index is the argument; 0 when no enabled row has it or the
// row drives no player.
std::uint8_t controller_pass_request_level(std::int8_t controller);
