/*
 * Drives the panel player with two fake panels that write their calls to a shared log, so the
 * tests can check which callbacks run and in what order. Selecting a panel closes the current one
 * before opening the next, and an update that reports completion closes its panel within the same
 * call.
 */
#include "shell/console/panel_player.h"

#include <gtest/gtest.h>

#include <string>

#include "match/core/match_rules.h"

namespace {

std::string g_log;
int g_update_result = 0;
void open3(int a) { g_log += "open3(" + std::to_string(a) + ")"; }
int update3() {
  g_log += "update3";
  return g_update_result;
}
int close3() {
  g_log += "close3";
  return 7;
}
void fade3(int v) { g_log += "fade3(" + std::to_string(v) + ")"; }
void open1(int) { g_log += "open1"; }
int close1() {
  g_log += "close1";
  return 0;
}

class PanelPlayerTest : public ::testing::Test {
 protected:
  // The panel table is global, so the real entries are saved here and put back in TearDown.
  void SetUp() override {
    saved_[0] = g_panel_table[1];
    saved_[1] = g_panel_table[3];
    g_panel_table[3] = {open3, update3, close3, fade3, nullptr};
    // Panel 1 has null update and fade callbacks.
    g_panel_table[1] = {open1, nullptr, close1, nullptr, nullptr};
    panel_player_reset();
    set_match_rule_option(0);
    g_log.clear();
    g_update_result = 0;
  }
  void TearDown() override {
    g_panel_table[1] = saved_[0];
    g_panel_table[3] = saved_[1];
    panel_player_reset();
    set_match_rule_option(0);
  }
  PanelTableEntry saved_[2];
};

TEST_F(PanelPlayerTest, OpenSwitchAndClose) {
  panel_player_select(3, 1);
  panel_player_select(3, 1);  // already current: nothing
  EXPECT_EQ(g_log, "open3(0)");
  panel_player_fade(40);
  panel_player_select(1, 0);  // not current: nothing
  panel_player_select(1, 1);  // closes 3, opens 1
  EXPECT_EQ(g_log, "open3(0)fade3(40)close3open1");
  EXPECT_EQ(g_panel_player.current, 1);
  panel_player_select(1, 0);
  EXPECT_EQ(g_panel_player.current, 0);
  // 13 and -1 lie outside the table and are ignored, leaving no panel current.
  panel_player_select(13, 1);
  panel_player_select(-1, 1);
  panel_player_select(3, 2);  // other modes do nothing
  EXPECT_EQ(g_log, "open3(0)fade3(40)close3open1close1");
}

TEST_F(PanelPlayerTest, UpdateThatFinishesClosesInTheSameCall) {
  panel_player_select(3, 1);
  g_update_result = 5;
  EXPECT_EQ(panel_player_update(), 5);
  // Result 1 means finished; other results, such as the 5 above, are passed on and the panel stays
  // open.
  g_update_result = 1;
  EXPECT_EQ(panel_player_update(), 7);  // the close's result
  EXPECT_EQ(g_panel_player.current, 0);
  g_log.clear();
  EXPECT_EQ(panel_player_update(), 0);
  EXPECT_EQ(g_log, "");
}

TEST_F(PanelPlayerTest, RuleOptionReplacesPanelOneWithTheEmptyEntry) {
  set_match_rule_option(2);
  panel_player_select(1, 1);
  // Entry 12 becomes current but has no open callback, so the log stays empty.
  EXPECT_EQ(g_panel_player.current, 12);
  EXPECT_EQ(g_log, "");
}

}  // namespace
