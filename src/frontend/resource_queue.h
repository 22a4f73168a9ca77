// The front end's resource queue: screens queue the texture packs, layout
// bundles, layout files, text banks and code modules they will need; one
// load starts per frame while the load queue is idle; a screen that needs an
// item early moves it to the front and polls `resource_ready`. Every queued
// item is also remembered on a second list so that all of them are freed
// together when the front end is left. Beside the queue: single textures
// registered out of loaded texture packs, and a list of kept ones.
#pragma once

#include <cstdint>

#include "filesys/load_queue.h"

// Resource kinds.
enum QueuedResourceKind : std::int32_t {
  kQueuedTexturePackOnce = 0,
  kQueuedTexturePack = 1,
  kQueuedLayoutBundle = 2,
  kQueuedLayoutFile = 3,
  kQueuedTextBank = 6,
  kQueuedCodeModule = 7,
};

// `resource_ready` of a key that was neither queued nor loaded: there is
// nothing to wait for, so a caller's wait ends at once.
constexpr std::int32_t kResourceNeverQueued = -1;

struct QueuedResource {
  std::int32_t kind = 0;
  std::int32_t key = 0;   // a FileId, or a code-module number for kind 7
  std::int32_t mode = 0;
  std::int32_t heaps[3] = {-1, -1, -1};
  QueuedResource* previous = nullptr;
  QueuedResource* next = nullptr;
};

struct KeptTexture {
  std::int32_t text_key = 0;
  std::uint32_t texture = 0;
  KeptTexture* next = nullptr;
};

// Lifetime: per front-end visit (emptied by release_front_end_resources);
// reset_resource_queue for tests.
struct ResourceQueue {
  QueuedResource* pending = nullptr;  // PendingResources
  QueuedResource* loaded = nullptr;   // LoadedResources
  std::int32_t paused = 0;            // ResourceQueuePaused
  KeptTexture* kept = nullptr;        // KeptTextures
};
extern ResourceQueue g_resource_queue;
// Frees every record of both lists and the kept list (not the resources).
void reset_resource_queue();

void queue_resource(std::int32_t kind, std::int32_t key, std::int32_t mode, const int* heaps);
void run_resource_queue();
void set_queue_paused(std::int32_t flag);
void prioritise_resource(std::int32_t key);
void clear_pending_resources();
std::int32_t resource_ready(std::int32_t key);
std::int32_t queue_idle();
void free_resource(std::int32_t key);
void free_all_resources();
int pending_resource_count();
int loaded_resource_count();

// Textures of loaded texture packs, the pack named by its language text key.
void register_pack_texture(int text_key, std::uint32_t texture, int flag);
void register_kept_texture(int text_key, std::uint32_t texture, int flag);
void release_pack_texture(int text_key, std::uint32_t texture);
void release_kept_textures();

void load_layout_file_here(FileId key);
void unload_layout_file(FileId key);
