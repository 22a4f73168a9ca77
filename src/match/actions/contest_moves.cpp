/*
 * Decides whether a defender goes for the ball and whether he moves in the tight manner near an
 * opponent, and lets him turn on the spot. Both decisions are chains of early returns over the
 * ball, possession and team analysis globals, so an earlier test overrides the later ones and
 * their order matters. The opponent they measure against is the other side's active player, who
 * need not be the ball owner. should_attack_ball is more than a query: it can change the player's
 * locomotion mode or take the ball from its holder.
 */
#include "match/actions/contest_moves.h"

#include <cmath>
#include <cstdlib>

#include "match/actions/action_local.h"
#include "match/actions/contest_tests.h"
#include "match/actions/player_predicates.h"
#include "match/ai/team_analysis.h"
#include "match/core/abilities.h"
#include "match/core/active_player_pair.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/restarts.h"
#include "match/core/team_data.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_services.h"

using namespace action_local;

namespace {

// Frames a loose ball must have been free before a defender goes for it,
// by match level (the pace penalty is added, the challenge skill taken off).
constexpr std::int32_t kReactionFramesByLevel[6] = {80, 64, 40, 24, 16, 16};
// 1 / touchline z and 1 / pitch length: the angle limit grows toward the
// touchlines and toward the defender's own goal.
constexpr double kPerTouchlineUnit = 0.00011456066;
constexpr double kPerPitchLengthUnit = 0.000037133308;
// Kept positive: the user multiplies it by minus the side sign, which puts his own goal at the
// negative end of side-relative x.
constexpr float kOwnGoalX = kGoalLineX;

// Clamped to 0..5 so that it can index the reaction table directly.
int level() {
  const int l = match_level();
  return l < 0 ? 0 : (l > 5 ? 5 : l);
}
std::uint16_t ball_dir() { return g_ball.m.direction; }
std::int32_t ball_speed() { return g_ball.m.speed; }
std::uint16_t holder_goal_bearing() { return g_ball.ball_goal_angle; }
std::int32_t isqrt(std::uint32_t v) { return static_cast<std::int32_t>(std::sqrt(static_cast<double>(v))); }
std::int32_t iabs_trunc(float v) { return std::abs(static_cast<std::int32_t>(v)); }
// His own id gives 0 without reading the distance table.
std::uint32_t dist_sq_to(const MatchPlayer* p, std::uint8_t id) { return id == p->id ? 0 : p->dist_sq[player_slot(id)]; }
std::uint16_t bearing_to(const MatchPlayer* p, std::uint8_t id) { return p->bearings[player_slot(id)]; }
MatchPlayer& other_active(const MatchPlayer* p) { return player_by_id(g_active_player_pair[(p->side & 1) ^ 1].active); }

// The angle limit of rules 10 and 11 from the ball's place: wider toward the
// touchlines and toward his own goal.
std::uint32_t place_limit(const MatchPlayer* p, double per_unit, std::int32_t base) {
  // Multiplying x by the side sign lets one formula serve both sides; bx is then the distance from
  // the goal line he attacks. The sum is cut to whole numbers twice: with per_unit 48 and base 0,
  // a ball 10000 from that line and 4000 off the middle gives 17 + 21.99, so 38.
  const float s = side_sign_of(p);
  const std::int32_t bz = iabs_trunc(g_ball.m.z);
  const std::int32_t bx = iabs_trunc(static_cast<float>(static_cast<std::int32_t>(s * g_ball.m.x)) - kGoalLineX);
  const auto along = static_cast<std::uint16_t>(static_cast<std::int32_t>(bx * per_unit * kPerPitchLengthUnit) + base);
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(bz * per_unit * kPerTouchlineUnit + along));
}

// Rule 6.1: the ball taken off a holder who has the defender at his back.
void take_ball_from_behind(MatchPlayer* h) {
  g_restart_wait.ball_claim_countdown = static_cast<std::uint8_t>(st(16));
  g_loose_ball.frames_since_touch = 96.0f;
  // Only a holder in states 1 to 3 and at least 5120 from his own goal (the limit is squared) can
  // be put into state 24. That happens when the roll fails, so a higher ability, or being the
  // sheet's takers[4], makes it rarer.
  if ((h->action_state == 1 || h->action_state == 2 || h->action_state == 3) &&
      h->own_goal_dist_sq >= 26214400u) {
    std::int32_t e = static_cast<std::int32_t>(rescale_percent(ability(h, 108, 14), 60));
    if (g_team_data.sheets[h->team & 1].takers[4] == h->squad_slot) e += 10;
    if (e > 99) e = 99;
    if (!match_random_chance(e)) enter_state(h, 24, 0);
  }
  // Cleared last, so the holder still owns the ball while enter_state runs.
  g_ball_play.ball_owner = 0;
}

}  // namespace

bool use_tight_locomotion(const MatchPlayer* p, std::uint16_t a, std::uint16_t look, std::int32_t d) {
  if (g_ball_play.ball_owner == p->id) return false;
  const MatchPlayer& o = other_active(p);
  const std::uint32_t dd = dist_sq_to(p, o.id);
  const std::uint16_t b = bearing_to(p, o.id);
  // Closing too fast on a slow opponent who stands between him and an oncoming ball. This comes
  // before the exclusions below and overrides them. Example: an opponent 200 away at speed 1000
  // counts once the player is faster than 1000 + 6 * 200 = 2200.
  if (o.speed < pace_limit(p, 4352) && gap(p->ball_angle, b) <= 40 && gap(a, b) <= 40 &&
      gap(p->ball_angle, ball_dir()) > 112 && dd < p->ball_dist_sq && dd < 147456 &&
      o.speed + 6 * isqrt(dd) < p->speed)
    return true;
  if (gap(a, ball_dir()) <= 64 && gap(p->facing, a) <= 32 && gap(p->facing, look) >= 64) return false;
  if (d > 512 && gap(a, b) >= 16) return false;
  if (gap(p->facing, o.facing) <= 32 && o.speed > pace_limit(p, 5888)) return false;
  if (gap(p->facing, p->move_angle) <= 32 && (p->speed > pace_limit(p, 5888) || d > 512)) return false;
  if (dd >= 65536 && gap(a, b) >= 32 && d > 512) return false;
  if (gap(ball_dir(), p->ball_angle) <= 64 && gap(ball_dir(), a) <= 64) {
    if (d > 384 || ball_speed() > 4096) return false;
    if (pred_y(0) > -160.0f && iabs_trunc(g_ball.m.vertical_speed) < 3760) return false;
  }
  if (g_ball_play.ball_owner == o.id && gap(p->facing, o.facing) >= 32) return false;
  // Whatever passes the exclusions still needs the opponent within 384, since 147456 is 384
  // squared.
  return dd <= 147456;
}

bool should_attack_ball(MatchPlayer* p, std::uint16_t look, std::uint16_t a, std::int32_t d) {
  const int lv = level();
  if (g_ball.state == 12 || lv <= 1) return false;
  const float s = side_sign_of(p);
  const std::uint16_t g = angle_to_point(p->x, p->z, -kOwnGoalX * s, 0.0f);
  const std::int32_t fast = p->speed > pace_limit(p, 6400) ? 1 : 0;
  const std::uint32_t gl = gap(look, ball_dir());
  if (!player_at_top_speed(p) && d < 512 && gl >= 32) return false;
  // The near zone widens with the angle between look and the ball's path: a gap of 32 gives 512, a
  // gap of 64 gives 640.
  const std::int32_t b = 4 * static_cast<std::int32_t>(gl) + 384;
  if (d < b && (ball_speed() < 4096 || gl >= 64)) return false;
  if (gap(p->ball_angle, g) >= 104 && d < b + 128) return false;
  MatchPlayer& o = other_active(p);
  const std::uint8_t owner = g_ball_play.ball_owner;
  if (owner == 0) {
    if (p->wait_timer != 0) return false;
    if (g_ball.state == 15 || g_ball.state == 11) return true;
    // Levels 0 and 1 have already returned, so the base here is 40, 24 or 16. At level 3 with
    // speed_cap 5 and a skill of 8, 24 + 5 - 8 = 21 goes into fr.
    const std::int32_t f = fr(kReactionFramesByLevel[lv] + p->speed_cap - challenge_skill_tenths(p));
    if (!(ball_free_frames() > static_cast<float>(f))) return false;
    if (p->action_state == 22 && challenge_mode(p) == 1 && static_cast<std::int32_t>(gap(g, look)) >= 104 + fast &&
        d < 1024) {
      // Rough arrival times; the + 1 avoids dividing by zero for a standing player. Distance 3000
      // at speed 2560 gives 3000 / 11 = 272. Only a strictly later arrival makes him hold back, so
      // a tie lets him carry on.
      const std::uint32_t mine = p->ball_dist / (static_cast<std::uint32_t>(std::abs(p->speed / 256)) + 1);
      const std::uint32_t theirs = o.ball_dist / (static_cast<std::uint32_t>(std::abs(o.speed / 256)) + 1);
      if (mine > theirs) {
        locomotion_mode(p) = 4;
        return false;
      }
    }
    // A free ball that passes neither this test nor the next is not refused; it goes on to the
    // shared rules below.
    if (dist_sq_to(p, o.id) > 589824 && gap(g, p->ball_angle) <= 80) return true;
    if (d > 2048) return true;
  } else if (owner != p->id && g_ball_play.out_of_possession[p->team & 1] == 1) {
    MatchPlayer& h = player_by_id(owner);
    if (p->ball_dist_sq < h.ball_dist_sq && p->ball_dist_sq < 102400 && gap(p->facing, look) <= 16 &&
        gap(p->facing, ball_dir()) <= 32) {
      // The holder loses the ball only when he is roughly behind the player; otherwise the answer
      // is still yes but possession stays untouched.
      if (gap(p->facing, bearing_to(p, h.id)) >= 96) take_ball_from_behind(&h);
      return true;
    }
    // Too much extra speed this close to the holder keeps him from going in.
    if ((d < 768 && p->speed - h.speed > 6144) || (d < 512 && p->speed - h.speed > 4096)) return false;
  }
  if (p->action_state == 15 && owner != 0 && owner == opponent_first_id(p->id)) return true;
  if (d > 320 && g_team_analysis.no_cover_flag[p->side & 1] && gap(holder_goal_bearing(), look) <= 112) return true;
  if (s * p->x > -4096.0f && side_chasing_game(p)) return true;
  std::uint32_t limit = 0;
  const float ahead_x = s * pred_x(st(16));
  const std::int32_t bz = iabs_trunc(g_ball.m.z);
  if (lv == 2) {
    if (d < 384 && (p->speed < pace_limit(p, 7424) || d < 128)) return false;
    if (p->action_state == 15 && bz < kBoxHalfWidth && s * g_ball.m.x < -kDepthBand3X) return true;
    if (play_midpoint_own_half(p) && ahead_x > 0.0f) return false;
    limit = place_limit(p, 48, 0);
    // The same area works in opposite ways by level: here 64 is a ceiling, while the higher levels
    // below use it as a floor.
    if (ahead_x > -4096.0f && limit > 64) limit = 64;
  } else {
    if (p->action_state == 15) {
      // Must stay ahead of the zone and box rules, which would otherwise answer yes first.
      if (lv >= 4 && g_team_analysis.attack_alert && owner != 0 && p->speed > pace_limit(p, 5376) &&
          gap(p->ball_angle, holder_goal_bearing()) > 104)
        return false;
      if (player_zone_code(p->id) == 5) return true;
      if (g_team_analysis.active_turned_flag[(p->side & 1) ^ 1] && dist_sq_to(p, o.id) < 1048576) return true;
      if ((bz < kBoxHalfWidth && s * g_ball.m.x < -kDepthBand3X) ||
          (p->goal_dist_sq < 37748736u && p->ball_dist_sq < 16777216u))
        return true;
    }
    if (lv == 5 && d > 512 && p->ball_dist_sq > 2359296u) return true;
    limit = place_limit(p, 32, 32);
    if (ahead_x > -4096.0f && limit < 64) limit = 64;
    if (lv >= 4 && owner != 0 && d > 1024) {
      // The cones narrow as they reach further (32 to 1024, 16 to 1536, 8 to 2048), and all three
      // must be empty.
      const bool nobody_ahead = count_players_in_cone(&o, o.goal_angle, 32, 1048576, 1) == 0 &&
                                count_players_in_cone(&o, o.goal_angle, 16, 2359296, 1) == 0 &&
                                count_players_in_cone(&o, o.goal_angle, 8, 4194304, 1) == 0;
      if (g_team_analysis.open_run_flag[(p->side & 1) ^ 1] || nobody_ahead ||
          (player_zone_code(p->id) == 4 && o.speed >= pace_limit(p, 6400)))
        limit = 96;
    }
  }
  // The bonus and its cap come before the zone cut below: 80 becomes 96, which in zone 3 shrinks
  // to 57.
  if (player_at_top_speed(p)) limit = limit + 16 < 96 ? limit + 16 : 96;
  if (gap(holder_goal_bearing(), look) >= 112 && d < 512) return false;
  if (ball_depth_zone(p) == 3) limit = 6 * limit / 10;
  if (gap(holder_goal_bearing(), a) <= limit) return true;
  // From here the ball's path replaces the goal bearing as the reference, but only if his body is
  // turned at least 64 away from a.
  if (gap(a, body_direction(p)) < 64) return false;
  if (d > 768 && ball_depth_zone(p) <= 3 &&
      (gap(holder_goal_bearing(), p->ball_angle) <= 96 || iabs_trunc(pred_z(0)) > 5672)) {
    if (gap(ball_dir(), a) <= limit) return true;
  }
  if (gap(ball_dir(), body_direction(p)) < 64) return false;
  // Stricter than the test above by 16: a gap of 40 needs a limit of at least 56.
  return gap(ball_dir(), a) + 16 <= limit;
}

int hold_and_turn_to_ball(MatchPlayer* p, std::uint16_t angle, std::uint16_t motion) {
  // The motion-dependent steps of the ball services (a stop or turn that
  // carries him on by itself) are not kept yet, so no such step takes the
  // frame and he turns on the spot.
  if (turn_on_spot(p, angle, 0)) return 0;
  MotionPlayer* mp = motion_player_of(*p);
  // A motion already playing is left alone, so repeated calls do not restart it.
  if (mp && mp->motion_id != motion) start_motion_blend(mp, motion, 0, 6);
  return 1;
}

// Gives the bare table value, without the pace and skill terms or the fr conversion. Levels out of
// range use the nearest end: -1 gives 80 and 9 gives 16.
std::int32_t reaction_frames_for_level(int level) {
  return kReactionFramesByLevel[level < 0 ? 0 : (level > 5 ? 5 : level)];
}
