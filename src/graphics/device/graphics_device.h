// The Direct3D device and the main window's presentation state.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8.h"
#include "platform/win.h"

struct GraphicsStartRecord {
  plat::WindowHandle window = nullptr;
  void* instance = nullptr;
  std::uint32_t options = 0;
};

// The graphics layer's record. Reset: by release_device (per device life).
struct GraphicsDeviceState {
  plat::Direct3D8* d3d = nullptr;
  plat::Direct3DDevice8* device = nullptr;
  plat::D3DCAPS8 caps;
  std::uint32_t adapter = 0;
  plat::D3DDEVTYPE device_type = plat::D3DDEVTYPE_HAL;
  std::uint32_t behavior_flags = 0;
  bool behavior_flags_set = false;
  plat::WindowHandle window = nullptr;
  std::uint32_t requested_width = 0;
  std::uint32_t requested_height = 0;
  std::uint32_t render_width = 0;
  std::uint32_t render_height = 0;
  std::uint32_t frame_rate_target = 0;
  std::uint32_t frame_interval_option = 0;
  std::uint32_t backbuffer_count = 0;
  plat::D3DPRESENT_PARAMETERS present;
  plat::D3DFORMAT desktop_format = plat::D3DFMT_UNKNOWN;
  plat::D3DFORMAT fullscreen_format = plat::D3DFMT_UNKNOWN;
  plat::D3DFORMAT adapter_format = plat::D3DFMT_UNKNOWN;
  plat::D3DFORMAT depth_format = plat::D3DFMT_UNKNOWN;
  std::uint8_t has_stencil = 0;
  std::vector<plat::D3DFORMAT> backbuffer_formats;
  std::vector<plat::D3DFORMAT> depth_formats;
  plat::HRESULT scene_state = plat::D3DERR_INVALIDCALL;
  std::uint8_t created = 0;
  std::uint8_t active = 0;
  std::uint8_t fullscreen_now = 0;
  std::uint8_t windowed_possible = 0;
  std::uint8_t fullscreen_possible = 0;
  std::uint8_t fullscreen_requested = 0;
  std::uint8_t fullscreen_targeted = 0;
  std::uint8_t lost_callbacks_run = 0;
  std::uint8_t resize_pending = 0;
  std::uint32_t saved_style = 0;
  std::uint32_t saved_ex_style = 0;
  int saved_left = 0;
  int saved_top = 0;
  std::uint8_t foreground_fix_count = 0;
  int game_cursor = 0;
  bool subclass_installed = false;
  plat::WindowProc previous_proc = nullptr;
};
extern GraphicsDeviceState g_graphics;

plat::D3DFORMAT alpha_format_of(plat::D3DFORMAT format, int level);
plat::D3DFORMAT display_format_of(plat::D3DFORMAT format);

int init_graphics(const GraphicsStartRecord* start);
int create_graphics(plat::WindowHandle window, void* instance);
int create_device();
void release_device();
void set_active();
void set_inactive();
int is_active();

int set_fullscreen(int want);
void set_backbuffer_size(int width, int height);
void set_render_size(int width, int height);
void set_frame_rate_target(int rate);
void set_frame_interval_option(int n);
void set_backbuffer_count(int n);
int set_device_type(plat::D3DDEVTYPE type);
void set_behavior_flags(std::uint32_t flags);

int is_fullscreen();
int device_usable();
int has_stencil();
plat::D3DFORMAT adapter_format();
int requested_backbuffer_width();
int requested_backbuffer_height();
int backbuffer_width();
int backbuffer_height();
plat::WindowHandle device_window();
plat::Direct3D8* get_d3d();
plat::Direct3DDevice8* get_d3d_device();
const plat::D3DCAPS8& device_caps();
plat::D3DDEVTYPE device_type();
std::uint32_t behavior_flags_override();

void set_game_cursor(int cursor);
void present_frame();

// One axis of the window placement after a windowed resolution change: the
// position is kept when the window fits, moved back to end at the screen
// edge when it would pass it, and 0 when the window is at least as large as
// the screen or the position is 0 or less.
int fit_window_to_screen(int position, int size, int screen_size);
