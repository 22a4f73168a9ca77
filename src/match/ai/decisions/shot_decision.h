// Whether the computer ball player shoots now. try_shot runs the shot
// tests in a fixed order: the long shot (task 13 step 5), then the close,
// keeper, volley and box shots (task 13 step 0), and last a lay-off to a
// team-mate placed for a shot when he is turned away from goal. Each test
// makes its random draws only once its own conditions hold.
#pragma once

struct MatchPlayer;

bool try_shot(MatchPlayer* player);
bool long_shot_test(MatchPlayer* player);
bool close_shot_test(MatchPlayer* player);
bool keeper_shot_test(MatchPlayer* player);
bool volley_shot_test(MatchPlayer* player);
bool box_shot_test(MatchPlayer* player);
bool lay_off_for_shot(MatchPlayer* player);
