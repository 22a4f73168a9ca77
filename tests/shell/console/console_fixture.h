// Shared set-up of the console input tests: the scripted input back end,
// default settings and cleared input, pad and mode state.
#pragma once

#include <gtest/gtest.h>

#include "modes/attract_demo.h"
#include "platform/input_scripted.h"
#include "shell/console/input_devices.h"
#include "shell/console/pad_library.h"
#include "shell/console/pad_records.h"
#include "shell/game_main.h"
#include "core/settings.h"
#include "shell/shell.h"

namespace kvtest {

inline DeviceGuid pad_guid(std::uint8_t first, std::uint8_t last = 0) {
  DeviceGuid g;
  g.bytes[0] = first;
  g.bytes[15] = last;
  return g;
}

class ScriptedInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::set_input_backend(&input_);
    shutdown_input_devices();
    reset_pad_records();
    g_pad_library = PadLibrary{};
    default_settings();
    clear_system_modes();
    g_attract_demo = AttractDemoState{};
    set_button_latch(0);
  }
  void TearDown() override {
    shutdown_input_devices();
    reset_pad_records();
    plat::set_input_backend(nullptr);
  }
  // A controller with X and Y axes and the given buttons, added to the
  // scripted devices.
  plat::ScriptedController& add_pad(const DeviceGuid& guid, int axes = plat::kAxisX | plat::kAxisY, int buttons = 12,
                                    int hats = 0, int sliders = 0) {
    return input_.add_controller(to_plat_guid(guid), axes, buttons, hats, sliders);
  }
  plat::ScriptedController& pad(const DeviceGuid& guid) { return *input_.controller(to_plat_guid(guid)); }
  // The keyboard's record of pad slot 0 after this frame's poll.
  RawPadData read_slot0() {
    query_pad_port(0, 0);
    RawPadData r;
    read_pad(0, 0, &r);
    return r;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) update_pads();
  }
  // init_pads and the four updates a slot needs to connect.
  void start_pads() {
    init_pads();
    frames(4);
  }
  plat::ScriptedInput input_;
};

}  // namespace kvtest
