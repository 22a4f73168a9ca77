// The radar (HUD element slot 23): a small map of the pitch in a screen
// corner with a dot for every player in his side's colour, a dot for the
// ball and a coloured cursor on every player a controller drives. Requests
// and callbacks only mark work (dirty bits); one step a frame carries the
// marked work out in a fixed order.
#pragma once

#include <cstdint>

// The controller colour table: the eight controller colours, two greys,
// yellow and white (the player markers use all twelve).
extern const std::uint8_t kControllerColours[12][4];

constexpr int kRadarFrameSprite = 0;
constexpr int kRadarCursorSprite = 2;
constexpr int kRadarDotSprite = 10;
constexpr int kRadarBallSprite = 32;
constexpr int kRadarSprites = 33;

struct RadarView {
  float rect[4];
  std::int16_t texels[4];
  float extents[2];
  float factors[2];
};
extern const RadarView kRadarViews[4];

// Lifetime: from radar_init (HUD creation) to radar_exit.
struct Radar {
  std::uint8_t dirty = 0;
  std::uint8_t state = 0;
  std::uint8_t view = 0;
  std::int32_t opacity_factor = 255;
  std::int32_t hud_opacity = 255;
  std::uint8_t side_colours[2][4] = {};
  std::uint32_t blink = 0;
};
extern Radar g_radar;

void radar_init();
void radar_step();
void radar_exit();
void radar_set_on(int on);
void radar_set_opacity(int alpha);
void radar_request_positions();
void radar_set_view(int group, int mode);
void radar_set_view_group(int group);
void radar_set_side_colours(const std::uint8_t colour0[4], const std::uint8_t colour1[4]);
