// Input devices: every attached keyboard and game controller, opened through
// the DirectInput-shaped platform layer, each turned into a flat list of
// numbered inputs with values between 0 and 1.
//
// The keyboard's inputs are its DirectInput key codes. A game controller's
// 32 inputs are, in order: the Y axis toward its minimum and maximum, the X
// axis likewise, one entry per button, then two entries for each present Z,
// Rx, Ry and Rz axis, two for each slider and four (N, E, S, W) for each hat.
// An axis entry measures how far the axis has passed the entry's zone:
// zone 0.5 makes the axis act as a button at half travel, zone 1.0 makes
// every deflection count in proportion.
//
// The manager keeps the devices in a map ordered by instance GUID, rebuilds
// it (at most every 180 frames, through enumerate_input_devices(0)) from the
// first eight attached devices, keyboards first, and polls every device
// once a frame. DeviceGuidList holds the system keyboard in entry 0 and the
// game controllers after it; the controller option screens query it.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "platform/input.h"
#include "core/settings.h"

// Orders GUIDs by their 16 bytes as unsigned values, first byte most
// significant.
struct GuidLess {
  bool operator()(const DeviceGuid& a, const DeviceGuid& b) const { return a.bytes < b.bytes; }
};
inline plat::Guid to_plat_guid(const DeviceGuid& g) { return plat::Guid{g.bytes}; }
inline DeviceGuid from_plat_guid(const plat::Guid& g) {
  DeviceGuid out;
  out.bytes = g.bytes;
  return out;
}

class InputDevice {
 public:
  virtual ~InputDevice() = default;
  virtual void destroy() { delete this; }
  virtual bool is_open() const { return false; }
  virtual bool device_name(std::wstring&) const { return false; }
  virtual int device_kind() const { return 0; }
  virtual int input_count() const { return 0; }
  virtual bool input_name(int, std::wstring&) const { return false; }
  virtual bool input_active(int) const { return false; }
  virtual float input_value(int) const { return 0.0f; }
  virtual void set_input_zone(int, float) {}
};

class DirectInputDevice : public InputDevice {
 public:
  ~DirectInputDevice() override;
  bool is_open() const override { return device_ != nullptr; }
  bool device_name(std::wstring& out) const override;
  virtual bool describe_inputs() = 0;
  virtual void poll() = 0;
  // Creates the device, sets format and cooperative level and reads the
  // instance record; describes the inputs on success.
  bool open(plat::DirectInput8* di, const DeviceGuid& guid, plat::WindowHandle window, bool foreground);
  const DeviceGuid& guid() const { return guid_; }

 protected:
  explicit DirectInputDevice(plat::DataFormat format) : format_(format) {}
  // Acquires when not acquired; true when acquired afterwards.
  bool ensure_acquired();
  plat::DirectInputDevice8* device_ = nullptr;
  bool acquired_ = false;
  plat::DataFormat format_;
  DeviceGuid guid_;
  plat::DeviceInstance instance_;
};

constexpr int kDeviceKindKeyboard = 1;
constexpr int kDeviceKindController = 3;

class KeyboardDevice final : public DirectInputDevice {
 public:
  KeyboardDevice();
  int device_kind() const override { return kDeviceKindKeyboard; }
  int input_count() const override { return key_count_; }
  bool input_name(int index, std::wstring& out) const override;
  bool input_active(int k) const override { return k >= 0 && k < key_count_ && (keys_[k] & 0x80) != 0; }
  float input_value(int k) const override { return input_active(k) ? 1.0f : 0.0f; }
  bool describe_inputs() override;
  void poll() override;

 private:
  std::uint8_t keys_[256] = {};
  std::wstring names_[256];
  int key_count_ = 0;
};

constexpr int kControllerInputs = 32;

class GameControllerDevice final : public DirectInputDevice {
 public:
  GameControllerDevice();
  int device_kind() const override { return kDeviceKindController; }
  int input_count() const override { return input_count_; }
  bool input_name(int index, std::wstring& out) const override;
  bool input_active(int k) const override { return k >= 0 && k < kControllerInputs && (active_mask_ >> k) & 1u; }
  float input_value(int k) const override { return (k >= 0 && k < kControllerInputs) ? values_[k] : 0.0f; }
  void set_input_zone(int k, float zone) override;
  bool describe_inputs() override;
  void poll() override;

 private:
  void axis_entries(int first, std::int32_t v);
  void hat_entries(int first, std::uint32_t v);
  void set_entry(int k, float value);
  plat::DIJOYSTATE2 state_;
  int axis_flags_ = 0;
  int button_count_ = 0, pov_count_ = 0, slider_count_ = 0;
  int input_count_ = 0;
  float values_[kControllerInputs] = {};
  float zones_[kControllerInputs];
  std::uint32_t active_mask_ = 0;
  std::wstring names_[kControllerInputs];
};

constexpr int kMaxOpenDevices = 8;
constexpr int kDeviceGuidListSize = 16;
constexpr int kReenumerateFrames = 180;

using DeviceMap = std::map<DeviceGuid, DirectInputDevice*, GuidLess>;

class InputDeviceManager {
 public:
  virtual ~InputDeviceManager();
  virtual void destroy();
  virtual void refresh();
  virtual void poll_all();
  bool create(plat::WindowHandle window, bool foreground);
  InputDevice* find(const DeviceGuid& guid) const;
  const DeviceMap& devices() const { return devices_; }

 private:
  plat::DirectInput8* di_ = nullptr;
  plat::WindowHandle window_ = nullptr;
  bool foreground_ = false;
  DeviceMap devices_;
  std::set<DeviceGuid, GuidLess> found_;
};

// Lifetime: the whole process (reset by tests).
struct DeviceListState {
  DeviceGuid guids[kDeviceGuidListSize];
  int device_count = 1;
  int reenumerate_countdown = 0;
};

extern DeviceListState g_device_list;

InputDeviceManager& input_manager();
// Destroys every device and the DirectInput interface, clears the device
// list (process exit and tests).
void shutdown_input_devices();

bool create_input(plat::WindowHandle window, bool foreground);
int enumerate_input_devices(int port);

int input_device_count();
int input_device_guid(int index, DeviceGuid* out);
int input_device_name(const DeviceGuid& guid, char* out, int capacity);
int input_device_input_count(const DeviceGuid& guid);
int input_device_input_name(const DeviceGuid& guid, int input, char* out, int capacity);
int input_device_input_active(const DeviceGuid& guid, int input);
