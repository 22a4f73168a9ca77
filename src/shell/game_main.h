// The game's own main program: one-time initialisation, the top-level mode
// record and its dispatcher, the per-frame logic step with the soft-reset
// watch, the end-of-frame hooks, the frame values, and the start-up modes
// 0 to 3 (start-up loading, start-up data, start-up picture, title).
#pragma once

#include <cstdint>

// Top-level modes run by dispatch_system_mode.
enum SystemMode : std::uint32_t {
  kModeStartupLoad = 0,
  kModeStartupData = 1,
  kModeStartupScreen = 2,
  kModeTitle = 3,
  kModeFrontEnd = 4,
  kModeMatchStart = 5,
  kModeToFrontEnd = 6,
  kModeIdle = 7,
  kModeInMatch = 8,
  kModeMatchSequence = 9,
  kModePrepareMatchB = 10,
  kModePrepareMatchC = 11,
  kModeAttractDemo = 12,
  kModeEnding = 13,
  kModeNone = 14,
  kModeToFrontEndAlt = 15,
};

struct SystemModeLevel {
  std::uint32_t mode = 0;
  std::uint32_t frame_counter = 0;
};

// Lifetime: cleared at initialisation; level 0 changes with the top-level
// flow, levels 1 and 2 are the mode handlers' own step numbers.
struct SystemModeRecord {
  SystemModeLevel level[3];
};

// Lifetime: cleared at initialisation, written every drawn frame.
struct FrameValues {
  std::uint32_t frame_count = 0;
  std::int16_t screen_width = 0;
  std::int16_t screen_height = 0;
  float near_clip = 0.0f;
  float far_clip = 0.0f;
  std::uint8_t soft_reset_request = 0;
};

enum SoftResetReason : std::uint32_t {
  kResetInactivity = 3,
  kResetExternal = 4,
  kResetButtons = 5,
};

// Lifetime: initialised once at start-up; runs in every mode.
struct SoftResetWatch {
  std::uint16_t params[5] = {};
  std::uint32_t enabled = 0;
  std::uint32_t inactivity_frames = 0;
  std::uint32_t step = 0;
  std::uint32_t external_request = 0;
  std::uint32_t reason = kResetExternal;
  // Set when a finished reset has returned to the title and the screen is
  // fading in again.
  std::uint32_t fade_in_pending = 0;
};

// Lifetime: cleared at initialisation.
struct EndFrameHookState {
  std::uint8_t hook_index = 0;
  std::uint8_t governor_counter = 0;
  std::uint8_t logic_interval_request = 0;
};

// The start-up data sequence's own step counter, shared with the start-up
// preparation.
struct StartupSequenceState {
  std::uint32_t data_step = 0;
};

extern SystemModeRecord g_system_mode;
extern FrameValues g_frame_values;
extern SoftResetWatch g_soft_reset;
extern EndFrameHookState g_end_frame_hooks;
extern StartupSequenceState g_startup_sequence;

constexpr std::uint32_t kSeedMultiplier = 4401216;
constexpr int kSoftResetFadeSpeed = 16;

void game_main_init();

void clear_system_modes();
void set_system_mode(int level, std::uint32_t mode);
void advance_system_mode(int level);
std::uint32_t get_system_mode(int level);
void dispatch_system_mode();

void game_logic_step();
void soft_reset_init();
void soft_reset_watch();
void request_soft_reset();

void end_frame_hooks();
void set_end_frame_hook(int index);
void record_frame_values();

void mode_startup_load();
void mode_startup_data();
void mode_startup_screen();
void mode_title();
int startup_data_sequence();
int startup_preparation();
