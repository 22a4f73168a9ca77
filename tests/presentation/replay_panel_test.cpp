// The replay control panel: opened, switched and fed by the request words,
// built from its generated layout, its progress bar and its commands.
#include <gtest/gtest.h>

#include <vector>

#include "match/core/match_player.h"
#include "match/motion/match_pad_records.h"
#include "presentation/hud_core.h"
#include "presentation/hud_fixture.h"
#include "presentation/hud_requests.h"
#include "presentation/hud_support.h"
#include "presentation/replay/replay_panel.h"
#include "presentation/replay_playback.h"
#include "ui2d/layouts.h"
#include "ui2d/sprites.h"
#include "writers/demo_hud.h"
#include "writers/layout_writer.h"

namespace {

class ReplayPanelTest : public hudtest::HudTest {
 protected:
  void SetUp() override {
    hudtest::HudTest::SetUp();
    reset_replay_panel();
    g_match_pads = MatchPads{};
  }
  void TearDown() override {
    reset_replay_panel();
    free_layout_file(kReplayPanelLayoutFile);
    hudtest::HudTest::TearDown();
  }
  static void install_layout() {
    const std::vector<std::uint8_t> bytes = writers::write_layout_file(writers::demo_replay_panel_layout_data());
    ASSERT_NE(add_layout_file(kReplayPanelLayoutFile, bytes.data(), bytes.size()), nullptr);
  }
  // Opens the panel interactive through the request words.
  static void open_interactive() {
    replay_panel_open_request();
    hud_request_panel_shown(1);
    hud_poll_requests();
  }
  static void window(int first, int shown, int last) {
    ReplayControl& c = g_match_players.state.replay_control;
    c.start_frame = static_cast<std::uint16_t>(first);
    c.current_frame = static_cast<std::uint16_t>(shown);
    c.end_frame = static_cast<std::uint16_t>(last);
  }
  static void input(std::uint32_t held) {
    g_match_pads.records[2].held = held;
    replay_panel_input(2);
  }
};

TEST_F(ReplayPanelTest, WithoutItsLayoutThePanelStaysClosed) {
  open_interactive();
  EXPECT_EQ(g_replay_control.status & (kReplayPanelOpen | kReplayInteractive), 0);
  EXPECT_EQ(g_replay_panel.instances[0], nullptr);
  input(0x2000);
  EXPECT_EQ(g_replay_control.command, 0u);
}

TEST_F(ReplayPanelTest, InteractiveItShowsTheLegendAndTheReplaysProgress) {
  install_layout();
  open_interactive();
  const ReplayPanel& p = g_replay_panel;
  ASSERT_EQ(g_replay_control.status & (kReplayPanelOpen | kReplayInteractive), kReplayPanelOpen | kReplayInteractive);
  for (int i = 0; i < kReplayPanelInstances; ++i) ASSERT_NE(p.instances[i], nullptr) << i;
  EXPECT_EQ(layout_visible(p.instances[0]), 1);
  EXPECT_EQ(layout_visible(p.instances[14]), 1);
  EXPECT_EQ(layout_visible(p.instances[17]), 0);
  // The bar spans the progress frame's parts 0 and 1.
  EXPECT_FLOAT_EQ(p.progress_extent[0], 400.0f);
  EXPECT_FLOAT_EQ(p.progress_extent[1], 8.0f);
  // One frame short of the ring's turn: 299/300 of the width.
  window(5, 4, 200);
  input(0);
  EXPECT_FLOAT_EQ(replay_progress_width(), 299.0f / 300.0f * 400.0f);
  float corners[4][4] = {};
  get_sprite_vertices(p.progress_sprite, corners);
  EXPECT_NEAR(corners[1][0] - corners[0][0], 299.0f / 300.0f * 400.0f, 0.01f);
  // Playing until the replay stands on its last frame: then paused.
  window(5, 100, 200);
  input(0);
  EXPECT_EQ(g_replay_control.command & 12u, kPanelCommandPlaying);
  // The pad's fine control pauses it, and so does the last frame.
  input(0x1000);
  EXPECT_EQ(g_replay_control.command & 14u, 2u | kPanelCommandPaused);
  input(0x2000);
  EXPECT_EQ(g_replay_control.command & 12u, kPanelCommandPlaying);
  window(5, 200, 200);
  input(0x2000);
  EXPECT_EQ(g_replay_control.command & 12u, kPanelCommandPaused);
  // Passive: everything hidden; closed: everything freed.
  hud_request_panel_shown(0);
  hud_poll_requests();
  EXPECT_EQ(g_replay_control.status & kReplayInteractive, 0);
  EXPECT_EQ(layout_visible(p.instances[0]), 0);
  replay_panel_close_request();
  hud_poll_requests();
  EXPECT_EQ(g_replay_control.status & kReplayPanelOpen, 0);
  EXPECT_EQ(p.instances[14], nullptr);
  EXPECT_EQ(p.progress_group, nullptr);
}

}  // namespace
