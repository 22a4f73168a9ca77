// The flight a kick gives the ball.
//
// lob_speed_for_distance tries launch speeds from the distance itself
// upward: each try starts the ball's simulation copy at the next predicted
// ball point with the kick's direction, spin and lift, steps it until it has
// travelled the distance (at most 255 steps) and takes the speed when the
// ball still runs faster there than the kind wants (or 7/10 of that while
// it is still above the given height; in play also when it would leave the
// pitch or fly too high, as long as it is not dead). Every twelfth try the
// lift rises by one, except for kind 4. The speed grows by 4 x (291 - a)
// per try, so the search ends after at most 64 tries once 0x9000 is reached.
#include "match/actions/kick/kick_flight.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/shared/action_local.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/motion/motion_packs.h"
#include "match/motion/movement_routines.h"

using namespace action_local;
using meeting_fields::mirror_of;
using meeting_fields::pct;

namespace {

constexpr std::int32_t kLiftStep = -188;
constexpr int kLiftRaiseEvery = 12;
constexpr int kMaxSimulationSteps = 255;
constexpr int kLeastTries = 64;
constexpr std::int32_t kSearchCeiling = 0x9000;
// Beyond these the simulated ball would leave the pitch.
constexpr float kLeavingX = 13081.0f;
constexpr float kLeavingZ = 8345.0f;
// A real ball falling faster than this is dead for the leaving test.
constexpr std::int32_t kDeadFall = 3008;
constexpr std::int32_t kGoalCentreNearSq = 4096 * 4096;
constexpr std::uint32_t kMarkedSq = 1536u * 1536u;
// The motion kinds whose side spin is held small.
constexpr std::uint16_t kFlatSpinKinds[] = {6, 17, 23};
constexpr std::uint8_t kCurlFlag = 0x01;
constexpr std::uint8_t kMotionSpinFlag = 0x02;
constexpr std::uint8_t kGaugeKickState = 4;

bool weak_foot(const MatchPlayer* p) { return mirror_of(p) != action_local::preferred_foot(p); }

// The arrival speed t on the weaker foot: divided by the mean of 1 and the
// grade factor.
std::int32_t weak_foot_speed(const MatchPlayer* p, std::int32_t t) {
  if (!weak_foot(p)) return t;
  const std::int32_t d = (scale_by_grade(p, 256) + 256) / 2;
  return d > 0 ? t * 256 / d : t;
}

std::int32_t wanted_arrival_speed(MatchPlayer* p, std::int32_t distance, int kind) {
  const std::int32_t a = pct(p, 96, 14, 40);
  const std::int32_t spin = pct(p, 100, 21, 50);
  const std::int32_t roll = (a + 99) * spin / 200;
  switch (kind) {
    case 1: return 8192;
    case 2: {
      const std::int32_t q = pct(p, 104, 7, 50);
      std::int32_t t = 9216 + 30 * q + match_random_below(10 * q);
      if (distance >= 4096) {
        const float s = side_sign_of(p);
        const float bx = pred_x(0), bz = pred_z(0);
        if (dist_sq_int(bx, bz, s * kGoalLineX, 0.0f) <= static_cast<std::uint32_t>(kGoalCentreNearSq))
          t += 1024 + match_random_below(512);
        if (marker_dist_sq(p, bx, bz) <= kMarkedSq) t += 1536 + match_random_below(1024);
      } else {
        t -= 2048;
      }
      return std::min(t, 12800);
    }
    case 3: return weak_foot_speed(p, std::min(distance / 2 + match_random_below(roll * 40) + 0x3400, 0x4200));
    case 4: return weak_foot_speed(p, match_random_below(roll * 30) + 10240);
    case 5: return weak_foot_speed(p, std::min(distance + match_random_below(roll * 40) + 0x3400, 0x4800));
    default: return weak_foot_speed(p, match_random_below(roll * 30) + 0x5800);
  }
}

}  // namespace

std::int32_t lob_speed_for_distance(MatchPlayer* p, std::uint16_t direction, std::int32_t distance, std::int32_t lift,
                                    std::int32_t height, int kind) {
  const std::int32_t a = pct(p, 96, 14, 40);
  const std::int32_t t = wanted_arrival_speed(p, distance, kind);
  const std::int32_t spin = g_ball.sim.spin;
  const float x0 = pred_x(0), z0 = pred_z(0);
  const float reach = static_cast<float>(distance);
  const float h = static_cast<float>(height);
  std::int32_t s = distance;
  std::int32_t v = lift * kLiftStep;
  for (int i = 0;; ++i) {
    if (kind != 4 && i % kLiftRaiseEvery == 0) {
      v += kLiftStep;
      ++lift;
    }
    BallMotion& b = g_ball.sim;
    b = BallMotion{};
    b.x = x0;
    b.y = g_ball.m.y;
    b.z = z0;
    b.direction = direction;
    b.speed = s;
    b.spin = spin;
    b.vertical_speed = static_cast<float>(v);
    b.flight_state = kBallInFlight;
    int step = 0;
    while (step < kMaxSimulationSteps && std::hypot(b.x - x0, b.z - z0) <= reach) {
      ball_sim_step_scaled(1.0f);
      ++step;
    }
    bool accepted = b.speed > t || (b.speed > 7 * t / 10 && b.y < h);
    if (!accepted && ball_in_play()) {
      const bool leaving = std::fabs(b.x) > kLeavingX || std::fabs(b.z) > kLeavingZ || b.y < h * 1.4f;
      accepted = leaving && g_ball.prediction.vertical_speed[prediction_frame(step)] < kDeadFall && b.speed > t / 2;
    }
    if (accepted) break;
    s += 4 * (291 - a);
    if (i + 1 >= kLeastTries && s >= kSearchCeiling) break;
  }
  g_player_frame.last_kick_lift = lift;
  return s;
}

void set_kick_side_spin(MatchPlayer* p, std::uint16_t aim, std::int32_t base) {
  const std::uint16_t m = motion_of(p);
  const std::uint32_t off = gap(p->facing, aim);
  std::int32_t c = std::max(base, static_cast<std::int32_t>(off));
  const std::uint16_t kind = kind_for_motion(m);
  if (std::find(std::begin(kFlatSpinKinds), std::end(kFlatSpinKinds), kind) != std::end(kFlatSpinKinds))
    c = std::min(c, 16);
  const std::int32_t reach = -((static_cast<std::int32_t>((squad_word(p, 120) >> 14) & 0x3fu) + 148) * 64 / 183);
  if (pred_y(0) < static_cast<float>(reach)) c = c * (match_random_below(6) + 10) / 10;
  const bool curl = p->action_state == kGaugeKickState && (p->kick_flags & kCurlFlag) != 0;
  const int mirror = mirror_of(p);
  const int aim_side = static_cast<std::uint16_t>(p->facing - aim) <= 0x8000 ? 1 : 0;
  if (mirror != aim_side) c = 2 * c + 8;
  const bool motion_spin = (record_flags(motion_record(m)) & kMotionSpinFlag) != 0;
  std::uint8_t side = 0;
  if (motion_spin || curl) side = static_cast<std::uint8_t>(mirror);
  else if (off <= 24) side = static_cast<std::uint8_t>(mirror ^ 1);
  else side = static_cast<std::uint16_t>(aim - p->facing) <= 0x8000 ? 1 : 0;
  std::int32_t v = static_cast<std::uint16_t>(224 - 8 * c - match_random_below(8 * c + 48));
  if (v <= 56 || v >= 2048) v = 56;
  if (curl) v = 25 * v / 10;
  else if (motion_spin) v = 13 * v / 10;
  v += match_random_below(v / 8);
  g_ball.m.curl = static_cast<std::uint16_t>(v);
  g_ball.m.curl_side = side;
}
