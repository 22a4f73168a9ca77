// Pad records of the match.
//
// Once per displayed frame every controller's console pad state is reduced to
// one PadRecord: the pressed, released, held and repeat command words (the
// pad word expanded to 32 bits and passed through the controller's button
// assignment) and the eight stick-direction bytes. At the start of every
// logic step the two stick tables are derived from the records: for each
// controller an angle, a strength 0..8 and the 8-way direction bits of the
// run stick (left) and of the second stick (right).
//
// The per-player readers copy a controller's words and sticks into the
// MatchPlayer it drives and set CurrentPadDirection, the 8-way direction
// bits of the player under update, which the action states read through
// pad_direction and its sisters. Directions are turned for the camera's
// orientation; in view type 12 they are taken relative to the camera's look
// direction or to the ball carrier's facing.
//
// Command word layout: bits 0-3 system buttons, 4-7 directions (0x10 up,
// 0x20 right, 0x40 down, 0x80 left), 8-15 action buttons (0x100 the
// modifier), 16-19 second copies of buttons 12-15, 20-31 fixed copies.
#pragma once

#include <cstdint>

struct MatchPlayer;
struct DrillFlags;

constexpr int kPadControllers = 8;
constexpr std::uint32_t kPadDirectionMask = 0xf0;
constexpr std::uint32_t kPadUp = 0x10, kPadRight = 0x20, kPadDown = 0x40, kPadLeft = 0x80;
constexpr std::uint32_t kPadModifier = 0x100;
// The view orientation at which pad directions are not turned.
constexpr std::uint16_t kViewUpright = 0x4000;
// The camera view whose directions are taken relative to the camera.
constexpr std::uint8_t kCameraRelativeView = 12;

struct PadRecord {
  std::uint32_t pressed = 0;
  std::uint32_t released = 0;
  std::uint32_t held = 0;
  std::uint32_t repeat = 0;
  // Run stick x-, x+, y-, y+; second stick x-, x+, y-, y+ (y+ is down).
  std::uint8_t stick[8] = {};
  bool operator==(const PadRecord&) const = default;
};

struct PadStickState {
  std::uint16_t angle = 0;
  std::uint8_t strength = 0;
  std::uint8_t bits = 0;
  bool operator==(const PadStickState&) const = default;
};

// What the camera and the restart code tell the pad readers. Written by the
// match camera (orientation, view type, kind, the throw-in view's angle, eye
// and target) and by the restart positioning's look-ahead run (input_hold);
// read here and by the restart walk.
struct PadViewInputs {
  std::uint16_t view_orientation = kViewUpright;
  std::uint8_t view_type = 0;
  std::uint8_t camera_kind = 0;
  std::uint16_t throw_in_view_angle = 0;
  // Nonzero while players move without pad commands.
  std::uint8_t input_hold = 0;
  float eye_x = 0.0f, eye_z = 0.0f;
  float target_x = 0.0f, target_z = 1.0f;
  bool operator==(const PadViewInputs&) const = default;
};

// Lifetime: per match; the records are rebuilt every displayed frame and the
// stick tables every logic step, the save area is kept by the restart
// look-ahead, the strongest push is reset by the action states.
struct MatchPads {
  PadRecord records[kPadControllers];
  PadRecord saved[kPadControllers];
  PadStickState run_stick[kPadControllers];
  PadStickState second_stick[kPadControllers];
  std::uint32_t current_direction = 0;  // CurrentPadDirection
  std::uint8_t strongest_push = 0;
  std::uint32_t bone_adjust[2] = {};
  PadViewInputs view;
  bool operator==(const MatchPads&) const = default;
};
extern MatchPads& g_match_pads;  // in g_match_state
void reset_match_pads();

void update_pad_records();
void update_pad_sticks();
std::uint32_t expand_pad_word(std::uint32_t word);

std::uint16_t pad_stick_angle(int c);
std::uint16_t pad_run_stick_angle(int c);
std::uint8_t pad_stick_magnitude(int c);
std::uint8_t pad_run_stick_magnitude(int c);
std::uint8_t pad_stick_bits(int c);
std::uint8_t pad_run_stick_bits(int c);

std::uint8_t angle_to_pad_bits(std::uint16_t angle);
// 0xffff when the bits are none of the eight directions.
std::uint16_t pad_bits_to_angle(std::uint32_t bits);
std::uint8_t rotate_pad_bits_for_view(std::uint32_t word);
std::uint16_t rotate_angle_for_view(std::uint16_t angle);
bool pad_modifier_command(int c, std::uint32_t mask);
// The controller's gesture option (byte 4 of its configuration): with it
// on the kick button latches the stick for the kick gauge. Off for a
// controller number of 8 or more.
bool pad_gesture_option(int c);

void read_player_pad_input(MatchPlayer* player);
void load_player_pad_input(MatchPlayer* player);

// The drill of play mode 5's sub-kind 1 masks a person's input by its
// record and level; both readers run the hook last in play mode 5.
void mode5_input_hook(const DrillFlags& record, MatchPlayer* player);
// A non-zero lock word takes all input; the drill's state word keeps it in
// states 3 (block and held kick buttons gone) and 4; then the level's mask.
void apply_level_input_mask(const DrillFlags& record, MatchPlayer* player);
// Command words, sticks, kick direction and power, and the direction bits.
void clear_player_input(MatchPlayer* player);
// The buttons each drill level 0..4 takes away (levels 5..7 keep them all).
void level0_input_mask(MatchPlayer* player);
void level1_input_mask(MatchPlayer* player);
void level2_input_mask(MatchPlayer* player);
void level3_input_mask(MatchPlayer* player);
void level4_input_mask(MatchPlayer* player);
void apply_camera_relative_pad(MatchPlayer* player, std::uint8_t stick_bits);

std::uint16_t pad_direction(const MatchPlayer* player);
std::uint16_t pad_direction_or_facing(const MatchPlayer* player);
std::uint16_t pad_run_direction_or_facing(const MatchPlayer* player);
bool note_stick_push_toward(MatchPlayer* player, std::uint16_t angle);

void clear_pad_records();
void save_pad_records();
void restore_pad_records();
void scale_vec4(const float* in, float* out, float s);
std::uint32_t* bone_adjust_switch();
void set_bone_adjust_switch(std::uint32_t v);

// The held command word of controller 0..7 this frame; 0 for any other.
std::uint32_t controller_pad_bits(int controller);
