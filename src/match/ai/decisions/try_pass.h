// The pass decisions the carrying tasks try before they carry on: a pass
// to a team-mate the pass decision finds (urgent when the ball is loose
// and settling), and the release ladder of a pressed carrier. Each returns
// true when it set a pass or a task.
#pragma once

struct MatchPlayer;

bool try_pass(MatchPlayer* player, int urgent);
bool try_pass_under_pressure(MatchPlayer* player);
