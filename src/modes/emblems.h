// Team emblems: one id space over the four emblem sources (the two flag
// catalogues of the 2D layer in three groups, the user emblems of the team
// database, and one composed emblem), a reference-counted cache of emblem
// textures by (id, size kind), and the small per-screen emblem lists.
//
// A cache entry is made on the first request of an (id, size kind) and
// counted on every further one; each list slot holds one reference, and the
// entry (with its texture or catalogue request) goes when the last
// reference is released.
#pragma once

#include <cstdint>
#include <vector>

#include "modes/team_database.h"

struct CatalogImage;
struct RegisteredTexture;

inline constexpr int kEmblemIds = 448;
inline constexpr int kFirstCatalogueGroup1 = 109;
inline constexpr int kFirstUserEmblemId = 282;
inline constexpr int kEditedEmblemIdA = 432;
inline constexpr int kEditedEmblemIdB = 433;
inline constexpr int kFirstCatalogueGroup2 = 434;
inline constexpr int kComposedEmblemA = 446;
inline constexpr int kComposedEmblemB = 447;
inline constexpr std::uint32_t kUserEmblemTexture[2] = {29000, 29150};
inline constexpr std::uint32_t kEmblemWorkTexture = 29307;

struct EmblemCacheEntry {
  std::int32_t references = 1;
  CatalogImage* request = nullptr;
  RegisteredTexture* texture = nullptr;
  std::uint32_t texture_number = 0;
  std::int32_t id = 0;
  std::int32_t size_kind = 0;
};

struct EmblemListSlot {
  std::uint8_t used = 0;
  std::uint8_t size_flag = 0;
  std::int32_t key = kNoEmblem;
  std::int32_t key2 = 0;
  EmblemCacheEntry* entry = nullptr;
};

struct EmblemList {
  std::vector<EmblemListSlot> slots;
  std::uint8_t kind = 0;
};

// The composed emblem's work buffer.
inline constexpr std::size_t kEmblemImageBytes = 12 + 1024 + 4096;
struct EmblemComposition {
  std::int32_t base_id = kNoEmblem;
  std::int32_t variant = 0;
  std::uint32_t words[2] = {0xffffffffu, 0xffffffffu};
};

// Lifetime: per session. The entries point at textures and catalogue
// requests of the 2D layer, which go at a session's end; reset_emblems
// drops the entries then. init_emblems frees what the cache holds (tests).
struct EmblemCache {
  std::vector<EmblemCacheEntry*> entries;
  EmblemComposition composition;
  std::uint8_t image[kEmblemImageBytes] = {};
};
extern EmblemCache g_emblems;
void init_emblems();
// At a session's end, after every holder of an emblem list is reset: the entries
// are deleted without releasing their textures or catalogue requests (the
// 2D layer's records were reset already), so the next session requests its
// emblems afresh instead of finding the last one's textures.
void reset_emblems();

// The cache entry of (id, size kind), counted; null when it cannot be made.
EmblemCacheEntry* emblem_cache_get(int id, int size_kind);
void emblem_cache_release(EmblemCacheEntry* entry);
// Entries in the cache (tests, leak checks) and the count of one.
int emblem_cache_count();
int emblem_references(int id, int size_kind);
// The texture number of an id at a size kind (0 when the id has none).
std::uint32_t emblem_texture_number(int id, int size_kind);

EmblemList* create_emblem_list(int n);
void free_emblem_list(EmblemList* list);
void set_emblem_list_kind(EmblemList* list, int k);
int emblem_list_add_id(EmblemList* list, int kind, int id);
int emblem_list_add_team(EmblemList* list, int kind, TeamId team);
int emblem_list_add_clamped(EmblemList* list, int kind, int id);
RegisteredTexture* get_team_emblem(EmblemList* list, int kind, TeamId team, const std::uint8_t** descriptor,
                                   std::int16_t rectangle[4]);
RegisteredTexture* get_emblem_texture(EmblemList* list, int kind, int id);
std::uint32_t get_emblem_texture_number(EmblemList* list, int kind, int id, const std::uint8_t** size_record);
int emblem_list_remove_team(EmblemList* list, int kind, TeamId team);
int emblem_list_remove_id(EmblemList* list, int kind, int id);
int emblem_list_remove_number(EmblemList* list, std::uint32_t number);
std::uint32_t emblem_list_copy(EmblemList* list, std::uint32_t number, std::uint32_t new_number);

// Whether the team shows a special emblem beside its own in a match. The
// team data of this game holds none, so no team has one.
bool team_has_special_emblem(TeamId team);

int set_emblem_composition(int base_id, int variant, const std::uint32_t* words);
void set_composition_from_team(TeamId team);
