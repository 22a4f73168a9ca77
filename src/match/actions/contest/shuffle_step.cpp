#include "match/actions/contest/shuffle_step.h"

#include "match/actions/shared/action_local.h"
#include "match/actions/carry/ball_carry.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/off_ball/positioning_services.h"
#include "match/core/match_random.h"

using namespace action_local;

namespace {

constexpr float kStepRate = 1.4f;

bool is_shuffle_motion(std::uint16_t m) { return m >= 277 && m <= 281; }

// Starts motion m unless it plays already; a change between two shuffle
// motions keeps the loop position.
bool change_to(MotionPlayer* mp, std::uint16_t m, int blend) {
  if (mp->motion_id == m) return false;
  if (is_shuffle_motion(mp->motion_id)) {
    const int at = frame_at_ratio(m, motion_progress(mp), false);
    set_motion_at_frame(mp, m, static_cast<float>(at));
  } else {
    set_motion(mp, m, 0);
  }
  reblend_motion(mp, blend);
  return true;
}

void quick_rate(MotionPlayer* mp) { mp->rate = g_motion_table.base_rate * kStepRate; }

}  // namespace

void shuffle_step(MatchPlayer* p, std::uint16_t a, std::uint16_t b) {
  change_player_stamina(p, -100);
  if (p->speed > pace_limit(p, 4352)) {
    steer_player_motion(p, a, b, pace_limit(p, 3840), 256);
    return;
  }
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return;
  std::uint32_t g = gap(a, b);
  const std::uint8_t side = static_cast<std::uint16_t>(a - b) < 32769 ? 1 : 0;
  const std::uint32_t e = gap(b, p->move_angle);
  const std::uint16_t current = mp->motion_id;
  // The hysteresis of the current motion: a band edge is held a little
  // longer by the step already playing.
  switch (current) {
    case 277:
      if (g > 107) g = 113;
      break;
    case 278:
      if (g >= 76 && g <= 80) g = 80;
      else if (g >= 112 && g <= 116) g = 111;
      break;
    case 279:
      if (g <= 20) g = 15;
      break;
    case 280:
      if (g >= 12 && g <= 16) g = 17;
      else if (g >= 48 && g <= 56) g = 47;
      break;
    case 281:
      if (g >= 40 && g <= 48) g = 48;
      else if (g >= 80 && g <= 88) g = 79;
      break;
    default:
      break;
  }
  if (g > 111) {
    change_to(mp, 277, 4);
    p->facing = static_cast<std::uint16_t>(turn_angle_toward_scaled(static_cast<std::uint16_t>(a + 0x8000), p->facing,
                                                                    4096));
    quick_rate(mp);
  } else if (g < 48) {
    if (g > 15) {
      change_to(mp, 280, 4);
      mp->mirror = side;
      quick_rate(mp);
    } else {
      change_to(mp, 279, 4);
    }
  } else if (g < 80) {
    if (change_to(mp, 281, 4)) mp->frame = 0.0f;
    if (gap(p->move_angle, a) > 47) {
      p->move_angle = a;
      p->speed = 0;
    }
    mp->mirror = side;
    p->facing = static_cast<std::uint16_t>(mp->mirror ? a - 0x4000 : a + 0x4000);
  } else if (current == 278) {
    // Already stepping back at an angle: a flip of side turns it into the
    // straight back step at the same point of the loop.
    if (mp->mirror != side) {
      change_to(mp, 277, 8);
      a = static_cast<std::uint16_t>(b + 0x8000);
    }
    quick_rate(mp);
  } else {
    change_to(mp, 278, 6);
    mp->mirror = side;
    quick_rate(mp);
  }
  walk_direction_step(p, a, e);
}
