/*
 * Turns a clip's key data into bone poses and converts those poses between local, world and matrix
 * form. anim_player_update moves the time, has anim_lookup_keys store the two surrounding keys in
 * the nodes, and lets anim_interpolate_keys write the local pose, which anim_evaluate_pose carries
 * on to matrices. The nodes hold keys and results alike, and the player's flags record which
 * results can be read. Passes from local to world run once along the list, so they depend on
 * parents coming first. Blending, copying and root transforms work on local poses, mirroring on
 * world poses.
 */
#include "graphics/data/skeletal_anim.h"

#include <cmath>

#include "graphics/data/mesh_math.h"
#include "match/motion/motion_table.h"
#include "platform/byte_order.h"
#include "core/memory_area.h"
#include "core/game_time.h"

using plat::D3DXMATRIX;
using plat::D3DXQUATERNION;
using plat::D3DXVECTOR3;
using plat::D3DXVECTOR4;

namespace {

constexpr std::uint32_t kSkeletonEntrySize = 8;  // {f32 time, u32 data offset}
constexpr std::uint32_t kMotionClipOffset = 20;  // u16 in the motion record

// Record sizes of the per-bone tracks (after the track's leading u32).
constexpr std::uint32_t kTrackRotPlain = 20, kTrackRotPacked = 10;
// A packed position record is a 2-byte time and three halves, 8 bytes. A packed root keeps full
// floats, 2 + 12 = 14, and a plain record takes 4 + 12 = 16.
constexpr std::uint32_t kTrackPosPlain = 16, kTrackPosPacked = 8, kTrackRootPosPacked = 14;

D3DXVECTOR3 xyz(const D3DXVECTOR4& v) { return {v.x, v.y, v.z}; }

// Consumes 8 bytes when packed and 16 otherwise. The range is not checked here; both decoders
// verify it before they call.
D3DXQUATERNION read_quat(const AnimData& c, std::uint32_t at, bool packed) {
  if (packed)
    return {decode_quat16(c.u16(at)), decode_quat16(c.u16(at + 2)), decode_quat16(c.u16(at + 4)),
            decode_quat16(c.u16(at + 6))};
  return {c.f32(at), c.f32(at + 4), c.f32(at + 8), c.f32(at + 12)};
}

D3DXVECTOR4 read_vec3_f32(const AnimData& c, std::uint32_t at) {
  return {c.f32(at), c.f32(at + 4), c.f32(at + 8), 1.0f};
}

D3DXVECTOR4 read_vec3_half(const AnimData& c, std::uint32_t at) {
  return {decode_half(c.u16(at)), decode_half(c.u16(at + 2)), decode_half(c.u16(at + 4)), 1.0f};
}

// The parent link decides, not the `root` byte, so a list may hold several roots and each gets the
// root treatment.
bool is_root(const BoneNode* n) { return n->parent == nullptr; }

// World pose of one node from its local pose and its parent's world pose.
void world_from_local(BoneNode* n) {
  if (is_root(n)) {
    n->world_rotation = n->local_rotation;
    n->world_position = n->local_position;
    return;
  }
  const BoneNode* p = n->parent;
  // The bone's own turn comes first, then the parent's. The parent's world pose must already be
  // final, or the child would be placed on the result of an earlier build.
  plat::D3DXQuaternionMultiply(&n->world_rotation, &n->local_rotation, &p->world_rotation);
  D3DXVECTOR3 local = xyz(n->local_position), turned;
  quat_rotate_vector(&turned, &p->world_rotation, &local);
  n->world_position = D3DXVECTOR4{turned.x + p->world_position.x, turned.y + p->world_position.y,
                                  turned.z + p->world_position.z, 1.0f};
}

// Local pose of one node from its world pose and its parent's.
void local_from_world(BoneNode* n) {
  if (is_root(n)) {
    n->local_rotation = n->world_rotation;
    n->local_position = n->world_position;
    return;
  }
  const BoneNode* p = n->parent;
  // Inverse of world_from_local: the conjugate takes the parent's turn off the rotation and off
  // the offset between the two world positions. This holds only while the parent's rotation has
  // unit length.
  const D3DXQUATERNION inv = quat_conjugate(p->world_rotation);
  plat::D3DXQuaternionMultiply(&n->local_rotation, &n->world_rotation, &inv);
  D3DXVECTOR3 d{n->world_position.x - p->world_position.x, n->world_position.y - p->world_position.y,
                n->world_position.z - p->world_position.z};
  D3DXVECTOR3 r;
  quat_rotate_vector(&r, &inv, &d);
  n->local_position = D3DXVECTOR4{r.x, r.y, r.z, 1.0f};
}

void build_world_poses(AnimPlayer* player) {
  for (BoneNode* n = player->nodes; n; n = n->next) world_from_local(n);
  player->flags |= kPoseWorld;
}

// Spherical interpolation with the short-arc choice the clips are made for.
D3DXQUATERNION interpolate_rotation(const BoneNode* n) {
  const D3DXQUATERNION& a = n->rot_key_a;
  const D3DXQUATERNION& b = n->rot_key_b;
  // A missing span, or a time exactly on the first key, returns that key untouched and keeps the
  // later division by rot_span away from zero.
  if (n->rot_span <= 0.0f || n->rot_elapsed == 0.0f) return a;
  float c = plat::D3DXQuaternionDot(&a, &b);
  float sign = 1.0f;
  // q and -q are the same rotation. A negative dot product means the stored pair would be joined
  // the long way round, so b is negated and c becomes positive.
  if (c < 0.0f) {
    c = -c;
    sign = -1.0f;
  }
  if (n->rot_elapsed >= n->rot_span) return {b.x * sign, b.y * sign, b.z * sign, b.w * sign};
  const float t = n->rot_elapsed / n->rot_span;
  float wa, wb;
  // sin((1 - t) * theta) / s equals cos(t * theta) - c * wb, so wa needs no second sine; the
  // square root gives that cosine with the right sign because theta is at most 90 degrees. For c =
  // 0 and t = 0.5, st is 0.7071 and s is 1, and both weights become 0.7071. Nearly equal keys, or
  // a c rounded above 1, take linear weights instead, as s would be close to zero or not a number.
  if (1.0f - c > 0.00001f) {
    const float s = std::sqrt(1.0f - c * c);
    const float theta = std::atan2(s, c);
    const float st = std::sin(t * theta);
    wb = st / s;
    wa = std::sqrt(1.0f - st * st) - c * wb;
  } else {
    wa = 1.0f - t;
    wb = t;
  }
  wb *= sign;
  return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

D3DXVECTOR4 lerp4(const D3DXVECTOR4& a, const D3DXVECTOR4& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

// Bytes of one packed pose of the node list in span `entry`.
std::uint64_t packed_pose_size(const BoneNode* nodes, int mode, bool packed, std::uint32_t entry) {
  std::uint64_t size = 0;
  for (const BoneNode* n = nodes; n; n = n->next) {
    size += packed ? 8 : 16;
    if (anim_pose_has_position(mode, is_root(n), entry)) size += (is_root(n) || !packed) ? 12 : 6;
  }
  return size;
}

}  // namespace

// The rotation call fills the whole matrix, so the translation has to be written after it.
D3DXMATRIX* matrix_from_pose(D3DXMATRIX* out, const D3DXQUATERNION* q, const D3DXVECTOR4* position) {
  plat::D3DXMatrixRotationQuaternion(out, q);
  out->m[3][0] = position->x;
  out->m[3][1] = position->y;
  out->m[3][2] = position->z;
  out->m[3][3] = 1.0f;
  return out;
}

// Both the size check and the decoder ask this function, which keeps their strides equal. In mode
// 4, for example, a child has a position for entry 0 and none for entry 1.
bool anim_pose_has_position(int mode, bool root, std::uint32_t entry) {
  switch (mode) {
    case 1: return true;
    case 2: return root;
    case 3: return entry == 0;
    case 4: return root || entry == 0;
    default: return false;
  }
}

// Modes 0, 1, 3 and 4 give 1 and the rest 0. The mask keeps the index inside the table whatever
// value comes in.
int anim_position_mode(int mode) {
  static constexpr std::uint8_t kByMode[8] = {1, 1, 0, 1, 1, 0, 0, 0};
  return kByMode[mode & 7];
}

// --- set-up ---

void anim_player_init(AnimPlayer* player) {
  *player = AnimPlayer{};
  // All other fields take their defaults: no nodes, no clip and no valid pose. A speed of 1
  // advances one animation frame per update.
  player->speed = 1.0f;
}

// Only the head pointer is stored. The nodes stay the caller's and must outlive the player's use
// of them.
void anim_player_bind_nodes(AnimPlayer* player, BoneNode* first) {
  player->nodes = first;
  for (BoneNode* n = first; n; n = n->next) n->root = n->parent ? 0 : kBoneRoot;
}

bool anim_player_set_clip(AnimPlayer* player, const AnimData& clip, float time) {
  if (clip) {
    AnimKeyTable table;
    if (!is_anim_data(clip) || anim_mode(clip) > 7 || !anim_key_table(clip, kSkeletonEntrySize, &table)) return false;
  }
  player->clip = clip;
  player->time = time;
  player->duration = clip ? anim_duration(clip) : 0.0f;
  // With started at 0 the next update shows `time` itself, not one step past it. The empty flags
  // keep results of the previous clip from counting as current.
  player->started = 0;
  player->chained = 0;
  player->flags = 0;
  return true;
}

AnimData motion_record_clip(const MotionRecord* record) {
  if (!record || !in_arena(record, sizeof(MotionRecord))) return {};
  // No length is read for the clip, so the view runs to the end of main memory, and the later
  // range checks use that as their limit. An offset that reaches the end yields an empty clip.
  const ArenaAddr at = arena_addr(record) + plat::load_u16_le(record->bytes + kMotionClipOffset);
  if (at >= main_memory_end()) return {};
  const std::uint32_t size = main_memory_end() - at;
  const auto* bytes = static_cast<const std::uint8_t*>(arena_ptr(at, size));
  if (!bytes) return {};
  return AnimData{bytes, size};
}

bool anim_player_start(AnimPlayer* player, const MotionRecord* record, float frames) {
  const AnimData clip = motion_record_clip(record);
  // An empty clip is turned away here because anim_player_set_clip would accept it as a request to
  // clear the player.
  if (!clip) return false;
  return anim_player_set_clip(player, clip, frames_to_seconds(frames));
}

// --- playing ---

int anim_player_update(AnimPlayer* player, int loop) {
  if (!player->clip) {
    // Without a clip, the local pose in the nodes is the source. The mask 0xc1 keeps the local,
    // wanted and interpolated bits and drops world, matrices and mirrored, so those are derived
    // again.
    player->flags = static_cast<std::uint8_t>((player->flags & 0xc1) | kPoseLocal);
    player->flags = static_cast<std::uint8_t>((player->flags & ~kPoseMirrorWanted) |
                                              (player->mirror_wanted ? kPoseMirrorWanted : 0));
    return 0;
  }
  int result = 0;
  if (player->started == 0)
    player->started = 1;
  else
    player->time += frames_to_seconds(player->speed);

  if (player->time >= player->duration) {
    // The time past the old end carries over into the clip: with an old duration of 0.5, a time of
    // 0.52 and a chain_start of 0.1, play goes on at 0.12. The duration is read again first, since
    // the wrap must use the clip's own length.
    if (player->chained) {
      result = 1;
      const float old_duration = player->duration;
      player->duration = anim_duration(player->clip);
      player->time = std::fmod(player->time - old_duration + player->chain_start, player->duration);
      player->chained = 0;
    } else if (loop) {
      player->time = std::fmod(player->time, player->duration);
    } else {
      player->time = player->duration;
      result = 1;
    }
  } else if (player->time < 0.0f) {
    // fmod keeps the sign of its first argument, so a loop played backwards needs the duration
    // added: with a duration of 2.0, -0.1 becomes 1.9.
    player->time = loop ? std::fmod(player->time, player->duration) + player->duration : 0.0f;
  }

  // While chained, the keys already in the nodes stay in use and the time itself is their elapsed
  // time. The clip is not looked up until the chain has ended.
  if (player->chained) {
    for (BoneNode* n = player->nodes; n; n = n->next) n->rot_elapsed = n->pos_elapsed = player->time;
  } else {
    // Clearing the interpolated bit lets anim_interpolate_keys work on the new keys; the decoders
    // set it again for clips that carry the matching flag. The old value is saved because a failed
    // lookup has to restore it.
    const std::uint8_t before = player->flags;
    player->flags &= 0x3f;
    if (!anim_lookup_keys(player, player->clip, player->time)) {
      // A refused clip: nothing was decoded, the pose stays as it was.
      player->flags = before;
      return result;
    }
  }
  anim_interpolate_keys(player);
  player->flags = static_cast<std::uint8_t>((player->flags & ~kPoseMirrorWanted) |
                                            (player->mirror_wanted ? kPoseMirrorWanted : 0));
  return result;
}

bool anim_lookup_keys(AnimPlayer* player, const AnimData& clip, float time) {
  AnimKeyTable table;
  if (!is_anim_data(clip) || !anim_key_table(clip, kSkeletonEntrySize, &table)) return false;
  const float duration = anim_duration(clip);
  // The limits are applied to a copy, so a time outside the clip picks a span at its edge without
  // changing the player.
  float t = time;
  if (t > duration) t = duration;
  if (t < 0.0f) t = 0.0f;
  const std::uint32_t entry = anim_find_span(clip, table, t);
  const int mode = anim_mode(clip);
  if (mode == 0 || mode == 6 || mode == 7) return anim_decode_tracks(player, clip, entry, t);
  if (mode >= 1 && mode <= 5) return anim_decode_packed(player, clip, entry, t);
  return false;
}

bool anim_decode_tracks(AnimPlayer* player, const AnimData& clip, std::uint32_t entry, float t) {
  if (anim_flags(clip) & kAnimFlagInterpolated) player->flags |= kPoseInterpolated;
  const bool packed = (anim_flags(clip) & kAnimFlagPacked) != 0;
  AnimKeyTable table;
  if (!anim_key_table(clip, kSkeletonEntrySize, &table)) return false;
  // The entry's data is a pair of bytes per bone in list order: the index of its rotation record,
  // then of its position record. The tracks are found through two tables of u32 offsets, indexed
  // by the same bone number.
  const std::uint32_t data = clip.u32(table.offset + entry * kSkeletonEntrySize + 4);
  const std::uint32_t rot_tables = clip.u32(anim_field::kRotationTracks);
  const std::uint32_t pos_tables = clip.u32(anim_field::kPositionTracks);
  const std::uint32_t rot_size = packed ? kTrackRotPacked : kTrackRotPlain;

  // Every read of the span is checked before any node is written.
  std::uint32_t bone = 0;
  for (const BoneNode* n = player->nodes; n; n = n->next, ++bone) {
    // These sums are 64-bit because the offsets come from the clip and could wrap in 32 bits,
    // slipping under clip.size. Two neighbouring records are read, hence k + 2: a packed rotation
    // with k = 3 uses bytes 34 to 54 of its track, and 4 + 5 * 10 = 54.
    const std::uint64_t index_at = static_cast<std::uint64_t>(data) + 2ull * bone;
    const std::uint64_t table_at = 4ull * bone;
    if (index_at + 2 > clip.size || rot_tables + table_at + 4 > clip.size || pos_tables + table_at + 4 > clip.size)
      return false;
    const std::uint32_t rot_track = clip.u32(rot_tables + static_cast<std::uint32_t>(table_at));
    const std::uint64_t k = clip.bytes[index_at];
    if (rot_track + 4ull + (k + 2) * rot_size > clip.size) return false;
    const std::uint32_t pos_track = clip.u32(pos_tables + static_cast<std::uint32_t>(table_at));
    if (pos_track != 0) {
      const std::uint64_t pos_size = !packed ? kTrackPosPlain : is_root(n) ? kTrackRootPosPacked : kTrackPosPacked;
      const std::uint64_t j = clip.bytes[index_at + 1];
      if (pos_track + 4ull + (j + 2) * pos_size > clip.size) return false;
    }
  }

  bone = 0;
  for (BoneNode* n = player->nodes; n; n = n->next, ++bone) {
    const std::uint32_t index_at = data + 2 * bone;
    const std::uint32_t rot_track = clip.u32(rot_tables + 4 * bone);
    const std::uint32_t k = clip.bytes[index_at];
    const std::uint32_t ra = rot_track + 4 + k * rot_size, rb = ra + rot_size;
    const float ta = packed ? decode_uf16(clip.u16(ra)) : clip.f32(ra);
    const float tb = packed ? decode_uf16(clip.u16(rb)) : clip.f32(rb);
    n->rot_key_a = read_quat(clip, ra + (packed ? 2 : 4), packed);
    n->rot_key_b = read_quat(clip, rb + (packed ? 2 : 4), packed);
    // Every bone has its own key times here, so spans and elapsed times can differ between bones
    // at the same t, unlike in whole packed poses.
    n->rot_span = tb - ta;
    n->rot_elapsed = t - ta;

    const std::uint32_t pos_track = clip.u32(pos_tables + 4 * bone);
    // Offset 0 means that the bone has no position track. In mode 0 the zero span then selects
    // pos_key_a, which still holds what was stored last.
    if (pos_track == 0) {
      n->pos_span = 0.0f;
      continue;
    }
    const std::uint32_t j = clip.bytes[index_at + 1];
    const bool root = is_root(n);
    const std::uint32_t pos_size = !packed ? kTrackPosPlain : root ? kTrackRootPosPacked : kTrackPosPacked;
    const std::uint32_t pa = pos_track + 4 + j * pos_size, pb = pa + pos_size;
    auto read_pos = [&](std::uint32_t at) {
      if (!packed) return read_vec3_f32(clip, at + 4);
      return root ? read_vec3_f32(clip, at + 2) : read_vec3_half(clip, at + 2);
    };
    const float pta = packed ? decode_uf16(clip.u16(pa)) : clip.f32(pa);
    const float ptb = packed ? decode_uf16(clip.u16(pb)) : clip.f32(pb);
    n->pos_key_a = read_pos(pa);
    n->pos_key_b = read_pos(pb);
    n->pos_span = ptb - pta;
    n->pos_elapsed = t - pta;
  }
  return true;
}

bool anim_decode_packed(AnimPlayer* player, const AnimData& clip, std::uint32_t entry, float t) {
  if (anim_flags(clip) & kAnimFlagInterpolated) player->flags |= kPoseInterpolated;
  const bool packed = (anim_flags(clip) & kAnimFlagPacked) != 0;
  const int mode = anim_mode(clip);
  AnimKeyTable table;
  if (!anim_key_table(clip, kSkeletonEntrySize, &table)) return false;
  // A table time marks the end of its entry's span, which begins at the previous entry's time or
  // at 0. With times 0.5 and 1.0, entry 1 at t = 0.6 gives t0 = 0.5, span = 0.5 and elapsed = 0.1.
  const float t0 = entry == 0 ? 0.0f : anim_key_time(clip, table, entry - 1);
  const float span = anim_key_time(clip, table, entry) - t0;
  const float elapsed = t - t0;
  const std::uint32_t data_a = clip.u32(table.offset + entry * kSkeletonEntrySize + 4);
  // A span of zero length, or a lone entry, holds its first key.
  const bool has_b = span != 0.0f && entry + 1 < table.count;
  const std::uint32_t data_b = has_b ? clip.u32(table.offset + (entry + 1) * kSkeletonEntrySize + 4) : data_a;
  const std::uint64_t pose_size = packed_pose_size(player->nodes, mode, packed, entry);
  if (data_a + pose_size > clip.size || data_b + pose_size > clip.size) return false;

  // Two cursors walk the start and end pose in step. There is no index per bone, so each bone's
  // bytes must be consumed exactly, or the bones after it would be read from the wrong place.
  std::uint32_t a = data_a, b = data_b;
  const std::uint32_t rot_size = packed ? 8 : 16;
  for (BoneNode* n = player->nodes; n; n = n->next) {
    n->rot_key_a = read_quat(clip, a, packed);
    n->rot_key_b = read_quat(clip, b, packed);
    n->rot_span = span;
    n->rot_elapsed = elapsed;
    a += rot_size;
    b += rot_size;
    const bool root = is_root(n);
    // Nothing is stored, so neither cursor moves. pos_key_a keeps the bone's last decoded
    // position, which is how children in modes 3 and 4 hold their span 0 position later on.
    if (!anim_pose_has_position(mode, root, entry)) {
      n->pos_span = 0.0f;
      continue;
    }
    if (root || !packed) {
      n->pos_key_a = read_vec3_f32(clip, a);
      n->pos_key_b = read_vec3_f32(clip, b);
      a += 12;
      b += 12;
    } else {
      n->pos_key_a = read_vec3_half(clip, a);
      n->pos_key_b = read_vec3_half(clip, b);
      a += 6;
      b += 6;
    }
    n->pos_span = span;
    n->pos_elapsed = elapsed;
  }
  return true;
}

void anim_interpolate_keys(AnimPlayer* player) {
  // With the bit set the keys count as done, so a repeated call leaves the local pose alone,
  // including changes made to it since.
  if (player->flags & kPoseInterpolated) return;
  player->flags = static_cast<std::uint8_t>((player->flags & 0xc1) | kPoseLocal | kPoseInterpolated);
  const int position_mode = player->clip ? anim_position_mode(anim_mode(player->clip)) : 1;
  for (BoneNode* n = player->nodes; n; n = n->next) {
    n->local_rotation = interpolate_rotation(n);
    if (position_mode == 1) {
      if (n->pos_span <= 0.0f || n->pos_elapsed == 0.0f)
        n->local_position = n->pos_key_a;
      else if (n->pos_elapsed >= n->pos_span)
        n->local_position = n->pos_key_b;
      else
        n->local_position = lerp4(n->pos_key_a, n->pos_key_b, n->pos_elapsed / n->pos_span);
    } else if (!is_root(n)) {
      // With position mode 0 children are not interpolated: they sit at their stored offset from
      // the parent.
      n->local_position = n->pos_key_a;
    } else if (n->pos_elapsed >= n->pos_span) {
      n->local_position = n->pos_key_b;
    } else if (n->pos_span <= 0.0f) {
      n->local_position = n->pos_key_a;  // a span of no length holds its first key
    } else {
      n->local_position = lerp4(n->pos_key_a, n->pos_key_b, n->pos_elapsed / n->pos_span);
    }
  }
}

// --- representations ---

void anim_build_world(AnimPlayer* player) {
  for (BoneNode* n = player->nodes; n; n = n->next) {
    world_from_local(n);
    matrix_from_pose(&n->matrix, &n->world_rotation, &n->world_position);
  }
  player->flags |= kPoseWorld | kPoseMatrices;
}

// Needs current world poses. It is the path taken after mirroring, when only the world poses hold
// the mirror image and a rebuild from the local ones would lose it.
void anim_build_matrices(AnimPlayer* player) {
  for (BoneNode* n = player->nodes; n; n = n->next) matrix_from_pose(&n->matrix, &n->world_rotation, &n->world_position);
  player->flags |= kPoseMatrices;
}

void anim_ensure_world(AnimPlayer* player) {
  if (player->flags & kPoseWorld) return;
  if (player->flags & kPoseLocal) {
    build_world_poses(player);
    return;
  }
  anim_player_update(player, 0);
}

// The sources are tried from nearest to farthest: local, world, then matrices. Coming from
// matrices, the world poses are recovered on the way and are marked valid as well.
void anim_ensure_local(AnimPlayer* player) {
  if (player->flags & kPoseLocal) return;
  if (player->flags & kPoseWorld) {
    for (BoneNode* n = player->nodes; n; n = n->next) local_from_world(n);
    player->flags |= kPoseLocal;
    return;
  }
  if (player->flags & kPoseMatrices) {
    for (BoneNode* n = player->nodes; n; n = n->next) {
      plat::D3DXQuaternionRotationMatrix(&n->world_rotation, &n->matrix);
      n->world_position = D3DXVECTOR4{n->matrix.m[3][0], n->matrix.m[3][1], n->matrix.m[3][2], 1.0f};
    }
    for (BoneNode* n = player->nodes; n; n = n->next) local_from_world(n);
    player->flags |= kPoseLocal | kPoseWorld;
    return;
  }
  anim_player_update(player, 0);
}

void anim_evaluate_pose(AnimPlayer* player) {
  // Mirroring has to come first, because it leaves the world pose valid and the matrices stale;
  // the tests below then choose the shortest way to new matrices.
  anim_sync_mirror(player);
  if (!(player->flags & kPoseMatrices)) {
    if (player->flags & kPoseWorld) {
      anim_build_matrices(player);
    } else {
      if (!(player->flags & kPoseLocal)) {
        // Makes the update decode the present time instead of advancing it, so that evaluating a
        // pose does not move the clip.
        player->started = 0;
        anim_player_update(player, 0);
      }
      anim_build_world(player);
    }
  }
  for (BoneNode* n = player->nodes; n; n = n->next) n->saved_rotation = n->local_rotation;
}

// --- combining ---

void anim_copy_pose(AnimPlayer* dst, AnimPlayer* src, const std::uint8_t* mask) {
  // A null mask copies every bone, a zero byte skips one, and the walk ends with the shorter list.
  // The local pose of src is read as it stands, so it must be current; so must that of dst, whose
  // skipped bones keep their values.
  std::uint32_t i = 0;
  for (BoneNode *d = dst->nodes, *s = src->nodes; d && s; d = d->next, s = s->next, ++i) {
    if (mask && mask[i] == 0) continue;
    d->local_rotation = s->local_rotation;
    d->local_position = s->local_position;
  }
  dst->flags = static_cast<std::uint8_t>((dst->flags & 0xc1) | kPoseLocal);
}

// w is the share of b: 0 gives a, 1 gives b. Positions are blended from the other end with 1 - w,
// so at w = 0.25 a coordinate of 8 in a and 0 in b becomes 0 + 8 * 0.75 = 6.
void anim_blend_poses(AnimPlayer* out, AnimPlayer* a, AnimPlayer* b, float w) {
  out->flags = static_cast<std::uint8_t>((out->flags & ~kPoseMirrorWanted) |
                                         (out->mirror_wanted ? kPoseMirrorWanted : 0));
  anim_sync_mirror(a);
  anim_ensure_local(a);
  anim_sync_mirror(b);
  anim_ensure_local(b);
  // May only happen once both inputs have local poses. out can be the same player as a or b, and
  // dropping its world bit earlier would discard the source that anim_ensure_local needs.
  out->flags = static_cast<std::uint8_t>((out->flags & 0xc1) | kPoseLocal);
  // When neither clip interpolates positions, children keep the offsets of a and only the root
  // positions are blended.
  const bool roots_only = a->clip && b->clip && anim_position_mode(anim_mode(a->clip)) == 0 &&
                          anim_position_mode(anim_mode(b->clip)) == 0;
  for (BoneNode *o = out->nodes, *na = a->nodes, *nb = b->nodes; o && na && nb;
       o = o->next, na = na->next, nb = nb->next) {
    const D3DXQUATERNION ra = na->local_rotation, rb = nb->local_rotation;
    quat_nlerp(&o->local_rotation, &ra, &rb, w);
    const D3DXVECTOR4 pa = na->local_position, pb = nb->local_position;
    if (roots_only && !is_root(o))
      o->local_position = pa;
    else
      o->local_position = lerp4(pb, pa, 1.0f - w);
  }
}

// Applies m after each root's own pose. Children are stored relative to their parents and follow
// without being touched. m must be a plain rotation with a translation, since its turn is taken
// over as a quaternion.
void anim_transform_roots(AnimPlayer* player, const D3DXMATRIX* m) {
  anim_sync_mirror(player);
  anim_ensure_local(player);
  player->flags = static_cast<std::uint8_t>((player->flags & 0xc1) | kPoseLocal);
  D3DXQUATERNION q;
  plat::D3DXQuaternionRotationMatrix(&q, m);
  for (BoneNode* n = player->nodes; n; n = n->next) {
    if (!is_root(n)) continue;
    const D3DXQUATERNION r = n->local_rotation;
    plat::D3DXQuaternionMultiply(&n->local_rotation, &r, &q);
    D3DXVECTOR3 p = xyz(n->local_position), turned;
    quat_rotate_vector(&turned, &q, &p);
    n->local_position = D3DXVECTOR4{turned.x + m->m[3][0], turned.y + m->m[3][1], turned.z + m->m[3][2], 1.0f};
  }
}

// Builds the mirror image in two steps: a half turn of the whole figure about y, then a reflection
// in z. A reflected root at (1, 2, 3) goes to (-1, 2, -3) and ends at (-1, 2, 3), so the result is
// mirrored in x.
void anim_mirror_pose(AnimPlayer* player) {
  anim_ensure_world(player);
  static constexpr D3DXQUATERNION kHalfTurnY{0.0f, 1.0f, 0.0f, 0.0f};
  for (BoneNode* n = player->nodes; n; n = n->next) {
    if (is_root(n)) {
      plat::D3DXQuaternionMultiply(&n->world_rotation, &n->local_rotation, &kHalfTurnY);
      n->world_position = D3DXVECTOR4{-n->local_position.x, n->local_position.y, -n->local_position.z, 1.0f};
    } else {
      world_from_local(n);
    }
    n->mirror_done = 0;
  }
  for (BoneNode* n = player->nodes; n; n = n->next) {
    if (n->mirror_done) continue;
    BoneNode* p = n->mirror_partner;
    if (!p) {
      // A reflection in z negates position z and the x and y parts of a quaternion. Nodes marked
      // self_mirrored keep only the half turn.
      if (!n->self_mirrored) {
        n->world_rotation.x = -n->world_rotation.x;
        n->world_rotation.y = -n->world_rotation.y;
        n->world_position.z = -n->world_position.z;
      }
      continue;
    }
    D3DXQUATERNION rn, rp;
    // Partners trade reflected poses. Each rotation is first combined with its node's own
    // mirror_reference, and after the swap the receiver's reference is taken off again, which
    // allows for differing bone axes on the two sides. mirror_done stops the partner's later visit
    // from swapping them back.
    plat::D3DXQuaternionMultiply(&rn, &n->mirror_reference, &n->world_rotation);
    plat::D3DXQuaternionMultiply(&rp, &p->mirror_reference, &p->world_rotation);
    n->world_rotation = D3DXQUATERNION{-rp.x, -rp.y, rp.z, rp.w};
    p->world_rotation = D3DXQUATERNION{-rn.x, -rn.y, rn.z, rn.w};
    const D3DXVECTOR4 pn = n->world_position, pp = p->world_position;
    n->world_position = D3DXVECTOR4{pp.x, pp.y, -pp.z, pp.w};
    p->world_position = D3DXVECTOR4{pn.x, pn.y, -pn.z, pn.w};
    n->mirror_done = p->mirror_done = 1;
    for (BoneNode* m : {n, p}) {
      const D3DXQUATERNION inv = quat_conjugate(m->mirror_reference), r = m->world_rotation;
      plat::D3DXQuaternionMultiply(&m->world_rotation, &inv, &r);
    }
  }
  // Only the world pose holds the image now, so the local and matrix bits go. The mirrored bit is
  // cleared too; anim_sync_mirror marks it afterwards, while replay_record_pose calls directly and
  // leaves it clear.
  player->flags = static_cast<std::uint8_t>((player->flags & 0xc2) | kPoseWorld);
}

void anim_sync_mirror(AnimPlayer* player) {
  if (player->chained) return;
  const bool mirrored = (player->flags & kPoseMirrored) != 0;
  const bool wanted = (player->flags & kPoseMirrorWanted) != 0;
  if (mirrored == wanted) return;
  anim_mirror_pose(player);
  player->flags ^= kPoseMirrored;
}
