// Group stunts of the goal celebration (kinds 7, 8, 9 and 10).
//
// The scorer leads: he runs, starts the stunt motion 1434 when his stride
// is at the kind's ratio, and holds a window of it while his team-mates
// climb in. The team-mates that joined the group queue behind him in
// joining order (SceneGroup::joined, their group_slot the place); each one
// approaches, takes the next free follower place at the right distance,
// waits in his slot until the leader's motion reaches his joining point and
// starts his own motion placed against the leader's pose. From then on the
// leader moves the followers' frames: everybody loops his hold window while
// the next follower is under a second away, and all jump to their ending
// frames together once everyone is in or somebody drops out.
//
// The handshake (SceneGroup::pair_phase) tells how far the stunt got:
//   0    nobody started            1  the leader started 1434
//   2..4 followers 1..3 started    255 the ending, a give-up or a break-up
// The leader's event counter is the hold counter. The chosen slot
// (SceneGroup::current_slot) counts the places taken.
//
// Frame numbers are frames of the motions (the motion player scales its
// playback to the simulation rate), so the scripts hold at 60 and 50 Hz.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <numbers>

#include "match/core/match_player.h"
#include "match/core/match_shorthands.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_hold.h"
#include "match/motion/motion_player.h"
#include "match/motion/scripted_motion.h"
#include "match/scenes/celebration_local.h"
#include "match/scenes/celebration_records.h"
#include "match/scenes/scene_fields.h"

using match_shorthands::fps;
using namespace scene_fields;
using namespace celebration_local;

namespace {

constexpr std::uint16_t kStuntMotion = 1434;
constexpr std::uint16_t kGiveUpMotion = 1438;       // kinds 7, 8, 9
constexpr std::uint16_t kGiveUpMotionKind10 = 1435;
constexpr std::uint16_t kBreakUpTurn = 1323;
constexpr std::uint32_t kHandshakeOff = 255;
constexpr std::uint8_t kSignalStarted = 2;
constexpr std::uint16_t kLeftGroupAct = 130;
// Kind 7's first follower may give the leader his start before the signal.
constexpr std::uint16_t kKind7FirstWait = 41;
constexpr float kStuntTouchLineZ = 7705.0f;
constexpr std::int64_t kOpponentRoom = 1024;
constexpr std::uint32_t kFacingMatch = 3641;  // 3640.89
// Slot offsets are scaled by this to pitch units around the leader.
constexpr float kSlotScale = 90.0f;
// Where an approaching follower waits to take his place.
constexpr float kPlaceDistance = 2048.0f;
// The walk steers 128 angle units a frame at 60 Hz (scaled by the rate),
// so its turning radius is speed / pi pitch units at either rate.
constexpr double kTurnRadiusPerSpeed = 1.0 / std::numbers::pi;
constexpr double kAngleToRadians = 2.0 * std::numbers::pi / 65536.0;
// The frames over which an easing follower sheds a full run's speed.
constexpr std::int32_t kEaseFrames = 16;
// The leader's run ends by this many seconds into the scene even when his
// start never comes (his team-mates are then let go).
constexpr int kLeaderRunSeconds = 8;

struct StuntKind {
  std::uint8_t kind;
  std::uint16_t start, approach, stunt, follow;
  std::uint16_t wait[3], act[3];  // 0: the kind has no such follower
  std::int64_t reach;             // break-up distance
};

constexpr StuntKind kStunts[] = {
    {7, 38, 39, 40, 45, {41, 43, 0}, {42, 44, 0}, 3072},
    {8, 73, 74, 75, 82, {76, 78, 80}, {77, 79, 81}, 2560},
    {9, 46, 47, 48, 55, {49, 51, 53}, {50, 52, 54}, 2560},
    {10, 56, 57, 58, 65, {59, 61, 63}, {60, 62, 64}, 3072},
};

// The stunt a sub-state belongs to, and the follower place of a wait or
// act sub-state (1..3; 0 for the others).
const StuntKind* stunt_of_substate(std::uint16_t sub, int& place) {
  place = 0;
  for (const StuntKind& s : kStunts) {
    if (sub == s.start || sub == s.approach || sub == s.stunt || sub == s.follow) return &s;
    for (int i = 0; i < 3; ++i)
      if (s.wait[i] == sub || s.act[i] == sub) {
        place = i + 1;
        return &s;
      }
  }
  return nullptr;
}

std::uint32_t& handshake() { return group().pair_phase; }

// The follower at a place (1..3), nullptr when the place is empty or its
// follower has been released.
MatchPlayer* follower(int place) {
  const SceneGroup& g = group();
  if (place < 1 || place > g.joined_count || place > kSceneGroupSlots) return nullptr;
  const std::uint8_t id = g.joined[place - 1];
  if (!is_player_id(id)) return nullptr;
  // A follower released at the end of his motion is out of the stunt.
  MatchPlayer& f = fig(id);
  return ctl(&f).group_slot == place ? &f : nullptr;
}
int followers() {
  int n = 0;
  while (n < 3 && follower(n + 1)) ++n;
  return n;
}

// Under a second from his place.
bool near(int place) {
  MatchPlayer* f = follower(place);
  return f && ctl(f).target_frames < static_cast<std::uint32_t>(fps());
}

int sync_frame(int slot) { return static_cast<int>(group().slot_param_b[slot]); }
int lead_frame(int slot) { return static_cast<int>(group().slot_param_a[slot]); }

bool at(const MatchPlayer* p, int frame) {
  const MotionPlayer* mp = mp_of(p);
  return mp && motion_at_frame(mp, frame);
}
bool beyond(const MatchPlayer* p, int frame) { return frame_of(p) >= static_cast<float>(frame); }
bool below(const MatchPlayer* p, int frame) { return frame_of(p) < static_cast<float>(frame); }

// Sets the frame of the current motion, reblended over the frames given
// (0: a plain jump).
void jump(MatchPlayer* p, int frame, int blend) {
  MotionPlayer* mp = mp_of(p);
  if (!mp) return;
  if (frame < 0) frame = 0;
  const int last = static_cast<int>(motion_length(mp->motion_id));
  if (last > 0 && frame >= last) frame = last - 1;
  if (blend == 0) {
    mp->frame = static_cast<float>(frame);
    return;
  }
  start_motion_blend(mp, mp->motion_id, static_cast<std::uint16_t>(frame), static_cast<std::uint8_t>(blend));
}
void jump(MatchPlayer* p, int frame) { jump(p, frame, 10); }

// The point of a group slot: its offset turned by the leader's
// facing, mirrored with his motion.
void slot_point(const MatchPlayer* leader, int slot, float& x, float& z) {
  const SceneGroup& g = group();
  const float ahead = g.slot_offset_x[slot] * kSlotScale;
  float aside = g.slot_offset_z[slot] * kSlotScale;
  if (g.pair_mirror) aside = -aside;
  const std::uint16_t f = leader->facing;
  x = leader->x + along_x(f, ahead) + along_x(a16(f + 0x4000), aside);
  z = leader->z + along_z(f, ahead) + along_z(a16(f + 0x4000), aside);
}

void target_slot(PlayerTableEntry e, int slot) {
  const MatchPlayer* leader = celebration_focus();
  if (!leader || slot < 0 || slot >= kSceneGroupSlots) return;
  slot_point(leader, slot, e.player->target_x, e.player->target_z);
}

// An approaching follower heads for the slot's direction from the leader
// but holds off at the distance where places are taken.
void approach_target(PlayerTableEntry e, int slot) {
  const MatchPlayer* leader = celebration_focus();
  if (!leader || slot < 0 || slot >= kSceneGroupSlots) return;
  float x = 0.0f, z = 0.0f;
  slot_point(leader, slot, x, z);
  const std::uint16_t a = angle_to_point(leader->x, leader->z, x, z);
  e.player->target_x = leader->x + along_x(a, kPlaceDistance);
  e.player->target_z = leader->z + along_z(a, kPlaceDistance);
}

// The follower stands in his slot: his place is a follower place and he
// is within half a metre of its point.
bool follower_slot_ready(PlayerTableEntry e) {
  const int place = e.control->group_slot;
  if (place < 1 || place > 9) return false;
  return dsq(e.player, e.player->target_x, e.player->target_z) <= sq(512);
}

void act_start_bookkeeping(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  e.control->scene_lock = 1;
  collision_class(p) = kCollisionStaged;
  e.control->request.held_motion = 0;
  g_event_scene.anchor_x = p->x;
  g_event_scene.anchor_z = p->z;
  g_event_scene.anchor_facing = p->facing;
}

void follower_act_start(PlayerTableEntry e) {
  e.control->scene_lock = 1;
  collision_class(e.player) = kCollisionStaged;
  e.control->request.held_motion = 0;
}

void follower_release(PlayerTableEntry e) {
  e.control->scene_lock = 0;
  e.control->group_slot = 255;
  collision_class(e.player) = 0;
}

// The follow-up plays and the player walks home at its gait (a walk when
// it is no gait motion).
void follow_up_and_walk_home(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  play_next_motion(mp_of(p));
  target_home(e);
  std::uint8_t g = gait_of_motion(motion_of(p));
  if (g == 0 || g > kGaitSprint) g = kGaitWalk;
  gait(e, g);
  bit(e, kBitRun, 1);
  event_delay_b(p) = 0;
  p->sub_state = kCelebrationWalkHome;
}

void leader_walks_home(PlayerTableEntry e) {
  play_next_motion(mp_of(e.player));
  leader_signal() = 0;
  end_celebration_act(e);
}

void cut_stunt_short(PlayerTableEntry e) {
  // Nobody waits on a leader who has gone.
  handshake() = kHandshakeOff;
  leader_signal() = 0;
  end_celebration_act(e);
}

// --- the leader ---

void leader_start(PlayerTableEntry e, const StuntKind& s) {
  MatchPlayer* p = e.player;
  if (is_focus(p)) {
    leader_signal() = 0;
    gait(e, s.kind == 7 ? kGaitTrot : kGaitSprint);
    bit(e, kBitSlowIn, 1);
    group().pair_mirror = g_event_scene.scene_target_x * g_event_scene.scene_target_z < 0.0f ? 0 : 1;
    set_control_mirror(e, group().pair_mirror);
    if (s.kind != 7) event_delay_b(p) = 1;
    p->sub_state = s.approach;
    return;
  }
  const std::uint8_t place = e.control->group_slot;
  if (place == 0 || place == 255) {
    p->sub_state = kCelebrationGoHome;
    return;
  }
  if (e.control->request.request_phase == 2) {
    move(e);
    return;
  }
  bool fast;
  if (s.kind == 10) fast = static_cast<std::uint32_t>(lead_frame(0) / 3) < e.control->target_frames;
  else fast = e.control->target_frames > 64;
  gait(e, fast ? kGaitRun : kGaitTrot);
  p->sub_state = s.follow;
}

// The leader's stride is at the key ratio of slot 0 (0 or above 9999: no
// ratio, any frame serves).
bool at_start_ratio(const MotionPlayer* mp) {
  const int ratio = group().slot_phase[0];
  return ratio == 0 || ratio > 9999 || motion_at_ratio(mp, ratio);
}

void start_stunt_motion(PlayerTableEntry e, int blend) {
  MatchPlayer* p = e.player;
  act_start_bookkeeping(e);
  handshake() = 1;
  leader_signal() = kSignalStarted;
  if (MotionPlayer* mp = mp_of(p)) {
    if (blend) start_motion_blend(mp, kStuntMotion, 0, static_cast<std::uint8_t>(blend));
    else set_motion(mp, kStuntMotion, 0);
  }
  event_counter(p) = 0;
  // The stunt is played on the spot.
  p->speed = 0;
}

void leader_approach_kind7(PlayerTableEntry e, const StuntKind& s) {
  MatchPlayer* p = e.player;
  // Once his first follower is in his slot he stops to turn with him
  // (running on, his run would turn him back toward his target).
  if (handshake() == 1) p->speed = 0;
  else move(e);
  g_event_scene.anchor_x = p->x;
  g_event_scene.anchor_z = p->z;
  g_event_scene.anchor_facing = p->facing;
  const int z = zone_class(e);
  MatchPlayer* f1 = follower(1);
  if (z & 3) bit(e, kBitHurry, 0);
  else if (f1 && ctl(f1).target_frames < 48) bit(e, kBitHurry, 0);
  else if (f1 && ctl(f1).target_frames > 96) bit(e, kBitHurry, 1);
  const bool inside = std::fabs(p->z) <= kStuntTouchLineZ;
  if (handshake() == 1 || z == 1) {
    if (!scene_bank_ready() || !inside) {
      cut_stunt_short(e);
      return;
    }
    if (f1) {
      const std::uint8_t opp = p->near_ids[(p->side & 1) ^ 1][0];
      if (is_player_id(opp) && dsq(p, &fig(opp)) < sq(kOpponentRoom)) return;
      if (!(zone_side_class(e) & 8)) {
        p->facing = a16(turn_angle_toward_scaled(f1->facing, p->facing, 512));
        if (angle_distance(p->facing, f1->facing) > kFacingMatch) return;
      }
    }
    MotionPlayer* mp = mp_of(p);
    if (!mp || !at_start_ratio(mp)) return;
    start_stunt_motion(e, 8);
    target_home(e);
    p->aim_angle_b = toward(p, p->target_x, p->target_z);
    const std::uint8_t m = a16(p->aim_angle_b - p->facing) > 0x8000 ? 1 : 0;
    mp->mirror = m;
    group().pair_mirror = m;
    p->move_angle = p->facing;
    sample_lead_poses(e);
    p->sub_state = s.stunt;
    return;
  }
  if (handshake() != kHandshakeOff && inside) return;
  cut_stunt_short(e);
}

void leader_approach(PlayerTableEntry e, const StuntKind& s) {
  if (g_scene_flags.scene_frames > static_cast<std::uint32_t>(kLeaderRunSeconds * fps())) {
    cut_stunt_short(e);
    return;
  }
  if (s.kind == 7) {
    leader_approach_kind7(e, s);
    return;
  }
  MatchPlayer* p = e.player;
  move(e);
  g_event_scene.anchor_x = p->x;
  g_event_scene.anchor_z = p->z;
  g_event_scene.anchor_facing = p->facing;
  const int z = zone_class(e);
  if (s.kind == 10 && (z == 1 || z == 2) && control_bit(e, kBitRun)) bit(e, kBitRun, 0);
  if (z != 1 && z != 2) return;
  const std::uint8_t phase = e.control->request.request_phase;
  if (s.kind == 10 && phase != 3 && phase != 4) return;
  MotionPlayer* mp = mp_of(p);
  if (!mp || !at_start_ratio(mp)) return;
  if (!scene_bank_ready() || team_mate_ahead_in_line(e)) {
    cut_stunt_short(e);
    return;
  }
  if (z == 2 && event_delay_b(p) > 0) {
    event_delay_b(p) = static_cast<std::uint8_t>(event_delay_b(p) - 1);
    return;
  }
  start_stunt_motion(e, s.kind == 8 ? 0 : 8);
  const std::uint8_t m = p->x * p->z < 0.0f ? 0 : 1;
  mp->mirror = m;
  group().pair_mirror = m;
  if (s.kind == 8) p->move_angle = p->facing;
  else p->facing = p->move_angle;
  if (s.kind != 10) sample_lead_poses(e);
  p->sub_state = s.stunt;
}

// Kinds 8 and 9 share one script with their own frames.
struct HoldFrames {
  int ready_base, loop_to, loop_at, give_up, joined, hold_at, hold_to, a1, a0, b1, b0;
  int end_lead, end_f1, end_f2, all_lead, all_f1, all_f2;
};
constexpr HoldFrames kKind8 = {104, 104, 141, 142, 144, 339, 280, 196, 136, 120, 60, 404, 260, 184, 340, 196, 120};
constexpr HoldFrames kKind9 = {122, 122, 181, 182, 184, 355, 296, 216, 156, 176, 116, 510, 370, 330, 356, 216, 176};

void give_up(MatchPlayer* p, std::uint16_t motion) {
  handshake() = kHandshakeOff;
  if (MotionPlayer* mp = mp_of(p)) set_motion(mp, motion, 0);
}

void stunt_kind8_9(MatchPlayer* p, const HoldFrames& h) {
  std::uint8_t& c = event_counter(p);
  MatchPlayer* f1 = follower(1);
  MatchPlayer* f2 = follower(2);
  MatchPlayer* f3 = follower(3);
  switch (handshake()) {
    case 1:
      if (c == 0 && at(p, h.ready_base - sync_frame(0))) c = 1;
      if (at(p, h.loop_at) && c > 0) {
        jump(p, h.loop_to, 0);
        c = static_cast<std::uint8_t>(c - 1);
        if (near(1)) c = static_cast<std::uint8_t>(c + 1);
      }
      if (at(p, h.give_up) && c == 0) give_up(p, kGiveUpMotion);
      break;
    case 2:
      if (f1 && at(f1, 2)) jump(p, h.joined, below(p, h.loop_to) ? 16 : 10);
      if (f1 && at(f1, sync_frame(0))) c = 1;
      if (at(p, h.hold_at) && c > 0) {
        jump(p, h.hold_to, 0);
        if (f1 && beyond(f1, h.a0)) jump(f1, h.a0);
        else c = 2;
        c = static_cast<std::uint8_t>(c - 1);
        if (near(2)) c = static_cast<std::uint8_t>(c + 1);
      }
      if (f1 && at(f1, h.a1) && c == 0) {
        jump(p, h.end_lead);
        jump(f1, h.end_f1);
        handshake() = kHandshakeOff;
      } else if (at(p, h.hold_at + 1) && c > 0) {
        jump(p, h.hold_to, 0);
        if (f1 && at(f1, h.a1)) jump(f1, h.a0, 0);
      }
      break;
    case 3:
      if (f2 && at(f2, sync_frame(1))) c = 1;
      if (at(p, h.hold_at) && c > 0) {
        jump(p, h.hold_to, 0);
        if (f1 && beyond(f1, h.a0)) jump(f1, h.a0);
        else c = 2;
        if (f2 && beyond(f2, h.b0)) jump(f2, h.b0);
        else c = 2;
        c = static_cast<std::uint8_t>(c - 1);
        if (near(3)) c = static_cast<std::uint8_t>(c + 1);
      }
      if (f2 && at(f2, h.b1) && c == 0) {
        jump(p, h.end_lead);
        if (f1) jump(f1, h.end_f1);
        jump(f2, h.end_f2);
        handshake() = kHandshakeOff;
        break;
      }
      if (at(p, h.hold_at + 1) && c > 0) jump(p, h.hold_to, 0);
      if (f1 && at(f1, h.a1)) jump(f1, h.a0, 0);
      if (f2 && at(f2, h.b1)) jump(f2, h.b0, 0);
      break;
    case 4: {
      const bool in_place = beyond(p, h.hold_to) && (!f1 || beyond(f1, h.a0)) && (!f2 || beyond(f2, h.b0)) &&
                            (!f3 || beyond(f3, sync_frame(2)));
      c = in_place ? 0 : 1;
      if (c == 0) {
        jump(p, h.all_lead);
        if (f1) jump(f1, h.all_f1);
        if (f2) jump(f2, h.all_f2);
        handshake() = kHandshakeOff;
      } else if (at(p, h.hold_at)) {
        jump(p, h.hold_to, 0);
        if (f1 && beyond(f1, h.a0)) jump(f1, h.a0);
        else c = 2;
        if (f2 && beyond(f2, h.b0)) jump(f2, h.b0);
        else c = 2;
        c = static_cast<std::uint8_t>(c - 1);
      }
      break;
    }
    default: {  // the ending, a give-up or a break-up
      const int n = followers();
      if (at(p, h.give_up) && n == 0 && motion_of(p) == kStuntMotion) {
        give_up(p, kGiveUpMotion);
        break;
      }
      if (n == 0 || !at(p, h.hold_at + 1)) break;
      if (n >= 2 && f2 && below(f2, h.b0) && f1 && at(f1, h.a1 - 1)) {
        jump(p, h.hold_to, 0);
        jump(f1, h.a0, 0);
        break;
      }
      if (f1 && below(f1, h.a0) && at(p, h.hold_at)) {
        jump(p, h.hold_to, 0);
        break;
      }
      if (n >= 2 && f2) jump(f2, h.end_f2);
      if (f1) jump(f1, h.end_f1);
      jump(p, h.end_lead);
      break;
    }
  }
}

void stunt_kind10(MatchPlayer* p) {
  std::uint8_t& c = event_counter(p);
  MatchPlayer* f1 = follower(1);
  MatchPlayer* f2 = follower(2);
  MatchPlayer* f3 = follower(3);
  switch (handshake()) {
    case 1:
      if (c == 0 && at(p, lead_frame(0) - sync_frame(0))) c = 1;
      if (at(p, 219) && c > 0) {
        c = static_cast<std::uint8_t>(c - 1);
        if (near(1)) {
          jump(p, 132, 0);
          c = static_cast<std::uint8_t>(c + 1);
        }
      }
      if (at(p, 220) && c == 0) {
        handshake() = kHandshakeOff;
        if (MotionPlayer* mp = mp_of(p)) set_motion(mp, kGiveUpMotionKind10, 0);
      }
      break;
    case 2:
      if (c == 0) {
        if (f1 && at(f1, 2)) {
          jump(p, 248 - sync_frame(0) + 2, 8);
          c = 1;
        } else if (at(p, lead_frame(1) - sync_frame(1))) {
          c = 1;
        }
      }
      if (c > 0 && at(p, 403)) {
        c = static_cast<std::uint8_t>(c - 1);
        if (near(2)) c = static_cast<std::uint8_t>(c + 1);
        if (c == 0) {
          jump(p, 596);
          if (f1) jump(f1, 388);
          handshake() = kHandshakeOff;
        } else {
          jump(p, 348, 0);
          if (f1 && beyond(f1, 140)) jump(f1, 140);
        }
      }
      break;
    case 3:
      if (below(p, 348) && f2 && at(f2, 123)) jump(f2, 68, 0);
      if (c == 0) {
        if (at(p, 347)) {
          if (f1) jump(f1, 139, 0);
          if (f2 && !below(f2, 69)) jump(f2, 67, 12);
        }
        if (beyond(p, 348)) c = 1;
      }
      if (c > 0 && at(p, 403)) {
        c = static_cast<std::uint8_t>(c - 1);
        if (near(3)) c = static_cast<std::uint8_t>(c + 1);
        if (f2 && below(f2, 68)) c = 1;
        if (c > 0) {
          if (beyond(p, 348)) jump(p, 348, 0);
          if (f1) jump(f1, 140, 0);
          if (f2 && beyond(f2, 68)) jump(f2, 68, 12);
        } else {
          jump(p, 596);
          if (f1) jump(f1, 388);
          if (f2) jump(f2, 316);
          handshake() = kHandshakeOff;
        }
      }
      break;
    case 4:
      if (below(p, 348) || (f1 && below(f1, 140)) || (f2 && below(f2, 68))) {
        if (at(p, 403)) {
          jump(p, 348, 0);
          if (f1) jump(f1, 140, 0);
          if (f2 && beyond(f2, 68)) jump(f2, 68, 0);
        } else if (f2 && at(f2, 123)) {
          jump(f2, 68, 0);
        }
      } else {
        c = 1;
      }
      if (c > 0 && f3) {
        const int d = sync_frame(2) - static_cast<int>(frame_of(f3));
        jump(p, 436 - d, 12);
        if (f1) jump(f1, 228 - d, 12);
        if (f2) jump(f2, 156 - d, 12);
        handshake() = kHandshakeOff;
      }
      break;
    default: {
      const int n = followers();
      if (at(p, 220) && n == 0 && motion_of(p) == kStuntMotion) {
        if (MotionPlayer* mp = mp_of(p)) set_motion(mp, kGiveUpMotionKind10, 0);
        c = 0;
        break;
      }
      if (n == 0 || !at(p, 404)) break;
      if (n >= 2 && f2 && below(f2, 68) && f1 && at(f1, 195)) {
        jump(p, 348, 0);
        jump(f1, 140, 0);
        break;
      }
      if (f1 && below(f1, 140) && at(p, 403)) {
        jump(p, 348, 0);
        break;
      }
      if (n >= 2 && f2) jump(f2, 316);
      if (f1) jump(f1, 388);
      jump(p, 596);
      break;
    }
  }
}

void stunt_kind7(MatchPlayer* p) {
  std::uint8_t& c = event_counter(p);
  MatchPlayer* f1 = follower(1);
  MatchPlayer* f2 = follower(2);
  switch (handshake()) {
    case 1:
      if (c == 0 && at(p, 81)) c = 1;
      if (at(p, 121) && c > 0) {
        jump(p, 82, 0);
        c = static_cast<std::uint8_t>(c - 1);
        if (near(1)) c = static_cast<std::uint8_t>(c + 1);
      }
      if (at(p, 122) && c == 0) {
        jump(p, 520);
        handshake() = kHandshakeOff;
      }
      break;
    case 2:
      if (f1 && at(f1, 0)) jump(p, 122);
      if (f1 && at(f1, sync_frame(0))) c = 1;
      if (at(p, 211) && c > 0) {
        jump(p, 182, 0);
        if (f1 && beyond(f1, 60)) jump(f1, 60);
        else c = 2;
        c = static_cast<std::uint8_t>(c - 1);
        if (near(2)) c = static_cast<std::uint8_t>(c + 1);
      }
      if (f1 && at(f1, 90) && c == 0) {
        jump(p, 182);
        jump(f1, 306);
        handshake() = kHandshakeOff;
        break;
      }
      if (at(p, 212) && c > 0) jump(p, 182, 0);
      if (f1 && at(f1, 90)) jump(f1, 60, 0);
      break;
    case 3:
      c = beyond(p, 182) && (!f1 || beyond(f1, 60)) && (!f2 || beyond(f2, sync_frame(1))) ? 0 : 1;
      if (c == 0) {
        jump(p, 212);
        if (f1) jump(f1, 90);
        handshake() = kHandshakeOff;
      } else if (at(p, 211)) {
        jump(p, 182, 0);
        if (f1 && beyond(f1, 60)) jump(f1, 60, 0);
        else c = 2;
        c = static_cast<std::uint8_t>(c - 1);
      }
      break;
    default:
      if (followers() > 0) {
        if (f1 && at(f1, 89)) {
          jump(p, 182);
          jump(f1, 306);
        }
        if (at(p, 212)) jump(p, f1 && frame_of(f1) <= 392.0f ? 182 : 520, 0);
      } else if (at(p, 122)) {
        jump(p, 520);
      }
      break;
  }
}

void leader_stunt(PlayerTableEntry e, const StuntKind& s) {
  MatchPlayer* p = e.player;
  switch (s.kind) {
    case 7: stunt_kind7(p); break;
    case 8: stunt_kind8_9(p, kKind8); break;
    case 9: stunt_kind8_9(p, kKind9); break;
    default: stunt_kind10(p); break;
  }
  if (finished(p)) leader_walks_home(e);
}

// --- the followers ---

void break_up_turn(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const MatchPlayer* leader = celebration_focus();
  collision_class(p) = 0;
  const bool s = leader && a16(toward(p, leader) - p->facing) > 0x8000;
  const std::uint16_t to = a16(s ? p->facing + 1024 : p->facing - 1024);
  p->facing = a16(turn_angle_toward_scaled(to, p->facing, 8192));
  p->move_angle = p->facing;
  if (MotionPlayer* mp = mp_of(p)) {
    mp->mirror = s ? 0 : 1;
    start_motion_blend(mp, kBreakUpTurn, 0, 10);
  }
  p->sub_state = kLeftGroupAct;
}

// The caller leaves the queue; the places are counted again, and a
// follower too far from the leader goes back to the approach.
void break_up_group(PlayerTableEntry e, const StuntKind& s) {
  leave_group(e);
  SceneGroup& g = group();
  g.current_slot = 0;
  for (int i = 0; i < g.joined_count && i < kSceneGroupSlots; ++i) {
    if (!is_player_id(g.joined[i])) break;
    MatchPlayer& m = fig(g.joined[i]);
    g.current_slot = static_cast<std::uint8_t>(g.current_slot + 1);
    if (static_cast<std::int64_t>(ctl(&m).scene_distance) >= s.reach) {
      g.current_slot = static_cast<std::uint8_t>(g.current_slot - 1);
      m.sub_state = s.follow;
    }
  }
}

void take_place(PlayerTableEntry e, const StuntKind& s) {
  SceneGroup& g = group();
  const int n = g.current_slot;
  const int mine = e.control->group_slot;
  if (n >= kSceneGroupSlots || mine < 1 || mine > kSceneGroupSlots) return;
  const std::uint8_t other = g.joined[n];
  g.joined[mine - 1] = other;
  if (is_player_id(other)) ctl(&fig(other)).group_slot = static_cast<std::uint8_t>(mine);
  g.joined[n] = e.player->id;
  g.current_slot = static_cast<std::uint8_t>(n + 1);
  e.control->group_slot = static_cast<std::uint8_t>(n + 1);
  if (n < 3 && s.wait[n] != 0) e.player->sub_state = s.wait[n];
}

// Kind 10: only the nearest of the approaching followers takes a place (on
// equal distance the later place).
bool nearest_approaching(PlayerTableEntry e, const StuntKind& s) {
  const SceneGroup& g = group();
  const std::uint32_t mine = e.control->scene_distance;
  for (int i = 0; i < g.joined_count && i < kSceneGroupSlots; ++i) {
    if (!is_player_id(g.joined[i]) || g.joined[i] == e.player->id) continue;
    MatchPlayer& m = fig(g.joined[i]);
    if (m.sub_state != s.follow) continue;
    const std::uint32_t d = ctl(&m).scene_distance;
    if (d < mine || (d == mine && i + 1 > e.control->group_slot)) return false;
  }
  return true;
}

void follower_approach(PlayerTableEntry e, const StuntKind& s) {
  move(e);
  const std::int64_t d = e.control->scene_distance;
  if (s.kind == 7) {
    if (d < 2048) leave_group(e);
    else if (d < s.reach) take_place(e, s);
    else if (handshake() == kHandshakeOff) leave_group(e);
    return;
  }
  if (leader_signal() != kSignalStarted) {
    if (handshake() == kHandshakeOff) leave_group(e);
    return;
  }
  const std::int64_t close = s.kind == 10 ? 2048 : 1536;
  if (d < close) leave_group(e);
  else if (d < s.reach && (s.kind != 10 || nearest_approaching(e, s))) take_place(e, s);
}

// One row per wait sub-state: the start test, the handshake it moves on,
// the follower's motion, and what he does when the stunt is off.
enum class OnOff : std::uint8_t { LeaveAndTurn, BreakUpAndTurn, GiveBackSlot, Leave };
enum class FacingFrom : std::uint8_t { Leader, LeadFacing, LeadFacingKeepMove };
struct WaitRow {
  std::uint16_t sub;
  int most;            // start only while the handshake is at most this (-1 any)
  bool leader_counter; // the leader's hold counter must be running
  int from;            // the handshake the start moves on (-1 any)
  bool break_below;    // a handshake below `from` breaks up, one above waits
  bool clear_counter;  // the start clears the leader's counter
  bool turn_on_break;  // kind 7: the break-up ends in a turn
  bool off_on_break;   // kind 10: a break-up sets the handshake off
  FacingFrom facing;
  std::uint16_t motion;
  std::uint8_t blend, slot;
  OnOff on_off;
};
constexpr WaitRow kWaits[] = {
    {41, -1, true, -1, false, false, true, false, FacingFrom::Leader, 1435, 10, 0, OnOff::LeaveAndTurn},
    {43, -1, true, 2, false, false, true, false, FacingFrom::Leader, 1436, 10, 1, OnOff::BreakUpAndTurn},
    {76, 1, true, 1, false, true, false, false, FacingFrom::Leader, 1435, 8, 0, OnOff::GiveBackSlot},
    {78, 2, false, 2, false, false, false, false, FacingFrom::Leader, 1436, 8, 1, OnOff::GiveBackSlot},
    {80, 3, false, 3, true, false, false, false, FacingFrom::Leader, 1437, 8, 2, OnOff::Leave},
    {49, 1, true, 1, false, false, false, false, FacingFrom::Leader, 1435, 8, 0, OnOff::Leave},
    {51, 2, false, 2, false, false, false, false, FacingFrom::Leader, 1436, 8, 1, OnOff::Leave},
    {53, 3, false, 3, true, false, false, false, FacingFrom::Leader, 1437, 8, 2, OnOff::Leave},
    {59, 1, true, 1, false, true, false, true, FacingFrom::LeadFacing, 1436, 8, 0, OnOff::GiveBackSlot},
    {61, 2, true, 2, false, true, false, true, FacingFrom::LeadFacingKeepMove, 1437, 8, 1, OnOff::GiveBackSlot},
    {63, 3, true, 3, true, true, false, false, FacingFrom::LeadFacing, 1438, 8, 2, OnOff::GiveBackSlot},
};

const WaitRow* wait_row(std::uint16_t sub) {
  for (const WaitRow& r : kWaits)
    if (r.sub == sub) return &r;
  return nullptr;
}

void break_up(PlayerTableEntry e, const StuntKind& s, const WaitRow& r) {
  break_up_group(e, s);
  if (r.off_on_break) handshake() = kHandshakeOff;
  if (r.turn_on_break) break_up_turn(e);
}

// The leader's pose for slot b at his motion's frame a: with predict, as
// his motion would stand having run on from frame c to a (and one step of
// his speed further); without, at frame a where he stands. The point of
// his motion there goes into the group's slot point b; his place, facing
// and frame are put back.
void sample_slot_pose(int a, bool predict, MatchPlayer* leader, int b, int c) {
  MotionPlayer* mp = mp_of(leader);
  if (!mp || b < 0 || b >= kSceneGroupSlots) return;
  const float sx = leader->x, sz = leader->z, frame = mp->frame;
  const std::uint16_t facing = leader->facing;
  if (predict) {
    predict_motion_end_from(leader, leader->x, leader->z, leader->facing, static_cast<std::uint16_t>(c),
                            static_cast<std::uint16_t>(a));
    leader->x += leader->vx;
    leader->z += leader->vz;
  } else {
    mp->frame = static_cast<float>(a);
  }
  motion_hold_point(leader, mp->motion_id, static_cast<float>(a), leader->facing, mp->mirror);
  group().slot_point_x[b] = g_bone_world_position.x;
  group().slot_point_y[b] = g_bone_world_position.y;
  group().slot_point_z[b] = g_bone_world_position.z;
  leader->x = sx;
  leader->z = sz;
  leader->facing = facing;
  mp->frame = frame;
}

// Kind 10: the first follower samples the leader's poses for slots 0 and 1,
// the third for slot 2, before he is placed.
void sample_kind10_poses(const WaitRow& r, MatchPlayer* leader) {
  if (r.slot == 0) {
    sample_slot_pose(sync_frame(0) + 208, true, leader, 0, 212);
    sample_slot_pose(296, true, leader, 1, 212);
  } else if (r.slot == 2) {
    sample_slot_pose(436, true, leader, 2, 404);
  }
}

// Starts the follower's motion placed in his slot against the leader.
void follower_start(PlayerTableEntry e, const StuntKind& s, const WaitRow& r, MatchPlayer* leader) {
  MatchPlayer* p = e.player;
  const int hs = static_cast<int>(handshake());
  if (r.from >= 0 && hs != r.from) {
    if (!r.break_below || hs < r.from) break_up(e, s, r);
    return;
  }
  handshake() = static_cast<std::uint32_t>(r.from >= 0 ? r.from + 1 : 2);
  if (r.clear_counter) event_counter(leader) = 0;
  follower_act_start(e);
  p->facing = r.facing == FacingFrom::Leader ? leader->facing : g_event_scene.anchor_facing;
  if (r.facing != FacingFrom::LeadFacingKeepMove) p->move_angle = p->facing;
  if (s.kind == 10) sample_kind10_poses(r, leader);
  slot_point(leader, r.slot, p->x, p->z);
  p->target_x = p->x;
  p->target_z = p->z;
  p->speed = 0;
  if (MotionPlayer* mp = mp_of(p)) {
    mp->mirror = mirror_of(leader);
    start_motion_blend(mp, r.motion, 0, r.blend);
  }
  p->sub_state = s.act[r.slot];
}

// A follower whose place lies inside his turning circle cannot steer onto
// it: run on, he would circle it for good at his speed (a kind-7 follower
// joins at a sprint, and one who overshoots while the leader's counter is
// not yet running turns round at a run). He eases to the fastest gait (a
// walk at least) whose circle leaves the place outside it, where steering
// closes on it. The place is inside the circle on its side when
// d < 2 r sin(off); one behind him counts as inside within 2 r.
void ease_into_place(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (p->speed <= gait_speed(kGaitWalk)) return;
  const double d = std::sqrt(static_cast<double>(dsq(p, p->target_x, p->target_z)));
  const std::uint32_t off = angle_distance(p->move_angle, toward(p, p->target_x, p->target_z));
  const double side = off >= 0x4000 ? 1.0 : std::sin(static_cast<double>(off) * kAngleToRadians);
  const double across = 2.0 * kTurnRadiusPerSpeed * side;
  if (d >= static_cast<double>(p->speed) * across) return;
  const double most = d / across;
  std::uint8_t g = kGaitWalk;
  while (g < kGaitSprint && static_cast<double>(gait_speed(g + 1)) <= most) ++g;
  if (g < e.control->request.gait) request_motion(e, g);
  approach_speed(p, gait_speed(g), kEaseFrames);
}

void follower_wait(PlayerTableEntry e, const StuntKind& s) {
  MatchPlayer* p = e.player;
  const WaitRow* r = wait_row(p->sub_state);
  MatchPlayer* leader = celebration_focus();
  if (!r || !leader) return;
  move(e);
  ease_into_place(e);
  if (p->sub_state == kKind7FirstWait && handshake() == 0) {
    if (scene_bank_ready() && e.control->target_frames <= 34) {
      handshake() = 1;
    } else if (!scene_bank_ready() && g_scene_flags.scene_frames > 1024) {
      leave_group(e);
      handshake() = kHandshakeOff;
      return;
    }
  }
  const int hs = static_cast<int>(handshake());
  const bool ready = leader_signal() == kSignalStarted && (r->most < 0 || hs <= r->most) &&
                     (!r->leader_counter || event_counter(leader) > 0) && follower_slot_ready(e);
  if (ready && hs != kHandshakeOff) {
    follower_start(e, s, *r, leader);
    return;
  }
  if (hs != kHandshakeOff) return;
  switch (r->on_off) {
    case OnOff::LeaveAndTurn:
      leave_group(e);
      break_up_turn(e);
      break;
    case OnOff::BreakUpAndTurn:
      break_up_group(e, s);
      break_up_turn(e);
      break;
    case OnOff::GiveBackSlot:
      if (group().current_slot > 0) group().current_slot = static_cast<std::uint8_t>(group().current_slot - 1);
      leave_group(e);
      break;
    case OnOff::Leave: leave_group(e); break;
  }
}

void follower_act(PlayerTableEntry e) {
  if (!finished(e.player)) return;
  follower_release(e);
  follow_up_and_walk_home(e);
}

void group_act(PlayerTableEntry e) {
  int place = 0;
  const StuntKind* s = stunt_of_substate(e.player->sub_state, place);
  if (!s) return;
  const std::uint16_t sub = e.player->sub_state;
  if (sub == s->start) leader_start(e, *s);
  else if (sub == s->approach) leader_approach(e, *s);
  else if (sub == s->stunt) leader_stunt(e, *s);
  else if (sub == s->follow) follower_approach(e, *s);
  else if (place > 0 && s->wait[place - 1] == sub) follower_wait(e, *s);
  else follower_act(e);
}

}  // namespace

// A team-mate in an act or an opponent in a motion of his own stands in
// the player's way: within 2048 and 16 angle-gap units of his facing.
bool celebration_local::team_mate_ahead_in_line(PlayerTableEntry e) {
  const MatchPlayer* p = e.player;
  for (int id = 1; id <= 22; ++id) {
    if (id == p->id) continue;
    MatchPlayer& o = fig(static_cast<std::uint8_t>(id));
    const bool mate = same_team(p, &o);
    if (mate ? ctl(&o).scene_lock == 0 : collision_class(&o) == 0) continue;
    if (dsq(p, &o) > sq(2048)) continue;
    if ((angle_distance(toward(p, &o), p->facing) >> 8) < 16) return true;
  }
  return false;
}

// Zone classes of the pitch-zone code: 0 open play, 1 along the touch
// line, 2 near it, 4 wide in the box, 255 elsewhere.
int celebration_local::zone_class(PlayerTableEntry e) {
  const int c = e.control->scene_slot;
  switch (c) {
    case 0: case 4: case 6: case 7: case 32: case 36: case 38: case 39: return 0;
    case 48: case 52: case 54: case 55: return std::fabs(e.player->z) > 3368.0f ? 4 : 0;
    case 56: case 60: case 62: case 63: return 2;
    case 120: case 124: case 126: case 127: return 1;
    default: return 255;
  }
}

celebration_local::StepHandler celebration_local::group_act_step(std::uint16_t sub) {
  int place = 0;
  return stunt_of_substate(sub, place) ? group_act : nullptr;
}

bool celebration_local::group_act_pre_step(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  int place = 0;
  const StuntKind* s = stunt_of_substate(p->sub_state, place);
  if (!s) return false;
  if (is_focus(p)) {
    if (p->sub_state == s->approach || (p->sub_state == s->start && s->kind != 7)) {
      p->target_x = g_event_scene.scene_target_x;
      p->target_z = g_event_scene.scene_target_z;
    }
    return true;
  }
  if (p->sub_state == s->follow) approach_target(e, group().current_slot);
  else if (place > 0 && s->wait[place - 1] == p->sub_state) target_slot(e, place - 1);
  return true;
}

void celebration_local::sample_lead_poses(PlayerTableEntry e) {
  const MatchPlayer* p = e.player;
  const MotionPlayer* mp = mp_of(p);
  if (!mp) return;
  SceneGroup& g = group();
  const std::uint32_t n = g.group_size < kSceneGroupSlots ? g.group_size : kSceneGroupSlots;
  for (std::uint32_t i = 0; i < n; ++i) {
    motion_hold_point(p, mp->motion_id, 2.0f * static_cast<float>(i), p->facing, mp->mirror);
    g.slot_point_x[i] = g_bone_world_position.x;
    g.slot_point_y[i] = g_bone_world_position.y;
    g.slot_point_z[i] = g_bone_world_position.z;
  }
}

int celebration_local::zone_side_class(PlayerTableEntry e) {
  const int c = e.control->scene_slot;
  int k = c <= 55 ? 0 : c <= 63 ? 2 : (c >= 120 && c <= 127) ? 1 : 0;
  if (c == 6 || c == 38 || c == 54 || c == 62 || c == 126) k += 0x10;
  if (c == 7 || c == 39 || c == 55 || c == 63 || c == 127) k += 8;
  return k;
}
