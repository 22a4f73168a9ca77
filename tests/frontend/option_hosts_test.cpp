/*
 * Checks how screen hosts own what they load: layout files, a panel's nodes and queued resources.
 * The tests work on global state shared with the frontend, so those that install layouts or queue
 * files first set up the memory areas, select area 1 and reset the state they read. Results are
 * judged from that state afterwards: which layouts can still be found, which nodes remain and what
 * the queue holds.
 */
#include "frontend/option_hosts.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/memory_area.h"
#include "frontend/resource_queue.h"
#include "frontend/screen_dressing.h"
#include "ui2d/text_banks.h"
#include "ui2d/ui_node.h"
#include "ui2d/layouts.h"
#include "writers/layout_writer.h"

namespace {

constexpr FileId kHeaderLayout = 0x1001E, kSoundLayout = 0x102C7;

// Returns void because ASSERT_NE may only be used in a void function; a failure leaves this
// helper, not the calling test.
void install_layout(FileId key) {
  LayoutData d = writers::interface_sheet_layout();
  d.frames.push_back(writers::layout_frame({}, 0));
  d.sets.push_back(writers::layout_key_set({{0, 1}}));
  const std::vector<std::uint8_t> bytes = writers::write_layout_file(d);
  ASSERT_NE(add_layout_file(key, bytes.data(), bytes.size()), nullptr);
}

TEST(OptionHosts, AHostFreesTheHeaderLayoutOnlyWhenItLoadedIt) {
  init_memory_areas();
  switch_current_area(1);
  for (const int loaded_by_host : {0, 1}) {
    reset_option_hosts();
    install_layout(kHeaderLayout);
    install_layout(kSoundLayout);
    // Set by hand in place of a real load, after the reset. With 0 the header must survive the
    // call below, with 1 it must be gone.
    g_sound_options_host.loaded_header = loaded_by_host;
    free_sound_options_resources();
    EXPECT_EQ(find_layout_file(kSoundLayout), nullptr) << "its own layout is always freed";
    EXPECT_EQ(find_layout_file(kHeaderLayout) != nullptr, loaded_by_host == 0)
        << (loaded_by_host ? "the host's own header load is freed" : "the match's header stays");
    EXPECT_EQ(g_sound_options_host.loaded_header, 0);
    // Needed after the pass with 0, where the header is still installed and would otherwise be
    // there when the next pass installs it again.
    free_layout_file(kHeaderLayout);
  }
}

TEST(OptionHosts, ThePanelFrameIsARootAGroupAtItsDepthAndATwoPartFrameAtItsPlace) {
  open_panel_frame(-40, 24, 1.75f, 120, 30, 18, 12);
  PanelFrame& p = g_panel_frame;
  ASSERT_NE(p.root, nullptr);
  ASSERT_NE(p.group, nullptr);
  ASSERT_NE(p.frame, nullptr);
  float rect[4];
  get_node_rect(p.root, rect);
  EXPECT_EQ(rect[2], 200.0f);
  EXPECT_EQ(node_depth(p.group), 1.75f);
  EXPECT_EQ(p.frame->parent, p.group);
  auto* frame = node_as<FrameNode>(p.frame, kNodeFrame);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->style, 1) << "the depth truncated";
  get_node_rect(p.frame, rect);
  EXPECT_EQ(rect[0], -40.0f);
  EXPECT_EQ(rect[1], 24.0f);
  // The last four arguments are two width and height pairs: 120 by 30 for part 0, 18 by 12 for
  // part 1.
  EXPECT_EQ(frame->parts[0].w, 120.0f);
  EXPECT_EQ(frame->parts[1].h, 12.0f);
  set_panel_frame_opacity(96);
  EXPECT_EQ(frame->parts[0].colour[3], 96);
  // Opening again replaces the panel; closing leaves nothing behind.
  open_panel_frame(0, 0, 0, 40, 40, 10, 10);
  close_panel_frame();
  EXPECT_EQ(g_panel_frame.root, nullptr);
  EXPECT_EQ(g_panel_frame.frame, nullptr);
  // No panel is open here, so the call only has to return.
  set_panel_frame_opacity(10);
}

TEST(OptionHosts, TheSystemScreenLoaderQueuesItsFilesOnItsHeapsAndWaitsForTheQueue) {
  init_memory_areas();
  switch_current_area(1);
  reset_resource_queue();
  g_system_screen_loader = SystemScreenLoader{};
  // Paused so that the entries stay pending and can be inspected.
  set_queue_paused(1);
  EXPECT_EQ(load_system_screen_resources(), 0);
  std::vector<std::pair<std::int32_t, std::int32_t>> queued;
  for (const QueuedResource* e = g_resource_queue.pending; e; e = e->next) {
    queued.push_back({e->kind, e->key});
    EXPECT_EQ(e->heaps[0], 11);
    EXPECT_EQ(e->heaps[1], 23);
  }
  const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {
      {kQueuedTexturePackOnce, static_cast<std::int32_t>(language_key_file(kMenuTextPack))},
      {kQueuedLayoutBundle, static_cast<std::int32_t>(language_bundle_key(0))}};
  // Comparing whole vectors also checks order and count, so an extra or missing entry fails.
  EXPECT_EQ(queued, expected);
  EXPECT_EQ(load_system_screen_resources(), 0) << "the queue still holds them";
  // Emptying the pending list by hand stands for the loads being done, which lets the next call
  // return 1.
  clear_pending_resources();
  EXPECT_EQ(load_system_screen_resources(), 1);
  EXPECT_EQ(g_system_screen_loader.step, 0);
  int kept = 0;
  for (const KeptTexture* k = g_resource_queue.kept; k; k = k->next) ++kept;
  EXPECT_EQ(kept, 3) << "the three textures kept for the system screens";
  EXPECT_EQ(release_system_screen_resources(), 1);
  // Looked at before the final reset, so that the empty list is the release's own work.
  EXPECT_EQ(g_resource_queue.kept, nullptr);
  reset_resource_queue();
}

}  // namespace
