/*
 * Checks device slot assignment, mouse hit regions and the confirm step of the button
 * configuration, all of which work on global state. The slot tests share g_device_slots, refilled
 * by the fixture, and move a slot by storing the device that a step returned. The other tests fill
 * the globals they need themselves.
 */
#include <gtest/gtest.h>

#include <set>

#include "frontend/button_config.h"
#include "frontend/device_slots.h"
#include "frontend/pad_bindings.h"
#include "shell/console/pad_records.h"

namespace {

// Only byte 0 is set, so n must differ between devices and must not be 0, which stands for an
// empty slot.
DeviceGuid guid(std::uint8_t n) {
  DeviceGuid g;
  g.bytes[0] = n;
  return g;
}

const DeviceGuid kKeyboard = guid(1), kPadA = guid(2), kPadB = guid(3), kPadC = guid(4);

// Keyboard, pads A, B and C in the list; slot 0 holds the keyboard, slot 1
// pad C.
class DeviceSlotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_controller_options();
    DeviceSlotWork& w = g_device_slots;
    const DeviceGuid ids[4] = {kKeyboard, kPadA, kPadB, kPadC};
    for (int i = 0; i < 4; ++i) w.devices[i].id = ids[i];
    w.device_count = 4;
    w.keyboard = kKeyboard;
    set_slot_device(0, kKeyboard);
    set_slot_device(1, kPadC);
    // Copied after both assignments, so that slot_devices_changed() starts out false.
    for (int n = 0; n < kControllerCount; ++n) w.initial[n] = w.current[n];
  }
};

TEST_F(DeviceSlotsTest, SteppingFindsOnlyFreeDevicesAndTheKeyboardOnlyForSlotZero) {
  struct Case {
    const char* name;
    int slot;
    DeviceGuid from;
    int direction;
    DeviceGuid expected;
  } cases[] = {
      {"slot 0 forward from the keyboard", 0, kKeyboard, +1, kPadA},
      {"slot 0 backward wraps past the end", 0, kKeyboard, -1, kPadB},
      {"empty slot forward starts at the first free device", 3, {}, +1, kPadA},
      {"empty slot backward starts at the last free device", 3, {}, -1, kPadB},
      {"past the last free device the slot empties", 3, kPadB, +1, {}},
      {"before the first free device the slot empties, the keyboard skipped", 3, kPadA, -1, {}},
      {"forward to the next free device", 3, kPadA, +1, kPadB},
  };
  for (const Case& c : cases) {
    // A case leaves its device in the slot, so each starts again from the fixture's state. Slot 1
    // keeps pad C, which is why stepping back from the keyboard gives pad B and not the last
    // device in the list.
    SetUp();
    if (!c.from.is_zero()) set_slot_device(c.slot, c.from);
    EXPECT_EQ(step_slot_device(c.slot, c.direction), c.expected) << c.name;
  }
}

TEST_F(DeviceSlotsTest, TwoSlotsNeverHoldOneDeviceAndAChangeIsNoticed) {
  EXPECT_FALSE(slot_devices_changed());
  for (int round = 0; round < 12; ++round)
    for (int slot = 0; slot < kControllerCount; ++slot) {
      // Mixes the directions: in round 0 slot 0 steps back and slots 1 and 2 forward, in round 1
      // slot 2 steps back.
      set_slot_device(slot, step_slot_device(slot, (round + slot) % 3 ? +1 : -1));
      std::set<std::uint8_t> held;
      for (const SlotDevice& s : g_device_slots.current) {
        if (s.id.is_zero()) continue;
        EXPECT_TRUE(held.insert(s.id.bytes[0]).second) << "round " << round << " slot " << slot;
        EXPECT_TRUE(s.id != kKeyboard || &s == &g_device_slots.current[0]);
      }
    }
  // Putting the opening devices back must count as no change, however often the slots moved in
  // between.
  for (int n = 0; n < kControllerCount; ++n) set_slot_device(n, g_device_slots.initial[n].id);
  EXPECT_FALSE(slot_devices_changed());
  set_slot_device(4, kPadA);
  EXPECT_TRUE(slot_devices_changed());
}

TEST_F(DeviceSlotsTest, AGoneDeviceEmptiesItsSlotAndSlotZeroFallsBackToTheKeyboard) {
  set_slot_device(0, kPadA);
  set_slot_device(2, kPadB);
  // Pads A and B pulled out: the list now holds the keyboard and pad C.
  DeviceSlotWork& w = g_device_slots;
  // Whole entries are cleared, so the assigned marks checked below must come from
  // revalidate_slot_devices(). Pad C moves from entry 3 to entry 1, yet slot 1 has to keep it.
  for (DeviceEntry& e : w.devices) e = DeviceEntry{};
  w.devices[0].id = kKeyboard;
  w.devices[1].id = kPadC;
  w.device_count = 2;
  revalidate_slot_devices();
  EXPECT_EQ(w.current[0].id, kKeyboard);
  EXPECT_TRUE(w.current[2].id.is_zero());
  EXPECT_EQ(w.current[1].id, kPadC);
  EXPECT_EQ(w.devices[0].assigned, 1u);
  EXPECT_EQ(w.devices[1].assigned, 1u);
}

TEST(HitRegions, TheFirstRegionHoldingThePointWins) {
  clear_hit_regions();
  add_hit_region(10, 10, 100, 20, 18);
  add_hit_region(10, 10, 20, 20, 26);  // under region 18: never found
  add_hit_region(200, 10, 20, 20, 50);
  EXPECT_EQ(hit_at(10, 10), 18);
  EXPECT_EQ(hit_at(109.5f, 29.5f), 18);
  EXPECT_EQ(hit_at(110, 10), kNoHit) << "right and bottom edges are outside";
  EXPECT_EQ(hit_at(205, 15), 50);
  EXPECT_EQ(hit_at(0, 0), kNoHit);
  // Three regions are already in the table, so seven of these calls find it full.
  for (int i = 0; i < kHitRegions + 4; ++i) add_hit_region(300, 300, 1, 1, i);
  EXPECT_EQ(g_hit_regions.count, kHitRegions) << "the table does not overflow";
  clear_hit_regions();
}

TEST(ButtonConfig, HitIdsNameTheirInputBitsThroughTheHotspotTable) {
  for (int bit = 0; bit < kInputBits; ++bit) {
    EXPECT_EQ(bit_of_hit(kBitHotspot[bit]), bit);
    // An input answers to two hit ids, the plain one and the one offset by kFirstRowHit.
    EXPECT_EQ(bit_of_hit(kFirstRowHit + kBitHotspot[bit]), bit);
  }
  for (std::int32_t other : {kConfirmHit, kDefaultsHit, kBackHit, kSecondConfirmHit, kNoHit})
    EXPECT_EQ(bit_of_hit(other), -1) << other;
}

TEST(ButtonConfig, ConfirmingChecksTheRequiredInputsAndComparesWithTheOpening) {
  struct Case {
    const char* name;
    int bit;
    std::int32_t value;
    int expected;
  } cases[] = {
      {"unchanged", -1, 0, 2},
      {"changed", 9, 40, 3},
      {"decide has no button", 14, kNoButton, 1},
      {"start has no button", 3, kNoButton, 1},
      {"an optional input has no button", 1, kNoButton, 3},
  };
  for (const Case& c : cases) {
    reset_button_config();
    ButtonConfigWork& w = g_button_config;
    for (int bit = 0; bit < kInputBits; ++bit) w.current[bit] = w.initial[bit] = 10 + bit;
    // Only current changes, so it now differs from initial. A required input without a button
    // differs too but must give 1, so that check outranks the comparison.
    if (c.bit >= 0) w.current[c.bit] = c.value;
    w.slot = 2;
    w.cursor = kConfirmHit;
    w.hover_refresh = 0;
    g_mouse = MouseState{};
    g_mouse.stale = 0;
    g_menu_words = MenuPadWords{};
    g_menu_words.button[2] = kMenuDecide;
    EXPECT_EQ(button_config_input(), c.expected) << c.name;
    // Decide of another controller, or with the cursor elsewhere, does nothing.
    g_menu_words = MenuPadWords{};
    // The word of controller 0 must be ignored because the screen belongs to slot 2.
    g_menu_words.button[0] = kMenuDecide;
    EXPECT_EQ(button_config_input(), 0) << c.name;
  }
  g_menu_words = MenuPadWords{};
  reset_button_config();
}

}  // namespace
