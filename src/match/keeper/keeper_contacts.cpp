/*
 * Tests one player's body against the ball and, on a touch, moves, deflects or launches it.
 * ball_contact_check gates the case, builds the body points, widens or narrows their radii by
 * contact_reach_margin and tries up to three ball positions along one step. The mode then decides
 * whether the touch is just reported, the ball is placed at the body, or it leaves through
 * parry_ball, directly or by way of rebound_off_body. Direction and body part of the touch stay
 * behind in shared match state, and the touch clock and locks in g_loose_ball and g_ball steer the
 * next check. Heights grow downward, so a negative y or vertical speed means up.
 */
#include "match/keeper/keeper_contacts.h"
#include "match/keeper/contact_reach.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/squared_distance.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/fouls.h"
#include "match/core/goal_frame.h"
#include "match/core/loose_ball.h"
#include "match/core/loose_ball_take.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/mode5_queries.h"
#include "match/core/neighbour_calls.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/bone_query.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

using namespace action_local;

namespace {

// The handling band: the ball's frame-0 x within this of the centre line.
constexpr float kHandlingBandX = 13529.0f;
// The injury motions, during which nobody handles the ball.
constexpr std::uint16_t kFirstInjuryMotion = 588;
constexpr std::uint16_t kLastInjuryMotion = 594;

// Nothing is tested beyond this horizontal squared distance (640 units).
constexpr std::uint32_t kContactGateSq = 409600;
// The post zone, where the goal frame takes the ball first.
constexpr float kPostZoneX = 13209.0f;
// Compared with the absolute z, so one band from 427 to 1195 covers the posts on both sides of the
// centre, and the absolute x covers both goals.
constexpr float kPostZoneInnerZ = 427.0f;
constexpr float kPostZoneOuterZ = 1195.0f;
// A ball this fast is also tested at the midpoint of its step.
constexpr std::int32_t kMidpointPassSpeed = 20480;
// Flight state of a ball that a contact moved.
constexpr std::uint8_t kFlightAfterContact = 4;
// In these three ball states a played ball leaves along the contact normal instead of the
// direction the caller asked for. State 13 also lifts the lock that stops the last toucher from
// touching again.
constexpr std::uint16_t kBallStateOutOfPlay = 13;
constexpr std::uint16_t kBallStateBodyContact = 14;
constexpr std::uint16_t kBallStateDeflected = 11;
// One step of lift is 188 of vertical speed: a vertical speed of -7520 equals a lift of 40.
// parry_ball writes the same factor as a literal, so both must change together.
constexpr float kLiftUnit = 188.0f;
constexpr std::int32_t kParryTopSpeed = 0x4800;
// The contact mode byte value that keeps the ball state after a contact.
constexpr std::uint8_t kKeepBallStateMode = 8;
constexpr std::uint16_t kGoalkeepingByte = 108;
constexpr int kGoalkeepingBit = 21;
// During this motion points 12 and 13 reach 8 further.
constexpr std::uint16_t kHeadShotMotion = 733;

// One row is one test sphere on the body. The fields a and b are row numbers of the table, not
// bones, and radius is the value before the margin of contact_reach_margin is added.
struct ContactPoint {
  std::int8_t bone;   // -1: the midpoint of the two points named
  std::int8_t a, b;   // the points of a midpoint
  std::int16_t radius;
  std::int8_t offset; // 0 none, 1 head (0, -0.3, 0), 2 hand (0.3, 0, 0)
};
// Row numbers are fixed by their users: point_in_set, contact_is_rebound, contact_power_bonus and
// the hand tests name them directly, and kContactBone runs parallel. A midpoint row must stand
// after both rows it averages, because the points are computed in one pass from the top.
constexpr ContactPoint kBodyContactTable[kBodyContactPoints] = {
    {0, 0, 0, 64, 0},   {2, 0, 0, 64, 0},   {4, 0, 0, 48, 0},   {-1, 1, 2, 68, 0},  {12, 0, 0, 56, 0},
    {-1, 4, 2, 56, 0},  {3, 0, 0, 64, 0},   {5, 0, 0, 48, 0},   {-1, 6, 7, 68, 0},  {13, 0, 0, 56, 0},
    {-1, 9, 7, 56, 0},  {6, 0, 0, 68, 0},   {16, 0, 0, 58, 1},  {10, 0, 0, 56, 0},  {15, 0, 0, 48, 0},
    {-1, 13, 14, 48, 0}, {18, 0, 0, 50, 2}, {-1, 16, 14, 56, 0}, {9, 0, 0, 56, 0},  {14, 0, 0, 48, 0},
    {-1, 18, 19, 48, 0}, {17, 0, 0, 50, 2}, {-1, 21, 19, 56, 0}, {11, 0, 0, 48, 0},
};
// The bone of each point (a midpoint carries the bone of its first point).
constexpr std::uint8_t kContactBone[kBodyContactPoints] = {0, 2, 4, 2, 12, 12, 3, 5, 3, 13, 13, 6,
                                                           16, 10, 15, 10, 18, 18, 9, 14, 9, 17, 17, 11};
constexpr float kHeadOffset[3] = {0.0f, -0.3f, 0.0f};
constexpr float kHandOffset[3] = {0.3f, 0.0f, 0.0f};

struct Vec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

// q is a row of kBodyContactTable. The hand sets drop points 16 and 21 and also the midpoints 17
// and 22, while kContactNoHeadOrHands leaves those midpoints in. A set without a case here admits
// the whole body.
bool point_in_set(int set, int q, bool mirrored) {
  switch (set) {
    case kContactOneFoot: return q == (mirrored ? 9 : 4);
    case kContactNoKneesOrHands: return !(q == 2 || q == 7 || q == 16 || q == 17 || q == 21 || q == 22);
    case kContactNoHands: case 22: return !(q == 16 || q == 17 || q == 21 || q == 22);
    case kContactNoFeet: return !(q == 4 || q == 9);
    case kContactNoHeadOrHands: return !(q == 12 || q == 16 || q == 21);
    default: return true;
  }
}

Vec3 bone_point(const MatchPlayer& p, const ContactPoint& c) {
  BoneWorldPosition b;
  if (c.offset == 1) b = figure_bone_point_position(p, c.bone, kHeadOffset);
  else if (c.offset == 2) b = figure_bone_point_position(p, c.bone, kHandOffset);
  else b = figure_bone_position(p, c.bone);
  // Each call overwrites these fields, so after the point loop of ball_contact_check they hold the
  // last bone computed, not the one that touched the ball.
  g_contact_scratch.bone_x = b.x;
  g_contact_scratch.bone_y = b.y;
  g_contact_scratch.bone_z = b.z;
  return {b.x, b.y, b.z};
}

std::int32_t trunc_i(float v) { return static_cast<std::int32_t>(v); }
float clock_f() { return g_loose_ball.frames_since_touch; }
bool last_toucher(const MatchPlayer* p) { return g_ball_play.touch_ids[0] == p->id; }
bool locks_running() { return g_ball.retouch_lock != 0 || g_ball.contact_lock != 0; }
// Half a turn, wrapped by the 16-bit angle: 0xC000 gives 0x4000.
std::uint16_t reverse(std::uint16_t a) { return static_cast<std::uint16_t>(a + 0x8000); }
std::uint16_t turn(std::uint32_t target, std::uint32_t current, std::uint32_t step) {
  return static_cast<std::uint16_t>(turn_angle_toward(target & 0xffffu, current & 0xffffu, step));
}
// The angle a turned by step toward the side on which b lies.
std::uint16_t turn_toward_side(std::uint16_t a, std::uint16_t b, std::int32_t step) {
  // The unsigned difference wraps, which makes the side right across zero: a = 0xF000 and b =
  // 0x1000 give d = 0x2000, so the step is added. The turn does not stop at b when the step is
  // larger than the difference.
  const std::uint16_t d = static_cast<std::uint16_t>(b - a);
  return static_cast<std::uint16_t>(d <= 0x8000 ? a + step : a - step);
}
// The result is used as a divisor for the speed limits in ball_contact_check, so a rate of zero or
// below falls back to 1.
float motion_base_rate() { return g_motion_table.base_rate > 0.0f ? g_motion_table.base_rate : 1.0f; }
bool is_motion(std::uint16_t m, std::initializer_list<std::uint16_t> list) { return is(m, list); }
bool motion_in_range(std::uint16_t m, std::uint16_t lo, std::uint16_t hi) { return m >= lo && m <= hi; }

// A restart is waiting for its kick: the situation is a restart's.
bool restart_waiting_for_kick() {
  const std::uint8_t s = get_game_state(1);
  return s != kSituationOpenPlay && s != kSituationOffside && s != kSituationGoal;
}

// The part is kept in three places; writing them together here keeps them in step.
void write_contact_part(std::uint8_t bone) {
  g_contact_scratch.contact_bone = bone;
  g_ball.contact_part = bone;
  g_loose_ball.last_contact_part = bone;
}

std::int32_t horizontal_distance(float x1, float z1, float x2, float z2) {
  // The squares are summed in 64 bits because pitch-wide differences squared could overflow 32.
  const std::int64_t dx = trunc_i(x1 - x2), dz = trunc_i(z1 - z2);
  return static_cast<std::int32_t>(std::sqrt(static_cast<double>(dx * dx + dz * dz)));
}

// The touch that was found: point stays -1 while there is none, reach is the point's radius plus
// the margin, and body and ball are the two centres at the moment of the touch.
struct Contact {
  int point = -1;
  std::int32_t distance = 0, reach = 0;
  Vec3 body, ball;
};

// The rebound off the head or a hand (mode 0): the ball leaves off the
// body's side with a random turn and lift.
int rebound_off_body(MatchPlayer* p, const Contact& c) {
  MatchBall& b = g_ball;
  b.m.x = pred_x(0);
  b.m.z = pred_z(0);
  // Puts the ball one reach above the body point. As y grows downward, the smaller value is the
  // higher one, so min also keeps the ball from sinking below its rest height.
  b.m.y = std::min(c.body.y - static_cast<float>(c.reach), kBallRestHeight);
  const std::uint16_t to_player = angle_to_point(b.m.x, b.m.z, p->x, p->z);
  // If the player lies on the plus side of the ball's course, s is -1, so the random turns are
  // applied to the other side, away from him.
  const std::int32_t s = static_cast<std::uint16_t>(to_player - b.m.direction) <= 0x8000 ? -1 : 1;
  const std::int32_t t1 = match_random_spread(2048);
  const std::int32_t t2 = match_random_spread(8192);
  const std::uint16_t dir = static_cast<std::uint16_t>(b.m.direction + s * t1 + s * t2);
  std::int32_t power = (192 - static_cast<std::int32_t>(gap(dir, b.m.direction))) * (50 + match_random_below(31)) / 192;
  power = std::min(power, 8192) - 4096;
  const std::int32_t speed = b.m.speed;
  const std::int32_t kept = std::max(speed - power, 0);
  const std::int32_t r = match_random_below(speed / 1024);
  const std::int32_t div = 3 + match_random_below(3);
  const std::int32_t lift = r + speed / 1024 - trunc_i(b.m.vertical_speed / kLiftUnit) + kept / div / 188;
  parry_ball(p, dir, lift, power, kContactBone[c.point]);
  post_deflection_event(p, static_cast<std::uint8_t>(std::min(b.m.speed >> 8, 255)));
  // Set after the launch and below zero, so the tests of the form clock_f() <= st(n) hold longer
  // than after a touch that starts the clock at zero.
  g_loose_ball.frames_since_touch = -static_cast<float>(st(2));
  b.retouch_lock = static_cast<std::uint8_t>(st(8));
  b.contact_lock = static_cast<std::uint8_t>(st(1));
  b.m.flight_state = kFlightAfterContact;
  set_ball_state(kBallStateDeflected);
  if (!restart_waiting_for_kick()) g_ball_play.out_of_possession[p->team & 1] = 1;
  return 1;
}

}  // namespace

ContactScratch g_contact_scratch;
void reset_contact_scratch() { g_contact_scratch = ContactScratch{}; }

void reset_keeper_contact_state() {
  g_keeper_contact = KeeperContactState{};
  reset_contact_scratch();
}

std::uint32_t goalkeeping_ability(const MatchPlayer* p) { return ability(p, kGoalkeepingByte, kGoalkeepingBit); }

// A lower grade is the better keeper: a rescaled ability of 80 gives 2, 81 gives 1 and 96 gives
// -1. Grades 3 and 4 do not occur.
int ability_grade(const MatchPlayer* p) {
  const std::uint32_t r = rescale_percent(goalkeeping_ability(p), 20);
  if (r <= 50) return 5;
  if (r <= 80) return 2;
  if (r <= 90) return 1;
  if (r <= 95) return 0;
  return -1;
}

// The margin, from -28 to 12, is added to each point's radius: a radius of 48 with -20 touches at
// less than 28. The first rule that matches returns, so the order counts: recent touch, then
// action state, then motion, then the general cases.
int contact_reach_margin(const MatchPlayer* p, int set) {
  const MatchBall& b = g_ball;
  const float clock = clock_f();
  const bool last = last_toucher(p);
  const std::uint16_t bs = b.state;
  if (last) {
    // When called from ball_contact_check this is reached just in ball state 13, since a running
    // lock ends the check for the last toucher in the other states.
    if (b.retouch_lock != 0) return clock <= st(2) ? -20 : -8;
    if (bs == kBallStateDeflected && clock <= st(8)) return -8;
  } else if (clock <= st(2) && bs == kBallStateDeflected) {
    return -28;
  }
  // Cases that break instead of returning leave the decision to the motion rules below.
  switch (p->action_state) {
    case kActRunWithBall: case kActRunAtSpeed: return 8;
    case kActTouch: if (last) return -20; break;
    case kActGaugeKick: case kActKickRun: case kActKickRunOther: case kActFirstTimePass: case kActFirstTimeStrike:
    case kActFirstTimeKick: case kActFirstTimeTakeOver:
      if (gap(p->ball_angle, b.m.direction) <= 48) return -8;
      return b.m.y < -384.0f ? 4 : 0;
    case kActChallenge: if (last) return -12; break;
    case kActContactReaction: return -12;
    case kActAirShot: case kActJumpPlay: case kActJumpClear: return set == kContactWholeBody ? 0 : -8;
    case kActKeeperStance: return 10;
    case kActKeeperSmother: if (clock >= st(16) && motion_frame_of(p) < 16.0f) return -16; break;
    default: break;
  }
  const std::uint16_t m = motion_of(p);
  if (is_motion(m, {182, 198, 270})) return -8;
  if (is_motion(m, {569, 766})) return -20;
  if (is_motion(m, {797, 798})) return g_ball_play.ball_owner == p->id ? -28 : 8;
  if (is_motion(m, {803, 807, 809})) {
    // The six-bit field gives a height of 51 (field 0) to 73 (field 63). A ball higher than that
    // gets no margin; a lower one goes on to the contact-motion test.
    const std::int32_t jump = (static_cast<std::int32_t>((squad_word(p, 120) >> 14) & 0x3f) + 148) * 64 / 183;
    if (pred_y(0) < -static_cast<float>(jump)) return 0;
  } else if (m >= 1434) {
    const std::uint16_t k = kind_for_motion(m);
    if (k == 0) return -8;
    if (k == 35 || k == 36) return -2;
  }
  // A header or a trap (motion class 12..17) reaches short of the ball: 28
  // less for the man on the ball and until the motion meets it at its key
  // frame, 8 less after.
  if (motion_in_contact_family(p))
    return g_ball_play.ball_owner == p->id || motion_frame_of(p) <= static_cast<float>(key_frame_of(m)) ? -28 : -8;
  // A fast ball from the other side finds the whole body 4 wider for a while, and for a keeper up
  // to the full fr(48) instead of stopping at st(32).
  const std::uint8_t newest = g_ball_play.touch_ids[0];
  const bool other_side_last = is_player_id(newest) && side_of_id(newest) != side_of_id(p->id);
  if (other_side_last && !last && set == kContactWholeBody && b.m.speed > 10240 && clock < fr(48) &&
      (clock < st(32) || is_keeper_id(p->id)))
    return 4;
  // The last toucher has already left with -12 in the switch, so the longer reach goes to a
  // challenger who did not touch the ball last.
  if (p->action_state == kActChallenge) return 12;
  if (bs == kBallStateDeflected && last && clock <= st(16)) return -8;
  return 0;
}

// Needs a ball speed of 10240 or more and a ball no more than 8 below the point: a point at -300
// and a ball at -290 is no rebound. The motion then decides whether the hands count, the head, or
// both.
int contact_is_rebound(const MatchPlayer* p, int point, float point_height) {
  if (g_ball.m.speed <= 10239 || pred_y(0) - point_height > 8.0f) return 0;
  const std::uint16_t m = motion_of(p);
  if (motion_in_range(m, 311, 313) || motion_in_range(m, 317, 319) || m == 329)
    return point == 12 || point == 16 || point == 17 || point == 21 || point == 22;
  if (m == 620 || m == 621) return point == 16 || point == 21;
  bool head_only = is_motion(m, {0, 4, 5, 7, 8, 142, 143, 283, 635}) || motion_in_range(m, 118, 125) ||
                   motion_in_range(m, 129, 140) || motion_in_range(m, 145, 151) || motion_in_range(m, 285, 287);
  if (!head_only && m >= 1434) {
    const std::uint16_t k = kind_for_motion(m);
    head_only = k == 35 || k == 39 || k == 40;
  }
  return head_only && point == 12;
}

// The bonus goes to the foot opposite the one point_in_set admits for kContactOneFoot, so it
// cannot apply to a check made with that set.
int contact_power_bonus(const MatchPlayer* p, int point) {
  if (!is_motion(motion_of(p), {208, 212, 216, 220, 222})) return 0;
  const MotionPlayer* mp = motion_player_of(*p);
  const bool mirrored = mp && mp->mirror != 0;
  return point == (mirrored ? 4 : 9) ? 5120 : 0;
}

void raise_save_replay_trigger(const MatchPlayer* p) {
  const std::int32_t speed = g_ball.m.speed;
  if (p->action_state < kActSpecialCodes || speed <= 16384) return;
  // Speed adds 1 per 1536 above 16384: 22528 gives 27 + 4 = 31, and with kick kind 8 37 + 4 is cut
  // to 40. The listed motions replace the result with 70 after the cap.
  std::int32_t w = (p->kick_kind == 8 ? 37 : 27) + (speed - 16384) / 1536;
  w = std::min(w, 40);
  const std::uint16_t m = motion_of(p);
  if (m == 604 || motion_in_range(m, 618, 627) || motion_in_range(m, 963, 977) || motion_in_range(m, 984, 997)) w = 70;
  match_output().save_replay_trigger(w);
}

// Builds the new speed from what the ball keeps, less for a sharper turn and for a change of
// vertical speed, plus the caller's power. With 9000 kept, a turn loss h of 64, no vertical change
// and power 1000, the speed is 9000 * 128 / 192 + 1000 = 7000. The replay trigger comes first
// because it reads the incoming speed.
void parry_ball(MatchPlayer* p, std::uint16_t direction, std::int32_t lift, std::int32_t power, std::uint8_t part) {
  MatchBall& b = g_ball;
  if (p->role == kKeeperRole && p->id != 0) raise_save_replay_trigger(p);
  lift = std::clamp(lift, -80, 80);
  const std::int32_t old = b.m.speed;
  const float vs = b.m.vertical_speed;
  std::int32_t kept;
  if ((part == 0 || part == 6 || part == 17 || part == 18) && vs < 6016.0f)
    kept = old * (60 + match_random_below(30)) / 100;
  else
    kept = old * 9 / 10;
  std::int32_t h = static_cast<std::int32_t>(gap(direction, b.m.direction)) * (5 + match_random_below(6)) / 10;
  if (old <= 8192 || clock_f() <= st(8)) h /= 2;
  const float new_vs = static_cast<float>(lift * -188);
  const float v = new_vs - vs;
  // Both branches cost speed: a ball sent more upward loses 7/10 of the change, one sent more
  // downward 4/10. Lift 20 on a ball with no vertical speed gives 3760 of change and takes off
  // 2632.
  const std::int32_t vterm = trunc_i(new_vs < vs ? v * 7.0f / 10.0f : -v * 4.0f / 10.0f);
  std::int32_t speed = power + kept * 128 / (h + 128) + vterm;
  speed = std::min(speed, kParryTopSpeed);
  // The floor keeps the ball moving when the losses exceed its speed. A ball that was already
  // slower than 192 gets half its old speed as the floor, so 100 gives at least 50.
  speed = old < 192 ? std::max(speed, old / 2) : std::max(speed, 192);
  // Compares the old course with the new one, so it must be worked out while b.m.direction still
  // holds the old course.
  b.m.curl_side = static_cast<std::uint16_t>(b.m.direction - direction) <= 0x8000 ? 1 : 0;
  b.m.curl = static_cast<std::uint16_t>(34 + match_random_below(34));
  std::int32_t spin = -(1024 + match_random_below(1024));
  spin += match_random_spread(-spin / 4);
  b.m.spin = spin;
  launch_ball(p, direction, speed, lift, 0);
  post_deflection_event(p, static_cast<std::uint8_t>(std::min(old >> 8, 255)));
  if (lift < 16) g_ball_play.landing_point_x = kNoPoint;
}

// Returns 1 on a touch and 0 otherwise. With use_previous the body stands where it is and the ball
// is tested on the step it has just made; without it the body is moved one step ahead and the ball
// is tested on the way to its predicted frame 0.
int ball_contact_check(MatchPlayer* p, int set, std::uint16_t direction, std::int32_t power, std::int32_t lift, int mode,
                       int use_previous) {
  MatchBall& b = g_ball;
  const BallPlayState& play = g_ball_play;
  if (squared_distance(p->x, p->z, b.m.x, b.m.z) > kContactGateSq) return 0;
  // No contact for the man who controls the ball, for anyone while a keeper controls it, or during
  // an offside.
  if (p->id == play.ball_controller || get_game_state(1) == kSituationOffside || is_keeper_id(play.ball_controller))
    return 0;
  if (last_toucher(p) && b.state != kBallStateOutOfPlay && locks_running()) return 0;
  update_player_pose(p);

  const std::int32_t margin = contact_reach_margin(p, set);
  const bool head_motion = motion_of(p) == kHeadShotMotion;
  const bool post_zone =
      std::fabs(p->x) >= kPostZoneX && std::fabs(p->z) >= kPostZoneInnerZ && std::fabs(p->z) <= kPostZoneOuterZ;
  const MotionPlayer* mp = motion_player_of(*p);
  const bool mirrored = mp && mp->mirror != 0;

  // The body points, computed once for the three passes.
  Vec3 pts[kBodyContactPoints];
  // For the one-foot set the other points are left unset. This works because points 4 and 9 have
  // bones of their own and need no earlier row.
  for (int q = 0; q < kBodyContactPoints; ++q) {
    if (set == kContactOneFoot && !point_in_set(set, q, mirrored)) continue;
    const ContactPoint& c = kBodyContactTable[q];
    if (c.bone < 0) {
      // The two points already carry the player's step, so it is not added again.
      pts[q] = {(pts[c.a].x + pts[c.b].x) / 2.0f, (pts[c.a].y + pts[c.b].y) / 2.0f, (pts[c.a].z + pts[c.b].z) / 2.0f};
      continue;
    }
    pts[q] = bone_point(*p, c);
    if (!use_previous) {
      pts[q].x += p->vx;
      pts[q].z += p->vz;
    }
  }

  const Vec3 now{b.m.x, b.m.y, b.m.z};
  const Vec3 other = use_previous ? Vec3{b.prev_x, b.prev_y, b.prev_z} : Vec3{pred_x(0), pred_y(0), pred_z(0)};
  Contact found;
  // The first position with a touch ends the search. For a step from x 0 to x 300 the ball is
  // tested at 150 if it is fast enough, then at 200, then at 300.
  for (int pass = 0; pass < 3 && found.point < 0; ++pass) {
    Vec3 at;
    if (pass == 0) {
      if (b.m.speed < kMidpointPassSpeed) continue;
      at = {(other.x + now.x) / 2.0f, (other.y + now.y) / 2.0f, (other.z + now.z) / 2.0f};
    } else if (pass == 1) {
      // (previous + 2 present) / 3 with the step, (present + 2 frame 0) / 3 without.
      at = use_previous ? Vec3{(other.x + 2.0f * now.x) / 3.0f, (other.y + 2.0f * now.y) / 3.0f, (other.z + 2.0f * now.z) / 3.0f}
                        : Vec3{(now.x + 2.0f * other.x) / 3.0f, (now.y + 2.0f * other.y) / 3.0f, (now.z + 2.0f * other.z) / 3.0f};
    } else {
      at = use_previous ? now : other;
    }
    // A position where the goal frame meets the ball is passed over, so a player beside the post
    // does not take it first; the other positions are still tested.
    if (post_zone && segment_touches_goal_frame(at.x, at.y, at.z)) continue;
    std::int32_t best = 0x7fffffff;
    for (int q = 0; q < kBodyContactPoints; ++q) {
      if (!point_in_set(set, q, mirrored)) continue;
      const std::int64_t dx = trunc_i(at.x - pts[q].x), dz = trunc_i(at.z - pts[q].z), dy = trunc_i(at.y - pts[q].y);
      const std::int32_t dist = static_cast<std::int32_t>(std::sqrt(static_cast<double>(dx * dx + dz * dz + dy * dy)));
      std::int32_t reach = kBodyContactTable[q].radius + margin;
      if (head_motion && (q == 12 || q == 13)) reach += 8;
      if (dist >= reach || dist >= best) continue;
      // A pure test stops at the first point in table order, not the nearest, and leaves the ball
      // where it is. It still writes the contact direction and part.
      if (mode == kContactTest) {
        g_keeper_contact.contact_direction = angle_to_point(pts[q].x, pts[q].z, at.x, at.z);
        write_contact_part(kContactBone[q]);
        return 1;
      }
      best = dist;
      found = {q, dist, reach, pts[q], at};
    }
  }
  if (found.point < 0) return 0;

  const Contact& c = found;
  const std::uint8_t bone = kContactBone[c.point];
  std::uint16_t normal = angle_to_point(c.body.x, c.body.z, c.ball.x, c.ball.z);
  // Speed, vertical speed and course are copied before the launch changes them; the steps after
  // parry_ball still judge by the incoming ball.
  const std::int32_t speed0 = b.m.speed;
  const float vs0 = b.m.vertical_speed;
  const std::uint16_t dir0 = b.m.direction;
  const float base = motion_base_rate();
  const float hsq = static_cast<float>(squared_distance(c.body.x, c.body.z, c.ball.x, c.ball.z));
  const float dy = static_cast<float>(trunc_i(c.ball.y - c.body.y));

  std::int32_t reach_distance;
  if (mode == kContactStop) {
    // Keeps the ball inside the reach, at most 4 short of its edge: with reach 60, a distance of
    // 50 becomes 56 and 58 stays 58.
    reach_distance = c.distance + 4 < c.reach ? c.reach - 4 : c.distance;
    // When course and normal point the same way, a fast ball is already past the body point. The
    // normal is then taken from the way the ball came, turned up to 2048 toward the wanted
    // direction, so the ball is put back in front of him.
    if (dy * dy < hsq && static_cast<float>(speed0) > 16384.0f / base && gap(p->move_angle, dir0) > 31 &&
        gap(dir0, normal) <= 32)
      normal = turn(direction, reverse(dir0), 2048);
    b.m.x = c.body.x + static_cast<float>(dir_step_x(normal, reach_distance));
    b.m.z = c.body.z + static_cast<float>(dir_step_z(normal, reach_distance));
    b.m.y = pred_y(0);
    // Frame 0 of the prediction is rewritten as well, so that pred_x(0) and its fellows agree with
    // the new place. Speed and course of the ball are left alone in this mode.
    const int f0 = prediction_frame(0);
    b.prediction.x[f0] = b.m.x;
    b.prediction.y[f0] = b.m.y;
    b.prediction.z[f0] = b.m.z;
    b.m.flight_state = kFlightAfterContact;
    write_contact_part(bone);
    g_keeper_contact.contact_direction = normal;
    return 1;
  }

  // Unlike the stop, this pushes the ball out to the edge or beyond: with reach 60, a distance of
  // 50 becomes 60 and 58 becomes 62.
  reach_distance = std::max(c.distance + 4, c.reach);
  write_contact_part(bone);
  if (b.state != kBallStateOutOfPlay &&
      (static_cast<float>(speed0) > 14336.0f / base || (speed0 > 8192 && clock_f() <= st(3))) &&
      std::fabs(vs0) < static_cast<float>(speed0)) {
    if (gap(p->facing, dir0) > 31 && gap(dir0, normal) <= 56) {
      normal = turn(direction, reverse(dir0), 2048);
    } else if (gap(direction, normal) > 111) {
      // Wanted direction and normal are nearly opposite here; the one that turns the ball further
      // from its course replaces the other.
      if (gap(direction, dir0) > gap(normal, dir0)) normal = direction;
      else direction = normal;
    }
  }
  g_keeper_contact.contact_direction = normal;
  b.m.x = c.body.x + static_cast<float>(dir_step_x(normal, reach_distance));
  b.m.z = c.body.z + static_cast<float>(dir_step_z(normal, reach_distance));
  b.m.y = pred_y(0);
  if (c.distance < 33 && speed0 > 8192) power += 1024;
  // The remaining modes end with the ball placed and the contact recorded, but without a launch.
  if (mode != kContactPlay && mode != kContactBounce) return 1;

  std::uint16_t final_dir = direction;
  bool bounce_direction = mode == kContactBounce;
  if (mode == kContactBounce) {
    if (vs0 < -6016.0f && speed0 < 4096) {
      // A slow ball that is rising fast keeps its rise: -7520 gives lift 40, plus a random part
      // below 13.
      lift = trunc_i(-vs0 / kLiftUnit);
      lift += match_random_below(lift / 3);
    }
  } else {
    if (contact_is_rebound(p, c.point, c.body.y)) return rebound_off_body(p, c);
    if (vs0 < -6016.0f && c.ball.y < -256.0f && gap(normal, dir0) > 95) return rebound_off_body(p, c);
    if (c.ball.y < -128.0f && c.body.y < c.ball.y - 40.0f) {
      // The body point is more than 40 above a high ball, so the ball is pressed down. Ball at
      // -200 and body at -300 give n = -15; with a wanted lift of 5 that costs 20 * 94 = 1880
      // power, which is then held at 128 or more.
      const std::int32_t n = -trunc_i((c.ball.y - 40.0f - c.body.y) / 4.0f);
      power += std::abs(n - lift) * -94;
      lift = n;
      if (power <= 127) power = 128;
    }
    const std::uint16_t bs = b.state;
    if (bs == kBallStateDeflected || bs == kBallStateOutOfPlay || bs == kBallStateBodyContact ||
        (p->speed < 2048 && last_toucher(p)))
      direction = normal;
    // A falling ball that already runs the wanted way bounces off him. The exception is his own
    // slow ball dropping faster than 1504, which leaves near the normal with a random spread.
    if (vs0 > 0.0f && gap(dir0, direction) <= 48 && gap(dir0, normal) <= 56) {
      if (speed0 < 4096 && last_toucher(p) && vs0 > 1504.0f) {
        final_dir = static_cast<std::uint16_t>(normal + match_random_spread(4096));
      } else {
        bounce_direction = true;
      }
    } else {
      const bool hand = c.point == 16 || c.point == 21;
      const std::uint32_t d = angle_distance(direction, normal);
      const std::uint16_t half = turn(direction, normal, d / 2);
      // The final direction starts at the normal and turns toward the wanted one by no more than
      // this limit, so a larger limit obeys the caller more closely.
      std::uint32_t limit = 0x4C00;
      if (p->action_state == kActKeeperStance &&
          speed0 > (static_cast<std::int32_t>(rescale_percent(goalkeeping_ability(p), 20)) + 576) * 32)
        limit = 0x6000;
      if (hand) {
        if (d > 0x5800 && gap(p->facing, half) > 64) direction = turn_toward_side(dir0, normal, 4096);
        final_dir = turn(direction, normal, limit);
      } else if (speed0 < 4096 || gap(direction, normal) > 111) {
        final_dir = normal;
      } else {
        if (gap(dir0, normal) <= 56) limit = 6144;
        if (d > 20480 && gap(p->facing, half) > 64) direction = turn_toward_side(dir0, normal, 4096);
        final_dir = turn(direction, normal, limit);
      }
    }
  }
  if (bounce_direction) {
    // The ball goes back the way it came, turned toward the normal's side by 1.5 to 2 times the
    // angle between the two; twice is a mirror's reflection. An angle of 20 with k = 15 turns it
    // by 30. The cap of 52 keeps the turn at 104 or less, short of half a circle at 128.
    const std::uint32_t m = std::min<std::uint32_t>(gap(reverse(dir0), normal), 52);
    const std::uint16_t u = turn_toward_side(dir0, normal, 4096);
    const std::int32_t k = 15 + match_random_below(6);
    final_dir = turn(u, reverse(dir0), static_cast<std::uint32_t>(static_cast<std::int32_t>(m) * k / 10 * 256));
    normal = u;
  }

  // The common end of play and bounce.
  if (speed0 < 4096 && gap(final_dir, normal) <= 32)
    power += 32 * horizontal_distance(pred_x(0), pred_z(0), b.m.x, b.m.z);
  const std::uint32_t g = gap(final_dir, p->move_angle);
  // Power fades as the ball leaves him off his own line of movement: at a gap of 64 half of it is
  // left.
  if (speed0 > 4096 && g > 31) power = power * 64 / static_cast<std::int32_t>(g + 64);
  const bool last = last_toucher(p);
  if (((last && clock_f() <= st(24)) || clock_f() <= st(8) || gap(final_dir, dir0) >= 64) && p->speed > 2560 && g <= 40) {
    if (speed0 < 10240) power = p->speed * (192 + match_random_below(48)) / 256;
    else power += p->speed * (48 + match_random_below(48)) / 256;
    lift += match_random_below(p->speed / 376 + 4);
    // A running player lends the ball his pace: at speed 4000 the power is at least 4656, and the
    // ball is also set 36 further along its new direction.
    power = std::max({power, 2560, p->speed * 110 / 100 + 256});
    b.m.x += static_cast<float>(dir_step_x(final_dir, power / 128));
    b.m.z += static_cast<float>(dir_step_z(final_dir, power / 128));
  }
  b.retouch_lock = static_cast<std::uint8_t>(st(1));
  // The clock is set before parry_ball on purpose of order: that method halves its turn loss while
  // the clock is at most st(8).
  if (!(last && b.state == kBallStateDeflected)) {
    if (mode == kContactBounce) {
      if (clock_f() > st(3)) g_loose_ball.frames_since_touch = static_cast<float>(st(3));
    } else {
      g_loose_ball.frames_since_touch = static_cast<float>(st(0));
    }
  }
  parry_ball(p, final_dir, lift, power + contact_power_bonus(p, c.point) + (speed0 < 1024 ? 1024 : 0), bone);
  if (last && speed0 <= 10240 && vs0 > 6016.0f) {
    b.retouch_lock = 0;
  } else if (speed0 < 3072 && clock_f() > st(8)) {
    g_loose_ball.frames_since_touch = static_cast<float>(st(8));
  }
  // Near the ground the ball takes one vertical step at once and is held at its rest height, so it
  // cannot end up below the pitch.
  if (b.m.y > -32.0f) {
    b.m.y += b.m.vertical_speed / sim_rate_factor();
    if (b.m.y > kBallRestHeight) b.m.y = kBallRestHeight;
  }
  b.m.flight_state = kFlightAfterContact;
  if (p->collision_class != kKeepBallStateMode) set_ball_state(kBallStateDeflected);
  if (!restart_waiting_for_kick()) g_ball_play.out_of_possession[p->team & 1] = 1;
  return 1;
}

// Outside mode 5 every id passes, 0 included; a caller must not take true as proof that the id
// names a player.
bool player_id_valid_in_mode(std::uint8_t id) { return !mode5_active() || (id >= 1 && id <= 22); }

bool opposing_active_valid(const MatchPlayer* player) {
  if (!mode5_active()) return true;
  const std::uint8_t a = active_player_of_side(side_of_id(player->id) ^ 1);
  return a >= 1 && a <= 22;
}

bool keeper_may_handle_ball(const MatchPlayer* player) {
  if (foul_under_watch()) return false;
  const std::uint8_t situation = get_game_state(1);
  if (situation == kSituationOpenPlay) {
    // Judged by the ball's predicted frame 0, not its present place.
    if (std::fabs(pred_x(0)) > kHandlingBandX) return false;
    const std::uint16_t m = motion_of(player);
    return m < kFirstInjuryMotion || m > kLastInjuryMotion;
  }
  if (situation == kSituationGoal) return player->id == g_match_flow.restart_taker;
  return false;
}
