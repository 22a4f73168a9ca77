// The called foul (situation 6): the stoppage after the referee's whistle.
// Level 2 of the game-state stack steps through:
//   0 start      whistle, card level copied, scene extras rolled
//   1 react      play stands; the referee goes to state 225, the offender
//                to 50, every other figure that may to 72; then a fade out
//                and the choice of the scene kind
//   2 load       the scene's motion set into motion bank 5 and scene file
//                151 into resource slot 5 (each wait bounded: a bank that
//                does not arrive within two seconds drops the scene)
//   3 stage      the actors placed for the kind (or, with no scene, on
//                to step 6)
//   4 run        the scene plays for its length (skippable once the card
//                is raised)
//   5 fade out
//   6 end        the figures leave their stoppage states; on to the free
//                kick, the penalty, the injury stoppage or the restart
//                that was held under advantage
// The offender, the victim and the foul point are the restart focus pair
// and restart spot the foul code wrote.
#pragma once

#include <cstdint>

#include "match/scenes/phase_handlers.h"
#include "match/scenes/player_table.h"

extern StoppageScene& g_stoppage_scene;  // in g_match_state
void reset_stoppage_scene();

// The handler of situation 6.
void situation_6_update();

// The restart after the foul's replay: the penalty when the foul gives
// one, else the free kick.
void go_to_foul_restart();

std::uint8_t foul_offender();
std::uint8_t foul_victim();
// 1 when no deferred restart is pending and the foul point lies in the
// penalty area the offender's side defends.
int foul_gives_penalty();
// The player's target point for the restart after the foul.
void set_foul_restart_place(PlayerTableEntry entry);
// The direction the player walks away in after the whistle.
std::uint16_t foul_walk_direction(PlayerTableEntry entry);
// The angle turned so that a player near a line does not walk further out.
std::uint16_t clamp_direction_into_pitch(PlayerTableEntry entry, std::uint32_t angle, float margin);
int booked_player_count();
int victim_outside_near_third();
void set_victim_quadrant_flag();
// The scene kind for the stoppage's card level and situation (end of step 1).
void choose_foul_scene_kind();
// The chances of a confrontation or rare reaction (step 0).
void roll_foul_scene_extras();
// The motion-set key of the scene kind (0: none).
int foul_scene_bank_key(int kind);
// Length of the kind's scene in tenths of a second.
int foul_scene_length_tenths();

// Queries of the foul stoppage (the crowd sound and the referee ask them).
int foul_scene_bit0();
int foul_scene_state_8();
int foul_restart_in_own_box();
int foul_scene_bit7();
