// Graphics resources made at start-up: the fixed texture pool, the character
// buffers and the start-up data (models, the default pose, texture lists, the
// body-shape file with the light set-up lists, face animations) loaded once
// into fixed tables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filesys/load_queue.h"
#include "graphics/data/anim_data.h"
#include "graphics/characters/work_cells.h"
#include "graphics/renderer/model_data.h"
#include "core/memory_area.h"

struct ImageBuffer;

inline constexpr int kStartupAnimEntries = 64;
inline constexpr int kStartupModelEntries = 32;
inline constexpr int kStartupArea = 13;
inline constexpr std::uint32_t kDropShadowTexture = 129;
inline constexpr int kCopiedTextureLists = 5;
inline constexpr int kKeptTextureLists = 7;
inline constexpr int kFaceAnimTables = 4;
inline constexpr std::uint32_t kBodyModelBufferBytes = 814336;
inline constexpr std::uint32_t kFaceTextureBytes = 61632;
inline constexpr std::uint32_t kHeadModelBytes = 20800;

// Start-up file ids.
inline constexpr FileId kStartupAnimFile = 0x10308;
inline constexpr FileId kStartupModelFiles[5] = {0x10010, 0x1111a, 0x1111b, 0x1111c, 0x10921};
inline constexpr int kStartupModelFirst[5] = {0, 2, 5, 13, 17};
inline constexpr FileId kBodyShapeFile = 0x1111d;
inline constexpr FileId kFirstCopiedTextureList = 0x11197;
inline constexpr FileId kFirstKeptTextureList = 0x1119c;
inline constexpr FileId kFirstFaceAnimFile = 0x10373;

struct StartupList {
  void* block = nullptr;
  std::uint32_t size = 0;
};

// A texture list (a block of images) arrived: the list's old images are
// released, the block fixed up (copied: a copy is kept, the load's memory
// left to the caller; else the load's memory is kept) and every image
// registered by its texture number. A refused block leaves the list empty.
void texture_list_loaded(FileId id, StartupList& list, bool copied, void* data, std::uint32_t size);
// Releases the list's images (only_bound: only those still registered as
// their numbers) and frees its block.
void release_list_images(StartupList& list, bool only_bound);

// Lifetime: made once at start-up and kept to the end of the run;
// reset_graphics_startup (tests) forgets everything without freeing.
struct GraphicsStartupState {
  ArenaAddr anim_table[kStartupAnimEntries] = {};
  MeshData model_table[kStartupModelEntries] = {};
  ArenaAddr body_shape_table = 0;
  StartupList anim_blocks, model_blocks[5], body_shape;
  StartupList copied_lists[kCopiedTextureLists], kept_lists[kKeptTextureLists];
  StartupList face_anims[kFaceAnimTables];
  // The pool's images in the order they were made.
  ImageBuffer* pool[256] = {};
  int pool_count = 0;
  bool pool_made = false;
  std::uint32_t shadow_texture = 0;
  void* body_model_buffer = nullptr;
  void* face_texture_buffer = nullptr;
  void* head_model_buffer = nullptr;
  int char_data_area = 1;
  int char_data_area_start = 1;
  // Start-up loads that were refused (bad block, no room).
  int refused = 0;
};
extern GraphicsStartupState g_graphics_startup;
void reset_graphics_startup();

// Returns false (with an error reported) when an allocation fails.
bool setup_texture_pool();
bool setup_character_buffers();
// Queues the start-up files: the animation list, motion bank 0, the model
// list, the texture lists, the body-shape file and the face animations.
void load_graphics_startup_data();
void set_char_data_area(int area);
void reset_char_data_area();
int char_data_area();

// Entry n of the start-up model table (empty outside the table).
MeshData startup_model(int n);
ArenaAddr startup_anim(int n);
// Entry n of the start-up animation table as a clip bounded by the block it
// lies in (no bytes when it lies outside the animation list).
AnimData startup_anim_clip(int n);
// The face-animation tables: rows of table t (0..3; 0 when not loaded) and
// row r as the bytes from its start to the next row or the block end (no
// bytes outside the table).
int face_anim_row_count(int table);
ChannelClip face_anim_row(int table, int row);

// The completions, also used by the fuzz target and the tests: a loaded
// block of size bytes (load-queue memory, freed or kept here).
void startup_table_loaded(FileId id, void* data, std::uint32_t size);
void body_shape_loaded(void* data, std::uint32_t size);
