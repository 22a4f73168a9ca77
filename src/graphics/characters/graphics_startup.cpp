/*
 * Builds the start-up texture pool and the character buffers, and takes in the start-up files
 * through load completions. load_graphics_startup_data queues the files; a loaded one goes to
 * body_shape_loaded or startup_table_loaded, which check and fix up the block, keep it and store
 * what it holds in g_graphics_startup. The accessors read those tables, so they give empty results
 * until the matching file has arrived. The stored addresses lead into the kept blocks, which have
 * to stay allocated as long as the tables name them. Failures are printed and counted in refused.
 */
#include "graphics/characters/graphics_startup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "graphics/characters/fixed_block.h"
#include "graphics/characters/light_sets.h"
#include "graphics/characters/motion_banks.h"
#include "graphics/characters/scene_prop_setup.h"
#include "graphics/data/image_buffer.h"
#include "graphics/renderer/texture_registry.h"
#include "platform/byte_order.h"
#include "platform/byte_reader.h"
#include "core/packed_block.h"

GraphicsStartupState g_graphics_startup;

void reset_graphics_startup() { g_graphics_startup = GraphicsStartupState{}; }

namespace {

// A run of count textures numbered from first: {4010, 4, ...} makes 4010 to 4013. The row with
// count 0 marks the place where setup_texture_pool makes the twelve palette holders.
struct PoolGroup {
  std::uint32_t first;
  int count;
  int type;
  int width, height;
  bool palette;
};

// In the order they are made; the three palette-holder groups of the kit
// records (9490, 9500, 9340) are made together, below.
constexpr PoolGroup kPoolGroups[] = {
    {9150, 35, 2, 0, 0, true},    {9200, 35, 2, 0, 0, true},   {1300, 3, 2, 512, 256, false},
    {1303, 3, 2, 128, 64, false}, {9350, 23, 2, 0, 0, true},   {9251, 22, 1, 256, 64, false},
    {9401, 22, 1, 64, 64, false}, {9489, 1, 1, 256, 128, false}, {0, 0, 0, 0, 0, false},
    {4010, 4, 1, 256, 128, true}, {4015, 4, 1, 0, 0, true},    {4020, 4, 1, 256, 64, true},
    {4000, 4, 2, 512, 256, true}, {4005, 2, 2, 64, 128, true}, {9100, 1, 1, 8, 8, true},
    {9101, 1, 2, 8, 8, true},     {9102, 1, 1, 8, 8, true},
};

constexpr const char* kTableOverHeader = "a table overlaps its block header";

// refused counts these calls, so it also rises for a full load queue, a failed allocation or one
// broken image in a list that is otherwise kept.
void report(const char* what, FileId id) {
  std::fprintf(stderr, "graphics start-up: %s (file %05x)\n", what, static_cast<unsigned>(id));
  ++g_graphics_startup.refused;
}

bool add_image(ImageBuffer* image) {
  GraphicsStartupState& st = g_graphics_startup;
  // kPoolGroups yields 177 images, holders included, against the 256 places in pool. An image that
  // finds no place is not registered either.
  if (!image || st.pool_count >= static_cast<int>(std::size(st.pool))) return false;
  TexAdd(image);
  st.pool[st.pool_count++] = image;
  return true;
}

ImageBuffer* make_image(std::uint8_t* at, const PoolGroup& g, std::uint32_t number) {
  return g.palette ? image_create(at, number, g.type, g.width, g.height)
                   : image_create_nopal(at, number, g.type, g.width, g.height);
}

// The byte size an entry of a fixed-up block runs to (the next entry above
// it, or the block end); 0 when it lies outside the block.
std::uint32_t entry_extent(const void* block, std::uint32_t size, ArenaAddr entry) {
  const ArenaAddr base = arena_addr(block), end = base + size;
  ArenaAddr next = end;
  // Looks through the whole table for the lowest address above this entry, so the table need not
  // be sorted and equal entries share one extent. Entries at offsets 32, 32 and 96 of a 160-byte
  // block run to 64 bytes each.
  for (std::uint32_t i = 0; i < fixed_entry_count(block, size); ++i) {
    const ArenaAddr e = fixed_entry(block, size, i);
    if (e > entry && e < next) next = e;
  }
  return entry >= base && entry < end ? next - entry : 0;
}

// Copies a loaded block into the start-up area and fixes it up; null (with
// the error reported) on failure. The load buffer is freed.
void* keep_copy(FileId id, void* data, std::uint32_t size) {
  // Whatever the outcome, data is gone afterwards, so a caller has to read what it needs from it
  // first, as startup_table_loaded does with the count.
  if (!table_clears_header(data, size)) {
    report(kTableOverHeader, id);
    heap_free_if_managed(data);
    return nullptr;
  }
  void* copy = heap_malloc_in(kStartupArea, size);
  if (copy) std::memcpy(copy, data, size);
  heap_free_if_managed(data);
  if (!copy) {
    report("no room for a start-up block", id);
    return nullptr;
  }
  BlockError error = BlockError::None;
  // The fix-up runs on the copy because it stores addresses for the place where the block lies.
  // Done before the memcpy, they would point into the freed load buffer.
  if (!fixup_relative_pointers(copy, size, &error)) {
    report(block_error_text(error), id);
    heap_free_if_managed(copy);
    return nullptr;
  }
  return copy;
}

void on_startup_loaded(LoadCompletionRecord* record) {
  ArenaAddr data = record->words[kCompletionDataWord];
  std::uint32_t size = record->words[kCompletionSizeWord];
  FileId id = record->words[kCompletionFileIdWord];
  // A size of 0 still asks for one byte, so an empty file goes on to its completion, where the
  // header check refuses it and the buffer is freed.
  void* block = data ? arena_ptr(data, size ? size : 1) : nullptr;
  if (!block) {
    report("the file did not load", id);
    return;
  }
  if (id == kBodyShapeFile) body_shape_loaded(block, size);
  else startup_table_loaded(id, block, size);
}

void queue(FileId id) {
  if (!request_file_load_simple(id, on_startup_loaded, nullptr, 0)) report("the load queue is full", id);
}

}  // namespace

void release_list_images(StartupList& list, bool only_bound) {
  if (!list.block) return;
  for (std::uint32_t i = 0; i < fixed_entry_count(list.block, list.size); ++i) {
    ArenaAddr a = fixed_entry(list.block, list.size, i);
    auto* image = a ? static_cast<ImageBuffer*>(arena_ptr(a, kImageHeaderSize)) : nullptr;
    if (!image) continue;
    // With only_bound, an image is passed over when its number now belongs to another image, whose
    // registration has to stay.
    if (!only_bound || TexGet(image_texture_number(image)) == image) TexRelease(image);
  }
  // The images lie inside the block, so it can be freed only after they are released.
  heap_free_if_managed(list.block);
  list = StartupList{};
}

void texture_list_loaded(FileId id, StartupList& list, bool copied, void* data, std::uint32_t size) {
  // Comes before the new images are registered, since a reloaded list can bring the same texture
  // numbers again.
  release_list_images(list, !copied);
  void* block = nullptr;
  if (copied) {
    // keep_copy frees data on every path, while the other branch makes data itself the list's
    // block and frees it only on refusal.
    block = keep_copy(id, data, size);
  } else {
    // A table over the header is refused with no block error of its own.
    BlockError error = BlockError::None;
    const bool clears = table_clears_header(data, size);
    block = clears && fix_up_character_block(data, size, &error) ? data : nullptr;
    if (!block) {
      report(clears ? block_error_text(error) : kTableOverHeader, id);
      heap_free_if_managed(data);
    }
  }
  if (!block) return;
  ArenaAddr base = arena_addr(block);
  for (std::uint32_t i = 0; i < fixed_entry_count(block, size); ++i) {
    if (!fixed_entry(block, size, i)) continue;
    const ArenaAddr a = fixed_entry_holding(block, size, i, kImageHeaderSize);
    auto* image = a ? static_cast<ImageBuffer*>(arena_ptr(a, kImageHeaderSize)) : nullptr;
    // An image may use the bytes from its entry to the end of the block: at offset 64 of a
    // 1000-byte block that is 936. A broken one is skipped and the rest of the list is still
    // registered.
    if (!image || !image_check(image, size - (a - base))) {
      report("a texture list image is broken", id);
      continue;
    }
    TexAdd(image);
  }
  list.block = block;
  list.size = size;
}


bool setup_texture_pool() {
  GraphicsStartupState& st = g_graphics_startup;
  if (st.pool_made) return true;
  for (const PoolGroup& g : kPoolGroups) {
    if (g.count == 0) {
      // Number palettes A and B and name palettes of kit slots 0..3: one block.
      const PoolGroup holder{0, 12, 1, 0, 0, true};
      std::uint32_t size = image_size(1, 0, 0, 0, 1);
      auto* block = static_cast<std::uint8_t*>(heap_calloc(12, size));
      if (!block) {
        report("no room for the texture pool", 0);
        return false;
      }
      // The twelve holders share one allocation, with n counting through it. They are made in the
      // order 9490, 9500, 9340, 9491, 9501, 9341 and so on up to 9343.
      int n = 0;
      for (std::uint32_t k = 0; k < 4; ++k)
        for (std::uint32_t first : {9490u, 9500u, 9340u}) add_image(make_image(block + size * n++, holder, first + k));
      continue;
    }
    std::uint32_t size = g.palette ? image_size(g.type, g.width, g.height, 0, 1) : image_size_nopal(g.type, g.width, g.height);
    // The images of a group lie side by side in one block, image i at size * i, so none of them
    // can be freed alone.
    auto* block = static_cast<std::uint8_t*>(heap_calloc(static_cast<std::size_t>(g.count), size));
    if (!block) {
      report("no room for the texture pool", 0);
      return false;
    }
    for (int i = 0; i < g.count; ++i) {
      ImageBuffer* image = make_image(block + size * static_cast<std::uint32_t>(i), g, g.first + static_cast<std::uint32_t>(i));
      if (g.first == 9102) palette_fill(image, 0x80000000u, 0, 16);
      add_image(image);
    }
  }
  st.shadow_texture = kDropShadowTexture;
  // Set only after the last group, so a later call returns early only when the whole pool exists.
  st.pool_made = true;
  return true;
}

bool setup_character_buffers() {
  GraphicsStartupState& st = g_graphics_startup;
  install_scene_prop_callbacks();
  // Buffers that exist are kept, so calling again after a failure asks only for those still
  // missing. The two zeroed buffers have 23 places: 23 * 61632 = 1417536 bytes of face textures
  // and 23 * 20800 = 478400 of head models.
  if (!st.body_model_buffer) st.body_model_buffer = heap_malloc(kBodyModelBufferBytes);
  if (!st.face_texture_buffer) st.face_texture_buffer = heap_calloc(23, kFaceTextureBytes);
  if (!st.head_model_buffer) st.head_model_buffer = heap_calloc(23, kHeadModelBytes);
  if (!st.body_model_buffer || !st.face_texture_buffer || !st.head_model_buffer) {
    report("no room for the character buffers", 0);
    return false;
  }
  return true;
}

void load_graphics_startup_data() {
  GraphicsStartupState& st = g_graphics_startup;
  st.char_data_area = st.char_data_area_start;
  queue(kStartupAnimFile);
  // The first base motion bank: standing, running, turning and kicking.
  load_motion_bank(0);
  for (FileId id : kStartupModelFiles) queue(id);
  for (int i = 0; i < kCopiedTextureLists; ++i) queue(kFirstCopiedTextureList + static_cast<FileId>(i));
  for (int i = 0; i < kKeptTextureLists; ++i) queue(kFirstKeptTextureList + static_cast<FileId>(i));
  queue(kBodyShapeFile);
  for (int i = 0; i < kFaceAnimTables; ++i) queue(kFirstFaceAnimFile + static_cast<FileId>(i));
}

// reduced_kit in kit_textures.cpp allocates in the area chosen here. A change affects only images
// made later.
void set_char_data_area(int area) { g_graphics_startup.char_data_area = area; }
void reset_char_data_area() { g_graphics_startup.char_data_area = g_graphics_startup.char_data_area_start; }
int char_data_area() { return g_graphics_startup.char_data_area; }

MeshData startup_model(int n) {
  if (n < 0 || n >= kStartupModelEntries) return MeshData{};
  return g_graphics_startup.model_table[n];
}

ArenaAddr startup_anim(int n) {
  if (n < 0 || n >= kStartupAnimEntries) return 0;
  return g_graphics_startup.anim_table[n];
}

AnimData startup_anim_clip(int n) {
  const ArenaAddr e = startup_anim(n);
  const StartupList& list = g_graphics_startup.anim_blocks;
  if (!e || !list.block) return {};
  // Entry 1 can point into the body-shape block, put there by body_shape_loaded. The extent of
  // such an address is 0, because it lies outside the animation block, so it yields no clip.
  const std::uint32_t extent = entry_extent(list.block, list.size, e);
  if (!extent) return {};
  return AnimData{static_cast<const std::uint8_t*>(arena_ptr(e, extent)), extent};
}

int face_anim_row_count(int table) {
  if (table < 0 || table >= kFaceAnimTables) return 0;
  const StartupList& list = g_graphics_startup.face_anims[table];
  return list.block ? static_cast<int>(std::min<std::uint32_t>(fixed_entry_count(list.block, list.size), 0x7fffffff)) : 0;
}

ChannelClip face_anim_row(int table, int row) {
  // A bad table number has a row count of 0, so this test also guards the index into face_anims
  // below.
  if (row < 0 || row >= face_anim_row_count(table)) return {};
  const StartupList& list = g_graphics_startup.face_anims[table];
  const ArenaAddr e = fixed_entry(list.block, list.size, static_cast<std::uint32_t>(row));
  const std::uint32_t extent = e ? entry_extent(list.block, list.size, e) : 0;
  if (!extent) return {};
  return ChannelClip{static_cast<const std::uint8_t*>(arena_ptr(e, extent)), extent};
}

void startup_table_loaded(FileId id, void* data, std::uint32_t size) {
  GraphicsStartupState& st = g_graphics_startup;
  // The two texture-list ranges meet without a gap: 0x1119b is the last copied list, index 4, and
  // 0x1119c is the first kept one.
  if (id >= kFirstCopiedTextureList && id < kFirstCopiedTextureList + kCopiedTextureLists) {
    texture_list_loaded(id, st.copied_lists[id - kFirstCopiedTextureList], true, data, size);
    return;
  }
  if (id >= kFirstKeptTextureList && id < kFirstKeptTextureList + kKeptTextureLists) {
    texture_list_loaded(id, st.kept_lists[id - kFirstKeptTextureList], false, data, size);
    return;
  }
  if (id >= kFirstFaceAnimFile && id < kFirstFaceAnimFile + kFaceAnimTables) {
    StartupList& list = st.face_anims[id - kFirstFaceAnimFile];
    // The old block goes before the new one is checked. Clips taken from it earlier are no longer
    // usable, and a refused file leaves the table without rows.
    if (list.block) heap_free_if_managed(list.block);
    list = StartupList{};
    if (void* block = keep_copy(id, data, size)) list = {block, size};
    return;
  }
  int model = -1;
  for (int i = 0; i < 5; ++i)
    if (kStartupModelFiles[i] == id) model = i;
  if (id != kStartupAnimFile && model < 0) {
    report("not a start-up file", id);
    heap_free_if_managed(data);
    return;
  }
  int first = model < 0 ? 0 : kStartupModelFirst[model];
  int limit = model < 0 ? kStartupAnimEntries : kStartupModelEntries;
  // The count is read before keep_copy frees data. The fix-up does not alter it, because keep_copy
  // refuses a table that overlaps the header. A short block or a negative count gives 0.
  plat::ByteReader header(data, size);
  const std::int32_t entries = header.s32(0);
  const std::uint32_t count = header.ok() && entries > 0 ? static_cast<std::uint32_t>(entries) : 0;
  // The sum is taken in 64 bits because count can be as large as 2147483647. File 0x1111c starts
  // at model 13, so 32 - 13 = 19 entries still pass and 20 are refused.
  if (first + static_cast<std::int64_t>(count) > limit) {
    report("more table entries than the start-up table holds", id);
    heap_free_if_managed(data);
    return;
  }
  void* block = keep_copy(id, data, size);
  if (!block) return;
  StartupList& kept = model < 0 ? st.anim_blocks : st.model_blocks[model];
  kept = {block, size};
  for (std::uint32_t i = 0; i < count; ++i) {
    // Gives 0 when the count runs past the table's real slots, so such animation entries become 0
    // and such models empty.
    ArenaAddr e = fixed_entry(block, size, i);
    int n = first + static_cast<int>(i);
    if (model < 0) {
      st.anim_table[n] = e;
    } else if (e) {
      std::uint32_t extent = entry_extent(block, size, e);
      st.model_table[n] = MeshData{static_cast<const std::uint8_t*>(arena_ptr(e, extent)), extent};
    } else {
      st.model_table[n] = MeshData{};
    }
  }
}

void body_shape_loaded(void* data, std::uint32_t size) {
  GraphicsStartupState& st = g_graphics_startup;
  // What came from the old block is cleared before the new one is looked at, so a refused file
  // leaves no shapes and no light set-up lists.
  if (st.body_shape.block) heap_free_if_managed(st.body_shape.block);
  st.body_shape = StartupList{};
  st.body_shape_table = 0;
  // The lists pointed into the old block.
  st.anim_table[1] = 0;
  set_light_setup_lists(0, nullptr, 0);
  set_light_setup_lists(1, nullptr, 0);
  BlockError error = BlockError::None;
  if (!fix_up_character_block(data, size, &error)) {
    report(error == BlockError::None ? "a table overlaps its block header" : block_error_text(error), kBodyShapeFile);
    heap_free_if_managed(data);
    return;
  }
  ArenaAddr base = arena_addr(data), end = base + size;
  // Compares with end - at instead of adding bytes to at, so a large length cannot wrap round.
  // With at 16 bytes before end, bytes may be at most 16.
  auto inside = [&](ArenaAddr at, std::uint32_t bytes) { return at >= base && at <= end && bytes <= end - at; };
  ArenaAddr shapes = fixed_entry(data, size, 0);
  ArenaAddr lists = fixed_entry(data, size, 1);
  // Check everything before anything is rewritten.
  bool ok = shapes && inside(shapes, 24);
  // The six words are offsets from shapes itself: a word holding 24 names the bytes right after
  // this table.
  for (int i = 0; ok && i < 6; ++i) ok = inside(shapes + arena_read_u32(shapes + 4 * i), 4);
  std::uint32_t counts[2] = {}, records[2] = {};
  if (ok && lists) {
    ok = inside(lists, 8);
    for (int k = 0; ok && k < 2; ++k) {
      // The words of lists are offsets from lists, and so is the second word of each record, which
      // is not counted from the record.
      ArenaAddr rec = lists + arena_read_u32(lists + 4 * k);
      ok = inside(rec, 8);
      if (!ok) break;
      counts[k] = arena_read_u32(rec);
      records[k] = lists + arena_read_u32(rec + 4);
      // The cap is tested first, so an arbitrary count from the file is never multiplied.
      ok = counts[k] <= 256 && inside(records[k], counts[k] * static_cast<std::uint32_t>(kLightSetupBytes));
    }
  }
  if (!ok) {
    report("the body-shape file's tables run past the block", kBodyShapeFile);
    heap_free_if_managed(data);
    return;
  }
  // From here offsets become addresses in place. This may run only once for a loaded block, as a
  // second pass would add shapes again.
  for (int i = 0; i < 6; ++i) arena_write_u32(shapes + 4 * i, shapes + arena_read_u32(shapes + 4 * i));
  st.body_shape_table = shapes;
  if (lists) {
    for (int k = 0; k < 2; ++k) {
      ArenaAddr rec = lists + arena_read_u32(lists + 4 * k);
      arena_write_u32(lists + 4 * k, rec);
      arena_write_u32(rec + 4, records[k]);
      set_light_setup_lists(k, static_cast<const std::uint8_t*>(arena_ptr(records[k], 1)), static_cast<int>(counts[k]));
    }
    st.anim_table[1] = lists;
  }
  st.body_shape = {data, size};
}
