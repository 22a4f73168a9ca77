/*
 * Answers yes-or-no and small graded questions about a computer-driven player near the ball, from
 * the player records, the ball state and the sector, lane and proximity services.
 * is_side_ball_player decides who acts for the side: a held ball settles it at once, while a loose
 * ball goes through job, height and action-state tests. ai_player_heading supplies the direction
 * that the turning, closing-in, shooting-angle and going-past tests measure against. Several tests
 * end in or include a random draw, so asking twice in one frame can give two answers. Up is
 * negative y, and x is multiplied by the side's sign where attack direction matters.
 */
#include "match/ai/decisions/ball_player_tests.h"

#include <cmath>
#include <cstdlib>

#include "match/actions/shared/ball_views.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "platform/math_constants.h"
#include "match/core/proximity.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/tactics/team_tactics.h"

using namespace decision_fields;
using namespace decision_geometry;

namespace {

constexpr std::uint8_t kBallPlayerJob = 12;
constexpr std::uint8_t kStateWalk = 1, kStateDribble = 2, kStateMoveToTarget = 7,
                       kStateReceivePass = 11, kStateMeetBall = 14, kStateHunt = 15, kStateRunToBall = 27,
                       kStateSkillMove = 64, kStateHuntJoined = 67;
constexpr std::uint16_t kEarlyChoiceTouch = 88;
constexpr std::uint8_t kShotRequest = 4;
constexpr std::int32_t kShotTask = 13;
// Sector values below 90 leave the player his own facing. The search for a replacement starts at
// 99, so a sector valued 99 or more is never picked.
constexpr std::uint8_t kBlocked = 99, kFacingFree = 90;
constexpr std::uint32_t kGoalCentreSq = 7476800;

bool ball_loose() { return g_ball_play.ball_owner == 0; }

// A controlled ball passes whatever its height. For a loose one the sign of y matters: with a
// height of 384, a predicted y of -300 passes and -400 fails.
bool ball_low_within(float height, float rise) {
  if (!ball_loose()) return true;
  return g_ball.prediction.y[0] > -height && trunc_abs(g_ball.m.vertical_speed) < static_cast<std::int32_t>(rise);
}

// The squared ball distance of the opponent nearest the ball.
std::uint32_t nearest_opponent_ball_dist_sq(const MatchPlayer* p) {
  // Starting from the largest value means a side with no active player yields 0xffffffff, and any
  // ordinary distance then counts as nearer.
  std::uint32_t best = 0xffffffffu;
  const int other = (p->side & 1) ^ 1;
  for (int k = 0; k < kPlayersPerSide; ++k) {
    const MatchPlayer& o = player_by_id(static_cast<std::uint8_t>(first_id_of_side(other) + k));
    if (player_is_active(&o) && o.ball_dist_sq < best) best = o.ball_dist_sq;
  }
  return best;
}

bool one_two_shot_request_for(const MatchPlayer* p) {
  for (const auto& e : side_ai(p).one_two)
    if (e[0] == p->id && e[1] == kShotRequest) return true;
  return false;
}

// Last gate for a loose ball. Holding the job relaxes only the standing, walking and skill-move
// states; without it the ball must be closer than 256. States not listed refuse.
bool state_allows_ball_player(const MatchPlayer* p, bool in_job) {
  switch (p->action_state) {
    case 0:
    case kStateWalk:
    case kStateSkillMove: return in_job || p->ball_dist_sq < sq(256);
    case kStateDribble: return true;
    case kStateReceivePass:
      return g_ball.state_timer <= g_scaled_frames.entry[32] || g_ball.m.speed <= 0x2000;
    case kStateMeetBall:
      // Apart from owning the ball or being within 384 of it, he qualifies when its course is a
      // quarter turn or more off his bearing to it, so it is not running away from him.
      return g_ball_play.ball_owner == p->id || angle_distance(p->ball_angle, g_ball.m.direction) >= 0x4000 ||
             p->ball_dist_sq <= sq(384);
    case kStateRunToBall:
      if (g_ball_play.out_of_possession[p->team & 1] == 1) {
        if (!ball_loose()) return false;
        // Out of possession, an opponent within 1536 shortens his claim. At 1200 from the ball
        // with a man 1400 away he is refused; at 1000 he is accepted regardless.
        return (p->ball_dist_sq < sq(1536) && !nearest_opponent_within(p, 1536.0f)) || p->ball_dist_sq < sq(1024);
      }
      return p->ball_dist_sq < sq(1536);
    default: return false;
  }
}

// The aim angle the dribble reads in action state 2, by its sub-state.
std::uint16_t aim_by_sub_state(const MatchPlayer* p) {
  switch (p->sub_state) {
    case 8: case 16: case 40: case 44: case 64: case 68: case 69: case 80: case 82: case 89: case 96: case 104:
    case 136: case 152: case 176: case 208: case 216:
      return p->aim_angle_b;
    case 210: case 211: case 212: return p->aim_angle_c;
    default: return p->wanted_angle;
  }
}

}  // namespace

namespace decision_geometry {
MatchPlayer& opposing_active(const MatchPlayer* p) {
  const std::uint8_t id = g_active_player_pair[(p->side & 1) ^ 1].active;
  return player_by_id(is_player_id(id) ? id : 1);
}
MatchPlayer& opposing_keeper(const MatchPlayer* p) { return player_by_id(first_id_of_side((p->side & 1) ^ 1)); }
std::int32_t trunc_abs(float v) { return std::abs(static_cast<std::int32_t>(v)); }
// The sum is formed in float and loses its fraction in the conversion, so limits compared with it
// are whole squared units.
std::uint32_t dist_sq_to_point(const MatchPlayer* p, float x, float z) {
  const float dx = x - p->x, dz = z - p->z;
  return static_cast<std::uint32_t>(dx * dx + dz * dz);
}
// Reads the table kept in the first player's record, indexed by the second's slot. For bearings
// the order matters: swapping the arguments asks for the direction seen from the other man.
std::uint32_t dist_sq_between(const MatchPlayer* a, const MatchPlayer* b) { return a->dist_sq[player_slot(b->id)]; }
std::uint16_t bearing_between(const MatchPlayer* a, const MatchPlayer* b) { return a->bearings[player_slot(b->id)]; }
// A larger handicap lowers the cap: 100 gives 6400 - 1200 = 5200.
std::int32_t speed_cap_of(const MatchPlayer* p) { return 6400 - 12 * static_cast<std::int32_t>(p->speed_cap); }
}  // namespace decision_geometry

bool is_side_ball_player(const MatchPlayer* p) {
  // 1, 2.
  if (p->control_kind == 0) return false;
  if (!ball_loose()) return g_ball_play.ball_owner == p->id;
  // 3.
  if (g_active_player_pair[p->side & 1].active != p->id || get_game_state(1) != kSituationOpenPlay) return false;
  // A player moving to a target is treated as outside the job even if he has it, so he must meet
  // the tighter settled-ball test below.
  const bool in_job = p->job == kBallPlayerJob && p->action_state != kStateMoveToTarget;
  // The job holder gets looser terms, which keeps the role from flickering between players. A shot
  // request, the shot task or a skill move waives the height test, so a high ball does not take
  // the role from him in mid-action.
  if (in_job) {
    // 4.
    if (!one_two_shot_request_for(p) && p->ai_task != kShotTask && p->action_state != kStateSkillMove &&
        !ball_low_and_slow())
      return false;
    // The player nearest the ball of a side in possession keeps it.
    if (g_ball_play.out_of_possession[p->team & 1] == 0 && p->ball_dist_sq < sq(1536) &&
        p->ball_dist_sq < nearest_opponent_ball_dist_sq(p))
      return true;
  } else if (!ball_low_and_settled()) {
    // 5.
    return false;
  }
  // 6.
  return state_allows_ball_player(p, in_job);
}

// With a loose ball he keeps his facing unless its sector is too crowded, then takes the sector of
// lowest value. If no sector is below 99, the rule for a held ball applies: the aim angle in
// action state 2, otherwise the facing.
std::uint16_t ai_player_heading(const MatchPlayer* p) {
  if (ball_loose()) {
    if (direction_sector_value(p->facing) < kFacingFree) return p->facing;
    std::uint8_t best = kBlocked;
    std::uint16_t angle = 0;
    bool found = false;
    for (int k = 0; k < kDirectionSectors; ++k) {
      // The scan begins at the side's attack direction: sector 0 for side 0, sector 4 (0x8000) for
      // side 1. As only a strictly lower value replaces the best, ties go to the sector met first,
      // which favours going forward.
      const int sector = (4 * (p->side & 1) + k) % kDirectionSectors;
      const auto a = static_cast<std::uint16_t>(sector * 0x2000);
      const std::uint8_t v = direction_sector_value(a);
      if (v < best) {
        best = v;
        angle = a;
        found = true;
      }
    }
    if (found) return angle;
  }
  const std::uint16_t h = p->action_state == kStateDribble ? aim_by_sub_state(p) : p->facing;
  // 0xffff marks no angle and must not reach the angle arithmetic; it is read as 0, which is +x
  // for both sides.
  return h == 0xffff ? 0 : h;
}

bool ball_low_and_slow() { return ball_low_within(384.0f, 6016.0f); }
bool in_action_state_2(const MatchPlayer* p) { return p->action_state == kStateDribble; }

bool ball_high_for_receiver(const MatchPlayer* p) {
  return (p->action_state == kStateWalk || p->action_state == kStateMeetBall) && g_ball.m.y < -256.0f;
}

bool turning_in_state_2(const MatchPlayer* p) {
  if (p->action_state != kStateDribble) return false;
  return (p->speed > 512 && angle_distance(p->facing, ai_player_heading(p)) > 0x1400) ||
         p->sub_state == kEarlyChoiceTouch || ball_loose();
}

bool within_width_limit(int skip, const MatchPlayer* p) {
  if (skip != 0) return false;
  // The rating narrows the limit: 80 gives 7193 - 240 = 6953. A non-zero skip fails before this is
  // reached.
  return trunc_abs(p->z) <= 7193 - 3 * rated(p, kAbilityA, 40);
}

bool direction_turns_back(const MatchPlayer* p, std::uint16_t angle) {
  return play_deep_own_3008(p) && side_ai(p).active_turned_away == 0 &&
         angle_distance(angle, p->wanted_angle) > 0x4800;
}

// The cone along the movement direction is tried only when the one along the heading is empty.
// Being in a cone is not enough for 2: the opponent must also move within a quarter turn of his
// own bearing to the player.
int opponent_closing_in(const MatchPlayer* p) {
  const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  if (g_ball_play.ball_owner != p->id && pair.active != p->id && pair.second != p->id) return 0;
  std::uint8_t ids[11];
  const int other = (p->side & 1) ^ 1;
  int n = list_players_in_cone(p, other, ai_player_heading(p), 0x4000, 400.0f, ids);
  if (n == 0) n = list_players_in_cone(p, other, p->move_angle, 0x4000, 400.0f, ids);
  for (int i = 0; i < n; ++i) {
    const MatchPlayer& o = player_by_id(ids[i]);
    if (angle_distance(o.move_angle, o.bearings[player_slot(p->id)]) < 0x4000) return 2;
  }
  return 1;
}

bool keeper_back_pass_open(const MatchPlayer* p) {
  if (side_ai(p).active_turned_away == 0 || !play_deep_own_3008(p)) return false;
  const MatchPlayer& k = player_by_id(first_id_of_side(p->side & 1));
  if (k.id == p->id || pass_readiness(&k) < 50) return false;
  const std::uint16_t b = bearing_between(p, &k);
  const std::uint32_t d = dist_sq_between(p, &k);
  // The lane must be clear somewhat beyond the keeper. A squared distance of 1000000 becomes
  // 1200000, about 1.1 times the real distance. Dividing before multiplying keeps the product
  // within 32 bits for longer distances.
  return count_players_in_cone(p, b, 12, d, 2) == 0 && lane_is_clear(p, b, 12, d / 5 * 6);
}

bool cut_direction_allowed(const MatchPlayer* p, std::uint16_t angle) {
  if (g_computer_players.skill_level == 0) return false;
  std::int32_t c = flag(p, kFlagP) != 0 ? 40 : 10;
  const std::int32_t a = rated(p, kAbilityC, 40);
  // Ratings above 70 reduce the chance: with the flag set, 85 gives 40 - 15 = 25. The chance
  // counts only when an opponent is within 3072; otherwise a cut that passes the other tests is
  // allowed outright.
  if (a > 70) c += 70 - a;
  if (angle_distance(p->facing, p->goal_angle) >= 0x4000) return false;
  const std::uint32_t turn = angle_distance(angle, p->facing);
  // Only turns strictly between 22.5 and 67.5 degrees count as a cut.
  if (turn <= 0x1000 || turn >= 0x3000) return false;
  // 0xc000 points toward +z, so this is the direction of the nearer touchline. Close to it, cuts
  // within 67.5 degrees of that direction are refused; the goal-line test below does the same for
  // x at either end.
  const std::uint16_t near_touch = p->z > 0 ? 0xc000 : 0x4000;
  if (trunc_abs(p->z) > 6169 && angle_distance(angle, near_touch) < 0x3000) return false;
  const std::uint16_t near_goal = p->x > 0 ? 0 : 0x8000;
  if (trunc_abs(p->x) > 10905 && angle_distance(angle, near_goal) < 0x3000) return false;
  if (!lane_is_clear(p, angle, 32, sq(4096))) return false;
  if (nearest_opponent_within(p, 3072.0f)) return match_random_chance(c);
  return true;
}

bool ball_under_reach_height(const MatchPlayer* p) {
  if (!load_player_ball_view(p, p)) return false;
  const PlayerBallView* v = player_ball_view(p);
  if (!v || static_cast<std::int32_t>(v->own_frames) >= frames_for_sim_rate(224)) return false;
  const std::int32_t reach = static_cast<std::int32_t>(squad_ability_bits(squad_player_of(*p), 9, 14, 6));
  // Integer arithmetic, truncated toward zero: a reach of 10 gives -158 * 144 / 183 = -124, so an
  // own_height of -130 passes and -120 does not.
  return static_cast<std::int32_t>(v->own_height) < ((-148 - reach) * 144) / 183;
}

// Broader than a plain comparison. An opponent up to 2048 farther from the ball than the player
// still counts, and a close opponent, an expired ai_timer or a ball beyond 13209 in x also answers
// true.
bool opponent_nearer_ball(const MatchPlayer* p) {
  const int other = (p->side & 1) ^ 1;
  for (int k = 0; k < kPlayersPerSide; ++k) {
    const MatchPlayer& o = player_by_id(static_cast<std::uint8_t>(first_id_of_side(other) + k));
    if (player_is_active(&o) && o.ball_dist < p->ball_dist + 2048) return true;
  }
  return nearest_opponent_within(p, 1024.0f) || p->ai_timer == 0 || trunc_abs(g_ball.m.x) > 13209;
}

bool box_angle_for_strong_foot(const MatchPlayer* p) {
  const float s = side_sign(p);
  if (trunc_abs(p->z) >= 4392 || s * p->x <= kBoxLineX) return false;
  if (angle_distance(p->goal_angle, p->wanted_angle) < 0x1000) return false;
  // Multiplying z by the side's sign mirrors the pitch, so one foot rule serves both attack
  // directions.
  const bool strong_side = flag(p, kFootBit) != 0 ? s * p->z > 0 : s * p->z < 0;
  return strong_side && angle_distance(ai_player_heading(p), p->goal_angle) < 0x3000;
}

bool opposing_keeper_off_line(const MatchPlayer* p) {
  const MatchPlayer& k = opposing_keeper(p);
  const float goal_x = side_sign(p) * kGoalLineX;
  // The distance is taken from the goal centre, so sideways movement counts too; the limit is
  // about 2734 units.
  return dist_sq_to_point(&k, goal_x, 0.0f) > kGoalCentreSq;
}

int ball_moving_away(const MatchPlayer* p) {
  // The ball's travel per frame at the running rate, in the units of the
  // player's velocity.
  const float speed = static_cast<float>(g_ball.m.speed) / g_sim_rate.speed_divisor;
  const float turn = static_cast<float>(g_ball.m.direction) * kTwoPi / 65536.0f;
  // Works on the ball's velocity relative to the player's, with z negated because 0x4000 points to
  // -z. A ball rolling away at 30 while he chases it at 50 therefore counts as coming toward him.
  const float bx = speed * std::cos(turn) - p->vx;
  const float bz = -speed * std::sin(turn) - p->vz;
  const std::uint16_t rel = angle_to_point(0.0f, 0.0f, bx, bz);
  const std::uint32_t d = angle_distance(rel, p->ball_angle);
  return d < 0x4000 ? 1 : (d == 0x4000 ? 0 : -1);
}

bool mate_far_ahead_in_middle(const MatchPlayer* p, const MatchPlayer* m) {
  const float s = side_sign(p);
  // The random draw stands last, so it is made only once the positions fit. A rating of 60 gives a
  // chance of 80.
  return s * m->x > 6169.0f && s * m->x > s * p->x && trunc_abs(m->z) < 3624 &&
         trunc_abs(p->x - m->x) >= 4096 && match_random_chance(rated(p, kAbilityE, 40) + 20);
}

bool carrier_free_to_turn(const MatchPlayer* p) {
  const float s = side_sign(p);
  if (g_ball_play.ball_owner != p->id || s * p->x < -12057.0f || trunc_abs(p->z) > 8473) return false;
  if (nearest_opponent_within(p, 1024.0f) || p->speed <= 2048) return false;
  const std::uint8_t zone = player_zone_code(p->id);
  const std::uint16_t target = zone == 4 ? (p->z >= 0 ? 0x4000 : 0xc000) : p->goal_angle;
  // A player already facing within about 62 degrees of the target has no turn to make and is
  // refused. In zone 4 the target is the middle of the pitch, elsewhere the goal.
  if (angle_distance(p->facing, target) <= 0x2c00) return false;
  const float reach = zone == 5 ? 1280.0f : 1536.0f;
  const int other = (p->side & 1) ^ 1;
  for (int k = 0; k < kPlayersPerSide; ++k) {
    const MatchPlayer& o = player_by_id(static_cast<std::uint8_t>(first_id_of_side(other) + k));
    if (!player_is_active(&o) || dist_sq_between(p, &o) >= static_cast<std::uint32_t>(reach * reach)) continue;
    // The bearing runs from the player to the opponent, so a difference of 135 degrees or more
    // means the man is running almost straight at him. One such opponent inside the reach rules
    // the turn out.
    if (angle_distance(o.move_angle, bearing_between(p, &o)) >= 0x6000) return false;
  }
  return true;
}

bool can_go_past_opponent(const MatchPlayer* p, const MatchPlayer* o) {
  if (player_zone_code(p->id) != 4 || g_computer_players.skill_level <= 2) return false;
  // Drawn before the geometry is examined, so the chance is spent even when a later test refuses.
  if (!match_random_chance(flag(p, kFlagP) != 0 ? 75 : 50)) return false;
  const std::uint16_t h = ai_player_heading(p);
  const std::uint16_t to = bearing_between(p, o);
  const std::uint32_t d = dist_sq_between(p, o);
  if (angle_distance(h, p->goal_angle) <= 4095 || angle_distance(to, p->wanted_angle) <= 0x4000) return false;
  if (d <= sq(256) || d >= sq(512)) return false;
  // The opponent must be committed to the same run: faster than half the player's cap (over 2600
  // for a cap of 5200) and moving within 45 degrees of his heading.
  if (o->speed <= speed_cap_of(p) / 2 || angle_distance(o->move_angle, h) >= 8192) return false;
  if (o->action_state == kStateHunt || o->action_state == kStateHuntJoined) return false;
  if (angle_distance(o->move_angle, to) >= 0x7000) return false;
  return !(angle_distance(to, p->goal_angle) > 20480 && g_computer_players.keeper_pressing[(p->side & 1) ^ 1] != 0);
}

bool can_go_past_all_ahead(const MatchPlayer* p) {
  std::uint8_t ids[11];
  const int n = list_players_in_cone(p, (p->side & 1) ^ 1, 0, 0, 1024.0f, ids);
  if (n == 0) return false;
  // Every listed opponent must pass, each with his own random draw, so two men at a chance of 75
  // leave about 56. The list reaches 1024 but the single test stops at 512, so a man at 800 is
  // enough to refuse.
  for (int i = 0; i < n; ++i)
    if (!can_go_past_opponent(p, &player_by_id(ids[i]))) return false;
  return true;
}
