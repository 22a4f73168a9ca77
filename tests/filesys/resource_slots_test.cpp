/*
 * Checks the resource slots, which load packed blocks from an archive and turn the offsets inside
 * them into usable pointers. The fixture writes an archive of small model and table blocks, loads
 * it as partition 0 and then steps the load queue frame by frame. A load call only queues the
 * work; block, pointers and textures appear when a later frame completes it, so tests can release
 * or swap slots in between. The last tests fill a slot without the archive to play clips from it,
 * and check the bounds of the scene file table.
 */
#include "filesys/resource_slots.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "filesys/middleware/thread_manager.h"
#include "graphics/characters/model_instance.h"
#include "graphics/renderer/texture_registry.h"
#include "platform/byte_order.h"
#include "presentation/presentation.h"
#include "core/memory_area.h"
#include "core/game_time.h"
#include "support/filesys_env.h"
#include "writers/afs_writer.h"
#include "writers/clip_writer.h"
#include "writers/image_writer.h"
#include "writers/packed_block_writer.h"

namespace {

using kvtest::FilesysEnv;

// A model block: sub-block 0 lists `parts` parts, sub-block 1 the images,
// sub-block 2 an extra table.
std::vector<std::uint8_t> model_block(int parts, const std::vector<std::uint32_t>& image_numbers) {
  writers::RelocatableBlockWriter part_table(parts);
  for (int i = 0; i < parts; ++i) {
    // Each part is one word holding 0x1000 plus its index, so a test can tell which part a slot
    // pointer reaches.
    std::uint32_t word = 0x1000u + static_cast<std::uint32_t>(i);
    part_table.set_entry(i, part_table.add_data(&word, 4));
  }
  writers::RelocatableBlockWriter image_table(static_cast<int>(image_numbers.size()));
  for (std::size_t i = 0; i < image_numbers.size(); ++i) {
    writers::ImageSpec spec;
    spec.type = 4;
    spec.width = 8;
    spec.height = 8;
    // The image number is the key under which TexGet finds the texture after loading.
    spec.number = image_numbers[i];
    std::vector<std::uint8_t> img = writers::write_image(spec);
    image_table.set_entry(static_cast<int>(i), image_table.add_data(img.data(), img.size(), 16));
  }
  writers::RelocatableBlockWriter extra(1);
  std::uint32_t x = 77;
  extra.set_entry(0, extra.add_data(&x, 4));
  writers::RelocatableBlockWriter outer(3);
  int n = 0;
  // The order of this list fixes the sub-block numbers: parts 0, images 1, extra table 2.
  for (const auto& nested : {part_table.finish(), image_table.finish(), extra.finish()}) {
    // Each nested block starts after a header of kSubBlockHeader bytes, zero here.
    std::vector<std::uint8_t> sub(kSubBlockHeader, 0);
    sub.insert(sub.end(), nested.begin(), nested.end());
    outer.set_entry(n++, outer.add_data(sub.data(), sub.size(), 16));
  }
  return outer.finish();
}

// A table block of n entries; entry 0 holds {tag, offset 8 from itself}.
std::vector<std::uint8_t> table_block(int n) {
  writers::RelocatableBlockWriter t(n);
  for (int i = 0; i < n; ++i) {
    // The second word is an offset from the start of the entry and points at the third word.
    // Loading turns it into an address, which tests compare with the entry's address plus 8.
    std::uint32_t words[3] = {static_cast<std::uint32_t>(100 + i), 8, 0};
    t.set_entry(i, t.add_data(words, sizeof words));
  }
  return t.finish();
}

std::vector<std::uint8_t> packed(const std::vector<std::uint8_t>& b, std::uint8_t type = 1) {
  return writers::write_packed_block(b, type);
}

// Files of partition 0.
enum : int { kModelA, kModelB, kTable, kTable70, kModel41, kBroken, kFileCount };

class ResourceSlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory_areas();
    switch_current_area(1);
    TexInit();
    reset_resource_slots();
    std::vector<std::vector<std::uint8_t>> files(kFileCount);
    files[kModelA] = packed(model_block(3, {5001, 5002}));
    files[kModelB] = packed(model_block(2, {5003}));
    files[kTable] = packed(table_block(5));
    // Ten entries more than the 60 a table slot holds.
    files[kTable70] = packed(table_block(70));
    // One part more than the 40 a model slot holds.
    files[kModel41] = packed(model_block(41, {}));
    files[kBroken] = packed(std::vector<std::uint8_t>{9, 0, 0, 0, 200, 0, 0, 0});
    env.write_file("0_sound.afs", writers::write_afs(files));
    env.start(false);
    init_load_queue(kArchiveFileSource);
    table.assign(kSectorBytes, 0);
    ASSERT_EQ(adxf_load_partition(0, "0_SOUND.AFS", nullptr, partition_info(0), table.data(), kSectorBytes), 0);
    while (adxf_GetPtStat(0) == kAdxfReading) adxt_wait_fssvr();
  }
  void TearDown() override {
    // Slots are released while the texture registry still exists, because a model slot removes its
    // textures from it.
    for (int s = 0; s < kResourceSlots; ++s) resource_slot_release(s);
    reset_resource_slots();
    TexTerm();
  }
  void frame() {
    // The queue moves first, then the main thread's servers run; waiting for a file server pass
    // lets reads advance before the next frame looks at them.
    run_load_queue();
    adxm_exec_main();
    adxt_wait_next_fssvr_pass();
  }
  void run_until_idle() {
    for (int i = 0; i < 200 && !loads_idle(); ++i) frame();
    // A failed ASSERT in a helper leaves only the helper, so the calling test goes on with its own
    // checks. The limit of 200 frames keeps a stuck load from hanging the run.
    ASSERT_TRUE(loads_idle());
  }
  static FileId file(int n) { return make_file_id(0, n); }

  FilesysEnv env;
  std::vector<std::uint8_t> table;
};

TEST_F(ResourceSlotTest, ModelSlotLoadsPartsAndTexturesAndReleasesThem) {
  set_resource_area(1);
  ASSERT_EQ(resource_slot_load(file(kModelA), 0), 1);
  // The 1 returned above means queued, not loaded.
  EXPECT_EQ(resource_slot_loaded(0), 0);
  run_until_idle();
  EXPECT_EQ(resource_slot_loaded(0), 1);
  const ResourceSlot* s = resource_slot(0);
  ASSERT_NE(s->block, nullptr);
  EXPECT_EQ(s->file_id, file(kModelA));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(arena_read_u32(resource_slot_pointer(0, i)), 0x1000u + i);
  // The model has three parts, so index 3 gives 0 rather than a stale pointer.
  EXPECT_EQ(resource_slot_pointer(0, 3), 0u);
  EXPECT_EQ(s->texture_numbers[0], 5001u);
  EXPECT_NE(TexGet(5001), nullptr);
  EXPECT_NE(TexGet(5002), nullptr);
  void* extra = scene_model_extra_block();
  ASSERT_NE(extra, nullptr);
  // Loading the slot again drops the first model's textures at once.
  ASSERT_EQ(resource_slot_load(file(kModelB), 0), 1);
  // The old textures and block go with the load call itself, before the new file has been read;
  // until it arrives the slot is empty.
  EXPECT_EQ(TexGet(5001), nullptr);
  EXPECT_EQ(resource_slot(0)->block, nullptr);
  run_until_idle();
  EXPECT_NE(TexGet(5003), nullptr);
  resource_slot_release(0);
  EXPECT_EQ(TexGet(5003), nullptr);
  EXPECT_EQ(resource_slot(0)->file_id, 0u);
  EXPECT_EQ(scene_model_part_list(), nullptr);
}

TEST_F(ResourceSlotTest, LateCompletionNeverRefillsAReleasedSlot) {
  set_resource_area(1);
  // Count of live blocks to compare with at the end, so that data arriving for a released slot
  // shows up if it is not freed.
  std::uint32_t live = area_live_blocks(1);
  ASSERT_EQ(resource_slot_load(file(kModelA), 0), 1);
  ASSERT_EQ(resource_slot_load(file(kTable), 2), 1);
  // Released while its load is still queued: the completion must find that the slot no longer
  // wants the data.
  resource_slot_release(0);
  swap_resource_slots(2, 5);  // the pending table load follows its record
  run_until_idle();
  EXPECT_EQ(resource_slot(0)->block, nullptr);
  EXPECT_EQ(TexGet(5001), nullptr);
  EXPECT_EQ(resource_slot(2)->block, nullptr);
  ASSERT_NE(resource_slot(5)->block, nullptr);
  // Slot 5's first entry: its second word made absolute.
  ArenaAddr first = resource_slot_pointer(5, 0);
  EXPECT_EQ(arena_read_u32(first), 100u);
  EXPECT_EQ(arena_read_u32(first + 4), first + 8);
  resource_slot_release(5);
  EXPECT_EQ(area_live_blocks(1), live);  // the stale data was freed
}

TEST_F(ResourceSlotTest, OversizedOrBrokenBlocksAreRefused) {
  set_resource_area(1);
  std::uint32_t live = area_live_blocks(1);
  struct Case {
    int file;
    int slot;
  };
  for (Case c : {Case{kTable70, 2}, Case{kModel41, 0}, Case{kBroken, 6}, Case{kBroken, 1}}) {
    SCOPED_TRACE(c.file);
    // The load is accepted even for a bad file, as its contents can be judged only after reading.
    // The refusal shows later as a slot without a block.
    ASSERT_EQ(resource_slot_load(file(c.file), c.slot), 1);
    run_until_idle();
    EXPECT_EQ(resource_slot(c.slot)->block, nullptr);
    EXPECT_EQ(resource_slot_pointer(c.slot, 0), 0u);
    resource_slot_release(c.slot);
  }
  EXPECT_EQ(area_live_blocks(1), live);
  // Slot numbers out of range are refused at once; 6 is the last valid one.
  EXPECT_EQ(resource_slot_load(file(kTable), 7), 0);
  EXPECT_EQ(resource_slot_load(file(kTable), -1), 0);
  // Both indices are one past the end: tables have entries 0 to 59, models parts 0 to 39.
  EXPECT_EQ(resource_slot_pointer(2, 60), 0u);
  EXPECT_EQ(resource_slot_pointer(0, 40), 0u);
}

TEST_F(ResourceSlotTest, SlotsFourAndFiveAreTheCameraDataTables) {
  reset_camera_data_tables();
  set_resource_area(1);
  ASSERT_EQ(resource_slot_load(file(kTable), 4), 1);
  ASSERT_EQ(resource_slot_load(file(kTable), 5), 1);
  // The camera tables refer to the slot's pointer array, not to the loaded block. They are
  // therefore set before the data arrives and see the entries as soon as the load fills them.
  EXPECT_EQ(g_camera_data_tables.tables[0], resource_slot(4)->pointers);
  EXPECT_EQ(g_camera_data_tables.tables[1], resource_slot(5)->pointers);
  run_until_idle();
  // Read entry by entry once loaded: entry 0's second word made absolute.
  const std::uint32_t entry = g_camera_data_tables.tables[1][0];
  ASSERT_NE(entry, 0u);
  EXPECT_EQ(arena_read_u32(entry), 100u);
  EXPECT_EQ(arena_read_u32(entry + 4), entry + 8);
  reset_camera_data_tables();
}

TEST_F(ResourceSlotTest, KeptPackedBlockExpandsIntoSlot2) {
  set_resource_area(1);
  EXPECT_EQ(expand_resource_slot_3(), 0);
  ASSERT_EQ(resource_slot_load(file(kTable), 3), 1);
  run_until_idle();
  ASSERT_NE(resource_slot(3)->block, nullptr);
  EXPECT_EQ(resource_slot_pointer(3, 0), 0u);  // kept as read
  EXPECT_EQ(expand_resource_slot_3(), 1);
  EXPECT_EQ(resource_slot(3)->block, nullptr);
  EXPECT_EQ(resource_slot(2)->file_id, file(kTable));
  // Entry 4 carries the tag 100 + 4.
  EXPECT_EQ(arena_read_u32(resource_slot_pointer(2, 4)), 104u);
}

TEST_F(ResourceSlotTest, ScratchBlocksAreCarvedFromTheTopOfArea11) {
  ArenaAddr base = area_extent_base(kScratchResourceArea);
  std::uint32_t size = area_size(kScratchResourceArea);
  if (area_is_open(kScratchResourceArea)) close_memory_area(kScratchResourceArea);
  // The area is closed but still has a base address; the scratch blocks are carved from it in that
  // state.
  ASSERT_NE(area_base(kScratchResourceArea), 0u);
  set_resource_area(kScratchResourceArea);
  ASSERT_EQ(resource_slot_load(file(kTable), 2), 1);
  ASSERT_EQ(resource_slot_load(file(kTable), 6), 1);
  ASSERT_EQ(resource_slot_load(file(kModelA), 0), 1);
  run_until_idle();
  void* const* scratch = g_resource_slots.scratch;
  ASSERT_NE(scratch[0], nullptr);
  ASSERT_NE(scratch[1], nullptr);
  ASSERT_NE(scratch[2], nullptr);
  // Scratch entries are taken in the order the loads complete, which need not match the slot
  // number: slot 6 gets entry 1 and slot 0 gets entry 2.
  EXPECT_EQ(resource_slot(2)->block, scratch[0]);
  EXPECT_EQ(resource_slot(6)->block, scratch[1]);
  EXPECT_EQ(resource_slot(0)->block, scratch[2]);
  // Carving runs downwards: block 0 ends at or below the top of the area, and block 1 ends at or
  // below the start of block 0.
  EXPECT_LE(arena_addr(scratch[0]) + resource_slot(2)->block_size, base + size);
  EXPECT_LE(arena_addr(scratch[1]) + resource_slot(6)->block_size, arena_addr(scratch[0]));
  EXPECT_NE(TexGet(5001), nullptr);
  // All three taken: an ordinary allocation.
  void* other = resource_scratch_alloc(64);
  EXPECT_EQ(memory_area_of(other), heap_current_area());
  heap_free(other);
  // Releasing block 1 frees it; block 2 is still taken, so the next is
  // ordinary again.
  resource_slot_release(6);
  EXPECT_EQ(scratch[1], nullptr);
  other = resource_scratch_alloc(64);
  EXPECT_NE(memory_area_of(other), kScratchResourceArea);
  heap_free(other);
  resource_slot_release(0);
  void* again = resource_scratch_alloc(64);
  // With blocks 1 and 2 both released, entry 1 is used again, directly below the surviving block
  // 0.
  EXPECT_EQ(again, scratch[1]);
  EXPECT_LT(arena_addr(again), arena_addr(scratch[0]));
  // Too big for what is left below: an ordinary allocation, nothing carved.
  resource_slot_release(2);
  void* huge = resource_scratch_alloc(size + 16);
  // The ordinary allocation may fail for this size, so null is accepted too.
  if (huge) {
    EXPECT_NE(memory_area_of(huge), kScratchResourceArea);
  }
  heap_free(huge);
}

// Clips of slot 2 driven on a scene model's clip player: start, rate,
// advance to the end holding or wrapping, the time tests, refused indices.
TEST(SceneModelClips, SlotClipsPlayOnTheModelsClipPlayer) {
  init_memory_areas();
  reset_resource_slots();
  // With 60 frames to a second, a frame count of 30 means 0.5 seconds. The scale is global and is
  // set back at the end of the test.
  set_animation_time_scale(60.0f);
  writers::PackedClipSpec spec;
  spec.mode = 1;
  spec.duration = 1.0f;
  spec.roots = {true};
  spec.entries = {{1.0f, {writers::BonePose{}}}, {1.0f, {writers::BonePose{}}}};
  const std::vector<std::uint8_t> clip = writers::write_packed_clip(spec);
  writers::RelocatableBlockWriter t(2);
  t.set_entry(0, t.add_data(clip.data(), clip.size(), 16));
  // Entry 1 is valid as a table entry but holds no clip, so starting it must return 0.
  const std::uint32_t junk[4] = {1, 2, 3, 4};
  t.set_entry(1, t.add_data(junk, sizeof junk));
  const std::vector<std::uint8_t> table = t.finish();
  void* block = heap_malloc_in(1, table.size());
  std::memcpy(block, table.data(), table.size());
  // Fills slot 2 straight from a heap block, without archive or load queue. The slot keeps using
  // the block until resource_slot_release.
  ASSERT_TRUE(resource_table_fixup(2, block, static_cast<std::uint32_t>(table.size())));

  ModelInstance* inst = model_create(1, 0, 0, 0, 0);
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(scene_model_start_slot_clip(inst, 1, 0.0f), 0u) << "not a clip";
  EXPECT_EQ(scene_model_start_slot_clip(inst, 60, 0.0f), 0u) << "past the 60 entries";
  EXPECT_EQ(scene_model_start_slot_clip(inst, 0, 0.0f), resource_slot_pointer(2, 0));
  // The test for done is true at time 0 as well as at the end, so it cannot tell a clip just
  // started from a finished one.
  EXPECT_EQ(scene_model_clip_done(inst), 1) << "at time 0";
  const AnimPlayer& player = inst->node_sets[0].pose;
  EXPECT_FLOAT_EQ(player.speed, 1.0f / 60.0f) << "one frame a step";
  scene_model_set_rate(inst, 0.25f);
  anim_clip_advance(inst, 0);
  EXPECT_FLOAT_EQ(player.time, 0.25f);
  EXPECT_EQ(scene_model_clip_done(inst), 0);
  // The step is 0.25, so the window is 0.125 to either side of the current time 0.25: 0.35 is 0.10
  // away and matches, 0.4 is 0.15 away and does not.
  EXPECT_EQ(scene_model_clip_at(inst, 0.35f), 1) << "within half a step";
  EXPECT_EQ(scene_model_clip_at(inst, 0.4f), 0);
  // Four more steps would reach 1.25, but mode 0 stops at the duration of 1.0.
  for (int i = 0; i < 4; ++i) anim_clip_advance(inst, 0);
  EXPECT_FLOAT_EQ(player.time, 1.0f) << "held at the end";
  EXPECT_EQ(scene_model_clip_done(inst), 1);
  anim_clip_advance(inst, 1);
  EXPECT_FLOAT_EQ(player.time, 0.0f) << "mode 1 wraps";
  // Clips started at a frame count from it.
  EXPECT_NE(scene_model_start_slot_clip(inst, 0, 30.0f), 0u);
  EXPECT_FLOAT_EQ(player.time, 0.5f);
  scene_model_start_motion(inst, 1, 0.0f);  // no motion table: the clip stays
  EXPECT_FLOAT_EQ(player.time, 0.5f);
  // The model goes first, since its player runs a clip that lies in the slot's block.
  model_destroy(inst);
  resource_slot_release(2);
  reset_resource_slots();
  init_animation_time_scale();
}

TEST(SceneFileIds, TableIsBoundedByItsCount) {
  reset_resource_slots();
  const FileId ids[] = {0x10001, 0x10002};
  set_scene_file_ids(ids, 2);
  EXPECT_EQ(scene_file_id(1), 0x10002u);
  // Index 2 equals the count and is already out of range; such lookups give 0.
  EXPECT_EQ(scene_file_id(2), 0u);
  EXPECT_EQ(scene_file_id(-1), 0u);
  reset_resource_slots();
}

}  // namespace
