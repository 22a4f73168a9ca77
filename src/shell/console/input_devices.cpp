/*
 * Opens attached keyboards and game controllers through DirectInput and reduces each to numbered
 * inputs with names and values. The single InputDeviceManager owns the DirectInput interface and a
 * map from GUID to open device; create must succeed before refresh can find anything, and poll_all
 * then reads the open devices. For a controller, describe_inputs fixes the numbering at opening
 * and poll fills the values by the same layout. The free functions at the end serve callers by
 * GUID, or by index into g_device_list, which enumerate_input_devices renews.
 */
#include "shell/console/input_devices.h"

#include <algorithm>
#include <cstring>

DeviceListState g_device_list;

namespace {

// Lock and special keys that never reach the game.
constexpr std::uint8_t kIgnoredKeys[] = {58, 69, 70, 148, 112, 221, 222, 223, 227,
                                         229, 230, 231, 232, 233, 234, 235, 236, 237};
constexpr int kMaxButtons = 128;
constexpr int kMaxPovs = 4;
constexpr int kMaxSliders = 2;
constexpr int kFirstButtonEntry = 4;
constexpr int kLastHatStart = 28;
constexpr float kDefaultZone = 0.5f;
constexpr std::uint32_t kPovCentredLimit = 36000;

enum AxisFlag { kX = 1, kY = 2, kZ = 4, kRx = 8, kRy = 0x10, kRz = 0x20 };

int axis_flag(plat::ObjectType t) {
  switch (t) {
    case plat::ObjectType::GUID_XAxis: return kX;
    case plat::ObjectType::GUID_YAxis: return kY;
    case plat::ObjectType::GUID_ZAxis: return kZ;
    case plat::ObjectType::GUID_RxAxis: return kRx;
    case plat::ObjectType::GUID_RyAxis: return kRy;
    case plat::ObjectType::GUID_RzAxis: return kRz;
    default: return 0;
  }
}

// Acquire returns S_FALSE when the device was already acquired, which is as good as success here.
bool acquire_ok(plat::HResult hr) { return hr == plat::DI_OK || hr == plat::S_FALSE; }

// Wide text to the caller's single-byte buffer: ASCII kept, others '?'.
void narrow_into(const std::wstring& text, char* out, int capacity) {
  if (!out || capacity <= 0) return;
  int n = 0;
  for (wchar_t c : text) {
    // One place is kept for the terminator: a capacity of 8 holds at most 7 characters.
    if (n >= capacity - 1) break;
    out[n++] = (c >= 0 && c < 128) ? static_cast<char>(c) : '?';
  }
  out[n] = '\0';
}

}  // namespace

// ---- DirectInputDevice ----

DirectInputDevice::~DirectInputDevice() {
  if (device_) {
    if (acquired_) device_->Unacquire();
    device_->Release();
    device_ = nullptr;
  }
}

bool DirectInputDevice::device_name(std::wstring& out) const {
  out = instance_.instance_name;
  return true;
}

bool DirectInputDevice::open(plat::DirectInput8* di, const DeviceGuid& guid, plat::WindowHandle window,
                             bool foreground) {
  if (!di) return false;
  plat::DirectInputDevice8* dev = nullptr;
  if (!plat::di_succeeded(di->CreateDevice(to_plat_guid(guid), &dev)) || !dev) return false;
  std::uint32_t level = plat::DISCL_NONEXCLUSIVE | (foreground ? plat::DISCL_FOREGROUND : plat::DISCL_BACKGROUND);
  instance_ = plat::DeviceInstance{};
  instance_.size = sizeof(plat::DeviceInstance);
  if (!plat::di_succeeded(dev->SetDataFormat(format_)) || !plat::di_succeeded(dev->SetCooperativeLevel(window, level)) ||
      !plat::di_succeeded(dev->GetDeviceInfo(&instance_))) {
    dev->Release();
    return false;
  }
  // device_ is stored only after the setup calls have succeeded, and before describe_inputs, which
  // gives up at once without it.
  device_ = dev;
  guid_ = guid;
  describe_inputs();
  return true;
}

bool DirectInputDevice::ensure_acquired() {
  if (!acquired_ && device_) acquired_ = acquire_ok(device_->Acquire());
  return acquired_;
}

// ---- KeyboardDevice ----

KeyboardDevice::KeyboardDevice() : DirectInputDevice(plat::DataFormat::c_dfDIKeyboard) {
  // Keys the device does not report keep this name.
  for (std::wstring& n : names_) n = L"?";
}

bool KeyboardDevice::input_name(int index, std::wstring& out) const {
  if (index < 0 || index >= 256) return false;
  out = names_[index];
  return true;
}

bool KeyboardDevice::describe_inputs() {
  if (!device_) return false;
  int highest = -1;
  plat::HResult hr = device_->EnumObjects([&](const plat::DeviceObjectInstance& o) {
    if (o.type == plat::ObjectType::GUID_Key && o.offset < 256) {
      names_[o.offset] = o.name;
      highest = std::max(highest, static_cast<int>(o.offset));
    }
    return plat::DIENUM_CONTINUE;
  });
  // One past the highest key offset, not the number of keys: with keys at 1 and 200 only, it is
  // 201.
  key_count_ = highest + 1;
  return plat::di_succeeded(hr);
}

void KeyboardDevice::poll() {
  if (device_ && ensure_acquired()) {
    if (plat::di_succeeded(device_->GetDeviceState(sizeof keys_, keys_))) {
      for (std::uint8_t k : kIgnoredKeys) keys_[k] = 0;
    } else {
      // A failed read drops the acquired state, so the test below zeroes the keys and none stays
      // held down; the next poll tries to acquire again.
      acquired_ = false;
    }
  }
  if (!acquired_) std::memset(keys_, 0, sizeof keys_);
}

// ---- GameControllerDevice ----

GameControllerDevice::GameControllerDevice() : DirectInputDevice(plat::DataFormat::c_dfDIJoystick2) {
  for (float& z : zones_) z = kDefaultZone;
}

bool GameControllerDevice::input_name(int index, std::wstring& out) const {
  if (index < 0 || index >= kControllerInputs) return false;
  out = names_[index];
  return true;
}

void GameControllerDevice::set_input_zone(int k, float zone) {
  // A zone outside 0 to 1 is ignored and the old one stays. Zero switches an axis entry off,
  // because axis_entries skips an empty zone; 1 makes it respond from the centre onward.
  if (k >= 0 && k < kControllerInputs && zone >= 0.0f && zone <= 1.0f) zones_[k] = zone;
}

bool GameControllerDevice::describe_inputs() {
  axis_flags_ = button_count_ = pov_count_ = slider_count_ = input_count_ = 0;
  if (!device_) return false;
  // The first pass only counts, because where the sliders and hats start depends on the number of
  // buttons and further axes. The second pass can then place each name.
  plat::HResult hr = device_->EnumObjects([&](const plat::DeviceObjectInstance& o) {
    axis_flags_ |= axis_flag(o.type);
    if (o.type == plat::ObjectType::GUID_Button && button_count_ < kMaxButtons) ++button_count_;
    if (o.type == plat::ObjectType::GUID_POV && pov_count_ < kMaxPovs) ++pov_count_;
    if (o.type == plat::ObjectType::GUID_Slider && slider_count_ < kMaxSliders) ++slider_count_;
    return plat::DIENUM_CONTINUE;
  });
  if (!plat::di_succeeded(hr)) return false;

  // First entry of each further axis, of the sliders and of the hats.
  int next = kFirstButtonEntry + button_count_;
  // Y takes entries 0 and 1, X takes 2 and 3, and buttons start at 4. With 10 buttons, a Z axis,
  // one slider and one hat, the buttons fill 4 to 13, Z 14 and 15, the slider 16 and 17 and the
  // hat 18 to 21.
  int axis_entry[6] = {-1, -1, -1, -1, -1, -1};
  axis_entry[1] = 0;  // Y
  axis_entry[0] = 2;  // X
  for (int a = 2; a < 6; ++a)
    if (axis_flags_ & (1 << a)) {
      axis_entry[a] = next;
      next += 2;
    }
  int slider_base = next;
  int hat_base = slider_base + 2 * slider_count_;

  auto name = [&](int k, const std::wstring& text) {
    // Names past the end of the table are dropped, so on a device with many buttons the later
    // axes, sliders and hats can go unnamed.
    if (k >= 0 && k < kControllerInputs) names_[k] = text;
  };
  int button = 0, slider = 0, pov = 0;
  hr = device_->EnumObjects([&](const plat::DeviceObjectInstance& o) {
    int flag = axis_flag(o.type);
    if (flag) {
      int a = 0;
      while ((1 << a) != flag) ++a;
      name(axis_entry[a], o.name + L" -");
      name(axis_entry[a] + 1, o.name + L" +");
    } else if (o.type == plat::ObjectType::GUID_Button && button < button_count_) {
      name(kFirstButtonEntry + button++, o.name);
    } else if (o.type == plat::ObjectType::GUID_Slider && slider < slider_count_) {
      int k = slider_base + 2 * slider++;
      name(k, o.name + L" -");
      name(k + 1, o.name + L" +");
    } else if (o.type == plat::ObjectType::GUID_POV && pov < pov_count_) {
      int k = hat_base + 4 * pov++;
      name(k, o.name + L" N");
      name(k + 1, o.name + L" E");
      name(k + 2, o.name + L" S");
      name(k + 3, o.name + L" W");
    }
    return plat::DIENUM_CONTINUE;
  });
  int axes = 0;
  for (int a = 0; a < 6; ++a) axes += (axis_flags_ >> a) & 1;
  input_count_ = button_count_ + 4 * pov_count_ + 2 * slider_count_ + 2 * axes;
  return plat::di_succeeded(hr);
}

void GameControllerDevice::set_entry(int k, float value) {
  if (k < 0 || k >= kControllerInputs) return;
  values_[k] = std::min(value, 1.0f);
  active_mask_ |= 1u << k;
}

// first is below 32; the maximum-side entry may fall outside the table.
void GameControllerDevice::axis_entries(int first, std::int32_t v) {
  // The axis is split around 32768, and each side is scaled from 0 at the inner edge of its zone
  // to 1 at the end of travel. With a zone of 0.5, c is 16384, so 8192 gives 0.5 and 0 gives 1. On
  // the upper side e is 49151.5 and d is 16383.5, so 65535 gives 1.
  float fv = static_cast<float>(v);
  float c = zones_[first] * 32768.0f;
  if (fv < c && c != 0.0f) set_entry(first, (c - fv) / c);
  int second = first + 1;
  if (second >= kControllerInputs) return;
  float z = zones_[second];
  float e = (1.0f - z) * 32767.0f + 32768.0f;
  float d = z * 32767.0f;
  if (fv > e && d > 0.0f) set_entry(second, (fv - e) / d);
}

void GameControllerDevice::hat_entries(int first, std::uint32_t v) {
  // DirectInput reports a centred hat as -1, and some drivers report 65535; testing the low 16
  // bits catches both.
  if ((v & 0xFFFFu) > kPovCentredLimit) return;
  // Angles are hundredths of a degree clockwise from north. Neighbouring ranges share their
  // limits, so 4500 sets both N and E, while 9000 sets E alone. This test uses "or" because north
  // spans the wrap from 36000 to 0.
  if (v >= 31500 || v <= 4500) set_entry(first, 1.0f);
  if (v >= 4500 && v <= 13500) set_entry(first + 1, 1.0f);
  if (v >= 13500 && v <= 22500) set_entry(first + 2, 1.0f);
  if (v >= 22500 && v <= 31500) set_entry(first + 3, 1.0f);
}

void GameControllerDevice::poll() {
  if (!device_) return;
  if (!plat::di_succeeded(device_->Poll())) acquired_ = false;
  ensure_acquired();
  // Clearing comes before the acquisition test, so a device that cannot be acquired reads as all
  // zero instead of keeping its last input.
  std::fill(std::begin(values_), std::end(values_), 0.0f);
  active_mask_ = 0;
  if (!acquired_) {
    state_ = plat::DIJOYSTATE2{};
    return;
  }
  if (!plat::di_succeeded(device_->GetDeviceState(sizeof state_, &state_))) acquired_ = false;
  if (axis_flags_ & kY) axis_entries(0, state_.lY);
  if (axis_flags_ & kX) axis_entries(2, state_.lX);
  for (int i = 0; i < button_count_ && kFirstButtonEntry + i < kControllerInputs; ++i)
    if (state_.rgbButtons[i]) set_entry(kFirstButtonEntry + i, 1.0f);
  // From here the order must match describe_inputs: Z, Rx, Ry, Rz, then sliders, then hats. next
  // moves on even when an entry no longer fits, so later positions still agree with the names.
  int next = kFirstButtonEntry + button_count_;
  const std::int32_t further[4] = {state_.lZ, state_.lRx, state_.lRy, state_.lRz};
  for (int a = 0; a < 4; ++a)
    if (axis_flags_ & (kZ << a)) {
      if (next < kControllerInputs) axis_entries(next, further[a]);
      next += 2;
    }
  for (int s = 0; s < slider_count_; ++s) {
    if (next < kControllerInputs) axis_entries(next, state_.rglSlider[s]);
    next += 2;
  }
  for (int h = 0; h < pov_count_; ++h) {
    if (next < kLastHatStart) hat_entries(next, state_.rgdwPOV[h]);
    next += 4;
  }
}

// ---- InputDeviceManager ----

InputDeviceManager::~InputDeviceManager() { destroy(); }

void InputDeviceManager::destroy() {
  // Devices go before the DirectInput interface that created them.
  for (auto& [guid, device] : devices_) device->destroy();
  devices_.clear();
  found_.clear();
  if (di_) di_->Release();
  di_ = nullptr;
}

bool InputDeviceManager::create(plat::WindowHandle window, bool foreground) {
  destroy();
  window_ = window;
  foreground_ = foreground;
  if (!plat::di_succeeded(plat::DirectInput8Create(nullptr, 0x0800, &di_))) di_ = nullptr;
  if (!di_) return false;
  refresh();
  return true;
}

void InputDeviceManager::refresh() {
  if (!di_) return;
  found_.clear();
  auto collect = [&](const plat::DeviceInstance& d) {
    // The limit covers both enumerations below together: if keyboards alone fill the set, the
    // controller pass stops at its first device.
    if (found_.size() >= kMaxOpenDevices) return plat::DIENUM_STOP;
    found_.insert(from_plat_guid(d.instance_guid));
    return found_.size() < kMaxOpenDevices ? plat::DIENUM_CONTINUE : plat::DIENUM_STOP;
  };
  di_->EnumDevices(plat::DI8DEVCLASS_KEYBOARD, collect, plat::DIEDFL_ATTACHEDONLY);
  di_->EnumDevices(plat::DI8DEVCLASS_GAMECTRL, collect, plat::DIEDFL_ATTACHEDONLY);
  for (auto it = devices_.begin(); it != devices_.end();) {
    // Devices still attached stay open and keep their state and zones; only those that are gone
    // are closed.
    if (found_.count(it->first)) {
      ++it;
      continue;
    }
    it->second->destroy();
    it = devices_.erase(it);
  }
  for (const DeviceGuid& guid : found_) {
    if (devices_.count(guid)) continue;
    DirectInputDevice* device = guid == kSysKeyboardGuid ? static_cast<DirectInputDevice*>(new KeyboardDevice)
                                                              : new GameControllerDevice;
    // A device that fails to open is not stored, so the next refresh tries it again.
    if (device->open(di_, guid, window_, foreground_))
      devices_[guid] = device;
    else
      device->destroy();
  }
}

void InputDeviceManager::poll_all() {
  for (auto& [guid, device] : devices_) device->poll();
}

InputDevice* InputDeviceManager::find(const DeviceGuid& guid) const {
  auto it = devices_.find(guid);
  return it == devices_.end() ? nullptr : it->second;
}

InputDeviceManager& input_manager() {
  static InputDeviceManager manager;
  return manager;
}

void shutdown_input_devices() {
  input_manager().destroy();
  g_device_list = DeviceListState{};
}

bool create_input(plat::WindowHandle window, bool foreground) { return input_manager().create(window, foreground); }

int enumerate_input_devices(int port) {
  // This early exit also returns 1, so the result does not tell whether the list was renewed.
  if (port != 0 || g_device_list.reenumerate_countdown != 0) return 1;
  InputDeviceManager& m = input_manager();
  m.refresh();
  // Slot 0 is kept for the keyboard and controllers fill up from 1, so a keyboard and two
  // controllers give a count of 3.
  int count = 1;
  for (const auto& [guid, device] : m.devices()) {
    if (count >= kDeviceGuidListSize) break;
    if (device->device_kind() == kDeviceKindKeyboard)
      g_device_list.guids[0] = guid;
    else if (device->device_kind() == kDeviceKindController)
      g_device_list.guids[count++] = guid;
  }
  g_device_list.device_count = count;
  g_device_list.reenumerate_countdown = kReenumerateFrames;
  return 1;
}

int input_device_count() { return g_device_list.device_count; }

int input_device_guid(int index, DeviceGuid* out) {
  if (index < 0 || index >= g_device_list.device_count || !out) return 0;
  *out = g_device_list.guids[index];
  return 1;
}

int input_device_name(const DeviceGuid& guid, char* out, int capacity) {
  InputDevice* d = input_manager().find(guid);
  std::wstring name;
  // On failure the buffer is left as it was, unlike input_device_input_name, which writes a
  // question mark.
  if (!d || !d->device_name(name)) return 0;
  narrow_into(name, out, capacity);
  return 1;
}

int input_device_input_count(const DeviceGuid& guid) {
  InputDevice* d = input_manager().find(guid);
  return d && d->is_open() ? d->input_count() : 0;
}

int input_device_input_name(const DeviceGuid& guid, int input, char* out, int capacity) {
  InputDevice* d = input_manager().find(guid);
  std::wstring name;
  if (d && d->input_name(input, name)) {
    narrow_into(name, out, capacity);
    return 1;
  }
  narrow_into(L"?", out, capacity);
  return 0;
}

int input_device_input_active(const DeviceGuid& guid, int input) {
  InputDevice* d = input_manager().find(guid);
  // The value must be strictly above half; exactly 0.5 does not count as active, and neither does
  // an unknown device.
  return d && d->input_value(input) > 0.5f ? 1 : 0;
}
