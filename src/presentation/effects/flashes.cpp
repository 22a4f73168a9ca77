/*
 * Picks at random, once per update, which light flashes show, and draws the chosen ones in two
 * passes. Settings and the on marks live in one record: the update sets the marks anew and the
 * draw functions only read them. The setters do nothing until the record exists, and its channels
 * start disabled, so the order is create, enable channels, then set intervals.
 */
#include "presentation/effects/flashes.h"

#include <memory>

#include "core/random.h"
#include "graphics/data/prim_draw.h"
#include "graphics/data/view_params.h"
#include "presentation/stadium_areas.h"
#include "presentation/stadium_slots.h"

Flashes* g_flashes = nullptr;

namespace {

std::unique_ptr<Flashes> g_flashes_record;

constexpr int kScreenChannel = 0, kFarChannel = 1, kStandChannel = 2, kStandModeChannel = 3;
constexpr int kFirstStandSlot = 8, kStands = 4;
constexpr std::uint32_t kStandFlashTexture = 11006, kFarFlashTexture = 11010;
constexpr float kStandFlashSide = 800.0f;
constexpr std::uint8_t kFarGrey = 230;
constexpr float kNearSide = 700.0f, kFarSide = 1000.0f;
constexpr std::uint8_t kNearAlpha = 180, kFarAlpha = 100;
constexpr std::uint32_t kAdditive = 0x48;
constexpr int kStadiumSpace = 2;

// Zero or less becomes 1, which fires at every update.
std::uint16_t at_least_one(int n) { return static_cast<std::uint16_t>(n <= 0 ? 1 : n); }

void additive_stadium_state(std::uint32_t texture) {
  reset_prim_draw_state();
  prim_no_depth_write();
  set_prim_space(kStadiumSpace);
  set_prim_blend(kAdditive, 0);
  apply_prim_draw_state();
  bind_prim_texture(texture);
}

void square(const float p[3], float side, const std::uint8_t colour[4]) {
  PrimQuad q;
  q.x = p[0], q.y = p[1], q.z = p[2];
  q.width = q.height = side;
  static constexpr float kWhole[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  q.uvs = kWhole;
  q.colour_mode = 1;
  q.colours = colour;
  draw_centered_quad(&q);
}

void stand_flashes() {
  float points[kStands][3];
  int n = 0;
  // When the slot cannot be drawn or has no point, n stays and the next stand reuses the place, so
  // points 0 to n - 1 are the usable ones.
  for (int j = 0; j < kStands; ++j)
    if (stadium_slot_drawable(kFirstStandSlot + j) && flag_area_point(points[n], j)) ++n;
  if (n == 0) return;
  additive_stadium_state(kStandFlashTexture);
  static constexpr std::uint8_t kWhite[4] = {255, 255, 255, 255};
  for (int i = 0; i < n; ++i) square(points[i], kStandFlashSide, kWhite);
}

void far_flash() {
  float p[3];
  if (!flash_point(p)) return;
  additive_stadium_state(kFarFlashTexture);
  // Compares the side the point lies on with the way the view looks: with p[0] 500 and a view x of
  // 0.3 the flash is 700 wide at alpha 180, with -0.3 it is 1000 wide at alpha 100.
  const bool same_side = (p[0] > 0.0f) == (get_view_direction_x() > 0.0f);
  const std::uint8_t colour[4] = {kFarGrey, kFarGrey, kFarGrey, same_side ? kNearAlpha : kFarAlpha};
  square(p, same_side ? kNearSide : kFarSide, colour);
}

void screen_flash() {
  // The darkening pass (blend 0xa1 with corner alphas 0) adds nothing on
  // this device; the flash is the light grey added over the whole screen.
  static constexpr std::uint8_t kGrey[16] = {50, 50, 50, 255, 50, 50, 50, 255, 50, 50, 50, 255, 50, 50, 50, 255};
  draw_screen_colour_quad(kGrey);
}

}  // namespace

void flashes_create_once() {
  if (!g_flashes) flashes_create();
}

// Replaces any record there is, which puts the channels back to disabled with interval 4 and the
// stand mode to off.
void flashes_create() {
  g_flashes_record = std::make_unique<Flashes>();
  g_flashes = g_flashes_record.get();
}

void flashes_stop() {
  g_flashes_record.reset();
  g_flashes = nullptr;
}

// Bit i stands for channel i, so mask 5 enables 0 and 2 and disables the others. Enabling also
// puts the interval back to 4, so a different interval must be set afterwards.
void set_flash_channels(std::uint32_t mask) {
  if (!g_flashes) return;
  for (int i = 0; i < kFlashChannels; ++i) {
    FlashChannel& c = g_flashes->channels[i];
    c.channel_enabled = 0;
    if (mask & (1u << i)) {
      c.channel_enabled = 1;
      c.on = 0;
      c.interval = 4;
    }
  }
}

void set_flash_interval(int channel, int n) {
  if (g_flashes && channel >= 0 && channel < kFlashChannels) g_flashes->channels[channel].interval = at_least_one(n);
}

// Does not enable channel 3 itself: its bit must also be given to set_flash_channels, or it does
// not fire.
void flash_stand_mode_on(int n) {
  if (!g_flashes) return;
  g_flashes->stand_mode = 1;
  g_flashes->channels[kStandModeChannel].interval = at_least_one(n);
}

void flash_stand_mode_off() {
  if (g_flashes) g_flashes->stand_mode = 0;
}

void flashes_update() {
  if (!g_flashes) return;
  for (FlashChannel& c : g_flashes->channels) {
    c.on = 0;
    if (c.channel_enabled && random_below(c.interval) == 0) c.on = 1;
  }
}

void flashes_draw_stands() {
  if (!g_flashes) return;
  const Flashes& f = *g_flashes;
  // Both channels share one set of flashes, so two firing together draw it once.
  if (f.channels[kStandChannel].on || (f.stand_mode == 1 && f.channels[kStandModeChannel].on)) stand_flashes();
}

void flashes_draw_sky() {
  if (!g_flashes) return;
  if (g_flashes->channels[kFarChannel].on) far_flash();
  if (g_flashes->channels[kScreenChannel].on) screen_flash();
}
