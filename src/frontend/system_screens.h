// System screens: they settle the text and commentary languages.
//
// At start-up (top-level mode 1) `run_system_screen` takes the locale's
// language when exactly one language is installed; otherwise it switches
// both languages to English and shows, for 4 seconds, a notice that there is
// no spoken commentary. From the options group it shows a list of the five
// languages and changes the text language (kind 2: archive, texts and
// textures reloaded) or the commentary language (kind 3: only the sound
// archive reloaded).
//
// In top-level mode 1 the start-up mode sets kind 1 before each call.
//
// The screens read the first controller through pad-event handlers of their
// own (one per slot, button 0..14 and event kind), registered only while a
// system screen runs; the ordinary pad-event dispatch is suspended then.
#pragma once

#include <cstdint>

#include "ui2d/menu_window.h"

// SystemScreenKind.
enum SystemScreenKindValue : int {
  kSystemScreenStartup = 0,
  kSystemScreenStartupMode1 = 1,  // music and streams are left alone
  kSystemScreenTextLanguage = 2,
  kSystemScreenCommentaryLanguage = 3,
};

inline constexpr int kSystemLanguageCount = 5;  // list positions 0..4
inline constexpr int kSystemInstalledFlags = 9;
inline constexpr int kSystemPadSlots = 8;
inline constexpr int kSystemPadButtons = 15;
inline constexpr int kSystemPadKinds = 4;
inline constexpr int kSystemPadHandlers = kSystemPadSlots * kSystemPadButtons * kSystemPadKinds;

// SystemEventWord codes.
enum SystemEventCode : std::uint32_t {
  kSystemUpRepeat = 1, kSystemDownRepeat = 2, kSystemLeftRepeat = 4, kSystemRightRepeat = 8,
  kSystemUp = 16, kSystemDown = 32, kSystemLeft = 64, kSystemRight = 128,
  kSystemDecide = 256, kSystemBack = 512, kSystemSelect = 1024, kSystemButton4 = 2048,
  kSystemButton11 = 4096, kSystemStartRepeat = 0x8000,
};

// A message panel: a menu window with a title, up to 8 lines and up to 10
// options, and the changes waiting for the next `refresh_system_panels`.
struct SystemPanel {
  MenuWindow* window = nullptr;
  MenuWindowContent content;
  std::uint8_t option_colour[kMenuRows][4] = {};
  std::uint8_t option_disabled[kMenuRows] = {};
  int highlighted = 0;
  std::uint8_t changed = 0;
  std::uint8_t open_pending = 0;
  std::uint8_t close_pending = 0;
  std::uint8_t show_pending = 0;
  std::uint8_t show_value = 0;
};

// Lifetime: per session; every step is back at 0 when a screen ends.
struct SystemScreens {
  int kind = 0;
  int runner_step = 0;
  int screen_step = 0;
  int startup_step = 0;
  int change_step = 0;
  int archive_step = 0;
  int notice_step = 0;
  int loaded_text_bank0 = 0;
  int selection = 0;
  int current_language = 0;
  int archive_kind = 0;  // 0 sound, 1 text (the archive table's kinds)
  std::uint8_t installed[kSystemInstalledFlags] = {};
  int delay = 0;
  int countdown = 0;
  int pad_input_on = 0;
  int handler_ids[kSystemPadHandlers] = {};
  std::uint32_t event_bits[kSystemPadSlots][kSystemPadKinds] = {};
  std::uint32_t event_code[kSystemPadSlots] = {};  // SystemEventWord
  SystemPanel panels[2];
};
extern SystemScreens g_system_screens;
void reset_system_screens();

int run_system_screen();
int system_screen_kind();
void set_system_screen_kind(int kind);
int system_screen_step();

// One slot's four event words (bit n = button n) as one SystemEventWord code.
std::uint32_t system_event_code(const std::uint32_t words[kSystemPadKinds]);
void begin_system_pad_input();
void end_system_pad_input();
// Turns the recorded events into this frame's codes and clears the words.
void update_system_events();

// Copies the unregistered-player label of the text language.
void reload_language_labels();
// The notice of the text language ("" for languages without one).
const char* commentary_notice_text(int language);

// How an archive's table of contents is loaded: start (archive code, kind
// 0 sound or 1 text) -> 1 when a load began; poll -> 1 once it has ended.
struct LanguageArchiveOps {
  int (*start)(int code, int kind);
  int (*poll)();
};
void set_language_archive_ops(const LanguageArchiveOps& ops);
LanguageArchiveOps language_archive_ops();
int switch_language_archive(int archive_kind);
void refresh_system_panels();
int system_panel_idle(int panel);
void release_system_panels();
