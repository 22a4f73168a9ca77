// The one-line helpers the match code reaches for everywhere: the logic
// rate, the 16-bit angle wrap, truncation toward zero, the side's sign, the
// own goal line, the side of one angle against another, the test of an id
// against a list, and a player's kept bearing and squared distance to
// another. One home for each: the files take them with a using-declaration
// (namespace match_shorthands), so a copy of the same name elsewhere does not
// clash with them. Nothing here is state.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>

#include "match/core/match_player.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"

namespace match_shorthands {

// The dash command bit of the pad commands (command_bits, held_command_bits
// and new_press_bits): while it is held the player runs at pace, and the
// kick, receive and gesture rules read it as their modifier.
inline constexpr std::uint32_t kDashCommand = 0x800;

// Logic frames per second of the match (60 or 50).
inline std::int32_t fps() { return g_sim_rate.sim_fps; }

// An angle wrapped to its 16-bit word.
template <std::integral T>
constexpr std::uint16_t a16(T v) {
  return static_cast<std::uint16_t>(v);
}

// Truncation toward zero.
inline std::int32_t trunc_i(float v) { return static_cast<std::int32_t>(v); }
inline std::int32_t trunc_i(double v) { return static_cast<std::int32_t>(v); }

// The side of one angle against another: 1 when x lies at most a half turn
// on from y (their 16-bit difference is at most 0x8000), else 0.
inline int side_of(std::uint16_t x, std::uint16_t y) { return static_cast<std::uint16_t>(x - y) <= 0x8000u ? 1 : 0; }

// True when the id m (a motion, a state, a code word) is one of the listed
// ids.
inline bool is(std::uint16_t m, std::initializer_list<std::uint16_t> ids) {
  for (const std::uint16_t id : ids)
    if (id == m) return true;
  return false;
}

// +1 for side 0 (attacking toward +x), -1 for side 1.
inline float side_sign(int side) { return (side & 1) == 0 ? 1.0f : -1.0f; }
inline float side_sign(const MatchPlayer* p) { return side_sign(p->side); }
inline float side_sign(const MatchPlayer& p) { return side_sign(p.side); }

// x of the player's own goal line.
inline float own_goal_x(const MatchPlayer* p) { return -kGoalLineX * side_sign(p); }

// The kept bearing from the player to another (his geometry row).
inline std::uint16_t bearing_to(const MatchPlayer* p, std::uint8_t id) { return p->bearings[player_slot(id)]; }
inline std::uint16_t bearing_to(const MatchPlayer* p, const MatchPlayer* o) { return bearing_to(p, o->id); }
inline std::uint16_t bearing_to(const MatchPlayer* p, const MatchPlayer& o) { return bearing_to(p, o.id); }

// The kept squared distance from the player to another; his own entry,
// which the geometry update never writes, reads 0.
inline std::uint32_t dist_sq_to(const MatchPlayer* p, std::uint8_t id) {
  return id == p->id ? 0 : p->dist_sq[player_slot(id)];
}
inline std::uint32_t dist_sq_to(const MatchPlayer* p, const MatchPlayer* o) { return dist_sq_to(p, o->id); }
inline std::uint32_t dist_sq_to(const MatchPlayer* p, const MatchPlayer& o) { return dist_sq_to(p, o.id); }

}  // namespace match_shorthands
