// The per-player action-state machine. Every logic frame of play the
// situation handler calls update_all_players once and then updates the ball.
// It runs, in this order:
//   1. the team-AI tick;
//   2. the controlled-player marks of the controller rows;
//   3. keep_last_receivers;
//   4. the per-side ranking of players by distance to the ball;
//   5. for slots 1..22: the ball geometry and the AI counters;
//   6. for slots 0..22 whose motion player is active: update_player_action;
//   7. for slots 0..22: the move by speed, active or not;
//   8. the body collisions.
//
// update_player_action settles the player's control input by his
// PlayerControlCode (a controller, the computer's positioning jobs, the held
// commands of the last thinking frame, or the keeper step), advances his
// motion one frame, runs the one handler of his action state and counts his
// ten timers down. The frame values (side_sign, player_frame_memo, and the
// pads' current direction, which his control settles from his pad or from
// the computer's command) are valid only during one player's update.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Frame values of the player being updated, and the prompt step of the
// restart code. Lifetime: per match (reset with the match state); side_sign
// and player_frame_memo are rewritten for every player, input_prompt_step by
// the restart prompt.
struct PlayerFrameValues {
  float side_sign = 1.0f;
  std::uint32_t player_frame_memo = 0;
  std::uint8_t input_prompt_step = 0;
  // The work results of the latest ball-meeting test: the speed and the
  // approach direction the meeting needs (read by the caller right after).
  std::int32_t meet_speed = 0;
  std::uint16_t meet_direction = 0;
  // The direction from the contact point to the meeting point, kept when
  // the ball runs with the player.
  std::uint16_t meet_bearing = 0;
  // The squared gap of the latest contact test, or the gap between the two
  // distances of the latest contact-variant choice.
  std::uint32_t meet_contact_gap = 0;
  // Once-per-update marks of the player being updated, cleared before his
  // action-state handler runs (bit 1: the on-ball decision ran).
  std::uint32_t update_once_flags = 0;
  // The lift the latest kick speed search ended with (lob_speed_for_distance).
  std::int32_t last_kick_lift = 0;
  bool operator==(const PlayerFrameValues&) const = default;
};
extern PlayerFrameValues& g_player_frame;  // in g_match_state

// The training drill's two callbacks (play mode 5 with drill kind 1): the
// control-code hook returns a PlayerControlCode, the control hook writes the
// player's command bits. Host-side (code pointers): kept out of the match
// state, so a restored snapshot leaves them as they are.
struct DrillControlHooks {
  int (*control_code)(std::uint32_t context, MatchPlayer* player) = nullptr;
  std::uint32_t control_code_context = 0;
  void (*control)(std::uint32_t context, MatchPlayer* player) = nullptr;
  std::uint32_t control_context = 0;
};
extern DrillControlHooks g_drill_control_hooks;

// PlayerControlCode values.
enum PlayerControlCode : int {
  kControlKeeperStep = 0,      // the keepers: computer step
  kControlFirstController = 1, // 1..8: controller index + 1
  kControlThinkMarked = 9,     // positioning jobs, marked as computer
  kControlThink = 10,          // positioning jobs, commands kept as held
  kControlHeld = 11,           // no thinking: held commands reused
  kControlNothing = 12,        // drill hook only
  kControlOrdinaryRule = 13,   // drill hook only: ask player_control_code
  kControlDrillHook = 14,      // drill hook only: the drill's control hook
  kControlReferee = 15,
};

// The ten countdown timers in the order they are counted down.
constexpr int kPlayerTimerCount = 10;
std::uint8_t* player_timer(MatchPlayer* player, int order);

void update_all_players();
void update_player_action(MatchPlayer* player);
int player_control_code(MatchPlayer* player);
void keep_last_receivers();
void clear_period_flags();
void clear_squad_match_flags();

// A pad asks to skip (command bit 8 or 30): with the run kinds 0, 1 and 4
// any pad in use, otherwise pad 0.
bool pad_skip_requested();

