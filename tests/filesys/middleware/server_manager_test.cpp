/*
 * Checks the table of server callbacks, kept by type and slot, along with the lock callbacks,
 * error reporting and the test-and-set word. The manager's state is global, so the fixture resets
 * it around each test and collects reported texts in g_texts.
 */
#include "filesys/middleware/server_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filesys/middleware/thread_manager.h"

namespace {

// Global because the error callback is a lambda without captures.
std::vector<std::string> g_texts;

class ServerManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_server_manager();
    SVM_Init();
    g_texts.clear();
    SVM_SetCbErr([](void*, const char* text) { g_texts.emplace_back(text); }, nullptr);
  }
  void TearDown() override { reset_server_manager(); }
};

int returns_one(void*) { return 1; }
int returns_two(void*) { return 2; }

TEST_F(ServerManagerTest, SeventhServerOfATypeIsRefused) {
  // Slots are handed out from 0 upwards and the index is returned.
  for (int i = 0; i < kServerSlots; ++i) EXPECT_EQ(SVM_SetCbSvr(3, returns_one, nullptr, nullptr), i);
  EXPECT_EQ(SVM_SetCbSvr(3, returns_one, nullptr, nullptr), -1);
  EXPECT_EQ(g_texts, std::vector<std::string>{"1051001:SVM_SetCbSvr:too many server function"});
  EXPECT_STREQ(g_server_manager.slots[3][0].name, "Unknown");
}

TEST_F(ServerManagerTest, OverwritingAnOccupiedSlotIsReportedAndServersAreOrred) {
  SVM_SetCbSvrId(1, 2, returns_one, nullptr, "a");
  SVM_SetCbSvrId(1, 2, returns_two, nullptr, "b");
  SVM_SetCbSvrId(1, 4, returns_one, nullptr, "c");
  EXPECT_EQ(g_texts, std::vector<std::string>{"2100801:SVM_SetCbSvrId:over write callback function."});
  // Slot 2 now holds returns_two and slot 4 returns_one, so the results combine to 2 | 1 = 3; with
  // slot 2 deleted, 1 is left.
  EXPECT_EQ(svm_exec_servers(1), 3);
  EXPECT_EQ(g_server_manager.run_count[1], 1u);
  SVM_DelCbSvr(1, 2);
  EXPECT_EQ(svm_exec_servers(1), 1);
}

TEST_F(ServerManagerTest, UnlockWithAnotherTypeReportsBothTypes) {
  int depth = 0;
  SVM_SetCbLock([](void* d) { ++*static_cast<int*>(d); }, &depth);
  SVM_SetCbUnlock([](void* d) { --*static_cast<int*>(d); }, &depth);
  svm_lock(1);
  svm_lock(1);
  svm_unlock(1);
  svm_unlock(2);
  // The depth went 1, 2, 1, 0: the unlock with the wrong type is reported but still calls the
  // unlock callback.
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(g_texts,
            std::vector<std::string>{"2103102:SVM:svm_unlock:lock type miss match.(type org=1, type now=2)"});
}

TEST_F(ServerManagerTest, ErrorTextsAreCutTo127Characters) {
  std::string longer(200, 'x');
  svm_error(longer.c_str());
  ASSERT_EQ(g_texts.size(), 1u);
  EXPECT_EQ(g_texts[0], std::string(127, 'x'));
}

TEST_F(ServerManagerTest, TestAndSetTakesAFreeWordOnce) {
  GuardWord word{0};
  EXPECT_EQ(svm_test_and_set(&word), 1);
  EXPECT_EQ(svm_test_and_set(&word), 0);
  svm_release(&word);
  EXPECT_EQ(svm_test_and_set(&word), 1);
}

}  // namespace
