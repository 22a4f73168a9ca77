/*
 * Decides who on a side goes for the ball and who leaves it. keep_going_for_ball judges one
 * player's chase by the ball's owner, the time since the last touch and the frames he and the
 * opposing active player need. On the way it calls update_active_pair, which may give the chase to
 * a team-mate who meets the ball sooner, while stand_down_teammate sends a team-mate out of it.
 * The ball searches write to one shared target cursor in g_ball, so they are bracketed by saving
 * and restoring it. The side's pair and the chase timers carry a decision over to later frames.
 */
#include "match/actions/active_pair.h"

#include <cmath>

#include "match/actions/ball_chase.h"
#include "match/actions/ball_views.h"
#include "match/actions/player_services.h"
#include "match/actions/squared_distance.h"
#include "match/ai/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_player.h"
#include "match/setpieces/keeper_contacts.h"
#include "match/core/team_data.h"
#include "match/motion/motion_table.h"

namespace {

constexpr std::uint32_t kStandDownSq = 82944;   // 288 squared
constexpr std::uint32_t kSwitchNearSq = 0x40000;
constexpr std::uint32_t kFar1024Sq = 1024u * 1024u;
constexpr std::uint32_t kFar512Sq = 512u * 512u;
constexpr std::uint32_t kFar3072Sq = 3072u * 3072u;
constexpr std::uint32_t kFar768Sq = 768u * 768u;

std::int32_t st(int n) { return g_scaled_frames.entry[n]; }
float bff() { return g_loose_ball.frames_since_touch; }


std::uint16_t motion_of(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  return mp ? mp->motion_id : 0;
}

bool in_own_box(const MatchPlayer* p) {
  // Side 0 has its own goal at negative x; the sign turns side 1's pitch round so that one test
  // serves both ends.
  const float s = p->side == 0 ? 1.0f : -1.0f;
  return s * p->x <= -kBoxLineX && std::abs(p->z) <= kBoxHalfWidth;
}

bool landing_point_set() { return g_ball_play.landing_point_x != kNoPoint; }

void stand_down(MatchPlayer* e) {
  // While chase_timer is not zero, update_active_pair refuses him as the new chaser, so he is not
  // sent straight back to the ball he has just left.
  e->chase_timer = static_cast<std::uint8_t>(st(16));
  e->wait_timer = static_cast<std::uint8_t>(st(16));
  e->action_state = 24;
  e->sub_state = 16;
}

std::uint32_t goal_dist_sq(const MatchPlayer* p) {
  const float gx = p->side == 0 ? kGoalLineX : -kGoalLineX;
  return squared_distance(p->x, p->z, gx, 0.0f);
}

}  // namespace

// States with a sub-state limit can be left only in their opening steps; a state not listed here
// depends on whether the player is engaged.
bool teammate_can_stand_down(const MatchPlayer* p) {
  switch (p->action_state) {
    case 4: return p->sub_state < 4;
    case 10: case 36: case 37: case 38: case 40: return p->sub_state < 2;
    case 15: case 67: return true;
    default: return !player_is_engaged(p);
  }
}

bool teammate_can_take_chase(const MatchPlayer* p) {
  switch (p->action_state) {
    case 1: case 3: return !is_pad_controlled(p);
    case 5: case 6: return false;
    case 27: return p->sub_state == 64;
    case 15: case 69: case 130: case 157: return true;
    default: break;
  }
  if (!player_is_engaged(p)) return true;
  const std::uint16_t m = motion_of(p);
  // motion_of answers 0 for a player without a motion, so passing this test also proves that the
  // pointer used below is not null.
  if (m != 653 && m != 654) return false;
  const MotionPlayer* mp = motion_player_of(*p);
  // The record holds half the break frame: a stored 9 frees him from frame 18 on.
  return mp->frame >= 2.0f * static_cast<float>(record_break_frame_half(motion_record(m)));
}

// Changes e alone and reads p. The values a and b are compared as squared distances, with each
// other and with the limits above. A return inside the switch leaves e in his state, a break sends
// him on to stand_down.
void stand_down_teammate(MatchPlayer* p, MatchPlayer* e, std::uint32_t a, std::uint32_t b) {
  if (!player_can_act(e) || p->action_state == 16 || p->action_state == 24) return;
  const std::uint8_t es = e->action_state;
  if (es == 37 || es == 40 || es == 42 || es == 71) return;
  if ((es == 5 || es == 6) && e->sub_state >= 128 && e->sub_state <= 130) return;
  const std::uint32_t pe = p->dist_sq[e->id];
  // With a below b and the two players less than 288 units apart, e goes to state 7 at once,
  // before the checks on p's speed and on who controls e.
  if (teammate_can_stand_down(e) && es != 7 && es != 69 && a < b && pe < kStandDownSq) {
    e->action_state = 7;
    e->sub_state = 0;
    return;
  }
  if (in_own_box(e) && a >= b && (g_ball_play.ball_owner != 0 || landing_point_set())) return;
  if (!teammate_can_stand_down(e) || p->speed < 1024 || player_control_level(e) != 0) return;
  switch (es) {
    case 0: case 7: case 23: case 24: case 67: case 69: case 253:
      return;
    case 10:
      if (e->sub_state >= 2) return;
      break;
    case 27:
      if (e->sub_state == 64) return;
      if (e->work_byte_d != 48 && e->work_byte_d != 49 && goal_dist_sq(e) > kFar3072Sq) break;
      // In state 27 he leaves if a is no greater than b, a is at least 1024 squared and the
      // players are at least 512 apart; otherwise he goes on.
      if (a <= b && a >= kFar1024Sq && pe >= kFar512Sq) break;
      return;
    case 36: case 37: case 38: case 40:
      if (angle_gap(e->ball_angle, g_ball.m.direction) <= 32 && (a < kFar1024Sq || pe < kFar768Sq)) {
        e->action_state = 24;
        e->sub_state = 0;
        return;
      }
      // Height is negative y, so a ball 160 units up or more, or one moving fast vertically,
      // leaves him in his state.
      if (g_ball.m.y <= -160.0f || std::abs(g_ball.m.vertical_speed) >= 3760.0f) return;
      if (std::abs(g_ball.prediction.x[0]) < kBoxLineX || std::abs(g_ball.prediction.z[0]) > kBoxHalfWidth) {
        e->action_state = 24;
        e->sub_state = 16;
      }
      return;
    default:
      if (es >= 128 || is_near_ball_player(e)) return;
      break;
  }
  stand_down(e);
}

// Reduced to the active player's hand-over: the second player's role, the
// keeper flag, the landing-point pressing kinds and the switch test of the
// predicates are not built yet, so the side's two players nearest the
// player's meeting point are the candidates and the one who gets there
// first takes over.
bool update_active_pair(MatchPlayer* p) {
  // True means that p keeps the chase, false that a team-mate has just taken it over. Callers must
  // stop p's own chase on false.
  if (get_game_state(1) != kSituationOpenPlay) return true;
  if (g_ball_play.keeper_ball_flag && g_ball.m.flight_state != 0) return true;
  const std::uint16_t bs = g_ball.state;
  const std::uint8_t newest = g_ball_play.touch_ids[0];
  const bool own_side_last = is_player_id(newest) && side_of_id(newest) == p->side;
  if (bs == 2 || bs == 3 || bs == 6) {
    if (angle_gap(p->ball_angle, g_ball.m.direction) >= 64 && own_side_last) return true;
    if (bff() <= static_cast<float>(frames_for_sim_rate(48)) && g_ball.m.vertical_speed < 0.0f) return true;
  }
  // search_player_ball_view leaves its result in g_ball's target frame and sim position. Each
  // return from here on must restore the cursor first, or the caller would go on with another
  // player's meeting point.
  const TargetCursor saved = save_target_cursor();
  search_player_ball_view(p, p);
  const std::int32_t d = g_ball.target_frame;
  if (g_ball.contact_lock != 0 || (own_side_last && bs == 4 && p->action_state != 22 && p->action_state != 27)) {
    restore_target_cursor(saved);
    return true;
  }
  ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  const bool keeper = is_keeper_id(p->id);
  if ((keeper && !is_pad_controlled(p)) || (!keeper && pair.active != p->id)) {
    restore_target_cursor(saved);
    return true;
  }
  // The costly part runs once per cycle, sooner when the ball was touched lately or p is far up or
  // down the pitch. The id staggers the players: with a cycle of 8, id 10 is served on frames 2,
  // 10 and 18.
  const std::int32_t period = std::abs(p->x) > kTouchLineZ || bff() <= static_cast<float>(st(16)) ? st(4) : st(8);
  // Keeps the two remainders below from dividing by zero.
  const std::uint32_t cycle = static_cast<std::uint32_t>(period > 0 ? period : 1);
  if (p->id % cycle != g_match_frame.frame_counter % cycle) {
    restore_target_cursor(saved);
    return true;
  }
  const float px = g_ball.sim.x, pz = g_ball.sim.z;
  const std::uint32_t l = squared_distance(p->x, p->z, px, pz);
  set_pressing_pair_to_point(p->side, px, pz);
  std::uint8_t* pressing = g_team_positions.pressing_pair[p->side & 1];
  MatchPlayer* e = player_if_any(pressing[0]);
  // The nearest candidate may be p himself or tied up in another state; then the second of the
  // pressing pair is tried.
  if (e == p || (e && (e->action_state == 16 || e->action_state == 24 || e->action_state == 67 || !player_can_act(e))))
    e = player_if_any(pressing[1]);
  if (!e || e == p) {
    restore_target_cursor(saved);
    return true;
  }
  search_player_ball_view(e, p);
  const std::int32_t n = g_ball.target_frame;
  const std::uint32_t m = squared_distance(e->x, e->z, g_ball.sim.x, g_ball.sim.z);
  restore_target_cursor(saved);
  // Fewer frames win. On equal frames the squared distances to each man's own meeting point
  // decide, and a full tie leaves the chase with p.
  if (d < n || (d == n && m >= l)) {
    if (pair.active == p->id && l < kSwitchNearSq && is_pad_controlled(p)) update_controlled_players(p, 5);
    return true;
  }
  // The team-mate meets the ball first: he takes the chase.
  if (!teammate_can_take_chase(e) || e->chase_timer != 0) return true;
  const bool other_side_last = is_player_id(newest) && !own_side_last;
  if (g_ball_play.ball_owner != 0 && other_side_last) {
    e->action_state = 22;
  } else {
    e->action_state = 27;
    e->work_byte_d = 255;  // entry_sub_state
  }
  e->sub_state = 0;
  // If the taker was the second man, the two swap places; otherwise second stays as it was and p
  // drops out of the pair.
  if (pair.second == e->id) pair.second = p->id;
  pair.active = e->id;
  if (is_pad_controlled(p)) update_controlled_players(e, 5);
  // Bars p from being handed the chase back while the timer runs, so the two do not swap to and
  // fro.
  p->chase_timer = static_cast<std::uint8_t>(st(16));
  return false;
}

// For a player who is not the active one this gives the active one, even if the player is not in
// the pair at all.
std::uint8_t pair_partner(const MatchPlayer* p) {
  const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  return pair.active == p->id ? pair.second : pair.active;
}

namespace {

constexpr std::uint32_t kPadDirectionBits = 0xf0;
constexpr std::uint32_t kCursorNearSq = 1024u * 1024u;
constexpr std::uint32_t kOwnGoalNearSq = 4608u * 4608u;
// Stands in for the opponent's frame when there is none to compare with; it is so large that p's
// own frame normally comes out lower.
constexpr std::int32_t kNoOpponentFrame = 26930;
constexpr std::uint16_t kOwnerKnockOnMotion = 111;

// The owner's case: whether the player near him goes on for the ball.
bool keep_going_at_owner(const MatchPlayer* p, std::uint8_t owner_id) {
  if (owner_id == p->id) return true;
  const MatchPlayer& o = player_by_id(owner_id);
  if (angle_gap(p->facing, o.ball_angle) <= 48 && angle_gap(p->facing, p->ball_angle) <= 48 &&
      p->ball_dist_sq < o.ball_dist_sq)
    return true;
  const std::uint8_t newest = g_ball_play.touch_ids[0];
  if (is_player_id(newest) && side_of_id(newest) == p->side) return false;
  const SquadPlayer& sq = squad_player_of(*p);
  // A better skill shortens the wait after the last touch: 40 gives 16 - 2 = 14 frames, 39 still
  // gives 15 because the division truncates.
  const auto skill = static_cast<std::int32_t>(rescale_percent(squad_ability(sq, ability_word_at_byte(92), 0), 50));
  if (bff() <= static_cast<float>(frames_for_sim_rate(16 - skill / 20))) return false;
  if (motion_of(&o) == kOwnerKnockOnMotion) return false;
  if (angle_gap(p->facing, o.facing) <= 48) return false;
  return p->ball_dist <= 256 || p->ball_dist <= o.ball_dist + 64;
}

}  // namespace

bool keep_going_for_ball(MatchPlayer* p, std::uint16_t a) {
  const TargetCursor saved = save_target_cursor();
  // The cursor must already hold p's own meeting point on entry: its frame is compared with the
  // opponent's, and its place is measured in step 5.
  const std::int32_t e = saved.frame;
  // 1. Someone on the ball.
  if (g_ball_play.ball_owner != 0) return keep_going_at_owner(p, g_ball_play.ball_owner);
  // 2. A loose ball just played.
  const float t = bff();
  if (g_ball.m.flight_state == 4) return false;
  if (t <= static_cast<float>(st(2))) return false;
  if (t <= static_cast<float>(st(8)) && switch_delay_of(p) == 0) return false;
  // 3. A team-mate may take over.
  if (!update_active_pair(p)) {
    restore_target_cursor(saved);
    return false;
  }
  restore_target_cursor(saved);
  if (p->control_kind != 0) return true;
  // 4. When the opposing active player gets there.
  std::int32_t w = kNoOpponentFrame;
  if (opposing_active_valid(p)) {
    if (MatchPlayer* o = player_if_any(g_active_player_pair[(p->side & 1) ^ 1].active)) {
      search_player_ball_view(o, p);
      w = g_ball.target_frame;
    }
  }
  restore_target_cursor(saved);
  // 5. A pad player steering on toward a near point he reaches first.
  if ((p->command_bits & kPadDirectionBits) != 0 && angle_gap(pad_direction(p), a) <= 24 &&
      squared_distance(p->x, p->z, saved.x, saved.z) < kCursorNearSq && e < w)
    return true;
  // 6.-9. By the frames he needs against the opponent's.
  const std::uint8_t newest = g_ball_play.touch_ids[0];
  // Extra frames of patience unless the other side touched the ball last. If st(6) reads 6 and w
  // is 30, the last line allows e up to 42 after a touch by his own side and up to 36 after one by
  // the opponents.
  const std::int32_t c = is_player_id(newest) && side_of_id(newest) != p->side ? 0 : st(6);
  if (t < static_cast<float>(frames_for_sim_rate(64))) return e <= w + st(16);
  if (w > 1024 && e < w + 32) return true;
  // Near his own goal he gives up sooner, with a margin of st(4) in place of the wider one below.
  if (p->own_goal_dist_sq < kOwnGoalNearSq) return e <= w + st(4);
  return e <= w + c + st(6);
}
