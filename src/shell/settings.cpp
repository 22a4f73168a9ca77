/*
 * Keeps the display settings in one process-wide record and finds the folder the game is installed
 * in. main_state_step calls load_settings before it reads the record, takes a copy with
 * get_settings, and passes the values back through the setters once the systems are up.
 */
#include "shell/settings.h"

#include "platform/system.h"

namespace {
PcSettings g_settings;
}  // namespace

void load_settings() { g_settings = PcSettings{}; }
void get_settings(PcSettings* out) {
  if (out) *out = g_settings;
}

const std::string& install_folder() {
  static std::string folder;
  if (folder.empty()) {
    if (auto dir = plat::registry_read("installdir")) {
      folder = *dir;
    } else {
      std::string exe = plat::executable_path();
      // Keeps the slash: "/games/kick/run" gives "/games/kick/", and a path without a slash gives
      // "./". The static keeps the result for later calls.
      size_t slash = exe.rfind('/');
      folder = slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
    }
  }
  return folder;
}

void set_current_folder(const std::string& path) {
  std::string p = path;
  if (!p.empty() && (p.back() == '\\' || p.back() == '/')) p.pop_back();
  plat::set_current_directory(p);
}

int installation_present() { return plat::registry_read("installdir").has_value() ? 1 : 0; }

// Returns 0 for a CD-ROM or RAM disk and 1 for other drive types.
int not_on_removable_drive() {
  plat::DriveType t = plat::drive_type(plat::executable_path());
  return (t == plat::DriveType::CdRom || t == plat::DriveType::RamDisk) ? 0 : 1;
}

void build_display_mode_list() {}
int set_resolution(int width, int height) {
  g_settings.screen_width = static_cast<std::uint16_t>(width);
  g_settings.screen_height = static_cast<std::uint16_t>(height);
  return 1;
}
void set_effect_quality(int quality) { g_settings.effect_quality = static_cast<std::uint8_t>(quality); }
int get_effect_quality() { return g_settings.effect_quality; }
void set_brightness(int level) { g_settings.brightness = static_cast<std::uint8_t>(level); }
int get_brightness() { return g_settings.brightness; }
