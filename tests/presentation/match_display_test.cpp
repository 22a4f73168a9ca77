// The match frame's display requests reach the interface as request words.
#include <gtest/gtest.h>

#include <vector>

#include "match/core/match_output.h"
#include "presentation/hud_requests.h"
#include "presentation/match_display.h"

namespace {

// Checks which request words a match display request leaves for the interface. Each case clears
// the global list, posts one kind and value, then takes the waiting words through a recording
// callback, so the list holds the actions in the order they were taken. The table compares the
// whole action list, and a last step checks the value carried by the stoppage request.
struct Taken {
  HudAction action;
  int a;
};
std::vector<Taken> g_taken;

int record(HudAction action, const HudActionArgs& args) {
  // Word 0 (the busy sign) is read every take; it is not a request.
  if (action == HudAction::FinishBusyIndicator) return 0;
  g_taken.push_back({action, args.a});
  return 0;
}

std::vector<Taken> take_after(int kind, int value) {
  reset_hud_request();
  // The list is global, so without this the actions of one case would show up in the next.
  g_taken.clear();
  request_match_display(kind, value);
  take_hud_requests(record, 0);
  return g_taken;
}

struct Case {
  const char* name;
  int kind, value;
  std::vector<HudAction> actions;
  int value_taken;  // the value the last action carries (-1: none checked)
};

TEST(MatchDisplay, EachRequestOfTheMatchFramePostsItsWords) {
  const std::vector<Case> cases = {
      {"play frame: radar", kDisplayPlayFrameA, 0, {HudAction::FlagRequest}, -1},
      {"play frame: markers", kDisplayPlayFrameB, 0, {HudAction::ElementFlag}, -1},
      {"stored match playback", kDisplayReplayPlayback, 0, {HudAction::FlagRequest, HudAction::ElementFlag}, -1},
      {"frozen match", kDisplayFreeze, 0, {HudAction::FlagRequest, HudAction::ElementFlag}, -1},
      {"first period starts", kDisplayPeriodStart, 0, {HudAction::ClearCounter}, 0},
      {"last timed period starts", kDisplayPeriodStart, 3, {HudAction::ClearCounter}, 3},
      {"the shoot-out has no step timer", kDisplayPeriodStart, 4, {}, -1},
      {"stoppage of three minutes", kDisplayStoppageBoard, 3, {HudAction::BannerOneSet, HudAction::BannerTwoReset}, -1},
      {"unknown kind", 99, 0, {}, -1},
  };
  for (const Case& c : cases) {
    const std::vector<Taken> taken = take_after(c.kind, c.value);
    std::vector<HudAction> actions;
    for (const Taken& t : taken) actions.push_back(t.action);
    EXPECT_EQ(actions, c.actions) << c.name;
    // An unexpected empty list has already failed the comparison above; it is passed over here
    // because back() needs an element.
    if (c.value_taken >= 0 && !taken.empty()) {
      EXPECT_EQ(taken.back().a, c.value_taken) << c.name;
    }
  }
  // The stoppage's minutes travel with the banner request.
  const std::vector<Taken> board = take_after(kDisplayStoppageBoard, 7);
  // Stops the test before front() is called on an empty list.
  ASSERT_FALSE(board.empty());
  EXPECT_EQ(board.front().a, 7);
}

}  // namespace
