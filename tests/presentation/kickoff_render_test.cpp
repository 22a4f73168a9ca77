// The kick-off seen through the match view camera, drawn headless: a plain
// generated pitch with its lines, both teams as boxes in their kit colours
// and the ball, all through the model renderer with the view the camera
// set. The picture must hold the pitch lines, the ball and both teams, and
// follow the ball when it is kicked along the pitch by the match frame.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "camera_fixture.h"
#include "graphics/data/mesh.h"
#include "graphics/data/view_params.h"
#include "graphics/renderer/console_words.h"
#include "graphics/renderer/display_list.h"
#include "graphics/renderer/renderer_test_device.h"
#include "match/core/match_player.h"
#include "match/core/pitch.h"
#include "writers/mesh_writer.h"

namespace {

using namespace writers;

// The constant is positive; the mirroring is the minus sign that quads_block puts on each corner's
// x and at_game_point puts on the translation's x. Both need it, or a model's shape and its place
// would be mirrored differently.
constexpr float kRenderScale = 0.2f;  // game units to render units, x mirrored

struct Rgb {
  std::uint8_t r, g, b;
};
// Each of these five colours falls into one range of classify, which is how the pixel counts tell
// the models apart. A colour changed here needs its range there checked too.
constexpr Rgb kGrass{40, 140, 50};
constexpr Rgb kLine{255, 255, 255};
constexpr Rgb kHome{220, 30, 30};
constexpr Rgb kAway{30, 60, 220};
constexpr Rgb kBallColour{255, 220, 0};

// A flat-coloured quad; corners in game units relative to the model's
// origin.
struct Quad {
  // Corners go in zigzag order, two along one edge and then two along the opposite edge, because
  // quads_block splits the quad along the diagonal from corner 1 to corner 2.
  float c[4][3];
  Rgb colour;
};

Quad ground_rect(float x0, float z0, float x1, float z1, float y, Rgb colour) {
  return Quad{{{x0, y, z0}, {x1, y, z0}, {x0, y, z1}, {x1, y, z1}}, colour};
}

// The six faces of a box from (x0, y0, z0) to (x1, y1, z1).
void add_box(std::vector<Quad>& q, float x0, float y0, float z0, float x1, float y1, float z1, Rgb colour) {
  // Opposite faces list their corners in the same order, so their winding is not consistent as
  // seen from outside the box.
  q.push_back({{{x0, y0, z0}, {x1, y0, z0}, {x0, y1, z0}, {x1, y1, z0}}, colour});
  q.push_back({{{x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}}, colour});
  q.push_back({{{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z0}, {x0, y1, z1}}, colour});
  q.push_back({{{x1, y0, z0}, {x1, y0, z1}, {x1, y1, z0}, {x1, y1, z1}}, colour});
  q.push_back({{{x0, y1, z0}, {x1, y1, z0}, {x0, y1, z1}, {x1, y1, z1}}, colour});
  q.push_back({{{x0, y0, z0}, {x1, y0, z0}, {x0, y0, z1}, {x1, y0, z1}}, colour});
}

std::vector<std::uint8_t> quads_block(const std::vector<Quad>& quads, std::uint32_t key) {
  // The same flags go into the draw command, the stride and the vertex packing; the three must
  // agree or the vertex data would be read with the wrong layout.
  constexpr std::uint8_t kFlags = kDrawColour | draw_bones(1);
  std::vector<MeshVertex> verts;
  DisplayListWriter dl;
  dl.cull(0);
  dl.bones({0});
  dl.callback(0);  // binds vertex block 0
  for (const Quad& q : quads) {
    // Index of the quad's first vertex, taken before its corners are appended. It is 16 bits wide,
    // as is the block's vertex count; the pitch needs 44 quads, or 176 vertices.
    const auto b = static_cast<std::uint16_t>(verts.size());
    for (const auto& c : q.c) {
      MeshVertex v;
      v.position[0] = -kRenderScale * c[0];
      v.position[1] = kRenderScale * c[1];
      v.position[2] = kRenderScale * c[2];
      v.colour[0] = q.colour.r, v.colour[1] = q.colour.g, v.colour[2] = q.colour.b;
      verts.push_back(v);
    }
    // Two triangles that share the edge between corners 1 and 2. Indices count from the start of
    // the block, not of the quad: the second quad has b = 4 and gives 4, 5, 6 and 5, 7, 6.
    dl.list(kFlags,
            {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 1),
             static_cast<std::uint16_t>(b + 3), static_cast<std::uint16_t>(b + 2)},
            b, 4);
  }
  dl.end();
  MeshDataSpec spec;
  spec.nodes.resize(1);
  spec.materials.resize(1);
  MeshVertexBlockSpec block;
  block.bones_per_vertex = 1;
  block.stride = vertex_stride(kFlags, false);
  block.vertex_count = static_cast<std::uint16_t>(verts.size());
  block.vertices = pack_vertices(kFlags, false, verts);
  spec.vertex_blocks.push_back(block);
  spec.indices = dl.indices();
  spec.display_list = dl.bytes();
  spec.sub_parts = 1;
  spec.bounds.kind = 0;
  spec.key = key;
  return write_mesh_data(spec);
}

// A plain pitch: grass with touch lines, goal lines, the halfway line, the
// centre circle and both penalty areas.
std::vector<Quad> pitch_quads() {
  std::vector<Quad> q;
  // w is half a line's width, so lines are 80 units wide. Heights are negative upward, so y = -2
  // lifts the lines just above the grass at 0; at the same height the two would compete in the
  // depth test.
  const float X = kGoalLineX, Z = kTouchLineZ, w = 40.0f, y = -2.0f;
  q.push_back(ground_rect(-X - 1500.0f, -Z - 1500.0f, X + 1500.0f, Z + 1500.0f, 0.0f, kGrass));
  q.push_back(ground_rect(-X, -Z - w, X, -Z + w, y, kLine));
  q.push_back(ground_rect(-X, Z - w, X, Z + w, y, kLine));
  q.push_back(ground_rect(-X - w, -Z, -X + w, Z, y, kLine));
  q.push_back(ground_rect(X - w, -Z, X + w, Z, y, kLine));
  q.push_back(ground_rect(-w, -Z, w, Z, y, kLine));
  for (float side : {-1.0f, 1.0f}) {
    // The front line of the penalty area on this side. Going outward from it, the goal line lies
    // at a smaller x on side -1 and at a larger x on side 1, so min and max below keep x0 under x1
    // for both.
    const float front = side * kBoxLineX;
    q.push_back(ground_rect(std::min(front, side * X), -kBoxHalfWidth - w, std::max(front, side * X), -kBoxHalfWidth + w,
                            y, kLine));
    q.push_back(ground_rect(std::min(front, side * X), kBoxHalfWidth - w, std::max(front, side * X), kBoxHalfWidth + w,
                            y, kLine));
    q.push_back(ground_rect(front - w, -kBoxHalfWidth, front + w, kBoxHalfWidth, y, kLine));
  }
  constexpr int kSegments = 32;
  constexpr float kRadius = 2340.0f;
  for (int i = 0; i < kSegments; ++i) {
    // Each segment spans 11.25 degrees and ends at the angle where the next begins, so the ring
    // from radius 2300 to 2380 closes without gaps.
    const float a0 = 2.0f * plat::D3DX_PI * i / kSegments, a1 = 2.0f * plat::D3DX_PI * (i + 1) / kSegments;
    const float r0 = kRadius - w, r1 = kRadius + w;
    q.push_back({{{r0 * std::sin(a0), y, r0 * std::cos(a0)},
                  {r1 * std::sin(a0), y, r1 * std::cos(a0)},
                  {r0 * std::sin(a1), y, r0 * std::cos(a1)},
                  {r1 * std::sin(a1), y, r1 * std::cos(a1)}},
                 kLine});
  }
  return q;
}

// The values index Census::count, so its size of six has to grow with this list.
enum Pixel { kOther, kGrassPixel, kLinePixel, kHomePixel, kAwayPixel, kBallPixel };
Pixel classify(std::uint32_t p) {
  // Pixels are read as 0xRRGGBB. The ranges below do not overlap, so the order of the tests does
  // not matter, and a blended colour that fits none of them counts as kOther.
  const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
  if (r > 200 && g > 200 && b > 200) return kLinePixel;
  if (r > 200 && g > 170 && b < 80) return kBallPixel;
  if (r > 160 && g < 80 && b < 80) return kHomePixel;
  if (b > 160 && r < 80 && g < 110) return kAwayPixel;
  if (g > 100 && r < 90 && b < 90) return kGrassPixel;
  return kOther;
}

struct Census {
  int count[6] = {};
  float ball_x = 0.0f, ball_y = 0.0f;  // centroid of the ball's pixels
};
// Expects 640 x 480 pixels, row by row. The ball's coordinates are summed first and divided by its
// pixel count at the end; without ball pixels the centroid stays at (0, 0), so callers check the
// count before they use it.
Census count_pixels(const std::vector<std::uint32_t>& px) {
  Census c;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const Pixel k = classify(px[y * 640 + x]);
      c.count[k] += 1;
      if (k == kBallPixel) c.ball_x += static_cast<float>(x), c.ball_y += static_cast<float>(y);
    }
  if (c.count[kBallPixel]) c.ball_x /= static_cast<float>(c.count[kBallPixel]), c.ball_y /= static_cast<float>(c.count[kBallPixel]);
  return c;
}

// A translation alone: the boxes are not turned to the way a player faces.
plat::D3DXMATRIX at_game_point(float x, float y, float z) {
  plat::D3DXMATRIX m;
  plat::D3DXMatrixTranslation(&m, -kRenderScale * x, kRenderScale * y, kRenderScale * z);
  return m;
}

class KickOffRenderTest : public ModelDrawTest {
 protected:
  void SetUp() override {
    ModelDrawTest::SetUp();
    // A fatal assertion in the base SetUp leaves just that function, so it has to be asked for
    // here before anything is built on a failed setup.
    if (HasFatalFailure()) return;
    pitch_bytes_ = quads_block(pitch_quads(), 0x7101);
    std::vector<Quad> home, away, ball;
    // Each box has its origin at the middle of its base and rises toward negative y: players are
    // 460 tall and the ball is 60 in each direction.
    add_box(home, -25.0f, -460.0f, -25.0f, 25.0f, 0.0f, 25.0f, kHome);
    add_box(away, -25.0f, -460.0f, -25.0f, 25.0f, 0.0f, 25.0f, kAway);
    add_box(ball, -30.0f, -60.0f, -30.0f, 30.0f, 0.0f, 30.0f, kBallColour);
    home_bytes_ = quads_block(home, 0x7102);
    away_bytes_ = quads_block(away, 0x7103);
    ball_bytes_ = quads_block(ball, 0x7104);
    for (int i = 0; i < 4; ++i) {
      // The block points into the member vector, so the vectors must be filled before this loop
      // and stay unchanged until TearDown has destroyed the instances.
      blocks_[i] = MeshData{bytes(i).data(), static_cast<std::uint32_t>(bytes(i).size())};
      ASSERT_EQ(mesh_instance_build(blocks_[i], &meshes_[i]), 0) << mesh_last_refusal();
    }
    view_snapshot_reset();
    cameratest::reset_cameras();
  }
  void TearDown() override {
    set_camera_kind_callback(nullptr);
    for (int i = 0; i < 4; ++i) mesh_instance_destroy(blocks_[i], &meshes_[i]);
    ModelDrawTest::TearDown();
  }
  std::vector<std::uint8_t>& bytes(int i) {
    // This order fixes the model numbers used by blocks_, meshes_ and draw_match: 0 pitch, 1 home,
    // 2 away, 3 ball.
    std::vector<std::uint8_t>* all[4] = {&pitch_bytes_, &home_bytes_, &away_bytes_, &ball_bytes_};
    return *all[i];
  }

  // One frame of the match drawn through the live view.
  std::vector<std::uint32_t> draw_match() {
    snapshot_view_params();
    set_model_fog(0);  // the stadium's haze is not what is looked at here
    device_->Clear(0, nullptr, plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER, 0xff000000u | kBackground, 1.0f, 0);
    device_->BeginScene();
    begin_model_frame();
    draw_model(blocks_[0], &meshes_[0], at_game_point(0, 0, 0));
    // Player ids start at 1: 1 to 11 take the home box and 12 to 22 the away box, the same split
    // line_up_for_kick_off uses.
    for (int id = 1; id <= 22; ++id) {
      const MatchPlayer& p = g_match_players.slots[id];
      const int m = id <= 11 ? 1 : 2;
      draw_model(blocks_[m], &meshes_[m], at_game_point(p.x, 0.0f, p.z));
    }
    // Adding 30, half the box, centres it on the ball's height; at y = -200 it reaches from -230
    // to -170. The min keeps the base from sinking below the ground when the ball lies at y = 0.
    draw_model(blocks_[3], &meshes_[3], at_game_point(g_ball.m.x, std::min(g_ball.m.y + 30.0f, 0.0f), g_ball.m.z));
    end_model_frame();
    device_->EndScene();
    std::vector<std::uint32_t> px(640 * 480);
    EXPECT_TRUE(device_->read_pixels(nullptr, 0, 0, 640, 480, px.data()));
    // Drops the alpha byte, so that only the three colour channels remain.
    for (auto& p : px) p &= 0xffffff;
    return px;
  }

  std::vector<std::uint8_t> pitch_bytes_, home_bytes_, away_bytes_, ball_bytes_;
  MeshData blocks_[4];
  RuntimeMesh meshes_[4];
};

// Both teams in their halves around the centre circle, the ball on the spot.
void line_up_for_kick_off() {
  static constexpr float kSpots[11][2] = {{-12800, 0},    {-9000, -5500}, {-9500, -1800}, {-9500, 1800},
                                         {-9000, 5500},  {-5000, -6000}, {-5200, -1500}, {-5200, 1500},
                                         {-5000, 6000},  {-300, -400},   {-2600, 900}};
  for (int i = 0; i < 11; ++i) {
    // The away team is the home team turned about the centre spot: (-300, -400) becomes (300,
    // 400). The facing angles are half a turn apart.
    kvtest::place_player(static_cast<std::uint8_t>(1 + i), kSpots[i][0], kSpots[i][1], 0x4000);
    kvtest::place_player(static_cast<std::uint8_t>(12 + i), -kSpots[i][0], -kSpots[i][1], 0xC000);
  }
  place_ball_at_rest(0.0f, 0.0f);
}

TEST_F(KickOffRenderTest, TheKickOffIsInThePictureAndThePictureFollowsTheBall) {
  kvtest::start_open_play();
  line_up_for_kick_off();
  g_scene_camera.view_type = 1;
  set_camera_kind(2);
  set_scene_camera();
  for (int i = 0; i < 10; ++i) update_scene_camera();

  const Census kick_off = count_pixels(draw_match());
  EXPECT_GT(kick_off.count[kGrassPixel], 640 * 480 / 4) << "the pitch fills the picture";
  EXPECT_GT(kick_off.count[kLinePixel], 300) << "the pitch lines";
  EXPECT_GT(kick_off.count[kHomePixel], 100) << "the home team";
  EXPECT_GT(kick_off.count[kAwayPixel], 100) << "the away team";
  // Fatal, because the centroid checked next means nothing without ball pixels.
  ASSERT_GT(kick_off.count[kBallPixel], 10) << "the ball";
  EXPECT_NEAR(kick_off.ball_x, 320.0f, 80.0f) << "the ball near the middle of the picture";

  // A long pass along the pitch toward the away goal, played by the match
  // frame, which runs the scene camera after its logic.
  MatchPlayer& kicker = g_match_players.slots[10];
  // Player 10 lined up at (-300, -400); he is put on the ball so that the kick starts where it
  // lies.
  kicker.x = g_ball.m.x;
  kicker.z = g_ball.m.z;
  kick_ball(&kicker, 0, 14000, 6);  // angle 0 points along +x
  kicker.action_state = 24;  // he runs on after his kick, as the kick states leave him
  kicker.sub_state = 0;
  // Both starting values are read after the kick but before the first frame, so the two distances
  // below cover the same 90 frames.
  const float target_before = get_camera_target_x();
  const float ball_before = g_ball.m.x;
  for (int frame = 0; frame < 90; ++frame) {
    kvtest::run_match_frames(1);
    const auto s = cameratest::project(g_ball.m.x, g_ball.m.y, g_ball.m.z);
    ASSERT_LT(std::fabs(s.x), 1.0f) << "the ball stays in the picture, frame " << frame;
  }
  const float ball_moved = g_ball.m.x - ball_before;
  ASSERT_GT(ball_moved, 3000.0f) << "the ball went along the pitch";
  // The camera may lag, but not by much: for a ball that went 5000 units its target must have
  // moved more than 3000.
  EXPECT_GT(get_camera_target_x() - target_before, 0.6f * ball_moved) << "the camera followed it";

  const Census later = count_pixels(draw_match());
  ASSERT_GT(later.count[kBallPixel], 5) << "the ball is still in the picture";
  // A tenth of the picture's width is kept free on either side, wider bounds than at the kick-off
  // because the camera is trailing a moving ball.
  EXPECT_GT(later.ball_x, 64.0f);
  EXPECT_LT(later.ball_x, 576.0f);
  EXPECT_GT(later.count[kLinePixel], 100);
  EXPECT_GT(later.count[kGrassPixel], 640 * 480 / 4);
}

}  // namespace
