// Ball claim and challenges of the holder. Around a loose or contested ball
// several players may run for it at once; the action states run this
// arbitration every frame: whether a player keeps or takes the claim on the
// ball (update_ball_claim; the ball_claim timer holds a claim while it runs)
// and whether he wins the ball from the player holding it
// (try_win_ball_from_holder, run once per player update: a second call in
// the same update returns the first answer). A running player also bumps
// into the nearest figure of each side (check_body_contacts), and a block
// or tackle motion meets the nearest opponent (tackle_contact_step).
#pragma once

struct MatchPlayer;

// 1 when the player may go for the ball (with or without a claim
// countdown), 0 when not.
int update_ball_claim(MatchPlayer* player);
// 1 when the player gets the ball (the holder loses it, or he is the
// holder), 0 otherwise.
int try_win_ball_from_holder(MatchPlayer* player);
// The body contacts of a running player (speed 1024 or more) with the
// nearest team-mate and the nearest opponent in front of him: each within
// 128 of his contact point (the caller leaves it in g_bone_world_position)
// is put into a plain collision, and an opponent running fast may bring the
// player down (the fall test) unless he is in a keeper's punch or a
// keeper's dive that has not reached its interrupt frame.
void check_body_contacts(MatchPlayer* player);
// The contact of a block or tackle motion (speed 1024 or more) with the
// other side's first pressing player at the tackler's position: within the
// motion's reach and in front of him (gap at most 95), unless he is the
// newest toucher, the opponent is put into a plain collision; in play, with
// no foul under watch, head on (gap at most 48) and the contact point away
// from the ball, the contact is judged as a fall. A foul counts 1 point
// unless the motion got the man first, when the judgement's points stand
// (and are at least 1).
void tackle_contact_step(MatchPlayer* player);
