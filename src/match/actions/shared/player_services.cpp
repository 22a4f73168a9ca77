#include "match/actions/shared/player_services.h"

#include <cmath>

#include "match/actions/kick/kick_power.h"
#include "match/actions/receive/receiver_local.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/squared_distance.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/fouls.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/setpieces/restarts.h"
#include "match/core/neighbour_calls.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_player.h"
#include "match/motion/movement_routines.h"
#include "match/motion/motion_table.h"
#include "match/core/team_data.h"


bool in_locked_action_state(const MatchPlayer* p) {
  const std::uint8_t s = p->action_state;
  return s == 46 || s == 50 || s == 51 || (s >= 70 && s <= 74) || s == 81 || s == 225;
}







bool motion_open_to_challenge(const MatchPlayer* p) {
  if (!motion_player_of(*p)) return true;
  const std::uint16_t m = motion_player_of(*p)->motion_id;
  return !(m == 54 || m == 57 || m == 88 || m == 566);
}

namespace {
constexpr int kTouchWord = 6, kTouchBit = 0;  // ball control
constexpr std::int32_t kHardBall = 0x7000;
constexpr std::int32_t kTouchReference = 0x5800;
constexpr std::int32_t kHighLift = 4512;
constexpr std::int32_t kOncomingFloor = 10240;

std::int32_t touch_ability(const MatchPlayer* p) {
  return static_cast<std::int32_t>(rescale_percent(squad_ability(squad_player_of(*p), kTouchWord, kTouchBit), 40));
}
}  // namespace

// The power a touch takes from the arriving ball: a hard ball (speed and
// lift together) or one faster than the player's own pace gives more, and
// more again just after it was played; a player who lost a body contact or
// touches with his weaker foot pushes it further, and a poorer touch more
// often doubles the whole.
std::int32_t ball_touch_power(const MatchPlayer* p, std::uint16_t direction) {
  const std::int32_t s = g_ball.m.speed;
  const std::int32_t v = std::abs(static_cast<std::int32_t>(g_ball.m.vertical_speed));
  const std::int32_t d = v + s;
  const std::int32_t e = kTouchReference - p->speed;
  const std::int32_t a = touch_ability(p);
  std::int32_t g;
  if (d > kHardBall) g = (d - kHardBall) / 2 + 512;
  else if (d < e) g = match_random_below((99 - a) * 4);
  else g = (s - e) / 4 + 512;
  std::int32_t h = g * 12 / 10;
  const std::int32_t fresh = frames_for_sim_rate(48);
  const float t = g_loose_ball.frames_since_touch;
  if (d > e * 8 / 10 && t <= static_cast<float>(fresh)) {
    const float pull = match_random_chance(a) ? 1.0f / 256.0f : 1.0f / 128.0f;
    h += static_cast<std::int32_t>((static_cast<float>(fresh) - t) * static_cast<float>(s) * pull);
  }
  if (p->contact_flag != 0) h = h * (100 + match_random_below(20)) / 100;
  if (v > kHighLift) h += (v - kHighLift) * 100 / (2 * a + 400);
  std::int32_t weak_foot = 0;
  const MotionPlayer* mp = motion_player_of(*p);
  const int foot = static_cast<int>(squad_ability_bits(squad_player_of(*p), 0, 0, 1));
  if (mp && (mp->mirror != 0 ? 1 : 0) != foot) {
    h += ability_bonus_amount(p, h);
    weak_foot = ability_bonus_amount(p, 100);
  }
  return ability_random_delay(p, match_random_chance(a - weak_foot) ? h : 2 * h) + oncoming_ball_power(p, direction);
}

// A fast ball met head-on gives the touch more power the straighter it comes.
std::int32_t oncoming_ball_power(const MatchPlayer* p, std::uint16_t direction) {
  const std::int32_t g = angle_gap(direction, g_ball.m.direction);
  const std::int32_t s = g_ball.m.speed;
  if (g >= 64 || s <= kOncomingFloor) return 0;
  return ability_random_delay(p, (64 - g) * (s - kOncomingFloor) / 40);
}


// One step of stopping with the ball at his feet: he halts, and a motion
// that may be broken off (or, on the ball, has played out) gives way to the
// stand on the spot; 1 when his motion plays on (no such step taken).
int carry_ball_step(MatchPlayer* p, int) {
  p->speed = 0;
  if (!receiver_local::can_carry_ball(p)) return 1;
  turn_on_spot(p, p->facing, 1);
  p->speed = 0;
  return 0;
}

std::int32_t limited_turn_step(const MatchPlayer*, std::int32_t v) { return v > 48 ? 48 : v; }

std::uint16_t opposing_active_bearing(const MatchPlayer* p, std::uint16_t direction, std::uint32_t dist_sq) {
  return dist_sq_to_opposing_active(p) <= dist_sq ? opposing_active_bearing(p) : direction;
}

void start_running_challenge(MatchPlayer*, MatchPlayer*) { note_neighbour_call("start_running_challenge"); }

int tackle_from_behind_test(const MatchPlayer*, const MatchPlayer*) {
  note_neighbour_call("tackle_from_behind_test");
  return 0;
}

std::int32_t advantage_timer_frames(const MatchPlayer*, int, int) {
  const std::int32_t fps = g_sim_rate.sim_fps;
  return match_random_below(fps / 4) + fps / 4;
}

// The card shown after an advantage is kept among the highlights: a foul
// request for the offender.
int queue_card_display(const MatchPlayer* player) {
  if (!player) return 0;
  return match_output().highlight_request(1, player->id);
}

bool deferred_restart_pending() { return g_foul_watch.deferred.pending != 0; }

bool foul_held_under_advantage() {
  const PlayedAdvantage& a = g_foul_watch.advantage;
  if (g_match_settings.play_mode == kPlayModeDrills || !a.pending) return false;
  return (a.outcome_kind == 4 || a.outcome_kind == 5) && a.card_level > kCardWarning;
}

void clear_deferred_restart() {
  g_foul_watch.deferred.pending = 0;
  g_foul_watch.advantage.advantage_played = 0;
}

bool ball_read_check(const MatchPlayer* p) {
  // A man going up for a high ball has read its flight: his jump plan
  // foresaw where it comes down to the reach of his head.
  if (p->action_state == kActJumpPlay || p->action_state == kActJumpClear) return true;
  note_neighbour_call("ball_read_check");
  return false;
}

int carry_turn_check(MatchPlayer*, std::uint16_t, std::uint16_t, std::int32_t) {
  note_neighbour_call("carry_turn_check");
  return 0;
}

int trot_blocked_b(MatchPlayer*, std::uint16_t, std::uint16_t) {
  note_neighbour_call("trot_blocked_b");
  return 0;
}

int try_turn_against_ball_run(MatchPlayer*, std::uint16_t, std::uint32_t) {
  note_neighbour_call("try_turn_against_ball_run");
  return 0;
}
