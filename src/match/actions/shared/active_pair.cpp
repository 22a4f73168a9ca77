/*
 * Keeps the two roles of a side, the active player who goes for the ball and the second who
 * supports him, with the right men. update_active_pair compares frames and squared distances to
 * the meeting points of the player, a team-mate from the side's pressing pair and the opposing
 * challenger, then keeps the roles, stands the team-mate down or hands the chase over.
 * keep_going_for_ball builds on it to tell a running player whether to go on. The ball views are
 * passed through one shared target cursor in g_ball, so whoever searches another player's view
 * must save the cursor first and restore it afterwards. The pressing pair is shared too, and many
 * calls here overwrite it.
 */
#include "match/actions/shared/active_pair.h"

#include <climits>
#include <cmath>

#include "match/actions/kick/kick_states.h"
#include "match/actions/off_ball/off_ball_states.h"
#include "match/actions/receive/receive_states.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/shared_fields.h"
#include "match/actions/shared/squared_distance.h"
#include "match/ai/tactics/pressing_pairs.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/play_modes.h"
#include "match/core/sim_rate.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_player.h"
#include "match/motion/movement_routines.h"
#include "match/keeper/keeper_contacts.h"
#include "match/core/team_data.h"
#include "match/motion/motion_table.h"

namespace {

constexpr std::uint32_t kStandDownSq = 82944;   // 288 squared
// 0x40000 is 512 squared; the limits are kept squared so that they compare directly with squared
// distances, without a root.
constexpr std::uint32_t kSwitchNearSq = 0x40000;
constexpr std::uint32_t kFar1024Sq = 1024u * 1024u;
constexpr std::uint32_t kFar512Sq = 512u * 512u;
constexpr std::uint32_t kFar3072Sq = 3072u * 3072u;
constexpr std::uint32_t kFar768Sq = 768u * 768u;

float bff() { return g_loose_ball.frames_since_touch; }

using action_local::motion_of;
using action_local::st;

bool landing_point_set() { return g_ball_play.landing_point_x != kNoPoint; }

// Besides the new state, both timers are set. The running chase_timer matters to the pair logic:
// redirect_new_active refuses a player whose timer is not zero, so a man just stood down is not
// given the chase straight back.
void stand_down(MatchPlayer* e) {
  e->chase_timer = static_cast<std::uint8_t>(st(16));
  e->wait_timer = static_cast<std::uint8_t>(st(16));
  e->action_state = kActEaseOff;
  e->sub_state = sub_code(EaseOffStep::kStopFacingBall);
}

// Side 0 is measured to the goal at +kGoalLineX, the other side to the one at -kGoalLineX, in both
// cases to the middle of the goal line (z 0).
std::uint32_t goal_dist_sq(const MatchPlayer* p) {
  const float gx = p->side == 0 ? kGoalLineX : -kGoalLineX;
  return squared_distance(p->x, p->z, gx, 0.0f);
}

}  // namespace

// For the kicking and jumping states the sub-state decides: he can be called off while it is low,
// before the limit of his state. The two ball-hunt states can always be called off; any other
// state can when the player is not engaged.
bool teammate_can_stand_down(const MatchPlayer* p) {
  switch (p->action_state) {
    case kActGaugeKick: return p->sub_state < 4;
    case kActFirstTimeKick: case kActJumpPlay: case kActJumpClear: case kActVolley: case kActVolleyClear: return p->sub_state < 2;
    case kActBallHunt: case kActBallHuntJoined: return true;
    default: return !player_is_engaged(p);
  }
}

// Says whether a player's present state lets him be sent after the ball. The listed states answer
// directly; the rest can when the player is not engaged.
bool teammate_can_take_chase(const MatchPlayer* p) {
  switch (p->action_state) {
    case kActRunWithBall: case kActRunAtSpeed: return !is_pad_controlled(p);
    case kActKickRun: case kActKickRunOther: return false;
    case kActRunToBall: return p->sub_state == sub_code(RunToBallStep::kMoveUp);
    case kActBallHunt: case kActEscortRun: case kActKeeperPosition: case kActKeeperComeOut: return true;
    default: break;
  }
  if (!player_is_engaged(p)) return true;
  // An engaged player is still available in motions 653 and 654 once the motion has passed its
  // break frame. The record holds half of that frame, hence the doubling: a stored 10 frees him
  // from frame 20 on.
  const std::uint16_t m = motion_of(p);
  if (m != 653 && m != 654) return false;
  const MotionPlayer* mp = motion_player_of(*p);
  return mp->frame >= 2.0f * static_cast<float>(record_break_frame_half(motion_record(m)));
}

// Takes e off the ball because p is going for it. a is p's squared distance to his meeting point,
// perhaps with the hand-over penalty added, and b the opposing challenger's, at its maximum when
// there is none. Many of the tests simply leave e as he is, so a caller can't count on him having
// stopped.
void stand_down_teammate(MatchPlayer* p, MatchPlayer* e, std::uint32_t a, std::uint32_t b) {
  if (!player_can_act(e) || p->action_state == kActContactReaction || p->action_state == kActEaseOff) return;
  const std::uint8_t es = e->action_state;
  if (es == 37 || es == 40 || es == 42 || es == 71) return;
  if ((es == 5 || es == 6) && e->sub_state >= sub_code(KickRunStep::kFollowStart) && e->sub_state <= sub_code(KickRunStep::kFollowRun)) return;
  const std::uint32_t pe = p->dist_sq[e->id];
  // p beats the opponent to the ball and e is less than 288 from p, so e would be in the way: he
  // is sent to his own target place instead of being stopped on the spot.
  if (teammate_can_stand_down(e) && es != 7 && es != 69 && a < b && pe < kStandDownSq) {
    e->action_state = kActMoveToTarget;
    e->sub_state = kSubEntry;
    return;
  }
  // In his own box, with the opponent at least as near as p, e stays on the ball as cover if it
  // has an owner or a known landing point.
  if (in_own_box(e) && a >= b && (g_ball_play.ball_owner != 0 || landing_point_set())) return;
  if (!teammate_can_stand_down(e) || p->speed < 1024 || player_control_level(e) != 0) return;
  switch (es) {
    case 0: case 7: case 23: case 24: case 67: case 69: case 253:
      return;
    case 10:
      if (e->sub_state >= sub_code(FirstTimeKickStep::kKickMotion)) return;
      break;
    case 27:
      if (e->sub_state == sub_code(RunToBallStep::kMoveUp)) return;
      // In this case break leads to the stand-down and return lets him run on. He stops when
      // work_byte_d is neither 48 nor 49 and the goal is more than 3072 away. Otherwise he stops
      // if p is no farther than the opponent, still 1024 or more from his point, and at least 512
      // away from e.
      if (e->work_byte_d != 48 && e->work_byte_d != 49 && goal_dist_sq(e) > kFar3072Sq) break;
      if (a <= b && a >= kFar1024Sq && pe >= kFar512Sq) break;
      return;
    case 36: case 37: case 38: case 40:
      // He eases off when the ball's direction is within 32 of his own line to it and p is either
      // under 1024 from his point or under 768 from e.
      if (angle_gap(e->ball_angle, g_ball.m.direction) <= 32 && (a < kFar1024Sq || pe < kFar768Sq)) {
        e->action_state = kActEaseOff;
        e->sub_state = kSubEntry;
        return;
      }
      if (g_ball.m.y <= -160.0f || std::abs(g_ball.m.vertical_speed) >= 3760.0f) return;
      // The first predicted ball position has to lie outside the box, either short of its line or
      // wider than its half width, before he is stopped; for a ball inside it he plays on.
      if (std::abs(g_ball.prediction.x[0]) < kBoxLineX || std::abs(g_ball.prediction.z[0]) > kBoxHalfWidth) {
        e->action_state = kActEaseOff;
        e->sub_state = sub_code(EaseOffStep::kStopFacingBall);
      }
      return;
    default:
      if (es >= 128 || is_near_ball_player(e)) return;
      break;
  }
  stand_down(e);
}

namespace {

constexpr std::uint32_t kFarFromPoint8Sq = 0x40000;
// 0x400000 is 2048 squared. It is added to a squared distance, so it weighs far more on a man near
// his point than on one a long way off.
constexpr std::uint32_t kHandOverPenaltySq = 0x400000;
constexpr std::uint32_t kFacingCloseSq = 102400;      // 320 squared
// One less than 384 squared (147456), so that the "greater than" test counts an opponent at
// exactly 384 as far.
constexpr std::uint32_t kOpponentFarSq = 0x23fff;
constexpr std::uint32_t kStopNearSq = 0x24000;
constexpr std::uint32_t kStopMateSq = 0x90000;
constexpr std::uint32_t kOpponentAttacksSq = 0x400000;
constexpr std::uint32_t kTargetFarFromGoalSq = 5120u * 5120u;
constexpr std::uint32_t kPadDropMaxSq = 0x400000;
constexpr std::uint32_t kPadDropOpponentSq = 0x240000;
constexpr std::int32_t kNoOpponentWait = 0x7fff;
constexpr std::uint8_t kNoRow = 255;
constexpr float kWingX = kTouchLineZ;  // beyond this |x| the period is shorter

// An id above 22, or one that is no player's, counts as neither side's touch, so false does not
// mean that his own side touched the ball last.
bool other_side_touched_last_of(const MatchPlayer* p) {
  const std::uint8_t newest = g_ball_play.touch_ids[0];
  return is_player_id(newest) && newest <= 22 && side_of_id(newest) != p->side;
}

// Spreads the costly decisions over the frames by player id. With a period of 8, player 13 has his
// turn when the frame counter leaves 5: frames 5, 13, 21. A period of zero or less becomes 1, a
// turn on every frame, which also avoids a division by zero.
bool on_frame_of_cycle(const MatchPlayer* p, std::int32_t period) {
  const std::uint32_t cycle = static_cast<std::uint32_t>(period > 0 ? period : 1);
  return p->id % cycle == g_match_frame.frame_counter % cycle;
}

// Moves the cursor's point but leaves its target_frame alone, so the frame there still belongs to
// the view searched before.
void set_cursor_point(float x, float z) {
  g_ball.sim.x = x;
  g_ball.sim.z = z;
}

// The earlier of the side's two pressing players by their interception
// frames (the first unless the second is strictly earlier).
std::uint8_t earlier_pressing_player(int side, std::int32_t* frame) {
  std::uint8_t* pp = g_team_positions.pressing_pair[side & 1];
  MatchPlayer* a = player_if_any(pp[0]);
  MatchPlayer* b = player_if_any(pp[1]);
  // An empty slot counts as INT_MAX and so never beats a real player. With both slots empty the
  // first slot's id comes back, which is why the callers pass the result through player_if_any.
  const std::int32_t fa = a ? player_intercept_frame(a) : INT_MAX;
  const std::int32_t fb = b ? player_intercept_frame(b) : INT_MAX;
  if (frame) *frame = fb < fa ? fb : fa;
  return fb < fa ? pp[1] : pp[0];
}

using shared_fields::claim_allowed_of;

// Step 5: the second player hands his role to a team-mate who gets to the
// ball's target point sooner and lies on his line to the ball.
bool hand_over_second_role(MatchPlayer* p, ActivePlayerPair& pair) {
  // True means that the second player keeps his role. He does so without any search while the
  // touch is recent, off his turn of the cycle, or when no landing point is known.
  if (bff() <= static_cast<float>(st(24)) || !on_frame_of_cycle(p, st(8)) || !landing_point_set()) return true;
  float tx, tz;
  ball_target_cache(tx, tz);
  set_cursor_point(tx, tz);
  set_pressing_pair_by_kind(p, tx, tz, 0, 2);
  if (g_team_positions.pressing_pair[p->side & 1][0] == kNoPlayer) return true;
  std::int32_t h = 0;
  MatchPlayer* g = player_if_any(earlier_pressing_player(p->side, &h));
  const std::int32_t m = player_intercept_frame(p);
  if (!g || g == p || player_is_busy(g)) return true;
  // A team-mate with fewer frames to go takes over whatever the angle: 19 against 20 is enough.
  // One who is level or later takes over only if he trails by no more than st(8) frames and stands
  // within 32 of the second player's line to the ball.
  if (h >= m && (std::abs(h - m) > st(8) || angle_gap(p->bearings[g->id], p->ball_angle) > 32)) return true;
  g->action_state = kActRunToBall;
  g->sub_state = kSubEntry;
  pair.second = g->id;
  return false;
}

// Step 9: the side's pressing pair for the ball as it comes.
void choose_own_pressing_pair(MatchPlayer* p, const MatchPlayer* o, bool keeper_allowed) {
  const int allow = keeper_allowed ? 1 : 0;
  // Without a landing point the pair is chosen for a predicted position of the ball. The choices
  // by nearness and by the opponent's place take no keeper flag, so keeper_allowed has an effect
  // only in the choices by kind.
  if (!landing_point_set()) {
    const float x16 = g_ball.prediction.x[prediction_frame(st(16))],
              z16 = g_ball.prediction.z[prediction_frame(st(16))];
    const float own_goal_x = -action_local::side_sign_of(p) * kGoalLineX;
    const std::uint16_t m = motion_of(p);
    // Far from his own goal (5120 or more), or while p is tied up in one of these states or
    // motions, the men near the predicted point are chosen. Nearer the goal, an opponent whose
    // goal distance is below 2048 draws the pair to himself.
    if (squared_distance(x16, z16, own_goal_x, 0.0f) >= kTargetFarFromGoalSq || p->action_state == kActFirstTimePlay ||
        p->action_state == kActContactFall || m == 774 || m == 775) {
      set_pressing_pair_to_point_near(p->side, x16, z16, 0);
    } else if (o && o->goal_dist_sq < kOpponentAttacksSq) {
      set_pressing_pair_to_point(p->side, o->x, o->z);
    } else {
      set_pressing_pair_by_kind(p, x16, z16, allow, meeting_fields::ball_from_opponents(p) && in_own_box(p) ? 5 : 3);
    }
    return;
  }
  float tx, tz;
  ball_target_cache(tx, tz);
  set_cursor_point(tx, tz);
  set_pressing_pair_by_kind(p, tx, tz, allow, 3);
  std::uint8_t* pp = g_team_positions.pressing_pair[p->side & 1];
  // Only the first slot is rewritten. When the second man is the earlier one, both slots name him
  // afterwards, and update_active_pair then has no other man to fall back on.
  pp[0] = earlier_pressing_player(p->side, nullptr);
}

// Step 16.7: the state the new active player takes by the state of the
// player he takes over from; false when he cannot take over the chase now.
bool redirect_new_active(std::uint8_t player_state, const MatchPlayer* p, MatchPlayer* e) {
  const bool s = true;
  // The refusal comes before anything is written, so on false the team-mate's state is untouched
  // and the caller can still test it.
  if (!teammate_can_take_chase(e) || e->chase_timer != 0) return false;
  const bool other_last = other_side_touched_last_of(p);
  const bool owned = g_ball_play.ball_owner != 0;
  auto chase = [e](bool keep_entry) {
    e->action_state = kActRunToBall;
    // Clearing work_byte_d makes the run start without a leftover entry step. It is kept just for
    // a man already running to the ball with the value 48.
    if (!keep_entry) e->work_byte_d = 255;  // entry_sub_state: none
  };
  switch (player_state) {
    case 15:
      if (e->control_kind == kControlPad) {
        if (player_control_level(p) != 0) chase(false);
        else e->action_state = kActBallHunt;
      } else if (owned || other_last) {
        e->action_state = kActCloseDown;
      } else {
        chase(false);
      }
      break;
    case 22:
      e->action_state = kActCloseDown;
      break;
    case 27:
      // The argument is worked out before the lambda sets kActRunToBall, so the test sees the
      // state he was in until now.
      chase(e->action_state == kActRunToBall && e->work_byte_d == 48);
      break;
    case 10: case 36: case 37: case 38: case 40: case 42: case 65:
      chase(false);
      break;
    default:
      // An owned ball last touched by the other side is closed down. A loose one last touched by
      // them gives kActRunWithBall if the old player's control level is 0; what remains is a run
      // to the ball.
      if (owned && other_last) e->action_state = kActCloseDown;
      else if (s && other_last && player_control_level(p) == 0) e->action_state = kActRunWithBall;
      else chase(false);
      break;
  }
  e->sub_state = kSubEntry;
  return true;
}

}  // namespace

// False means that p has lost his role to a team-mate and should stop chasing; true means he goes
// on, even if the second role or the team-mate's state has changed. Once the cursor is saved, each
// way out puts it back, so the caller finds his own view again.
bool update_active_pair(MatchPlayer* p) {
  // 1. Only in open play, and not while the keeper holds a ball in the air.
  if (get_game_state(1) != kSituationOpenPlay) return true;
  if (g_ball_play.keeper_ball_flag && g_ball.m.flight_state != 0) return true;
  // 2. A ball played away from him by his own side, or just kicked up.
  const std::uint16_t bs = g_ball.state;
  const bool other_last = other_side_touched_last_of(p);
  const std::uint8_t newest = g_ball_play.touch_ids[0];
  const bool own_side_last = is_player_id(newest) && newest <= 22 && side_of_id(newest) == p->side;
  const float t = bff();
  if (bs == 2 || bs == 3 || bs == 6) {
    if (angle_gap(p->ball_angle, g_ball.m.direction) >= 64 && own_side_last) return true;
    if (t <= static_cast<float>(frames_for_sim_rate(48)) && g_ball.m.vertical_speed < 0.0f) return true;
  }
  // 3. His own meeting point.
  const TargetCursor saved = save_target_cursor();
  // Exits after this point go through done, because the searches below overwrite the cursor with
  // other players' points.
  auto done = [&saved](bool result) {
    restore_target_cursor(saved);
    return result;
  };
  search_player_ball_view(p, p);
  // A copy of p's own point, needed because the cursor will hold the opponent's and then the
  // team-mate's point by the time they are compared.
  const TargetCursor mine = save_target_cursor();
  const std::int32_t d = g_ball.target_frame;
  if (g_ball.contact_lock != 0) return done(true);
  if (own_side_last && bs == 4 && p->action_state != kActCloseDown && p->action_state != kActRunToBall) return done(true);
  // 4. Who decides.
  ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  const bool keeper = is_keeper_id(p->id);
  if (keeper) {
    // A pad-controlled keeper goes on to the full decision although he need not be the active
    // player; any other keeper keeps out of the exchange of roles.
    if (!is_pad_controlled(p)) return done(true);
  } else if (pair.active == p->id) {
    if (!opposing_active_valid(p)) return done(true);
  } else if (pair.second == p->id) {
    // 5. The second player.
    return done(hand_over_second_role(p, pair));
  } else {
    return done(true);
  }
  // 6. The active player re-decides on his frame of the cycle.
  const std::int32_t period = std::abs(p->x) > kWingX || t <= static_cast<float>(st(16)) ? st(4) : st(8);
  if (!on_frame_of_cycle(p, period)) return done(true);
  // 7. His point, and the opposing challenger's.
  const std::uint32_t l = squared_distance(p->x, p->z, mine.x, mine.z);
  const std::uint16_t lo = angle_to_point(p->x, p->z, mine.x, mine.z);
  MatchPlayer* o = player_if_any(g_active_player_pair[(p->side & 1) ^ 1].active);
  // The opposing second stands in as challenger when he gets to the ball strictly sooner; on a tie
  // the active one stays.
  if (MatchPlayer* o2nd = player_if_any(g_active_player_pair[(p->side & 1) ^ 1].second);
      o && o2nd && player_intercept_frame(o2nd) < player_intercept_frame(o))
    o = o2nd;
  // With no challenger, the largest distance and a very late frame stand in, so the comparisons
  // below read as an opponent who is too late, with no separate null test.
  std::uint32_t c = 0xffffffffu;
  std::int32_t w = kNoOpponentWait;
  float ox = 0.0f, oz = 0.0f;
  if (o) {
    search_player_ball_view(o, p);
    ox = g_ball.sim.x;
    oz = g_ball.sim.z;
    c = squared_distance(o->x, o->z, ox, oz);
    // A challenger in a contact reaction counts as farther off, by 512 squared. The sum is held at
    // the maximum since a wrap would make him look close: 0xfffd0000 becomes 0xffffffff, not a
    // small number.
    if (o->action_state == kActContactReaction) c = c > 0xffffffffu - 0x40000u ? 0xffffffffu : c + 0x40000u;
    w = g_ball.target_frame;
  }
  // 8. Whether the own keeper may be chosen.
  bool k = true;
  const MatchPlayer& own_keeper = player_by_id(first_id_of_side(p->side & 1));
  // The keeper may be chosen freely once he is past the halfway line. In his own half he may come
  // only for a ball untouched for a while and not last touched by the other side, with p nearer
  // than the challenger and no claim in force.
  if (action_local::side_sign_of(p) * own_keeper.x <= 0.0f)
    k = t >= static_cast<float>(frames_for_sim_rate(48)) && l < c && !other_last && claim_allowed_of(&own_keeper) == 0;
  // 9.-11. The team-mate who would take over.
  choose_own_pressing_pair(p, o, k);
  std::uint8_t* pp = g_team_positions.pressing_pair[p->side & 1];
  if (g_match_settings.play_mode == kPlayModeDrills) {
    // In drills a side can lack men for the pair. The gaps are filled with p himself, which ends
    // in "nobody else" below instead of an empty id.
    if (pp[1] == 0 || pp[1] == kNoPlayer) pp[1] = p->id;
    if (pp[0] == 0 || pp[0] == kNoPlayer) pp[0] = pp[1];
  }
  MatchPlayer* e = player_if_any(pp[0]);
  // The second man is tried when the first is p himself or is in no state to take over. He is also
  // copied into the first slot, so the shared pair no longer names the man passed over.
  if (e == p || (e && pp[0] != pp[1] && (e->action_state == kActContactReaction || e->action_state == kActEaseOff || e->action_state == kActBallHuntJoined ||
                                         !player_can_act(e)))) {
    pp[0] = pp[1];
    e = player_if_any(pp[1]);
  }
  // 12. Nobody else, or he is not the one who hands over.
  if (!e || e == p || (pair.active != p->id && !keeper)) return done(true);
  // 13. The team-mate's meeting point.
  if (switch_delay_of(e) != 0) return done(true);
  // The stored view is used if there is one, otherwise a search is made; either way the cursor now
  // holds the team-mate's point, which the next lines read.
  const bool loaded = load_player_ball_view(e, p);
  if (!loaded) search_player_ball_view(e, p);
  // Must be noted now: redirect_new_active overwrites his action state before this is used.
  const bool f3 = e->action_state == kActMoveToTarget && loaded;
  const std::uint32_t m = squared_distance(e->x, e->z, g_ball.sim.x, g_ball.sim.z);
  const std::uint16_t lo2 = angle_to_point(e->x, e->z, g_ball.sim.x, g_ball.sim.z);
  const std::int32_t n = g_ball.target_frame;
  const bool row_kind_1 = row_mode_is_1(p);
  // 14. He keeps the role: he is there first.
  if (d < n || (d == n && m >= l) || (d != n && row_kind_1 && p->chase_timer == 0 && d < w)) {
    // He keeps the role on fewer frames, or on equal frames when he is no farther away: with d and
    // n both 20 the distances decide. With row kind 1 and no chase timer he keeps it even when
    // later, say 26 against 24, as long as the opponent needs more than 26.
    const bool opponent_far = !o || p->dist_sq[o->id] > kOpponentFarSq;
    if (angle_gap(lo, p->facing) <= 32 && (p->ball_dist < 256 || angle_gap(lo2, lo) <= 64) &&
        ((m >= l && l < c) || (row_kind_1 && (d < w || (d == w && l < c))) ||
         (p->dist_sq[e->id] <= kStandDownSq && opponent_far)))
      stand_down_teammate(p, e, l, c);
    if (pair.active == p->id && l < kSwitchNearSq) update_controlled_players(p, 5);
    return done(true);
  }
  // 15. His distance as the hand-over test weighs it.
  std::uint32_t o2 = l;
  // A man who cannot act properly is made to look farther away, so that the role leaves him more
  // easily. Facing away from the ball at 400, his 160000 becomes 4354304; within 320 a contact
  // reaction costs him nothing.
  if (p->action_state == kActContactReaction) {
    if (angle_gap(p->facing, p->ball_angle) > 48 && l > kFacingCloseSq) o2 = l + kHandOverPenaltySq;
  } else if (!player_can_act(p)) {
    o2 = l + kHandOverPenaltySq;
  }
  // 16. The hand-over.
  if (active_switch_wanted(w, p, e, o, mine.x, o2, m, c, d, n)) {
    if (p->action_state == kActReceivePass && e->action_state == kActRunToBall && e->sub_state == sub_code(RunToBallStep::kMoveUp)) return done(true);
    const int t8 = prediction_frame(st(8));
    // A team-mate more than 512 from the ball's predicted place gets the chase only if he needs
    // fewer frames than both p and the opponent; otherwise he becomes the second man.
    const bool e_far = squared_distance(e->x, e->z, g_ball.prediction.x[t8], g_ball.prediction.z[t8]) > kFarFromPoint8Sq;
    bool second_only = false;
    if (!row_kind_1 && t > static_cast<float>(frames_for_sim_rate(48)) && e->action_state != kActMoveToTarget &&
        p->control_kind == kControlPad && find_controller_of_player(p) == kNoRow)
      second_only = true;
    else if (e_far && (n >= d || n >= w))
      second_only = true;
    if (second_only) {
      // He only supports: the player keeps the chase.
      if (pair.active != e->id) pair.second = e->id;
      return done(true);
    }
    // Both roles on one man would leave nobody in support after the change, so the second slot is
    // filled again first.
    if (pair.active == pair.second) {
      MatchPlayer* second_pressing = player_if_any(pp[1]);
      const MatchPlayer* current_second = player_if_any(pair.second);
      if (pp[1] == pair.active) pair.second = p->id;
      else if (!landing_point_set()) pair.second = pp[1];
      else if (second_pressing && current_second &&
               (angle_gap(g_ball.m.direction, current_second->ball_angle) <= 48 ||
                angle_gap(g_ball.m.direction, second_pressing->ball_angle) > 80))
        pair.second = pp[1];
    }
    if (p->control_kind == kControlPad) update_controlled_players(e, 5);
    restore_target_cursor(saved);
    // Read before he may be set to ease off below: the new man's state is chosen by what p was
    // doing, not by his stopping.
    const std::uint8_t state_before = p->action_state;
    // He stops and waits when the team-mate takes the ball just ahead of him.
    const std::uint16_t to_mate = p->bearings[e->id];
    // He gives way only if the team-mate is under 384 from his point and nearer than the opponent,
    // and is himself running fast towards a ball that moves along his line. The team-mate must
    // also be within 768 and ahead of him, and p must not be in the attacking box.
    if (m < kStopNearSq && m < c && !landing_point_set() && p->speed > action_local::pace_limit(p, 5376) && !in_attacking_box(p) &&
        !player_is_engaged(p) && p->dist_sq[e->id] < kStopMateSq && angle_gap(g_ball.m.direction, p->ball_angle) <= 32 &&
        angle_gap(p->facing, p->move_angle) <= 32 && angle_gap(p->facing, to_mate) <= 48) {
      p->action_state = kActEaseOff;
      p->sub_state = sub_code(EaseOffStep::kStopFacingBall);
    }
    const bool redirected = redirect_new_active(state_before, p, e);
    // Refused though his state would allow the chase means that his chase timer is still running,
    // so the roles stay as they are. If his state was the reason, he can still become the second
    // man below.
    if (!redirected && teammate_can_take_chase(e)) return done(true);
    const bool near8 = squared_distance(p->x, p->z, g_ball.prediction.x[t8], g_ball.prediction.z[t8]) < kFarFromPoint8Sq;
    if (redirected && (player_control_level(p) != 1 || near8 ||
                       (p->control_kind != kControlPad && g_ball_play.ball_owner != p->id))) {
      // A team-mate who was moving to his target with a stored view is not made active here; he
      // takes the second role.
      if (!f3) {
        if (find_controller_of_player(p) != kNoRow || (p->control_kind != kControlPad && pair.active == p->id))
          set_switch_delay(p, 3);
        // The two change places when the new man was the second. Without this he would hold both
        // roles.
        if (pair.second == e->id) pair.second = p->id;
        pair.active = e->id;
        // While this runs, redirect_new_active will not hand the chase back to p, which keeps the
        // pair from switching to and fro.
        p->chase_timer = static_cast<std::uint8_t>(st(16));
        return done(false);
      }
    }
    if (pair.active != e->id) pair.second = e->id;
    return done(true);
  }
  // 17. No hand-over.
  if (w >= d || (m >= o2 && n >= d && angle_gap(lo, p->facing) <= 32)) stand_down_teammate(p, e, o2, c);
  if (l < kSwitchNearSq) update_controlled_players(p, 5);
  // A pad player drops his run to the ball when it is 512 to 2048 away and the opponent is clearly
  // better placed: his point lies nearer the ball and his squared distance is smaller by more than
  // 512 squared. With 2000000 for p, an opponent at 1700000 makes him give up, one at 1800000 does
  // not.
  if (p->control_kind == kControlPad && p->action_state == kActRunToBall && l > kSwitchNearSq && l < kPadDropMaxSq &&
      (bs == 15 || bs == 10) && c <= kPadDropOpponentSq &&
      squared_distance(ox, oz, g_ball.m.x, g_ball.m.z) < squared_distance(mine.x, mine.z, g_ball.m.x, g_ball.m.z) &&
      !player_is_busy(p) && c + kSwitchNearSq < l) {
    restore_target_cursor(saved);
    p->action_state = kActRunWithBall;
    p->sub_state = kSubEntry;
    return true;
  }
  return done(true);
}

// For a player who holds neither role this gives the active player's id.
std::uint8_t pair_partner(const MatchPlayer* p) {
  const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  return pair.active == p->id ? pair.second : pair.active;
}

namespace {

constexpr std::uint32_t kPadDirectionBits = 0xf0;
constexpr std::uint32_t kCursorNearSq = 1024u * 1024u;
constexpr std::uint32_t kOwnGoalNearSq = 4608u * 4608u;
// Stands for "no opponent comes". It is far above the 1024 tested at the end of
// keep_going_for_ball, so any ordinary arrival frame passes against it.
constexpr std::int32_t kNoOpponentFrame = 26930;
constexpr std::uint16_t kOwnerKnockOnMotion = 111;

// The owner's case: whether the player near him goes on for the ball.
bool keep_going_at_owner(const MatchPlayer* p, std::uint8_t owner_id) {
  if (owner_id == p->id) return true;
  const MatchPlayer& o = player_by_id(owner_id);
  // Turned towards both the owner's line to the ball and his own, and nearer to the ball than the
  // owner, he goes on whoever touched it last.
  if (angle_gap(p->facing, o.ball_angle) <= 48 && angle_gap(p->facing, p->ball_angle) <= 48 &&
      p->ball_dist_sq < o.ball_dist_sq)
    return true;
  const std::uint8_t newest = g_ball_play.touch_ids[0];
  if (is_player_id(newest) && side_of_id(newest) == p->side) return false;
  const SquadPlayer& sq = squad_player_of(*p);
  const auto skill = static_cast<std::int32_t>(rescale_percent(squad_ability(sq, ability_word_at_byte(92), 0), 50));
  // A better skill shortens the wait after the touch before he may go in. The division drops the
  // remainder, so 80 and 95 both give 16 - 4 = 12 frames before the rate conversion.
  if (bff() <= static_cast<float>(frames_for_sim_rate(16 - skill / 20))) return false;
  if (motion_of(&o) == kOwnerKnockOnMotion) return false;
  if (angle_gap(p->facing, o.facing) <= 48) return false;
  // Beyond 256 he may be up to 64 farther from the ball than the owner: at 300 he goes on against
  // an owner at 240 (limit 304), but not against one at 230 (limit 294).
  return p->ball_dist <= 256 || p->ball_dist <= o.ball_dist + 64;
}

}  // namespace

bool keep_going_for_ball(MatchPlayer* p, std::uint16_t a) {
  const TargetCursor saved = save_target_cursor();
  // His own arrival frame is taken from the cursor as the caller left it, so his view must be
  // loaded or searched before this call.
  const std::int32_t e = saved.frame;
  // 1. Someone on the ball.
  if (g_ball_play.ball_owner != 0) return keep_going_at_owner(p, g_ball_play.ball_owner);
  // 2. A loose ball just played.
  const float t = bff();
  if (g_ball.m.flight_state == 4) return false;
  if (t <= static_cast<float>(st(2))) return false;
  // In the first frames after a touch he stops; up to st(8) frames a running switch delay lets him
  // carry on all the same.
  if (t <= static_cast<float>(st(8)) && switch_delay_of(p) == 0) return false;
  // 3. A team-mate may take over.
  if (!update_active_pair(p)) {
    restore_target_cursor(saved);
    return false;
  }
  restore_target_cursor(saved);
  // The frame comparisons below judge only players whose control_kind is 0; the others go on once
  // they have kept their role.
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
  // The extra margin is dropped when the other side touched the ball last; a touch by his own side
  // or by no player leaves it in.
  const std::int32_t c = is_player_id(newest) && side_of_id(newest) != p->side ? 0 : st(6);
  if (t < static_cast<float>(frames_for_sim_rate(64))) return e <= w + st(16);
  if (w > 1024 && e < w + 32) return true;
  // Near his own goal, under 4608, the margin is smaller, so he gives up the ball sooner when the
  // opponent will be there first.
  if (p->own_goal_dist_sq < kOwnGoalNearSq) return e <= w + st(4);
  return e <= w + c + st(6);
}

// Does nothing unless the ball was deflected or poked away, or has an owner with the last touch
// not by his side. His own view is loaded first, and update_active_pair restores the cursor to
// that, not to what it held before this call.
void refresh_active_pair_after_kick(MatchPlayer* p) {
  const bool loose = g_ball.state == kBallDeflected || g_ball.state == kBallPokedAway;
  if (!loose && !(g_ball_play.ball_owner != 0 && last_touch_not_own_side(p))) return;
  load_player_ball_view(p, p);
  update_active_pair(p);
}

MatchPlayer* opposing_presser_for_point(const MatchPlayer* p, float x, float z) {
  const int other = (p->side & 1) ^ 1;
  // The answer is read from the opposing side's shared pressing pair, so asking also replaces the
  // pair that side had. The two functions below do the same, and the result can be null.
  set_pressing_pair_to_point_near(other, x, z, 1);
  return player_if_any(g_team_positions.pressing_pair[other][0]);
}

MatchPlayer* opposing_nearest_to_point(const MatchPlayer* p, float x, float z) {
  const int other = (p->side & 1) ^ 1;
  // Differs from opposing_presser_for_point in the routine that fills the pair; the first slot is
  // read in the same way.
  choose_pressing_pair_for_point(other, x, z, 1, 1);
  return player_if_any(g_team_positions.pressing_pair[other][0]);
}

MatchPlayer* opposing_presser_near_ball(const MatchPlayer* p) {
  const int other = (p->side & 1) ^ 1;
  // Takes no point, since the pair is chosen around the ball itself.
  set_pressing_pair_near_ball(other, 1);
  return player_if_any(g_team_positions.pressing_pair[other][0]);
}
