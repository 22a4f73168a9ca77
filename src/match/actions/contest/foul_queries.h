// The judgements the referee's foul code asks after a foul is recorded:
// whether play can go on (the ball stays in, the fouled side keeps or
// reaches it first, the ball runs into the goal with nobody to stop it), how
// long a player needs to the ball, and what a card does to a side.
#pragma once

#include <cstdint>

struct MatchPlayer;
struct PlayedAdvantage;

// None of the next min(fps / 2, the whole path) predicted points lies
// beyond a goal line or a touch line.
bool ball_stays_in_play();
// Frames until the player can meet the ball (the meeting search moves the
// ball's target cursor); the _any form adds the delay of an engaged player
// in action state 11 too.
std::int32_t frames_to_reach_ball(const MatchPlayer* player);
std::int32_t frames_to_reach_ball_any(const MatchPlayer* player);
// The ball runs into the goal the fouled side attacks and no figure can get
// to it first.
bool ball_running_into_goal_unreached();
bool fouled_side_keeps_ball();
// Kind 3 a yellow card (the second takes him off), kind 4 a red card.
void apply_booking(int kind, MatchPlayer* player);
// The side shortage the booking would cause (0, 1 or 2); the player's
// counts are left as they were.
int shortage_if_booked(MatchPlayer* player, int kind);
// The restart saved when a foul was called after advantage resumes: the
// saved game-state levels and the restart taker and second player.
void resume_deferred_restart();
// Fills the foul report from the called foul: the card and the players,
// the display time left, the restart spot, the newest toucher and ball
// state, the caller's value and the match frames left. The report's own
// watch words (touched, held, state changed) start clear.
void fill_foul_report(PlayedAdvantage* report, std::int32_t value);
