#include "graphics/characters/character_caches.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "graphics/characters/character_model.h"
#include "graphics/characters/fixed_block.h"
#include "graphics/characters/graphics_startup.h"
#include "graphics/characters/kit_textures.h"
#include "graphics/data/image_buffer.h"
#include "graphics/renderer/texture_registry.h"
#include "platform/byte_order.h"
#include "core/packed_block.h"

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
  for (auto& row : part_wait) std::fill(std::begin(row), std::end(row), static_cast<std::int16_t>(-1));
}

FileId face_part_file(int, int part) {
  // One table row serves every appearance row in the generated set.
  return kFacePartBase + 128 * static_cast<FileId>(std::clamp(part, 0, kFaceParts - 1));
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
  CharacterCacheState& st = g_char_caches;
  for (auto& row : st.part_wait) {
    std::int16_t& w = row[e.slot];
    if (w >= 0 && st.part_loads[w].pending) --st.part_loads[w].pending;
    w = -1;
  }
  unbind_texture(kFaceTexture + e.slot, 0);
  unbind_texture(kHalfFaceTexture + e.slot, 0);
  // The pictures of a composed face live in its room; a file face's are
  // heap blocks of their own.
  if (!e.buffer) {
    heap_free_if_managed(e.face);
    heap_free_if_managed(e.half_face);
  }
  heap_free_if_managed(e.buffer);
  e.buffer = nullptr;
  e.blocks[0] = e.blocks[1] = MeshData{};
  e.face = e.half_face = nullptr;
  e.parts_done = 0;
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

// Binds a copy made in the character data area, or frees it. A bind the
// device refuses still leaves the registry's entry pointing at the copy;
// that entry is let go before the copy is freed, so that the number reads
// as unbound and the next picture made under it is bound in its place.
bool bind_or_drop(ImageBuffer* copy) {
  if (TexAdd(copy) == 0) return true;
  if (TexGet(image_texture_number(copy)) == copy) TexRelease(copy);
  heap_free_if_managed(copy);
  return false;
}

// A copy of an image bound under a new number (heap block of the
// character data area); null when there is no room.
ImageBuffer* bound_copy(const ImageBuffer* image, std::uint32_t number) {
  if (!image) return nullptr;
  const int type = image_type_of(image);
  const int w = image_width(image), h = image_height(image);
  void* room = heap_calloc_in(char_data_area(), 1, image_size(type, w, h, 0, 1));
  ImageBuffer* copy = room ? image_create(room, number, type, w, h) : nullptr;
  // The copy may not need more pixel bytes than the checked source holds
  // (a source whose format is not its type's).
  if (!copy || image_level0_bytes(copy) > image_total_level_bytes(image)) {
    heap_free_if_managed(room);
    return nullptr;
  }
  image_copy_level(copy, image, 0);
  copy_palette(copy, image);
  // Only a bound picture is found (and freed) again by its number.
  if (!bind_or_drop(copy)) return nullptr;
  return copy;
}

ImageBuffer* half_copy(const ImageBuffer* image, std::uint32_t number) {
  if (!image || image_level0_bytes(image) > image_total_level_bytes(image)) return nullptr;
  const int type = image_type_of(image);
  const int w = image_width(image) / 2, h = image_height(image) / 2;
  void* room = w && h ? heap_calloc_in(char_data_area(), 1, image_size(type, w, h, 0, 1)) : nullptr;
  ImageBuffer* half = room ? image_create(room, number, type, w, h) : nullptr;
  if (!half) {
    heap_free_if_managed(room);
    return nullptr;
  }
  downscale_indexed_image(half, image);
  copy_palette(half, image);
  if (!bind_or_drop(half)) return nullptr;
  return half;
}

// Fixes up a loaded relocatable block; null (freed, reported) when broken.
void* fixed_block(void* data, std::uint32_t size, const char* what) {
  if (!fix_up_character_block(data, size)) {
    std::fprintf(stderr, "character caches: a broken %s file was refused\n", what);
    heap_free_if_managed(data);
    return nullptr;
  }
  return data;
}

// Entry n of a block as model bytes: from its address to the next entry
// above it (or the block's end); empty when it lies outside the block.
MeshData entry_mesh(const void* block, std::uint32_t size, std::uint32_t n) {
  const ArenaAddr base = arena_addr(block), at = fixed_entry(block, size, n);
  if (!at || at < base || at >= base + size) return MeshData{};
  ArenaAddr end = base + size;
  for (std::uint32_t k = 0; k < fixed_entry_count(block, size); ++k) {
    const ArenaAddr next = fixed_entry(block, size, k);
    if (next > at && next < end) end = next;
  }
  return MeshData{static_cast<const std::uint8_t*>(block) + (at - base), end - at};
}
ImageBuffer* entry_image(const void* block, std::uint32_t size, std::uint32_t n) {
  const ArenaAddr e = fixed_entry_holding(block, size, n, kImageHeaderSize);
  const ArenaAddr base = arena_addr(block);
  if (!e) return nullptr;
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

namespace {

bool same_face(const FaceTextureEntry& e, const FaceKey& k) {
  if (e.kind != k.kind) return false;
  if (k.kind) return e.file == k.file;
  return std::equal(std::begin(e.part_ids), std::end(e.part_ids), k.part_ids) &&
         std::equal(std::begin(e.weights), std::end(e.weights), k.weights);
}

void on_face_part(LoadCompletionRecord* r) { loaded(r, face_part_arrived); }

// The placement of the six parts in the 64x128 face (x, y, width, height);
// a part in the left half is also pasted mirrored into the right half.
constexpr int kPartPlacement[kFaceParts][4] = {{0, 0, 64, 32}, {0, 32, 64, 32}, {16, 50, 32, 32},
                                               {0, 54, 32, 64}, {16, 82, 32, 32}, {0, 98, 32, 32}};

// Pastes an 8-bit part picture into an 8-bit face at (x, y), index 0
// transparent, at most w x h pixels, every pixel clipped to the face; with
// `step` 2 the part is read at every second pixel (a half part made from a
// full one).
void paste_part(ImageBuffer* face, ImageBuffer* part, int x, int y, int w, int h, int step) {
  if (!face || !part || image_type_of(face) != kImageType8Bit || image_type_of(part) != kImageType8Bit ||
      image_level0_bytes(part) > image_total_level_bytes(part))
    return;
  const int fw = image_width(face), fh = image_height(face);
  const int pw = image_width(part), ph = image_height(part);
  std::vector<std::uint8_t> dst(static_cast<std::size_t>(fw) * static_cast<std::size_t>(fh));
  std::vector<std::uint8_t> src(static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph));
  if (dst.empty() || src.empty()) return;
  image_read_pixels(face, dst.data());
  image_read_pixels(part, src.data());
  const bool mirror = x + w <= fw / 2;
  for (int sy = 0; sy < h && sy * step < ph; ++sy)
    for (int sx = 0; sx < w && sx * step < pw; ++sx) {
      const std::uint8_t v = src[static_cast<std::size_t>(sy * step * pw + sx * step)];
      const int dx = x + sx, dy = y + sy;
      if (!v || dy < 0 || dy >= fh) continue;
      if (dx >= 0 && dx < fw) dst[static_cast<std::size_t>(dy * fw + dx)] = v;
      if (mirror && fw - 1 - dx >= 0 && fw - 1 - dx < fw) dst[static_cast<std::size_t>(dy * fw + fw - 1 - dx)] = v;
    }
  image_set_pixels(face, dst.data());
}

void finish_part(FaceTextureEntry& e) {
  if (++e.parts_done >= kFaceParts && e.state == 1) e.state = 2;
}

// Asks for part p of face entry `index`: joins a load of the same part
// already running, else starts one in a free record.
void request_face_part(int index, int p) {
  CharacterCacheState& st = g_char_caches;
  FaceTextureEntry& e = st.faces[index];
  const std::int16_t id = e.part_ids[p];
  for (int r = 0; r < kFacePartLoads; ++r) {
    FacePartLoad& load = st.part_loads[r];
    if (load.pending && load.part_id == id) {
      ++load.pending;
      st.part_wait[p][index] = static_cast<std::int16_t>(r);
      return;
    }
  }
  for (int r = 0; r < kFacePartLoads; ++r) {
    FacePartLoad& load = st.part_loads[r];
    if (load.pending) continue;
    load.part_id = id;
    load.pending = 1;
    load.ticket = st.ticket++;
    st.part_wait[p][index] = static_cast<std::int16_t>(r);
    const FileId file = kFacePartBase + static_cast<FileId>(static_cast<std::uint16_t>(id));
    if (from_preload(file, r, load.ticket, face_part_arrived)) return;
    const std::uint32_t words[2] = {static_cast<std::uint32_t>(r), load.ticket};
    if (!request_file_load_simple(file, on_face_part, words, sizeof words)) {
      std::fprintf(stderr, "character caches: the load queue is full (face part %05x)\n", static_cast<unsigned>(file));
      face_part_arrived(r, load.ticket, nullptr, 0);
    }
    return;
  }
  report_full("face part load");
  finish_part(e);
}

// The room of a composed face: copies of the two base face blocks with
// their colours composed from the weights, then the face and half face.
void compose_face(int index) {
  FaceTextureEntry& e = g_char_caches.faces[index];
  const MeshData base[2] = {startup_model(17), startup_model(18)};
  const std::uint32_t full_bytes = image_size(kImageType8Bit, 64, 128, 0, 1);
  const std::uint32_t half_bytes = image_size(kImageType8Bit, 32, 64, 0, 1);
  auto round = [](std::uint32_t n) { return (n + 63u) & ~63u; };
  std::uint32_t at[4] = {};
  std::uint32_t total = 0;
  for (int i = 0; i < 2; ++i) {
    at[i] = total;
    total += round(base[i].bytes ? base[i].size : 0);
  }
  at[2] = total;
  total += round(full_bytes);
  at[3] = total;
  total += half_bytes;
  auto* room = static_cast<std::uint8_t*>(heap_calloc_in(char_data_area(), 1, total));
  if (!room) {
    std::fprintf(stderr, "character caches: no room for a composed face\n");
    e.state = 2;
    return;
  }
  e.buffer = room;
  for (int i = 0; i < 2; ++i)
    if (base[i].bytes) {
      std::memcpy(room + at[i], base[i].bytes, base[i].size);
      e.blocks[i] = MeshData{room + at[i], base[i].size};
    }
  // The delta table: groups of three base values and three rows of five
  // delta triples, until a group starts with 0.
  const MeshData deltas = startup_model(19);
  constexpr std::uint32_t kGroupBytes = 2 * (3 + 3 * 5 * 3);
  constexpr int kMaxGroups = 64;
  std::int16_t from[kMaxGroups][3], to[kMaxGroups][3];
  int groups = 0;
  std::uint32_t hash = 2166136261u;
  for (std::uint32_t g = 0; deltas.bytes && groups < kMaxGroups && (g + 1) * kGroupBytes <= deltas.size; ++g) {
    const std::uint8_t* b = deltas.bytes + g * kGroupBytes;
    auto i16 = [&](int n) { return static_cast<std::int16_t>(plat::load_u16_le(b + 2 * n)); };
    if (i16(0) == 0) break;
    int value[3] = {i16(0), i16(1), i16(2)};
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 5; ++k) {
        const float f = static_cast<float>(3 - e.weights[5 * j + k]) * 0.33333334f;
        for (int c = 0; c < 3; ++c)
          value[c] = static_cast<int>(static_cast<float>(value[c]) + f * static_cast<float>(i16(3 + 15 * j + 3 * k + c)));
      }
    for (int c = 0; c < 3; ++c) {
      from[groups][c] = i16(c);
      to[groups][c] = static_cast<std::int16_t>(std::clamp(value[c], -32768, 32767));
      hash = (hash ^ static_cast<std::uint16_t>(to[groups][c])) * 16777619u;
    }
    ++groups;
  }
  for (MeshData& block : e.blocks) {
    if (!block.bytes) continue;
    auto* bytes = const_cast<std::uint8_t*>(block.bytes);
    // Equal compositions share their device data; others get a key of their own.
    if (mesh_remap_colours(bytes, block.size, from, to, groups)) mesh_set_key(bytes, block.size, model_key(block) ^ hash);
  }
  e.face = image_create(room + at[2], kFaceTexture + e.slot, kImageType8Bit, 64, 128);
  e.half_face = image_create(room + at[3], kHalfFaceTexture + e.slot, kImageType8Bit, 32, 64);
  for (ImageBuffer* image : {e.face, e.half_face}) {
    if (!image) continue;
    image_clear_pixels(image);
    TexAdd(image);
  }
}

// A new composed face: composed colours, the pictures of the ready composed
// face with the most equal parts as the starting point, and a request for
// every part that differs from it.
void start_composed_face(int index) {
  CharacterCacheState& st = g_char_caches;
  FaceTextureEntry& e = st.faces[index];
  compose_face(index);
  if (!e.buffer) return;
  int lender = -1, best = -1;
  for (int i = 0; i < kFaceEntries; ++i) {
    const FaceTextureEntry& o = st.faces[i];
    if (i == index || o.kind != 0 || o.state != 2 || !o.face || !o.half_face) continue;
    int equal = 0;
    for (int p = 0; p < kFaceParts; ++p) equal += o.part_ids[p] == e.part_ids[p];
    if (equal > best) {
      best = equal;
      lender = i;
    }
  }
  e.parts_done = 0;
  if (lender >= 0) {
    const FaceTextureEntry& o = st.faces[lender];
    if (e.face) image_copy_pixels(e.face, o.face);
    if (e.half_face) image_copy_pixels(e.half_face, o.half_face);
    e.parts_done = static_cast<std::uint8_t>(best);
  }
  e.state = e.parts_done >= kFaceParts ? 2 : 1;
  for (int p = 0; p < kFaceParts; ++p)
    if (lender < 0 || st.faces[lender].part_ids[p] != e.part_ids[p]) request_face_part(index, p);
}

}  // namespace

FaceKey face_key_of(const CharacterModel* m) {
  FaceKey k;
  const PlayerAppearance& a = m->look;
  k.kind = a.head_source;
  if (k.kind) {
    k.file = face_file_of(m);
    return k;
  }
  for (int p = 0; p < kFaceParts; ++p)
    k.part_ids[p] = static_cast<std::int16_t>(face_part_file(a.row, p) + 4u * a.part_choices[p] - kFacePartBase);
  std::copy(std::begin(a.weights), std::end(a.weights), k.weights);
  return k;
}

int find_face_entry(int model_index, const FaceKey& key) {
  CharacterCacheState& st = g_char_caches;
  const Range r = model_range(model_index);
  int i = choose_entry(st.faces, r.first, r.count, st.face_counter,
                       [&](const FaceTextureEntry& e) { return same_face(e, key); }, 2);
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
  e.kind = static_cast<std::uint8_t>(key.kind);
  e.file = key.kind ? key.file : 0;
  std::copy(std::begin(key.part_ids), std::end(key.part_ids), e.part_ids);
  std::copy(std::begin(key.weights), std::end(key.weights), e.weights);
  e.refs = 1;
  if (key.kind == 0) {
    start_composed_face(i);
    return i;
  }
  // A face of no file takes an entry keyed by file 0, without pictures.
  e.state = key.file ? 1 : 2;
  if (key.file) {
    const std::uint32_t ticket = g_char_caches.ticket++;
    g_face_ticket[i] = ticket;
    if (!from_preload(key.file, i, ticket, face_file_arrived)) g_face_ticket[i] = queue(key.file, i, on_face);
  }
  return i;
}

MeshData face_entry_block(const CharacterModel* m, int n) {
  if (n < 0 || n > 1) return MeshData{};
  if (m && m->index < kCachedModels) {
    const int f = g_char_caches.face_of[m->index];
    if (f >= 0 && g_char_caches.faces[f].blocks[n].bytes) return g_char_caches.faces[f].blocks[n];
  }
  return startup_model(17 + n);
}

MeshData body_model_part(const CharacterModel* m, int part) {
  if (!m || m->index >= kCachedModels || part < 0 || part >= 5) return MeshData{};
  const int s = g_char_caches.body_of[m->index];
  if (s < 0 || g_char_caches.bodies[s].state != 2) return MeshData{};
  const BodyModelSlot& slot = g_char_caches.bodies[s];
  return entry_mesh(slot.data, slot.size, static_cast<std::uint32_t>(part));
}

MeshData head_model_block(const CharacterModel* m) {
  if (!m || m->index >= kCachedModels) return MeshData{};
  const int h = g_char_caches.head_of[m->index];
  if (h < 0 || (g_char_caches.heads[h].state != 2 && g_char_caches.heads[h].state != 4)) return MeshData{};
  const HeadModelEntry& e = g_char_caches.heads[h];
  return entry_mesh(e.data, e.size, 0);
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
  ref = static_cast<std::int8_t>(find_face_entry(m->index, face_key_of(m)));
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
  if (!m) return;
  const FaceKey k = face_key_of(m);
  if (k.kind) {
    preload_file(k.file);
    return;
  }
  for (std::int16_t id : k.part_ids) preload_file(kFacePartBase + static_cast<FileId>(static_cast<std::uint16_t>(id)));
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
  for (std::uint32_t i = 0; i < 5; ++i) s.parts[i] = fixed_entry(block, size, i);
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
  // Variants 0..2 take their row of the head colours; a coloured copy gets
  // a key of its own so that it does not share the device data of another.
  const ArenaAddr model = fixed_entry(block, size, 0), base = arena_addr(block);
  if (e.variant <= 2 && model >= base && model < base + size) {
    ArenaAddr end = base + size;
    for (std::uint32_t n = 1; n < fixed_entry_count(block, size); ++n) {
      const ArenaAddr next = fixed_entry(block, size, n);
      if (next > model && next < end) end = next;
    }
    auto* bytes = static_cast<std::uint8_t*>(block) + (model - base);
    const std::uint32_t extent = end - model;
    if (mesh_remap_colours(bytes, extent, kHeadColourRows[0], kHeadColourRows[e.variant], 16) && e.variant)
      mesh_set_key(bytes, extent, model_key(MeshData{bytes, extent}) ^ (0x5a000000u * e.variant));
  }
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
  ImageBuffer* face = entry_image(block, size, fixed_entry_count(block, size) >= 3 ? 2 : 1);
  e.face = bound_copy(face, kFaceTexture + e.slot);
  e.half_face = half_copy(face, kHalfFaceTexture + e.slot);
  heap_free_if_managed(block);
  e.state = 2;
}

void face_part_arrived(int record, std::uint32_t ticket, void* data, std::uint32_t size) {
  CharacterCacheState& st = g_char_caches;
  if (record < 0 || record >= kFacePartLoads || st.part_loads[record].ticket != ticket || !st.part_loads[record].pending) {
    heap_free_if_managed(data);
    return;
  }
  // A part that did not load (or is broken) counts as done, unpasted.
  void* block = data ? fixed_block(data, size, "face part") : nullptr;
  if (!data) std::fprintf(stderr, "character caches: a face part did not load\n");
  ImageBuffer* full = block ? entry_image(block, size, 0) : nullptr;
  ImageBuffer* half = block ? entry_image(block, size, 1) : nullptr;
  for (int index = 0; index < kFaceEntries; ++index)
    for (int p = 0; p < kFaceParts; ++p) {
      std::int16_t& wait = st.part_wait[p][index];
      if (wait != record) continue;
      FaceTextureEntry& e = st.faces[index];
      const int* at = kPartPlacement[p];
      paste_part(e.face, full, at[0], at[1], at[2], at[3], 1);
      if (half) paste_part(e.half_face, half, at[0] / 2, at[1] / 2, at[2] / 2, at[3] / 2, 1);
      else paste_part(e.half_face, full, at[0] / 2, at[1] / 2, at[2] / 2, at[3] / 2, 2);
      wait = -1;
      finish_part(e);
    }
  heap_free_if_managed(block);
  st.part_loads[record].pending = 0;
}
