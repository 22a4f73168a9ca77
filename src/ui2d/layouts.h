// Layout files and layout instances: textured strips grouped into frames,
// sets of keys that play the frames, anchors and text parts. A file is
// checked whole when it arrives (every offset, count and key inside its
// block, every index inside its table) and read into host records; a
// refused file makes no LayoutFile and draws nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "filesys/load_queue.h"
#include "ui2d/device_draw.h"

struct DrawEntry;
struct UpdateEntry;
struct RegisteredTexture;
struct TextLabel;
struct Sprite;
struct SpriteGroup;
struct LayoutInstance;

struct LayoutPart {
  std::uint8_t cull = 0;
  std::uint8_t vertex_colours = 0;
  std::uint8_t texture = 0;
  std::uint16_t vertex_count = 0;
  std::uint8_t colour[4] = {};
  std::int16_t offset[3] = {};
  std::vector<std::int16_t> vertices;  // x/16, y/16, depth per vertex
  std::vector<std::int16_t> uvs;       // 4.12 fixed-point pairs
  std::vector<std::uint8_t> colours;   // RGBA per vertex when vertex_colours
};

struct LayoutTextPart {
  std::uint8_t font = 0;
  std::uint8_t format = 0;
  std::int16_t x = 0, y = 0, depth = 0, width = 0, height = 0;
  std::uint8_t style = 0;
  std::uint8_t colour = 0;
  std::uint16_t id = 0;
  std::uint32_t text_id = 0;
};

struct LayoutAnchor {
  std::int16_t id = 0;
  std::int16_t x = 0, y = 0, depth = 0, width = 0, height = 0;
};

struct LayoutFrame {
  std::int16_t origin[4] = {};  // x/16, y/16, depth, w
  std::vector<LayoutPart> parts;
  std::vector<LayoutTextPart> text_parts;
  std::vector<LayoutAnchor> anchors;
};

struct LayoutKey {
  std::uint16_t frame = 0;
  std::uint16_t duration = 0;
};

struct LayoutSet {
  std::uint8_t end_mode = 0;  // 1 plays once, otherwise loops
  std::vector<LayoutKey> keys;
  std::vector<std::uint16_t> textures;
};

// The checked contents of one layout file.
struct LayoutData {
  std::vector<std::vector<char>> texture_names;
  std::vector<LayoutFrame> frames;
  std::vector<LayoutSet> sets;
  std::vector<std::vector<char>> font_names;
};

constexpr std::size_t kLayoutFrameBytes = 24;
constexpr std::size_t kLayoutPartBytes = 28;
constexpr std::size_t kLayoutTextPartBytes = 24;
constexpr std::size_t kLayoutAnchorBytes = 16;
constexpr std::size_t kLayoutSetBytes = 12;

// Reads a layout file; false (with a message) for any offset, count, index
// or name outside the block. Nothing of a refused file is kept.
bool parse_layout_file(const std::uint8_t* data, std::size_t size, LayoutData* out, const char** error = nullptr);

struct LayoutTextureEntry {
  std::int32_t number = -1;
  RegisteredTexture* texture = nullptr;
};

struct LayoutFile {
  LayoutFile* previous = nullptr;
  LayoutFile* next = nullptr;
  FileId key = 0;
  LayoutData data;
  std::vector<LayoutTextureEntry> textures;
  std::vector<std::int32_t> fonts;
  std::int32_t instance_count = 0;
  LayoutInstance* first_instance = nullptr;
  LayoutInstance* last_instance = nullptr;
  std::uint8_t locked = 0;
};

struct LayoutPack {
  LayoutPack* previous = nullptr;
  LayoutPack* next = nullptr;
  FileId key = 0;
  std::vector<LayoutFile*> files;
};

using LayoutItemCallback = void (*)(struct LayoutItem* item);

struct LayoutItem {
  LayoutItem* previous = nullptr;
  LayoutItem* next = nullptr;
  LayoutInstance* owner = nullptr;
  std::uint8_t kind = 0;  // 0 text part, 1 sprite group, 2 nested layout
  std::int32_t id = 0;
  const LayoutAnchor* anchor = nullptr;
  void* object = nullptr;
  LayoutItemCallback update = nullptr;
  LayoutItemCallback free = nullptr;
  std::uint8_t dirty = 0;
  std::uint8_t flags = 0;
};

// The per-part work buffers of an instance: projected vertices, texture
// coordinates and the culled flag.
struct LayoutWork {
  std::vector<ConsoleVertex> projected;
  std::vector<float> uvs;
  std::uint8_t culled = 0;
};

struct LayoutInstance {
  LayoutInstance* previous = nullptr;  // list of all instances
  LayoutInstance* next = nullptr;
  LayoutInstance* file_previous = nullptr;
  LayoutInstance* file_next = nullptr;
  std::int32_t item_count = 0;
  LayoutItem* first_item = nullptr;
  LayoutItem* last_item = nullptr;
  const LayoutFrame* frame = nullptr;
  const LayoutKey* key = nullptr;
  LayoutFile* file = nullptr;
  std::vector<LayoutWork> work;
  UpdateEntry* update_entry = nullptr;
  DrawEntry* draw_entry = nullptr;
  float sort_depth = 0.0f;
  float depth_extent[2] = {};
  std::int32_t set_index = 0;
  const LayoutSet* set = nullptr;
  std::int16_t frame_counter = 0;
  std::int16_t key_index = 0;
  std::int32_t draw_size = 0;
  std::uint8_t colour[4] = {128, 128, 128, 128};  // half range
  float colour_factor = 1.0f;
  float position[3] = {};
  std::uint32_t position_w = 0;
  float scale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float rotation[3] = {};
  std::uint8_t visible = 0;
  std::uint8_t layer = 0;
  std::uint8_t dirty = 0;
  std::uint8_t direction = 0;
  std::uint8_t play_state = 0;
  std::uint8_t colour_mode = 0;
  std::uint8_t alpha_factor = 255;
};

// Files and packs.
LayoutFile* load_layout_file(FileId id, const int* pair);
LayoutFile* load_layout_file_default(FileId id);
LayoutFile* add_layout_file(FileId key, const std::uint8_t* data, std::size_t size);
LayoutFile* find_layout_file(FileId key);
void free_layout_file(FileId key);
void load_layout_pack(FileId id, const int* pair);
LayoutPack* add_layout_pack(FileId key, const std::uint8_t* block, std::size_t size, int area);
LayoutPack* find_layout_pack(FileId key);
void free_layout_pack(FileId key);
void refresh_layout_textures(LayoutFile* file);
void refresh_all_layout_textures();
RegisteredTexture* layout_texture(const LayoutFile* file, int i);
const LayoutSet* layout_set(const LayoutFile* file, int n);
const LayoutKey* layout_key(const LayoutFile* file, int n, int a);
// Empties the file list and forgets the list of all instances.
void reset_layout_lists();

// Instances.
LayoutInstance* create_layout_instance(LayoutFile* file);
LayoutInstance* create_layout_instance_static(LayoutFile* file);
void free_layout_instance(LayoutInstance* instance);
int select_layout_key(LayoutInstance* instance, int n);
int set_layout_set(LayoutInstance* instance, int n);
void set_layout_animation(LayoutInstance* instance, int n);
void set_layout_visible(LayoutInstance* instance, int visible);
void set_layout_layer(LayoutInstance* instance, int layer);
void set_layout_option_a(LayoutInstance* instance, int direction);
void set_layout_option_b(LayoutInstance* instance, int colour_mode);
void set_layout_alpha(LayoutInstance* instance, int alpha);
void set_layout_play_mode(LayoutInstance* instance, int state);
void set_layout_position(LayoutInstance* instance, const float* xyzw);
void set_layout_depth(LayoutInstance* instance, float depth);
void set_layout_scale(LayoutInstance* instance, const float* scale);
void set_layout_rotation(LayoutInstance* instance, const float* rotation);
void set_layout_colour(LayoutInstance* instance, const std::uint8_t* rgba);
void set_layout_colour_alpha(LayoutInstance* instance, std::uint8_t alpha);
void get_layout_position(const LayoutInstance* instance, float* out);
float layout_depth(const LayoutInstance* instance);
int layout_visible(const LayoutInstance* instance);
int layout_animation_index(const LayoutInstance* instance);
int layout_play_mode(const LayoutInstance* instance);
int layout_key_count(const LayoutInstance* instance);
float layout_depth_min(const LayoutInstance* instance);
const LayoutAnchor* layout_part_rect(const LayoutInstance* instance, float* out, int id);
float layout_part_depth(const LayoutInstance* instance, int id);
const LayoutTextPart* layout_part_rect_by_index(const LayoutInstance* instance, int id, float* out);
std::int32_t layout_part_text_id(const LayoutInstance* instance, int id);
int layout_part_format(const LayoutInstance* instance, int id);
void set_layout_colour_table(int count, const std::uint8_t* table);
int layout_colour_table_count();
const std::uint8_t* layout_colour_table_entry(int i);

// Playback and attached items.
void update_layout_instance(LayoutInstance* instance, bool submit);
void layout_instance_frame(LayoutInstance* instance);
void update_layout_instance_quiet(LayoutInstance* instance);
void step_layout_key(LayoutInstance* instance);
void place_layout_parts(LayoutInstance* instance);
void cull_layout_parts(LayoutInstance* instance);
// The draw callback of an instance's DrawEntry.
void draw_layout_parts(void* instance);
void next_layout_key(LayoutInstance* instance);
void previous_layout_key(LayoutInstance* instance);
const void* find_layout_element(const LayoutInstance* instance, int kind, int n);
LayoutItem* add_layout_item(LayoutInstance* instance);
void remove_layout_item(LayoutItem* item);
void free_layout_items(LayoutInstance* instance);
void reattach_layout_items(LayoutInstance* instance);
LayoutItem* attach_layout_instance(LayoutInstance* instance, LayoutFile* file, int anchor_id);
void register_layout_instance(LayoutInstance* instance);
void unregister_layout_instance(LayoutInstance* instance);
LayoutInstance* first_layout_instance();

// Part labels: a text label for a text part of the current frame, placed
// with the instance each frame (item kind 0).
struct TextBank;
LayoutItem* create_layout_part_label(LayoutInstance* instance, const TextBank* bank, int id);
LayoutItem* attach_part_label_by_key(LayoutInstance* instance, int id, const char* string);
LayoutItem* attach_part_label(const LayoutTextPart* part, LayoutInstance* instance, int id, const char* string);
void free_layout_text(LayoutItem* item);
void place_part_label(LayoutItem* item);
TextLabel* layout_item_label(const LayoutItem* item);
// Sprite-group items follow an anchor (item kind 1).
LayoutItem* attach_layout_sprite_group(LayoutInstance* instance, int anchor_id);
Sprite* layout_item_add_sprite(LayoutItem* item);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_layout_state();
