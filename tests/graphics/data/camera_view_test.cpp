/*
 * Checks two halves of the camera path: playing camera clips into a CameraAnim, and the global
 * view parameters the renderer works from. A clip is bound, sometimes sought, then updated, and
 * its matrix and lens values are compared with ones computed here. On the view side the setters
 * change a live record, snapshot_view_params copies it for the frame, and the render getters read
 * that copy until the next snapshot. The last test joins both halves by feeding a clip through
 * setup_projection. Time scale, view, screen and band state are global, so they are put back
 * around the tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/data/camera_anim.h"
#include "graphics/data/view_params.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/depth_bands.h"
#include "graphics/renderer/render_camera.h"
#include "core/game_time.h"
#include "writers/clip_writer.h"

using plat::D3DXMATRIX;
using plat::D3DXQUATERNION;
using plat::D3DXVECTOR3;

namespace {

constexpr float kPi = 3.14159265358979f;

// Only a pointer and a size are passed on, so the bytes must outlive the CameraAnim they are bound
// to; the fixture's `bytes` member serves for that.
AnimData view(const std::vector<std::uint8_t>& bytes) {
  return AnimData{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
}

// Unit quaternion for a turn about y, built from the half angle: a quarter turn gives about (0,
// 0.707, 0, 0.707).
std::array<float, 4> turn_y(float angle) { return {0.0f, std::sin(angle / 2), 0.0f, std::cos(angle / 2)}; }

// The matrix a camera clip stands for: orientation rows, translation -(p x R).
D3DXMATRIX camera_matrix(const std::array<float, 4>& r, const std::array<float, 3>& p) {
  D3DXQUATERNION q{r[0], r[1], r[2], r[3]};
  D3DXMATRIX m;
  plat::D3DXMatrixRotationQuaternion(&m, &q);
  D3DXVECTOR3 v{p[0], p[1], p[2]}, t;
  // Rotates the position without any translation; negating the result makes the matrix carry the
  // camera position to the origin.
  plat::D3DXVec3TransformNormal(&t, &v, &m);
  m.m[3][0] = -t.x;
  m.m[3][1] = -t.y;
  m.m[3][2] = -t.z;
  return m;
}

// A tolerance of 0 demands equal values, which the tests use to show that a matrix was left alone.
void expect_matrix(const D3DXMATRIX& got, const D3DXMATRIX& want, float tol) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.m[r][c], want.m[r][c], tol) << "row " << r << " col " << c;
}

class CameraClips : public ::testing::Test {
 protected:
  void SetUp() override {
    // At scale 60 a speed of 30 advances 0.5 per update; the timing checks depend on this.
    set_animation_time_scale(60.0f);
    camera_anim_init(&anim);
  }
  void TearDown() override { init_animation_time_scale(); }

  // Two keys: a quarter turn and a move, with near, far and field of view
  // keyed as well; colour and the spares constant.
  static writers::CameraClipSpec moving(bool packed) {
    writers::CameraClipSpec spec;
    spec.packed = packed;
    spec.duration = 2.0f;
    spec.keyed_mask = 0x3b;  // orientation, position, near, far, fov
    spec.constants.colour = {0.5f, 0.25f, 1.0f};
    spec.constants.spare2 = 3.0f;
    writers::CameraKeyValues a, b;
    a.rotation = turn_y(0.0f);
    b.rotation = turn_y(kPi / 2);
    a.position = {0, 10, 0};
    b.position = {20, 10, -40};
    a.near_clip = 10.0f, b.near_clip = 30.0f;
    a.far_clip = 1000.0f, b.far_clip = 2000.0f;
    a.fov = 0.5f, b.fov = 1.0f;
    // Values run from a at time 0 to b at 2.0, so the 2.0 given with a marks the end of its
    // stretch, not its start.
    spec.keys = {{2.0f, a}, {2.0f, b}};
    return spec;
  }

  CameraAnim anim;
  std::vector<std::uint8_t> bytes;
};

TEST_F(CameraClips, KeysInterpolateInEitherEncoding) {
  for (bool packed : {false, true}) {
    SCOPED_TRACE(packed ? "packed" : "plain");
    bytes = writers::write_camera_clip(moving(packed));
    camera_anim_init(&anim);
    EXPECT_EQ(camera_anim_set(&anim, view(bytes), 0.5f), 0);
    EXPECT_EQ(camera_anim_update(&anim, 0), 0);
    // Time 0.5 of a 2.0 stretch: position x is 0.25 x 20 = 5, near 10 + 0.25 x 20 = 15 and far
    // 1000 + 0.25 x 1000 = 1250.
    const float t = 0.25f;
    D3DXQUATERNION qa{0, 0, 0, 1}, qb{0, std::sin(kPi / 4), 0, std::cos(kPi / 4)}, q;
    plat::D3DXQuaternionSlerp(&q, &qa, &qb, t);
    expect_matrix(anim.matrix, camera_matrix({q.x, q.y, q.z, q.w}, {5.0f, 10.0f, -10.0f}), 2e-3f);
    // The packed encoding loses precision, so far may be off by 0.5 and near by a tenth of that.
    const float tol = packed ? 0.5f : 1e-4f;
    EXPECT_NEAR(anim.near_clip, 15.0f, tol / 10);
    EXPECT_NEAR(anim.far_clip, 1250.0f, tol);
    EXPECT_NEAR(anim.fov, 0.625f, 1e-3f);
    EXPECT_NEAR(anim.colour[0], 0.5f, 1e-6f);
    EXPECT_NEAR(anim.colour[1], 0.25f, 1e-6f);
    EXPECT_NEAR(anim.spares[0], 3.0f, 1e-6f);
  }
}

TEST_F(CameraClips, AClipWithMaskZeroIsConstant) {
  writers::CameraClipSpec spec;
  spec.duration = 3.0f;
  spec.keyed_mask = 0;
  spec.constants.rotation = turn_y(0.7f);
  spec.constants.position = {1, 2, 3};
  spec.constants.fov = 0.9f;
  // With nothing keyed, the entries supply only times; their default values must not show in the
  // result.
  spec.keys = {{1.0f, {}}, {2.0f, {}}, {3.0f, {}}};
  bytes = writers::write_camera_clip(spec);
  camera_anim_set(&anim, view(bytes), 0.0f);
  const D3DXMATRIX want = camera_matrix(turn_y(0.7f), {1, 2, 3});
  // The times cover the start, the inside of each key's stretch and the exact end.
  for (float time : {0.0f, 0.4f, 1.5f, 2.9f, 3.0f}) {
    SCOPED_TRACE(time);
    camera_anim_seek(&anim, time);
    camera_anim_update(&anim, 0);
    expect_matrix(anim.matrix, want, 1e-5f);
    // Both ends of the interpolation hold the constant, so the blend cannot move.
    EXPECT_EQ(anim.key_a.position[0], anim.key_b.position[0]);
    EXPECT_FLOAT_EQ(anim.fov, 0.9f);
  }
}

TEST_F(CameraClips, SeekSetAgainAndTheEnd) {
  bytes = writers::write_camera_clip(moving(false));
  camera_anim_set(&anim, view(bytes), 0.0f);
  anim.speed = 30.0f;
  camera_anim_seek(&anim, 1.5f);
  // Despite the speed of 30 this update does not advance, or the fov below would be 1.0 instead of
  // 0.875.
  camera_anim_update(&anim, 0);
  EXPECT_EQ(anim.time, 1.5f) << "the update after a seek evaluates exactly that time";
  EXPECT_NEAR(anim.fov, 0.5f + 0.5f * 0.75f, 1e-6f);

  const CameraKey key_b = anim.key_b;
  EXPECT_EQ(camera_anim_set(&anim, view(bytes), 0.0f), 0);
  EXPECT_EQ(anim.time, 1.5f) << "setting the same clip again keeps time and keys";
  EXPECT_EQ(anim.key_b.fov, key_b.fov);

  // 1.5 + 0.5 reaches the duration of 2.0, which already counts as the end.
  EXPECT_EQ(camera_anim_update(&anim, 0), 1) << "past the end";
  EXPECT_EQ(anim.time, 2.0f);
  const D3DXMATRIX last = anim.matrix;
  EXPECT_EQ(camera_anim_update(&anim, 0), 1);
  expect_matrix(anim.matrix, last, 0.0f);
  // 2.0 + 0.5 runs past the duration and wraps to 0.5.
  EXPECT_EQ(camera_anim_update(&anim, 1), 0) << "looping wraps";
  EXPECT_NEAR(anim.time, 0.5f, 1e-5f);
}

TEST_F(CameraClips, MalformedClipsAreNotTaken) {
  const auto good = writers::write_camera_clip(moving(false));
  auto put = [&](std::uint32_t at, std::uint32_t v) {
    auto b = good;
    // Stores v low byte first, the byte order of the clip fields.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    return b;
  };
  auto cut = good;
  cut.resize(cut.size() - 1);
  auto small_records = good;
  small_records[0x0e] = 4;  // records shorter than their keyed channels
  const std::vector<std::uint8_t> cases[] = {cut, small_records, put(0x10, 0xfffffff0u), put(0x18, 0x7fffffffu),
                                             put(good[0x10], 0x40000000u), put(0, 0x12345678u)};
  for (const auto& bad : cases) {
    camera_anim_init(&anim);
    // A good clip is bound first, so the checks can tell a dropped clip from one that was simply
    // absent.
    bytes = good;
    camera_anim_set(&anim, view(bytes), 1.0f);
    camera_anim_update(&anim, 0);
    const D3DXMATRIX before = anim.matrix;
    std::vector<std::uint8_t> held = bad;
    EXPECT_EQ(camera_anim_set(&anim, view(held), 0.0f), 0);
    // The old clip is released as well, unlike with work cells, yet the last evaluated matrix
    // stays in use.
    EXPECT_FALSE(anim.clip);
    EXPECT_EQ(camera_anim_update(&anim, 0), 0);
    expect_matrix(anim.matrix, before, 0.0f);
  }
}

// --- view parameters ---

class ViewParamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These resets give each test the default camera; without them the results would depend on the
    // order of the tests.
    reset_screen_values();
    view_snapshot_reset();
    reset_camera();
    // The band depths and range only: the blur chain belongs to the device.
    std::fill(std::begin(g_depth_bands.depth), std::end(g_depth_bands.depth), 0.0f);
    bands_reset_range();
    g_depth_bands.runs = 0;
  }
  void TearDown() override {
    reset_camera();
    view_snapshot_reset();
    reset_screen_values();
    set_view_pre_frame_callback(nullptr);
  }
};

TEST_F(ViewParamsTest, SettersKeepTheirLimits) {
  // Near is raised to 1, and far is kept at least 100 beyond it: 1 + 100 = 101.
  set_clip_planes(0.5f, 60.0f);
  EXPECT_EQ(g_view.params.near_clip, 1.0f);
  EXPECT_EQ(g_view.params.far_clip, 101.0f);
  set_clip_planes(50.0f, 16000.0f);
  EXPECT_EQ(g_view.params.near_clip, 50.0f);
  EXPECT_EQ(g_view.params.far_clip, 16000.0f);
  // 200 is the lower limit for the projection distance.
  set_projection_distance(150.0f);
  EXPECT_EQ(get_projection_distance(), 200.0f);
  // Rolls outside [-pi, pi] wrap by a full turn: 4 - 6.2832 = -2.2832.
  set_camera_roll(4.0f);
  EXPECT_NEAR(get_camera_roll(), -2.2832f, 1e-4f);
  set_camera_roll(-3.0f);
  EXPECT_EQ(get_camera_roll(), -3.0f) << "inside [-pi, pi] stays";
  set_band_offsets(-5.0f, 7.0f);
  EXPECT_EQ(g_view.params.band_near_offset, 0.0f);
  EXPECT_EQ(g_view.params.band_far_offset, 7.0f);
}

TEST_F(ViewParamsTest, DerivedValuesFollowEyeAndTarget) {
  set_camera_eye(100.0f, 50.0f, -20.0f);
  // Eye and target coincide, so no direction can be derived; the view falls back to 10000 units
  // straight along +z.
  set_camera_target(100.0f, 50.0f, -20.0f);
  EXPECT_EQ(get_view_distance(), 10000.0f);
  EXPECT_EQ(get_view_direction_z(), 1.0f);
  EXPECT_EQ(get_camera_pitch(), 0.0f);
  EXPECT_EQ(get_camera_yaw(), 0.0f);

  // Offsets of 300 and -400 give a distance of 500, a pitch of asin(400/500) and a yaw of a
  // quarter turn towards +x.
  set_camera_target(100.0f + 300.0f, 50.0f - 400.0f, -20.0f);  // up and to +x (y negative upward)
  EXPECT_FLOAT_EQ(get_view_distance(), 500.0f);
  EXPECT_NEAR(get_camera_pitch(), std::asin(0.8f), 1e-6f);
  EXPECT_NEAR(get_camera_yaw(), kPi / 2, 1e-6f);

  // Orientation and direction agree both ways, keeping the distance.
  set_camera_orientation(0.3f, -2.0f);
  EXPECT_FLOAT_EQ(get_view_distance(), 500.0f);
  EXPECT_NEAR(get_camera_target_y(), 50.0f - 500.0f * std::sin(0.3f), 1e-2f);
  // Setting the same target again recomputes the angles from positions, which must give back what
  // was set.
  set_camera_target_vec(get_camera_target());
  EXPECT_NEAR(get_camera_pitch(), 0.3f, 1e-5f);
  EXPECT_NEAR(get_camera_yaw(), -2.0f, 1e-5f);
  // Pitch is clamped to a quarter turn, while yaw wraps by a full turn.
  set_camera_orientation(2.5f, 4.0f);
  EXPECT_FLOAT_EQ(get_camera_pitch(), kPi / 2);
  EXPECT_NEAR(get_camera_yaw(), 4.0f - 2 * kPi, 1e-5f);
}

TEST_F(ViewParamsTest, TheFrameSnapshotLimitsPitchAndHandsTheCameraToTheRenderer) {
  set_camera_eye(0.0f, 0.0f, 0.0f);
  set_camera_orientation(1.5f, 0.4f);
  snapshot_view_params();
  // 1.5 exceeds the limit of 85 degrees (1.4835299); the limited pitch is written back to the live
  // record too.
  EXPECT_FLOAT_EQ(get_camera_pitch(), 1.4835299f);
  EXPECT_NEAR(get_camera_yaw(), 0.4f, 1e-5f);
  EXPECT_FLOAT_EQ(get_render_pitch(), 1.4835299f);
  // This test sets neither value, so these are the reset defaults passed on to the screen state.
  EXPECT_EQ(g_screen.near_clip, 50.0f);
  EXPECT_EQ(g_screen.projection_distance, 1430.0f);
  // Pitch beyond 45 degrees: a = 90.
  EXPECT_FLOAT_EQ(get_lod_distance_factor(), (50.0f + 90.0f) / 1430.0f);

  // The live record may change; the snapshot stays until the next frame.
  set_camera_eye(1.0f, 2.0f, 3.0f);
  EXPECT_EQ(get_render_eye_x(), 0.0f);
  snapshot_view_params();
  EXPECT_EQ(get_render_eye_x(), 1.0f);
  // Two snapshots flip the index from 0 to 1 and back.
  EXPECT_EQ(g_view_snapshots.index, 0) << "the two copies alternate";
}

TEST_F(ViewParamsTest, ViewMatrixLooksFromTheEyeInRenderUnits) {
  // Render units are game units x 0.2 with x negated, so this eye becomes (-100, -200, -400).
  set_camera_eye(500.0f, -1000.0f, -2000.0f);
  set_camera_target(500.0f, -1000.0f, 3000.0f);  // straight along +z
  build_view_matrix();
  D3DXMATRIX m = get_view_matrix();
  // The eye maps to the origin and the target ahead on +z.
  D3DXVECTOR3 eye{500.0f * -0.2f, -1000.0f * 0.2f, -2000.0f * 0.2f}, target{500.0f * -0.2f, -200.0f, 600.0f}, out;
  plat::D3DXVec3TransformCoord(&out, &eye, &m);
  EXPECT_NEAR(out.x, 0.0f, 1e-3f);
  EXPECT_NEAR(out.y, 0.0f, 1e-3f);
  EXPECT_NEAR(out.z, 0.0f, 1e-3f);
  plat::D3DXVec3TransformCoord(&out, &target, &m);
  // 5000 game units ahead of the eye are 1000 render units.
  EXPECT_NEAR(out.z, 1000.0f, 1e-2f);
  // Rolled by a quarter turn, x of view space becomes y.
  set_camera_roll(kPi / 2);
  build_view_matrix();
  m = get_view_matrix();
  D3DXVECTOR3 right{eye.x + 10.0f, eye.y, eye.z};
  plat::D3DXVec3TransformCoord(&out, &right, &m);
  // Only the size is compared, so the test does not fix the direction of the roll.
  EXPECT_NEAR(std::fabs(out.y), 10.0f, 1e-3f);

  D3DXMATRIX inv, prod;
  // This inverse suits rotation plus translation only; the product with the original should be the
  // identity.
  matrix_invert_rigid(&m, &inv);
  plat::D3DXMatrixMultiply(&prod, &m, &inv);
  EXPECT_TRUE(std::fabs(prod.m[3][0]) < 1e-3f && std::fabs(prod.m[0][0] - 1.0f) < 1e-5f);
}

TEST_F(ViewParamsTest, DepthBandsOfMode4) {
  set_band_enable(1);
  set_band_focus(5000.0f);
  set_depth_band_mode(4);
  snapshot_view_params();
  depth_band_update();
  // The band module keeps each depth projected (z / w of the device
  // projection).
  auto projected = [](float depth) {
    // A point on the view axis times the projection gives z from column 2 and w from column 3;
    // their quotient is the stored depth.
    const plat::D3DXMATRIX& p = device_projection();
    return (depth * p.m[2][2] + p.m[3][2]) / (depth * p.m[2][3] + p.m[3][3]);
  };
  // Bands have signed numbers and band n is stored at index n + 4, so band -2 is element 2.
  const auto& d = g_depth_bands.depth;
  EXPECT_FLOAT_EQ(d[0 + 4], projected(800.0f));
  EXPECT_FLOAT_EQ(d[1 + 4], projected(600.0f));
  EXPECT_FLOAT_EQ(d[2 + 4], projected(600.0f)) << "band 2 keeps 600";
  EXPECT_FLOAT_EQ(d[-1 + 4], projected(1200.0f));
  EXPECT_FLOAT_EQ(d[-2 + 4], projected(1200.0f)) << "band -2 keeps 1200";
  EXPECT_EQ(g_depth_bands.runs, 1);
  EXPECT_EQ(g_view_snapshots.band_reset, 0);

  // The switch is followed by a new snapshot before the bands are updated again; the run count
  // then stays at 1.
  set_band_enable(0);
  snapshot_view_params();
  depth_band_update();
  EXPECT_EQ(g_depth_bands.runs, 1) << "nothing while the bands are off";
}

TEST_F(ViewParamsTest, ProjectionFromACameraClip) {
  // This fixture does not restore the time scale, so the test does it itself at its end.
  set_animation_time_scale(60.0f);
  writers::CameraClipSpec spec;
  spec.duration = 1.0f;
  spec.keyed_mask = 0;
  spec.constants.rotation = {0, 0, 0, 1};
  spec.constants.position = {0, 0, 0};
  spec.constants.near_clip = 20.0f;
  spec.constants.far_clip = 30.0f;
  // The field of view is chosen to give a round distance: 320 / tan(fov / 2) = 800.
  spec.constants.fov = 2.0f * std::atan(320.0f / 800.0f);
  spec.constants.colour = {0.5f, 0.5f, 0.5f};
  spec.keys = {{1.0f, {}}};
  const auto bytes = writers::write_camera_clip(spec);
  CameraAnim anim;
  camera_anim_start(&anim, view(bytes));
  EXPECT_EQ(anim.speed, 0.0f);
  EXPECT_EQ(camera_clip_duration(view(bytes)), 1.0f);
  setup_projection(&anim, nullptr, 1.0f, 0.5f, 0, 0, 0);
  EXPECT_EQ(g_view.params.near_clip, 20.0f);
  // The clip's far value of 30 is too close to near, so the 100 unit gap applies: 20 + 100 = 120.
  EXPECT_EQ(g_view.params.far_clip, 120.0f);
  EXPECT_NEAR(g_view.params.projection_distance, 800.0f, 1e-2f);
  EXPECT_EQ(g_view.params.colour_scale.x, 0.5f);
  // Marks the view matrix as set directly, so the snapshot below must pass it on unchanged instead
  // of rebuilding it from eye and target.
  EXPECT_EQ(g_view.cache, kViewCacheMatrixSet);
  // The identity orientation turned half about y: the target lies 10000 game
  // units away along -z.
  EXPECT_NEAR(get_camera_target_z() - get_camera_eye_z(), -10000.0f, 1e-2f);
  const D3DXMATRIX kept = g_view.params.view_matrix;
  snapshot_view_params();
  expect_matrix(get_render_view_matrix(), kept, 0.0f);
  // Skip bits keep what they name.
  set_clip_planes(50.0f, 16000.0f);
  // The clip still says near 20, so the 50 just set survives only because of the skip bits.
  setup_projection(&anim, nullptr, 1.0f, 0.5f, 0, 0, 1 | 2 | 4);
  EXPECT_EQ(g_view.params.near_clip, 50.0f);
  init_animation_time_scale();
}

}  // namespace
