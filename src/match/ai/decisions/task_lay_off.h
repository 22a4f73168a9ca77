// The lay-off task's own tests: whether a back pass to the keeper is on
// (mode 0 also weighs the keeper's role and the score), and whether the
// ball must go now.
#pragma once

struct MatchPlayer;

bool keeper_back_pass_option(MatchPlayer* player, int mode);
bool must_release_ball(MatchPlayer* player);
