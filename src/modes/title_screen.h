// Start-up pictures, the title screen and the dimming overlay.
//
// Mode 2 shows two full-screen picture groups behind a fading cover while the
// boot data finishes loading; mode 3 shows the title picture with a blinking
// caption in the text language and waits for a button on controller 0. The
// dimming overlay is the dark veil the score display raises over the match.
#pragma once

#include <cstdint>

#include "filesys/load_queue.h"

inline constexpr int kTitleModule = 9;
inline constexpr int kStartupPictureKey = 244;
inline constexpr int kTitlePictureKey = 245;
inline constexpr std::uint32_t kTitleTexture = 20367;
inline constexpr std::uint32_t kStartupTextureA = 20206;
inline constexpr std::uint32_t kStartupTextureB = 20207;
inline constexpr std::uint32_t kStartupTextureC = 20208;
inline constexpr std::uint32_t kTitleConfirmSound = 0x84028400;
// Direction bits of a pad word; they never leave the title.
inline constexpr std::uint32_t kPadDirectionBits = 0xf0;
inline constexpr std::uint32_t kPadSkipButton = 0x4000;

void open_startup_pictures();
// One frame; 1 when finished.
int step_startup_pictures();
void close_startup_pictures();

int title_module_ready();
void release_title_module();
void open_title();
// One frame; 1 when finished.
int step_title();
// 1 after a press left the title.
int title_result();

void create_dimming_overlay(int variant);
void create_dimming_overlay_0();
void create_dimming_overlay_1();
void set_dimming_overlay_mode(int mode);
void update_dimming_overlay();
void destroy_dimming_overlay();
// The alpha the overlay shows now (0 while hidden).
int dimming_overlay_alpha();

void set_button_glyph_style(int style);
int button_glyph_style();

// Lifetime: the title and start-up records live while their screens run;
// reset_title_screen for tests.
void reset_title_screen();
