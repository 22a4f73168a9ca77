// The match camera: subjects, response settings, fixed spots, the response
// stage (snap, tracking, brake), paths and splines, pitch limits, shake and
// depth of field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "camera_fixture.h"
#include "match/core/match_player.h"

namespace {

using cameratest::CameraTest;
using cameratest::project;

CamVec point(float x, float y, float z) {
  CamVec v;
  v.x = x, v.y = y, v.z = z, v.w = 1.0f;
  return v;
}

// Key path bytes as the key loader reads them: eye, target (s16 x 3 each),
// projection distance and key time (f32).
struct Key {
  // One key takes 20 bytes: six 16-bit values at offsets 0 to 11, then the two floats at 12 and
  // 16.
  std::int16_t eye[3], target[3];
  float projection, time;
};
std::vector<std::uint8_t> key_bytes(const std::vector<Key>& keys) {
  std::vector<std::uint8_t> out(20 * keys.size());
  for (std::size_t k = 0; k < keys.size(); ++k) {
    std::uint8_t* b = out.data() + 20 * k;
    const std::int16_t v[6] = {keys[k].eye[0], keys[k].eye[1], keys[k].eye[2],
                               keys[k].target[0], keys[k].target[1], keys[k].target[2]};
    for (int i = 0; i < 6; ++i) {
      // Going through the unsigned type gives the two's complement bytes of a negative value, low
      // byte first: -500 is 0xFE0C and is stored as 0C FE.
      const auto u = static_cast<std::uint16_t>(v[i]);
      b[2 * i] = static_cast<std::uint8_t>(u);
      b[2 * i + 1] = static_cast<std::uint8_t>(u >> 8);
    }
    std::memcpy(b + 12, &keys[k].projection, 4);
    std::memcpy(b + 16, &keys[k].time, 4);
  }
  return out;
}
// Returns a view that owns nothing, so the byte vector has to outlive its use. The tests therefore
// keep each path in a named vector instead of passing a temporary.
CameraPathData path_of(const std::vector<std::uint8_t>& bytes) {
  return CameraPathData{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
}

TEST_F(CameraTest, SubjectListsGrowShrinkAndFillWithTheTarget) {
  set_camera_mode(5);
  EXPECT_EQ(camera_subject0(), 5);
  // Mind the argument order: the setter takes position, subject and list, while camera_subject
  // takes the list first and then the position.
  set_camera_subject_at(1, 7, 0);
  EXPECT_EQ(g_match_camera.subject_count[0], 2) << "a subject above the count lengthens the list";
  EXPECT_EQ(camera_subject(0, 1), 7);
  set_camera_subject_at(1, kSubjectTarget, 0);
  EXPECT_EQ(g_match_camera.subject_count[0], 1) << "25 above position 0 shortens the list";
  EXPECT_EQ(camera_subject(0, 1), kSubjectTarget) << "positions beyond the count read as the target";
  // With an empty list even position 0 reads as the target, so a reader of the list gets a subject
  // whatever the count is.
  g_match_camera.subject_count[0] = 0;
  EXPECT_EQ(camera_subject0(), kSubjectTarget);
}

// Heights are negative upward. The margin below the fixed point is 300, or
// the point's own height when it is lower than 300; the current target's
// the same with 100. Both sides of each line are pinned.
TEST_F(CameraTest, SubjectMarginsBelowReachTheGroundAtMost) {
  struct Case {
    int subject;
    float y;
    // For the fixed point the ground cuts just the margin below, while for the target it cuts
    // both: at y = -60 they are 60 each. The radius stays at its full value in every case.
    float below, above, radius;
  };
  const Case cases[] = {
      {kSubjectFixedPoint, -1000.0f, 300.0f, 300.0f, 300.0f},  // high: the full margin
      {kSubjectFixedPoint, -120.0f, 120.0f, 300.0f, 300.0f},   // low: down to the ground
      {kSubjectFixedPoint, 40.0f, 0.0f, 300.0f, 300.0f},       // below the ground counts as on it
      {kSubjectTarget, -250.0f, 100.0f, 100.0f, 100.0f},
      {kSubjectTarget, -60.0f, 60.0f, 60.0f, 100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subject);
    SCOPED_TRACE(c.y);
    // The fixed point has a setter; the target is normally worked out by the camera itself, so the
    // test writes its coordinates straight into the shared state.
    if (c.subject == kSubjectFixedPoint) set_camera_fixed_subject(100.0f, c.y, 200.0f);
    else g_match_camera.target.x = 100.0f, g_match_camera.target.y = c.y, g_match_camera.target.z = 200.0f;
    const SubjectRecord r = subject_record(c.subject);
    EXPECT_FLOAT_EQ(r.lower.w, c.below);
    EXPECT_FLOAT_EQ(r.upper.w, c.above);
    EXPECT_FLOAT_EQ(r.radius, c.radius);
    EXPECT_FLOAT_EQ(r.lower.x, 100.0f);
    EXPECT_FLOAT_EQ(r.lower.z, 200.0f);
  }
}

TEST_F(CameraTest, ResetKeepsTheBanksAndRestoresDefaults) {
  // The entries are empty on purpose: the test compares the table's address and uses the row
  // length of 2, which makes index 2 the first one out of range.
  const CameraPathData table[2] = {};
  CameraPathBank bank;
  set_camera_anim_bank(0, table, 2);
  set_camera_path_bank(&bank);
  // Flags and shake are moved away from their defaults first, so that the reset has something to
  // undo.
  set_camera_flags(0xFF);
  set_camera_shake(500.0f);
  reset_match_camera();
  EXPECT_EQ(g_match_camera.anim_bank[0], table);
  EXPECT_EQ(g_match_camera.path_bank, &bank);
  EXPECT_EQ(camera_flags(), 0u);
  EXPECT_EQ(g_match_camera.heading, 0xC000);
  EXPECT_FLOAT_EQ(g_match_camera.min_projection, 444.0f);
  EXPECT_FLOAT_EQ(g_match_camera.shake_speed, 0.31f);
  EXPECT_EQ(g_match_camera.subjects[0][0], 1);
  EXPECT_EQ(camera_anim_bank_entry(0, 2), nullptr) << "beyond the row's length";
  set_camera_flags(kCamDepthOfField);
  EXPECT_EQ(g_view.params.band_enable, 1u) << "the depth-band switch follows bit 1";
}

TEST_F(CameraTest, ResponseSettingsClampAsStated) {
  // A short response is raised to a floor of 0.5 on the x axis, while the distance axis gets its
  // own numbers, 0.15 for the time and 3500 for the weight.
  set_camera_response(0.1f);
  EXPECT_FLOAT_EQ(g_match_camera.edge_weight[kAxisX], 0.5f);
  EXPECT_FLOAT_EQ(g_match_camera.hold_time[kAxisX], 0.5f);
  EXPECT_FLOAT_EQ(g_match_camera.response_time[kAxisD], 0.15f);
  EXPECT_FLOAT_EQ(g_match_camera.edge_weight[kAxisD], 3500.0f);
  // Values above 60 select brake mode. The response time is stored unchanged at 80, but the hold
  // time derived from it stops at its upper limit of 120.
  set_camera_response(80.0f);
  EXPECT_FLOAT_EQ(g_match_camera.response_time[kAxisX], 80.0f);
  EXPECT_FLOAT_EQ(g_match_camera.hold_time[kAxisX], 120.0f) << "brake mode holds are 60..120";
  set_camera_response(-3.0f);
  EXPECT_FLOAT_EQ(g_match_camera.edge_weight[kAxisY], 0.0f);
  // The view distance is held between 200 and 30000, and one value beyond each end shows it.
  set_camera_view_distance(100.0f);
  EXPECT_FLOAT_EQ(camera_view_distance(), 200.0f);
  set_camera_view_distance(50000.0f);
  EXPECT_FLOAT_EQ(camera_view_distance(), 30000.0f);
  // This setter shares its result with camera_view_distance but has a higher floor, the minimum
  // projection distance of 444 that the reset restores, and it also raises a flag.
  set_camera_projection_target(100.0f);
  EXPECT_FLOAT_EQ(camera_view_distance(), 444.0f) << "at least the minimum projection distance";
  EXPECT_TRUE(camera_flags() & kCamProjectionSetting);
  // The distance grows in proportion to the width: 2750 / 444 * 1375 is about 8516.
  update_view_width(2750.0f);
  EXPECT_FLOAT_EQ(camera_view_distance(), 2750.0f / 444.0f * 1375.0f);
}

TEST_F(CameraTest, FixedSpotsSetTheirLimits) {
  struct Case {
    int spot;
    std::uint16_t limits;
  };
  // One spot for each kind of limit, with spots 0 and 18 sharing the corner limits and spot 20
  // having none. The lock flags and the fixed-spot flag are the same for all six.
  for (const Case c : {Case{0, kLimitCorners}, Case{6, kLimitNearTouchLine}, Case{12, kLimitNearGoalLine},
                       Case{16, kLimitFarGoalLine}, Case{18, kLimitCorners}, Case{20, 0}}) {
    start_fixed_camera(c.spot);
    EXPECT_EQ(g_match_camera.limit_flags, c.limits) << "spot " << c.spot;
    EXPECT_EQ(g_match_camera.lock_flags, kLockFraming);
    EXPECT_TRUE(camera_flags() & kCamFixedSpot);
    EXPECT_EQ(g_match_camera.path.state, 1);
    // A fixed spot runs through the path machinery: the path is put in state 1 and its first eye
    // key holds the spot's position.
    EXPECT_FLOAT_EQ(g_match_camera.path.eye_keys[0].x, fixed_camera_spot(c.spot)[0]);
  }
  EXPECT_EQ(fixed_camera_spot(29), nullptr);
}

// A camera on the near touch line frames a player who runs across the pitch:
// once the smoothing has warmed up he stays inside the safe area.
TEST_F(CameraTest, SpotShotKeepsARunningPlayerInsideTheSafeArea) {
  // The number has to match the mode set next, since mode 5 makes player 5 the subject.
  MatchPlayer& p = kvtest::place_player(5, -4000.0f, 1500.0f);
  set_camera_mode(5);
  start_fixed_camera(6);
  set_camera_response(0.4f);
  float worst = 0.0f;
  for (int frame = 0; frame < 420; ++frame) {
    p.x = -4000.0f + 20.0f * frame;  // 20 units a frame: a fast run
    match_camera_frame();
    // The first ten frames still run the camera but are not measured, because the smoothing starts
    // from a snap. The run goes from x = -4000 to 4380.
    if (frame < 10) continue;
    const auto head = project(p.x, -300.0f, p.z);
    const auto feet = project(p.x, 0.0f, p.z);
    // Keeps the largest offset from the centre in either direction, for head and feet alike. The
    // picture's edges are at 1, so 0.75 is the border of the safe area.
    worst = std::max({worst, std::fabs(head.x), std::fabs(feet.x), std::fabs(head.y), std::fabs(feet.y)});
  }
  EXPECT_LT(worst, 0.75f) << "inside the 75 % safe area";
}

TEST_F(CameraTest, ResponseZeroLooksExactlyAtTheFramingTarget) {
  set_camera_mode(kSubjectBall);
  start_fixed_camera(0);
  set_camera_response(0.0f);
  for (int frame = 0; frame < 60; ++frame) {
    kvtest::place_ball(-6000.0f + 200.0f * frame, 0.0f, 3000.0f - 100.0f * frame);
    match_camera_frame();
    // A frame counter of 1 marks a snap, and 5 marks tracking in the brake test. With a response
    // of zero the counter never gets past 1, so the camera has no lag although the ball moves more
    // than 200 units a frame.
    EXPECT_EQ(g_match_camera.frame_counter, 1) << "every frame is a snapshot";
    const auto s = project(g_ball.m.x, -50.0f, g_ball.m.z);
    EXPECT_NEAR(s.x, 0.0f, 0.02f) << "frame " << frame;
  }
}

// The distance axis in brake mode (60 + t) brakes its zoom to rest over t
// seconds and then holds still.
TEST_F(CameraTest, BrakeModeStopsWithinItsTime) {
  set_camera_mode(kSubjectBall);
  start_fixed_camera(0);
  set_camera_response(0.5f);
  // Comes after the general response so that it replaces the settings of the distance axis alone.
  set_camera_response_d(0.5f, 2.5f, 100.0f);  // a small error scale: the zoom follows
  for (int frame = 0; frame < 90; ++frame) {
    kvtest::place_ball(0.0f, 0.0f, 6000.0f - 100.0f * frame);  // toward and away from the camera
    match_camera_frame();
  }
  ASSERT_EQ(g_match_camera.frame_counter, 5) << "tracking";
  // Without a zoom in progress the brake would have nothing to stop and the checks below would
  // pass for no reason.
  ASSERT_NE(g_match_camera.velocity[kAxisD], 0.0f) << "zooming";
  // 60.5 means brake to rest in 0.5 seconds, which is 30 frames at 60 Hz.
  set_camera_response_d(60.5f, 60.0f, 100.0f);
  int stopped_at = -1;
  for (int frame = 0; frame < 60; ++frame) {
    // Carries on where the first loop left off, from z = -2900 to -3000 at the same speed. The
    // ball does not stop, so a zoom at rest is the brake's doing.
    kvtest::place_ball(0.0f, 0.0f, -3000.0f - 100.0f * frame);
    match_camera_frame();
    if (stopped_at < 0 && g_match_camera.velocity[kAxisD] == 0.0f) stopped_at = frame;
    if (stopped_at >= 0) {
      EXPECT_EQ(g_match_camera.velocity[kAxisD], 0.0f) << "held still at frame " << frame;
    }
  }
  // The lower bound rejects a brake that stops at once, and also the -1 left when the zoom never
  // came to rest.
  EXPECT_GE(stopped_at, 20);
  EXPECT_LE(stopped_at, 31) << "30 frames at 60 Hz";
}

TEST_F(CameraTest, ChainedPathsSwitchAt60And120) {
  // Each path has a single key and differs in eye x alone, so the eye position tells which path is
  // running.
  const auto a = key_bytes({{{1000, -500, 9000}, {0, 0, 0}, 1375.0f, 0.0f}});
  const auto b = key_bytes({{{2000, -500, 9000}, {0, 0, 0}, 1375.0f, 0.0f}});
  const auto c = key_bytes({{{3000, -500, 9000}, {0, 0, 0}, 1375.0f, 0.0f}});
  start_camera_shot_default(0, path_of(a), 0, 60.0f);
  // An appended path takes no length of its own here; each lasts 60 like the first, and chain_end
  // holds the running totals.
  append_camera_path(path_of(b));
  append_camera_path(path_of(c));
  EXPECT_FLOAT_EQ(g_match_camera.path.chain_end[0], 60.0f);
  EXPECT_FLOAT_EQ(g_match_camera.path.chain_end[1], 120.0f);
  EXPECT_FLOAT_EQ(g_match_camera.path.chain_end[2], 180.0f);
  for (int frame = 1; frame <= 180; ++frame) {
    const int finished = match_camera_frame();
    // The end frame still belongs to the path that ends: frame 60 shows the first and frame 61 the
    // second. The finished result comes once, on frame 180, not at the switches.
    const float want = frame <= 60 ? 1000.0f : (frame <= 120 ? 2000.0f : 3000.0f);
    ASSERT_FLOAT_EQ(get_camera_eye_x(), want) << "frame " << frame;
    EXPECT_EQ(finished, frame == 180 ? 1 : 0);
  }
  EXPECT_EQ(g_match_camera.path.state, 1) << "end action 1 holds the last pose";
}

TEST_F(CameraTest, KeyPathsLoadBlendMirrorAndLoop) {
  // Two identical keys load as one.
  const auto same = key_bytes({{{100, -200, 300}, {0, 0, 0}, 1375.0f, 0.0f}, {{100, -200, 300}, {0, 0, 0}, 1375.0f, 1.0f}});
  start_camera_shot_default(1, path_of(same), 0, 10.0f);
  // The shot was started as kind 1, but the low four bits now read 0. The key times differ, 0 and
  // 1, so equal poses are enough to join the keys.
  EXPECT_EQ(g_match_camera.path.kind & 15, 0);

  // A blend between two keys, mirrored into the opposite corner.
  const auto blend = key_bytes({{{9000, -400, 6000}, {8000, 0, 5000}, 1375.0f, 0.0f},
                                {{11000, -400, 6000}, {9000, 0, 5000}, 1375.0f, 1.0f}});
  start_camera_shot_default(1, path_of(blend), 3, 60.0f);
  // Frame 30 of 60 is halfway, so eye x is midway between 9000 and 11000. Corner 3 negates both x
  // and z, giving -10000 and -6000.
  for (int i = 0; i < 30; ++i) match_camera_frame();
  EXPECT_NEAR(get_camera_eye_x(), -10000.0f, 1.0f);
  EXPECT_NEAR(get_camera_eye_z(), -6000.0f, 1.0f);

  // End action 2 loops; end action 0 switches the path off.
  start_camera_shot_default(1, path_of(blend), 0, 20.0f);
  g_match_camera.path.end_action = 2;
  // Five frames more than the path's length of 20: after a restart the elapsed time is small
  // again, where a held path would have gone to state 1.
  for (int i = 0; i < 25; ++i) match_camera_frame();
  EXPECT_EQ(g_match_camera.path.state, 2);
  EXPECT_LT(g_match_camera.path.elapsed, 10.0f);
  start_camera_shot_default(1, path_of(blend), 0, 20.0f);
  g_match_camera.path.end_action = 0;
  for (int i = 0; i < 21; ++i) match_camera_frame();
  EXPECT_EQ(g_match_camera.path.state, 0);
  // The flag is read after one more frame, which runs with the path already off.
  match_camera_frame();
  EXPECT_FALSE(camera_flags() & kCamPathRan);

  // A short buffer is refused: the keys stay as they were.
  const std::vector<std::uint8_t> short_bytes(30, 0);
  // 30 bytes hold one whole key of 20 and part of a second, while this kind of path reads two. The
  // second key's x is remembered to show that nothing was overwritten.
  const float kept = g_match_camera.path.eye_keys[1].x;
  load_key_path(1, path_of(short_bytes));
  EXPECT_FLOAT_EQ(g_match_camera.path.eye_keys[1].x, kept);
}

TEST_F(CameraTest, SplineSegmentsPassThroughTheirKeys) {
  const CamVec keys[4] = {point(0, 0, 0), point(0, 10, 0), point(10, 0, 0), point(10, 10, 0)};
  for (int i = 0; i < 4; ++i) {
    // The parameter counts keys, not distance or time: a whole number i lands on key i, up to and
    // including the last one.
    const CamVec v = spline3_path_eval(keys, 4, static_cast<float>(i));
    EXPECT_NEAR(v.x, keys[i].x, 1e-4f) << i;
    EXPECT_NEAR(v.y, keys[i].y, 1e-4f) << i;
  }
  // The Catmull-Rom middle of (0, 0, 10, 10) is 5.
  EXPECT_NEAR(spline3_path_eval(keys, 4, 1.5f).x, 5.0f, 1e-4f);
  // Start segment of (0, 10, 0): a quadratic through all three.
  EXPECT_NEAR(spline3_path_eval(keys, 3, 0.5f).y, 7.5f, 1e-4f);
  const float pairs[3][2] = {{100, 1}, {200, 2}, {400, 4}};
  float out[2];
  // The 2.0 is a key index, not a value looked up in the second column. Index 2 is the pair {400,
  // 4}; a lookup would have found 200.
  spline2_path_eval(pairs, 3, 2.0f, out);
  EXPECT_NEAR(out[0], 400.0f, 1e-3f);
  // A straight Bezier from (0,0) to (3,0) is 3 long.
  const float p0[2] = {0, 0}, p1[2] = {1, 0}, p2[2] = {2, 0}, p3[2] = {3, 0};
  // One row of four coefficients for each coordinate. The control points below it are evenly
  // spaced, so the curve runs at constant speed and its length is known exactly.
  float cubic[2][4];
  bezier_coeffs(p0, p1, p2, p3, cubic);
  EXPECT_NEAR(cubic_arc_length(cubic, 3), 3.0f, 1e-4f);
  float t, s;
  // The segments cross at (1, 0), the middle of both, hence 0.5 twice. The return value is zero
  // when there is no single crossing, which includes a line tested against itself.
  const float a[2] = {0, 0}, b[2] = {2, 0}, c[2] = {1, -1}, d[2] = {1, 1};
  EXPECT_NE(line_intersection_2d(a, b, c, d, &t, &s), 0.0f);
  EXPECT_FLOAT_EQ(t, 0.5f);
  EXPECT_FLOAT_EQ(s, 0.5f);
  EXPECT_EQ(line_intersection_2d(a, b, a, b, &t, &s), 0.0f) << "parallel";
}

TEST_F(CameraTest, ViewBasisKeepsItsDegenerateCases) {
  CamVec basis[4];
  build_view_basis(basis, point(5, 5, 5), point(5, 5, 5));
  // Two equal points give no direction to look in; the stored value is then a tiny positive number
  // instead of zero.
  EXPECT_FLOAT_EQ(basis[3].w, 0.000006f);
  build_view_basis(basis, point(0, 100, 0), point(0, -100, 0));
  EXPECT_FLOAT_EQ(basis[2].y, -1.0f) << "a vertical view keeps up = (0, -1, 0)";
  build_view_basis(basis, point(0, 0, 1000), point(0, -500, 0));
  // A trip to camera space and back must return the same point, which fails if the two functions
  // disagree on the order or sign of the axes.
  const CamVec c = world_to_camera(basis, point(100, -700, 400));
  const CamVec w = camera_to_world(basis, c);
  EXPECT_NEAR(w.x, 100.0f, 1e-3f);
  EXPECT_NEAR(w.y, -700.0f, 1e-3f);
  EXPECT_NEAR(w.z, 400.0f, 1e-3f);
  EXPECT_LT(world_to_camera(basis, point(0, -2000, 1000)).y, 0.0f) << "above the centre is negative";
}

TEST_F(CameraTest, PitchLimitsHoldTheTarget) {
  CamVec t = point(20000.0f, -100.0f, 0.0f);
  // The two limits work on different axes: the goal line cuts x from 20000 to 14609, and the
  // ground limit brings the height from -100 to 0.
  g_match_camera.limit_flags = kLimitFarGoalLine | kLimitGround;
  limit_camera_target(&t, 1375.0f);
  EXPECT_FLOAT_EQ(t.x, 14609.0f);
  EXPECT_FLOAT_EQ(t.y, 0.0f);
  t = point(0.0f, 0.0f, 30000.0f);
  // Even with no flags set a target is not free to go anywhere; z is cut from 30000 to 26187.
  g_match_camera.limit_flags = 0;
  limit_camera_target(&t, 1375.0f);
  EXPECT_FLOAT_EQ(t.z, 26187.0f) << "the free limit";

  // The corner area pulls a target beyond the far touch line back inside
  // at once on a shot's first frame; a target inside stays.
  g_match_camera.eye = point(0.0f, -3584.0f, 16640.0f);
  g_match_camera.limit_flags = kLimitCorners;
  // On a first frame the correction is applied in full within the call, which is why one call is
  // enough for the check on z.
  g_match_camera.first_frame = true;
  t = point(0.0f, 0.0f, 0.0f);
  limit_camera_target(&t, 2000.0f);
  EXPECT_FLOAT_EQ(t.z, 0.0f);
  EXPECT_EQ(g_match_camera.limit_counter[0], 0);
  t = point(1000.0f, 0.0f, -12000.0f);
  limit_camera_target(&t, 2000.0f);
  EXPECT_GT(t.z, -8929.0f);
  // The counter tells the two cases apart: it stays 0 for a target that was left alone and is set
  // to 40 when the limit had to act.
  EXPECT_EQ(g_match_camera.limit_counter[0], 40);
}

TEST_F(CameraTest, ShakeOfZeroAmplitudeAddsNothing) {
  set_camera_mode(kSubjectBall);
  start_fixed_camera(0);
  set_camera_shake(0.0f);
  // A roll setting is given as well, to show that zero amplitude silences the roll along with the
  // two offsets.
  g_match_camera.shake_roll = 10;
  for (int i = 0; i < 10; ++i) match_camera_frame();
  EXPECT_EQ(g_match_camera.shake_out[0], 0.0f);
  EXPECT_EQ(g_match_camera.shake_out[1], 0.0f);
  EXPECT_FLOAT_EQ(g_match_camera.roll, 0.0f);
  set_camera_shake(500.0f);
  float moved = 0.0f;
  for (int i = 0; i < 30; ++i) {
    match_camera_frame();
    // Takes the largest sum of both offsets over 30 frames, since a single frame could happen to
    // lie near zero.
    moved = std::max(moved, std::fabs(g_match_camera.shake_out[0]) + std::fabs(g_match_camera.shake_out[1]));
  }
  EXPECT_GT(moved, 0.0f);
  // A loose upper bound that comes to 1000: 500 * 0.002 * 500 is 500 for one offset, doubled for
  // the two.
  EXPECT_LT(moved, 500.0f * 0.002f * 500.0f * 2.0f);
}

TEST_F(CameraTest, DepthOfFieldBandsOfTheStatedCase) {
  g_match_camera.elapsed = 10.0f;  // the mode is chosen
  g_match_camera.view_width = 1000.0f;
  g_match_camera.basis[0] = point(0, 0, 1);
  g_match_camera.ground_distance = 0.0f;
  update_depth_of_field(2000.0f, 2000.0f, 2.0f);
  // Comes to about 0.1675. The first term of the min below is about 33.3 and the second 80 *
  // 0.1675 = 13.4, so in this case the cap decides the level.
  const float u = std::min(2000.0f / 480.0f * 0.009f + 0.13f, 1.0f);
  EXPECT_FLOAT_EQ(g_dof_out.b1, 1000.0f) << "941.2 is below the floor";
  EXPECT_NEAR(g_dof_out.levels[0], std::min(4000000.0f * 1000.0f / (3000.0f * 2.0f * 2000.0f) * 0.1f, 80.0f * u), 1e-3f);
  EXPECT_FLOAT_EQ(g_view.params.band_focus, 2000.0f);
  // A projection distance of 2000 or more adds no close-up factor: a longer
  // lens only narrows the bands.
  update_depth_of_field(2000.0f, 4000.0f, 2.0f);
  // The projection distance was raised from 2000 to 4000 and the other arguments kept, so this
  // looks at the lens alone. The 1.0 is slack below 1250.
  EXPECT_GT(g_dof_out.c1, 1250.0f - 1.0f);
}

}  // namespace
