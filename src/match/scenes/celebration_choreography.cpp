// The choreographed group celebrations (scene kinds 106 to 109).
//
// The scorer runs to the meeting point (202, 203). As he starts his motion
// of the routine, his four nearest team-mates (six for kind 107) are taken
// into the celebration at once (204): each is stood at his fixed offset
// from the scorer and, when his row has a walk-in, moved back along his way
// by the distance that walk covers, so that after his lead frames he stands
// at his place (205); then he plays his own motion of the routine (206).
// Everybody walks home at the end of his motion.
//
// The routine's record lives in the scene group: the member list is the
// joined list (member n at joined[n - 1], the scorer member 0), the state
// byte is the group's working byte (0 set-up, 1 running, 2 too few
// team-mates) and the mirror byte is the pair mirror, given to every
// member so the whole group turns one way.
//
// Lead and contact frames are frames of the scorer's motion (60 Hz frames),
// so the routine keeps time at 60 and 50 Hz; a member updated before the
// scorer in the frame starts one rate step early, so all start together.
#include <cmath>
#include <cstdint>

#include "filesys/load_queue.h"
#include "match/core/action_codes.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_shorthands.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/scenes/celebration_local.h"
#include "match/scenes/celebration_records.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/scene_functions.h"

using match_shorthands::fps;
using namespace scene_fields;
using namespace celebration_local;

namespace {

enum : std::uint16_t {
  kChaseJog = 9,
  kFocusStart = 202,
  kFocusRun = 203,
  kMemberStart = 204,
  kMemberWalk = 205,
  kMotionPlay = 206,
};

enum : std::uint8_t { kSetUp = 0, kRunning = 1, kFailed = 2 };

constexpr int kFirstKind = 106, kLastKind = 109;
constexpr int kMostMembers = 7;
constexpr std::uint8_t kCueStarted = 2;
constexpr int kRoutineCamera = 20;
// The celebration camera's step that films the routine along a bank path.
constexpr int kRoutinePathShotStep = 3;

// One member's part of a routine: his motion, the gait of his walk-in, his
// place (metres across and along the scorer, turned by his facing), his
// facing relative to the scorer's (degrees), the frames of walk-in before
// his motion starts and the frame of his motion that meets his slot.
struct ChoreographyMember {
  std::uint16_t motion;
  std::uint8_t gait;
  float x, z;
  std::int16_t angle;
  std::uint16_t lead, contact;
};

// clang-format off
constexpr ChoreographyMember kRoutines[4][kMostMembers] = {
  {  // 106
    {1434, 0, 0.0f, 0.0f, 0, 0, 0},          {1435, 0, 1.856f, -7.976f, 0, 0, 120},
    {1436, 0, 4.496f, -17.526f, 0, 0, 192},  {1437, 0, 20.882f, -22.853f, -35, 0, 240},
    {1438, 0, 23.410f, -32.383f, -30, 0, 268},
  },
  {  // 107
    {1434, 0, 0.0f, 0.0f, 0, 0, 0},          {1435, 3, 0.583f, -0.306f, 0, 96, 120},
    {1436, 3, 1.860f, 3.390f, 0, 160, 140},  {1437, 2, 12.267f, -0.536f, -30, 336, 124},
    {1438, 2, 7.782f, 8.514f, -30, 520, 88}, {1439, 2, 7.693f, 14.467f, -42, 800, 48},
    {1440, 2, 10.046f, 13.672f, -50, 844, 112},
  },
  {  // 108
    {1434, 0, 0.0f, 0.0f, 0, 0, 0},          {1435, 0, 14.750f, 13.186f, -97, 0, 68},
    {1436, 4, 3.880f, 3.275f, 2, 60, 40},    {1437, 4, 4.072f, 1.829f, 37, 96, 64},
    {1438, 4, 6.470f, 4.310f, 17, 152, 36},
  },
  {  // 109
    {1434, 0, 0.0f, 0.0f, 0, 0, 0},          {1435, 4, 5.509f, 0.304f, -20, 20, 72},
    {1436, 4, 1.453f, -0.331f, 0, 108, 72},  {1437, 4, -0.888f, 0.533f, 0, 192, 52},
    {1438, 4, 0.799f, 0.434f, 2, 240, 44},
  },
};
// clang-format on

std::uint8_t& routine_state() { return g_scene_group.working_byte; }

int routine_kind() {
  const int k = g_event_scene.scene_kind;
  return k >= kFirstKind && k <= kLastKind ? k : 0;
}
int member_count() { return routine_kind() == 107 ? 7 : 5; }

// The member number of the player in the current routine, -1 for none.
int member_of(const MatchPlayer* p) {
  if (routine_kind() == 0) return -1;
  if (is_focus(p)) return 0;
  for (int i = 0; i + 1 < member_count() && i < kSceneGroupSlots; ++i)
    if (group().joined[i] == p->id) return i + 1;
  return -1;
}

const ChoreographyMember* choreo_record(const MatchPlayer* p) {
  const int m = member_of(p);
  if (m < 0 || m >= member_count()) return nullptr;
  return &kRoutines[routine_kind() - kFirstKind][m];
}

float rate_of(const MatchPlayer* p) {
  const MotionPlayer* mp = mp_of(p);
  return mp && mp->rate > 0.0f ? mp->rate : 1.0f;
}

// The member stands at his place against the scorer; with a walk-in he is
// moved back along his way by the distance his gait covers in the lead.
void choreo_place_member(PlayerTableEntry e, const ChoreographyMember& r) {
  MatchPlayer* p = e.player;
  const MatchPlayer* f = celebration_focus();
  if (!f) return;
  if (MotionPlayer* mp = mp_of(p)) mp->mirror = group().pair_mirror;
  place_relative_to_player(e, f, r.x, r.z, static_cast<float>(r.angle), 0);
  if (r.lead == 0) return;
  p->target_x = p->x;
  p->target_z = p->z;
  p->speed = gait_speed(r.gait);
  const double frames = r.lead / static_cast<double>(rate_of(f));
  const double way = frames * p->speed / (fps() * 256.0 / 60.0);
  p->x -= along_x(p->move_angle, static_cast<float>(way));
  p->z -= along_z(p->move_angle, static_cast<float>(way));
}

void choreo_motion_start(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const ChoreographyMember* r = choreo_record(p);
  MotionPlayer* mp = mp_of(p);
  if (!r || !mp) return;
  mp->mirror = group().pair_mirror;
  collision_class(p) = kCollisionStaged;
  e.control->scene_lock = 1;
  start_motion_blend(mp, r->motion, 0, 10);
  if (!is_focus(p)) {
    p->speed = 0;
    return;
  }
  // The scene ends late in the scorer's motion.
  const float rate = rate_of(p);
  const auto run = static_cast<std::int64_t>((static_cast<float>(motion_length(r->motion)) - 16.0f) / rate);
  const std::int64_t end = run * (80 + match_random_below(20)) / 100;
  g_scene_flags.scene_time_limit = g_scene_flags.scene_frames + static_cast<std::uint32_t>(end > 0 ? end : 0);
}

void start_choreography(PlayerTableEntry e) {
  MatchPlayer* f = e.player;
  routine_state() = kSetUp;
  clear_scene_group();
  routine_state() = kRunning;
  group().pair_mirror = mirror_of(f);
  const int count = member_count();
  int placed = 1;
  for (const std::uint8_t id : f->near_ids[f->side & 1]) {
    if (placed >= count) break;
    if (!is_player_id(id)) break;
    if (id == f->id) continue;
    group().joined[placed - 1] = id;
    ++placed;
  }
  if (placed < count) {
    routine_state() = kFailed;
    give_up_scene(e);
    return;
  }
  const ChoreographyMember* rows = kRoutines[routine_kind() - kFirstKind];
  for (int i = 1; i < count; ++i) {
    MatchPlayer& m = fig(group().joined[i - 1]);
    const int slot = i - 1;
    group().slot_offset_x[slot] = rows[i].x;
    group().slot_offset_z[slot] = rows[i].z;
    group().slot_facing[slot] = a16(static_cast<std::int32_t>(rows[i].angle * 182.04445f));
    group().slot_param_a[slot] = rows[i].lead;
    group().slot_param_b[slot] = rows[i].contact;
    m.action_state = kActScripted;
    m.sub_state = kMemberStart;
    ctl(&m).group_slot = static_cast<std::uint8_t>(i);
  }
  group().group_size = static_cast<std::uint32_t>(count - 1);
  group().valid_slots = static_cast<std::uint8_t>(count - 1);
  group().joined_count = static_cast<std::uint8_t>(count - 1);
  choreo_motion_start(e);
  match_output().camera_kind(kRoutineCamera);
  match_output().camera_step(kRoutinePathShotStep);
}

// 202: the run to the meeting point.
void choreo_focus_start(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  p->target_x = g_event_scene.meeting_x;
  p->target_z = g_event_scene.meeting_z;
  gait(e, 6);
  bit(e, kBitSlowIn, 1);
  bit(e, kBitRun, 1);
  move(e);
  p->sub_state = kFocusRun;
}

// 203: the routine starts near the meeting point in step with his stride.
void choreo_focus_run(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const std::uint8_t a = home_spot_side(e);
  const int b = routine_kind() == 109 ? 4444 : 0;
  move(e);
  const std::int64_t d = dsq_target(p);
  if (d < 0x310000) {
    give_up_scene(e);
    return;
  }
  if (d < 0x1210000 && control_bit(e, kBitRun)) {
    request_motion(e, kGaitRun);
    bit(e, kBitRun, 0);
    return;
  }
  MotionPlayer* mp = mp_of(p);
  if (!mp || !loads_idle() || d >= sq(3072) || e.control->request.request_phase != kPhaseAtSpeed) return;
  const int ratio = a == mp->mirror ? b : (b + 5000) % 10000;
  const int f = frame_at_ratio(mp->motion_id, ratio, false);
  if (!motion_at_frame(mp, static_cast<int>(static_cast<float>(f) - mp->rate)) && d >= sq(2048)) return;
  g_event_scene.scene_cue = kCueStarted;
  mp->mirror = a;
  p->sub_state = kMotionPlay;
  start_choreography(e);
}

// 204: a member taken into the routine.
void choreo_member_start(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (routine_state() == kFailed) {
    gait(e, kGaitJog);
    move(e);
    p->sub_state = kChaseJog;
    return;
  }
  const ChoreographyMember* r = choreo_record(p);
  if (!r) {
    p->sub_state = kCelebrationGoHome;
    return;
  }
  if (!is_focus(p)) choreo_place_member(e, *r);
  if (r->lead != 0) {
    gait(e, r->gait);
    bit(e, 2, 1);
    move(e);
    p->sub_state = kMemberWalk;
  } else {
    choreo_motion_start(e);
    p->sub_state = kMotionPlay;
  }
  collision_class(p) = kCollisionStaged;
}

// 205: the walk-in until the scorer's motion reaches the member's lead.
void choreo_member_walk(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const ChoreographyMember* r = choreo_record(p);
  const MatchPlayer* f = celebration_focus();
  if (!r || !f || motion_of(f) != kRoutines[0][0].motion) {
    // The scorer's routine is over before the member's turn came.
    p->sub_state = kCelebrationGoHome;
    return;
  }
  move(e);
  const float early = p->id < f->id ? rate_of(f) : 0.0f;
  if (frame_of(f) + early >= static_cast<float>(r->lead)) {
    choreo_motion_start(e);
    p->sub_state = kMotionPlay;
  }
}

// 206: the routine's motion to its end, then home.
void choreo_motion_play(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (!is_focus(p)) {
    const int m = member_of(p);
    if (m > 0) group().current_slot = static_cast<std::uint8_t>(m - 1);
  }
  if (mp_of(p)) player_motion_update(p);
  if (!finished(p)) return;
  play_next_motion(mp_of(p));
  target_home(e);
  gait(e, kGaitJog);
  bit(e, kBitRun, 1);
  e.control->scene_lock = 0;
  collision_class(p) = 0;
  e.control->group_slot = 255;
  p->sub_state = kCelebrationWalkHome;
}

}  // namespace

celebration_local::StepHandler celebration_local::choreography_step(std::uint16_t sub) {
  switch (sub) {
    case kFocusStart: return choreo_focus_start;
    case kFocusRun: return choreo_focus_run;
    case kMemberStart: return choreo_member_start;
    case kMemberWalk: return choreo_member_walk;
    case kMotionPlay: return choreo_motion_play;
    default: return nullptr;
  }
}
