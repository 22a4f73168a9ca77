/*
 * Hands out the ball's target cursor from a per-player store, so that the prediction is scanned
 * again only after the kept answer has aged out or been cleared. A load copies the kept point into
 * the ball's simulation copy and counts target_frame down by the frames since the stamp; when it
 * reports false, the search scans the prediction and stores its result through
 * refresh_player_ball_view. There is one cursor for all players, so loading a view overwrites what
 * stood there, and a caller that still needs the old cursor saves it first and restores it
 * afterwards.
 */
#include "match/actions/shared/ball_views.h"

#include <cstdlib>

#include "match/actions/shared/player_services.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"

namespace {
constexpr std::uint32_t kNearBallSq = 768u * 768u;
constexpr std::uint8_t kNoViewFrame = 255;

std::uint32_t frame_counter() { return g_match_frame.frame_counter; }

// Keeps the cursor inside the prediction: a meeting time already past becomes frame 1, one beyond
// the last predicted frame becomes that frame. The cap at 255 keeps the narrowing to eight bits
// from wrapping, where 300 would turn into 44.
void put_remaining(std::int32_t remaining) {
  const std::int32_t last = frames_for_sim_rate(kPredictionFrames) - 1;
  std::int32_t f = remaining;
  if (remaining <= 0) f = 1;
  else if (remaining >= last) f = last;
  g_ball.target_frame = static_cast<std::uint8_t>(f > 255 ? 255 : f);
}
}  // namespace

PlayerBallView* player_ball_view(const MatchPlayer* p) {
  if (p->id < 1 || p->id > 22) return nullptr;
  return &g_player_ball_views.views[p->id - 1];
}

void refresh_player_ball_view(const MatchPlayer* p) {
  PlayerBallView* v = player_ball_view(p);
  if (!v) return;
  const BallMotion& c = g_ball.sim;
  v->own_x = v->shared_x = c.x;
  v->own_height = v->shared_height = c.y;
  v->own_z = v->shared_z = c.z;
  v->own_frames = v->shared_frames = g_ball.target_frame;
  v->stamp = frame_counter();
  v->state = 0;
}

void stamp_player_ball_view(const MatchPlayer* p) {
  PlayerBallView* v = player_ball_view(p);
  if (!v) return;
  v->state = 0;
  v->stamp = frame_counter();
  v->own_frames = g_ball.target_frame;
}

// Replaces the shared half and leaves the stamp alone, so the new frames age from the last refresh
// or stamp call.
void set_player_ball_view(const MatchPlayer* p, float x, float height, float z, std::uint16_t frames) {
  PlayerBallView* v = player_ball_view(p);
  if (!v) return;
  v->shared_x = x;
  v->shared_height = height;
  v->shared_z = z;
  v->shared_frames = frames;
  v->state = 0;
}

void clear_player_ball_view(MatchPlayer* p) {
  PlayerBallView* v = player_ball_view(p);
  if (!v) return;
  // Point, frames and stamp stay as they were; state 255 alone makes the next load report false,
  // however recent the stamp.
  v->state = 255;
  v->second_state = 255;
  v->alert = 0;
}

bool load_player_ball_view(const MatchPlayer* p, const MatchPlayer* asker) {
  PlayerBallView* v = player_ball_view(p);
  if (!v) {
    g_ball.target_frame = kNoViewFrame;
    return false;
  }
  const bool own = asker == p;
  std::int32_t period;
  if (!own) period = g_scaled_frames.entry[10];
  else if (g_ball_play.ball_owner == p->id || p->ball_dist_sq < kNearBallSq) period = g_scaled_frames.entry[3];
  else period = g_scaled_frames.entry[6];
  // The unsigned subtraction survives a wrap of the counter, and a stamp ahead of the counter
  // still gives a positive age.
  const std::int32_t age = std::abs(static_cast<std::int32_t>(frame_counter() - v->stamp));
  BallMotion& c = g_ball.sim;
  c.x = own ? v->own_x : v->shared_x;
  c.y = own ? v->own_height : v->shared_height;
  c.z = own ? v->own_z : v->shared_z;
  if (age <= period && v->state != 255) {
    // The meeting time stays fixed while the counter runs: 30 stored frames at an age of 4 leave
    // 26.
    put_remaining((own ? v->own_frames : v->shared_frames) - age);
    return true;
  }
  put_remaining(v->shared_frames - age);
  return false;
}

void search_player_ball_view(const MatchPlayer* p, const MatchPlayer* asker) {
  if (load_player_ball_view(p, asker)) return;
  const int n = prediction_length();
  const float rate = static_cast<float>(g_sim_rate.sim_fps) * 256.0f / 60.0f;
  const std::int32_t top = p->top_speed > 0 ? p->top_speed : 6400 - 12 * p->speed_cap;
  int f = n > 0 ? n - 1 : 0;
  for (int i = 1; i < n; ++i) {
    // Distance covered in i frames plus a margin of 64. At 60 frames a second the rate is 256, so
    // a top speed of 6400 gives 250 + 64 = 314 for i = 10.
    const float reach = static_cast<float>(top) * static_cast<float>(i) / rate + 64.0f;
    const float dx = g_ball.prediction.x[i] - p->x, dz = g_ball.prediction.z[i] - p->z;
    if (dx * dx + dz * dz <= reach * reach) {
      f = i;
      break;
    }
  }
  f = prediction_frame(f);
  g_ball.sim.x = g_ball.prediction.x[f];
  g_ball.sim.y = g_ball.prediction.y[f];
  g_ball.sim.z = g_ball.prediction.z[f];
  g_ball.target_frame = static_cast<std::uint8_t>(f < 1 ? 1 : f);
  refresh_player_ball_view(p);
}

TargetCursor save_target_cursor() { return {g_ball.sim.x, g_ball.sim.y, g_ball.sim.z, g_ball.target_frame}; }

void restore_target_cursor(const TargetCursor& c) {
  g_ball.sim.x = c.x;
  g_ball.sim.y = c.y;
  g_ball.sim.z = c.z;
  g_ball.target_frame = c.frame;
}
