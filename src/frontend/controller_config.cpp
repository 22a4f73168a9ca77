/*
 * Keeps the working pad configurations, hands out pointers into them and fills in default records.
 */
#include "frontend/controller_config.h"

#include <cstring>

PadConfigTable g_pad_configs;

PadConfig* controller_options(int controller) {
  return controller >= 0 && controller < 8 ? &g_pad_configs.configs[controller] : nullptr;
}

void default_pad_config(std::uint8_t* record) {
  static constexpr std::uint8_t kButtonMap[16] = {8, 9, 10, 11, 12, 13, 14, 15, 8, 9, 10, 11, 16, 17, 18, 19};
  if (!record) return;
  std::memset(record, 0, 36);
  // Set after the clear, which would wipe it; bytes 31 to 35 stay zero.
  record[0] = 1;
  std::memcpy(record + kPadConfigAssignmentOffset, kButtonMap, sizeof kButtonMap);
}

void reset_pad_config_table() {
  g_pad_configs = PadConfigTable{};
}
