#include "presentation/hud_core.h"

#include <algorithm>

#include "match/core/match_frame.h"
#include "match/core/play_modes.h"
#include "match/core/team_data.h"
#include "presentation/hud_requests.h"
#include "presentation/hud_score_clock.h"
#include "shell/console/game_objects.h"
#include "ui2d/fonts.h"
#include "ui2d/sprites.h"
#include "ui2d/text_labels.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui2d.h"

std::uint16_t g_hud_display_flags = kHudDisplayDefaults;
HudState g_hud;
HudFadeOut g_hud_fade_out;

namespace {

constexpr std::uint32_t kHudSheet = 20160;
constexpr std::uint32_t kHudSecondSheet = 20161;
constexpr float kTextDepth = 3250.0f;
constexpr int kClockGlyphFont = 23;
constexpr int kAlphaStep = 32;
constexpr int kFadeOutSteps = 62;
constexpr int kTimerWord = 10;
constexpr int kTimerStepWord = 11;

bool shootout() { return g_match_settings.play_mode == kPlayModeShootout; }

void each_opacity(int alpha) {
  for (int i = 0; i < g_hud.order_count; ++i)
    if (HudOpacityFn f = g_hud.slots[g_hud.order[i]].opacity) f(alpha);
}

void each_show(int shown) {
  for (int i = 0; i < g_hud.order_count; ++i)
    if (HudShowFn f = g_hud.slots[g_hud.order[i]].show) f(shown);
}

// The current alpha moves toward the target by 256, so it equals it at once.
void snap_to_target() {
  g_hud.current_alpha = g_hud.target_alpha;
  each_opacity(255);
}

SpriteGroup* make_group(float depth, std::uint32_t mode) {
  SpriteGroup* g = create_sprite_group();
  set_group_depth(g, depth);
  set_group_draw_mode(g, mode);
  set_group_layer(g, 3);
  return g;
}

int hud_object_update(void*) {
  hud_update();
  return 0;
}

void hud_init_elements() {
  g_hud.order_count = 0;
  g_hud.list_live = 1;
  score_clock_init();
  for (HudStepTimer& t : g_hud.timers) t = HudStepTimer{};
  g_hud.timers_live = 1;
}

void hud_build() {
  g_hud.display_flags = g_hud_display_flags;
  g_hud.main_group = make_group(kHudBaseDepth, kDrawTextured);
  g_hud.radar_group = make_group(kHudBaseDepth + 1.0f, kDrawTextured);
  g_hud.textures[0] = find_texture(kHudSheet);
  g_hud.textures[1] = find_texture(kHudSecondSheet);
  g_hud.textures[2] = find_texture(kHudSheet);
  // Never shown: it keeps the clock's glyphs in use.
  if (font_loaded(kClockGlyphFont)) hud_add_text(kClockGlyphFont, 0, "0123456789stndex.:-LOSSTIME", 0.0f, 0.0f);
  if (g_hud.texts[0]) set_text_visible(g_hud.texts[0], 0);
  g_hud.rect_group = make_group(kHudBaseDepth + 4.0f, 0);
  g_hud.extra_groups[0] = make_group(kHudBaseDepth, kDrawTextured | kDrawCornerColours);
  g_hud.extra_groups[1] = make_group(kHudBaseDepth, kDrawTextured);
  g_hud.current_alpha = g_hud.target_alpha = 255;
  g_hud.alpha_step = kAlphaStep;
  hud_init_elements();
  g_hud.flags |= kHudActive | kHudShown;
}

bool valid_slot(int slot) { return slot >= 0 && slot < kHudElementSlots; }

int side_fix(int side) { return (side ^ hud_side_parity()) & 1; }

int on_request(HudAction action, const HudActionArgs& args) {
  switch (action) {
    case HudAction::ApplyOptions: hud_apply_options(); return 0;
    case HudAction::ResetOptions: hud_reset_options(); return 0;
    case HudAction::SetShown: hud_show(args.a); return 0;
    case HudAction::OptionElementA:
      score_clock_set_score_enabled(args.a && (g_hud_display_flags & kHudScoreOn));
      return 0;
    case HudAction::OptionElementB:
      score_clock_set_clock_enabled(args.a && (g_hud_display_flags & kHudClockOn));
      return 0;
    case HudAction::ClearCounter: hud_restart_step_timer(args.a); return 0;
    case HudAction::StepTimer: return hud_step_timer(args.a);
    case HudAction::FadeFinish: hud_fade_out_finish(); return 0;
    case HudAction::FadeStep: return hud_fade_out_step();
    default:
      // Elements not present on this HUD take nothing.
      (void)side_fix;
      return 0;
  }
}

}  // namespace

void reset_hud_for_tests() {
  if (g_hud.flags & kHudActive) hud_destroy();
  g_hud = HudState{};
  g_hud_fade_out = HudFadeOut{};
  g_hud_display_flags = kHudDisplayDefaults;
}

void hud_create() {
  g_hud = HudState{};
  hud_build();
  g_hud.target_alpha = 0;
  snap_to_target();
  if (!g_hud.object) {
    g_hud.object = create_object(nullptr, hud_object_update, nullptr, 0, 0, "hud");
    if (g_hud.object) add_logic_object(g_hud.object);
  }
}

int hud_exists() { return (g_hud.flags & kHudActive) != 0; }

void hud_destroy() {
  if (g_hud.list_live) {
    for (int i = 0; i < g_hud.order_count; ++i)
      if (HudExitFn f = g_hud.slots[g_hud.order[i]].exit) f();
    for (HudElementSlot& s : g_hud.slots) s = HudElementSlot{};
    g_hud.order_count = 0;
    g_hud.list_live = 0;
  }
  hud_free_texts();
  g_hud.timers_live = 0;
  g_hud.flags &= ~kHudShown;
  for (SpriteGroup** g : {&g_hud.main_group, &g_hud.radar_group, &g_hud.rect_group, &g_hud.extra_groups[0],
                          &g_hud.extra_groups[1]}) {
    free_sprite_group(*g);
    *g = nullptr;
  }
  for (Sprite*& s : g_hud.sprites) s = nullptr;
  g_hud.flags &= ~(kHudActive | kHudShown);
  if (g_hud.object) {
    remove_object(g_hud.object);
    g_hud.object = nullptr;
  }
}

void hud_show(int on) {
  if (on) {
    if (shootout()) {
      hud_snap_visible(1);
    } else {
      hud_set_shown(1);
      g_hud.target_alpha = 255;
    }
    return;
  }
  hud_set_shown(0);
  g_hud.target_alpha = 0;
  snap_to_target();
}

void hud_snap_visible(int now) {
  g_hud.target_alpha = 255;
  if (now) snap_to_target();
}

int hud_set_shown(int flag) {
  const int old = (g_hud.flags & kHudShown) ? 1 : 0;
  if (flag) g_hud.flags |= kHudShown;
  else g_hud.flags &= ~kHudShown;
  each_show(flag ? 1 : 0);
  return old;
}

int hud_fade_out_step() {
  HudFadeOut& f = g_hud_fade_out;
  if (f.counter < kFadeOutSteps) {
    const int a = 255 - 4 * f.counter;
    f.alpha = static_cast<std::uint8_t>(a < 0 ? 0 : a);
    g_hud.target_alpha = f.alpha;
    ++f.counter;
    return 0;
  }
  if (f.counter == kFadeOutSteps) {
    hud_set_shown(0);
    f.counter = kFadeOutSteps + 1;
    f.alpha = 255;
    g_hud.target_alpha = 255;
    return 1;
  }
  g_hud.target_alpha = f.alpha;
  return 1;
}

void hud_fade_out_finish() {
  if (g_hud_fade_out.counter == 0) return;
  while (g_hud_fade_out.counter < kFadeOutSteps + 1) hud_fade_out_step();
  g_hud_fade_out.counter = 0;
}

void hud_apply_options() {
  if (!shootout()) {
    score_clock_set_clock_enabled((g_hud_display_flags & kHudClockOn) != 0);
    score_clock_set_score_enabled((g_hud_display_flags & kHudScoreOn) != 0);
  }
  hud_fade_out_finish();
}

void hud_reset_options() {
  hud_reapply_radar_mode();
  hud_apply_options();
}

// The radar and the kick gauges are not on this HUD: nothing to re-apply.
void hud_reapply_radar_mode() {}

void hud_register_element(int slot, HudUpdateFn update, HudExitFn exit) {
  if (!valid_slot(slot) || !g_hud.list_live) return;
  HudElementSlot& s = g_hud.slots[slot];
  if (!s.registered) g_hud.order[g_hud.order_count++] = static_cast<std::int8_t>(slot);
  s = HudElementSlot{1, update, exit, nullptr, nullptr};
}

void hud_unregister_element(int slot) {
  if (!valid_slot(slot) || !g_hud.slots[slot].registered) return;
  std::int8_t* end = std::remove(g_hud.order, g_hud.order + g_hud.order_count, static_cast<std::int8_t>(slot));
  g_hud.order_count = static_cast<std::int32_t>(end - g_hud.order);
  g_hud.slots[slot] = HudElementSlot{};
}

void hud_set_element_callbacks(int slot, HudShowFn show, HudOpacityFn opacity) {
  if (!valid_slot(slot)) return;
  HudElementSlot& s = g_hud.slots[slot];
  s.show = show;
  s.opacity = opacity;
  if (show) show((g_hud.flags & kHudShown) ? 1 : 0);
  if (opacity) opacity(g_hud.current_alpha);
}

void hud_claim_screen() { g_hud.flags = (g_hud.flags & ~(3u << kHudClaimShift)) | (2u << kHudClaimShift); }
int hud_screen_claimed() { return (g_hud.flags >> kHudClaimShift) & 3u ? 1 : 0; }

int hud_freeze_score(int on) {
  const int old = hud_score_frozen();
  if (on) g_hud.flags |= kHudScoreFrozen;
  else g_hud.flags &= ~kHudScoreFrozen;
  return old;
}
int hud_score_frozen() { return (g_hud.flags & kHudScoreFrozen) ? 1 : 0; }

int hud_side_parity() { return g_match_frame.period_parity & 1; }

void hud_restart_step_timer(int n) {
  if (n >= 0 && n < 4) g_hud.timers[n] = HudStepTimer{};
}

int hud_step_timer(int n) {
  if (n < 0 || n >= 4 || !g_hud.timers_live) return 0;
  if (g_match_settings.play_mode == kPlayModeDrills) return 0;
  HudStepTimer& t = g_hud.timers[n];
  switch (t.state) {
    case 0:
    case 1:
      ++t.count;
      t.state = t.count <= 8 ? 1 : 2;
      return 1;
    case 2:
    case 3:
      if (t.state == 2) t.count = 0;
      ++t.count;
      if (t.count <= 128) {
        t.state = 3;
      } else {
        t.state = 4;
        t.count = 8;
      }
      return 1;
    case 4:
      if (--t.count <= 0) t.state = 5;
      return 1;
    case 5:
      return 0;
    default:
      return 1;
  }
}

void hud_poll_requests() { take_hud_requests(on_request, hud_side_parity()); }

void hud_update() {
  if (!(g_hud.flags & kHudActive)) return;
  hud_poll_requests();
  const std::int16_t before = g_hud.current_alpha;
  if (g_hud.current_alpha < g_hud.target_alpha)
    g_hud.current_alpha = static_cast<std::int16_t>(std::min<int>(g_hud.current_alpha + g_hud.alpha_step, g_hud.target_alpha));
  else if (g_hud.current_alpha > g_hud.target_alpha)
    g_hud.current_alpha = static_cast<std::int16_t>(std::max<int>(g_hud.current_alpha - g_hud.alpha_step, g_hud.target_alpha));
  if (g_hud.current_alpha != before) each_opacity(255);
  for (int i = 0; i < g_hud.order_count; ++i)
    if (HudUpdateFn f = g_hud.slots[g_hud.order[i]].update) f();
  const std::uint32_t claim = (g_hud.flags >> kHudClaimShift) & 3u;
  if (claim) g_hud.flags = (g_hud.flags & ~(3u << kHudClaimShift)) | ((claim - 1) << kHudClaimShift);
}

// ---------------------------------------------------------------- slots

namespace {
bool sprite_slot(int slot) { return slot >= 0 && slot < kHudSpriteSlots; }
}  // namespace

Sprite* hud_add_sprite(SpriteGroup* group, int slot, float x, float y, float w, float h, RegisteredTexture* texture) {
  if (!sprite_slot(slot) || !group) return nullptr;
  Sprite* s = add_sprite(group);
  const float p[4] = {x, y, 0.0f, 0.0f};
  set_sprite_position(s, p);
  set_sprite_rect(s, 0.0f, 0.0f, w, h);
  set_sprite_texture(s, texture);
  set_sprite_visible(s, 1);
  g_hud.sprites[slot] = s;
  return s;
}

Sprite* hud_add_rect(int slot, float x, float y, float w, float h, const std::uint8_t rgba[4]) {
  Sprite* s = hud_add_sprite(g_hud.rect_group, slot, x, y, w, h, nullptr);
  if (s) set_sprite_colour(s, rgba);
  return s;
}

void hud_remove_sprite(int slot) {
  if (!sprite_slot(slot) || !g_hud.sprites[slot]) return;
  remove_sprite(g_hud.main_group, g_hud.sprites[slot]);
  g_hud.sprites[slot] = nullptr;
}

void hud_remove_rect(int slot) {
  if (!sprite_slot(slot) || !g_hud.sprites[slot]) return;
  remove_sprite(g_hud.rect_group, g_hud.sprites[slot]);
  g_hud.sprites[slot] = nullptr;
}

void hud_set_sprite_visible(int slot, int on) {
  if (sprite_slot(slot)) set_sprite_visible(g_hud.sprites[slot], static_cast<std::uint8_t>(on));
}
void hud_set_sprite_alpha(int slot, std::uint8_t alpha) {
  if (sprite_slot(slot)) set_sprite_alpha(g_hud.sprites[slot], alpha);
}
Sprite* hud_sprite(int slot) { return sprite_slot(slot) ? g_hud.sprites[slot] : nullptr; }

TextLabel* hud_add_text(int font, int slot, const char* string, float x, float y) {
  if (slot < 0 || slot >= kHudTextSlots || !font_loaded(font)) return nullptr;
  hud_free_text(slot);
  const float p[3] = {x, y, kTextDepth};  // the label reads x, y and depth
  TextLabel* t = create_text_label(font, p, string);
  if (t) {
    set_text_depth(t, kTextDepth);
    set_text_layer(t, 3);
  }
  g_hud.texts[slot] = t;
  return t;
}

void hud_free_text(int slot) {
  if (slot < 0 || slot >= kHudTextSlots) return;
  free_text_label(g_hud.texts[slot]);
  g_hud.texts[slot] = nullptr;
}

void hud_free_texts() {
  for (int i = 0; i < kHudTextSlots; ++i) hud_free_text(i);
}
