// Computer player input: the virtual pad and the per-frame input of the
// side's ball player.
//
// A computer-driven player is steered through the same command words as a
// pad-driven one: set_wanted_direction writes the direction bits of the
// pad records (and the run button 0x800 when pressed) into his held command
// word, as a person's pad would, and the action states read them alike.
// run_ai_task runs each frame for the side's ball player (job 12): it keeps
// the side's AI state, then by his action state either gives a direct input
// (turn, press, run to a team-mate, dribble or escape from pressure) or
// hands over to the AI task machine.
#pragma once

#include <cstdint>
#include <source_location>

struct MatchPlayer;

constexpr std::uint16_t kNoWantedDirection = 0xffff;
constexpr std::uint16_t kReleasePad = 0xfffe;

// A watch on the run direction stored for a side's ball player (null in
// play): called at every write with the angle asked for, the one stored and
// the place of the code that wrote it.
using RunDirectionWatch = void (*)(const MatchPlayer* player, std::uint16_t asked, std::uint16_t stored,
                                   const std::source_location& writer);
extern RunDirectionWatch g_run_direction_watch;
// Stores d as the side's run direction of the ball player.
void store_run_direction(MatchPlayer* player, std::uint16_t d,
                         const std::source_location& writer = std::source_location::current());

std::uint32_t set_wanted_direction(MatchPlayer* player, std::uint16_t angle, std::uint8_t press,
                                   const std::source_location& writer = std::source_location::current());
void turn_to_freer_side(MatchPlayer* player);
void reset_sector_lists();
void run_ai_task(MatchPlayer* player);

bool ai_state_2_input(MatchPlayer* player);
bool ai_state_3_input(MatchPlayer* player);
bool ai_state_4_input(MatchPlayer* player);
bool ai_state_5_6_input(MatchPlayer* player);
bool ai_state_10_65_input(MatchPlayer* player);
bool ai_state_64_input(MatchPlayer* player);
// 1 the frame's work ends, 2 a task was set, 0 the task machine runs.
int ai_dribble_input(MatchPlayer* player);
