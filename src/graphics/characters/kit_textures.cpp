/*
 * Keeps a small set of kit records with their kit, number and name textures, and shares them
 * between character models that wear the same kit. find_kit_record picks or fills a record from a
 * kit row and queues its files; kit_file_arrived copies the arriving pictures into the slot's
 * textures, and finish_if_done colours the record once no load is pending. A record's state is 0
 * when unused, 1 while loading and 2 when ready, and refs counts the models on it. Each load
 * carries the record's ticket, so a file for an earlier use of the slot is dropped.
 */
#include "graphics/characters/kit_textures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "graphics/characters/character_caches.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/fixed_block.h"
#include "graphics/characters/graphics_startup.h"
#include "graphics/characters/player_textures.h"
#include "graphics/data/image_buffer.h"
#include "graphics/renderer/texture_registry.h"
#include "platform/byte_order.h"
#include "platform/byte_reader.h"
#include "core/packed_block.h"

KitTextureState g_kit_textures;

void reset_kit_textures() { g_kit_textures = KitTextureState{}; }

// Row fields are read and written as little-endian bytes at computed offsets, colour 3 at kColours
// + 6. The index is not checked here, so the caller has to keep it inside the row.
std::uint16_t kit_row_colour(const std::uint8_t* row, int n) {
  return plat::load_u16_le(row + kit_row::kColours + 2 * static_cast<std::size_t>(n));
}
void set_kit_row_colour(std::uint8_t* row, int n, std::uint16_t colour) {
  plat::store_u16_le(row + kit_row::kColours + 2 * static_cast<std::size_t>(n), colour);
}
std::int32_t kit_row_i32(const std::uint8_t* row, std::size_t at) {
  return static_cast<std::int32_t>(plat::load_u32_le(row + at));
}
void set_kit_row_i32(std::uint8_t* row, std::size_t at, std::int32_t value) {
  plat::store_u32_le(row + at, static_cast<std::uint32_t>(value));
}

// Only lists the files; start_kit_files queues them in this order. Files beyond kKitPendingFiles
// are left out.
int kit_row_files(const std::uint8_t* row, KitFileLoad out[kKitPendingFiles]) {
  int n = 0;
  auto add = [&](int what, FileId id) {
    if (n < kKitPendingFiles) out[n++] = KitFileLoad{what, id};
  };
  switch (row[kit_row::kKitKind]) {
    case 0: {
      add(kKitLoadKitFile, kKitFileBase + static_cast<FileId>(kit_row_i32(row, kit_row::kFileNumber)));
      if (kit_row_i32(row, kit_row::kOverlays) >= 0)
        for (std::size_t at : {kit_row::kOverlays, kit_row::kOverlays + 4})
          add(kKitLoadOverlay, kKitFileBase + static_cast<FileId>(kit_row_i32(row, at)));
      break;
    }
    case 1: {
      const std::int32_t base = kit_row_i32(row, kit_row::kFileNumber);
      // The division and remainder pick one of six accessory files: base 50 gives 2 and base 130
      // gives 0.
      if (row[kit_row::kWantsAccessory]) add(kKitLoadAccessory, kKitAccessoryBase + static_cast<FileId>(base / 20 % 6));
      for (int k = 0; k < 8; ++k) {
        std::int32_t p = k == 0 ? base : kit_row_i32(row, kit_row::kPieceNumbers + 4 * static_cast<std::size_t>(k - 1));
        if (p < 0) continue;
        FileId id = kKitPieceBase[k] + static_cast<FileId>(p);
        // For pieces 1 to 4 the base number shifts the file too: p 3 with base 50 gives 2 * 3 + 50
        // = 56 past the piece's first file. Pieces 0 and 5 to 7 use p as it stands.
        if (k >= 1 && k <= 4) id = kKitPieceBase[k] + static_cast<FileId>(2 * p + base);
        add(kKitLoadPiece + k, id);
      }
      break;
    }
    default:
      add(kKitLoadKitFile, kFixedKitFile);
      break;
  }
  return n;
}

namespace {

// n has to lie between 1 and 31, since shifting by 32 is undefined. The calls here use 5, 7, 11
// and 19.
std::uint32_t rotl(std::uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

std::uint32_t word(const std::uint8_t* b, int n) { return plat::load_u32_le(b + 4 * n); }

// The XOR values of the four scrambled words; formed from words 0 and 3,
// which are stored plain, so the same operation scrambles and unscrambles.
void xor_header(std::uint8_t* b) {
  const std::uint32_t w0 = word(b, 0), salt = word(b, 3);
  const std::uint32_t values[4] = {rotl(salt, 7) ^ kKitHeaderMask, rotl(salt, 19) ^ w0 ^ kKitHeaderMask,
                                   salt ^ kKitHeaderMask, ~salt ^ rotl(kKitHeaderMask, 11)};
  const int words[4] = {1, 2, 4, 5};
  for (int i = 0; i < 4; ++i) plat::store_u32_le(b + 4 * words[i], word(b, words[i]) ^ values[i]);
}

// Where a piece lies in the kit picture. Piece and kit use the same coordinates, so each rectangle
// serves as source and target alike.
struct PieceRegion {
  ImageRect first, second;
  bool has_second;
  int offset;
};
// Rows 0 to 7 are the pieces of a composed kit and row 8 serves the overlays. The offsets of rows
// 1 to 7 are each one below the start of a range in kColourRanges, such as 84 and 85, so the two
// tables have to change together. The offset of row 0 is not used, as paste_piece copies that
// piece whole.
constexpr PieceRegion kPieceRegions[kKitPieces] = {
    {{0, 0, 512, 256}, {0, 0, 0, 0}, false, -1}, {{0, 0, 287, 146}, {287, 0, 225, 256}, true, 84},
    {{0, 0, 287, 146}, {287, 0, 225, 256}, true, 59}, {{0, 0, 287, 146}, {287, 0, 225, 256}, true, 40},
    {{24, 0, 140, 48}, {337, 0, 31, 80}, true, 28},   {{0, 144, 287, 112}, {287, 0, 50, 51}, true, 110},
    {{368, 0, 118, 80}, {0, 0, 0, 0}, false, 209},    {{486, 0, 26, 30}, {0, 0, 0, 0}, false, 251},
    {{0, 0, 512, 256}, {0, 0, 0, 0}, false, 0},
};

// Colour ranges of the composed kits: colour word i colours entries
// first .. first + count - 1 of the reduced kit.
constexpr int kColourRanges[15][2] = {{1, 28},   {85, 25},  {60, 25},  {41, 19},  {29, 12},
                                      {111, 25}, {136, 23}, {159, 23}, {182, 22}, {210, 19},
                                      {228, 12}, {240, 12}, {252, 2},  {254, 1},  {255, 1}};

enum KitLoad : int { kLoadNumberSheet = kKitLoadNumberSheet, kLoadNameSheet = kKitLoadNameSheet,
                     kLoadKitFile = kKitLoadKitFile, kLoadOverlay = kKitLoadOverlay, kLoadAccessory = kKitLoadAccessory,
                     kLoadPiece = kKitLoadPiece };

void report(const char* what, int slot) { std::fprintf(stderr, "kit textures: %s (slot %d)\n", what, slot); }

// The row is compared in parts so that find_kit_record can tell how much of an existing record
// still fits and redo only the rest.
bool same_key(const std::uint8_t* a, const std::uint8_t* b) {
  return std::memcmp(a + kit_row::kKeyFirst, b + kit_row::kKeyFirst, kit_row::kKeyBytes) == 0;
}
bool same_glyphs(const std::uint8_t* a, const std::uint8_t* b) {
  for (std::size_t at : {kit_row::kTeamId, kit_row::kTeamId + 1, kit_row::kNumberSheet, kit_row::kNameSheet,
                         kit_row::kGlyphSet, kit_row::kNumberPalette})
    if (a[at] != b[at]) return false;
  return true;
}
bool same_colours(const std::uint8_t* a, const std::uint8_t* b) {
  return std::memcmp(a + kit_row::kColours, b + kit_row::kColours, 2 * kKitColourWords) == 0;
}

// False when either image is null, so callers can pass the result of a lookup straight in.
bool same_shape(const ImageBuffer* a, const ImageBuffer* b) {
  return a && b && image_width(a) == image_width(b) && image_height(a) == image_height(b) &&
         image_format(a) == image_format(b);
}

ImageBuffer* tex(std::uint32_t number) { return TexGet(number); }

void on_kit_loaded(LoadCompletionRecord* r) {
  const std::uint32_t size = r->words[kCompletionSizeWord];
  // A load with size 0 is passed on with null data instead of being dropped, since
  // kit_file_arrived still has to count it off.
  void* data = size ? arena_ptr(r->words[kCompletionDataWord], size) : nullptr;
  kit_file_arrived(static_cast<int>(r->words[0]), static_cast<int>(r->words[1]), r->words[2], data, size);
}

void queue_kit_load(int slot, int what, FileId id) {
  KitTextureRecord& rec = g_kit_textures.records[slot];
  if (rec.pending >= kKitPendingFiles) return;
  // The ticket travels with the request, so the completion can be matched to this use of the slot
  // and not to a later one.
  std::uint32_t words[3] = {static_cast<std::uint32_t>(slot), static_cast<std::uint32_t>(what), rec.ticket};
  // Kit files come raw: their header is unscrambled before the unpack.
  const bool raw = what >= kLoadKitFile;
  if (!request_file_load_flags(id, on_kit_loaded, words, sizeof words, raw ? kLoadRaw : 0)) {
    report("the load queue is full", slot);
    return;
  }
  // Noted only after the queue has taken the request. A refused one is not counted, so the record
  // does not wait for a file that will not come.
  rec.pending_what[rec.pending] = static_cast<std::uint8_t>(what);
  rec.pending_files[rec.pending++] = id;
  ++g_kit_textures.loads_queued;
}

// The reduced kit of a slot, made on first use (256x128 8-bit, one mip).
ImageBuffer* reduced_kit(int slot) {
  // No pointer to the image is kept in the record. It is found again by its texture number, so
  // later calls return the same image.
  const std::uint32_t number = kReducedKitTexture + static_cast<std::uint32_t>(slot);
  if (ImageBuffer* image = tex(number)) return image;
  void* room = heap_calloc_in(char_data_area(), 1, image_size(kImageType8Bit, 256, 128, 1, 1));
  ImageBuffer* image = room ? image_create_mips(room, number, kImageType8Bit, 256, 128, 1) : nullptr;
  if (!image) {
    report("no room for the reduced kit", slot);
    return nullptr;
  }
  TexAdd(image);
  return image;
}

// The glyph sheets: copied from another ready record with equal glyph
// bytes, else loaded (number sheet first).
void start_glyph_sheets(int slot) {
  KitTextureRecord& rec = g_kit_textures.records[slot];
  for (int i = 0; i < kKitRecords; ++i) {
    const KitTextureRecord& other = g_kit_textures.records[i];
    // Only a ready record serves as the source, because a loading one may not have its sheets yet.
    if (i == slot || other.state != 2 || !same_glyphs(other.row, rec.row)) continue;
    for (std::uint32_t base : {kNumberSheetTexture, kNumberPaletteSource, kNameSheetTexture}) {
      ImageBuffer* to = tex(base + static_cast<std::uint32_t>(slot));
      ImageBuffer* from = tex(base + static_cast<std::uint32_t>(i));
      if (same_shape(to, from)) image_copy_pixels_palette(to, from);
    }
    // The sheets match but the glyph colours need not, so the palettes are coloured from this
    // slot's own row.
    colour_kit_glyphs(slot);
    return;
  }
  // Glyph sets lie five file ids apart: team 12 with set 2 gives 12 + 5 * 2 = 22 past the base for
  // the number sheet and 23 for the name sheet. A sheet byte of 3 in the row picks the third
  // shared sheet, base + 2, instead.
  const FileId team = kTeamGlyphBase + plat::load_u16_le(rec.row + kit_row::kTeamId) + 5u * rec.row[kit_row::kGlyphSet];
  queue_kit_load(slot, kLoadNumberSheet,
                 rec.row[kit_row::kNumberSheet] ? kNumberSheetBase + rec.row[kit_row::kNumberSheet] - 1u : team);
  queue_kit_load(slot, kLoadNameSheet,
                 rec.row[kit_row::kNameSheet] ? kNameSheetBase + rec.row[kit_row::kNameSheet] - 1u : team + 1u);
}

void start_kit_files(int slot) {
  KitTextureRecord& rec = g_kit_textures.records[slot];
  // Entries 0 and 110 lie in no range of kColourRanges, so colour_kit passes over them and they
  // rely on this copy of the base palette.
  if (rec.row[kit_row::kKitKind] == 1)
    if (ImageBuffer* reduced = reduced_kit(slot))
      if (ImageBuffer* palette = tex(kBaseKitPalette)) copy_palette(reduced, palette);
  KitFileLoad loads[kKitPendingFiles];
  const int n = kit_row_files(rec.row, loads);
  for (int i = 0; i < n; ++i) queue_kit_load(slot, loads[i].what, loads[i].id);
}

void finish_if_done(int slot) {
  KitTextureRecord& rec = g_kit_textures.records[slot];
  // The state test keeps a ready or released record from being finished again. A record whose
  // loads were all refused or not needed passes at once.
  if (rec.state != 1 || rec.pending != 0) return;
  rec.state = 2;
  // The pictures were written while the record loaded: the device takes
  // them anew (a kit drawn before its files arrived would stay blank).
  const auto s = static_cast<std::uint32_t>(slot);
  for (std::uint32_t number : {kKitTexture + s, kReducedKitTexture + s, kKitAccessoryTexture + rec.accessory,
                               kReducedAccessoryTexture + rec.accessory})
    if (tex(number)) TexDirtyPixels(number);
  // Colouring comes last because it works from palettes that the arriving files have just filled
  // in.
  colour_kit(slot);
  colour_kit_glyphs(slot);
}

// A picture the size of the reduced kit from the second picture of a file
// or a downscale of its first.
void fill_reduced(ImageBuffer* reduced, ImageBuffer* second, ImageBuffer* first) {
  if (!reduced) return;
  // The second picture is used only when size and format match exactly. With neither picture,
  // reduced stays as it was.
  if (second && image_width(second) == image_width(reduced) && image_height(second) == image_height(reduced) &&
      image_format(second) == image_format(reduced)) {
    image_copy_level(reduced, second, 0);
  } else if (first) {
    downscale_indexed_image(reduced, first);
  }
}

void paste_piece(int slot, int k, ImageBuffer* first, ImageBuffer* second) {
  ImageBuffer* kit = tex(kKitTexture + static_cast<std::uint32_t>(slot));
  ImageBuffer* reduced = reduced_kit(slot);
  const PieceRegion& p = kPieceRegions[k];
  if (!kit || !first || image_format(first) != image_format(kit)) return;
  if (k == 0) {
    if (same_shape(kit, first)) image_copy_pixels_palette(kit, first);
    if (!g_kit_textures.kit_altered) fill_reduced(reduced, second, first);
    return;
  }
  blit_indexed_rect(kit, first, p.offset, p.first.x, p.first.y, p.first);
  if (p.has_second) blit_indexed_rect(kit, first, p.offset, p.second.x, p.second.y, p.second);
  if (g_kit_textures.kit_altered || !reduced) return;
  // The halved rectangles of the reduced kit from a reduced picture.
  std::uint8_t room[64 + 256 * 128];
  ImageBuffer* small = second;
  if (!small || image_width(small) != 256 || image_height(small) != 128 || image_format(small) != kPixelFormat8) {
    // small then lives in the stack buffer room, 256 * 128 = 32768 pixel bytes and 64 more, so it
    // must not be registered or kept past this call.
    small = image_create_nopal(room, 0, kImageType8Bit, 256, 128);
    downscale_indexed_image(small, first);
  }
  // Halves round down: {287, 0, 225, 256} becomes {143, 0, 112, 128}. A first rectangle 287 wide
  // shrinks to 143, so the two still meet.
  auto half = [](const ImageRect& r) {
    return ImageRect{static_cast<std::int16_t>(r.x / 2), static_cast<std::int16_t>(r.y / 2),
                     static_cast<std::int16_t>(r.w / 2), static_cast<std::int16_t>(r.h / 2)};
  };
  ImageRect a = half(p.first);
  blit_indexed_rect(reduced, small, p.offset, a.x, a.y, a);
  if (p.has_second) {
    ImageRect b = half(p.second);
    blit_indexed_rect(reduced, small, p.offset, b.x, b.y, b);
  }
}

void accessory_arrived(int slot, ImageBuffer* picture) {
  const std::uint32_t a = g_kit_textures.records[slot].accessory;
  // The texture is chosen by the record's accessory number and not by its slot, so records with
  // the same number write the same picture.
  ImageBuffer* full = tex(kKitAccessoryTexture + a);
  if (same_shape(full, picture)) image_copy_pixels_palette(full, picture);
}

void kit_block_arrived(int slot, int what, std::uint8_t* data, std::uint32_t size) {
  std::uint32_t block_size = 0;
  KitFileResult result = KitFileResult::Ok;
  // The block is a new unpacked copy. Its pictures are copied out before it is freed at the end,
  // while data stays with kit_file_arrived.
  void* block = open_kit_file(data, size, &block_size, &result);
  if (!block) {
    report(result == KitFileResult::BadHeader ? "a kit file with a bad header was refused"
                                              : "a broken kit file was refused",
           slot);
    return;
  }
  // The flag is shared by all slots: once set, no slot's reduced picture is filled from arriving
  // files until the state is reset.
  if (result == KitFileResult::Altered) g_kit_textures.kit_altered = 1;
  ImageBuffer* first = kit_block_image(block, block_size, 0);
  ImageBuffer* second = kit_block_image(block, block_size, 1);
  if (what == kLoadKitFile) {
    ImageBuffer* kit = tex(kKitTexture + static_cast<std::uint32_t>(slot));
    if (same_shape(kit, first)) image_copy_pixels_palette(kit, first);
    ImageBuffer* reduced = reduced_kit(slot);
    if (!g_kit_textures.kit_altered) fill_reduced(reduced, second, first);
    // colour_kit does nothing for a row of kind 0, so this is the palette such a reduced kit
    // keeps.
    if (reduced && kit) copy_palette(reduced, kit);
    // A kit file carries its accessory as an optional third picture, while a composed kit loads it
    // as a file of its own.
    if (ImageBuffer* third = kit_block_image(block, block_size, 2)) accessory_arrived(slot, third);
  } else if (what == kLoadOverlay) {
    paste_piece(slot, 8, first, second);
  } else if (what == kLoadAccessory) {
    accessory_arrived(slot, first);
  } else if (what >= kLoadPiece && what < kLoadPiece + 8) {
    paste_piece(slot, what - kLoadPiece, first, second);
  }
  heap_free_if_managed(block);
}

void sheet_arrived(int slot, int what, void* data, std::uint32_t size) {
  KitTextureRecord& rec = g_kit_textures.records[slot];
  BlockError error = BlockError::None;
  // The sheet is fixed up in place in the load buffer, which kit_file_arrived frees afterwards, so
  // its pictures have to be copied out here.
  if (!fix_up_character_block(data, size, &error)) {
    report("a broken glyph sheet was refused", slot);
    return;
  }
  const auto s = static_cast<std::uint32_t>(slot);
  ImageBuffer* sheet = kit_block_image(data, size, 0);
  if (what == kLoadNumberSheet) {
    ImageBuffer* to = tex(kNumberSheetTexture + s);
    if (same_shape(to, sheet)) image_copy_pixels_palette(to, sheet);
    // When the row names no sheet of its own, the file also supplies the palette that
    // colour_kit_glyphs copies into number palette B. Palette 2 is picture 3, since picture 0 is
    // the sheet.
    if (rec.row[kit_row::kNumberSheet] == 0) {
      ImageBuffer* palette = kit_block_image(data, size, 1 + rec.row[kit_row::kNumberPalette]);
      ImageBuffer* source = tex(kNumberPaletteSource + s);
      if (palette && source && image_format(palette) == image_format(source)) copy_palette(source, palette);
    }
  } else {
    ImageBuffer* to = tex(kNameSheetTexture + s);
    if (same_shape(to, sheet)) image_copy_pixels_palette(to, sheet);
    colour_kit_glyphs(slot);
  }
  invalidate_glyph_caches(slot, what == kLoadNameSheet);
}

}  // namespace

void kit_header_scramble(std::uint8_t* block, std::size_t size) {
  if (size >= kPackedBlockHeaderSize) xor_header(block);
}

// The header stays unscrambled even when the magic word is wrong, so open_kit_file scrambles it
// back on that path. A block shorter than a header is left alone by both functions.
bool kit_header_unscramble(std::uint8_t* block, std::size_t size) {
  if (size < kPackedBlockHeaderSize) return false;
  xor_header(block);
  return word(block, 4) == kKitFileMagic;
}

// The header has to be unscrambled by now, because word 1, the stored size, is one of the
// scrambled words.
std::uint32_t kit_checksum(const std::uint8_t* block, std::size_t size) {
  // The block's own size (header and stored bytes): a file read whole
  // arrives padded to its last sector.
  if (size >= 8 && kPackedBlockHeaderSize + static_cast<std::size_t>(word(block, 1)) <= size)
    size = kPackedBlockHeaderSize + word(block, 1);
  std::uint32_t c = kKitChecksumConstant;
  c = rotl(c, 5) ^ static_cast<std::uint32_t>(size);
  c = rotl(c, 5) ^ (size >= 8 ? word(block, 1) : 0u);
  // One word in every 128 bytes of the stored data is mixed in: 300 stored bytes give the words at
  // 0, 128 and 256 after the header.
  for (std::size_t at = kPackedBlockHeaderSize; at + 4 <= size; at += 32 * 4) c = rotl(c, 5) ^ plat::load_u32_le(block + at);
  return c ^ kKitChecksumConstant;
}

// Gives back a newly allocated, fixed-up block that the caller has to free, or null. The result is
// set to the failure of the coming stage in advance, so the early returns need not set it.
void* open_kit_file(std::uint8_t* data, std::uint32_t size, std::uint32_t* out_size, KitFileResult* result) {
  *result = KitFileResult::BadHeader;
  *out_size = 0;
  if (!data || !kit_header_unscramble(data, size)) {
    if (data) kit_header_scramble(data, size);
    return nullptr;
  }
  // Compared while the header is plain. A mismatch does not refuse the file; the block is still
  // returned, marked Altered.
  const bool altered = kit_checksum(data, size) != word(data, 7);
  BlockError error = BlockError::None;
  const std::uint32_t unpacked = packed_block_output_size(data, size);
  void* block = unpacked >= 8 ? unpack_block_alloc(data, size, &error) : nullptr;
  // The header is scrambled again once unpacking is done, so the caller's buffer has its old
  // header back whether or not the block opened.
  kit_header_scramble(data, size);
  *result = KitFileResult::BadBlock;
  if (!block) return nullptr;
  // The table must start past the header words and the block must fix up.
  // At most eight pictures, each whole inside the block.
  plat::ByteReader r(block, unpacked);
  // Read unsigned, so a negative count is far above 8 and is refused.
  const std::uint32_t count = r.u32(0);
  bool ok = count <= 8 && fix_up_character_block(block, unpacked, &error);
  const ArenaAddr end = arena_addr(block) + unpacked;
  for (std::uint32_t i = 0; ok && i < count; ++i) {
    // Once fixed up, an entry is empty or points inside the block.
    if (!fixed_entry(block, unpacked, i)) continue;
    const ArenaAddr e = fixed_entry_holding(block, unpacked, i, kImageHeaderSize);
    ok = e && image_check(static_cast<const ImageBuffer*>(arena_ptr(e, kImageHeaderSize)), end - e);
  }
  if (!ok) {
    heap_free_if_managed(block);
    return nullptr;
  }
  *out_size = unpacked;
  *result = altered ? KitFileResult::Altered : KitFileResult::Ok;
  return block;
}

ImageBuffer* kit_block_image(void* block, std::uint32_t size, int n) {
  if (!block || n < 0) return nullptr;
  // A number past the count and an empty entry both give null, which is how callers learn that an
  // optional picture is absent.
  const ArenaAddr e = fixed_entry_holding(block, size, static_cast<std::uint32_t>(n), kImageHeaderSize);
  return e ? static_cast<ImageBuffer*>(arena_ptr(e, kImageHeaderSize)) : nullptr;
}

int kit_record_of(int model_index) {
  // An index outside 0 to 22 gives the same -1 as a model that holds no record.
  return model_index >= 0 && model_index < 23 ? g_kit_textures.model_record[model_index] : -1;
}

// Tries the cheapest match first: a record equal in every compared part is shared even while
// loading, an idle ready one with other colours is recoloured, and one with other glyphs also gets
// new sheets. Failing these, a free or idle slot is filled from scratch. Success adds one
// reference that the model has to give back later; -1 means that no record could be taken.
int find_kit_record(const std::uint8_t* row) {
  KitTextureState& st = g_kit_textures;
  auto take = [&](int i) {
    std::memcpy(st.records[i].row, row, kKitRowBytes);
    ++st.records[i].refs;
    return i;
  };
  for (int i = 0; i < kKitRecords; ++i) {
    const KitTextureRecord& r = st.records[i];
    if (r.state && same_key(r.row, row) && same_glyphs(r.row, row) && same_colours(r.row, row)) return take(i);
  }
  for (int i = 0; i < kKitRecords; ++i) {
    const KitTextureRecord& r = st.records[i];
    // refs has to be 0 here, because recolouring would change the kit of the models still wearing
    // it.
    if (r.state == 2 && r.refs == 0 && same_key(r.row, row) && same_glyphs(r.row, row)) {
      take(i);
      colour_kit(i);
      colour_kit_glyphs(i);
      return i;
    }
  }
  for (int i = 0; i < kKitRecords; ++i) {
    KitTextureRecord& r = st.records[i];
    if (r.state == 2 && r.refs == 0 && same_key(r.row, row)) {
      take(i);
      colour_kit(i);
      // State and ticket are set before the sheets start: queue_kit_load sends the ticket along,
      // and finish_if_done acts only on state 1. If the sheets were copied from another record,
      // nothing is pending and the record is ready again at once.
      r.state = 1;
      r.ticket = st.next_ticket++;
      start_glyph_sheets(i);
      finish_if_done(i);
      return i;
    }
  }
  int slot = -1;
  for (int i = 0; i < kKitRecords && slot < 0; ++i)
    if (st.records[i].state == 0 && st.records[i].refs == 0) slot = i;
  // All in use: the rotating choice takes a record nobody references (a
  // loading one has its loads cancelled); never a referenced one.
  for (int step : {1, 2, -1, 0}) {
    if (slot >= 0) break;
    // With four records and counter 3 the slots tried are 0, 1, 2 and then 3. Step 0 comes last,
    // so the slot filled most recently is the last choice.
    const int i = (st.counter + step + kKitRecords) % kKitRecords;
    if (st.records[i].refs == 0) slot = i;
  }
  if (slot < 0) {
    ++st.overflows;
    report("all four kit records are in use; the kit is not shown", -1);
    return -1;
  }
  st.counter = static_cast<std::uint8_t>(slot);
  // Cancels what the slot's previous use still had queued and empties its pending list before new
  // loads are added to it.
  release_kit_record(slot);
  KitTextureRecord& r = st.records[slot];
  take(slot);
  r.state = 1;
  r.slot = static_cast<std::uint8_t>(slot);
  // The number is later added to a texture number, so anything above 1 is turned into 0 to stay
  // within the pair of accessory textures.
  r.accessory = row[kit_row::kAccessory] < 2 ? row[kit_row::kAccessory] : 0;
  r.ticket = st.next_ticket++;
  reduced_kit(slot);
  start_glyph_sheets(slot);
  start_kit_files(slot);
  finish_if_done(slot);
  return slot;
}

void charmodel_bind_kit_textures(CharacterModel* m) {
  if (!m || !m->kit_row || m->index >= 23) return;
  std::int8_t& entry = g_kit_textures.model_record[m->index];
  // The old reference goes first. A model that was alone on its record leaves it at 0, so
  // find_kit_record can recolour that same record when only the colours changed.
  if (entry >= 0 && g_kit_textures.records[entry].refs) --g_kit_textures.records[entry].refs;
  entry = static_cast<std::int8_t>(find_kit_record(m->kit_row));
}

void bind_all_kit_textures() {
  for (CharacterModel& m : g_charmodels.players)
    if (m.state && (m.kind == 0 || m.kind == 1)) charmodel_bind_kit_textures(&m);
}

void release_kit_ref(CharacterModel* m, int free) {
  if (!m || m->index >= 23) return;
  std::int8_t& entry = g_kit_textures.model_record[m->index];
  if (entry < 0) return;
  KitTextureRecord& r = g_kit_textures.records[entry];
  if (r.refs) --r.refs;
  // With free 0 an idle record stays ready, so a later row with the same kit can take it without
  // loading the kit files again.
  if (free && r.refs == 0) release_kit_record(entry);
  // Forgetting the record keeps a second call from dropping the same reference twice.
  entry = -1;
}

void release_kit_record(int slot) {
  if (slot < 0 || slot >= kKitRecords) return;
  KitTextureRecord& r = g_kit_textures.records[slot];
  for (int i = 0; i < r.pending; ++i) cancel_load(r.pending_files[i]);
  r.pending = 0;
  r.state = 0;
  // The new ticket makes kit_file_arrived drop a load of the earlier use that still completes. The
  // row, the references and the textures are left as they are.
  r.ticket = g_kit_textures.next_ticket++;
  r.slot = static_cast<std::uint8_t>(slot);
}

void release_all_kit_records() {
  for (int i = 0; i < kKitRecords; ++i) release_kit_record(i);
}

void release_kit_textures() {
  const std::uint32_t numbers[] = {kReducedKitTexture, kReducedKitTexture + 1, kReducedKitTexture + 2,
                                   kReducedKitTexture + 3, kReducedAccessoryTexture, kReducedAccessoryTexture + 1};
  unbind_textures(static_cast<int>(std::size(numbers)), numbers);
  for (std::int8_t& e : g_kit_textures.model_record) e = -1;
  // Runs before the records are cleared, because the ids of the loads to cancel are stored in
  // them.
  release_all_kit_records();
  for (KitTextureRecord& r : g_kit_textures.records) r = KitTextureRecord{};
  g_kit_textures.heap_area_byte = 1;
}

std::uint32_t colour15_to_modulate(std::uint16_t c) {
  auto ch = [&](int shift) {
    const std::uint32_t v = (c >> shift) & 31u;
    // The top three bits are repeated below the five, so 31 becomes 255 and 0 stays 0; 16 becomes
    // 128 + 4 = 132.
    return (v << 3) | (v >> 2);
  };
  return ch(0) | ch(5) << 8 | ch(10) << 16 | 0xff000000u;
}

std::uint32_t brightened_colour(std::uint16_t c) {
  std::uint32_t r = (c & 31u) * 8, g = ((c >> 5) & 31u) * 8, b = ((c >> 10) & 31u) * 8;
  // Each channel gains a fifth of the room the brightest one has left below 248: 80, 160 and 0
  // gain (248 - 160) / 5 = 17 and become 97, 177 and 17. A channel is at most 31 * 8 = 248, so the
  // subtraction cannot wrap.
  const std::uint32_t add = (248 - std::max({r, g, b})) / 5;
  return std::min(r + add, 255u) | std::min(g + add, 255u) << 8 | std::min(b + add, 255u) << 16 | 0xff000000u;
}

void palette_blend_entries(ImageBuffer* dst, int n, ImageBuffer* a, int ea, ImageBuffer* b, int eb, int c) {
  std::uint8_t* d = dst ? palette_entry(dst, n) : nullptr;
  const std::uint8_t* pa = a ? palette_entry(a, ea) : nullptr;
  const std::uint8_t* pb = b ? palette_entry(b, eb) : nullptr;
  if (!d || !pa || !pb) return;
  std::uint8_t out[4];
  // c is the weight of a out of 256 and has to stay within 0 to 256. A c of 128 mixes 200 and 100
  // to 150.
  for (int k = 0; k < 4; ++k) out[k] = static_cast<std::uint8_t>((c * pa[k] + (256 - c) * pb[k]) / 256);
  std::memcpy(d, out, 4);
  TexDirtyPalette(image_texture_number(dst));
}

// Tints from the base or kit palette and not from the reduced kit's present one, so colouring a
// slot again does not pile one tint on another.
void colour_kit(int slot) {
  if (slot < 0 || slot >= kKitRecords) return;
  const std::uint8_t* row = g_kit_textures.records[slot].row;
  ImageBuffer* reduced = tex(kReducedKitTexture + static_cast<std::uint32_t>(slot));
  if (!reduced) return;
  if (row[kit_row::kKitKind] == 1) {
    ImageBuffer* base = tex(kBaseKitPalette);
    if (!base) return;
    for (int i = 0; i < 15; ++i)
      palette_modulate(reduced, base, brightened_colour(kit_row_colour(row, i)), kColourRanges[i][0],
                       kColourRanges[i][1]);
    // Entries 204 to 209 fall between two colour ranges and are taken from the base untinted.
    copy_palette_entries(reduced, 204, base, 204, 6);
  } else if (row[kit_row::kKitKind] == 2) {
    palette_modulate(reduced, tex(kKitTexture + static_cast<std::uint32_t>(slot)),
                     colour15_to_modulate(kit_row_colour(row, 0)), 0, 64);
  }
}

void colour_kit_glyphs(int slot) {
  if (slot < 0 || slot >= kKitRecords) return;
  const std::uint8_t* row = g_kit_textures.records[slot].row;
  const auto s = static_cast<std::uint32_t>(slot);
  ImageBuffer* names = tex(kNamePalette + s);
  ImageBuffer* num_a = tex(kNumberPaletteA + s);
  ImageBuffer* num_b = tex(kNumberPaletteB + s);
  ImageBuffer* name_sheet = tex(kNameSheetTexture + s);
  ImageBuffer* number_sheet = tex(kNumberSheetTexture + s);
  // The sheets' own palettes are copied first. Rows that ask for no tint keep them, and the number
  // test below reads entry 7 of the copy.
  copy_palette_entries(names, 0, name_sheet, 0, 16);
  copy_palette_entries(num_a, 0, number_sheet, 0, 16);
  copy_palette_entries(num_b, 0, tex(kNumberPaletteSource + s), 0, 16);
  const std::uint16_t name1 = plat::load_u16_le(row + kit_row::kNameColours);
  const std::uint16_t name2 = plat::load_u16_le(row + kit_row::kNameColours + 2);
  if (row[kit_row::kNameSheet] && names && name_sheet) {
    const std::uint8_t* e15 = palette_entry(name_sheet, 15);
    // A nonzero alpha in entry 15 selects the two-colour form: name1 tints entries 0 to 11, and 12
    // to 15 run towards name2. Otherwise name2 alone tints entries 0 to 11.
    if (e15 && e15[3] != 0) {
      palette_modulate(names, name_sheet, colour15_to_modulate(name1), 0, 12);
      for (int e = 1; e <= 4; ++e) {
        std::uint8_t* d = palette_entry(names, 11 + e);
        if (!d) continue;
        for (int k = 0; k < 3; ++k) {
          const int a = (name1 >> (5 * k)) & 31, b = (name2 >> (5 * k)) & 31;
          // The weights add up to 4 but the divisor is 5 * 31 = 155, so a full channel reaches 204
          // and not 255. With a 31 and b 0, entries 12 to 15 get 153, 102, 51 and 0.
          d[k] = static_cast<std::uint8_t>(std::min(255, ((4 - e) * a + e * b) * 255 / 155));
        }
        d[3] = 128;
      }
      // The loop wrote the entries through plain pointers, so the change is announced here, as
      // palette_blend_entries does after its own write.
      TexDirtyPalette(kNamePalette + s);
    } else {
      palette_modulate(names, name_sheet, colour15_to_modulate(name2), 0, 12);
    }
  }
  if ((row[kit_row::kNumberSheet] || row[kit_row::kKitKind] == 2) && num_a && num_b && number_sheet) {
    auto colour = [&](int n) {
      return colour15_to_modulate(plat::load_u16_le(row + kit_row::kNumberColours + 2 * static_cast<std::size_t>(n)));
    };
    const std::uint8_t* e7 = palette_entry(num_a, 7);
    // A first byte of 255 in entry 7 selects the two-colour form: entries 1 to 7 take one colour
    // and 8 to 14 the other, palette A using colours 0 and 1 and palette B 2 and 3. Otherwise
    // colour 1 or 3 tints all sixteen entries.
    if (e7 && e7[0] == 255) {
      palette_modulate(num_a, number_sheet, colour(0), 1, 7);
      palette_modulate(num_b, number_sheet, colour(2), 1, 7);
      palette_modulate(num_a, number_sheet, colour(1), 8, 7);
      palette_modulate(num_b, number_sheet, colour(3), 8, 7);
      // Entry 15 is the even mix of 7 and 14, so it can be worked out only after both ranges are
      // tinted.
      palette_blend_entries(num_a, 15, num_a, 7, num_a, 14, 128);
      palette_blend_entries(num_b, 15, num_b, 7, num_b, 14, 128);
    } else {
      palette_modulate(num_a, number_sheet, colour(1), 0, 16);
      palette_modulate(num_b, number_sheet, colour(3), 0, 16);
    }
  }
}

// Takes over data and frees it on every path. A file with another ticket leaves the pending list
// untouched, since that list belongs to a later use of the slot.
void kit_file_arrived(int slot, int what, std::uint32_t ticket, void* data, std::uint32_t size) {
  if (slot < 0 || slot >= kKitRecords) {
    heap_free_if_managed(data);
    return;
  }
  KitTextureRecord& rec = g_kit_textures.records[slot];
  if (rec.ticket != ticket || rec.state != 1) {
    heap_free_if_managed(data);
    return;
  }
  if (rec.pending) {
    // The front entry is removed without comparing ids, which relies on loads completing in the
    // order they were queued.
    --rec.pending;
    std::copy(rec.pending_files + 1, rec.pending_files + kKitPendingFiles, rec.pending_files);
    std::copy(rec.pending_what + 1, rec.pending_what + kKitPendingFiles, rec.pending_what);
    rec.pending_files[kKitPendingFiles - 1] = 0;
  }
  // A failed load has been counted off above all the same, so the record still becomes ready, only
  // without that picture.
  if (data && size) {
    if (what == kLoadNumberSheet || what == kLoadNameSheet) sheet_arrived(slot, what, data, size);
    else kit_block_arrived(slot, what, static_cast<std::uint8_t*>(data), size);
  }
  heap_free_if_managed(data);
  finish_if_done(slot);
}

namespace {
// The generated set has one officials' kit: its two files for every entry.
constexpr FileId kRefereeKitFiles[kRefereeKitFileEntries] = {
    0x11610, 0x11610, 0x11610, 0x11610, 0x11610, 0x11610, 0x11610, 0x11610,
    0x11611, 0x11611, 0x11611, 0x11611, 0x11611, 0x11611, 0x11611, 0x11611};
}  // namespace

FileId referee_kit_file(std::uint32_t entry) {
  // Entries 0 to 7 give file 0x11610 and 8 to 15 give 0x11611; a number past the table gives 0.
  return entry < static_cast<std::uint32_t>(kRefereeKitFileEntries) ? kRefereeKitFiles[entry] : 0;
}
