/*
 * Turns the point a job asks for into the player's stored target, and the gap to it into a
 * pressure mode, a dash request and a speed cap. Each of the three setters writes the target
 * first, then measures the squared gap, since the mode and dash tests work from that figure. The
 * speed cap reads both the mode and the dash bit, so it has to come last. The spacing and blend
 * helpers only adjust coordinates and clear idle offsets; they never write a target.
 */
#include "match/ai/tactics/target_setters.h"

#include <cmath>
#include <cstdlib>

#include "match/actions/off_ball/off_ball_states.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/pressure_mode.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_shorthands.h"
#include "match/motion/motion_geometry.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/setpieces/restart_positions.h"

using match_shorthands::kDashCommand;
using match_shorthands::trunc_i;

namespace {

constexpr float kLimitZ = 8217.0f;
constexpr float kLimitXOutOfPlay = 13337.0f;
constexpr float kLimitXDeep = 12441.0f;
constexpr float kLimitX = 12953.0f;
constexpr float kWideSpacingZ = 2344.0f;
constexpr std::int32_t kWalkCap = 1792;
constexpr std::uint32_t kIdleNearSq = 0x10000;
constexpr std::uint32_t kTurningFarSq = 0x400000;
constexpr std::uint32_t kMarkingBend = 2048;

// The test is on the truncated value, so with limit 8217 a value of 8217.9 stays as it is, while
// -8300 becomes -8217.
void clamp_abs(float& v, float limit) {
  if (std::abs(trunc_i(v)) > static_cast<std::int32_t>(limit)) v = std::copysign(limit, v);
}
std::uint32_t squared_gap(const MatchPlayer* p) {
  const std::int32_t dx = trunc_i(p->x - p->target_x), dz = trunc_i(p->z - p->target_z);
  return static_cast<std::uint32_t>(dx * dx) + static_cast<std::uint32_t>(dz * dz);
}
bool in_play() { return get_game_state(1) == kSituationOpenPlay; }
// A draw of 0 to 4 gives -512, -256, 0, 256 or 512.
std::int16_t idle_offset_draw() { return static_cast<std::int16_t>(match_random_below(5) * 256 - 512); }

}  // namespace

void set_target_position(MatchPlayer* p, float x, float z) {
  p->target_x = static_cast<float>(idle_offset_x(p)) + x;
  p->target_z = static_cast<float>(idle_offset_z(p)) + z;
  clamp_abs(p->target_z, kLimitZ);
  clamp_abs(p->target_x, !in_play() ? kLimitXOutOfPlay : (play_deep_opp_3008(p) ? kLimitXDeep : kLimitX));
  const std::uint32_t d2 = squared_gap(p);
  if (p->action_state == kActMoveToTarget && p->sub_state == sub_code(MoveToTargetStep::kStandWatching) &&
      d2 < kIdleNearSq && p->speed == 0 && !rethink_turn_due(p)) {
    // The target is already written, so the new offsets first shift the point on the next call.
    idle_offset_x(p) = idle_offset_draw();
    idle_offset_z(p) = idle_offset_draw();
  }
  // A marking player keeps his mode, dash bit and cap as they were; only his target and idle
  // offsets can have changed.
  if (marking_kind(p) != 0) return;
  update_pressure_mode(p, d2);
  if (in_play() && pressure_dash_wanted(p, d2)) p->command_bits |= kDashCommand;
  set_run_speed_for_target(p, p->target_x, p->target_z, kTargetRunFrames);
}

void set_target_position_raw(MatchPlayer* p, float x, float z) {
  p->target_x = x;
  p->target_z = z;
  // This may move the target, so the gap is measured after it.
  keep_restart_clearance(p);
  const std::uint32_t d2 = squared_gap(p);
  restart_pressure_mode(p, d2);
  if (run_mode_dash_wanted(p, d2)) p->command_bits |= kDashCommand;
}

void set_marking_target_position(MatchPlayer* p, float x, float z) {
  // A player more than 2048 from his old point with the ball more than a
  // quarter turn off his run is turning back: he dashes whatever the test.
  const bool turning = in_play() && g_ball_play.keeper_ball_flag == 0 && squared_gap(p) > kTurningFarSq &&
                       angle_distance(p->ball_angle, p->move_angle) > 0x4000;
  // The turning test above needs the old target, so it must run before this overwrite.
  p->target_x = x;
  p->target_z = z;
  clamp_abs(p->target_z, kLimitZ);
  clamp_abs(p->target_x, kLimitX);
  const std::uint32_t d2 = squared_gap(p);
  marking_pressure_mode(p, d2);
  if (!turning && !marking_dash_wanted(p, d2)) return;
  p->command_bits |= kDashCommand;
  const std::uint16_t a = angle_to_point(p->x, p->z, p->target_x, p->target_z);
  // 0x1000 is a sixteenth of a turn; at a wider angle he still dashes, but straight at the clamped
  // point.
  if (angle_distance(a, p->move_angle) >= 0x1000) return;
  // Close to his heading: he runs on it, bent toward the point.
  const std::uint32_t f = turn_angle_toward_scaled(a, p->move_angle, kMarkingBend) & 0xffffu;
  const auto len = static_cast<std::int32_t>(std::sqrt(static_cast<float>(d2)));
  p->target_x = p->x + static_cast<float>(dir_step_x(f, len));
  p->target_z = p->z + static_cast<float>(dir_step_z(f, len));
  // The bent heading of a man running along a touch or goal line would take
  // the point off the pitch: it is held on it as the point itself was.
  clamp_abs(p->target_z, kLimitZ);
  clamp_abs(p->target_x, kLimitX);
}

void set_run_speed_for_target(MatchPlayer* p, float x, float z, std::int32_t frames) {
  if (p->action_state != kActMoveToTarget) return;
  const std::int32_t h = p->speed_cap;
  // Sprint stays 1536 above jog whatever h is: h = 20 gives 6160 and 4624.
  const std::int32_t sprint = 6400 - 12 * h, jog = 4864 - 12 * h;
  std::int32_t c = 0;
  switch (p->pressure_mode) {
    case 0: c = kWalkCap; break;
    case 1: {
      const float s = match_shorthands::side_sign(p->side);
      const bool beyond_line = s * p->x > s * g_team_positions.lines.offside_x[(p->side & 1) ^ 1];
      c = g_ball_play.out_of_possession[p->team & 1] != 0 && beyond_line ? sprint : jog;
      if (std::fabs(p->x - x) < 1024.0f && std::fabs(p->z - z) < 1024.0f) c = kWalkCap;
      break;
    }
    case 5: case 6: c = sprint; break;
    default: {
      const float way = std::fabs(p->z - z) + std::fabs(p->x - x);
      // The way is the sum of both axes, longer than the straight line on a diagonal. A way of
      // 1100 over 22 frames gives 5000.
      c = trunc_i(way / static_cast<float>(frames < 1 ? 1 : frames) * 100.0f);
      if (c < jog) c = jog;
      break;
    }
  }
  const bool dash = (p->command_bits & kDashCommand) != 0;
  // A dash overrides the speed chosen by the mode, even close to the target.
  if (dash) c = sprint;
  if (c > sprint) c = sprint;
  std::int32_t& cap = p->action_param_a;
  // Slowing to jog and dashing take effect at once; other speeds are approached by halves. From a
  // cap of 4624, a wanted 5000 gives 4812, then 4906.
  if (c <= jog) cap = jog;
  else if (dash) cap = sprint;
  else cap = (cap + c) / 2;
}

std::uint8_t find_spacing_neighbour(const MatchPlayer* p, float width, std::int32_t candidate, bool keep,
                                    float target_z) {
  // The reach grows by a quarter of the distance beyond 2344: at z 3344 a width of 1024 becomes
  // 1274.
  float e = width;
  if (std::fabs(p->z) >= kWideSpacingZ) e += (std::fabs(p->z) - kWideSpacingZ) / 4.0f;
  if (!keep) {
    // The nearest team-mate: the list of his own side starts with himself.
    candidate = 0;
    for (const std::uint8_t id : p->near_ids[p->side & 1]) {
      if (id == 255) break;
      if (id != p->id) {
        candidate = id;
        break;
      }
    }
  }
  // Also catches an empty list, which leaves the candidate at 0.
  if (candidate < 1 || candidate > 22 || candidate == p->id) return 0;
  const MatchPlayer& n = g_match_players.slots[candidate];
  const float k = keep ? 256.0f : 0.0f;
  const float e2 = e + k;
  if (static_cast<float>(p->dist_sq[candidate]) >= e2 * e2) return 0;
  if (std::fabs(target_z - n.target_z) >= width / 4.0f + k + e) return 0;
  return static_cast<std::uint8_t>(candidate);
}

void keep_z_spacing(MatchPlayer* p, float width, std::int32_t& slot, float& target_z) {
  // A kept neighbour who fails the test leaves slot at 0, so a fresh search waits for the next
  // call.
  slot = find_spacing_neighbour(p, width, slot, slot != 0, target_z);
  if (slot == 0) return;
  const MatchPlayer& n = g_match_players.slots[slot];
  if (std::fabs(p->z - n.z) < width) {
    const float sign = p->z >= n.z ? 1.0f : -1.0f;
    target_z = n.z + width * sign;
    if (std::fabs(target_z) > kTouchLineZ) target_z = n.z - width * sign;
  }
  // Otherwise set_target_position would add an offset and undo the spacing.
  idle_offset_x(p) = 0;
  idle_offset_z(p) = 0;
}

float blend_tenths(float a, float b, float w) {
  if (w <= 0.0f) return a;
  if (w >= 10.0f) return b;
  return ((10.0f - w) * a + w * b) * 0.1f;
}

float blend_percent(float a, float b, float w) {
  if (w <= 0.0f) return a;
  if (w >= 100.0f) return b;
  return ((100.0f - w) * a + w * b) * 0.01f;
}

float step_toward(float target, float value, float step) {
  // A remaining gap at least as large as the step is left here, so the move below cannot
  // overshoot.
  if (static_cast<float>(trunc_i(std::fabs(target - value))) < step) return target;
  return value + (target > value ? step : -step);
}
