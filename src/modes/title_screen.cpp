// Start-up pictures, title screen and dimming overlay.
//
// Start-up pictures (mode 2), by step:
//   0  once the title module is resident, load the pictures' texture pack
//   1  wait for it
//   2  create the start-up record and the cover (a black full-screen sprite)
//   3  each frame: the picture sequence, the cover's alpha one step toward
//      its target, and the shell's boot data step, until both are done
//
// The picture sequence fades the cover in and out around each of the two
// picture groups (180 frames each at 60 Hz, 150 at 50 Hz); after the first
// the cover turns white, after the second the screen fades out.
//
// Title (mode 3), by step: fade out and load the title's pack; create the
// title record (and the image catalogues the front end needs); run the title
// logic until a press; wait for the loads; keep the press as the result.
// The title logic fades the title in, blinks the caption until controller 0
// presses a button other than a direction, then flashes it while the screen
// fades out.
#include "modes/title_screen.h"

#include <algorithm>

#include "modes/modes.h"
#include "shell/console/game_objects.h"
#include "shell/console/pad_library.h"
#include "shell/game_main.h"
#include "shell/shell.h"
#include "core/memory_area.h"
#include "core/fade.h"
#include "core/system_values.h"
#include "sound/match_sound.h"
#include "sound/sound.h"
#include "ui2d/image_catalog.h"
#include "ui2d/sprites.h"
#include "ui2d/state_nodes.h"
#include "ui2d/text_banks.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui2d.h"

namespace {

constexpr float kScreenWidth = 512.0f;
constexpr float kScreenHeight = 448.0f;
constexpr float kPictureDepth = 1000.0f;
constexpr float kCoverDepth = 10.0f;
constexpr int kFullAlpha = 255;
constexpr int kCoverSkipStep = 32;
constexpr int kPictureFramesAt60 = 180;
constexpr int kStartupFadeSpeed = 8;
constexpr int kTitleFadeOutSpeed = 128;
constexpr int kTitleBlackSpeed = 255;
constexpr int kTitleFadeInSpeed = 8;
constexpr int kBlinkStep = 4;
constexpr int kBlinkLow = 32;
constexpr int kFlashLow = 64;
constexpr int kOverlayTarget = 153;
constexpr int kOverlayStep = 16;
constexpr float kOverlayDepth = 3000.0f;
constexpr int kOverlayLayer = 1;
constexpr int kTitleLanguages = 7;
const int kPackHeaps[2] = {1, 1};
const int kCatalogueHeaps[2] = {11, 5};
const std::uint8_t kWhite[4] = {255, 255, 255, 255};
const std::uint8_t kBlack[4] = {0, 0, 0, 255};

struct SpriteEntry {
  std::uint32_t texture;
  float x, y, width, height;
  std::uint16_t u, v, texture_width, texture_height;
};

struct PictureGroup {
  std::uint32_t frames_at_60;
  std::uint32_t flags;  // bit 0: button 0x4000 of controller 0 skips it
  const SpriteEntry* sprites;
  int count;
};

const SpriteEntry kPictureGroup0[] = {
    {kStartupTextureB, 0, 0, kScreenWidth, kScreenHeight, 0, 0, 16, 16},
    {kStartupTextureB, 0, 180, 512, 88, 0, 0, 512, 88},
};
// The picture is cut into two 255-wide halves stored one above the other in a single texture, the
// second 88 rows lower. A 16 by 16 patch stretched over the whole screen lies behind them.
const SpriteEntry kPictureGroup1[] = {
    {kStartupTextureA, 0, 0, kScreenWidth, kScreenHeight, 16, 16, 16, 16},
    {kStartupTextureC, 0, 180, 255, 87, 1, 0, 255, 87},
    {kStartupTextureC, 255, 180, 255, 87, 1, 88, 255, 87},
};
const PictureGroup kPictureGroups[2] = {
    {kPictureFramesAt60, 0, kPictureGroup0, 2},
    {kPictureFramesAt60, 0, kPictureGroup1, 3},
};

// Caption texture rectangles by text language (256 x 21 in texture 20367).
const std::uint16_t kCaptionOrigin[kTitleLanguages][2] = {{0, 449}, {0, 470}, {0, 491}, {256, 449},
                                                          {256, 470}, {0, 449}, {0, 449}};


// Clamps to the target in both directions, so callers can test for the exact value. From 0 toward
// 153 in steps of 16 it passes 144 and lands on 153 at the tenth call.
int approach(int value, int target, int step) {
  return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

// Returns a visible group that the caller must free, or null if no group could be made. If a
// sprite cannot be added, the group keeps those before it; a count of 0 gives an empty group, and
// entries is then not read.
SpriteGroup* build_sprite_group(const SpriteEntry* entries, int count, float depth) {
  SpriteGroup* group = create_sprite_group();
  if (!group) return nullptr;
  set_group_draw_mode(group, kDrawTextured);
  // Shifts the origin by half a screen, so that sprite coordinates count from the top left corner.
  const float position[4] = {-kScreenWidth / 2, -kScreenHeight / 2, 0.0f, 0.0f};
  set_group_position(group, position);
  set_group_depth(group, depth);
  for (int i = 0; i < count; ++i) {
    const SpriteEntry& e = entries[i];
    Sprite* s = add_sprite(group);
    if (!s) break;
    set_sprite_rect(s, e.x, e.y, e.width, e.height);
    set_sprite_texture(s, find_texture(e.texture));
    set_sprite_uv_rect(s, static_cast<std::int16_t>(e.u), static_cast<std::int16_t>(e.v),
                       static_cast<std::int16_t>(e.texture_width), static_cast<std::int16_t>(e.texture_height));
    set_sprite_colour(s, kWhite);
    set_sprite_visible(s, 1);
  }
  set_group_visible(group, 1);
  return group;
}

// A full-screen plain sprite of one colour.
SpriteGroup* build_veil(const std::uint8_t colour[4], int alpha, float depth, int layer) {
  SpriteGroup* group = create_sprite_group();
  if (!group) return nullptr;
  set_group_draw_mode(group, 0);
  const float position[4] = {-kScreenWidth / 2, -kScreenHeight / 2, 0.0f, 0.0f};
  set_group_position(group, position);
  set_group_depth(group, depth);
  set_group_layer(group, layer);
  Sprite* s = add_sprite(group);
  set_sprite_rect(s, 0, 0, kScreenWidth, kScreenHeight);
  set_sprite_colour(s, colour);
  set_sprite_alpha(s, static_cast<std::uint8_t>(alpha));
  set_sprite_visible(s, 1);
  return group;
}

void set_veil_colour(SpriteGroup* group, const std::uint8_t colour[4], int alpha) {
  if (Sprite* s = group_sprite_at(group, 0)) {
    set_sprite_colour(s, colour);
    set_sprite_alpha(s, static_cast<std::uint8_t>(alpha));
  }
}

int picture_frames(const PictureGroup& group) {
  int frames = static_cast<int>(group.frames_at_60);
  // Multiplying before dividing keeps the whole-number result exact: 180 * 50 / 60 is 150, three
  // seconds at either rate.
  return get_rate_mode() == 1 ? frames * 50 / 60 : frames;
}

// One frame of the picture sequence; 1 once it is done.
int run_picture_sequence(StartupRecord& r) {
  // Steps 1 and 2 run once for each picture group, then step 3 ends the sequence. The caller moves
  // the cover's alpha after this call, so a target set here takes effect in the same frame, and
  // its arrival is noticed on the next.
  switch (r.step) {
    case 0:
      r.alpha = r.target = kFullAlpha;
      r.step = 1;
      return 0;
    case 1: {
      // Pictures are swapped only once the cover has reached full alpha, which hides the change.
      // On the first pass step 0 has already set alpha and target to 255, so there is no wait.
      if (r.alpha != r.target) return 0;
      SpriteGroup* previous = r.picture;
      const PictureGroup& g = kPictureGroups[r.group];
      r.picture = build_sprite_group(g.sprites, g.count, kPictureDepth);
      free_sprite_group(previous);
      r.frames = 0;
      r.target = 0;
      r.step = 2;
      return 0;
    }
    case 2: {
      const PictureGroup& g = kPictureGroups[r.group];
      int frames = picture_frames(g);
      if ((g.flags & 1) && (pad_pressed(0) & kPadSkipButton) && r.frames < frames) {
        r.frames = frames;
        r.alpha_step = kCoverSkipStep;
      }
      // The count starts at the swap, so the time the cover takes to clear is part of the 180 or
      // 150 frames.
      if (++r.frames < frames) return 0;
      if (r.group == 0) {
        r.group = 1;
        // The present alpha is passed back in, so that only the colour changes and the cover does
        // not jump.
        set_veil_colour(r.cover, kWhite, r.alpha);
        r.target = kFullAlpha;
        r.step = 1;
      } else {
        request_screen_fade(kFadeKindOut, kStartupFadeSpeed);
        r.step = 3;
      }
      return 0;
    }
    case 3:
      // The last picture must stay until the screen has faded out. Afterwards the sequence keeps
      // answering 1, because the caller may go on calling while boot data is still being prepared.
      if (!screen_fade_idle()) return 0;
      free_sprite_group(r.picture);
      r.picture = nullptr;
      r.step = 4;
      return 1;
    default:
      return 1;
  }
}

void free_startup_record() {
  StartupRecord& r = g_title_screen.startup;
  free_sprite_group(r.picture);
  free_sprite_group(r.cover);
  r = StartupRecord{};
  g_title_screen.startup_live = false;
}

// For a language outside 0..6 the group is empty and the caption is not set. Otherwise the caption
// is the group's second sprite, centred across the screen (128 + 256 + 128 = 512). The group owns
// it, so the caption pointer must not be used after the group is freed.
void build_title_sprites(TitleRecord& t) {
  int language = static_cast<int>(get_system_value(kSystemTextLanguage));
  if (language < 0 || language >= kTitleLanguages) {
    t.sprites = build_sprite_group(nullptr, 0, kPictureDepth);
    return;
  }
  const SpriteEntry entries[2] = {
      {kTitleTexture, 0, 0, kScreenWidth, kScreenHeight, 0, 0, 512, 448},
      {kTitleTexture, 128, 318, 256, 21, kCaptionOrigin[language][0], kCaptionOrigin[language][1], 256, 21},
  };
  t.sprites = build_sprite_group(entries, 2, kPictureDepth);
  t.caption = group_sprite_at(t.sprites, 1);
}

// One frame of the title logic; 1 once it is done.
int run_title_logic(TitleRecord& t) {
  switch (t.step) {
    case 0:
      request_screen_fade(kFadeKindOut, kTitleBlackSpeed);
      t.step = 1;
      return 0;
    case 1:
      if (!screen_fade_idle() || stream_channel_1_busy()) return 0;
      build_title_sprites(t);
      t.alpha = 0;
      t.target = kFullAlpha;
      set_sprite_alpha(t.caption, 0);
      request_screen_fade(kFadeKindIn, kTitleFadeInSpeed);
      t.step = 2;
      return 0;
    case 2:
      t.alpha = approach(t.alpha, t.target, kBlinkStep);
      // The equality tests work because approach lands exactly on its target. After the first rise
      // from 0 the alpha swings between 255 and 32, 56 frames each way at 4 a frame.
      if (t.alpha == kFullAlpha) t.target = kBlinkLow;
      else if (t.alpha == kBlinkLow) t.target = kFullAlpha;
      if (pad_pressed(0) & ~kPadDirectionBits) {
        SD_call(kTitleConfirmSound);
        t.alpha = kFullAlpha;
        request_screen_fade(kFadeKindOut, kTitleFadeOutSpeed);
        t.pressed = 1;
        t.step = 3;
      }
      set_sprite_alpha(t.caption, static_cast<std::uint8_t>(t.alpha));
      return 0;
    case 3:
      stop_attract_stream();
      t.step = 4;
      return 0;
    case 4:
      ++t.blink;
      // The value changes every two frames: blink 1 gives full alpha, 2 and 3 the low one, 4 and 5
      // full again.
      set_sprite_alpha(t.caption, static_cast<std::uint8_t>((t.blink / 2) % 2 ? kFlashLow : kFullAlpha));
      // The sprites must outlast the fade and the loading screen. Both pointers are cleared
      // afterwards, so the later clean-up in step_title does not free the same group again.
      if (!screen_fade_idle() || loading_screen_running()) return 0;
      free_sprite_group(t.sprites);
      t.sprites = nullptr;
      t.caption = nullptr;
      t.step = 5;
      return 0;
    default:
      return stream_channel_1_busy() ? 0 : 1;
  }
}

int update_overlay_object(void*) {
  update_dimming_overlay();
  return 0;
}

}  // namespace

TitleScreenState g_title_screen;

void reset_title_screen() {
  // Live groups are freed before the state is overwritten, since that would lose the pointers to
  // them.
  if (g_title_screen.startup_live) free_startup_record();
  if (g_title_screen.title_live) free_sprite_group(g_title_screen.title.sprites);
  destroy_dimming_overlay();
  g_title_screen = TitleScreenState{};
}

void open_startup_pictures() {
  g_title_screen.startup_step = 0;
  g_title_screen.startup_pack = language_key_file(kStartupPictureKey);
  set_button_latch(1);
}

int step_startup_pictures() {
  TitleScreenState& s = g_title_screen;
  switch (s.startup_step) {
    case 0:
      if (!title_module_ready()) return 0;
      load_texture_pack_in(s.startup_pack, kPackHeaps);
      s.startup_step = 1;
      return 0;
    case 1:
      if (!loads_idle()) return 0;
      s.startup_step = 2;
      return 0;
    case 2:
      s.startup = StartupRecord{};
      s.startup.cover = build_veil(kBlack, 0, kCoverDepth, 0);
      s.startup_live = true;
      s.startup_step = 3;
      return 0;
    default: {
      StartupRecord& r = s.startup;
      bool pictures_done = run_picture_sequence(r) != 0;
      r.alpha = approach(r.alpha, r.target, r.alpha_step);
      if (Sprite* cover = group_sprite_at(r.cover, 0)) set_sprite_alpha(cover, static_cast<std::uint8_t>(r.alpha));
      // Called once a frame until it reports that it is done, then not again. If it takes longer
      // than the pictures, this step simply goes on waiting for it.
      if (!r.boot_done) r.boot_done = startup_preparation() != 0;
      if (!pictures_done || !r.boot_done) return 0;
      // The picture sequence has freed its last group by now, so no picture sprite still uses the
      // pack.
      free_texture_pack(s.startup_pack);
      free_startup_record();
      return 1;
    }
  }
}

void close_startup_pictures() { set_button_latch(0); }

int title_module_ready() {
  // The first call requests the module and answers 0 without looking at the loads; later calls
  // poll them. The count carries over from the start-up pictures to the title, so the title makes
  // a new request only if release_title_module or a reset came in between.
  if (g_title_screen.module_calls++ == 0) {
    set_module_resident(kTitleModule);
    return 0;
  }
  return loads_idle() ? 1 : 0;
}

void release_title_module() {
  clear_module_slot(module_slot(kTitleModule));
  g_title_screen.module_calls = 0;
}

void open_title() {
  g_title_screen.title_step = 0;
  g_title_screen.result = 0;
  g_title_screen.title_pack = language_key_file(kTitlePictureKey);
}

int step_title() {
  TitleScreenState& s = g_title_screen;
  switch (s.title_step) {
    case 0:
      request_screen_fade(kFadeKindOut, kTitleFadeOutSpeed);
      if (!title_module_ready()) return 0;
      load_texture_pack_in(s.title_pack, kPackHeaps);
      s.title_step = 1;
      return 0;
    case 1:
      if (!loads_idle()) return 0;
      s.title_step = 2;
      return 0;
    case 2:
      s.title = TitleRecord{};
      s.title_live = true;
      // Loads started here can go on behind the title; step 4 waits for them once the title logic
      // has finished.
      if (!image_catalog_loaded(2)) load_image_catalog(2, kCatalogueHeaps);
      if (!image_catalog_loaded(1)) load_image_catalog(1, kCatalogueHeaps);
      set_team_textures_pending();
      s.title_step = 3;
      return 0;
    case 3:
      if (!run_title_logic(s.title)) return 0;
      s.title_step = 4;
      return 0;
    case 4:
      if (!loads_idle()) return 0;
      s.title_step = 5;
      [[fallthrough]];
    default:
      // The result must be taken before the record is cleared, and the sprites are freed before
      // their texture pack.
      s.result = s.title.pressed;
      free_sprite_group(s.title.sprites);
      s.title = TitleRecord{};
      s.title_live = false;
      free_texture_pack(s.title_pack);
      s.title_step = 0;
      return 1;
  }
}

int title_result() { return g_title_screen.result; }

// Does nothing while an overlay already exists, and the argument is not used. The group starts
// hidden at alpha 0; the logic object then drives update_dimming_overlay, so callers only need to
// set the mode.
void create_dimming_overlay(int) {
  TitleScreenState& s = g_title_screen;
  if (s.overlay_live) return;
  OverlayRecord& o = s.overlay;
  o = OverlayRecord{};
  o.group = build_veil(kBlack, 0, kOverlayDepth, kOverlayLayer);
  set_group_visible(o.group, 0);
  o.pair = create_state_pair(kOverlayDepth + 1.0f, kOverlayDepth);
  set_state_pair_layer(o.pair, kOverlayLayer);
  o.object = create_object(nullptr, update_overlay_object, nullptr, 0, 0, "init_obj");
  if (o.object) add_logic_object(o.object);
  s.overlay_live = true;
}

void create_dimming_overlay_0() { create_dimming_overlay(0); }
void create_dimming_overlay_1() { create_dimming_overlay(1); }

// Values other than 1 count as off, and without an overlay the call has no effect. Only the mode
// is stored; the fade itself happens in the updates.
void set_dimming_overlay_mode(int mode) {
  if (g_title_screen.overlay_live) g_title_screen.overlay.mode = mode == 1 ? 1 : 0;
}

void update_dimming_overlay() {
  if (!g_title_screen.overlay_live) return;
  OverlayRecord& o = g_title_screen.overlay;
  if (o.mode == 1) {
    if (!o.shown) {
      o.alpha = 0;
      set_group_visible(o.group, 1);
      o.shown = true;
    }
    // While a loading screen runs the overlay fades to 0 but stays marked as shown, so it rises
    // again by itself afterwards.
    o.target = loading_screen_running() ? 0 : kOverlayTarget;
  } else {
    o.target = 0;
    // Hides the group one call after alpha has reached 0, since this test comes before the step
    // below. Falling from 153 by 16 takes ten calls, the last one clamped from 9 to 0.
    if (o.shown && o.alpha == 0) {
      set_group_visible(o.group, 0);
      o.shown = false;
    }
  }
  o.alpha = approach(o.alpha, o.target, kOverlayStep);
  set_group_alpha(o.group, static_cast<std::uint8_t>(o.alpha));
}

void destroy_dimming_overlay() {
  TitleScreenState& s = g_title_screen;
  if (!s.overlay_live) return;
  // The object that calls the update is removed before the group it works on is freed.
  if (s.overlay.object) remove_object(s.overlay.object);
  free_sprite_group(s.overlay.group);
  free_state_pair(s.overlay.pair);
  s.overlay = OverlayRecord{};
  s.overlay_live = false;
}

int dimming_overlay_alpha() { return g_title_screen.overlay_live ? g_title_screen.overlay.alpha : 0; }

void set_button_glyph_style(int style) { g_title_screen.glyph_style = style; }
int button_glyph_style() { return g_title_screen.glyph_style; }
