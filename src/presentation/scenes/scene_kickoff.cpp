// The last scenes before the kick-off: the players in their kick-off
// formation with small groups and single players posed (slot 15, two such
// scenes may follow each other and then pose other players), and the two
// kick-off takers at the centre spot with the ball (slot 16). Also the
// shared places of the scene scripts: a player's formation spot and the
// centre circle no one stands inside.
//
// Slot 15 in order: the players beyond the seventh of a side hidden (unless
// an earlier scene placed players), everyone at his formation spot; then
// the groups the scene's motion file names: a pair of side 0 (variant by
// file), the keepers, the leaders, a facing pair per side, a lone player per
// side; the rest drift toward the centre and walk back to their spots. The
// players a group takes are swapped into fixed cast entries, which the
// scene's shots film; with file 65716 the shot follows the group formed.
#include <cmath>

#include "core/random.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/motion/motion_player.h"
#include "match/setpieces/restart_places.h"
#include "graphics/characters/motion_banks.h"
#include "modes/match_sequence.h"
#include "presentation/scenes/event_scenes.h"
#include "presentation/scenes/scene_figures_local.h"

using namespace scenefig;

namespace {

constexpr int kCastEntries = 2 * kSideFigures;
// The kick-off scenes show the first seven cast entries of each side.
constexpr int kKickOffShown = 7;
constexpr float kCentreCircle = 2408.0f;
constexpr float kCentreCircleSq = 5798464.0f;
constexpr std::uint16_t kHalfTurn = 32760;  // 180 degrees as the tables give them (x 182)
constexpr int kDegreeUnits = 182;
constexpr float kMetres = 100.0f;

constexpr MotionId kWalkStart = 1117, kStand = 1161, kWalk = 1166;
constexpr float kNearTarget = 256.0f;
constexpr int kWalkStartRatio = 4705;

// Motion file of bank slot 5 -> the groups the scene forms.
constexpr FileId kGroupFiles[4] = {65713, 65714, 65715, 65716};
constexpr std::uint32_t kGroupFlags[4] = {0x3, 0xC, 0x30, 0x7C0};
constexpr std::uint32_t kPairGroups = 0x3F, kKeeperGroup = 0x40, kLoneGroup = 0x80, kFacingPairGroup = 0x300,
                        kLeaderGroup = 0x400;
constexpr int kSlotKickOffGroups = 15;

struct PoseRow {
  MotionId motion;
  int degrees;
  float x, z;
};
constexpr PoseRow kPairRows[3][2] = {
    {{1434, -90, 0.0f, 0.0f}, {1435, -90, 6.356f, -0.806f}},
    {{1434, -90, 0.0f, 0.0f}, {1435, 150, 4.791f, 2.373f}},
    {{1434, -90, 0.0f, 0.0f}, {1435, -90, 4.132f, 4.112f}},
};
constexpr float kPairBackX = 1024.0f;
constexpr float kKeeperX = 12057.0f;
constexpr MotionId kKeeperPose = 1434, kLonePose = 1435, kFacingPoseA = 1436, kFacingPoseB = 1437, kLeaderPose = 1438;
constexpr float kLeaderBack = 2048.0f;
constexpr float kFacingPairNearSq = 33554432.0f;
constexpr float kFacingPairAlong = 1157.5f, kFacingPairAcross = 124.8f;
constexpr int kDriftMax = 768;
constexpr float kDriftLimitX = kGoalLineX, kDriftLimitZ = kTouchLineZ;
constexpr int kMaxPairSearch = 127;

// The kick-off takers' rows: x, z, angle in degrees, motion.
constexpr PoseRow kTakerRows[2] = {{1434, -90, -101.5f, -28.5f}, {1435, -135, 0.0f, -400.0f}};

std::uint8_t& cast_entry(int i) { return g_sequence.lineup[i / kSideFigures][i % kSideFigures]; }
int cast_id(int i) { return i >= 0 && i < kCastEntries ? cast_entry(i) : 0; }
bool valid_id(int id) { return id >= 1 && id <= kCastEntries; }
// The cast entry of player `id` among entries first..end-1 (-1 none).
int cast_index_of(int id, int first, int end) {
  for (int i = first; i < end; ++i)
    if (cast_id(i) == id) return i;
  return -1;
}
// Swaps cast entries a and b and marks b.
void swap_cast(int a, int b, std::uint32_t& marks) {
  if (a < 0 || b < 0) return;
  if (a != b) {
    const std::uint8_t t = cast_entry(a);
    cast_entry(a) = cast_entry(b);
    cast_entry(b) = t;
  }
  marks |= 1u << b;
}

// Degrees (a table's angle plus its turn) to a facing: into 0..360, then units.
std::uint16_t degrees_facing(int degrees) {
  if (degrees < 0) degrees += 360;
  while (degrees > 360) degrees -= 360;
  return static_cast<std::uint16_t>(degrees * kDegreeUnits);
}

float along_x(std::uint16_t angle, float length) {
  return static_cast<float>(dir_step_x(angle, static_cast<std::int32_t>(length * 16.0f))) / 16.0f;
}
float along_z(std::uint16_t angle, float length) {
  return static_cast<float>(dir_step_z(angle, static_cast<std::int32_t>(length * 16.0f))) / 16.0f;
}

// Shows a figure for a kick-off scene without moving it.
void show(int slot) {
  if (MotionPlayer* mp = motion_player_of(figure(slot))) {
    mp->active = 1;
    mp->model_visible = 1;
    mp->mirror = 0;
  }
  state_of(slot).requested = 0;
  state_of(slot).hold = 0;
}

bool active(int slot) {
  const MotionPlayer* mp = motion_player_of(figure(slot));
  return mp && mp->active;
}

MotionId motion_of(int slot) {
  const MotionPlayer* mp = motion_player_of(figure(slot));
  return mp ? mp->motion_id : 0;
}

float dist_sq(float ax, float az, float bx, float bz) { return (ax - bx) * (ax - bx) + (az - bz) * (az - bz); }

}  // namespace

std::uint16_t angle_to_target(const MatchPlayer* player, float x, float z) {
  return player ? angle_to_point(player->x, player->z, x, z) : 0;
}

void formation_spot(MatchPlayer* player, std::uint8_t* state, bool first_set) {
  if (!player) return;
  // The kicking side's first two places are the takers' at the centre spot.
  constexpr float kTakerX = -70.22321f, kTakerZ = 64.0f, kPartnerZ = -311.75f;
  constexpr float kKeeperLineX = 13209.0f;
  // Before the match the figures' side and team bytes are not set yet: the
  // scenes take a player's side from his id (1..11 side 0, 12..22 side 1).
  const int side = player->id > kSideFigures ? 1 : 0;
  const float s = side == 0 ? 1.0f : -1.0f;
  float x = 0.0f, z = 0.0f;
  bool from_formation = true;
  if (!first_set && state) {
    if (*state == 0) {
      x = kTakerX * s, z = kTakerZ * s;
      *state = 1;
      from_formation = false;
    } else if (*state == 1) {
      x = 0.0f, z = kPartnerZ * s;
      *state = 2;
      from_formation = false;
    }
  }
  if (from_formation) {
    if (is_keeper_id(player->id)) {
      x = -kKeeperLineX * s;
      z = 0.0f;
    } else {
      MatchPlayer as_side = *player;
      as_side.side = static_cast<std::uint8_t>(side);
      as_side.team = static_cast<std::uint8_t>(side);
      formation_place(&as_side, x, z);
    }
    if (first_set && state && *state == 0) *state = 1;
  }
  player->target_x = x;
  player->target_z = z;
  player->speed = 0;
  player->vx = player->vz = 0.0f;
}

void move_out_of_centre_circle(MatchPlayer* player) {
  if (!player) return;
  MatchPlayer& p = *player;
  const float x = p.target_x, z = p.target_z;
  if (x * x + z * z >= kCentreCircleSq) return;
  const std::uint16_t b = static_cast<std::uint16_t>((p.id % 10) * 1024 + p.facing + 28160);
  std::uint16_t d = b;
  // A spot at the centre itself has no direction of its own: it goes out
  // along the player's.
  if (x != 0.0f || z != 0.0f) {
    const std::uint16_t a = angle_to_point(0.0f, 0.0f, x, z);
    const std::int16_t gap = static_cast<std::int16_t>(static_cast<std::uint16_t>(b - a));
    d = static_cast<std::uint16_t>(a + gap / 2);
  }
  p.target_x = along_x(d, kCentreCircle);
  p.target_z = along_z(d, kCentreCircle);
}

namespace {

void keep_out_of_centre_circle(MatchPlayer& p) { move_out_of_centre_circle(&p); }

void stand_at_target(int slot) {
  MatchPlayer& p = figure(slot);
  p.x = p.target_x;
  p.y = 0.0f;
  p.z = p.target_z;
}

std::uint32_t file_groups() {
  const FileId file = motion_bank_file(kSceneMotionBankSlot);
  for (int i = 0; i < 4; ++i)
    if (file == kGroupFiles[i]) return kGroupFlags[i];
  return 0;
}

struct Placing {
  std::uint32_t placed = 0;  // bit = player id
  std::uint32_t marks = 0;   // bit = cast entry swapped into
  bool is_placed(int id) const { return valid_id(id) && (placed >> id & 1u); }
  void place(int id) {
    if (valid_id(id)) placed |= 1u << id;
  }
};

void place_pair(int w, Placing& pl) {
  int chosen[2] = {0, 0};
  int j = random_below(10);
  for (int n = 0; n < 2; ++n) {
    for (; j <= kMaxPairSearch; ++j) {
      const int id = cast_id(((j % 5) + 1) % kKickOffShown);
      if (valid_id(id) && figure(id).role != 0 && !pl.is_placed(id) && id != chosen[0]) break;
    }
    if (j > kMaxPairSearch) return;
    chosen[n] = cast_id(((j % 5) + 1) % kKickOffShown);
    const PoseRow& row = kPairRows[w][n];
    pose(chosen[n], kMetres * row.z - kPairBackX, -kMetres * row.x, degrees_facing(row.degrees + 90), row.motion, 0);
    set_scene_model(chosen[n], 0, 1, 0, 1);
    pl.place(chosen[n]);
  }
  swap_cast(cast_index_of(chosen[0], 0, kSideFigures), 3, pl.marks);
  swap_cast(cast_index_of(chosen[1], 0, kSideFigures), 4, pl.marks);
}

void place_keepers(Placing& pl) {
  for (int side = 0; side < 2; ++side) {
    const int keeper = first_id_of_side(side);
    const int base = side * kSideFigures;
    if (pl.is_placed(keeper) || cast_id(base) == keeper) continue;
    pose(keeper, side == 0 ? -kKeeperX : kKeeperX, 0.0f, side == 0 ? 0 : kHalfTurn, kKeeperPose, 0);
    pl.place(keeper);
    swap_cast(cast_index_of(keeper, base, base + kKickOffShown), base + 1, pl.marks);
  }
}

// The leader of each side (the first of its cast: the line-up order
// presents him first) poses farther out than his spot, facing out.
void place_leaders(Placing& pl) {
  for (int entry : {0, kSideFigures}) {
    const int id = cast_id(entry);
    if (!valid_id(id) || pl.is_placed(id)) continue;
    MatchPlayer& p = figure(id);
    const std::uint16_t out = angle_to_point(0.0f, 0.0f, p.target_x, p.target_z);
    state_of(id).target_facing = out;
    pose(id, p.target_x + along_x(out, kLeaderBack), p.target_z + along_z(out, kLeaderBack), out, kLeaderPose, 0);
    pl.place(id);
    pl.marks |= 1u << entry;
  }
}

void place_facing_pairs(Placing& pl) {
  for (int side = 0; side < 2; ++side) {
    const int r = side == 0 ? 5 : 16;
    int first = -1, second = -1;
    for (int i = r - 4; i <= r + 5 && first < 0; ++i)
      if (valid_id(cast_id(i)) && active(cast_id(i)) && !pl.is_placed(cast_id(i))) first = i;
    if (first < 0) continue;
    const MatchPlayer& a = figure(cast_id(first));
    int any = -1;
    for (int i = first + 1; i <= r + 5; ++i) {
      const int id = cast_id(i);
      if (!valid_id(id) || !active(id) || pl.is_placed(id)) continue;
      if (any < 0) any = i;
      if (dist_sq(a.target_x, a.target_z, figure(id).target_x, figure(id).target_z) < kFacingPairNearSq) {
        second = i;
        break;
      }
    }
    if (second < 0) second = any;
    if (second < 0) continue;
    const int ida = cast_id(first), idb = cast_id(second);
    play(ida, kFacingPoseA, 0);
    play(idb, kFacingPoseB, 0);
    pl.place(ida);
    pl.place(idb);
    if (first < r + 2) swap_cast(first, r, pl.marks);
    const int at = cast_index_of(idb, r - 4, r + 6);
    if (at >= 0 && at < r + 2) swap_cast(at, r + 1, pl.marks);
    MatchPlayer& pa = figure(ida);
    MatchPlayer& pb = figure(idb);
    pa.x = pb.target_x;
    pa.z = pb.target_z;
    pa.facing = pa.move_angle = angle_to_point(pa.x, pa.z, pa.target_x, pa.target_z);
    // The second a pace ahead of the first and a little to his right,
    // turned about to face him.
    const std::uint16_t across = static_cast<std::uint16_t>(pa.facing - 0x4000);
    pb.x = pa.x + along_x(pa.facing, kFacingPairAlong) + along_x(across, kFacingPairAcross);
    pb.z = pa.z + along_z(pa.facing, kFacingPairAlong) + along_z(across, kFacingPairAcross);
    pb.facing = pb.move_angle = static_cast<std::uint16_t>(pa.facing + kHalfTurn);
  }
}

void place_lone_players(Placing& pl) {
  for (int side = 0; side < 2; ++side) {
    const int base = side * kSideFigures;
    for (int i = base + 1; i <= base + 6; ++i) {
      const int id = cast_id(i);
      if (!valid_id(id) || !active(id) || pl.is_placed(id)) continue;
      play(id, kLonePose, 0);
      pl.place(id);
      swap_cast(i, base + 2, pl.marks);
      break;
    }
  }
}

float drift_toward_centre(float v, float step, float limit) {
  const float moved = v > 0.0f ? v - step : v + step;
  if ((moved > 0.0f) != (v > 0.0f) && v != 0.0f) return 0.0f;
  return moved < -limit ? -limit : moved > limit ? limit : moved;
}

}  // namespace

void setup_kickoff_groups() {
  EventSceneRecord& e = g_event_scenes;
  const std::uint32_t groups = file_groups();
  const bool carried = e.placed_mask != 0;
  Placing pl;
  if (carried) pl.placed = e.placed_mask;
  for (int i = 0; i < kCastEntries; ++i) {
    const int id = cast_id(i);
    if (!valid_id(id)) continue;
    if (!carried && i % kSideFigures >= kKickOffShown) {
      hide(id);
      continue;
    }
    show(id);
    set_scene_model(id, kAnyDetail, 0, 0, 1);
    MatchPlayer& p = figure(id);
    std::uint8_t state = 255;
    formation_spot(&p, &state, id > kSideFigures);
    stand_at_target(id);
    if (p.target_x * p.target_x + p.target_z * p.target_z < kCentreCircleSq) {
      keep_out_of_centre_circle(p);
      stand_at_target(id);
      play(id, kIdle, 0);
    }
  }
  if (groups & kPairGroups) place_pair((groups & 1) ? 0 : (groups & 4) ? 1 : 2, pl);
  if (groups & kKeeperGroup) place_keepers(pl);
  if (groups & kLeaderGroup) place_leaders(pl);
  if (groups & kFacingPairGroup) place_facing_pairs(pl);
  if (groups & kLoneGroup) place_lone_players(pl);
  // The others drift toward the centre and walk back to their spots.
  for (int i = 0; i < kCastEntries; ++i) {
    const int id = cast_id(i);
    if (!valid_id(id) || !active(id) || pl.is_placed(id)) continue;
    MatchPlayer& p = figure(id);
    p.x = drift_toward_centre(p.x, static_cast<float>(random_below(kDriftMax)), kDriftLimitX);
    p.z = drift_toward_centre(p.z, static_cast<float>(random_below(kDriftMax)), kDriftLimitZ);
    const bool near = dist_sq(p.x, p.z, p.target_x, p.target_z) < kNearTarget * kNearTarget;
    const std::uint16_t facing =
        near ? angle_to_point(p.x, p.z, 0.0f, 0.0f) : angle_to_point(p.x, p.z, p.target_x, p.target_z);
    p.facing = p.move_angle = facing;
    state_of(id).walk_state = 0;
    play(id, near ? kIdle : kWalk, 0);
    state_of(id).requested = 0;
  }
  if (g_sequence.next_kind == kSlotKickOffGroups) {
    e.placed_mask ^= pl.placed;
    e.group_flags ^= groups;
  } else {
    e.placed_mask = 0;
    e.group_flags = 0;
  }
  // With the last file the shot follows the group formed.
  if (motion_bank_file(kSceneMotionBankSlot) == kGroupFiles[3]) {
    struct Rule {
      std::uint32_t marks;
      int shot;
    };
    static constexpr Rule kRules[4] = {{0x4, 4}, {0x2, 3}, {0x60, 2}, {0x1, 1}};
    const int k = random_below(100) & 3;
    for (int t = 0; t < 4; ++t) {
      const Rule& rule = kRules[(k + t) & 3];
      if ((pl.marks & rule.marks) == rule.marks) {
        g_sequence.params[2] = static_cast<std::uint8_t>((g_sequence.params[2] & 0xF0) | rule.shot);
        break;
      }
    }
  }
}

void update_kickoff_groups(int) {
  for (int i = 0; i < kCastEntries; ++i) {
    if (i % kSideFigures >= kKickOffShown) continue;
    const int id = cast_id(i);
    if (!valid_id(id) || !active(id)) continue;
    MatchPlayer& p = figure(id);
    MotionPlayer* mp = motion_player_of(p);
    SceneFigureState& st = state_of(id);
    switch (mp->motion_id) {
      case kWalkStart:
        if (motion_finished(mp)) play(id, kStand, 0);
        break;
      case kStand:
        if ((random_below(32) & 7) == 0) start_motion_with_prev(mp, kIdle, 0, 4);
        break;
      case kWalk:
        if (st.walk_state == 0) {
          p.facing = p.move_angle = angle_to_point(p.x, p.z, p.target_x, p.target_z);
          if (dist_sq(p.x, p.z, p.target_x, p.target_z) < kNearTarget * kNearTarget) st.walk_state = 1;
        } else if (st.walk_state == 1) {
          // He waits for the figure of the next slot to arrive as well.
          const int next = id % kCastEntries + 1;
          const MatchPlayer& q = figure(next);
          const MotionId m = motion_of(next);
          const bool walking = m == kWalk || m == kWalkStart;
          if (!walking || dist_sq(q.x, q.z, q.target_x, q.target_z) > kNearTarget * kNearTarget) st.walk_state = 2;
        } else if (motion_at_ratio(mp, kWalkStartRatio)) {
          start_motion_blend(mp, kWalkStart, 0, 20);
          scale_scene_motion_rate(mp);
          st.walk_state = 0;
        }
        break;
      default: break;
    }
  }
}

void setup_kickoff_takers(int, int) {
  // The keeper (id 1) never takes the kick-off, even where no figure carries
  // a role and the first slots would win.
  std::uint8_t best[2] = {kNoPlayer, kNoPlayer};
  highest_role_figures(first_id_of_side(0) + 1, kSideFigures, best);
  for (int t = 0; t < 2; ++t) {
    if (!valid_id(best[t])) continue;
    const PoseRow& row = kTakerRows[t];
    pose(best[t], row.x, row.z, degrees_facing(row.degrees + 90), row.motion, 0);
    set_scene_model(best[t], 0, 1, 1, 0);
  }
  for (int i = 0; i < kCastEntries; ++i) {
    if (i % kSideFigures >= kKickOffShown) continue;
    const int id = cast_id(i);
    if (!valid_id(id) || id == best[0] || id == best[1]) continue;
    MatchPlayer& p = figure(id);
    std::uint8_t state = 2;
    formation_spot(&p, &state, id > kSideFigures);
    keep_out_of_centre_circle(p);
    const std::uint16_t facing = id > kSideFigures ? angle_to_point(p.target_x, p.target_z, 0.0f, 0.0f) : 0;
    pose(id, p.target_x, p.target_z, facing, kIdle, 2 * random_below(50));
    set_scene_model(id, kAnyDetail, 0, 1, 0);
  }
  std::uint32_t marks = 0;
  if (valid_id(best[0])) swap_cast(cast_index_of(best[0], 0, kSideFigures), 3, marks);
  g_ball.m.x = 0.0f;
  g_ball.m.y = kBallRestHeight;
  g_ball.m.z = 0.0f;
}
