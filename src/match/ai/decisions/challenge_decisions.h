// The computer's ball-attack decisions for a side's active player (or his
// near-ball partner) while the other side or nobody has the ball: whether
// he goes for the ball on the ground (closing down, the loose-ball contest,
// the run to where it stops) or in the air (aerial_plans.h), and the virtual
// pad presses that carry the choice out. The positioning jobs that keep him
// on the ball call choose_ball_attack_mode once a frame in open play; they
// clear the three mode bytes when they begin and count the hold down.
//
// Mode bytes of the MatchPlayer record: attack_mode_phase (0 start, 1 the
// ground, 2 the air), attack_mode_hold (frames before the next switch may
// happen; each switch holds for 4 scaled frames) and aerial_step (the air
// step machine's step, cleared at each switch).
#pragma once

#include <cstdint>

struct MatchPlayer;

enum AttackModePhase : std::uint8_t {
  kAttackModeStart = 0,
  kAttackModeGround = 1,
  kAttackModeAir = 2,
};

// The positioning job's start: phase, hold and air step to 0.
void clear_attack_mode(MatchPlayer* player);
// Ground or air for this frame, then that mode's control. Only in open play.
void choose_ball_attack_mode(MatchPlayer* player);
// The ground control: into the contest states (15, 22, 23) or the run to
// the predicted ball point (27), with the computer's press mark, the kick
// press in state 27 when a clearance or a shot is on, and the escape
// direction on the pad.
void control_active_player_press(MatchPlayer* player);
// Who gets to the ball: 0 he is clearly first, 2 he is nearer and faster
// than the opposing active player, 1 no claim (also on the frames between
// the tests, every 10 scaled frames of his countdown byte).
int race_to_ball_point(MatchPlayer* player);
// 1 when the computer player should press for a shot at the ball at (x, z)
// now; always 0 for a pad player.
int shot_chance(MatchPlayer* player, float x, float z);
// A team-mate ahead to play the ball to (the narrow lanes at three lengths
// before the wide ones at two), 0 when none or when the play is not his.
std::uint8_t pick_pass_target_ahead(MatchPlayer* player);
// 1 when the ball comes toward the goal the player attacks: his angle to the
// ball within 0x5000 of his angle to that goal, or else the ball not moving
// away from him (he is no nearer the ball than its point 6 frames ahead).
int ball_toward_attack(const MatchPlayer* player);
// 1 when a header at the ball is free: the ball more than 512 up with a
// landing point set, the player in zone 5, no opponent within 1024 and the
// lane toward the ball clear.
int header_chance_free(const MatchPlayer* player);
// Puts the ball's landing point where it comes down below height a (the
// next such descent when he cannot reach the first in time); with press,
// the run-at-ball button and the pad direction toward it.
void aim_at_ball_drop_point(MatchPlayer* player, float a, bool press);
// True when the player's ball view loads, its meeting frame lies inside the
// prediction and the ball is there above his raised reach (-((h + 148) x
// 144 / 183), h his height field).
bool ball_meets_above_reach(MatchPlayer* player);
// True when the player is on the ball, or in control of it within 1024 of
// it while it is controlled or touched, or running with it within 1024.
bool near_own_ball(const MatchPlayer* player);
// For a computer player: true when he is pressed by an opponent within 1024
// with a fast ball, or the ball is above his reach near his side's offside
// line and the lane along his guide direction is blocked, or he is in his
// own box with an opponent within 2048 and the point (x, z) within 0x51000
// (squared) of him.
bool wants_clearance(MatchPlayer* player, float x, float z);
