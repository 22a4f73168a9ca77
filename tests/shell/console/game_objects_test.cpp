/*
 * Steps game objects through their life in an object list and checks the list primitives and the
 * pool of list heads underneath. Before each test SetUp builds the memory areas, empties the pool
 * and creates holder_, which already takes one head from it. Objects are then created, added to a
 * list and advanced by run_object_list, one phase step a call. The callbacks are plain functions
 * without access to the fixture, so they report through the shared call_log.
 */
#include <gtest/gtest.h>

#include <vector>

#include "shell/console/game_objects.h"
#include "core/memory_area.h"
#include "ui2d/ui2d.h"

namespace {

std::vector<int>& call_log() {
  static std::vector<int> l;
  return l;
}

class GameObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory_areas();
    switch_current_area(2);
    // The pool is global, so its counts would carry over from the test before. It has to be reset
    // before create_object_list, which draws a head from it.
    g_list_head_pool = ListHeadPool{};
    log().clear();
    holder_ = create_object_list();
    ASSERT_NE(holder_, nullptr);
  }
  static std::vector<int>& log() { return call_log(); }
  ObjectListHolder* holder_ = nullptr;
};

TEST_F(GameObjectTest, ObjectWithoutCallbacksLivesThreeSteps) {
  GameObject* o = create_object(nullptr, nullptr, nullptr, 16, 0, "test");
  ASSERT_NE(o, nullptr);
  add_object_to_list(holder_, o);
  run_object_list(holder_);
  EXPECT_EQ(o->phase, kPhaseUpdate);
  run_object_list(holder_);
  EXPECT_EQ(o->phase, kPhaseExit);
  EXPECT_EQ(holder_->list->count, 1);
  // This run performs the exit phase and unlinks the object, so from here on the checks look at
  // the list and no longer at o.
  run_object_list(holder_);
  EXPECT_EQ(holder_->list->count, 0);
  EXPECT_EQ(holder_->list->first, nullptr);
}

struct Work {
  int tag;
  int updates;
};

int init_tag(void* w, std::uintptr_t argument, GameObject*) {
  static_cast<Work*>(w)->tag = static_cast<int>(argument);
  return 1;
}

int update_until_three(void* w) {
  auto* work = static_cast<Work*>(w);
  call_log().push_back(work->tag);
  // Nonzero ends the update phase. The count goes 1, 2, 3 and the calls return 0, 0, 1, which
  // works only if the work area starts at zero.
  return ++work->updates == 3 ? 1 : 0;
}

TEST_F(GameObjectTest, CallbacksRunOnePerStepAndTheWorkAreaStartsZeroed) {
  GameObject* o = create_object(init_tag, update_until_three, nullptr, sizeof(Work), 7, "counted");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(static_cast<Work*>(o->work)->updates, 0);
  add_object_to_list(holder_, o);
  int steps = 0;
  // The limit of ten steps keeps an object that never finishes from hanging the test.
  while (holder_->list->count > 0 && steps < 10) {
    run_object_list(holder_);
    ++steps;
  }
  // init, three updates, exit.
  EXPECT_EQ(steps, 5);
  EXPECT_EQ(log(), (std::vector<int>{7, 7, 7}));
}

GameObject* g_victim = nullptr;
int update_frees_next(void*) {
  remove_object(g_victim);
  return 0;
}

TEST_F(GameObjectTest, UpdateMayFreeTheFollowingObject) {
  GameObject* a = create_object(nullptr, update_frees_next, nullptr, 0, 0, "a");
  g_victim = create_object(nullptr, nullptr, nullptr, 0, 0, "b");
  GameObject* c = create_object(init_tag, nullptr, nullptr, sizeof(Work), 3, "c");
  add_object_to_list(holder_, a);
  add_object_to_list(holder_, g_victim);
  add_object_to_list(holder_, c);
  run_object_list(holder_);  // all three leave phase 0
  // The update of a returns 0, so a stays in its phase while b disappears. Finding c in the exit
  // phase proves the walk reached it; a next pointer saved before a ran would have led to b.
  run_object_list(holder_);  // a frees b; the walk goes on with c
  EXPECT_EQ(holder_->list->count, 2);
  EXPECT_EQ(c->phase, kPhaseExit);
  EXPECT_EQ(holder_->list->first, &a->node);
  EXPECT_EQ(holder_->list->last, &c->node);
}

TEST_F(GameObjectTest, ListedObjectsAreNotFreedAndAppendMovesBetweenLists) {
  GameObject* o = create_object(nullptr, nullptr, nullptr, 8, 0, "o");
  add_object_to_list(holder_, o);
  EXPECT_EQ(object_free(o), 0);
  EXPECT_EQ(o->node.list, holder_->list);
  ObjectListHolder* other = create_object_list();
  add_object_to_list(other, o);
  EXPECT_EQ(holder_->list->count, 0);
  EXPECT_EQ(other->list->count, 1);
  unlink_object(o);
  EXPECT_EQ(other->list->count, 0);
  EXPECT_EQ(object_free(o), 1);
  EXPECT_EQ(object_free(nullptr), 0);
  EXPECT_EQ(step_object(nullptr), nullptr);
}

TEST_F(GameObjectTest, ListPrimitivesKeepEndsAndCounts) {
  ObjectList list;
  ListNode n[4];
  // Each node carries its own address as data, which lets list_node_data be checked at the end.
  for (ListNode& x : n) init_list_node(&x, &x);
  list_append(&list, &n[1]);
  list_prepend(&list, &n[0]);
  list_insert_after(&n[1], &n[3]);
  list_insert_before(&n[3], &n[2]);
  ASSERT_EQ(list.count, 4);
  std::vector<ListNode*> order;
  walk_object_list_with(&list, [&](ListNode* x) {
    order.push_back(x);
    return 0;
  });
  EXPECT_EQ(order, (std::vector<ListNode*>{&n[0], &n[1], &n[2], &n[3]}));
  EXPECT_EQ(list.last, &n[3]);
  // The walk stops at the first nonzero result and may unlink the node.
  int visited = walk_object_list_with(&list, [&](ListNode* x) {
    // n[0] gives 0 and n[1] gives 1, so the walk ends after two nodes. The stopping node counts as
    // visited and is unlinked too.
    unlink_list_node(x);
    return x == &n[1] ? 1 : 0;
  });
  EXPECT_EQ(visited, 2);
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(list.first, &n[2]);
  EXPECT_EQ(unlink_list_node(&n[0]), nullptr);
  ListNode loose;
  init_list_node(&loose, nullptr);
  list_insert_after(&n[0], &loose);  // reference node not linked
  EXPECT_EQ(loose.list, nullptr);
  EXPECT_EQ(list_node_next(&n[3]), nullptr);
  EXPECT_EQ(list_node_data(&n[2]), &n[2]);
}

TEST_F(GameObjectTest, PoolGrowsByBlocksAndGivesEmptyBlocksBack) {
  // The holder took one head of the first block.
  std::vector<ObjectList*> heads;
  for (int i = 0; i < kHeadsPerBlock - 1; ++i) heads.push_back(alloc_list_head());
  EXPECT_EQ(g_list_head_pool.total, kHeadsPerBlock);
  EXPECT_EQ(g_list_head_pool.free, 0);
  ObjectList* extra = alloc_list_head();  // the 63rd head
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(g_list_head_pool.total, 2 * kHeadsPerBlock);
  EXPECT_EQ(g_list_head_pool.blocks.count, 2);
  for (ObjectList* h : heads) EXPECT_NE(h, extra);
  free_list_head(extra);
  EXPECT_EQ(g_list_head_pool.total, 2 * kHeadsPerBlock);  // not before the 32nd release
  // With the release of extra this makes 32 releases, which triggers the sweep. By then 61 + 1 +
  // 31 = 93 heads are free; the empty second block takes 62 of them away and 31 remain.
  for (int i = 0; i < kPoolSweepInterval - 1; ++i) free_list_head(heads[static_cast<std::size_t>(i)]);
  EXPECT_EQ(g_list_head_pool.total, kHeadsPerBlock);
  EXPECT_EQ(g_list_head_pool.free, kPoolSweepInterval - 1);
  // A freed head is handed out again, zeroed.
  ObjectList* again = alloc_list_head();
  EXPECT_EQ(again->count, 0);
}

}  // namespace
