#include "writers/humanoid_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "graphics/characters/light_sets.h"
#include "platform/math_constants.h"
#include "writers/clip_writer.h"
#include "writers/demo_characters.h"
#include "writers/packed_block_writer.h"

namespace writers {

namespace {

constexpr float kBonePositions[kHumanoidBones][3] = {
    {0, -50, 0},   {0, -60, 0},  {7, -48, 0},   {-7, -48, 0},   {7, -27, 0},   {-7, -27, 0},   {0, -72, 0},
    {6, -81, 0},   {-6, -81, 0}, {14, -80, 0},  {-14, -80, 0},  {0, -83, 0},   {7, -5, 0},     {-7, -5, 0},
    {14, -65, 0},  {-14, -65, 0}, {0, -87, 0},  {14, -52, 0},   {-14, -52, 0},
};
// The parent of each bone, which is also the bone a bone folds into when the
// part has fewer nodes.
constexpr int kParent[kHumanoidBones] = {-1, 0, 0, 0, 2, 3, 1, 6, 6, 7, 8, 6, 4, 5, 9, 10, 11, 14, 15};

enum Material : std::uint16_t { kShirt, kShorts, kSkin, kSocks, kBoots, kHair, kMaterials };

struct Box {
  float min[3], max[3];
  int bone;
  Material material;
};

// A piece drawn only while its model sub-part is switched on, in its own
// colour (a material after the body's).
struct PartBox {
  float min[3], max[3];
  int bone;
  std::uint16_t sub_part;
  std::uint8_t colour[3];
};

// What the referee holds at a booked foul, around his hands (the hands hang
// at the sides in the rest pose, so the pieces reach below them and stand
// above them once the arm is raised): the card pair of the confrontation
// motions (1 yellow in the left hand, 2 red in the right), the red card (3)
// and the yellow card (4) in the right hand, the notebook (9) in the left
// and the pencil (10) in the right. Colours are stored at 3/5 of the seen
// colour, as the body's are.
const PartBox kRefereeHandItems[] = {
    {{11.0f, -49, -0.4f}, {16.5f, -39, 0.4f}, kBoneHandL, kRefereePartCardPairYellow, {153, 138, 0}},
    {{-16.5f, -49, -0.4f}, {-11.0f, -39, 0.4f}, kBoneHandR, kRefereePartCardPairRed, {150, 12, 12}},
    {{-16.5f, -49, -0.4f}, {-11.0f, -39, 0.4f}, kBoneHandR, kRefereePartRedCard, {150, 12, 12}},
    {{-16.5f, -49, -0.4f}, {-11.0f, -39, 0.4f}, kBoneHandR, kRefereePartYellowCard, {153, 138, 0}},
    {{11.0f, -50, -1.2f}, {17.0f, -41, 1.2f}, kBoneHandL, kRefereePartNotebook, {20, 24, 60}},
    {{-15.2f, -52, 1.6f}, {-14.2f, -41, 2.6f}, kBoneHandR, kRefereePartPencil, {140, 100, 30}},
};

// The body from boxes (the head is its own mesh). Left side x > 0.
const Box kBodyBoxes[] = {
    {{-11, -57, -6}, {11, -43, 6}, kBoneHips, kShorts},
    {{-11, -66, -6}, {11, -57, 6}, kBoneSpine, kShirt},
    {{-12.5f, -82, -6.5f}, {12.5f, -66, 6.5f}, kBoneChest, kShirt},
    {{3, -44, -4}, {11, -27, 4}, kBoneThighL, kSkin},
    {{-11, -44, -4}, {-3, -27, 4}, kBoneThighR, kSkin},
    {{3.5f, -27, -3.5f}, {10.5f, -6, 3.5f}, kBoneShinL, kSocks},
    {{-10.5f, -27, -3.5f}, {-3.5f, -6, 3.5f}, kBoneShinR, kSocks},
    {{3.5f, -6, -3.5f}, {10.5f, 0, 9}, kBoneFootL, kBoots},
    {{-10.5f, -6, -3.5f}, {-3.5f, 0, 9}, kBoneFootR, kBoots},
    {{12.5f, -83, -4}, {17.5f, -70, 4}, kBoneShoulderL, kShirt},
    {{-17.5f, -83, -4}, {-12.5f, -70, 4}, kBoneShoulderR, kShirt},
    {{12.5f, -70, -3}, {16.5f, -64, 3}, kBoneUpperArmL, kSkin},
    {{-16.5f, -70, -3}, {-12.5f, -64, 3}, kBoneUpperArmR, kSkin},
    {{12.5f, -64, -2.5f}, {16, -52, 2.5f}, kBoneForearmL, kSkin},
    {{-16, -64, -2.5f}, {-12.5f, -52, 2.5f}, kBoneForearmR, kSkin},
    {{12.5f, -52, -2.5f}, {16, -46, 2.5f}, kBoneHandL, kSkin},
    {{-16, -52, -2.5f}, {-12.5f, -46, 2.5f}, kBoneHandR, kSkin},
    {{-3, -88, -3}, {3, -82, 3}, kBoneNeck, kSkin},
};

// Head boxes in the head bone's space (bone at y -87).
const Box kHeadBoxes[] = {
    {{-5.5f, -10, -5.5f}, {5.5f, 2, 6}, kBoneHead, kSkin},
    {{-6, -12, -6.5f}, {6, -8, 5}, kBoneHead, kHair},
    {{-6, -8, -6.5f}, {6, -2, -4.5f}, kBoneHead, kHair},
};

constexpr std::uint8_t kFlags = kDrawNormals | draw_tex_sets(1) | draw_bones(2);

void add_box(const Box& b, int bone, std::vector<MeshVertex>* verts, std::vector<std::uint16_t>* indices) {
  // Six faces: normal axis, sign.
  for (int axis = 0; axis < 3; ++axis)
    for (int sign = -1; sign <= 1; sign += 2) {
      int u = (axis + 1) % 3, v = (axis + 2) % 3;
      auto base = static_cast<std::uint16_t>(verts->size());
      for (int k = 0; k < 4; ++k) {
        MeshVertex mv;
        float p[3];
        p[axis] = sign < 0 ? b.min[axis] : b.max[axis];
        bool hu = k == 1 || k == 2, hv = k >= 2;
        p[u] = hu ? b.max[u] : b.min[u];
        p[v] = hv ? b.max[v] : b.min[v];
        std::copy(p, p + 3, mv.position);
        mv.normal[0] = mv.normal[1] = mv.normal[2] = 0.0f;
        mv.normal[axis] = static_cast<float>(sign);
        mv.bones[0] = mv.bones[1] = static_cast<std::uint8_t>(bone);
        mv.weights[0] = 255;
        mv.weights[1] = 0;
        mv.uv[0][0] = hu ? 1.0f : 0.0f;
        mv.uv[0][1] = hv ? 1.0f : 0.0f;
        verts->push_back(mv);
      }
      // Both windings are drawn: culling is off for the figure.
      const int order[6] = {0, 1, 2, 0, 2, 3};
      for (int o : order) indices->push_back(static_cast<std::uint16_t>(base + o));
    }
}

// A rounded piece filling a box: an elliptic tube along y with a slight
// bulge at its middle and closed ends, normals smooth around it. `segments`
// around and `rings` along set its detail.
// Texture coordinates of a rounded piece: u once round it from u0 to u1, v
// down it from v0 to v1.
struct UvRect {
  float u0, u1, v0, v1;
};
// Untextured pieces: the picture four times round (once on each side).
constexpr UvRect kPlainUv = {0.0f, 4.0f, 0.0f, 1.0f};

void add_rounded(const Box& b, int bone, int segments, int rings, const UvRect& uv, std::vector<MeshVertex>* verts,
                 std::vector<std::uint16_t>* indices) {
  const float cx = 0.5f * (b.min[0] + b.max[0]), cz = 0.5f * (b.min[2] + b.max[2]);
  const float rx = 0.5f * (b.max[0] - b.min[0]), rz = 0.5f * (b.max[2] - b.min[2]);
  auto vertex = [&](float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    MeshVertex mv;
    mv.position[0] = x;
    mv.position[1] = y;
    mv.position[2] = z;
    const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
    mv.normal[0] = nx / len;
    mv.normal[1] = ny / len;
    mv.normal[2] = nz / len;
    mv.bones[0] = mv.bones[1] = static_cast<std::uint8_t>(bone);
    mv.weights[0] = 255;
    mv.weights[1] = 0;
    mv.uv[0][0] = u;
    mv.uv[0][1] = v;
    verts->push_back(mv);
    return static_cast<std::uint16_t>(verts->size() - 1);
  };
  const auto first = static_cast<std::uint16_t>(verts->size());
  for (int r = 0; r <= rings; ++r) {
    const float t = static_cast<float>(r) / static_cast<float>(rings);
    const float y = b.min[1] + t * (b.max[1] - b.min[1]);
    // Full width in the middle, 0.85 of it at the ends.
    const float k = 0.85f + 0.15f * std::sin(kPi * t);
    for (int s = 0; s <= segments; ++s) {
      const float a = kTwoPi * static_cast<float>(s) / static_cast<float>(segments);
      const float c = std::cos(a), d = std::sin(a);
      vertex(cx + rx * k * c, y, cz + rz * k * d, c / std::max(rx, 0.1f), 0.0f, d / std::max(rz, 0.1f),
             uv.u0 + (uv.u1 - uv.u0) * static_cast<float>(s) / static_cast<float>(segments), uv.v0 + (uv.v1 - uv.v0) * t);
    }
  }
  const int row = segments + 1;
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const auto i0 = static_cast<std::uint16_t>(first + r * row + s);
      const auto i1 = static_cast<std::uint16_t>(i0 + row);
      indices->insert(indices->end(), {i0, i1, static_cast<std::uint16_t>(i0 + 1), static_cast<std::uint16_t>(i0 + 1), i1,
                                       static_cast<std::uint16_t>(i1 + 1)});
    }
  // The ends: fans at 0.85 of the width.
  for (int end = 0; end < 2; ++end) {
    const float y = end ? b.max[1] : b.min[1];
    const float ny = end ? 1.0f : -1.0f;
    const float um = 0.5f * (uv.u0 + uv.u1), vm = end ? uv.v1 : uv.v0;
    const std::uint16_t centre = vertex(cx, y, cz, 0.0f, ny, 0.0f, um, vm);
    const auto ring = static_cast<std::uint16_t>(verts->size());
    for (int s = 0; s <= segments; ++s) {
      const float a = kTwoPi * static_cast<float>(s) / static_cast<float>(segments);
      vertex(cx + rx * 0.85f * std::cos(a), y, cz + rz * 0.85f * std::sin(a), 0.0f, ny, 0.0f,
             uv.u0 + (uv.u1 - uv.u0) * static_cast<float>(s) / static_cast<float>(segments), vm);
    }
    for (int s = 0; s < segments; ++s)
      indices->insert(indices->end(), {centre, static_cast<std::uint16_t>(ring + s), static_cast<std::uint16_t>(ring + s + 1)});
  }
}

// A kit colour as a material colour: 3/5 of the colour seen (see
// HumanoidOptions).
std::uint8_t kit_material(std::uint8_t c) { return static_cast<std::uint8_t>(c * 3 / 5); }

std::vector<MeshMaterialSpec> humanoid_materials(const HumanoidOptions& o) {
  const std::uint8_t white[3] = {255, 255, 255};
  const std::uint8_t* shirt = o.kit_textured ? white : o.shirt;
  const std::uint8_t* shorts = o.kit_textured ? white : o.shorts;
  auto k = kit_material;
  const std::uint8_t colours[kMaterials][3] = {
      {k(shirt[0]), k(shirt[1]), k(shirt[2])}, {k(shorts[0]), k(shorts[1]), k(shorts[2])},
      {o.skin[0], o.skin[1], o.skin[2]}, {k(shirt[0]), k(shirt[1]), k(shirt[2])}, {12, 12, 12},
      {o.hair[0], o.hair[1], o.hair[2]}};
  std::vector<MeshMaterialSpec> out;
  for (const auto& c : colours) {
    MeshMaterialSpec m;
    m.kind = 1;
    std::copy(c, c + 3, m.diffuse);
    // The ambient light takes the surface's own colour (a white ambient
    // factor washes every colour with the ambient's blue).
    std::copy(c, c + 3, m.ambient);
    out.push_back(m);
  }
  return out;
}

// Materials drawn with the kit picture on a kit-textured body.
bool kit_material_of(Material m) { return m == kShirt || m == kShorts || m == kSocks; }

// Where a kit-textured piece takes its texture coordinates: the shirt's
// chest and waist share the torso picture down their height (collar at the
// top), the shoulders the sleeves, the hips the shorts, the shins the socks.
UvRect kit_uv(const Box& b) {
  auto rect = [](const KitRegion& r, float top, float bottom) {
    // Half a pixel in from the region's edges, so filtering stays inside.
    const float x0 = (static_cast<float>(r.x) + 0.5f) / 512.0f, x1 = (static_cast<float>(r.x + r.w) - 0.5f) / 512.0f;
    const float y0 = (static_cast<float>(r.y) + 0.5f) / 256.0f, y1 = (static_cast<float>(r.y + r.h) - 0.5f) / 256.0f;
    return UvRect{x0, x1, y0 + (y1 - y0) * top, y0 + (y1 - y0) * bottom};
  };
  const bool shoulder = b.bone == kBoneShoulderL || b.bone == kBoneShoulderR;
  if (b.material == kShorts) return rect(kKitShorts, 0.0f, 1.0f);
  if (b.material == kSocks) return rect(kKitSocks, 0.0f, 1.0f);
  if (shoulder) return rect(kKitSleeves, 0.0f, 1.0f);
  constexpr float kTop = -82.0f, kBottom = -57.0f;
  return rect(kKitTorso, (b.min[1] - kTop) / (kBottom - kTop), (b.max[1] - kTop) / (kBottom - kTop));
}

MeshDataSpec boxes_mesh(const Box* boxes, std::size_t count, int nodes, const float origin[3],
                        const HumanoidOptions& o, bool skinned, const PartBox* parts = nullptr,
                        std::size_t part_count = 0) {
  MeshDataSpec spec;
  spec.key = o.key;
  spec.nodes.resize(static_cast<std::size_t>(nodes));
  // A node record holds the move from model space into the bone's space.
  for (int i = 0; i < nodes && skinned; ++i) {
    for (int c = 0; c < 3; ++c) spec.nodes[i].translation[c] = -kBonePositions[i][c];
    spec.parents.push_back(static_cast<std::int16_t>(kParent[i]));
  }
  spec.materials = humanoid_materials(o);
  std::vector<MeshVertex> verts;
  std::vector<std::vector<std::uint16_t>> by_material(kMaterials);
  for (std::size_t i = 0; i < count; ++i) {
    Box b = boxes[i];
    for (int c = 0; c < 3; ++c) {
      b.min[c] -= origin[c];
      b.max[c] -= origin[c];
    }
    int bone = b.bone;
    while (bone >= nodes) bone = kParent[bone];
    // Near levels (all 19 nodes) in full detail, far ones coarser.
    const bool near = nodes >= kHumanoidBones || !skinned;
    const bool kit_piece = o.kit_textured && skinned && kit_material_of(b.material);
    add_rounded(b, skinned ? bone : 0, near ? 12 : 6, near ? 3 : 1, kit_piece ? kit_uv(boxes[i]) : kPlainUv, &verts,
                &by_material[b.material]);
  }
  const bool kit = o.kit_textured && skinned;
  const bool badges = o.badge_texture != 0 && skinned && !o.kit_textured;
  int chest = kBoneChest;
  while (chest >= nodes) chest = kParent[chest];
  // One face of a thin box as a panel just off the shirt: face 5 is the
  // front (z +), face 4 the back; u runs across as the viewer reads it
  // (the world mirrors x).
  auto panel = [&](float x0, float y0, float x1, float y1, bool front, std::vector<std::uint16_t>* out) {
    const float z = front ? 7.2f : -7.2f;
    Box b{{x0, y0, z - 0.1f}, {x1, y1, z + 0.1f}, chest, kShirt};
    std::vector<std::uint16_t> six;
    add_box(b, chest, &verts, &six);
    const std::size_t face = front ? 5 : 4;
    const std::vector<std::uint16_t> quad(six.begin() + static_cast<std::ptrdiff_t>(6 * face),
                                          six.begin() + static_cast<std::ptrdiff_t>(6 * face + 6));
    out->insert(out->end(), quad.begin(), quad.end());
    for (std::uint16_t i : quad) {
      MeshVertex& v = verts[i];
      v.uv[0][0] = front ? (x1 - v.position[0]) / (x1 - x0) : (v.position[0] - x0) / (x1 - x0);
      v.uv[0][1] = (v.position[1] - y0) / (y1 - y0);
    }
  };
  std::vector<std::uint16_t> number_panel, back_panel, name_panel, badge_panels;
  if (badges) {
    panel(-5.0f, -80, 5.0f, -70, true, &badge_panels);
    panel(-7.0f, -79, 7.0f, -65, false, &badge_panels);
    spec.texture_ids = {kHumanoidPlainTextureId, o.badge_texture};
  }
  if (kit) {
    panel(-5.5f, -80, 5.5f, -69, true, &number_panel);
    // On the back: the name across the shoulders, the number below it.
    panel(-6.5f, -77, 6.5f, -64, false, &back_panel);
    panel(-8.0f, -81, 8.0f, -77.5f, false, &name_panel);
    spec.texture_ids = {kHumanoidKitTextureId, kHumanoidNumberTextureId, kHumanoidBackNumberTextureId,
                        kHumanoidNameTextureId, kHumanoidPlainTextureId};
  }
  DisplayListWriter dl;
  dl.cull(0);
  std::vector<std::uint8_t> palette;
  for (int i = 0; i < nodes; ++i) palette.push_back(static_cast<std::uint8_t>(i));
  dl.bones(palette);
  dl.callback(0);
  if (kit) dl.texture(4);
  if (badges) dl.texture(0);
  if (o.kit_textured && !skinned) {
    // Rigid meshes drawn beside a kit-textured body: untextured under an
    // id nothing binds.
    spec.texture_ids = {kHumanoidPlainTextureId};
    dl.texture(0);
  }
  for (int m = 0; m < kMaterials; ++m) {
    if (by_material[m].empty() || (kit && kit_material_of(static_cast<Material>(m)))) continue;
    dl.material(static_cast<std::uint16_t>(m));
    dl.list(kFlags, by_material[m], 0, static_cast<std::uint16_t>(verts.size()));
  }
  if (kit) {
    dl.texture(0);
    for (Material m : {kShirt, kShorts, kSocks}) {
      if (by_material[m].empty()) continue;
      dl.material(m);
      dl.list(kFlags, by_material[m], 0, static_cast<std::uint16_t>(verts.size()));
    }
    dl.texture(1);
    dl.list(kFlags, number_panel, 0, static_cast<std::uint16_t>(verts.size()));
    dl.texture(2);
    dl.list(kFlags, back_panel, 0, static_cast<std::uint16_t>(verts.size()));
    dl.texture(3);
    dl.list(kFlags, name_panel, 0, static_cast<std::uint16_t>(verts.size()));
  }
  // Each switchable piece behind the marker of its sub-part (marker n + 1
  // for sub-part n); marker 0 ends them.
  std::vector<std::vector<std::uint16_t>> part_indices(part_count);
  for (std::size_t i = 0; i < part_count; ++i) {
    const PartBox& pb = parts[i];
    int bone = pb.bone;
    while (bone >= nodes) bone = kParent[bone];
    Box b{{pb.min[0], pb.min[1], pb.min[2]}, {pb.max[0], pb.max[1], pb.max[2]}, bone, kSkin};
    add_box(b, bone, &verts, &part_indices[i]);
    MeshMaterialSpec m;
    m.kind = 1;
    std::copy(pb.colour, pb.colour + 3, m.diffuse);
    std::copy(pb.colour, pb.colour + 3, m.ambient);
    spec.materials.push_back(m);
    spec.sub_parts = std::max<std::uint16_t>(spec.sub_parts, static_cast<std::uint16_t>(pb.sub_part + 1));
  }
  for (std::size_t i = 0; i < part_count; ++i) {
    dl.part(static_cast<std::uint16_t>(parts[i].sub_part + 1));
    dl.material(static_cast<std::uint16_t>(kMaterials + i));
    dl.list(kFlags, part_indices[i], 0, static_cast<std::uint16_t>(verts.size()));
  }
  if (part_count) dl.part(0);
  if (badges) {
    // The badges in white under their picture.
    MeshMaterialSpec white;
    white.kind = 1;
    std::fill(std::begin(white.diffuse), std::end(white.diffuse), 150);
    std::fill(std::begin(white.ambient), std::end(white.ambient), 150);
    spec.materials.push_back(white);
    dl.texture(1);
    dl.material(static_cast<std::uint16_t>(spec.materials.size() - 1));
    dl.list(kFlags, badge_panels, 0, static_cast<std::uint16_t>(verts.size()));
  }
  dl.end();
  const float box[6] = {-20, -kHumanoidHeight, -10, 20, 0, 10};
  set_skinned_block(&spec, kFlags, verts, dl, box);
  return spec;
}

std::vector<std::uint8_t> relocatable_of(const std::vector<std::vector<std::uint8_t>>& entries) {
  RelocatableBlockWriter w(static_cast<int>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (!entries[i].empty()) w.set_entry(static_cast<int>(i), w.add_data(entries[i].data(), entries[i].size(), 16));
  return w.finish();
}

std::vector<std::uint8_t> stored(const std::vector<std::uint8_t>& block) { return write_packed_block(block, 1); }

}  // namespace

void humanoid_bone_position(int bone, float out[3]) {
  if (bone < 0 || bone >= kHumanoidBones) bone = 0;
  std::copy(kBonePositions[bone], kBonePositions[bone] + 3, out);
}

namespace {

MeshDataSpec body_with_parts(const HumanoidOptions& o, const PartBox* parts, std::size_t part_count) {
  const float origin[3] = {0, 0, 0};
  int nodes = std::clamp(o.nodes, 1, static_cast<int>(kHumanoidBones));
  std::vector<Box> boxes(std::begin(kBodyBoxes), std::end(kBodyBoxes));
  // A far part has no head bone for the head mesh to sit on (the head
  // would be drawn on the node after the neck or chest, which the part does
  // not have): it carries the head itself, folded into its parents.
  if (nodes <= kBoneHead)
    for (Box b : kHeadBoxes) {
      for (int c = 0; c < 3; ++c) {
        b.min[c] += kBonePositions[kBoneHead][c];
        b.max[c] += kBonePositions[kBoneHead][c];
      }
      boxes.push_back(b);
    }
  return boxes_mesh(boxes.data(), boxes.size(), nodes, origin, o, true, parts, part_count);
}

}  // namespace

MeshDataSpec make_humanoid_body(const HumanoidOptions& o) { return body_with_parts(o, nullptr, 0); }

MeshDataSpec make_humanoid_head(std::uint32_t key) {
  HumanoidOptions o;
  o.key = key;
  return make_humanoid_head(o);
}

MeshDataSpec make_humanoid_head(const HumanoidOptions& o) {
  const float origin[3] = {0, 0, 0};
  // The hair styles: the crop of the rest head, hair down to the collar,
  // a close shave (a thin cap, no hair behind), a tall brush on top.
  std::vector<Box> boxes(std::begin(kHeadBoxes), std::end(kHeadBoxes));
  switch (o.hair_style % kHairStyles) {
    case 1: boxes[2].max[1] = 1.0f; boxes[2].min[2] = -7.0f; break;
    case 2: boxes[1].min[1] = -10.8f; boxes.pop_back(); break;
    case 3: boxes[1].min[1] = -14.0f; boxes[1].min[2] = -5.5f; break;
    default: break;
  }
  MeshDataSpec spec = boxes_mesh(boxes.data(), boxes.size(), 1, origin, o, false);
  const float box[6] = {-7, -13, -7, 7, 3, 7};
  std::copy(box, box + 6, spec.bounds.box);
  return spec;
}

MeshDataSpec make_face_plate(std::uint32_t key, const std::uint8_t colour[3]) {
  MeshDataSpec spec;
  spec.key = key;
  spec.nodes.resize(1);
  MeshMaterialSpec m;
  std::copy(colour, colour + 3, m.diffuse);
  std::copy(colour, colour + 3, m.ambient);
  spec.materials = {m};
  spec.texture_ids = {kHumanoidFaceTextureId};
  // Just in front of the head box (z 6), from the chin to the hair line.
  std::vector<MeshVertex> verts;
  for (int k = 0; k < 4; ++k) {
    MeshVertex v;
    const bool right = k == 1 || k == 2, low = k >= 2;
    v.position[0] = right ? -5.5f : 5.5f;
    v.position[1] = low ? 2.0f : -10.0f;
    v.position[2] = 6.1f;
    v.normal[0] = v.normal[1] = 0.0f;
    v.normal[2] = 1.0f;
    v.uv[0][0] = right ? 1.0f : 0.0f;
    v.uv[0][1] = low ? 1.0f : 0.0f;
    verts.push_back(v);
  }
  const std::vector<std::uint16_t> quad = {0, 1, 2, 0, 2, 3};
  DisplayListWriter dl;
  dl.cull(0);
  dl.bones({0});
  dl.callback(0);
  dl.texture(0);
  dl.material(0);
  dl.list(kFlags, quad, 0, 4);
  dl.end();
  const float box[6] = {-6, -11, 5, 6, 3, 7};
  set_skinned_block(&spec, kFlags, verts, dl, box);
  return spec;
}

MeshDataSpec make_drop_shadow_mesh(float size, std::uint32_t key) {
  HumanoidOptions o;
  o.key = key;
  Box b{{-size * 0.2f, -0.2f, -size * 0.2f}, {size * 0.2f, 0.0f, size * 0.2f}, 0, kBoots};
  const float origin[3] = {0, 0, 0};
  return boxes_mesh(&b, 1, 1, origin, o, false);
}

int humanoid_bone_parent(int bone) { return bone >= 0 && bone < kHumanoidBones ? kParent[bone] : -1; }

std::vector<BonePose> humanoid_rest_pose() {
  std::vector<BonePose> pose(kHumanoidBones);
  for (int i = 0; i < kHumanoidBones; ++i)
    for (int c = 0; c < 3; ++c)
      pose[i].position[c] = kBonePositions[i][c] - (kParent[i] >= 0 ? kBonePositions[kParent[i]][c] : 0.0f);
  return pose;
}

std::vector<std::uint8_t> write_humanoid_pose_clip(const std::vector<BonePose>& from,
                                                   const std::vector<BonePose>& to, float seconds) {
  PackedClipSpec spec;
  spec.mode = 1;
  spec.duration = seconds;
  for (int i = 0; i < kHumanoidBones; ++i) spec.roots.push_back(kParent[i] < 0);
  spec.entries = {{seconds, from}, {seconds, to}};
  return write_packed_clip(spec);
}

std::vector<std::uint8_t> write_startup_anim_list(const DemoContext&) {
  // Entry 0 is the default pose: the body's rest pose held; entry 1 is
  // replaced at load by the light set-up lists.
  const std::vector<BonePose> rest = humanoid_rest_pose();
  return stored(relocatable_of({write_humanoid_pose_clip(rest, rest, 1.0f), std::vector<std::uint8_t>(32, 0)}));
}

std::vector<std::uint8_t> write_startup_models_a(const DemoContext&) {
  // Entries 0 and 1: the humanoid body and its head.
  return stored(relocatable_of({write_mesh_data(make_humanoid_body({})), write_mesh_data(make_humanoid_head())}));
}

std::vector<std::uint8_t> write_startup_shadow_models(const DemoContext&) {
  // Entries 2..4: the drop-shadow meshes of light set-up types 0 (two) and 3.
  return stored(relocatable_of({write_mesh_data(make_drop_shadow_mesh(70, 0x53484130)),
                                write_mesh_data(make_drop_shadow_mesh(70, 0x53484131)),
                                write_mesh_data(make_drop_shadow_mesh(60, 0x53484132))}));
}

std::vector<std::uint8_t> write_startup_accessory_models(const DemoContext&) {
  return stored(relocatable_of({{}, {}}));
}

std::vector<std::uint8_t> write_startup_morph_models(const DemoContext&) {
  return stored(relocatable_of({{}, {}, {}, {}}));
}

std::vector<std::uint8_t> write_startup_face_blocks(const DemoContext&) {
  // Entries 17 and 18: the face plate as the face morph and the face mesh;
  // entry 19: the colour deltas of the face composition.
  return stored(relocatable_of({write_mesh_data(make_face_plate(0x46414331, kFaceBaseColour)),
                                write_mesh_data(make_face_plate(0x46414332, kFaceBaseColour)), face_delta_table()}));
}

std::vector<std::uint8_t> write_body_shape_file(const DemoContext&) {
  // Entry 0: the body-shape tables (demo_characters). Entry 1: two list records {count, offset of the records
  // from the two-word header}, then the records (the default set-up).
  std::vector<std::uint8_t> shapes = body_shape_tables();
  std::uint8_t record[kLightSetupBytes];
  write_light_setup(default_light_setup(), record);
  LightSetup flood = default_light_setup();
  flood.type = 3;
  std::uint8_t record3[kLightSetupBytes];
  write_light_setup(flood, record3);
  // Header: two words (offsets of the list records), the two list records,
  // then list 0 (default) and list 1 (default, floodlights).
  std::vector<std::uint8_t> lists(8 + 16, 0);
  auto put = [&](std::size_t at, std::uint32_t v) {
    lists[at] = static_cast<std::uint8_t>(v);
    lists[at + 1] = static_cast<std::uint8_t>(v >> 8);
    lists[at + 2] = static_cast<std::uint8_t>(v >> 16);
    lists[at + 3] = static_cast<std::uint8_t>(v >> 24);
  };
  put(0, 8);
  put(4, 16);
  put(8, 1);
  put(12, 24);
  put(16, 2);
  put(20, 24 + kLightSetupBytes);
  lists.insert(lists.end(), record, record + kLightSetupBytes);
  lists.insert(lists.end(), record, record + kLightSetupBytes);
  lists.insert(lists.end(), record3, record3 + kLightSetupBytes);
  return stored(relocatable_of({shapes, lists}));
}

std::vector<std::uint8_t> write_texture_list(const DemoContext&) { return stored(relocatable_of({})); }

std::vector<std::uint8_t> write_face_anim_table(const DemoContext&) {
  std::vector<std::uint8_t> row(16, 0);
  return stored(relocatable_of({row}));
}

namespace {
// A body at each level of detail (19 nodes near, 12 and 7 far), keyed from
// `key` by its node count.
std::vector<std::uint8_t> body_levels(std::uint32_t key, MeshDataSpec (*make)(const HumanoidOptions&)) {
  std::vector<std::vector<std::uint8_t>> parts;
  for (int nodes : {19, 19, 19, 12, 7}) {
    HumanoidOptions o;
    o.nodes = nodes;
    o.key = key + static_cast<std::uint32_t>(nodes);
    parts.push_back(write_mesh_data(make(o)));
  }
  return stored(relocatable_of(parts));
}
}  // namespace

std::vector<std::uint8_t> write_humanoid_bodies(const DemoContext&) {
  return body_levels(0x48554d30u, make_humanoid_body);
}

}  // namespace writers

namespace writers {

MeshDataSpec make_ball_mesh(float radius, std::uint32_t key) {
  constexpr int kRings = 12, kSegments = 16;
  MeshDataSpec spec;
  spec.key = key;
  spec.nodes.resize(1);
  MeshMaterialSpec m;
  m.kind = 1;
  const std::uint8_t white[3] = {153, 153, 153};
  std::copy(white, white + 3, m.diffuse);
  std::copy(white, white + 3, m.ambient);
  spec.materials = {m};
  spec.texture_ids = {kBallTextureId};
  std::vector<MeshVertex> verts;
  for (int r = 0; r <= kRings; ++r)
    for (int s = 0; s <= kSegments; ++s) {
      const float a = kPi * static_cast<float>(r) / kRings, b = 2.0f * kPi * static_cast<float>(s) / kSegments;
      MeshVertex v;
      const float n[3] = {std::sin(a) * std::cos(b), -std::cos(a), std::sin(a) * std::sin(b)};
      for (int c = 0; c < 3; ++c) {
        v.normal[c] = n[c];
        v.position[c] = n[c] * radius;
      }
      v.uv[0][0] = static_cast<float>(s) / kSegments;
      v.uv[0][1] = static_cast<float>(r) / kRings;
      verts.push_back(v);
    }
  const std::vector<std::uint16_t> tris = ring_grid_triangles(kRings + 1, kSegments);
  DisplayListWriter dl;
  dl.cull(0);
  dl.bones({0});
  dl.callback(0);
  dl.texture(0);
  dl.material(0);
  dl.list(kFlags, tris, 0, static_cast<std::uint16_t>(verts.size()));
  dl.end();
  const float box[6] = {-radius, -radius, -radius, radius, radius, radius};
  set_skinned_block(&spec, kFlags, verts, dl, box);
  return spec;
}

MeshDataSpec make_official_body(const HumanoidOptions& base) {
  HumanoidOptions o = base;
  o.kit_textured = false;
  const std::uint8_t kit[3] = {24, 24, 28};
  std::copy(kit, kit + 3, o.shirt);
  std::copy(kit, kit + 3, o.shorts);
  return body_with_parts(o, kRefereeHandItems, std::size(kRefereeHandItems));
}

std::vector<std::uint8_t> write_official_body_file(const DemoContext&) {
  return body_levels(0x4f464630u, make_official_body);
}

MeshDataSpec make_scene_staff_body(const HumanoidOptions& base) {
  HumanoidOptions o = base;
  o.kit_textured = false;
  o.badge_texture = kSceneStaffBadgeTextureId;
  const std::uint8_t shirt[3] = {40, 130, 70}, trousers[3] = {30, 40, 50};
  std::copy(shirt, shirt + 3, o.shirt);
  std::copy(trousers, trousers + 3, o.shorts);
  // The head on the body (the staff have no head model of their own), in
  // the rest head's place: the face, one of four hair colours, and a cap
  // or the hair at the back. Colours as material colours (3/5 of seen).
  const float* h = kBonePositions[kBoneHead];
  auto at = [h](float x0, float y0, float z0, float x1, float y1, float z1, std::uint16_t part,
                const std::uint8_t (&c)[3]) {
    return PartBox{{h[0] + x0, h[1] + y0, h[2] + z0}, {h[0] + x1, h[1] + y1, h[2] + z1}, kBoneHead, part,
                   {c[0], c[1], c[2]}};
  };
  const std::uint8_t skin[3] = {o.skin[0], o.skin[1], o.skin[2]};
  const std::uint8_t hairs[kSceneStaffHairs][3] = {{18, 12, 8}, {72, 48, 24}, {120, 96, 50}, {60, 24, 12}};
  const std::uint8_t cap[3] = {150, 150, 150}, back_hair[3] = {30, 20, 12};
  std::vector<PartBox> parts = {at(-5.5f, -10, -5.5f, 5.5f, 2, 6, kSceneStaffPartHead, skin)};
  for (std::uint16_t n = 0; n < kSceneStaffHairs; ++n)
    parts.push_back(at(-6, -12, -6.5f, 6, -8, 5, static_cast<std::uint16_t>(kSceneStaffPartFirstHair + n), hairs[n]));
  parts.push_back(at(-6.4f, -13.5f, -6.9f, 6.4f, -9, 5.4f, kSceneStaffPartCap, cap));
  parts.push_back(at(-6, -8, -6.5f, 6, -2, -4.5f, kSceneStaffPartBackHair, back_hair));
  return body_with_parts(o, parts.data(), parts.size());
}

std::vector<std::uint8_t> write_scene_staff_body_file(const DemoContext&) {
  // The staff model has one level of detail.
  HumanoidOptions o;
  o.key = 0x53544630u;
  return stored(relocatable_of({write_mesh_data(make_scene_staff_body(o))}));
}

std::vector<std::uint8_t> write_ball_mesh_file(const DemoContext&) {
  return stored(write_mesh_data(make_ball_mesh(kBallRadius, 0x42414c4c)));
}

}  // namespace writers
