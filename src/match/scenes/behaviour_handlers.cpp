/*
 * Holds the handler table and finds an action state's slot by linear search.
 */
#include "match/scenes/behaviour_handlers.h"

PlayerBehaviourHandlers g_player_behaviour_handlers;

int player_behaviour_slot(std::uint8_t action_state) {
  for (int i = 0; i < kPlayerBehaviourSlots; ++i)
    if (kPlayerBehaviourStates[i] == action_state) return i;
  return -1;
}
