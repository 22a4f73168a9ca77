/*
 * Runs cooperative tasks from intrusive linked lists and supplies the list heads they hang on.
 * create_object builds a task outside any list, add_object_to_list appends it, and run_object_list
 * steps the tasks one after another; step_object unlinks and frees those that finish. List heads
 * are slots in heap blocks held by the shared g_list_head_pool, which links its blocks with the
 * same primitives. A node belongs to at most one list, and its list pointer tells whether it is
 * linked.
 */
#include "shell/console/game_objects.h"

#include <cstring>
#include <new>

#include "core/memory_area.h"
#include "ui2d/debug_print.h"

ListHeadPool g_list_head_pool;
ObjectFrameCounter g_object_frames;

// ---- List primitives ----

void init_list_node(ListNode* node, void* owner) {
  // The old links are overwritten without being followed, so a node still in a list must be
  // unlinked first, or its neighbours keep pointing at it.
  if (!node) return;
  node->next = node->previous = nullptr;
  node->list = nullptr;
  node->owner = owner;
}

void* list_node_data(const ListNode* node) { return node ? node->owner : nullptr; }

ListNode* list_node_next(const ListNode* node) { return node && node->list ? node->next : nullptr; }

// For the only node of a list both ends become null, because its neighbours are null. The cleared
// list pointer marks the node as unlinked, so a second call returns null and leaves the count
// alone.
ObjectList* unlink_list_node(ListNode* node) {
  if (!node || !node->list) return nullptr;
  ObjectList* list = node->list;
  if (node->previous) node->previous->next = node->next;
  if (node->next) node->next->previous = node->previous;
  if (list->first == node) list->first = node->next;
  if (list->last == node) list->last = node->previous;
  --list->count;
  node->next = node->previous = nullptr;
  node->list = nullptr;
  return list;
}

void list_append(ObjectList* list, ListNode* node) {
  if (!list || !node) return;
  // Unlinking comes before the count is read: if the node is the only one in this same list, the
  // list is now empty and the first branch must run. Appending A to the list A, B gives B, A.
  unlink_list_node(node);
  if (list->count == 0) {
    list->first = list->last = node;
  } else {
    node->previous = list->last;
    list->last->next = node;
    list->last = node;
  }
  node->list = list;
  ++list->count;
}

void list_prepend(ObjectList* list, ListNode* node) {
  if (!list || !node) return;
  unlink_list_node(node);
  if (list->count == 0) {
    list->first = list->last = node;
  } else {
    node->next = list->first;
    list->first->previous = node;
    list->first = node;
  }
  node->list = list;
  ++list->count;
}

void list_insert_after(ListNode* node, ListNode* new_node) {
  if (!node || !new_node || node == new_node) return;
  // If new_node already follows node, unlinking it changes node->next; reading that earlier would
  // link new_node to itself.
  unlink_list_node(new_node);
  ObjectList* list = node->list;
  if (!list) return;
  new_node->previous = node;
  new_node->next = node->next;
  if (node->next) node->next->previous = new_node;
  node->next = new_node;
  if (list->last == node) list->last = new_node;
  new_node->list = list;
  ++list->count;
}

void list_insert_before(ListNode* node, ListNode* new_node) {
  if (!node || !new_node || node == new_node) return;
  unlink_list_node(new_node);
  ObjectList* list = node->list;
  if (!list) return;
  new_node->next = node;
  new_node->previous = node->previous;
  if (node->previous) node->previous->next = new_node;
  node->previous = new_node;
  if (list->first == node) list->first = new_node;
  new_node->list = list;
  ++list->count;
}

int walk_object_list(ObjectList* list, ListWalkFn fn) {
  if (!fn) return 0;
  // The successor is read before the callback, so a callback may free its own node but not the
  // next one. The count returned includes the node whose callback stopped the walk.
  return walk_object_list_with(list, fn);
}

// ---- List-head pool ----

ObjectList* alloc_list_head() {
  ListHeadPool& pool = g_list_head_pool;
  if (pool.free <= 0) {
    auto* block = static_cast<ListHeadBlock*>(heap_calloc(1, sizeof(ListHeadBlock)));
    if (!block) return nullptr;
    block->free_count = kHeadsPerBlock;
    init_list_node(&block->node, block);
    list_prepend(&pool.blocks, &block->node);
    pool.total += kHeadsPerBlock;
    pool.free += kHeadsPerBlock;
  }
  for (ListNode* n = pool.blocks.first; n; n = n->next) {
    auto* block = static_cast<ListHeadBlock*>(n->owner);
    if (block->free_count == 0) continue;
    for (int i = 0; i < 8; ++i) {
      if (block->bitmap[i] == 0xFF) continue;
      int bit = 0;
      while (block->bitmap[i] & (1u << bit)) ++bit;
      int index = i * 8 + bit;
      // Eight bitmap bytes give 64 bits for 62 heads. With slots 56 to 61 taken the last byte is
      // 0x3F, the next bit gives index 62, and the search leaves this block.
      if (index >= kHeadsPerBlock) break;
      block->bitmap[i] = static_cast<std::uint8_t>(block->bitmap[i] | (1u << bit));
      --block->free_count;
      --pool.free;
      block->heads[index] = ObjectList{};
      return &block->heads[index];
    }
  }
  return nullptr;
}

void free_list_head(ObjectList* head) {
  if (!head) return;
  ListHeadPool& pool = g_list_head_pool;
  for (ListNode* n = pool.blocks.first; n; n = n->next) {
    auto* block = static_cast<ListHeadBlock*>(n->owner);
    if (head < &block->heads[0] || head >= &block->heads[kHeadsPerBlock]) continue;
    int index = static_cast<int>(head - &block->heads[0]);
    std::uint8_t mask = static_cast<std::uint8_t>(1u << (index % 8));
    // Only a set bit changes the counts, so releasing the same head twice in a row does not raise
    // them twice.
    if (block->bitmap[index / 8] & mask) {
      block->bitmap[index / 8] = static_cast<std::uint8_t>(block->bitmap[index / 8] & ~mask);
      ++block->free_count;
      ++pool.free;
    }
    break;
  }
  if (++pool.release_counter % kPoolSweepInterval != 0) return;
  for (ListNode* n = pool.blocks.first; n;) {
    // Read before the block is freed, because the node lives inside it.
    ListNode* next = n->next;
    auto* block = static_cast<ListHeadBlock*>(n->owner);
    if (block->free_count == kHeadsPerBlock) {
      unlink_list_node(n);
      heap_free(block);
      pool.total -= kHeadsPerBlock;
      pool.free -= kHeadsPerBlock;
    }
    n = next;
  }
}

// ---- Objects ----

GameObject* create_object(ObjectInitFn init, ObjectUpdateFn update, ObjectExitFn exit, std::uint32_t work_size,
                          std::uintptr_t argument, const char* /*name*/) {
  void* record = heap_malloc(sizeof(GameObject));
  if (!record) return nullptr;
  void* work = nullptr;
  if (work_size != 0) {
    work = heap_calloc(1, work_size);
    if (!work) {
      heap_free(record);
      return nullptr;
    }
  }
  // Constructed in raw heap memory, so object_free has to call the destructor itself before
  // heap_free.
  auto* object = new (record) GameObject;
  object->init = init;
  object->update = update;
  object->exit = exit;
  object->work = work;
  object->argument = argument;
  init_list_node(&object->node, object);
  return object;
}

GameObject* step_object(GameObject* object) {
  if (!object) return nullptr;
  switch (object->phase) {
    case kPhaseInit:
      // A result other than 1 keeps the phase, and the same callback runs again on the next step.
      // With three callbacks that return 1 at once, the third step frees the object.
      if (!object->init || object->init(object->work, object->argument, object) == 1) object->phase = kPhaseUpdate;
      break;
    case kPhaseUpdate:
      if (!object->update || object->update(object->work) == 1) object->phase = kPhaseExit;
      break;
    case kPhaseExit:
      if (!object->exit || object->exit(object->work) == 1) object->phase = kPhaseFinished;
      break;
    default: ++object->phase; break;
  }
  GameObject* next = nullptr;
  if (ListNode* n = list_node_next(&object->node)) next = static_cast<GameObject*>(n->owner);
  // object_free refuses a listed object, so unlinking comes first. Unlinking also clears the
  // node's links, which is why next is taken above.
  if (object->phase >= kPhaseFinished) {
    unlink_object(object);
    object_free(object);
  }
  return next;
}

void run_object_list(ObjectListHolder* holder) {
  if (!holder || !holder->list || !holder->list->first) return;
  auto* object = static_cast<GameObject*>(holder->list->first->owner);
  while (object) object = step_object(object);
}

ObjectListHolder* create_object_list() {
  auto* holder = static_cast<ObjectListHolder*>(heap_calloc(1, sizeof(ObjectListHolder)));
  if (!holder) return nullptr;
  holder->list = alloc_list_head();
  if (!holder->list) {
    heap_free(holder);
    return nullptr;
  }
  return holder;
}

void add_object_to_list(ObjectListHolder* holder, GameObject* object) {
  if (!holder || !holder->list || !object) return;
  list_append(holder->list, &object->node);
}

void unlink_object(GameObject* object) {
  if (object) unlink_list_node(&object->node);
}

int object_free(GameObject* object) {
  if (!object) return 0;
  if (object->node.list) {
    return_null("a listed object cannot be released; take it out of its list first\n");
    return 0;
  }
  // Only the work block itself is freed; memory it points to has to be released elsewhere, for
  // instance in the exit callback.
  if (object->work) heap_free(object->work);
  object->~GameObject();
  heap_free(object);
  return 1;
}

std::uint32_t object_frame_count() { return g_object_frames.frames; }
void count_object_frame() { ++g_object_frames.frames; }

void reset_game_object_records() {
  g_list_head_pool = ListHeadPool{};
  g_object_frames = ObjectFrameCounter{};
}
