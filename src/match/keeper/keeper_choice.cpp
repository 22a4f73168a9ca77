// The keeper's interception choice, in its order:
//
//   hold        keeper_holds_position: the shoot-out, a driven keeper, a ball
//               off the pitch, and his reaction delay by the ball's state
//   high ball   probe the keeper at a jump height; a quick catch near him or
//               in the goal mouth; go when he gets there before the ball
//               drops to his reach; a corner ball; otherwise guard against
//               the challenger who meets the ball first
//   every ball  probe the keeper; leave the ball to a team-mate who is
//               better placed; race the threat to the ball (lost: intercept
//               or guard); won inside his catch area: smother, rush or
//               catch; a fast shot across him; the default meets the ball
//               or guards
//
// Frame counts: kf and f1 the keeper's frames to his meeting point, ft and
// fo the threat's and the team-mate's. A probe of a player reuses his ball
// view while it is valid; the keeper's own probe also sets the speed he
// needs (action parameter word 4).
#include "match/keeper/keeper_choice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/shared/ball_gates.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/shared/ball_views.h"
#include "match/core/action_codes.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_step.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/receive/receiver_moves.h"
#include "match/ai/tactics/pressing_pairs.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/active_player_pair.h"
#include "match/keeper/keeper_contacts.h"
#include "match/keeper/keeper_services.h"
#include "match/core/match_frame.h"
#include "match/core/pitch_zones.h"
#include "match/keeper/keeper_with_ball.h"
#include "match/keeper/keeper_positioning.h"
#include "match/motion/match_pad_records.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_random.h"
#include "match/actions/shared/squared_distance.h"

namespace {

using namespace keeper_fields;

constexpr std::uint8_t kLastPadController = 7;
constexpr std::uint32_t kWithinGoalSq = 13465u * 13465u;
constexpr float kBeyondGoalLineX = 13593.0f;
constexpr float kCornerBallX = 13721.0f;
constexpr float kDeepBoxX = 11929.0f;
constexpr float kQuickCatchX = 9497.0f;
constexpr float kGoalMouthX = 13081.0f;
constexpr std::uint16_t kDiveLandingMotion = 630;
// The kick code of a shot the keeper reacts to at once; no kick records its
// code yet, so it never matches.
constexpr int kNoKickCode = 0;
constexpr int kFirstTimeShotCode = 21;

std::int32_t fr_(std::int32_t n) { return fr(n); }
bool pad_driven(const MatchPlayer* k) { return k->controller_index <= kLastPadController; }
MatchPlayer* own_active(const MatchPlayer* k) { return player_if_any(active_player_of_side(k->side & 1)); }
MatchPlayer* opposing_active_of(const MatchPlayer* k) { return player_if_any(active_player_of_side((k->side ^ 1) & 1)); }
MatchPlayer& opposing_keeper(const MatchPlayer* k) { return player_by_id(first_id_of_side((k->side ^ 1) & 1)); }
int slot_of(const MatchPlayer* p) { return player_slot(p->id); }
std::int32_t pred_speed(int f) { return g_ball.prediction.speed[prediction_frame(f)]; }
std::int32_t pred_vspeed(int f) { return g_ball.prediction.vertical_speed[prediction_frame(f)]; }
std::int32_t ability_pct(const MatchPlayer* k) { return static_cast<std::int32_t>(rescale_percent(ability(k, 108, 7), 40)); }

void go(MatchPlayer* k) {
  keeper_mode(k) = 0;
  k->command_bits = kGoToTarget;
}
void set_work_point(float x, float z) {
  g_ball.sim.x = x;
  g_ball.sim.z = z;
}

struct Point {
  float x = 0.0f, z = 0.0f;
};
Point work_point() { return {g_ball.sim.x, g_ball.sim.z}; }

bool in_catch_box(const MatchPlayer* k, Point t) {
  const std::int32_t r = ability_pct(k);
  return s_of(k) * t.x < static_cast<float>(20 * r - 11289) && std::fabs(t.z) < static_cast<float>(2 * r + 2344);
}

// Probes a player's meeting point unless his view is valid. True when a new
// probe was made.
bool probe(MatchPlayer* p, const MatchPlayer* k, std::int32_t speed, int kind, std::int32_t step,
           std::int32_t height, bool force = false) {
  if (!force && load_player_ball_view(p, k)) return false;
  find_ball_meeting_frame(p, speed, kind, step, height);
  if (p == k || p->action_state == kActMoveToTarget) refresh_player_ball_view(p);
  return true;
}

// The keeper's own probe with the needed-speed bookkeeping.
void probe_keeper(MatchPlayer* k, std::int32_t speed, int kind, std::int32_t step, std::int32_t height,
                  bool force = false) {
  if (!probe(k, k, speed, kind, step, height, force)) return;
  std::int32_t frames = g_ball.target_frame;
  frames = frames > st(4) ? frames - st(4) : 1;
  const std::int32_t d = dist_int(k->x, k->z, g_ball.sim.x, g_ball.sim.z);
  needed_speed(k) = static_cast<std::int32_t>(static_cast<float>(d) * sim_rate_factor() / static_cast<float>(frames));
  if (d > 1024) needed_speed(k) = std::max(needed_speed(k), k->top_speed);
}

// The work point moves 256 back against the ball's direction, unless the
// ball at that frame falls no faster than it travels, is slow, or he is not
// near and looking along it.
void step_back_from_fast_ball(const MatchPlayer* k, int frame) {
  if (std::abs(pred_vspeed(frame)) <= std::abs(pred_speed(frame))) return;
  if (ball_speed() <= 6144) return;
  if (k->ball_dist >= 320 && gap(keeper_look_angle(k), ball_dir()) > 16) return;
  const std::uint16_t back = static_cast<std::uint16_t>(ball_dir() + 0x8000u);
  set_work_point(g_ball.sim.x + static_cast<float>(dir_step_x(back, 256)),
                 g_ball.sim.z + static_cast<float>(dir_step_z(back, 256)));
}

// Frames a player needs to cover d toward a point at a share of his top
// speed, after a start of f(18) frames at his run cap.
std::int32_t run_frames(const MatchPlayer* p, std::int32_t d, std::int32_t pct) {
  const float R = sim_rate_factor();
  const float cap = static_cast<float>(6400 - 12 * pace_penalty(p));
  const float speed = static_cast<float>(std::max(p->top_speed * pct / 100, 1));
  return static_cast<std::int32_t>((static_cast<float>(d) + static_cast<float>(fr_(18)) * cap / R - 160.0f) * R / speed);
}

struct HighBall {
  bool seen = false;     // the high-ball branch ran to its end
  bool keeper_first = false;  // kf < rf
};

// Step 2. True when the choice ends here.
bool high_ball_choice(MatchPlayer* k, MatchPlayer* o, HighBall& hb) {
  const float s = s_of(k);
  int kind, step;
  std::int32_t height;
  if (s * k->x > -kPenaltyAreaDepthX || (g_ball.state == kBallShot && keeper_shot_alert(k) && k->ball_dist < 6144)) {
    kind = 2;
    step = 256;
    height = reach_height(k, 648);
  } else {
    kind = 3;
    step = 128;
    const bool low = k->speed < pace_limit(k, 6272) && opponent_gap_to_ball_path(k, fr_(20) + fr_(18)) > 1048576u &&
                     ball_speed() > 10240 &&
                     (std::fabs(pred_x(fr_(30) + fr_(18))) < kDeepBoxX || std::fabs(k->x) < kDeepBoxX);
    height = reach_height(k, low ? 358 : 648);
  }
  const std::int32_t sp = k->top_speed * 9 / 10;
  const std::int64_t goal_sq = dist_sq(g_ball.m.x, g_ball.m.z, own_goal_x(k), 0.0f);
  if (gap(keeper_look_angle(k), ball_dir()) <= 32 && ball_speed() > sp &&
      goal_sq < static_cast<std::int64_t>(k->own_goal_dist_sq) - 25600)
    height = -384;
  probe_keeper(k, sp, kind, step, height);
  const Point T = work_point();
  const std::int32_t f1 = g_ball.target_frame;
  const bool near = in_catch_box(k, T);
  if (f1 >= fr_(224) - 1) {
    if (k->action_state == kActKeeperComeOut) k->command_bits = kGoToTarget;
    return true;
  }
  const std::uint32_t dT = dist_sq(k->x, k->z, T.x, T.z);
  // 6. Quick catch.
  if (g_ball.state != kBallShot && k->chase_timer == 0 && keeper_countdown(k) == 0 && claim_allowed_of(k) &&
      s * T.x < -kQuickCatchX && std::fabs(T.z) < 5032.0f &&
      (dT <= 512u * 512u || (s * T.x < -kGoalMouthX && std::fabs(T.z) < 963.0f))) {
    go(k);
    if (o && dT <= 256u * 256u && ball_free_frames() >= static_cast<float>(st(32)) &&
        k->ball_dist_sq < o->ball_dist_sq && k->ball_dist < 1024 &&
        (k->action_state == kActKeeperComeOut || k->action_state == kActKeeperPosition))
      make_way_for_keeper(k, o->id, 1);
    step_back_from_fast_ball(k, f1);
    return true;
  }
  // 7. The frame the ball drops to his reach, or the challenger's frames.
  std::int32_t rf = predict_ball_path(static_cast<float>(height), 0);
  set_pressing_pair_by_kind(&opposing_keeper(k), T.x, T.z, 1, 0);
  const float h = static_cast<float>(height);
  if (pred_y(fr_(8)) > h && (std::abs(pred_vspeed(fr_(8))) > 3008 || pred_vspeed(fr_(8)) > 0) && pred_y(fr_(7)) <= h) {
    if (const MatchPlayer* a = opposing_active_of(k)) rf = run_frames(a, dist_int(a->x, a->z, T.x, T.z), 85);
  }
  // 8. The keeper's frames.
  std::int32_t kf = std::max(0, run_frames(k, dist_int(k->x, k->z, T.x, T.z), 90));
  if (k->action_state != kActKeeperComeOut) kf += st(12) - fr_(ability_pct(k) / 10);
  const std::uint8_t dm = defensive_mode(k);
  if (dm == 2) kf -= st(8);
  else if (dm == 0 && s * T.x <= -12057.0f) kf += st(16);
  if (dm != 2 && rescale_percent(ability(k, 108, 21), 20) > 86 && ability_pct(k) < 80) kf += st(8);
  hb.keeper_first = kf < rf;
  // 9. He gets there before the ball drops to the challenger.
  if (claim_allowed_of(k) && near && kf <= rf) {
    go(k);
    set_work_point(T.x, T.z);
    g_keeper_step.keeper_action_flag = 1;
    step_back_from_fast_ball(k, rf);
    return true;
  }
  // 10. Corner ball.
  if (g_ball.state == kBallShot && keeper_shot_alert(k) && claim_allowed_of(k) &&
      (std::fabs(pred_x(st(0))) > kCornerBallX || k->ball_dist < 6144)) {
    if (dT <= 192u * 192u && gap(body_direction(k), keeper_look_angle(k)) >= 64) return true;
    go(k);
    set_work_point(T.x, T.z);
    const bool close = dT <= 320u * 320u && dist_sq(k->x, k->z, pred_x(st(16)), pred_z(st(16))) <= 512u * 512u;
    if (o) make_way_for_keeper(k, o->id, close ? 1 : 0);
    return true;
  }
  // 11. The challenger who meets the ball first.
  MatchPlayer* c = opposing_active_of(k);
  if (!c) {
    hb.seen = true;
    return false;
  }
  probe(c, k, c->top_speed, 0, 768, -704);
  std::int32_t fc = g_ball.target_frame;
  Point cp = work_point();
  const std::uint8_t pid = g_team_positions.pressing_pair[(k->side ^ 1) & 1][0];
  if (MatchPlayer* p = player_if_any(pid); p && p != c) {
    probe(p, k, p->top_speed, 0, 768, -704);
    const Point pp = work_point();
    if (dist_sq(g_ball.m.x, g_ball.m.z, pp.x, pp.z) < dist_sq(g_ball.m.x, g_ball.m.z, cp.x, cp.z)) {
      c = p;
      cp = pp;
      fc = g_ball.target_frame;
    }
  }
  Point w = cp;
  if (s * cp.x > -kGoalLineX && dist_sq(g_ball.m.x, g_ball.m.z, T.x, T.z) < dist_sq(g_ball.m.x, g_ball.m.z, cp.x, cp.z))
    w = T;
  set_work_point(w.x, w.z);
  g_keeper_step.ref_x[k->side & 1] = w.x;
  g_keeper_step.ref_z[k->side & 1] = w.z;
  // 12. The challenger is there first: guard against him.
  if (fc < f1 && s * w.x > -kGoalLineX) {
    const std::uint32_t dw = dist_sq(k->x, k->z, w.x, w.z);
    if (g_ball.sim.y < static_cast<float>(-reach_base(k) * 688 / 180) && dw > 768u * 768u) return true;
    k->wait_timer = static_cast<std::uint8_t>(st(2));
    const bool out = k->action_state == kActKeeperComeOut;
    const std::uint32_t D = out ? 2048u : 3072u;
    const std::uint32_t G = out ? 48u : 32u;
    if (dw <= D * D && k->own_goal_dist_sq < 1536u * 1536u) return true;
    if (!keeper_shot_alert(k) && gap(ball_dir(), body_direction(c)) > G) return true;
    keeper_guard_point(k, c);
    k->chase_timer = 0;
    k->wait_timer = 0;
    return true;
  }
  hb.seen = true;
  return false;
}

bool claim_race_catch(MatchPlayer* k, MatchPlayer* o, const MatchPlayer* threat, const Point& T, std::int32_t f1,
                      bool near, const Point& Tt, std::int32_t ft, std::int64_t Dt, std::int64_t D1, std::int64_t Bo,
                      std::int64_t BT, std::int32_t fo, std::int32_t height, const HighBall& hb) {
  const float s = s_of(k);
  const std::uint16_t look = keeper_look_angle(k);
  bool own_probe = false;
  // 11.1 Smother, rush or a catch at the hands' height.
  if (std::fabs(T.z) < kBoxHalfWidth && (keeper_countdown(k) != 0 || s * Tt.x < -kQuickCatchX)) {
    const std::int32_t e = static_cast<std::int32_t>(std::sqrt(static_cast<double>(Dt)) * sim_rate_factor() /
                                                     static_cast<float>(6656 - 12 * pace_penalty(k)));
    if (!keeper_shot_alert(k) && (D1 >= 25600 || gap(ball_dir(), look) <= 112) && !back_pass_to_keeper(k) &&
        (std::abs(ft - e) < st(8) || e >= ft + st(8))) {
      if (gap(look, ball_dir()) < 112 && needed_speed(k) > pace_limit(k, 5888) &&
          gap(ball_dir(), body_direction(k)) >= 96) {
        const Point w = work_point();
        const bool fast_at_meet = pred_speed(f1) > 3072 || (pred_speed(f1) >= 2048 && k->chase_timer != 0);
        if (fast_at_meet && pred_speed(ft) > 5120 && s * w.x < -kGoalLineX) {
          // Smother at the feet.
          k->chase_timer = static_cast<std::uint8_t>(st(16));
          go(k);
          keeper_countdown(k) = static_cast<std::uint32_t>(st(16));
          g_keeper_step.keeper_action_flag = 3;
          const std::uint16_t a = angle_to_point(w.x, w.z, k->x, k->z);
          set_work_point(w.x + static_cast<float>(dir_step_x(a, 640)), w.z + static_cast<float>(dir_step_z(a, 640)));
          locomotion_mode(k) = (D1 < 589824 || locomotion_mode(k) == 6) ? 6 : 8;
          approach_timer(k) = static_cast<std::uint8_t>(fr_(st(8)));
          return true;
        }
        if (s * Tt.x <= -kGoalLineX && pred_speed(ft) > 5120) {
          // Rush at the ball.
          k->chase_timer = static_cast<std::uint8_t>(st(4));
          go(k);
          keeper_countdown(k) = static_cast<std::uint32_t>(st(16));
          approach_timer(k) = static_cast<std::uint8_t>(fr_(st(8)));
          locomotion_mode(k) = (D1 > 1638399 && locomotion_mode(k) != 6) ? 2 : 6;
          return true;
        }
      }
      const std::int32_t h =
          (!claim_allowed_of(k) && !ball_claim_allowed(k, 0)) ? -256 : 64 + reach_height(k, 648);
      int kind = 0;
      if (s * g_ball.sim.x <= -9753.0f) {
        g_keeper_step.keeper_action_flag = 2;
        kind = (k->ball_dist < 2048 && dist_sq_to_opposing_active(k) > 9437184u && gap(look, ball_dir()) >= 96) ? 9 : 8;
      }
      find_ball_meeting_frame(k, k->top_speed * 95 / 100, kind, 64, h);
      own_probe = true;
      if (s * g_ball.sim.x < -kGoalLineX) {
        g_keeper_step.keeper_action_flag = 3;
        keeper_guard_point(k, threat);
        return true;
      }
    }
  }
  // 11.2 A team-mate meets the ball first and nearer it.
  if (ball_speed() > 2048 && k->ball_dist > 768 && Bo < BT && fo < f1) {
    const float hr = static_cast<float>(height);
    const bool drops_late = hb.seen && hb.keeper_first && pred_y(fr_(18) + fr_(16)) < hr &&
                            (pred_y(st(0)) < hr || g_ball.m.vertical_speed < 0.0f);
    if (!drops_late && (gap(ball_dir(), look) <= 64 || fo + st(2) < f1)) {
      keeper_intercept_or_guard(near, k, threat, f1, fo);
      return true;
    }
  }
  // 11.3 Go for it.
  go(k);
  if (keeper_countdown(k) == 0) keeper_countdown(k) = static_cast<std::uint32_t>(st(16));
  if (o && ball_free_frames() >= static_cast<float>(st(32)) &&
      (k->action_state == kActKeeperComeOut || k->action_state == kActKeeperPosition)) {
    const bool flag = k->ball_dist < 1024 && gap(k->ball_angle, ball_dir()) > 119 &&
                      (k->dist_sq[slot_of(threat)] > 4194304u || D1 < 147456);
    make_way_for_keeper(k, o->id, flag ? 1 : 0);
  }
  if (!own_probe) set_work_point(T.x, T.z);
  return true;
}

}  // namespace

bool keeper_holds_position(MatchPlayer* k) {
  const std::int32_t g = ability_grade(k);
  const std::int32_t v = ball_speed() / 8192;
  const float bff = ball_free_frames();
  auto before = [&](std::int32_t n) { return bff < static_cast<float>(fr_(n)); };
  if (get_game_state(1) == kSituationShootout) return true;
  if (k->ball_dist_sq > kWithinGoalSq || pad_driven(k)) return true;
  if (bff < static_cast<float>(st(1)) || std::fabs(pred_x(st(0))) > kBeyondGoalLineX) {
    keeper_mode(k) = 0;
    return true;
  }
  if (k->action_state != kActKeeperComeOut && ball_speed() > 12288 && std::fabs(g_ball.m.x) < 4096.0f &&
      gap(ball_dir(), keeper_look_angle(k)) <= 16) {
    keeper_mode(k) = 0;
    return true;
  }
  const std::uint8_t last = newest_toucher();
  auto state3 = [&]() {
    if (keeper_shot_alert(k) && kNoKickCode == kFirstTimeShotCode && !before(v - g + 18)) return false;
    if (k->ball_dist < 3072) return false;
    if (k->ball_dist > 3072 && before(v - g + 20)) return true;
    if (!before(44 - g)) return false;
    return !(gap(k->ball_angle, ball_dir()) > 96 || ready_to_react_to_ball(k));
  };
  switch (g_ball.state) {
    case 1:
      if (own_side_touched_last(k) && k->ball_dist > 5120) return true;
      return bff < static_cast<float>(fr_(16 - g) -
                                      fr_(static_cast<std::int32_t>(gap(ball_dir(), body_direction(k) + 0x8000u)) / 16));
    case 2:
      if (last == k->id || gap(ball_dir(), body_direction(k)) < 32) return true;
      return state3();
    case 3: return state3();
    case 4: return before(v - g + 18);
    case 5: case 9: case 10: return false;
    case 6: return k->ball_dist >= 512;
    case 7: case 12: return true;
    case 8: return last == k->id;
    case 11:
      if (last == k->id) return false;
      return before(28 - g);
    default: return false;
  }
}

bool ball_high_for_keeper(const MatchPlayer* k) {
  const float h0 = pred_y(0);
  if (const MatchPlayer* o2 = opposing_active_of(k)) {
    if (h0 < -128.0f && gap(o2->ball_angle, ball_dir()) >= 72 && o2->ball_dist_sq < 589824u) return true;
  }
  return h0 <= -480.0f || std::fabs(g_ball.m.vertical_speed) >= 9024.0f;
}

bool keeper_wins_race(std::int32_t kf, std::int32_t of, float x, bool near, const MatchPlayer* k,
                      const MatchPlayer* c) {
  const bool out = k->action_state == kActKeeperComeOut;
  if (k->loose_ball_word != 0 && out) return true;  // keeper countdown
  if (k->chase_timer != 0) return false;
  if (kf < 16 || ball_speed() < 8192) return of > kf;
  if (s_of(k) * x > -kGoalLineX && of + 8 < kf) return false;
  if (!near && gap(k->ball_angle, ball_dir()) <= 96 &&
      dist_sq(c->x, c->z, pred_x(st(8)), pred_z(st(8))) <= 640u * 640u)
    return false;
  if (of > kf + 8) return true;
  if (out) return true;
  return motion_of(k) == kDiveLandingMotion;
}

void keeper_intercept_or_guard(bool near, MatchPlayer* k, const MatchPlayer* t, std::int32_t kf, std::int32_t tf) {
  const float s = s_of(k);
  // 1. A keeper who reads the game sweeps behind his line.
  if (near && ability_pct(k) >= 95) {
    keeper_drill_hook(k);
    const float line = team_lines_of_side(k->side & 1).offside_line_x;
    if (s * pred_x(st(20)) < s * line) {
      const std::uint16_t to_goal = angle_to_point(g_ball.sim.x, g_ball.sim.z, own_goal_x(k), 0.0f);
      if (gap(to_goal, body_direction(k)) >= 88) {
        keeper_mode(k) = 1;
        k->command_bits = kGoToTarget;
        return;
      }
    }
  }
  // 2. A high work point out of reach.
  if (g_ball.target_height < -384 && dist_sq(k->x, k->z, g_ball.sim.x, g_ball.sim.z) >= 768u * 768u) return;
  // 3.
  const std::uint32_t g = gap(t->bearings[slot_of(k)], k->own_goal_angle);
  // 4.
  if (g_ball.state != kBallDeflected && kf > tf) {
    if (own_side_touched_last(k)) return;
    if (kf > tf + st(8) && tf < st(16)) return;
  }
  // 5.
  if (g >= 24) return;
  const bool placed = k->action_state == kActKeeperPosition || k->action_state == kActKeeperComeOut;
  if (g >= 16 && !placed && k->speed < 2048) return;
  // 6.
  const std::uint32_t far = g_team_analysis.no_cover_flag[k->side & 1] == 0 ? 2048u : 4608u;
  if (k->action_state == kActKeeperPosition && !keeper_shot_alert(k) && gap(t->facing, ball_dir()) >= 32 &&
      k->ball_dist > far && g >= 8)
    return;
  // 7.
  keeper_guard_point(k, t);
}

void keeper_loose_ball_choice(MatchPlayer* k) {
  const float s = s_of(k);
  // 1.
  if (keeper_holds_position(k)) {
    k->command_bits = 0;
    return;
  }
  MatchPlayer* o = own_active(k);
  if (o == k) o = nullptr;
  // 2. A high ball.
  HighBall hb;
  if (ball_high_for_keeper(k) && high_ball_choice(k, o, hb)) return;
  // 3.1 Reach height and kind.
  int kind;
  std::int32_t height;
  if (s * k->x > -kPenaltyAreaDepthX || (g_ball.state == kBallShot && keeper_shot_alert(k))) {
    kind = 2;
    height = reach_height(k, 544);
  } else if (k->speed < pace_limit(k, 6272) && opponent_gap_to_ball_path(k, fr_(20) + fr_(18)) > 1048576u &&
             ball_speed() < 16384 &&
             (std::fabs(pred_x(fr_(30) + fr_(18))) < kDeepBoxX || std::fabs(k->x) < kDeepBoxX)) {
    kind = 3;
    height = reach_height(k, 358);
  } else {
    kind = 3;
    height = g_ball.m.vertical_speed <= 0.0f ? reach_height(k, 648) - 48 : reach_height(k, 648);
  }
  if (g_ball.state == kBallOutOfPlay && gap(ball_dir(), body_direction(k)) <= 64) k->chase_timer = 0;
  // 3.2 Step and speed.
  std::int32_t step = claim_allowed_of(k) ? turn_rate_for_angle_gap(k, gap(k->move_angle, ball_dir())) : 64;
  std::int32_t speed;
  if (k->action_state == kActKeeperLanding || k->action_state == kActKeeperStance) {
    speed = pace_limit(k, 5888);
    step = 32;
  } else if (gap(keeper_look_angle(k), k->move_angle) <= 32 && k->speed > pace_limit(k, 4352)) {
    speed = k->top_speed * 95 / 100;
  } else {
    speed = k->speed;
  }
  // 3.3 His meeting point.
  const bool force = k->ball_dist < 384 || (needed_speed(k) < 4096 && k->ball_dist < 1024);
  probe_keeper(k, speed, kind, step, height, force);
  const Point T = work_point();
  const std::int32_t f1 = g_ball.target_frame;
  const bool near = in_catch_box(k, T);
  set_pressing_pair_by_kind(&opposing_keeper(k), T.x, T.z, 1, 0);
  // 3.4
  std::int64_t D1 = dist_sq(k->x, k->z, T.x, T.z);
  const std::int64_t BT = dist_sq(g_ball.m.x, g_ball.m.z, T.x, T.z);
  if (k->ball_dist < 256 || (near && keeper_shot_alert(k) && g_ball.state == kBallShot)) {
    go(k);
    return;
  }
  // 3.5 No meeting point within the path.
  if (f1 >= fr_(224)) {
    if (k->action_state == kActKeeperComeOut) {
      go(k);
      set_work_point(static_cast<float>(kept_x(k)), static_cast<float>(kept_z(k)));
    }
    return;
  }
  // 3.6 His side's active player.
  std::int64_t Do = INT64_MAX, Bo = INT64_MAX;
  std::int32_t fo = 255;
  Point op;
  if (o) {
    probe(o, k, o->top_speed, 0, 96, -384);
    op = work_point();
    Do = dist_sq(o->x, o->z, op.x, op.z);
    fo = g_ball.target_frame;
    Bo = dist_sq(g_ball.m.x, g_ball.m.z, op.x, op.z);
  }
  // 3.7 The threat.
  if (g_ball.arrival_frames <= 1)
    set_pressing_pair_by_kind(&opposing_keeper(k), pred_x(st(10)), pred_z(st(10)), 1, 0);
  else
    set_pressing_pair_by_kind(&opposing_keeper(k), static_cast<float>(g_pass_aim_point.aim_point_x),
                              static_cast<float>(g_pass_aim_point.aim_point_z), 1, 0);
  const MatchPlayer* threat = pick_keeper_threat(g_team_positions.pressing_pair[(k->side ^ 1) & 1][0], k);
  const std::uint16_t bs = g_ball.state;
  if ((bs == 2 || bs == 3 || bs == 4 || bs == 8) && ball_free_frames() <= static_cast<float>(fr_(48))) {
    if (MatchPlayer* a = opposing_active_of(k)) threat = a;
  }
  const bool out = k->action_state == kActKeeperComeOut;
  const bool no_cover = g_team_analysis.no_cover_flag[k->side & 1] != 0;
  // 3.8 A team-mate better placed.
  if (o && o->action_state != kActEaseOff && o->action_state != kActContactReaction &&
      gap(o->facing, angle_to_point(o->x, o->z, op.x, op.z)) <= 32 && D1 > Do + (out ? 0 : 262144) && !no_cover) {
    const std::uint32_t g = gap(threat->bearings[slot_of(k)], k->own_goal_angle);
    switch (k->action_state) {
      case kActDown:
        if (k->role == kKeeperRole) keeper_guard_point(k, threat);
        break;
      case kActKeeperSpring: case kActKeeperLanding:
        keeper_guard_point(k, threat);
        break;
      case kActKeeperComeOut:
        if (k->own_goal_dist_sq < 9437184u && g <= 4 && k->chase_timer != 0) {
          go(k);
          g_keeper_step.keeper_action_flag = 3;
          locomotion_mode(k) = (D1 < 589824 || locomotion_mode(k) == 6) ? 6 : 8;
          approach_timer(k) = static_cast<std::uint8_t>(fr_(st(8)));
        } else {
          keeper_guard_point(k, threat);
        }
        break;
      default:
        break;
    }
    return;
  }
  // 3.9 The threat's meeting point.
  probe(const_cast<MatchPlayer*>(threat), k, threat->top_speed, 0, 256, -704);
  const Point Tt = work_point();
  const std::int32_t ft = g_ball.target_frame;
  g_keeper_step.ref_x[k->side & 1] = Tt.x;
  g_keeper_step.ref_z[k->side & 1] = Tt.z;
  std::int64_t Dt = dist_sq(threat->x, threat->z, Tt.x, Tt.z);
  const std::int64_t r = ability_pct(k);
  if (r >= 50) Dt += 8 * (r - 50) * (r - 50);
  else if (!out) D1 += 8 * (50 - r) * (50 - r);
  if (out) Dt += 65536;
  if (newest_toucher() == k->id) Dt += 262144;
  if (!out && !near) D1 += 1048576;
  // 3.10 The race.
  if (!keeper_wins_race(f1, ft, Tt.x, near, k, threat)) {
    keeper_intercept_or_guard(near, k, threat, f1, fo);
    return;
  }
  // 3.11 He wins it inside his area.
  if (ball_claim_allowed(k, 0) && s * T.x < -5145.0f &&
      claim_race_catch(k, o, threat, T, f1, near, Tt, ft, Dt, D1, Bo, BT, fo, height, hb))
    return;
  // 3.12 A fast shot across him.
  if (!own_side_touched_last(k) && ball_speed() >= 8704 && !back_pass_to_keeper(k) && !keeper_shot_alert(k) &&
      s * g_ball.sim.x <= -kGoalLineX) {
    const bool across = gap(keeper_look_angle(k), ball_dir()) > 56 && std::fabs(T.z) <= 3880.0f;
    if (!across && (dist_sq(k->x, k->z, T.x, T.z) > 2048u * 2048u || s * pred_x(st(10)) < -13337.0f)) {
      k->chase_timer = static_cast<std::uint8_t>(st(16));
      return;
    }
  }
  // 3.13 Default.
  keeper_mode(k) = 0;
  if (near && (!own_side_touched_last(k) || claim_allowed_of(k))) {
    set_work_point(T.x, T.z);
    g_keeper_step.keeper_action_flag = 0;
  } else {
    const bool mate_free = o && o->action_state != kActEaseOff && o->action_state != kActContactReaction;
    if ((Dt > Do && mate_free) || k->ball_dist > 5120) {
      if (own_side_touched_last(k)) k->chase_timer = static_cast<std::uint8_t>(st(16));
      if (Dt > Do && mate_free) needed_speed(k) = pace_limit(k, 4352);
      keeper_guard_point(k, threat);
      return;
    }
    g_keeper_step.keeper_action_flag = 1;
    probe_keeper(k, k->top_speed * 9 / 10, 0, 64, -320);
  }
  if (o) make_way_for_keeper(k, o->id, 0);
  k->command_bits = kGoToTarget;
}

namespace {

// keeper_target_point: the pad keeper's point and its clamp; the turn limits
// of the line from the goal (loose ball, a ball in play, a held one); the
// line 128 in front of his goal line and the angle origin behind it; the
// mouth's half-width; the ball's reach toward him in a shot's drop.
constexpr std::int32_t kPadLead = 1024;
constexpr float kPadClampBeyondX = kGoalLineX, kPadClampX = kGoalLineX - 32.0f;
constexpr float kPadClampBeyondZ = kTouchLineZ, kPadClampZ = kTouchLineZ - 32.0f;
constexpr std::uint32_t kTurnLimit = 0x3400, kTurnLimitWide = 0x3c00;
constexpr float kTargetBaseX = -13337.0f, kAngleOriginX = -13401.0f;
constexpr float kMouthHalfWidth = 939.0f;
constexpr float kShotDropHeight = -640.0f;
constexpr float kOnLineDepth = 640.0f;
// The target never lies behind this line (side-signed x).
constexpr float kTargetDepthX = -13385.0f;
// The keeper holds his spot during his reaction delay: inside his area, to
// an opponent's touch, within 1024 of the ball or early after the touch.
constexpr float kHoldAreaX = -kBoxLineX;
constexpr std::uint32_t kHoldNearBall = 1024;
constexpr std::uint32_t kTargetBallFar = 6144, kTargetOpponentFar = 4096;

std::uint32_t sq_u(std::uint32_t v) { return v * v; }
float fx(std::int32_t v) { return static_cast<float>(v); }
std::uint32_t dist_between(const MatchPlayer* a, const MatchPlayer* b) {
  return static_cast<std::uint32_t>(distance_of_squared(squared_distance(a->x, a->z, b->x, b->z)));
}
bool out_of_possession(const MatchPlayer* p) { return g_ball_play.out_of_possession[p->team & 1] != 0; }
// The keeper's reaction delay after a touch, in frames of this rate.
std::int32_t reaction_delay(const MatchPlayer* p) {
  const int grade = ability_grade(p);
  const std::int32_t v = ball_speed() / 8192;
  std::int32_t n = v - grade + 20;
  switch (g_ball.state) {
    case kBallPassedIntoBox: n = 6 - grade; break;
    case kBallShot: n = v - grade + 18; break;
    case kBallDeflected: n = 28 - grade; break;
    default: break;
  }
  return fr(n);
}
// The snap of a held ball's target onto a 64 by 256 grid, so the keeper
// does not creep while his side has it.
float snap(float v, std::int32_t half) {
  const auto t = static_cast<std::int32_t>(v) + half;
  return fx(t - t % (2 * half));
}

}  // namespace

bool keeper_holds_spot(const MatchPlayer* p) {
  const std::uint8_t situation = get_game_state(1);
  const bool live = situation == kSituationOpenPlay || situation == kSituationOffside || situation == kSituationShootout;
  if (!live || p->action_state != kActKeeperPosition) return true;
  const float since = ball_free_frames();
  return side_sign_of(p) * p->x < kHoldAreaX && other_side_touched_last(p) &&
         (p->ball_dist > kHoldNearBall || since < fx(st(12))) && since < fx(reaction_delay(p)) &&
         !someone_in_possession();
}

void keep_target_in_front_of_line(const MatchPlayer* p, KeeperTarget& t) {
  const float s = side_sign_of(p);
  if (s * t.x < kTargetDepthX) t.x = kTargetDepthX * s;
}

KeeperTarget keeper_target_point(MatchPlayer* p, std::int32_t d, bool hold) {
  const float s = side_sign_of(p);
  // A pad keeper goes where his pad points, or on as he moves.
  if (!is_ball_owner(p) && p->control_kind == 0 && keeper_pad_driven(p)) {
    KeeperTarget t{};
    if (g_match_pads.current_direction == 0) {
      const float ahead = fx(st(2));
      t = {p->x + p->vx * ahead, p->z + p->vz * ahead};
    } else {
      const std::uint16_t a = pad_direction(p);
      t = {p->x + fx(dir_step_x(a, kPadLead)), p->z + fx(dir_step_z(a, kPadLead))};
    }
    if (std::fabs(t.x) > kPadClampBeyondX) t.x = std::copysign(kPadClampX, t.x);
    if (std::fabs(t.z) > kPadClampBeyondZ) t.z = std::copysign(kPadClampZ, t.z);
    return t;
  }
  if (hold) return {fx(kept_x(p)), fx(kept_z(p))};
  const int other = (p->side & 1) ^ 1;
  set_pressing_pair_near_ball(other, 0);
  MatchPlayer* q = earliest_opponent_to_ball(pick_keeper_threat(g_team_positions.pressing_pair[other][0], p), p);
  const bool owned = someone_in_possession();
  const bool theirs = other_side_touched_last(p);
  // Where the danger is: the opponent who gets to the ball first, the ball
  // itself, or where a shot drops to his reach.
  KeeperTarget t{};
  std::uint32_t limit = kTurnLimit;
  const bool quiet = !(own_side_touched_last(p) && q->ball_dist > kHoldNearBall) && !owned &&
                     g_ball_play.landing_point_x != kNoPoint && p->ball_dist <= kTargetBallFar &&
                     dist_between(p, q) < kTargetOpponentFar;
  if (quiet) {
    if (g_ball.state == kBallShot) {
      const int f = predict_ball_path(kShotDropHeight, 0);
      t = {pred_x(f), pred_z(f)};
    } else {
      t = {q->x, std::fabs(std::trunc(q->z)) < kMouthHalfWidth ? 0.0f : q->z};
    }
  } else {
    limit = kTurnLimitWide;
    if ((!owned || out_of_possession(p)) && keeper_shot_alert_of(p) == 0 && q->ball_dist > kHoldNearBall)
      t = {q->x, q->z};
    else
      t = {pred_x(st(4)), pred_z(st(4))};
  }
  keep_target_in_front_of_line(p, t);
  const auto ang = static_cast<std::uint16_t>(
      turn_angle_toward(angle_to_point(kAngleOriginX * s, 0.0f, t.x, t.z), guard_angle(p), limit));
  const float base = kTargetBaseX * s;
  const std::uint32_t dq = dist_between(p, q);
  const auto B = static_cast<std::int32_t>(distance_of_squared(q->goal_dist_sq));
  const bool on_line = std::fabs(p->z) <= kMouthHalfWidth && std::fabs(p->x - own_goal_x(p)) <= kOnLineDepth;
  const std::uint32_t gq = gap(angle_to_point(q->x, q->z, p->x, p->z), p->own_goal_angle);
  auto along = [&](std::int32_t dx, std::int32_t dz) {
    t = {base + fx(dir_step_x(ang, dx)), fx(dir_step_z(ang, dz))};
  };
  if (((theirs && dq < 3072) || (d < 2048 && on_line)) && (theirs || dq < 4096)) {
    // An attacker close by: he stays near his line, across it more than out.
    if (p->ball_dist < 4096 || (!owned && theirs)) along(d / 8, d / 2);
    else along(d / 3, d);
  } else if ((dq < 5120 || gq > 47) && (out_of_possession(p) || g_ball.state == kBallDeflected) &&
             p->own_goal_dist_sq <= sq_u(3072) && gq > 3) {
    // An attacker coming at him: out to meet him short of where he runs.
    const std::uint16_t qb = angle_to_point(q->x, q->z, p->x, p->z);
    const std::int32_t k = dir_step_x(static_cast<std::uint16_t>(qb - q->goal_angle),
                                      distance_of_squared(squared_distance(p->x, p->z, q->x, q->z)));
    const std::int32_t e = B - 512 < k ? 512 : std::max((B - k) * 95 / 100, 512);
    along(e, e);
  } else {
    const std::int32_t e = owned ? d / 2 : d * 8 / 10;
    along(e, e);
  }
  if (owned) {
    if (out_of_possession(p) && gq < 13) {
      const auto e = static_cast<std::int32_t>(
          distance_of_squared(squared_distance(p->x, p->z, base, 0.0f)) * 70 / 100);
      if (squared_distance(t.x, t.z, base, 0.0f) < sq_u(static_cast<std::uint32_t>(e))) along(e, e);
    }
    if (own_side_touched_last(p)) t = {snap(t.x, 32), snap(t.z, 128)};
  }
  return t;
}

// The frame-table entry of the computer's positioning period.
constexpr int kPositioningPeriodEntry = 22;

bool keeper_advanced_point_due(const MatchPlayer* p) {
  // His slot: one frame in each period of the computer's positioning pass.
  const auto period = static_cast<std::uint32_t>(std::max(st(kPositioningPeriodEntry), 1));
  return play_midpoint_opp_half(p) && p->id % period == g_match_frame.frame_counter % period;
}
