/*
 * Works out the numbers that go into a touch on the ball and carries out the steps around it. The
 * push and lift terms, the frame counts and the turn rates are read from the player, the ball and
 * his opponent and handed back as plain numbers. The nudge, the stumble and the run after a touch
 * write to player and ball and switch the action state. Frame counts depend on the rate of the
 * motion being played, so a motion has to be started before its turn is measured.
 */
#include "match/actions/shared/touch_terms.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "match/actions/carry/on_ball_local.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/kick/volley_kick.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/neighbour_calls.h"
#include "match/core/rule_event.h"
#include "match/keeper/keeper_states.h"
#include "match/motion/motion_table.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"

using namespace on_ball_local;

namespace {

constexpr std::uint32_t kDash = 0x800;
constexpr std::uint32_t kDashBlock = 0x100;
constexpr std::int32_t kLiftUnit = 188;
constexpr std::uint16_t kRunMotion = 554;
constexpr std::uint16_t kStumbleMotion = 916;

std::int32_t touch_skill(const MatchPlayer* p) { return static_cast<std::int32_t>(rescale_percent(ab(p, 6, 0), 40)); }

const MatchPlayer* opposing_active_player(const MatchPlayer* p) { return player_if_any(opposing_active_id(p)); }

}  // namespace

// Close in front means within 80 of 128 of his facing (about 112 degrees) and at most 384 away, as
// 0x24000 is 384 squared; a challenging opponent counts at any distance. With a skill of 79 the
// miss is 20, so the push is 768 plus a draw below 160 under pressure, and a draw below 40
// otherwise.
std::int32_t touch_error_push(const MatchPlayer* p) {
  const std::int32_t miss = 99 - touch_skill(p);
  const MatchPlayer* o = opposing_active_player(p);
  const bool close_in_front = o && gap(opposing_active_bearing(p), p->facing) <= 80 &&
                              (dist_sq_to_opposing_active(p) <= 0x24000u || o->action_state == kActChallenge);
  if (close_in_front) return 768 + match_random_below(8 * miss);
  if (g_ball_play.touch_run > 1) return 0;
  return match_random_below(2 * miss);
}

// The contested push comes first and needs three things: someone else touched the ball last, the
// skill chance fails and the opponent is nearer than 256 (0x10000 is 256 squared). It then returns
// at once, so the dash push of 4096 is never added to it.
std::int32_t touch_extra_push(const MatchPlayer* p) {
  if (newest_toucher() != p->id && !match_random_chance(touch_skill(p) - 30) &&
      dist_sq_to_opposing_active(p) < 0x10000u)
    return 2048 + match_random_below(2048);
  const std::uint16_t s = g_ball.state;
  if ((someone_in_possession() && g_ball_play.ball_owner != p->id) || s == kBallShotOnRun || s == kBallDeflected ||
      s == kBallPokedAway || motion_of(p) == 802 || p->action_state == kActTouch)
    return 0;
  return held(p, kDash) && g_ball_play.out_of_possession[p->side & 1] == 0 ? 4096 : 0;
}

// Each part is cut to a whole number before it is scaled. In the second branch, a ball 160 below
// the reach gives 5, a vertical speed of 1880 at skill 60 gives 10 * 40 / 200 = 2, and a gap of 64
// to the ball's direction gives 4 when he is not the owner: 11 in all.
std::int32_t touch_lift_term(const MatchPlayer* p) {
  const std::int32_t A = touch_skill(p);
  const float vz = g_ball.m.vertical_speed;
  const float h = pred_y(0);
  std::int32_t t = 0;
  if (is(motion_of(p), {56, 69, 70, 84})) {
    // A ball met in the air rises off the foot with its own fall.
    t = static_cast<std::int32_t>(-h / 32.0f) + static_cast<std::int32_t>(vz / kLiftUnit) * (100 - A) / 100;
  } else {
    const float r = reach(p, 64);
    if (h < r) t += static_cast<std::int32_t>((r - h) / 32.0f);
    t += static_cast<std::int32_t>(std::fabs(vz) / kLiftUnit) * (100 - A) / 200;
    if (g_ball_play.ball_owner != p->id) t += static_cast<std::int32_t>(gap(p->facing, ball_dir())) / 16;
  }
  return t < -24 ? -24 : (t > 24 ? 24 : t);
}

std::uint32_t dash_held(const MatchPlayer* p, std::uint32_t bits) {
  return held(p, kDashBlock) ? 0u : (p->command_bits & bits);
}

// The pad must match the side angle exactly, without tolerance: 45 degrees below the aim angle
// when mirrored, 135 above it when not. The flag is only set here, never cleared.
void note_turn_request(MatchPlayer* p) {
  const std::uint16_t m = motion_of(p);
  if (m == 85 || m == 86 || rescale_percent(ab(p, 2, 14), 40) < 80 || !pad_given()) return;
  const MotionPlayer* mp = motion_player_of(*p);
  const bool mirrored = mp && mp->mirror;
  const std::uint16_t side = mirrored ? a16(p->aim_angle_c - 8192) : a16(p->aim_angle_c + 8192 + 0x4000);
  if (pad_direction(p) == side) turn_request(p) = 1;
}

// A divisor below 1 hands back the whole amount, so a turn with no frames left is made in one
// step.
std::int32_t divide_if_positive(std::int32_t a, std::int32_t b) { return b >= 1 ? a / b : a; }

// A negative span counts as 0, and a player without a motion player is measured at rate 1.
std::int32_t frames_for_motion_span(const MatchPlayer* p, std::int32_t n) {
  const MotionPlayer* mp = motion_player_of(*p);
  const int f = frames_to_cover(static_cast<float>(n < 0 ? 0 : n), mp ? mp->rate : 1.0f);
  return f > 255 ? 255 : f;
}

// Gives the size of the step, not its side. A distance of 8192 with 16 frames left gives 512 a
// frame; without a motion player the result is 0.
std::int32_t turn_rate_to_motion_end(const MatchPlayer* p, std::uint16_t angle) {
  const MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return 0;
  const float left = static_cast<float>(motion_length(mp->motion_id)) - mp->frame;
  const int frames = frames_to_cover(left > 0.0f ? left : 0.0f, mp->rate);
  return divide_if_positive(static_cast<std::int32_t>(angle_distance(p->facing, angle)), frames);
}

void turn_facing_toward_aim(MatchPlayer* p, std::uint32_t step, int reversed) {
  turn_facing_by_mirror_side(p, step, reversed);
}

void finish_touch_into_run(MatchPlayer* p, int ratio) {
  p->move_angle = p->facing;
  exit_angle(p) = p->facing;
  MotionPlayer* mp = motion_player_of(*p);
  // The order of the cases decides: a queued action wins over everything, and a player who has
  // lost the ball walks off only if his role is not 0.
  if (has_return_state(p)) {
    if (mp) set_motion_at_ratio(mp, kRunMotion, ratio);
    enter_return_state(p);
  } else if (g_ball_play.ball_owner != p->id && p->role != 0) {
    start_walk_to_point(p);
  } else if (!pad_given() && motion_of(p) == 861) {
    start_motion(p, 0, 0);
    if (mp) reblend_motion(mp, 6);
    enter_state(p, kActStand, kSubEntry);
  } else {
    if (mp) set_motion_at_ratio(mp, kRunMotion, ratio);
    p->wait_timer = static_cast<std::uint8_t>(st(3));
    enter_state(p, kActRunWithBall, newest_toucher() == p->id ? sub_code(RunWithBallStep::kFreshRunClear) : kSubEntry);
  }
  if (mp) reblend_motion(mp, 6);
}

void nudge_ball(MatchPlayer* p, std::uint16_t direction) {
  const std::uint16_t m = motion_of(p);
  // The cooldown set at the end of a nudge blocks further ones until it has run down to 0.
  if (m == 789 || m == 815 || g_ball.knock_cooldown > 0) return;
  std::uint16_t d;
  if (m == 73) d = direction;
  else if (m == 96) d = p->wanted_angle;
  else if (m == 745 || (m >= 782 && m <= 787) || m == 789) d = ball_dir();
  else d = turn(direction, pad_given() ? pad_direction(p) : ball_dir(), 4096);
  const std::int32_t skill = static_cast<std::int32_t>(rescale_percent(ab(p, 2, 21), 40)) -
                             static_cast<std::int32_t>(rescale_percent(ab(p, 2, 14), 40));
  // Half of the current plus the target speed keeps the ball moving with him. At speeds 3000 and
  // 4000 with a skill difference of 10 that is 3500 + 20 + 2560 = 6080 before the adjustment; the
  // predicted height test may then cut the result to seven tenths.
  std::int32_t power = adjust_kick_power(p, d, (p->speed + target_speed(p)) / 2 + 2 * skill + 2560);
  if (pred_y(0) < reach(p, 144)) power = power * 7 / 10;
  // The lift opposes the ball's vertical speed: 940 gives -5, -940 gives 5.
  const std::int32_t lift = static_cast<std::int32_t>(-g_ball.m.vertical_speed / kLiftUnit);
  kick_ball(p, d, power, lift);
  g_ball_play.ball_owner = p->id;
  post_carry_event(p);
  set_ball_contact_part(p);
  g_ball.m.spin = -3072 - match_random_below(1024);
  g_ball.knock_cooldown = static_cast<std::uint8_t>(st(2));
  simulate_ball_frames(st(24));
}

void start_touch_stumble(MatchPlayer* p) {
  p->facing = a16(p->ball_angle + 0x8000);
  start_motion(p, kStumbleMotion, 0);
  // Must follow start_motion, since the frame count uses the rate of the motion now playing. If
  // its 180 frames take 90 game frames, the half turn is 32768 / 90 = 364 a frame.
  p->turn_step = static_cast<std::uint16_t>(divide_if_positive(0x8000, frames_for_motion_span(p, 180)));
  action_kind(p) = 3;
  if (MotionPlayer* mp = motion_player_of(*p)) reblend_motion(mp, 4);
  enter_state(p, kActContactReaction, sub_code(ContactReactionStep::kSpin));
}

// The dribbling touch at the reach of the standing dribble (420 scaled by
// his reach ability), left out while he is busy with a touch of his own
// (his ball view holds one) more than 288 from the ball.
void dribble_touch_unless_far(MatchPlayer* p) {
  constexpr std::int32_t kDribbleReach = 420;
  dribble_touch_with_reach(p, -scale_by_ability(p, kDribbleReach));
}
