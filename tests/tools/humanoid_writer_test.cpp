// The generated humanoid's detail: rounded pieces with at least 1,500
// triangles at the near levels and fewer at the far ones, smooth (unit)
// normals, and the number panels front and back with the name on the back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "writers/humanoid_writer.h"
#include "writers/mesh_writer.h"

namespace {

std::size_t triangles(const writers::MeshDataSpec& spec) { return spec.indices.size() / 3; }

TEST(HumanoidWriter, NearLevelsAreFinerThanFarOnesAndCarryTheShirtPanels) {
  writers::HumanoidOptions near;
  near.kit_textured = true;
  writers::HumanoidOptions far = near;
  far.nodes = 7;
  const writers::MeshDataSpec a = writers::make_humanoid_body(near), b = writers::make_humanoid_body(far);
  EXPECT_GE(triangles(a), 1500u);
  EXPECT_LT(triangles(b), triangles(a) / 2);
  for (std::uint16_t id : {writers::kHumanoidKitTextureId, writers::kHumanoidNumberTextureId,
                           writers::kHumanoidBackNumberTextureId, writers::kHumanoidNameTextureId})
    EXPECT_NE(std::find(a.texture_ids.begin(), a.texture_ids.end(), id), a.texture_ids.end()) << id;
  EXPECT_TRUE(std::is_sorted(a.texture_ids.begin(), a.texture_ids.end()));
}

// The officials' body: every hand item the referee's scenes switch has a
// part marker of its own (marker n + 1 for sub-part n) in every level, and
// the sub-part count reaches the last; the players' body has none.
TEST(HumanoidWriter, OfficialBodyCarriesTheRefereesHandItemsAsSubParts) {
  for (int nodes : {19, 12, 7}) {
    writers::HumanoidOptions o;
    o.nodes = nodes;
    const writers::MeshDataSpec body = writers::make_official_body(o);
    EXPECT_EQ(body.sub_parts, writers::kRefereePartPencil + 1);
    const std::vector<std::uint8_t>& dl = body.display_list;
    for (int part : {writers::kRefereePartCardPairYellow, writers::kRefereePartCardPairRed, writers::kRefereePartRedCard,
                     writers::kRefereePartYellowCard, writers::kRefereePartNotebook, writers::kRefereePartPencil}) {
      const std::uint8_t marker[4] = {writers::kOpPart, 0, static_cast<std::uint8_t>(part + 1), 0};
      EXPECT_NE(std::search(dl.begin(), dl.end(), marker, marker + 4), dl.end()) << nodes << " " << part;
    }
  }
  EXPECT_EQ(writers::make_humanoid_body({}).sub_parts, 0);
}

TEST(HumanoidWriter, BallIsARoundTexturedSphere) {
  const writers::MeshDataSpec ball = writers::make_ball_mesh(writers::kBallRadius, 1);
  EXPECT_GE(triangles(ball), 300u);
  ASSERT_EQ(ball.texture_ids.size(), 1u);
  EXPECT_EQ(ball.texture_ids[0], 140);
}

}  // namespace

namespace {

// The scene staff's body (body 104): the head pieces the staff model's
// set-up switches each behind a part marker of its own (the face, four
// hairs, the cap, the hair at the back), and the badges under the scene
// texture list's picture.
TEST(HumanoidWriter, SceneStaffBodyCarriesItsHeadPiecesAsSubPartsAndTheBadgeTexture) {
  const writers::MeshDataSpec body = writers::make_scene_staff_body({});
  EXPECT_EQ(body.sub_parts, writers::kSceneStaffPartBackHair + 1);
  const std::vector<std::uint8_t>& dl = body.display_list;
  for (int part = 0; part <= writers::kSceneStaffPartBackHair; ++part) {
    const std::uint8_t marker[4] = {writers::kOpPart, 0, static_cast<std::uint8_t>(part + 1), 0};
    EXPECT_NE(std::search(dl.begin(), dl.end(), marker, marker + 4), dl.end()) << part;
  }
  EXPECT_NE(std::find(body.texture_ids.begin(), body.texture_ids.end(), writers::kSceneStaffBadgeTextureId),
            body.texture_ids.end());
  EXPECT_EQ(body.nodes.size(), static_cast<std::size_t>(writers::kHumanoidBones));
}

}  // namespace
