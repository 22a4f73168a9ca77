/*
 * Answers how many players, or which ones, stand around a player or point, using squares, circles,
 * cones and a band ahead of him. The functions walk the figure slots, skip inactive players, and
 * change no match state; list_players_in_cone writes ids to the caller's buffer. Distances are
 * compared squared to avoid roots. Loops that start at first + 1 leave out a side's first id, the
 * goalkeeper, while those that start at first include him.
 */
#include "match/core/proximity.h"

#include <cmath>
#include <cstdlib>

#include "match/actions/shared/squared_distance.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/motion/motion_geometry.h"
#include "match/keeper/keeper_contacts.h"

namespace {
constexpr std::uint32_t kNearConeSq = 1024u * 1024u;
constexpr std::uint32_t kMidConeSq = 2048u * 2048u;
constexpr std::uint32_t kNearConeWiden = 5;
constexpr std::uint32_t kMidConeWiden = 3;
}  // namespace

// Tests a square, not a circle: with a = 1000 an opponent 900 away on both axes counts, though he
// is about 1273 away.
int count_opponents_near(const MatchPlayer* player, float a) {
  const int first = first_id_of_side(side_of_id(player->id) ^ 1);
  int n = 0;
  for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& o = g_match_players.slots[id];
    if (!player_is_active(&o)) continue;
    if (std::abs(o.x - player->x) < a && std::abs(o.z - player->z) < a) ++n;
  }
  return n;
}

// Counts team-mates when which is 2 and opponents otherwise, goalkeepers included. A player
// exactly at the distance limit is left out.
int count_players_in_cone(const MatchPlayer* player, std::uint16_t angle, std::uint32_t b, std::uint32_t dist_sq,
                          int which) {
  const int own = side_of_id(player->id);
  const int first = first_id_of_side(which == 2 ? own : own ^ 1);
  // Widths are in 256ths of a turn. A larger b is taken as a 16-bit angle and cut to its high
  // byte, so 0x1800 becomes 24.
  const std::uint32_t width = b > 255 ? (b >> 8) & 0xffu : b;
  int n = 0;
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& o = g_match_players.slots[id];
    if (id == player->id || !player_is_active(&o)) continue;
    const std::uint32_t d = squared_distance(o.x, o.z, player->x, player->z);
    if (d >= dist_sq) continue;
    // A close player blocks a wider angle, so the cone grows for him: width 24 becomes 29 within
    // 1024 units and 27 within 2048.
    std::uint32_t w = width;
    if (d < kNearConeSq) w += kNearConeWiden;
    else if (d < kMidConeSq) w += kMidConeWiden;
    if (angle_gap(angle, angle_to_point(player->x, player->z, o.x, o.z)) <= w) ++n;
  }
  return n;
}

namespace {
constexpr float kWingZ = 3752.0f;
constexpr float kBehindLimit = 1024.0f;

// Looks through the active pairs of both sides, so a player engaged for either one is found.
bool in_active_pairs(std::uint8_t id) {
  for (const ActivePlayerPair& pair : g_active_player_pair)
    if (pair.active == id || pair.second == id) return true;
  return false;
}

// Scans all 22 ids because the choice goes by the team byte, which need not match the side that an
// id belongs to.
int count_outfield_box(int team, float half, float x, float z) {
  int n = 0;
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if ((p.team & 1) != (team & 1) || id == 1 || id == 12 || !player_is_active(&p)) continue;
    if (std::abs(p.x - x) < half && std::abs(p.z - z) < half) ++n;
  }
  return n;
}

std::uint32_t cone_width(std::uint32_t b, std::uint32_t d) {
  std::uint32_t w = b > 255 ? (b >> 8) & 0xffu : b;
  if (d < kNearConeSq) w += kNearConeWiden;
  else if (d < kMidConeSq) w += kMidConeWiden;
  return w;
}
}  // namespace

namespace {
// The band of count_opponents_in_way by zone code: its half-width and its
// length ahead of the player.
struct WayBand {
  float half_width, length;
};
constexpr WayBand kWayBands[6] = {{1024.0f, 6144.0f}, {1024.0f, 6144.0f}, {1280.0f, 5120.0f},
                                  {1536.0f, 4096.0f}, {1536.0f, 3072.0f}, {1792.0f, 4096.0f}};
constexpr std::int32_t kUnitStep = 4096;
}  // namespace

int count_opponents_in_way(const MatchPlayer* player, std::uint16_t angle) {
  const std::uint8_t zone = player->zone_code;
  // A zone code above 5 would run past the table, so it takes the row of code 1.
  const WayBand band = kWayBands[zone < 6 ? zone : 1];
  // Dividing the 4096-unit step by its own length gives a unit vector, so the products below come
  // out in pitch units.
  const float ux = static_cast<float>(dir_step_x(angle, kUnitStep)) / kUnitStep;
  const float uz = static_cast<float>(dir_step_z(angle, kUnitStep)) / kUnitStep;
  const int first = first_id_of_side((player->side & 1) ^ 1);
  int n = 0;
  for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& o = g_match_players.slots[id];
    if (!player_is_active(&o)) continue;
    const float dx = o.x - player->x, dz = o.z - player->z;
    // The dot product is the distance ahead and the cross product the distance to the side. For
    // direction (1, 0), dx = 2000 and dz = -500 give along 2000 and across 500, inside the 1024 by
    // 6144 band of zone 0.
    const float along = dx * ux + dz * uz;
    const float across = std::abs(dx * uz - dz * ux);
    if (along > 0.0f && along < band.length && across < band.half_width) ++n;
  }
  return n;
}

// Stops at the first opponent in range, the goalkeeper included, without looking for the closest.
// A player exactly d away counts.
bool nearest_opponent_within(const MatchPlayer* player, float d) {
  const int first = first_id_of_side((player->side & 1) ^ 1);
  const float limit = d * d;
  for (int id = first; id < first + 11; ++id) {
    const MatchPlayer& o = g_match_players.slots[id];
    if (!player_is_active(&o)) continue;
    if (static_cast<float>(squared_distance(o.x, o.z, player->x, player->z)) <= limit) return true;
  }
  return false;
}

// Differs from count_outfield_near_point_xz in argument order alone: here the half-width comes
// before the point, there after it.
int count_outfield_near_point(int team, float b, float x, float z) { return count_outfield_box(team, b, x, z); }

int count_outfield_near_point_xz(int team, float x, float z, float c) { return count_outfield_box(team, c, x, z); }

// Moves both players on at their present velocity before measuring: x 100 and vx 30 over 20 frames
// give 700. Kind 1 counts opponents, 2 team-mates, other values both sides.
int count_players_near_point_ahead(const MatchPlayer* player, std::uint16_t angle, std::uint32_t b,
                                   std::uint32_t dist_sq, int frames, int kind) {
  const float f = static_cast<float>(frames);
  const float px = player->x + player->vx * f, pz = player->z + player->vz * f;
  const int own = player->side & 1;
  int n = 0;
  for (int id = 1; id <= 22; ++id) {
    if (id == player->id) continue;
    const MatchPlayer& o = g_match_players.slots[id];
    const int side = side_of_id(static_cast<std::uint8_t>(id));
    if ((kind == 1 && side == own) || (kind == 2 && side != own) || !player_is_active(&o)) continue;
    const float ox = o.x + o.vx * f, oz = o.z + o.vz * f;
    const std::uint32_t d = squared_distance(ox, oz, px, pz);
    if (d >= dist_sq) continue;
    if (angle_gap(angle, angle_to_point(px, pz, ox, oz)) <= cone_width(b, d)) ++n;
  }
  return n;
}

// Writes ids in ascending order, not by distance, and returns their number. out may be null for a
// plain count, otherwise it needs room for 11 ids. A c of 0 turns the angle test off; c is a
// 16-bit angle here, unlike the cone widths above.
int list_players_in_cone(const MatchPlayer* player, int side, std::uint16_t b, std::uint32_t c, float d,
                         std::uint8_t* out) {
  const int first = first_id_of_side(side & 1);
  const float limit = d * d;
  int n = 0;
  for (int id = first; id < first + 11; ++id) {
    if (id == player->id) continue;
    const MatchPlayer& o = g_match_players.slots[id];
    if (!player_is_active(&o)) continue;
    if (static_cast<float>(squared_distance(o.x, o.z, player->x, player->z)) > limit) continue;
    if (c != 0 && angle_distance(b, angle_to_point(player->x, player->z, o.x, o.z)) > c) continue;
    if (out) out[n] = static_cast<std::uint8_t>(id);
    ++n;
  }
  return n;
}

// Kind 1 searches the opponents, other kinds his own side. Equal distances keep the lower id, and
// kNoPlayer comes back when nobody qualifies.
std::uint8_t nearest_player_of_kind(const MatchPlayer* player, int exclusion, int kind) {
  const int own = player->side & 1;
  const int side = kind == 1 ? own ^ 1 : own;
  const int first = first_id_of_side(side);
  const float g = own == 0 ? 1.0f : -1.0f;
  std::uint8_t best = kNoPlayer;
  std::uint32_t best_d = 0;
  for (int id = first + 1; id < first + 11; ++id) {
    if (id == player->id) continue;
    const MatchPlayer& o = g_match_players.slots[id];
    if (!player_is_active(&o)) continue;
    if (exclusion != 0 && in_active_pairs(static_cast<std::uint8_t>(id))) continue;
    // The sign g turns x toward the goal he attacks. For side 1 at x = 2000 the bound is -2000 -
    // 1024 = -3024, so a player due at x = 3100 next frame (-3100) is too far behind.
    if (exclusion == 2 && g * (o.x + o.vx) < g * player->x - kBehindLimit) continue;
    const std::uint32_t d = squared_distance(o.x, o.z, player->x, player->z);
    if (best == kNoPlayer || d < best_d) {
      best = static_cast<std::uint8_t>(id);
      best_d = d;
    }
  }
  return best;
}

// Counts players nearer his own goal line than he is, and gives 0 when he stands outside the width
// of the penalty area. Filter 0 drops his side's active pair, 1 drops roles 8 and 9, 3 drops
// players out wide; other values drop nobody.
int count_players_behind(const MatchPlayer* player, int which, int filter) {
  if (!(std::abs(player->z) < kBoxHalfWidth)) return 0;
  const int own = player->side & 1;
  const int side = which == 2 ? own : own ^ 1;
  const int first = first_id_of_side(side);
  const float g = own == 0 ? 1.0f : -1.0f;
  const ActivePlayerPair& pair = g_active_player_pair[own];
  int n = 0;
  for (int id = first + 1; id < first + 11; ++id) {
    if (id == player->id) continue;
    const MatchPlayer& o = g_match_players.slots[id];
    if (!player_is_active(&o)) continue;
    if (filter == 0 && (id == pair.active || id == pair.second)) continue;
    if (filter == 1 && (o.role == 8 || o.role == 9)) continue;
    if (filter == 3 && std::abs(o.z) > kWingZ) continue;
    if (g * o.x < g * player->x) ++n;
  }
  return n;
}

int count_defenders_in_shot_cone(const MatchPlayer* player, std::uint16_t a) {
  if (!player_id_valid_in_mode(player->id) || !opposing_active_valid(player)) return 0;
  // w is the half-width of the cone in 256ths of a turn, r the reach within which an active
  // defender gets extra width; zones 0 and 1 keep these values.
  std::int32_t w = 24, r = 2304;
  const float bz = std::abs(g_ball.m.z);
  switch (player->zone_code) {
    case 2: w = 28; r = 2048; break;
    case 3: w = 26; r = 1792; break;
    case 4: w = bz < kBoxHalfWidth ? 18 : 29; r = 1536; break;
    // Widest at the touch line and one step narrower per full 384 units inside it: 1000 units in
    // gives 32 - 2 = 30.
    case 5: w = 32 - static_cast<std::int32_t>((kTouchLineZ - std::abs(player->z)) / 384.0f); r = 1536; break;
    default: break;
  }
  const float px = g_ball.prediction.x[0], pz = g_ball.prediction.z[0];
  const int own = player->side & 1;
  const int first = first_id_of_side(own ^ 1);
  const ActivePlayerPair& pair = g_active_player_pair[own ^ 1];
  int n = 0;
  for (int id = first + 1; id < first + 11; ++id) {
    const MatchPlayer& o = g_match_players.slots[id];
    if (!player_is_active(&o)) continue;
    const std::uint32_t d_sq = squared_distance(o.x, o.z, px, pz);
    // These are the defender's own zone codes: codes 2 and 3 drop out beyond 8192 and 6144 units
    // from the ball's first predicted point.
    if (o.zone_code == 2 && d_sq > 8192u * 8192u) continue;
    if (o.zone_code == 3 && d_sq > 6144u * 6144u) continue;
    std::int32_t e = 0;
    if (id == pair.active || id == pair.second) {
      const std::int32_t d = static_cast<std::int32_t>(std::sqrt(static_cast<float>(d_sq)));
      // The opposing active pair covers more the closer it is: 64 units away adds 960 / 48 + 16 =
      // 36, 1023 adds 16, from 1024 up to r adds 8, and beyond that nothing.
      if (d < 1024) e = (1024 - d) / 48 + 16;
      else if (d < r) e = 8;
    }
    // The angle is taken from the ball's present position, while the distances above use its first
    // predicted point.
    const std::uint16_t dir = angle_to_point(g_ball.m.x, g_ball.m.z, o.x, o.z);
    if (static_cast<std::int32_t>(angle_gap(dir, a)) <= w + e) ++n;
  }
  return n;
}
