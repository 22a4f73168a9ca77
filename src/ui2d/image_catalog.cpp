// Catalogue files are checked whole when they arrive (header, row table,
// palettes, entry arrays and every packed stream inside the file; images no
// larger than their texture tile) and then read in place through their
// offsets, so moving a catalogue to another block needs no pointer fix-up
// beyond the entry pointers of the live catalogue images.
#include "ui2d/image_catalog.h"

#include <cstring>
#include <vector>

#include "graphics/data/image_buffer.h"
#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/texture_registry.h"
#include "platform/byte_order.h"
#include "platform/byte_reader.h"
#include "platform/d3d8.h"
#include "core/memory_area.h"
#include "core/packed_block.h"
#include "ui2d/device_draw.h"
#include "ui2d/list_links.h"
#include "ui2d/loaded_file.h"
#include "ui2d/textures_2d.h"

namespace {

// Each catalogue that has a file gets its own run of 550 texture numbers: the first from 27000,
// the second from 27550. The row sizes given to set_catalog_rows must not add up to more than 550,
// or the numbers of neighbouring catalogues would overlap.
constexpr std::uint32_t kCatalogTextureBase = 27000;
constexpr std::uint32_t kCatalogTextureStep = 550;
constexpr std::size_t kRowBytes = 12;
constexpr std::size_t kEntryBytes = 8;
constexpr std::size_t kPaletteBytes = 1024;
constexpr std::uint8_t kFlaggedRow = 3;

// Lifetime: set up by init_image_catalogs at start-up.
struct CatalogState {
  int count = 0;
  const CatalogDef* table = nullptr;
  // Catalogue images keep pointers to these elements, so the vector must not be resized while such
  // images are alive.
  std::vector<ImageCatalog> slots;
  std::vector<std::uint32_t> bases;
  int row_sizes[3] = {};
  int row_bases[3] = {};
  CatalogImage* images_first = nullptr;
  CatalogImage* images_last = nullptr;
  // One inner vector per catalogue, one byte per flag number; only bit 0 of a byte is used here.
  std::vector<std::vector<std::uint8_t>> use_flags;
};
CatalogState g_catalogs;

// Integer division rounded to five decimal places: 1 over 64 gives (100000 + 32) / 64 = 1563, so
// 0.01563. A zero denominator gives 0.
float five_places(int num, int den) {
  if (den == 0) return 0.0f;
  return static_cast<float>((num * 100000 + den / 2) / den) / 100000.0f;
}

ImageCatalog* slot_of(int n) {
  if (n < 0 || n >= g_catalogs.count) return nullptr;
  return &g_catalogs.slots[static_cast<std::size_t>(n)];
}

// A decoded row whose pointers lead straight into the catalogue block, so it goes stale as soon as
// the block is moved or freed.
struct RowView {
  std::uint16_t count;
  const std::uint8_t* palette;
  const std::uint8_t* entries;
};

// Reads one 12-byte row: the count at 0, the palette offset at 4, the entry offset at 8. Row 2
// thus starts 24 bytes into the table. Offset 0 means absent and becomes null. There are no bounds
// checks, so the file must have passed check_image_catalog and r must be a valid row.
RowView row_of(const ImageCatalog* c, int r) {
  const std::uint8_t* d = c->data;
  const std::uint32_t table = plat::load_u32_le(d + 8);
  const std::uint8_t* row = d + table + kRowBytes * static_cast<std::size_t>(r);
  const std::uint32_t pal = plat::load_u32_le(row + 4), ent = plat::load_u32_le(row + 8);
  return {plat::load_u16_le(row), pal ? d + pal : nullptr, ent ? d + ent : nullptr};
}

void catalog_loaded_callback(LoadCompletionRecord* record) {
  std::uint32_t size = 0;
  std::uint8_t* data = loaded_file_data(record, &size);
  if (!data) return;
  // The slot owns the block only if it was accepted; a refused block still belongs to this
  // callback and is freed here.
  if (!image_catalog_loaded_data(static_cast<int>(record->words[0]), data, size)) heap_free(data);
}

// Works out what all images of a catalogue share, from header bytes 4 to 7: image width and
// height, then tile width and height. A 48 by 20 image in a 64 by 32 tile ends at u 0.75 and v
// 0.625. The corners run top left, top right, bottom left, bottom right, the order that the
// triangle strip in image_strip_draw needs.
void setup_slot(ImageCatalog* c) {
  const std::uint8_t* d = c->data;
  std::memcpy(c->header, d + 4, 4);
  const int w = c->header[0], h = c->header[1], tw = c->header[2], th = c->header[3];
  const float u = five_places(w, tw), v = five_places(h, th);
  const float uvs[4][3] = {{0, 0, 1}, {u, 0, 1}, {0, v, 1}, {u, v, 1}};
  std::memcpy(c->corner_uvs, uvs, sizeof uvs);
  const std::int16_t pos[4][2] = {{0, 0}, {static_cast<std::int16_t>(w), 0}, {0, static_cast<std::int16_t>(h)},
                                  {static_cast<std::int16_t>(w), static_cast<std::int16_t>(h)}};
  std::memcpy(c->corner_positions, pos, sizeof pos);
}

// Unpacks one image into a full tile of 8-bit palette indices. The entry holds the packed length
// at byte 2 and the stream offset at byte 4.
bool decode_catalog_image(const ImageCatalog* c, const std::uint8_t* entry, ImageBuffer* image) {
  const int w = c->header[0], h = c->header[1], tw = c->header[2], th = c->header[3];
  const std::uint16_t packed = plat::load_u16_le(entry + 2);
  const std::uint32_t offset = plat::load_u32_le(entry + 4);
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * h);
  std::uint32_t lengths[2] = {static_cast<std::uint32_t>(rows.size()), 0};
  // The stream must yield exactly width times height bytes; a shorter result counts as a failure,
  // so no half-filled image is shown.
  if (inflate_block(c->data + offset, lengths, rows.data(), packed, 0) != 0 || lengths[0] != rows.size())
    return false;
  std::vector<std::uint8_t> tile(static_cast<std::size_t>(tw) * th, 0);
  // The unpacked rows lie close together while tile rows are tw apart: with a 48-wide image in a
  // 64-wide tile, row 1 is copied from byte 48 to byte 64. The rest of the tile keeps index 0.
  for (int y = 0; y < h; ++y) std::memcpy(&tile[static_cast<std::size_t>(y) * tw], &rows[static_cast<std::size_t>(y) * w], w);
  image_set_pixels(image, tile.data());
  return true;
}

// Takes the item off the list only; strip_remove_item gives back the image use and deletes the
// item.
void unlink_strip_item(ImageStrip* s, ImageSprite* it) {
  unlink_node(s->first, s->last, it);
  --s->count;
  s->dirty |= 2;
}

}  // namespace

int init_image_catalogs(int count, const CatalogDef* table) {
  if (count <= 0 || !table) return 0;
  free_image_catalogs();
  g_catalogs.count = count;
  g_catalogs.table = table;
  g_catalogs.slots.assign(static_cast<std::size_t>(count), ImageCatalog{});
  g_catalogs.bases.assign(static_cast<std::size_t>(count), 0);
  std::uint32_t defined = 0;
  for (int i = 0; i < count; ++i) {
    if (table[i].file == 0xffffffffu) continue;
    // The counter advances only for catalogues with a file, so table gaps use up no texture
    // numbers. With files at 0 and 2, catalogue 2 gets 27550.
    g_catalogs.bases[static_cast<std::size_t>(i)] = kCatalogTextureBase + kCatalogTextureStep * defined++;
  }
  return 1;
}

void free_image_catalogs() {
  g_catalogs.slots.clear();
  g_catalogs.bases.clear();
  g_catalogs.count = 0;
  g_catalogs.table = nullptr;
}

// Turns the row sizes into running starts: sizes 100, 50, 20 give starts 0, 100, 150. This has to
// run before create_catalog_image, which refuses every image while the sizes are zero.
void set_catalog_rows(const int rows[3]) {
  int base = 0;
  for (int r = 0; r < 3; ++r) {
    g_catalogs.row_sizes[r] = rows[r];
    g_catalogs.row_bases[r] = base;
    base += rows[r];
  }
}

// Each range is tested before it is read, since row_of and the decoder later follow the same
// offsets without checking. On failure the reason goes to error, if one was passed.
bool check_image_catalog(const std::uint8_t* d, std::size_t size, const char** error) {
  plat::ByteReader r(d, size);
  auto fail = [&](const char* text) {
    if (error) *error = text;
    return false;
  };
  if (!r.fits(0, 12)) return fail("catalogue shorter than its header");
  const int w = r.u8(4), h = r.u8(5), tw = r.u8(6), th = r.u8(7);
  if (w == 0 || h == 0 || w > tw || h > th) return fail("catalogue images wider or taller than their tile");
  // A power of two shares no bit with the number below it: 64 & 63 is 0, but 48 & 47 is 32. Zero
  // sides were already refused, as the image is at least 1 by 1 and fits the tile.
  if ((tw & (tw - 1)) != 0 || (th & (th - 1)) != 0) return fail("catalogue tile sides not powers of two");
  const std::uint32_t table = r.u32(8);
  if (!r.fits(table, std::uint64_t{kRowBytes} * kCatalogRows)) return fail("catalogue row table outside the file");
  for (int i = 0; i < kCatalogRows; ++i) {
    // Summed in 64 bits so that a large offset from the file cannot wrap round and pass the range
    // test.
    const std::uint64_t row = table + std::uint64_t{kRowBytes} * i;
    const std::uint16_t count = r.u16(row);
    const std::uint32_t pal = r.u32(row + 4), ent = r.u32(row + 8);
    if (pal && !r.fits(pal, kPaletteBytes)) return fail("catalogue palette outside the file");
    // An empty row may lack palette and entries, but a palette offset it does give has been
    // checked above.
    if (count == 0) continue;
    if (!ent || !r.fits(ent, std::uint64_t{kEntryBytes} * count)) return fail("catalogue entries outside the file");
    if (!pal) return fail("catalogue row without a palette");
    for (std::uint16_t k = 0; k < count; ++k) {
      const std::uint64_t e = ent + std::uint64_t{kEntryBytes} * k;
      const std::uint16_t packed = r.u16(e + 2);
      const std::uint32_t off = r.u32(e + 4);
      if (!off || !r.fits(off, packed)) return fail("catalogue image stream outside the file");
    }
  }
  return true;
}

// Takes ownership of data only when it returns true; on false the slot is unchanged and the caller
// must free the block.
bool image_catalog_loaded_data(int n, std::uint8_t* data, std::size_t size) {
  ImageCatalog* c = slot_of(n);
  if (!c || !check_image_catalog(data, size)) return false;
  if (c->data && c->data != data) heap_free(c->data);
  c->data = data;
  c->size = static_cast<std::uint32_t>(size);
  setup_slot(c);
  return true;
}

// Returns the catalogue only if it is already in memory. Otherwise it requests the file and
// returns null; catalog_loaded_callback fills the slot later, so callers have to ask again.
ImageCatalog* load_image_catalog(int n, const int* pair) {
  ImageCatalog* c = slot_of(n);
  if (!c) return nullptr;
  if (c->data) return c;
  const FileId id = g_catalogs.table[n].file;
  if (id == 0xffffffffu) return nullptr;
  // The catalogue number travels with the request and comes back as words[0] in the callback.
  const std::int32_t record = n;
  request_2d_file_load(id, catalog_loaded_callback, &record, sizeof record, pair, false);
  return nullptr;
}

ImageCatalog* load_image_catalog_default(int n) { return load_image_catalog(n, nullptr); }

void free_image_catalog(int n) {
  ImageCatalog* c = slot_of(n);
  if (!c || !c->data) return;
  heap_free(c->data);
  *c = ImageCatalog{};
}

int image_catalog_loaded(int n) {
  const ImageCatalog* c = slot_of(n);
  return c && c->data ? 1 : 0;
}
ImageCatalog* image_catalog_slot(int n) { return slot_of(n); }
void* image_catalog_data(int n) {
  ImageCatalog* c = slot_of(n);
  return c ? c->data : nullptr;
}
std::size_t image_catalog_size(int n) {
  const ImageCatalog* c = slot_of(n);
  return c && c->data ? c->size : 0;
}
int image_catalog_count() { return g_catalogs.count; }

// Binary search for the first key not below b, so the entries must be in ascending order of their
// signed 16-bit keys. With keys 2, 5, 9, asking for 5 finds the second entry; asking for 7 stops
// at 9, does not match, and falls back to the row's first entry.
const std::uint8_t* catalog_image_entry(int n, int b, int r) {
  const ImageCatalog* c = slot_of(n);
  if (!c || !c->data || r < 0 || r >= kCatalogRows) return nullptr;
  const RowView row = row_of(c, r);
  if (row.count == 0 || !row.entries) return nullptr;
  int lo = 0, hi = row.count - 1;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (static_cast<std::int16_t>(plat::load_u16_le(row.entries + kEntryBytes * mid)) < b) lo = mid + 1;
    else hi = mid;
  }
  const std::uint8_t* e = row.entries + kEntryBytes * lo;
  return static_cast<std::int16_t>(plat::load_u16_le(e)) == b ? e : row.entries;
}

int move_image_catalog_data(int n, void* new_block) {
  ImageCatalog* c = slot_of(n);
  const auto to = reinterpret_cast<std::uintptr_t>(new_block);
  if (!new_block || (to & 15) != 0 || !c || !c->data) return 0;
  const auto from = reinterpret_cast<std::uintptr_t>(c->data);
  if (from == to) return 0;
  const std::uintptr_t distance = from > to ? from - to : to - from;
  if (distance < 16) return 0;
  // The entry pointers are shifted while c->data still holds the old address, which is needed to
  // tell which of them lie in this block.
  rebase_catalogue_images(c->data, new_block);
  // The two blocks may overlap, hence memmove. The old block is not freed here.
  std::memmove(new_block, c->data, c->size);
  c->data = static_cast<std::uint8_t*>(new_block);
  setup_slot(c);
  return 1;
}

// ---------------------------------------------------------------------------
// Catalogue images

std::uint32_t catalog_texture_number(int n, int b, int r) {
  if (n < 0 || n >= g_catalogs.count || r < 0 || r >= kCatalogRows) return 0;
  // With row starts 0, 100, 150, image 5 of row 1 in the second catalogue that has a file gets
  // 27550 + 100 + 5 = 27655.
  return g_catalogs.bases[static_cast<std::size_t>(n)] + static_cast<std::uint32_t>(g_catalogs.row_bases[r] + b);
}
std::uint32_t strip_texture_number(int n, int b, int r) { return catalog_texture_number(n, b, r); }

CatalogImage* create_catalog_image(int n, int b, int r) {
  ImageCatalog* c = slot_of(n);
  if (!c || !c->data || r < 0 || r >= kCatalogRows) return nullptr;
  // An image number outside its row would take a number of the next row.
  if (b < 0 || b >= g_catalogs.row_sizes[r]) return nullptr;
  const std::uint8_t* entry = catalog_image_entry(n, b, r);
  if (!entry) return nullptr;
  const std::uint32_t number = catalog_texture_number(n, b, r);
  // A number can be registered only once, so callers look for a live image with
  // find_catalogue_image first, as strip_add_item does.
  if (find_texture(number)) return nullptr;
  const int tw = c->header[2], th = c->header[3];
  ImageBuffer* image = image_create(image_alloc(kImageType8Bit, tw, th, heap_current_area()), number,
                                    kImageType8Bit, tw, th);
  if (!image) return nullptr;
  image_set_palette(image, row_of(c, r).palette);
  // Decoding comes before registration, so a bad stream leaves only the image buffer to free.
  if (!decode_catalog_image(c, entry, image)) {
    heap_free(image);
    return nullptr;
  }
  auto* ci = new CatalogImage{};
  ci->catalog = c;
  ci->entry = entry;
  ci->catalog_number = n;
  ci->image_number = b;
  ci->row = static_cast<std::uint8_t>(r);
  ci->texture = register_texture(image);
  add_catalogue_image(ci);
  return ci;
}

void catalog_image_ref(CatalogImage* i) {
  if (i && i->uses < 255) ++i->uses;
}
// Reaching zero frees nothing; the image stays available for reuse until
// free_unused_catalogue_images runs.
void catalog_image_unref(CatalogImage* i) {
  if (i && i->uses) --i->uses;
}

void release_catalog_image(CatalogImage* i) {
  if (!i) return;
  if (i->row == kFlaggedRow) clear_use_flag(i->catalog_number, i->image_number);
  release_texture(i->texture);
  remove_catalogue_image(i);
  delete i;
}

const float* catalog_image_uvs(const CatalogImage* i) { return i && i->catalog ? &i->catalog->corner_uvs[0][0] : nullptr; }
const std::int16_t* catalog_image_corners(const CatalogImage* i) {
  return i && i->catalog ? &i->catalog->corner_positions[0][0] : nullptr;
}

void add_catalogue_image(CatalogImage* i) {
  if (!i) return;
  link_last(g_catalogs.images_first, g_catalogs.images_last, i);
}

void remove_catalogue_image(CatalogImage* i) {
  if (!i) return;
  unlink_node(g_catalogs.images_first, g_catalogs.images_last, i);
}

CatalogImage* first_catalogue_image() { return g_catalogs.images_first; }

CatalogImage* find_catalogue_image(int catalog, int image, int row) {
  for (CatalogImage* i = g_catalogs.images_first; i; i = i->next)
    if (i->catalog_number == catalog && i->image_number == image && i->row == row) return i;
  return nullptr;
}

void rebase_catalogue_images(const void* old_address, const void* new_address) {
  const auto* o = static_cast<const std::uint8_t*>(old_address);
  const auto* n = static_cast<const std::uint8_t*>(new_address);
  if (o == n) return;
  for (CatalogImage* i = g_catalogs.images_first; i; i = i->next) {
    if (!i->entry || !i->catalog) continue;
    // Only entries inside the old block move, and they keep their offset: old + 64 becomes new +
    // 64. Images of other catalogues are left alone.
    if (i->entry >= o && i->entry < o + i->catalog->size) i->entry = n + (i->entry - o);
  }
}

void free_unused_catalogue_images() {
  for (CatalogImage* i = g_catalogs.images_first; i;) {
    // Fetched first because releasing the image deletes the node.
    CatalogImage* next = i->next;
    if (i->uses == 0 && i->other_uses == 0) release_catalog_image(i);
    i = next;
  }
}

// Sizes the flags by the current catalogue count, so init_image_catalogs must have run. Earlier
// flags are lost.
void allocate_use_flags(int n) {
  g_catalogs.use_flags.assign(static_cast<std::size_t>(g_catalogs.count), std::vector<std::uint8_t>(
                                                                                static_cast<std::size_t>(n > 0 ? n : 0), 0));
}

namespace {
// Returns null for an unknown catalogue or flag number, so setting or clearing is then ignored and
// reading gives 0.
std::uint8_t* use_flag_byte(int catalog, int k) {
  if (catalog < 0 || static_cast<std::size_t>(catalog) >= g_catalogs.use_flags.size()) return nullptr;
  auto& flags = g_catalogs.use_flags[static_cast<std::size_t>(catalog)];
  if (k < 0 || static_cast<std::size_t>(k) >= flags.size()) return nullptr;
  return &flags[static_cast<std::size_t>(k)];
}
}  // namespace

void clear_use_flag(int catalog, int k) {
  if (std::uint8_t* b = use_flag_byte(catalog, k)) *b &= static_cast<std::uint8_t>(~1u);
}
void set_use_flag(int catalog, int k) {
  if (std::uint8_t* b = use_flag_byte(catalog, k)) *b |= 1;
}
int use_flag(int catalog, int k) {
  const std::uint8_t* b = use_flag_byte(catalog, k);
  return b ? (*b & 1) : 0;
}
void forget_use_flags() { g_catalogs.use_flags.clear(); }

void reset_catalogues_and_flags() {
  for (ImageCatalog& c : g_catalogs.slots) c = ImageCatalog{};
  forget_use_flags();
}

// ---------------------------------------------------------------------------
// Strips

namespace {
// Only an updated strip submits its own draw entry, through image_strip_update; for the other kind
// the caller has to see to that.
ImageStrip* make_strip(bool updated) {
  auto* s = new ImageStrip{};
  s->draw_entry = create_draw_entry();
  set_draw_entry_callback(s->draw_entry, s, image_strip_draw);
  if (updated) s->update_entry = add_update_entry(s, image_strip_update);
  return s;
}
}  // namespace

ImageStrip* create_image_strip_updated() { return make_strip(true); }
ImageStrip* create_image_strip() { return make_strip(false); }

void free_image_strip(ImageStrip* s) {
  if (!s) return;
  while (s->first) strip_remove_item(s, s->first);
  remove_update_entry(s->update_entry);
  free_draw_entry(s->draw_entry);
  delete s;
}

// Strips share one catalogue image per catalogue, number and row; each item holds one use of it.
// Returns null if the image is not live and cannot be created, for instance while the catalogue is
// not loaded.
ImageSprite* strip_add_item(ImageStrip* s, int n, int b, int r) {
  if (!s) return nullptr;
  CatalogImage* image = find_catalogue_image(n, b, r);
  if (!image) image = create_catalog_image(n, b, r);
  if (!image) return nullptr;
  catalog_image_ref(image);
  auto* it = new ImageSprite{};
  it->strip = s;
  it->catalog = n;
  it->image_number = b;
  it->row = static_cast<std::uint8_t>(r);
  it->image = image;
  const std::int16_t* c = catalog_image_corners(image);
  for (int i = 0; i < 4; ++i) {
    it->corners[i][0] = c[2 * i];
    it->corners[i][1] = c[2 * i + 1];
  }
  link_last(s->first, s->last, it);
  ++s->count;
  // In dirty, 2 marks a changed item list and 1 a changed position; image_strip_update clears
  // both.
  s->dirty |= 2;
  return it;
}

// Returns the following item so that a loop can go on after the deletion. An item of another strip
// is refused with null.
ImageSprite* strip_remove_item(ImageStrip* s, ImageSprite* it) {
  if (!s || !it || it->strip != s) return nullptr;
  ImageSprite* next = it->next;
  unlink_strip_item(s, it);
  catalog_image_unref(it->image);
  delete it;
  return next;
}

void set_strip_visible(ImageStrip* s, std::uint8_t v) {
  if (s) s->visible = v;
}

void set_strip_position(ImageStrip* s, const float p[4]) {
  if (!s || !p || std::memcmp(s->position, p, sizeof s->position) == 0) return;
  std::memcpy(s->position, p, sizeof s->position);
  s->dirty |= 1;
}

void image_strip_update(void* p) {
  auto* s = static_cast<ImageStrip*>(p);
  // A hidden or empty strip is not submitted, and its dirty bits stay set until it is.
  if (!s || !s->visible || !s->first) return;
  s->dirty = 0;
  submit_draw_entry_layer0(s->draw_entry, s->position[2]);
}

void image_strip_draw(void* p) {
  auto* s = static_cast<ImageStrip*>(p);
  plat::Direct3DDevice8* d = get_d3d_device();
  if (!s || !d) return;
  d->SetRenderState(plat::D3DRS_ZWRITEENABLE, 1);
  d->SetVertexShader(kFvfColourTex2D);
  set_2d_render_preset(0);
  set_2d_render_preset(6);
  for (ImageSprite* it = s->first; it; it = it->next) {
    // Items without a texture are skipped and the rest of the strip is still drawn.
    if (!it->image || !it->image->texture) continue;
    const auto number = image_texture_number(it->image->texture->image);
    bind_texture(number, number);
    ConsoleVertex cv[4];
    project_points(cv, &it->corners[0][0], s->position, 4);
    const float* uv = catalog_image_uvs(it->image);
    Vertex2D v[4];
    for (int i = 0; i < 4; ++i) {
      float pos[4];
      console_vertex_position(cv[i], pos);
      // The shared texture coordinates come in threes, so corner i starts at 3 * i; the third
      // value is not used.
      v[i] = {pos[0], pos[1], pos[2], pos[3], d3d_colour(it->colour), uv[3 * i], uv[3 * i + 1]};
    }
    d->DrawPrimitiveUP(plat::D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex2D));
  }
}

int move_image_catalog(int n, void* new_block) {
  if (!image_catalog_loaded(n) || !new_block) return 0;
  void* old = image_catalog_data(n);
  move_image_catalog_data(n, new_block);
  heap_free(old);
  return 1;
}

int move_image_catalog_to_area(int n, int area) {
  if (!image_catalog_loaded(n)) return 0;
  // If the area has no room the catalogue stays where it is and 0 is returned.
  void* block = heap_malloc_in(area, image_catalog_size(n));
  if (!block) return 0;
  return move_image_catalog(n, block);
}

// Pointers to file data and live images are dropped, not freed. init_image_catalogs and
// set_catalog_rows must run again before images can be created.
void reset_catalog_state() {
  g_catalogs = CatalogState{};
}
