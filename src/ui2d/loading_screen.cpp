#include "ui2d/loading_screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "shell/console/game_objects.h"
#include "core/memory_area.h"
#include "core/fade.h"
#include "graphics/device/screen_state.h"
#include "ui2d/layouts.h"
#include "ui2d/screen_cover.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"
#include "ui2d/texture_utils.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui2d.h"

LoadingPanelServices g_loading_panel_services;

namespace {

// Lifetime: from create_loading_screen to free_loading_screen or the
// object's exit.
struct LoadingScreenGlobal {
  GameObject* object = nullptr;
};
LoadingScreenGlobal g_loading;

constexpr int kSets[5] = {2, 1, 0, 3, 4};
enum { kIndBar = 0, kIndStrip = 1, kIndCaption = 2, kIndRunning = 3, kIndSpare = 4 };
constexpr int kHintFrames = 7 * 60;

void free_indicator(LoadingScreen* w) {
  for (LayoutInstance*& in : w->indicator) {
    free_layout_instance(in);
    in = nullptr;
  }
}

// Builds the indicator; false while its layout file is still loading.
// A file that failed to load (nothing left in the queue) gives no
// indicator instead of holding the screen.
bool build_indicator(LoadingScreen* w) {
  LayoutFile* file = find_layout_file(kLoadingLayoutFile);
  if (!file) {
    load_layout_file_default(kLoadingLayoutFile);
    return loads_idle() != 0;
  }
  for (int i = 0; i < 5; ++i) {
    LayoutInstance* in = create_layout_instance(file);
    w->indicator[i] = in;
    set_layout_set(in, kSets[i]);
    set_layout_animation(in, 0);
    set_layout_visible(in, 1);
    set_layout_play_mode(in, 1);
    set_layout_depth(in, -65535.0f);
    set_layout_layer(in, 1);
  }
  set_layout_visible(w->indicator[kIndSpare], 0);
  set_layout_option_b(w->indicator[kIndCaption], 2);
  // The caption's text part 0 as a label of layer 1.
  LayoutInstance* caption = w->indicator[kIndCaption];
  const std::int32_t text_id = layout_part_text_id(caption, 0);
  if (text_id >= 0) {
    LayoutItem* item = create_layout_part_label(caption, text_bank_of(static_cast<std::uint32_t>(text_id)), 0);
    set_text_layer(layout_item_label(item), 1);
  }
  if (!w->plain_indicator) {
    set_layout_visible(w->indicator[kIndBar], 0);
    set_layout_play_mode(w->indicator[kIndRunning], 2);
    set_layout_alpha(w->indicator[kIndRunning], 0);
  } else {
    set_layout_visible(w->indicator[kIndStrip], 0);
    set_layout_visible(w->indicator[kIndRunning], 0);
  }
  return true;
}

void apply_indicator_alpha(LoadingScreen* w) {
  if (w->indicator[kIndBar]) set_layout_colour_alpha(w->indicator[kIndBar], static_cast<std::uint8_t>(w->indicator_alpha));
  if (w->indicator[kIndRunning]) set_layout_alpha(w->indicator[kIndRunning], w->indicator_alpha);
}

void pulse_caption(LoadingScreen* w) {
  if (w->pulse_alpha < 51.2f) {
    ++w->pulse_alpha;
  } else {
    w->pulse_angle += 0.0997331f;
    w->pulse_alpha = static_cast<std::uint8_t>(static_cast<int>(std::sin(w->pulse_angle) * 102.4f + 153.6f));
  }
  if (w->indicator[kIndCaption]) {
    set_layout_colour_alpha(w->indicator[kIndCaption], w->pulse_alpha);
    for (LayoutItem* item = w->indicator[kIndCaption]->first_item; item; item = item->next)
      set_text_alpha(layout_item_label(item), w->pulse_alpha);
  }
}

bool picture_registered(const LoadingScreen* w) {
  return w->picture_texture >= 0 && find_texture(static_cast<std::uint32_t>(w->picture_texture)) != nullptr;
}

bool hint_test(LoadingScreen* w) {
  w->picture_loaded = picture_registered(w) ? 1 : 0;
  const bool base = w->picture_loaded && !w->picture_shown;
  if (w->hint_count >= 2) return false;
  if ((w->hint_kind == 7 || w->hint_kind == 8) && picture_registered(w) && w->hint_timer <= 0) return true;
  if (w->hint_timer != 0) --w->hint_timer;
  return base;
}

void grow_alpha(LoadingScreen* w) {
  w->indicator_alpha = std::min(255, w->indicator_alpha + w->fade_step);
  apply_indicator_alpha(w);
}

// A running screen fade or a cover that is not fully raised ends the wait.
bool cover_disturbed() {
  return screen_fade_request().state == kFadeRunning || screen_cover_state() != kCoverRaised;
}

void build_picture_group(LoadingScreen* w) {
  if (w->picture_group) return;
  w->picture_group = create_sprite_group();
  set_group_draw_mode(w->picture_group, kDrawTextured);
  const float position[4] = {-256.0f, -224.0f, 1.0f, 0.0f};
  set_group_position(w->picture_group, position);
  set_group_layer(w->picture_group, 1);
  w->picture_sprite = add_sprite(w->picture_group);
  set_sprite_rect(w->picture_sprite, 0, 0, 512, 448);
  set_sprite_visible(w->picture_sprite, 1);
  set_group_visible(w->picture_group, 0);
}

void free_picture_group(LoadingScreen* w) {
  free_sprite_group(w->picture_group);
  w->picture_group = nullptr;
  w->picture_sprite = nullptr;
  w->picture_shown = 0;
}

// The picture group textured with the loading picture (the middle 448 rows
// of its 512 x 512 texture), shown at an alpha.
void show_picture(LoadingScreen* w, std::uint8_t alpha) {
  if (!w->picture_sprite) return;
  if (!w->picture_shown) {
    set_sprite_texture(w->picture_sprite, find_texture(static_cast<std::uint32_t>(w->picture_texture)));
    const float uvq[12] = {0, 0.0625f, 1, 1, 0.0625f, 1, 0, 0.9375f, 1, 1, 0.9375f, 1};
    set_sprite_uv_fraction(w->picture_sprite, uvq);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    set_sprite_colour(w->picture_sprite, white);
    set_group_visible(w->picture_group, 1);
    w->picture_shown = 1;
  }
  set_sprite_alpha(w->picture_sprite, alpha);
}

// The loading picture's texture and pack; after a requested picture the
// overlay panel is closed and the replay memory area (which held the pack)
// closed.
void free_loading_picture(LoadingScreen* w) {
  free_picture_group(w);
  if (w->picture_pack_key < 0) return;
  free_texture_pack(language_key_file(w->picture_pack_key));
  w->picture_texture = -1;
  w->picture_pack_key = -1;
  w->picture_loaded = 0;
  close_overlay_panel();
  if (w->panel_flag) {
    close_overlay_panel();
    if (g_loading_panel_services.release_panels) g_loading_panel_services.release_panels();
    w->panel_flag = 0;
  }
  close_replay_memory_area();
}

// The picture the cover shows: the requested one while it is registered,
// else none (1). Unless the loading picture is registered, the cover shows a
// copy under kLoadingPictureCopy, so the owner may free the original's pack
// while the screen is up.
void choose_shown_picture(LoadingScreen* w) {
  std::int32_t picture = w->requested_picture;
  if (picture != 1 && (picture <= 0 || !find_texture(static_cast<std::uint32_t>(picture)))) picture = 1;
  if (picture != 1 && !w->picture_loaded) {
    release_texture_id(kLoadingPictureCopy);
    picture = clone_registered_texture(static_cast<std::uint32_t>(picture), kLoadingPictureCopy) ? kLoadingPictureCopy : 1;
  }
  w->shown_picture = picture;
}

// Releases the copy; a cover still showing it is taken down first.
void release_shown_picture(LoadingScreen* w) {
  if (w->shown_picture == kLoadingPictureCopy) {
    if (g_screen_cover.group && g_screen_cover.id == kLoadingPictureCopy) free_screen_cover();
    release_texture_id(kLoadingPictureCopy);
  }
  w->shown_picture = -1;
}

void finish(LoadingScreen* w) {
  free_loading_picture(w);
  free_indicator(w);
  w->hint_kind = 0;
  w->hint_count = 0;
  w->panel_alpha = 0;
  w->picture_shown = 0;
  w->next_state = 1;
}

void stop_requested(LoadingScreen* w) {
  w->flags &= ~3u;
  set_layout_visible(w->indicator[kIndStrip], 0);
  set_layout_visible(w->indicator[kIndCaption], 0);
  w->next_state = 6;
}

// One frame of a hint (state 5), by step:
//   0 to 1 when a card is up (fade it out), else to 2 (bring the picture in)
//   1 the card's alpha falls by 5 a frame to 0
//   2 the picture's alpha rises by 5 a frame to 255
//   3 the next card is chosen (8 after 7, 7 after 8, else the front end's
//     first choice) and, once the cards' resources are in, opened on the
//     loading layer, stepped once and kept at alpha 0
//   4 the card runs three steps a frame (its build and fade-in) while the
//     count rises to 255, hidden
//   5 the card runs and its alpha rises by 5 a frame to 255
//   6 the timer to the next hint starts and the screen waits again
void hint_step(LoadingScreen* w) {
  const bool panel = w->panel_flag != 0;
  if (w->step == 0) w->step = w->panel_alpha ? 1 : 2;
  switch (w->step) {
    case 1:
      set_overlay_panel_alpha(w->panel_alpha);
      w->panel_alpha = static_cast<std::uint8_t>(std::max(0, w->panel_alpha - 5));
      if (w->panel_alpha == 0) w->step = 3;
      return;
    case 2:
      w->panel_alpha = static_cast<std::uint8_t>(std::min(255, w->panel_alpha + 5));
      show_picture(w, w->panel_alpha);
      if (w->panel_alpha == 255) w->step = 3;
      return;
    case 3: {
      if (w->indicator[kIndRunning]) set_layout_visible(w->indicator[kIndRunning], 0);
      const LoadingPanelServices& sv = g_loading_panel_services;
      if (panel && sv.panels_ready && !sv.panels_ready()) return;
      const int first = sv.first_hint ? sv.first_hint() : 8;
      w->hint_kind = w->hint_kind == 7 ? 8 : w->hint_kind == 8 ? 7 : first;
      if (!panel) {
        w->step = 6;
        return;
      }
      open_overlay_panel(w->hint_kind, 1);
      move_overlay_panel_to_loading_layer();
      update_overlay_panel();
      set_overlay_panel_alpha(0);
      w->panel_alpha = 0;
      w->step = 4;
      return;
    }
    case 4:
      for (int i = 0; i < 3; ++i) update_overlay_panel();
      w->panel_alpha = static_cast<std::uint8_t>(std::min(255, w->panel_alpha + 5));
      if (w->panel_alpha == 255) {
        set_overlay_panel_alpha(0);
        if (w->indicator[kIndRunning]) set_layout_visible(w->indicator[kIndRunning], 0);
        w->panel_alpha = 0;
        w->step = 5;
      }
      return;
    case 5:
      update_overlay_panel();
      w->panel_alpha = static_cast<std::uint8_t>(std::min(255, w->panel_alpha + 5));
      set_overlay_panel_alpha(w->panel_alpha);
      if (w->panel_alpha == 255) w->step = 6;
      return;
    default:
      w->hint_timer = kHintFrames;
      ++w->hint_count;
      w->next_state = 4;
      return;
  }
}

int loading_update(void* work) {
  auto* w = static_cast<LoadingScreen*>(work);
  w->next_state = w->state;
  switch (w->state) {
    case 0: w->next_state = 1; break;
    case 1:
      if (w->flags & 1) {
        w->flags &= ~3u;
        w->next_state = 2;
      }
      break;
    case 2:
      build_picture_group(w);
      if (!build_indicator(w)) break;
      w->indicator_alpha = 0;
      w->fade_step = 15;
      apply_indicator_alpha(w);
      w->next_state = 3;
      break;
    case 3:
      grow_alpha(w);
      if (w->step == 0) {
        choose_shown_picture(w);
        if (w->indicator[kIndBar]) set_layout_animation(w->indicator[kIndBar], 0);
        w->step = 1;
      }
      if (start_screen_fade(w->picture_loaded ? kCoverFade : static_cast<std::uint32_t>(w->shown_picture)))
        w->next_state = 4;
      break;
    case 4:
      grow_alpha(w);
      if (cover_disturbed()) w->flags |= 2;
      if (hint_test(w)) w->next_state = 5;
      if (w->flags & 2) stop_requested(w);
      pulse_caption(w);
      break;
    case 5:
      pulse_caption(w);
      if (cover_disturbed()) w->flags |= 2;
      if (w->flags & 2) {
        w->flags &= ~3u;
        free_indicator(w);
        w->next_state = 6;
        break;
      }
      hint_step(w);
      break;
    case 6:
      if (w->picture_loaded && w->picture_sprite) {
        set_sprite_alpha(w->picture_sprite, 0);
        if (w->panel_flag) set_overlay_panel_alpha(0);
      }
      w->indicator_alpha = std::max(0, w->indicator_alpha - w->fade_step);
      apply_indicator_alpha(w);
      if (update_screen_fade()) {
        release_shown_picture(w);
        w->picture_loaded = 0;
        free_picture_group(w);
        finish(w);
      }
      break;
    default: w->flags |= 4; break;
  }
  if (w->next_state != w->state) {
    w->state = w->next_state;
    w->step = 0;
  }
  return (w->flags & 4) ? 1 : 0;
}

// The work record is set up at creation, so a start asked for before the
// object's first step is kept.
int loading_init(void*, std::uintptr_t, GameObject*) { return 1; }

int loading_exit(void* work) {
  auto* w = static_cast<LoadingScreen*>(work);
  free_indicator(w);
  release_shown_picture(w);
  free_loading_picture(w);
  g_loading.object = nullptr;
  return 1;
}

}  // namespace

void create_loading_screen() {
  if (g_loading.object) return;
  g_loading.object =
      create_object(loading_init, loading_update, loading_exit, sizeof(LoadingScreen), 0, "mnNowloadingMainInit");
  if (!g_loading.object) return;
  auto* w = new (g_loading.object->work) LoadingScreen{};
  w->requested_picture = 1;
  add_logic_object(g_loading.object);
}

LoadingScreen* loading_screen() {
  if (!g_loading.object) return nullptr;
  return static_cast<LoadingScreen*>(g_loading.object->work);
}

void free_loading_screen() {
  if (!g_loading.object) return;
  if (LoadingScreen* w = loading_screen()) {
    free_indicator(w);
    release_shown_picture(w);
    free_loading_picture(w);
  }
  remove_object(g_loading.object);
  g_loading.object = nullptr;
}

void start_loading_screen(int which) {
  LoadingScreen* w = loading_screen();
  if (!w) return;
  w->flags |= which == 1 ? 1u : 2u;
  if (which == 0 && w->picture_group) {
    set_group_depth(w->picture_group, 1.0f);
    set_group_layer(w->picture_group, 1);
  }
}

int request_loading_picture() {
  LoadingScreen* w = loading_screen();
  if (!w || w->picture_texture >= 0) return 0;
  static constexpr int kPictureHeaps[2] = {1, 15};
  load_texture_pack_in(language_key_file(kLoadingPictureKey), kPictureHeaps);
  w->picture_texture = kLoadingPictureTexture;
  w->picture_pack_key = kLoadingPictureKey;
  if (!w->picture_loaded) w->requested_picture = kLoadingPictureTexture;
  w->panel_flag = g_loading_panel_services.load_panels && g_loading_panel_services.load_panels() ? 1 : 0;
  w->plain_indicator = 1;
  w->picture_loaded = 0;
  return 1;
}

void set_loading_picture(std::int32_t texture) {
  LoadingScreen* w = loading_screen();
  if (w && !w->picture_loaded) w->requested_picture = texture ? texture : 1;
}

int loading_picture_ready() {
  LoadingScreen* w = loading_screen();
  if (!w || !picture_registered(w)) return 0;
  w->shown_picture = w->picture_texture;
  return 1;
}

int loading_screen_exists() { return g_loading.object != nullptr; }
int loading_screen_idle() {
  LoadingScreen* w = loading_screen();
  return !w || w->state < 2 || w->state > 6;
}
int loading_screen_active() {
  LoadingScreen* w = loading_screen();
  return w && w->state > 1;
}
int loading_screen_before_hold() {
  LoadingScreen* w = loading_screen();
  return w && w->state < 5;
}
int loading_screen_state4() {
  LoadingScreen* w = loading_screen();
  return !w || w->state == 4;
}

int show_loading_screen(int) {
  if (!loading_screen_exists()) return 1;
  set_loading_picture(1);
  start_loading_screen(1);
  return loading_screen_state4();
}

int show_loading_screen_picture(int, std::int32_t picture) {
  if (!loading_screen_exists()) return 1;
  set_loading_picture(picture);
  start_loading_screen(1);
  return loading_screen_state4();
}

int loading_screen_state() {
  if (!loading_screen_exists()) return 1;
  if (loading_screen_idle()) return fade_is_full() ? 1 : 2;
  return 0;
}

int hide_loading_screen(int speed) {
  start_loading_screen(0);
  if (!loading_screen_idle()) return 0;
  if (fade_is_full()) return 1;
  request_screen_fade(kFadeKindIn, speed > 0 ? speed : 37);
  return 0;
}

int start_fade(int kind, int speed) {
  if (kind == 0) return hide_loading_screen(speed & 255);
  if (loading_screen_active()) return loading_screen_state4();
  return request_screen_fade(kind, speed);
}

void reset_loading_screen_record() {
  g_loading = LoadingScreenGlobal{};
}
