/*
 * Builds simple box-shaped props and their looping animations as stored bytes. A model starts as a
 * list of coloured boxes, which boxes_mesh turns into a skinned mesh; it is then serialised, set
 * into a scene model block and packed. A clip is sampled at fixed keys, written as a packed clip,
 * gathered into a clip table and packed the same way. The two paths meet in the prop skeletons:
 * the same positions give a mesh its rest pose and a clip its node offsets, so both must be built
 * from the same one. Nothing here keeps mutable state, so the builders can be called in any order.
 */
#include "writers/scene_prop_writer.h"
#include "writers/stretcher_scene_motions.h"

#include <array>
#include <cmath>

#include "platform/math_constants.h"
#include "writers/clip_writer.h"
#include "writers/humanoid_writer.h"
#include "writers/packed_block_writer.h"

namespace writers {

namespace {

// The vertex layout, given both to the vertex block and to each draw list; the two have to agree.
constexpr std::uint8_t kFlags = kDrawNormals | draw_tex_sets(1) | draw_bones(2);
// Stored material colours are 3/5 of the colour seen (see HumanoidOptions).
constexpr float kStoredShare = 0.6f;
// The event props are drawn at this size.
constexpr float kEventSize = 2.56f;

// An axis-aligned box with min below max on each axis, which the face winding relies on. `node`
// indexes the rest positions and `material` the colours passed to boxes_mesh; neither is
// range-checked.
struct PropBox {
  float min[3];
  float max[3];
  int node;
  int material;
};

// Scales each channel by kStoredShare and drops the fraction, so 120 is stored as 72. Diffuse and
// ambient get the same value.
MeshMaterialSpec material_of(const std::uint8_t colour[3]) {
  MeshMaterialSpec m;
  m.kind = 1;
  for (int c = 0; c < 3; ++c) {
    const auto v = static_cast<std::uint8_t>(static_cast<float>(colour[c]) * kStoredShare);
    m.diffuse[c] = v;
    m.ambient[c] = v;
  }
  return m;
}

// A skinned mesh of boxes, each on one node; node i rests at rest[i] with
// parent i - 1.
MeshDataSpec boxes_mesh(const std::vector<PropBox>& boxes, const std::vector<std::array<float, 3>>& rest,
                        const std::vector<std::array<std::uint8_t, 3>>& colours, std::uint32_t key) {
  MeshDataSpec spec;
  spec.key = key;
  spec.nodes.resize(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // Rest positions are absolute and stored negated, which takes a vertex into its node's own
    // space. Node 1 of the held props stores +130 in y here, while its clip holds the offset from
    // node 0, -130 - (-100) = -30.
    for (int c = 0; c < 3; ++c) spec.nodes[i].translation[c] = -rest[i][c];
    spec.parents.push_back(static_cast<std::int16_t>(static_cast<int>(i) - 1));
  }
  for (const auto& c : colours) spec.materials.push_back(material_of(c.data()));
  spec.texture_ids = {kHumanoidPlainTextureId};
  std::vector<MeshVertex> verts;
  // Triangles are gathered per material, so each material needs one draw list however its boxes
  // are spread.
  std::vector<std::vector<std::uint16_t>> by_material(colours.size());
  // Starts inside out, so the first box sets all six bounds.
  float box[6] = {1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};
  for (const PropBox& b : boxes) {
    for (int c = 0; c < 3; ++c) {
      box[c] = std::fmin(box[c], b.min[c]);
      box[3 + c] = std::fmax(box[3 + c], b.max[c]);
    }
    // Six faces, four corners each, normal outward.
    for (int axis = 0; axis < 3; ++axis)
      for (int side = 0; side < 2; ++side) {
        // The cyclic choice makes u cross w point along +axis. Corners 0 to 3 go (min, min), (max,
        // min), (max, max), (min, max) in u and w, so that order faces +axis and the low side
        // needs it reversed.
        const int u = (axis + 1) % 3, w = (axis + 2) % 3;
        // Faces share no corners because their normals differ, so a box takes 24 vertices. The
        // 16-bit indices therefore hold at most 2730 boxes.
        const auto base = static_cast<std::uint16_t>(verts.size());
        for (int k = 0; k < 4; ++k) {
          MeshVertex v;
          v.position[axis] = side ? b.max[axis] : b.min[axis];
          v.position[u] = (k == 1 || k == 2) ? b.max[u] : b.min[u];
          v.position[w] = (k >= 2) ? b.max[w] : b.min[w];
          for (float& n : v.normal) n = 0.0f;
          v.normal[axis] = side ? 1.0f : -1.0f;
          v.bones[0] = static_cast<std::uint8_t>(b.node);
          v.uv[0][0] = (k == 1 || k == 2) ? 1.0f : 0.0f;
          v.uv[0][1] = k >= 2 ? 1.0f : 0.0f;
          verts.push_back(v);
        }
        // Wound to face outward on either side.
        const std::uint16_t a = base, b1 = static_cast<std::uint16_t>(base + 1), c2 = static_cast<std::uint16_t>(base + 2),
                            d = static_cast<std::uint16_t>(base + 3);
        auto& t = by_material[static_cast<std::size_t>(b.material)];
        if (side) t.insert(t.end(), {a, b1, c2, a, c2, d});
        else t.insert(t.end(), {a, c2, b1, a, d, c2});
      }
  }
  DisplayListWriter dl;
  dl.cull(0);
  // The bone list is the identity, so the node number stored in a vertex is also its slot in this
  // list.
  std::vector<std::uint8_t> nodes;
  for (std::size_t i = 0; i < rest.size(); ++i) nodes.push_back(static_cast<std::uint8_t>(i));
  dl.bones(nodes);
  dl.callback(0);
  dl.texture(0);
  for (std::size_t m = 0; m < by_material.size(); ++m) {
    // A colour that no box uses stays in the material table but gets no draw list.
    if (by_material[m].empty()) continue;
    dl.material(static_cast<std::uint16_t>(m));
    dl.list(kFlags, by_material[m], 0, static_cast<std::uint16_t>(verts.size()));
  }
  dl.end();
  set_skinned_block(&spec, kFlags, verts, dl, box);
  return spec;
}

// Root first, tip second: the position in the list is the node number the boxes refer to.
std::vector<std::array<float, 3>> rest_of(const PropSkeleton& s) {
  return {{s.root[0], s.root[1], s.root[2]}, {s.tip[0], s.tip[1], s.tip[2]}};
}

// Scales about the origin, so a foot at height 0 stays on the ground.
PropBox scaled(PropBox b, float k) {
  for (int c = 0; c < 3; ++c) {
    b.min[c] *= k;
    b.max[c] *= k;
  }
  return b;
}

// A unit quaternion stored x, y, z, w for a turn of `a` radians; `axis` must be 0 to 2, as slot 3
// holds the cosine. A half turn about y gives (0, 1, 0, 0).
std::array<float, 4> turn_about(int axis, float a) {
  std::array<float, 4> q{0, 0, 0, std::cos(a * 0.5f)};
  q[static_cast<std::size_t>(axis)] = std::sin(a * 0.5f);
  return q;
}

// A two-node clip: at key k of `keys` (the last repeating the first) node 0
// turns by root(k) about `root_axis` and node 1 by tip(k) about `tip_axis`.
template <typename RootTurn, typename TipTurn>
std::vector<std::uint8_t> two_node_clip(const PropSkeleton& s, int keys, float seconds, int root_axis, RootTurn root,
                                        int tip_axis, TipTurn tip) {
  PackedClipSpec spec;
  spec.mode = 1;
  spec.loop = true;
  spec.duration = seconds;
  spec.roots = {true, false};
  // Writes keys + 1 entries; the modulo makes the last pose exactly equal to the first. With 8
  // keys over 8 seconds the entries are 8/9 s apart, from 0.889 s to 8 s.
  for (int k = 0; k <= keys; ++k) {
    std::vector<BonePose> pose(kPropClipNodes);
    pose[0].rotation = turn_about(root_axis, root(k % keys));
    pose[1].rotation = turn_about(tip_axis, tip(k % keys));
    for (int c = 0; c < 3; ++c) {
      pose[0].position[static_cast<std::size_t>(c)] = s.root[c];
      // Node 1 hangs from node 0, so its position is relative and the root's turn carries it
      // along.
      pose[1].position[static_cast<std::size_t>(c)] = s.tip[c] - s.root[c];
    }
    spec.entries.push_back({seconds * static_cast<float>(k + 1) / static_cast<float>(keys + 1), pose});
  }
  return write_packed_clip(spec);
}

// The last step of each demo file; the block and table writers above it return unpacked bytes.
std::vector<std::uint8_t> packed(const std::vector<std::uint8_t>& bytes) { return write_packed_block(bytes, 1); }

const std::array<std::uint8_t, 3> kPole{120, 120, 125}, kRed{205, 30, 35}, kWhite{235, 235, 235},
    kGold{225, 180, 40}, kDark{40, 42, 48}, kSkin{200, 155, 125}, kBlack{20, 20, 22}, kCanvas{215, 200, 150};

// The stretcher's poles (prop-space x) and their ends (z), and the canvas
// between them. The bearers stand about 360 pitch units apart across it and
// 620 along it; a pole runs 44 units (1.1 m) in from each side's bearers.
constexpr float kPoleX[2] = {-22.0f, -50.0f};
constexpr float kPoleFront = 6.0f, kPoleBack = -132.0f;
constexpr float kPoleHalf = 1.0f;
// The canvas stops 12 units short of the poles at both ends, leaving bare the ends where
// stretcher_handles puts its points.
constexpr float kCanvasFront = -6.0f, kCanvasBack = -120.0f;

// Eleven numbers for nine file builders: the photographers (38, 44) and the team flag (62, 63)
// each serve two.
constexpr int kScenePropFiles[] = {25, 26, 27, 34, 35, 37, 38, 44, 62, 63, 88};

}  // namespace

std::span<const int> demo_scene_prop_files() { return kScenePropFiles; }

// The pole is on node 0, whose rest height of -100 lies within it, so it tilts about the grip. The
// cloth starts at the pole's side and node 1 lies on the pole's axis, so a turn about y swings it
// round the pole.
MeshDataSpec make_held_flag_mesh() {
  // The pole in the raised hand, the flag at its top.
  const std::vector<PropBox> boxes = {
      {{-1.0f, -132.0f, -1.0f}, {1.0f, -60.0f, 1.0f}, 0, 0},
      {{1.0f, -132.0f, -0.4f}, {31.0f, -116.0f, 0.4f}, 1, 1},
      {{1.0f, -116.0f, -0.4f}, {31.0f, -110.0f, 0.4f}, 1, 2},
  };
  return boxes_mesh(boxes, rest_of(kHeldPropSkeleton), {kPole, kRed, kWhite}, 0x50464c47);
}

MeshDataSpec make_held_banner_mesh() {
  // Two sticks held apart, the banner between them above the head.
  const std::vector<PropBox> boxes = {
      {{-36.0f, -132.0f, -1.0f}, {-34.0f, -90.0f, 1.0f}, 0, 0},
      {{34.0f, -132.0f, -1.0f}, {36.0f, -90.0f, 1.0f}, 0, 0},
      {{-34.0f, -131.0f, -0.4f}, {34.0f, -118.0f, 0.4f}, 1, 1},
      {{-34.0f, -118.0f, -0.4f}, {34.0f, -106.0f, 0.4f}, 1, 2},
  };
  return boxes_mesh(boxes, rest_of(kHeldPropSkeleton), {kPole, kWhite, kRed}, 0x5042414e);
}

// The gold box reaches 0.3 further out in z than the white panel on both faces, so their surfaces
// don't coincide.
MeshDataSpec make_side_board_mesh() {
  // A stand and a panel that turns on it, built at the event props' size.
  const std::vector<PropBox> boxes = {
      {{-4.0f, -50.0f, -4.0f}, {4.0f, 0.0f, 4.0f}, 0, 0},
      {{-50.0f, -90.0f, -1.5f}, {50.0f, -50.0f, 1.5f}, 1, 1},
      {{-46.0f, -80.0f, -1.8f}, {46.0f, -60.0f, 1.8f}, 1, 2},
  };
  std::vector<PropBox> big;
  for (const PropBox& b : boxes) big.push_back(scaled(b, kEventSize));
  // The skeleton is not scaled, as its positions are already at the final size: the panel's
  // middle, -70 * 2.56 = -179.2, lies by the tip's -180.
  return boxes_mesh(big, rest_of(kBoardSkeleton), {kDark, kWhite, kGold}, 0x50424f41);
}

// The root is at the pole's foot, so the wave clip leans the whole flag about the ground.
MeshDataSpec make_team_flag_mesh() {
  const std::vector<PropBox> boxes = {
      {{-1.5f, -152.0f, -1.5f}, {1.5f, 0.0f, 1.5f}, 0, 0},
      {{1.5f, -152.0f, -0.4f}, {61.5f, -132.0f, 0.4f}, 1, 1},
      {{1.5f, -132.0f, -0.4f}, {61.5f, -112.0f, 0.4f}, 1, 2},
  };
  return boxes_mesh(boxes, rest_of(kTeamFlagSkeleton), {kPole, kWhite, kRed}, 0x54464c47);
}

// Crouching takes 30 off the leg box, 48 to 18, and lowers the boxes above it by the same amount
// without changing their size. The drop must stay below 48 or the leg box turns inside out.
MeshDataSpec make_photographer_mesh(bool crouching) {
  // A figure in dark clothes with a camera at his face, standing or on one
  // knee, built at the event props' size. The placed props are stored the
  // other way up (y up, turned half round about x when placed), the camera
  // toward -z.
  const float d = crouching ? 30.0f : 0.0f;
  const std::vector<PropBox> boxes = {
      {{-9.0f, 0.0f, -5.0f}, {9.0f, 48.0f - d, 5.0f}, 0, 0},
      {{-11.0f, 48.0f - d, -6.0f}, {11.0f, 78.0f - d, 6.0f}, 0, 0},
      {{-5.0f, 78.0f - d, -5.0f}, {5.0f, 94.0f - d, 5.0f}, 0, 1},
      {{-4.0f, 82.0f - d, -17.0f}, {4.0f, 90.0f - d, -5.0f}, 0, 2},
  };
  std::vector<PropBox> big;
  for (const PropBox& b : boxes) big.push_back(scaled(b, kEventSize));
  return boxes_mesh(big, {{0.0f, 0.0f, 0.0f}}, {kDark, kSkin, kBlack}, crouching ? 0x50484f31u : 0x50484f30u);
}

// The order goes round the stretcher: front and back alternate in pairs, starting and ending on
// the x = -22 side.
std::array<std::array<float, 3>, kStretcherHandles> stretcher_handles() {
  return {{{kPoleX[0], 0.0f, kPoleFront}, {kPoleX[1], 0.0f, kPoleFront}, {kPoleX[1], 0.0f, kPoleBack},
           {kPoleX[0], 0.0f, kPoleBack}}};
}

MeshDataSpec make_stretcher_mesh() {
  std::vector<PropBox> boxes;
  for (const float x : kPoleX)
    boxes.push_back({{x - kPoleHalf, -kPoleHalf, kPoleBack}, {x + kPoleHalf, kPoleHalf, kPoleFront}, 0, 0});
  // kPoleX[1] is the lower x, so it gives the min side. The canvas runs from -49 to -23 and meets
  // the inner faces of both poles.
  boxes.push_back({{kPoleX[1] + kPoleHalf, -0.5f, kCanvasBack}, {kPoleX[0] - kPoleHalf, 0.5f, kCanvasFront}, 0, 1});
  return boxes_mesh(boxes, {{0.0f, 0.0f, 0.0f}}, {kPole, kCanvas}, 0x53545243);
}

std::vector<std::uint8_t> write_stretcher_clip(bool carried) {
  // Keys at the start, through the set-down and lift, and at the end: the
  // clip outlasts the scene and its closing fade, so its loop never shows.
  constexpr float kFramesPerSecond = 60.0f, kClipFrames = 600.0f, kKeyStep = 5.0f;
  std::vector<float> frames{0.0f};
  // The lift end gets a key of its own only if its distance from the arrival is a multiple of
  // kKeyStep. Both frames must lie between 0 and kClipFrames to keep the keys in time order.
  for (float f = kBearerArriveFrame; f <= kBearerLiftEndFrame; f += kKeyStep) frames.push_back(f);
  frames.push_back(kClipFrames);
  const auto pose_at = [carried](float frame) {
    std::vector<BonePose> pose(1);
    const float lift = stretcher_lift(carried, frame);
    // Blends from the ground at lift 0 to the carrying height at lift 1; a lift of 0.5 gives -2 +
    // (-36 * 0.5) = -20.
    pose[0].position = {0.0f, kStretcherGroundHeight + (kStretcherCarryHeight - kStretcherGroundHeight) * lift, 0.0f};
    return pose;
  };
  PackedClipSpec spec;
  spec.mode = 1;
  spec.loop = true;
  spec.duration = kClipFrames / kFramesPerSecond;
  spec.roots = {true};
  // Entry i ends span i at its time and holds the pose that starts it.
  for (std::size_t i = 0; i < frames.size(); ++i)
    spec.entries.push_back({(i == 0 ? 0.0f : frames[i]) / kFramesPerSecond, pose_at(frames[i == 0 ? 0 : i - 1])});
  // The loop's last entry already ends at 10 s but holds the pose of the key before. This one
  // repeats that time with the final pose, so the last span has something to end on.
  spec.entries.push_back({frames.back() / kFramesPerSecond, pose_at(frames.back())});
  return write_packed_clip(spec);
}

// Entry 0 of the outer block holds the parts and entry 1 the empty table. A part's place in
// `parts` is its part number.
std::vector<std::uint8_t> write_scene_model_block(const std::vector<std::vector<std::uint8_t>>& parts) {
  RelocatableBlockWriter table(static_cast<int>(parts.size()));
  for (std::size_t i = 0; i < parts.size(); ++i)
    table.set_entry(static_cast<int>(i), table.add_data(parts[i].data(), parts[i].size(), 16));
  RelocatableBlockWriter none(0);
  RelocatableBlockWriter outer(2);
  int n = 0;
  // Each sub-block: a 32-byte header, then its table.
  constexpr std::size_t kSubBlockHeaderBytes = 32;
  for (const auto& nested : {table.finish(), none.finish()}) {
    // The header stays zeroed. Its 32 bytes are a multiple of the 16 used for placing data, so the
    // nested table keeps that step inside the outer block.
    std::vector<std::uint8_t> sub(kSubBlockHeaderBytes, 0);
    sub.insert(sub.end(), nested.begin(), nested.end());
    outer.set_entry(n++, outer.add_data(sub.data(), sub.size(), 16));
  }
  return outer.finish();
}

// Unlike the model block, the table stands alone with no sub-block header. A clip's place in
// `clips` is the number it is played by.
std::vector<std::uint8_t> write_scene_clip_table(const std::vector<std::vector<std::uint8_t>>& clips) {
  RelocatableBlockWriter table(static_cast<int>(clips.size()));
  for (std::size_t i = 0; i < clips.size(); ++i)
    table.set_entry(static_cast<int>(i), table.add_data(clips[i].data(), clips[i].size(), 16));
  return table.finish();
}

// The stand's turn is always 0; only the panel moves, by 45 degrees a key about the upright axis.
std::vector<std::uint8_t> write_board_turn_clip() {
  constexpr int kKeys = 8;
  return two_node_clip(
      kBoardSkeleton, kKeys, 8.0f, 1, [](int) { return 0.0f; }, 1,
      [](int k) { return 2.0f * kPi * static_cast<float>(k) / kKeys; });
}

// Both nodes follow one sine, so pole and cloth reach their extremes together: 0.15 rad (about 9
// degrees) sideways and 0.6 rad (about 34 degrees) about the upright. The phase counts in whole
// waves, so 0.25 starts the clip at full sway.
std::vector<std::uint8_t> write_prop_wave_clip(const PropSkeleton& s, float phase) {
  constexpr int kKeys = 8;
  const auto at = [phase](int k) { return std::sin(2.0f * kPi * (static_cast<float>(k) / kKeys + phase)); };
  return two_node_clip(
      s, kKeys, 1.2f, 2, [at](int k) { return 0.15f * at(k); }, 1, [at](int k) { return 0.6f * at(k); });
}

std::vector<std::uint8_t> demo_held_flag_file(const DemoContext&) {
  return packed(write_scene_model_block({write_mesh_data(make_held_flag_mesh())}));
}

std::vector<std::uint8_t> demo_held_banner_file(const DemoContext&) {
  return packed(write_scene_model_block({write_mesh_data(make_held_banner_mesh())}));
}

std::vector<std::uint8_t> demo_side_board_file(const DemoContext&) {
  return packed(write_scene_model_block({write_mesh_data(make_side_board_mesh())}));
}

// One wave clip serves both the flag and the banner because their meshes are built on the same
// skeleton.
std::vector<std::uint8_t> demo_held_prop_clips(const DemoContext&) {
  return packed(write_scene_clip_table({write_board_turn_clip(), write_prop_wave_clip(kHeldPropSkeleton, 0.0f)}));
}

std::vector<std::uint8_t> demo_team_flag_file(const DemoContext&) {
  return packed(write_scene_model_block({write_mesh_data(make_team_flag_mesh())}));
}

std::vector<std::uint8_t> demo_team_flag_clips(const DemoContext&) {
  std::vector<std::vector<std::uint8_t>> clips;
  // The phases come out as 0, 0.25, 0.5 and 0.75, so the four clips spread evenly over one wave.
  for (int i = 0; i < kTeamFlagClips; ++i)
    clips.push_back(write_prop_wave_clip(kTeamFlagSkeleton, static_cast<float>(i) / kTeamFlagClips));
  return packed(write_scene_clip_table(clips));
}

std::vector<std::uint8_t> demo_photographer_file(const DemoContext&) {
  return packed(write_scene_model_block(
      {write_mesh_data(make_photographer_mesh(false)), write_mesh_data(make_photographer_mesh(true))}));
}

std::vector<std::uint8_t> demo_stretcher_file(const DemoContext&) {
  return packed(write_scene_model_block({write_mesh_data(make_stretcher_mesh())}));
}

// The order sets the clip numbers: carried off is 0, seen to on the spot is 1.
std::vector<std::uint8_t> demo_stretcher_clips(const DemoContext&) {
  return packed(write_scene_clip_table(
      {write_stretcher_clip(true), write_stretcher_clip(false)}));
}

}  // namespace writers
