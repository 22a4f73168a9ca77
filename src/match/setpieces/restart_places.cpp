/*
 * Works out where each player stands at corners, free kicks, throw-ins and goal kicks, and stores
 * those places for all 22 at the last two. The target functions handle special players first
 * (taker, second player, keeper), then start from the formation place and shift it by role,
 * possession and distance of the spot from halfway. Their result goes into the shared
 * g_restart_target_point, so a caller must read it before asking for another player. The
 * place_players functions choose or read the taker first, since the places depend on him, and
 * write targets through store_place_target; keep_clear_of_restart_spot then corrects targets that
 * are already stored.
 */
#include "match/setpieces/restart_places.h"

#include <cmath>
#include <cstdlib>

#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/pressing_pairs.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_clock.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/play_modes.h"
#include "match/core/team_data.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/match_setup.h"
#include "match/core/mode5_queries.h"
#include "match/core/neighbour_calls.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/team_data.h"
#include "match/motion/motion_geometry.h"
#include "match/setpieces/restart_positions.h"
#include "match/setpieces/restarts.h"
#include "match/setpieces/set_piece_fields.h"
#include "match/setpieces/set_piece_roles.h"
#include "match/setpieces/situation_handlers.h"

namespace {
// The formation blocks give depth in 48 steps from the own goal line to the
// halfway line and width in steps of 1/52 of the half-width.
constexpr float kDepthSteps = 48.0f;
// A width of 52 is the middle of the pitch; smaller and larger values lie on opposite sides of it.
constexpr float kWidthMiddle = 52.0f;
// Formation places use nine tenths of the half-width, which keeps even the widest step off the
// touch line.
constexpr float kWidthUse = 0.9f;

// The restart jobs of the passes.
constexpr std::uint8_t kJobThrowIn = 3;
constexpr std::uint8_t kJobGoalKick = 4;
constexpr std::uint8_t kJobManMarking = 39;

// Keepers stand on their goal lines, 13209 out (12953 at a free kick).
constexpr float kKeeperLineX = 13209.0f;
constexpr float kFreeKickKeeperX = 12953.0f;

// The bounds of a stored place target.
constexpr float kStoreLimitX = 14489.0f, kStoreLimitZ = 9753.0f;

// The throw-in's distance bands by |spot x|: far beyond 8473, middle beyond
// 6732.5.
constexpr float kFarBand = 8473.0f, kMiddleBand = 6732.5f;
// The goal kick's second player stands as far out along x as the touch
// line lies across.
constexpr float kGoalKickPartnerX = kTouchLineZ;

// The box slots of a free kick across the pitch, and of a corner (x from the
// corner's goal line, z toward the corner's touch line), slots 0..6.
constexpr float kFreeKickBoxSlotZ[7] = {-256.0f, 469.0f, -469.0f, 256.0f, -939.0f, 939.0f, 2344.0f};
constexpr float kCornerBoxSlots[7][2] = {{12057.0f, 768.0f},  {11033.0f, 0.0f},    {12057.0f, -768.0f},
                                         {10265.0f, 1641.0f}, {10265.0f, -1641.0f}, {7193.0f, 0.0f},
                                         {8217.0f, 939.0f}};

using set_piece_fields::assignment_of;
using set_piece_fields::box_slot_of;

// The one result slot of the target functions. The throw-in rule also uses it between its own
// steps, so its contents last only until the next call.
RestartTargetPoint& work() { return g_restart_target_point; }

// Turns distances toward the attacked goal into pitch x. Comparing dir * x therefore means further
// forward on both sides.
float dir_of(const MatchPlayer* p) { return (p->side & 1) == 0 ? 1.0f : -1.0f; }
// -1 below 0, +1 otherwise.
float sign_of(float v) { return v < 0.0f ? -1.0f : 1.0f; }
// Limits the size and keeps the sign, so one limit serves both ends or both touch lines.
void cap_abs(float& v, float limit) {
  if (std::fabs(v) > limit) v = sign_of(v) * limit;
}
bool has_ball(const MatchPlayer* p) { return g_ball_play.out_of_possession[p->team & 1] == 0; }
bool is_taker(const MatchPlayer* p) { return p->id == g_match_flow.restart_taker; }

// Starts from the recorded restart point and lets restart_position settle it for the taker.
// Without a valid taker the recorded point stands.
void spot_of_taker(float& x, float& z) {
  x = g_match_flow.restart_x;
  z = g_match_flow.restart_z;
  if (is_player_id(g_match_flow.restart_taker)) restart_position(x, z, g_match_flow.restart_taker);
}

void set_work(float x, float z) {
  work().x = x;
  work().z = z;
}

float own_offside_line(const MatchPlayer* p) { return team_lines_of_side(p->side & 1).offside_line_x; }
float other_offside_line(const MatchPlayer* p) { return team_lines_of_side((p->side & 1) ^ 1).offside_line_x; }
float other_front(const MatchPlayer* p) { return team_lines_of_side((p->side & 1) ^ 1).most_advanced_x; }

// The position-line blend of the throw-in rule toward the own offside line.
float position_line_blend(const MatchPlayer* p, float x) {
  switch (player_position_line_ex(p, 1)) {
    case 0: return blend_tenths(x, own_offside_line(p), 5.0f);
    case 1: return blend_tenths(x, own_offside_line(p), 2.0f);
    default: return x;
  }
}

// The advance class of a player at a free kick (0..4): it grows as the
// restart lies deeper in the half he attacks.
int advance_class(const MatchPlayer* p, float spot_x) {
  // Which half counts comes from the point of play, and only the distance from the spot. At |x| =
  // 5000 the class is 3 in the half he attacks and 0 in his own.
  const float m = std::trunc(std::fabs(spot_x));
  if (play_midpoint_opp_half(p)) return m > 7694.29f ? 4 : (m > 3847.14f ? 3 : 2);
  return m < 4488.33f ? 1 : 0;
}

bool in_range(std::uint8_t v, int lo, int hi) { return v >= lo && v <= hi; }

// Places for the side taking the throw. In their own half players drop back to offer support,
// further the nearer the throw is to the goal line; elsewhere they stay close to the formation
// place. At the end x moves a tenth of the way to the spot.
void throw_in_with_ball(const MatchPlayer* p, float bx, float bz, float sx, float sz, float dir, bool far,
                        bool middle) {
  const std::uint8_t role = p->role;
  const float m = std::fabs(sx);
  float x = bx, z = bz;
  if (in_range(role, 1, 9) || role == 15 || role == 16) {
    z = blend_tenths(bz, sz, 1.0f);
    if (play_midpoint_own_half(p)) {
      const float h = far || middle ? 1792.0f : 1024.0f;
      const float u = far ? 0.4f : (middle ? 0.6f : 0.8f);
      x = bx - h * dir;
      z *= u;
      // The back roles stay level with or behind the thrower, and when he is beyond the box line
      // their place moves half of the way to him.
      if (dir * x > dir * sx) x = sx;
      if (m > kBoxLineX) x = blend_tenths(x, sx, 5.0f);
    }
    // Keeps the place at least 1280 on the own-goal side of the opponents' most advanced man. In
    // the own box it may not be more than 1792 behind him either, which leaves a band of 512. The
    // fixed limit at 11289 comes last and overrides both.
    const float front = other_front(p);
    if (dir * x > dir * front - 1280.0f) x = front - 1280.0f * dir;
    if (in_own_box(p) && dir * x < dir * front - 1792.0f) x = front - 1792.0f * dir;
    if (dir * x < -11289.0f) x = -11289.0f * dir;
  } else if (in_range(role, 10, 14) || in_range(role, 17, 23)) {
    if (play_midpoint_own_half(p)) {
      x = bx - (far ? 1792.0f : (middle ? 1664.0f : 768.0f)) * dir;
      // The share grows by one percent per 768 units of the spot's distance from halfway: at 9000
      // the whole-number division gives 11 percent.
      x = blend_percent(x, own_offside_line(p), static_cast<float>(static_cast<std::int32_t>(m) / 768));
      x = position_line_blend(p, x);
      if (far || middle) z *= 0.8f;
    }
  } else if (play_midpoint_own_half(p)) {
    x = bx - 768.0f * dir - (far ? 1792.0f : (middle ? 1536.0f : 768.0f)) * dir;
    x = position_line_blend(p, x);
  }
  set_work(blend_tenths(x, sx, 1.0f), z);
}

// Places for the side without the ball. The two helpers add to x instead of setting it, so a
// role's own starting x has to be assigned before its helper is called.
void throw_in_without_ball(const MatchPlayer* p, float bx, float bz, float sx, float sz, float dir, bool far,
                           bool middle) {
  const std::uint8_t role = p->role;
  const auto level = static_cast<float>(team_attack_level(p->team));
  const bool opp_half = play_midpoint_opp_half(p);
  float x = bx, z = bz;
  auto as_midfield = [&] {
    if (opp_half) x += 768.0f * dir + (far ? 1536.0f : (middle ? 768.0f : 0.0f)) * dir;
  };
  auto as_defender = [&] {
    if (opp_half) x += (far ? 1280.0f : (middle ? 640.0f : 0.0f)) * dir;
  };
  if (in_range(role, 1, 7)) {
    as_defender();
  } else if (role == 8 || role == 9) {
    if (opp_half) {
      // The shifts add up: in the opponents' half, in the far band and on the throw's side of the
      // pitch, these roles stand 1024 + 2560 + 1280 = 4864 ahead of their formation place.
      x = bx + 1024.0f * dir;
      if ((far || middle) && sign_of(p->z) == sign_of(sz)) x += 2560.0f * dir;
    }
    as_defender();
  } else if (role == 15 || role == 16) {
    x = bx + level * 640.0f * dir;
    as_midfield();
  } else if (in_range(role, 10, 14)) {
    as_midfield();
  } else {
    if (opp_half) x = bx + 1024.0f * dir + (far ? 1280.0f : (middle ? 512.0f : 0.0f)) * dir;
    x += level * 512.0f * dir;
  }
  // Most roles close in on the spot by a tenth on both axes. Roles above 28 keep their x and lean
  // a tenth toward the opposite touch line, away from the throw.
  if (role <= 28) {
    x = blend_tenths(x, sx, 1.0f);
    z = blend_tenths(z, sz, 1.0f);
  } else {
    z = blend_tenths(z, -sz, 1.0f);
  }
  set_work(x, z);
}

// The corner rule's box-slot places are dealt by the set-piece roles; the
// keeper of the taking side goes up late in the match when his side needs
// a goal.
void corner_keeper_of_taking_side(const MatchPlayer* p, float dir) {
  const int side = p->side & 1;
  const std::int32_t margin = team_score_shown(side) - team_score_shown(side ^ 1);
  const bool late = (g_match_frame.period & 1) != 0 && g_match_clock.frames_left == 0;
  // Going up needs a side that is level or exactly one goal behind; with a lead or a wider deficit
  // he stays back.
  const bool needs_goal = margin == -1 || margin == 0;
  const bool forward_kind = player_position_line_ex(p, 0) == 2;
  if (late && needs_goal && team_attack_level(p->team) > 2 && forward_kind) {
    // With two or more outfield players within 1024 units of him, he goes to a point other than
    // the penalty spot.
    const bool crowded = count_outfield_near_point(p->team, 1024.0f, p->x, p->z) >= 2;
    set_work((crowded ? 11417.0f : kPenaltySpotX) * dir, 0.0f);
  } else {
    set_work(-6732.5f * dir, 0.0f);
  }
}
}  // namespace

float clamp_inside(float v, float limit) { return v > limit ? limit : (v < -limit ? -limit : v); }

// Turns a player's formation entry into pitch coordinates. The setup is found by team and mirrored
// by side, on both axes, so left and right stay correct for a side playing the other way.
void formation_place(const MatchPlayer* player, float& x, float& z) {
  const int position = (player->id - 1) % kPlayersPerSide;
  const SideMatchSetup& setup = g_team_data.setups[player->team & 1];
  const std::uint8_t* set = setup.formation_blocks[setup.formation % 3];
  // Position 0 is the keeper, who has no entry and gets fixed values in the middle. For positions
  // 1 to 10 the block holds depths at 1 to 10 and widths at 11 to 20.
  const float depth = position == 0 ? 2.0f : static_cast<float>(set[position]);
  const float width = position == 0 ? kWidthMiddle : static_cast<float>(set[10 + position]);
  const float sign = player->side == 0 ? 1.0f : -1.0f;
  // Depth 24 gives 24 / 48 - 1 = -0.5, halfway between the own goal line and the halfway line;
  // depth 48 gives 0.
  x = sign * (depth / kDepthSteps - 1.0f) * kGoalLineX;
  z = sign * (width - kWidthMiddle) / kWidthMiddle * kTouchLineZ * kWidthUse;
}

// The corner rule, which other callers can use as well. The taker and the second player are
// settled before the keeper and formation cases, so their places hold whatever their role.
void restart_target_for_player(const MatchPlayer* p) {
  const float dir = dir_of(p);
  float sx = 0.0f, sz = 0.0f;
  spot_of_taker(sx, sz);
  if (is_taker(p)) {
    set_work(sx, sz);
    return;
  }
  if (p->id == g_match_flow.restart_second) {
    set_work(11801.0f * dir, 6440.0f * sign_of(sz));
    return;
  }
  const std::uint8_t taker = g_match_flow.restart_taker;
  // Without a valid taker nobody counts as defending, and both sides are placed by the taking
  // side's rules.
  const bool defending = is_player_id(taker) && (player_by_id(taker).side & 1) != (p->side & 1);
  if (is_keeper_id(p->id)) {
    if (g_match_settings.play_mode == kPlayModeDrills || defending) set_work(-kKeeperLineX * dir, 0.0f);
    else corner_keeper_of_taking_side(p, dir);
    return;
  }
  float bx = 0.0f, bz = 0.0f;
  formation_place(p, bx, bz);
  float x = bx, z = bz;
  const std::uint8_t role = p->role;
  if (defending) {
    // The defending side gathers at the end where the restart lies. The more advanced the role,
    // the further it stands from the goal line and the more of its formation width it keeps.
    const float end = sign_of(sx);
    if (in_range(role, 1, 7)) x = -kGoalAreaLineX * dir, z = 0.3f * bz;
    else if (role == 8 || role == 9) x = -kGoalAreaLineX * dir, z = 0.5f * bz;
    else if (in_range(role, 10, 14)) x = 9753.0f * end, z = 0.3f * bz;
    else if (role == 15 || role == 16) x = 8217.0f * end, z = 0.5f * bz;
    else if (in_range(role, 17, 21)) x = 7193.0f * end, z = 0.6f * bz;
    else if (role == 22 || role == 23) x = 6681.0f * end, z = 0.6f * bz;
    else if (in_range(role, 24, 28)) x = 6169.0f * end, z = 0.6f * bz;
    else x = 4633.0f * end, z = bz;
    cap_abs(x, kGoalAreaLineX);
  } else {
    switch (assignment_of(*p)) {
      case set_piece_fields::kStayBack:
        x = -512.0f * dir;
        z = 0.5f * bz;
        break;
      case set_piece_fields::kCover:
        x = 0.5f * team_lines_of_side(p->side & 1).most_advanced_x - 1024.0f * dir;
        z = 0.5f * bz;
        break;
      case set_piece_fields::kBoxSlot: {
        const std::int32_t k = box_slot_of(*p);
        // A slot outside 0 to 6 falls back to slot 0, so the table is never read out of bounds.
        const auto slot = static_cast<std::size_t>(k >= 0 && k < 7 ? k : 0);
        x = sign_of(sx) * kCornerBoxSlots[slot][0];
        z = sign_of(sz) * kCornerBoxSlots[slot][1];
        // These two slots lie on the far side of the goal, and their z follows the spot slightly:
        // with the spot at z = 8600, slot 2 goes from -768 a tenth of the way to -860, about -777.
        if (slot == 2 || slot == 4) z = blend_tenths(z, -0.1f * sz, 1.0f);
        // This variant moves the slot half of the way to the box line and halves its width, so
        // slot 0 goes from z = 768 to 384.
        if (g_free_kick.corner_variant == 1) {
          x = blend_tenths(x, kBoxLineX * dir, 5.0f);
          z = z / 2.0f;
        }
        break;
      }
      default:
        if (role <= 9) x = -512.0f * dir;
        // Outside a corner, a player already in zone 4 or higher keeps his present position, which
        // also overrides the line above.
        if (get_game_state(1) != kSituationCorner && player_zone_code(p->id) >= 4) x = p->x, z = p->z;
        break;
    }
  }
  cap_abs(x, 13369.0f);
  cap_abs(z, 8345.0f);
  set_work(x, z);
}

// The free-kick rule. Places come from the formation and the advance class, then pass limits whose
// order counts: offside line, distance from the spot, and finally the pitch bounds.
void restart_position_for_player(const MatchPlayer* p, int taking_side) {
  const float dir = dir_of(p);
  const float sx = g_match_flow.restart_x, sz = g_match_flow.restart_z;
  if (is_keeper_id(p->id)) {
    set_work(-kFreeKickKeeperX * dir, 0.0f);
    return;
  }
  if (is_taker(p)) {
    float x = sx, z = sz;
    spot_of_taker(x, z);
    set_work(x, z);
    return;
  }
  const int b = advance_class(p, sx);
  const auto fb = static_cast<float>(b);
  float bx = 0.0f, bz = 0.0f;
  formation_place(p, bx, bz);
  float x = bx, z = bz;
  const std::uint8_t role = p->role;
  if ((p->side & 1) == (taking_side & 1) && assignment_of(*p) == set_piece_fields::kBoxSlot) {
    const std::int32_t k = box_slot_of(*p);
    const auto slot = static_cast<std::size_t>(k >= 0 && k < 7 ? k : 0);
    const int others = count_active_players(taking_side ^ 1);
    // Normally the slot sets how far short of the opponents' offside line he waits. Slot 4 gives 4
    // % 3 * 384 + 256 = 640 for roles from 29 up, and 4 % 5 * 384 + 256 = 1792 for the others. The
    // other branch works from his own side's most advanced man instead.
    if (!mode5_active() || (mode5_rule_b() && others > 1)) {
      const auto off = static_cast<float>((p->role >= 29 ? static_cast<int>(slot) % 3 : static_cast<int>(slot) % 5) * 384 + 256);
      x = other_offside_line(p) - off * dir;
    } else {
      x = blend_tenths(bx + 7168.0f * dir, team_lines_of_side(p->side & 1).most_advanced_x, 9.0f);
    }
    z = kFreeKickBoxSlotZ[slot];
  } else if ((p->side & 1) == (taking_side & 1)) {
    // Works on the current z, so a role that wants a narrower start must set z before the call.
    // The class narrows it further: factor 0.9 at class 2 and 0.6 at class 4.
    auto by_default = [&] {
      x = bx + (768.0f * fb + 4096.0f) * dir;
      if (b >= 2) z = z * static_cast<float>(24 - 3 * b) / 20.0f;
      if (role >= 29) z = 0.9f * z;
      if (std::fabs(sz) > 4364.5f) z = blend_tenths(z, sz, 1.0f);
    };
    if (in_range(role, 1, 7)) {
      x = bx + (768.0f * fb + 2560.0f) * dir;
      if (dir * x > 0.0f) x = 0.0f;
    } else if (in_range(role, 8, 21)) {
      // The advance runs from 4096 units at class 0 to 8192 at class 4.
      x = bx + 1024.0f * static_cast<float>(b + 4) * dir;
      z = 0.75f * bz;
      if (play_midpoint_opp_half(p) && sign_of(p->z) == sign_of(sz)) {
        if (role == 15 || role == 16) x += 1792.0f * dir;
        if (role == 8 || role == 9) x += 3584.0f * dir;
      }
    } else if (role == 22 || role == 23 || role == 29 || role == 30) {
      z = 0.75f * bz;
      by_default();
    } else {
      by_default();
    }
    if (assignment_of(*p) == set_piece_fields::kStayBack) {
      // Three parts own offside line to one part computed place. In the own half he must also be
      // ahead of the spot by a sixth of its distance from halfway: with the spot at -6000, no
      // deeper than -5000. The halfway limit comes last and wins.
      x = (3.0f * own_offside_line(p) + x) / 4.0f;
      const float lead = std::fabs(sx / 6.0f);
      if (play_midpoint_own_half(p) && dir * x < dir * sx + lead) x = sx + lead * dir;
      if (dir * x > 0.0f) x = 0.0f;
      z = 0.5f * z;
    } else if (assignment_of(*p) == set_piece_fields::kCover) {
      x = (team_lines_of_side(p->side & 1).most_advanced_x + own_offside_line(p)) / 2.0f;
    }
    if (dir * x > kGoalAreaLineX) x = kGoalAreaLineX * dir;
  } else {
    // The class is seen from this player's side, so a low one means the kick threatens his own
    // goal. The back roles then drop further, 3840 units at class 0 against 2560 at class 4, and
    // stand narrower.
    if (in_range(role, 1, 9)) {
      x = bx - static_cast<float>(12 - b) * 320.0f * dir;
      z = bz * static_cast<float>(2 * b + 7) / 20.0f;
      x = blend_tenths(x, own_offside_line(p), 5.0f);
    } else if (in_range(role, 10, 16)) {
      if (role >= 15) z = 0.6f * bz;
      x = bx - static_cast<float>(18 - b) * 256.0f * dir;
      if (b <= 3) z = z * static_cast<float>(2 * b + 10) / 20.0f;
    } else {
      x = bx - (4864.0f - 320.0f * fb) * dir;
    }
    // Applied on top of the role's own factor: the back roles end at 0.35 * 2 / 3, less than a
    // quarter of their formation width.
    if (b == 0) z = z * 2.0f / 3.0f;
  }
  if ((p->side & 1) == (taking_side & 1)) {
    if (dir * sx < dir * x) cap_abs(z, 4136.0f);
    const float line = other_offside_line(p);
    // Keeps the taking side 128 units onside of the opponents' offside line, including the players
    // in box slots.
    if (dir * x > dir * line) x = line - 128.0f * dir;
  }
  const auto dx = static_cast<std::int64_t>(static_cast<std::int32_t>(x) - static_cast<std::int32_t>(sx));
  const auto dz = static_cast<std::int64_t>(static_cast<std::int32_t>(z) - static_cast<std::int32_t>(sz));
  // 6553600 is 2560 squared. A place inside that circle is moved out to its edge along the line
  // from the spot; this holds for both sides.
  if (dx * dx + dz * dz < 6553600) {
    const std::uint16_t a = angle_to_point(sx, sz, x, z);
    x = sx + static_cast<float>(dir_step_x(a, 2560));
    z = sz + static_cast<float>(dir_step_z(a, 2560));
  }
  cap_abs(x, 13337.0f);
  cap_abs(z, 8681.0f);
  set_work(x, z);
}

// Players with a running throw-in phase or a man to mark are settled before the formation rule.
// For the rest, a helper writes the shared point, which is then read back, narrowed and limited.
void throw_in_target_for_player(const MatchPlayer* p) {
  const float dir = dir_of(p);
  float sx = 0.0f, sz = 0.0f;
  spot_of_taker(sx, sz);
  if (is_keeper_id(p->id)) {
    set_work(-kKeeperLineX * dir, 0.0f);
    return;
  }
  if (is_taker(p)) {
    set_work(sx, sz);
    return;
  }
  if (p->job == kJobThrowIn && (p->job_phase == 3 || p->job_phase == 4 || p->job_phase == 7 || p->job_phase == 8)) {
    // Phases 3 and 4 offer a pass 2048 units from the spot toward the penalty spot he attacks; 7
    // and 8 offer one 3328 units away toward his own.
    const bool forward = p->job_phase <= 4;
    const std::uint16_t a = angle_to_point(sx, sz, (forward ? kPenaltySpotX : -kPenaltySpotX) * dir, 0.0f);
    const std::int32_t d = forward ? 2048 : 3328;
    set_work(sx + static_cast<float>(dir_step_x(a, d)), sz + static_cast<float>(dir_step_z(a, d)));
    return;
  }
  const std::uint8_t marked = p->job_bytes[1];
  if (p->job == kJobManMarking && is_player_id(marked)) {
    const MatchPlayer& t = player_by_id(marked);
    // 256 units on his own goal's side of the marked man, at the same z.
    set_work(t.x - 256.0f * dir, t.z);
    return;
  }
  float bx = 0.0f, bz = 0.0f;
  formation_place(p, bx, bz);
  const float m = std::fabs(sx);
  const bool far = m > kFarBand;
  const bool middle = !far && m > kMiddleBand;
  if (has_ball(p)) throw_in_with_ball(p, bx, bz, sx, sz, dir, far, middle);
  else throw_in_without_ball(p, bx, bz, sx, sz, dir, far, middle);
  float x = work().x, z = work().z;
  if (std::fabs(z) > kBoxHalfWidth) {
    // The pull toward the width of the box is full from |x| = 1347 on.
    auto w = static_cast<std::int32_t>(std::trunc(std::trunc(std::fabs(x)) * 100.0f * 0.0000742666f));
    if (w > 10) w = 10;
    z = blend_tenths(z, kBoxHalfWidth * sign_of(z), static_cast<float>(w));
  }
  cap_abs(x, 13417.0f);
  cap_abs(z, 8681.0f);
  set_work(x, z);
}

// Here the taker is tested before the keeper, so a keeper who takes the kick is sent to the spot
// and not to his line.
void goal_kick_target_for_player(const MatchPlayer* p) {
  const float dir = dir_of(p);
  float sx = 0.0f, sz = 0.0f;
  spot_of_taker(sx, sz);
  if (p->id == g_match_flow.restart_second) {
    set_work(kGoalKickPartnerX * sign_of(sx), 3516.0f * sign_of(sz));
    return;
  }
  if (is_taker(p)) {
    set_work(sx, sz);
    return;
  }
  if (is_keeper_id(p->id)) {
    set_work(-kKeeperLineX * dir, 0.0f);
    return;
  }
  float bx = 0.0f, bz = 0.0f;
  formation_place(p, bx, bz);
  float x = bx, z = bz;
  const std::uint8_t role = p->role;
  if (has_ball(p)) {
    // The side in possession drops toward its own goal, and roles above 9 are drawn back twice.
    // With a formation x of -1000, the place becomes -5864, then about -6038, then about -6177.
    x = blend_tenths(bx - 4864.0f * dir, -6732.5f * dir, 2.0f);
    z = 0.8f * bz;
    if (role > 9) x = blend_tenths(x, -6732.5f * dir, 2.0f);
  } else if (role > 9) {
    x = bx + 5376.0f * dir;
    // Midfield roles on the side away from the kick tuck in to half their width; roles above 28
    // stay wide.
    if (role <= 28 && sign_of(bz) != sign_of(sz)) z = 0.5f * bz;
  } else {
    x = bx + 4608.0f * dir;
  }
  cap_abs(x, 13417.0f);
  cap_abs(z, 8681.0f);
  set_work(x, z);
}

// Stored targets are whole numbers, cut toward zero, and cannot leave the bounds even if a caller
// has added scatter after its own limits.
void store_place_target(MatchPlayer* p, float x, float z) {
  auto whole = [](float v, float limit) {
    const auto i = static_cast<std::int32_t>(v);
    const auto l = static_cast<std::int32_t>(limit);
    return static_cast<float>(i > l ? l : (i < -l ? -l : i));
  };
  p->target_x = whole(x, kStoreLimitX);
  p->target_z = whole(z, kStoreLimitZ);
}

void place_players_for_throw_in() {
  MatchFlowValues& f = g_match_flow;
  // The taker must be settled before the loop, because the spot, possession of a role and several
  // places depend on him. A replacement comes from the same side, or from side 0 when no valid id
  // was set.
  if (!is_player_id(f.restart_taker) || taker_unavailable(&player_by_id(f.restart_taker))) {
    const int side = is_player_id(f.restart_taker) ? side_of_id(f.restart_taker) : 0;
    f.restart_taker = choose_throw_in_taker(side);
  }
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if (!player_enabled_for_drill(&p)) continue;
    set_player_job(&p, kJobThrowIn);
    if (player_is_active(&p)) store_place_target(&p, p.x, p.z);
    throw_in_target_for_player(&p);
    float x = work().x, z = work().z;
    if (!is_taker(&p) && (p.role > 28 || (p.role > 23 && play_deep_opp_6016(&p)))) z *= 0.5f;
    if (std::fabs(x) > kGoalLineX) x = sign_of(x) * kKeeperLineX;
    if (std::fabs(z) > kTouchLineZ) z = sign_of(z) * 8473.0f;
    // The better this ability, the smaller the scatter around the ideal place: a value of 255
    // passes 400 to the random spread, and a value of 155 passes 800.
    const auto a = static_cast<std::int32_t>(rescale_percent(squad_ability(squad_player_of(p), 0, 23), 20));
    x += static_cast<float>(match_random_spread((355 - a) * 4));
    z += static_cast<float>(match_random_spread((355 - a) * 4));
    store_place_target(&p, x, z);
  }
  place_restart_markers();
  // Has to follow the loop, since it reads the targets stored there and moves those too close to
  // the spot.
  keep_clear_of_restart_spot();
  float sx = 0.0f, sz = 0.0f;
  spot_of_taker(sx, sz);
  choose_pressing_pair_for_point(0, sx, sz, 0, 3);
  choose_pressing_pair_for_point(1, sx, sz, 0, 3);
}

// Gives everyone taking part the goal-kick job and a place. No scatter is added and no clearance
// pass follows, unlike at the throw-in.
void place_players_for_goal_kick() {
  float sx = 0.0f, sz = 0.0f;
  spot_of_taker(sx, sz);
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if (!player_enabled_for_drill(&p)) continue;
    set_player_job(&p, kJobGoalKick);
    if (player_is_active(&p)) store_place_target(&p, p.x, p.z);
    goal_kick_target_for_player(&p);
    float x = work().x, z = work().z;
    // Roles 22 and 23 standing on the far side from the kick come across: three tenths toward a
    // point 768 beyond halfway, in the half away from the spot, and two tenths toward the spot's
    // z.
    if (!is_keeper_id(p.id) && !is_taker(&p) && sign_of(p.z) != sign_of(sz) && (p.role == 22 || p.role == 23)) {
      x = blend_tenths(x, sx > 0.0f ? -768.0f : 768.0f, 3.0f);
      z = blend_tenths(z, sz, 2.0f);
    }
    store_place_target(&p, x, z);
  }
}

// Moves stored targets out of the restart's clear area. The taker, the keepers and players in the
// wall are exempt, as their places are set on purpose.
void keep_clear_of_restart_spot() {
  float sx = 0.0f, sz = 0.0f;
  spot_of_taker(sx, sz);
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if (!player_enabled_for_drill(&p) || is_taker(&p) || is_keeper_id(p.id) || p.action_state == kActWall) continue;
    float x = p.target_x, z = p.target_z;
    // Targets are first moved at least 768 to one side of the spot, with an equal z going to the
    // positive side. This also ensures the direction used below is never taken from the spot to
    // itself.
    if (std::fabs(z - sz) < 768.0f) z = sz + (z < sz ? -768.0f : 768.0f);
    const auto r = static_cast<std::uint32_t>(restart_spacing(&p));
    const auto dx = static_cast<std::int64_t>(x - sx), dz = static_cast<std::int64_t>(z - sz);
    if (static_cast<std::uint64_t>(dx * dx + dz * dz) < static_cast<std::uint64_t>(r) * r) {
      const std::uint16_t a = angle_to_point(sx, sz, x, z);
      x = sx + static_cast<float>(dir_step_x(a, static_cast<std::int32_t>(r)));
      z = sz + static_cast<float>(dir_step_z(a, static_cast<std::int32_t>(r)));
    }
    // The bounds come after the push, so near a line a target can end up closer to the spot than
    // the spacing asks.
    cap_abs(x, 13081.0f);
    cap_abs(z, kTouchLineZ);
    store_place_target(&p, x, z);
  }
}


// Only the lowest bit of side counts, so a caller may pass side ^ 1 for the opponents. The keeper
// is included.
int count_active_players(int side) {
  int n = 0;
  const int first = first_id_of_side(side & 1);
  for (int id = first; id < first + kPlayersPerSide; ++id)
    if (player_is_active(&g_match_players.slots[id])) ++n;
  return n;
}
