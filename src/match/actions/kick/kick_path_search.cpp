// How the searches work.
//
// Direction: the two opponents most likely to cut the ball out are named
// (the other side's pressing pair, chosen near the wanted direction). Each
// try tests the direction against both of them: an opponent blocks it when
// the bearing from the ball to where he will be, once the ball has covered
// his distance, lies within a needed gap that shrinks with that distance. A
// blocked direction is moved on by a fixed step (one way when a step was
// chosen, else zig-zag about the wanted direction) and tried again; the
// kicker's passing ability sets how many tries he has.
//
// Speed: the ball's simulation copy is launched from the ball's point and
// stepped through the physics until it leaves the search radius, slows down
// or crosses the goal line; the speed is raised until the simulated ball is
// still quick enough, or the receiver can reach where it ends in time.
//
// Every loop that waits for the physics to end it is also capped by a step
// count, so a ball that never slows (a fault elsewhere) cannot hang a frame.
#include "match/core/match_shorthands.h"
#include "match/actions/kick/kick_path_search.h"

#include <cmath>
#include <cstdlib>

#include "match/actions/kick/kick_reach.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/drill_and_direction.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/receive/receiver_moves.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/squared_distance.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/movement_routines.h"

using action_local::gap;
using action_local::pred_x;
using action_local::pred_y;
using action_local::pred_z;
using action_local::st;

namespace {

constexpr std::int32_t kStep = 768;
constexpr std::int32_t kNoSpeed = 65280;
// The most physics steps any one simulated kick may take.
constexpr int kMaxSimSteps = 1024;
constexpr float kGoalLineBand = 13433.0f;
constexpr std::int32_t kSlowBall = 2048;
constexpr std::int32_t kLoftFactor = 188;
constexpr std::int32_t kWideContactWindow = 32;
constexpr std::int32_t kContactWindow = 16;

using match_shorthands::trunc_i;

// a (passing accuracy over 30) and p (kick power over 50) of the kicker.
std::int32_t accuracy(const MatchPlayer* k) {
  return static_cast<std::int32_t>(rescale_percent(squad_ability(squad_player_of(*k), 3, 0), 30));
}
std::int32_t power(const MatchPlayer* k) {
  return static_cast<std::int32_t>(rescale_percent(squad_ability(squad_player_of(*k), 3, 7), 50));
}
// The height of the kicker's jump reach (negative upward).
std::int32_t jump_reach(const MatchPlayer* k) {
  const auto field = reach_field(k);
  return -(field + 148) * 144 / 183;
}
bool not_last_toucher(const MatchPlayer* k) { return (k->kick_state_byte & 1) != 0; }
// d lies clockwise of c.
bool clockwise_of(std::uint16_t d, std::uint16_t c) { return static_cast<std::uint16_t>(d - c) <= 0x8000; }
// +768 or -768: the step that moves a toward x.
std::int32_t towards(std::uint16_t a, std::uint16_t x) {
  return static_cast<std::uint16_t>(a - x) > 0x8000 ? kStep : -kStep;
}
float sim_dist_sq_from_ball() {
  const float dx = g_ball.sim.x - g_ball.m.x, dz = g_ball.sim.z - g_ball.m.z;
  return dx * dx + dz * dz;
}
bool beyond_lines(float x, float z) {
  return (std::fabs(x) > 13337.0f && std::fabs(g_ball.m.x) <= 13273.0f) ||
         (std::fabs(z) >= 8473.0f && std::fabs(g_ball.m.z) < 8473.0f);
}
void sim_step(std::int32_t& cursor) {
  ball_sim_step_scaled(1.0f);
  ++cursor;
}
void set_cursor_frames(std::int32_t n) {
  g_ball.arrival_frames = static_cast<std::uint16_t>(n < 0 ? 0 : (n > 0xffff ? 0xffff : n));
}

// The gap an opponent Y steps away (in 128-unit steps) must keep.
std::int32_t needed_gap(std::int32_t steps) {
  if (steps <= 1) return 20;
  if (steps == 2) return 18;
  if (steps == 3) return 16;
  if (steps == 4) return 12;
  if (steps == 5) return 10;
  return 8;
}

bool blocks(const MatchPlayer* k, std::uint8_t id, std::uint16_t a, std::int32_t margin) {
  const MatchPlayer& o = player_by_id(id);
  const float dx = o.x - k->x, dz = o.z - k->z;
  const std::int32_t steps = trunc_i(std::sqrt(dx * dx + dz * dz)) / 128;
  const auto y = static_cast<float>(steps);
  const std::uint16_t bearing = angle_to_point(pred_x(0), pred_z(0), o.x + y * o.vx, o.z + y * o.vz);
  std::int32_t need = needed_gap(steps) + margin;
  if (o.role == kKeeperRole) need += 4;
  return static_cast<std::int32_t>(gap(a, bearing)) < need;
}

}  // namespace

std::uint16_t kick_direction_search(MatchPlayer* k, std::uint16_t a0, std::int32_t range, int mode) {
  std::uint16_t a = a0;
  const std::int32_t acc = accuracy(k);
  const std::uint16_t guide = k->attack_angle;
  const std::uint8_t kind = k->kick_kind;
  const MatchPlayer* receiver = names_a_receiver(k->receiver) ? player_if_any(k->receiver) : nullptr;
  // 1. A ball above his jump reach, wanted far off his facing: kept.
  if (pred_y(st(10)) < static_cast<float>(jump_reach(k)) && gap(a, k->facing) >= 80) return a;
  // 2. The lofted kinds look further.
  std::int32_t b = range;
  const std::uint32_t g0 = gap(a, 0) % 128;
  const bool across = g0 >= 48 && g0 <= 80;
  if (kind == 3 || kind == 7) {
    if (across && receiver && receiver->goal_dist_sq <= 0x1440000u) b = 1024;
    else b = match_random_chance(static_cast<std::int32_t>(rescale_percent(squad_ability(squad_player_of(*k), 6, 7), 40)))
                 ? 1024
                 : 716;
  }
  // 3. The two interceptors.
  const int other = (k->side & 1) ^ 1;
  pick_players_near_direction(other, k->x, k->z, a, 24, static_cast<std::uint32_t>(b) * static_cast<std::uint32_t>(b));
  std::uint8_t* pair = g_team_positions.pressing_pair[other];
  const std::uint8_t first = pair[0], second = pair[1];
  if (first == kNoPlayer) return a;
  if (!receiver) b = 512;
  // 4. Margin and tries.
  std::int32_t margin = 0;
  if (!(k->contact_flag || second == kNoPlayer || not_last_toucher(k) || k->action_param_a >= 64))
    margin = kind == 1 ? 4 : 2;
  std::int32_t tries = 14 - (99 - acc) / 16;
  // 5. The step.
  std::int32_t t = 0;
  int f1 = 1;
  if (kind == 14) f1 = 0;
  else if (kind == 1 || kind == 3 || kind == 4 || kind == 7 || kind == 9) f1 = gap(guide, k->stored_aim) <= 32 ? 1 : 0;
  const std::uint16_t to_receiver = receiver ? angle_to_point(k->x, k->z, receiver->x, receiver->z) : k->stored_aim;
  if (k->control_kind == 0 && f1 == 1 && receiver && gap(to_receiver, k->stored_aim) >= 12 &&
      gap(a, k->stored_aim) >= 12) {
    t = towards(a, k->stored_aim);
  } else if (kind == 3 || kind == 7 || !across) {
    const bool lucky = match_random_chance(acc);
    if (lucky && gap(a, guide) <= 16 && (kind == 1 || kind == 4)) {
      const auto at = [&](std::uint16_t x) {
        return marker_dist_sq(k, pred_x(0) + static_cast<float>(dir_step_x(x, b)),
                              pred_z(0) + static_cast<float>(dir_step_z(x, b)));
      };
      const std::uint32_t m1 = at(static_cast<std::uint16_t>(a - 2048));
      const std::uint32_t m2 = at(static_cast<std::uint16_t>(a + 2048));
      t = m1 >= m2 ? kStep : -kStep;
    }
  } else {
    margin /= 2;
    tries /= 2;
    if (kind == 1 || kind == 4) {
      const float s = (k->side & 1) == 0 ? 1.0f : -1.0f;
      if (receiver && std::fabs(k->z) > std::fabs(receiver->z) && receiver->x * s > kBoxLineX) {
        t = 0;
        margin = -8;
      } else {
        t = towards(a, guide);
      }
    }
  }
  // 6. Toward the goal with the kick-state bit: turned outward.
  if (gap(a, guide) <= 24 && (k->kick_state_byte & 4) != 0) {
    margin /= 2;
    tries /= 2;
    const float rz = receiver ? receiver->z : 0.0f;
    std::int32_t out;
    if (rz > kBoxHalfWidth) out = -kStep;
    else if (rz < -kBoxHalfWidth) out = kStep;
    else out = a > 0x8000 ? -kStep : kStep;
    t = (k->side & 1) == 0 ? out : -out;
  }
  // 7. The marker look-ups may have renamed the pair.
  pair[0] = first;
  pair[1] = second;
  if (mode == 1) t = 0;
  // 8. The search.
  bool ended = false;
  for (std::int32_t i = 0; i < tries && !ended; ++i) {
    bool blocked = blocks(k, first, a, margin);
    if (!blocked) {
      if (second == kNoPlayer) return a;
      if (mode == 1) {
        a = static_cast<std::uint16_t>(a + 1);
        ended = true;
        break;
      }
      blocked = blocks(k, second, a, margin);
      if (!blocked) {
        a = static_cast<std::uint16_t>(a + 1);
        ended = true;
        break;
      }
    }
    if (t != 0) a = static_cast<std::uint16_t>(a + t);
    else a = static_cast<std::uint16_t>((i % 2 == 0) ? a + kStep * (i + 1) : a - kStep * (i + 1));
  }
  // 9. Between the two, when that lies nearer the stored aim.
  if (second != kNoPlayer) {
    const auto b1 = static_cast<std::uint16_t>(player_by_id(first).ball_angle + 0x8000);
    const auto b2 = static_cast<std::uint16_t>(player_by_id(second).ball_angle + 0x8000);
    const std::uint16_t aim = k->stored_aim;
    if (clockwise_of(b1, a) == clockwise_of(b2, a) && (f1 == 1 || kind == 14) &&
        clockwise_of(b1, aim) != clockwise_of(b2, aim)) {
      const auto bis = static_cast<std::uint16_t>(turn_angle_toward(b2, b1, angle_distance(b1, b2) / 2));
      if (gap(bis, aim) < gap(a, aim)) return bis;
    }
  }
  return a;
}

std::int32_t search_kick_speed_for_receiver(MatchPlayer* k, MatchPlayer* r, std::uint16_t dir, std::int32_t spin,
                                            std::int32_t end, std::int32_t threshold, std::int32_t margin,
                                            std::int32_t start, std::int32_t radius, std::int32_t lead,
                                            std::int32_t loft, int flag) {
  const std::int32_t p = power(k);
  const float rate = action_local::sim_rate_factor();
  const float r2 = static_cast<float>(radius) * static_cast<float>(radius);
  // A zero or negative margin would divide by nothing: one unit at least.
  const float m = static_cast<float>(margin > 0 ? margin : 1);
  const float rx = r ? r->x : g_ball.m.x, rz = r ? r->z : g_ball.m.z;
  std::int32_t s = start;
  std::int32_t i = 0;
  for (bool first = true; first || s <= end; first = false) {
    BallMotion& b = g_ball.sim;
    b.x = pred_x(0);
    b.y = pred_y(0);
    b.z = pred_z(0);
    b.direction = dir;
    b.speed = s;
    b.vertical_speed = static_cast<float>(-kLoftFactor * loft);
    b.flight_state = loft == 0 ? kBallRolling : kBallInFlight;
    b.spin = static_cast<std::int16_t>(spin);
    i = 0;
    while (i < kMaxSimSteps && sim_dist_sq_from_ball() < r2 && b.speed > kSlowBall &&
           std::abs(trunc_i(b.x)) <= static_cast<std::int32_t>(kGoalLineBand))
      sim_step(i);
    if (b.speed >= threshold) break;
    if (sim_dist_sq_from_ball() < r2) {
      s += 4352;
      continue;
    }
    const float dx = b.x - rx, dz = b.z - rz;
    const auto dist = static_cast<float>(trunc_i(std::sqrt(dx * dx + dz * dz)));
    const std::int32_t v = trunc_i(dist * rate / m + static_cast<float>(lead));
    if (v < 16) {
      s += 256;
      continue;
    }
    if ((std::abs(trunc_i(b.x)) >= 13321 || std::abs(trunc_i(b.z)) >= 8601) && i <= v + st(16)) break;
    if (v >= p / 20 + i && (flag == 0 || b.speed > threshold - 4096)) break;
    s += 256;
  }
  g_pass_aim_point.aim_point_x = trunc_i(g_ball.sim.x);
  g_pass_aim_point.aim_point_z = trunc_i(g_ball.sim.z);
  set_cursor_frames(i);
  return s > end ? end : s;
}

std::int32_t search_kick_speed_for_range(MatchPlayer* k, std::int32_t distance, std::int32_t minimum,
                                         std::int32_t spin) {
  if (minimum + 256 >= kNoSpeed) return kNoSpeed;
  const std::int32_t scale = st(4);
  for (std::int32_t s = minimum + 256; s < kNoSpeed; s += 2048) {
    BallMotion& b = g_ball.sim;
    b.x = 0.0f;
    b.y = kBallRestHeight;
    b.z = 0.0f;
    b.direction = 0;
    b.speed = s;
    b.vertical_speed = static_cast<float>(-kLoftFactor * kick_loft_for_distance(k, distance, 384));
    b.flight_state = kBallInFlight;
    b.spin = spin;
    std::int32_t cursor = 1;
    for (int n = 0; n < kMaxSimSteps && b.x < static_cast<float>(distance) && minimum < b.speed && b.speed > 128;
         ++n) {
      ball_sim_step_scaled(static_cast<float>(scale));
      cursor += scale;
    }
    set_cursor_frames(cursor);
    if (b.x >= static_cast<float>(distance) && b.speed >= minimum) return s;
  }
  return kNoSpeed;
}

std::int32_t kick_loft_for_distance(MatchPlayer* k, std::int32_t distance, std::int32_t base) {
  const float vs = g_ball.m.vertical_speed;
  const std::uint16_t motion = action_local::motion_of(k);
  const auto at_least_48 = [&](std::int32_t l) { return motion == 232 && l < 48 ? 48 : l; };
  if (vs > 6016.0f) return at_least_48(trunc_i(-vs / 376.0f));
  std::int32_t h = base + foot_power_factor(k) / 32 - match_random_below(99 - accuracy(k));
  if (h < 128) h = 128;
  const std::int32_t l = distance / h + 2;
  if (vs < -1504.0f)
    return at_least_48(trunc_i(static_cast<float>(l) -
                               static_cast<float>(match_random_below(20) + 50) * vs / 18800.0f));
  if (distance < 2048) return 2;
  std::int32_t cap = 28;
  if (action_local::is(motion, {207, 208, 212, 223, 224, 226, 229, 230, 606, 687})) cap = 24;
  else if (motion == 211 || motion == 586) cap = 22;
  return at_least_48(l < cap ? l : cap);
}

void simulate_kick_path(std::uint16_t dir, std::uint16_t wanted, std::int32_t speed, std::int32_t x, std::int32_t z,
                        float vf, std::uint8_t player, int kind) {
  const std::uint32_t d2 = squared_distance(g_ball.m.x, g_ball.m.z, static_cast<float>(x), static_cast<float>(z));
  const std::uint32_t gw = gap(dir, wanted);
  BallMotion& b = g_ball.sim;
  b.x = g_ball.m.x;
  b.y = g_ball.m.y;
  b.z = g_ball.m.z;
  b.curl = g_ball.m.curl;
  b.curl_side = g_ball.m.curl_side;
  b.flight_state = g_ball.m.flight_state;
  b.spin = g_ball.m.spin;
  b.direction = dir;
  b.speed = speed;
  b.vertical_speed = vf;
  std::int32_t cursor = 1;
  const MatchPlayer& pl = player_by_id(player);
  const auto bearing = [&]() { return angle_to_point(pl.x, pl.z, b.x, b.z); };
  int steps = 0;
  bool run_down = true;
  if (kind == 1) {
    while (b.speed > 12288 && steps++ < kMaxSimSteps) {
      if (gap(bearing(), dir) < 32) break;
      if (beyond_lines(b.x, b.z)) {
        run_down = false;
        break;
      }
      sim_step(cursor);
    }
  } else if (kind == 2) {
    while (gap(bearing(), pl.attack_angle) >= 2 && b.speed > kSlowBall && steps++ < kMaxSimSteps) sim_step(cursor);
  }
  const float rate = action_local::sim_rate_factor();
  while (run_down && steps++ < kMaxSimSteps) {
    const bool low = b.y >= -128.0f;
    if (low && (squared_distance(b.x, b.z, g_ball.m.x, g_ball.m.z) >= d2 || b.speed < kSlowBall)) break;
    if (beyond_lines(b.x, b.z)) break;
    sim_step(cursor);
    if (!(b.y >= -128.0f && b.speed < 10240 && player != 0 && cursor % 4 == 0 && cursor > 48)) continue;
    const std::uint16_t bb = bearing();
    const float dx = b.x - pl.x, dz = b.z - pl.z;
    const std::int32_t dist = trunc_i(std::sqrt(dx * dx + dz * dz));
    const std::int32_t n = trunc_i(static_cast<float>(dist) * rate / static_cast<float>(cursor));
    const bool on_line = gap(bb, wanted) < 32;
    if (kind == 3 && n < pl.top_speed && on_line) break;
    if (n < 6400 && cursor >= action_local::fr(120) && gw <= 8) break;
    if (n < 6400 - 12 * pl.speed_cap && dist > 512 && on_line && gap(bb, pl.ball_angle) >= 48) break;
  }
  set_cursor_frames(cursor);
}

std::int32_t foot_power_factor(MatchPlayer* k) {
  const std::int32_t p = power(k);
  const bool stronger = static_cast<std::uint32_t>(meeting_fields::mirror_of(k)) == (squad_ability_word(squad_player_of(*k), 0) & 1u);
  if (stronger) return 30 * p;
  const std::int32_t g = scale_by_grade(k, 16);
  return g > 0 ? 320 * p / g : 30 * p;
}

std::int32_t kick_contact_window(const MatchPlayer* k) {
  const std::uint16_t m = action_local::motion_of(k);
  return (m == 773 || m == 774 || m == 775) ? kWideContactWindow : kContactWindow;
}
