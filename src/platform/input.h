// DirectInput 8-shaped input devices.
//
// The game opens its keyboard and game controllers through these interfaces
// exactly as it would through DirectInput: create the interface object,
// enumerate the attached devices of a class, create a device by instance
// GUID, set its data format and cooperative level, describe its objects, and
// then acquire, poll and read its state once a frame.
//
// Two back ends stand behind DirectInput8Create. The SDL back end serves the
// system keyboard (SDL scancodes turned into DirectInput key codes through
// one table) and every SDL joystick; a joystick that SDL knows as a game
// controller is presented as a fixed layout (d-pad as the X and Y axes,
// left stick as Z and Rx, right stick as Ry and Rz, twelve buttons and one
// hat) so that the default button map reads naturally. Instance GUIDs are
// SDL's joystick GUID with the ordinal among equal GUIDs added to the last
// byte, so they stay stable across re-enumerations. Foreground devices only
// acquire and read while the window has the input focus.
//
// The scripted back end (input_scripted.h) replaces SDL in tests.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/win.h"

namespace plat {

using HResult = std::int32_t;
constexpr HResult DI_OK = 0;
constexpr HResult S_FALSE = 1;
constexpr HResult DIERR_GENERIC = -2147467259;          // 0x80004005
constexpr HResult DIERR_INPUTLOST = -2147024866;        // 0x8007001E
constexpr HResult DIERR_NOTACQUIRED = -2147024884;      // 0x8007000C
constexpr HResult DIERR_OTHERAPPHASPRIO = -2147024891;  // 0x80070005
constexpr HResult DIERR_DEVICENOTREG = -2147221164;     // 0x80040154
inline bool di_succeeded(HResult hr) { return hr >= 0; }

struct Guid {
  std::array<std::uint8_t, 16> bytes{};
  bool is_zero() const {
    for (std::uint8_t b : bytes)
      if (b != 0) return false;
    return true;
  }
  friend bool operator==(const Guid& a, const Guid& b) { return a.bytes == b.bytes; }
  // Ordered by the 16 bytes as unsigned values, first byte most significant.
  friend bool operator<(const Guid& a, const Guid& b) { return a.bytes < b.bytes; }
};

// The system keyboard's instance GUID, in stored byte order.
extern const Guid GUID_SysKeyboard;

enum DeviceClass : std::uint32_t { DI8DEVCLASS_KEYBOARD = 3, DI8DEVCLASS_GAMECTRL = 4 };
constexpr std::uint32_t DIEDFL_ATTACHEDONLY = 1;
constexpr int DIENUM_STOP = 0;
constexpr int DIENUM_CONTINUE = 1;
constexpr std::uint32_t DISCL_NONEXCLUSIVE = 2;
constexpr std::uint32_t DISCL_FOREGROUND = 4;
constexpr std::uint32_t DISCL_BACKGROUND = 8;

enum class DataFormat { c_dfDIKeyboard, c_dfDIJoystick2 };

// Object types reported by EnumObjects.
enum class ObjectType { GUID_XAxis, GUID_YAxis, GUID_ZAxis, GUID_RxAxis, GUID_RyAxis, GUID_RzAxis,
                        GUID_Slider, GUID_Button, GUID_Key, GUID_POV, GUID_Unknown };

struct DeviceObjectInstance {
  ObjectType type = ObjectType::GUID_Unknown;
  std::uint32_t offset = 0;  // key code for keys
  std::wstring name;
};

struct DeviceInstance {
  std::uint32_t size = 0;
  Guid instance_guid;
  std::wstring instance_name;
  std::wstring product_name;
};

// The standard joystick data format's state.
struct DIJOYSTATE2 {
  std::int32_t lX = 0, lY = 0, lZ = 0, lRx = 0, lRy = 0, lRz = 0;
  std::int32_t rglSlider[2] = {};
  std::uint32_t rgdwPOV[4] = {};
  std::uint8_t rgbButtons[128] = {};
};

constexpr std::uint32_t kPovCentred = 0xFFFFFFFFu;
constexpr std::int32_t kAxisMax = 65535;  // default axis range 0..65535

using EnumDevicesCallback = std::function<int(const DeviceInstance&)>;
using EnumObjectsCallback = std::function<int(const DeviceObjectInstance&)>;

class DirectInputDevice8 {
 public:
  virtual ~DirectInputDevice8() = default;
  virtual HResult SetDataFormat(DataFormat format) = 0;
  virtual HResult SetCooperativeLevel(WindowHandle window, std::uint32_t flags) = 0;
  virtual HResult GetDeviceInfo(DeviceInstance* out) = 0;
  virtual HResult EnumObjects(const EnumObjectsCallback& callback) = 0;
  virtual HResult Acquire() = 0;
  virtual HResult Unacquire() = 0;
  virtual HResult Poll() = 0;
  // size must be 256 for the keyboard format, sizeof(DIJOYSTATE2) for the
  // joystick format.
  virtual HResult GetDeviceState(std::uint32_t size, void* data) = 0;
  // Destroys the device object.
  virtual void Release() = 0;
};

class DirectInput8 {
 public:
  virtual ~DirectInput8() = default;
  virtual HResult EnumDevices(DeviceClass device_class, const EnumDevicesCallback& callback,
                              std::uint32_t flags) = 0;
  virtual HResult CreateDevice(const Guid& guid, DirectInputDevice8** out) = 0;
  virtual void Release() = 0;
};

// The mouse as the game window sees it.
struct MouseReading {
  int screen_x = 0, screen_y = 0;  // cursor position (desktop)
  int client_x = 0, client_y = 0;  // cursor position relative to the window's client area
  bool window_active = false;      // the window is the active window
  bool window_under_cursor = false;
  bool left = false, right = false, middle = false;
};

// A back end that provides the devices and the mouse.
class InputBackend {
 public:
  virtual ~InputBackend() = default;
  virtual HResult create(DirectInput8** out) = 0;
  virtual MouseReading read_mouse(WindowHandle window) = 0;
};

// version must be 0x0800.
HResult DirectInput8Create(void* module, std::uint32_t version, DirectInput8** out);
MouseReading read_mouse(WindowHandle window);

// Replaces the back end (tests); nullptr restores the SDL back end.
void set_input_backend(InputBackend* backend);

// Tests of the SDL back end: a virtual SDL joystick (as a game controller or
// a plain joystick). Returns a handle, -1 when SDL cannot make one. Hat
// values are bits: 1 up, 2 right, 4 down, 8 left.
int attach_virtual_joystick(bool game_controller, int axes, int buttons, int hats);
void set_virtual_axis(int handle, int axis, int value);
void set_virtual_button(int handle, int button, bool down);
void set_virtual_hat(int handle, int hat, int bits);
void detach_virtual_joystick(int handle);

// The DirectInput key code of an SDL scancode (0 when none), and the
// reverse. Exposed for tests.
std::uint8_t dik_from_scancode(int scancode);
int scancode_from_dik(std::uint8_t dik);

}  // namespace plat
