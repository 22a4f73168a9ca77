// Stick gestures of the player on the ball. A pad player asks for a skill
// move with short gestures of the left stick (a double push forward,
// backward or sideways, a rotation, a pull-and-flick) and with double
// presses of two buttons; update_stick_gestures recognises them frame by
// frame with small step machines and sets gesture flags in the player's
// action flags word, which the skill-move start reads.
//
// The recogniser is one record shared by all players: only the player on
// the ball drives it. reset_kick_gauge clears it when a player takes the
// ball or starts an on-ball action, and update_stick_gestures clears it
// itself whenever the ball has changed owner since its last call, so one
// player's half-made gesture never carries over to the next.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Gesture flags in the action flags word.
inline constexpr std::int32_t kGestureIdle = 0x01;
inline constexpr std::int32_t kGestureForward = 0x02;
inline constexpr std::int32_t kGestureDodge = 0x04;
inline constexpr std::int32_t kGestureBackward = 0x08;
inline constexpr std::int32_t kGestureRotation = 0x10;
inline constexpr std::int32_t kGestureSideLeft = 0x20;
inline constexpr std::int32_t kGestureSideRight = 0x40;
inline constexpr std::int32_t kGestureFlick = 0x80;
inline constexpr std::int32_t kGestureStopPush = 0x100;
inline constexpr std::int32_t kGestureArmedPush = 0x200;

// Lifetime: per match; cleared by reset_kick_gauge and at a change of the
// ball's owner.
struct StickGestureState {
  std::uint8_t idle_counter = 0;
  std::uint8_t press_400_armed = 0, press_400_timer = 0;
  std::uint8_t press_200_armed = 0, press_200_timer = 0;
  std::uint32_t rotation_step = 0;
  std::uint32_t gesture_turn_side = 0;
  std::uint32_t rotation_start = 0;
  std::uint32_t rotation_timer = 0;
  std::uint8_t forward_step = 0, forward_timer = 0;
  std::uint8_t backward_step = 0, backward_timer = 0;
  std::uint8_t sideways_step = 0, sideways_timer = 0;
  std::uint16_t sideways_angle = 0;
  std::uint8_t flick_step = 0, flick_timer = 0;
  // The ball's owner at the last call of update_stick_gestures.
  std::uint8_t seen_owner = 0;
  bool operator==(const StickGestureState&) const = default;
};
extern StickGestureState& g_stick_gestures;  // in g_match_state
void reset_stick_gestures();

void update_stick_gestures(MatchPlayer* player);
// The player's stick magnitude (0-8) as the gestures and kicks may use it,
// gated by the controller's gesture option and button 4; flag 0 is the
// gesture reading, which also latches the magnitude while button 4 is held.
std::int32_t kick_gauge_value(MatchPlayer* player, int flag);
// Clears the player's gesture flags and kick latch and the recogniser;
// arms the sideways push after motions 744/745 for the player on the ball.
// Result 0.
int reset_kick_gauge(MatchPlayer* player);
