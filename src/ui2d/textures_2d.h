// The 2D texture registry, texture packs and text-texture numbers.
//
// Every texture the 2D layer draws is an ImageBuffer registered here by the
// texture number stored in the image and shared by reference count: a
// texture held by two packs lives until both are freed. Texture packs are
// files of packed images registered together (or kept and turned into
// textures on demand: lazy packs). Text textures and glyph pages take their
// numbers from one pool, so the two never collide.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filesys/load_queue.h"

struct ImageBuffer;

struct RegisteredTexture {
  RegisteredTexture* previous = nullptr;
  RegisteredTexture* next = nullptr;
  std::uint64_t handle = 0;
  ImageBuffer* image = nullptr;
  std::uint8_t references = 0;
  std::uint8_t keep_binding = 0;
};

struct TexturePack {
  TexturePack* previous = nullptr;
  TexturePack* next = nullptr;
  FileId key = 0;
  std::uint8_t* file = nullptr;  // kept by lazy packs only
  std::uint32_t file_size = 0;
  std::uint32_t* numbers = nullptr;
  std::uint8_t* loaded = nullptr;
  std::uint8_t count = 0;
};

struct TextTexture {
  std::uint8_t format = 0;  // 1: 4-bit indexed, 2: 8-bit indexed
  std::int32_t number = 0;
  ImageBuffer* image = nullptr;
  RegisteredTexture* registered = nullptr;
  std::uint16_t used_width = 0, used_height = 0;
  std::uint16_t pixel_width = 0, height = 0;
  std::uint16_t texture_byte_width = 0, texture_height = 0;
  float corners[4][3] = {};
  float scale = 1.0f;
  std::int16_t corner_positions[4][2] = {};
  TextTexture* previous = nullptr;
  TextTexture* next = nullptr;
};

// Texture numbers of the 2D layer.
constexpr std::uint32_t kInterfaceSheetTexture = 20000;
constexpr std::int32_t kTextTextureFirst = 26500;
constexpr std::int32_t kTextTextureLast = 26999;
constexpr std::int32_t kGlyphPageFirst = 21850;
constexpr std::int32_t kDerivedTextureFirst = 28950;
constexpr std::int32_t kDerivedTextureLast = 28989;

// Registry.
RegisteredTexture* find_texture(std::uint32_t number);
RegisteredTexture* register_texture(ImageBuffer* image);
int release_texture(RegisteredTexture* texture);
int release_texture_id(std::uint32_t number);
void init_texture_registry();
RegisteredTexture* select_texture(std::uint32_t number);
std::uint64_t current_texture_handle();
// The selected texture (the UI skin of the node kinds), null without one.
RegisteredTexture* current_texture();
void clear_current_texture();
void init_node_textures();
// Number of records in the registry (tests, leak checks).
int registered_texture_count();

// Largest block the 2D layer unpacks from a file (images, text tables);
// larger stated sizes are refused before anything is allocated.
constexpr std::uint32_t kMaxUnpackedBlock = 16u << 20;
// The unpacked size a packed block states, or 0 when the header is bad or
// the size is above kMaxUnpackedBlock.
std::uint32_t acceptable_unpacked_size(const std::uint8_t* block, std::size_t size);

// Texture packs.
int load_texture_pack(FileId id, const int* heap_triple);
int load_texture_pack_default(FileId id);
int load_texture_pack_in(FileId id, const int* heap_pair);
int load_texture_pack_lazy(FileId id, const int* heap_pair);
TexturePack* find_texture_pack(FileId id);
void free_texture_pack(FileId id);
int load_pack_texture_by_id(TexturePack* pack, std::uint32_t number, int area);
int unload_pack_texture_by_id(TexturePack* pack, std::uint32_t number);
void clear_texture_packs();
// Builds a pack from a loaded pack file (full or lazy); null when the file
// is refused. The file bytes are read in place and freed by the caller
// (full) or kept by the pack (lazy).
TexturePack* texture_pack_loaded(FileId key, std::uint8_t* file, std::size_t size, int area, bool lazy);
// Checks a pack file: every offset, count and packed image inside the file.
bool check_texture_pack(const std::uint8_t* file, std::size_t size, const char** error = nullptr);

// Shared number pool of text textures and glyph pages.
void init_text_texture_ids();
std::int32_t alloc_text_texture_id();
void free_text_texture_id(std::int32_t number);
// Claims a specific number of the pool (glyph pages); false when in use.
bool claim_texture_number(std::int32_t number);
bool texture_number_in_use(std::int32_t number);
TextTexture* alloc_text_texture(int area);
void free_text_texture(TextTexture* node);
RegisteredTexture* register_text_texture(TextTexture* node);
std::int32_t text_texture_number(const RegisteredTexture* texture);
RegisteredTexture* text_texture_registered(const TextTexture* node);
int text_texture_count();

// Queries.
std::uint32_t texture_number_of(const RegisteredTexture* texture);
int texture_format_code(const RegisteredTexture* texture);
int texture_palette_kind(const RegisteredTexture* texture);
int texture_width(const RegisteredTexture* texture);
int texture_height(const RegisteredTexture* texture);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_textures_2d_state();
