// The goalkeeping services the keeper's control step and interception choice
// call: whether a player may go for the ball, the keeper's pad step, his
// positioning target and step-out distance, the claim that makes a
// team-mate give way, the shot course, the reaction check, the threat
// choice and the back-pass test.
//
// Least behaviour so far (the keeper's own states are not built yet):
//   ball_claim_allowed     the shoot-out, situation and penalty-area rules,
//                          the touch history (never a ball walked to a spot,
//                          one only he touched, or a team-mate's pass or
//                          kick) and the last toucher's side; the advantage
//                          player's exclusion is not applied
//   keeper_pad_step        nothing (a pad's commands are already his)
//   make_way_for_keeper    a keeper coming for the ball (states 10, 65,
//                          130, 135, 157): the nearer of his side's active
//                          pair gives way (state 24, sub-state 7, one
//                          second) when the flag is set, or when the keeper
//                          is the nearer to the ball point or comes across
//                          a fast ball; the other side's first active player
//                          gives way to a keeper at the ball before him
//   ball_heading_for_goal  the ball's straight course crosses the goal line
//                          between the posts under the bar
//   keeper_reaction_check  within 3072 of the ball point and in play: while
//                          he may not claim the ball only the intercept;
//                          else (the ball at his feet run on with him
//                          first) the intercept, the near-ball save, the
//                          reflex save and the save decision, in the order
//                          the ball's owner gives; else a keeper in state
//                          130 with the command to go to his target comes
//                          off the line (state 157)
//   pick_keeper_threat     the first pressing player when there is one,
//                          else the opposing active player
//   back_pass_to_keeper    the last touch was a team-mate's and his claim
//                          flag is set
//   keeper_drill_hook      nothing outside the training drill
#pragma once

#include <cstdint>

struct MatchPlayer;

bool ball_claim_allowed(const MatchPlayer* player, int area_test);
// A pad-driven keeper's command to go for the ball comes from his pad.
void keeper_pad_step(MatchPlayer* keeper);
// A landed keeper (state 132) who waits at a stoppage for a penalty or a
// deflected ball that comes down into his reach within 12 frames.
bool keeper_waiting_for_ball(const MatchPlayer* keeper);
// Writes the keeper's positioning target (keeper_target_point at the
// distance, held while he holds his spot) into the ball's work point.
void keeper_move_step(MatchPlayer* keeper, std::int32_t distance, int flag);
// Makes the nearer of his side's active pair (and the opposing active player
// at a ball the keeper reaches first) give way to a keeper who comes for it.
void make_way_for_keeper(MatchPlayer* keeper, std::uint8_t team_mate, int flag);
bool ball_heading_for_goal(const MatchPlayer* keeper);
// True when the keeper's action state was changed.
bool keeper_reaction_check(MatchPlayer* keeper);
// A save state's second look at the ball: outside a goal and the shoot-out,
// without the ball at his feet, past motion frame b (or past frame a while
// he may claim the ball) the keeper runs the reaction check and the catch
// on the run; true when that put him into a new state, whose step has then
// run at once (the caller stops its own step).
bool keeper_react_again(MatchPlayer* keeper, int frame_a, int frame_b);
// The opposing player the keeper measures himself against (never null).
// The other side chooses its pressing pair near the keeper; its first
// player (null when it has none).
const MatchPlayer* press_keeper(const MatchPlayer* keeper);
MatchPlayer* pick_keeper_threat(std::uint8_t first_pressing, const MatchPlayer* keeper);
bool back_pass_to_keeper(const MatchPlayer* keeper);
// Of the candidate, the other side's second pressing player and its first
// active player, the one whose ball view meets the ball in fewest frames
// (the candidate on ties or when his view cannot be loaded).
MatchPlayer* earliest_opponent_to_ball(MatchPlayer* candidate, const MatchPlayer* keeper);
int keeper_drill_hook(MatchPlayer* keeper);
