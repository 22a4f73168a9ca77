/*
 * Judges where the ball, the player and his nearest rivals stand, so that callers can decide
 * whether he may touch, chase, leave or outrun the ball. The gates read shared ball state, its
 * predicted path and the time it has been free, and compare them with limits that often shift with
 * ability or speed. Upward heights are negative, so a larger y means a lower ball. Not all gates
 * just answer: two put the player into a new state, one stores an aim on him, and the drop-speed
 * query borrows the ball's simulation position and puts x and z back.
 */
#include "match/actions/shared/ball_gates.h"

#include <cmath>
#include <cstdlib>

#include "match/actions/off_ball/off_ball_states.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/drill_and_direction.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_services.h"
#include "match/motion/movement_routines.h"

using namespace action_local;

namespace {

constexpr std::uint32_t kNearBallCapSq = 18496;      // 136 squared
constexpr std::uint32_t kOffPadCapSq = 0xc400;       // 224 squared
// Used with <=, so a rival at exactly 288 does not count as in the way, while the test with
// kKeeperNearSq still takes 288.
constexpr std::uint32_t kInTheWaySq = 82943;         // just under 288 squared
constexpr std::uint32_t kKeeperNearSq = 82944;       // 288 squared
// Used with <, so the extra one lets a distance of exactly 256 count as near.
constexpr std::uint32_t kKeeperTouchSq = 65537;      // just over 256 squared
constexpr std::uint32_t kReactRangeSq = 2560u * 2560u;
constexpr std::uint32_t kFarFromGoalSq = 4608u * 4608u;
constexpr std::uint32_t kRunThroughRivalSq = 1024u * 1024u;
constexpr std::uint32_t kCalmRunRivalSq = 3072u * 3072u;
constexpr std::uint32_t kRunThroughNearSq = 102400;  // 320 squared
constexpr std::uint32_t kSecondManFarSq = 4096u * 4096u;
constexpr std::uint32_t kSecondManRivalSq = 2048u * 2048u;
// The gate of a high ball at the goal mouth: beyond kShotGateX, within
// kShotGateZ of the middle and below kShotGateHeight.
constexpr float kShotGateX = 13320.0f;
constexpr float kShotGateZ = 1024.0f;
constexpr float kShotGateHeight = -592.0f;
constexpr float kOwnLineX = 13337.0f;
constexpr float kLaneEndX = 13721.0f;
constexpr float kSideTargetZ = 8217.0f;
// Turns a positive height into a y limit. If scaling leaves 144 unchanged the limit is -144: a
// ball at y -100 is below it, one at -200 is not.
std::int32_t scaled_height(const MatchPlayer* p, std::int32_t h) { return -scale_by_ability(p, h); }
bool ball_below(const MatchPlayer* p, float y, std::int32_t h) { return y > static_cast<float>(scaled_height(p, h)); }


// Flipping the side bit picks the other team's pair. The result can be null, so callers test it
// first.
const MatchPlayer* opposing_first(const MatchPlayer* p) {
  return player_if_any(g_active_player_pair[(p->side & 1) ^ 1].active);
}

}  // namespace

// Within 136 of the ball he is held to the ball's own speed so that he does not overrun it; a
// slower request is not raised.
std::int32_t cap_speed_near_ball(const MatchPlayer* p, std::int32_t speed) {
  if (p->ball_dist_sq <= kNearBallCapSq && speed > g_ball.m.speed) return g_ball.m.speed;
  return speed;
}

// A pad pushed within 32 of the ball's course lifts the cap, so a player can deliberately run on
// with the ball. Otherwise the cap starts at 224.
std::int32_t cap_speed_near_ball_off_pad(const MatchPlayer* p, std::int32_t speed) {
  if (g_match_pads.current_direction != 0 && gap(pad_direction(p), g_ball.m.direction) <= 32) return speed;
  if (p->ball_dist_sq > kOffPadCapSq) return speed;
  return speed > g_ball.m.speed ? g_ball.m.speed : speed;
}

// Slows a run so that he arrives as the ball comes down to his scaled height of 96. With distance
// 600, rate factor 1 and 12 frames in the divisor, 50 is needed: a request of 80 drops to 50, one
// of 40 stays.
std::int32_t reach_drop_speed(const MatchPlayer* p, std::int32_t speed) {
  const float saved_x = g_ball.sim.x, saved_z = g_ball.sim.z;
  const int n = predict_ball_path(static_cast<float>(scaled_height(p, 96)), 0);
  const float dx = g_ball.sim.x - p->x, dz = g_ball.sim.z - p->z;
  const auto d = static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz));
  // The prediction moves the simulation position, which can_run_through_ball also measures
  // against, so x and z must be restored before returning.
  g_ball.sim.x = saved_x;
  g_ball.sim.z = saved_z;
  const auto needed = static_cast<std::int32_t>(static_cast<float>(d) * sim_rate_factor() /
                                                static_cast<float>(safe_divisor(n + st(2))));
  return speed < needed ? speed : needed;
}

// The height test is met at 592 or higher, since up is negative. Taking absolute values makes it
// serve both goals.
bool ball_high_at_goal_mouth() {
  return std::abs(pred_x(0)) > kShotGateX && std::abs(pred_z(0)) <= kShotGateZ && pred_y(0) <= kShotGateHeight;
}

// A rival in the ball's direction counts when he is nearer than the ball, but also anywhere within
// 288: with the ball at 200 and the rival at 250 the answer is still true.
bool opponent_between_player_and_ball(const MatchPlayer* p) {
  const MatchPlayer* o = opposing_first(p);
  if (!o) return false;
  const int slot = player_slot(o->id);
  if (gap(p->ball_angle, p->bearings[slot]) > 48) return false;
  return p->dist_sq[slot] < p->ball_dist_sq || p->dist_sq[slot] <= kInTheWaySq;
}

// Needs at least 512 of room from the rival. A ball under 144 still qualifies if it moves up or
// down faster than 3008.
bool wants_turn_under_high_ball(const MatchPlayer* p) {
  if (dist_sq_to_opposing_active(p) <= 0x3ffff) return false;
  if (std::abs(g_ball.m.vertical_speed) <= 3008.0f && ball_below(p, pred_y(0), 144)) return false;
  return gap(pad_direction(p), p->facing) > 48;
}

bool ball_low_for_control(const MatchPlayer* p) {
  if (dist_sq_to_opposing_active(p) < 0x40000) return false;
  const std::uint16_t dir = g_ball.m.direction;
  const std::uint16_t ahead = angle_to_point(g_ball.m.x, g_ball.m.z, pred_x(st(16)), pred_z(st(16)));
  // Rejects only when both comparisons fail; a ball whose predicted path agrees with its present
  // course passes whatever the player's bearing.
  if (gap(p->ball_angle, dir) > 32 && gap(dir, ahead) > 32) return false;
  if (ball_below(p, pred_y(0), 64)) return true;
  // A higher ball is accepted too if its vertical speed is large, so true does not prove that the
  // ball is low.
  return std::abs(g_ball.m.vertical_speed) > 2256.0f;
}

// A ball coming straight at him also passes, because its course is then opposite to his bearing to
// it.
bool ball_fast_across(const MatchPlayer* p) {
  return gap(p->ball_angle, g_ball.m.direction) >= 48 && g_ball.m.speed > 8191;
}

// Side 0 defends the negative x end. One of the three sampled moments is enough, and the width
// tested is that of the box, not of the goal.
bool ball_heading_over_own_line(const MatchPlayer* p) {
  for (int n : {15, 10, 4}) {
    const float x = pred_x(st(n));
    const bool beyond = p->side == 0 ? x < -kOwnLineX : x > kOwnLineX;
    if (beyond && std::abs(pred_z(st(n))) < kBoxHalfWidth) return true;
  }
  return false;
}

bool ball_free_to_play(const MatchPlayer* p) {
  const std::uint8_t owner = g_ball_play.ball_owner;
  if (owner != 0 && owner != p->id) return false;
  const float t = ball_free_frames();
  // Must come before the controller, keeper and out-of-play tests: a ball about to cross his own
  // line overrides them, though not another player's ownership.
  if (t >= static_cast<float>(st(16)) && ball_heading_over_own_line(p)) return true;
  if (g_ball.state == kBallOutOfPlay && t < static_cast<float>(st(24))) return false;
  if (g_ball_play.ball_controller != 0 || keeper_possession()) return false;
  if (t < static_cast<float>(st(16))) return false;
  if (other_side_touched_last(p)) return t >= static_cast<float>(st(24));
  // Keeps him off a fast shot by his own side until fr(48) has passed.
  if (own_side_touched_last(p) && g_ball.state == kBallShot && t < static_cast<float>(fr(48)) && g_ball.m.speed > 0x5000)
    return false;
  return true;
}

// The tests run from quick acceptances to ability-based waits, so their order decides the result;
// an early yes skips the later refusals.
bool ready_to_react_to_ball(const MatchPlayer* p) {
  const std::int32_t a = static_cast<std::int32_t>(rescale_percent(ability(p, 92, 0), 50));
  const float t = ball_free_frames();
  const std::int32_t ball_speed = g_ball.m.speed;
  if (t >= static_cast<float>(st(16)) && p->ball_dist_sq < kReactRangeSq) return true;
  if (p->role != kKeeperRole && ball_speed > 8192 && t <= static_cast<float>(fr(52)) &&
      g_ball.m.vertical_speed < -752.0f)
    return false;
  // Away from his own goal he may react early, either when already running the ball's way or when
  // the rivals' ball moves well away from his attack angle.
  if (p->own_goal_dist_sq >= kFarFromGoalSq) {
    const std::uint16_t dir = g_ball.m.direction;
    if (gap(dir, p->move_angle) <= 48 && gap(dir, p->facing) <= 48 && p->speed > pace_limit(p, 5888)) return true;
    if (other_side_touched_last(p) && gap(dir, p->attack_angle /* the body direction */) >= 80) return true;
  }
  if (t >= static_cast<float>(st(16)) && ball_speed < 8192 && g_ball.m.y > -96.0f) return true;
  if (p->speed > pace_limit(p, 5376) && gap(p->facing, p->ball_angle) >= 80 && p->ball_dist_sq > 3584u * 3584u)
    return false;
  // Higher ability shortens the wait: a value of 50 gives fr(23), 100 gives fr(18).
  if (static_cast<float>(fr(28 - a / 10)) > t) return false;
  if (p->role == kKeeperRole && ability(p, 148, 21) > 80 && gap(p->facing, p->ball_angle) <= 32 &&
      gap(p->ball_angle, g_ball.m.direction) >= 120)
    return true;
  const int k = a / 20;
  const int kf = k <= 32 ? st(k) : fr(k);
  if (g_ball.prediction.vertical_speed[prediction_frame(kf)] < -2256) return false;
  // With a at 50, a slow player waits fr(39) and a faster one fr(47).
  const std::int32_t wait = p->speed < 2048 ? 44 - a / 10 : 52 - a / 10;
  return static_cast<float>(fr(wait)) <= t;
}

// The wait grows with ball speed. At 12288 after a rival's touch, the gates are fr(11), fr(16) and
// fr(17); a slow player facing the ball is let through after the second. If neither side touched
// it last, there is no such wait.
bool touch_delay_passed(const MatchPlayer* p) {
  const std::int32_t s = g_ball.m.speed;
  const float t = ball_free_frames();
  const std::uint16_t state = g_ball.state;
  if (state == 12 || state == 6) return true;
  // A slow ball is left alone while the first player of either side, other than himself, is within
  // 256 of it.
  if (s < 4096) {
    const MatchPlayer& own = player_by_id(first_id_of_side(p->side & 1));
    const MatchPlayer& other = player_by_id(first_id_of_side((p->side & 1) ^ 1));
    if (&own != p && own.ball_dist_sq < kKeeperTouchSq) return false;
    if (other.ball_dist_sq < kKeeperTouchSq) return false;
  }
  if ((state == 4 || state == 10) && s > 0x3800 && t <= static_cast<float>(st(32))) return false;
  const bool facing_ball = p->speed < pace_limit(p, 4352) && gap(p->facing, p->ball_angle) <= 32;
  if (other_side_touched_last(p)) {
    if (t <= static_cast<float>(fr(s / 4096 + 8))) return false;
    const MatchPlayer* o = opposing_first(p);
    // The rival's facing is compared with this player's bearing to the ball, so a rival turned
    // well away stops delaying him.
    if (o && gap(o->facing, p->ball_angle) >= 64) return true;
    if (o && pred_y(0) > -384.0f && o->ball_dist_sq < kKeeperTouchSq) return false;
    if (t <= static_cast<float>(fr(s / 3072 + 12))) return false;
    if (facing_ball) return true;
    return t > static_cast<float>(fr(s / 4096 + 14));
  }
  if (own_side_touched_last(p)) {
    if (state == 1 && t >= static_cast<float>(st(4)) && gap(p->ball_angle, p->facing) <= 32) return true;
    if (t <= static_cast<float>(fr(s / 4096 + 8))) return false;
    if (state == 1) return true;
    if ((state == 10 || state == 15) && t >= static_cast<float>(st(16))) return true;
    if (facing_ball) return true;
    if (t <= static_cast<float>(fr(s / 4096 + 14))) return false;
    return t > static_cast<float>(st(16));
  }
  return true;
}

// The run argument matters just for high or vertically fast balls; the low-ball branch uses his
// current movement instead.
bool can_run_through_ball(const MatchPlayer* p, std::uint16_t run) {
  if (motion_of(p) == 20) return false;
  const float y0 = pred_y(0);
  if (g_match_pads.current_direction != 0 && ball_below(p, y0, 420) &&
      gap(p->move_angle, pad_direction(p)) <= 48)
    return false;
  if (!ball_below(p, pred_y(st(8)), 384)) return false;
  const std::uint32_t rival = dist_sq_to_opposing_active(p);
  if (rival <= kRunThroughRivalSq) return false;
  const std::int32_t ball_speed = g_ball.m.speed;
  const float vs = g_ball.m.vertical_speed;
  if (!ball_below(p, y0, 144) || std::abs(vs) >= 3008.0f) {
    if (vs < 0.0f || p->ball_dist_sq > 0x10000 || rival < p->ball_dist_sq + 0x10000) return false;
    // The allowed distance grows with his speed advantage: 400 gives 25 + 208 = 233. Distances
    // over 256 were refused above, so an advantage of 784 or more gains nothing further.
    std::int32_t l = (p->speed - ball_speed) / 16 + 208;
    const std::uint16_t m = motion_of(p);
    if (m == 51 || m == 52) l *= 2;
    if (l < 208) l = 208;
    if (gap(run, g_ball.m.direction) > 48 && ball_speed >= pace_limit(p, 6400) / 2) return false;
    return p->ball_dist_sq < static_cast<std::uint32_t>(l) * static_cast<std::uint32_t>(l);
  }
  // On a low ball he must already run almost exactly along its course, at full pace and faster
  // than the ball.
  if (gap(p->move_angle, g_ball.m.direction) <= 4 && p->speed >= pace_limit(p, 6400) &&
      ball_speed < pace_limit(p, 6400)) {
    if (in_own_box(p)) return false;
    if (rival > kCalmRunRivalSq && std::abs(g_ball.sim.z) < kSideTargetZ) {
      if (p->ball_dist_sq < kRunThroughNearSq) return true;
      if (dist_sq_int(p->x, p->z, g_ball.sim.x, g_ball.sim.z) < kRunThroughNearSq) return true;
    }
  }
  return false;
}

// True means his state has already changed, so the caller must not carry on with the old one. The
// timer is written after entry so that entering cannot overwrite it.
bool avoid_running_into_opponent(MatchPlayer* p) {
  const MatchPlayer& k = player_by_id(opponent_first_id(p->id));
  if (p->speed < pace_limit(p, 3840) || !player_is_active(&k)) return false;
  const int slot = player_slot(k.id);
  if (gap(p->move_angle, p->bearings[slot]) >= 24 || p->dist_sq[slot] > kKeeperNearSq || k.speed >= 2048)
    return false;
  enter_state(p, kActEaseOff, sub_code(EaseOffStep::kGiveWay));
  p->wait_timer = static_cast<std::uint8_t>(st(16));
  return true;
}

bool try_second_man_run(MatchPlayer* p) {
  const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  if (p->control_kind == 1) return false;  // the match level (kept as 0) is never above 1
  if (g_ball_play.ball_owner != 0 || player_is_engaged(p) || p->chase_timer != 0) return false;
  if (pair.second != p->id || get_game_state(1) != kSituationOpenPlay) return false;
  const std::uint32_t g = dist_sq_to_opposing_active(p);
  const MatchPlayer* first = player_if_any(pair.active);
  if (first && first != p) {
    const std::uint32_t to_first = p->dist_sq[player_slot(first->id)];
    // With a rival within 256 and the first man at least 1024 away, the check for the first man
    // being on the ball is skipped.
    const bool committed = g < 0x10000 && to_first >= kRunThroughRivalSq;
    if (!committed) {
      const bool first_on_ball =
          (first->action_state == kActRunToBall && to_first < kRunThroughRivalSq && gap(first->ball_angle, p->ball_angle) <= 48) ||
          (player_ball_approach_state(first) == 10 && to_first < 512u * 512u);
      // The first player is about to play the ball: the second holds back.
      if (first_on_ball) return false;
    }
  }
  if (ball_low_and_settled()) return false;
  if (ball_free_frames() <= static_cast<float>(st(16))) return false;
  // Far from his own goal he goes only if a landing point is known and lies within 4096 of that
  // goal.
  if (p->own_goal_dist_sq >= kSecondManFarSq) {
    if (g_ball_play.frozen_landing_x == kNoPoint) return false;
    const float gx = p->side == 0 ? -kGoalLineX : kGoalLineX;
    if (dist_sq_int(static_cast<float>(g_ball_play.frozen_landing_x), static_cast<float>(g_ball_play.frozen_landing_z),
                    gx, 0.0f) >= kSecondManFarSq)
      return false;
  }
  if (g >= kSecondManRivalSq || g_ball.state == kBallDeflected) return false;
  // A player already running to the ball is not re-entered, which would restart the state; the
  // press bits are replaced either way.
  if (p->action_state != kActRunToBall) enter_state(p, kActRunToBall, kSubEntry);
  p->new_press_bits = 0x8000;
  return true;
}

// Returns 0 for a blocked lane, otherwise the direction; a true direction of 0 becomes 1 to stay
// distinct. The aim z is stored just when the lane is open.
std::uint16_t lane_to_point_open(MatchPlayer* p, std::int16_t x, std::int16_t z) {
  const std::uint16_t d = angle_to_point(g_ball.m.x, g_ball.m.z, x, z);
  const std::int32_t a = static_cast<std::int32_t>(rescale_percent(ability(p, 100, 0), 30));
  const bool cpu = p->control_kind != 0;
  std::int32_t w;
  // A smaller w is easier to satisfy. For a computer player below skill level 4, an ability value
  // of 60 gives 6 against a kicking keeper and 18 otherwise.
  if (opposing_keeper_in_kick_state(p)) w = !cpu ? 8 : (ai_skill_level() >= 4 ? 6 : 8 - a / 30);
  else w = !cpu ? 24 : (ai_skill_level() >= 4 ? 15 : 24 - a / 10);
  // The search reaches to the far end at the target's z, not to the target's own x.
  const float g = p->side == 0 ? kLaneEndX : -kLaneEndX;
  const float dz = p->z - static_cast<float>(z), dx = p->x - g;
  const auto reach = static_cast<std::uint32_t>(dz * dz + dx * dx);
  const int other = (p->side & 1) ^ 1;
  pick_players_near_direction(other, pred_x(8), pred_z(8), d, static_cast<std::uint32_t>(w), reach);
  // The search result is read from shared team data, so it must be used before another search
  // replaces it.
  if (g_team_positions.pressing_pair[other][0] != kNoPlayer) return 0;
  p->action_param_b = z;
  return d == 0 ? 1 : d;
}

// The first line crossed decides. Reaching the goal line first, or both in the same frame, gives
// false, as does an empty prediction.
bool ball_path_leaves_touchline() {
  const int n = prediction_length();
  for (int i = 0; i < n; ++i) {
    if (std::fabs(pred_x(i)) > kGoalLineX) return false;
    if (std::fabs(pred_z(i)) > kTouchLineZ) return true;
  }
  return false;
}
