#include "match/actions/second_family_services.h"

#include "match/actions/action_states.h"
#include "match/actions/ball_action_start.h"
#include "match/actions/ball_chase.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/neighbour_calls.h"

namespace {

// The ball lies at the feet of the player on it within a metre of him.
constexpr std::uint32_t kOwnBallReachSq = 256u * 256u;

}  // namespace

void update_control_marks() {}

void build_active_player_lists() { note_neighbour_call("build_active_player_lists"); }

void switch_controlled_player(MatchPlayer*) {}

void scan_opponents_around_player(MatchPlayer*) { note_neighbour_call("scan_opponents_around_player"); }

void player_state_0_update(MatchPlayer* p) {
  const std::uint8_t owner = g_ball_play.ball_owner;
  const bool his_side_has_it = owner != 0 && side_of_id(owner) == p->side;
  if (get_game_state(1) == kSituationOpenPlay && g_active_player_pair[p->side & 1].active == p->id &&
      !his_side_has_it && p->chase_timer == 0 && start_ball_chase(p))
    return;
  // A computer-driven outfield player goes to his target point.
  if (player_control_level(p) == 0 && p->role != kKeeperRole && g_ball_play.ball_owner != p->id) {
    p->action_state = 7;
    p->sub_state = 0;
    return;
  }
  stand_in_place_update(p);
}

void player_state_1_update(MatchPlayer* p) {
  const std::uint8_t owner = g_ball_play.ball_owner;
  const bool on_ball = owner == p->id || g_ball_play.ball_controller == p->id;
  // Going for the ball: a loose ball, or his own pushed out of his reach,
  // is run to by his side's active player, as from standing. Without it
  // easing off hands him back here while the ball lies still, and nobody
  // ever fetches it.
  if ((!on_ball || p->ball_dist_sq > kOwnBallReachSq) && (owner == 0 || owner == p->id) &&
      get_game_state(1) == kSituationOpenPlay && is_active_or_controlled(p) && p->chase_timer == 0 &&
      start_ball_chase(p))
    return;
  if (!on_ball) {
    p->action_state = 24;
    p->sub_state = 0;
    return;
  }
  p->contact_kind = 1;
  if (start_ball_action(p, kContextOnBall)) return;
  stand_in_place_update(p);
}

int start_tackle_kind(MatchPlayer*, int) { return 0; }
