/*
 * Turns the per-frame controller records into what one player's update reads: command words, stick
 * angles and strengths, and one shared 8-way direction. update_pad_sticks derives both stick
 * tables from the records, so it has to run after the records change and before the readers.
 * read_player_pad_input and load_player_pad_input then copy a controller's data into a player and
 * set g_match_pads.current_direction, which is shared, so the direction queries fit only the
 * player read last. In play mode 5 a final step can strip single buttons or the whole input.
 */
#include "match/core/play_modes.h"
#include "match/motion/match_pad_records.h"

#include <cmath>

#include "frontend/controller_config.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/mode5_queries.h"
#include "match/core/neighbour_calls.h"
#include "match/core/pad_remap.h"
#include "match/core/ball.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/core/team_data.h"

// The defaults matter: view_orientation starts at kViewUpright, so directions are not turned until
// another value is written. The save area is emptied too.
void reset_match_pads() { g_match_pads = MatchPads{}; }

namespace {

// The 8-way table shared by angle_to_pad_bits and pad_bits_to_angle, by octant.
constexpr std::uint16_t kOctantAngle[8] = {0, 0x2000, 0x4000, 0x6000, 0x8000, 0xa000, 0xc000, 0xe000};
constexpr std::uint8_t kOctantBits[8] = {0x20, 0x30, 0x10, 0x90, 0x80, 0xc0, 0x40, 0x60};
// Output bits 16..31 of the expansion, as input bit numbers.
constexpr int kExpandSource[16] = {12, 13, 14, 15, 10, 11, 12, 14, 13, 14, 15, 12, 11, 9, 14, 12};
// Sticks closer to rest than this on both axes read as untouched.
constexpr int kStickRest = 25;
constexpr int kMaxStrength = 8;
// Byte 2 of a pad configuration: the run stick gives no directions.
constexpr int kConfigStickOff = 2;
constexpr int kConfigGestures = 4;

// load_player_pad_input stores a slot's controller number in the player before checking it, so
// player->controller_index can lie outside the tables and needs this test before it is used as an
// index.
bool valid_controller(int c) { return c >= 0 && c < kPadControllers; }

// Adding half an octant (0x1000) rounds to the nearest direction, and the 16-bit mask wraps the
// last half octant back to right: 0xf800 becomes 0x0800, index 0, while 0x1000 becomes 0x2000,
// index 1, up-right.
std::uint8_t octant_bits(std::uint16_t angle) {
  return kOctantBits[((static_cast<std::uint32_t>(angle) + 0x1000u) & 0xffffu) >> 13];
}

bool stick_turned_off(int c) {
  const PadConfig* config = controller_options(c);
  return config && config->bytes[kConfigStickOff] != 0;
}

void fill_stick(PadStickState& s, std::uint8_t neg_x, std::uint8_t pos_x, std::uint8_t neg_y, std::uint8_t pos_y) {
  // Each axis arrives as two one-sided bytes, joined here into one signed value; the positive byte
  // wins if both are set.
  const int x = pos_x ? pos_x : -static_cast<int>(neg_x);
  const int y = pos_y ? pos_y : -static_cast<int>(neg_y);
  // Angle 0 also means right, so a stick at rest is told apart by its strength or bits. Both are
  // nonzero past this test, since the smallest length, 25, still gives 25 / 16 = 1.
  if (std::abs(x) < kStickRest && std::abs(y) < kStickRest) {
    s = PadStickState{};
    return;
  }
  // Stick y grows downward, so it is negated to make up come out as 0x4000.
  s.angle = atan2_angle16(-y, x);
  // With x 60 and y 80 the length is 100, and 100 / 16 cuts to strength 6; lengths of 128 and more
  // give the cap of 8.
  const int strength = static_cast<int>(std::sqrt(static_cast<float>(x * x + y * y)) / 16.0f);
  s.strength = static_cast<std::uint8_t>(strength > kMaxStrength ? kMaxStrength : strength);
  s.bits = octant_bits(s.angle);
}

// The first controller row that drives the player, or -1.
int row_driving_player(std::uint8_t id) {
  for (int r = 0; r < kControllerRows; ++r)
    if (g_controller_slots.rows[r].driven_player_id == id) return r;
  return -1;
}

// Several logic steps can run on one frame's record. Presses count only in the first of them, or a
// single press would trigger once per step; held words have no such limit.
std::uint32_t pressed_word_this_step(int c) {
  return g_match_frame.steps_this_frame != 0 ? 0 : g_match_pads.records[c].pressed;
}

void play_mode_hook(MatchPlayer* player) {
  if (mode5_active()) mode5_input_hook(g_drill_flags, player);
}

}  // namespace

// Bit 16 + i copies input bit kExpandSource[i], so one button can fill several outputs: 0x1000
// sets bits 16, 22, 27 and 31 and gives 0x88411000. Input bits above 15 are dropped.
std::uint32_t expand_pad_word(std::uint32_t word) {
  std::uint32_t out = word & 0xffffu;
  for (int i = 0; i < 16; ++i)
    if (word & (1u << kExpandSource[i])) out |= 1u << (16 + i);
  return out;
}

void update_pad_sticks() {
  for (int c = 0; c < kPadControllers; ++c) {
    const std::uint8_t* b = g_match_pads.records[c].stick;
    fill_stick(g_match_pads.run_stick[c], b[0], b[1], b[2], b[3]);
  }
  for (int c = 0; c < kPadControllers; ++c) {
    const std::uint8_t* b = g_match_pads.records[c].stick;
    fill_stick(g_match_pads.second_stick[c], b[4], b[5], b[6], b[7]);
  }
}

// These getters answer 0 for a controller out of range, the same as a stick at rest.
std::uint16_t pad_stick_angle(int c) { return valid_controller(c) ? g_match_pads.second_stick[c].angle : 0; }
std::uint16_t pad_run_stick_angle(int c) { return valid_controller(c) ? g_match_pads.run_stick[c].angle : 0; }
std::uint8_t pad_stick_magnitude(int c) { return valid_controller(c) ? g_match_pads.second_stick[c].strength : 0; }
std::uint8_t pad_run_stick_magnitude(int c) { return valid_controller(c) ? g_match_pads.run_stick[c].strength : 0; }
std::uint8_t pad_stick_bits(int c) { return valid_controller(c) ? g_match_pads.second_stick[c].bits : 0; }
std::uint8_t pad_run_stick_bits(int c) { return valid_controller(c) ? g_match_pads.run_stick[c].bits : 0; }

// 0xffff is what pad_bits_to_angle returns for no direction. It has to be caught here, because
// octant_bits would round it to right.
std::uint8_t angle_to_pad_bits(std::uint16_t angle) { return angle == 0xffff ? 0 : octant_bits(angle); }

// The match is exact, so callers pass direction bits alone. Opposite directions held together,
// such as 0x50, give 0xffff.
std::uint16_t pad_bits_to_angle(std::uint32_t bits) {
  for (int i = 0; i < 8; ++i)
    if (kOctantBits[i] == bits) return kOctantAngle[i];
  return 0xffff;
}

namespace {
// A quarter turn of the direction bits: clockwise (up to right) or back.
std::uint8_t quarter_turn_bits(std::uint32_t word, bool clockwise) {
  // Each bit moves on its own, which carries diagonals along: up and right (0x30) turn clockwise
  // into right and down (0x60). Other bits of the word are lost.
  std::uint8_t out = 0;
  if (clockwise) {
    if (word & kPadUp) out |= kPadRight;
    if (word & kPadRight) out |= kPadDown;
    if (word & kPadDown) out |= kPadLeft;
    if (word & kPadLeft) out |= kPadUp;
  } else {
    if (word & kPadUp) out |= kPadLeft;
    if (word & kPadLeft) out |= kPadDown;
    if (word & kPadDown) out |= kPadRight;
    if (word & kPadRight) out |= kPadUp;
  }
  return out;
}
}  // namespace

// Must turn the same way as rotate_angle_for_view, or the pad and the stick would steer
// differently: at orientation 0 up becomes right here, and there 0x4000 becomes 0.
std::uint8_t rotate_pad_bits_for_view(std::uint32_t word) {
  const std::uint16_t v = g_match_pads.view.view_orientation;
  if (v == 0) return quarter_turn_bits(word, true);
  if (v == 0x8000) return quarter_turn_bits(word, false);
  return static_cast<std::uint8_t>(word & kPadDirectionMask);
}

std::uint16_t rotate_angle_for_view(std::uint16_t angle) {
  const std::uint16_t v = g_match_pads.view.view_orientation;
  if (v == 0) return static_cast<std::uint16_t>(angle - 0x4000);
  if (v == 0x8000) return static_cast<std::uint16_t>(angle + 0x4000);
  return angle;
}

// The modifier may have been held for long, but all bits of the mask must be new presses of the
// same frame. This reads the record itself, so the answer is the same in each logic step of that
// frame.
bool pad_modifier_command(int c, std::uint32_t mask) {
  if (!valid_controller(c)) return false;
  const PadRecord& r = g_match_pads.records[c];
  return (r.held & kPadModifier) && (r.pressed & mask) == mask;
}

bool pad_gesture_option(int c) {
  const PadConfig* config = valid_controller(c) ? controller_options(c) : nullptr;
  return config && config->bytes[kConfigGestures] != 0;
}

void read_player_pad_input(MatchPlayer* player) {
  const int c = player->controller_index;
  if (!valid_controller(c)) return;
  const std::uint32_t held = g_match_pads.records[c].held;
  const std::uint32_t pressed = pressed_word_this_step(c);
  // The command-hold timer keeps the saved word.
  if (player->second_touch_timer != 0) {
    player->command_bits = static_cast<std::uint32_t>(player->held_command_bits);
  } else {
    player->command_bits = held;
    // Saved before the stick's bits are merged in, so while the timer runs the live stick can
    // still supply a direction that the saved word lacks.
    player->held_command_bits = held;
  }
  player->new_press_bits = static_cast<std::int32_t>(pressed);
  player->stick_angle = rotate_angle_for_view(pad_run_stick_angle(c));
  player->stick_magnitude = pad_run_stick_magnitude(c);
  player->kick_direction = rotate_angle_for_view(pad_stick_angle(c));
  player->kick_power = pad_stick_magnitude(c);
  // The pad's own directions win over the stick. The configuration switch holds back only these
  // 8-way bits; stick_angle and stick_magnitude are set either way.
  if (!(player->command_bits & kPadDirectionMask) && !stick_turned_off(c))
    player->command_bits |= pad_run_stick_bits(c);
  // At the upright orientation the angles above were left unturned, so apply_camera_relative_pad
  // can add the camera's direction without turning them twice.
  const PadViewInputs& view = g_match_pads.view;
  if (view.view_type == kCameraRelativeView && view.view_orientation == kViewUpright)
    apply_camera_relative_pad(player, pad_run_stick_bits(c));
  else
    g_match_pads.current_direction = rotate_pad_bits_for_view(player->command_bits);
  note_neighbour_call("force_shot_bits");
  play_mode_hook(player);
}

void load_player_pad_input(MatchPlayer* player) {
  const int row = row_driving_player(player->id);
  if (row >= 0) {
    const std::uint8_t c = g_controller_slots.rows[row].controller_index;
    player->controller_index = c;
    if (!valid_controller(c)) {
      // The command words stay as they were. With a kind other than 0, pad_run_direction_or_facing
      // answers with the facing.
      player->control_kind = 2;
      if (g_match_pads.view.input_hold) note_neighbour_call("extend_situation_frame_counter");
    } else {
      const PadRecord& r = g_match_pads.records[c];
      player->command_bits = r.held;
      if (!(player->command_bits & kPadDirectionMask)) player->command_bits |= pad_run_stick_bits(c);
      g_match_pads.current_direction = player->command_bits & kPadDirectionMask;
      player->kick_direction = pad_stick_angle(c);
      player->new_press_bits = static_cast<std::int32_t>(pressed_word_this_step(c));
      player->stick_magnitude = pad_run_stick_magnitude(c);
      player->stick_angle = rotate_angle_for_view(pad_run_stick_angle(c));
      player->control_kind = 0;
      if (r.held & kPadModifier) {
        // The modifier's commands belong to the side's tactics.
        player->command_bits &= kPadDirectionMask;
        player->new_press_bits = 0;
        return;
      }
      if (g_match_pads.view.input_hold) {
        g_match_pads.current_direction = 0;
        player->command_bits &= kPadDirectionMask;
        player->new_press_bits &= static_cast<std::int32_t>(kPadDirectionMask);
      }
      const PadViewInputs& view = g_match_pads.view;
      if (view.view_type == kCameraRelativeView && view.view_orientation == kViewUpright)
        apply_camera_relative_pad(player, pad_run_stick_bits(c));
    }
  }
  play_mode_hook(player);
}

// Expects a freshly read kick_direction, because it adds the camera's turn to it; a second call on
// the same value would turn it again.
void apply_camera_relative_pad(MatchPlayer* player, std::uint8_t stick_bits) {
  std::uint32_t d = player->command_bits & kPadDirectionMask;
  const int c = player->controller_index;
  if (d == 0 && (!valid_controller(c) || !stick_turned_off(c))) d = stick_bits & kPadDirectionMask;
  // The pushed direction as an anticlockwise offset from straight ahead: up is 0, left 0x4000.
  // Diagonals are tested first, since a single-direction test would match them too.
  std::uint16_t r = 0;
  const bool up = d & kPadUp, down = d & kPadDown, left = d & kPadLeft, right = d & kPadRight;
  if (up && left) r = 0x2000;
  else if (down && left) r = 0x6000;
  else if (down && right) r = 0xa000;
  else if (up && right) r = 0xe000;
  else if (up) r = 0;
  else if (left) r = 0x4000;
  else if (down) r = 0x8000;
  else if (right) r = 0xc000;
  const PadViewInputs& view = g_match_pads.view;
  const std::uint16_t look = angle_to_point(view.eye_x, view.eye_z, view.target_x, view.target_z);
  std::uint16_t base = look;
  // Only the first row that drives a player counts. If that player has the ball, directions are
  // taken from the facing of the player passed in instead of the camera's look.
  for (int row = 0; row < kControllerRows; ++row) {
    const std::uint8_t driven = g_controller_slots.rows[row].driven_player_id;
    if (driven == kNoPlayer) continue;
    if (driven == g_ball_play.ball_owner) base = player->facing;
    break;
  }
  std::uint32_t a = static_cast<std::uint32_t>(base) + r;
  // Rounds to the nearest octant, as the shift below only cuts. The added quarter turn is
  // cancelled by the clockwise turn of the bits: base 0x3000 with left gives 0x7000, rounded up to
  // 0x9000, then 0xd000, index 6, down, which turns into left.
  if ((a & 0x1f00u) >= 0x1000u) a += 0x2000u;
  a += 0x4000u;
  const std::uint8_t bits = kOctantBits[(a & 0xffffu) >> 13];
  g_match_pads.current_direction = d ? quarter_turn_bits(bits, true) : 0;
  // Uses the camera's look even when the run direction follows the facing: second stick up
  // (0x4000) becomes exactly the look angle.
  player->kick_direction = static_cast<std::uint16_t>(player->kick_direction + look - 0x4000);
}

std::uint16_t pad_direction(const MatchPlayer* player) {
  if (g_match_pads.current_direction) return pad_bits_to_angle(g_match_pads.current_direction);
  const MotionPlayer* mp = motion_player_of(*player);
  const std::uint16_t m = mp ? mp->motion_id : 0;
  if (m == 26 || m == 27 || m == 694 || m == 695) return player->stored_direction;
  // Rounded to an octant so that the fallback is one of the same eight angles the pad gives:
  // 0x3456 becomes 0x4000.
  return static_cast<std::uint16_t>((player->facing + 0x1000) & 0xe000);
}

// Unlike pad_direction, the facing comes back unrounded and no motion is treated specially.
std::uint16_t pad_direction_or_facing(const MatchPlayer* player) {
  if (g_match_pads.current_direction) return pad_bits_to_angle(g_match_pads.current_direction);
  return player->facing;
}

// Gives the stick's full angle instead of one of eight when the stick is pushed. current_direction
// is tested first, so input that was cleared there also silences the stick.
std::uint16_t pad_run_direction_or_facing(const MatchPlayer* player) {
  if (player->control_kind != 0 || g_match_pads.current_direction == 0) return player->facing;
  const int row = row_driving_player(player->id);
  if (row < 0) return player->facing;
  const int c = g_controller_slots.rows[row].controller_index;
  if (valid_controller(c) && (pad_run_stick_bits(c) & kPadDirectionMask))
    return rotate_angle_for_view(pad_run_stick_angle(c));
  return pad_bits_to_angle(g_match_pads.current_direction);
}

// Equal strength passes, so a later push as strong as the best so far takes over. strongest_push
// only rises here; until it is reset elsewhere, weaker pushes are refused.
bool note_stick_push_toward(MatchPlayer* player, std::uint16_t angle) {
  const std::uint8_t m = player->stick_magnitude;
  if (m == 0 || m < g_match_pads.strongest_push || angle_gap(angle, player->stick_angle) >= 32) return false;
  g_match_pads.strongest_push = m;
  return true;
}

void clear_pad_records() {
  for (PadRecord& r : g_match_pads.records) r = PadRecord{};
}
// There is one save slot per controller, so a second save overwrites the first. Stick tables and
// current_direction are not included; after a restore they follow only once they are derived
// again.
void save_pad_records() {
  for (int c = 0; c < kPadControllers; ++c) g_match_pads.saved[c] = g_match_pads.records[c];
}
void restore_pad_records() {
  for (int c = 0; c < kPadControllers; ++c) g_match_pads.records[c] = g_match_pads.saved[c];
}

void scale_vec4(const float* in, float* out, float s) {
  for (int i = 0; i < 4; ++i) out[i] = s * in[i];
}

std::uint32_t* bone_adjust_switch() { return g_match_pads.bone_adjust; }
// Writes the first of the two words; the second is reached only through the pointer from
// bone_adjust_switch.
void set_bone_adjust_switch(std::uint32_t v) { g_match_pads.bone_adjust[0] = v; }

std::uint32_t controller_pad_bits(int controller) {
  return valid_controller(controller) ? g_match_pads.records[controller].held : 0;
}

namespace {
// The command bits a drill of sub-kind 1 masks.
constexpr std::uint32_t kKickHoldBit = 0x4, kLevel0StickBit = 0x2, kThroughBit = 0x1000, kLoftBit = 0x2000;
// kFurtherButtons covers bits 16 to 19, which expand_pad_word fills from bits 12 to 15. The level
// masks clear all four, whichever of bits 12 to 15 they leave.
constexpr std::uint32_t kPassBit = 0x4000, kShootBit = 0x8000, kFurtherButtons = 0xf0000;
// In drill state 3 the block button and the held kick buttons are gone.
constexpr std::uint32_t kState3HeldKeep = 0xf0ef0, kState3PressKeep = 0xffef4;
constexpr std::uint32_t kKeepControlState = 3, kKeepButtonsState = 4;
// Level 0's option byte of the controller: on, the stick's kick bit goes
// with the shot in the own half.
constexpr int kLevel0OptionByte = 0;
// The action states in which level 0 keeps the pass button.
constexpr std::uint8_t kLevel0PassStates[] = {4, 8, 9};

// held_command_bits is not touched, so a word reloaded from it comes back unmasked and the mask
// has to be applied again after each read.
void clear_bits(MatchPlayer* p, std::uint32_t bits) {
  p->command_bits &= ~bits;
  p->new_press_bits = static_cast<std::int32_t>(static_cast<std::uint32_t>(p->new_press_bits) & ~bits);
  g_match_pads.current_direction &= ~bits;
}
}  // namespace

void clear_player_input(MatchPlayer* p) {
  // The saved word is cleared as well; otherwise a running second_touch_timer would bring the old
  // commands back at the next read.
  p->command_bits = 0;
  p->held_command_bits = 0;
  p->new_press_bits = 0;
  p->stick_angle = 0;
  p->stick_magnitude = 0;
  p->kick_direction = 0;
  p->kick_power = 0;
  g_match_pads.current_direction = 0;
}

void level0_input_mask(MatchPlayer* p) {
  if (p->x < 0.0f) {
    clear_bits(p, kShootBit);
    const PadConfig* config = p->controller_index < kPadControllers ? controller_options(p->controller_index) : nullptr;
    if (config && config->bytes[kLevel0OptionByte] == 1) {
      // Directions the stick already merged into command_bits survive this; only the stick's own
      // angle and strength are removed.
      clear_bits(p, kLevel0StickBit);
      p->stick_angle = 0;
      p->stick_magnitude = 0;
    }
  }
  clear_bits(p, kKickHoldBit | kThroughBit | kFurtherButtons);
  // The pass bit stays only in the listed action states, while kLoftBit is left alone in all of
  // them.
  bool keeps_pass = false;
  for (std::uint8_t s : kLevel0PassStates) keeps_pass = keeps_pass || p->action_state == s;
  if (!keeps_pass) clear_bits(p, kPassBit);
}
// Of bits 12 to 15, level 1 leaves loft and pass, level 2 none, level 3 loft and level 4 shoot.
void level1_input_mask(MatchPlayer* p) { clear_bits(p, kThroughBit | kShootBit | kFurtherButtons); }
void level2_input_mask(MatchPlayer* p) { clear_bits(p, kThroughBit | kLoftBit | kPassBit | kShootBit | kFurtherButtons); }
void level3_input_mask(MatchPlayer* p) { clear_bits(p, kThroughBit | kPassBit | kShootBit | kFurtherButtons); }
void level4_input_mask(MatchPlayer* p) { clear_bits(p, kThroughBit | kLoftBit | kPassBit | kFurtherButtons); }

// Runs from strongest to weakest: the lock, then the state, then the level's buttons. A state
// other than 3 or 4 clears everything, so the level mask is reached only in those two.
void apply_level_input_mask(const DrillFlags& record, MatchPlayer* p) {
  if (record.drill_lock_word != 0) {
    clear_player_input(p);
    return;
  }
  const std::uint32_t state = mode5_kind1() ? record.drill_state_word : 0;
  if (state == kKeepControlState) {
    // Held bits 12 to 15 go, but new presses of them stay: held 0x4010 becomes 0x10, while a
    // pressed 0x4000 is kept for the level mask to judge.
    p->command_bits &= kState3HeldKeep;
    p->new_press_bits = static_cast<std::int32_t>(static_cast<std::uint32_t>(p->new_press_bits) & kState3PressKeep);
  } else if (state != kKeepButtonsState) {
    clear_player_input(p);
    return;
  }
  switch (mode5_kind1_level()) {
    case 0: level0_input_mask(p); return;
    case 1: level1_input_mask(p); return;
    case 2: level2_input_mask(p); return;
    case 3: level3_input_mask(p); return;
    case 4: level4_input_mask(p); return;
    default: return;
  }
}

void mode5_input_hook(const DrillFlags& record, MatchPlayer* p) {
  if (mode5_kind1()) apply_level_input_mask(record, p);
}
