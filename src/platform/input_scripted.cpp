/*
 * Answers DirectInput calls out of a ScriptedInput, so that a test decides what is plugged in,
 * pressed and focused. ScriptedInput::create hands out a ScriptedDirectInput, which lists the
 * devices and opens a ScriptedDevice for a guid. Both keep a reference to that one ScriptedInput
 * and read it at each call, so a change the test makes shows at the next call. The ScriptedInput
 * therefore has to outlive them; they are freed by their own Release.
 */
#include "platform/input_scripted.h"

#include <cstring>

#include "platform/input_impl.h"

namespace plat {

namespace {

class ScriptedDevice final : public DirectInputDevice8 {
 public:
  ScriptedDevice(ScriptedInput& owner, const Guid& guid) : owner_(owner), guid_(guid) {}
  HResult SetDataFormat(DataFormat) override { return DI_OK; }
  HResult SetCooperativeLevel(WindowHandle, std::uint32_t flags) override {
    foreground_ = (flags & DISCL_FOREGROUND) != 0;
    return DI_OK;
  }
  HResult GetDeviceInfo(DeviceInstance* out) override {
    if (!out) return DIERR_GENERIC;
    out->instance_guid = guid_;
    // Looked up by guid at each use instead of keeping a pointer: adding or removing a controller
    // can move the vector's elements.
    ScriptedController* c = owner_.controller(guid_);
    out->instance_name = out->product_name = c ? c->name : L"Keyboard";
    return DI_OK;
  }
  HResult EnumObjects(const EnumObjectsCallback& callback) override {
    if (is_keyboard()) {
      // The offset k is also the key's index in the 256 bytes GetDeviceState copies.
      for (int k = 1; k < 256; ++k) {
        DeviceObjectInstance o{ObjectType::GUID_Key, static_cast<std::uint32_t>(k), L"Key " + std::to_wstring(k)};
        if (callback(o) == DIENUM_STOP) break;
      }
      return DI_OK;
    }
    ScriptedController* c = owner_.controller(guid_);
    if (!c) return DIERR_INPUTLOST;
    for (const DeviceObjectInstance& o : c->objects)
      if (callback(o) == DIENUM_STOP) break;
    return DI_OK;
  }
  HResult Acquire() override { return acquire_device(attached(), may_read(), acquired_); }
  HResult Unacquire() override {
    acquired_ = false;
    return DI_OK;
  }
  // A detached device is reported here but keeps acquired_; the next GetDeviceState clears it
  // through check_read.
  HResult Poll() override {
    if (!attached()) return DIERR_INPUTLOST;
    return acquired_ ? DI_OK : DIERR_NOTACQUIRED;
  }
  HResult GetDeviceState(std::uint32_t size, void* data) override {
    if (!data) return DIERR_GENERIC;
    HResult hr = check_read(attached(), may_read(), acquired_);
    if (!di_succeeded(hr)) return hr;
    if (is_keyboard()) {
      if (size != 256) return DIERR_GENERIC;
      std::memcpy(data, owner_.keys, 256);
      return DI_OK;
    }
    if (size != sizeof(DIJOYSTATE2)) return DIERR_GENERIC;
    // The lookup cannot give null here: check_read has just passed, and attached() needs the
    // controller to exist.
    std::memcpy(data, &owner_.controller(guid_)->state, sizeof(DIJOYSTATE2));
    return DI_OK;
  }
  // There is no reference count, so the first Release destroys the device.
  void Release() override { delete this; }

 private:
  bool is_keyboard() const { return guid_ == GUID_SysKeyboard; }
  bool attached() const {
    if (is_keyboard()) return owner_.keyboard_attached;
    ScriptedController* c = owner_.controller(guid_);
    return c && c->attached;
  }
  // Focus matters only after SetCooperativeLevel was given DISCL_FOREGROUND; a device starts out
  // readable without it.
  bool may_read() const { return !foreground_ || owner_.focus; }
  ScriptedInput& owner_;
  Guid guid_;
  bool foreground_ = false;
  bool acquired_ = false;
};

class ScriptedDirectInput final : public DirectInput8 {
 public:
  explicit ScriptedDirectInput(ScriptedInput& owner) : owner_(owner) {}
  HResult EnumDevices(DeviceClass device_class, const EnumDevicesCallback& callback, std::uint32_t) override {
    if (device_class == DI8DEVCLASS_KEYBOARD) {
      if (owner_.keyboard_attached) callback(keyboard_instance());
      return DI_OK;
    }
    // Copies are collected before the first callback, so a callback may add or remove controllers
    // without upsetting this loop.
    std::vector<DeviceInstance> found;
    for (const ScriptedController& c : owner_.controllers) {
      if (!c.attached) continue;
      DeviceInstance d;
      d.instance_guid = c.guid;
      d.instance_name = d.product_name = c.name;
      found.push_back(d);
    }
    return report_devices(found, callback);
  }
  HResult CreateDevice(const Guid& guid, DirectInputDevice8** out) override {
    if (!out) return DIERR_GENERIC;
    *out = nullptr;
    // A detached keyboard is refused, but a detached controller still opens and answers
    // DIERR_INPUTLOST at Acquire. For controllers an unknown guid or fail_open is what refuses.
    if (guid == GUID_SysKeyboard ? !owner_.keyboard_attached
                                 : (!owner_.controller(guid) || owner_.controller(guid)->fail_open))
      return DIERR_DEVICENOTREG;
    *out = new ScriptedDevice(owner_, guid);
    return DI_OK;
  }
  void Release() override { delete this; }

 private:
  ScriptedInput& owner_;
};

}  // namespace

ScriptedInput::ScriptedInput() {
  mouse.window_active = true;
  mouse.window_under_cursor = true;
}

ScriptedInput::~ScriptedInput() = default;

HResult ScriptedInput::create(DirectInput8** out) {
  if (!out) return DIERR_GENERIC;
  *out = nullptr;
  // The caller's pointer is already null when the scripted failure is returned.
  if (create_fails) return DIERR_GENERIC;
  *out = new ScriptedDirectInput(*this);
  return DI_OK;
}

ScriptedController& ScriptedInput::add_controller(const Guid& guid, int axes_mask, int buttons, int hats,
                                                  int sliders) {
  ScriptedController c;
  c.guid = guid;
  static constexpr ObjectType kAxes[] = {ObjectType::GUID_XAxis,  ObjectType::GUID_YAxis,  ObjectType::GUID_ZAxis,
                                         ObjectType::GUID_RxAxis, ObjectType::GUID_RyAxis, ObjectType::GUID_RzAxis};
  static constexpr const wchar_t* kAxisNames[] = {L"X", L"Y", L"Z", L"Rx", L"Ry", L"Rz"};
  // Offsets follow the DIJOYSTATE2 layout: axes from 0, sliders from 24, hats from 32, buttons
  // from 48. With axes_mask 0x21 the objects are X at 0 and Rz at 20. Two sliders and four hats
  // are the most that fit before the next group begins.
  for (int a = 0; a < 6; ++a)
    if (axes_mask & (1 << a)) c.objects.push_back({kAxes[a], static_cast<std::uint32_t>(4 * a), kAxisNames[a]});
  for (int b = 0; b < buttons; ++b)
    c.objects.push_back({ObjectType::GUID_Button, static_cast<std::uint32_t>(48 + b), L"B" + std::to_wstring(b)});
  for (int s = 0; s < sliders; ++s)
    c.objects.push_back({ObjectType::GUID_Slider, static_cast<std::uint32_t>(24 + 4 * s), L"S" + std::to_wstring(s)});
  for (int h = 0; h < hats; ++h)
    c.objects.push_back({ObjectType::GUID_POV, static_cast<std::uint32_t>(32 + 4 * h), L"H" + std::to_wstring(h)});
  c.state.lX = c.state.lY = c.state.lZ = c.state.lRx = c.state.lRy = c.state.lRz = 32768;
  c.state.rglSlider[0] = c.state.rglSlider[1] = 32768;
  for (std::uint32_t& p : c.state.rgdwPOV) p = kPovCentred;
  controllers.push_back(c);
  // The reference points into the vector, so it holds only until a controller is added or removed.
  return controllers.back();
}

ScriptedController* ScriptedInput::controller(const Guid& guid) {
  for (ScriptedController& c : controllers)
    if (c.guid == guid) return &c;
  return nullptr;
}

void ScriptedInput::remove_controller(const Guid& guid) {
  for (auto it = controllers.begin(); it != controllers.end(); ++it)
    if (it->guid == guid) {
      // The erase invalidates the iterator, so the loop must end here. Devices still open on this
      // guid then find no controller and report a lost input.
      controllers.erase(it);
      return;
    }
}

void ScriptedInput::release_all_keys() { std::memset(keys, 0, sizeof keys); }

}  // namespace plat
