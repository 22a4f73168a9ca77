// The small decisions of a player running to the ball, and action state 29,
// the run toward the corner of the goal line his side attacks.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Whether the run to the ball ends in another state or sub-state (1 when it
// changed them): he lets a ball go out that an opponent played, takes it in
// his stride, plays it where his motion reaches (sub-state 96 or 40), runs
// on with a low ball (1), runs through it (40), restarts beside a high ball
// (0 with entry 32) or arrives facing a slow ball (40). a is the direction
// to the meeting point, h his look, r his run speed, d the distance to the
// meeting point.
int state_27_run_exit_check(MatchPlayer* player, std::uint16_t a, std::uint16_t h, std::int32_t r, std::int32_t d,
                            std::uint32_t ball_dist_sq);
// A controller's stick shifts his meeting point (the ball's target cursor):
// toward where he pushes, along the ball's path; released, the shift fades.
void apply_pad_point_shift(MatchPlayer* player);
// Sub-state 64 of the run, settling after a shot: a computer player near
// the ball steps aside off its line and keeps watching it; otherwise, and
// for a controller's player, back to his place.
void state_27_settle_step(MatchPlayer* player, std::uint16_t ba);
// The run toward the attacked corner: on the goal line, on the side of the
// aim point he stands on; it ends when the ball is no longer free for him or
// he reaches the line.
void player_state_29_update(MatchPlayer* player);
// The locomotion mode (0 approach step, 1 turning run, 2 ordinary run,
// 3 sprint, 4 steered run) for a run of d at speed v toward direction a,
// looking along h, f frames from the meeting; computer_like 1 for a
// computer-like runner.
int choose_locomotion_mode(MatchPlayer* player, std::int32_t d, std::int32_t v, std::uint16_t h, std::uint16_t a,
                           std::int32_t f, int computer_like = 0);
// Each frame but every sixteenth: the contest mode of the run (1 in the
// lane of the goal area, 2 after leaving it near the opposing active
// player).
void update_approach_zone(MatchPlayer* player);
// 1 when the opposing active player threatens the meeting point in the
// ball's target cursor (or the point lies off the pitch).
int opponent_threat_check(MatchPlayer* player);
// 1 when the hop alongside a ball that overtakes him started (motion 569,
// sub-state 160 of the run to the ball); ba is his ball angle.
int try_hop_alongside_ball(MatchPlayer* player, std::uint16_t ba);
// While the ball comes at him (h his look direction, d his distance to the
// meeting point): a computer player with the opposing active player close
// reaches higher for a dropping ball, else goes to the last touches; a pad
// player may wait in the box for a high ball (state 1, sub-state 33), goes
// to the last touches for a slow ground ball, and, stick pulled back
// against the ball, contests it (contest mode 2) or goes to the last touches.
void adjust_reach_height(MatchPlayer* player, std::uint16_t h, std::int32_t d);
// He meets the ball on his run (state 27, sub-state 40): no approach lane,
// facing his run; well up the pitch his side no longer counts as out of
// possession. Returns 1.
int meet_on_the_run(MatchPlayer* player);
