/*
 * Answers contact questions from the posed skeleton and the running motion: where a body part is,
 * whether two players touch, and whether a motion reaches or meets the ball. Body points come from
 * bone lookups, and a composite part is the mean of two of them, the second being kept in
 * g_body_part_cache. The body tests compare such points in pairs, while the ball tests go by
 * motion id, frame and the motion's contact point. Some tests also act: they can start the stand,
 * change the ball owner or record a touch, so an extra call is not free of effect. Heights are
 * negative upward.
 */
#include "match/actions/shared/reach_and_contact.h"

#include <cmath>
#include <cstdlib>

#include "graphics/data/skeleton_post.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/shared/player_services.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/controlled_players.h"
#include "match/core/loose_ball.h"
#include "match/core/pitch.h"
#include "match/motion/motion_contact.h"
#include "match/motion/bone_query.h"

using namespace action_local;

BodyPartCache g_body_part_cache;

namespace {

// Indexed by part number. For a composite part the position ignores the bone given here: part 3
// lists bone 4 but is placed midway between parts 1 and 2, which are bones 2 and 4.
constexpr BodyPart kBodyPartTable[kBodyParts] = {
    {0, 64},  {2, 64},  {4, 48},  {4, 68},  {12, 56}, {12, 56}, {3, 64},  {5, 48},
    {5, 68},  {13, 56}, {13, 56}, {6, 68},  {16, 58}, {10, 56}, {15, 48}, {15, 48},
    {18, 50}, {18, 56}, {9, 56},  {14, 48}, {14, 48}, {17, 50}, {17, 56}, {11, 48},
};

// Composite parts: the midpoint of two parts (-1: not composite).
struct Halves {
  std::int8_t first, second;
};
Halves composite_of(int part) {
  switch (part) {
    case 3: return {1, 2};
    case 5: return {4, 2};
    case 8: return {6, 7};
    case 10: return {9, 7};
    case 15: return {13, 14};
    case 17: return {16, 14};
    case 20: return {18, 19};
    case 22: return {21, 19};
    default: return {-1, -1};
  }
}

constexpr float kHeadOffset[3] = {0.0f, -0.3f, 0.0f};
constexpr float kHandOffset[3] = {0.3f, 0.0f, 0.0f};

// Expects a part that is not composite, since it looks up one bone only; body_part_position splits
// the others first.
BodyPoint bone_point(MatchPlayer* p, int part) {
  const int bone = kBodyPartTable[part].bone;
  BoneWorldPosition b;
  if (part == 12) b = figure_bone_point_position(*p, bone, kHeadOffset);
  else if (part == 16 || part == 21) b = figure_bone_point_position(*p, bone, kHandOffset);
  else b = figure_bone_position(*p, bone);
  ++g_body_part_cache.queries;
  return {b.x, b.y, b.z};
}

// Own and other part sets of ball_contact_body_part by kind.
bool own_part_tested(const MatchPlayer* p, int kind, int q) {
  const MotionPlayer* mp = motion_player_of(*p);
  const bool mirrored = mp && mp->mirror != 0;
  switch (kind) {
    case 0:
      // Of parts 4 and 9 just one counts for kind 0: part 4 when the motion is mirrored, part 9
      // when it is not or when he has no motion player.
      if (q == 4) return mirrored;
      if (q == 9) return !mirrored;
      return !(q == 14 || q == 16 || q == 17 || q == 19 || q == 21 || q == 22);
    case 1: return q == 4 || q == 9;
    case 2: return q == 0 || q == 11 || (q >= 13 && q <= 22);
    case 3: return !(q == 4 || q == 9 || q == 12 || q == 16 || q == 21);
    case 4: return !(q == 12 || q == 16 || q == 21);
    case 5: return mirrored ? (q == 4 || q == 5) : (q == 9 || q == 10);
    default: return true;
  }
}
bool other_part_tested(int kind, int q) {
  switch (kind) {
    case 0: case 1: return q == 4 || q == 9;
    case 2: return q == 0 || q == 11 || (q >= 13 && q <= 22);
    case 3: return !(q == 4 || q == 9 || q == 12 || q == 16 || q == 21);
    case 4: return q == 0 || q >= 11;
    case 5: return q == 4 || q == 5 || q == 9 || q == 10;
    default: return q == 4 || q == 9;
  }
}

// Works on the ground plane alone; a caller that cares about height must compare y itself.
std::uint32_t int_dist_sq(const BodyPoint& a, const BodyPoint& b) { return dist_sq_int(a.x, a.z, b.x, b.z); }

template <std::size_t N>
bool in_list(std::uint32_t v, const std::uint16_t (&list)[N]) {
  for (std::uint16_t x : list)
    if (x == v) return true;
  return false;
}

constexpr std::uint16_t kHeightWindowMotions[] = {246, 250, 251, 252, 257, 258, 360, 445, 517, 902, 903, 904, 906, 907};
constexpr std::uint16_t kWideContactMotions[] = {246, 250, 251, 252, 257, 258};
constexpr std::uint16_t kLowHeightMotions[] = {866, 877, 879, 880, 885};

// Motion 0 is the stand; the reblend follows the start so that it applies to the new motion.
void stand_motion(MatchPlayer* p) {
  start_motion(p, 0, 0);
  reblend(p, 4);
}

}  // namespace

const BodyPart& body_part(int part) { return kBodyPartTable[part < 0 || part >= kBodyParts ? 0 : part]; }

void clear_body_part_cache() {
  // Player ids run from 1 to 22, so 255 matches nobody and the next composite lookup must query
  // the skeleton. The query count is kept.
  g_body_part_cache.player = 255;
  g_body_part_cache.part = 255;
}

BodyPoint body_part_position(MatchPlayer* p, int part) {
  if (part < 0 || part >= kBodyParts) part = 0;
  const Halves h = composite_of(part);
  if (h.first < 0) return bone_point(p, part);
  const BodyPoint a = bone_point(p, h.first);
  BodyPoint b;
  // Only the second half is worth keeping because neighbouring composite parts share it: parts 3
  // and 5 both end in part 2, parts 15 and 17 both in part 14. The entry holds only while the pose
  // stands still, so it must be emptied before a new pose is read.
  if (g_body_part_cache.player == p->id && g_body_part_cache.part == h.second) {
    b = g_body_part_cache.point;
  } else {
    b = bone_point(p, h.second);
    g_body_part_cache.player = p->id;
    g_body_part_cache.part = static_cast<std::uint8_t>(h.second);
    g_body_part_cache.point = b;
  }
  return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

bool ball_contact_body_part(MatchPlayer* p, MatchPlayer* other, int kind) {
  // Negated because up is negative: if the scaled value is 160, an own part at y -170 is too high
  // for kind 0 and is passed over.
  const std::int32_t reach = -scale_by_ability(p, 160);
  for (int q = 0; q < kBodyParts; ++q) {
    if (!own_part_tested(p, kind, q)) continue;
    const BodyPoint own = body_part_position(p, q);
    if (kind == 0 && own.y < static_cast<float>(reach)) continue;  // above his reach
    for (int r = 0; r < kBodyParts; ++r) {
      if (!other_part_tested(kind, r)) continue;
      const BodyPoint o = body_part_position(other, r);
      const std::uint32_t d2 = int_dist_sq(own, o);
      // Own parts 0 and 11 touch within 66 units (4356 is 66 squared) whatever the height. The
      // others need 32 units on the ground and a height gap below 32.
      if (q == 0 || q == 11) {
        if (d2 <= 4356) return true;
        continue;
      }
      if (std::abs(static_cast<std::int32_t>(own.y - o.y)) >= 32) continue;
      if (d2 <= 1024) return true;
    }
  }
  return false;
}

bool feet_touch_opponent(MatchPlayer* p) {
  const int other = (p->side & 1) ^ 1;
  // Picks the opposing pair afresh around his position, so entry 0 read below belongs to this
  // spot. This overwrites the shared pair even when no touch follows.
  set_pressing_pair_to_point(other, p->x, p->z);
  MatchPlayer* o = player_if_any(g_team_positions.pressing_pair[other][0]);
  if (!o) return false;
  const BodyPoint own13 = body_part_position(p, 9), own12 = body_part_position(p, 4);
  const BodyPoint o12 = body_part_position(o, 4), o13 = body_part_position(o, 9);
  // 2704 is 52 squared; each of his two feet is tried against both of the opponent's, without
  // regard to height.
  const bool touch = int_dist_sq(own13, o12) <= 2704 || int_dist_sq(own13, o13) <= 2704 ||
                     int_dist_sq(own12, o12) <= 2704 || int_dist_sq(own12, o13) <= 2704;
  if (touch) put_opponent_in_contact_state(p, o, 0);
  return touch;
}

// The steps run from special rules to general ones, and some change b for the steps after them, so
// their order matters. With speed 0, b 100 and no locomotion timer, motion 1 reaches a ball at 131
// at once, and one at up to 200 only when its frame is past the mark.
bool ball_within_motion_reach(MatchPlayer* p, std::int32_t a, std::int32_t b) {
  const std::uint16_t m = motion_of(p);
  const std::int32_t f = static_cast<std::int32_t>(motion_frame_of(p));
  // The record's window end is doubled to stand on the same scale as the motion frame it is
  // compared with.
  const std::int32_t mark = 2 * record_window_end_half(motion_record(m));
  const std::int32_t s = p->speed;
  // 1. Motions with a rule of their own.
  if (m == 17 || m == 18 || m == 19 || m == 36) {
    // The ball must lie almost straight ahead and travel nearly against that bearing, that is,
    // towards him. If it is still too far, b becomes 256 and so sets the limit of step 2.
    if (gap(p->ball_angle, p->facing) <= 10 && gap(p->ball_angle, g_ball.m.direction) >= 96) {
      if (a < s / 64 + 256) return true;
      b = 256;
    }
  } else if (m == 111 || m == 188 || m == 200 || m == 922) {
    return a <= b + 256;
  } else if (m == 192 || m == 699) {
    return false;
  }
  // 2. Too far, or a stride still running.
  if (a > s / 128 + 2 * b || p->locomotion_timer != 0) return false;
  // 3. The near tests by motion.
  if (m == 1 || m == 2 || m == 107) {
    if (a < s / 80 + b + 32) return true;
  } else if (m == 17 || m == 18 || m == 19 || m == 36) {
    if (a < s / 64 + 320) return true;
    b = 320;
  } else if (m == 297 || m == 298 || m == 300 || m == 301 || m == 420) {
    if (a < s / 80 + 32) return true;
    b = 32;
  } else {
    // Before the mark these two motions get a margin of only 16, which also tightens the later
    // tests against b.
    if ((m == 276 || m == 282) && f < mark) b = 16;
    if (a < s / 80 + b) return true;
  }
  // 4. The recovering motions.
  if (m == 706 || m == 707 || m == 708) {
    if (m != 708 && f >= 8 && a > 3 * b) return false;
    // While one of these motions plays, the ball counts as reached; once it is done the call
    // starts the stand and answers no.
    if (!motion_done(p)) return true;
    stand_motion(p);
    return false;
  }
  if (m == 188 || m == 192 || m == 200 || m == 922) return true;
  // 5. The rest.
  if (a > 2 * b) return false;
  switch (m) {
    case 0: case 107: case 274: case 302: case 423: case 897: case 899:
      return p->action_state != kActReceivePass && a < b;
    case 1: case 2: case 978:
      return f > mark;
    case 276:
      if (b < 32 && a > 3 * b / 2) return false;
      return f >= mark;
    default:
      return false;
  }
}

bool ball_contact_this_frame(MatchPlayer* p, int placement) {
  BallPlayState& play = g_ball_play;
  if (g_ball.state == kBallDeflected) {
    // After a deflection the owner must wait until the free-frame count is no longer negative, and
    // the retouch lock then holds off every player.
    if (play.ball_owner == p->id && ball_free_frames() < 0.0f) return false;
    if (g_ball.retouch_lock != 0) return false;
  }
  const std::uint8_t holder = play.ball_controller;
  // A ball controlled by a keeper can be touched by that keeper alone.
  if (is_keeper_id(holder) && holder != p->id) return false;
  const MotionPlayer* mp = motion_player_of(*p);
  const std::uint16_t m = motion_of(p);
  // The result is left in the shared g_bone_world_position, so it is copied out before another
  // bone query can replace it.
  motion_contact_point(p, m, static_cast<std::uint8_t>(motion_frame_of(p)), p->facing, mp ? mp->mirror : 0);
  const float cx = g_bone_world_position.x, cy = g_bone_world_position.y, cz = g_bone_world_position.z;
  const float bx = pred_x(0), by = pred_y(0), bz = pred_z(0);
  // Height gates (heights negative upward).
  if (by < -640.0f || by < cy - 128.0f) return false;
  if (in_list(m, kHeightWindowMotions) && std::abs(by - cy) > 64.0f) return false;
  if (m == 776 && by < cy - 64.0f) return false;
  if (in_list(m, kLowHeightMotions) && std::abs(static_cast<std::int32_t>(by - cy)) >= 128) return false;
  // The contact point is moved on by his velocity before it is measured against the predicted
  // ball.
  const std::uint32_t d2 = dist_sq_int(cx + p->vx, cz + p->vz, bx, bz);
  // Stored before the radius test, so a near miss leaves its gap too; a ball refused by the height
  // gates leaves the old value.
  g_player_frame.meet_contact_gap = d2;
  std::uint32_t r2 = in_list(m, kWideContactMotions) ? 4356u : 2304u;
  const MatchPlayer* o = player_if_any(g_active_player_pair[(p->side & 1) ^ 1].active);
  // The usual radius is 48, or 66 for the wide motions. It shrinks to 40 for both when the
  // opposing active player is nearer or the ball is beyond the goal line: a gap of 45 (2025
  // squared) then misses where it would have touched.
  if ((o && o->ball_dist_sq < d2) || std::abs(bx) > kGoalLineX) r2 = 1600;
  if (d2 > r2) {
    // Missing on the ground costs the owner the ball, whereas the height gates above return
    // without taking it from him.
    if (play.ball_owner == p->id) {
      p->collision_class = kContactBodyOnly;
      play.ball_owner = 0;
    }
    return false;
  }
  if (placement == 1) {
    g_ball.m.x = bx;
    g_ball.m.z = bz;
  } else if (placement == 2) {
    g_ball.m.x = cx + p->vx;
    g_ball.m.z = cz + p->vz;
  }
  if (p->action_state != kActKickRun && p->action_state != kActKickRunOther) update_controlled_players(p, 4);
  if (play.ball_owner != 0 && play.ball_owner != p->id) play.ball_owner = 0;
  register_ball_touch(p, 0);
  // Skipped when he already heads the touch list, so successive touches by one player do not fill
  // it.
  if (play.touch_ids[0] != p->id) record_ball_touch(p->id);
  return true;
}

void reset_body_part_cache() {
  // Unlike clear_body_part_cache this also wipes the stored point and the query count.
  g_body_part_cache = BodyPartCache{};
}
