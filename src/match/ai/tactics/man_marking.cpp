/*
 * Runs one defender's marking job and works out where he stands. job_man_mark first tests whether
 * the job is over, sets it up on the first turn, then picks a point: an offset toward goal at a
 * throw-in, otherwise the general defence target overwritten by mark_player_target. That point
 * comes from compute_marking_point, which reads the man, the ball and the shared team lines, while
 * the smoothed distance and line weight are kept in the marker between calls. The job ends through
 * end_marking_job, which hands him another one. marker_conflict_test stands apart and only reads
 * state.
 */
#include "match/ai/tactics/man_marking.h"

#include <algorithm>
#include <cmath>

#include "match/actions/contest/ball_hunt.h"
#include "match/actions/shared/squared_distance.h"
#include "match/ai/tactics/defending_fields.h"
#include "match/ai/tactics/defending_jobs.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/target_setters.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/tactics/threat_markers.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/motion_geometry.h"

using namespace defending_fields;

namespace {

constexpr std::uint8_t kJobMarking = 39;
constexpr std::uint8_t kJobMarkingPause = 40;
constexpr float kLimitX = 12057.0f;
// The marking ability (word, bit) of the packed ability words.
constexpr int kAbilityMWord = 4, kAbilityMBit = 21;
constexpr float kWideZ = kBoxHalfWidth;

// Multiplying an x by this sign makes larger mean farther from the player's own goal, whichever
// side he is on. Comparisons of the form g * a > g * b below therefore read as a being upfield of
// b.
float sign_of(const MatchPlayer* p) { return (p->side & 1) == 0 ? 1.0f : -1.0f; }
float trunc_abs(float v) { return std::fabs(std::trunc(v)); }
bool valid_id(std::int32_t id) { return id >= 1 && id <= 22; }
bool open_way_of(int side) { return g_rule_event.open_lane[side & 1] != 0; }
std::uint8_t active_of(int side) { return g_active_player_pair[side & 1].active; }
std::int32_t marking_ability(const MatchPlayer* p) {
  return static_cast<std::int32_t>(rescale_percent(squad_ability(squad_player_of(*p), kAbilityMWord, kAbilityMBit), 20));
}

void blend_marker_line_x(MatchPlayer* m, const MatchPlayer& t, float& fx) {
  const int side = m->side & 1;
  const float g = sign_of(m);
  const float line = (static_cast<float>(g_team_positions.line_depth_x[side]) + g_team_positions.lines.offside_x[side]) / 2.0f;
  float c = std::trunc(line);
  // The weight stays 0 for a marker of role 10 or more whose man is not of class 3, so a line pull
  // he had before fades out.
  std::int32_t w = 0;
  if (threat_class_of(&t) == 3 || m->role < 10) {
    if (g * c < -kLimitX) c = -kLimitX * g;
    const auto f = static_cast<std::int32_t>(trunc_abs(fx - c));
    // Nearness to the line gives the weight: a gap of 3072 or more gives 50, 1536 gives 1536 / 48
    // + 50 = 82, and 0 gives 114. The cap at 100 comes last, so the zone cuts work on the uncapped
    // figure: 114 in zone 4 becomes 57.
    w = f < 3073 ? (3072 - f) / 48 + 50 : 50;
    switch (player_zone_code(m->id)) {
      case 3: w = static_cast<std::int32_t>(0.8f * static_cast<float>(w)); break;
      case 4: w /= 2; break;
      case 5: w = 0; break;
      default: break;
    }
    if ((open_way_of(t.side) || g_team_analysis.attack_alert != 0) && g * fx > g * c) w /= 4;
    w = std::min(w, 100);
  }
  // Easing from the stored weight keeps a new zone or a newly opened lane from making the marker
  // jump: going from 80 to a wanted 20 takes six calls.
  line_weight(m) = static_cast<std::int32_t>(step_toward(static_cast<float>(w), static_cast<float>(line_weight(m)), 10.0f));
  fx = blend_percent(fx, line_cap_applies(m) ? c : g_team_positions.lines.third_x[side], static_cast<float>(line_weight(m)));
}

// Later steps override earlier ones, so their order is part of the result: the man and the
// distance first, then the line pull, then the limits that the pull must not break. fx and fz are
// pure outputs; the values passed in are not read.
void compute_marking_point(const MatchPlayer& t, MatchPlayer* m, std::uint8_t zone, float& fx, float& fz) {
  const float g = sign_of(m);
  const std::uint8_t situation = get_game_state(1);
  const bool in_play = situation == kSituationOpenPlay;
  const float own_goal = -kGoalLineX * g;
  // 1.
  if (active_of(t.side) == t.id) {
    // The other side's active player is met on a point between him and the marker's own goal.
    // Returning here means that neither the marking distance nor the line pull applies to him.
    fx = blend_tenths(t.x, own_goal, 2);
    fz = t.z;
    return;
  }
  // 2.
  const float l = std::trunc(in_play && t.action_state == kActMoveToTarget ? t.target_x : t.x);
  const auto d = static_cast<float>(mark_distance(m));
  float x;
  // A man whose target lies nearer the marker's goal is marked mostly by where he is going,
  // otherwise mostly by where he is. With g = 1, d = 768 and the man at 4000, a run to 0 gives (0
  // + 4000) / 4 - 768 = 232, while a run to 8000 gives (28000 + 8000) / 8 - 768 = 3732.
  if (g * t.x > g * t.target_x || penalty_box_side_of_point(t.x, t.z) == static_cast<int>(sign_of(&t)))
    x = (3.0f * l + t.x) / 4.0f - g * d;
  else
    x = (7.0f * t.x + l) / 8.0f - g * d;
  // Phase 6 is the exception to goal-side marking: he stands 256 upfield of the man, and the
  // distance d drops out.
  if (m->job == kJobMarking && m->job_phase == 6) x = (7.0f * t.x + l) / 8.0f + 256.0f * g;
  if (std::fabs(std::trunc(x)) > kLimitX) x = std::copysign(kLimitX, x);
  float z;
  const float bz = g_ball.m.z;
  if (threat_class_of(&t) == 3) {
    // 3.
    if (holds_run_slot(&t)) {
      // The farther the man is from the ball across the pitch, the more the marker leans toward
      // the ball's side: 5120 apart gives 10 percent.
      z = blend_percent((t.target_z + t.z) / 2.0f, bz * 2.0f / 3.0f, trunc_abs(t.z - bz) / 512.0f);
    } else {
      z = in_play ? t.z : t.target_z;
      // Shades toward the middle by a sixteenth of the man's width: a man at z 3200 is marked from
      // 3000. A man more than 4364.5 across from the ball is shaded again, by an eighth of that
      // gap.
      z = step_toward(0.0f, z, trunc_abs(t.z) / 16.0f);
      const float h = trunc_abs(bz - z);
      if (h > 4364.5f) z = step_toward(0.0f, z, h / 8.0f);
      if (in_play) {
        // From zone 4 up this discards the shading above and takes 512 off the man on the ball's
        // side. The next test can replace it in turn, when the man is well outside the way the
        // marker faces.
        if (zone >= 4) z = t.z + (bz - t.z >= 0.0f ? 512.0f : -512.0f);
        if (angle_distance(m->bearings[player_slot(t.id)], m->facing) > 20480) z = (m->z + t.z) / 2.0f;
      }
      // The lead on the man's sideways speed is halved by the averaging on the next line, so it
      // counts as 16 frames of movement, not 32.
      z += 32.0f * t.vz;
      z = t.action_state == kActMoveToTarget ? (z + t.target_z) / 2.0f : (z + t.z) / 2.0f;
      if (trunc_abs(m->z) > 1576.0f && trunc_abs(m->z) < kWideZ && std::fabs(bz) < std::fabs(m->z)) z = blend_tenths(z, 0.0f, 1);
      if (zone == 4 && m->job == kJobMarking && m->job_phase == 6) z = blend_percent(z, -bz / 2.0f, 8);
    }
  } else {
    // 4.
    z = t.z + 32.0f * t.vz;
    if (holds_run_slot(&t)) {
      const float depth = g_team_positions.line_depth_x[m->side & 1];
      if (g * depth > g * x) x = depth;
      if (g * t.vx < 0.0f && g * (t.target_x - t.x) < 0.0f && g * x > g * t.target_x) x = blend_tenths(x, t.target_x, 3);
    } else if (g * t.x > g * t.target_x) {
      x = step_toward(t.target_x, t.x, 1024.0f) - 256.0f * g;
    } else {
      x = t.x - 256.0f * g;
    }
    z = blend_percent(z, 0.75f * bz, trunc_abs(t.z - bz) / 1024.0f + 5.0f);
    if (g * t.vx < 0.0f) x += static_cast<float>(frames_for_sim_rate(48)) * t.vx;
    // With the lane closed, such a man is not followed behind the line: the marker's x is held at
    // least 256 upfield of the offside line.
    if (!carrier_lane_clear() && !open_way_of(t.side)) {
      const float line = g_team_positions.lines.offside_x[m->side & 1];
      if (g * line + 256.0f > g * x) x = line + 256.0f * g;
    }
  }
  // 5.
  fx = x;
  fz = z;
  if (!in_play) {
    if (trunc_abs(fx) > kLimitX) fx = -kLimitX * g;
    return;
  }
  blend_marker_line_x(m, t, fx);
  // Comes after the line pull, which could otherwise draw the marker upfield of a man about to
  // receive. The line hold that follows may still move him up again.
  if ((open_way_of(t.side) || marked_player_receiving(m)) && g * t.x - 768.0f < g * fx) fx = t.x - 768.0f * g;
  if (!open_way_of(t.side) && zone <= 3) {
    const float line = g_team_positions.lines.offside_x[m->side & 1];
    if (g * fx < g * line) {
      // Marking tightness: no team sets it yet, the middle setting.
      const float c = 384.0f, b = 1536.0f;
      // A man already more than 384 behind the line is left there and the marker holds the line,
      // provided he is over 1536 from the ball. With g = 1, the line at -6000 and the man at
      // -6500, -6384 > -6500 holds and fx becomes -6000.
      if (g * line - c > g * t.x && trunc_abs(m->x - g_ball.m.x) > b) fx = line;
    }
  }
  const float j = trunc_abs(g_ball.m.x);
  // A ball deeper than the usual limit loosens it to halfway between the two: with the ball at
  // 12457 the marker may go as deep as 12257.
  if (j > kLimitX && trunc_abs(fx) > (j + kLimitX) / 2.0f) fx = -g * (j + kLimitX) / 2.0f;
  else if (j <= kLimitX && trunc_abs(fx) > kLimitX) fx = -kLimitX * g;
}

}  // namespace

bool marked_player_receiving(const MatchPlayer* m) {
  const std::int32_t man = marked_player_of(m);
  // A receiver byte of 0 means no receiver: a marker without a man is never
  // the one passed to.
  if (!valid_id(man)) return false;
  const int other = (m->side & 1) ^ 1;
  const std::uint8_t first = first_id_of_side(other);
  for (std::uint8_t id = first; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = player_by_id(id);
    const bool kicking = q.action_state == kActKickRun || q.action_state == kActKickRunOther || q.action_state == kActFirstTimePass;
    if (player_is_active(&q) && kicking && q.receiver == man) return true;
  }
  return false;
}

std::uint16_t marking_distance(const MatchPlayer* m) {
  const std::uint8_t situation = get_game_state(1);
  std::int32_t d = 768;
  // An ability of 60 gives 2 * (448 - 60) = 776, so better markers stand closer at a free kick.
  if (situation == kSituationFreeKick) d = 2 * (448 - marking_ability(m));
  else if (situation == kSituationThrowIn) d = 896;
  const float g = sign_of(m);
  // A marker upfield of the ball gets extra room, half his x gap to it. The own-box rule comes
  // afterwards and cuts the whole sum, for example 768 to 448.
  if ((situation == kSituationFreeKick || situation == kSituationThrowIn) && g * m->x > g * g_ball.m.x)
    d += static_cast<std::int32_t>(trunc_abs(g_ball.m.x - m->x)) / 2;
  if (in_own_box(m)) d = (d + 128) / 2;
  return static_cast<std::uint16_t>(d);
}

void mark_player_target(MatchPlayer* m, std::uint8_t target, float& x, float& z) {
  if (!valid_id(target)) return;
  const MatchPlayer& t = player_by_id(target);
  if (!player_is_active(&t)) return;
  // Averaging with the stored distance closes half the gap per call: entering the box, 768 goes to
  // 608, 528, 488 on its way to 448.
  mark_distance(m) = static_cast<std::uint16_t>((mark_distance(m) + marking_distance(m)) / 2);
  compute_marking_point(t, m, player_zone_code(m->id), x, z);
}

void end_marking_job(MatchPlayer* p, int check) {
  const float s = sign_of(p);
  float x = p->target_x, z = p->target_z;
  const std::uint8_t target = marking_target(p);
  const ActivePlayerPair& theirs = g_active_player_pair[(p->side & 1) ^ 1];
  // Keeping the old target would send him on upfield after a man he no longer marks. He takes his
  // second target point instead, or runs on for 11 scaled frames at his present velocity. The
  // opponents' active pair is exempt, so a marker closing on one of them keeps his course.
  if (check != 0 && s * x > s * p->x && target != theirs.active && target != theirs.second) {
    if (g_ball_play.out_of_possession[p->team & 1] == 0) {
      x = p->target2_x, z = p->target2_z;
    } else if (valid_id(target) && threat_class_of(&player_by_id(target)) != 3) {
      const auto k = static_cast<float>(scaled_frames(11));
      x = p->x + k * p->vx, z = p->z + k * p->vz;
    }
  }
  marking_target(p) = 0;
  std::uint8_t next = kJobMarkingPause;
  switch (get_game_state(1)) {
    case kSituationFreeKick: next = 2; break;
    case kSituationThrowIn: next = 3; break;
    case kSituationCorner: next = 1; break;
    case kSituationGoalKick: next = 4; break;
    default: break;
  }
  set_player_job(p, next);
  // Every slot is an ordinary one (no formation gives a slot duty yet): the
  // pause after the end by the role's line.
  job_hold(p) = static_cast<std::uint8_t>(scaled_frames(p->role <= 9 ? 1 : (p->role <= 23 ? 2 : 4)));
  set_target_position(p, x, z);
}

void job_man_mark(MatchPlayer* p) {
  const int side = p->side & 1;
  const std::uint8_t situation = get_game_state(1);
  const std::int32_t marked = marked_player_of(p);
  // 1.
  if (valid_id(marked) && g_ball.state != kBallSetPieceKick) {
    const MatchPlayer& mm = player_by_id(static_cast<std::uint8_t>(marked));
    // A cleared flag lets the end tests further down run. It is left alone only for a threatening
    // man who is his side's active player, or when there is no valid man or a set piece is being
    // kicked.
    if (!(active_of(side ^ 1) == marked && threat_class_of(&mm) != 0)) p->rethink_flags &= ~kRethinkMarkers;
  }
  // 2.
  if ((active_of(side) == p->id && situation == kSituationOpenPlay) || p->action_state == kActPostGuard) {
    end_marking_job(p, 1);
    return;
  }
  // 3, 4.
  if (p->job_phase == 0) {
    marking_saved_commands(p) = 0;
    marking_hold(p) = 0;
    line_weight(p) = std::min(marking_ability(p) / 2 + 40, 100);
    if (situation == kSituationThrowIn) {
      p->job_phase = 2;
      return;
    }
    switch (marking_reason_of(p)) {
      case 1: p->job_phase = 5; break;
      case 2: p->job_phase = 7; break;
      case 3: p->job_phase = 6; break;
      case 4: p->job_phase = 10; break;
      default: p->job_phase = 1; break;
    }
  }
  float x = 0.0f, z = 0.0f;
  if (p->job_phase == 2) {
    // 6.
    if (situation != kSituationThrowIn) {
      p->job_phase = 1;
      return;
    }
    const std::uint8_t c = marking_target(p);
    if (c == 0) {
      end_marking_job(p, 1);
      return;
    }
    marked_player(p) = c;
    const MatchPlayer& t = player_by_id(c);
    const std::uint16_t g = angle_to_point(t.x, t.z, sign_of(&t) * kGoalLineX, 0.0f);
    const auto rx = static_cast<float>(g_match_flow.restart_x);
    std::int32_t d = sign_of(p) * rx > 6160.6665f ? 640 : 384;
    d += t.speed / 8;
    x = t.x + static_cast<float>(dir_step_x(g, d));
    z = t.z + static_cast<float>(dir_step_z(g, d));
  } else {
    // 5, 7.
    if ((p->job_phase == 5 || p->job_phase == 10) && marking_reason_of(p) != 1 && marking_reason_of(p) != 4) p->job_phase = 1;
    const bool keep = p->job_phase == 5 || p->job_phase == 6 || p->job_phase == 7 || p->job_phase == 10;
    // Given the job without a marked man (the reason-4 hand-out leaves the
    // word as the last job left it), he has nobody to mark.
    if (!valid_id(marked_player_of(p))) {
      end_marking_job(p, 1);
      return;
    }
    const std::uint8_t c = marking_target(p);
    const std::int32_t current = marked_player_of(p);
    if (c != 0 && c != current) {
      // A change of man is held back while the present one is receiving a loose ball as his side's
      // active player. For reason 4 it also needs two outfield players within 2048.
      const bool keeper_ball = g_ball_play.ball_owner == 0 && current == active_of(side ^ 1) && valid_id(current) &&
                               player_by_id(static_cast<std::uint8_t>(current)).action_state == kActReceivePass;
      if (!keeper_ball &&
          (marking_reason_of(p) != 4 || count_outfield_near_point(p->team, 2048.0f, p->x, p->z) >= 2))
        marked_player(p) = c;
    }
    if ((p->rethink_flags & kRethinkMarkers) == 0) {
      const MatchPlayer& t = player_by_id(static_cast<std::uint8_t>(current));
      const std::uint8_t cls = threat_class_of(&t);
      // A man who cannot be marked now (inactive, or busy as his side's
      // ball winner or in a back-line job) frees his marker as a harmless
      // one does.
      if (c == 0 || marking_blocked(&t) || cls == 0 ||
          (cls == 1 && !keep && p->role <= 7 && situation == kSituationOpenPlay)) {
        end_marking_job(p, 1);
        return;
      }
    }
    // Fills x and z first, because mark_player_target leaves them untouched when the man is not
    // active.
    compute_defence_target(p, 0, x, z);
    mark_player_target(p, static_cast<std::uint8_t>(marked_player_of(p)), x, z);
  }
  // 8.
  if (situation == kSituationOpenPlay) set_target_position(p, x, z);
  else set_target_position_raw(p, x, z);
}

int marker_conflict_test(const MatchPlayer* e, std::uint8_t m) {
  if (!valid_id(m)) return 0;
  const float s = sign_of(e);
  const MatchPlayer& mm = player_by_id(m);
  const int side = e->side & 1;
  const float line = g_team_positions.lines.offside_x[side];
  const std::uint8_t first = first_id_of_side(side);
  // Starts one past the side's first id, so the goalkeeper is never counted as a rival marker.
  for (std::uint8_t id = static_cast<std::uint8_t>(first + 1); id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& t = player_by_id(id);
    if (id == e->id || !player_is_active(&t) || marking_target_of(&t) != m) continue;
    const bool t39 = t.job == kJobMarking;
    // 1.
    if (t39 && (t.job_phase == 5 || t.job_phase == 10)) {
      if (e->job != kJobMarking || (e->job_phase != 5 && e->job_phase != 10) || t.role < e->role) return 1;
    }
    // 2. (Every slot is an ordinary one.)
    const int limit = e->role <= 9 ? 10 : (e->role <= 14 ? 15 : (e->role <= 21 ? 22 : 256));
    if (t.role >= limit) continue;
    if (!t39) continue;
    // 3.
    if (s * mm.x < s * line && (t.job_phase == 5 || t.job_phase == 9 || t.job_phase == 10)) return 1;
    // The mate counts as being on the man when he is less than 1024 upfield of him and inside this
    // band, which widens with the candidate's own z: at 6000 it is 500 + 2048 = 2548. The
    // candidate then passes only if he is close as well, of the same line group, and strictly
    // nearer by target on both axes; a tie stays with the mate.
    const float band = trunc_abs(e->z) / 12.0f;
    if (s * t.x < s * mm.x + 1024.0f && trunc_abs(t.z - mm.z) < band + 2048.0f) {
      if (s * mm.x + 1024.0f <= s * e->x) return 1;
      if (trunc_abs(e->z - mm.z) >= band + 2048.0f) return 1;
      if (trunc_abs(e->target2_z - mm.z) >= trunc_abs(t.target2_z - mm.z)) return 1;
      if (trunc_abs(e->target2_x - mm.x) >= trunc_abs(t.target2_x - mm.x)) return 1;
      if ((e->role <= 9) != (t.role <= 9)) return 1;
      continue;
    }
    const auto line_t = static_cast<float>(player_position_line_ex(&t, 1));
    if (e->role > 9 && s * t.x < s * mm.x + 512.0f * line_t + 512.0f && trunc_abs(t.z - mm.z) < 512.0f * (line_t + 3.0f)) {
      if (t.role < 10 || s * t.x < s * e->x + 1024.0f) return 1;
    }
  }
  return 0;
}
