// The generated motion sets of the scene-motion celebrations fit their
// scripts: every composite a kind plays is in its set, and runs past the
// frames its script waits for (the switch frame of the scorer's motion, a
// partner's contact frame, a member's lead into the routine), and the
// special motions the scripts loop carry a window holding the frames used.
#include <gtest/gtest.h>

#include <string>

#include "match/harness/scenario.h"
#include "match/motion/motion_table.h"
#include "match/scenes/goal_situation.h"
#include "match/scenes/phase_handlers.h"

namespace {

struct MotionUse {
  int composite;
  int last_frame;  // the last frame the script waits for in it
};
struct SetUse {
  int kind;
  MotionUse uses[8];  // composite 0 ends the list
};

// clang-format off
constexpr SetUse kSets[] = {
    {11, {{1434, 198}, {1435, 0}, {1436, 30}}},
    {53, {{1434, 240}, {1435, 0}, {1436, 36}}},
    {101, {{1434, 120}, {1436, 0}, {1437, 48}}},
    {105, {{1434, 110}, {1435, 0}, {1436, 40}}},
    {61, {{1434, 152}, {1435, 16}}},
    {62, {{1434, 0}, {1435, 40}}},
    {77, {{1435, 0}, {1436, 40}}},
    {67, {{1434, 0}, {1435, 56}}},
    {79, {{1438, 400}}},
    {69, {{1437, 260}}},
    {1, {{1434, 0}, {1444, 0}, {1454, 0}, {1439, 20}, {1445, 20}, {1459, 32}, {1463, 0}}},
    {106, {{1434, 0}, {1435, 120}, {1436, 192}, {1437, 240}, {1438, 268}}},
    {107, {{1434, 844}, {1435, 120}, {1436, 140}, {1437, 124}, {1438, 88}, {1439, 48}, {1440, 112}}},
    {108, {{1434, 152}, {1435, 68}, {1436, 40}, {1437, 64}, {1438, 36}}},
    {109, {{1434, 240}, {1435, 72}, {1436, 72}, {1437, 52}, {1438, 44}}},
};
// clang-format on

struct MotionWorldCleanup {
  ~MotionWorldCleanup() { kvtest::reset_motion_world(); }
};

TEST(CelebrationSceneSets, EachKindsMotionsRunPastTheFramesItsScriptWaitsFor) {
  const MotionWorldCleanup cleanup;
  for (const SetUse& s : kSets) {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    const std::uint32_t key = celebration_bank(s.kind);
    ASSERT_NE(key, kNoSceneBank) << "kind " << s.kind;
    ASSERT_TRUE(kvtest::register_scene_motion_set(static_cast<int>(key))) << "kind " << s.kind;
    for (const MotionUse& u : s.uses) {
      if (u.composite == 0) break;
      SCOPED_TRACE("kind " + std::to_string(s.kind) + " motion " + std::to_string(u.composite));
      const auto id = static_cast<MotionId>(u.composite);
      ASSERT_NE(motion_record(id), nullptr) << "the set lacks the motion";
      EXPECT_GT(static_cast<int>(motion_length(id)), u.last_frame + 8);
      EXPECT_EQ(record_flags(motion_record(id)) & 1, 0) << "a scene motion must end";
    }
  }
}

// Kind 67's turn (1268) pairs the partner inside its window and loops it
// once; kind 62's hold (1320) starts at frame 56 and loops its window; the
// turning run (kind 12) switches between 1253 and 1252 inside their windows
// and its start (1254) runs on into the straight run.
TEST(CelebrationSceneSets, LoopedSpecialMotionsCarryTheirWindows) {
  const MotionWorldCleanup cleanup;
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  struct Loop {
    int id, inside;
  };
  EXPECT_EQ(record_follow_motion(motion_record(1254)), 1253);
  // 1185: the pair act's partner waits in it until the player arrives.
  for (const Loop l : {Loop{1268, 0}, Loop{1320, 56}, Loop{1252, 0}, Loop{1253, 0}, Loop{1185, 0}}) {
    SCOPED_TRACE(l.id);
    const MotionRecord* r = motion_record(static_cast<MotionId>(l.id));
    ASSERT_NE(r, nullptr);
    const int lo = 2 * record_window_start_half(r), hi = 2 * record_window_end_half(r);
    EXPECT_GT(hi, lo);
    EXPECT_LT(hi, static_cast<int>(motion_length(static_cast<MotionId>(l.id))));
    if (l.inside) {
      EXPECT_GE(l.inside, lo);
      EXPECT_LE(l.inside, hi);
    }
  }
}

// The keeper's pick-up and throw motions run past the frames their steps
// act on: the ball comes into his hands at frame 72 (1174) or 76 (1175),
// is let go and struck at 42 and 60 (1176), thrown at 52 (1177).
TEST(CelebrationSceneSets, KeeperBallMotionsRunPastTheirBallFrames) {
  const MotionWorldCleanup cleanup;
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  struct Last {
    int id, frame;
  };
  for (const Last l : {Last{1174, 72}, Last{1175, 76}, Last{1176, 60}, Last{1177, 52}}) {
    SCOPED_TRACE(l.id);
    EXPECT_GT(static_cast<int>(motion_length(static_cast<MotionId>(l.id))), l.frame + 4);
  }
}

}  // namespace
