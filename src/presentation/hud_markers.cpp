/*
 * Computes where the player markers go on screen and writes the result to a pointer sprite and a
 * label sprite per controller row. A request sets the refresh flag; the next markers_update clears
 * it, lets markers_collect read the match into the info records, and has markers_place turn these
 * into positions, colours and sprite changes. The marker records persist between refreshes, which
 * is how a label is rebuilt only on change and how a flash keeps its rhythm. markers_init must run
 * first, because it creates the sprites that the other steps look up.
 */
#include "presentation/hud_markers.h"

#include <algorithm>

#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/play_modes.h"
#include "match/core/team_data.h"
#include "presentation/hud_accessors.h"
#include "presentation/hud_core.h"
#include "presentation/hud_radar.h"
#include "presentation/ui_text_images.h"
#include "frontend/screen_dressing.h"
#include "ui2d/sprites.h"
#include "ui2d/textures_2d.h"

PlayerMarkers g_player_markers;

namespace {

// Coordinates have their origin in the middle of the screen: x runs from -256 to 256 and y from
// -224 at the top to 224 at the bottom.
constexpr float kHalfWidth = 256.0f;
constexpr float kTop = -224.0f, kBottom = 224.0f;
constexpr float kPointerW = 14.0f, kPointerH = 15.0f;
// Indexed by direction: 0 on screen, 1 top, 2 bottom, 3 left, 4 right. On screen and bottom share
// the same image.
constexpr std::int16_t kPointerTexels[5][4] = {
    {27, 103, 14, 15}, {41, 103, 14, 15}, {27, 103, 14, 15}, {69, 103, 14, 15}, {55, 103, 14, 15},
};
// Refreshes between two white flashes, by pulse code; a higher code flashes faster.
constexpr int kPulsePeriods[4] = {0, 12, 8, 4};
constexpr float kImageLabelScale = 0.75f;
constexpr std::uint8_t kYellow = 10, kWhite = 11;
constexpr std::uint32_t kModeInMatch = 8;
constexpr int kModeReplayHub = 14;
constexpr int kShootoutSituation = 8;
// The pause phase of the pause control; the markers run only outside pauses.
constexpr int kPausePhase = 0;

bool replay_or_scene() {
  return (g_match_settings.play_mode == kPlayModeShootout && replay_running_flag()) ||
         (top_level_mode() == kModeInMatch && get_game_state(1) == kShootoutSituation);
}

// The sprite number comes from the marker's place in the global array, so m must be an element of
// that array and never a copy. Cells lie 11 texels apart: cell 3 starts at 146 + 33 = 179. The
// texture is set again because set_image may have put a text image on this sprite.
void set_cell(PlayerMarker& m, int cell) {
  m.cell = cell;
  m.label_w = 11.0f;
  m.label_h = 12.0f;
  Sprite* s = hud_sprite(kMarkerLabelSprite + static_cast<int>(&m - g_player_markers.marker));
  set_sprite_texture(s, g_hud.textures[0]);
  set_sprite_uv_rect(s, static_cast<std::int16_t>(146 + 11 * cell), 120, 11, 12);
}

// A label that shows a text image: the controller's label or the player's
// name, drawn at three quarters of the image's size.
void set_image(PlayerMarker& m, TextTexture* image) {
  Sprite* s = hud_sprite(kMarkerLabelSprite + static_cast<int>(&m - g_player_markers.marker));
  if (!image) {
    set_cell(m, 0);
    return;
  }
  m.cell = -1;
  // Only the drawn size is scaled, while the texture rectangle covers the full image: 80 by 16
  // pixels are drawn at 60 by 12.
  m.label_w = static_cast<float>(image->pixel_width) * kImageLabelScale;
  m.label_h = static_cast<float>(image->height) * kImageLabelScale;
  set_sprite_texture(s, image->registered);
  set_sprite_uv_rect(s, 0, 0, static_cast<std::int16_t>(image->pixel_width), static_cast<std::int16_t>(image->height));
}

TextTexture* controller_label(int n) { return controller_name_image(n, nullptr, nullptr, nullptr); }
TextTexture* name_label(int side, int slot) {
  return player_name_image_info(side, slot, nullptr, nullptr, nullptr, nullptr);
}

void place_one(PlayerMarker& m, const MarkerInfo& in, bool scene) {
  m.off_vertical = m.off_horizontal = 0;
  // 255 is the default that markers_collect leaves for a row without a player.
  if (in.colour_index == 255) {
    m.drawn = 0;
    return;
  }
  m.drawn = m.visible;
  if (!m.drawn) return;
  if (!(in.flags & 1)) return;  // keeps its last place
  // In a replay or scene the marker also needs flag bit 1, the player's visibility.
  if (scene && !(in.flags & 2)) {
    m.drawn = 0;
    return;
  }
  m.pointer_colour = in.colour_byte;
  // Bits 2 and 3 carry the pulse code. With code 1 the pointer is white for one refresh, then
  // takes the controller's colour for 11 while the countdown runs from 11 to 0. When the code
  // drops to 0 the countdown is cleared, so the next request flashes at once.
  const int code = (in.flags >> 2) & 3;
  if (code > 0 && m.pulse_countdown == 0) {
    m.pulse_countdown = static_cast<std::int16_t>(kPulsePeriods[code]);
    m.pointer_colour = kWhite;
    m.pulse_flag = 1;
  } else if (code == 0 && m.pulse_flag) {
    m.pulse_countdown = 0;
    m.pulse_flag = 0;
  }
  if (m.pulse_countdown > 0) --m.pulse_countdown;
  // Content: a numbered cell, the controller's label or the player's name.
  if (in.kind == 1) {
    // The image is fetched only when the content changes. A new marker has kind -1, so its first
    // placement always counts as a change.
    if (in.kind != m.kind || in.value != m.value) set_image(m, controller_label(in.value));
  } else if (in.kind == 2) {
    if (in.kind != m.kind || in.value != m.value || in.side != m.side) set_image(m, name_label(in.side, in.value));
  } else if (in.kind != m.kind || in.value != m.value) {
    // Only values 0 to 9 have a cell; a larger one leaves the label as it is.
    if (in.value < 10) set_cell(m, in.value);
  }
  m.kind = in.kind;
  m.value = in.value;
  m.side = in.side;
  float x = in.x, y = in.y;
  const float uy = y;
  float over_v = 0.0f, over_h = 0.0f;
  int direction = 0;
  if (y >= kBottom) {
    over_v = y - kBottom;
    y = kBottom;
    direction = 2;
    m.off_vertical = 1;
  } else if (y <= kTop) {
    over_v = kTop - y;
    y = kTop;
    direction = 1;
    m.off_vertical = 1;
  }
  if (x >= kHalfWidth) {
    over_h = x - kHalfWidth;
    x = kHalfWidth;
    direction = 4;
    m.off_horizontal = 1;
  } else if (x <= -kHalfWidth) {
    over_h = -kHalfWidth - x;
    x = -kHalfWidth;
    direction = 3;
    m.off_horizontal = 1;
  }
  // Past a corner the side edge wins. The height goes back to the unclamped value, limited to 240,
  // and the label step below brings the label itself back on screen.
  if (m.off_horizontal && m.off_vertical) {
    m.off_vertical = 0;
    y = std::min(uy, 240.0f);
  }
  if (m.off_vertical || m.off_horizontal) {
    // The larger overshoot sets the fade: 300 units out gives an alpha of about 102, while 450
    // would give 25 and is raised to the minimum of 44.
    const float d = std::min(std::max(over_h, over_v), 500.0f);
    m.pointer_alpha = static_cast<std::uint8_t>(std::max(static_cast<int>((500.0f - d) * 0.51f), 44));
    if (scene) m.drawn = 0;
  } else {
    m.pointer_alpha = 255;
  }
  m.direction = static_cast<std::uint8_t>(direction);
  m.label_colour = in.label_colour;
  // Lifts the marker 16 units above the player's point, unless it is pinned to the top or bottom
  // edge.
  if (!m.off_vertical) y -= 16.0f;
  m.x = x;
  m.y = y;
  // Label: centred on the point, its bottom at the point, kept on screen.
  const float lw = m.label_w, lh = m.label_h;
  float lx = -lw / 2.0f, ly = -lh;
  // These margins leave room for the pointer between label and edge. The rectangles are relative
  // to (x, y): a label 60 wide at x = 240 would end at 270, so lx becomes -44 and it ends at 256.
  // Pinned to the top, ly becomes 15 and the pointer fits above the label.
  const float mh = m.off_horizontal ? 14.0f : 0.0f;
  const float nv = m.off_vertical ? 15.0f : 0.0f;
  if (x + lx < -kHalfWidth) lx = -kHalfWidth + mh - x;
  else if (x + lx + lw > kHalfWidth) lx = kHalfWidth - mh - x - lw;
  if (y + ly < kTop) ly = kTop + nv - y;
  else if (y >= kBottom + 16.0f * (m.off_horizontal ? 1.0f : 0.0f)) ly = kBottom - nv - y - lh;
  m.label_rect[0] = lx;
  m.label_rect[1] = ly;
  m.label_rect[2] = lw;
  m.label_rect[3] = lh;
  float px = -5.0f, py = ly + lh + 2.0f;
  switch (direction) {
    case 1: py = ly - 1.0f - kPointerH; break;
    case 3: px = lx - 1.0f - kPointerW; py = ly + (lh - kPointerH) / 2.0f + 1.0f; break;
    case 4: px = lx + lw; py = ly + (lh - kPointerH) / 2.0f + 1.0f; break;
    default: break;
  }
  m.pointer_rect[0] = px;
  m.pointer_rect[1] = py;
  m.pointer_rect[2] = kPointerW;
  m.pointer_rect[3] = kPointerH;
}

// Both sprites share one position and differ in their relative rectangles. The modulo operations
// keep the indexes inside the colour and pointer tables, and the colour is copied so that the
// alpha does not alter the shared table.
void apply_sprites(int i) {
  const PlayerMarker& m = g_player_markers.marker[i];
  const float p[4] = {m.x, m.y, 0.0f, 0.0f};
  Sprite* label = hud_sprite(kMarkerLabelSprite + i);
  set_sprite_position(label, p);
  set_sprite_rect(label, m.label_rect[0], m.label_rect[1], m.label_rect[2], m.label_rect[3]);
  set_sprite_colour(label, kControllerColours[m.label_colour % 12]);
  Sprite* pointer = hud_sprite(kMarkerPointerSprite + i);
  set_sprite_position(pointer, p);
  set_sprite_rect(pointer, m.pointer_rect[0], m.pointer_rect[1], m.pointer_rect[2], m.pointer_rect[3]);
  std::uint8_t c[4];
  std::copy(kControllerColours[m.pointer_colour % 12], kControllerColours[m.pointer_colour % 12] + 4, c);
  c[3] = m.pointer_alpha;
  set_sprite_colour(pointer, c);
  const std::int16_t* t = kPointerTexels[m.direction % 5];
  set_sprite_uv_rect(pointer, t[0], t[1], t[2], t[3]);
  set_sprite_visible(label, m.drawn);
  set_sprite_visible(pointer, m.drawn);
}

}  // namespace

void markers_init() {
  PlayerMarkers& g = g_player_markers;
  g = PlayerMarkers{};
  for (int i = 0; i < kMarkers; ++i) {
    hud_add_sprite(g_hud.main_group, kMarkerPointerSprite + i, 0.0f, 0.0f, kPointerW, kPointerH, g_hud.textures[0]);
    hud_add_sprite(g_hud.main_group, kMarkerLabelSprite + i, 0.0f, 0.0f, 11.0f, 12.0f, g_hud.textures[0]);
    switch (pad_row_marker_kind(i)) {
      case 1: set_image(g.marker[i], controller_label(i)); break;
      case 2:
        // look_up_pad_player selects the row whose player the pad_player functions then describe,
        // so it must come first and succeed.
        if (look_up_pad_player(i)) set_image(g.marker[i], name_label(pad_player_team(), pad_player_squad_slot()));
        else set_cell(g.marker[i], 0);
        break;
      default: set_cell(g.marker[i], 0); break;
    }
    hud_set_sprite_visible(kMarkerPointerSprite + i, 0);
    hud_set_sprite_visible(kMarkerLabelSprite + i, 0);
  }
  hud_register_element(kHudSlotMarkers, markers_update, nullptr);
  hud_set_element_callbacks(kHudSlotMarkers, markers_set_all, nullptr);
}

void markers_set_all(int on) {
  for (int i = 0; i < kMarkers; ++i) {
    PlayerMarker& m = g_player_markers.marker[i];
    // Switching on only sets the flags, and the sprites appear with the next refresh; switching
    // off hides them at once.
    m.visible = m.drawn = static_cast<std::uint8_t>(on ? 1 : 0);
    if (!on) {
      hud_set_sprite_visible(kMarkerPointerSprite + i, 0);
      hud_set_sprite_visible(kMarkerLabelSprite + i, 0);
    }
  }
}

void markers_request_refresh() {
  const std::uint32_t mode = top_level_mode();
  if (mode == kModeInMatch || mode == static_cast<std::uint32_t>(kModeReplayHub)) g_player_markers.refresh = 1;
}

void markers_collect() {
  for (int i = 0; i < kMarkers; ++i) {
    MarkerInfo& in = g_player_markers.info[i];
    in = MarkerInfo{};
    if (!look_up_pad_player(i)) continue;
    in.colour_index = static_cast<std::uint8_t>(pad_player_colour());
    in.flags = static_cast<std::uint8_t>((pad_player_active() ? 1 : 0) | (pad_player_visible() ? 2 : 0));
    const int id = pad_player_id();
    // The id check keeps the index within players 1 to 22; any other id gets no pulse.
    const int pulse = kPausePhase == 0 && id >= 1 && id <= 22 ? g_match_players.slots[id].pass_request & 3 : 0;
    in.flags = static_cast<std::uint8_t>(in.flags | pulse << 2);
    pad_player_screen_point(&in.x, &in.y);
    in.label_colour = pad_player_cautions() ? kYellow : kWhite;
    in.colour_byte = static_cast<std::uint8_t>(pad_player_controller());
    const int kind = pad_row_marker_kind(i);
    in.kind = static_cast<std::uint8_t>(kind == 1 || kind == 2 ? kind : 0);
    // The meaning of the value depends on the kind: the colour index for a controller label, the
    // squad slot for a name, and the controller number for a numbered cell.
    in.value = in.kind == 1 ? in.colour_index : in.kind == 2 ? pad_player_squad_slot() : in.colour_byte;
    in.side = pad_player_team();
  }
}

void markers_place() {
  const bool scene = replay_or_scene();
  for (int i = 0; i < kMarkers; ++i) place_one(g_player_markers.marker[i], g_player_markers.info[i], scene);
  for (int i = 0; i < kMarkers; ++i) apply_sprites(i);
}

void markers_update() {
  if (!g_player_markers.refresh) return;
  g_player_markers.refresh = 0;
  markers_collect();
  markers_place();
}
