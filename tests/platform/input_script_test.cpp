#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dik_codes.h"
#include "platform/input_script.h"

namespace {

// Runs the script for the given stages, one frame each, and returns which
// frames held `dik` down.
std::string run_frames(const std::vector<std::uint32_t>& stages, std::uint8_t dik) {
  std::string held;
  for (std::uint32_t stage : stages) {
    plat::input_script_frame(stage);
    held += plat::input_script_key_down(dik) ? 'x' : '.';
  }
  return held;
}

class InputScript : public ::testing::Test {
 protected:
  void TearDown() override { plat::set_input_script_text(""); }
};

TEST_F(InputScript, WaitsForStagesHoldsPressesAndTapsUntilAStage) {
  plat::set_input_script_text(
      "seed 42\n"
      "stage 30   # the title\n"
      "press Return 3\n"
      "frames 2\n"
      "tap Right 4 until 41\n"
      "press Left\n");
  ASSERT_TRUE(plat::input_script_active());
  // Stage 30 is reached on the third frame; the press holds for 3 frames
  // from there, lets go for one, then two frames pass.
  EXPECT_EQ(run_frames({10, 20, 30, 30, 30, 30, 30, 30}, plat::kDikEnter), "..xxx...");
  // Taps: down 2 frames of every 4 until stage 41 ends them at once.
  EXPECT_EQ(run_frames({40, 40, 40, 40, 40, 40, 41}, plat::kDikRight), "xx..xx.");
  EXPECT_FALSE(plat::input_script_finished());
  // The Left press began on the frame that reached 41.
  EXPECT_EQ(run_frames({41, 41, 41, 41}, plat::kDikLeft), "x...");
  EXPECT_TRUE(plat::input_script_finished());
  EXPECT_EQ(plat::input_script_option("seed"), "42");
}

TEST_F(InputScript, ATapOfSeveralKeysPressesThemInTurn) {
  plat::set_input_script_text("tap D,Space 3 until 9\n");
  const std::vector<std::uint32_t> stages(12, 80);
  EXPECT_EQ(run_frames(stages, plat::kDikD), "xx....xx....");
  plat::set_input_script_text("tap D,Space 3 until 9\n");
  EXPECT_EQ(run_frames(stages, plat::kDikSpace), "...xx....xx.");
}

// While the stage named after "at" stands the taps press its keys instead
// (a person leaving the highlights with START while he plays on with the
// buttons); the tap still ends at its own stage.
TEST_F(InputScript, ATapPressesOtherKeysWhileItsOtherStageStands) {
  const std::vector<std::uint32_t> stages = {80, 80, 80, 88, 88, 88, 88, 88, 88, 80, 80, 80, 81, 81};
  plat::set_input_script_text("tap D,X 3 until 81 at 88 Space\n");
  EXPECT_EQ(run_frames(stages, plat::kDikD), "xx............");
  plat::set_input_script_text("tap D,X 3 until 81 at 88 Space\n");
  EXPECT_EQ(run_frames(stages, plat::kDikSpace), "...xx.xx......");
  plat::set_input_script_text("tap D,X 3 until 81 at 88 Space\n");
  EXPECT_EQ(run_frames(stages, plat::kDikX), ".........xx...");
  EXPECT_TRUE(plat::input_script_finished());
  // A list of stages: each of them takes the other keys.
  const std::vector<std::uint32_t> two = {80, 80, 80, 87, 87, 87, 80, 80, 80, 88, 88, 88, 81};
  plat::set_input_script_text("tap D 3 until 81 at 87,88 Space\n");
  EXPECT_EQ(run_frames(two, plat::kDikSpace), "...xx....xx..");
  // A malformed "at" drops the command.
  for (const char* bad : {"tap D 3 until 81 at\n", "tap D 3 until 81 at 88\n", "tap D 3 until 81 at 0 Space\n",
                          "tap D 3 until 81 at 88 NoSuchKey\n", "tap D 3 until 81 by 88 Space\n",
                          "tap D 3 until 81 at 87,,88 Space\n", "tap D 3 until 81 at 87,0 Space\n",
                          "tap D 3 until 81 at 8x Space\n", "tap D 3 until 81 at 1,2,3,4,5 Space\n"}) {
    plat::set_input_script_text(bad);
    EXPECT_TRUE(plat::input_script_finished()) << bad;
  }
}

TEST_F(InputScript, ACaptureIsAskedForInItsTurnAndTakenOnce) {
  plat::set_input_script_text(
      "capture\n"  // no path: skipped
      "stage 40\n"
      "capture /tmp/menu shot.ppm\n"
      "frames 2\n"
      "capture /tmp/later.ppm\n");
  plat::input_script_frame(30);
  EXPECT_FALSE(plat::input_script_take_capture().has_value()) << "before its stage";
  plat::input_script_frame(40);
  EXPECT_EQ(plat::input_script_take_capture(), "/tmp/menu shot.ppm");
  EXPECT_FALSE(plat::input_script_take_capture().has_value()) << "taken once";
  plat::input_script_frame(40);
  EXPECT_FALSE(plat::input_script_take_capture().has_value()) << "the frames still wait";
  plat::input_script_frame(40);
  EXPECT_EQ(plat::input_script_take_capture(), "/tmp/later.ppm");
  EXPECT_TRUE(plat::input_script_finished());
}

TEST_F(InputScript, OptionsAndBadLines) {
  plat::set_input_script_text(
      "capture-frame 150 /tmp/a b.ppm\n"
      "press NoSuchKey\n"
      "tap Return 1 until 5\n"  // a period of one frame cannot release
      "tap D,NoSuchKey 30 until 5\n"
      "tap D,A,W,S,X 30 until 5\n"  // more keys than a tap takes
      "unpaced\n");
  EXPECT_EQ(plat::input_script_option("capture-frame"), "150 /tmp/a b.ppm");
  EXPECT_EQ(plat::input_script_option("unpaced"), "");
  EXPECT_FALSE(plat::input_script_option("seed").has_value());
  EXPECT_TRUE(plat::input_script_finished()) << "the bad commands are skipped";
}

TEST_F(InputScript, UnsetChangesNothing) {
  plat::set_input_script_text("");
  EXPECT_FALSE(plat::input_script_active());
  plat::input_script_frame(30);
  EXPECT_FALSE(plat::input_script_key_down(plat::kDikEnter));
  EXPECT_FALSE(plat::input_script_option("seed").has_value());
}

}  // namespace
