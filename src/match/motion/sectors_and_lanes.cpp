/*
 * Rates the eight 45-degree directions around a figure by how crowded or close to the pitch's edge
 * they are, and picks one to move in. evaluate_direction_sectors fills the global pressure table
 * for one player, and the sector queries and pickers read it, so it must run for that player
 * first. The pickers also walk preference lists that fill_sector_lists must have written.
 * lane_is_clear stands apart: it tests a wedge for opponents using its own cache of distances.
 */
#include "match/motion/sectors_and_lanes.h"

#include <cmath>

#include "match/actions/shared/squared_distance.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/motion_geometry.h"

namespace {

// The highest pressure. Pickers accept values up to their threshold, so a threshold of 98 refuses
// a blocked sector and 99 lets it through.
constexpr std::uint8_t kBlocked = 99;
constexpr std::uint8_t kListEnd = 255;
constexpr float kLaneLookAhead = 2.0f;

// The pressure bands of an opponent by distance: reach, half-width of the
// sectors he crowds, weight.
struct Band {
  std::int32_t distance;
  std::int32_t half_width;
  std::int32_t weight;
};
// An opponent is blended between two neighbouring rows. Widths are in 65536ths of a turn, so
// 0x5000 is 112.5 degrees to either side; row 0 only serves as the near end of the blend.
constexpr Band kBands[7] = {{0, 0x5000, 99},     {512, 0x4800, 99},    {1024, 0x3800, 80}, {1536, 0x3000, 70},
                            {2048, 0x2800, 50}, {3072, 0x2000, 25}, {4608, 0x800, 0}};
// Tested against the plain distance, so the reaches widened for a less able player raise the
// pressure inside this radius but do not extend it.
constexpr std::int32_t kBandReach = 4608;

// Edge margins of the sector evaluation.
constexpr float kEdgeX = 10649.0f, kEdgeZ = 5913.0f;
constexpr float kEndX = 11929.0f, kEndWideX = 12441.0f;
constexpr float kSideZ = 7193.0f, kSideWideZ = 7705.0f;
constexpr float kFastBallX = 12953.0f, kFastBallZ = 8217.0f;
constexpr std::int32_t kFastBall = 0x6000;

// The constant orders of the lists, each starting with its own direction.
using Order = std::uint8_t[8];
// Sector 0 points to +x, 2 to -z, 4 to -x and 6 to +z. The paired orders mirror each other: kA0
// tries sector 1 before 7, kA1 tries 7 before 1.
constexpr Order kA0 = {0, 1, 7, 2, 6, 3, 5, 4}, kA1 = {0, 7, 1, 6, 2, 5, 3, 4};
constexpr Order kB0 = {4, 3, 5, 2, 6, 1, 7, 0}, kB1 = {4, 5, 3, 6, 2, 7, 1, 0};
constexpr Order kI0 = {0, 1, 7, 2, 3, 6, 5, 4}, kI1 = {0, 7, 1, 6, 5, 2, 3, 4};
constexpr Order kJ0 = {4, 3, 5, 2, 1, 6, 7, 0}, kJ1 = {4, 5, 3, 6, 7, 2, 1, 0};
constexpr Order kG2 = {2, 3, 1, 4, 0, 5, 7, 6}, kG3 = {2, 1, 3, 0, 4, 7, 5, 6};
constexpr Order kH2 = {6, 5, 7, 4, 0, 3, 1, 2}, kH3 = {6, 7, 5, 0, 4, 1, 3, 2};
constexpr Order kC = {7, 0, 6, 1, 5, 2, 4, 3}, kD = {1, 0, 2, 7, 3, 6, 4, 5};
constexpr Order kE = {5, 4, 6, 3, 7, 2, 0, 1}, kF = {3, 4, 2, 5, 1, 6, 0, 7};

void put(int list, const Order& order) {
  for (int i = 0; i < 8; ++i) g_sector_lists.list[list][i] = order[i];
  g_sector_lists.list[list][8] = kListEnd;
}

// The mask wraps the number around the turn, so 8 gives angle 0 again.
std::uint16_t sector_angle(int k) { return static_cast<std::uint16_t>((k & 7) * 0x2000); }

// Pressures combine as a maximum, not a sum: opponents giving 40 and 55 to one sector leave 55.
void at_least(int k, std::uint8_t v) {
  if (g_sector_pressure.value[k] < v) g_sector_pressure.value[k] = v;
}

// Only the other side's active and second players, the nearest one and its keeper count; the
// remaining opponents add no pressure however close they are.
bool counted_opponent(const MatchPlayer& q, const MatchPlayer* player, std::uint8_t other_nearest) {
  const ActivePlayerPair& pair = g_active_player_pair[(player->side & 1) ^ 1];
  return q.id == pair.active || q.id == pair.second || q.id == other_nearest || q.role == kKeeperRole;
}

// Which fraction (0..100) of the way from row i toward row i-1 the
// distance d lies: 0 at row i's reach, 100 at row i-1's, so a nearer
// opponent takes more of the nearer row's width and weight.
std::int32_t band_fraction(std::int32_t d, std::int32_t near, std::int32_t far) {
  // With reaches 512 and 1024, a distance of 768 gives 256 * 100 / 512 = 50. The guard below keeps
  // two equal reaches from dividing by zero.
  const std::int32_t span = far - near;
  if (span <= 0) return 100;
  return (far - d) * 100 / span;
}

void sector_edges(const MatchPlayer* p) {
  const float x = p->x, z = p->z;
  // Close to an edge, the three sectors facing it get at least 1, so an otherwise equal sector
  // leading infield has the lower pressure.
  if (x > kEdgeX) at_least(0, 1), at_least(1, 1), at_least(7, 1);
  if (x < -kEdgeX) at_least(3, 1), at_least(4, 1), at_least(5, 1);
  if (z < -kEdgeZ) at_least(1, 1), at_least(2, 1), at_least(3, 1);
  if (z > kEdgeZ) at_least(5, 1), at_least(6, 1), at_least(7, 1);
  const std::int32_t f = p->fatigue;
  float m = 0.0f;
  // Fatigue lowers the speeds at which the margin grows: a fresh player gets 1024 above speed
  // 8000, one with fatigue 100 already above 6500.
  if (p->speed > (32000 - 60 * f) / 4) m = 1024.0f;
  else if (p->speed > 6400 - 12 * f) m = 512.0f;
  if (play_midpoint_own_half(p)) m += 512.0f;
  std::uint8_t* v = g_sector_pressure.value;
  if (x > kEndX - m) v[0] = kBlocked;
  if (x < m - kEndX) v[4] = kBlocked;
  // This margin grows steadily with speed. At speed 8000 and no fatigue it is 14400 / 6 = 2400, so
  // sector 2 is blocked below z = -4793 and the diagonals 1 and 3 below -5305.
  const float m2 = static_cast<float>((p->speed - 12 * f + 6400) / 6);
  if (x > kEndWideX - m2) v[1] = v[7] = kBlocked;
  if (x < m2 - kEndWideX) v[3] = v[5] = kBlocked;
  if (z < m2 - kSideZ) v[2] = kBlocked;
  if (z < m2 - kSideWideZ) v[1] = v[3] = kBlocked;
  if (z > kSideZ - m2) v[6] = kBlocked;
  if (z > kSideWideZ - m2) v[5] = v[7] = kBlocked;
  if (g_ball_play.ball_owner == 0 && g_ball.m.speed > kFastBall) {
    if (std::fabs(x) > kFastBallX) v[2] = v[5] = kBlocked;
    if (std::fabs(z) > kFastBallZ) v[0] = v[4] = kBlocked;
  }
}

}  // namespace

void reset_sector_pressure() { g_sector_pressure = SectorPressure{}; }

// Adding half a sector rounds to the nearest direction: 0x0FFF gives 0 and 0x1000 gives 1. From
// 0xF000 up the sum reaches 8 sectors, which the mask brings back to 0.
int sector_of_angle(std::uint16_t angle) { return ((angle + 0x1000) >> 13) & 7; }

// Replaces the whole pressure table with the view of this player. Positions are projected ahead,
// each counted opponent raises the sectors near his bearing, and the pitch's edges are laid over
// the result.
void evaluate_direction_sectors(const MatchPlayer* player) {
  // 1. The look-ahead in frames grows with the turn from the attack
  //    direction and with the speed.
  const std::uint32_t a = angle_distance(ai_player_heading(player), player->attack_angle) >> 12;
  // The turn is in steps of 22.5 degrees: below 90 degrees looks 5 frames ahead, below 135 degrees
  // 6, beyond that 7.
  float look = a <= 3 ? 5.0f : (a <= 5 ? 6.0f : 7.0f);
  if (g_computer_players.skill_level >= 4) look *= 0.5f;
  // The halved look-ahead loses its fraction here, 2.5 becoming 2. At speed 8000 the second term
  // adds 3 frames.
  const std::int32_t n = static_cast<std::int32_t>(look) + player->speed / 2048;
  const float frames = static_cast<float>(n > 32 ? frames_for_sim_rate(n) : scaled_frames(n));
  // 2, 3. Clear, and widen the bands for a less able player.
  reset_sector_pressure();
  const std::int32_t r = static_cast<std::int32_t>(rescale_percent(squad_ability(squad_player_of(*player), 2, 14), 40));
  // Each point below 99 pushes the reaches out by 4: a rating of 79 adds 80, so row 1 reaches 592
  // instead of 512. Row 0 stays at zero as the fixed near end.
  const std::int32_t adj = (99 - r) * 4;
  std::int32_t reach[7];
  for (int i = 0; i < 7; ++i) reach[i] = kBands[i].distance + (i == 0 ? 0 : adj);
  // 4. The counted opponents crowd the sectors around their bearing.
  const std::uint8_t other = nearest_player_of_kind(player, 1, 1);
  // The player is moved by half the look-ahead and the opponents by all of it: at 8 frames and 40
  // a frame, he advances 160 and they advance 320.
  const float px = player->x + frames * 0.5f * player->vx;
  const float pz = player->z + frames * 0.5f * player->vz;
  const int first = first_id_of_side((player->side & 1) ^ 1);
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& q = g_match_players.slots[id];
    if (!counted_opponent(q, player, other)) continue;
    const float qx = q.x + frames * q.vx, qz = q.z + frames * q.vz;
    const std::int32_t d = static_cast<std::int32_t>(sqrt_f((qx - px) * (qx - px) + (qz - pz) * (qz - pz)));
    if (d >= kBandReach) continue;
    const std::uint16_t b = angle_to_point(px, pz, qx, qz);
    // The first reach beyond the distance gives the far row of the blend. Row 0 left standing
    // means that no row reaches the opponent, and he is skipped.
    int row = 0;
    for (int i = 1; i < 7; ++i) {
      if (reach[i] > d) {
        row = i;
        break;
      }
    }
    if (row == 0) continue;
    const std::int32_t t = band_fraction(d, reach[row - 1], reach[row]);
    const auto w = static_cast<std::int32_t>(blend_percent(static_cast<float>(kBands[row].half_width),
                                                           static_cast<float>(kBands[row - 1].half_width),
                                                           static_cast<float>(t)));
    const auto pw = static_cast<std::int32_t>(blend_percent(static_cast<float>(kBands[row].weight),
                                                            static_cast<float>(kBands[row - 1].weight),
                                                            static_cast<float>(t)));
    for (int k = 0; k < kDirectionSectors; ++k) {
      const auto g = static_cast<std::int32_t>(angle_distance(b, sector_angle(k)));
      // The test of w also keeps the division below from meeting zero.
      if (g >= w || w <= 0) continue;
      // Pressure falls by about a fifth from the bearing to the edge of the width: with pw 80 and
      // w 0x4000, a sector 0x2000 off gets 80 + (-16 * 0x2000) / 0x4000 = 72.
      std::int32_t h = pw + ((pw / -5) * g) / w;
      // A sector within the width never counts as wholly free, so a zero becomes 1.
      if (h == 0) h = 1;
      if (h > 0) at_least(k, static_cast<std::uint8_t>(h > kBlocked ? kBlocked : h));
    }
  }
  // 5, 6. The pitch's edges, then the cap.
  sector_edges(player);
  for (std::uint8_t& v : g_sector_pressure.value)
    if (v > kBlocked) v = kBlocked;
}

std::uint8_t direction_sector_value(std::uint16_t angle) { return g_sector_pressure.value[sector_of_angle(angle)]; }

bool sector_value_within(std::uint16_t angle, std::uint8_t v) { return v >= direction_sector_value(angle); }

// Ties keep the lowest sector number, so an empty table gives sector 0. The result is only the
// least crowded direction and may itself be blocked; a caller that cares must check its value.
std::uint16_t least_pressured_sector() {
  int best = -1;
  for (int k = 0; k < kDirectionSectors; ++k)
    if (g_sector_pressure.value[k] < 100 && (best < 0 || g_sector_pressure.value[k] < g_sector_pressure.value[best]))
      best = k;
  return best < 0 ? 0 : sector_angle(best);
}

void fill_sector_lists(int mode) {
  switch (mode) {
    case 0:
      put(kListA, kA0), put(kListB, kB0), put(kListI, kI0), put(kListJ, kJ0);
      g_sector_lists.mode = 0;
      break;
    case 1:
      put(kListA, kA1), put(kListB, kB1), put(kListI, kI1), put(kListJ, kJ1);
      g_sector_lists.mode = 1;
      break;
    case 2: put(kListG, kG2), put(kListH, kH2); break;
    case 3: put(kListG, kG3), put(kListH, kH3); break;
    case 255:
      put(kListA, kA1), put(kListB, kB1), put(kListI, kI1), put(kListJ, kJ1);
      put(kListG, kG2), put(kListH, kH2);
      put(kListC, kC), put(kListD, kD), put(kListE, kE), put(kListF, kF);
      break;
    default: break;
  }
}

// Takes the first acceptable entry, not the lowest: with order 0, 1, 7, pressures 50, 10, 0 and t
// 20, sector 1 wins. When none of the first n entries fits, the result is kNoSectorAngle, which
// must be checked before it is used as an angle.
std::uint16_t pick_sector_entry(int list, int n, std::uint8_t t) {
  if (list < 0 || list >= kSectorListCount) return kNoSectorAngle;
  for (int i = 0; i < n && i < kSectorListBytes; ++i) {
    const std::uint8_t k = g_sector_lists.list[list][i];
    if (k == kListEnd) break;
    if (g_sector_pressure.value[k & 7] <= t) return sector_angle(k);
  }
  return kNoSectorAngle;
}

std::uint16_t pick_sector_near_heading(std::uint16_t angle, int n, std::uint8_t t) {
  // Indexed by the sector nearest the angle; each list named here begins with that same sector, so
  // the search fans out from the heading.
  static constexpr int kFan[8] = {kListA, kListD, kListG, kListF, kListB, kListE, kListH, kListC};
  const int octant = (((angle >> 12) + 1) >> 1) & 7;
  return pick_sector_entry(kFan[octant], n, t);
}

// Chooses a list from the kind of move and the side, then settles between the first two acceptable
// entries in it. Forward is sector 0 for side 0 and sector 4 for side 1, and an unknown kind goes
// forward.
std::uint16_t pick_sector_by_kind(const MatchPlayer* player, int kind, int n, std::uint8_t t) {
  const int side = player->side & 1;
  const int forward = side == 0 ? kListA : kListB;
  int list = forward;
  switch (kind) {
    case 1: {
      // With no opponent inside 2048 there is nobody to evade, and the forward list stands.
      if (!nearest_opponent_within(player, 2048.0f)) break;
      std::uint8_t ids[11];
      const int count = list_players_in_cone(player, side ^ 1, static_cast<std::uint16_t>(player->facing + 0x8000),
                                             0x8000, 512.0f, ids);
      int left = 0, right = 0;
      // The bearing minus the facing as plain integers, not wrapped to a
      // turn: every negative difference counts left.
      for (int i = 0; i < count; ++i) {
        const std::int32_t rel = static_cast<std::int32_t>(player->bearings[ids[i] % kMatchPlayerSlots]) -
                                 static_cast<std::int32_t>(player->facing);
        (rel < 0x8000 ? left : right) += 1;
      }
      // Groups the heading by 22.5-degree steps into toward +x, -z, -x and +z. The two groups
      // along the pitch take five steps each, the two across it three.
      static constexpr int kGroup[16] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 0, 0};
      const int g = kGroup[ai_player_heading(player) >> 12];
      const bool mode0 = g_sector_lists.mode == 0;
      if (g == 0) {
        // Side 0 is already heading forward here. Side 1 is heading back, so it veers to the
        // diagonal whose flank is empty, goes straight on if both are taken, and lets the list
        // mode decide if both are empty.
        if (side == 0) list = kListA;
        else if (left == 0 && right == 0) list = mode0 ? kListD : kListC;
        else if (left == 0) list = kListD;
        else if (right == 0) list = kListC;
        else list = kListA;
      } else if (g == 2) {
        if (side == 1) list = kListB;
        else if (left == 0 && right == 0) list = mode0 ? kListF : kListE;
        else if (left == 0) list = kListE;
        else if (right == 0) list = kListF;
        else list = kListB;
      } else {
        list = g == 1 ? kListG : kListH;
      }
      break;
    }
    case 2: list = side == 0 ? kListB : kListA; break;
    case 3: {
      const bool pressed = side_press_flag(side) || g_rule_event.open_lane[side] != 0;
      // Starts 45 degrees off forward when pressed and 90 degrees otherwise, turning the same way
      // relative to each side's own forward; kind 4 turns the other way.
      list = side == 0 ? (pressed ? kListD : kListG) : (pressed ? kListE : kListH);
      break;
    }
    case 4: {
      const bool pressed = side_press_flag(side) || g_rule_event.open_lane[side] != 0;
      list = side == 0 ? (pressed ? kListC : kListH) : (pressed ? kListF : kListG);
      break;
    }
    default: break;
  }
  // The second acceptable entry wins only if its pressure is strictly lower, and later ones are
  // not looked at. With order 0, 1, 7, pressures 30, 50, 10 and t 40, sector 1 is passed over and
  // 7 beats 0; with n 2 the result is 0.
  int first = -1;
  for (int i = 0; i < n && i < kSectorListBytes; ++i) {
    const std::uint8_t k = g_sector_lists.list[list][i];
    if (k == kListEnd) break;
    const std::uint8_t v = g_sector_pressure.value[k & 7];
    if (v > t) continue;
    if (first < 0) {
      first = k & 7;
      continue;
    }
    return v < g_sector_pressure.value[first] ? sector_angle(k) : sector_angle(first);
  }
  return first < 0 ? kNoSectorAngle : sector_angle(first);
}

// Looks for an active opponent inside a wedge around the angle, from where the player will be in
// two frames. sq_length is a squared distance, and opponents at or beyond it do not block.
bool lane_is_clear(const MatchPlayer* player, std::uint16_t angle, std::uint32_t half_width,
                   std::uint32_t sq_length) {
  // Widths above 256 are taken as 16-bit angles and brought to 256ths of a turn, so 0x1000 becomes
  // 16.
  if (half_width > 256) half_width >>= 8;
  const auto px = static_cast<std::int32_t>(player->x + kLaneLookAhead * player->vx);
  const auto pz = static_cast<std::int32_t>(player->z + kLaneLookAhead * player->vz);
  const int first = first_id_of_side((player->side & 1) ^ 1);
  LaneCache& c = g_lane_cache;
  const std::uint32_t frame = g_match_frame.frame_counter;
  // The distances depend only on the player, his projected point and the frame, so trying several
  // angles in one frame reuses them. Angle, width and length stay out of the key because they are
  // applied afterwards.
  if (!(c.player == player->id && c.x == px && c.z == pz && c.frame == frame)) {
    for (int i = 0; i < kPlayersPerSide; ++i) {
      const MatchPlayer& q = g_match_players.slots[first + i];
      // An inactive opponent keeps this largest value, which no sq_length can exceed, so the loop
      // below passes him over.
      c.dist_sq[i] = 0xffffffffu;
      if (!player_is_active(&q)) continue;
      const auto qx = static_cast<std::int32_t>(q.x + kLaneLookAhead * q.vx);
      const auto qz = static_cast<std::int32_t>(q.z + kLaneLookAhead * q.vz);
      const auto dx = static_cast<std::int64_t>(qx) - px, dz = static_cast<std::int64_t>(qz) - pz;
      const std::int64_t d = dx * dx + dz * dz;
      // The 64-bit sum is capped instead of wrapping, since a wrapped distance could make a far
      // opponent look near: a gap of 65536 along one axis already squares past 32 bits.
      c.dist_sq[i] = d >= 0xffffffffLL ? 0xffffffffu : static_cast<std::uint32_t>(d);
    }
    c.player = player->id;
    c.x = px;
    c.z = pz;
    c.frame = frame;
  }
  for (int i = 0; i < kPlayersPerSide; ++i) {
    const std::uint32_t d = c.dist_sq[i];
    if (d >= sq_length) continue;
    const MatchPlayer& q = g_match_players.slots[first + i];
    if (!player_is_active(&q)) continue;
    // Near opponents cover more of the lane: with a half-width of 16, one at distance 900 blocks
    // at gaps below 20, one at 1500 below 18, and one at 2048 or more below 16.
    const std::uint32_t extra = d >= 2048u * 2048u ? 0 : (d >= 1024u * 1024u ? 2 : 4);
    const auto qx = static_cast<std::int32_t>(q.x + kLaneLookAhead * q.vx);
    const auto qz = static_cast<std::int32_t>(q.z + kLaneLookAhead * q.vz);
    const std::uint16_t dir = angle_to_point(static_cast<float>(px), static_cast<float>(pz), static_cast<float>(qx),
                                             static_cast<float>(qz));
    if (angle_gap(angle, dir) < half_width + extra) return false;
  }
  return true;
}
