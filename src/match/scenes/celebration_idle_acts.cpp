// The idle acts of the players outside the celebration (the conceding side
// and the keepers): the act's motion or motion sequence, picked by the act
// code (PlayerControl::reaction_code) and started by
// celebration_reaction_substate.
//
//   115, 116         a one-shot act
//   117, 118, 119    a two-part act (119 the second part)
//   120 .. 123       a three-part act (122 the last part, 123 the way out)
//   124, 125         a turning act
//
// When an act is over the player stands (108) and then walks back to his
// place. The conceding keeper's first act after the goal is a turning act
// (choose_keeper_turn_act). Frames are frames of the motions at 60 Hz.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_shorthands.h"
#include "match/core/pitch.h"
#include "match/keeper/keeper_fields.h"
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
  kIdleStand = 108,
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
};

constexpr std::uint16_t kStanding = 1161, kStandingEnd = 423, kWalkFollow = 908, kWalkStart = 1166;
constexpr std::uint16_t kOutMotion = 1098;
// The facing within this of the wanted facing picks a pair's first motion.
constexpr std::uint32_t kVariantReach = 18204;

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

// The next act is not chosen here: he stands, then walks back to his place.
void act_over(PlayerTableEntry e) {
  e.control->reaction_step = 0;
  e.player->target_x = 0.0f;
  e.player->target_z = 0.0f;
  e.player->sub_state = kIdleStand;
}

void play_out(PlayerTableEntry e) {
  finish_act_motion(e.player);
  act_over(e);
}

void start_act_motion(MatchPlayer* p, std::uint16_t m) { start_motion(p, m, 8); }

// --- one-shot acts ---

void one_shot(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const std::uint8_t act = act_of(e);
  if (act < 21 || (act > 23 && act != 49 && act != 50)) mirror_to_wanted(p);
  const std::uint16_t m = one_shot_motion(act);
  if (m == 0) {
    act_over(e);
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
    float x = 0.0f, z = 0.0f;
    reaction_target(e, x, z);
    p->target_x = x;
    p->target_z = z;
    target_facing(p) = toward(p, x, z);
    act_of(e) = act == 18 ? 16 : 39;
    celebration_reaction_substate(e);
    return;
  }
  play_out(e);
}

// --- two- and three-part acts ---

void sequence_start(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  const Sequence* s = sequence_of(act_of(e));
  if (!s) {
    act_over(e);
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

void second_part(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  motion_params(p);
  p->x = std::fmax(-13817.0f, std::fmin(13817.0f, p->x));
  if (finished(p)) play_out(e);
}

void last_part(PlayerTableEntry e) {
  MatchPlayer* p = e.player;
  if (p->sub_state == kLastPart) {
    if (!finished(p)) return;
    finish_act_motion(p);
    p->sub_state = kLastPartOut;
  }
  if (motion_of(p) != kOutMotion || finished(p)) act_over(e);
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
    act_over(e);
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
  if (next == kWalkFollow || (next >= kWalkStart && next <= 1168)) {
    float x = 0.0f, z = 0.0f;
    reaction_target(e, x, z);
    p->target_x = x;
    p->target_z = z;
    target_facing(p) = toward(p, x, z);
    bit(e, kBitKeepFacing, 1);
    gait(e, kGaitWalk);
    e.control->reaction_step = 1;
    p->sub_state = kIdleWalk;
    return;
  }
  if (next == 0 || next == 447 || next == kStanding) {
    const std::uint16_t c = toward(p, 0.0f, p->z);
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
      const std::uint8_t mate = p->near_ids[p->side & 1][0];
      const MatchPlayer* a = is_player_id(mate) && mate != p->id ? &fig(mate) : nullptr;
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
  act_over(e);
}

// The nearest other player of a side to him (nullptr: none).
const MatchPlayer* nearest_of_side(const MatchPlayer* p, int side) {
  for (const std::uint8_t id : p->near_ids[side & 1])
    if (is_player_id(id) && id != p->id) return &fig(id);
  return nullptr;
}

}  // namespace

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
    default: return nullptr;
  }
}
