// The restart cut-scene (situation 26) that a corner or a goal kick puts in
// front of its restart. Kind 1: the goal kick's last player plays on with
// his nearest team-mate; kind 2: the corner's last player and his two
// nearest team-mates; kind 0: the corner taker places the ball at the
// corner spot, shown only when his foot fits the corner's quadrant.
//
// Steps (level 2): 0 choose the kind (or hand straight back); 1 load the
// scene's motions and stage it; 2 play 4 s (kinds 1, 2) or 3 s (kind 0),
// skippable once faded in; 3 fade out, walk everyone to his place and hand
// back to the corner or goal kick.
#pragma once

#include <cstdint>

#include "match/scenes/phase_handlers.h"

extern RestartScene& g_restart_scene;  // in g_match_state
void reset_restart_scene();

inline constexpr std::uint8_t kRestartScenePlacing = 0;
inline constexpr std::uint8_t kRestartSceneGoalKick = 1;
inline constexpr std::uint8_t kRestartSceneCornerPair = 2;

// Whether the corner taker's placing scene runs: with the restart spot's x
// and z of one sign (both above or both below 0) only for a taker whose
// foot bit is clear, in every other case only when it is set.
bool placing_scene_fits(std::uint32_t foot_bit, float x, float z);
// The corner quadrant of a spot: 0 x < 0, z < 0; 1 x < 0, z >= 0; 2 x >= 0,
// z < 0; 3 otherwise.
int corner_quadrant(float x, float z);

void situation_26_update();

struct MatchPlayer;
// The scene's actors in state 71: sub-state 9 the corner taker placing the
// ball (it stays at his motion's hold point until he puts it down), 10 the
// corner's last player and his mates (the lead goes on into its end motion,
// the mates join at its frames 8 and 44), 11 the goal kick's last player
// and his mate (the lead loops while the countdown runs, ends in 1437 at
// frame 134; either end motion hands him back to sub-state 4).
void restart_scene_actor_step(MatchPlayer* player);

// The scene cameras, started at the end of the staging (camera kind 15).
// The main player of the goal kick and the corner pair: framed still from a
// spot drawn among 18, 19, 21, 0, 3 and 4, zoom 0.1, view distance 1000 +
// 0..999. The corner taker: with a 1 in 2 chance, for a computer team's
// taker, his placing motion's camera script for the corner quadrant (when
// the camera has one); otherwise the same still shot from 18, 19, 21, 0 or
// 3 with zoom 0.8 and the view free to leave the pitch corners.
void start_restart_scene_camera(const MatchPlayer& main_player);
void start_corner_placing_camera(const MatchPlayer& taker);
