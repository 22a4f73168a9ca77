// The process: start-up checks, the main window and its procedure, the
// message pump with the main state machine that runs one frame per turn, the
// frame-skip rule, the data-folder mount and the shut-down order.
#pragma once

#include <cstdint>
#include <string>

#include "core/fatal.h"
#include "platform/win.h"

// Fixed names of the single-instance lock and the window class.
constexpr const char* kInstanceMutexName = "6F0C2E4A-9B3D-4C71-A8E5-3D2B1F907C64";
constexpr const char* kWindowClassName = "{B14D7A2C-58E3-4F0B-9C6A-E27D15F38A90}";
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;
constexpr int kMinTrackWidth = 320;
constexpr int kMinTrackHeight = 240;
constexpr int kHotKeyAltTab = 0x4B31;
constexpr int kHotKeyAltShiftTab = 0x4B32;
constexpr std::uint32_t kUnusableSleepMs = 500;
// Printed once the main loop has drawn its first frame: scripts that start
// the game wait for it.
constexpr const char* kReadyLine = "kickvale: main loop running";

// Lifetime: the whole process.
struct ShellState {
  plat::WindowHandle main_window = nullptr;
  void* instance = nullptr;
  int show_command = 0;
  std::uint8_t main_state = 0;     // 0 not initialised, 1 running
  std::uint8_t quit_request = 0;
  std::uint8_t cursor_shown = 1;
  int frame_skip_counter = 0;
  // The ready line (kReadyLine on stdout) is printed once, after the first
  // frame is drawn.
  std::uint8_t ready_reported = 0;
};

struct SystemKeyGuard {
  plat::WindowHandle window = nullptr;
  std::uint8_t screen_saver_mode = 0;
  std::uint8_t active = 0;
  ~SystemKeyGuard();
};

struct ButtonLatch {
  std::uint8_t enabled = 0;
  std::uint16_t mask = 0;
};

extern ShellState g_shell;
extern SystemKeyGuard g_key_guard;
extern ButtonLatch g_button_latch;

int WinMain(void* instance, void* previous_instance, const char* command_line, int show_command);
int startup_checks();

int register_main_window_class(void* instance);
plat::WindowHandle create_main_window(int show_command, void* instance, int client_width, int client_height);
std::uint32_t main_window_style(int show_command);
plat::LResult main_window_proc(plat::WindowHandle window, std::uint32_t message, plat::WParam wparam,
                               plat::LParam lparam);
void main_state_step();
// The frame-skip rule: returns true when this frame's present is dropped.
bool frame_skip_decision(int& counter, bool blend_overlay_on, int frame_interval, int late_ticks);
int init_systems(plat::WindowHandle window, void* instance);
void render_frame();
void shutdown_systems();
plat::WindowHandle get_main_window();
void request_quit(int immediate);
void toggle_windowed();

void set_button_latch(int enable);
std::uint16_t get_button_latch();
// Called by the input layer for each read of pad slot 0 with the buttons
// pressed in that read.
void button_latch_add(std::uint16_t pressed);

void key_guard_enable(SystemKeyGuard& guard);
void key_guard_disable(SystemKeyGuard& guard);
void key_guard_set_window(SystemKeyGuard& guard, plat::WindowHandle window);
void fullscreen_key_guard_on();
void fullscreen_key_guard_off();

int mount_data_folder();
void unmount_data_folder();
