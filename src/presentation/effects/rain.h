// Rain (effect module 0x20): up to 72 streaks falling in two boxes in front
// of the camera (a near box where they are born, a far box that holds them
// while they fall), drawn as thin translucent lines. In intermittent rain
// the shower stops and starts every two or three minutes, the number of
// streaks changing by one a second; the rain starts and stops its sound
// loop through match sound cues 7 and 8.
// Units: pitch units, heights negative upward (a streak at height 0 or
// below has reached the ground).
#pragma once

#include <cstdint>

constexpr int kRainStreaks = 72;

// Lifetime: from rain_create to rain_stop.
struct Rain {
  std::int16_t mode = 0;  // 0 steady, 1 intermittent
  std::uint8_t sound_playing = 0;
  std::uint8_t pause_control = 0;
  std::int16_t target = kRainStreaks;
  std::int16_t count = kRainStreaks;
  std::int16_t step_counter = 0;
  std::int16_t pause_timer = 0;
  float fall[3] = {};
  float streak[3] = {-9.0f, -180.0f, -9.0f};
  float far_centre[3] = {}, near_centre[3] = {};
  float far_half[3] = {4000.0f, 3800.0f, 4000.0f};
  float near_half[3] = {1500.0f, 1300.0f, 1500.0f};
  float head[kRainStreaks][3] = {};
  float tail[kRainStreaks][3] = {};
};
extern Rain* g_rain;

void rain_create_once();
void rain_create();
void rain_stop();
void rain_sound_off();
void rain_freeze();
void rain_limit();
void rain_set_pause_control(int v);
void rain_update();
void rain_draw();
