// The Direct3D device and the main window's presentation state.
#pragma once

#include <cstdint>

#include "platform/win.h"

struct GraphicsStartRecord {
  plat::WindowHandle window = nullptr;
  void* instance = nullptr;
  std::uint32_t options = 0;
};

int init_graphics(const GraphicsStartRecord* start);
void release_device();
void set_active();
void set_inactive();
int is_active();
int set_fullscreen(int want);
int is_fullscreen();
int device_usable();
void set_frame_rate_target(int rate);
void set_game_cursor(int cursor);
void present_frame();
