// Scene-motion celebrations of the goal scene: the scorer runs to the
// meeting point, starts a motion of the celebration's motion set (1434 and
// the composites after it) and is joined at a fixed frame of it by one
// team-mate, who has waited behind or beside him and plays the matching
// partner motion in a slot placed against the scorer.
//
//   kind 11             68 run, 69 start on arrival, 70 the motion; partner 155, 156
//   kinds 53, 101, 105  152 run, 153 start at the key ratio, 154; partner 155, 156
//   kind 61             157 run, 158 start when the partner is in; partner 159, 160
//   kind 62             161 run, 162, 163 first motion, 164 hold; partner 165, 166
//   kind 39 (partner)   139, 140 run beside the scorer
//   kind 77             133, 134; partner 135
//   kind 67             167 stop, 168, 169 the motion with its loop; partner 170
//   kind 1              207 run, 208 arc in, 209; partner 210, 211
//   kind 79             191 run, 192 the approach along the touch line, 193
//   kind 68             171..175 the scorer fetches the ball and carries it
//                       home; 176 team-mates, 177, 178 the greeting partner,
//                       179 the escort
//   every scene motion  101 plays to its end
//
// The handshake is the group's pair phase: 0 nobody ready, 1 the partner
// stands ready, 2 the scorer's motion has started (kind 1), and the chosen
// slot (SceneGroup::current_slot) names the partner's place where the kind
// lets the partner pick it. A partner whose scene is given up (the scene's
// end flag) goes back to the chase (gait 2, sub-state 9).
//
// Slot offsets are metres across and along the figure they are placed
// against, scaled to pitch units by the scale the step names (100 unless
// said). Frames are frames of the motions (60 Hz frames; the motion player
// scales them to the simulation rate), so the scripts hold at 60 and 50 Hz.
#include <cmath>
#include <cstdint>

#include "filesys/load_queue.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/core/match_random.h"
#include "match/core/match_shorthands.h"
#include "match/motion/head_look.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_hold.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/motion/motion_variants.h"
#include "match/motion/scripted_motion.h"
#include "match/scenes/celebration_local.h"
#include "match/scenes/celebration_records.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/scene_functions.h"
#include "match/scenes/scene_props_celebration.h"
#include "platform/math_constants.h"

using match_shorthands::fps;
using namespace scene_fields;
using namespace celebration_local;

namespace {

enum : std::uint16_t {
  kChaseJog = 9,
  kMeetingRun = 68,
  // The scorer's solo act of kind 39, which his side partner runs beside.
  kSoloRun = 88,
  kSoloHold = 90,
  kMeetingArrive = 69,
  kMeetingMotion = 70,
  kPlayToEnd = 101,
  kKind77Run = 134,
  kSidePartnerFollow = 140,
  kSceneRunStart = 152,
  kSceneRun = 153,
  kSceneMotionWait = 154,
  kPartnerJoin = 156,
  kKind61RunStart = 157,
  kKind61Run = 158,
  kKind61Join = 160,
  kKind62Run = 162,
  kKind62First = 163,
  kKind62Hold = 164,
  kKind62Join = 166,
  kKind67Start = 168,
  kKind67Motion = 169,
  kFetchRun = 172,
  kFetchPickUp = 173,
  kCarryHome = 174,
  kCarryMotion = 175,
  kFetchPartnerWalk = 177,
  kFetchPartnerWait = 178,
  kFetchEscort = 179,
  kKind79Approach = 192,
  kKind79Motion = 193,
  kKind1Run = 208,
  kKind1Motion = 209,
  kKind1PartnerMotion = 211,
};

constexpr std::uint16_t kSceneMotion = 1434;
constexpr std::uint16_t kTrickMotion = 1282, kTrickLoop = 1320, kKind67Turn = 1268;
constexpr std::uint8_t kCueStarted = 2;
constexpr float kSlotScale = 100.0f;
// The partner hangs back behind the scorer by 8/10 of the way a jog
// covers in the frames left to the switch.
constexpr std::int32_t kJogSpeed = 3328;

double rate_factor() { return fps() * 256.0 / 60.0; }
float rate_of(const MatchPlayer* p) {
  const MotionPlayer* mp = mp_of(p);
  return mp && mp->rate > 0.0f ? mp->rate : 1.0f;
}
bool plays(const MatchPlayer* p, std::uint16_t motion) { return motion_of(p) == motion; }
bool at(const MatchPlayer* p, int frame) {
  const MotionPlayer* mp = mp_of(p);
  return mp && motion_at_frame(mp, frame);
}
std::uint32_t& pair_phase() { return g_scene_group.pair_phase; }
bool scene_given_up() { return scene_flag(kSceneEndBit) != 0; }
std::uint8_t stride_mirror(PlayerTableEntry e) { return (e.control->request.control_flags >> 1) & 1u; }

void target_meeting(MatchPlayer* p) {
  p->target_x = g_event_scene.meeting_x;
  p->target_z = g_event_scene.meeting_z;
}
std::int64_t dsq_meeting(const MatchPlayer* p) { return dsq(p, g_event_scene.meeting_x, g_event_scene.meeting_z); }

// The point of a group slot placed against a figure standing at (ox, oz)
// with the facing and mirror: its offset across and along him, scaled.
void slot_point_at(float ox, float oz, std::uint16_t facing, std::uint8_t mirror, int slot, float scale, float& x,
                   float& z) {
  if (slot < 0 || slot >= kSceneGroupSlots) {
    x = ox;
    z = oz;
    return;
  }
  const float a = g_scene_group.slot_offset_x[slot], b = g_scene_group.slot_offset_z[slot];
  const float sx = (mirror ? -a : a) * scale, sz = b * scale;
  const std::int32_t h = static_cast<std::int32_t>(angle_distance(0xc000, facing));
  std::int32_t deg = h * 360 / 65536;
  if (!(facing <= 0x4000 || facing >= 0xc000)) deg = -deg;
  const float th = static_cast<float>(deg) * kDegreesToRadians;
  const float c = std::cos(th), s = std::sin(th);
  x = sx * c + sz * s + ox;
  z = sz * c - sx * s + oz;
}
void slot_point_around(const MatchPlayer* f, int slot, float scale, float& x, float& z) {
  slot_point_at(f->x, f->z, f->facing, mirror_of(f), slot, scale, x, z);
}

// The scene-motion anchor: where the player stands and faces at the frame
// of his current motion; the scene anchor is where he stands now.
void set_scene_motion_anchor(int frame, PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  EventSceneState& s = g_event_scene;
  s.anchor_x = p->x;
  s.anchor_z = p->z;
  s.anchor_facing = p->facing;
  predict_motion_end(p, s.origin_x, s.origin_z, s.origin_facing, static_cast<std::uint16_t>(frame));
}

// The target on the line from the anchor through the slot point, leading
// the player in by the frames given.
void lead_point(float ax, float az, float sx, float sz, int lead_frames, MatchPlayer* p) {
  const double l = std::sqrt(static_cast<double>(dsq(p, sx, sz)));
  const double ddx = sx - ax, ddz = sz - az;
  const double o = std::sqrt(ddx * ddx + ddz * ddz);
  const std::uint16_t r = angle_to_point(ax, az, sx, sz);
  const std::uint16_t t = toward(p, ax, az);
  const double w = angle_distance(t, r), b = angle_distance(p->facing, r);
  double lead = 0.0;
  if (w > 28672.0 && b < 4096.0) lead = o + 2560.0;
  else lead = std::trunc(o * (lead_frames * 0.005 + 1.0 - w / 32768.0) + l * (1.5 - b / 32768.0));
  p->target_x = ax + along_x(r, static_cast<float>(lead));
  p->target_z = az + along_z(r, static_cast<float>(lead));
}

// The nearest slot point on the player's side of the anchor; its side
// becomes the pair mirror and its slot the chosen slot, and the player is
// led toward it. Returns the slot point.
void nearest_side_slot_point(MatchPlayer* p, float ax, float az, std::uint16_t facing, int count, float& bx,
                             float& bz) {
  const std::uint8_t side = a16(angle_to_point(p->x, p->z, ax, az) - facing) <= 0x8000 ? 1 : 0;
  std::int64_t best = -1;
  bx = ax;
  bz = az;
  for (int i = 0; i < count && i < kSceneGroupSlots; ++i) {
    const std::uint8_t m = g_scene_group.slot_offset_x[i] < 0.0f ? side ^ 1 : side;
    float x = 0.0f, z = 0.0f;
    slot_point_at(ax, az, facing, m, i, 80.0f, x, z);
    const std::int64_t d = dsq(p, x, z);
    if (best >= 0 && d >= best) continue;
    best = d;
    bx = x;
    bz = z;
    g_scene_group.pair_mirror = m;
    g_scene_group.current_slot = static_cast<std::uint8_t>(i);
  }
  lead_point(ax, az, bx, bz, 0, p);
}

int slot_count() { return g_scene_group.valid_slots; }
std::uint16_t partner_angle(int slot) {
  return slot >= 0 && slot < kSceneGroupSlots ? g_scene_group.slot_facing[slot] : 0;
}
int contact_frame(int slot) {
  return slot >= 0 && slot < kSceneGroupSlots ? static_cast<int>(g_scene_group.slot_param_b[slot]) : 0;
}
int lead_frame(int slot) {
  return slot >= 0 && slot < kSceneGroupSlots ? static_cast<int>(g_scene_group.slot_param_a[slot]) : 0;
}

// The partner's motion starts against the scorer: his mirror, his facing
// turned by the slot's partner angle (the other way when he is mirrored),
// and the partner is brought onto the slot point by the contact frame.
void start_partner_against(PlayerTableEntry e, const MatchPlayer* f, std::uint16_t facing, std::uint16_t motion,
                           int slot) {
  MatchPlayer* p = e.player;
  const std::uint16_t angle = partner_angle(slot);
  const std::uint8_t m = mirror_of(f);
  p->facing = m ? a16(facing - angle) : a16(facing + angle);
  p->move_angle = p->facing;
  collision_class(p) = kCollisionStaged;
  e.control->scene_lock = 1;
  slot_point_around(f, slot, kSlotScale, p->target_x, p->target_z);
  state_work_word(p) = static_cast<std::int16_t>(contact_frame(slot));
  if (MotionPlayer* mp = mp_of(p)) {
    mp->mirror = m;
    start_motion_blend(mp, motion, 0, 10);
  }
}

// The partner closes in on his slot point so that he stands on it at his
// motion's contact frame (kept in the state work word).
void close_in_on_slot(MatchPlayer* p) {
  const int contact = state_work_word(p);
  const float left = (static_cast<float>(contact) - frame_of(p)) / rate_of(p);
  if (contact <= 0 || left < 1.0f) return;
  p->x += (p->target_x - p->x) / left;
  p->z += (p->target_z - p->z) / left;
}

void back_to_chase(PlayerTableEntry e) {
  gait(e, kGaitJog);
  e.player->sub_state = kChaseJog;
}

// The scorer; when the scene has none, the partner goes back to the chase
// and the answer is nullptr.
MatchPlayer* focus_or_back_to_chase(PlayerTableEntry e) {
  MatchPlayer* f = celebration_focus();
  if (!f) back_to_chase(e);
  return f;
}

// The scorer's scene motion starts at the mirror rule's ratio.
void start_scene_motion_at(PlayerTableEntry e, std::uint16_t next) {
  start_scene_motion(e);
  g_event_scene.scene_cue = kCueStarted;
  e.player->sub_state = next;
}

// The motion played after a scene motion: by the turn left to the
// formation spot and the side it lies on; 0 for motions without one.
std::uint16_t follow_up_scene_motion(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  target_home(e);
  target_facing(p) = toward(p, p->target_x, p->target_z);
  const std::uint32_t c = angle_distance(p->facing, target_facing(p));
  const std::uint8_t side = a16(p->facing - target_facing(p)) <= 0x8000 ? 1 : 0;
  const int m = side != mirror_of(p) ? 1 : 0;
  struct Row {
    std::uint16_t motion, wide[2], narrow[2];
  };
  constexpr Row kRows[] = {
      {1434, {1437, 1438}, {1435, 1436}}, {1439, {1440, 1441}, {1442, 1443}}, {1444, {1448, 1449}, {1446, 1447}},
      {1445, {1452, 1453}, {1450, 1451}}, {1454, {1457, 1458}, {1455, 1456}}, {1459, {1462, 1463}, {1460, 1461}},
  };
  for (const Row& r : kRows)
    if (r.motion == motion_of(p)) return c >= 0x4000 ? r.wide[m] : r.narrow[m];
  return 0;
}

void play_follow_up(PlayerTableEntry e) {
  MotionPlayer* mp = mp_of(e.player);
  if (!mp) return;
  if (const std::uint16_t m = follow_up_scene_motion(e)) start_motion_blend(mp, m, 0, 10);
  else play_next_motion(mp);
}

// Frame of a motion's loop mark (0: start, 1: end) in frames.
int mark_frame(std::uint16_t motion, int which) {
  const MotionRecord* r = motion_record(motion);
  return 2 * (which == 0 ? record_window_start_half(r) : record_window_end_half(r));
}

// --- 101: every scene motion plays to its end ---

int release_frame(std::uint16_t motion) {
  const std::uint16_t b = scene_base_motion(motion);
  if (b == kNoMotionVariant) return -1;
  switch (b) {
    case 0: return 306;
    case 1: return 170;
    case 35: case 36: return 40;
    case 65: case 66: case 234: case 235: case 372: case 373: return 200;
    case 88: case 89: case 146: case 147: return 300;
    case 237: case 238: return 210;
    case 370: case 371: return 150;
    case 374: case 375: return 180;
    case 406: case 407: return 350;
    default: break;
  }
  if (b >= 320 && b <= 348 && b % 5 != 4) return 40;
  return -1;
}

void play_scene_motion_to_end(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  motion_params(p);
  close_in_on_slot(p);
  e.control->scene_lock = 1;
  const int r = release_frame(motion_of(p));
  if (r >= 0 && at(p, r)) collision_class(p) = 0;
  if (!finished(p)) return;
  collision_class(p) = 0;
  e.control->scene_lock = 0;
  state_work_word(p) = 0;
  play_next_motion(mp_of(p));
  if (is_focus(p)) {
    end_scene_motion_and_go_home(e);
    return;
  }
  target_home(e);
  gait(e, kGaitJog);
  bit(e, kBitRun, 1);
  e.control->group_slot = 255;
  p->sub_state = kCelebrationWalkHome;
}

// --- kind 11, and kinds 53, 101, 105: the scorer ---

struct SceneKind {
  std::uint8_t kind, gait;
  std::uint16_t ratio;
  std::int64_t start_reach;
  int switch_frame;
  std::uint16_t switch_motion, partner_motion;
  int slot;
};
constexpr SceneKind kSceneKinds[] = {
    {11, kGaitRun, 0, 0, 198, 1435, 1436, 1},
    {53, kGaitTrot, 5000, 2304, 240, 1435, 1436, 0},
    {101, kGaitRun, 5000, 2304, 120, 1436, 1437, 0},
    {105, kGaitRun, 9444, 3072, 110, 1435, 1436, 0},
};
const SceneKind* scene_kind_row() {
  for (const SceneKind& k : kSceneKinds)
    if (k.kind == g_event_scene.scene_kind) return &k;
  return nullptr;
}

void run_to_meeting(PlayerTableEntry e, std::uint8_t g, std::uint16_t next) {
  MatchPlayer* p = e.player;
  target_meeting(p);
  gait(e, g);
  bit(e, kBitSlowIn, 1);
  if (dsq_target(p) > 0x1900000) bit(e, kBitRun, 1);
  move(e);
  p->sub_state = next;
}

void meeting_run_start(PlayerTableEntry e) { run_to_meeting(e, kGaitRun, kMeetingArrive); }

void meeting_run(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  move(e);
  if (!scene_bank_ready()) {
    if (dsq_target(p) < sq(2560)) give_up_scene(e);
    return;
  }
  if (dsq_target(p) > 788543) return;
  const std::uint8_t m = home_spot_side(e) == 0 ? 1 : 0;
  p->speed = 0;
  event_counter(p) = 0;
  start_scene_motion(e);
  if (MotionPlayer* mp = mp_of(p)) {
    mp->mirror = m;
    start_motion_blend(mp, kSceneMotion, 0, 10);
  }
  g_event_scene.scene_cue = kCueStarted;
  set_scene_motion_anchor(198, e);
  p->sub_state = kMeetingMotion;
}

// 70 and 154: the scorer's scene motion; at the switch frame, with the
// partner ready, the switch motion takes over and plays to its end.
void scene_motion_wait(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const SceneKind* k = scene_kind_row();
  motion_params(p);
  if (finished(p)) {
    if (p->sub_state == kMeetingMotion) {
      p->facing = target_facing(p);
      p->move_angle = p->facing;
    }
    play_next_motion(mp_of(p));
    end_scene_motion_and_go_home(e);
    return;
  }
  if (k && plays(p, kSceneMotion) && at(p, k->switch_frame) && pair_phase() != 0) {
    collision_class(p) = kCollisionStaged;
    if (MotionPlayer* mp = mp_of(p)) set_motion(mp, k->switch_motion, 0);
    p->sub_state = kPlayToEnd;
  }
}

void scene_run_start(PlayerTableEntry e) {
  run_to_meeting(e, g_event_scene.scene_kind == 53 ? kGaitTrot : kGaitRun, kSceneRun);
}

void scene_run(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const SceneKind* k = scene_kind_row();
  move(e);
  if (!k || dsq_meeting(p) <= 0x18FFFF) {
    give_up_scene(e);
    return;
  }
  if (control_bit(e, kBitRun)) {
    if (dsq_meeting(p) < sq(k->start_reach + 1280)) bit(e, kBitRun, 0);
    return;
  }
  if (!scene_bank_ready() || e.control->request.request_phase != kPhaseAtSpeed || dsq_meeting(p) >= sq(k->start_reach))
    return;
  if (!start_by_mirror_rule(p, kSceneMotion, k->ratio, home_spot_side(e))) return;
  start_scene_motion_at(e, kSceneMotionWait);
  set_scene_motion_anchor(k->switch_frame, e);
}

// --- the partner of kinds 11, 53, 101, 105 ---

// The point behind the scorer at 8/10 of a jog's way in the frames given.
void target_behind(MatchPlayer* p, const MatchPlayer* f, std::int64_t frames) {
  const auto way = static_cast<std::int64_t>(std::trunc(static_cast<double>(frames) * kJogSpeed / rate_factor()));
  const float d = static_cast<float>(8 * way / 10);
  const std::uint16_t back = a16(f->facing + 0x8000);
  p->target_x = f->x + along_x(back, d);
  p->target_z = f->z + along_z(back, d);
}

int frames_to_switch(const MatchPlayer* f, int switch_frame) {
  return plays(f, kSceneMotion) ? switch_frame - static_cast<int>(frame_of(f)) : switch_frame;
}

void partner_wait_behind(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = celebration_focus();
  const SceneKind* k = scene_kind_row();
  if (!f || !k) {
    back_to_chase(e);
    return;
  }
  const int d = frames_to_switch(f, k->switch_frame);
  target_behind(p, f, d);
  match_gait_to_player(e, f);
  bit(e, kBitRun, 0);
  move(e);
  if (scene_given_up()) {
    back_to_chase(e);
    return;
  }
  if (!plays(f, kSceneMotion)) return;
  const std::uint16_t back = a16(f->facing + 0x8000);
  if (d >= 0 && dsq_target(p) < sq(1280) && angle_distance(p->facing, back) >= 0x6000 &&
      angle_distance(toward(f, p), back) <= 0x1000)
    p->sub_state = kPartnerJoin;
  else
    back_to_chase(e);
}

void partner_join(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = celebration_focus();
  const SceneKind* k = scene_kind_row();
  if (!f || !k || scene_given_up()) {
    back_to_chase(e);
    return;
  }
  if (plays(f, k->switch_motion)) {
    start_partner_against(e, f, f->facing, k->partner_motion, k->slot);
    p->sub_state = kPlayToEnd;
    return;
  }
  if (!plays(f, kSceneMotion)) {
    // The scorer's motion ran out without the switch: the chance is lost.
    back_to_chase(e);
    return;
  }
  slot_point_around(f, k->slot, kSlotScale, p->target_x, p->target_z);
  const int n = static_cast<int>((k->switch_frame - frame_of(f)) / rate_of(f));
  const int g = gait_to_arrive_in(e, n, kGaitJog);
  request_motion(e, static_cast<std::uint8_t>(g < kGaitJog ? kGaitJog : g));
  move(e);
  if (frame_of(f) + rate_of(f) >= static_cast<float>(k->switch_frame - 1)) pair_phase() = 1;
}

// --- kind 61 ---

void kind61_run_start(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  target_meeting(p);
  gait(e, kGaitTrot);
  bit(e, kBitSlowIn, 1);
  bit(e, kBitRun, 1);
  move(e);
  p->sub_state = p->sub_state == kKind61RunStart ? kKind61Run : kKind62Run;
}

void kind61_run(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  move(e);
  if (dsq_target(p) < sq(1280)) {
    give_up_scene(e);
    return;
  }
  if (control_bit(e, kBitRun)) {
    if (pair_phase() != 0 || dsq_target(p) < sq(2560)) bit(e, kBitRun, 0);
    return;
  }
  if (pair_phase() == 0 || e.control->request.request_phase != kPhaseAtSpeed) return;
  const std::uint8_t m = home_spot_side(e);
  if (!start_by_mirror_rule(p, kSceneMotion, 3333, m)) return;
  start_scene_motion(e);
  g_event_scene.scene_cue = kCueStarted;
  set_scene_motion_anchor(contact_frame(0) + lead_frame(0), e);
  p->sub_state = kPlayToEnd;
}

void kind61_partner_wait(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = focus_or_back_to_chase(e);
  if (!f) return;
  target_behind(p, f, lead_frame(0));
  match_gait_to_player(e, f);
  bit(e, kBitRun, 0);
  move(e);
  if (plays(f, kSceneMotion)) {
    p->sub_state = kKind61Join;
    return;
  }
  if (scene_given_up()) {
    back_to_chase(e);
    return;
  }
  pair_phase() = 0;
  if (scene_bank_ready() && dsq_target(p) <= 0x3FFFF &&
      angle_distance(p->facing, toward(p, p->target_x, p->target_z)) <= 8192 &&
      angle_distance(p->facing, f->facing) <= 8192)
    pair_phase() = 1;
}

void kind61_partner_join(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = celebration_focus();
  if (!f || !plays(f, kSceneMotion)) {
    back_to_chase(e);
    return;
  }
  const EventSceneState& s = g_event_scene;
  slot_point_at(s.anchor_x, s.anchor_z, s.anchor_facing, mirror_of(f), 0, kSlotScale, p->target_x, p->target_z);
  const int lead = lead_frame(0);
  const int n = static_cast<int>((static_cast<float>(lead) - frame_of(f)) / rate_of(f));
  const int g = gait_to_arrive_in(e, n, kGaitTrot);
  request_motion(e, static_cast<std::uint8_t>(g < kGaitTrot ? kGaitTrot : g));
  move(e);
  if (frame_of(f) < static_cast<float>(lead)) return;
  start_partner_against(e, f, s.origin_facing, 1435, 0);
  slot_point_at(s.anchor_x, s.anchor_z, s.anchor_facing, mirror_of(f), 0, kSlotScale, p->target_x, p->target_z);
  p->sub_state = kPlayToEnd;
}

// --- kind 62 ---

void kind62_run(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (std::fabs(p->target_x) < 12441.0f) p->target_x += p->x >= 0.0f ? 10.0f : -10.0f;
  move(e);
  if (dsq_target(p) < sq(1280)) {
    give_up_scene(e);
    return;
  }
  if (control_bit(e, kBitRun)) {
    if (pair_phase() != 0 || std::fabs(p->z) > 4364.5f) bit(e, kBitRun, 0);
    return;
  }
  MotionPlayer* mp = mp_of(p);
  if (!mp || pair_phase() == 0 || e.control->request.request_phase != kPhaseAtSpeed || !motion_at_ratio(mp, 4500))
    return;
  set_motion(mp, kTrickMotion, 0);
  set_scene_motion_anchor(150, e);
  p->sub_state = kKind62First;
}

bool team_mate_in_substates(const MatchPlayer* p, std::uint16_t a, std::uint16_t b) {
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& o = fig(static_cast<std::uint8_t>(id));
    if (o.id != p->id && same_team(p, &o) && o.action_state == kActScripted && (o.sub_state == a || o.sub_state == b))
      return true;
  }
  return false;
}

void kind62_first_motion(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  motion_params(p);
  if (!finished(p)) return;
  if (MotionPlayer* mp = mp_of(p)) set_motion_at_frame(mp, kTrickLoop, 56.0f);
  p->sub_state = kKind62Hold;
}

void kind62_hold(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  motion_params(p);
  MotionPlayer* mp = mp_of(p);
  if (!mp) return;
  if (pair_phase() == 2) {
    mp->mirror = static_cast<std::uint8_t>((squad_player_of(*p).ability[9] >> 21) & 1u);
    collision_class(p) = kCollisionStaged;
    start_motion_blend(mp, kSceneMotion, 0, 10);
    g_event_scene.scene_cue = kCueStarted;
    p->sub_state = kPlayToEnd;
    return;
  }
  // The hold waits for a partner on his way in; with nobody left coming
  // it ends, or it would loop until the scene's time runs out.
  if (!team_mate_in_substates(p, 165, 166)) {
    play_next_motion(mp);
    end_scene_motion_and_go_home(e);
    return;
  }
  const int lo = mark_frame(kTrickLoop, 0), hi = mark_frame(kTrickLoop, 1);
  if (hi > lo && frame_of(p) >= static_cast<float>(hi)) mp->frame = static_cast<float>(lo);
}

void kind62_partner_wait(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = focus_or_back_to_chase(e);
  if (!f) return;
  const float d = std::trunc(252928.0f / static_cast<float>(rate_factor()));
  const std::uint16_t back = a16(f->facing + 0x8000);
  p->target_x = f->x + along_x(back, d);
  p->target_z = f->z + along_z(back, d);
  match_gait_to_player(e, f);
  bit(e, kBitRun, 0);
  move(e);
  if (scene_given_up()) {
    back_to_chase(e);
    return;
  }
  if (plays(f, kTrickMotion)) {
    p->sub_state = kKind62Join;
    return;
  }
  if (pair_phase() == 0 && scene_bank_ready() && dsq_target(p) < 0x10000 &&
      angle_distance(p->facing, f->facing) <= 0x3000)
    pair_phase() = 1;
}

void kind62_partner_join(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = celebration_focus();
  if (!f || scene_given_up() || !(plays(f, kTrickMotion) || plays(f, kTrickLoop) || plays(f, kSceneMotion))) {
    back_to_chase(e);
    return;
  }
  if (plays(f, kSceneMotion)) {
    start_partner_against(e, f, a16(f->facing + 0x8000), 1435, 0);
    // The partner faces the scorer: no partner angle.
    p->facing = a16(f->facing + 0x8000);
    p->move_angle = p->facing;
    motion_params(p);
    g_event_scene.scene_cue = kCueStarted;
    p->sub_state = kPlayToEnd;
    return;
  }
  slot_point_around(f, 0, kSlotScale, p->target_x, p->target_z);
  const int n = plays(f, kTrickMotion) ? static_cast<int>((150.0f - frame_of(f)) / rate_of(f)) : 0;
  const int g = gait_to_arrive_in(e, n, kGaitTrot);
  request_motion(e, static_cast<std::uint8_t>(g < kGaitTrot ? kGaitTrot : g));
  move(e);
  if (dsq_target(p) < sq(256)) pair_phase() = 2;
}

// --- the partner of kind 39 ---

void side_partner_start(PlayerTableEntry e) {
  gait(e, kGaitRun);
  bit(e, kBitSlowIn, 1);
  e.player->sub_state = kSidePartnerFollow;
}

// Aims the player at the point dist from the scorer, turned from his facing
// toward his open side (the other way when he is mirrored).
void aim_beside_focus(MatchPlayer* p, const MatchPlayer* f, std::uint16_t turn, float dist) {
  const std::uint16_t a = mirror_of(f) ? a16(f->facing + turn) : a16(f->facing - turn);
  p->target_x = f->x + along_x(a, dist);
  p->target_z = f->z + along_z(a, dist);
}

void side_partner_follow(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = focus_or_back_to_chase(e);
  if (!f) return;
  aim_beside_focus(p, f, 0x3000, 512.0f);
  move(e);
  if (dsq_target(p) < sq(256) && angle_distance(p->facing, f->facing) <= 4096) request_motion(e, kGaitJog);
  // The partner runs beside the scorer until his act is far enough on, or
  // over.
  const bool in_act = f->action_state == kActScripted && f->sub_state >= kSoloRun && f->sub_state <= kSoloHold;
  if ((plays(f, 1437) && frame_of(f) >= 160.0f) || !in_act) back_to_chase(e);
}

// --- kind 77 ---

void kind77_run_start(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const std::uint8_t m = home_spot_side(e) == 0 ? 1 : 0;
  target_meeting(p);
  gait(e, kGaitTrot);
  bit(e, kBitSlowIn, 1);
  set_control_mirror(e, m);
  move(e);
  p->sub_state = kKind77Run;
}

void kind77_run(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const std::uint8_t m = home_spot_side(e) == 0 ? 1 : 0;
  set_control_mirror(e, m);
  move(e);
  MotionPlayer* mp = mp_of(p);
  if (pair_phase() == 0) {
    if (dsq_meeting(p) < 0x190000) give_up_scene(e);
    return;
  }
  if (!mp || e.control->request.request_phase != kPhaseAtSpeed) return;
  if (mp->mirror != m) {
    pair_phase() = 0;
    return;
  }
  if (!motion_at_ratio(mp, 3000)) return;
  g_event_scene.scene_cue = kCueStarted;
  set_motion(mp, 1435, 0);
  mp->mirror = m;
  start_scene_motion(e);
  p->sub_state = kPlayToEnd;
}

void kind77_partner(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = focus_or_back_to_chase(e);
  if (!f) return;
  slot_point_at(f->x, f->z, f->facing, stride_mirror(player_entry(f)), 0, kSlotScale, p->target_x, p->target_z);
  match_gait_to_player(e, f);
  bit(e, kBitRun, 0);
  move(e);
  pair_phase() = 0;
  if (scene_given_up()) {
    back_to_chase(e);
    return;
  }
  if (plays(f, 1435)) {
    start_partner_against(e, f, f->facing, 1436, 0);
    p->sub_state = kPlayToEnd;
    return;
  }
  if (scene_bank_ready() && dsq_target(p) < sq(256) && angle_distance(p->facing, f->facing) <= 8192) pair_phase() = 1;
}

// --- kind 67 ---

void kind67_stand(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  target_meeting(p);
  gait(e, kGaitStand);
  move(e);
  p->sub_state = kKind67Start;
}

void kind67_start(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  move(e);
  if (e.control->request.request_phase != kPhaseStopped) return;
  MotionPlayer* mp = mp_of(p);
  if (!mp) return;
  mp->mirror = home_spot_side(e);
  target_home(e);
  target_facing(p) = toward(p, p->target_x, p->target_z);
  set_motion(mp, kKind67Turn, 0);
  event_counter(p) = 1;
  p->sub_state = kKind67Motion;
  g_event_scene.scene_cue = kCueStarted;
  set_scene_motion_anchor(128, e);
}

void kind67_motion(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  motion_params(p);
  MotionPlayer* mp = mp_of(p);
  if (!mp) return;
  if (motion_finished(mp)) {
    play_next_motion(mp);
    end_scene_motion_and_go_home(e);
    return;
  }
  if (pair_phase() != 0) {
    start_scene_motion(e);
    constexpr std::uint16_t kBySlot[] = {1438, 1436, 1434};
    const int slot = g_scene_group.current_slot < 3 ? g_scene_group.current_slot : 0;
    start_motion_blend(mp, kBySlot[slot], 0, 10);
    mp->mirror = g_scene_group.pair_mirror;
    collision_class(p) = kCollisionStaged;
    p->sub_state = kPlayToEnd;
    return;
  }
  const int lo = mark_frame(kKind67Turn, 0), hi = mark_frame(kKind67Turn, 1);
  if (hi > lo && event_counter(p) != 0 && at(p, hi)) {
    mp->frame = static_cast<float>(lo);
    event_counter(p) = static_cast<std::uint8_t>(event_counter(p) - 1);
  }
  if (hi > lo && at(p, lo)) request_motion(e, kGaitJog);
}

void kind67_partner(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = focus_or_back_to_chase(e);
  if (!f) return;
  const EventSceneState& s = g_event_scene;
  float rx = f->x, rz = f->z;
  if (plays(f, kKind67Turn)) {
    float bx = 0.0f, bz = 0.0f;
    nearest_side_slot_point(p, s.origin_x, s.origin_z, s.origin_facing, slot_count(), bx, bz);
    rx = s.origin_x;
    rz = s.origin_z;
  } else {
    p->target_x = f->x;
    p->target_z = f->z;
  }
  const int g1 = mark_frame(kKind67Turn, 0);
  if (!plays(f, kKind67Turn)) {
    request_motion(e, kGaitJog);
  } else if (frame_of(f) < static_cast<float>(g1)) {
    const int g = gait_to_arrive_in(e, static_cast<int>((static_cast<float>(g1) - frame_of(f)) / rate_of(f)), kGaitTrot);
    request_motion(e, static_cast<std::uint8_t>(g < kGaitTrot ? kGaitTrot : g));
  } else {
    match_gait_to_player(e, f);
  }
  bit(e, kBitRun, 0);
  move(e);
  if (scene_given_up()) {
    back_to_chase(e);
    return;
  }
  const std::int64_t d = dsq(p, rx, rz);
  const std::uint32_t o = angle_distance(p->facing, toward(p, rx, rz));
  const std::uint16_t fm = motion_of(f);
  if (fm == kKind67Turn) {
    const float ff = frame_of(f);
    const bool bank = scene_bank_ready() != 0;
    if (d > 0x23FFF && (d > 409599 || (bank && ff >= static_cast<float>(g1) && o <= 4096))) {
      if (bank && ff >= static_cast<float>(g1) && ff <= static_cast<float>(mark_frame(kKind67Turn, 1)) &&
          d > 0x24000 && d <= 409599 && o <= 4096)
        pair_phase() = 1;
      return;
    }
    leave_group(e);
    return;
  }
  struct Answer {
    std::uint16_t focus, partner;
    int slot;
  };
  constexpr Answer kAnswers[] = {{1434, 1435, 2}, {1436, 1437, 1}, {1438, 1439, 0}};
  for (const Answer& a : kAnswers) {
    if (fm != a.focus) continue;
    start_partner_against(e, f, f->facing, a.partner, a.slot);
    p->sub_state = kPlayToEnd;
    return;
  }
  if (d <= 409599) leave_group(e);
}

// --- kind 1 ---

void kind1_run_start(PlayerTableEntry e) { run_to_meeting(e, kGaitRun, kKind1Run); }

// The run bends around an opponent in the way toward the meeting point.
void arc_target(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const double d = std::sqrt(static_cast<double>(dsq_meeting(p)));
  std::uint16_t g = toward(p, g_event_scene.meeting_x, g_event_scene.meeting_z);
  if (const std::uint8_t o = neighbour_in_direction(e, g, 3072, (p->side & 1) ^ 1); o != 0)
    g = faces_other_player(e, o) != 0 ? a16(p->move_angle - 256) : a16(p->move_angle + 256);
  const std::uint16_t dir = a16(turn_angle_toward_scaled(g, p->facing, 256));
  p->target_x = p->x + along_x(dir, static_cast<float>(d));
  p->target_z = p->z + along_z(dir, static_cast<float>(d));
}

void kind1_run(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (e.control->request.request_phase >= 2) arc_target(e);
  set_control_mirror(e, g_scene_group.pair_mirror);
  move(e);
  MotionPlayer* mp = mp_of(p);
  if (mp && pair_phase() != 0 && e.control->request.request_phase == kPhaseAtSpeed) {
    start_scene_motion(e);
    constexpr std::uint16_t kBySlot[] = {1434, 1444, 1454};
    const int slot = g_scene_group.current_slot < 3 ? g_scene_group.current_slot : 0;
    start_motion_blend(mp, kBySlot[slot], 0, 10);
    mp->mirror = g_scene_group.pair_mirror;
    sample_lead_poses(e);
    pair_phase() = 2;
    g_event_scene.scene_cue = kCueStarted;
    p->sub_state = kKind1Motion;
    return;
  }
  if (dsq_meeting(p) < sq(2048)) give_up_scene(e);
  else if (e.control->request.gait == kGaitRun && dsq_meeting(p) < 0x1E40000) request_motion(e, kGaitTrot);
}

// The scorer's hold point one frame on, from the chosen slot's contact
// frame, is the point his partner closes in on (slot point 0); his place
// and frame are put back.
void hold_point_ahead_to_slot(MatchPlayer* p) {
  MotionPlayer* mp = mp_of(p);
  const int slot = g_scene_group.current_slot < 3 ? g_scene_group.current_slot : 0;
  if (!mp || mp->frame < static_cast<float>(contact_frame(slot))) return;
  const float sx = p->x, sz = p->z;
  p->x += p->vx;
  p->z += p->vz;
  motion_hold_point(p, mp->motion_id, mp->frame + g_motion_table.base_rate, p->facing, mp->mirror);
  g_scene_group.slot_point_x[0] = g_bone_world_position.x;
  g_scene_group.slot_point_y[0] = g_bone_world_position.y;
  g_scene_group.slot_point_z[0] = g_bone_world_position.z;
  p->x = sx;
  p->z = sz;
}

// 209 and 211: the pair's motions, then their follow-ups to the end.
void kind1_motion(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  motion_params(p);
  if (p->sub_state == kKind1Motion) hold_point_ahead_to_slot(p);
  close_in_on_slot(p);
  if (!finished(p)) return;
  play_follow_up(e);
  p->sub_state = kPlayToEnd;
}

void kind1_partner(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = focus_or_back_to_chase(e);
  if (!f) return;
  const int slot = g_scene_group.current_slot < 3 ? g_scene_group.current_slot : 0;
  if (pair_phase() == 2) {
    constexpr std::uint16_t kBySlot[] = {1439, 1445, 1459};
    start_partner_against(e, f, f->facing, kBySlot[slot], slot);
    p->sub_state = kKind1PartnerMotion;
    return;
  }
  float sx = 0.0f, sz = 0.0f;
  nearest_side_slot_point(p, f->x, f->z, f->facing, slot_count(), sx, sz);
  match_gait_to_player(e, f);
  bit(e, kBitRun, 0);
  move(e);
  pair_phase() = 0;
  if (scene_given_up() || angle_distance(toward(p, sx, sz), p->facing) > 0x4000) {
    leave_group(e);
    return;
  }
  PlayerTableEntry fe = player_entry(f);
  if (control_bit(fe, kBitRun)) {
    if (dsq(p, sx, sz) < sq(2048)) bit(fe, kBitRun, 0);
    return;
  }
  if (scene_bank_ready() && dsq(p, sx, sz) < sq(256) && angle_distance(p->facing, toward(p, f)) <= 8192)
    pair_phase() = 1;
}


// --- kind 68: the scorer fetches the ball out of the net and carries it
// to the centre spot; one team-mate greets him on the way, the others
// escort him ---

constexpr float kGoalMouthZ = 951.0f, kPostSideX = 13081.0f, kPostSideZ = 823.0f;
constexpr float kBehindGoalX = 13778.0f, kNetBandX0 = 13337.0f, kNetBandX1 = 13906.0f, kPostLineInner = 963.0f;
constexpr float kNetPush = 16.0f;
constexpr int kFetchLookAhead = 10;  // the ScaledFrameTable entry of the first look ahead
constexpr std::uint16_t kPickUpTurn = 1374, kPickUpWide = 1373;
constexpr float kCarrySpeed = 5888.0f;


// The ball's predicted point n frames ahead (the last one predicted when n
// lies beyond).
void ball_point(int n, float& x, float& y, float& z) {
  const BallPrediction& b = g_ball.prediction;
  if (n < 0) n = 0;
  if (n >= kPredictionFrames) n = kPredictionFrames - 1;
  x = b.x[n];
  y = b.y[n];
  z = b.z[n];
}

}  // namespace

void celebration_local::ball_to_motion_point(const MatchPlayer* p) {
  if (!mp_of(p)) return;
  ball_to_hold_point(p);
  g_ball.m.speed = 0;
  g_ball.m.vertical_speed = 0.0f;
}

namespace {

// The ball sits at the hold point of the player's motion, one frame ahead,
// and he holds it.
void carry_ball_at_hold_point(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const MotionPlayer* mp = mp_of(p);
  if (!mp) return;
  p->x += p->vx;
  p->z += p->vz;
  ball_to_motion_point(p);
  ball_caught(p);
  p->x -= p->vx;
  p->z -= p->vz;
}

void gait_by_reach(PlayerTableEntry e) {
  request_motion(e, dsq_target(e.player) < sq(1024) ? kGaitTrot : kGaitRun);
}

void fetch_ball_start(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  float y = 0.0f;
  ball_point(scaled_frames(kFetchLookAhead), p->target_x, y, p->target_z);
  gait(e, dsq_target(p) < sq(1024) ? kGaitTrot : kGaitRun);
  if (dsq(p, g_ball.m.x, g_ball.m.z) > sq(2560)) bit(e, kBitSlowIn, 1);
  move(e);
  p->sub_state = kFetchRun;
}

// Keeps the runner out of the side net: behind the goal line he is pushed
// back onto the pitch, and along the post line out of the netting.
void keep_out_of_side_net(MatchPlayer* p) {
  const float ax = std::fabs(p->x), az = std::fabs(p->z);
  if (ax > kBehindGoalX) {
    p->x -= kNetPush * sign_of(p->x);
    p->vx = 0.0f;
  }
  if (ax > kNetBandX0 && ax < kNetBandX1 && std::fabs(az - kGoalMouthZ) < 128.0f) {
    const float away = az < kPostLineInner ? -kNetPush : kNetPush;
    p->z += away * sign_of(p->z);
    p->vz = 0.0f;
  }
}

void fetch_ball_run(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const int k = contact_frame(0);
  float bx = 0.0f, by = 0.0f, bz = 0.0f;
  ball_point(k, bx, by, bz);
  if (std::fabs(p->z) > kGoalMouthZ && std::fabs(bx) >= kGoalLineX) {
    // The ball lies in the goal: he comes round beside the post.
    bit(e, 3, 0);
    p->target_x = kPostSideX * sign_of(p->x);
    p->target_z = kPostSideZ * sign_of(p->z);
  } else {
    bit(e, 3, 1);
    p->target_x = bx;
    p->target_z = bz;
  }
  gait_by_reach(e);
  move(e);
  keep_out_of_side_net(p);
  set_head_look_mode(p, 1);
  if (!(by > -96.0f) || angle_distance(toward(p, p->target_x, p->target_z), p->facing) > 0x4000 ||
      dsq(p, bx, bz) > sq(256))
    return;
  MotionPlayer* mp = mp_of(p);
  if (!mp) return;
  p->move_angle = toward(p, p->target_x, p->target_z);
  p->facing = p->move_angle;
  target_facing(p) = toward(p, 0.0f, 0.0f);
  const std::uint32_t turn = angle_distance(p->facing, target_facing(p));
  mp->mirror = a16(p->facing - target_facing(p)) <= 0x8000 ? 1 : 0;
  start_motion_blend(mp, turn < 20480 ? kPickUpTurn : kPickUpWide, 0, 10);
  g_scene_group.slot_point_x[0] = bx;
  g_scene_group.slot_point_y[0] = by;
  g_scene_group.slot_point_z[0] = bz;
  g_event_scene.scene_cue = kCueStarted;
  p->sub_state = kFetchPickUp;
}

void fetch_ball_pick_up(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  motion_params(p);
  keep_out_of_side_net(p);
  if (frame_of(p) >= static_cast<float>(contact_frame(0))) {
    if (std::fabs(p->z) > kPostSideZ) p->z -= 4.0f * sign_of(p->z);
    carry_ball_at_hold_point(e);
  }
  if (!finished(p)) return;
  play_next_motion(mp_of(p));
  p->target_x = 0.0f;
  p->target_z = 0.0f;
  event_counter(p) = 0;
  pair_phase() = 2;
  g_event_scene.scene_cue = 3;
  p->sub_state = kCarryHome;
}

void carry_ball_home(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  p->facing = a16(turn_angle_toward_scaled(toward(p, p->target_x, p->target_z), p->facing, 176));
  p->move_angle = p->facing;
  request_motion(e, kGaitRun);
  approach_speed(p, static_cast<std::int32_t>(kCarrySpeed), 14 * 32 / 10);
  keep_out_of_side_net(p);
  MotionPlayer* mp = mp_of(p);
  if (mp && scene_bank_ready()) {
    if (pair_phase() == 3) {
      start_motion_blend(mp, 1435, 0, 10);
      collision_class(p) = kCollisionStaged;
      p->sub_state = kCarryMotion;
    } else if (std::fabs(p->x) < 12057.0f && event_counter(p) == 0 && motion_at_ratio(mp, 0)) {
      const std::uint8_t mate = p->near_ids[p->side & 1][0] == p->id ? p->near_ids[p->side & 1][1]
                                                                     : p->near_ids[p->side & 1][0];
      if (is_player_id(mate)) {
        const MatchPlayer* m = &fig(mate);
        const std::uint16_t b = toward(p, m);
        const std::uint8_t side = a16(b - p->facing) <= 0x8000 ? 1 : 0;
        if (side == mp->mirror && angle_distance(b, p->facing) <= 20480 && dsq(p, m) < sq(1024)) {
          start_motion_blend(mp, kSceneMotion, 0, 10);
          event_counter(p) = 1;
          p->sub_state = kCarryMotion;
        }
      }
    }
  }
  carry_ball_at_hold_point(e);
}

void carry_ball_motion(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  motion_params(p);
  keep_out_of_side_net(p);
  carry_ball_at_hold_point(e);
  if (!finished(p)) return;
  play_next_motion(mp_of(p));
  collision_class(p) = 0;
  p->sub_state = kCarryHome;
}

void kind68_mate_start(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (!is_focus(p) && pair_phase() == 0 && std::fabs(p->x) < 6732.5f) {
    p->sub_state = kFetchPartnerWalk;
    p->target_x = 0.0f;
    p->target_z = 0.0f;
    pair_phase() = 1;
  } else {
    p->sub_state = kFetchEscort;
    p->target_x = g_ball.m.x;
    p->target_z = g_ball.m.z;
  }
  if (e.control->request.request_phase != 0) {
    bit(e, kBitKeepFacing, 0);
  } else {
    gait(e, kGaitTrot);
    bit(e, kBitSlowIn, 1);
  }
  move(e);
}

constexpr float kGreetSlotScale = 300.0f;

void kind68_partner_walk(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = focus_or_back_to_chase(e);
  if (!f) return;
  if (pair_phase() == 2) {
    slot_point_around(f, 1, kGreetSlotScale, p->target_x, p->target_z);
  } else {
    p->target_x = 0.0f;
    p->target_z = 0.0f;
  }
  match_gait_to_player(e, f);
  move(e);
  if (dsq_target(p) < sq(512)) {
    request_motion(e, kGaitJog);
    p->sub_state = kFetchPartnerWait;
  }
}

void kind68_partner_wait(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = focus_or_back_to_chase(e);
  if (!f) return;
  slot_point_around(f, 1, kGreetSlotScale, p->target_x, p->target_z);
  move(e);
  pair_phase() = 2;
  if (plays(f, 1435)) {
    start_partner_against(e, f, f->facing, 1436, 1);
    p->sub_state = kPlayToEnd;
    return;
  }
  const MotionPlayer* fm = mp_of(f);
  const bool close = dsq_target(p) < sq(48) || (dsq_target(p) < sq(304) && fm && motion_at_ratio(fm, 4444));
  if (close && angle_distance(p->facing, f->facing) > 0x6000) pair_phase() = 3;
}

void kind68_escort(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = focus_or_back_to_chase(e);
  if (!f) return;
  aim_beside_focus(p, f, 0x2000, 768.0f);
  if (std::fabs(p->target_x) > 12697.0f) p->target_x = 12697.0f * sign_of(p->target_x);
  if (std::fabs(f->x) < 12057.0f && std::fabs(g_ball.m.x) < 12057.0f) {
    const std::int64_t d = dsq_target(p);
    if (d > sq(256)) {
      bit(e, kBitHurry, 0);
      if (d < sq(1536)) request_motion(e, kGaitRun);
      else if (d < sq(2560)) request_motion(e, kGaitSprint);
    } else {
      bit(e, kBitHurry, 1);
    }
  }
  move(e);
}

// --- kind 79: the scorer walks to the touch line and plays his motion
// there, facing along the line ---

constexpr std::uint16_t kTouchLineMotion = 1438;
constexpr int kTouchLineCueFrame = 190, kTouchLineReleaseFrame = 300;
constexpr int kTouchLineSoundCue = 10;

// The anchor's slot point, mirrored to his home side (kept in the state
// work word's low bit while he walks).
void kind79_slot_point(MatchPlayer* p, float& x, float& z) {
  const EventSceneState& s = g_event_scene;
  slot_point_at(s.origin_x, s.origin_z, s.origin_facing, static_cast<std::uint8_t>(state_work_word(p) & 1), 0,
                kSlotScale, x, z);
}

void kind79_start(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  EventSceneState& s = g_event_scene;
  state_work_word(p) = home_spot_side(e);
  gait(e, kGaitRun);
  bit(e, kBitSlowIn, 1);
  bit(e, kBitRun, 1);
  s.origin_x = s.meeting_x;
  s.origin_z = s.meeting_z;
  s.origin_facing = s.meeting_z < 0.0f ? 0x4000 : 0xC000;
  kind79_slot_point(p, p->target_x, p->target_z);
  if (dsq_target(p) < sq(5120)) {
    request_motion(e, kGaitTrot);
    bit(e, kBitRun, 0);
  }
  move(e);
  event_counter(p) = 0;
  p->sub_state = kKind79Approach;
}

void kind79_approach(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const EventSceneState& s = g_event_scene;
  float px = 0.0f, pz = 0.0f;
  kind79_slot_point(p, px, pz);
  lead_point(s.origin_x, s.origin_z, px, pz, 100, p);
  move(e);
  if (event_counter(p) == 0 && loads_idle()) {
    create_celebration_props(e, static_cast<int>(g_scene_flags.celebration_prop_set), 0);
    event_counter(p) = 1;
    return;
  }
  const std::int64_t d = dsq(p, px, pz);
  if (e.control->request.gait == kGaitRun && d < sq(2560)) {
    request_motion(e, kGaitTrot);
    bit(e, kBitRun, 0);
    return;
  }
  const bool facing_on = angle_distance(p->facing, s.origin_facing) <= 4096;
  if (event_counter(p) == 1 && std::fabs(p->z) >= std::fabs(pz) && facing_on) {
    g_event_scene.scene_cue = kCueStarted;
    if (MotionPlayer* mp = mp_of(p)) {
      start_motion_blend(mp, kTouchLineMotion, 0, 10);
      mp->mirror = static_cast<std::uint8_t>(state_work_word(p) & 1);
    }
    p->facing = s.origin_facing;
    p->move_angle = p->facing;
    collision_class(p) = kCollisionStaged;
    e.control->scene_lock = 1;
    g_scene_group.slot_point_x[0] = s.origin_x;
    g_scene_group.slot_point_y[0] = -128.0f;
    g_scene_group.slot_point_z[0] = s.origin_z;
    p->sub_state = kKind79Motion;
    return;
  }
  // Still loading, or badly turned, when he reaches his spot: he gives up.
  if (d <= sq(1280) && !(event_counter(p) == 1 && facing_on)) give_up_scene(e);
}

void kind79_motion(PlayerTableEntry e) {
  constexpr float kPropEndFrame = 400.0f;
  MatchPlayer* p = e.player;
  motion_params(p);
  if (const MotionPlayer* mp = mp_of(p); mp && mp->frame < kPropEndFrame)
    step_celebration_props(e, static_cast<int>(g_scene_flags.celebration_prop_set));
  if (at(p, kTouchLineCueFrame)) match_output().match_sound_cue(kTouchLineSoundCue);
  if (at(p, kTouchLineReleaseFrame)) collision_class(p) = 0;
  if (!finished(p)) return;
  state_work_word(p) = 0;
  play_next_motion(mp_of(p));
  end_scene_motion_and_go_home(e);
}

StepHandler handler_of(std::uint16_t sub) {
  switch (sub) {
    case 68: return meeting_run_start;
    case 69: return meeting_run;
    case 70: case 154: return scene_motion_wait;
    case 101: return play_scene_motion_to_end;
    case 133: return kind77_run_start;
    case 134: return kind77_run;
    case 135: return kind77_partner;
    case 139: return side_partner_start;
    case 140: return side_partner_follow;
    case 152: return scene_run_start;
    case 153: return scene_run;
    case 155: return partner_wait_behind;
    case 156: return partner_join;
    case 157: case 161: return kind61_run_start;
    case 158: return kind61_run;
    case 159: return kind61_partner_wait;
    case 160: return kind61_partner_join;
    case 162: return kind62_run;
    case 163: return kind62_first_motion;
    case 164: return kind62_hold;
    case 165: return kind62_partner_wait;
    case 166: return kind62_partner_join;
    case 167: return kind67_stand;
    case 168: return kind67_start;
    case 169: return kind67_motion;
    case 170: return kind67_partner;
    case 171: return fetch_ball_start;
    case 172: return fetch_ball_run;
    case 173: return fetch_ball_pick_up;
    case 174: return carry_ball_home;
    case 175: return carry_ball_motion;
    case 176: return kind68_mate_start;
    case 177: return kind68_partner_walk;
    case 178: return kind68_partner_wait;
    case 179: return kind68_escort;
    case 191: return kind79_start;
    case 192: return kind79_approach;
    case 193: return kind79_motion;
    case 207: return kind1_run_start;
    case 208: return kind1_run;
    case 209: case 211: return kind1_motion;
    case 210: return kind1_partner;
    default: return nullptr;
  }
}

}  // namespace

void celebration_local::start_scene_motion(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  e.control->scene_lock = 1;
  collision_class(p) = kCollisionStaged;
  e.control->request.held_motion = 0;
  e.control->request.gait_counter = 0;
  e.control->request.control_flags = 0;
  EventSceneState& s = g_event_scene;
  s.anchor_x = s.origin_x = p->x;
  s.anchor_z = s.origin_z = p->z;
  s.anchor_facing = s.origin_facing = p->facing;
  s.follow_up_kind = 0;
}

celebration_local::StepHandler celebration_local::scene_motion_step(std::uint16_t sub) { return handler_of(sub); }
