// The generated player posed by the skeletal animation: clips played on the
// node sets of its instance, the motion blend of a figure, the bone queries
// and foot placement on the posed figure, and the replay pose.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics/characters/character_model.h"
#include "graphics/characters/graphics_startup.h"
#include "graphics/characters/light_sets.h"
#include "graphics/characters/match_models.h"
#include "graphics/characters/model_instance.h"
#include "graphics/data/skeleton_post.h"
#include "graphics/data/view_params.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/dynamic_rings.h"
#include "graphics/renderer/model_renderer.h"
#include "graphics/renderer/render_camera.h"
#include "graphics/renderer/renderer_test_device.h"
#include "character_draw_test.h"
#include "match/core/match_player.h"
#include "match/core/match_state.h"
#include "match/motion/bone_query.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "core/memory_area.h"
#include "core/packed_block.h"
#include "core/game_time.h"
#include "graphics/renderer/texture_registry.h"
#include "writers/demo_manifest.h"
#include "writers/humanoid_writer.h"

namespace {

using namespace plat;

constexpr int kSlot = 5;

// The rest pose with the left upper arm (bone 9) turned `degrees` about z:
// -90 lifts the arm out sideways.
std::vector<writers::BonePose> arm_turned(float degrees) {
  std::vector<writers::BonePose> pose = writers::humanoid_rest_pose();
  const float h = degrees * 3.14159265f / 360.0f;
  pose[writers::kBoneUpperArmL].rotation = {0.0f, 0.0f, std::sin(h), std::cos(h)};
  return pose;
}

class PosedFigureTest : public CharacterDrawTest {
 protected:
  void SetUp() override {
    CharacterDrawTest::SetUp();
    // The drop shadows draw through the primitive drawer's presets and rings.
    // The presets' start-up checks the device's texture factor: without it
    // the quad's colour and alpha (the shadow's strength) are dropped.
    made_rings_ = !g_rings.ready;
    if (made_rings_) init_presets();
    init_memory_areas();
    init_animation_time_scale();
    reset_match_state();
    reset_light_sets();
    reset_model_lists();
    reset_character_models();
    reset_graphics_startup();
    setup_model_frame();
    apply_default_light_setup();
    foot_adjust_reset();
    // The view the figures are seen from: the test camera's projection
    // distance, so that depth 256 is model depth 0.5.
    view_snapshot_reset();
    g_view_snapshots.copies[0].projection_distance = 512.0f;
    raised_ = writers::write_humanoid_pose_clip(writers::humanoid_rest_pose(), arm_turned(-90.0f), 1.0f);
    rest_ = writers::write_humanoid_pose_clip(writers::humanoid_rest_pose(), writers::humanoid_rest_pose(), 1.0f);
  }
  void TearDown() override {
    for (void* b : arena_blocks_) heap_free(b);
    reset_character_models();
    reset_model_lists();
    reset_light_sets();
    reset_graphics_startup();
    reset_match_state();
    foot_adjust_reset();
    view_snapshot_reset();
    init_animation_time_scale();
    if (made_rings_) release_presets();
    CharacterDrawTest::TearDown();
  }

  // The player model of figure slot kSlot facing the camera at depth 256,
  // feet at y 49, linked to the slot's match player and motion player.
  CharacterModel* figure() {
    MatchPlayer& p = g_match_players.slots[kSlot];
    p.id = kSlot;
    p.motion_slot = kSlot;
    p.facing = 0;
    p.x = 0.0f;
    p.y = 49.0f / 0.2f;
    p.z = 256.0f / 0.2f;
    g_motion_players.players[kSlot].active = 1;
    CharacterModel* m = charmodel_create(kSlot);
    charmodel_set_body(m, blocks_.parts, kPlayerLodLevels, blocks_.head_block);
    charmodel_build_instance(m);
    m->facing = 16384;
    m->position[0] = p.x;
    m->position[1] = p.y;
    m->position[2] = p.z;
    return m;
  }

  // A motion record in loaded memory with its clip 32 bytes on.
  const MotionRecord* record_of(const std::vector<std::uint8_t>& clip) {
    auto* block = static_cast<std::uint8_t*>(heap_malloc(32 + clip.size()));
    EXPECT_NE(block, nullptr);
    std::memset(block, 0, 32);
    block[20] = 32;
    std::memcpy(block + 32, clip.data(), clip.size());
    arena_blocks_.push_back(block);
    return reinterpret_cast<const MotionRecord*>(block);
  }

  static D3DXVECTOR3 node_position(const ModelInstance* inst, int set, int n) {
    const D3DXMATRIX& m = inst->node_sets[static_cast<std::size_t>(set)].nodes[static_cast<std::size_t>(n)].matrix;
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
  }

  std::vector<std::uint8_t> raised_, rest_;
  std::vector<void*> arena_blocks_;
  bool made_rings_ = false;
};

// Shoulder height (y -80) beside the figure, 39 units out: empty while the
// arms hang, covered by the lifted arm on one side.
constexpr int kArmRow = 240 + 2 * (49 - 80);
constexpr int kArmOut = 2 * 39;

TEST_F(PosedFigureTest, AClipOnTheNodeSetsPosesTheDrawnPlayer) {
  set_model_rendering(1);
  CharacterModel* m = figure();
  ASSERT_EQ(m->instance->node_sets.size(), 4u) << "two node sets and the two spare ones";
  const std::vector<std::uint32_t> standing = frame();
  EXPECT_EQ(at(standing, 320 + kArmOut, kArmRow), kBackground);
  EXPECT_EQ(at(standing, 320 - kArmOut, kArmRow), kBackground);

  model_play_on_node_sets(m->instance, AnimData{raised_.data(), static_cast<std::uint32_t>(raised_.size())}, 1.0f);
  const std::vector<std::uint32_t> lifted = frame();
  const bool right = at(lifted, 320 + kArmOut, kArmRow) != kBackground;
  const bool left = at(lifted, 320 - kArmOut, kArmRow) != kBackground;
  EXPECT_TRUE(right != left) << "one arm lifted out sideways";
  // The rest of the figure stands as it did: the feet and the head.
  EXPECT_EQ(at(lifted, 320 + 14, 240 + 2 * (49 - 3)), at(standing, 320 + 14, 240 + 2 * (49 - 3)));
  EXPECT_EQ(at(lifted, 320, 240 + 2 * (49 - 92)), at(standing, 320, 240 + 2 * (49 - 92)));

  // The generated default pose (start-up animation entry 0) holds the rest
  // pose: a rebuilt instance stands again.
  const std::vector<std::uint8_t> list = writers::write_startup_anim_list({});
  const std::uint32_t size = packed_block_output_size(list.data(), list.size());
  void* raw = heap_malloc_in(1, list.size());
  std::memcpy(raw, list.data(), list.size());
  void* data = unpack_block_in_area(raw, list.size(), 1);
  heap_free(raw);
  startup_table_loaded(kStartupAnimFile, data, size);
  ASSERT_TRUE(static_cast<bool>(startup_anim_clip(0)));
  charmodel_destroy(m);
  m = figure();
  EXPECT_EQ(m->instance->node_sets[0].pose.clip.bytes, startup_anim_clip(0).bytes);
  EXPECT_EQ(frame(), standing);
}

TEST_F(PosedFigureTest, TheMotionBlendMixesThePreviousAndCurrentMotions) {
  CharacterModel* m = figure();
  const MotionRecord* raised = record_of(raised_);
  const MotionRecord* rest = record_of(rest_);
  // Forearm origin: (14, -65) hanging; (29, -80) with the arm lifted.
  struct Case {
    float progress;
    float x, y;
  } cases[] = {{1.0f, 29.0f, -80.0f}, {0.0f, 14.0f, -65.0f}, {0.5f, 14.0f + 15.0f * std::sqrt(0.5f), -80.0f + 15.0f * std::sqrt(0.5f)}};
  for (const Case& c : cases) {
    pose_model_from_motions(m, raised, 60.0f, false, rest, 0.0f, false, c.progress);
    anim_evaluate_pose(&m->instance->node_sets[0].pose);
    const D3DXVECTOR3 f = node_position(m->instance, 0, writers::kBoneForearmL);
    EXPECT_NEAR(f.x, c.x, 1e-3f) << c.progress;
    EXPECT_NEAR(f.y, c.y, 1e-3f) << c.progress;
  }
  // Mirrored, the other arm is lifted.
  pose_model_from_motions(m, raised, 60.0f, true, nullptr, 0.0f, false, 1.0f);
  anim_evaluate_pose(&m->instance->node_sets[0].pose);
  EXPECT_NEAR(node_position(m->instance, 0, writers::kBoneForearmR).x, -29.0f, 1e-3f);
  EXPECT_NEAR(node_position(m->instance, 0, writers::kBoneForearmL).x, 14.0f, 1e-3f);
  // A record without a playable clip leaves the pose alone.
  MotionRecord outside{};
  pose_model_from_motions(m, &outside, 0.0f, false, nullptr, 0.0f, false, 1.0f);
  EXPECT_NEAR(node_position(m->instance, 0, writers::kBoneForearmL).x, 14.0f, 1e-3f);
}

// Motions are played in frames of 1/60 s once the model frame is set up: a
// figure shows the key of the frame it is at, and each update moves it on by
// one frame.
TEST_F(PosedFigureTest, AFigureShowsThePoseOfTheFrameItIsAt) {
  CharacterModel* m = figure();
  const MotionRecord* raised = record_of(raised_);
  // The one-second clip turns the arm 90 degrees: frame 30 is half way.
  const float h = 15.0f * std::sqrt(0.5f);
  struct Case {
    float frame, x, y;
  } cases[] = {{0.0f, 14.0f, -65.0f}, {30.0f, 14.0f + h, -80.0f + h}, {60.0f, 29.0f, -80.0f}};
  for (const Case& c : cases) {
    pose_model_from_motions(m, raised, c.frame, false, nullptr, 0.0f, false, 1.0f);
    AnimPlayer& pose = m->instance->node_sets[0].pose;
    EXPECT_FLOAT_EQ(pose.time, c.frame / 60.0f) << c.frame;
    anim_evaluate_pose(&pose);
    const D3DXVECTOR3 f = node_position(m->instance, 0, writers::kBoneForearmL);
    EXPECT_NEAR(f.x, c.x, 1e-3f) << c.frame;
    EXPECT_NEAR(f.y, c.y, 1e-3f) << c.frame;
  }
  pose_model_from_motions(m, raised, 12.0f, false, nullptr, 0.0f, false, 1.0f);
  AnimPlayer& pose = m->instance->node_sets[0].pose;
  anim_player_update(&pose, 0);
  EXPECT_FLOAT_EQ(pose.time, 13.0f / 60.0f) << "one update is one frame";
  anim_player_update(&pose, 0);
  EXPECT_FLOAT_EQ(pose.time, 14.0f / 60.0f);
}

TEST_F(PosedFigureTest, DrawnBoneQueriesOnThePosedFigure) {
  set_model_rendering(1);
  CharacterModel* m = figure();
  MatchPlayer* p = &g_match_players.slots[kSlot];
  frame();
  // Head (0, -87) and left hand (14, -52) in render units, turned by the
  // facing + 0x4000, in game units (x5, x negated) about the figure.
  struct Case {
    std::uint16_t facing;
    int bone;
    float dx, dy, dz;
  } cases[] = {{0, 16, 0, -435, 0}, {0xc000, 17, -70, -260, 0}, {0, 17, 0, -260, 70}};
  for (const Case& c : cases) {
    p->facing = c.facing;
    const BoneWorldPosition b = drawn_bone_world_position(p, c.bone);
    EXPECT_NEAR(b.x, p->x + c.dx, 1e-2f) << c.bone << " " << c.facing;
    EXPECT_NEAR(b.y, p->y + c.dy, 1e-2f);
    EXPECT_NEAR(b.z, p->z + c.dz, 1e-2f);
  }
  // While a replay is shown the facing is not used.
  g_match_players.state.replay_playback = 1;
  EXPECT_NEAR(drawn_bone_world_position(p, 17).z, p->z + 70, 1e-2f);
  g_match_players.state.replay_playback = 0;
  p->facing = 0;

  // Past the drawn part's nodes (a 12-node part draws: 16 and up) the node
  // set's matrix with its bone scale is taken.
  m->instance->drawn_part = 3;
  m->bone_scales[16][3] = 2.0f;
  EXPECT_NEAR(drawn_bone_world_position(p, 16).y, p->y - 870, 1e-2f);
  // No such bone, or a model not built: where the figure stands.
  const BoneWorldPosition standing{p->x, p->y, p->z};
  EXPECT_EQ(drawn_bone_world_position(p, 19), standing);
  charmodel_destroy(m);
  EXPECT_EQ(drawn_bone_world_position(p, 16), standing);
}

// The match's bone queries pose the figure's body as the match keeps it from
// its own motion state, not the drawn pose: drawing it or not, at any level
// of detail, culled, with the drawn bones moved afterwards (as the head look
// and the foot placement do) or with no model at all, the answers stay the
// same.
TEST_F(PosedFigureTest, MatchBoneQueriesDoNotDependOnDrawing) {
  CharacterModel* m = figure();
  MatchPlayer* p = &g_match_players.slots[kSlot];
  const float up[3] = {0, -1, 0};
  auto query = [&] {
    std::vector<float> out;
    for (int bone : {9, 12, 16, 17}) {
      const BoneWorldPosition b = figure_bone_position(*p, bone);
      out.insert(out.end(), {b.x, b.y, b.z});
    }
    const BoneWorldPosition b = figure_bone_point_position(*p, 16, up);
    out.insert(out.end(), {b.x, b.y, b.z});
    return out;
  };
  // Before the body is taken every bone is where the figure stands.
  EXPECT_EQ(figure_bone_position(*p, 16), (BoneWorldPosition{p->x, p->y, p->z}));
  take_figure_body(kSlot);
  const std::vector<float> undrawn = query();
  // Head (0, -87) and left hand (14, -52) in render units about the figure,
  // a point 160 model units above the head.
  struct Case {
    std::size_t at;
    float dx, dy, dz;
  } cases[] = {{6, 0, -435, 0}, {9, 0, -260, 70}, {12, 0, (-87.0f - 160.0f) * 5.0f, 0}};
  for (const Case& c : cases) {
    EXPECT_NEAR(undrawn[c.at], p->x + c.dx, 1e-2f) << c.at;
    EXPECT_NEAR(undrawn[c.at + 1], p->y + c.dy, 1e-2f) << c.at;
    EXPECT_NEAR(undrawn[c.at + 2], p->z + c.dz, 1e-2f) << c.at;
  }

  set_model_rendering(1);
  for (int level : {0, 3}) {
    m->instance->current_part = level;
    frame();
    m->instance->drawn_part = level;
    // What the drawn frame does to the drawn bones after the pose pass.
    for (InstancePart& part : m->instance->parts) {
      if (!part.copy) continue;
      for (D3DXMATRIX& node : part.copy->node_matrices) node.m[3][1] -= 40.0f;
    }
    for (NodeSet& set : m->instance->node_sets)
      for (BoneNode& node : set.nodes) node.matrix.m[3][0] += 25.0f;
    EXPECT_EQ(query(), undrawn) << "drawn at level " << level;
  }
  m->culled = 1;
  p->x += 100.0f;
  const std::vector<float> moved = query();
  EXPECT_NEAR(moved[6], undrawn[6] + 100.0f, 1e-2f) << "a culled figure still answers where it stands";
  p->x -= 100.0f;

  // The pose follows the motion state: motion 1 lifts the left arm, its hand
  // out to (42, -80) at frame 60 (half way at frame 30), the other arm on
  // the mirrored side; a blend from the rest pose takes the mix.
  constexpr std::uint16_t kLift = 1, kRest = 2;
  g_motion_table.records[kLift] = arena_addr(record_of(raised_));
  g_motion_table.records[kRest] = arena_addr(record_of(rest_));
  MotionPlayer& mp = g_motion_players.players[kSlot];
  mp.motion_id = kLift;
  struct Motion {
    float frame;
    std::uint8_t mirror;
    float progress;
    int bone;
    float hand_x;  // render units, on the figure's left
  } motions[] = {{60, 0, 1.0f, 17, 42.0f}, {60, 1, 1.0f, 18, -42.0f}, {60, 0, 0.0f, 17, 14.0f}, {0, 0, 1.0f, 17, 14.0f}};
  std::vector<BoneWorldPosition> posed;
  for (const Motion& c : motions) {
    mp.frame = c.frame;
    mp.mirror = c.mirror;
    mp.blend_progress = c.progress;
    mp.blend_from_motion = kRest;
    posed.push_back(figure_bone_position(*p, c.bone));
    // Facing 0 turns the figure's left (render +x) onto game +z.
    EXPECT_NEAR(posed.back().z, p->z + c.hand_x * 5.0f, 1e-2f) << c.frame << " " << int(c.mirror);
  }
  // Without the model the same motion states give the same answers.
  charmodel_destroy(m);
  for (std::size_t i = 0; i < std::size(motions); ++i) {
    mp.frame = motions[i].frame;
    mp.mirror = motions[i].mirror;
    mp.blend_progress = motions[i].progress;
    EXPECT_EQ(figure_bone_position(*p, motions[i].bone), posed[i]) << i;
  }
  mp = MotionPlayer{};
}

TEST_F(PosedFigureTest, FeetBelowTheGroundArePlacedOnIt) {
  set_model_rendering(1);
  CharacterModel* m = figure();
  frame();
  RuntimeMesh* part = m->instance->parts[0].copy.get();
  // The foot pushed 2 units below the ground and 8 forward, so the leg bends
  // in a plane.
  auto sink_left_foot = [&] {
    D3DXMATRIX& f = mesh_node_matrices(part)[writers::kBoneFootL];
    f.m[3][1] = 2.0f;
    f.m[3][2] = 8.0f;
  };
  auto left_foot_y = [&] { return part->node_matrices[writers::kBoneFootL].m[3][1]; };
  sink_left_foot();
  foot_adjust_all();
  EXPECT_EQ(left_foot_y(), 2.0f) << "the adjust-feet flag is clear";
  g_foot_adjust.adjust_feet = 1;
  m->culled = 1;
  foot_adjust_all();
  EXPECT_EQ(left_foot_y(), 2.0f) << "a culled model is left alone";
  m->culled = 0;
  foot_adjust_all();
  EXPECT_NEAR(left_foot_y(), kGroundLevel, 1e-3f);
  // The shin keeps its length: knee at (7, -27, 0), foot at (7, 2, 8).
  const D3DXMATRIX& knee = part->node_matrices[writers::kBoneShinL];
  const D3DXMATRIX& foot = part->node_matrices[writers::kBoneFootL];
  const float dx = foot.m[3][0] - knee.m[3][0], dy = foot.m[3][1] - knee.m[3][1], dz = foot.m[3][2] - knee.m[3][2];
  EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), std::sqrt(29.0f * 29.0f + 8.0f * 8.0f), 1e-3f);
  EXPECT_NEAR(dx, 0.0f, 1e-4f) << "in the leg's plane";
}

TEST_F(PosedFigureTest, ReplayPoseBlendsTheRecordsAroundTheCurrentFrame) {
  CharacterModel* m = figure();
  const MotionRecord* raised = record_of(raised_);
  // Records as the replay recorder keeps them: motion 1 plays the lifted
  // arm clip; its time picks how far the arm is lifted (60 frames: out).
  static const MotionRecord* s_raised;
  s_raised = raised;
  auto pose = [](AnimPlayer* player, const ReplayRecord& r) {
    anim_player_start(player, s_raised, r.time);
    anim_player_update(player, 0);
  };
  std::vector<ReplayRecord> ring(kReplayFrames);
  for (int i = 0; i < kReplayFrames; ++i) {
    ring[i].motion = 1;
    ring[i].time = static_cast<float>(std::min(i * 10, 60));
    ring[i].flags = i == 0 ? 1 : 0;
  }
  const ReplayWindow window{0, kReplayFrames - 1};
  m->just_shown = 1;
  // Frames 2 (time 20) and 3 (time 30), half-way: the arm at 25 frames,
  // turned 37.5 degrees.
  replay_pose(m, 1.0f, ring.data(), window, 2, 4, pose);
  AnimPlayer* c = &m->instance->node_sets[0].pose;
  anim_evaluate_pose(c);
  const float a = 37.5f * 3.14159265f / 180.0f;
  D3DXVECTOR3 f = node_position(m->instance, 0, writers::kBoneForearmL);
  EXPECT_NEAR(f.x, 14.0f + 15.0f * std::sin(a), 1e-3f);
  EXPECT_NEAR(f.y, -80.0f + 15.0f * std::cos(a), 1e-3f);
  // While the figure's motion blends in, the history strategy gives the
  // current record's pose towards the next one.
  replay_pose(m, 0.5f, ring.data(), window, 2, 0, pose);
  anim_evaluate_pose(c);
  f = node_position(m->instance, 0, writers::kBoneForearmL);
  EXPECT_NEAR(f.x, 14.0f + 15.0f * std::sin(30.0f * 3.14159265f / 180.0f), 1e-3f);
}

// The drop shadow: a quad on the ground under the figure's root, handed to
// the primitive drawer with the shadow's alpha, only while shadows have a
// strength.
TEST_F(PosedFigureTest, TheDropShadowIsDrawnUnderTheFigure) {
  set_model_rendering(1);
  CharacterModel* m = figure();
  ASSERT_EQ(m->instance->current_extra, 0);
  const DropShadowRecord* r = m->instance->extras[0].draw;
  ASSERT_NE(r, nullptr);
  g_lights.shadow_opacity = 0.0f;
  frame();
  const std::uint32_t used = g_rings.vertex_used;
  g_lights.shadow_opacity = 0.7f;
  const std::vector<std::uint32_t> px = frame();
  ASSERT_EQ(g_rings.vertex_used - g_rings.vertex_start, 4u) << "one quad";
  EXPECT_NE(g_rings.vertex_used, used);
  // Ring vertices: position, colour, texture coordinates.
  struct RingVertex {
    float x, y, z;
    std::uint32_t colour;
    float u, v;
  } v[4];
  std::uint8_t* bytes = nullptr;
  Direct3DVertexBuffer8* ring = g_rings.vertex[g_rings.vertex_current];
  ASSERT_EQ(ring->Lock(g_rings.vertex_start * sizeof(RingVertex), sizeof v, &bytes, D3DLOCK_READONLY), D3D_OK);
  std::memcpy(v, bytes, sizeof v);
  ring->Unlock();
  // Size 70 about the hips (x 0, z 256), on the ground (y 49).
  for (const RingVertex& c : v) {
    EXPECT_FLOAT_EQ(c.y, 49.0f);
    EXPECT_FLOAT_EQ(std::fabs(c.x), 70.0f);
    EXPECT_FLOAT_EQ(std::fabs(c.z - 256.0f), 70.0f);
  }
  // Strength: the shadow fade of its depth x the opacity 0.7 of 255.
  const ModelInstance* inst = m->instance;
  EXPECT_NEAR(m->depth, 0.5f, 0.01f);
  EXPECT_GT(inst->shadow_fade, 0.25f);
  EXPECT_EQ(r->alpha, static_cast<std::uint8_t>(inst->shadow_fade * inst->shadow * 0.7f * 255.0f));
  // The figure is drawn after it as before.
  EXPECT_NE(at(px, 320, 240), kBackground);
}

// The far levels of detail draw the head as part of the body: the figure
// keeps its height and its face at every level.
TEST_F(PosedFigureTest, FarLevelsKeepTheHead) {
  set_model_rendering(1);
  CharacterModel* m = figure();
  charmodel_set_lod_lock(m, 1);
  charmodel_apply_lod(m, 0);
  const int top = top_row(frame());
  for (int level : {3, 4}) {
    charmodel_apply_lod(m, level);
    const std::vector<std::uint32_t> px = frame();
    EXPECT_EQ(m->instance->current_part, level);
    EXPECT_NEAR(top_row(px), top, 3) << level;
    EXPECT_NE(at(px, 320, 240 + 2 * (49 - 92)), kBackground) << "the face at level " << level;
  }
}

// Planar shadows: the extra mesh drawn by the light set's shadow matrices,
// those of type-4 lights rebuilt from the light's place relative to the
// figure, with the shadow plane row set from the shadow values.
TEST_F(PosedFigureTest, PlanarShadowMatricesFollowTheFigure) {
  set_model_rendering(1);
  CharacterModel* m = figure();
  const std::vector<std::uint8_t> quad = writers::write_mesh_data(writers::make_drop_shadow_mesh(70, 0x53484130));
  ASSERT_EQ(model_attach_extra_mesh(m->instance, 0, MeshData{quad.data(), static_cast<std::uint32_t>(quad.size())}), 0);
  begin_light_set(0, 0, 1);
  const float light[3] = {100, -500, 300};
  set_shadow_light(0, 0, light, 4);
  g_lights.shadow_plane_height = -5.0f;
  g_model_renderer.shadow_row[1] = 0.0f;
  frame();
  const float* at = m->instance->position;
  const float relative[3] = {light[0] - at[0], light[1] - at[1], light[2] - at[2]};
  D3DXMATRIX expected;
  D3DXMatrixIdentity(&expected);
  shadow_matrix(&expected, relative, 0.0f, 999.9f, 0.0f, 0);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(g_lights.shadow_matrices[0].m[r][c], expected.m[r][c]) << r << c;
  EXPECT_NE(g_model_renderer.shadow_row[1], 0.0f);
  model_detach_extra_mesh(m->instance, 0);
}

// The generated drop shadow: the texture (129) and the shadow quads of the
// start-up data, under a figure on a green pitch: the ground beside his feet
// is darker than the pitch further out, and stays green; a fainter shadow
// (less opacity) darkens it less.
TEST_F(PosedFigureTest, TheDropShadowDarkensThePitchUnderTheFigure) {
  for (FileId id : {FileId{0x11197}, FileId{0x1111a}}) {
    const writers::DemoFileRow* row = writers::find_demo_file(id);
    ASSERT_NE(row, nullptr);
    const std::vector<std::uint8_t> file = row->write(writers::DemoContext{});
    const std::uint32_t size = packed_block_output_size(file.data(), file.size());
    startup_table_loaded(id, unpack_block_alloc(file.data(), file.size()), size);
  }
  ASSERT_NE(TexGet(kDropShadowTexture), nullptr);
  // The texture pool's set-up names the shadow texture.
  g_graphics_startup.shadow_texture = kDropShadowTexture;
  set_model_rendering(1);
  figure();
  constexpr std::uint32_t kPitch = 0x2f7a32;
  const std::vector<std::uint32_t> px = draw_character_frame(device_, kPitch);
  // Beside the feet (row 345, a little nearer than the feet), and well out.
  const std::uint32_t near = at(px, 320 + 40, 345), far = at(px, 320 + 250, 345);
  EXPECT_EQ(far, kPitch);
  auto green = [](std::uint32_t c) { return static_cast<int>(c >> 8 & 255); };
  EXPECT_LT(green(near), green(kPitch) - 10) << std::hex << near;
  EXPECT_GT(green(near), static_cast<int>(near >> 16 & 255)) << "still the pitch's green";
  g_lights.shadow_opacity *= 0.5f;
  const std::uint32_t fainter = at(draw_character_frame(device_, kPitch), 320 + 40, 345);
  EXPECT_GT(green(fainter), green(near)) << std::hex << fainter;
  EXPECT_LT(green(fainter), green(kPitch)) << std::hex << fainter;
}

}  // namespace
