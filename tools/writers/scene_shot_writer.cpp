#include "writers/scene_shot_writer.h"

#include <cmath>
#include <cstring>

#include "platform/byte_order.h"
#include "platform/math_constants.h"
#include "presentation/match_camera.h"
#include "presentation/scenes/scene_shot_file.h"
#include "writers/demo_motions.h"
#include "writers/packed_block_writer.h"

namespace writers {

namespace {

void put_u16(std::vector<std::uint8_t>& b, std::size_t o, std::uint16_t v) {
  b[o] = static_cast<std::uint8_t>(v);
  b[o + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put_u32(std::vector<std::uint8_t>& b, std::size_t o, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[o + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put_f32(std::vector<std::uint8_t>& b, std::size_t o, float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  put_u32(b, o, bits);
}

// Shot numbers whose row set the next number shares; the second number
// plays it mirrored (x mirrored, time reversed) ...
constexpr int kSecondMirrored[] = {42, 44, 46, 48, 54, 56, 58, 64, 66, 68, 70, 76, 78, 80};
// ... or the first number does.
constexpr int kFirstMirrored[] = {60, 62, 82};

bool listed(const int* list, std::size_t n, int shot) {
  for (std::size_t i = 0; i < n; ++i)
    if (list[i] == shot) return true;
  return false;
}

int row_count_of(int shot) {
  if (shot == 16) return 6;
  if (shot == 37) return 2;
  if (shot == 85 || shot == 96) return 1;
  return 3;
}

// The owner of a shared row set and the mirror flags of `shot`.
int owner_of(int shot, std::uint8_t* mirror) {
  *mirror = 0;
  if (shot >= 50 && shot <= 53) {
    if (shot & 1) *mirror = kShotMirrorXReversed;
    return 50;
  }
  if (shot >= 72 && shot <= 75) {
    if (shot & 1) *mirror = kShotMirrorXReversed;
    return 72;
  }
  constexpr std::size_t kSecond = sizeof kSecondMirrored / sizeof kSecondMirrored[0];
  constexpr std::size_t kFirst = sizeof kFirstMirrored / sizeof kFirstMirrored[0];
  if (listed(kSecondMirrored, kSecond, shot)) return shot;
  if (listed(kSecondMirrored, kSecond, shot - 1)) {
    *mirror = kShotMirrorXReversed;
    return shot - 1;
  }
  if (listed(kFirstMirrored, kFirst, shot)) {
    *mirror = kShotMirrorXReversed;
    return shot;
  }
  if (listed(kFirstMirrored, kFirst, shot - 1)) return shot - 1;
  return shot;
}

// Focus heights and the sizes of the moves, in pitch units (heights
// negative upward).
constexpr float kTargetHeight = -120.0f;
constexpr float kProjection = 1402.5f;

SceneShotRowSpec make_row(int shot, int row) {
  float fx = 0.0f, fz = 0.0f;
  demo_scene_shot_focus(shot, &fx, &fz);
  // Overview shots stand farther back and higher than the close ones.
  const bool wide = shot <= 16;
  const float distance = wide ? 5200.0f : (shot >= 89 ? 2400.0f : 3000.0f);
  const float height = wide ? -1400.0f : -420.0f;
  // The lines, rows, ring and featured player stand facing the main stand
  // (+z, where the match camera looks from): their shots look from that
  // side, at their faces. The others look from the pitch's middle. Rows of
  // a shot stand one a little left of the other, so a cut between two
  // rows reads as a new angle.
  const bool from_main_stand = shot >= 42 && shot <= 85;
  const float angle = (from_main_stand ? 0.0f : kPi) + (static_cast<float>(row) - 1.0f) * 0.55f;
  const float ex = fx + distance * std::sin(angle), ez = fz + distance * std::cos(angle);
  SceneShotRowSpec spec;
  auto key = [&](float pull, float lift, float time) {
    SceneShotKeySpec k;
    k.eye[0] = static_cast<std::int16_t>(fx + (ex - fx) * pull);
    k.eye[1] = static_cast<std::int16_t>(height - lift);
    k.eye[2] = static_cast<std::int16_t>(fz + (ez - fz) * pull);
    k.target[0] = static_cast<std::int16_t>(fx);
    k.target[1] = static_cast<std::int16_t>(kTargetHeight);
    k.target[2] = static_cast<std::int16_t>(fz);
    k.projection = kProjection;
    k.time = time;
    return k;
  };
  // A slow dolly toward the focus, rising a little.
  spec.keys = {key(1.0f, 0.0f, 0.0f), key(0.92f, 40.0f, 0.5f), key(0.85f, 80.0f, 1.0f)};
  return spec;
}

// The kick-off groups' shots follow the group the scene formed: each locks
// on the cast entry the group's first player was put in (89 to 91 the
// first of the side-0 pair, entry 3, with the second a few paces behind
// him; 92 the leader, entry 0; 93 the first of the facing pair, entry 5;
// 94 the keeper, entry 1; 95 the lone player, entry 2). Their keys lie in
// the subject's own frame: +x along his facing, so the eye stands in front
// of him.
struct GroupShot {
  int shot;
  std::uint8_t cast_entry;
  float ahead, aside, height;  // the eye at the start
  float look_ahead, look_aside;  // the target: along his facing and across it from him
};
constexpr GroupShot kGroupShots[] = {
    // The pair: the second stands a few paces to the first's right (-z),
    // a little ahead or behind by the scene's file.
    {89, 3, 1900.0f, 220.0f, -400.0f, -40.0f, -318.0f},
    {90, 3, 1900.0f, 220.0f, -400.0f, 118.0f, -240.0f},
    {91, 3, 1900.0f, 220.0f, -400.0f, 205.0f, -207.0f},
    // One player: near enough to fill the picture, far enough to show him
    // whole, from eye height.
    {92, 0, 1400.0f, 300.0f, -400.0f, 0.0f, 0.0f},
    {93, 5, 580.0f, 1900.0f, -400.0f, 580.0f, 0.0f},  // from the side: both of the pair
    {94, 1, 1400.0f, 320.0f, -400.0f, 0.0f, 0.0f},
    {95, 2, 1400.0f, -300.0f, -400.0f, 0.0f, 0.0f},
};
// The target at the middle of a standing figure (about 460 units tall).
constexpr float kGroupTargetHeight = -230.0f;
constexpr float kGroupProjection = 1100.0f;

const GroupShot* group_shot(int shot) {
  for (const GroupShot& g : kGroupShots)
    if (g.shot == shot) return &g;
  return nullptr;
}

SceneShotRowSpec make_group_row(const GroupShot& g, int row) {
  SceneShotRowSpec spec;
  spec.lock_mode = kLockHeading;
  spec.subject = g.cast_entry;
  // Rows swing the eye a little round him, one to each side of the middle.
  const float swing = 1.0f + 0.18f * (static_cast<float>(row) - 1.0f);
  auto key = [&](float pull, float time) {
    SceneShotKeySpec k;
    k.eye[0] = static_cast<std::int16_t>(g.ahead * pull);
    k.eye[1] = static_cast<std::int16_t>(g.height);
    k.eye[2] = static_cast<std::int16_t>(g.look_aside + g.aside * swing * pull);
    k.target[0] = static_cast<std::int16_t>(g.look_ahead);
    k.target[1] = static_cast<std::int16_t>(kGroupTargetHeight);
    k.target[2] = static_cast<std::int16_t>(g.look_aside);
    k.projection = kGroupProjection;
    k.time = time;
    return k;
  };
  // A slow pull back from him.
  spec.keys = {key(1.0f, 0.0f), key(1.08f, 0.5f), key(1.16f, 1.0f)};
  return spec;
}

}  // namespace

void demo_scene_shot_focus(int shot, float* x, float* z) {
  float fx = 0.0f, fz = 0.0f;
  if (shot == 16) fz = 2000.0f;                       // the prop rows
  else if (shot >= 17 && shot <= 41) {               // the walk-out
    // End-on staging: a column coming out behind the halfway line toward
    // the pitch; otherwise the lines from the tunnel at the corner along
    // its diagonal.
    const bool end_on = (shot >= 17 && shot <= 22) || (shot >= 29 && shot <= 34) || shot == 37 || shot == 38;
    if (end_on) {
      fz = 8300.0f;
    } else {
      fx = -8300.0f;
      fz = 5500.0f;
    }
  }
  else if (shot >= 42 && shot <= 75) {               // the team lines
    // The middle of a line of side 0 (side 1 for 60 to 63, whose side-0
    // numbers play the rows mirrored): slot 7's lines 176 apart from 512,
    // slot 8's 256 apart.
    fz = 4364.5f;
    if (shot <= 59) fx = -1400.0f;
    else fx = shot <= 63 ? 1792.0f : -1792.0f;
  }
  else if (shot >= 76 && shot <= 81) {                // the team rows of side 0
    // Between the back six at 2432 and the front five stepped ahead of
    // them from 2176.
    fx = -1280.0f;
    fz = (2432.0f + 2176.0f + kTeamRowsFrontStep) / 2.0f;
  } else if (shot == 82 || shot == 83) {              // side 1's ring (side 0 mirrored)
    fx = 1280.0f;
    fz = 2304.0f;
  } else if (shot == 85) {                            // the featured player of side 0
    fx = -4488.0f;
    fz = 4364.5f;
  } else if (shot >= 86 && shot <= 88) {
    fz = 5819.0f;                                     // the team group
  }
  *x = fx;
  *z = fz;
}

std::vector<std::uint8_t> write_scene_shot_table(const SceneShotTableSpec& spec) {
  const std::size_t entries = kSceneShotHeaderBytes;
  const std::size_t rows = entries + spec.shots.size() * kSceneShotEntryBytes;
  std::vector<std::uint8_t> b(rows + spec.rows.size() * kSceneShotRowBytes, 0);
  put_u32(b, 0, kSceneShotMagic);
  put_u32(b, 4, static_cast<std::uint32_t>(spec.shots.size()));
  put_u32(b, 8, static_cast<std::uint32_t>(entries));
  put_u32(b, 12, static_cast<std::uint32_t>(spec.rows.size()));
  put_u32(b, 16, static_cast<std::uint32_t>(rows));
  for (std::size_t s = 0; s < spec.shots.size(); ++s) {
    const std::size_t o = entries + s * kSceneShotEntryBytes;
    put_u32(b, o, spec.shots[s].first_row);
    b[o + 4] = spec.shots[s].row_count;
    b[o + 5] = spec.shots[s].mirror;
  }
  for (std::size_t r = 0; r < spec.rows.size(); ++r) {
    const SceneShotRowSpec& row = spec.rows[r];
    const std::size_t o = rows + r * kSceneShotRowBytes;
    for (std::size_t k = 0; k < row.keys.size() && k < static_cast<std::size_t>(kSceneShotKeys); ++k) {
      const std::size_t ko = o + k * kSceneShotKeyBytes;
      for (int i = 0; i < 3; ++i) {
        put_u16(b, ko + 2 * static_cast<std::size_t>(i), static_cast<std::uint16_t>(row.keys[k].eye[i]));
        put_u16(b, ko + 6 + 2 * static_cast<std::size_t>(i), static_cast<std::uint16_t>(row.keys[k].target[i]));
      }
      put_f32(b, ko + 12, row.keys[k].projection);
      put_f32(b, ko + 16, row.keys[k].time);
    }
    put_u16(b, o + 80, row.cue_mask);
    b[o + 82] = row.lock_mode;
    b[o + 83] = row.subject;
    b[o + 84] = row.kind;
    b[o + 85] = row.shake_roll;
    put_f32(b, o + 88, row.shake_amplitude);
    put_f32(b, o + 92, row.shake_speed);
  }
  return b;
}

SceneShotTableSpec demo_scene_shot_spec() {
  SceneShotTableSpec spec;
  spec.shots.resize(kSceneShots);
  // Row sets in shot order: each owner gets its rows when first met.
  std::vector<int> owner_first(kSceneShots, -1);
  for (int shot = 0; shot < kSceneShots; ++shot) {
    std::uint8_t mirror = 0;
    const int owner = owner_of(shot, &mirror);
    if (owner_first[static_cast<std::size_t>(owner)] < 0) {
      owner_first[static_cast<std::size_t>(owner)] = static_cast<int>(spec.rows.size());
      const GroupShot* group = group_shot(owner);
      for (int r = 0; r < row_count_of(owner); ++r)
        spec.rows.push_back(group ? make_group_row(*group, r) : make_row(owner, r));
    }
    SceneShotSpec& s = spec.shots[static_cast<std::size_t>(shot)];
    s.first_row = static_cast<std::uint32_t>(owner_first[static_cast<std::size_t>(owner)]);
    s.row_count = static_cast<std::uint8_t>(row_count_of(owner));
    s.mirror = mirror;
  }
  // The stadium overview's first row.
  SceneShotRowSpec& first = spec.rows[spec.shots[0].first_row];
  first.keys = {{{274, -95, -691}, {-18, -340, 853}, 1402.5f, 0.0f},
                {{166, -136, -468}, {-101, -380, 1080}, 1402.5f, 0.35f},
                {{-366, -136, -459}, {-51, -380, 1081}, 1402.5f, 1.0f}};
  return spec;
}

std::vector<std::uint8_t> demo_scene_shot_file(const DemoContext&) {
  return write_packed_block(write_scene_shot_table(demo_scene_shot_spec()), 1);
}

}  // namespace writers
