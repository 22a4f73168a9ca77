// Scene-script figures: the sway windows by bank key and motion, the step
// from the motion's travel data, a bank whose figures only keep their
// clock, and the frame checks.
#include "match/scenes/scene_script_figures.h"

#include <gtest/gtest.h>

#include <array>

#include "graphics/characters/character_model.h"
#include "graphics/characters/motion_banks.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"

namespace {

class SceneScriptFigures : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_match_world();
    reset_scene_script_figures();
    kept_ = g_motion_banks.slots[5];
    kept_keys_ = g_motion_table.key_table;
    keys_.fill(0);
    set_motion_key_table(keys_.data());
    g_motion_banks.slots[5].data = &placeholder_;  // loaded; nothing is read from it
  }
  void TearDown() override {
    g_motion_banks.slots[5] = kept_;
    set_motion_key_table(kept_keys_);
  }
  // Bank key `key` names the file in bank slot 5.
  void bank_key(int key) {
    const FileId file = 70000 + static_cast<FileId>(key);
    keys_[static_cast<std::size_t>(key)] = file;
    g_motion_banks.slots[5].file = file;
  }
  SceneScriptFigure* entry(MotionId motion, float frame) {
    SceneScriptFigure* e = situation_script_entry(0);
    *e = SceneScriptFigure{};
    e->open = 1;
    e->model = &model_;
    init_scene_script(e, motion, frame);
    return e;
  }
  CharacterModel model_;
  std::array<std::uint32_t, kMotionKeyCount> keys_{};
  MotionBankSlot kept_;
  const std::uint32_t* kept_keys_ = nullptr;
  std::uint8_t placeholder_ = 0;
};

TEST_F(SceneScriptFigures, SwaysTurnTheHeadingInsideTheirWindowsOnly) {
  bank_key(3);
  const float rate = g_motion_table.base_rate;
  // Motion 1441 of keys 1..6: window (88, 216, -110 degrees). The frame
  // after the step decides: 87.9 is outside, 88.0 inside.
  SceneScriptFigure* e = entry(1441, 87.9f - rate);
  step_scene_script(e);
  EXPECT_EQ(e->heading, 0);
  EXPECT_EQ(e->step_scale, 1536);
  e = entry(1441, 88.0f - rate);
  step_scene_script(e);
  std::int32_t d = static_cast<std::int32_t>(static_cast<float>((216 - 88) / 2) / rate / rate);
  if (d < 1) d = 1;
  const std::int32_t step = -110 * 1000 / d * 182 / 2000;
  EXPECT_EQ(e->heading, static_cast<std::uint16_t>(step));
  EXPECT_NE(e->heading, 0);
  // Mirrored, the sway turns the other way.
  e = entry(1441, 88.0f - rate);
  set_scene_script_mirror(e, 1);
  step_scene_script(e);
  EXPECT_EQ(e->heading, static_cast<std::uint16_t>(-step));
}

TEST_F(SceneScriptFigures, TheStepFollowsTheTravelDataAndKeyZeroSeventyOneStandsStill) {
  bank_key(142);
  // Motion 1434 of key 142: step scale 1792; the step at the frame before
  // the advance, along heading + direction x 256.
  SceneScriptFigure* e = entry(1434, 10.0f);
  const TravelStep t = motion_travel_step(1434, 10);
  step_scene_script(e);
  EXPECT_EQ(e->step_scale, 1792);
  EXPECT_EQ(e->step_length, t.speed_fraction * 1792 / 256);
  const std::uint16_t dir = static_cast<std::uint16_t>(e->heading + t.direction * 256);
  EXPECT_EQ(e->step_direction, dir);
  EXPECT_FLOAT_EQ(e->x, static_cast<float>(dir_step_x(dir, e->step_length)) / g_sim_rate.speed_divisor);
  EXPECT_FLOAT_EQ(e->z, static_cast<float>(dir_step_z(dir, e->step_length)) / g_sim_rate.speed_divisor);
  EXPECT_EQ(model_.facing, static_cast<std::int16_t>(e->heading));
  // Key 71 with motion 1450: the clock runs, the figure stays.
  bank_key(71);
  e = entry(1450, 10.0f);
  step_scene_script(e);
  EXPECT_FLOAT_EQ(e->frame, 10.0f + g_motion_table.base_rate);
  EXPECT_EQ(e->x, 0.0f);
  EXPECT_EQ(e->z, 0.0f);
  EXPECT_EQ(e->step_scale, 0);
  // Closed, or without a model, nothing happens.
  e = entry(1434, 10.0f);
  close_scene_script(0);
  step_scene_script(e);
  EXPECT_FLOAT_EQ(e->frame, 10.0f);
}

TEST_F(SceneScriptFigures, FrameChecksAndOpeningAnEntryInUse) {
  SceneScriptFigure* e = entry(1434, 0.0f);
  e->frame = static_cast<float>(motion_length(1434)) - 0.0005f;
  EXPECT_EQ(scene_script_finished(e), 1);
  e->frame = static_cast<float>(motion_length(1434)) - 0.01f;
  EXPECT_EQ(scene_script_finished(e), 0);
  e->rate = 1.0f;
  e->frame = 40.5f;
  EXPECT_EQ(scene_script_at_frame(e, 40), 1);
  e->frame = 39.5f;
  EXPECT_EQ(scene_script_at_frame(e, 40), 0);
  // Opening an entry in use clears its place and motion.
  e->x = 500.0f;
  open_scene_script(0);
  EXPECT_EQ(e->open, 1);
  EXPECT_EQ(e->x, 0.0f);
  EXPECT_EQ(e->motion, 0);
  EXPECT_EQ(situation_script_entry(4), nullptr);
}

}  // namespace
