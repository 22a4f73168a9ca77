/*
 * Turns the heads of drawn figures toward a point chosen by a mode, with a slight chest lean and a
 * sideways eye share. The setters write requests into a figure's MotionPlayer; update_head_look
 * copies them into g_head_look_drawn, which keeps the blend count and smoothed angles between
 * frames. For a figure it steps the blend, finds the point, turns it into yaw and pitch in the
 * chest's frame, smooths these and rewrites the chest and head matrices. The posed matrices are
 * edited in place, so it has to run on a fresh pose: a second run on the same one would add the
 * lean again.
 */
#include "match/motion/head_look.h"

#include <algorithm>
#include <cmath>

#include "graphics/characters/character_model.h"
#include "graphics/characters/model_instance.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_state.h"
#include "match/motion/motion_player.h"
#include "platform/math_constants.h"

using plat::D3DXMATRIX;
using plat::D3DXQUATERNION;
using plat::D3DXVECTOR3;

namespace {

constexpr float kDegree = kDegreesToRadians;
constexpr float kPitchLower = -30.0f * kDegree;
// Past this pitch and the yaw below, a target is flagged as out of range besides being clamped,
// which smooth_angle uses to refuse a swing to the other side.
constexpr float kPitchOutOfRange = 80.0f * kDegree;
constexpr float kYawOutOfRange = 170.0f * kDegree;
constexpr float kEyeLimit = 45.0f * kDegree;
constexpr float kChestLean = 10.0f * kDegree;
// The mode-3 look: 10 degrees down from straight ahead.
constexpr float kFixedLookDown = 10.0f * kDegree;
// An angle difference of 150 degrees, 2.618 radians, times this share gives 1, the top of the
// easing curve.
constexpr float kSwingShare = 0.38197f;  // 1.2 / pi
constexpr float kSwingFactor = 0.05f;
constexpr float kMinWeight = 0.0001f;
constexpr float kFullWeight = 0.9999f;
constexpr float kLookDistance = 100.0f;
constexpr float kHeadPointRaise = 0.3f;
constexpr float kGoalPointX = 2897.8f;
constexpr float kGoalPointY = 51.2f;
constexpr std::uint32_t kNeighbourDistSq = 37748736;  // 6144 units
// Skeletons with fewer nodes are left alone; the count is tested before the head and chest bones
// are indexed.
constexpr int kMinLookNodes = 17;
constexpr int kRefereeSlot = 0;
constexpr int kFixedStepCount = 8;
constexpr int kMinStepCount = 4;
constexpr int kMaxStepCount = 16;

// Modes past 7 look at the ball as 1 does.
int effective_mode(int mode) { return mode > 7 ? 1 : mode; }
float yaw_limit(int mode) { return (mode == 1 || mode == 7) ? 70.0f * kDegree : 40.0f * kDegree; }
float pitch_upper(int mode) { return mode == 1 ? 0.0f : mode == 7 ? 20.0f * kDegree : 10.0f * kDegree; }
float smoothing(int mode) { return mode == 1 ? 0.4f : mode == 7 ? 0.5f : 0.3f; }

// Gives null for a missing player or one without a motion player, which makes the setters below do
// nothing and the getters return 0.
HeadLookRequest* look_of(const MatchPlayer* p) {
  if (!p) return nullptr;
  MotionPlayer* mp = motion_player_of(*p);
  return mp ? &mp->head_look : nullptr;
}

D3DXVECTOR3 row(const D3DXMATRIX& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }
float dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return plat::D3DXVec3Dot(&a, &b); }
D3DXVECTOR3 sub(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// A posed bone split into its unit rotation, its row scales and position.
struct Bone {
  D3DXMATRIX rotation;
  float scale[3];
  D3DXVECTOR3 position;
};
// The rows of the upper 3x3 are the bone's axes and their lengths its scales. A row of zero length
// falls back to the identity axis to avoid a division by zero; its scale stays 0, so join restores
// the zero row.
Bone split(const D3DXMATRIX& m) {
  Bone b;
  plat::D3DXMatrixIdentity(&b.rotation);
  for (int r = 0; r < 3; ++r) {
    const D3DXVECTOR3 axis = row(m, r);
    const float len = plat::D3DXVec3Length(&axis);
    b.scale[r] = len;
    for (int c = 0; c < 3; ++c) b.rotation.m[r][c] = len > 0.0f ? m.m[r][c] / len : (r == c ? 1.0f : 0.0f);
  }
  b.position = row(m, 3);
  return b;
}
// Puts the scales back on a changed rotation, so a turned bone keeps its size.
void join(const D3DXMATRIX& rotation, const float scale[3], const D3DXVECTOR3& position, D3DXMATRIX& out) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out.m[r][c] = rotation.m[r][c] * scale[r];
    out.m[r][3] = 0.0f;
  }
  out.m[3][0] = position.x;
  out.m[3][1] = position.y;
  out.m[3][2] = position.z;
  out.m[3][3] = 1.0f;
}
D3DXQUATERNION quat(const D3DXMATRIX& m) {
  D3DXQUATERNION q;
  plat::D3DXQuaternionRotationMatrix(&q, &m);
  return q;
}
D3DXMATRIX matrix(const D3DXQUATERNION& q) {
  D3DXMATRIX m;
  plat::D3DXMatrixRotationQuaternion(&m, &q);
  return m;
}
// D3DX works with row vectors, so a is applied first and b after it.
D3DXMATRIX mul(const D3DXMATRIX& a, const D3DXMATRIX& b) {
  D3DXMATRIX m;
  plat::D3DXMatrixMultiply(&m, &a, &b);
  return m;
}
// The motion's rotation moved toward the look's by e (all of it from 0.9999).
D3DXMATRIX blend_toward(const D3DXMATRIX& motion, const D3DXMATRIX& look, float e) {
  if (e >= kFullWeight) return look;
  const D3DXQUATERNION a = quat(motion), b = quat(look);
  D3DXQUATERNION q;
  plat::D3DXQuaternionSlerp(&q, &a, &b, e);
  return matrix(q);
}

// The drawn skeleton of a figure: its model, the posed node matrices of the
// current part and the node set those poses came from.
struct Skeleton {
  ModelInstance* instance = nullptr;
  D3DXMATRIX* nodes = nullptr;
  int count = 0;
  const NodeSet* set = nullptr;
};
// On success nodes points at the matrices of the current part's mesh, so writing through it
// changes the drawn pose. set may still be null, and callers have to test it.
bool drawn_skeleton(const MatchPlayer& p, Skeleton& out) {
  const MotionPlayer* mp = motion_player_of(p);
  CharacterModel* m = charmodel_of(p.motion_slot);
  if (!mp || !mp->active || !m || m->state != 2 || !m->instance) return false;
  ModelInstance* inst = m->instance;
  if (inst->current_part < 0 || inst->current_part >= static_cast<int>(inst->parts.size())) return false;
  RuntimeMesh* copy = inst->parts[static_cast<std::size_t>(inst->current_part)].copy.get();
  if (!copy) return false;
  out.instance = inst;
  out.nodes = mesh_node_matrices(copy);
  out.count = static_cast<int>(copy->node_matrices.size());
  const int set = inst->drawn_node_set;
  out.set = set >= 0 && set < static_cast<int>(inst->node_sets.size()) ? &inst->node_sets[static_cast<std::size_t>(set)]
                                                                       : nullptr;
  return true;
}
D3DXVECTOR3 to_drawing(const Skeleton& s, const D3DXVECTOR3& v) {
  D3DXVECTOR3 out;
  plat::D3DXVec3TransformCoord(&out, &v, &s.instance->world);
  return out;
}

// Drawing-space head point of a figure (its head bone raised by 0.3); false
// when the figure has no drawn skeleton with a head.
bool head_point(const MatchPlayer& p, D3DXVECTOR3& out) {
  Skeleton s;
  if (!drawn_skeleton(p, s) || s.count < kMinLookNodes) return false;
  out = to_drawing(s, row(s.nodes[kHeadLookHeadBone], 3));
  // y grows downward in drawing space, so raising the point means subtracting.
  out.y -= kHeadPointRaise;
  return true;
}
bool head_point_of_id(std::uint8_t id, D3DXVECTOR3& out) {
  if (id == kNoPlayer) return false;
  return head_point(g_match_players.slots[player_slot(id)], out);
}

// The point a figure looks at in drawing space, by the mode in effect.
D3DXVECTOR3 look_point(const MatchPlayer& p, const HeadLookState& look, int mode, const Skeleton& s) {
  // The ball is the fallback: modes 2, 4 and 5 return early when their figure has a drawn head,
  // and end up with this point when it has none.
  const BallModelPlacement& ball = g_ball_model_placement;
  D3DXVECTOR3 point{ball.position[0], ball.position[1], ball.position[2]};
  if (mode == 3 || mode == 6) {
    // A direction in the chest's frame: left, down, forward components.
    D3DXVECTOR3 local;
    if (mode == 3) {
      local = {0.0f, std::sin(kFixedLookDown), std::cos(kFixedLookDown)};
    } else {
      // The cast makes the angle signed: 0xC000 becomes -16384, a quarter turn the other way.
      const float a = static_cast<float>(static_cast<std::int16_t>(look.angle_a)) * kTwoPi / 65536.0f;
      const float b = static_cast<float>(static_cast<std::int16_t>(look.angle_b)) * kTwoPi / 65536.0f;
      D3DXMATRIX ra, rb;
      plat::D3DXMatrixRotationX(&rb, b);
      plat::D3DXMatrixRotationY(&ra, a);
      // The turn about X comes first, then the one about Y; row 2 of the product is the forward
      // axis after both.
      const D3DXMATRIX turn = mul(rb, ra);
      local = row(turn, 2);
    }
    const Bone chest = split(s.nodes[kHeadLookChestBone]);
    D3DXVECTOR3 dir;
    plat::D3DXVec3TransformNormal(&dir, &local, &chest.rotation);
    const D3DXVECTOR3 head = row(s.nodes[kHeadLookHeadBone], 3);
    // The direction becomes a point 100 model units from the head, so the caller can treat these
    // modes like a look at a real object.
    const D3DXVECTOR3 model_point{head.x + dir.x * kLookDistance, head.y + dir.y * kLookDistance,
                                  head.z + dir.z * kLookDistance};
    return to_drawing(s, model_point);
  }
  D3DXVECTOR3 head;
  switch (mode) {
    case 2:
      if (look.target == kHeadLookGoalTarget) {
        return {p.side == 1 ? -kGoalPointX : kGoalPointX, kGoalPointY, 0.0f};
      }
      if (head_point_of_id(look.target, head)) return head;
      break;
    case 4:
      if (head_point_of_id(g_match_flow.restart_taker, head)) return head;
      break;
    case 5: {
      const MotionPlayer* ref = motion_player_of(g_match_players.slots[kRefereeSlot]);
      if (ref && ref->active && head_point(g_match_players.slots[kRefereeSlot], head)) return head;
      // The restart taker would otherwise be told to look at himself, so he gets the second
      // player.
      const std::uint8_t focus =
          g_match_flow.restart_taker == p.id ? g_match_flow.restart_second : g_match_flow.restart_taker;
      if (head_point_of_id(focus, head)) return head;
      break;
    }
    default:
      break;
  }
  return point;
}

}  // namespace

// Changes the mode alone; target and angles keep their last values, so mode 2 set this way looks
// at whichever target was stored before.
void set_head_look_mode(MatchPlayer* player, int mode) {
  if (HeadLookRequest* look = look_of(player)) look->mode = static_cast<std::uint8_t>(mode);
}
int get_head_look_mode(const MatchPlayer* player) {
  const HeadLookRequest* look = look_of(player);
  return look ? look->mode : 0;
}
void set_head_look_at_player(MatchPlayer* player, std::uint8_t id) {
  if (HeadLookRequest* look = look_of(player)) {
    look->mode = 2;
    look->target = id;
  }
}
std::uint8_t get_head_look_target(const MatchPlayer* player) {
  const HeadLookRequest* look = look_of(player);
  return look ? look->target : 0;
}
// The two values are angles in the chest's frame, 65536 to a turn: angle_a turns sideways and
// angle_b up or down.
void set_head_look_at_point(MatchPlayer* player, std::uint16_t angle_a, std::uint16_t angle_b) {
  if (HeadLookRequest* look = look_of(player)) {
    look->mode = 6;
    look->angle_a = angle_a;
    look->angle_b = angle_b;
  }
}
std::uint16_t get_head_look_angle_a(const MatchPlayer* player) {
  const HeadLookRequest* look = look_of(player);
  return look ? look->angle_a : 0;
}
std::uint16_t get_head_look_angle_b(const MatchPlayer* player) {
  const HeadLookRequest* look = look_of(player);
  return look ? look->angle_b : 0;
}
// The weight is how much of the motion's own pose is kept: 0 gives the full look, 51 leaves 0.8 of
// it and 255 none.
void set_head_look_weight(MatchPlayer* player, std::uint8_t value) {
  if (HeadLookRequest* look = look_of(player)) look->weight = value;
}
std::uint8_t get_head_look_weight(const MatchPlayer* player) {
  const HeadLookRequest* look = look_of(player);
  return look ? look->weight : 0;
}
// A value of 1 makes the look fade out while the mode stays stored, so clearing it brings the look
// back.
void set_head_look_suppress(MatchPlayer* player, std::uint8_t value) {
  if (HeadLookRequest* look = look_of(player)) look->suppress = value;
}

// Slot 0 is included and the player himself is not. At a throw-in the distance is ignored.
void set_head_look_for_neighbours(MatchPlayer* player, int mode) {
  if (!player) return;
  const bool everyone = get_game_state(1) == kSituationThrowIn;
  for (int slot = 0; slot < kMatchPlayerSlots; ++slot) {
    MatchPlayer& other = g_match_players.slots[slot];
    if (&other == player) continue;
    if (everyone || player->dist_sq[slot] <= kNeighbourDistSq) set_head_look_mode(&other, mode);
  }
}

void suppress_head_look_all(std::uint8_t value) {
  for (MotionPlayer& mp : g_motion_players.players) mp.head_look.suppress = value;
}

// The request stays pending while the look is switched off, since update_head_look clears it at
// the end of a full pass.
void snap_head_look() { g_head_look_drawn.snap = 1; }

// 0 stops the blending, and figures that do not snap then keep the motion's pose. Other values are
// held to 4 to 16, so 2 becomes 4 and 30 becomes 16.
void set_head_look_step(int n) {
  g_motion_players.head_look.step_count =
      static_cast<std::uint8_t>(n == 0 ? 0 : std::clamp(n, kMinStepCount, kMaxStepCount));
}

// Switching on also restores the step of 8 and asks for a snap, so old angles are not blended
// from. Switching off leaves the other settings as they are.
void switch_head_look(int on) {
  HeadLookSettings& s = g_motion_players.head_look;
  s.switch_on = static_cast<std::uint32_t>(on);
  if (on) {
    s.enabled = 1;
    g_head_look_drawn.snap = 1;
    s.step_count = kFixedStepCount;
  }
}

HeadLookDrawn g_head_look_drawn;
void reset_head_look_drawn() { g_head_look_drawn = HeadLookDrawn{}; }

// Clears the switch alone; the drawn angles and blend counts need reset_head_look_drawn.
void reset_head_look() { g_motion_players.head_look.switch_on = 0; }
void reset_head_look_bones() {
  reset_head_look();
  reset_head_look_drawn();
}

// next is the look being shown or faded in; with next 0, current is the look fading out. A request
// that comes during a fade-out waits until the count reaches 0, as neither branch then sets next.
// False means the figure is to be left alone this frame.
bool head_look_blend_step(HeadLookState& look, const HeadLookSettings& settings, bool snap) {
  const std::uint8_t o = look.suppress == 1 ? 0 : look.mode;
  if (snap) {
    look.current = look.next = o;
    look.blend = o != 0 ? kHeadLookBlendSteps : 0;
    return true;
  }
  if (!settings.enabled || settings.step_count == 0) return false;
  bool hold = false;
  if (look.current == 0 && look.next == 0) {
    look.next = o;
  } else if (look.next != 0) {
    if (o == 0) {
      // A look dropped halfway in is handed to current, so the fade-out still has a mode to aim
      // by.
      look.current = look.next;
      look.next = 0;
    } else {
      // A change of shown look: the count waits a frame.
      hold = look.current != 0 && look.next != o;
      look.next = o;
    }
  }
  if (hold) return true;
  if (look.next != 0) {
    // The sum is made in int and limited before the cast, so it cannot wrap in 8 bits.
    look.blend = static_cast<std::uint8_t>(std::min(look.blend + settings.step_count, kHeadLookBlendSteps));
    if (look.blend == kHeadLookBlendSteps) look.current = look.next;
  } else if (look.current != 0) {
    look.blend = static_cast<std::uint8_t>(std::max(look.blend - settings.step_count, 0));
    if (look.blend == 0) look.current = 0;
  }
  return true;
}

float head_look_blend_weight(const HeadLookState& look) {
  if (look.blend >= kHeadLookBlendSteps) return 1.0f;
  // 0.0125 is 1/80. At a count of 40 s is 0.5, which gives 0.75 while fading in and 0.25 while
  // fading out.
  const float s = static_cast<float>(look.blend) * 0.0125f;
  return look.next != 0 ? 1.0f - (1.0f - s) * (1.0f - s) : s * s;
}

HeadLookAim head_look_aim(int mode, float down, float forward, float left) {
  mode = effective_mode(mode);
  HeadLookAim aim;
  const float yaw = std::atan2(left, forward);
  // A target below gives a negative pitch. One 45 degrees down is clamped to -30 without a flag;
  // past 80 degrees the flag is set too.
  const float pitch = std::atan2(-down, std::sqrt(forward * forward + left * left));
  const float upper = pitch_upper(mode), limit = yaw_limit(mode);
  if (pitch < -kPitchOutOfRange) {
    aim.pitch = kPitchLower;
    aim.pitch_out = true;
  } else if (pitch > kPitchOutOfRange) {
    aim.pitch = upper;
    aim.pitch_out = true;
  } else {
    aim.pitch = std::clamp(pitch, kPitchLower, upper);
  }
  // In mode 1 a target 100 degrees to the left gives a yaw of 70; at 175 degrees the yaw is still
  // 70 but marked as out of range.
  if (std::fabs(yaw) > kYawOutOfRange) {
    aim.yaw = yaw < 0.0f ? -limit : limit;
    aim.yaw_out = true;
  } else {
    aim.yaw = std::clamp(yaw, -limit, limit);
  }
  return aim;
}

namespace {
// A target out of range on the other side of the current angle is not
// followed: the head does not swing through the front to reach it.
bool smooth_angle(float& current, float target, bool out, float factor, int step_count) {
  // The product must be negative, so a head at exactly 0 follows to either side.
  if (out && target * current < 0.0f) return false;
  // The pull weakens with distance, so large turns start slowly. With factor 0.4 and step 8, a
  // difference of 75 degrees gives x 0.5 and f 0.75 * 0.4 + 0.25 * 0.05 = 0.3125; from 150 degrees
  // on f is 0.05.
  const float x = std::min(std::fabs(target - current) * kSwingShare, 1.0f);
  const float f = std::min(static_cast<float>(step_count) / 8.0f * ((1.0f - x * x) * factor + x * x * kSwingFactor),
                           1.0f);
  current = current * (1.0f - f) + target * f;
  return true;
}
}  // namespace

bool head_look_smooth(HeadLookState& look, int mode, const HeadLookAim& aim, int step_count, bool snap) {
  if (snap) {
    look.yaw = aim.yaw;
    look.pitch = aim.pitch;
    return true;
  }
  const float factor = smoothing(effective_mode(mode));
  // Whether the pitch followed is dropped; the yaw's result is returned and decides if the eyes
  // are updated.
  smooth_angle(look.pitch, aim.pitch, aim.pitch_out, factor, step_count);
  return smooth_angle(look.yaw, aim.yaw, aim.yaw_out, factor, step_count);
}

void apply_head_look_bones(HeadLookState& look, D3DXMATRIX& chest_m, D3DXMATRIX& head_m,
                           const D3DXQUATERNION& head_rest, bool chest_leans, const D3DXVECTOR3& to_target,
                           bool yaw_updated, int step_count, bool snap) {
  const float w = head_look_blend_weight(look);
  // e scales the bones, while the eyes at the end use w alone, so a high weight stills the head
  // but not the eyes.
  const float e = (1.0f - static_cast<float>(look.weight) / 255.0f) * w;
  const Bone chest = split(chest_m);
  const Bone head = split(head_m);
  D3DXMATRIX chest_rot = chest.rotation;
  D3DXMATRIX head_rot = head.rotation;
  D3DXVECTOR3 head_pos = head.position;
  if (e >= kMinWeight) {
    if (chest_leans && look.pitch < 0.0f) {
      D3DXMATRIX lean;
      // Looking down bends the chest in proportion, up to 10 degrees at a pitch of -30: a pitch of
      // -15 leans it by 5. The lean stands first in the product below, so it turns about the
      // chest's own X axis.
      plat::D3DXMatrixRotationX(&lean, -kChestLean * std::min(-look.pitch / -kPitchLower, 1.0f));
      chest_rot = blend_toward(chest.rotation, mul(lean, chest.rotation), e);
      join(chest_rot, chest.scale, chest.position, chest_m);
      // The head follows the bent chest.
      D3DXMATRIX undo;
      // The transpose of a rotation is its inverse, so bend is the turn from the old chest to the
      // new one. Applied to the offset between the bones, it keeps the head attached.
      plat::D3DXMatrixTranspose(&undo, &chest.rotation);
      const D3DXMATRIX bend = mul(undo, chest_rot);
      D3DXVECTOR3 offset = sub(head.position, chest.position), moved;
      plat::D3DXVec3TransformNormal(&moved, &offset, &bend);
      head_pos = {chest.position.x + moved.x, chest.position.y + moved.y, chest.position.z + moved.z};
    }
    D3DXMATRIX roll, pitch, yaw;
    // The roll tilts the head when it is turned and pitched together, and is 0 if either angle is
    // 0. Yaw 45 and pitch -30 degrees give -15.
    plat::D3DXMatrixRotationZ(&roll, look.yaw * look.pitch * 2.0f / kPi);
    plat::D3DXMatrixRotationX(&pitch, look.pitch);
    plat::D3DXMatrixRotationY(&yaw, look.yaw);
    const D3DXMATRIX turn = mul(mul(roll, pitch), yaw);
    // The target is built from the rest pose and the leaned chest, not from the motion's head, so
    // at full weight the motion's own head turn is gone.
    const D3DXMATRIX target = mul(mul(matrix(head_rest), turn), chest_rot);
    head_rot = blend_toward(head.rotation, target, e);
    join(head_rot, head.scale, head_pos, head_m);
  }
  if (yaw_updated) {
    // The target in the new head frame, its vertical part removed.
    const float left = dot(to_target, row(head_rot, 0));
    const float forward = dot(to_target, row(head_rot, 2));
    const float len = std::sqrt(left * left + forward * forward);
    // A target straight above or below has no sideways direction; the eyes keep their angle, or
    // are centred on a snap.
    if (len <= 0.0f) {
      if (snap) look.eye_angle = 0.0f;
    } else {
      const float t = forward / len;
      // Beyond 170 degrees from the front the eyes hold still, so they do not flip from side to
      // side behind the head.
      if (t > std::cos(kYawOutOfRange) || snap) {
        // t at 1 or more skips acos, which is undefined above 1. A target beside or behind gives
        // the full 45 degrees, and the next line makes left negative.
        float angle = t >= 1.0f ? 0.0f : t > 0.0f ? std::min(std::acos(t), kEyeLimit) : kEyeLimit;
        if (left > 0.0f) angle = -angle;
        if (snap)
          look.eye_angle = angle;
        else
          look.eye_angle += (angle - look.eye_angle) * std::min(static_cast<float>(step_count) / 16.0f, 1.0f);
      }
    }
  }
  // 22.5 degrees at full blend gives 0.5; the factor w brings the eyes back to the middle as the
  // look fades.
  look.eye_share = look.eye_angle / kEyeLimit * w;
}

void update_head_look() {
  HeadLookSettings& s = g_motion_players.head_look;
  if (!s.switch_on) {
    for (int slot = 0; slot < kMotionPlayerCount; ++slot)
      if (g_motion_players.players[slot].active) g_head_look_drawn.figures[slot].eye_share = 0.0f;
    return;
  }
  for (int slot = 0; slot < kMatchPlayerSlots; ++slot) {
    MatchPlayer& p = g_match_players.slots[slot];
    MotionPlayer* mp = motion_player_of(p);
    const CharacterModel* model = charmodel_of(p.motion_slot);
    Skeleton sk;
    if (!mp || !model || model->skip_head_look || !drawn_skeleton(p, sk) || sk.count < kMinLookNodes) continue;
    // The drawn state is indexed by motion slot, not by player slot as the loop is.
    HeadLookState& look = g_head_look_drawn.figures[p.motion_slot % kMotionPlayerCount];
    const HeadLookRequest& asked = mp->head_look;
    look.mode = asked.mode;
    look.target = asked.target;
    look.weight = asked.weight;
    look.suppress = asked.suppress;
    look.timer = asked.timer;
    look.angle_a = asked.angle_a;
    look.angle_b = asked.angle_b;
    // Models with no_look_blend snap each time they are handled, without the shared flag.
    const bool snap = g_head_look_drawn.snap != 0 || model->no_look_blend != 0;
    if (!head_look_blend_step(look, s, snap)) continue;
    // Clearing the angles at the end of a fade makes the next look start from straight ahead.
    if (look.blend == 0) {
      look.yaw = look.pitch = look.eye_angle = look.eye_share = 0.0f;
      continue;
    }
    // A fading look keeps following its old target, since next is already 0 by then.
    const int mode = look.next != 0 ? look.next : look.current;
    const D3DXVECTOR3 point = look_point(p, look, mode, sk);
    // The target in the chest's frame.
    D3DXMATRIX chest_drawn = mul(sk.nodes[kHeadLookChestBone], sk.instance->world);
    const Bone chest = split(chest_drawn);
    const D3DXVECTOR3 v = sub(point, chest.position);
    // Rows 1, 2 and 0 of the chest are its down, forward and left axes. split removed their scale,
    // so the dot products are in the same unit.
    const HeadLookAim aim = head_look_aim(mode, dot(v, row(chest.rotation, 1)), dot(v, row(chest.rotation, 2)),
                                          dot(v, row(chest.rotation, 0)));
    const bool yaw_updated = head_look_smooth(look, mode, aim, s.step_count, snap);
    // The direction from the head to the target in model space.
    const D3DXVECTOR3 head_drawn = to_drawing(sk, row(sk.nodes[kHeadLookHeadBone], 3));
    D3DXMATRIX to_model;
    // The transpose undoes the world rotation. TransformNormal ignores translation, and a uniform
    // scale drops out later because the eyes use just the ratio of left to forward.
    plat::D3DXMatrixTranspose(&to_model, &sk.instance->world);
    const D3DXVECTOR3 d = sub(point, head_drawn);
    D3DXVECTOR3 to_target;
    plat::D3DXVec3TransformNormal(&to_target, &d, &to_model);
    D3DXQUATERNION head_rest;
    plat::D3DXQuaternionIdentity(&head_rest);
    if (sk.set && sk.set->count() >= kMinLookNodes) {
      const D3DXQUATERNION h = sk.set->nodes[kHeadLookHeadBone].rest_rotation;
      const D3DXQUATERNION c = sk.set->nodes[kHeadLookChestBone].rest_rotation;
      // The conjugate of a unit quaternion is its inverse, so the product is the head's rest
      // rotation relative to the chest. Without a usable node set it stays identity and the head
      // lines up with the chest.
      const D3DXQUATERNION c_inverse{-c.x, -c.y, -c.z, c.w};
      plat::D3DXQuaternionMultiply(&head_rest, &h, &c_inverse);
    }
    const bool chest_leans = slot != kRefereeSlot && (model->kind == 0 || model->kind == 1);
    apply_head_look_bones(look, sk.nodes[kHeadLookChestBone], sk.nodes[kHeadLookHeadBone], head_rest, chest_leans,
                          to_target, yaw_updated, s.step_count, snap);
  }
  // Cleared after the loop, so one request reaches all figures handled in this pass.
  g_head_look_drawn.snap = 0;
}
