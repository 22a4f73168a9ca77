/*
 * Checks the save command, which examines memory cards in small steps spread over frames. The step
 * interpreter and the classification of card results are tested alone with tables of cases. The
 * complete cycle then runs through save_command_frame, which takes the request list, runs a script
 * until it ends and publishes a result with a done flag, a count and a pointer. All of this state
 * sits in one global, which is reset around each test.
 */
#include "shell/console/save_command.h"

#include <gtest/gtest.h>

#include "shell/console/memory_card.h"

namespace {

class SaveCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_save_command(); }
  void TearDown() override { reset_save_command(); }
  static CardRequest request(int port, int slot, int state = 0) {
    CardRequest r;
    r.port = static_cast<std::int16_t>(port);
    r.slot = static_cast<std::int16_t>(slot);
    r.state = static_cast<std::int8_t>(state);
    return r;
  }
};

// Without requests the cycle must stay on step 0 and start no script, however many frames pass.
TEST_F(SaveCommandTest, EmptyRequestListDoesNothing) {
  for (int i = 0; i < 5; ++i) EXPECT_EQ(save_command_frame(), 0);
  EXPECT_EQ(g_save_command.step, 0);
  EXPECT_EQ(g_save_command.script.function, nullptr);
}

// Scripted step tables: each entry returns its own result once.
int g_calls[8];
int g_results[8];
int step_n(int n) {
  ++g_calls[n];
  return g_results[n];
}
int s0(SaveCommandScript*) { return step_n(0); }
int s1(SaveCommandScript*) { return step_n(1); }
int s2(SaveCommandScript*) { return step_n(2); }
int s3(SaveCommandScript*) { return step_n(3); }

TEST_F(SaveCommandTest, InterpreterFollowsTheResultRules) {
  const SaveStep table[] = {s0, s1, s2, s3};
  struct Case {
    int results[4];
    int start;
    int run_result;
    int end_step;
    int calls[4];
  };
  // A result of 0 waits on the same step, -127 moves on for the next frame, -126 moves on within
  // this frame and -128 ends the script. Other values are relative jumps taken at once: 2 from
  // step 0 lands on step 2, and -2 from step 3 lands on step 1, which then waits.
  const Case cases[] = {
      {{0, 0, 0, 0}, 0, 0, 0, {1, 0, 0, 0}},                 // wait stays
      {{-127, 0, 0, 0}, 0, 0, 1, {1, 0, 0, 0}},              // next step, next frame
      {{-126, -126, 0, 0}, 0, 0, 2, {1, 1, 1, 0}},           // next now
      {{2, 0, -128, 0}, 0, -128, 2, {1, 0, 1, 0}},           // jump then end
      {{0, 0, 0, -2}, 3, 0, 1, {0, 1, 0, 1}},                // negative jump
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 4; ++i) {
      g_results[i] = c.results[i];
      g_calls[i] = 0;
    }
    SaveCommandScript s;
    s.step = c.start;
    EXPECT_EQ(run_script(table, 4, &s), c.run_result);
    EXPECT_EQ(s.step, c.end_step);
    // One call counts as one frame, even when it runs several steps.
    EXPECT_EQ(s.frames_spent, 1u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g_calls[i], c.calls[i]) << i;
  }
  // A jump out of the table ends the script instead of running past it.
  g_results[0] = 9;
  // A result of 9 from step 0 points beyond the four entries, so the range must be checked before
  // the next function is fetched.
  SaveCommandScript s;
  EXPECT_EQ(run_script(table, 4, &s), kStepEnd);
}

TEST_F(SaveCommandTest, ClassifyCardResult) {
  struct Case {
    int result;
    int type, state;
    int new_state;
    std::uint32_t flags;
  };
  // Flag 2 marks a change into state 1 or 2, and flag 1 comes with the error state -1. A good
  // answer after an error leads to state 1 first, not straight to 0, while from state 1 it leads
  // to 0 if a card type is known. Repeating -2 in state 2 raises no flag again.
  const Case cases[] = {
      {-2, 2, 0, 2, 2u}, {-1, 2, 0, 1, 2u}, {0, 2, 1, 0, 0u}, {0, 0, 1, 1, 0u},
      {0, 2, -1, 1, 2u}, {-2, 2, 2, 2, 0u}, {-4, 2, 0, -1, 1u},
  };
  for (const Case& c : cases) {
    CardRequest r = request(0, 0, c.state);
    r.card_type = static_cast<std::int16_t>(c.type);
    classify_card_result(c.result, &r);
    EXPECT_EQ(r.state, c.new_state) << c.result << " " << c.state;
    EXPECT_EQ(r.flags, c.flags) << c.result << " " << c.state;
  }
}

TEST_F(SaveCommandTest, CardCheckRunsOverFramesAndReports) {
  g_save_command.requests = {request(0, 0, -1), request(1, 0, 0), request(-1, 0, 0)};
  int frames = 0;
  // The limit of 40 frames turns a script that hangs into a failed check instead of an endless
  // loop.
  while (!g_save_command.result.done && frames < 40) {
    save_command_frame();
    ++frames;
  }
  ASSERT_EQ(g_save_command.result.done, 1u);
  EXPECT_GT(frames, 3);  // one frame per card command at least
  EXPECT_EQ(g_save_command.result.count, 3);
  // An unfiltered check points at the start of the request list, so the results follow the order
  // of the requests.
  const CardRequest* r = g_save_command.result.pointer;
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r[0].state, 1);  // error state cleared by a good answer
  EXPECT_EQ(r[0].card_type, 2);
  EXPECT_EQ(r[0].free_space, 16000);
  EXPECT_EQ(r[1].state, 0);
  EXPECT_EQ(r[2].state, -1);  // port -1 is not a card
  EXPECT_EQ(r[2].card_type, 0);
  EXPECT_EQ(r[2].flags & 1u, 1u);
  EXPECT_EQ(g_save_command.script.function, nullptr);
  // Repeat mode 0: the cycle now stays on its last step.
  for (int i = 0; i < 3; ++i) save_command_frame();
  EXPECT_EQ(g_save_command.step, 3);
  // The key holds the port in the low half and the slot in the high half, so 0x00010000 means port
  // 0, slot 1, which was not requested.
  EXPECT_EQ(find_card_request(0x00000001), &g_save_command.requests[1]);
  EXPECT_EQ(find_card_request(0x00010000), nullptr);
  EXPECT_EQ(find_card_request(-1), nullptr);
}

TEST_F(SaveCommandTest, FilteredCheckReportsTheOneMatchingRequest) {
  g_save_command.requests = {request(0, 0), request(1, 2), request(0, 3)};
  g_save_command.port_filter = 1;
  g_save_command.slot_filter = 2;
  g_save_command.result.repeat_mode = 1;
  for (int i = 0; i < 10 && !g_save_command.result.done; ++i) save_command_frame();
  ASSERT_EQ(g_save_command.result.done, 1u);
  EXPECT_EQ(g_save_command.result.count, 1);
  // With a filter set, the pointer leads to the matching request itself, not to the start of the
  // list.
  EXPECT_EQ(g_save_command.result.pointer, &g_save_command.requests[1]);
  EXPECT_EQ(g_save_command.requests[1].card_type, 2);
  EXPECT_EQ(g_save_command.requests[0].card_type, 0);  // not asked
  // Repeat mode 1 starts another check.
  save_command_frame();
  // The first frame after a finished check clears the done flag and starts a new script; the
  // second one completes it. A caller must therefore read the result before the next frame.
  EXPECT_NE(g_save_command.script.function, nullptr);
  EXPECT_EQ(g_save_command.result.done, 0u);
  save_command_frame();
  EXPECT_EQ(g_save_command.result.done, 1u);
}

}  // namespace
