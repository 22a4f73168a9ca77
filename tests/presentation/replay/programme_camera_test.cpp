// The programme camera file: our writer's file is taken with its three
// clips; a wrong count, a table or clip offset outside the bytes, or a clip
// that is not a camera clip is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "graphics/data/camera_anim.h"
#include "platform/byte_order.h"
#include "presentation/replay/programme_camera.h"
#include "writers/programme_camera_writer.h"

namespace {

TEST(ProgrammeCameraFile, TheWrittenFileGivesThreeCameraClipsWhoseEyesTravel) {
  const std::vector<std::uint8_t> file = writers::write_programme_camera_file(writers::demo_programme_camera_spec());
  ProgrammeCameraClips clips;
  ASSERT_TRUE(parse_programme_camera_file(file.data(), file.size(), &clips));
  for (const AnimData& clip : clips.clips) {
    ASSERT_TRUE(clip);
    CameraAnim anim;
    camera_anim_init(&anim);
    camera_anim_set(&anim, clip, 0.0f);
    camera_anim_seek(&anim, 0.0f);
    camera_anim_update(&anim, 0);
    float first[3], last[3];
    camera_anim_eye(anim, first);
    camera_anim_seek(&anim, anim.duration);
    camera_anim_update(&anim, 0);
    camera_anim_eye(anim, last);
    // Each shot rises (height negative upward) and travels.
    EXPECT_LT(last[1], first[1]);
    EXPECT_GT(std::abs(last[0] - first[0]) + std::abs(last[2] - first[2]), 1000.0f);
  }
}

TEST(ProgrammeCameraFile, BlocksThatDoNotFitAreRefused) {
  const std::vector<std::uint8_t> good = writers::write_programme_camera_file(writers::demo_programme_camera_spec());
  struct Case {
    const char* what;
    std::uint32_t at;
    std::uint32_t value;
  };
  const std::uint32_t size = static_cast<std::uint32_t>(good.size());
  const std::uint32_t table = plat::load_u32_le(good.data() + 4);
  for (const Case c : {Case{"count two", 0, 2}, Case{"count four", 0, 4}, Case{"table past the end", 4, size - 4},
                       Case{"table inside the header", 4, 4}, Case{"clip past the end", table + 4, size},
                       Case{"clip inside the table", table, table}, Case{"clip not a clip", table + 8, table + 16}}) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bad = good;
    plat::store_u32_le(bad.data() + c.at, c.value);
    ProgrammeCameraClips clips;
    EXPECT_FALSE(parse_programme_camera_file(bad.data(), bad.size(), &clips));
  }
  ProgrammeCameraClips clips;
  for (std::size_t cut : {std::size_t{0}, std::size_t{7}, std::size_t{table + 11}, good.size() - 1}) {
    SCOPED_TRACE(cut);
    EXPECT_FALSE(parse_programme_camera_file(good.data(), cut, &clips));
  }
}

}  // namespace
