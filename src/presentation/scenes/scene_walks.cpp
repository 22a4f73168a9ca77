// The scene scripts that walk players: the walk to the spots (slots 2 and
// 11: every player walks or jogs from the tunnel side to his kick-off spot,
// turns to the centre and stands), and the root motion that moves a figure
// while it plays a locomotion motion.
//
// Walk states of the walk to the spots:
//   0 jogging (908)    within 256 units: a turn to the centre (1, 1119 or
//                      1121) or a stop straight ahead (2, 1117)
//   3 walking (1033)   within 768 units: a stop turn (4, 1040 or 1041) or
//                      a straight stop (5, 1163)
//   1, 4 / 2, 5        the stop finished: stand (1161), state 6
//   6 standing         1161 again, or now and then an idle of his kind
#include <cmath>

#include "core/random.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_player.h"
#include "graphics/characters/motion_banks.h"
#include "modes/match_sequence.h"
#include "presentation/scenes/event_scenes.h"
#include "presentation/scenes/scene_figures_local.h"

using namespace scenefig;

namespace {

constexpr MotionId kJog = 908, kJogB = 912, kRun = 909, kWalk = 1033, kWalkB = 1044, kStopTurnWide = 1040,
                   kStopTurn = 1041, kWalkStartTurn = 1117, kTurn = 1119, kTurnWide = 1121, kStand = 1161,
                   kStop = 1163, kSceneWalk = 1166;

// Speed references of the locomotion and idle motions (0: the motion
// stops the figure).
struct SpeedRow {
  MotionId motion;
  std::int32_t reference;
  std::uint16_t turn;  // the facing's turn over the whole motion (toward the target facing)
};
constexpr SpeedRow kSpeedRows[] = {
    {kIdle, 256, 0},          {kWalkStartTurn, 1792, 0}, {kSceneWalk, 1792, 0},     {kTurn, 1536, 0x4000},
    {kTurnWide, 1536, 0x8000}, {kStopTurn, 1536, 0x4000}, {kStop, 4608, 0},          {kJog, 2048, 0},
    {kJogB, 2048, 0},          {kRun, 5376, 0},           {kWalk, 3328, 0},          {kWalkB, 3328, 0},
    {kStopTurnWide, 1024, 0x8000}, {kStanding, 0, 0},     {kStand, 0, 0},
};

const SpeedRow* speed_row(MotionId id) {
  for (const SpeedRow& r : kSpeedRows)
    if (r.motion == id) return &r;
  return nullptr;
}

// The root motion of the scene motions by the file in bank slot 5: a speed
// reference, a heading offset and a speed factor. The walk-out's file walks
// its players (the lead walk, the variations on it and the line walks) and
// its officials, and stands the lines (1446 and its variations); the team
// rows' files walk each player from his row's spot to his place. The
// standing poses of the other files keep the speed their scripts give.
struct SceneSpeedRow {
  FileId file;
  MotionId first, last;
  std::int32_t reference;
  std::uint16_t heading;
  float factor;
};
constexpr FileId kWalkOutFile = 65702, kRowsFileA = 65698, kRowsFileB = 65699;
constexpr SceneSpeedRow kSceneSpeedRows[] = {
    {kRowsFileA, 1434, 1444, kTeamRowsSpeedReference, 0, 1.0f},
    {kRowsFileB, 1434, 1444, kTeamRowsSpeedReference, 0, 1.0f},
    {kWalkOutFile, 1434, 1445, 1792, 0, 1.0f}, {kWalkOutFile, 1446, 1449, 0, 0, 1.0f},
    {kWalkOutFile, 1450, 1450, 1504, 0, 1.0f}, {kWalkOutFile, 1451, 1458, 0, 0, 1.0f},
    {kWalkOutFile, 1459, 1459, 1792, 0, 1.0f},
};

const SceneSpeedRow* scene_speed_row(FileId file, MotionId id) {
  for (const SceneSpeedRow& r : kSceneSpeedRows)
    if (r.file == file && id >= r.first && id <= r.last) return &r;
  return nullptr;
}

// Walk start offsets (x, z) of the eleven players of a side.
constexpr float kWalkOffsets[kSideFigures][2] = {
    {-512, -32},  {-2048, -256}, {2048, 128}, {-2560, 384},  {1536, -96}, {1024, 64},
    {-768, -512}, {1920, -896},  {-1408, 256}, {-1024, 768}, {256, -128},
};
constexpr float kWalkStartX = 4096.0f, kWalkStartZ = 8704.0f;

// Stand idles by walk kind.
constexpr MotionId kStandIdles[6] = {1434, 1435, 1436, 1437, 1438, 1439};
constexpr std::uint8_t kStandIdleWeights[4][6] = {
    {5, 5, 0, 45, 0, 45}, {5, 5, 0, 45, 0, 45}, {5, 0, 5, 0, 45, 45}, {0, 5, 5, 45, 0, 45}};

constexpr float kStandNearSq = 16384.0f;       // 0x4000
constexpr float kJogFarSq = 16777216.0f;       // 2^24
constexpr float kWalkFarSq = 67108864.0f;      // 2^26
constexpr float kJogArriveSq = 65536.0f;
constexpr float kWalkArriveSq = 589824.0f;
constexpr std::uint32_t kTurnNeeded = 0x1000, kWideTurn = 0x4000;
constexpr int kListKindFour = 4, kListKindFive = 5;

// Walk modes: 0 walks in, 1 already in place, 2 and 3 walk in slowly.
void walk_modes(int modes[2]) {
  const std::uint32_t flags = g_sequence.flags;
  const int kind = g_sequence.sequence_kind;
  modes[0] = modes[1] = 0;
  if (flags & seqflag::kAnthemReplaced) {
    modes[0] = 1, modes[1] = 2;
  } else if (kind == kListKindFour) {
    modes[0] = 0, modes[1] = 1;
  } else if (kind == kListKindFive) {
    const bool in_place = (flags & seqflag::kSkipScene) || g_event_scenes.chosen_player != 0;
    modes[0] = modes[1] = in_place ? 1 : 3;
  } else if (kind == 1 || kind == 8) {
    modes[0] = modes[1] = 1;
  }
}

void range_of(int a, int& first, int& last) {
  first = a == 2 ? kSideFigures + 1 : 1;
  last = a == 1 ? kSideFigures : 2 * kSideFigures;
}

float dist_sq_to_target(const MatchPlayer& p) {
  const float dx = p.target_x - p.x, dz = p.target_z - p.z;
  return dx * dx + dz * dz;
}

std::uint32_t angle_diff(std::uint16_t a, std::uint16_t b) {
  const std::uint16_t d = static_cast<std::uint16_t>(a - b);
  return d <= 0x8000 ? d : 0x10000u - d;
}

// A stop at the spot: a turn toward the centre when he faces away from it.
void arrive(int id, MotionId wide, MotionId narrow, MotionId straight, std::uint8_t turned, std::uint8_t stopped) {
  MatchPlayer& p = figure(id);
  MotionPlayer* mp = motion_player_of(p);
  SceneFigureState& st = state_of(id);
  st.target_facing = angle_to_point(p.x, p.z, 0.0f, 0.0f);
  const std::uint32_t diff = angle_diff(p.facing, st.target_facing);
  if (diff > kTurnNeeded) {
    mp->mirror = static_cast<std::uint16_t>(p.facing - st.target_facing) <= 0x8000 ? 1 : 0;
    start_motion_blend(mp, diff > kWideTurn ? wide : narrow, 0, 8);
    st.walk_state = turned;
  } else {
    start_motion_blend(mp, straight, 0, 8);
    st.walk_state = stopped;
  }
  scale_scene_motion_rate(mp);
}

}  // namespace

void drive_scene_motion(MatchPlayer* player) {
  if (!player) return;
  MotionPlayer* mp = motion_player_of(*player);
  if (!scene_figure_steps(mp)) return;
  // A motion without travel data has no root motion to drive.
  if (!motion_header(mp->motion_id)) return;
  const int k = half_rate() ? 2 : 1;
  const SpeedRow* row = speed_row(mp->motion_id);
  if (!row) {
    // Scene motions with a row of their file move along the facing turned
    // by the heading offset and the frame's travel direction; the others
    // keep the speed their script gave.
    const SceneSpeedRow* scene = scene_speed_row(motion_bank_file(kSceneMotionBankSlot), mp->motion_id);
    if (!scene) return;
    const TravelStep step = motion_travel_step(mp->motion_id, static_cast<int>(mp->frame));
    const std::int32_t reference = static_cast<std::int32_t>(static_cast<float>(k * scene->reference) * scene->factor);
    const std::uint16_t turn = static_cast<std::uint16_t>(scene->heading + 256 * step.direction);
    player->move_angle = static_cast<std::uint16_t>(mp->mirror ? player->facing - turn : player->facing + turn);
    player->speed = reference * step.speed_fraction / 256;
    return;
  }
  if (row->reference == 0) {
    player->speed = 0;
    return;
  }
  const TravelStep step = motion_travel_step(mp->motion_id, static_cast<int>(mp->frame));
  player->speed = row->reference * k * step.speed_fraction / 256;
  if (row->turn) {
    // The turn motions bring the facing round toward the target facing over
    // their length; mirrored, they turn the other way.
    const std::int32_t length = safe_divisor(motion_length(mp->motion_id));
    const std::uint32_t per_frame =
        static_cast<std::uint32_t>(static_cast<float>(row->turn) * mp->rate / static_cast<float>(length));
    const SceneFigureState& st = g_event_scenes.figures[player->id < kSceneFigureSlots ? player->id : 0];
    player->facing = static_cast<std::uint16_t>(turn_angle_toward(st.target_facing, player->facing, per_frame));
  }
}

void separate_scene_players(MatchPlayer* player) {
  if (!player) return;
  constexpr float kNearSq = 36864.0f;  // 0x9000: 192 units
  constexpr std::int32_t kFastPair = 0xB000;
  constexpr std::int32_t kMoving = 128;
  for (int other = 1; other <= 2 * kSideFigures; ++other) {
    MatchPlayer& q = figure(other);
    if (&q == player) continue;
    const MotionPlayer* mq = motion_player_of(q);
    if (!mq || !mq->active) continue;
    const float dx = player->x - q.x, dz = player->z - q.z;
    const float d2 = dx * dx + dz * dz;
    if (d2 >= kNearSq) continue;
    const float distance = std::sqrt(d2);
    const bool fast = player->speed + q.speed >= kFastPair;
    const float m = !fast || distance < 128.0f ? 6.0f : (192.0f - distance) / 2.0f + 1.0f;
    player->x += dx >= 0.0f ? m : -m;
    if (fast) {
      constexpr float kApart = 8.0f;
      if (std::fabs(dx) < std::fabs(dz)) {
        player->x += dx >= 0.0f ? kApart : -kApart;
        q.x -= dx >= 0.0f ? kApart : -kApart;
      } else {
        player->z += dz >= 0.0f ? kApart : -kApart;
        q.z -= dz >= 0.0f ? kApart : -kApart;
      }
    }
    if (player->speed > kMoving && q.speed > kMoving) {
      q.facing = q.move_angle = angle_to_point(q.x, q.z, q.target_x, q.target_z);
      player->facing = player->move_angle = angle_to_point(player->x, player->z, player->target_x, player->target_z);
    }
  }
}

void setup_walk_to_spots(int a) {
  if (a == 0) return;
  int first = 0, last = 0;
  range_of(a, first, last);
  int modes[2];
  walk_modes(modes);
  // Side 0 kicks off: its first two spots are the takers' at the centre.
  for (int side = 0; side < 2; ++side) {
    if (!side_shown(a, side)) continue;
    std::uint8_t state = 0;
    const bool first_set = side == 1;
    for (int id = (side + 1) * kSideFigures; id > side * kSideFigures; --id) {
      if (!present(id)) {
        hide(id);
        continue;
      }
      MatchPlayer& p = figure(id);
      formation_spot(&p, &state, first_set);
      set_scene_model(id, kAnyDetail, 0, 0, 1);
      if (MotionPlayer* mp = motion_player_of(p)) {
        mp->active = 1;
        mp->model_visible = 1;
        mp->mirror = 0;
      }
    }
  }
  for (int id = first; id <= last; ++id) {
    MatchPlayer& p = figure(id);
    MotionPlayer* mp = motion_player_of(p);
    if (!mp || !mp->active) continue;
    const int side = id > kSideFigures ? 1 : 0;
    const int mode = modes[side];
    SceneFigureState& st = state_of(id);
    st.walk_state = st.walk_kind = 0;
    st.walk_timer = 0;
    st.hold = 0;
    if (mode == 0) {
      const float* o = kWalkOffsets[side == 0 ? id - 1 : 2 * kSideFigures - id];
      p.x = (side == 0 ? -kWalkStartX : kWalkStartX) + o[0];
      p.z = kWalkStartZ + o[1];
      p.y = 0.0f;
      p.facing = p.move_angle = angle_to_point(p.x, p.z, p.target_x, p.target_z);
    } else if (mode == 1) {
      p.x = p.target_x;
      p.z = p.target_z;
      p.y = 0.0f;
      p.facing = p.move_angle = angle_to_point(p.x, p.z, 0.0f, 0.0f);
    } else {
      p.facing = p.move_angle = angle_to_point(p.x, p.z, p.target_x, p.target_z);
      mp->mirror = (p.x > 0.0f && p.z <= 0.0f) || (p.x < 0.0f && p.z > 0.0f) ? 1 : 0;
    }
    const float d2 = dist_sq_to_target(p);
    if (mode != 3 && d2 < kStandNearSq) {
      st.walk_state = 6;
      if (mode == 1)
        play(id, pick_weighted(kStandIdleWeights[0], kStandIdles, 6), 16 + random_below(40));
      else
        play(id, kStand, 0);
    } else if (mode != 3 && d2 < kJogFarSq) {
      st.walk_kind = 1;
      st.walk_timer = static_cast<std::int16_t>(16 + random_below(35));
      play(id, kJog, 0);
      st.walk_state = 0;
    } else {
      st.walk_kind = d2 < kWalkFarSq ? 2 : 3;
      st.walk_timer = static_cast<std::int16_t>(random_below(32));
      play(id, kWalk, st.walk_timer);
      st.walk_state = 3;
    }
  }
}

void update_walk_to_spots(int a) {
  if (a == 0) return;
  int first = 0, last = 0;
  range_of(a, first, last);
  for (int id = first; id <= last; ++id) {
    MatchPlayer& p = figure(id);
    separate_scene_players(&p);
    MotionPlayer* mp = motion_player_of(p);
    if (!mp || !mp->active) continue;
    SceneFigureState& st = state_of(id);
    switch (st.walk_state) {
      case 0:
        if (dist_sq_to_target(p) <= kJogArriveSq) arrive(id, kTurnWide, kTurn, kWalkStartTurn, 1, 2);
        break;
      case 3:
        if (dist_sq_to_target(p) <= kWalkArriveSq) arrive(id, kStopTurnWide, kStopTurn, kStop, 4, 5);
        break;
      case 1:
      case 4:
        if (motion_finished(mp)) {
          start_motion_blend(mp, kStand, 0, 8);
          scale_scene_motion_rate(mp);
          st.walk_state = 6;
        }
        break;
      case 2:
      case 5:
        if (motion_finished(mp)) {
          play(id, kStand, 0);
          st.walk_state = 6;
        }
        break;
      case 6:
        if (motion_finished(mp)) {
          if (!(random_below(3) == 0 && mp->motion_id == kStand))
            play(id, kStand, 0);
          else
            play(id, pick_weighted(kStandIdleWeights[st.walk_kind & 3], kStandIdles, 6), 0);
          st.hold = 0;
        }
        break;
      default: break;
    }
  }
}
