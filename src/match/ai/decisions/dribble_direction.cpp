/*
 * Carries one candidate direction d through numbered steps: early exits for a run along the edge,
 * a free path to goal and a take-on, then list picks for as long as d is kNone, then corrections
 * that may bend it. The result goes into the side's AI state through store_run_direction, not into
 * the return value, so a caller must test for kNoDribbleDirection before using it. The corrections
 * overwrite d in turn, so their order decides which one wins.
 */
#include "match/ai/decisions/dribble_direction.h"

#include <cmath>

#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/motion/computer_input.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"

using namespace decision_fields;
using namespace decision_geometry;

namespace {

constexpr std::uint16_t kNone = kNoDribbleDirection;
constexpr std::uint8_t kZoneBox = 3, kZoneWide = 4, kZoneGoal = 5;
// Sector pressure values as used below: a dash needs exactly 0, from 70 step 8 looks at the
// neighbours, and from 99 under the facing step 9 can act.
constexpr std::uint8_t kFreeSector = 0, kCrowdedSector = 70, kBlockedSector = 99;
// The byline run, the aim point in front of goal and the zones of the
// open-way choice.
constexpr float kBylineZ = 7705.0f, kBylineX = 10265.0f, kAimX = 10521.0f;
constexpr float kCentreLaneZ = 939.0f, kGoalSideX = 10649.0f, kCentreZ = 4136.0f, kMiddleX = 7193.0f;

bool open_way(const MatchPlayer* p) { return g_rule_event.open_lane[p->side & 1] != 0; }
std::uint8_t sv(std::uint16_t a) { return direction_sector_value(a); }
std::uint16_t a16(std::uint32_t a) { return static_cast<std::uint16_t>(a & 0xffffu); }
int forward_list(const MatchPlayer* p) { return (p->side & 1) == 0 ? kListA : kListB; }

void store(MatchPlayer* p, std::uint16_t d, bool dash,
           const std::source_location& writer = std::source_location::current()) {
  SideAiState& s = side_ai(p);
  store_run_direction(p, d, writer);
  s.preset_press = dash ? 1 : 0;
}

// Step 4: the open way near the goal.
std::uint16_t open_way_choice(const MatchPlayer* p) {
  const float sign = side_sign(p);
  // Advance is measured along the side's attack. With sign 1 and the other side's line at 6000, x
  // up to 6256 gives limits t and t2 of 30 and 55, beyond that 50 and 75.
  const auto t = static_cast<std::uint8_t>(
      sign * p->x <= sign * team_lines_of_side((p->side & 1) ^ 1).offside_line_x + 256.0f ? 30 : 50);
  const auto t2 = static_cast<std::uint8_t>(t + 25);
  const bool turned = side_ai(p).active_turned_away != 0;
  const int foot_list = flag(p, kFootBit) != 0 ? kListG : kListH;
  std::uint16_t d = kNone;
  if (std::abs(p->z) < kCentreLaneZ) {
    d = pick_sector_entry(forward_list(p), 3, t);
    if (d == kNone) d = pick_sector_entry(forward_list(p), 3, t2);
    if (turned && d == kNone) d = pick_sector_entry(foot_list, 3, t2);
    return d;
  }
  const bool neg = p->z <= 0.0f;
  const int edge = neg ? kListH : kListG;
  const int wide = (p->side & 1) == 0 ? (neg ? kListC : kListD) : (neg ? kListE : kListF);
  if (std::abs(p->x) > kGoalSideX) {
    d = pick_sector_entry(edge, 1, t);
    if (d == kNone) d = pick_sector_entry(edge, 1, t2);
  }
  if (d == kNone) d = pick_sector_entry(wide, 3, t2);
  if (turned && d == kNone) d = pick_sector_entry(edge, 3, t2);
  return d;
}

// The diagonal opposite to the facing's diagonal, or the direction kept.
std::uint16_t opposite_diagonal(std::uint16_t facing, std::uint16_t d) {
  // Mirrors the facing across the length of the pitch. A facing of 0x2800 is 0x800 from 0x2000 and
  // gives 0xe000; 0x3000 is exactly 0x1000 off, matches nothing and keeps d.
  static constexpr std::uint16_t kFrom[4] = {0x2000, 0xe000, 0x6000, 0xa000};
  static constexpr std::uint16_t kTo[4] = {0xe000, 0x2000, 0xa000, 0x6000};
  for (int i = 0; i < 4; ++i)
    if (angle_distance(facing, kFrom[i]) < 0x1000) return kTo[i];
  return d;
}

}  // namespace

// Of the early exits below only the take-on asks this; the two exits of step 2 decide the dash
// themselves.
bool dash_allowed(const MatchPlayer* p, std::uint16_t d) {
  return g_ball_play.ball_owner != 0 && std::abs(p->x) <= kBoxLineX && g_computer_players.skill_level > 1 &&
         p->role != kKeeperRole && sv(d) == kFreeSector && angle_distance(p->facing, d) <= 0x2000;
}

std::uint16_t choose_dribble_direction(MatchPlayer* p) {
  SideAiState& st = side_ai(p);
  const std::uint8_t skill = g_computer_players.skill_level;
  const std::uint16_t w = p->wanted_angle, gb = p->goal_angle, facing = p->facing;
  const bool take_on = st.take_on != 0;
  const std::uint8_t zone = player_zone_code(p->id);
  const bool loose = g_ball_play.ball_owner == 0;
  std::uint16_t d = kNone;
  // 1.
  st.preset_press = 0;
  // 2.
  if (skill >= 2) {
    if (p->action_state == kActRunAtSpeed && angle_distance(w, facing) < 8 && kBylineZ < std::abs(p->z) &&
        std::abs(p->x) < kBylineX) {
      store(p, w, true);
      return 0;
    }
    if (play_deep_opp_8729(p) && !nearest_opponent_within(p, 0xc00)) {
      d = angle_to_point(p->x, p->z, side_sign(p) * kAimX, 0.0f);
      store(p, d, lane_is_clear(p, d, 32, sq(4096)));
      return 0;
    }
  }
  // 3.
  if (skill >= 2 && take_on && zone < kZoneWide && angle_distance(facing, w) <= 0x2000) {
    d = pick_sector_entry(forward_list(p), 3, 30);
    if (d != kNone) {
      // A tie goes to the goal angle: 20 against 20 replaces the list pick, and the dash is then
      // judged on the replaced direction.
      if (sv(gb) <= sv(d)) d = gb;
      store(p, d, dash_allowed(p, d));
      return 0;
    }
  }
  // 4.
  if (open_way(p) && (zone == kZoneGoal || (zone == kZoneWide && take_on))) d = open_way_choice(p);
  // 5.
  if (d == kNone) {
    if (!open_way(p) && std::abs(p->z) < kCentreZ) d = pick_sector_entry(forward_list(p), 2, 30);
    if (d == kNone) {
      if (take_on)
        d = pick_sector_by_kind(p, angle_distance(facing, gb) < 0x2000 ? 1 : 0, 4, 50);
      else
        d = pick_sector_by_kind(p, loose || play_midpoint_own_half(p) ? 1 : 0, 8, 50);
    }
    if (d == kNone) {
      // For lower skill this repeats the limit of 50, so it can differ only when the ball is held
      // and play_midpoint_own_half is true, where the kind drops from 1 to 0. From skill 4 without
      // a take-on there is no second try.
      if (skill <= 3 && !take_on) d = pick_sector_by_kind(p, loose ? 1 : 0, 8, 50);
      else if (take_on) d = pick_sector_by_kind(p, 0, 4, 75);
      if (d == kNone) return kNone;
      // Turns from the facing toward d by at most 0x2800: facing 0 and d 0x6000 give 0x2800. It
      // replaces d only when its sector is strictly less pressed.
      const std::uint16_t smoothed = a16(turn_angle_toward(d, facing, 0x2800));
      if (sv(smoothed) < sv(d)) d = smoothed;
    }
  }
  // 6. Pressed in the middle.
  if (p->speed < speed_cap_of(p) && std::abs(p->x) < kMiddleX && st.active_turned_away == 0 &&
      angle_distance(d, w) >= 0x6000 && g_team_analysis.attack_alert != 0 && !open_way(p) &&
      (zone == kZoneBox || zone == kZoneGoal) && std::abs(p->z) < kBoxHalfWidth && !lane_is_clear(p, w, 8, sq(768)) &&
      angle_distance(facing, opposing_active(p).facing) < 0x2000)
    d = opposite_diagonal(facing, d);
  // 7. A side step.
  if (std::abs(p->z) < kBoxHalfWidth && zone >= kZoneBox && angle_distance(facing, w) <= 0x2000 &&
      angle_distance(d, w) >= 0x6000) {
    bool step = flag(p, kFlagP) != 0;
    if (!step) {
      // An ability of 49 draws 0 to 4: one chance in five without kFlagX, certain with it.
      const std::int32_t r = match_random_below((99 - rated(p, kAbilityB, 40)) / 10);
      step = r <= (flag(p, kFlagX) != 0 ? 4 : 0);
    }
    if (step) {
      const std::uint16_t left = a16(facing + 0x4000u), right = a16(facing + 0xc000u);
      // The right is tested last, so it wins when both ways are clear; with neither clear d stays.
      if (lane_is_clear(p, left, 32, sq(1536))) d = left;
      if (lane_is_clear(p, right, 32, sq(1536))) d = right;
    }
  }
  // 8. Toward a freer neighbouring sector.
  if (sv(d) >= kCrowdedSector) {
    const std::uint16_t up = a16(d + 0x2000u), down = a16(d - 0x2000u);
    // Equal neighbours go down: 80 here with 60 on both sides picks d - 0x2000.
    const std::uint8_t here = sv(d), a = sv(up), b = sv(down);
    if (a < here && b < here) d = a < b ? up : down;
    else if (a < here) d = up;
    else if (b < here) d = down;
  }
  // 9.
  if (loose && std::abs(p->x) > kMiddleX && d == w && sv(facing) >= kBlockedSector)
    d = a16(turn_angle_toward(gb, d, 0x2000));
  // 10.
  store_run_direction(p, d);
  return 0;
}
