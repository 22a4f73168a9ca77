#include "frontend/option_hosts.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/memory_area.h"
#include "ui2d/layouts.h"
#include "writers/layout_writer.h"

namespace {

constexpr FileId kHeaderLayout = 0x1001E, kSoundLayout = 0x102C7;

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
    g_sound_options_host.loaded_header = loaded_by_host;
    free_sound_options_resources();
    EXPECT_EQ(find_layout_file(kSoundLayout), nullptr) << "its own layout is always freed";
    EXPECT_EQ(find_layout_file(kHeaderLayout) != nullptr, loaded_by_host == 0)
        << (loaded_by_host ? "the host's own header load is freed" : "the match's header stays");
    EXPECT_EQ(g_sound_options_host.loaded_header, 0);
    free_layout_file(kHeaderLayout);
  }
}

}  // namespace
