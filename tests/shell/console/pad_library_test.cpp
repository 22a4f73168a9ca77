/*
 * Feeds raw pad records through pad_state_from_record and checks the analogue values, held bits
 * and repeat bits that come out, then runs whole frames of the pad library over scripted keys and
 * controllers. The first tests build records by hand and need no device. The later ones add,
 * register and assign a controller before the pads start, change the scripted input, and then read
 * the result of the next update. Because presses, releases and repeats compare one frame with
 * another, the number and order of updates is part of what is tested.
 */
#include <gtest/gtest.h>

#include <vector>

#include "console_fixture.h"

namespace {

using kvtest::pad_guid;

// Button bits are active low, so 0xFFFF means nothing is pressed. Only stick[2] varies; the other
// three bytes rest at 128 and add no direction.
RawPadData analog_record(std::uint8_t left_x) {
  RawPadData r;
  r.status = kPadStatusValid;
  r.mode = kPadModeAnalog;
  r.buttons = 0xFFFF;
  r.stick[0] = r.stick[1] = r.stick[3] = 128;
  r.stick[2] = left_x;
  return r;
}

TEST(PadLibraryDerive, StickDeadZoneAndDirectionBits) {
  struct Case {
    std::uint8_t byte;
    std::uint8_t left;   // analogue value 16
    std::uint8_t right;  // analogue value 17
  };
  // Bytes 91 to 165 count as centre. Outside that the expected value to the right is 2 * (byte -
  // 128) + 1, so 166 gives 77, and to the left 2 * (127 - byte) + 1, so 90 gives 75. The pairs
  // 175/176 and 80/79 give 95 and 97, one on each side of the direction bit's threshold of 96.
  const Case cases[] = {{128, 0, 0},  {165, 0, 0},   {166, 0, 77}, {175, 0, 95}, {176, 0, 97},
                        {255, 0, 255}, {91, 0, 0},   {90, 75, 0},  {80, 95, 0},  {79, 97, 0},
                        {0, 255, 0}};
  for (const Case& c : cases) {
    PadState s;
    RawPadData r = analog_record(c.byte);
    pad_state_from_record(s, r);
    EXPECT_EQ(s.analog[kLeftStickLeft], c.left) << int(c.byte);
    EXPECT_EQ(s.analog[kLeftStickRight], c.right) << int(c.byte);
    EXPECT_EQ((s.input_held >> kLeftStickLeft) & 1u, c.left > 96 ? 1u : 0u) << int(c.byte);
    EXPECT_EQ((s.input_held >> kLeftStickRight) & 1u, c.right > 96 ? 1u : 0u) << int(c.byte);
    // Stick directions appear in input_held alone; held carries just the buttons of the record.
    EXPECT_EQ(s.held, 0u);
  }
}

TEST(PadLibraryDerive, DigitalRecordsGetCentredSticksAndFullPressures) {
  PadState s;
  // Stick byte 0 would be full left in analogue mode, so centred sticks prove that the digital
  // mode replaced it.
  RawPadData r = analog_record(0);
  r.mode = 0x41;
  r.buttons = static_cast<std::uint16_t>(~(PAD_UP | PAD_FACE_BOTTOM | PAD_START));
  r.pressure[8] = 33;  // L1 pressure stays as it is
  pad_state_from_record(s, r);
  for (std::uint8_t b : s.stick) EXPECT_EQ(b, 128);
  EXPECT_EQ(s.analog[kLeftStickLeft], 0);
  EXPECT_EQ(s.pressure[2], 255);  // UP
  EXPECT_EQ(s.pressure[0], 0);    // RIGHT
  EXPECT_EQ(s.pressure[8], 33);
  EXPECT_EQ(s.analog[4], 255);   // UP from its pressure
  EXPECT_EQ(s.analog[3], 255);   // START is always full
  EXPECT_EQ(s.analog[14], 255);  // FACE_BOTTOM
  EXPECT_EQ(s.analog[10], 0);    // L1 not pressed
  EXPECT_EQ(s.held, PAD_UP | PAD_FACE_BOTTOM | PAD_START);
}

// Frames (1-based) in which the repeat set held `bit`.
std::vector<int> repeat_frames(const std::vector<std::uint16_t>& held_per_frame, std::uint32_t bit) {
  // One state lives through the whole run, since the repeat timing depends on the frames before.
  PadState s;
  std::vector<int> out;
  for (std::size_t f = 0; f < held_per_frame.size(); ++f) {
    RawPadData r = analog_record(128);
    r.buttons = static_cast<std::uint16_t>(~held_per_frame[f]);
    pad_state_from_record(s, r);
    if (s.repeat & bit) out.push_back(static_cast<int>(f + 1));
  }
  return out;
}

TEST(PadLibraryDerive, RepeatOnPressThenAfterTheDelayEveryInterval) {
  std::vector<std::uint16_t> one(30, PAD_FACE_BOTTOM);
  // The press repeats at once, again 16 frames later (1 + 16 = 17), then every 4 frames.
  EXPECT_EQ(repeat_frames(one, PAD_FACE_BOTTOM), (std::vector<int>{1, 17, 21, 25, 29}));
  // A second button pressed a frame later restarts the delay for both.
  std::vector<std::uint16_t> two(30, PAD_FACE_BOTTOM | PAD_L1);
  // L1 is missing from frame 1, so its press falls in frame 2 and both buttons next repeat at 2 +
  // 16 = 18.
  two[0] = PAD_FACE_BOTTOM;
  EXPECT_EQ(repeat_frames(two, PAD_FACE_BOTTOM), (std::vector<int>{1, 18, 22, 26, 30}));
  EXPECT_EQ(repeat_frames(two, PAD_L1), (std::vector<int>{2, 18, 22, 26, 30}));
}

class PadLibraryTest : public kvtest::ScriptedInputTest {};

TEST_F(PadLibraryTest, SlotsConnectOnTheFifthUpdateAndControllerOneReadsSlotFour) {
  const DeviceGuid g = pad_guid(0x50);
  add_pad(g);
  register_device(g);
  assign_controller(g, 1);
  input_.set_key(57, true);
  pad(g).state.rgbButtons[4] = 0x80;  // FACE_TOP
  init_pads();
  frames(4);
  // The port is already stable after four updates, but its data is not taken until the fifth.
  EXPECT_EQ(pad_held(0), 0u);
  EXPECT_EQ(g_pad_library.ports[0].connection, kPortStable);
  EXPECT_EQ(pad_connected_mask(), 0x11);  // slots 0 and 4
  frames(1);
  EXPECT_EQ(pad_held(0), PAD_START);
  EXPECT_EQ(pad_pressed(0), PAD_START);
  EXPECT_EQ(pad_held(1), PAD_FACE_TOP);
  EXPECT_EQ(pad_analog_value(1, 12), 255);
  EXPECT_EQ(pad_held(2), 0u);
  frames(1);
  EXPECT_EQ(pad_pressed(0), 0u);
  EXPECT_EQ(pad_held_all(0, PAD_START), 1);
  // The device vanishes: the slot drops to no data and the release shows once.
  input_.remove_controller(to_plat_guid(g));
  // A removed device is noticed when the device list is enumerated again, so the test waits a full
  // interval.
  frames(kReenumerateFrames);
  EXPECT_EQ(pad_held(1), 0u);
  EXPECT_EQ(g_pad_library.ports[4].connection, 0);
}

TEST_F(PadLibraryTest, ReleaseOfAVanishedDeviceShowsOnce) {
  const DeviceGuid g = pad_guid(0x51);
  add_pad(g);
  register_device(g);
  assign_controller(g, 1);
  pad(g).state.rgbButtons[4] = 0x80;
  start_pads();
  frames(1);
  ASSERT_EQ(pad_held(1), PAD_FACE_TOP);
  input_.remove_controller(to_plat_guid(g));
  int releases = 0;
  // The two extra frames would expose a release reported twice.
  for (int f = 0; f < kReenumerateFrames + 2; ++f) {
    update_pads();
    if (pad_released(1) & PAD_FACE_TOP) ++releases;
  }
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(pad_held(1), 0u);
}

TEST_F(PadLibraryTest, KeyboardArrowRepeatsThroughThePadLibrary) {
  start_pads();
  input_.set_key(205, true);  // Right arrow
  std::vector<int> seen;
  for (int f = 1; f <= 21; ++f) {
    update_pads();
    if (pad_repeat_all(0, PAD_RIGHT)) seen.push_back(f);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 17, 21}));
  EXPECT_EQ(pad_input_held_bit(0, 5), 1);
  EXPECT_EQ(pad_input_pressed_bit(0, 5), 0);
}

}  // namespace
