// Start and resumption of ball actions. Every action-state handler of a field
// player that may touch the ball asks, once a frame, what his pad command (or
// the computer's virtual pad command) wants to do with the ball:
// button_request_state turns the command words into the state the pressed
// button asks for (a kick state, a first-touch state, the dribble state 3, or
// none, 255); start_ball_action takes that answer in the context of the
// calling state and enters it at once, queues it as the player's return
// state (started as soon as the current motion allows), lets the on-ball
// decision turn him, or sends him on to another state.
// resume_interrupted_action later starts a queued kick through the start
// routine of its kick state; enter_return_state puts a player back into a
// kept state.
#pragma once

#include <cstdint>

#include "match/actions/shared/shared_fields.h"

struct MatchPlayer;

// Contexts: a small code chosen by the calling state handler.
enum BallActionContext : int {
  kContextOnBall = 1,        // state 1
  kContextAfterMotion = 3,   // states 0, 1, 2, 12, 14 and 64
  kContextDribble = 4,       // state 3
  kContextOnBallQueued = 15, // state 1 with a queued kick
  kContextRunToBall = 18,    // state 27
  kContextHunt = 20,         // states 15 and 27
  kContextQueueOnly = 22,    // states 0, 14, 16, 18, 24, 27, 34 and 64
  kContextClosingDown = 23,  // state 22
};

// The seventh state byte: the shot buffer of a pad player.
constexpr int kShotBufferByte = 6;
constexpr int kPowerGaugeByte = 2;

std::uint16_t button_request_state(MatchPlayer* player, int may_play);
std::uint16_t buffered_button_request(MatchPlayer* player);
// 1 when it entered, queued or started something the caller must not
// override. Contexts not listed above answer 0.
int start_ball_action(MatchPlayer* player, int context);
int resume_interrupted_action(MatchPlayer* player);
void enter_return_state(MatchPlayer* player);
void prepare_queued_request(MatchPlayer* player);
void charge_power_gauge(MatchPlayer* player);
bool reaction_time_pending(const MatchPlayer* player);
int start_kick_at_receiver(MatchPlayer* player);
// The resume kind of a return state: 0 (state 4), 1 (5, 6, 36, 38), 2 (8),
// 3 (9), 4 (10, 37, 40, 65); 5 for every other state from 4 to 65 and for
// states outside that range (nothing to start).
int resume_kind(std::uint16_t return_state);
// The codes that button_request_state has already entered itself (12, 13,
// 30 to 34, 39, 41, 42, 55, 66, 68).
bool entered_by_request(std::uint16_t code);
// Bits 0x200 and 0x800 of the command bits held together.
bool double_button(const MatchPlayer* player);
// The double button's answer: the ball-hold timer runs for a second and he
// goes to state 1 sub-state 32. Always 1.
int double_button_hold(MatchPlayer* player);

// The kick work area of the player: four count bytes (the held-frame count
// first, then the pass-strength byte), the pass-aim counter and the
// ball-hold timer of the double button.
// They live in the shared field map.
using shared_fields::contest_timer;
using shared_fields::kick_work_counts;
using shared_fields::pass_aim_counter;
