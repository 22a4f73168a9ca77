/*
 * Times the moments after a restart taken while players lie down, and ends that watch by time,
 * touches, possession or ball position. start_play_on_watch arms g_play_on_watch,
 * update_play_on_watch advances and ends it, and ball_leaving_play judges the landing point.
 * awaiting_ball_out outlives the watch: it is cleared when the ball is seen leaving or the state
 * is reset, and watch_expired reads it once the watch is over.
 */
#include "match/core/play_on_watch.h"
#include "match/core/pitch.h"

#include <cmath>

#include "match/ai/tactics/team_analysis.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_geometry.h"


namespace {
constexpr float kLandingDeepX = 5401.0f;
constexpr float kAwayX = 6732.5f;
constexpr float kNearAreaX = 7961.0f;
constexpr float kNearAreaZ = kNearAreaHalfWidth;
constexpr int kWatchTouches = 4;

std::int32_t seconds(std::int32_t n) { return g_sim_rate.clock_fps * n; }
int side_sign(std::uint8_t id) { return player_by_id(id).side == 0 ? 1 : -1; }

// Bit i stands for player id i + 1. With side 0 as reference, bits 2 and 14 (ids 3 and 15) count
// once for each side and give 1 | 2 = 3.
std::uint8_t kind_from_mask(std::uint32_t mask, int side) {
  std::uint32_t own = 0, other = 0;
  for (int i = 0; i < 22; ++i) {
    if (!((mask >> i) & 1u)) continue;
    const int s = i < 11 ? 0 : 1;
    (s == side ? own : other) += 1;
  }
  return static_cast<std::uint8_t>((own ? 1 : 0) | (other ? 2 : 0));
}

void finish_watch() {
  PlayOnWatch& w = g_play_on_watch;
  w.watch_timer = 0;
  w.watch_active = 0;
  w.watch_kind = 0;
}

bool report_ball_leaving() {
  const bool leaving = ball_leaving_play();
  if (leaving) g_play_on_watch.awaiting_ball_out = 0;
  return leaving;
}
}  // namespace

void reset_play_on_watch() { g_play_on_watch = PlayOnWatch{}; }

void start_play_on_watch() {
  const std::uint32_t mask = players_down_mask();
  if (mask == 0) return;
  const std::uint16_t s = g_ball.state;
  if (!(s <= 2 || s == 7)) return;
  PlayOnWatch& w = g_play_on_watch;
  w.watch_timer = 0;
  w.watch_active = 1;
  w.watch_kind = kind_from_mask(mask, player_by_id(g_ball_play.touch_ids[0]).side);
  w.awaiting_ball_out = 1;
}

void end_play_on_watch() {
  if (g_play_on_watch.watch_active) finish_watch();
}

bool update_play_on_watch(std::int32_t n) {
  PlayOnWatch& w = g_play_on_watch;
  w.watch_timer += n;
  if (get_game_state(1) != 1 || !w.watch_active) return report_ball_leaving();
  const BallPlayState& play = g_ball_play;
  const std::uint8_t controller = play.ball_controller;
  const float sc = static_cast<float>(is_player_id(controller) ? side_sign(controller) : -1);
  const int sl = side_sign(play.touch_ids[0]);
  const float x = g_ball.m.x, z = g_ball.m.z;
  const std::uint16_t state = g_ball.state;

  bool ends = state == 4 || play.touch_ids[kWatchTouches - 1] != kNoPlayer;
  // With -sl, x counts positive in the last toucher's own half, so in state 1 the ball must be
  // going back or lie deep there for the watch to continue.
  if (!ends && state == 1 && !ball_heading_away(-sl)) ends = true;
  if (!ends && (w.watch_timer > seconds(10) ||
                (play.touch_ids[1] != kNoPlayer && player_by_id(play.touch_ids[1]).side !=
                                                       player_by_id(play.touch_ids[0]).side)))
    ends = true;
  if (!ends && is_player_id(controller) && (state == 0 || state == 5)) {
    // The time allowed shrinks as the controlled ball gets further forward. At clock_fps 30 and
    // side-signed x 100 the watch ends once f exceeds 60; at -5000 it lasts until f exceeds 150.
    const std::int32_t f = play.touch_frames[0];
    if (f > seconds(5) || (f > seconds(3) && sc * x > -2560.0f) || (f > seconds(2) && sc * x > 0.0f) ||
        (f > seconds(1) && sc * x > kAwayX))
      ends = true;
    else if (static_cast<float>(sl) * x > kNearAreaX && std::fabs(z) < kNearAreaZ)
      ends = true;
  }
  if (ends) finish_watch();
  // Gives false once finish_watch has run, so a watch that ends here leaves awaiting_ball_out set
  // and watch_expired turns true.
  return report_ball_leaving();
}

std::uint8_t open_play_flag() { return g_play_on_watch.watch_active; }

bool watch_kind_known() { return g_play_on_watch.watch_kind <= 3; }

bool player_down_too_long() {
  const std::uint32_t mask = players_down_mask();
  for (std::uint8_t id = 1; id <= 22; ++id) {
    if (((mask >> (id - 1)) & 1u) && player_down_time(g_match_players.slots[id]) > seconds(7)) return true;
  }
  return false;
}

bool ball_leaving_play() {
  if (!g_play_on_watch.watch_active) return false;
  const std::uint16_t s = g_ball.state;
  if (s != 2 && s != 3) return false;
  const float x = static_cast<float>(g_ball_play.landing_point_x);
  const float z = static_cast<float>(g_ball_play.landing_point_z);
  if (std::fabs(x) > kGoalLineX || std::fabs(z) > kTouchLineZ) return true;
  // A landing point inside the pitch still counts when it is more than 5401 deep in the half the
  // last toucher attacks.
  return static_cast<float>(side_sign(g_ball_play.touch_ids[0])) * x > kLandingDeepX;
}

bool watch_expired() {
  const PlayOnWatch& w = g_play_on_watch;
  if (!w.watch_active) return w.awaiting_ball_out != 0;
  return w.watch_timer > seconds(5);
}

// The sign a picks the half where x counts as positive. With a = 1, a ball at x = 7000 qualifies
// whatever its direction, at 3000 it must differ from the last toucher's goal angle by more than
// 0x3000, at -3000 by more than 0x6000.
bool ball_heading_away(int a) {
  const MatchPlayer& last = player_by_id(g_ball_play.touch_ids[0]);
  const std::uint32_t d = angle_distance(last.goal_angle, g_ball.m.direction);
  const float xp = static_cast<float>(a) * g_ball.m.x;
  return xp > kAwayX || (xp > 0.0f && d > 0x3000) || d > 0x6000;
}

int same_side_code(std::uint8_t id1, std::uint8_t id2) {
  return player_by_id(id1).side == player_by_id(id2).side ? 2 : 1;
}
