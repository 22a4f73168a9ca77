// The resource queue.
//
// Two doubly linked lists of host records: `pending` holds the items whose
// load has not started, `loaded` every item queued since the last full
// release (a twin of each pending entry, kind, key and mode only). Once a
// frame `run_resource_queue` starts the first pending item, and only while
// the queue is not paused and the load queue is idle, so the front end's
// background loads never compete with a screen's own loads. Starting an
// item unlinks and frees its pending entry; the twin stays until the item is
// freed.
//
//   queue_resource      -> pending tail + loaded tail
//   prioritise_resource -> pending entry moved to the head
//   run_resource_queue  -> head started by kind and mode, then dropped
//   free_resource       -> pending entry dropped, resource freed by kind, loaded entry dropped
#include "frontend/resource_queue.h"

#include "frontend/screen_dressing.h"
#include "core/memory_area.h"
#include "ui2d/layouts.h"
#include "ui2d/text_banks.h"
#include "ui2d/textures_2d.h"

ResourceQueue g_resource_queue;

namespace {

void link_tail(QueuedResource*& head, QueuedResource* e) {
  if (!head) {
    head = e;
    return;
  }
  QueuedResource* t = head;
  while (t->next) t = t->next;
  t->next = e;
  e->previous = t;
}

void unlink(QueuedResource*& head, QueuedResource* e) {
  if (e->previous) e->previous->next = e->next;
  else head = e->next;
  if (e->next) e->next->previous = e->previous;
  e->previous = e->next = nullptr;
}

void free_list(QueuedResource*& head) {
  while (QueuedResource* e = head) {
    head = e->next;
    delete e;
  }
}

QueuedResource* find(QueuedResource* head, std::int32_t key) {
  for (QueuedResource* e = head; e; e = e->next)
    if (e->key == key) return e;
  return nullptr;
}

void drop_pending(std::int32_t key) {
  if (QueuedResource* e = find(g_resource_queue.pending, key)) {
    unlink(g_resource_queue.pending, e);
    delete e;
  }
}

bool has_heaps(const QueuedResource& e) { return e.heaps[0] >= 0; }

void start_load(const QueuedResource& e) {
  const auto key = static_cast<FileId>(e.key);
  const int* heaps = has_heaps(e) ? e.heaps : nullptr;
  switch (e.kind) {
    case kQueuedTexturePackOnce:
      // Kept as a lazy pack: the screens register its textures one by one.
      if (e.mode == 1) load_texture_pack_lazy(key, heaps);
      break;
    case kQueuedTexturePack:
      if (e.mode == 0) load_texture_pack_default(key);
      else if (e.mode == 1) load_texture_pack_in(key, heaps);
      else if (e.mode == 2) load_texture_pack(key, heaps);
      break;
    case kQueuedLayoutBundle:
      if (e.mode == 0) load_layout_pack(key, nullptr);
      else if (e.mode == 1) load_layout_pack(key, heaps);
      break;
    case kQueuedLayoutFile:
      if (e.mode == 0) load_layout_file_default(key);
      else if (e.mode == 1) load_layout_file(key, heaps);
      break;
    case kQueuedTextBank:
      if (e.mode == 0) load_text_bank_default(key);
      break;
    case kQueuedCodeModule:
      if (e.mode >= 0 && e.mode <= 2) set_module_resident(e.key);
      break;
    default: break;  // no load action: dropped without effect
  }
}

void free_by_kind(const QueuedResource& e) {
  const auto key = static_cast<FileId>(e.key);
  switch (e.kind) {
    case kQueuedTexturePackOnce:
    case kQueuedTexturePack: free_texture_pack(key); break;
    case kQueuedLayoutBundle: free_layout_pack(key); break;
    case kQueuedLayoutFile: free_layout_file(key); break;
    case kQueuedTextBank: unload_text_bank(key); break;
    case kQueuedCodeModule: {
      const int slot = module_slot(e.key);
      if (slot >= 0) clear_module_slot(slot);
      break;
    }
    default: break;
  }
}

bool in_front_end() { return in_front_end_mode(); }

}  // namespace

void reset_resource_queue() {
  free_list(g_resource_queue.pending);
  free_list(g_resource_queue.loaded);
  while (KeptTexture* k = g_resource_queue.kept) {
    g_resource_queue.kept = k->next;
    delete k;
  }
  g_resource_queue.paused = 0;
}

void queue_resource(std::int32_t kind, std::int32_t key, std::int32_t mode, const int* heaps) {
  auto* e = new QueuedResource{};
  e->kind = kind;
  e->key = key;
  e->mode = mode;
  if (heaps)
    for (int i = 0; i < 3; ++i) e->heaps[i] = heaps[i];
  link_tail(g_resource_queue.pending, e);
  auto* twin = new QueuedResource{};
  twin->kind = kind;
  twin->key = key;
  twin->mode = mode;
  link_tail(g_resource_queue.loaded, twin);
}

void run_resource_queue() {
  QueuedResource* e = g_resource_queue.pending;
  if (g_resource_queue.paused == 1 || !e || !loads_idle()) return;
  start_load(*e);
  unlink(g_resource_queue.pending, e);
  delete e;
}

void set_queue_paused(std::int32_t flag) { g_resource_queue.paused = flag; }

void prioritise_resource(std::int32_t key) {
  if (!in_front_end()) return;
  QueuedResource* e = find(g_resource_queue.pending, key);
  if (!e || e == g_resource_queue.pending) return;
  unlink(g_resource_queue.pending, e);
  e->next = g_resource_queue.pending;
  g_resource_queue.pending->previous = e;
  g_resource_queue.pending = e;
}

void clear_pending_resources() { free_list(g_resource_queue.pending); }

std::int32_t resource_ready(std::int32_t key) {
  if (!in_front_end()) return 1;
  if (find(g_resource_queue.pending, key)) return 0;
  const QueuedResource* e = find(g_resource_queue.loaded, key);
  // A key that was never queued could be polled for ever: it is reported at
  // once instead.
  if (!e) return kResourceNeverQueued;
  const FileId file =
      e->kind == kQueuedCodeModule ? static_cast<FileId>(module_file_id(e->key)) : static_cast<FileId>(key);
  return load_finished(file) ? 1 : 0;
}

std::int32_t queue_idle() { return loads_idle() && !g_resource_queue.pending ? 1 : 0; }

void free_resource(std::int32_t key) {
  // A load that has not started yet is dropped: started later, it would
  // load what no list frees any more.
  drop_pending(key);
  QueuedResource* e = find(g_resource_queue.loaded, key);
  if (!e) return;
  free_by_kind(*e);
  unlink(g_resource_queue.loaded, e);
  delete e;
}

void free_all_resources() {
  while (QueuedResource* e = g_resource_queue.loaded) {
    free_by_kind(*e);
    unlink(g_resource_queue.loaded, e);
    delete e;
  }
}

int pending_resource_count() {
  int n = 0;
  for (QueuedResource* e = g_resource_queue.pending; e; e = e->next) ++n;
  return n;
}

int loaded_resource_count() {
  int n = 0;
  for (QueuedResource* e = g_resource_queue.loaded; e; e = e->next) ++n;
  return n;
}

void register_pack_texture(int text_key, std::uint32_t texture, int) {
  // The registry has one kind of registration; the flag only told the old
  // texture cache how to bind the image.
  TexturePack* pack = find_texture_pack(language_key_file(text_key));
  if (pack) load_pack_texture_by_id(pack, texture, heap_current_area());
}

void register_kept_texture(int text_key, std::uint32_t texture, int flag) {
  register_pack_texture(text_key, texture, flag);
  auto* k = new KeptTexture{text_key, texture, nullptr};
  KeptTexture** tail = &g_resource_queue.kept;
  while (*tail) tail = &(*tail)->next;
  *tail = k;
}

void release_pack_texture(int text_key, std::uint32_t texture) {
  unload_pack_texture_by_id(find_texture_pack(language_key_file(text_key)), texture);
}

void release_kept_textures() {
  while (KeptTexture* k = g_resource_queue.kept) {
    g_resource_queue.kept = k->next;
    release_pack_texture(k->text_key, k->texture);
    delete k;
  }
}

void load_layout_file_here(FileId key) { load_layout_file_default(key); }
void unload_layout_file(FileId key) { free_layout_file(key); }
