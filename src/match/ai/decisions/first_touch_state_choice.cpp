#include "match/ai/decisions/first_touch_state_choice.h"

#include "match/actions/kick/air_shot.h"
#include "match/actions/kick/first_time_plays.h"
#include "match/actions/kick/volley_states.h"
#include "match/actions/receive/meeting_rules.h"
#include "match/actions/shared/ball_gates.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_shorthands.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/movement_routines.h"

namespace {

constexpr std::uint8_t kNoFirstTouchState = 255;
constexpr std::uint32_t kShootPress = 0x8000;
constexpr std::uint32_t kNearHighBallSq = 1024u * 1024u;
constexpr std::uint32_t kShotPressRangeSq = 3072u * 3072u;
// The reach of a player is 148 plus his 6-bit reach ability (word 9, bits
// 14-19), as a height (negative upward).
constexpr std::int32_t kReachBase = 148;
// Ball speeds below which the overhead kick is tried: from in front, and
// from the side or behind.
constexpr std::int32_t kOverheadSpeedFront = 4096, kOverheadSpeedOther = 8192;

std::int32_t reach_height(const MatchPlayer* p) {
  return -kReachBase - static_cast<std::int32_t>(squad_ability_bits(squad_player_of(*p), 9, 14, 6));
}

std::uint8_t entered(MatchPlayer* p, std::uint8_t state) {
  p->action_state = state;
  p->sub_state = kSubEntry;
  return state;
}

// His own half: the first-time kick or nothing.
std::uint8_t own_half_choice(MatchPlayer* p, int shot_pressed_counts) {
  if (player_ball_approach_state(p) == kActGaugeKick) return kNoFirstTouchState;
  if (p->control_kind != kControlPad) return entered(p, kActFirstTimeKick);
  if (!ball_low_and_settled()) {
    const std::int32_t k = reach_height(p);
    const auto h = static_cast<std::int32_t>(g_ball.prediction.y[0]);
    if (h < k * 160 / 180) {
      if (p->ball_dist_sq <= kNearHighBallSq || h <= k * 384 / 183) return entered(p, kActFirstTimeKick);
      return kNoFirstTouchState;
    }
  }
  if (p->ball_dist_sq <= kShotPressRangeSq && shot_pressed_counts && (p->new_press_bits & kShootPress))
    return entered(p, kActFirstTimeKick);
  return kNoFirstTouchState;
}

// The opponents' half: the volleys by where the ball comes from, then the
// header, the kick at goal, the stooping and running volleys and the
// running play.
std::uint8_t opponents_half_choice(MatchPlayer* p, float bx, float bz, float s) {
  if (ball_out_of_reach(p)) return kNoFirstTouchState;
  std::uint32_t a = angle_to_point(p->x, p->z, bx, bz) >> 12;
  if (p->side & 1) a = (a + 8) & 15;
  const std::uint16_t g = angle_to_point(g_ball.m.x, g_ball.m.z, kGoalLineX * s, 0.0f);
  const std::uint32_t ball_gap = angle_gap(g_ball.m.direction, g);
  if (a < 3 || a > 13) {
    if (g_ball.m.speed < kOverheadSpeedFront && ball_gap > 48 && start_overhead_kick(p)) return kActOverheadKick;
    if (start_side_volley(p)) return kActSideVolley;
  } else {
    if (g_ball.m.speed < kOverheadSpeedOther && ball_gap > 48 && start_overhead_kick(p)) return kActOverheadKick;
    if (ball_gap > 24 || angle_gap(p->facing, g) > 23) {
      if (start_side_volley(p)) return kActSideVolley;
      if (start_scissor_volley(p)) return kActScissorVolley;
    }
  }
  if (start_diving_header(p)) return kActDivingHeader;
  const std::uint8_t kick = choose_first_touch_kick(p);
  if (kick != kNoFirstTouchState) return kick;
  if (start_stooping_volley(p)) return kActStoopingVolley;
  if (start_running_volley(p)) return kActRunningVolley;
  if (try_running_volley_entry(p, 1, 0)) return kActFirstTimeRunningPlay;
  return kNoFirstTouchState;
}

}  // namespace

std::uint8_t choose_first_touch_state(MatchPlayer* p, int shot_pressed_counts) {
  // Whether he may touch the ball now: nobody else holds it and the ball's
  // timing rules let him.
  if (!ball_free_to_play(p)) return kNoFirstTouchState;
  const int ahead = prediction_frame(frames_for_sim_rate(10));
  const auto bx = static_cast<float>(static_cast<std::int32_t>(g_ball.prediction.x[ahead]));
  const auto bz = static_cast<float>(static_cast<std::int32_t>(g_ball.prediction.z[ahead]));
  const float s = match_shorthands::side_sign(p);
  if (s * p->x < 0.0f) return own_half_choice(p, shot_pressed_counts);
  return opponents_half_choice(p, bx, bz, s);
}
