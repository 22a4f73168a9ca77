// Game objects and object lists.
//
// Cooperative activities of the game (screens, menus, widgets, the pad-event
// dispatcher) are GameObjects: an init, an update and an exit callback with
// a zero-filled work area. Each step of an object makes at most one callback
// and moves it through the phases init -> update -> exit when the callback
// returns 1 (a missing callback counts as 1); the step that reaches the
// finished phase unlinks and frees the object. Running a list steps the
// first object and continues with the successor each step returns, taken
// after the callback, so an object may free the object after it and objects
// appended during the walk still run in the same walk.
//
// The list is intrusive: a ListNode sits inside the record it links and
// knows its owner and its list. List heads come from a pool of 62-head blocks
// allocated from the memory-area heap; fully free blocks are given back on
// every 32nd release.
#pragma once

#include <cstdint>

struct ObjectList;

struct ListNode {
  ListNode* next = nullptr;
  ListNode* previous = nullptr;
  void* owner = nullptr;
  ObjectList* list = nullptr;
};

struct ObjectList {
  std::int32_t count = 0;
  ListNode* first = nullptr;
  ListNode* last = nullptr;
};

struct GameObject;
using ObjectInitFn = int (*)(void* work, std::uintptr_t argument, GameObject* object);
using ObjectUpdateFn = int (*)(void* work);
using ObjectExitFn = int (*)(void* work);

enum ObjectPhase : std::int16_t { kPhaseInit = 0, kPhaseUpdate = 1, kPhaseExit = 2, kPhaseFinished = 3 };

struct GameObject {
  std::int16_t phase = kPhaseInit;
  std::int16_t second_word = 0;
  ObjectInitFn init = nullptr;
  ObjectUpdateFn update = nullptr;
  ObjectExitFn exit = nullptr;
  void* work = nullptr;
  std::uintptr_t argument = 0;
  ListNode node;
};

// A list holder: the one-pointer record create_object_list hands out.
struct ObjectListHolder {
  ObjectList* list = nullptr;
};

constexpr int kHeadsPerBlock = 62;
constexpr int kPoolSweepInterval = 32;

struct ListHeadBlock {
  ObjectList heads[kHeadsPerBlock];
  std::uint8_t bitmap[8];
  std::uint8_t free_count;
  ListNode node;
};

// Lifetime: the whole process (reset by tests after freeing its blocks).
struct ListHeadPool {
  std::int32_t total = 0;
  std::int32_t free = 0;
  std::uint32_t release_counter = 0;
  ObjectList blocks;
};

// Lifetime: the whole process.
struct ObjectFrameCounter {
  std::uint32_t frames = 0;
};

extern ListHeadPool g_list_head_pool;
extern ObjectFrameCounter g_object_frames;

GameObject* create_object(ObjectInitFn init, ObjectUpdateFn update, ObjectExitFn exit, std::uint32_t work_size,
                          std::uintptr_t argument, const char* name);
GameObject* step_object(GameObject* object);
void run_object_list(ObjectListHolder* holder);
ObjectListHolder* create_object_list();
void add_object_to_list(ObjectListHolder* holder, GameObject* object);
void unlink_object(GameObject* object);
int object_free(GameObject* object);
std::uint32_t object_frame_count();
void count_object_frame();

void init_list_node(ListNode* node, void* owner);
void* list_node_data(const ListNode* node);
ListNode* list_node_next(const ListNode* node);
ObjectList* unlink_list_node(ListNode* node);
void list_append(ObjectList* list, ListNode* node);
void list_prepend(ObjectList* list, ListNode* node);
void list_insert_after(ListNode* node, ListNode* new_node);
void list_insert_before(ListNode* node, ListNode* new_node);
using ListWalkFn = int (*)(ListNode* node);
int walk_object_list(ObjectList* list, ListWalkFn fn);
// The same walk with a callable.
template <typename Fn>
int walk_object_list_with(ObjectList* list, Fn&& fn) {
  if (!list) return 0;
  int visited = 0;
  ListNode* node = list->first;
  while (node) {
    ListNode* successor = node->next;
    ++visited;
    if (fn(node) != 0) break;
    node = successor;
  }
  return visited;
}

ObjectList* alloc_list_head();
void free_list_head(ObjectList* head);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_game_object_records();
