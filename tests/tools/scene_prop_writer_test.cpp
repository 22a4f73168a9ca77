// The generated scene props fit their use: held props rise above the
// scorer's head, the event-size props stand as tall as a figure, and each
// prop's nodes are those its clips move.
#include "writers/scene_prop_writer.h"

#include <gtest/gtest.h>

#include "writers/humanoid_writer.h"

namespace {

constexpr float kEventSize = 0.390625f;

TEST(ScenePropWriter, HeldPropsRiseAboveTheHeadAndStayWithinReach) {
  for (const writers::MeshDataSpec& m : {writers::make_held_flag_mesh(), writers::make_held_banner_mesh()}) {
    SCOPED_TRACE(m.key);
    EXPECT_LT(m.bounds.box[1], -writers::kHumanoidHeight) << "its top above the head";
    EXPECT_GT(m.bounds.box[4], -writers::kHumanoidHeight) << "its grip at the raised hands";
    EXPECT_LT(m.bounds.box[3] - m.bounds.box[0], writers::kHumanoidHeight) << "narrower than a man is tall";
    EXPECT_EQ(m.nodes.size(), static_cast<std::size_t>(writers::kPropClipNodes));
  }
}

TEST(ScenePropWriter, EventSizePropsStandAboutAsTallAsAFigure) {
  const float tall = writers::kHumanoidHeight;
  // Stored y up: the height is the top of the box.
  const writers::MeshDataSpec standing = writers::make_photographer_mesh(false);
  const writers::MeshDataSpec crouching = writers::make_photographer_mesh(true);
  EXPECT_FLOAT_EQ(standing.bounds.box[1], 0.0f) << "on the ground";
  EXPECT_NEAR(standing.bounds.box[4] * kEventSize, tall, 0.1f * tall);
  EXPECT_LT(crouching.bounds.box[4], 0.8f * standing.bounds.box[4]);
  // The board: its panel at about a figure's height.
  const writers::MeshDataSpec board = writers::make_side_board_mesh();
  EXPECT_FLOAT_EQ(board.bounds.box[4], 0.0f) << "on the ground";
  EXPECT_NEAR(-board.bounds.box[1] * kEventSize, tall, 0.1f * tall);
  EXPECT_EQ(board.nodes.size(), static_cast<std::size_t>(writers::kPropClipNodes));
  EXPECT_EQ(writers::make_team_flag_mesh().nodes.size(), static_cast<std::size_t>(writers::kPropClipNodes));
}

}  // namespace
