// The gauge kick: action states 4 and 251 and the strike they end in.
//
// State 4 is the kick a player builds up with the power gauge: he runs at
// the ball while the kick button is held and the gauge rises by 8 a frame;
// when he lets go, when the gauge passes 63 or when the ball must be played
// at once, a kick motion is chosen (start_gauge_kick_motion) and the ball is
// struck at the motion's kick frame. State 251 is the same kick taken at once
// by a player the scripted events send at the ball: along his facing, at a
// full gauge, never forced and never given up.
//
// execute_gauge_kick works out the strike itself: from the gauge kick kind
// (0 and 3 a shot, 1 a lofted kick to a distance, 2 a low driven kick), the
// gauge, the strength code of the kick motion, the kicker's abilities and the
// ball it meets, the launch speed, lift, spin, side spin and direction; then
// the ball leaves his foot and the shot reactions and the shot event follow.
#pragma once

#include <cstdint>

#include "match/actions/kick/kick_fields.h"
#include "match/core/match_player.h"

// The per-frame handler of action states 4 and 251.
void player_state_4_update(MatchPlayer* player);

// The player's kick-speed word: the 16-bit power his run to the ball has
// built up, read by the gauge kick's and the clearance's strikes.
std::int32_t kick_speed_word(const MatchPlayer* player);

// Strikes the ball of a gauge kick (states 4, 251 and the free-kick taker's
// shot) with the strength code a (256 full), along b, with the lift spread d.
void execute_gauge_kick(MatchPlayer* player, std::int32_t strength, std::uint16_t direction, std::int32_t spread);

// The ball must be played at once: the run-up of the gauge kick gives up
// waiting for the gauge.
int kick_must_be_taken_now(MatchPlayer* player);
// The kicker's legs meet the opposing presser during a kick: the contact is
// played out (the presser or the kicker goes down or staggers); 1 when it was.
int settle_kicker_presser_contact(MatchPlayer* player);
