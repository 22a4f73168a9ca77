// The event scenes' generated files fit their use: the shot table reads
// back whole, each staged scene's shot looks at the place its script puts
// the figures and keeps them in view while it moves, and every scene motion
// file a scene can ask for is written with the scene motions the scripts
// play.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "core/packed_block.h"
#include "match/motion/motion_table.h"
#include "platform/byte_order.h"
#include "presentation/scenes/event_scenes.h"
#include "writers/demo_manifest.h"
#include "writers/demo_motions.h"
#include "writers/motion_catalogue.h"
#include "writers/scene_shot_writer.h"

namespace {

constexpr FileId kWalkOutFile = 0x100A6;  // 65702

std::vector<std::uint8_t> demo_bytes_of(const std::vector<std::uint8_t>& file) {
  const std::uint32_t size = file.empty() ? 0 : packed_block_output_size(file.data(), file.size());
  std::vector<std::uint8_t> out(size);
  if (size == 0 || !unpack_block_into(file.data(), file.size(), out.data(), out.size())) return {};
  return out;
}

std::vector<std::uint8_t> demo_bytes(FileId id) {
  const writers::DemoFileRow* row = writers::find_demo_file(id);
  if (!row) return {};
  const std::vector<std::uint8_t> file = row->write(writers::DemoContext{});
  const std::uint32_t size = file.empty() ? 0 : packed_block_output_size(file.data(), file.size());
  std::vector<std::uint8_t> out(size);
  if (size == 0 || !unpack_block_into(file.data(), file.size(), out.data(), out.size())) return {};
  return out;
}

struct Key {
  float eye[3], target[3];
  float time;
};
Key key_of(const SceneShotRow& row, int k) {
  const std::uint8_t* p = row.keys + kSceneShotKeyBytes * static_cast<std::uint32_t>(k);
  Key key{};
  for (int i = 0; i < 3; ++i) {
    key.eye[i] = static_cast<std::int16_t>(plat::load_u16_le(p + 2 * i));
    key.target[i] = static_cast<std::int16_t>(plat::load_u16_le(p + 6 + 2 * i));
  }
  std::uint32_t bits = plat::load_u32_le(p + 16);
  std::memcpy(&key.time, &bits, 4);
  return key;
}

TEST(SceneData, TheShotTableFitsTheScenes) {
  // The manifest row packs exactly these bytes.
  ASSERT_NE(writers::find_demo_file(kSceneShotFile), nullptr);
  const std::vector<std::uint8_t> bytes = writers::write_scene_shot_table(writers::demo_scene_shot_spec());
  SceneShotTable t;
  const char* error = nullptr;
  ASSERT_TRUE(parse_scene_shot_file(bytes.data(), bytes.size(), &t, &error)) << error;
  // Row counts and shared rows as the scenes expect them.
  EXPECT_EQ(t.shots[16].row_count, 6);
  EXPECT_EQ(t.shots[37].row_count, 2);
  EXPECT_EQ(t.shots[85].row_count, 1);
  EXPECT_EQ(t.shots[96].row_count, 1);
  for (int pair : {42, 54, 64, 76, 80}) {
    EXPECT_EQ(t.shots[pair].first_row, t.shots[pair + 1].first_row) << pair;
    EXPECT_EQ(t.shots[pair + 1].mirror, kShotMirrorXReversed) << pair;
  }
  EXPECT_EQ(t.shots[82].mirror, kShotMirrorXReversed);
  EXPECT_EQ(t.shots[83].mirror, 0);

  // Staged places (x, z) of the figures each shot films: the walk-out team
  // rows (side 0 at -1280, the back row at z 2432, the front row stepped
  // ahead of it to 2688), the featured player of
  // side 0, the team line, the kick-off takers at the centre spot (the
  // kick-off groups' shots lock on the player of their group instead).
  struct Staged {
    int shot;
    float x, z;
  };
  // The walk-out: the end-on column (shots 17, 33, 37) and the tunnel at the
  // corner (23, 35, 39).
  const Staged staged[] = {{76, -1280, 2560}, {78, -1280, 2560}, {80, -1280, 2560}, {83, 1280, 2304},
                           {85, -4488, 4364}, {56, -1400, 4364}, {62, 1792, 4364},  {64, -1792, 4364}, {96, 0, 0},
                           {17, 0, 8300},     {33, 0, 8300},     {37, 0, 8300},      {23, -8300, 5500},
                           {35, -8300, 5500}, {39, -8300, 5500}};
  for (const Staged& s : staged) {
    SCOPED_TRACE(s.shot);
    const SceneShotEntry& e = t.shots[s.shot];
    for (int r = 0; r < e.row_count; ++r) {
      const SceneShotRow& row = t.rows[e.first_row + static_cast<std::uint32_t>(r)];
      for (int k = 0; k < kSceneShotKeys; ++k) {
        const Key key = key_of(row, k);
        // The target stays on the staged place, a little above the ground.
        EXPECT_NEAR(key.target[0], s.x, 1.0f);
        EXPECT_NEAR(key.target[2], s.z, 1.0f);
        EXPECT_LT(key.target[1], 0.0f);
        // The eye stands off the figures, above them, close enough that a
        // figure (about 460 units tall) is not a speck: within 1500..4000.
        const float dx = key.eye[0] - key.target[0], dz = key.eye[2] - key.target[2];
        const float d = std::sqrt(dx * dx + dz * dz);
        EXPECT_GT(d, 1500.0f);
        EXPECT_LT(d, 4000.0f);
        EXPECT_LT(key.eye[1], key.target[1]);
        // The lines, rows, ring and featured player face the main stand
        // (+z): their shots look at their faces from that side.
        if (s.shot >= 42 && s.shot <= 85) {
          EXPECT_GT(key.eye[2], key.target[2] + 1000);
        }
        if (key.time == 1.0f) break;
      }
      // The move over the shot is a slow dolly: under a fifth of the
      // distance.
      const Key first = key_of(row, 0), last = key_of(row, 2);
      const float travel = std::hypot(last.eye[0] - first.eye[0], last.eye[2] - first.eye[2]);
      const float d0 = std::hypot(first.eye[0] - first.target[0], first.eye[2] - first.target[2]);
      EXPECT_GT(travel, 0.0f);
      EXPECT_LT(travel, d0 / 5.0f);
    }
  }
}

TEST(SceneData, EverySceneMotionFileHoldsTheSceneMotions) {
  std::set<FileId> files;
  for (int slot = 1; slot < kEventSceneSlots; ++slot)
    for (int p0 = 0; p0 <= 3; ++p0)
      for (int p2 = 0; p2 <= 0x5f; ++p2)
        for (int draw = 0; draw < 6; ++draw) {
          int p = p2;
          if (const FileId f = scene_motion_file(slot, p0, &p)) files.insert(f);
        }
  EXPECT_GE(files.size(), 15u);
  // Each is the scene motion set (motions 1434 and up) the scripts pose
  // their figures with.
  const std::vector<std::uint8_t> scene_set = demo_bytes(0x1030c);
  ASSERT_FALSE(scene_set.empty());
  for (FileId f : files) {
    SCOPED_TRACE(f);
    EXPECT_GE(f, 0x100A1u);
    EXPECT_LE(f, 0x100B5u);
    if (f == kWalkOutFile) continue;
    // The team rows' files walk their players into place.
    if (f == 0x100A2 || f == 0x100A3) {
      EXPECT_EQ(demo_bytes(f), demo_bytes_of(writers::write_team_rows_bank(static_cast<int>(65698 + f - 0x100A2))));
      continue;
    }
    EXPECT_EQ(demo_bytes(f), scene_set) << "written by the generator";
  }
  EXPECT_TRUE(files.count(kWalkOutFile));
}

// The walk-out's file: its motions are long enough for the loop windows and
// cues the walk-out's scripts use, its walks travel and its lines stand.
TEST(SceneData, TheWalkOutFileFitsItsScripts) {
  const std::vector<std::uint8_t> file = writers::demo_walk_out_motion_bank(writers::DemoContext{});
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(demo_bytes(kWalkOutFile), demo_bytes_of(file));
  const auto rows = writers::motion_catalogue();
  // Frames the scripts cue on or loop at: a motion must be longer.
  struct Cue {
    MotionId motion;
    int frame;
  };
  const Cue cues[] = {{1434, 64}, {1435, 64}, {1436, 64}, {1437, 200}, {1438, 64}, {1459, 64},
                      {1442, 93}, {1448, 85}, {1450, 63}, {1446, 43}};
  for (const Cue& c : cues) {
    int length = 0;
    for (const writers::SceneMotionLength& l : writers::walk_out_motion_lengths())
      if (l.motion == c.motion) length = l.length;
    if (!length) length = rows[c.motion].length;
    EXPECT_GT(length, c.frame) << c.motion;
  }
  // A walk of the lines lasts most of its five-second scene.
  for (MotionId walk : {1436, 1437, 1438, 1459}) {
    int length = 0;
    for (const writers::SceneMotionLength& l : writers::walk_out_motion_lengths())
      if (l.motion == walk) length = l.length;
    EXPECT_GE(length, 4 * 60) << walk;
  }
  // The stops of the walk to the spots slow to nothing; the idle of the
  // kick-off groups stands in place.
  for (MotionId stop : {1040, 1041, 1117, 1119, 1121, 1163})
    EXPECT_EQ(rows[stop].travel, writers::TravelPattern::RampDown) << stop;
  EXPECT_EQ(rows[1090].travel, writers::TravelPattern::None);
}

}  // namespace
