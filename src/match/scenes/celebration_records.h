// The records of a goal celebration: the scene the players act out after a
// goal (its kind, focus player, target, bank and timer), the scene's flags
// and frame counter, and the group of team-mates forming around the focus
// player. The goal situation (goal_situation.h) clears and fills them; the
// celebration behaviour of action state 51 (celebration.h) reads and
// advances them.
//
// The records themselves live in phase_handlers.h with the other scene
// records of the match state; the names they carry are decided there.
#pragma once

#include <cstdint>

#include "match/scenes/phase_handlers.h"

// All four in g_match_state.
extern EventSceneState& g_event_scene;
extern SceneFlags& g_scene_flags;
extern SceneGroup& g_scene_group;
extern SceneGroup& g_scene_group_b;
extern CelebrationMemory& g_celebration_memory;

void clear_event_scene_state();
void clear_scene_group();
void clear_scene_group_b();
// Zeros the flags and sets the time limit to 15 seconds of frames.
void reset_scene_flags();
void reset_celebration_memory();
void set_scene_flag(int bit, int on);
int scene_flag(int bit);
void set_scene_cue(std::uint8_t cue);
std::uint8_t scene_cue();
void set_scene_mode(std::uint8_t mode);
std::uint8_t scene_mode();
// 1 when the scene needs no bank or motion bank slot 5 holds one.
int scene_bank_ready();
// The group formation of the current scene kind, then the chaser count.
void setup_scene_formation();

// Score tests from the focus player's side.
bool first_goal_of_match();
bool leading_by_one_late();
bool trailing_by_one_late();
bool scorer_stat_is_three();
bool last_touch_roll();
// The focus player's goals minus the other side's (handicap counted after
// period 0).
int focus_side_lead();
std::uint8_t chaser_count_roll();
