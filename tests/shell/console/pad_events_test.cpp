/*
 * Feeds made-up pad states to the pad event system and checks which handlers are called, in what
 * order, and how suspending, resuming and removing affect them. A test registers handlers, then
 * frame writes the sets of one controller into g_pad_library and runs a single pad_event_update.
 * The handlers are plain functions, so the log of calls and the result they return live in
 * function statics, which SetUp clears.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/console/pad_events.h"
#include "shell/console/pad_library.h"
#include "core/memory_area.h"

namespace {

struct Call {
  int id;
  int controller, button, kind;
  bool operator==(const Call&) const = default;
};

std::vector<Call>& calls() {
  static std::vector<Call> c;
  return c;
}
// Hands out a reference so that tests can assign to it. The value applies to every later call of
// record until it is changed, not just to one.
int& result_for_next() {
  static int r = 0;
  return r;
}

int record(int controller, int button, int kind, int id) {
  calls().push_back({id, controller, button, kind});
  return result_for_next();
}

class PadEventTest : public ::testing::Test {
 protected:
  // The memory areas and the list head pool come first because the event system is built on top of
  // them. The work pointer is checked at the end since pad_event_update is given it in each frame.
  void SetUp() override {
    init_memory_areas();
    switch_current_area(2);
    g_list_head_pool = ListHeadPool{};
    g_pad_events = PadEventSystem{};
    g_pad_library = PadLibrary{};
    calls().clear();
    result_for_next() = 0;
    init_pad_event_handlers();
    mnPadEvInit();
    ASSERT_NE(g_pad_events.work, nullptr);
  }
  // One frame with the given sets on controller c.
  void frame(int c, std::uint32_t pressed, std::uint32_t held = 0, std::uint32_t repeat = 0,
             std::uint32_t released = 0) {
    // All controllers are cleared so nothing remains from the frame before. The pressed set is
    // taken as given, so passing the same button twice counts as two separate presses.
    for (PadState& s : g_pad_library.states) s = PadState{};
    PadState& s = g_pad_library.states[c];
    s.pressed = pressed;
    s.held = held;
    s.repeat = repeat;
    s.released = released;
    pad_event_update(g_pad_events.work);
  }
  std::vector<int> ids() const {
    std::vector<int> out;
    for (const Call& c : calls()) out.push_back(c.id);
    return out;
  }
};

// A dispatcher receives one flat index, laid out as controller * kEventsPerController + kind *
// kEventButtonsPerKind + button. The divisions and remainders here undo that, so the log has the
// same form as the one record writes.
int dispatch_result(int index, std::uintptr_t result, int id) {
  calls().push_back({id, index / kEventsPerController, index % kEventButtonsPerKind,
                     (index % kEventsPerController) / kEventButtonsPerKind});
  return static_cast<int>(result);
}

TEST_F(PadEventTest, NewestHandlerFirstAndResultCodes) {
  // The newer handler returns the case's result, the older one 0. 'N' and
  // 'O' name the handlers called in the first and the second frame.
  struct Case {
    int result;
    const char* first;
    const char* second;
  };
  // 0 passes the event on to the older handler and 1 stops it. 2 passes it on and 3 stops it, and
  // both also remove the handler that returned them, so only the older one answers in the second
  // frame. 7 acts like 1 and keeps its handler, which shows the codes are compared as values and
  // not as bits.
  const Case cases[] = {{0, "NO", "NO"}, {1, "N", "N"}, {2, "NO", "O"}, {3, "N", "O"}, {7, "N", "N"}};
  for (const Case& c : cases) {
    // Frees every record, so handlers kept from the case before cannot answer in this one.
    for (int id = 1; id <= kPadEventCount; ++id) remove_pad_event_handler(id);
    int older = add_pad_event_dispatcher(0, kEventFaceBottom, kEventPressed, dispatch_result, 0);
    int newer = add_pad_event_dispatcher(0, kEventFaceBottom, kEventPressed, dispatch_result,
                                         static_cast<std::uintptr_t>(c.result));
    ASSERT_GT(older, 0);
    ASSERT_GT(newer, 0);
    auto names = [&] {
      std::string out;
      for (const Call& call : calls()) out += call.id == newer ? 'N' : call.id == older ? 'O' : '?';
      // Reading the names also empties the log, so the second frame of a case is judged alone.
      calls().clear();
      return out;
    };
    calls().clear();
    frame(0, PAD_FACE_BOTTOM);
    EXPECT_EQ(names(), c.first) << c.result;
    frame(0, PAD_FACE_BOTTOM);
    EXPECT_EQ(names(), c.second) << c.result;
  }
  // The plain handler form receives controller, event button, kind and id.
  calls().clear();
  int id = add_pad_event_handler(3, kEventR2, kEventReleased, record);
  frame(3, 0, 0, 0, PAD_R2);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0], (Call{id, 3, kEventR2, kEventReleased}));
}

TEST_F(PadEventTest, EventButtonsFromPadSets) {
  struct Case {
    std::uint32_t pressed;
    std::vector<int> buttons;
  };
  // Of two face buttons only one is reported, here the top one. Two neighbouring directions become
  // one diagonal event, opposite ones cancel out, and L3 and R3 have no event. With up, down and
  // L1 pressed, only L1 is left.
  const Case cases[] = {{PAD_FACE_TOP | PAD_FACE_BOTTOM, {kEventFaceTop}},
                        {PAD_START, {kEventStart}},
                        {PAD_L3 | PAD_R3, {}},
                        {PAD_UP | PAD_RIGHT, {kEventUpRight}},
                        {PAD_DOWN | PAD_LEFT | PAD_SELECT, {kEventSelect, kEventDownLeft}},
                        {PAD_LEFT | PAD_FACE_LEFT, {kEventLeft, kEventFaceLeft}},
                        {PAD_UP | PAD_DOWN | PAD_L1, {kEventL1}},
                        {PAD_LEFT | PAD_RIGHT, {}}};
  // Every event button gets a handler, so an unwanted extra event shows up in the log as well as a
  // missing one.
  for (int b = 0; b < kEventButtonsPerKind; ++b) add_pad_event_handler(2, b, kEventPressed, record);
  for (const Case& c : cases) {
    calls().clear();
    frame(2, c.pressed);
    std::vector<int> got;
    for (const Call& call : calls()) {
      EXPECT_EQ(call.controller, 2);
      got.push_back(call.button);
    }
    EXPECT_EQ(got, c.buttons) << std::hex << c.pressed;
  }
}

TEST_F(PadEventTest, RepeatDropsDirectionsWhileAnotherButtonIsPressed) {
  add_pad_event_handler(0, kEventRight, kEventRepeat, record);
  add_pad_event_handler(0, kEventFaceBottom, kEventRepeat, record);
  // Both buttons repeat here, but the bottom face button is also newly pressed, so the repeat of
  // right is dropped. In the second frame nothing is newly pressed and right repeats again.
  frame(0, PAD_FACE_BOTTOM, PAD_RIGHT | PAD_FACE_BOTTOM, PAD_RIGHT | PAD_FACE_BOTTOM);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].button, kEventFaceBottom);
  calls().clear();
  frame(0, 0, PAD_RIGHT, PAD_RIGHT);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].button, kEventRight);
}

TEST_F(PadEventTest, LeftStickGivesDirectionsAndRightStickOnlyWhenEnabled) {
  add_pad_event_handler(1, kEventUp, kEventPressed, record);
  add_pad_event_handler(1, kEventLeft, kEventPressed, record);
  for (PadState& s : g_pad_library.states) s = PadState{};
  // Stick directions arrive as bits of input_pressed, not in the pressed set, which stays empty
  // here.
  g_pad_library.states[1].input_pressed = 1u << kLeftStickUp;
  pad_event_update(g_pad_events.work);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].button, kEventUp);
  calls().clear();
  g_pad_library.states[1].input_pressed = 1u << kRightStickLeft;
  pad_event_update(g_pad_events.work);
  EXPECT_TRUE(calls().empty());
  enable_right_stick_events();
  // The state has not changed since the run before, so the call that now arrives is due to the
  // switch alone.
  pad_event_update(g_pad_events.work);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].button, kEventLeft);
  disable_right_stick_events();
}

TEST_F(PadEventTest, SuspendIsImmediateAndResumeWaitsForTheNextRun) {
  int below = add_pad_event_handler(0, kEventFaceBottom, kEventPressed, record);
  // Suspending affects only handlers registered by now. The one added next belongs to the upper
  // screen and stays active.
  suspend_pad_events();
  int above = add_pad_event_handler(0, kEventFaceBottom, kEventPressed, record);
  result_for_next() = 3;  // the upper screen closes on this press...
  frame(0, PAD_FACE_BOTTOM);
  resume_pad_events();  // ...and resumes the one below in the same frame
  EXPECT_EQ(ids(), (std::vector<int>{above}));
  calls().clear();
  // With 1 the handler stays registered; the 3 used above would have removed it after its first
  // call.
  result_for_next() = 1;
  frame(0, PAD_FACE_BOTTOM);
  EXPECT_EQ(ids(), (std::vector<int>{below}));
  // Twice suspended needs two resumes; a resume without a suspension keeps
  // the count at 0.
  suspend_pad_events();
  suspend_pad_events();
  resume_pad_events();
  calls().clear();
  frame(0, PAD_FACE_BOTTOM);
  EXPECT_TRUE(calls().empty());
  // One suspension is still open, so the second of these resumes is surplus. The empty frame then
  // applies what is pending.
  resume_pad_events();
  resume_pad_events();
  frame(0, 0);
  frame(0, PAD_FACE_BOTTOM);
  EXPECT_EQ(ids(), (std::vector<int>{below}));
  suspend_pad_events();
  calls().clear();
  frame(0, PAD_FACE_BOTTOM);
  EXPECT_TRUE(calls().empty()) << "extra resumes must not bank against a later suspension";
}

TEST_F(PadEventTest, ManyResumesBeforeARunAreNeverLost) {
  int a = add_pad_event_handler(0, kEventFaceTop, kEventPressed, record);
  // More resumes than the pending list can hold, with nothing suspended. The suspend and resume
  // that follow must still take effect with the list at its limit, or a and b would stay silent.
  for (int i = 0; i < kPadEventCount + 10; ++i) resume_pad_events();
  int b = add_pad_event_handler(1, kEventFaceTop, kEventPressed, record);
  suspend_pad_events();
  resume_pad_events();
  EXPECT_LE(g_pad_events.resume_count, kPadEventCount);
  frame(0, 0);
  frame(1, PAD_FACE_TOP);
  EXPECT_EQ(ids(), (std::vector<int>{b}));
  calls().clear();
  frame(0, PAD_FACE_TOP);
  EXPECT_EQ(ids(), (std::vector<int>{a}));
}

TEST_F(PadEventTest, AllRecordsInUse) {
  // Registrations are spread over the eight controllers, which shows that the records come from
  // one common supply. Once it is used up, registering gives -1.
  for (int i = 0; i < kPadEventCount; ++i)
    ASSERT_GT(add_pad_event_handler(i % 8, kEventFaceTop, kEventPressed, record), 0);
  EXPECT_EQ(add_pad_event_handler(0, kEventFaceTop, kEventPressed, record), -1);
}

TEST_F(PadEventTest, RemovalCancelsPendingResumesAndBadArgumentsAreRefused) {
  // Each call breaks one rule: a null handler, then controller 8, button 20 and kind 4, each one
  // past its highest valid value.
  EXPECT_EQ(add_pad_event_handler(0, 0, 0, nullptr), -1);
  EXPECT_EQ(add_pad_event_handler(8, 0, 0, record), -1);
  EXPECT_EQ(add_pad_event_handler(0, 20, 0, record), -1);
  EXPECT_EQ(add_pad_event_handler(0, 0, 4, record), -1);
  int a = add_pad_event_handler(0, kEventStart, kEventPressed, record);
  int b = add_pad_event_handler(0, kEventStart, kEventReleased, record);
  suspend_pad_events();
  resume_pad_events();
  // Both handlers have a resume pending, and removing a drops its entry, so the count goes from 2
  // to 1. Removing a again, or ids 0 and 641, which name no record, changes nothing.
  remove_pad_event_handler(a);
  remove_pad_event_handler(a);  // already free
  remove_pad_event_handler(0);
  remove_pad_event_handler(641);
  EXPECT_EQ(g_pad_events.resume_count, 1);
  // Re-registered, the record starts unsuspended.
  int again = add_pad_event_handler(0, kEventStart, kEventPressed, record);
  // The freed record is the next one handed out, so the same id returns. Without a fresh suspend
  // count it would miss the press below.
  EXPECT_EQ(again, a);
  frame(0, PAD_START, 0, 0, PAD_START);
  EXPECT_EQ(ids(), (std::vector<int>{again, b}));
  // Handlers not left suspended are removed in bulk.
  suspend_pad_events();
  // Both handlers are suspended at this point, so the bulk removal passes over them and they
  // answer again after the resume. The second bulk removal finds them active and takes them out.
  remove_active_pad_event_handlers();
  calls().clear();
  resume_pad_events();
  frame(0, 0);
  frame(0, PAD_START, 0, 0, PAD_START);
  EXPECT_EQ(ids(), (std::vector<int>{again, b}));
  remove_active_pad_event_handlers();
  calls().clear();
  frame(0, PAD_START, 0, 0, PAD_START);
  EXPECT_TRUE(calls().empty());
}

}  // namespace
