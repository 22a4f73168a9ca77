// Duo acts of the goal celebration (kinds 3 and 4).
//
// The scorer runs free while the first team-mate to join the group (group
// place 1, the partner) runs to a slot beside him; once the partner stands
// in a slot, the two play a pair of matching motions, the partner's turned
// and mirrored against the scorer's.
//   kind 4: scorer 15 -> 16 (run) -> 17 (his motion), partner 18 -> 19
//   kind 3: scorer 21 -> 22 (run) -> 23 (his motion) -> 22 again, partner
//           24 -> 25, then back to the greeting choice (12); the scorer
//           runs on and a later team-mate may give him another act.
// The pair phase of the group runs 0 (idle) -> 1 (the partner took a
// slot) -> 2 (the scorer started) -> 3 (the partner started). The scene
// mode names the pair of motions (1 none yet; the slot pick makes it the
// chosen slot + 2). The scorer's partner mark says he accepts a partner.
//
// The scorer's run is bounded: when nobody has given him an act twelve
// seconds into the scene he gives the scene up and winds down, and a partner still
// on his way goes back to the chase.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "match/core/action_codes.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_shorthands.h"
#include "match/core/pitch.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/motion/scripted_motion.h"
#include "match/motion/sectors_and_lanes.h"
#include "match/scenes/celebration_local.h"
#include "match/scenes/celebration_records.h"
#include "match/scenes/scene_fields.h"

using match_shorthands::fps;
using namespace scene_fields;
using namespace celebration_local;

namespace {

enum : std::uint16_t {
  kRunOffDraw = 1,
  kRunOffWait = 2,
  kRunOff = 3,
  kRunOffSignal = 4,
  kJog = 5,
  kJogTurn = 6,
  kJogSecondHalf = 20,
  kKind4Entry = 15,
  kKind4Run = 16,
  kKind4Act = 17,
  kKind4PartnerRun = 18,
  kKind4PartnerAct = 19,
  kKind3Entry = 21,
  kKind3Run = 22,
  kKind3Act = 23,
  kKind3PartnerRun = 24,
  kKind3PartnerAct = 25,
  kGreetingChoice = 12,
  kLeftGroup = 129,
};

constexpr std::uint8_t kModeNone = 1;
constexpr std::uint8_t kSignalStarted = 2;
constexpr std::uint16_t kNoPair = 749;
constexpr std::uint16_t kJogMotion = 1320, kJogTurnMotion = 1319, kSignalMotion = 1303;
constexpr std::int32_t kSprintPace = 7424;
// The scorer's run gives up when no act has started this far into the
// scene.
constexpr int kRunSeconds = 12;
// A partner trailing the scorer by more than this (in frames of his run)
// hurries.
constexpr std::uint32_t kHurryFrames = 88, kEaseFrames = 65;

// The pairs of motions by duo kind (the scene mode 2, 3, 4): the scorer's
// and the partner's motion for kind 4, for the jog's kind 5 and for kind 3,
// and the slot whose angle the partner takes.
struct DuoPair {
  std::uint16_t focus, partner;
};
struct DuoRow {
  DuoPair kind4, kind5, kind3;
  int slot;
};
constexpr DuoRow kDuoRows[] = {
    {{1279, 1280}, {1375, 1376}, {1436, 1437}, 0},
    {{1277, 1278}, {1369, 1367}, {1438, 1439}, 1},
    {{1276, 1281}, {1368, 1366}, {1434, 1435}, 2},
};
const DuoRow* duo_row(std::uint8_t mode) {
  return mode >= 2 && mode <= 4 ? &kDuoRows[mode - 2] : nullptr;
}
// The row whose scorer motion (kind 4 or the jog's kind 5) is playing.
const DuoRow* duo_row_of_focus_motion(std::uint16_t m, bool& kind5) {
  for (const DuoRow& r : kDuoRows) {
    kind5 = r.kind5.focus == m;
    if (kind5 || r.kind4.focus == m) return &r;
  }
  return nullptr;
}

// The hold frames of the duo and run-off motions (-1 for any other motion).
int hold_frame(std::uint16_t m) {
  switch (m) {
    case 1277: case 1278: return 88;
    case 1276: case 1281: return 180;
    case 1279: case 1280: return 176;
    case 1366: case 1368: return 272;
    case 1367: case 1369: case 1375: case 1376: return 200;
    default: return -1;
  }
}

}  // namespace

void hold_collisions_in_pose(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const int h = hold_frame(motion_of(p));
  if (h < 0) return;
  if (frame_of(p) >= static_cast<float>(h)) {
    collision_class(p) = 0;
    return;
  }
  bool near = false;
  for (int id = 1; id <= 22 && !near; ++id) {
    MatchPlayer& o = fig(static_cast<std::uint8_t>(id));
    if (o.id == p->id || !same_team(p, &o) || ctl(&o).scene_lock) continue;
    near = dsq(p, &o) <= 25599;
  }
  if (near) collision_class(p) = 0;
  else if (collision_class(p) == 0) collision_class(p) = kCollisionStaged;
}

namespace {

bool is_partner(PlayerTableEntry e) { return e.control->group_slot == 1; }

bool run_over() { return g_scene_flags.scene_frames > static_cast<std::uint32_t>(kRunSeconds * fps()); }

// The scorer starts his duo motion: the pair is under way.
void start_focus_duo_motion(PlayerTableEntry e, std::uint16_t motion) {
  MatchPlayer* p = e.player;
  group().pair_phase = 2;
  leader_signal() = kSignalStarted;
  start_scene_motion(e);
  if (MotionPlayer* mp = mp_of(p)) {
    mp->mirror = group().pair_mirror;
    start_motion_blend(mp, motion, 0, 8);
  }
  sample_lead_poses(e);
}

// The scorer gives his run up; nobody waits for him any more.
void give_up_run(PlayerTableEntry e) {
  leader_signal() = 0;
  e.control->partner_mark = 0;
  group().pair_phase = 255;
  give_up_scene(e);
}

// A partner on his way gives up when the scorer has: back to the chase.
bool partner_let_go(PlayerTableEntry e) {
  const MatchPlayer* f = celebration_focus();
  const std::uint16_t s = f ? f->sub_state : 0;
  const bool running = f && f->action_state == kActScripted &&
                       ((s >= kRunOffDraw && s <= kJogTurn) || s == kJogSecondHalf || s == kKind4Run || s == kKind4Act || s == kKind3Run ||
                        s == kKind3Act || s == kKind4Entry || s == kKind3Entry);
  if (running && group().pair_phase != 255 && !scene_flag(kSceneEndBit)) return false;
  leave_group(e);
  return true;
}

// --- the partner's slot ---

// Slot offsets are scaled by this to pitch units around the scorer.
constexpr float kSlotScale = 100.0f;
// The partner takes a slot within this of its point.
constexpr std::int64_t kSlotReach = 640;

int slot_count() { return std::min<int>(group().valid_slots, 3); }

// The point of a slot beside the scorer: its offset turned by his facing,
// on the other side when mirrored.
void duo_slot_point(const MatchPlayer* f, int slot, std::uint8_t mirror, float& x, float& z) {
  const float ahead = group().slot_offset_x[slot] * kSlotScale;
  float aside = group().slot_offset_z[slot] * kSlotScale;
  if (mirror) aside = -aside;
  x = f->x + along_x(f->facing, ahead) + along_x(a16(f->facing + 0x4000), aside);
  z = f->z + along_z(f->facing, ahead) + along_z(a16(f->facing + 0x4000), aside);
}

// The free slot point nearest the partner, on either side of the scorer.
bool nearest_duo_slot(const MatchPlayer* p, const MatchPlayer* f, int& slot, std::uint8_t& mirror, float& x,
                      float& z) {
  std::int64_t best = -1;
  for (int i = 0; i < slot_count(); ++i) {
    if (taken() & (1u << i)) continue;
    for (std::uint8_t m = 0; m < 2; ++m) {
      float sx = 0.0f, sz = 0.0f;
      duo_slot_point(f, i, m, sx, sz);
      const std::int64_t d = dsq(p, sx, sz);
      if (best >= 0 && d >= best) continue;
      best = d;
      slot = i;
      mirror = m;
      x = sx;
      z = sz;
    }
  }
  return best >= 0;
}

// The partner takes the nearest free slot once he is near its point while
// the scorer is free for an act: the chosen slot, the pair mirror and the
// taken mask are set.
bool pick_duo_slot(PlayerTableEntry e, const MatchPlayer* f) {
  if (group().pair_phase != 0 || ctl(const_cast<MatchPlayer*>(f)).scene_lock) return false;
  int slot = 0;
  std::uint8_t m = 0;
  float x = 0.0f, z = 0.0f;
  if (!nearest_duo_slot(e.player, f, slot, m, x, z) || dsq(e.player, x, z) > sq(kSlotReach)) return false;
  group().current_slot = static_cast<std::uint8_t>(slot);
  group().pair_mirror = m;
  taken() = static_cast<std::uint8_t>(taken() | (1u << slot));
  return true;
}

// The partner's motion starts from his slot point beside the scorer.
void start_duo_partner(PlayerTableEntry e, const MatchPlayer* f, std::uint16_t motion, int slot) {
  MatchPlayer* p = e.player;
  if (slot >= 0 && slot < kSceneGroupSlots) duo_slot_point(f, slot, mirror_of(f), p->x, p->z);
  p->target_x = p->x;
  p->target_z = p->z;
  p->speed = 0;
  start_partner_motion(e, f, motion, slot);
}

// Pre-step of the partner: the nearest slot point, led by where the
// scorer will be when he gets there.
void lead_to_duo_slot(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const MatchPlayer* f = celebration_focus();
  if (!f || f == p) return;
  int slot = 0;
  std::uint8_t m = 0;
  float x = f->x, z = f->z;
  nearest_duo_slot(p, f, slot, m, x, z);
  const double pace = std::max(std::hypot(static_cast<double>(p->vx), static_cast<double>(p->vz)), 16.0);
  const double frames = std::min(std::sqrt(static_cast<double>(dsq(p, x, z))) / pace, 2.0 * fps());
  p->target_x = x + static_cast<float>(f->vx * frames);
  p->target_z = z + static_cast<float>(f->vz * frames);
}

// --- kind 4 ---

// 15: the scorer runs, his partner runs to him, anyone else goes home.
void kind4_entry(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (is_focus(p)) {
    leader_signal() = 0;
    gait(e, kGaitTrot);
    bit(e, kBitSlowIn, 1);
    bit(e, kBitRun, 1);
    e.control->partner_mark = 1;
    // He accepts a partner from the start (the jog sets this word by a
    // draw; the run has no draw of its own).
    event_counter(p) = 1;
    p->sub_state = kKind4Run;
    return;
  }
  if (is_partner(e)) {
    gait(e, kGaitTrot);
    queued_substate(p) = kCelebrationWalkHome;
    p->sub_state = kKind4PartnerRun;
    return;
  }
  p->sub_state = kCelebrationGoHome;
}

// 16: the scorer runs until his partner stands in a slot.
void kind4_run(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  move(e);
  if (group().pair_phase == 1) {
    const DuoRow* r = duo_row(g_event_scene.scene_mode);
    start_focus_duo_motion(e, r ? r->kind4.focus : kNoPair);
    collision_class(p) = kCollisionStaged;
    p->sub_state = kKind4Act;
    return;
  }
  if (run_over()) give_up_run(e);
}

// The scorer's duo motion, his collisions held in its pose: true on the frame
// it ends, the leader's signal cleared and the scene motion ended.
bool scorer_duo_motion_ended(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  motion_params(p);
  hold_collisions_in_pose(e);
  if (!finished(p)) return false;
  leader_signal() = 0;
  end_scene_motion(e);
  return true;
}

// 17: the scorer's duo motion to its end, then the wind-down.
void kind4_act(PlayerTableEntry e) {
  if (!scorer_duo_motion_ended(e)) return;
  end_scene_motion_and_go_home(e);
}

// 18: the partner runs to a slot beside the scorer; he starts his motion
// once the scorer's has started.
void kind4_partner_run(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = celebration_focus();
  if (!f || partner_let_go(e)) return;
  move(e);
  // The jog ran out without him.
  if (f->sub_state == kJog && motion_of(f) == kJogMotion) {
    const MotionPlayer* fm = mp_of(f);
    if (fm && motion_at_frame(fm, 152)) {
      p->sub_state = kCelebrationEnter;
      return;
    }
  }
  if (group().pair_phase == 0) {
    if (event_counter(f) != 0 && ctl(f).partner_mark == 1 && pick_duo_slot(e, f)) {
      group().pair_phase = 1;
      g_event_scene.scene_mode = static_cast<std::uint8_t>(group().current_slot + 2);
      e.control->partner_mark = 1;
    }
    return;
  }
  if (group().pair_phase != 2 || e.control->partner_mark != 1) return;
  group().pair_phase = 3;
  e.control->partner_mark = 0;
  bool kind5 = false;
  const DuoRow* r = duo_row_of_focus_motion(motion_of(f), kind5);
  if (!r) return;
  start_duo_partner(e, f, kind5 ? r->kind5.partner : r->kind4.partner, r->slot);
  p->sub_state = kKind4PartnerAct;
}

// 19 and 25: the partner's duo motion to its end.
void partner_act_end(PlayerTableEntry e, bool kind3) {
  MatchPlayer* p = e.player;
  motion_params(p);
  hold_collisions_in_pose(e);
  if (!finished(p)) return;
  leave_scene_motion(e);
  const std::uint8_t g = play_follow_up_gait(p);
  if (kind3) {
    // Out of the queue; the next team-mate to join may give the scorer
    // another act.
    leave_group(e);
    g_event_scene.scene_mode = kModeNone;
    gait(e, g);
    bit(e, kBitRun, 1);
    p->sub_state = kGreetingChoice;
    return;
  }
  target_home(e);
  gait(e, g);
  bit(e, kBitRun, 1);
  event_delay_b(p) = 0;
  p->sub_state = kCelebrationWalkHome;
}
void kind4_partner_act(PlayerTableEntry e) { partner_act_end(e, false); }

// --- kind 3 ---

// 21: the scorer runs fast, his partner sprints after him.
void kind3_entry(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = celebration_focus();
  if (!f) return;
  const int z = zone_class(player_entry(f));
  if (is_focus(p)) {
    leader_signal() = 0;
    gait(e, kGaitRun);
    bit(e, kBitSlowIn, 1);
    if ((z & 7) == 0) bit(e, kBitRun, 1);
    e.control->partner_mark = 1;
    event_counter(p) = 1;
    p->sub_state = kKind3Run;
    return;
  }
  if (is_partner(e)) {
    taken() = 0;
    gait(e, kGaitSprint);
    const double frames = std::sqrt(static_cast<double>(dsq(p, f))) * fps() / 1500.0;
    if (z != 1 && z != 2 && frames > 120.0) {
      ctl(f).request.held_motion = 0;
      bit(e, kBitHurry, 1);
    }
    p->sub_state = kKind3PartnerRun;
    return;
  }
  p->sub_state = kCelebrationGoHome;
}

// 22: the scorer runs until a partner stands in a slot.
void kind3_run(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  move(e);
  if (group().pair_phase == 1) {
    const DuoRow* r = duo_row(g_event_scene.scene_mode);
    start_focus_duo_motion(e, r ? r->kind3.focus : kNoPair);
    p->facing = p->move_angle;
    event_counter(p) = 0;
    collision_class(p) = 0;
    p->sub_state = kKind3Act;
    return;
  }
  if (run_over()) give_up_run(e);
}

// 23: the scorer's duo motion to its end; he runs on.
void kind3_act(PlayerTableEntry e) {
  if (!scorer_duo_motion_ended(e)) return;
  MatchPlayer* p = e.player;
  e.control->partner_mark = 1;
  event_counter(p) = 1;
  const std::uint8_t g = play_follow_up_gait(p);
  if (g == kGaitWalk) request_motion(e, kGaitWalk);
  if (MotionPlayer* mp = mp_of(p)) reblend_motion(mp, 12);
  p->sub_state = kKind3Run;
}

// The partner's pace while he runs after the scorer.
void follower_pace(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  switch (e.control->request.gait) {
    case kGaitJog: approach_speed(p, 3712, 32); break;
    case kGaitTrot: approach_speed(p, 5376, 32); break;
    case kGaitRun: approach_speed(p, 7168, 44); break;
    // A sprint asked of a partner still at a trot's pace would never get
    // under way (the gait machine waits for a speed one level short of
    // the gait); he is brought up to it.
    case kGaitSprint:
      if (p->speed < kSprintPace) approach_speed(p, kSprintPace, 32);
      break;
    default: break;
  }
}

// 24: the partner sprints after the scorer and takes a slot beside him.
void kind3_partner_run(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = celebration_focus();
  if (!f || partner_let_go(e)) return;
  const std::uint16_t a = e.control->scene_angle;
  const int z = zone_class(player_entry(f));
  move(e);
  follower_pace(e);
  if (a < 26625) {
    taken() = static_cast<std::uint8_t>(taken() | 4u);
    if (e.control->request.gait == kGaitTrot) request_motion(e, kGaitSprint);
  } else {
    taken() = 0;
    if (e.control->request.gait != kGaitTrot) request_motion(e, kGaitTrot);
  }
  if (e.control->target_frames < kEaseFrames || event_counter(f) == 0) bit(e, kBitHurry, 0);
  else if (e.control->target_frames > kHurryFrames && z != 1 && z != 2 && z != 4) {
    ctl(f).request.held_motion = 0;
    bit(e, kBitHurry, 1);
  }
  if (scene_bank_ready() && group().pair_phase == 0 && pick_duo_slot(e, f)) {
    const int own = zone_class(e);
    if ((own == 1 || own == 2 || own == 4) && angle_distance(f->move_angle, f->wanted_angle) < 0x5800) {
      leave_group(e);
      return;
    }
    if (g_event_scene.scene_mode == kModeNone)
      g_event_scene.scene_mode = static_cast<std::uint8_t>(group().current_slot + 2);
    group().pair_phase = 1;
    return;
  }
  if (group().pair_phase == 2) {
    group().pair_phase = 3;
    const DuoRow* r = duo_row(g_event_scene.scene_mode);
    event_delay_b(p) = 0;
    start_duo_partner(e, f, r ? r->kind3.partner : kNoPair, r ? r->slot : -1);
    p->sub_state = kKind3PartnerAct;
    return;
  }
  // Another team-mate nearer the scorer, already in the queue, for long:
  // this one drops out.
  std::uint8_t nearest = 0;
  for (const std::uint8_t id : f->near_ids[f->side & 1]) {
    if (!is_player_id(id)) break;
    if (id == f->id) continue;
    nearest = id;
    break;
  }
  if (nearest == p->id) {
    event_delay_b(p) = 0;
  } else if (is_player_id(nearest) && a < 0x3800 && ctl(&fig(nearest)).group_slot != 255) {
    event_delay_b(p) = static_cast<std::uint8_t>(event_delay_b(p) + 1);
  }
  const std::uint8_t phase = e.control->request.request_phase;
  if (event_delay_b(p) > 80 && (phase == kPhaseAdjusting || phase == kPhaseAtSpeed)) {
    event_delay_b(p) = 0;
    leave_group(e);
  }
}

void kind3_partner_act(PlayerTableEntry e) { partner_act_end(e, true); }

// --- the scorer's free run ---
//
// His next target lies 256 or 1024 ahead in a direction that keeps clear of
// the players near him and of the lines: the eight sectors around him
// (sector s the direction s x 0x2000) get a pressure, 0 free to 16 closed,
// and the first sector of a direction list chosen by his zone, side and
// half of the pitch that is free enough gives the way.

constexpr std::uint8_t kClosed = 16;
constexpr std::uint8_t kNoSector = 255;

std::uint8_t* pressure() { return g_sector_pressure.value; }
std::uint16_t sector_direction(int s) { return static_cast<std::uint16_t>((s & 7) * 0x2000); }
void at_least(int s, std::uint8_t v) {
  std::uint8_t& p = pressure()[s & 7];
  if (p < v) p = v;
}
void rise_to(int s, std::uint8_t top) {
  std::uint8_t& p = pressure()[s & 7];
  if (p < top) p = static_cast<std::uint8_t>(p + 1);
}

// The players near him and the lines, looked at a few frames ahead.
void fill_celebration_pressure(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  std::uint32_t d = angle_gap(p->move_angle, toward(p, p->target_x, p->target_z));
  if (d & 8) d += 16;
  const int f = d >= 96 ? 7 : ((d >> 4) == 4 || (d >> 4) == 5) ? 6 : 5;
  const float h = static_cast<float>(f + p->speed / 2048);
  for (int s = 0; s < kDirectionSectors; ++s) pressure()[s] = 0;
  const float px = p->x + h * p->vx, pz = p->z + h * p->vz;
  for (int side = 0; side < 2; ++side) {
    for (int k = 0; k < 2; ++k) {
      const std::uint8_t id = p->near_ids[side][k];
      if (!is_player_id(id) || id == p->id) continue;
      MatchPlayer* q = &fig(id);
      const PlayerControl& qc = ctl(q);
      const bool queued = qc.group_slot != 0 && qc.group_slot != 255;
      const MotionPlayer* qm = mp_of(q);
      if ((queued && e.control->group_slot != 255) || !qm || !qm->active || qc.scene_angle <= 10239) continue;
      const float qx = q->x + h * q->vx, qz = q->z + h * q->vz;
      const std::int64_t dx = static_cast<std::int32_t>(p->x + 0.5f * h * p->vx - qx);
      const std::int64_t dz = static_cast<std::int32_t>(p->z + 0.5f * h * p->vz - qz);
      const std::int64_t c = dx * dx + dz * dz;
      if (c >= sq(4096)) continue;
      const std::uint16_t dir = angle_to_point(px, pz, qx, qz);
      for (int s = 0; s < kDirectionSectors; ++s) {
        const std::uint32_t g = angle_gap(dir, sector_direction(s));
        if (c < sq(512)) {
          if (c < sq(256)) {
            if (g < 32) at_least(s, 3);
          } else if (g <= 23) {
            rise_to(s, 3);
          }
        }
        if (c < sq(1536) && g < 40) {
          if (g < 29) rise_to(s, 2);
          at_least(s, 1);
          if (g <= 23) at_least(s, 2);
          if (g < 16) at_least(s, 3);
        }
        if (c < sq(2560)) {
          if (g <= 23) at_least(s, 1);
          if (g < 32 && angle_gap(p->move_angle, sector_direction(s)) > 40) rise_to(s, 2);
        }
      }
    }
  }
  const float x = p->x, z = p->z, ax = std::fabs(x), az = std::fabs(z);
  if (x > 11289.0f) at_least(0, 1), at_least(1, 1), at_least(7, 1);
  if (x < -11289.0f) at_least(3, 1), at_least(4, 1), at_least(5, 1);
  if (z < -6681.0f) at_least(1, 1), at_least(2, 1), at_least(3, 1);
  if (z > 6681.0f) at_least(5, 1), at_least(6, 1), at_least(7, 1);
  std::uint8_t* v = pressure();
  if (x > 11929.0f && az > 811.0f) v[0] = kClosed;
  if (x < -11929.0f && az > 811.0f) v[4] = kClosed;
  if (x > 12441.0f) v[1] = v[7] = kClosed;
  if (x < -12441.0f) v[3] = v[5] = kClosed;
  if (ax > kGoalLineX) v[2] = v[6] = kClosed;
  if (z < -7193.0f) v[2] = kClosed;
  if (z < -7705.0f) v[1] = v[3] = kClosed;
  if (z > 7193.0f) v[6] = kClosed;
  if (z > 7705.0f) v[5] = v[7] = kClosed;
}

// The first sector of the list (at most count entries) whose pressure is at
// most the level: its direction; the highest pressure met up to it goes
// back into the level. kNoSector when none.
int first_free_sector(int list, std::uint8_t& level, int count) {
  std::uint8_t top = 0;
  for (int i = 0; i < count && i < kSectorListBytes; ++i) {
    const std::uint8_t k = g_sector_lists.list[list][i];
    if (k == kNoSector) break;
    const std::uint8_t v = pressure()[k & 7];
    if (v > top) top = v;
    if (v <= level) {
      level = top;
      return k & 7;
    }
  }
  return kNoSector;
}

// The way of his run: the move angle turns toward the free sector, the
// sharper the more crowded his way is. Returns the sector's direction.
std::uint16_t choose_run_direction(PlayerTableEntry e, std::uint8_t level, int list, int count) {
  MatchPlayer* p = e.player;
  std::uint8_t met = level;
  int s = first_free_sector(list, met, count);
  std::uint8_t e_level = met;
  if (s == kNoSector) {
    std::uint8_t wide = 8;
    s = first_free_sector(list, wide, 8);
    e_level = level;
  }
  if (s == kNoSector) {
    p->move_angle = p->facing;
    return p->facing;
  }
  const std::uint16_t r = sector_direction(s);
  const std::uint16_t m = p->move_angle;
  if (pressure()[(m >> 13) & 7] > 3 || e_level >= 4) {
    p->move_angle = r;
    return r;
  }
  const std::uint32_t frame = g_scene_flags.scene_frames;
  std::uint32_t step = 288;
  if (e_level == 3 || angle_distance(m, r) > 8191) step = 288;
  else if (e_level == 2) step = frame & 1 ? 64 : 288;
  else step = frame % 3 == 0 ? 288 : 64;
  p->move_angle = a16(turn_angle_toward_scaled(r, m, step));
  return r;
}

// The direction lists by his zone: L(a) on side 0 and L(b) on side 1, each
// by his half across the pitch (z below 0 first).
struct ListPick {
  std::uint8_t side0_neg, side0_pos, side1_neg, side1_pos;
};
constexpr ListPick kUpDown = {6, 7, 6, 7};
constexpr ListPick kOwnGoalward = {1, 1, 0, 0};

ListPick pattern1_lists(int zone) {
  switch (zone) {
    case 7: case 120: case 124: case 126: return kOwnGoalward;
    case 55: return {5, 4, 3, 2};
    case 127: return {2, 3, 4, 5};
    default: return kUpDown;
  }
}
ListPick pattern2_lists(int zone) { return zone == 7 || zone == 55 ? pattern1_lists(zone) : kUpDown; }
ListPick pattern6_lists(int zone) {
  switch (zone) {
    case 0: case 36: case 62: return {5, 4, 3, 2};
    case 4: case 6: case 7: return kOwnGoalward;
    case 38: case 39: case 54: case 55: case 63: return {4, 5, 2, 3};
    case 48: case 56: return {3, 2, 5, 4};
    default: return kUpDown;
  }
}
int list_for(const MatchPlayer* p, const ListPick& l) {
  const bool neg = p->z < 0.0f;
  if ((p->side & 1) == 0) return neg ? l.side0_neg : l.side0_pos;
  return neg ? l.side1_neg : l.side1_pos;
}

// His target stays on the pitch whatever way the lists give him.
void target_along(MatchPlayer* p, std::uint16_t a, float d) {
  p->target_x = std::clamp(p->x + along_x(a, d), -kInnerX, kInnerX);
  p->target_z = std::clamp(p->z + along_z(a, d), -kInnerZ, kInnerZ);
}

// A direction list that was never filled has no end mark in its last
// place; the run then fills the standard lists first rather than read
// sector 0 nine times.
void ensure_direction_lists() {
  for (int l = 0; l < 8; ++l) {
    if (g_sector_lists.list[l][kSectorListBytes - 1] == kNoSector) continue;
    fill_sector_lists(255);
    return;
  }
}

// One frame of the scorer's run pattern (PlayerControl::arrangement_kind):
// 0 chooses, 1 the open run, 2 the group stunts' run, 6 the duo run.
void steer_free_run(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  std::uint8_t& pattern = e.control->arrangement_kind;
  if (pattern > 10) pattern = 0;
  if (pattern == 0) {
    const int kind = g_event_scene.scene_kind;
    pattern = kind == 1 || kind == 3 ? 6 : g_event_scene.scene_mode == 6 ? 2 : 1;
  }
  ensure_direction_lists();
  fill_celebration_pressure(e);
  const int zone = e.control->scene_slot;
  switch (pattern) {
    case 6:
      choose_run_direction(e, 2, list_for(p, pattern6_lists(zone)), 8);
      target_along(p, p->move_angle, 1024.0f);
      break;
    case 2: {
      const std::uint16_t r = choose_run_direction(e, 2, list_for(p, pattern2_lists(zone)), 8);
      target_along(p, a16(turn_angle_toward(p->move_angle, r, 208)), 256.0f);
      break;
    }
    default: {
      const std::uint16_t r = choose_run_direction(e, 1, list_for(p, pattern1_lists(zone)), 5);
      target_along(p, r, 256.0f);
      break;
    }
  }
}


// --- the run-off and the jog back (sub-states 1 to 6, 20) ---
//
// A scorer whose act ends standing jogs back toward his place (motion
// 1320, its frames looped while a team-mate catches him up); one still
// running first plays a short run-off motion. A duo act may start on the
// way: the celebration becomes kind 4, and kind 5 once the jog is half way.

constexpr std::uint8_t kSignalReady = 1;

// A step of 2048 along his way would take him past a line (the sizes
// alone, whichever way he runs).
bool near_line_ahead(const MatchPlayer* p) {
  const float sx = std::fabs(along_x(p->move_angle, 2048.0f)), sz = std::fabs(along_z(p->move_angle, 2048.0f));
  return sz > kTouchLineZ - std::fabs(p->z) || sx > kGoalLineX - std::fabs(p->x);
}

bool at_frame(const MatchPlayer* p, int frame) {
  const MotionPlayer* mp = mp_of(p);
  return mp && motion_at_frame(mp, frame);
}
void to_frame(MatchPlayer* p, int frame) {
  if (MotionPlayer* mp = mp_of(p)) mp->frame = static_cast<float>(frame);
}

// The duo set-up: the celebration becomes kind 4 around the scorer; a
// team-mate with a place leaves it, the others are queued for the duo.
void start_duo_setup(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  clear_event_scene_state();
  clear_scene_group();
  g_event_scene.scene_kind = 4;
  setup_scene_formation();
  e.control->request.held_motion = 0;
  e.control->request.control_flags = 0;
  event_counter(p) = static_cast<std::uint8_t>(match_random_below(136) % 2);
  const int side = (p->id - 1) / 11;
  for (int id = side * 11 + 2; id <= side * 11 + 11; ++id) {
    MatchPlayer& o = fig(static_cast<std::uint8_t>(id));
    if (o.id == p->id || o.action_state != kActScripted || !mp_of(&o) || !mp_of(&o)->active) continue;
    if (o.sub_state == kCelebrationGoHome || o.sub_state == kCelebrationWalkHome) continue;
    PlayerControl& c = ctl(&o);
    if (c.group_slot != 0) {
      c.group_slot = 255;
      o.sub_state = kLeftGroup;
      group().joined_count = 0;
    } else if (same_team(&o, p)) {
      queued_substate(&o) = kKind4Entry;
    }
  }
  g_event_scene.anchor_x = p->x;
  g_event_scene.anchor_z = p->z;
  g_event_scene.anchor_facing = p->facing;
  leader_signal() = kSignalReady;
}

void set_mirror(MatchPlayer* p, std::uint8_t m) {
  MotionPlayer* mp = mp_of(p);
  if (!mp || mp->mirror == m) return;
  mp->mirror = m;
  reblend_motion(mp, 8);
}

// He turns for home and jogs (sub-state 5).
void turn_home_and_jog(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  target_home(e);
  target_facing(p) = toward(p, p->target_x, p->target_z);
  e.control->partner_mark = 1;
  e.control->scene_lock = 0;
  event_counter(p) = static_cast<std::uint8_t>(match_random_below(136) % 2);
  if (motion_of(p) != kJogMotion)
    if (MotionPlayer* mp = mp_of(p))
      start_motion_blend(mp, kJogMotion, static_cast<std::uint16_t>(motion_window_start(kJogMotion)), 8);
  set_mirror(p, a16(p->facing - target_facing(p)) <= 0x8000 ? 1 : 0);
  p->sub_state = kJog;
}

// The duo act is over (or the jog ended without one): he walks back.
void end_duo(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  leader_signal() = 0;
  end_scene_motion(e);
  if (MotionPlayer* mp = mp_of(p)) play_next_motion(mp);
  end_scene_motion_and_go_home(e);
}

}  // namespace

void block_turned_slots(PlayerTableEntry e, float x, float z, std::uint16_t a, std::uint8_t m) {
  const int v = zone_side_class(e);
  const std::uint16_t wanted = target_facing(e.player);
  auto block_against = [&](std::uint16_t d) {
    for (int i = 0; i < group().valid_slots && i < kSceneGroupSlots; ++i) {
      const std::uint16_t turn = group().slot_bearing[i];
      const std::uint16_t c = a16(m ? a - turn : a + turn);
      const std::uint32_t gap = angle_distance(c, d);
      if (gap >= 2731 && gap <= 30037 && a16(c - d) <= 0x8000) taken() = static_cast<std::uint8_t>(taken() | (1u << i));
    }
  };
  if (v & 1) block_against(a16(wanted - (x * z > 0.0f ? 0x8000 : 0)));
  if (v & 8) block_against(a16(wanted - 0x4000));
}

namespace {

// The length of the scorer's act motion in frames of the simulation.
void set_act_length(std::uint16_t motion) {
  const float rate = g_motion_table.base_rate > 0.0f ? g_motion_table.base_rate : 1.0f;
  g_scene_flags.act_length = static_cast<std::uint32_t>(static_cast<float>(motion_length(motion)) / rate);
}

struct RunOff {
  std::uint16_t motion;
  int ratio;
};
constexpr RunOff kRunOffs[] = {{1270, 5000}, {1283, 4500}, {1282, 4500}, {1282, 4500}, {1282, 4500},
                               {1271, 1666}, {1272, 4444}, {1273, 1666}};

// 1 and 2: the run-off motion is drawn, then started at its ratio.
void run_off(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  std::uint16_t& chosen = e.control->scene_motion;
  if (p->sub_state == kRunOffDraw) {
    taken() = 0;
    const std::uint8_t g = e.control->request.gait;
    const int n = near_line_ahead(p) ? 2 : (g >= kGaitRun && g <= 6) ? 8 : 3;
    const int c = static_cast<int>(match_random_below(n));
    chosen = kRunOffs[c].motion;
    if (chosen == 1282) taken() = static_cast<std::uint8_t>(taken() | 3u);
    start_duo_setup(e);
    p->sub_state = kRunOffWait;
  }
  move(e);
  int ratio = 0;
  for (const RunOff& r : kRunOffs)
    if (r.motion == chosen) ratio = r.ratio;
  float hx = 0.0f, hz = 0.0f;
  home_spot(e, hx, hz);
  const std::uint8_t home_behind = a16(toward(p, hx, hz) - p->facing) > 32768 ? 1 : 0;
  if (start_by_mirror_rule(p, chosen, ratio, home_behind)) {
    std::uint16_t facing = p->facing;
    predict_motion_end(p, g_event_scene.anchor_x, g_event_scene.anchor_z, facing, 0);
    g_event_scene.anchor_facing = facing;
    block_turned_slots(e, g_event_scene.anchor_x, g_event_scene.anchor_z, facing, home_behind);
    set_act_length(chosen);
    if (MotionPlayer* mp = mp_of(p)) reblend_motion(mp, 20);
    e.control->scene_lock = 1;
    p->sub_state = kRunOff;
    return;
  }
  if (chosen != 1270 && chosen != 1283 && near_line_ahead(p)) p->sub_state = kRunOffDraw;
}

// 3: the run-off to its end, then the jog.
void run_off_end(PlayerTableEntry e) {
  motion_params(e.player);
  if (finished(e.player)) turn_home_and_jog(e);
}

// 4: after the signal motion he jogs.
void signal_then_jog(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MotionPlayer* mp = mp_of(p);
  if (!mp) return;
  if (mp->motion_id != kSignalMotion) start_motion_blend(mp, kSignalMotion, 0, 10);
  motion_params(p);
  if (!at_frame(p, 22) && !at_frame(p, 48) && !finished(p)) return;
  target_home(e);
  target_facing(p) = toward(p, p->target_x, p->target_z);
  const std::uint8_t m = a16(target_facing(p) - p->facing) > 0x8000 ? 1 : 0;
  e.control->partner_mark = 1;
  e.control->scene_lock = 0;
  event_counter(p) = static_cast<std::uint8_t>(match_random_below(136) % 2);
  start_motion_blend(mp, kJogMotion, 28, 8);
  mp->mirror = m;
  start_duo_setup(e);
  block_turned_slots(e, g_event_scene.anchor_x, g_event_scene.anchor_z, g_event_scene.anchor_facing, m);
  p->sub_state = kJog;
}

MatchPlayer* duo_partner() {
  if (group().joined_count == 0 || !is_player_id(group().joined[0])) return nullptr;
  MatchPlayer* m = &fig(group().joined[0]);
  return ctl(m).group_slot == 1 ? m : nullptr;
}

// The scorer's duo motion on the jog: kind 5's when the jog is past its
// half way, else kind 4's.
bool jog_duo_starts(PlayerTableEntry e) {
  if (group().pair_phase != 1) return false;
  const DuoRow* r = duo_row(g_event_scene.scene_mode);
  const bool kind5 = g_event_scene.scene_kind == 5;
  start_focus_duo_motion(e, r ? (kind5 ? r->kind5.focus : r->kind4.focus) : kNoPair);
  collision_class(e.player) = kCollisionStaged;
  e.player->sub_state = kKind4Act;
  return true;
}

// 5: the jog's first half; its frames loop while his partner catches up.
void jog(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  motion_params(p);
  if (jog_duo_starts(e)) return;
  std::uint8_t& c = event_counter(p);
  if (const MatchPlayer* partner = duo_partner()) {
    const std::uint32_t frames = ctl(const_cast<MatchPlayer*>(partner)).target_frames;
    if (c == 0) {
      if (frames < 24) c = 1;
      else if (at_frame(p, 58)) to_frame(p, 88);
    } else if (at_frame(p, 87)) {
      c = static_cast<std::uint8_t>(c - 1);
      if (frames < 32) {
        to_frame(p, 56);
        c = static_cast<std::uint8_t>(c + 1);
      }
    }
  } else if (c == 0 && at_frame(p, 58)) {
    to_frame(p, 88);
  }
  if (at_frame(p, 88)) {
    g_event_scene.scene_kind = 5;
    setup_scene_formation();
    c = 0;
  }
  if (at_frame(p, 127)) {
    c = 1;
    p->sub_state = kJogSecondHalf;
    return;
  }
  if (finished(p)) {
    if (MotionPlayer* mp = mp_of(p)) play_next_motion(mp);
    end_scene_motion_and_go_home(e);
  }
}

// 20: the jog's second half; at its end he turns for home or walks on.
void jog_second_half(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  motion_params(p);
  if (jog_duo_starts(e)) return;
  std::uint8_t& c = event_counter(p);
  if (c != 0 && at_frame(p, 151)) {
    c = static_cast<std::uint8_t>(c - 1);
    to_frame(p, 128);
    const MatchPlayer* partner = duo_partner();
    if (partner && ctl(const_cast<MatchPlayer*>(partner)).target_frames < 64) c = static_cast<std::uint8_t>(c + 1);
    return;
  }
  if (at_frame(p, 152)) {
    e.control->partner_mark = 0;
    group().pair_phase = 255;
    const std::uint16_t aim = target_facing(p);
    const std::uint8_t m = a16(aim - p->facing) > 0x8000 ? 1 : 0;
    if (angle_distance(p->facing, aim) < 16385) {
      set_mirror(p, m);
    } else if (MotionPlayer* mp = mp_of(p)) {
      start_motion_blend(mp, kJogTurnMotion, 92, 8);
      mp->mirror = m;
      p->sub_state = kJogTurn;
      return;
    }
  }
  if (finished(p)) end_duo(e);
}

// 6: the turn for home to its end.
void jog_turn(PlayerTableEntry e) {
  motion_params(e.player);
  if (finished(e.player)) end_duo(e);
}

}  // namespace

bool celebration_local::finish_act_or_walk_back(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const std::uint16_t m = motion_of(p);
  if (m == kSignalMotion) {
    p->sub_state = kRunOffSignal;
    return true;
  }
  if (m == 0 || m == 447 || m == 1161 || m == kJogMotion) {
    start_duo_setup(e);
    turn_home_and_jog(e);
    return true;
  }
  if (gait_of_motion(m) == kNoGait || p->speed <= 0) return false;
  const float ax = p->x + along_x(p->move_angle, 2048.0f), az = p->z + along_z(p->move_angle, 2048.0f);
  if (std::fabs(ax) >= kGoalLineX || std::fabs(az) >= kTouchLineZ) return false;
  p->sub_state = kRunOffDraw;
  return true;
}

celebration_local::StepHandler celebration_local::duo_act_step(std::uint16_t sub) {
  switch (sub) {
    case kRunOffDraw: case kRunOffWait: return run_off;
    case kRunOff: return run_off_end;
    case kRunOffSignal: return signal_then_jog;
    case kJog: return jog;
    case kJogTurn: return jog_turn;
    case kJogSecondHalf: return jog_second_half;
    case kKind4Entry: return kind4_entry;
    case kKind4Run: return kind4_run;
    case kKind4Act: return kind4_act;
    case kKind4PartnerRun: return kind4_partner_run;
    case kKind4PartnerAct: return kind4_partner_act;
    case kKind3Entry: return kind3_entry;
    case kKind3Run: return kind3_run;
    case kKind3Act: return kind3_act;
    case kKind3PartnerRun: return kind3_partner_run;
    case kKind3PartnerAct: return kind3_partner_act;
    default: return nullptr;
  }
}

bool celebration_local::duo_act_pre_step(PlayerTableEntry e) {
  const std::uint16_t sub = e.player->sub_state;
  if (sub == kKind4Run || sub == kKind3Run) {
    steer_free_run(e);
    return true;
  }
  if (sub == kKind4PartnerRun || sub == kKind3PartnerRun) {
    lead_to_duo_slot(e);
    return true;
  }
  return false;
}
