/*
 * Keeps a registry of numbered, reference-counted textures built from image buffers, plus a
 * fixed-size cache of textures that combine one entry's texels with another's palette. TexAdd
 * binds an image to its number and TexRelease undoes it, while TextureRef keeps an entry alive
 * across both. Changes are only flagged and queued; the texture getters call TexFlush when an
 * entry they use is flagged, which rebuilds the queued entries. Pair records hold raw entry
 * pointers, so unbinding an entry first drops the pairs that use it. All of this shares
 * g_textures, without locking.
 */
#include "graphics/renderer/texture_registry.h"

#include <cstring>
#include <map>
#include <utility>

#include "graphics/data/image_buffer.h"
#include "graphics/device/graphics_device.h"
#include "graphics/renderer/device_textures.h"
#include "core/memory_area.h"
#include "ui2d/debug_print.h"

namespace {

// One cache slot. A null texture marks it free, and free slots stay together at the back of the
// LRU list.
struct PairRecord {
  TextureEntry* pixel = nullptr;
  TextureEntry* palette = nullptr;
  plat::Direct3DTexture8* texture = nullptr;
  PairRecord* lru_prev = nullptr;
  PairRecord* lru_next = nullptr;
};

using PairKey = std::pair<TextureEntry*, TextureEntry*>;

// The registry and its pair cache; entries live until their last reference
// goes, the fixed number-0 entry for the process (reset by TexTerm).
struct TextureRegistryState {
  std::map<std::uint32_t, TextureEntry*> entries;
  // Serves both as the entry for number 0 and as the head of the circular change queue. It is not
  // in the map and must never be deleted.
  TextureEntry zero;
  PairRecord records[kTexPairCacheSize];
  PairRecord* lru_front = nullptr;
  PairRecord* lru_back = nullptr;
  // Indexes the records in use by (pixel, palette); free records are reachable through the LRU
  // list alone.
  std::map<PairKey, PairRecord*> pairs;
  bool records_linked = false;
};
TextureRegistryState g_textures;

constexpr std::uint16_t kFixedEntryReferences = 3;

void init_zero_entry() {
  TextureEntry& z = g_textures.zero;
  z = TextureEntry{};
  z.references = kFixedEntryReferences;
  // A head linked to itself is an empty queue, which lets insertion and removal work without null
  // checks.
  z.queue_prev = &z;
  z.queue_next = &z;
}

// Sets up the queue head during static initialisation. It has to stay below g_textures, as objects
// in one source file are constructed in order of definition.
struct ZeroEntryInit {
  ZeroEntryInit() { init_zero_entry(); }
} g_zero_entry_init;

bool is_fixed(const TextureEntry* e) { return e == &g_textures.zero; }

// ---- LRU list of the pair cache

void link_records() {
  // Builds the list on first use, and again after TexInit or TexTerm clears the flag. The records
  // start out free, in array order.
  if (g_textures.records_linked) return;
  PairRecord* r = g_textures.records;
  for (int i = 0; i < kTexPairCacheSize; ++i) {
    r[i] = PairRecord{};
    r[i].lru_prev = i > 0 ? &r[i - 1] : nullptr;
    r[i].lru_next = i + 1 < kTexPairCacheSize ? &r[i + 1] : nullptr;
  }
  g_textures.lru_front = &r[0];
  g_textures.lru_back = &r[kTexPairCacheSize - 1];
  g_textures.records_linked = true;
}

// The record must be on the list. A missing neighbour means it was at that end, so the front or
// back pointer moves instead.
void lru_unlink(PairRecord* r) {
  if (r->lru_prev) r->lru_prev->lru_next = r->lru_next;
  else g_textures.lru_front = r->lru_next;
  if (r->lru_next) r->lru_next->lru_prev = r->lru_prev;
  else g_textures.lru_back = r->lru_prev;
  r->lru_prev = r->lru_next = nullptr;
}

void lru_to_front(PairRecord* r) {
  lru_unlink(r);
  r->lru_next = g_textures.lru_front;
  if (g_textures.lru_front) g_textures.lru_front->lru_prev = r;
  g_textures.lru_front = r;
  if (!g_textures.lru_back) g_textures.lru_back = r;
}

void lru_to_back(PairRecord* r) {
  lru_unlink(r);
  r->lru_prev = g_textures.lru_back;
  if (g_textures.lru_back) g_textures.lru_back->lru_next = r;
  g_textures.lru_back = r;
  if (!g_textures.lru_front) g_textures.lru_front = r;
}

void empty_record(PairRecord* r) {
  // The key is made from the record's two pointers, so the erase has to come before they are
  // cleared.
  g_textures.pairs.erase(PairKey(r->pixel, r->palette));
  // Going to the back keeps the used records in one run at the front, which drop_pairs_of relies
  // on, and makes this slot the next one to be filled.
  lru_to_back(r);
  if (r->texture) r->texture->Release();
  r->texture = nullptr;
  r->pixel = r->palette = nullptr;
}

void drop_pairs_of(TextureEntry* e) {
  if (!g_textures.records_linked) return;
  PairRecord* r = g_textures.lru_front;
  // Stops at the first free record, since those behind it are free too. The next pointer is read
  // beforehand because empty_record moves r to the back of the list.
  while (r && r->texture) {
    PairRecord* next = r->lru_next;
    if (r->pixel == e || r->palette == e) empty_record(r);
    r = next;
  }
}

// ---- change queue (the number-0 entry is its head)

bool queued(const TextureEntry* e) { return e->queue_prev != nullptr || e->queue_next != nullptr; }

void queue_unlink(TextureEntry* e) {
  // Null links mean not queued, so a second call does nothing. The head is never taken out.
  if (is_fixed(e) || !queued(e)) return;
  e->queue_prev->queue_next = e->queue_next;
  e->queue_next->queue_prev = e->queue_prev;
  e->queue_prev = e->queue_next = nullptr;
}

// The entry must not be queued already. The old first entry is relinked before the head's next
// pointer is overwritten, and in an empty queue that first entry is the head itself.
void queue_push_front(TextureEntry* e) {
  TextureEntry* head = &g_textures.zero;
  e->queue_prev = head;
  e->queue_next = head->queue_next;
  head->queue_next->queue_prev = e;
  head->queue_next = e;
}

// ---- binding

void unbind(TextureEntry* e) {
  // Gives up what the entry owns and whatever points at it from the cache and the queue. The image
  // pointer, change flags and reference count are left alone, which lets TexFlush bind the same
  // image again.
  if (e->texture) e->texture->Release();
  e->texture = nullptr;
  delete[] e->owned_palette;
  e->owned_palette = nullptr;
  e->palette = nullptr;
  e->pixels = nullptr;
  drop_pairs_of(e);
  queue_unlink(e);
  e->bound = 0;
}

void bind(TextureEntry* e, ImageBuffer* image) {
  unbind(e);
  e->bound = 1;
  // The entry keeps the caller's pointer without copying the image, so the image has to outlive
  // the binding; a flush reads it again.
  e->image = image;
  const std::uint16_t pixel_offset = image_get_u16(image, image_field::kPixelOffset);
  // A pixel offset of zero, or one at or past the size field, gives a null pixel pointer.
  e->pixels = (pixel_offset != 0 && pixel_offset < image_size_field(image)) ? image_bytes(image) + pixel_offset
                                                                            : nullptr;
  const std::uint16_t palette_offset = image_get_u16(image, image_field::kPaletteOffset);
  if (palette_offset != 0) {
    e->palette = image_bytes(image) + palette_offset;
  } else {
    // An image without a palette gets a zero-filled one of 8-bit size, owned by the entry, so a
    // bound entry has a non-null palette.
    e->owned_palette = new std::uint8_t[kPalette8Bytes]();
    e->palette = e->owned_palette;
  }
  e->texture = make_texture(e, e->palette);
}

void destroy(TextureEntry* e) {
  // Runs whatever the reference count is. Unbinding comes first because the cache and the queue
  // would otherwise keep pointers to the deleted entry.
  unbind(e);
  e->released = 1;
  g_textures.entries.erase(e->number);
  delete e;
}

// Whether an image can be bound: a consistent header, and when it lies in
// the emulated memory, every level inside it.
bool image_usable(const ImageBuffer* image) {
  if (!image_check(image, 0)) return false;
  if (!in_arena(image, kImageHeaderSize)) return true;
  // Takes the larger of where the texel levels end and the size field, so neither may run out of
  // the memory area. With an offset of 64, 1024 level bytes and a size field of 1000, 1088 bytes
  // are checked.
  const std::size_t extent = image_get_u16(image, image_field::kPixelOffset) + image_total_level_bytes(image);
  return in_arena(image, std::max<std::size_t>(extent, image_size_field(image)));
}

// Bytes of the palette an entry's pointer refers to.
std::uint32_t entry_palette_bytes(const TextureEntry* e) {
  if (e->owned_palette) return kPalette8Bytes;
  return e->image ? palette_bytes(e->image) : 0;
}

// The palette that draws a's texels with b's colours, in the layout a's
// format reads (a 4-bit image takes b's first 16 logical entries).
const std::uint8_t* pair_palette(TextureEntry* a, TextureEntry* b, std::uint8_t scratch[kPalette8Bytes]) {
  // The result points either into scratch or at b's own palette, so it is valid no longer than
  // both. An entry without an image has format -1 and is handled like an 8-bit one.
  const int a_format = a->image ? image_format(a->image) : -1;
  const int b_format = b->image && !b->owned_palette ? image_format(b->image) : kPixelFormat8;
  const std::uint32_t need = a_format == kPixelFormat4 ? kPalette4Bytes : kPalette8Bytes;
  // Entries that a short palette does not fill stay zero.
  std::memset(scratch, 0, kPalette8Bytes);
  if (a_format == kPixelFormat4 && b_format == kPixelFormat8) {
    // An 8-bit palette is stored in swizzled order, so logical entry n is fetched from its slot
    // and written to position n, the order a 4-bit image reads.
    for (int n = 0; n < 16; ++n) std::memcpy(scratch + 4 * n, b->palette + 4 * palette_swizzle_slot(n), 4);
    return scratch;
  }
  const std::uint32_t have = entry_palette_bytes(b);
  if (have >= need) return b->palette;
  // A shorter palette (4-bit) under an 8-bit image: its entries keep their
  // logical places.
  for (std::uint32_t n = 0; n < have / 4; ++n)
    std::memcpy(scratch + 4 * palette_swizzle_slot(static_cast<int>(n)), b->palette + 4 * n, 4);
  return scratch;
}

plat::Direct3DTexture8* paired_texture(TextureEntry* a, TextureEntry* b) {
  link_records();
  auto hit = g_textures.pairs.find(PairKey(a, b));
  if (hit != g_textures.pairs.end()) {
    lru_to_front(hit->second);
    // The cache keeps ownership of the texture. The pointer lasts until the record is evicted or
    // one of its two entries is unbound or flushed, so callers should fetch it again rather than
    // store it.
    return hit->second->texture;
  }
  // The back of the list is a free slot if there is one, otherwise the pair used longest ago,
  // which is evicted.
  PairRecord* r = g_textures.lru_back;
  if (r->texture) empty_record(r);
  std::uint8_t scratch[kPalette8Bytes];
  plat::Direct3DTexture8* texture = make_texture(a, pair_palette(a, b, scratch));
  // The slot stays free at the back and nothing is cached, so the next request tries again.
  if (!texture) {
    r->pixel = r->palette = nullptr;
    return nullptr;
  }
  r->pixel = a;
  r->palette = b;
  r->texture = texture;
  lru_to_front(r);
  g_textures.pairs[PairKey(a, b)] = r;
  return texture;
}

void mark_changed(std::uint32_t number, std::uint8_t flag) {
  if (number == 0) return;
  // The temporary reference creates the entry if the number is unknown. If it is the sole
  // reference, the release below destroys the entry and takes it off the queue; otherwise the
  // entry stays queued for TexFlush.
  TextureEntry* e = texture_entry_acquire(number);
  e->change_flags |= flag;
  if (!queued(e)) queue_push_front(e);
  texture_entry_release(e);
}

}  // namespace

// ---------------------------------------------------------------------------

TextureEntry* texture_entry_acquire(std::uint32_t number) {
  if (number == 0) {
    ++g_textures.zero.references;
    return &g_textures.zero;
  }
  auto it = g_textures.entries.find(number);
  TextureEntry* e;
  if (it == g_textures.entries.end()) {
    e = new TextureEntry{};
    e->number = number;
    g_textures.entries.emplace(number, e);
  } else {
    e = it->second;
  }
  ++e->references;
  return e;
}

TextureEntry* texture_entry_find(std::uint32_t number) {
  // Takes no reference, so the pointer is good just as long as someone else holds the entry.
  if (number == 0) return &g_textures.zero;
  auto it = g_textures.entries.find(number);
  return it == g_textures.entries.end() ? nullptr : it->second;
}

void texture_entry_release(TextureEntry* e) {
  if (!e) return;
  if (is_fixed(e)) {
    // The fixed entry is never freed, however unbalanced the releases.
    if (e->references > 0) --e->references;
    return;
  }
  // The last reference destroys the entry, and the caller's pointer is dead afterwards.
  if (e->references <= 1)
    destroy(e);
  else
    --e->references;
}

// A default reference counts on the number-0 entry, so entry_ starts out non-null.
TextureRef::TextureRef() : entry_(texture_entry_acquire(0)) {}
TextureRef::TextureRef(const TextureRef& other) : entry_(other.entry_) {
  if (entry_) ++entry_->references;
}
TextureRef& TextureRef::operator=(const TextureRef& other) {
  if (this == &other) return *this;
  TextureEntry* old = entry_;
  entry_ = other.entry_;
  if (entry_) ++entry_->references;
  // The old entry is released last, after the new one has been counted, so entry_ never refers to
  // an entry that has just been destroyed.
  texture_entry_release(old);
  return *this;
}
TextureRef::~TextureRef() { texture_entry_release(entry_); }
void TextureRef::set(std::uint32_t number) {
  // Setting the same number again changes no counts.
  if (entry_ && entry_->number == number) return;
  TextureEntry* old = entry_;
  entry_ = texture_entry_acquire(number);
  texture_entry_release(old);
}
std::uint32_t TextureRef::number() const { return entry_ ? entry_->number : 0; }

void TexInit() {
  g_textures.entries.clear();
  g_textures.pairs.clear();
  g_textures.records_linked = false;
}

void TexTerm() {
  // Stage 0 is cleared first, so the device no longer has one of these textures bound while they
  // are released.
  if (plat::Direct3DDevice8* device = get_d3d_device()) device->SetTexture(0, nullptr);
  while (!g_textures.entries.empty()) destroy(g_textures.entries.begin()->second);
  g_textures.pairs.clear();
  g_textures.records_linked = false;
  // Restores the number-0 entry to its starting count and leaves the change queue empty.
  init_zero_entry();
}

int TexAdd(ImageBuffer* image) {
  if (!image) return 1;
  const std::uint32_t number = image_texture_number(image);
  if (number == 0) {
    return_null("TexAdd(%p): no=0\n", static_cast<void*>(image));
    return 1;
  }
  if (!image_usable(image)) return 1;
  // On success this reference is kept for the registration and given back by TexRelease.
  TextureEntry* e = texture_entry_acquire(number);
  e->released = 0;
  // A number that is already bound keeps its first image, even if another one is passed; to
  // replace it, call TexRelease first.
  if (e->bound) return 0;
  bind(e, image);
  return e->texture ? 0 : 1;
}

int TexRelease(ImageBuffer* image) {
  if (!image) return 1;
  const std::uint32_t number = image_texture_number(image);
  if (number == 0) return 1;
  TextureEntry* e = texture_entry_acquire(number);
  if (!e->bound) {
    texture_entry_release(e);
    return 1;
  }
  unbind(e);
  e->image = nullptr;
  e->released = 1;
  // Two releases: one for the lookup above, one for the reference TexAdd kept. With no other
  // holder the count goes from 2 to 1 and the entry is then destroyed; if a TextureRef still holds
  // it, it lives on unbound and marked released.
  texture_entry_release(e);
  texture_entry_release(e);
  return 0;
}

// The read-only lookups below find entries and never create one: an unknown
// number reads as an empty entry.
ImageBuffer* TexGet(std::uint32_t number) {
  const TextureEntry* e = texture_entry_find(number);
  return e && !e->released ? e->image : nullptr;
}

plat::Direct3DTexture8* TexGetTexture(std::uint32_t number) {
  const TextureEntry* e = texture_entry_find(number);
  if (!e) return nullptr;
  // Flushing replaces the texture, so the pointer is read afterwards. The entry itself survives,
  // as TexFlush deletes none.
  if (e->change_flags) TexFlush();
  return e->texture;
}

plat::Direct3DTexture8* TexGetPaired(std::uint32_t a, std::uint32_t b) {
  TextureEntry* ea = texture_entry_find(a);
  TextureEntry* eb = texture_entry_find(b);
  if (!ea) return nullptr;
  if (ea->change_flags || (eb && eb->change_flags)) TexFlush();
  // Falls back to a's own texture when there is no other palette to apply. If a and b are the same
  // entry, its own texture already uses that palette.
  if (!eb || !ea->palette || !eb->palette || ea == eb) return ea->texture;
  return paired_texture(ea, eb);
}

void bind_texture(std::uint32_t a, std::uint32_t b) {
  plat::Direct3DTexture8* texture = TexGetPaired(a, b);
  // An unknown first number gives a null texture, which clears stage 0.
  if (plat::Direct3DDevice8* device = get_d3d_device()) device->SetTexture(0, texture);
}

void TexDirtyPixels(std::uint32_t number) { mark_changed(number, kTexChangedPixels); }
void TexDirtyPalette(std::uint32_t number) { mark_changed(number, kTexChangedPalette); }

void TexFlush() {
  TextureEntry* head = &g_textures.zero;
  TextureEntry* e = head->queue_next;
  while (e != head) {
    // Read before bind(), which unlinks e from the queue and clears its links.
    TextureEntry* next = e->queue_next;
    // Rebuilds the whole texture whichever flag was set. An entry without a bound image is just
    // unflagged and taken off the queue.
    if (e->bound && e->image) bind(e, e->image);
    e->change_flags = 0;
    queue_unlink(e);
    drop_pairs_of(e);
    e = next;
  }
  head->queue_prev = head->queue_next = head;
}

// ---------------------------------------------------------------------------
// Image header accessors

int image_width(const ImageBuffer* image) { return image_get_u16(image, image_field::kWidth); }
int image_height(const ImageBuffer* image) { return image_get_u16(image, image_field::kHeight); }
int image_format(const ImageBuffer* image) { return image_get_u8(image, image_field::kFormat); }
int image_width_exp(const ImageBuffer* image) { return image_get_u8(image, image_field::kWidthExp); }
int image_height_exp(const ImageBuffer* image) { return image_get_u8(image, image_field::kHeightExp); }
std::uint32_t image_texture_number(const ImageBuffer* image) { return image_get_u32(image, image_field::kNumber); }

std::uint8_t* image_pixels(ImageBuffer* image) {
  if (!image) return nullptr;
  const std::uint16_t offset = image_get_u16(image, image_field::kPixelOffset);
  // Offset 0 means the image has no such block. The offset is not compared with the image size
  // here, as bind() does for pixels.
  return offset ? image_bytes(image) + offset : nullptr;
}
std::uint8_t* image_palette(ImageBuffer* image) {
  if (!image) return nullptr;
  const std::uint16_t offset = image_get_u16(image, image_field::kPaletteOffset);
  return offset ? image_bytes(image) + offset : nullptr;
}
const std::uint8_t* image_pixels(const ImageBuffer* image) { return image_pixels(const_cast<ImageBuffer*>(image)); }
const std::uint8_t* image_palette(const ImageBuffer* image) { return image_palette(const_cast<ImageBuffer*>(image)); }

// ---------------------------------------------------------------------------

bool texture_entry_exists(std::uint32_t number) { return g_textures.entries.count(number) != 0; }
// Leaves out the number-0 entry, which is not in the map.
int texture_entry_count() { return static_cast<int>(g_textures.entries.size()); }
int texture_pair_cache_used() { return static_cast<int>(g_textures.pairs.size()); }
TextureEntry* texture_entry_zero() { return &g_textures.zero; }

bool texture_pair_cached(std::uint32_t a, std::uint32_t b) {
  auto ia = g_textures.entries.find(a);
  auto ib = g_textures.entries.find(b);
  if (ia == g_textures.entries.end() || ib == g_textures.entries.end()) return false;
  // The order of the numbers matters: (a, b) and (b, a) are different pairs. The lookup does not
  // touch the LRU order, and a pair with number 0 reads as not cached.
  return g_textures.pairs.count(PairKey(ia->second, ib->second)) != 0;
}
