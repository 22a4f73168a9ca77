// The figures of a kick and what follows a shot (see kick_figures.h).
#include "match/actions/kick/kick_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/data/skeleton_post.h"
#include "match/core/match_shorthands.h"
#include "match/actions/carry/carry_states.h"
#include "match/actions/contest/contest_states.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/contest/contact_judgement.h"
#include "match/actions/contest/contact_reactions.h"
#include "match/actions/kick/gauge_kick_fields.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/kick/pass_kick.h"
#include "match/actions/shared/player_predicates.h"
#include "match/ai/tactics/direction_pairs.h"
#include "match/ai/tactics/pressing_pairs.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/controlled_players.h"
#include "match/core/fouls.h"
#include "match/core/neighbour_calls.h"
#include "match/core/offside.h"
#include "match/keeper/keeper_states.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_contact.h"
#include "match/motion/movement_routines.h"
#include "match/motion/bone_query.h"

using namespace action_local;
using meeting_fields::mirror_of;
namespace gk = gauge_kick_fields;

namespace {

constexpr float kGoalCentreX = kGoalLineX;
constexpr std::int32_t kNearGoal = 2048;
constexpr std::int32_t kTopGauge = 128;
constexpr std::int32_t kComputerGaugeCap = 112;
constexpr std::uint8_t kFollowShot = 48;
constexpr std::uint16_t kChaseBesideBall = 64;
constexpr std::uint16_t kStraightSideState = 7;
constexpr int kSkillStrong = 4;
constexpr int kSkillTop = 5;
constexpr std::uint32_t k512Sq = 512u * 512u;
constexpr std::uint32_t k1024Sq = 1024u * 1024u;
constexpr std::uint32_t k2048Sq = 2048u * 2048u;
constexpr std::uint32_t k3072Sq = 3072u * 3072u;

// Ability (w, b) rescaled at base n.
std::int32_t pct(const MatchPlayer* p, int word, int bit, int base) {
  return static_cast<std::int32_t>(
      rescale_percent(squad_ability(squad_player_of(*p), word, bit), static_cast<std::uint32_t>(base)));
}
// The grade of the player (bits 13..15 of ability word 7) and his trait flag.
int grade_of(const MatchPlayer* p) { return static_cast<int>((squad_word(p, 112) >> 13) & 7u); }
bool has_trait(const MatchPlayer* p) { return (squad_word(p, 112) & (1u << 23)) != 0; }

int other_side(const MatchPlayer* p) { return (p->side & 1) ^ 1; }
MatchPlayer& opposing_keeper(const MatchPlayer* p) { return player_by_id(first_id_of_side(other_side(p))); }
// The opposing side's active player (slot 1 when there is none).
MatchPlayer& opposing_active(const MatchPlayer* p) { return player_by_id(active_player_of_side(other_side(p))); }
using match_shorthands::dist_sq_to;
using match_shorthands::bearing_to;

using match_shorthands::trunc_i;

// Distance of the ball from the centre of the goal line the player attacks.
std::int32_t ball_distance_to_goal(const MatchPlayer* p) {
  // The goal centre lies at z 0, so the ball's own z is the offset. Both parts drop their
  // fractions and are squared in 64 bits.
  const std::int64_t dz = trunc_i(g_ball.m.z);
  const std::int64_t dx = trunc_i(g_ball.m.x - kGoalCentreX * side_sign_of(p));
  return static_cast<std::int32_t>(std::sqrt(static_cast<double>(dz * dz + dx * dx)));
}

// The free-kick shot flag of the free-kick taker's target choice; that
// choice does not set it yet, so it reads as clear.
int free_kick_shot_flag(const MatchPlayer*) {
  note_neighbour_call("free_kick_shot_flag");
  return 0;
}

// The gauge moves in steps of 8. A curl up to 64 gives g 8 and so 64, a curl above 80 gives 7 and
// 56, and 65 to 80 draws between those two.
std::int32_t free_kick_gauge(const MatchPlayer* p) {
  const int shot_flag = free_kick_shot_flag(p);
  const std::uint16_t spin = g_ball.m.curl;
  std::int32_t g = 8;
  if (spin > 80) g = 7;
  else if (spin >= 65) g = 8 - match_random_below(2);
  if (p->action_param_a == 2) {
    if (shot_flag != 0 && match_random_chance(50)) g -= 1;
    if (g < 6) return 40;
  } else {
    g = std::max(g, 7 - shot_flag);
  }
  return 8 * std::min(g, 10);
}

// The bonus of a well-placed shot below the top skill levels.
std::int32_t aimed_bonus(const MatchPlayer* p, std::int32_t r) {
  // The tests stop at the first that fails, so the two chances are drawn only below the strong
  // level and for a kicker facing within 48 of the goal. Reordering them changes how many random
  // draws are made.
  if (ai_skill_level() < kSkillStrong && gap(p->goal_angle, p->facing) < 48 && match_random_chance(pct(p, 4, 7, 30)) &&
      match_random_chance(pct(p, 6, 7, 40)))
    r += 16;
  return r;
}

// Below the strong skill levels a failed chance makes the kick a touch or
// a good deal harder.
std::int32_t miscued(std::int32_t r) { return match_random_below(2) != 0 ? 8 : r + 40; }

// Cases 1 and 2 return at once, while the later ones set r and pass through the bonus and the cap
// of 112 at the end. The distance e counts from 2048 outward and is never negative, so a nearer
// ball has e 0.
std::int32_t gauge_kick_gauge(MatchPlayer* p, std::int32_t d) {
  const std::int32_t e = std::max(d - kNearGoal, 0);
  const MatchPlayer& k = opposing_keeper(p);
  const std::uint32_t m = dist_sq_to(p, k);
  const int level = ai_skill_level();
  const std::int32_t finish = pct(p, 4, 14, 30);
  // 1. Close to the keeper near goal: a placed touch.
  if (m < k1024Sq && match_random_below(5) != 0 && e < 5120) return 8 + 8 * match_random_below(3);
  // 2. A composed finisher within 3072 of the keeper.
  if (m < k3072Sq && match_random_chance(finish) && pct(p, 4, 7, 30) < finish) {
    // With e 4096 this is 8 + 8 plus the draw: 16, 24 or 32.
    std::int32_t r = e / 512 + 8 + 8 * match_random_below(3);
    // The extra for the other foot needs this second finish draw to fail, although the first had
    // to pass to get here.
    if (!match_random_chance(finish) && mirror_of(p) != preferred_foot(p) && grade_of(p) < 4)
      r += 8 * ability_bonus_amount(p, e / 256);
    if (g_ball_play.ball_owner == 0) {
      if (level == kSkillTop) r += 24;
      else if (level == kSkillStrong) r += 16;
    }
    return std::min(r, kComputerGaugeCap);
  }
  std::int32_t r = 0;
  const std::int32_t power = pct(p, 4, 0, 30);
  // The draw comes first, so three kicks in four skip this case wherever the ball runs. With e
  // 8192 the gauge is 84.
  if (match_random_below(4) == 0 && m < k2048Sq && gap(g_ball.m.direction, bearing_to(p, k)) <= 12) {
    // 3. The ball runs at the keeper: a hard shot.
    r = e / 2048 + 80;
  } else if (m <= k3072Sq || e <= 3072) {
    // 4. Near the keeper or the goal.
    const float s = side_sign_of(p);
    if (m <= k2048Sq && e < 5120 && match_random_below(2) != 0) {
      r = 8;
    } else if (e < 5120 && match_random_below(3) == 0 &&
               !challengers_found_near(p, g_ball.m.direction, 40,
                                       dist_sq_int(g_ball.m.x, g_ball.m.z, kGoalCentreX * s, 0.0f))) {
      r = 8 + 8 * match_random_below(3);
    } else {
      // With e 5120 a draw of 0 gives 32 + 40 = 72 and a draw of 95 gives 34 + 40 = 74: the
      // smaller divisor makes the kick slightly harder.
      r = 8 * e / (1280 - match_random_below(96)) + 40;
      // Below the strong level this adds 0 to 40, at the strong level 0 to 24, and at the top
      // level nothing.
      if (level != kSkillTop) r += 8 * match_random_below(level < kSkillStrong ? 6 : 4);
      if (level < kSkillStrong && !match_random_chance(power + 10 * level)) r = miscued(r);
    }
  } else {
    // Far from both.
    r = 8 * e / (1024 - match_random_below(96)) + 40;
    // The scatter shrinks as power rises: below the strong level a power of 30 gives 2 + 3
    // choices, so 0 to 32 is added.
    if (level != kSkillTop) r += 8 * match_random_below((99 - power) / 33 + (level < kSkillStrong ? 3 : 0));
    if (level < kSkillStrong) {
      if (!match_random_chance(power)) r = miscued(r);
      // The same bonus is tried again at the return, so a kicker facing within 32 of the goal can
      // earn 16 twice and go from 64 to 96.
      if (gap(p->goal_angle, p->facing) < 32) r = aimed_bonus(p, r);
    }
  }
  // 5. The bonus of a well-placed shot.
  return std::min(aimed_bonus(p, r), kComputerGaugeCap);
}

// The first of the side's pressing pair who is free to go after the ball
// (not the kicker, not engaged); 255 when neither is.
std::uint8_t free_pair_member(const MatchPlayer* kicker, int side) {
  // The pair's order decides, so the first entry wins when both are free. The caller must have
  // chosen the pair just before, because other searches overwrite the same array.
  for (std::uint8_t id : g_team_positions.pressing_pair[side]) {
    if (!is_player_id(id)) continue;
    MatchPlayer* m = &player_by_id(id);
    if (m != kicker && !player_is_engaged(m)) return id;
  }
  return kNoPlayer;
}

// The mode byte is 48 whatever sub is. The kicking side's follower enters with sub 48, the chasing
// defender with sub 0.
void follow_shot(MatchPlayer* m, std::uint16_t sub) {
  m->work_byte_d = kFollowShot;  // the chase mode state 27 starts in
  enter_state(m, kActRunToBall, sub);
}

}  // namespace

// Picks the formula by the kicker's action state. The gauge shot, the free kick and the gauge kick
// give positive values, while the kicks handled at the end can come out negative.
std::int32_t computer_kick_gauge(MatchPlayer* p) {
  if (p->action_state == kActGaugeShot) return kTopGauge;
  const std::int32_t d = ball_distance_to_goal(p);
  if (p->action_state == kActFreeKick) return free_kick_gauge(p);
  if (p->action_state == kActGaugeKick) return gauge_kick_gauge(p, d);
  // Gives -40, -48, -56 or -64.
  if (d <= kNearGoal) return -8 * (5 + match_random_below(4));
  const std::int32_t e = d - kNearGoal;
  const std::int32_t a = pct(p, 5, 7, 50), b = pct(p, 4, 0, 30);
  std::int32_t r = 0;
  // The weaker formula comes up once in n draws: abilities of 50 and 50 give n = 4 + 4 + 1 = 9,
  // and 99 and 99 give 1, which picks it each time. With e 6144 and draws of 0 the results are -20
  // and -8.
  if (match_random_below((99 - b) / 10 + (99 - a) / 10 + 1) == 0) r = e / (1536 - match_random_below(256)) - 24;
  else r = e / (704 - match_random_below(64)) - 16;
  return std::min(r, kTopGauge);
}

std::int32_t shot_aim_offset(MatchPlayer* p) {
  constexpr std::int32_t kPostOffset = 688;
  // A finish of 95 passes 100 to the spread and one of 45 passes 150, so a better finisher stays
  // closer to 688. The callers choose the sign.
  const std::int32_t a = match_random_spread(195 - pct(p, 4, 14, 30));
  return kPostOffset + a + match_random_spread(static_cast<std::int32_t>(gap(p->facing, p->goal_angle) / 2));
}

// Returns a signed z on the goal line. Seen from behind, the pad bits count relative to the
// screen, so the result is negated as a whole for the 0x8000 orientation, the random one included.
std::int32_t kick_aim_z_from_pad(MatchPlayer* p) {
  constexpr int kViewFromBehind = 9;
  constexpr std::int32_t kNearCentre = 896;
  const std::uint32_t bits = g_match_pads.current_direction;
  if (g_match_pads.view.view_type >= kViewFromBehind) {
    std::int32_t z = 0;
    if (bits & 0x10u) z = -shot_aim_offset(p);
    else if (bits & 0x40u) z = shot_aim_offset(p);
    else z = match_random_spread(shot_aim_offset(p) / 3);
    return g_match_pads.view.view_orientation == 0x8000 ? -z : z;
  }
  // Bit 0x10 means negative z and 0x40 positive z for both sides; only 0x20 and 0x80 change places
  // with the side. The negative group is tested first and wins when bits of both are held.
  const std::uint32_t left = (p->side & 1) != 0 ? 0x30u : 0x90u;
  const std::uint32_t right = (p->side & 1) != 0 ? 0xC0u : 0x60u;
  if (bits & left) return -shot_aim_offset(p);
  if (bits & right) return shot_aim_offset(p);
  // Without a direction the gauge kick spreads with about 458, two thirds of 688, against 896 for
  // the other kicks.
  if (p->action_state == kActGaugeKick) return match_random_spread(shot_aim_offset(p) * 2 / 3);
  return match_random_spread(kNearCentre);
}

// Gathers an error A in 16-bit angle units, starting from b, and applies it at the end around H,
// the angle from the ball to the aim point. The z of that point must already be in aim_offset. The
// gauge shot goes where the player faces, with no error.
std::uint16_t gauge_kick_direction(MatchPlayer* p, std::int32_t b, std::int32_t c) {
  if (p->action_state == kActGaugeShot) return p->facing;
  const std::int32_t power = pct(p, 4, 0, 30), finish = pct(p, 4, 14, 30);
  const std::int32_t run = gk::run_speed_at_set_up(p);
  std::int32_t A = (99 - power) * 16 + b;
  // Running 400 over the limit adds 200, and with finish 83 and c 256 the second part adds 80 * 8
  // = 640.
  if (run >= pace_limit(p, 6400) && c > 240) A += (run - pace_limit(p, 6400)) / 2 + (163 - finish) * c * 8 / 256;
  // With c 256, finish 80 and a draw of 0 this adds 524288 / 336 = 1560.
  if (kick_under_pressure(p)) A += 2048 * c / (finish + 256 + match_random_below(pct(p, 1, 0, 50)));
  if (ball_free_frames() < static_cast<float>(fr(40))) A += 1024 + match_random_below((99 - power) * 10);
  if (mirror_of(p) != preferred_foot(p) && grade_of(p) <= 5) A += ability_bonus_amount(p, 12 * c);
  // A finish of 75 weighs each unit of side gap by 15, so a gap of 64 adds 960.
  A += (18 - finish / 25) * gk::side_gap(p);
  if (!has_trait(p) && !match_random_chance(power))
    A += 256 * std::abs(trunc_i(g_ball.m.vertical_speed * 0.00265957f));
  const float s = side_sign_of(p);
  float D = 13481.0f * s;
  // A ball at or over the goal line and between the posts gets an aim point 256 ahead of itself.
  // With the fixed x it could lie level with the ball or behind it, and the kick would turn
  // sideways or back.
  if (s * pred_x(0) + 256.0f >= kGoalCentreX && std::abs(trunc_i(pred_z(0))) < 939) D = pred_x(0) + 256.0f * s;
  if (gap(p->facing, g_ball.m.direction) > 31 && g_ball.m.speed > 6144) A += std::min(g_ball.m.speed, 16384) / 8;
  // From A 1000 and a run of 6000, kind 1 gives 30 + 1200 + 4 = 1234, kind 2 gives 1200 and an
  // open aim 700. The chain keeps the open-aim discount away from kinds 1 and 2.
  if (p->gauge_kick_kind == 1) A = run / 200 + 12 * A / 10 + 4;
  else if (p->gauge_kick_kind == 2) A = 12 * A / 10;
  else if (p->kick_flags & gk::kOpenAimFlag) A = 7 * A / 10;
  const std::uint16_t H = angle_to_point(pred_x(0), pred_z(0), D, static_cast<float>(gk::aim_offset(p)));
  // Three times in four a fast runner kicking 32 or more off his run errs only toward the run
  // direction. Otherwise the error is spread about H.
  if (run > pace_limit(p, 6912) && match_random_below(4) != 0 && gap(H, p->move_angle) >= 32) {
    const bool clockwise = static_cast<std::uint16_t>(H - p->move_angle) <= 0x8000;
    return static_cast<std::uint16_t>(clockwise ? H - match_random_below(A) : H + match_random_below(A));
  }
  return static_cast<std::uint16_t>(H + match_random_spread(A));
}

// Part of the answer is drawn at random, so two calls for the same kick can differ. The keeper and
// body contact are tested before any draw.
bool kick_under_pressure(MatchPlayer* p) {
  const MatchPlayer& k = opposing_keeper(p);
  if (dist_sq_to(p, k) < k512Sq && gap(bearing_to(p, k), p->goal_angle) <= 48) return true;
  if (p->contact_flag != 0) return true;
  const MatchPlayer& q = opposing_active(p);
  // Strengths of 90 against 50 leave a chance of 20 to shrug the opponent off; a lead of 20 or
  // less leaves none.
  if (match_random_chance(pct(p, 1, 0, 50) - pct(&q, 1, 0, 50) - 20)) return false;
  const std::uint32_t q2 = dist_sq_to(p, q);
  const std::uint32_t w = gap(p->facing, bearing_to(p, q));
  // The cone narrows with distance: any direction under 288 units, within 48 under 512 and within
  // 16 under 1024.
  if (q2 <= 82943 || (q2 < k512Sq && w < 49) || (q2 < k1024Sq && w < 17)) return true;
  // Between 512 and 640 units an opponent within 48 of the facing still presses, unless the finish
  // draw passes.
  return !(match_random_chance(pct(p, 4, 14, 30)) || q2 > 409599 || w >= 49);
}

// Call this once the ball has been launched, since the path, the line of the shot and the delay
// all come from its current motion. The steps share the pressing pairs, so each must finish with
// its pair before the next search replaces it.
void start_shot_reactions(MatchPlayer* p, int kind) {
  const int side = p->side & 1, other = side ^ 1;
  const float s = side_sign_of(p);
  // 1. The path of the shot and where it comes down.
  g_ball_play.last_kick_kind = static_cast<std::uint8_t>(kind);
  // Must run before step 2, which takes the landing point from the simulation copy.
  predict_ball_path(-288.0f, 0);
  // 2. A team-mate follows the shot toward where it comes down.
  set_pressing_pair_to_point(side, (kGoalCentreX * s + g_ball.sim.x) / 2.0f, g_ball.sim.z / 2.0f);
  if (const std::uint8_t id = free_pair_member(p, side); id != kNoPlayer) {
    follow_shot(&player_by_id(id), kFollowShot);
    g_active_player_pair[side].second = id;
  }
  // 3. A team-mate in the line of the shot runs beside it.
  set_pressing_pair_in_direction(side, g_ball.m.x, g_ball.m.z, g_ball.m.direction, 16, 0x1000000);
  // The search has replaced step 2's pair. Only members in state 7 are moved, so the follower
  // already sent after the ball keeps his task.
  for (std::uint8_t id : g_team_positions.pressing_pair[side]) {
    if (!is_player_id(id)) continue;
    MatchPlayer& m = player_by_id(id);
    if (m.action_state == kStraightSideState) enter_state(&m, kActRunToBall, kChaseBesideBall);
  }
  // 4. One defender goes after the ball.
  set_pressing_pair_by_arrival(other, 0, 0);
  // Both entries are recorded before the loop, so the first stays the active player even when the
  // second is the one sent.
  g_active_player_pair[other].active = g_team_positions.pressing_pair[other][0];
  g_active_player_pair[other].second = g_team_positions.pressing_pair[other][1];
  for (int i = 0; i < 2; ++i) {
    const std::uint8_t id = g_team_positions.pressing_pair[other][i];
    if (!is_player_id(id)) continue;
    MatchPlayer* m = &player_by_id(id);
    // A man already hunting the ball is accepted although engaged. The loop stops at the first who
    // qualifies, and control is updated only if he is the first entry.
    if (!(m->action_state == kActBallHunt || m->action_state == kActBallHuntJoined || !player_is_engaged(m))) continue;
    if (i == 0) update_controlled_players(m, 1);
    follow_shot(m, 0);
    break;
  }
  // 5. The ball is a shot now.
  const std::int32_t dk = static_cast<std::int32_t>(std::sqrt(static_cast<double>(dist_sq_to_opposing_keeper(p))));
  set_ball_state(kBallShot);
  if (!offside_watch_receive(p)) offside_watch_pass(p);
  g_ball.contact_lock = static_cast<std::uint8_t>(st(4));
  // 6. The keeper's reaction delay.
  std::int32_t T = match_random_below(2) + 2 - g_ball.m.speed / 4096;
  const std::int32_t a = 99 - pct(p, 4, 14, 30);
  if (p->action_state == kActFreeKick) {
    // With finish 80, a is 19 and the distance counts from 3357: a keeper 5037 away lowers T by
    // 1680 / 844 = 1. The free kick returns here, without the floor and the later adjustments.
    if (dk > 15 * a + 3072) T -= (dk - 15 * a - 3072) / (4 * a + 768);
    g_loose_ball.frames_since_touch = static_cast<float>(fr(T));
    return;
  }
  if (dk > 15 * a + 2560) T -= (dk - 15 * a - 2560) / (4 * a + 640);
  const std::uint32_t g = gap(g_ball.m.direction, p->facing);
  // Gaps from 33 to 63 leave T as it is.
  if (g <= 32) T += match_random_below(2);
  else if (g >= 64) T -= match_random_below(3) + 1;
  // The floor comes before the last adjustments, so a blocked line can still take T from -8 down
  // to -16.
  T = std::max(T, -8);
  if (p->gauge_kick_kind != 0 && p->action_state == kActGaugeKick) {
    T += 2;
  } else {
    // This search overwrites the defending side's pair, which is harmless only because step 4 has
    // already used it.
    if (keeper_line_blocked(p)) T -= match_random_below(3) + 6;
    if (gap(p->goal_angle, body_direction(p)) > gap(g_ball.m.direction, body_direction(p))) T += 2;
  }
  g_loose_ball.frames_since_touch = static_cast<float>(fr(T));
}

// Looks along the keeper's stored angle for a team-mate within 4 of it, no farther out than the
// ball. Height is negative upward, so a ball above 544 units counts as unblocked.
bool keeper_line_blocked(MatchPlayer* p) {
  constexpr float kHighBall = -544.0f;
  if (pred_y(0) < kHighBall) return false;
  MatchPlayer& k = opposing_keeper(p);
  const auto line = static_cast<std::uint16_t>(k.action_param_f);
  if (!is_player_id(set_pressing_pair_in_direction(k.side & 1, k.x, k.z, line, 8, k.ball_dist_sq))) return false;
  // The keeper stands at the point the pair is chosen from, so he may be
  // nominated himself; he never blocks his own line.
  for (std::uint8_t id : g_team_positions.pressing_pair[k.side & 1])
    if (is_player_id(id) && id != k.id && gap(k.bearings[player_slot(id)], line) <= 4) return true;
  return false;
}

// Returns true only when the player has entered the knock-on run. force lifts the open-play
// condition but not the shootout one.
bool start_state_18_action(MatchPlayer* p, int force) {
  const std::uint8_t situation = get_game_state(1);
  if (situation == kSituationShootout || is(motion_of(p), {733, 774, 775})) return false;
  if (force == 0 && situation != kSituationOpenPlay) return false;
  const int other = other_side(p);
  set_pressing_pair_near_player(other, p, 1);
  MatchPlayer& q = player_by_id(g_team_positions.pressing_pair[other][0]);
  const std::uint32_t d = dist_sq_to(p, q);
  const std::uint32_t w = gap(bearing_to(p, q), p->facing);
  // The opponent must be in one of these motions and either within 256 units and 48 of the facing,
  // or within 224 units and 72.
  if (is(motion_of(&q), {202, 236, 238, 249, 727, 728, 731, 733}) && ((d < 0x10000 && w <= 48) || (d < 0xC400 && w <= 72))) {
    MotionPlayer* mp = motion_player_of(*p);
    // A run more than 40 off the facing takes the sidestep, mirrored by the side the facing lies
    // on. Otherwise he runs directly away from the opponent.
    if (is(motion_of(p), {213, 248}) || gap(p->facing, p->move_angle) > 40) {
      start_motion(p, 506, 0);
      if (mp) mp->mirror = static_cast<std::uint16_t>(p->facing - p->move_angle) <= 0x8000 ? 1 : 0;
      p->sub_state = sub_code(KnockOnRunStep::kSidestep);
    } else {
      p->wanted_angle = static_cast<std::uint16_t>(bearing_to(p, q) + 0x8000);
      meeting_fields::flip_mirror(p);
      start_motion(p, 266, 0);
      p->sub_state = sub_code(KnockOnRunStep::kRun);
    }
    p->action_state = kActKnockOnRun;
    reblend(p, 8);
    return true;
  }
  // Even with a false result the opponent may have been put into a contact state.
  if (p->contact_flag != 0) put_opponent_in_contact_state(&q, p, 2);
  return false;
}

// Returns true when the kicker goes into the fall check or the trip. It judges the nearer of the
// other side's two active players, and the second counts only if both ids are valid.
bool kick_follow_through_contact(MatchPlayer* p) {
  const int other = other_side(p);
  set_pressing_pair_near_player(other, p, 1);
  const std::uint8_t a = g_active_player_pair[other].active, b = g_active_player_pair[other].second;
  MatchPlayer* q = &player_by_id(a);
  if (is_player_id(a) && is_player_id(b) && dist_sq_to(p, player_by_id(b)) < dist_sq_to(p, *q)) q = &player_by_id(b);
  const std::uint32_t d = dist_sq_to(p, *q);
  // A strength value of 80 leaves a chance of 30 to ride the contact. Without a lost contact, only
  // an opponent in one of the three states within 256 units matters.
  const bool lost_contact = p->contact_flag != 0 && !match_random_chance(pct(p, 1, 0, 50) - 50);
  if (!lost_contact && !(is(q->action_state, {13, 55, 68}) && d <= 0x10000)) return false;
  if (match_random_below(3) != 0) contact_fall_check(p, p, 0);
  else enter_state(p, kActContactFall, sub_code(ContactFallStep::kStartTrip));
  const std::uint32_t r = body_contact_with_foul_check(q, p, 1);
  // The two halves of r are separate arguments; a zero upper half means there is no contest to
  // resolve.
  if (r >> 16) resolve_contest(q, p, static_cast<std::int32_t>(r & 0xffff), static_cast<std::int32_t>(r >> 16));
  return true;
}

// Runs through all its tests before taking the ball: the predicted ball must be low, within 288
// units and less than 80 off the facing, and the motion's contact point must be able to get there
// in time.
bool reach_ball_from_ground(MatchPlayer* p) {
  constexpr std::uint16_t kBodyPlay = 601;
  constexpr float kLowBall = -96.0f, kBoneTop = -240.0f, kReach = 288.0f;
  if (get_game_state(1) != kSituationOpenPlay || g_ball_play.ball_owner == p->id) return false;
  const int k = fr(12);
  const float bx = pred_x(k), bz = pred_z(k);
  if (gap(angle_to_point(p->x, p->z, bx, bz), p->facing) >= 80 || pred_y(k) < kLowBall ||
      std::hypot(bx - p->x, bz - p->z) >= kReach)
    return false;
  const int mirror = mirror_of(p);
  std::uint16_t h = p->facing;
  // In motion 328 the play starts a quarter turn from the facing, toward the side the mirror
  // gives.
  if (motion_of(p) == 328) h = static_cast<std::uint16_t>(mirror ? p->facing - 0x4000 : p->facing + 0x4000);
  motion_contact_point(p, kBodyPlay, 0, h, static_cast<std::uint8_t>(mirror));
  // Copied at once, since the contact point comes back through a shared global.
  const float cx = g_bone_world_position.x, cz = g_bone_world_position.z;
  const auto dist = static_cast<float>(trunc_i(std::hypot(bx - cx, bz - cz)));
  // The speed needed to close the remaining distance in k + 1 frames. Up to 1024 the direction
  // does not matter; above that the ball must lie within 64 of the side direction, and the pace
  // limit applies.
  const std::int32_t v = trunc_i(dist * sim_rate_factor() / static_cast<float>(k + 1));
  const auto side_dir = static_cast<std::uint16_t>(mirror ? p->facing + 0x2000 : p->facing - 0x2000);
  if ((v > 1024 && gap(angle_to_point(cx, cz, bx, bz), side_dir) >= 64) || v > pace_limit(p, 4864)) return false;
  // One of these bones higher than 240 units means he is not down, and the play is refused.
  for (int bone : {16, 18, 17}) {
    if (figure_bone_position(*p, bone).y < kBoneTop) return false;
  }
  // The new heading is stored only now, after the last refusal, and before the aiming below reads
  // it.
  p->facing = h;
  g_ball_play.ball_owner = p->id;
  start_motion(p, kBodyPlay, 0);
  reblend(p, 4);
  aim_motion_at_ball_point(p, p->facing, 0, 2 * key_frame_of(kBodyPlay), 32);
  enter_state(p, kActKeeperSpring, sub_code(KeeperSpringStep::kBodyPlay));
  return true;
}

// Acts only when the first of the pair is within 256 units.
void contact_nearby_presser(MatchPlayer* p) {
  const int other = other_side(p);
  set_pressing_pair_near_player(other, p, 0);
  MatchPlayer& q = player_by_id(g_team_positions.pressing_pair[other][0]);
  if (dist_sq_to(p, q) < 0x10000) put_opponent_in_contact_state(p, &q, 0);
}

// Turns d in steps of 768 until neither side has a player within 8 of the line from the predicted
// ball. The searches replace both sides' pressing pairs, so a caller must not rely on older ones.
std::uint16_t nudge_direction_clear(const MatchPlayer* p, std::uint16_t d) {
  constexpr int kSteps = 32;
  constexpr std::uint16_t kStep = 768;
  constexpr std::uint32_t kWindow = 8;
  constexpr std::uint32_t kLineReachSq = 0x240000;
  constexpr std::uint32_t kClearLine = 32;
  constexpr std::uint8_t kNoPlayer255 = 255;
  const std::uint16_t m = motion_of(p);
  std::uint16_t reference = p->facing;
  // A direction within 32 of the facing says little about which way to turn, so the nearest
  // opponent's angle to the ball replaces it. An id outside the slots leaves the facing in place.
  if (m != 729 && m != 733 && angle_gap(p->facing, d) < kClearLine) {
    const std::uint8_t nearest = p->near_ids[(p->side & 1) ^ 1][0];
    if (nearest >= 1 && nearest < kMatchPlayerSlots) reference = player_by_id(nearest).ball_angle;
  }
  // The turn goes toward the reference and may pass it: with d 0x2000 and reference 0x1000 the
  // step is -768.
  const int step = static_cast<std::uint16_t>(d - reference) <= 0x8000 ? -kStep : kStep;
  const int own = p->side & 1;
  // After 32 steps d has turned 24576, three eighths of a circle, and is returned without a
  // further test.
  for (int i = 0; i < kSteps; ++i) {
    const float x = pred_x(st(8)), z = pred_z(st(8));
    const bool own_clear = set_pressing_pair_in_direction(own, x, z, d, kWindow, kLineReachSq) == kNoPlayer255;
    const bool other_clear = set_pressing_pair_in_direction(own ^ 1, x, z, d, kWindow, kLineReachSq) == kNoPlayer255;
    if (own_clear && other_clear) break;
    d = static_cast<std::uint16_t>(d + step);
  }
  return d;
}
