// The generated celebration motions fit the steps that play them: every
// motion a celebration step loops or jumps inside has a loop window inside
// its length, the frames the steps wait for lie inside that window, and
// the generated banks carry the window the catalogue gives.
#include <gtest/gtest.h>

#include <string>

#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_table.h"
#include "match/scenes/goal_situation.h"
#include "writers/motion_catalogue.h"

namespace {

const writers::MotionCatalogueRow& row(int id) { return writers::motion_catalogue()[static_cast<std::size_t>(id)]; }

struct WindowUse {
  int id;
  const char* use;
  // Frames the step waits for inside the window (0: none).
  int frames[3];
};

// The motions the celebration holds or repeats at their window end, or
// jumps inside.
constexpr WindowUse kUses[] = {
    {1346, "the turning act starts from frames 54, 74 and 76 of the run", {54, 74, 76}},
    {1230, "the slide is held while the scorer is far from his spot", {}},
    {1231, "the slide is held while the scorer is far from his spot", {}},
    {1208, "the jump in the box skips from window start to window end", {}},
    {1216, "the greeting repeats while the two stand close", {}},
    {1217, "the greeting repeats", {}},
    {1218, "the greeting repeats", {}},
    {1219, "the greeting repeats", {}},
    {1220, "the greeting repeats", {}},
    {1221, "the greeting repeats", {}},
    {1381, "the greeting repeats", {}},
    {1382, "the greeting repeats", {}},
    {1383, "the greeting repeats", {}},
    {1385, "the greeting repeats", {}},
    {1386, "the greeting repeats", {}},
    {1387, "the greeting repeats", {}},
};

TEST(CelebrationMotions, LoopWindowsFitTheirSteps) {
  for (const WindowUse& u : kUses) {
    SCOPED_TRACE(u.use);
    const writers::MotionCatalogueRow& r = row(u.id);
    ASSERT_EQ(r.id, u.id);
    const int lo = 2 * r.window_start_half, hi = 2 * r.window_end_half;
    EXPECT_GT(hi, lo) << u.id << " has no loop window";
    EXPECT_LT(hi, r.length) << u.id << ": the window must end before the motion, or it never finishes";
    EXPECT_EQ(r.loops, 0) << u.id << " must end to hand the step on";
    for (const int f : u.frames)
      if (f != 0) {
        EXPECT_GE(f, lo) << u.id;
        EXPECT_LE(f, hi) << u.id;
      }
  }
}

TEST(CelebrationMotions, TheGeneratedBanksCarryTheWindows) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  for (const WindowUse& u : kUses) {
    const MotionRecord* rec = motion_record(static_cast<MotionId>(u.id));
    ASSERT_NE(rec, nullptr) << u.id;
    EXPECT_EQ(record_window_start_half(rec), row(u.id).window_start_half) << u.id;
    EXPECT_EQ(record_window_end_half(rec), row(u.id).window_end_half) << u.id;
    EXPECT_EQ(motion_length(static_cast<MotionId>(u.id)), row(u.id).length) << u.id;
  }
  kvtest::reset_motion_world();
}

// The stunt sets of kinds 7 to 10 give the leader's stunt and the
// followers' motions a length past the last frame the stunt script holds
// at or jumps to, and none of them loops, so each ends and hands the figure
// on to his walk home.
TEST(CelebrationMotions, StuntSetsRunPastTheirScriptFrames) {
  struct StuntUse {
    int kind;
    int last_frame[5];  // motions 1434..1438: the last frame the script uses (-1 unused)
  };
  constexpr StuntUse kStunts[] = {
      {7, {520, 392, 22, -1, -1}},
      {8, {404, 260, 184, 44, 0}},
      {9, {510, 370, 330, 58, 0}},
      {10, {596, 0, 388, 316, 156}},
  };
  for (const StuntUse& u : kStunts) {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    ASSERT_TRUE(kvtest::register_scene_motion_set(static_cast<int>(celebration_bank(u.kind))));
    for (int k = 0; k < 5; ++k) {
      if (u.last_frame[k] < 0) continue;
      const auto id = static_cast<MotionId>(1434 + k);
      SCOPED_TRACE("kind " + std::to_string(u.kind) + " motion " + std::to_string(id));
      const MotionRecord* rec = motion_record(id);
      ASSERT_NE(rec, nullptr);
      EXPECT_GT(static_cast<int>(motion_length(id)), u.last_frame[k] + 8);
      EXPECT_EQ(record_flags(rec) & 1, 0) << "a stunt motion must end";
    }
  }
  kvtest::reset_motion_world();
}

}  // namespace
