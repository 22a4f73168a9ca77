// PC settings ("settings.dat"), installation values and display options.
#pragma once

#include <cstdint>
#include <string>

// The initialisers are the settings in force after load_settings. main_state_step goes full screen
// when fullscreen is not 0, and render_frame turns dithering on when effect_quality is not 0;
// brightness is only stored and returned in settings.cpp.
struct PcSettings {
  std::uint16_t version = 2;
  std::uint16_t checksum = 0;
  std::uint16_t screen_width = 800;
  std::uint16_t screen_height = 600;
  std::uint8_t fullscreen = 1;
  std::uint8_t brightness = 8;
  std::uint8_t effect_quality = 1;
};

void load_settings();
void get_settings(PcSettings* out);

const std::string& install_folder();
void set_current_folder(const std::string& path);
int installation_present();
int not_on_removable_drive();

void build_display_mode_list();
int set_resolution(int width, int height);
void set_effect_quality(int quality);
int get_effect_quality();
void set_brightness(int level);
int get_brightness();
