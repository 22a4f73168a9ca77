#include "writers/demo_stadium.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "graphics/characters/light_sets.h"
#include "match/core/pitch.h"
#include "modes/match_environment.h"
#include "platform/math_constants.h"
#include "writers/demo_league.h"
#include "writers/image_writer.h"
#include "writers/mesh_writer.h"

namespace writers {

namespace {

using Rgb = std::array<std::uint8_t, 3>;
struct P3 {
  float x, y, z;
};

constexpr float kModelScale = 0.2f;
constexpr float X = kGoalLineX, Z = kTouchLineZ;
// Where things stand around the pitch (pitch units, heights negative up).
constexpr float kSideBoardZ = Z + 1100.0f, kEndBoardX = X + 1600.0f, kBoardHeight = -230.0f;
constexpr float kBoardLength = 6.0f * kPitchUnitsPerMetre;
constexpr float kSideStandFront = Z + 2400.0f, kSideStandBack = Z + 9800.0f;
constexpr float kMainStandBack = Z + 8800.0f, kMainStandTop = -3200.0f;
constexpr float kEndStandFront = X + 2400.0f, kEndStandBack = X + 8800.0f;
constexpr float kStandFrontHeight = -260.0f;
constexpr float kSideStandTop = -5000.0f, kEndStandTop = -4000.0f;
constexpr float kSideStandHalf = X + 1200.0f, kEndStandHalf = Z + 1400.0f;
constexpr float kStripeMargin = 1200.0f;
constexpr int kStripes = 22;
constexpr float kSkyRadius = 40000.0f;
constexpr float kGroundEdge = 30000.0f;
constexpr float kPostHalf = 24.0f;
constexpr float kNetDepth = 470.0f;
constexpr float kLightTowerX = X + 7600.0f, kLightTowerZ = Z + 7600.0f, kLightTowerTop = -14000.0f;
constexpr float kSpectatorWidth = 150.0f, kSpectatorRow = 205.0f;

constexpr Rgb kLineWhite{246, 246, 246};
constexpr Rgb kStripeA{64, 152, 60}, kStripeB{48, 128, 46}, kSurround{54, 114, 50};

// Crowd picture and its palettes.
constexpr int kCrowdSize = 64;
constexpr int kCrowdPeopleWide = 16, kCrowdRows = 8;
constexpr std::uint32_t kCrowdPicture = 10501, kCrowdPalettes = 10536, kColourBlocks = 10533,
                        kNeutralBlocks = 10534, kCrowdUpper = 10535, kCrowdSection = 10100;
constexpr std::uint32_t kBoardSlot = 10300, kBoardImage = 10400;
// The big screen on the roof of the +x end: its picture (four quarters) and
// where it stands.
constexpr std::uint32_t kScreenTexture = 10065;
constexpr int kScreenPicture = 128;
constexpr float kScreenOut = kEndStandFront + 1400.0f, kScreenHalf = 1400.0f;
constexpr float kScreenBottom = kEndStandTop - 1900.0f, kScreenTop = kScreenBottom - 2000.0f;
constexpr int kBoards = 8;
constexpr int kStadiumModels = 27;
// The corner stand blocks (pitch units from the centre on both axes).
constexpr float kCornerBlockNear = kGoalLineX + 2400.0f, kCornerBlockFar = kGoalLineX + 5400.0f;
constexpr float kCornerBlockTop = -2500.0f;
constexpr Rgb kCornerBrick{150, 72, 56};
// The side pictures (textures 10200, 10202, 10201 once bound) and where the
// big screen's match picture stands among the screen pictures.
constexpr std::uint32_t kSidePictures[3] = {10200, 10202, 10201};
constexpr int kSidePicture = 32;
constexpr std::size_t kMatchScreenPicture = 4;

// -------------------------------------------------------------------------
// Models: quads in pitch units, written in model units for a slot whose
// matrix turns them half a turn (pitch (x, y, z) is model (0.2 x, 0.2 y,
// -0.2 z)). Every face is written with both windings, so the slot's cull
// setting never hides it.
// Textured models state how their textures are sampled (the display list's
// filter command): the device's first stage keeps whatever the drawing
// before left there, often the 2D layer's clamped addressing.
constexpr std::uint8_t kSampleLinear = 1, kWrapU = 2, kWrapV = 4;

class ModelBuilder {
 public:
  ModelBuilder() = default;
  explicit ModelBuilder(std::uint8_t sampler) : textured_(true), sampler_(sampler) {}

  void quad(P3 a, P3 b, P3 c, P3 d, Rgb colour, int texture = 0, const float uv[4][2] = nullptr) {
    static constexpr float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const P3 p[4] = {a, b, c, d};
    const auto base = static_cast<std::uint16_t>(vertices_.size());
    for (int i = 0; i < 4; ++i) {
      MeshVertex v;
      v.position[0] = kModelScale * p[i].x;
      v.position[1] = kModelScale * p[i].y;
      v.position[2] = -kModelScale * p[i].z;
      v.colour[0] = colour[0], v.colour[1] = colour[1], v.colour[2] = colour[2];
      v.uv[0][0] = (uv ? uv : kUv)[i][0];
      v.uv[0][1] = (uv ? uv : kUv)[i][1];
      vertices_.push_back(v);
    }
    std::vector<std::uint16_t>& idx = groups_[texture];
    const std::uint16_t q[4] = {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
                                static_cast<std::uint16_t>(base + 3)};
    for (const auto& t : {std::array<int, 3>{0, 1, 2}, {0, 2, 3}, {0, 2, 1}, {0, 3, 2}})
      for (int k : t) idx.push_back(q[k]);
  }
  // A flat rectangle on the ground (or at height y).
  void ground(float x0, float z0, float x1, float z1, float y, Rgb colour) {
    quad({x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}, colour);
  }
  // A box from (x0, y0, z0) to (x1, y1, z1).
  void box(float x0, float y0, float z0, float x1, float y1, float z1, Rgb colour) {
    quad({x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, colour);
    quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, colour);
    quad({x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, colour);
    quad({x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}, colour);
    quad({x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}, colour);
    quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, colour);
  }
  // A painted ring (or arc) of the given half width on the ground.
  void arc(float cx, float cz, float r, float half, float a0, float a1, int segments, float y) {
    for (int i = 0; i < segments; ++i) {
      const float s0 = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(segments);
      const float s1 = a0 + (a1 - a0) * static_cast<float>(i + 1) / static_cast<float>(segments);
      const float ri = std::max(r - half, 0.0f), ro = r + half;
      quad({cx + ri * std::cos(s0), y, cz + ri * std::sin(s0)}, {cx + ro * std::cos(s0), y, cz + ro * std::sin(s0)},
           {cx + ro * std::cos(s1), y, cz + ro * std::sin(s1)}, {cx + ri * std::cos(s1), y, cz + ri * std::sin(s1)},
           kLineWhite);
    }
  }

  std::vector<std::uint8_t> build(std::uint32_t key, const std::vector<std::uint16_t>& texture_ids = {}) const {
    const std::uint8_t flags = static_cast<std::uint8_t>(kDrawColour | draw_bones(1) | (textured_ ? draw_tex_sets(1) : 0));
    DisplayListWriter dl;
    dl.cull(0);
    dl.bones({0});
    dl.callback(0);
    if (textured_) dl.filter(sampler_);
    constexpr std::size_t kChunk = 3 * 2000;
    for (const auto& [texture, idx] : groups_) {
      if (textured_) dl.texture(static_cast<std::uint16_t>(texture));
      for (std::size_t at = 0; at < idx.size(); at += kChunk) {
        const std::vector<std::uint16_t> part(idx.begin() + static_cast<std::ptrdiff_t>(at),
                                              idx.begin() + static_cast<std::ptrdiff_t>(std::min(idx.size(), at + kChunk)));
        dl.list(flags, part, 0, static_cast<std::uint16_t>(vertices_.size()));
      }
    }
    dl.end();
    MeshDataSpec spec;
    spec.nodes.resize(1);
    spec.materials.resize(1);
    spec.texture_ids = texture_ids;
    MeshVertexBlockSpec block;
    block.bones_per_vertex = 1;
    block.stride = vertex_stride(flags, false);
    block.vertex_count = static_cast<std::uint16_t>(vertices_.size());
    block.vertices = pack_vertices(flags, false, vertices_);
    spec.vertex_blocks.push_back(block);
    spec.indices = dl.indices();
    spec.display_list = dl.bytes();
    spec.sub_parts = 1;
    spec.bounds.kind = 2;  // never culled: the stadium is around the camera
    spec.key = key;
    return write_mesh_data(spec);
  }

 private:
  bool textured_ = false;
  std::uint8_t sampler_ = 0;
  std::vector<MeshVertex> vertices_;
  std::map<int, std::vector<std::uint16_t>> groups_;
};

// The sky: a dome with a colour ramp from the horizon to the top.
std::vector<std::uint8_t> sky_model(const StadiumLook& look, std::uint32_t key) {
  ModelBuilder m;
  const Rgb top = look.night ? Rgb{6, 8, 26} : Rgb{62, 118, 206};
  const Rgb horizon = look.night ? Rgb{26, 34, 64} : Rgb{176, 204, 232};
  constexpr int kAround = 32, kRings = 8;
  auto colour_at = [&](float t) {
    Rgb c;
    for (int k = 0; k < 3; ++k) c[k] = static_cast<std::uint8_t>(horizon[k] + (top[k] - horizon[k]) * t);
    return c;
  };
  for (int r = 0; r < kRings; ++r) {
    const float e0 = -0.15f + (kHalfPi + 0.15f) * static_cast<float>(r) / kRings;
    const float e1 = -0.15f + (kHalfPi + 0.15f) * static_cast<float>(r + 1) / kRings;
    const Rgb c = colour_at(std::max(0.0f, (e0 + e1) * 0.5f / kHalfPi));
    for (int a = 0; a < kAround; ++a) {
      const float a0 = 2.0f * kPi * static_cast<float>(a) / kAround;
      const float a1 = 2.0f * kPi * static_cast<float>(a + 1) / kAround;
      auto at = [&](float az, float el) {
        return P3{kSkyRadius * std::cos(el) * std::cos(az), -kSkyRadius * std::sin(el), kSkyRadius * std::cos(el) * std::sin(az)};
      };
      m.quad(at(a0, e0), at(a1, e0), at(a1, e1), at(a0, e1), c);
    }
  }
  return m.build(key);
}

// The ground: the surround, the mown stripes and the painted lines.
std::vector<std::uint8_t> ground_model(std::uint32_t key) {
  ModelBuilder m;
  const float sx = X + kStripeMargin, sz = Z + kStripeMargin;
  m.ground(-kGroundEdge, -kGroundEdge, kGroundEdge, -sz, 0.0f, kSurround);
  m.ground(-kGroundEdge, sz, kGroundEdge, kGroundEdge, 0.0f, kSurround);
  m.ground(-kGroundEdge, -sz, -sx, sz, 0.0f, kSurround);
  m.ground(sx, -sz, kGroundEdge, sz, 0.0f, kSurround);
  for (int i = 0; i < kStripes; ++i) {
    const float x0 = -sx + 2.0f * sx * static_cast<float>(i) / kStripes;
    const float x1 = -sx + 2.0f * sx * static_cast<float>(i + 1) / kStripes;
    m.ground(x0, -sz, x1, sz, 0.0f, i % 2 ? kStripeB : kStripeA);
  }
  constexpr float y = -4.0f;
  const float w = kLineWidth;  // half width: lines 24 cm wide, to read from the broadcast camera
  auto line = [&](float x0, float z0, float x1, float z1) {
    m.ground(std::min(x0, x1) - w, std::min(z0, z1) - w, std::max(x0, x1) + w, std::max(z0, z1) + w, y, kLineWhite);
  };
  line(-X, -Z, X, -Z);
  line(-X, Z, X, Z);
  line(-X, -Z, -X, Z);
  line(X, -Z, X, Z);
  line(0.0f, -Z, 0.0f, Z);
  m.arc(0.0f, 0.0f, kCentreCircleRadius, w, 0.0f, 2.0f * kPi, 48, y);
  m.arc(0.0f, 0.0f, 0.0f, 2.0f * w, 0.0f, 2.0f * kPi, 12, y);
  for (float s : {-1.0f, 1.0f}) {
    line(s * kBoxLineX, -kBoxHalfWidth, s * kBoxLineX, kBoxHalfWidth);
    line(s * kBoxLineX, -kBoxHalfWidth, s * X, -kBoxHalfWidth);
    line(s * kBoxLineX, kBoxHalfWidth, s * X, kBoxHalfWidth);
    line(s * kGoalAreaLineX, -kGoalAreaHalfWidth, s * kGoalAreaLineX, kGoalAreaHalfWidth);
    line(s * kGoalAreaLineX, -kGoalAreaHalfWidth, s * X, -kGoalAreaHalfWidth);
    line(s * kGoalAreaLineX, kGoalAreaHalfWidth, s * X, kGoalAreaHalfWidth);
    m.arc(s * kPenaltySpotX, 0.0f, 0.0f, 2.0f * w, 0.0f, 2.0f * kPi, 12, y);
    // The penalty arc: the part of the circle round the spot outside the box.
    const float edge = std::acos((kBoxLineX - kPenaltySpotX) / kCentreCircleRadius);
    const float centre = s > 0.0f ? kPi : 0.0f;
    const float open = kPi - edge;
    m.arc(s * kPenaltySpotX, 0.0f, kCentreCircleRadius, w, centre - open, centre + open, 16, y);
    for (float t : {-1.0f, 1.0f}) {
      // Corner arcs, a quarter circle inside the pitch.
      const float start = std::atan2(-t, -s);
      m.arc(s * X, t * Z, kCornerArcRadius, w, start - (0.25f * kPi), start + (0.25f * kPi), 6, y);
    }
  }
  return m.build(key);
}

// The two goal frames: posts, crossbar and the ground frame behind.
std::vector<std::uint8_t> goals_model(std::uint32_t key) {
  ModelBuilder m;
  const Rgb white{250, 250, 250};
  const float p = kPostHalf, bar = kCrossbarHeight - 2.0f * p;
  for (float s : {-1.0f, 1.0f}) {
    const float x = s * (X + p);
    for (float t : {-1.0f, 1.0f}) {
      const float z = t * (kPostZ + p);
      m.box(x - p, 0.0f, z - p, x + p, bar, z + p, white);
      // The ground frame back to the net's foot.
      m.box(std::min(x, s * (X + kNetDepth)), 0.0f, z - 8.0f, std::max(x, s * (X + kNetDepth)), -16.0f, z + 8.0f, white);
    }
    m.box(x - p, bar, -(kPostZ + 2.0f * p), x + p, kCrossbarHeight, kPostZ + 2.0f * p, white);
    m.box(s * (X + kNetDepth) - 8.0f, 0.0f, -(kPostZ + p), s * (X + kNetDepth) + 8.0f, -16.0f, kPostZ + p, white);
  }
  return m.build(key);
}

// One stand's structure: the front wall, the side walls, the back wall and
// the roof. `along` is the length axis (x for the side stands), `out` the
// depth axis with its sign.
struct StandShape {
  bool side;  // along x
  float sign;
  float front, back, half, top;
  bool roofed;
};
P3 stand_point(const StandShape& s, float along, float out, float y) {
  return s.side ? P3{along, y, s.sign * out} : P3{s.sign * out, y, along};
}

std::vector<std::uint8_t> stand_model(const StandShape& s, std::uint32_t key, bool screen_mount = false) {
  ModelBuilder m;
  if (screen_mount) {
    // The screen's housing on the roof and the two legs it stands on.
    const Rgb housing{40, 42, 50};
    m.box(kScreenOut + 20.0f, kScreenBottom + 60.0f, -kScreenHalf - 80.0f, kScreenOut + 260.0f, kScreenTop - 80.0f,
          kScreenHalf + 80.0f, housing);
    for (float z : {-kScreenHalf * 0.6f, kScreenHalf * 0.6f})
      m.box(kScreenOut + 60.0f, s.top - 1550.0f, z - 60.0f, kScreenOut + 220.0f, kScreenBottom, z + 60.0f, housing);
  }
  const Rgb wall{92, 94, 108}, back{118, 120, 134}, roof{64, 68, 80}, fascia{210, 212, 220}, seats{80, 84, 150};
  const float roof_low = s.top - 1600.0f, roof_high = s.top - 2200.0f, roof_front = s.front + 1400.0f;
  auto q = [&](float a0, float o0, float y0, float a1, float o1, float y1, float a2, float o2, float y2, float a3,
               float o3, float y3, Rgb c) {
    m.quad(stand_point(s, a0, o0, y0), stand_point(s, a1, o1, y1), stand_point(s, a2, o2, y2),
           stand_point(s, a3, o3, y3), c);
  };
  const float h = s.half;
  // The seats under the crowd (seen where the crowd's rows leave gaps).
  q(-h, s.front, kStandFrontHeight + 2.0f, h, s.front, kStandFrontHeight + 2.0f, h, s.back, s.top + 2.0f, -h, s.back,
    s.top + 2.0f, seats);
  q(-h, s.front, 0.0f, h, s.front, 0.0f, h, s.front, kStandFrontHeight, -h, s.front, kStandFrontHeight, wall);
  q(-h, s.back, 0.0f, h, s.back, 0.0f, h, s.back, s.top, -h, s.back, s.top, back);
  for (float e : {-h, h}) q(e, s.front, 0.0f, e, s.front, kStandFrontHeight, e, s.back, s.top, e, s.back, 0.0f, wall);
  if (!s.roofed) {
    // The open main stand under the camera gantry: a low back wall only.
    q(-h, s.back, s.top, h, s.back, s.top, h, s.back, s.top - 500.0f, -h, s.back, s.top - 500.0f, back);
    return m.build(key);
  }
  q(-h, s.back, s.top, h, s.back, s.top, h, s.back, roof_high, -h, s.back, roof_high, back);
  for (float e : {-h, h})
    q(e, s.back, s.top, e, s.back, roof_high, e, roof_front, roof_low, e, s.front, kStandFrontHeight, back);
  q(-h, s.back, roof_high, h, s.back, roof_high, h, roof_front, roof_low, -h, roof_front, roof_low, roof);
  q(-h, roof_front, roof_low, h, roof_front, roof_low, h, roof_front, roof_low + 260.0f, -h, roof_front,
    roof_low + 260.0f, fascia);
  return m.build(key);
}

// The crowd on a stand's rows: two halves with the two section textures.
std::vector<std::uint8_t> crowd_model(const StandShape& s, std::uint16_t first_texture, std::uint32_t key) {
  // The picture of the spectators repeats along and up the rows.
  ModelBuilder m(kSampleLinear | kWrapU | kWrapV);
  const float depth = std::hypot(s.back - s.front, s.top - kStandFrontHeight);
  const float rows = depth / (kSpectatorRow * kCrowdRows);
  for (int half = 0; half < 2; ++half) {
    const float a0 = half ? 0.0f : -s.half, a1 = half ? s.half : 0.0f;
    const float across = (a1 - a0) / (kSpectatorWidth * kCrowdPeopleWide);
    const float uv[4][2] = {{0, rows}, {across, rows}, {across, 0}, {0, 0}};
    m.quad(stand_point(s, a0, s.front, kStandFrontHeight), stand_point(s, a1, s.front, kStandFrontHeight),
           stand_point(s, a1, s.back, s.top), stand_point(s, a0, s.back, s.top), {255, 255, 255}, half, uv);
  }
  return m.build(key, {first_texture, static_cast<std::uint16_t>(first_texture + 1)});
}

// The big screen: one quarter of its picture at a time, the quarter and the
// transitions set by the screen sequencer through the texture's transform.
std::vector<std::uint8_t> screen_model(std::uint32_t key) {
  // A scroll runs down past the last quarter into the first.
  ModelBuilder m(kSampleLinear | kWrapV);
  const float uv[4][2] = {{0.0f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.0f}, {0.0f, 0.0f}};
  m.quad({kScreenOut, kScreenBottom, -kScreenHalf}, {kScreenOut, kScreenBottom, kScreenHalf},
         {kScreenOut, kScreenTop, kScreenHalf}, {kScreenOut, kScreenTop, -kScreenHalf}, {255, 255, 255}, 0, uv);
  return m.build(key, {static_cast<std::uint16_t>(kScreenTexture)});
}

// The second big screen, on the roof of the -x end, facing the pitch: it
// shows the first quarter of the screen picture, without the sequencer's
// transitions; its housing and legs come with it.
std::vector<std::uint8_t> end_screen_model(std::uint32_t key) {
  ModelBuilder m(kSampleLinear | kWrapV);
  const float uv[4][2] = {{0.5f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {0.5f, 0.0f}};
  m.quad({-kScreenOut, kScreenBottom, -kScreenHalf}, {-kScreenOut, kScreenBottom, kScreenHalf},
         {-kScreenOut, kScreenTop, kScreenHalf}, {-kScreenOut, kScreenTop, -kScreenHalf}, {255, 255, 255}, 0, uv);
  const Rgb housing{40, 42, 50};
  m.box(-kScreenOut - 260.0f, kScreenBottom + 60.0f, -kScreenHalf - 80.0f, -kScreenOut - 20.0f, kScreenTop - 80.0f,
        kScreenHalf + 80.0f, housing);
  for (float z : {-kScreenHalf * 0.6f, kScreenHalf * 0.6f})
    m.box(-kScreenOut - 220.0f, kEndStandTop - 1550.0f, z - 60.0f, -kScreenOut - 60.0f, kScreenBottom, z + 60.0f,
          housing);
  return m.build(key, {static_cast<std::uint16_t>(kScreenTexture)});
}

// The corner blocks: a brick stand block filling each corner between an end
// stand and a side stand, in front of the floodlight towers.
std::vector<std::uint8_t> corner_blocks_model(std::uint32_t key) {
  ModelBuilder m;
  for (float s : {-1.0f, 1.0f})
    for (float t : {-1.0f, 1.0f}) {
      const float x0 = s * kCornerBlockNear, x1 = s * kCornerBlockFar;
      const float z0 = t * (kTouchLineZ + 2400.0f), z1 = t * (kTouchLineZ + 2400.0f + kCornerBlockFar - kCornerBlockNear);
      m.box(std::min(x0, x1), 0.0f, std::min(z0, z1), std::max(x0, x1), kCornerBlockTop, std::max(z0, z1),
            kCornerBrick);
    }
  return m.build(key);
}

// The advertising boards along the touch lines (side) or behind the goals.
std::vector<std::uint8_t> boards_model(bool side, std::uint32_t key) {
  // A board shows a quarter of its picture, turning to the next one down,
  // past the last quarter back to the first.
  ModelBuilder m(kSampleLinear | kWrapV);
  int board = side ? 0 : 3;
  const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  auto segment = [&](P3 a, P3 b) {
    m.quad(a, b, {b.x, kBoardHeight, b.z}, {a.x, kBoardHeight, a.z}, {255, 255, 255}, board % kBoards, uv);
    board += 1;
  };
  if (side) {
    for (float t : {-1.0f, 1.0f})
      for (float x = -X; x < X; x += kBoardLength)
        segment({x, 0.0f, t * kSideBoardZ}, {std::min(x + kBoardLength, X), 0.0f, t * kSideBoardZ});
  } else {
    for (float s : {-1.0f, 1.0f})
      for (float t : {-1.0f, 1.0f})
        for (float z = kGoalAreaHalfWidth; z < kSideBoardZ; z += kBoardLength)
          segment({s * kEndBoardX, 0.0f, t * z}, {s * kEndBoardX, 0.0f, t * std::min(z + kBoardLength, kSideBoardZ)});
  }
  std::vector<std::uint16_t> ids;
  for (int i = 0; i < kBoards; ++i) ids.push_back(static_cast<std::uint16_t>(kBoardSlot + i));
  return m.build(key, ids);
}

// Four floodlight towers at the corners.
std::vector<std::uint8_t> lights_model(std::uint32_t key) {
  ModelBuilder m;
  const Rgb mast{150, 152, 162}, lamp{252, 250, 228};
  for (float s : {-1.0f, 1.0f})
    for (float t : {-1.0f, 1.0f}) {
      const float x = s * kLightTowerX, z = t * kLightTowerZ;
      m.box(x - 120.0f, 0.0f, z - 120.0f, x + 120.0f, kLightTowerTop, z + 120.0f, mast);
      m.box(x - 700.0f, kLightTowerTop, z - 700.0f, x + 700.0f, kLightTowerTop - 900.0f, z + 700.0f, lamp);
    }
  return m.build(key);
}

// -------------------------------------------------------------------------
// Images

std::vector<std::uint8_t> palette_image(std::uint32_t number, int size, const std::vector<std::uint8_t>& palette,
                                        const std::vector<std::uint8_t>& pixels) {
  ImageSpec spec;
  spec.type = 2;
  spec.width = spec.height = size;
  spec.number = number;
  spec.palette = palette;
  spec.palette.resize(1024, 0);
  spec.levels.push_back(pixels.empty() ? std::vector<std::uint8_t>(static_cast<std::size_t>(size * size), 0) : pixels);
  return write_image(spec);
}

void set_entry(std::vector<std::uint8_t>& pal, int n, Rgb c, std::uint8_t a = 255) {
  pal[4 * static_cast<std::size_t>(n)] = c[0];
  pal[4 * static_cast<std::size_t>(n) + 1] = c[1];
  pal[4 * static_cast<std::size_t>(n) + 2] = c[2];
  pal[4 * static_cast<std::size_t>(n) + 3] = a;
}

Rgb shade(Rgb c, float f) {
  Rgb out;
  for (int k = 0; k < 3; ++k) out[k] = static_cast<std::uint8_t>(std::clamp(c[k] * f, 0.0f, 255.0f));
  return out;
}

// The sixteen colours a crowd can wear (the colour numbers of the match's
// crowd colour bytes), each as a block of 16 shades.
constexpr Rgb kCrowdColours[16] = {{200, 30, 36},  {24, 60, 170},  {240, 240, 240}, {246, 210, 30},
                                   {30, 140, 60},  {24, 24, 28},   {240, 120, 20},  {110, 170, 230},
                                   {120, 20, 50},  {16, 28, 80},   {110, 40, 150},  {150, 30, 30},
                                   {140, 140, 145}, {236, 130, 170}, {20, 130, 130}, {200, 160, 60}};
constexpr Rgb kNeutralColours[10] = {{70, 70, 80},   {150, 120, 90}, {90, 110, 70},  {200, 200, 190}, {60, 80, 120},
                                     {130, 60, 60},  {170, 170, 90}, {40, 40, 40},   {120, 130, 150}, {160, 90, 40}};

std::vector<std::uint8_t> block_palette(const Rgb* colours, int count) {
  std::vector<std::uint8_t> pal(1024, 0);
  for (int b = 0; b < count; ++b)
    for (int i = 0; i < 16; ++i) set_entry(pal, 16 * b + i, shade(colours[b], 0.7f + 0.3f * static_cast<float>(i % 4) / 3.0f));
  return pal;
}

// Entries 160..191 of the neutral block texture: seats and shadows;
// entries 0..63 of the upper texture: skin and hair (they become entries
// 192..255 of every crowd palette).
std::vector<std::uint8_t> neutral_palette() {
  std::vector<std::uint8_t> pal = block_palette(kNeutralColours, 10);
  for (int i = 0; i < 32; ++i) set_entry(pal, 160 + i, shade({70, 76, 140}, 0.55f + 0.02f * static_cast<float>(i)));
  return pal;
}
std::vector<std::uint8_t> upper_palette() {
  std::vector<std::uint8_t> pal(1024, 0);
  constexpr Rgb kSkin[4] = {{236, 196, 160}, {200, 150, 110}, {150, 100, 70}, {96, 64, 44}};
  constexpr Rgb kHair[4] = {{40, 30, 20}, {90, 60, 30}, {200, 170, 90}, {20, 20, 20}};
  for (int i = 0; i < 32; ++i) set_entry(pal, i, kSkin[i % 4]);
  for (int i = 32; i < 64; ++i) set_entry(pal, i, kHair[i % 4]);
  return pal;
}

// The crowd picture: eight rows of sixteen spectators on their seats; each
// spectator's shirt takes an entry of the palette row of its seat row
// (0..159), the seat 160..191, skin 192..223, hair 224..255.
std::vector<std::uint8_t> crowd_picture() {
  std::vector<std::uint8_t> px(kCrowdSize * kCrowdSize);
  std::uint32_t seed = 0x2545f491u;
  auto next = [&] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
  };
  const int cell = kCrowdSize / kCrowdPeopleWide, row_h = kCrowdSize / kCrowdRows;
  for (int r = 0; r < kCrowdRows; ++r)
    for (int p = 0; p < kCrowdPeopleWide; ++p) {
      const bool empty_seat = next() % 9 == 0;
      const int shirt = 32 * ((r + static_cast<int>(next() % 2)) % 5) + static_cast<int>(next() % 32);
      const int skin = 192 + static_cast<int>(next() % 32), hair = 224 + static_cast<int>(next() % 32);
      for (int y = 0; y < row_h; ++y)
        for (int x = 0; x < cell; ++x) {
          int v = 160 + static_cast<int>((r * 3 + y) % 32);
          if (!empty_seat && x > 0) {
            if (y == 1) v = hair;
            else if (y == 2) v = skin;
            else if (y >= 3 && y <= 6) v = shirt;
          }
          px[static_cast<std::size_t>((r * row_h + y) * kCrowdSize + p * cell + x)] = static_cast<std::uint8_t>(v);
        }
    }
  return px;
}

// A 5 x 7 block font for the board brands.
constexpr std::uint8_t kGlyphs[26][7] = {
    {14, 17, 17, 31, 17, 17, 17}, {30, 17, 17, 30, 17, 17, 30}, {14, 17, 16, 16, 16, 17, 14}, {30, 17, 17, 17, 17, 17, 30},
    {31, 16, 16, 30, 16, 16, 31}, {31, 16, 16, 30, 16, 16, 16}, {14, 17, 16, 23, 17, 17, 15}, {17, 17, 17, 31, 17, 17, 17},
    {14, 4, 4, 4, 4, 4, 14},      {7, 2, 2, 2, 2, 18, 12},      {17, 18, 20, 24, 20, 18, 17}, {16, 16, 16, 16, 16, 16, 31},
    {17, 27, 21, 21, 17, 17, 17}, {17, 25, 21, 19, 17, 17, 17}, {14, 17, 17, 17, 17, 17, 14}, {30, 17, 17, 30, 16, 16, 16},
    {14, 17, 17, 17, 21, 18, 13}, {30, 17, 17, 30, 20, 18, 17}, {15, 16, 16, 14, 1, 1, 30},   {31, 4, 4, 4, 4, 4, 4},
    {17, 17, 17, 17, 17, 17, 14}, {17, 17, 17, 17, 17, 10, 4},  {17, 17, 17, 21, 21, 21, 10}, {17, 17, 10, 4, 10, 17, 17},
    {17, 17, 10, 4, 4, 4, 4},     {31, 1, 2, 4, 8, 16, 31}};

// Invented brands, four to a board (one a quarter panel).
constexpr const char* kBrands[kBoards * 4] = {
    "VOLTRA", "KESTO",  "NORDAIR", "BRIXEN", "ZAPPO",  "MERIDA", "OKTAN",  "FLUXI",  "TAVORA", "QUILLO", "RENKO",
    "SAVEX",  "PALMO",  "GRENDA",  "LUMIQ",  "HAXTON", "CORVEL", "DAVRO",  "JUNIPA", "WELKO",  "YSTRA",  "BOLTIX",
    "MANTO",  "TREVA",  "ASKEN",   "FIORA",  "GLIMMO", "VENTIX", "ORBANA", "KAPLO",  "SUNDRA", "NEXEL"};

// Capital letters in the block font at a whole-number scale, centred on
// (cx, cy) of a picture `width` wide.
void draw_text(std::vector<std::uint8_t>& px, int width, int cx, int cy, const std::string& text, int scale,
               std::uint8_t ink) {
  const int text_width = static_cast<int>(text.size()) * 6 * scale - scale;
  const int left = cx - text_width / 2, top = cy - 7 * scale / 2;
  for (std::size_t c = 0; c < text.size(); ++c) {
    const std::uint8_t* g = kGlyphs[text[c] - 'A'];
    for (int gy = 0; gy < 7 * scale; ++gy)
      for (int gx = 0; gx < 5 * scale; ++gx)
        if (g[gy / scale] & (16 >> (gx / scale)))
          px[static_cast<std::size_t>((top + gy) * width + left + static_cast<int>(c) * 6 * scale + gx)] = ink;
  }
}

std::vector<std::uint8_t> board_image(int board) {
  constexpr int kW = 128, kH = 128, kPanel = 32, kScale = 2;
  std::vector<std::uint8_t> pal(1024, 0), px(kW * kH, 0);
  for (int q = 0; q < 4; ++q) {
    const int brand = board * 4 + q;
    const Rgb back = kCrowdColours[(brand * 5 + 1) % 16];
    const Rgb ink = (back[0] + back[1] + back[2]) > 400 ? Rgb{20, 24, 60} : Rgb{250, 250, 250};
    set_entry(pal, 2 * q + 1, back);
    set_entry(pal, 2 * q + 2, ink);
    for (int y = 0; y < kPanel; ++y)
      for (int x = 0; x < kW; ++x) px[static_cast<std::size_t>((q * kPanel + y) * kW + x)] = static_cast<std::uint8_t>(2 * q + 1);
    draw_text(px, kW, kW / 2, q * kPanel + kPanel / 2, kBrands[brand], kScale, static_cast<std::uint8_t>(2 * q + 2));
  }
  return palette_image(kBoardImage + static_cast<std::uint32_t>(board), kW, pal, px);
}

// The big screen's picture, in quarters the screen shows one at a time:
// the ground from above, a cheer for a goal, a ball, and a sponsor. The
// match-day picture the match loading puts up opens with the ground's name
// on navy in place of the ground.
std::vector<std::uint8_t> screen_image(bool match_day = false) {
  constexpr int kW = kScreenPicture, kQ = kScreenPicture / 2;
  enum : std::uint8_t { kGrassA = 1, kGrassB, kWhite, kRed, kBlue, kBlack, kYellow, kNavy };
  std::vector<std::uint8_t> pal(1024, 0), px(kW * kW, 0);
  set_entry(pal, kGrassA, kStripeA);
  set_entry(pal, kGrassB, kStripeB);
  set_entry(pal, kWhite, kLineWhite);
  set_entry(pal, kRed, kCrowdColours[0]);
  set_entry(pal, kBlue, kCrowdColours[1]);
  set_entry(pal, kBlack, {24, 24, 28});
  set_entry(pal, kYellow, kCrowdColours[3]);
  set_entry(pal, kNavy, {20, 24, 60});
  auto at = [&](int q, int x, int y) -> std::uint8_t& {
    return px[static_cast<std::size_t>(((q / 2) * kQ + y) * kW + (q % 2) * kQ + x)];
  };
  for (int y = 0; y < kQ; ++y)
    for (int x = 0; x < kQ; ++x) {
      // The ground: stripes, touch and goal lines, the halfway line and the
      // centre circle.
      const float dx = static_cast<float>(x) - kQ / 2.0f + 0.5f, dy = static_cast<float>(y) - kQ / 2.0f + 0.5f;
      const bool line = x == 4 || x == kQ - 5 || ((y == 10 || y == kQ - 11) && x >= 4 && x <= kQ - 5) ||
                        (x == kQ / 2 && y >= 10 && y <= kQ - 11) || std::fabs(std::hypot(dx, dy) - 8.0f) < 0.6f;
      at(0, x, y) = line && y >= 10 && y <= kQ - 11 ? kWhite : (x / 6) % 2 ? kGrassB : kGrassA;
      at(1, x, y) = kRed;
      // The ball: white, a dark patch in the middle and five around it.
      bool patch = std::hypot(dx, dy) < 5.5f;
      for (int k = 0; k < 5; ++k) {
        const float a = 2.0f * kPi * static_cast<float>(k) / 5.0f - kHalfPi;
        patch = patch || std::hypot(dx - 16.0f * std::cos(a), dy - 16.0f * std::sin(a)) < 5.0f;
      }
      const float r = std::hypot(dx, dy);
      at(2, x, y) = r > 21.0f ? kBlue : r > 20.0f || patch ? kBlack : kWhite;
      at(3, x, y) = kYellow;
    }
  std::vector<std::uint8_t> quarter(static_cast<std::size_t>(kQ * kQ));
  auto write_text = [&](int q, const char* text, int scale, std::uint8_t ink) {
    for (int y = 0; y < kQ; ++y)
      for (int x = 0; x < kQ; ++x) quarter[static_cast<std::size_t>(y * kQ + x)] = at(q, x, y);
    draw_text(quarter, kQ, kQ / 2, kQ / 2, text, scale, ink);
    for (int y = 0; y < kQ; ++y)
      for (int x = 0; x < kQ; ++x) at(q, x, y) = quarter[static_cast<std::size_t>(y * kQ + x)];
  };
  if (match_day)
    for (int y = 0; y < kQ; ++y)
      for (int x = 0; x < kQ; ++x) at(0, x, y) = kNavy;
  write_text(1, "GOAL", 2, kWhite);
  write_text(3, kBrands[0], 1, kNavy);
  if (match_day) write_text(0, "KVALE", 2, kWhite);
  return palette_image(kScreenTexture, kW, pal, px);
}

// A side picture: a flag of two colours in vertical stripes.
std::vector<std::uint8_t> side_picture(std::uint32_t number, Rgb a, Rgb b) {
  std::vector<std::uint8_t> pal(1024, 0), px(kSidePicture * kSidePicture);
  set_entry(pal, 1, a);
  set_entry(pal, 2, b);
  for (int y = 0; y < kSidePicture; ++y)
    for (int x = 0; x < kSidePicture; ++x)
      px[static_cast<std::size_t>(y * kSidePicture + x)] = static_cast<std::uint8_t>((x / 8) % 2 ? 2 : 1);
  return palette_image(number, kSidePicture, pal, px);
}

// -------------------------------------------------------------------------
// Stored lists and blocks

void put_u16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put_u32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put_f32(std::vector<std::uint8_t>& b, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  put_u32(b, v);
}
void set_u32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
void align(std::vector<std::uint8_t>& b, std::size_t to) {
  while (b.size() % to) b.push_back(0);
}

}  // namespace

std::vector<std::uint8_t> span_list(const std::vector<std::vector<std::uint8_t>>& entries) {
  std::vector<std::uint8_t> b;
  put_u32(b, static_cast<std::uint32_t>(entries.size()));
  b.resize(4 + 8 * entries.size(), 0);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    align(b, 16);
    set_u32(b, 4 + 8 * i, entries[i].empty() ? 0 : static_cast<std::uint32_t>(b.size()));
    set_u32(b, 8 + 8 * i, static_cast<std::uint32_t>(entries[i].size()));
    b.insert(b.end(), entries[i].begin(), entries[i].end());
  }
  return b;
}

namespace {

// A wall block of one face a side, facing the pitch, `x` and `z` from the
// centre and `top` high: walls of type 0 are the boards (with the bounds of
// the players' area), walls of type 1 the fronts of the stands up to their
// tops.
std::vector<std::uint8_t> wall_block(float bx, float bz, float top, bool bounded) {
  struct Face {
    float c[4][3];
    int n[3];
  };
  auto face = [](float x0, float z0, float x1, float z1, float top, int nx, int nz) {
    return Face{{{x0, 0, z0}, {x1, 0, z1}, {x0, top, z0}, {x1, top, z1}}, {nx, 0, nz}};
  };
  const std::vector<Face> sides[4] = {
      {face(-bx, -bz, -bx, bz, top, 4096, 0)},
      {face(-bx, bz, bx, bz, top, 0, -4096)},
      {face(-bx, -bz, bx, -bz, top, 0, 4096)},
      {face(bx, -bz, bx, bz, top, -4096, 0)},
  };
  std::vector<std::uint8_t> b(20, 0);
  for (int s = 0; s < 4; ++s) {
    const std::size_t slot = b.size();
    put_u32(b, 0);
    set_u32(b, static_cast<std::size_t>(4 * s), static_cast<std::uint32_t>(slot));
    set_u32(b, slot, static_cast<std::uint32_t>(b.size()));
    put_u16(b, static_cast<std::uint16_t>(sides[s].size()));
    for (const Face& f : sides[s]) {
      for (const auto& c : f.c)
        for (float v : c) put_u16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
      for (int v : f.n) put_u16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    align(b, 4);
  }
  set_u32(b, 16, static_cast<std::uint32_t>(b.size()));
  const std::int16_t bounds[9] = {bounded ? std::int16_t{1} : std::int16_t{0}, static_cast<std::int16_t>(-bx), static_cast<std::int16_t>(-bz),
                                  static_cast<std::int16_t>(bx), static_cast<std::int16_t>(bz), 0, 0, 0, 0};
  for (std::int16_t v : bounds) put_u16(b, static_cast<std::uint16_t>(v));
  return b;
}

// The shadow of the main stand's roof (the z < 0 side): full cells under
// the stand, then one row of cells that fades out along z in triangles.
std::vector<std::uint8_t> shadow_block() {
  constexpr int kCols = 30;
  constexpr float kCell = 2000.0f, kEdge = 30000.0f;
  constexpr std::uint16_t kStandShadow = 42000;
  const int fade_row = static_cast<int>((-kSideStandFront + kEdge) / kCell);
  std::vector<std::array<std::int16_t, 3>> triangles;
  std::vector<std::array<std::int32_t, 3>> vertices;  // x, z, value
  std::vector<std::uint8_t> b(12, 0);
  const std::size_t cells = b.size();
  b.resize(cells + 8 * kCols * kCols, 0);
  std::vector<std::pair<int, std::size_t>> lists;
  for (int r = 0; r < kCols; ++r)
    for (int c = 0; c < kCols; ++c) {
      const std::size_t at = cells + 8 * static_cast<std::size_t>(r * kCols + c);
      if (r < fade_row) {
        b[at + 2] = kStandShadow & 0xff, b[at + 3] = kStandShadow >> 8;
      } else if (r == fade_row) {
        const float x0 = -kEdge + kCell * static_cast<float>(c), z0 = -kEdge + kCell * static_cast<float>(r);
        const auto v = static_cast<std::int32_t>(vertices.size());
        vertices.push_back({static_cast<std::int32_t>(x0), static_cast<std::int32_t>(z0), kStandShadow});
        vertices.push_back({static_cast<std::int32_t>(x0 + kCell), static_cast<std::int32_t>(z0), kStandShadow});
        vertices.push_back({static_cast<std::int32_t>(x0 + kCell), static_cast<std::int32_t>(z0 + kCell), 0});
        vertices.push_back({static_cast<std::int32_t>(x0), static_cast<std::int32_t>(z0 + kCell), 0});
        // Corners ordered so that inside points lie on the non-positive
        // side of every edge.
        triangles.push_back({static_cast<std::int16_t>(v), static_cast<std::int16_t>(v + 1), static_cast<std::int16_t>(v + 2)});
        triangles.push_back({static_cast<std::int16_t>(v), static_cast<std::int16_t>(v + 2), static_cast<std::int16_t>(v + 3)});
        b[at] = 2;
        lists.push_back({static_cast<int>(triangles.size()) - 2, at});
      }
    }
  for (const auto& [first, at] : lists) {
    set_u32(b, at + 4, static_cast<std::uint32_t>(b.size()));
    put_u16(b, static_cast<std::uint16_t>(first));
    put_u16(b, static_cast<std::uint16_t>(first + 1));
  }
  align(b, 4);
  set_u32(b, 0, static_cast<std::uint32_t>(cells));
  set_u32(b, 4, static_cast<std::uint32_t>(b.size()));
  for (const auto& t : triangles)
    for (std::int16_t v : t) put_u16(b, static_cast<std::uint16_t>(v));
  set_u32(b, 8, static_cast<std::uint32_t>(b.size()));
  for (const auto& v : vertices) {
    put_u16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(v[0])));
    put_u16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(v[1])));
    put_u16(b, static_cast<std::uint16_t>(v[2]));
  }
  return b;
}

// The stand areas: per stand four areas over its rows (every kind allowed),
// points along the fronts of the ends, the floodlight lamps and a patch of
// sky above the ground.
std::vector<std::uint8_t> stand_area_block(const StandShape shapes[4]) {
  std::vector<std::uint8_t> b(13 * 4, 0);
  // Word order: rows 1, 3, 2, 0; shapes are given for rows 0..3.
  constexpr int kRowOfWord[4] = {1, 3, 2, 0};
  for (int w = 0; w < 4; ++w) {
    const StandShape& s = shapes[kRowOfWord[w]];
    set_u32(b, static_cast<std::size_t>(4 * w), static_cast<std::uint32_t>(b.size()));
    constexpr int kAreas = 4;
    put_u32(b, kAreas);
    for (int a = 0; a < kAreas; ++a) {
      const float a0 = -s.half + 2.0f * s.half * static_cast<float>(a) / kAreas;
      const float a1 = -s.half + 2.0f * s.half * static_cast<float>(a + 1) / kAreas;
      const float mid = s.front + 0.6f * (s.back - s.front), mid_y = kStandFrontHeight + 0.6f * (s.top - kStandFrontHeight);
      const P3 c[4] = {stand_point(s, a0, s.front + 300.0f, kStandFrontHeight - 100.0f),
                       stand_point(s, a1, s.front + 300.0f, kStandFrontHeight - 100.0f), stand_point(s, a0, mid, mid_y),
                       stand_point(s, a1, mid, mid_y)};
      for (const P3& p : c) put_f32(b, p.x), put_f32(b, p.y), put_f32(b, p.z);
      put_f32(b, s.side ? 0.0f : -s.sign);
      put_f32(b, s.side ? -s.sign : 0.0f);
      put_f32(b, 0.2f);   // the shade of the area's crowd
      put_u16(b, 0x7f);   // every crowd effect: flags, scarves, smoke, paper, streamers
      put_u16(b, 0);
    }
  }
  for (int l = 0; l < 4; ++l) {
    const StandShape& s = shapes[l < 2 ? (l == 0 ? 1 : 0) : (l == 2 ? 1 : 0)];
    set_u32(b, static_cast<std::size_t>(16 + 4 * l), static_cast<std::uint32_t>(b.size()));
    put_u32(b, 6);
    for (int i = 0; i < 6; ++i) {
      const P3 p = stand_point(s, -s.half + s.half * static_cast<float>(i) / 3.0f, s.front + 200.0f, kStandFrontHeight - 200.0f);
      put_f32(b, p.x), put_f32(b, p.y), put_f32(b, p.z), put_f32(b, 1.0f);
    }
  }
  set_u32(b, 32, static_cast<std::uint32_t>(b.size()));
  put_u32(b, 4);
  for (float s : {-1.0f, 1.0f})
    for (float t : {-1.0f, 1.0f}) {
      put_f32(b, 1.0f);
      put_u16(b, 0), put_u16(b, 0);
      put_f32(b, s * kLightTowerX), put_f32(b, kLightTowerTop - 450.0f), put_f32(b, t * kLightTowerZ);
    }
  set_u32(b, 36, static_cast<std::uint32_t>(b.size()));
  put_u32(b, 1);
  const float sky[4][3] = {{-X, -20000.0f, -Z}, {X, -20000.0f, -Z}, {-X, -20000.0f, Z}, {X, -20000.0f, Z}};
  for (const auto& p : sky) put_f32(b, p[0]), put_f32(b, p[1]), put_f32(b, p[2]);
  put_f32(b, 0.0f), put_f32(b, 0.0f), put_f32(b, 0.0f);
  put_u16(b, 0), put_u16(b, 0);
  for (int l = 0; l < 3; ++l) {
    const StandShape& s = shapes[l == 1 ? 0 : 1];
    set_u32(b, static_cast<std::size_t>(40 + 4 * l), static_cast<std::uint32_t>(b.size()));
    // The sheet banner: 11 x 11 points over the lower rows of the end.
    constexpr int kSide = 11;
    put_u32(b, kSide * kSide);
    for (int r = 0; r < kSide; ++r)
      for (int c = 0; c < kSide; ++c) {
        const float t = static_cast<float>(r) / (kSide - 1), w = static_cast<float>(c) / (kSide - 1);
        const float rise = (s.top - kStandFrontHeight) * 0.35f;
        const P3 p = stand_point(s, -s.half * 0.3f + s.half * 0.6f * w, s.front + 350.0f + 1500.0f * t,
                                 kStandFrontHeight - 250.0f + rise * t);
        put_f32(b, p.x), put_f32(b, p.y), put_f32(b, p.z);
      }
  }
  return b;
}

// The environment record and its two light set-ups.
std::vector<std::uint8_t> environment_block(const StadiumLook& look) {
  std::vector<std::uint8_t> b(12, 0);
  std::uint8_t common[64] = {};
  common[2] = look.weather == 1 ? 1 : 0;  // it rains
  common[3] = look.weather != 0 ? 1 : 0;  // a wet pitch: the ball splashes
  common[4] = 1;                        // the corner flags wave
  common[5] = look.night ? 1 : 0;       // floodlit: neutral light
  common[6] = 1;                        // the match loading puts up the big screen's match-day picture
  common[9] = 100;                      // the sky dome follows the camera
  common[10] = look.night ? 1 : 0;      // glare of the floodlights
  common[11] = 50;                      // smoke strength
  common[12] = 0x70, common[13] = 0x17;  // firework rising speed 6000
  common[14] = 100;                     // neutral ball pace
  common[26] = common[36] = 255;        // board alpha kept
  common[28] = common[38] = 255;        // sky palette top
  common[29] = common[39] = 128;        // sky palette base
  for (int i = 40; i < 46; ++i) common[i] = 255;  // white nets
  common[46] = 20, common[47] = 30, common[48] = 60;  // the night sky colour
  set_u32(b, 0, static_cast<std::uint32_t>(b.size()));
  b.insert(b.end(), common, common + sizeof common);
  std::uint8_t light[kLightSetupBytes];
  write_light_setup(default_light_setup(), light);
  for (int i = 0; i < 2; ++i) {
    set_u32(b, static_cast<std::size_t>(4 + 4 * i), static_cast<std::uint32_t>(b.size()));
    b.insert(b.end(), light, light + kLightSetupBytes);
  }
  return b;
}

}  // namespace

std::array<std::vector<std::uint8_t>, kStadiumFileParts> write_stadium_parts(const StadiumLook& look) {
  const StandShape shapes[4] = {
      {false, 1.0f, kEndStandFront, kEndStandBack, kEndStandHalf, kEndStandTop, true},     // row 0: the +x end
      {false, -1.0f, kEndStandFront, kEndStandBack, kEndStandHalf, kEndStandTop, true},    // row 1: the -x end
      {true, -1.0f, kSideStandFront, kSideStandBack, kSideStandHalf, kSideStandTop, true}, // row 2: the z < 0 side
      // Row 3: the main stand on the z >= 0 side, low and open, so that the
      // broadcast cameras above it see the pitch.
      {true, 1.0f, kSideStandFront, kMainStandBack, kSideStandHalf, kMainStandTop, false},
  };
  const std::uint32_t k = look.key_base;
  std::vector<std::vector<std::uint8_t>> models(kStadiumModels);
  models[0] = sky_model(look, k + 0);
  models[1] = ground_model(k + 1);
  models[4] = lights_model(k + 4);
  models[8] = stand_model(shapes[2], k + 8);
  models[9] = stand_model(shapes[3], k + 9);
  models[10] = stand_model(shapes[0], k + 10, true);
  models[12] = screen_model(k + 12);
  models[11] = stand_model(shapes[1], k + 11);
  models[23] = goals_model(k + 23);

  std::vector<std::vector<std::uint8_t>> textures;
  textures.push_back(screen_image());

  // The stands' own group: the boards (slots 21 and 3) and the corner
  // blocks (slot 7), with the stand fronts as walls of type 1.
  const std::vector<std::vector<std::uint8_t>> stand_models = {boards_model(false, k + 21), corner_blocks_model(k + 7),
                                                               boards_model(true, k + 3)};
  const std::vector<std::vector<std::uint8_t>> stands = {
      span_list(stand_models), wall_block(kEndStandFront, kSideStandFront, kEndStandTop, false)};

  // The crowd (slots 15..17 and 14) with its pictures and palettes, and the
  // screens: the second big screen (slot 18), the side pictures and the
  // match-day picture.
  std::vector<std::vector<std::uint8_t>> crowd_textures;
  crowd_textures.push_back(palette_image(kCrowdPicture, kCrowdSize, block_palette(kCrowdColours, 10), crowd_picture()));
  for (std::uint32_t p = 0; p < 8; ++p) crowd_textures.push_back(palette_image(kCrowdPalettes + p, 8, {}, {}));
  crowd_textures.push_back(palette_image(kColourBlocks, 16, block_palette(kCrowdColours, 16), {}));
  crowd_textures.push_back(palette_image(kNeutralBlocks, 16, neutral_palette(), {}));
  crowd_textures.push_back(palette_image(kCrowdUpper, 16, upper_palette(), {}));
  const std::vector<std::vector<std::uint8_t>> crowd_models = {
      crowd_model(shapes[2], static_cast<std::uint16_t>(kCrowdSection), k + 15),
      crowd_model(shapes[1], static_cast<std::uint16_t>(kCrowdSection), k + 16),
      crowd_model(shapes[3], static_cast<std::uint16_t>(kCrowdSection), k + 17)};
  // The away end's crowd.
  const std::vector<std::vector<std::uint8_t>> end_crowd = {
      crowd_model(shapes[0], static_cast<std::uint16_t>(kCrowdSection + 2), k + 14)};
  std::vector<std::vector<std::uint8_t>> screen_pictures(kMatchScreenPicture + 1);
  screen_pictures[0] = side_picture(kSidePictures[0], kCrowdColours[1], kLineWhite);
  screen_pictures[1] = side_picture(kSidePictures[1], kCrowdColours[0], kLineWhite);
  screen_pictures[2] = side_picture(kSidePictures[2], kStripeA, kLineWhite);
  screen_pictures[kMatchScreenPicture] = screen_image(true);
  const std::vector<std::vector<std::uint8_t>> crowd = {span_list(crowd_models), span_list(end_crowd),
                                                        span_list(crowd_textures), span_list({end_screen_model(k + 18)}),
                                                        span_list(screen_pictures)};

  std::vector<std::vector<std::uint8_t>> board_images;
  std::vector<std::uint8_t> table;
  for (int i = 0; i < kBoards; ++i) {
    board_images.push_back(board_image(i));
    table.push_back(static_cast<std::uint8_t>(i));
    table.push_back(static_cast<std::uint8_t>(i % 4));
    put_u16(table, i % 2 == 0 ? 1 : 0);
  }
  table.push_back(255), table.push_back(0), put_u16(table, 0);

  const std::vector<std::vector<std::uint8_t>> data = {wall_block(kEndBoardX, kSideBoardZ, 3.0f * kBoardHeight, true), {},
                                                       shadow_block(), stand_area_block(shapes), environment_block(look)};
  return {span_list(textures), span_list(models), span_list(data), table, span_list(board_images),
          span_list(stands),   span_list(crowd)};
}

std::vector<std::uint8_t> write_stadium_file(const StadiumLook& look) {
  const auto parts = write_stadium_parts(look);
  std::vector<const std::vector<std::uint8_t>*> list;
  for (const auto& p : parts) list.push_back(&p);
  return write_boot_file(list);
}

bool is_stadium_file(FileId id, bool* night, int* weather_out) {
  for (int kind = 0; kind < kStadiumKinds; ++kind)
    for (int n = 0; n < 2; ++n)
      for (int weather = 0; weather < 3; ++weather)
        if (environment_base(kind, n, weather) + 8 == id) {
          *night = n != 0;
          if (weather_out) *weather_out = weather;
          return true;
        }
  return false;
}

}  // namespace writers
