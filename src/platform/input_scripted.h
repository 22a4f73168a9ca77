// Scripted input back end for tests: devices, key states, controller states,
// focus and the mouse are set by the test, nothing is read from hardware.
#pragma once

#include <string>
#include <vector>

#include "platform/input.h"

namespace plat {

struct ScriptedController {
  Guid guid;
  std::wstring name = L"Scripted pad";
  std::vector<DeviceObjectInstance> objects;  // in enumeration order
  DIJOYSTATE2 state;
  bool attached = true;
  bool fail_open = false;
};

class ScriptedInput final : public InputBackend {
 public:
  ScriptedInput();
  ~ScriptedInput() override;

  HResult create(DirectInput8** out) override;
  MouseReading read_mouse(WindowHandle) override { return mouse; }

  // A controller with the given objects; the state starts centred
  // (axes 32768, hats centred, buttons up).
  ScriptedController& add_controller(const Guid& guid, int axes_mask, int buttons, int hats, int sliders);
  ScriptedController* controller(const Guid& guid);
  void remove_controller(const Guid& guid);
  void set_key(int dik, bool down) { keys[dik & 0xFF] = down ? 0x80 : 0; }
  void release_all_keys();

  bool create_fails = false;
  bool keyboard_attached = true;
  bool focus = true;
  std::uint8_t keys[256] = {};
  std::vector<ScriptedController> controllers;  // in enumeration order
  MouseReading mouse;
};

// Axis bits for add_controller (the DirectInput axis-presence flags).
constexpr int kAxisX = 1, kAxisY = 2, kAxisZ = 4, kAxisRx = 8, kAxisRy = 0x10, kAxisRz = 0x20;

}  // namespace plat
