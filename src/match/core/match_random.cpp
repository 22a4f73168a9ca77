/*
 * Draws the match's random numbers, does its 16-bit angle arithmetic and turns a speed and an
 * angle into movement. Each random routine goes through draw(), which advances one shared word, so
 * the number and order of calls decide what later callers get. Angles count 65536 to the turn,
 * with 0 along +x and 0x4000 along -z, and both the point-to-angle and the step routines keep to
 * that. A figure's step reads its speed and move angle, looks the direction up in a sine table and
 * writes velocity and position.
 */
#include "match/core/match_random.h"

#include <cmath>

#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/core/team_data.h"
#include "core/random.h"
#include "platform/math_constants.h"


namespace {
constexpr std::int32_t kDrawRange = 32767;
constexpr int kDirectionEntries = 512;

// Zero is replaced by 1 because the xorshift would stay at zero for good. The new word is stored
// whole before scaling, so the stream never depends on the caller's range.
std::int32_t draw() {
  std::uint32_t x = g_match_random.state;
  if (x == 0) x = 1;
  x ^= x << 17;
  x ^= x >> 15;
  g_match_random.state = x;
  std::int32_t n = static_cast<std::int32_t>(static_cast<double>(x) / 4294967296.0 * kDrawRange);
  if (n >= kDrawRange) n = kDrawRange - 1;
  return n;
}

// Entry i = round(-4096 sin(2 pi i / 512)).
struct DirectionTable {
  std::int16_t entry[kDirectionEntries];
  DirectionTable() {
    const double two_pi = kTwoPiDouble;
    for (int i = 0; i < kDirectionEntries; ++i)
      entry[i] = static_cast<std::int16_t>(std::lround(-4096.0 * std::sin(two_pi * i / kDirectionEntries)));
  }
};
const DirectionTable& direction_table() {
  static const DirectionTable table;
  return table;
}
}  // namespace

void seed_match_random() { g_match_random.state = random_state(1); }
void set_match_random_state(std::uint32_t word) { g_match_random.state = word; }
std::uint32_t match_random_state() { return g_match_random.state; }

std::int32_t match_random_below(std::int32_t m) {
  // The draw is always made, so a zero bound keeps the stream in step with
  // any other; the answer is then 0. A negative bound gives -(|m| - 1)..0:
  // the draw is negated and the remainder keeps the dividend's sign.
  const std::int32_t n = draw();
  if (m == 0) return 0;
  return (m < 0 ? -n : n) % m;
}

// The difference of two draws gives -m..m for a positive m, with values near 0 the likeliest. Both
// draws come before the zero test, so the stream moves two steps whatever m is.
std::int32_t match_random_spread(std::int32_t m) {
  const std::int32_t d = m + 1;
  const std::int32_t n1 = draw();
  const std::int32_t n2 = draw();
  if (d == 0) return 0;
  const std::int32_t r1 = (d < 0 ? -n1 : n1) % d;
  const std::int32_t r2 = (d < 0 ? -n2 : n2) % d;
  return r1 - r2;
}

// A percentage: 30 is true for remainders 0..29. A draw is spent even at 0 or 100.
bool match_random_chance(std::int32_t p) { return draw() % 100 < static_cast<std::int16_t>(p); }

std::uint16_t angle_to_point(float x1, float z1, float x2, float z2) {
  const std::int32_t dz = static_cast<std::int32_t>(z2 - z1);
  const std::int32_t dx = static_cast<std::int32_t>(x2 - x1);
  return atan2_angle16(-dz, dx);
}

// The shorter way round in 256ths of a turn, 0..128: 0x0100 and 0xff00 are 0x200 apart, which
// gives 2.
std::uint32_t angle_gap(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t d = (b - a) & 0xffffu;
  return d <= 0x8000u ? d >> 8 : (0x10000u - d) >> 8;
}

// Takes the shorter way and lands on the target once it is within one step; an exact half turn
// goes downward. The added 0x10000 keeps the subtraction from going below zero, so bits above the
// low 16 may be set in the result.
std::uint32_t turn_angle_toward(std::uint32_t target, std::uint32_t current, std::uint32_t step) {
  const std::uint32_t d = (target - current) & 0xffffu;
  const std::uint32_t s = step & 0xffffu;
  if (d < 0x8000u) return d <= s ? target : current + s;
  return 0x10000u - d <= s ? target : current - s + 0x10000u;
}

// The step is meant per frame at 60 a second: at 30 frames a second 0x100 becomes 0x200. A zero
// rate leaves it unscaled.
std::uint32_t turn_angle_toward_scaled(std::uint32_t target, std::uint32_t current, std::uint32_t step) {
  std::uint32_t s = step & 0xffffu;
  if (g_sim_rate.sim_fps != 0) s = s * 60u / g_sim_rate.sim_fps;
  return turn_angle_toward(target, current, s);
}

// Holds the current angle inside the threshold; outside it the whole step is taken, without
// stopping at the target.
std::uint32_t turn_angle_unless_near(std::uint32_t target, std::uint32_t current, std::uint32_t step,
                                     std::uint32_t threshold) {
  const std::uint32_t d = (target - current) & 0xffffu;
  const std::uint32_t t = threshold & 0xffffu;
  if (d < 0x8000u) return d <= t ? current : current + step;
  return 0x10000u - d <= t ? current : current - step + 0x10000u;
}

// Here the step counts 256ths of a turn, so 2 means 0x200.
std::uint32_t turn_angle_toward_coarse(std::uint32_t target, std::uint32_t current, std::uint32_t step) {
  const std::uint32_t s = step * 256u;
  const std::uint32_t d = (target - current) & 0xffffu;
  if (d < 0x8000u) return d <= (s & 0xffffu) ? target : current + s;
  return 0x10000u - d <= (s & 0xffffu) ? target : current - s + 0x10000u;
}

// The caller picks the direction, even the long way round; only the landing test uses the shorter
// distance.
std::uint32_t turn_angle_one_way(std::uint32_t target, std::uint32_t current, std::uint32_t step, int reverse) {
  const std::uint32_t gap = angle_distance(static_cast<std::uint16_t>(target), static_cast<std::uint16_t>(current));
  if (gap <= (step & 0xffffu)) return target;
  return reverse ? current - step : current + step;
}

// The top 9 bits of the angle pick the entry, and the shift by 12 removes its 4096 scale: length
// 1000 at 0x4000 gives -1000. The product is 64-bit so that long lengths don't overflow.
std::int32_t dir_step_z(std::uint32_t angle, std::int32_t length) {
  const std::int64_t v = static_cast<std::int64_t>(length) * direction_table().entry[(angle & 0xffffu) >> 7];
  return static_cast<std::int32_t>(v >> 12);
}

// Going back a quarter turn makes the negative sine table yield the cosine.
std::int32_t dir_step_x(std::uint32_t angle, std::int32_t length) {
  const std::int64_t v = static_cast<std::int64_t>(length) * direction_table().entry[((angle - 0x4000u) & 0xffffu) >> 7];
  return static_cast<std::int32_t>(v >> 12);
}

void move_player_by_speed(MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  if (!mp || !mp->active) return;
  step_player_by_speed(p);
}

// Velocity is per simulation frame, and is cleared at zero speed so that readers don't see the
// last step's value.
void step_player_by_speed(MatchPlayer* p) {
  const std::int32_t s = p->speed;
  if (s != 0) {
    p->vx = static_cast<float>(dir_step_x(p->move_angle, s)) / g_sim_rate.speed_divisor;
    p->vz = static_cast<float>(dir_step_z(p->move_angle, s)) / g_sim_rate.speed_divisor;
    p->x += p->vx;
    p->z += p->vz;
  } else {
    p->vx = 0.0f;
    p->vz = 0.0f;
  }
}

void set_speed_along_facing(MatchPlayer* p, std::int32_t speed) {
  p->move_angle = p->facing;
  p->speed = speed;
}

// Runs from the side's last id down to its keeper. Inactive figures are skipped, a tie keeps the
// higher id, and 0 means nobody was active.
std::uint8_t closest_to_attacked_goal(int side) {
  const int first = last_id_of_side(side == 1 ? 1 : 0);
  const int last = first_id_of_side(side == 1 ? 1 : 0);
  std::uint8_t best = 0;
  std::uint32_t best_d = 0;
  for (int id = first; id >= last; --id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if (!player_is_active(&p)) continue;
    if (best == 0 || p.goal_dist_sq < best_d) {
      best = static_cast<std::uint8_t>(id);
      best_d = p.goal_dist_sq;
    }
  }
  return best;
}
