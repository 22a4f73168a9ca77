// Kicks planned by trying them out: a direction that keeps clear of the two
// opponents most likely to cut the ball out, and a speed found by stepping
// the ball's simulation copy until it does what the kick wants.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Whether a chosen-receiver byte names a player: 0 and 255 mean none, and so
// do the no-pass mark 128 and any other id past the last player.
inline bool names_a_receiver(std::uint8_t id) { return id >= 1 && id <= 22; }

// A direction near the wanted one that keeps clear of the interceptors
// (mode 0 searches both ways, mode 1 one step only).
std::uint16_t kick_direction_search(MatchPlayer* kicker, std::uint16_t wanted, std::int32_t range, int mode);

// The kick speed that has the ball meet the receiver's run; writes the kick
// target point and the ball's prediction cursor.
std::int32_t search_kick_speed_for_receiver(MatchPlayer* kicker, MatchPlayer* receiver, std::uint16_t direction,
                                            std::int32_t spin, std::int32_t end_speed, std::int32_t threshold,
                                            std::int32_t margin, std::int32_t start_speed, std::int32_t radius,
                                            std::int32_t lead_frames, std::int32_t loft, int flag);

// The least speed, at or above the minimum, that carries the ball over the
// distance; 65280 when none does.
std::int32_t search_kick_speed_for_range(MatchPlayer* kicker, std::int32_t distance, std::int32_t minimum,
                                         std::int32_t spin);

// The loft of a kick over the distance (positive lifts the ball).
std::int32_t kick_loft_for_distance(MatchPlayer* kicker, std::int32_t distance, std::int32_t base);

// Steps the ball's simulation copy along a kick until it ends (kind 1: the
// ball reaches the player's line; 2: it crosses his guide direction; 3: he
// can run it down); the copy is left at the end point and the prediction
// cursor at its frame. player 0 is none.
void simulate_kick_path(std::uint16_t direction, std::uint16_t wanted, std::int32_t speed, std::int32_t x,
                        std::int32_t z, float vertical_factor, std::uint8_t player, int kind);

// The power the kicking foot adds.
std::int32_t foot_power_factor(MatchPlayer* kicker);

// 32 while a wide-contact kick motion plays, else 16.
std::int32_t kick_contact_window(const MatchPlayer* kicker);
