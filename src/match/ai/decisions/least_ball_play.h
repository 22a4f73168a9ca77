// The computer player on the ball while his task's own handler is not
// built: he settles the ball, then shoots (the gauge kick) when the shot
// decision says so, passes to his pass task's target or to the receiver
// the receiver choice names, or knocks the ball on toward the opponents'
// goal and runs after it.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Who holds the ball and the logic frame at which he took it. Lifetime: per
// match.
struct LeastBallPlayState {
  std::uint8_t holder = 0;
  std::uint32_t since_frame = 0;
  bool operator==(const LeastBallPlayState&) const = default;
};
extern LeastBallPlayState& g_least_ball_play;  // in g_match_state

// For a computer player who owns the ball in open play: plays it and
// returns true (his positioning job then rests this frame); false for any
// other player.
bool least_ball_play(MatchPlayer* player);
