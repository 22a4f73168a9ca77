// Skeleton post-processing and bone queries: work on the posed skeletons of
// the figures after the animation players have run.
//
// Foot placement keeps a foot from sinking below the ground plane (y = -4.8
// in render units, heights negative upward) by turning the lower leg about
// the knee in the leg's plane until the foot stands on the plane at shin
// length; it changes only the posed copies of the frame. Replay poses choose
// the two recorded records around the replay's current sub-frame. Bone
// queries leave their answer, in game units, in the shared BoneWorldPosition
// record, which the caller reads right after the call.
#pragma once

#include <cstdint>

#include "platform/d3dx8.h"

struct AnimPlayer;
struct CharacterModel;
struct MatchPlayer;
struct ModelInstance;
struct MotionRecord;
struct NodeSet;

// A point in game units (x, height negative upward, z).
struct BoneWorldPosition {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  bool operator==(const BoneWorldPosition&) const = default;
};

// Foot placement switches. Reset: foot_adjust_reset (every match frame).
struct FootAdjustFlags {
  std::uint32_t adjust_feet = 0;
  std::uint32_t turn_foot = 0;
};
extern FootAdjustFlags g_foot_adjust;

inline constexpr float kGroundLevel = -4.8f;
inline constexpr int kBoneScaleCount = 19;  // bone scale vectors of a character model

void foot_adjust_reset();
// Both feet of every active figure whose model is not culled, when the
// adjust-feet flag is set.
void foot_adjust_all();
// One foot of a figure, on the posed copy of its model's current part.
void foot_adjust(MatchPlayer* player, int side);
// The placement on one part's posed node matrices (count nodes): side 0 the
// bones 2, 4, 12 (upper leg, lower leg, foot), side 1 the bones 3, 5, 13.
void foot_adjust_part(plat::D3DXMATRIX* nodes, int count, int side);

// Root bones turned to a facing: identity x Ry(angle).
void rotate_roots_by_facing(AnimPlayer* player, std::uint16_t angle);
// Rotation about the vertical axis of a 16-bit angle: Ry(a x -2 pi / 65536).
plat::D3DXMATRIX* facing_rotation(plat::D3DXMATRIX* out, std::uint16_t angle);

// Row i of out := row i of in x v[i]; returns in.
const plat::D3DXMATRIX* matrix_scale_rows(const plat::D3DXMATRIX* in, const plat::D3DXVECTOR4* v,
                                          plat::D3DXMATRIX* out);
// Where a bone matrix of a figure standing at (x, y, z) game units turned by
// `facing` (the figure's facing + 0x4000, or 0x4000 while a replay is shown)
// is, in game units.
BoneWorldPosition bone_world_point(const plat::D3DXMATRIX& bone, std::uint16_t facing, float x, float y, float z);
// Where a point `offset` game units from a bone whose scaled node matrix is
// `bone` is, on an instance with world matrix `world`.
BoneWorldPosition bone_offset_point(const plat::D3DXMATRIX& bone, const plat::D3DXMATRIX& world,
                                    const float offset[3]);
// Where bone n of a figure is as drawn last, for the cameras and the replay
// (its pose is the replay's while one is shown): the drawn part's posed
// matrix n, or past the part's nodes node n of the drawn node set with the
// bone scale; the figure's own position when the model is not built or
// neither holds n.
BoneWorldPosition drawn_bone_world_position(MatchPlayer* player, int n);
// A figure's pose from two motions on two node sets of any owner: `now` takes the pose, `blend_from`
// is scratch for the motion blended from; false when the current motion has
// no playable clip (`now` keeps its pose).
bool pose_node_sets_from_motions(NodeSet& now, NodeSet& blend_from, const MotionRecord* current, float frame,
                                 bool mirror, const MotionRecord* previous, float previous_frame,
                                 bool previous_mirror, float progress);
// The part's node count as the bone queries count it: 13 and 8 nodes count
// as 12 and 7.
int bone_query_part_count(int nodes);

// Replay poses: one figure's recorded object record of a replay frame.
struct ReplayRecord {
  std::uint8_t weight = 0;  // out of 256
  std::uint8_t flags = 0;   // bits 0-1 starts a motion, bit 2 mirrored, bit 3 blended
  std::uint16_t motion = 0; // low 11 bits of the motion word
  std::int16_t facing = 0;
  float time = 0.0f;        // frames
};
inline bool replay_starts_motion(const ReplayRecord& r) { return (r.flags & 3) != 0; }

// Which two records a replay pose blends, and how far between them.
struct ReplayPick {
  int frame_class = 0;  // 2..5, or 0 for the plain case
  int x = 0, y = 0;     // -1 the previous record, 0 current, 1 next, 2 the one after
  float f = 0.0f;
};
// records: the record before p, p, c (the current frame), n, nn.
ReplayPick replay_frame_class(const ReplayRecord (&records)[5], int sub_frame);

// The replay ring of one figure as a list: frames in ring order from the
// oldest to the newest, whose previous and next links stop at the ends.
struct ReplayWindow {
  int oldest = 0;
  int newest = 0;
};
inline constexpr int kReplayFrames = 300;
inline constexpr int kReplayHistoryStrategy = 4;
int replay_prev(const ReplayWindow& window, int frame);
int replay_next(const ReplayWindow& window, int frame);

// The pose of one record in a player: the record's motion started at its
// time, mirrored when its flag says so, the roots turned to its facing.
void replay_record_pose(AnimPlayer* player, const ReplayRecord& record);
using ReplayPoseFn = void (*)(AnimPlayer* player, const ReplayRecord& record);
// The history blend used while a figure's motion is still blending in:
// the records blended in before frame n folded into A, then B the next
// record's pose, blended from A by its weight when it is itself a blend.
// `ring` holds the figure's record of each of the 300 frames.
//
// `strategy` selects how the history is folded (the game always uses 4):
// 0 a run of records of one motion and mirror counts once, 1 every record,
// 2 the walk back stops once the older records' share falls to 10 / 256 or
// less, 3 the oldest record's pose taken as many frames later as it lies
// back, 4 records that start no motion are skipped while the next starts
// none either. 0 to 3 blend the next record by its own weight.
void replay_history_blend(const ReplayRecord* ring, const ReplayWindow& window, int n, AnimPlayer* a, AnimPlayer* b,
                          ReplayPoseFn pose = replay_record_pose, int strategy = kReplayHistoryStrategy);

// The replay pose of one figure at the replay's current frame `current` and
// sub-frame (0-7): its two spare node sets pose the chosen records (or the
// history while the figure's motion is still blending in) and the current
// node set's player takes the blend. `ring` holds the figure's record of
// each of the 300 frames, as the replay recorder stores them.
void replay_pose(CharacterModel* model, float blend_progress, const ReplayRecord* ring, const ReplayWindow& window,
                 int current, int sub_frame, ReplayPoseFn pose = replay_record_pose);
