// The scene-state handlers of players during scripted match situations:
// fourteen slots, filled when a match is set up, for the action states 73,
// 74, 46, 50, 72, 51, 70, 71, 81, 225, 75, 77, 226 and 78 in that order. The
// slot of state 75 never holds a handler.
#pragma once

#include <cstdint>

#include "match/scenes/celebration.h"
#include "match/scenes/end_behaviour.h"
#include "match/scenes/foul_scene_states.h"
#include "match/scenes/player_down.h"
#include "match/scenes/player_down_scenes.h"
#include "match/scenes/shootout_scenes.h"

struct MatchPlayer;

constexpr int kPlayerBehaviourSlots = 14;
using PlayerBehaviourHandler = void (*)(MatchPlayer* player);

// Host-side table of code pointers, kept outside the match state. The
// handlers built so far are in place from the start.
struct PlayerBehaviourHandlers {
  PlayerBehaviourHandler slot[kPlayerBehaviourSlots] = {player_state_73_update,
                                                        player_state_74_update,
                                                        player_state_46_update,
                                                        player_state_50_update,
                                                        player_state_72_update,
                                                        player_state_51_update,
                                                        player_state_70_update,
                                                        nullptr,
                                                        nullptr,
                                                        player_state_225_update,
                                                        nullptr,
                                                        player_state_77_update,
                                                        nullptr,
                                                        player_state_78_update};
};
extern PlayerBehaviourHandlers g_player_behaviour_handlers;

// The action states of the slots, in slot order.
inline constexpr std::uint8_t kPlayerBehaviourStates[kPlayerBehaviourSlots] = {73, 74, 46, 50, 72, 51, 70,
                                                                                71, 81, 225, 75, 77, 226, 78};
// The slot of an action state, -1 when it has none.
int player_behaviour_slot(std::uint8_t action_state);
