/*
 * Turns sector pressures and lane tests into a running direction. choose_escape_direction tries
 * its special cases first, then calls pick_escape_sector with rising pressure limits, and that
 * falls back on choose_dribble_sector_direction when its list gives nothing.
 * adjust_dribble_direction and drop_direction_over_line correct an angle already chosen, mainly
 * near the pitch's edges. update_sector_list_mode sets the order of the lists the picks read, so
 * it has to run before them. Angles are 16-bit turns: 0 is +x, 0x4000 is -z, 0x8000 is -x and
 * 0xc000 is +z.
 */
#include "match/motion/dribble_directions.h"

#include <cmath>

#include "match/core/match_shorthands.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/core/abilities.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"

namespace {

constexpr std::uint16_t kNone = kNoSectorAngle;
// Lower pressure is better: below 50 a sector is taken at once, above 75 it is reported as
// crowded, and from 99 it is never picked as the least bad.
constexpr std::uint8_t kCrowded = 75;
constexpr std::uint8_t kFree = 50;
constexpr std::uint8_t kBlocked = 99;

// Lines the carrier is kept from: the pitch's ends and sides less a margin.
constexpr float kNearEndX = 12697.0f, kNearSideZ = 7961.0f;
constexpr float kTurnBackX = kBoxLineX;
constexpr float kSideZ = 7705.0f, kEndX = 12441.0f;
constexpr float kWideZ = 7449.0f, kFastBallZ = 8217.0f;
constexpr float kListSwerveZ = 5657.0f, kMiddleZ = 2344.0f, kOpenRunZ = 4136.0f;
constexpr std::int32_t kFastBall = 0x6000;
constexpr float kLowBall = 160.0f;
constexpr float kSlowRise = 3760.0f;

std::uint32_t dist(std::uint16_t a, std::uint16_t b) { return angle_distance(a, b); }
bool within(std::uint16_t a, std::uint16_t b, std::uint32_t w) { return dist(a, b) <= w; }
using match_shorthands::a16;
// Gives a multiple of 0x2000, the same eight directions the pressure table is indexed by.
std::uint16_t snap(std::uint16_t a) { return a16((a + 0x1000u) & 0xe000u); }
// None is looked up as direction 0, so a failed search can still be compared with the wanted
// sector.
std::uint8_t value(std::uint16_t a) { return direction_sector_value(a == kNone ? 0 : a); }
using match_shorthands::side_sign;
std::uint16_t attacked_goal_angle(const MatchPlayer* p) {
  return angle_to_point(p->x, p->z, kGoalLineX * side_sign(p), 0.0f);
}
bool ball_loose() { return g_ball_play.ball_owner == 0; }
bool ball_low_for_dribble() {
  return g_ball.prediction.y[0] > kBallRestHeight - kLowBall && std::fabs(g_ball.m.vertical_speed) < kSlowRise;
}
// Turns a toward target by at most step.
std::uint16_t toward(std::uint16_t target, std::uint16_t a, std::uint32_t step) {
  return a16(turn_angle_toward(target, a, step));
}
// The comparison is strict, so the lowest index wins a tie: pressures 99, 80, 80 in the first
// three sectors and more elsewhere give sector 1, 0x2000. None is returned when every sector is at
// 99 or above.
std::uint16_t least_below_blocked() {
  int best = -1;
  for (int k = 0; k < kDirectionSectors; ++k)
    if (g_sector_pressure.value[k] < kBlocked && (best < 0 || g_sector_pressure.value[k] < g_sector_pressure.value[best]))
      best = k;
  return best < 0 ? kNone : static_cast<std::uint16_t>(best * 0x2000);
}
std::uint32_t rescaled(const MatchPlayer* p, int word, int bit, std::uint32_t base) {
  return rescale_percent(squad_ability(squad_player_of(*p), word, bit), base);
}

}  // namespace

// Prefers a gradual turn: for a wanted sector 90 degrees off, the one halfway is tried first, then
// the wanted one. Turns of 135 degrees or more have no such halfway step and search around the
// wanted sector instead.
std::uint16_t choose_dribble_sector_direction(const MatchPlayer* player, std::uint16_t angle, bool* crowded) {
  if (crowded) *crowded = false;
  if (angle == kNone) angle = 0;
  const std::uint16_t a = snap(angle);
  const std::uint16_t h = snap(ai_player_heading(player));
  const std::uint32_t g = dist(h, a);
  std::uint16_t result = kNone;
  if (g == 0) {
    result = a;
  } else {
    // One 45-degree step from the heading toward a. With g = 0x2000 it is a itself, with 0x4000
    // the sector between; for wider turns it lies too far from a and the test below rejects it.
    const std::uint16_t t = toward(a, h, 0x2000);
    if (within(t, a, 0x2000) && value(t) < kFree) result = t;
    else if (value(a) < kFree) result = a;
    else if (g == 0x2000) result = value(a) < value(h) ? a : h;
    else if (g == 0x4000) result = value(t) < value(a) ? t : a;
    else {
      result = pick_sector_near_heading(a, 5, kFree);
      if (result == kNone) result = least_below_blocked();
    }
  }
  // The wanted sector wins back if it is strictly freer than the choice: a halfway sector at 40
  // loses to a wanted one at 30, but is kept at equal values.
  if (value(a) < value(result)) result = a;
  if (crowded && value(result) > kCrowded) *crowded = true;
  return result;
}

// The list follows the facing, and the first match wins on a shared edge: side 0 facing 0x6000
// takes kListD, not kListB. A limit of 0 or 1 accepts the list's answer alone; higher limits may
// fall back on the goal direction and then on the facing.
std::uint16_t pick_escape_sector(const MatchPlayer* player, std::uint8_t t) {
  const std::uint16_t f = player->facing;
  int list;
  if ((player->side & 1) == 0)
    list = within(f, 0x4000, 0x2000) ? kListD : within(f, 0xc000, 0x2000) ? kListC : within(f, 0x8000, 0x2000) ? kListB : kListA;
  else
    list = within(f, 0x4000, 0x2000) ? kListF : within(f, 0xc000, 0x2000) ? kListE : within(f, 0, 0x2000) ? kListA : kListB;
  std::uint16_t r = pick_sector_entry(list, 4, t);
  if (t >= 2 && r == kNone) {
    bool crowded = false;
    r = choose_dribble_sector_direction(player, attacked_goal_angle(player), &crowded);
    // The call resets crowded on entry, so the test after it judges the facing alone.
    if (crowded) r = choose_dribble_sector_direction(player, player->facing, &crowded);
    if (crowded) r = kNone;
  }
  return r;
}

std::uint16_t choose_escape_direction(MatchPlayer* player) {
  const std::uint16_t attack = player->attack_angle;
  const auto back = a16(attack + 0x8000u);
  const float x = player->x, z = player->z;
  // 1. Turn back when pressed deep in his own half with the way ahead shut.
  if (ball_loose() && play_deep_own_3008(player) && std::fabs(x) < kTurnBackX && dist(player->facing, attack) >= 0x6000 &&
      nearest_opponent_within(player, 1024.0f) && !lane_is_clear(player, attack, 48, 1024u * 1024u) &&
      lane_is_clear(player, back, 48, 2048u * 2048u) && lane_is_clear(player, back, 80, 1024u * 1024u))
    return back;
  // 2. Near the attacked goal the side's preset direction stands.
  if (play_deep_opp_3008(player) && !nearest_opponent_within(player, 768.0f) &&
      lane_is_clear(player, attacked_goal_angle(player), 48, 1536u * 1536u) && ai_goal_approach_direction(player) == 0) {
    const std::uint16_t d = g_computer_players.side[player->side & 1].preset_direction;
    // A low ball takes the stored direction as it is. With a higher ball he must face within 90
    // degrees of it, or else be clear of the pitch's edges; otherwise the answer is none.
    if (ball_low_for_dribble()) return d;
    if (within(player->facing, d, 0x4000)) return d;
    if (std::fabs(x) > kNearEndX || std::fabs(z) > kNearSideZ) return kNone;
    return d;
  }
  // 3. The sector search, ever less choosy.
  std::uint16_t d = kNone;
  // Each pass accepts more pressure than the last, so a freer sector is found before a busier one.
  // Only the first pass, at 0, relies on the list alone.
  for (std::uint8_t t : {0, 30, 50, 75}) {
    d = pick_escape_sector(player, t);
    if (d != kNone) break;
  }
  if (d == kNone) {
    // 4. The fallback, held inside the pitch.
    bool crowded = false;
    d = choose_dribble_sector_direction(player, attack, &crowded);
    if (crowded) d = choose_dribble_sector_direction(player, player->facing, &crowded);
    const bool facing_back = within(player->facing, 0x8000, 0x3000);
    // Past the end margin, a direction leading out is turned up to 56 degrees back: at the -x end
    // 0x6000 becomes 0x3800.
    if (x < -kNearEndX && (within(d, 0x8000, 0x3000) || (within(d, 0x8000, 0x4000) && facing_back)))
      d = toward(0, d, 0x2800);
    else if (x > kNearEndX && (within(d, 0, 0x3000) || (within(d, 0, 0x4000) && within(player->facing, 0, 0x3000))))
      d = toward(0x8000, d, 0x2800);
    // A loose ball sends him straight back in from the side. With the ball owned he takes attack
    // or back, whichever is within 90 degrees of d, and attack when both are.
    if (z < -kNearSideZ && within(d, 0x4000, 0x3000)) {
      if (ball_loose()) d = 0xc000;
      else d = within(attack, d, 0x4000) ? attack : back;
    }
    if (z > kNearSideZ && within(d, 0xc000, 0x3000)) {
      if (ball_loose()) return 0x4000;
      d = within(attack, d, 0x4000) ? attack : back;
    }
    return d;
  }
  // 5. A loose ball behind him: run straight away from the opposing active
  //    player when the lane that way is clear.
  if (!ball_loose() || within(player->facing, d, 0x4000)) return d;
  const std::uint8_t q = g_active_player_pair[(player->side & 1) ^ 1].active;
  // The position limits come first because running away from an opponent takes no account of the
  // lines. is_player_id guards the lookup below.
  if (std::fabs(z) < kSideZ && std::fabs(x) < kEndX && is_player_id(q)) {
    const MatchPlayer& o = player_by_id(q);
    // This is the opponent's bearing to the player, so used unchanged it points away from the
    // opponent.
    const std::uint16_t away = o.bearings[player->id % kMatchPlayerSlots];
    if (o.dist_sq[player->id % kMatchPlayerSlots] <= 2048u * 2048u && lane_is_clear(player, away, 48, 3072u * 3072u) &&
        lane_is_clear(player, away, 64, 1024u * 1024u))
      return away;
  }
  return d;
}

// The margin grows with speed, as a faster player needs more room: speed 3000 gives 500, moving
// the side limit from 7705 to 7205. A direction within about 62 degrees of the line's outward
// normal is dropped.
std::uint16_t drop_direction_over_line(const MatchPlayer* player, std::uint16_t angle) {
  const float m = static_cast<float>(player->speed / 6);
  if ((player->z < m - kSideZ && within(angle, 0x4000, 0x2c00)) || (player->z > kSideZ - m && within(angle, 0xc000, 0x2c00)))
    angle = kNone;
  if ((player->x > kEndX - m && within(angle, 0, 0x2c00)) || (player->x < m - kEndX && within(angle, 0x8000, 0x2c00)))
    return kNone;
  return angle;
}

std::uint16_t adjust_dribble_direction(const MatchPlayer* player, std::uint16_t angle) {
  if (angle == kNone) return kNone;
  // Beside the touch line with a fast loose ball, the straight run is bent up to 45 degrees toward
  // the goal, provided that lane is clear for 1280 units.
  if (ball_loose() && g_ball.m.speed > kFastBall && std::fabs(player->z) > kFastBallZ && angle == player->attack_angle) {
    const std::uint16_t t = toward(attacked_goal_angle(player), angle, 0x2000);
    if (lane_is_clear(player, t, 48, 1280u * 1280u)) angle = t;
  }
  // Only turns of 90 degrees or more are redirected along the side. Near -z, 0x3000 becomes 0 and
  // 0x5000 becomes 0x8000, each to the end it already leans toward.
  if (dist(angle, player->facing) >= 0x4000) {
    if (player->z < -kWideZ && within(angle, 0x4000, 0x2000)) return angle < 0x4000 ? 0 : 0x8000;
    if (player->z > kWideZ && within(angle, 0xc000, 0x2000)) return angle < 0xc000 ? 0x8000 : 0;
  }
  return angle;
}

void update_sector_list_mode(const MatchPlayer* player, int kind) {
  const float z = player->z;
  // 1.
  if (kind == 2) {
    // Swerves toward the middle from either half; z = 0 counts with the negative half.
    fill_sector_lists(z <= 0.0f ? 1 : 0);
    return;
  }
  const std::uint8_t skill = g_computer_players.skill_level;
  // 2. Kind 0 acts only every period frames.
  if (kind == 0) {
    const bool along_side = within(player->facing, 0x4000, 0x1000) || within(player->facing, 0xc000, 0x1000);
    const std::int32_t b = along_side && !lane_is_clear(player, player->facing, 20, 2048u * 2048u) ? 50 : 0;
    // Skill and ability shorten the period: skill 3 and a rescaled 50 give (189 - 30 - 50) * 2 =
    // 218, less 50 when the way along the side is shut. The floor of 1 below keeps the modulo from
    // dividing by zero.
    const std::int32_t n =
        (189 - 10 * static_cast<std::int32_t>(skill) - static_cast<std::int32_t>(rescaled(player, 3, 0, 30))) * 2 - b;
    std::int32_t period = frames_for_sim_rate(n);
    if (period < 1) period = 1;
    if (g_match_frame.frame_counter % static_cast<std::uint32_t>(period) != 0) return;
  }
  // 3. In the opponents' half a carrier running along a side swerves away
  //    from it.
  if (play_midpoint_opp_half(player) && skill != 0 &&
      match_random_below(static_cast<std::int32_t>(rescaled(player, 2, 14, 40) / 10)) != 0) {
    // Facing -z asks for the +z lists and the reverse below. The z test leaves out only the strip
    // beyond 5657 on the opposite side.
    if (z < kListSwerveZ && within(player->facing, 0x4000, 0x2000)) {
      fill_sector_lists(1);
      return;
    }
    if (z > -kListSwerveZ && within(player->facing, 0xc000, 0x2000)) {
      fill_sector_lists(0);
      return;
    }
  }
  // 4. The team's direction-preference chances.
  const SideMatchSetup& setup = g_team_data.setups[player->team & 1];
  const std::int32_t c0 = setup.pref_a, c1 = setup.pref_b, c2 = setup.pref_c;
  const std::int32_t sum = c0 + c1 + c2;
  const bool side0 = (player->side & 1) == 0;
  if (!play_deep_opp_6016(player) && sum != 0) {
    // One draw is split by weight: with 2, 3 and 5, draws 0 and 1 take the first preference, 2 to
    // 4 the second, and 5 to 9 fall through to the later steps. The first two are mirrored for
    // side 1.
    const std::int32_t r = match_random_below(sum);
    if (r < c0 && std::fabs(z) < kMiddleZ) {
      fill_sector_lists(side0 ? 1 : 0);
      return;
    }
    if (r >= c0 && r < c0 + c1 && std::fabs(z) < kMiddleZ) {
      fill_sector_lists(side0 ? 0 : 1);
      return;
    }
  }
  // 5. An open team-mate ahead.
  const float s = side0 ? 1.0f : -1.0f;
  const int first = first_id_of_side(player->side & 1);
  for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (q.id == player->id || !player_is_active(&q)) continue;
    // Counts a team-mate level with the carrier or up to 2048 units behind him as still in
    // support.
    if (!(s * q.x + 2048.0f > s * player->x)) continue;
    if (std::fabs(z) < kOpenRunZ && player_has_open_run_to_goal(player)) {
      fill_sector_lists(within(player->bearings[id], 0x4000, 0x4000) ? 0 : 1);
      return;
    }
  }
  // 6. Now and then, toward the open side.
  if (match_random_below(32) != 0) return;
  const std::uint8_t zone = player_zone_code(player->id);
  // The lane needed shortens as the zone code rises, from 4096 units for codes 0 and 1 to 1536
  // above 3. Half that length is also enough if the lane passes with the larger third argument.
  const std::uint32_t l = zone <= 1 ? 0x1000 : zone == 2 ? 0xc00 : zone == 3 ? 0x800 : 0x600;
  if (z > kMiddleZ) {
    if (lane_is_clear(player, 0x4000, 20, l * l)) fill_sector_lists(0);
    if (lane_is_clear(player, 0x4000, 30, (l / 2) * (l / 2))) fill_sector_lists(0);
  }
  if (z < -kMiddleZ) {
    if (lane_is_clear(player, 0xc000, 20, l * l)) fill_sector_lists(1);
    if (lane_is_clear(player, 0xc000, 30, (l / 2) * (l / 2))) fill_sector_lists(1);
  }
}
