/*
 * Checks the raw records that read_pad returns for each slot: the keyboard on slot 0, assigned
 * controllers on other slots through their button maps, and no data elsewhere. It also covers the
 * special handling of Escape, Enter, text entry and lost focus, and the mouse in console
 * coordinates. A test initialises input, changes the scripted devices and then reads; controller
 * slots are read after a query_pad_port(0, 0) call. Escape, Enter and the button latch remember
 * earlier reads, so the sequence of reads matters.
 */
#include <gtest/gtest.h>

#include "console_fixture.h"
#include "graphics/device/graphics_device.h"
#include "match/core/match_frame.h"

namespace {

using kvtest::pad_guid;

class PadRecordTest : public kvtest::ScriptedInputTest {};

// Record bits are active low; inverting them gives a mask that compares directly with the PAD_
// constants.
std::uint16_t pressed_bits(const RawPadData& r) { return static_cast<std::uint16_t>(~r.buttons); }

TEST_F(PadRecordTest, DefaultKeyboardMapDrivesSlot0AndOtherSlotsHaveNoData) {
  init_input();
  struct Case {
    int key;
    std::uint32_t button;
  };
  // Keys are DirectInput key codes, for example 57 for the space bar and 200 for the up arrow.
  const Case cases[] = {{59, PAD_SELECT}, {57, PAD_START},   {200, PAD_UP},          {205, PAD_RIGHT},
                        {208, PAD_DOWN},  {203, PAD_LEFT},   {44, PAD_L2},           {46, PAD_R2},
                        {16, PAD_L1},     {18, PAD_R1},      {17, PAD_FACE_TOP},     {32, PAD_FACE_RIGHT},
                        {45, PAD_FACE_BOTTOM}, {30, PAD_FACE_LEFT}};
  for (const Case& c : cases) {
    // With the previous key released, the exact comparison also shows that a key sets no second
    // button.
    input_.release_all_keys();
    input_.set_key(c.key, true);
    RawPadData r = read_slot0();
    EXPECT_EQ(r.status, kPadStatusValid);
    EXPECT_EQ(r.mode, kPadModeAnalog);
    EXPECT_EQ(pressed_bits(r), c.button) << "key " << c.key;
  }
  // Unmapped stick positions read centred as 127 (the neutral record says 128).
  RawPadData r = read_slot0();
  for (std::uint8_t s : r.stick) EXPECT_EQ(s, 127);
  // Slots are numbered port * 4 + slot, so slot 5 is port 1, slot 1. An empty slot still returns
  // the full record size; only the status tells that there is no data.
  for (int slot = 1; slot < kPadSlots; ++slot) {
    RawPadData other;
    EXPECT_EQ(query_pad_port(slot / 4, slot % 4), 0);
    EXPECT_EQ(read_pad(slot / 4, slot % 4, &other), kPadRecordBytes);
    EXPECT_EQ(other.status, kPadStatusNoData) << "slot " << slot;
  }
}

TEST_F(PadRecordTest, EscapeActsOncePerPressAsStartInMatchAndFaceTopStartElsewhere) {
  init_input();
  struct Case {
    bool in_match;
    std::uint8_t demo;
    std::uint16_t expected;
  };
  // Outside play Escape gives both buttons, and in play START alone. The demo flag overrides both
  // cases and leaves FACE_TOP alone.
  const Case cases[] = {{false, 0, PAD_FACE_TOP | PAD_START},
                        {true, 0, PAD_START},
                        {false, 1, PAD_FACE_TOP},
                        {true, 1, PAD_FACE_TOP}};
  for (const Case& c : cases) {
    set_system_mode(0, c.in_match ? kModeInMatch : kModeFrontEnd);
    // The in-match form needs the mode and the play phase together; the last check of this test
    // sets only the mode.
    set_game_state(0, c.in_match ? kPhasePlay : kPhaseStart);
    set_attract_demo_flag(c.demo);
    input_.set_key(1, true);
    RawPadData first = read_slot0();
    EXPECT_EQ(pressed_bits(first), c.expected) << c.in_match << " " << int(c.demo);
    // The synthetic press must also fill the pressure byte, from which a button's analogue value
    // is taken.
    if (c.expected & PAD_FACE_TOP) {
      EXPECT_EQ(first.pressure[4], 255);
    }
    EXPECT_EQ(pressed_bits(read_slot0()), 0) << "held Escape acts only once";
    // Escape has to be read once as released before the next case can press it again.
    input_.set_key(1, false);
    EXPECT_EQ(pressed_bits(read_slot0()), 0);
  }
  // In a match that is not yet in play, Escape is the menu form.
  set_attract_demo_flag(0);
  set_system_mode(0, kModeInMatch);
  set_game_state(0, kPhaseKickoffPrep);
  input_.set_key(1, true);
  EXPECT_EQ(pressed_bits(read_slot0()), PAD_FACE_TOP | PAD_START);
}

TEST_F(PadRecordTest, EnterPressesFaceBottomButAltEnterPressesNothing) {
  init_input();
  set_button_latch(1);
  input_.set_key(28, true);
  // Key 56 is left Alt and 184 right Alt; either one must block Enter, so they are tried in turn.
  input_.set_key(56, true);
  EXPECT_EQ(pressed_bits(read_slot0()), 0);
  input_.set_key(56, false);
  input_.set_key(184, true);
  EXPECT_EQ(pressed_bits(read_slot0()), 0);
  EXPECT_EQ(get_button_latch(), 0) << "Alt+Enter must not reach the button latch";
  input_.set_key(184, false);
  // Unlike Escape, Enter stays pressed for as long as it is held, so two reads in a row report it.
  for (int frame = 0; frame < 2; ++frame) {
    RawPadData r = read_slot0();
    EXPECT_EQ(pressed_bits(r), PAD_FACE_BOTTOM);
    EXPECT_EQ(r.pressure[6], 255);
  }
  EXPECT_EQ(get_button_latch(), PAD_FACE_BOTTOM);
}

TEST_F(PadRecordTest, TextEntryKeepsKeyboardOffSlot0AndLatchesEnterAndEscape) {
  init_input();
  input_.set_key(45, true);  // X: FACE_BOTTOM through the map
  input_.set_key(28, true);  // Enter
  input_.set_key(1, true);   // Escape
  for (int frame = 0; frame < 3; ++frame) {
    // Suppression is requested again before each read, as a text field would do on each of its
    // frames. Stick value 128 instead of 127 tells the neutral record from a keyboard read with no
    // key down.
    suppress_keyboard_pad();
    RawPadData r = read_slot0();
    EXPECT_EQ(r.status, kPadStatusValid);
    EXPECT_EQ(r.buttons, 0xFFFF);
    EXPECT_EQ(r.stick[0], 128) << "suppressed slot 0 reads the neutral record";
  }
  // Text entry has ended; Enter and Escape are still down.
  input_.set_key(45, false);
  EXPECT_EQ(pressed_bits(read_slot0()), 0);
  EXPECT_EQ(pressed_bits(read_slot0()), 0);
  input_.set_key(28, false);
  input_.set_key(1, false);
  // This read sees both keys up, which ends their latch. Without it the presses below would still
  // count as the old ones.
  EXPECT_EQ(pressed_bits(read_slot0()), 0);
  input_.set_key(28, true);
  EXPECT_EQ(pressed_bits(read_slot0()), PAD_FACE_BOTTOM);
  input_.set_key(28, false);
  input_.set_key(1, true);
  EXPECT_EQ(pressed_bits(read_slot0()), PAD_FACE_TOP | PAD_START);
}

TEST_F(PadRecordTest, WithoutDirectInputSlot0IsNeutralAndKeysDoNothing) {
  input_.create_fails = true;
  init_input();
  input_.set_key(57, true);
  input_.set_key(1, true);
  RawPadData r = read_slot0();
  // Slot 0 still reports a valid analogue pad when DirectInput cannot be created; only the input
  // is missing. Other slots keep reporting no data.
  EXPECT_EQ(r.status, kPadStatusValid);
  EXPECT_EQ(r.mode, kPadModeAnalog);
  EXPECT_EQ(r.buttons, 0xFFFF);
  for (std::uint8_t s : r.stick) EXPECT_EQ(s, 128);
  RawPadData other;
  read_pad(1, 0, &other);
  EXPECT_EQ(other.status, kPadStatusNoData);
  EXPECT_EQ(input_device_count(), 1);
}

TEST_F(PadRecordTest, ControllerDrivesItsSlotThroughTheDefaultMap) {
  const DeviceGuid g = pad_guid(0x10);
  add_pad(g, 0x3F, 12);
  register_device(g);
  assign_controller(g, 1);
  init_input();
  // The assignment was made before init_input and has to survive it.
  ASSERT_EQ(controller_of_device(g), 1);
  EXPECT_EQ(query_pad_port(1, 0), kPortStable);  // controller 1 is pad slot 4
  auto read4 = [&] {
    // Queries port 0 before the read so that the record reflects the device state just set by the
    // test.
    query_pad_port(0, 0);
    RawPadData r;
    read_pad(1, 0, &r);
    return r;
  };
  RawPadData rest = read4();
  EXPECT_EQ(rest.status, kPadStatusValid);
  EXPECT_EQ(rest.buttons, 0xFFFF);
  for (std::uint8_t s : rest.stick) EXPECT_EQ(s, 127);

  pad(g).state.rgbButtons[0] = 0x80;  // first button: START
  pad(g).state.rgbButtons[4] = 0x80;  // FACE_TOP
  // Axes run from 0 to 65535 and rest near the middle, so 0 is full travel one way. The map turns
  // this axis into a button, while lZ and lRz become stick bytes.
  pad(g).state.lY = 0;                // Y axis minimum: UP
  pad(g).state.lZ = 0;                // Z axis: left stick Y toward 0
  pad(g).state.lRz = 65535;           // Rz axis: right stick X toward 255
  RawPadData r = read4();
  EXPECT_EQ(pressed_bits(r), PAD_START | PAD_FACE_TOP | PAD_UP);
  EXPECT_EQ(r.pressure[2], 255);  // UP
  EXPECT_EQ(r.pressure[4], 255);  // FACE_TOP
  EXPECT_EQ(r.stick[3], 0);
  EXPECT_EQ(r.stick[0], 255);
  // A button position needs half the axis travel.
  pad(g).state.lY = 20000;
  EXPECT_EQ(pressed_bits(read4()) & PAD_UP, 0);
  // The keyboard keeps driving slot 0.
  input_.set_key(57, true);
  // FACE_TOP is still down on the controller; an exact START shows that slot 4 does not leak into
  // slot 0.
  EXPECT_EQ(pressed_bits(read_slot0()), PAD_START);
}

TEST_F(PadRecordTest, DeviceWithoutButtonMapPressesNothing) {
  const DeviceGuid g = pad_guid(0x20);
  add_pad(g);
  init_input();
  // A zero countdown lets the call below enumerate at once instead of waiting out the interval.
  g_device_list.reenumerate_countdown = 0;
  enumerate_input_devices(0);
  // Driving a slot without ever receiving a map.
  g_pad_records.slot_device_guids[4] = g;
  pad(g).state.lY = 0;  // input 0 active
  query_pad_port(0, 0);
  RawPadData r;
  read_pad(1, 0, &r);
  EXPECT_EQ(r.status, kPadStatusValid);
  EXPECT_EQ(r.buttons, 0xFFFF);
  EXPECT_EQ(get_button_map_entry(g, 0), kUnmapped);
}

TEST_F(PadRecordTest, MapEntriesAreStoredInSettingsAndReset) {
  const DeviceGuid g = pad_guid(0x30);
  add_pad(g, plat::kAxisX | plat::kAxisY, 12);
  init_input();
  g_device_list.reenumerate_countdown = 0;
  enumerate_input_devices(0);
  ASSERT_EQ(assign_controller_device(2, g), 1);
  DeviceGuid out;
  EXPECT_EQ(controller_device_guid(2, &out), 1);
  EXPECT_EQ(out, g);
  EXPECT_EQ(get_button_map_entry(g, 3), 4);
  // Position 3 is START, and entry 5 names the second button of this two-axis device,
  // rgbButtons[1] below. The default entry is 4, which the reset must bring back.
  set_button_map_entry(g, 3, 5);  // START on the second button
  ButtonMap stored;
  device_button_map(g, &stored);
  EXPECT_EQ(stored[3], 5);
  pad(g).state.rgbButtons[1] = 0x80;
  query_pad_port(0, 0);
  RawPadData r;
  read_pad(0, 1, &r);  // controller 2 is pad slot 1
  EXPECT_TRUE(pressed_bits(r) & PAD_START);
  reset_button_map(g);
  EXPECT_EQ(get_button_map_entry(g, 3), 4);
  EXPECT_TRUE(keyboard_is_controller0());
}

TEST_F(PadRecordTest, KeyboardReadsNothingWithoutFocus) {
  init_input();
  input_.set_key(57, true);
  EXPECT_EQ(pressed_bits(read_slot0()), PAD_START);
  // The key stays down throughout. Losing focus hides it, and regaining focus shows it again
  // without a new press.
  input_.focus = false;
  EXPECT_EQ(pressed_bits(read_slot0()), 0);
  input_.focus = true;
  EXPECT_EQ(pressed_bits(read_slot0()), PAD_START);
}

TEST_F(PadRecordTest, MouseInConsoleCoordinates) {
  init_input();
  set_backbuffer_size(640, 480);
  input_.mouse.client_x = 320;
  input_.mouse.client_y = 240;
  input_.mouse.left = true;
  mouse_frame();
  // The position packs y into the high half and x into the low half, scaled to the 512 by 448
  // console screen: 320 * 512 / 640 = 256 and 240 * 448 / 480 = 224.
  EXPECT_EQ(mouse_position(), (224u << 16) | 256u);
  EXPECT_EQ(mouse_moved(), 1);
  EXPECT_EQ(mouse_button(0, 0), 1);
  // The second argument picks the state: 0 is held, 1 is newly pressed, which drops to 0 in the
  // next frame while the button stays down.
  EXPECT_EQ(mouse_button(0, 1), 1);
  input_.mouse.middle = true;
  mouse_frame();
  EXPECT_EQ(mouse_moved(), 0);
  EXPECT_EQ(mouse_button(0, 1), 0);
  EXPECT_EQ(mouse_button(3, 1), 1);
  // Another window active: no buttons, position only while over the window.
  input_.mouse.window_active = false;
  input_.mouse.window_under_cursor = false;
  // x = 0 would show up in the position if it were taken; the old 256 must remain.
  input_.mouse.client_x = 0;
  mouse_frame();
  EXPECT_EQ(mouse_button(0, 0), 0);
  EXPECT_EQ(mouse_position() & 0xFFFF, 256u);
}

}  // namespace
