// After a ball is played long (a clearance, a volley, a penalty's
// rebound), the sides' nearest players are set to go after where it comes
// down.
#pragma once

struct MatchPlayer;

// Clears the keeper-possession flag. who 0: the player's side goes for the
// point; 1: both sides; 2: only the other side. The pair nearest the point
// becomes the side's pressing and active pair, and its first member who is
// free (not the player, not engaged) is sent running at the ball (state 27,
// chase mode 255); with switch_controls his side's controller takes him.
// A pair member under scripted control ends the search.
void track_defender_step(MatchPlayer* player, int who, int switch_controls, float x, float z);
