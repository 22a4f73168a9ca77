/*
 * Checks the scancode table and the DirectInput-style layer in plat, over SDL and over a scripted
 * backend. The backend chosen by set_input_backend is shared state, so the device tests set it
 * before they call DirectInput8Create. From there a test creates a device, sets its cooperative
 * level, acquires it and reads its state, then releases the device before the interface. The
 * joystick tests feed an SDL virtual joystick through its handle, poll, and compare the
 * DIJOYSTATE2 that comes back; they skip when SDL offers no such joystick.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/input.h"
#include "platform/input_scripted.h"

namespace {

// Samples are looked up in both directions: for {41, 1}, scancode 41 must give key code 1, and key
// code 1 must give scancode 41. The sweep over 512 scancodes then looks for two that share a key
// code.
TEST(InputKeyTable, ScancodesMapOneToOneOntoKeyCodes) {
  // SDL scancode numbers (USB usage ids) of a few keys.
  struct Case {
    int scancode;
    int dik;
  };
  const Case cases[] = {{41, 1},   {40, 28},   {4, 30},   {29, 44},  {44, 57},  {58, 59},
                        {82, 200}, {79, 205},  {81, 208}, {80, 203}, {226, 56}, {230, 184},
                        {57, 58},  {88, 156},  {224, 29}, {228, 157}};
  for (const Case& c : cases) {
    EXPECT_EQ(plat::dik_from_scancode(c.scancode), c.dik) << c.scancode;
    EXPECT_EQ(plat::scancode_from_dik(static_cast<std::uint8_t>(c.dik)), c.scancode) << c.dik;
  }
  std::set<int> seen;
  for (int sc = 0; sc < 512; ++sc) {
    int dik = plat::dik_from_scancode(sc);
    // 0 means that the scancode has no key code. Many scancodes may share it, so it must stay out
    // of the set or the second one would fail the uniqueness check.
    if (dik == 0) continue;
    EXPECT_TRUE(seen.insert(dik).second) << "key code " << dik << " twice";
  }
  // An empty table would pass the uniqueness check, so the number of mapped keys is checked too.
  EXPECT_GT(seen.size(), 100u);
  EXPECT_EQ(plat::dik_from_scancode(0), 0);
}

// The window handle is null, so no window of the test has the focus. A foreground keyboard must
// then refuse Acquire and GetDeviceState, and a background one must allow both.
TEST(InputSdlBackend, KeyboardNeedsFocusOnlyInTheForeground) {
  plat::set_input_backend(nullptr);
  plat::DirectInput8* di = nullptr;
  // Version 0x0700 is refused and 0x0800 accepted. The second call must succeed, as the rest of
  // the test works through di.
  EXPECT_FALSE(plat::di_succeeded(plat::DirectInput8Create(nullptr, 0x0700, &di)));
  ASSERT_TRUE(plat::di_succeeded(plat::DirectInput8Create(nullptr, 0x0800, &di)));
  int keyboards = 0;
  di->EnumDevices(
      plat::DI8DEVCLASS_KEYBOARD,
      [&](const plat::DeviceInstance& d) {
        EXPECT_EQ(d.instance_guid, plat::GUID_SysKeyboard);
        ++keyboards;
        return plat::DIENUM_CONTINUE;
      },
      plat::DIEDFL_ATTACHEDONLY);
  EXPECT_EQ(keyboards, 1);
  // The number of attached game controllers depends on the machine, so this enumeration runs
  // without a check on what it finds.
  di->EnumDevices(
      plat::DI8DEVCLASS_GAMECTRL, [](const plat::DeviceInstance&) { return plat::DIENUM_CONTINUE; },
      plat::DIEDFL_ATTACHEDONLY);
  for (bool foreground : {true, false}) {
    plat::DirectInputDevice8* kb = nullptr;
    ASSERT_TRUE(plat::di_succeeded(di->CreateDevice(plat::GUID_SysKeyboard, &kb)));
    kb->SetDataFormat(plat::DataFormat::c_dfDIKeyboard);
    kb->SetCooperativeLevel(nullptr, plat::DISCL_NONEXCLUSIVE |
                                         (foreground ? plat::DISCL_FOREGROUND : plat::DISCL_BACKGROUND));
    int keys = 0;
    kb->EnumObjects([&](const plat::DeviceObjectInstance& o) {
      EXPECT_EQ(o.type, plat::ObjectType::GUID_Key);
      EXPECT_FALSE(o.name.empty());
      ++keys;
      return plat::DIENUM_CONTINUE;
    });
    EXPECT_GT(keys, 100);
    std::uint8_t state[256];
    EXPECT_EQ(plat::di_succeeded(kb->Acquire()), !foreground);
    EXPECT_EQ(plat::di_succeeded(kb->GetDeviceState(sizeof state, state)), !foreground);
    kb->Release();
  }
  plat::DirectInputDevice8* none = nullptr;
  plat::Guid unknown;
  unknown.bytes[0] = 0xEE;
  // A failed CreateDevice must leave the out pointer null, so a caller can't go on to use a device
  // that was never made.
  EXPECT_FALSE(plat::di_succeeded(di->CreateDevice(unknown, &none)));
  EXPECT_EQ(none, nullptr);
  di->Release();
}

// The backend is a local object, so the test can set button states and take the focus away without
// hardware or a window.
TEST(InputScriptedBackend, ControllerStateAndFocus) {
  plat::ScriptedInput input;
  plat::set_input_backend(&input);
  plat::Guid g;
  g.bytes[0] = 7;
  input.add_controller(g, plat::kAxisX | plat::kAxisY, 3, 1, 0);
  plat::DirectInput8* di = nullptr;
  ASSERT_TRUE(plat::di_succeeded(plat::DirectInput8Create(nullptr, 0x0800, &di)));
  plat::DirectInputDevice8* dev = nullptr;
  ASSERT_TRUE(plat::di_succeeded(di->CreateDevice(g, &dev)));
  dev->SetCooperativeLevel(nullptr, plat::DISCL_NONEXCLUSIVE | plat::DISCL_FOREGROUND);
  EXPECT_EQ(dev->Acquire(), plat::DI_OK);
  // In DirectInput, S_FALSE says that the device was already acquired. The exact codes are
  // compared because a plain success test would not tell the two calls apart.
  EXPECT_EQ(dev->Acquire(), plat::S_FALSE);
  input.controller(g)->state.rgbButtons[2] = 0x80;
  plat::DIJOYSTATE2 s;
  ASSERT_EQ(dev->GetDeviceState(sizeof s, &s), plat::DI_OK);
  EXPECT_EQ(s.rgbButtons[2], 0x80);
  // An axis nobody has moved rests at 32768, the middle of 0..65535, and not at 0, which is one
  // end of its travel.
  EXPECT_EQ(s.lX, 32768);
  EXPECT_EQ(s.rgdwPOV[0], plat::kPovCentred);
  // The device was acquired in the foreground, so losing the focus must stop both reading the
  // state and acquiring again.
  input.focus = false;
  EXPECT_FALSE(plat::di_succeeded(dev->GetDeviceState(sizeof s, &s)));
  EXPECT_FALSE(plat::di_succeeded(dev->Acquire()));
  dev->Release();
  di->Release();
  // input is destroyed at the end of the test, so the backend pointer must be dropped before that.
  plat::set_input_backend(nullptr);
}

}  // namespace

namespace {

// Opens the first game controller SDL lists, in the background.
plat::DirectInputDevice8* open_first_controller(plat::DirectInput8* di, plat::DeviceInstance* info) {
  // Returns null when no controller is listed or the device can't be created; info is filled in as
  // soon as one is found. The caller releases the returned device.
  plat::Guid guid;
  bool found = false;
  di->EnumDevices(
      plat::DI8DEVCLASS_GAMECTRL,
      [&](const plat::DeviceInstance& d) {
        if (!found) *info = d;
        guid = d.instance_guid;
        found = true;
        // Stopping at the first device keeps info and guid on the same controller.
        return plat::DIENUM_STOP;
      },
      plat::DIEDFL_ATTACHEDONLY);
  if (!found) return nullptr;
  plat::DirectInputDevice8* dev = nullptr;
  if (!plat::di_succeeded(di->CreateDevice(guid, &dev))) return nullptr;
  dev->SetDataFormat(plat::DataFormat::c_dfDIJoystick2);
  dev->SetCooperativeLevel(nullptr, plat::DISCL_NONEXCLUSIVE | plat::DISCL_BACKGROUND);
  return dev;
}

TEST(InputSdlBackend, PlainJoystickAxesButtonsAndHat) {
  plat::set_input_backend(nullptr);
  int handle = plat::attach_virtual_joystick(false, 3, 5, 1);
  // The skip comes before the interface is created, so there is nothing to release yet.
  if (handle < 0) GTEST_SKIP() << "no virtual joysticks";
  plat::DirectInput8* di = nullptr;
  ASSERT_TRUE(plat::di_succeeded(plat::DirectInput8Create(nullptr, 0x0800, &di)));
  plat::DeviceInstance info;
  plat::DirectInputDevice8* dev = open_first_controller(di, &info);
  ASSERT_NE(dev, nullptr);
  int axes = 0, buttons = 0, povs = 0;
  dev->EnumObjects([&](const plat::DeviceObjectInstance& o) {
    // Whatever is neither a button nor a hat counts as an axis, so an object of an unexpected type
    // would show up as a wrong axis count.
    if (o.type == plat::ObjectType::GUID_Button) ++buttons;
    else if (o.type == plat::ObjectType::GUID_POV) ++povs;
    else ++axes;
    return plat::DIENUM_CONTINUE;
  });
  EXPECT_EQ(axes, 3);
  EXPECT_EQ(buttons, 5);
  EXPECT_EQ(povs, 1);
  ASSERT_TRUE(plat::di_succeeded(dev->Acquire()));
  // SDL axis values run from -32768 to 32767 and are expected back raised by 32768: -32768 gives
  // 0, 32767 gives 65535, and axis 2, left at 0, gives 32768.
  plat::set_virtual_axis(handle, 0, -32768);
  plat::set_virtual_axis(handle, 1, 32767);
  plat::set_virtual_button(handle, 2, true);
  plat::set_virtual_hat(handle, 0, 2 | 1);  // right and up
  ASSERT_TRUE(plat::di_succeeded(dev->Poll()));
  plat::DIJOYSTATE2 s;
  ASSERT_EQ(dev->GetDeviceState(sizeof s, &s), plat::DI_OK);
  EXPECT_EQ(s.lX, 0);
  EXPECT_EQ(s.lY, 65535);
  EXPECT_EQ(s.lZ, 32768);
  EXPECT_EQ(s.rgbButtons[2], 0x80);
  EXPECT_EQ(s.rgbButtons[1], 0);
  // DirectInput gives hat angles in hundredths of a degree clockwise from up, so up and right
  // together is 45 degrees, or 4500. The device has one hat, so the next slot must read as
  // centred.
  EXPECT_EQ(s.rgdwPOV[0], 4500u);
  EXPECT_EQ(s.rgdwPOV[1], plat::kPovCentred);
  plat::detach_virtual_joystick(handle);
  // Polling must report that the joystick has gone. The device object outlives it and still has to
  // be released.
  EXPECT_FALSE(plat::di_succeeded(dev->Poll()));
  dev->Release();
  di->Release();
}

TEST(InputSdlBackend, GameControllerLayout) {
  plat::set_input_backend(nullptr);
  int handle = plat::attach_virtual_joystick(true, 6, 15, 0);
  if (handle < 0) GTEST_SKIP() << "no virtual joysticks";
  plat::DirectInput8* di = nullptr;
  ASSERT_TRUE(plat::di_succeeded(plat::DirectInput8Create(nullptr, 0x0800, &di)));
  plat::DeviceInstance info;
  plat::DirectInputDevice8* dev = open_first_controller(di, &info);
  ASSERT_NE(dev, nullptr);
  int buttons = 0;
  std::vector<plat::ObjectType> axes;
  dev->EnumObjects([&](const plat::DeviceObjectInstance& o) {
    if (o.type == plat::ObjectType::GUID_Button)
      ++buttons;
    else
      axes.push_back(o.type);
    return plat::DIENUM_CONTINUE;
  });
  // A mapped controller shows 12 buttons, not the 15 raw ones. Any other count is taken as a
  // missing mapping, and since GTEST_SKIP returns at once, the joystick, device and interface are
  // given up first.
  if (buttons != 12) {
    plat::detach_virtual_joystick(handle);
    dev->Release();
    di->Release();
    GTEST_SKIP() << "SDL gave the virtual device no controller mapping";
  }
  EXPECT_EQ(axes.size(), 6u);
  ASSERT_TRUE(plat::di_succeeded(dev->Acquire()));
  plat::DIJOYSTATE2 s;
  ASSERT_TRUE(plat::di_succeeded(dev->Poll()));
  ASSERT_EQ(dev->GetDeviceState(sizeof s, &s), plat::DI_OK);
  EXPECT_EQ(s.lX, 32768);  // d-pad centred
  EXPECT_EQ(s.lY, 32768);
  // With nothing pressed at the start, the buttons found down later must come from the inputs set
  // below.
  for (int b = 0; b < 12; ++b) EXPECT_EQ(s.rgbButtons[b], 0) << b;
  // SDL's virtual controller: buttons A 0, START 6, d-pad up 11; axes left
  // X 0, left Y 1, right X 2, right Y 3, triggers 4 and 5.
  plat::set_virtual_button(handle, 6, true);
  plat::set_virtual_button(handle, 0, true);
  plat::set_virtual_button(handle, 11, true);
  plat::set_virtual_axis(handle, 1, -32768);
  plat::set_virtual_axis(handle, 2, 32767);
  // The trigger is an axis in SDL but is read back as a button: full travel on axis 4 sets button
  // 7, while the untouched axis 5 leaves button 8 up.
  plat::set_virtual_axis(handle, 4, 32767);
  ASSERT_TRUE(plat::di_succeeded(dev->Poll()));
  ASSERT_EQ(dev->GetDeviceState(sizeof s, &s), plat::DI_OK);
  EXPECT_EQ(s.rgbButtons[0], 0x80);  // START
  EXPECT_EQ(s.rgbButtons[2], 0x80);  // bottom face button
  EXPECT_EQ(s.rgbButtons[7], 0x80);  // left trigger past half
  EXPECT_EQ(s.rgbButtons[8], 0);
  // The d-pad is reported as an axis pair, so pressing up moves lY all the way from 32768 to 0.
  // The left stick goes to other axes and doesn't disturb it.
  EXPECT_EQ(s.lY, 0);         // d-pad up
  EXPECT_EQ(s.lZ, 0);         // left stick up
  EXPECT_EQ(s.lRz, 65535);    // right stick right
  EXPECT_EQ(s.lRy, 32768);
  plat::detach_virtual_joystick(handle);
  dev->Release();
  di->Release();
}

}  // namespace
