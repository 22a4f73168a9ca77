// Scene resource slots: seven fixed slots that scenes outside the pitch action
// load their models, animation clips and data tables into, by file id through
// the load queue, fixed up on completion and released when the scene ends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "filesys/load_queue.h"
#include "core/memory_area.h"

struct ImageBuffer;

inline constexpr int kResourceSlots = 7;
inline constexpr int kSlotModelParts = 40;
inline constexpr int kSlotImages = 40;
inline constexpr int kSlotTableEntries = 60;
inline constexpr int kScratchBlocks = 3;
// The resource area that sends slot loads through the scratch blocks.
inline constexpr int kScratchResourceArea = 11;
// Bytes of a model sub-block's header before its nested table block.
inline constexpr std::uint32_t kSubBlockHeader = 32;

struct ResourceSlot {
  FileId file_id = 0;
  void* block = nullptr;
  std::uint32_t block_size = 0;
  // Slots 0 and 1: model parts (first 40); other slots: table entries.
  ArenaAddr pointers[kSlotTableEntries] = {};
  std::uint32_t texture_numbers[kSlotImages] = {};
  ImageBuffer* images[kSlotImages] = {};
  // The load the slot waits for (0 none). A completion whose ticket no slot
  // waits for is stale: its data is freed and no slot changes.
  std::uint32_t load_ticket = 0;
};

// Lifetime: the whole run; reset_resource_slots (tests) empties every slot
// without freeing anything.
struct ResourceSlotState {
  ResourceSlot slots[kResourceSlots];
  int resource_area = 0;
  void* scratch[kScratchBlocks] = {};
  const FileId* scene_file_ids = nullptr;
  int scene_file_id_count = 0;
  std::uint32_t next_ticket = 0;
};
extern ResourceSlotState g_resource_slots;
void reset_resource_slots();

void set_resource_area(int area);
// The game's scene file-id table, scene files 0..154, all in partition 1:
// files 0..40 at every second file from 382 (0x1017e, 0x10180, ... 0x101ce),
// files 41..154 in one run from 0x10380. The boot installs it; the data
// generator reads it for the files' ids.
inline constexpr int kSceneFileCount = 155;
extern const std::array<FileId, kSceneFileCount> kSceneFileIdTable;

// The table and its entry count (entries past the count read as 0).
void set_scene_file_ids(const FileId* table, int count);
FileId scene_file_id(int n);

// Returns 1 when the load is queued, 0 for a slot outside 0..6 or a full
// load queue (the slot is then left empty).
int resource_slot_load(FileId id, int slot);
int resource_slot_loaded(int slot);
void resource_slot_release(int slot);
void release_resource_slots_0_1();
void release_resource_slots_2_3();
void swap_resource_slots(int a, int b);
int expand_resource_slot_3();
// Null when slot 0 holds no model block or the sub-block is missing.
void* scene_model_part_list();
void* scene_model_extra_block();

// Scene models built from slot 0's model parts. Flags: 1 a node model (the
// part as part 0), 2 a mesh (the part as mesh 0), 4 with the part also as
// extra mesh 0. Null for an empty pointer or neither flag 1 nor 2.
struct ModelInstance;
ModelInstance* create_model_instance(int index, int count, int flags);
ModelInstance* model_clone(const ModelInstance* source);
void scene_model_destroy(ModelInstance* instance);
void scene_model_build_nodes(ModelInstance* instance, const std::uint8_t* mirror_table);

// The clip of a scene model: its first node set's animation player. Both
// starts set its rate to the motion table's base rate, in seconds.
// Starts the clip of slot 2's pointer `index` (0..59) `frames` in; returns
// the clip's address, 0 when there is none or it is refused.
ArenaAddr scene_model_start_slot_clip(ModelInstance* instance, int index, float frames);
// Starts the clip of a motion's record `frames` in.
void scene_model_start_motion(ModelInstance* instance, std::uint16_t motion, float frames);
// One step of the clip (time += rate, seconds); at the end mode 1 wraps to
// the start, any other mode holds the end.
void anim_clip_advance(ModelInstance* instance, int mode);
void scene_model_set_rate(ModelInstance* instance, float rate);
// The clip's step (seconds; 0 without a clip) and a new clip time.
float scene_model_clip_rate(ModelInstance* instance);
void scene_model_set_clip_time(ModelInstance* instance, float seconds);
// 1 when the clip time is 0, or a clip is set and its time has reached its
// length.
int scene_model_clip_done(ModelInstance* instance);
// 1 when the clip time lies within half a rate step of `time`.
int scene_model_clip_at(ModelInstance* instance, float time);

// The slot's pointer n (0 outside the slot's range).
ArenaAddr resource_slot_pointer(int slot, int n);
const ResourceSlot* resource_slot(int slot);

// The fix-ups, also used by the fuzz target: a block of size bytes already in
// the slot's hands. They check every count and offset against the block and
// return false (with the slot left empty of pointers) for a bad block.
bool resource_model_fixup(int slot, void* block, std::uint32_t size);
bool resource_table_fixup(int slot, void* block, std::uint32_t size);
// Scratch blocks carved from the top of area 11 (or ordinary allocations).
void* resource_scratch_alloc(std::uint32_t size);
