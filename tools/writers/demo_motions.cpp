#include "writers/demo_motions.h"
#include "writers/celebration_scene_motions.h"
#include "writers/foul_scene_motions.h"
#include "writers/stretcher_scene_motions.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "match/motion/motion_contact_tables.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_table.h"
#include "match/motion/motion_variants.h"
#include "platform/byte_order.h"
#include "platform/math_constants.h"
#include "writers/clip_writer.h"
#include "writers/humanoid_writer.h"
#include "writers/packed_block_writer.h"
#include "writers/scene_prop_writer.h"

namespace writers {

namespace {

constexpr float kFramesPerSecond = 60.0f;
constexpr int kMaxKeys = 13;
constexpr int kSceneSetMotions = 48;

float rad(float degrees) { return degrees * kPi / 180.0f; }

// Rotation about a model axis (0 x: legs swing forward and back, 1 y: the
// body turns, 2 z: the body leans to a side).
std::array<float, 4> axis_rotation(int axis, float angle) {
  std::array<float, 4> q{0, 0, 0, std::cos(angle / 2)};
  q[static_cast<std::size_t>(axis)] = std::sin(angle / 2);
  return q;
}

std::array<float, 4> multiply(const std::array<float, 4>& a, const std::array<float, 4>& b) {
  return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
          a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3], a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

constexpr int kParentOf[kHumanoidBones] = {-1, 0, 0, 0, 2, 3, 1, 6, 6, 7, 8, 6, 4, 5, 9, 10, 11, 14, 15};

// Local angles of one pose: per bone rotations about x, y, z, and the hips'
// offset from rest.
struct PoseAngles {
  float pitch[kHumanoidBones] = {};
  float yaw[kHumanoidBones] = {};
  float roll[kHumanoidBones] = {};
  float hips[3] = {};
};

float smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// A striking leg: drawn back as the motion starts, then swung through the
// ball fastest on the key frame, following through and settling after it.
float swing(float frame, float key) {
  if (key <= 0) return 0;
  const float wind_up = smooth(frame / std::max(key * 0.6f, 1.0f));
  const float through = rad(60) * std::tanh((frame - key) / 4.0f) + rad(15);
  const float settle = 1 - smooth((frame - key - 10) / 16);
  return wind_up * through * settle;
}

void gait(PoseAngles& p, float phase, float amplitude) {
  const float s = std::sin(phase), c = std::cos(phase);
  p.pitch[kBoneThighL] = amplitude * s;
  p.pitch[kBoneThighR] = -amplitude * s;
  p.pitch[kBoneShinL] = -amplitude * 0.9f * std::max(0.0f, -c);
  p.pitch[kBoneShinR] = -amplitude * 0.9f * std::max(0.0f, c);
  p.pitch[kBoneUpperArmL] = -amplitude * 0.8f * s;
  p.pitch[kBoneUpperArmR] = amplitude * 0.8f * s;
  p.pitch[kBoneSpine] = amplitude * 0.15f;
  p.hips[1] = -std::abs(std::sin(phase)) * amplitude * 2.0f;
}

// A running stride: the body leans into it, the knees drive high in front
// and the heel kicks up behind, the elbows stay bent and the arms swing
// against the legs with the shoulders turning against the hips; the body
// rises off the ground twice a cycle (the flight between the steps).
// `lean` and `drive` grow from a jog to a sprint.
void stride(PoseAngles& p, float phase, float amplitude, float lean, float drive) {
  const float s = std::sin(phase), c = std::cos(phase);
  for (int side = 0; side < 2; ++side) {
    const float sign = side ? -1.0f : 1.0f, ss = sign * s, sc = sign * c;
    const int thigh = side ? kBoneThighR : kBoneThighL, shin = side ? kBoneShinR : kBoneShinL;
    const int arm = side ? kBoneUpperArmR : kBoneUpperArmL, forearm = side ? kBoneForearmR : kBoneForearmL;
    // Further forward than back.
    p.pitch[thigh] = amplitude * (ss > 0 ? ss * (1.0f + 0.5f * drive) : ss * 0.7f);
    // The heel folds up as the leg comes through behind the body.
    p.pitch[shin] = -amplitude * (0.6f + drive) * std::max(0.0f, -sc) - rad(10);
    p.pitch[arm] = -amplitude * 0.9f * ss;
    p.pitch[forearm] = rad(60) + rad(20) * drive;
    p.roll[arm] = sign * rad(8);
  }
  p.pitch[kBoneSpine] = lean;
  p.yaw[kBoneHips] = rad(6) * s;
  p.yaw[kBoneChest] = -rad(10) * s;
  // Lowest as a foot lands under the body, highest in the flight.
  p.hips[1] = -(0.5f - 0.5f * std::cos(2 * phase)) * amplitude * 6.0f + amplitude * 2.0f;
}

// The keeper's save: the body leans from the hips toward the save point of
// the motion's contact track with both arms stretched along it, dropping or
// rising so that the hands reach that point at the key frame (a ground ball
// wide of him lays him out on his side), and holds it to the motion's end
// (the landing follows).
constexpr float kRenderPerGameUnit = 0.2f;
constexpr float kHipPivotHeight = 50.0f;   // render units over the ground
constexpr float kHandsFromHips = 65.0f;    // arms stretched above the head
constexpr float kLowestPivotDrop = 40.0f;  // the hips at 10 over the ground
constexpr float kShoulderHeight = 80.0f;
constexpr float kArmLength = 28.0f;        // shoulder to the hand bone
constexpr float kBodyCatchSide = 12.0f;    // a ball this near the body's line
void save_pose(PoseAngles& p, const ContactTrackSpec& spec, float frame, float key) {
  // The target over the ground; the lean of the body from upright, the
  // hips placed so that the stretched hands end on the target, and never
  // lower than lying on the ground.
  const float tx = spec.side * kRenderPerGameUnit, th = spec.height * kRenderPerGameUnit;
  const float out = smooth(frame / std::max(key - 2.0f, 1.0f));
  if (std::fabs(tx) < kBodyCatchSide && th >= kShoulderHeight - kArmLength && th <= kShoulderHeight + kArmLength) {
    // A ball at the body: upright, the arms swung forward to its height.
    const float swing = std::acos(std::clamp((kShoulderHeight - th) / kArmLength, -1.0f, 1.0f));
    p.pitch[kBoneUpperArmL] = p.pitch[kBoneUpperArmR] = swing * out;
    return;
  }
  float lean = std::atan2(tx, th - kHipPivotHeight);
  float pivot = th - kHandsFromHips * std::cos(lean);
  const float lowest = kHipPivotHeight - kLowestPivotDrop;
  if (pivot < lowest) {
    pivot = lowest;
    lean = std::acos(std::clamp((th - pivot) / kHandsFromHips, -1.0f, 1.0f));
  }
  const float drop = kHipPivotHeight - pivot;
  const float shift = tx - kHandsFromHips * std::sin(lean);
  p.roll[kBoneHips] = lean * out;
  p.roll[kBoneUpperArmL] = rad(170) * out;
  p.roll[kBoneUpperArmR] = -rad(170) * out;
  p.hips[0] = -shift * out;
  p.hips[1] = drop * out;
}

// A stretcher bearer: turned to the way he walks on, stepping, then round
// to face the touch line as he reaches his place, stooping to lift and
// upright again, stepping off with the stretcher when he carries; his root
// carries his path (forward is the model's +z).
constexpr float kBearerStepFrames = 40.0f, kBearerTurnFrames = 24.0f;
void bearer_pose(PoseAngles& p, std::uint16_t motion, float frame) {
  const bool walking = frame < kBearerArriveFrame || (carrying_bearer_motion(motion) && frame >= kBearerLiftEndFrame);
  if (walking) gait(p, 2 * kPi * frame / kBearerStepFrames, rad(20));
  p.yaw[kBoneHips] = kPi * (1.0f - smooth((frame - (kBearerArriveFrame - kBearerTurnFrames)) / kBearerTurnFrames));
  if (frame >= kBearerArriveFrame && frame < kBearerLiftEndFrame) {
    const float stoop = std::sin(kPi * (frame - kBearerArriveFrame) / (kBearerLiftEndFrame - kBearerArriveFrame));
    p.pitch[kBoneSpine] = rad(50) * stoop;
    p.pitch[kBoneThighL] = p.pitch[kBoneThighR] = rad(40) * stoop;
    p.pitch[kBoneShinL] = p.pitch[kBoneShinR] = -rad(70) * stoop;
    p.hips[1] = -12.0f * stoop;
  }
  p.hips[2] = kRenderPerGameUnit * stretcher_bearer_travel(motion, frame);
}

// The frames of the catalogue's falls, and a fallen player's lie: the body
// pitched over from the hips, the hips 10 over the ground.
constexpr float kFallFrames = 48.0f;
constexpr float kLyingPitchDegrees = 85.0f, kLyingDrop = 40.0f;

// The injured player of the stretcher scene: lying as he fell, clutching
// at his leg; seen to, he gets up once the bearers have set the stretcher
// down and stands; carried off, he is lifted with the stretcher to the
// bearers' hands and goes with them (his root carries their path).
void injured_on_stretcher_pose(PoseAngles& p, std::uint16_t motion, float frame) {
  float down = 1.0f;
  if (motion == kInjuredSeenToMotion)
    down = 1.0f - smooth((frame - kInjuredGetUpFrame) / (kInjuredUpFrame - kInjuredGetUpFrame));
  p.pitch[kBoneHips] = rad(kLyingPitchDegrees) * down;
  p.hips[1] = kLyingDrop * down;
  p.pitch[kBoneThighR] = rad(30) * down;
  p.pitch[kBoneShinR] = -rad(60) * down;
  p.pitch[kBoneUpperArmR] = p.pitch[kBoneUpperArmL] = rad(50) * down;
  // On the ground until the stretcher is down by him, then up with it.
  if (motion == kInjuredCarriedMotion && frame >= kStretcherDownFrame)
    p.hips[1] += kStretcherCarryHeight * stretcher_lift(true, frame);
  p.hips[2] = kRenderPerGameUnit * injured_player_travel(motion, frame);
}

PoseAngles pose_at(const MotionCatalogueRow& row, float frame) {
  PoseAngles p;
  if (row.contact_track < kContactTrackCount && kContactTrackSpecs[row.contact_track].shape == TrackShape::kSave) {
    save_pose(p, kContactTrackSpecs[row.contact_track], frame, 2.0f * row.key_half);
    return p;
  }
  const float len = std::max<float>(row.length, 2);
  const float t = frame / len;
  const float key = 2.0f * row.key_half;
  const float side = row.left ? -1.0f : 1.0f;
  const int kick_thigh = row.left ? kBoneThighL : kBoneThighR;
  const int kick_shin = row.left ? kBoneShinL : kBoneShinR;
  switch (row.family) {
    case MotionFamily::Stand:
    case MotionFamily::RefereeSignal:
      p.pitch[kBoneSpine] = 0.03f * std::sin(2 * kPi * t);
      if (row.family == MotionFamily::RefereeSignal) p.roll[kBoneUpperArmR] = -rad(150) * std::sin(kPi * t);
      break;
    case MotionFamily::Walk: case MotionFamily::SetPieceWalk: case MotionFamily::Jog: case MotionFamily::Run: {
      float phase = 2 * kPi * t, ease = 1.0f;
      if (row.travel == TravelPattern::LoopThenStop) {
        // One stride cycle over the loop window, so that the loop is seamless;
        // after it the stride dies away into the stand.
        const float start = 2.0f * row.window_start_half, end = 2.0f * row.window_end_half;
        phase = 2 * kPi * (frame - start) / std::max(end - start, 2.0f);
        if (frame > end) ease = std::max(0.0f, (len - frame) / std::max(len - end, 1.0f));
      }
      if (row.family == MotionFamily::Walk || row.family == MotionFamily::SetPieceWalk) {
        gait(p, phase, rad(25) * ease);
        break;
      }
      const bool run = row.family == MotionFamily::Run;
      stride(p, phase, rad(run ? 42 : 32) * ease, rad(run ? 12 : 6) * ease, (run ? 0.6f : 0.2f) * ease);
      break;
    }
    case MotionFamily::Sprint: stride(p, 2 * kPi * t, rad(52), rad(20), 1.0f); break;
    case MotionFamily::Celebration:
      gait(p, 4 * kPi * t, rad(30));
      p.roll[kBoneUpperArmL] = rad(140);
      p.roll[kBoneUpperArmR] = -rad(140);
      break;
    case MotionFamily::SceneAction: gait(p, 2 * kPi * t, rad(15)); break;
    case MotionFamily::StretcherBearer: bearer_pose(p, row.id, frame); break;
    case MotionFamily::InjuredOnStretcher: injured_on_stretcher_pose(p, row.id, frame); break;
    case MotionFamily::RunningTurn: {
      // Running round the turn: the body leans in, most at its middle, the
      // shoulders lead the hips and the outside arm swings wide.
      stride(p, 2 * kPi * t, rad(38), rad(10), 0.4f);
      const float in = std::sin(kPi * t);
      p.roll[kBoneHips] = side * rad(10 + 8 * in);
      p.roll[kBoneSpine] = side * rad(6) * in;
      p.yaw[kBoneChest] += side * rad(12) * in;
      p.roll[row.left ? kBoneUpperArmR : kBoneUpperArmL] += -side * rad(25) * in;
      break;
    }
    case MotionFamily::Turn: {
      // Turning on the spot: the shoulders and head lead the hips round,
      // the body dips and leans into the turn, an arm out for balance.
      const float in = std::sin(kPi * t);
      gait(p, 2 * kPi * t, rad(15));
      p.yaw[kBoneHips] = side * rad(90) * smooth(t);
      p.yaw[kBoneChest] = side * rad(25) * in;
      p.yaw[kBoneNeck] = side * rad(15) * in;
      p.roll[kBoneHips] = side * rad(12) * in;
      p.roll[kBoneSpine] = side * rad(6) * in;
      p.roll[row.left ? kBoneUpperArmR : kBoneUpperArmL] += -side * rad(30) * in;
      p.hips[1] += 3.0f * in;
      break;
    }
    case MotionFamily::Stop:
      gait(p, 2 * kPi * t * 0.5f, rad(40) * (1 - t));
      p.pitch[kBoneSpine] = -rad(15) * (1 - t);
      break;
    case MotionFamily::DribbleTouch: case MotionFamily::Pass: case MotionFamily::Shot: case MotionFamily::Cross:
    case MotionFamily::KickOut: case MotionFamily::Tackle:
    {
      p.pitch[kick_thigh] = swing(frame, key);
      p.pitch[kick_shin] = -rad(60) * std::max(0.0f, -p.pitch[kick_thigh]) / rad(35);
      p.pitch[kBoneSpine] = -rad(10) * smooth(frame / std::max(key, 1.0f));
      // The hips open as the leg draws back and turn through the ball; the
      // shoulders turn against them and the other arm goes out to balance.
      const float turn = p.pitch[kick_thigh] / rad(60);
      p.yaw[kBoneHips] = -side * rad(18) * turn;
      p.yaw[kBoneChest] = side * rad(24) * turn;
      p.roll[row.left ? kBoneUpperArmR : kBoneUpperArmL] = side * rad(55);
      p.pitch[row.left ? kBoneUpperArmL : kBoneUpperArmR] = -rad(25) * turn;
      // The standing knee gives a little.
      p.pitch[row.left ? kBoneShinR : kBoneShinL] = -rad(15) * smooth(frame / std::max(key, 1.0f));
      break;
    }
    case MotionFamily::Volley:
      p.pitch[kick_thigh] = swing(frame, key);
      p.roll[kBoneHips] = side * rad(30) * std::sin(kPi * t);
      p.hips[1] = -8 * std::sin(kPi * t);
      break;
    case MotionFamily::Header:
      p.pitch[kBoneSpine] = -rad(20) + rad(45) * smooth(frame / std::max(key, 1.0f));
      p.pitch[kBoneNeck] = rad(20) * smooth(frame / std::max(key, 1.0f));
      p.hips[1] = -20 * std::sin(kPi * t);
      break;
    case MotionFamily::Trap:
      p.pitch[kick_thigh] = rad(50) * std::sin(kPi * std::min(1.0f, frame / std::max(2 * key, 1.0f)));
      p.pitch[kBoneSpine] = -rad(12) * std::sin(kPi * t);
      break;
    case MotionFamily::Slide:
      p.pitch[kBoneHips] = -rad(60) * std::sin(kPi * t);
      p.pitch[kick_thigh] = rad(80) * smooth(frame / std::max(key, 1.0f));
      p.hips[1] = 35 * std::sin(kPi * t);
      break;
    case MotionFamily::KeeperCatch: case MotionFamily::Punch:
      p.pitch[kBoneUpperArmL] = p.pitch[kBoneUpperArmR] = rad(160) * std::sin(kPi * std::min(1.0f, frame / std::max(2 * key, 1.0f)));
      p.hips[1] = -6 * std::sin(kPi * t);
      break;
    case MotionFamily::Dive:
      p.roll[kBoneHips] = side * rad(80) * smooth(frame / std::max(key, 1.0f));
      p.roll[kBoneUpperArmL] = rad(160);
      p.roll[kBoneUpperArmR] = -rad(160);
      p.hips[0] = side * 60 * smooth(frame / std::max(key, 1.0f));
      p.hips[1] = -15 * std::sin(kPi * std::min(1.0f, frame / std::max(2 * key, 1.0f))) + 40 * smooth(t);
      break;
    case MotionFamily::ThrowIn: {
      // A hold (no key frame) keeps the arms over the head.
      const float swing = row.key_half ? smooth(frame / std::max(key, 1.0f)) : 0.0f;
      p.pitch[kBoneUpperArmL] = p.pitch[kBoneUpperArmR] = rad(190) - rad(120) * swing;
      p.pitch[kBoneSpine] = rad(15) - rad(30) * swing;
      break;
    }
    case MotionFamily::Fall: {
      // A fall held longer than the catalogue's goes down in the same time
      // and lies for the rest.
      const float down = row.length > kFallFrames ? std::min(1.0f, frame / kFallFrames) : t;
      p.pitch[kBoneHips] = rad(85) * smooth(down);
      p.hips[1] = 40 * smooth(down);
      break;
    }
    case MotionFamily::GetUp:
      p.pitch[kBoneHips] = rad(85) * (1 - smooth(t));
      p.hips[1] = 40 * (1 - smooth(t));
      break;
  }
  return p;
}

std::vector<BonePose> bone_poses(const PoseAngles& a) {
  std::vector<BonePose> out(kHumanoidBones);
  for (int b = 0; b < kHumanoidBones; ++b) {
    BonePose& bp = out[static_cast<std::size_t>(b)];
    bp.rotation = multiply(axis_rotation(1, a.yaw[b]), multiply(axis_rotation(2, a.roll[b]), axis_rotation(0, a.pitch[b])));
    float at[3];
    humanoid_bone_position(b, at);
    float parent[3] = {0, 0, 0};
    if (kParentOf[b] >= 0) humanoid_bone_position(kParentOf[b], parent);
    for (int c = 0; c < 3; ++c) bp.position[static_cast<std::size_t>(c)] = at[c] - parent[c];
  }
  for (int c = 0; c < 3; ++c) out[0].position[static_cast<std::size_t>(c)] += a.hips[c];
  return out;
}

// Key times: evenly spread over the motion, and the key frame exactly with
// a key two frames to each side, so the swing through it keeps its shape.
std::vector<float> key_frames(const MotionCatalogueRow& row) {
  const int len = std::max<int>(row.length, 2);
  if (row.family == MotionFamily::StretcherBearer || row.family == MotionFamily::InjuredOnStretcher) {
    // Close keys: the path's corners (the arrival, the lift's end) fall on them.
    constexpr int kBearerKeyFrames = 10;
    std::vector<float> frames;
    for (int f = 0; f < len; f += kBearerKeyFrames) frames.push_back(static_cast<float>(f));
    frames.push_back(static_cast<float>(len));
    return frames;
  }
  const int step = std::max(2, (len + kMaxKeys - 2) / (kMaxKeys - 1));
  std::vector<float> frames;
  for (int f = 0; f < len; f += step) frames.push_back(static_cast<float>(f));
  frames.push_back(static_cast<float>(len));
  const float key = 2.0f * row.key_half;
  if (key > 0 && key < len) {
    for (float f : {key - 2, key, key + 2})
      if (f > 0 && f < len && std::find(frames.begin(), frames.end(), f) == frames.end()) frames.push_back(f);
    std::sort(frames.begin(), frames.end());
  }
  return frames;
}

std::vector<std::uint8_t> record_bytes(const MotionCatalogueRow& row) {
  std::vector<std::uint8_t> r(kMotionRecordSize, 0);
  r[motion_field::kFlags] = static_cast<std::uint8_t>((row.loops ? kMotionLoops : 0) | ((row.contact_part & 0x1f) << 1));
  r[motion_field::kWindowStartHalf] = row.window_start_half;
  r[motion_field::kWindowEndHalf] = row.window_end_half;
  r[motion_field::kBreakFrameHalf] = row.break_half;
  plat::store_u16_le(r.data() + motion_field::kFollowPosition, row.follow_position);
  plat::store_u16_le(r.data() + motion_field::kFollowMotion, row.follow);
  plat::store_u16_le(r.data() + motion_field::kKeyFrameHalf, row.key_half);
  plat::store_u16_le(r.data() + motion_field::kTravelSpeed, row.speed);
  r[motion_field::kActionClass] = row.action_class;
  plat::store_u16_le(r.data() + motion_field::kClipOffset, kMotionRecordSize);  // the clip follows the record
  return r;
}

}  // namespace

const char* motion_family_name(MotionFamily family) {
  static const char* const kNames[] = {
      "stand", "walk", "jog", "run", "sprint", "running turn", "turn", "stop", "dribble touch", "pass", "shot",
      "cross", "volley", "header", "trap", "tackle", "slide", "keeper catch", "dive", "punch", "kick-out",
      "throw-in", "fall", "get-up", "celebration", "referee signal", "scene action", "set-piece walk",
      "stretcher bearer", "injured on stretcher"};
  return kNames[static_cast<int>(family)];
}

std::vector<std::uint8_t> write_motion_clip(const MotionCatalogueRow& row) {
  PackedClipSpec spec;
  spec.mode = 2;
  spec.packed = true;
  spec.loop = row.loops != 0;
  spec.duration = static_cast<float>(row.length) / kFramesPerSecond;
  spec.roots.assign(kHumanoidBones, false);
  spec.roots[0] = true;
  // Entry i ends span i at its time and holds the pose that starts it: the
  // pose of key time k sits in the entry that ends the span after it.
  const std::vector<float> frames = key_frames(row);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const float ends = i == 0 ? 0.0f : frames[i];
    spec.entries.push_back({ends / kFramesPerSecond, bone_poses(pose_at(row, frames[i == 0 ? 0 : i - 1]))});
  }
  spec.entries.push_back({frames.back() / kFramesPerSecond, bone_poses(pose_at(row, frames.back()))});
  return write_packed_clip(spec);
}

std::vector<std::uint8_t> motion_travel_steps(const MotionCatalogueRow& row) {
  const int pairs = row.length / 2 + 1;
  const int key_pair = row.key_half;
  std::vector<std::uint8_t> out;
  for (int p = 0; p < pairs; ++p) {
    const float t = static_cast<float>(p) / static_cast<float>(std::max(pairs - 1, 1));
    int direction = 0, fraction = 0;
    switch (row.travel) {
      case TravelPattern::None: break;
      case TravelPattern::Steady: fraction = 255; break;
      case TravelPattern::Curve: direction = static_cast<int>(16 * t); fraction = 255; break;
      case TravelPattern::Turn: direction = static_cast<int>(64 * t); fraction = 64; break;
      case TravelPattern::RampDown: fraction = static_cast<int>(255 * (1 - t)); break;
      case TravelPattern::Kick: fraction = p <= key_pair ? 200 : std::max(40, 200 - 40 * (p - key_pair)); break;
      case TravelPattern::Dive: direction = 64; fraction = p <= key_pair ? 255 : 60; break;
      case TravelPattern::RampUp: fraction = static_cast<int>(96 + 159 * t); break;
      case TravelPattern::Pivot: fraction = 96; break;
      case TravelPattern::AsideEighth: direction = 224; fraction = 255; break;
      case TravelPattern::AsideQuarter: direction = 192; fraction = 255; break;
      case TravelPattern::AsideThreeEighths: direction = 160; fraction = 255; break;
      case TravelPattern::Backward: direction = 128; fraction = 255; break;
      case TravelPattern::ReverseTurn: direction = 128 + static_cast<int>(128 * t); fraction = 96; break;
      case TravelPattern::LoopThenStop: {
        const int end = 2 * row.window_end_half, frame = 2 * p;
        fraction = frame <= end ? 255 : 255 * (row.length - frame) / std::max(row.length - end, 1);
        break;
      }
    }
    if (row.left && direction) direction = 256 - direction;
    out.push_back(static_cast<std::uint8_t>(direction & 0xff));
    out.push_back(static_cast<std::uint8_t>(fraction));
  }
  return out;
}

std::vector<std::uint8_t> write_motion_bank(std::span<const MotionCatalogueRow> rows) {
  return write_motion_bank(rows, [](const MotionCatalogueRow& row) { return motion_travel_steps(row); });
}

std::vector<std::uint8_t> write_motion_bank(std::span<const MotionCatalogueRow> rows, const TravelStepsFn& steps_of) {
  // Entry 0: a 32-byte header, then a relocatable block whose table holds
  // one record per motion, each record followed by its clip.
  RelocatableBlockWriter records(static_cast<int>(rows.size()));
  for (std::size_t j = 0; j < rows.size(); ++j) {
    std::vector<std::uint8_t> bytes = record_bytes(rows[j]);
    const std::vector<std::uint8_t> clip = write_motion_clip(rows[j]);
    bytes.insert(bytes.end(), clip.begin(), clip.end());
    records.set_entry(static_cast<int>(j), records.add_data(bytes.data(), bytes.size(), 16));
  }
  std::vector<std::uint8_t> entry0(32, 0);
  const std::vector<std::uint8_t> nested = records.finish();
  entry0.insert(entry0.end(), nested.begin(), nested.end());
  // Entry 1: one offset per motion from the array's start to its steps.
  std::vector<std::uint8_t> entry1(4 * rows.size(), 0);
  for (std::size_t j = 0; j < rows.size(); ++j) {
    plat::store_u32_le(entry1.data() + 4 * j, static_cast<std::uint32_t>(entry1.size()));
    const std::vector<std::uint8_t> steps = steps_of(rows[j]);
    entry1.insert(entry1.end(), steps.begin(), steps.end());
  }
  RelocatableBlockWriter bank(2);
  bank.set_entry(0, bank.add_data(entry0.data(), entry0.size(), 16));
  bank.set_entry(1, bank.add_data(entry1.data(), entry1.size(), 16));
  return write_packed_block(bank.finish(), 0);  // stored: the loader strips the header in place
}

std::vector<std::uint8_t> write_catalogue_bank(int first, int count) {
  return write_motion_bank(motion_catalogue().subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

std::vector<std::uint8_t> write_base_motion_bank(int bank) {
  // The first id of each base bank, and of the composite ids after them.
  static constexpr int kFirst[] = {0, 541, 1007, 1208, kFirstCompositeMotion};
  if (bank < 0 || bank > 3) return {};
  return write_catalogue_bank(kFirst[bank], kFirst[bank + 1] - kFirst[bank]);
}

std::vector<std::uint8_t> demo_motion_bank_0(const DemoContext&) { return write_base_motion_bank(0); }
std::vector<std::uint8_t> demo_motion_bank_1(const DemoContext&) { return write_base_motion_bank(1); }
std::vector<std::uint8_t> demo_motion_bank_2(const DemoContext&) { return write_base_motion_bank(2); }
std::vector<std::uint8_t> demo_motion_bank_3(const DemoContext&) { return write_base_motion_bank(3); }
std::vector<std::uint8_t> demo_scene_motion_bank(const DemoContext&) { return write_catalogue_bank(1506, 48); }
std::vector<std::uint8_t> demo_scene_set_bank(const DemoContext&) {
  return write_catalogue_bank(kFirstCompositeMotion, kSceneSetMotions);
}

std::span<const SceneMotionLength> walk_out_motion_lengths() {
  // The lead walk loops at frame 64, the line walks run four seconds (1437
  // loops 154..200 when it is not held), 1442 loops at 93, 1448 at 85 and
  // the officials' walk 1450 at 63.
  static constexpr SceneMotionLength kLengths[] = {
      {1434, 96}, {1435, 96}, {1436, 240}, {1437, 240}, {1438, 240}, {1459, 240},
      {1442, 120}, {1448, 100}, {1450, 80},
  };
  return kLengths;
}

std::vector<std::uint8_t> demo_walk_out_motion_bank(const DemoContext&) {
  const auto all = motion_catalogue().subspan(static_cast<std::size_t>(kFirstCompositeMotion), kSceneSetMotions);
  std::vector<MotionCatalogueRow> rows(all.begin(), all.end());
  for (MotionCatalogueRow& row : rows) {
    for (const SceneMotionLength& l : walk_out_motion_lengths())
      if (l.motion == row.id) row.length = l.length;
    // The lines stand: 1446 and its variations do not travel.
    if (row.id >= 1446 && row.id <= 1458 && row.id != 1450) {
      row.travel = TravelPattern::None;
      row.speed = 0;
    }
  }
  return write_motion_bank(rows);
}

float team_rows_place(int file, MotionId motion) {
  // Along the row, side 0 unmirrored (+x): the front five 224 apart, the
  // back six between them. File 65698 plays 1443 and 1444 twice, the second
  // time mirrored, on the other end of the back row.
  constexpr float kStep = 224.0f;
  switch (motion) {
    case 1434: return 0.0f;
    case 1435: return -2.0f * kStep;
    case 1436: return -kStep;
    case 1437: return 2.0f * kStep;
    case 1438: return kStep;
    default: break;
  }
  if (file == 65698) {
    switch (motion) {
      case 1441: return -0.5f * kStep;
      case 1442: return 0.5f * kStep;
      case 1443: return -2.5f * kStep;
      case 1444: return -1.5f * kStep;
      default: return 0.0f;
    }
  }
  if (file == 65699 && motion >= 1439 && motion <= 1444) return (static_cast<float>(motion - 1439) - 2.5f) * kStep;
  return 0.0f;
}

std::vector<std::uint8_t> team_rows_travel_steps(int file, const MotionCatalogueRow& row) {
  std::vector<std::uint8_t> steps(2 * (row.length / 2 + 1), 0);
  if (row.id < 1434 || row.id > 1444) return steps;
  const float place = team_rows_place(file, row.id);
  // The front five (1434..1438) start on the row behind the back six, as
  // seen from the main stand the rows face: they step forward past the
  // back row as they spread out.
  const float ahead = row.id <= 1438 ? kTeamRowsFrontStep : 0.0f;
  if (place == 0.0f && ahead == 0.0f) return steps;
  // Facing 0xC000 the figure walks straight ahead on heading byte 0, +x a
  // quarter turn to his left (64), -x to his right (192). A motion frame at
  // fraction s covers reference x s / 256 / (256 x rate) units at either
  // rate: the scene's doubled speeds and rates cancel.
  const float turns = std::atan2(place, ahead) / (2.0f * kPi);
  const std::uint8_t heading = static_cast<std::uint8_t>(static_cast<int>(std::lround(turns * 256.0f)) & 255);
  const float per_frame_at_full = static_cast<float>(kTeamRowsSpeedReference) / (256.0f * kTeamRowsRate);
  const float fraction = std::hypot(place, ahead) * 256.0f / (per_frame_at_full * static_cast<float>(kTeamRowsWalkFrames));
  for (int pair = 0; pair < kTeamRowsWalkFrames / 2; ++pair) {
    steps[static_cast<std::size_t>(2 * pair)] = heading;
    steps[static_cast<std::size_t>(2 * pair + 1)] = static_cast<std::uint8_t>(std::lround(std::min(fraction, 255.0f)));
  }
  return steps;
}

std::vector<std::uint8_t> write_team_rows_bank(int file) {
  const auto all = motion_catalogue().subspan(static_cast<std::size_t>(kFirstCompositeMotion), kSceneSetMotions);
  std::vector<MotionCatalogueRow> rows(all.begin(), all.end());
  for (MotionCatalogueRow& row : rows) {
    if (row.id < 1434 || row.id > 1444) continue;
    // Each pose lasts the whole scene at the rows' slow rate, so the walk
    // into place is not played again.
    row.family = MotionFamily::Stand;
    row.length = kTeamRowsMotionLength;
    row.loops = 0;
    row.travel = TravelPattern::None;
    row.speed = 0;
  }
  return write_motion_bank(rows, [file](const MotionCatalogueRow& row) { return team_rows_travel_steps(file, row); });
}

std::vector<std::uint8_t> demo_team_rows_bank_a(const DemoContext&) { return write_team_rows_bank(65698); }
std::vector<std::uint8_t> demo_team_rows_bank_b(const DemoContext&) { return write_team_rows_bank(65699); }

namespace {

// The set-piece kick packs: the corner's (84, 85), the free kick's (87 to
// 96) and the goal kick's (97, 98). Their run-up kinds are runs that end in
// the strike; everything else in a pack is the restart walk.
bool set_piece_kick_pack(int position) {
  return position == 84 || position == 85 || (position >= 87 && position <= 98);
}

// A run-up: a run onto the ball that strikes it on the key frame (twice the
// key half) and stands after it. Kinds 20, 23, 25 and 28 plant the standing
// foot from their window's start to the strike (they move before it only);
// kind 21 is the long driven approach that the strike motion takes over at
// frame 140; kind 19 bends the run until it ends, kind 18 strikes out of it.
struct RunUpShape {
  int kind;
  std::uint16_t length;
  std::uint8_t window_start_half;
  std::uint16_t key_half;
};
constexpr RunUpShape kRunUps[] = {
    {0, 48, 0, 8},    {1, 60, 0, 20},   {2, 48, 0, 14},   {3, 48, 0, 14},  {6, 60, 0, 20},   {7, 60, 0, 20},
    {8, 60, 0, 20},   {17, 60, 0, 20},  {18, 48, 0, 12},  {19, 40, 0, 0},  {20, 60, 14, 20}, {21, 160, 0, 76},
    {22, 60, 0, 20},  {23, 60, 14, 20}, {24, 60, 0, 20},  {25, 60, 14, 20}, {28, 60, 14, 20}, {30, 40, 0, 12},
    {31, 40, 0, 12},  {34, 60, 0, 20},
};

// The throw-in pack: the taker holds the ball over his head (kinds 71 and
// 72, 72 playing to its end; 69 and 75 the same hold) and turns with it
// (76), standing; the throws (70, 73, 74) release it on their key frame and
// stand after it.
constexpr int kThrowInPack = 105;
constexpr std::uint16_t kThrowFrames = 36, kThrowReleaseHalf = 6, kHoldFrames = 48, kTurnFrames = 24;

void shape_throw_in_row(MotionCatalogueRow& row, int kind) {
  const bool throw_motion = kind == 70 || kind == 73 || kind == 74;
  row.family = MotionFamily::ThrowIn;
  row.travel = TravelPattern::None;
  row.speed = 0;
  row.window_start_half = row.window_end_half = row.break_half = 0;
  row.follow_position = 0;
  row.loops = 0;
  row.length = throw_motion ? kThrowFrames : (kind == 76 ? kTurnFrames : kHoldFrames);
  row.key_half = throw_motion ? kThrowReleaseHalf : 0;
  row.follow = throw_motion ? kStandingMotion : row.id;
  row.note = throw_motion ? "throw-in throw, the ball released on the key frame" : "throw-in taker holding the ball over his head";
}

}  // namespace

std::vector<MotionCatalogueRow> motion_pack_rows(int position) {
  if (position < kFirstPackKey || position > kLastPackKey) return {};
  const auto kinds = motion_pack_kinds(position - kFirstPackKey);
  std::vector<MotionCatalogueRow> rows;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    MotionCatalogueRow row = motion_catalogue()[static_cast<std::size_t>(kFirstPackMotion) + k];
    if (set_piece_kick_pack(position)) {
      for (const RunUpShape& r : kRunUps) {
        if (r.kind != kinds[k]) continue;
        row.family = MotionFamily::Shot;
        row.length = r.length;
        row.window_start_half = r.window_start_half;
        row.window_end_half = 0;
        row.break_half = 0;
        row.follow = kStandingMotion;
        row.follow_position = 0;
        row.key_half = r.key_half;
        row.travel = TravelPattern::Kick;
        row.loops = 0;
        row.note = "run-up of a set-piece kick, striking the ball on its key frame";
      }
    }
    if (position == kThrowInPack) shape_throw_in_row(row, kinds[k]);
    if (kinds[k] == kNearPostWalkInKind) {
      row.length = kNearPostWalkInFrames;
      row.window_start_half = 0;
      row.window_end_half = kNearPostStrideEndHalf;
      row.travel = TravelPattern::None;
      row.speed = 0;
      row.follow = kNearPostStandMotion;
      row.loops = 0;
    }
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::uint8_t> write_motion_set_file(int position) {
  if (position >= kFirstPackKey && position <= kLastPackKey) return write_motion_bank(motion_pack_rows(position));
  // A scene set: composite k plays the base motion it stands for.
  const std::span<const std::uint16_t> bases = motion_variant_list(position);
  if (bases.empty()) return write_catalogue_bank(kFirstCompositeMotion, kSceneSetMotions);
  std::vector<MotionCatalogueRow> rows;
  for (std::size_t k = 0; k < bases.size(); ++k) {
    const bool victim_fall = foul_scene_victim_fall(position, bases[k]);
    MotionCatalogueRow row = motion_catalogue()[victim_fall ? kVictimFallMotion : bases[k]];
    row.id = static_cast<std::uint16_t>(kFirstCompositeMotion + k);
    if (victim_fall) {
      // He goes down where he stands.
      row.follow = kGetUpAfterFallMotion;
      row.travel = TravelPattern::None;
      row.speed = 0;
    }
    if (position >= kFirstFoulSceneKey && position <= kLastFoulSceneKey && foul_scene_motion_length(bases[k]) > row.length)
      row.length = foul_scene_motion_length(bases[k]);
    if (scene_motions_on_the_spot(position)) {
      row.family = MotionFamily::SceneAction;
      row.travel = TravelPattern::None;
      row.speed = 0;
    }
    if (stretcher_bearer_motion(position, row.id) || injured_on_stretcher_motion(position, row.id)) {
      row.family = stretcher_bearer_motion(position, row.id) ? MotionFamily::StretcherBearer : MotionFamily::InjuredOnStretcher;
      row.length = kBearerMotionFrames;
      row.loops = 0;
      row.travel = TravelPattern::None;
      row.speed = 0;
      row.follow = row.id;
      row.key_half = 0;
    }
    // A celebration scene motion plays once to its end, which hands the figure on.
    if (const std::uint16_t scene_length = celebration_scene_motion_length(position, row.id); scene_length != 0) {
      row.length = std::max(row.length, scene_length);
      row.loops = 0;
    }
    row.length = std::max(row.length, flag_scene_motion_length(position, k));
    // A restart cut-scene motion plays once to its end, which moves its
    // actor on.
    if (const std::uint16_t scene_length = restart_scene_motion_length(position, k); scene_length != 0) {
      row.length = std::max(row.length, scene_length);
      row.loops = 0;
    }
    // A follow-up inside the set (the motion itself for a loop) plays the
    // set's own composite.
    for (std::size_t j = 0; j < bases.size(); ++j)
      if (bases[j] == row.follow) row.follow = static_cast<std::uint16_t>(kFirstCompositeMotion + j);
    rows.push_back(row);
  }
  return write_motion_bank(rows);
}

}  // namespace writers
