/*
 * Small contact and placing calls for keepers and set pieces that work on the ball, the player
 * record and one shared keeper-contact record. Several note each call by name before doing their
 * work, and the two id checks accept everything outside mode 5.
 */
#include "match/setpieces/keeper_contacts.h"

#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/mode5_queries.h"
#include "match/core/match_player.h"
#include "match/core/neighbour_calls.h"


void reset_keeper_contact_state() { g_keeper_contact = KeeperContactState{}; }

int ball_contact_check(MatchPlayer* player, int, std::uint16_t direction, std::int32_t, std::int32_t, int, int) {
  note_neighbour_call("ball_contact_check");
  g_keeper_contact.contact_direction = direction;
  (void)player;
  return 0;
}

// A negative speed is turned positive first: -300 launches at 300 along the same direction.
void parry_ball(MatchPlayer* player, std::uint16_t direction, std::int32_t loft, std::int32_t speed, std::uint8_t) {
  note_neighbour_call("parry_ball");
  launch_ball(player, direction, speed < 0 ? -speed : speed, loft, 1);
}

// In mode 5 an id must lie in 1..22, so 0 and 23 fail.
bool player_id_valid_in_mode(std::uint8_t id) { return !mode5_active() || (id >= 1 && id <= 22); }

bool opposing_active_valid(const MatchPlayer* player) {
  if (!mode5_active()) return true;
  const std::uint8_t a = active_player_of_side(side_of_id(player->id) ^ 1);
  return a >= 1 && a <= 22;
}

void place_taker(MatchPlayer* player, std::uint16_t facing) {
  note_neighbour_call("place_taker");
  player->x = g_ball.m.x + 64.0f;
  player->z = g_ball.m.z;
  player->facing = facing;
  player->move_angle = facing;
  player->speed = 0;
}

int ability_grade(const MatchPlayer*) {
  note_neighbour_call("ability_grade");
  return 0;
}
