// The contact of a volleyed pass or clearance (see volley_kick.h).
//
// execute_volley runs in the frame a volley or jump state fires. It works
// in four steps: the target and the power and loft the kick wants (to the
// chosen receiver, a clearance, a ball played into the box from deep in the
// attacking half, or a kick along the planned direction), the direction
// with the player's error, the errors of a fast incoming ball, and the
// power the motion can give against that ball. Then the ball is launched,
// the rule event posted and the ball's touch bookkeeping set.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/data/skeleton_post.h"
#include "match/actions/kick/air_shot_local.h"
#include "match/actions/kick/kick_against_ball.h"
#include "match/actions/kick/kick_fields.h"
#include "match/actions/kick/kick_flight.h"
#include "match/actions/kick/kick_figures.h"
#include "match/actions/kick/kick_motion_choice.h"
#include "match/actions/kick/kick_reach.h"
#include "match/actions/kick/pass_kick.h"
#include "match/actions/kick/volley_kick.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_output.h"
#include "match/core/pitch.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_contact.h"

using namespace action_local;
using air_shot_local::clockwise_of;
using air_shot_local::pct;
using kick_fields::mirror_of;

namespace {

// Compared with depth under both signs: as +6732.5 it marks ground far up the pitch for a pass, as
// -6732.5 ground close to his own goal line for a clearance.
constexpr float kOwnHalfDeep = 6732.5f;
constexpr std::uint32_t kPressedSq = 256u * 256u;
constexpr std::uint32_t kNearClearSq = 224u * 224u;
constexpr std::int32_t kFastIncoming = 0x6000;
constexpr std::uint8_t kRuleClearance = 1;
constexpr std::uint8_t kPassEventKind = 1;
constexpr std::uint8_t kStruckFlight = 4;
constexpr std::uint8_t kVolleyShotEvent = 4;
constexpr std::int32_t kSoftPowerKind = 2048;
constexpr std::uint32_t kKeeperNearSq = 512u * 512u;

std::uint16_t u16a(std::uint32_t a) { return static_cast<std::uint16_t>(a & 0xffffu); }
std::int32_t rnd(std::int32_t m) { return match_random_below(m); }
std::int32_t spread(std::int32_t m) { return match_random_spread(m); }

// kd of the kick's aims: the launch speed over the distance, leaving the
// lift it ended with in L.
std::int32_t kd(MatchPlayer* p, std::uint16_t dir, std::int32_t dist, std::int32_t lift, std::int32_t height,
                std::int32_t* L) {
  const std::int32_t s = lob_speed_for_distance(p, dir, dist, lift, height, 2);
  *L = g_player_frame.last_kick_lift;
  return s;
}

bool pressed(const MatchPlayer* p) { return dist_sq_to_opposing_active(p) < kPressedSq || p->contact_flag != 0; }

// The rescaled pressure factor of steps 5: ability (4, 14) at 30 and (1, 0)
// at 50.
std::int32_t pressure_share(const MatchPlayer* p, std::int32_t base) {
  // Callers read the result in thousandths. With base 800 and a draw of 10 the share is 810, which
  // turns a power of 20000 into 16200.
  return rnd(pct(p, 4, 14, 30) + pct(p, 1, 0, 50)) + base;
}

}  // namespace

// Widens the planned direction by a random error whose size depends on the motion. Angles are 16
// bits to the turn, so a limit of 8192 is an eighth of a turn and 1024 a sixty-fourth. Pressure
// doubles the limit, except for motion 146, which goes by the height of the ball.
std::uint16_t kick_aim_spread(MatchPlayer* p, std::uint16_t d) {
  const bool under = pressed(p);
  const std::uint16_t m = motion_of(p);
  std::int32_t limit;
  if (is(m, {119, 120, 131, 148})) {
    limit = under ? 8192 : 4096;
  } else if (m == 146) {
    // This refills g_bone_world_position, a shared result. execute_volley has copied its own
    // contact point before it calls here.
    motion_contact_point(p, m, kick_fields::contact_frame(p), p->facing, static_cast<std::uint8_t>(mirror_of(p)));
    limit = pred_y(0) >= g_bone_world_position.y - 16.0f ? 8192 : 4096;
  } else {
    limit = under ? 2048 : 1024;
  }
  return aim_toward_ball_from_body(p, u16a(d + static_cast<std::uint32_t>(spread(limit))));
}

// P is the power the distance asks for, Q that power after the turn and the incoming ball, R what
// is launched. L is the loft, and nearly each step rewrites it, so the steps depend on their
// order. The random draws come from one match stream: adding, dropping or moving a draw changes
// the results that follow it.
void execute_volley(MatchPlayer* p) {
  const std::uint16_t m = motion_of(p);
  motion_contact_point(p, m, kick_fields::contact_frame(p), p->facing, static_cast<std::uint8_t>(mirror_of(p)));
  const float c = g_bone_world_position.y;  // the contact height at entry
  const float cx = g_bone_world_position.x, cz = g_bone_world_position.z;
  const float hb = pred_y(0);
  const std::uint16_t bd = ball_dir();
  const std::int32_t K = pct(p, 5, 7, 50);
  const std::uint16_t d = kick_fields::play_angle(p);
  const float vs = g_ball.m.vertical_speed;
  // The side sign folds both teams into one scale: positive depth is toward the goal he attacks,
  // negative toward his own.
  const float depth = side_sign_of(p) * p->x;
  const std::uint8_t r = p->receiver;
  const bool clearance = clearance_situation(p);

  // 1. Target, power and loft.
  std::uint16_t direction = d;
  std::int32_t P = 0, L = 0, Q = 0;
  bool clearance_event = false;
  // Both 0 and kNoPlayer mean no receiver. An id without a player behind it also falls through to
  // the branches below, and the same test is repeated after them when Q is set.
  if (r != 0 && r != kNoPlayer && player_if_any(r) != nullptr) {
    const MatchPlayer& R = *player_if_any(r);
    // Aims at where the receiver will be if he keeps his velocity: with a lead of 16 and a vx of
    // 10, the target lies 160 further along x.
    const float lead = static_cast<float>(st(16));
    const float tx = R.x + R.vx * lead, tz = R.z + R.vz * lead;
    direction = angle_to_point(g_ball.m.x, g_ball.m.z, tx, tz);
    const float dx = tx - g_ball.m.x, dz = tz - g_ball.m.z;
    const auto D = static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz));
    // The error is a percentage of the distance and shrinks as K rises. At K 79 the draw is
    // spread(2) around 100, or spread(6) around 120 in contact, so a player in contact tends to
    // hit the pass long. A distance of 3000 at 102 per cent becomes 3060.
    const std::int32_t err = p->contact_flag != 0 ? 120 + spread((99 - K) / 5 + 2) : 100 + spread((99 - K) / 10);
    const std::int32_t Y = D * err / 100;
    const std::int32_t a = Y / (spread(K) + 384);
    std::int32_t b = rnd(4) + static_cast<std::int32_t>(vs / 752.0f);
    if (depth < kOwnHalfDeep || rnd(3) == 0) {
      // The square is taken in 64 bits, as a 32-bit signed one overflows from 46341 up, and is
      // then capped so that a long distance can't wrap to a small search radius.
      const auto y2 = static_cast<std::uint32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(Y) * Y, 0xffffffff));
      if (challengers_found_near(p, d, 12, y2)) b = rnd(8) + b + 20;
    }
    g_ball.sim.spin = 0;
    // For Y 3840 and a divisor of 384, a is 10; with b 5 and a draw of 12 the lift asked for is 5
    // + 12 + 10 - 20 = 7. Challengers in the way add 20 to 27 to b, which is held to 48.
    P = kd(p, direction, Y, std::min(b, 48) + rnd(24) + a - 20, -352, &L);
  } else if (clearance) {
    // Remembered until after the launch, where it selects the rule event in place of the pass
    // event.
    clearance_event = true;
    const std::uint16_t h =
        (m == 136 && depth <= -kBoxLineX && gap(p->facing, p->attack_angle) <= 24) ? p->facing : d;
    direction = h;
    std::int32_t Y = 7168 + rnd(1024);
    if (dist_sq_to_opposing_active(p) < kNearClearSq && !match_random_chance(p->tackle_bytes[1]))
      Y = Y * (8 + rnd(3)) / 10;
    // A run in line with body and kick adds a quarter of the speed above 4096, so 5120 adds 256.
    // Moving backward takes off the speed, or half of it when he moves nearly the way the ball
    // does.
    if (gap(p->facing, p->move_angle) <= 32 && gap(p->move_angle, h) <= 32 && p->speed > 4096) {
      Y += (p->speed - 4096) / 4;
    } else if (gap(p->facing, p->move_angle) > 95) {
      Y -= gap(p->move_angle, bd) > 40 ? p->speed : p->speed / 2;
    }
    // The upper bound of 12288 also keeps the square of Y below well within 32 bits, so it needs
    // no cap like the one for a pass.
    Y = std::clamp(Y, 0, 0x3000);
    std::int32_t Z = Y / (rnd(256) + 512) + rnd(12) + 20;
    if (p->contact_flag != 0) Z += rnd(8);
    if (is(m, {145, 146, 148})) Z += rnd(16) + 12;
    else if (is(m, {159, 169, 172, 178, 572})) Z += rnd(16) - 4;
    const std::int32_t g = ball_speed() <= 16384 ? rnd(12) : std::min(rnd(8) + static_cast<std::int32_t>(vs / 564.0f), 32);
    const std::int32_t share = is(m, {145, 146, 148}) ? ball_speed() / 1024 : ball_speed() / 2048;
    Z += rnd((g + rnd(share)) / 2);
    Z = std::min(Z, 72);
    const auto y2 = static_cast<std::uint32_t>(static_cast<std::int64_t>(Y) * Y);
    // A flatter clearance, chosen on a coin toss when he is not too deep and nobody is in the way.
    // The test for motion 130 stands after the draw, so that motion uses up a random number as
    // well.
    if (depth >= -kOwnHalfDeep && !challengers_found_near(p, h, 16, y2) && rnd(2) == 1 && m != 130) {
      Z -= rnd(24) + 16;
    } else if (g_ball.state == kBallCleared) {
      if (rnd(3) != 0) Z -= 8;
    }
    P = kd(p, h, Y, Z, -rnd(256) - 352, &L);
    // Loft above 16 is paid for in power: at L 30 with a factor of 9 the change is 9 x -14 x 188 /
    // 14 = -1692.
    if (L > 16) P += (rnd(3) + 8) * (16 - L) * 188 / 14;
    P = std::max(P, 6144);
  } else if (depth > kBoxLineX) {
    const float sx = side_sign_of(p) * kPenaltySpotX;
    const float dx = sx - p->x, dz = -p->z;
    // Only the distance is taken from the penalty spot, held to 1024-2048; the direction stays the
    // planned one.
    const std::int32_t Y = std::clamp(static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz)), 1024, 2048);
    // A falling ball counts twice as much as a rising one: a vertical speed of 3760 gives 5, and
    // -3760 gives 10.
    const std::int32_t v = vs > 0.0f ? static_cast<std::int32_t>(vs / 752.0f) : static_cast<std::int32_t>(-vs / 376.0f);
    P = kd(p, d, Y, std::min(v, 20) + rnd(24) + Y / 1024 - 24, -rnd(256) - 352, &L);
    P += spread(P / 8);
    if (p->contact_flag != 0) P += spread(1024);
  } else {
    std::int32_t Y, Z;
    // The short ball needs both a position beyond -2048 and a coin toss. The toss is drawn only
    // when the position allows it.
    if (depth > -2048.0f && rnd(2) == 1) {
      Y = 2048 + spread(1024);
      Z = Y / (rnd(256) + 512) + rnd(32) - 24;
    } else {
      Y = 4096 + spread(512);
      Z = Y / (rnd(256) + 512) + rnd(20) - 12;
    }
    P = kd(p, d, Y, Z, -rnd(256) - 352, &L);
    std::int32_t extra = rnd(4);
    const auto y2 = static_cast<std::uint32_t>(static_cast<std::int64_t>(Y) * Y);
    if (challengers_found_near(p, d, 12, y2)) extra += rnd(8) + 24;
    // The extra loft added below costs power here first: extra 30 with a factor of 8 takes off 30
    // x 8 x 188 / 16 = 2820, before the floor of 8192.
    P += spread(P / 8) + extra * (rnd(8) + 4) * -188 / 16;
    P = std::max(P, 8192);
    L += extra;
    if (L < 16) L += std::min(static_cast<std::int32_t>(vs / 564.0f), 16);
    // With the ball more than 8 above the contact, loft is cut to 8 and power falls by 94 for each
    // unit removed. L 20 costs (1504 - 3760) / 2 = -1128.
    if (hb > c + 8.0f && L > 8) {
      P += (1504 - 188 * L) / 2;
      L = 8;
    }
  }
  if (r == 0 || r == kNoPlayer || player_if_any(r) == nullptr) {
    // Without a receiver, power eases with the turn from his body: at a gap of 96, 9000 becomes
    // 9000 x 768 / 864 = 8000.
    Q = P * 768 / (static_cast<std::int32_t>(gap(p->facing, direction)) + 768);
    if (hb <= c + 32.0f && L < 32) {
      const std::int32_t q = rnd(12);
      L += q;
      Q -= 32 * q;
    }
  } else {
    // A pass keeps the power worked out for its distance, without the easing for the turn.
    Q = P;
  }
  // 2. The direction with the player's error.
  std::uint16_t X = clamp_aim_to_motion(p, kick_aim_spread(p, direction));
  // 3. A fast incoming ball runs on or knocks the aim off.
  bool deflected = false;
  const auto clock = static_cast<std::int32_t>(ball_free_frames());
  // Two ways to be too fast: a hard ball coming against the way he faces, or a speed over a limit
  // that grows with the time the ball has been free. That limit is 16384 at zero frames and 24576
  // at 32 scaled frames.
  if ((gap(p->facing, bd) >= 80 && ball_speed() > kFastIncoming) ||
      ball_speed() > (static_cast<std::int32_t>(scale_by_sim_rate(clock)) + 64) * 256) {
    // In two draws of three, a ball that drops fast or is below the contact keeps roughly its own
    // course when the aim was nearly straight ahead. Otherwise his own aim is kept with a wide
    // error.
    if (rnd(3) > 0 && gap(X, p->facing) <= 32 && (vs < -1504.0f || hb < c)) {
      X = u16a(bd + static_cast<std::uint32_t>(spread(8192)));
    } else {
      X = u16a(X + static_cast<std::uint32_t>(spread(10240)));
    }
    L += ball_speed() / (rnd(256) + 512);
    // At a ball speed of 25600 the loss is 50 x 1316 / 10 = 6580. A result outside 2048-65536, on
    // either side, is replaced by 2048.
    Q -= (ball_speed() / 512) * 1316 / 10;
    if (Q < 2048 || Q > 0x10000) Q = 2048;
    // Step 5 skips several of its loft ceilings for such a ball, so the loft just gained from its
    // speed can remain.
    deflected = true;
  }
  // 4. The loft held to the ball's height against the contact.
  const auto e = static_cast<std::int32_t>(c - hb);
  // A contact above the ball forces at least that much loft, at 94 power a unit: e 20 with L 8
  // gives L 20 and costs 1128. A ball above the contact caps the loft at the negative difference,
  // sending it down. Differences under 5 are ignored, and the listed motions set their loft in
  // step 5.
  if (!is(m, {119, 120, 131, 145, 146, 170, 465, 870}) && std::abs(e) >= 5) {
    if (e >= 1 && L < e) {
      Q -= (e - L) * 94;
      L = e;
    } else if (e < 1 && L > e) {
      L = e;
    }
  }
  // 5. The power the motion gives.
  const bool low = hb > c + 16.0f;
  // Trades loft above 12 for 1024 more power. It runs after R has been limited, so the bonus can
  // carry R above the motion's ceiling.
  const auto low_finish = [&](std::int32_t& R) {
    if (low && L > 12) {
      R += 1024;
      L = 12;
    }
  };
  const bool near_opp_256 = dist_sq_to_opposing_active(p) < 256u * 256u;
  const bool near_opp_288 = dist_sq_to_opposing_active(p) < 288u * 288u;
  const bool squeezed = p->contact_flag != 0 || near_opp_288;
  const std::int32_t h = p->speed_cap;
  // This value reaches launch_ball unchanged if no branch below lists the motion, so a newly added
  // volley motion needs a branch of its own.
  std::int32_t R = 0x10000;
  const auto as_131 = [&]() {
    const std::int32_t G = static_cast<std::int32_t>(gap(p->facing, p->move_angle));
    // Both halves meet at 20992 for G 64. At speed 4096, running more across his body (G 96)
    // lowers the ceiling to 18944, and running forward (G 32) raises it to 22016.
    const std::int32_t ceiling = G > 64 ? 20992 - (G - 64) * p->speed / 64 : 20992 + (64 - G) * p->speed / 128;
    // Lowered before the power is worked out, because the power calculation takes the loft as an
    // input.
    if (m == 131) L -= 8;
    R = std::min(kick_power_against_ball(p, Q, L, 3072, 8192), ceiling);
    low_finish(R);
  };
  const auto as_135 = [&]() {
    Q = std::min(Q, 0x4c00);
    if (squeezed) Q = Q * pressure_share(p, 800) / 1000;
    R = kick_power_against_ball(p, Q, L, 6144, 10240);
  };
  if (is(m, {72, 561})) {
    L = std::clamp(L, 32, 64);
    R = std::min(kick_power_against_ball(p, Q, L, 0, 8192), 0x3000);
  } else if (is(m, {118, 120, 121, 125, 129, 130, 136, 137, 138, 139, 140, 142, 151, 571})) {
    if (!deflected) L = std::min(L, 80);
    // Under pressure the ceiling is a share of the wanted power: a share of 10 gives 905
    // thousandths, so Q 20000 is held to 18100. With room it is a flat 23552.
    const std::int32_t O = (p->contact_flag != 0 || near_opp_256) ? Q * (pressure_share(p, 0) / 2 + 900) / 1000 : 0x5c00;
    std::int32_t N = 20 * K + (m == 120 ? 2048 : (m == 137 || m == 142 ? 4096 : 5120));
    const std::int32_t l = static_cast<std::int32_t>(gap(p->move_angle, X));
    // Running across the aim weakens the motion, and running along it helps: l 0 at speed 3072
    // adds 64 x 2048 / 32 + 512 = 4608. Between 33 and 48 nothing changes.
    if (l > 48) N -= (l - 32) * p->speed * 28 / (4352 - 12 * h) + 2048;
    else if (l <= 32 && gap(X, p->facing) <= 32 && p->speed > 1024) N += (64 - l) * (p->speed - 1024) / 32 + 512;
    R = std::min(kick_power_against_ball(p, Q, L, N, 8192), O);
    // Capped after the power is found, so R still reflects the higher loft, and there is no bonus
    // of the low_finish kind.
    if (low) L = std::min(L, 12);
  } else if (is(m, {124, 149, 150, 570})) {
    std::int32_t M = squeezed ? Q * pressure_share(p, 800) / 1000 : 0x5c00;
    M -= static_cast<std::int32_t>(angle_distance(X, p->move_angle)) / 5;
    R = kick_power_against_ball(p, std::min(Q, M), L, 8192, 4096);
    if (ball_speed() > 0x3000) R = std::min(R, ball_speed());
    low_finish(R);
  } else if (is(m, {119, 170, 465})) {
    L = std::max(L, m == 170 ? 36 : 24);
    if (!deflected) L = std::min(L, 64);
    // Placed after the ceiling of 64 so that a ball rising fast can exceed it: a vertical speed of
    // 18800 asks for 80.
    L = std::max(L, static_cast<std::int32_t>(vs / 235.0f));
    as_131();
  } else if (m == 131) {
    as_131();
  } else if (m == 146) {
    // Replaces the loft of the earlier steps by one taken from the ball's predicted speeds: 1440
    // vertical and 10080 along the ground give 40.
    L = (std::abs(g_ball.prediction.vertical_speed[0]) + g_ball.prediction.speed[0]) / 288;
    L = std::max(L, 24);
    if (!deflected) L = std::min(L, 64);
    L = std::max(L, static_cast<std::int32_t>(vs / 235.0f));
    as_131();
  } else if (m == 145 || m == 147 || m == 148) {
    const std::int32_t G = static_cast<std::int32_t>(gap(p->facing, p->move_angle));
    std::int32_t ceiling;
    if (m == 145) {
      // This motion kicks to one side, so the aim is moved to within 4096 of a direction 3072 off
      // his facing. The negative offset wraps as unsigned and the mask turns it into an angle:
      // facing 1000 gives 63464.
      const std::uint16_t side = u16a(p->facing + (mirror_of(p) ? 3072u : static_cast<std::uint32_t>(3072 - 6144)));
      X = u16a(turn_angle_toward(side, X, 4096));
      ceiling = G > 32 ? 17100 - (G - 32) * p->speed / 48 : 22220 + (64 - G) * p->speed / 32;
      L = (std::abs(g_ball.prediction.vertical_speed[0]) + g_ball.prediction.speed[0]) / 640;
    } else {
      if (gap(X, p->facing) > 32) {
        ceiling = 21196;
      } else {
        const std::int32_t b = G + static_cast<std::int32_t>(gap(X, p->move_angle)) / 2;
        ceiling = b > 32 ? 19148 - (b - 32) * p->speed / 64 : 22220 + (64 - b) * p->speed / 32;
      }
      L = (std::abs(g_ball.prediction.vertical_speed[0]) + g_ball.prediction.speed[0]) / 640 + 16;
    }
    R = std::min(kick_power_against_ball(p, Q, L, 8192, 8192), ceiling);
    low_finish(R);
    if (vs > 6016.0f) {
      // A ball rising fast dictates the loft: at 9400 with a draw of 10, u is 80 x 9400 / 18800 =
      // 40. Motion 145 trades the difference from u at 188 a unit; the other two reckon from 56
      // (56 x 188 = 10528), whatever u is.
      const std::int32_t u = std::min((rnd(30) + 70) * static_cast<std::int32_t>(vs) / 18800, 56);
      if (m == 145) R += (L - u) * 188;
      else R += 188 * L - 10528;
      L = u;
    }
  } else if (is(m, {133, 134, 167, 169, 171, 172, 572, 576})) {
    const std::int32_t L2 = squeezed ? Q * pressure_share(p, 800) / 1000 : 20992;
    const std::int32_t t = static_cast<std::int32_t>(gap(p->facing, p->move_angle));
    std::int32_t base;
    if (t > 32) base = 6144 - (t - 32) * p->speed / 128;
    else base = gap(X, p->facing) > 32 ? 8192 : 7168 + (32 - t) * p->speed / 64;
    base = std::max(base, 8192);
    R = std::min(kick_power_against_ball(p, Q, L, base, 8192), L2);
    low_finish(R);
  } else if (is(m, {157, 158, 159, 160, 161, 162, 164, 165, 573, 574, 575})) {
    // The clamp comes before the pressure share, so a pressed player can still end below 14336.
    Q = std::clamp(Q, 0x3800, 0x5c00);
    if (squeezed) Q = Q * pressure_share(p, 800) / 1000;
    if (hb > c + 8.0f && L > 0) L = 0;
    // Moves the ball itself: a flat or downward kick starts from the height pred_y(0) gives when
    // the ball is stored higher.
    if (L <= 3 && g_ball.m.y > pred_y(0)) g_ball.m.y = pred_y(0);
    R = kick_power_against_ball(p, Q, L, p->speed / 2 + 5120, 10240);
  } else if (m == 166 || m == 168) {
    if (hb > c && L > 0) L = 0;
    as_135();
  } else if (is(m, {135, 143, 178})) {
    as_135();
  } else if (m == 173) {
    if (!deflected) L = std::min(L, 32);
    if (gap(X, p->facing) <= 32) Q += p->speed;
    R = kick_power_against_ball(p, Q, L, 8192, 10240);
    if (R > 0x4fff) R = 20480;
    if (L < 4 && g_ball.m.y > pred_y(0) + 8.0f) g_ball.m.y = pred_y(0);
  } else if (m == 174 || m == 175) {
    if (!deflected) L = std::min(L, 40);
    R = std::min(kick_power_against_ball(p, Q, L, 8192, 10240), 15360);
    if (L < 4 && g_ball.m.y > pred_y(0)) g_ball.m.y = pred_y(0);
  } else if (m == 176 || m == 177) {
    R = kick_power_against_ball(p, std::min(Q, 0x4000), L, 8192, 10240);
  } else if (m == 613) {
    L = std::clamp(L + ball_speed() / 512, 32, 64);
    R = kick_power_against_ball(p, Q, L, -2048, 8192);
    if (R > 0x4fff) R = 20480;
  } else if (m == 870) {
    // Keeps the loft at -4 or lower, so this motion drives the ball down unless step 3 has
    // deflected it.
    if (L >= -3 && !deflected) L = -4;
    R = kick_power_against_ball(p, std::min(Q, 0x3000), L, -2048, 10240);
  }
  // 6. The launch direction: toward the ball from the foot when it is off.
  const float gx = g_ball.m.x - cx, gz = g_ball.m.z - cz;
  // Within 28 of the contact point the aim is used as it is. Further off, the line from the
  // contact to the ball is turned toward the aim by 4096 to 8191. cx and cz are the copies made at
  // entry.
  std::uint16_t B = X;
  if (!(gx * gx + gz * gz <= 28.0f * 28.0f || m == 143 || m == 465))
    B = u16a(turn_angle_toward(angle_to_point(cx, cz, g_ball.m.x, g_ball.m.z), X,
                               static_cast<std::uint32_t>(rnd(4096) + 4096)));
  // 7. The launch and its bookkeeping.
  std::int32_t spin = -rnd(4096);
  // The draw is zero or negative; a downward kick reverses and halves it, so -3000 becomes 1500.
  if (L < 0) spin = -(spin / 2);
  g_ball.m.spin = spin;
  g_ball.m.curl_side = clockwise_of(p->facing, B) ? 1 : 0;
  g_ball.m.curl = static_cast<std::uint16_t>(48 + rnd(48));
  launch_ball(p, B, R, L, 0);
  if (clearance_event) post_rule_event_2(p, kRuleClearance);
  else post_pass_event(p, r, kPassEventKind, 0);
  set_ball_contact_part(p);
  g_ball.m.flight_state = kStruckFlight;
  g_ball.retouch_lock = static_cast<std::uint8_t>(st(3));
  g_ball.contact_lock = static_cast<std::uint8_t>(st(4));
  // Starts below zero by an amount that grows with how squarely the ball came at him: a gap of 96
  // gives -fr(6). bd was read at entry, since the launch has changed the ball's direction by now.
  g_loose_ball.frames_since_touch = static_cast<float>(-fr(static_cast<std::int32_t>(gap(p->facing, bd)) / 16));
  match_output().match_sound_cue(kMatchCueSetPieceKick);
  hold_ball_landing_point();
  set_ball_state(kBallCleared);
  kick_fields::offside_watch_pending(p) = 1;
  // 8. Where he looks after the kick.
  if (!is(m, {119, 131, 146, 135, 149, 150})) p->wanted_angle = B;
  else if (is(m, {119, 131, 146})) p->wanted_angle = u16a(mirror_of(p) ? p->facing + 0x3000u : p->facing - 0x3000u);
}

// The shot counterpart of execute_volley, with no receiver or target distance. The base power B
// and loft L come from ability, gauge and ball height; the motion's branch turns B into the launch
// power P, and a hard shot may then lose some of it.
void volley_shot_strike(MatchPlayer* p) {
  const std::uint16_t m = motion_of(p);
  const int frame = static_cast<int>(motion_frame_of(p) + 0.5f);
  motion_contact_point(p, m, frame, p->facing, static_cast<std::uint8_t>(mirror_of(p)));
  const float c = g_bone_world_position.y;
  // The ball's current height, where execute_volley uses the predicted one.
  const float hb = g_ball.m.y;
  // 1 and 2. The aim with his error, and the base power eased by the turn.
  const std::uint16_t d0 = aim_with_ability_error(p, kick_fields::play_angle(p), 0);
  const std::int32_t K = pct(p, 5, 7, 50);
  // A turn away from his run eases the power: at a gap of 80, 25600 becomes 25600 x 320 / 400 =
  // 20480. The random loss reaches further the lower K is.
  std::int32_t B = (25600 - rnd((99 - K) * 25) + rnd(1024)) * 320 /
                   (static_cast<std::int32_t>(gap(p->move_angle, d0)) + 320);
  // 3 and 4. The loft, held to the ball's height against the contact.
  std::int32_t L = rnd((99 - K) / 4) + computer_kick_gauge(p) / 8 + rnd(8) - 6;
  if (kick_fields::power_kind(p) == kSoftPowerKind) {
    L += rnd(32);
    // A base of 20480 becomes 17920 - 4512 = 13408, in exchange for up to 31 more loft.
    B = B * 224 / 256 - 4512;
  }
  const auto dh = static_cast<std::int32_t>(c - hb);
  // First a third or a quarter of the height difference is added, then the next line makes the
  // whole difference a bound: dh 24 with L 5 gives 11 or 13, raised to 24.
  if (std::abs(dh) > 8) L = dh / (4 - rnd(2)) + L;
  if (m != 170 && m != 465 && std::abs(dh) > 4) L = dh > 0 ? std::max(L, dh) : std::min(L, dh);
  L = std::min(L, 72);
  const std::uint16_t d1 = clamp_aim_to_motion(p, d0);
  // 5. The power and loft of the motion.
  std::int32_t P;
  if (is(m, {157, 158, 164, 165})) {
    P = kick_power_against_ball(p, std::min(B, 25600) + p->speed / 4, L, p->speed / 2 + 0x3000, 1024);
  } else if (is(m, {159, 166, 168})) {
    const std::int32_t b = m == 168 ? B + 3072 : B;
    // These motions don't go through kick_power_against_ball; only a ceiling that lower ability
    // can reduce limits them.
    P = std::min(b, 0x5c00 - rnd((99 - K) * 25));
    L = std::min(L, hb > c ? 4 : 32);
  } else if (is(m, {160, 161, 162})) {
    L = std::min(L, 36);
    P = kick_power_against_ball(p, std::min(B, 20480) + p->speed, L, p->speed / 2 + 10240, 8192);
  } else if (m == 170 || m == 465) {
    // The slower the ball arrives, the less can be made of it: at speed 2000 the limit is 14288,
    // below the fixed 16384.
    P = std::min({B, 0x4000, ball_speed() + 0x3000});
    if (g_ball.m.y > c) g_ball.m.y = c;
    L = std::max(L + 4, 24);
  } else if (is(m, {173, 174, 175})) {
    L = std::min(L, 36);
    P = kick_power_against_ball(p, std::min(B, 20480), L, 9216, 8192);
  } else if (is(m, {176, 177, 178})) {
    L = std::min(L, 36);
    P = std::min(kick_power_against_ball(p, std::min(B, 0x4000), L, 10240, 8192), ball_speed() + 8192);
  } else {
    P = kick_power_against_ball(p, std::clamp(B, 0x3000, 0x5000), L, 10240, 8192);
    // Limited after the power, which was worked out with the uncut loft.
    L = std::min(L, hb > c + 16.0f ? 8 : 48);
  }
  // 6. A high or pressed shot loses power for its loft.
  const std::uint8_t keeper = (p->side & 1) == 0 ? kKeeperIdSide1 : kKeeperIdSide0;
  const bool keeper_near = p->dist_sq[player_slot(keeper)] < kKeeperNearSq;
  if ((L > 48 || keeper_near || (L > 16 && rnd(3) == 0)) && P > 20480) {
    // With a spread draw of zero each unit of loft costs 94, so L 40 takes off 3760. A higher
    // skill makes this reduction more likely.
    if (rnd(3) == 0 && match_random_chance(kick_fields::skill(p) - 10)) P += L * ((-spread(4) - 8) * 188 / 16);
  }
  // 7. From the foot toward the ball when it is off the ball.
  const float gx = g_ball.m.x - g_bone_world_position.x, gz = g_ball.m.z - g_bone_world_position.z;
  std::uint16_t f = d1;
  // The shared contact point is read again here rather than from copies, so the calls since
  // motion_contact_point must not refill it.
  if (gx * gx + gz * gz > 16.0f * 16.0f)
    f = u16a(turn_angle_toward(angle_to_point(g_bone_world_position.x, g_bone_world_position.z, g_ball.m.x, g_ball.m.z),
                               d1, static_cast<std::uint32_t>(4096 + rnd(4096))));
  // 8. The launch.
  g_ball.m.spin = -rnd(512) - 1024;
  g_ball.m.curl = static_cast<std::uint16_t>(192 - rnd(48));
  g_ball.m.curl_side = clockwise_of(p->facing, f) ? 1 : 0;
  // Spin and curl are stored on the ball beforehand because they are not among the arguments of
  // the launch.
  launch_ball(p, f, P, L, 0);
  set_ball_contact_part(p);
  g_ball.m.flight_state = kStruckFlight;
  start_shot_reactions(p, 0);
  post_shot_event(p, kVolleyShotEvent);
  match_output().match_sound_cue(kMatchCueKick);
}
