// The wind-down of the goal celebration: once the scorer's act is over he
// walks back toward his place (195 walk on, 196 turn for home, 197 wait,
// 198 regroup, 199 walk home), his team-mates catch him up (198, 200) and
// the first to stand in a greeting slot beside him greets him with a pair
// of matched motions, the scorer's first and the partner's when its
// contact frame comes (35, 37, 85, 87); then everybody walks back to his
// place. 102 restarts the wind-down. The same greeting is the whole scene
// of kinds 2 (33..37) and 6 (83..87).
//
// The pair is coordinated by the group's pair phase (0 idle, 1 the partner
// stands in his slot, 2 the scorer's motion has started, 3 the partner's,
// 255 off) and the scene mode, which names the pair of motions (1 none
// chosen yet; the slot pick makes it the chosen slot + 2).
//
// A greeting slot is picked from the slot flags each member keeps against
// the scorer (update_slot_flags, every frame of the celebration): how near
// the slot's distance he is, which side of the scorer he is on and whether
// his facing fits the slot.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "match/core/action_codes.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/match_shorthands.h"
#include "match/core/sim_rate.h"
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

// The values are tied to the literals in wind_down_step, which switches on bare numbers: renumber
// one here and the case there must follow. The scorer goes 33, 34, 35 and his partner 33, 36, 37;
// 83 to 87 run through the same handlers, which tell the two sets apart by sub_state and so must
// read it before they overwrite it.
enum : std::uint16_t {
  kGreetStart = 33,
  kGreetFocusWalk = 34,
  kGreetFocusFinish = 35,
  kGreetPartnerApproach = 36,
  kGreetPartnerFinish = 37,
  kGreetBStart = 83,
  kGreetBFocusWalk = 84,
  kGreetBFocusFinish = 85,
  kGreetBPartnerApproach = 86,
  kGreetBPartnerFinish = 87,
  kLeftGroup = 129,
  kWindDownWalk = 195,
  kWindDownTurn = 196,
  kWindDownWait = 197,
  kWindDownRegroup = 198,
  kWindDownFocusWalk = 199,
  kWindDownMateWalk = 200,
};

constexpr std::uint8_t kCueStarted = 2, kCueWindDown = 3;
// Written to partner_mark of the member whose slot was picked, so that of all the mates in
// sub-state 200 only he answers when the scorer's motion starts.
constexpr std::uint8_t kPartnerMarked = 240;
constexpr std::uint8_t kModeSceneMotion = 5;
// Stands in both places of a pair when the mode names none; it comes with slot -1, which
// start_partner_motion takes as an angle of 0.
constexpr std::uint16_t kNoPair = 749;
constexpr std::uint16_t kOwnFocusMotion = 1266, kOwnPartnerMotion = 1267;
constexpr std::uint8_t kFocusPart = 3, kMatePart = 4;

// Slot flag bits.
constexpr std::uint8_t kInside = 0x04, kNear = 0x02, kClose = 0x01, kSideA = 0x10, kSideB = 0x20, kFacingFits = 0x40,
                       kOffCourse = 0x80;

// The cap keeps the loops over the slot tables within kSceneGroupSlots, whatever valid_slots
// holds.
int slot_count() { return std::min<int>(group().valid_slots, kSceneGroupSlots); }

// Opens every slot again, then closes slot 0 for two draws in three: of the values 0 to 134, 45
// divide by 3 and leave it open, the other 90 set bit 0. Both the pick and the approach skip a
// slot whose bit is set.
void roll_taken_slot_mask() {
  taken() = 0;
  if (match_random_below(135) % 3 != 0) taken() |= 1;
}

// Motions that count as standing at rest. They must be told apart from other motions without a
// gait, which choose_after_celebration sends through sub-state 195 first.
bool is_rest_motion(std::uint16_t m) { return m == 0 || m == 447 || m == 1161 || m == 1303 || m == 1320; }


// The pair of motions by scene mode: the scorer's, the partner's, the slot
// whose angle and contact frame the partner takes.
struct GreetingPair {
  std::uint16_t focus, partner;
  int slot;
};
// Modes 2 to 4 are slots 0 to 2 plus 2, so slot 1 gives mode 3 and the pair 1264 and 1265. Mode 5
// takes the scorer's motion from his own control, which has to be filled before the pair phase
// lets him start.
GreetingPair pair_of_mode(std::uint8_t mode, const MatchPlayer* f) {
  switch (mode) {
    case 2: return {1262, 1263, 0};
    case 3: return {1264, 1265, 1};
    case 4: return {1260, 1261, 2};
    case kModeSceneMotion: return {f ? ctl(const_cast<MatchPlayer*>(f)).scene_motion : kOwnFocusMotion, kOwnPartnerMotion, 3};
    default: return {kNoPair, kNoPair, -1};
  }
}

}  // namespace

namespace celebration_local {

// The partner turns to the scorer's facing by the slot's partner angle,
// takes his mirror and starts his motion, brought onto the slot point by
// the contact frame.
void start_partner_motion(PlayerTableEntry e, const MatchPlayer* f, std::uint16_t motion, int slot) {
  MatchPlayer* p = e.player;
  e.control->scene_lock = 1;
  // Stays staged until leave_scene_motion sets it back to 0; the lock above is released there too,
  // so a partner must not leave his motion by another way.
  collision_class(p) = kCollisionStaged;
  const std::uint16_t angle = slot >= 0 ? group().slot_facing[slot] : 0;
  const std::uint8_t m = mirror_of(f);
  // The mirror turns the slot's angle to the other side: with the scorer facing 0x4000 and an
  // angle of 0x1000 the partner faces 0x5000, or 0x3000 when the scorer is mirrored.
  p->facing = m ? a16(f->facing - angle) : a16(f->facing + angle);
  p->move_angle = p->facing;
  if (MotionPlayer* mp = mp_of(p)) {
    mp->mirror = m;
    start_motion_blend(mp, motion, 0, 10);
  }
}

// The scorer's way out of a greeting. Setting the pair phase back to 0 lets the next mate pick a
// slot; until then pick_greeting_slot refuses everybody.
void end_scene_motion(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  e.control->scene_lock = 0;
  e.control->partner_mark = 0;
  p->move_angle = p->facing;
  collision_class(p) = 0;
  group().pair_phase = 0;
}

// The partner's way out. He drops out of the group with slot 255 but leaves the pair phase alone,
// since the scorer may still be in his motion and ends the pair himself.
void leave_scene_motion(PlayerTableEntry e) {
  e.control->scene_lock = 0;
  e.control->partner_mark = 0;
  e.control->group_slot = 255;
  collision_class(e.player) = 0;
}

// The follow-up plays; its gait (a walk when it has none) takes him on.
std::uint8_t play_follow_up_gait(MatchPlayer* p) {
  // The follow-up has to start before the gait is read, because the gait wanted is that of the new
  // motion and not of the one just finished.
  MotionPlayer* mp = mp_of(p);
  if (mp) play_next_motion(mp);
  const std::uint8_t g = gait_of_motion(motion_of(p));
  return g == kNoGait ? kGaitWalk : g;
}

}  // namespace celebration_local

namespace {

// --- the slot flags and the greeting pick ---

bool way_to_focus_blocked(PlayerTableEntry e, const MatchPlayer* f) {
  // True when somebody stands in the line from the member to the scorer, nearer to the member than
  // the scorer is. Both loops stop at the first figure too far from the scorer, so they rely on
  // near_ids running from near to far.
  const MatchPlayer* p = e.player;
  const std::uint16_t a = toward(p, f);
  const std::int64_t b = e.control->scene_distance;
  for (const std::uint8_t id : f->near_ids[f->side & 1]) {
    if (!is_player_id(id)) break;
    const MatchPlayer& o = fig(id);
    if (o.id == p->id || o.id == f->id) continue;
    const std::uint8_t slot = ctl(const_cast<MatchPlayer*>(&o)).group_slot;
    // Other members of the group do not block: they are on their own way to the scorer.
    if (slot >= 1 && slot <= kSceneGroupSlots) continue;
    const std::int64_t d = dsq(f, &o);
    if (d > sq(b + 256)) break;
    if (angle_gap(toward(p, &o), a) < 16 && dsq(p, &o) < sq(b)) return true;
  }
  const int kind = g_event_scene.scene_kind;
  // How far round the scorer the second list is searched: 768 for kind 10, 1024 for kinds 4, 5, 8
  // and 9, otherwise 2048, which also covers the wind-down with its kind 0.
  const std::int64_t radius = kind == 10 ? 768 : (kind == 4 || kind == 5 || kind == 8 || kind == 9) ? 1024 : 2048;
  for (const std::uint8_t id : f->near_ids[(f->side & 1) ^ 1]) {
    if (!is_player_id(id)) break;
    const MatchPlayer& o = fig(id);
    if (dsq(f, &o) > sq(radius)) break;
    // Within the radius a scene angle over 0x7000 blocks the way by itself, wherever that figure
    // stands in relation to the member.
    if (ctl(const_cast<MatchPlayer*>(&o)).scene_angle > 0x7000) return true;
    if (angle_gap(toward(p, &o), a) < 16 && dsq(p, &o) < sq(b)) return true;
  }
  return false;
}

// The member leaves the group; his slot is marked taken.
void leave_for_slot(PlayerTableEntry e, int slot) {
  // The bit keeps the other mates off this slot as well, until the mask is rolled or cleared
  // again.
  taken() = static_cast<std::uint8_t>(taken() | (1u << slot));
  leave_group(e);
}

// Takes the first slot by index that is free and whose flags show a side, nearness and a fitting
// facing. On true the slot is reserved and the pair's mirror set, but the pair phase is still 0:
// the caller has to raise it to 1. On false the member may have been put out of the group, so
// callers must not count on his slot afterwards.
bool pick_greeting_slot(PlayerTableEntry e) {
  MatchPlayer* f = celebration_focus();
  if (!f || group().pair_phase != 0 || ctl(f).scene_lock) return false;
  const std::uint8_t phase = e.control->request.request_phase;
  if (phase != 3 && phase != 4) return false;
  for (int i = 0; i < slot_count(); ++i) {
    if (taken() & (1u << i)) continue;
    const std::uint8_t fl = e.control->slot_flags[i];
    if (!(fl & (kSideA | kSideB)) || !(fl & (kNear | kInside)) || !(fl & kFacingFits)) continue;
    // Slots from 4 up share the contact point of slot 0.
    const int ratio = group().slot_phase[i < 4 ? i : 0];
    const MotionPlayer* fm = mp_of(f);
    // Points of a motion are counted in ten thousandths. On side B the scorer's stride is on the
    // other foot, half a cycle on: 7000 becomes 12000 and wraps to 2000.
    const int at = fl & kSideB ? (ratio + 5000) % 10000 : ratio;
    // A ratio of 0 or over 9999 means no waiting, and neither does a member already inside the
    // distance. Otherwise the scorer's motion must be at the point in this very frame; if it is
    // not, the next slot is tried.
    if (!(ratio == 0 || ratio > 9999 || (fl & kInside) || (fm && motion_at_ratio(fm, at)))) continue;
    // A blocked way ends the search at once: he gives up his place instead of trying the remaining
    // slots.
    if ((fl & kOffCourse) || way_to_focus_blocked(e, f)) {
      leave_for_slot(e, i);
      return false;
    }
    // Side B is the mirror image of the slot, so it flips the scorer's present mirror; the scorer
    // copies the result when he starts his motion.
    group().pair_mirror = static_cast<std::uint8_t>(mirror_of(f) ^ ((fl & kSideB) ? 1 : 0));
    taken() = static_cast<std::uint8_t>(taken() | (1u << i));
    group().current_slot = static_cast<std::uint8_t>(i);
    return true;
  }
  return false;
}


// Pre-step of a team-mate walking to the scorer in the wind-down: the
// nearest free slot on his side of the scorer, ahead of his facing; the
// target is led by where the two will be.
void lead_to_side_slot(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = celebration_focus();
  if (!f || f == p) return;
  int sign = a16(f->facing - toward(f, p)) <= 0x8000 ? 1 : -1;
  if (mirror_of(f)) sign = -sign;
  int best = -1;
  std::int64_t best_d = 0;
  // Without a usable slot the target falls back on the scorer's own position, and the flags of
  // slot 0 decide below whether the mate gives up.
  float bx = f->x, bz = f->z;
  for (int i = 0; i < slot_count(); ++i) {
    if (taken() & (1u << i)) continue;
    // Offsets are shortened to four fifths and scaled by 100 to pitch units: an offset of 2.0
    // becomes 1.6 and then 160 units.
    const float a = std::fabs(group().slot_offset_x[i]) * static_cast<float>(-sign) * 0.8f;
    const float b = group().slot_offset_z[i] * 0.8f;
    const std::uint16_t right = a16(f->facing - 0x4000);
    const float x = f->x + along_x(right, a * 100.0f) + along_x(f->facing, b * 100.0f);
    const float z = f->z + along_z(right, a * 100.0f) + along_z(f->facing, b * 100.0f);
    // Angles run to 0x10000 for a full turn, so slots more than a quarter turn off his facing are
    // passed over and he need not turn back for one.
    if (angle_distance(toward(p, x, z), p->facing) > 0x4000) continue;
    const std::int64_t d = dsq(p, x, z);
    if (best >= 0 && d >= best_d) continue;
    best = i;
    best_d = d;
    bx = x;
    bz = z;
  }
  const int slot = best < 0 ? 0 : best;
  // He is sent away only while no pair is under way; once the phase has left 0, the chosen partner
  // must be able to finish his approach.
  if ((e.control->slot_flags[slot] & kOffCourse) && group().pair_phase == 0) {
    leave_for_slot(e, slot);
    return;
  }
  const double dist = std::sqrt(static_cast<double>(dsq(p, bx, bz)));
  const double n = frames_for_sim_rate(static_cast<std::int32_t>(0.02 * dist));
  // Makes the lead independent of the simulation rate. At 60 frames a second the factor is 256, so
  // each frame of n leads the target by 4864 / 256 = 19 units along the scorer's movement and 6400
  // / 256 = 25 outward through the slot; n = 20 gives 380 and 500. At 30 frames a second each
  // frame counts double.
  const double factor = fps() * 256.0 / 60.0;
  const std::uint16_t out = toward(f, bx, bz);
  p->target_x = bx + along_x(f->move_angle, static_cast<float>(n * 4864 / factor)) +
                along_x(out, static_cast<float>(n * 6400 / factor));
  p->target_z = bz + along_z(f->move_angle, static_cast<float>(n * 4864 / factor)) +
                along_z(out, static_cast<float>(n * 6400 / factor));
}

bool focus_near_touch_line(const MatchPlayer* f) { return std::fabs(f->z) > 8473.0f && group().current_slot <= 2; }

// Only a scorer at speed, in a gait other than a walk and clear of the touch line, can be greeted.
// In any other state mates who come within 512 of him are put out of the group, or within 1536
// when he walks near the line, so that they do not crowd him.
bool greeting_partner_ready(PlayerTableEntry e) {
  MatchPlayer* f = celebration_focus();
  if (!f) return false;
  const PlayerRequest& r = ctl(f).request;
  if (r.request_phase == kPhaseAtSpeed && r.gait != kGaitWalk && !focus_near_touch_line(f)) return pick_greeting_slot(e);
  const std::int64_t radius = r.gait == kGaitWalk && focus_near_touch_line(f) ? 1536 : 512;
  if (dsq(e.player, f) < sq(radius)) leave_group(e);
  return false;
}

// --- the regroup ---

void restart_chase(PlayerTableEntry e) {
  // The chase sub-state is chosen first and fixes the gait: 7 runs, 9 jogs, the others trot.
  MatchPlayer* p = e.player;
  const std::uint16_t sub = choose_chase_substate(e);
  p->sub_state = sub;
  collision_class(p) = 0;
  const std::uint8_t g = sub == 7 ? kGaitRun : sub == 9 ? kGaitJog : kGaitTrot;
  request_motion(e, g);
}

// Sorts the scorer's team-mates for the new round by distance and state: some are left alone, near
// members are released, and the rest get slot 0 and start the chase again. Figures whose action is
// not scripted are not touched.
void regroup_team_mates() {
  MatchPlayer* f = celebration_focus();
  if (!f) return;
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& o = fig(static_cast<std::uint8_t>(id));
    if (o.id == f->id || !same_team(&o, f) || o.action_state != kActScripted) continue;
    PlayerTableEntry oe = player_entry(&o);
    PlayerControl& c = *oe.control;
    const bool member = c.group_slot >= 1 && c.group_slot <= kSceneGroupSlots;
    // A mate in a staged motion is not interrupted. If he holds no slot the regroup is only
    // queued, and greeting_partner_finish picks it up when his motion 37 is over.
    if (c.scene_lock) {
      if (!member) queued_substate(&o) = kWindDownRegroup;
      continue;
    }
    const std::int64_t d = dsq(&o, f);
    // A member already within 1536 has no chase left to make, so he gives his place back.
    if (d < sq(1536) && member) {
      leave_group(oe);
      group().joined_count = 0;
      continue;
    }
    const bool home = o.sub_state == kCelebrationGoHome || o.sub_state == kCelebrationWalkHome ||
                      queued_substate(&o) == kCelebrationGoHome || queued_substate(&o) == kCelebrationWalkHome;
    // Between the two distances, mates outside the group or on their way home are left in peace.
    // Beyond 2560 even a mate walking home is called back.
    if (d < sq(2560) && (c.group_slot == 255 || home)) continue;
    c.group_slot = 0;
    group().joined_count = 0;
    restart_chase(oe);
    queued_substate(&o) = kWindDownRegroup;
  }
}

// --- choosing the way back ---

void next_celebration_or_wind_down(PlayerTableEntry e);

// Tries the celebration's own way on first. Failing that, a motion with no gait that is not a rest
// motion is reset and he walks on in 195; everything else heads home.
void choose_after_celebration(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  // Read before finish_act_or_walk_back, so that the test below is on the motion he came in with.
  const std::uint16_t m = motion_of(p);
  if (finish_act_or_walk_back(e)) return;
  if (!is_rest_motion(m) && gait_of_motion(m) == kNoGait) {
    reset_and_request_motion(e, e.control->request.gait);
    p->sub_state = kWindDownWalk;
    return;
  }
  end_scene_motion_and_go_home(e);
}

void choose_wind_down(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  request_motion(e, kGaitTrot);
  if (is_rest_motion(motion_of(p))) {
    choose_after_celebration(e);
    return;
  }
  const int t = p->team & 1;
  // The way through choose_after_celebration needs both conditions: his team is level or ahead,
  // and side and team differ in their lowest bit. At 0 to 1 down he goes straight home.
  if (team_score(t, 0) >= team_score(t ^ 1, 0) && ((p->side ^ p->team) & 1) != 0) choose_after_celebration(e);
  else end_scene_motion_and_go_home(e);
}

void next_celebration_or_wind_down(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  EventSceneState& s = g_event_scene;
  // With both kinds equal there is nothing new to set up, and 198 starts another round of the
  // wind-down. The end of this function makes them equal, so a second call comes out here unless
  // follow_up_kind has been changed since.
  if (s.follow_up_kind == s.scene_kind) {
    p->sub_state = kWindDownRegroup;
    return;
  }
  clear_scene_group();
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& o = fig(static_cast<std::uint8_t>(id));
    if (same_team(&o, p)) ctl(&o).scene_part = o.id == p->id ? kFocusPart : kMatePart;
  }
  const std::uint8_t kind = s.follow_up_kind;
  // Kind 0 is the wind-down, and his present gait picks the way in: a walk or slower waits in 197,
  // a jog goes straight to 199, and a faster gait waits too unless his target lies more than 12289
  // (about 67 degrees) off his facing, when he turns in 196.
  if (kind == 0) {
    const std::uint8_t g = e.control->request.gait;
    bool wait = false;
    if (g <= kGaitWalk) {
      request_motion(e, kGaitWalk);
      wait = true;
    } else if (g == kGaitJog) {
      roll_taken_slot_mask();
      target_home_point(e);
      request_motion(e, kGaitJog);
      p->sub_state = kWindDownFocusWalk;
    } else if (angle_distance(p->facing, toward(p, p->target_x, p->target_z)) <= 12289) {
      wait = true;
    } else {
      request_motion(e, kGaitTrot);
      roll_taken_slot_mask();
      bit(e, kBitRun, 0);
      p->sub_state = kWindDownTurn;
    }
    if (wait) {
      roll_taken_slot_mask();
      p->sub_state = kWindDownWait;
    }
    regroup_team_mates();
  }
  clear_scene_group_b();
  clear_event_scene_state();
  // Written after the clear and from the local copy taken above, so that the clear cannot cost the
  // scene its kind; the formation is then set up with the kind in place.
  s.scene_kind = kind;
  s.follow_up_kind = kind;
  setup_scene_formation();
  s.scene_cue = kCueWindDown;
}

// --- the sub-states ---

void walk(PlayerTableEntry e) { move(e); }

// 195: on along his facing, then the way back.
void wind_down_walk(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  // Set afresh in each frame, so the target stays 2048 ahead and he walks on in a line instead of
  // arriving.
  p->target_x = p->x + along_x(p->facing, 2048.0f);
  p->target_z = p->z + along_z(p->facing, 2048.0f);
  if (std::fabs(p->target_x) > kGoalLineX || std::fabs(p->target_z) > kTouchLineZ) target_home_point(e);
  walk(e);
  const std::uint8_t phase = e.control->request.request_phase;
  if (phase == 2) bit(e, kBitRun, 0);
  // Once the request has settled the way back is chosen; choose_wind_down may put him into another
  // sub-state here.
  if (phase == 3 || phase == 4) choose_wind_down(e);
}

// 196: a turn for home when his spot lies well off his facing.
void wind_down_turn_home(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const float ax = p->x + along_x(p->move_angle, 1024.0f), az = p->z + along_z(p->move_angle, 1024.0f);
  const std::uint16_t m = motion_of(p);
  // One sub-state serves both halves of the turn: while one of the three turning motions plays, it
  // is only played out, and the code below, which waits for the moment to start one, is not
  // reached.
  if (m == 1290 || m == 1363 || m == 1364) {
    motion_params(p);
    if (!finished(p)) return;
    play_next_motion(mp_of(p));
    target_home_point(e);
    p->sub_state = kWindDownRegroup;
    return;
  }
  p->target_x = ax;
  p->target_z = az;
  walk(e);
  float hx = 0.0f, hz = 0.0f;
  home_spot(e, hx, hz);
  const bool inside = std::fabs(ax) < kGoalLineX && std::fabs(az) < kTouchLineZ;
  const bool off = angle_distance(p->facing, toward(p, hx, hz)) > 0x2FFF;
  // No turn is played when the point 1024 ahead is off the pitch or when home lies within 0x2FFF,
  // about 67 degrees, of his facing: he goes on to the wait.
  if (!inside || !off) {
    target_home_point(e);
    p->sub_state = kWindDownWait;
    return;
  }
  const std::uint8_t phase = e.control->request.request_phase;
  if (phase != 3 && phase != 4) return;
  constexpr std::uint16_t kTurns[] = {1290, 1363, 1364};
  // Drawn again in each frame until a turn fits the stride, so the motion waited for can change
  // from one frame to the next.
  const std::uint16_t t = kTurns[match_random_below(3)];
  const int ratio = t == 1364 ? 4500 : 0;
  target_facing(p) = toward(p, hx, hz);
  const std::uint8_t mirror = a16(p->facing - target_facing(p)) <= 0x8000 ? 1 : 0;
  MotionPlayer* mp = mp_of(p);
  if (!mp) return;
  // The turn starts at the point where the walk stands now, so the feet carry on. With the other
  // mirror that is half a cycle away: 4500 becomes 9500, and 0 becomes 5000.
  const int at = mirror == mp->mirror ? ratio : (ratio + 5000) % 10000;
  if (!motion_at_ratio(mp, at)) return;
  set_motion_at_ratio(mp, t, at);
  mp->mirror = mirror;
  reblend_motion(mp, 4);
  request_motion(e, kGaitJog);
  bit(e, kBitRun, 1);
}

// 197: a short wait, then the regroup at a stride's end.
void wind_down_wait(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  std::uint8_t& seconds = event_delay_a(p);
  std::uint8_t& frames = event_delay_b(p);
  walk(e);
  // The two counters hold one wait as seconds and frames. A whole second is taken as one frame
  // here and fps - 1 after it: at 60 frames a second, 1 and 0 become 0 and 59, which lasts 60
  // frames in all. He keeps walking meanwhile.
  if (seconds != 0 || frames != 0) {
    if (frames != 0) {
      frames = static_cast<std::uint8_t>(frames - 1);
    } else {
      seconds = static_cast<std::uint8_t>(seconds - 1);
      frames = static_cast<std::uint8_t>(fps() - 1);
    }
    return;
  }
  const MotionPlayer* mp = mp_of(p);
  if (e.control->request.request_phase == kPhaseAtSpeed && mp && motion_at_ratio(mp, 9705)) {
    gait(e, kGaitJog);
    p->sub_state = kWindDownRegroup;
  } else if (e.control->request.request_phase == kPhaseStopped) {
    // Standing, his stride never comes round: he regroups at once.
    gait(e, kGaitJog);
    p->sub_state = kWindDownRegroup;
  }
}

// The scene's own records cleared and the formation set up again for the
// wind-down: the team-mates regroup on the scorer, who jogs home.
void regroup_for_wind_down(PlayerTableEntry e) {
  // The clears come first, since the formation and the cue set after them belong to the new round;
  // the mates regroup only when the formation stands.
  clear_event_scene_state();
  clear_scene_group();
  setup_scene_formation();
  g_event_scene.scene_cue = kCueWindDown;
  regroup_team_mates();
  target_home_point(e);
  gait(e, kGaitJog);
}

// 198: the regroup; the scorer walks home, his team-mates come to him.
void wind_down_regroup(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (is_focus(p)) {
    EventSceneState& s = g_event_scene;
    s.scene_kind = 0;
    regroup_for_wind_down(e);
    walk(e);
    p->sub_state = kWindDownFocusWalk;
    return;
  }
  // The mask is the group's and not his own, so each mate who passes here opens the slots again
  // for everybody.
  roll_taken_slot_mask();
  gait(e, e.control->scene_angle < 14337 ? kGaitTrot : kGaitJog);
  if (match_random_below(2) == 1) bit(e, kBitSlowIn, 1);
  p->sub_state = kWindDownMateWalk;
}

// 199: the scorer walks home until a partner stands in his slot.
void wind_down_focus_walk(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  walk(e);
  if (group().pair_phase != 1) return;
  // The scorer's half of the handshake: a mate has set 1, he answers with 2 and the started cue,
  // and the marked partner moves on to 3.
  group().pair_phase = 2;
  g_event_scene.scene_cue = kCueStarted;
  start_scene_motion(e);
  const GreetingPair pr = pair_of_mode(g_event_scene.scene_mode, p);
  std::uint16_t next = kCelebrationWalkHome;
  switch (g_event_scene.scene_mode) {
    case 2: case 3: case 4: next = kGreetFocusFinish; break;
    // In this mode the mate who picked the slot has queued 85 for him; should nothing be queued,
    // the last line falls back on 85 as well.
    case kModeSceneMotion: next = queued_substate(p); break;
    default: break;
  }
  if (MotionPlayer* mp = mp_of(p)) {
    mp->mirror = group().pair_mirror;
    start_motion_blend(mp, pr.focus, 0, 10);
  }
  p->facing = p->move_angle;
  p->sub_state = next == kNoQueuedSubstate ? static_cast<std::uint16_t>(kGreetBFocusFinish) : next;
}

// 200: a team-mate walks with the scorer and may greet him.
void wind_down_mate_walk(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = celebration_focus();
  if (!f) return;
  const std::uint8_t mine = e.control->request.gait, his = ctl(f).request.gait;
  // When the target is more than 31 frames off and he goes at the scorer's own gait, he would not
  // gain on him, so he asks for the next gait; once near he settles to a trot.
  if (e.control->target_frames > 31) {
    if (his == mine) request_next_gait(e);
  } else if (mine != kGaitTrot) {
    request_motion(e, kGaitTrot);
  }
  // Bit 4 is slot 2: a mate with a scene angle under 0x6000 closes it.
  if (e.control->scene_angle < 0x6000) taken() = static_cast<std::uint8_t>(taken() | 4u);
  walk(e);
  if (group().pair_phase == 0 && greeting_partner_ready(e)) {
    if (group().current_slot == 3) {
      const std::uint8_t fl = e.control->slot_flags[3];
      if (!(fl & kInside)) {
        // 247 sets every bit but that of slot 3. The pair phase stays 0, so he goes on closing in
        // and later picks can only find slot 3 until he is inside its distance.
        taken() = 247;
        if (fl & kSideB) set_control_mirror(player_entry(f), group().pair_mirror);
        return;
      }
      g_event_scene.scene_mode = kModeSceneMotion;
      // Motion and follow-up are laid down before the pair phase goes to 1, because the scorer
      // reads them as soon as he sees that phase.
      ctl(f).scene_motion = kOwnFocusMotion;
      queued_substate(f) = kGreetBFocusFinish;
    } else {
      g_event_scene.scene_mode = static_cast<std::uint8_t>(group().current_slot + 2);
    }
    group().pair_phase = 1;
    e.control->partner_mark = kPartnerMarked;
  }
  // Waits for the scorer's answer. The mark keeps the other mates in this sub-state from starting
  // the partner's motion too.
  if (g_event_scene.scene_cue != kCueStarted || group().pair_phase != 2 || e.control->partner_mark != kPartnerMarked)
    return;
  group().pair_phase = 3;
  e.control->partner_mark = 0;
  // The partner goes by the motion the scorer is really playing, not by the scene mode, so the two
  // halves match.
  const std::uint16_t fm = motion_of(f);
  GreetingPair pr{kNoPair, kNoPair, -1};
  std::uint16_t next = kGreetPartnerFinish;
  if (fm == 1260) pr = {1260, 1261, 2};
  else if (fm == 1262) pr = {1262, 1263, 0};
  else if (fm == 1264) pr = {1264, 1265, 1};
  else if (fm == kOwnFocusMotion) {
    pr = {kOwnFocusMotion, kOwnPartnerMotion, 3};
    roll_taken_slot_mask();
    // Set after the roll, which would wipe it: slot 3 stays closed, so this pair is not repeated
    // until the mask is rolled again.
    taken() = static_cast<std::uint8_t>(taken() | 8u);
    next = kGreetBPartnerFinish;
  }
  queued_substate(p) = kCelebrationWalkHome;
  start_partner_motion(e, f, pr.partner, pr.slot);
  p->sub_state = next;
}

// 35 and 85: the scorer's greeting motion to its end.
void greeting_focus_finish(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  motion_params(p);
  if (!finished(p)) return;
  // Has to be read here, since next_celebration_or_wind_down changes sub_state.
  const bool second = p->sub_state == kGreetBFocusFinish;
  g_event_scene.scene_cue = kCueWindDown;
  end_scene_motion(e);
  next_celebration_or_wind_down(e);
  const std::uint8_t g = play_follow_up_gait(p);
  // For 85, or when the follow-up is a walk, the follow-up's gait replaces the one requested while
  // the next sub-state was chosen.
  if (second || g == kGaitWalk) request_motion(e, g);
}

// 37 and 87: the partner's greeting motion to its end, then home.
void greeting_partner_finish(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  motion_params(p);
  if (!finished(p)) return;
  const std::uint16_t queued = queued_substate(p);
  leave_scene_motion(e);
  const std::uint8_t g = play_follow_up_gait(p);
  // 87 leads home in any case. 37 goes to what is queued: as a rule the walk home, but the regroup
  // if regroup_team_mates queued it while he was locked.
  p->sub_state = p->sub_state == kGreetBPartnerFinish || queued == kNoQueuedSubstate ? kCelebrationWalkHome : queued;
  if (p->sub_state == kCelebrationWalkHome) {
    target_home(e);
    gait(e, g);
    bit(e, kBitRun, 1);
    event_delay_b(p) = 0;
  }
}


// --- kinds 2 and 6: the paired greeting as the whole scene ---

constexpr std::uint8_t kCueNone = 0, kCueSentHome = 4;
constexpr std::int32_t kGreetWalkSpeed = 3328, kGreetRunSpeed = 6400;

// 33 and 83: the scorer walks off, the first to join comes to greet him,
// the others go home.
void greeting_start(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const bool second = p->sub_state == kGreetBStart;
  if (is_focus(p)) {
    g_event_scene.scene_cue = kCueNone;
    gait(e, kGaitJog);
    bit(e, kBitSlowIn, 1);
    bit(e, kBitRun, 1);
    p->target_x = g_event_scene.meeting_x;
    p->target_z = g_event_scene.meeting_z;
    if (second) p->speed = kGreetWalkSpeed;
    p->sub_state = second ? kGreetBFocusWalk : kGreetFocusWalk;
    return;
  }
  // The holder of slot 1 is the partner; every other mate is sent home below.
  if (e.control->group_slot == 1) {
    if (second) {
      gait(e, kGaitRun);
      p->speed = kGreetRunSpeed;
      p->sub_state = kGreetBPartnerApproach;
    } else {
      queued_substate(p) = kCelebrationWalkHome;
      p->sub_state = kGreetPartnerApproach;
    }
    return;
  }
  if (!second) g_event_scene.scene_cue = kCueSentHome;
  p->sub_state = kCelebrationGoHome;
}

// 34 and 84: the scorer walks until his partner stands in a slot.
void greeting_focus_walk(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  walk(e);
  if (group().pair_phase != 1) return;
  const bool second = p->sub_state == kGreetBFocusWalk;
  group().pair_phase = 2;
  g_event_scene.scene_cue = kCueStarted;
  start_scene_motion(e);
  // In 84 the motion is fixed, while 34 takes it from the mode the partner set along with the pair
  // phase.
  const std::uint16_t m = second ? kOwnFocusMotion : pair_of_mode(g_event_scene.scene_mode, p).focus;
  if (MotionPlayer* mp = mp_of(p)) {
    mp->mirror = group().pair_mirror;
    start_motion_blend(mp, m, 0, 8);
  }
  if (second) p->facing = p->move_angle;
  collision_class(p) = kCollisionStaged;
  p->sub_state = second ? kGreetBFocusFinish : kGreetFocusFinish;
}

// 36 and 86: the partner comes to a greeting slot and starts his motion
// once the scorer's has started.
void greeting_partner_approach(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = celebration_focus();
  if (!f) return;
  const bool second = p->sub_state == kGreetBPartnerApproach;
  walk(e);
  // The approach and the start are two stages: having set phase 1 he keeps walking until the
  // scorer's step answers with 2. Slot 1, for example, gives mode 3, so the scorer plays 1264 and
  // he 1265.
  if (group().pair_phase == 0 && pick_greeting_slot(e)) {
    g_event_scene.scene_mode = second ? kModeSceneMotion : static_cast<std::uint8_t>(group().current_slot + 2);
    group().pair_phase = 1;
  }
  if (group().pair_phase != 2) return;
  group().pair_phase = 3;
  if (second) {
    // Slot -1 means no angle, so in this pair the partner takes the scorer's facing as it is.
    start_partner_motion(e, f, kOwnPartnerMotion, -1);
    p->facing = f->facing;
    p->move_angle = p->facing;
  } else {
    const GreetingPair pr = pair_of_mode(g_event_scene.scene_mode, f);
    start_partner_motion(e, f, pr.partner, pr.slot);
  }
  p->sub_state = second ? kGreetBPartnerFinish : kGreetPartnerFinish;
}

// 102: the wind-down starts over.
void restart_wind_down(PlayerTableEntry e) {
  // Drops lock and mark first, so he can be called from the middle of a staged motion, and goes
  // straight to 199 without passing through 198.
  MatchPlayer* p = e.player;
  EventSceneState& s = g_event_scene;
  e.control->scene_lock = 0;
  e.control->partner_mark = 0;
  s.scene_kind = 0;
  roll_taken_slot_mask();
  regroup_for_wind_down(e);
  bit(e, kBitSlowIn, 1);
  p->sub_state = kWindDownFocusWalk;
}

}  // namespace

void celebration_local::update_slot_flags(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = celebration_focus();
  const std::uint8_t slot = e.control->group_slot;
  // On an early return the flags keep their last values; they are fresh only for a member with a
  // slot, within 4608 of the scorer, while neither of the two is locked.
  if (!f || f == p || !same_team(p, f) || slot < 1 || slot > kSceneGroupSlots || dsq(p, f) > sq(4608)) return;
  if (ctl(f).scene_lock || e.control->scene_lock) return;
  const std::int64_t d = e.control->scene_distance;
  const std::uint16_t to_p = toward(f, p);
  for (int i = 0; i < slot_count(); ++i) {
    const std::int64_t D = group().slot_range[i];
    std::uint8_t fl = 0;
    if (d < D) fl |= kInside;
    if (d < D + 128) fl |= kNear;
    if (d < D + 384) fl |= kClose;
    // An assignment, not an or: too near, the nearness bits are lost, so the pick passes over the
    // slot, and lead_to_side_slot may send him away. For a distance of 400 he is inside under 400,
    // near under 528, close under 784 and off course under 240; for 320 the last limit is three
    // quarters, 240 as well.
    if (d < (D <= 320 ? D * 3 / 4 : D - 160)) fl = kOffCourse;
    const std::uint16_t slot_angle = group().slot_bearing[i];
    const std::uint8_t a_bit = mirror_of(f) ? kSideB : kSideA, b_bit = mirror_of(f) ? kSideA : kSideB;
    // 1820 is 10 degrees either way of the slot's bearing. The mirror swaps which of the two bits
    // each side sets.
    if (angle_distance(to_p, a16(f->facing + slot_angle)) <= 1820) fl |= a_bit;
    if (angle_distance(to_p, a16(f->facing - slot_angle)) <= 1820) fl |= b_bit;
    // He fits when he is within 60 degrees (10923) of the slot's facing and more than a quarter
    // turn off the direction from the scorer to him, that is, turned toward the scorer.
    if (angle_distance(p->facing, a16(f->facing + group().slot_facing[i])) < 10923 &&
        angle_distance(p->facing, to_p) > 16384)
      fl |= kFacingFits;
    e.control->slot_flags[i] = fl;
  }
}

void celebration_local::end_scene_motion_and_go_home(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  // The motion he ends on decides how he leaves: from a stand he starts at speed 0 with a walk,
  // 1161 is replaced by 1090, another motion without a gait goes through 195, and gaits above a
  // jog come down to a trot.
  std::uint8_t g = gait_of_motion(motion_of(p));
  if (g == 0) {
    p->speed = 0;
    g = kGaitWalk;
  } else if (g == kNoGait) {
    if (motion_of(p) == 1161) {
      p->speed = 0;
      if (MotionPlayer* mp = mp_of(p)) set_motion(mp, 1090, 0);
      g = kGaitWalk;
    } else {
      reset_and_request_motion(e, kGaitJog);
      p->sub_state = kWindDownWalk;
      return;
    }
  } else if (g > kGaitJog) {
    g = kGaitTrot;
  }
  target_home(e);
  int wait = 0;
  // Up to 3 seconds of waiting for a walk and 5 for a trot, none for a jog, split for the
  // countdown in 197: a draw of 150 at 60 frames a second gives 2 seconds and 30 frames.
  if (g == kGaitWalk) wait = match_random_below(3 * fps());
  else if (g == kGaitTrot) wait = match_random_below(5 * fps());
  event_delay_a(p) = static_cast<std::uint8_t>(wait / fps());
  event_delay_b(p) = static_cast<std::uint8_t>(wait % fps());
  request_motion(e, g);
  bit(e, kBitRun, 1);
  // Has to be 0 before the call below, which reads it to choose the wind-down.
  g_event_scene.follow_up_kind = 0;
  next_celebration_or_wind_down(e);
  // The turn in 196 steers by its own target and takes the home point when it is done.
  if (p->sub_state != kWindDownTurn) target_home_point(e);
  e.control->scene_lock = 0;
  e.control->partner_mark = 0;
}

void celebration_local::give_up_scene(PlayerTableEntry e) {
  // Raised before the way back is chosen; ring_run also watches this flag and breaks off its run.
  set_scene_flag(kSceneEndBit, 1);
  choose_wind_down(e);
}

// Sets the target for the three sub-states in which a mate approaches the scorer; their own steps
// only walk to it. True tells the caller that it has been set.
bool celebration_local::wind_down_pre_step(PlayerTableEntry e) {
  const std::uint16_t sub = e.player->sub_state;
  if (sub != kWindDownMateWalk && sub != kGreetPartnerApproach && sub != kGreetBPartnerApproach) return false;
  lead_to_side_slot(e);
  return true;
}

// Gives null for a sub-state that is not part of the wind-down or the greetings, as
// special_act_step does for its own range.
celebration_local::StepHandler celebration_local::wind_down_step(std::uint16_t sub) {
  switch (sub) {
    case 33: case 83: return greeting_start;
    case 34: case 84: return greeting_focus_walk;
    case 36: case 86: return greeting_partner_approach;
    case 35: case 85: return greeting_focus_finish;
    case 37: case 87: return greeting_partner_finish;
    case 102: return restart_wind_down;
    case 195: return wind_down_walk;
    case 196: return wind_down_turn_home;
    case 197: return wind_down_wait;
    case 198: return wind_down_regroup;
    case 199: return wind_down_focus_walk;
    case 200: return wind_down_mate_walk;
    default: return nullptr;
  }
}
