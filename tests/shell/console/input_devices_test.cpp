/*
 * Drives the controller and keyboard devices through the scripted back end and checks entry
 * numbering, values, names and the device list. A test normally adds its pads first, lets
 * create_input build the devices, then edits the scripted state and polls before reading the
 * entries. The device list is rebuilt on a countdown, so the tests about plugging and unplugging
 * count frames or set the countdown themselves.
 */
#include <gtest/gtest.h>

#include <string>

#include "console_fixture.h"

namespace {

using kvtest::pad_guid;

class InputDeviceTest : public kvtest::ScriptedInputTest {
 protected:
  // Pads must be added before this call, because create_input builds the devices from what is
  // attached then. The cast gives null for a missing device or one that is no controller, and
  // EXPECT_NE does not stop the test, so callers assert on the result again.
  GameControllerDevice* open_pad(const DeviceGuid& g) {
    create_input(nullptr, true);
    auto* d = dynamic_cast<GameControllerDevice*>(input_manager().find(g));
    EXPECT_NE(d, nullptr);
    return d;
  }
  std::string name_of(const DeviceGuid& g, int input) {
    char text[32];
    // The result is dropped on purpose: the text is filled in even for an entry out of range,
    // where it reads "?".
    input_device_input_name(g, input, text, sizeof text);
    return text;
  }
};

TEST_F(InputDeviceTest, AxisEntriesFollowTheirZones) {
  const DeviceGuid g = pad_guid(1);
  add_pad(g, plat::kAxisX | plat::kAxisY, 2);
  GameControllerDevice* d = open_pad(g);
  ASSERT_NE(d, nullptr);
  // Entry 1 now uses the whole half of the axis, while entry 0 keeps a zone of 0.5 and responds
  // only in the outer half. At y = 8192 entry 0 gives (16384 - 8192) / 16384 = 0.5, and from 16384
  // on it gives 0.
  d->set_input_zone(1, 1.0f);
  d->set_input_zone(2, 1.5f);  // out of range: ignored
  struct Case {
    std::int32_t y;
    float value0;  // Y toward minimum, zone 0.5
    float value1;  // Y toward maximum, zone 1.0
  };
  const Case cases[] = {{0, 1.0f, 0.0f},
                        {8192, 0.5f, 0.0f},
                        {16384, 0.0f, 0.0f},
                        {32768, 0.0f, 0.0f},
                        {32768 + 16384, 0.0f, 16384.0f / 32767.0f},
                        {65535, 0.0f, 1.0f}};
  for (const Case& c : cases) {
    pad(g).state.lY = c.y;
    d->poll();
    EXPECT_FLOAT_EQ(d->input_value(0), c.value0) << c.y;
    EXPECT_FLOAT_EQ(d->input_value(1), c.value1) << c.y;
    EXPECT_EQ(d->input_active(0), c.value0 > 0.0f) << c.y;
  }
  pad(g).state.lX = 0;
  d->poll();
  EXPECT_FLOAT_EQ(d->input_value(2), 1.0f);
  EXPECT_EQ(name_of(g, 0), "Y -");
  EXPECT_EQ(name_of(g, 3), "X +");
  EXPECT_EQ(name_of(g, 5), "B1");
}

TEST_F(InputDeviceTest, HatDirectionsIncludingDiagonalsAndASecondHat) {
  const DeviceGuid g = pad_guid(2);
  add_pad(g, plat::kAxisX | plat::kAxisY, 4, 2);
  GameControllerDevice* d = open_pad(g);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->input_count(), 4 + 8 + 4);
  // Hats follow the buttons: first hat at 8..11, second at 12..15.
  struct Case {
    std::uint32_t pov;
    unsigned directions;  // N E S W bits
  };
  // Angles are hundredths of a degree clockwise from north, so 4500 is north-east and sets 1 + 2 =
  // 3. 35999 still counts as north, but 36001 lies outside the circle and sets nothing.
  const Case cases[] = {{0, 1},      {4500, 3},  {9000, 2},       {13500, 6},      {18000, 4},
                        {22500, 12}, {27000, 8}, {31500, 9},      {35999, 1},      {36001, 0},
                        {plat::kPovCentred, 0}};
  for (const Case& c : cases) {
    // The first hat stays centred, so a direction showing up at entries 8 to 11 would mean the two
    // hats were mixed up.
    pad(g).state.rgdwPOV[0] = plat::kPovCentred;
    pad(g).state.rgdwPOV[1] = c.pov;
    d->poll();
    for (int k = 0; k < 4; ++k) {
      EXPECT_FALSE(d->input_active(8 + k));
      EXPECT_EQ(d->input_active(12 + k), ((c.directions >> k) & 1) != 0) << c.pov << " entry " << k;
    }
  }
  EXPECT_EQ(name_of(g, 12), "H1 N");
  EXPECT_EQ(name_of(g, 15), "H1 W");
}

TEST_F(InputDeviceTest, EntriesStopAt32ButTheCountReportsAll) {
  const DeviceGuid g = pad_guid(3);
  // Six axes give 12 entries, 30 buttons give 30, and the hat and the two sliders give 4 each, 50
  // in all. Only four axis entries come before the buttons, so button 27 lands on entry 31, the
  // last one that exists.
  add_pad(g, 0x3F, 30, 1, 2);
  GameControllerDevice* d = open_pad(g);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->input_count(), 30 + 4 + 4 + 12);
  EXPECT_EQ(input_device_input_count(g), 30 + 4 + 4 + 12);
  pad(g).state.rgbButtons[27] = 0x80;  // entry 31
  pad(g).state.rgbButtons[28] = 0x80;  // would be entry 32
  pad(g).state.lZ = 0;
  d->poll();
  EXPECT_TRUE(d->input_active(31));
  EXPECT_FALSE(d->input_active(32));
  EXPECT_FLOAT_EQ(d->input_value(32), 0.0f);
  EXPECT_EQ(name_of(g, 31), "B27");
  EXPECT_EQ(input_device_input_name(g, 32, nullptr, 0), 0);
  EXPECT_EQ(name_of(g, 32), "?");
}

TEST_F(InputDeviceTest, KeyboardClearsLockKeysAndReleasesWhenUnacquired) {
  create_input(nullptr, true);
  InputDevice* kb = input_manager().find(kSysKeyboardGuid);
  ASSERT_NE(kb, nullptr);
  EXPECT_EQ(kb->device_kind(), kDeviceKindKeyboard);
  EXPECT_EQ(kb->input_count(), 256);
  input_.set_key(58, true);   // Caps Lock
  input_.set_key(237, true);  // a media key
  input_.set_key(30, true);
  input_manager().poll_all();
  EXPECT_FALSE(kb->input_active(58));
  EXPECT_FALSE(kb->input_active(237));
  EXPECT_TRUE(kb->input_active(30));
  EXPECT_EQ(input_device_input_active(kSysKeyboardGuid, 30), 1);
  // Without focus the keyboard cannot be read and key 30 counts as released, although the script
  // still holds it down. When focus returns, the next poll reports it again without a new press.
  input_.focus = false;
  input_manager().poll_all();
  EXPECT_FALSE(kb->input_active(30));
  input_.focus = true;
  input_manager().poll_all();
  EXPECT_TRUE(kb->input_active(30));
}

TEST_F(InputDeviceTest, AtMostEightDevicesAndTheKeyboardIsAlwaysEntry0) {
  // GUIDs below and above the keyboard's, more than eight in all.
  for (int i = 0; i < 9; ++i) add_pad(pad_guid(static_cast<std::uint8_t>(i < 4 ? 0x01 + i : 0xF0 + i)));
  create_input(nullptr, true);
  EXPECT_EQ(input_manager().devices().size(), 8u);
  // A countdown of 0 makes the next call for port 0 rebuild the list at once and restart the
  // countdown.
  g_device_list.reenumerate_countdown = 0;
  EXPECT_EQ(enumerate_input_devices(0), 1);
  EXPECT_EQ(input_device_count(), 8);
  DeviceGuid first;
  ASSERT_EQ(input_device_guid(0, &first), 1);
  EXPECT_EQ(first, kSysKeyboardGuid);
  DeviceGuid g;
  EXPECT_EQ(input_device_guid(1, &g), 1);
  EXPECT_EQ(g, pad_guid(0x01));
  EXPECT_EQ(input_device_guid(8, &g), 0);
  EXPECT_EQ(g_device_list.reenumerate_countdown, kReenumerateFrames);
  // Any other port, or a running countdown, changes nothing.
  EXPECT_EQ(enumerate_input_devices(1), 1);
}

TEST_F(InputDeviceTest, DevicesComeAndGoOnlyAtARebuild) {
  init_pads();
  EXPECT_EQ(input_device_count(), 1);
  const DeviceGuid g = pad_guid(0x40);
  add_pad(g);
  // The countdown started by init_pads lasts through all these frames, so the new pad appears only
  // in the one after them.
  frames(kReenumerateFrames);
  EXPECT_EQ(input_device_count(), 1);
  frames(1);
  EXPECT_EQ(input_device_count(), 2);
  char name[8];
  EXPECT_EQ(input_device_name(g, name, sizeof name), 1);
  // The size includes the terminator, so a buffer of 8 holds seven characters of the name.
  EXPECT_STREQ(name, "Scripte");
  // Unplugged: reads as released until the next rebuild drops it.
  pad(g).state.rgbButtons[0] = 0x80;
  input_manager().poll_all();
  EXPECT_TRUE(input_manager().find(g)->input_active(4));
  pad(g).attached = false;
  input_manager().poll_all();
  EXPECT_FALSE(input_manager().find(g)->input_active(4));
  frames(kReenumerateFrames);
  EXPECT_EQ(input_device_count(), 1);
  EXPECT_EQ(input_manager().find(g), nullptr);
  EXPECT_EQ(input_device_input_count(g), 0);
  EXPECT_EQ(input_device_name(g, name, sizeof name), 0);
}

TEST_F(InputDeviceTest, NamesBecomeSingleByteText) {
  const DeviceGuid g = pad_guid(5);
  // The accented letter is outside the single-byte text and becomes one question mark, leaving the
  // X after it in place.
  add_pad(g).name = L"Pad \u00e9X";
  create_input(nullptr, true);
  char text[16];
  ASSERT_EQ(input_device_name(g, text, sizeof text), 1);
  EXPECT_STREQ(text, "Pad ?X");
  ASSERT_EQ(input_device_name(g, text, 4), 1);
  EXPECT_STREQ(text, "Pad");
}

}  // namespace
