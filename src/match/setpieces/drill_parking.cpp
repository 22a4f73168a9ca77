/*
 * Keeps the players a drill leaves out in a row of parking places and lets them go again. Two
 * 32-bit masks in g_set_piece_frame, one per team with one bit per squad index, say who takes
 * part; the setters write them and player_enabled_for_drill reads them. park_drill_player moves a
 * man to his place at once, while drill_parked_state walks him there over several frames. That
 * state also tests his bit after moving him and passes him on to the normal or the keeper state.
 */
#include "match/setpieces/drill_parking.h"

#include <cmath>

#include "match/actions/carry/ball_carry.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_player.h"
#include "match/core/play_modes.h"
#include "match/core/team_data.h"
#include "match/core/match_random.h"
#include "match/core/match_setup.h"
#include "match/core/mode5_queries.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/setpieces/restart_walk_fields.h"
#include "match/setpieces/set_piece_frame.h"

namespace {
constexpr float kParkingX = 2752.0f;
constexpr float kKindOneBaseX = 1280.0f;
constexpr float kKindOneZ = 9497.0f;
// The parking row lies 9600 out, or 10176 when the stadium's layout has a
// wide apron; no layout gives the wide flag yet.
constexpr float kParkingZ = 9600.0f;
constexpr std::uint16_t kStandMotion = 447;
constexpr std::uint16_t kFaceAcross = 0x4000;
constexpr float kParkingStep = 200.0f;
constexpr float kArrived = 32.0f;
constexpr std::int32_t kSteerDistance = 256;
constexpr std::uint8_t kKeeperPositioning = 130;

// Masks count in drill kinds 0 and 2, and in kind 1 at levels 5 and 6. Elsewhere the stored bits
// are ignored and everyone passes as enabled.
bool uses_masks() {
  if (g_match_settings.play_mode != kPlayModeDrills) return false;
  const std::int32_t kind = g_match_settings.drill_kind;
  const std::int32_t level = mode5_kind1_level();
  return kind == 0 || kind == 2 || (kind == 1 && (level == 5 || level == 6));
}

float side_sign(const MatchPlayer& p) { return (p.side & 1) == 0 ? 1.0f : -1.0f; }
int index_in_team(const MatchPlayer& p) { return p.id - first_id_of_side(p.side & 1); }
}  // namespace

bool player_enabled_for_drill(const MatchPlayer* player) {
  if (!uses_masks() || !is_player_id(player->id)) return true;
  return drill_player_bit(player->team & 1, index_in_team(*player));
}

bool drill_player_bit(int team, int k) {
  // Indexes outside 0..31 are turned away first, since shifting a 32-bit value by such a count is
  // undefined.
  if (k < 0 || k >= 32) return false;
  return ((g_set_piece_frame.drill_masks[team & 1] >> k) & 1u) != 0;
}

void set_drill_player_bit(int team, int k, bool on) {
  if (k < 0 || k >= 32) return;
  std::uint32_t& m = g_set_piece_frame.drill_masks[team & 1];
  m = on ? (m | (1u << k)) : (m & ~(1u << k));
}

void set_drill_team_all(int team, bool on) { g_set_piece_frame.drill_masks[team & 1] = on ? 0xffffffffu : 0u; }

void set_drill_team_mask(int team, std::uint32_t value) { g_set_piece_frame.drill_masks[team & 1] = value; }

float drill_parking_x(const MatchPlayer* player) {
  const float s = side_sign(*player);
  // The base in kind 1 carries no side sign, the other one does. For index 2, side 0 parks at
  // -2752 - 400 = -3152 and side 1 at 3152; in kind 1 they park at 880 and 1680.
  const float base = mode5_kind1() ? kKindOneBaseX : -kParkingX * s;
  return base - kParkingStep * static_cast<float>(index_in_team(*player)) * s;
}

float drill_parking_z(const MatchPlayer*) { return mode5_kind1() ? kKindOneZ : kParkingZ; }

std::uint16_t drill_parking_motion() { return kStandMotion; }

void park_drill_player(MatchPlayer* player) {
  MatchPlayer& p = *player;
  if (MotionPlayer* mp = motion_player_of(p)) {
    set_motion(mp, drill_parking_motion(), 0);
    end_motion_blend(mp);
  }
  p.speed = 0;
  p.facing = kFaceAcross;
  p.x = drill_parking_x(&p);
  p.y = 0.0f;
  p.z = drill_parking_z(&p);
  p.action_state = kActParked;
  p.sub_state = kSubEntry;
}

void drill_parked_state(MatchPlayer* player) {
  MatchPlayer& p = *player;
  if (mode5_variant1() && p.id != 12) return;
  restart_walk_fields::kick_flag(p) = 3;
  const float px = drill_parking_x(&p), pz = drill_parking_z(&p);
  g_ball.sim.x = px;
  g_ball.sim.z = pz;
  const float dx = px - p.x, dz = pz - p.z;
  const auto d = static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz));
  if (d >= static_cast<std::int32_t>(kArrived)) {
    const std::uint16_t a1 = angle_to_point(p.x, p.z, g_ball.m.x, g_ball.m.z);
    const std::uint16_t a2 = angle_to_point(p.x, p.z, px, pz);
    // The frame-rate factor is a whole number: 256 at 60 frames a second, 213 at 50. At 60, a
    // distance of 100 gives a speed of 25600.
    const std::int32_t speed = d * (g_sim_rate.sim_fps * 256 / 60);
    if (d <= kSteerDistance) steer_player_motion(&p, a2, a1, speed, d);
    else update_locomotion(&p, a2, a1, speed, d);
  } else {
    MotionPlayer* mp = motion_player_of(p);
    // Set just on a change, so that the standing motion is not set anew each frame.
    if (mp && mp->motion_id != drill_parking_motion()) set_motion(mp, drill_parking_motion(), 0);
    p.facing = kFaceAcross;
    reduce_player_speed(&p, 1024);
  }
  // Tested on the way as well as on arrival, so a man enabled again leaves before he reaches his
  // place.
  if (!player_enabled_for_drill(&p)) return;
  if (p.role != 0) {
    p.action_state = kActMoveToTarget;
    p.sub_state = kSubEntry;
  } else {
    p.action_state = kKeeperPositioning;
    p.sub_state = kSubEntry;
  }
}
