/*
 * Sets how the ball rolls on the match's pitch and raises splashes and dust from the movement of
 * the ball and the figures. prepare_ball_for_pitch has to run first, since it loads the wet flag
 * and clears the marks that later steps measure against. update_pitch_splashes then compares live
 * positions with those marks, sends the effects to match_output and stores the new positions as
 * the next marks.
 */
#include "match/core/match_output.h"
#include "match/core/pitch_condition.h"

#include <cmath>

#include "graphics/characters/match_models.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "core/random.h"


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
  const int wet = match_output().wet_pitch() ? 1 : 0;
  if (wet) g_pitch_condition.pitch_condition_bits |= 1u;
  return wet;
}

int pitch_condition_flag() { return g_pitch_condition.pitch_condition_bits & 1; }

void prepare_ball_for_pitch() {
  load_pitch_condition_flag();
  const float g = match_output().ball_pace();
  // A pace of 100 leaves the roll constant as it is, and each point above or below changes it by 2
  // percent: 110 gives (10 * 0.02 + 1) = 1.2 times the constant.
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
  // A movement of about 52 units (the root of 2700) gives size 1. A doubled drop of 36 or more
  // gives the full 1.8 whatever the length.
  float size = std::sqrt(dx * dx + doubled_drop * doubled_drop + dz * dz) / std::sqrt(2700.0f);
  if (size >= kMaxSplash || doubled_drop >= kFullDrop) size = kMaxSplash;
  // Shallow landings are damped after the cap: a fast ball at 1.8 with a doubled drop of 6 ends at
  // 1.62 - 0.2 = 1.42. Results under 0.3 become 0, which the caller takes as no splash.
  if (doubled_drop < kSoftDrop) size = size * 0.9f - (kSoftDrop - doubled_drop) / 30.0f;
  return size < kMinSplash ? 0.0f : size;
}

namespace {
constexpr float kPlacementMove = 4096.0f;
constexpr float kFootBehind = 32.0f;
constexpr int kStepChance = 66;
constexpr std::uint16_t kStepAngle = 9 * 256;
constexpr std::uint16_t kNoMotion = 0xffff;

struct MotionFacts {
  bool looping = false;
  int motion_class = -1;
  bool in_window = false;
  std::int32_t progress = 0;
  std::int32_t slide_frame = -1;
};

// What the footsteps read of a figure's current motion record.
MotionFacts motion_facts(const MotionPlayer& mp) {
  MotionFacts f;
  const MotionRecord* r = motion_record(mp.motion_id);
  // The defaults raise nothing: without looping and with class -1, both the footstep test and the
  // slide test fail.
  if (!r) return f;
  f.looping = (r->bytes[0] & 1) != 0;
  f.motion_class = r->bytes[13] / 2;
  const std::int32_t start = motion_window_start(mp.motion_id);
  const std::int32_t span = motion_window_span(mp.motion_id);
  const std::int32_t frame = static_cast<std::int32_t>(mp.frame);
  f.in_window = span > 0 && frame >= start && frame < start + span;
  // Progress is in 1/10000 of the window: start 10, span 40 and frame 30 give 20 * 10000 / 40 =
  // 5000, the middle. It is not clamped, so a frame before the start gives a negative value. An
  // empty window gives 0 and avoids the division.
  f.progress = span > 0 ? (frame - start) * 10000 / span : 0;
  f.slide_frame = 2 * r->bytes[2];
  return f;
}

// The caller must have checked that the figure has a motion player, because it is dereferenced
// here without a test. One call can raise both a footstep and a slide splash.
void figure_footstep(const MatchPlayer& p, const float* mark, bool wet) {
  const MotionPlayer& mp = *motion_player_of(p);
  const float dx = p.x - mark[0], dy = p.y - mark[1], dz = p.z - mark[2];
  const float moved = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (wet ? moved == 0.0f : moved <= kPlacementMove) return;
  const MotionFacts f = motion_facts(mp);
  const float movement[3] = {dx, dy, dz};
  // The random number is drawn only once a step is due, so swapping the two conditions would
  // change how many draws are used. The effect then follows in 66 of 100 cases, 32 units behind
  // the figure along its facing.
  if (footstep_due(f.looping, f.motion_class, f.in_window, p.facing, p.move_angle, f.progress) &&
      random_below(100) < kStepChance) {
    const float point[3] = {p.x - kFootBehind * static_cast<float>(dir_step_x(p.facing, 1000)) / 1000.0f, 0.0f,
                            p.z - kFootBehind * static_cast<float>(dir_step_z(p.facing, 1000)) / 1000.0f};
    if (wet) match_output().splash(point, movement, footstep_splash_size(dx, dy, dz));
    else match_output().dust(point, movement);
  }
  // Slide splashes need a wet pitch and the single frame named by the motion record, so each pass
  // over that frame raises at most one.
  if (!wet || static_cast<std::int32_t>(mp.frame) != f.slide_frame) return;
  const int c = f.motion_class;
  if ((c >= 6 && c <= 9) || c == 10 || c == 11 || c == 20 || c == 21) {
    const float point[3] = {p.x, 0.0f, p.z};
    const float up[3] = {0.0f, -16.0f, 0.0f};
    match_output().splash(point, up, 1.0f);
  }
}
}  // namespace

bool footstep_due(bool looping, int motion_class, bool in_window, std::uint16_t facing, std::uint16_t move_angle,
                  std::int32_t progress) {
  bool due = looping;
  if (!due && motion_class >= 0 && motion_class <= 5 && in_window) {
    // The 16-bit difference wraps and is folded to the shorter way round: facing 0xFF00 and move
    // angle 0x0100 give 0xFE00, folded to 0x0200, which is below 9 * 256.
    const std::uint16_t d = static_cast<std::uint16_t>(facing - move_angle);
    const std::uint16_t gap = d <= 0x8000 ? d : static_cast<std::uint16_t>(0x10000 - d);
    due = gap < kStepAngle;
  }
  if (!due) return false;
  return progress < 201 || (progress >= 4800 && progress <= 5200) || progress >= 9800;
}

float footstep_splash_size(float dx, float dy, float dz) {
  // About 22.6 units of movement (the root of 512) give size 1. Unlike the ball's splash, a small
  // step is raised to 0.2 instead of being dropped.
  const float size = std::sqrt(dx * dx + dy * dy + dz * dz) / std::sqrt(512.0f);
  return size < 0.2f ? 0.2f : (size > 1.5f ? 1.5f : size);
}

// The replay's ball source of situation 11 and the foot-bone ground points
// belong to the replay and the skeleton, which are not kept yet: the ball
// splash reads the live ball and the slide splashes rise at the figure.
void update_pitch_splashes() {
  if (!get_model_pose_enabled()) return;
  if (get_game_state(1) == kSituationNoSplash) return;
  const PitchCondition& c = g_pitch_condition;
  const BallMotion& b = g_ball.m;
  const bool wet = pitch_condition_flag() != 0;
  // Heights grow downward, so a smaller mark means the ball was above its rest height last time
  // and has just landed. A ball already rolling at rest height raises nothing.
  if (wet && b.y == kBallRestHeight && c.ball_mark[1] < kBallRestHeight) {
    const float dx = b.x - c.ball_mark[0], dz = b.z - c.ball_mark[2];
    const float doubled_drop = 2.0f * (b.y - c.ball_mark[1]);
    if (dx != 0.0f || dz != 0.0f) {
      const float size = ball_splash_size(dx, doubled_drop, dz);
      if (size > 0.0f) {
        const float point[3] = {b.x, 0.0f, b.z};
        const float movement[3] = {dx, doubled_drop, dz};
        match_output().splash(point, movement, size);
      }
    }
  }
  // Even slots are handled on even frames and odd slots on odd ones, which halves the work per
  // frame. The marks are still saved for all slots, so the movement measured is that of one frame.
  const std::uint32_t parity = g_match_frame.frame_counter & 1u;
  for (int i = 0; i < kMatchPlayerSlots; ++i) {
    const MatchPlayer& p = g_match_players.slots[i];
    if ((static_cast<std::uint32_t>(i) & 1u) != parity) continue;
    if (!motion_player_of(p) || !motion_player_of(p)->active || !motion_player_of(p)->model_visible || motion_player_of(p)->motion_id == kNoMotion) continue;
    if (p.y < 0.0f) continue;
    figure_footstep(p, c.figure_marks[i], wet);
  }
  // Saving must come last, as every test above needs the previous positions.
  save_ball_position_marks();
}
