// Models drawn headless through the display-list interpreter: a synthetic
// skinned mesh with strip, list and fan draws, CULL_BOX, PART and BONES
// palettes of 1, 2, 5 and 6 nodes, in both index forms.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "graphics/data/mesh.h"
#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_effects.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/console_words.h"
#include "graphics/renderer/display_list.h"
#include "graphics/renderer/model_device_data.h"
#include "graphics/renderer/model_renderer.h"
#include "graphics/renderer/render_camera.h"
#include "graphics/renderer/texture_registry.h"
#include "graphics/renderer/vertex_shader_gen.h"
#include "graphics/renderer/view_culling.h"
#include "graphics/data/image_buffer.h"
#include "core/memory_area.h"
#include "renderer_test_device.h"
#include "support/gfx_window.h"
#include "writers/demo_models.h"
#include "writers/mesh_writer.h"

namespace {

using namespace plat;
using namespace writers;

constexpr float kDepth = 512.0f;  // at this depth view units are pixels

struct Quad {
  float x, y;
  std::uint8_t colour[3];
  std::uint8_t bones[2];
  std::uint8_t weights[2];
};

// Quad q of the scene, 20 x 20 view units at (-300 + 60q, -200).
Quad quad(int q, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t bone0 = 0, std::uint8_t bone1 = 0,
          std::uint8_t w0 = 255, std::uint8_t w1 = 0) {
  return Quad{-300.0f + 60.0f * q, -200.0f, {r, g, b}, {bone0, bone1}, {w0, w1}};
}

// Pixel centre of quad q (before any bone moves it).
std::array<int, 2> centre(int q) { return {static_cast<int>(-300 + 60 * q + 10 + 320), -200 + 10 + 240}; }

constexpr std::uint8_t kFlags1 = kDrawColour | draw_bones(1);
constexpr std::uint8_t kFlags2 = kDrawColour | draw_bones(2);

std::vector<std::uint16_t> strip_of(int q) {
  std::uint16_t b = static_cast<std::uint16_t>(4 * q);
  return {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 3)};
}
std::vector<std::uint16_t> list_of(int q) {
  std::uint16_t b = static_cast<std::uint16_t>(4 * q);
  return {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2),
          static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 3), static_cast<std::uint16_t>(b + 2)};
}
std::vector<std::uint16_t> fan_of(int q) {
  std::uint16_t b = static_cast<std::uint16_t>(4 * q);
  return {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 3), static_cast<std::uint16_t>(b + 2)};
}

// The scene: eight quads, one vertex block of skinned coloured vertices.
//   0 red     BONES n=1 [0]              STRIP
//   1 green   BONES n=2 [3, 1], bone 1   STRIP   (node 1 moves it down 40)
//   2 blue    BONES n=5 [5,4,3,2,1], half node 3 half node 5  LIST (right 20)
//   3 yellow  BONES n=6 [0..5], bone 4   FAN
//   4 white   after a CULL_BOX outside the view: not drawn
//   5 cyan    drawn (the CULL_BOX skips one draw)
//   6 magenta after PART 1 (hidden): not drawn
//   7 grey    after PART 0: drawn
std::vector<std::uint8_t> scene_block(std::uint32_t key = 0x5ce0e) {
  std::vector<Quad> quads = {quad(0, 255, 0, 0),          quad(1, 0, 255, 0, 1),
                             quad(2, 0, 0, 255, 2, 0, 128, 127), quad(3, 255, 255, 0, 4),
                             quad(4, 255, 255, 255),      quad(5, 0, 255, 255),
                             quad(6, 255, 0, 255),        quad(7, 128, 128, 128)};
  std::vector<MeshVertex> verts;
  for (const Quad& q : quads) {
    const float corners[4][2] = {{0, 0}, {0, 20}, {20, 0}, {20, 20}};
    for (const auto& c : corners) {
      MeshVertex v;
      v.position[0] = q.x + c[0];
      v.position[1] = q.y + c[1];
      v.position[2] = 0.0f;
      v.bones[0] = q.bones[0];
      v.bones[1] = q.bones[1];
      v.weights[0] = q.weights[0];
      v.weights[1] = q.weights[1];
      v.colour[0] = q.colour[0];
      v.colour[1] = q.colour[1];
      v.colour[2] = q.colour[2];
      verts.push_back(v);
    }
  }
  DisplayListWriter dl;
  dl.cull(1);
  dl.bones({0});
  dl.callback(0);
  dl.strip(kFlags1, strip_of(0), 0, 4);
  dl.bones({3, 1});
  dl.strip(kFlags2, strip_of(1), 4, 4);
  dl.bones({5, 4, 3, 2, 1});
  dl.list(kFlags2, list_of(2), 8, 4);
  dl.bones({0, 1, 2, 3, 4, 5});
  dl.fan(kFlags1, fan_of(3), 12, 4);
  const float out_min[3] = {5000, 5000, -10}, out_max[3] = {5100, 5100, 10};
  dl.cull_box(out_min, out_max);
  dl.strip(kFlags1, strip_of(4), 16, 4);
  dl.strip(kFlags1, strip_of(5), 20, 4);
  dl.part(1);
  dl.strip(kFlags1, strip_of(6), 24, 4);
  dl.part(0);
  dl.strip(kFlags1, strip_of(7), 28, 4);
  dl.end();

  MeshDataSpec spec;
  spec.nodes.resize(6);
  spec.materials.resize(1);
  MeshVertexBlockSpec block;
  block.bones_per_vertex = 2;
  block.stride = vertex_stride(kFlags2, true);
  block.vertex_count = static_cast<std::uint16_t>(verts.size());
  block.vertices = pack_vertices(kFlags2, true, verts);
  spec.vertex_blocks.push_back(block);
  spec.indices = dl.indices();
  spec.display_list = dl.bytes();
  spec.sub_parts = 1;
  spec.bounds.kind = 0;
  spec.key = key;
  return write_mesh_data(spec);
}

class ModelRenderTest : public ModelDrawTest {
 protected:
  static D3DXMATRIX at_depth() {
    D3DXMATRIX w;
    D3DXMatrixTranslation(&w, 0, 0, kDepth);
    return w;
  }

  std::vector<std::uint32_t> draw(const MeshData& block, RuntimeMesh* mesh, const D3DXMATRIX& world = at_depth()) {
    return draw_frame(block, mesh, world);
  }

  // Node offsets: palette matrix of node i := translation by offset i.
  static void move_nodes(RuntimeMesh* mesh, const std::vector<std::array<float, 2>>& offsets) {
    for (std::size_t i = 0; i < offsets.size(); ++i)
      D3DXMatrixTranslation(&mesh->node_matrices[i], offsets[i][0], offsets[i][1], 0);
    mesh->dirty = 1;
  }
};

TEST_F(ModelRenderTest, SkinnedSceneDrawsTheExpectedPixels) {
  std::vector<std::uint8_t> bytes = scene_block();
  MeshData block{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
  RuntimeMesh mesh;
  ASSERT_EQ(mesh_instance_build(block, &mesh), 0) << mesh_last_refusal();
  mesh_set_part_visible(&mesh, 0, 0);  // part byte 1 := 0
  move_nodes(&mesh, {{0, 0}, {0, 40}, {0, 0}, {40, 0}, {0, 0}, {0, 0}});
  std::vector<std::uint32_t> px = draw(block, &mesh);

  auto c = [&](int q, int dx = 0, int dy = 0) { return at(px, centre(q)[0] + dx, centre(q)[1] + dy); };
  EXPECT_EQ(c(0), 0xFF0000u);
  EXPECT_EQ(c(1), kBackground) << "node 1 moved the green quad";
  EXPECT_EQ(c(1, 0, 40), 0x00FF00u);
  EXPECT_EQ(c(2), kBackground) << "half of node 3 moved the blue quad";
  EXPECT_EQ(c(2, 20, 0), 0x0000FFu);
  EXPECT_EQ(c(3), 0xFFFF00u);
  EXPECT_EQ(c(4), kBackground) << "CULL_BOX outside the view";
  EXPECT_EQ(c(5), 0x00FFFFu) << "the skip lasts one draw";
  EXPECT_EQ(c(6), kBackground) << "hidden part";
  EXPECT_EQ(c(7), 0x808080u);
  EXPECT_EQ(g_model_stats.runs, 1);
  EXPECT_EQ(g_model_stats.draw_calls, 6);
  EXPECT_EQ(g_model_stats.primitives, 12);
  mesh_instance_destroy(block, &mesh);
}

TEST_F(ModelRenderTest, StripAndListFormsDrawTheSameFrame) {
  std::vector<std::uint8_t> bytes = scene_block();
  MeshData block{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
  std::vector<std::uint32_t> frames[2];
  for (int hw = 1; hw >= 0; --hw) {
    use_path(hw == 1);
    RuntimeMesh mesh;
    ASSERT_EQ(mesh_instance_build(block, &mesh), 0);
    move_nodes(&mesh, {{0, 0}, {0, 40}, {0, 0}, {40, 0}, {0, 0}, {0, 0}});
    frames[hw] = draw(block, &mesh);
    mesh_instance_destroy(block, &mesh);
    EXPECT_EQ(mesh_shared_users(model_key(block)), 0);
  }
  int differ = 0;
  for (std::size_t i = 0; i < frames[0].size(); ++i) differ += frames[0][i] != frames[1][i];
  EXPECT_EQ(differ, 0);
}

TEST_F(ModelRenderTest, PaletteLoadsOncePerBonesCommandAndHolder) {
  std::vector<std::uint8_t> bytes = scene_block();
  MeshData block{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
  RuntimeMesh mesh;
  ASSERT_EQ(mesh_instance_build(block, &mesh), 0);
  device_->BeginScene();
  begin_model_frame();
  int before = bone_palette_loads();
  draw_model(block, &mesh, at_depth());
  EXPECT_EQ(bone_palette_loads() - before, 4) << "four BONES commands, each loaded once";
  // The same holder again: other BONES commands were loaded in between, so
  // each one reloads.
  before = bone_palette_loads();
  D3DXMATRIX shadows[2];
  D3DXMatrixIdentity(&shadows[0]);
  D3DXMatrixIdentity(&shadows[1]);
  draw_model_with_matrices(block, &mesh, at_depth(), 2, shadows);
  EXPECT_EQ(bone_palette_loads() - before, 8);
  end_model_frame();
  device_->EndScene();
}

TEST_F(ModelRenderTest, SuppressedOrInvisibleMeshesDrawNothing) {
  std::vector<std::uint8_t> bytes = scene_block();
  MeshData block{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
  RuntimeMesh mesh;
  ASSERT_EQ(mesh_instance_build(block, &mesh), 0);
  set_model_drawing_suppressed(1);
  std::vector<std::uint32_t> px = draw(block, &mesh);
  set_model_drawing_suppressed(0);
  EXPECT_EQ(at(px, centre(0)[0], centre(0)[1]), kBackground);
  mesh.flags = 0;
  px = draw(block, &mesh);
  EXPECT_EQ(at(px, centre(0)[0], centre(0)[1]), kBackground);
}

// The shadow pass draws black (tint c72 = 0) with the alpha of the shadow
// plane row (dp4 with c75); the scene's CALLBACK has no blend bit, so the
// alpha decides through the alpha test only.
TEST_F(ModelRenderTest, ShadowPassDrawsBlackWhereThePlaneRowGivesAlpha) {
  std::vector<std::uint8_t> bytes = scene_block();
  MeshData block{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
  RuntimeMesh mesh;
  ASSERT_EQ(mesh_instance_build(block, &mesh), 0);
  for (float alpha : {0.5f, 0.0f}) {
    const float row[4] = {0, 0, 0, alpha};
    for (int i = 0; i < 4; ++i) g_model_renderer.shadow_row[i] = row[i];
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xffffffffu, 1.0f, 0);
    device_->BeginScene();
    begin_model_frame();
    set_pass_mode_shadow();
    draw_model(block, &mesh, at_depth());
    set_pass_mode_normal();
    end_model_frame();
    device_->EndScene();
    std::uint32_t p = 0;
    ASSERT_TRUE(device_->read_pixels(nullptr, centre(0)[0], centre(0)[1], 1, 1, &p));
    EXPECT_EQ(p & 0xffffff, alpha > 0 ? 0x000000u : 0xFFFFFFu) << "alpha " << alpha;
  }
}

TEST_F(ModelRenderTest, RefusedBlockBuildsAnInvisibleMeshAndDrawsNothing) {
  std::vector<std::uint8_t> bytes = scene_block(0xbad);
  // BONES with a node beyond the node count.
  std::uint32_t list = bytes[0x18] | bytes[0x19] << 8;
  ASSERT_EQ(bytes[list + 4], kOpBones);
  bytes[list + 7] = 9;
  MeshData block{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
  RuntimeMesh mesh;
  EXPECT_EQ(mesh_instance_build(block, &mesh), 1);
  EXPECT_EQ(mesh.flags, 0);
  EXPECT_NE(mesh_last_refusal().find("BONES"), std::string::npos);
  std::vector<std::uint32_t> px = draw(block, &mesh);
  EXPECT_EQ(at(px, centre(0)[0], centre(0)[1]), kBackground);
  EXPECT_EQ(g_model_stats.runs, 0);
}

TEST_F(ModelRenderTest, MeshesOfOneModelShareTheirDeviceData) {
  std::vector<std::uint8_t> bytes = scene_block();
  MeshData block{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
  RuntimeMesh a, b;
  ASSERT_EQ(mesh_instance_build(block, &a), 0);
  ASSERT_EQ(mesh_instance_build(block, &b), 0);
  EXPECT_EQ(a.shared, b.shared);
  EXPECT_EQ(mesh_shared_users(model_key(block)), 2);
  mesh_instance_destroy(block, &a);
  EXPECT_EQ(mesh_shared_users(model_key(block)), 1);
  mesh_instance_destroy(block, &b);
  EXPECT_EQ(mesh_shared_users(model_key(block)), 0);
  EXPECT_EQ(mesh_instance_count(), 0);
}

TEST_F(ModelRenderTest, LightsFillTheTopRegistersAndLightTheModel) {
  const float white[4] = {1, 1, 1, 1}, down[3] = {0, 0, 1}, at_eye[3] = {0, 0, 0}, dir[3] = {0, 0, 1};
  set_light_slot_type1(0, white, down);
  set_light_slot_type2(1, at_eye, dir, 1000.0f, 1000.0f);
  set_light_colour(1, white);
  D3DXMATRIX world;
  D3DXMatrixTranslation(&world, 0, 0, 512);
  float regs[9][4];
  EXPECT_EQ(pack_light_registers(world, regs), 5);
  reset_pass_state(0);
  set_transform_constants(world);
  float c[9][4];
  ASSERT_EQ(device_->GetVertexShaderConstant(87, c, 9), D3D_OK);
  // c95: direction toward the light (negated), c94 colour, c93 the point
  // light's position in object space, c92 attenuation, c91 colour.
  EXPECT_FLOAT_EQ(c[8][2], -1.0f);
  EXPECT_FLOAT_EQ(c[8][3], 1.0f);
  EXPECT_FLOAT_EQ(c[7][0], 1.0f);
  EXPECT_FLOAT_EQ(c[6][2], -512.0f);
  EXPECT_FLOAT_EQ(c[5][0], 1.0f);
  EXPECT_FLOAT_EQ(c[5][1], 0.001f);
  EXPECT_FLOAT_EQ(c[4][3], 1.0f);
}

// The generated skinned figure, lit by one directional light from the
// viewer's side: the side facing the light is brighter than the flank, and
// bending the top node moves the top of the figure only.
TEST_F(ModelRenderTest, LitSkinnedFigureFollowsItsNodes) {
  writers::FigureOptions o;
  writers::MeshDataSpec spec = writers::make_skinned_figure(o);
  std::vector<std::uint8_t> bytes = write_mesh_data(spec);
  MeshData block{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
  RuntimeMesh mesh;
  ASSERT_EQ(mesh_instance_build(block, &mesh), 0) << mesh_last_refusal();
  const float white[4] = {1, 1, 1, 1}, away[3] = {0, 0, 1};
  set_light_slot_type1(0, white, away);
  D3DXMATRIX world;
  D3DXMatrixTranslation(&world, 0, 90, kDepth);  // figure from y -90 to 90 on screen
  std::vector<std::uint32_t> px = draw(block, &mesh, world);
  const std::uint32_t front = at(px, 320, 240), flank = at(px, 320 + 28, 240);
  // Diffuse (200, 40, 40) / 255 x light 1 + ambient 0.3 x factor 1.
  EXPECT_TRUE(testsupport::colour_near(front, 0xFF7575, 3)) << std::hex << front;
  EXPECT_LT((flank >> 16) & 0xff, (front >> 16) & 0xff);
  EXPECT_EQ(at(px, 320 + 60, 240), kBackground);
  EXPECT_NE(at(px, 320, 240 - 85), kBackground) << "top of the figure";
  // Move the top node 60 units right: the top follows, the bottom stays.
  D3DXMATRIX* nodes = mesh_node_matrices(&mesh);
  D3DXMATRIX inv, shift;
  D3DXMatrixInverse(&inv, nullptr, &mesh.bind_matrices[o.nodes - 1]);
  D3DXMatrixTranslation(&shift, 60, 0, 0);
  D3DXMatrixMultiply(&nodes[o.nodes - 1], &inv, &shift);
  px = draw(block, &mesh, world);
  EXPECT_EQ(at(px, 320, 240 - 88), kBackground);
  EXPECT_NE(at(px, 380, 240 - 88), kBackground);
  EXPECT_NE(at(px, 320, 240 + 85), kBackground);
}

// A clip rectangle cuts the 3D image: the override keeps every point where
// the full-screen projection puts it, in the rectangle's own clip space, and
// the frame constants are loaded again.
TEST_F(ModelRenderTest, ClipRectangleOverridesTheProjectionAndReloadsFrameConstants) {
  reset_clip_rect();
  const float zero[4] = {0, 0, 0, 0};
  device_->SetVertexShaderConstant(57, zero, 1);
  set_clip_rect(0, 0, 255, 223);  // the top-left quarter: pixels 0..319 x 0..239
  EXPECT_TRUE(g_screen.projection_override);
  float c57[4];
  device_->GetVertexShaderConstant(57, c57, 1);
  EXPECT_FLOAT_EQ(c57[2], 765.03f);
  // View point (-160, -120) at depth 512 is pixel (160, 120): the centre of
  // the quarter, so clip (0, 0) of the rectangle's viewport.
  D3DXVECTOR4 in{-160, -120, 512, 1}, out;
  D3DXVec4Transform(&out, &in, &device_projection());
  EXPECT_NEAR(out.x / out.w, 0.0f, 1e-4);
  EXPECT_NEAR(out.y / out.w, 0.0f, 1e-4);
  reset_clip_rect();
  EXPECT_FALSE(g_screen.projection_override);
  D3DXVec4Transform(&out, &in, &device_projection());
  EXPECT_NEAR(out.x / out.w, -0.5f, 1e-4);
}

// The effect light takes its renderer slot as the specular light, which
// kind-2 materials need for their specular term.
TEST_F(ModelRenderTest, EffectLightTakesItsSlotAsTheSpecularLight) {
  const float colour[4] = {1, 1, 1, 1}, dir[3] = {0, -1, 0}, dir2[3] = {1, 0, 0};
  set_light_slot_type1(2, colour, dir2);
  set_effects_high_quality(1);
  set_effect_light(2, dir, colour);
  EXPECT_EQ(light_slots()[2].type, kLightSpecular);
  EXPECT_EQ(g_model_renderer.type_counts[kLightDirectional], 0);
  EXPECT_EQ(g_model_renderer.type_counts[kLightSpecular], 1);
  ModelMaterial m;
  m.kind = 2;
  apply_material(m);
  EXPECT_TRUE(g_model_renderer.specular_lighting);
  set_effects_high_quality(0);
  set_effect_light(2, dir, colour);
  EXPECT_EQ(light_slots()[2].type, kLightFree);
  apply_material(m);
  EXPECT_FALSE(g_model_renderer.specular_lighting);
  EXPECT_EQ(g_model_renderer.material_kind, 1) << "kind 2 without the specular light draws as kind 1";
}

// One quad model of four vertices (colour and, with tex, one texture set),
// drawn by one STRIP after FILTER 0 (point sampling).
std::vector<std::uint8_t> quad_block(std::uint32_t key, bool tex, const std::vector<MeshShapeTargetSpec>& targets,
                                     std::uint16_t channels) {
  const std::uint8_t flags = kDrawColour | (tex ? draw_tex_sets(1) : 0);
  std::vector<MeshVertex> v(4);
  const float corners[4][2] = {{0, 0}, {0, 40}, {40, 0}, {40, 40}};
  for (int i = 0; i < 4; ++i) {
    v[i].position[0] = -100 + corners[i][0];
    v[i].position[1] = -100 + corners[i][1];
    v[i].uv[0][0] = corners[i][0] / 40;
    v[i].uv[0][1] = corners[i][1] / 40;
  }
  DisplayListWriter dl;
  dl.cull(0);
  dl.callback(0);
  if (tex) dl.texture(0);
  dl.filter(0);
  dl.strip(flags, {0, 1, 2, 3}, 0, 4);
  dl.end();
  MeshDataSpec spec;
  if (tex) spec.texture_ids = {700};
  MeshVertexBlockSpec b;
  b.stride = vertex_stride(flags, false);
  b.vertex_count = 4;
  b.vertices = pack_vertices(flags, false, v);
  b.targets = targets;
  spec.vertex_blocks.push_back(b);
  spec.shape_channels = channels;
  spec.indices = dl.indices();
  spec.display_list = dl.bytes();
  spec.key = key;
  return write_mesh_data(spec);
}

// The quad spans view (-100..-60) at depth 512: pixels 220..259 x 140..179.
TEST_F(ModelRenderTest, ShapeTargetsBlendOnTheProcessor) {
  MeshShapeTargetSpec right;  // dense: every vertex 40 to the right
  right.channel = 0;
  right.deltas = {40, 0, 0, 40, 0, 0, 40, 0, 0, 40, 0, 0};
  MeshShapeTargetSpec down;  // sparse: vertices 0 and 2 (the top edge) 20 down
  down.channel = 1;
  down.indices = {0, 2};
  down.deltas = {0, 20, 0, 0, 20, 0};
  std::vector<std::uint8_t> bytes = quad_block(0x40f, false, {right, down}, 2);
  MeshData block{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
  RuntimeMesh mesh;
  ASSERT_EQ(mesh_instance_build(block, &mesh), 0) << mesh_last_refusal();
  ASSERT_EQ(mesh.shape_values.size(), 2u);
  std::vector<std::uint32_t> px = draw(block, &mesh);
  EXPECT_EQ(at(px, 230, 150), 0xFFFFFFu);
  mesh.shape_values[0] = 1.0f;
  px = draw(block, &mesh);
  EXPECT_EQ(at(px, 230, 150), kBackground);
  EXPECT_EQ(at(px, 270, 150), 0xFFFFFFu);
  mesh.shape_values[0] = 0.0f;
  mesh.shape_values[1] = 1.0f;
  px = draw(block, &mesh);
  EXPECT_EQ(at(px, 230, 150), kBackground) << "the top edge moved down";
  EXPECT_EQ(at(px, 230, 170), 0xFFFFFFu);
  EXPECT_EQ(g_model_renderer.morph_streams, 0) << "no streamed targets on this device";
}

TEST_F(ModelRenderTest, TextureSlotsAndTheirUvTransform) {
  ImageBuffer* image = image_create(nullptr, 700, kImageType32Bit, 2, 2);
  ASSERT_NE(image, nullptr);
  const std::uint8_t texels[16] = {255, 0, 0, 128, 0, 255, 0, 128, 0, 0, 255, 128, 255, 255, 0, 128};
  std::memcpy(image_pixels(image), texels, 16);
  ASSERT_EQ(TexAdd(image), 0);
  std::vector<std::uint8_t> bytes = quad_block(0x7e7, true, {}, 0);
  MeshData block{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
  RuntimeMesh mesh;
  ASSERT_EQ(mesh_instance_build(block, &mesh), 0) << mesh_last_refusal();
  std::vector<std::uint32_t> px = draw(block, &mesh);
  EXPECT_EQ(at(px, 225, 145), 0xFF0000u);
  EXPECT_EQ(at(px, 255, 145), 0x00FF00u);
  EXPECT_EQ(at(px, 225, 175), 0x0000FFu);
  EXPECT_EQ(at(px, 255, 175), 0xFFFF00u);
  // A UV transform of half scale keeps the quad inside the first texel.
  mesh_texture_enable(block, &mesh, 700, 1);
  D3DXMatrixScaling(mesh_texture_matrix(block, &mesh, 700), 0.4f, 0.4f, 1);
  EXPECT_EQ(mesh_texture_matrix(block, &mesh, 701), nullptr);
  px = draw(block, &mesh);
  EXPECT_EQ(at(px, 255, 175), 0xFF0000u);
  mesh_instance_destroy(block, &mesh);
  TexRelease(image);
}

// A mesh that binds no texture draws in its own colour, not in the texture
// the mesh drawn before it bound.
TEST_F(ModelRenderTest, AnUntexturedMeshDoesNotInheritTheLastTexture) {
  ImageBuffer* image = image_create(nullptr, 700, kImageType32Bit, 2, 2);
  ASSERT_NE(image, nullptr);
  const std::uint8_t red[4] = {255, 0, 0, 128};
  for (int i = 0; i < 4; ++i) std::memcpy(static_cast<std::uint8_t*>(image_pixels(image)) + 4 * i, red, 4);
  ASSERT_EQ(TexAdd(image), 0);
  std::vector<std::uint8_t> textured = quad_block(0x7e9, true, {}, 0), plain = quad_block(0x7ea, false, {}, 0);
  MeshData a{textured.data(), static_cast<std::uint32_t>(textured.size())};
  MeshData b{plain.data(), static_cast<std::uint32_t>(plain.size())};
  RuntimeMesh ma, mb;
  ASSERT_EQ(mesh_instance_build(a, &ma), 0) << mesh_last_refusal();
  ASSERT_EQ(mesh_instance_build(b, &mb), 0) << mesh_last_refusal();
  D3DXMATRIX beside;
  D3DXMatrixTranslation(&beside, 60, 0, kDepth);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000u | kBackground, 1.0f, 0);
  device_->BeginScene();
  begin_model_frame();
  draw_model(a, &ma, at_depth());
  draw_model(b, &mb, beside);
  end_model_frame();
  device_->EndScene();
  std::vector<std::uint32_t> px(640 * 480);
  ASSERT_TRUE(device_->read_pixels(nullptr, 0, 0, 640, 480, px.data()));
  for (auto& p : px) p &= 0xffffff;
  EXPECT_EQ(at(px, 240, 160), 0xFF0000u) << "the textured quad";
  int white = 0;
  for (int x = 240; x < 400; ++x) white += at(px, x, 160) == 0xFFFFFFu;
  EXPECT_GT(white, 20) << "the plain quad beside it keeps its own colour";
  mesh_instance_destroy(a, &ma);
  mesh_instance_destroy(b, &mb);
  TexRelease(image);
}

// A slot whose palette entry needs blending turns the device's alpha
// blending on; the next slot without it turns it off again.
TEST_F(ModelRenderTest, TextureBlendFlagSwitchesAlphaBlending) {
  ImageBuffer* clear = image_create(nullptr, 700, kImageType32Bit, 2, 2);
  ImageBuffer* solid = image_create(nullptr, 701, kImageType32Bit, 2, 2);
  ASSERT_TRUE(clear && solid);
  std::memset(image_pixels(clear), 40, 16);   // alpha 40 of 128: translucent
  std::memset(image_pixels(solid), 128, 16);  // alpha 128: opaque
  ASSERT_EQ(TexAdd(clear), 0);
  ASSERT_EQ(TexAdd(solid), 0);
  std::vector<std::uint8_t> bytes = quad_block(0x7e8, true, {}, 0);
  MeshData block{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
  RuntimeMesh mesh;
  ASSERT_EQ(mesh_instance_build(block, &mesh), 0);
  reset_pass_state(0);
  std::uint32_t blend = 7;
  apply_texture(&mesh, 0);
  device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
  EXPECT_EQ(blend, 1u);
  mesh_set_texture(block, &mesh, 700, 701);
  apply_texture(&mesh, 0);
  device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
  EXPECT_EQ(blend, 0u);
  set_callback_blend(1);
  device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
  EXPECT_EQ(blend, 1u) << "a CALLBACK's blend bit";
  mesh_instance_destroy(block, &mesh);
  TexRelease(clear);
  TexRelease(solid);
}

}  // namespace
