// Flashes (effect module 0x80): four random flash channels. Channel 0
// flashes the whole screen, channel 1 lights a far point of the stadium,
// channels 2 and 3 fire camera flashes in the stand sections (channel 3
// only while the stand mode is on). An enabled channel with interval n
// fires with chance 1/n each frame, and a flash lasts that one frame.
#pragma once

#include <cstdint>

constexpr int kFlashChannels = 4;

struct FlashChannel {
  std::uint16_t interval = 4;
  std::uint8_t on = 0;
  std::uint8_t channel_enabled = 0;
};

// Lifetime: from flashes_create to flashes_stop.
struct Flashes {
  std::int32_t stand_mode = 0;
  FlashChannel channels[kFlashChannels];
};
extern Flashes* g_flashes;

void flashes_create_once();
void flashes_create();
void flashes_stop();
void set_flash_channels(std::uint32_t mask);
void set_flash_interval(int channel, int n);
void flash_stand_mode_on(int n);
void flash_stand_mode_off();
void flashes_update();
void flashes_draw_stands();
void flashes_draw_sky();
