/*
 * Chooses a player's pressure mode, a number from 1 to 6 for how urgently he closes on his target
 * point, and answers whether he should dash there. Each of the three updates copies the stored
 * mode to m, lets rules move or replace it, and writes it back through clamp_mode.
 * update_pressure_mode first gathers the readings its rules share into a View, then runs the rule
 * of the player's job and after it the fitness rule. The dash tests only read the stored mode, so
 * a caller who wants them to reflect a new target must update the mode first.
 */
#include "match/ai/tactics/pressure_mode.h"

#include <cmath>
#include <cstdlib>

#include "match/actions/contest/ball_hunt.h"
#include "match/actions/shared/player_predicates.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/decision_schedule.h"
#include "match/ai/tactics/attacking_jobs.h"
#include "match/ai/tactics/defending_fields.h"
#include "match/ai/tactics/formation_targets.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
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

namespace df = decision_fields;

namespace {

// The product is an unsigned 32-bit value, so n must stay below 65536 or the square wraps.
constexpr std::uint32_t sq(std::uint32_t n) { return n * n; }
// 8729 squared as the single-precision value it is compared as.
constexpr std::uint32_t kTouchLineSq = 76195440u;
// Two thirds of the 8729 squared above: 8729 * 2 / 3 = 5819.33.
constexpr float kTwoThirdsTouchLine = 5819.33f;
constexpr float kDeepThirdX = 6732.5f;

// The speed above which a player counts as sprinting. It falls by 12 for each unit of speed_cap: a
// speed_cap of 50 gives 6400 - 600 = 5800.
std::int32_t sprint_cap(const MatchPlayer* p) { return 6400 - 12 * static_cast<std::int32_t>(p->speed_cap); }
bool team_out(int team) { return g_ball_play.out_of_possession[team & 1] != 0; }

// Moves m toward h by k; to h itself when nearer than k.
void step_to(int& m, int h, int k) {
  // A gap equal to k takes the second branch and still lands exactly on h, so a step does not
  // overshoot. From 2 toward 6 by 3, m becomes 5, and 6 on the next call.
  if (std::abs(m - h) < k) m = h;
  else m += h > m ? k : -k;
}

// What every rule reads of the player and his side.
struct View {
  const MatchPlayer* p;
  int side;
  float s;
  bool has_ball;
  // d2 is the squared distance to the target as the caller passed it, b2 the squared distance to
  // the ball. Both are compared with sq(n), which spares a square root.
  std::uint32_t d2, b2;
  // Turns a plain x along the player's side, so that a larger value lies further forward for
  // either side. pos, target and ball are already turned.
  float f(float x) const { return s * x; }
  float pos() const { return s * p->x; }
  float target() const { return s * p->target_x; }
  float ball() const { return s * g_ball.m.x; }
  // From here to projected_opp_back the readings are plain x. Wrap them in f before comparing them
  // with pos or target, or compare them with p->x by absolute difference.
  float own_back() const { return g_team_positions.lines.offside_x[side]; }
  float opp_back() const { return g_team_positions.lines.offside_x[side ^ 1]; }
  float own_mid() const { return g_team_positions.lines.mid_x[side]; }
  float own_front() const { return g_team_positions.lines.front_x[side]; }
  float projected_opp_back() const { return projected_offside_line(side ^ 1, 100); }
  float ball_gap_z() const { return std::fabs(p->z - g_ball.m.z); }
};

View view_of(const MatchPlayer* p, std::uint32_t d2) {
  // The side picks the lines and the sign, while possession is looked up by p->team, so the two
  // indices have to be kept apart.
  const int side = p->side & 1;
  return View{p, side, match_shorthands::side_sign(side), !team_out(p->team), d2, p->ball_dist_sq};
}

std::uint8_t in_play_ticks() { return g_computer_players.in_play_ticks; }

void rule_ball_support(const View& v, int& m) {  // job 8
  const MatchPlayer* p = v.p;
  if (v.target() < v.pos() - 2048.0f && m > 4) { --m; return; }
  if (v.target() < v.pos() && v.pos() < v.ball() && player_position_line_ex(p, 1) == 2 && m > 1) { m = 1; return; }
  const int line = player_position_line(p);
  if (m < 4) {
    const std::int32_t base = player_zone_code(p->id) == 4 && std::fabs(p->x) < kBoxLineX ? 2048 : 2816;
    const std::int32_t r = base - 512 * line;
    if (v.d2 > static_cast<std::uint32_t>(r * r)) { step_to(m, 4, 1); return; }
    if (v.pos() > v.f(v.projected_opp_back())) { ++m; return; }
  }
  const int level = team_attack_level(p->team);
  if (g_computer_players.play_ticks < play_watch_runs(6 * level + 16) && v.has_ball && v.pos() < v.target() - 2048.0f &&
      ((line == 1 && v.pos() > v.f(v.own_mid())) || line == 2))
    step_to(m, 5, 2);
  if (v.d2 < sq(1280)) {
    if (v.b2 > sq(12288)) { step_to(m, 2, 1); return; }
    step_to(m, v.b2 < sq(6144) ? 3 : 2, 1);
  }
  if (v.d2 < sq(2048) && m > 4) { --m; return; }
  if (std::fabs(p->x - g_ball.m.x) > kDeepThirdX && v.pos() < v.ball() && v.d2 < sq(2048) && m > 2) { --m; return; }
  if (in_play_ticks() < in_play_watch_runs(16) && std::fabs(p->x - v.own_back()) < 2048.0f) { step_to(m, 1, 1); return; }
  step_to(m, 4, 1);
}

void rule_flank_runs(const View& v, int& m) {  // jobs 9, 10, 11
  // A mode below 4 is lifted to 4 before anything else, and the distance bands only apply on a
  // later update. Beyond 2048 the goal is 6 with a clear carrier lane, else 5.
  if (v.ball_gap_z() < kTouchLineZ) {
    if (m < 4) m = 4;
    else if (v.d2 > sq(2048)) step_to(m, carrier_lane_clear() ? 6 : 5, 1);
    else if (v.d2 >= sq(1024)) step_to(m, 4, 1);
    else step_to(m, v.b2 < sq(4096) ? 3 : 2, 1);
    return;
  }
  step_to(m, v.d2 > sq(2048) ? 4 : 2, 1);
}

void rule_lane_run(const View& v, int& m) {  // job 13
  const MatchPlayer* p = v.p;
  // The jump to 6 is made in one update, not in steps. At 6 this test fails, so the last branch
  // can bring him down once he is within 1024 of the target and far from the ball.
  if (angle_distance(p->wanted_angle, p->move_angle) < 0x2000 && std::fabs(g_ball.m.x) > kDeepThirdX &&
      std::fabs(p->x) < kBoxLineX && m < 6)
    m = 6;
  else if (v.f(v.opp_back()) < v.pos() && m < 4) ++m;
  else if (v.pos() < v.target() && v.d2 > sq(1024) && m <= 3) step_to(m, 4, 2);
  else if (m > 2 && v.d2 < sq(1024) && v.b2 > sq(4096)) --m;
}

void rule_follow_group(const View& v, int& m) {  // jobs 16, 19, 21, 22, 23, 28 (and 15)
  const MatchPlayer* p = v.p;
  if (v.d2 < sq(2048) && v.target() < v.pos() && v.pos() < v.f(v.projected_opp_back()) && m > 4) { --m; return; }
  // He hurries only for a target ahead of him and more than 512 off. An empty circle of 2560 round
  // the target, or an open run or lane, sets the goal at 6.
  if (v.d2 > sq(512) && v.pos() < v.target()) {
    const int team = p->team & 1;
    if (count_outfield_near_point(team, 2560.0f, p->target_x, p->target_z) == 0) { step_to(m, 6, 2); return; }
    if (player_has_open_run_to_goal(p) || g_rule_event.open_lane[v.side] != 0) { step_to(m, 6, 2); return; }
    // Reached only when the wider circle held someone. An empty inner circle, or a target beyond
    // 4096, is then still worth a goal of 5.
    if (count_outfield_near_point(team, 2048.0f, p->target_x, p->target_z) == 0 || v.d2 > sq(4096)) {
      step_to(m, 5, 2);
      return;
    }
  }
  if (v.b2 < sq(3072) && v.d2 > sq(2048)) { step_to(m, 5, 2); return; }
  // He has arrived and stands still, so the mode settles low: toward 2 or 3 level with or ahead of
  // his own midfield line, toward 1 behind it.
  if (v.d2 < sq(1024) && p->speed == 0) {
    if (v.f(v.own_mid()) <= v.pos()) {
      // The front-line distance is taken in plain x, not along the side sign.
      step_to(m, v.b2 < sq(6144) || p->x - v.own_front() < 3072.0f ? 3 : 2, 1);
    } else {
      step_to(m, 1, 1);
    }
    return;
  }
  step_to(m, 4, 1);
}

void rule_run_in_behind(const View& v, int& m) {  // job 18
  const float flag = static_cast<float>(df::flag(v.p, df::kFlagU));
  const float opp = v.f(v.opp_back());
  // The flag widens both margins: a reading of 0 gives 32 and 256, a reading of 1 gives 160 and
  // 896. The inner margin can take the mode from 4 to 3, the outer one stops at 4.
  if (opp < v.pos() + 128.0f * flag + 32.0f && m >= 4) --m;
  else if (opp < v.pos() + 640.0f * flag + 256.0f && m > 4) --m;
  else if (v.d2 < sq(1024) && m > 4) --m;
  else if (v.d2 > sq(1536) && v.target() > v.pos() && m < 5) step_to(m, 5, 2);
  else if (m < 4) m = 4;
}

void rule_default(const View& v, int& m) {
  const MatchPlayer* p = v.p;
  // Also the fallback of job 32. The order counts: being past the opponents' back line is looked
  // at first, so a slow mode climbs there whatever the distance to the target.
  if (v.f(v.opp_back()) < v.pos() && m < 4) ++m;
  else if (side_ai(p).active_turned_away != 0) step_to(m, 4, 1);
  else if (v.d2 < sq(2048) && approach_motion_class(p) == 0) step_to(m, 1, 1);
  else if (p->speed_cap == 0 || v.d2 > sq(3072) - 1) step_to(m, 4, 2);
  else step_to(m, 2, 1);
}

void rule_back_line(const View& v, int& m) {  // job 43
  const MatchPlayer* p = v.p;
  // The deepest outfield player is kept out of the all-out goal below: however far his target is,
  // his goal is at most 4, while the others head for 6 beyond 2048.
  if (v.d2 <= sq(2048) || deepest_outfield_player(v.side) == p->id) {
    if (v.d2 >= sq(1024)) step_to(m, 4, 1);
    else step_to(m, v.b2 <= sq(6144) ? 3 : 2, 1);
    return;
  }
  step_to(m, 6, 2);
}

void rule_line_cover(const View& v, int& m) {  // jobs 51, 53
  // The calmer bands hold only while the carrier's lane is blocked and the alert is not 5.
  // Otherwise the goal is 5 or 6 in steps of 3, so a mode of 2 reaches 5 at once.
  if (!carrier_lane_clear() && g_team_analysis.attack_alert != 5) {
    if (v.d2 > sq(4096)) step_to(m, 5, 3);
    else if (v.d2 >= sq(2048) || v.ball() <= v.pos()) step_to(m, 4, 1);
    else step_to(m, v.ball_gap_z() <= 6144.0f ? 3 : 2, 1);
    return;
  }
  step_to(m, v.d2 <= sq(1024) ? 5 : 6, 3);
}

// Jobs 36, 40 and 42: the default defending jobs.
void rule_defending(const View& v, int& m) {
  const MatchPlayer* p = v.p;
  const int line = player_position_line(p);
  bool to_step_2 = false;
  if (v.has_ball) {
    if (p->role > 23) {
      if (m > 3) to_step_2 = true;
      else if (line == 2) { ++m; return; }
    }
    if (!to_step_2) {
      const std::int32_t r = 2816 - 512 * line;
      if (m < 4 && v.d2 > static_cast<std::uint32_t>(r * r)) { ++m; return; }
    }
  }
  const std::uint8_t cover = g_defending.marking.mark_cover[v.side];
  // Far from his target he speeds up one step per update. The first test stops at 4 and is shut
  // off by a cover of 2, the second can take him to 5.
  if (v.d2 > sq(3072)) {
    if (cover != 2 && v.target() < v.f(v.own_mid()) && m < 4) { ++m; return; }
    if ((v.target() < v.f(v.own_back()) + 2048.0f || p->role < 10) && m < 5) { ++m; return; }
  }
  if (m < 5) {
    const int cls = role_position_class(p->role);
    // Stays 0 for a class outside 1 to 12, who then has to be past the opponents' back line to
    // climb. A class 9 player climbs from 3072 short of it.
    float c = 0.0f;
    if (cls >= 1 && cls <= 6) c = 4096.0f;
    else if (cls == 7 || cls == 8) c = 3584.0f;
    else if (cls == 9) c = 3072.0f;
    else if (cls >= 10 && cls <= 12) c = 2048.0f;
    if (v.f(v.opp_back()) < v.pos() + c && m < 4) { ++m; return; }
  }
  if (cover == 0 && p->role < 17 && m < 4) { m = 4; return; }
  const int l = player_position_line_ex(p, 1);
  if (l == 0) {
    if (m < 4) m = 4;
  } else if (l == 2 && v.pos() > 0.0f && v.target() > v.ball() + 2560.0f) {
    step_to(m, 1, 2);
  } else if (p->role > 16 && v.d2 < sq(2048) && std::fabs(p->x - v.own_back()) > 2048.0f) {
    // The two values shift how far beyond the ball the target must lie before the mode drops. With
    // h 20 and r 60 that is 512 - 320 + 960 = 1152. A target within 1024 in x is enough by itself.
    const float h = static_cast<float>(p->speed_cap);
    const float r = static_cast<float>(rated_ability(p));
    if (v.target() > v.ball() + 2560.0f) {
      step_to(m, 1, 2);
    } else if ((std::fabs(p->x - p->target_x) < 1024.0f || v.target() > v.ball() + 512.0f - 16.0f * h + 16.0f * r) &&
               m > 3) {
      --m;
    } else if (v.pos() < v.target() || g_team_analysis.attack_alert == 0) {
      if (m > 2 && (v.ball_gap_z() > 4096.0f || v.b2 > sq(6144) || v.d2 < sq(1024))) --m;
    }
  }
  // Whatever the branches above did, a mode still above 4 loses one more here, so a 6 can fall to
  // 4 in a single update.
  if (m > 4) --m;
}

// Job 39: man-marking of job_target.
void rule_man_mark(const View& v, int& m) {
  const MatchPlayer* p = v.p;
  const std::int32_t id = defending_fields::marked_player_of(p);
  // The id indexes the player slots, so anything outside 1 to 22 counts as no marked man, and only
  // his own distance to the target decides.
  if (id < 1 || id > 22) {
    if (v.d2 > sq(1536) - 1 && (v.target() <= v.pos() || v.d2 > sq(3072) - 1)) step_to(m, 4, 1);
    else step_to(m, 2, 1);
    return;
  }
  const MatchPlayer& t = g_match_players.slots[id];
  const std::uint8_t cls = defending_fields::threat_class_of(&t);
  const float tpos = v.f(t.x);
  if (cls <= 1) {
    if (v.d2 < sq(512)) step_to(m, 3, 1);
    else step_to(m, v.d2 > sq(1536) - 1 || v.target() <= v.pos() ? 4 : 3, 1);
  } else if (cls == 2) {
    // Wide is cleared again when he is 3072 or more from his target, so a distant marker is
    // handled by the block for central play below.
    bool wide = v.ball_gap_z() > kTouchLineZ || std::fabs(t.z - g_ball.m.z) > kTouchLineZ;
    if (wide) {
      if (v.d2 < sq(1536)) step_to(m, 1, 1);
      else if (v.d2 <= sq(3072) - 1) step_to(m, 2, 1);
      else wide = false;
    }
    if (!wide) {
      // He is further forward than his man, who is therefore nearer the marker's own goal, so
      // catching up comes before the other tests.
      if (v.pos() > tpos) step_to(m, 5, 1);
      else if (v.ball_gap_z() > kTwoThirdsTouchLine || std::fabs(t.z - g_ball.m.z) > kTwoThirdsTouchLine) step_to(m, 3, 1);
      else if (v.d2 < sq(1536) && v.pos() < v.target()) step_to(m, 2, 1);
      else if (m <= 2) step_to(m, 3, 2);
      else if (m >= 5) --m;
      else if (m == 3 && v.d2 > sq(2560)) m = 4;
    }
  } else if (cls == 3) {
    // For class 3 the mode is mostly set outright instead of stepped, so the marker reacts within
    // one update.
    if (player_has_open_run_to_goal(&t) && v.d2 > sq(2048)) {
      if (m < 5) m = 5;
    } else if (v.d2 > sq(1024) && v.pos() > tpos) {
      m = 5;
    } else if (in_own_box(p) && t.speed < 4096 && v.d2 < sq(2048) && std::fabs(p->x - p->target_x) < 1536.0f) {
      m = 3;
    } else if (v.d2 > sq(2560)) {
      m = 5;
    } else if (!carrier_lane_clear() || v.d2 <= sq(1536)) {
      m = v.d2 < sq(1024) && angle_distance(p->facing, p->wanted_angle) < 0x4000 ? 3 : 4;
    } else if (m < 4) {
      m = 4;
    }
  }
  // Runs after the class branches, so one update can move the mode twice: a 4 set for a class 3
  // man falls to 3 when the marker is within 1536 and behind both man and target.
  if (v.d2 > sq(3072) && std::fabs(p->x - p->target_x) > 2048.0f && tpos < v.pos() + 512.0f && cls == 3)
    step_to(m, 5, 1);
  else if (v.d2 < sq(1536) && v.pos() < tpos && v.pos() < v.target())
    step_to(m, 3, 1);
}

void apply_job_rule(const View& v, int& m) {
  const MatchPlayer* p = v.p;
  // Cases that assign m forget the old mode, while those that call step_to or count up build on it
  // and need several updates to arrive.
  switch (p->job) {
    case 1: m = 4; return;
    case 2:
      if (p->action_state == kActWall) m = 1;
      else if (v.has_ball) m = v.pos() < v.ball() ? 1 : 4;
      else m = v.ball() < v.pos() ? 1 : 4;
      return;
    case 6: m = 1; return;
    case 7:
      if (p->job_phase == 3 || p->job_phase == 5) m = v.d2 >= sq(2048) ? 2 : 1;
      else if (v.d2 < sq(2048)) m = 2;
      else m = !v.has_ball && std::fabs(p->target_x - v.own_back()) < 4096.0f ? 5 : 4;
      return;
    case 8: rule_ball_support(v, m); return;
    case 9: case 10: case 11: rule_flank_runs(v, m); return;
    case 13: rule_lane_run(v, m); return;
    case 15:
      if (p->role <= 9 && !v.has_ball && v.d2 > sq(2048) && v.target() < v.pos() && m < 5) ++m;
      else rule_follow_group(v, m);
      return;
    case 16: case 19: case 21: case 22: case 23: case 28: rule_follow_group(v, m); return;
    case 17:
      if (v.d2 < sq(2048)) step_to(m, 2, 1);
      else if (v.d2 > sq(4096) - 1) step_to(m, 4, 1);
      else step_to(m, 3, 1);
      return;
    case 18: rule_run_in_behind(v, m); return;
    case 20:
      if (v.b2 > kTouchLineSq) m = v.d2 < sq(1024) ? 1 : (v.d2 < sq(2048) ? 2 : 4);
      else m = 4;
      return;
    case 30:
      // Within 2048 and no more than 256 short of the target neither branch applies, and the mode
      // is kept.
      if (v.d2 > sq(2048)) step_to(m, 5, 2);
      else if (v.pos() < v.target() - 256.0f) step_to(m, 4, 1);
      return;
    case 32:
      if (v.d2 > sq(4096) && m < 5) m = 5;
      else if (v.pos() < v.target() - 1024.0f && m < 4) ++m;
      else rule_default(v, m);
      return;
    case 33:
      if (v.d2 <= sq(1536)) step_to(m, 3, v.d2 < sq(1024) ? 2 : 1);
      else step_to(m, v.b2 < sq(4096) ? 6 : 5, 2);
      return;
    case 34:
      if (v.d2 > sq(1024)) m = p->job_phase == 5 ? 4 : 5;
      else m = 3;
      return;
    case 36: case 40: case 42: rule_defending(v, m); return;
    case 39: rule_man_mark(v, m); return;
    case 43: rule_back_line(v, m); return;
    case 44: if (m < 4) ++m; return;
    case 45: m = v.d2 > sq(3072) ? 5 : 4; return;
    case 46: {
      if (v.pos() <= 0.0f) { m = 1; return; }
      const float line = static_cast<float>(player_position_line(p));
      if (v.f(v.opp_back()) < v.pos() + 1536.0f - 768.0f * line) m = 4;
      else if (v.pos() + 2048.0f > v.f(v.opp_back())) m = 3;
      return;
    }
    case 47:
      if (v.d2 < sq(1536)) m = 4;
      else if (m < 5) ++m;
      return;
    case 48: {
      // The other side's active player is about to take a pass, so the goal is 6 in steps of 3.
      // The range test guards the slot index.
      const std::uint8_t a = g_active_player_pair[v.side ^ 1].active;
      if (a >= 1 && a <= 22 && g_match_players.slots[a].action_state == kActReceivePass) step_to(m, 6, 3);
      else rule_back_line(v, m);
      return;
    }
    case 50: if (m < 6) ++m; return;
    case 51: case 53: rule_line_cover(v, m); return;
    default: rule_default(v, m); return;
  }
}

// The close of every update: a tired or less able player comes down from a
// fast mode.
void lower_for_fitness(const View& v, int& m) {
  const MatchPlayer* p = v.p;
  const std::int32_t h = p->speed_cap;
  // The three tests run one after another on the same m, so a 6 can drop to 3 in one update.
  if (2 * h >= frames_for_sim_rate(20) && m > 5) --m;
  const std::int32_t r = rated_ability(p);
  // With both abilities at 60 the limit is 12 for the side with the ball and 24 for the side
  // without it, so a player in possession is slowed at a lower speed_cap.
  const std::int32_t limit = v.has_ball ? (r + df::rated(p, df::kAbilityK, 20)) / 10
                                        : (r + df::rated(p, df::kAbilityM, 20)) / 5;
  if (limit < h && m > 4) --m;
  if (r / 5 + 12 < h && v.d2 > sq(3072) && v.b2 > sq(4096) && m > 3) --m;
}

std::uint8_t clamp_mode(int m) { return static_cast<std::uint8_t>(m < 1 ? 1 : (m > 6 ? 6 : m)); }

// The distance rule of the restart setter.
int restart_distance_mode(std::uint32_t d2) { return d2 > sq(3072) ? 3 : (d2 > sq(2048) ? 2 : 1); }

}  // namespace

std::int32_t rated_ability(const MatchPlayer* p) {
  // No team sheet names a key player yet, so nobody gets the key player's 10.
  const std::int32_t r = df::rated(p, df::kAbilityN, 60);
  // The cap keeps r / 10 at 9 or less, so the basic limit of the dash tests, r / 10 + 16, is at
  // most 25.
  return r >= 100 ? 99 : r;
}

int approach_motion_class(const MatchPlayer* p) {
  if (p->action_state != kActMoveToTarget) return 1;
  switch (p->sub_state) {
    // In these two sub-states the speed decides: with a speed_cap of 50 the dividing line is 5800
    // / 3 = 1933, and a slower player gets 0.
    case 0: case 1: return p->speed >= sprint_cap(p) / 3 ? 1 : 0;
    case 4: case 5: case 6: case 12: case 13: case 19: case 20: case 27: case 28: case 29: case 40: return 0;
    case 7: case 8: return 2;
    default: return 1;
  }
}

void update_pressure_mode(MatchPlayer* p, std::uint32_t d2) {
  // This return comes before the random draw, so such a player takes no value from the match
  // stream. Moving the draw across it, or into the condition below, would shift the values later
  // callers get.
  if (marking_kind(p) != 0 || player_is_engaged(p)) return;
  const View v = view_of(p, d2);
  // The early-cycle rule: its draw is made on every update.
  const std::int32_t limit = in_play_watch_runs(match_random_below(8));
  // In this early window mode 1 is stored directly, and neither the job rule nor the fitness rule
  // runs.
  if (in_play_ticks() < limit && !play_midpoint_own_half(p)) {
    if (!v.has_ball || std::fabs(p->x - v.own_back()) < 4096.0f) {
      p->pressure_mode = 1;
      return;
    }
  }
  int m = p->pressure_mode;
  apply_job_rule(v, m);
  // Has to follow the job rule, which may have just raised the mode that this lowers.
  lower_for_fitness(v, m);
  p->pressure_mode = clamp_mode(m);
}

void restart_pressure_mode(MatchPlayer* p, std::uint32_t d2) {
  // Only a held mark blocks this update. Each case below assigns m, so the earlier mode has no
  // influence on the result.
  if (marking_kind(p) != 0) return;
  int m = p->pressure_mode;
  switch (p->job) {
    case 1:
      if (p->job_phase == 2) m = d2 > sq(2048) && std::fabs(p->x) < kBoxLineX ? 6 : 4;
      else m = d2 <= sq(4096) ? (d2 > sq(2048) ? 3 : 1) : 4;
      break;
    case 2:
      if (p->ai_task == 16) m = 3;
      else if (p->ai_task == 17 || d2 > sq(4096)) m = 4;
      else m = d2 > sq(2048) ? 2 : 1;
      break;
    case 3:
      if (d2 > sq(768) && p->speed != 0 && angle_distance(p->move_angle, p->goal_angle) < 0x2000) m = 5;
      else m = d2 > sq(4096) ? 4 : 1;
      break;
    // The same bands as the default case except at the far end: 3500 off gives 3 in both, but
    // beyond 4096 this job gets 5 instead of 4.
    case 4: m = d2 > sq(4096) ? 5 : restart_distance_mode(d2); break;
    case 39: {
      m = d2 < sq(768) ? 3 : 4;
      const std::uint8_t a = defending_fields::marking_target_of(p);
      if (a >= 1 && a <= 22) {
        const MatchPlayer& q = g_match_players.slots[a];
        const float s = match_shorthands::side_sign(p->side);
        // A marked man at a sprint in nearly the same direction calls for 5. Otherwise a close
        // marker keeps his 3 only if the man is no faster and the marker is not further forward
        // than him.
        if (q.speed > sprint_cap(p) && angle_distance(p->move_angle, q.move_angle) < 0x3000) m = 5;
        else if (!(q.speed <= p->speed && s * p->x <= s * q.x)) m = 4;
      }
      break;
    }
    default: m = d2 > sq(4096) ? 4 : restart_distance_mode(d2); break;
  }
  p->pressure_mode = clamp_mode(m);
}

void marking_pressure_mode(MatchPlayer* p, std::uint32_t d2) {
  int m = p->pressure_mode;
  // This also pulls a 5 or 6 back to 4 near the target. The open-run test has to come afterwards,
  // since it may set 6 inside the same 2048.
  if (d2 < sq(2048) || m < 4) m = 4;
  const float s = match_shorthands::side_sign(p->side);
  if (d2 > sq(512) && player_has_open_run_to_goal(p) && s * p->x < s * p->target_x) m = 6;
  p->pressure_mode = clamp_mode(m);
}

bool marking_dash_wanted(const MatchPlayer* p, std::uint32_t d2) {
  const int m = p->pressure_mode;
  // With an ability of 60 the limit is 6 + 16 = 22, and a speed_cap of 22 or more rules out the
  // dash even in mode 6.
  if (!(static_cast<std::int32_t>(p->speed_cap) < rated_ability(p) / 10 + 16 && m > 1)) return false;
  if (m == 6) return true;
  const std::uint8_t holder = g_ball_play.ball_owner;
  if (!is_player_id(holder)) return false;
  const MatchPlayer& h = player_by_id(holder);
  if (h.speed == 0 || in_play_ticks() < in_play_watch_runs(16)) return false;
  std::int32_t c = 3072;
  const std::uint16_t a = angle_to_point(p->x, p->z, p->target_x, p->target_z);
  const bool fast = p->speed > sprint_cap(p);
  if (fast && angle_distance(p->facing, a) > 0x4000) return false;
  const View v = view_of(p, d2);
  if (v.has_ball) {
    if (angle_distance(a, p->wanted_angle) > 0x4000) return false;
    if (angle_distance(h.facing, match_shorthands::bearing_to(&h, p->id)) < 0x2000) c = 1024;
  } else if (v.pos() < v.target()) {
    return false;
  }
  if (m != 5) return false;
  // A player already at a sprint keeps the dash until he is closer: 3072 becomes 2048 and 1024
  // becomes 682.
  if (fast) c = 2 * c / 3;
  return d2 > static_cast<std::uint32_t>(c * c);
}

bool run_mode_dash_wanted(const MatchPlayer* p, std::uint32_t d2) {
  return (p->pressure_mode == 5 && d2 > sq(1024)) || (p->pressure_mode == 6 && d2 > sq(256));
}

bool pressure_dash_wanted(const MatchPlayer* p, std::uint32_t d2) {
  const std::int32_t r = rated_ability(p);
  std::int32_t lim = r / 10 + 16;
  const std::uint8_t marked = defending_fields::marking_target_of(p);
  // Marking a class 3 man allows a speed_cap higher by 5: an ability of 60 gives 27 instead of 22.
  if (marked >= 1 && marked <= 22 && defending_fields::threat_class_of(&g_match_players.slots[marked]) == 3)
    lim = r / 10 + 21;
  if (!(static_cast<std::int32_t>(p->speed_cap) < lim && p->pressure_mode > 4)) return false;
  if (p->pressure_mode == 6) return true;
  if (in_play_ticks() < in_play_watch_runs(16)) return false;
  const std::uint16_t a = angle_to_point(p->x, p->z, p->target_x, p->target_z);
  const bool fast = p->speed > sprint_cap(p);
  if (fast && angle_distance(p->facing, a) > 0x4000) return false;
  const View v = view_of(p, d2);
  std::int32_t c = 0;
  if (v.has_ball) {
    if (v.target() < v.pos()) return false;
    const int line = player_position_line_ex(p, 0);
    c = line == 0 ? 4096 : (line == 1 ? 3072 : 2048);
  } else {
    const int line = player_position_line_ex(p, 1);
    c = line == 0 ? 2048 : (line == 1 ? 3072 : 4096);
    if (v.pos() < v.target()) return false;
  }
  // Whole-number division, so a rating below 20 gets no dash in mode 5. Mode 6 has already
  // returned.
  if (df::lineup_rating(p) / 10 <= 1) return false;
  if (fast) c = 2 * c / 3;
  return d2 > static_cast<std::uint32_t>(c * c);
}
