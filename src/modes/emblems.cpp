// Team emblems: the id space, the counted cache and the emblem lists.
//
// Ids by source:
//   0..108     flag catalogue group 0, entry id
//   109..281   flag catalogue group 1, entry id - 109
//   282..433   the team database's emblem images (user emblems, and the
//              edited teams' own at 432 and 433)
//   434..445   flag catalogue group 2, entry id - 434
//   446, 447   the composed emblem of the composition settings
// Size kind 1 reads catalogue set 2 (the large flags), 0 set 1.
#include "modes/emblems.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"
#include "ui2d/emblem_textures.h"
#include "ui2d/image_catalog.h"
#include "ui2d/texture_utils.h"
#include "ui2d/textures_2d.h"

EmblemCache g_emblems;

namespace {

// Added to the composed ids this gives 446 + 28859 = 29305 and 29306, between the edited teams'
// numbers (up to 29304) and kEmblemWorkTexture (29307).
constexpr int kComposedTextureOffset = 28859;
// The sizes match the id ranges: 109 + 173 = 282, the first user emblem id, and 434 + 12 = 446,
// the first composed id.
constexpr int kCatalogueGroupSizes[3] = {109, 173, 12};
constexpr int kVariants = 12;

// Drawing templates and size records by size class (0, 1 the database
// sizes, 2 the catalogue emblems): the 2D layer's data for emblem quads.
struct EmblemSizeClass {
  std::uint8_t descriptor[48];
  std::uint8_t size_record[16];
  // The texel area that get_team_emblem reports for this class.
  std::int16_t width, height;
};
constexpr EmblemSizeClass kSizeClasses[3] = {
    {{}, {32, 0, 32, 0}, 32, 32},
    {{}, {64, 0, 64, 0}, 64, 64},
    {{}, {64, 0, 48, 0}, 64, 48},
};

// Ids outside 282..433 are class 2 whatever their size kind; for the database emblems the size
// kind itself is the class.
int size_class(const EmblemCacheEntry* e) {
  if (e->id < kFirstUserEmblemId || e->id > kEditedEmblemIdB) return 2;
  return e->size_kind;
}

// Kinds 0 and 1 both map to size kind 0, so they share cache entries and find each other's list
// slots.
int size_kind_of(int kind) { return kind == 2 ? 1 : 0; }

bool is_catalogue_id(int id) {
  return (id >= 0 && id < kFirstUserEmblemId) || (id >= kFirstCatalogueGroup2 && id < kComposedEmblemA);
}

// Turns an id into a group and an entry within it: 120 gives group 1, entry 11, and 440 gives
// group 2, entry 6. It expects an id that is_catalogue_id accepts, since any id from 282 up is
// treated as group 2.
void catalogue_place(int id, int* group, int* entry) {
  if (id < kFirstCatalogueGroup1) {
    *group = 0;
    *entry = id;
  } else if (id < kFirstUserEmblemId) {
    *group = 1;
    *entry = id - kFirstCatalogueGroup1;
  } else {
    *group = 2;
    *entry = id - kFirstCatalogueGroup2;
  }
  if (*entry >= kCatalogueGroupSizes[*group]) *entry = 0;
}

int catalogue_set(int size_kind) { return size_kind == 1 ? 2 : 1; }

std::uint32_t database_texture_number(int id, int s) {
  // The edited ids need numbers of their own: by the formula below, 432 at size 0 would give 29000
  // + 150 = 29150, which already belongs to id 282 at size 1. The user ids 282..431 fill
  // 29000..29149 and 29150..29299 without overlap.
  if (id == kEditedEmblemIdA) return s == 0 ? 29301 : 29302;
  if (id == kEditedEmblemIdB) return s == 0 ? 29303 : 29304;
  return kUserEmblemTexture[s & 1] + static_cast<std::uint32_t>(id - kFirstUserEmblemId);
}

// Entries are allocated one by one, so the pointers held by list slots stay valid when the vector
// grows or loses other entries. The cache owns them, and emblem_cache_release deletes them.
EmblemCacheEntry* append(EmblemCacheEntry e) {
  auto* entry = new EmblemCacheEntry(e);
  g_emblems.entries.push_back(entry);
  return entry;
}

EmblemCacheEntry* create_catalogue_entry(int id, int s) {
  int group = 0, entry = 0;
  catalogue_place(id, &group, &entry);
  const int set = catalogue_set(s);
  CatalogImage* request = create_catalog_image(set, entry, group);
  // A failed request adds no entry, so a later call for the same id tries again.
  if (!request) return nullptr;
  // Held by the cache: the 2D layer's sweep of unused images leaves it.
  request->other_uses = 1;
  return append({1, request, request->texture, catalog_texture_number(set, entry, group), id, s});
}

EmblemCacheEntry* create_database_entry(int id, int s) {
  if (!emblem_present_at(id)) return nullptr;
  const std::uint8_t* pixels = emblem_pixels_at(id);
  const std::uint8_t* palette = emblem_palette_at(id);
  const int depth = emblem_depth_at(id);
  if (!pixels || !palette) return nullptr;
  const std::uint32_t number = database_texture_number(id, s);
  if (!build_emblem_texture(pixels, palette, depth, number)) return nullptr;
  // The builder is given only a number and returns only a result code, so the texture is fetched
  // by that number. An entry is added only once there is a texture to point to.
  RegisteredTexture* texture = find_texture(number);
  if (!texture) return nullptr;
  return append({1, nullptr, texture, number, id, s});
}

// Fills the work buffer from the base emblem's texture: format, origin,
// 64 x 64, the pixels (clipped to 64 x 64) and the palette.
bool fill_emblem_image(const EmblemCacheEntry* base) {
  std::uint8_t* image = g_emblems.image;
  // Clearing first matters for emblems smaller than 64 x 64: a 64 x 48 one fills rows 0..47 and
  // leaves rows 48..63 at palette index 0. The buffer holds a 12-byte header, the palette at 12
  // and the pixels at 12 + 1024 = 1036.
  std::memset(image, 0, kEmblemImageBytes);
  const RegisteredTexture* t = base->texture;
  if (!t || texture_palette_kind(t) == 0) return false;
  plat::store_u32_le(image, static_cast<std::uint32_t>(texture_format_code(t)));
  plat::store_u16_le(image + 8, kEmblemSide);
  plat::store_u16_le(image + 10, kEmblemSide);
  const int w = std::min(texture_width(t), kEmblemSide), h = std::min(texture_height(t), kEmblemSide);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  const std::int16_t rect[4] = {0, 0, static_cast<std::int16_t>(w), static_cast<std::int16_t>(h)};
  // The buffer has one byte per texel, and only format code 2 is read into it.
  if (texture_format_code(t) != 2 || !read_texture_rect(t, pixels.data(), rect)) return false;
  // Source rows are w bytes apart but target rows 64, so a narrower emblem must be copied row by
  // row.
  for (int y = 0; y < h; ++y)
    std::memcpy(image + 1036 + y * kEmblemSide, &pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)],
                static_cast<std::size_t>(w));
  return read_texture_palette(t, image + 12) != nullptr;
}

// Builds a composed emblem from the current composition settings. They are read only here, so an
// entry already in the cache keeps its look when the settings change, until its last reference is
// released.
EmblemCacheEntry* create_composed_entry(int id, int s) {
  const EmblemComposition& c = g_emblems.composition;
  if (c.variant < 0 || c.variant >= kVariants) return nullptr;
  // Holds a reference on the base while its pixels are copied. Every path after this must reach
  // the release below, so a failure only leaves made at null.
  EmblemCacheEntry* base = emblem_cache_get(c.base_id, s);
  if (!base) return nullptr;
  const std::uint32_t number = static_cast<std::uint32_t>(id + kComposedTextureOffset);
  EmblemCacheEntry* made = nullptr;
  if (fill_emblem_image(base)) {
    const std::uint8_t* palette = g_emblems.image + 12;
    const std::uint8_t* pixels = g_emblems.image + 1036;
    int ok;
    // Bases from 109 up get the frame variant and the two colour words; bases 0..108 are built
    // plain, and both settings are ignored.
    if (c.base_id >= kFirstCatalogueGroup1) {
      std::uint8_t colours[8];
      // Stored low byte first on every platform, so the builder sees the same eight bytes on each.
      plat::store_u32_le(colours, c.words[0]);
      plat::store_u32_le(colours + 4, c.words[1]);
      ok = build_framed_emblem_texture(pixels, palette, 2, catalogue_set(s), c.variant, colours, number);
    } else {
      ok = build_emblem_texture(pixels, palette, 2, number);
    }
    RegisteredTexture* texture = ok ? find_texture(number) : nullptr;
    if (texture) made = append({1, nullptr, texture, number, id, s});
  }
  // The new texture was built from the work buffer, so the base may go now if nobody else holds
  // it.
  emblem_cache_release(base);
  return made;
}

EmblemListSlot* free_slot(EmblemList* list) {
  for (EmblemListSlot& slot : list->slots)
    if (!slot.used) return &slot;
  return nullptr;
}

// Slots are matched by emblem id and size kind. The same pair can fill several slots, and then the
// first in slot order is returned.
EmblemListSlot* find_slot(EmblemList* list, int key, int key2) {
  if (!list) return nullptr;
  for (EmblemListSlot& slot : list->slots)
    if (slot.used && slot.key == key && slot.key2 == key2) return &slot;
  return nullptr;
}

EmblemListSlot* find_slot_by_number(EmblemList* list, std::uint32_t number) {
  if (!list) return nullptr;
  for (EmblemListSlot& slot : list->slots)
    if (slot.used && slot.entry && slot.entry->texture_number == number) return &slot;
  return nullptr;
}

// Gives back the slot's one reference and resets it to its defaults, which makes it free for
// reuse.
void release_slot(EmblemListSlot* slot) {
  emblem_cache_release(slot->entry);
  *slot = EmblemListSlot{};
}

int add_to_list(EmblemList* list, int kind, int id) {
  if (!list) return 0;
  EmblemListSlot* slot = free_slot(list);
  // The slot is found before the cache is asked, so a full list fails without taking a reference
  // that no slot would give back.
  if (!slot) return 0;
  const int s = size_kind_of(kind);
  EmblemCacheEntry* entry = emblem_cache_get(id, s);
  if (!entry) return 0;
  *slot = {1, list->kind, id, s, entry};
  return entry->texture_number != 0 ? 1 : 0;
}

}  // namespace

void init_emblems() {
  for (EmblemCacheEntry* e : g_emblems.entries) {
    // An entry made through the catalogue is released through its request, whose texture it merely
    // points to; the others release their texture directly. Reference counts are ignored, so no
    // list may still use these entries afterwards.
    if (e->request) release_catalog_image(e->request);
    else if (e->texture) release_texture(e->texture);
    delete e;
  }
  g_emblems.entries.clear();
  g_emblems.composition = EmblemComposition{};
}

void reset_emblems() {
  for (EmblemCacheEntry* e : g_emblems.entries) delete e;
  g_emblems = EmblemCache{};
}

EmblemCacheEntry* emblem_cache_get(int id, int size_kind) {
  if (id < 0 || id >= kEmblemIds) return nullptr;
  // A hit only raises the count. Entries made below start at 1, so either way the caller owns one
  // reference and must release it.
  for (EmblemCacheEntry* e : g_emblems.entries)
    if (e->id == id && e->size_kind == size_kind) {
      ++e->references;
      return e;
    }
  if (is_catalogue_id(id)) return create_catalogue_entry(id, size_kind);
  if (id >= kFirstUserEmblemId && id <= kEditedEmblemIdB) return create_database_entry(id, size_kind);
  // Of the ids 0..447, only the composed ones, 446 and 447, get this far.
  return create_composed_entry(id, size_kind);
}

void emblem_cache_release(EmblemCacheEntry* entry) {
  // Null is ignored, and the entry lives on while references remain.
  if (!entry || --entry->references > 0) return;
  if (entry->request) release_catalog_image(entry->request);
  else if (entry->texture) release_texture(entry->texture);
  auto& list = g_emblems.entries;
  // Removed from the list before it is deleted, so no later search meets a dangling pointer.
  list.erase(std::remove(list.begin(), list.end(), entry), list.end());
  delete entry;
}

int emblem_cache_count() { return static_cast<int>(g_emblems.entries.size()); }

int emblem_references(int id, int size_kind) {
  for (const EmblemCacheEntry* e : g_emblems.entries)
    if (e->id == id && e->size_kind == size_kind) return e->references;
  return 0;
}

// Works out the number without loading anything, so a result other than 0 does not mean that the
// texture exists. It must follow the same rules as the create functions above.
std::uint32_t emblem_texture_number(int id, int size_kind) {
  if (id < 0 || id >= kEmblemIds) return 0;
  if (is_catalogue_id(id)) {
    int group = 0, entry = 0;
    catalogue_place(id, &group, &entry);
    return catalog_texture_number(catalogue_set(size_kind), entry, group);
  }
  if (id <= kEditedEmblemIdB) return database_texture_number(id, size_kind);
  return static_cast<std::uint32_t>(id + kComposedTextureOffset);
}

EmblemList* create_emblem_list(int n) {
  // The slot count is fixed here: adding to a full list fails instead of growing it.
  if (n <= 0) return nullptr;
  auto* list = new EmblemList;
  list->slots.resize(static_cast<std::size_t>(n));
  return list;
}

void free_emblem_list(EmblemList* list) {
  if (!list) return;
  for (EmblemListSlot& slot : list->slots)
    if (slot.used) release_slot(&slot);
  delete list;
}

void set_emblem_list_kind(EmblemList* list, int k) {
  // Goes into the size_flag of slots filled from now on; filled slots keep theirs, and lookups do
  // not use it.
  if (list && k >= 0 && k < 3) list->kind = static_cast<std::uint8_t>(k);
}

int emblem_list_add_id(EmblemList* list, int kind, int id) { return add_to_list(list, kind, id); }
int emblem_list_add_team(EmblemList* list, int kind, TeamId team) {
  return add_to_list(list, kind, team_emblem_id(team));
}
int emblem_list_add_clamped(EmblemList* list, int kind, int id) {
  return add_to_list(list, kind, clamp_emblem_id(id));
}

// Looks up only and loads nothing: the emblem must have been added to this list. On failure both
// outputs stay untouched, so callers preset them. User emblem 300, for example, gives a 32 x 32
// rectangle for kind 0 and 64 x 64 for kind 2, while flag 50 gives 64 x 48 for either.
RegisteredTexture* get_team_emblem(EmblemList* list, int kind, TeamId team, const std::uint8_t** descriptor,
                                   std::int16_t rectangle[4]) {
  EmblemListSlot* slot = find_slot(list, team_emblem_id(team), size_kind_of(kind));
  if (!slot || !slot->entry) return nullptr;
  const EmblemSizeClass& c = kSizeClasses[size_class(slot->entry)];
  if (descriptor) *descriptor = c.descriptor;
  if (rectangle) {
    rectangle[0] = rectangle[1] = 0;
    rectangle[2] = c.width;
    rectangle[3] = c.height;
  }
  return slot->entry->texture;
}

RegisteredTexture* get_emblem_texture(EmblemList* list, int kind, int id) {
  EmblemListSlot* slot = find_slot(list, id, size_kind_of(kind));
  return slot && slot->entry ? slot->entry->texture : nullptr;
}

std::uint32_t get_emblem_texture_number(EmblemList* list, int kind, int id, const std::uint8_t** size_record) {
  EmblemListSlot* slot = find_slot(list, id, size_kind_of(kind));
  if (!slot || !slot->entry) return 0;
  // Points into a constant table, so the caller must not free it.
  if (size_record) *size_record = kSizeClasses[size_class(slot->entry)].size_record;
  return slot->entry->texture_number;
}

int emblem_list_remove_team(EmblemList* list, int kind, TeamId team) {
  return emblem_list_remove_id(list, kind, team_emblem_id(team));
}

// Frees a single slot, so an emblem added twice needs two removals.
int emblem_list_remove_id(EmblemList* list, int kind, int id) {
  EmblemListSlot* slot = find_slot(list, id, size_kind_of(kind));
  if (!slot) return 0;
  release_slot(slot);
  return 1;
}

int emblem_list_remove_number(EmblemList* list, std::uint32_t number) {
  EmblemListSlot* slot = find_slot_by_number(list, number);
  if (!slot) return 0;
  release_slot(slot);
  return 1;
}

std::uint32_t emblem_list_copy(EmblemList* list, std::uint32_t number, std::uint32_t new_number) {
  EmblemListSlot* source = find_slot_by_number(list, number);
  // Finding the slot before cloning means a full list leaves no clone behind that nothing owns.
  EmblemListSlot* target = source ? free_slot(list) : nullptr;
  if (!target) return 0;
  RegisteredTexture* copy = clone_registered_texture(number, new_number);
  if (!copy) return 0;
  // A copy is reached only through its slot: it is never found by id.
  EmblemCacheEntry* entry = append({1, nullptr, copy, new_number, -1, source->key2});
  *target = {1, list->kind, source->key, source->key2, entry};
  return new_number;
}

int set_emblem_composition(int base_id, int variant, const std::uint32_t* words) {
  // Bad arguments return 0 and keep the earlier settings; variants run from 0 to 11, and two words
  // are read.
  if (base_id < 0 || base_id >= kEmblemIds || variant < 0 || variant >= kVariants || !words) return 0;
  g_emblems.composition = {base_id, variant, {words[0], words[1]}};
  return 1;
}

void set_composition_from_team(TeamId team) {
  EmblemComposition& c = g_emblems.composition;
  c.base_id = team_emblem_id(team);
  // Only clubs and the two edited teams bring their own variant and colour words. Other teams get
  // variant 0 and all bits set in both words, so nothing of an earlier team's settings remains.
  if ((team >= kFirstClub && team <= kLastClub) || team == kEditedTeamIdA || team == kEditedTeamIdB) {
    c.variant = team_emblem_flag(team);
    c.words[0] = team_emblem_words(team, 0);
    c.words[1] = team_emblem_words(team, 1);
  } else {
    c.variant = 0;
    c.words[0] = c.words[1] = 0xffffffffu;
  }
}

bool team_has_special_emblem(TeamId) { return false; }
