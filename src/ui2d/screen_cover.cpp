/*
 * Covers the screen with either the plain fade or a picture that gains and loses alpha, and also
 * forwards overlay panel calls and builds clip pairs. The cover is a state machine in
 * g_screen_cover: start_screen_fade is called until it returns 1, which takes it from idle through
 * raising to raised. update_screen_fade is then called until it returns 1, which lowers the cover
 * and frees it.
 */
#include "ui2d/screen_cover.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "shell/console/panel_player.h"
#include "core/memory_area.h"
#include "core/fade.h"
#include "ui2d/ui2d.h"
#include "ui2d/layouts.h"
#include "ui2d/sprites.h"
#include "ui2d/state_nodes.h"
#include "ui2d/textures_2d.h"

ScreenCover g_screen_cover;

namespace {

constexpr std::uint32_t kShortPicture = 20159;

// Lifetime: set by the screens that clip a panel; freed by the next close.
struct OverlayFront {
  StatePair* pending_pair = nullptr;
  std::uint8_t panel_ready = 0;
};
OverlayFront g_overlay;

constexpr ModuleTableEntry kModuleEntries[36] = {
    {0xffffffffu, 0}, {0x40014, 3}, {0x4000D, 3}, {0x4001D, 4}, {0x40020, 4}, {0x40008, 4}, {0x40013, 1},
    {0, 2},           {0x40006, 5}, {0x4001E, 5}, {0x40001, 5}, {0x4001B, 5}, {0x40023, 5}, {0x40022, 5},
    {0x4001F, 5},     {0x40021, 5}, {0x40005, 5}, {0x40012, 5}, {0x40009, 6}, {0x4000E, 6}, {0x4001C, 6},
    {0x40002, 6},     {0x4000B, 6}, {0x4000F, 7}, {0x40011, 7}, {0x40004, 8}, {0x40010, 8}, {0x40015, 9},
    {0x40016, 9},     {0x40017, 9}, {0x40018, 9}, {0x40019, 9}, {0x4001A, 9}, {0x4000C, 10}, {0x4000C, 10},
    {0x40003, 11},
};

void fade_reset_unless_at_end() {
  if (screen_fade_request().state == kFadeRunning) screen_fade_clear();
}

}  // namespace

// ------------------------------------------------------------------ cover

int start_screen_fade(std::uint32_t id) {
  ScreenCover& c = g_screen_cover;
  switch (c.state) {
    case kCoverIdle: {
      // The id is read only while idle; later calls carry on with the stored one. This call just
      // sets up, and the first raising step comes with the next.
      c.id = id == 0 ? kCoverFade : id;
      RegisteredTexture* t = c.id != kCoverFade ? find_texture(c.id) : nullptr;
      if (c.id != kCoverFade && !t) c.id = kCoverFade;  // a missing picture falls back to the fade
      if (c.id != kCoverFade) {
        if (!c.group) {
          c.group = create_sprite_group();
          set_group_depth(c.group, 750.0f);
          set_group_draw_mode(c.group, kDrawTextured);
          c.sprite = add_sprite(c.group);
        }
        set_group_visible(c.group, 1);
        // A sprite of 512 by 448 placed here spans -256 to 256 and -224 to 224, centred on the
        // origin.
        const float position[4] = {-256.0f, -224.0f, 750.0f, 0.0f};
        set_group_position(c.group, position);
        set_sprite_rect(c.sprite, 0, 0, 512, 448);
        set_sprite_texture(c.sprite, t);
        // Both ranges show 0.875 of the texture's height. On a texture 512 high that is 448 rows:
        // rows 32 to 480 normally, rows 0 to 448 for kShortPicture.
        const float v0 = id == kShortPicture ? 0.0f : 0.0625f, v1 = id == kShortPicture ? 0.875f : 0.9375f;
        const float uvq[12] = {0, v0, 1, 1, v0, 1, 0, v1, 1, 1, v1, 1};
        set_sprite_uv_fraction(c.sprite, uvq);
        const std::uint8_t white[4] = {255, 255, 255, 255};
        set_sprite_colour(c.sprite, white);
        set_sprite_visible(c.sprite, 1);
        c.alpha = 0;
        set_sprite_alpha(c.sprite, 0);
      }
      c.state = kCoverRaising;
      return 0;
    }
    case kCoverRaising: {
      bool done;
      if (c.id == kCoverFade) {
        done = request_screen_fade(kFadeKindOut, kCoverStep) != 0;
      } else {
        // The limit makes the last step land exactly on 255, which the test for done relies on.
        c.alpha = static_cast<std::int16_t>(std::min(255, c.alpha + kCoverStep));
        set_sprite_alpha(c.sprite, static_cast<std::uint8_t>(c.alpha));
        done = c.alpha == 255;
      }
      if (!done) return 0;
      c.state = kCoverRaised;
      return 1;
    }
    // Raised and lowering both answer 1 at once; a new cover can start only from idle.
    default: return 1;
  }
}

int update_screen_fade() {
  ScreenCover& c = g_screen_cover;
  // A raised cover takes its first lowering step in this same call. When idle or raising, the call
  // only clears a running fade and returns 1.
  if (c.state == kCoverRaised) c.state = kCoverLowering;
  else if (c.state != kCoverLowering) fade_reset_unless_at_end();
  if (c.state == kCoverLowering) {
    bool done;
    if (c.id == kCoverFade) {
      done = request_screen_fade(kFadeKindIn, kCoverStep) != 0;
    } else {
      c.alpha = static_cast<std::int16_t>(std::max(0, c.alpha - kCoverStep));
      set_sprite_alpha(c.sprite, static_cast<std::uint8_t>(c.alpha));
      done = c.alpha == 0;
    }
    if (!done) return 0;
    free_screen_cover();
  }
  return 1;
}

void free_screen_cover() {
  ScreenCover& c = g_screen_cover;
  free_sprite_group(c.group);
  c.group = nullptr;
  // The sprite came from the group just freed, so its pointer must go too.
  c.sprite = nullptr;
  c.state = kCoverIdle;
}

void screen_cover_drop_picture() {
  ScreenCover& c = g_screen_cover;
  if (!c.group || !c.sprite) return;
  // Takes the texture off the sprite while the cover stays up, so the cover goes on as black at
  // the alpha it had reached.
  set_sprite_texture(c.sprite, nullptr);
  set_group_draw_mode(c.group, 0);
  const std::uint8_t black[4] = {0, 0, 0, 255};
  set_sprite_colour(c.sprite, black);
  // Has to follow set_sprite_colour, whose black carries an alpha of 255; otherwise a half-raised
  // cover would jump to full black.
  set_sprite_alpha(c.sprite, static_cast<std::uint8_t>(std::clamp<int>(c.alpha, 0, 255)));
}

int screen_cover_state() { return std::clamp(g_screen_cover.state, 0, 3); }

void set_black_cover(int on) {
  ScreenCover& c = g_screen_cover;
  // Any value but 1 takes the black cover down, and a repeated 1 keeps the existing one. It is
  // independent of the fade's state.
  if (on == 1) {
    if (c.black) return;
    c.black = create_sprite_group();
    set_group_depth(c.black, 751.0f);
    set_group_layer(c.black, 3);
    const float position[4] = {-256.0f, -224.0f, 751.0f, 0.0f};
    set_group_position(c.black, position);
    Sprite* s = add_sprite(c.black);
    set_sprite_rect(s, 0, 0, 512, 448);
    const std::uint8_t black[4] = {0, 0, 0, 255};
    set_sprite_colour(s, black);
    set_sprite_visible(s, 1);
    set_group_visible(c.black, 1);
  } else {
    free_sprite_group(c.black);
    c.black = nullptr;
  }
}

void reset_screen_cover() {
  // Both groups are freed first, because the assignment below wipes the pointers to them.
  free_screen_cover();
  set_black_cover(0);
  g_screen_cover = ScreenCover{};
}

// ---------------------------------------------------------- overlay front

void close_overlay_panel() {
  const int current = g_panel_player.current;
  // Index 0 stands for no panel, and a table entry may lack the function, so both are checked
  // before the call.
  if (current > 0 && current < kPanelEntries && g_panel_table[current].close) g_panel_table[current].close();
  g_panel_player.current = 0;
  g_overlay.panel_ready = 0;
  free_state_pair(g_overlay.pending_pair);
  g_overlay.pending_pair = nullptr;
}

void open_overlay_panel(int panel, int mode) { panel_player_select(panel, mode); }

void update_overlay_panel() {
  const int current = g_panel_player.current;
  if (current > 0 && current < kPanelEntries && g_panel_table[current].update) g_panel_table[current].update();
}

void set_overlay_panel_alpha(int alpha) { panel_player_fade(alpha); }

void move_overlay_panel_to_loading_layer() {
  const int current = g_panel_player.current;
  if (current > 0 && current < kPanelEntries && g_panel_table[current].to_loading_layer) g_panel_table[current].to_loading_layer();
}

void set_pending_clip_pair(StatePair* pair) {
  // Takes ownership and frees the pair it replaces. Setting the same pair again must not free it,
  // or the pointer stored below would dangle.
  if (g_overlay.pending_pair && g_overlay.pending_pair != pair) free_state_pair(g_overlay.pending_pair);
  g_overlay.pending_pair = pair;
}

// ------------------------------------------------------------- clip pairs

ClipPair* create_clip_pair(const float rect[4], float depth_a, float depth_b) {
  auto* p = new ClipPair{};
  if (rect) std::memcpy(p->rect, rect, sizeof p->rect);
  p->depth_a = depth_a;
  p->depth_b = depth_b;
  p->a = create_state_node_updated();
  p->b = create_state_node_updated();
  set_state_depth(p->a, depth_a);
  // Node a is clipped to the pair's own copy of the rectangle, which stays all zero if rect is
  // null; node b covers the full screen.
  set_state_scissor_rect(p->a, p->rect);
  set_state_depth(p->b, depth_b);
  set_state_scissor_full(p->b);
  return p;
}

void release_state_pair(ClipPair* pair) {
  if (!pair) return;
  free_state_node(pair->a);
  free_state_node(pair->b);
  delete pair;
}

ClipPair* clip_pair_for_layout_part(LayoutInstance* instance, int set, int p, int q) {
  if (!instance) return nullptr;
  // The set and key are chosen before the rectangle and depths are read from the instance. The
  // caller's instance is left on this set and on key 0.
  set_layout_set(instance, set);
  select_layout_key(instance, 0);
  float rect[4] = {};
  if (!layout_part_rect(instance, rect, p)) return nullptr;
  return create_clip_pair(rect, layout_part_depth(instance, p), layout_part_depth(instance, q));
}

ClipPair* clip_pair_for_layout_file(LayoutFile* file, int set, int p, int q) {
  LayoutInstance* in = create_layout_instance_static(file);
  ClipPair* pair = clip_pair_for_layout_part(in, set, p, q);
  // The pair holds its own copy of the rectangle, so the temporary instance can go before the pair
  // is returned.
  free_layout_instance(in);
  return pair;
}

void set_clip_pair_layer(ClipPair* pair, int layer) {
  if (!pair) return;
  set_state_layer(pair->a, layer);
  set_state_layer(pair->b, layer);
}

void zero_fill(void* address, std::size_t bytes) {
  if (address) std::memset(address, 0, bytes);
}

void init_code_module_table() {
  init_module_slots();
  set_module_table(kModuleEntries, static_cast<int>(std::size(kModuleEntries)));
}

void reset_overlay_front() {
  // Only forgets the pending pair; close_overlay_panel is the call that frees it.
  g_overlay = OverlayFront{};
}
