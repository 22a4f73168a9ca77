/*
 * Finds where the ball's path of the last frame first meets a post, the bar, a corner flag or a
 * net stanchion, and turns the ball there. collide_ball_with_goal_frame puts the ball back at the
 * contact point and hands it to the contact function of the part struck, which rewrites its motion
 * in g_ball. Post and bar contacts pass through start_frame_rebound, which resets shared play
 * state, and write their own speed afterwards. Heights are negative upwards, and angles are 16-bit
 * numbers in which 65536 is a full turn. segment_touches_goal_frame stands apart: it judges a
 * planned path and leaves the ball alone.
 */
#include "match/core/goal_frame.h"

#include <cmath>
#include <cstdlib>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/goal_net.h"
#include "match/core/match_flow.h"
#include "match/core/match_output.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/motion/motion_geometry.h"
#include "core/fade.h"


namespace {
// The contact circle of 40 units about a post at 13440 begins at 13400, so a ball with |x| under
// 13398 cannot be touching post or bar and skips the sweep.
constexpr float kFrameZoneX = 13398.0f;
constexpr std::int32_t kPostX = 13440;
constexpr std::int32_t kFramePostZ = 951;
constexpr std::int32_t kFrameRadiusSq = 1600;
constexpr float kPostTopHeight = -676.0f;
constexpr std::int32_t kBarHeight = -640;
constexpr std::int32_t kBarHalfWidth = 991;
constexpr std::int32_t kPostBarSplit = 311;
constexpr std::int32_t kFlagX = static_cast<std::int32_t>(kGoalLineX);
constexpr std::int32_t kFlagZ = static_cast<std::int32_t>(kTouchLineZ);
constexpr std::int32_t kFlagRadiusSq = 1024;
constexpr float kFlagTopHeight = -384.0f;
constexpr std::int32_t kStanchionX = 14200;
constexpr std::int32_t kStanchionZ = 1112;
constexpr float kStanchionTopHeight = -704.0f;
constexpr int kSweepSteps = 128;
constexpr std::int32_t kMaxSpin = 10240;
constexpr std::int32_t kMinReboundSpeed = 2048;

std::int32_t sq(std::int32_t v) { return v * v; }
std::int32_t itrunc(float v) { return static_cast<std::int32_t>(v); }
// Wraps an angle sum into one turn: 0x9000 + 0x8000 = 0x11000 becomes 0x1000.
std::uint16_t u16(std::int64_t v) { return static_cast<std::uint16_t>(v & 0xffff); }
float sign_of(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

// Taking |a| and |b| folds the pitch onto one quarter, so a single centre serves both goals and
// both sides. Fractions are dropped before the squares are taken.
bool in_circle(float a, float b, std::int32_t ca, std::int32_t cb, std::int32_t r_sq) {
  return sq(std::abs(itrunc(a)) - ca) + sq(std::abs(itrunc(b)) - cb) <= r_sq;
}

// Both turned by a half turn when they lie more than half a turn apart.
void turn_pair_near(std::uint16_t& a, std::uint16_t& b) {
  // Without this the comparison a > b would give the wrong side across the wrap: 0xfff0 and 0x0010
  // differ by 0xffe0, become 0x7ff0 and 0x8010, and now compare in turning order.
  if (std::abs(static_cast<std::int32_t>(a) - static_cast<std::int32_t>(b)) > 0x8000) {
    a = u16(a + 0x8000);
    b = u16(b + 0x8000);
  }
}

std::int32_t rebound_strength(std::uint16_t a, std::int32_t speed) {
  // The x component counts three times as much as the z component. With a lateral of 312 and a
  // speed of 20000 the result is 156000000 >> 15 = 4760, divided by 100 = 47.
  const std::int64_t lateral = 3 * std::abs(dir_step_x(a, 104)) + std::abs(dir_step_z(a, 104));
  return static_cast<std::int32_t>(((lateral * speed * 25) >> 15) / 100);
}

std::int32_t spin_of(std::uint16_t h, std::int32_t q) {
  const std::int32_t s = (std::abs(dir_step_x(h, q)) + std::abs(dir_step_z(h, q))) / 4;
  return s > kMaxSpin ? kMaxSpin : s;
}

void place_at(MatchBall& b, float x, float y, float z) {
  b.m.x = x;
  b.m.y = y;
  b.m.z = z;
}

// The contact is solved as two flat reflections: one in the ground plane with the full speed, one
// in the upright plane of the contact normal with the vertical speed. Their results are then
// joined into one direction, speed and vertical speed.
void post_contact(MatchBall& b) {
  BallMotion& m = b.m;
  if (std::abs(itrunc(m.vertical_speed)) < 1024) m.vertical_speed += 1024.0f;
  const float w = m.vertical_speed;
  const std::uint16_t d_rev = u16(m.direction + 0x8000);
  float sx = sign_of(m.x), sz = sign_of(m.z);
  const std::uint16_t n = angle_to_point(sx * kPostX, sz * kFramePostZ, m.x, m.z);
  // The share of the ground speed that runs along the contact normal; only this share meets the
  // post in the upright reflection.
  const std::int32_t c = std::abs(dir_step_x(u16(n - d_rev), m.speed));
  const std::uint16_t hx = (n <= 0x4000 || n >= 0xc000) ? 0 : 0x8000;
  const std::uint16_t v = atan2_angle16(itrunc(w), c);
  const std::uint16_t v2 = u16(v + 0x8000);
  // reflect_off_surface writes through its arguments, so it gets copies; n and d_rev are still
  // needed unchanged below.
  std::uint16_t nh = n, dh = d_rev;
  std::int32_t sh = m.speed;
  reflect_off_surface(nh, sh, dh, 0);
  std::uint16_t nv = hx, dv = u16(-static_cast<std::int32_t>(v2));
  std::int32_t sv = static_cast<std::int32_t>(std::sqrt(static_cast<double>(c) * c + static_cast<double>(w) * w));
  reflect_off_surface(nv, sv, dv, 0);
  m.x += static_cast<float>(dir_step_x(n, 4));
  m.z += static_cast<float>(dir_step_z(n, 4));
  m.vertical_speed = static_cast<float>(dir_step_z(dv, sv));
  // If the push of 4 units along the normal was not enough, the ball is set 44 units from the post
  // centre, outside the contact radius of 40.
  if (in_circle(m.x, m.z, kPostX, kFramePostZ, kFrameRadiusSq)) {
    sx = sign_of(m.x);
    sz = sign_of(m.z);
    m.x = sx * kPostX + static_cast<float>(dir_step_x(d_rev, 44));
    m.z = sz * kFramePostZ - static_cast<float>(dir_step_z(d_rev, 44));
  }
  m.direction = dh;
  // Must come before the speed, spin and rebound values are written, because it sets all of them
  // itself.
  start_frame_rebound();
  note_goal_frame_hit(kFramePost);
  m.speed = static_cast<std::int32_t>(std::sqrt(static_cast<double>(sh) * sh + static_cast<double>(sv) * sv)) * 7 / 10;
  m.spin = 0;
  const std::int32_t e = std::abs(static_cast<std::int32_t>(dh) - static_cast<std::int32_t>(d_rev)) & 0xffff;
  // 0x2000 is 45 degrees. Beyond it the rebound gets a value between 24 (strong) and 96 (weak) and
  // a side, and the spin stays 0; a straighter return gets spin from the upright reflection
  // instead.
  if (e > 0x2000) {
    const std::int32_t k = rebound_strength(u16(d_rev - n + 0x4000), m.speed);
    b.rebound_value = static_cast<std::uint16_t>(96 - (k < 72 ? k : 72));
    std::uint16_t a1 = dh, a2 = d_rev;
    turn_pair_near(a1, a2);
    b.rebound_side = a1 > a2 ? 1 : 0;
    return;
  }
  const std::uint16_t h = static_cast<std::uint16_t>(u16(v2 - hx + 0x4000) / 2);
  std::int32_t spin = spin_of(h, std::abs(itrunc(m.vertical_speed)));
  // The sign of the spin follows the shorter way of turning: a difference beyond half a turn has
  // wrapped, so its sign is flipped once more.
  const std::int32_t f = static_cast<std::int32_t>(u16(-static_cast<std::int32_t>(dv))) - static_cast<std::int32_t>(v2);
  if (std::abs(f) > 0x8000) spin = -spin;
  if (f >= 0) spin = -spin;
  m.spin = spin;
}

// The ground reflection supplies the outgoing z part and the upright reflection the x part and the
// vertical speed; the new direction and ground speed are built from that mixed pair.
void bar_contact(MatchBall& b) {
  BallMotion& m = b.m;
  const std::uint16_t d_rev = u16(m.direction + 0x8000);
  const float s = sign_of(m.x);
  const std::uint16_t nh = m.x >= s * kPostX ? 0 : 0x8000;
  // The signed x part of the incoming motion. Dropping the sign of the direction does not matter
  // here, as an angle and its negative have the same x part.
  const std::int32_t u = dir_step_x(u16(std::abs(static_cast<std::int16_t>(m.direction))), m.speed);
  const std::uint16_t nv = atan2_angle16(itrunc(-636.0f - m.y), itrunc(s * kPostX - m.x));
  const std::uint16_t nb = u16(nv + 0x8000);
  const std::uint16_t p0 = u16(atan2_angle16(itrunc(m.vertical_speed), u) + 0x8000);
  std::uint16_t n1 = nh, dh = d_rev;
  std::int32_t sh = m.speed;
  reflect_off_surface(n1, sh, dh, 0);
  const std::int32_t zr = -dir_step_z(dh, sh);
  std::uint16_t n2 = nb, pp = p0;
  const double vs = m.vertical_speed;
  std::int32_t sp = static_cast<std::int32_t>(std::sqrt(static_cast<double>(u) * u + vs * vs));
  reflect_off_surface(n2, sp, pp, 0);
  const std::int32_t xr = dir_step_x(u16(-static_cast<std::int32_t>(pp)), sp);
  m.x += static_cast<float>(dir_step_x(u16(-static_cast<std::int32_t>(nb)), 4));
  m.y += static_cast<float>(dir_step_z(u16(-static_cast<std::int32_t>(nb)), 4));
  m.vertical_speed = static_cast<float>(dir_step_z(u16(-static_cast<std::int32_t>(pp)), sp + 2048)) * 0.7f;
  m.direction = atan2_angle16(zr, xr);
  start_frame_rebound();
  note_goal_frame_hit(kFrameCrossbar);
  if (sq(std::abs(itrunc(m.x)) - kPostX) + sq(itrunc(m.y + 640.0f)) <= kFrameRadiusSq)
    m.y -= static_cast<float>(dir_step_z(pp, 12));
  m.speed = static_cast<std::int32_t>(std::sqrt(static_cast<double>(xr) * xr + static_cast<double>(zr) * zr));
  // g is the turn in the upright plane taken the shorter way, so 0xf000 counts as 0x1000.
  const std::int32_t d = static_cast<std::int32_t>(pp) - static_cast<std::int32_t>(p0);
  const std::int32_t g = std::abs(d) > 0x8000 ? 65536 - std::abs(d) : std::abs(d);
  // 0x1800 is 33.75 degrees. A smaller turn keeps the random spin that start_frame_rebound gave
  // the ball.
  if (g > 0x1800) {
    const double vt = itrunc(m.vertical_speed);
    const std::int32_t ps = static_cast<std::int32_t>(std::sqrt(static_cast<double>(m.speed) * m.speed + vt * vt));
    std::int32_t spin = spin_of(static_cast<std::uint16_t>(g / 2), ps);
    if (xr < 0) spin = -spin;
    if (std::abs(d) > 0x8000) spin = -spin;
    if (d <= 0) spin = -spin;
    m.spin = spin;
  }
  const std::uint16_t q = u16(nb + 0x4000);
  // True when the contact normal lies within 45 degrees of the x axis, so the ball met the front
  // or rear of the bar rather than its top or underside. Only then can a sideways rebound be set.
  const bool near_x_axis = (q > 0x2000 && q < 0x6000) || (q > 0xa000 && q < 0xe000);
  std::uint16_t a1 = dh, a2 = d_rev;
  turn_pair_near(a1, a2);
  if (near_x_axis && std::abs(static_cast<std::int32_t>(a1) - static_cast<std::int32_t>(a2)) > 0x4000) {
    const std::int32_t k = rebound_strength(u16(a2 - nh + 0x4000), m.speed) / 4;
    b.rebound_value = static_cast<std::uint16_t>(96 - (k < 72 ? k : 72));
    b.rebound_side = a1 > a2 ? 1 : 0;
  }
}

// The turning target of a deflection off a flag or stanchion: a quarter
// of a sixteenth of a turn to the side the object lies on.
std::uint16_t deflection_target(std::uint16_t direction, std::uint16_t n) {
  // The step of 4096 is a sixteenth of a turn, 22.5 degrees, and it leads away from the normal n.
  const bool clockwise = u16(n - direction) <= 0x8000;
  return u16(clockwise ? direction - 4096 : direction + 4096);
}

// Works in the ground plane alone and leaves the vertical speed as it was. The random parts make
// equal contacts come off differently, and the speed lost grows with the angle between the old and
// new directions.
void flag_contact(MatchBall& b) {
  BallMotion& m = b.m;
  const std::uint16_t n = angle_to_point(sign_of(m.x) * kFlagX, sign_of(m.z) * kFlagZ, m.x, m.z);
  const std::uint16_t old = m.direction;
  std::int32_t g = static_cast<std::int32_t>(angle_distance(u16(old + 0x8000), n)) + match_random_below(8192);
  if (g > 0x4800) g = 0x4800;
  const std::uint16_t target = deflection_target(old, n);
  const std::int32_t step = g * (match_random_below(11) + 13) / 10;
  const std::uint16_t now = u16(turn_angle_toward(target, u16(old + 0x8000), static_cast<std::uint32_t>(step)));
  m.speed -= static_cast<std::int32_t>(static_cast<std::int64_t>(m.speed) * angle_distance(old, now) / 0x7000);
  m.direction = now;
  m.x += static_cast<float>(dir_step_x(now, 3));
  m.z += static_cast<float>(dir_step_z(now, 3));
  g_match_flow.ball_claim_state = 2;
  set_ball_state(kBallOutOfPlay);
  note_goal_frame_hit(kFrameCornerFlag);
}

void stanchion_contact(MatchBall& b) {
  BallMotion& m = b.m;
  const std::uint16_t n = angle_to_point(sign_of(m.x) * kStanchionX, sign_of(m.z) * kStanchionZ, m.x, m.z);
  const std::uint16_t old = m.direction;
  const std::uint16_t back = u16(old + 0x8000);
  // The angle budget grows with the distance from a square hit. For a distance of 0x1000 and both
  // draws 0 it is 6144 + 8192 = 14336, raised by 14/10 to 20070, which gives a rebound value of
  // 144 - 78 = 66.
  std::int32_t g = u16(match_random_below(4096) + 6144 + 2 * static_cast<std::int32_t>(angle_distance(back, n)));
  if (g < 0x7000) g = g * (match_random_below(4) + 14) / 10;
  if (g > 0x5000) g = 0x5000 + match_random_below(6144);
  const std::uint16_t target = deflection_target(old, n);
  b.rebound_side = u16(target - back) <= 0x8000 ? 1 : 0;
  b.rebound_value = static_cast<std::uint16_t>(144 - (g >> 8));
  const std::uint16_t now = u16(turn_angle_toward(target, back, static_cast<std::uint32_t>(g)));
  // A full reversal of 0x8000 makes lost equal to the speed, of which 10/13 is taken: 13000 drops
  // to about 3000. A quarter turn costs half as much.
  const std::int64_t lost = (static_cast<std::int64_t>(angle_distance(old, now)) * m.speed) >> 15;
  m.speed = static_cast<std::int32_t>(static_cast<float>(m.speed) - static_cast<float>(lost) * 0.7692308f);
  m.direction = now;
  m.x += static_cast<float>(dir_step_x(now, 4));
  m.z += static_cast<float>(dir_step_z(now, 4));
  set_ball_state(kBallOutOfPlay);
  note_goal_frame_hit(kFrameStanchion);
  // A value other than 0 shuts out the stanchion test in collide_ball_with_goal_frame, so the ball
  // is not caught by it again until the byte is cleared.
  b.net_byte = 2;
}
}  // namespace

void reset_goal_frame_state() { g_goal_frame = GoalFrameState{}; }

// Expects the direction reversed, pointing back along the path the ball came by, and returns the
// outgoing one. A ball arriving square on therefore leaves along the normal. The normal is handed
// back with the value it came in with.
void reflect_off_surface(std::uint16_t& normal, std::int32_t& speed, std::uint16_t& direction, std::int32_t vertical) {
  bool turned = false;
  if (std::abs(static_cast<std::int32_t>(normal) - static_cast<std::int32_t>(direction)) > 0x8000) {
    normal = u16(normal + 0x8000);
    direction = u16(direction + 0x8000);
    turned = true;
  }
  // Above 0x3000 (12288) only 7/10 of the excess is kept, with no jump at the limit: 22288 has an
  // excess of 10000 and becomes 12288 + 7000 = 19288.
  if (speed > 0x2fff) speed = (7 * speed - 0x15000) / 10 + 0x3000;
  const std::uint16_t r = u16(direction + 0x4000 - normal);
  const std::int32_t along = dir_step_x(r, speed);
  const std::int32_t across = dir_step_z(r, speed);
  const float h = static_cast<float>(vertical * 160) + static_cast<float>(across) * 0.6f;
  const std::uint16_t m = atan2_angle16(itrunc(-h), -along);
  if (turned) normal = u16(normal - 0x8000);
  direction = u16(m + normal - 0x4000);
  speed = static_cast<std::int32_t>(std::sqrt(static_cast<double>(h) * h + static_cast<double>(along) * along));
}

void start_frame_rebound() {
  MatchBall& b = g_ball;
  // Has to be read before set_ball_state below replaces the state.
  b.exit_state = b.state;
  g_ball_play.ball_controller = 0;
  b.m.spin = match_random_spread(2048);
  if (b.m.speed < kMinReboundSpeed) b.m.speed = kMinReboundSpeed;
  if (screen_fade_in_done()) match_output().match_sound_cue(kMatchCueNet);
  set_ball_state(kBallOutOfPlay);
  b.rebound_value = 0;
  g_ball_play.touch_frames[0] = 8;
  b.net_byte = 1;
  g_match_flow.ball_claim_state = 0;
  g_ball_play.frozen_landing_x = kNoPoint;
  g_goal_contact.player = 255;
}

int collide_ball_with_goal_frame() {
  MatchBall& b = g_ball;
  if (std::fabs(b.m.x) < kFrameZoneX || g_ball_play.ball_owner != 0) return 0;
  const float px = b.prev_x, py = b.prev_y, pz = b.prev_z;
  const float cx = b.m.x, cy = b.m.y, cz = b.m.z;
  // Step 0, the old position, is left out and step 128 is the new one; step 32 is a quarter of the
  // way. Going from old to new makes the first match the earliest of the sampled contacts.
  for (int t = 1; t <= kSweepSteps; ++t) {
    const float u = static_cast<float>(kSweepSteps - t), v = static_cast<float>(t);
    const float x = (u * px + v * cx) / kSweepSteps;
    const float y = (u * py + v * cy) / kSweepSteps;
    const float z = (u * pz + v * cz) / kSweepSteps;
    // The border between post and bar runs diagonally through their joint: at |z| = 951 it lies at
    // height 640, at 931 at 620. Below it a contact belongs to the post, on or above it to the
    // bar, so no point matches both.
    const std::int32_t split = std::abs(itrunc(z)) - kPostBarSplit;
    const std::int32_t height = std::abs(itrunc(y));
    if (in_circle(x, z, kPostX, kFramePostZ, kFrameRadiusSq) && y > kPostTopHeight && height < split) {
      place_at(b, x, y, z);
      post_contact(b);
      return kFramePost;
    }
    if (sq(itrunc(y) - kBarHeight) + sq(std::abs(itrunc(x)) - kPostX) <= kFrameRadiusSq &&
        std::abs(itrunc(z)) < kBarHalfWidth && g_ball_play.ball_owner == 0 && height >= split) {
      place_at(b, x, y, z);
      bar_contact(b);
      return kFrameCrossbar;
    }
    if (in_circle(x, z, kFlagX, kFlagZ, kFlagRadiusSq) && y > kFlagTopHeight) {
      place_at(b, x, y, z);
      flag_contact(b);
      return kFrameCornerFlag;
    }
    if (b.net_byte == 0 && in_circle(x, z, kStanchionX, kStanchionZ, kFrameRadiusSq) && y > kStanchionTopHeight) {
      place_at(b, x, y, z);
      stanchion_contact(b);
      return kFrameStanchion;
    }
  }
  return 0;
}

bool segment_touches_goal_frame(float x, float y, float z) {
  GoalFrameState& s = g_goal_frame;
  // asked_valid is needed because a reset state holds the point 0, 0, 0, which would otherwise
  // pass for a question already answered.
  if (s.asked_valid && s.asked[0] == x && s.asked[1] == y && s.asked[2] == z) return s.answer != 0;
  bool hit = false;
  const float l = std::fabs(x);
  const float m = std::fabs(z) - kFramePostZ;
  // 13400 to 13480 is the post line give or take the radius of 40. Inside this band the end point
  // itself is tested: against the posts at any height, and against the bar with a slightly smaller
  // radius of 37.6.
  if (l > 13400.0f) {
    if (l <= 13480.0f) {
      const float lp = l - kPostX;
      if (m * m + lp * lp <= kFrameRadiusSq) hit = true;
      else if (std::fabs(z) < kBarHalfWidth && lp * lp + (y + 640.0f) * (y + 640.0f) <= 1413.76f) hit = true;
    }
    if (!hit) {
      // m and o tell how far the end point and the ball lie outside the post's z, negative when
      // between the posts. With equal signs the path does not cross that line and the answer stays
      // false.
      const float o = std::fabs(g_ball.m.z) - kFramePostZ;
      const float span = std::fabs(m) + std::fabs(o);
      // A segment ending on the post line (both distances 0) crosses it
      // nowhere: the divisor is guarded.
      if (((m < 0.0f) != (o < 0.0f)) && span > 0.0f) {
        const float cross = (std::fabs(o) * g_ball.m.x + std::fabs(m) * x) / span;
        hit = std::fabs(cross) > 13425.0f;
      }
    }
  }
  s.asked[0] = x;
  s.asked[1] = y;
  s.asked[2] = z;
  s.asked_valid = 1;
  s.answer = hit ? 1 : 0;
  return hit;
}
