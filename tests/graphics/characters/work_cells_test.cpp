/*
 * Exercises a shared pool of work cells, the channel clips they play, and the rest pose and mirror
 * setup of a small bone hierarchy. Clip bytes come from the test writers and are bound to a cell
 * taken from the pool; each step then evaluates one frame into the cell's values and tells whether
 * playback has ended. The node set tests load default matrices into the bones first, because the
 * world rebuild and the mirror linking take their poses from the nodes. The pool is global, so the
 * fixture resets it around each test.
 */
#include "graphics/characters/work_cells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/data/skeletal_anim.h"
#include "core/memory_area.h"
#include "writers/clip_writer.h"

using plat::D3DXMATRIX;
using plat::D3DXQUATERNION;

namespace {

// The clip only points at the vector's bytes, so the vector has to stay alive and unresized for as
// long as a cell has it bound.
ChannelClip view(const std::vector<std::uint8_t>& b) { return ChannelClip{b.data(), static_cast<std::uint32_t>(b.size())}; }

class WorkCells : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory_areas();
    work_cell_pool_reset();
  }
  void TearDown() override { work_cell_pool_reset(); }
};

TEST_F(WorkCells, ThePoolHandsOutEveryCellOnceAndTakesThemBack) {
  std::vector<WorkCell*> cells;
  for (int i = 0; i < kWorkCellCount; ++i) {
    // Requested counts cycle through 0, 1 and 2, so cells with and without a value array both
    // occur.
    WorkCell* c = pool_alloc_cell(i % 3);
    ASSERT_NE(c, nullptr);
    if (c->count) {
      ASSERT_NE(c->values, nullptr);
      // Reading the last entry shows that the array covers the whole count and starts at zero.
      EXPECT_EQ(c->values[c->count - 1], 0.0f);
    } else {
      EXPECT_EQ(c->values, nullptr);
    }
    cells.push_back(c);
  }
  EXPECT_EQ(pool_alloc_cell(2), nullptr) << "a full pool gives null";
  pool_free_cell(cells[40]);
  pool_free_cell(cells[40]);  // a cell not in use is ignored
  pool_free_cell(nullptr);
  WorkCell outside;
  pool_free_cell(&outside);
  // Cell 40 is the only free one, so it must come back; `outside` must not have entered the pool.
  EXPECT_EQ(pool_alloc_cell(1), cells[40]);
  // A null cell reports the end of playback, so a loop waiting for 1 finishes.
  EXPECT_EQ(cell_step(nullptr, 0), 1);
}

TEST_F(WorkCells, StepsFollowTheKeysAndStopOrLoopAtTheEnd) {
  writers::ChannelClipSpec spec;
  spec.length = 21;
  // Channel 0: first key at frame 10 (value 16/32), then 20 (value 0).
  // Channel 1: one key, value 31/32 from frame 0.
  spec.channels = {{{10, 16}, {20, 0}}, {{0, 31}}};
  const auto bytes = writers::write_channel_clip(spec);
  WorkCell* cell = pool_alloc_cell(2);
  cell_bind_clip(cell, view(bytes));
  EXPECT_EQ(cell_clip_length(cell), 21);
  std::vector<float> seen;
  int ended = 0;
  // The bound of 25 only stops a runaway: the step that evaluates frame 20 already returns 1,
  // giving 21 samples for frames 0 to 20.
  for (int f = 0; f <= 25 && !ended; ++f) {
    ended = cell_step(cell, 0);
    seen.push_back(cell->values[0]);
  }
  ASSERT_EQ(seen.size(), 21u);
  // Stepped one frame at a time from 0 the value walks evenly towards the
  // first key and is there at frame 10.
  for (int f = 0; f < 10; ++f) EXPECT_NEAR(seen[f], 0.5f * (f + 1) / 10.0f, 1e-6f) << f;
  // Frame 0 already yields 0.05 and frame 9 reaches 0.5, so frame 10 repeats the key's value.
  EXPECT_EQ(seen[10], 0.5f);
  EXPECT_FLOAT_EQ(seen[15], 0.25f) << "linear between keys";
  EXPECT_EQ(seen[20], 0.0f);
  // A single key holds its value for the rest of the clip.
  EXPECT_EQ(cell->values[1], 31.0f / 32.0f);
  EXPECT_EQ(cell_step(cell, 0), 1) << "past the end without loop";
  EXPECT_EQ(cell->frame, 20) << "keeps the last frame";
  EXPECT_EQ(cell_step(cell, 1), 0) << "with loop";
  EXPECT_EQ(cell->frame, 0);
  // Frame 15 lies halfway between the keys at 10 and 20, so channel 0 gives 0.5 x 0.5 = 0.25.
  cell_set_frame(cell, 15);
  cell_step(cell, 0);
  EXPECT_EQ(cell->frame, 15) << "a set frame is evaluated without advancing";
  float out[2];
  cell_copy_values(cell, out);
  EXPECT_FLOAT_EQ(out[0], 0.25f);

  // Any interpolation kind but 4 evaluates to 0.
  spec.kind = 3;
  const auto flat = writers::write_channel_clip(spec);
  cell_bind_clip(cell, view(flat));
  cell_step(cell, 0);
  // Channel 1 has a key of 31/32 from frame 0 on, so a zero here can only come from the kind.
  EXPECT_EQ(cell->values[1], 0.0f);
}

TEST_F(WorkCells, OnlyASoundClipOfTheCellsCountIsBound) {
  writers::ChannelClipSpec spec;
  spec.length = 5;
  spec.channels = {{{0, 8}}, {{0, 8}}};
  const auto two = writers::write_channel_clip(spec);
  spec.channels.push_back({{0, 8}});
  const auto three = writers::write_channel_clip(spec);
  WorkCell* cell = pool_alloc_cell(2);
  cell_bind_clip(cell, view(two));
  cell_bind_clip(cell, view(three));
  EXPECT_EQ(cell->clip.bytes, two.data()) << "another channel count leaves the previous clip bound";

  auto cut = two;
  cut.resize(cut.size() - 1);  // the last key list runs past the end
  auto wild = two;
  wild[8] = 0xf0;  // a key list offset past the end
  auto short_header = two;
  short_header.resize(6);
  for (const auto* bad : {&cut, &wild, &short_header}) {
    cell_bind_clip(cell, view(*bad));
    EXPECT_EQ(cell->clip.bytes, two.data());
  }
  // The surviving clip still plays after the three rejections: 8/32 = 0.25.
  cell_step(cell, 0);
  EXPECT_EQ(cell->values[0], 0.25f);
  // An empty clip is not treated like a damaged one: it unbinds the old clip and clears the
  // values.
  cell_bind_clip(cell, ChannelClip{});
  EXPECT_FALSE(cell->clip);
  EXPECT_EQ(cell->values[0], 0.0f);
  EXPECT_EQ(cell_step(cell, 0), 1) << "nothing to play";
}

// --- node sets ---

struct NodeSet {
  // The nodes point at each other inside this array, so a copied NodeSet would still link to the
  // original's nodes.
  BoneNode nodes[4];
  AnimPlayer player;
  NodeSet() {
    // The chain visits 0, 1, 2, 3 with parents ahead of their children: 1 and 3 hang from 0, and 2
    // from 1.
    for (int i = 0; i < 3; ++i) nodes[i].next = &nodes[i + 1];
    nodes[1].parent = &nodes[0];
    nodes[2].parent = &nodes[1];
    nodes[3].parent = &nodes[0];
    anim_player_init(&player);
    anim_player_bind_nodes(&player, nodes);
  }
};

D3DXMATRIX pose_matrix(float ax, float ay, float az, float angle, float x, float y, float z) {
  // The axis need not have unit length, as the D3DX call normalizes it; (1, 0, 1) is passed
  // further down.
  plat::D3DXVECTOR3 axis{ax, ay, az};
  D3DXQUATERNION q;
  plat::D3DXQuaternionRotationAxis(&q, &axis, angle);
  D3DXMATRIX m;
  const plat::D3DXVECTOR4 p{x, y, z, 1};
  return *matrix_from_pose(&m, &q, &p);
}

TEST_F(WorkCells, NodeSetsRebuildTheDefaultPose) {
  NodeSet set;
  // These are world matrices, not relative to a parent; the locals are derived from them below.
  const D3DXMATRIX defaults[4] = {
      pose_matrix(0, 1, 0, 0.5f, 0, 10, 0), pose_matrix(1, 0, 0, 0.3f, 1, 8, 0), pose_matrix(0, 0, 1, -0.4f, 1, 4, 1),
      pose_matrix(0, 1, 0, 2.0f, -1, 8, 0)};
  // Starting from 0xff makes the cleared bits visible: 0xc4 leaves bits 2, 6 and 7.
  set.player.flags = 0xff;
  node_set_copy_default_pose(&set.player, defaults, 4);
  EXPECT_EQ(set.player.flags, 0xc4);
  node_set_local_from_default(set.nodes, defaults, 4);
  // Building the world pose from the locals gives the defaults back.
  anim_build_world(&set.player);
  for (int i = 0; i < 4; ++i)
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(set.nodes[i].matrix.m[r][c], defaults[i].m[r][c], 1e-5f);
  EXPECT_EQ(set.nodes[2].pos_key_a.x, set.nodes[2].local_position.x);
  EXPECT_EQ(set.nodes[2].local_position.w, 1.0f);
}

TEST_F(WorkCells, MirrorPartnersGetTheirCorrections) {
  struct Case {
    const char* what;
    D3DXMATRIX partner_rest;
    // Expected mirror_reference of node 1 and of node 2, in that order.
    D3DXQUATERNION own, partner;
  };
  const D3DXQUATERNION id{0, 0, 0, 1};
  const Case cases[] = {
      {"same rest", pose_matrix(0, 1, 0, 0.0f, 0, 0, 0), id, id},
      {"about x only", pose_matrix(1, 0, 0, 1.0f, 0, 0, 0), {0, 0, 1, 0}, id},
      {"about y only", pose_matrix(0, 1, 0, 1.0f, 0, 0, 0), id, id},
      {"about z only", pose_matrix(0, 0, 1, 1.0f, 0, 0, 0), {1, 0, 0, 0}, id},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NodeSet set;
    const D3DXMATRIX defaults[4] = {pose_matrix(0, 1, 0, 0, 0, 0, 0), pose_matrix(0, 1, 0, 0, 0, 0, 0), c.partner_rest,
                                    pose_matrix(0, 1, 0, 0, 0, 0, 0)};
    node_set_copy_default_pose(&set.player, defaults, 4);
    // Entry i names the partner of node i: index 0 names itself, 1 and 2 name each other, and 255
    // means none.
    const std::uint8_t table[4] = {0, 2, 1, 255};
    node_set_link_mirrors(&set.player, table, 4);
    EXPECT_EQ(set.nodes[0].self_mirrored, 1);
    EXPECT_EQ(set.nodes[0].mirror_partner, nullptr);
    EXPECT_EQ(set.nodes[3].self_mirrored, 0);
    EXPECT_EQ(set.nodes[3].mirror_partner, nullptr);
    EXPECT_EQ(set.nodes[1].mirror_partner, &set.nodes[2]);
    EXPECT_EQ(set.nodes[2].mirror_partner, &set.nodes[1]);
    const auto& a = set.nodes[1].mirror_reference;
    const auto& b = set.nodes[2].mirror_reference;
    EXPECT_NEAR(a.x, c.own.x, 1e-6f);
    EXPECT_NEAR(a.y, c.own.y, 1e-6f);
    EXPECT_NEAR(a.z, c.own.z, 1e-6f);
    EXPECT_NEAR(a.w, c.own.w, 1e-6f);
    // In a unit quaternion w = 1 forces x, y and z to zero, so w alone proves the identity.
    EXPECT_NEAR(b.w, c.partner.w, 1e-6f);
  }

  // Any other difference: half turns about y with the difference undone.
  NodeSet set;
  const D3DXMATRIX defaults[4] = {pose_matrix(0, 1, 0, 0, 0, 0, 0), pose_matrix(0, 1, 0, 0, 0, 0, 0),
                                  pose_matrix(1, 0, 1, 0.8f, 0, 0, 0), pose_matrix(0, 1, 0, 0, 0, 0, 0)};
  node_set_copy_default_pose(&set.player, defaults, 4);
  const std::uint8_t table[4] = {255, 2, 1, 200};  // 200 lies outside the set: no partner
  node_set_link_mirrors(&set.player, table, 4);
  EXPECT_EQ(set.nodes[3].mirror_partner, nullptr);
  // Node 1 rests at the identity, so node 2's own rest rotation is the whole difference of the
  // pair.
  D3DXQUATERNION r = set.nodes[2].rest_rotation, want;
  const D3DXQUATERNION half{0, 1, 0, 0};
  // D3DX applies the first operand first: the half turn about y, then the rest rotation.
  plat::D3DXQuaternionMultiply(&want, &half, &r);
  EXPECT_NEAR(set.nodes[2].mirror_reference.x, want.x, 1e-6f);
  EXPECT_NEAR(set.nodes[2].mirror_reference.y, want.y, 1e-6f);
  EXPECT_NEAR(set.nodes[2].mirror_reference.z, want.z, 1e-6f);
  EXPECT_NEAR(set.nodes[2].mirror_reference.w, want.w, 1e-6f);
}

}  // namespace
