/*
 * Builds animation clips in memory with the clip writers, plays them on a small skeleton and
 * compares the bone poses with values worked out here. A Rig owns the nodes, the player and the
 * clip bytes; setting a clip and updating once evaluates the given time itself, and later updates
 * step on from there. Decoding fills local poses, from which world poses and matrices are then
 * derived, and the low bits of the player's flags tell which of these forms are current. The tests
 * also cover blending, mirroring and masked copies, and broken clips, which must leave the stored
 * local pose untouched.
 */
#include "graphics/data/skeletal_anim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "match/motion/motion_table.h"
#include "core/memory_area.h"
#include "core/game_time.h"
#include "writers/clip_writer.h"

using plat::D3DXMATRIX;
using plat::D3DXQUATERNION;
using plat::D3DXVECTOR4;

namespace {

// Returns x, y, z, w with the axis normalised on the way, so axes such as (0, 1, 1) can be given
// as they are. A zero axis would divide by zero. A quarter turn about y gives (0, 0.7071, 0,
// 0.7071).
std::array<float, 4> axis_angle(float ax, float ay, float az, float angle) {
  const float len = std::sqrt(ax * ax + ay * ay + az * az);
  const float s = std::sin(angle / 2) / len;
  return {ax * s, ay * s, az * s, std::cos(angle / 2)};
}
D3DXQUATERNION quat(const std::array<float, 4>& a) { return {a[0], a[1], a[2], a[3]}; }
D3DXQUATERNION slerp(const std::array<float, 4>& a, const std::array<float, 4>& b, float t) {
  D3DXQUATERNION qa = quat(a), qb = quat(b), r;
  plat::D3DXQuaternionSlerp(&r, &qa, &qb, t);
  return r;
}

// Compares component by component, so q and -q count as different although they are the same
// rotation; tests of the sign rely on that. A tolerance of 0 demands equal values.
void expect_quat(const D3DXQUATERNION& got, const D3DXQUATERNION& want, float tol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
  EXPECT_NEAR(got.w, want.w, tol);
}
// The w component is not compared.
void expect_vec(const D3DXVECTOR4& got, const std::array<float, 3>& want, float tol) {
  EXPECT_NEAR(got.x, want[0], tol);
  EXPECT_NEAR(got.y, want[1], tol);
  EXPECT_NEAR(got.z, want[2], tol);
}
std::array<float, 3> lerp3(const std::array<float, 3>& a, const std::array<float, 3>& b, float t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

// The view only points into the vector, so the vector must outlive it and must not be resized
// while it is in use.
AnimData view(const std::vector<std::uint8_t>& bytes) {
  return AnimData{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
}

// Positions a node holds from earlier (the bind offsets): what bones without
// stored positions keep.
constexpr std::array<float, 3> kHeld{9.0f, 9.0f, 9.0f};

// A skeleton of four bones in node order: a chain hip (root) -> knee ->
// foot, and a second root (the ball of the scene, say), with its player.
struct Rig {
  // The nodes point at one another inside this array, so a copied Rig would still be linked to the
  // nodes of the one it was copied from.
  BoneNode nodes[4];
  AnimPlayer player;
  // Keeps the clip alive for the player, since callers often pass a temporary vector.
  std::vector<std::uint8_t> bytes;

  // The fourth node is linked into the node order but gets no parent, which makes it the second
  // root. Linking comes before binding, because the bind call is handed only the first node.
  Rig() {
    for (int i = 0; i < 3; ++i) nodes[i].next = &nodes[i + 1];
    nodes[1].parent = &nodes[0];
    nodes[2].parent = &nodes[1];
    // Both position keys get the same value, so interpolating between them gives (9, 9, 9) at any
    // fraction.
    for (BoneNode& n : nodes) n.pos_key_a = n.pos_key_b = D3DXVECTOR4{kHeld[0], kHeld[1], kHeld[2], 1.0f};
    anim_player_init(&player);
    anim_player_bind_nodes(&player, &nodes[0]);
  }
  // The clip is copied into the rig first and the view is taken of that copy, not of the caller's
  // vector. The earlier clip's bytes are replaced whether or not the new clip is accepted.
  bool set(const std::vector<std::uint8_t>& clip, float time) {
    bytes = clip;
    return anim_player_set_clip(&player, view(bytes), time);
  }
  // Evaluates the pose at exactly the given time, without a step, and returns the update's
  // end-of-clip result. A refused clip fails the test here.
  int play(const std::vector<std::uint8_t>& clip, float time) {
    EXPECT_TRUE(set(clip, time));
    return anim_player_update(&player, 0);
  }
};

// Must agree with the parent links made in Rig: bones 0 and 3 have no parent.
const std::vector<bool> kRoots{true, false, false, true};

// Pose k of a family of poses: every bone turned by k x turn about an axis
// of its own, positions shifted by k.
std::vector<writers::BonePose> pose(float k) {
  // Bone 1 of pose 1, for example, is turned by 0.3 * 1 * 2 + 0.1 = 0.7 radians and stands at (2,
  // 1.5, -1). The added 0.1 keeps pose 0 from being the identity, so a bone that was not decoded
  // does not pass for a decoded one.
  std::vector<writers::BonePose> p(4);
  const float axes[4][3] = {{0, 1, 0}, {1, 0, 0}, {0, 1, 1}, {1, 1, 0}};
  for (int b = 0; b < 4; ++b) {
    p[b].rotation = axis_angle(axes[b][0], axes[b][1], axes[b][2], 0.3f * k * (b + 1) + 0.1f);
    p[b].position = {1.0f * b + k, 2.0f - 0.5f * k, -1.0f * b};
  }
  return p;
}

// The time scale is shared by the whole program, so it is put back after each test. At 60, one
// update at speed 1 advances the clip by 1/60 of a second.
class SkeletalAnim : public ::testing::Test {
 protected:
  void SetUp() override { set_animation_time_scale(60.0f); }
  void TearDown() override { init_animation_time_scale(); }
};

// --- packed poses ---

struct PackedCase {
  int mode;
  bool packed;
};

// SkeletalAnim already derives from testing::Test, so the parameter comes in through the interface
// class alone; TestWithParam would bring in a second Test base.
class PackedModes : public SkeletalAnim, public ::testing::WithParamInterface<PackedCase> {};

TEST_P(PackedModes, DecodeToKnownPoses) {
  const PackedCase c = GetParam();
  // Packed values are rounded when stored, so they get wider tolerances than plain floats.
  const float rtol = c.packed ? 3e-4f : 1e-5f, ptol = c.packed ? 4e-3f : 1e-5f;
  const auto p0 = pose(0), p1 = pose(1);
  writers::PackedClipSpec spec;
  spec.mode = c.mode;
  spec.packed = c.packed;
  spec.duration = 2.0f;
  spec.roots = kRoots;
  const bool setup_entry = c.mode == 3 || c.mode == 4;
  if (setup_entry) {
    // Modes 3 and 4 keep the positions of every bone in the first entry: a
    // span of no length at time 0 that is read once to set the bones up. The
    // poses of entries 1 and 2 stand at the times of entries 0 and 1.
    spec.entries = {{0.0f, p0}, {1.0f, p0}, {2.0f, p1}};
  } else {
    // An entry's time is the end of its span, while its pose stands at the start. Here p0 stands
    // at 0 and p1 at 1, so time 0.25 is a quarter of the way between them.
    spec.entries = {{1.0f, p0}, {2.0f, p1}};
  }
  const auto clip = writers::write_packed_clip(spec);
  Rig rig;
  // Time 0 falls in the set-up entry. Playing it first puts the stored positions into the nodes;
  // the second play on the same rig then has them to hold.
  if (setup_entry) {
    rig.play(clip, 0.0f);
    for (int b = 0; b < 4; ++b) {
      expect_quat(rig.nodes[b].local_rotation, quat(p0[b].rotation), rtol);
      expect_vec(rig.nodes[b].local_position, p0[b].position, ptol);
    }
  }
  const float t = 0.25f;
  rig.play(clip, t);
  EXPECT_EQ(rig.player.time, t) << "the first update evaluates the given time";
  EXPECT_EQ(rig.player.flags & (kPoseLocal | kPoseInterpolated), kPoseLocal | kPoseInterpolated);
  for (int b = 0; b < 4; ++b) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.packed ? " packed" : " plain") << " bone " << b);
    const bool root = kRoots[b];
    expect_quat(rig.nodes[b].local_rotation, slerp(p0[b].rotation, p1[b].rotation, 0.25f), rtol);
    const auto moved = lerp3(p0[b].position, p1[b].position, 0.25f);
    std::array<float, 3> want = kHeld;
    // Bone 1 moves from (1, 2, -1) to (2, 1.5, -1), so mode 1 expects (1.25, 1.875, -1). Mode 2
    // leaves that bone at (9, 9, 9) because it is no root, and mode 4 leaves it at its set-up
    // position.
    switch (c.mode) {
      case 1: want = moved; break;
      case 2: want = root ? moved : kHeld; break;
      case 3: want = p0[b].position; break;  // held from the set-up entry
      case 4: want = root ? moved : p0[b].position; break;
      case 5: want = kHeld; break;
    }
    expect_vec(rig.nodes[b].local_position, want, ptol);
  }
}

// The remaining modes, 0, 6 and 7, store per-bone tracks and are run by the second suite below.
INSTANTIATE_TEST_SUITE_P(AllModes, PackedModes,
                         ::testing::Values(PackedCase{1, false}, PackedCase{1, true}, PackedCase{2, false},
                                           PackedCase{2, true}, PackedCase{3, false}, PackedCase{3, true},
                                           PackedCase{4, false}, PackedCase{4, true}, PackedCase{5, false},
                                           PackedCase{5, true}));

// --- per-bone tracks ---

class TrackModes : public SkeletalAnim, public ::testing::WithParamInterface<PackedCase> {};

TEST_P(TrackModes, DecodeToKnownPoses) {
  const PackedCase c = GetParam();
  const float rtol = c.packed ? 3e-4f : 1e-5f, ptol = c.packed ? 4e-3f : 1e-5f;
  // Time 1.5 lies between pm and p1. p0 fills only the first key of the tracks, so any trace of it
  // in the result means that the wrong span was read.
  const auto p0 = pose(0), pm = pose(1), p1 = pose(2);
  writers::TrackClipSpec spec;
  spec.mode = c.mode;
  spec.packed = c.packed;
  spec.duration = 2.0f;
  spec.roots = kRoots;
  spec.rotation_tracks.resize(4);
  spec.position_tracks.resize(4);
  for (int b = 0; b < 4; ++b) {
    spec.rotation_tracks[b] = {{0.0f, p0[b].rotation}, {1.0f, pm[b].rotation}, {2.0f, p1[b].rotation}};
    // The other two bones keep their held position, even bone 3, which is a root but has no
    // position track.
    if (b < 2)  // the hip (a root) and the knee have position tracks
      spec.position_tracks[b] = {{0.0f, p0[b].position}, {1.0f, pm[b].position}, {2.0f, p1[b].position}};
  }
  // Each entry gives every bone a pair of key indices at which its spans start: key 0 for the
  // first entry, key 1 for the second.
  const std::vector<std::array<std::uint8_t, 2>> first(4, {0, 0}), second(4, {1, 1});
  // Time 1.5 falls in the second entry, so keys 1 and 2 are used at fraction 0.5. The repeated
  // entry keeps the second from being the last, which the key search does not take as a span
  // start, as the many-keys test shows for packed clips.
  spec.entries = {{1.0f, first}, {2.0f, second}, {2.0f, second}};
  const auto clip = writers::write_track_clip(spec);

  Rig rig;
  rig.play(clip, 1.5f);
  // Mode 0 interpolates each stored position. Modes 6 and 7 do so for roots only, and other bones
  // stay at the start key of the span: the knee is expected at (2.5, 1.25, -1) in mode 0 but at
  // (2, 1.5, -1) in the others.
  const bool interpolated_positions = c.mode == 0;
  for (int b = 0; b < 4; ++b) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.packed ? " packed" : " plain") << " bone " << b);
    expect_quat(rig.nodes[b].local_rotation, slerp(pm[b].rotation, p1[b].rotation, 0.5f), rtol);
    std::array<float, 3> want = kHeld;
    if (b < 2) {
      const auto moved = lerp3(pm[b].position, p1[b].position, 0.5f);
      want = (interpolated_positions || kRoots[b]) ? moved : pm[b].position;
    }
    expect_vec(rig.nodes[b].local_position, want, ptol);
  }
  EXPECT_FLOAT_EQ(rig.nodes[0].rot_span, 1.0f) << "span times come from the track records";
  EXPECT_FLOAT_EQ(rig.nodes[0].rot_elapsed, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(AllModes, TrackModes,
                         ::testing::Values(PackedCase{0, false}, PackedCase{0, true}, PackedCase{6, false},
                                           PackedCase{6, true}, PackedCase{7, false}, PackedCase{7, true}));

// --- interpolation rules ---

std::vector<std::uint8_t> two_pose_clip(const std::array<float, 4>& a, const std::array<float, 4>& b,
                                        float duration = 2.0f) {
  writers::PackedClipSpec spec;
  spec.mode = 1;
  spec.duration = duration;
  spec.roots = kRoots;
  std::vector<writers::BonePose> pa(4), pb(4);
  for (int i = 0; i < 4; ++i) {
    pa[i].rotation = a;
    pb[i].rotation = b;
  }
  // Both entries carry the end time. The first span covers the whole clip from a to b, and the
  // second entry only supplies the end key, so the fraction at time t is t / duration.
  spec.entries = {{duration, pa}, {duration, pb}};
  return writers::write_packed_clip(spec);
}

TEST_F(SkeletalAnim, RotationsTakeTheShortArcAndTheEndKeyExactly) {
  const auto a = axis_angle(0, 1, 0, 0.2f);
  auto b = axis_angle(0, 1, 0, 0.6f);
  // The dot product of a and the negated b is -cos(0.2), about -0.98. Interpolating without a sign
  // change would take the long way round instead of passing through 0.4 radians at the middle.
  for (float& c : b) c = -c;  // the same rotation, the dot product negative
  const auto clip = two_pose_clip(a, b);
  Rig rig;
  rig.play(clip, 1.0f);
  expect_quat(rig.nodes[0].local_rotation, quat(axis_angle(0, 1, 0, 0.4f)), 1e-5f);
  // The comparison below is exact: at the end of the span the key itself is expected, on a's side,
  // with no rounding from an interpolation.
  rig.play(clip, 2.0f);
  const auto end = axis_angle(0, 1, 0, 0.6f);
  EXPECT_EQ(rig.nodes[0].local_rotation.y, static_cast<float>(end[1])) << "the end key negated, not interpolated";
  EXPECT_EQ(rig.nodes[0].local_rotation.w, static_cast<float>(end[3]));
  rig.play(clip, 0.0f);
  EXPECT_EQ(rig.nodes[0].local_rotation.y, static_cast<float>(a[1])) << "no time into the span: the start key";
}

TEST_F(SkeletalAnim, ClipEndsFollowTheLoopRules) {
  const auto clip = two_pose_clip(axis_angle(0, 1, 0, 0.1f), axis_angle(0, 1, 0, 0.5f));
  Rig once, looping;
  EXPECT_EQ(once.play(clip, 1.99f), 0);
  // The step leads to 1.99 + 1/60, about 2.007, which is past the end and is cut back to 2.0.
  EXPECT_EQ(anim_player_update(&once.player, 0), 1) << "a non-looping clip reports its end";
  EXPECT_EQ(once.player.time, 2.0f);
  EXPECT_EQ(anim_player_update(&once.player, 0), 1) << "and holds it";
  EXPECT_EQ(once.player.time, 2.0f);

  EXPECT_EQ(looping.play(clip, 1.99f), 0);
  EXPECT_EQ(anim_player_update(&looping.player, 1), 0);
  EXPECT_NEAR(looping.player.time, 1.99f + 1.0f / 60.0f - 2.0f, 1e-5f);  // 0.006...

  // Playing backwards wraps below zero with loop and stops at 0 without.
  looping.player.speed = -1.0f;
  // From about 0.0067 the step of -1/60 reaches -0.01, which wraps to 1.99.
  anim_player_update(&looping.player, 1);
  EXPECT_NEAR(looping.player.time, 2.0f - (1.0f / 60.0f - 0.00667f), 1e-3f);
  // One step is now -200/60, about -3.33 seconds, more than the whole clip, so it must be stopped
  // at 0.
  once.player.speed = -200.0f;
  anim_player_update(&once.player, 0);
  EXPECT_EQ(once.player.time, 0.0f);
}

// A chained clip (no interface sets the chain yet; the fields are set as a
// chaining caller would) continues past its end from the chain start,
// reports the end once, and then plays on unchained.
TEST_F(SkeletalAnim, AChainedClipContinuesFromItsChainStart) {
  const auto clip = two_pose_clip(axis_angle(0, 1, 0, 0.1f), axis_angle(0, 1, 0, 0.5f));
  Rig rig;
  EXPECT_EQ(rig.play(clip, 1.99f), 0);
  // Set after the first update, so that the next step is the one that crosses the end of the clip.
  rig.player.chained = 1;
  rig.player.chain_start = 0.25f;
  rig.player.speed = 6.0f;  // 0.1 s a step
  EXPECT_EQ(anim_player_update(&rig.player, 0), 1);
  // 2.09 is 0.09 past the end; added to the chain start of 0.25 this gives 0.34.
  EXPECT_NEAR(rig.player.time, 1.99f + 0.1f - 2.0f + 0.25f, 1e-5f);
  EXPECT_EQ(rig.player.chained, 0);
  EXPECT_FLOAT_EQ(rig.player.duration, 2.0f);
  // The chain was used up by the update before, so this is an ordinary step inside the clip and no
  // end is reported.
  EXPECT_EQ(anim_player_update(&rig.player, 0), 0);
}

TEST_F(SkeletalAnim, ManyKeysAreSearchedWithoutTakingTheLastAsASpanStart) {
  writers::PackedClipSpec spec;
  spec.mode = 1;
  spec.duration = 8.0f;
  spec.roots = kRoots;
  // Entry i ends at time i + 1 and its pose stands at time i, so pose k is expected at time k.
  for (int i = 0; i < 8; ++i) spec.entries.push_back({static_cast<float>(i + 1), pose(static_cast<float>(i))});
  const auto clip = writers::write_packed_clip(spec);
  // The expected pose lies at fraction f between poses from and to. Time 2.5 takes bone 1 halfway
  // from 1.3 to 1.9 radians, which is 1.6. Where from equals to, a single key is held.
  struct Case {
    float t;
    int from, to;
    float f;
  } cases[] = {
      {3.0f, 3, 3, 0.0f},  // an exact time is taken at once: the end of span 2
      {2.5f, 2, 3, 0.5f}, {0.5f, 0, 1, 0.5f}, {7.5f, 7, 7, 0.0f},  // past the last span start: its end key
      {8.0f, 7, 7, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "t " << c.t);
    // A new rig for each time keeps one search from starting out with the state of another.
    Rig rig;
    rig.play(clip, c.t);
    expect_quat(rig.nodes[1].local_rotation, slerp(pose(c.from)[1].rotation, pose(c.to)[1].rotation, c.f), 1e-5f);
  }
}

TEST_F(SkeletalAnim, ASpanOfNoLengthHoldsItsFirstKey) {
  writers::PackedClipSpec spec;
  spec.mode = 1;
  spec.duration = 1.0f;
  spec.roots = kRoots;
  // The first span starts and ends at 0, so dividing the elapsed time by its length would be 0 /
  // 0. The first key must be taken without that division.
  spec.entries = {{0.0f, pose(0)}, {0.0f, pose(1)}, {1.0f, pose(2)}};
  Rig rig;
  rig.play(writers::write_packed_clip(spec), 0.0f);
  expect_quat(rig.nodes[2].local_rotation, quat(pose(0)[2].rotation), 1e-6f);
  // A clip of one entry has no end key to read: it holds its only pose.
  spec.entries = {{1.0f, pose(3)}};
  rig.play(writers::write_packed_clip(spec), 0.5f);
  expect_quat(rig.nodes[2].local_rotation, quat(pose(3)[2].rotation), 1e-6f);
}

// --- world poses and matrices ---

TEST_F(SkeletalAnim, WorldMatricesChainLocalPosesInRowVectorOrder) {
  writers::PackedClipSpec spec;
  spec.mode = 1;
  spec.duration = 1.0f;
  spec.roots = kRoots;
  auto p = pose(0);
  // The hip turns and the knee does not, so the knee's world position shows the effect of the
  // parent's rotation alone.
  p[0].rotation = axis_angle(0, 1, 0, 3.14159265f / 2);
  p[0].position = {0, 1, 0};
  p[1].rotation = {0, 0, 0, 1};
  p[1].position = {1, 0, 0};
  spec.entries = {{1.0f, p}};
  Rig rig;
  rig.play(writers::write_packed_clip(spec), 0.0f);
  anim_evaluate_pose(&rig.player);
  // The low three bits mark the local poses, world poses and matrices as current; evaluating must
  // leave all three set.
  EXPECT_EQ(rig.player.flags & 0x07, 0x07);
  // The knee one unit along the hip's x axis, which the quarter turn about y
  // carries to -z.
  EXPECT_NEAR(rig.nodes[1].matrix.m[3][0], 0.0f, 1e-6f);
  EXPECT_NEAR(rig.nodes[1].matrix.m[3][1], 1.0f, 1e-6f);
  EXPECT_NEAR(rig.nodes[1].matrix.m[3][2], -1.0f, 1e-6f);
  EXPECT_EQ(rig.nodes[1].matrix.m[3][3], 1.0f);
  // Bones 1 and 2 have the bone before them as parent. With row vectors the local matrix comes
  // first in the product and the parent's world matrix second.
  for (int b = 1; b < 3; ++b) {
    SCOPED_TRACE(b);
    D3DXMATRIX local, want;
    matrix_from_pose(&local, &rig.nodes[b].local_rotation, &rig.nodes[b].local_position);
    plat::D3DXMatrixMultiply(&want, &local, &rig.nodes[b - 1].matrix);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(rig.nodes[b].matrix.m[r][c], want.m[r][c], 1e-5f);
    expect_quat(rig.nodes[b].saved_rotation, rig.nodes[b].local_rotation, 0.0f);
  }

  // Back from matrices only: the local pose is recovered.
  const BoneNode before = rig.nodes[2];
  // Marks only the matrices as current, so the local poses have to be worked out again from them.
  rig.player.flags = kPoseMatrices;
  anim_ensure_local(&rig.player);
  EXPECT_EQ(rig.player.flags & 0x07, 0x07);
  expect_quat(rig.nodes[2].local_rotation, before.local_rotation, 1e-5f);
  expect_vec(rig.nodes[2].local_position, {before.local_position.x, before.local_position.y, before.local_position.z},
             1e-5f);

  // Moving the roots by a transform moves the whole figure with them.
  D3DXMATRIX m, turn, shift;
  plat::D3DXMatrixRotationY(&turn, 0.7f);
  plat::D3DXMatrixTranslation(&shift, 3.0f, 0.0f, -2.0f);
  plat::D3DXMatrixMultiply(&m, &turn, &shift);
  // Copied before the move, since evaluating overwrites the node's matrix. The foot is two links
  // below the hip, so it ends up in the right place only if the change is passed down the whole
  // chain.
  const D3DXMATRIX foot_before = rig.nodes[2].matrix;
  anim_transform_roots(&rig.player, &m);
  anim_evaluate_pose(&rig.player);
  D3DXMATRIX want;
  plat::D3DXMatrixMultiply(&want, &foot_before, &m);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(rig.nodes[2].matrix.m[r][c], want.m[r][c], 1e-5f);
}

// --- combining ---

TEST_F(SkeletalAnim, BlendAtWeightsZeroAndOneGivesEitherPose) {
  // Mode 1 stores a position for each bone, mode 2 for the roots only, and the blend treats
  // positions differently in the two.
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    writers::PackedClipSpec spec;
    spec.mode = mode;
    spec.duration = 1.0f;
    spec.roots = kRoots;
    spec.entries = {{1.0f, pose(0)}};
    Rig a, b, out;
    a.play(writers::write_packed_clip(spec), 0.0f);
    spec.entries = {{1.0f, pose(2)}};
    b.play(writers::write_packed_clip(spec), 0.0f);
    for (float w : {0.0f, 1.0f}) {
      anim_blend_poses(&out.player, &a.player, &b.player, w);
      EXPECT_EQ(out.player.flags & 0x07, kPoseLocal);
      const Rig& from = w == 0.0f ? a : b;
      for (int n = 0; n < 4; ++n) {
        expect_quat(out.nodes[n].local_rotation, from.nodes[n].local_rotation, 1e-6f);
        // With both clips in a roots-only position mode the other bones keep
        // a's position whatever the weight.
        const Rig& pos_from = (mode == 2 && !kRoots[n]) ? a : from;
        const auto& p = pos_from.nodes[n].local_position;
        expect_vec(out.nodes[n].local_position, {p.x, p.y, p.z}, 1e-6f);
      }
    }
    // Out may be a itself; halfway lies between the two.
    anim_blend_poses(&a.player, &a.player, &b.player, 0.5f);
    // This call comes last because it overwrites a. The knee goes from 0.1 and 1.3 radians to
    // about 0.7; the wide tolerance leaves room for a blend that is not an exact slerp.
    expect_quat(a.nodes[1].local_rotation, slerp(pose(0)[1].rotation, pose(2)[1].rotation, 0.5f), 2e-2f);
  }
}

TEST_F(SkeletalAnim, MirrorSwapsPartnersAndASecondSyncDoesNothing) {
  writers::PackedClipSpec spec;
  spec.mode = 1;
  spec.duration = 1.0f;
  spec.roots = kRoots;
  auto p = pose(0);
  // With no rotation of its own, the root shows the mirror rule plainly: the half turn gives (0,
  // 1, 0, 0), and negating x and y makes it (0, -1, 0, 0).
  p[0].rotation = {0, 0, 0, 1};
  p[0].position = {1, 2, 3};
  spec.entries = {{1.0f, p}};
  Rig rig;
  // The knee and the foot are partners with no correction; the second root
  // mirrors itself.
  rig.nodes[1].mirror_partner = &rig.nodes[2];
  // Partners are linked in both directions, as each takes over the other's pose.
  rig.nodes[2].mirror_partner = &rig.nodes[1];
  rig.nodes[3].self_mirrored = 1;
  rig.player.mirror_wanted = 1;
  rig.play(writers::write_packed_clip(spec), 0.0f);
  // The update only records that mirroring is wanted; the pose itself is still unmirrored until
  // the sync below.
  EXPECT_EQ(rig.player.flags & (kPoseMirrorWanted | kPoseMirrored), kPoseMirrorWanted);

  anim_ensure_world(&rig.player);
  BoneNode plain[4];
  // The sync overwrites the nodes, so the unmirrored pose is kept for the expected values.
  for (int i = 0; i < 4; ++i) plain[i] = rig.nodes[i];
  anim_sync_mirror(&rig.player);
  // Mirroring changes the world poses, so the local ones no longer match and their bit must be
  // cleared.
  EXPECT_EQ(rig.player.flags & (kPoseMirrorWanted | kPoseMirrored | kPoseLocal), kPoseMirrorWanted | kPoseMirrored);
  // Root: a half turn about y, then x and y of the rotation negated: the
  // position mirrored in x.
  expect_quat(rig.nodes[0].world_rotation, {0, -1, 0, 0}, 1e-6f);
  expect_vec(rig.nodes[0].world_position, {-1, 2, 3}, 1e-6f);
  // Self-mirrored root: its pose turned half about y only.
  D3DXQUATERNION turned;
  const D3DXQUATERNION half{0, 1, 0, 0};
  // The bone's own rotation is applied first and the half turn after it. Bone 3 has no parent, so
  // its local rotation is also its world rotation.
  plat::D3DXQuaternionMultiply(&turned, &plain[3].local_rotation, &half);
  expect_quat(rig.nodes[3].world_rotation, turned, 1e-6f);

  BoneNode once[4];
  for (int i = 0; i < 4; ++i) once[i] = rig.nodes[i];
  // Wanted and mirrored now agree, so nothing may change. Mirroring again would swap the partners
  // back.
  anim_sync_mirror(&rig.player);
  for (int i = 0; i < 4; ++i) expect_quat(rig.nodes[i].world_rotation, once[i].world_rotation, 0.0f);

  // The pose can be read back as a local pose and drawn.
  anim_evaluate_pose(&rig.player);
  EXPECT_EQ(rig.player.flags & 0x07, 0x06);
}

TEST_F(SkeletalAnim, CopyPoseHonoursTheMask) {
  writers::PackedClipSpec spec;
  spec.mode = 1;
  spec.duration = 1.0f;
  spec.roots = kRoots;
  spec.entries = {{1.0f, pose(1)}};
  Rig src, dst;
  src.play(writers::write_packed_clip(spec), 0.0f);
  // One byte per bone in node order; nonzero means copy. Bone 0 is left out and keeps the identity
  // rotation it started with.
  const std::uint8_t mask[4] = {0, 1, 0, 1};
  anim_copy_pose(&dst.player, &src.player, mask);
  EXPECT_EQ(dst.player.flags & 0x07, kPoseLocal);
  expect_quat(dst.nodes[1].local_rotation, src.nodes[1].local_rotation, 0.0f);
  expect_quat(dst.nodes[0].local_rotation, {0, 0, 0, 1}, 0.0f);
}

TEST_F(SkeletalAnim, WithoutAClipThePoseIsKept) {
  Rig rig;
  rig.nodes[1].local_rotation = quat(axis_angle(1, 0, 0, 0.5f));
  rig.player.mirror_wanted = 1;
  EXPECT_EQ(anim_player_update(&rig.player, 1), 0);
  // Even with no clip the update marks the local pose as current and takes over the mirror wish,
  // so the later stages can work on a pose set by hand.
  EXPECT_EQ(rig.player.flags, kPoseLocal | kPoseMirrorWanted);
  expect_quat(rig.nodes[1].local_rotation, quat(axis_angle(1, 0, 0, 0.5f)), 0.0f);
}

// --- malformed clips ---

TEST_F(SkeletalAnim, MalformedClipsAreRefusedAndLeaveThePoseAlone) {
  writers::PackedClipSpec packed;
  packed.mode = 1;
  packed.duration = 1.0f;
  packed.roots = kRoots;
  packed.entries = {{0.5f, pose(0)}, {1.0f, pose(1)}};
  const auto good_packed = writers::write_packed_clip(packed);

  writers::TrackClipSpec tracks;
  tracks.duration = 1.0f;
  tracks.roots = kRoots;
  tracks.rotation_tracks.assign(4, {{0.0f, {0, 0, 0, 1}}, {1.0f, {0, 1, 0, 0}}});
  tracks.position_tracks.assign(4, {});
  tracks.position_tracks[0] = {{0.0f, {0, 0, 0}}, {1.0f, {1, 1, 1}}};
  // The single entry starts each bone's span at key 0, so a track needs its key 1 as well.
  tracks.entries = {{1.0f, std::vector<std::array<std::uint8_t, 2>>(4, {0, 0})}};
  const auto good_tracks = writers::write_track_clip(tracks);

  // Takes the clip by value, so the good one stays intact for the next case, and writes v with the
  // low byte first.
  auto put32 = [](std::vector<std::uint8_t> b, std::uint32_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    return b;
  };
  auto truncated = [](std::vector<std::uint8_t> b, std::size_t n) {
    b.resize(n);
    return b;
  };
  // Only the lowest byte of each offset is read, which is enough as long as the writer places
  // these tables within the first 256 bytes. The key table starts with its count; the data offsets
  // of the first two entries follow at 8 and 16.
  const std::uint32_t packed_table = good_packed[0x10];
  const std::uint32_t track_table = good_tracks[0x10];
  const std::uint32_t rot_tables = good_tracks[0x14];
  const std::uint32_t entry_data = good_tracks[track_table + 8];

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    // Faults in the header or the key table are found when the clip is set. Faults in the pose
    // data, tracks or indices show up only when an update decodes them.
    bool refused_at_set;
  };
  std::vector<std::uint8_t> index_past_track = good_tracks;
  // An entry holds two index bytes per bone, so byte 2 is the first index of bone 1. Its track has
  // only two keys.
  index_past_track[entry_data + 2] = 200;  // the knee's span would run past the clip
  // Some offsets lie just inside the clip with too little data behind them, such as size - 8 for
  // the poses of four bones. Others are so large that adding a length would wrap round in 32 bits.
  const Case cases[] = {
      {"short header", truncated(good_packed, 0x1b), true},
      {"wrong magic", put32(good_packed, 0, 0x20011208), true},
      {"layout mode 8", put32(good_packed, 4, 0x80000000u), true},
      {"key table past the end", put32(good_packed, 0x10, 0xfffffff0u), true},
      {"key count past the end", put32(good_packed, packed_table, 1000), true},
      {"no keys", put32(good_packed, packed_table, 0), true},
      {"pose data past the end", put32(good_packed, packed_table + 8, static_cast<std::uint32_t>(good_packed.size()) - 8),
       false},
      {"pose offset wraps", put32(good_packed, packed_table + 16, 0xffffffffu), false},
      {"poses cut short", truncated(good_packed, good_packed.size() - 4), false},
      {"rotation table past the end", put32(good_tracks, 0x14, 0xfffffffcu), false},
      {"rotation track past the end", put32(good_tracks, rot_tables + 8, 0x7ffffff0u), false},
      {"position table past the end", put32(good_tracks, 0x18, static_cast<std::uint32_t>(good_tracks.size())), false},
      {"record index past the clip", index_past_track, false},
      {"entry data past the end", put32(good_tracks, track_table + 8, static_cast<std::uint32_t>(good_tracks.size())),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    // A good clip is played and evaluated first, so that there is a real pose and a full set of
    // flags to compare with afterwards.
    rig.play(good_packed, 0.25f);
    anim_evaluate_pose(&rig.player);
    BoneNode before[4];
    for (int i = 0; i < 4; ++i) before[i] = rig.nodes[i];
    const std::uint8_t flags = rig.player.flags;
    const bool accepted = rig.set(c.bytes, 0.5f);
    EXPECT_EQ(accepted, !c.refused_at_set);
    if (accepted) {
      // The first update evaluates the start time and the second takes a step, so decoding fails
      // both with and without loop.
      anim_player_update(&rig.player, 1);
      anim_player_update(&rig.player, 0);
      EXPECT_EQ(rig.player.flags & 0x07, 0) << "nothing decoded, nothing valid";
    } else {
      EXPECT_EQ(rig.player.flags, flags) << "a refused clip leaves the player as it was";
    }
    for (int i = 0; i < 4; ++i) {
      expect_quat(rig.nodes[i].local_rotation, before[i].local_rotation, 0.0f);
      expect_vec(rig.nodes[i].local_position,
                 {before[i].local_position.x, before[i].local_position.y, before[i].local_position.z}, 0.0f);
    }
  }
}

TEST_F(SkeletalAnim, MotionRecordsInLoadedMemoryStartTheirClip) {
  // Has to come before the allocation, because a record is accepted only if it lies in loaded
  // memory.
  init_memory_areas();
  writers::PackedClipSpec spec;
  spec.mode = 1;
  spec.duration = 1.0f;
  spec.roots = kRoots;
  spec.entries = {{1.0f, pose(0)}, {1.0f, pose(2)}};
  const auto clip = writers::write_packed_clip(spec);
  // A motion record with its clip 32 bytes on, as a motion bank holds them.
  auto* block = static_cast<std::uint8_t*>(heap_malloc(32 + clip.size()));
  ASSERT_NE(block, nullptr);
  // Clearing first leaves the other bytes of the record zero, so that the single byte written next
  // gives the whole offset, 32.
  std::fill(block, block + 32, 0);
  block[20] = 32;
  std::copy(clip.begin(), clip.end(), block + 32);
  const auto* record = reinterpret_cast<const MotionRecord*>(block);
  Rig rig;
  ASSERT_TRUE(anim_player_start(&rig.player, record, 30.0f));
  EXPECT_EQ(rig.player.time, 0.5f) << "30 frames at 60 a second";
  anim_player_update(&rig.player, 0);
  expect_quat(rig.nodes[1].local_rotation, slerp(pose(0)[1].rotation, pose(2)[1].rotation, 0.5f), 1e-5f);

  // This record is on the stack, outside the memory areas, and must be refused without disturbing
  // the clip already started.
  MotionRecord outside{};
  outside.bytes[20] = 0;
  EXPECT_FALSE(anim_player_start(&rig.player, &outside, 0.0f)) << "a record outside loaded memory";
  EXPECT_FALSE(anim_player_start(&rig.player, nullptr, 0.0f));
  EXPECT_EQ(rig.player.time, 0.5f) << "and the player keeps its clip";
  // Freed only at the end, since the player keeps the clip that was started from this block.
  heap_free(block);
}

// A half has a sign, 5 exponent bits and 10 mantissa bits: 0x3555 is 2^-2 * (1 + 341/1024). The
// unsigned format has no sign and 11 mantissa bits, so exponent 16 with 0x400 gives 2 * (1 +
// 1024/2048) = 3.
TEST(ClipEncodings, HalfAndUf16DecodeTheirBitPatterns) {
  EXPECT_EQ(decode_half(0), 0.0f);
  EXPECT_EQ(decode_half(0x3c00), 1.0f);
  EXPECT_EQ(decode_half(0xc000), -2.0f);
  EXPECT_EQ(decode_half(0x3555), 0.333251953125f);
  EXPECT_EQ(decode_uf16(0), 0.0f);
  EXPECT_EQ(decode_uf16(15u << 11), 1.0f);
  EXPECT_EQ(decode_uf16((16u << 11) | 0x400), 3.0f);
  EXPECT_EQ(decode_quat16(32767), 1.0f);
  EXPECT_EQ(decode_quat16(static_cast<std::uint16_t>(-32767)), -1.0f);
  // These values fit the mantissa without rounding, so encoding and decoding must return them
  // exactly.
  for (float v : {0.5f, 1.0f, 1.5f, 2.0f, 7.25f, 0.0166015625f})
    EXPECT_EQ(decode_uf16(writers::encode_uf16(v)), v) << v;
  for (float v : {0.5f, -1.0f, 1.5f, -2.0f, 7.25f, 100.0f}) EXPECT_EQ(decode_half(writers::encode_half(v)), v) << v;
}

}  // namespace
