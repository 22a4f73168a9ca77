// Skeletal animation: bone nodes, the clip player and its pose operations.
//
// A skeleton is a linked list of BoneNodes in which parents precede their
// children. An AnimPlayer plays one AnimData clip on one node list. An update
// advances the time, finds the key-table entry whose span holds it, decodes
// the span's start and end keys into every node (rot_key_a/b, pos_key_a/b
// with span and elapsed times) and interpolates them into the local pose.
// World poses and matrices are built from the local pose on demand; the pose
// state bits in `flags` say which representation is current, and every
// operation first brings the representation it reads up to date and then
// marks what it wrote:
//
//   0x01 local pose valid     0x08 pose mirrored
//   0x02 world pose valid     0x40 mirror wanted (copied from mirror_wanted)
//   0x04 matrices valid       0x80 keys interpolated
//
// Key layout modes (flag bits 28-31): 0, 6 and 7 keep per-bone tracks, 1 to
// 5 whole packed poses per entry (see anim_decode_packed for which bones
// carry positions). A clip whose offsets or record indices fall outside its
// bytes is refused: the update reports nothing decoded and the pose is left
// as it was.
#pragma once

#include <cstdint>

#include "graphics/data/anim_data.h"
#include "platform/d3dx8.h"

struct MotionRecord;

inline constexpr std::uint8_t kPoseLocal = 0x01;
inline constexpr std::uint8_t kPoseWorld = 0x02;
inline constexpr std::uint8_t kPoseMatrices = 0x04;
inline constexpr std::uint8_t kPoseMirrored = 0x08;
inline constexpr std::uint8_t kPoseMirrorWanted = 0x40;
inline constexpr std::uint8_t kPoseInterpolated = 0x80;
inline constexpr std::uint8_t kBoneRoot = 0x80;

struct BoneNode {
  plat::D3DXMATRIX matrix{};  // world matrix: rotation rows, translation in row 3 with 1.0
  plat::D3DXVECTOR4 local_position{0, 0, 0, 1};
  plat::D3DXQUATERNION local_rotation{};
  plat::D3DXQUATERNION world_rotation{};
  plat::D3DXVECTOR4 world_position{0, 0, 0, 1};
  plat::D3DXQUATERNION rot_key_a{}, rot_key_b{};
  plat::D3DXVECTOR4 pos_key_a{0, 0, 0, 1}, pos_key_b{0, 0, 0, 1};
  float rot_span = 0.0f, rot_elapsed = 0.0f, pos_span = 0.0f, pos_elapsed = 0.0f;
  plat::D3DXQUATERNION saved_rotation{};
  plat::D3DXQUATERNION mirror_reference{};
  // Absolute rotation of the node in its part's default pose (node-set
  // preparation); the mirror partners' corrections are made from it.
  plat::D3DXQUATERNION rest_rotation{};
  std::uint8_t self_mirrored = 0;
  std::uint8_t mirror_done = 0;
  std::uint8_t root = 0;
  BoneNode* next = nullptr;
  BoneNode* parent = nullptr;
  BoneNode* mirror_partner = nullptr;
};

struct AnimPlayer {
  BoneNode* nodes = nullptr;
  AnimData clip;  // no bytes: no clip
  float time = 0.0f;
  float speed = 0.0f;
  float duration = 0.0f;
  float chain_start = 0.0f;
  std::uint8_t started = 0;
  std::uint8_t flags = 0;
  std::uint8_t chained = 0;
  std::uint8_t mirror_wanted = 0;
};

// Set-up.
void anim_player_init(AnimPlayer* player);
void anim_player_bind_nodes(AnimPlayer* player, BoneNode* first);
// Refuses (returns false, player unchanged) a clip that is not a skeletal
// clip with a readable key table; a null clip clears the player's clip.
bool anim_player_set_clip(AnimPlayer* player, const AnimData& clip, float time);
// The clip at the motion record's 16-bit offset (byte 20) from the record,
// started `frames` animation frames in. The record must lie in the arena.
bool anim_player_start(AnimPlayer* player, const MotionRecord* record, float frames);
// The clip of a motion record, bounded by the end of the memory that holds
// it; no bytes when the record lies outside the arena or is not a clip.
AnimData motion_record_clip(const MotionRecord* record);

// Playing.
int anim_player_update(AnimPlayer* player, int loop);
// False when the clip's data for the span is out of its bytes (refused).
bool anim_lookup_keys(AnimPlayer* player, const AnimData& clip, float time);
bool anim_decode_tracks(AnimPlayer* player, const AnimData& clip, std::uint32_t entry, float t);
bool anim_decode_packed(AnimPlayer* player, const AnimData& clip, std::uint32_t entry, float t);
void anim_interpolate_keys(AnimPlayer* player);
// Whether a packed pose (modes 1-5) stores the position of a bone in span
// `entry`: mode 1 every bone, 2 root bones, 3 every bone in span 0 only, 4
// root bones and every bone in span 0, 5 none.
bool anim_pose_has_position(int mode, bool root, std::uint32_t entry);
// Position mode byte of a key layout mode (1: positions interpolated).
int anim_position_mode(int mode);

// Representations.
void anim_evaluate_pose(AnimPlayer* player);
void anim_ensure_local(AnimPlayer* player);
void anim_ensure_world(AnimPlayer* player);
void anim_build_world(AnimPlayer* player);
void anim_build_matrices(AnimPlayer* player);

// Combining.
void anim_copy_pose(AnimPlayer* dst, AnimPlayer* src, const std::uint8_t* mask);
void anim_blend_poses(AnimPlayer* out, AnimPlayer* a, AnimPlayer* b, float w);
void anim_transform_roots(AnimPlayer* player, const plat::D3DXMATRIX* m);
void anim_mirror_pose(AnimPlayer* player);
void anim_sync_mirror(AnimPlayer* player);

// Conjugate of a quaternion (the inverse of a unit rotation).
inline plat::D3DXQUATERNION quat_conjugate(const plat::D3DXQUATERNION& q) { return {-q.x, -q.y, -q.z, q.w}; }

// Matrix of a rotation quaternion and a translation (w 1.0).
plat::D3DXMATRIX* matrix_from_pose(plat::D3DXMATRIX* out, const plat::D3DXQUATERNION* q,
                                   const plat::D3DXVECTOR4* position);
