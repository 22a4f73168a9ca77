/*
 * Asks the refusal tests in order, cheapest answer first, and returns 0 on each path, so a caller
 * carries on with its own step.
 */
#include "match/actions/blocking.h"

#include "match/actions/action_local.h"
#include "match/actions/meeting_rules.h"

using namespace action_local;

namespace {
constexpr float kHighestBlockedBall = -624.0f;
constexpr int kBlockingMatchLevel = 2;
}  // namespace

int try_start_receive_action(MatchPlayer* p, std::uint16_t) {
  if (ball_out_of_reach(p)) return 0;
  if (pred_y(0) <= kHighestBlockedBall) return 0;
  if (p->control_kind != 0 && match_level() < kBlockingMatchLevel) return 0;
  return 0;
}
