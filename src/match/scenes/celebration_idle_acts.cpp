// The idle acts of the players outside the celebration (the conceding side
// and the keepers): the act's motion or motion sequence, picked by the act
// code (PlayerControl::reaction_code) and started by
// celebration_reaction_substate; and the choice of the next act whenever
// one ends (choose_next_act), a keeper's first act (choose_first_act) and
// his turning act after a dive (choose_keeper_turn_act).
//
//   106, 107, 108    walking to a spot, dodging an opponent, standing idle
//   110 .. 114       the pair acts: the partner waits (110), the player walks
//                    over (112, 113), both play their motions (111, 114)
//   115, 116         a one-shot act
//   117, 118, 119    a two-part act (119 the second part; a keeper's ball
//                    pick-up)
//   120 .. 123       a three-part act (122 the last part, 123 the way out)
//   124, 125         a turning act
//   126, 127, 128    a keeper walking to an aim point, to the ball, and
//                    throwing or kicking the ball away
//
// The act's sub-code (21..23 an aim point, 20 the ball) lives in the low
// byte of PlayerControl::scene_motion. Frames are frames of the motions at
// 60 Hz.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/ai/tactics/positioning_jobs.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/offside.h"
#include "match/core/team_data.h"
#include "match/core/match_random.h"
#include "match/core/match_shorthands.h"
#include "match/core/pitch.h"
#include "match/keeper/keeper_fields.h"
#include "match/motion/head_look.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/scenes/celebration.h"
#include "match/scenes/celebration_local.h"
#include "match/scenes/scene_fields.h"

using match_shorthands::a16;
using namespace scene_fields;
using namespace celebration_local;

namespace {

enum : std::uint16_t {
  kIdleWalk = 106,
  kDodge = 107,
  kIdleStand = 108,
  kPairWait = 110,
  kPairPartnerPlays = 111,
  kPairWalk = 112,
  kPairApproach = 113,
  kPairPlays = 114,
  kOneShot = 115,
  kOneShotPlays = 116,
  kTwoPart = 117,
  kTwoPartFirst = 118,
  kSecondPart = 119,
  kThreePart = 120,
  kThreePartFirst = 121,
  kLastPart = 122,
  kLastPartOut = 123,
  kTurning = 124,
  kTurningPlays = 125,
  kKeeperToAim = 126,
  kKeeperToBall = 127,
  kKeeperThrow = 128,
};

constexpr std::uint16_t kStanding = 1161, kStandingEnd = 423, kWalkFollow = 908, kWalkStart = 1166, kWalkEnd = 1168;
constexpr std::uint16_t kStandStill = 1090, kStandingShort = 447, kOutMotion = 1098, kPairWaitMotion = 1185;
constexpr std::uint16_t kPickUpNear = 1174, kPickUpFar = 1175, kDropKick = 1176, kThrowOut = 1177;
// The facing within this of the wanted facing picks a pair's first motion.
constexpr std::uint32_t kVariantReach = 18204;
// The keeper's spot in front of his goal, the post line and the inner goal
// depth of the ball's rest check.
constexpr float kKeeperSpotX = 12185.0f, kGoalBackX = 13935.0f;
constexpr std::uint8_t kActBallPickUp = 20, kActTurnWalk = 54, kActArrive = 53;
// The goal's own play kind after which the keeper does not look for the
// ball, and the own-goal kind.
constexpr std::uint8_t kPlayKindNoBall = 15;

struct OneShot {
  std::uint8_t act;
  std::uint16_t motion;
};
constexpr OneShot kOneShots[] = {
    {2, 1052},  {3, 1053},  {4, 1178},  {7, 1060},  {8, 1061},  {9, 1190},  {10, 1062}, {11, 1123},
    {12, 1063}, {13, 1191}, {14, 1144}, {15, 1069}, {17, 1189}, {18, 1071}, {19, 1186}, {21, 1171},
    {22, 1170}, {23, 1169}, {24, 1080}, {26, 1085}, {27, 1087}, {28, 1194}, {29, 1124}, {30, 1125},
    {35, 1089}, {36, 1093}, {37, 1188}, {38, 1094}, {40, 1202}, {41, 1013}, {42, 1017}, {43, 1020},
    {44, 1021}, {45, 1419}, {46, 1136}, {47, 1029}, {48, 1163}, {49, 1425}, {50, 1424}, {51, 1090},
    {52, 1114}, {53, 1117}, {63, 1099}, {64, 424},
};

// A sequence act: its first motion (0: the pair below is the first), and
// the pair of the next part (the first when the facing is near the wanted
// one).
struct Sequence {
  std::uint8_t act;
  std::uint16_t first;
  std::uint16_t near, far;
};
constexpr Sequence kSequences[] = {
    {1, 1048, 1130, 1131}, {5, 1054, 1058, 1057}, {16, 1070, 1073, 1072}, {20, 0, 1174, 1175},
    {54, 0, 1118, 1120},   {55, 0, 1119, 1121},   {0, 1047, 1050, 1049},  {6, 0, 1056, 1055},
    {25, 1081, 1084, 1083}, {34, 1088, 1092, 1091}, {39, 1095, 1097, 1096},
};

struct Turning {
  std::uint8_t act;
  std::uint16_t motion;
  std::uint8_t divisor;  // 0: no turn
};
constexpr Turning kTurnings[] = {{56, 1075, 70}, {57, 1076, 0}, {58, 1077, 54}, {59, 1078, 38},
                                 {60, 1079, 76}, {61, 1137, 38}, {62, 1143, 10}};

std::uint8_t& act_of(PlayerTableEntry e) { return e.control->reaction_code; }

std::uint16_t one_shot_motion(std::uint8_t act) {
  for (const OneShot& o : kOneShots)
    if (o.act == act) return o.motion;
  return 0;
}
const Sequence* sequence_of(std::uint8_t act) {
  for (const Sequence& s : kSequences)
    if (s.act == act) return &s;
  return nullptr;
}
const Turning* turning_of(std::uint8_t act) {
  for (const Turning& t : kTurnings)
    if (t.act == act) return &t;
  return nullptr;
}

bool facing_near_wanted(MatchPlayer* p) { return angle_distance(p->facing, target_facing(p)) < kVariantReach; }
std::uint16_t pair_motion(MatchPlayer* p, const Sequence& s) { return facing_near_wanted(p) ? s.near : s.far; }

// The mirror follows the side the wanted facing lies on.
void mirror_to_wanted(MatchPlayer* p) {
  MotionPlayer* mp = mp_of(p);
  if (!mp || p->facing == target_facing(p)) return;
  mp->mirror = a16(p->facing - target_facing(p)) <= 0x8000 ? 1 : 0;
}

// Loops the act while its repeat counter is set (255: endless); true when
// the frame looped.
bool loop_while_counted(MatchPlayer* p) {
  MotionPlayer* mp = mp_of(p);
  if (!mp || event_counter(p) == 0) return false;
  const MotionRecord* r = motion_record(mp->motion_id);
  const int lo = 2 * record_window_start_half(r), hi = 2 * record_window_end_half(r);
  if (hi <= lo || !motion_at_frame(mp, hi - 1)) return false;
  mp->frame = static_cast<float>(lo);
  if (event_counter(p) != kCountdownEndless) event_counter(p) = static_cast<std::uint8_t>(event_counter(p) - 1);
  return true;
}

// The act's motion is over: a walking follow-up restarts the walk, a
// standing one (or none) leaves him standing.
void finish_act_motion(MatchPlayer* p) {
  MotionPlayer* mp = mp_of(p);
  if (!mp) return;
  if (record_follow_motion(motion_record(mp->motion_id)) == kWalkFollow) {
    set_motion_at_ratio(mp, kWalkStart, record_follow_position(motion_record(mp->motion_id)));
    reblend_motion(mp, 8);
  } else {
    play_next_motion(mp);
  }
  if (mp->motion_id == 0 || mp->motion_id == kStandingEnd) set_motion(mp, kStanding, 0);
}

void play_out(PlayerTableEntry e) {
  finish_act_motion(e.player);
  choose_next_act(e);
}

void start_act_motion(MatchPlayer* p, std::uint16_t m) { start_motion(p, m, 8); }

// --- the choices' shared pieces ---

void dispatch(PlayerTableEntry e) { celebration_reaction_substate(e); }
void set_act(PlayerTableEntry e, std::uint8_t act) { act_of(e) = act; }
std::uint8_t act_choice(PlayerTableEntry e) { return static_cast<std::uint8_t>(e.control->scene_motion & 0xFF); }
void set_act_choice(PlayerTableEntry e, std::uint8_t v) { e.control->scene_motion = v; }
void face(MatchPlayer* p, float x, float z) { target_facing(p) = toward(p, x, z); }
void face_centre_line(MatchPlayer* p) { face(p, 0.0f, p->z); }
std::uint16_t centre_line_bearing(const MatchPlayer* p) { return toward(p, 0.0f, p->z); }
bool walking_motion(std::uint16_t m) { return m == kWalkFollow || (m >= kWalkStart && m <= kWalkEnd); }
bool standing_motion(std::uint16_t m) { return m == 0 || m == kStandingShort || m == kStanding; }
bool off_pitch(float x, float z) { return std::fabs(x) >= kGoalLineX || std::fabs(z) >= kTouchLineZ; }

void target_act_point(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  float x = 0.0f, z = 0.0f;
  reaction_target(e, x, z);
  p->target_x = x;
  p->target_z = z;
}

// The keeper's spot in front of his goal.
void target_keeper_spot(MatchPlayer* p) {
  p->target_x = kKeeperSpotX * sign_of(p->x);
  p->target_z = 0.0f;
  face(p, p->target_x, p->target_z);
}

// The nearest player of a side other than himself (nullptr: none).
const MatchPlayer* nearest_of_side(const MatchPlayer* p, int side) {
  for (const std::uint8_t id : p->near_ids[side & 1])
    if (is_player_id(id) && id != p->id) return &fig(id);
  return nullptr;
}

// The first opponent nearer than the distance whose bearing lies within
// 2048 of the angle (nullptr: none).
const MatchPlayer* opponent_ahead(const MatchPlayer* p, std::uint16_t angle, float distance) {
  for (const std::uint8_t id : p->near_ids[(p->side & 1) ^ 1]) {
    if (!is_player_id(id)) break;
    const MatchPlayer* o = &fig(id);
    if (dsq(p, o) >= sq(static_cast<std::int64_t>(distance))) break;
    if (angle_distance(toward(p, o), angle) <= 2048) return o;
  }
  return nullptr;
}

// His n-th nearest opponent (1-based) is nearer than the distance.
bool opponents_within(const MatchPlayer* p, float distance, int n) {
  const std::uint8_t id = p->near_ids[(p->side & 1) ^ 1][n - 1];
  return is_player_id(id) && dsq(p, &fig(id)) < sq(static_cast<std::int64_t>(distance));
}

// An opponent within 1536 heads for him while he walks straight on: he
// turns away from him and steps 1024 aside (to the other half when that
// way crosses the scorer's).
bool dodge_oncoming_opponent(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (p->facing != p->move_angle) return false;
  for (const std::uint8_t id : p->near_ids[(p->side & 1) ^ 1]) {
    if (!is_player_id(id)) break;
    const MatchPlayer* o = &fig(id);
    if (dsq(p, o) >= sq(1536)) break;
    if (o->speed == 0 || angle_distance(o->move_angle, toward(o, p)) > 8192) continue;
    target_facing(p) = toward(o, p);
    float x = p->x + along_x(target_facing(p), 1024.0f), z = p->z + along_z(target_facing(p), 1024.0f);
    const MatchPlayer* f = celebration_focus();
    if (f && segments_cross(p->x, p->z, x, z, f->x, f->z, g_event_scene.meeting_x, g_event_scene.meeting_z)) z = -z;
    p->target_x = x;
    p->target_z = z;
    return true;
  }
  return false;
}

// The ball lies where the keeper may fetch it: away from him, not carried
// in the scene, inside the goal's width and depth (and, with in_goal, over
// the line).
bool ball_rest_ok(const MatchPlayer* p, bool in_goal) {
  const float rx = g_ball.m.x, rz = g_ball.m.z;
  if (dsq(p, rx, rz) <= 0x8ffff || g_event_scene.scene_kind == 68) return false;
  if (std::fabs(rx) >= kGoalBackX || std::fabs(rz) >= kNetSideZ) return false;
  return !in_goal || std::fabs(rx) > kGoalLineX;
}

// Act 54 toward the ball at rest, sub-code 20 (true), or not.
bool ball_rest_act(PlayerTableEntry e, bool in_goal) {
  MatchPlayer* p = e.player;
  if (!ball_rest_ok(p, in_goal)) return false;
  face(p, g_ball.m.x, g_ball.m.z);
  set_act(e, kActTurnWalk);
  set_act_choice(e, kActBallPickUp);
  return true;
}

// The keeper's aim acts: act 54 toward a point beside the post with
// sub-code v (21, 22, 23); false when the point does not stand.
bool aim_act(PlayerTableEntry e, std::uint8_t v) {
  MatchPlayer* p = e.player;
  float x = 0.0f, z = 0.0f;
  if (!act_aim_point(e, v, x, z)) return false;
  p->target_x = x;
  p->target_z = z;
  face(p, x, z);
  set_act(e, kActTurnWalk);
  set_act_choice(e, v);
  return true;
}

// A fallback after a refused aim: the act at a new act target (facing it).
void act_at_new_target(PlayerTableEntry e, std::uint8_t act) {
  target_act_point(e);
  face(e.player, e.player->target_x, e.player->target_z);
  set_act_choice(e, 0);
  set_act(e, act);
}

bool designated_or_leader(const MatchPlayer* p) {
  // No team record names a designated player; the ability word's bit holds.
  return ((squad_ability_word(squad_player_of(*p), 7) >> 28) & 1u) != 0;
}

// He faces an opponent who came too close: a step back or a shrug.
void face_opponent(PlayerTableEntry e, const MatchPlayer* o) {
  MatchPlayer* p = e.player;
  const std::uint16_t a = toward(p, o);
  const std::uint32_t b = angle_distance(p->facing, a);
  set_act(e, b < 20480 && p->speed + 512 < o->speed ? 49 : 50);
  if (MotionPlayer* mp = mp_of(p)) {
    std::uint8_t m = a16(a - p->facing) <= 32768 ? 1 : 0;
    if (b > 0x4000) m ^= 1;
    mp->mirror = m;
  }
  set_head_look_mode(p, 2);
  set_head_look_at_player(p, o->id);
  dispatch(e);
}

// --- one-shot acts ---

void one_shot(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const std::uint8_t act = act_of(e);
  if (act < 21 || (act > 23 && act != 49 && act != 50)) mirror_to_wanted(p);
  const std::uint16_t m = one_shot_motion(act);
  if (m == 0) {
    choose_next_act(e);
    return;
  }
  start_act_motion(p, m);
  p->sub_state = kOneShotPlays;
}

void one_shot_plays(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const std::uint8_t act = act_of(e);
  if (act != 64 && act != 65) motion_params(p);
  if (loop_while_counted(p) && event_counter(p) == kCountdownEndless) return;
  MotionPlayer* mp = mp_of(p);
  if (mp && mp->motion_id == 1170 && mp->frame > 16.0f && mp->frame < 56.0f)
    p->x = std::fmax(-13336.0f, std::fmin(13336.0f, p->x));
  if (!finished(p)) return;
  if (act == 18 || act == 40) {
    target_act_point(e);
    set_act_choice(e, 0);
    face(p, p->target_x, p->target_z);
    act_of(e) = act == 18 ? 16 : 39;
    dispatch(e);
    return;
  }
  play_out(e);
}

// --- two- and three-part acts ---

void sequence_start(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const Sequence* s = sequence_of(act_of(e));
  if (!s) {
    choose_next_act(e);
    return;
  }
  mirror_to_wanted(p);
  const bool three = p->sub_state == kThreePart;
  if (s->first == 0) {
    start_act_motion(p, pair_motion(p, *s));
    p->sub_state = three ? kLastPart : kSecondPart;
    return;
  }
  start_act_motion(p, s->first);
  p->sub_state = three ? kThreePartFirst : kTwoPartFirst;
}

void sequence_first(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const std::int32_t before = p->speed;
  motion_params(p);
  if (p->speed > before + 512) p->speed = before + 512;
  if (p->speed < before - 512) p->speed = before - 512;
  loop_while_counted(p);
  if (!finished(p)) return;
  const Sequence* s = sequence_of(act_of(e));
  if (!s) {
    play_out(e);
    return;
  }
  start_act_motion(p, pair_motion(p, *s));
  p->sub_state = p->sub_state == kThreePartFirst ? kLastPart : kSecondPart;
}

// The ball in the keeper's hands: at his motion's point on this frame.
void hold_ball_in_hands(MatchPlayer* p) {
  ball_to_motion_point(p);
  ball_caught(p);
}

// The second part; for a keeper's pick-up (1174 from frame 72, 1175 from
// 76) the ball comes into his hands, lying on the ground until then, and he
// goes on to throw or kick it out.
void second_part(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  motion_params(p);
  MotionPlayer* mp = mp_of(p);
  const std::uint16_t m = motion_of(p);
  if (mp && (m == kPickUpNear || m == kPickUpFar)) {
    if (mp->frame >= (m == kPickUpNear ? 72.0f : 76.0f)) hold_ball_in_hands(p);
    else g_ball.m.flight_state = kBallAtRest;
  }
  p->x = std::fmax(-13817.0f, std::fmin(13817.0f, p->x));
  if (!finished(p)) return;
  if (mp && (m == kPickUpNear || m == kPickUpFar)) {
    start_act_motion(p, match_random_below(2) == 0 ? kDropKick : kThrowOut);
  } else {
    finish_act_motion(p);
  }
  choose_next_act(e);
}

void last_part(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (p->sub_state == kLastPart) {
    if (!finished(p)) return;
    finish_act_motion(p);
    p->sub_state = kLastPartOut;
  }
  if (motion_of(p) != kOutMotion) {
    choose_next_act(e);
  } else if (finished(p)) {
    finish_act_motion(p);
  }
}

// --- turning acts ---

std::uint16_t turn_step_for(MatchPlayer* p, int divisor) {
  if (divisor == 0) return 0;
  const MotionPlayer* mp = mp_of(p);
  const float rate = mp && mp->rate > 0.0f ? mp->rate : 1.0f;
  return static_cast<std::uint16_t>(static_cast<float>(angle_distance(p->facing, target_facing(p)) / divisor) * rate);
}

void turning(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (const Turning* t = turning_of(act_of(e))) {
    start_act_motion(p, t->motion);
    p->turn_step = turn_step_for(p, t->divisor);
  }
  p->sub_state = kTurningPlays;
}

void turning_plays(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MotionPlayer* mp = mp_of(p);
  if (!mp) return;
  const std::int32_t saved_speed = p->speed;
  const std::uint16_t saved_angle = p->move_angle;
  motion_params(p);
  if (mp->frame < 16.0f) {
    p->speed = saved_speed - saved_speed / 8;
    p->move_angle = saved_angle;
  }
  if (act_of(e) == 60 && motion_at_frame(mp, 118)) {
    p->speed = 0;
    start_motion_with_prev(mp, kStanding, 0, 6);
    p->sub_state = kIdleStand;
    return;
  }
  switch (mp->motion_id) {
    case 1075: p->turn_step = turn_step_for(p, 78); break;
    case 1078: p->turn_step = turn_step_for(p, 68); break;
    case 1079: p->turn_step = turn_step_for(p, 42); break;
    default: break;
  }
  if (!motion_finished(mp)) return;
  play_next_motion(mp);
  const std::uint16_t next = mp->motion_id;
  if (walking_motion(next)) {
    target_act_point(e);
    face(p, p->target_x, p->target_z);
    bit(e, kBitKeepFacing, 1);
    gait(e, kGaitWalk);
    p->sub_state = kIdleWalk;
    return;
  }
  if (standing_motion(next)) {
    const std::uint16_t c = centre_line_bearing(p);
    const std::uint32_t off = angle_distance(p->facing, c);
    if (off <= 0x4000 && match_random_below(3) == 0) {
      target_facing(p) = c;
      const int r = match_random_below(3);
      act_of(e) = r == 0 ? 43 : r == 1 ? 44 : 11;
      start_act_motion(p, one_shot_motion(act_of(e)));
      return;
    }
    const MatchPlayer* f = celebration_focus();
    if (match_random_below(3) == 0 && off <= 8192 && g_ball.state != kBallStruckFirstTime && f && dsq(p, f) < sq(8192)) {
      const MatchPlayer* a = nearest_of_side(p, p->side);
      if (match_random_below(2) == 0 && a && dsq(p, a) < sq(1024) && angle_distance(p->facing, toward(p, a)) <= 0x4000) {
        target_facing(p) = toward(p, a);
        act_of(e) = 29;
      } else {
        target_facing(p) = c;
        act_of(e) = 45;
      }
      start_act_motion(p, one_shot_motion(act_of(e)));
      return;
    }
  }
  p->sub_state = kIdleStand;
}

// --- walking, dodging and standing ---

// 106: he walks to his spot; an opponent in the way sends him 1280 aside.
// An act starts on the walk's stride once; at the spot he stops (act 53).
void idle_walk(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  move(e);
  if (opponent_ahead(p, p->facing, 512.0f)) {
    std::uint16_t a = a16(p->facing + 0x4000);
    float x = p->x + along_x(a, 1280.0f), z = p->z + along_z(a, 1280.0f);
    if (off_pitch(x, z)) {
      a = a16(p->facing - 0x4000);
      x = p->x + along_x(a, 1280.0f);
      z = p->z + along_z(a, 1280.0f);
    }
    p->target_x = x;
    p->target_z = z;
  }
  if (dsq_target(p) > sq(512)) {
    // The walk's stride is at the act's key ratio.
    if (!motion_at_key_point(e, act_of(e))) return;
    target_facing(p) = p->facing;
    dispatch(e);
    return;
  }
  set_act(e, kActArrive);
  dispatch(e);
}

// 107: he has dodged an opponent: faces one who came too close, else stops
// and waits while the opponents crowd him far from the scorer, then turns
// off toward his target.
void dodge(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const MatchPlayer* o = nearest_of_side(p, p->side ^ 1);
  if (o && dsq(p, o) <= 25599) {
    face_opponent(e, o);
    return;
  }
  face(p, p->target_x, p->target_z);
  const std::uint16_t m = motion_of(p);
  if (m != 0 && m != kStandStill && m != kStanding && m != 274) {
    p->speed = 0;
    if (MotionPlayer* mp = mp_of(p)) start_motion_with_prev(mp, kStandStill, 0, 8);
    return;
  }
  const MatchPlayer* f = celebration_focus();
  if (f && dsq(p, f) > sq(2048) && opponents_within(p, 2048.0f, 4)) return;
  set_act(e, kActTurnWalk);
  dispatch(e);
}

// 108: he stands; now and then a short act, rarely a walk to a new spot.
void idle_stand(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (ai_update_slot_due(p) && dodge_oncoming_opponent(e)) {
    p->sub_state = kDodge;
    return;
  }
  MotionPlayer* mp = mp_of(p);
  if (mp && mp->motion_id != kStanding && mp->motion_id != kStandStill) {
    p->speed = 0;
    start_act_motion(p, kStanding);
  }
  if (match_random_below(100) != 0) {
    if (!finished(p) || match_random_below(10) > 3) return;
    if (match_random_below(2) == 0) {
      set_act(e, 16);
      event_counter(p) = static_cast<std::uint8_t>(match_random_below(5));
    } else {
      set_act(e, 51);
    }
  } else {
    target_act_point(e);
    face(p, p->target_x, p->target_z);
    if (dsq_target(p) < sq(256) && !is_keeper(p)) {
      const std::uint16_t a = static_cast<std::uint16_t>(0x4000 + match_random_below(0xc000));
      float x = p->x + along_x(a, 1280.0f), z = p->z + along_z(a, 1280.0f);
      keep_clear_of_scorer(e, x, z);
      p->target_x = x;
      p->target_z = z;
    }
    set_act(e, kActTurnWalk);
  }
  dispatch(e);
}

// --- the pair acts ---

struct PairAct {
  std::uint8_t act;
  std::uint16_t motion;  // the walker's; the partner plays motion - 1
  float facing_offset;   // the walker's facing off the partner's
};
constexpr PairAct kPairActs[] = {{31, 1180, -22755.55f}, {32, 1182, -16384.0f}, {33, 1184, -10012.44f}};
const PairAct* pair_act_of(std::uint8_t act) {
  for (const PairAct& a : kPairActs)
    if (a.act == act) return &a;
  return nullptr;
}

MatchPlayer* pair_partner_of(const MatchPlayer* p) {
  const std::uint8_t id = static_cast<std::uint8_t>(p->action_param_a);
  return is_player_id(id) && id <= 22 ? &fig(id) : nullptr;
}

// A pair act's end for one of the two: back into the body contacts, his act
// closed and the next one chosen.
void leave_pair_act(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  collision_class(p) = 0;
  finish_act_motion(p);
  set_act(e, kReactionNone);
  choose_next_act(e);
}

// 110: he waits for his partner in the pair's waiting motion; a partner
// who is no longer coming ends the wait.
void pair_wait(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  motion_params(p);
  if (MotionPlayer* mp = mp_of(p)) wrap_motion_end(mp);
  const MatchPlayer* q = pair_partner_of(p);
  if (q && q->action_state == kActScripted && (q->sub_state == kPairWalk || q->sub_state == kPairApproach)) return;
  leave_pair_act(e);
}

// 111 and 114: the pair's motions to their ends.
void pair_plays(PlayerTableEntry e) {
  if (!finished(e.player)) return;
  leave_pair_act(e);
}

// 112: the player walks over to his partner; near him he takes the place
// beside him that the act gives.
void pair_walk(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* q = pair_partner_of(p);
  move(e);
  if (!q || dsq_target(p) >= 9216) return;
  if (MotionPlayer* mp = mp_of(p)) mp->mirror = mirror_of(q);
  pair_act_place(q, mirror_of(q), act_of(e), p->target_x, p->target_z);
  p->sub_state = kPairApproach;
}

// 113: at the place both start their motions. The scripted walk may stop
// short of it: a stopped walk counts as arrived.
void pair_approach(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MatchPlayer* q = pair_partner_of(p);
  move(e);
  if (!q) return;
  if (dsq_target(p) >= 1024 && e.control->request.request_phase != kPhaseStopped) return;
  MotionPlayer* mp = mp_of(p);
  MotionPlayer* mq = mp_of(q);
  if (mp) mp->mirror = mirror_of(q);
  if (const PairAct* a = pair_act_of(act_of(e))) {
    const std::int32_t off = static_cast<std::int32_t>(a->facing_offset);
    p->facing = a16(static_cast<std::int32_t>(q->facing) + (mirror_of(q) ? -off : off));
    p->move_angle = p->facing;
    if (mq) start_motion_blend(mq, static_cast<MotionId>(a->motion - 1), 0, 8);
    if (mp) start_motion_blend(mp, a->motion, 0, 8);
  }
  p->sub_state = kPairPlays;
  q->sub_state = kPairPartnerPlays;
}

// --- the keeper and the ball ---

// 126: the keeper walks to his aim point beside the post and plays the aim
// act there, looking out to the field.
void keeper_to_aim(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  move(e);
  if (dsq_target(p) > 1024 && e.control->request.request_phase != kPhaseStopped) return;
  set_act(e, act_choice(e));
  event_counter(p) = static_cast<std::uint8_t>(4 + match_random_below(4));
  p->facing = p->x >= 0.0f ? 0 : 0x8000;
  p->move_angle = p->facing;
  face_centre_line(p);
  dispatch(e);
}

// 127: the keeper walks to the ball and, there, picks it up.
void keeper_to_ball(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  p->target_x = g_ball.m.x;
  p->target_z = g_ball.m.z;
  move(e);
  const std::int64_t d = dsq_target(p);
  const bool facing_out = angle_distance(p->facing, centre_line_bearing(p)) <= 0x4000;
  if (!((d <= 52442 && facing_out) || d <= 248005 || e.control->request.request_phase == kPhaseStopped)) return;
  // He stops where he is to pick the ball up.
  p->speed = 0;
  set_act(e, act_choice(e));
  face_centre_line(p);
  collision_class(p) = 0;
  dispatch(e);
}

// 128: the keeper sends the ball back out: a drop kick (1176: let go at
// frame 42, struck at 60) or a throw (1177: at 52).
void keeper_throw(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  MotionPlayer* mp = mp_of(p);
  if (!mp) return;
  motion_params(p);
  const std::uint16_t m = mp->motion_id;
  if (m == kDropKick) {
    if (mp->frame <= 40.0f) hold_ball_in_hands(p);
    if (motion_at_frame(mp, 42)) {
      kick_ball(p, target_facing(p), 2560, 0);
      g_ball.m.flight_state = kBallInFlight;
      collision_class(p) = 0;
    }
    if (motion_at_frame(mp, 60)) {
      kick_ball(p, target_facing(p), 0x5800, 0);
      g_ball.m.vertical_speed = -24000.0f;
      g_ball.m.flight_state = kBallInFlight;
    }
  } else if (m == kThrowOut) {
    if (mp->frame <= 50.0f) hold_ball_in_hands(p);
    if (motion_at_frame(mp, 52)) {
      kick_ball(p, target_facing(p), 0x3000, 0);
      g_ball.m.vertical_speed = -5000.0f;
      g_ball.m.flight_state = kBallInFlight;
      collision_class(p) = 0;
    }
  }
  if (!motion_finished(mp)) return;
  collision_class(p) = kCollisionReacting;
  play_next_motion(mp);
  choose_next_act(e);
}

}  // namespace

bool act_aim_point(PlayerTableEntry e, std::uint8_t v, float& x, float& z) {
  const MatchPlayer* p = e.player;
  const bool m = mirror_of(p) != 0;
  float l = 0.0f, h = 0.0f;
  switch (v) {
    case 21: l = m ? -24.4f : 24.4f; h = -490.3f; break;
    case 22: l = m ? 110.0f : -110.0f; h = -249.6f; break;
    case 23: l = m ? 87.2f : -87.2f; h = -465.0f; break;
    default: return false;
  }
  const float sz = sign_of(p->z) * kNetSideZ;
  if (p->x >= 0.0f) {
    x = 13441.0f + h;
    z = sz - l;
  } else {
    x = -13441.0f - h;
    z = sz + l;
  }
  return std::fabs(x) >= std::fabs(p->x) && std::fabs(p->x) <= 12697.0f && dsq(p, x, z) > 0x8ffff;
}

void choose_first_act(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  set_act_choice(e, 0);
  if (g_ball.state == kBallStruckFirstTime) {
    target_facing(p) = p->facing;
    set_act(e, match_random_below(3) != 0 ? 8 : 26);
    dispatch(e);
    return;
  }
  const int standing = gait_class(e);
  if (standing == 0) {
    target_facing(p) = a16(static_cast<std::int32_t>(p->facing) + match_random_below(0x4000) - 0x8000);
    set_act(e, 48);
    dispatch(e);
    return;
  }
  if (standing == 2) {
    target_act_point(e);
    target_facing(p) = p->facing;
    set_act(e, 7);
    dispatch(e);
    return;
  }
  if (in_goal_mouth(e)) {
    target_keeper_spot(p);
    set_act(e, kActTurnWalk);
    dispatch(e);
    return;
  }
  face_centre_line(p);
  if (angle_distance(p->facing, centre_line_bearing(p)) > 0x4000) {
    set_act(e, match_random_below(2) != 0 ? 46 : 24);
    dispatch(e);
    return;
  }
  if (g_ball_play.last_kick_kind == kPlayKindNoBall || g_event_scene.scene_kind == kOwnGoalCelebration) {
    const int r = match_random_below(6);
    if (r <= 3) {
      if (!ball_rest_act(e, false)) {
        face_centre_line(p);
        set_act(e, 11);
      }
    } else {
      target_facing(p) = p->facing;
      set_act(e, r == 4 ? 19 : 8);
    }
    dispatch(e);
    return;
  }
  const MatchPlayer* f = celebration_focus();
  const bool appeal = (f && offside_watch_flag(f, 1, 0)) || match_random_below(10) == 0;
  if (appeal && g_ball.state != kBallStruckFirstTime && g_event_scene.scene_kind != kOwnGoalCelebration &&
      count_players_with_role(63) < 3) {
    target_facing(p) = angle_distance(p->facing, 0x4000) <= 0x4000 ? 0xC000 : 0x4000;
    set_act(e, 63);
    dispatch(e);
    return;
  }
  const MatchPlayer* n = nearest_of_side(p, p->side);
  if (!n || dsq(p, n) > 0xfffff || angle_distance(p->facing, toward(p, n)) > 0x3fff || match_random_below(3) != 0) {
    auto fallback = [&](std::uint8_t act) {
      face_centre_line(p);
      set_act_choice(e, 0);
      set_act(e, act);
    };
    if (concede_hurry_roll(e)) {
      switch (match_random_below(7)) {
        case 0: set_act(e, 11); break;
        case 1: if (!aim_act(e, 21)) fallback(43); break;
        case 2: if (!aim_act(e, 22)) fallback(44); break;
        case 3: if (!aim_act(e, 23)) fallback(11); break;
        case 4: if (!ball_rest_act(e, false)) fallback(11); break;
        case 5: target_facing(p) = p->facing; set_act(e, 19); break;
        default: target_facing(p) = p->facing; set_act(e, 8); break;
      }
    } else {
      switch (match_random_below(6)) {
        case 0: set_act(e, 43); break;
        case 1: set_act(e, 44); break;
        case 2: set_act(e, 11); break;
        case 3: if (!aim_act(e, 21)) fallback(43); break;
        case 4: if (!aim_act(e, 22)) fallback(44); break;
        default: if (!ball_rest_act(e, false)) fallback(11); break;
      }
    }
  } else {
    face(p, n->x, n->z);
    set_act(e, 30);
  }
  dispatch(e);
}

void choose_next_act(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const std::uint16_t m = motion_of(p);
  if (m == kDropKick || m == kThrowOut) {
    p->sub_state = kKeeperThrow;
    return;
  }
  if (m == 1087) {
    set_act(e, 27);
    event_counter(p) = static_cast<std::uint8_t>(match_random_below(4));
    p->sub_state = kOneShotPlays;
    return;
  }
  if (walking_motion(m)) {
    if (in_goal_mouth(e)) {
      target_keeper_spot(p);
      set_act(e, kActArrive);
      dispatch(e);
      return;
    }
    const std::uint8_t choice = act_choice(e);
    if (is_keeper(p) && choice >= 21 && choice <= 23) {
      gait(e, kGaitWalk);
      act_aim_point(e, choice, p->target_x, p->target_z);
      p->sub_state = kKeeperToAim;
      return;
    }
    if (is_keeper(p) && choice == kActBallPickUp) {
      gait(e, kGaitWalk);
      bit(e, 3, 1);
      p->sub_state = kKeeperToBall;
      return;
    }
    if (concede_hurry_roll(e) && !deciding_goal() && designated_or_leader(p)) {
      set_act(e, 30);
    } else {
      static constexpr std::uint8_t kWalkActs[5][2] = {{7, 42}, {42, 41}, {41, 52}, {52, 4}, {4, 7}};
      const std::uint8_t* pair = kWalkActs[match_random_below(5)];
      set_act(e, act_of(e) == pair[0] ? pair[1] : pair[0]);
    }
    gait(e, kGaitWalk);
    p->sub_state = kIdleWalk;
    return;
  }
  if (!standing_motion(m)) return;
  target_act_point(e);
  set_act_choice(e, 0);
  face(p, p->target_x, p->target_z);
  if (in_goal_mouth(e)) {
    if (std::fabs(p->x) > kGoalBackX) {
      p->target_x = p->x;
      p->target_z = 1463.0f * sign_of(p->z);
      face(p, p->target_x, p->target_z);
    } else {
      target_keeper_spot(p);
    }
    set_act(e, kActTurnWalk);
    dispatch(e);
    return;
  }
  if (!is_keeper(p) && start_consolation_pair(e)) {
    start_act_motion(p, kPairWaitMotion);
    p->sub_state = kPairWait;
    return;
  }
  if ((g_ball_play.last_kick_kind != kPlayKindNoBall && g_event_scene.scene_kind != kOwnGoalCelebration) || !is_keeper(p)) {
    if (dsq_target(p) < sq(513)) {
      p->speed = 0;
      p->sub_state = kIdleStand;
      return;
    }
    const BallPrediction& b = g_ball.prediction;
    const std::uint32_t ball_off = angle_distance(p->facing, toward(p, b.x[0], b.z[0]));
    if (!is_keeper(p)) {
      if (ball_off > 0x3000) {
        static constexpr std::uint8_t kWalkActs[] = {7, 42, 41, 52};
        set_act(e, kWalkActs[match_random_below(4)]);
        gait(e, kGaitWalk);
        p->sub_state = kIdleWalk;
        return;
      }
      const bool down = concede_hurry_roll(e);
      const int r = match_random_below(3);
      if (down) set_act(e, r == 0 ? 6 : r == 1 ? 1 : 39);
      else set_act(e, r == 0 ? 39 : r == 1 ? 16 : 3);
      if (act_of(e) == 39) event_counter(p) = static_cast<std::uint8_t>(match_random_below(4));
    } else {
      switch (match_random_below(5)) {
        case 0: if (!aim_act(e, 21)) act_at_new_target(e, 43); break;
        case 1: if (!aim_act(e, 22)) act_at_new_target(e, 44); break;
        case 2: {
          float x = 0.0f, z = 0.0f;
          if (!(act_aim_point(e, 23, x, z) && concede_hurry_roll(e) && aim_act(e, 23))) act_at_new_target(e, 43);
          break;
        }
        case 3: if (!ball_rest_act(e, true)) act_at_new_target(e, 43); break;
        default:
          if (ball_off <= 0x6000 || act_of(e) == 19) {
            act_at_new_target(e, 44);
          } else {
            target_facing(p) = p->facing;
            set_act(e, 19);
          }
          break;
      }
    }
    dispatch(e);
    return;
  }
  if (match_random_below(5) == 4) {
    target_facing(p) = p->facing;
    set_act(e, 8);
  } else if (!ball_rest_act(e, true)) {
    act_at_new_target(e, 43);
  }
  dispatch(e);
}

bool keeper_motion_nearly_done(MatchPlayer* p) {
  if (p->y != 0.0f) return false;
  const MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return false;
  // Motions 59 and 60 count only while the match core's phase flag is on.
  static constexpr std::uint16_t kSaveEnds[] = {323, 324, 325, 326, 327, 328, 329, 330, 331, 332, 333, 334, 335,
                                                336, 338, 341, 431, 432, 433, 608, 609, 611, 612, 614, 615, 616,
                                                617, 645, 646, 648, 649, 663, 680, 982, 983};
  const std::uint16_t m = mp->motion_id;
  const bool phase_motion = (m == 59 || m == 60) && keeper_fields::match_phase_flag();
  if (!phase_motion && std::find(std::begin(kSaveEnds), std::end(kSaveEnds), m) == std::end(kSaveEnds)) return false;
  if (!motion_at_frame(mp, motion_length(m) - 5)) return false;
  if (p->speed > 1536) p->speed = 1280;
  return true;
}

void choose_keeper_turn_act(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const std::uint16_t c = toward(p, 0.0f, p->z);
  std::uint8_t act = 57;
  const int pick = match_random_below(7);
  switch (pick) {
    case 0:
      target_facing(p) = c;
      act = 60;
      break;
    case 1: {
      const MatchPlayer* mate = nearest_of_side(p, p->side);
      const MatchPlayer* opp = nearest_of_side(p, p->side ^ 1);
      target_facing(p) = c;
      act = (mate && dsq(p, mate) < sq(2048)) || (opp && dsq(p, opp) < sq(1024)) ? 60 : 58;
      break;
    }
    case 2: case 3: {
      const float dx = (p->side & 1) != 0 ? 256.0f : -256.0f;
      target_facing(p) = toward(p, p->x + dx, p->z);
      act = pick == 2 ? 59 : 56;
      break;
    }
    case 4:
      target_facing(p) = c;
      event_counter(p) = static_cast<std::uint8_t>(match_random_below(5));
      break;
    case 5:
      target_facing(p) = c;
      act = 61;
      break;
    default: {
      const MatchPlayer* f = celebration_focus();
      if (a16(p->facing - c) > 0x8000 && f && dsq(p, f) < sq(8192)) {
        act = 62;
      } else {
        target_facing(p) = c;
        event_counter(p) = static_cast<std::uint8_t>(match_random_below(5));
      }
      break;
    }
  }
  act_of(e) = act;
  celebration_reaction_substate(e);
}

celebration_local::StepHandler celebration_local::idle_act_step(std::uint16_t sub) {
  switch (sub) {
    case kOneShot: return one_shot;
    case kOneShotPlays: return one_shot_plays;
    case kTwoPart: case kThreePart: return sequence_start;
    case kTwoPartFirst: case kThreePartFirst: return sequence_first;
    case kSecondPart: return second_part;
    case kLastPart: case kLastPartOut: return last_part;
    case kTurning: return turning;
    case kTurningPlays: return turning_plays;
    case kIdleWalk: return idle_walk;
    case kDodge: return dodge;
    case kIdleStand: return idle_stand;
    case kPairWait: return pair_wait;
    case kPairPartnerPlays: case kPairPlays: return pair_plays;
    case kPairWalk: return pair_walk;
    case kPairApproach: return pair_approach;
    case kKeeperToAim: return keeper_to_aim;
    case kKeeperToBall: return keeper_to_ball;
    case kKeeperThrow: return keeper_throw;
    default: return nullptr;
  }
}
