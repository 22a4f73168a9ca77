// Pad records of the match: from the console pad state to the command words
// and stick tables, the 8-way table, the view turning, the per-player and
// set-piece readers, camera-relative steering and the modifier.
#include <gtest/gtest.h>

#include "frontend/controller_config.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/mode5_queries.h"
#include "match/core/team_data.h"
#include "match/core/pad_remap.h"
#include "match/harness/match_harness.h"
#include "match/harness/pad_script.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_player.h"

namespace {

using kvtest::PadSticks;

class PadRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_match_world();
    kvtest::clear_pads();
    g_controller_slots = ControllerSlotTable{};
    for (int c = 0; c < 8; ++c) reset_pad_config(controller_options(c));
  }
  void TearDown() override {
    kvtest::clear_pads();
    g_controller_slots = ControllerSlotTable{};
  }
  // One displayed frame's records and one logic step's sticks.
  static void frame(int c, std::uint32_t held, const PadSticks& sticks = {}) {
    kvtest::set_pad(c, held, sticks);
    update_pad_records();
    update_pad_sticks();
  }
  // Player id driven by controller c through row r.
  static MatchPlayer& drive(std::uint8_t id, int c, int r = 0) {
    ControllerSlot& row = g_controller_slots.rows[r];
    row.controller_index = static_cast<std::uint8_t>(c);
    row.driven_player_id = id;
    MatchPlayer& p = player_by_id(id);
    p.controller_index = static_cast<std::uint8_t>(c);
    return p;
  }
};

TEST_F(PadRecordsTest, ExpansionCopiesTheButtonsIntoTheFixedBits) {
  EXPECT_EQ(expand_pad_word(0), 0u);
  EXPECT_EQ(expand_pad_word(0x00f0), 0x00f0u);  // directions only
  // Button 12 feeds output bits 16, 22, 27 and 31.
  EXPECT_EQ(expand_pad_word(1u << 12), (1u << 12) | (1u << 16) | (1u << 22) | (1u << 27) | (1u << 31));
  // Button 9 feeds bit 29 only; button 14 bits 18, 23, 25, 30.
  EXPECT_EQ(expand_pad_word(1u << 9), (1u << 9) | (1u << 29));
  EXPECT_EQ(expand_pad_word(1u << 14), (1u << 14) | (1u << 18) | (1u << 23) | (1u << 25) | (1u << 30));
  // Upper input bits are not copied.
  EXPECT_EQ(expand_pad_word(0xffff0000u), 0u);
}

TEST_F(PadRecordsTest, RecordsCarryTheFourWordsThroughTheAssignment) {
  frame(2, kPadUp | (1u << 12));
  const PadRecord& r = g_match_pads.records[2];
  EXPECT_EQ(r.held, expand_pad_word(kPadUp | (1u << 12)));
  EXPECT_EQ(r.pressed, r.held);
  frame(2, kPadUp);
  EXPECT_EQ(r.pressed, 0u);
  EXPECT_EQ(r.released, expand_pad_word(1u << 12));
  // A reassigned button: entry 4 (button 12) acts as button 13.
  controller_options(2)->bytes[15 + 4] = 13;
  frame(2, 1u << 12);
  EXPECT_TRUE(g_match_pads.records[2].held & (1u << 13));
  EXPECT_FALSE(g_match_pads.records[2].held & (1u << 12));
  EXPECT_EQ(controller_pad_bits(2), g_match_pads.records[2].held);
  EXPECT_EQ(controller_pad_bits(8), 0u);
}

TEST_F(PadRecordsTest, SticksGiveAngleStrengthAndBits) {
  struct Case {
    PadSticks sticks;
    std::uint16_t angle;
    std::uint8_t strength, bits;
  };
  const Case cases[] = {
      {{128, 128}, 0, 0, 0},             // at rest
      {{128 + 37, 128}, 0, 0, 0},        // inside the dead zone
      {{128 + 38, 128}, 0, 4, 0x20},     // the smallest push: 77 / 16
      {{128 + 64, 128}, 0, 8, 0x20},     // half deflection already full
      {{128, 0}, 0x4000, 8, 0x10},       // pushed up
      {{0, 128}, 0x8000, 8, 0x80},       // left
      {{128, 255}, 0xc000, 8, 0x40},     // down
      {{255, 0}, 0x2000, 8, 0x30},       // up and right
  };
  for (const Case& c : cases) {
    frame(0, 0, c.sticks);
    SCOPED_TRACE(testing::Message() << int(c.sticks.left_x) << "," << int(c.sticks.left_y));
    EXPECT_EQ(pad_run_stick_angle(0), c.angle);
    EXPECT_EQ(pad_run_stick_magnitude(0), c.strength);
    EXPECT_EQ(pad_run_stick_bits(0), c.bits);
  }
  // The second stick fills its own table; other controllers stay at rest.
  frame(5, 0, {128, 128, 255, 128});
  EXPECT_EQ(pad_stick_bits(5), 0x20);
  EXPECT_EQ(pad_stick_magnitude(5), 8);
  EXPECT_EQ(pad_run_stick_bits(5), 0);
  EXPECT_EQ(pad_stick_angle(9), 0);
}

TEST_F(PadRecordsTest, EightWayTableBothWays) {
  const std::uint16_t angles[8] = {0, 0x2000, 0x4000, 0x6000, 0x8000, 0xa000, 0xc000, 0xe000};
  const std::uint8_t bits[8] = {0x20, 0x30, 0x10, 0x90, 0x80, 0xc0, 0x40, 0x60};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(angle_to_pad_bits(angles[i]), bits[i]);
    EXPECT_EQ(angle_to_pad_bits(static_cast<std::uint16_t>(angles[i] + 0xfff)), bits[i]);
    EXPECT_EQ(pad_bits_to_angle(bits[i]), angles[i]);
  }
  EXPECT_EQ(angle_to_pad_bits(0xffff), 0);
  // Up and down together is none of the rows.
  EXPECT_EQ(pad_bits_to_angle(kPadUp | kPadDown), 0xffff);
  EXPECT_EQ(pad_bits_to_angle(0), 0xffff);
}

TEST_F(PadRecordsTest, ViewTurningQuarterTurnsOrNone) {
  g_match_pads.view.view_orientation = 0x4000;
  EXPECT_EQ(rotate_pad_bits_for_view(kPadUp | 0x100), kPadUp);
  EXPECT_EQ(rotate_angle_for_view(0x1234), 0x1234);
  g_match_pads.view.view_orientation = 0;
  EXPECT_EQ(rotate_pad_bits_for_view(kPadUp), kPadRight);
  EXPECT_EQ(rotate_pad_bits_for_view(kPadLeft | kPadUp), kPadUp | kPadRight);
  EXPECT_EQ(rotate_angle_for_view(0x4000), 0);
  g_match_pads.view.view_orientation = 0x8000;
  EXPECT_EQ(rotate_pad_bits_for_view(kPadUp), kPadLeft);
  EXPECT_EQ(rotate_pad_bits_for_view(kPadRight), kPadUp);
  EXPECT_EQ(rotate_angle_for_view(0), 0x4000);
  g_match_pads.view.view_orientation = 0x1000;
  EXPECT_EQ(rotate_pad_bits_for_view(kPadDown), kPadDown);
}

TEST_F(PadRecordsTest, PerFrameReaderCopiesWordsSticksAndDirection) {
  MatchPlayer& p = drive(7, 1);
  p.facing = 0x3000;
  frame(1, kPadLeft | (1u << 12), {128, 128, 255, 128});
  read_player_pad_input(&p);
  EXPECT_EQ(p.command_bits, g_match_pads.records[1].held);
  EXPECT_EQ(static_cast<std::uint32_t>(p.held_command_bits), p.command_bits);
  EXPECT_EQ(static_cast<std::uint32_t>(p.new_press_bits), g_match_pads.records[1].pressed);
  EXPECT_EQ(p.kick_direction, 0);
  EXPECT_EQ(p.kick_power, 8);
  EXPECT_EQ(g_match_pads.current_direction, kPadLeft);
  EXPECT_EQ(pad_direction(&p), 0x8000);
  EXPECT_EQ(pad_direction_or_facing(&p), 0x8000);

  // The command-hold timer keeps the saved word.
  p.second_touch_timer = 3;
  frame(1, kPadRight);
  read_player_pad_input(&p);
  EXPECT_EQ(p.command_bits, expand_pad_word(kPadLeft | (1u << 12)));

  // Released directions and a deflected run stick: the stick's bits.
  p.second_touch_timer = 0;
  frame(1, 0, {128, 0});
  read_player_pad_input(&p);
  EXPECT_EQ(p.command_bits & kPadDirectionMask, kPadUp);
  EXPECT_EQ(p.stick_magnitude, 8);
  EXPECT_EQ(p.stick_angle, 0x4000);
  // ... unless the configuration turns the stick off.
  controller_options(1)->bytes[2] = 1;
  read_player_pad_input(&p);
  EXPECT_EQ(p.command_bits & kPadDirectionMask, 0u);
  EXPECT_EQ(g_match_pads.current_direction, 0u);
  // No direction: the facing snapped to the eight directions.
  EXPECT_EQ(pad_direction(&p), 0x4000);
  EXPECT_EQ(pad_direction_or_facing(&p), 0x3000);
}

TEST_F(PadRecordsTest, APressReachesOnlyTheFirstStepOfAFrame) {
  MatchPlayer& p = drive(4, 0);
  kvtest::set_pad(0, 1u << 13);
  update_pad_records();
  g_match_frame.steps_this_frame = 0;
  read_player_pad_input(&p);
  EXPECT_TRUE(p.new_press_bits & (1 << 13));
  g_match_frame.steps_this_frame = 1;
  read_player_pad_input(&p);
  EXPECT_EQ(p.new_press_bits, 0);
  EXPECT_TRUE(p.command_bits & (1u << 13));  // held bits reach both
  g_match_frame.steps_this_frame = 0;
}

TEST_F(PadRecordsTest, ReaderWithoutControllerDoesNothing) {
  MatchPlayer& p = player_by_id(9);
  p.controller_index = kNoControllerIndex;
  p.command_bits = 0x1234;
  frame(0, kPadUp);
  read_player_pad_input(&p);
  EXPECT_EQ(p.command_bits, 0x1234u);
}

TEST_F(PadRecordsTest, SetPieceReaderAndTheModifier) {
  MatchPlayer& p = drive(10, 3, 2);
  p.controller_index = 0;
  frame(3, kPadRight | kPadModifier | (1u << 12));
  load_player_pad_input(&p);
  EXPECT_EQ(p.controller_index, 3);
  EXPECT_EQ(p.control_kind, 0);
  // With the modifier he keeps running but receives no commands.
  EXPECT_EQ(p.command_bits, kPadRight);
  EXPECT_EQ(p.new_press_bits, 0);
  EXPECT_EQ(g_match_pads.current_direction, kPadRight);
  EXPECT_TRUE(pad_modifier_command(3, 1u << 12));
  EXPECT_FALSE(pad_modifier_command(3, 1u << 13));

  frame(3, kPadRight);
  EXPECT_FALSE(pad_modifier_command(3, 0));
  // While players move without commands, only directions are kept.
  g_match_pads.view.input_hold = 1;
  frame(3, kPadUp | (1u << 13));
  load_player_pad_input(&p);
  EXPECT_EQ(p.command_bits, kPadUp);
  EXPECT_EQ(g_match_pads.current_direction, 0u);
  g_match_pads.view.input_hold = 0;

  // A row without a pad makes the player computer-driven.
  g_controller_slots.rows[2].controller_index = 8;
  load_player_pad_input(&p);
  EXPECT_EQ(p.control_kind, 2);
}

TEST_F(PadRecordsTest, CameraRelativeSteering) {
  g_match_pads.view.view_type = kCameraRelativeView;
  g_match_pads.view.view_orientation = kViewUpright;
  // The camera looks along +x: its look direction is angle 0.
  g_match_pads.view.eye_x = -1000.0f;
  g_match_pads.view.eye_z = 0.0f;
  g_match_pads.view.target_x = 0.0f;
  g_match_pads.view.target_z = 0.0f;
  MatchPlayer& carrier = drive(6, 0, 0);
  MatchPlayer& other = drive(8, 1, 1);
  carrier.facing = 0x8000;
  other.facing = 0x8000;
  g_ball_play.ball_owner = 6;
  // Up moves the carrier straight ahead of his facing ...
  frame(0, kPadUp);
  read_player_pad_input(&carrier);
  EXPECT_EQ(pad_bits_to_angle(g_match_pads.current_direction), 0x8000);
  // ... and so does any other player while the first row's player has the
  // ball; otherwise he runs along the camera's look direction.
  frame(1, kPadUp);
  read_player_pad_input(&other);
  EXPECT_EQ(pad_bits_to_angle(g_match_pads.current_direction), 0x8000);
  g_ball_play.ball_owner = 0;
  read_player_pad_input(&other);
  EXPECT_EQ(pad_bits_to_angle(g_match_pads.current_direction), 0);
  // Left turns a quarter from it; no direction gives none.
  frame(1, kPadLeft);
  read_player_pad_input(&other);
  EXPECT_EQ(pad_bits_to_angle(g_match_pads.current_direction), 0x4000);
  frame(1, 0);
  read_player_pad_input(&other);
  EXPECT_EQ(g_match_pads.current_direction, 0u);
}

TEST_F(PadRecordsTest, StrongestPushAndTheSaveArea) {
  MatchPlayer& p = player_by_id(3);
  p.stick_magnitude = 5;
  p.stick_angle = 0x4000;
  EXPECT_TRUE(note_stick_push_toward(&p, 0x4000 + 31 * 256));
  EXPECT_EQ(g_match_pads.strongest_push, 5);
  EXPECT_FALSE(note_stick_push_toward(&p, 0x4000 + 32 * 256));
  p.stick_magnitude = 4;
  EXPECT_FALSE(note_stick_push_toward(&p, 0x4000));
  EXPECT_EQ(g_match_pads.strongest_push, 5);

  frame(0, kPadUp);
  save_pad_records();
  clear_pad_records();
  EXPECT_EQ(g_match_pads.records[0].held, 0u);
  restore_pad_records();
  EXPECT_EQ(g_match_pads.records[0].held, kPadUp);

  set_bone_adjust_switch(1);
  EXPECT_EQ(bone_adjust_switch()[0], 1u);
  const float in[4] = {1, 2, 3, 4};
  float out[4];
  scale_vec4(in, out, 0.5f);
  EXPECT_EQ(out[3], 2.0f);
}

// The drill of sub-kind 1 masks a person's buttons by its lock word, its
// state word and its level; outside that drill nothing is masked.
TEST_F(PadRecordsTest, TheSubKindOneDrillMasksInputByLockStateAndLevel) {
  const MatchSettings saved = g_match_settings;
  constexpr std::uint32_t kAll = 0xfffff;
  struct Case {
    std::uint32_t mode, kind, level, lock, state;
    float x;
    std::uint8_t action_state;
    std::uint32_t held, press;  // what is left of kAll
    bool sticks_kept;
  };
  const Case cases[] = {
      {0, 1, 2, 1, 4, -100.0f, 0, kAll, kAll, true},      // not a drill
      {5, 0, 2, 1, 4, -100.0f, 0, kAll, kAll, true},      // another sub-kind
      {5, 1, 2, 1, 4, -100.0f, 0, 0, 0, false},           // locked
      {5, 1, 5, 0, 0, -100.0f, 0, 0, 0, false},           // a state without control
      {5, 1, 5, 0, 3, -100.0f, 0, 0xf0ef0, 0xffef4, true},  // state 3: block and held kicks go
      {5, 1, 7, 0, 4, -100.0f, 0, kAll, kAll, true},
      {5, 1, 1, 0, 4, -100.0f, 0, 0x06fff, 0x06fff, true},
      {5, 1, 2, 0, 4, -100.0f, 0, 0x00fff, 0x00fff, true},
      {5, 1, 3, 0, 4, -100.0f, 0, 0x02fff, 0x02fff, true},
      {5, 1, 4, 0, 4, -100.0f, 0, 0x08fff, 0x08fff, true},
      // Level 0: the shot only at negative x, whichever side; the pass in
      // the states 4, 8 and 9 only.
      {5, 1, 0, 0, 4, -100.0f, 0, 0x02ffb, 0x02ffb, true},
      {5, 1, 0, 0, 4, 0.0f, 0, 0x0affb, 0x0affb, true},
      {5, 1, 0, 0, 4, 0.0f, 8, 0x0effb, 0x0effb, true},
  };
  for (const Case& c : cases) {
    g_match_settings.play_mode = c.mode;
    g_match_settings.drill_kind = static_cast<std::int32_t>(c.kind);
    g_match_settings.drill_level = static_cast<std::int32_t>(c.level);
    g_drill_flags.drill_lock_word = c.lock;
    g_drill_flags.drill_state_word = c.state;
    MatchPlayer& p = player_by_id(5);
    p.x = c.x;
    p.controller_index = kNoControllerIndex;
    p.action_state = c.action_state;
    p.command_bits = p.held_command_bits = kAll;
    p.new_press_bits = static_cast<std::int32_t>(kAll);
    p.stick_angle = 0x4000;
    p.stick_magnitude = 6;
    p.kick_power = 5;
    g_match_pads.current_direction = kPadUp;
    if (c.mode == kPlayModeDrills) mode5_input_hook(g_drill_flags, &p);
    SCOPED_TRACE(testing::Message() << "level " << c.level << " lock " << c.lock << " state " << c.state << " x " << c.x);
    EXPECT_EQ(p.command_bits, c.held);
    EXPECT_EQ(static_cast<std::uint32_t>(p.new_press_bits), c.press);
    EXPECT_EQ(p.stick_magnitude != 0, c.sticks_kept);
    EXPECT_EQ(p.kick_power != 0, c.sticks_kept);
    EXPECT_EQ(g_match_pads.current_direction != 0, c.sticks_kept);
  }
  // The controller's first option takes the stick's kick bit and the stick
  // with the shot.
  g_match_settings.play_mode = kPlayModeDrills;
  g_match_settings.drill_kind = 1;
  g_match_settings.drill_level = 0;
  MatchPlayer& p = drive(5, 2);
  p.x = -100.0f;
  p.action_state = 0;
  p.command_bits = kAll;
  p.stick_magnitude = 6;
  controller_options(2)->bytes[0] = 1;
  apply_level_input_mask(g_drill_flags, &p);
  EXPECT_EQ(p.command_bits, 0x02ff9u);
  EXPECT_EQ(p.stick_magnitude, 0);

  // Both readers run the hook: locked, the pad reaches nothing.
  g_drill_flags.drill_lock_word = 1;
  frame(2, kPadLeft | (1u << 12));
  read_player_pad_input(&p);
  EXPECT_EQ(p.command_bits, 0u);
  EXPECT_EQ(g_match_pads.current_direction, 0u);
  frame(2, kPadLeft | (1u << 12));
  load_player_pad_input(&p);
  EXPECT_EQ(p.command_bits, 0u);
  reset_drill_flags();
  g_match_settings = saved;
}

TEST_F(PadRecordsTest, TheRingRequestIsKeptOnlyInTheSubKindZeroDrill) {
  const MatchSettings saved = g_match_settings;
  g_match_settings.play_mode = kPlayModeDrills;
  g_match_settings.drill_kind = 0;
  set_mode5_ring_request(7);
  EXPECT_EQ(mode5_ring_request(), 7u);
  g_match_settings.drill_kind = 1;
  EXPECT_EQ(mode5_ring_request(), 0u);
  set_mode5_ring_request(9);
  g_match_settings.drill_kind = 0;
  EXPECT_EQ(mode5_ring_request(), 7u);
  g_match_settings.play_mode = 0;
  EXPECT_EQ(mode5_ring_request(), 0u);
  reset_drill_flags();
  g_match_settings = saved;
}

}  // namespace
