/*
 * Judges how soon, how closely and how firmly a player goes at the ball or at the other side's
 * active player. The reaction tests turn abilities and match level into frame counts and mostly
 * set them against how long the ball has been free. The distance tests give radii and cover points
 * from the ball, the goal and the active pair. update_challenge_mode keeps its mode and countdown
 * in the player's record between calls, and should_attack_ball reads that mode back. Most
 * functions here just read shared match state, but should_attack_ball can also take the ball off
 * its holder.
 */
#include "match/actions/contest/contest_tests.h"

#include <algorithm>
#include <cmath>

#include "match/actions/shared/action_local.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/receive/receiver_moves.h"
#include "match/actions/shared/squared_distance.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/core/action_codes.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/motion/movement_routines.h"
#include "match/core/abilities.h"
#include "match/core/active_player_pair.h"
#include "match/core/controlled_players.h"
#include "match/core/pitch.h"
#include "match/setpieces/restarts.h"
#include "match/core/loose_ball.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_services.h"
#include "match/core/rule_event.h"

using namespace action_local;

namespace {

// Indexed by the clamped level, for players whose control_kind is not 0; still_reacting_to_touch
// gives the others a flat 18.
constexpr std::int32_t kReactionBaseByLevel[6] = {80, 40, 32, 24, 18, 18};
constexpr std::int32_t kEngageFramesByLevel[6] = {16, 12, 10, 8, 8, 8};
constexpr std::uint32_t kNearSq = 65536;           // 256 squared
constexpr std::uint32_t kTightNearSq = 147456;     // 384 squared
constexpr std::uint32_t kFarBallSq = 1048576;      // 1024 squared
constexpr std::uint32_t kGoalClearSq = 16777216;   // 4096 squared
// Motions that shorten the delay in reaction_delay_frames.
constexpr std::uint16_t kStandMotions[] = {0, 276, 302, 420, 421, 422};

// The clamp to 0..5 keeps the six-entry level tables in bounds.
int level() {
  const int l = match_level();
  return l < 0 ? 0 : (l > 5 ? 5 : l);
}
std::int32_t pct_reaction(const MatchPlayer* p) { return static_cast<std::int32_t>(rescale_percent(ability(p, 84, 23), 20)); }
// Frame-table entry k, or the rate-scaled count above the table.
std::int32_t entry_or_frames(std::int32_t k) { return k <= 32 ? st(k) : fr(k); }
// May be null when the other side has no active player, so callers test it before use.
const MatchPlayer* opposing_first(const MatchPlayer* p) {
  return player_if_any(g_active_player_pair[(p->side & 1) ^ 1].active);
}

}  // namespace

// Whole tenths, the remainder dropped: 87 gives 8. should_attack_ball takes this off the frames it
// waits on a loose ball.
std::int32_t challenge_skill_tenths(const MatchPlayer* p) {
  return static_cast<std::int32_t>(rescale_percent(ability(p, 92, 0), 50)) / 10;
}

// Returns 1 while the ball has been free for less time than his reaction takes, and 0 at once when
// somebody has the ball.
int still_reacting_to_touch(const MatchPlayer* p) {
  if (someone_in_possession()) return 0;
  // A player already running fast and straight with the ball ahead of him has nothing to react to.
  if (gap(p->facing, p->move_angle) <= 32 && p->speed >= pace_limit(p, 4352) && gap(p->facing, p->ball_angle) <= 64)
    return 0;
  // Up to 32 the sum picks a frame-table entry, above that it is a rate-scaled count. With a
  // reaction of 59 this term is 2: control_kind 0 makes it 20, a table entry, while level 0 makes
  // it 82, which goes through fr.
  std::int32_t k = (99 - pct_reaction(p)) / 20;
  k += p->control_kind == 0 ? 18 : kReactionBaseByLevel[level()];
  return static_cast<float>(entry_or_frames(k)) > ball_free_frames() ? 1 : 0;
}

// Builds the delay in unscaled frames, bends it by level, reaction and motion, and converts it to
// the simulation rate at the very end. The integer divisions make the order of the steps matter.
std::int32_t reaction_delay_frames(const MatchPlayer* p) {
  const std::int32_t cap = pace_limit(p, 4352);
  // No delay when the ball is ahead, more than 256 away, and he is still below the pace cap.
  if (gap(p->facing, p->ball_angle) <= 40 && p->ball_dist_sq > kNearSq && p->speed < cap) return 0;
  const std::int32_t pc = pct_reaction(p);
  // Byte arithmetic, as the counter is kept in a byte.
  std::uint8_t m = static_cast<std::uint8_t>(p->speed_cap / 4 + 2 + (99 - pc) / 20);
  // Excess speed lengthens the delay: with speed_cap 20 and a reaction of 59 the base is 5 + 2 + 2
  // = 9, and running 1536 over the cap adds 2 more.
  if (p->speed > cap) m = static_cast<std::uint8_t>(m + (p->speed - cap) / 768);
  if (gap(p->facing, p->ball_angle) >= 80) m = static_cast<std::uint8_t>(m + gap(p->move_angle, g_ball.m.direction) / 16);
  std::int32_t v = m;
  // Level 2 is the neutral case. A count of 9 becomes 26 at level 0, 19 at level 1, 8 at level 3
  // and 5 at level 5. Players with control_kind 0 skip the scaling.
  if (p->control_kind != 0) {
    switch (level()) {
      case 0: v = 2 * v + 8; break;
      case 1: v = 16 * v / 10 + 5; break;
      case 2: break;
      case 3: v = 9 * v / 10; break;
      case 4: v = 7 * v / 10; break;
      default: v = 6 * v / 10; break;
    }
  }
  // This stretch and the next are separate and can both apply. With a reaction of 60 each
  // multiplies by 1.4, so 10 becomes 14 and then 19.
  if (p->ball_dist_sq > kFarBallSq && gap(p->facing, p->ball_angle) <= 64) v = v * (200 - pc) / 100;
  if (gap(p->ball_angle, g_ball.m.direction) <= 48) v = v * (200 - pc) / 100;
  const std::uint16_t mo = motion_of(p);
  // The break makes the cut apply once. A count of 10 drops to 6 and then 2; a count of 6 drops to
  // 3 and is floored at 0, so the result never goes negative.
  for (std::uint16_t s : kStandMotions) {
    if (mo != s) continue;
    v = 6 * v / 10;
    v = v > 4 ? v - 4 : 0;
    break;
  }
  return fr(v);
}

// True at once when he and the opponent face much the same way, with that opponent in the ball's
// direction and at least 256 off. Otherwise it depends on how long the ball has been free.
bool ready_to_engage_holder(const MatchPlayer* p) {
  const MatchPlayer* o = opposing_first(p);
  if (o) {
    const int slot = player_slot(o->id);
    if (gap(p->facing, o->facing) <= 48 && gap(p->bearings[slot], p->ball_angle) <= 32 && p->dist_sq[slot] >= kNearSq)
      return true;
  }
  const float f = static_cast<float>(fr(p->control_kind == 0 ? 8 : kEngageFramesByLevel[level()]));
  const float t = ball_free_frames();
  // The longer wait applies when the ball is within 256 of him or when he faces well away from it.
  const float later = f + static_cast<float>(st(4));
  return f <= t && (p->ball_dist_sq >= kNearSq || later <= t) && (gap(p->facing, p->ball_angle) < 96 || later <= t);
}

// Walks a point outward along a line toward goal_x, in distance steps of step, and returns the
// first distance he can reach in time. If no point passes, the last distance is used; the result
// is capped at 4096.
std::int32_t goal_side_cover_distance(const MatchPlayer* p, const MatchPlayer* from, std::int32_t step) {
  const float goal_x = p->side == 0 ? -kGoalLineX : kGoalLineX;
  std::uint16_t g = angle_to_point(pred_x(0), pred_z(0), goal_x, 0.0f);
  // His bearing to the ball is nearly opposite to the line from ball to goal, so he already stands
  // between them and the shortest distance will do.
  if (gap(g, p->ball_angle) >= 120) return 64;
  // A ball already moving roughly goalward bends the search line toward its own path.
  if (gap(g_ball.m.direction, g) <= 64) g = static_cast<std::uint16_t>(turn_angle_toward(g_ball.m.direction, g, 4096));
  const bool on_ball = someone_in_possession();
  std::int32_t e = 0;
  // On a loose ball, the distance from the other player to the ball becomes extra time for the
  // defender: 320 away gives 10.
  if (!on_ball) {
    const float dx = from->x - g_ball.sim.x, dz = from->z - g_ball.sim.z;
    e = static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz)) / 32;
  }
  // The floor lets a standing or slow player still count as able to cover ground.
  const std::int32_t v = p->speed > 5120 ? p->speed : 5120;
  std::int32_t h = 64;
  const std::int32_t limit = fr(64);
  // Without the floor of 1, a zero table entry would keep the loop from ever advancing.
  const std::int32_t lstep = st(2) > 0 ? st(2) : 1;
  for (std::int32_t l = st(2); l < limit; l += lstep, h += step) {
    const float ox = on_ball ? from->x : g_ball.sim.x;
    const float oz = on_ball ? from->z : g_ball.sim.z;
    const float qx = ox + static_cast<float>(dir_step_x(g, h));
    const float qz = oz + static_cast<float>(dir_step_z(g, h));
    const std::int32_t w = l + e;
    bool reaches;
    const float gdx = qx - goal_x;
    const auto tz = static_cast<std::int64_t>(static_cast<std::int32_t>(qz));
    const auto tx = static_cast<std::int64_t>(static_cast<std::int32_t>(gdx));
    const bool open = std::abs(qx) <= kGoalLineX && std::abs(qz) <= kTouchLineZ && tz * tz + tx * tx > kGoalClearSq;
    // Early points, and points on the pitch more than 4096 from the goal, are judged by his speed:
    // at 5120 with w at 10 he reaches 20 * 10 + 96 = 296.
    if (l < st(8) || open) {
      const float dx = p->x - qx, dz = p->z - qz;
      reaches = static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz)) < (v / 256) * w + 96;
    } else {
      // Late points near the goal or off the pitch use a reach that ignores his speed: w at 10
      // gives 132 * 2048 = 270336 squared, a distance of about 520.
      reaches = static_cast<std::int64_t>(dist_sq_int(p->x, p->z, qx, qz)) < (static_cast<std::int64_t>(w) * w + 32) * 2048;
    }
    if (reaches) break;
  }
  return h < 4096 ? h : 4096;
}

bool reaction_delay_running(const MatchPlayer* p) {
  const std::uint16_t m = motion_of(p);
  // The base wait is 20, cut to 10 for the four listed motions and to 14 for the low ball. Heights
  // are negative upward, so a y above -96 means near the ground.
  std::int32_t k = 20;
  if (m == 61 || m == 62 || m == 65 || m == 66) k = 10;
  // A low calm ball: on the ground (below knee height) and not fast.
  else if (g_ball.m.y > -96.0f && g_ball.m.speed < 4096 && std::abs(g_ball.m.vertical_speed) < 376.0f) k = 14;
  // A percentage of 59 adds 2 to the base, so the usual 20 becomes 22 before rate scaling.
  const std::int32_t n = (99 - static_cast<std::int32_t>(rescale_percent(ability(p, 92, 0), 50))) / 20 + k;
  return ball_free_frames() < static_cast<float>(fr(n));
}

namespace {

constexpr std::int32_t kArrivalRadiusByLevel[6] = {1024, 224, 160, 128, 96, 96};
constexpr std::int32_t kMinArrivalRadius = 80;
constexpr std::uint32_t kTightConeDistSq = 9437184;   // 3072 squared
constexpr std::uint32_t kOwnGoalConeDistSq = 181306224;
constexpr float kBackThirdX = 4096.0f;
constexpr float kOpenRunShift = 1024.0f;

// The gap between O's goal direction and his bearing to P: small when P
// stands between O and the goal O attacks.
std::uint32_t goal_side_gap(const MatchPlayer* o, const MatchPlayer* p) {
  return gap(o->goal_angle, o->bearings[player_slot(p->id)]);
}

// Chance (0..99) that the team commits to the tackle this time.
std::int32_t tackle_urge(const MatchPlayer* p, const MatchPlayer* o, std::uint32_t b) {
  // Standing classes other than 2, 3 and 4 start from zero. An aggression of 60 gives 6, 20 or 60
  // for those classes.
  const std::int32_t aggression = static_cast<std::int32_t>(rescale_percent(ability(p, 108, 7), 40));
  std::int32_t t = 0;
  switch (team_standing_class(p->team)) {
    case 2: t = aggression / 10; break;
    case 3: t = aggression / 3; break;
    case 4: t = aggression; break;
    default: break;
  }
  if (level() >= 3 && count_players_behind(p, 2, 0) >= 4 &&
      pct_reaction(p) > static_cast<std::int32_t>(rescale_percent(ability(o, 92, 14), 40)))
    t += 10;
  // Adds 6 at level 2 up to 15 at level 5, when he is well placed goal side and no attack alert is
  // up.
  if (g_team_analysis.attack_alert == 0 && b < 32 && level() >= 2) t += 3 * level();
  return t;
}

}  // namespace

// Keeps the current mode until the countdown runs out, then picks a new one in layers: position
// first, then the tackle urge, then a fall back to 5. Later layers overwrite earlier ones, so
// their order decides the result.
void update_challenge_mode(MatchPlayer* p) {
  const std::uint8_t oid = g_active_player_pair[(p->side & 1) ^ 1].active;
  // Id 0 means no active opponent; the mode and countdown then stay as they were.
  if (oid == 0 || oid >= kMatchPlayerSlots) return;
  const MatchPlayer* o = &player_by_id(oid);
  std::int32_t& countdown = p->action_param_b;
  std::uint8_t& mode = challenge_mode(p);
  // The count falls before the entry step clears it, so entering the state always leads to a fresh
  // decision in the same call.
  if (countdown != 0) --countdown;
  if (p->sub_state == kSubEntry) {
    countdown = 0;
    mode = 0;
  }
  const bool covering = p->action_state == kActCover;
  // Repairs an unset or out-of-range mode even on calls that stop at the countdown.
  if (mode == 0 || mode > 9) mode = covering ? 5 : 4;
  if (countdown != 0) return;

  // Re-decision.
  const int lv = p->control_kind == 1 ? 5 : level();
  countdown = lv < 3 ? 48 : 32;
  const ActivePlayerPair& own = g_active_player_pair[p->side & 1];
  const std::uint8_t mate_id = own.active == p->id ? own.second : own.active;
  const std::uint32_t b = goal_side_gap(o, p);
  const std::uint8_t zone = player_zone_code(p->id);
  const TeamAnalysis& ta = g_team_analysis;
  const int other = (p->side & 1) ^ 1;

  // Below level 3, a player whose control_kind is not 1 drops out of mode 1 straight to 5.
  if (p->control_kind != 1 && level() < 3 && mode == 1) {
    mode = 5;
  } else if (!covering) {
    // Returns before the tackle urge, so this case stays at 5 until the next decision.
    if (p->control_kind == 1 && level() == 0) {
      mode = 5;
      return;
    }
    // The better he stands goal side, the higher the mode: a b of 20 gives 6 and a b of 60 gives
    // 4. The open-lane and zone tests below replace this choice.
    if (ta.attack_alert) mode = 5;
    else mode = b < 16 ? 8 : b < 32 ? 6 : b < 48 ? 5 : 4;
    if (g_rule_event.open_lane[other]) mode = b < 48 ? 6 : 5;
    if (zone >= 4) {
      if (p->control_kind == 1 || level() >= 3 || b < 16)
        mode = count_players_in_cone(o, o->goal_angle, 32, kTightConeDistSq, 1) >= 2 ? 8 : 7;
      else
        mode = b < 32 ? 6 : 5;
    }
  } else {
    mode = 5;
    if (zone == 4) {
      mode = b < 48 ? 6 : 5;
      const MatchPlayer* mate = player_if_any(mate_id);
      // With the opponent wide of the box and the side's other pair member already near his goal
      // line of sight, the covering player takes mode 9.
      if (std::abs(o->z) > kBoxHalfWidth && g_rule_event.open_lane[other] == 0 && mate &&
          gap(o->goal_angle, o->bearings[player_slot(mate->id)]) < 48)
        mode = 9;
    } else if (zone == 5) {
      mode = b < 48 ? 7 : 6;
    }
  }

  // The tackle urge; a pushing team in the opponents' half always commits.
  const std::int32_t t = tackle_urge(p, o, b);
  // The draw is made even when the push rule below would commit him anyway.
  bool commit = match_random_chance(t) != 0;
  if (ta.team_push_level[p->team & 1] >= 3 && play_midpoint_opp_half(p)) commit = true;
  // The receiver flag, which choose_contest_action sets for the tight mark, has the same effect as
  // a commitment. A good goal-side position gives 7 or 8; otherwise the mode is raised to at least
  // 6.
  if (p->receiver != 0 || commit) {
    if (gap(p->ball_angle, p->facing) < 32 && b < 32) mode = 8;
    else if (b < 32) mode = 7;
    else if (mode < 6) mode = 6;
  }

  // Flagged players and those in zones 4 and 5 keep the mode just chosen; the fall back to 5 below
  // is for the rest.
  if (p->receiver != 0 || zone >= 4) return;
  int k = 0;
  if (play_midpoint_own_half(p) && nearest_opponent_within(p, 2048.0f) &&
      count_players_in_cone(p, p->own_goal_angle,
                            static_cast<std::uint32_t>(std::abs(static_cast<std::int32_t>(g_ball.m.z)) / 1024 + 24),
                            kOwnGoalConeDistSq, 2) <= 1)
    k = 1;
  if (ta.marking_analysis_result == 0) k = 0;
  const bool play_moves = g_ball.m.speed != 0 && o->speed != 0 && !shot_ruled_out(p);
  // Coming last, this can take back a 7 or 8 from the tackle urge while play is moving, cover is
  // thin or his chase timer runs.
  if (play_moves || k == 1 || p->chase_timer != 0) mode = 5;
}

// Grades the ball's depth from 0, in the opponents' half, to 4, in the centre near his own goal; 3
// is equally deep but wide.
int ball_depth_zone(const MatchPlayer* p) {
  float x;
  // A set-piece kick still in flight is graded by where it is aimed, other balls by a short
  // prediction.
  if (g_ball.state == kBallSetPieceKick && ball_flight_frames_left() > 1) x = static_cast<float>(g_pass_aim_point.aim_point_x);
  else x = pred_x(st(10));
  x *= side_sign_of(p);
  // An open lane makes the ball count 1024 deeper: an x of 500 becomes -524 and moves from zone 0
  // to zone 1.
  if (g_rule_event.open_lane[(p->side & 1) ^ 1]) x -= kOpenRunShift;
  if (x < -kBoxLineX) return std::abs(static_cast<std::int32_t>(pred_z(0))) < kBoxHalfWidth ? 4 : 3;
  if (x < -kBackThirdX) return 2;
  if (x < 0.0f) return 1;
  return 0;
}

// How near counts as arrived; it widens with distance from his own goal in the two formulas that
// use g.
std::int32_t arrival_radius(const MatchPlayer* p) {
  const int lv = p->control_kind == 2 && level() < 2 ? 2 : level();
  const auto g = static_cast<std::int32_t>(std::sqrt(static_cast<float>(p->own_goal_dist_sq)));
  const std::int32_t margin = press_margin(p);
  if (is_active_or_near_ball_player(p)) {
    // A loose ball he need not wait for, or a side without cover, calls for the smallest radius.
    if ((!someone_in_possession() && p->wait_timer == 0) || g_team_analysis.no_cover_flag[p->side & 1])
      return kMinArrivalRadius;
    // At level 2 with a margin of 40 and the goal 5120 away this is 160 - 80 + 20 = 100.
    return std::max(kMinArrivalRadius, kArrivalRadiusByLevel[lv] - 2 * margin + g / 256);
  }
  if (g < 4608) return p->control_kind == 0 ? 96 : kArrivalRadiusByLevel[lv];
  // A margin of 32 at 6400 from goal gives 50 + 64 = 114.
  return std::max(kMinArrivalRadius, g / 128 + 2 * (64 - margin));
}

// A chain of exclusions: a case that passes them all is settled by the opponent being within 384.
// The overtaking case answers true before the exclusions are reached.
bool use_tight_locomotion(const MatchPlayer* p, std::uint16_t a, std::uint16_t look, std::int32_t d) {
  // 1.
  if (g_ball_play.ball_owner == p->id) return false;
  const MatchPlayer* o = opposing_first(p);
  if (!o) return false;
  const std::uint32_t dd = p->dist_sq[o->id];
  const std::uint16_t b = p->bearings[o->id];
  const std::uint16_t dir = g_ball.m.direction;
  // 2. Overtaking a slow opponent from behind.
  if (o->speed < pace_limit(p, 4352) && gap(p->ball_angle, b) <= 40 && gap(a, b) <= 40 && gap(p->ball_angle, dir) > 112 &&
      dd < p->ball_dist_sq && dd < kTightNearSq && o->speed + 6 * distance_of_squared(dd) < p->speed)
    return true;
  // 3.-7.
  if (gap(a, dir) <= 64 && gap(p->facing, a) <= 32 && gap(p->facing, look) >= 64) return false;
  if (d > 512 && gap(a, b) >= 16) return false;
  if (gap(p->facing, o->facing) <= 32 && o->speed > pace_limit(p, 5888)) return false;
  if (gap(p->facing, p->move_angle) <= 32 && (p->speed > pace_limit(p, 5888) || d > 512)) return false;
  if (dd >= kNearSq && gap(a, b) >= 32 && d > 512) return false;
  // 8. The ball comes along his line.
  if (gap(dir, p->ball_angle) <= 64 && gap(dir, a) <= 64) {
    // A ball running along his line must be slow, and the next test also rules out a low one with
    // little vertical speed.
    if (d > 384 || g_ball.m.speed > 4096) return false;
    if (pred_y(0) > -160.0f && std::abs(static_cast<std::int32_t>(g_ball.m.vertical_speed)) < 3760) return false;
  }
  // 9.-10.
  if (g_ball_play.ball_owner == o->id && gap(p->facing, o->facing) >= 32) return false;
  return dd <= kTightNearSq;
}

namespace {

constexpr std::int32_t kReactionFramesByLevel[6] = {80, 64, 40, 24, 16, 16};
// 1 / 8729 and 1 / 26930: the angle limit grows toward the touch line and
// away from the own goal.
constexpr float kPerTouchZ = 0.00011456066f;
constexpr float kPerPitchX = 0.000037133308f;
constexpr std::uint32_t kOpponentFarSq = 589824;     // 768 squared
constexpr std::uint32_t kBehindNearSq = 102400;      // 320 squared
constexpr std::uint32_t kOwnGoalFarSq = 26214400;    // 5120 squared
constexpr std::uint32_t kGoalNearSq = 37748736;      // 6144 squared
constexpr std::uint32_t kBallNearSq = 16777216;      // 4096 squared
constexpr std::uint32_t kBallFarSq = 2359296;        // 1536 squared

float signed_x(const MatchPlayer* p, float x) { return side_sign_of(p) * x; }

// The angle limit of rule 10 with the factor k and the added base.
std::int32_t angle_limit(const MatchPlayer* p, float k, float base) {
  // Example with k 32 and base 32: a ball 4400 from the centre line gives 16, and 13500 from the
  // far goal line gives 16 + 32, so the limit is 64. The x part is measured from the opponents'
  // goal line and so is largest at his own goal.
  const float bz = static_cast<float>(std::abs(static_cast<std::int32_t>(g_ball.m.z)));
  const float bx = static_cast<float>(std::abs(static_cast<std::int32_t>(signed_x(p, g_ball.m.x) - kGoalLineX)));
  const auto along = static_cast<std::uint16_t>(static_cast<std::int32_t>(bx * k * kPerPitchX + base));
  return static_cast<std::int32_t>(bz * k * kPerTouchZ + static_cast<float>(along));
}

// Rule 6.1: a defender right at the ball with the holder behind him takes
// it first; the holder may keep it on a roll.
void take_ball_from_behind(MatchPlayer* h) {
  // Ownership is cleared whatever the roll says. The roll just decides whether a holder in one of
  // the three running states, at least 5120 from his own goal, keeps his action or is put into the
  // ease-off state.
  g_restart_wait.ball_claim_countdown = static_cast<std::uint8_t>(st(16));
  g_loose_ball.frames_since_touch = 96.0f;
  if ((h->action_state == kActRunWithBall || h->action_state == kActTouch || h->action_state == kActRunAtSpeed) && h->own_goal_dist_sq >= kOwnGoalFarSq) {
    std::int32_t e = static_cast<std::int32_t>(rescale_percent(ability(h, 108, 14), 60));
    if (g_team_data.sheets[h->team & 1].takers[4] == h->squad_slot) e += 10;
    if (!match_random_chance(std::min(e, 99))) {
      h->action_state = kActEaseOff;
      h->sub_state = kSubEntry;
    }
  }
  g_ball_play.ball_owner = 0;
}

}  // namespace

std::int32_t reaction_frames_for_level(int level) {
  return kReactionFramesByLevel[level < 0 ? 0 : (level > 5 ? 5 : level)];
}

// Rules run in order and the first that answers wins; what is left is compared with an angle
// limit. It is not a pure test: it can set locomotion_mode to 4, and through take_ball_from_behind
// it can clear the ball's owner and change the holder's state.
bool should_attack_ball(MatchPlayer* p, std::uint16_t look, std::uint16_t a, std::int32_t d) {
  const int lv = level();
  const std::uint16_t dir = g_ball.m.direction;
  const float own_goal_x = -side_sign_of(p) * kGoalLineX;
  const std::uint16_t g = angle_to_point(p->x, p->z, own_goal_x, 0.0f);
  const bool fast = p->speed > pace_limit(p, 6400);
  const MatchPlayer* o = opposing_first(p);
  // 1.-4.
  if (g_ball.state == kBallKickedOff || lv <= 1) return false;
  if (!player_at_top_speed(p) && d < 512 && gap(look, dir) >= 32) return false;
  // The distance needed grows with the angle between look and the ball's path: a gap of 32 asks
  // for 4 * 32 + 384 = 512.
  const std::int32_t b = 4 * static_cast<std::int32_t>(gap(look, dir)) + 384;
  if (d < b && (g_ball.m.speed < 4096 || gap(look, dir) >= 64)) return false;
  if (gap(p->ball_angle, g) >= 104 && d < b + 128) return false;
  const std::uint8_t owner = g_ball_play.ball_owner;
  // 5. A loose ball.
  if (owner == 0) {
    if (p->wait_timer != 0) return false;
    if (g_ball.state == kBallPokedAway || g_ball.state == kBallDeflected) return true;
    // At level 3, a speed_cap of 20 and a skill of 7 give 24 + 20 - 7 = 37 frames before rate
    // scaling.
    const std::int32_t f = fr(kReactionFramesByLevel[lv] + p->speed_cap - challenge_skill_tenths(p));
    if (!(ball_free_frames() > static_cast<float>(f))) return false;
    if (p->action_state == kActCloseDown && challenge_mode(p) == 1 && gap(g, look) >= 104u + (fast ? 1u : 0u) && d < 1024 && o) {
      // Rough arrival times for both players; the added 1 prevents division by zero for a standing
      // one. 1000 away at speed 2560 counts as 1000 / 11 = 90.
      const std::uint32_t mine = static_cast<std::uint32_t>(p->ball_dist) / (static_cast<std::uint32_t>(std::abs(p->speed / 256)) + 1);
      const std::uint32_t theirs = static_cast<std::uint32_t>(o->ball_dist) / (static_cast<std::uint32_t>(std::abs(o->speed / 256)) + 1);
      if (mine > theirs) {
        locomotion_mode(p) = 4;
        return false;
      }
    }
    if (o && p->dist_sq[o->id] > kOpponentFarSq && gap(g, p->ball_angle) <= 80) return true;
    if (d > 2048) return true;
  } else if (owner != p->id && g_ball_play.out_of_possession[p->team & 1] == 1) {
    // 6. An opponent on the ball.
    MatchPlayer* h = player_if_any(owner);
    if (h) {
      if (p->ball_dist_sq < h->ball_dist_sq && p->ball_dist_sq < kBehindNearSq && gap(p->facing, look) <= 16 &&
          gap(p->facing, dir) <= 32) {
        if (gap(p->facing, p->bearings[h->id]) >= 96) take_ball_from_behind(h);
        return true;
      }
      // Closing on the holder this much faster at short range rules the attack out.
      if ((d < 768 && p->speed > h->speed + 6144) || (d < 512 && p->speed > h->speed + 4096)) return false;
    }
  }
  // 7.-9.
  if (p->action_state == kActBallHunt && owner != 0 && owner == opponent_first_id(p->id)) return true;
  if (d > 320 && g_team_analysis.no_cover_flag[p->side & 1] && gap(g_ball.ball_goal_angle, look) <= 112) return true;
  if (signed_x(p, p->x) > -4096.0f && side_chasing_game(p)) return true;
  // 10. The angle limit by level.
  const float ball_z = static_cast<float>(std::abs(static_cast<std::int32_t>(g_ball.m.z)));
  const float ball_sx = signed_x(p, g_ball.m.x);
  const float ahead16 = signed_x(p, pred_x(st(16)));
  const bool deep_centre = ball_z < kBoxHalfWidth && ball_sx < -kTouchLineZ;
  std::int32_t l;
  if (lv == 2) {
    if (d < 384 && (p->speed < pace_limit(p, 7424) || d < 128)) return false;
    if (p->action_state == kActBallHunt && deep_centre) return true;
    if (play_midpoint_own_half(p) && ahead16 > 0.0f) return false;
    l = angle_limit(p, 48.0f, 0.0f);
    // Here 64 is a ceiling, while the higher levels below use the same 64 as a floor.
    if (ahead16 > -4096.0f) l = std::min(l, 64);
  } else {
    if (p->action_state == kActBallHunt) {
      if (lv >= 4 && g_team_analysis.attack_alert != 0 && owner != 0 && p->speed > pace_limit(p, 5376) &&
          gap(p->ball_angle, g_ball.ball_goal_angle) > 104)
        return false;
      if (player_zone_code(p->id) == 5) return true;
      if (o && g_team_analysis.active_turned_flag[(p->side & 1) ^ 1] && p->dist_sq[o->id] < kFarBallSq) return true;
      if (deep_centre || (p->goal_dist_sq < kGoalNearSq && p->ball_dist_sq < kBallNearSq)) return true;
    }
    if (lv == 5 && d > 512 && p->ball_dist_sq > kBallFarSq) return true;
    l = angle_limit(p, 32.0f, 32.0f);
    if (ahead16 > -4096.0f) l = std::max(l, 64);
    if (lv >= 4 && owner != 0 && d > 1024 && o) {
      // The lane counts as open when three cones are all empty, each narrower but longer than the
      // last: reaching 1024, 1536 and 2048.
      const bool open = g_rule_event.open_lane[(p->side & 1) ^ 1] != 0 ||
                        (count_players_in_cone(o, o->goal_angle, 32, 1048576, 1) == 0 &&
                         count_players_in_cone(o, o->goal_angle, 16, 2359296, 1) == 0 &&
                         count_players_in_cone(o, o->goal_angle, 8, 4194304, 1) == 0) ||
                        (player_zone_code(p->id) == 4 && o->speed >= pace_limit(p, 6400));
      if (open) l = 96;
    }
  }
  // 11.-18.
  if (player_at_top_speed(p)) l = std::min(l + 16, 96);
  const std::uint16_t hg = g_ball.ball_goal_angle;
  if (gap(hg, look) >= 112 && d < 512) return false;
  const int zone = ball_depth_zone(p);
  // A deep but wide ball tightens the limit: 60 becomes 36.
  if (zone == 3) l = 6 * l / 10;
  if (static_cast<std::int32_t>(gap(hg, a)) <= l) return true;
  if (gap(a, body_direction(p)) < 64) return false;
  if (d > 768 && zone <= 3 &&
      (gap(hg, p->ball_angle) <= 96 || std::abs(static_cast<std::int32_t>(pred_z(0))) > 5672) &&
      static_cast<std::int32_t>(gap(dir, a)) <= l)
    return true;
  if (gap(dir, body_direction(p)) < 64) return false;
  // The last chance is stricter by 16: a limit of 64 accepts a gap of up to 48.
  return static_cast<std::int32_t>(gap(dir, a)) + 16 <= l;
}

// Returns 0 when turn_on_spot reports a non-zero result, leaving the motion alone, and 1 when he
// holds.
int hold_and_turn_to_ball(MatchPlayer* p, std::uint16_t angle, std::uint16_t motion) {
  // The motion-dependent steps of the ball services (a stop or turn that
  // carries him on by itself) are not kept yet, so no such step takes the
  // frame and he turns on the spot.
  if (turn_on_spot(p, angle, 0) != 0) return 0;
  MotionPlayer* mp = motion_player_of(*p);
  // Blending just when the motion differs keeps repeated calls from restarting it each frame.
  if (mp && mp->motion_id != motion) start_motion_blend(mp, motion, 0, 6);
  return 1;
}
