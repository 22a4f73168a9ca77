/*
 * Turns the rotating ad boards by one shared scroll value and moves the sky dome with the camera.
 * ad_boards_setup gives each board its picture in two slots, ad_boards_tick advances the scroll,
 * and ad_boards_scroll hands it to those slots. sky_light_setup must run before sky_dome_follow,
 * which uses the scale it stores.
 */
#include "presentation/stadium_boards.h"

#include "core/system_values.h"
#include "graphics/data/view_params.h"
#include "presentation/stadium_effects.h"
#include "presentation/stadium_env.h"
#include "presentation/stadium_slots.h"
#include "presentation/stadium_textures.h"

AdBoardTimer g_ad_boards;

namespace {

constexpr int kBoardSlots[2] = {21, 3};
constexpr int kSkySlot = 0;
// 1080 ticks at 60 a second and 900 at 50 both make a turn of 18 seconds.
constexpr std::int16_t kTurnFrames60 = 1080, kTurnFrames50 = 900;
constexpr std::int16_t kScrollSteps = 50;
constexpr float kScrollStep = 0.005f;
constexpr float kQuarter = 0.25f;
constexpr float kSkyHeightShare = 0.9f;
constexpr float kPercent = 0.01f;

// Lifetime: from the stadium set-up to the next.
std::vector<AdBoardEntry> g_boards;
float g_sky_scale = 0.0f;

}  // namespace

void ad_boards_setup(const std::vector<AdBoardEntry>& table) {
  g_boards = table;
  g_ad_boards = AdBoardTimer{};
  for (std::size_t i = 0; i < g_boards.size(); ++i) {
    const auto slot = static_cast<std::uint16_t>(kBoardTextureSlot + i);
    for (int s : kBoardSlots)
      stadium_slot_texture_reset(s, slot, kBoardImage + g_boards[i].image, g_boards[i].quarter * kQuarter, kQuarter);
  }
}

void ad_boards_tick() {
  if (!g_fx_params.animate) return;
  AdBoardTimer& t = g_ad_boards;
  const std::int16_t turn = get_rate_mode() == 1 ? kTurnFrames50 : kTurnFrames60;
  if (++t.frames >= turn) t.frames = 0;
  // A move starts when frames wraps to 0 and lasts while steps is not 0: 50 ticks of 0.005 shift
  // the pictures by 0.25, one quarter, then the boards rest until the next wrap.
  if (t.frames != 0 && t.steps == 0) return;
  t.steps = static_cast<std::int16_t>((t.steps + 1) % kScrollSteps);
  t.scroll += kScrollStep;
  // Going on from 0.005 instead of 1.005 drops one whole unit and keeps the value bounded.
  if (t.scroll > 1.0f) t.scroll = kScrollStep;
}

void ad_boards_scroll() {
  for (std::size_t i = 0; i < g_boards.size(); ++i) {
    if (!g_boards[i].rotating) continue;
    const auto slot = static_cast<std::uint16_t>(kBoardTextureSlot + i);
    for (int s : kBoardSlots) stadium_slot_texture_scroll(s, slot, 1, g_boards[i].quarter * kQuarter + g_ad_boards.scroll);
  }
}

void sky_light_setup() {
  int factor;
  std::uint8_t rgb[3];
  stadium_env_sky_colour(&factor, rgb);
  g_sky_scale = static_cast<float>(factor) * kPercent;
  // Black means no colour of its own: texture 10008 then stays as it is.
  if (rgb[0] || rgb[1] || rgb[2]) {
    const std::uint8_t colour[4] = {rgb[0], rgb[1], rgb[2], 128};
    fill_texture_10008(colour);
  }
}

float sky_light_scale() { return g_sky_scale; }

void sky_dome_follow() {
  if (!stadium_slot_drawable(kSkySlot)) return;
  // The eye and the slot placement are both in pitch units.
  const plat::D3DXVECTOR4 eye = get_camera_eye();
  // With a factor of 50 the scale is 0.5, so an eye at x 100 puts the dome at x 50; the height
  // share is fixed.
  stadium_slot_place(kSkySlot, eye.x * g_sky_scale, eye.y * kSkyHeightShare, eye.z * g_sky_scale);
}

void reset_board_records() {
  g_boards = std::vector<AdBoardEntry>{};
  g_sky_scale = 0.0f;
}
