// Small ball services that the receiving states and the first-touch family
// call around their own steps:
//   active_player_ball_check  takes the second player of the active pair
//                             along on the first one's run (the escort run,
//                             state 69), or gives him the keep-clear cycle
//                             around him;
//   touch_ball_for_motion     the touch of the carrier's dribbling motion;
//   motion_contact_kind       the ball-contact kind of the current motion.
#pragma once

#include <cstdint>

struct MatchPlayer;

// mode 1 escorts beside the ball's work point (the target cursor), mode 0
// the plain escort beside the team-mate's marking position.
void active_player_ball_check(MatchPlayer* player, int mode);
// 1 when the ball was touched on along direction.
int touch_ball_for_motion(MatchPlayer* player, std::uint16_t direction);
void motion_contact_kind(MatchPlayer* player);
