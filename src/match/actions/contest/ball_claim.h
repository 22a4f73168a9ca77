// Ball claim and challenges of the holder. Around a loose or contested ball
// several players may run for it at once; the action states run this
// arbitration every frame: whether a player keeps or takes the claim on the
// ball (update_ball_claim; the ball_claim timer holds a claim while it runs)
// and whether he wins the ball from the player holding it
// (try_win_ball_from_holder, run once per player update: a second call in
// the same update returns the first answer).
#pragma once

struct MatchPlayer;

// 1 when the player may go for the ball (with or without a claim
// countdown), 0 when not.
int update_ball_claim(MatchPlayer* player);
// 1 when the player gets the ball (the holder loses it, or he is the
// holder), 0 otherwise.
int try_win_ball_from_holder(MatchPlayer* player);
