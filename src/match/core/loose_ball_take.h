// Taking the loose ball. A player whose current action offers a ball
// contact calls take_loose_ball from the loose-ball pass: it decides whether
// he reaches the ball at all and from which side he meets it, then whether
// the ball comes off him badly (deflect_off_player, ball_hits_player), he
// challenges an opponent who controls it (challenge_for_ball_checked), he
// traps it and plays it on, knocks it on while running (touch_ball_on), or
// takes it on the chest or thigh with motion 817. Terms as in loose_ball.h.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Motions that bring the ball down at the feet.
constexpr std::uint16_t kChestTakeMotion = 817;

bool take_loose_ball(MatchPlayer* player, std::uint32_t reach_sq);
bool running_touch_allowed(const MatchPlayer* player);
bool ball_at_foot_height(const MatchPlayer* player);
bool is_trap_motion(const MatchPlayer* player);
bool motion_in_contact_family(const MatchPlayer* player);
void touch_ball_on(MatchPlayer* player, std::uint16_t contact_angle, std::uint16_t wanted, std::uint16_t contact_dir,
                   std::int32_t power);
