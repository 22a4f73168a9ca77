#include "match/scenes/player_down.h"

#include <algorithm>

#include "graphics/characters/motion_banks.h"
#include "match/actions/contest/contact_states.h"
#include "match/actions/contest/getting_up.h"
#include "match/ai/tactics/match_injuries.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/fouls.h"
#include "match/core/injury_stoppage_records.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_shorthands.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_table.h"
#include "match/motion/scripted_requests.h"
#include "match/scenes/foul_situation.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/scene_functions.h"

using match_shorthands::a16;
using namespace scene_fields;

namespace {

constexpr std::uint16_t kFallBack = 383;
constexpr std::uint16_t kFallForward = 388;
constexpr std::uint16_t kFallSide = 595;
constexpr std::uint16_t kStumble = 596;
constexpr std::uint16_t kUpFacingBall = 670;
constexpr std::uint16_t kLying = 901;

std::uint16_t motion_of(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  return mp ? mp->motion_id : 0;
}
float frame_of(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  return mp ? mp->frame : 0.0f;
}
void enter(MatchPlayer* p, std::uint8_t state, std::uint16_t sub) {
  p->action_state = state;
  p->sub_state = sub;
}

// Still at the start of the fall: lying, or before the frame the fall
// motion reaches the ground.
bool early_in_fall(const MatchPlayer* p) {
  const float f = frame_of(p);
  switch (motion_of(p)) {
    case kUpFacingBall:
    case kLying: return true;
    case kFallForward: return f < 22.0f;
    case kFallSide: return f < 14.0f;
    case kStumble: return f < 30.0f;
    default: return false;
  }
}

// Whether the fall motion has played out far enough to go on.
bool fall_played_out(const MatchPlayer* p) {
  const float f = frame_of(p);
  switch (motion_of(p)) {
    case kFallForward: return f >= 24.0f;
    case kFallSide: return f >= 10.0f && f <= 16.0f;
    case kStumble: return f >= 28.0f && f <= 32.0f;
    default: return true;
  }
}

// Back into play by the motion he went down with.
void get_up(MatchPlayer* p) {
  switch (motion_of(p)) {
    case kFallBack:
      enter(p, 16, 99);
      break;
    case kFallForward:
    case kFallSide:
      enter(p, 17, 35);
      chain_fall_recovery(p);
      break;
    case kStumble:
      enter(p, 20, 32);
      break;
    case kUpFacingBall:
    case kLying:
      // The getting up is state 17's: its sub-states (the slow get-up is
      // its 5) mean something else in this state, treatment among them.
      enter(p, kActDown, kSubEntry);
      start_getting_up(p);
      break;
    default:
      enter(p, 17, 0);
      break;
  }
}

// --- The reactions from the ground ---

// Reaction codes of the state and the motions they play, with the sub-state
// that plays each: 9 the appeals and turns, 11 the lying-injured motions, 13
// the turns away on the feet.
struct DownCode {
  std::uint8_t code;
  std::uint16_t motion;
  std::uint8_t sub;
};
constexpr std::uint8_t kPlayAppeal = 9, kPlayLying = 11, kPlayTurn = 13;
constexpr DownCode kDownCodes[] = {
    {20, 1037, kPlayAppeal}, {42, 1142, kPlayAppeal}, {43, 1145, kPlayAppeal}, {44, 1146, kPlayAppeal},
    {45, 1147, kPlayAppeal}, {46, 1193, kPlayAppeal}, {47, 1173, kPlayAppeal}, {65, 1102, kPlayAppeal},
    {69, 1105, kPlayAppeal}, {70, 676, kPlayAppeal},  {71, 677, kPlayAppeal},  {60, 1065, kPlayLying},
    {61, 1066, kPlayLying},  {62, 1100, kPlayLying},  {66, 1100, kPlayLying},  {67, 1100, kPlayLying},
    {63, 1101, kPlayLying},  {64, 1103, kPlayLying},  {68, 1162, kPlayLying},  {50, 1120, kPlayTurn},
    {51, 1121, kPlayTurn},
};
constexpr std::uint8_t kCodeShove = 20, kCodeAppealTurn = 42, kCodeAppeal = 43, kCodeTurnAwayA = 44;
constexpr std::uint8_t kCodePenaltyPlea = 46, kCodeConfront = 47, kCodeShrug = 65;
constexpr std::uint8_t kCodeWave = 69, kCodeKneel = 70, kCodeSit = 71;
constexpr std::uint8_t kCodeHeld = 60, kCodeHeldStill = 61, kCodeLieBack = 68;
constexpr std::uint8_t kCodeWalkOff = 50, kCodeWalkOffFast = 51;
// The offender's plea of a penalty, and his shove that sends the victim's
// reply.
constexpr std::uint8_t kOffenderPleaCode = 39;
constexpr std::uint16_t kOffenderShove = 1038;
constexpr std::uint16_t kShoveReply = 1037, kConfronting = 1173;
constexpr std::uint16_t kStandStill = 1161, kStanding = 447, kSceneWalk = 1166, kSlowWalk = 908;
constexpr std::uint8_t kConfrontFlag = 1u << 4;
constexpr std::uint8_t kSpeedStill = 0;
constexpr int kBlend = 8;
constexpr std::int32_t kSpeedStep = 512;
constexpr std::uint32_t kFacingAwayGap = 0x6000, kFacingGap = 0x2000, kQuarter = 0x4000;
constexpr std::uint32_t kHalfTurn = 0x8000;
constexpr float kBallFar = 2560.0f;
constexpr float kWalkAhead = 2048.0f;
constexpr float kWalkOffPath = 2560.0f;
constexpr float kCrossingMargin = 384.0f;
constexpr float kEdgeMargin = 1280.0f;
constexpr float kEdgeX = kGoalLineX - kEdgeMargin, kEdgeZ = kTouchLineZ - kEdgeMargin;
constexpr std::uint8_t kBallHeld = 4;
constexpr std::uint8_t kRoleSweeper = 1;
constexpr float kPlayRateBoost = 1.5f;

PlayerControl& control(MatchPlayer* p) { return *player_entry(p).control; }
MatchPlayer& referee() { return g_match_players.slots[0]; }
std::uint16_t toward(const MatchPlayer* p, float x, float z) { return angle_to_point(p->x, p->z, x, z); }
std::uint16_t toward(const MatchPlayer* p, const MatchPlayer& o) { return toward(p, o.x, o.z); }
bool in_own_half(const MatchPlayer* p) { return (p->side & 1) == 0 ? p->x < 0.0f : p->x >= 0.0f; }
bool lying(const MatchPlayer* p) { return motion_of(p) == kUpFacingBall || motion_of(p) == kLying; }
bool play_going_on() {
  const std::uint8_t s = get_game_state(1);
  return (s >= kSituationOpenPlay && s <= kSituationCorner) || s == kSituationGoalKick;
}
MatchPlayer* offender() {
  const std::uint8_t id = foul_offender();
  return is_player_id(id) ? &g_match_players.slots[player_slot(id)] : nullptr;
}

const DownCode* down_code(std::uint8_t code) {
  for (const DownCode& d : kDownCodes)
    if (d.code == code) return &d;
  return nullptr;
}

// The code's sub-state that plays it; a code without a motion keeps the
// sub-state.
void set_code(MatchPlayer* p, std::uint8_t code) {
  control(p).reaction_code = code;
  if (const DownCode* d = down_code(code)) p->sub_state = d->sub;
}

// Sub-states 9, 11 and 13: the mirror toward the target facing and the
// code's motion blended in; then on to 10, 12 or 14.
void play_code(MatchPlayer* p) {
  const std::uint8_t code = control(p).reaction_code;
  MotionPlayer* mp = motion_player_of(*p);
  if (const DownCode* d = down_code(code); d && mp) {
    if (p->facing != target_facing(p)) mirror_toward_target_facing(p);
    std::uint16_t motion = d->motion;
    const bool near = facing_near_target(player_entry(p));
    if (code == kCodeWalkOff && near) motion = 1118;
    if (code == kCodeWalkOffFast && near) motion = 1119;
    int frame = 0;
    if (code == kCodeHeld) frame = motion_of(p) == kFallForward ? 8 : std::max(0, static_cast<int>(mp->frame) - 10);
    start_motion_blend(mp, motion, static_cast<std::uint16_t>(frame), kBlend);
    // Played once: no loop count is carried over from another state.
    reaction_countdown(p) = 0;
    if (code == kCodeHeld || code == kCodeHeldStill) mp->rate = 0.0f;
    if (code == kCodeWave || code == kCodeKneel || code == kCodeSit) p->speed = kSpeedStill;
  }
  p->sub_state = static_cast<std::uint16_t>(p->sub_state + 1);
}

// The reaction's motion is over; a motion the loaded banks have not got
// counts as over at once.
bool reaction_over(const MotionPlayer* mp) { return motion_finished(mp) || motion_record(mp->motion_id) == nullptr; }

void clamped_motion(MatchPlayer* p) {
  const std::int32_t before = p->speed;
  player_motion_update(p);
  p->speed = std::clamp(p->speed, before - kSpeedStep, before + kSpeedStep);
}

// The way he walks off from the incident: toward his restart place, turned
// clear of the offender and the referee when the path would cross between
// them, and kept on the pitch near its edges.
std::uint16_t walk_off_direction_of(MatchPlayer* p) {
  PlayerTableEntry e = player_entry(p);
  set_foul_restart_place(e);
  std::uint32_t d = toward(p, p->target_x, p->target_z);
  if (const MatchPlayer* o = offender()) {
    const MatchPlayer& r = referee();
    const float px = p->x, pz = p->z;
    const float qx = px + static_cast<float>(dir_step_x(d, static_cast<std::int32_t>(kWalkOffPath)));
    const float qz = pz + static_cast<float>(dir_step_z(d, static_cast<std::int32_t>(kWalkOffPath)));
    const float ax = qx - px, az = qz - pz, bx = r.x - o->x, bz = r.z - o->z;
    const float den = ax * bz - az * bx;
    if (den != 0.0f) {
      const float t = ((o->x - px) * bz - (o->z - pz) * bx) / den;
      const float cx = px + t * ax, cz = pz + t * az;
      const bool inside = cx >= std::min(o->x, r.x) - kCrossingMargin && cx <= std::max(o->x, r.x) + kCrossingMargin &&
                          cz >= std::min(o->z, r.z) - kCrossingMargin && cz <= std::max(o->z, r.z) + kCrossingMargin;
      if (inside) {
        const std::uint32_t a = toward(p, *o), b = toward(p, r);
        const std::uint32_t lo = std::min(a, b), hi = std::max(a, b);
        d = (d > lo && d < hi) ? a16(hi + kQuarter) : a16(lo - kQuarter);
      }
    }
  }
  const bool px_edge = p->x > kEdgeX, nx_edge = p->x < -kEdgeX, pz_edge = p->z > kEdgeZ, nz_edge = p->z < -kEdgeZ;
  if (px_edge && pz_edge) return d >= 0x4000 && d < 0x8000 ? static_cast<std::uint16_t>(d) : 0x6000;
  if (px_edge && nz_edge) return d >= 0x8000 && d < 0xc000 ? static_cast<std::uint16_t>(d) : 0xa000;
  if (nx_edge && pz_edge) return d < 0x4000 ? static_cast<std::uint16_t>(d) : 0x2000;
  if (nx_edge && nz_edge) return d > 0xc000 ? static_cast<std::uint16_t>(d) : 0xe000;
  if (px_edge && (d < 0x4000 || d >= 0xc000)) d = 0x8000;
  if (nx_edge && d >= 0x4000 && d < 0xc000) d = 0;
  if (pz_edge && d >= 0x8000) d = 0x4000;
  if (nz_edge && d < 0x8000) d = 0xc000;
  return static_cast<std::uint16_t>(d);
}

// After a reaction: back into play when play goes on; else, standing, a
// turn away (or a shrug), or, walking, a walk on ahead.
void next_reaction(MatchPlayer* p) {
  if (play_going_on()) {
    enter(p, kActStand, kSubEntry);
    return;
  }
  const std::uint16_t m = motion_of(p);
  if (m == kStandStill || m == kStanding) {
    const std::uint8_t code = angle_distance(p->facing, target_facing(p)) <= kFacingGap || match_random_below(2) == 0
                                  ? kCodeWalkOff
                                  : kCodeShrug;
    set_code(p, code);
  } else if (m == kSlowWalk || m == kSceneWalk) {
    target_facing(p) = p->facing;
    p->target_x = p->x + static_cast<float>(dir_step_x(p->facing, static_cast<std::int32_t>(kWalkAhead)));
    p->target_z = p->z + static_cast<float>(dir_step_z(p->facing, static_cast<std::int32_t>(kWalkAhead)));
    reset_and_request_motion(player_entry(p), 1);
    p->sub_state = sub_code(PlayerDownStep::kWalkAway);
  }
}

// Sub-state 10: the appeal or turn plays out.
void appeal_plays(MatchPlayer* p) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return;
  const std::uint16_t m = mp->motion_id;
  if (m == kConfronting) {
    const MatchPlayer* o = offender();
    const float dx = o ? o->x - p->x : 0.0f, dz = o ? o->z - p->z : 0.0f;
    const bool far = dx * dx + dz * dz > 256.0f * 256.0f;
    if (far && mp->frame < 138.0f && mp->frame >= 136.0f) mp->frame = 68.0f;
    else if (!far && mp->frame >= 68.0f && mp->frame < 136.0f) mp->frame = 136.0f;
    clamped_motion(p);
    if (reaction_over(mp)) {
      settle_scene_motion(player_entry(p));
      target_facing(p) = walk_off_direction_of(p);
      next_reaction(p);
    }
    return;
  }
  if (m != kShoveReply) {
    loop_motion_by_countdown(p, false);
    if (get_game_state(1) == kSituationOpenPlay) mp->rate = g_motion_table.base_rate * kPlayRateBoost;
  }
  clamped_motion(p);
  if (!reaction_over(mp)) return;
  settle_scene_motion(player_entry(p));
  if (m != kShoveReply) target_facing(p) = walk_off_direction_of(p);
  next_reaction(p);
}

// Sub-state 14: the turn away on the feet, then its stop toward the free
// kick's walk.
void turn_plays(MatchPlayer* p) {
  clamped_motion(p);
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp || !reaction_over(mp)) return;
  target_facing(p) = foul_walk_direction(player_entry(p));
  const bool near = facing_near_target(player_entry(p));
  std::uint16_t next = 0;
  switch (mp->motion_id) {
    case 1039: next = near ? 1041 : 1040; break;
    case 1048: next = near ? 1130 : 1131; break;
    case 1070: next = near ? 1073 : 1072; break;
    default: break;
  }
  if (next) start_motion_blend(mp, next, 0, kBlend);
  p->sub_state = sub_code(PlayerDownStep::kTurnStops);
}

// The referee check from the ground: facing him, an appeal; facing away, a
// turn to him and an appeal; in between, a turn away.
void turn_away(MatchPlayer* p) {
  target_facing(p) = a16(p->facing - kHalfTurn);
  p->move_angle = p->facing;
  set_code(p, match_random_below(2) == 0 ? kCodeTurnAwayA : kCodeTurnAwayA + 1);
}
void referee_check(MatchPlayer* p) {
  const std::uint32_t g = angle_distance(p->facing, toward(p, referee()));
  if (g > kFacingAwayGap) {
    target_facing(p) = toward(p, referee());
    set_code(p, kCodeAppealTurn);
  } else if (g <= kFacingGap) {
    set_code(p, kCodeAppeal);
  } else {
    turn_away(p);
  }
}

// A player who is not hurt, down while play is stopped for a foul: a plea,
// the referee check, a gesture or a turn away.
void react_unhurt(MatchPlayer* p) {
  if (foul_gives_penalty() && lying(p)) {
    const MatchPlayer* o = offender();
    if (o && player_entry(const_cast<MatchPlayer*>(o)).control->reaction_code == kOffenderPleaCode) {
      set_code(p, kCodeConfront);
    } else if (match_random_below(10) <= 7) {
      target_facing(p) = toward(p, 0.0f, p->z);
      set_code(p, kCodePenaltyPlea);
    } else {
      referee_check(p);
    }
    return;
  }
  const MatchPlayer* o = offender();
  if ((g_stoppage_scene.flags & kConfrontFlag) && lying(p) && o && motion_of(o) == kOffenderShove) {
    target_facing(p) = toward(p, *o);
    set_code(p, kCodeShove);
    return;
  }
  const std::uint16_t card = g_stoppage_scene.card_level;
  if ((card == 3 && match_random_below(100) < 61) || (card == 4 && match_random_below(100) <= 80)) {
    referee_check(p);
    return;
  }
  switch (match_random_below(5)) {
    case 0: set_code(p, kCodeSit); break;
    case 1: set_code(p, kCodeKneel); break;
    case 2: set_code(p, kCodeWave); break;
    case 3: referee_check(p); break;
    default: turn_away(p); break;
  }
}

bool fall_motion(std::uint16_t m) { return m == kFallBack || m == kFallForward || m == kFallSide || m == kStumble; }

// The lying grade of a hurt player from his injury record's grade row.
std::uint8_t injury_grade_of(const SquadPlayer& q) {
  switch (q.injury_grade) {
    case 2: return 2;
    case 3: return 3;
    case 4: return q.injury_level == 5 ? 4 : 3;
    case 5: return 5;
    default: return q.injury_grade > 5 ? static_cast<std::uint8_t>(q.injury_grade) : 1;
  }
}

// Sub-state 2, once the fall has played out: a hurt player lies injured
// by his grade; one who is not gets up in play, or reacts while play is
// stopped.
void react_by_grade(MatchPlayer* p) {
  const std::uint16_t m = motion_of(p);
  const SquadPlayer& q = g_team_data.squads[p->team & 1][p->squad_slot % kSquadSize];
  std::uint8_t grade = 0;
  if (injury_marked(*p)) grade = injury_class(q, true) >= 1 ? injury_grade_of(q) : 1;
  if (fall_motion(m)) grade = grade != 0 ? 7 : 6;
  g_stoppage_scene.injury_grade = grade;
  // Hurt in play: the injury notice goes up.
  if (grade != 0 && grade != 6 && get_game_state(1) == kSituationOpenPlay) {
    match_output().hud_event_banner(kBannerInjury);
    match_output().hud_event_banner_post();
  }
  switch (grade) {
    case 0:
      if (get_game_state(1) == kSituationOpenPlay) get_up(p);
      else react_unhurt(p);
      return;
    case 6: get_up(p); return;
    case 7: set_code(p, m == kFallBack ? kCodeLieBack : (m == kFallForward || m == kFallSide ? kCodeHeld : kCodeHeldStill)); return;
    default: {
      static constexpr std::uint8_t kGradeCodes[6] = {62, 62, 67, 66, 63, 64};
      set_code(p, kGradeCodes[grade < 6 ? grade : 1]);
      return;
    }
  }
}

// --- Lying injured (sub-state 12) ---

constexpr std::uint16_t kHeldFall = 1065, kHeldStill = 1066, kLieBack = 1162;
constexpr std::uint16_t kClutchLeg = 1100, kClutchHead = 1101, kClutchSide = 1103;
constexpr std::uint16_t kClutchLegOn = 1149, kClutchLegLoop = 1150, kClutchSideOn = 1153, kClutchSideLoop = 1154;
constexpr std::uint16_t kClutchHeadOn = 1155, kClutchHeadLoop = 1156;
constexpr std::uint8_t kCodeClutchLeg = 62, kCodeClutchHead = 63, kCodeClutchSide = 64, kCodeClutchKnee = 66,
                       kCodeClutchAnkle = 67;

// Play has stopped far enough for a lying player to go on to the motions
// of the stoppage: the foul scene, the injury scene, the players-down
// stoppage or the player-down scene under way.
bool play_stopped_far() {
  const std::uint8_t s = get_game_state(1), step = get_game_state(2);
  return (s == kSituationFoul && step >= 3) || (s == kSituationInjury && step >= 2) ||
         (s == kSituationPlayersDown && step >= 2) || (s == kSituationPlayerDownScene && step >= 3);
}
bool foul_scene_under_way() { return get_game_state(1) == kSituationFoul && get_game_state(2) >= 3; }
bool injury_scene_under_way() { return get_game_state(1) == kSituationInjury && get_game_state(2) >= 2; }

// The injury scene's motion for a player lying on the leg (or the head
// side) by the bank of its scene (motion bank slot 5); 0 for another bank.
std::uint16_t injury_scene_motion(bool head_side) {
  switch (find_motion_key(motion_bank_file(5))) {
    case 74: return head_side ? 1445 : 1446;
    case 75: return head_side ? 1442 : 1443;
    case 80: return head_side ? 1455 : 1456;
    case 81: return head_side ? 1434 : 1435;
    default: return 0;
  }
}

// The follow-up of the lying motion (its record's); a motion the loaded
// banks have not got, or one without a follow-up, goes on to `loop`
// instead of to no motion at all.
void follow_up_or(MotionPlayer* mp, std::uint16_t loop) {
  const MotionRecord* r = motion_record(mp->motion_id);
  if (r && record_follow_motion(r)) set_motion_at_ratio_prev(mp, record_follow_motion(r), record_follow_position(r));
  else set_motion(mp, loop, 0);
}

void start_lying(MotionPlayer* mp, std::uint16_t motion, bool blended) {
  if (blended) start_motion_blend(mp, motion, 0, kBlend);
  else set_motion(mp, motion, 0);
}

// A held fall (1065, 1066) or the lie on the back (1162) once over, or once
// play has stopped far enough: the lying motion and code of his injury.
void settle_held_fall(MatchPlayer* p, MotionPlayer* mp) {
  const bool over = reaction_over(mp);
  if (!over && !play_stopped_far()) return;
  const SquadPlayer& q = g_team_data.squads[p->team & 1][p->squad_slot % kSquadSize];
  std::uint8_t grade = 1, code = kCodeClutchLeg;
  switch (q.injury_grade) {
    case 2: grade = 2, code = kCodeClutchAnkle; break;
    case 3: grade = 3, code = kCodeClutchKnee; break;
    case 4:
      if (q.injury_level == 5) grade = 4, code = kCodeClutchHead;
      else grade = 3, code = kCodeClutchKnee;
      break;
    case 5: grade = 5, code = kCodeClutchSide; break;
    default: break;
  }
  g_stoppage_scene.injury_grade = grade;
  control(p).reaction_code = code;
  if (code == kCodeClutchHead) start_lying(mp, kClutchHeadLoop, over);
  else if (code == kCodeClutchSide) start_lying(mp, kClutchSideLoop, over);
  else if (over) follow_up_or(mp, kClutchLegLoop);
  else set_motion(mp, kClutchLegLoop, 0);
}

// One frame of lying injured: each lying motion leads on to the next as it
// ends or as the stoppage goes on, and to the injury scene's own motion
// once that scene stands.
void lie_injured(MatchPlayer* p) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return;
  const bool over = reaction_over(mp);
  const auto to_scene = [&](bool head_side) {
    if (!injury_scene_under_way()) return false;
    if (const std::uint16_t m = injury_scene_motion(head_side)) set_motion(mp, m, 0);
    return true;
  };
  switch (mp->motion_id) {
    case kHeldFall:
    case kHeldStill:
      // Stepped by hand: the motion holds between the steps.
      mp->rate = g_motion_table.base_rate;
      advance_motion(mp);
      mp->rate = 0.0f;
      settle_held_fall(p, mp);
      return;
    case kLieBack:
      settle_held_fall(p, mp);
      return;
    case kClutchLeg:
      if (to_scene(false)) return;
      if (foul_scene_under_way()) set_motion(mp, kClutchLegLoop, 0);
      else if (over) set_motion(mp, kClutchLegOn, 0);
      return;
    case kClutchHead:
      if (to_scene(true)) return;
      if (foul_scene_under_way()) set_motion(mp, kClutchHeadLoop, 0);
      else if (over) set_motion(mp, kClutchHeadOn, 0);
      return;
    case kClutchSide:
      if (play_stopped_far()) set_motion(mp, kClutchSideLoop, 0);
      else if (over) set_motion(mp, kClutchSideOn, 0);
      return;
    case kClutchLegOn:
      if (to_scene(false)) return;
      if (over || foul_scene_under_way()) follow_up_or(mp, kClutchLegLoop);
      return;
    case kClutchLegLoop:
      to_scene(false);
      return;
    case kClutchSideOn:
      if (over || play_stopped_far()) follow_up_or(mp, kClutchSideLoop);
      return;
    case kClutchHeadOn:
      if (to_scene(true)) return;
      if (over || foul_scene_under_way()) follow_up_or(mp, kClutchHeadLoop);
      return;
    case kClutchHeadLoop:
      to_scene(true);
      return;
    default:  // 1154 and any other motion: held as it is
      return;
  }
}

void decide(MatchPlayer* p) {
  const std::uint8_t s = get_game_state(1);
  const bool early = early_in_fall(p);
  // A player whose fall left an injury (or a stay-down) waiting lets the
  // fall play out and stays down.
  if (!foul_under_watch() && s == kSituationOpenPlay && early && injury_marked(*p)) {
    p->sub_state = sub_code(PlayerDownStep::kFallPlaysOut);
  } else if (!foul_under_watch() && s == kSituationOpenPlay && early) {
    // Down in the opponents' half away from the ball, he may appeal to the
    // referee from the ground.
    const float bx = g_ball.m.x - p->x, bz = g_ball.m.z - p->z;
    if (lying(p) && !in_own_half(p) && g_ball.state != kBallHeld && p->role != kRoleSweeper &&
        bx * bx + bz * bz > kBallFar * kBallFar) {
      const std::uint32_t g = angle_distance(p->facing, toward(p, referee()));
      if (g > kFacingAwayGap) {
        target_facing(p) = toward(p, referee());
        p->move_angle = p->facing;
        set_code(p, kCodeAppealTurn);
        return;
      }
      if (g <= kFacingGap) {
        set_code(p, kCodeAppeal);
        return;
      }
    }
    get_up(p);
  } else if (early && (s == kSituationFoul || s == kSituationPlayerDownScene)) {
    p->sub_state = sub_code(PlayerDownStep::kFallPlaysOut);
  } else {
    get_up(p);
  }
}

// The treatment motion loops back to its start at this frame while time is
// left, and so does the ruled-out player's.
constexpr float kTreatmentLoopFrame = 40.0f;
constexpr std::uint8_t kKeptJob = 0;

SquadPlayer& squad_of(const MatchPlayer* p) { return g_team_data.squads[p->team & 1][p->squad_slot % kSquadSize]; }

void loop_treatment_motion(MatchPlayer* p) {
  MotionPlayer* mp = motion_player_of(*p);
  if (mp && mp->frame >= kTreatmentLoopFrame) mp->frame = 0.0f;
}

void forget_returning(const MatchPlayer* p) {
  std::uint8_t& r = g_match_players.state.returning_player;
  if (r == p->id) r = kNoPlayer;
}

// One frame of treatment: a second of play goes by every fps frames; when
// the time is up he is ready or, with an injury still over 20 days, out.
void treat(MatchPlayer* p) {
  // Only a player taken off the sheet for treatment is treated; other code
  // that holds a player down in this sub-state keeps him held.
  if (!squad_of(p).blocked) return;
  InjuryStoppage& s = g_injury_stoppage;
  const int slot = p->id % kMatchPlayerSlots;
  if (s.treatment_seconds[slot] > 0) {
    loop_treatment_motion(p);
    if (get_game_state(1) != kSituationOpenPlay) return;
    if (s.treatment_countdown[slot] > 0) --s.treatment_countdown[slot];
    if (s.treatment_countdown[slot] > 0) return;
    s.treatment_countdown[slot] = g_sim_rate.sim_fps;
    if (--s.treatment_seconds[slot] > 0) return;
  }
  SquadPlayer& q = squad_of(p);
  g_match_players.state.returning_player = p->id;
  if (injury_class(q, true) > 1) {
    q.on_sheet = 0;
    q.blocked = 0;
    p->sub_state = sub_code(PlayerDownStep::kRuledOut);
    request_substitution_if_long_injury(*p);
  } else {
    q.on_sheet = 1;
    q.blocked = 0;
    p->sub_state = sub_code(PlayerDownStep::kReady);
  }
}

void ready_to_play(MatchPlayer* p) {
  // The treatment motion loops: its loop frame counts as its end.
  const MotionPlayer* mp = motion_player_of(*p);
  if (mp && !motion_finished(mp) && mp->frame < kTreatmentLoopFrame) return;
  p->job = kKeptJob;
  forget_returning(p);
  enter(p, kActStand, kSubEntry);
}

}  // namespace

bool player_lying_injured(const MatchPlayer* p) {
  return p->action_state == kActPlayerDown && p->sub_state == sub_code(PlayerDownStep::kLyingInjured);
}

void player_state_70_update(MatchPlayer* p) {
  switch (p->sub_state) {
    case 0:
      decide(p);
      break;
    case 1:
      if (motion_of(p) == kFallBack || fall_played_out(p)) p->sub_state = sub_code(PlayerDownStep::kGetUp);
      else player_motion_update(p);
      break;
    case 2:
      react_by_grade(p);
      break;
    case sub_code(PlayerDownStep::kWalkAway):
      scripted_walk_step(player_entry(p), p->target_x, p->target_z);
      if (play_going_on()) enter(p, kActStand, kSubEntry);
      break;
    case kPlayAppeal:
    case kPlayLying:
    case kPlayTurn:
      play_code(p);
      break;
    case kPlayAppeal + 1:
      appeal_plays(p);
      break;
    case kPlayTurn + 1:
      turn_plays(p);
      break;
    case sub_code(PlayerDownStep::kTurnStops):
      clamped_motion(p);
      if (const MotionPlayer* mp = motion_player_of(*p); mp && reaction_over(mp)) {
        settle_scene_motion(player_entry(p));
        next_reaction(p);
      }
      break;
    case sub_code(PlayerDownStep::kTreatment):
      treat(p);
      break;
    case sub_code(PlayerDownStep::kRuledOut):
      if (squad_of(p).on_sheet || squad_of(p).blocked) break;
      loop_treatment_motion(p);
      forget_returning(p);
      break;
    case sub_code(PlayerDownStep::kReady):
      // Back in play once his motion is over, whether or not a restart's
      // check has taken him for the return at the touch line meanwhile.
      ready_to_play(p);
      break;
    case sub_code(PlayerDownStep::kLyingInjured):
      lie_injured(p);
      break;
    default:  // held by the injury scenes
      break;
  }
}
