// The assistant referee's flag after an offside call: situation 23 (the
// players react in action state 81, then the assistant raises his flag) and
// the short situation 27 (only the assistant's flag). There is no assistant
// figure: the referee's figure takes an assistant's appearance, stands on
// the touch line level with the offside line facing across the pitch and
// plays the flag motion; he gets the referee's appearance back at the end.
// Both scenes hand on to the replay of the offside (situation 11), which
// comes back to the offside stoppage.
//
// Situation 23 steps (level 2): 0 set-up and loads; 1 the players react
// until the scene camera is ready; 2 until the players' scene may end; 3/4
// a fade before the assistant is placed (after a skip or a busy load
// queue); 5 place him; 6 his flag to its last frame; 7 a fade without him;
// 8 the referee's look back; 9 rebuild and hand on.
// Situation 27 steps: 0 start; 1 loads (sub-steps); 2 place him; 3 wait two
// seconds; 4 end (sub-steps).
#pragma once

#include <cstdint>

#include "match/scenes/phase_handlers.h"

struct MatchPlayer;

extern FlagScene& g_flag_scene;  // in g_match_state
void reset_flag_scene();

// The scene variant (0..4) the players of situation 23 read and rewrite.
void set_goal_scene_flag(std::int8_t value);
std::int8_t goal_scene_flag();

void situation_23_update();
void situation_27_update();

// The spot of the assistant: the offside line's x, 256 beyond the touch
// line on the side of that x's half, facing across the pitch.
struct AssistantSpot {
  float x = 0.0f, z = 0.0f;
  std::uint16_t facing = 0;
};
AssistantSpot assistant_spot(float offside_x);

// The players of situation 23 (action state 81) and the referee's restart
// signal (action state 226).
void player_state_81_update(MatchPlayer* player);
void player_state_226_update(MatchPlayer* player);
// The signal code (0..5) of state 226 for a referee of the given speed and
// facing, the side of the last player on the ball deciding; some codes
// turn the target facing along the long axis (written to target) and set
// the mirror flag (mirror 0/1, -1 left alone).
std::uint8_t referee_signal_code(std::int32_t speed, std::uint16_t facing, int last_ball_side, std::uint16_t& target,
                                 int& mirror);

// Puts the flag scenes, the restart cut-scene, the restart reactions and the
// referee's restart signal into their slots of the situation and behaviour
// handler tables (done at every match set-up).
void install_offside_and_restart_scenes();
