/*
 * Fills a fixed set of resource slots from queued file loads and builds drawable, animated model
 * instances from what they hold. A load empties its slot and queues the file under a fresh ticket;
 * the completion finds the slot by that ticket, unpacks the data if needed, and turns the block's
 * offsets into arena addresses. A slot owns its block, and model slots also own texture
 * registrations, so textures must be released before the block is freed. Instances take their
 * parts from slot 0 and can play clips from slot 2. All slot functions share g_resource_slots and
 * take no lock here.
 */
#include "filesys/resource_slots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "graphics/characters/model_instance.h"
#include "graphics/data/image_buffer.h"
#include "graphics/renderer/texture_registry.h"
#include "match/motion/motion_table.h"
#include "presentation/presentation.h"
#include "core/game_time.h"
#include "platform/byte_order.h"
#include "core/packed_block.h"

ResourceSlotState g_resource_slots;

// Overwrites the state without freeing blocks or releasing textures, so slots still in use must go
// through resource_slot_release first.
void reset_resource_slots() { g_resource_slots = ResourceSlotState{}; }

namespace {

// What a completion does with its data.
enum SlotCompletion : std::uint32_t {
  kCompleteModel = 0,
  kCompleteTable = 1,
  // The block stays packed in its slot until expand_resource_slot_3 unpacks it.
  kCompleteKeepRaw = 2,
  // The two scratch kinds arrive packed; on_slot_loaded unpacks them and then carries on as the
  // matching plain kind.
  kCompleteModelScratch = 3,
  kCompleteTableScratch = 4,
};

bool valid_slot(int slot) { return slot >= 0 && slot < kResourceSlots; }
// Only slots 0 and 1 hold model blocks with images to register; the limits and the release steps
// depend on this split.
bool model_slot(int slot) { return slot == 0 || slot == 1; }

void report(int slot, const char* what) {
  std::fprintf(stderr, "resource slot %d: %s\n", slot, what);
}

// Frees a slot's block (a scratch entry becomes free again).
void free_slot_block(void* block) {
  if (!block) return;
  // Matching is by address, so a block that came from the heap leaves the scratch entries
  // untouched.
  for (void*& s : g_resource_slots.scratch)
    if (s == block) s = nullptr;
  heap_free_if_managed(block);
}

// A RelocatableBlock already fixed up: its entry count and table (arena
// addresses). The count is checked against the block by the fix-up.
std::uint32_t block_count(const void* block) {
  // The count is read as signed, so a word such as 0xFFFFFFFF becomes -1 and counts as no entries
  // instead of a huge loop bound.
  auto n = static_cast<std::int32_t>(plat::load_u32_le(static_cast<const std::uint8_t*>(block)));
  return n > 0 ? static_cast<std::uint32_t>(n) : 0;
}
ArenaAddr block_entry(const void* block, std::uint32_t i) {
  const auto* b = static_cast<const std::uint8_t*>(block);
  // The word at offset 4 must already be an arena address, so this works only after the fix-up.
  // The index is not tested against the count; callers keep it below block_count.
  ArenaAddr table = plat::load_u32_le(b + 4);
  const auto* t = static_cast<const std::uint8_t*>(arena_ptr(table + 4 * i, 4));
  return t ? plat::load_u32_le(t) : 0;
}

// A table that starts inside the 8-byte header would rewrite the count while
// it is fixed up; such blocks are refused.
bool table_clear_of_header(const void* block, std::uint32_t size) {
  // The size test comes first because reading the table word needs all 8 header bytes.
  return size >= 8 && plat::load_u32_le(static_cast<const std::uint8_t*>(block) + 4) >= 8;
}

// Forgets the images without releasing them. Where textures are registered, release_slot_textures
// has to run first or the pointers needed to release them are gone.
void clear_slot_pointers(ResourceSlot& s) {
  std::memset(s.pointers, 0, sizeof s.pointers);
  std::memset(s.texture_numbers, 0, sizeof s.texture_numbers);
  std::memset(s.images, 0, sizeof s.images);
}

void release_slot_textures(ResourceSlot& s) {
  for (int i = 0; i < kSlotImages; ++i) {
    if (s.images[i]) TexRelease(s.images[i]);
    s.images[i] = nullptr;
    s.texture_numbers[i] = 0;
  }
}

// Written with subtractions so that no sum can wrap. With base 0x1000, size 0x100 and 8 bytes
// wanted, the last accepted address is 0x10F8. Testing bytes against size first keeps size - bytes
// from wrapping below zero.
bool in_block(ArenaAddr base, std::uint32_t size, ArenaAddr at, std::uint32_t bytes) {
  return at >= base && bytes <= size && at - base <= size - bytes;
}

// Receives the ticket and kind that resource_slot_load put in the record. From here on the block
// belongs to this function until a slot takes it, so each path that does not store it must free
// it.
void on_slot_loaded(LoadCompletionRecord* record) {
  std::uint32_t ticket = record->words[0];
  std::uint32_t kind = record->words[1];
  ArenaAddr data = record->words[kCompletionDataWord];
  std::uint32_t size = record->words[kCompletionSizeWord];
  void* block = data ? arena_ptr(data, size ? size : 1) : nullptr;
  int slot = -1;
  // Ticket 0 marks a slot with no load under way, so a zero ticket must not be searched for or it
  // would match an idle slot.
  for (int i = 0; i < kResourceSlots && ticket; ++i)
    if (g_resource_slots.slots[i].load_ticket == ticket) slot = i;
  if (slot < 0) {
    // The slot was released or reloaded while this load ran.
    if (block) heap_free_if_managed(block);
    return;
  }
  ResourceSlot& s = g_resource_slots.slots[slot];
  s.load_ticket = 0;
  // A load without data leaves the slot without a block, though file_id stays set.
  if (!block) return;
  if (kind == kCompleteModelScratch || kind == kCompleteTableScratch) {
    std::uint32_t out = packed_block_output_size(block, size);
    void* into = out ? resource_scratch_alloc(out) : nullptr;
    BlockError error = BlockError::None;
    bool ok = into && unpack_block_into(block, size, into, out, &error);
    // The packed source is done with whether or not unpacking worked; only the unpacked copy goes
    // on.
    heap_free_if_managed(block);
    if (!ok) {
      report(slot, into ? block_error_text(error) : "no room to unpack the block");
      free_slot_block(into);
      return;
    }
    block = into;
    size = out;
    kind = kind == kCompleteModelScratch ? kCompleteModel : kCompleteTable;
  }
  bool ok = true;
  if (kind == kCompleteModel) ok = resource_model_fixup(slot, block, size);
  else if (kind == kCompleteTable) ok = resource_table_fixup(slot, block, size);
  else {
    // No fix-up here: the bytes are still packed, so they contain no usable table yet.
    s.block = block;
    s.block_size = size;
  }
  // The fix-up functions store the block in the slot only on success, so a refused block is still
  // owned here.
  if (!ok) free_slot_block(block);
}

}  // namespace

namespace {
constexpr std::array<FileId, kSceneFileCount> make_scene_file_ids() {
  std::array<FileId, kSceneFileCount> t{};
  constexpr int kPairedFiles = 41;
  // The first 41 entries step by two and the rest by one: n = 0 gives 382, n = 40 gives 462, n =
  // 41 gives 0x380 and n = 42 gives 0x381.
  for (int n = 0; n < kSceneFileCount; ++n)
    t[static_cast<std::size_t>(n)] =
        make_file_id(1, n < kPairedFiles ? 382 + 2 * n : 0x380 + (n - kPairedFiles));
  return t;
}
}  // namespace

const std::array<FileId, kSceneFileCount> kSceneFileIdTable = make_scene_file_ids();

void set_resource_area(int area) { g_resource_slots.resource_area = area; }

// Keeps the pointer, not a copy, so the table must outlive its use by scene_file_id. A null table
// or a negative count is stored as count 0, which makes each lookup return 0.
void set_scene_file_ids(const FileId* table, int count) {
  g_resource_slots.scene_file_ids = table;
  g_resource_slots.scene_file_id_count = table && count > 0 ? count : 0;
}

FileId scene_file_id(int n) {
  if (n < 0 || n >= g_resource_slots.scene_file_id_count) return 0;
  return g_resource_slots.scene_file_ids[n];
}

// Carves up to three blocks downward from the top of the scratch area, entry 0 highest, each next
// one below its predecessor. While entry 2 is taken nothing more is carved, and requests go to the
// heap. free_slot_block empties the entry again.
void* resource_scratch_alloc(std::uint32_t size) {
  ResourceSlotState& st = g_resource_slots;
  ArenaAddr base = area_base(kScratchResourceArea);
  if (base && !st.scratch[2] && size) {
    ArenaAddr top = base + area_size(kScratchResourceArea);
    int take = -1;
    ArenaAddr below = top;
    // Looks for the lowest carved block with a free entry after it. Entry 0 is used only when this
    // finds none, so a new block never lands on one still held below a freed entry.
    for (int i = 2; i >= 1 && take < 0; --i)
      if (!st.scratch[i] && st.scratch[i - 1]) {
        take = i;
        below = arena_addr(st.scratch[i - 1]);
      }
    if (take < 0 && !st.scratch[0]) take = 0;
    // A carved block must stay inside area 11 and clear of the blocks
    // carved above it; else an ordinary allocation serves.
    ArenaAddr at = (below - base >= size) ? ((below - size) & ~15u) : 0;
    // Rounding down to 16 can move the address below the area, hence the second test against base.
    // For a top of 0x10000 and a size of 0x1234, the block would start at 0xEDCC and is moved to
    // 0xEDC0.
    if (take >= 0 && at >= base && at) {
      void* p = arena_ptr(at, size);
      st.scratch[take] = p;
      return p;
    }
  }
  return heap_malloc(size);
}

// Fixes up the outer block and each nested table, checks parts and images, and only then stores
// anything. On false the slot has no block and the caller still owns the memory, although its
// contents may be partly rewritten.
bool resource_model_fixup(int slot, void* block, std::uint32_t size) {
  if (!valid_slot(slot)) return false;
  ResourceSlot& s = g_resource_slots.slots[slot];
  // Only clears the arrays, so the slot's former block and textures must already be released, as
  // resource_slot_load does.
  clear_slot_pointers(s);
  BlockError error = BlockError::None;
  if (!table_clear_of_header(block, size) || !fixup_relative_pointers(block, size, &error)) {
    // An error still at None is taken to mean that the header test failed and the fix-up did not
    // run.
    report(slot, error == BlockError::None ? "a table overlaps its block header" : block_error_text(error));
    return false;
  }
  ArenaAddr base = arena_addr(block);
  // The outer entries and each nested count are read once, before any
  // nested table is rewritten.
  std::vector<ArenaAddr> entries(block_count(block));
  for (std::uint32_t i = 0; i < entries.size(); ++i) entries[i] = block_entry(block, i);
  std::vector<std::uint32_t> counts(entries.size(), 0);
  // Every sub-block: a header, then a nested table block fixed up once.
  for (std::uint32_t i = 0; i < entries.size(); ++i) {
    ArenaAddr e = entries[i];
    bool seen = false;
    // Outer entries may share a sub-block. Fixing it up twice would add the base twice: at 0x1000,
    // offset 0x20 would become 0x1020 and then 0x2020. The repeated entry's count stays 0.
    for (std::uint32_t j = 0; j < i; ++j) seen = seen || entries[j] == e;
    if (!e || seen) continue;
    // The sub-block header plus 8 bytes must fit, because the nested count and table word are read
    // straight after it.
    if (!in_block(base, size, e, kSubBlockHeader + 8)) {
      report(slot, "a model sub-block lies outside the block");
      return false;
    }
    ArenaAddr nested = e + kSubBlockHeader;
    void* nb = arena_ptr(nested, 8);
    counts[i] = block_count(nb);
    // The nested block has no size of its own here, so its bound is whatever remains of the outer
    // block.
    if (!table_clear_of_header(nb, size - (nested - base)) ||
        !fixup_relative_pointers(nb, size - (nested - base), &error)) {
      report(slot, "a model sub-block's table is broken");
      return false;
    }
  }
  void* parts = entries.size() >= 1 && entries[0] ? arena_ptr(entries[0] + kSubBlockHeader, 8) : nullptr;
  // Entry 0 leads to the parts and entry 1 to the images. If both name the same sub-block it is
  // used for parts only, since it cannot be read as images too.
  void* images = entries.size() >= 2 && entries[1] && entries[1] != entries[0]
                     ? arena_ptr(entries[1] + kSubBlockHeader, 8)
                     : nullptr;
  std::uint32_t part_count = parts ? counts[0] : 0;
  std::uint32_t image_count = images ? counts[1] : 0;
  // These limits are the sizes of the slot's arrays, which the loops below fill without further
  // tests.
  if (part_count > kSlotModelParts || image_count > kSlotImages) {
    report(slot, "more than 40 model parts or images");
    return false;
  }
  // Everything is checked before any image is registered, so a bad block
  // binds none.
  for (std::uint32_t i = 0; i < part_count; ++i) {
    ArenaAddr a = block_entry(parts, i);
    // A zero part entry is allowed and stays 0 in the slot. Only the start address is checked;
    // slot_model_part later bounds the part by the block's end.
    if (a && !in_block(base, size, a, 1)) {
      report(slot, "a model part lies outside the block");
      return false;
    }
  }
  for (std::uint32_t i = 0; i < image_count; ++i) {
    ArenaAddr a = block_entry(images, i);
    if (!a) continue;
    // The header must lie inside the block before image_check may read it; the bytes left from the
    // image to the block's end are passed as its limit.
    if (!in_block(base, size, a, kImageHeaderSize) ||
        !image_check(static_cast<const ImageBuffer*>(arena_ptr(a, kImageHeaderSize)), size - (a - base))) {
      report(slot, "a model image is broken or runs past the block");
      return false;
    }
  }
  // Nothing below returns false, so the slot can take ownership here.
  s.block = block;
  s.block_size = size;
  for (std::uint32_t i = 0; i < part_count; ++i) s.pointers[i] = block_entry(parts, i);
  for (std::uint32_t i = 0; i < image_count; ++i) {
    ArenaAddr a = block_entry(images, i);
    if (!a) continue;
    auto* image = static_cast<ImageBuffer*>(arena_ptr(a, kImageHeaderSize));
    // Indices follow the image table, so a zero entry leaves a gap. The pointer is kept so that
    // release_slot_textures can undo the TexAdd below.
    s.images[i] = image;
    s.texture_numbers[i] = image_texture_number(image);
    TexAdd(image);
  }
  return true;
}

// The table counterpart of resource_model_fixup, with the same ownership rule: on false the slot
// stays empty and the caller frees the block.
bool resource_table_fixup(int slot, void* block, std::uint32_t size) {
  if (!valid_slot(slot)) return false;
  ResourceSlot& s = g_resource_slots.slots[slot];
  clear_slot_pointers(s);
  BlockError error = BlockError::None;
  if (!table_clear_of_header(block, size)) {
    report(slot, "a table overlaps its block header");
    return false;
  }
  std::uint32_t n = block_count(block);
  // Checked before the fix-up, since the local and slot arrays hold only kSlotTableEntries
  // pointers.
  if (n > kSlotTableEntries) {
    report(slot, "more than 60 table entries");
    return false;
  }
  if (!fixup_relative_pointers(block, size, &error)) {
    report(slot, block_error_text(error));
    return false;
  }
  ArenaAddr base = arena_addr(block);
  // The pointers are taken before the first entry's word is rewritten, in
  // case that word lies in the table.
  ArenaAddr pointers[kSlotTableEntries] = {};
  for (std::uint32_t i = 0; i < n; ++i) pointers[i] = block_entry(block, i);
  // From slot 4 up, the first entry's second word is an offset from that entry, which the general
  // fix-up does not resolve. An entry at 0x2010 with offset 0x30 gets 0x2040 stored in its place.
  // The offset must be smaller than the bytes left from the entry to the block's end.
  if (slot >= 4 && n >= 1) {
    ArenaAddr first = pointers[0];
    if (first) {
      if (!in_block(base, size, first, 8)) {
        report(slot, "the first table entry runs past the block");
        return false;
      }
      auto* word = static_cast<std::uint8_t*>(arena_ptr(first + 4, 4));
      std::uint32_t offset = plat::load_u32_le(word);
      if (offset >= size - (first - base)) {
        report(slot, "the first entry's offset points past the block");
        return false;
      }
      plat::store_u32_le(word, first + offset);
    }
  }
  s.block = block;
  s.block_size = size;
  std::copy(pointers, pointers + n, s.pointers);
  return true;
}

// Can be called on an empty slot, where it only clears fields that are already clear.
void resource_slot_release(int slot) {
  if (!valid_slot(slot)) return;
  ResourceSlot& s = g_resource_slots.slots[slot];
  // The images lie inside the block, so they must be released while it still exists.
  if (model_slot(slot)) release_slot_textures(s);
  clear_slot_pointers(s);
  s.file_id = 0;
  // A load still queued or running for this slot no longer fills it.
  s.load_ticket = 0;
  free_slot_block(s.block);
  s.block = nullptr;
  s.block_size = 0;
}

void release_resource_slots_0_1() {
  resource_slot_release(0);
  resource_slot_release(1);
}

void release_resource_slots_2_3() {
  resource_slot_release(2);
  resource_slot_release(3);
}

// Returns 1 once the load is queued, not when it is done, and 0 if it could not be queued. The old
// contents are gone in either case, except when the slot number itself is invalid.
int resource_slot_load(FileId id, int slot) {
  if (!valid_slot(slot)) {
    report(slot, "no such slot");
    return 0;
  }
  resource_slot_release(slot);
  ResourceSlotState& st = g_resource_slots;
  ResourceSlot& s = st.slots[slot];
  s.file_id = id;
  bool scratch = st.resource_area == kScratchResourceArea;
  LoadOptions options;
  std::uint32_t kind = kCompleteTable;
  // Slots 4 and 5 hold the match camera's data tables.
  if (slot == 4 || slot == 5) set_camera_data_table(slot - 4, s.pointers);
  if (slot == 3) {
    // Slot 3 keeps the file as it arrives, so that it can be expanded into slot 2 later.
    options.flags = kLoadRaw;
    options.data_area = static_cast<std::uint32_t>(st.resource_area);
    kind = kCompleteKeepRaw;
  } else if (slot == 4) {
    options.data_area = 1;
  } else if (scratch) {
    // The packed file goes to area 1 first, leaving the scratch area for the unpacked result that
    // on_slot_loaded places there.
    options.flags = kLoadRaw;
    options.data_area = 1;
    kind = model_slot(slot) ? kCompleteModelScratch : kCompleteTableScratch;
  } else {
    options.data_area = static_cast<std::uint32_t>(st.resource_area);
    kind = model_slot(slot) ? kCompleteModel : kCompleteTable;
  }
  // Skips 0 when the counter wraps, because 0 means that no load is pending.
  if (++st.next_ticket == 0) st.next_ticket = 1;
  std::uint32_t record[2] = {st.next_ticket, kind};
  if (!request_file_load(id, on_slot_loaded, record, sizeof record, &options)) {
    report(slot, "the load queue is full");
    s.file_id = 0;
    return 0;
  }
  // Stored only after the request is accepted. The completion has to run after this line, since
  // without a matching ticket it frees the data and leaves the slot empty.
  s.load_ticket = st.next_ticket;
  return 1;
}

// Asks about the file, not the slot's contents. A block refused by its fix-up leaves file_id set,
// so users of the data still need to test the block or its pointers. An invalid slot counts as
// loaded, so waiting on it ends at once.
int resource_slot_loaded(int slot) {
  if (!valid_slot(slot)) return 1;
  return load_finished(g_resource_slots.slots[slot].file_id);
}

// The ticket moves with the rest of the slot, so a load under way fills whichever slot now carries
// it. The pointer arrays keep their addresses and exchange contents.
void swap_resource_slots(int a, int b) {
  if (!valid_slot(a) || !valid_slot(b)) return;
  std::swap(g_resource_slots.slots[a], g_resource_slots.slots[b]);
}

// Unpacks slot 3 into slot 2 and empties slot 3 whether or not that works. Returns 0 when nothing
// was kept or unpacking failed; 1 means it was unpacked, with slot 2 left empty if its table is
// then refused.
int expand_resource_slot_3() {
  ResourceSlotState& st = g_resource_slots;
  ResourceSlot& s3 = st.slots[3];
  if (!s3.block) return 0;
  resource_slot_release(2);
  std::uint32_t out = packed_block_output_size(s3.block, s3.block_size);
  void* into = out ? heap_malloc_in(st.resource_area, out) : nullptr;
  BlockError error = BlockError::None;
  if (!into || !unpack_block_into(s3.block, s3.block_size, into, out, &error)) {
    report(3, into ? block_error_text(error) : "no room to expand the kept block");
    if (into) heap_free_if_managed(into);
    resource_slot_release(3);
    return 0;
  }
  // Copied now because releasing slot 3 below zeroes its file_id.
  st.slots[2].file_id = s3.file_id;
  if (!resource_table_fixup(2, into, out)) {
    heap_free_if_managed(into);
    st.slots[2].file_id = 0;
  }
  resource_slot_release(3);
  return 1;
}

void* scene_model_part_list() {
  const ResourceSlot& s = g_resource_slots.slots[0];
  if (!s.block || block_count(s.block) < 1 || !block_entry(s.block, 0)) return nullptr;
  return arena_ptr(block_entry(s.block, 0) + kSubBlockHeader, 8);
}

// Uses the third outer entry, whose nested table resource_model_fixup has already fixed up along
// with the others. Returns null when slot 0 is empty or has fewer than three entries.
void* scene_model_extra_block() {
  const ResourceSlot& s = g_resource_slots.slots[0];
  if (!s.block || block_count(s.block) < 3 || !block_entry(s.block, 2)) return nullptr;
  return arena_ptr(block_entry(s.block, 2) + kSubBlockHeader, 8);
}

// An index within the limit but past the block's own count gives 0, because the arrays are cleared
// before each fill.
ArenaAddr resource_slot_pointer(int slot, int n) {
  if (!valid_slot(slot)) return 0;
  int limit = model_slot(slot) ? kSlotModelParts : kSlotTableEntries;
  return n >= 0 && n < limit ? g_resource_slots.slots[slot].pointers[n] : 0;
}

const ResourceSlot* resource_slot(int slot) {
  return valid_slot(slot) ? &g_resource_slots.slots[slot] : nullptr;
}

namespace {

// Slot 0's part n as a model block running to the end of the slot's block.
MeshData slot_model_part(int n) {
  const ResourceSlot& s = g_resource_slots.slots[0];
  ArenaAddr a = resource_slot_pointer(0, n);
  if (!a || !s.block) return MeshData{};
  ArenaAddr end = arena_addr(s.block) + s.block_size;
  if (a >= end) return MeshData{};
  return MeshData{static_cast<const std::uint8_t*>(arena_ptr(a, end - a)), end - a};
}

}  // namespace

// Flag 1 builds a part instance and flag 2 a mesh instance; flag 1 wins if both are set. Flag 4
// adds the same block as an extra mesh, so 5 means a part with an extra. Without flag 1 or 2, or
// with a count below 1, the result is null.
ModelInstance* create_model_instance(int index, int count, int flags) {
  MeshData b = slot_model_part(index);
  if (!b.bytes || !(flags & 3) || count < 1) return nullptr;
  const bool extra = (flags & 4) != 0;
  ModelInstance* inst = nullptr;
  if (flags & 1) {
    inst = model_create(1, count, 0, 0, extra ? count : 0);
    if (!inst) return nullptr;
    model_attach_part(inst, 0, b);
    if (extra) model_attach_extra_mesh(inst, 0, b);
    inst->current_part = 0;
    // Four values of 1.0 per node, so a model with 10 nodes gets 40.
    inst->colour_table.assign(static_cast<std::size_t>(model_node_count(b)) * 4, 1.0f);
  } else {
    inst = model_create(1, 0, 0, count, extra ? count : 0);
    if (!inst) return nullptr;
    model_attach_mesh(inst, 0, b);
    inst->meshes[0].visible = 1;
    if (extra) model_attach_extra_mesh(inst, 0, b);
    // Points at the shared identity matrix, whereas root below gets its own copy that can be
    // changed per instance.
    inst->meshes[0].transform = &g_model_draw.identity;
    inst->root = g_model_draw.identity;
  }
  model_link_draw_list(inst, 1);
  inst->state = 0;
  return inst;
}

// Builds an instance of the same shape and attaches the source's blocks at the same indices,
// skipping empty ones. Clip and pose state are not copied here.
ModelInstance* model_clone(const ModelInstance* src) {
  if (!src) return nullptr;
  // The first argument is two less than the stored node set count, so 3 is passed as 1. A count of
  // zero stays 0 instead of turning into -2.
  ModelInstance* copy = model_create(src->node_set_count ? src->node_set_count - 2 : 0, src->part_count,
                                     src->morph_count, src->mesh_count, src->extra_count);
  if (!copy) return nullptr;
  for (int i = 0; i < src->part_count; ++i)
    if (src->parts[static_cast<std::size_t>(i)].block.bytes) model_attach_part(copy, i, src->parts[static_cast<std::size_t>(i)].block);
  for (int i = 0; i < src->extra_count; ++i)
    if (src->extras[static_cast<std::size_t>(i)].block.bytes) model_attach_extra_mesh(copy, i, src->extras[static_cast<std::size_t>(i)].block);
  for (int i = 0; i < src->morph_count; ++i) {
    const InstanceMorph& m = src->morphs[static_cast<std::size_t>(i)];
    if (!m.block.bytes) continue;
    model_attach_morph(copy, i, m.block);
    InstanceMorph& c = copy->morphs[static_cast<std::size_t>(i)];
    c.visible = m.visible;
    c.bone = m.bone;
    // The source's transform pointer is not carried over, so the copy does not follow a matrix
    // that was set for the source.
    c.transform = &g_model_draw.identity;
  }
  for (int i = 0; i < src->mesh_count; ++i) {
    const InstanceMesh& m = src->meshes[static_cast<std::size_t>(i)];
    if (!m.block.bytes) continue;
    model_attach_mesh(copy, i, m.block);
    InstanceMesh& c = copy->meshes[static_cast<std::size_t>(i)];
    c.visible = m.visible;
    c.byte_flag = m.byte_flag;
    c.bone = m.bone;
    c.transform = &g_model_draw.identity;
  }
  copy->colour_table = src->colour_table;
  if (src->mesh_count) copy->root = src->root;
  model_link_draw_list(copy, 1);
  copy->state = 0;
  return copy;
}

void scene_model_destroy(ModelInstance* inst) {
  if (!inst) return;
  // Must come before the destroy, or the draw list would still hold the instance while it is torn
  // down.
  model_unlink_draw_list(inst);
  inst->colour_table.clear();
  model_destroy(inst);
}

void scene_model_build_nodes(ModelInstance* inst, const std::uint8_t* mirror_table) {
  model_build_node_sets(inst, mirror_table);
}

namespace {

// Playback uses the pose of the first node set only. An instance without node sets has no player,
// so the clip functions below test for null.
AnimPlayer* clip_player(ModelInstance* inst) {
  return inst && !inst->node_sets.empty() ? &inst->node_sets[0].pose : nullptr;
}

// Poses the player at its time without moving it on.
void pose_at_time(AnimPlayer* player) {
  player->started = 0;
  anim_player_update(player, 0);
}

}  // namespace

// Starts entry index of slot 2 and returns its arena address, or 0 when nothing was started.
ArenaAddr scene_model_start_slot_clip(ModelInstance* inst, int index, float frames) {
  AnimPlayer* player = clip_player(inst);
  const ResourceSlot& slot = g_resource_slots.slots[2];
  if (!player || index < 0 || index >= kSlotTableEntries || !slot.block) return 0;
  const ArenaAddr at = slot.pointers[index];
  const ArenaAddr start = arena_addr(slot.block), end = start + slot.block_size;
  // Also catches an unused entry, since its 0 lies below the block's start.
  if (at < start || at >= end) return 0;
  // The clip's length is not known here, so its data is bounded by the end of the slot's block.
  const AnimData clip{static_cast<const std::uint8_t*>(arena_ptr(at, end - at)), end - at};
  if (!model_start_clip(inst, clip, frames)) return 0;
  // Speed is the time in seconds added by each anim_clip_advance call. It is set after the start
  // so that the motion table's base rate is the one in force.
  player->speed = frames_to_seconds(g_motion_table.base_rate);
  return at;
}

void scene_model_start_motion(ModelInstance* inst, std::uint16_t motion, float frames) {
  AnimPlayer* player = clip_player(inst);
  if (!player || !anim_player_start(player, motion_record(motion), frames)) return;
  player->speed = frames_to_seconds(g_motion_table.base_rate);
}

void anim_clip_advance(ModelInstance* inst, int mode) {
  AnimPlayer* player = clip_player(inst);
  if (!player || !player->clip) return;
  player->time += player->speed;
  // Mode 1 loops and other modes hold the last frame. At time 0.95 with speed 0.1 and duration
  // 1.0, the sum 1.05 becomes 0 in mode 1, dropping the extra 0.05, and 1.0 otherwise.
  if (player->time >= player->duration) player->time = mode == 1 ? 0.0f : player->duration;
  pose_at_time(player);
}

void scene_model_set_rate(ModelInstance* inst, float rate) {
  AnimPlayer* player = clip_player(inst);
  if (player && player->clip) player->speed = rate;
}

float scene_model_clip_rate(ModelInstance* inst) {
  const AnimPlayer* player = clip_player(inst);
  return player && player->clip ? player->speed : 0.0f;
}

// Moves the time without posing the model. The next anim_clip_advance adds its step before it
// poses, so the exact time set here is not shown by that call.
void scene_model_set_clip_time(ModelInstance* inst, float seconds) {
  AnimPlayer* player = clip_player(inst);
  if (player && player->clip) player->time = std::clamp(seconds, 0.0f, player->duration);
}

int scene_model_clip_done(ModelInstance* inst) {
  const AnimPlayer* player = clip_player(inst);
  if (!player) return 0;
  // Time 0 counts as done because a looping clip is put back to 0 on reaching its end. A clip that
  // has just been set to 0 therefore also reports done.
  return player->time == 0.0f || (player->clip && player->time >= player->duration) ? 1 : 0;
}

int scene_model_clip_at(ModelInstance* inst, float time) {
  const AnimPlayer* player = clip_player(inst);
  // True within half a step either way, as steps rarely land exactly on the wanted time. With
  // speed 0.04 and time 0.50, the clip matches from about 0.48 to 0.52.
  return player && std::fabs(player->time - time) <= player->speed * 0.5f ? 1 : 0;
}
