#include "graphics/characters/character_caches.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "graphics/characters/character_model.h"
#include "graphics/characters/graphics_startup.h"
#include "graphics/characters/kit_textures.h"
#include "graphics/data/image_buffer.h"
#include "graphics/renderer/texture_registry.h"
#include "platform/byte_order.h"
#include "shell/packed_block.h"

CharacterCacheState g_char_caches;

namespace {
// Lifetime: from preload_file to release_preloads (the match code releases
// them once the match has started); reset_character_caches forgets them.
PreloadEntry* g_preloads = nullptr;
bool from_preload(FileId file, int index, std::uint32_t ticket,
                  void (*arrived)(int, std::uint32_t, void*, std::uint32_t));
}  // namespace

CharacterCacheState::CharacterCacheState() {
  std::fill(std::begin(body_of), std::end(body_of), -1);
  std::fill(std::begin(face_of), std::end(face_of), -1);
  std::fill(std::begin(head_of), std::end(head_of), -1);
  for (int i = 0; i < kBodySlots; ++i) bodies[i].slot = static_cast<std::uint8_t>(i);
  for (int i = 0; i < kHeadEntries; ++i) heads[i].slot = static_cast<std::uint8_t>(i);
  for (int i = 0; i < kFaceEntries; ++i) faces[i].slot = static_cast<std::uint8_t>(i);
}

void reset_character_caches() {
  g_char_caches = CharacterCacheState{};
  g_preloads = nullptr;
}

void unbind_texture(std::uint32_t number, int free) {
  ImageBuffer* image = TexGet(number);
  if (!image) return;
  TexRelease(image);
  if (free) heap_free_if_managed(image);
}

void unbind_textures(int count, const std::uint32_t* numbers) {
  for (int i = 0; i < count; ++i) unbind_texture(numbers[i], 1);
}

namespace {

void report_full(const char* what) {
  ++g_char_caches.overflows;
  std::fprintf(stderr, "character caches: every %s entry is in use; the model keeps none\n", what);
}

// The shared choice of the three caches over entries [first, first + count):
// an entry in use with the same key; else a free entry; else the rotating
// choice from the counter among entries with no references whose state is
// at least min_state. Returns the index (negative: -1 - index when the
// entry was found in use) or kNone.
constexpr int kNone = -1000;
template <class Entry, class Same>
int choose_entry(Entry* entries, int first, int count, std::uint8_t& counter, Same same, int min_state) {
  for (int i = first; i < first + count; ++i)
    if (entries[i].state && same(entries[i])) return -1 - i;
  for (int i = first; i < first + count; ++i)
    if (entries[i].state == 0 && entries[i].refs == 0) return i;
  for (int n = 0; n < count; ++n) {
    const int i = first + ((counter + 1 + n - first) % count + count) % count;
    if (entries[i].refs == 0 && entries[i].state >= min_state) {
      counter = static_cast<std::uint8_t>(i);
      return i;
    }
  }
  return kNone;
}

struct Range {
  int first, count;
};
Range body_range(int model_index, int body_id) {
  if (model_index >= kPlayerModels) return {3, 1};
  return body_id == kGroupOneBody ? Range{2, 1} : Range{0, 2};
}
Range model_range(int model_index) { return model_index < kPlayerModels ? Range{0, 23} : Range{23, 3}; }

void loaded(LoadCompletionRecord* r, void (*arrived)(int, std::uint32_t, void*, std::uint32_t)) {
  const std::uint32_t size = r->words[kCompletionSizeWord];
  void* data = size ? arena_ptr(r->words[kCompletionDataWord], size) : nullptr;
  arrived(static_cast<int>(r->words[0]), r->words[1], data, size);
}
void on_body(LoadCompletionRecord* r) { loaded(r, body_file_arrived); }
void on_head(LoadCompletionRecord* r) { loaded(r, head_file_arrived); }
void on_face(LoadCompletionRecord* r) { loaded(r, face_file_arrived); }

std::uint32_t queue(FileId file, int index, LoadCallback callback) {
  const std::uint32_t ticket = g_char_caches.ticket++;
  const std::uint32_t words[2] = {static_cast<std::uint32_t>(index), ticket};
  if (file && !request_file_load_simple(file, callback, words, sizeof words))
    std::fprintf(stderr, "character caches: the load queue is full (file %05x)\n", static_cast<unsigned>(file));
  return ticket;
}

// Tickets of the loads each entry waits for (stale completions are dropped).
std::uint32_t g_body_ticket[kBodySlots], g_head_ticket[kHeadEntries], g_face_ticket[kFaceEntries];

void release_head_entry(HeadModelEntry& e) {
  unbind_texture(kHeadTexture + e.slot, 1);
  unbind_texture(kHalfHeadTexture + e.slot, 1);
  e.head_texture = e.half_texture = nullptr;
  heap_free_if_managed(e.data);
  e.data = nullptr;
  e.size = 0;
  e.state = 0;
}

void release_face_entry(FaceTextureEntry& e) {
  unbind_texture(kFaceTexture + e.slot, 1);
  unbind_texture(kHalfFaceTexture + e.slot, 1);
  e.face = e.half_face = nullptr;
  e.state = 0;
}

void release_body_slot(BodyModelSlot& s) {
  cancel_load(kBodyFileBase + s.body_id);
  for (std::int8_t& b : g_char_caches.body_of)
    if (b == s.slot && s.state == 1) b = -1;
  if (s.slot == 3 || !g_graphics_startup.body_model_buffer) heap_free_if_managed(s.data);
  s.data = nullptr;
  s.size = 0;
  s.state = 0;
  std::fill(std::begin(s.parts), std::end(s.parts), 0);
}

// A copy of an image bound under a new number (heap block of the
// character data area); null when there is no room.
ImageBuffer* bound_copy(const ImageBuffer* image, std::uint32_t number) {
  if (!image) return nullptr;
  const int type = image_type_of(image);
  const int w = image_width(image), h = image_height(image);
  void* room = heap_calloc_in(char_data_area(), 1, image_size(type, w, h, 0, 1));
  ImageBuffer* copy = room ? image_create(room, number, type, w, h) : nullptr;
  if (!copy) return nullptr;
  image_copy_level(copy, image, 0);
  copy_palette(copy, image);
  TexAdd(copy);
  return copy;
}

ImageBuffer* half_copy(const ImageBuffer* image, std::uint32_t number) {
  if (!image) return nullptr;
  const int type = image_type_of(image);
  const int w = image_width(image) / 2, h = image_height(image) / 2;
  void* room = w && h ? heap_calloc_in(char_data_area(), 1, image_size(type, w, h, 0, 1)) : nullptr;
  ImageBuffer* half = room ? image_create(room, number, type, w, h) : nullptr;
  if (!half) return nullptr;
  downscale_indexed_image(half, image);
  copy_palette(half, image);
  TexAdd(half);
  return half;
}

// Fixes up a loaded relocatable block; null (freed, reported) when broken.
void* fixed_block(void* data, std::uint32_t size, const char* what) {
  BlockError error = BlockError::None;
  if (!data || size < 8 || plat::load_u32_le(static_cast<const std::uint8_t*>(data) + 4) < 8 ||
      !fixup_relative_pointers(data, size, &error)) {
    std::fprintf(stderr, "character caches: a broken %s file was refused\n", what);
    heap_free_if_managed(data);
    return nullptr;
  }
  return data;
}

std::uint32_t entry_count(const void* block) { return plat::load_u32_le(static_cast<const std::uint8_t*>(block)); }
ArenaAddr entry_addr(const void* block, std::uint32_t n) {
  return n < entry_count(block) ? arena_read_u32(plat::load_u32_le(static_cast<const std::uint8_t*>(block) + 4) + 4 * n) : 0;
}
ImageBuffer* entry_image(const void* block, std::uint32_t size, std::uint32_t n) {
  const ArenaAddr e = entry_addr(block, n);
  const ArenaAddr base = arena_addr(block);
  if (!e || e < base || e + kImageHeaderSize > base + size) return nullptr;
  auto* image = static_cast<ImageBuffer*>(arena_ptr(e, kImageHeaderSize));
  return image_check(image, base + size - e) ? image : nullptr;
}

}  // namespace

FileId head_file_of(const CharacterModel* m, std::uint8_t* variant) {
  const PlayerAppearance& a = m->look;
  if (variant) *variant = 0;
  if (a.head_source >= 3) return 0;
  if (a.head_source == 1) {
    if (variant) *variant = 3;
    return kHeadFileBase + (a.row & 3u) * 32 + a.head_number_b % 32;
  }
  if (variant && a.head_source == 2) *variant = static_cast<std::uint8_t>(a.head_number_b % 3);
  return kHeadFileBase + 0x60 + a.head_number_a % 32;
}

FileId face_file_of(const CharacterModel* m) {
  const PlayerAppearance& a = m->look;
  return a.head_source ? kFaceFileBase + (a.row & 3u) * 32 + a.head_number_b % 32 : 0;
}

int find_body_slot(int model_index, int body_id) {
  CharacterCacheState& st = g_char_caches;
  const Range r = body_range(model_index, body_id);
  int i = choose_entry(st.bodies, r.first, r.count, st.body_counter,
                       [&](const BodyModelSlot& s) { return s.body_id == body_id; }, 2);
  if (i == kNone) {
    report_full("body model");
    return -1;
  }
  if (i < 0) {
    i = -1 - i;
    ++st.bodies[i].refs;
    return i;
  }
  BodyModelSlot& s = st.bodies[i];
  if (s.state) release_body_slot(s);
  s.body_id = static_cast<std::uint8_t>(body_id);
  s.state = 1;
  s.refs = 1;
  g_body_ticket[i] = queue(kBodyFileBase + static_cast<FileId>(body_id), i, on_body);
  return i;
}

int find_head_entry(int model_index, FileId file, int variant) {
  CharacterCacheState& st = g_char_caches;
  const Range r = model_range(model_index);
  int i = choose_entry(st.heads, r.first, r.count, st.head_counter,
                       [&](const HeadModelEntry& e) { return e.file == file && e.variant == variant; }, 2);
  if (i == kNone) {
    report_full("head model");
    return -1;
  }
  if (i < 0) {
    i = -1 - i;
    HeadModelEntry& e = st.heads[i];
    ++e.refs;
    if (e.state == 4) {
      release_head_entry(e);
      e.state = 1;
      g_head_ticket[i] = queue(file, i, on_head);
    }
    return i;
  }
  HeadModelEntry& e = st.heads[i];
  if (e.state) release_head_entry(e);
  e.file = file;
  e.variant = static_cast<std::uint8_t>(variant);
  e.refs = 1;
  // A model without a head file still takes an entry keyed by file 0.
  e.state = file ? 1 : 2;
  if (file) {
    const std::uint32_t ticket = g_char_caches.ticket++;
    g_head_ticket[i] = ticket;
    if (!from_preload(file, i, ticket, head_file_arrived)) g_head_ticket[i] = queue(file, i, on_head);
  }
  return i;
}

int find_face_entry(int model_index, int kind, FileId file) {
  CharacterCacheState& st = g_char_caches;
  const Range r = model_range(model_index);
  int i = choose_entry(st.faces, r.first, r.count, st.face_counter,
                       [&](const FaceTextureEntry& e) { return e.kind == kind && e.file == file; }, 2);
  if (i == kNone) {
    report_full("face");
    return -1;
  }
  if (i < 0) {
    i = -1 - i;
    ++st.faces[i].refs;
    return i;
  }
  FaceTextureEntry& e = st.faces[i];
  if (e.state) release_face_entry(e);
  e.kind = static_cast<std::uint8_t>(kind);
  e.file = file;
  e.refs = 1;
  e.state = file ? 1 : 2;
  if (file) {
    const std::uint32_t ticket = g_char_caches.ticket++;
    g_face_ticket[i] = ticket;
    if (!from_preload(file, i, ticket, face_file_arrived)) g_face_ticket[i] = queue(file, i, on_face);
  }
  return i;
}

void charmodel_bind_body_model(CharacterModel* m) {
  if (!m || m->index >= kCachedModels) return;
  std::int8_t& ref = g_char_caches.body_of[m->index];
  if (ref >= 0 && g_char_caches.bodies[ref].refs) --g_char_caches.bodies[ref].refs;
  ref = static_cast<std::int8_t>(find_body_slot(m->index, m->look.body_id));
}

void bind_all_body_models() {
  for (CharacterModel* m = g_charmodels.list; m; m = m->next)
    if (m->state) charmodel_bind_body_model(m);
}

void charmodel_bind_head_model(CharacterModel* m) {
  if (!m || m->index >= kCachedModels) return;
  std::int8_t& ref = g_char_caches.head_of[m->index];
  if (ref >= 0 && g_char_caches.heads[ref].refs) --g_char_caches.heads[ref].refs;
  std::uint8_t variant = 0;
  const FileId file = head_file_of(m, &variant);
  ref = static_cast<std::int8_t>(find_head_entry(m->index, file, variant));
}

namespace {
// Models with a state in ascending key order (simple exchange sort, so
// that equal keys meet).
template <class Key>
int sorted_models(CharacterModel** out, Key key) {
  int n = 0;
  for (CharacterModel* m = g_charmodels.list; m && n < 64; m = m->next)
    if (m->state) out[n++] = m;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (key(out[j]) < key(out[i])) std::swap(out[i], out[j]);
  return n;
}
}  // namespace

void bind_all_head_models() {
  CharacterModel* models[64];
  const int n = sorted_models(models, [](const CharacterModel* m) { return static_cast<long>(head_file_of(m, nullptr)); });
  for (int i = 0; i < n; ++i) charmodel_bind_head_model(models[i]);
}

void charmodel_bind_face_textures(CharacterModel* m) {
  if (!m || m->index >= kCachedModels) return;
  std::int8_t& ref = g_char_caches.face_of[m->index];
  if (ref >= 0 && g_char_caches.faces[ref].refs) --g_char_caches.faces[ref].refs;
  ref = static_cast<std::int8_t>(find_face_entry(m->index, m->look.head_source, face_file_of(m)));
}

void bind_all_face_textures() {
  CharacterModel* models[64];
  const int n = sorted_models(models, [](const CharacterModel* m) {
    return m->look.head_source == 0 ? -1L : static_cast<long>(face_file_of(m));
  });
  for (int i = 0; i < n; ++i) charmodel_bind_face_textures(models[i]);
}

namespace {
template <class Entry, class Release>
void release_ref(CharacterModel* m, std::int8_t* table, Entry* entries, int free, Release release) {
  if (!m || m->index >= kCachedModels) return;
  std::int8_t& ref = table[m->index];
  if (ref < 0) return;
  Entry& e = entries[ref];
  if (e.refs) --e.refs;
  if (free && e.refs == 0) release(e);
  ref = -1;
}
}  // namespace

void release_body_ref(CharacterModel* m, int free) {
  release_ref(m, g_char_caches.body_of, g_char_caches.bodies, free, release_body_slot);
}
void release_head_ref(CharacterModel* m, int free) {
  release_ref(m, g_char_caches.head_of, g_char_caches.heads, free, release_head_entry);
}
void release_face_ref(CharacterModel* m, int free) {
  release_ref(m, g_char_caches.face_of, g_char_caches.faces, free, release_face_entry);
}

void release_character_data() {
  release_kit_textures();
  for (HeadModelEntry& e : g_char_caches.heads) {
    if (e.state != 2 || !e.half_texture) continue;
    unbind_texture(kHalfHeadTexture + e.slot, 1);
    e.half_texture = nullptr;
    e.state = 4;
  }
}

void charmodel_release_caches(CharacterModel* m, int free) {
  release_kit_ref(m, free);
  release_body_ref(m, free);
  release_face_ref(m, free);
  release_head_ref(m, free);
}

namespace {

void on_preload(LoadCompletionRecord* r) {
  const std::uint32_t size = r->words[kCompletionSizeWord];
  preload_arrived(static_cast<FileId>(r->words[kCompletionFileIdWord]),
                  size ? arena_ptr(r->words[kCompletionDataWord], size) : nullptr, size);
}

}  // namespace

void preload_arrived(FileId file, void* data, std::uint32_t size) {
  PreloadEntry* e = g_preloads;
  while (e && !(e->file == file && !e->data && !e->cancelled)) e = e->next;
  if (!e) {
    // Cancelled meanwhile (or released): the bytes are dropped.
    heap_free_if_managed(data);
    return;
  }
  e->data = data;
  e->size = size;
}

void preload_file(FileId file) {
  if (!file) return;
  for (PreloadEntry* e = g_preloads; e; e = e->next)
    if (e->file == file && !e->cancelled) return;
  // Only while area 1 still has room for a large block.
  void* probe = heap_memalign_in(kPreloadArea, 64, kPreloadRoom);
  if (!probe) return;
  heap_free(probe);
  auto* entry = static_cast<PreloadEntry*>(heap_malloc_in(kPreloadArea, sizeof(PreloadEntry)));
  if (!entry) return;
  new (entry) PreloadEntry{};
  entry->file = file;
  PreloadEntry** tail = &g_preloads;
  while (*tail) tail = &(*tail)->next;
  *tail = entry;
  LoadOptions options;
  options.flags = kLoadRaw;
  options.data_area = kPreloadArea;
  if (!request_file_load(file, on_preload, nullptr, 0, &options)) entry->cancelled = 1;
}

void preload_head(CharacterModel* m) {
  if (m) preload_file(head_file_of(m, nullptr));
}

void preload_face(CharacterModel* m) {
  if (m) preload_file(face_file_of(m));
}

void release_preloads() {
  for (PreloadEntry* e = g_preloads; e; e = e->next) {
    e->cancelled = 1;
    if (!e->data) cancel_load(e->file);
  }
  while (PreloadEntry* e = g_preloads) {
    g_preloads = e->next;
    heap_free_if_managed(e->data);
    heap_free(e);
  }
}

const void* find_preload(FileId file, std::uint32_t* size) {
  for (PreloadEntry* e = g_preloads; e; e = e->next)
    if (e->file == file && e->data && !e->cancelled) {
      if (size) *size = e->size;
      return e->data;
    }
  return nullptr;
}

int preload_count() {
  int n = 0;
  for (PreloadEntry* e = g_preloads; e; e = e->next) ++n;
  return n;
}

namespace {
// A head or face file from a finished preload: unpacked at once into the
// entry's completion; false when there is none.
bool from_preload(FileId file, int index, std::uint32_t ticket,
                  void (*arrived)(int, std::uint32_t, void*, std::uint32_t)) {
  std::uint32_t size = 0;
  const void* raw = find_preload(file, &size);
  if (!raw) return false;
  BlockError error = BlockError::None;
  const std::uint32_t out = packed_block_output_size(raw, size);
  void* data = out ? unpack_block_alloc(raw, size, &error) : nullptr;
  arrived(index, ticket, data, data ? out : 0);
  return true;
}
}  // namespace

void body_file_arrived(int slot, std::uint32_t ticket, void* data, std::uint32_t size) {
  if (slot < 0 || slot >= kBodySlots || g_body_ticket[slot] != ticket || g_char_caches.bodies[slot].state != 1) {
    heap_free_if_managed(data);
    return;
  }
  BodyModelSlot& s = g_char_caches.bodies[slot];
  // Slots 0..2 keep their block in the body model buffer; a block that
  // does not fit its room stays in its own heap block.
  auto* buffer = static_cast<std::uint8_t*>(g_graphics_startup.body_model_buffer);
  const std::uint32_t room = slot < 2 ? kBodySlotBytes : kBodyModelBufferBytes - 2 * kBodySlotBytes;
  if (data && buffer && slot < 3 && size <= room) {
    std::memcpy(buffer + slot * kBodySlotBytes, data, size);
    heap_free_if_managed(data);
    data = buffer + slot * kBodySlotBytes;
  }
  void* block = fixed_block(data, size, "body model");
  if (!block) {
    s.state = 0;
    return;
  }
  s.data = block;
  s.size = size;
  for (std::uint32_t i = 0; i < 5; ++i) s.parts[i] = entry_addr(block, i);
  s.state = 2;
}

void head_file_arrived(int index, std::uint32_t ticket, void* data, std::uint32_t size) {
  if (index < 0 || index >= kHeadEntries || g_head_ticket[index] != ticket || g_char_caches.heads[index].state != 1) {
    heap_free_if_managed(data);
    return;
  }
  HeadModelEntry& e = g_char_caches.heads[index];
  void* block = fixed_block(data, size, "head model");
  if (!block) {
    e.state = 0;
    return;
  }
  e.data = block;
  e.size = size;
  ImageBuffer* full = entry_image(block, size, 1);
  ImageBuffer* half = entry_image(block, size, 2);
  e.head_texture = bound_copy(full, kHeadTexture + e.slot);
  e.half_texture = half ? bound_copy(half, kHalfHeadTexture + e.slot) : half_copy(full, kHalfHeadTexture + e.slot);
  e.state = 2;
}

void face_file_arrived(int index, std::uint32_t ticket, void* data, std::uint32_t size) {
  if (index < 0 || index >= kFaceEntries || g_face_ticket[index] != ticket || g_char_caches.faces[index].state != 1) {
    heap_free_if_managed(data);
    return;
  }
  FaceTextureEntry& e = g_char_caches.faces[index];
  void* block = fixed_block(data, size, "face");
  if (!block) {
    e.state = 0;
    return;
  }
  // Two entries: the face picture is entry 1; three: entry 2.
  ImageBuffer* face = entry_image(block, size, entry_count(block) >= 3 ? 2 : 1);
  e.face = bound_copy(face, kFaceTexture + e.slot);
  e.half_face = half_copy(face, kHalfFaceTexture + e.slot);
  heap_free_if_managed(block);
  e.state = 2;
}
