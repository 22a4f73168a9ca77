#include "match/actions/second_family_services.h"

#include "match/actions/action_states.h"
#include "match/actions/ball_action_start.h"
#include "match/actions/ball_carry.h"
#include "match/actions/ball_chase.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/neighbour_calls.h"
#include "match/motion/locomotion.h"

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
  // The player on the ball (or claiming it) in open play is on the ball:
  // state 1 takes him to it and lets him play it. Standing here instead, a
  // person's player a step off his own ball kept it from everybody.
  if (get_game_state(1) == kSituationOpenPlay && (owner == p->id || g_ball_play.ball_controller == p->id)) {
    p->action_state = 1;
    p->sub_state = 0;
    return;
  }
  // A computer-driven outfield player goes to his target point.
  if (player_control_level(p) == 0 && p->role != kKeeperRole && g_ball_play.ball_owner != p->id) {
    p->action_state = 7;
    p->sub_state = 0;
    return;
  }
  stand_in_place_update(p);
}

namespace {
// The ball lies at his feet within this distance.
constexpr std::uint32_t kFeetReach = 160;
// The last sub-state of the going for the ball.
constexpr std::uint16_t kGoingForBallStep = 1;
}  // namespace

void player_state_1_update(MatchPlayer* p) {
  if (g_ball_play.ball_owner != p->id && g_ball_play.ball_controller != p->id) {
    // Going for the ball (sub-states 0 and 1) is not built yet either: a
    // ball that is loose or the other side's is chased by his side's active
    // player through the run to the ball or the hunt (one chaser a side,
    // the rest ease off); one that his own side holds or claims is left to
    // them, and so is a ball he was to run on with.
    const std::uint8_t holder = g_ball_play.ball_owner != 0 ? g_ball_play.ball_owner : g_ball_play.ball_controller;
    const bool ours = holder != 0 && side_of_id(holder) == p->side;
    if (p->sub_state <= kGoingForBallStep && !ours && is_active_or_controlled(p) && start_ball_chase(p)) return;
    p->action_state = 24;
    p->sub_state = 0;
    return;
  }
  // Going for the ball and chasing his own push are not built yet: a player
  // on the ball or claiming it whose ball lies beyond his feet runs at it
  // (else the ball would lie still, kept by a figure who stands or runs on
  // elsewhere), and the claimant who reaches it takes it on in the carry.
  if (p->ball_dist >= kFeetReach) {
    update_locomotion(p, p->ball_angle, p->ball_angle, p->top_speed, static_cast<std::int32_t>(p->ball_dist));
    return;
  }
  if (g_ball_play.ball_owner != p->id) {
    start_ball_carry(p, 1);
    // A person standing still gives the carry no touch to take the ball
    // with: the ball at his feet is his, so his buttons can play it.
    if (g_ball_play.ball_owner != p->id && p->speed == 0 && is_pad_controlled(p)) g_ball_play.ball_owner = p->id;
    return;
  }
  p->contact_kind = 1;
  if (start_ball_action(p, kContextOnBall)) return;
  stand_in_place_update(p);
}

int start_tackle_kind(MatchPlayer*, int) { return 0; }
