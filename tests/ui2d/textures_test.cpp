// The 2D texture registry, texture packs, the name registry, texture image
// utilities and image catalogues.
#include <gtest/gtest.h>

#include <functional>

#include "graphics/data/image_buffer.h"
#include "graphics/renderer/texture_registry.h"
#include "platform/byte_order.h"
#include "core/memory_area.h"
#include "core/packed_block.h"
#include "ui2d/image_catalog.h"
#include "ui2d/names_2d.h"
#include "ui2d/texture_utils.h"
#include "ui2d/textures_2d.h"
#include "ui2d_fixture.h"
#include "writers/catalog_writer.h"
#include "writers/demo_ui2d.h"
#include "writers/texture_pack_writer.h"

namespace {

using TextureTest = ui2dtest::Ui2dTest;

// The tests write small, valid texture packs and image catalogues in memory, hand them to the
// loaders and check what reaches the texture and name registries, how long it lives and what its
// pixels hold. Packs and catalogues are then damaged one field at a time to show that the checks
// and the loaders both refuse them. Further tests cover palettes, padding, resampling, copying and
// rectangle access. Textures are found by number and counted by reference, so each test releases
// what it registers before it ends or checks that the registry is empty.
writers::PackImageSpec pack_image(std::uint32_t number, const char* name, std::uint8_t shade) {
  writers::PackImageSpec p;
  p.name = name;
  p.image.type = 2;
  p.image.width = 8;
  p.image.height = 8;
  p.image.number = number;
  // The palette is 256 entries of 4 bytes, all with the given shade, so two images with the same
  // number can still differ.
  p.image.palette.assign(1024, shade);
  // One byte per pixel for 8 by 8 pixels.
  p.image.levels.push_back(std::vector<std::uint8_t>(64, 1));
  return p;
}

// Writes a pack, copies it into the arena and loads it under the given key. Returns null if the
// loader refuses it.
TexturePack* install_pack(FileId key, const std::vector<writers::PackImageSpec>& images, bool lazy = false) {
  const std::vector<std::uint8_t> bytes = writers::write_texture_pack(images);
  std::uint8_t* block = ui2dtest::arena_copy(bytes);
  TexturePack* p = texture_pack_loaded(key, block, bytes.size(), 1, lazy);
  // An ordinary pack has created its textures by now and no longer needs the block. A lazy pack
  // creates them later from the same block, so it must stay; after a failure nothing uses it.
  if (!p || !lazy) heap_free(block);
  return p;
}

TEST_F(TextureTest, TextureSharedByTwoPacksLivesUntilBothAreFreed) {
  ASSERT_NE(install_pack(0x30200, {pack_image(21000, "shared", 10), pack_image(21001, "only_a", 10)}), nullptr);
  // Taken before the second pack is loaded, to show that a number already registered keeps its
  // image and only gains a reference.
  ImageBuffer* first_image = find_texture(21000)->image;
  ASSERT_NE(install_pack(0x30201, {pack_image(21000, "shared", 99)}), nullptr);
  RegisteredTexture* t = find_texture(21000);
  EXPECT_EQ(t->references, 2);
  EXPECT_EQ(t->image, first_image);  // the first pack's image stays bound
  EXPECT_EQ(name_to_id("shared"), 21000);
  // Texture 21000 goes from 2 references to 1 and stays, with an image that came from the pack now
  // freed. Texture 21001 had one reference and goes.
  free_texture_pack(0x30200);
  EXPECT_NE(find_texture(21000), nullptr);
  EXPECT_EQ(TexGet(21000), first_image);  // still bound, still drawable
  EXPECT_EQ(find_texture(21001), nullptr);
  free_texture_pack(0x30201);
  EXPECT_EQ(find_texture(21000), nullptr);
  EXPECT_EQ(registered_texture_count(), 0);
}

TEST_F(TextureTest, LazyPacksTakeNumbersFromTheNameRegistry) {
  // Must come before the pack is loaded, because a lazy pack looks up its numbers by name at that
  // point. The unregistered name gets 0, whatever number its image states.
  ASSERT_EQ(add_name_pair(21500, "known"), 1);
  TexturePack* p = install_pack(0x30210, {pack_image(21500, "known", 1), pack_image(21501, "unknown", 1)}, true);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->numbers[0], 21500u);
  EXPECT_EQ(p->numbers[1], 0u);
  EXPECT_EQ(find_texture(21500), nullptr);
  // Nothing is registered until a texture is asked for. The result is 1 when this call loads it
  // and 0 when it was there already.
  EXPECT_EQ(load_pack_texture_by_id(p, 21500, 1), 1);
  EXPECT_NE(find_texture(21500), nullptr);
  EXPECT_EQ(load_pack_texture_by_id(p, 21500, 1), 0);  // loaded already
  EXPECT_EQ(unload_pack_texture_by_id(p, 21500), 1);
  EXPECT_EQ(find_texture(21500), nullptr);
  free_texture_pack(0x30210);
}

TEST_F(TextureTest, KeepBindingLeavesTheDeviceTexture) {
  ASSERT_NE(install_pack(0x30220, {pack_image(21600, "", 5)}), nullptr);
  // Set while the pack is loaded, since freeing the pack reads it: the registry entry goes, but
  // the device's own texture stays.
  find_texture(21600)->keep_binding = 1;
  TexturePack* p = find_texture_pack(0x30220);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(texture_entry_exists(21600));
  free_texture_pack(0x30220);
  EXPECT_EQ(find_texture(21600), nullptr);
  EXPECT_TRUE(texture_entry_exists(21600));  // the binding stays
}

TEST_F(TextureTest, BadPacksAreRefused) {
  const std::vector<std::uint8_t> good = writers::write_texture_pack({pack_image(21700, "x", 1)});
  ASSERT_TRUE(check_texture_pack(good.data(), good.size()));
  // Two steps lead to the first image block: the word at offset 8 gives the image table, and the
  // table's first word gives the block.
  const std::uint32_t image = plat::load_u32_le(&good[plat::load_u32_le(&good[8])]);
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
  };
  // Each case breaks one field of a good pack. The last size is only 34 below 2^32, so a sum made
  // in 32 bits could wrap to a small number and seem to fit.
  const Case cases[] = {
      {"short", [](auto& f) { f.resize(8); }},
      {"image table past the end", [](auto& f) { plat::store_u32_le(&f[8], static_cast<std::uint32_t>(f.size())); }},
      {"name table past the end", [](auto& f) { plat::store_u32_le(&f[4], static_cast<std::uint32_t>(f.size() - 2)); }},
      {"count past the table", [](auto& f) { f[0] = 200; }},
      {"image block past the end", [&](auto& f) { plat::store_u32_le(&f[plat::load_u32_le(&f[8])], static_cast<std::uint32_t>(f.size())); }},
      {"stored count past the end", [&](auto& f) { plat::store_u32_le(&f[image + 4], 0x7fffffff); }},
      {"stated size near 4 GiB", [&](auto& f) { plat::store_u32_le(&f[image + 8], 0xffffffdeu); }},
  };
  for (const Case& c : cases) {
    // A fresh copy each time, so that one case's damage does not carry into the next.
    std::vector<std::uint8_t> bad = good;
    c.spoil(bad);
    EXPECT_FALSE(check_texture_pack(bad.data(), bad.size())) << c.what;
    EXPECT_EQ(texture_pack_loaded(0x30230, bad.data(), bad.size(), 1, false), nullptr) << c.what;
  }
  // A packed block that unpacks to a broken image registers nothing.
  std::vector<std::uint8_t> broken = good;
  // Lands in the image data behind the 32-byte block header, so the offsets and counts stay valid
  // and the fault appears only on unpacking. The loader may return a pack or null; what counts is
  // that no texture is registered.
  broken[image + 32 + 20] ^= 0x5a;
  TexturePack* p = texture_pack_loaded(0x30231, broken.data(), broken.size(), 1, false);
  if (p) free_texture_pack(0x30231);
  EXPECT_EQ(registered_texture_count(), 0);
  EXPECT_EQ(find_texture_pack(0x30230), nullptr);
}

TEST_F(TextureTest, GeneratedInterfaceSheetRegisters20000) {
  ASSERT_TRUE(ui2dtest::load_interface_pack());
  // Selecting a texture makes it current, and its handle is its number. A number that is no longer
  // registered gives null.
  ASSERT_NE(select_texture(20000), nullptr);
  EXPECT_EQ(current_texture_handle(), 20000u);
  EXPECT_EQ(texture_format_code(find_texture(20000)), 4);
  free_texture_pack(0x30000);
  EXPECT_EQ(select_texture(20000), nullptr);
}

TEST_F(TextureTest, NameRegistry) {
  // The null name ends the table. An unknown name gives 0.
  static const NameEntry table[] = {{7, "dup"}, {8, "static_only"}, {0, nullptr}};
  register_name_table(table);
  register_name_table(table);  // once only
  ASSERT_EQ(add_name_pair(0x80000005, "dup"), 1);
  // Added pairs are searched before the tables, so this one hides the table's 7 until it is
  // removed. Bit 31 is cleared from the stored number, which is why the removal below names 5.
  EXPECT_EQ(name_to_id("dup"), 5);  // the pair wins, bit 31 cleared
  EXPECT_EQ(name_to_id("static_only"), 8);
  EXPECT_EQ(name_to_id("missing"), 0);
  EXPECT_EQ(name_to_id(nullptr), 0);
  remove_name_pair(5);
  EXPECT_EQ(name_to_id("dup"), 7);
  // Room for exactly two pairs: the third is refused and leaves nothing behind to be found.
  allocate_name_pairs(2);
  EXPECT_EQ(add_name_pair(1, "a"), 1);
  EXPECT_EQ(add_name_pair(2, "b"), 1);
  EXPECT_EQ(add_name_pair(3, "c"), 0);  // full
  EXPECT_EQ(name_to_id("c"), 0);
}

// ---------------------------------------------------------------------------
// Image utilities

TEST_F(TextureTest, PowerOfTwoSidesAndPalettes) {
  // The result is the smallest power of two that holds the size, but never less than 2.
  const std::pair<int, int> sides[] = {{1, 2}, {2, 2}, {3, 4}, {33, 64}, {64, 64}};
  for (auto [n, side] : sides) EXPECT_EQ(power_of_two_side(n), side) << n;
  std::vector<std::uint8_t> plain(1024);
  // The first byte of each entry holds its index, so a reordering is visible. Entry 0 gets alpha
  // 255 because it keeps its place, which lets the test read the alpha conversion straight from
  // byte 3.
  for (int i = 0; i < 256; ++i) {
    plain[static_cast<std::size_t>(4 * i)] = static_cast<std::uint8_t>(i);
    plain[static_cast<std::size_t>(4 * i + 3)] = static_cast<std::uint8_t>(i == 0 ? 255 : i);
  }
  std::vector<std::uint8_t> p = plain;
  palette_to_stored(p.data(), 2);
  EXPECT_EQ(p[4 * 8], 16);   // entry 8 holds plain 16
  EXPECT_EQ(p[3], 128);      // 255 -> 128
  palette_from_stored(p.data(), 2);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(p[static_cast<std::size_t>(4 * i)], i);
    const int a = plain[static_cast<std::size_t>(4 * i + 3)];
    // Stored alpha has half the range, so an odd value loses its lowest bit: 201 is stored as 100
    // and comes back as 200. 255 is a special case, stored as 128 and restored exactly.
    EXPECT_EQ(p[static_cast<std::size_t>(4 * i + 3)], a == 255 ? 255 : a / 2 * 2);
  }
}

TEST_F(TextureTest, PixelsArePaddedToPowersOfTwo) {
  const std::uint8_t pixels[15] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  std::vector<std::uint8_t> palette(1024, 255);
  // The last two values are the width and height. An image of 3 by 5 is stored as 4 by 8, with
  // zeros to the right and below.
  const std::int16_t size[4] = {0, 0, 3, 5};
  RegisteredTexture* t = create_texture_from_pixels(28950, 2, size, pixels, palette.data());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(texture_width(t), 4);
  EXPECT_EQ(texture_height(t), 8);
  const std::uint8_t* px = image_pixels(t->image);
  EXPECT_EQ(px[0], 1);
  EXPECT_EQ(px[2], 3);
  EXPECT_EQ(px[3], 0);
  // The second row starts after the padding: index 4 holds the fourth source pixel.
  EXPECT_EQ(px[4], 4);
  EXPECT_EQ(px[4 * 5], 0);
  // The next free number after 28950, which this texture occupies.
  EXPECT_EQ(free_derived_texture_number(), 28951);
  std::vector<std::uint8_t> back(1024);
  ASSERT_NE(read_texture_palette(t, back.data()), nullptr);
  EXPECT_EQ(back[3], 255);
  release_texture(t);
}

// A private copy lies in the named area, which is then kept for
// allocations that name it; the current area is shared again.
TEST_F(TextureTest, PrivateCloneGoesToItsAreaAndKeepsItPrivate) {
  RegisteredTexture* t = ui2dtest::small_texture(28950);
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(area_is_open(2));
  RegisteredTexture* copy = clone_texture_private(28950, 28960, 2);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(find_texture(28960), copy);
  EXPECT_EQ(memory_area_of(static_cast<const void*>(copy->image)), 2);
  EXPECT_EQ(image_pixels(copy->image)[1], 2);
  // A limit of 0 keeps the area out of ordinary allocations. Area 1 must be current and shared
  // again afterwards, or later allocations would go to the wrong place.
  EXPECT_EQ(area_share_limit(2), 0u);
  EXPECT_EQ(heap_current_area(), 1);
  EXPECT_GT(area_share_limit(1), 0u);
  // Both refusals must also leave area 1 as the current one.
  EXPECT_EQ(clone_texture_private(28951, 28961, 2), nullptr);  // no source
  EXPECT_EQ(clone_texture_private(28950, 28960, 2), nullptr);  // number taken
  EXPECT_EQ(heap_current_area(), 1);
  release_texture(copy);
  release_texture(t);
}

TEST_F(TextureTest, ResamplingFollowsSinglePrecisionSteps) {
  std::vector<std::uint8_t> src(64);
  for (int i = 0; i < 64; ++i) src[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  std::vector<std::uint8_t> palette(1024, 255);
  const std::int16_t s[2] = {64, 1}, t[2] = {48, 1};
  RegisteredTexture* r = create_resampled_texture(2, src.data(), palette.data(), 28960, s, t);
  ASSERT_NE(r, nullptr);
  // Each target pixel moves on by 64 / 48, about 1.333, and the position is cut to a whole number.
  // Pixel 9 would be exactly 12, but in single precision the position falls just short, so the
  // expected value is 11.
  const std::uint8_t want[13] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 11, 13, 14, 15};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(image_pixels(r->image)[i], want[i]) << i;
  EXPECT_EQ(create_resampled_texture(2, src.data(), palette.data(), 28960, s, t), nullptr);  // number taken
  // A target larger than its source is refused: 65 against 64.
  const std::int16_t bigger[2] = {65, 1};
  EXPECT_EQ(create_resampled_texture(2, src.data(), palette.data(), 28961, s, bigger), nullptr);
  release_texture(r);
}

// ---------------------------------------------------------------------------
// Image catalogues

writers::CatalogSpec small_catalog() {
  writers::CatalogSpec c;
  // Pictures of 20 by 20 lie in tiles of 32 by 32, so part of each tile is padding.
  c.width = c.height = 20;
  c.texture_width = c.texture_height = 32;
  for (auto& row : c.rows) {
    row.palette.assign(1024, 255);
    // Picture b is filled with b + 1, so a pixel tells which picture was unpacked and is never
    // mistaken for the zero padding.
    for (std::uint16_t b = 0; b < 6; ++b) row.images.push_back({b, std::vector<std::uint8_t>(400, static_cast<std::uint8_t>(b + 1))});
  }
  return c;
}

// On success the catalogue goes on using the block, so it is not freed here. After a refusal it
// still belongs to this function, which frees it.
bool install_catalog(int n, const std::vector<std::uint8_t>& bytes) {
  std::uint8_t* block = ui2dtest::arena_copy(bytes);
  if (image_catalog_loaded_data(n, block, bytes.size())) return true;
  heap_free(block);
  return false;
}

TEST_F(TextureTest, CatalogueImagesShareAndGoWhenUnused) {
  ASSERT_TRUE(install_catalog(2, writers::write_image_catalog(small_catalog())));
  EXPECT_EQ(catalog_texture_number(2, 5, 1), 27550u + 109 + 5);
  ImageStrip* s = create_image_strip_updated();
  // The arguments are catalogue, picture and row. Asking twice for the same picture gives two
  // sprites that share one image with two uses.
  ImageSprite* a = strip_add_item(s, 2, 3, 1);
  ImageSprite* b = strip_add_item(s, 2, 3, 1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->image, b->image);
  EXPECT_EQ(a->image->uses, 2);
  const std::uint32_t number = catalog_texture_number(2, 3, 1);
  const std::uint8_t* px = image_pixels(find_texture(number)->image);
  // Picture 3 is filled with 4. Columns 0 to 19 belong to it and column 20 is padding.
  EXPECT_EQ(px[0], 4);
  EXPECT_EQ(px[19], 4);
  EXPECT_EQ(px[20], 0);  // beyond the image width inside the tile
  strip_remove_item(s, a);
  strip_remove_item(s, b);
  // Runs after both sprites have gone, so the image has no uses left when the update looks at it.
  run_update_list();
  EXPECT_EQ(find_catalogue_image(2, 3, 1), nullptr);
  EXPECT_EQ(find_texture(number), nullptr);
  // A missing number shows the row's first picture; one beyond the row size is refused.
  EXPECT_EQ(catalog_image_entry(2, 100, 0), catalog_image_entry(2, 0, 0));
  EXPECT_EQ(create_catalog_image(2, 12, 2), nullptr);  // row 2 holds 12 images
  free_image_strip(s);
}

TEST_F(TextureTest, CatalogueCornersAndMoves) {
  ASSERT_TRUE(install_catalog(1, writers::write_image_catalog(small_catalog())));
  // The picture's right edge within its tile: 20 / 32 = 0.625. For the wider catalogue below it is
  // 21 / 32 = 0.65625.
  EXPECT_FLOAT_EQ(image_catalog_slot(1)->corner_uvs[3][0], 0.625f);
  writers::CatalogSpec odd = small_catalog();
  odd.width = 21;
  for (auto& row : odd.rows)
    for (auto& i : row.images) i.pixels.assign(21 * 20, 1);
  ASSERT_TRUE(install_catalog(2, writers::write_image_catalog(odd)));
  EXPECT_FLOAT_EQ(image_catalog_slot(2)->corner_uvs[1][0], 0.65625f);
  CatalogImage* img = create_catalog_image(1, 2, 0);
  ASSERT_NE(img, nullptr);
  img->other_uses = 1;
  const std::uint8_t* entry = img->entry;
  // The old address is kept for two reasons: to compare offsets after the move and to free the
  // block.
  void* old = image_catalog_data(1);
  void* moved = heap_memalign(16, image_catalog_size(1));
  ASSERT_EQ(move_image_catalog_data(1, moved), 1);
  EXPECT_EQ(image_catalog_data(1), moved);
  // An image points into the catalogue's data, so the move has to shift that pointer: the offset
  // from the start of the block stays the same.
  EXPECT_EQ(img->entry, static_cast<const std::uint8_t*>(moved) + (entry - static_cast<const std::uint8_t*>(old)));
  EXPECT_EQ(move_image_catalog_data(1, moved), 0);  // same address
  // The move leaves the old block to the caller. Freeing it now also shows that nothing still
  // reads from it.
  heap_free(old);
  // Moving from an address to itself must change nothing.
  rebase_catalogue_images(moved, moved);
  EXPECT_EQ(catalog_image_entry(1, 2, 0), img->entry);
  release_catalog_image(img);
}

TEST_F(TextureTest, BadCataloguesAreRefused) {
  const std::vector<std::uint8_t> good = writers::write_image_catalog(small_catalog());
  // Offset 8 of the header gives the row table. Within a row come the number of entries, then the
  // palette offset at 4 and the entry table at 8. The cases below damage each of these.
  const std::uint32_t rows = plat::load_u32_le(&good[8]);
  const std::uint32_t entries = plat::load_u32_le(&good[rows + 8]);
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
  };
  const Case cases[] = {
      {"short", [](auto& f) { f.resize(10); }},
      {"image wider than its tile", [](auto& f) { f[4] = 40; }},
      {"tile not a power of two", [](auto& f) { f[6] = 33; }},
      {"row table past the end", [](auto& f) { plat::store_u32_le(&f[8], static_cast<std::uint32_t>(f.size() - 20)); }},
      {"palette past the end", [&](auto& f) { plat::store_u32_le(&f[rows + 4], static_cast<std::uint32_t>(f.size() - 100)); }},
      {"entries past the end", [&](auto& f) { plat::store_u16_le(&f[rows], 60000); }},
      {"stream past the end", [&](auto& f) { plat::store_u32_le(&f[entries + 4], static_cast<std::uint32_t>(f.size() - 2)); }},
  };
  for (const Case& c : cases) {
    // Starts again from the good bytes, so each refusal has a single cause.
    std::vector<std::uint8_t> bad = good;
    c.spoil(bad);
    EXPECT_FALSE(check_image_catalog(bad.data(), bad.size())) << c.what;
    EXPECT_FALSE(install_catalog(1, bad)) << c.what;
    // A refused catalogue leaves its slot empty.
    EXPECT_EQ(image_catalog_loaded(1), 0) << c.what;
  }
}

}  // namespace

namespace {

TEST_F(TextureTest, RectanglesReadAndWriteInPlainOrder) {
  // Two pixels share a byte, so a row of 16 pixels takes 8 bytes and the 8 rows take 64. The
  // palette has 16 entries of 4 bytes.
  std::vector<std::uint8_t> pixels(16 * 4);  // 4-bit, 16 x 8: 8 bytes a row
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i);
  std::vector<std::uint8_t> palette(64, 255);
  const std::int16_t size[4] = {0, 0, 16, 8};
  RegisteredTexture* t = create_texture_from_pixels(28970, 1, size, pixels.data(), palette.data());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(texture_image_bytes(t), 64u);
  std::vector<std::uint8_t> back(64);
  // A null rectangle reads the whole image.
  ASSERT_NE(read_texture_rect(t, back.data(), nullptr), nullptr);
  // The caller's buffer was turned into stored order by the creation; read
  // back gives the plain order of that buffer's original bytes.
  EXPECT_EQ(back[1], 1);
  const std::uint8_t patch[2] = {0xab, 0xcd};  // one row of 4 pixels at (4, 2)
  const std::int16_t rect[4] = {4, 2, 4, 1};
  // Returns the source pointer on success. At two pixels to a byte, the rectangle covers bytes 2
  // and 3 of row 2.
  ASSERT_EQ(write_texture_rect(t, patch, rect), patch);
  const std::int16_t one_row[4] = {4, 2, 4, 1};
  std::uint8_t got[2] = {};
  read_texture_rect(t, got, one_row);
  EXPECT_EQ(got[0], 0xab);
  EXPECT_EQ(got[1], 0xcd);
  // A rectangle over the right edge reads only the part inside.
  const std::int16_t over[4] = {12, 0, 8, 1};
  // The rectangle starts at 12 and is 8 wide, but the image ends at 16, so 4 pixels or 2 bytes
  // remain. The marker values show that nothing is written after them.
  std::uint8_t edge[4] = {0x55, 0x55, 0x55, 0x77};
  read_texture_rect(t, edge, over);
  EXPECT_EQ(edge[2], 0x55);  // two bytes only, the rest untouched
  EXPECT_EQ(edge[3], 0x77);
  release_texture(t);
}

}  // namespace
