#include "match/core/pitch_condition.h"

#include <cmath>

#include "graphics/characters/match_models.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "presentation/match_display.h"

PitchCondition g_pitch_condition;

namespace {
constexpr float kRollPerPitchPoint = 0.02f;
constexpr float kNormalPitch = 100.0f;
constexpr float kMaxSplash = 1.8f;
constexpr float kMinSplash = 0.3f;
constexpr float kFullDrop = 36.0f;
constexpr float kSoftDrop = 12.0f;
constexpr std::uint8_t kSituationNoSplash = 13;
}  // namespace

void reset_pitch_condition() { g_pitch_condition = PitchCondition{}; }

int load_pitch_condition_flag() {
  g_pitch_condition.pitch_condition_bits = 0;
  const int wet = stadium_env_flag() ? 1 : 0;
  if (wet) g_pitch_condition.pitch_condition_bits |= 1u;
  return wet;
}

int pitch_condition_flag() { return g_pitch_condition.pitch_condition_bits & 1; }

void prepare_ball_for_pitch() {
  load_pitch_condition_flag();
  const float g = static_cast<float>(stadium_pitch_value());
  g_ball.rolling_factor = ((g - kNormalPitch) * kRollPerPitchPoint + 1.0f) * g_sim_rate.roll_constant;
  PitchCondition& c = g_pitch_condition;
  for (float& v : c.ball_mark) v = 0.0f;
  for (auto& mark : c.figure_marks)
    for (float& v : mark) v = 0.0f;
}

void save_ball_position_marks() {
  PitchCondition& c = g_pitch_condition;
  c.ball_mark[0] = g_ball.m.x;
  c.ball_mark[1] = g_ball.m.y;
  c.ball_mark[2] = g_ball.m.z;
  for (int i = 0; i < kMatchPlayerSlots; ++i) {
    const MatchPlayer& p = g_match_players.slots[i];
    c.figure_marks[i][0] = p.x;
    c.figure_marks[i][1] = p.y;
    c.figure_marks[i][2] = p.z;
  }
}

float ball_splash_size(float dx, float doubled_drop, float dz) {
  float size = std::sqrt(dx * dx + doubled_drop * doubled_drop + dz * dz) / std::sqrt(2700.0f);
  if (size >= kMaxSplash || doubled_drop >= kFullDrop) size = kMaxSplash;
  if (doubled_drop < kSoftDrop) size = size * 0.9f - (kSoftDrop - doubled_drop) / 30.0f;
  return size < kMinSplash ? 0.0f : size;
}

// The footsteps of the figures need the motion classes, loop windows and
// progress of the motion table, which are not loaded yet: only the ball
// splashes here.
void update_pitch_splashes() {
  if (!get_model_pose_enabled()) return;
  if (get_game_state(1) == kSituationNoSplash) return;
  const PitchCondition& c = g_pitch_condition;
  const BallMotion& b = g_ball.m;
  if (pitch_condition_flag() && b.y == kBallRestHeight && c.ball_mark[1] < kBallRestHeight) {
    const float dx = b.x - c.ball_mark[0], dz = b.z - c.ball_mark[2];
    const float doubled_drop = 2.0f * (b.y - c.ball_mark[1]);
    if (dx != 0.0f || dz != 0.0f) {
      const float size = ball_splash_size(dx, doubled_drop, dz);
      if (size > 0.0f) {
        const float point[3] = {b.x, 0.0f, b.z};
        const float movement[3] = {dx, doubled_drop, dz};
        raise_splash_effect(point, movement, size);
      }
    }
  }
  save_ball_position_marks();
}
