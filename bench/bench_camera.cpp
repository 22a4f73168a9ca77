// Camera benchmarks: the cost of one frame of the scene camera with 22
// figures and the ball in play, for the match view camera (kind 3) and for
// the match camera framing a player with the figures around him as extra
// subjects (kind 15), beside the cost of the match frame itself.
#include <benchmark/benchmark.h>

#include "bench_match_world.h"

#include "graphics/data/view_params.h"
#include "match/core/ball.h"
#include "match/core/environment.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_state.h"
#include "match/motion/motion_player.h"
#include "presentation/camera_kinds.h"
#include "presentation/match_camera.h"
#include "presentation/presentation.h"
#include "presentation/view_camera.h"

namespace {

void setup_world() {
  benchsupport::setup_match_world();
  for (int i = 1; i < kMatchPlayerSlots; ++i) {
    MatchPlayer& p = g_match_players.slots[i];
    p.x = (i <= 11 ? -1.0f : 1.0f) * static_cast<float>(500 + 700 * (i % 11));
    p.z = static_cast<float>(((i * 1237) % 12000) - 6000);
  }
  reset_camera();
  reset_scene_camera_state();
  reset_view_camera_state();
  reset_match_camera();
  set_camera_kind_callback(change_camera_kind);
}

// Moves the ball and the figures one step, so each camera frame has
// something new to follow.
void move_world(int frame) {
  g_ball.m.x = -8000.0f + 40.0f * static_cast<float>(frame % 400);
  g_ball.m.z = 2000.0f - 10.0f * static_cast<float>(frame % 400);
  for (int i = 1; i < kMatchPlayerSlots; ++i) g_match_players.slots[i].x += (frame % 400) < 200 ? 8.0f : -8.0f;
}

// The moving world and the scene camera, one frame an iteration.
void run_camera_frames(benchmark::State& state) {
  int frame = 0;
  for (auto _ : state) {
    move_world(frame++);
    update_scene_camera();
  }
  benchmark::DoNotOptimize(get_camera_target_x());
  state.SetItemsProcessed(state.iterations());
}

void BM_ViewCameraFrame(benchmark::State& state) {
  setup_world();
  g_scene_camera.view_type = 1;
  set_camera_kind(3);
  run_camera_frames(state);
}
BENCHMARK(BM_ViewCameraFrame);

void BM_MatchCameraFramingFrame(benchmark::State& state) {
  setup_world();
  set_camera_kind(15);
  set_camera_mode(9);
  set_camera_subject_at(1, kSubjectBall, 0);
  start_fixed_camera(3);
  set_camera_response(0.6f);
  set_extra_subjects(2.0f, 0xF);
  set_extra_subject_weight(0.5f);
  run_camera_frames(state);
}
BENCHMARK(BM_MatchCameraFramingFrame);

// The match frame with its camera (kind 3) and the ball in flight; the
// same frame without a camera kind is bench_match's BM_MatchFrameBallInFlight.
void BM_MatchFrameWithCamera(benchmark::State& state) {
  setup_world();
  g_scene_camera.view_type = 1;
  set_camera_kind(3);
  benchsupport::time_match_frames(state);
}
BENCHMARK(BM_MatchFrameWithCamera);

}  // namespace

BENCHMARK_MAIN();
