/*
 * Drives the figures of a penalty shoot-out: their places and poses on the line, their reactions,
 * and the closing group round the hero, who is the figure named by restart_taker. Each figure is a
 * state machine on sub_state, with the reaction code, the countdown and the line role in
 * scene_motion as its parameters. A reaction starts from its code, shootout_reaction_step plays
 * its motions, and after_reaction picks what comes next from the motion then playing.
 * assign_line_place must run before take_line_place, which reads the place and role it stores. The
 * scene's end is signalled through g_shootout.end_scene_done.
 */
#include "match/scenes/shootout_reactions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/characters/match_models.h"
#include "graphics/characters/motion_banks.h"
#include "match/core/figure_motion.h"
#include "match/actions/off_ball/walking.h"
#include "match/core/action_codes.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/pitch.h"
#include "match/core/shootout.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"
#include "match/motion/motion_variants.h"
#include "match/motion/scripted_requests.h"
#include "match/scenes/gait_requests.h"
#include "match/scenes/reaction_functions.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/scene_functions.h"
#include "match/scenes/shootout_fields.h"

namespace {
using namespace scene_fields;
using namespace shootout_fields;
using namespace shootout_sub;

constexpr std::uint8_t kJobScripted = 55;
constexpr std::uint8_t kStepDecided = 7;
constexpr std::uint16_t kFacingGoal = 0x8000;
constexpr float kHeroReach = 2048.0f;
constexpr float kKeeperLineX = -12953.0f;
constexpr float kKeeperLineZ = kBoxHalfWidth;
constexpr float kShootoutGoalX = -kGoalLineX;
constexpr std::int32_t kSpeedKeep = 512;
constexpr std::uint8_t kNoCode = 255;
// Line roles (PlayerControl::scene_motion during the kicks).
constexpr std::uint16_t kRoleTrioFirst = 0, kRoleTrioSecond = 1, kRoleTrioThird = 2, kRoleOrdinary = 3,
                        kRoleAlternative = 4;

int fps() { return g_sim_rate.sim_fps > 0 ? g_sim_rate.sim_fps : 60; }
MotionPlayer* mp_of(MatchPlayer* p) { return motion_player_of(*p); }
std::uint16_t motion_of(MatchPlayer* p) { return figure_motion_id(*p); }
float frame_of(MatchPlayer* p) { return figure_motion_frame(*p); }
bool finished(MatchPlayer* p) { return figure_motion_finished(*p); }
bool active(MatchPlayer* p) {
  const MotionPlayer* mp = mp_of(p);
  return mp && mp->active;
}
void set_visible(MatchPlayer* p, bool on) {
  if (MotionPlayer* mp = mp_of(p)) mp->model_visible = on ? 1 : 0;
}
void set_mirror(MatchPlayer* p, int m) {
  if (MotionPlayer* mp = mp_of(p)) mp->mirror = static_cast<std::uint8_t>(m);
}
void blend_to(MatchPlayer* p, std::uint16_t motion, int blend = 8) {
  if (MotionPlayer* mp = mp_of(p)) start_motion_blend(mp, motion, 0, static_cast<std::uint8_t>(blend));
}
void next_motion_reblended(MatchPlayer* p) {
  if (MotionPlayer* mp = mp_of(p)) {
    play_next_motion(mp);
    reblend_motion(mp, 8);
  }
}
std::uint8_t& code_of(PlayerTableEntry e) { return e.control->reaction_code; }
float dist_sq(const MatchPlayer* p, float x, float z) {
  const float dx = x - p->x, dz = z - p->z;
  return dx * dx + dz * dz;
}
bool is_keeper(const MatchPlayer* p) { return is_keeper_id(p->id); }
std::uint8_t step() { return get_game_state(2); }
bool shootout_is_decided() { return shootout_decided(team_shootout_goals(0), team_shootout_goals(1)); }
bool is_featured(const MatchPlayer* p) {
  return p->id == g_match_flow.restart_taker || p->id == g_match_flow.restart_second;
}
// Maps both teams' ids onto 1 to 11: id 9 and id 20 both give 9, the first index that
// take_line_place and end_reaction hide.
int line_index(const MatchPlayer* p) { return p->id > 11 ? p->id - 11 : p->id; }

// A keeper counts for the side of the player after him in the table: the
// keeper who faced the kicks is drawn on the other team's side.
int side_of(const MatchPlayer* p) {
  if (!is_keeper(p)) return p->side & 1;
  return g_match_players.slots[p->id + 1].side & 1;
}
// Strictly more goals are needed, so at a level score neither side has won.
bool side_won(const MatchPlayer* p) {
  const int s = side_of(p);
  return team_shootout_goals(s) > team_shootout_goals(s ^ 1);
}

// Mirror flag from the turn direction; unchanged when he already faces the
// target.
void mirror_from_turn(MatchPlayer* p) {
  if (p->facing == target_facing(p)) return;
  // The unsigned 16-bit difference wraps, so it tells the shorter way round. Facing 0x2000 with
  // target 0x1000 gives 0x1000 and sets the mirror; the reverse gives 0xF000 and clears it.
  // Exactly half a turn, 32768, still sets it.
  set_mirror(p, static_cast<std::uint16_t>(p->facing - target_facing(p)) < 32769 ? 1 : 0);
}

// One frame of the motion with the speed held within 512 of the frame
// before.
void clamped_motion(MatchPlayer* p) {
  const std::int32_t before = p->speed;
  player_motion_update(p);
  p->speed = std::clamp(p->speed, before - kSpeedKeep, before + kSpeedKeep);
}

// With a countdown, the motion at its last loop frame goes back to its loop
// start (255 repeats for ever).
void repeat_motion(MatchPlayer* p) {
  MotionPlayer* mp = mp_of(p);
  std::uint8_t& c = reaction_countdown(p);
  if (!mp || c == 0) return;
  const MotionRecord* r = motion_record(mp->motion_id);
  // The record stores its window in half frames. A start of 10 and an end of 30 give a loop from
  // frame 20 to 59. An empty window never loops. The countdown drops only on a jump back, so a
  // count of 2 adds two rounds before the motion can run to its end and the sub-state can move on.
  const float lo = 2.0f * record_window_start_half(r), hi = 2.0f * record_window_end_half(r) - 1.0f;
  if (hi <= lo || mp->frame < hi) return;
  mp->frame = lo;
  if (c != kCountdownEndless) c = static_cast<std::uint8_t>(c - 1);
}

MatchPlayer* hero() {
  const std::uint8_t id = g_match_flow.restart_taker;
  return is_player_id(id) ? &player_by_id(id) : nullptr;
}
// Without a hero each figure counts as near, so a runner ends the scene instead of running on for
// someone who isn't there.
bool near_hero(MatchPlayer* p, float reach = kHeroReach) {
  const MatchPlayer* h = hero();
  return !h || dist_sq(p, h->x, h->z) <= reach * reach;
}
void face_hero(MatchPlayer* p) {
  if (const MatchPlayer* h = hero()) p->facing = p->move_angle = angle_to_point(p->x, p->z, h->x, h->z);
}
void scene_over() { g_shootout.end_scene_done = 1; }
std::uint8_t& closing_started() { return g_shootout.scene_bytes[0]; }

// One step of a motion chain: after motion `from`, the second motion is taken if the figure faces
// near his target, else the third.
struct FollowUp {
  std::uint16_t from, when_near, otherwise;
};
// Plays the follow-up of the motion that ended; false when none matches.
bool follow_up(PlayerTableEntry e, std::initializer_list<FollowUp> table) {
  const std::uint16_t m = motion_of(e.player);
  const bool near = facing_near_target(e);
  for (const FollowUp& f : table) {
    if (f.from != m) continue;
    blend_to(e.player, near ? f.when_near : f.otherwise);
    return true;
  }
  return false;
}

// Serves two tables: the starting turns, looked up by code, and the re-aims, looked up by motion
// with the code left at 0. `frames` is the time the turn is spread over.
struct TurnRow {
  std::uint8_t code;
  std::uint16_t motion;
  int frames;
};
constexpr TurnRow kTurningCodes[] = {{37, 1075, 68}, {38, 1076, 0},  {39, 1079, 76}, {40, 1137, 76}, {41, 1078, 40},
                                     {42, 1415, 36}, {43, 1416, 44}, {44, 1417, 52}, {45, 1418, 44}};
// The turning motions re-aim at these frames (to the return target).
constexpr TurnRow kReaim[] = {{0, 1075, 76}, {0, 1078, 72}, {0, 1079, 44}, {0, 1417, 52}, {0, 1418, 56}};
// Paired with kReaim by index, so both must keep the same order and length: motion 1075 re-aims at
// frame 98 over 76 frames, motion 1078 at frame 42 over 72.
constexpr int kReaimFrame[] = {98, 42, 82, 70, 74};

void turning_start(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  for (const TurnRow& r : kTurningCodes) {
    if (r.code != code_of(e)) continue;
    blend_to(p, r.motion);
    // Code 38 plays its motion without turning, and its 0 frames never reach the turn calculation.
    // For the others the step is scaled by the playback rate: at rate 2 the figure turns twice as
    // far each frame, as the motion is over in half the time.
    if (r.code != 38) {
      const MotionPlayer* mp = mp_of(p);
      const float rate = mp && mp->rate > 0.0f ? mp->rate : 1.0f;
      const std::uint16_t s = set_turn_speed_toward(e, target_facing(p), r.frames);
      p->turn_step = static_cast<std::uint16_t>(static_cast<float>(s) * rate);
    } else {
      p->turn_step = 0;
    }
    break;
  }
  p->sub_state = kReactTurningPlays;
}

void turning_plays(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const std::int32_t speed = p->speed;
  const std::uint16_t move = p->move_angle;
  player_motion_update(p);
  // For the first 16 frames the old run carries on under the new motion: the direction from before
  // the update is put back, and the speed loses an eighth each frame, so 4096 becomes 3584.
  if (frame_of(p) < 16.0f) {
    p->move_angle = move;
    p->speed = speed - speed / 8;
  }
  for (std::size_t i = 0; i < std::size(kReaim); ++i) {
    // The fraction is cut off, so any frame from 98.0 up to 99 counts as 98. The target is renewed
    // first because the turn speed is worked out from the facing it sets.
    if (motion_of(p) != kReaim[i].motion || static_cast<int>(frame_of(p)) != kReaimFrame[i]) continue;
    shootout_return_target(p);
    p->turn_step = set_turn_speed_toward(e, target_facing(p), kReaim[i].frames);
  }
  if (!finished(p)) return;
  next_motion_reblended(p);
  after_reaction(e);
}

// The walk-back gesture of the last kick's taker or keeper (0 none).
std::uint8_t walk_back_gesture(const MatchPlayer* p) {
  const ShootoutState& s = g_shootout;
  const bool goal = s.kick_result == kKickScored;
  if (p->id == s.kicker_id) {
    if (goal) {
      if (match_random_below(100) < 20) {
        static constexpr std::uint8_t kCodes[4] = {33, 34, 25, 26};
        return kCodes[match_random_below(4)];
      }
    } else if (match_random_below(100) < 40) {
      static constexpr std::uint8_t kCodes[4] = {5, 16, 20, 35};
      return kCodes[match_random_below(4)];
    }
    return 0;
  }
  if (goal) {
    if (match_random_below(100) < 50) {
      static constexpr std::uint8_t kCodes[4] = {5, 25, 20, 35};
      return kCodes[match_random_below(4)];
    }
  } else if (match_random_below(100) < 50) {
    return match_random_below(2) == 1 ? 25 : 5;
  }
  return 0;
}

// The linked trio's test: his side leads, none of the three is the taker
// and all three are active.
bool trio_may_link(MatchPlayer* p, int first_offset) {
  if (!side_won(p)) return false;
  for (int k = 0; k < 3; ++k) {
    const int id = p->id + first_offset + k;
    if (id < 1 || id > 22) return false;
    MatchPlayer* q = &g_match_players.slots[id];
    if (q->id == g_match_flow.restart_taker || !active(q)) return false;
  }
  return true;
}

std::uint16_t pose_substate(MatchPlayer* p, std::uint16_t role) {
  switch (role) {
    case kRoleTrioFirst: return trio_may_link(p, 0) ? kTrioFirstPose : kOrdinaryPose;
    case kRoleTrioSecond: return trio_may_link(p, -1) ? kTrioSecondPose : kOrdinaryPose;
    case kRoleTrioThird: return trio_may_link(p, -2) ? kTrioThirdPose : kOrdinaryPose;
    case kRoleAlternative: return kAlternativePose;
    default: return kOrdinaryPose;
  }
}

// The line figures are drawn at the scene detail level (the camera flag word
// is clear in a shoot-out), locked.
void set_lod_for_scene(MatchPlayer* p) { set_model_detail_level(p->id, 2, 1); }
}  // namespace

// Gives 145, 146 or 147 when that bank is in slot 5 and the opening family for any other.
// start_closing_group subtracts 145 to index its table, so a new family needs a new block there.
int shootout_scene_family() {
  const int key = find_motion_key(static_cast<std::uint32_t>(motion_bank_file(5)));
  return key >= 145 && key <= 147 ? key : kShootoutFamilyOpening;
}

// Sorts the codes by the length of their motion chain. The single kind plays one motion; the
// follow kind adds a follow-up chosen by facing; the long kind plays one more after that. Codes 37
// to 45 turn the figure while they play. A code not listed, such as 2, falls into the single kind.
std::uint16_t reaction_first_substate(std::uint8_t code) {
  switch (code) {
    case 0: case 4: case 10: case 13: case 17: case 18: case 19: return kReactLong;
    case 1: case 3: case 8: case 36: return kReactFollow;
    default: break;
  }
  if (code >= 37 && code <= 45) return kReactTurning;
  return kReactOne;
}

void start_reaction_substate(PlayerTableEntry e) {
  const std::uint8_t code = code_of(e);
  // Codes from 50 up, among them the 255 that stands for no code, leave the sub-state as it was.
  if (code >= 50) return;
  e.player->sub_state = reaction_first_substate(code);
}

// Covers the codes of the single-motion kind; the other kinds choose their motions in their own
// sub-states. 0 means no motion, and the caller then keeps the one playing. The kReact names in
// this switch stand for reaction codes with those values, not for sub-states.
std::uint16_t reaction_motion_of_code(std::uint8_t code) {
  switch (code) {
    case 2: return 1052;
    case 5: return 1060;
    case 6: return 1061;
    case 7: return 1062;
    case 9: return 1080;
    case 11: return 1087;
    case 12: return 1194;
    case 14: return 1089;
    case 15: return 1094;
    case 16: return 1086;
    case 20: return 1013;
    case 21: case 46: return 1448;
    case 22: return 1356;
    case 23: return 1240;
    case 24: return 1243;
    case 25: return 1017;
    case 26: return 1016;
    case kReactOne: return 1258;
    case kReactOnePlays: return 1333;
    case kReactFollow: return 1406;
    case kReactFollowPlays: return 1407;
    case kReactFollowEnd: return 1421;
    case kReactLong: return 1268;
    case kReactLongPlays: return 1042;
    case kReactLongEnd: return 1275;
    case kReactLongLast: return 1114;
    case 47: return 1450;
    case 48: case 49: return 1449;
    default: return 0;
  }
}

// Runs one frame of a reaction. Sub-states 27, 29, 32 and 36 start a motion and the ones after
// them play it out: 27 to 28, 29 to 31, 32 to 35. False means the sub-state isn't one of a
// reaction and nothing was changed, so the caller can try another handler.
bool shootout_reaction_step(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const bool near = facing_near_target(e);
  switch (p->sub_state) {
    case 27: {
      if (code_of(e) != 48) mirror_from_turn(p);
      if (const std::uint16_t m = reaction_motion_of_code(code_of(e))) blend_to(p, m);
      p->sub_state = kReactOnePlays;
      return true;
    }
    case 28:
    case 31:
      clamped_motion(p);
      // Sub-state 31 shares this code but doesn't loop: the last motion of a follow chain plays
      // through once whatever the countdown holds.
      if (p->sub_state == kReactOnePlays) repeat_motion(p);
      if (!finished(p)) return true;
      next_motion_reblended(p);
      after_reaction(e);
      return true;
    case 29: {
      mirror_from_turn(p);
      std::uint16_t m = 0;
      switch (code_of(e)) {
        case 1: m = 1048; break;
        case 3: m = 1054; break;
        case 8: m = 1070; break;
        case kReactTurning: m = near ? 1118 : 1120; break;
        default: break;
      }
      if (m) blend_to(p, m);
      p->sub_state = kReactFollowPlays;
      return true;
    }
    case 30:
      clamped_motion(p);
      repeat_motion(p);
      if (!finished(p)) return true;
      // Code 1 started 1048, so here it goes on with 1130 when facing near the target and 1131
      // otherwise. A motion without a row, such as code 36's 1118 or 1120, simply stays on and the
      // chain moves to its end.
      follow_up(e, {{1039, 1041, 1040}, {1048, 1130, 1131}, {1054, 1058, 1057}, {1070, 1073, 1072}});
      p->sub_state = kReactFollowEnd;
      return true;
    case 32: {
      mirror_from_turn(p);
      std::uint16_t m = 0;
      switch (code_of(e)) {
        case 0: m = 1047; break;
        case 4: m = near ? 1056 : 1055; break;
        case 10: m = 1081; break;
        case 13: m = 1088; break;
        case 17: m = 1095; break;
        case 18: m = near ? 1023 : 1024; break;
        case 19: m = near ? 1026 : 1027; break;
        default: break;
      }
      if (m) blend_to(p, m);
      const std::uint8_t c = code_of(e);
      // Codes 4, 18 and 19 have already chosen their motion by facing, so they skip the sub-state
      // that would choose a follow-up.
      p->sub_state = c == 4 || c == 18 || c == 19 ? kReactLongEnd : kReactLongPlays;
      return true;
    }
    case 33:
      clamped_motion(p);
      repeat_motion(p);
      if (!finished(p)) return true;
      follow_up(e, {{1047, 1050, 1049}, {1081, 1084, 1083}, {1088, 1092, 1091}, {1095, 1097, 1096}});
      p->sub_state = kReactLongEnd;
      return true;
    case 34:
      clamped_motion(p);
      if (!finished(p)) return true;
      if (MotionPlayer* mp = mp_of(p)) play_next_motion(mp);
      p->sub_state = kReactLongLast;
      return true;
    case 35:
      player_motion_update(p);
      if (!finished(p)) return true;
      next_motion_reblended(p);
      // Motion 1098 keeps the figure in this sub-state: it plays to its own end, and only the
      // motion after it decides what happens next.
      if (motion_of(p) != 1098) after_reaction(e);
      return true;
    case 36: turning_start(e); return true;
    case kReactTurningPlays: turning_plays(e); return true;
    default: return false;
  }
}

// Chooses by the motion now playing, not the one that ended, so a caller must start the next
// motion first. A motion without a case changes nothing, and the figure stays in his sub-state.
void after_reaction(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const std::uint16_t m = motion_of(p);
  switch (m) {
    case 1034:
      closing_started() = 1;
      start_closing_group(e);
      return;
    case 1087:
      code_of(e) = 11;
      // Code 11 is the one that plays 1087, so the figure enters that reaction halfway, already in
      // its motion, and loops it without end.
      reaction_countdown(p) = kCountdownEndless;
      p->sub_state = kReactOnePlays;
      return;
    case 447:
    case 1161:
      // The target comes first because the new reaction takes its mirror flag from the target
      // facing.
      shootout_return_target(p);
      code_of(e) = 36;
      start_reaction_substate(e);
      return;
    case 908:
    case 1166:
    case 1167:
    case 1168: {
      const ShootoutState& s = g_shootout;
      if (p->id == s.kicker_id || p->id == s.keeper_id) {
        // A result of 0 leaves the kicker or keeper the code he already had; it doesn't clear it.
        if (const std::uint8_t g = walk_back_gesture(p)) code_of(e) = g;
      } else {
        code_of(e) = kNoCode;
      }
      reset_and_request_motion(e, 1);
      set_control_flag_bit(e, 2, 1);
      p->sub_state = kLineWalkBack;
      return;
    }
    case 1028: {
      target_facing(p) = p->facing;
      static constexpr std::uint8_t kCodes[4] = {28, 29, 30, 31};
      code_of(e) = kCodes[match_random_below(4)];
      p->speed = 6400;
      p->sub_state = kHeroRun;
      return;
    }
    case 1032:
      reset_and_request_motion(e, 4);
      set_control_flag_bit(e, 2, 1);
      reaction_countdown(p) = 3;
      p->sub_state = kHeroRun;
      return;
    case 1033: p->sub_state = kTakerRunning; return;
    default: return;
  }
}

// Sets where a figure heads after his reaction. While the shoot-out is open, keepers go beside the
// goal and the others to the halfway line on their side. Once it is decided, a side that isn't
// ahead goes to the touch line, and the winners' place depends on the scene family. The target
// facing is worked out last, from the new target.
void shootout_return_target(MatchPlayer* p) {
  const int side = side_of(p);
  if (!shootout_is_decided()) {
    if (is_keeper(p)) {
      p->target_x = -12441.0f;
      p->target_z = p->id == 1 ? -kKeeperLineZ : kKeeperLineZ;
    } else {
      p->target_x = 0.0f;
      p->target_z = side == 0 ? -5004.5f : 5004.5f;
    }
  } else if (team_shootout_goals(side) <= team_shootout_goals(side ^ 1)) {
    // Keeps his own x so that he walks straight across, unless he is more than 8191 from the
    // middle: x = 6000 stays, x = -9000 becomes 0.
    p->target_x = std::fabs(p->x) > 8191.0f ? 0.0f : p->x;
    p->target_z = kTouchLineZ;
  } else {
    switch (shootout_scene_family()) {
      case 147:
        // Figures within 951 of the middle get the inner spots and the rest the outer ones: z =
        // -400 goes to (-13209, -2231), z = -2000 to (-13833, -3255).
        if (p->z < 0.0f && p->z > -951.0f) p->target_x = -13209.0f, p->target_z = -2231.0f;
        else if (p->z <= -951.0f) p->target_x = -13833.0f, p->target_z = -3255.0f;
        else if (p->z > 0.0f && p->z < 951.0f) p->target_x = -13209.0f, p->target_z = 2231.0f;
        else p->target_x = -13833.0f, p->target_z = 3255.0f;
        break;
      case 146:
        p->target_x = kShootoutGoalX;
        p->target_z = p->z < 0.0f ? -kTouchLineZ : kTouchLineZ;
        break;
      default:
        p->target_x = 0.0f;
        p->target_z = side == 0 ? -2909.6667f : 2909.6667f;
        break;
    }
  }
  target_facing(p) = angle_to_point(p->x, p->z, p->target_x, p->target_z);
}

// Counts whatever roles the side holds at this moment, the asking player's own earlier role
// included.
int count_line_role_4(PlayerTableEntry e) {
  const int first = first_id_of_side(e.player->side & 1);
  int n = 0;
  for (int id = first; id < first + kPlayersPerSide; ++id)
    if (get_player(id).control->scene_motion == kRoleAlternative) ++n;
  return n;
}

void assign_line_place(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (is_keeper(p)) return;
  line_x(p) = -match_random_below(1792);
  const std::int32_t k = p->id < 12 ? p->id : p->id - 11;
  // Spaces the line by number, the first team on negative z and the second on positive. Players 3
  // and 14 both have k = 3, so they stand around -1536 and 1536, give or take the random spread.
  const std::int32_t z = 768 + 256 * k + match_random_spread(256);
  line_z(p) = p->id < 12 ? -z : z;
  // Players 6 and 7 are placed from the stored place of player 5, so he must be assigned before
  // them. With him at (-1500, -2048), player 6 gets (-1484, -2144) and player 7 gets (-1480,
  // -2240).
  MatchPlayer& lead = g_match_players.slots[5];
  switch (p->id) {
    case 5:
      e.control->scene_motion = kRoleTrioFirst;
      line_x(p) -= 1024;
      return;
    case 6:
      e.control->scene_motion = kRoleTrioSecond;
      line_x(p) = line_x(&lead) + 16;
      line_z(p) = line_z(&lead) - 96;
      return;
    case 7:
      e.control->scene_motion = kRoleTrioThird;
      line_x(p) = line_x(&lead) + 20;
      line_z(p) = line_z(&lead) - 192;
      return;
    default:
      // Once three of the side hold the alternative role the rest become ordinary; until then it
      // is an even chance.
      if (count_line_role_4(e) > 2) e.control->scene_motion = kRoleOrdinary;
      else e.control->scene_motion = match_random_below(2) ? kRoleAlternative : kRoleOrdinary;
      return;
  }
}

void take_line_place(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  // Figures with index 9 to 11 are hidden and get no place, pose or job, unless one is the taker
  // or the second figure of the restart. Those two also keep their visibility as it is.
  if (line_index(p) >= 9 && !is_featured(p)) {
    set_visible(p, false);
    return;
  }
  if (!is_featured(p)) set_visible(p, true);
  p->speed = 0;
  if (is_keeper(p)) {
    p->x = kKeeperLineX;
    p->z = p->id == 1 ? -kKeeperLineZ : kKeeperLineZ;
    p->facing = p->move_angle = angle_to_point(p->x, p->z, kShootoutGoalX, 0.0f);
    // With the target facing equal to his own, mirror_from_turn leaves the mirror flag alone when
    // the reaction starts. Code 8 with the endless countdown then keeps him looping on the spot.
    target_facing(p) = p->facing;
    code_of(e) = 8;
    reaction_countdown(p) = kCountdownEndless;
    start_reaction_substate(e);
  } else {
    p->x = static_cast<float>(line_x(p));
    p->z = static_cast<float>(line_z(p));
    p->facing = p->move_angle = kFacingGoal;
    set_mirror(p, 0);
    p->sub_state = pose_substate(p, e.control->scene_motion);
  }
  set_lod_for_scene(p);
  p->job = kJobScripted;
}

// Compares squared distances, which give the same order without a root. Returns 0 when nobody
// qualifies; of two equally near, the lower id wins. Figures standing exactly on x = kGoalLineX
// are passed over.
std::uint8_t nearest_line_team_mate(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const int first = first_id_of_side(p->side & 1);
  std::uint8_t best = 0;
  float best_d = 0.0f;
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    MatchPlayer* q = &g_match_players.slots[id];
    if (q->id == p->id || is_keeper(q) || !active(q) || q->x == kGoalLineX) continue;
    const float d = dist_sq(p, q->x, q->z);
    if (best && d >= best_d) continue;
    best = q->id;
    best_d = d;
  }
  return best;
}

// The sub-states come in threes of pose, stand and run: 8, 11 and 14 start the linked trio, 17 the
// ordinary figures and 20 the alternative ones. Standing figures break into their run only in the
// opening family and once the decided step is reached. The first runner to come near the hero ends
// the scene. False means the sub-state belongs to no line figure.
bool shootout_line_step(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const bool family_opening = shootout_scene_family() == kShootoutFamilyOpening;
  const bool decided_step = step() == kStepDecided;
  switch (p->sub_state) {
    case 8:
    case 11:
    case 14: {
      static constexpr std::uint16_t kGroups[3] = {142, 143, 144};
      p->speed = 0;
      // The start sub-states lie three apart, so 8, 11 and 14 give index 0, 1 and 2, that is
      // groups 142, 143 and 144. The run motions below are picked the same way from 9, 12 and 15.
      if (MotionPlayer* mp = mp_of(p)) set_motion(mp, pick_motion_variant(kGroups[(p->sub_state - 8) / 3]), 0);
      p->sub_state = static_cast<std::uint16_t>(p->sub_state + 1);
      return true;
    }
    case 9:
    case 12:
    case 15: {
      player_motion_update(p);
      p->facing = p->move_angle = kFacingGoal;
      if (family_opening && decided_step && frame_of(p) >= 22.0f) {
        static constexpr std::uint16_t kRuns[3] = {1443, 1445, 1447};
        if (MotionPlayer* mp = mp_of(p)) set_motion(mp, kRuns[(p->sub_state - 9) / 3], 0);
        p->sub_state = static_cast<std::uint16_t>(p->sub_state + 1);
      }
      return true;
    }
    case 10:
    case 13: {
      player_motion_update(p);
      const bool first = p->sub_state == kTrioFirstRuns;
      const float loop_end = first ? 88.0f : 116.0f;
      // Loops the running part of the motion until the hero is reached: frames 60 to 88 for the
      // first of the trio, 78 to 116 for the second.
      if (MotionPlayer* mp = mp_of(p); mp && mp->frame >= loop_end) mp->frame = first ? 60.0f : 78.0f;
      face_hero(p);
      if (near_hero(p)) scene_over();
      return true;
    }
    case 16: {
      player_motion_update(p);
      face_hero(p);
      if (motion_of(p) == 1034) {
        if (MotionPlayer* mp = mp_of(p); mp && mp->frame >= 40.0f) mp->frame = 0.0f;
        if (near_hero(p)) scene_over();
      } else if (finished(p)) {
        if (MotionPlayer* mp = mp_of(p)) set_motion_at_ratio(mp, 1034, 9500);
      }
      return true;
    }
    case 17:
    case 20: {
      if (MotionPlayer* mp = mp_of(p)) set_motion(mp, pick_motion_variant(p->sub_state == kOrdinaryPose ? 400 : 369), 0);
      // A random wait of 0 to 49 frames keeps the line from setting off as one. It starts to count
      // down only when the shoot-out is decided, as the standing sub-states return before that.
      reaction_countdown(p) = static_cast<std::uint8_t>(match_random_below(50));
      p->sub_state = static_cast<std::uint16_t>(p->sub_state + 1);
      return true;
    }
    case 18:
    case 21: {
      player_motion_update(p);
      p->facing = p->move_angle = kFacingGoal;
      if (!(family_opening && decided_step)) return true;
      const bool first = p->sub_state == kOrdinaryStands;
      if (first) face_hero(p);
      if (reaction_countdown(p) == 0) {
        if (MotionPlayer* mp = mp_of(p)) start_motion_with_prev(mp, first ? 1449 : 1451, 0, 8);
        p->sub_state = first ? kOrdinaryRuns : kAlternativeRuns;
      } else {
        reaction_countdown(p) -= 1;
      }
      return true;
    }
    case 19:
      player_motion_update(p);
      face_hero(p);
      if (MotionPlayer* mp = mp_of(p); mp && finished(p)) mp->frame = 44.0f;
      if (near_hero(p)) scene_over();
      return true;
    case 22: {
      face_hero(p);
      if (motion_of(p) == 1451) {
        player_motion_update(p);
        if (!finished(p)) return true;
        p->speed = 5120;
        const std::int32_t spread = match_random_spread(5);
        if (MotionPlayer* mp = mp_of(p)) {
          set_motion(mp, 704, 28);
          set_motion_speed(mp, 100 + spread);
        }
        gait_mode(p) = 0;
        return true;
      }
      walk_to_point_turn(p, p->facing, 704);
      if (MotionPlayer* mp = mp_of(p)) wrap_motion_end(mp);
      // Written again after the walk step, so he holds this pace whatever the step made of his
      // speed.
      p->speed = 5120;
      if (near_hero(p)) scene_over();
      return true;
    }
    default: return false;
  }
}

// Sends a figure on when his reaction is over. Figures of the leading side go back to their line
// pose, and its keeper is switched off and hidden. Everyone else, at a level score too, gets a
// return target and a new reaction.
void end_reaction(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (!is_featured(p)) set_visible(p, line_index(p) < 9);
  if (side_won(p)) {
    if (is_keeper(p)) {
      if (MotionPlayer* mp = mp_of(p)) mp->active = 0;
      set_visible(p, false);
    } else {
      set_mirror(p, 0);
      p->sub_state = pose_substate(p, e.control->scene_motion);
    }
  } else {
    if (is_keeper(p)) {
      p->x = kKeeperLineX;
      p->z = p->id == 1 ? -kKeeperLineZ : kKeeperLineZ;
      p->facing = p->move_angle = angle_to_point(p->x, p->z, kShootoutGoalX, 0.0f);
    }
    shootout_return_target(p);
    std::uint8_t code;
    if (e.control->scene_motion == kRoleAlternative) {
      code = 2;
    } else {
      static constexpr std::uint8_t kCodes[6] = {8, 1, 17, 9, 10, 6};
      code = kCodes[match_random_below(6)];
    }
    code_of(e) = code;
    // These codes get 0 to 3 extra rounds of their loop; codes 9 and 10 keep the countdown they
    // already had.
    if (code == 8 || code == 1 || code == 17 || code == 2 || code == 6)
      reaction_countdown(p) = static_cast<std::uint8_t>(match_random_below(4));
    start_reaction_substate(e);
  }
  set_lod_for_scene(p);
}

namespace {
// A companion's place and turn relative to the hero, with separate offsets for a mirrored hero.
// `later` is the motion he changes to, 0 for none. `lead` is half the hero frame of that change:
// 66 here belongs to 132 in kSwitches, so the two tables must be changed together.
struct Companion {
  std::uint16_t motion, later;
  float dx, dx_mirrored, dz, dz_mirrored, turn;
  int lead;
};
constexpr Companion kCompanions[3][4] = {
    {{1444, 0, -0.602f, -1.102f, 37.117f, 37.117f, 180, 0},
     {1445, 0, 1.193f, 0.993f, 44.335f, 44.335f, 180, 0},
     {1446, 0, -7.196f, -7.496f, 46.954f, 46.954f, 170, 0},
     {1447, 0, 3.7f, 3.5f, 45.083f, 45.083f, 180, 0}},
    {{1444, 0, -0.59f, -0.69f, -9.509f, -9.509f, 0, 0},
     {1035, 1445, 1.721f, 1.721f, 2.18f, 1.98f, 0, 66},
     {1036, 1446, -0.094f, -0.094f, 6.411f, 6.411f, 0, 98},
     {1035, 1447, -0.177f, -0.177f, 2.598f, 2.598f, 0, 120}},
    {{1159, 1444, -8.945f, -8.645f, 7.276f, 7.776f, 50, 86},
     {1035, 1445, -5.651f, -5.251f, 10.332f, 10.532f, 60, 112},
     {1036, 1446, -6.613f, -6.213f, 9.537f, 10.037f, 60, 138},
     {1035, 1447, -6.61f, -6.11f, 11.8f, 12.3f, 60, 158}},
};
constexpr std::uint16_t kHeroGroupMotion = 1443;
}  // namespace

// Gathers up to four team mates round the hero, each with a motion, mirror flag and offset from
// the table row of the scene family. In the opening family only the hero himself is staged.
void start_closing_group(PlayerTableEntry hero_entry) {
  MatchPlayer* h = hero_entry.player;
  const int family = shootout_scene_family();
  closing_started() = 1;
  const bool grouped = family != kShootoutFamilyOpening;
  if (grouped) {
    // The facing read as signed splits the circle in two: 0xC000 is negative and sets the mirror,
    // 0x4000 clears it. This has to happen before the flag is read for the companions, who copy
    // it.
    if (family == 147) set_mirror(h, static_cast<std::int16_t>(h->facing) < 0 ? 1 : 0);
    blend_to(h, kHeroGroupMotion);
    // Makes him the one hero() finds, whose frame the companions follow in closing_group_step.
    g_match_flow.restart_taker = h->id;
  }
  collision_class(h) = kCollisionStaged;
  h->sub_state = kClosingGroup;
  if (!grouped) return;
  const MotionPlayer* hmp = mp_of(h);
  const int mirrored = hmp ? hmp->mirror : 0;
  const int first = first_id_of_side(h->side & 1);
  int placed = 0;
  for (int id = first; id < first + kPlayersPerSide; ++id) {
    MatchPlayer* q = &g_match_players.slots[id];
    if (q == h || is_keeper(q) || !active(q)) continue;
    // Places are given in id order; active team mates beyond the fourth are switched off and
    // hidden, so they can't stand in the group.
    if (placed >= 4) {
      if (MotionPlayer* mp = mp_of(q)) mp->active = 0;
      set_visible(q, false);
      continue;
    }
    const Companion& c = kCompanions[family - 145][placed++];
    const PlayerTableEntry qe = get_player(q->id);
    if (MotionPlayer* mp = mp_of(q)) {
      set_motion(mp, c.motion, 0);
      mp->mirror = static_cast<std::uint8_t>(mirrored);
    }
    collision_class(q) = kCollisionStaged;
    set_visible(h, true);
    set_model_detail_level(q->id, 0, 0);
    place_relative_to_player(qe, h, mirrored ? c.dx_mirrored : c.dx, mirrored ? c.dz_mirrored : c.dz, c.turn, 0);
    if (c.later != 0) {
      // The word that held his line role now holds the motion he will change to, so the role is
      // gone from here on.
      qe.control->scene_motion = c.later;
      q->speed = 4352;
      const MotionPlayer* mp = mp_of(q);
      const float rate = mp && mp->rate > 0.0f ? mp->rate : 1.0f;
      // Shifts him along his move angle by the distance he covers before the change. A lead of 66
      // at rate 1 is 132 frames; speed 4352 at 60 frames a second is 17 a frame, so he is moved
      // 2244.
      const float frames = 2.0f * static_cast<float>(c.lead) / rate;
      const float per_frame = static_cast<float>(q->speed) / (static_cast<float>(fps()) * 256.0f / 60.0f);
      q->x += static_cast<float>(dir_step_x(q->move_angle, static_cast<std::int32_t>(per_frame * frames)));
      q->z += static_cast<float>(dir_step_z(q->move_angle, static_cast<std::int32_t>(per_frame * frames)));
    }
    q->action_state = kActSceneWait;
    q->sub_state = kClosingGroup;
  }
}

void closing_group_step(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  player_motion_update(p);
  const int family = shootout_scene_family();
  if (family == kShootoutFamilyOpening) return;
  const MatchPlayer* h = hero();
  const float hero_frame = h ? frame_of(const_cast<MatchPlayer*>(h)) : 0.0f;
  const std::uint16_t m = motion_of(p);
  // The hero is known by his motion, and he alone ends the scene: at frame 540 in family 145, at
  // 660 in the other two.
  if (m == kHeroGroupMotion) {
    if (frame_of(p) >= (family == 145 ? 540.0f : 660.0f)) scene_over();
    return;
  }
  struct Switch {
    std::uint16_t from, to;
    float at[2];  // hero's frame in families 146 and 147
  };
  // A negative frame means no such change in that family. Motion 1035 has two rows, so the motion
  // stored in scene_motion decides between 1445 and 1447. Family 145 stores 0 there, so none of
  // its figures match a row.
  static constexpr Switch kSwitches[] = {
      {1159, 1444, {-1.0f, 172.0f}}, {1035, 1445, {132.0f, 224.0f}}, {1036, 1446, {196.0f, 276.0f}}, {1035, 1447, {240.0f, 316.0f}}};
  for (const Switch& s : kSwitches) {
    const float at = s.at[family == 147 ? 1 : 0];
    if (at < 0.0f || m != s.from || e.control->scene_motion != s.to || hero_frame < at) continue;
    blend_to(p, s.to);
    return;
  }
}
