#include "match/ai/decisions/computer_decisions.h"

#include "match/ai/decisions/ai_task_handlers.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/dribble_direction.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/play_on_watch.h"

namespace {
constexpr std::uint8_t kHoldActionMode = 3;
// The players-down side codes that send the ball out over the goal line.
constexpr std::uint8_t kDownOwnSide = 1, kDownBothSides = 3;
}  // namespace

// The step of the side's ball player while the side's hold lasts: his
// action mode byte becomes 3.
void ai_side_hold_step(MatchPlayer* player, std::uint8_t) { player->state_bytes[1] = kHoldActionMode; }

// A carrier standing on the ball with the lanes ahead shut: his task (the
// one he has, else the one the task choice gives him now) takes over from
// the direct dribble input; nonzero when he has one. A task he already has
// must run on every frame he stands: the dribble input would else release
// his pad each frame, and a task whose first frame only picked its next
// step would never steer him. A player waiting for a ball that is not yet
// his (a receiver standing for a pass) gets no task: he waits for it.
int ai_standing_ball_choice(MatchPlayer* player) {
  if (g_ball_play.ball_owner != player->id) return 0;
  if (player->ai_task == kTaskChoose) ai_choose_task(player);
  return player->ai_task != kTaskChoose ? 1 : 0;
}

// Near the attacked goal the dribble direction sets the side's preset
// direction and dash byte; 0 when it did, so the preset direction stands.
int ai_goal_approach_direction(MatchPlayer* player) {
  return choose_dribble_direction(player) == 0 ? 0 : 1;
}

// The players-down phase is the match's play-on watch: it runs while players
// lie injured after a restart taken with the ball in a plain state, and
// its kind says, from the side of the last player to touch the ball, where
// they lie (1 his own side, 2 the other, 3 both).
void check_down_phase_task(MatchPlayer* player) {
  const std::uint8_t code = g_play_on_watch.watch_kind;
  if (open_play_flag() != 0 && code >= kDownOwnSide && code <= kDownBothSides && player->ai_task != kTaskGoalLineOut)
    ai_set_task(player, kTaskGoalLineOut);
}

SideAiState& side_ai(const MatchPlayer* p) { return g_computer_players.side[p->side & 1]; }
