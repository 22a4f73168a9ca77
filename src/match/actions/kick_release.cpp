#include "match/actions/kick_release.h"

#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/neighbour_calls.h"

namespace {
constexpr std::int32_t kPlainKickSpeed = 16384;
}  // namespace

// Until the release is built the ball is played plainly along the aim.
void kick_release(MatchPlayer* kicker) {
  note_neighbour_call("kick_release");
  launch_ball(kicker, kicker->kick_aim_angle, kPlainKickSpeed, 0, 0);
  kicker->kick_distance = 4096;
}
