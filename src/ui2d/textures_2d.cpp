// The registry keeps its records in one list in registration order and
// finds them by a linear search on the number stored in each image; packs
// keep the numbers of their images so that freeing a pack releases exactly
// the references it took.
#include "ui2d/textures_2d.h"

#include <cstring>
#include <vector>

#include "graphics/data/image_buffer.h"
#include "graphics/renderer/texture_registry.h"
#include "platform/byte_reader.h"
#include "core/memory_area.h"
#include "core/packed_block.h"
#include "ui2d/list_links.h"
#include "ui2d/loaded_file.h"
#include "ui2d/names_2d.h"

namespace {

// The pool runs from the first glyph page number to the last text texture number, 21850 to 26999,
// which gives 5150 numbers. Glyph pages and text textures both claim from it.
constexpr std::int32_t kPoolFirst = kGlyphPageFirst;
constexpr std::int32_t kPoolLast = kTextTextureLast;

// Lifetime: emptied by init_texture_registry / clear_texture_packs /
// init_text_texture_ids at start-up.
struct Textures2DState {
  RegisteredTexture* first = nullptr;
  RegisteredTexture* last = nullptr;
  // Does not count as a reference. unlink_record clears it when its record goes away, so it cannot
  // point at a deleted record.
  RegisteredTexture* current = nullptr;
  TexturePack* packs_first = nullptr;
  TexturePack* packs_last = nullptr;
  TextTexture* text_first = nullptr;
  TextTexture* text_last = nullptr;
  // Number the next text texture search starts from; it stays within 26500 to 26999.
  std::int32_t cursor = kTextTextureFirst;
  // One flag per pool number, indexed by number minus kPoolFirst: 21850 is entry 0 and 26500 is
  // entry 4650.
  std::uint8_t used[kPoolLast - kPoolFirst + 1] = {};
};
Textures2DState g_tex2d;

// Takes the record out of the list without freeing it; release_texture deletes it afterwards.
void unlink_record(RegisteredTexture* r) {
  unlink_node(g_tex2d.first, g_tex2d.last, r);
  if (g_tex2d.current == r) g_tex2d.current = nullptr;
}

void free_image_block(ImageBuffer* image) {
  if (image && !heap_free(image)) {
    // Images outside the arena are never made here.
  }
}

// Header fields of a pack file. names and images are byte offsets from the start of the file to
// tables of count 32-bit offsets; a names value of 0 means there is no name table.
struct PackFile {
  std::uint32_t count = 0;
  std::uint32_t names = 0;
  std::uint32_t images = 0;
};

// Checks only that the header and both tables lie inside the file. The offsets stored in the
// tables are checked one by one in pack_image_block and pack_name.
bool read_pack_header(const std::uint8_t* f, std::size_t size, PackFile* out, const char** error) {
  auto fail = [&](const char* text) {
    if (error) *error = text;
    return false;
  };
  plat::ByteReader r(f, size);
  if (!r.fits(0, 12)) return fail("texture pack shorter than its header");
  out->count = r.u8(0);
  out->names = r.u32(4);
  out->images = r.u32(8);
  // The count is a single byte, so a table takes at most 255 * 4 = 1020 bytes. With 3 images each
  // table takes 12 bytes.
  const std::uint64_t table = std::uint64_t{out->count} * 4;
  if (!r.fits(out->images, table)) return fail("texture pack image table outside the file");
  if (out->names != 0 && !r.fits(out->names, table)) return fail("texture pack name table outside the file");
  return true;
}

// Image block i of a checked pack: its offset and the bytes up to the end.
bool pack_image_block(const std::uint8_t* f, std::size_t size, const PackFile& h, std::uint32_t i,
                      std::uint32_t* offset) {
  const std::uint32_t o = plat::ByteReader(f, size).u32(std::uint64_t{h.images} + 4 * i);
  // An offset below 12 would point into the header itself, and one at or past the size leaves no
  // bytes to read.
  if (o < 12 || o >= size) return false;
  PackedBlockInfo info;
  if (read_packed_header(f + o, size - o, &info) != BlockError::None) return false;
  // The unpacked block must at least hold an image header, because the image fields are read from
  // it, and must not exceed the 2D layer's size limit.
  if (packed_output_size(info) < kImageHeaderSize || packed_output_size(info) > kMaxUnpackedBlock) return false;
  *offset = o;
  return true;
}

// Name i of a pack, or null when the pack has none or it is not terminated
// inside the file.
const char* pack_name(const std::uint8_t* f, std::size_t size, const PackFile& h, std::uint32_t i) {
  if (!h.names) return nullptr;
  const std::uint32_t o = plat::ByteReader(f, size).u32(std::uint64_t{h.names} + 4 * i);
  if (o == 0 || o >= size) return nullptr;
  // The terminator must lie within the file, since the returned pointer is used as a C string
  // straight from the file bytes.
  if (!std::memchr(f + o, 0, size - o)) return nullptr;
  return reinterpret_cast<const char*>(f + o);
}

// Unpacks image i into the area; null when the block or the image is bad.
ImageBuffer* unpack_pack_image(const std::uint8_t* f, std::size_t size, const PackFile& h, std::uint32_t i,
                               int area) {
  std::uint32_t o = 0;
  if (!pack_image_block(f, size, h, i, &o)) return nullptr;
  const std::uint32_t out_size = packed_block_output_size(f + o, size - o);
  void* data = unpack_block_in_area(f + o, size - o, area);
  if (!data) return nullptr;
  auto* image = static_cast<ImageBuffer*>(data);
  // The unpacked bytes are still file data, so the image is checked against its unpacked size
  // before other code uses its fields. A refused image is freed here, as the caller only gets
  // null.
  if (!image_check(image, out_size)) {
    heap_free(data);
    return nullptr;
  }
  return image;
}

// Registers image i of the pack; stores its number and sets its flag.
bool load_pack_texture(TexturePack* pack, const std::uint8_t* f, std::size_t size, const PackFile& h,
                       std::uint32_t i, int area) {
  // An entry holds at most one reference. Loading it a second time would add a reference that
  // freeing the pack, which releases once per loaded entry, would not give back.
  if (pack->loaded[i]) return false;
  ImageBuffer* image = unpack_pack_image(f, size, h, i, area);
  if (!image) return false;
  // The number is read before registration because the image may be freed on the next line. It
  // replaces the number a lazy pack took from the name table.
  pack->numbers[i] = image_texture_number(image);
  // A null result means the number is already registered: the existing record gained a reference
  // and this image is a spare copy. If two packs both hold texture 20000, one image stays with two
  // references, so the entry still counts as loaded.
  if (!register_texture(image)) free_image_block(image);
  pack->loaded[i] = 1;
  return true;
}

// A pack already in the list is left alone, because linking the same node twice would corrupt the
// list.
void link_pack(TexturePack* p) {
  for (TexturePack* q = g_tex2d.packs_first; q; q = q->next)
    if (q == p) return;
  link_last(g_tex2d.packs_first, g_tex2d.packs_last, p);
}

// Request data handed to the file load. pack_load_callback reads it back as words 0 and 1, so the
// order and the 32-bit size of the fields must match there.
struct PackLoadRecord {
  std::int32_t area;
  std::int32_t lazy;
};

void pack_load_callback(LoadCompletionRecord* record) {
  const FileId key = record->words[kCompletionFileIdWord];
  std::uint32_t size = 0;
  std::uint8_t* data = loaded_file_data(record, &size);
  if (!data) return;
  const int area = static_cast<int>(record->words[0]);
  const bool lazy = record->words[1] != 0;
  TexturePack* pack = texture_pack_loaded(key, data, size, area, lazy);
  // Only a lazy pack keeps the file bytes, for unpacking images later. A full pack has already
  // unpacked its images, and a refused file has no owner, so both are freed here.
  if (!pack || !lazy) heap_free(data);
}

// Turns a number into its index in the used flags; false for numbers outside the pool, in which
// case the index is not written.
bool pool_index(std::int32_t number, std::size_t* index) {
  if (number < kPoolFirst || number > kPoolLast) return false;
  *index = static_cast<std::size_t>(number - kPoolFirst);
  return true;
}

}  // namespace

std::uint32_t acceptable_unpacked_size(const std::uint8_t* block, std::size_t size) {
  const std::uint32_t n = packed_block_output_size(block, size);
  return n <= kMaxUnpackedBlock ? n : 0;
}

// ---------------------------------------------------------------------------
// Registry

RegisteredTexture* find_texture(std::uint32_t number) {
  for (RegisteredTexture* r = g_tex2d.first; r; r = r->next)
    if (image_texture_number(r->image) == number) return r;
  return nullptr;
}

// Takes ownership of the image only when a new record is returned. For a number already registered
// it adds a reference to that record and returns null, leaving the image with the caller.
RegisteredTexture* register_texture(ImageBuffer* image) {
  if (!image) return nullptr;
  const std::uint32_t number = image_texture_number(image);
  if (RegisteredTexture* existing = find_texture(number)) {
    // The counter is one byte, so it stops at 255 instead of wrapping to 0.
    if (existing->references < 255) ++existing->references;
    return nullptr;
  }
  auto* r = new RegisteredTexture{};
  r->image = image;
  r->references = 1;
  r->handle = number;
  link_last(g_tex2d.first, g_tex2d.last, r);
  TexAdd(image);
  return r;
}

// Returns 1 only when the last reference went and the record was destroyed, and 0 when others
// still hold it. After a 1 the pointer must not be used again.
int release_texture(RegisteredTexture* r) {
  if (!r) return 0;
  if (r->references > 1) {
    --r->references;
    return 0;
  }
  unlink_record(r);
  // Must come before the image is freed, since the renderer call takes the image. Records with
  // keep_binding set skip it.
  if (!r->keep_binding) TexRelease(r->image);
  free_image_block(r->image);
  delete r;
  return 1;
}

int release_texture_id(std::uint32_t number) { return release_texture(find_texture(number)); }

// Drops the lists without freeing any record or pack.
void init_texture_registry() {
  g_tex2d.first = g_tex2d.last = g_tex2d.current = nullptr;
  g_tex2d.packs_first = g_tex2d.packs_last = nullptr;
}

// An unknown number clears the selection instead of keeping the previous one.
RegisteredTexture* select_texture(std::uint32_t number) {
  g_tex2d.current = find_texture(number);
  return g_tex2d.current;
}

std::uint64_t current_texture_handle() { return g_tex2d.current ? g_tex2d.current->handle : 0; }
RegisteredTexture* current_texture() { return g_tex2d.current; }
void clear_current_texture() { g_tex2d.current = nullptr; }
void init_node_textures() { clear_current_texture(); }

int registered_texture_count() {
  int n = 0;
  for (RegisteredTexture* r = g_tex2d.first; r; r = r->next) ++n;
  return n;
}

// ---------------------------------------------------------------------------
// Texture packs

bool check_texture_pack(const std::uint8_t* f, std::size_t size, const char** error) {
  PackFile h;
  if (!read_pack_header(f, size, &h, error)) return false;
  for (std::uint32_t i = 0; i < h.count; ++i) {
    std::uint32_t o;
    if (!pack_image_block(f, size, h, i, &o)) {
      if (error) *error = "texture pack image block outside the file or broken";
      return false;
    }
  }
  return true;
}

// Checks the whole file before allocating, so a broken image block refuses the pack with nothing
// to undo. A full pack registers its images now; a lazy one only notes their numbers and keeps the
// file.
TexturePack* texture_pack_loaded(FileId key, std::uint8_t* f, std::size_t size, int area, bool lazy) {
  PackFile h;
  if (!check_texture_pack(f, size)) return nullptr;
  read_pack_header(f, size, &h, nullptr);
  auto* pack = new TexturePack{};
  pack->key = key;
  pack->count = static_cast<std::uint8_t>(h.count);
  // The extra entry keeps the arrays non-empty for a pack of 0 images, and the parentheses zero
  // them, so entries start as not loaded.
  pack->numbers = new std::uint32_t[h.count + 1]();
  pack->loaded = new std::uint8_t[h.count + 1]();
  if (lazy) {
    for (std::uint32_t i = 0; i < h.count; ++i) {
      const NameEntry* e = find_name_entry(pack_name(f, size, h, i));
      // The mask clears the top bit of the name's value: 0x80004E20 becomes 0x4E20, which is
      // 20000. Entries without a known name get 0.
      pack->numbers[i] = e ? static_cast<std::uint32_t>(e->value & 0x7fffffff) : 0;
    }
    pack->file = f;
    pack->file_size = static_cast<std::uint32_t>(size);
  } else {
    for (std::uint32_t i = 0; i < h.count; ++i) load_pack_texture(pack, f, size, h, i, area);
    for (std::uint32_t i = 0; i < h.count; ++i) {
      const char* name = pack_name(f, size, h, i);
      // A pair is added only for a loaded image whose name does not already lead to its number.
      if (name && pack->loaded[i] && static_cast<std::uint32_t>(name_to_id(name)) != pack->numbers[i])
        add_name_pair(static_cast<std::int32_t>(pack->numbers[i]), name);
    }
  }
  link_pack(pack);
  return pack;
}

// The target area is taken from entry 2 of the triple and travels with the request; the pack
// itself is built in pack_load_callback.
int load_texture_pack(FileId id, const int* triple) {
  PackLoadRecord record{load_2d_area(triple, 2), 0};
  return request_2d_file_load(id, pack_load_callback, &record, sizeof record, triple, false);
}

int load_texture_pack_default(FileId id) { return load_texture_pack(id, nullptr); }

int load_texture_pack_in(FileId id, const int* pair) {
  const int current = heap_current_area();
  // Spreads the pair over the triple: pair[1] lands in entry 2, the one load_texture_pack uses as
  // the image area. Without a pair all three entries are the current area.
  const int triple[3] = {pair ? pair[0] : current, current, pair ? pair[1] : current};
  return load_texture_pack(id, triple);
}

int load_texture_pack_lazy(FileId id, const int* pair) {
  // A pack already in the list under this id is not requested again. One still being loaded is not
  // in the list yet and is not noticed here.
  if (find_texture_pack(id)) return 0;
  PackLoadRecord record{load_2d_area(pair, 1), 1};
  return request_2d_file_load(id, pack_load_callback, &record, sizeof record, pair, false);
}

TexturePack* find_texture_pack(FileId id) {
  for (TexturePack* p = g_tex2d.packs_first; p; p = p->next)
    if (p->key == id) return p;
  return nullptr;
}

void free_texture_pack(FileId id) {
  TexturePack* p = find_texture_pack(id);
  if (!p) return;
  unlink_node(g_tex2d.packs_first, g_tex2d.packs_last, p);
  for (std::uint32_t i = 0; i < p->count; ++i) {
    // Lazy entries that were not turned into textures hold no reference, so releasing them would
    // take one from another holder of the same number.
    if (!p->loaded[i]) continue;
    remove_name_pair(static_cast<std::int32_t>(p->numbers[i]));
    release_texture_id(p->numbers[i]);
    p->loaded[i] = 0;
  }
  delete[] p->numbers;
  delete[] p->loaded;
  if (p->file) heap_free(p->file);
  delete p;
}

// Works only on packs that kept their file, that is lazy ones. Returns 1 when the image was
// unpacked and counted, and 0 when it is already loaded, broken or not in the pack.
int load_pack_texture_by_id(TexturePack* pack, std::uint32_t number, int area) {
  if (!pack || !pack->file) return 0;
  PackFile h;
  if (!read_pack_header(pack->file, pack->file_size, &h, nullptr)) return 0;
  for (std::uint32_t i = 0; i < pack->count; ++i) {
    if (pack->numbers[i] != number) continue;
    if (pack->loaded[i]) return 0;
    return load_pack_texture(pack, pack->file, pack->file_size, h, i, area) ? 1 : 0;
  }
  return 0;
}

int unload_pack_texture_by_id(TexturePack* pack, std::uint32_t number) {
  if (!pack) return 0;
  for (std::uint32_t i = 0; i < pack->count; ++i) {
    // Entries that match but are not loaded are passed over, so a later loaded entry with the same
    // number can still be released.
    if (pack->numbers[i] != number || !pack->loaded[i]) continue;
    remove_name_pair(static_cast<std::int32_t>(number));
    release_texture_id(number);
    // The number stays in the table, so a lazy pack can load the same image again later.
    pack->loaded[i] = 0;
    return 1;
  }
  return 0;
}

void clear_texture_packs() { g_tex2d.packs_first = g_tex2d.packs_last = nullptr; }

// ---------------------------------------------------------------------------
// Text textures and the shared number pool

void init_text_texture_ids() {
  g_tex2d.text_first = g_tex2d.text_last = nullptr;
  std::memset(g_tex2d.used, 0, sizeof g_tex2d.used);
  g_tex2d.cursor = kTextTextureFirst;
}

bool texture_number_in_use(std::int32_t number) {
  std::size_t i;
  return pool_index(number, &i) && g_tex2d.used[i];
}

// Tests and sets the flag in one step; false also for a number outside the pool.
bool claim_texture_number(std::int32_t number) {
  std::size_t i;
  if (!pool_index(number, &i) || g_tex2d.used[i]) return false;
  g_tex2d.used[i] = 1;
  return true;
}

std::int32_t alloc_text_texture_id() {
  // At most one pass over the 500 numbers: a full pool gives 0.
  std::int32_t n = g_tex2d.cursor;
  for (int tries = 0; tries <= kTextTextureLast - kTextTextureFirst; ++tries) {
    if (claim_texture_number(n)) {
      // The next search starts after the number just given, wrapping from 26999 to 26500. A number
      // freed right away is therefore not the first one tried: after 26500 is given and freed,
      // 26501 comes next.
      g_tex2d.cursor = n == kTextTextureLast ? kTextTextureFirst : n + 1;
      return n;
    }
    n = n == kTextTextureLast ? kTextTextureFirst : n + 1;
  }
  return 0;
}

void free_text_texture_id(std::int32_t number) {
  std::size_t i;
  if (pool_index(number, &i)) g_tex2d.used[i] = 0;
}

// Gives the node a number but no image; the caller fills in the image before
// register_text_texture. Returns null when the 500 text numbers are used up.
TextTexture* alloc_text_texture(int) {
  const std::int32_t number = alloc_text_texture_id();
  if (number == 0) return nullptr;
  auto* t = new TextTexture{};
  t->number = number;
  link_last(g_tex2d.text_first, g_tex2d.text_last, t);
  return t;
}

void free_text_texture(TextTexture* t) {
  if (!t) return;
  unlink_node(g_tex2d.text_first, g_tex2d.text_last, t);
  free_text_texture_id(t->number);
  // Once registered, the image belongs to the record, and release_texture frees it with the last
  // reference. Freeing it here as well would free it twice.
  if (t->registered) release_texture(t->registered);
  else free_image_block(t->image);
  delete t;
}

RegisteredTexture* register_text_texture(TextTexture* t) {
  if (!t || !t->image) return nullptr;
  t->registered = register_texture(t->image);
  return t->registered;
}

std::int32_t text_texture_number(const RegisteredTexture* r) {
  return r ? static_cast<std::int32_t>(image_texture_number(r->image)) : 0;
}

RegisteredTexture* text_texture_registered(const TextTexture* t) { return t ? t->registered : nullptr; }

int text_texture_count() {
  int n = 0;
  for (TextTexture* t = g_tex2d.text_first; t; t = t->next) ++n;
  return n;
}

// ---------------------------------------------------------------------------
// Queries

std::uint32_t texture_number_of(const RegisteredTexture* r) { return r ? image_texture_number(r->image) : 0; }

// Maps the pixel format to a code that rises with depth: 1 for 4-bit, 2 for 8-bit, 3 for 16-bit
// and 4 for 32-bit. A missing texture, a missing image or another format gives 0.
int texture_format_code(const RegisteredTexture* r) {
  if (!r || !r->image) return 0;
  switch (image_format(r->image)) {
    case kPixelFormat32: return 4;
    case kPixelFormat16: return 3;
    case kPixelFormat8: return 2;
    case kPixelFormat4: return 1;
    default: return 0;
  }
}

// Only the two indexed formats have a palette, so codes 1 and 2 pass through and the rest become
// 0.
int texture_palette_kind(const RegisteredTexture* r) {
  const int code = texture_format_code(r);
  return code == 2 ? 2 : code == 1 ? 1 : 0;
}

int texture_width(const RegisteredTexture* r) { return r && r->image ? image_width(r->image) : 0; }
int texture_height(const RegisteredTexture* r) { return r && r->image ? image_height(r->image) : 0; }

void reset_textures_2d_state() {
  g_tex2d = Textures2DState{};
}
