/*
 * Checks the task list's ordering, priority clamping, pool limit, removal and one-walk skipping.
 * The list is one global ring of nodes around a sentinel, so the fixture rebuilds it before each
 * test. Tasks are small callbacks that append their number to a shared log, and comparing that log
 * after a walk shows which ran and in what order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "shell/task_list.h"

namespace {

std::vector<int> g_calls;

// Each N gives a separate function, so remove_task can tell the callbacks apart by pointer.
template <int N>
void record() {
  g_calls.push_back(N);
}

class TaskListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_task_list = TaskList{};
    // An empty ring is a sentinel linked to itself; priorities() then stops at once.
    g_task_list.sentinel.next = g_task_list.sentinel.previous = &g_task_list.sentinel;
    g_calls.clear();
  }

  std::vector<int> priorities() const {
    std::vector<int> out;
    for (const TaskNode* n = g_task_list.sentinel.next; n != &g_task_list.sentinel; n = n->next)
      out.push_back(n->priority);
    return out;
  }
};

TEST_F(TaskListTest, BuiltTableRunsInPriorityOrderWithTheDirectEntriesFirstAndLast) {
  build_task_list();
  EXPECT_EQ(g_task_list.count, 31u);
  std::vector<int> p = priorities();
  ASSERT_EQ(p.size(), 31u);
  // 0 and 55 lie outside the 3 to 44 range that add_task_with_flags clamps to.
  EXPECT_EQ(p.front(), 0);
  EXPECT_EQ(p.back(), 55);
  for (size_t i = 1; i < p.size(); ++i) EXPECT_LE(p[i - 1], p[i]);
}

TEST_F(TaskListTest, EqualPrioritiesRunInInsertionOrder) {
  add_task(record<1>, 10);
  add_task(record<2>, 5);
  add_task(record<3>, 10);
  add_task(record<4>, 5);
  run_task_list();
  EXPECT_EQ(g_calls, (std::vector<int>{2, 4, 1, 3}));
}

TEST_F(TaskListTest, AddTaskClampsPriorityTo3Through44) {
  struct Case {
    int requested;
    int stored;
  };
  const Case cases[] = {{0, 3}, {1, 3}, {3, 3}, {20, 20}, {44, 44}, {50, 44}, {255, 44}};
  for (const Case& c : cases) {
    // Empties the list so that no node from the previous case remains.
    SetUp();
    TaskNode* node = add_task_with_flags(record<1>, c.requested, 0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->priority, c.stored) << "requested " << c.requested;
  }
}

TEST_F(TaskListTest, NullCallbackAndFullPoolAddNothing) {
  EXPECT_EQ(add_task(nullptr, 10), nullptr);
  for (int i = 0; i < kTaskPoolSize; ++i) ASSERT_NE(add_task(record<1>, 10), nullptr);
  EXPECT_EQ(add_task(record<2>, 10), nullptr);
  EXPECT_EQ(g_task_list.count, static_cast<unsigned>(kTaskPoolSize));
}

TEST_F(TaskListTest, RemoveTaskTakesOnlyTheEarlierNodeAndFreesIt) {
  add_task(record<1>, 20);
  add_task(record<2>, 10);
  add_task(record<1>, 5);
  // The walk order is 1 at 5, 2 at 10, 1 at 20. The node at 5 goes although it was added last,
  // leaving 2, 1.
  remove_task(record<1>);
  run_task_list();
  EXPECT_EQ(g_calls, (std::vector<int>{2, 1}));
  EXPECT_EQ(g_task_list.count, 2u);
  remove_task(record<3>);
  remove_task(nullptr);
  EXPECT_EQ(g_task_list.count, 2u);
  // The freed node is taken again.
  for (int i = 0; i < kTaskPoolSize - 2; ++i) ASSERT_NE(add_task(record<3>, 30), nullptr);
}

TEST_F(TaskListTest, SkipRequestRunsOnlyUnskippableTasksForOneWalk) {
  add_task_with_flags(record<1>, 7, 0);
  add_task_with_flags(record<2>, 8, kTaskSkippable);
  add_task_with_flags(record<3>, 9, 0);
  request_task_skip();
  run_task_list();
  EXPECT_EQ(g_calls, (std::vector<int>{1, 3}));
  g_calls.clear();
  // The first walk used up the request, so task 2 runs again.
  run_task_list();
  EXPECT_EQ(g_calls, (std::vector<int>{1, 2, 3}));
}

}  // namespace
