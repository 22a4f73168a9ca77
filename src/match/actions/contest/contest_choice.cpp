// The commitment choice of state 22. The steps, in order (each return ends
// the choice; "the hunt" is action state 15, sub-state 0, and returns 1):
//   1  the state-13 start, the block of the other side's play
//   2  a presser (challenge mode 1, chase timer running) hands over when the
//      active pair no longer has him; a good reader keeps pressing
//   3  a controller's ball action, or the hunt button
//   4  the active-pair hand-over on a loose ball
//   5  not while he looks away from the ball or his chase timer runs
//   6  the early challenge of a fresh contest
//   7-9  tackle eagerness; no challenge when he is first to the ball; the
//      challenge with little cover behind him
//   11 the hunt when the ball runs away from his marking
//   12 the tight mark once the contest has lasted
//   13-19 by commitment mode (from the match level): the hunt near his goal,
//      else the challenge
//
// The hunt radius of mode 2 grows with the side's back-line percentage (its
// back-line setting at the level of its formation); the side's press
// setting sets how eagerly he goes in. The defending ticks, which the
// tactics do not keep yet, read as 0. The state-13 start is the
// interception run of the first-time plays.
#include "match/core/team_data.h"
#include "match/core/match_shorthands.h"
#include "match/actions/contest/contest_choice.h"

#include <cmath>
#include <cstdlib>

#include "match/actions/contest/contest_fields.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/contest/blocking.h"
#include "match/actions/contest/challenge_start.h"
#include "match/actions/kick/first_time_plays.h"
#include "match/actions/shared/player_predicates.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/back_line.h"
#include "match/core/controlled_players.h"
#include "match/core/match_scores.h"
#include "match/core/neighbour_calls.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_services.h"

using namespace action_local;

namespace {

constexpr std::uint32_t kHuntButton = 0x40000;
constexpr float kOwnGoalX = kGoalLineX;
// Seconds of a contest before the tight mark, by match level.
constexpr std::int32_t kTightMarkDelayByLevel[6] = {15, 12, 5, 4, 3, 3};
// The cone toward his own goal in which team-mates count as cover.
constexpr std::uint32_t kCoverConeDistSq = 181306224u;

// Frames per second, 60 before the rate is set.
std::int32_t fps_or_60() { return g_sim_rate.sim_fps > 0 ? g_sim_rate.sim_fps : 60; }
std::int32_t pct(const MatchPlayer* p, int w, int b, int base) {
  return static_cast<std::int32_t>(rescale_percent(ability(p, w, b), static_cast<std::uint32_t>(base)));
}
using contest_fields::frames_in_contest;
using match_shorthands::dist_sq_to;
using match_shorthands::bearing_to;

// Least forms of the settings and steps not kept yet (see the file comment).
std::uint8_t defending_ticks(int) {
  note_neighbour_call("defending_ticks");
  return 0;
}

int hunt(MatchPlayer* p) {
  enter_state(p, kActBallHunt, kSubEntry);
  return 1;
}

int commitment_mode(const MatchPlayer* p) {
  const std::int32_t r = pct(p, 84, 23, 20);
  int mode = 0;
  switch (match_level()) {
    case 0: mode = 0; break;
    case 1: mode = r >= 70 ? 2 : 1; break;
    case 2: mode = r >= 70 ? 3 : 2; break;
    default: mode = (r <= 40 && !play_deep_own_8729(p)) ? 2 : 3; break;
  }
  if (p->control_kind == 2 && mode < 2) mode = 2;
  return mode;
}

int last_word(MatchPlayer* p) {
  if ((squad_word(p, 120) & 1) && last_own_side_touch_was_player(p)) return hunt(p);
  if (motion_of(p) == 718 || motion_of(p) == 719) return 0;
  return try_start_challenge(p) ? 1 : 0;
}

}  // namespace

bool no_challenge_needed(const MatchPlayer* p) {
  const MatchPlayer& o = player_by_id(g_active_player_pair[(p->side & 1) ^ 1].active);
  if (p->ball_dist_sq > o.ball_dist_sq) return false;
  if (someone_in_possession() || gap(p->facing, ball_dir()) >= 60) return true;
  return p->ball_dist_sq < 1048576 && gap(p->ball_angle, ball_dir()) >= 96;
}

int choose_contest_action(MatchPlayer* p, std::uint16_t look) {
  const std::uint8_t oid = g_active_player_pair[(p->side & 1) ^ 1].active;
  const MatchPlayer& o = player_by_id(oid);
  // 1.
  if (choose_intercept_run(p)) return 1;
  if (try_start_receive_action(p, look)) return 1;
  // 2.
  bool pair_asked = false;
  if (p->action_state == kActCloseDown && challenge_mode(p) == 1 && p->chase_timer != 0) {
    if (!someone_in_possession()) load_player_ball_view(p, &o);
    pair_asked = true;
    if (!update_active_pair(p)) {
      enter_state(p, kActRunWithBall, kSubEntry);
      return 1;
    }
    if (pct(p, 84, 23, 20) > 50) return 0;
  }
  // 3.
  if (p->control_kind == 0 && is_pad_controlled(p)) {
    if (start_ball_action(p, kContextHunt)) return 1;
    if (p->command_bits & kHuntButton) return hunt(p);
  }
  // 4.
  if (!someone_in_possession()) {
    load_player_ball_view(p, &o);
    if (!pair_asked && !update_active_pair(p)) {
      enter_state(p, kActRunWithBall, kSubEntry);
      return 1;
    }
  }
  // 5.
  if (gap(p->facing, look) >= 80 || p->chase_timer != 0) return 0;
  const std::int32_t zb = std::abs(static_cast<std::int32_t>(g_ball.m.z));
  // 6.
  if ((ball_speed() != 0 || p->ball_dist_sq >= 1048576) && frames_in_contest(p) < 20 * fps_or_60() && zb < 5672) {
    const int side = p->side & 1;
    if (team_score(side, 0) >= team_score(side ^ 1, 0) || p->own_goal_dist_sq < 26214400u)
      return try_start_challenge(p) ? 1 : 0;
  }
  // 7.
  const auto eager = static_cast<std::uint8_t>(pct(p, 108, 7, 40));
  std::uint8_t t = eager;
  if (team_press_setting(p->team) == 0) t = static_cast<std::uint8_t>(eager + 50);
  else if (team_press_setting(p->team) == 2) t = static_cast<std::uint8_t>(eager / 2);
  if (t >= 100) t = 99;
  // 8.
  if (p->wait_timer != 0) return 0;
  if (no_challenge_needed(p)) return 1;
  // 9, 10.
  const float s = side_sign_of(p);
  const std::uint16_t ag = angle_to_point(p->x, p->z, -kOwnGoalX * s, 0.0f);
  const std::uint32_t cone = static_cast<std::uint32_t>(zb / 1024 + 24);
  bool little_cover = player_zone_code(p->id) <= 4 && play_midpoint_own_half(p) && nearest_opponent_within(p, 2048.0f) &&
                      count_players_in_cone(p, ag, cone, kCoverConeDistSq, 2) <= 1;
  if (g_team_analysis.marking_analysis_result == 0) little_cover = true;
  if (!shot_ruled_out(p) && little_cover) return try_start_challenge(p) ? 1 : 0;
  // 11.
  if (ball_free_frames() >= static_cast<float>(st(16)) && p->receiver != 0 &&
      static_cast<std::int32_t>(p->ball_dist) < frames_in_contest(p) / 8 + 512 + 4 * t) {
    std::uint16_t u = ball_dir();
    if (someone_in_possession()) {
      const MatchPlayer& h = player_by_id(g_ball_play.ball_owner);
      u = h.facing;
      if ((h.speed == 0 && !g_team_analysis.attack_alert) || ball_speed() == 0 || (h.speed == 0 && p->speed == 0))
        return hunt(p);
    }
    if (gap(u, look) >= 96) return hunt(p);
  }
  // 12.
  const int lv = p->control_kind == 2 && match_level() < 2 ? 2 : match_level();
  const MatchPlayer* m2 = player_if_any(g_active_player_pair[p->side & 1].second);
  if (frames_in_contest(p) > fr(kTightMarkDelayByLevel[lv < 0 ? 0 : (lv > 5 ? 5 : lv)] * fps_or_60()) ||
      ((p->control_kind == 0 || lv >= 2) && defending_ticks(p->side & 1) >= 128 && m2 && s * p->x > s * m2->x))
    p->receiver = 1;
  // 13.
  if (match_level() < 3 && ball_speed() != 0 && p->ball_dist > 512 && gap(ag, look) <= 112) return 0;
  // 14.
  if (s * p->x > -4096.0f && side_chasing_game(p)) return hunt(p);
  // 15.
  const std::int32_t xs = static_cast<std::int32_t>(s * pred_x(0));
  const bool keeper_has_ball = someone_in_possession() && g_ball_play.ball_owner == opponent_first_id(p->id);
  switch (commitment_mode(p)) {
    case 0: return 0;
    case 1:
      if (xs < -10265 && zb < 4648) return hunt(p);
      if (xs > -6732.5f && gap(g_ball.ball_goal_angle, p->facing) <= 56) return 0;
      return last_word(p);
    case 2: {
      const std::int32_t v = side_back_line_percent(p->team & 1);
      const std::int32_t r = 4224 + 160 * (v / 14);
      if (xs < -10265 && zb < 4648) return hunt(p);
      if (g_rule_event.open_lane[(p->side & 1) ^ 1]) {
        if (player_zone_code(p->id) == 5) return hunt(p);
      } else if (dist_sq_int(g_ball.m.x, g_ball.m.z, -kOwnGoalX * s, 0.0f) < static_cast<std::uint32_t>(r * r)) {
        return hunt(p);
      }
      if ((zb > kBoxHalfWidth || xs > -8217) && gap(ball_dir(), look) <= 48) return 0;
      if (p->ball_dist < 384 || keeper_has_ball) return hunt(p);
      return last_word(p);
    }
    default: break;
  }
  // Mode 3.
  if ((someone_in_possession() && dist_sq_to(p, oid) < 262144 && gap(o.facing, bearing_to(&o, p->id)) < 64) ||
      keeper_has_ball)
    return hunt(p);
  if (xs < -7193 && someone_in_possession()) {
    const int c = count_players_in_cone(p, ag, cone, kCoverConeDistSq, 2);
    const bool along = gap(ball_dir(), p->facing) <= 64;
    if (g_team_analysis.attack_alert) {
      if (c <= 1 && along) return 0;
    } else if (c <= 1 && angle_distance(bearing_to(&o, p->id), p->move_angle) <= 0x4000) {
      if (zb > 3112 && along) return 0;
    } else {
      const MatchPlayer& h = player_by_id(g_ball_play.ball_owner);
      if (zb > 3112 && along && gap(bearing_to(&h, p->id), ball_dir()) > 64) return 0;
    }
    if (p->ball_dist_sq > 262144) return 0;
    return hunt(p);
  }
  if (gap(look, g_ball.ball_goal_angle) <= 80) return 0;
  if ((zb > kBoxHalfWidth || xs > -7193) && gap(ball_dir(), look) <= 48) return 0;
  if (angle_distance(bearing_to(&o, p->id), p->move_angle) > 0x4000) return 0;
  return last_word(p);
}
