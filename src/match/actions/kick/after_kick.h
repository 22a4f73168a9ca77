// Who goes for the ball once a kick has left the foot: the receiver is sent
// to meet it, team-mates in its line chase it, the other side renews its
// pair, the controllers follow the receiving player and the offside watch
// and the pass event are posted.
#pragma once

struct MatchPlayer;

// Called once, a few frames after the kick, by the kick states and the
// free-kick taker. Does nothing unless the kicker is still the last toucher
// of a freshly played ball.
void after_kick_bookkeeping(MatchPlayer* kicker);
// Sets the ball's prediction cursor to the first even frame of its path that
// lies farther from the ball than the kick target point.
void set_prediction_cursor_to_target();
// Whether the player is free to receive a pass; a player reeling from a
// contact (state 16) is released from the controller and does not receive.
bool receiver_can_take_pass(MatchPlayer* player);
