// Display request words: the take order, repeated posts and the fade step.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "presentation/hud_requests.h"

namespace {

// Checks which display actions come out when request words are posted and then taken. Tests post
// through the hud_request functions and hand record to take_hud_requests, which calls it with an
// action and its arguments. What record logs in g_taken is then compared with the expected actions
// and values. The words and the log are globals, so SetUp resets both, and a test that takes twice
// clears the log in between to see just the second take.
struct Taken {
  HudAction action;
  int a, b;
};
std::vector<Taken> g_taken;
// Countdown read by record. SetUp does not reset it, so a test that takes fade steps sets it
// first.
int g_fade_steps_to_finish = 0;

// Stands in for the interface. Its return value matters for two actions: a FadeStep answers 1 once
// the countdown reaches zero (from 3 the answers are 0, 0, 1), and SetPair answers 7, a value no
// other action gives, so the test can recognise it as the result of the whole take.
int record(HudAction action, const HudActionArgs& args) {
  g_taken.push_back({action, args.a, args.b});
  if (action == HudAction::FadeStep) return --g_fade_steps_to_finish <= 0 ? 1 : 0;
  if (action == HudAction::SetPair) return 7;
  return 0;
}

std::vector<HudAction> actions() {
  std::vector<HudAction> out;
  for (const Taken& t : g_taken) out.push_back(t.action);
  return out;
}

class HudRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_hud_request();
    g_taken.clear();
  }
};

// Posts to many words at once are taken in the interface's fixed order,
// whatever order they were posted in.
TEST_F(HudRequestTest, WordsAreTakenInOrder) {
  // The posts run roughly from the last word to the first, so an implementation that kept posting
  // order would fail.
  hud_request_pair_kind(1, 0);          // 51
  hud_request_programme_open();         // 35
  hud_request_big_caption_close();      // 38
  hud_request_player_markers(1);        // 34
  hud_request_32();                     // 32
  hud_request_player_caption(9, 1);     // 30, 31
  hud_request_marker_value(12);         // 27
  hud_request_prompt(1);                // 25
  hud_request_ratio(3);                 // 23
  hud_request_value(5);                 // 21
  hud_request_elements(1);              // 20
  hud_request_option_flags(1);          // 19
  hud_request_banner_player(30);        // 13, 14 (outside 0..22)
  hud_request_panel_input(2);           // 15
  hud_request_panel_help(1);            // 16
  replay_panel_open_request();          // 17
  hud_request_mark(1, 1);               // 18
  hud_request_fade_end();               // 12
  hud_request_clear_counter(2);         // 11
  hud_request_flag_first();             // 9
  hud_request_element_b(1);             // 8
  hud_request_element_a(0);             // 7
  hud_request_gauge_flag(1, 1);         // 6
  hud_request_power(1, 64);             // 3-5
  hud_request_pairs(0, nullptr, nullptr, nullptr);  // 41
  hud_request_team_plates(0);           // 2
  hud_request_show(1);                  // 1
  hud_request_busy(1);                  // 0
  EXPECT_EQ(take_hud_requests(record, 1), 7) << "the pair's result is returned";
  using A = HudAction;
  // The take order is not purely numeric: word 41 (PairDisplayOff) comes between words 2 and 3,
  // and the marks of word 18 come before the panel and the banner. Comparing whole vectors also
  // catches a missing, extra or repeated action.
  const std::vector<HudAction> want = {
      A::StartBusyIndicator, A::SetBusyIndicatorLayer, A::SetShown, A::TeamPlatesHide, A::PairDisplayOff,
      A::GaugeSet, A::GaugeSetFlag, A::OptionElementA, A::OptionElementB, A::FlagRequest, A::ClearCounter,
      A::FadeFinish, A::MarkA, A::MarkB, A::PanelCreate, A::PanelShow, A::PanelHelp, A::PanelInput,
      A::BannerShow, A::ApplyOptionFlags, A::ElementsSwitch, A::BannerTwoSet, A::BannerOneReset,
      A::BannerOneSet, A::BannerTwoReset, A::PromptStyle, A::MarkerEnable, A::MarkerSet, A::CaptionShow,
      A::CaptionOptionA, A::CaptionOptionB, A::CaptionSetVisible, A::MarkersSet, A::BigCaptionClose,
      A::ProgrammeOpen, A::SetPair};
  EXPECT_EQ(actions(), want);
  // Values that came with the words.
  const auto value_of = [](HudAction a) {
    for (const Taken& t : g_taken)
      if (t.action == a) return t.a;
    return -1;
  };
  EXPECT_EQ(value_of(A::GaugeSetFlag), 0) << "team 1 with the sides swapped";
  EXPECT_EQ(value_of(A::BannerShow), 255) << "slot outside 0..22";
  EXPECT_EQ(value_of(A::PromptStyle), 0) << "word 26 = 2 maps to style 0";
  EXPECT_EQ(value_of(A::ClearCounter), 2);
  EXPECT_EQ(value_of(A::PanelInput), 2);
  // Everything pending was taken: a second take runs only word 0.
  g_taken.clear();
  hud_request_busy(0);
  EXPECT_EQ(take_hud_requests(record, 0), 0);
  EXPECT_EQ(actions(), std::vector<HudAction>{HudAction::FinishBusyIndicator});
}

TEST_F(HudRequestTest, TwoPostsOfOneWordAreTakenOnceWithTheLastValue) {
  // Both posts go to one word, so the later 0 replaces the earlier 1 and a single action comes
  // out.
  hud_request_show(1);
  hud_request_show(0);
  take_hud_requests(record, 0);
  std::vector<Taken> shown;
  for (const Taken& t : g_taken)
    if (t.action == HudAction::SetShown || t.action == HudAction::ApplyOptions) shown.push_back(t);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].a, 0) << "hidden";

  g_taken.clear();
  // The refresh asks for the options and the later post does not. The request must survive that
  // second post, so a post may replace the value but not drop the options flag.
  hud_request_show_refresh();
  hud_request_show(0);
  take_hud_requests(record, 0);
  const auto a = actions();
  EXPECT_NE(std::find(a.begin(), a.end(), HudAction::ApplyOptions), a.end()) << "one post asked for the options";
}

// The value display and the score banner report a post until the
// interface has taken it.
TEST_F(HudRequestTest, ValueAndScoreBannerPostsWaitUntilTaken) {
  EXPECT_FALSE(hud_value_request_pending());
  EXPECT_FALSE(hud_big_caption_pending());
  post_hud_request_21();
  hud_request_big_caption_open(1);
  EXPECT_TRUE(hud_value_request_pending());
  EXPECT_TRUE(hud_big_caption_pending());
  take_hud_requests(record, 0);
  EXPECT_FALSE(hud_value_request_pending());
  EXPECT_FALSE(hud_big_caption_pending());
}

TEST_F(HudRequestTest, FadeStepRunsOncePerFrameAndReportsCompletion) {
  g_fade_steps_to_finish = 3;
  int frames = 0;
  // The post returns the answer of the step taken before it. With 3 steps, posts one to three
  // return 0 and the fourth returns the finish, which leaves frames at 3. The limit of 10 ends the
  // loop if completion is not reported.
  while (!hud_request_fade_step() && frames < 10) {
    g_taken.clear();
    take_hud_requests(record, 0);
    const auto a = actions();
    EXPECT_EQ(std::count(a.begin(), a.end(), HudAction::FadeStep), 1);
    ++frames;
  }
  EXPECT_EQ(frames, 3);
  g_taken.clear();
  // The fourth fade post from the loop condition is still waiting here. The end request has to
  // override it, so the take yields FadeFinish and no FadeStep.
  hud_request_fade_end();
  take_hud_requests(record, 0);
  const auto a = actions();
  EXPECT_NE(std::find(a.begin(), a.end(), HudAction::FadeFinish), a.end());
  EXPECT_EQ(std::find(a.begin(), a.end(), HudAction::FadeStep), a.end()) << "the end finishes at once";
}

TEST_F(HudRequestTest, ReadFormsAndTheGaugeReset) {
  // 200 is cut to 128, and 128 / 128 reads back as 1.0.
  hud_request_power(0, 200);
  EXPECT_FLOAT_EQ(hud_request_power_fraction(), 1.0f) << "power is capped at 128";
  gauges_reset_request();
  take_hud_requests(record, 0);
  // Word 0 comes first in the take order, so the reset is looked for at index 1.
  EXPECT_EQ(actions()[1], HudAction::GaugesReset);
  EXPECT_EQ(g_hud_request.word[4], 0u) << "the reset clears words 3 to 5";
  // The last two arguments share word 37 as halves. The negative value shows that a half is read
  // back with its sign: -3, not a large positive number.
  hud_request_programme_caption(1, 5, -3, 9);
  int a, b;
  hud_request_halves(37, &a, &b);
  EXPECT_EQ(a, -3);
  EXPECT_EQ(b, 9);
  // Slot 22 is the last figure slot; the range includes it.
  EXPECT_TRUE(hud_is_figure_slot(22));
  EXPECT_FALSE(hud_is_figure_slot(23));
  hud_request_result(1);
  EXPECT_EQ(hud_request_result_busy(), 1);
}

}  // namespace
