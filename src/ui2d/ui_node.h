// The 2D node tree: menus and panels are trees of UiNodes. A root node is
// placed every frame from its own update entry; groups gather drawable
// children; leaf kinds wrap a sprite group, a layout instance, a clip
// rectangle, a text label, a window frame or a two-part frame. Positions
// are relative to the parent; visibility and change marks travel down the
// tree; only nodes directly under a root submit themselves to a draw layer,
// everything below them draws inside their entry in child order.
#pragma once

#include <cstdint>

#include "ui2d/draw_layers.h"

struct UiNode;
struct SpriteGroup;
struct Sprite;
struct LayoutInstance;
struct LayoutFile;
struct LayoutItem;
struct RenderStateNode;

// Places a node and its children. `placement` is the parent's Placement:
// absolute x, y, depth and a word (a root passes {x, y, 0, x, y, w, h}).
// Returns the drawing-data size of the node and its subtree.
using UiNodeDraw = std::int32_t (*)(UiNode* node, const float placement[4]);
using UiNodePaint = void (*)(UiNode* node);
using UiNodeDestroy = void (*)(UiNode* node);

// Node kinds.
constexpr std::uint8_t kNodeRoot = 0;
constexpr std::uint8_t kNodeGroup = 1;
constexpr std::uint8_t kNodeWindow = 2;
constexpr std::uint8_t kNodeText = 8;
constexpr std::uint8_t kNodeSprites = 9;
constexpr std::uint8_t kNodeFrame = 11;
constexpr std::uint8_t kNodeClip = 13;
constexpr std::uint8_t kNodeLayout = 15;

struct UiNode {
  std::uint8_t kind = 0;
  std::uint8_t dirty = 0;    // bit 0: geometry changed, bit 1: format; 255 after creation
  std::uint8_t visible = 1;
  std::uint8_t tree_depth = 0;
  std::uint8_t layer = 0;
  std::uint8_t has_parent = 0;  // 1 under a non-root parent: never submits itself
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
  float depth = 0.0f;
  DrawEntry* draw_entry = nullptr;
  std::int32_t base_value = 0;   // drawing-data size of the node itself
  std::int32_t total_value = 0;  // base plus the children, at placement
  UiNode* parent = nullptr;
  UiNode* first_child = nullptr;
  UiNode* last_child = nullptr;
  UiNode* previous_sibling = nullptr;
  UiNode* next_sibling = nullptr;
  UiNodeDraw place = nullptr;
  UiNodePaint draw = nullptr;
  UiNodeDestroy destroy = nullptr;
};

struct RootNode {
  UiNode node;
  UpdateEntry* update_entry = nullptr;
};

struct GroupNode {
  UiNode node;
  float placement[4] = {};
};

struct SpriteNode {
  UiNode node;
  SpriteGroup* group = nullptr;
  std::uint32_t draw_mode = 0;
};

struct ClipNode {
  UiNode node;
  RenderStateNode* state = nullptr;
  std::int16_t offsets[4] = {};  // x0, y0, x1, y1
  std::uint8_t full_screen = 0;
  std::uint8_t flags = 0;  // bit 0 scissor set, bit 1 test word set
};

struct LayoutNode {
  UiNode node;
  LayoutInstance* instance = nullptr;
};

// The 2D layer's values that the node kinds read. Reset:
// reset_2d_layer_nodes (per session; tests).
struct Layer2dNodes {
  std::uint32_t state_word = 0x2;  // bit 1: geometry is recomputed
  float vertical_scale = 1.0f;
  std::uint32_t queued = 0;        // nodes submitted since the reset
  const UiNode* last_queued = nullptr;
};
extern Layer2dNodes g_layer_2d_nodes;
void reset_2d_layer_nodes();

std::uint32_t get_2d_layer_state();
// out[i] := points[i] + origin (null: the points as they are), y scaled by
// the layer's vertical scale. Returns count.
int project_2d_points(float (*out)[4], const float (*points)[4], const float* origin, int count);

// Common operations.
// The node as its kind's record (the common part comes first), or null
// when it is of another kind.
template <typename T>
T* node_as(UiNode* node, std::uint8_t kind) {
  return node && node->kind == kind ? reinterpret_cast<T*>(node) : nullptr;
}
// Attaches a freshly made node under its parent (none: it stays alone).
UiNode* adopt_node(UiNode* parent, UiNode* node);
// Destroys the children, unlinks the node and frees its draw entry; the
// caller frees the record.
void finish_node(UiNode* node);
// The destroy callback of a kind whose record needs nothing more.
template <typename T, std::uint8_t Kind>
void destroy_plain_node(UiNode* node) {
  if (T* record = node_as<T>(node, Kind)) {
    finish_node(node);
    delete record;
  }
}
// Sets up the common part of a node made by a creator (kind, entry, layer 0).
void init_node(UiNode* node, std::uint8_t kind);
UiNode* create_node(std::uint8_t kind);
int add_child_node(UiNode* parent, UiNode* child);
void remove_child_node(UiNode* node);
// Width and height are limited to the largest float above and to the
// minimum {w, h} (0 without one) below. Returns 1 when anything changed.
int set_node_rect(UiNode* node, const float rect[4], const float* minimum);
void get_node_rect(const UiNode* node, float out[4]);
int set_node_visible(UiNode* node, std::uint8_t visible);
void set_node_depth(UiNode* node, float depth);
float node_depth(const UiNode* node);
void set_node_layer(UiNode* node, int layer);
void set_node_base_size(UiNode* node, std::int32_t size);
void set_node_draw_callback(UiNode* node, UiNodePaint callback);
void free_node_children(UiNode* node);
// Unless the node is inner: its draw entry into its layer at its depth.
void submit_node(UiNode* node);
void free_node_core(UiNode* node);
// Destroys a node through its destroy callback (null ignored).
void destroy_node(UiNode* node);

// Kinds.
UiNode* create_root_node();
void free_root_node(UiNode* node);
UiNode* create_group_node(UiNode* parent);
void destroy_group_node(UiNode* node);
UiNode* node_create_sprites(UiNode* parent);
Sprite* node_add_sprite(UiNode* node);
Sprite* node_remove_sprite(UiNode* node, Sprite* sprite);
void node_set_draw_mode(UiNode* node, std::uint32_t mode);
SpriteGroup* node_sprite_group(UiNode* node);
void destroy_sprite_node(UiNode* node);
UiNode* node_create_clip(UiNode* parent);
void set_clip_offsets(UiNode* node, const std::int16_t offsets[4]);
void set_clip_full(UiNode* node);
void set_clip_test_word(UiNode* node, std::uint32_t low, std::uint32_t high);
void set_clip_test_default(UiNode* node);
void destroy_clip_node(UiNode* node);
UiNode* create_layout_node(UiNode* parent, LayoutFile* file);
LayoutInstance* layout_node_instance(UiNode* node);
void destroy_layout_node(UiNode* node);

// Small operations on a layout item.
void part_attachment_set_flags(LayoutItem* item, std::uint8_t bits);
int part_attachment_kind(const LayoutItem* item);

// Callbacks of the kinds.
void root_update(void* root);
std::int32_t group_update(UiNode* node, const float placement[4]);
void group_draw(UiNode* node);
std::int32_t sprite_node_update(UiNode* node, const float placement[4]);
void sprite_node_draw(UiNode* node);
std::int32_t clip_node_update(UiNode* node, const float placement[4]);
void clip_node_draw(UiNode* node);
std::int32_t layout_holder_update(UiNode* node, const float placement[4]);
void layout_holder_draw(UiNode* node);

// ------------------------------------------------------------ window (kind 2)
// The window record (frame geometry of the node system) lives with the
// primitive drawer; the node tree adds the colour.
struct WindowNode;
struct UiWindow;
UiNode* create_window_node(UiNode* parent);
void set_window_style(UiNode* node, int style);
void set_window_alpha(UiNode* node, std::uint8_t alpha);
void set_window_colour(UiNode* node, const std::uint8_t rgba[4]);
// Minimum size {w, h} of window style 0..2.
const float* window_min_size(int style);
void destroy_window_node(UiNode* node);
std::int32_t window_update(UiNode* node, const float placement[4]);
void window_draw(UiNode* node);
// The texture coordinates of one of the nine window pieces (0..3 corners
// TL, TR, BL, BR; 4 top, 5 bottom, 6 left, 7 right edge; 8 centre) for
// the style, in texels: four (u, v) pairs in strip order.
void window_piece_texels(int style, int piece, float out[8]);

// ------------------------------------------------ two-part frame (kind 11)
struct FramePart {
  float w = 0.0f, h = 0.0f;
  std::uint8_t colour[4] = {255, 255, 255, 255};
  std::uint8_t pieces[3] = {};  // start cap, middle, end cap
  std::uint8_t piece_count = 0;
  float grid[8][4] = {};  // projected (absolute) grid points
};

struct FrameNode {
  UiNode node;
  std::uint8_t style = 0;  // 0 vertical, 1 horizontal
  float ratio = 0.0f;      // thumb position along the track, 0..1
  FramePart parts[2];      // track, thumb
  float placement[4] = {};
};

UiNode* create_frame_node(UiNode* parent);
void set_frame_node_style(UiNode* node, int style);
void set_frame_node_thumb(UiNode* node, float value);
void set_frame_node_part_size(UiNode* node, int part, const float size[2]);
void set_frame_node_part_colour(UiNode* node, int part, const std::uint8_t* rgba);
void set_frame_node_colour(UiNode* node, const std::uint8_t rgba[4]);
void set_frame_node_alpha(UiNode* node, std::uint8_t alpha);
void free_frame_node(UiNode* node);
void place_vertical_bar(FrameNode* frame, const float placement[4]);
void place_horizontal_bar(FrameNode* frame, const float placement[4]);
std::int32_t bar_update(UiNode* node, const float placement[4]);
void bar_draw(UiNode* node);

// ------------------------------------------------------- text node (kind 8)
struct TextLabel;
struct TextNode {
  UiNode node;
  TextLabel* label = nullptr;
  std::uint8_t colour[4] = {255, 255, 255, 255};
  std::uint8_t format = 0;
  std::uint8_t option = 0;
};

UiNode* create_text_node(UiNode* parent, int font, const float margins[2], const char* string);
UiNode* create_text_node_styled(UiNode* parent, int font, const float margins[2], const char* string, int style,
                                const std::uint8_t* colours);
UiNode* create_text_node_full(const float margins[2], UiNode* parent, int font, const char* string, int style,
                              const std::uint8_t* colours);
int free_text_node(UiNode* node);
void set_text_node_string(UiNode* node, const char* string);
void set_text_node_style(UiNode* node, int style, const std::uint8_t* colours);
void set_text_node_colour(UiNode* node, const std::uint8_t* rgba);
void set_text_node_alpha(UiNode* node, std::uint8_t alpha);
void set_text_node_format(UiNode* node, std::uint8_t format);
void set_text_node_option(UiNode* node, std::uint8_t option);
void set_text_node_fit(UiNode* node);
void clear_text_node_fit(UiNode* node);
void set_text_node_spacing(UiNode* node, const float spacing[2]);
void get_text_node_spacing(UiNode* node, float out[2]);
float text_node_width(UiNode* node);
void set_text_node_size(UiNode* node, float w, float h);
const char* text_node_string(UiNode* node);
TextLabel* text_node_label(UiNode* node);
std::int32_t text_node_update(UiNode* node, const float placement[4]);
void text_node_draw(UiNode* node);
