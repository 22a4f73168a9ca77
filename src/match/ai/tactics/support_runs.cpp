/*
 * Steers players through their supporting runs and the push-up job. Each job function is a phase
 * machine: job_phase 0 sets the job up, later phases work out a target point, and the job ends
 * through end_positioning_job. The test functions say whether a job or phase may start or go on;
 * some draw from the shared match stream, so the order of calls matters. Several jobs also stop
 * once their holder entry no longer names the player. Multiplying x by side_sign makes it a
 * distance up-field, so one comparison serves both directions of attack.
 */
#include "match/ai/tactics/support_runs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/shared/ball_views.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/tactics/attack_run_local.h"
#include "match/ai/tactics/attacking_jobs.h"
#include "match/ai/tactics/cover_jobs.h"
#include "match/ai/tactics/defending_fields.h"
#include "match/ai/tactics/defending_jobs.h"
#include "match/ai/tactics/formation_targets.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/pressure_levels.h"
#include "match/ai/tactics/run_analyses.h"
#include "match/ai/tactics/target_setters.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/defending_records.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_shorthands.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"

using namespace attack_runs;

namespace {

constexpr std::uint8_t kJobSupport = 8, kJobFreeForward = 15, kJobShowForPass = 17;
constexpr std::uint8_t kJobRunInBehind = 18, kJobBallShadow = 19, kJobBoxRun = 32;
constexpr std::uint8_t kJobFlankCut = 34;
constexpr std::uint8_t kNeutralPressure = 4;
constexpr std::uint8_t kZoneGoal = 4, kZoneBox = 5;
constexpr std::uint8_t kPushUpCode = 10;
// The widths the runs keep to: the box, the near post, the middle third.
constexpr float kNearPostZ = 2344.0f, kMiddleThirdZ = 5819.33f, kHalfMiddleZ = 2909.67f, kLevelZ = 4364.5f;
constexpr float kWideCutZ = 6681.0f;
// Job 13: the deep-ball limit and its lane points, the farthest up the pitch.
constexpr float kDeepBallX = 8473.0f, kLaneBeyondX = 10521.0f, kLaneOnsideX = 8217.0f, kLaneRunLimitX = 10649.0f;
// Job 15: the farthest up the pitch, and the mark past which he aims a
// little short of it.
constexpr float kFreeForwardLimitX = 12057.0f, kFreeForwardCutX = 11033.0f;
constexpr int kLineSoon = 22, kLineLater = 44;

// 1 while the player is already in phase k. The tests shift their limits by it so that a phase is
// easier to keep than to enter: phase 4 of the ball shadow is entered below 2816 up-field and kept
// below 3328, which stops him flipping at the edge.
int hflag(const MatchPlayer* p, int k) { return p->job_phase == k ? 1 : 0; }
const MatchPlayer* holder() { return has_holder() ? &player_by_id(ball_holder()) : nullptr; }
bool flag_of(const MatchPlayer* p, df::AbilityField f) { return df::flag(p, f) != 0; }
std::uint8_t side_active(const MatchPlayer* p) { return g_active_player_pair[p->side & 1].active; }
bool valid(std::int32_t id) { return id >= 1 && id <= 22; }
// The point d along the angle from (x, z).
void along(float x, float z, std::uint16_t a, float d, float& ox, float& oz) {
  ox = x + static_cast<float>(dir_step_x(a, trunc_i(d)));
  oz = z + static_cast<float>(dir_step_z(a, trunc_i(d)));
}
std::uint16_t turned(std::uint16_t from, std::uint16_t toward, std::uint32_t by) {
  return static_cast<std::uint16_t>(turn_angle_toward(toward, from, by));
}
// The spacing from a team-mate and the target, as every run ends.
void place(MatchPlayer* p, float spacing, std::int32_t& partner, float x, float z) {
  // The partner field differs by job: ai_task in job 15, ai_saved_commands in job 20, job_target
  // in jobs 19, 32 and 34. Each of these zeroes it in phase 0, because other jobs keep a lane or a
  // reference player in the same fields.
  keep_z_spacing(p, spacing, partner, z);
  set_target_position(p, x, z);
}
// The side's reference player of jobs 17 and 19: the ball holder, else its
// active player.
std::int32_t reference_player(const MatchPlayer* p) {
  if (has_holder()) return ball_holder();
  const std::uint8_t a = side_active(p);
  return valid(a) ? a : 0;
}
bool in_job17_entries(const MatchPlayer* p) {
  for (std::uint8_t id : g_defending.holders.holder_17)
    if (id == p->id) return true;
  return false;
}

}  // namespace

// Mode 0 applies anywhere, mode 1 only beyond the opponents' line; otherwise x and z keep the
// caller's values. The new point lies 1024 away on a course bent back against his wanted angle.
void turn_back_point(MatchPlayer* p, int mode, float& x, float& z) {
  if (mode != 0 && mode != 1) return;
  const float s = side_sign(p);
  if (mode == 1 && !(p->x * s > their_off(p) * s)) return;
  const auto reverse = static_cast<std::uint16_t>(p->wanted_angle + 0x8000);
  // The signed 16-bit difference gives the shorter way round, and the clamp allows an eighth of a
  // turn. With wanted angle 0, a man moving at 0x7000 turns fully to 0x8000, while one moving at
  // 0x4000 gets only to 0x6000.
  std::int32_t turn = static_cast<std::int16_t>(static_cast<std::uint16_t>(reverse - p->move_angle));
  turn = std::clamp(turn, -0x2000, 0x2000);
  along(p->x, p->z, static_cast<std::uint16_t>(p->move_angle + turn), 1024.0f, x, z);
  // The jitter the target setter adds goes with it.
  p->job_target_x = 0;
  p->job_target_z = 0;
}

// ---------------------------------------------------------------- job 13

bool lane_run_lane_test(const MatchPlayer* p, int lane) {
  // Here h is 1 when the lane asked about is not the one he is in, the opposite sense to hflag, so
  // the limits that use it are wider for a lane he would change to.
  const int h = static_cast<std::int32_t>(p->ai_task) != lane ? 1 : 0;
  const float s = side_sign(p);
  const float off = their_off(p);
  switch (lane) {
    case 0: {
      if (g_rule_event.open_lane[p->side & 1] != 0) return true;
      const bool own_flags = flag_of(p, df::kFlagQ) || flag_of(p, df::kFlagU);
      const auto draw = [&] { return match_random_below(100 - rated_g(p)); };
      if (tabs(ball_x()) < static_cast<float>((h + 6) * 512)) {
        // The draw stands before h, so it is taken even when h would decide alone; reordering the
        // condition would shift the match stream. A rating of 60 draws below 40, so 10 values in
        // 40 pass.
        if (own_flags || draw() < 10 || h == 1) return true;
      }
      if (const MatchPlayer* b = holder()) {
        if (flag_of(b, df::kFlagR) || flag_of(b, df::kFlagS)) return true;
        if (!own_flags && draw() >= 10 && h == 0) return false;
        return p->x * s > off * s;
      }
      return false;
    }
    case 2:
      if ((g_ball.state == kBallPassed || g_ball.state == kBallCleared) && tabs(p->x - ball_x()) < kBoxLineX &&
          angle_distance(g_ball.m.direction, p->wanted_angle) > 0x5000)
        return true;
      return p->x * s > off * s - 512.0f * static_cast<float>(h);
    case 1:
      if (h == 1) return lane_run_lane_test(p, 0) || lane_run_lane_test(p, 2);
      return p->x * s <= off * s;
    default: return false;
  }
}

// Chooses between the run that drifts inside (true, phase 2) and the straight one (false, phase
// 3). It holds when a flagged ball holder finds him unpressed with a clear lane, or when at most
// one team-mate is counted round a point up to 2048 nearer the middle. The limits relax once he is
// in phase 2.
bool lane_run_narrow_test(const MatchPlayer* p) {
  const int h = hflag(p, 2);
  const MatchPlayer* b = holder();
  if (b != nullptr && (flag_of(b, df::kFlagR) || flag_of(b, df::kFlagS)) &&
      !nearest_opponent_within(p, static_cast<float>(1536 - 512 * h))) {
    // The width shrinks with flag Q and with rating: at rating 70 a fresh test gives 2 * 16 - 7 =
    // 25, and 2 * 8 - 7 = 9 with the flag. The floor of 0 keeps a negative width out of the
    // unsigned cast.
    const std::int32_t q = flag_of(p, df::kFlagQ) ? 1 : 0;
    const std::int32_t width = std::max(0, 2 * (8 * (2 - q) - h) - rated_g(p) / 10);
    if (lane_is_clear(p, p->wanted_angle, static_cast<std::uint32_t>(width), sq(2048 - 512 * h))) return true;
  }
  return own_near(p, static_cast<float>((4 - h) * 512), p->x, step_toward(0.0f, p->z, 2048.0f)) <= 1;
}

namespace {
// The first of lanes 0, 2, 1 whose test holds; the lane kept when none does.
void choose_lane(MatchPlayer* p) {
  for (int lane : {0, 2, 1}) {
    if (lane_run_lane_test(p, lane)) {
      p->ai_task = lane;
      return;
    }
  }
}
}  // namespace

// Phase 1 waits short of the line, 2 runs drifting to the middle, 3 runs straight and 4 finishes.
// The call that sets phase 4 still gives him a target; the next one ends the job. ai_task holds
// the lane and ai_subtask counts the lane choices.
void job_lane_run(MatchPlayer* p) {
  // 1.
  if (exclusive_run_exit_test(p)) return;
  const float s = side_sign(p);
  const float bx = ball_x(), bz = ball_z(), off = their_off(p);
  // 2.
  Point t = attack_target(p);
  std::uint8_t& phase = p->job_phase;
  std::int32_t& lane = p->ai_task;
  std::uint32_t& choices = p->ai_subtask;
  // 3.
  if (phase == 0) {
    lane = 0;
    choices = 0;
    df::ai_hold_timer(p) = 0;
    phase = 1;
  }
  if (phase == 1) {
    // 4. Waiting for the moment.
    t.x = bx + 2560.0f * s;
    // He waits at least 512 short of the line: ball at 4000 and line at 6000, attacking +x, give
    // 5488, not 6560. The run starts from where he stands, more than 128 behind the line, not from
    // reaching this point.
    if (t.x * s > off * s - 512.0f) t.x = off - 512.0f * s;
    t.z = p->z;
    if (p->x * s < off * s - 128.0f) {
      phase = lane_run_narrow_test(p) ? 2 : 3;
      choices += 1;
      choose_lane(p);
    }
  } else if (phase == 2 || phase == 3) {
    // 5. Running in the lane.
    if (tabs(bx) >= kDeepBallX) {
      t.x = (lane == 0 ? kLaneBeyondX : lane == 2 ? kLaneOnsideX : kBoxLineX) * s;
      if (t.x * s > off * s + 512.0f) t.x = off + 512.0f * s;
    } else if (lane == 0) {
      t.x = off + 1024.0f * s;
    } else if (lane == 2) {
      t.x = off - 1536.0f * s;
    } else {
      t.x = bx + 2560.0f * s;
      // His velocity already points the way he runs, so this mirrors for
      // both sides.
      if (t.x * s < p->x * s) t.x = p->x + p->vx;
    }
    t.z = phase == 2 ? step_toward(0.0f, p->z, 1024.0f) : p->z;
    if (tabs(t.z) > kBoxHalfWidth) t.z = kBoxHalfWidth * sgn(t.z);
    // The sideways steps go from weakest to strongest: drift, box width, room from the ball, then
    // room from the marker. The later ones may carry him outside the box's width again.
    if (tabs(p->x - bx) < 1024.0f && tabs(p->z - bz) < 1664.0f) t.z = bz + 1536.0f * sgn(p->z - bz);
    const std::uint8_t marker = defending_fields::marked_by_of(p);
    if (valid(marker)) {
      const MatchPlayer* b = holder();
      const MatchPlayer& m = player_by_id(marker);
      if (b != nullptr && angle_distance(b->facing, bearing_to(b, p)) < 0x2800 &&
          dist_sq(p->x, p->z, m.x, m.z) < 1024u * 1024u)
        t.z = m.z + 1536.0f * sgn(p->z - m.z);
    }
    keep_z_spacing(p, 1280.0f, df::ai_hold_timer(p), t.z);
    if (!lane_run_lane_test(p, lane)) {
      choose_lane(p);
      choices += 1;
    }
    phase = lane_run_narrow_test(p) ? 2 : 3;
    // The first lane choice counts 1 and each later one adds 1, even when no lane held. Rating 70
    // allows 70 / 32 + 1 = 3, so the third new choice, which makes 4, ends the run.
    if (g_defending.holders.holder_13 != p->id ||
        static_cast<std::int32_t>(choices) > rated_g(p) / 32 + 1)
      phase = 4;
  } else {
    // 6.
    end_positioning_job(p);
    return;
  }
  // 7.
  if (tabs(t.x) > kLaneRunLimitX) t.x = kLaneRunLimitX * sgn(t.x);
  set_target_position(p, t.x, t.z);
}

// ---------------------------------------------------------------- job 15

bool free_forward_test(const MatchPlayer* p, int k) {
  const int h = hflag(p, k);
  const float hf = static_cast<float>(h);
  const float s = side_sign(p);
  const float off = their_off(p);
  switch (k) {
    case 1: return true;
    case 3:
      if (play_deep_opp_3008(p) && p->x * s < off * s + 512.0f * hf && tabs(p->z - ball_z()) < 1664.0f + 512.0f * hf &&
          tabs(p->x - ball_x()) < static_cast<float>((8 + h) * 512) && tabs(ball_z()) < kNearPostZ)
        return true;
      // Once in phase 3 he keeps it while he moves, even with the limits above broken; it drops
      // only when he also stands still.
      return h == 1 && p->speed > 0;
    case 4: return own_near(p, 1536.0f, p->x, p->z) >= 3 && p->x * s < off * s + 512.0f * hf;
    case 5: return own_near(p, 1536.0f, p->x, p->z) >= 3 && p->x * s > off * s - 512.0f * hf;
    case 6: return p->x * s > off * s - 512.0f && zone_of(p) >= kZoneBox;
    default: return false;
  }
}

// Phase 1 plays between his formation place and the line, 3 to 6 are the runs judged by
// free_forward_test, and 2 brings him home. Losing the ball leads to 2. So does losing the holder
// entry, unless play is deep and he is ahead of the ball in zone 3 or higher.
void job_free_forward(MatchPlayer* p) {
  const float s = side_sign(p);
  const float bx = ball_x(), bz = ball_z(), off = their_off(p);
  std::uint8_t& phase = p->job_phase;
  const bool has_ball = team_has_ball(p);
  if (phase == 0) {
    phase = 1;
    p->ai_task = 0;
  }
  if (phase == 2) {
    // Returning to his formation place.
    float x = 0.0f, z = 0.0f;
    if (has_ball) compute_attack_target(p, 0, x, z);
    else compute_defence_target(p, 0, x, z);
    if (tabs(x - p->x) < 4096.0f) end_positioning_job(p);
    else set_target_position(p, x, z);
    return;
  }
  Point t;
  switch (phase) {
    case 1: {
      t = attack_target(p);
      const float front = own_front(p);
      float candidate = t.x;
      const std::uint8_t zone = zone_of(p);
      if (zone == 2) {
        t.z = blend_tenths(t.z, 0.0f, 2.0f);
        candidate = blend_tenths(t.x, front, p->role < 8 ? 6.0f : 8.0f);
      } else if (zone == 3) {
        t.z = blend_tenths(t.z, 0.0f, 5.0f);
        candidate = blend_tenths(t.x, front, 8.0f);
      } else if (zone == kZoneGoal || zone == kZoneBox) {
        t.z = blend_tenths(t.z, 0.0f, 6.0f);
        candidate = off - 256.0f * s;
      } else {
        t.z = blend_tenths(t.z, 0.0f, 2.0f);
        candidate = p->role < 8 ? t.x : blend_tenths(t.x, front, 8.0f);
      }
      if (candidate * s > t.x * s) t.x = static_cast<float>(trunc_i(candidate));
      if (has_ball && zone >= 3 && tabs(p->z - bz) < 3072.0f && bx * s > p->x * s &&
          lane_is_clear(p, p->wanted_angle, 20, 2048u * 2048u)) {
        t.x = p->x + 2048.0f * s;
        t.z = blend_tenths(p->z, 0.0f, 1.0f);
      }
      turn_back_point(p, 1, t.x, t.z);
      if (has_ball) {
        // There is no break, so the last test to hold wins: 5 over 4, and 4 over 3. The chosen
        // phase supplies its own target from the next call on.
        for (int k : {3, 4, 5})
          if (free_forward_test(p, k)) phase = static_cast<std::uint8_t>(k);
      }
      break;
    }
    case 3:
      t.x = off + 1024.0f * s;
      t.z = p->z;
      if (tabs(t.z - bz) < 1664.0f) t.z = bz + 1536.0f * sgn(t.z - bz);
      if (free_forward_test(p, 6)) phase = 6;
      break;
    case 6:
      t.x = off + 1024.0f * s;
      if (t.x * s > kFreeForwardCutX) t.x = kFreeForwardLimitX * sgn(t.x) - 1024.0f * s;
      t.z = p->z / 2.0f;
      break;
    case 4:
    case 5: {
      // In phase 4 he heads for goal if the cone is clear; otherwise he turns a quarter round
      // toward his own goal. Beyond the line he turns back more the further he has strayed: 100
      // past it gives 24 * 100 + 0x2000 = 10592, about 58 degrees.
      std::uint16_t a = p->goal_angle;
      if (phase == 5 || count_players_in_cone(p, p->goal_angle, 0x20, 2048u * 2048u, 1) > 0)
        a = turned(p->goal_angle, p->own_goal_angle, 0x4000);
      if (p->x * s > off * s)
        a = turned(a, p->own_goal_angle, static_cast<std::uint32_t>(24.0f * tabs(p->x - off)) + 0x2000u);
      along(p->x, p->z, a, 2048.0f, t.x, t.z);
      break;
    }
    default:
      // A phase no step sets: back to the start.
      phase = 1;
      t = attack_target(p);
      break;
  }
  if (phase >= 3 && phase <= 6 && !free_forward_test(p, phase)) phase = 1;
  // The end of every phase but the return.
  if (!has_ball) {
    phase = 2;
    return;
  }
  const bool holds = g_defending.holders.holder_15[p->side & 1] == p->id;
  if (!holds && !(play_deep_opp_3008(p) && zone_of(p) >= 3 && p->x * s > bx * s)) {
    phase = 2;
    return;
  }
  if (tabs(t.x) > kFreeForwardLimitX) t.x = kFreeForwardLimitX * sgn(t.x);
  place(p, 1280.0f, p->ai_task, t.x, t.z);
}

// ---------------------------------------------------------------- job 17

namespace {
// The lane choice C of job 17: 3 when the lane from R to him is clear, 1 or
// 2 when it is clear turned an eighth of a turn either way, else 0.
std::int32_t show_lane(const MatchPlayer* p, const MatchPlayer& r) {
  const std::uint16_t b = bearing_to(&r, p);
  // The squared reach is five quarters of the squared distance plus 256 squared. At 2048 apart
  // that makes 5242880 + 65536, which is 2304 squared, so the lane is checked a little past him.
  const std::uint32_t reach = dist_sq_to(&r, p) / 4u * 5u + 65536u;
  if (lane_is_clear(&r, b, 32, reach)) return 3;
  if (lane_is_clear(&r, static_cast<std::uint16_t>(b + 0x2000), 32, reach)) return 1;
  if (lane_is_clear(&r, static_cast<std::uint16_t>(b - 0x2000), 32, reach)) return 2;
  return 0;
}
}  // namespace

// Phase 1 stands him off a reference man along an open lane, 2 makes room when two or more
// team-mates are counted round him, and 3 leaves. The reference man is chosen once and kept even
// if the ball moves on, while the lane is chosen again on each uncrowded call of phase 1.
void job_show_for_pass(MatchPlayer* p) {
  const float s = side_sign(p);
  // 1.
  Point t = attack_target(p);
  std::uint8_t& phase = p->job_phase;
  std::int32_t& ref = df::ai_saved_commands(p);
  std::int32_t& lane = df::job_target(p);
  // 2.
  if (phase == 0) {
    phase = 1;
    ref = reference_player(p);
    lane = valid(ref) ? show_lane(p, player_by_id(static_cast<std::uint8_t>(ref))) : 0;
  }
  switch (phase) {
    case 1: {
      // 3.
      if (!valid(ref)) {
        phase = 3;
        break;
      }
      const MatchPlayer& r = player_by_id(static_cast<std::uint8_t>(ref));
      const std::uint16_t b = bearing_to(&r, p);
      std::uint16_t a = b;
      if (lane == 0) a = r.goal_angle;
      else if (lane == 1) a = static_cast<std::uint16_t>(b + 0x2000);
      else if (lane == 2) a = static_cast<std::uint16_t>(b - 0x2000);
      // He keeps his present distance from the reference man, or takes 3072 if he is nearer.
      const float d = std::max(3072.0f, static_cast<float>(trunc_i(std::sqrt(static_cast<float>(dist_sq_to(&r, p))))));
      along(r.x, r.z, a, d, t.x, t.z);
      const float front = own_front(p) - 128.0f * s;
      if (t.x * s > front * s) t.x = front;
      t.z = std::clamp(t.z, -kBoxHalfWidth, kBoxHalfWidth);
      if (!in_job17_entries(p)) phase = 3;
      else if (own_near(p, 1280.0f, p->x, p->z) < 2) lane = show_lane(p, r);
      else phase = 2;
      break;
    }
    case 2: {
      // 4. Making room.
      const std::uint8_t n = p->near_ids[p->side & 1][0];
      if (valid(n) && dist_sq_to(p, n) < 1536u * 1536u) {
        const MatchPlayer& m = player_by_id(n);
        along(m.x, m.z, bearing_to(&m, p), 1664.0f, t.x, t.z);
      } else {
        t.x = p->x + static_cast<float>(scaled_frames(11)) * p->vx;
        t.z = p->z;
      }
      if (p->pass_readiness <= 79) phase = 3;
      break;
    }
    default:
      // 5.
      end_positioning_job(p);
      return;
  }
  // 6.
  if (team_ai_support_target(p, kJobShowForPass) != 0) {
    end_positioning_job(p);
    return;
  }
  set_target_position(p, t.x, t.z);
}

// ---------------------------------------------------------------- job 18

bool run_in_behind_test(const MatchPlayer* p, int k) {
  const int h = hflag(p, k);
  const float hf = static_cast<float>(h);
  const float s = side_sign(p);
  switch (k) {
    case 1: return true;
    case 2: return p->x * s > their_off(p) * s - 512.0f * hf;
    case 4: {
      // Either the space inside him is empty while he is near own_front, or he stands wide with at
      // least two players counted in the cone toward the corner.
      if (tabs(p->x - own_front(p)) < static_cast<float>((h + 3) * 512) &&
          own_near(p, 1408.0f - 512.0f * hf, p->x, step_toward(0.0f, p->z, 1536.0f)) == 0)
        return true;
      if (!(tabs(p->z) > 4136.0f + 512.0f * hf)) return false;
      const std::uint16_t corner = angle_to_point(p->x, p->z, kGoalLineX * s, kTouchLineZ * sgn(p->z));
      return count_players_in_cone(p, corner, static_cast<std::uint32_t>((4 - h) * 8), sq(kTouchLineZ), 2) >= 2;
    }
    case 5: {
      const float f = ball_z() < 0.0f ? lines().near_flank_z[p->side & 1] : lines().far_flank_z[p->side & 1];
      return p->x * s > own_mid(p) * s && tabs(p->z - f) < 2816.0f;
    }
    default: return false;
  }
}

namespace {

// Room for one more run: the side's runs beyond its middle (and, for a
// forward, the opponents' men up near their line) against what its attack
// level allows; a forward deep in the box makes none.
bool run_in_behind_room(const MatchPlayer* p) {
  const float s = side_sign(p);
  const int side = p->side & 1;
  const std::uint8_t opponent = static_cast<std::uint8_t>(first_id_of_side(side ^ 1) + 1);
  const int level = team_attack_level(p->team & 1);
  // Level 1 is handled apart, so its table entry is not read: it allows one run when
  // play_midpoint_opp_half holds and none otherwise. Levels above 4 count as 4. A role above 28
  // raises the allowance by the first count of opponents near the line.
  static constexpr int kLimit[5] = {0, 0, 2, 3, 4};
  int c = level == 1 ? (play_midpoint_opp_half(p) ? 1 : 0) : kLimit[std::min(level, 4)];
  if (p->role > 28) {
    c += count_forwards_near_line(opponent, 0);
    if (p->x * s > kBoxLineX) return false;
  }
  // The job number 18 serves as a kind here: 18 & 15 = 2 picks the run class, and 16 or more
  // limits the count to men level with or beyond the side's middle line. The second count of
  // opponents adds to the runs from three up: four of them add 2.
  int n = count_side_runs(p, kJobRunInBehind);
  const int w = count_forwards_near_line(opponent, 1);
  if (w >= 3) n += w - 2;
  return n < c;
}

// Where he stands suits the run for his role: in the goal zone level with
// or beyond the ball and his target, or wide of the ball inside the box's
// width; a wide or forward man just behind the ball with a clear way on; a
// midfielder only while his side's way to goal is open.
bool run_in_behind_place(const MatchPlayer* p) {
  const float s = side_sign(p);
  const int side = p->side & 1;
  const float bx = ball_x(), bz = ball_z();
  const bool goal_zone = zone_of(p) == kZoneGoal;
  if (goal_zone && p->x * s > bx * s - 2048.0f && p->x * s > p->target_x * s + 2048.0f) return true;
  if (goal_zone && tabs(p->z - bz) > 4096.0f && tabs(p->z) < kBoxHalfWidth && p->x * s > own_mid(p) * s) return true;
  if (p->role <= 9) return false;
  const bool nobody_else = count_side_in_job(side, kJobRunInBehind) == 0;
  if (p->role > 14) {
    return tabs(p->x - their_off(p)) > 2048.0f && tabs(p->x - bx) < 3072.0f && tabs(p->z - bz) < kTouchLineZ &&
           (tabs(p->z) <= kBoxHalfWidth || nobody_else) && p->x * s < bx * s &&
           lane_is_clear(p, p->wanted_angle, 32, 2048u * 2048u);
  }
  if (g_rule_event.open_lane[side] == 0 || !(tabs(p->z) < kBoxHalfWidth)) return false;
  return player_has_open_run_to_goal(p) || p->x * s > own_mid(p) * s ||
         (nobody_else && tabs(p->x - own_front(p)) < 4096.0f);
}

// Whether the run in behind goes on for the man: the rating roll, room for
// the run, his own chance, then his place. Draws from the match stream.
bool run_in_behind_holds(const MatchPlayer* p) {
  // The chance is drawn only after the roll, possession and room pass, and the place is judged
  // after the draw, so a bad place still uses one up. Rating 60 with run_flags[5] at 1 and the
  // other two at 0 gives 30 + 8 + 10 = 48, so draws from 0 to 48 pass.
  if (!lineup_rating_roll(p) || !team_has_ball(p) || !run_in_behind_room(p)) return false;
  const std::int32_t chance = rated_g(p) / 2 + 8 * p->run_flags[5] + 4 * p->run_flags[4] + 4 * p->run_flags[6] + 10;
  if (chance < match_random_below(100)) return false;
  return run_in_behind_place(p);
}

// The men who may be sent on the run in behind: an outfield man of the side
// in his supporting job, neither its active player nor the man on the ball
// nor driven by a pad, standing behind the ball, of a role above the backs,
// with room for the run and a place that suits it (no draw is made here).
bool may_run_in_behind(const MatchPlayer* q) {
  if (!player_is_active(q) || q->role <= 9 || q->job != kJobSupport) return false;
  if (q->id == side_active(q) || q->id == ball_holder() || player_on_pad(q) != 0) return false;
  if (!(q->x * side_sign(q) < ball_x() * side_sign(q))) return false;
  return run_in_behind_room(q) && run_in_behind_place(q);
}

}  // namespace

// The test keeps a runner in job 18 going; for anybody else it is false and
// draws nothing.
bool job18_test(const MatchPlayer* p) {
  if (!analysis_ready() || p->job != kJobRunInBehind) return false;
  return run_in_behind_holds(p);
}

// The run in behind has no analysis naming its runner and its own test holds
// only for a man already on it, so the run is started here, as a side backs
// up its carrier: by one man at a time, the supporting man nearest the ball
// from behind it whose place suits the run, and only when the run's own test
// (with its draws) would keep him on it.
bool run_in_behind_start_test(const MatchPlayer* p) {
  if (!analysis_ready() || !team_has_ball(p) || !may_run_in_behind(p)) return false;
  const int side = p->side & 1;
  if (count_side_in_job(side, kJobRunInBehind) != 0) return false;
  const int first = first_id_of_side(side);
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (q.id == p->id || !may_run_in_behind(&q)) continue;
    // A nearer man, or one as near in an earlier slot, is the one to go.
    if (q.ball_dist_sq < p->ball_dist_sq || (q.ball_dist_sq == p->ball_dist_sq && q.id < p->id)) return false;
  }
  return run_in_behind_holds(p);
}

// Phases 1 and 4 go for the line, straight or drawn inside, 2 holds short of it, 5 goes onto a
// ball played into the box and 6 finishes. When the test of phase 2 or 4 fails the phase returns
// to 0, so the next call clears the spacing partner and chooses between 4 and 1 again.
void job_run_in_behind(MatchPlayer* p) {
  const float s = side_sign(p);
  // 1.
  Point t = attack_target(p);
  std::uint8_t& phase = p->job_phase;
  // 2.
  if (phase == 0) {
    df::job_target(p) = 0;
    phase = run_in_behind_test(p, 4) ? 4 : 1;
  }
  // 3.
  if ((phase == 1 || phase == 2 || phase == 4) && g_ball.state == kBallPassedIntoBox && run_in_behind_test(p, 5))
    phase = 5;
  bool test_skipped = false;
  switch (phase) {
    case 1:
    case 4: {
      // 4.
      const float l44 = their_line_in(p, kLineLater);
      // A higher rated_k makes him hold back sooner: at 70 the mark lies 280 short of the box
      // line. Up to it he aims beyond l44, or at it or just short on a loose ball with the way to
      // goal open; past it he stays 256 short.
      if (p->x * s + 4.0f * static_cast<float>(rated_k(p)) <= kBoxLineX) {
        t.x = l44 + 512.0f * s;
        if (!has_holder() && player_has_open_run_to_goal(p)) t.x = flag_of(p, df::kFlagU) ? l44 - 192.0f * s : l44;
      } else {
        t.x = l44 - 256.0f * s;
      }
      if (phase == 4) {
        t.z = step_toward(0.0f, p->z, 1536.0f);
        if (own_near(p, 1408.0f, p->x, t.z) > 0) t.z = step_toward(0.0f, p->z, 768.0f);
      } else {
        t.z = p->z;
      }
      if (zone_of(p) > 3) t.z *= 0.8f;
      if (tabs(t.z) > kBoxHalfWidth) t.z = blend_tenths(t.z, kBoxHalfWidth * sgn(t.z), 8.0f);
      if (run_in_behind_test(p, 2)) {
        phase = 2;
        test_skipped = true;
      }
      break;
    }
    case 2:
      // 5.
      t.x = their_line_in(p, kLineSoon) - 512.0f * s;
      t.z = p->z;
      break;
    case 5:
      // 6. Onto the ball played in.
      if (g_ball.state == kBallPassedIntoBox) {
        // The ball view comes back through the shared target cursor, so the cursor is saved first
        // and put back afterwards; otherwise this call would overwrite its contents. Without a
        // view he takes the landing point's x and the touch line on his own side.
        const TargetCursor saved = save_target_cursor();
        if (!load_player_ball_view(p, p)) {
          t.x = static_cast<float>(g_ball_play.landing_point_x);
          t.z = kTouchLineZ * sgn(p->z);
        } else {
          const TargetCursor view = save_target_cursor();
          t.x = view.x;
          t.z = view.z;
        }
        restore_target_cursor(saved);
      }
      break;
    default:
      // 7.
      end_positioning_job(p);
      return;
  }
  // 8.
  if (!test_skipped && (phase == 1 || phase == 2 || phase == 4) && !run_in_behind_test(p, phase)) phase = 0;
  // 9.
  const float off = their_off(p);
  if (angle_distance(p->wanted_angle, g_ball.m.direction) > 0x5000 && t.x * s > off * s) t.x = off;
  // 10.
  keep_z_spacing(p, marking_kind(p) != 0 ? 2048.0f : 1280.0f, df::job_target(p), t.z);
  // 11.
  if (!team_has_ball(p)) {
    // Phase 6 has no case above, so the default branch ends the job on the next call.
    phase = 6;
    return;
  }
  // job18_test stands first, so it is asked even for a man who has arrived. Standing still within
  // 256 of the target ends the run although the test holds.
  if (job18_test(p) && (dist_sq(p->x, p->z, t.x, t.z) > 256u * 256u || p->speed > 0)) set_target_position(p, t.x, t.z);
  else phase = 6;
}

// ---------------------------------------------------------------- job 19

bool ball_shadow_test(const MatchPlayer* p, int k) {
  const int h = hflag(p, k);
  const float hf = static_cast<float>(h);
  const float s = side_sign(p);
  const float bx = ball_x(), bz = ball_z();
  const float g = sgn(p->z - bz);
  switch (k) {
    case 1:
      if (p->role >= 15 && p->x * s - bx * s > 512.0f * hf) return false;
      return their_near(p, (hf + 4.0f) * 512.0f, bx + 2048.0f * s, bz + 2048.0f * g) > 0;
    case 2: return own_near(p, (3.0f - hf) * 512.0f, bx, bz + 2048.0f * g) == 0;
    // This is the spot phase 2 of job_ball_shadow runs to, so the two must change together. A ball
    // at 4000, attacking +x, gives x = 3600.
    case 3: return own_near(p, (4.0f - hf) * 512.0f, bx - (tabs(bx) / 10.0f) * s, bz + 2816.0f * g) < 2;
    case 4: return p->x * s < 2816.0f + 512.0f * hf;
    default: return false;
  }
}

bool job19_candidate_test(const MatchPlayer* p) {
  const int h = p->job == kJobBallShadow ? 1 : 0;
  const float s = side_sign(p);
  const float bx = ball_x(), bz = ball_z();
  const std::uint8_t zone = zone_of(p);
  // These bars are for newcomers only; a man already in the job skips them. The distance allowed
  // in z narrows with rated_k: 70 leaves 4096 - 1680 = 2416.
  if (h == 0) {
    if (zone >= kZoneGoal) return false;
    if (tabs(p->z - bz) > 4096.0f - 24.0f * static_cast<float>(rated_k(p))) return false;
    if (play_deep_opp_3008(p) && !(bx * s >= p->x * s + 1024.0f)) return false;
  }
  if (play_midpoint_own_half(p) || zone == 0 || zone == 1 || zone == kZoneGoal) return false;
  if (tabs(p->z - bz) > kTouchLineZ + 512.0f * static_cast<float>(h)) return false;
  if (p->ball_dist_sq > 6553600u + 512u * static_cast<std::uint32_t>(h) &&
      own_near(p, static_cast<float>(2560 - 512 * h), bx, bz) > 2)
    return false;
  return true;
}

// Phase 0 takes the first test to hold in the order 4, 2, 3 and falls back to 1. A phase whose
// test fails returns to 0, so the next call stores the reference player anew and chooses again.
void job_ball_shadow(MatchPlayer* p) {
  const float s = side_sign(p);
  const float bx = ball_x(), bz = ball_z();
  std::uint8_t& phase = p->job_phase;
  std::int32_t& ref = df::ai_saved_commands(p);
  // 1.
  if (phase == 0) {
    df::job_target(p) = 0;
    ref = reference_player(p);
    phase = ball_shadow_test(p, 4) ? 4 : ball_shadow_test(p, 2) ? 2 : ball_shadow_test(p, 3) ? 3 : 1;
  } else if (ref != side_active(p)) {
    // The man stored in phase 0 must still be the side's active player.
    end_positioning_job(p);
    return;
  }
  // 2.
  const float g = sgn(p->z - bz);
  Point t;
  switch (phase) {
    case 1:
      t.x = bx - 2048.0f * s;
      t.z = bz + 2048.0f * g;
      if (!ball_shadow_test(p, 1)) phase = 0;
      break;
    case 2:
      t.x = bx - (tabs(bx) / 10.0f) * s;
      t.z = bz + 2816.0f * g;
      if (ball_shadow_test(p, 3)) phase = 3;
      else if (!ball_shadow_test(p, 2)) phase = 0;
      break;
    case 3:
      t.x = bx + 1536.0f * s;
      t.z = 0.8333333f * bz;
      // A point too close in z goes to the outer side of the ball: with the ball at 3000, 2500 is
      // only 500 away, so 4536 is used. The next line halves any excess over the box's width.
      if (tabs(t.z - bz) < 1536.0f) t.z = bz - 1536.0f * sgn(t.z - bz);
      if (tabs(t.z) > kBoxHalfWidth) t.z = (t.z + kBoxHalfWidth * sgn(t.z)) / 2.0f;
      if (!ball_shadow_test(p, 3)) phase = 0;
      break;
    default: {
      // Phase 4: ahead of the ball, in the way of its nearest pressing man.
      t.x = bx + 2048.0f * s;
      t.z = 0.75f * bz;
      if (tabs(t.z - bz) < 1024.0f) t.z = bz - 1024.0f * sgn(t.z - bz);
      const std::uint16_t to_point = angle_to_point(bx, bz, t.x, t.z);
      const int first = first_id_of_side((p->side & 1) ^ 1);
      const MatchPlayer* o = nullptr;
      // Takes the first match in id order: an opponent closer to the ball than he is and within
      // 0x800, or 11.25 degrees, of the line from the ball to the point. Starting at first + 1
      // leaves out the keeper.
      for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
        const MatchPlayer& q = g_match_players.slots[id];
        if (!player_is_active(&q) || q.ball_dist_sq >= p->ball_dist_sq) continue;
        if (angle_distance(angle_to_point(bx, bz, q.x, q.z), to_point) < 0x800) {
          o = &q;
          break;
        }
      }
      const MatchPlayer* h = holder();
      if (o != nullptr && h != nullptr && tabs(p->z - bz) < kLevelZ) {
        // He keeps his distance from the holder and changes only the angle. The turn is 0xA00
        // toward the opponent in normal play and 0x800 when play is deep; if the line then runs
        // nearly across the pitch, he turns toward his wanted angle instead.
        const std::uint16_t a2 = angle_to_point(h->x, h->z, t.x, t.z);
        std::uint16_t a = turned(a2, bearing_to(h, o), 0x800);
        if (play_deep_opp_3008(p) &&
            (angle_distance(a2, 0x4000) < 0x1800 || angle_distance(a2, 0xC000) < 0x1800))
          a = turned(a2, p->wanted_angle, 0x800);
        else if (!play_deep_opp_3008(p))
          a = turned(a2, bearing_to(h, o), 0xA00);
        const float d = static_cast<float>(trunc_i(std::sqrt(static_cast<float>(dist_sq_to(h, p)))));
        along(h->x, h->z, a, d, t.x, t.z);
      }
      if (!ball_shadow_test(p, 4)) phase = 0;
      break;
    }
  }
  // 3.
  if (!has_holder() || (g_defending.holders.holder_19 == p->id && team_has_ball(p))) {
    // While nobody holds the ball he carries on without the holder entry; with a holder he needs
    // both that entry and his side's possession.
    place(p, 1280.0f, df::job_target(p), t.x, t.z);
    return;
  }
  end_positioning_job(p);
}

// ---------------------------------------------------------------- job 20

void job_hold_middle(MatchPlayer* p) {
  const float s = side_sign(p);
  const float bx = ball_x(), bz = ball_z();
  std::uint8_t& phase = p->job_phase;
  std::int32_t& variant = p->ai_task;
  // 1.
  Point t = attack_target(p);
  if (phase == 0) {
    phase = 1;
    variant = 0;
    df::ai_saved_commands(p) = 0;
  }
  if (phase == 3) {
    end_positioning_job(p);
    return;
  }
  if (phase == 1) {
    // 2.
    const float off = own_off(p);
    t.x = (off + own_mid(p)) / 2.0f;
    if (!play_midpoint_own_half(p)) t.x = blend_tenths(t.x, bx, 1.0f);
    // With his own line at -6000 and the middle line at -2000, attacking +x, the halfway point is
    // -4000; this floor lifts it to -2928.
    if (t.x * s < off * s + 3072.0f) t.x = off + 3072.0f * s;
    t.z = (t.z + bz) / 3.0f;
    // 3.
    if (p->pass_readiness < 2 && count_players_behind(p, 2, 3) > count_players_behind(p, 1, 3)) variant = 1;
    const float toward_ball = sgn(bz - t.z);
    // Only a man at a standstill looks again, and the later tests override the earlier ones.
    // variant stays in ai_task and does not return to 0 during the job, so a shift holds until
    // another replaces it.
    if (own_near(p, 2048.0f, t.x, t.z) > 1 && p->speed == 0) {
      variant = 1;
      const float x2 = t.x + 1024.0f * s;
      if (own_near(p, 2048.0f, x2, t.z) > 1) variant = 2;
      if (own_near(p, 2048.0f, x2, t.z + 1024.0f * toward_ball) > 1) variant = 3;
    }
    // 4.
    if (variant == 1) {
      t.x += 1024.0f * s;
    } else if (variant == 2) {
      t.x += 1024.0f * s;
      t.z += 1024.0f * toward_ball;
    } else if (variant == 3) {
      t.x += 2048.0f * s;
      t.z -= 1024.0f * toward_ball;
    }
    // 5.
    if (!team_has_ball(p) || team_attack_level(p->team & 1) == 4 || g_defending.holders.holder_20 != p->id) phase = 3;
  }
  // 6.
  place(p, 1536.0f, df::ai_saved_commands(p), t.x, t.z);
}

// ---------------------------------------------------------------- job 32

bool job32_test(const MatchPlayer* p) {
  if (!analysis_ready()) return false;
  // Jobs 32 and 15 share one allowance: none up to attack level 1, then 1, 2 and 3 for levels 2, 3
  // and 4 or more.
  static constexpr int kLimit[5] = {0, 0, 1, 2, 3};
  const int level = team_attack_level(p->team & 1);
  const int side = p->side & 1;
  if (count_side_in_job(side, kJobBoxRun) + count_side_in_job(side, kJobFreeForward) >= kLimit[std::min(level, 4)])
    return false;
  const float s = side_sign(p);
  const float fx = p->x * s;
  if (!(fx >= 7193.0f && g_computer_players.attack_zone_ticks != 0) || !(fx >= 5145.0f)) return false;
  // Flags 3 and 4 at 1 and flag 2 at 0 stretch the reach to 1280 + 256 + 128 = 1664 short of the
  // box line. A man not in that area still qualifies if his target is less than 512 short of the
  // opponents' line.
  const float reach = 1280.0f + 256.0f * p->run_flags[3] + 128.0f * p->run_flags[4] + 128.0f * p->run_flags[2];
  if (fx > kBoxLineX - reach && tabs(p->z) < 2856.0f && fx > p->target_x * s) return true;
  return p->target_x * s + 512.0f > their_off(p) * s;
}

// The phase follows the zone both ways: 1 outside the goal zone, aiming level with the near post
// on his side, and 2 inside it, moving to the middle unless his way to goal is open. Both keep 256
// short of l22, and the job lasts until attack_zone_ticks is 0.
void job_box_run(MatchPlayer* p) {
  const float s = side_sign(p);
  // 1.
  Point t = attack_target(p);
  std::uint8_t& phase = p->job_phase;
  // 2.
  if (phase == 0) {
    df::job_target(p) = 0;
    phase = zone_of(p) == kZoneGoal ? 2 : 1;
  }
  const float l22 = their_line_in(p, kLineSoon);
  if (phase == 1) {
    // 3.
    if (p->x * s > kBoxLineX && tabs(p->z) < 2856.0f && t.x * s < p->x * s) t.x = p->x;
    if (t.x * s + 256.0f > l22 * s) t.x = l22 - 256.0f * s;
    t.z = kNearPostZ * sgn(p->z);
    if (zone_of(p) == kZoneGoal) phase = 2;
  } else {
    // 4.
    if (t.x * s + 256.0f > l22 * s) t.x = l22 - 256.0f * s;
    t.z = player_has_open_run_to_goal(p) ? p->z : step_toward(0.0f, p->z, 1024.0f);
    if (zone_of(p) != kZoneGoal) phase = 1;
  }
  // 5.
  place(p, 1280.0f, df::job_target(p), t.x, t.z);
  if (g_computer_players.attack_zone_ticks == 0) end_positioning_job(p);
}

// ---------------------------------------------------------------- job 34

bool flank_cut_test(const MatchPlayer* p, int k) {
  // 1.
  if (k != 2 && k != 3) return false;
  const int h = hflag(p, k);
  // 2.
  const std::uint8_t b = player_position_byte(p);
  int kind = 0;
  if (b >= 2 && b <= 4) kind = 2;
  else if (b >= 6 && b <= 8) kind = 3;
  else return false;
  // A man not yet in the phase must win an even draw. k is compared with kind only at the end, so
  // asking for the wrong phase uses up a draw as well.
  if (h == 0 && match_random_below(2) == 0) return false;
  // 3.
  const float s = side_sign(p);
  const bool own_flank = kind == 2 ? p->z * s < 0.0f : p->z * s >= 0.0f;
  // Only a man already on the flank of his kind needs an empty cone and a place near enough to the
  // box's width; from the other side he passes without these checks.
  if (own_flank) {
    const std::uint16_t dir = p->z >= 0.0f ? 0xC000 : 0x4000;
    if (count_players_in_cone(p, dir, static_cast<std::uint32_t>(32 - 4 * h), sq(kTouchLineZ), 2) > 0) return false;
    if (tabs(p->z) > kBoxHalfWidth + 512.0f * static_cast<float>(h)) return false;
  }
  // 4.
  return k == kind;
}

bool job34_test(const MatchPlayer* p) {
  if (!analysis_ready() || !lineup_rating_roll(p) || !team_has_ball(p)) return false;
  const float s = side_sign(p);
  const float bx = ball_x(), bz = ball_z();
  if (p->x * s < bx * s || p->x * s < own_mid(p) * s) return false;
  if (tabs(p->x - bx) > 6732.5f || tabs(p->z - bz) > kMiddleThirdZ || zone_of(p) >= kZoneGoal) return false;
  if (tabs(bz) > kBoxHalfWidth || count_side_in_job(p->side & 1, kJobFlankCut) != 0) return false;
  static constexpr int kLimit[5] = {1, 1, 2, 3, 3};
  if (count_side_runs(p, kJobRunInBehind) >= kLimit[std::min<int>(team_attack_level(p->team & 1), 4)]) return false;
  // The score and its draw are taken, but no comparison of the two decides
  // the hand-out: the cut run is never given here.
  (void)match_random_below(100);
  return false;
}

// Phases 2 and 3 run out to the flank at -z or +z by the attack sign, 6 cuts in to the line, 4
// goes straight on and 5 leaves. Phase 4 has no way out here but losing the ball, which ends
// phases 2, 3 and 6 at once too.
void job_flank_cut_run(MatchPlayer* p) {
  const float s = side_sign(p);
  const float bz = ball_z(), off = their_off(p);
  std::uint8_t& phase = p->job_phase;
  // 1.
  if (phase == 0) {
    if (flank_cut_test(p, 2)) phase = 2;
    if (flank_cut_test(p, 3)) phase = 3;
    df::job_target(p) = 0;
    // Neither flank suits him: there is no point to run to, so the run ends.
    if (phase == 0) {
      end_positioning_job(p);
      return;
    }
  }
  const bool open_run = player_has_open_run_to_goal(p);
  const bool pressed = nearest_opponent_within(p, 1024.0f);
  const auto near_point = [&](float x, float z) { return dist_sq(p->x, p->z, x, z) < 1024u * 1024u; };
  Point t;
  switch (phase) {
    case 2:
    case 3: {
      // 2. Out toward the flank.
      const float l22 = their_line_in(p, kLineSoon);
      // The step grows with the gap: 3000 from l22 gives 1536 + 952 = 2488.
      const float r = 1536.0f + std::max(0.0f, tabs(p->x - l22) - 2048.0f);
      t.x = step_toward(pressed ? l22 : l22 - 384.0f * s, p->x, r);
      t.z = step_toward((phase == 2 ? -kWideCutZ : kWideCutZ) * s, p->z, 1024.0f);
      if (open_run && !pressed) t.z = step_toward(t.z, p->z, 256.0f);
      if (tabs(t.z - bz) > kMiddleThirdZ) t.z = bz + kMiddleThirdZ * sgn(t.z - bz);
      const std::uint8_t a = side_active(p);
      if (tabs(t.z - bz) < kHalfMiddleZ && valid(a) &&
          angle_distance(angle_to_point(p->x, p->z, t.x, t.z), bearing_to(p, a)) < 0x2000)
        t.z = bz + kHalfMiddleZ * sgn(t.z - bz);
      if (!team_has_ball(p)) {
        end_positioning_job(p);
        return;
      }
      if (zone_of(p) >= kZoneGoal) {
        phase = 5;
      } else {
        // He cuts in when he is wide of the ball and the line is free of opponents at one of two
        // points inside him, or when no team-mate is counted further inside. Reaching his point
        // without such space leads to phase 5.
        const bool wide_open = tabs(p->z - bz) > kLevelZ &&
                               (their_near(p, 2048.0f, off, step_toward(0.0f, p->z, 2048.0f)) == 0 ||
                                their_near(p, 2048.0f, off, step_toward(0.0f, p->z, 4096.0f)) == 0);
        if (wide_open || own_near(p, 2048.0f, p->x, step_toward(0.0f, p->z, 4096.0f)) == 0) phase = 6;
        else if (near_point(t.x, t.z)) phase = 5;
      }
      break;
    }
    case 6:
      // 3. Cutting in onto the line.
      t.x = step_toward(pressed ? off : off - 384.0f * s, p->x, 1536.0f);
      t.z = open_run ? p->z : step_toward(0.0f, p->z, 1024.0f);
      if (!team_has_ball(p)) {
        end_positioning_job(p);
        return;
      }
      if (zone_of(p) >= kZoneGoal) phase = 5;
      else if (near_point(t.x, t.z)) phase = tabs(p->z - bz) > kLevelZ ? 5 : 4;
      break;
    case 4:
      // 4. Straight on.
      t.x = p->x + 1536.0f * s;
      t.z = p->z;
      if (!team_has_ball(p)) {
        end_positioning_job(p);
        return;
      }
      turn_back_point(p, 1, t.x, t.z);
      break;
    default: {
      // 5. Leaving: toward his formation place, at most 1536 on each axis.
      const Point f = attack_target(p);
      t.x = step_toward(f.x, p->x, 1536.0f);
      t.z = step_toward(f.z, p->z, 1536.0f);
      end_positioning_job(p);
      return;
    }
  }
  // 6.
  place(p, 1280.0f, df::job_target(p), t.x, t.z);
}

// ---------------------------------------------------------------- job 38

void job_push_up(MatchPlayer* p) {
  // 1.
  const bool pushed = side_tactic_active(p, kPushUpCode);
  std::uint8_t& phase = p->job_phase;
  // 2.
  if (phase == 0) phase = 1;
  if (phase > 1) return;
  // 3.
  const float s = side_sign(p);
  // The opponents' front line sets the aim: at -2000, attacking +x, it gives -1232, or -1104 for a
  // role of 8 and up. A man 1024 or more beyond it takes his defence place instead.
  const float front = lines().front_x[(p->side & 1) ^ 1];
  float x = 0.0f, z = 0.0f;
  if (p->x * s >= front * s + 1024.0f) {
    compute_defence_target(p, 0, x, z);
  } else {
    x = front + 768.0f * s;
    if (p->role >= 8) x += 128.0f * s;
    z = p->z;
    // The pressure is only raised, not lowered, and only for a man who faces up-field within 45
    // degrees and has more than 1280 to go.
    const std::uint16_t attack = (p->side & 1) == 0 ? 0 : 0x8000;
    if (tabs(p->x - x) > 1280.0f && angle_distance(p->facing, attack) < 0x2000 && p->pressure_mode < kNeutralPressure)
      p->pressure_mode = kNeutralPressure;
  }
  // 4.
  if (!pushed) {
    end_positioning_job(p);
    return;
  }
  set_target_position(p, x, z);
}
