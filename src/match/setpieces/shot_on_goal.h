// Whether a player is shooting at the goal he attacks: the keepers and the
// defenders who throw themselves in the way ask it of the player on the
// ball or of the last kicker.
//
// Least form: his current motion is a kick (its class byte, halved, is 2 to
// 6: a shot, pass, cross, volley or header), he is within 5120 of the goal
// he attacks, and the direction of his kick passes between its posts (a
// gauge kick's by the goal-line point it aims at, every other kick's by its
// kick direction). The mode word is taken as callers pass it (1); no other
// mode is asked yet.
#pragma once

struct MatchPlayer;

bool player_shooting_at_goal(const MatchPlayer* player, int mode);
