#include "match/ai/tactics/team_analysis.h"

#include <algorithm>
#include <cmath>

#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/match_frame.h"
#include "match/core/match_shorthands.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/keeper/keeper_contacts.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"
#include "match/core/action_steps.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/neighbour_calls.h"
#include "match/core/pitch.h"


namespace {

constexpr std::uint8_t kHeld = 255, kAlertRaised = 5;
// The open run's aim across the goal mouth (a share of his own z) and how
// far behind him an opponent still counts.
constexpr float kOpenRunAimShare = 0.2685302f, kOpenRunBehind = 1024.0f;
// Wide by the goal line of the side that defends (zone code 4 with the ball
// out by the corner flag): no way through counts there.
constexpr std::uint8_t kZoneWideDeep = 4, kZoneCentralDeep = 5;
constexpr float kWideBallZ = 6184.0f;
// The carrier's lane: the lengths (squared) far from and near the goal the
// defenders guard, and the half-widths with the lane held clear or not.
constexpr std::uint32_t kFarLaneSq = 0x790000, kNearLaneSq = 0x400000;
constexpr std::uint32_t kHeldLaneWidth = 35, kLaneWidth = 44;
constexpr std::int32_t kLaneRadius = 512;
// The carrier's reading of the play about him: the 7-bit ability at bits
// 0-6 of ability word 2. (Word 9's low bits hold the squad flags and the
// age code the roster build puts there, never an ability.)
constexpr decision_fields::AbilityField kAbilityV{2, 0};

std::uint8_t t_frames(int n) { return static_cast<std::uint8_t>(std::min<std::int32_t>(scaled_frames(n), kHeld)); }

bool on_pitch_id(std::uint8_t id) { return id >= 1 && id <= 22; }

// The watch of one side: while an open way is held it counts down; else
// the opponents in the way of its player from the ball toward the goal it
// attacks decide. Returns that count, or -1 while the hold ran.
int watch_open_way(int side, const MatchPlayer& q) {
  RuleEvent& r = g_rule_event;
  if (r.open_lane_hold[side] != 0) {
    r.open_lane_hold[side] = static_cast<std::uint8_t>(r.open_lane_hold[side] - 1);
    return -1;
  }
  const float gx = match_shorthands::side_sign(side) * kGoalLineX;
  const int k = count_opponents_in_way(&q, angle_to_point(g_ball.m.x, g_ball.m.z, gx, 0.0f));
  r.open_lane[side] = k == 0 ? 1 : 0;
  if (k == 0) r.open_lane_hold[side] = t_frames(5);
  return k;
}

}  // namespace

void reset_team_analysis() { g_team_analysis = TeamAnalysis{}; }

void update_open_way() {
  if (get_game_state(1) != kSituationOpenPlay || g_ball_play.keeper_ball_flag != 0) return;
  ComputerPlayers& cp = g_computer_players;
  TeamAnalysis& t = g_team_analysis;
  // 1. (The settled and long-play marks are read from the count itself.)
  if (cp.play_ticks != kHeld) cp.play_ticks = static_cast<std::uint8_t>(cp.play_ticks + 1);
  if (g_ball_play.ball_owner != 0 && t.attack_alert != 0) t.attack_alert = static_cast<std::uint8_t>(t.attack_alert - 1);
  // 2.
  const std::uint8_t d_first = side_outfield_players(1);
  const int d_side = player_by_id(d_first).side & 1;
  const int a_side = d_side ^ 1;
  const std::uint8_t a_id = g_active_player_pair[a_side].active;
  if (!on_pitch_id(a_id) || !player_id_valid_in_mode(a_id)) return;
  const MatchPlayer& a = player_by_id(a_id);
  // 3.
  const std::uint8_t zone = a.zone_code;
  if (g_rule_event.open_lane_hold[a_side] != 0) {
    watch_open_way(a_side, a);
    t.attack_alert = kAlertRaised;
  } else if (zone == kZoneWideDeep && std::abs(g_ball.m.z) > kWideBallZ && std::abs(g_ball.m.x) > kBoxLineX) {
    g_rule_event.open_lane[a_side] = 0;
    t.attack_alert = 0;
    t.carrier_lane = 0;
    return;
  } else if (watch_open_way(a_side, a) <= 1) {
    t.attack_alert = kAlertRaised;
  }
  // 4.
  watch_open_way(d_side, player_by_id(d_first));
  // 5.
  if (t.attack_alert == 0 && (zone == kZoneCentralDeep || g_team_positions.defender_upfield_countdown != 0))
    t.attack_alert = 1;
}

std::int32_t carrier_lane_radius(const MatchPlayer& carrier, bool held) {
  const std::int32_t r = decision_fields::rated(&carrier, kAbilityV, 50);
  return std::max<std::int32_t>(0, held ? (kLaneRadius - 3 * r) / 2 : kLaneRadius - 3 * r);
}

void check_carrier_lane() {
  TeamAnalysis& t = g_team_analysis;
  // 1.
  if (t.carrier_lane_hold != 0) {
    t.carrier_lane_hold = static_cast<std::uint8_t>(t.carrier_lane_hold - 1);
    if (t.carrier_lane_hold != 0) {
      t.carrier_lane = 1;
      return;
    }
  }
  // 2.
  const BallPlayState& b = g_ball_play;
  std::uint8_t id = b.ball_owner;
  if (!on_pitch_id(id)) {
    const std::uint8_t a0 = g_active_player_pair[0].active, a1 = g_active_player_pair[1].active;
    if (b.out_of_possession[0] == b.out_of_possession[1]) {
      const std::uint8_t p0 = on_pitch_id(a0) ? a0 : 1, p1 = on_pitch_id(a1) ? a1 : 1;
      id = player_by_id(p1).ball_dist < player_by_id(p0).ball_dist ? p1 : p0;
    } else {
      const int team = b.out_of_possession[0] != 0 ? 1 : 0;
      id = g_active_player_pair[side_of_team(team)].active;
    }
  }
  if (!on_pitch_id(id)) {
    t.carrier_lane = 0;
    return;
  }
  const MatchPlayer& c = player_by_id(id);
  // 3.
  const bool held = t.carrier_lane != 0;
  const std::uint32_t width = held ? kHeldLaneWidth : kLaneWidth;
  const std::int32_t radius = carrier_lane_radius(c, held);
  // 4.
  const std::uint32_t length = c.zone_code <= 1 ? kFarLaneSq : kNearLaneSq;
  if (!nearest_opponent_within(&c, static_cast<float>(radius)) && lane_is_clear(&c, c.wanted_angle, width, length)) {
    t.carrier_lane = 1;
    t.carrier_lane_hold = t_frames(5);
  } else {
    t.carrier_lane = 0;
  }
}

std::uint8_t team_pressure_value(int team) {
  note_neighbour_call("team_pressure_value");
  return g_team_analysis.pressure[team & 1];
}

bool player_has_open_run_to_goal(const MatchPlayer* player) {
  const int side = player->side & 1;
  const float s = match_shorthands::side_sign(side);
  // 1. The window widens nearer the guarded goal and the farther he stands
  // from his own front and from the opponents' line.
  const std::uint8_t zone = player->zone_code;
  std::uint32_t e = zone == 2 || zone == 3 ? 4352u : (zone == 4 || zone == 5 ? 4608u : 4096u);
  const TeamLinesRecord& lines = g_team_positions.lines;
  e += static_cast<std::uint32_t>(std::abs(lines.front_x[side] - player->x) / 8.0f) +
       static_cast<std::uint32_t>(std::abs(lines.offside_x[side ^ 1] - player->x) / 8.0f);
  // 2.
  if (s * player->x <= 0.0f) return false;
  // 3. Toward a point of the goal mouth that follows his own z.
  const std::uint16_t a = angle_to_point(player->x, player->z, s * kGoalLineX, player->z * kOpenRunAimShare);
  // 4.
  const int first = first_id_of_side(side ^ 1);
  for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& o = g_match_players.slots[id];
    if (!player_is_active(&o) || s * o.x < s * player->x - kOpenRunBehind) continue;
    const float dx = o.x - player->x, dz = o.z - player->z;
    const float d2 = dx * dx + dz * dz;
    const std::uint32_t f = d2 < static_cast<float>(0x240000) ? 2048u : (d2 < static_cast<float>(0x400000) ? 1536u : 0u);
    if (angle_distance(a, angle_to_point(player->x, player->z, o.x, o.z)) < e + f) return false;
  }
  // 5.
  return true;
}

std::uint32_t players_down_mask() {
  std::uint32_t mask = 0;
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if (p.action_state == kActPlayerDown && p.sub_state == sub_code(PlayerDownStep::kLyingInjured))
      mask |= 1u << (id - 1);
  }
  return mask;
}
