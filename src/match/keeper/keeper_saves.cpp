/*
 * Settles what becomes of a ball at the goalkeeper's hands: held, knocked down, tipped on or
 * parried. A dive goes through keeper_dive_deflect, which asks keeper_must_parry (itself rolling
 * keeper_fumbles) and then either catches or builds a direction, lift and power for the parry. The
 * simpler contacts go through keeper_catch_or_fumble. The decisions read shared state: the ball
 * and its predicted point 0, the time since the last touch, and the hand's position and contact
 * distance, which must be up to date before the calls. Heights are negative upward, so a smaller y
 * is a higher ball. Many steps draw random numbers, so asking the same question twice can give two
 * answers.
 */
#include "match/keeper/keeper_saves.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/core/abilities.h"
#include "match/core/ball.h"
#include "match/core/goal_net.h"
#include "match/core/loose_ball.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_condition.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/keeper/contact_reach.h"
#include "match/keeper/keeper_contacts.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_with_ball.h"
#include "match/motion/motion_geometry.h"
#include "match/keeper/save_choices.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"

using namespace action_local;

namespace {

constexpr std::uint16_t kBallStateShot = 4;
constexpr std::uint16_t kBallStateDeflected = 11;
constexpr std::int32_t kHardShotSpeed = 0x5800;
constexpr std::int32_t kHardShotFrames = 80;
constexpr std::uint8_t kFlightAfterContact = 4;
constexpr std::uint8_t kSaveKindCatch = 1;
constexpr std::uint8_t kSaveKindFumbled = 3;
// The catch limit: a quick fast ball is always parried; otherwise the
// limit is this base, the keeper's handling and the clock.
constexpr std::int32_t kQuickBallSpeed = 0x3000, kQuickBallFrames = 32;
constexpr std::int32_t kCatchLimitBase = 6144;
// The ball this near his goal line may find him less sure.
constexpr float kOnLineBand = 192.0f;
// The stretched dives, and how far (in the ground plane) their hands may
// be from the ball for a catch.
constexpr std::initializer_list<std::uint16_t> kStretchedDives = {963, 965, 969, 971, 975};
constexpr float kStretchedReach = 24.0f;
constexpr std::uint16_t kBallStatePenalty = 9;
// The fumble roll: a slow ball, a standing keeper, a sure-handed keeper, his
// own slow ball, the chest band and the pace below which a chest catch is
// surer.
constexpr std::int32_t kSlowCatch = 0x3000, kStandingSpeed = 0x400, kSureHands = 64, kOwnBallCatch = 0x4000;
constexpr std::int32_t kChestLow = 128, kChestHigh = 384, kChestCatchPace = 4864;
// Catches after which the ball is settled in the hands at once.
constexpr std::initializer_list<std::uint16_t> kQuickHoldMotions = {601, 633, 635, 637, 948, 950, 956, 969};

// Keeps the high byte of the speed for the save event: 0x5800 gives 88, and anything from 0xff00
// up stays at 255 instead of wrapping.
std::uint8_t speed_byte(std::int32_t speed) { return static_cast<std::uint8_t>(std::clamp(speed >> 8, 0, 255)); }

constexpr std::int32_t kSaveChance = kKeeperSaveChance;
// A parry kept off the ball's way back: within this of its reverse, the
// wider band when the hands met the ball late (past this contact distance).
constexpr std::uint32_t kParryBand = 0x6800, kLateParryBand = 0x7200;
constexpr std::int32_t kLateContact = 44;
// The posts' z for the parry round them (the nearer post of the goal at
// x <= 0 sits at 923 on the positive side), the touch lines' z and the
// band within which the ball is in front of the goal.
constexpr float kParryPostZ = 955.0f, kParryNearPostZ = 923.0f, kParryTouchZ = kTouchLineZ, kParryMouthZ = 939.0f,
                kParryWideZ = 935.0f;
constexpr std::uint16_t kLateDiveFirst = 618, kLateDiveLast = 627;

// A keeper without a motion player counts as not mirrored, so callers need no null test of their
// own.
bool mirrored(const MatchPlayer* k) {
  const MotionPlayer* mp = motion_player_of(*k);
  return mp != nullptr && mp->mirror != 0;
}

// a, or b turned by c toward a's side (b - c with the flag) when a lies
// farther than c from b.
std::uint16_t clamp_angle_near(std::uint16_t a, std::uint16_t b, std::uint32_t c, bool flag) {
  // The side comes from the flag alone and is not measured here. With b = 0x8000 and c = 0x6800, a
  // = 0x1000 lies 0x7000 away and becomes 0x1800 with the flag, 0xe800 without it. The cast lets
  // the sum wrap round the full circle.
  if (angle_distance(a, b) <= c) return a;
  return static_cast<std::uint16_t>(flag ? b - c : b + c);
}

}  // namespace

// Whether the ball was already held is read first, before the calls below can change its flight
// state. A repeated catch therefore posts no second save event and does not restart his holding
// count, while the touch, possession and ball position are refreshed on each call.
void keeper_catch_ball(MatchPlayer* k) {
  MatchBall& b = g_ball;
  BallPlayState& play = g_ball_play;
  const bool already_held = b.m.flight_state == kBallHeld;
  if (play.ball_controller != k->id) {
    const float clock = g_loose_ball.frames_since_touch;
    const float hard_frames = static_cast<float>(fr(kHardShotFrames));
    if (b.state == kBallStateShot && (clock < hard_frames || b.m.speed > kHardShotSpeed)) {
      // The weight of the replay grows with pace and with how little time he had. A shot at 25600
      // is 3072 over the limit and adds 2; with 32 frames left of the hard-shot time another 2 are
      // added, giving 6.
      std::int32_t w = 2;
      if (b.m.speed > kHardShotSpeed) w += (b.m.speed - kHardShotSpeed) / 1536;
      if (clock < hard_frames) w += static_cast<std::int32_t>(hard_frames - clock) / 16;
      match_output().catch_replay_trigger(1, std::clamp(w, 0, 255));
    } else {
      match_output().catch_replay_trigger(0, 0);
    }
    // The clock is restarted only after the replay weight has read it, and only when the ball was
    // not already under his control.
    g_loose_ball.frames_since_touch = static_cast<float>(st(0));
  }
  record_ball_touch(k->id);
  play.out_of_possession[k->team & 1] = 0;
  play.out_of_possession[(k->team & 1) ^ 1] = 1;
  g_goal_contact.kind = 0;
  b.hold_frames = static_cast<std::uint8_t>(is(motion_of(k), kQuickHoldMotions) ? st(0) : st(7));
  // The ball is put on its predicted point 0, the same point keeper_must_parry measures the hands
  // against.
  b.m.x = pred_x(0);
  b.m.y = pred_y(0);
  b.m.z = pred_z(0);
  if (!already_held) {
    post_save_event(k, kSaveKindCatch, speed_byte(b.m.speed));
    // A new catch starts the count of the frames he holds the ball.
    keeper_fields::hold_frames(k) = 0;
  }
  ball_caught(k);
  set_ball_contact_part(k);
  k->action_param_e = st(0);
  play.touch_run = 0;
}

// The event carries the speed the ball has at this moment. A caller that kicks the ball first, as
// keeper_catch_or_fumble does, reports the pace after the kick and not that of the incoming ball.
void keeper_settle_deflection(MatchPlayer* k, std::uint8_t save_kind) {
  set_ball_state(kBallStateDeflected);
  g_loose_ball.frames_since_touch = static_cast<float>(st(0));
  g_ball.retouch_lock = static_cast<std::uint8_t>(st(8));
  post_save_event(k, save_kind, speed_byte(g_ball.m.speed));
}

// The tests run from the certain cases to the rolled ones, and the first that applies ends the
// search. Since the fumble roll and the catch limit are both random, a caller should ask once per
// contact and keep the answer.
bool keeper_must_parry(const MatchPlayer* k) {
  const MatchBall& b = g_ball;
  if (b.state == kBallStatePenalty) return true;
  const std::uint16_t motion = motion_of(k);
  if (motion >= kLateDiveFirst && motion <= kLateDiveLast) return true;
  // The stretched dives hold only a ball that meets the hands.
  if (is(motion, kStretchedDives)) {
    // g_bone_world_position must already hold this keeper's hand. Only x and z are compared, so a
    // hand well above or below the ball can still count as meeting it.
    const float dx = g_bone_world_position.x - pred_x(0), dz = g_bone_world_position.z - pred_z(0);
    if (dx * dx + dz * dz > kStretchedReach * kStretchedReach) return true;
  }
  if (keeper_fumbles(k)) return true;
  const float clock = g_loose_ball.frames_since_touch;
  const std::int32_t speed = b.m.speed;
  // A better grade shortens the time in which a fast ball beats him: grade 4 leaves 28 frames,
  // grade 8 only 24.
  if (clock < static_cast<float>(frames_for_sim_rate(kQuickBallFrames - ability_grade(k))) && speed >= kQuickBallSpeed)
    return true;
  // The catch limit grows with the time he has had to see the ball.
  auto seen = static_cast<std::int32_t>(clock);
  if (g_ball_play.ball_owner != 0) seen += frames_for_sim_rate(16 + match_random_below(32));
  // The cap comes after the extra frames for an owned ball, so those frames cannot lift a shot
  // past the 80-frame allowance.
  if (b.state == kBallStateShot) seen = std::min(seen, frames_for_sim_rate(kHardShotFrames));
  const auto g = static_cast<std::int32_t>(rescale_percent(goalkeeping_ability(k), 20));
  // With g = 50, a roll of 1000 and 40 frames seen at 60 Hz the limit is 1600 + 1000 + 10240 +
  // 6144 = 18984. A ball exactly at the limit is still caught.
  std::int32_t limit = 32 * g + match_random_below(40 * g) + scale_by_sim_rate(256 * seen) + kCatchLimitBase;
  // The roll comes before the distance test, so a random number is drawn even when the ball is far
  // from the line. The cuts multiply: 18984 falls to 17085 near the line, and to 11959 if the
  // pitch flag is set too.
  if (!match_random_chance(g - 40) && std::fabs(b.m.x - keeper_fields::own_goal_x(k)) <= kOnLineBand) limit = limit * 9 / 10;
  if (pitch_condition_flag() != 0) limit = limit * 7 / 10;
  if (speed <= limit) return false;
  g_contact_scratch.parry_x = pred_x(0);
  g_contact_scratch.parry_y = pred_y(0);
  g_contact_scratch.parry_z = pred_z(0);
  return true;
}

bool keeper_fumbles(const MatchPlayer* k) {
  const std::int32_t ball = g_ball.m.speed;
  // This test adds the keeper's own speed to the ball's. A ball of 0x2900 met at a run of 0x800
  // makes 0x3100 and goes on to the later tests, where the ball's speed alone is judged if nobody
  // challenges him.
  if (k->speed + ball < kSlowCatch || k->speed < kStandingSpeed) return false;
  const auto handling = static_cast<std::int32_t>(goalkeeping_ability(k));
  const bool own_ball = newest_toucher() == k->id;
  // Height is negative upward, so the chest band lies between -384 and -128 before scaling by
  // ability.
  const bool at_chest = k->speed < pace_limit(k, kChestCatchPace) &&
                        g_ball.m.y <= -static_cast<float>(scale_by_ability(k, kChestLow)) &&
                        g_ball.m.y >= -static_cast<float>(scale_by_ability(k, kChestHigh));
  std::int32_t u = 0;
  if (!keeper_challenged(k)) {
    if (handling > kSureHands || ball < kSlowCatch || (own_ball && ball < kOwnBallCatch)) return false;
    u = handling + (at_chest ? 30 : 10);
  } else {
    if (own_ball && match_random_chance(handling + 10)) return false;
    // u is his chance to hold the ball, hence the negated roll at the end. Handling 50 with 12
    // drawn off gives 48, or 68 at the chest; unchallenged the same keeper would have 60 or 80.
    u = handling - match_random_below(20) + (at_chest ? 30 : 10);
  }
  return !match_random_chance(u);
}

void keeper_catch_or_fumble(MatchPlayer* k, std::int32_t loft_base, std::int32_t loft_spread) {
  // Permission is asked first, so no fumble roll is spent on a ball he may not handle. Such a ball
  // is knocked down just like a fumbled one and is reported with the same save kind.
  if (keeper_may_handle_ball(k) && !keeper_fumbles(k)) {
    keeper_catch_ball(k);
    return;
  }
  // Direction, power and loft are drawn in separate statements to fix their order. Drawn inside
  // the kick_ball call, C++ would not say which roll comes first, and the same random sequence
  // could give another result.
  const auto direction = static_cast<std::uint16_t>(k->facing + match_random_spread(0x2000));
  const std::int32_t power = 0x800 + match_random_below(0x800);
  const std::int32_t loft = loft_base + match_random_below(loft_spread);
  kick_ball(k, direction, power, loft);
  keeper_settle_deflection(k, kSaveKindFumbled);
}

// The parry point and the hand's point must already be in g_contact_scratch, as they are only read
// here. The ball is moved first, then its path is worked out again and the touch state set. Unlike
// keeper_settle_deflection, this posts no save event.
void keeper_tip_ball(MatchPlayer* k) {
  MatchBall& b = g_ball;
  const ContactScratch& c = g_contact_scratch;
  float y = (c.parry_y + c.bone_y) / 2.0f;
  // A falling ball must not be set higher, nor a rising one lower, by the midpoint with the hand.
  // In that case the ball's own height replaces the hand's: a falling ball at -100 with parry
  // point -120 and hand -140 goes to -110 instead of -130.
  if ((b.m.vertical_speed > 0.0f && y < b.m.y) || (b.m.vertical_speed < 0.0f && y > b.m.y)) y = (c.parry_y + b.m.y) / 2.0f;
  b.m.y = y;
  if (gap(angle_to_point(b.m.x, b.m.z, c.bone_x, c.bone_z), k->move_angle) <= 64) {
    b.m.x = (c.parry_x + c.bone_x) / 2.0f;
    b.m.z = (c.parry_z + c.bone_z) / 2.0f;
  } else {
    b.m.x = c.parry_x;
    b.m.z = c.parry_z;
  }
  b.m.spin = match_random_spread(128);
  b.m.flight_state = kFlightAfterContact;
  set_ball_contact_part(k);
  b.m.curl_side = static_cast<std::uint16_t>(b.prev_direction - b.m.direction) <= 0x8000 ? 1 : 0;
  b.m.curl = static_cast<std::uint16_t>(40 + match_random_below(32));
  // The prediction has to follow the new position, spin and curl, and the landing point is read
  // from b.sim right after it, before other code can use that for another simulation.
  predict_ball_path(0.0f, 1);
  g_ball_play.landing_point_x = static_cast<std::int16_t>(static_cast<std::int32_t>(b.sim.x));
  g_ball_play.landing_point_z = static_cast<std::int16_t>(static_cast<std::int32_t>(b.sim.z));
  // A negative clock makes the ball count as just touched for a little longer in tests such as
  // those of keeper_must_parry.
  g_loose_ball.frames_since_touch = -static_cast<float>(st(2));
  set_ball_state(kBallStateDeflected);
  g_ball_play.out_of_possession[k->team & 1] = 1;
  g_ball_play.out_of_possession[(k->team & 1) ^ 1] = 0;
}

std::int32_t keeper_parry_lift() {
  const MatchBall& b = g_ball;
  // v is positive for a falling ball and the lift is built from -v, so the parry tends to carry on
  // the ball's rise or fall.
  const std::int32_t v = static_cast<std::int32_t>(b.m.vertical_speed / 188.0f);
  const std::int32_t speed = b.m.speed;
  if (b.m.vertical_speed < -3008.0f && b.m.y < -368.0f) {
    if (speed <= 20480) return match_random_spread(v / 4) - v;
    // At a vertical speed of -3760 v is -20, and the lift lies between 16 and 39. This way out
    // skips the clamp at the end, so a steeper ball can leave with more than 64.
    return -v * (80 + match_random_below(120)) / 100;
  }
  std::int32_t c = match_random_below(v / 2) - v;
  if (std::abs(c) < 24 && b.m.y < -368.0f && b.m.vertical_speed > -3008.0f) {
    c += match_random_spread(speed / 384);
  } else {
    const std::int32_t r = match_random_below(speed / 768);
    // The extra lift pushes c away from zero, so a dropping ball drops more and a rising one rises
    // more; c = 0 counts as dropping. A speed of 15360 adds 0 to 19.
    c = c <= 0 ? c - r : c + r;
  }
  return std::clamp(c, -64, 64);
}

std::uint16_t keeper_aim_near_post(const MatchPlayer* k, std::uint16_t d) {
  if (goalkeeping_ability(k) < 70) return d;
  const float z = g_ball.m.z;
  const bool clockwise = static_cast<std::uint16_t>(k->facing - angle_to_point(k->x, k->z, g_ball.m.x, z)) <= 0x8000;
  const bool mirror = mirrored(k);
  float tz = 0.0f;
  if (k->x <= 0.0f) {
    tz = clockwise ? kParryNearPostZ : -kParryPostZ;
    // Once the ball is already past the post on the side he dives to, there is nothing left to
    // steer round and the direction stays as it was.
    if ((!mirror && z > kParryNearPostZ) || (mirror && z < -kParryPostZ)) return d;
  } else {
    tz = clockwise ? -kParryPostZ : kParryPostZ;
    if ((!mirror && z < -kParryPostZ) || (mirror && z > kParryPostZ)) return d;
  }
  const float sx = k->x <= 0.0f ? -1.0f : 1.0f;
  const float off = std::fabs(z - tz);
  float tx = 13401.0f;
  // The aim point moves back into the pitch when the ball is in front of the goal and not beside
  // the post. For z = 100 and a post at 955 the distance is 855, which gives an x of 13274 to
  // 13337; past 939 it drops to between 12826 and 13081.
  if (!(std::fabs(z) >= kParryWideZ || off <= 64.0f))
    tx = off <= kParryMouthZ ? 13337.0f - static_cast<float>(match_random_below(64))
                        : 13081.0f - static_cast<float>(match_random_below(256));
  tx *= sx;
  const std::uint16_t a = angle_to_point(g_ball.m.x, z, tx, tz);
  std::uint16_t b = 0;
  if (std::fabs(z) <= kParryMouthZ) {
    const std::uint16_t into_goal = angle_to_point(0.0f, 0.0f, sx, 0.0f);
    b = static_cast<std::uint16_t>(turn_angle_toward(a, into_goal, 0x5000));
  } else {
    const std::uint16_t to_touch = angle_to_point(k->x, k->z, k->x, tz >= 0.0f ? kParryTouchZ : -kParryTouchZ);
    b = static_cast<std::uint16_t>(
        turn_angle_toward(to_touch, a, static_cast<std::uint32_t>(0x1000 + match_random_below(0x800))));
  }
  const std::uint16_t c = static_cast<std::uint16_t>(turn_angle_toward(k->facing, b, 0x800));
  // The new direction wins only if it is strictly nearer his facing, so a tie keeps the parry as
  // it came in.
  return gap(c, k->facing) < gap(d, k->facing) ? c : d;
}

std::uint16_t keeper_deflect_direction(const MatchPlayer* k, std::int32_t offset, bool spread) {
  const bool mirror = mirrored(k);
  const std::int32_t m = mirror ? -1 : 1;
  // The offset changes side with the mirrored motion: from a wanted angle of 0x4000, an offset of
  // 0x1000 gives 0x3000, or 0x5000 when mirrored.
  auto d = static_cast<std::uint16_t>(k->wanted_angle - offset * m);
  const std::uint16_t ball = g_ball.m.direction;
  const auto back = static_cast<std::uint16_t>(ball + 0x8000);
  const std::int32_t reach_left = g_contact_scratch.contact_distance;
  if (spread && reach_left > kLateContact) {
    // The farther the hands were from the ball, the larger the share: a contact distance of 60
    // gives 152 to 167 parts of 256. This late contact returns here, with neither the push nor the
    // near post applied.
    const std::int64_t share = match_random_below(16) + (reach_left - kLateContact) / 2 + 144;
    const auto step = static_cast<std::uint32_t>(share * angle_distance(d, ball) / 256);
    d = static_cast<std::uint16_t>(turn_angle_toward(ball, d, step));
    return clamp_angle_near(d, back, kLateParryBand, !mirror);
  }
  // Holding the direction within 0x6800 of the ball's reverse keeps it at least 0x1800 away from
  // the ball's own course at this step; the push below may still turn it further.
  d = clamp_angle_near(d, back, kParryBand, !mirror);
  const int grade = ability_grade(k);
  const float clock = g_loose_ball.frames_since_touch;
  const std::int32_t speed = g_ball.m.speed;
  std::int32_t push = 0;
  if ((clock >= static_cast<float>(frames_for_sim_rate(48 - grade)) && match_random_chance(kSaveChance + 10)) ||
      match_random_chance(kSaveChance - 20))
    push = (16 + match_random_below(16)) * speed / 256 + 1024;
  else
    push = match_random_below(2048) + speed / 16 + 1024;
  d = static_cast<std::uint16_t>(d - push * m);
  const auto ability = static_cast<std::int32_t>(goalkeeping_ability(k));
  if (!match_random_chance(ability - 10) && clock < static_cast<float>(frames_for_sim_rate(32 - grade))) {
    if (clock < static_cast<float>(frames_for_sim_rate(28 - grade))) return d;
    if (speed >= 10 * ability + 0x6000) return d;
  }
  return keeper_aim_near_post(k, d);
}

bool keeper_dive_deflect(MatchPlayer* k, std::int32_t offset, std::int32_t power, std::int32_t loft) {
  // A keeper flying at the ball has had less time to see it.
  if (k->speed > 4096)
    g_loose_ball.frames_since_touch -= static_cast<float>(frames_for_sim_rate(k->speed / 1024 + 2));
  if (!keeper_must_parry(k)) {
    keeper_catch_ball(k);
    return false;
  }
  const MotionPlayer* mp = motion_player_of(*k);
  const std::uint16_t motion = mp ? mp->motion_id : 0;
  std::int32_t b = power;
  // The late dives ignore the power passed in and take it from his run: a speed of 4352 gives 4352
  // plus up to 2047. The product is made in 64 bits so that a large speed cannot overflow it.
  if (motion >= kLateDiveFirst && motion <= kLateDiveLast) b = static_cast<std::int32_t>(static_cast<std::int64_t>(k->speed) * k->speed / 4352) + match_random_below(2048);
  std::int32_t c = std::clamp(loft, -80, 80);
  const std::uint16_t f = keeper_deflect_direction(k, offset, true);
  if (b < 0 && match_random_chance(kSaveChance - 10)) {
    b += 40 * static_cast<std::int32_t>(gap(k->facing, f)) - match_random_below(1024) - 5120;
    c += (g_ball.m.speed + static_cast<std::int32_t>(std::fabs(g_ball.m.vertical_speed)) - b) / 3008;
  } else {
    c += keeper_parry_lift();
  }
  if (gap(k->facing, guard_angle(k)) >= 96 && gap(g_ball.m.direction, k->facing) < 32 && gap(f, k->facing) < 48) b = -3072;
  if (motion >= 618 && motion <= 621 && c < 16) c += match_random_below(16 - c);
  // h is how far the hand is below the ball, negative when above. With h = 10 a lift of 30 is cut
  // to 10, and with h = -20 a drop of -40 is held at -20.
  const auto h = static_cast<std::int32_t>(g_contact_scratch.bone_y - g_ball.prediction.y[0]);
  c = h > 0 ? std::min(c, h) : std::max(c, h);
  // These least lifts come after the height limit and override it: in motion 618 a lift cut to 10
  // by the hand still leaves at 24.
  if (motion == 618 || motion == 621 || motion == 963 || motion == 968) c = std::max(c, 24);
  if (motion == 619 || motion == 620 || motion == 965 || motion == 967) c = std::max(c, 16);
  parry_ball(k, f, c, b, 18);
  return true;
}

bool early_in_fall_motion(const MatchPlayer* p) {
  const std::uint16_t m = motion_of(p);
  const float f = motion_frame_of(p);
  return (m == 645 && f < 34.0f) || (m == 678 && f < 16.0f);
}

std::int32_t motion_loop_end_frame(const MatchPlayer* p) {
  const MotionRecord* rec = motion_record(motion_of(p));
  return 2 * static_cast<std::int32_t>(record_window_end_half(rec));
}
