// Small functions the scene situations and states share: facing tests,
// key points of scripted motions by situation, counts of players by
// reaction, neighbour searches, the formation home point, placing a figure
// relative to another, and the model parts a figure holds (the referee's
// cards, notebook and pencil).
#pragma once

#include <cstdint>

#include "match/scenes/player_table.h"

struct MatchPlayer;

// The turn step that reaches the angle in n frames (n 0 counts as 1).
std::uint16_t set_turn_speed_toward(PlayerTableEntry entry, std::uint16_t angle, int frames);
// Within 100 degrees of the target facing.
bool facing_near_target(PlayerTableEntry entry);
// The motion's mirror flag set toward the target facing (facing minus target
// facing at most half a turn: mirrored); unchanged when he already faces it.
void mirror_toward_target_facing(MatchPlayer* player);
// While the reaction countdown runs, the motion reaching its loop end goes
// back to its loop start and the countdown counts down (an endless one only
// with `count_endless`).
void loop_motion_by_countdown(MatchPlayer* player, bool count_endless);
// Which way the player faces the other (the side-step and veer mirror).
int faces_other_player(PlayerTableEntry entry, std::uint8_t other);
bool is_standing_motion(const MatchPlayer* player);
// The follow-up of a scene motion (a walk resumes at its entry position);
// standing still after motion 0 or 423.
void settle_scene_motion(PlayerTableEntry entry);
// Whether the current motion stands at the reaction kind's key point in the
// current situation.
bool motion_at_key_point(PlayerTableEntry entry, int kind);
// Figures 1..22 whose reaction code is the code.
int count_players_with_role(std::uint8_t code);
// One of the first n of the player's own side list plays the motion.
bool neighbour_plays_motion(PlayerTableEntry entry, std::uint16_t motion, int n);
// The first of the side's list within distance d whose bearing is within
// 2048 of the angle; 0 when none.
std::uint8_t neighbour_in_direction(PlayerTableEntry entry, std::uint16_t angle, std::int32_t d, int side);
// The nearest figure of the side that may take a part in the scene; the
// side's keeper when none.
std::uint8_t pick_side_player_for_scene(PlayerTableEntry entry, int side);
void formation_home_point(PlayerTableEntry entry, float& x, float& z);
// Requests the gait that keeps pace with the other figure: his gait near
// the target point, one or two above it farther out, a sprint beyond.
void match_gait_to_player(PlayerTableEntry entry, const MatchPlayer* other);
// The gait that covers the distance to the target point in n frames,
// keeping gait g while its reach fits.
int gait_to_arrive_in(PlayerTableEntry entry, int frames, int g);
// The figure's height in centimetres (148..211, from the 6-bit height
// field of his squad row).
int model_height(const MatchPlayer* player);
// The offset (across a, along b, in hundredths) turned by the facing, a
// negated when mirrored, scaled by s percent and added to the origin.
void local_offset_to_pitch(float origin_x, float origin_z, std::uint16_t facing, int mirror, float a, float b,
                           int s, float out[2]);
// An offset (x across, z along, pitch units) turned by the figure's facing
// in whole degrees, as a placement turns it, added to (ox, oz).
void turn_offset_with_facing(const MatchPlayer* other, float x, float z, float ox, float oz, float out[2]);
// Stands the player at an offset (across a, along b, in hundreds) from the
// other figure, turned t degrees from his facing; from the other's target
// point with the flag.
void place_relative_to_player(PlayerTableEntry entry, const MatchPlayer* other, float a, float b, float t,
                              int from_target);
// The way the figure's speed covers in the frames of his motion at its
// rate; moves a figure placed for a walk-in back along his move direction by
// that way, so that walking on he arrives at the placed spot.
double distance_covered_in(PlayerTableEntry entry, double frames);
void back_off_along_move(PlayerTableEntry entry, double frames);
// Points the scene camera at an offset (across a, along b, in hundreds,
// a negated when mirrored) from the figure, turned by his own facing, at
// the height -100 x height.
void place_camera_target_near(PlayerTableEntry entry, float a, float height, float b);
// Puts the ball at the hold point of the figure's motion at its frame.
void ball_to_hold_point(const MatchPlayer* player);
// How far apart the two players' 6-bit squad fields (bits 14-19 of the
// ability word that holds the mirror bit) lie.
int squad_field_gap(PlayerTableEntry entry, const MatchPlayer* other);

// Model parts a figure holds: 1, 2 the confrontation card pair, 3 the red
// card, 4 the yellow card, 9 the notebook, 10 the pencil. The drawing reads
// the mask (bit n: part n shown).
std::uint32_t model_parts_shown(std::uint8_t id);
void show_model_part_by_kind(PlayerTableEntry entry, int kind, int on);
void show_model_part_9(PlayerTableEntry entry, int on);
void show_model_part_10(PlayerTableEntry entry, int on);
void show_model_part(PlayerTableEntry entry, int part, int on);
