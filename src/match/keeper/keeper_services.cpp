/*
 * Decides when the goalkeeper reacts to the ball and gathers what his states need for it: whether
 * he may claim the ball, who threatens him and who must give way. keeper_reaction_check is the
 * centre; it tries the intercept and the saves in a fixed order, and keeper_react_again repeats it
 * later in a motion. The judgements rest on the shared ball, its touch history and its predicted
 * path. Several helpers also answer through shared state, such as g_ball.sim, the pressing pairs
 * or the ball view, so their results should be read before another call replaces them.
 */
#include "match/keeper/keeper_services.h"

#include <algorithm>
#include <cmath>

#include "match/actions/shared/action_local.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/squared_distance.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_shorthands.h"
#include "match/core/neighbour_calls.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/core/play_modes.h"
#include "match/core/team_data.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_intercept.h"
#include "match/keeper/keeper_choice.h"
#include "match/motion/match_pad_records.h"
#include "match/keeper/body_saves.h"
#include "match/keeper/keeper_dives.h"
#include "match/keeper/keeper_states.h"
#include "match/keeper/near_ball_save.h"
#include "match/keeper/shot_stopping.h"

namespace {

using namespace action_local;
using match_shorthands::dist_sq_to;

constexpr std::uint32_t kShootoutPlayMode = 7;
constexpr std::int32_t kShootoutClaimFrames = 64;
// The keeper's own penalty area: |z| below this, at least this deep.
constexpr float kAreaHalfWidth = kBoxHalfWidth;
constexpr float kAreaDepthPlayer = 9433.0f;
constexpr float kAreaDepthBall = kBoxLineX;
constexpr float kBeyondGoalLine = 13593.0f;
// A team-mate gives way only to a keeper this near the ball point.
constexpr std::uint32_t kGiveWayRangeSq = 512u * 512u;
constexpr std::uint16_t kGiveWaySubState = 7;
// The keeper reacts to a ball within this distance of him.
constexpr std::uint32_t kReactionRangeSq = 3072u * 3072u;
// Another's ball must come this far across his line to the ball for the
// reflex save.
constexpr std::uint32_t kReflexAngleGap = 104;
// The ball at his feet: it runs on this much faster than he does, keeping
// its vertical speed as loft.
constexpr std::int32_t kFeetBallSpeedUp = 512;
// This is -1/188, the scale keeper_parry_lift also uses for vertical speed. The sign turns a
// rising ball, whose vertical speed is negative, into positive loft: -1900 gives 10.
constexpr float kLoftKeepFactor = -0.005319149f;
// A pad drives controllers 0..7; its command bit 0x10000 sends the keeper
// for the ball.
constexpr std::uint8_t kLastPadController = 7;
constexpr std::uint32_t kGoToTarget = 0x10000;
// A landed keeper waits for a ball that comes down to his reach (the
// player's reach height less this) this many frames ahead.
constexpr std::int32_t kReachFactor = 64;
constexpr std::int32_t kWaitReachAllowance = 160;
constexpr int kWaitLookAhead = 12;
constexpr std::uint16_t kBallStatePenalty = 9;

// Multiplying by -s makes depth positive toward his own goal at either end. Either he or the ball
// must be deep enough now, but the ball's predicted point must also lie inside the box, so a ball
// about to leave it does not count.
bool in_own_penalty_area(const MatchPlayer* p) {
  const float s = side_sign_of(p);
  if (std::fabs(p->z) >= kAreaHalfWidth) return false;
  if (!(-s * p->x >= kAreaDepthPlayer || -s * g_ball.m.x >= kAreaDepthPlayer)) return false;
  if (std::fabs(p->x) > kBeyondGoalLine && std::fabs(g_ball.m.x) > kGoalLineX) return false;
  return -s * pred_x(st(8)) >= kAreaDepthBall && std::fabs(pred_z(st(8))) <= kAreaHalfWidth;
}

// An id that is no player gives false, so a false answer does not prove that the toucher is a
// team-mate.
bool other_side(const MatchPlayer* p, std::uint8_t id) { return is_player_id(id) && side_of_id(id) != p->side; }

// A player in state 2 or 24, or in a motion of a class other than 0, 1, 2
// and 11, never gives way to the keeper.
bool make_way_blocked(const MatchPlayer* p) {
  if (p->action_state == kActTouch || p->action_state == kActEaseOff) return true;
  // The shift drops the lowest bit of the class byte, so 22 and 23 both count as class 11.
  return !one_of(static_cast<std::uint32_t>(motion_class_byte(motion_of(p)) >> 1), {0, 1, 2, 11});
}

// Giving way: a second of easing off.
void give_way(MatchPlayer* p) {
  // The timer is a byte counted in simulation frames, so one second fits only while the simulation
  // rate is 255 or less.
  p->wait_timer = static_cast<std::uint8_t>(g_sim_rate.sim_fps);
  enter_state(p, kActEaseOff, kGiveWaySubState);
}

}  // namespace

// A chain of early answers in which order matters: the match situation first, then the log of
// touches, then the ball's state, and who owns or last touched it at the end. Moving a test
// changes the result, because a later rule often allows what an earlier one has already refused.
bool ball_claim_allowed(const MatchPlayer* p, int area_test) {
  const std::uint8_t last = newest_toucher();
  if (!is_player_id(last)) return false;
  const std::uint8_t situation = get_game_state(1);
  // In a shootout the touch log and the penalty area are not consulted; only a struck ball inside
  // the time limit can be claimed.
  if (g_match_settings.play_mode == kShootoutPlayMode || situation == kSituationShootout)
    return g_ball.state == kBallStruckFirstTime && ball_free_frames() <= static_cast<float>(fr(kShootoutClaimFrames));
  if (situation == kSituationFreeKick || situation == kSituationCorner) return false;
  if (area_test && !in_own_penalty_area(p)) return false;
  // The touch history: a ball walked to a spot is never his, nor one only
  // he touched, nor a team-mate's pass or kick.
  const MatchBall& b = g_ball;
  int first_other = -1;
  // The loop does not stop at the first entry by someone else, because a ball walked to a spot
  // anywhere in the log by another toucher rules out the claim. The keeper's own entries are
  // skipped.
  for (int i = 0; i < kBallHistory; ++i) {
    if (b.state_log_toucher[i] == p->id) continue;
    if (b.state_log[i] == kBallWalkedToSpot) return false;
    if (first_other < 0) first_other = i;
  }
  if (first_other < 0) return false;
  const std::uint8_t other = b.state_log_toucher[first_other];
  if (is_player_id(other) && side_of_id(other) == side_of_id(p->id) &&
      (b.state_log[first_other] == kBallSetPieceKick || b.state_log[first_other] == kBallPassed))
    return false;
  if (b.state == kBallDeflected && b.state_history[0] == kBallControlled && b.state_history[1] == kBallDeflected)
    return true;
  if (g_ball_play.ball_owner == p->id || b.state == kBallOutOfPlay) {
    const std::uint8_t t0 = g_ball_play.touch_ids[0], t1 = g_ball_play.touch_ids[1];
    // Two touches in a row by one side, both logged with state 0, refuse the claim before the
    // ball's earlier state is looked at.
    if (b.state_log[0] == 0 && b.state_log[1] == 0 && is_player_id(t0) && is_player_id(t1) &&
        side_of_id(t0) == side_of_id(t1))
      return false;
    const std::uint16_t older = b.state_history[0];
    // Only these earlier states settle the question here; the rest fall through to the tests on
    // the last toucher.
    if (older == kBallCleared || older == kBallDeflected || older == kBallPokedAway) return true;
    if (older == kBallWalkedToSpot) return false;
  }
  if (last != p->id) {
    const std::uint16_t bs = g_ball.state;
    if (bs == 8 || bs == 10 || bs == 11 || bs == 14 || bs == 15) return true;
    if (bs == 5) {
      const MatchPlayer& t = player_by_id(last);
      const float x = pred_x(st(8)), z = pred_z(st(8));
      // In state 5 he must be strictly nearer the coming ball than the player who last touched it.
      // Failing that is no refusal yet, as the ownership tests below still follow.
      if (squared_distance(p->x, p->z, x, z) < squared_distance(t.x, t.z, x, z)) return true;
    }
  }
  const std::uint8_t owner = g_ball_play.ball_owner;
  if (owner != 0) {
    if (other_side(p, last)) return true;
    // At this point the last touch was not by the other side, so a ball owned by anyone but him is
    // refused. His own ball goes on to the two tests below.
    if (owner != p->id) return false;
  }
  // When he was the last to touch it, the touch before his decides. No player there means no
  // claim.
  if (last == p->id) return other_side(p, g_ball_play.touch_ids[1]);
  return other_side(p, last);
}

void keeper_pad_step(MatchPlayer* k) {
  if (k->controller_index > kLastPadController) return;
  const std::uint32_t pad = controller_pad_bits(k->controller_index);
  // Only this one bit is copied from the pad, both set and cleared, and his other commands stay.
  // keeper_reaction_check later wants command_bits to be exactly 0x10000, so one more bit set
  // there stops him from coming out.
  k->command_bits = (k->command_bits & ~kGoToTarget) | (pad & kGoToTarget);
}

bool keeper_waiting_for_ball(const MatchPlayer* k) {
  if (g_match_settings.play_mode == kPlayModeDrills || k->role != kKeeperRole) return false;
  if (k->action_state != kActKeeperLanding || get_game_state(1) == kSituationOffside) return false;
  if (g_ball.state != kBallStatePenalty && g_ball.state != kBallDeflected) return false;
  const std::int32_t reach = -(keeper_fields::reach_base(k) * kReachFactor / 183);
  // With a reach base of 183 the reach is -64 and the limit -224. Height is negative upward, so he
  // waits only if the ball will be no higher than 224 by then.
  return pred_y(st(kWaitLookAhead)) >= static_cast<float>(reach - kWaitReachAllowance);
}

// The target is handed back through the x and z of g_ball.sim, overwriting what was there. The
// caller must use it before the ball is simulated again. The last parameter is not used.
void keeper_move_step(MatchPlayer* k, std::int32_t distance, int) {
  KeeperTarget t = keeper_target_point(k, distance, keeper_holds_spot(k));
  keep_target_in_front_of_line(k, t);
  g_ball.sim.x = t.x;
  g_ball.sim.z = t.z;
}

// Handles two players in turn: a team-mate near the keeper, then the opponents' active player. The
// flag is a request to clear the way; it can be dropped for a ball only just touched and raised
// again further down when the keeper is clearly first to it.
void make_way_for_keeper(MatchPlayer* k, std::uint8_t mate, int flag) {
  if (k->role != kKeeperRole || !is_keeper_id(k->id)) return;
  if (!one_of(k->action_state, {10, 65, 130, 135, 157})) return;
  if (!keeper_possession() && ball_free_frames() < static_cast<float>(st(32))) flag = 0;
  MatchPlayer* p = player_if_any(mate);
  const int side = k->side & 1;
  if (MatchPlayer* q = player_if_any(g_active_player_pair[side].second)) {
    // The second player of the active pair replaces the given mate if there is none, if that mate
    // is already easing off, or if the second is nearer the keeper and not easing off himself.
    if (!p || (q->action_state != kActEaseOff && dist_sq_to(k, *p) > dist_sq_to(k, *q)) ||
        p->action_state == kActEaseOff)
      p = q;
  }
  MatchPlayer* o = player_if_any(g_active_player_pair[side ^ 1].active);
  const std::uint16_t look = keeper_fields::keeper_look_angle(k);
  // The smaller of the two gaps is kept, so g >= 96 means the ball's course is far from both his
  // look and his movement.
  const std::uint32_t g = std::min(gap(ball_dir(), look), gap(ball_dir(), k->move_angle));
  const float bx = pred_x(0), bz = pred_z(0);
  const std::uint32_t kb = dist_sq_int(k->x, k->z, bx, bz);
  const std::uint32_t ob = o ? dist_sq_int(o->x, o->z, bx, bz) : 0xffffffffu;
  // The flag is raised only with the ball coming at him and close, the mate nearer to him than the
  // opponent is, and the keeper nearer the ball than that opponent.
  if (!flag && p && o && kb < kGiveWayRangeSq && dist_sq_to(k, *p) < dist_sq_to(k, *o) && kb < ob && g >= 96) flag = 1;
  const float ax = pred_x(st(8)), az = pred_z(st(8));
  if (p && p != k && !player_is_busy(p) && p->id != g_ball_play.ball_owner) {
    bool give = flag != 0;
    // Without the flag the mate must be close, not in control of the ball, and either the ball is
    // within 256 of the keeper or it comes at him.
    if (!flag && kb < 768u * 768u && dist_sq_to(k, *p) < 1280u * 1280u && g_ball_play.ball_controller != p->id &&
        (kb < 256u * 256u || g >= 96)) {
      give = kb < dist_sq_int(p->x, p->z, bx, bz) ||
             (g >= 96 && ball_speed() > 6144 && gap(p->facing, k->facing) >= 96 && kb < dist_sq_to(k, *p));
    }
    // Even a mate who should give way carries on if his motion or state forbids it. Otherwise he
    // eases off when he moves along with the ball, when the keeper will be within 384 of it
    // shortly, or when he himself will be farther than that from it.
    if (give && !make_way_blocked(p) &&
        (gap(p->move_angle, ball_dir()) <= 96 || dist_sq_int(k->x, k->z, ax, az) < 384u * 384u ||
         dist_sq_int(p->x, p->z, ax, az) > 384u * 384u))
      give_way(p);
  }
  if (!o || !p || k->action_state == kActFirstTimeKick) return;
  const bool b = kb < 256u * 256u || (gap(p->facing, k->facing) >= 80 && gap(look, ball_dir()) >= 64);
  const MatchPlayer& their_keeper = player_by_id(first_id_of_side(side ^ 1));
  // An opponent gives way only if the keeper is nearer the ball both now and at the predicted
  // point, and their own keeper is in none of the listed states.
  if (kb < 384u * 384u && dist_sq_to(k, *o) < 768u * 768u && b &&
      !one_of(their_keeper.action_state, {48, 131, 132, 158}) && kb < ob &&
      dist_sq_int(k->x, k->z, ax, az) < dist_sq_int(o->x, o->z, ax, az) && !make_way_blocked(o))
    give_way(o);
}

// Only the first predicted frame at or past his goal line decides; what the ball does after that
// is not looked at. A path that ends before the line gives false. Height is negative upward, so a
// y greater than the crossbar's means under the bar.
bool ball_heading_for_goal(const MatchPlayer* k) {
  const float s = side_sign_of(k);
  const int n = prediction_length();
  for (int f = 0; f < n; ++f) {
    if (-s * pred_x(f) < kGoalLineX) continue;
    return std::fabs(pred_z(f)) <= kPostZ && pred_y(f) > kCrossbarHeight;
  }
  return false;
}

// Returns true as soon as one check takes over, and the later ones are then not tried. The ball
// must be in play and within range for the saves, but the order to come out at the end is tested
// at any distance.
bool keeper_reaction_check(MatchPlayer* k) {
  if (squared_distance(k->x, k->z, pred_x(0), pred_z(0)) < kReactionRangeSq && ball_in_play()) {
    // Not yet free to claim the ball: only the intercept.
    if (keeper_fields::claim_allowed_of(k) == 0) {
      if (keeper_intercept_check(k, 0)) return true;
    } else {
      if (g_ball_play.ball_controller == k->id) {
        // The ball at his feet runs on with him, his own, before he looks
        // at it.
        const auto loft = static_cast<std::int32_t>(g_ball.m.vertical_speed * kLoftKeepFactor);
        // The ball gets his own speed plus 512, so at 2048 it leaves at 2560 and runs ahead of
        // him.
        kick_ball(k, k->facing, k->speed + kFeetBallSpeedUp, loft);
        // Ownership is set again after the kick because the branch below reads it: with himself as
        // owner, all four checks are open to him.
        g_ball_play.ball_owner = k->id;
        // The path is simulated again so that the checks below judge the ball as just kicked and
        // not its earlier course.
        simulate_ball_frames(st(24));
        g_ball.contact_lock = static_cast<std::uint8_t>(std::clamp(2 * st(6), 0, 255));
      }
      const std::uint8_t owner = g_ball_play.ball_owner;
      if (owner != 0 && owner != k->id) {
        // Another player's ball: the reflex save only for a ball coming
        // across him, and the save decision for a shot of the other side
        // only once it will be over his line.
        const std::uint16_t to_ball = angle_to_point(k->x, k->z, pred_x(0), pred_z(0));
        const std::uint8_t last = newest_toucher();
        const bool theirs = is_player_id(last) && side_of_id(last) != (k->side & 1);
        // The intercept is tried first here too, but the shot reaction now comes before the
        // near-ball save, and only for a ball crossing his line to it widely enough.
        if (keeper_intercept_check(k, 0)) return true;
        if (angle_gap(to_ball, g_ball.m.direction) >= kReflexAngleGap && keeper_shot_reaction_test(k)) return true;
        if (keeper_near_ball_save_test(k)) return true;
        // A ball last touched by his own side may always reach the save decision. One from the
        // other side must be predicted past his goal line, which lies at negative x once
        // multiplied by his side sign.
        if ((!theirs || side_sign_of(k) * pred_x(st(16)) < -kGoalLineX) && keeper_save_decision(k)) return true;
      } else {
        if (keeper_intercept_check(k, 0) || keeper_near_ball_save_test(k) || keeper_shot_reaction_test(k) ||
            keeper_save_decision(k))
          return true;
      }
    }
  }
  // The command must match exactly and he must still be positioning himself, so a keeper already
  // busy in another state is not pulled out by the pad.
  if (!ball_in_play() || k->action_state != kActKeeperPosition || k->command_bits != 0x10000u) return false;
  enter_state(k, kActKeeperComeOut, kSubEntry);
  return true;
}

// After frame_b he may always look again, and between frame_a and frame_b only if he may claim the
// ball: with 20 and 40, frame 30 needs the claim and frame 41 does not. A change is acted on at
// once by running the new state's step.
bool keeper_react_again(MatchPlayer* k, int frame_a, int frame_b) {
  // A new state's own step never looks again in the same frame.
  static bool looking = false;
  // The flag is shared by all keepers and stays set while the new state runs, so a nested call
  // returns at once. Any new way out between setting and clearing it must clear it too, or no
  // keeper would look again.
  if (looking) return false;
  const std::uint8_t situation = get_game_state(1);
  if (situation == kSituationGoal || situation == kSituationShootout) return false;
  if (g_ball_play.ball_controller == k->id) return false;
  const float f = motion_frame_of(k);
  if (!(f > static_cast<float>(frame_b) || (f > static_cast<float>(frame_a) && keeper_fields::claim_allowed_of(k) != 0)))
    return false;
  looking = true;
  const bool changed = keeper_reaction_check(k) || keeper_catch_on_the_run(k);
  if (changed) special_state_dispatch(k);
  looking = false;
  return changed;
}

// Works the other side's pressing pair out afresh before reading its first player, so the call
// also changes g_team_positions for later readers. The result is null when that place holds no
// player.
const MatchPlayer* press_keeper(const MatchPlayer* k) {
  const int other = (k->side ^ 1) & 1;
  set_pressing_pair_near_player(other, k, 0);
  return player_if_any(g_team_positions.pressing_pair[other][0]);
}

// Falls back from the pressing player to the side's active player and then to its first id, so
// callers get a player and need no null test.
MatchPlayer* pick_keeper_threat(std::uint8_t first_pressing, const MatchPlayer* k) {
  if (MatchPlayer* p = player_if_any(first_pressing)) return p;
  if (MatchPlayer* a = player_if_any(active_player_of_side(k->side ^ 1))) return a;
  return &player_by_id(first_id_of_side(k->side ^ 1));
}

bool back_pass_to_keeper(const MatchPlayer* k) {
  const std::uint8_t last = newest_toucher();
  return is_player_id(last) && last != k->id && side_of_id(last) == k->side && k->state_bytes[1] != 0;
}

int keeper_drill_hook(MatchPlayer*) {
  note_neighbour_call("keeper_drill_hook");
  return 1;
}

namespace {

// Frames until the player's view meets the ball, as the keeper sees it;
// -1 when the view cannot be loaded.
int view_frames(const MatchPlayer* p, const MatchPlayer* keeper) {
  // Loading a view overwrites the one in g_ball, so the frame is returned by value and can be
  // compared after the next load.
  if (!load_player_ball_view(p, keeper)) return -1;
  return g_ball.target_frame;
}

}  // namespace

// Ties keep the candidate, and so does a view that cannot be loaded for him. The second pressing
// player is tried before the active one, and the first to beat the candidate is returned: with
// frames 30, 28 and 20 the answer is the player at 28. The view left in g_ball is the last one
// loaded, which need not be that of the player returned.
MatchPlayer* earliest_opponent_to_ball(MatchPlayer* cand, const MatchPlayer* keeper) {
  if (!cand) return nullptr;
  const int f = view_frames(cand, keeper);
  if (f < 0) return cand;
  const int other = (keeper->side & 1) ^ 1;
  MatchPlayer* o2 = player_if_any(g_team_positions.pressing_pair[other][1]);
  // Players already moving to a target are passed over, as is the candidate himself, whose frame
  // is known.
  if (o2 && o2 != cand && o2->action_state != kActMoveToTarget) {
    const int f2 = view_frames(o2, keeper);
    if (f2 >= 0 && f2 < f) return o2;
  }
  MatchPlayer* o1 = player_if_any(g_active_player_pair[other].active);
  if (o1 && o1 != cand && o1->action_state != kActMoveToTarget) {
    const int f1 = view_frames(o1, keeper);
    if (f1 >= 0 && f1 < f) return o1;
  }
  return cand;
}
