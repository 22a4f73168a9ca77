// Starting a challenge. try_start_challenge walks one cascade; the first
// option that fits starts and ends the routine:
//
//   1-3  gates: not on a ball of his own side, not against a busy opponent,
//        not while running past the ball; they choose the opponent Z.
//   4    Z's dribble: a knock-on (the ball runs ahead of him) or shielding.
//   5    near the ball (within 0x40000 of Z's squared ball distance): the
//        block into Z's path (368) or the reaching block (359), the lunge
//        block (762), the low intercept of a knock-on (768/769).
//   6    not while running hard across his own facing.
//   7    close to Z: the run-on trap, the block turning into Z (448/765,
//        sub-state 32) and the closing-down run (760 or the turned run 40).
//   8    the poke and slide options: the reaching block turning 90 (788),
//        the slide (927/928) and the standing poke (750, 556, 794).
//
// Every start leaves the player in action state 12 with challenge_target
// set; the state's own handler plays the challenge and tests the contact.
#include "match/core/match_shorthands.h"
#include "match/actions/contest/challenge_start.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/data/skeleton_post.h"
#include "match/actions/contest/contest_states.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/receive/motion_meets_ball.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/squared_distance.h"
#include "match/actions/shared/stopping.h"
#include "match/actions/carry/turn_moves.h"
#include "match/actions/shared/turn_motions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/match_scores.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_routines.h"

using namespace action_local;
using namespace meeting_fields;

namespace {

constexpr std::uint16_t kRunOnTrapSub = 129;
constexpr std::uint16_t kCloseDownRun = 760;
constexpr std::uint16_t kTurnedCloseDownRun = 40;
constexpr float kCloseDownRate = 1.3f;
constexpr std::uint16_t kBlockIntoPath = 368;
constexpr std::uint16_t kReachBlock = 359;
constexpr std::uint16_t kLungeBlock = 762;
constexpr std::uint16_t kTurningBlock = 448;
constexpr std::uint16_t kTurningBlockKeen = 765;
constexpr std::uint16_t kReachingBlock = 788;
constexpr std::uint16_t kPoke = 750;
constexpr std::uint16_t kShortPoke = 556;
constexpr std::uint16_t kWidePoke = 794;
constexpr std::uint16_t kRunOnTrap = 806;
constexpr std::uint16_t kSlideFromTurn = 753;
// Zones near either goal where a slide from a turn is never made.
constexpr float kSlideGoalZoneX = 8921.0f;
constexpr float kSlideGoalZoneZ = 4840.0f;
// The height 144 (scaled by the player's height) below which the ball is
// low enough to be played along the ground.
constexpr std::int32_t kLowBall = 144;

using match_shorthands::a16;
using turn_moves::angle_to_ball_at;
using turn_moves::side_of;
bool ball_low_at(const MatchPlayer* p, int k) { return turn_moves::ball_within(p, kLowBall, k); }
void set_mirror(MatchPlayer* p, int m) {
  if (MotionPlayer* mp = motion_player_of(*p)) mp->mirror = static_cast<std::uint8_t>(m);
}
// A player without a motion player is left as he is, here and in the two other small setters for
// mirror and rate scaling.
void set_rate(MatchPlayer* p, float r) {
  if (MotionPlayer* mp = motion_player_of(*p)) mp->rate = r;
}
void scale_rate(MatchPlayer* p, float by) {
  if (MotionPlayer* mp = motion_player_of(*p)) mp->rate *= by;
}
// The time scale: 1 at 60 frames per second, 1.2 at 50.
float time_scale() { return g_motion_table.base_rate; }
std::int32_t whole_dist(float x1, float z1, float x2, float z2) {
  const double dx = static_cast<double>(x2) - x1, dz = static_cast<double>(z2) - z1;
  return static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz));
}

// Where the contact point of a motion lies (at the given motion frame, for
// the facing and mirror) against a point: its distance and the angle from
// the contact point to it.
struct Reach {
  float x = 0.0f, z = 0.0f;
  std::int32_t dist = 0;
  std::uint16_t angle = 0;
};
Reach contact_reach(const MatchPlayer* p, std::uint16_t motion, int motion_frame, std::uint16_t facing, int mirror,
                    float tx, float tz) {
  // The contact point comes back through the shared g_bone_world_position, so it is copied into r
  // at once, before another motion is tried and replaces it.
  motion_contact_point(p, motion, motion_frame, facing, static_cast<std::uint8_t>(mirror));
  Reach r;
  r.x = g_bone_world_position.x;
  r.z = g_bone_world_position.z;
  r.dist = whole_dist(r.x, r.z, tx, tz);
  r.angle = angle_to_point(r.x, r.z, tx, tz);
  return r;
}
Reach contact_reach_ball(const MatchPlayer* p, std::uint16_t motion, int motion_frame, std::uint16_t facing, int mirror,
                         int k) {
  return contact_reach(p, motion, motion_frame, facing, mirror, pred_x(k), pred_z(k));
}
// The speed that carries the contact point over a distance while the motion
// plays from frame 0 to frame n at the rate.
std::int32_t speed_by_travel(std::int32_t dist, std::uint16_t motion, float n, float rate) {
  // The travel is a divisor below, so it goes through safe_divisor first. The result grows with
  // the distance: twice the gap over the same travel asks for twice the speed.
  const std::int32_t travel = safe_divisor(motion_travel_to_key_frame(motion, 0.0f, n, rate));
  return static_cast<std::int32_t>(static_cast<float>(dist) * sim_rate_factor() * 256.0f / static_cast<float>(travel));
}
// The speed that covers a distance in f + 1 logic frames.
std::int32_t speed_over_frames(std::int32_t dist, int f) {
  // The + 1 counts the current frame and keeps f = 0 from dividing by zero. A distance of 100 with
  // f = 9 gives 10 times sim_rate_factor().
  return static_cast<std::int32_t>(static_cast<float>(dist) * sim_rate_factor() / static_cast<float>(f + 1));
}

using match_shorthands::dist_sq_to;
using match_shorthands::bearing_to;

// What every challenge start writes besides its motion.
void enter_challenge(MatchPlayer* p, const MatchPlayer& z, std::uint16_t sub) {
  // These are the defaults of a start. A caller that wants other values, such as contact_armed 0
  // for the two early blocks or move_kind 2 for the low intercept, has to write them after this
  // call, or they are overwritten.
  enter_state(p, kActChallenge, sub);
  challenge_target(p) = z.id;
  contact_armed(p) = 1;
  p->action_flags = 0;
  ball_contact_mode(p) = 0;
  move_kind(p) = 0;
}

// The values of the cascade worked out once.
struct Challenge {
  // try_start_challenge fills this in stages. The opponent, his distance and bearing and the two
  // dribble flags are known before the near-ball options, the rate r at their start, and m, l, g,
  // wide, e and allowed only after them. An option tried early, like the low intercept, must not
  // read the later fields.
  MatchPlayer* p = nullptr;
  MatchPlayer* z = nullptr;
  bool knock_on = false;
  bool shielding = false;
  // Squared distance from the player to Z; limits compared with it are squares too, for example
  // 102400 for 320 units.
  std::uint32_t dz = 0;
  std::uint16_t bz = 0;
  float r = 1.0f;  // the challenge motions' playback rate
  int m = 0;       // F(10)
  // Angle from the player to the ball as predicted m frames ahead.
  std::uint16_t l = 0;
  // The direction the challenge is aimed in: l while that lies near his facing, otherwise the
  // angle to the ball where it is now.
  std::uint16_t g = 0;
  bool wide = false;
  std::uint32_t e = 0;
  // The answer of close_down_allowed. It opens the closing-down run and at the same time keeps the
  // cascade from skipping step 7.
  bool allowed = false;
};

// The low intercept of a knock-on (sub-state 64): a low sliding reach into
// the ball's path beside the dribbler.
bool try_low_intercept(Challenge& c) {
  MatchPlayer* p = c.p;
  const int f10 = fr(10);
  const std::uint16_t o = angle_to_ball_at(p, f10);
  const auto og = gap(p->ball_angle, o);
  if (g_ball_play.ball_owner == 0 || og < 24 || og > 120 || gap(g_ball.m.direction, p->ball_angle) <= 63 ||
      gap(p->facing, c.z->facing) <= 63 || g_ball.m.speed <= 4096 || p->speed > pace_limit(p, 6528))
    return false;
  // Against a knock-on the meeting frame is drawn from 4 to 10 before fr scales it, so the reach
  // doesn't come at one fixed moment; otherwise it is the frame used for the angle test.
  const int i = c.knock_on ? fr(match_random_below(7) + 4) : f10;
  if (gap(angle_to_ball_at(p, 0), p->facing) > 56) return false;
  // 0x4000 is 128 squared: motion 769 serves a ball within 128 units at the meeting frame, 768 one
  // farther off.
  const std::uint16_t m = dist_sq_int(p->x, p->z, pred_x(i), pred_z(i)) <= 0x4000u ? 769 : 768;
  // The 16-bit difference wraps, so the side comes out right across angle 0. With ball_angle
  // 0xF000 and o 0x1000 it is 0x2000, so mirror is 1 and the facing below becomes 0x1000 - 0x4000
  // = 0xD000, a quarter turn away from the ball's line.
  const int mirror = static_cast<std::uint16_t>(o - p->ball_angle) <= 0x8000 ? 1 : 0;
  const std::uint16_t cb = a16(mirror ? o - 0x4000 : o + 0x4000);
  const Reach at = contact_reach_ball(p, m, i, cb, mirror, i);
  const std::int32_t v = speed_over_frames(at.dist, i);
  if (v >= pace_limit(p, 6400) || p->speed >= v + 2560) return false;
  const float s4 = static_cast<float>(st(4)), s2 = static_cast<float>(st(2));
  // Carries the contact point along with his present movement and refuses only when both looks
  // miss: more than 256 units off after st(4) and more than 128 off after st(2). One good look is
  // enough.
  if (dist_sq_int(at.x + s4 * p->vx, at.z + s4 * p->vz, pred_x(i), pred_z(i)) > 256u * 256u &&
      dist_sq_int(at.x + s2 * p->vx, at.z + s2 * p->vz, pred_x(i), pred_z(i)) > 128u * 128u)
    return false;
  apply_turn_motion_step(p);
  enter_challenge(p, *c.z, 64);
  start_motion(p, m, 0);
  set_mirror(p, mirror);
  const bool sharp = match_random_chance(pct(p, 84, 23, 20) - 20);
  // Full playback rate needs both the lucky draw and a ball that stays free for longer than
  // st(12); in every other case the reach plays at 0.7 of its rate.
  if (!(sharp && ball_free_frames() > static_cast<float>(st(12)))) scale_rate(p, 0.7f);
  p->facing = p->wanted_angle = cb;
  play_angle(p) = p->move_angle = at.angle;
  challenge_speed(p) = v;
  reblend(p, 4);
  // Braking is limited to 1536 at the start, and a slower player is not sped up here. With v =
  // 3000 a speed of 5000 drops to 3464, 4000 drops to 3000 and 2000 stays; move_speed gets v in
  // each case.
  p->speed = p->speed > v + 1536 ? p->speed - 1536 : std::min(p->speed, v);
  p->move_speed = v;
  move_kind(p) = 2;
  return true;
}

// The block turning into Z (sub-state 32, motion 448 or 765).
bool try_turning_block(Challenge& c) {
  MatchPlayer* p = c.p;
  const MatchPlayer& z = *c.z;
  int b;
  const std::uint16_t zm = motion_of(&z);
  if (g_ball.keeper_ball_phase < 2 && gap(g_ball.m.direction, p->own_goal_angle) > 95) {
    // Only b == 0 stops the block; 1 and 2 continue alike. Testing this case first matters,
    // because it lets the block go ahead even when the exclusions of the next branch would apply.
    b = 1;
  } else if (is(zm, {54, 57, 71, 77}) || z.action_state == kActChallenge ||
             (p->speed > 2047 && z.speed > pace_limit(p, 3840))) {
    b = 0;
  } else {
    b = 2;
  }
  const int f10 = fr(10);
  const std::uint16_t l = angle_to_ball_at(p, f10);
  if (b != 0 && gap(l, p->facing) > 47) b = 0;
  if (ball_free_frames() < static_cast<float>(st(8)) || c.knock_on || c.dz > 102400 || gap(c.bz, p->facing) > 16 ||
      b == 0)
    return false;
  if (p->speed > 2048 && (gap(l, p->facing) > 39 || gap(l, p->move_angle) > 47)) return false;
  const int foot = turn_moves::foot_bit(p);
  // The contact point is taken at motion frame 10 but measured against the ball f10 logic frames
  // ahead, since the motion and the match count their frames separately.
  const Reach at = contact_reach_ball(p, kTurningBlock, 10, l, foot, f10);
  std::int32_t t = speed_by_travel(at.dist, kTurningBlock, 10.0f, time_scale());
  // When both face much the same way the required speed is eased by 2048, and the t >= 2048 test
  // keeps it from going negative.
  if (gap(z.facing, p->facing) <= 32 && t >= 2048) t -= 2048;
  // a is the speed he can still have after turning to the ball. Beyond the angle limit only 512 is
  // assumed, which rules out nearly every block, except that against motion 111 the next line puts
  // a pace limit in its place.
  std::int32_t a = gap(l, p->move_angle) <= 80 ? speed_after_turn(p, l, p->move_angle, 4096, 64) : 512;
  if (zm == 111) a = pace_limit(p, 6400);
  // At a middling speed the contact must also lie close to his line of movement. For t = 4000 that
  // concerns speeds 1536 to 5535; a slower or a faster player may start with the contact farther
  // off his line.
  if (a < t || !(p->speed >= t + 1536 || p->speed <= 1535 || gap(at.angle, p->move_angle) <= 32)) return false;
  set_mirror(p, foot);
  apply_turn_motion_step(p);
  // He gains at most 2048 at once but comes down to t directly: with t = 4000 a speed of 1000
  // becomes 3048 and 5000 becomes 4000.
  p->speed = std::min(p->speed + 2048, t);
  p->move_speed = p->speed;
  if (motion_is_moving(kTurningBlock)) player_motion_step(p);
  p->wanted_angle = l;
  const bool keen = match_random_chance(pct(p, 84, 23, 20));
  enter_challenge(p, z, 32);
  start_motion(p, keen ? kTurningBlockKeen : kTurningBlock, 0);
  set_mirror(p, foot);
  // The turn is spread over the f10 frames before contact, so he faces the ball when the block
  // reaches it.
  p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, l, f10));
  p->move_angle = at.angle;
  reblend(p, 4);
  return true;
}

// The closing-down run (sub-state 8, or 202 for the turned run 40).
bool try_closing_down(Challenge& c) {
  MatchPlayer* p = c.p;
  const MatchPlayer& z = *c.z;
  if (motion_in_step_set(p) || !c.allowed) return false;
  enter_challenge(p, z, 8);
  facing_hold(p) = 1;
  p->wanted_angle = p->facing;
  // The chase speed starts 1024 above the faster of the two. Within 256 units of a Z below the
  // pace limit it is held to Z's speed + 1536, so he doesn't overrun him: speeds 6000 and 4000
  // give 7024, then 5500.
  std::int32_t cs = std::max(p->speed + 1024, z.speed + 1024);
  if (c.dz < 0x10000 && z.speed < pace_limit(p, 6400)) cs = std::min(cs, z.speed + 1536);
  cs = std::min(cs, p->top_speed + 8 * pct(p, 84, 23, 20) - 1300);
  // This floor comes last on purpose of order: it wins over both caps above, so the run is never
  // slower than the pace limit for 6400.
  cs = std::max(cs, pace_limit(p, 6400));
  challenge_speed(p) = cs;
  const int mirror = side_of(c.l, c.bz);
  if (c.e > 95 && c.dz > 73984) {
    start_motion(p, kTurnedCloseDownRun, 0);
    set_mirror(p, mirror ^ 1);
    // Only the sub-state is replaced here; the target, the armed contact and the cleared flags
    // from enter_challenge stay in force for the turned run.
    p->sub_state = sub_code(ChallengeStep::kUnderPressureClosing);
  } else {
    start_motion(p, kCloseDownRun, 0);
    set_mirror(p, mirror);
    scale_rate(p, kCloseDownRate);
  }
  reblend(p, 6);
  return true;
}

// Steps 7.5 to 7.7: the turning block, else the closing-down run.
bool try_block_or_close_down(Challenge& c) { return try_turning_block(c) || try_closing_down(c); }

// The reaching block turning 90 degrees (sub-state 40, motion 788).
bool try_reaching_block(Challenge& c) {
  MatchPlayer* p = c.p;
  const MatchPlayer& z = *c.z;
  // Besides a middling pace, this wants a moving, low ball that will be more than 480 units from Z
  // at frame m, so that it can be played clear of his body.
  if (p->speed < pace_limit(p, 4352) || p->speed >= pace_limit(p, 6912) || g_ball.m.speed <= 4096 ||
      dist_sq_int(z.x, z.z, pred_x(c.m), pred_z(c.m)) <= 480u * 480u || !ball_low_at(p, c.m) ||
      gap(g_ball.m.direction, p->ball_angle) <= 79 || c.e > 0x6800 || gap(p->move_angle, g_ball.m.direction) <= 95)
    return false;
  const float s8 = static_cast<float>(st(8));
  // Compares Z's bearing now with his bearing st(8) steps later. The side on which he is crossing
  // decides both the mirror and the way the block turns.
  const std::uint16_t c1 = angle_to_point(p->x, p->z, z.x + s8 * z.vx, z.z + s8 * z.vz);
  const int side = side_of(c.bz, c1);
  const std::int32_t turn = motion_angle_rate(kReachingBlock, 10, 90);
  const std::uint16_t g = a16(side ? c.g + turn : c.g - turn);
  // A successful test leaves the speed and direction of the meeting in g_player_frame.
  // apply_meeting_result reads them below, so no other meeting test may run in between.
  if (!motion_meets_ball(p, kReachingBlock, g, p->speed, side, 0, c.m, 10, time_scale(), 0)) return false;
  p->return_state = 255;
  enter_challenge(p, z, 40);
  start_motion(p, kReachingBlock, 0);
  set_mirror(p, side);
  p->wanted_angle = g;
  reblend(p, 4);
  apply_meeting_result(p);
  // Spreads the turn to g over the m frames until the ball is met; safe_divisor covers an m of 0.
  p->turn_step = static_cast<std::uint16_t>(static_cast<std::int32_t>(angle_distance(p->facing, g)) / safe_divisor(c.m));
  return true;
}

// kStarted means the player has already been changed and the cascade must stop. kGiveUp also stops
// it, with nothing started, and only kNext lets the option after the slide be tried.
enum class Outcome { kStarted, kGiveUp, kNext };

// When the player cannot reach the ball point: he gives up unless he runs
// along with Z, who may still be blocked or closed down.
Outcome fall_back(Challenge& c) {
  // If the cascade went straight to step 8, this is the first try of the turning block and the
  // closing-down run.
  if (gap(c.p->move_angle, c.z->move_angle) > 63) return Outcome::kGiveUp;
  return try_block_or_close_down(c) ? Outcome::kStarted : Outcome::kGiveUp;
}

// The slide (motions 927 and 928, sub-state 206).
Outcome try_slide(Challenge& c) {
  MatchPlayer* p = c.p;
  if (p->speed <= pace_limit(p, 6400)) return Outcome::kNext;
  // In the band between the two pace limits the slide is kept for a Z within 336 units, as 0x1B900
  // is 336 squared. Above the band the distance doesn't matter.
  if (p->speed < pace_limit(p, 6912) && c.dz > 0x1B900) return Outcome::kNext;  // the poke instead
  const std::uint16_t motion = gap(c.g, p->facing) <= 16 ? 927 : 928;
  const int key = motion_key_frame(motion);
  const int m = fr(key);
  const std::uint16_t lo = angle_to_ball_at(p, m);
  const int mirror = side_of(lo, p->facing);
  const Reach at = contact_reach_ball(p, motion, key, p->facing, mirror, m);
  const std::int32_t f = speed_over_frames(at.dist, m);
  // f is the speed at which the foot arrives together with the ball. If he is not running that
  // fast already, or can't, the slide would come up short.
  if (std::min(p->top_speed, p->speed) < f) return fall_back(c);
  // A ball too high for the slide ends the whole cascade; the poke is not tried after it.
  if (!ball_low_at(p, m)) return Outcome::kGiveUp;
  const bool early = ball_free_frames() < static_cast<float>(st(20)) && ability(c.z, 124, 23) < 90;
  enter_challenge(p, *c.z, 206);
  // With the ball free for longer than st(8) he slides straight on. Otherwise he turns toward the
  // ball, his facing by at most 2048 (about 11 degrees) and his movement by 5 * (pct + 512), which
  // is 2560 for a pct of 0 and 3060 for 100.
  if (ball_free_frames() > static_cast<float>(st(8))) {
    p->wanted_angle = p->facing;
    play_angle(p) = p->move_angle;
  } else {
    p->wanted_angle = toward(lo, p->facing, 2048);
    p->move_angle = toward(at.angle, p->move_angle, static_cast<std::uint32_t>(5 * (pct(p, 84, 23, 20) + 512)));
  }
  if (early) {
    ball_contact_mode(p) = 3;
    move_kind(p) = 2;
  }
  start_motion(p, motion, 0);
  set_mirror(p, mirror);
  reblend(p, 6);
  // The speed approaches f by at most 1024 and settles on it once within that range: with f =
  // 5000, a speed of 6500 becomes 5476 and 5800 becomes 5000.
  if (p->speed > f + 1024) p->speed -= 1024;
  else if (p->speed < f - 1024) p->speed += 1024;
  else p->speed = f;
  p->turn_step = static_cast<std::uint16_t>(static_cast<std::int32_t>(angle_distance(p->facing, p->wanted_angle)) /
                                            safe_divisor(m));
  set_rate(p, early ? c.r * 0.8f : c.r);
  return Outcome::kStarted;
}

// The standing poke (sub-state 36, motions 750, 556 and 794).
Outcome try_poke(Challenge& c) {
  MatchPlayer* p = c.p;
  const MatchPlayer& z = *c.z;
  std::uint16_t g = c.g;
  const float bff = ball_free_frames();
  // With little time left he can't turn far, so an aim well off his facing is pulled back to at
  // most 4096 from it. Everything below, from the mirror to the speed, uses this limited g.
  if (bff <= static_cast<float>(st(10)) && gap(g, p->facing) > 15) g = toward(g, p->facing, 4096);
  if (gap(g, p->move_angle) > 80) return Outcome::kGiveUp;
  const int f10 = fr(10);
  // A player rated below 90 pokes earlier when the ball will not stay free for long. If st(20) is
  // 20, st(4) is 4 and bff is 8, the frame is 10 - 12 / 4 = 7 before scaling. It never falls below
  // 1, as the playback rate divides by m.
  int m = f10;
  if (bff < static_cast<float>(st(20)) && ability(p, 124, 23) < 90)
    m = std::max(1, fr(10 - static_cast<std::int32_t>((static_cast<float>(st(20)) - bff) /
                                                     static_cast<float>(safe_divisor(st(4))))));
  const float t10 = static_cast<float>(f10);
  const std::uint32_t mine = dist_sq_int(p->x + t10 * p->vx, p->z + t10 * p->vz, pred_x(f10), pred_z(f10));
  const std::uint32_t his = dist_sq_int(z.x + t10 * z.vx, z.z + t10 * z.vz, pred_x(f10), pred_z(f10));
  // Both sums are squared distances to the same ball point, each player moved on by f10 steps. The
  // challenger may be worse off by 409600, which is 640 squared, and the 64-bit sum can't wrap for
  // a distant Z.
  if (static_cast<std::uint64_t>(mine) > static_cast<std::uint64_t>(his) + 409600u || !ball_low_at(p, m))
    return Outcome::kGiveUp;
  std::uint16_t motion = kPoke;
  // The call also sets meet_contact_gap, which the next line reads, so the two belong together.
  // Only a gap above 39 lets the closer variant choose the mirror; otherwise the side of g
  // decides.
  const std::uint8_t closer = closer_contact_variant(p, kPoke, 10, g, m);
  int mirror = g_player_frame.meet_contact_gap > 39 ? closer : side_of(g, p->facing);
  Reach at = contact_reach_ball(p, motion, 10, g, mirror, m);
  bool extra = false;
  // A slow player with Z at least 320 units from the contact point reaches 40 units farther. The
  // choice is remembered in extra and handed on through action_param_e once the challenge has been
  // entered.
  if (p->speed < pace_limit(p, 5376) && dist_sq_int(z.x, z.z, at.x, at.z) >= 320u * 320u) {
    at.dist += 40;
    extra = true;
  }
  // The poke is played so that its key frame falls on frame m.
  const float key = static_cast<float>(motion_key_frame(motion));
  std::int32_t v = speed_by_travel(at.dist, motion, key, key / static_cast<float>(m));
  // The normal poke would need him to slow by more than 1024, so the short one is measured
  // instead. Mirror, contact point and speed are all worked out anew, and the 40 extra units go
  // with the old measurement.
  if (v + 1024 < p->speed) {
    motion = kShortPoke;
    const std::uint8_t near = closer_contact_variant(p, kShortPoke, 10, g, m);
    mirror = g_player_frame.meet_contact_gap > 39 ? near : side_of(g, p->facing);
    at = contact_reach_ball(p, motion, 10, g, mirror, m);
    v = speed_over_frames(at.dist, f10);
    extra = false;
  }
  // Braking is limited to 2048: at speed 6000 the poke runs at 4000 or more, even if the contact
  // needs less.
  v = std::max(v, p->speed - 2048);
  const std::int32_t skill = 2 * pct(p, 84, 23, 20) + 2048;
  // A fast player keeps at most 95 percent of his speed and a slower one may gain 512, but neither
  // limit goes below skill. With a pct of 50 skill is 2148, so a standing player can still step
  // into the poke.
  const std::int32_t most = p->speed > pace_limit(p, 4864) ? std::max(p->speed * 95 / 100, skill)
                                                           : std::max(p->speed + 512, skill);
  const std::int32_t a = std::min(speed_after_turn(p, g, p->move_angle, most, 64), pace_limit(p, 7424));
  // a is what he can manage after turning to g and v is what the contact needs, so a smaller a
  // means the foot would be late.
  if (a < v) return fall_back(c);
  if (p->speed > 2048 && gap(angle_to_ball_at(p, m), p->move_angle) > 47) return Outcome::kGiveUp;
  const auto et = gap(at.angle, p->move_angle);
  if (et > 15 && p->speed > pace_limit(p, 5376) && p->speed * 95 / 100 < v) return Outcome::kGiveUp;
  if (et >= 64) return Outcome::kGiveUp;
  const bool sharp = c.wide && match_random_chance(pct(p, 84, 23, 20) - 20);
  enter_challenge(p, z, 36);
  // Must come before the rate is set, because frames_to_key_frame is given only the player and so
  // works from the motion he is now playing.
  start_motion(p, sharp ? kWidePoke : motion, 0);
  // A motion whose key frame lies at frame 0 keeps its own rate: a rate of
  // 0 would never end the poke.
  if (const float rate = frames_to_key_frame(p, m); rate > 0.0f) set_rate(p, rate);
  set_mirror(p, mirror);
  p->facing = p->wanted_angle = g;
  p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, g, m));
  // Only a ball about to be played bends his run toward the contact. A fast player whose contact
  // lies well off his line is limited to 8192, an eighth of a turn; others take the new direction
  // at once.
  if (bff <= static_cast<float>(st(8))) {
    p->move_angle = (et > 31 && p->speed > 2048) ? toward(at.angle, p->move_angle, 8192) : at.angle;
  }
  p->move_speed = p->speed = v;
  if (motion_is_moving(motion_of(p))) player_motion_step(p);
  if (sharp) {
    ball_contact_mode(p) = 3;
    move_kind(p) = 2;
  }
  reblend(p, 4);
  if (extra) p->action_param_e = 1;
  return Outcome::kStarted;
}

}  // namespace

// Takes over the speed and direction of the last motion_meets_ball result, so it has to follow a
// successful test directly. The motion step runs with the new speed but while move_angle still
// holds the old direction.
void apply_meeting_result(MatchPlayer* p) {
  g_ball_play.out_of_possession[p->team & 1] = 0;
  ball_contact_mode(p) = 0;
  p->move_speed = g_player_frame.meet_speed;
  player_motion_step(p);
  p->move_angle = g_player_frame.meet_direction;
}

// Unlike the challenges it ends in kActMeetBall and sets no challenge_target. Nothing on the
// player is changed until the last test has passed, so a false result leaves him free for other
// options.
bool try_run_on_trap(MatchPlayer* p) {
  if (ball_free_frames() <= static_cast<float>(st(8)) || g_ball_play.ball_owner == 0 ||
      gap(p->ball_angle, p->facing) > 55 || gap(p->move_angle, p->facing) > 15)
    return false;
  const int f = fr(motion_key_frame(kRunOnTrap));
  const int mirror = side_of(p->ball_angle, p->move_angle);
  const Reach at = contact_reach_ball(p, kRunOnTrap, motion_key_frame(kRunOnTrap), p->move_angle, mirror, f);
  if (at.dist > 28) return false;
  // P(f) and the ball owner must lie on the side of the mirror.
  const MatchPlayer* owner = player_if_any(g_ball_play.ball_owner);
  if (side_of(angle_to_ball_at(p, f), p->move_angle) != mirror) return false;
  if (owner && side_of(angle_to_point(p->x, p->z, owner->x, owner->z), p->move_angle) != mirror) return false;
  std::int32_t e = speed_by_travel(at.dist, kRunOnTrap, static_cast<float>(motion_key_frame(kRunOnTrap)), time_scale());
  // The contact may ask for less than 1536 more speed, and braking is limited to the same amount.
  // At speed 4000 an e of 5536 is refused, while an e of 2000 is raised to 2464.
  if (e >= p->speed + 1536) return false;
  if (p->speed > 1536) e = std::max(e, p->speed - 1536);
  // Kept because move_angle is overwritten before the old value is needed: he goes on facing the
  // way he ran while his movement turns to the contact.
  const std::uint16_t old_move = p->move_angle;
  start_motion(p, kRunOnTrap, 0);
  reblend(p, 4);
  set_mirror(p, mirror);
  p->speed = e;
  p->move_angle = p->wanted_angle = at.angle;
  p->facing = old_move;
  ball_contact_mode(p) = 3;
  p->turn_step = 0;
  enter_state(p, kActMeetBall, kRunOnTrapSub);
  return true;
}

// A true result has two meanings: closing down is allowed, or the run-on trap has already started
// and changed the player. The caller must look at action_state before it goes on with the cascade.
bool close_down_allowed(int, MatchPlayer* p, const MatchPlayer& z, std::uint16_t g, std::uint16_t bz, std::uint32_t dz,
                        std::uint32_t zb) {
  if (p->speed < 1024 || (z.speed < 2560 && p->speed > 4096) || zb > 0x40000u) return false;
  if (p->speed > pace_limit(p, 4352) && gap(g, p->facing) >= 40) return try_run_on_trap(p);
  if (dz > 97344 || gap(p->facing, z.facing) >= 52 || gap(bz, p->facing) >= 66) return false;
  // What remains is the run at his shoulder: he moves almost straight at the ball of the near
  // future while Z is clearly to one side, more than 40 but less than 66 off his facing.
  return gap(p->move_angle, angle_to_ball_at(p, st(8))) <= 16 && gap(bz, p->facing) > 40;
}

int start_lunge_block(MatchPlayer* p, MatchPlayer& z, float r) {
  if (g_ball_play.ball_owner == 0 || motion_of(&z) == 819) return 0;
  const std::uint16_t bz = bearing_to(p, z);
  if (gap(bz, p->facing) >= 9) return 0;
  // f is the number of logic frames in which the motion reaches its key frame at rate r. The same
  // r has to be set on the motion below, or contact and ball would no longer meet on frame f.
  const int f = frames_to_cover(static_cast<float>(motion_key_frame(kLungeBlock)), r);
  const std::uint16_t o = angle_to_ball_at(p, f);
  const int mirror = side_of(p->facing, z.facing);
  const Reach at = contact_reach_ball(p, kLungeBlock, motion_key_frame(kLungeBlock), o, mirror, f);
  const std::int32_t v = speed_by_travel(at.dist, kLungeBlock, static_cast<float>(motion_key_frame(kLungeBlock)), r);
  const std::uint16_t u = at.angle;
  // Among these tests the present speed must lie near the needed one: for v = 3000, from 1977 to
  // 5047, before the pace limits cut the range further.
  if (gap(o, z.facing) >= 49 || v >= pace_limit(p, 5888) || gap(o, bz) <= 32 || z.ball_dist_sq < 82944 ||
      v >= p->speed + 1024 || p->speed >= v + 2048 || p->speed >= pace_limit(p, 4864) ||
      z.speed >= pace_limit(p, 4864) || dist_sq_int(z.x, z.z, pred_x(0), pred_z(0)) > 288u * 288u ||
      g_ball.prediction.speed[prediction_frame(f)] >= 4096 || z.ball_dist_sq >= p->ball_dist_sq + 0x4000 ||
      gap(o, p->facing) >= 65 || gap(u, p->move_angle) >= 21 || gap(u, bz) <= 16)
    return 0;
  apply_turn_motion_step(p);
  set_mirror(p, mirror);
  enter_challenge(p, z, 96);
  start_motion(p, kLungeBlock, 0);
  set_mirror(p, mirror);
  reblend(p, 6);
  // The ball owner becomes the target even if the caller passed another opponent as z.
  if (MatchPlayer* owner = player_if_any(g_ball_play.ball_owner)) challenge_target(p) = owner->id;
  p->move_speed = p->speed = v;
  p->wanted_angle = o;
  p->move_angle = u;
  set_rate(p, r);
  p->turn_step = static_cast<std::uint16_t>(static_cast<std::int32_t>(angle_distance(p->wanted_angle, p->facing)) /
                                            safe_divisor(f));
  return 1;
}

int start_block_motion(MatchPlayer* p, MatchPlayer& z) {
  if (player_is_busy(p)) return 0;
  const std::uint16_t bz = bearing_to(p, z);
  const float s16 = static_cast<float>(st(16));
  if (gap(bz, p->move_angle) > 47 || z.speed > pace_limit(p, 4352) ||
      dist_sq_int(p->x, p->z, z.x + s16 * z.vx, z.z + s16 * z.vz) > 0x79000u ||
      gap(player_play_facing(p), player_play_facing(&z)) > 95)
    return 0;
  // The key frame c serves twice, as the motion frame of the contact and as the number of steps Z
  // is carried on along his present velocity, so both are expected at tx, tz together.
  const int c = motion_key_frame(kBlockIntoPath);
  const float tx = z.x + static_cast<float>(c) * z.vx, tz = z.z + static_cast<float>(c) * z.vz;
  const std::uint16_t play_facing = player_play_facing(p);
  // He may turn by at most 3840, about 21 degrees, from the way he is playing. The contact is then
  // measured with this limited facing, not with the full angle to Z.
  const std::uint16_t f = toward(angle_to_point(p->x, p->z, tx, tz), play_facing, 15 * 256);
  const Reach at = contact_reach(p, kBlockIntoPath, c, f, mirror_of(p), tx, tz);
  const std::int32_t v = speed_by_travel(at.dist, kBlockIntoPath, static_cast<float>(c), time_scale());
  if (p->speed + 1024 < v) return 0;
  enter_challenge(p, z, 32);
  // Has to follow enter_challenge, which arms the contact; this block starts with it off.
  contact_armed(p) = 0;
  start_motion(p, kBlockIntoPath, 0);
  reblend(p, 4);
  p->wanted_angle = f;
  p->move_speed = v;
  p->move_angle = toward(f, play_facing, 4096);
  p->turn_step = static_cast<std::uint16_t>(turn_steps_to_angle(p, f, c));
  p->target_x = tx;
  p->target_z = tz;
  return 1;
}

int start_reach_block(MatchPlayer& z, MatchPlayer* p) {
  if (player_is_busy(p) || !motion_in_run_set(&z)) return 0;
  // Z must be jogging, at 1025 to 3839, and the player at least 1025 faster: against a Z at 2000
  // he needs 3025.
  if (z.speed < 1025 || z.speed > 3839 || p->speed < z.speed + 1025) return 0;
  if (gap(p->facing, p->move_angle) > 32 || gap(player_play_facing(p), player_play_facing(&z)) > 64) return 0;
  const int e = motion_key_frame(kReachBlock);
  const std::uint16_t zb = bearing_to(&z, *p);
  const float ef = static_cast<float>(e);
  // Aims 64 units short of Z's expected position, on the side facing the player, because zb is the
  // bearing from Z back to him.
  const float tx = z.x + ef * z.vx + static_cast<float>(dir_step_x(zb, 64));
  const float tz = z.z + ef * z.vz + static_cast<float>(dir_step_z(zb, 64));
  const std::uint16_t r = angle_to_point(p->x, p->z, tx, tz);
  if (gap(r, p->facing) > 16) return 0;
  const Reach at = contact_reach(p, kReachBlock, e, p->facing, mirror_of(p), tx, tz);
  const std::int32_t a = speed_by_travel(at.dist, kReachBlock, ef, time_scale());
  if (a > pace_limit(p, 6400)) return 0;
  enter_challenge(p, z, 32);
  contact_armed(p) = 0;
  start_motion(p, kReachBlock, 0);
  reblend(p, 4);
  p->move_speed = a;
  p->move_angle = at.angle;
  p->turn_step = static_cast<std::uint16_t>(static_cast<std::int32_t>(angle_distance(p->facing, r)) / safe_divisor(e));
  p->target_x = tx;
  p->target_z = tz;
  return 1;
}

// A way into the slide apart from the cascade of try_start_challenge, for a ball well behind the
// player's shoulder. It needs an owner on the other side, and all tests come before the first
// change to the player.
int try_start_sliding_challenge(MatchPlayer* p, int enter) {
  MatchPlayer* owner = player_if_any(g_ball_play.ball_owner);
  if (!owner || (owner->side & 1) == (p->side & 1) || p->role > 23) return 0;
  // At a stamina of 19 percent or less only about one try in ten goes on.
  if (player_stamina_percent(p) <= 19 && match_random_below(10) != 0) return 0;
  const std::uint8_t option = match_option_byte();
  if (option == 0 || option == 3) return 0;
  if (std::fabs(p->x) >= kSlideGoalZoneX && std::fabs(p->z) <= kSlideGoalZoneZ) return 0;
  const std::uint16_t a = angle_to_ball_at(p, 0);
  if (angle_distance(g_ball.m.direction, a) > 27306) return 0;
  constexpr int kSlideFrame = 24;
  const std::uint16_t u = angle_to_ball_at(p, kSlideFrame);
  const auto d = static_cast<std::int32_t>(angle_distance(p->facing, u));
  // The limits are about 110 and 145 degrees between his facing and the ball 24 frames ahead.
  // Motion 753 turns him that far, so smaller and larger turns are refused.
  if (d < 20025 || d > 26396) return 0;
  const int side = side_of(u, p->facing);
  if (side == mirror_of(p)) return 0;
  const Reach at = contact_reach_ball(p, kSlideFromTurn, kSlideFrame, u, side, kSlideFrame);
  const std::int32_t gs = speed_by_travel(at.dist, kSlideFromTurn, static_cast<float>(kSlideFrame), time_scale());
  // The needed speed is held against the motion's own travel speed, not the player's: it may
  // exceed it by 1024 at most.
  if (static_cast<std::int32_t>(record_travel_speed(motion_record(kSlideFromTurn))) + 1024 < gs) return 0;
  start_motion(p, kSlideFromTurn, 0);
  p->speed = gs;
  p->target_x = pred_x(kSlideFrame);
  p->target_z = pred_z(kSlideFrame);
  p->wanted_angle = u;
  // The whole-number division can leave the turn slightly short: 20025 / 24 is 834 per frame, or
  // 20016 in all.
  p->turn_step = static_cast<std::uint16_t>(d / kSlideFrame);
  p->move_angle = at.angle;
  set_mirror(p, side);
  touch_frame(p) = kSlideFrame;
  contact_armed(p) = 1;
  challenge_target(p) = owner->id;
  // With enter 0 the motion, target and contact are set but the action state is not, so the caller
  // has to enter the state himself. The return value is 1 either way.
  if (enter != 0) enter_state(p, kActChallenge, sub_code(ChallengeStep::kSlide));
  return 1;
}

bool try_start_challenge(MatchPlayer* p) {
  // 1.
  if (g_ball.state == kBallDeflected || !last_touch_not_own_side(p) || motion_of(p) == 693 || motion_of(p) == 695) return false;
  // 2.
  MatchPlayer* z = player_if_any(g_ball_play.ball_owner);
  if (g_ball_play.ball_owner == 0) {
    // For a loose ball the other side's active player stands in as Z, but only within 288 units of
    // the ball (82944 is 288 squared).
    z = player_if_any(g_active_player_pair[(p->side & 1) ^ 1].active);
    if (!z || z->ball_dist_sq > 82944) return false;
  }
  if (!z || z == p || player_is_busy(z)) return false;
  // 3.
  if (ball_free_frames() <= static_cast<float>(st(4)) && p->speed > pace_limit(p, 6400) &&
      gap(p->ball_angle, p->facing) >= 24)
    return false;
  Challenge c;
  c.p = p;
  c.z = z;
  c.dz = dist_sq_to(p, *z);
  c.bz = bearing_to(p, *z);
  // 4.
  const std::uint16_t zm = motion_of(z);
  c.knock_on = is(zm, {100, 101, 102, 567}) || (zm == 89 && gap(g_ball.m.direction, p->ball_angle) > 119);
  c.shielding = zm == 111 || zm == 819;
  // 5.
  if (p->ball_dist_sq + 0x40000 >= z->ball_dist_sq) {
    // A pct of 50 gives exactly the time scale, (100 + 900) * 0.001 = 1; lower ratings play the
    // motions slower and higher ones faster.
    c.r = static_cast<float>(2 * pct(p, 84, 23, 20) + 900) * time_scale() * 0.001f;
    // Z at 320 units or more calls for the block into his path, a nearer Z for the reaching block,
    // so one pass tries just one of them.
    if (c.dz > 102399 ? start_block_motion(p, *z) : start_reach_block(*z, p)) return true;
    if (start_lunge_block(p, *z, c.r)) return true;
    if (try_low_intercept(c)) return true;
  }
  // 6.
  if (p->speed > 2048 && gap(p->move_angle, p->facing) > 47) return false;
  // 7.
  if (p->ball_dist_sq + 0x10000 < z->ball_dist_sq) return false;
  c.m = fr(10);
  c.l = angle_to_ball_at(p, c.m);
  c.wide = gap(c.l, p->facing) > 48;
  c.g = c.wide ? p->ball_angle : c.l;
  const std::uint16_t ref = gap(z->facing, g_ball.m.direction) >= 80 ? z->facing : g_ball.m.direction;
  c.e = std::min<std::uint32_t>(angle_distance(p->ball_angle, ref), gap(p->facing, z->facing));
  c.allowed = close_down_allowed(c.m, p, *z, c.g, c.bz, c.dz, z->ball_dist_sq);
  if (p->action_state == kActMeetBall) return true;  // the run-on trap started
  bool options = !c.allowed && angle_distance(p->facing, c.g) < 12289;
  if (!options && !c.knock_on && !c.shielding) {
    // A better player needs the ball free for less time: a pct of 90 gives 8 - 3 = 5 before
    // scaling, a pct of 0 gives 8.
    const int aw = fr(8 - pct(p, 84, 23, 20) / 30);
    if (ball_free_frames() >= static_cast<float>(aw)) {
      const bool alongside = gap(p->move_angle, z->move_angle) <= 32 && gap(c.g, c.bz) <= 32;
      if (!alongside && gap(p->ball_angle, p->facing) <= 64 && angle_distance(p->facing, c.g) < 0x3000 &&
          (c.e > 0x4FFF || (c.e > 18431 && c.dz > 0x1B900)))
        options = true;
    }
  }
  // With options set, step 7 is passed over and comes back only through fall_back. Without it, a
  // failed step 7 still goes on to the options of step 8.
  if (!options && try_block_or_close_down(c)) return true;
  // 8.
  if (try_reaching_block(c)) return true;
  switch (try_slide(c)) {
    case Outcome::kStarted: return true;
    case Outcome::kGiveUp: return false;
    case Outcome::kNext: break;
  }
  return try_poke(c) == Outcome::kStarted;
}
