// Shared by the input back ends (SDL and scripted): the keyboard's device
// instance, the acquisition and read rules and the hand-over of found
// devices to an enumeration callback.
#pragma once

#include <vector>

#include "platform/input.h"

namespace plat {

// The system keyboard as the device lists report it.
inline DeviceInstance keyboard_instance() {
  DeviceInstance k;
  k.instance_guid = GUID_SysKeyboard;
  k.instance_name = k.product_name = L"Keyboard";
  return k;
}

// Acquire as every device answers it: a detached device is lost, one that
// may not read now yields to the other application, and a second Acquire
// reports S_FALSE.
inline HResult acquire_device(bool attached, bool may_read, bool& acquired) {
  if (!attached) return DIERR_INPUTLOST;
  if (!may_read) return DIERR_OTHERAPPHASPRIO;
  if (acquired) return S_FALSE;
  acquired = true;
  return DI_OK;
}

// The checks before a state read: an acquired device that has been detached
// or may not read now loses its acquisition.
inline HResult check_read(bool attached, bool may_read, bool& acquired) {
  if (!acquired) return DIERR_NOTACQUIRED;
  if (!attached || !may_read) {
    acquired = false;
    return DIERR_INPUTLOST;
  }
  return DI_OK;
}

// Hands the found devices to the callback in order until it stops.
inline HResult report_devices(const std::vector<DeviceInstance>& found, const EnumDevicesCallback& callback) {
  for (const DeviceInstance& d : found)
    if (callback(d) == DIENUM_STOP) break;
  return DI_OK;
}

}  // namespace plat
