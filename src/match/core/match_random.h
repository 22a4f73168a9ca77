// The small shared routines of the match: the match random stream, 16-bit
// angle arithmetic, the fixed-point direction steps, the step that moves a
// figure by its speed and the tests of whether a figure takes part. They have
// hundreds of call sites, so their exact arithmetic decides how the whole
// match behaves.
//
// The random stream is one 32-bit xorshift word (x ^= x << 17; x ^= x >> 15)
// kept apart from the system generator; each draw gives n in 0..32766 as
// trunc(x / 2^32 x 32767) in floating point.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Half a turn in Angle16 units.
constexpr std::uint16_t kHalfTurn = 0x8000;

// Lifetime: seeded once per match by match preparation.
struct MatchRandomStream {
  std::uint32_t state = 1;
  bool operator==(const MatchRandomStream&) const = default;
};
extern MatchRandomStream& g_match_random;  // in g_match_state

void seed_match_random();
void set_match_random_state(std::uint32_t word);
std::uint32_t match_random_state();
std::int32_t match_random_below(std::int32_t m);
std::int32_t match_random_spread(std::int32_t m);
bool match_random_chance(std::int32_t p);

std::uint16_t angle_to_point(float x1, float z1, float x2, float z2);
std::uint32_t angle_gap(std::uint32_t a, std::uint32_t b);
std::uint32_t turn_angle_toward(std::uint32_t target, std::uint32_t current, std::uint32_t step);
std::uint32_t turn_angle_toward_scaled(std::uint32_t target, std::uint32_t current, std::uint32_t step);
std::uint32_t turn_angle_unless_near(std::uint32_t target, std::uint32_t current, std::uint32_t step,
                                     std::uint32_t threshold);
std::uint32_t turn_angle_toward_coarse(std::uint32_t target, std::uint32_t current, std::uint32_t step);
std::uint32_t turn_angle_one_way(std::uint32_t target, std::uint32_t current, std::uint32_t step, int reverse);
std::int32_t dir_step_z(std::uint32_t angle, std::int32_t length);
std::int32_t dir_step_x(std::uint32_t angle, std::int32_t length);

void move_player_by_speed(MatchPlayer* player);
// The same step for a figure whether or not it is active (the scenes move
// figures that are not shown).
void step_player_by_speed(MatchPlayer* player);
void set_speed_along_facing(MatchPlayer* player, std::int32_t speed);
bool player_is_active(const MatchPlayer* player);
bool player_is_fielded(const MatchPlayer* player);
std::uint8_t closest_to_attacked_goal(int side);
