/*
 * Works out, call by call, where a player goes in three off-ball jobs: a run from deep, a run on
 * the opponents' last line, and cover behind the ball. Each job starts from a formation point,
 * bends it by the current phase, then either ends itself or hands the point to
 * set_target_position. The phase stays in job_phase between calls, with 0 meaning not chosen yet;
 * apart from that opening choice, a phase changed in one call shapes the target from the next.
 * Multiplying x by the side's sign lets one comparison mean "further up-field" for both sides.
 */
#include "match/ai/tactics/forward_runs.h"

#include <cmath>
#include <cstdlib>

#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/tactics/defending_fields.h"
#include "match/ai/tactics/attacking_jobs.h"
#include "match/ai/tactics/cover_jobs.h"
#include "match/ai/tactics/defending_jobs.h"
#include "match/ai/tactics/formation_targets.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/run_analyses.h"
#include "match/ai/tactics/target_setters.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_shorthands.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/sectors_and_lanes.h"

namespace df = decision_fields;
using match_shorthands::side_sign;
using match_shorthands::trunc_i;

namespace {

constexpr std::uint8_t kJobRunFromDeep = 28, kJobLastLineRun = 30;
constexpr std::uint8_t kWatching = 1, kBeatingMarker = 2, kAttackingLine = 3, kAsideMinus = 4, kAsidePlus = 5;
// He keeps no further back than this behind his side's front line.
constexpr float kBehindFront = 2048.0f;
// The reach round a marker, and the nearest he lets the ball come across.
constexpr float kRoundMarker = 768.0f, kOffBallZ = 1024.0f;
constexpr float kNearFront = 512.0f;
constexpr float kOnside = 256.0f;
constexpr std::uint32_t kTurnFromMarker = 0x4000;
constexpr std::uint16_t kAside = 0x4000;
constexpr float kCrowdReach = 2048.0f;
constexpr std::uint8_t kZoneGoal = 4, kZoneBox = 5;
// Job 30: the aim beyond the projected line, the least distance ahead of
// the ball, the farthest up the pitch, and the line's look-aheads.
constexpr float kBeyondLine = 2048.0f, kAheadOfBall = 2560.0f, kLastLineLimitX = 11801.0f;
constexpr float kOffBallWidth = 1536.0f, kBesideBall = 1408.0f, kBackBehindLine = 1024.0f, kHoldMargin = 128.0f;
constexpr int kLineSoon = 22, kLineLater = 44;
// Job 29: the posts (phases), the step ahead of the own line, the posts'
// widths, and the widest target.
constexpr std::uint8_t kInnerMinus = 2, kInnerPlus = 3, kWideMinus = 4, kWidePlus = 5, kCentre = 6;
constexpr float kAheadOfLine = 256.0f, kInnerPostZ = 5819.33f, kWidePostZ = kTouchLineZ, kStepForward = 6843.33f;
constexpr float kCoverLimitZ = 7705.0f;

// Zero counts as positive, so a player exactly level with the ball is still pushed to one side of
// it.
float sgn(float v) { return v < 0.0f ? -1.0f : 1.0f; }
float tabs(float v) { return static_cast<float>(std::abs(trunc_i(v))); }
std::uint32_t sq(std::int32_t v) { return static_cast<std::uint32_t>(v) * static_cast<std::uint32_t>(v); }
// Possession is indexed by team, while the lines and the open lane below are indexed by side; the
// two indexes must not be swapped.
bool team_defends(const MatchPlayer* p) { return g_ball_play.out_of_possession[p->team & 1] != 0; }
float own_front(const MatchPlayer* p) { return g_team_positions.lines.front_x[p->side & 1]; }
float their_off(const MatchPlayer* p) { return g_team_positions.lines.offside_x[(p->side & 1) ^ 1]; }
bool open_way(const MatchPlayer* p) { return g_rule_event.open_lane[p->side & 1] != 0; }
std::uint8_t zone_of(const MatchPlayer* p) { return player_zone_code(p->id); }
int phase_flag(const MatchPlayer* p, int k) { return p->job_phase == k ? 1 : 0; }

// The point 256 onside of the opponents' line, approached from x by half
// to seven tenths of the way as his ability grows.
float toward_their_line(const MatchPlayer* p, float x) {
  const std::int32_t g = df::rated(p, df::kAbilityG, 40);
  return blend_percent(x, their_off(p) - kOnside * side_sign(p), static_cast<float>(g / 2 + 50));
}

}  // namespace

// k is both the test and the phase it leads to. Once he is in that phase h is 1 and the limits
// loosen, so a player near a threshold does not switch back and forth on alternate calls.
bool run_from_deep_test(const MatchPlayer* p, int k) {
  const int h = phase_flag(p, k);
  const float s = side_sign(p);
  switch (k) {
    case 2: {
      const std::uint8_t marker = defending_fields::marked_by_of(p);
      if (marker == 0) return false;
      // The marker must be within 1536 to start this phase and within 2048 to keep it.
      return p->dist_sq[player_slot(marker)] < sq((3 + h) * 512) && p->pass_readiness <= 1;
    }
    case 3: {
      if (zone_of(p) == kZoneBox) return true;
      const float bx = g_ball.m.x;
      // Being level with the ball and 1024 or more away in x rules the run out; once running, he
      // must be 512 ahead and 1536 away before it stops.
      const bool ahead = p->x * s >= bx * s + 512.0f * static_cast<float>(h) &&
                         tabs(p->x - bx) >= static_cast<float>((2 + h) * 512);
      if (ahead) return false;
      const auto dir = static_cast<std::uint16_t>(p->wanted_angle);
      // Three checks along his wanted direction, each shorter than the last but with a larger or
      // equal width argument. The reaches are 4096, 3072 and 2048 to start, and 512 less each to
      // continue.
      return lane_is_clear(p, dir, 4, sq(4096 - 512 * h)) &&
             lane_is_clear(p, dir, static_cast<std::uint32_t>(8 - 4 * h), sq(3072 - 512 * h)) &&
             lane_is_clear(p, dir, static_cast<std::uint32_t>(16 - 4 * h), sq(2048 - 512 * h));
    }
    case 4:
    case 5: {
      // Leaving sideways needs a crowd of three of his team round him to start, and two to go on.
      if (count_outfield_near_point(p->team & 1, kCrowdReach, p->x, p->z) < 3 - h) return false;
      // The step is a quarter of the 16-bit circle, and the cast wraps the sum back into that
      // circle.
      const auto dir = static_cast<std::uint16_t>(p->wanted_angle + (k == 4 ? kAside : -kAside));
      return count_players_in_cone(p, dir, static_cast<std::uint32_t>(32 - 4 * h), sq((4 - h) * 512), 2) == 0;
    }
    default: return false;
  }
}

void job_run_from_deep(MatchPlayer* p) {
  const float s = side_sign(p);
  const float px = p->x, pz = p->z, bx = g_ball.m.x, bz = g_ball.m.z;
  const float front = own_front(p);
  const bool open_run = player_has_open_run_to_goal(p);
  // 1.
  float x = 0.0f, z = 0.0f;
  compute_attack_target(p, 0, x, z);
  // 2, 3.
  if (px * s > bx * s) x = blend_tenths(x, (front + bx) / 2.0f, 5.0f);
  if (x * s < front * s - kBehindFront) x = front - kBehindFront * s;
  // 4, 5.
  if (open_run || open_way(p)) x = toward_their_line(p, x);
  // Keeps the target out of the ball's own channel. With the ball at z 300 and the target at 700,
  // the gap of 400 is too small and z becomes 1324.
  if (tabs(z - bz) < kOffBallZ) z = bz + kOffBallZ * sgn(z - bz);
  // 6.
  std::uint8_t& phase = p->job_phase;
  if (phase == 0) phase = kWatching;
  switch (phase) {
    case kWatching:
      if (run_from_deep_test(p, 2)) phase = kBeatingMarker;
      else if (run_from_deep_test(p, 3)) phase = kAttackingLine;
      break;
    case kBeatingMarker: {
      if (!run_from_deep_test(p, 2)) {
        phase = kWatching;
        break;
      }
      const std::uint8_t marker = defending_fields::marked_by_of(p);
      if (marker == 0) break;
      const MatchPlayer& m = player_by_id(marker);
      const auto a = static_cast<std::uint16_t>(
          turn_angle_toward(p->wanted_angle, m.bearings[player_slot(p->id)], kTurnFromMarker));
      // Replaces both coordinates, so the formation point and the corrections above no longer
      // count in this phase.
      x = m.x + static_cast<float>(dir_step_x(a, static_cast<std::int32_t>(kRoundMarker)));
      z = m.z + static_cast<float>(dir_step_z(a, static_cast<std::int32_t>(kRoundMarker)));
      // The phase still holds kBeatingMarker here, so the stricter starting limits of test 3
      // apply.
      if (run_from_deep_test(p, 3)) {
        phase = kAttackingLine;
        break;
      }
      if (tabs(px - front) < kNearFront) x = front - kNearFront * s;
      if (run_from_deep_test(p, 4)) phase = kAsideMinus;
      else if (run_from_deep_test(p, 5)) phase = kAsidePlus;
      break;
    }
    case kAttackingLine:
      // With an open run or open lane, x was already blended toward the line above, so this second
      // blend brings it closer still: at ability 40 each pass covers 70 percent, leaving 9 percent
      // of the gap.
      x = toward_their_line(p, x);
      z = pz;
      if (!run_from_deep_test(p, 3)) phase = kWatching;
      break;
    case kAsideMinus:
      // The step is taken from where he stands, not from the formation point, and is shorter when
      // his way to goal is open.
      z = pz - (open_run ? 256.0f : 1024.0f) * s;
      if (!run_from_deep_test(p, 4)) phase = kWatching;
      break;
    case kAsidePlus:
      z = pz + (open_run ? 256.0f : 1024.0f) * s;
      if (!run_from_deep_test(p, 5)) phase = kWatching;
      break;
    default: break;
  }
  // 7, 8.
  if (zone_of(p) >= kZoneGoal) z = z / 2.0f;
  // Comes after the phases because it must overrule their x: a player already beyond the
  // opponents' line is sent back onside, with z kept mostly near his present one.
  if (px * s > their_off(p) * s) {
    x = their_off(p) - kOnside * s;
    z = blend_tenths(z, pz, 7.0f);
  }
  // 9.
  if (team_ai_support_target(p, kJobRunFromDeep) != 0 || team_defends(p)) {
    end_positioning_job(p);
    return;
  }
  set_target_position(p, x, z);
}

void job_last_line_run(MatchPlayer* p) {
  const float s = side_sign(p);
  const float px = p->x, pz = p->z, bx = g_ball.m.x, bz = g_ball.m.z;
  const std::int32_t g = df::rated(p, df::kAbilityG, 40);
  const auto line_in = [&](int frames) {
    return static_cast<float>(trunc_i(projected_offside_line((p->side & 1) ^ 1, frames)));
  };
  // 1, 2.
  float x = 0.0f, z = 0.0f;
  // Phase 1 uses just the z of this point and phase 2 neither value, but the call also refreshes
  // the side's anchor.
  compute_base_role_position(p, x, z);
  std::uint8_t& phase = p->job_phase;
  if (phase == 0) phase = 1;
  if (phase == 1) {
    // 3.1 - 3.3.
    const float l22 = line_in(kLineSoon);
    x = l22 + kBeyondLine * s;
    // With side sign 1, the line due at 4000 and the ball at 5000, x starts at 6048; that is 1048
    // from the ball, so it becomes 7560.
    if (tabs(x - bx) < kAheadOfBall) x = bx + kAheadOfBall * s;
    // Ability shortens the distance at which he checks his run. At 40 it is 904: with the line at
    // 8000 he is held to 7096 once he has passed that point, whatever the steps above gave.
    const auto w = static_cast<float>(1024 - 3 * g);
    if (px * s > their_off(p) * s - w) x = their_off(p) - w * s;
    // 3.4, 3.5.
    z = blend_tenths(pz, z, 5.0f);
    if (tabs(pz - bz) < kOffBallWidth) z = bz + kBesideBall * sgn(pz - bz);
    if (tabs(x) > kLastLineLimitX) x = kLastLineLimitX * sgn(x);
    // 3.6, 3.7: the hold-back margin.
    std::int32_t v = 0;
    if (zone_of(p) == kZoneGoal && nearest_opponent_within(p, kCrowdReach) && !player_has_open_run_to_goal(p)) {
      // At ability 40 the margin is 76, 152 or 244 by these flags. It stays 0 outside this zone,
      // with no opponent near, or with an open run.
      if (df::flag(p, df::kFlagQ) != 0) v = 116 - g;
      else if (df::flag(p, df::kFlagX) != 0) v = 2 * (116 - g);
      else v = 364 - 3 * g;
    }
    const auto margin = static_cast<float>(v);
    // Tested against the projected line and placed last, so it overrides the earlier x. A margin
    // of 244 puts the target 372 behind that line.
    if (px * s > l22 * s - margin) x = l22 - (margin + kHoldMargin) * s;
    // 3.8.
    if (px * s > l22 * s) phase = 2;
  } else {
    // 4.
    z = pz;
    x = line_in(kLineLater) - kBackBehindLine * s;
    if (px * s < their_off(p) * s) phase = 1;
  }
  // 5.
  if (team_ai_support_target(p, kJobLastLineRun) != 0) {
    end_positioning_job(p);
    return;
  }
  set_target_position(p, x, z);
}

bool cover_centre_test(const MatchPlayer* p) {
  const int h = p->job_phase == kCentre ? 1 : 0;
  // Starting needs the side's flag and no teammate within 2048 of the central point on his own
  // line; staying ignores the flag and allows one within 2560.
  if (side_ai(p).active_turned_away == 0 && h == 0) return false;
  const float off = g_team_positions.lines.offside_x[p->side & 1];
  return count_outfield_near_point(p->team & 1, static_cast<float>((4 + h) * 512), off, 0.0f) <= h;
}

void job_cover_behind_ball(MatchPlayer* p) {
  const float s = side_sign(p);
  const float pz = p->z, bz = g_ball.m.z;
  const float off = g_team_positions.lines.offside_x[p->side & 1];
  // 1.
  float x = 0.0f, z = 0.0f;
  compute_attack_target(p, 0, x, z);
  // 2.
  std::uint8_t& phase = p->job_phase;
  // Also reached after the centre post is given up, since that resets the phase to 0 and the post
  // is chosen afresh on the next call.
  if (phase == 0) {
    switch (p->role) {
      case 1: case 2: phase = kInnerMinus; break;
      case 6: case 7: phase = kInnerPlus; break;
      case 8: phase = kWideMinus; break;
      case 9: phase = kWidePlus; break;
      default: phase = pz * s >= 0.0f ? kInnerPlus : kInnerMinus; break;
    }
  }
  // 3.
  switch (phase) {
    case kInnerMinus:
    case kInnerPlus:
      x = blend_tenths(x, off + kAheadOfLine * s, 5.0f);
      z = blend_tenths(z, (phase == kInnerMinus ? -kInnerPostZ : kInnerPostZ) * s, 5.0f);
      break;
    case kWideMinus:
    case kWidePlus: {
      z = blend_tenths(z, (phase == kWideMinus ? -kWidePostZ : kWidePostZ) * s, 8.0f);
      x = blend_tenths(x, off + kAheadOfLine * s, 3.0f);
      // The nearer the ball comes across to his post, the further forward.
      const float d = tabs(bz - z);
      // The distance is taken from the z just blended. Level with the ball he gains the full
      // 6843.33; near the 5819.33 limit he still gains about 1024, and beyond it nothing.
      if (d < kInnerPostZ) x += (kStepForward - d) * s;
      break;
    }
    case kCentre:
      x = blend_tenths(x, off + kAheadOfLine * s, 5.0f);
      z = 0.0f;
      break;
    default: break;
  }
  // 4.
  if (cover_centre_test(p)) phase = kCentre;
  else if (phase == kCentre) phase = 0;
  // 5.
  if (!free_behind_ball(p) || team_defends(p)) {
    end_positioning_job(p);
    return;
  }
  // Applied after all posts, as the wide ones aim at the touchline.
  if (tabs(z) > kCoverLimitZ) z = kCoverLimitZ * sgn(z);
  set_target_position(p, x, z);
}
