/*
 * Draws a small pitch with a dot for each active player, the ball and a cursor for controlled
 * players. Setters only change values in g_radar and mark what has changed in its dirty bits;
 * radar_step applies the marked parts in a fixed order and clears the bits. A new view asks for
 * new positions, and placed marks ask for new colours, so those stages must run later in the same
 * step. Marks move only when radar_request_positions, radar_set_on or a view change asks for it.
 */
#include "presentation/hud_radar.h"

#include <cstring>

#include "match/core/pitch.h"
#include "presentation/hud_accessors.h"
#include "presentation/hud_core.h"
#include "ui2d/sprites.h"

Radar g_radar;

const std::uint8_t kControllerColours[12][4] = {
    {79, 143, 255, 255},  {218, 68, 48, 255},  {255, 142, 246, 255}, {255, 228, 102, 255},
    {219, 32, 132, 255},  {241, 148, 24, 255}, {3, 219, 140, 255},   {154, 226, 41, 255},
    {160, 160, 160, 255}, {160, 160, 160, 255}, {255, 255, 0, 255},  {255, 255, 255, 255},
};

// Each row holds the screen rectangle of the upper half (x, y, width, height), its texels, the
// pitch extents along screen x and y, and the share of the rectangle that the pitch fills. Rows 2
// and 3 show the pitch upright, so their extents are swapped to match radar_coords.
const RadarView kRadarViews[4] = {
    {{-62, 107, 123, 46}, {132, 1, 123, 46}, {kGoalLineX, kTouchLineZ}, {0.95f, 0.9f}},
    {{-62, -204, 123, 46}, {132, 1, 123, 46}, {kGoalLineX, kTouchLineZ}, {0.95f, 0.9f}},
    {{144, -94, 95, 67}, {160, 49, 95, 67}, {kTouchLineZ, kGoalLineX}, {0.95f, 0.95f}},
    {{-239, -94, 95, 67}, {160, 49, 95, 67}, {kTouchLineZ, kGoalLineX}, {0.95f, 0.95f}},
};

namespace {

enum : std::uint8_t { kDirtyVisibility = 1, kDirtyAlpha = 2, kDirtyView = 4, kDirtyColours = 8, kDirtyPositions = 16 };
enum : std::uint8_t { kOn = 1, kHidden = 4 };
constexpr int kCursors = 8;
constexpr int kDotsPerSide = 11;
constexpr float kDot = 10.0f, kCursor = 14.0f, kBall = 16.0f;
constexpr std::int16_t kBallTexels[4] = {1, 101, 16, 16};
constexpr std::int16_t kDotTexels[4] = {18, 101, 8, 8};
constexpr std::int16_t kCursorTexels[4] = {18, 110, 8, 8};

// Being switched on and being hidden by a claimed screen are separate bits, so the radar comes
// back by itself when the claim ends.
bool shown() { return (g_radar.state & kOn) && !(g_radar.state & kHidden); }

// The radar's own factor and the HUD's opacity are multiplied on a 0 to 255 scale: 64 and 128 give
// 32.
std::uint8_t alpha() { return static_cast<std::uint8_t>(g_radar.opacity_factor * g_radar.hud_opacity / 255); }

void place(int slot, float x, float y) {
  const float p[4] = {x, y, 0.0f, 0.0f};
  set_sprite_position(hud_sprite(slot), p);
}

bool at_origin(int slot) {
  // Position 0, 0 marks a sprite as unused. It lets apply_visibility show the radar again without
  // the marks of absent players, and needs no extra flag for each sprite.
  float p[4] = {};
  get_sprite_position(hud_sprite(slot), p);
  return p[0] == 0.0f && p[1] == 0.0f;
}

void hide_at_origin(int slot) {
  hud_set_sprite_visible(slot, 0);
  place(slot, 0.0f, 0.0f);
}

void apply_visibility() {
  const int on = shown() ? 1 : 0;
  hud_set_sprite_visible(0, on);
  hud_set_sprite_visible(1, on);
  // Marks parked by hide_at_origin stay hidden when the rest is switched on.
  for (int s = kRadarCursorSprite; s < kRadarSprites; ++s) hud_set_sprite_visible(s, on && !at_origin(s));
}

void apply_alpha() {
  for (int s = 0; s < kRadarSprites; ++s) hud_set_sprite_alpha(s, alpha());
}

void apply_view() {
  const RadarView& v = kRadarViews[g_radar.view & 3];
  const float x = v.rect[0], y = v.rect[1], w = v.rect[2], h = v.rect[3];
  // The lower half is the upper one mirrored below it.
  place(0, x, y);
  set_sprite_rect(hud_sprite(0), 0.0f, 0.0f, w, h);
  // The second half starts at the bottom edge and its negative height reaches back up to the
  // middle. In view 0 that is from 107 + 92 = 199 up to 153, where the upper half ends.
  place(1, x, y + 2.0f * h);
  set_sprite_rect(hud_sprite(1), 0.0f, 0.0f, w, -h);
  for (int s = 0; s < 2; ++s) set_sprite_uv_rect(hud_sprite(s), v.texels[0], v.texels[1], v.texels[2], v.texels[3]);
}

struct Mark {
  bool present = false, active = false;
  int side = 0;
  float a = 0.0f, b = 0.0f;
};

void radar_coords(int view, float x, float z, float* a, float* b) {
  if (view < 2) {
    *a = x;
    *b = z;
  } else {
    *a = z;
    *b = -x;
  }
}

void apply_positions() {
  // Nothing is placed while the radar is hidden, and radar_step still clears the request, so a
  // hidden radar keeps its last positions.
  if (!shown()) return;
  Radar& r = g_radar;
  Mark marks[23];
  for (int id = 1; id <= 22; ++id) {
    Mark& m = marks[id - 1];
    m.present = look_up_player(id) != 0;
    if (!m.present) continue;
    float x = 0.0f, z = 0.0f;
    looked_up_player_position(&x, nullptr, &z);
    radar_coords(r.view, x, z, &m.a, &m.b);
    m.active = looked_up_player_active() != 0;
    m.side = looked_up_player_team() & 1;
  }
  Mark& ball = marks[22];
  ball.present = true;
  float bx = 0.0f, bz = 0.0f;
  ball_position(&bx, nullptr, &bz);
  radar_coords(r.view, bx, bz, &ball.a, &ball.b);
  ball.active = ball_active() != 0;

  const RadarView& v = kRadarViews[r.view & 3];
  const float cx = v.rect[0] + v.rect[2] / 2.0f, cy = v.rect[1] + v.rect[3];
  const float sx = v.factors[0] / v.extents[0] * v.rect[2] * 0.5f;
  const float sy = v.factors[1] / v.extents[1] * (2.0f * v.rect[3]) * 0.5f;
  // This counts runs of this function, so the swap between the sides advances only when positions
  // are applied. apply_colours reads the same bit and has to run after it, or the dots would wear
  // the other side's colour.
  ++r.blink;
  // Each side's dots take the later sprites (drawn on top) for 16 frames in turn.
  const bool left_first = (r.blink & 16u) != 0;
  int dot_slot[22];
  for (int i = 0; i < 22; ++i) {
    const int screen_side = (marks[i].side ^ hud_side_parity()) & 1;
    const int base = (screen_side == 0) == left_first ? kRadarDotSprite : kRadarDotSprite + kDotsPerSide;
    dot_slot[i] = base + i % kDotsPerSide;
  }
  // All cursors are cleared first, so one whose controller no longer has an active player
  // disappears.
  for (int s = kRadarCursorSprite; s < kRadarCursorSprite + kCursors; ++s) hide_at_origin(s);
  for (int row = 0; row < 8; ++row) {
    if (!look_up_pad_player(row)) continue;
    const int colour = pad_player_controller();
    // There are only eight cursor sprites, one for each controller number below 8; higher numbers
    // get no cursor.
    if (colour >= kCursors || !pad_player_active()) continue;
    const int id = pad_player_id();
    if (id < 1 || id > 22) continue;
    const int slot = kRadarCursorSprite + colour;
    // Sprites are placed by their corner, so half the size is taken off to centre the mark on its
    // point. The cursor is larger than the dot and shows as a rim around it.
    place(slot, cx + sx * marks[id - 1].a - kCursor / 2.0f, cy + sy * marks[id - 1].b - kCursor / 2.0f);
    set_sprite_rect(hud_sprite(slot), 0.0f, 0.0f, kCursor, kCursor);
    hud_set_sprite_visible(slot, 1);
    hud_set_sprite_alpha(slot, alpha());
  }
  for (int i = 0; i < 23; ++i) {
    const Mark& m = marks[i];
    const int slot = i < 22 ? dot_slot[i] : kRadarBallSprite;
    const float size = i < 22 ? kDot : kBall;
    if (!m.present || !m.active) {
      hide_at_origin(slot);
      continue;
    }
    place(slot, cx + sx * m.a - size / 2.0f, cy + sy * m.b - size / 2.0f);
    hud_set_sprite_visible(slot, 1);
    hud_set_sprite_alpha(slot, alpha());
    // The dot may now sit in the other sprite block, so its colour has to be set again in the same
    // step.
    r.dirty |= kDirtyColours;
  }
}

void apply_colours() {
  const bool left_first = (g_radar.blink & 16u) != 0;
  for (int i = 0; i < 2 * kDotsPerSide; ++i) {
    const int block = i < kDotsPerSide ? 0 : 1;
    // Side colours are indexed by screen side. While the bit is set, the first block belongs to
    // side 0, otherwise to side 1, as in apply_positions.
    const int colour = left_first ? block : block ^ 1;
    std::uint8_t rgba[4];
    std::memcpy(rgba, g_radar.side_colours[colour], 4);
    Sprite* s = hud_sprite(kRadarDotSprite + i);
    std::uint8_t a = 255;
    get_sprite_alpha(s, &a);
    // Setting a colour also sets alpha, so the sprite's current alpha is read back to keep the
    // radar's opacity.
    rgba[3] = a;
    set_sprite_colour(s, rgba);
  }
  set_sprite_uv_rect(hud_sprite(kRadarBallSprite), kBallTexels[0], kBallTexels[1], kBallTexels[2], kBallTexels[3]);
}

}  // namespace

void radar_init() {
  Radar& r = g_radar;
  r = Radar{};
  RegisteredTexture* sheet = g_hud.textures[0];
  // The two pitch halves go into the radar group with their own texture, the marks into the main
  // group; radar_exit has to remove them from the same groups.
  for (int s = 0; s < 2; ++s) hud_add_sprite(g_hud.radar_group, s, 0.0f, 0.0f, 0.0f, 0.0f, g_hud.textures[1]);
  for (int c = 0; c < kCursors; ++c) {
    Sprite* s = hud_add_sprite(g_hud.main_group, kRadarCursorSprite + c, 0.0f, 0.0f, kCursor, kCursor, sheet);
    set_sprite_uv_rect(s, kCursorTexels[0], kCursorTexels[1], kCursorTexels[2], kCursorTexels[3]);
    set_sprite_colour(s, kControllerColours[c]);
  }
  for (int d = 0; d < 2 * kDotsPerSide; ++d) {
    Sprite* s = hud_add_sprite(g_hud.main_group, kRadarDotSprite + d, 0.0f, 0.0f, kDot, kDot, sheet);
    set_sprite_uv_rect(s, kDotTexels[0], kDotTexels[1], kDotTexels[2], kDotTexels[3]);
  }
  Sprite* b = hud_add_sprite(g_hud.main_group, kRadarBallSprite, 0.0f, 0.0f, kBall, kBall, sheet);
  set_sprite_uv_rect(b, kBallTexels[0], kBallTexels[1], kBallTexels[2], kBallTexels[3]);
  // The pitch sprites were added without a size, so the view is applied once here. Everything then
  // starts hidden until radar_set_on and the next radar_step.
  apply_view();
  for (int s = 0; s < kRadarSprites; ++s) {
    hud_set_sprite_visible(s, 0);
    hud_set_sprite_alpha(s, alpha());
  }
  hud_register_element(kHudSlotRadar, radar_step, radar_exit);
  hud_set_element_callbacks(kHudSlotRadar, radar_set_on, radar_set_opacity);
}

void radar_set_on(int on) {
  Radar& r = g_radar;
  // With the display flag off the radar is drawn faintly, at about a quarter of the opacity, and
  // not hidden. The flag is read only here, so a change needs another call.
  r.opacity_factor = (g_hud_display_flags & kHudRadarOn) ? 255 : 64;
  r.dirty |= kDirtyVisibility | kDirtyAlpha;
  if (on) r.state |= kOn;
  else r.state &= static_cast<std::uint8_t>(~kOn);
  if (on) r.dirty |= kDirtyPositions;
}

void radar_set_opacity(int a) {
  g_radar.hud_opacity = a;
  g_radar.dirty |= kDirtyAlpha;
}

void radar_request_positions() { g_radar.dirty |= kDirtyPositions; }

void radar_set_view(int group, int mode) {
  // The group picks the level or the upright pitch, the mode one of its two places on screen:
  // group 1 and mode 0 give view 2.
  g_radar.view = static_cast<std::uint8_t>(((group & 1) * 2 + (mode & 1)) & 3);
  g_radar.dirty |= kDirtyView;
}

void radar_set_view_group(int group) { radar_set_view(group, g_radar.view & 1); }

void radar_set_side_colours(const std::uint8_t c0[4], const std::uint8_t c1[4]) {
  // The colours arrive by team and are stored by screen side, so a parity change needs a new call.
  const bool swap = hud_side_parity() != 0;
  std::memcpy(g_radar.side_colours[0], swap ? c1 : c0, 4);
  std::memcpy(g_radar.side_colours[1], swap ? c0 : c1, 4);
  g_radar.dirty |= kDirtyColours;
}

void radar_step() {
  Radar& r = g_radar;
  const int claimed = hud_screen_claimed();
  // The claim is compared with the hidden bit so that visibility is applied only when it changes,
  // not at each step.
  if (claimed != ((r.state & kHidden) ? 1 : 0)) {
    if (claimed) r.state |= kHidden;
    else r.state &= static_cast<std::uint8_t>(~kHidden);
    r.dirty |= kDirtyVisibility;
  }
  if (r.dirty & kDirtyVisibility) apply_visibility();
  if (r.dirty & kDirtyAlpha) apply_alpha();
  if (r.dirty & kDirtyView) {
    apply_view();
    r.dirty |= kDirtyPositions;
  }
  if (r.dirty & kDirtyPositions) apply_positions();
  if (r.dirty & kDirtyColours) apply_colours();
  // Clearing comes last, since the stages above set further bits for the stages after them.
  r.dirty = 0;
}

void radar_exit() {
  for (int s = 0; s < 2; ++s) {
    if (Sprite* sp = hud_sprite(s)) remove_sprite(g_hud.radar_group, sp);
    // The pitch sprites are taken out of the radar group directly, so their slots in g_hud have to
    // be cleared by hand.
    g_hud.sprites[s] = nullptr;
  }
  for (int s = kRadarCursorSprite; s < kRadarSprites; ++s) hud_remove_sprite(s);
  g_radar = Radar{};
}
