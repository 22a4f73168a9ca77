/*
 * Answers a kick's questions of direction, speed, loft and path from the arguments alone, by short
 * formulas or fixed values, without stepping the ball. Two of the functions also leave a point in
 * shared ball state: the receiver's place in g_ball_play and the path's end in g_ball.sim.
 */
#include "match/actions/kick_path_search.h"

#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/neighbour_calls.h"

// Until the searches are built the kick goes where it was wanted, at the
// speed it was first tried with.

std::uint16_t kick_direction_search(MatchPlayer*, std::uint16_t wanted, std::int32_t, int) {
  note_neighbour_call("kick_direction_search");
  return wanted;
}

std::int32_t search_kick_speed_for_receiver(MatchPlayer*, MatchPlayer* receiver, std::uint16_t, std::int32_t,
                                            std::int32_t, std::int32_t, std::int32_t, std::int32_t start_speed,
                                            std::int32_t, std::int32_t, std::int32_t, int) {
  note_neighbour_call("search_kick_speed_for_receiver");
  // With no receiver the kick target keeps the values of an earlier call.
  if (receiver) {
    g_ball_play.kick_target_x = static_cast<std::int32_t>(receiver->x);
    g_ball_play.kick_target_z = static_cast<std::int32_t>(receiver->z);
  }
  return start_speed;
}

std::int32_t search_kick_speed_for_range(MatchPlayer*, std::int32_t distance, std::int32_t minimum, std::int32_t) {
  note_neighbour_call("search_kick_speed_for_range");
  // A minimum of 8192 and a distance of 4000 give 12448; larger sums stop at 65280.
  const std::int32_t s = minimum + 256 + distance;
  return s < 65280 ? s : 65280;
}

std::int32_t kick_loft_for_distance(MatchPlayer*, std::int32_t distance, std::int32_t base) {
  note_neighbour_call("kick_loft_for_distance");
  // Raising base to at least 128 also rules out a division by zero: distance 4096 with base 0
  // gives 4096 / 128 + 2 = 34.
  return distance < 2048 ? 2 : distance / (base > 128 ? base : 128) + 2;
}

void simulate_kick_path(std::uint16_t, std::uint16_t, std::int32_t, std::int32_t x, std::int32_t z, float,
                        std::uint8_t, int) {
  note_neighbour_call("simulate_kick_path");
  // Only x and z are written; the copy's height, speed and spin stay as they were.
  g_ball.sim.x = static_cast<float>(x);
  g_ball.sim.z = static_cast<float>(z);
}

std::int32_t foot_power_factor(MatchPlayer*) {
  note_neighbour_call("foot_power_factor");
  return 0;
}

std::int32_t kick_contact_window(const MatchPlayer*) { return 16; }
