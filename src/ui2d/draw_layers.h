// Draw layers and the 2D frame: every drawable of the 2D layer submits a
// DrawEntry to one of four DrawLayers each frame; each layer, when its task
// runs, sorts its entries by depth (larger first, equal depths in submission
// order) and calls their draw callbacks. Objects that need work before
// drawing register an UpdateEntry in the per-frame update list, which runs
// once per frame before any layer.
#pragma once

#include <cstdint>

using DrawCallback = void (*)(void* owner);
using UpdateCallback = void (*)(void* owner);

constexpr int kDrawLayerCount = 4;

struct DrawEntry {
  float depth = 0.0f;
  void* owner = nullptr;
  DrawCallback draw = nullptr;
  DrawEntry* previous = nullptr;
  DrawEntry* next = nullptr;
  std::uint8_t layer = 0;
  std::uint32_t size = 0;
  void* draw_context = nullptr;
};

struct DrawLayer {
  std::int32_t count = 0;
  DrawEntry* first = nullptr;
  DrawEntry* last = nullptr;
  std::int32_t sized_count = 0;
  std::int32_t capacity = 0;
  DrawEntry** array = nullptr;
  DrawEntry** scratch = nullptr;
  std::int32_t total_size = 0;
  std::int32_t remaining = 0;
};

struct UpdateEntry {
  void* owner = nullptr;
  UpdateCallback update = nullptr;
  UpdateEntry* previous = nullptr;
  UpdateEntry* next = nullptr;
};

// A pair of render-state register words (low word first).
struct StateWord {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  bool operator==(const StateWord&) const = default;
};

// The 2D screen record. Reset: init_screen_2d (start-up); the depth-mapping
// values are refreshed every frame the update list runs.
struct Screen2D {
  std::int16_t width = 0, height = 0;
  float half_width = 0.0f, half_height = 0.0f;
  float width_f = 0.0f, height_f = 0.0f;
  float half_width_f = 0.0f, half_height_f = 0.0f;
  float ratio_x = 0.0f, ratio_y = 0.0f;
  StateWord alpha_blend, texture_clamp, test, depth_write, texture_filter, scissor;
  std::int32_t z1 = 0, z2 = 0;
  std::int32_t near_distance = 0, far_distance = 0;
  float depth_a = 0.0f, depth_b = 0.0f;
};
extern Screen2D g_screen_2d;

// The layers, the update list and the 2D switch word. Reset:
// reset_2d_frame (tests) and the start-up of the 2D layer.
struct Frame2DState {
  DrawLayer layers[kDrawLayerCount];
  UpdateEntry* update_first = nullptr;
  UpdateEntry* update_last = nullptr;
  std::int32_t switch_word = 0;
};
extern Frame2DState g_frame_2d;

// Bits of the 2D switch word.
constexpr std::int32_t kSwitchUpdateList = 1;
constexpr std::int32_t kSwitchPlacement = 2;

DrawEntry* create_draw_entry();
void free_draw_entry(DrawEntry* entry);
int set_draw_entry_callback(DrawEntry* entry, void* owner, DrawCallback callback);
void set_draw_entry_size(DrawEntry* entry, std::uint32_t size);
int submit_draw_entry(DrawEntry* entry, int layer, std::uint32_t size, float depth);
void append_draw_entry(DrawEntry* entry, int layer);
int submit_draw_entry_layer0(DrawEntry* entry, float depth);

UpdateEntry* add_update_entry(void* owner, UpdateCallback callback);
void remove_update_entry(UpdateEntry* entry);
void clear_update_list();
void run_update_list();

void run_draw_layer(int n);
// Pointer slots a layer of `count` entries needs (26, 50, 74, ...).
std::int32_t draw_layer_capacity_for(std::int32_t count);

void init_screen_2d();
void apply_default_2d_state();
void update_depth_mapping();
float screen_height_f();
std::int32_t switch_word_2d();
void set_switch_word_2d();

// Empties the layers (freeing their arrays) and forgets the update list.
void reset_2d_frame();

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_2d_frame_records();
