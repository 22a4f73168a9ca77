// PC settings ("settings.dat"), installation values, languages and display
// options, and the device slots that assign input devices to controllers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 16-byte device instance GUID, in its stored byte order.
struct DeviceGuid {
  std::array<std::uint8_t, 16> bytes{};
  bool is_zero() const;
  friend bool operator==(const DeviceGuid&, const DeviceGuid&) = default;
};
// GUID_SysKeyboard in stored byte order.
extern const DeviceGuid kSysKeyboardGuid;

inline constexpr int kButtonMapSize = 24;
using ButtonMap = std::array<std::uint8_t, kButtonMapSize>;
inline constexpr std::uint8_t kUnmapped = 0xff;
inline constexpr std::uint8_t kNoController = 0xff;
inline constexpr int kControllerCount = 8;
inline constexpr int kDeviceSlotCount = 16;

struct InputDeviceSlot {
  std::uint8_t controller = kNoController;  // 0..7; any value >= 8 is none
  DeviceGuid guid;
  ButtonMap map{};
};

// The record of "settings.dat". Stored field by field (see the .cpp).
struct PcSettings {
  std::uint16_t version = 2;
  std::uint16_t checksum = 0;
  std::uint16_t screen_width = 800;
  std::uint16_t screen_height = 600;
  std::uint8_t fullscreen = 1;
  std::uint8_t brightness = 8;
  std::uint8_t effect_quality = 1;
  std::uint8_t reserved0 = 0;
  std::array<InputDeviceSlot, kDeviceSlotCount> slots{};
  std::uint32_t reserved1 = 1;
  std::uint32_t reserved2 = 1;
  std::uint32_t reserved3 = 5739;
};

inline constexpr std::size_t kSettingsFileSize = 728;
using SettingsBytes = std::array<std::uint8_t, kSettingsFileSize>;
void encode_settings(const PcSettings& s, SettingsBytes* out);
void decode_settings(const SettingsBytes& in, PcSettings* out);
extern const ButtonMap kKeyboardDefaultMap;
extern const ButtonMap kControllerDefaultMap;

// Settings record.
void get_settings(PcSettings* out);
void set_settings(const PcSettings& in);
void default_settings();
void load_settings();
void save_settings();
std::uint16_t settings_checksum();
// Full path of the settings file.
std::string settings_path();

// Device slots.
void slot_device_guid(int controller, DeviceGuid* out);
int controller_of_device(const DeviceGuid& guid);
void device_button_map(const DeviceGuid& guid, ButtonMap* out);
void set_device_button_map(const DeviceGuid& guid, const ButtonMap& map);
void reset_device_button_map(const DeviceGuid& guid);
void assign_controller(const DeviceGuid& guid, int controller);
void register_device(const DeviceGuid& guid);

// Installation and folders.
const std::string& install_folder();
void set_current_folder(const std::string& path);
int installation_present();
int not_on_removable_drive();
const std::string& user_folder();
int create_folders(const std::string& path);

// Languages (indices 0 English, 1 French, 2 German, 3 Italian, 4 Spanish).
inline constexpr int kNoLanguage = 9;
int language_installed(int index);
int count_installed_languages();
int choose_language();
// Index for a Windows language identifier's primary language.
int language_of_locale(std::uint32_t language_id);

// Display options.
void build_display_mode_list();
// The list step of build_display_mode_list on given modes (desktop modes,
// then the adapter's); 640x480 stands in when nothing qualifies.
struct DisplayModeCandidate {
  int width;
  int height;
  bool accepted_format;
};
void build_display_mode_list_from(const std::vector<std::pair<int, int>>& desktop,
                                  const std::vector<DisplayModeCandidate>& adapter);
// The pair set_resolution uses for a request.
std::pair<int, int> choose_resolution(int width, int height);
const std::vector<std::pair<int, int>>& display_mode_list();
int display_mode_listed(int width, int height);
int set_resolution(int width, int height);
std::pair<float, float> settings_resolution();
int window_is_fullscreen();
void set_fullscreen_setting(int value);
void set_brightness(int level);
int get_brightness();
int get_effect_quality();
void set_effect_quality(int quality);
void apply_effect_quality(int quality);

// Test support: forget the cached folders, the mode list and the rotating
// device index, and load the defaults.
void reset_settings_state();
