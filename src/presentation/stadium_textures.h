// The stadium's textures and screens: the crowd's palettes in the teams'
// colours, the crowd section pictures, the four-picture cycle, the screen
// sequencer with its transitions, the sky palette that follows the camera,
// and the textures shaded or tinted by the environment record.
#pragma once

#include <cstdint>
#include <vector>

constexpr std::uint32_t kTexShaded = 10000;
constexpr std::uint32_t kTexBoardAlphaA = 10006, kTexBoardAlphaB = 10007;
constexpr std::uint32_t kTexSkyFill = 10008;
constexpr std::uint32_t kTexSky = 10020;
constexpr std::uint32_t kTexCycleFirst = 10056, kTexCycle = 10059;
constexpr std::uint32_t kTexTintSourceB = 10062, kTexTintSourceA = 10063;
constexpr std::uint32_t kTexCornerFlag = 10064;
constexpr std::uint32_t kTexScreen = 10065, kTexScreen2 = 10066;
constexpr std::uint32_t kTexCrowdSection = 10100;
constexpr std::uint32_t kTexCrowdFrame = 10500;
constexpr std::uint32_t kTexColourBlocks = 10533, kTexNeutralBlocks = 10534, kTexCrowdUpper = 10535;
constexpr std::uint32_t kTexCrowdPalette = 10536;
constexpr std::uint32_t kTexTinted = 10900;
constexpr std::uint32_t kTexFlagPalette = 11011;

// Texture cycle.
void tex_cycle_setup();
void fx_set_texture_cycle(int on);
void tex_cycle_step();
int tex_cycle_picture();

// Screen pictures: the picture shown under 10065 (its palette kept as it
// was bound and written back when it leaves) and the copy kept of 10066's.
struct ImageBuffer;
void screen_save_palette(ImageBuffer* image);
void screen_picture_setup();
void screen_set_picture(ImageBuffer* image);
void screen_restore_picture();
void screen_picture_teardown();
void screen2_save();
void screen2_restore();

// Screen sequencer. Lifetime: from screen_reset (stadium set-up) on.
struct ScreenSequencer {
  std::uint8_t requested = 0, current = 0;
  std::uint8_t step = 0;
  std::uint8_t index = 0;
  std::uint16_t timer = 0, duration = 0;
  std::uint8_t cell = 0;
  float u = 0.0f, v = 0.0f;
  std::uint16_t hold = 0;
};
extern ScreenSequencer g_screen_sequencer;
struct ScreenEntry {
  std::uint16_t duration;
  std::uint8_t cell;
};
// The built-in sequence of a mode (empty for modes without one).
const std::vector<ScreenEntry>& screen_sequence(int mode);
void set_env_mode(int m);
void screen_set_hold(int v);
void screen_reset();
void screen_step();
// The transform the stadium screens get this frame (u, v offsets and
// scales); false when it is not updated (no screen, or held).
bool screen_transform(float* u_offset, float* v_offset, float* u_scale, float* v_scale);
void screen_draw_offsets();

// Crowd sections.
void crowd_sections_setup();
void crowd_section_value(int position, int v);
void crowd_sections_step();

// Crowd palettes, built on 256-entry RGBA palettes (logical order).
using Palette = std::uint8_t[256][4];
void crowd_palette_build_into(Palette& target, const Palette& colour_blocks, const Palette& neutral_blocks,
                              const Palette& upper, int neutral_share, int position, int c1, int c2);
void crowd_palette_build(int neutral_share, int position, int c1, int c2);
void crowd_palettes_setup();
void flag_palette_build();

// Environment-shaded textures.
void shade_texture_10000();
void scale_board_alpha();
void fill_texture_10008(const std::uint8_t colour[4]);
void tint_images_setup();
void tint_images_free();

// Sky palette.
struct SkyPalette {
  std::uint8_t copy[16][4] = {};
  bool has_copy = false;
  std::uint8_t base = 0, range = 0;
  float last[2] = {0.4f, 0.4f};
  bool refreshed = false;
};
extern SkyPalette g_sky_palette;
void sky_palette_setup();
// The 16 sky alphas for the view components a and b from the kept copy.
void sky_palette_alphas(float a, float b, std::uint8_t out[16]);
void sky_palette_apply(float a, float b);
void sky_palette_refresh();
void sky_palette_rearm();
void sky_palette_reset();
void sky_palette_free();
