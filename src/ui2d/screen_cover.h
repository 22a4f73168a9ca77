// Screen cover (the fade to black, or a full-screen picture whose alpha
// rises to opaque while the screen behind it is rebuilt), the plain black
// cover, the close and update of the current overlay panel, clip-window
// pairs (two render-state nodes clipping everything between two depths to
// a rectangle), a zero fill and the overlay module table.
#pragma once

#include <cstddef>
#include <cstdint>

struct SpriteGroup;
struct Sprite;
struct RenderStateNode;
struct LayoutInstance;
struct LayoutFile;
struct StatePair;

// Cover states.
constexpr int kCoverIdle = 0;
constexpr int kCoverRaising = 1;
constexpr int kCoverRaised = 2;
constexpr int kCoverLowering = 3;
constexpr int kCoverStep = 42;
constexpr std::uint32_t kCoverFade = 1;

// The cover. Reset: free_screen_cover and reset_screen_cover (tests).
struct ScreenCover {
  std::uint32_t id = 1;
  std::int32_t state = 0;
  std::int16_t alpha = 0;
  SpriteGroup* group = nullptr;
  Sprite* sprite = nullptr;
  SpriteGroup* black = nullptr;
};
extern ScreenCover g_screen_cover;

int start_screen_fade(std::uint32_t id);
int update_screen_fade();
void free_screen_cover();
// The picture a cover shows goes with the textures of the screens that loaded
// it: the cover stays, plain black at its alpha, so the screen stays covered.
void screen_cover_drop_picture();
int screen_cover_state();
void set_black_cover(int on);
void reset_screen_cover();

// Overlay panel front (the panel table of the in-match interface).
// open_overlay_panel: mode 1 closes the current panel and opens `panel`,
// mode 0 closes `panel` when it is the current one.
void open_overlay_panel(int panel, int mode);
void close_overlay_panel();
void update_overlay_panel();
// The current panel's alpha (0..255) and its move onto the loading
// screen's draw layer, for the panels that have them.
void set_overlay_panel_alpha(int alpha);
void move_overlay_panel_to_loading_layer();
// The clip pair freed by the next close_overlay_panel.
void set_pending_clip_pair(StatePair* pair);

struct ClipPair {
  RenderStateNode* a = nullptr;
  RenderStateNode* b = nullptr;
  float rect[4] = {};
  float depth_a = 0.0f, depth_b = 0.0f;
};
ClipPair* create_clip_pair(const float rect[4], float depth_a, float depth_b);
void release_state_pair(ClipPair* pair);
ClipPair* clip_pair_for_layout_part(LayoutInstance* instance, int set, int p, int q);
ClipPair* clip_pair_for_layout_file(LayoutFile* file, int set, int p, int q);
void set_clip_pair_layer(ClipPair* pair, int layer);

void zero_fill(void* address, std::size_t bytes);

// The overlay module table: 36 {file id, slot} entries copied into the
// memory areas' module table, and the 13 slots emptied
// (init_code_module_table, ui2d.h).

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_overlay_front();
