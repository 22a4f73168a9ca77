// The air mode of the computer's active player. Each frame:
//
//   1. Nothing for a low-skill side out of possession, outside open play,
//      while a motion start holds him, or in the kick states 4, 5, 6, 8, 9
//      and 10 (not even the escape direction).
//   2. Step 0 picks the planner by where he stands: plan_aerial_meeting (step
//      7) high up the pitch, plan_ball_approach (step 1) otherwise.
//   3. The step runs; the planners' answers move the step on and press the
//      pad's buttons (see the step list in aerial_plans.h).
//   4. The common ending: back to step 0 (held 8 sf) when he has gone into
//      the off-ball move, then the escape direction on the pad unless a kick
//      press is pending.
//
// Both planners first put a player who is not chasing the ball yet into the
// run to the predicted ball point (state 27), then pass the same gates:
// enough frames since the touch, the ball not landing behind his own goal
// line high, and a fresh view of where he meets the ball (m, its frame).
//
// Heights are negative upward. Rk := -((h + 148) x k / 183) are his raised
// reach heights (h his height field), D the height at which he aims for the
// ball's drop point. The guide direction the tests compare with is the one
// his record keeps: the direction his side attacks in, set at the kick-off.
#include "match/ai/decisions/aerial_plans.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/ai/decisions/challenge_decisions.h"
#include "match/actions/contest/contest_fields.h"
#include "match/actions/receive/contest_point.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/squared_distance.h"
#include "match/ai/decisions/attack_task_calls.h"
#include "match/ai/decisions/zone_grid.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/motion/dribble_directions.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/movement_routines.h"
#include "match/motion/sectors_and_lanes.h"

using namespace action_local;

namespace {

// The virtual pad.
constexpr std::uint32_t kRunAtBallButton = 0x200;
constexpr std::uint32_t kComputerPressMark = 0x40000;
constexpr std::uint32_t kKickPress = 0x8000;
constexpr std::uint32_t kContestPress = 0x4000;

constexpr std::uint8_t kComputerKind = 1;
constexpr int kSkillUnknownKind = 5;
constexpr int kAirSkill = 3;
constexpr std::uint8_t kChaseToPoint = 2;
constexpr std::uint16_t kMeetMotionFront = 272;
constexpr std::uint16_t kMeetMotionBack = 689;
constexpr std::uint16_t kStumbleMotion = 569;

// The steps.
enum : std::uint8_t {
  kStepChoose = 0,
  kStepApproach = 1,
  kStepWatchChase = 2,
  kStepClearPressed = 4,
  kStepKickPressed = 5,
  kStepContest = 6,
  kStepPlan = 7,
  kStepMeetChoice = 8,
  kStepMeetFront = 9,
  kStepMeetBack = 10,
  kStepFollowDrop = 12,
};

// A player not run by the computer counts as 5, above kAirSkill, so he gets the patient branches
// of the skilled.
std::int32_t skill_of(const MatchPlayer* p) { return p->control_kind == kComputerKind ? match_level() : kSkillUnknownKind; }
bool in_possession(const MatchPlayer* p) { return g_ball_play.out_of_possession[p->team & 1] == 0; }
// The raw flag is compared with 1 while in_possession asks for 0, so the two are opposites only as
// long as the flag holds nothing else. It is indexed by team, unlike the tables indexed by side.
std::uint8_t possession_flag(const MatchPlayer* p) { return g_ball_play.out_of_possession[p->team & 1]; }
float sgn(const MatchPlayer* p) { return side_sign_of(p); }
bool open_way(const MatchPlayer* p) { return g_rule_event.open_lane[p->side & 1] != 0; }

// The squad fields of the plans.
std::int32_t height_field(const MatchPlayer* p) { return static_cast<std::int32_t>((squad_word(p, 120) >> 14) & 0x3fu); }
std::int32_t flag_f(const MatchPlayer* p) { return static_cast<std::int32_t>((squad_word(p, 112) >> 23) & 1u); }
// The word counts in steps of four bytes from offset 84, so word 6 is read at 108.
std::int32_t pct(const MatchPlayer* p, int word, int bit, int base) { return meeting_fields::pct(p, 84 + 4 * word, bit, base); }
std::int32_t r67(const MatchPlayer* p) { return pct(p, 6, 7, 40); }
std::int32_t r60(const MatchPlayer* p) { return pct(p, 6, 0, 40); }
std::int32_t r47(const MatchPlayer* p) { return pct(p, 4, 7, 30); }
std::int32_t r40(const MatchPlayer* p) { return pct(p, 4, 0, 30); }
// The minus sign turns a reach into a height above ground, since up is negative. A ball is above
// his reach when its y is smaller than this.
float reach_k(const MatchPlayer* p, std::int32_t k) { return static_cast<float>(scale_by_ability(p, -k)); }
// The drop-point height D.
float drop_height(const MatchPlayer* p) {
  // With a percentage of 80 and a height field of 32: 40 + 32 + 148 = 220, times 2.56, gives -563.
  return static_cast<float>(
      static_cast<std::int32_t>(-static_cast<float>(pct(p, 5, 14, 50) / 2 + height_field(p) + 148) * 2.56f));
}

// An id outside 1 to 22 is replaced by kNoPlayer, so callers get a reference in either case and
// need no null check.
MatchPlayer& opposing_active_of(const MatchPlayer* p) {
  const std::uint8_t id = opposing_active_id(p);
  return player_by_id(id >= 1 && id <= 22 ? id : kNoPlayer);
}
std::uint32_t off(std::uint16_t a, std::uint16_t b) { return angle_distance(a, b); }
bool opp_within(const MatchPlayer* p, float d) { return nearest_opponent_within(p, d); }
// Squares in 64 bits and clamps, because 65536 squared would wrap to 0 in 32 bits.
std::uint32_t sqd(std::int64_t d) { return static_cast<std::uint32_t>(std::min<std::int64_t>(d * d, 0xffffffffLL)); }

// The landing point (the ball's position when none is set).
float landing_x() {
  return g_ball_play.landing_point_x == kNoPoint ? g_ball.m.x : static_cast<float>(g_ball_play.landing_point_x);
}
// The x coordinate alone tells whether a landing point is set, so z is tested through x as well.
float landing_z() {
  return g_ball_play.landing_point_x == kNoPoint ? g_ball.m.z : static_cast<float>(g_ball_play.landing_point_z);
}
// Cut to whole units before it is compared.
float dist_to(const MatchPlayer& q, float x, float z) {
  return static_cast<float>(static_cast<std::int32_t>(std::sqrt(static_cast<float>(squared_distance(q.x, q.z, x, z)))));
}
float offside_line(const MatchPlayer* p) { return g_team_positions.lines.offside_x[p->side & 1]; }
float front_line(const MatchPlayer* p) { return g_team_positions.lines.front_x[p->side & 1]; }
bool in_air_states(const MatchPlayer& q) {
  const std::uint8_t s = q.action_state;
  // The range test relies on the order of the action codes: a code placed between kActJumpPlay and
  // kActVolleyClear would count as an air action.
  return s == kActDivingHeader || s == kActAirShot || (s >= kActJumpPlay && s <= kActVolleyClear);
}
// Only adds bits. Directions already on the pad in this frame stay there.
void press_toward(MatchPlayer* p, float x, float z) {
  p->command_bits |= kRunAtBallButton;
  p->command_bits |= angle_to_pad_bits(angle_to_point(p->x, p->z, x, z));
}
void into_chase(MatchPlayer* p) {
  enter_state(p, kActRunToBall, kSubEntry);
  meeting_fields::run_to_ball_entry(p) = kChaseToPoint;
}

// The chase entry: -1 to go on with the gates, else the planner's answer (0).
int chase_entry(MatchPlayer* p, bool meeting) {
  // Starting the run answers kPlanNothing, not -1, so the gates are first tried on a later frame,
  // once he is in the run.
  switch (p->action_state) {
    case kActCloseDown:
      // An assignment, not an OR: whatever was on the pad before is dropped.
      p->command_bits = kComputerPressMark;
      if (meeting && p->chase_timer != 0) return kPlanNothing;
      if (race_to_ball_point(p) != 0) return kPlanNothing;
      [[fallthrough]];
    case kActStand:
    case kActRunWithBall:
    case kActRunAtSpeed:
    case kActMoveToTarget:
    case kActBallHunt:
    case kActRunInAfterKick:
    case kActCover:
      if (near_own_ball(p)) return kPlanNothing;
      // For the approach plan only the side's active player starts the run; the meeting plan sends
      // whoever asks.
      if (meeting || active_player_of_side(p->side & 1) == p->id) into_chase(p);
      return kPlanNothing;
    case kActRunToBall:
      return -1;
    case kActReceivePass:
      return meeting ? -1 : kPlanNothing;
    default:
      return kPlanNothing;
  }
}

// The gates; s is 0 for the meeting plan. True to go on; m is then the
// meeting frame of his view.
bool pass_gates(MatchPlayer* p, std::int32_t s, std::int32_t* m) {
  // 1.
  if (p->action_state == kActRunToBall && p->sub_state != kSubEntry && p->own_goal_dist_sq > 0x1000000u &&
      p->own_goal_run_flag != 0)
    return false;
  // 2.
  const float clock = ball_free_frames();
  // A higher level waits less after the touch. At s = 4 the 16 here becomes 8, and below 32
  // becomes 24, 24 becomes 16 and 96 becomes 56. The meeting plan passes 0 and waits the full
  // time.
  if (!(clock > static_cast<float>(st(16 - 2 * s)))) return false;
  if (g_ball.state == kBallDeflected && !(clock > static_cast<float>(st(32 - 2 * s)))) return false;
  // 3.
  if (!in_possession(p)) {
    if (!(clock > static_cast<float>(st(24 - 2 * s)))) return false;
  } else if (g_ball.state == kBallShot) {
    if (!(clock > static_cast<float>(fr(96 - 10 * s)))) return false;
  } else if (g_ball.state == kBallThrownIn) {
    // A throw-in is left alone in his own half. Wide of the box it is taken up only if it is lower
    // than 160 and has little vertical speed.
    if (sgn(p) * p->x < 0.0f) return false;
    if (std::fabs(p->z) > kBoxHalfWidth && !(pred_y(0) > -160.0f && std::fabs(g_ball.m.vertical_speed) < 3760.0f))
      return false;
  }
  // 4. A ball dropping behind his own goal line high is left alone.
  if (possession_flag(p) == 1) {
    float h = reach_k(p, 544);
    // Adding lowers the height, as up is negative: a helper is judged at a point 48 below the
    // active player's.
    if (active_player_of_side(p->side & 1) != p->id) h += 48.0f;
    g_bone_world_position.y = h;
    // The test below reads this prediction's result from g_ball.sim.
    predict_ball_path(h, 0);
    if (sgn(p) * g_ball.sim.x <= -kGoalLineX && g_ball.sim.y <= -768.0f) return false;
  }
  // 5.
  if (!load_player_ball_view(p, p)) return false;
  *m = g_ball.target_frame;
  // 6.
  if (g_ball.state != kBallPassedIntoBox) {
    // A started contest is recognised by the changed action state. The plan then ends, since he is
    // already committed to another action.
    const std::uint8_t before = p->action_state;
    try_start_ball_contest(p, 0);
    if (p->action_state != before) {
      p->command_bits = kComputerPressMark;
      return false;
    }
  }
  return true;
}

// The contest tests shared by the contest and the header contest: a ball
// coming down to his reach soon, or the opponent already going up near the
// drop.
bool contest_tests_hold(const MatchPlayer* p) {
  // The ball must not be rising fast, and in st(20) frames it may be at most 128 above his reach.
  // With a reach of -544 the limit is -672: a ball at -600 passes, one at -700 does not.
  if (g_ball.m.vertical_speed >= -1000.0f && pred_y(st(20)) >= -128.0f + reach_k(p, 544)) return true;
  const MatchPlayer& o = opposing_active_of(p);
  // 0x90000 is 768 squared. Without a landing point this test fails rather than measuring to the
  // ball.
  return in_air_states(o) && g_ball_play.landing_point_x != kNoPoint &&
         squared_distance(o.x, o.z, landing_x(), landing_z()) < 0x90000u;
}
void start_contest(MatchPlayer* p) {
  p->aerial_step = kStepContest;
  p->receiver = 0;
  p->new_press_bits |= kContestPress;
}

// A skilled player goes to the drop point if the opponent is within 768 of it and, seen from
// there, stands less than 90 degrees off the ball's side. Otherwise he runs in the escape
// direction.
void default_answer(MatchPlayer* p) {
  if (skill_of(p) >= kAirSkill && g_ball_play.landing_point_x != kNoPoint) {
    const MatchPlayer& o = opposing_active_of(p);
    const float lx = landing_x(), lz = landing_z();
    if (squared_distance(o.x, o.z, lx, lz) < 0x90000u &&
        off(angle_to_point(lx, lz, o.x, o.z), angle_to_point(lx, lz, g_ball.m.x, g_ball.m.z)) < 0x4000) {
      aim_at_ball_drop_point(p, drop_height(p), true);
      return;
    }
  }
  p->command_bits |= angle_to_pad_bits(choose_escape_direction(p));
}

// Below kAirSkill he goes up at once. From kAirSkill on he runs to the drop point until the
// contest tests hold. During the hold he does nothing here, which keeps a finished contest from
// restarting immediately.
void contest_answer(MatchPlayer* p) {
  if (p->attack_mode_hold != 0) return;
  if (skill_of(p) < kAirSkill || contest_tests_hold(p))
    start_contest(p);
  else
    aim_at_ball_drop_point(p, drop_height(p), true);
}

void header_contest_answer(MatchPlayer* p) {
  if (p->attack_mode_hold != 0) return;
  // Looking more than 112 degrees away from the ball at speed, he could not get round in time for
  // a header.
  if (off(p->facing, p->ball_angle) >= 0x5000 && p->speed > pace_limit(p, 4352)) return;
  if (motion_of(p) == kStumbleMotion) return;
  if (skill_of(p) >= kAirSkill && !contest_tests_hold(p)) {
    aim_at_ball_drop_point(p, drop_height(p), true);
    return;
  }
  // The ball must still be above his reach for 144, or there is nothing to jump for. Then it must
  // also be higher than 256 or have a vertical speed of at least 1504, so a low, slow ball is not
  // contested.
  if (!(pred_y(st(0)) < reach_k(p, 144))) return;
  if (pred_y(0) < -256.0f || std::fabs(g_ball.m.vertical_speed) >= 1504.0f) start_contest(p);
}

// The first predicted frame (within the path) whose ball is lower than h
// (height above h); n when none.
int first_frame_lower_than(float h) {
  // With no such frame the result equals the path length, so callers must compare it with the
  // length before using it as an index.
  const int n = prediction_length();
  for (int i = 0; i < n; ++i)
    if (pred_y(i) > h) return i;
  return n;
}

// Steps 9 and 10: the meeting motions. True when the frame ends there.
bool meet_front(MatchPlayer* p) {
  // The contact point is left in g_bone_world_position. It is copied right away because that
  // global is shared with other calls.
  motion_contact_point(p, kMeetMotionFront, 0, p->ball_angle, static_cast<std::uint8_t>(preferred_foot(p)));
  const float cx = g_bone_world_position.x, cy = g_bone_world_position.y, cz = g_bone_world_position.z;
  const int n = prediction_length();
  int j = 0;
  while (j < n && !(pred_y(j) > cy)) ++j;
  // j is the first frame in which the ball is below the contact height. If there is none, the
  // ball's present position is used and j stays n.
  const float px = j < n ? pred_x(j) : g_ball.m.x, pz = j < n ? pred_z(j) : g_ball.m.z;
  // This reduces to p->x + (px - cx) / 3: a gap of 300 moves the target only 100 along x, while z
  // takes the full correction.
  p->target_x = ((p->x - cx + px) + 2.0f * p->x) / 3.0f;
  p->target_z = p->z - cz + pz;
  // The ball arrives within the lead time: press the kick and end the frame, so no run direction
  // is added.
  if (j <= st(16) + 1) {
    p->new_press_bits = kKickPress;
    p->kick_kind = 0;
    return true;
  }
  if (j <= st(16) + st(10)) {
    // q narrows the lane that has to be free: with r67 at 80 and the flag set it is 10 + 8 = 18,
    // which leaves 32 - 18 = 14. A lucky draw raises q to 24 and leaves 8.
    std::int32_t q = r67(p) / 8 + 8 * flag_f(p);
    if (match_random_below(100) < find_set_piece_role(p, 14)) q = 24;
    if ((std::fabs(p->z) < 4392.0f && sgn(p) * p->x > kBoxLineX) || opp_within(p, 512.0f) ||
        !lane_is_clear(p, p->ball_angle, static_cast<std::uint32_t>(std::max(0, 32 - q)), 0x100000u))
      p->aerial_step = kStepKickPressed;
  }
  // Within 64 units (0x1000 is 64 squared) he counts as being there and gets no run press.
  if (squared_distance(p->x, p->z, p->target_x, p->target_z) > 0x1000u) press_toward(p, p->target_x, p->target_z);
  return false;
}

// Works like meet_front but with his back to the goal, and the target takes the whole correction
// in x too. The step stays the same after the kick press, so the press can be repeated.
void meet_back(MatchPlayer* p) {
  motion_contact_point(p, kMeetMotionBack, 0, static_cast<std::uint16_t>(p->goal_angle + 0x8000),
                       static_cast<std::uint8_t>(preferred_foot(p)));
  const float cx = g_bone_world_position.x, cy = g_bone_world_position.y, cz = g_bone_world_position.z;
  const int n = prediction_length();
  int j = 0;
  while (j < n && !(pred_y(j) > cy)) ++j;
  const float px = j < n ? pred_x(j) : g_ball.m.x, pz = j < n ? pred_z(j) : g_ball.m.z;
  const float tx = p->x - cx + px, tz = p->z - cz + pz;
  if (dist_sq_int(tx, tz, p->x, p->z) > 4096u) press_toward(p, tx, tz);
  p->target_x = tx;
  p->target_z = tz;
  if (j <= st(16) + 1) {
    p->new_press_bits = kKickPress;
    p->kick_kind = 0;
  }
}

void follow_drop(MatchPlayer* p) {
  aim_at_ball_drop_point(p, -128.0f, false);
  // He waits 320 short of the landing point, on his own goal's side, so that the ball comes down
  // in front of him.
  const float tx = landing_x() - 320.0f * sgn(p), tz = landing_z();
  const std::uint32_t to_t = squared_distance(p->x, p->z, tx, tz);
  if (to_t > 0x4000u) press_toward(p, tx, tz);
  const int h = prediction_length();
  float ex = tx, ez = tz;
  int w = h;
  // Negative speed means the ball is still rising. He aims at its position st(16) ahead, and w is
  // set to a long wait so that this branch does not lead to an early kick.
  if (g_ball.m.vertical_speed < 0.0f) {
    ex = pred_x(st(16));
    ez = pred_z(st(16));
    w = fr(224);
  } else {
    // For a falling ball, w is the frame in which it drops below 256, the moment the kick is timed
    // for.
    const int i = first_frame_lower_than(-256.0f);
    if (i < h) {
      ex = pred_x(i);
      ez = pred_z(i);
      w = i;
    }
    // If he is within 256 of the spot or the ball while it is still higher than 256, the wait goes
    // back to the whole path: he is in place but too early.
    if ((to_t < 0x10000u || p->ball_dist_sq < 0x10000u) && g_ball.m.y < -256.0f) {
      ex = pred_x(st(16));
      ez = pred_z(st(16));
      w = h;
    }
  }
  // He kicks only when the ball is due and he stands within 256 of the spot.
  if (w <= st(16) + 1 && to_t < 0x10000u) {
    p->new_press_bits = kKickPress;
    p->kick_kind = 0;
  }
  p->target_x = ex;
  p->target_z = ez;
  const MatchPlayer& o = opposing_active_of(p);
  // The ball is above his reach and rising, and the opponent is nearer to it, so the drop is given
  // up and a new plan is made.
  if (pred_y(st(0)) < reach_k(p, 144) && g_ball.m.vertical_speed < 0.0f && p->ball_dist > o.ball_dist)
    p->aerial_step = kStepChoose;
}

// The frames the approach plan adds to the opponent's way for a ball met x
// from the middle: a frame of 60 Hz per `per` units, counted at this rate.
std::int32_t frames_off_the_middle(float x, float per) {
  return static_cast<std::int32_t>(x * sim_rate_factor() / (per * 256.0f));
}

// Step 2: watching the chase. True when the frame ends there.
bool watch_chase(MatchPlayer* p) {
  // The step only makes sense during the run to the ball; once that ends, the next frame chooses
  // again.
  if (p->action_state != kActRunToBall) {
    p->aerial_step = kStepChoose;
    return false;
  }
  const std::int32_t f = flag_f(p);
  // With the flag set and a percentage of 70, near is 5120 + 700 = 5820 units.
  const std::int64_t near = (4 + f) * 1024 + 10 * pct(p, 4, 14, 30);
  // Goes over to following the drop when the way is closed or the goal is within near. The goal
  // must in any case be closer than 6144. The random draws are made only when the flag is not set.
  if ((!open_way(p) || static_cast<std::int64_t>(p->goal_dist_sq) < near * near) &&
      (f != 0 || match_random_chance(r67(p)) || match_random_chance(r40(p))) && p->goal_dist_sq < 0x2400000u &&
      gap(p->goal_angle, p->attack_angle) < 24) {
    p->aerial_step = kStepFollowDrop;
    return false;
  }
  if (g_ball.m.y < -336.0f) meeting_fields::reach_height(p) = scale_by_ability(p, 336);
  // With an open way he heads for the goal. Returning true ends the frame, so the escape direction
  // isn't mixed into the same pad bits.
  if (open_way(p) && !(p->new_press_bits & kKickPress) && direction_sector_value(p->goal_angle) < 60) {
    p->command_bits |= angle_to_pad_bits(p->goal_angle);
    return true;
  }
  return false;
}

}  // namespace

// Decides by comparing frames: n for him, f for the opposing active player. Nothing moves on the
// pad here, apart from what the entry and the gates may write; the answer goes back to
// control_active_player_aerial.
int plan_ball_approach(MatchPlayer* p) {
  if (p->control_kind == 0) return kPlanNothing;
  const int entry = chase_entry(p, false);
  if (entry >= 0) return entry;
  const std::int32_t s = match_level();
  std::int32_t m = 0;
  if (!pass_gates(p, s, &m)) return kPlanNothing;
  const float sg = sgn(p);
  // 1.
  const float lx = landing_x(), lz = landing_z();
  // A higher percentage lets him ignore more landing points: at 80 the radius is 2560 - 720 =
  // 1840.
  if (dist_to(*p, lx, lz) > static_cast<float>(2560 - 9 * pct(p, 0, 23, 20))) return kPlanNothing;
  // 2. Clear it.
  const bool turned_from_guide = off(p->facing, p->attack_angle) > 0x4000;
  // The first case lies at the far end of the pitch, with his back to the attack. In his own box
  // the opponent's distance that counts as pressure shrinks with skill: (24 - 4) x 128 = 2560 at
  // level 4.
  if ((turned_from_guide && std::fabs(g_ball.m.z) < 1003.0f && sg * p->x > 12441.0f) ||
      (in_own_box(p) && std::fabs(p->z) < 2344.0f &&
       opp_within(p, static_cast<float>((24 - g_computer_players.skill_level) * 128))) ||
      wants_clearance(p, g_ball.m.x, g_ball.m.z))
    return kPlanClear;
  // 3. O's frames f and his frames N.
  MatchPlayer& o = opposing_active_of(p);
  std::int32_t n = m, f = 0;
  const float rate = sim_rate_factor();
  const float ax = std::fabs(p->x);
  // Writes the opponent's meeting frame to g_ball.target_frame, the field his own came from; that
  // is why pass_gates copied m out first.
  if (load_player_ball_view(&o, p)) {
    f = g_ball.target_frame;
  } else {
    // With no view of the opponent's meeting point, his frames are estimated as distance over an
    // assumed speed that mixes his present speed with a running pace.
    const float d = dist_to(o, lx, lz);
    const float so = static_cast<float>(o.speed);
    if (play_midpoint_own_half(p) ||
        (play_deep_opp_3008(p) && (g_ball.state == kBallPassed || g_ball.state == kBallPassedIntoBox))) {
      if (ax > kBoxLineX) {
        f = static_cast<std::int32_t>(d * rate / 8832.0f);
        // An opponent within 1024 wins outright: 255 puts n far behind f in the comparisons below.
        if (dist_sq_to_opposing_active(p) < 0x100000u)
          n = 255;
        else
          n += st(12);
      } else if (ax > 6732.5f) {
        // The divisors differ in how much they trust the present speed. An opponent standing still
        // counts as moving at 6336 here, 4224 in the next branch and 2112 in the last one.
        f = static_cast<std::int32_t>(d * rate / ((so + 25344.0f) / 4.0f));
      } else {
        f = static_cast<std::int32_t>(d * rate / ((so + 8448.0f) / 2.0f));
      }
    } else if (in_air_states(o)) {
      f = static_cast<std::int32_t>(d * rate / ((so + 8448.0f) / 2.0f)) + frames_off_the_middle(ax, 2560.0f);
    } else {
      f = static_cast<std::int32_t>(d * rate / ((3.0f * so + 8448.0f) / 4.0f)) + frames_off_the_middle(ax, 1280.0f);
    }
  }
  // 4.
  n += st(8);
  // A cleared ball gives the opponent a small delay on top.
  if (g_ball.state == kBallCleared) f += st(3);
  // 5.
  if (play_deep_opp_3008(p)) return (f < n && st(24) < n && n < fr(40)) ? kPlanContest : kPlanNothing;
  // 6.
  const bool o_first = f < n - st(32) || (f < n - st(24) && f < st(16)) || (f < n - st(16) && f < st(8));
  // Up is negative, so this means higher than 256 above the ground.
  const bool high = g_ball.m.y < -256.0f;
  const bool near_line = std::fabs(p->x - offside_line(p)) < 1536.0f;
  // 7.
  if (!o_first && high && ((f < n && f < st(32)) || (opp_within(p, 1536.0f) && off(p->facing, p->attack_angle) < 0x2000)) &&
      (n < fr(48) || ball_speed() < 0x1000 || off(p->facing, ball_dir()) > 0x4000)) {
    // Deep in his own end and facing away from the attack, he clears instead of going up for the
    // ball.
    if (play_deep_own_3008(p) && turned_from_guide && sg * p->x < -kBoxLineX) return kPlanClear;
    return opp_within(p, 3072.0f) ? kPlanContest : kPlanNothing;
  }
  // 8.
  if (high && f < n + st(10) && (n < st(32) || ball_speed() < 0x1000) && near_line && play_deep_own_3008(p) &&
      opp_within(p, 512.0f) && off(p->facing, p->attack_angle) > 0x6000)
    return kPlanClear;
  // 9.
  if ((o_first || !near_line) && count_players_in_cone(p, p->own_goal_angle, 40, p->own_goal_dist_sq, 2) > 1)
    return kPlanNothing;
  // 10.
  if (st(32) < n && n < fr(48) && f < fr(80) && f < n + st(std::min(8 + 2 * s, 32))) return kPlanClear;
  return kPlanNothing;
}

// The tests run in order and the first that fits gives the answer: distance to the landing point,
// the two volleys, the landing near or away from the goal, and last the contest. Several tests
// draw random numbers, so moving them also changes the draws that follow.
int plan_aerial_meeting(MatchPlayer* p) {
  if (p->control_kind == 0) return kPlanNothing;
  const int entry = chase_entry(p, true);
  if (entry >= 0) return entry;
  std::int32_t m = 0;
  if (!pass_gates(p, 0, &m)) return kPlanNothing;
  const float sg = sgn(p);
  const float lx = landing_x(), lz = landing_z();
  // Despite the name, this is the full distance to the landing point, not a difference in z.
  const float z_dist = dist_to(*p, lx, lz);
  // The way he runs in a frame at this rate.
  const auto speed_frames = static_cast<std::int32_t>(static_cast<float>(p->speed) / sim_rate_factor());
  MatchPlayer& o = opposing_active_of(p);
  const float r384 = reach_k(p, 384);
  // The shot timing.
  const auto shot_timing = [&]() {
    // A ball far off in time is followed and one about to arrive is kicked. In between he follows
    // only if it is above his reach for 384 and the goal is more than 4224 away.
    if (m > fr(64)) return static_cast<int>(kPlanFollowDrop);
    if (m <= st(10)) return static_cast<int>(kPlanLateKick);
    if (g_ball.m.y < r384 && p->goal_dist_sq > 17842176u) return static_cast<int>(kPlanFollowDrop);
    return static_cast<int>(kPlanLateKick);
  };
  // 1. Reach radius.
  std::int32_t rr = 2560;
  const bool near_line = std::fabs(p->x - offside_line(p)) < 2048.0f;
  if (possession_flag(p) != 1) {
    // A percentage of 80 gives a radius of 1840.
    rr = 2560 - 9 * pct(p, 0, 16, 20);
  } else if (play_midpoint_own_half(p)) {
    // Close to the offside line and facing away, the radius is the way he can run by the meeting
    // frame plus 384. Facing forward it is small, 816 at a percentage of 80.
    if (sg * p->x > -kBoxLineX && near_line)
      rr = off(p->facing, p->attack_angle) > 0x4000 ? m * speed_frames + 384 : 1536 - 9 * pct(p, 0, 23, 20);
    else
      rr = 2560 - 9 * pct(p, 0, 23, 20);
  } else {
    // Near the line the percentage counts double: 2560 - 1440 = 1120 at 80, so he leaves more
    // balls alone there.
    rr = near_line ? 2560 - 18 * pct(p, 0, 23, 20) : 2560;
  }
  if (z_dist > static_cast<float>(rr)) return kPlanNothing;
  const std::uint32_t ball_sq = p->ball_dist_sq;
  // 2. Volley across the goal.
  if (off(ball_dir(), p->goal_angle) > 0x5000 && z_dist < 1024.0f && m > fr(48) && off(p->facing, p->goal_angle) < 0x3000 &&
      ball_sq > 0x400000u && p->goal_dist_sq > 0x1000000u && p->goal_dist_sq < 0x6400000u &&
      gap(p->goal_angle, p->attack_angle) < 24) {
    // A draw below n that must be 0 is one chance in n. With r47 and r67 at 90 the chances are one
    // in 3 under late_urge, then one in 20 and one in 10.
    const bool chance = (side_ai(p).late_urge != 0 && match_random_below(33 - r47(p) / 3) == 0) ||
                        match_random_below(50 - r67(p) / 3) == 0 || match_random_below(40 - r47(p) / 3) == 0;
    // The free room must be wider the nearer it is: 8 out to 2048, 32 out to 1536 and 48 out to
    // 1024.
    if (chance && lane_is_clear(p, p->goal_angle, 8, 0x400000u) && lane_is_clear(p, p->goal_angle, 32, 0x240000u) &&
        lane_is_clear(p, p->goal_angle, 48, 0x100000u))
      return shot_timing();
  }
  // 3. Volley toward the goal.
  if (off(p->ball_angle, p->goal_angle) < 0x1c00) {
    bool ok = true;
    // Within 384 of the landing point no run is needed. Further away he has to be moving, and
    // testing the speed first keeps the division from a zero divisor.
    if (z_dist >= 384.0f)
      ok = p->speed != 0 && static_cast<float>(m) > static_cast<float>(static_cast<std::int32_t>(z_dist) / p->speed) /
                                                        sim_rate_factor();
    // The ball must leave him some time, less for a better player: r40 at 80 lowers the 32 to 16.
    ok = ok && m > st(32 - r40(p) / 5) && ball_sq > 0x90000u && p->goal_dist_sq < 0x2400000u &&
         gap(p->goal_angle, p->attack_angle) < 24;
    if (ok) {
      const bool chance = (side_ai(p).late_urge != 0 && match_random_below(33 - r67(p) / 3) == 0) ||
                          match_random_below(35 - r67(p) / 3) == 0 || match_random_below(35 - r40(p) / 3) == 0;
      if (chance && lane_is_clear(p, p->goal_angle, 8, 0x240000u) && lane_is_clear(p, p->goal_angle, 32, 0x190000u) &&
          lane_is_clear(p, p->goal_angle, 48, 0x90000u))
        return shot_timing();
    }
  }
  // 4. Landing evaluation.
  const float gx = sg * kGoalLineX;
  const std::uint32_t g_sq = squared_distance(lx, lz, gx, 0.0f);
  const std::uint16_t land_to_goal = angle_to_point(lx, lz, gx, 0.0f);
  const std::uint32_t ag = off(p->goal_angle, land_to_goal);
  const std::int32_t f = flag_f(p);
  // Compared with a squared distance, so the factors 16 and 64 stand for 4 and 8 times the length.
  // With r47 at 80 the limit is 4416 in possession, and 6784 out of it with the flag clear.
  const std::uint32_t w = in_possession(p) ? sqd(r47(p) + 1024) * 16u : sqd(r47(p) + (6 + f) * 128) * 64u;
  // Fills the pressing pair read on the next line, so it has to come first.
  set_pressing_pair_near_player(p->side & 1, p, 0);
  const std::uint8_t t_id = g_team_positions.pressing_pair[p->side & 1][1];
  // An id of 0 or above 22 means there is no such player, which counts as far; otherwise far
  // starts at 2560.
  const bool t_far = t_id == 0 || t_id > 22 || match_shorthands::dist_sq_to(p, t_id) >= 0x640000u;
  const bool free_header = header_chance_free(p) != 0;
  const int header_choice = free_header ? kPlanMeetingMotion : kPlanKickNow;
  const int late_header_choice = free_header ? kPlanMeetingMotion : kPlanLateKick;
  const std::uint32_t g = dist_sq_to_opposing_active(p);
  // Room needed from opponents, less for a better player: 156 at r60 = 50 and 0 at 99.
  const std::int32_t skill_room = (99 - r60(p)) * 32 / 10;
  if (g_sq < w) {
    // 5. Landing near the goal.
    if (std::fabs(p->z) < 4392.0f && sg * p->x > 8217.0f && std::fabs(lx) > kBoxLineX) {
      bool go_on = true;
      // For a fast ball, he and the ball are both projected st(10) frames ahead. If they would
      // then be 1024 or more apart, the choices in this block are skipped.
      if (ball_speed() >= 0x4000) {
        const int t = st(10);
        go_on = squared_distance(p->x + static_cast<float>(t) * p->vx, p->z + static_cast<float>(t) * p->vz, pred_x(t),
                                 pred_z(t)) < 0x100000u;
      }
      if (go_on) {
        // A low, calm ball with nobody within 768 and a free lane is worth bringing under control
        // rather than heading.
        if (pred_y(0) > -160.0f && std::fabs(g_ball.m.vertical_speed) < 3760.0f && p->goal_dist_sq > 0x510000u &&
            !opp_within(p, 768.0f) && lane_is_clear(p, p->goal_angle, 48, 0x240000u))
          return kPlanWatchChase;
        if (p->goal_dist_sq > 0x900000u && gap(p->goal_angle, p->attack_angle) > 32 && gap(p->goal_angle, p->facing) > 64)
          return kPlanWatchChase;
        // With no second presser near, the header is taken without a draw.
        if (t_far) return header_choice;
        if (ag < 0x1400 && match_random_below(3) != 0 && g < 0x190000u) return header_choice;
      }
    }
    {
      // 6.
      if (ag > 0x2800 || (g_sq >= 0x900000u && gap(ball_dir(), land_to_goal) < 32)) {
        // 7. The ball comes across toward the goal.
        if (p->goal_dist_sq < 0x1000000u && ag <= 0x3400 &&
            match_random_chance(static_cast<std::int32_t>(meeting_fields::ability_pct_a(p)) - static_cast<std::int32_t>(ag >> 8)) &&
            g_ball.m.y < -512.0f)
          return kPlanKickNow;
        // An open run to the goal moves the line from 11033 back to 10009, so he finishes earlier.
        if (sg * p->x > 11033.0f - 1024.0f * (player_has_open_run_to_goal(p) ? 1.0f : 0.0f) && std::fabs(p->z) < 1707.0f)
          return kPlanKickNow;
        if (r67(p) > 50 && player_zone_code(p->id) == 5 && !opp_within(p, static_cast<float>(skill_room + 1024)))
          return kPlanWatchChase;
        // With an open way here, a ball not above 512 is left, and a strong r67 in the middle also
        // waits; otherwise he contests it.
        if (player_zone_code(p->id) == 5 && open_way(p)) {
          if (!(g_ball.m.y < -512.0f)) return kPlanNothing;
          if (r67(p) > 50 && std::fabs(p->z) < 2344.0f) return kPlanNothing;
        }
        return kPlanContest;
      }
      if (in_possession(p) && open_way(p) && !opp_within(p, 1280.0f) && lane_is_clear(p, p->goal_angle, 48, 0x400000u) &&
          dist_sq_to_opposing_keeper(p) > 0x900000u)
        return kPlanWatchChase;
      // With fewer than four runners in the box he kicks from landings up to 2560 from the goal,
      // with more only up to 1536.
      const std::uint32_t q = count_box_runners(p, 0) < 4 ? 2560u : 1536u;
      if (g_computer_players.keeper_pressing[(p->side & 1) ^ 1] != 0 || g_sq < q * q) return kPlanKickNow;
      if (possession_flag(p) == 1) {
        // The opponent distance that gives him time shrinks with r67: from 2560 down to about 1355
        // at 80. The signed 64-bit sum keeps the subtraction from wrapping.
        if (static_cast<std::int64_t>(g) > 0x640000LL - 9LL * (r67(p) / 10) * 0x10000LL) return kPlanWatchChase;
        if (!opp_within(p, static_cast<float>(skill_room + 640)) && lane_is_clear(p, p->attack_angle, 48, 0x400000u))
          return kPlanWatchChase;
        if (ball_toward_attack(p)) {
          // The same idea over a longer range: 3584 shrinks to about 2111 with r67 at 80.
          if (static_cast<std::int64_t>(g) > 0xc40000LL - static_cast<std::int64_t>(r67(p) / 10) * 0x100000LL)
            return late_header_choice;
          if (std::fabs(p->x) > kBoxLineX) return kPlanKickNow;
        }
        if (g < 0x40000u) return kPlanContest;
        if (lane_is_clear(p, p->facing, 48, 0x100000u)) return kPlanNothing;
        return kPlanContest;
      }
      // With r60 at 79 and r67 at 80 the ball may be up to 37 x 128 + 1024 = 5760 away, and the
      // angle ag may reach 8119, just under 45 degrees.
      const std::int64_t qq = (39 - (99 - r60(p)) / 10) * 128 + r67(p) * 128 / 10;
      if (static_cast<std::int64_t>(ball_sq) < qq * qq && g_sq < 0xe10000u && off(p->attack_angle, ball_dir()) >= 0x3000 &&
          static_cast<std::int64_t>(ag) <= 25LL * r60(p) + 6144)
        return late_header_choice;
      // The ball arrives soon, the lane is blocked and the goal is more than 3328 from the
      // landing: now and then he contests it, one time in 10 with r67 at 80.
      if (g_ball.state != kBallThrownIn && std::fabs(p->z) > 939.0f && m < st(12) &&
          !lane_is_clear(p, p->goal_angle, static_cast<std::uint32_t>(std::max(0, 40 - r67(p) / 5)), 0x240000u) &&
          !open_way(p) && g_sq > 0xa90000u && match_random_below(r67(p) / 10 + 2) == 0)
        return kPlanContest;
      const std::int64_t far = pct(p, 5, 14, 50) + 512;
      // The factor 9 stands for three times the length: at a percentage of 80, far is 592 and the
      // limit 1776.
      if (ball_sq > 0xa90000u && static_cast<std::int64_t>(g_sq) > 9 * far * far) return kPlanNothing;
      if (g_sq < 0xe10000u) {
        // The pressure radius grows with height: a height field of 32 and a percentage of 80 give
        // 32 + 160 + 532 = 724. Without pressure he falls through to the contest test.
        const float room = static_cast<float>(height_field(p) + 2 * pct(p, 5, 14, 50) + 532);
        if (!lane_is_clear(p, p->goal_angle, static_cast<std::uint32_t>(std::max(0, 32 - r67(p) / 10)), 0x100000u) ||
            opp_within(p, room))
          return kPlanKickNow;
      }
    }
  } else {
    // 8. Landing away from the goal.
    if (!open_way(p) && count_box_runners(p, 0) != 0 && off(p->attack_angle, p->goal_angle) > 0x2000 &&
        opp_within(p, 512.0f))
      return kPlanContest;
    if (in_possession(p) && open_way(p)) {
      if (!opp_within(p, 1280.0f) && lane_is_clear(p, p->goal_angle, 48, 0x640000u) &&
          dist_sq_to_opposing_keeper(p) > 0x900000u)
        return kPlanWatchChase;
      // His run, the ball's path and the goal all lie within 45 degrees of his movement. A keeper
      // at least 4096 away leaves time to run on to the ball; a closer one calls for a shot.
      if (!(off(p->move_angle, ball_dir()) >= 0x2000 || off(p->move_angle, p->goal_angle) >= 0x2000)) {
        if (dist_sq_to_opposing_keeper(p) >= 0x1000000u) return kPlanWatchChase;
        return shot_timing();
      }
    }
  }
  // 9. The contest test.
  const float own_gx = -sg * kGoalLineX;
  // Away from his own goal, a ball that will soon be below his reach for 384 needs no jump. Within
  // 4096 of that goal this way out is closed and the tests go on.
  if (squared_distance(p->x, p->z, own_gx, 0.0f) >= 0x1000000u && pred_y(st(6)) > r384) return kPlanNothing;
  const std::int32_t ko = player_intercept_frame(&o);
  // Both meet the ball at about the same time, the opponent is within 512 and the ball comes
  // almost straight at him.
  if (std::abs(m - ko) <= st(1) && g <= 0x40000u && off(ball_dir(), p->ball_angle) >= 0x7000) return kPlanContest;
  // Outside this window it is too late to go up or too early to tell.
  if (m <= st(8) || m >= fr(40) || ko >= fr(40)) return kPlanNothing;
  const int i = first_frame_lower_than(-156.0f);
  // The opponent is running toward him, at least 135 degrees off the bearing, and he has him in
  // view.
  if (off(match_shorthands::bearing_to(p, o.id), o.move_angle) >= 0x6000 && off(match_shorthands::bearing_to(p, o.id), p->facing) < 0x5000) return kPlanContest;
  // He contests if he is more than 8 units from where the ball drops below 156; already standing
  // there, he has no need to.
  if (i < prediction_length() && squared_distance(p->x, p->z, pred_x(i), pred_z(i)) > 64u) return kPlanContest;
  return kPlanNothing;
}

// Runs one step a frame. A step set by a planner starts on the next frame, while the choice made
// in kStepChoose runs at once.
void control_active_player_aerial(MatchPlayer* p) {
  // 1.
  if (p->control_kind == kComputerKind && skill_of(p) == 0 && possession_flag(p) == 1) return;
  if (!ball_in_play()) return;
  // A shot is the exception: he reacts to it even while a motion start holds him.
  if (g_ball.state != kBallShot && contest_fields::motion_hold(p) != 0) return;
  const std::uint8_t s = p->action_state;
  if (s == kActGaugeKick || s == kActKickRun || s == kActKickRunOther || s == kActFirstTimePass ||
      s == kActFirstTimeStrike || s == kActFirstTimeKick)
    return;
  // 2.
  if (p->aerial_step == kStepChoose) {
    const float sg = sgn(p);
    // The last case also counts him as high up in the opposing half when he is within 6732.5 of
    // the front line.
    const bool high_up = play_deep_opp_6016(p) || sg * p->x > 6732.5f ||
                         (std::fabs(p->x - front_line(p)) < 6732.5f && sg * p->x > 0.0f);
    p->aerial_step = high_up ? kStepPlan : kStepApproach;
  }
  // 3.
  bool ends = false;
  switch (p->aerial_step) {
    case kStepApproach:
      switch (plan_ball_approach(p)) {
        case kPlanContest: contest_answer(p); break;
        case kPlanClear:
          // Only a ball in his own half is cleared with a kick press; beyond the middle he goes to
          // its drop point instead.
          if (sgn(p) * g_ball.m.x >= 0.0f) {
            aim_at_ball_drop_point(p, drop_height(p), true);
          } else {
            p->aerial_step = kStepClearPressed;
            p->new_press_bits |= kKickPress;
          }
          break;
        default: default_answer(p); break;
      }
      break;
    case kStepWatchChase:
      ends = watch_chase(p);
      break;
    case kStepClearPressed:
      // The press is repeated each frame until he goes into kActMeetBall, which shows that it was
      // taken up.
      if (p->action_state == kActMeetBall)
        p->aerial_step = kStepWatchChase;
      else
        p->new_press_bits |= kKickPress;
      break;
    case kStepKickPressed:
      if (p->action_state == kActMeetBall) {
        p->aerial_step = kStepWatchChase;
      } else {
        p->command_bits |= angle_to_pad_bits(angle_to_point(p->x, p->z, p->target_x, p->target_z));
        // Assigned rather than added, so a contest press from before cannot go out together with
        // the kick.
        p->new_press_bits = kKickPress;
        p->kick_kind = 0;
      }
      break;
    case kStepContest:
      // The jump is over or never began. The hold keeps contest_answer and header_contest_answer
      // quiet for a moment, while the aim below still moves him.
      if (p->action_state != kActJumpPlay) {
        p->aerial_step = kStepChoose;
        p->attack_mode_hold = static_cast<std::uint8_t>(st(8));
      }
      aim_at_ball_drop_point(p, drop_height(p), true);
      break;
    case kStepPlan:
      switch (plan_aerial_meeting(p)) {
        case kPlanWatchChase: p->aerial_step = kStepWatchChase; break;
        // Both kick answers lead to the same step; the difference between them has no effect here.
        case kPlanKickNow:
        case kPlanLateKick: p->aerial_step = kStepKickPressed; break;
        case kPlanContest: header_contest_answer(p); break;
        case kPlanMeetingMotion: p->aerial_step = kStepMeetChoice; break;
        case kPlanFollowDrop: p->aerial_step = kStepFollowDrop; break;
        default: default_answer(p); break;
      }
      break;
    case kStepMeetChoice:
      // Within 3072 of the goal and with nobody inside 1536 he has room for the motion with his
      // back to it.
      p->aerial_step = (p->goal_dist_sq < 0x900000u && !opp_within(p, 1536.0f)) ? kStepMeetBack : kStepMeetFront;
      break;
    case kStepMeetFront:
      ends = meet_front(p);
      break;
    case kStepMeetBack:
      meet_back(p);
      break;
    case kStepFollowDrop:
      follow_drop(p);
      break;
    default:
      // An unknown step value leads back to the start instead of leaving him stuck.
      p->aerial_step = kStepChoose;
      break;
  }
  // meet_front and watch_chase have already settled the pad for this frame, so the reset below is
  // skipped as well.
  if (ends) return;
  // 4. The common ending.
  if (p->action_state == kActMoveToTarget) {
    p->aerial_step = kStepChoose;
    p->attack_mode_hold = static_cast<std::uint8_t>(st(8));
  }
  // Direction bits add up on the pad, so an escape direction would distort the direction of a
  // pending kick.
  if (!(p->new_press_bits & kKickPress)) p->command_bits |= angle_to_pad_bits(choose_escape_direction(p));
}
