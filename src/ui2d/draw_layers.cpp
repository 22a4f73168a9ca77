// Draw layers, the update list and the 2D screen record.
//
// A layer keeps this frame's entries as a list in submission order; when it
// runs it copies them into a pointer array whose tail doubles as merge
// scratch, sorts them with a stable top-down merge sort (depth descending)
// and calls each draw callback after the default 2D state has been applied.
// The array is kept between frames and only reallocated when the needed
// capacity (steps of 24 slots) changes; a layer that had entries and then
// has none frees it.
#include "ui2d/draw_layers.h"

#include <cstring>

#include "graphics/device/console_screen.h"
#include "graphics/device/frame_layer.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/console_words.h"
#include "platform/d3d8.h"
#include "graphics/device/graphics_device.h"
#include "ui2d/device_draw.h"
#include "ui2d/image_catalog.h"
#include "ui2d/list_links.h"
#include "ui2d/state_nodes.h"

Screen2D g_screen_2d;
Frame2DState g_frame_2d;

DrawEntry* create_draw_entry() { return new DrawEntry{}; }

void free_draw_entry(DrawEntry* entry) {
  if (!entry) return;
  // A freed entry must not stay linked in a layer of this frame.
  DrawLayer& l = g_frame_2d.layers[entry->layer & 3];
  // The list is searched because the entry's own links and layer number may be stale:
  // run_draw_layer empties the list without touching the entries. The size subtracted is the
  // current one, so it must not change while the entry is linked.
  for (DrawEntry* e = l.first; e; e = e->next) {
    if (e != entry) continue;
    unlink_node(l.first, l.last, entry);
    --l.count;
    l.total_size -= static_cast<std::int32_t>(entry->size);
    break;
  }
  delete entry;
}

int set_draw_entry_callback(DrawEntry* entry, void* owner, DrawCallback callback) {
  if (!entry || !owner || !callback) return 0;
  entry->owner = owner;
  entry->draw = callback;
  return 1;
}

void set_draw_entry_size(DrawEntry* entry, std::uint32_t size) {
  if (entry) entry->size = size;
}

void append_draw_entry(DrawEntry* entry, int layer) {
  if (!entry) return;
  // A layer number out of range falls to the last layer instead of being refused. The corrected
  // number is stored in the entry, because free_draw_entry uses it to find the list. An entry has
  // one pair of links, so it may be in one layer, once, at a time.
  if (layer > 3 || layer < 0) layer = 3;
  DrawLayer& l = g_frame_2d.layers[layer];
  link_last(l.first, l.last, entry);
  ++l.count;
  l.total_size += static_cast<std::int32_t>(entry->size);
  entry->layer = static_cast<std::uint8_t>(layer);
}

int submit_draw_entry(DrawEntry* entry, int layer, std::uint32_t size, float depth) {
  if (!entry || size == 0) return 0;
  entry->depth = depth;
  entry->size = size;
  append_draw_entry(entry, layer);
  return 1;
}

// Keeps the size set earlier through set_draw_entry_size and accepts 0, which submit_draw_entry
// refuses.
int submit_draw_entry_layer0(DrawEntry* entry, float depth) {
  if (!entry) return 0;
  entry->depth = depth;
  append_draw_entry(entry, 0);
  return 1;
}

UpdateEntry* add_update_entry(void* owner, UpdateCallback callback) {
  if (!owner || !callback) return nullptr;
  auto* e = new UpdateEntry{};
  e->owner = owner;
  e->update = callback;
  link_last(g_frame_2d.update_first, g_frame_2d.update_last, e);
  return e;
}

void remove_update_entry(UpdateEntry* entry) {
  if (!entry) return;
  unlink_node(g_frame_2d.update_first, g_frame_2d.update_last, entry);
  delete entry;
}

// Forgets the entries without deleting them, so a pointer still held by an owner does not dangle.
void clear_update_list() {
  g_frame_2d.update_first = nullptr;
  g_frame_2d.update_last = nullptr;
}

void run_update_list() {
  if (!(g_frame_2d.switch_word & kSwitchUpdateList)) return;
  if (g_frame_2d.update_first) {
    // Refreshed before the callbacks, since a callback that projects points reads the clip
    // distances and depth coefficients set here.
    update_depth_mapping();
    for (UpdateEntry* e = g_frame_2d.update_first; e;) {
      e->update(e->owner);
      // The link is read after the callback, so an entry must still exist when its own callback
      // returns.
      e = e->next;
    }
  }
  free_unused_catalogue_images();
}

std::int32_t draw_layer_capacity_for(std::int32_t count) {
  // Room for the entries plus half as many scratch slots and one spare, which covers the larger
  // left half of any merge. 17 entries need 17 + 8 + 1 = 26 and fit the first step; 18 need 28 and
  // get 50.
  const std::int32_t need = count + count / 2 + 1;
  std::int32_t c = 26;
  while (c < need) c += 24;
  return c;
}

namespace {

void merge_sort(DrawEntry** a, DrawEntry** scratch, int lo, int hi) {
  if (lo >= hi) return;
  const int mid = (lo + hi) / 2;
  merge_sort(a, scratch, lo, mid);
  merge_sort(a, scratch, mid + 1, hi);
  const int left = mid - lo + 1;
  // Only the left half is copied out. Whatever remains of the right half after the merge is
  // already in its final place.
  for (int i = 0; i < left; ++i) scratch[i] = a[lo + i];
  int i = 0, j = mid + 1, k = lo;
  while (i < left && j <= hi) {
    // Taking the left entry on equal depths keeps the sort stable: depths 5, 9, 5 come out as 9,
    // then the first 5, then the second.
    if (scratch[i]->depth >= a[j]->depth) a[k++] = scratch[i++];
    else a[k++] = a[j++];
  }
  while (i < left) a[k++] = scratch[i++];
}

}  // namespace

void run_draw_layer(int n) {
  if (n < 0 || n >= kDrawLayerCount) return;
  DrawLayer& l = g_frame_2d.layers[n];
  if (l.count > 0) {
    if (l.count != l.sized_count) {
      l.sized_count = l.count;
      const std::int32_t capacity = draw_layer_capacity_for(l.count);
      if (capacity != l.capacity) {
        delete[] l.array;
        l.array = new DrawEntry*[static_cast<std::size_t>(capacity)]();
        l.capacity = capacity;
      }
      // The scratch area begins right after the entries, so it moves whenever the count changes,
      // even if the array is kept.
      l.scratch = l.array + l.count;
    }
    int i = 0;
    for (DrawEntry* e = l.first; e && i < l.count; e = e->next) l.array[i++] = e;
    const int count = i;
    merge_sort(l.array, l.scratch, 0, count - 1);
    // Applied once per run and not per entry, so state changed by one callback is what the next
    // one meets.
    apply_default_2d_state();
    l.remaining = 0;
    DrawContext context{};
    for (int k = 0; k < count; ++k) {
      DrawEntry* e = l.array[k];
      // The context lives on this stack frame, so the pointer may be used only during the run. The
      // array holds plain pointers, so a callback must not free an entry that is still to be
      // drawn.
      e->draw_context = &context;
      if (e->draw) e->draw(e->owner);
    }
    // Submissions last for one run; a drawable has to submit its entry again to be drawn next
    // frame.
    l.count = 0;
    l.first = l.last = nullptr;
    l.total_size = 0;
  } else if (l.capacity != 0) {
    delete[] l.array;
    // Also zeroes sized_count, so the next entries to arrive cause a new allocation.
    l = DrawLayer{};
  }
}

void init_screen_2d() {
  Screen2D& s = g_screen_2d;
  s = Screen2D{};
  s.width = static_cast<std::int16_t>(console_screen_width());
  s.height = static_cast<std::int16_t>(console_screen_height());
  if (s.width <= 0) s.width = kConsoleScreenWidth;
  if (s.height <= 0) s.height = kConsoleScreenHeight;
  s.half_width = static_cast<float>(s.width >> 1);
  s.half_height = static_cast<float>(s.height >> 1);
  s.width_f = static_cast<float>(s.width);
  s.height_f = static_cast<float>(s.height);
  s.half_width_f = s.width_f * 0.5f;
  s.half_height_f = s.height_f * 0.5f;
  s.ratio_x = s.width_f / s.width_f;
  s.ratio_y = s.height_f / s.height_f;
  s.alpha_blend = {kBlendWordDefault, 0};
  s.texture_clamp = {kClampWordDefault, 0};
  s.test = {kTestWordDefault, 0};
  s.depth_write = {0, 0};
  s.texture_filter = {kFilterWordDefault, 0};
  // The last column and row go in the upper halves, with 0 in the lower ones. A 512 x 448 screen
  // gives 511 << 16 and 447 << 16.
  s.scissor = {static_cast<std::uint32_t>(s.width - 1) << 16, static_cast<std::uint32_t>(s.height - 1) << 16};
  set_2d_y_scale(s.ratio_y);
}

void apply_default_2d_state() {
  const Screen2D& s = g_screen_2d;
  apply_blend_word(s.alpha_blend.low);
  apply_clamp_word(s.texture_clamp.low);
  apply_test_word(s.test.low);
  apply_depth_write_word(s.depth_write.low);
  apply_scissor_word(s.scissor);
}

void update_depth_mapping() {
  Screen2D& s = g_screen_2d;
  s.z1 = static_cast<std::int32_t>(g_screen.depth_range[0]);
  s.z2 = static_cast<std::int32_t>(g_screen.depth_range[1]);
  // The clip distances lose their fraction, so a near clip of 0.5 becomes 0.
  s.near_distance = static_cast<std::int32_t>(get_near_clip());
  s.far_distance = static_cast<std::int32_t>(get_far_clip());
  const float n = static_cast<float>(s.near_distance), f = static_cast<float>(s.far_distance);
  const float span = static_cast<float>(s.far_distance - s.near_distance);
  // With equal clip distances the previous coefficients stay in use, which avoids a division by
  // zero.
  if (span == 0.0f) return;
  // Chosen so that depth_a + depth_b / d gives z2 at the near distance and z1 at the far one. With
  // near 1, far 101, z1 0 and z2 100, depth_a is -1 and depth_b is 101: d = 1 maps to 100 and d =
  // 101 to 0.
  s.depth_a = (f * static_cast<float>(s.z1) - n * static_cast<float>(s.z2)) / span;
  s.depth_b = n * f * static_cast<float>(s.z2 - s.z1) / span;
}

float screen_height_f() { return g_screen_2d.height_f; }
std::int32_t switch_word_2d() { return g_frame_2d.switch_word; }
// -1 sets every bit. Until this is called the word is 0 and run_update_list returns at once.
void set_switch_word_2d() { g_frame_2d.switch_word = -1; }

// The switch word survives this reset, unlike in reset_2d_frame_records.
void reset_2d_frame() {
  for (DrawLayer& l : g_frame_2d.layers) {
    delete[] l.array;
    l = DrawLayer{};
  }
  g_frame_2d.update_first = g_frame_2d.update_last = nullptr;
}

void reset_2d_frame_records() {
  g_screen_2d = Screen2D{};
  g_frame_2d = Frame2DState{};
}
