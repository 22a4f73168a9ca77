/*
 * Kicks the ball for a player's first touch and, once his meeting motion has ended, picks his next
 * action state. The touch turns too much lift into power and scatter, then sets owner, ball state,
 * curl, spin and the retouch lock around the kick. The follow-up reads the owner and toucher that
 * such touches leave behind, so it belongs after the touch.
 */
#include "match/actions/receive/first_touch.h"

#include "match/actions/carry/carry_states.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/setpieces/restarts.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_player.h"
#include "match/core/team_data.h"

namespace {
constexpr std::int32_t kLowestLift = -48;
constexpr std::int32_t kLoftedLift = 32;
constexpr std::int32_t kLiftToPower = 188;
constexpr std::uint8_t kTouchedFlight = 4;
constexpr std::uint8_t kClaimCountdown = 6;
constexpr std::uint32_t kFarBallSq = 147456;  // 384 squared
constexpr std::uint16_t kChaseOnMotion = 49;
constexpr std::uint8_t kNoReturn = 255;

// The running motion decides the spin. For 799 and 801 a 7-bit ability field adds to it: a
// rescaled value of 60 gives -1536 - 420 = -1956.
std::int32_t touch_spin(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  switch (mp ? mp->motion_id : 0) {
    case 794: case 839: case 845:
      return -3072 - match_random_below(1024);
    case 799: case 801: {
      const std::uint32_t w92 = squad_player_of(*p).ability[2];
      return -1536 - 7 * static_cast<std::int32_t>(rescale_percent((w92 >> 14) & 0x7f, 40));
    }
    case 865:
      return -5120 - match_random_below(2048);
    default:
      return -1024 - match_random_below(512);
  }
}
}  // namespace

void play_first_touch(MatchPlayer* p, std::uint16_t a, std::int32_t power, std::int32_t l, std::int32_t limit) {
  std::int32_t c = 72 + match_random_below(16);
  // Taken before the direction is scattered and the ball kicked, so the side follows the intended
  // angle.
  const std::uint8_t s = static_cast<std::uint16_t>(g_ball.m.direction - a) <= 0x8000 ? 1 : 0;
  bool lofted = false;
  float& free_frames = g_loose_ball.frames_since_touch;
  // Both conditions are needed: with a limit of 20, a lift of 30 is over it but still goes through
  // unchanged.
  if (l > limit && l >= kLoftedLift) {
    lofted = true;
    a = static_cast<std::uint16_t>(a + match_random_spread(10240));
    const std::int32_t slow = (scale_by_sim_rate(static_cast<std::int32_t>(free_frames)) + 288) * 64;
    if (free_frames > static_cast<float>(frames_for_sim_rate(40)) && g_ball.m.speed < slow) {
      // Half of the removed lift returns as power: l = 40 and limit = 20 add 20 * 94 = 1880.
      power += (l - limit) * kLiftToPower / 2;
      l = limit;
    } else {
      std::int32_t drawn = l * (match_random_below(60) + 20) / 100;
      if (g_ball.m.vertical_speed > 0.0f && match_random_below(3) == 0) drawn = -drawn;
      power += (l - drawn) * kLiftToPower / 2;
      l = drawn;
      c = 50 + match_random_below(16);
    }
  }
  if (l < kLowestLift) l = kLowestLift;
  kick_ball(p, a, power, l);
  g_ball_play.ball_owner = p->id;
  set_ball_contact_part(p);
  // A keeper stays owner even after a lofted touch.
  if (lofted && p->role != kKeeperRole) {
    g_ball_play.ball_owner = 0;
    set_ball_state(kBallDeflected);
    // The counter starts below zero, 5 to 8 frames before rate scaling.
    free_frames = static_cast<float>(-frames_for_sim_rate(8 - match_random_below(4)));
  } else {
    set_ball_state(kBallTouched);
    free_frames = static_cast<float>(-g_scaled_frames.entry[4]);
  }
  g_ball.m.curl_side = s;
  g_ball.m.curl = static_cast<std::uint16_t>(c);
  g_ball.m.flight_state = kTouchedFlight;
  g_ball.m.y = g_ball.prediction.y[0];
  p->move_speed = p->speed;
  g_restart_wait.ball_claim_countdown = kClaimCountdown;
  g_ball.m.spin = touch_spin(p);
  g_ball.retouch_lock = static_cast<std::uint8_t>(g_scaled_frames.entry[4]);
  p->collision_class = 0;  // ball contact mode
}

void finish_meeting_motion(MatchPlayer* p) {
  MotionPlayer* mp = motion_player_of(*p);
  if (mp && !motion_finished(mp)) return;
  if (mp) play_next_motion_blended(mp);
  // A stored return state wins over everything below and is cleared, so it is used once.
  if ((p->return_state & 0xff) != kNoReturn) {
    p->action_state = static_cast<std::uint8_t>(p->return_state & 0xff);
    p->sub_state = kSubEntry;
    p->return_state = kNoReturn;
    return;
  }
  // Tested before ownership, so an owner whose ball is more than 384 away and faster than him also
  // runs after it.
  if (p->ball_dist_sq > kFarBallSq && g_ball.m.speed > p->speed) {
    if (mp) {
      if (motion_progress(mp) > 5000) mp->mirror ^= 1;
      set_motion(mp, kChaseOnMotion, 0);
    }
    p->action_state = kActRunAtSpeed;
    p->sub_state = sub_code(RunAtSpeedStep::kStartRun);
    return;
  }
  if (g_ball_play.ball_owner == p->id) {
    p->action_state = kActRunWithBall;
    p->sub_state = sub_code(RunWithBallStep::kFreshRunClear);
    return;
  }
  p->sub_state = kSubEntry;
  p->action_state = g_ball_play.touch_ids[0] == p->id ? 1 : 24;
}
