/*
 * Places players while the ball is dead and moves throw-in supporters about. restart_job_position
 * lets a place rule fill the shared g_restart_target_point, bends that point by role, attack level
 * and possession, and stores it as the player's target; nothing else may write the point between
 * those steps. Pad players go through pad_restart_input, which turns the stick into a short step
 * target, and keep_restart_clearance then pushes the target out of the area round the restart. For
 * throw-ins, send_throw_in_support picks a team-mate and throw_in_support_step runs his job_phase,
 * with ai_task as the wait and ai_target as the choice inside a phase.
 */
#include "match/setpieces/restart_positions.h"
#include "match/setpieces/free_kick.h"
#include "match/setpieces/set_piece_kick.h"

#include <cmath>
#include <optional>

#include "match/actions/shared/squared_distance.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/target_setters.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/mode5_queries.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/play_modes.h"
#include "match/setpieces/restarts.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_geometry.h"
#include "match/core/proximity.h"
#include "match/core/abilities.h"
#include "match/keeper/keeper_contacts.h"
#include "match/setpieces/restart_places.h"

namespace {

constexpr std::int32_t kCloseSq = 65536;  // 256 units
// Added to the ring's radius when a target is pushed out, so that it lands beyond the edge, which
// the tests count as inside.
constexpr float kRingMargin = 128.0f;
constexpr std::uint32_t kRunBit = 0x800;

// The limits of restart targets: a target moved by no rule is clamped to
// 13337 / 8601; the restart jobs keep x within 11545 (roles up to 16) and
// 12057, a throw-in job's shaped place within 10179.667; a walked target
// within 13401 and the touch line less 64.
constexpr float kClampX = 13337.0f, kClampZ = 8601.0f;
constexpr float kDeepRoleX = 11545.0f, kAnyRoleX = 12057.0f;
constexpr float kThrowInShapeX = 10179.667f;
constexpr float kFreeKickDefenceX = 10649.0f;
constexpr float kWalkLimitX = kGoalLineX - 64.0f, kWalkLimitZ = kTouchLineZ - 64.0f;
constexpr float kFreeKickRing = 2560.0f, kFreeKickPush = 2688.0f;
constexpr float kThrowInFarX = 8217.0f;
// The forward run of a throw-in supporter aims at this x of the attacked half.
constexpr float kEdgeRunX = 10649.0f;

// Zero counts as positive, so a factor made from it is never 0 and a player exactly on the middle
// line still gets a direction.
float sign_of(float v) { return v < 0.0f ? -1.0f : 1.0f; }
float side_sign(int side) { return (side & 1) == 0 ? 1.0f : -1.0f; }
bool team_has_ball(const MatchPlayer* p) { return g_ball_play.out_of_possession[p->team & 1] == 0; }

void restart_spot(const MatchPlayer& taker, float& x, float& z) { restart_position(x, z, taker.id); }

void clamp_abs(float& v, float limit) {
  if (std::fabs(v) > limit) v = sign_of(v) * limit;
}

// Point at distance r from (fx, fz) along a; r loses its fraction. Callers pass the point being
// moved as x, z and also use it for the angle, which works because the angle is worked out before
// the call writes anything.
void step_from(float& x, float& z, float fx, float fz, std::uint16_t a, float r) {
  x = fx + static_cast<float>(dir_step_x(a, static_cast<std::int32_t>(r)));
  z = fz + static_cast<float>(dir_step_z(a, static_cast<std::int32_t>(r)));
}

// The waiting-place offset of a player of the team with the ball.
void waiting_offset(MatchPlayer* p) {
  // The low byte of ai_timer picks one of four drifts of 512 along x or z. in_possession_place
  // draws a new one from 0 to 3 once the player has arrived, so waiting players shift about
  // instead of freezing.
  switch (p->ai_timer & 0xff) {
    case 0: p->job_target_x = 512, p->job_target_z = 0; break;
    case 2: p->job_target_x = -512, p->job_target_z = 0; break;
    case 3: p->job_target_x = 0, p->job_target_z = -512; break;
    default: p->job_target_x = 0, p->job_target_z = 512; break;
  }
  // Halves the sideways drift alone: 512 becomes 256 and -512 becomes -256, while a drift along x
  // keeps its full length.
  if (play_midpoint_own_half(p)) p->job_target_z = static_cast<std::int16_t>(p->job_target_z / 2);
}

// Runs the place rule that belongs to jobs 1 to 4. Another job leaves the shared point as its last
// user left it.
void base_place_by_job(const MatchPlayer* p) {
  switch (p->job) {
    case 1: restart_target_for_player(p); break;
    case 2: {
      // The free-kick rule needs to know which side is taking. That is read from restart_second,
      // and from player 1 when no valid id is stored there.
      const std::uint8_t second = g_match_flow.restart_second;
      restart_position_for_player(p, is_player_id(second) ? player_by_id(second).side : player_by_id(1).side);
      break;
    }
    case 3: throw_in_target_for_player(p); break;
    case 4: goal_kick_target_for_player(p); break;
    default: break;
  }
}

// The order matters: rule, role changes, drift, limits. The drift is added after the shaping so
// that the last clamps hold the sum and not just the shaped place.
void in_possession_place(MatchPlayer* p, float s, float level) {
  RestartTargetPoint& t = g_restart_target_point;
  base_place_by_job(p);
  waiting_offset(p);
  const std::uint8_t role = p->role;
  // At a corner with ai_word 0 the rule's x is replaced for the deep roles: most stand on the
  // halfway line, roles 4 and 5 stand 1024 inside their own half, and 8, 9, 22 and 23 move 1536
  // into the attacked half once wall_count reaches 4.
  if (p->job == 1 && p->ai_word == 0) {
    if ((role >= 1 && role <= 3) || role == 6 || role == 7) t.x = 0.0f;
    else if (role == 4 || role == 5) t.x = -1024.0f * s;
    else if (role == 8 || role == 9 || role == 22 || role == 23) t.x = g_free_kick.wall_count >= 4 ? 1536.0f * s : 0.0f;
  }
  // The level is halved in whole numbers, so the weight changes at even levels: levels 2 and 3
  // both give 1, level 4 gives 2.
  if (p->job == 1) t.z = blend_tenths(t.z, 0.0f, static_cast<float>(static_cast<int>(level) / 2));
  if (p->job == 3) {
    const float front = team_lines_of_side(p->side).most_advanced_x;
    const float half_level = static_cast<float>(static_cast<int>(level) / 2);
    const bool keep = (role >= 1 && role <= 4) || role == 6 || role == 7;
    const bool wide = role == 8 || role == 9 || role == 15 || role == 16 || role == 22 || role == 23;
    // Three treatments at a throw-in: these roles keep the rule's place, wide ones are drawn in x
    // toward the team's most advanced line (weight 5 per level, so 20 at level 4), and the rest
    // are also drawn toward the middle in z. Roles 29 to 40 get a plain push of 512 per level in
    // place of the blend in x.
    if (keep) {
    } else if (wide) {
      t.x = blend_percent(t.x, front, 5.0f * level);
    } else if (role >= 29 && role <= 40) {
      t.x += 512.0f * level * s;
      t.z = blend_tenths(t.z, 0.0f, half_level);
    } else {
      t.x = blend_percent(t.x, front, 5.0f * level);
      t.z = blend_tenths(t.z, 0.0f, half_level);
    }
    // The test uses the whole part of x: 10179.9 counts as 10179 and passes, while 10180 is pulled
    // back to 10179.667.
    if (static_cast<std::int32_t>(std::fabs(t.x)) > kThrowInShapeX) t.x = sign_of(t.x) * kThrowInShapeX;
  }
  t.x += static_cast<float>(p->job_target_x);
  t.z += static_cast<float>(p->job_target_z);
  if (role <= 16) clamp_abs(t.x, kDeepRoleX);
  clamp_abs(t.x, kAnyRoleX);
  // He stands within 256 of his place, so a new drift is drawn for a later turn. This turn's
  // target becomes his own position led by his velocity, which keeps him from being sent straight
  // back to the old place.
  if (p->speed == 0 && squared_distance(p->x, p->z, t.x, t.z) < static_cast<std::uint32_t>(kCloseSq)) {
    p->ai_timer = match_random_below(4);
    p->job_bytes[7] = static_cast<std::uint8_t>(g_sim_rate.sim_fps / 2);
    const auto ahead = static_cast<float>(scaled_frames(4));
    t.x = p->x + p->vx * ahead;
    t.z = p->z + p->vz * ahead;
  }
}

void out_of_possession_place(MatchPlayer* p, float s, float level) {
  RestartTargetPoint& t = g_restart_target_point;
  switch (p->job) {
    case 1:
      restart_target_for_player(p);
      break;
    case 2:
      base_place_by_job(p);
      clamp_abs(t.x, kFreeKickDefenceX);
      break;
    case 3: throw_in_target_for_player(p); break;
    case 4: goal_kick_target_for_player(p); break;
    default: break;
  }
  // Roles from 10 up are pushed forward 512 per level, then blended toward their side's offside
  // line with a weight that falls as the level rises: 15 at level 1, 0 at level 4. Because the
  // push comes first, the blend takes back part of it.
  if (p->role >= 10) {
    t.x += 512.0f * level * s;
    t.x = blend_percent(t.x, team_lines_of_side(p->side).offside_line_x, 5.0f * (4.0f - level));
  }
}

// Last corrections for the team with the ball: clear the line from ball to goal at a free kick,
// then stay behind the offside line. The second comes last so that nothing moves x past it
// afterwards.
void attacking_limits(MatchPlayer* p, float s) {
  RestartTargetPoint& t = g_restart_target_point;
  if (p->job == 2 && player_zone_code(p->id) >= 2 &&
      angle_distance(p->attack_angle, g_ball.m.direction) < 0x1000) {
    const float gx = kGoalLineX * s;
    const std::uint16_t g = angle_to_point(g_ball.m.x, g_ball.m.z, gx, 0.0f);
    const std::uint16_t h = angle_to_point(g_ball.m.x, g_ball.m.z, t.x, t.z);
    // Within 10240 of the goal, a place less than about 17 degrees (0xc00) off the line from ball
    // to goal centre is moved 256 sideways, and another 512 if that was not enough. It goes to the
    // side the player already stands on, so he need not cross that line.
    if (squared_distance(g_ball.m.x, g_ball.m.z, gx, 0.0f) < 10240u * 10240u && angle_distance(g, h) <= 0xc00) {
      t.z += 256.0f * sign_of(p->z);
      if (angle_distance(g, angle_to_point(g_ball.m.x, g_ball.m.z, t.x, t.z)) <= 0xc00) t.z += 512.0f * sign_of(p->z);
      clamp_abs(t.z, 2344.0f);
    }
  }
  // In drills the offside hold is dropped when mode5_rule_b does not hold or the other side has at
  // most one active player.
  const bool drill_free = g_match_settings.play_mode == kPlayModeDrills &&
                          (!mode5_rule_b() || count_active_players((p->side & 1) ^ 1) <= 1);
  if (!drill_free) {
    const float o = team_lines_of_side((p->side & 1) ^ 1).offside_line_x;
    // Multiplying by s lets one test serve both directions. With s = -1 and the line at -9000, a
    // target of -9000 gives 9000 > 8744 and is brought back to -8744.
    if (s * t.x > s * o - 256.0f) t.x = o - 256.0f * s;
  }
}

}  // namespace

// Radius to keep from the restart, by situation and by whether the player's team has the ball.
// keep_restart_clearance uses it to push targets out, and phase_find_spot uses it as the shortest
// distance at which to offer, so a change here moves both.
std::int32_t restart_spacing(const MatchPlayer* player) {
  const bool has_ball = team_has_ball(player);
  switch (get_game_state(1)) {
    case kSituationThrowIn:
      if (has_ball) return 1792;
      return std::fabs(g_match_flow.restart_x) >= kThrowInFarX ? 2624 : 2816;
    case kSituationCorner: return has_ball ? 1280 : 2560;
    case 28: return 1280;
    default: return 2560;
  }
}

void restart_job_position(MatchPlayer* player) {
  if (g_ball_play.ball_owner == player->id) return;
  // Between thinking turns the held commands are repeated and the new-press bits cleared, so that
  // a repeated button is not taken for a fresh press. The target stays as the last turn set it.
  if (!ai_update_slot_due(player) && !rethink_turn_due(player)) {
    player->command_bits = player->held_command_bits;
    player->new_press_bits = 0;
    return;
  }
  player->held_command_bits = player->command_bits;
  const float s = side_sign(player->side);
  g_restart_target_point.side_sign = s;
  const auto level = static_cast<float>(team_attack_level(player->team));
  if (team_has_ball(player)) {
    // Once the ball is on its way into the box with a known landing point, the early return keeps
    // the player's current target; a new waiting place would pull him away from where he is going.
    if (g_ball.state == kBallPassedIntoBox && g_ball_play.frozen_landing_x != kNoPoint) {
      player->command_bits = player->held_command_bits;
      player->new_press_bits = 0;
      return;
    }
    in_possession_place(player, s, level);
    attacking_limits(player, s);
  } else {
    out_of_possession_place(player, s, level);
  }
  // The drift is already in the stored place. waiting_offset rebuilds it from ai_timer on the next
  // turn, and phase_advanced_place uses the same two fields for its own offsets.
  player->job_target_x = player->job_target_z = 0;
  set_target_position_raw(player, g_restart_target_point.x, g_restart_target_point.z);
}

// Moves the player's target, not the player, out of the area round the restart. Returns 1 when it
// was pushed; that path skips the clamp at the end, so a caller must hold the result inside the
// pitch itself. Without a valid taker it returns 0 and changes nothing.
int keep_restart_clearance(MatchPlayer* player) {
  const std::uint8_t taker_id = g_match_flow.restart_taker;
  if (!is_player_id(taker_id)) return 0;
  const MatchPlayer& t = player_by_id(taker_id);
  float rx = 0.0f, rz = 0.0f;
  restart_spot(t, rx, rz);
  float& px = player->target_x;
  float& pz = player->target_z;
  const auto r = static_cast<float>(restart_spacing(player));
  const auto ring = static_cast<std::uint32_t>(r * r);
  const float ts = t.side == 0 ? 1.0f : -1.0f;
  switch (get_game_state(1)) {
    case kSituationThrowIn:
      // The ring is measured from the restart spot, but the push starts from where the taker
      // stands: a team-mate's target lands 1792 + 128 = 1920 from him.
      if (squared_distance(rx, rz, px, pz) <= ring) {
        step_from(px, pz, t.x, t.z, angle_to_point(t.x, t.z, px, pz), r + kRingMargin);
        return 1;
      }
      break;
    case kSituationCorner: {
      const float cx = kGoalLineX * sign_of(rx), cz = kTouchLineZ * sign_of(rz);
      if (squared_distance(cx, cz, px, pz) <= ring) {
        // The push starts from the corner at the end the taker's side attacks, on the ball's touch
        // line. A team-mate's target lands 1408 from it, an opponent's 2688.
        const float ex = kGoalLineX * ts, ez = kTouchLineZ * sign_of(g_ball.m.z);
        step_from(px, pz, ex, ez, angle_to_point(ex, ez, px, pz), r + kRingMargin);
        return 1;
      }
      break;
    }
    case kSituationFreeKick:
      // With the kick under way, the zone of the target decides how it is moved. Before that, the
      // plain ring below applies.
      if (t.action_state == kActFreeKick) {
        const int k = restart_zone_of_point(player, px, pz);
        if (k == 0) break;
        // The delay makes pad_restart_walk ignore the stick for a while, so the push is not
        // overwritten by the next step.
        player->restart_walk_delay = static_cast<std::uint8_t>(scaled_frames(12));
        const float bx = g_ball.m.x, bz = g_ball.m.z;
        if (k == 1) {
          // A live pad player of the taking team may come as near as 768 + 64 = 832 to the ball,
          // the distance zone 2 uses round the taker; others are put at 2624.
          const float d = is_pad_controlled_live(player) && player->team == t.team ? 768.0f : 2560.0f;
          step_from(px, pz, bx, bz, angle_to_point(bx, bz, px, pz), d + 64.0f);
        } else if (k == 2) {
          step_from(px, pz, t.x, t.z, angle_to_point(t.x, t.z, px, pz), 832.0f);
        } else {
          // For the remaining zones the player slides along the line from taker to ball. e first
          // points square away from that line on his side, then turns 0x3a00 toward his heading.
          // With the line at 0, the player on the 0x4000 side and heading 0x8000, e becomes
          // 0x7a00: nearly parallel to the line, but still leaning 0x600 outward.
          const float mx = static_cast<float>(static_cast<std::int32_t>((t.x + bx) * 0.5f));
          const float mz = static_cast<float>(static_cast<std::int32_t>((t.z + bz) * 0.5f));
          const std::uint16_t a = angle_to_point(t.x, t.z, bx, bz);
          const std::uint16_t to_player = angle_to_point(mx, mz, player->x, player->z);
          std::uint16_t e = static_cast<std::uint16_t>(((to_player - a) & 0xffff) <= 0x8000 ? a + 0x4000 : a - 0x4000);
          e = static_cast<std::uint16_t>(((player->move_angle - e) & 0xffff) <= 0x8000 ? e + 0x3a00 : e - 0x3a00);
          step_from(px, pz, player->x, player->z, e, 512.0f);
        }
        return 1;
      }
      // A player already inside the ring keeps his target, so he can still walk out; one outside
      // may not aim into it, and his target is put at 2688, just past the 2560 ring.
      if (squared_distance(player->x, player->z, rx, rz) > static_cast<std::uint32_t>(kFreeKickRing * kFreeKickRing) &&
          squared_distance(rx, rz, px, pz) <= static_cast<std::uint32_t>(kFreeKickRing * kFreeKickRing)) {
        step_from(px, pz, rx, rz, angle_to_point(rx, rz, px, pz), kFreeKickPush);
        return 1;
      }
      break;
    case kSituationGoalKick: {
      // ts turns x so that the kicking side's own goal is always at the negative end. A target at
      // or behind the limit is set 128 in front of it: -9113 gives -8985.
      const float g = team_has_ball(player) ? -9113.0f : -7705.0f;
      if (ts * px <= g) {
        player->restart_walk_delay = static_cast<std::uint8_t>(scaled_frames(16));
        // a points straight along x toward the ball and b toward the target. If they agree he
        // keeps his z, otherwise he slides 512 along z. The turn from a to b is mirrored between
        // the two ends, which the sign of the ball's x makes up for.
        const std::uint16_t a = angle_to_point(player->x, player->z, g_ball.m.x, player->z);
        const std::uint16_t b = angle_to_point(player->x, player->z, px, pz);
        px = ts * (g + 128.0f);
        if (a == b) {
          pz = player->z;
        } else {
          const float c = (((b - a) & 0xffff) > 0x8000 ? 1.0f : -1.0f) * sign_of(g_ball.m.x);
          pz = player->z + 512.0f * c;
        }
        return 1;
      }
      break;
    }
    case 28: {
      // The kept area here is a box, not a ring, centred 768 up the pitch from the spot and
      // reaching 1344 in x and 512 in z. For a spot at x 0 and a taker of side 0 it runs from -576
      // to 2112.
      const auto qx = static_cast<std::int32_t>(rx) + static_cast<std::int32_t>(768.0f * ts);
      const auto qz = static_cast<std::int32_t>(rz);
      if (std::abs(qx - static_cast<std::int32_t>(px)) <= 1344 && std::abs(qz - static_cast<std::int32_t>(pz)) <= 512) {
        player->restart_walk_delay = static_cast<std::uint8_t>(scaled_frames(12));
        // A player level with the box is sent round its end in x, another past its side in z, so
        // he leaves on the side he stands on. The 256 step along his heading keeps him moving
        // along the edge instead of stopping against it.
        if (std::abs(qz - static_cast<std::int32_t>(player->z)) <= 512) {
          px = static_cast<float>(player->x < static_cast<float>(qx) ? qx - 1344 : qx + 1344);
          pz += static_cast<float>(dir_step_z(player->move_angle, 256));
        } else {
          pz = static_cast<float>(player->z < static_cast<float>(qz) ? qz - 768 : qz + 768);
          px += static_cast<float>(dir_step_x(player->move_angle, 256));
        }
        return 1;
      }
      break;
    }
    default: break;
  }
  if (std::fabs(px) >= kClampX) px = sign_of(px) * kClampX;
  if (std::fabs(pz) >= kClampZ) pz = sign_of(pz) * kClampZ;
  return 0;
}

// The input must be loaded first, because pad_restart_walk works on the player's command bits.
void pad_restart_input(MatchPlayer* player) {
  if (!is_pad_controlled(player)) return;
  load_player_pad_input(player);
  pad_restart_walk(player);
}

namespace {

constexpr std::uint8_t kThrowInCamera = 5, kFreeKickCamera = 7, kCornerCamera = 8, kGoalKickCamera = 9;

// Quarter of the turn an angle lies in: the view's orientation takes its
// upper bounds exclusive, a direction inclusive.
int view_quadrant(std::uint16_t a) { return (a <= 0x2000 || a >= 0xe000) ? 0 : a < 0x6000 ? 1 : a < 0xa000 ? 2 : 3; }
// At exactly 0x6000 this gives 1 where view_quadrant gives 2, so one cannot stand in for the other
// without turning the walk a quarter at the bounds.
int direction_quadrant(std::uint16_t a) {
  return (a <= 0x2000 || a >= 0xe000) ? 0 : a <= 0x6000 ? 1 : a <= 0xa000 ? 2 : 3;
}

}  // namespace

// The turn to add to the pad direction so that the stick matches the view used for the restart.
// Zero means no turn; an empty result means there is no walking in that situation, and
// pad_restart_walk then stops without touching the target.
std::optional<std::uint16_t> restart_walk_correction(std::uint8_t situation) {
  const PadViewInputs& view = g_match_pads.view;
  const std::uint8_t taker = g_match_flow.restart_taker;
  const MatchPlayer* t = is_player_id(taker) ? &player_by_id(taker) : nullptr;
  const bool pad_taker = t && t->control_kind == 0;
  switch (situation) {
    case kSituationKickOff:
      return static_cast<std::uint16_t>(pad_taker && g_match_flow.restart_z < 0.0f ? 0x8000 : 0);
    case kSituationFreeKick:
    case kSituationCorner: {
      const std::uint8_t kind = situation == kSituationFreeKick ? kFreeKickCamera : kCornerCamera;
      if (view.camera_kind != kind || !pad_taker) return 0;
      // The difference runs from -3 to 3 and wraps in 16 bits: ball direction in quarter 1 and
      // view in quarter 2 give -1, which becomes 0xc000, a quarter turn back.
      const int quarters = direction_quadrant(g_ball.m.direction) - view_quadrant(view.view_orientation);
      return static_cast<std::uint16_t>(quarters * 0x4000);
    }
    case kSituationThrowIn: {
      if (view.camera_kind != kThrowInCamera || !pad_taker) return 0;
      // Both tables are indexed by the quarter of the throw-in view and differ by half a turn at
      // quarters 1 and 3.
      static constexpr std::uint16_t kLeftTouchLine[4] = {0xc000, 0, 0x4000, 0};
      static constexpr std::uint16_t kRightTouchLine[4] = {0xc000, 0x8000, 0x4000, 0x8000};
      const int q = direction_quadrant(view.throw_in_view_angle);
      return g_match_flow.restart_z >= 0.0f ? kLeftTouchLine[q] : kRightTouchLine[q];
    }
    case kSituationGoalKick: {
      // Unlike the other restarts, a goal kick needs just a valid taker here, whether or not he is
      // on a pad.
      if (view.camera_kind != kGoalKickCamera || !t) return 0;
      const bool attacking = t->attack_angle != 0;
      if (view.view_orientation == 0) return static_cast<std::uint16_t>(attacking ? 0x8000 : 0);
      if (view.view_orientation == 0x8000) return static_cast<std::uint16_t>(attacking ? 0 : 0x8000);
      return static_cast<std::uint16_t>(attacking ? 0x4000 : 0xc000);
    }
    case kSituationRestartKind9:
      return 0;
    default:
      return std::nullopt;
  }
}

// Sets a pad player's target a short step ahead of where he stands, so he keeps walking while the
// stick is held. With the stick released the old target stays, but it is still checked against the
// restart area.
void pad_restart_walk(MatchPlayer* player) {
  // A delay of 3 swallows two calls, and the third walks again.
  if (player->restart_walk_delay != 0) {
    player->restart_walk_delay = static_cast<std::uint8_t>(player->restart_walk_delay - 1);
    if (player->restart_walk_delay != 0) return;
  }
  constexpr std::uint8_t kFixedView = 12;
  if (!(g_match_pads.view.view_type == kFixedView && is_pad_controlled(player)))
    g_match_pads.current_direction = rotate_pad_bits_for_view(player->command_bits);
  if (g_match_pads.current_direction != 0) {
    const std::optional<std::uint16_t> turn = restart_walk_correction(get_game_state(1));
    if (!turn) return;
    const auto d = static_cast<std::uint16_t>(pad_direction(player) + *turn);
    const float r = (player->command_bits & kRunBit) != 0 ? 512.0f : 320.0f;
    step_from(player->target_x, player->target_z, player->x, player->z, d, r);
  }
  // Clearance comes after the step so that it sees the new target, and the limits come last
  // because a pushed target leaves keep_restart_clearance unclamped.
  keep_restart_clearance(player);
  clamp_abs(player->target_x, kWalkLimitX);
  clamp_abs(player->target_z, kWalkLimitZ);
}

// ---- Throw-in support runs ----

namespace {

constexpr std::uint8_t kThrowInJob = 3;
constexpr float kFarThrowInX = kBoxLineX;
constexpr float kSupportLimitX = 13209.0f, kSupportLimitZ = 8473.0f;
constexpr float kNearGoalLineX = 12057.0f;
constexpr float kWideSpotZ = kBoxHalfWidth;

// The player taking the current throw-in. The throw-in watch's thrower is
// the last throw's and stays so until this one is taken: read from it, the
// walk to the places would send the new taker to offer himself to the old
// one, and he would never reach the spot.
std::uint8_t throw_in_taker() { return g_match_flow.restart_taker; }

// Phase 4 looks for a spot and phase 3 waits at it. A supporter passes between the two, so both
// must count or a second player would be sent in his place.
bool offering(const MatchPlayer& q) { return q.job == kThrowInJob && (q.job_phase == 3 || q.job_phase == 4); }

// Whether a player of the role may go and offer himself to the thrower.
bool role_may_support(std::uint8_t role, bool ball_back, bool f1, bool f2, int count) {
  bool ok;
  // Roles are split by which half of the width the throw is in: f1 admits one group, f2 the other,
  // and 1, 2, 6 and 7 also need the ball in their own half.
  switch (role) {
    case 1: case 2: ok = ball_back && f1; break;
    case 3: case 4: case 5: ok = false; break;
    case 6: case 7: ok = ball_back && f2; break;
    case 8: case 10: case 11: case 15: case 17: case 18: case 22: case 24: case 25: case 29: case 31: case 32:
    case 36: case 37: ok = f1; break;
    case 9: case 13: case 14: case 16: case 20: case 21: case 23: case 27: case 28: case 30: case 34: case 35:
    case 39: case 40: ok = f2; break;
    default: ok = false; break;
  }
  // These roles never go first: role 7 may pass the test above and still has to wait until a
  // team-mate is offering himself.
  const bool needs_company = role == 1 || role == 7 || role == 31 || role == 33 || role == 35 || role == 36 ||
                             role == 38 || role == 40;
  return ok && (!needs_company || count >= 1);
}

int team_players_in_phase(const MatchPlayer* p, std::uint8_t phase) {
  int n = 0;
  const int first = first_id_of_side(p->side & 1);
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (player_is_active(&q) && q.job == kThrowInJob && q.job_phase == phase) ++n;
  }
  return n;
}

// Team-mates whose target lies within r of (x, z).
int team_targets_near(const MatchPlayer* p, float x, float z, float r) {
  int n = 0;
  const int first = first_id_of_side(p->side & 1);
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (id == p->id || !player_is_active(&q)) continue;
    if (squared_distance(q.target_x, q.target_z, x, z) < static_cast<std::uint32_t>(r * r)) ++n;
  }
  return n;
}

// Turns a by n, the shorter way toward the other angle. n is not cut at that angle: from 0 toward
// 0x1000 with n 0x2400 the result is 0x2400.
std::uint16_t turn_by(std::uint16_t a, std::uint16_t toward_angle, std::uint32_t n) {
  return static_cast<std::uint16_t>(((toward_angle - a) & 0xffff) <= 0x8000 ? a + n : a - n);
}

// Phase 3: walk to the chosen spot, then make small moves to stay available. d2 is the squared
// distance to his target, dr the one to the restart spot. target2 holds the chosen spot while
// target wanders round it, so the small moves do not add up to a drift.
void phase_offer(MatchPlayer* p, std::uint32_t d2) {
  const MatchPlayer& th = player_by_id(throw_in_taker());
  float rx = 0.0f, rz = 0.0f;
  restart_spot(player_by_id(g_match_flow.restart_taker), rx, rz);
  const std::uint32_t dr = squared_distance(p->x, p->z, rx, rz);
  if (d2 > 1408u * 1408u && angle_distance(p->move_angle, p->goal_angle) < 0x2000) p->pressure_mode = 6;
  else p->pressure_mode = d2 > 896u * 896u ? 4 : 3;
  if (d2 >= 256u * 256u || p->speed != 0) return;
  // A spot 4608 or more from the restart is no use, so phase 4 looks for another.
  if (dr >= 4608u * 4608u) {
    p->job_phase = 4;
    return;
  }
  p->pressure_mode = 2;
  // The wait between moves applies from 1433 outward; nearer to the spot he acts at once.
  if ((dr >= 1433u * 1433u && p->ai_task != 0)) return;
  if (!is_player_id(th.id)) return;
  if (count_players_in_cone(&th, th.facing, 32, 3072u * 3072u, 2) == 0) {
    p->job_phase = 4;
    return;
  }
  if (team_targets_near(p, p->target_x, p->target_z, 768.0f) > 1 &&
      count_outfield_near_point(p->team, 768.0f, p->x, p->z) > 1) {
    p->job_phase = 4;
    return;
  }
  const auto a = static_cast<std::uint16_t>(match_random_below(65536));
  const float r = 256.0f + static_cast<float>(match_random_below(128));
  step_from(p->target_x, p->target_z, p->target2_x, p->target2_z, a, r);
  const std::uint16_t b = angle_to_point(th.x, th.z, p->target2_x, p->target2_z);
  const std::uint32_t g = angle_distance(th.facing, b);
  // State 0 goes back to the chosen spot, replacing the random step, and passes to 1 once the
  // thrower faces within 45 degrees of it. State 1 cuts across the thrower's view: with the spot
  // 0x1000 off his facing he moves 0x400 toward it, at least 2048 away from the thrower. When the
  // thrower turns away, the random step stands and the state falls back to 0.
  if (p->ai_target == 0) {
    p->target_x = p->target2_x;
    p->target_z = p->target2_z;
    if (g < 0x2000) p->ai_target = 1;
  } else if (p->ai_target == 1) {
    if (g < 0x2000) {
      const float reach = std::fmax(2048.0f, static_cast<float>(static_cast<std::int32_t>(std::sqrt(static_cast<float>(dr)))));
      step_from(p->target_x, p->target_z, th.x, th.z, static_cast<std::uint16_t>(turn_angle_toward(b, th.facing, g / 4)),
                reach);
    } else {
      p->ai_target = 0;
    }
  }
  p->action_param_a = 4864 - 12 * static_cast<std::int32_t>(p->fatigue);
  // One time in ten the wait is scaled_frames(1), otherwise up to two more scaled frames are
  // added. The unused draw below has to stay, since removing it would change the numbers that
  // later draws get.
  if (match_random_below(100) < 10) {
    p->ai_task = scaled_frames(1);
  } else {
    match_random_below(3);  // drawn and not used, as the game does
    p->ai_task = scaled_frames(1) + scaled_frames(match_random_below(3));
  }
}

// Phase 4: tries up to three places round the restart spot and takes the first with no team-mate's
// target within 640. Then it always passes to phase 3.
void phase_find_spot(MatchPlayer* p) {
  const MatchPlayer& th = player_by_id(throw_in_taker());
  float rx = 0.0f, rz = 0.0f;
  restart_spot(player_by_id(g_match_flow.restart_taker), rx, rz);
  bool found = false;
  float qx = p->x, qz = p->z;
  const bool near_goal_line = std::fabs(rx) >= kNearGoalLineX;
  for (int i = 0; i < 3 && !found; ++i) {
    std::uint16_t a = angle_to_point(rx, rz, rx, 0.0f);
    float r = static_cast<float>(restart_spacing(p) + match_random_below(256));
    // f tells which way round the attacked end lies, so the tries run straight in from the touch
    // line, then about 34 degrees back (0x1800), then about 51 degrees forward (0x2400). Near a
    // goal line all of them turn toward the centre instead, the last at a fixed 3712.
    const bool f = ((th.attack_angle - a) & 0xffff) <= 0x8000;
    const std::uint16_t c = angle_to_point(rx, rz, 0.0f, 0.0f);
    if (i == 0) {
      if (near_goal_line) a = turn_by(a, c, 0x800);
    } else if (i == 1) {
      if (!near_goal_line) a = static_cast<std::uint16_t>(f ? a - 0x1800 : a + 0x1800);
      else a = turn_by(a, c, 0x2400);
    } else {
      if (!near_goal_line) {
        a = static_cast<std::uint16_t>(f ? a + 0x2400 : a - 0x2400);
      } else {
        a = turn_by(a, c, 0x2400);
        r = 3712.0f;
      }
    }
    step_from(qx, qz, rx, rz, a, r);
    // Held in x before the crowding test, so that the test looks at the place he would really be
    // sent to.
    if (std::fabs(qx) >= kSupportLimitX) qx = sign_of(qx) * kSupportLimitX;
    found = team_targets_near(p, qx, qz, 640.0f) == 0;
  }
  p->ai_task = scaled_frames(4);
  p->ai_target = 0;
  p->job_phase = 3;
  if (found) {
    p->target_x = p->target2_x = qx;
    p->target_z = p->target2_z = qz;
  } else {
    // With all three places taken, his present position becomes the spot to wander round, and the
    // target is left alone.
    p->target2_x = p->x;
    p->target2_z = p->z;
  }
}

void phase_advanced_place(MatchPlayer* p) {
  float rx = 0.0f, rz = 0.0f;
  restart_spot(player_by_id(g_match_flow.restart_taker), rx, rz);
  RestartTargetPoint& t = g_restart_target_point;
  throw_in_target_for_player(p);
  const float ss = side_sign(p->side);
  t.side_sign = ss;
  float x = t.x, z = t.z;
  // ai_target sets how far up he goes between the throw-in and the attacked goal line: halfway for
  // 0 and 3, a third for 1, two thirds for 2. The choices also differ in how far z is drawn toward
  // the side of the throw.
  switch (p->ai_target) {
    case 0: x = (kGoalLineX * ss + rx) * 0.5f; break;
    case 1:
      x = (kGoalLineX * ss + 2.0f * rx) * 0.33333334f;
      z = blend_tenths(z, rz, 2.0f);
      break;
    case 2:
      x = (2.0f * kGoalLineX * ss + rx) * 0.33333334f;
      z = blend_tenths(z, rz * 0.5f, 3.0f);
      break;
    default:
      x = (kGoalLineX * ss + rx) * 0.5f;
      z = blend_tenths(z, rz * 0.2f, 5.0f);
      break;
  }
  // On the throw's side, a place wider than the box is moved half the way back to its edge: 3000
  // outside becomes 1500.
  if (sign_of(z) == sign_of(rz) && static_cast<std::int32_t>(std::fabs(z)) > kWideSpotZ)
    z = (z + kWideSpotZ * sign_of(z)) * 0.5f;
  x += static_cast<float>(p->job_target_x);
  z += static_cast<float>(p->job_target_z);
  t.x = x;
  t.z = z;
  // The place goes through the shared point and is read back after the call, so that a change made
  // to it there is not lost.
  keep_z_spacing(p, 1536.0f, p->ai_saved_bits, t.z);
  x = t.x;
  z = t.z;
  // On arrival he picks the next run: offsets of 0 to 511, then ai_target, where a later test
  // overrides an earlier one. Choices 1 and 2 need two opponents within 2048. The target stored
  // below is still the old one; the new choice counts from the next call.
  if (squared_distance(p->x, p->z, x, z) < static_cast<std::uint32_t>(kCloseSq) && p->speed == 0) {
    p->job_target_x = static_cast<std::int16_t>(match_random_below(512));
    p->job_target_z = static_cast<std::int16_t>(match_random_below(512));
    p->ai_target = 0;
    const SquadPlayer& sp = squad_player_of(*p);
    if (count_opponents_near(p, 2048.0f) >= 2) {
      if ((sp.ability[6] >> 28) & 1u) p->ai_target = 1;
      if ((sp.ability[4] >> 31) & 1u) p->ai_target = 2;
    }
    if (play_deep_opp_6016(p) &&
        match_random_chance(static_cast<std::int32_t>(rescale_percent(squad_ability(sp, 0, 16), 20))))
      p->ai_target = 3;
    p->ai_task = scaled_frames(4);
    const MatchPlayer& taker = player_by_id(g_match_flow.restart_taker);
    // If the thrower is not facing him within about 11 degrees, he drops back to phase 2, where
    // ai_task must run out before another run.
    if (angle_distance(taker.facing, taker.bearings[p->id % kMatchPlayerSlots]) > 0x800) p->job_phase = 2;
  }
  set_target_position_raw(p, x, z);
}

}  // namespace

// Sends at most one more team-mate per call to offer himself, the one nearest to the thrower whose
// role allows it; pad players are not sent. Two may be out when the throw is beyond the box line
// and three elsewhere.
void send_throw_in_support() {
  const std::uint8_t th_id = throw_in_taker();
  if (!is_player_id(th_id) || !player_id_valid_in_mode(th_id)) return;
  const MatchPlayer& th = player_by_id(th_id);
  const int limit = std::fabs(g_match_flow.restart_x) > kFarThrowInX ? 2 : 3;
  // Situation frames that must have passed before the first, second and third supporter go.
  const std::int32_t start_frames[3] = {0, 0, 2 * static_cast<std::int32_t>(g_sim_rate.sim_fps)};
  const int first = first_id_of_side(th.side & 1);
  int count = 0;
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (id != g_match_flow.restart_taker && player_is_active(&q) && offering(q)) ++count;
  }
  const float s = side_sign(th.side);
  const float sz = g_match_flow.restart_z;
  // The flags swap with the side, so that the role groups keep their meaning for both directions
  // of play. On the middle line both are true.
  const bool f1 = (th.side & 1) == 0 ? sz <= 0.0f : sz >= 0.0f;
  const bool f2 = (th.side & 1) == 0 ? sz >= 0.0f : sz <= 0.0f;
  const bool ball_back = s * g_ball.m.x <= 0.0f;
  std::uint8_t best = kNoPlayer;
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (id == th_id || offering(q) || is_pad_controlled(&q)) continue;
    if (!role_may_support(q.role, ball_back, f1, f2, count)) continue;
    if (best == kNoPlayer || th.dist_sq[id] < th.dist_sq[best]) best = static_cast<std::uint8_t>(id);
  }
  // The limit is tested before start_frames is read; it is at most 3, which keeps the index within
  // the table.
  if (best == kNoPlayer || count >= limit || g_restart_wait.situation_frames < start_frames[count]) return;
  if (count == 0) g_match_flow.restart_second = best;
  set_player_job_phase(&player_by_id(best), kThrowInJob, 4);
}

// One step of a player's throw-in job. Phase 0 sets up and goes to 2 with the ball or 1 without; 2
// may start an advanced run in 6; 4 finds a spot and 3 offers there. The taker himself is left
// alone.
void throw_in_support_step(MatchPlayer* p) {
  if (p->id == g_match_flow.restart_taker) return;
  // Worked out in 64 bits and capped, so that a very distant target reads as far away instead of
  // wrapping round to a small number.
  const auto dx = static_cast<std::int64_t>(static_cast<std::int32_t>(p->x - p->target_x));
  const auto dz = static_cast<std::int64_t>(static_cast<std::int32_t>(p->z - p->target_z));
  const std::int64_t d2l = dx * dx + dz * dz;
  const std::uint32_t d2 = d2l > 0xffffffffLL ? 0xffffffffu : static_cast<std::uint32_t>(d2l);
  // Waits count down on the player's thinking turns, not on every call.
  if ((ai_update_slot_due(p) || rethink_turn_due(p)) && p->ai_task > 0) p->ai_task -= 1;
  const float level = static_cast<float>(team_attack_level(p->team));
  switch (p->job_phase) {
    case 0:
    case 7:
      clear_ai_block(p);
      // job_phase is read after the clear, so clear_ai_block has to leave it as it is.
      if (p->job_phase == 7) {
        p->ai_word = player_by_id(g_match_flow.restart_taker).receiver;
        p->job_phase = 8;
        p->ai_task = scaled_frames(32);
      } else {
        p->job_phase = team_has_ball(p) ? 2 : 1;
      }
      break;
    case 8:
      if (p->ai_task == 0) p->job_phase = 1;
      // Returns before the clamps, so the target stays untouched during the wait.
      return;
    case 1: restart_job_position(p); break;
    case 2: {
      bool advanced = false;
      // Fewer than half the level, in whole numbers, may be on an advanced run: one at level 3,
      // none at level 1.
      if (p->ai_task == 0 && team_players_in_phase(p, 6) < static_cast<int>(level) / 2 && play_deep_opp_6016(p)) {
        const auto e = static_cast<std::int32_t>(std::fabs(p->x - team_lines_of_side(p->side).most_advanced_x));
        const std::int32_t line = player_position_line_ex(p, 0);
        const SquadPlayer& sp = squad_player_of(*p);
        if (e < (static_cast<std::int32_t>(level) + 2 * line) * 768 + 2048 ||
            (p->role >= 17 &&
             match_random_chance(static_cast<std::int32_t>(rescale_percent(squad_ability(sp, 6, 7), 40))))) {
          p->job_phase = 6;
          p->ai_task = scaled_frames(32);
          p->ai_target = 0;
          advanced = true;
        }
      }
      if (!advanced) restart_job_position(p);
      break;
    }
    case 3: phase_offer(p, d2); break;
    case 4: phase_find_spot(p); break;
    case 5: {
      const float s = side_sign(p->side);
      float px = 0.0f, pz = 0.0f;
      step_from(px, pz, p->x, p->z, angle_to_point(p->x, p->z, kEdgeRunX * s, 0.0f), 1408.0f);
      // The step is lengthened when he moves within about 34 degrees of straight up or down the
      // pitch, by 1024, or by 2048 once he is faster than a limit that falls with fatigue: 4864
      // fresh, 4480 at fatigue 32.
      const std::uint32_t off = angle_distance(p->move_angle, p->attack_angle);
      if (std::fabs(p->x) < kTouchLineZ && (off <= 0x1800 || off >= 0x6800))
        px += (p->speed <= 4864 - 12 * static_cast<std::int32_t>(p->fatigue) ? 1024.0f : 2048.0f) * s;
      p->target_x = px;
      p->target_z = pz;
      p->pressure_mode = 5;
      break;
    }
    case 6: phase_advanced_place(p); break;
    default: break;
  }
  clamp_abs(p->target_x, kSupportLimitX);
  clamp_abs(p->target_z, kSupportLimitZ);
}
