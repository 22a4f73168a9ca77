/*
 * Runs the goalkeeper's sprint off his line toward a target point, one frame at a time.
 * keeper_state_157_update counts the timers down, takes the target from the ball's work point or
 * from his kept point, and either returns him to positioning or hands the target to come_out_run.
 * The run first tries to play the ball or cover, and otherwise picks an approach mode through
 * rush_approach_choice and moves by it. That mode lives in the keeper's fields and persists
 * between decisions. Helpers may put him into another state midway, so callers stop when a helper
 * returns true and the state is checked again at the end.
 */
#include "match/keeper/keeper_come_out.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "match/actions/carry/approach_motion.h"
#include "match/actions/carry/ball_carry.h"
#include "match/actions/contest/blocking.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/off_ball/walking.h"
#include "match/actions/receive/loose_ball_chase.h"
#include "match/actions/receive/meeting_choice.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/keeper/keeper_choice.h"
#include "match/keeper/keeper_contacts.h"
#include "match/keeper/keeper_cover.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_positioning.h"
#include "match/keeper/keeper_services.h"
#include "match/keeper/keeper_states.h"
#include "match/keeper/keeper_with_ball.h"
#include "match/keeper/save_choices.h"
#include "match/motion/locomotion.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_routines.h"

namespace {

using namespace keeper_fields;

// The ways he runs to his target (approach mode).
constexpr std::uint8_t kApproachBall = 0, kTurningRun = 1, kPlainRun = 2, kSprint = 3, kCloseIn = 4, kWalk = 6,
                       kWalkTurn = 8;
// The step motions, the stances and the walk-turn motion.
constexpr std::uint16_t kCrossStepMotion = 419, kShuffleMotion = 1000;
constexpr std::uint16_t kSetMotion = 423, kReadyMotion = 302, kStandMotion = 0, kRestartWalkMotion = 447;
constexpr std::uint16_t kWalkTurnMotion = 701;
// Sub-states of the run.
constexpr std::uint16_t kRunEntry = 0, kRun = 1;
// The braking, the stance blend and the turn on the spot (60 Hz) of the
// ready stance.
constexpr std::int32_t kStandBraking = 1024;
constexpr int kStanceBlendFrames = 4;
constexpr std::uint32_t kStandTurnStep = 0x400;
// The area's lines: its depth, its half-width, the line he attacks from
// and the zone's depth in front of his goal.
constexpr float kAreaX = kPenaltyAreaDepthX, kAreaZ = kBoxHalfWidth;
constexpr float kZoneX = 9433.0f, kBehindGoalX = 13593.0f;
// His target's bounds: never nearer the corner flag than this, and behind
// his line held within this of the goal's centre line.
constexpr float kRushTargetX = 13337.0f, kBehindLineZ = 683.0f;
// Beyond this from the ball he goes back to his positioning.
constexpr std::uint32_t kFarFromBall = 3072;
// A shot that needs no watching nears his line at this speed or this x.
constexpr std::int32_t kShotNearingSpeed = 0x6000;
constexpr float kShotNearingX = 13209.0f;
// Stamina a frame.
constexpr std::int32_t kRunStamina = -300;
// The body's contact classes of the state.
constexpr std::uint8_t kContactHands = 0, kContactPositioning = 1;
// The direction the keeper looks around when he lets the ball meet him.
constexpr std::uint32_t kLeadRangeSq = 1024u * 1024u;

float fx(std::int32_t v) { return static_cast<float>(v); }
bool owned() { return someone_in_possession(); }
bool owns(const MatchPlayer* k) { return g_ball_play.ball_owner == k->id; }
// Squares in 32 bits, so r must stay below 65536 or the result wraps. The radii used here reach
// 4096, which gives 16777216.
std::uint32_t sq(std::uint32_t r) { return r * r; }
// Within r of a point (squared distances, as the players' geometry).
bool within(const MatchPlayer* k, float x, float z, std::uint32_t r) { return dist_sq(k->x, k->z, x, z) <= sq(r); }
// Measures to entry 0 of the ball's predicted path, not to the work point, which holds his target
// during the run.
bool near_ball_point(const MatchPlayer* k, std::uint32_t r) { return within(k, pred_x(0), pred_z(0), r); }
std::uint16_t angle_to_ball(const MatchPlayer* k) { return angle_to_point(k->x, k->z, pred_x(0), pred_z(0)); }
// The ball at frame f lies above the keeper's reach of n.
bool above_reach(const MatchPlayer* k, int f, std::int32_t n) { return pred_y(f) < static_cast<float>(reach_height(k, n)); }
// Multiplying x by the side's sign puts his own goal at negative x, so one test serves both ends.
// There is no rear limit: a point behind the goal line still counts as inside while its z is in
// range.
bool inside_area(float s, float x, float z) { return s * x <= -kAreaX && std::fabs(z) <= kAreaZ; }
bool last_touch_by_keeper(const MatchPlayer* k) { return newest_toucher() == k->id; }
MatchPlayer* opposing_active(const MatchPlayer* k) { return player_if_any(active_player_of_side((k->side ^ 1) & 1)); }
bool challenged(const MatchPlayer*) { return false; }  // we keep no challenged-player record

// Clears both countdowns before the state change so that none carries over, then runs the
// positioning update at once, so the frame on which he gives up still moves him.
void back_to_130(MatchPlayer* k) {
  decision_timer(k) = 0;
  settle_countdown(k) = 0;
  enter_state(k, kActKeeperPosition, kSubEntry);
  keeper_state_130_update(k);
}

// Timers are kept in bytes. Without the clamp a count of 300 would be stored as 44 and run out far
// too early; here it becomes 255.
std::uint8_t frames_u8(std::int32_t n) { return static_cast<std::uint8_t>(std::clamp(n, 0, 255)); }

// The opposing active pair with the nearer of the two first, for the
// opponent queries of the approach choice.
struct NearerOpponentFirst {
  // A reference to the shared global pair, not a copy: the swap is visible to the opponent queries
  // for as long as this object lives.
  ActivePlayerPair& pair;
  bool swapped = false;
  explicit NearerOpponentFirst(const MatchPlayer* k) : pair(g_active_player_pair[(k->side ^ 1) & 1]) {
    const MatchPlayer* a = player_if_any(pair.active);
    const MatchPlayer* b = player_if_any(pair.second);
    if (a && b && dist_sq(k->x, k->z, b->x, b->z) < dist_sq(k->x, k->z, a->x, a->z)) {
      std::swap(pair.active, pair.second);
      swapped = true;
    }
  }
  // Puts the pair back in its old order when the scope ends, early returns included, so code
  // outside the scope never sees the swap.
  ~NearerOpponentFirst() {
    if (swapped) std::swap(pair.active, pair.second);
  }
};

// The speed that takes him to a point v away in a second, at most his top
// speed.
std::int32_t speed_for_distance(const MatchPlayer* k, std::int32_t v) {
  return std::min(static_cast<std::int32_t>(static_cast<float>(v) * sim_rate_factor()), k->top_speed);
}

// The field player's play at the ball: a queued action resumes, else he
// meets the ball with his pad turned toward the opponent.
bool play_as_field_player(MatchPlayer* k) {
  k->return_state = kActFirstTimeKick;
  if (resume_interrupted_action(k)) return true;
  // The pad bits are added before ball_meeting_choice is called, and they are or-ed in, so command
  // bits already set stay set.
  k->command_bits |= angle_to_pad_bits(opponent_bearing_with_lead(k, k->facing, kLeadRangeSq));
  return ball_meeting_choice(k) != 0;
}

// The run toward his target by the approach mode.
void run_by_mode(MatchPlayer* k, std::uint16_t u, std::uint16_t look, std::int32_t v, const KeeperTarget& t) {
  // w is the wanted speed and v the remaining distance. The closer he is, the lower w becomes, so
  // he slows into the target instead of running through it.
  const std::int32_t w = speed_for_distance(k, v);
  switch (approach_mode(k)) {
    case kApproachBall:
      // approach_ball_step is given no target, so the point is written to the ball's work point
      // first.
      g_ball.sim.x = t.x;
      g_ball.sim.z = t.z;
      approach_ball_step(k, w, 1, 0);
      break;
    case kTurningRun: update_locomotion_turning(k, u, look, w, v); break;
    case kPlainRun: update_locomotion(k, u, look, w, v); break;
    case kCloseIn: approach_motion_step(k, u, look, w, v); break;
    case kWalk: walk_toward_point(k, u); break;
    case kWalkTurn:
      if (k->wait_timer == 0 && (gap(look, k->facing) > 32 || gap(u, k->facing) > 32)) {
        walk_toward_point(k, u);
      } else {
        // Set again on each frame spent in this branch. The running timer then keeps him in the
        // walking turn even if an angle opens beyond 32 again.
        k->wait_timer = frames_u8(st(16));
        walk_to_point_turn(k, u, kWalkTurnMotion);
      }
      break;
    // Takes kSprint and also mode values that have no case of their own.
    default: sprint_toward_angle(k, u, look, w, v); break;
  }
}

// Step 6's run (sub-state 1).
void come_out_run(MatchPlayer* k, MatchPlayer* q, KeeperTarget t) {
  const float s = s_of(k);
  t.x = std::clamp(t.x, -kRushTargetX, kRushTargetX);
  // Once he is behind his goal line his target is held near the middle of the goal: a z of 900
  // becomes 683, and -900 becomes -683.
  if (s * k->x < -kGoalLineX) t.z = std::clamp(t.z, -kBehindLineZ, kBehindLineZ);
  const std::uint32_t d = dist_sq(k->x, k->z, t.x, t.z);
  // The kept point is stored as whole numbers, with the fraction cut toward zero. It must be
  // written before keeper_rush_contact, which reads it back instead of taking the target as an
  // argument.
  kept_x(k) = static_cast<std::int32_t>(t.x);
  kept_z(k) = static_cast<std::int32_t>(t.z);
  set_target_clamped(k, t.x, t.z);
  if (claim_allowed_of(k) == 0 && owns(k)) {
    enter_state(k, kActFirstTimeTakeOver, kSubEntry);
    return;
  }
  // d is the squared distance to the target. A true result means another action has taken the
  // frame, so nothing after this may move him.
  if (keeper_rush_contact(k, q, d)) return;
  // Reads the target back from the kept point, so the distance and angle below agree with what is
  // stored for later frames.
  t = {fx(kept_x(k)), fx(kept_z(k))};
  k->return_state = 255;
  std::uint16_t look = keeper_look_angle(k);
  // Heights are negative upward, so y below -512 means a ball in the air. When he touched it last
  // and it drifts slowly away from him, he looks along its course.
  if (last_touch_by_keeper(k) && !near_ball_point(k, 319) && ball_speed() <= 4095 && g_ball.m.y < -512.0f)
    look = ball_dir();
  const std::int32_t v = dist_int(k->x, k->z, t.x, t.z);
  const std::uint16_t u = angle_to_point(k->x, k->z, t.x, t.z);
  if (keeper_cover_step(k, q, u, v)) return;
  // A running keeper_timer makes the state update hold on to the kept point while no go-to-target
  // command stands. It grows with the distance, up to st(32): a v of 1280 asks for fr(20).
  if (!owned() && gap(k->facing, guard_angle(k)) > 95) keeper_timer(k) = frames_u8(std::min(fr(v / 64), st(32)));
  // A ball turned across just in front of him: he reaches for it.
  const bool turned_across = std::fabs(t.z) < kPostHalfWidth && gap(ball_dir(), u) <= 48 && v > 128 && v < 256 &&
                             gap(ball_dir(), g_ball.prev_direction) > 47 && gap(look, u) <= 96 && ball_speed() > 2048;
  // The widened distance replaces v from here on. At a true distance of 150 he would fall under
  // the closing-in rule for v < 192 and aim for a low speed; at 512 that rule is passed over and
  // the wanted speed is higher.
  const std::int32_t vr = turned_across ? 512 : v;
  if (ball_within_motion_reach(k, vr, motion_control_factor(k))) {
    // At the ball: the team-mate and the opponent beside it make way.
    make_way_for_keeper(k, active_player_of_side(k->side & 1), 0);
    // He takes the set stance if the opposing active player is within 4096 of him, otherwise the
    // ready one. With no such player q is null and the ready stance is used.
    turn_or_stand(k, look, q && within(k, q->x, q->z, 4096) ? kSetMotion : kReadyMotion);
    return;
  }
  std::uint8_t& mode = approach_mode(k);
  if (decision_timer(k) == 0) {
    // The mode is chosen again when this runs out and is otherwise kept, which stops him from
    // switching his way of running on each frame. The two corrections below still apply between
    // decisions.
    decision_timer(k) = frames_u8(st(8));
    rush_approach_choice(k, vr, look, u, gap(k->facing, u));
    if (mode == kApproachBall && dive_aux(k) == 2 && gap(angle_to_ball(k), ball_dir()) > 95) mode = kPlainRun;
  }
  // While he settles on a ball that has been free for a while, and he already faces and moves
  // straight along his line, the chosen mode is overridden. He closes in when the run is within 71
  // of his guard angle or he is deep, and otherwise runs plainly.
  if (settle_countdown(k) != 0 && k->wait_timer == 0 && !challenged(k) && gap(k->facing, u) <= 8 && mode != kWalk &&
      mode != kWalkTurn && gap(k->move_angle, u) <= 8 && ball_free_frames() > static_cast<float>(st(32))) {
    const bool deep = (owned() || gap(angle_to_ball(k), u) > 16) && s * k->x <= -12057.0f;
    mode = gap(u, guard_angle(k)) <= 71 || deep ? kCloseIn : kPlainRun;
  }
  // Comes last so that it beats the choices above: at speed, with distance left, a sharp change of
  // course and his look off the run, he closes in. Walking is exempt.
  if (mode != kWalk && k->speed > 2048 && vr > 512 && gap(look, u) > 31 && gap(u, previous_move_angle(k)) > 79)
    mode = kCloseIn;
  run_by_mode(k, u, look, vr, t);
}

// Step 7: the body's contact with the ball.
void contact_class_step(MatchPlayer* k) {
  // The state update resets the class to kContactPositioning on each frame, so the hands class
  // lasts one frame unless it is earned again here.
  const bool alert = claim_allowed_of(k) != 0;
  if (!((alert && std::fabs(pred_z(fr(10))) <= 5032.0f) || settle_countdown(k) != 0)) return;
  const std::uint16_t b = ball_dir();
  const bool lined_up = gap(k->facing, b) <= 16 && gap(keeper_look_angle(k), b) <= 16 && gap(k->move_angle, b) <= 16;
  const bool last_at_ball = near_ball_point(k, 128) && last_touch_by_keeper(k);
  if (owns(k) || (alert && (lined_up || last_at_ball))) k->collision_class = kContactHands;
}

}  // namespace

void turn_or_stand(MatchPlayer* p, std::uint16_t b, std::uint16_t stance) {
  reduce_player_speed(p, kStandBraking);
  MotionPlayer* mp = motion_player_of(*p);
  // The stance is set once he has stopped and is not already in a standing motion. Without that
  // test the motion would restart on each call and never play on. Braking and turning go on
  // regardless.
  if (mp && p->speed == 0 && !one_of(mp->motion_id, {kStandMotion, kReadyMotion, kSetMotion, kRestartWalkMotion})) {
    set_motion(mp, stance, 0);
    reblend(p, kStanceBlendFrames);
  }
  p->facing = static_cast<std::uint16_t>(turn_angle_toward_scaled(b, p->facing, kStandTurnStep));
}

bool in_keeper_zone(const MatchPlayer* k) {
  const float s = s_of(k);
  const float bx = g_ball.m.x;
  // Checked first because both zone tests below have no rear limit. With keeper and ball both
  // behind the goal line they could still pass.
  if (s * k->x < -kBehindGoalX && s * bx < -kGoalLineX) return false;
  // Either one is enough: the keeper in the zone, or the ball.
  return (std::fabs(k->z) < kAreaZ && s * k->x <= -kZoneX) || (std::fabs(g_ball.m.z) < kAreaZ && s * bx <= -kZoneX);
}

bool shot_nearing_line(const MatchPlayer* k) {
  return g_ball.state == kBallShot && keeper_shot_alert_of(k) == 0 &&
         (ball_speed() >= kShotNearingSpeed || std::fabs(g_ball.m.x) >= kShotNearingX);
}

bool keeper_box_hold_test(const MatchPlayer* k) {
  // A gap above 80 between the direction to the ball and the ball's course means that it is not
  // running away from him but across or back toward him.
  if (!near_ball_point(k, 1023) || std::fabs(k->x) < kAreaX || gap(angle_to_ball(k), ball_dir()) <= 80) return false;
  // His own movement along x over st(16) frames is added to the ball's points, so the test allows
  // for the ball being carried along with his run.
  const float lead = k->vx * fx(st(16));
  // Both the end of the ball's course and its point a little ahead stay in
  // the area.
  return std::fabs(g_ball.sim.x + lead) >= kAreaX && std::fabs(pred_x(st(8)) + lead) >= kAreaX;
}

bool keeper_rush_contact(MatchPlayer* k, MatchPlayer* o, std::uint32_t d) {
  const float s = s_of(k);
  // Stands before the ownership test, so a ball about to cross between the posts while he is
  // outside his area is tried even when someone has it.
  if (!inside_area(s, k->x, k->z) && s * pred_x(st(16)) < -kGoalLineX && std::fabs(pred_z(st(16))) < kPostHalfWidth &&
      try_start_receive_action(k, angle_to_ball(k)))
    return true;
  if (owned()) return false;
  const float ahead = fx(st(16));
  // Taking his coming movement off the point is the same as moving him forward: the test asks
  // whether in st(16) frames he will be within 384 of a target outside his area.
  if (!inside_area(s, fx(kept_x(k)), fx(kept_z(k))) &&
      within(k, fx(kept_x(k)) - k->vx * ahead, fx(kept_z(k)) - k->vz * ahead, 384))
    return play_as_field_player(k);
  const bool alert = claim_allowed_of(k) != 0;
  const bool hold = keeper_box_hold_test(k);
  if (alert && !hold && std::fabs(pred_x(st(8))) >= kAreaX) return false;
  if (settle_countdown(k) != 0) return false;
  if (!near_ball_point(k, 1023)) return false;
  const bool opponent_near = o && within(k, o->x, o->z, 2047);
  if (!opponent_near && inside_area(s, k->x, k->z) && !hold) return false;
  const float lead = fx(st(32));
  if (alert && inside_area(s, pred_x(fr(16)) + k->vx * lead, pred_z(fr(16)) + k->vz * lead)) return false;
  // Within 512 of the target he plays without comparing arrival times; the race and facing tests
  // below matter from there outward.
  if (d < sq(512)) return play_as_field_player(k);
  const std::int32_t ik = player_intercept_frame(k);
  // Without an opponent the rival time is put 1000 frames behind his own, which fails the
  // closeness test below: at a distance of 600 he does not rush when nobody is contesting the
  // ball.
  const std::int32_t io = o ? player_intercept_frame(o) : ik + 1000;
  bool ok = true;
  if (d <= sq(768)) ok = io - ik <= 2 * st(3);
  // With no controller and the ball soon at or beyond the area's edge, this result replaces the
  // race test above. He holds back if he is in his area, the hold test fails and no opponent is
  // within 512 of the ball's path.
  if (g_ball_play.ball_controller == 0 && std::fabs(pred_x(st(8))) - kAreaX <= 256.0f) {
    const bool gap_far = !o || opponent_gap_to_ball_path(k, st(8)) >= sq(512);
    ok = !(!hold && std::fabs(k->z) <= kAreaZ && s * k->x <= -kAreaX && gap_far);
  }
  // The order counts: when he may not claim the ball, the verdicts above are dropped, but the
  // facing test that follows can still refuse.
  if (!alert) ok = true;
  if (gap(k->facing, keeper_look_angle(k)) > 40) ok = false;
  if ((owned() && own_side_touched_last(k)) || !ok) return false;
  const float bx = std::fabs(pred_x(fr(16)));
  if (!alert && owned() && pred_y(fr(16)) >= static_cast<float>(reach_height(k, 96)) && (bx <= 9209.0f || bx > kAreaZ) &&
      std::abs(io - ik) <= 2 * st(5)) {
    // The challenge of the attacker on the ball.
    enter_state(k, kActFirstTimePlay, kSubEntry);
    return true;
  }
  return play_as_field_player(k);
}

// An ordered list of rules in which the first match decides. A plain return keeps the present
// mode, so moving a rule changes the outcome for the cases it shares with its neighbours. v is the
// distance left and gf the gap between his facing and the run.
void rush_approach_choice(MatchPlayer* k, std::int32_t v, std::uint16_t look, std::uint16_t u, std::uint32_t gf) {
  std::uint8_t& mode = approach_mode(k);
  // Shifts the speed thresholds below: at p = 100, 4352 - 12 * p is 3152, so a keeper with a
  // higher value passes them at a lower speed.
  const std::int32_t p = k->speed_cap;
  const std::int32_t w = hold_frames(k);
  const int f = fr(18) + fr(4);
  const float s = s_of(k);
  const KeeperTarget t{fx(kept_x(k)), fx(kept_z(k))};
  // The largest value stands for no opponent, so tests for a distant opponent pass and tests for a
  // close one fail without a null check.
  std::uint32_t d_o = 0xffffffffu, g_o = 0xffffffffu;
  {
    const NearerOpponentFirst nearer(k);
    if (const MatchPlayer* o = player_if_any(nearer.pair.active)) {
      d_o = dist_sq(k->x, k->z, o->x, o->z);
      g_o = opponent_gap_to_ball_path(k, f);
    }
  }
  const std::uint32_t glu = gap(look, u);
  const std::uint16_t bd = ball_dir();
  const std::uint16_t kb = angle_to_ball(k);
  const std::uint32_t kb_sq = dist_sq(k->x, k->z, pred_x(0), pred_z(0));
  const float since = ball_free_frames();
  const std::int32_t top = k->top_speed;
  const auto set = [&](std::uint8_t m) { mode = m; };
  // Rule 1 reads the ball's hold mark, which we do not keep.
  if ((owns(k) && near_ball_point(k, 384)) || get_game_state(1) == kSituationOffside) return set(kPlainRun);
  if (own_side_touched_last(k) && settle_countdown(k) != 0 && k->wait_timer == 0 && v < 2048 && d_o > sq(4096) &&
      static_cast<std::uint32_t>(v) < kb_sq)
    return set(kWalk);
  // With the ball owned, he goes for it when he is nearer to it than its owner, or when his look
  // is at least 32 off the direction to that owner.
  if (dive_aux(k) == 0 && owned()) {
    const MatchPlayer& owner = player_by_id(g_ball_play.ball_owner);
    const std::uint32_t owner_sq = dist_sq(owner.x, owner.z, pred_x(0), pred_z(0));
    if (kb_sq < owner_sq || gap(look, angle_to_point(k->x, k->z, owner.x, owner.z)) >= 32) return set(kApproachBall);
  }
  if (mode == kApproachBall && v < 1024 && (v > 512 || (v > 256 && s * t.x < -9369.0f)) && d_o < sq(1280) && glu <= 22 &&
      (above_reach(k, f, 600) || !within(k, pred_x(f), pred_z(f), 384)))
    return;
  if (mode == kSprint && gap(k->facing, bd) > 112 && within(k, pred_x(f), pred_z(f), 640) && gap(k->move_angle, bd) <= 32) {
    const std::int32_t travel = std::max(ball_speed(), 1);
    // The floor of 1 keeps the division below from dividing by zero when the ball is still.
    const std::int64_t over = std::max<std::int64_t>(0, dist_int(k->x, k->z, t.x, t.z) - 640);
    // Weighs the distance beyond 640 against the ball's speed. With 1000 over, 60 frames a second
    // and a ball speed of 100 this gives 2560; at p = 100 the limit is 4688, so the sprint goes
    // on.
    if (over * g_sim_rate.sim_fps * 256 / 60 / travel < 5888 - 12 * p) return set(kSprint);
  }
  if (s * t.x <= -kGoalLineX && keeper_team_ball_test(k)) return set(kApproachBall);
  // The set-piece kick exception reads the last play's kind, which we do
  // not keep: the rule always applies.
  if (v >= 192 && (k->speed < 1024 || v < static_cast<std::int32_t>(2 * gf) + 32 ||
                   (v < 320 && k->speed < 4352 - 12 * p) || (v < 256 && mode == kCloseIn)))
    return set(kCloseIn);
  if (v < 192) {
    // Already fast and looking along his run, he keeps his mode over the last stretch. At p = 100
    // that takes a speed above 4944.
    if (k->speed > (512 - p) * 12 && gap(look, u) <= 16) return;
    return set(kCloseIn);
  }
  if (shot_nearing_line(k)) return set(kCloseIn);
  if (!owned() && v < 768) {
    if (glu > 40 && since <= static_cast<float>(st(12))) return set(kCloseIn);
    if (v < 576 && d_o > sq(1280) && gap(look, bd) >= 64 && mode == kCloseIn) return;
    if (!above_reach(k, f, 358) || keeper_box_hold_test(k) || (glu > 32 && v < 512) || glu < 24) return set(kCloseIn);
    if (mode == kSprint) return;
    return set(kPlainRun);
  }
  if (g_ball.m.y < static_cast<float>(reach_height(k, 480)) && w < 4352 - 12 * p && keeper_shot_alert_of(k) != 0 &&
      near_ball_point(k, 768) && gap(look, bd) >= 80 && gap(k->facing, look) <= 32)
    return set(kCloseIn);
  bool to_21 = false;
  // The window after the ball comes free shrinks as the grade rises: fr(20) at grade 2, fr(17) at
  // grade 5. Inside it, or within 1024 of the target, a keeper who is not in kApproachBall goes on
  // to the later rules.
  if (mode != kApproachBall && (v <= 1024 || since <= static_cast<float>(fr(22 - ability_grade(k))))) {
    to_21 = false;  // rule 14 on
  } else {
    to_21 = v > 1536 || gap(u, bd) <= 32 || glu <= 32;
  }
  // This block ends in a return on each path, so the rules after it are reached when to_21 is
  // false.
  if (to_21) {
    if (v > 512 && k->speed > 4352 && w > top && gap(u, k->move_angle) <= 32 && mode == kApproachBall) return;
    if (gap(look, bd) >= 64 && (w < (448 - p) * 12 || (v < 1536 && owned() && w < top + 512 && glu < 32) ||
                                (v < 1024 && w > top + 2048)))
      return set(ball_speed() < 5120 && v < 384 ? kCloseIn : kSprint);
    if (w > top + 3072 && v > 768 && dive_aux(k) != 4 && gap(k->facing, bd) >= 80 && gap(kb, bd) >= 80 &&
        (std::abs(static_cast<std::int32_t>(t.x)) <= std::abs(static_cast<std::int32_t>(k->x)) ||
         keeper_shot_alert_of(k) == 0))
      return set(kCloseIn);
    if (gap(kb, bd) >= 64 && challenged(k) && v < 768) return set(player_at_top_speed(k) ? kCloseIn : kSprint);
    if (v < 1024 && near_ball_point(k, 3072) && owned() && gap(u, kb) >= 96) return set(kSprint);
    if (gap(kb, bd) <= 32 || w >= (384 - p) * 12 || v >= 1024 || g_o <= sq(1024)) return set(kApproachBall);
    return set(ball_speed() >= 5120 || v >= 384 ? kSprint : kCloseIn);
  }
  if (challenged(k) && v < 768 && mode != kCloseIn)
    return set(d_o >= sq(896) || pred_y(fr(12)) < static_cast<float>(reach_height(k, 648)) ? kCloseIn : kSprint);
  // The ball runs away from him along his own line, so this is a straight chase: a plain run when
  // he needs speed over a long way, otherwise a sprint.
  if (gap(u, bd) <= 16 && gap(kb, bd) <= 16) return set(w > 5888 - 12 * p && v > 1024 ? kPlainRun : kSprint);
  if (since > static_cast<float>(st(32)) || mode == kApproachBall) {
    if (v > 640 && w > (448 - p) * 12) {
      if (gap(k->facing, u) <= 56) return set(kApproachBall);
      if (!owned() && gap(guard_angle(k), bd) <= 64 && above_reach(k, f, 600)) return set(kApproachBall);
    }
  }
  if (owned() && other_side_touched_last(k) && gap(u, bd) <= 32 && ball_speed() > 6400 - 12 * p && v > 256)
    return set(kApproachBall);
  // The shared last resort: a plain run when far and not yet fast, else a sprint already begun
  // goes on, else distance and look angle decide between closing in and sprinting.
  const auto rule_20 = [&] {
    if (v >= 512 && k->speed <= 6400 - 12 * p && ((mode != kCloseIn && mode != kSprint) || v >= 1024))
      return set(kPlainRun);
    if (mode == kSprint) return set(kSprint);
    return set(v <= 384 || glu < 96 ? kCloseIn : kSprint);
  };
  if (v < 384 && !owned()) {
    if (ball_speed() > 12288 && gap(kb, bd) >= 112) return set(kCloseIn);
    return rule_20();
  }
  if (owned()) {
    if (g_ball_play.out_of_possession[k->team & 1] != 0 && glu <= 32)
      return set(near_ball_point(k, 1536) ? kPlainRun : kApproachBall);
    return;
  }
  rule_20();
}

void keeper_state_157_update(MatchPlayer* k) {
  // Head-look mode 1: the look angle is the computer step's.
  if (k->role != kKeeperRole || !is_keeper_id(k->id)) {
    enter_state(k, kActMoveToTarget, kSubEntry);
    return;
  }
  if (decision_timer(k) != 0) --decision_timer(k);
  // Read before the countdown drops, so the frame that takes it from 1 to 0 still counts as
  // settling here. Later helpers read the field itself and already see 0.
  const bool settling = settle_countdown(k) != 0;
  if (settling) --settle_countdown(k);
  const float s = s_of(k);
  const std::int32_t p = k->speed_cap;
  if (settling && k->speed > 6400 - 12 * p && keeper_shot_alert_of(k) == 0 && s * pred_x(st(20)) < -kGoalLineX) {
    // The ball runs behind his goal line: he lets it go.
    settle_countdown(k) = frames_u8(fr(128));
    enter_state(k, kActEaseOff, kSubEntry);
    return;
  }
  if (k->control_kind == 0 && keeper_pad_driven(k)) {
    enter_state(k, kActKeeperPosition, kSubEntry);
    keeper_state_130_update(k);
    return;
  }
  change_player_stamina(k, kRunStamina);
  k->collision_class = kContactPositioning;
  k->return_state = 255;
  position_phase(k) = 0;
  MatchPlayer* q = opposing_active(k);
  const bool commanded = (k->command_bits & kGoToTarget) != 0;
  // Without the command his positioning target stands in the ball's work
  // point, as in his resting state.
  if (!commanded) keeper_move_step(k, keeper_step_out_distance(k), 0);
  KeeperTarget t{g_ball.sim.x, g_ball.sim.z};
  const std::uint16_t m = motion_of(k);
  const std::uint8_t situation = get_game_state(1);
  const bool stepping = m == kCrossStepMotion || m == kShuffleMotion;
  if (!stepping && !((situation == kSituationOpenPlay || situation == kSituationOffside) && commanded)) {
    // Without a command in open play or offside, and outside the two step motions, he has no
    // reason to stay out once the ball is beyond this range.
    if (!near_ball_point(k, kFarFromBall)) return back_to_130(k);
    if (keeper_timer(k) == 0) {
      const std::uint32_t d = dist_sq(k->x, k->z, t.x, t.z);
      if (d <= sq(256) || owned() || ball_free_frames() > static_cast<float>(st(24))) {
        // Near the target he returns to positioning at once. Otherwise he returns on frames
        // divisible by 8 and heads for the kept point in between.
        if (d < sq(192) || g_match_frame.frame_counter % 8 == 0) return back_to_130(k);
        t = {fx(kept_x(k)), fx(kept_z(k))};
      }
    } else {
      t = {fx(kept_x(k)), fx(kept_z(k))};
    }
  }
  switch (k->sub_state) {
    case kRunEntry:
      k->y = 0.0f;
      if (!owned() && dive_aux(k) != 2) {
        kept_x(k) = static_cast<std::int32_t>(t.x);
        kept_z(k) = static_cast<std::int32_t>(t.z);
      }
      k->vy = 0.0f;
      // Zero makes the run choose an approach mode on this same frame, since the entry falls
      // through into it.
      decision_timer(k) = 0;
      k->sub_state = kRun;
      [[fallthrough]];
    case kRun:
      come_out_run(k, q, t);
      // Stored after the run so that the next frame can compare its course with this one and
      // notice a sharp turn.
      set_previous_move_angle(k, k->move_angle);
      break;
    default:
      keeper_side_step_update(k);
      break;
  }
  // The run may have put him into another state, whose contact class must not be overwritten here.
  if (k->action_state == kActKeeperComeOut) contact_class_step(k);
}
