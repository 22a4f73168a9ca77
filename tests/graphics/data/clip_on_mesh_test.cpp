// A generated clip played on the generated skinned figure, drawn headless:
// the node set is prepared from the figure's default pose, the clip bends
// the figure at its middle node, and the pixels of the clip's first and
// last pose differ where the clip says.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/characters/work_cells.h"
#include "graphics/data/skeletal_anim.h"
#include "graphics/renderer/model_renderer.h"
#include "graphics/renderer/renderer_test_device.h"
#include "core/game_time.h"
#include "writers/clip_writer.h"
#include "writers/demo_models.h"
#include "writers/mesh_writer.h"

namespace {

using namespace plat;

constexpr float kDepth = 512.0f;  // at this depth view units are pixels
constexpr int kBend = 5;          // the node the clip turns

class ClipOnMesh : public ModelDrawTest {
 protected:
  void SetUp() override {
    ModelDrawTest::SetUp();
    set_animation_time_scale(60.0f);
  }
  void TearDown() override {
    init_animation_time_scale();
    ModelDrawTest::TearDown();
  }
};

TEST_F(ClipOnMesh, TheFiguresPixelsFollowTheClip) {
  writers::FigureOptions o;  // ten nodes up a 180-unit figure
  const writers::MeshDataSpec figure = writers::make_skinned_figure(o);
  const std::vector<std::uint8_t> bytes = writers::write_mesh_data(figure);
  const MeshData block{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
  RuntimeMesh mesh;
  ASSERT_EQ(mesh_instance_build(block, &mesh), 0) << mesh_last_refusal();
  const float white[4] = {1, 1, 1, 1}, away[3] = {0, 0, 1};
  set_light_slot_type1(0, white, away);

  // The node set: a chain from the bottom node up, prepared from the
  // figure's default pose (the inverse of its bind matrices).
  std::vector<BoneNode> nodes(o.nodes);
  std::vector<D3DXMATRIX> defaults(o.nodes);
  for (int i = 0; i < o.nodes; ++i) {
    if (i + 1 < o.nodes) nodes[i].next = &nodes[i + 1];
    if (i > 0) nodes[i].parent = &nodes[i - 1];
    D3DXMatrixInverse(&defaults[i], nullptr, &mesh.bind_matrices[i]);
  }
  AnimPlayer player;
  anim_player_init(&player);
  anim_player_bind_nodes(&player, nodes.data());
  node_set_copy_default_pose(&player, defaults.data(), o.nodes);
  node_set_local_from_default(nodes.data(), defaults.data(), o.nodes);

  // The clip: the default pose, then the same pose with the middle node
  // turned a quarter about z; positions of the root only (mode 2), so the
  // other bones keep their default offsets.
  writers::PackedClipSpec spec;
  spec.mode = 2;
  spec.duration = 1.0f;
  spec.roots.assign(o.nodes, false);
  spec.roots[0] = true;
  std::vector<writers::BonePose> rest(o.nodes);
  for (int i = 0; i < o.nodes; ++i) {
    const BoneNode& n = nodes[i];
    rest[i].rotation = {n.local_rotation.x, n.local_rotation.y, n.local_rotation.z, n.local_rotation.w};
    rest[i].position = {n.local_position.x, n.local_position.y, n.local_position.z};
  }
  std::vector<writers::BonePose> bent = rest;
  const float s = std::sqrt(0.5f);
  bent[kBend].rotation = {0.0f, 0.0f, s, s};
  spec.entries = {{1.0f, rest}, {1.0f, bent}};
  const std::vector<std::uint8_t> clip = writers::write_packed_clip(spec);

  D3DXMATRIX world;
  D3DXMatrixTranslation(&world, 0, 90, kDepth);  // figure from y -90 to 90 on screen
  auto pose_at = [&](float time) {
    EXPECT_TRUE(anim_player_set_clip(&player, AnimData{clip.data(), static_cast<std::uint32_t>(clip.size())}, time));
    anim_player_update(&player, 0);
    anim_evaluate_pose(&player);
    D3DXMATRIX* out = mesh_node_matrices(&mesh);
    for (int i = 0; i < o.nodes; ++i) out[i] = nodes[i].matrix;
    mesh.dirty = 1;
    return draw_frame(block, &mesh, world);
  };

  const std::vector<std::uint32_t> first = pose_at(0.0f);
  EXPECT_NE(at(first, 320, 240 - 85), kBackground) << "standing: the top of the figure above its middle";
  EXPECT_NE(at(first, 320, 240 + 85), kBackground);
  EXPECT_EQ(at(first, 320 + 60, 240 - 10), kBackground);

  const std::vector<std::uint32_t> last = pose_at(1.0f);
  EXPECT_EQ(at(last, 320, 240 - 85), kBackground) << "bent: nothing above the middle";
  EXPECT_NE(at(last, 320, 240 + 85), kBackground) << "the lower half stays";
  EXPECT_NE(at(last, 320 + 60, 240 - 10), kBackground) << "the upper half lies to the side";

  // Halfway through, the upper half stands between the two.
  const std::vector<std::uint32_t> half = pose_at(0.5f);
  EXPECT_NE(half, first);
  EXPECT_NE(half, last);
}

}  // namespace
