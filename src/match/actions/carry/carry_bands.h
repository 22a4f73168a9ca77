// The bands of the carry steering (see ball_carry.h): the small, half,
// sharp, wide and cut turns that steer_player_motion picks by the turn gap,
// and the running-turn opening before them. approach_motion_step plays the
// same bands with its own choice of motion: a nonzero motion given here is
// played instead of the one the steering rules pick (for the wide band it
// is changed into from any motion), and the back run of the cut band may be
// chosen by speed alone.
#pragma once

#include <cstdint>

struct MatchPlayer;

namespace carry_bands {

void change_carry_motion(MatchPlayer* player, std::uint16_t w, std::uint16_t a, std::uint16_t b,
                         int blend_from_turns);
void small_band(MatchPlayer* player, std::uint16_t a, std::uint16_t b, std::int32_t m, std::int32_t distance,
                std::uint32_t f);
void half_band(MatchPlayer* player, std::uint16_t a, std::uint16_t b, std::int32_t m, std::int32_t distance,
               std::uint16_t motion = 0);
void sharp_band(MatchPlayer* player, std::uint16_t a, std::uint16_t b, std::int32_t m, std::int32_t distance,
                std::uint16_t motion = 0);
void wide_band(MatchPlayer* player, std::uint16_t a, std::uint16_t b, std::int32_t m, std::int32_t distance,
               std::uint16_t motion = 0);
void cut_band(MatchPlayer* player, std::uint16_t a, std::uint16_t b, std::int32_t m, std::int32_t distance,
              std::uint32_t f, bool back_run_by_speed = false);
// The per-motion rules that hand the frame to plain locomotion (runs,
// slowing runs, turns in progress, the cut turns 183/187 which end in the
// run 1) or hold it while motion 188 stops; motion 188 brakes when it may
// be broken off and the bands go on. True when the frame was taken.
bool plain_locomotion_rule(MatchPlayer* player, std::uint16_t a, std::uint16_t b, std::int32_t m,
                           std::int32_t distance);
// True when a running turn in progress took the frame.
bool turn_took_frame(MatchPlayer* player, std::uint16_t a, std::uint16_t b, std::int32_t distance);

}  // namespace carry_bands
