#include "writers/scene_camera_writer.h"

#include <cmath>

#include "platform/byte_order.h"
#include "platform/d3dx8.h"
#include "writers/packed_block_writer.h"

namespace writers {

namespace {
// Game units per unit of the camera clip's position channel.
constexpr float kClipUnit = 5.0f;
constexpr float kClockUnitsPerSecond = 60.0f;
constexpr int kSceneCameraFiles[] = {134, 135, 136, 140, 151, 152, 153, 154};

std::array<float, 3> normalised(std::array<float, 3> v) {
  const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (n <= 0.0f) return {0.0f, 0.0f, 1.0f};
  return {v[0] / n, v[1] / n, v[2] / n};
}

float dot(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
}  // namespace

CameraKeyValues camera_key_for(const CameraPose& pose) {
  const std::array<float, 3> f = normalised(
      {pose.target[0] - pose.eye[0], pose.target[1] - pose.eye[1], pose.target[2] - pose.eye[2]});
  // The played view looks along (r20, r21, -r22) of the clip's rotation and
  // rolls by its r10: row 2 is the look, row 1 has no x, and its y is
  // positive so the picture stands upright.
  const std::array<float, 3> row2{f[0], f[1], -f[2]};
  std::array<float, 3> row1 = normalised({0.0f, f[2], f[1]});
  if (std::fabs(f[1]) > 0.9999f) row1 = {0.0f, 0.0f, 1.0f};
  if (row1[1] < 0.0f) row1 = {-row1[0], -row1[1], -row1[2]};
  const std::array<float, 3> row0{row1[1] * row2[2] - row1[2] * row2[1], row1[2] * row2[0] - row1[0] * row2[2],
                                  row1[0] * row2[1] - row1[1] * row2[0]};
  plat::D3DXMATRIX m{};
  for (int c = 0; c < 3; ++c) {
    m.m[0][c] = row0[static_cast<std::size_t>(c)];
    m.m[1][c] = row1[static_cast<std::size_t>(c)];
    m.m[2][c] = row2[static_cast<std::size_t>(c)];
  }
  m.m[3][3] = 1.0f;
  plat::D3DXQUATERNION q;
  plat::D3DXQuaternionRotationMatrix(&q, &m);
  plat::D3DXQuaternionNormalize(&q, &q);
  // The view's translation is -p R; it must read back as the eye.
  const std::array<float, 3> v{-pose.eye[0] / kClipUnit, -pose.eye[1] / kClipUnit, pose.eye[2] / kClipUnit};
  CameraKeyValues k;
  k.rotation = {q.x, q.y, q.z, q.w};
  k.position = {dot(v, row0), dot(v, row1), dot(v, row2)};
  return k;
}

std::vector<std::uint8_t> write_scene_camera_bank(const SceneCameraBankSpec& spec) {
  RelocatableBlockWriter w(1 + static_cast<int>(spec.paths.size()));
  std::vector<std::uint8_t> header(8 + 2 * spec.shots.size());
  plat::store_u32_le(header.data(), static_cast<std::uint32_t>(spec.shots.size()));
  plat::store_u32_le(header.data() + 4, 8);
  for (std::size_t n = 0; n < spec.shots.size(); ++n) {
    header[8 + 2 * n] = spec.shots[n][0];
    header[9 + 2 * n] = spec.shots[n][1];
  }
  w.set_entry(0, w.add_data(header.data(), header.size()));
  for (std::size_t k = 0; k < spec.paths.size(); ++k) {
    const std::vector<std::uint8_t> clip = write_camera_clip(spec.paths[k]);
    w.set_entry(static_cast<int>(k) + 1, w.add_data(clip.data(), clip.size()));
  }
  return w.finish();
}

std::span<const int> demo_scene_camera_files() { return kSceneCameraFiles; }

SceneCameraBankSpec demo_scene_camera_spec(int scene_file) {
  SceneCameraBankSpec spec;
  constexpr int kKeys = 7;
  // Each file starts its arcs at its own angle, so the scenes differ. The
  // arcs stay within 55 degrees of the z axis, in front of or behind the
  // subject: the played view takes its roll from the look's z, which is
  // not to be trusted near a look along x.
  const float file_turn = static_cast<float>(scene_file % 5 - 2) * 0.06f;
  for (int k = 1; k <= kDemoSceneCameraPaths; ++k) {
    const float side = k % 2 ? 0.0f : plat::D3DX_PI;
    const float lean = static_cast<float>((k * 37) % 100) / 100.0f - 0.5f;
    const float sweep = (lean > 0.0f ? -1.0f : 1.0f) * (0.25f + 0.05f * static_cast<float>(k % 5));
    const float start = side + file_turn + lean;
    const float radius = 700.0f + 90.0f * static_cast<float>((k * 7) % 11);
    const float height = -(140.0f + 45.0f * static_cast<float>((k * 3) % 9));
    CameraClipSpec clip;
    // Camera paths play on the motion clock: 60 units a second.
    clip.duration = kClockUnitsPerSecond * (2.0f + 0.25f * static_cast<float>(k % 7));
    clip.keyed_mask = 0x3;
    clip.keys.resize(kKeys);
    for (int i = 0; i < kKeys; ++i) {
      const float t = static_cast<float>(i) / (kKeys - 1);
      const float a = start + sweep * t;
      // The eye closes in a little as it goes round.
      const float r = radius * (1.0f - 0.15f * t);
      CameraPose pose;
      pose.eye = {r * std::sin(a), height, r * std::cos(a)};
      pose.target = {0.0f, -95.0f, 0.0f};
      CameraKeyValues values = camera_key_for(pose);
      // q and -q are one turn; the keys keep to one sign so that the turn
      // between them takes the short way.
      if (i > 0) {
        const auto& before = clip.keys[static_cast<std::size_t>(i) - 1].values.rotation;
        float d = 0.0f;
        for (int c = 0; c < 4; ++c) d += before[static_cast<std::size_t>(c)] * values.rotation[static_cast<std::size_t>(c)];
        if (d < 0.0f)
          for (float& c : values.rotation) c = -c;
      }
      clip.keys[static_cast<std::size_t>(i)].time = t * clip.duration;
      clip.keys[static_cast<std::size_t>(i)].values = values;
    }
    spec.paths.push_back(clip);
  }
  for (int n = 1; n <= kDemoSceneCameraShots; ++n)
    spec.shots.push_back({static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n % 4 == 0 ? 2 : 1)});
  return spec;
}

template <int SceneFile>
std::vector<std::uint8_t> demo_scene_camera_file(const DemoContext&) {
  return write_packed_block(write_scene_camera_bank(demo_scene_camera_spec(SceneFile)), 1);
}
template std::vector<std::uint8_t> demo_scene_camera_file<134>(const DemoContext&);
template std::vector<std::uint8_t> demo_scene_camera_file<135>(const DemoContext&);
template std::vector<std::uint8_t> demo_scene_camera_file<136>(const DemoContext&);
template std::vector<std::uint8_t> demo_scene_camera_file<140>(const DemoContext&);
template std::vector<std::uint8_t> demo_scene_camera_file<151>(const DemoContext&);
template std::vector<std::uint8_t> demo_scene_camera_file<152>(const DemoContext&);
template std::vector<std::uint8_t> demo_scene_camera_file<153>(const DemoContext&);
template std::vector<std::uint8_t> demo_scene_camera_file<154>(const DemoContext&);

}  // namespace writers
