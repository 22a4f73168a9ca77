// The option pop-up: an empty description, back to the initial option,
// disabled options and the validation's answers.
#include <gtest/gtest.h>

#include "frontend/team_settings/option_popup.h"
#include "ui2d/ui_node.h"

namespace {

// Runs the option pop-up through stub callbacks instead of real settings. Opening the list calls
// fill, which describes the options, and confirming an enabled option asks validate, whose answer
// the tests choose through g_validation. Buttons go into the second argument of option_list_input
// and directions into the third.
constexpr std::uint32_t kBack = 0x1000, kConfirm = 0x4000, kDown = 0x40;

const char* g_texts[3] = {"One", "Two", "Three"};
int g_validation = 1;

void fill_three(void*, int, OptionDescription& d) {
  d.width = 80;
  // The values are 0, 10 and 20, so current = 10 makes option 1 the initial one.
  for (int i = 0; i < 3; ++i) d.texts[i] = g_texts[i], d.values[i] = 10 * i;
  d.has_values = 1;
  d.current = 10;
  d.has_enabled_flags = 1;
  // Option 2 gets no enabled flag, which makes it the disabled one.
  d.enabled[0] = d.enabled[1] = 1;
}
void fill_none(void*, int, OptionDescription& d) { d.width = 80; }
int validate(void*, int, std::int32_t) { return g_validation; }

class OptionPopup : public ::testing::Test {
 public:
  OptionPopupList list;
  UiNode* root = nullptr;
  void SetUp() override {
    root = create_root_node();
    option_list_init(list, root, 10.0f);
  }
  void TearDown() override {
    // The list was set up on root, so it is freed while root still exists.
    option_list_free(list);
    destroy_node(root);
  }
};

TEST_F(OptionPopup, ANullFirstTextShowsNothingYetTheOpenReportsBuilt) {
  list.fill = fill_none;
  EXPECT_EQ(option_list_open(list, 0), 1);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(option_list_input(list, kConfirm, 0), 0);
}

TEST_F(OptionPopup, BackReturnsToTheInitialOptionFirst) {
  list.fill = fill_three;
  ASSERT_EQ(option_list_open(list, 4), 1);
  EXPECT_EQ(list.initial, 1);
  EXPECT_EQ(list.cursor, 1);
  EXPECT_EQ(option_list_input(list, 0, kDown), 3);
  EXPECT_EQ(list.cursor, 2);
  EXPECT_EQ(option_list_input(list, kBack, 0), 3);
  EXPECT_EQ(list.cursor, 1);
  EXPECT_EQ(option_list_input(list, kBack, 0), 1);
}

TEST_F(OptionPopup, ADisabledOptionIsPassedOverButNotConfirmed) {
  list.fill = fill_three;
  list.validate = validate;
  option_list_open(list, 0);
  option_list_select(list, 2);
  // g_validation is 1 here, so the 4 comes from the disabled flag and not from the validation.
  EXPECT_EQ(option_list_input(list, kConfirm, 0), 4);
  EXPECT_EQ(option_list_input(list, 0, kDown), 3);
  EXPECT_EQ(list.cursor, 0) << "the cursor wraps";
  g_validation = 2;
  EXPECT_EQ(option_list_input(list, kConfirm, 0), 7);
  g_validation = 0;
  EXPECT_EQ(option_list_input(list, kConfirm, 0), 4);
  // This also puts the shared answer back to its starting value.
  g_validation = 1;
  EXPECT_EQ(option_list_input(list, kConfirm, 0), 2);
}

}  // namespace
