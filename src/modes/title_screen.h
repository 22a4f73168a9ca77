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

inline constexpr int kStartupCoverStep = 4;

struct GameObject;
struct Sprite;
struct SpriteGroup;
struct StatePair;

// The start-up pictures' record: the cover, the shown picture group, the
// sequence step, the group index and its frame count, the cover's alpha.
struct StartupRecord {
  SpriteGroup* cover = nullptr;
  SpriteGroup* picture = nullptr;
  int step = 0;
  int group = 0;
  int frames = 0;
  int alpha = 0;
  int target = 0;
  int alpha_step = kStartupCoverStep;
  bool boot_done = false;
};

// The title's record: its logic step, the flash counter, the sprites and
// the caption, the pressed flag, the caption's alpha and its target.
struct TitleRecord {
  int step = 0;
  int blink = 0;
  SpriteGroup* sprites = nullptr;
  Sprite* caption = nullptr;
  int pressed = 0;
  int alpha = 0;
  int target = 0;
};

// The dimming overlay's record ("init_obj" and its sprites); mode 1 shows.
struct OverlayRecord {
  SpriteGroup* group = nullptr;
  StatePair* pair = nullptr;
  int alpha = 0;
  int target = 0;
  bool shown = false;
  int mode = 0;
  GameObject* object = nullptr;
};

// Lifetime: the start-up record lives in mode 2, the title record in mode 3,
// the overlay while the score display keeps it; reset_title_screen for tests.
struct TitleScreenState {
  int startup_step = 0;
  FileId startup_pack = 0;
  bool startup_live = false;
  StartupRecord startup;
  int title_step = 0;
  FileId title_pack = 0;
  bool title_live = false;
  TitleRecord title;
  int result = 0;
  int module_calls = 0;
  bool overlay_live = false;
  OverlayRecord overlay;
  int glyph_style = 0;
};
extern TitleScreenState g_title_screen;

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

void reset_title_screen();
