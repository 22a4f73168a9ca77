// The player markers (HUD element slot 0): one marker per controller row,
// drawn over the figure the row drives: a label (a numbered cell, the
// controller's label image or the player's name image) with a pointer in
// the controller's colour. Off screen the marker sticks to the edge, its
// pointer turns toward the figure and fades with the distance. A cautioned
// player's label turns yellow; the pointer flashes white while the player
// asks for the ball. Refreshed only on the frames the match asks for it.
#pragma once

#include <cstdint>

struct RegisteredTexture;

constexpr int kMarkers = 8;
constexpr int kMarkerPointerSprite = 48;
constexpr int kMarkerLabelSprite = 56;

struct MarkerInfo {
  std::uint8_t colour_index = 255;
  std::uint8_t flags = 0;
  float x = 0.0f, y = 0.0f;
  std::uint8_t label_colour = 11;
  std::uint8_t colour_byte = 0;
  std::uint8_t kind = 0;
  std::int32_t value = 0;
  std::int32_t side = 0;
};

// Lifetime: from markers_init (HUD creation) to the HUD's end.
struct PlayerMarker {
  std::int32_t kind = -1, value = -1, side = -1;
  float x = 0.0f, y = 0.0f;
  std::uint8_t pointer_colour = 11;
  std::uint8_t pointer_alpha = 255;
  std::uint8_t direction = 0;
  float pointer_rect[4] = {};
  std::int32_t cell = 0;
  float label_rect[4] = {};
  float label_w = 11.0f, label_h = 12.0f;
  std::uint8_t label_colour = 11;
  std::uint8_t drawn = 0, visible = 1;
  std::int16_t pulse_countdown = 0, pulse_flag = 0;
  std::uint8_t off_vertical = 0, off_horizontal = 0;
};
struct PlayerMarkers {
  PlayerMarker marker[kMarkers];
  MarkerInfo info[kMarkers];
  std::uint8_t refresh = 0;
};
extern PlayerMarkers g_player_markers;

void markers_init();
void markers_update();
void markers_set_all(int on);
void markers_request_refresh();
void markers_collect();
void markers_place();
