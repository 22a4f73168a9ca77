// The pass: charging it, choosing the receiver and the point it is played
// to, the motion that meets the ball (action state 8), and the launch at the
// motion's contact frame (see pass_kick.cpp).
#pragma once

#include <cstdint>

struct MatchPlayer;

// The receiver byte a pass start leaves when it found no pass; the caller
// then plays a first-time kick instead.
constexpr std::uint8_t kNoPassMark = 128;

// The power button (0x400) is held with a kick-gauge value.
bool power_button_start_held(MatchPlayer* player);
// The controller's second stick starts an aimed pass.
bool second_stick_start_held(MatchPlayer* player);
// While the pass button is held (or a button or the second stick aims the
// pass, kick kind 4) the power gauge rises by 8 a frame up to 128; true
// while it is charging.
bool charge_pass_gauge(MatchPlayer* player);
// The pass pad direction and the kick aim angle from the facing, kick kind
// 0, or 4 with the aim taken from the stick; returns the stick value taken,
// or 0.
std::int32_t set_pass_aim_from_pad(MatchPlayer* player);
// The entry of the pass: the aim, action kind 4, the ball view and the kick
// marks cleared.
void prepare_pass_kick(MatchPlayer* player);
// The receiver of a pass meant along direction (0 none), with the kick kind
// (0 to his run, 1 led ahead of him, 2 through ball) and the target point
// (action words 3 and 4); team-mates too near to pass to are called toward
// the ball (state 27, sub-state 64).
std::uint8_t choose_pass_target(MatchPlayer* player, std::uint16_t direction);
// The z of a through ball to (x, z): the candidate 512 or 1024 either side
// that keeps farthest from its marker within 2048, else z.
std::int32_t pick_through_ball_z(MatchPlayer* player, std::int32_t x, std::int32_t z);
// Chooses the receiver and the pass and starts a motion that meets the ball
// (action state 8, sub-states 3-7, 9, 10); receiver kNoPassMark when there is
// no pass; nothing changes when no motion fits.
void start_pass_kick(MatchPlayer* player);
// The launch of the pass at the contact frame, with its bookkeeping: the
// pass event, the markers, the claim delay, and the receiver (or a partner)
// sent after the ball.
void execute_pass_to_receiver(MatchPlayer* player);
// The receiver of a launched pass runs after the ball (state 27) as his
// side's active player.
void send_receiver_after_ball(MatchPlayer* receiver);
// direction bent against the ball's side spin by n.
std::uint16_t bend_direction_for_side_spin(std::uint16_t direction, std::int32_t n);

// The id itself when it is a team-mate of the player, 0 for 0, else the
// other member of the player's side's active pair.
std::uint8_t team_receiver_or_partner(const MatchPlayer* player, std::uint8_t id);
// Opponents stand near the direction from the player within the squared
// distance (they are nominated into the opposing pressing pair).
bool challengers_found_near(MatchPlayer* player, std::uint16_t direction, std::uint32_t window,
                            std::uint32_t dist_sq);
