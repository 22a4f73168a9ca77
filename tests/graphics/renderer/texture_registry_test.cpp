/*
 * Exercises the table that maps texture numbers to reference-counted entries and binds an image to
 * each. SetUp prepares the memory areas before the registry, and TearDown shuts the registry down,
 * so a test starts with nothing held. The tests follow entries from binding or first reference to
 * release. They also check that changed entries wait in a circular queue, headed by the entry for
 * number 0, until TexFlush empties it.
 */
#include "graphics/renderer/texture_registry.h"

#include <gtest/gtest.h>

#include "graphics/data/image_buffer.h"
#include "core/memory_area.h"

// Bookkeeping of the registry; no device is needed (textures stay null).
namespace {

class TextureRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory_areas();
    TexInit();
  }
  void TearDown() override { TexTerm(); }

  // Acquiring the entry to read it adds a reference of its own, so one is subtracted and that
  // reference is given back afterwards.
  static int refs(std::uint32_t number) {
    TextureEntry* e = texture_entry_acquire(number);
    const int count = e->references - 1;
    texture_entry_release(e);
    return count;
  }
};

// Both images carry number 500. Adding b succeeds and counts a reference, but lookups keep giving
// a; releasing a then drops the count from 2 to 1 and removes the image. Another release of a is
// refused with 1 and must leave the count alone.
TEST_F(TextureRegistryTest, AddTwiceKeepsTheFirstBindingAndReleaseUnbinds) {
  ImageBuffer* a = image_create(nullptr, 500, kImageType8Bit, 8, 8);
  ImageBuffer* b = image_create(nullptr, 500, kImageType8Bit, 8, 8);
  TexAdd(a);
  EXPECT_EQ(refs(500), 1);
  EXPECT_EQ(TexAdd(b), 0);
  EXPECT_EQ(refs(500), 2);
  EXPECT_EQ(TexGet(500), a);
  EXPECT_EQ(TexRelease(a), 0);
  EXPECT_EQ(TexGet(500), nullptr);
  ASSERT_TRUE(texture_entry_exists(500));
  EXPECT_EQ(refs(500), 1);
  // The second binding's reference stays with the unbound entry.
  EXPECT_EQ(TexRelease(a), 1);
  EXPECT_EQ(refs(500), 1);
}

// Neither a lookup nor a dirty mark may create an entry for a number nobody holds, hence the count
// of 0.
TEST_F(TextureRegistryTest, LookupsOfUnheldNumbersLeaveNothingBehind) {
  EXPECT_EQ(TexGet(123), nullptr);
  EXPECT_EQ(TexGetTexture(123), nullptr);
  EXPECT_EQ(TexGetPaired(123, 124), nullptr);
  TexDirtyPixels(125);
  TexDirtyPalette(126);
  EXPECT_EQ(texture_entry_count(), 0);
  TexFlush();
}

TEST_F(TextureRegistryTest, NumberZeroIsRefusedAndItsEntryNeverFreed) {
  ImageBuffer* zero = image_create(nullptr, 0, kImageType8Bit, 8, 8);
  EXPECT_EQ(TexAdd(zero), 1);
  EXPECT_EQ(TexRelease(zero), 1);
  EXPECT_EQ(TexAdd(nullptr), 1);
  EXPECT_EQ(TexRelease(nullptr), 1);
  TextureEntry* z = texture_entry_acquire(0);
  EXPECT_EQ(z, texture_entry_zero());
  // Unbalanced releases of the fixed entry leave it in place.
  for (int i = 0; i < 10; ++i) texture_entry_release(z);
  EXPECT_EQ(texture_entry_acquire(0), z);
  EXPECT_EQ(z->number, 0u);
  // The head pointing to itself is the empty queue.
  EXPECT_EQ(z->queue_next, z);
  TexDirtyPixels(0);
  EXPECT_EQ(z->change_flags, 0);
}

TEST_F(TextureRegistryTest, ReferencesKeepUnboundEntriesAlive) {
  ImageBuffer* image = image_create(nullptr, 600, kImageType4Bit, 8, 8);
  {
    TextureRef ref;
    EXPECT_EQ(ref.number(), 0u);
    ref.set(600);
    EXPECT_TRUE(texture_entry_exists(600));
    TextureRef copy;
    copy = ref;
    EXPECT_EQ(refs(600), 2);
    TexAdd(image);
    EXPECT_EQ(ref.entry()->image, image);
    EXPECT_EQ(ref.entry()->released, 0);
    // This gives back only the binding's reference, so the two TextureRefs keep the entry alive
    // without an image.
    TexRelease(image);
    EXPECT_EQ(ref.entry()->released, 1);
    EXPECT_EQ(refs(600), 2);
    ref.set(600);  // the same number: nothing changes
    EXPECT_EQ(refs(600), 2);
    // Back to life with the next binding.
    TexAdd(image);
    EXPECT_EQ(TexGet(600), image);
    TexRelease(image);
  }
  // Both TextureRefs ended with the block, and the last reference to go frees the unbound entry.
  EXPECT_FALSE(texture_entry_exists(600));
}

TEST_F(TextureRegistryTest, BindingPointsAtPixelsAndPalette) {
  ImageBuffer* with = image_create(nullptr, 700, kImageType8Bit, 8, 8);
  ImageBuffer* without = image_create_nopal(nullptr, 701, kImageType8Bit, 8, 8);
  ImageBuffer* holder = image_create(nullptr, 702, kImageType8Bit, 0, 0);
  TexAdd(with);
  TexAdd(without);
  TexAdd(holder);
  TextureEntry* e = texture_entry_acquire(700);
  EXPECT_EQ(e->pixels, image_pixels(with));
  EXPECT_EQ(e->palette, image_palette(with));
  EXPECT_EQ(e->bound, 1);
  texture_entry_release(e);
  e = texture_entry_acquire(701);
  ASSERT_NE(e->palette, nullptr);
  // Image 701 has no palette of its own, yet its entry must offer a readable one up to index 1023,
  // and not the bytes 64 (8 x 8 pixels) into the image.
  EXPECT_EQ(e->palette[1023], 0);
  EXPECT_NE(e->palette, image_bytes(without) + 64);
  texture_entry_release(e);
  e = texture_entry_acquire(702);
  EXPECT_EQ(e->pixels, nullptr);  // palette only
  EXPECT_NE(e->palette, nullptr);
  texture_entry_release(e);
}

TEST_F(TextureRegistryTest, DirtyEntriesQueueFrontFirstAndFlushEmptiesTheQueue) {
  ImageBuffer* a = image_create(nullptr, 801, kImageType8Bit, 8, 8);
  ImageBuffer* b = image_create(nullptr, 802, kImageType8Bit, 8, 8);
  TexAdd(a);
  TexAdd(b);
  palette_fill(a, 0x80ffffff, 0, 1);  // marks 801's palette
  image_clear_pixels(b);             // marks 802's pixels
  // 801 is already queued, so this mark adds its flag without moving the entry ahead of 802.
  TexDirtyPixels(801);
  TextureEntry* z = texture_entry_zero();
  ASSERT_NE(z->queue_next, z);
  EXPECT_EQ(z->queue_next->number, 802u);
  EXPECT_EQ(z->queue_next->queue_next->number, 801u);
  EXPECT_EQ(z->queue_next->queue_next->change_flags, kTexChangedPalette | kTexChangedPixels);
  TexFlush();
  EXPECT_EQ(z->queue_next, z);
  TextureEntry* e = texture_entry_acquire(801);
  EXPECT_EQ(e->change_flags, 0);
  // A null link means the entry is outside the queue.
  EXPECT_EQ(e->queue_next, nullptr);
  EXPECT_EQ(e->image, a);
  texture_entry_release(e);
  // Releasing a queued entry takes it out of the queue.
  TexDirtyPixels(801);
  TexRelease(a);
  EXPECT_EQ(z->queue_next, z);
}

}  // namespace
