/*
 * Runs the players of both teams through the scene after a goal, as a per-player state machine on
 * sub_state. player_state_51_update is the frame entry: it refreshes the player's geometry
 * relative to the focus player, runs a pre-step that may set his target or change the sub-state,
 * then the step handler of the sub-state that results. enter_celebration splits the players into
 * the focus, his chasing team-mates and the conceding side. The focus runs one of the paths or
 * another act chosen by g_event_scene.scene_kind, while the mates chase, greet or take a place in
 * g_scene_group. The branches of the scoring side shown here come together in the go-home and
 * walk-home steps, and arriving there hands the player back to the standing action.
 */
#include "match/scenes/celebration.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/off_ball/walking.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_clock.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/match_shorthands.h"
#include "match/core/offside.h"
#include "match/core/pitch.h"
#include "match/core/team_data.h"
#include "match/motion/head_look.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/motion/scripted_requests.h"
#include "match/scenes/celebration_local.h"
#include "match/scenes/celebration_records.h"
#include "match/scenes/gait_requests.h"
#include "match/scenes/phase_handlers.h"
#include "match/scenes/reaction_functions.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/scene_functions.h"
#include "platform/math_constants.h"

using match_shorthands::a16;
using match_shorthands::dist_sq_to;
using match_shorthands::fps;
using namespace scene_fields;
using namespace celebration_local;

namespace {

// Sub-states.
enum : std::uint16_t {
  kLookAheadA = 1,
  kLookAheadB = 2,
  kChaseSprint = 7,
  kChaseRun = 8,
  kChaseJog = 9,
  kChaseWalk = 10,
  kIntoTheBox = 11,
  kGreetingChoice = 12,
  kGreeting = 13,
  kPathA = 88,
  kPathAAct = 89,
  kPathAHold = 90,
  kPathB = 91,
  kPathBRun = 92,
  kPathBAct = 93,
  kPathC = 94,
  kPathCRun = 95,
  kPathCTurn = 96,
  kPathCAct = 97,
  kPathD = 98,
  kPathDRun = 99,
  kPathDAct = 100,
  kSlowMate = 104,
  kSlowMateFollow = 105,
  kStandingReaction = 108,
  kConsolation = 110,
  kConsolationPartner = 112,
  kReactionWalk = 115,
  kReactionHurried = 117,
  kReactionRun = 120,
  kKeeperReaction = 124,
  kLeftGroup = 129,
  kLeftGroupAct = 130,
  kFetchFromNet = 171,
  kFetchHelper = 176,
  kLastStep = 211,
  // Sub-states 201 to 211 still get a step handler but no pre-step, so their steps have to set any
  // target they need themselves.
  kLastPreStep = 200,
};


constexpr std::uint8_t kLineMode = 6;  // the scene mode of the group acts in line
constexpr std::uint16_t kRunInMotion = 1208;
constexpr std::uint16_t kCelebrationRun = 1346;
constexpr std::uint16_t kConsolationMotion = 1185;
constexpr std::uint16_t kStandStill = 1161;
// Pace of the frames-to-target count: 6400 speed units at 60 frames.
constexpr double kTargetPace = 0.00015625;
constexpr float kPitchX = kGoalLineX, kPitchZ = kTouchLineZ;





// --- leaving an act ---

void act_end(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  p->move_angle = p->facing;
  collision_class(p) = 0;
  e.control->scene_lock = 0;
}

}  // namespace

// The scorer's act is over: he heads for home.
void celebration_local::end_celebration_act(PlayerTableEntry e) {
  // The trot covers the time until step_go_home runs on a later frame and picks the real gait from
  // his speed and his distance to the focus.
  act_end(e);
  gait(e, kGaitTrot);
  e.player->sub_state = kCelebrationGoHome;
}

namespace {
void cut_celebration_act_short(PlayerTableEntry e) { end_celebration_act(e); }

// --- stage B of the first sub-state: by the scene kind ---

struct KindEntry {
  std::uint16_t focus;   // 0: nothing written
  std::uint16_t mates;   // 0: nothing written
};

// Maps a scene kind to the focus player's first sub-state and to the one queued for his
// team-mates. Kind 11, for instance, starts the focus in 68 and queues 155 for the mates; kind 12
// starts the focus in 141 and queues nothing. A kind not listed gives 0 for both, which stage_b
// takes as leaving things as they are.
KindEntry kind_entry(int kind) {
  switch (kind) {
    case 0: return {198, 198};
    case 1: return {207, 210};
    case 2: return {33, 33};
    case 3: return {21, 21};
    case 4: return {15, 15};
    case 6: return {83, 83};
    case 7: return {38, 38};
    case 8: return {73, 73};
    case 9: return {46, 46};
    case 10: return {56, 56};
    case 11: return {68, 155};
    case 12: return {141, 0};
    case 30: case 50: return {kPathD, 0};
    case 31: return {102, 0};
    case 39: return {kPathA, 139};
    case 41: case 42: case 47: return {kPathC, 0};
    case 51: return {145, 0};
    case 52: return {149, 149};
    case 53: case 101: case 105: return {152, 155};
    case 61: return {157, 159};
    case 62: return {161, 165};
    case 67: return {167, 170};
    case 69: return {180, 0};
    case 76: return {183, 0};
    case 77: return {133, 135};
    case 78: return {187, 0};
    case 79: return {191, 0};
    default: break;
  }
  if (kind >= 106 && kind <= 109) return {202, 0};
  switch (kind) {
    // Kinds sent to path A here need a row in kPathARows, and those sent to path B below need one
    // in kPathBRows. Without a row the path's second step cuts the act short.
    case 13: case 14: case 15: case 20: case 27: case 32: case 33: case 34: case 35: case 37: case 54: case 56:
    case 72: case 85: case 86: case 87: case 91: case 92: case 94: case 96: case 98: case 102:
      return {kPathA, 0};
    case 16: case 17: case 18: case 19: case 21: case 23: case 24: case 25: case 26: case 28: case 29: case 36:
    case 38: case 40: case 43: case 44: case 45: case 46: case 48: case 49: case 55: case 57: case 58: case 59:
    case 60: case 63: case 64: case 65: case 66: case 70: case 71: case 73: case 74: case 75: case 80: case 81:
    case 82: case 83: case 84: case 88: case 89: case 90: case 93: case 95: case 97: case 99: case 100: case 103:
    case 104:
      return {kPathB, 0};
    default: return {0, 0};
  }
}

// Runs last in choose_first_celebration_substate, so what it writes wins over the sub-state chosen
// before. The focus starts his act at once, while a team-mate normally just gets a queued
// sub-state, which chase_focus_step takes up when he joins the group.
void stage_b(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = celebration_focus();
  if (!f) return;
  const int kind = g_event_scene.scene_kind;
  // With this kind the opponents of the focus go straight home, whatever was chosen for them
  // before; his own side keeps the sub-state it has.
  if (kind == kOwnGoalCelebration) {
    if (!same_team(p, f)) p->sub_state = kCelebrationGoHome;
    return;
  }
  if (!same_team(p, f)) return;
  if (kind == 68) {
    // Pins the focus to this player. While focus_player is 0, celebration_focus falls back on
    // restart_taker.
    if (g_event_scene.focus_player == 0) g_event_scene.focus_player = f->id;
    if (p->id == f->id) {
      p->sub_state = kFetchFromNet;
      return;
    }
    queued_substate(p) = kFetchHelper;
    // The first outfield team-mate updated with |x| below 6732.5 starts at once as the helper.
    // Raising joined_count to 1 makes this test fail for the mates updated after him, who keep the
    // helper sub-state queued.
    if (!is_keeper(p) && g_scene_group.joined_count == 0 && std::fabs(p->x) < 6732.5f) {
      p->sub_state = kFetchHelper;
      g_scene_group.joined_count = 1;
    }
    return;
  }
  const KindEntry k = kind_entry(kind);
  if (p->id == f->id) {
    if (k.focus == 0) return;
    p->sub_state = k.focus;
    if (kind == 11) event_delay_a(p) = 2;
    return;
  }
  // The table's value for the mates, 149, goes unused with this kind: they get 9, the jogging
  // chase, queued instead.
  if (kind == 52) {
    // The team-mate's own two personal codes are not kept in his squad
    // record: neither reads as 21, the code of this kind.
    queued_substate(p) = 9;
    return;
  }
  if (k.mates != 0) queued_substate(p) = k.mates;
}

// True for a fast player heading within 67.5 degrees (0x3000) of the goal centre at the end his
// side number gives, who is at most 512 units less advanced than the focus. Positions are compared
// by |x|, so the end of the pitch enters through the heading alone.
bool running_into_box(PlayerTableEntry e, const MatchPlayer* f) {
  const MatchPlayer* p = e.player;
  const float goal_x = (p->side & 1) == 0 ? -kPitchX : kPitchX;
  const float ax = std::fabs(p->x);
  return p->speed > 1664 && angle_distance(p->facing, toward(p, goal_x, 0.0f)) <= 0x3000 &&
         ax > std::fabs(f->x) - 512.0f && ax > 10649.0f && ax < 12953.0f && std::fabs(p->z) < 2344.0f;
}

std::uint8_t chase_gait(std::uint16_t sub) {
  switch (sub) {
    case kChaseSprint: return kGaitRun;
    case kChaseJog: return kGaitJog;
    default: return kGaitTrot;
  }
}

// --- the conceding side's branches ---

void start_reaction(PlayerTableEntry e) { celebration_reaction_substate(e); }

// The keeper is handed to the idle acts: his first act is chosen.
void keeper_conceding_reaction(PlayerTableEntry e) {
  e.control->reaction_code = kReactionNone;
  choose_first_act(e);
}

// Picks whichever of the headings 0x4000 and 0xC000 he is facing away from. Facing 0x3000 he is
// 0x1000 off 0x4000, so the target becomes 0xC000. A player exactly a quarter turn from both gets
// 0xC000.
void appeal_facing(MatchPlayer* p) {
  target_facing(p) = angle_distance(p->facing, 0x4000) <= 0x4000 ? 0xC000 : 0x4000;
}

// room caps how many players may appeal with the same code: one among the runners, three among the
// standing. The callers have his own reaction code at kReactionNone when they ask, so he does not
// count against the cap.
bool may_appeal_offside(std::uint8_t code, int room) {
  const MatchPlayer* f = celebration_focus();
  return f && offside_watch_flag(f, 1, 0) && g_ball.state != kBallStruckFirstTime && g_event_scene.scene_kind != kOwnGoalCelebration &&
         count_players_with_role(code) < room;
}

// Tries the cases in order: a player in the goal mouth gets the fallback, one runner may appeal
// for offside, and the rest draw a code from the hurried or the normal set and turn toward their
// reaction target.
void running_conceding_reaction(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  std::uint8_t& code = e.control->reaction_code;
  if (in_goal_mouth(e)) {
    target_facing(p) = p->facing;
    code = kReactionFallback;
    start_reaction(e);
    return;
  }
  if (may_appeal_offside(kReactionOffsideRun, 1)) {
    appeal_facing(p);
    code = kReactionOffsideRun;
    start_reaction(e);
    return;
  }
  reaction_target(e, p->target_x, p->target_z);
  target_facing(p) = toward(p, p->target_x, p->target_z);
  if (concede_hurry_roll(e)) {
    constexpr std::uint8_t kHurried[] = {5, 0, 15, 14};
    code = kHurried[match_random_below(4)];
  } else {
    constexpr std::uint8_t kNormal[] = {34, 35, 14};
    code = kNormal[match_random_below(3)];
  }
  // The code counts himself already: two others with it make three.
  const std::uint8_t mine = code;
  code = kReactionNone;
  if (count_players_with_role(mine) >= 2) code = kReactionFallback;
  else code = mine;
  start_reaction(e);
}

// A standing outfield player first tries to pair up with a team-mate. If that fails he draws a
// code, which an offside appeal may still replace.
void standing_conceding_reaction(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  p->speed = 0;
  if (!is_keeper(p) && start_consolation_pair(e)) {
    // start_consolation_pair has already given both players their codes, targets and collision
    // class and has set the partner's sub-state. This player's own motion and sub-state are left
    // for here.
    if (MotionPlayer* mp = mp_of(p)) start_motion_blend(mp, kConsolationMotion, 0, 8);
    p->sub_state = kConsolation;
    return;
  }
  std::uint8_t& code = e.control->reaction_code;
  if (concede_hurry_roll(e)) {
    constexpr std::uint8_t kHurried[] = {38, 29, 1, 37};
    code = kHurried[match_random_below(4)];
  } else {
    constexpr std::uint8_t kNormal[] = {24, 17, 25, 9};
    code = kNormal[match_random_below(4)];
  }
  const std::uint8_t drawn = code;
  // The drawn code is parked while the appeals are counted, so that his own entry reads as none,
  // and it is put back below if he does not appeal.
  code = kReactionNone;
  if (may_appeal_offside(kReactionOffsideStanding, 3)) {
    appeal_facing(p);
    code = kReactionOffsideStanding;
    start_reaction(e);
    return;
  }
  code = drawn;
  request_work(p) = 0;
  // Set directly and not through celebration_reaction_substate, which leaves the sub-state
  // untouched for 9, 17 and 37, three of the codes that can be drawn above.
  p->sub_state = kStandingReaction;
}

// Hands out code 40 to the first jogger, 18 to the next while 40 is in use, and 53 to the others.
// With 53 he carries on straight ahead, so both the target facing and the movement angle are reset
// to his present facing.
void jogging_conceding_reaction(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  std::uint8_t& code = e.control->reaction_code;
  reaction_target(e, p->target_x, p->target_z);
  target_facing(p) = toward(p, p->target_x, p->target_z);
  if (count_players_with_role(40) == 0) {
    code = 40;
  } else if (count_players_with_role(18) == 0) {
    code = 18;
  } else {
    code = 53;
    target_facing(p) = p->facing;
    p->move_angle = p->facing;
  }
  start_reaction(e);
}

// Chooses by gait class, 1 standing, 2 slow and 0 running, and by whether he is close to the goal
// line. Near the line the codes 2, 10 and 27 are avoided: a standing player gets 54 and turns to
// the goal, a slow one gets 53 and keeps his heading.
void dejected_conceding_reaction(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  std::uint8_t& code = e.control->reaction_code;
  const bool at_goal = in_goal_mouth(e) || std::fabs(p->x) > 12697.0f;
  constexpr std::uint8_t kDejected[] = {2, 10, 27};
  switch (gait_class(e)) {
    case 1:
      reaction_target(e, p->target_x, p->target_z);
      target_facing(p) = toward(p, p->target_x, p->target_z);
      if (at_goal) {
        target_facing(p) = toward(p, p->x >= 0.0f ? kPitchX : -kPitchX, 0.0f);
        code = 54;
      } else {
        code = kDejected[match_random_below(3)];
        event_delay_a(p) = static_cast<std::uint8_t>(match_random_below(5));
      }
      break;
    case 2:
      if (at_goal) {
        target_facing(p) = p->facing;
        code = 53;
      } else {
        reaction_target(e, p->target_x, p->target_z);
        target_facing(p) = toward(p, p->target_x, p->target_z);
        code = kDejected[match_random_below(3)];
        event_delay_a(p) = static_cast<std::uint8_t>(match_random_below(5));
      }
      break;
    default:
      if (in_goal_mouth(e)) {
        target_facing(p) = p->facing;
      } else {
        // A runner draws 0 for code 36 or 1 for code 28, and both need |x| below 12697. At 12697
        // or beyond, either draw ends in the fallback code with his facing kept.
        const int d = match_random_below(2);
        if (d == 1 && std::fabs(p->x) < 12697.0f) {
          code = 28;
          start_reaction(e);
          return;
        }
        if (d == 0 && std::fabs(p->x) < 12697.0f) {
          code = 36;
          event_delay_a(p) = static_cast<std::uint8_t>(match_random_below(5));
          start_reaction(e);
          return;
        }
        target_facing(p) = p->facing;
      }
      code = kReactionFallback;
      break;
  }
  start_reaction(e);
}

}  // namespace

bool celebration_local::deciding_goal() { return g_golden_goal.flag != 0; }

void celebration_local::pair_act_place(const MatchPlayer* p, std::uint8_t mirror, std::uint8_t code, float& x,
                                       float& z) {
  // The partner's place beside the player, turned by his facing in whole
  // degrees.
  float ox = code == 31 ? 365.1f : code == 32 ? 357.4f : 392.6f;
  const float oz = code == 31 ? 249.2f : code == 32 ? 40.9f : -155.0f;
  if (mirror) ox = -ox;
  // The facing is cut to whole degrees before the turn. At facing 0x4000, which is 90 degrees,
  // code 31 without mirror puts the place at x + 249.2 and z - 365.1. The mirror flips the
  // sideways offset ox and leaves oz alone.
  const float deg = static_cast<float>(static_cast<int>(p->facing * 360.0f / 65536.0f));
  const float rad = deg * kDegreesToRadians;
  const float c0 = std::cos(rad), s0 = std::sin(rad);
  x = p->x + ox * c0 + oz * s0;
  z = p->z - ox * s0 + oz * c0;
}

// Tries to pair this player with a team-mate. He must face within 67.5 degrees of the straight
// line to halfway, and nobody may hold code 31, 32 or 33 yet, which limits the scene to one pair.
// Nothing has been written when it returns false. On success the caller still has to set this
// player's own sub-state.
bool start_consolation_pair(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const std::uint32_t c = angle_distance(p->facing, toward(p, 0.0f, p->z));
  if (c > 0x3000 || count_players_with_role(31) || count_players_with_role(32) || count_players_with_role(33))
    return false;
  // Ids 1 to 11 belong to side 0 and 12 to 22 to side 1. The loop takes the first match in id
  // order, not the nearest one.
  const int first = (p->side & 1) * 11 + 1;
  MatchPlayer* partner = nullptr;
  for (int id = first; id < first + 11; ++id) {
    MatchPlayer& o = fig(static_cast<std::uint8_t>(id));
    // Sub-states from 110 up are excluded. They include the consolation itself and the reaction
    // sub-states 115, 117 and 120, so a mate already in one of those is not pulled out of it.
    if (o.id == p->id || o.action_state != kActScripted || o.sub_state >= kConsolation) continue;
    const std::int64_t d = dsq(p, &o);
    // Squared limits: the partner must be at least 1792 and at most 3072 units away, since 1792
    // squared is 3211264 and 3072 squared is 9437184.
    if (d <= 3211263 || d > 9437184) continue;
    if (gait_class(player_entry(&o)) == 0) continue;
    partner = &o;
    break;
  }
  if (!partner) return false;
  PlayerTableEntry pe = player_entry(partner);
  p->action_param_a = partner->id;
  partner->action_param_a = p->id;
  collision_class(p) = kCollisionStaged;
  collision_class(partner) = kCollisionStaged;
  const std::uint32_t d = angle_distance(toward(partner, p), p->facing);
  // The code follows where the partner stands. Straight ahead, the angle from partner to player is
  // opposite to the player's facing, 0x8000, which gives 31. Straight behind it is 0, which gives
  // 33. Off to the side, 0x4000 gives 32.
  const std::uint8_t code = d < 0x3000 ? 33 : d < 0x7000 ? 32 : 31;
  e.control->reaction_code = code;
  pe.control->reaction_code = code;
  const std::uint8_t mirror = a16(p->facing - toward(p, partner)) <= 0x8000 ? 1 : 0;
  if (MotionPlayer* mp = mp_of(p)) mp->mirror = mirror;
  if (MotionPlayer* mp = mp_of(partner)) mp->mirror = mirror;
  // The player's target becomes the pair place. The partner is sent 768 units past it on the same
  // line from the player, so that he walks toward the meeting place without standing on it.
  float px = 0.0f, pz = 0.0f;
  pair_act_place(p, mirror, code, px, pz);
  p->target_x = px;
  p->target_z = pz;
  const std::uint16_t out = angle_to_point(p->x, p->z, px, pz);
  partner->target_x = px + along_x(out, 768.0f);
  partner->target_z = pz + along_z(out, 768.0f);
  gait(pe, kGaitWalk);
  partner->action_state = kActScripted;
  partner->sub_state = kConsolationPartner;
  return true;
}

namespace {

// --- the step handlers ---

// 7-10: the chase; the pre-step sets target, gait and sub-state.
void step_chase(PlayerTableEntry e) { move(e); }

// 11: a team-mate running into the box when the goal fell.
void step_into_the_box(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MotionPlayer* mp = mp_of(p);
  if (!mp) return;
  // The first call just blends into the run-in motion; the code below runs on later frames, once
  // that motion is the current one.
  if (mp->motion_id != kRunInMotion) {
    start_motion_blend(mp, kRunInMotion, 0, 8);
    return;
  }
  float lo, hi;
  window_of(p, lo, hi);
  // On reaching the start of the motion's window there is one chance in two of jumping to its end,
  // so players who run in together do not all play the same length.
  if (hi > lo && motion_at_frame(mp, static_cast<int>(lo)) && match_random_below(2) != 0) mp->frame = hi;
  if (!motion_finished(mp)) return;
  gait(e, kGaitTrot);
  bit(e, kBitSlowIn, 1);
  bit(e, kBitRun, 1);
  p->sub_state = own_goal_scored() ? kCelebrationGoHome : static_cast<std::uint16_t>(kChaseRun);
}

// ratio is the progress of the running motion, in ten-thousandths, at which the greeting may cut
// in. reach is the largest distance to the target for starting it, and flip asks for the opposite
// mirror.
struct Greeting {
  std::uint16_t motion, ratio, reach;
  bool flip;
};
// Each motion that step_greeting_choice can pick needs a row here. Without one greeting_of returns
// null and the greeting does not start.
constexpr Greeting kGreetings[] = {
    {1216, 4500, 1536, false}, {1217, 5000, 1536, false}, {1218, 8000, 1536, true},  {1219, 3000, 1536, true},
    {1220, 7500, 1792, false}, {1221, 8000, 1536, false}, {1244, 1000, 1536, false}, {1245, 1666, 2048, false},
    {1295, 0, 1280, false},    {1296, 0, 1280, false},    {1339, 0, 1280, false},    {1304, 6000, 1280, false},
    {1341, 6000, 1280, false}, {1305, 1000, 1280, false}, {1321, 3333, 1024, false}, {1322, 0, 1024, false},
    {1323, 4000, 1024, false}, {1324, 9000, 1024, true},  {1340, 7000, 1280, false}, {1342, 7000, 1280, false},
    {1344, 7000, 1280, false}, {1343, 5000, 1280, false}, {1372, 5000, 1280, false}, {1345, 8333, 1280, false},
    {1397, 8333, 1280, false}, {1371, 7500, 1280, false}, {1398, 7500, 1280, false}, {1378, 7000, 2560, false},
    {1380, 4500, 2560, false}, {1381, 7000, 1536, false}, {1382, 0, 1536, false},    {1385, 0, 1536, false},
    {1386, 0, 1536, false},    {1387, 0, 1536, false},    {1383, 6000, 1536, false}, {1395, 6666, 1280, false},
};
const Greeting* greeting_of(std::uint16_t motion) {
  for (const Greeting& g : kGreetings)
    if (g.motion == motion) return &g;
  return nullptr;
}

// The motion of the nearest team-mate already greeting (sub-state 13).
std::uint16_t nearest_greeting_motion(const MatchPlayer* p) {
  for (const std::uint8_t id : p->near_ids[p->side & 1]) {
    // The list is read up to its first entry that is not a player id. The result is 0 when nobody
    // is greeting, and since 0 is no greeting motion, nothing is then ruled out for the caller.
    if (!is_player_id(id)) break;
    const MatchPlayer& o = fig(id);
    if (o.id != p->id && o.action_state == kActScripted && o.sub_state == kGreeting) return motion_of(&o);
  }
  return 0;
}

std::uint16_t draw_other_than(const std::uint16_t* set, int n, std::uint16_t b) {
  std::uint16_t m = set[match_random_below(n)];
  // A bounded redraw: with every entry equal to b the last draw stands.
  for (int tries = 0; m == b && tries < 16; ++tries) m = set[match_random_below(n)];
  return m;
}

// 12: the greeting choice as the team-mate reaches the scorer.
void step_greeting_choice(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = celebration_focus();
  move(e);
  if (!f) return;
  // u is where the team-mate stands around the focus, 0 being straight in front of him. w is how
  // far the team-mate's own facing is off the focus.
  const std::uint32_t u = angle_distance(f->facing, toward(f, p));
  const std::uint32_t w = angle_distance(p->facing, toward(p, f));
  const std::int64_t e2 = dsq_target(p);
  const std::uint8_t signal = g_event_scene.scene_cue;
  std::uint16_t a = 0;
  std::uint8_t m = 0;
  if (signal == 3) {
    m = home_spot_side(e);
    const std::uint32_t h = angle_distance(p->move_angle, f->move_angle);
    // 9102 is 50 degrees and 20025 is 110. In front and moving the same way he gets 1304; from 110
    // degrees round he needs the same direction too, or he returns to the jogging chase. All other
    // cases draw from the set, where 1305 stands twice and so comes up half the time.
    if (u < 9102 && h < 16384) {
      a = 1304;
    } else if (u >= 20025) {
      if (h >= 16384) {
        gait(e, kGaitJog);
        p->sub_state = kChaseJog;
        return;
      }
      a = match_random_below(2) ? 1296 : 1295;
    } else {
      constexpr std::uint16_t kSet[] = {1378, 1380, 1305, 1305};
      a = kSet[match_random_below(4)];
    }
  } else if (f->speed < 2497 || (signal != 0 && !(signal == 2 && g_scene_group.group_size == 0))) {
    const std::uint16_t b = nearest_greeting_motion(p);
    m = home_spot_side(e);
    float hx = 0.0f, hz = 0.0f;
    home_spot(e, hx, hz);
    // Splits the direction home, relative to his facing, into sixteen sectors of 22.5 degrees.
    // Home 45 degrees round is 0x2000, sector 2, giving 1220; sectors 7 and 8 mean home lies
    // behind him. Motions are chosen to differ from b, the one a nearby mate is playing.
    const int k = (a16(toward(p, hx, hz) - p->facing) >> 12) & 15;
    switch (k) {
      case 0: case 15: a = b == 1321 ? 1216 : 1321; break;
      case 1: case 2: a = 1220; break;
      case 5: case 6: case 9: case 10: a = b == 1218 ? 1244 : 1218; break;
      case 7: case 8: {
        constexpr std::uint16_t kSet[] = {1217, 1323, 1381, 1382, 1383};
        a = draw_other_than(kSet, 5, b);
        break;
      }
      case 13: case 14: a = b == 1324 ? 1219 : 1324; break;
      default: {
        constexpr std::uint16_t kSet[] = {1245, 1221, 1322, 1385, 1386, 1387};
        a = draw_other_than(kSet, 6, b);
        break;
      }
    }
  } else {
    // Looks 2560 units ahead along the focus's run. If that point is off the pitch there is no
    // room to greet while running, so he goes back to jogging.
    const float px = f->x + along_x(f->move_angle, 2560.0f), pz = f->z + along_z(f->move_angle, 2560.0f);
    m = side_of_point(p, px, pz);
    if (std::fabs(px) > kPitchX || std::fabs(pz) > kPitchZ) {
      gait(e, kGaitJog);
      p->sub_state = kChaseJog;
      return;
    }
    // More than 150 degrees round, almost directly behind the focus, he drops to the walking
    // chase.
    if (u > 27307) {
      gait(e, kGaitWalk);
      p->sub_state = kChaseWalk;
      return;
    }
    if (f->speed > 6399) {
      // The bands are 130, 70 and 30 degrees round the focus, from behind him to in front. A fast
      // focus has several motions to draw from in each band, a slower one mostly a single motion.
      if (u > 23666) {
        a = match_random_below(2) != 0 ? 1397 : 1339;
      } else if (u > 12743) {
        constexpr std::uint16_t kSet[] = {1340, 1341, 1372, 1398};
        a = kSet[match_random_below(4)];
      } else if (u > 5461) {
        constexpr std::uint16_t kSet[] = {1342, 1343, 1395};
        a = kSet[match_random_below(3)];
      } else {
        constexpr std::uint16_t kSet[] = {1344, 1345, 1371};
        a = kSet[match_random_below(3)];
      }
    } else {
      if (u > 23666) a = 1397;
      else if (u > 12743) a = match_random_below(2) != 0 ? 1398 : 1372;
      else if (u > 5461) a = 1395;
      else a = 1371;
    }
  }
  const Greeting* g = greeting_of(a);
  if (!g) return;
  const std::uint8_t gm = g->flip ? static_cast<std::uint8_t>(m ^ 1) : m;
  // With the opposite mirror the legs are half a cycle apart, so the entry point moves by 5000. A
  // ratio of 8000 becomes 13000 % 10000 = 3000.
  int ratio = gm == mirror_of(p) ? g->ratio : (g->ratio + 5000) % 10000;
  const std::int64_t f_reach = g->reach;
  if (e2 > sq(f_reach)) return;
  // With a reach of 1536 he waits beyond 1536 and, between 1024 and 1536, starts when the stride
  // fits. Closer than 1024 he starts without waiting for the stride, and closer than 768, or
  // facing more than 45 degrees off the focus, he gives up and goes home.
  if (e2 < sq(f_reach - 512)) {
    if (e2 < sq(f_reach / 2) || w > 8192) {
      p->sub_state = kCelebrationGoHome;
      return;
    }
    // Asks for the motion's present progress and not the table's ratio, because at this distance
    // there is no room left for another stride.
    if (const MotionPlayer* mp = mp_of(p)) ratio = motion_progress(mp);
  } else if (w > 8192) {
    return;
  }
  MotionPlayer* mp = mp_of(p);
  if (!mp || !motion_at_ratio(mp, ratio)) return;
  mp->mirror = gm;
  e.control->scene_lock = 1;
  set_motion(mp, a, 0);
  set_motion_speed(mp, 100 + match_random_spread(30));
  reblend_motion(mp, 10);
  p->sub_state = kGreeting;
}

bool loops_greeting(std::uint16_t m) {
  return (m >= 1216 && m <= 1221) || (m >= 1321 && m <= 1323) || (m >= 1381 && m <= 1383) || (m >= 1385 && m <= 1387);
}
bool running_greeting(std::uint16_t m) {
  return (m >= 1339 && m <= 1345) || m == 1371 || m == 1372 || m == 1395 || m == 1397 || m == 1398;
}

// 13: the greeting.
void step_greeting(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = celebration_focus();
  const std::uint16_t m = motion_of(p);
  if (f && loops_greeting(m) && at_window_end(p)) {
    const std::int64_t d = dsq(p, f);
    // The greeting's window is replayed nine times in ten while the focus is between 768 and 2048
    // units away and within 22.5 degrees of the facing. Otherwise the motion runs on to its end.
    if (d > sq(768) && d < sq(2048) && angle_distance(p->facing, toward(p, f)) <= 4096 && match_random_below(10) != 0)
      back_to_window_start(p);
  }
  if (!finished(p)) return;
  const std::uint8_t signal = g_event_scene.scene_cue;
  // A greeting done on the run leads back into the jogging chase while the cue is 0 or 2. All
  // others lead home.
  if (running_greeting(m) && (signal == 0 || signal == 2)) {
    p->sub_state = kChaseJog;
    gait(e, kGaitJog);
  } else {
    p->sub_state = kCelebrationGoHome;
  }
  MotionPlayer* mp = mp_of(p);
  play_next_motion(mp);
  e.control->scene_lock = 0;
  // The follow-up motion may belong to another gait than the one he had, so the speed is taken
  // from it to keep movement and legs together. A motion without a gait leaves the speed alone.
  const std::uint8_t g = gait_of_motion(mp->motion_id);
  if (g != kNoGait) p->speed = gait_speed(g);
}

// 104, 105: a slow team-mate follows his nearest team-mate, then the scorer.
const MatchPlayer* first_of_own_list(const MatchPlayer* p) {
  for (const std::uint8_t id : p->near_ids[p->side & 1])
    if (is_player_id(id) && id != p->id) return &fig(id);
  return nullptr;
}

void step_slow_mate(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (const MatchPlayer* n = first_of_own_list(p)) {
    p->target_x = n->x;
    p->target_z = n->z;
  }
  gait(e, kGaitWalk);
  bit(e, kBitSlowIn, 1);
  bit(e, kBitRun, 1);
  move(e);
  p->sub_state = kSlowMateFollow;
}

void step_slow_mate_follow(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = celebration_focus();
  const MatchPlayer* n = first_of_own_list(p);
  if (!f) {
    move(e);
    return;
  }
  const std::int64_t c = dsq(p, f);
  // Without a team-mate the distance counts as 0, so an outfield player falls into the near branch
  // below and heads for the focus.
  const std::int64_t d = n ? dsq(p, n) : 0;
  if (n) {
    p->target_x = n->x;
    p->target_z = n->z;
  }
  // Within 3840 units of the focus he stops trailing his neighbour and joins the normal chase.
  if (c < sq(3840)) {
    bit(e, kBitRun, 0);
    gait(e, kGaitJog);
    p->sub_state = kChaseJog;
    move(e);
    return;
  }
  // Past half the scene's time limit each frame has one chance in 3 * fps() of sending him home,
  // about once in three seconds on average, so the stragglers do not turn away together.
  if (g_scene_flags.scene_frames > g_scene_flags.scene_time_limit / 2 && match_random_below(3 * fps()) == 0) {
    p->sub_state = kCelebrationGoHome;
    move(e);
    return;
  }
  if (!is_keeper(p)) {
    if (d > sq(3840)) {
      request_motion(e, kGaitJog);
    } else if (d < sq(768)) {
      p->target_x = f->x;
      p->target_z = f->z;
      if (match_random_below(3 * fps()) == 0) {
        bit(e, kBitRun, 0);
        gait(e, kGaitJog);
        p->sub_state = kChaseJog;
      }
    }
  }
  move(e);
}

// 109: the keeper fetching the ball out of his net.
void step_keeper_fetch(PlayerTableEntry e) {
  target_home(e);
  choose_keeper_turn_act(e);
}

// 129: left the group.
void step_left_group(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = celebration_focus();
  move(e);
  // 255 is not the 0 that both join tests ask for, so a player who has left cannot be taken into
  // the group again.
  e.control->group_slot = 255;
  e.control->scene_lock = 0;
  collision_class(p) = 0;
  MotionPlayer* mp = mp_of(p);
  if (!mp || !f) return;
  const std::uint8_t side_f = side_of_point(p, f->x, f->z);
  auto aim_home = [&] {
    target_home(e);
    p->aim_angle_b = toward(p, p->target_x, p->target_z);
  };
  if (e.control->request.request_phase == kPhaseStopped || mp->motion_id == kStandStill) {
    aim_home();
    constexpr std::uint16_t kSet[] = {1214, 1246, 1247};
    // match_random_below(255) gives 0 to 254, and each remainder by 3 comes from 85 of those
    // values, so the three motions are equally likely.
    set_motion(mp, kSet[match_random_below(255) % 3], 0);
    mp->mirror = side_f;
    p->sub_state = kLeftGroupAct;
    return;
  }
  // Close behind a slow focus and moving at him. If home is less than 160 degrees (29127) off his
  // facing he blends straight into 1321. Otherwise he is told to stop, and the standing branch
  // above takes over once he has.
  if (e.control->scene_distance < 768 && angle_gap(p->move_angle, toward(p, f)) < 16 && f->speed < 3328 &&
      p->speed > 1919) {
    aim_home();
    if (angle_distance(p->facing, p->aim_angle_b) < 29127) {
      start_motion_blend(mp, 1321, 0, 16);
      mp->mirror = side_f;
      p->sub_state = kLeftGroupAct;
    } else {
      request_motion(e, kGaitStand);
    }
    return;
  }
  // A slow player starts 1401 if home lies 90 degrees or more off his course and 1402 if it lies
  // less, at that motion's stride ratio. Within 512 units of the focus he is told to stand first.
  if (p->speed < 1793 || e.control->request.gait == kGaitWalk) {
    float hx = 0.0f, hz = 0.0f;
    home_spot(e, hx, hz);
    const bool away = angle_distance(p->move_angle, toward(p, hx, hz)) >= 0x4000;
    const std::uint16_t m = away ? 1401 : 1402;
    const int r = away ? 7941 : 9411;
    if (e.control->scene_distance < 512) {
      request_motion(e, kGaitStand);
    } else if (start_by_mirror_rule(p, m, r, side_f)) {
      p->sub_state = kLeftGroupAct;
    }
    return;
  }
  // Still moving too fast for the exits above, he tries an ordinary greeting.
  p->sub_state = kGreetingChoice;
}

// 130: the motion after leaving the group.
void step_left_group_act(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (!finished(p)) return;
  target_home(e);
  MotionPlayer* mp = mp_of(p);
  play_next_motion(mp);
  if (gait_of_motion(mp->motion_id) == kGaitWalk) request_motion(e, kGaitWalk);
  e.control->scene_lock = 0;
  p->sub_state = kCelebrationGoHome;
}

// 131: choose the gait home.
void step_go_home(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = celebration_focus();
  target_home(e);
  p->move_angle = p->facing;
  event_delay_b(p) = 0;
  std::uint8_t g = kGaitWalk;
  // He jogs if the focus is within 1024 units, to get clear of him, or if his motion is a jog
  // already. Above speed 1664 he trots two times in three and jogs otherwise, and a slower player
  // walks.
  if ((f && dsq(p, f) < sq(1024)) || gait_of_motion(motion_of(p)) == kGaitJog) {
    g = kGaitJog;
  } else if (p->speed > 1664) {
    g = match_random_below(3) != 0 ? kGaitTrot : kGaitJog;
  } else {
    // The counter is a byte. At 60 frames a second the draw ends at 179, but a higher rate could
    // pass 255, hence the cap.
    event_counter(p) = static_cast<std::uint8_t>(std::min(255, match_random_below(3 * fps())));
  }
  gait(e, g);
  if (p->speed < 554) bit(e, kBitSlowIn, 1);
  if (std::fabs(p->z) < 7705.0f) bit(e, kBitRun, 1);
  target_home_near_focus(e);
  move(e);
  p->sub_state = kCelebrationWalkHome;
}

// 132: walking home; arriving ends the celebration.
void step_walk_home(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = celebration_focus();
  float hx = 0.0f, hz = 0.0f;
  home_spot(e, hx, hz);
  if ((hx >= 0.0f) == (p->x >= 0.0f)) bit(e, kBitKeepFacing, 1);
  move(e);
  const PlayerRequest& r = e.control->request;
  // Having come to a stop he is given back to the standing action, which is how a player leaves
  // this state here.
  if (r.request_phase == kPhaseStopped) {
    p->action_state = kActStand;
    p->sub_state = kSubEntry;
    return;
  }
  if (r.gait == kGaitWalk) {
    // While he walks at full pace with more than 7680 units to go, event_delay_b counts frames and
    // stops at 255. After more than two seconds, 120 frames at 60, he breaks into a jog.
    if (r.request_phase == kPhaseAtSpeed && dsq_target(p) > sq(7680)) {
      if (event_delay_b(p) < 255) event_delay_b(p) = static_cast<std::uint8_t>(event_delay_b(p) + 1);
      if (event_delay_b(p) > 2 * fps()) request_motion(e, kGaitJog);
    }
    return;
  }
  if (!f) return;
  if (dsq(p, f) < sq(1024)) {
    request_motion(e, kGaitJog);
    return;
  }
  const std::uint8_t fg = ctl(f).request.gait;
  // The gait goes up one step per call while he is slower than the focus, or more than 4096 units
  // nearer the goal line than him. A player already at the run is left alone.
  if (r.gait != kGaitRun && (r.gait < fg || std::fabs(p->x) > std::fabs(f->x) + 4096.0f) && r.gait < 6)
    request_motion(e, static_cast<std::uint8_t>(r.gait + 1));
}

// --- the scorer's run to the spot and his solo act ---

enum class Mirror : std::uint8_t { AsIs, Foot, HomeSide, NotHomeSide, SquadBit, Zero };

std::uint8_t wanted_mirror(PlayerTableEntry e, Mirror m) {
  switch (m) {
    case Mirror::Foot: return squad_player_of(*e.player).foot & 1;
    case Mirror::HomeSide: return home_spot_side(e);
    case Mirror::NotHomeSide: return home_spot_side(e) ^ 1;
    // The squad's mirror bit (bit 21 of ability word 9).
    case Mirror::SquadBit: return (squad_player_of(*e.player).ability[9] >> 21) & 1u;
    case Mirror::Zero: return 0;
    default: return mirror_of(e.player);
  }
}

// gait is for the approach to the scene spot. ratio is the stride progress, in ten-thousandths, at
// which motion may start, and mirror says which way round it is played.
struct PathARow {
  std::uint8_t kind, gait;
  std::uint16_t motion, ratio;
  Mirror mirror;
};
constexpr PathARow kPathARows[] = {
    {13, 3, 1346, 5000, Mirror::AsIs},     {14, 4, 1230, 0, Mirror::Foot},        {15, 4, 1231, 0, Mirror::Foot},
    {20, 2, 1354, 9166, Mirror::AsIs},     {27, 4, 1365, 3333, Mirror::SquadBit}, {32, 3, 1436, 2000, Mirror::HomeSide},
    {33, 2, 1437, 4583, Mirror::AsIs},     {34, 3, 1438, 1000, Mirror::HomeSide}, {35, 3, 1434, 4500, Mirror::AsIs},
    {37, 4, 1436, 5555, Mirror::Foot},     {39, 4, 1437, 9444, Mirror::NotHomeSide},
    {54, 3, 1437, 7000, Mirror::Foot},     {56, 3, 1435, 4000, Mirror::Foot},     {72, 2, 1434, 6666, Mirror::AsIs},
    {85, 3, 1438, 4500, Mirror::AsIs},     {86, 3, 1436, 3500, Mirror::Foot},     {87, 3, 1437, 8000, Mirror::AsIs},
    {91, 3, 1437, 5000, Mirror::AsIs},     {92, 3, 1435, 8000, Mirror::AsIs},     {94, 3, 1436, 2500, Mirror::AsIs},
    {96, 3, 1437, 0, Mirror::AsIs},        {98, 3, 1436, 8000, Mirror::Zero},     {102, 3, 1434, 6000, Mirror::AsIs},
};

// reach is the distance from the spot at which the act starts. step_path_b_run cuts the act at
// 1280 units less than this, so a reach must stay above 1280; the smallest here is 1792.
struct PathBRow {
  std::uint8_t kind, gait;
  std::uint16_t reach, motion, ratio;
  Mirror mirror;
  bool repeats;
};
constexpr PathBRow kPathBRows[] = {
    {16, 3, 2304, 1436, 4000, Mirror::AsIs, false},        {17, 3, 3328, 1434, 7000, Mirror::AsIs, false},
    {18, 3, 3840, 1435, 5000, Mirror::AsIs, false},        {19, 3, 3840, 1436, 6000, Mirror::AsIs, false},
    {21, 3, 2048, 1437, 4500, Mirror::AsIs, false},        {23, 3, 2304, 1436, 8500, Mirror::HomeSide, false},
    {24, 3, 4096, 1314, 9000, Mirror::NotHomeSide, false}, {25, 3, 4096, 1315, 9500, Mirror::NotHomeSide, false},
    {26, 3, 4096, 1288, 5000, Mirror::SquadBit, false},    {28, 3, 2304, 1438, 4000, Mirror::Foot, false},
    {29, 4, 2304, 1434, 3888, Mirror::HomeSide, false},    {36, 3, 3328, 1435, 3000, Mirror::HomeSide, false},
    {38, 4, 2304, 1434, 1111, Mirror::HomeSide, false},    {40, 4, 2304, 1438, 7222, Mirror::NotHomeSide, false},
    {43, 3, 2304, 1437, 7500, Mirror::HomeSide, true},     {44, 4, 2304, 1438, 6111, Mirror::AsIs, false},
    {45, 4, 2304, 1435, 9444, Mirror::AsIs, false},        {46, 4, 2304, 1436, 365, Mirror::AsIs, false},
    {48, 4, 4096, 1434, 2000, Mirror::AsIs, false},        {49, 3, 2304, 1435, 4500, Mirror::NotHomeSide, false},
    {55, 3, 2304, 1434, 4500, Mirror::HomeSide, false},    {57, 3, 2304, 1436, 4000, Mirror::HomeSide, false},
    {58, 3, 2304, 1438, 8000, Mirror::Foot, false},        {59, 3, 2304, 1437, 4000, Mirror::AsIs, false},
    {60, 4, 3584, 1436, 3888, Mirror::Foot, false},        {63, 4, 2304, 1435, 3888, Mirror::HomeSide, false},
    {64, 3, 4096, 1434, 8000, Mirror::AsIs, false},        {65, 4, 2304, 1435, 555, Mirror::Foot, false},
    {66, 3, 2304, 1434, 4500, Mirror::Foot, false},        {70, 3, 4352, 1435, 0, Mirror::AsIs, false},
    {71, 3, 2304, 1436, 8500, Mirror::HomeSide, false},    {73, 3, 2304, 1438, 0, Mirror::HomeSide, false},
    {74, 3, 2304, 1434, 4500, Mirror::HomeSide, true},     {75, 3, 2304, 1435, 4000, Mirror::HomeSide, false},
    {80, 3, 2304, 1437, 5000, Mirror::AsIs, false},        {81, 3, 2304, 1438, 4000, Mirror::HomeSide, false},
    {83, 3, 2304, 1438, 4000, Mirror::HomeSide, false},    {82, 3, 1792, 1436, 7000, Mirror::Foot, false},
    {84, 3, 1792, 1434, 4500, Mirror::HomeSide, false},    {88, 3, 2304, 1434, 6000, Mirror::HomeSide, false},
    {89, 3, 2304, 1435, 7000, Mirror::AsIs, false},        {90, 3, 2304, 1435, 7000, Mirror::AsIs, false},
    {93, 3, 2304, 1434, 4000, Mirror::SquadBit, false},    {95, 3, 2304, 1436, 7000, Mirror::AsIs, false},
    {97, 3, 2304, 1438, 1000, Mirror::AsIs, false},        {99, 3, 2304, 1435, 6000, Mirror::HomeSide, false},
    {100, 4, 2304, 1437, 8333, Mirror::HomeSide, false},   {103, 3, 3328, 1437, 0, Mirror::Foot, false},
    {104, 3, 4096, 1438, 9000, Mirror::Foot, false},
};

const PathARow* path_a_row(int kind) {
  for (const PathARow& r : kPathARows)
    if (r.kind == kind) return &r;
  return nullptr;
}
const PathBRow* path_b_row(int kind) {
  for (const PathBRow& r : kPathBRows)
    if (r.kind == kind) return &r;
  return nullptr;
}

void target_spot(MatchPlayer* p) {
  p->target_x = g_event_scene.scene_target_x;
  p->target_z = g_event_scene.scene_target_z;
}

// Cue 2 tells the chasers that the act is on: chase_target then aims at the focus himself,
// keep_chasing lets them close in, and the line test measures from anchor_facing. The lock and
// collision class set here are released by act_end.
void act_started(PlayerTableEntry e, std::uint16_t next) {
  g_event_scene.scene_cue = 2;
  e.control->scene_lock = 1;
  collision_class(e.player) = kCollisionStaged;
  e.player->sub_state = next;
}

// Path A: 88 -> 89 -> 90.
void step_path_a(PlayerTableEntry e) {
  const PathARow* r = path_a_row(g_event_scene.scene_kind);
  target_spot(e.player);
  gait(e, r ? r->gait : kGaitTrot);
  bit(e, kBitSlowIn, 1);
  move(e);
  e.player->sub_state = kPathAAct;
}

void step_path_a_act(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  move(e);
  const PathARow* r = path_a_row(g_event_scene.scene_kind);
  // Less than 2048 units from the spot there is no longer room for the act, so he goes home if it
  // has not started by then.
  if (!r || dsq_target(p) < sq(2048)) {
    cut_celebration_act_short(e);
    return;
  }
  // The act waits for its motion data, for full speed and for the stride to match. As
  // start_by_mirror_rule comes last, it is not called before the first two hold.
  if (scene_bank_ready() && e.control->request.request_phase == kPhaseAtSpeed &&
      start_by_mirror_rule(p, r->motion, r->ratio, wanted_mirror(e, r->mirror)))
    act_started(e, kPathAHold);
}

void step_path_a_hold(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const int kind = g_event_scene.scene_kind;
  if (finished(p)) {
    play_next_motion(mp_of(p));
    // Kind 94 goes on as kind 13 with the sub-state unchanged, so the follow-up motion is held in
    // the same way and its end closes the act.
    if (kind == 94) {
      g_event_scene.scene_kind = 13;
      return;
    }
    end_celebration_act(e);
    return;
  }
  // The window replays while the spot is farther off than this and within 22.5 degrees of his
  // facing. Then the motion plays out, so the act ends near the spot however long the run was.
  const std::int64_t reach = kind == 85 || kind == 86 ? 1024 : (kind == 87 || kind == 92 || kind == 96 || kind == 98) ? 3584 : 2560;
  if (at_window_end(p) && angle_distance(p->facing, toward(p, p->target_x, p->target_z)) <= 4095 &&
      dsq_target(p) > sq(reach))
    back_to_window_start(p);
}

// Path B: 91 -> 92 -> 93.
void step_path_b(PlayerTableEntry e) {
  const PathBRow* r = path_b_row(g_event_scene.scene_kind);
  target_spot(e.player);
  gait(e, r ? r->gait : kGaitTrot);
  bit(e, kBitSlowIn, 1);
  // The run bit is set for approaches longer than 4096 units and is cleared again by
  // step_path_b_run when he nears the act's reach.
  if (dsq_target(e.player) > sq(4096)) bit(e, kBitRun, 1);
  move(e);
  e.player->sub_state = kPathBRun;
}

void step_path_b_run(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const PathBRow* r = path_b_row(g_event_scene.scene_kind);
  event_counter(p) = 0;
  // Drawn anew on each frame of the run, so the last draw before the start counts: 0 to 2 extra
  // rounds for the kinds that repeat.
  if (r && r->repeats) event_counter(p) = static_cast<std::uint8_t>(match_random_below(3));
  move(e);
  if (!r) {
    cut_celebration_act_short(e);
    return;
  }
  const std::int64_t d = dsq_target(p), b = r->reach;
  // With a reach of 2304 the run bit goes off inside 3584 and the act may start inside 2304. Below
  // 1024 it is cut. The frame that clears the run bit does not also start the act.
  if (d < sq(b - 1280)) {
    cut_celebration_act_short(e);
  } else if (control_bit(e, kBitRun) && d < sq(b + 1280)) {
    bit(e, kBitRun, 0);
  } else if (scene_bank_ready() && e.control->request.request_phase == kPhaseAtSpeed && d < sq(b) &&
             start_by_mirror_rule(p, r->motion, r->ratio, wanted_mirror(e, r->mirror))) {
    act_started(e, kPathBAct);
  }
}

// The act's repeats while it plays; true when the frame did a repeat.
bool repeat_at_window_end(MatchPlayer* p) {
  if (event_counter(p) == 0 || !at_window_end(p)) return false;
  event_counter(p) = static_cast<std::uint8_t>(event_counter(p) - 1);
  back_to_window_start(p);
  return true;
}

void step_path_b_act(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (finished(p)) {
    play_next_motion(mp_of(p));
    const int kind = g_event_scene.scene_kind;
    // Two acts in a row: kind 48 turns into 49 and he returns to the run, where the row of kind 49
    // supplies the next motion and reach.
    if (kind == 48) {
      g_event_scene.scene_kind = 49;
      request_motion(e, kGaitTrot);
      p->sub_state = kPathBRun;
      return;
    }
    // Kind 70 continues as 41 and enters path C at its turn. That step cuts the act unless the run
    // motion 1346 is playing, so it is requested here as the held motion.
    if (kind == 70) {
      gait(e, kGaitTrot);
      bit(e, kBitRun, 1);
      e.control->request.held_motion = kCelebrationRun;
      g_event_scene.scene_kind = 41;
      p->sub_state = kPathCTurn;
      return;
    }
    end_celebration_act(e);
    return;
  }
  repeat_at_window_end(p);
}

// Path C: 94 -> 95 -> 96 -> 97.
std::uint8_t path_c_mirror(PlayerTableEntry e) {
  switch (g_event_scene.scene_kind) {
    case 42: return wanted_mirror(e, Mirror::SquadBit);
    case 47: return wanted_mirror(e, Mirror::HomeSide);
    default: return mirror_of(e.player);
  }
}

void step_path_c(PlayerTableEntry e) {
  target_spot(e.player);
  gait(e, kGaitTrot);
  bit(e, kBitSlowIn, 1);
  bit(e, kBitRun, 1);
  move(e);
  e.player->sub_state = kPathCRun;
}

void step_path_c_run(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const std::uint8_t a = path_c_mirror(e);
  set_control_mirror(e, a);
  move(e);
  const std::int64_t d = dsq_target(p);
  // Distances to the spot on path C: the run bit goes off inside 5632, the run motion 1346 may
  // begin inside 3584, and inside 2560 the act is cut if that has not happened.
  if (d <= sq(2560) - 1) {
    cut_celebration_act_short(e);
  } else if (d < sq(5632) && control_bit(e, kBitRun)) {
    bit(e, kBitRun, 0);
  } else if (scene_bank_ready() && d < sq(3584) && e.control->request.request_phase == kPhaseAtSpeed) {
    MotionPlayer* mp = mp_of(p);
    // The motion is entered at the start of the stride, or half a cycle on if the present motion
    // is mirrored, so that the feet match.
    if (mp && motion_at_ratio(mp, mp->mirror ? 5000 : 0)) {
      set_motion(mp, kCelebrationRun, 0);
      mp->mirror = a;
      // Just the cue is set at this point. The lock and the collision class follow when the act
      // proper begins in step_path_c_turn.
      g_event_scene.scene_cue = 2;
      p->sub_state = kPathCTurn;
    }
  }
}

void step_path_c_turn(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MotionPlayer* mp = mp_of(p);
  if (!mp || mp->motion_id != kCelebrationRun || motion_finished(mp)) {
    cut_celebration_act_short(e);
    return;
  }
  const std::int64_t d2 = dsq_target(p);
  // Inside 1280 units the window is no longer replayed and the act can no longer start. The run
  // motion plays to its end, and the test at the top then cuts the act.
  if (d2 <= sq(1280)) return;
  if (at_window_end(p)) back_to_window_start(p);
  const int kind = g_event_scene.scene_kind;
  // The frame of the run motion at which the act cuts in and, below, the motion of the act. Kind
  // 42 uses frame 54 and 1436, kind 47 frame 76 and 1437, the others frame 74 and 1434.
  const int start = kind == 42 ? 54 : kind == 47 ? 76 : 74;
  const std::uint16_t act = kind == 42 ? 1436 : kind == 47 ? 1437 : 1434;
  if (!scene_bank_ready() || d2 >= sq(2304)) return;
  const std::uint8_t want = path_c_mirror(e);
  int g = start;
  const MotionRecord* r = motion_record(mp->motion_id);
  const int s = record_window_start_half(r), end = record_window_end_half(r);
  // For the other mirror the cut-in frame moves by half the window and wraps round. With s 10, end
  // 20 and start 54 it is 20 + 64 % 40 = 44. The test on end also keeps the remainder from
  // dividing by zero.
  if (want != mp->mirror && end != 0) g = 2 * s + (start + end - s) % (2 * end);
  if (!motion_at_frame(mp, g)) return;
  set_motion(mp, act, 0);
  mp->mirror = want;
  act_started(e, kPathCAct);
}

void step_path_c_act(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (finished(p)) {
    play_next_motion(mp_of(p));
    end_celebration_act(e);
    return;
  }
  repeat_at_window_end(p);
}

// Path D: 98 -> 99 -> 100.
void step_path_d(PlayerTableEntry e) {
  const bool k30 = g_event_scene.scene_kind == 30;
  target_spot(e.player);
  // Kind 30 goes to the spot at a run and the other kind on this path, 50, at a jog. Unlike paths
  // A to C, the act here begins after he has stopped.
  gait(e, k30 ? kGaitRun : kGaitJog);
  bit(e, kBitRun, k30 ? 1 : 0);
  bit(e, kBitSlowIn, 1);
  bit(e, kBitKeepFacing, 1);
  move(e);
  e.player->sub_state = kPathDRun;
}

void step_path_d_run(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  // Held at 0 so that repeat_at_window_end does nothing during the act and the motion plays
  // through once.
  event_counter(p) = 0;
  move(e);
  // Motion data that is still not ready when he is within 1280 units of the spot cuts the act.
  // Otherwise he goes on to the stop.
  if (!scene_bank_ready() && dsq_target(p) < sq(1280)) {
    cut_celebration_act_short(e);
    return;
  }
  if (e.control->request.request_phase != kPhaseStopped) return;
  start_motion(p, g_event_scene.scene_kind == 30 ? 1435 : 1215, 8);
  act_started(e, kPathDAct);
}

void step_path_d_act(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (finished(p)) {
    play_next_motion(mp_of(p));
    end_celebration_act(e);
    return;
  }
  repeat_at_window_end(p);
}

// The sub-states handled here are tried first, then the seven lookups below in turn, and the first
// one to return a handler wins. A null result means that the player does nothing but his pre-step
// this frame.
StepHandler step_handler(std::uint16_t sub) {
  switch (sub) {
    case kChaseSprint: case kChaseRun: case kChaseJog: case kChaseWalk: return step_chase;
    case kIntoTheBox: return step_into_the_box;
    case kGreetingChoice: return step_greeting_choice;
    case kGreeting: return step_greeting;
    case kPathA: return step_path_a;
    case kPathAAct: return step_path_a_act;
    case kPathAHold: return step_path_a_hold;
    case kPathB: return step_path_b;
    case kPathBRun: return step_path_b_run;
    case kPathBAct: return step_path_b_act;
    case kPathC: return step_path_c;
    case kPathCRun: return step_path_c_run;
    case kPathCTurn: return step_path_c_turn;
    case kPathCAct: return step_path_c_act;
    case kPathD: return step_path_d;
    case kPathDRun: return step_path_d_run;
    case kPathDAct: return step_path_d_act;
    case kSlowMate: return step_slow_mate;
    case kSlowMateFollow: return step_slow_mate_follow;
    case kCelebrationKeeperFetch: return step_keeper_fetch;
    case kLeftGroup: return step_left_group;
    case kLeftGroupAct: return step_left_group_act;
    case kCelebrationGoHome: return step_go_home;
    case kCelebrationWalkHome: return step_walk_home;
    default: break;
  }
  if (StepHandler h = group_act_step(sub)) return h;
  if (StepHandler h = scene_motion_step(sub)) return h;
  if (StepHandler h = choreography_step(sub)) return h;
  if (StepHandler h = wind_down_step(sub)) return h;
  if (StepHandler h = duo_act_step(sub)) return h;
  if (StepHandler h = special_act_step(sub)) return h;
  if (StepHandler h = idle_act_step(sub)) return h;
  return nullptr;
}

// Pre-step kinds by sub-state (13: none).
int pre_step_kind(std::uint16_t sub) {
  switch (sub) {
    case 0: return 0;
    case 1: case 2: return 1;
    case 7: case 8: case 9: case 10: case 12: return 2;
    case 131: case 132: return 11;
    case 197: case 198: case 199: return 12;
    // For 13 the caller still asks the group, duo and wind-down pre-steps in that order, so a
    // sub-state missing from this switch may have one there.
    default: return 13;
  }
}

void update_follow_geometry(PlayerTableEntry e, const MatchPlayer* f) {
  MatchPlayer* p = e.player;
  e.control->scene_slot = static_cast<std::uint8_t>(pitch_zone_code(e));
  if (!f) return;
  const std::int64_t d = dsq(p, f);
  e.control->scene_distance = static_cast<std::uint32_t>(std::sqrt(static_cast<double>(d)));
  // Compares the direction from the player to the focus with the focus's own way to his target. 0
  // means the player is straight behind him on his path, 0x8000 that he is straight in front.
  e.control->scene_angle = static_cast<std::uint16_t>(
      angle_distance(toward(p, f), angle_to_point(f->x, f->z, f->target_x, f->target_z)));
}

}  // namespace

bool own_goal_scored() { return g_match_flow.goal_credit_own != 0; }

// An unset focus_player, 0, falls back on the restart taker. Null is returned if the id is not a
// player's, so callers have to test the result.
MatchPlayer* celebration_focus() {
  const std::uint8_t id = g_event_scene.focus_player != 0 ? g_event_scene.focus_player : g_match_flow.restart_taker;
  return is_player_id(id) ? &fig(id) : nullptr;
}

// Builds a bit mask of distance bands; the top bit is 0x40, so it fits the byte scene_slot. Both
// ends and both halves give the same code, because absolute values are compared. An |x| of 11000
// sets 0x02 but not 0x01, while 12500 sets both.
int pitch_zone_code(PlayerTableEntry e) {
  const float x = std::fabs(e.player->x), z = std::fabs(e.player->z);
  int c = 0;
  if (x > 12057.0f) c |= 0x01;
  if (x > 10649.0f) c |= 0x02;
  if (x > kBoxLineX) c |= 0x04;
  if (z > kBoxHalfWidth) c |= 0x08;
  if (z > 2344.0f) c |= 0x10;
  if (z > 963.0f) c |= 0x20;
  if (z > 6184.0f) c |= 0x40;
  return c;
}

void tick_scene_timer() {
  if (g_event_scene.scene_bank != kNoSceneBank && g_event_scene.scene_bank > 0) g_event_scene.scene_bank -= 1;
}

void start_scene_timer(std::uint16_t motion) {
  const float scale = g_motion_table.base_rate;
  // Turns the motion's length into a count of frames at the table's base rate. A rate of 0 leaves
  // the old count standing, which avoids the division.
  if (scale != 0.0f) g_event_scene.scene_bank = static_cast<std::uint32_t>(static_cast<float>(motion_length(motion)) / scale);
}

void player_state_51_update(MatchPlayer* p) {
  PlayerTableEntry e = player_entry(p);
  MatchPlayer* f = celebration_focus();
  update_follow_geometry(e, f);
  update_slot_flags(e);
  // The timer belongs to the scene, so it is counted down on the focus's update alone. Ticked for
  // all players it would run out many times too fast.
  if (f == p) tick_scene_timer();
  if (p->sub_state <= kLastPreStep) {
    switch (pre_step_kind(p->sub_state)) {
      case 0: enter_celebration(e); break;
      case 1:
        // Sub-states 1 and 2 aim 16 times the present velocity ahead, which keeps him on his
        // course.
        p->target_x = p->x + 16.0f * p->vx;
        p->target_z = p->z + 16.0f * p->vz;
        break;
      case 2: chase_focus_step(e); break;
      case 11: target_home_near_focus(e); break;
      case 12: target_home_point(e); break;
      default:
        if (!group_act_pre_step(e) && !duo_act_pre_step(e)) wind_down_pre_step(e);
        break;
    }
  }
  const double d = std::sqrt(static_cast<double>(dsq_target(p)));
  // At 60 frames a second the factors come to 0.04 frames per unit, so a target 1000 units off is
  // 40 frames away.
  e.control->target_frames = static_cast<std::uint32_t>(d * (fps() * 256.0 / 60.0) * kTargetPace);
  // The sub-state is read again here because the pre-step may have changed it. A player who has
  // just entered the celebration gets the first step of his new sub-state in the same frame.
  if (p->sub_state > kCelebrationEnter && p->sub_state <= kLastStep)
    if (StepHandler h = step_handler(p->sub_state)) h(e);
  p->locomotion_angle = p->move_angle;
  const std::uint8_t code = e.control->reaction_code;
  // Players with reaction codes 22 and 23 are exempt from being kept off the goal frame.
  if (code != 22 && code != 23) keep_player_off_goal_frame(p);
}

// Clears what is left from an earlier scene. This has to come before the choice below, since
// stage_b may write the queued sub-state and event_delay_a.
void enter_celebration(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  event_counter(p) = 0;
  event_delay_a(p) = 0;
  event_delay_b(p) = 0;
  state_work_word(p) = 0;
  queued_substate(p) = kNoQueuedSubstate;
  PlayerControl& c = *e.control;
  c.scene_lock = 0;
  c.group_slot = 0;
  c.partner_mark = 0;
  c.arrangement_kind = 0;
  c.reaction_step = 0;
  c.reaction_code = 0;
  choose_first_celebration_substate(e);
}

void choose_first_celebration_substate(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* f = celebration_focus();
  // With no focus the sub-state stays as it is, so the entry is tried again on the next frame.
  if (!f) return;
  // After an own goal the focus belongs to the side that conceded, so the test turns round.
  const bool conceding = own_goal_scored() ? same_team(p, f) : !same_team(p, f);
  if (conceding) {
    start_conceding_reaction(e);
  } else if (p->id != f->id) {
    if (running_into_box(e, f)) {
      p->target_x = p->x + along_x(p->facing, 512.0f);
      p->target_z = p->z + along_z(p->facing, 512.0f);
      p->sub_state = kIntoTheBox;
    } else if (own_goal_scored()) {
      p->sub_state = kCelebrationGoHome;
    } else {
      // Chasers are those closer to the focus than entry chaser_count of his list of team-mates.
      // The index is capped at 10 because the list holds 11, and an entry that is not a player
      // lets him through. The rest follow slowly through a neighbour.
      const int k = std::min<int>(g_scene_group.chaser_count, 10);
      const std::uint8_t m = f->near_ids[f->side & 1][k];
      const bool nearer = !is_player_id(m) || dist_sq_to(f, p) < dist_sq_to(f, m);
      if (nearer) {
        const std::uint16_t sub = choose_chase_substate(e);
        p->sub_state = sub;
        const std::uint8_t g = sub == kChaseSprint ? kGaitRun : sub == kChaseJog ? kGaitJog : kGaitTrot;
        gait(e, g);
        bit(e, kBitSlowIn, 1);
        bit(e, kBitRun, 1);
      } else if (p->speed < 1665) {
        p->sub_state = kSlowMate;
      } else {
        gait(e, kGaitJog);
        p->sub_state = kSlowMateFollow;
      }
    }
  }
  // Comes after the choice above so that the scene kind can overrule it. The focus usually gets
  // his first sub-state here.
  stage_b(e);
}

// --- the conceding side ---

int gait_class(PlayerTableEntry e) {
  const MatchPlayer* p = e.player;
  const std::uint16_t m = motion_of(p);
  if (p->speed <= 1152 || m == 0 || m == 274 || m == 1090 || m == 1161) return 1;
  if (p->speed > 1792 || m == 704 || m == 692) return 0;
  return 2;
}

// One roll in ten refuses outright. After that it is true for a side 3 to 5 goals behind, or level
// near the end of a period, and in half the cases after a deciding goal. At 1-4 d is 3 and passes;
// at 0-6 it does not.
bool concede_hurry_roll(PlayerTableEntry e) {
  if (match_random_below(10) == 0) return false;
  const int t = e.player->team & 1;
  const int d = team_score(t ^ 1, 0) - team_score(t, 0);
  if (d > 2 && d < 6) return true;
  if (d == 0 && minute_near_period_end()) return true;
  return deciding_goal() && match_random_below(2) == 0;
}

bool in_goal_mouth(PlayerTableEntry e) { return std::fabs(e.player->x) > 13369.0f && std::fabs(e.player->z) <= 951.0f; }

void reaction_target(PlayerTableEntry e, float& x, float& z) {
  MatchPlayer* p = e.player;
  // A deciding goal sends all who ask to the same point, where the halfway line meets the
  // touchline, and not to their home spots.
  if (deciding_goal()) {
    x = 0.0f;
    z = kPitchZ;
    return;
  }
  home_spot(e, x, z);
  if (!is_keeper(p)) keep_clear_of_scorer(e, x, z);
  const float sx = p->target_x, sz = p->target_z;
  p->target_x = x;
  p->target_z = z;
  if (!target_is_free(e)) {
    const std::uint16_t a = a16(toward(p, x, z) + 0x4000);
    x += along_x(a, 1280.0f);
    z += along_z(a, 1280.0f);
  }
  p->target_x = sx;
  p->target_z = sz;
}

bool keep_clear_of_scorer(PlayerTableEntry e, float& x, float& z) {
  MatchPlayer* p = e.player;
  const MatchPlayer* f = celebration_focus();
  if (!f || same_team(p, f)) return false;
  const float x0 = x, z0 = z;
  const EventSceneState& s = g_event_scene;
  const std::int64_t dx = static_cast<std::int32_t>(x - s.meeting_x), dz = static_cast<std::int32_t>(z - s.meeting_z);
  // A home spot less than 2048 units from the meeting point is moved to 4364.5 on the side of the
  // pitch he is on now. The offsets are cut to whole units before squaring.
  if (dx * dx + dz * dz <= 4194303) z = p->z >= 0.0f ? 4364.5f : -4364.5f;
  // If his way would still cross the line from the focus to the meeting point, the spot goes to
  // the other half of the pitch's width.
  if (segments_cross(p->x, p->z, x, z, f->x, f->z, s.meeting_x, s.meeting_z)) z = -z;
  x = std::clamp(x, -kPitchX, kPitchX);
  z = std::clamp(z, -kPitchZ, kPitchZ);
  return x != x0 || z != z0;
}

bool target_is_free(PlayerTableEntry e) {
  const MatchPlayer* p = e.player;
  for (int id = 1; id <= 22; ++id) {
    const MatchPlayer& o = fig(static_cast<std::uint8_t>(id));
    if (o.id == p->id) continue;
    const float dx = o.x - p->target_x, dz = o.z - p->target_z;
    // 147457 is 384 squared plus one, so any other player within 384 units of the target makes it
    // taken.
    if (dx * dx + dz * dz < 147457.0f) return false;
  }
  return true;
}

// First rejects segments whose bounding boxes are apart, then checks that the ends of each lie on
// different sides of the other. The box test is needed for segments on one line that do not meet,
// where all four products are zero.
bool segments_cross(float x1, float z1, float x2, float z2, float x3, float z3, float x4, float z4) {
  if (std::fmax(x1, x2) < std::fmin(x3, x4) || std::fmax(x3, x4) < std::fmin(x1, x2)) return false;
  if (std::fmax(z1, z2) < std::fmin(z3, z4) || std::fmax(z3, z4) < std::fmin(z1, z2)) return false;
  auto cross = [](float ax, float az, float bx, float bz, float cx, float cz) {
    return (bx - ax) * (cz - az) - (bz - az) * (cx - ax);
  };
  const float c1 = cross(x1, z1, x2, z2, x3, z3), c2 = cross(x1, z1, x2, z2, x4, z4);
  const float c3 = cross(x3, z3, x4, z4, x1, z1), c4 = cross(x3, z3, x4, z4, x2, z2);
  // A product of 0 means that an end lies on the other line, and this counts as crossing.
  return !(c1 * c2 > 0.0f) && !(c3 * c4 > 0.0f);
}

void start_conceding_reaction(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  e.control->reaction_code = kReactionNone;
  if (is_keeper(p)) {
    keeper_conceding_reaction(e);
    return;
  }
  // The focus of an own goal takes the dejected branch, and so do about four in ten after a
  // deciding goal, as draws 6 to 9 pass.
  if ((g_event_scene.scene_kind == kOwnGoalCelebration && is_focus(p)) ||
      (deciding_goal() && match_random_below(10) > 5)) {
    dejected_conceding_reaction(e);
    return;
  }
  // A standing player with the ball more than a quarter turn off his facing has his own code, in
  // place of the draws below.
  if (angle_distance(p->facing, toward(p, g_ball.m.x, g_ball.m.z)) > 0x3FFF && gait_class(e) == 1) {
    set_head_look_mode(p, 0);
    p->speed = 0;
    e.control->reaction_code = kReactionFacingAway;
    celebration_reaction_substate(e);
    return;
  }
  switch (gait_class(e)) {
    case 0: running_conceding_reaction(e); break;
    case 1: standing_conceding_reaction(e); break;
    default: jogging_conceding_reaction(e); break;
  }
}

void celebration_reaction_substate(PlayerTableEntry e) {
  const std::uint8_t c = e.control->reaction_code;
  std::uint16_t& sub = e.player->sub_state;
  switch (c) {
    case 0: case 6: case 25: case 34: case 39: sub = kReactionRun; return;
    case 1: case 5: case 16: case 20: case 54: case 55: sub = kReactionHurried; return;
    // These codes leave the sub-state alone. The pair codes 31 to 33 and the standing codes 9, 17
    // and 37 get theirs from the code that hands them out. Codes from 66 up are left alone as
    // well.
    case 9: case 17: case 31: case 32: case 33: case 37: return;
    default: break;
  }
  if (c >= 56 && c <= 62) {
    sub = kKeeperReaction;
    return;
  }
  if (c >= 66) return;
  sub = kReactionWalk;
}

// --- following the scorer ---

std::uint16_t choose_chase_substate(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  chase_target(e);
  const MatchPlayer* f = celebration_focus();
  if (!f) return kChaseJog;
  const std::uint32_t s = dist_sq_to(f, p);
  const std::uint32_t c = angle_distance(f->facing, toward(f, p));
  const std::uint16_t now = p->sub_state;
  const bool chasing = now == kChaseSprint || now == kChaseRun || now == kChaseJog;
  // Varies the gait by his place in the focus's list. Places 1, 4, 7 and 10 sprint if they are
  // within the group's size plus one and jog beyond it; the others run.
  auto by_place = [&]() -> std::uint16_t {
    int i = 0;
    for (; i < 11; ++i)
      if (f->near_ids[f->side & 1][i] == p->id) break;
    if (i > static_cast<int>(g_scene_group.group_size) + 1) return i % 3 == 1 ? kChaseJog : kChaseRun;
    return i % 3 == 1 ? kChaseSprint : kChaseRun;
  };
  // Squared limits of 3840 and 7680 units. Farther than 7680, or more than 135 degrees round
  // behind the focus, he sprints whatever he was doing.
  if (s > 0xE10000u) {
    if (s > 0x3840000u || c > 0x6000) return kChaseSprint;
    if (chasing) return now;
    return by_place();
  }
  if (keep_chasing(e)) {
    const std::int64_t fr = match_random_below(3), gr = match_random_below(3);
    // The distance at which greeting may begin is drawn on each call, between 2560 and 3328 units,
    // so chasers who arrive together do not all switch at the same spot.
    if (static_cast<std::int64_t>(s) < (2560 + 384 * fr) * (2560 + 384 * gr)) {
      e.control->request.held_motion = 0;
      e.control->request.control_flags = 0;
      e.control->request.gait_counter = 0;
      return kGreetingChoice;
    }
  }
  if (chasing) return now;
  if (angle_distance(p->facing, toward(p, p->target_x, p->target_z)) < 8192 || c < 0x3000) return kChaseJog;
  return by_place();
}

bool keep_chasing(PlayerTableEntry e) {
  const MatchPlayer* p = e.player;
  const std::uint8_t phase = e.control->request.request_phase;
  if (!(phase == 3 || phase == 4) || p->speed <= 1664) return false;
  const std::uint8_t cue = g_event_scene.scene_cue;
  if (cue >= 1 && cue <= 3) return true;
  MatchPlayer* f = celebration_focus();
  if (!f) return false;
  const PlayerControl& fc = ctl(f);
  if (fc.request.request_phase == 0 || fc.request.request_phase == kPhaseStopped) return false;
  // Without a cue from 1 to 3 the focus must be moving in his own scripted act. The chaser may
  // then close in while the group has places left, or once the focus's run bit is off.
  return f->action_state == kActScripted && f->sub_state != kCelebrationEnter &&
         (g_scene_group.joined_count < g_scene_group.group_size || !((fc.request.control_flags >> kBitRun) & 1u));
}

void chase_target(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const MatchPlayer* f = celebration_focus();
  if (!f) return;
  std::uint16_t b = toward(f, p);
  // Until the focus has entered the scene, aim 512 units from him on the chaser's own side.
  if (f->action_state != kActScripted) {
    p->target_x = f->x + along_x(b, 512.0f);
    p->target_z = f->z + along_z(b, 512.0f);
    return;
  }
  const SceneGroup& g = g_scene_group;
  const std::uint8_t cue = g_event_scene.scene_cue;
  float tx, tz;
  if (cue >= 1 && cue <= 3) {
    float dist = 256.0f;
    if (g.group_size != 0 && g.group_size == g.joined_count) {
      dist = 768.0f;
      // With the group full, the others aim at a ring of 768 units. If a member who is at least as
      // far from the focus is heading for nearly the same bearing, the target moves to 5120 from
      // that member's bearing, about 28 degrees. With md 8192 and b 9000 the new bearing is 13312.
      for (int i = 0; i < g.joined_count && i < kSceneGroupSlots; ++i) {
        if (!is_player_id(g.joined[i])) continue;
        MatchPlayer& m = fig(g.joined[i]);
        if (ctl(&m).scene_distance < e.control->scene_distance) continue;
        const std::uint16_t md = angle_to_point(f->x, f->z, m.target_x, m.target_z);
        if (angle_distance(md, b) > 4096) continue;
        b = a16(b - md) <= 0x8000 ? a16(md + 5120) : a16(md - 5120);
        break;
      }
    }
    tx = f->x + along_x(b, dist);
    tz = f->z + along_z(b, dist);
  } else if (angle_distance(b, angle_to_point(f->x, f->z, f->target_x, f->target_z)) < 5461) {
    const std::uint16_t a = a16(b - f->move_angle) <= 0x8000 ? a16(f->move_angle + 0x3000) : a16(f->move_angle + 0xD000);
    tx = f->x + along_x(a, 768.0f);
    tz = f->z + along_z(a, 768.0f);
  } else {
    const double factor = fps() * 256.0 / 60.0;
    const double d = std::sqrt(static_cast<double>(dsq(p, f)));
    // Estimates the frames until they meet and leads the focus by what he covers in them. At 60
    // frames a second, distance 3000, chaser speed 3336 and focus speed 2560 give 768000 / 5000 =
    // 153 frames and a lead of 1530. The added 1664 keeps the divisor above zero for a player
    // standing still.
    const double n = std::trunc(std::trunc(d) * factor / (p->speed + 1664));
    const double lead = std::trunc(n * f->speed / factor);
    tx = f->x + along_x(f->move_angle, static_cast<float>(lead));
    tz = f->z + along_z(f->move_angle, static_cast<float>(lead));
  }
  p->target_x = tx;
  p->target_z = tz;
  if (g.group_size != 0 && g.group_size == g.joined_count) side_step_around_focus(player_entry(const_cast<MatchPlayer*>(f)), e);
  p->target_x = std::clamp(p->target_x, -kInnerX, kInnerX);
  p->target_z = std::clamp(p->target_z, -kInnerZ, kInnerZ);
}

// Replaces the target by a point 3072 units from the focus when the player is within that distance
// and might run through him. The bearing depends on whether he is in front of, beside or behind
// the focus, and on which side his target lies.
void side_step_around_focus(PlayerTableEntry fe, PlayerTableEntry e) {
  const MatchPlayer* f = fe.player;
  MatchPlayer* p = e.player;
  if (dsq(p, f) > 0x900000) return;
  const std::uint16_t to_p = toward(f, p);
  const std::uint32_t a = angle_distance(f->facing, to_p);
  const std::uint8_t side_p = a16(to_p - f->facing) <= 0x8000 ? 1 : 0;
  const std::uint8_t side_t = a16(angle_to_point(f->x, f->z, p->target_x, p->target_z) - f->facing) <= 0x8000 ? 1 : 0;
  std::uint16_t turn = 0;
  std::uint8_t side = side_t;
  // With the focus facing 0, a player at bearing 0x1000 whose target is on the same side is sent
  // to bearing 0x2000. If the target is on the other side, the point lies straight ahead of the
  // focus.
  if (a < 0x3000) {
    turn = side_p == side_t ? 0x2000 : 0;
  } else if (a < 0x5000) {
    turn = 0x2000;
    side = side_p;
  } else {
    // From behind he needs a detour only if he is going the focus's way. It is a quarter turn when
    // the target is on the other side and an eighth when it is on his own.
    if (angle_distance(toward(p, p->target_x, p->target_z), f->facing) > 0x4000) return;
    turn = side_p != side_t ? 0x4000 : 0x2000;
  }
  const std::uint16_t dir = side == 0 ? a16(f->facing - turn) : a16(f->facing + turn);
  p->target_x = f->x + along_x(dir, 3072.0f);
  p->target_z = f->z + along_z(dir, 3072.0f);
}

bool far_from_focus_in_kind(PlayerTableEntry e) {
  const MatchPlayer* f = celebration_focus();
  return f && g_event_scene.scene_kind <= 2 && squad_field_gap(e, f) > 15;
}

bool may_join_group(PlayerTableEntry e) {
  const MatchPlayer* p = e.player;
  const SceneGroup& g = g_scene_group;
  const MatchPlayer* f = celebration_focus();
  if (!f || g.pair_phase == 255 || g.joined_count >= g.group_size || e.control->group_slot != 0) return false;
  if (far_from_focus_in_kind(e)) return false;
  // Within 3072 units a player who walks or is slow would not reach his place in time, so he is
  // not taken.
  if (dsq(p, f) <= sq(3072) && (e.control->request.gait == kGaitWalk || p->speed <= 2661)) return false;
  for (const std::uint8_t id : f->near_ids[f->side & 1]) {
    if (!is_player_id(id)) break;
    const MatchPlayer& o = fig(id);
    // Entries before his own in the list go first: a mate there who is choosing a greeting and has
    // no place yet makes the answer false. When his own entry is reached, he must be choosing a
    // greeting himself.
    if (o.id == p->id) return p->sub_state == kGreetingChoice;
    if (o.action_state == kActScripted && o.sub_state == kGreetingChoice && ctl(const_cast<MatchPlayer*>(&o)).group_slot == 0)
      return false;
  }
  return true;
}

bool may_join_group_in_line(PlayerTableEntry e) {
  const MatchPlayer* p = e.player;
  const SceneGroup& g = g_scene_group;
  const MatchPlayer* f = celebration_focus();
  if (!f || f == p || g.joined_count >= g.group_size || g.pair_phase == 255) return false;
  const std::uint8_t phase = e.control->request.request_phase;
  if ((phase != 3 && phase != 4) || e.control->group_slot != 0) return false;
  const EventSceneState& s = g_event_scene;
  // The line's direction: the facing stored with the act once it is on, and before that the way to
  // the meeting point. Joiners must be at least 135 degrees round from it, which is behind the
  // focus.
  const std::uint16_t r = s.scene_cue == 2 ? s.anchor_facing : angle_to_point(f->x, f->z, s.meeting_x, s.meeting_z);
  for (const std::uint8_t id : f->near_ids[f->side & 1]) {
    if (!is_player_id(id)) break;
    MatchPlayer& o = fig(id);
    if (o.id == f->id || ctl(&o).group_slot != 0) continue;
    const bool off_line = angle_distance(angle_to_point(f->x, f->z, o.x, o.z), r) >= 0x6000;
    if (o.id == p->id) {
      if (!off_line) return false;
      // The next place's range plus 512 units must still lie between him and the focus, so that he
      // has room to fall in from outside.
      const int next = std::min<int>(g.joined_count, kSceneGroupSlots - 1);
      return dsq(p, f) >= sq(g.slot_range[next] + 512);
    }
    // An earlier entry without a place that is behind the focus as well goes first.
    if (off_line) return false;
  }
  return true;
}

void chase_focus_step(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  // Called even when the result is not used, because it also renews the chase target.
  const std::uint16_t a = choose_chase_substate(e);
  bool join = false;
  if (g_event_scene.scene_mode == kLineMode && may_join_group_in_line(e)) {
    join = true;
  } else if (p->sub_state == kGreetingChoice) {
    if (g_event_scene.scene_mode != kLineMode) join = may_join_group(e);
  } else if (a != p->sub_state) {
    p->sub_state = a;
    if (a == kGreetingChoice) {
      if (e.control->request.gait == kGaitWalk) request_motion(e, kGaitJog);
    } else {
      request_motion(e, chase_gait(a));
    }
  }
  if (!join) return;
  SceneGroup& g = g_scene_group;
  if (g.joined_count >= kSceneGroupSlots) return;
  g.joined[g.joined_count] = p->id;
  g.joined_count = static_cast<std::uint8_t>(g.joined_count + 1);
  // Places count from 1, so 0 can mean that he has none; place n is entry n - 1 of joined. Taking
  // the queued sub-state right after starts his part in the group act.
  e.control->group_slot = g.joined_count;
  if (queued_substate(p) != kNoQueuedSubstate) p->sub_state = queued_substate(p);
  for (std::uint8_t& b : e.control->slot_flags) b = 0;
}

// Closes the gap by moving later members up one place. Sub-states belong to places, not players:
// if places 1, 2 and 3 are in 21, 22 and 23 and place 1 leaves, the old second player takes 21 and
// the old third 22, and 23 is dropped. A player without a place just gets the final writes.
void leave_group(PlayerTableEntry e) {
  SceneGroup& g = g_scene_group;
  MatchPlayer* p = e.player;
  const int place = e.control->group_slot;
  if (place >= 1 && place <= g.joined_count && place <= kSceneGroupSlots) {
    std::uint16_t carried = p->sub_state;
    for (int i = place - 1; i + 1 < g.joined_count && i + 1 < kSceneGroupSlots; ++i) {
      g.joined[i] = g.joined[i + 1];
      if (!is_player_id(g.joined[i])) continue;
      MatchPlayer& m = fig(g.joined[i]);
      ctl(&m).group_slot = static_cast<std::uint8_t>(i + 1);
      std::swap(carried, m.sub_state);
    }
    g.joined[g.joined_count - 1] = 0;
    g.joined_count = static_cast<std::uint8_t>(g.joined_count - 1);
  }
  e.control->group_slot = 255;
  e.control->partner_mark = 0;
  collision_class(p) = 0;
  p->sub_state = kLeftGroup;
}

void target_home_point(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  // A walker, or a player well inside the lines, makes for home. A faster one past 12441 in x or
  // 7705 in z is sent to the centre spot first, which turns him into the pitch.
  if (e.control->request.gait == kGaitWalk || (std::fabs(p->x) <= 12441.0f && std::fabs(p->z) <= 7705.0f)) {
    target_home(e);
    return;
  }
  p->target_x = 0.0f;
  p->target_z = 0.0f;
}

void target_home_near_focus(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  target_home(e);
  MatchPlayer* f = celebration_focus();
  if (f && f != p) {
    const bool inside = std::fabs(p->x) <= kInnerX && std::fabs(p->z) <= kInnerZ;
    const std::int64_t d = dsq(p, f);
    // Bends the way home round the focus when he is within 1536 units inside the field, or within
    // 2560 and not facing away from him.
    if ((inside && d <= sq(1536)) || (d <= sq(2560) && angle_distance(p->facing, toward(p, f)) <= 0x4000))
      side_step_around_focus(player_entry(f), e);
  }
  // A target past the lines, which the side step can produce, is pulled back to the inner limit on
  // the same side.
  if (std::fabs(p->target_x) > kPitchX) p->target_x = std::copysign(kInnerX, p->target_x);
  if (std::fabs(p->target_z) > kPitchZ) p->target_z = std::copysign(kInnerZ, p->target_z);
}
