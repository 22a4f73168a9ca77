// The keeper and set-piece action states 129..159, reached through the
// special-state dispatcher, which afterwards counts every player's keeper
// countdown byte down by one while it is not zero.
//
// Least behaviour so far, enough to keep the keeper in play:
//   129  the ball in his hands: he stands facing up the pitch for a second,
//        then kicks it out of his hands (148)
//   130  positioning: he walks to the target of the control step (the
//        command to go to his target) or to his place on the line from his
//        goal to the ball; a loose low ball within his reach that he may
//        handle is taken in the hands (129), one he may not handle (outside
//        his area, a team-mate's back pass) is kicked upfield; a player who
//        is not a keeper goes to state 7
//   148  the kick out of the hands: the ball is kicked upfield and he goes
//        back to 130
//   157  coming off the line: he runs to the work point of the control step
//        while it commands him to, else back to 130; a ball in reach is
//        taken or cleared as in 130
// Every other code of the family stands the figure (the action-state
// machine's stand-in).
#pragma once

struct MatchPlayer;

void special_state_dispatch(MatchPlayer* player);
void keeper_state_129_update(MatchPlayer* player);
void keeper_state_130_update(MatchPlayer* player);
void keeper_state_148_update(MatchPlayer* player);
void keeper_state_157_update(MatchPlayer* player);
