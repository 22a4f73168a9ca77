// Kick and reach helpers (see kick_reach.h).
//
// ball_reach_test runs its steps in a fixed order and the first that decides
// ends it: the owner and height gates, the fresh-touch gate, the close
// contact (within 40), the far limits, then the tests that ask whether a
// later frame would suit him better. All distances are squares of truncated
// differences; the heights are negative upward.

#include "match/actions/kick/kick_fields.h"
#include "match/actions/kick/kick_reach.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "graphics/data/skeleton_post.h"
#include "match/actions/kick/air_shot_local.h"
#include "match/actions/kick/volley_kick.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/ai/tactics/team_positions.h"
#include "match/actions/shared/drill_and_direction.h"
#include "match/actions/kick/kick_figures.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_player.h"
#include "match/core/pitch_zones.h"
#include "match/core/pitch.h"
#include "match/motion/motion_contact.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/movement_routines.h"
#include "match/motion/sectors_and_lanes.h"

using namespace action_local;

namespace {

constexpr std::uint8_t kShotFlight = 4;
constexpr float kGoalAimX = 13513.0f;
constexpr float kGoalLineAimX = kGoalLineX;
constexpr float kMouthFrontX = 13337.0f;
constexpr float kMouthHalfWidth = 939.0f;
constexpr float kBoxFrontX = kBoxLineX;
// These two are stored where no measured distance applies. A contact that passes the 60 height
// window and the reach of 50 measures at most 78, so it beats either value in the comparison with
// a shooter's distance.
constexpr std::int32_t kRefusedDistance = 4096;
constexpr std::int32_t kShotTakenDistance = 2048;

std::int32_t t(float v) { return static_cast<std::int32_t>(v); }
// Truncates but stays a float, so the ball's position can be cut before a difference is taken. The
// order matters: 10.5 - tf(0.6) truncates to 10, while 10.5 - 0.6 truncates to 9.
float tf(float v) { return std::trunc(v); }
std::int64_t sq(std::int64_t v) { return v * v; }

// ability (w, b) of the packed words rescaled over base.
std::int32_t pct_word(const MatchPlayer* p, int word, int bit, std::uint32_t base) {
  return static_cast<std::int32_t>(rescale_percent(squad_ability(squad_player_of(*p), word, bit), base));
}

// These three read the shared contact point, which holds whatever motion was computed last.
// ball_reach_test and the contact_gap functions do not compute it themselves, so it must already
// belong to this player and motion when they are called.
float cx() { return g_bone_world_position.x; }
float ch() { return g_bone_world_position.y; }
float cz() { return g_bone_world_position.z; }

// The last action word: the contact distance of the player's last touch.
using kick_fields::contact_distance;

// Shifts the touch history by one: the second entry becomes the newest.
void drop_newest_toucher() {
  for (int i = 0; i + 1 < kBallHistory; ++i) {
    g_ball_play.touch_ids[i] = g_ball_play.touch_ids[i + 1];
    g_ball_play.touch_frames[i] = g_ball_play.touch_frames[i + 1];
  }
  g_ball_play.touch_ids[kBallHistory - 1] = kNoPlayer;
  g_ball_play.touch_frames[kBallHistory - 1] = 0;
}

bool lifts_ball_to_contact(std::uint16_t m) { return is(m, {119, 131, 170}); }

// Across the pitch the ball goes halfway between the contact point and its predicted place, while
// its height stays the predicted one. Upward is negative, so y > ch() means a ball below the
// contact, and the lifting motions raise it to the contact point.
void place_ball_at_contact(std::uint16_t m, float x0, float h0, float z0) {
  g_ball.m.x = (cx() + x0) / 2.0f;
  g_ball.m.y = h0;
  g_ball.m.z = (cz() + z0) / 2.0f;
  if (lifts_ball_to_contact(m) && g_ball.m.y > ch()) g_ball.m.y = ch();
}

// The shot glances off him: a new direction, height and speed, a new path
// and landing point.
void glance_shot() {
  g_ball.m.direction = static_cast<std::uint16_t>(g_ball.m.direction + match_random_spread(8192));
  g_ball.m.vertical_speed += static_cast<float>(match_random_spread(1880));
  g_ball.m.speed -= 1504;
  // The path is predicted only after direction, height speed and speed have changed, because the
  // landing point is read from the simulated ball afterwards. A frozen landing point is renewed
  // only if one was set; kNoPoint stays as it is.
  predict_ball_path(0.0f, 1);
  g_ball_play.landing_point_x = t(g_ball.sim.x);
  g_ball_play.landing_point_z = t(g_ball.sim.z);
  if (g_ball_play.frozen_landing_x != kNoPoint) {
    g_ball_play.frozen_landing_x = g_ball_play.landing_point_x;
    g_ball_play.frozen_landing_z = g_ball_play.landing_point_z;
  }
}

// The extra base spread of the current motion.
std::int32_t motion_spread(const MatchPlayer* p) {
  const std::uint16_t m = motion_of(p);
  // For these motions the spread depends on the facing: 2048 when he faces within 96 of the ball's
  // direction, otherwise nothing. A motion found in no list gets the widest base, 4096.
  if (is(m, {112, 113, 119, 131})) return gap(p->facing, g_ball.m.direction) <= 96 ? 2048 : 0;
  if (is(m, {118, 121, 122, 124, 125, 129, 130, 136, 137, 138, 139, 142, 149, 150, 151, 644, 902, 903, 904, 906, 907}))
    return 1024;
  if (is(m, {133, 134, 135, 157, 158, 159, 160, 161, 162, 170})) return 768;
  if (is(m, {164, 165, 166, 167, 169, 171, 172, 173, 174, 175, 176, 177, 178, 905})) return 512;
  if (is(m, {271, 272, 273})) return 0;
  return 4096;
}

}  // namespace

std::int32_t reach_field(const MatchPlayer* p) {
  return static_cast<std::int32_t>(squad_ability_bits(squad_player_of(*p), 9, 14, 6));
}

// Returns 0 for no contact now, 1 when p->vy has been set to bring him to the ball's height, and 2
// for a contact that needs no such height correction. n is the frame of the path, e chooses how
// strictly height is tested, f is the reach mode and d is the far limit as a squared distance.
int ball_reach_test(MatchPlayer* p, int n, int e, int f, std::uint32_t d) {
  // The path is read at n and n + 1; a jump closes its gap over n frames.
  if (n < 1) n = 1;
  // The top stops one short of the last entry so that the read at n + 1 stays inside the path.
  if (n > kPredictionFrames - 2) n = kPredictionFrames - 2;
  const float bx = pred_x(n), bh = pred_y(n), bz = pred_z(n);
  const float bx1 = pred_x(n + 1), bh1 = pred_y(n + 1), bz1 = pred_z(n + 1);
  const std::uint8_t owner = g_ball_play.ball_owner;
  // 1-2. Someone else has a low ball; the ball is above his reach.
  if (owner != 0 && owner != p->id && bh > -352.0f) return 0;
  if (static_cast<float>(scale_by_ability(p, -880)) > bh) return 0;
  // 3. The keeper's claim on a ball heading into his area is not kept by
  //    the keeper code yet, so it never holds a field player off.
  // 4. A fresh touch of somebody else.
  if (newest_toucher() != p->id && g_ball.state != kBallDeflected &&
      static_cast<float>(st(12)) >= ball_free_frames())
    return 0;
  // 5-6. The close contact.
  const std::int64_t D = sq(t(cz() - tf(bz))) + sq(t(cx() - tf(bx)));
  if (f == kReachLowOnly && D > 1024) return 0;
  if (D < 1600) {
    if (e == 0) return 2;
    const std::int32_t dh = t(ch() - tf(bh));
    if (f == kReachLowOnly && ch() - tf(bh) >= 56.0f) return 0;
    if (std::abs(dh) < (e == 2 ? 88 : 52)) {
      // With the contact at -300, the ball at -340 and n = 4, dh is 40 and vy becomes -10, which
      // is upward. The division is between integers, so a gap smaller than n gives no vertical
      // speed.
      p->vy = static_cast<float>(-(dh / n));
      return 1;
    }
    // A ball higher than 592 whose gap failed the window above still counts if the contact point
    // is already higher than the ball. His vertical speed is then cleared instead of being aimed
    // at the ball.
    if ((f == kReachNormal || f == kReachNearLimit || f == kReachPermissive) && t(bh) < -592 && ch() < bh) {
      p->vy = 0.0f;
      return 2;
    }
    return 0;
  }
  // 7. The farther contact.
  if (f == kReachNearLimit && D < static_cast<std::int64_t>(d)) return 2;
  if (f == kReachStrict) return 0;
  if (D > static_cast<std::int64_t>(d)) return 0;
  // 8. Running on would bring him nearer a low, slow ball with no opponent
  //    close: he waits for a later frame.
  const float nf = static_cast<float>(n);
  // The contact point carried n frames along his present run. P2 is its squared gap to the ball at
  // frame n and P3 its gap at n + 1, while D is measured from where the point stands now.
  const float mx = cx() + nf * p->vx, mz = cz() + nf * p->vz;
  const std::uint32_t P2 = dist_sq_int(mx, mz, tf(bx), tf(bz));
  if (D > static_cast<std::int64_t>(P2) && dist_sq_to_opposing_active(p) > 0x40000u &&
      static_cast<float>(scale_by_ability(p, -288)) < bh && g_ball.m.speed < 14336)
    return 0;
  // 9-10. The height gap, and a better next frame.
  if (e != 0 && std::abs(t(ch() - tf(bh))) > 120) return 0;
  const std::uint32_t P3 = dist_sq_int(mx, mz, bx1, bz1);
  // He waits when the next frame is no farther across the pitch and also closer in height.
  if (P3 <= P2 && std::abs(t(bh - ch())) > std::abs(t(bh1 - ch()))) return 0;
  // 11-14. Slow balls, a ball coming nearer, above his jump.
  if (g_ball.m.speed < 10240) return 0;
  if (dist_sq_int(cx(), cz(), bx1, bz1) < dist_sq_int(cx(), cz(), tf(bx), tf(bz))) return 0;
  // The limit is a height, negative upward. A field of 35 gives 183 * 544 / 183 = 544 and so a
  // ceiling of -800; a field of 0 gives 439 and so -695.
  if (t(bh) <= -256 - (reach_field(p) + 148) * 544 / 183) return 0;
  if (ch() - tf(bh) >= 512.0f) return 0;
  // 15-17. By possession.
  const std::uint8_t out = g_ball_play.out_of_possession[p->team & 1];
  if (f == kReachPermissive || out == 1) return 2;
  if (static_cast<float>(scale_by_ability(p, -288)) > bh) return 2;
  if (out != 0) return 0;
  // Reached only when the possession entry is 0 and the ball is within the scaled height of 288.
  // He then takes the far contact only if the ball is faster than he can ever run.
  return g_ball.m.speed > p->top_speed ? 2 : 0;
}

// Answers whether the current motion meets the ball now. A false answer can still change state: a
// refusal by the height window or the reach overwrites his contact distance, and a lost shot is
// deflected. With b set, an accepted contact also moves the ball.
bool ball_play_allowed(MatchPlayer* p, int a, int b) {
  const std::uint8_t owner = g_ball_play.ball_owner;
  const std::uint8_t flight = g_ball.m.flight_state;
  if (owner != p->id && flight != kShotFlight) {
    if (keeper_possession()) return false;
    if (owner == 0 && static_cast<float>(st(6)) >= ball_free_frames()) return false;
  }
  const MotionPlayer* mp = motion_player_of(*p);
  const std::uint16_t m = motion_of(p);
  // The lead is added before the frame is truncated, so it decides when the next frame counts as
  // reached: 7.5 becomes 8 with 0.6 but stays 7 with 0.4.
  const float lead = g_sim_rate.sim_rate_mode != 0 ? 0.6f : 0.4f;
  motion_contact_point(p, m, t(motion_frame_of(p) + lead), p->facing, mp ? mp->mirror : 0);
  // The step of his run is added to the shared point itself, not to a copy, so cx() and cz()
  // include it until the point is computed again.
  g_bone_world_position.x += p->vx;
  g_bone_world_position.z += p->vz;
  const float h0 = pred_y(0), x0 = pred_x(0), z0 = pred_z(0);
  // 3. The height window of the motion.
  std::int32_t window = 60;
  bool test_window = a != 0;
  // Each group has its own height rule. 119 and 146 refuse a ball more than 4 above the contact
  // and 690 one more than 4 below it, and both still face the common window when a is set. The 902
  // group allows 64 either way, whatever a says, and skips that window.
  if (is(m, {119, 146})) {
    if (ch() - 4.0f > h0) return false;
  } else if (is(m, {255, 263})) {
    window = 96;
  } else if (m == 690) {
    if (ch() + 4.0f < h0) return false;
  } else if (is(m, {902, 903, 904, 906, 907})) {
    if (h0 < ch() - 64.0f || h0 > ch() + 64.0f) return false;
    test_window = false;
  }
  if (test_window && std::abs(t(ch() - h0)) > window) {
    contact_distance(p) = kRefusedDistance;
    return false;
  }
  // 4-5. The horizontal reach and the contact distance.
  const std::int64_t D = sq(t(cx() - x0)) + sq(t(cz() - z0));
  if (D > 2500) {
    contact_distance(p) = kRefusedDistance;
    return false;
  }
  const float dh = ch() - h0;
  // The height joins in here, so the stored distance is measured in space: 30 across and 40 in
  // height give 50.
  const std::int32_t dist = t(std::sqrt(dh * dh + static_cast<float>(D)));
  contact_distance(p) = dist;
  // 6. An ordinary ball.
  if (flight != kShotFlight) {
    if (b) place_ball_at_contact(m, x0, h0, z0);
    return true;
  }
  // 7. A shot in flight: the shooter's own contact distance decides.
  const std::uint8_t last = newest_toucher();
  if (last == kNoPlayer || is_keeper_id(last)) return false;  // none recorded reads as the keeper's slot
  MatchPlayer& shooter = player_by_id(last);
  // A nearer contact than the shooter's takes the shot over: against his 30, a 25 wins, while a 35
  // only makes the ball glance. Once the ball is already deflected, distance no longer matters.
  if (g_ball.state == kBallDeflected || dist < contact_distance(&shooter)) {
    if (b) place_ball_at_contact(m, x0, h0, z0);
    if (lifts_ball_to_contact(m) && g_ball.m.y > ch()) g_ball.m.y = ch();
    // The shooter's entry is removed, so the touch before his becomes the newest. This must come
    // after his id has been read above.
    drop_newest_toucher();
    contact_distance(p) = kShotTakenDistance;
    return true;
  }
  glance_shot();
  return false;
}

bool opponent_in_kick_lane(MatchPlayer* p, std::uint16_t angle, std::uint32_t tolerance, std::uint32_t limit, int n) {
  const int other = (p->side & 1) ^ 1;
  // The answer is read back from the other side's shared pressing pair, so asking the question
  // overwrites that pair. limit is a squared distance, as the caller passes the square of the way
  // to the target.
  pick_players_near_direction(other, pred_x(n), pred_z(n), angle, tolerance, limit);
  return g_team_positions.pressing_pair[other][0] != kNoPlayer;
}

std::uint16_t kick_direction_to_goal(MatchPlayer* p, int n, int kind) {
  const float s = side_sign_of(p);
  const float bx = pred_x(n), bz = pred_z(n), bh = pred_y(n);
  // 1. The goal point: straight on for a ball right in front of the mouth.
  float gx = kGoalAimX * s;
  // Close to the mouth the fixed goal point could lie beside or behind the ball and turn the aim
  // sideways. Keeping it 256 ahead avoids that: a ball at 13500 aims at 13756.
  if (bx * s > kMouthFrontX && std::fabs(tf(bz)) < kMouthHalfWidth) gx = bx + 256.0f * s;
  const auto dir_to = [&](float z) { return angle_to_point(bx, bz, gx, z); };
  const std::uint16_t result = dir_to(0.0f);
  // 2. From his own half: the goal's centre.
  if (p->x * s < 0.0f) return result;
  // 3. Close to the line, or running well off the goal's line.
  const std::uint32_t L = gap(p->facing, result);
  if (std::fabs(tf(bx - gx)) < 768.0f || gap(body_direction(p), result) > 48)
    return std::fabs(tf(bz)) < 896.0f ? dir_to(p->z) : result;
  // 4. A shot at the mouth: the three targets in the order of their
  //    directions.
  const bool high_kind = kind == 1 || kind == 2;
  const bool try_mouth = p->x * s > kBoxFrontX && ((bh > -320.0f && L <= 48) || (bh < -320.0f && high_kind) ||
                                                    (bh == -320.0f && high_kind && L <= 48));
  const float sz = p->z >= 0.0f ? 1.0f : -1.0f;
  if (try_mouth) {
    struct Target {
      int which;  // 0 near, 1 far, 2 centre (the tie order)
      std::uint16_t dir;
    };
    // The braced list is evaluated from left to right, so the near draw comes before the far one.
    // These draws serve only to sort the targets, and the strict comparison keeps near, far,
    // centre on equal directions.
    Target order[3] = {{0, dir_to(sz * static_cast<float>(640 + match_random_spread(224)))},
                       {1, dir_to(-sz * static_cast<float>(640 + match_random_spread(224)))},
                       {2, result}};
    for (int i = 1; i < 3; ++i)
      for (int j = i; j > 0 && order[j].dir < order[j - 1].dir; --j) std::swap(order[j], order[j - 1]);
    const std::uint32_t tolerance = p->action_state == kActGaugeKick ? 24 : 20;
    for (const Target& tg : order) {
      float z = 0.0f;
      // The depth is drawn afresh for the real aim, even if the target is then refused for facing
      // or a blocked lane. How many draws are used therefore depends on which target is accepted.
      if (tg.which == 0) z = sz * static_cast<float>(640 + match_random_spread(224));
      if (tg.which == 1) z = -sz * static_cast<float>(640 + match_random_spread(224));
      const std::uint16_t a = dir_to(z);
      if (gap(p->facing, a) <= 48 && !opponent_in_kick_lane(p, a, tolerance, dist_sq_int(bx, bz, gx, z), n))
        return a;
    }
  }
  // 5. The fall-backs.
  if (p->control_kind == 0) return dir_to(static_cast<float>(kick_aim_z_from_pad(p)));
  if (kind == 1 && L >= 48) {
    const float z = static_cast<float>(640 + match_random_spread(224));
    const std::uint16_t to_z = dir_to(z), to_minus = dir_to(-z);
    return gap(p->facing, to_z) < gap(p->facing, to_minus) ? to_z : to_minus;
  }
  if (kind == 2) {
    // The inner draw sets the limit and the outer one picks a depth below it, so weak angles near
    // the centre are possible. The sign then puts the aim on his own side of the pitch.
    float z = static_cast<float>(match_random_below(768 + match_random_spread(224)));
    if (p->z <= 0.0f) z = -z;
    return dir_to(z);
  }
  const float G = kGoalLineAimX * s;
  const float zf = -sz * static_cast<float>(640 + match_random_spread(224));
  const auto lane_open = [&](float z) {
    return lane_is_clear(p, angle_to_point(p->x, p->z, G, z), 16, dist_sq_int(p->x, p->z, G, z));
  };
  float z;
  // The side of the goal away from him is tried first, then the same depth on his own side. The
  // lanes are tested from his position, but the returned direction starts at the ball's predicted
  // place.
  if (lane_open(zf)) {
    z = zf;
  } else if (lane_open(-zf)) {
    z = -zf;
  } else if (match_random_below(4) == 0) {
    z = static_cast<float>(match_random_spread(896));
  } else {
    z = p->z > 0.0f ? static_cast<float>(640 + match_random_spread(224))
                    : static_cast<float>(-640 - match_random_spread(224));
    // The draw stands before the facing test, so it is used up even when L forbids switching
    // sides.
    if (match_random_below(2) == 0 && L <= 40) z = -z;
  }
  return dir_to(z);
}

std::uint16_t aim_with_ability_error(MatchPlayer* p, std::uint16_t aim, int precise) {
  // 1. The base spread.
  std::int32_t c;
  if (precise) {
    // A rescaled ability of 79 gives 20 * 14 = 280 here, against 20 * 10 = 200 on the other path.
    c = (99 - pct_word(p, 4, 0, 30)) * 14;
    const MotionPlayer* mp = motion_player_of(*p);
    const std::uint32_t foot = squad_ability_word(squad_player_of(*p), 0) & 1u;
    if ((mp ? mp->mirror : 0u) != foot) c = scale_by_grade(p, c);
  } else {
    c = (99 - pct_word(p, 5, 7, 50)) * 10;
  }
  // 2-5. The motion, the run, pressure and a ball coming along the aim.
  c += motion_spread(p);
  const std::int32_t balance = pct_word(p, 4, 14, 30);
  // Running fast costs less with good balance: 99 adds 1444 - 1188 = 256, while 79 adds 496.
  if (p->speed >= pace_limit(p, 6400)) c = c - 12 * balance + 1444;
  if (p->contact_mark != 0 || dist_sq_to_opposing_active(p) < 0x10000u) c += 5120;
  if (gap(g_ball.m.direction, aim) < 32)
    c += (8192 - static_cast<std::int32_t>(angle_distance(g_ball.m.direction, aim))) / 10;
  // 6. Turned from his run; the calm finisher's trait.
  if (p->speed >= 4096) c += (16 - balance / 25) * static_cast<std::int32_t>(gap(p->facing, p->move_angle));
  // The cut follows every addition to c, so 5000 becomes 3500, but the part from the ball's
  // vertical speed is added afterwards in full.
  if ((squad_ability_word(squad_player_of(*p), 7) >> 23) & 1u) c = (c & 0xffff) * 7 / 10;
  // 7-8. The spread, pulled toward the run for a fast runner.
  const std::int32_t S =
      static_cast<std::int32_t>(std::trunc(std::fabs(g_ball.m.vertical_speed) * 0.170213f +
                                           static_cast<float>(c & 0xffff))) & 0xffff;
  if (p->speed > pace_limit(p, 5888) && match_random_below(4) != 0 && gap(aim, p->move_angle) >= 32) {
    // The unsigned difference tells on which side of the run the aim lies. Aim 0xF000 with a run
    // at 0x1000 gives 0xE000, so the error is added and leads through zero toward the run.
    if (static_cast<std::uint16_t>(aim - p->move_angle) > 0x8000) return static_cast<std::uint16_t>(aim + match_random_below(S));
    return static_cast<std::uint16_t>(aim - match_random_below(S));
  }
  return static_cast<std::uint16_t>(aim + match_random_spread(S));
}

// Compares the contact point one step on with the first entry of the path. Each part is truncated
// before squaring, so 30.9, 40.2 and 0.5 give exactly 50.
std::int32_t contact_gap_to_ball(const MatchPlayer* p) {
  const float a = tf(cz() + p->vz - pred_z(0));
  const float b = tf(cx() + p->vx - pred_x(0));
  const float c = tf(std::fabs(ch() - pred_y(0)));
  return t(std::sqrt(a * a + b * b + c * c));
}

std::int32_t contact_gap_ahead(const MatchPlayer* p) {
  const float k = static_cast<float>(st(2));
  const float a = tf(k * p->vz + cz() - pred_z(1));
  const float b = tf(k * p->vx + cx() - pred_x(1));
  const float c = tf(std::fabs(p->vy / sim_rate_factor() + ch() - pred_y(1)));
  return t(std::sqrt(a * a + b * b + c * c));
}

bool player_blocks_ball_line(const MatchPlayer* p, const MatchPlayer* other) {
  const int slot = player_slot(other->id);
  return gap(p->ball_angle, p->bearings[slot]) <= 32 && p->dist_sq[slot] < p->ball_dist_sq;
}

// ---- Long kicks and giving up the run ---------------------------------------


namespace {

constexpr std::uint32_t kPressedSq = 0x1000000;       // 4096 squared
constexpr std::uint32_t kCloseSq = 82944;             // 288 squared
constexpr std::uint32_t kFarReceiverSq = 0x2400000;   // 6144 squared
constexpr std::uint32_t kRunAwaySq = 0x400000;        // 2048 squared
constexpr float kCentralStripZ = 1536.0f;
constexpr float kClearUpPitch = 26930.0f;
constexpr float kKeeperClearX = 2048.0f;
constexpr float kHurriedZ = 9753.0f;
constexpr float kNearOwnLineX = 7193.0f;
constexpr float kDeepOwnHalfX = 6169.0f;
constexpr float kOwnHalfReachX = 4488.33f;
constexpr float kKeeperKickX = 6732.5f;
constexpr float kWideZ = 7705.0f;

std::uint16_t u16a(std::int64_t a) { return static_cast<std::uint16_t>(a & 0xffff); }
std::uint16_t toward_point(const MatchPlayer* p, float x, float z) { return angle_to_point(p->x, p->z, x, z); }
// Gives the shorter way round in full angle units, from 0 to 0x8000: 0xF000 and 0x1000 are 0x2000
// apart. It serves as the upper bound of a random turn.
std::int32_t full_gap(std::uint16_t a, std::uint16_t b) {
  const std::int32_t d = (b - a) & 0xffff;
  return d <= 0x8000 ? d : 0x10000 - d;
}

std::uint16_t long_clearance_direction(MatchPlayer* p, float s, float bm, float sz) {
  if (is_keeper_id(p->id) && dist_sq_to_opposing_active(p) < kPressedSq)
    return toward_point(p, -kKeeperClearX * s, kTouchLineZ * sz);
  std::uint16_t d;
  if (std::fabs(std::trunc(p->z)) <= kCentralStripZ) {
    d = toward_point(p, p->x + kClearUpPitch * s, static_cast<float>(match_random_spread(static_cast<std::int32_t>(kBoxHalfWidth))));
  } else {
    d = p->attack_angle;
    // Two times in three the kick is bent toward the goal by a random part of the gap, unless he
    // is too deep in his own half. The draw is made before the depth is tested.
    if (match_random_below(3) != 0 && bm > -kDeepOwnHalfX)
      d = u16a(turn_angle_toward(p->goal_angle, d, static_cast<std::uint32_t>(match_random_below(full_gap(d, p->goal_angle)))));
  }
  const bool hurried = p->speed > pace_limit(p, 5888) ||
                       (p->speed > pace_limit(p, 4864) && dist_sq_to_opposing_active(p) < kCloseSq);
  if (hurried && s * pred_x(st(16)) < -kBoxLineX) {
    // The faster he runs, the less he can turn the kick from his facing: a speed of 6144 leaves
    // 18432 - 2048 = 16384, a quarter turn. The clamp at 0 stops a negative limit from becoming
    // huge as an unsigned value.
    const std::int32_t lim = 0x4800 - p->speed / 3;
    if (gap(p->attack_angle, p->facing) >= 96) d = toward_point(p, 0.0f, kHurriedZ * sz);
    return u16a(turn_angle_toward(d, p->facing, static_cast<std::uint32_t>(std::max(lim, 0))));
  }
  if (g_ball.state == kBallCleared && bm < -kNearOwnLineX) {
    const std::int32_t bend = 2048 + 256 * match_random_below(12);
    return u16a(s * p->z < 0.0f ? p->attack_angle - bend : p->attack_angle + bend);
  }
  return d;
}

std::uint16_t toward_receiver(MatchPlayer* p, const MatchPlayer* r) {
  int t = 32;
  // A fast receiver is led farther: by 48 if he is within 6144 of the goal and runs toward it,
  // otherwise by 40. The direction starts from the ball's predicted place, not from the kicker.
  if (r->speed > pace_limit(p, 5888))
    t = (r->goal_dist_sq > kFarReceiverSq || gap(r->move_angle, r->goal_angle) > 32) ? 40 : 48;
  const auto k = static_cast<float>(fr(t));
  const int e = st(12);
  return angle_to_point(pred_x(e), pred_z(e), r->x + k * r->vx, r->z + k * r->vz);
}

// Reads the pressing pair, so the pair must be set for the wanted point just before the call.
// Player 1 is the fallback, and the result can still be null.
const MatchPlayer* partner_or_first(const MatchPlayer* p) {
  const MatchPlayer* q = player_if_any(pressing_partner(p));
  return q != nullptr ? q : player_if_any(1);
}

}  // namespace

std::uint16_t long_kick_direction(MatchPlayer* p) {
  const float s = side_sign_of(p);
  const float bm = s * p->x;
  const float sz = p->z < 0.0f ? -1.0f : 1.0f;
  if (clearance_situation(p)) return long_clearance_direction(p, s, bm, sz);
  // Both 0 and 255 mean that no receiver was chosen. An id for which no player is found falls
  // through to the choices below.
  if (p->receiver != 0 && p->receiver != 255) {
    if (const MatchPlayer* r = player_if_any(p->receiver)) return toward_receiver(p, r);
  }
  const float az = std::fabs(std::trunc(p->z));
  if (p->control_kind == 0) {
    std::uint16_t a;
    if ((p->command_bits & kPadDirectionMask) != 0) {
      a = pad_direction_or_facing(p);
    } else {
      a = u16a(ball_dir() + 0x8000);
      if (gap(a, p->facing) <= 32) a = p->facing;
    }
    const std::int32_t r = air_shot_local::pct(p, 5, 7, 50);
    // A rescaled ability of 80 gives a spread of 4028 - 1600 = 2428 after a body contact, but only
    // 454 - 160 = 294 without one.
    return u16a(a + match_random_spread(p->contact_flag ? 4028 - 20 * r : 454 - 2 * r));
  }
  if (bm > kBoxLineX && az < kBoxHalfWidth && count_box_runners(p, 0) != 0) {
    set_pressing_pair_to_point(p->side, kPenaltySpotX * s, 0.0f);
    const MatchPlayer* q = partner_or_first(p);
    const int k = st(16);
    if (q == nullptr) return p->goal_angle;
    const float x = q->x + static_cast<float>(k) * q->vx + s * static_cast<float>(match_random_below(1024) + 256);
    return angle_to_point(pred_x(k), pred_z(k), x, q->z + 16.0f * q->vz);
  }
  if (bm > -kOwnHalfReachX) {
    set_pressing_pair_to_point(p->side, p->x + s * static_cast<float>(match_random_below(512) + 2048), p->z);
    const MatchPlayer* q = partner_or_first(p);
    // With nobody else to aim for, the ball goes roughly at the goal.
    if (q == nullptr || q == p) return u16a(p->goal_angle + match_random_spread(8192));
    const std::uint16_t d = toward_point(p, q->x + s * static_cast<float>(match_random_below(1024) + 512), q->z);
    // From his own half, a mate at 64 or more off the attacking direction is ignored, so the kick
    // does not go sideways or back.
    if (bm < 0.0f && gap(d, p->attack_angle) >= 64) return u16a(p->attack_angle + match_random_spread(4096));
    return d;
  }
  if (is_keeper_id(p->id)) return u16a(toward_point(p, -kKeeperKickX * s, kTouchLineZ * sz) + match_random_spread(4096));
  std::uint16_t d;
  // The width is tested first, so a wide player makes no draw here. The spread on the return is
  // added to either choice, on top of the one already in the penalty spot direction.
  if (az < kWideZ && match_random_below(2) != 0) d = p->attack_angle;
  else d = u16a(toward_point(p, kPenaltySpotX * s, 0.0f) + match_random_spread(5120));
  return u16a(d + match_random_spread(4096));
}

// True means he should give the ball up. The order goes from who holds it to who may chase it,
// then to whether it can be caught.
bool ball_chase_blocked(const MatchPlayer* p) {
  const std::uint8_t owner = g_ball_play.ball_owner;
  if (owner != 0 && owner != p->id) return true;
  if (keeper_possession() && owner != p->id) return true;
  const float bx = std::fabs(std::trunc(g_ball.m.x));
  const float bz = std::fabs(std::trunc(g_ball.m.z));
  const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  const bool paired = pair.active == p->id || pair.second == p->id;
  if ((bx < kBoxLineX || bz > kBoxHalfWidth) && !is_keeper_id(p->id) && !paired) return true;
  // The ball is moving away along his line of sight, will not be too high, and is more than 2048
  // off, so running after it is hopeless.
  if (gap(p->ball_angle, ball_dir()) <= 32 && static_cast<float>(scale_by_ability(p, -419)) < pred_y(fr(10)) &&
      p->ball_dist_sq > kRunAwaySq)
    return true;
  // Inside a penalty area the earlier pair test does not apply, so this one still stops an
  // unpaired player, a keeper included, unless the pad controls him.
  if (!paired && !is_pad_controlled(p)) return true;
  return bx >= kGoalLineX || bz >= kTouchLineZ;
}
