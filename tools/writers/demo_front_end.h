// The demo data of the front end's menus: the shared layouts (menu header
// bands, option list, strength chart), the language layout bundles (screen
// frames, main-menu items), the menu text bank in five languages and the
// guide texts of the help bar.
#pragma once

#include <cstdint>
#include <vector>

#include "ui2d/layouts.h"
#include "writers/demo_manifest.h"
#include "writers/text_bank_writer.h"
#include "writers/texture_pack_writer.h"

namespace writers {

inline constexpr int kMenuBundleEntries = 16;
inline constexpr int kKitSelectBundleEntry = 6;
inline constexpr int kOptionListBundleEntry = 2;
inline constexpr int kViewOptionsBundleEntry = 4;
inline constexpr int kMusicBundleEntry = 9;
inline constexpr int kPadConfigBundleEntry = 3;
inline constexpr int kDisplayBundleEntry = 5;
inline constexpr int kSoundBundleEntry = 13;
inline constexpr int kDeviceSlotsBundleEntry = 14;
inline constexpr int kButtonConfigBundleEntry = 15;

LayoutData demo_menu_header_layout_data();     // 0x1001e
LayoutData demo_menu_band_layout_data();       // 0x1001b
LayoutData demo_screen_frames_layout_data();   // bundle entry 1
LayoutData demo_main_menu_layout_data();       // bundle entry 12
LayoutData demo_kit_select_layout_data();      // bundle entry 6
LayoutData demo_option_list_layout_data();     // bundle entry 2
LayoutData demo_view_options_layout_data();    // bundle entry 4
LayoutData demo_music_layout_data();           // bundle entry 9
LayoutData demo_pad_config_layout_data();      // bundle entry 3
LayoutData demo_device_slots_layout_data();    // bundle entry 14
LayoutData demo_button_config_layout_data();   // bundle entry 15
LayoutData demo_display_layout_data();         // bundle entry 5
LayoutData demo_sound_layout_data();           // bundle entry 13
std::vector<std::uint8_t> demo_menu_header_layout(const DemoContext&);
std::vector<std::uint8_t> demo_menu_band_layout(const DemoContext&);
std::vector<std::uint8_t> demo_menu_spare_layout(const DemoContext&);
// The view options' own layout file, used outside the front end (the pause
// menu's options).
std::vector<std::uint8_t> demo_view_options_layout(const DemoContext&);
// The distance from the chart's centre to the end of each axis.
inline constexpr float kStrengthChartRadius = 40.0f;
LayoutData demo_strength_chart_layout_data();
std::vector<std::uint8_t> demo_strength_chart_layout(const DemoContext&);
std::vector<std::uint8_t> demo_menu_bundle(const DemoContext&);
// The menu texture pack (language text key 237).
std::vector<std::uint8_t> demo_menu_texture_pack(const DemoContext&);
// The team-select grid's page icons (textures 20083..20095 and 20238), in
// the menu pack and in the reselection's pack.
std::vector<PackImageSpec> team_page_icon_pictures();
// The main menu's overlay: four badges (textures 20229 to 20232) drawn by
// sets 1 to 4 of the screen frames' layout, in the strip right of the
// menu's panel (console units).
inline constexpr int kMenuOverlayBadges = 4;
inline constexpr std::uint32_t kMenuOverlayFirstTexture = 20229;
inline constexpr float kMenuOverlayX = 226.0f, kMenuOverlayTop = -150.0f, kMenuOverlayPitch = 36.0f,
                       kMenuOverlaySize = 28.0f;
inline constexpr std::int16_t kMenuOverlayDepth = 4000;
std::vector<std::uint8_t> demo_menu_overlay_pack(const DemoContext&);
// Text bank 19 of the language archive being written.
std::vector<std::uint8_t> demo_text_bank_19(const DemoContext&);
// Text bank 17: the controller options' texts, loaded by the pause menu's
// controller options.
std::vector<std::uint8_t> demo_text_bank_17(const DemoContext&);
// The single layout files and texture packs of the option screens opened
// from the pause menu (0x102C5, 0x102D3, 0x102D4, 0x102C7; text keys 233
// and 239).
std::vector<std::uint8_t> demo_paused_pad_config_layout(const DemoContext&);
std::vector<std::uint8_t> demo_paused_button_config_layout(const DemoContext&);
std::vector<std::uint8_t> demo_paused_device_slots_layout(const DemoContext&);
std::vector<std::uint8_t> demo_paused_sound_layout(const DemoContext&);
std::vector<std::uint8_t> demo_paused_options_pack(const DemoContext&);
std::vector<std::uint8_t> demo_paused_sound_pack(const DemoContext&);
// The guide texts of table 108 (button hints), added to the system texts.
void add_guide_texts(TextTableSpec& table108, const DemoContext& context);

}  // namespace writers
