#include "frontend/controller_config.h"

PadConfigTable g_pad_configs;
ControllerSlotTable g_controller_slots;

PadConfig* pad_config(int controller) {
  return controller >= 0 && controller < 8 ? &g_pad_configs.configs[controller] : nullptr;
}
